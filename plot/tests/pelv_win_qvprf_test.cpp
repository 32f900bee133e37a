// The quick view: the directory scan (at most 50 files, unreadable ones listed once), the
// leafing states, the rubber-band zoom, the hand-over to the main window and closing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/qt/backend.h"
#include "murvlib/tests/scratch_support.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/io/pelv_io_files.h"
#include "plot/quick_view/pelv_win_qvprf.h"
#include "plot/root_window/pelv_main.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_main_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_qvprf_state.h"
#include "plot/state/pelv_xspace_state.h"
#include "plot/tests/pelv_window_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace res = kit::res;
using pelv::profile_slots;
using pelv::quickview;

std::string fixture(const std::string& name) { return std::string(KV_TEST_DATA) + "/prf/" + name; }

class Quick_View : public pelv_test::Root_Window_Test {
 protected:
  void SetUp() override {
    Root_Window_Test::SetUp();
    pelv::startup.Path_Sep = "/";
    for (int i = 1; i <= 5; ++i) pelv::startup.Recent_Files(i) = "-";
    scratch_ = std::make_unique<murv_test::ScratchDir>("pelv_qv");
    pelv::Open_QuickView_Window();
    quickview.QuickViewShown = true;
  }
  void TearDown() override {
    Root_Window_Test::TearDown();
    scratch_.reset();
  }
  // The folder `name` with copies of the fixtures under the given names.
  std::string folder(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files) {
    const fs::path dir = scratch_->dir() / name;
    fs::create_directories(dir);
    for (const auto& [file, from] : files) {
      if (from.empty()) std::ofstream(dir / file) << "not a profile\n";
      else fs::copy_file(fixture(from), dir / file);
    }
    return dir.string();
  }
  // One message of the quick-view window to its handler.
  static void send(kit::MsgKind kind, int32_t value = 0, int32_t x = 0, int32_t y = 0) {
    kit::Message& m = pelv::main_loop.msg_record;
    m = {};
    m.kind = kind;
    m.value1 = value;
    m.win = quickview.QV_Window;
    m.x = x, m.y = y;
    pelv::main_loop.msg_window = m.win;
    pelv::ihand_winqvprf();
  }
  // The directory chosen in the directory dialog (and the boxes of the scan answered).
  static void choose(const std::string& dir, const std::string& answers = "") {
    play("answer 1 \"" + dir + "\"\n" + answers);
    send(kit::MsgKind::MenuSelect, pelv::QV_Select_Directory);
    EXPECT_TRUE(res::script_finished());
  }
  static bool enabled(int32_t command) { return res::command_is_enabled(quickview.QV_Window, command); }
  static std::vector<bool> leafing() { return {enabled(pelv::QV_Previous), enabled(pelv::QV_Next)}; }
  std::unique_ptr<murv_test::ScratchDir> scratch_;
};

TEST_F(Quick_View, OpensEmptyWithLeafingGreyed) {
  EXPECT_EQ(res::window_title(quickview.QV_Window), "Quick View PRF Window");
  EXPECT_EQ(res::toolbar_at(quickview.QV_Window, 1), pelv::QuickView_Toolbar);
  for (int32_t c : {pelv::QV_Previous, pelv::QV_Next, pelv::QV_To_Main}) EXPECT_FALSE(enabled(c)) << c;
  EXPECT_TRUE(enabled(pelv::QV_Select_Directory));
  EXPECT_TRUE(res::bitmap_exists(quickview.QV_Bitmap));
  // Cancel in the directory dialog changes nothing.
  play("answer 0\n");
  send(kit::MsgKind::MenuSelect, pelv::QV_Select_Directory);
  EXPECT_EQ(quickview.QV_Count, 0);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Quick_View, ScanExaminesFiftyFiles) {
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 1; i <= 60; ++i) files.push_back({"p" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".prf",
                                                i <= 55 ? "cw2_c.prf" : ""});
  choose(folder("sixty", files));
  EXPECT_TRUE(boxes().empty());  // the five broken ones lie beyond the first 50
  EXPECT_EQ(quickview.QV_Count, 50);
  EXPECT_EQ(quickview.QV_Files(50), "p50.prf");
  EXPECT_EQ(quickview.QV_Index, 1);
  EXPECT_EQ(leafing(), (std::vector<bool>{false, true}));
  EXPECT_TRUE(enabled(pelv::QV_To_Main));
  EXPECT_EQ(res::window_status_contents(quickview.QV_Window, 2), "(  1 / 50 )");
  EXPECT_EQ(res::window_status_contents(quickview.QV_Window, 1), fs::path(folder("sixty", {})).string() + "/p01.prf");
  EXPECT_FALSE(res::dialog_loaded(pelv::QV_Progress_Dialog));
}

TEST_F(Quick_View, UnreadableFilesAndEmptyFolders) {
  choose(folder("mixed", {{"a.prf", "cw2_c.prf"}, {"bad.prf", ""}, {"c.prf", "nine_m.prf"}, {"junk.prf", ""}}),
         "answer 1\n");
  EXPECT_EQ(boxes(), std::vector<std::string>{"Attention | Unkown format files:\r\rbad.prf\rjunk.prf"});
  EXPECT_EQ(quickview.QV_Count, 2);
  EXPECT_EQ(quickview.QV_Files(2), "c.prf");
  // Nothing readable: the list, then the second message; the picture stays, leafing greyed.
  choose(folder("broken", {{"x.prf", ""}}), "answer 1\nanswer 1\n");
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Attention | Unkown format files:\r\rx.prf",
                                               "Error Message | No valid PRF file in the selected directory"}));
  EXPECT_EQ(leafing(), (std::vector<bool>{false, false}));
  choose(folder("none", {{"a.dat", "cw2_c.prf"}}), "answer 1\n");
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | No PRF file in the selected directory "});
}

TEST_F(Quick_View, LeafingStatesAtTheEnds) {
  choose(folder("three", {{"a.prf", "cw2_c.prf"}, {"b.prf", "nine_c.prf"}, {"c.prf", "tof9_c.prf"}}));
  send(kit::MsgKind::MenuSelect, pelv::QV_Next);
  EXPECT_EQ(leafing(), (std::vector<bool>{true, true}));
  send(kit::MsgKind::MenuSelect, pelv::QV_Next);
  EXPECT_EQ(leafing(), (std::vector<bool>{true, false}));
  EXPECT_EQ(quickview.QV_Info.file_name, "c.prf");
  EXPECT_EQ(res::window_status_contents(quickview.QV_Window, 2), "(  3 /  3 )");
  send(kit::MsgKind::MenuSelect, pelv::QV_Previous);
  send(kit::MsgKind::MenuSelect, pelv::QV_Previous);
  EXPECT_EQ(leafing(), (std::vector<bool>{false, true}));
  EXPECT_EQ(quickview.QV_Info.file_name, "a.prf");
  choose(folder("one", {{"only.prf", "cw2_c.prf"}}));
  EXPECT_EQ(leafing(), (std::vector<bool>{false, false}));
  EXPECT_EQ(pelv::QuickView_Position_Text(3, 12), "(  3 / 12 )");
}

// The window's toolbar and mouse as the kit delivers them, through the loop's dispatch.
TEST_F(Quick_View, KitMessagesReachTheHandler) {
  choose(folder("two", {{"a.prf", "cw2_c.prf"}, {"b.prf", "nine_c.prf"}}));
  const std::string w = " window " + std::to_string(quickview.QV_Window);
  play("toolbar 40131" + w + "\npress 3 50,50" + w + "\n");
  kit::Message m;
  while (res::wait_message_for(10, m)) {
    pelv::main_loop.msg_record = m;
    pelv::main_loop.msg_window = m.win;
    pelv::Dispatch_Message();
  }
  EXPECT_EQ(quickview.QV_Index, 2);
  EXPECT_EQ(quickview.QV_View, quickview.QV_Full);
}

TEST_F(Quick_View, ZoomAndWholeFile) {
  choose(folder("one", {{"cw.prf", "cw2_c.prf"}}));
  const std::array<float, 4> full = quickview.QV_Full;
  const murv::Diffraction_Pattern& p = quickview.QV_Pattern;
  EXPECT_EQ(full, (std::array<float, 4>{p.xmin, p.xmax, p.ymin - 0.2f * (p.ymax - p.ymin), p.ymax}));
  // A drag from right to left zooms to the rectangle, smaller value first.
  send(kit::MsgKind::MouseButDown, kit::mouse::button_left, 300, 80);
  EXPECT_TRUE(kit::qt::Backend::instance().queue().enabled(kit::MsgKind::MouseButUp));
  send(kit::MsgKind::MouseMove, 0, 250, 120);
  // The cursor's values go to the main window's read-out parts, blank outside the chart.
  EXPECT_EQ(res::status_bar_contents(3).substr(0, 3), "X= ");
  EXPECT_EQ(res::status_bar_contents(3).size(), 15u);
  EXPECT_EQ(res::status_bar_contents(4).substr(0, 3), "Y= ");
  send(kit::MsgKind::MouseMove, 0, 2, 2);
  EXPECT_EQ(res::status_bar_contents(3), " ");
  send(kit::MsgKind::MouseButUp, kit::mouse::button_left, 150, 200);
  EXPECT_FALSE(kit::qt::Backend::instance().queue().enabled(kit::MsgKind::MouseButUp));
  const std::array<float, 4> zoom = quickview.QV_View;
  EXPECT_GT(zoom[0], full[0]);
  EXPECT_LT(zoom[1], full[1]);
  EXPECT_LT(zoom[0], zoom[1]);
  EXPECT_LT(zoom[2], zoom[3]);
  EXPECT_EQ(quickview.QV_Drawn, zoom);
  // A drag whose ends lie within 0.02 in x keeps the view.
  send(kit::MsgKind::MouseButDown, kit::mouse::button_left, 200, 60);
  send(kit::MsgKind::MouseButUp, kit::mouse::button_left, 200, 220);
  EXPECT_EQ(quickview.QV_View, zoom);
  EXPECT_EQ(quickview.QV_Drawn, zoom);
  send(kit::MsgKind::MouseButDown, kit::mouse::button_right, 10, 10);
  EXPECT_EQ(quickview.QV_View, full);
  EXPECT_EQ(quickview.QV_Drawn, full);
}

TEST_F(Quick_View, DrawingShowsDifferenceAndTicks) {
  choose(folder("one", {{"cw.prf", "cw2_c.prf"}}));
  const kit::gfx::Rgba p = res::bitmap_picture(quickview.QV_Bitmap);
  int blue = 0, green = 0;
  for (std::size_t i = 0; i + 3 < p.pixels.size(); i += 4) {
    const int r = p.pixels[i], g = p.pixels[i + 1], b = p.pixels[i + 2];
    if (b > 180 && r < 100 && g < 100) ++blue;
    if (r < 60 && g > 90 && g < 160 && b < 60) ++green;
  }
  EXPECT_GT(blue, 20);   // the difference line
  EXPECT_GT(green, 5);   // the reflection ticks
}

TEST_F(Quick_View, HandOverToTheMainWindow) {
  const std::string dir = folder("two", {{"cw.prf", "cw2_c.prf"}, {"nine.prf", "nine_c.prf"}});
  choose(dir);
  // Refused in the views over several profiles.
  pelv::graphics_state.GraphicMode = "graph3d";
  play("answer 1\n");
  send(kit::MsgKind::MenuSelect, pelv::QV_To_Main);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Warning | Unable to add profile to main\rwindow in mode 2D contour, 3D, "
                                              "3D Surf\ror fitting"});
  EXPECT_EQ(profile_slots.nperfiles, 0);
  // Into an empty main window: a new slot, drawn.
  pelv::Set_Mode_None();
  play("");
  send(kit::MsgKind::MenuSelect, pelv::QV_To_Main);
  EXPECT_EQ(profile_slots.nperfiles, 1);
  EXPECT_TRUE(profile_slots.ProfilePRFloaded);
  EXPECT_EQ(profile_slots.ProfilePRFactive, 1);
  EXPECT_EQ(profile_slots.Profiles_Info(1).file_name, "cw.prf");
  EXPECT_EQ(pelv::Graphic_Mode(), "single");
  EXPECT_EQ(quickview.QV_Info.file_name, "cw.prf");  // the quick view keeps its file
  // A calculated profile is there already: No keeps it, Yes replaces it.
  send(kit::MsgKind::MenuSelect, pelv::QV_Next);
  const std::string question =
      "Warning | The main window contain a PRF profile:\r\rcw.prf\r\rDo you want overwrite this profile?";
  play("answer 2\n");
  send(kit::MsgKind::MenuSelect, pelv::QV_To_Main);
  EXPECT_EQ(boxes(), std::vector<std::string>{question});
  EXPECT_EQ(profile_slots.Profiles_Info(1).file_name, "cw.prf");
  play("answer 1\n");
  send(kit::MsgKind::MenuSelect, pelv::QV_To_Main);
  EXPECT_EQ(profile_slots.nperfiles, 1);
  EXPECT_EQ(profile_slots.Profiles_Info(1).file_name, "nine.prf");
}

TEST_F(Quick_View, HandOverRefusedByTheXspaceOrAFullList) {
  choose(folder("one", {{"cw.prf", "cw2_c.prf"}}));
  // The main window holds integrated intensities: a 2theta profile cannot join them.
  pelv::Open_Prf_File(fixture("mono_two.prf"));
  pelv::Plot_ReMake();
  ASSERT_EQ(profile_slots.nperfiles, 1);
  play("answer 1\n");
  send(kit::MsgKind::MenuSelect, pelv::QV_To_Main);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | Present space: Integrated Intensity, file in "
                                              "2theta,\rconversion of xspace is not permitted"});
  EXPECT_EQ(profile_slots.nperfiles, 1);
  EXPECT_EQ(profile_slots.Profiles_Info(1).kind, "MONO");
  // With every slot taken nothing is added.
  pelv::Reset_Profiles();
  pelv::xspace.reset();
  profile_slots.nperfiles = pelv::Max_Profiles;
  play("answer 1\n");
  send(kit::MsgKind::MenuSelect, pelv::QV_To_Main);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | The maximum number of profiles has been attained!"});
  EXPECT_EQ(profile_slots.nperfiles, pelv::Max_Profiles);
  EXPECT_FALSE(profile_slots.ProfilePRFloaded);
  profile_slots.nperfiles = 0;
}

TEST_F(Quick_View, CloseByCommandOrCloseBox) {
  res::command_enable(0, pelv::Quick_View_Item, false);
  const int32_t window = quickview.QV_Window;
  send(kit::MsgKind::MenuSelect, pelv::QV_Close);
  EXPECT_FALSE(res::drawing_window_open(window));
  EXPECT_FALSE(quickview.QuickViewShown);
  EXPECT_TRUE(res::command_is_enabled(0, pelv::Quick_View_Item));
  EXPECT_NE(quickview.QV_Window, 0);  // a closed window names none
  pelv::Draw_QuickView(10, 12, 0, 100);  // new colours while it is closed: nothing to draw
  EXPECT_EQ(quickview.QV_Bitmap, 0);
  // The close box, with the main window in "none": the mouse messages are switched off too.
  pelv::Open_QuickView_Window();
  quickview.QuickViewShown = true;
  pelv::Set_Mode_None();
  res::enable_messages(kit::MsgKind::MouseMove, true);
  send(kit::MsgKind::CloseRequest);
  EXPECT_FALSE(quickview.QuickViewShown);
  EXPECT_FALSE(kit::qt::Backend::instance().queue().enabled(kit::MsgKind::MouseMove));
}

}  // namespace
