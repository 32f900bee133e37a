// The kit driven headless by scripts, as a program's dialog routines and window handlers
// use it: the order of field-changed messages, values read back, sub-dialogs, tab pages,
// the main window's menu and panes, boxes and file dialogs answered by the script, and
// scripts that can never hang a test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <sys/stat.h>

#include "kit/core/writers.h"

#include "kit/front_res/front_res.h"
#include "kit/gl/gl_api.h"
#include "kit/front_res/window_messages.h"
#include "kit/qt/backend.h"
#include "kit/qt/backend_impl.h"
#include "kit/tests/stand_in_spooler.h"
#include "murvlib/murv_messages.h"
#include "runtime/errors.h"
#include "runtime/files.h"

const kit::ResourceSet& kit_gui_test_resources();

// System libraries keep font caches and X connections until the process ends: the
// sanitizer build is told so, and reports every other leak.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace res = kit::res;
using kit::MsgKind;

class KitGui : public ::testing::Test {
 protected:
  void SetUp() override { res::start(kit_gui_test_resources()); }
  void TearDown() override { res::finish(); }
  // The messages delivered, without the resizes that laying out a window sends.
  static std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& m : res::log().of("message"))
      if (m.rfind("resize", 0) != 0) out.push_back(m);
    return out;
  }
};

// A sub-dialog with its own loop, which re-selects its parent when it returns.
std::string details_dialog() {
  int32_t parent = res::selected_dialog();
  res::load_dialog(603);
  res::show_dialog();
  while (true) {
    kit::Message m = res::wait_message();
    if (m.kind == MsgKind::PushButton && m.value1 == kit::id_ok) break;
  }
  std::string note = res::get_text(1801);
  res::unload_dialog();
  res::select_dialog(parent);
  return note;
}

// The dialog routine of dialog 103: the third calculation kind enables its options button.
std::string general_dialog() {
  res::load_dialog(103);
  res::enable_messages(MsgKind::FieldChanged, true);
  res::show_dialog();
  std::string note;
  while (true) {
    kit::Message m = res::wait_message();
    if (m.kind == MsgKind::FieldChanged && m.value1 >= 1001 && m.value1 <= 1003)
      res::put_state(1040, res::get_radio(1001) == 1003 ? kit::FieldState::Enabled : kit::FieldState::Disabled);
    if (m.kind == MsgKind::PushButton && m.value1 == 1040) note = details_dialog();
    if (m.kind == MsgKind::PushButton && (m.value1 == kit::id_ok || m.value1 == kit::id_cancel)) break;
  }
  return note;
}

TEST_F(KitGui, FieldChangesArriveInTheOrderTheUserMadeThem) {
  res::play_script(
      "type 1023 \"Silicon test\"\nclick 1003\ncheck 1038\nselect 1220 2\nspin 1224 55\nclick 1231 1,2\n"
      "click 1040\ntype 1801 \"inner\"\nclick 1\ntype 1221 \"12.5\"\nclick 1\n");
  std::string note = general_dialog();
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "expose 103", "field 1023->1003", "field 1003->1003", "field 1038->1038",
                            "field 1220->1220", "field 1224->1224", "field 1231->1231 cell (1,2)->(1,2)",
                            "field 1224->1040", "button 1040", "expose 603", "field 1801->1", "button 1",
                            "field 1221->1", "button 1"}));
  EXPECT_TRUE(res::script_finished());
  EXPECT_EQ(note, "inner");
  EXPECT_EQ(res::selected_dialog(), 103);
  EXPECT_EQ(res::get_text(1023), "Silicon test");
  EXPECT_EQ(res::get_radio(1002), 1003);
  EXPECT_TRUE(res::get_check(1038));
  EXPECT_EQ(res::get_option(1220), 2);
  EXPECT_EQ(res::get_integer(1224), 55);
  EXPECT_DOUBLE_EQ(res::get_real(1221), 12.5);
  EXPECT_EQ(res::last_error(), res::no_error);
  EXPECT_TRUE(res::get_cell_check(1231, 1, 2));
  EXPECT_EQ(res::get_state(1040), kit::FieldState::Enabled);
}

TEST_F(KitGui, HelpOpensItsPageAndCancelEndsTheDialog) {
  res::play_script("type 1023 \"changed\"\nclick 9\nanswer 1\nclick 2\n");
  res::load_dialog(103);
  res::show_dialog();
  int32_t closed_by = 0;
  while (closed_by == 0) {
    kit::Message m = res::wait_message();
    if (m.kind != MsgKind::PushButton) continue;
    if (m.value1 == kit::id_help) res::show_help("kedlo_htman/general.html");
    if (m.value1 == kit::id_ok || m.value1 == kit::id_cancel) closed_by = m.value1;
  }
  EXPECT_EQ(closed_by, kit::id_cancel);
  EXPECT_EQ(messages(), (std::vector<std::string>{"expose 103", "button 9", "button 2"}));
  EXPECT_EQ(res::log().of("help"), (std::vector<std::string>{"kedlo_htman/general.html"}));
  // No such file here: a box says which file was looked for.
  EXPECT_EQ(res::log().of("box"), (std::vector<std::string>{"Help | No help is installed here: the help file "
                                                            "kedlo_htman/general.html was not found."}));
  res::unload_dialog();
  EXPECT_FALSE(res::dialog_loaded(103));
}

TEST_F(KitGui, MultiLineEditShowsLinesAndTakesTyping) {
  res::play_script("type 1802 \"typed text\"\nclick 1\n");
  res::load_dialog(603);
  res::show_dialog();
  res::put_text(1802, "first\r\nsecond");
  EXPECT_EQ(kit::qt::Backend::instance().shown_text(603, 1802), "first\nsecond");
  EXPECT_EQ(res::get_text(1802), "first\r\nsecond");
  // A real spin shows the decimals of its format.
  EXPECT_EQ(kit::qt::Backend::instance().shown_text(603, 1803), "3.00");
  while (res::wait_message().kind != MsgKind::PushButton) {
  }
  EXPECT_EQ(res::get_text(1802), "typed text");
  res::unload_dialog();
}

TEST_F(KitGui, ValuesPutByTheProgramReadBackAndReportNothing) {
  res::load_dialog(103);
  res::enable_messages(MsgKind::FieldChanged, true);
  res::put_real(1221, 3.14159);
  EXPECT_EQ(res::get_text(1221), "3.142");  // the field's f8.3 display format
  res::put_integer(1230, -42);
  EXPECT_EQ(res::get_integer(1230), -42);
  res::put_text(1230, "4x");
  res::get_integer(1230);
  EXPECT_EQ(res::last_error(), res::bad_number);
  res::put_radio(1002);
  EXPECT_EQ(res::get_radio(1001), 1002);
  res::put_options(1220, {"a", "b"}, 2);
  EXPECT_EQ(res::get_option(1220), 2);
  res::put_range(1224, 5, 9);
  EXPECT_EQ(res::get_integer(1224), 9);  // 40 clamped into the new range
  res::grid_rows(1231, 4);
  res::grid_row_label(1231, 4, "Coefficient #4");
  EXPECT_EQ(res::grid_row_count(1231), 4);
  EXPECT_EQ(res::get_grid_row_label(1231, 4), "Coefficient #4");
  EXPECT_EQ(res::get_grid_row_label(1231, 1), "");
  res::put_cell_real(1231, 2, 4, 1.5);
  EXPECT_EQ(res::get_cell_text(1231, 2, 4), "1.500");
  res::put_cell_option(1231, 3, 4, 2);
  EXPECT_EQ(res::get_cell_option(1231, 3, 4), 2);
  res::put_cell_colours(1231, 2, 4, 0x0000FF);
  res::put_column_state(1231, 1, kit::FieldState::ReadOnly);
  res::show_dialog();
  res::play_script("close\n");
  EXPECT_EQ(res::wait_message().describe(), "expose 103");
  EXPECT_EQ(res::wait_message().describe(), "close 103");
  try {
    res::get_text(1099);
    FAIL();
  } catch (const fio::ProgramStop& e) {
    EXPECT_STREQ(e.what(), "dialog 103 has no field 1099");
  }
}

TEST_F(KitGui, FixedLayoutDialog) {
  res::play_script("type 11 \"5.5\"\ncheck 14\nclick 1\n");
  res::load_dialog(501);
  res::enable_messages(MsgKind::FieldChanged, true);
  res::show_dialog(res::Show::Modeless);
  while (res::wait_message().kind != MsgKind::PushButton) {
  }
  EXPECT_EQ(messages(), (std::vector<std::string>{"expose 501", "field 11->14", "field 14->14", "button 1"}));
  EXPECT_DOUBLE_EQ(res::get_real(11), 5.5);
  EXPECT_TRUE(res::get_check(14));
}

TEST_F(KitGui, TabPagesTreesListsAndTrackbars) {
  res::load_dialog(600);
  res::tree_add(1510, 1, 0, "Phase 1");
  res::tree_add(1510, 2, 1, "Atoms");
  res::tree_add(1510, 3, 0, "Phase 2");
  res::select_dialog(601);  // a tab page is selected before its fields are touched
  res::put_text(1601, "si.dat");
  res::select_dialog(600);
  res::enable_messages(MsgKind::FieldChanged, true);
  res::show_dialog();
  res::play_script("tab 1500 2\ntype 1701 \"Fe2O3\"\ntree 1510 2\nselect 1511 3\nspin 1512 25\nclick 1\n");
  while (true) {
    kit::Message m = res::wait_message();
    if (m.kind == MsgKind::PushButton) break;
  }
  EXPECT_EQ(messages(), (std::vector<std::string>{"expose 600", "tab 1500 page 2 (601->602)", "field 1701->1510",
                                                  "field 1510->1510", "field 1511->1511", "field 1512->1512",
                                                  "button 1"}));
  EXPECT_EQ(res::current_tab(1500), 2);
  EXPECT_EQ(res::tree_selected(1510), 2);
  EXPECT_EQ(res::get_option(1511), 3);
  EXPECT_EQ(res::get_value(1512), 25);
  res::select_dialog(602);
  EXPECT_EQ(res::get_text(1701), "Fe2O3");
  res::select_dialog(601);
  EXPECT_EQ(res::get_text(1601), "si.dat");
}

// Sliders one under the other start at one x, whatever their captions' widths; a field that
// is no slider ends the column.
TEST_F(KitGui, SlidersUnderOneAnotherStartAtOneX) {
  res::load_dialog(605);
  res::show_dialog(res::Show::Modeless);
  QWidget* dialog = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == "Colour") dialog = w;
  ASSERT_NE(dialog, nullptr);
  QCoreApplication::processEvents();
  std::vector<int> x;
  for (const QSlider* s : dialog->findChildren<QSlider*>()) x.push_back(s->mapTo(dialog, QPoint(0, 0)).x());
  ASSERT_EQ(x.size(), 4u);
  EXPECT_EQ(x[0], x[1]);
  EXPECT_EQ(x[2], x[3]);
  res::unload_dialog();
}

TEST_F(KitGui, MainWindowMenusPanesBoxesAndFileDialogs) {
  res::open_main_window("Korvalin test", 30001, 640, 480);
  res::split_main_window(1);
  res::status_bar_parts({6000, 4000});
  res::play_script(
      "menu 40005\nmenu 40001\nanswer 1 \"si.dat\"\npress 1 \"200,150\"\nmove \"300,250\"\nrelease 1 \"420,330\"\n"
      "menu 40004\nanswer 2\nmenu 40004\nanswer 1\n");
  std::string loaded;
  bool done = false;
  while (!done) {
    kit::Message m = res::wait_message();
    if (m.kind == MsgKind::MenuSelect && (m.value1 == 40005 || m.value1 == 40006)) {
      res::menu_check(40005, m.value1 == 40005);
      res::menu_check(40006, m.value1 == 40006);
    } else if (m.kind == MsgKind::MenuSelect && m.value1 == 40001) {
      std::string name = "*.dat";
      res::select_file(0, "Data files (*.dat)", "Open a data file", name);
      if (res::exit_button() == 1) loaded = name;
      res::write_pane(1, "Loaded " + loaded);
      res::status_bar_text(2, loaded);
    } else if (m.kind == MsgKind::MouseButDown) {
      res::enable_messages(MsgKind::MouseMove, true);
      res::enable_messages(MsgKind::MouseButUp, true);
    } else if (m.kind == MsgKind::MenuSelect && m.value1 == 40004) {
      res::message_box(3, 2, 1, "Do you really want to exit?", "Exit");
      done = res::last_answer() == 1;
    }
  }
  EXPECT_TRUE(res::menu_is_checked(40005));
  EXPECT_FALSE(res::menu_is_checked(40006));
  EXPECT_EQ(loaded, "si.dat");
  EXPECT_EQ(res::pane_contents(1), "Loaded si.dat");
  EXPECT_EQ(res::status_bar_contents(2), "si.dat");
  EXPECT_EQ(messages(), (std::vector<std::string>{"menu 40005", "menu 40001", "press 1 200,150", "move 300,250",
                                                  "release 1 420,330", "menu 40004", "menu 40004"}));
  EXPECT_EQ(res::log().of("file"), (std::vector<std::string>{"Open a data file | Data files (*.dat) | 0 | *.dat"}));
  EXPECT_EQ(res::log().of("box"),
            (std::vector<std::string>{"Exit | Do you really want to exit?", "Exit | Do you really want to exit?"}));
  res::menu_enable(40001, false);
  res::menu_rename(40007, "Help...");
  res::menu_add_after(40005, 40008, "Cyclic");
  res::play_script("menu 40008\nmenu 40001\n");
  EXPECT_EQ(res::wait_message().describe(), "menu 40008");
  EXPECT_EQ(res::menu_is_enabled(40001), false);
  try {
    res::wait_message();
    FAIL();
  } catch (const fio::ProgramStop& e) {
    EXPECT_STREQ(e.what(), "script line 2: menu command 40001 is greyed");
  }
}

// Buttons as the programs number them: 1 left, 2 middle, 3 right, each pressed on the
// drawing area through a real mouse event.
TEST_F(KitGui, MouseButtonsAreNumberedLeftMiddleRight) {
  res::open_main_window("Mouse", 0, 400, 300);
  res::enable_messages(MsgKind::MouseButUp, true);
  res::play_script("press 1 \"10,20\"\nrelease 1 \"10,20\"\npress 2 \"30,40\" shift\nrelease 2 \"30,40\"\n"
                   "press 3 \"50,60\"\nrelease 3 \"50,60\"\n");
  struct Seen {
    std::string text;
    int32_t buttons;
  };
  std::vector<Seen> seen;
  while (seen.size() < 6) {
    kit::Message m = res::wait_message();
    if (m.kind != MsgKind::Resize) seen.push_back({m.describe(), m.buttons});
  }
  const std::vector<std::string> want = {"press 1 10,20", "release 1 10,20", "press 2 30,40",
                                         "release 2 30,40", "press 3 50,60",  "release 3 50,60"};
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(seen[i].text, want[i]);
  EXPECT_EQ(seen[0].buttons, kit::mouse::left);
  EXPECT_EQ(seen[2].buttons, kit::mouse::middle | kit::mouse::shift);
  EXPECT_EQ(seen[4].buttons, kit::mouse::right);
  res::play_script("press 4 \"1,1\"\n");
  try {
    res::wait_message();
    FAIL();
  } catch (const fio::ProgramStop& e) {
    EXPECT_STREQ(e.what(), "script line 1: mouse button 4 is not 1 (left), 2 (middle) or 3 (right)");
  }
}

// Only toggles show check boxes; a dialog's buttons sit right-aligned at their own width
// with OK the default; a list is as high as its resource says.
TEST_F(KitGui, MenuTogglesButtonRowsAndListHeights) {
  res::open_main_window("Menus", 30001, 640, 480);
  EXPECT_FALSE(res::menu_is_toggle(40001));
  EXPECT_FALSE(res::menu_is_toggle(40005));
  EXPECT_TRUE(res::menu_is_toggle(40006));
  EXPECT_TRUE(res::menu_is_checked(40006));
  res::play_script("menu 40001\n");
  kit::Message m = res::wait_message();
  while (m.kind == MsgKind::Resize) m = res::wait_message();
  EXPECT_EQ(m.describe(), "menu 40001");
  EXPECT_FALSE(res::menu_is_checked(40001));  // a command stays a command
  res::menu_check(40005, true);               // the program makes it a toggle
  EXPECT_TRUE(res::menu_is_toggle(40005));
  EXPECT_TRUE(res::menu_is_checked(40005));

  auto& be = kit::qt::Backend::instance();
  res::load_dialog(103);
  res::show_dialog(res::Show::Modeless);
  be.pump();
  auto [dw, dh] = be.dialog_size(103);
  auto ok = be.field_look(103, 1), cancel = be.field_look(103, 2), help = be.field_look(103, 9);
  EXPECT_TRUE(ok.default_button);
  EXPECT_FALSE(cancel.default_button || help.default_button);
  EXPECT_LT(ok.x, cancel.x);
  EXPECT_LT(cancel.x, help.x);
  EXPECT_EQ(ok.y, help.y);
  EXPECT_GT(ok.x, dw / 3);                         // pushed to the right
  EXPECT_GT(help.x + help.width, dw - dw / 10);
  EXPECT_LT(ok.width + cancel.width + help.width, dw / 2);  // not stretched
  EXPECT_GT(ok.y, dh * 3 / 4);                     // at the bottom
  res::unload_dialog();
  res::load_dialog(600);
  auto list = be.field_look(600, 1511), tree = be.field_look(600, 1510);
  EXPECT_GT(list.height, 3 * 12);
  EXPECT_LT(list.height, 3 * 26);  // three rows, not the default height of about ten
  EXPECT_GT(tree.height, list.height);
}

TEST_F(KitGui, ChildWindowsCollectText) {
  int32_t h = res::open_child_window("Info Window", 300);
  res::child_insert_text(h, res::child_text_length(h) + 1, "A\r\n");
  res::child_insert_text(h, res::child_text_length(h) + 1, "B\r\n");
  EXPECT_EQ(res::child_contents(h), "A\nB\n");
  // The user's close is a request with the window's handle; the window stays until the
  // program closes it.
  res::play_script("close " + std::to_string(h) + "\n");
  kit::Message m = res::wait_message();
  EXPECT_EQ(m.kind, MsgKind::CloseRequest);
  EXPECT_EQ(m.win, h);
  res::close_child_window(h);
  EXPECT_EQ(res::log().of("window"), (std::vector<std::string>{"open Info Window", "close Info Window"}));
}

TEST_F(KitGui, ScriptsNeverHang) {
  res::load_dialog(501);
  res::show_dialog();
  res::play_script("type 11 \"1\"\n");
  res::wait_message();  // the expose
  try {
    res::wait_message();
    FAIL();
  } catch (const fio::ProgramStop& e) {
    EXPECT_STREQ(e.what(), "test script exhausted while the program waits for a message");
  }
  res::play_script("click 1\n");
  try {
    res::message_box(0, 4, 1, "Done", "Information Message");
    FAIL();
  } catch (const fio::ProgramStop& e) {
    EXPECT_STREQ(e.what(), "script line 1: the box \"Information Message\" waits for an answer, not 'click'");
  }
  res::play_script("type 99 \"x\"\n");
  try {
    res::wait_message();
    FAIL();
  } catch (const fio::ProgramStop& e) {
    EXPECT_STREQ(e.what(), "script line 1: dialog 501 shows no field 99");
  }
}

// A loop that never waits (a viewer's continuous reading) peeks: under a script each step
// comes after a peek that found nothing, a "wait" step is one more such peek, and a peek after
// the last step has found nothing fails rather than spin.
TEST_F(KitGui, PeeksOfALoopThatNeverWaitsFindNothingBetweenSteps) {
  res::load_dialog(501);
  res::enable_messages(MsgKind::FieldChanged, true);
  res::show_dialog();
  res::play_script("click 1\nwait\ncheck 14\n");
  std::string passes;
  kit::Message m;
  try {
    for (int i = 0; i < 20; ++i) passes += res::peek_message(m) ? m.describe() + " " : std::string("- ");
    FAIL() << passes;
  } catch (const fio::ProgramStop& e) {
    EXPECT_STREQ(e.what(), "test script exhausted while the program polls for a message");
  }
  EXPECT_EQ(passes, "expose 501 - field 11->1 button 1 - - field 14->14 - ");
}

TEST_F(KitGui, CommandsAreLoggedAndAFailedStartIsError13) {
  res::run_command("/nonexistent/kedlo si.pcr", true);
  EXPECT_EQ(res::last_error(), res::command_failed);
  res::run_command("true", true);
  EXPECT_EQ(res::last_error(), res::no_error);
  EXPECT_EQ(res::log().of("command"), (std::vector<std::string>{"/nonexistent/kedlo si.pcr", "true"}));
}

TEST_F(KitGui, LibraryMessagesShowBoxesAndTheInfoWindow) {
  kit::res::WindowMessages sink;
  murv::ScopedMessageBinding bound(sink);
  res::play_script("answer 1\nanswer 1\nanswer 2\nanswer 1\nanswer 1\n");
  std::ostringstream unit;
  murv::Show_Info_Box("Cell refined   ");
  murv::Show_Warning_Box("Low counts", &unit);
  murv::Show_Question_Box("Continue?", "Refinement");
  EXPECT_FALSE(murv::question_answered_yes());
  murv::Show_Error_Box("Bad atom", &unit, "Read_Atoms", false);
  murv::Append_Info_Window("A");
  murv::Append_Info_Window("B   ");
  ASSERT_TRUE(murv::messages_state.info_open);
  int32_t handle = murv::messages_state.info_handle;
  EXPECT_EQ(res::child_contents(handle), "A\nB\n");
  murv::Close_Info_Window();
  EXPECT_EQ(murv::messages_state.info_handle, -1);
  try {
    murv::Show_Error_Box("Fatal", &unit, std::nullopt, true);
    FAIL();
  } catch (const fio::ProgramStop& e) {
    EXPECT_NE(e.status(), 0);
  }
  EXPECT_EQ(res::log().of("box"),
            (std::vector<std::string>{"Information Message | Cell refined   ", "Warning Message | Low counts",
                                      "Refinement | Continue?", "Error Message | Bad atom", "Error Message | Fatal"}));
  EXPECT_EQ(res::log().of("window"), (std::vector<std::string>{"open Info Window", "close Info Window"}));
  EXPECT_EQ(unit.str(),
            "****\n**** WARNING: Low counts\n****\n****\n**** ERROR: Bad atom\n****\n \n**** Subroutine: Read_Atoms\n"
            "****\n**** ERROR: Fatal\n****\n \n**** The Program Will Stop Here.\n");
  EXPECT_TRUE(res::script_finished());
}

// A main window whose content is a resource dialog: its buttons report with the dialog's
// number, scripts act on it while no dialog is shown, and menu help texts come from the
// string table into the first status-bar part.
// The program's own GL drawing in dialog 600's GL field and in an off-screen picture: drawn
// by GL where the platform has it (Xvfb), refused where it has none (offscreen), where the
// field shows nothing. The timed pause is instant under a script.
TEST_F(KitGui, GlFieldsAndOffScreenGlPictures) {
  res::load_dialog(600);
  res::show_dialog(res::Show::Modeless);
  const auto [w, h] = res::gl_field_size(1515);
  EXPECT_GT(w, 0);
  EXPECT_GT(h, 0);
  const bool gl = res::gl_windows_draw_with_gl();
  kit::gl::Gl_Api& api = kit::gl::real_gl_api();
  EXPECT_EQ(res::select_gl_field(1515), gl);
  if (gl) {
    api.ClearColor(1, 0, 0, 1);
    api.Clear(kit::gl::glc::COLOR_BUFFER_BIT);
  }
  res::show_gl_field();
  const kit::gfx::Rgba field = res::gl_field_picture(1515);
  EXPECT_EQ(res::select_gl_picture(60, 40), gl);
  if (gl) {
    api.ClearColor(0, 0, 1, 1);
    api.Clear(kit::gl::glc::COLOR_BUFFER_BIT);
  }
  const kit::gfx::Rgba picture = res::gl_picture();
  res::select_no_gl();
  if (gl) {
    ASSERT_EQ(field.width, w);
    EXPECT_EQ(field.pixels[0], 255);
    EXPECT_EQ(field.pixels[2], 0);
    ASSERT_EQ(picture.width, 60);
    ASSERT_EQ(picture.height, 40);
    EXPECT_EQ(picture.pixels[0], 0);
    EXPECT_EQ(picture.pixels[2], 255);
  } else {
    EXPECT_TRUE(field.pixels.empty());
    EXPECT_TRUE(picture.pixels.empty());
  }
  EXPECT_EQ(res::log().of("gltarget"), (std::vector<std::string>{"field 600 1515", "picture 60 40", "none"}));
  res::play_script("");
  res::pause(500);
  EXPECT_EQ(res::log().of("pause"), (std::vector<std::string>{"500"}));
  res::unload_dialog();
}

TEST_F(KitGui, MainWindowContentDialogAndMenuHelp) {
  res::open_main_window("Editor of test files", 30001, 640, 480, 181);
  res::status_bar_parts({6400, 900, 900, 900, 900});
  EXPECT_EQ(res::selected_dialog(), 181);
  res::put_state(1004, kit::FieldState::Disabled);
  res::status_bar_text(1, "job");
  res::play_script("hover 40004\n");
  EXPECT_THROW(res::wait_message(), fio::ProgramStop);
  EXPECT_EQ(res::status_bar_contents(1), "Exit of the program");  // while its menu is open
  res::play_script("click 1002\nmenu 40001\nclick 1004\n");
  kit::Message m = res::wait_message();
  EXPECT_EQ(res::status_bar_contents(1), "job");  // the menu closed: the program's text again
  EXPECT_EQ(m.describe(), "button 1002");
  EXPECT_EQ(m.win, 181);
  EXPECT_EQ(res::wait_message().describe(), "menu 40001");
  res::play_script("hover 40005\n");  // no help text: the part stays
  EXPECT_THROW(res::wait_message(), fio::ProgramStop);
  EXPECT_EQ(res::status_bar_contents(1), "job");
  res::play_script("click 1004\n");
  try {
    res::wait_message();
    FAIL();
  } catch (const fio::ProgramStop& e) {
    EXPECT_STREQ(e.what(), "script line 1: field 1004 is disabled");
  }
  // A dialog shown over the window takes the script's steps; closed, the window has them back.
  res::load_dialog(603);
  res::show_dialog();
  res::play_script("click 1\nclick 1002\n");
  EXPECT_EQ(res::wait_message().describe(), "expose 603");
  EXPECT_EQ(res::wait_message().describe(), "button 1");
  res::unload_dialog();
  res::select_dialog(181);
  EXPECT_EQ(res::wait_message().describe(), "button 1002");
  res::close_main_window();
  EXPECT_FALSE(res::dialog_loaded(181));
}

// Titles, group captions, hidden fields and pictures set by the program.
TEST_F(KitGui, TitlesCaptionsHiddenFieldsAndPictures) {
  auto& be = kit::qt::Backend::instance();
  res::load_dialog(604);  // a copy of 602 under its own number
  EXPECT_EQ(res::get_dialog_title(), "Phase");
  res::put_dialog_title("Phase 7: Fe2O3");
  EXPECT_EQ(be.shown_text(604, 0), "Phase 7: Fe2O3");
  res::put_text(1701, "hematite");
  EXPECT_EQ(be.shown_text(604, 1701), "hematite");
  res::unload_dialog();

  res::open_main_window("Main", 0, 640, 480, 181);
  res::put_text(1300, "Job blocks");
  EXPECT_EQ(be.shown_text(181, 1300), "Job blocks");
  for (int32_t id : {1313, 1300}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(be.field_shown(181, id));
    res::put_visible(id, false);
    EXPECT_FALSE(be.field_shown(181, id));
    EXPECT_FALSE(res::get_visible(id));
    res::put_visible(id, true);
    EXPECT_TRUE(be.field_shown(181, id));
  }
  // A hidden field keeps its value.
  res::put_text(1313, "kept");
  res::put_visible(1313, false);
  EXPECT_EQ(res::get_text(1313), "kept");

  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("kit_pictures_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  kit::gfx::Rgba pic;
  pic.width = 4;
  pic.height = 3;
  pic.pixels.assign(4 * 3 * 4, 200);
  const std::string bmp = (dir / "job.bmp").string(), png = (dir / "job.png").string();
  std::ofstream(bmp, std::ios::binary) << kit::gfx::write_bmp(pic);
  std::ofstream(png, std::ios::binary) << kit::gfx::write_png(pic);
  std::ofstream((dir / "bad.png").string()) << "not an image\n";
  EXPECT_EQ(res::picture_file(1287), "");
  EXPECT_TRUE(res::put_picture_file(1287, bmp));
  EXPECT_EQ(res::picture_file(1287), bmp);
  EXPECT_TRUE(res::put_picture_file(1287, png));
  EXPECT_FALSE(res::put_picture_file(1287, (dir / "bad.png").string()));
  EXPECT_FALSE(res::put_picture_file(1287, (dir / "none.png").string()));
  EXPECT_EQ(res::picture_file(1287), png);  // a failed load leaves the picture
  res::reset_picture(1287);
  EXPECT_EQ(res::picture_file(1287), "");
  fs::remove_all(dir);
}

// Real fields with a range, real spins with a step, ranged integer cells and reals put in a
// format.
TEST_F(KitGui, RealRangesSpinsAndCells) {
  res::open_main_window("Main", 0, 640, 480, 181);
  res::put_real(1310, 0.25);
  EXPECT_EQ(res::get_text(1310), "0.250");
  EXPECT_EQ(res::get_real(1310), 0.25);
  EXPECT_EQ(res::last_error(), res::no_error);
  res::play_script("type 1310 \"1.5\"\nspin 1311 180.5\ntype 1312 \"2.5e15\"\nclick 1002\n");
  std::vector<std::string> got;
  while (true) {
    kit::Message m = res::wait_message();
    got.push_back(m.describe());
    if (m.kind == MsgKind::PushButton) break;
  }
  EXPECT_EQ(res::get_real(1310), 1.5);
  EXPECT_EQ(res::last_error(), res::out_of_range);
  EXPECT_EQ(res::get_real(1311), 180.5);
  EXPECT_EQ(res::last_error(), res::no_error);
  EXPECT_EQ(res::get_real(1312), 2.5e15);
  res::put_real(1311, 400.0);  // a spin keeps inside its range
  EXPECT_EQ(res::get_real(1311), 360.0);
  res::put_real_range(1310, -1.0, 2.0);
  EXPECT_EQ(res::get_real(1310), 1.5);
  EXPECT_EQ(res::last_error(), res::no_error);
  EXPECT_THROW(res::get_integer(1311), fio::ProgramStop);  // a real spin is no integer spin

  res::put_cell_integer(1320, 1, 1, 50);
  EXPECT_EQ(res::get_cell_integer(1320, 1, 1), 50);
  EXPECT_EQ(res::last_error(), res::no_error);
  res::put_cell_integer(1320, 1, 2, 51);
  EXPECT_EQ(res::get_cell_integer(1320, 1, 2), 51);
  EXPECT_EQ(res::last_error(), res::out_of_range);
  res::put_cell_real(1320, 2, 1, 3.14159);
  EXPECT_EQ(res::get_cell_text(1320, 2, 1), "3.142");
  res::put_cell_real(1320, 2, 2, 3.14159, "f10.5");
  EXPECT_EQ(res::get_cell_text(1320, 2, 2), "3.14159");
}

// File dialogs: the change-directory flag moves the working directory to the chosen file's;
// the starting name is logged; text files print under a script as a log line.
TEST_F(KitGui, FileDialogDirectoriesAndTextHardCopy) {
  namespace fs = std::filesystem;
  const fs::path here = fs::current_path();
  const fs::path dir = fs::temp_directory_path() / ("kit_files_" + std::to_string(::getpid()));
  fs::create_directories(dir / "jobs");
  std::ofstream((dir / "jobs" / "si.pcr").string()) << "COMM si\n";
  res::play_script("answer 1 \"" + (dir / "jobs" / "si.pcr").string() + "\"\nanswer 1 \"" + (dir / "x.pcr").string() +
                   "\"\n");
  std::string name = dir.string() + "/*.pcr";
  res::select_file(kit::qt::file_flags::change_directory, "Korvalin Input File|*.pcr|", "Korvalin Files (PCR)", name);
  EXPECT_EQ(res::exit_button(), 1);
  EXPECT_EQ(fs::current_path(), dir / "jobs");
  name = "";
  res::select_file(0, "Korvalin Input File|*.pcr|", "Korvalin Files (PCR)", name);
  EXPECT_EQ(fs::current_path(), dir / "jobs");  // without the flag the directory stays
  // A relative name is made whole before the directory changes, so it still names the file.
  fs::current_path(dir);
  res::play_script("answer 1 \"jobs/si.pcr\"\n");
  name = "";
  res::select_file(kit::qt::file_flags::change_directory, "Korvalin Input File|*.pcr|", "Korvalin Files (PCR)", name);
  EXPECT_EQ(name, (dir / "jobs" / "si.pcr").string());
  EXPECT_EQ(fs::current_path(), dir / "jobs");
  EXPECT_EQ(res::log().of("file"),
            (std::vector<std::string>{"Korvalin Files (PCR) | Korvalin Input File|*.pcr| | 8 | " + dir.string() + "/*.pcr",
                                      "Korvalin Files (PCR) | Korvalin Input File|*.pcr| | 0",
                                      "Korvalin Files (PCR) | Korvalin Input File|*.pcr| | 8"}));
  fs::current_path(here);
  fs::remove_all(dir);
}

// Hard copies go to the system's spooler, lp before lpr, scripted runs too; without either
// the failure says which commands were looked for.
TEST_F(KitGui, HardCopiesGoToTheSpooler) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("kit_print_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string text = (dir / "si.pcr").string();
  std::ofstream(text) << "COMM si\n";
  auto slurp = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream o;
    o << in.rdbuf();
    return o.str();
  };
  kit::gfx::DrawList picture;
  kit::gfx::Graphics& g = res::graphics();
  g.push(kit::gfx::TargetKind::HardCopy, 1, 842, 421);
  g.current().list.clear();
  g.units(0, 0, 1, 1);
  g.line(0.1, 0.1, 0.9, 0.9);
  picture = g.current().list;
  g.pop();
  g.drop_target(kit::gfx::TargetKind::HardCopy, 1);
  for (auto kind : {kit_test::StandInSpooler::Kind::Lp, kit_test::StandInSpooler::Kind::Lpr}) {
    const fs::path here = dir / (kind == kit_test::StandInSpooler::Kind::Lp ? "lp" : "lpr");
    kit_test::StandInSpooler spooler(here, kind);
    EXPECT_TRUE(res::print_text_file(text));
    EXPECT_EQ(res::last_error(), res::no_error);
    EXPECT_TRUE(res::print_picture(picture, 842, 421));
    EXPECT_EQ(res::log().of("print").back(), "picture 842 x 421");
    const auto jobs = spooler.jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(slurp(jobs[0]), "COMM si\n");
    EXPECT_EQ(slurp(jobs[1]).substr(0, 4), "%!PS");
    EXPECT_TRUE(kit_test::ghostscript_reads(jobs[1]));
    EXPECT_FALSE(res::print_text_file((dir / "none.pcr").string()));
    EXPECT_EQ(res::last_error(), res::print_failed);
    EXPECT_EQ(res::print_problem("The file none.pcr"), "The file none.pcr could not be printed");
  }
  {
    kit_test::StandInSpooler none(dir / "none", kit_test::StandInSpooler::Kind::None);
    EXPECT_FALSE(res::print_text_file(text));
    EXPECT_EQ(res::last_error(), res::print_no_spooler);
    EXPECT_FALSE(res::print_picture(picture, 842, 421));
    EXPECT_EQ(res::last_error(), res::print_no_spooler);
    EXPECT_EQ(res::print_problem("The picture"),
              "Nothing can be printed: no print spooler is installed (looked for the commands lp and lpr on the PATH)");
  }
  EXPECT_EQ(res::hard_copy_page(true), (std::pair<int32_t, int32_t>{842, 595}));
  fs::remove_all(dir);
}

// Tabs two levels deep (326 -> 108 -> 1551): changes name the pages left and entered, pages
// are enabled and retitled at run time, a disabled page cannot be entered, and a script step
// acts on the page shown when pages share control numbers.
TEST_F(KitGui, NestedTabsWithPageStatesAndTitles) {
  auto& be = kit::qt::Backend::instance();
  for (int round = 0; round < 2; ++round) {  // unloading takes the nested pages with it
    SCOPED_TRACE(round);
    res::load_dialog(326);
    res::put_tab_page_state(1540, 2, false);
    res::select_dialog(108);
    res::put_tab_page_title(1551, 2, "Pattern 2: neutrons");
    res::select_dialog(111);
    res::put_real(1570, 2.5);
    res::select_dialog(326);
    EXPECT_FALSE(res::tab_page_enabled(1540, 2));
    EXPECT_EQ(be.shown_text(326, 1540), "Profile|(Atoms)");
    EXPECT_EQ(be.shown_text(108, 1551), "Pattern 1|Pattern 2: neutrons");
    res::show_dialog();
    res::play_script("tab 1551 2\ntab 1540 2\n");
    EXPECT_EQ(res::wait_message().describe(), "expose 326");
    kit::Message m = res::wait_message();
    EXPECT_EQ(m.describe(), "tab 1551 page 2 (110->111)");
    EXPECT_EQ(m.win, 108);
    try {
      res::wait_message();
      FAIL();
    } catch (const fio::ProgramStop& e) {
      EXPECT_STREQ(e.what(), "script line 2: page 2 of tab control 1540 is disabled");
    }
    res::put_tab_page_state(1540, 2, true);
    res::play_script("tab 1540 2\ntab 1540 1\nclick 1\n");
    EXPECT_EQ(res::wait_message().describe(), "tab 1540 page 2 (108->109)");
    EXPECT_EQ(res::wait_message().describe(), "tab 1540 page 1 (109->108)");
    EXPECT_EQ(res::wait_message().describe(), "button 1");
    res::select_dialog(108);
    EXPECT_EQ(res::current_tab(1551), 2);
    res::select_dialog(111);
    EXPECT_EQ(res::get_real(1570), 2.5);
    // Pages sharing a control number: a step acts on the page shown.
    res::play_script("type 1570 \"7.5\"\nclick 1\n");
    while (res::wait_message().kind != kit::MsgKind::PushButton) {
    }
    EXPECT_EQ(res::get_real(1570), 7.5);
    res::select_dialog(110);
    EXPECT_EQ(res::get_text(1570), "");
    res::select_dialog(326);
    res::unload_dialog();
    EXPECT_FALSE(res::dialog_loaded(111));
  }
}

// Grid columns set at run time keep the cells of the columns kept; trees give the selected
// item's text and keep what is expanded.
TEST_F(KitGui, RunTimeGridColumnsAndTreeStates) {
  auto& be = kit::qt::Backend::instance();
  res::open_main_window("Main", 0, 640, 480, 181);
  res::put_cell_integer(1320, 1, 1, 7);
  res::put_cell_real(1320, 2, 2, 1.5);
  res::grid_columns(1320, 3);
  EXPECT_EQ(res::grid_column_count(1320), 3);
  res::grid_column_title(1320, 3, "W");
  res::put_cell_real(1320, 3, 1, 0.125);  // the new column is a real column like the last
  EXPECT_EQ(res::get_cell_text(1320, 3, 1), "0.125");
  EXPECT_EQ(be.shown_text(181, 1320), "N|V|W");
  EXPECT_EQ(res::get_cell_integer(1320, 1, 1), 7);
  EXPECT_EQ(res::get_cell_text(1320, 2, 2), "1.500");
  res::grid_columns(1320, 1);
  res::grid_columns(1320, 2);
  EXPECT_EQ(res::get_cell_integer(1320, 1, 1), 7);
  EXPECT_EQ(res::get_cell_text(1320, 2, 2), "");
  res::grid_column_kind(1320, 2, kit::ControlKind::Combo);
  res::grid_column_options(1320, 2, {"fixed", "refined"});
  res::grid_column_title(1320, 2, "Code");
  res::put_cell_option(1320, 2, 1, 2);
  EXPECT_EQ(res::get_cell_option(1320, 2, 1), 2);
  EXPECT_THROW(res::put_cell_option(1320, 2, 1, 3), fio::ProgramStop);
  res::grid_column_kind(1320, 1, kit::ControlKind::Check);
  res::put_cell_check(1320, 1, 2, true);
  res::grid_column_range(1320, 2, 1, 2);
  EXPECT_EQ(be.shown_text(181, 1320), "N|Code");
  res::play_script("click 1320 1,1\nclick 1002\n");
  EXPECT_EQ(res::wait_message().describe(), "button 1002");  // changes in place report only when asked
  EXPECT_TRUE(res::get_cell_check(1320, 1, 1));
  EXPECT_TRUE(res::get_cell_check(1320, 1, 2));
  res::close_main_window();

  res::load_dialog(600);
  res::tree_add(1510, 1, 0, "Phase 1");
  res::tree_add(1510, 2, 1, "Atoms");
  res::tree_add(1510, 3, 0, "Phase 2");
  EXPECT_EQ(res::tree_selected_text(1510), "");
  res::tree_select(1510, 2);
  EXPECT_EQ(res::tree_selected_text(1510), "Atoms");
  EXPECT_TRUE(res::tree_is_expanded(1510, 1));
  res::tree_expand(1510, 1, false);
  EXPECT_FALSE(res::tree_is_expanded(1510, 1));
  res::show_dialog();
  res::play_script("tree 1510 1 expand\ntree 1510 3\nclick 1\n");
  while (res::wait_message().kind != MsgKind::PushButton) {
  }
  EXPECT_TRUE(res::tree_is_expanded(1510, 1));
  EXPECT_EQ(res::tree_selected_text(1510), "Phase 2");
  EXPECT_THROW(res::tree_expand(1510, 9, true), fio::ProgramStop);
}

// Cell colours and states and tree items read back; an option cell chosen by typing its entry; a
// collapse scripted right after the tree was filled again.
TEST_F(KitGui, GridAndTreeReadBack) {
  res::open_main_window("Main", 0, 640, 480, 181);
  res::grid_rows(1320, 3);
  res::put_cell_colours(1320, 2, 1, 0x0000FF);
  EXPECT_EQ(res::get_cell_colour(1320, 2, 1), 0x0000FF);
  EXPECT_EQ(res::get_cell_colour(1320, 2, 2), kit::no_colour);
  res::put_cell_state(1320, 1, 3, kit::FieldState::ReadOnly);
  EXPECT_EQ(res::get_cell_state(1320, 1, 3), kit::FieldState::ReadOnly);
  res::grid_column_kind(1320, 2, kit::ControlKind::Combo);
  res::grid_column_options(1320, 2, {"fixed", "refined   ", "refined"});
  res::play_script("cell 1320 2,1 refined\ncell 1320 2,2 none\nclick 1002\n");
  while (res::wait_message().kind != MsgKind::PushButton) {
  }
  EXPECT_EQ(res::get_cell_option(1320, 2, 1), 2);  // the first entry with that text
  EXPECT_EQ(res::get_cell_option(1320, 2, 2), 0);  // no entry has it
  res::close_main_window();

  res::load_dialog(600);
  res::show_dialog();
  res::tree_add(1510, 1, 0, "Phase 1");
  res::tree_add(1510, 2, 1, "Atoms");
  res::tree_clear(1510);
  res::tree_add(1510, 3, 0, "Phase 2");
  res::tree_add(1510, 4, 3, "Atoms");
  const std::vector<kit::TreeItem> items = res::tree_items(1510);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].id, 4);
  EXPECT_EQ(items[1].parent, 3);
  EXPECT_EQ(items[1].text, "Atoms");
  res::play_script("tree 1510 3 collapse\nclick 1\n");
  while (res::wait_message().kind != MsgKind::PushButton) {
  }
  EXPECT_FALSE(res::tree_is_expanded(1510, 3));
}

// A fatal message of Qt ends the program as a lack of memory does: the temporary file of a
// write under way is removed and the older output a run guard kept is put back, before the
// program's lines and status 1.
TEST_F(KitGui, AFatalMessageOfQtRemovesTheUnfinishedFiles) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::absolute("fatal_end");
  fs::create_directories(dir);
  const auto read = [](const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  for (const char* name : {"listing.txt", "result.txt"}) std::ofstream(dir / name) << "older " << name << "\n";
  EXPECT_EXIT(
      {
        fio::run_guard::begin();
        fio::AtomicFile replaced((dir / "result.txt").string());
        replaced.stream() << "the run's result\n";
        const bool committed = replaced.commit().ok();
        fio::AtomicFile unfinished((dir / "listing.txt").string());
        unfinished.stream() << "half a listing" << std::flush;
        // Without the files the case would prove nothing: another status.
        if (committed && fs::exists(unfinished.temp_path())) qFatal("the painter broke");
        std::_Exit(5);
      },
      ::testing::ExitedWithCode(1), "the window system failed: the painter broke");
  std::vector<std::string> left;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"listing.txt", "result.txt"}));
  EXPECT_EQ(read(dir / "listing.txt"), "older listing.txt\n");
  EXPECT_EQ(read(dir / "result.txt"), "older result.txt\n");
}

// --- the kit's text editor ------------------------------------------------------------

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void put_bytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Plays the steps on the editor open on `path` until the program sees a close request.
void edit_until_closed(int32_t h, const std::string& steps) {
  res::play_script(steps);
  const kit::Message m = res::wait_message();
  EXPECT_EQ(m.kind, MsgKind::CloseRequest);
  EXPECT_EQ(m.win, h);
  res::close_child_window(h);
}

// A line typed at the top and saved by Ctrl+S, then more by the menu's Save: the file holds
// the text with its own line ends, encoding, byte-order mark and last line as they were.
TEST_F(KitGui, EditorSavesTheFileAsItWasWritten) {
  struct Case {
    const char* name;
    std::string before, after_key, after_menu;
  };
  const std::vector<Case> cases = {
      {"LF", "b\nc\n", "a\nb\nc\n", "za\nb\nc\n"},
      {"CRLF", "b\r\nc\r\n", "a\r\nb\r\nc\r\n", "za\r\nb\r\nc\r\n"},
      {"Latin-1, no last line end", "\xC5ngstr\xF6m\nend", "a\n\xC5ngstr\xF6m\nend", "za\n\xC5ngstr\xF6m\nend"},
      {"UTF-8 with a mark", "\xEF\xBB\xBF\xC3\x85\n", "\xEF\xBB\xBF" "a\n\xC3\x85\n", "\xEF\xBB\xBFza\n\xC3\x85\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put_bytes("job.txt", c.before);
    const int32_t h = res::open_text_window("job.txt", "Job Editor");
    ASSERT_GT(h, 0);
    res::play_script("keys " + std::to_string(h) + " \"a\"\nkey " + std::to_string(h) + " return\nkey " +
                     std::to_string(h) + " up\nwindows\nkey " + std::to_string(h) + " ctrl+s\nwindows\nclose " +
                     std::to_string(h) + "\n");
    EXPECT_EQ(res::wait_message().kind, MsgKind::CloseRequest);  // no question: the text was saved
    EXPECT_EQ(file_bytes("job.txt"), c.after_key);
    // The title marks the unsaved change until the save.
    const auto geometry = res::log().of("geometry");
    ASSERT_EQ(geometry.size(), 2u);
    EXPECT_EQ(geometry[0].rfind("*Job Editor | ", 0), 0u) << geometry[0];
    EXPECT_EQ(geometry[1].rfind("Job Editor | ", 0), 0u) << geometry[1];
    // The close took the window away; opened again, one more change saved by the menu's Save.
    const int32_t again = res::open_text_window("job.txt", "Job Editor");
    edit_until_closed(again, "keys " + std::to_string(again) + " \"z\"\nentry " + std::to_string(again) +
                                 " \"File\" \"Save\"\nclose " + std::to_string(again) + "\n");
    EXPECT_EQ(file_bytes("job.txt"), c.after_menu);
    EXPECT_TRUE(res::log().of("box").empty());
    kit::qt::Backend::instance().log().clear();
  }
}

// The close of an edited text: Save writes it, Discard leaves the file, Cancel keeps the
// window (no request reaches the program) until the next close; the program's own close of
// an edited window, or of its main window, asks Save or Discard; a window without changes
// closes unasked, also an info window the program wrote into.
TEST_F(KitGui, EditorAsksBeforeChangesAreLost) {
  struct Case {
    const char* name;
    std::string steps;
    std::string file;
    std::vector<std::string> boxes;
  };
  const std::string question = "Notes | Save the changes to notes.txt?";
  const std::vector<Case> cases = {
      {"Save", "answer 1\n", "xold\n", {question}},
      {"Discard", "answer 2\n", "old\n", {question}},
      {"Cancel, then Discard", "answer 3\nwindows\nclose 1\nanswer 2\n", "old\n", {question, question}},
      {"unchanged", "", "old\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put_bytes("notes.txt", "old\n");
    const int32_t h = res::open_text_window("notes.txt", "Notes");
    ASSERT_EQ(h, 1);  // the steps name it
    edit_until_closed(h, (c.boxes.empty() ? "" : "keys 1 \"x\"\n") + std::string("close 1\n") + c.steps);
    EXPECT_EQ(file_bytes("notes.txt"), c.file);
    EXPECT_EQ(res::log().of("box"), c.boxes);
    if (c.boxes.size() == 2) {  // the window stood after the Cancel, still marked changed
      ASSERT_EQ(res::log().of("geometry").size(), 1u);
      EXPECT_EQ(res::log().of("geometry")[0].rfind("*Notes | ", 0), 0u);
    }
    res::finish();
    res::start(kit_gui_test_resources());
  }
  put_bytes("notes.txt", "old\n");
  const int32_t h = res::open_text_window("notes.txt", "Notes");
  res::play_script("keys 1 \"y\"\n");
  kit::Message none;
  EXPECT_FALSE(res::wait_message_for(10, none));  // the typing, and no message
  res::play_script("answer 1\n");
  res::close_child_window(h);
  EXPECT_EQ(file_bytes("notes.txt"), "yold\n");
  EXPECT_EQ(res::log().of("box"), (std::vector<std::string>{question}));
  // The end of the program's window, an editor still open and edited: asked as well.
  res::open_main_window("Program", 0, 400, 300);
  const int32_t open = res::open_text_window("notes.txt", "Notes");
  res::play_script("keys " + std::to_string(open) + " \"z\"\n");
  while (res::wait_message_for(10, none)) {
  }  // the window's resizes, then the typing
  res::play_script("answer 1\n");
  res::close_main_window();
  EXPECT_EQ(file_bytes("notes.txt"), "zyold\n");
  EXPECT_EQ(res::log().of("box"), (std::vector<std::string>{question, question}));
  res::close_child_window(open);
  const int32_t info = res::open_child_window("Info Window", 300, false);
  res::child_insert_text(info, 1, "a line\r\n");
  edit_until_closed(info, "close " + std::to_string(info) + "\n");
  EXPECT_EQ(res::log().of("box").size(), 2u);
}

// An editor on no file, and Save As: the name is asked through the file chooser; a
// cancelled chooser writes nothing and keeps the change; a save that fails says the
// system's reason and keeps the text; a file that cannot be read opens no window.
TEST_F(KitGui, EditorAsksNamesAndSaysWhyFilesFail) {
  const int32_t h = res::open_child_window("Scratch Editor", 0, false);
  const std::string w = std::to_string(h);
  res::play_script("keys " + w + " \"one\"\nkey " + w + " ctrl+s\nanswer 2\nwindows\nkey " + w +
                   " ctrl+s\nanswer 1 \"first.txt\"\nkeys " + w + " \" two\"\nkey " + w +
                   " ctrl+shift+s\nanswer 1 \"second.txt\"\nclose " + w + "\n");
  EXPECT_EQ(res::wait_message().kind, MsgKind::CloseRequest);
  res::close_child_window(h);
  EXPECT_EQ(res::log().of("geometry").size(), 1u);
  EXPECT_EQ(res::log().of("geometry")[0].rfind("*Scratch Editor | ", 0), 0u);
  EXPECT_EQ(file_bytes("first.txt"), "one");
  EXPECT_EQ(file_bytes("second.txt"), "one two");
  EXPECT_EQ(res::log().of("file").size(), 3u);

  namespace fs = std::filesystem;
  fs::create_directories("gone");
  put_bytes("gone/job.txt", "kept\n");
  const int32_t g = res::open_text_window("gone/job.txt", "Job Editor");
  fs::remove_all("gone");
  edit_until_closed(g, "keys " + std::to_string(g) + " \"x\"\nkey " + std::to_string(g) +
                           " ctrl+s\nanswer 1\nclose " + std::to_string(g) + "\nanswer 2\n");
  const auto boxes = res::log().of("box");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "Job Editor | The file gone/job.txt could not be saved: No such file or directory");
  EXPECT_EQ(boxes[1], "Job Editor | Save the changes to gone/job.txt?");

  kit::qt::Backend::instance().log().clear();
  res::play_script("answer 1\n");
  EXPECT_EQ(res::open_text_window("missing.txt", "Job Editor"), 0);
  EXPECT_EQ(res::log().of("box"),
            (std::vector<std::string>{"Job Editor | The file missing.txt cannot be read: No such file or directory"}));
  EXPECT_TRUE(res::log().of("window").empty());
}

// The mode bits of a file (its permissions), 0 when it does not stand.
unsigned mode_of(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A read-only file (its mode lets nobody write it) is saved only when the user says so, and
// keeps its mode: Cancel leaves it as it was, Save As writes another file, Save Anyway
// writes it. A file that may be written is saved unasked, keeping its mode as well.
TEST_F(KitGui, EditorAsksBeforeItWritesAReadOnlyFile) {
  struct Case {
    const char* name;
    unsigned mode;
    std::string answers;  // after Ctrl+S
    std::string file, other;
    std::size_t boxes;  // the question first, then the close's when the change was kept
  };
  const std::vector<Case> cases = {
      {"Cancel", 0444, "answer 3\nclose 1\nanswer 2\n", "old\n", "", 2},
      {"Save As", 0444, "answer 2\nanswer 1 \"other.txt\"\nclose 1\n", "old\n", "xold\n", 1},
      {"Save Anyway", 0444, "answer 1\nclose 1\n", "xold\n", "", 1},
      {"Save Anyway, owner only", 0400, "answer 1\nclose 1\n", "xold\n", "", 1},
      {"writable", 0640, "close 1\n", "xold\n", "", 0},
  };
  const std::string asked =
      "Notes | The file notes.txt is read-only. Save the changes into it anyway (it stays read-only), or save them "
      "under another name?";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("notes.txt");
    std::filesystem::remove("other.txt");
    put_bytes("notes.txt", "old\n");
    ASSERT_EQ(::chmod("notes.txt", c.mode), 0);
    const int32_t h = res::open_text_window("notes.txt", "Notes");
    ASSERT_EQ(h, 1);  // the steps name it
    edit_until_closed(h, "keys 1 \"x\"\nkey 1 ctrl+s\n" + c.answers);
    EXPECT_EQ(file_bytes("notes.txt"), c.file);
    EXPECT_EQ(mode_of("notes.txt"), c.mode);
    EXPECT_EQ(file_bytes("other.txt"), c.other);
    const auto boxes = res::log().of("box");
    ASSERT_EQ(boxes.size(), c.boxes);
    if (c.boxes > 0) {
      EXPECT_EQ(boxes[0], asked);
    }
    res::finish();
    res::start(kit_gui_test_resources());
  }
}

// A file opened through a symbolic link is saved into the file the link leads to (read from
// the link's own folder), and the link stays; a link whose file has gone meanwhile says so
// and creates nothing. A file with a second name (a hard link) is written into: both names
// show the new text, it keeps its mode, and no copy is left beside it.
TEST_F(KitGui, EditorSavesThroughLinks) {
  namespace fs = std::filesystem;
  fs::create_directories("linked/store");
  fs::create_directories("linked/names");
  put_bytes("linked/store/job.txt", "old\n");
  fs::create_symlink("../store/job.txt", "linked/names/job.txt");
  int32_t h = res::open_text_window("linked/names/job.txt", "Job");
  edit_until_closed(h, "keys " + std::to_string(h) + " \"x\"\nkey " + std::to_string(h) + " ctrl+s\nclose " +
                           std::to_string(h) + "\n");
  EXPECT_EQ(file_bytes("linked/store/job.txt"), "xold\n");
  EXPECT_TRUE(fs::is_symlink("linked/names/job.txt"));
  EXPECT_EQ(fs::read_symlink("linked/names/job.txt"), "../store/job.txt");
  EXPECT_EQ(names_in("linked/names"), (std::vector<std::string>{"job.txt"}));
  EXPECT_EQ(names_in("linked/store"), (std::vector<std::string>{"job.txt"}));
  EXPECT_TRUE(res::log().of("box").empty());

  put_bytes("linked/store/gone.txt", "old\n");
  fs::create_symlink("../store/gone.txt", "linked/names/gone.txt");
  h = res::open_text_window("linked/names/gone.txt", "Job");
  fs::remove("linked/store/gone.txt");
  edit_until_closed(h, "keys " + std::to_string(h) + " \"x\"\nkey " + std::to_string(h) + " ctrl+s\nanswer 1\nclose " +
                           std::to_string(h) + "\nanswer 2\n");
  const auto boxes = res::log().of("box");
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0],
            "Job | The file linked/names/gone.txt could not be saved: it is a symbolic link to ../store/gone.txt, which "
            "does not stand: the link is left as it is");
  EXPECT_TRUE(fs::is_symlink("linked/names/gone.txt"));
  EXPECT_FALSE(fs::exists("linked/store/gone.txt"));

  put_bytes("linked/a.txt", "old\r\n");
  ASSERT_EQ(::chmod("linked/a.txt", 0640), 0);
  fs::create_hard_link("linked/a.txt", "linked/store/b.txt");
  h = res::open_text_window("linked/a.txt", "Job");
  edit_until_closed(h, "keys " + std::to_string(h) + " \"x\"\nkey " + std::to_string(h) + " ctrl+s\nclose " +
                           std::to_string(h) + "\n");
  EXPECT_EQ(file_bytes("linked/a.txt"), "xold\r\n");
  EXPECT_EQ(file_bytes("linked/store/b.txt"), "xold\r\n");
  EXPECT_EQ(fs::hard_link_count("linked/a.txt"), 2u);
  EXPECT_EQ(mode_of("linked/a.txt"), 0640u);
  EXPECT_EQ(names_in("linked"), (std::vector<std::string>{"a.txt", "names", "store"}));
}

// A file that is no UTF-8 is read as Windows-1252: the bytes 0x80 to 0x9F show as their
// letters, those the code page leaves undefined as they are, and a save writes every byte
// of the lines not changed back as it was, also after a euro sign was typed. A character
// Windows-1252 has none for is asked about: Cancel writes nothing, Save in UTF-8 writes the
// whole file in UTF-8 (and the next save asks no more).
TEST_F(KitGui, EditorKeepsTheBytesOfAWindows1252File) {
  const std::string before = "\x80 \x93quoted\x94 \x85\n\x81\x8D\x8F\x90\x9D\n\xC5ngstr\xF6m\n";
  const std::string utf8_after = "Ω\xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\xA6\n\xC2\x81\xC2\x8D\xC2\x8F"
                                 "\xC2\x90\xC2\x9D\n\xC3\x85ngstr\xC3\xB6m\n";
  struct Case {
    const char* name;
    std::string typed, answers, file;
    bool asked;
  };
  const std::vector<Case> cases = {
      {"a euro sign", "€", "", "\x80" + before, false},
      {"Cancel", "Ω", "answer 3\n", before, true},
      {"Save in UTF-8", "Ω", "answer 1\n", utf8_after, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put_bytes("cp.txt", before);
    const int32_t h = res::open_text_window("cp.txt", "Text");
    ASSERT_EQ(h, 1);
    res::play_script("windows\nkeys 1 \"" + c.typed + "\"\nkey 1 ctrl+s\n" + c.answers);
    kit::Message none;
    while (res::wait_message_for(10, none)) {
    }
    EXPECT_EQ(file_bytes("cp.txt"), c.file);
    const auto shows = res::log().of("shows");
    ASSERT_GE(shows.size(), 3u);
    EXPECT_EQ(shows[0], "Text | \xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\xA6");
    EXPECT_EQ(shows[1], "Text | \xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
    EXPECT_EQ(shows[2], "Text | \xC3\x85ngstr\xC3\xB6m");
    std::vector<std::string> boxes;
    if (c.asked)
      boxes.push_back("Text | The file cp.txt is written in Windows-1252, which has no character \"Ω\" (line 1). Save "
                      "the whole file in UTF-8? Every letter in it outside ASCII then changes its bytes. Cancel saves "
                      "nothing: without that character the file is saved in Windows-1252 as it was written.");
    EXPECT_EQ(res::log().of("box"), boxes);
    // Once more: a file now in UTF-8 is saved unasked; one still in Windows-1252 asks again.
    edit_until_closed(h, "key 1 ctrl+home\nkeys 1 \"z\"\nkey 1 ctrl+s\n" + (c.asked && c.file == before ? c.answers : "") +
                             "close 1\n" + (c.file == before ? "answer 2\n" : ""));
    if (c.file == utf8_after) {
      EXPECT_EQ(file_bytes("cp.txt"), "z" + utf8_after);
    }
    res::finish();
    res::start(kit_gui_test_resources());
  }
}

// A file whose lines end in a mix of LF, CR LF and lone CR keeps each line's own end: the
// lines nobody changed keep their bytes, a changed line its end, a line typed anew takes the
// end of the line it was typed after, and two lines joined the end of the second.
TEST_F(KitGui, EditorKeepsEachLineItsOwnEnd) {
  struct Case {
    const char* name;
    std::string before, steps, after;
  };
  const std::string new_line_after_second = "key 1 down\nkey 1 end\nkey 1 return\nkeys 1 \"n\"\n";
  const std::vector<Case> cases = {
      {"LF, then CR LF: the first line changed", "a\nb\r\nc\r\n", "keys 1 \"x\"\n", "xa\nb\r\nc\r\n"},
      {"a line typed after a CR LF line", "a\nb\r\nc\r\n", new_line_after_second, "a\nb\r\nn\r\nc\r\n"},
      {"a line typed after an LF line", "a\r\nb\nc\r\n", new_line_after_second, "a\r\nb\nn\nc\r\n"},
      {"a lone CR, no last line end", "a\rb\r\nc", "key 1 down\nkeys 1 \"x\"\n", "a\rxb\r\nc"},
      {"Windows-1252, two lines joined", "\xC5\r\nb\nc\r\n", "key 1 end\nkey 1 delete\n", "\xC5" "b\nc\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put_bytes("mixed.txt", c.before);
    const int32_t h = res::open_text_window("mixed.txt", "Mixed");
    ASSERT_EQ(h, 1);  // the steps name it
    edit_until_closed(h, c.steps + "key 1 ctrl+s\nclose 1\n");
    EXPECT_EQ(file_bytes("mixed.txt"), c.after);
    EXPECT_TRUE(res::log().of("box").empty());
    res::finish();
    res::start(kit_gui_test_resources());
  }
}

// The close question always offers another name, and Cancel wherever the close can be called
// off: Save As writes the other file; a Save that cannot write says why and opens the
// chooser, and a chooser called off asks again, where Cancel keeps the window and its text;
// the program's close of the window called off leaves the window to its user, whose close
// then reaches the program no more; the main window closed by its user asks first, and Cancel
// keeps the program going; at the program's end a Save that cannot write ends in a chooser.
TEST_F(KitGui, EditorQuestionAlwaysHasAWayOut) {
  namespace fs = std::filesystem;
  const std::string question = "Notes | Save the changes to notes.txt?";
  put_bytes("notes.txt", "old\n");
  int32_t h = res::open_text_window("notes.txt", "Notes");
  ASSERT_EQ(h, 1);  // the steps name it
  edit_until_closed(h, "keys 1 \"x\"\nclose 1\nanswer 4\nanswer 1 \"other.txt\"\n");
  EXPECT_EQ(file_bytes("other.txt"), "xold\n");
  EXPECT_EQ(file_bytes("notes.txt"), "old\n");
  EXPECT_EQ(res::log().of("box"), (std::vector<std::string>{question}));

  // The file's folder removed meanwhile.
  kit::qt::Backend::instance().log().clear();
  fs::create_directories("gone");
  put_bytes("gone/job.txt", "kept\n");
  h = res::open_text_window("gone/job.txt", "Job");
  fs::remove_all("gone");
  const std::string w = std::to_string(h);
  res::play_script("keys " + w + " \"x\"\nclose " + w + "\nanswer 1\nanswer 1\nanswer 2\nanswer 3\nwindows\n");
  kit::Message m;
  while (res::wait_message_for(10, m)) EXPECT_NE(m.kind, MsgKind::CloseRequest);
  ASSERT_TRUE(res::script_finished());
  const std::string asked = "Job | Save the changes to gone/job.txt?";
  const std::string failed = "Job | The file gone/job.txt could not be saved: No such file or directory";
  EXPECT_EQ(res::log().of("box"), (std::vector<std::string>{asked, failed, asked}));
  ASSERT_EQ(res::log().of("geometry").size(), 1u);
  EXPECT_EQ(res::log().of("geometry")[0].rfind("*Job | ", 0), 0u);
  EXPECT_EQ(res::child_contents(h), "xkept\n");
  edit_until_closed(h, "close " + w + "\nanswer 1\nanswer 1\nanswer 1 \"elsewhere.txt\"\n");
  EXPECT_EQ(file_bytes("elsewhere.txt"), "xkept\n");

  // The program's close called off: the window stays its user's.
  kit::qt::Backend::instance().log().clear();
  h = res::open_text_window("notes.txt", "Notes");
  res::play_script("keys " + std::to_string(h) + " \"y\"\n");
  while (res::wait_message_for(10, m)) {
  }  // the typing
  res::play_script("answer 3\n");
  res::close_child_window(h);
  EXPECT_EQ(res::log().of("window").back(), "kept Notes");
  EXPECT_EQ(res::child_contents(h), "yold\n");
  res::play_script("close " + std::to_string(h) + "\nanswer 2\n");
  while (res::wait_message_for(10, m)) EXPECT_NE(m.kind, MsgKind::CloseRequest);
  EXPECT_EQ(res::log().of("window").back(), "close Notes");
  EXPECT_EQ(res::log().of("box"), (std::vector<std::string>(2, question)));
  EXPECT_EQ(file_bytes("notes.txt"), "old\n");

  // The main window closed by its user is the program's to answer: nothing is asked before
  // the program asks to end, and Cancel there keeps it going; then the program's end.
  res::open_main_window("Program", 0, 400, 300);
  fs::create_directories("gone");
  put_bytes("gone/job.txt", "kept\n");
  h = res::open_text_window("gone/job.txt", "Job");
  fs::remove_all("gone");
  res::play_script("keys " + std::to_string(h) + " \"z\"\n");
  while (res::wait_message_for(10, m)) {
  }  // the window's resizes, then the typing
  kit::qt::Backend::instance().log().clear();
  kit::qt::Backend::instance().impl().main->close();
  bool told = false;
  while (res::wait_message_for(10, m)) told = told || (m.kind == MsgKind::CloseRequest && m.win == 0);
  EXPECT_TRUE(told);
  EXPECT_TRUE(res::log().of("box").empty());
  res::play_script("answer 3\n");
  EXPECT_FALSE(res::may_end_program());
  EXPECT_EQ(res::log().of("box"), (std::vector<std::string>{asked}));
  res::play_script("answer 1\nanswer 1\nanswer 1 \"ended.txt\"\n");
  res::close_main_window();
  EXPECT_EQ(file_bytes("ended.txt"), "zkept\n");
  EXPECT_EQ(res::log().of("box"), (std::vector<std::string>{asked, asked, failed}));
}

// The program's end (its Exit, its window's close) asks every editor with unsaved text, with
// Cancel. A Discard answered to one editor takes effect only when the end goes ahead: a Cancel
// at a later editor keeps every text, still marked as unsaved, and so does the program going
// on after an end it was let have; the end that goes ahead asks nothing more.
TEST_F(KitGui, ProgramEndCanBeCalledOffAtEveryEditor) {
  put_bytes("a.txt", "a\n");
  put_bytes("b.txt", "b\n");
  res::open_main_window("Program", 0, 400, 300);
  const int32_t a = res::open_text_window("a.txt", "A");
  const int32_t b = res::open_text_window("b.txt", "B");
  res::open_text_window("", "New");  // nothing typed: asks nothing
  const std::string wa = std::to_string(a), wb = std::to_string(b);
  kit::Message m;
  auto settle = [&m] {
    while (res::wait_message_for(10, m)) EXPECT_NE(m.kind, MsgKind::CloseRequest);
  };
  auto shown = [&] {
    kit::qt::Backend::instance().log().clear();
    res::play_script("windows\n");
    settle();
    std::vector<std::string> lines = res::log().of("shows");
    std::sort(lines.begin(), lines.end());  // in the windows' order on the screen, which may vary
    return lines;
  };
  res::play_script("keys " + wa + " \"x\"\nkeys " + wb + " \"y\"\n");
  settle();
  const std::string qa = "A | Save the changes to a.txt?", qb = "B | Save the changes to b.txt?";
  const std::vector<std::string> both_marked = {"*A | ", "*A | xa", "*B | ", "*B | yb", "New | "};

  kit::qt::Backend::instance().log().clear();
  res::play_script("answer 2\nanswer 3\n");  // Discard A, then Cancel at B
  EXPECT_FALSE(res::may_end_program());
  EXPECT_EQ(res::log().of("box"), (std::vector<std::string>{qa, qb}));
  EXPECT_EQ(shown(), both_marked);

  // Discard A, Save B: the end may go; the program goes on after all, and A asks again.
  kit::qt::Backend::instance().log().clear();
  res::play_script("answer 2\nanswer 1\n");
  EXPECT_TRUE(res::may_end_program());
  EXPECT_EQ(file_bytes("b.txt"), "yb\n");
  EXPECT_EQ(res::log().of("box"), (std::vector<std::string>{qa, qb}));
  EXPECT_EQ(shown(), (std::vector<std::string>{"*A | ", "*A | xa", "B | ", "B | yb", "New | "}));
  res::play_script("close " + wa + "\nanswer 3\n");
  settle();
  EXPECT_EQ(res::log().of("box"), (std::vector<std::string>{qa}));

  // The end that goes ahead: A given up once, nothing asked as the windows close.
  kit::qt::Backend::instance().log().clear();
  res::play_script("answer 2\n");
  EXPECT_TRUE(res::may_end_program());
  res::close_main_window();
  EXPECT_EQ(res::log().of("box"), (std::vector<std::string>{qa}));
  EXPECT_EQ(file_bytes("a.txt"), "a\n");
}

// Find, Find Next (F3), Replace and Replace All, Undo and Redo, as keys and entries.
TEST_F(KitGui, EditorFindsReplacesAndUndoes) {
  put_bytes("text.txt", "a b a\n");
  const int32_t h = res::open_text_window("text.txt", "Text");
  ASSERT_EQ(h, 1);
  edit_until_closed(h,
                    "key 1 ctrl+h\nanswer 2 \"a\" \"X\"\n"       // X b X
                    "key 1 ctrl+z\nwindows\nkey 1 ctrl+y\n"      // one undo for all, back to unchanged
                    "entry 1 \"Edit\" \"Find...\"\nanswer 1 \"b\"\nkeys 1 \"Q\"\n"  // X Q X
                    "key 1 ctrl+home\nkey 1 f3\nanswer 1\n"      // no b left: said
                    "entry 1 \"Edit\" \"Replace...\"\nanswer 1 \"x\" \"y\"\n"  // the first X
                    "key 1 ctrl+z\nwindows\nkey 1 ctrl+shift+z\n"  // undone and redone
                    "key 1 ctrl+s\nclose 1\n");
  EXPECT_EQ(file_bytes("text.txt"), "y Q X\n");
  EXPECT_EQ(res::log().of("shows"), (std::vector<std::string>{"Text | a b a", "Text | ", "*Text | X Q X", "*Text | "}));
  EXPECT_EQ(res::log().of("box"), (std::vector<std::string>{"Text | Cannot find \"b\"."}));
}

// Ctrl+V in a field, as the window system delivers a person's key.
void paste_by_key(QWidget* w) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier);
  QApplication::sendEvent(w, &release);
}

// Qt's events, until `done` holds or ten seconds have passed.
bool events_until(const std::function<bool()>& done) {
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 50);
  return done();
}

// A one-line field keeps the first line of what is pasted into it (a title pasted over two
// lines wrote a space group line of its own into the job): the line edits the kit makes, the
// editable part of a combo box, a spin box; what the field held around the cursor stays, and
// the cursor ends after the line pasted.
TEST_F(KitGui, OneLineFieldsKeepThePastesFirstLine) {
  QWidget box;
  auto* layout = new QVBoxLayout(&box);
  auto* line = new QLineEdit;
  auto* combo = new QComboBox;
  combo->setEditable(true);
  auto* spin = new QSpinBox;
  spin->setRange(0, 100000);
  auto* read = new QLineEdit("title\r");  // a line read with its CR, put in before the field is shown
  for (QWidget* w : std::initializer_list<QWidget*>{line, combo, spin, read}) layout->addWidget(w);
  box.show();
  struct Case {
    const char* what;
    QLineEdit* edit;
    QString before;  // the field's text, the cursor at "|"
    QString pasted;
    QString after;
  };
  const Case cases[] = {
      {"a title over two lines", line, "|", "Pasted title\nSPGR  P -1\n", "Pasted title|"},
      {"CR LF, in the middle of a text", line, "X|Y", "a\r\nb", "Xa|Y"},
      {"CR LF only", line, "X|Y", "\r\n", "X|Y"},
      {"a lone CR", line, "|", "one\rtwo", "one|"},
      {"a break first", line, "XY|", "\nline", "XY|"},
      {"Unicode's separators", combo->lineEdit(), "|", QString::fromUtf8("one\u2029two\u2028three"), "one|"},
      {"a trailing break", combo->lineEdit(), "file|", ".cfl\n", "file.cfl|"},
      {"a number over two lines", spin->findChild<QLineEdit*>(), "|", "12\n34", "12|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.edit->setText(QString(c.before).remove('|'));
    c.edit->setCursorPosition(static_cast<int>(c.before.indexOf('|')));
    QGuiApplication::clipboard()->setText(c.pasted);
    paste_by_key(c.edit);
    QString shown = c.edit->text();
    EXPECT_EQ(shown.insert(c.edit->cursorPosition(), '|').toStdString(), c.after.toStdString());
  }
  EXPECT_EQ(spin->value(), 12);
  EXPECT_EQ(read->text().toStdString(), "title");
  QGuiApplication::clipboard()->setText("d");
  read->end(false);
  paste_by_key(read);
  EXPECT_EQ(read->text().toStdString(), "titled");
}

// The file chooser's name field takes no name longer than the system accepts: a pasted name
// of more than NAME_MAX bytes (or a path of PATH_MAX) is refused in a box of the kit's that
// lies on the screen (Qt's "not found" box grew with the name, 7275 pixels tall), and the field
// keeps what it held; a name of NAME_MAX bytes, and a path of names as long, are taken.
TEST_F(KitGui, ChooserNameFieldRefusesNamesTooLongForTheSystem) {
  QFileDialog chooser(nullptr, "Open", QString::fromStdString(std::filesystem::current_path().string()));
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  chooser.show();
  auto* name = chooser.findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(name, nullptr);
  const QString fits(255, 'n');
  const QString path = "/" + fits + "/" + fits;
  struct Case {
    const char* what;
    QString pasted;
    bool taken;
  };
  const Case cases[] = {
      {"a name of 256 bytes", QString(256, 'n'), false},
      {"a name of 128 letters of two bytes", QString(128, QChar(0xE9)), false},
      {"a mebibyte", QString(1 << 20, 'n'), false},
      {"a path of 4096 bytes", (QString("/") + fits).repeated(16), false},
      {"a list of names, one too long", "\"a\" \"" + QString(256, 'n') + "\"", false},
      {"a name of 255 bytes", fits, true},
      {"a path of such names", path, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    name->setText("kept");
    // A person pastes into the field that has the focus (back there once a box is gone).
    chooser.activateWindow();
    name->setFocus();
    ASSERT_TRUE(events_until([&] { return name->hasFocus(); }));
    QGuiApplication::clipboard()->setText(c.pasted);
    name->selectAll();
    paste_by_key(name);
    EXPECT_EQ(name->text().toStdString(), (c.taken ? c.pasted : QString("kept")).toStdString());
    // The box comes once the paste is over.
    QPointer<QMessageBox> refusal;
    const auto said = [&] {
      for (auto* b : chooser.findChildren<QMessageBox*>())
        if (b->isVisible()) refusal = b;
      return !refusal.isNull();
    };
    if (c.taken) {
      QApplication::processEvents();
      EXPECT_FALSE(said());
      continue;
    }
    ASSERT_TRUE(events_until(said));
    EXPECT_NE(refusal->text().indexOf("too long"), -1) << refusal->text().toStdString();
    EXPECT_TRUE(chooser.screen()->availableGeometry().contains(refusal->frameGeometry()))
        << refusal->frameGeometry().height() << " pixels tall";
    refusal->accept();
    ASSERT_TRUE(events_until([&] { return refusal.isNull(); }));
  }
}

}  // namespace
