// The viewer's commands and event loop driven by scripts: Open into the 2-D section or the
// 3-D view, the radio and toggle commands, Up on the highest layer, Close back to the start
// screen, a cancelled or failing Open, the exports and the print, the editor windows, and
// the loop's close requests and settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/core/os.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "murvlib/tests/scratch_support.h"
#include "reciprocal_viewer/kiprel.h"
#include "reciprocal_viewer/tests/kiprel_test_support.h"
#include "kit/tests/stand_in_spooler.h"

namespace {

namespace fs = std::filesystem;
namespace res = kit::res;
namespace gfx = kit::gfx;
using namespace kiprel;

class Viewer_Commands : public kiprel_test::Viewer_Home {
 protected:
  void SetUp() override {
    Viewer_Home::SetUp();
    const fs::path data = fs::path(KV_TEST_DATA) / "input";
    for (const char* d : {"hkl_ten_lines", "geometry0_angles"})
      fs::copy(data / d, scratch.dir() / d, fs::copy_options::recursive);
    res::start(kiprel_resources());
    Read_Viewer_Settings();
    Open_Viewer_Window();
    Set_Viewer_Defaults();
  }
  // One command with the script that serves its dialogs.
  void run(int32_t command, const std::string& script = "") {
    res::play_script(script);
    Reciprocal_Viewer_Menu(command);
    EXPECT_TRUE(res::script_finished()) << command;
  }
  std::string fixture(const std::string& f) const { return scratch.path(f); }
  void open(const std::string& f) { run(cmd::open, "answer 1 \"" + fixture(f) + "\"\n"); }
  static std::vector<int32_t> checked_of(std::initializer_list<int32_t> cs) {
    std::vector<int32_t> on;
    for (int32_t c : cs)
      if (res::command_is_checked(0, c)) on.push_back(c);
    return on;
  }

};

using V = std::vector<int32_t>;
constexpr auto directions = {cmd::view_a, cmd::view_b, cmd::view_c, cmd::view_user};
constexpr auto intensities = {cmd::obs, cmd::calc, cmd::diff};
constexpr auto drags = {cmd::rotate_xy, cmd::rotate_z, cmd::translate, cmd::zoom};

TEST_F(Viewer_Commands, OpenWithoutGeometryShowsTheCStarSectionWithObservedIntensities) {
  open("hkl_ten_lines/job.cfl");
  EXPECT_TRUE(viewer.mode_2d);
  EXPECT_FALSE(viewer.mode_3d);
  EXPECT_EQ(viewer.view_axis, view_c);
  EXPECT_EQ(viewer.file_code.trim(), "job");
  EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(scratch.dir() / "hkl_ten_lines"));
  EXPECT_EQ(checked_of(directions), V{cmd::view_c});
  EXPECT_EQ(checked_of(intensities), V{cmd::obs});
  EXPECT_EQ(res::toolbar_at(0, 4), ctl::toolbar_2d);
  EXPECT_TRUE(viewer.show_points);
  EXPECT_EQ(res::status_bar_contents(2), "      5.0000      5.0000      5.0000   90.00   90.00   90.00");
  EXPECT_FALSE(res::status_bar_contents(4).empty());

  // A different intensity for this file is forgotten by the next Open.
  run(cmd::calc);
  EXPECT_EQ(checked_of(intensities), V{cmd::calc});
  EXPECT_EQ(viewer.intensity_choice, 1);
  run(cmd::view_a);
  EXPECT_EQ(checked_of(directions), V{cmd::view_a});
  open("hkl_ten_lines/job.cfl");
  EXPECT_EQ(checked_of(directions), V{cmd::view_c});
  EXPECT_EQ(checked_of(intensities), V{cmd::obs});
  EXPECT_EQ(viewer.intensity_choice, 0);
}

TEST_F(Viewer_Commands, RadioCommandsUpAndUserChoice) {
  open("hkl_ten_lines/job.cfl");
  // c* while checked does nothing, not even a redraw.
  const std::size_t before = res::window_picture(0).pixels.size();
  viewer.section_u1 = {9, 9, 9};
  run(cmd::view_c);
  EXPECT_EQ(viewer.section_u1, (Vec3f{9, 9, 9}));
  EXPECT_EQ(res::window_picture(0).pixels.size(), before);
  run(cmd::view_b);
  EXPECT_EQ(viewer.section_u1, (Vec3f{1, 0, 0}));
  EXPECT_EQ(viewer.section_u2, (Vec3f{0, 0, 1}));
  EXPECT_EQ(viewer.view_axis, view_b);

  // Up on the highest layer keeps it; Down on the lowest likewise.
  const std::size_t b = 1;
  viewer.layer[b] = viewer.index_max[b];
  run(cmd::up);
  EXPECT_EQ(viewer.layer[b], viewer.index_max[b]);
  viewer.layer[b] = viewer.index_min[b];
  run(cmd::down);
  EXPECT_EQ(viewer.layer[b], viewer.index_min[b]);
  run(cmd::up);
  EXPECT_EQ(viewer.layer[b], std::min(viewer.index_min[b] + 1, viewer.index_max[b]));

  // User choice: the zone's section, then chosen again back to c*.
  run(cmd::view_user, "type 1034 \"1 1 0\"\nclick 1\n");
  EXPECT_EQ(checked_of(directions), V{cmd::view_user});
  EXPECT_FALSE(res::command_is_enabled(0, cmd::up));
  EXPECT_EQ(viewer.view_axis, view_zone);
  run(cmd::view_user);
  EXPECT_EQ(checked_of(directions), V{cmd::view_c});
  EXPECT_EQ(viewer.view_axis, view_c);
  EXPECT_EQ(viewer.section_u2, (Vec3f{0, 1, 0}));
  EXPECT_TRUE(res::command_is_enabled(0, cmd::up));
}

TEST_F(Viewer_Commands, OpenWithGeometryShowsThe3DViewAndCloseReturnsToTheStart) {
  open("geometry0_angles/job.cfl");
  EXPECT_TRUE(viewer.mode_3d);
  EXPECT_FALSE(viewer.mode_2d);
  EXPECT_EQ(checked_of(drags), V{cmd::rotate_xy});
  EXPECT_TRUE(viewer.rotate_xy && !viewer.rotate_z && !viewer.translate && !viewer.zoom);
  EXPECT_EQ(res::toolbar_at(0, 4), ctl::toolbar_3d);
  EXPECT_FALSE(res::command_is_enabled(0, cmd::view_2d));
  EXPECT_TRUE(res::command_is_checked(0, cmd::view_3d));
  EXPECT_EQ(viewer.point_count, 1);
  // One point still gives a scale for the window (its extent made symmetric about 0).
  EXPECT_GT(viewer.view_scale, 100.0f);
  EXPECT_TRUE(viewer.show_points);
  EXPECT_NE(viewer.bitmap, 0);
  run(cmd::zoom);
  EXPECT_EQ(checked_of(drags), V{cmd::zoom});
  viewer.view_offset_x = 3;
  run(cmd::new_centre);
  EXPECT_EQ(checked_of(drags), V{cmd::rotate_xy});
  EXPECT_EQ(viewer.view_offset_x, 0.0f);

  const int32_t bitmap = viewer.bitmap;
  run(cmd::close);
  EXPECT_FALSE(viewer.mode_2d || viewer.mode_3d);
  EXPECT_EQ(viewer.bitmap, 0);
  EXPECT_FALSE(res::bitmap_exists(bitmap));
  EXPECT_EQ(res::toolbar_at(0, 4), 0);
  for (int32_t part : {2, 4, 6}) EXPECT_EQ(res::status_bar_contents(part), "") << part;
  for (int32_t c : {cmd::close, cmd::print, cmd::view_2d, cmd::view_3d}) EXPECT_FALSE(res::command_is_enabled(0, c)) <<
      c;
  EXPECT_TRUE(viewer.cfl_file.blank());
}

TEST_F(Viewer_Commands, TheCellsDialogOfThe3DViewSetsWhichCellsShowTheirGridAndWhichMove) {
  scratch.file("geometry0_angles/two.cfl",
               "CELL 5 5 5 90 90 90\nCELL 7 7 7 90 90 90\nWAVE 1.0\nDIFGEOM 0\nANGFIL a.ang\n");
  // Cell 2's grid on, cell 1 kept still, then Exit: the plot off and every cell moving again.
  res::play_script("menu 40007\nanswer 1 \"" + fixture("geometry0_angles/two.cfl") + "\"\nmenu 40109\n"
                   "click 1035 2,1\nclick 1036 1,1\nclick 1037\nmenu 40113\n");
  Reciprocal_Viewer_Loop();
  EXPECT_TRUE(res::script_finished());
  EXPECT_EQ(viewer.cell_count, 2);
  EXPECT_FALSE(viewer.cell_grid_flags[0]);
  EXPECT_TRUE(viewer.cell_grid_flags[1]);
  EXPECT_TRUE(viewer.move_cell[0] && viewer.move_cell[1]);
  EXPECT_FALSE(viewer.show_cell_grids);
  EXPECT_FALSE(res::command_is_checked(0, cmd::cell_plot));
  EXPECT_FALSE(res::dialog_loaded(ctl::cells_dialog));
}

TEST_F(Viewer_Commands, ACancelledOrFailingOpenKeepsTheView) {
  open("hkl_ten_lines/job.cfl");
  const auto nodes = viewer.estimated_list.nref;
  run(cmd::open, "answer 0\n");
  EXPECT_TRUE(viewer.mode_2d);
  EXPECT_EQ(viewer.estimated_list.nref, nodes);
  EXPECT_EQ(res::toolbar_at(0, 4), ctl::toolbar_2d);
  // A file that does not read: one error box, the section stays.
  scratch.file("hkl_ten_lines/bad.cfl", "CELL 5 5\n");
  run(cmd::open, "answer 1 \"" + fixture("hkl_ten_lines/bad.cfl") + "\"\nanswer 1\n");
  EXPECT_TRUE(viewer.mode_2d);
  EXPECT_EQ(viewer.estimated_list.nref, nodes);
  EXPECT_EQ(res::log().of("box").size(), 1u);
}

TEST_F(Viewer_Commands, PostScriptExportWritesTheViewShownAndAnUnwritableOneIsReported) {
  open("hkl_ten_lines/job.cfl");
  run(cmd::export_ps);
  const std::string ps = scratch.read("hkl_ten_lines/job.ps");
  EXPECT_EQ(ps.rfind("%!PS", 0), 0u);
  viewer.file_code = "no_such_folder/job";  // cannot be written
  run(cmd::export_ps, "answer 1\n");
  EXPECT_EQ(res::log().of("box"), std::vector<std::string>{"Error Message | The picture could not be written to "
                                                           "no_such_folder/job.ps: No such file or directory"});
  EXPECT_EQ(scratch.read("hkl_ten_lines/job.ps"), ps);

  // Ghostscript renders the page to an image that is not all one colour.
  if (kit::os::file_exists("/usr/bin/gs")) {
    int32_t status = -1;
    kit::os::CommandFlags wait;
    wait.wait = true;
    wait.empty_input = true;
    kit::os::run_command({"/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pnggray", "-r20",
                          "-sOutputFile=" + scratch.path("page.png"), scratch.path("hkl_ten_lines/job.ps")},
                         wait, &status);
    EXPECT_EQ(status, 0);
    const gfx::Rgba page = res::load_picture(scratch.path("page.png"));
    ASSERT_GT(page.pixels.size(), 0u);
    EXPECT_NE(std::count(page.pixels.begin(), page.pixels.end(), page.pixels[0]), std::ptrdiff_t(page.pixels.size()));
  }

  // In the 3-D view the file holds the 3-D picture: its points, not the section's caption.
  open("geometry0_angles/job.cfl");
  run(cmd::export_ps);
  const std::string ps3 = scratch.read("geometry0_angles/job.ps");
  EXPECT_EQ(ps3.rfind("%!PS", 0), 0u);
  EXPECT_NE(ps3, ps);
}

// The enhanced metafile of the view shown, read back by emf2svg-conv: the section's dots and
// texts in 2-D, the 3-D picture (its point and three axes) in 3-D; an unwritable name reported with the file kept; and
// the print of either view recorded at the window's size.
TEST_F(Viewer_Commands, MetafileExportAndPrintOfTheViewShown) {
  kit_test::StandInSpooler spooler;
  open("hkl_ten_lines/job.cfl");
  run(cmd::export_emf);
  const std::string emf = scratch.read("hkl_ten_lines/job.emf");
  ASSERT_GT(emf.size(), 108u);
  EXPECT_EQ(emf.substr(40, 4), " EMF");
  viewer.file_code = "no_such_folder/job";
  run(cmd::export_emf, "answer 1\n");
  EXPECT_EQ(res::log().of("box").size(), 1u);
  EXPECT_EQ(scratch.read("hkl_ten_lines/job.emf"), emf);
  // Each print is a page of the view as the window shows it then.
  const auto page = [] {
    const auto [w, h] = res::window_drawing_size(0);
    return "picture " + std::to_string(w) + " x " + std::to_string(h);
  };
  const std::string first_page = page();
  run(cmd::print);
  open("geometry0_angles/job.cfl");
  run(cmd::export_emf);
  const std::string emf3 = scratch.read("geometry0_angles/job.emf");
  EXPECT_NE(emf3, emf);
  run(cmd::print);
  EXPECT_EQ(res::log().of("print"), (std::vector<std::string>{first_page, page()}));
  ASSERT_EQ(spooler.jobs().size(), 2u);
  EXPECT_TRUE(kit_test::ghostscript_reads(spooler.jobs()[1]));

  if (!kit::os::file_exists("/usr/bin/emf2svg-conv")) GTEST_SKIP() <<
      "emf2svg-conv is not installed (scripts/install-deps)";
  for (const char* f : {"hkl_ten_lines/job", "geometry0_angles/job"}) {
    int32_t status = -1;
    kit::os::CommandFlags wait;
    wait.wait = true;
    wait.empty_input = true;
    kit::os::run_command({"/usr/bin/emf2svg-conv", "-i", scratch.path(std::string(f) + ".emf"), "-o",
                          scratch.path(std::string(f) + ".svg")},
                         wait, &status);
    EXPECT_EQ(status, 0) << f;
    const std::string svg = scratch.read(std::string(f) + ".svg");
    std::size_t paths = 0;
    for (std::size_t at = 0; (at = svg.find("<path", at)) != std::string::npos; ++at) ++paths;
    if (std::string(f) == "hkl_ten_lines/job") {
      // The section's nodes and its texts.
      EXPECT_GT(paths, 10u) << svg;
      EXPECT_NE(svg.find("<text"), std::string::npos);
    } else {
      // The background, the one point and the three axes in their colours.
      EXPECT_EQ(paths, 5u) << svg;
      for (const char* axis : {"stroke=\"#0000FF\"", "stroke=\"#FF0000\"", "stroke=\"#00FF00\""})
        EXPECT_NE(svg.find(axis), std::string::npos) << axis;
    }
  }
}

TEST_F(Viewer_Commands, EditorCommandsOpenTheAsciiEditor) {
  open("hkl_ten_lines/job.cfl");
  run(cmd::edit_cfl);
  run(cmd::edit_file, "answer 1 \"" + fixture("hkl_ten_lines/ten.hkl") + "\"\n");
  run(cmd::edit_file, "answer 0\n");
  int32_t editors = 0;
  for (const std::string& l : res::log().lines()) editors += l.find("Kiprel ASCII Editor") != std::string::npos;
  EXPECT_EQ(editors, 2);
}

TEST_F(Viewer_Commands, TheProgramEndsOnExitOrTheCloseBoxAndWritesTheSettings) {
  struct Case {
    const char* name;
    std::string script;
    bool node_window;
    int32_t child_left = -1;
  } cases[] = {
      {"exit", "menu 40113\n", false},
      {"close box", "close 0\n", false},
      // The node window's close request keeps the program.
      {"node window",
       "menu 40007\nanswer 1 \"" + fixture("hkl_ten_lines/job.cfl") + "\"\npress 3 400,300\nclose 1\nmenu 40113\n",
       true},
      {"node window left open",
       "menu 40007\nanswer 1 \"" + fixture("hkl_ten_lines/job.cfl") + "\"\npress 3 400,300\nmenu 40113\n", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    res::finish();
    res::start(kiprel_resources());
    fs::current_path(scratch.dir());
    fs::remove_all(scratch.dir() / ".kvh");
    res::play_script(c.script);
    EXPECT_EQ(Reciprocal_Viewer_Main({}), 0);
    EXPECT_TRUE(res::script_finished());
    EXPECT_EQ(viewer.child_window, c.child_left);
    // The settings name the last working directory: the fixture's after an Open.
    const std::string last = fs::canonical(c.node_window ? scratch.dir() / "hkl_ten_lines" : scratch.dir()).string();
    EXPECT_EQ(scratch.read(".kvh/kipr.set"), "! Last Working Directory \n  LastDirectory = " + last + "\n   \n");
    EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(scratch.dir()));
  }
}

}  // namespace
