// The root window's handler: the mouse routing by graphic mode and MoveMode, expose and
// resize, the commands it leaves alone, the report rule, the exit sequence, and the handlers
// of the text-editor window and the clipboard dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "murvlib/tests/scratch_support.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/io/pelv_io_files.h"
#include "plot/root_window/pelv_win_root.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_main_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "plot/tests/pelv_window_test_support.h"
#include "runtime/errors.h"

namespace {

namespace fs = std::filesystem;
namespace res = kit::res;
using pelv::graphics_state;
using pelv::main_loop;
using pelv::startup;

// Adds to the common fixture a way to put one message through the whole root handler and a look at
// the picture it leaves.
class Root_Handler : public pelv_test::Root_Window_Test {
 protected:
  // The handler given one message of the root window.
  static void send(kit::MsgKind kind, int32_t value = 0) {
    // The record is emptied first, so no field of an earlier message reaches the handler; window 0
    // is the root window.
    main_loop.msg_record = {};
    main_loop.msg_record.kind = kind;
    main_loop.msg_record.value1 = value;
    main_loop.msg_window = 0;
    pelv::ihand_winroot();
  }
  static uint32_t centre_pixel() {
    const kit::gfx::Rgba p = res::window_picture(0);
    // The picture has four bytes a pixel, row after row. The middle one is packed with red in the
    // low byte, then green, then blue, and the fourth byte is dropped: pure red gives 0x0000FF,
    // pure blue 0xFF0000.
    const std::size_t at = (std::size_t(p.height / 2) * std::size_t(p.width) + std::size_t(p.width / 2)) * 4;
    return uint32_t(p.pixels[at]) | uint32_t(p.pixels[at + 1]) << 8 | uint32_t(p.pixels[at + 2]) << 16;
  }
};

TEST_F(Root_Handler, MouseRoutingByModeAndMoveMode) {
  struct Case {
    const char* mode;
    int32_t move;
    const char* routine;
  };
  // An empty routine means the message is dropped. MoveMode counts only in "single" and "multi";
  // "calculation" goes to the same routine even with 99, and the contour and 3-D modes have a
  // routine of their own.
  const Case cases[] = {
      {"none", 0, ""},
      {"none", 3, ""},
      {"single", 0, "MouseMovement_Dispatch"},
      {"single", 1, "MouseMovement_DragPlot"},
      {"multi", 2, "MouseMovement_SelExclReg"},
      {"multi", 3, "MouseMovement_OffsetAlign"},
      {"single", 4, "MouseMovement_ScalingY"},
      {"multi          ", 5, "MouseMovement_ScalingX"},  // trailing blanks do not count
      {"calculation", 0, "MouseMovement_Dispatch"},
      {"calculation", 4, "MouseMovement_Dispatch"},
      {"calculation", 99, "MouseMovement_Dispatch"},
      {"graph2dcontour", 0, "MouseMovement_graph2dcontour"},
      {"graph3d", 1, "MouseMovement_graph3d"},
      {"graph3dsurf", 0, "MouseMovement_graph3d"},
      {"Single", 0, ""},  // words compare exactly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.move));
    graphics_state.GraphicMode = c.mode;
    graphics_state.MoveMode = c.move;
    EXPECT_EQ(pelv::Mouse_Route(), c.routine);
  }
  // Every mouse kind goes the same way; an unknown MoveMode of the 2-D modes is a fault.
  for (const char* mode : {"single", "multi"})
    for (kit::MsgKind kind : {kit::MsgKind::MouseMove, kit::MsgKind::MouseButDown, kit::MsgKind::MouseButUp}) {
      // Both fields are set again for each message, so that every combination starts from the same
      // unknown MoveMode.
      graphics_state.GraphicMode = mode;
      graphics_state.MoveMode = 6;
      try {
        send(kind);
        // Reached only when the handler returns instead of stopping the program.
        ADD_FAILURE() << "no stop";
      } catch (const fio::ProgramStop& s) {
        EXPECT_STREQ(s.what(), "Fault: /pelv_win_root/Ihand_WinRoot/17 Unknown MoveMode ");
        // A fault ends with a status other than 0, which tells it from the normal exit.
        EXPECT_NE(s.status(), 0);
      }
    }
  graphics_state.GraphicMode = "none";
  // Without a graph a press has no routine to go to, even with MoveMode still at 6; a stop thrown
  // here would fail the test.
  send(kit::MsgKind::MouseButDown);
}

TEST_F(Root_Handler, ExposeRepaintsAndResizeRedraws) {
  // The background is blue and the bitmap below is red, so the middle pixel tells which of the two
  // was painted last.
  startup.Main_Back_Colour = pelv::rgb(0, 0, 255);
  graphics_state.GraphicMode = "none";
  // The bitmap goes back on the window.
  const auto [w, h] = res::window_drawing_size(0);
  // The bitmap has the size of the window's drawing area, so the middle of one is the middle of
  // the other.
  graphics_state.WinBitmap = res::create_bitmap(w, h);
  res::select_bitmap(graphics_state.WinBitmap);
  // Clears the selected bitmap, not the window; the red can reach the window only through the
  // expose message.
  res::graphics().clear(pelv::rgb(255, 0, 0));
  send(kit::MsgKind::Expose);
  EXPECT_EQ(centre_pixel(), 0x0000FFu);  // red in the low byte
  // A resize draws the picture again, here the empty screen in its own colour.
  send(kit::MsgKind::Resize);
  // Only the blue byte is compared. Red left over from the bitmap would give 0 there.
  EXPECT_EQ(centre_pixel() & 0xFF0000u, 0xFF0000u);
}

TEST_F(Root_Handler, CommandsWithoutARowAndOtherKindsDoNothing) {
  // A copy of the whole state, taken to show that no command changed the graph's mode or replaced
  // its bitmap.
  const pelv::Graphics_State before = graphics_state;
  // The fixture's script is empty, so a box or dialog opened by one of these commands fails the
  // test at once.
  for (int32_t c : {40207, 40300, 40001, 40212, 40140, 40112, 40143, 40153, 0}) send(kit::MsgKind::MenuSelect, c);
  send(kit::MsgKind::PushButton, 1);
  send(kit::MsgKind::FieldChanged, 40005);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(graphics_state.GraphicMode, before.GraphicMode);
  EXPECT_EQ(graphics_state.WinBitmap, before.WinBitmap);
}

// The buttons of the root window's toolbars in order, ";" between groups.
TEST_F(Root_Handler, ToolbarLayouts) {
  const std::pair<int32_t, const char*> layouts[] = {
      {30101, "40014 40044 ; 40122 ; 40104 40117 40129 40134 40142 40135 40016 40108 40112 40161 40155 ; 40188 ; "
              "40140 40128 40132 40107 ; 40130 ; 40019 ; 40005"},
      {30102, "40014 40044 ; 40122 ; 40095 40099 ; 40096 40097 ; 40138 40139 ; 40110 ; 40104 40117 40129 40134 "
              "40142 40135 40016 40108 40112 40161 40155 ; 40188 ; 40140 40128 40132 40107 ; 40130 ; 40019 ; 40005"},
      {30103, "40014 40044 ; 40122 ; 40027 40031 40028 40125 40022 ; 40110 ; 40104 40117 40129 40134 40142 40135 "
              "40016 40108 40153 40161 40155 ; 40188 ; 40143 40128 40132 40107 ; 40130 ; 40019 ; 40005"},
      {30104, "40133 40106 40109 40116 ; 40118 40119 ; 40136 40137 ; 40113 40105 ; 40021"},
  };
  for (const auto& [toolbar, buttons] : layouts) {
    // The last toolbar goes to place 4 and the others take turns at place 1, so contents are read
    // from the same place they were put.
    res::put_toolbar(0, toolbar == 30104 ? 4 : 1, toolbar);
    std::istringstream lines(res::toolbar_contents(0, toolbar == 30104 ? 4 : 1));
    std::string shown;
    for (std::string line; std::getline(lines, line);) {
      if (!shown.empty()) shown += " ";
      // A line beginning with "-" is a separator. On other lines the first character is skipped
      // and the number runs up to the first blank: with the blank at index 6, five characters are
      // taken from index 1.
      shown += line.rfind('-', 0) == 0 ? ";" : line.substr(1, line.find(' ') - 1);
    }
    EXPECT_EQ(shown, buttons) << toolbar;
  }
}

TEST_F(Root_Handler, ReportRule) {
  struct Case {
    void (*report)(bool, std::string_view);
    bool error;
    const char* message;
    const char* box;  // nullptr: none
  };
  // Report_Error stays silent for "Cancelled" with or without trailing blanks, but a leading blank
  // or a small letter makes it an ordinary message. Report_Always shows even that word.
  // Report_With_Prefix puts "ERROR: " in front and keeps the trailing blanks, which the other two
  // cut off.
  const Case cases[] = {
      {pelv::Report_Error, true, "Cancelled", nullptr},
      {pelv::Report_Error, true, "Cancelled    ", nullptr},
      {pelv::Report_Error, true, " Cancelled", "Error Message |  Cancelled"},
      {pelv::Report_Error, true, "cancelled", "Error Message | cancelled"},
      {pelv::Report_Error, true, "Bad wavelength   ", "Error Message | Bad wavelength"},
      {pelv::Report_Error, false, "Bad wavelength", nullptr},
      {pelv::Report_Always, true, "Cancelled  ", "Error Message | Cancelled"},
      {pelv::Report_With_Prefix, true, "no file  ", "Error Message | ERROR: no file  "},
      {pelv::Report_With_Prefix, false, "no file", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // An answer is queued only where a box is expected; with an empty script an unexpected box
    // fails at once.
    play(c.box ? "answer 1\n" : "");
    c.report(c.error, c.message);
    EXPECT_EQ(boxes(), c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
  }
}

// Gives the exit a scratch directory to write into, with the settings directory inside it, so that
// tests can look at the files it leaves.
class Exit_Sequence : public Root_Handler {
 protected:
  void SetUp() override {
    // The base set-up comes first because it resets the program's states, which would wipe the
    // paths and names set below.
    Root_Handler::SetUp();
    scratch_ = std::make_unique<murv_test::ScratchDir>("pelv_exit");
    startup.Path_Sep = "/";
    startup.Settings_Dir = (scratch_->dir() / "settings").string();
    startup.Startup_Dir = scratch_->dir().string();
    startup.Recent_File_Name = "tavimore.mlf";
    fs::create_directories(scratch_->dir() / "settings");
    // The list has five places counted from 1, and "-" marks the ones without a file.
    for (int i = 1; i <= 5; ++i) startup.Recent_Files(i) = "-";
    startup.Recent_Files(1) = "/data/a.prf";
    startup.Confirm_Exit = true;
  }
  void TearDown() override {
    // The windows are finished before the scratch directory is given up.
    Root_Handler::TearDown();
    scratch_.reset();
  }
  // The exit's stop status, or -1 when the program goes on.
  static int exit_status(kit::MsgKind kind) {
    try {
      // The exit shows itself as a ProgramStop exception. If send() returns, the program goes on,
      // and -1 cannot be mistaken for the normal status 0.
      send(kind, pelv::Exit_Command);
    } catch (const fio::ProgramStop& s) {
      // A normal end carries no text, unlike the stop for an unknown MoveMode.
      EXPECT_STREQ(s.what(), "");
      return s.status();
    }
    return -1;
  }
  fs::path dir_file() const { return scratch_->dir() / "settings" / "tavimore.dir"; }
  fs::path recent_file() const { return scratch_->dir() / "tavimore.mlf"; }
  std::unique_ptr<murv_test::ScratchDir> scratch_;
};

TEST_F(Exit_Sequence, NoKeepsTheProgramWithTheDirectoryFileWritten) {
  play("answer 2\n");
  EXPECT_EQ(exit_status(kit::MsgKind::MenuSelect), -1);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Exit | Are you sure?"});
  // The directory file is written before the question is asked, so it is there even after No,
  // while the list of recent files waits for the consent.
  EXPECT_EQ(murv_test::slurp(dir_file()), fs::current_path().string() + "\n");
  EXPECT_FALSE(fs::exists(recent_file()));
  EXPECT_TRUE(pelv::root_window.window_open);
  // The close request asks the same; Yes ends the program normally.
  play("answer 1\n");
  EXPECT_EQ(exit_status(kit::MsgKind::CloseRequest), 0);
  // All five places are written in order, the unused ones as "-".
  EXPECT_EQ(murv_test::slurp(recent_file()), "/data/a.prf\n-\n-\n-\n-\n");
  EXPECT_FALSE(pelv::root_window.window_open);
}

TEST_F(Exit_Sequence, WithoutConfirmationThereIsNoQuestion) {
  startup.Confirm_Exit = false;
  // A directory file that cannot be written is skipped without a word.
  startup.Settings_Dir = (scratch_->dir() / "missing").string();
  EXPECT_EQ(exit_status(kit::MsgKind::CloseRequest), 0);
  EXPECT_TRUE(boxes().empty());
  // The recent files go to Startup_Dir, not to the settings directory, so they are written all the
  // same.
  EXPECT_TRUE(fs::exists(recent_file()));
}

TEST_F(Root_Handler, ClipboardDialogClearAndClose) {
  struct Case {
    kit::MsgKind kind;
    int32_t value;
    bool stays;
  };
  // The field number of the clear button acts only when it comes as a button press; as a field
  // change it leaves the text alone.
  const Case cases[] = {
      {kit::MsgKind::PushButton, pelv::Clipboard_Clear, true},
      {kit::MsgKind::FieldChanged, pelv::Clipboard_Clear, true},
      {kit::MsgKind::PushButton, pelv::Clipboard_Close, false},
      {kit::MsgKind::CloseRequest, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind) * 10000 + c.value);
    res::load_dialog(pelv::Clipboard_Dialog);
    res::put_text(pelv::Clipboard_Field, "  10.0000  200.0\r\n  11.0000  250.0");
    res::show_dialog(res::Show::Modeless);
    // The flag is set by hand here, since the dialog is not opened through the program's own
    // routine; it has to follow the dialog when that closes.
    startup.Clipboard_Shown = true;
    main_loop.msg_record = {};
    main_loop.msg_record.kind = c.kind;
    main_loop.msg_record.value1 = c.value;
    main_loop.msg_record.win = pelv::Clipboard_Dialog;
    res::select_dialog(pelv::Clipboard_Dialog);
    pelv::Handle_Modeless_Dialog();
    EXPECT_EQ(res::dialog_loaded(pelv::Clipboard_Dialog), c.stays);
    EXPECT_EQ(startup.Clipboard_Shown, c.stays);
    if (c.stays) {
      // The dialog is selected again before its field is read, because the handler may have
      // changed the selection.
      res::select_dialog(pelv::Clipboard_Dialog);
      const bool cleared = c.kind == kit::MsgKind::PushButton;
      // Clearing leaves a single blank in the field, not an empty text.
      EXPECT_EQ(res::get_text(pelv::Clipboard_Field), cleared ? " " : "  10.0000  200.0\r\n  11.0000  250.0");
      // A dialog that stayed is unloaded here, so that the next round loads a new one; in the
      // closing cases the handler has done it.
      res::unload_dialog();
    }
  }
}

TEST_F(Root_Handler, EditorClosesOnButtonTwoOrCloseOnly) {
  struct Case {
    kit::MsgKind kind;
    int32_t value;
    bool closes;
  };
  // Value 2 closes only as a button press: the same number from a menu leaves the window open, and
  // so does button 3.
  const Case cases[] = {
      {kit::MsgKind::PushButton, 3, false},
      {kit::MsgKind::MenuSelect, 2, false},
      {kit::MsgKind::PushButton, 2, true},
      {kit::MsgKind::CloseRequest, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind) * 100 + c.value);
    const int32_t editor = res::open_child_window("notes.txt", 300, false);
    pelv::root_window.Editor_Windows = {editor};
    // Empties the log after the window was opened, so that it can hold only what the handler does.
    play("");
    main_loop.msg_record = {};
    main_loop.msg_record.kind = c.kind;
    main_loop.msg_record.value1 = c.value;
    main_loop.msg_record.win = main_loop.msg_window = editor;
    pelv::Handle_Child_Close();
    EXPECT_EQ(res::log().of("window"),
              c.closes ? std::vector<std::string>{"close notes.txt"} : std::vector<std::string>{});
    // Closing must also take the window off the editor list, or its handle would still count as an
    // editor.
    EXPECT_EQ(pelv::root_window.is_editor(editor), !c.closes);
    // A window the handler left open is closed by hand, so that no round leaves one behind for the
    // next.
    if (!c.closes) res::close_child_window(editor);
  }
}

}  // namespace
