// The classic plot program's main window as a person meets it: started through its own
// start sequence, with the menu bar, the powder toolbar and the status bar; commands chosen
// from the menu and the toolbar reach the command routine; single-crystal data bring their
// toolbar and the reset gives the powder toolbar back. Run on a real display with
// KIT_SHOT_DIR set, it saves pictures of the window for people to look at.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "classic_plot/drawing/drawing.h"
#include "classic_plot/records/menu_module.h"
#include "classic_plot/shell/commands.h"
#include "classic_plot/shell/menus.h"
#include "classic_plot/shell/start.h"
#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "murvlib/tests/scratch_support.h"

namespace {

using tvm_test::lines_of;
using tvm_test::Tavimore;
namespace it = kit::items;

// The program's start sequence (that of tavimore_main) with the command routine replaced by
// `commands` once the main window is open: these runs stand in for loads that would need
// real files. The status the program ends with.
int32_t start_with_commands(it::CommandProc commands) {
  tvm::Tavimore_params& p = tvm::tavimore_params();
  try {
    tvm::read_dimensions();
    tvm::allocate_arrays();
    tvm::allocate_tmp_arrays();
    tvm::init_param();
    tvm::read_tavimore_set(1);
    tvm::definition_couleurs();
    p.run_Tavimore_by_command_line = true;  // the window opened, its loop left to this run
    tvm::rw_main();
    p.run_Tavimore_by_command_line = false;
    it::set_command_proc(std::move(commands));
    it::run_loop();
  } catch (const fio::ProgramStop& stop) {
    return stop.status();
  }
  return 0;
}

// Screen runs (KIT_SHOT_DIR set) raise the window first and keep a picture at each named
// point; the offscreen runs play the same steps without them.
bool shots() { return std::getenv("KIT_SHOT_DIR") != nullptr; }
std::string raise_step() { return shots() ? "raise\n" : ""; }
std::string shot_step(const char* name) { return shots() ? std::string("shot ") + name + "\n" : std::string(); }

int32_t count_with(const std::vector<std::string>& lines, const std::string& part) {
  return static_cast<int32_t>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

TEST_F(Tavimore, MainWindowMenusToolbarsAndStatusBar) {
  // The program's folder without a settings file: the settings' defaults.
  murv_test::ScratchDir dir("tvm_screens", true);
  ::setenv("TAVIMORE", dir.dir().c_str(), 1);
  tvm::set_redraw_hook(tvm::dessin);
  tvm::Tavimore_params& p = tvm::tavimore_params();
  std::vector<int32_t> commands;
  std::vector<std::string> toolbars, menus, status;
  auto record = [&](int32_t command, int32_t, int32_t, int32_t) {
    commands.push_back(command);
    if (command == 101) {  // as if single-crystal data had been loaded and drawn
      p.data_single_crystal = true;
      tvm::set_single_crystal_toolbar();
    }
    if (command == 127) tvm::reinitialisation();
    toolbars.push_back(it::shown_toolbar());
    status.push_back(it::status_text(1) + " | " + it::status_text(2));
    menus.push_back(it::shown_menu_bar());
    return 1;
  };
  const std::string script = raise_step() + shot_step("tavimore_classic_main") + "toolbar 202\nhover 101\n" +
                             shot_step("tavimore_classic_file_menu") + "hover 1124\n" +
                             shot_step("tavimore_classic_help_menu") + "menu 101\ntoolbar 2013\n" +
                             shot_step("tavimore_classic_single_crystal") + "menu 127\n" +
                             shot_step("tavimore_classic_after_reset") + "close\nanswer 6\n";
  it::play_script(script);
  EXPECT_EQ(start_with_commands(record), 0);
  EXPECT_TRUE(it::script_finished());
  EXPECT_EQ(commands, (std::vector<int32_t>{202, 101, 2013, 127}));
  ASSERT_EQ(toolbars.size(), 4u);

  // At start: the 55 positions of the powder toolbar, 19 buttons hidden.
  const std::vector<std::string> start = lines_of(toolbars[0]);
  EXPECT_EQ(start.size(), 55u);
  EXPECT_EQ(std::count(start.begin(), start.end(), "-"), 9);
  EXPECT_EQ(count_with(start, " hidden"), 19);
  EXPECT_EQ(start[54], "#16385 Exit the Tavimore program");
  // The single-crystal toolbar, with its reflection buttons shown.
  const std::vector<std::string> single = lines_of(toolbars[1]);
  EXPECT_EQ(single.size(), 19u);
  EXPECT_EQ(count_with(single, " hidden"), 0);
  EXPECT_EQ(count_with(single, "#2013 Display previous (hkl) reflexion"), 1);
  // The reset: the powder toolbar again, every file-dependent group hidden.
  const std::vector<std::string> reset = lines_of(toolbars[3]);
  EXPECT_EQ(reset.size(), 55u);
  EXPECT_EQ(count_with(reset, " hidden"), 20);  // the 19, and the separator after the navigation buttons
  EXPECT_EQ(reset[21], "- hidden");

  // The menu bar as shown: 301 positions, 11 on the bar; the kit's Exit in the File menu.
  const std::vector<std::string> bar = lines_of(menus[0]);
  EXPECT_EQ(bar.size(), 301u);
  EXPECT_EQ(std::count_if(bar.begin(), bar.end(), [](const std::string& l) { return l[0] != ' '; }), 11);
  EXPECT_EQ(count_with(bar, "E&xit #16385 key X"), 1);
  EXPECT_EQ(count_with(bar, "Help Files (ON/OFF) #1124"), 1);
  EXPECT_EQ(count_with(bar, "&Select files #113 greyed"), 1);
  EXPECT_EQ(it::log().of("window").front(), std::string("open ") + tvm::main_window_title);
  // The status bar: the date and the time of the fixed clock in its first fields.
  EXPECT_EQ(status[0], "03/05/2026 | 09:04");
}

// The status bar shows its texts whole where it has room: a long menu help in the narrow date
// field, and the prompt of Points Selection > Select background points in the picking layout,
// whose first field keeps half the bar beside the three fields that stay on show.
TEST_F(Tavimore, StatusBarShowsMenuHelpsAndThePickingPromptWhole) {
  murv_test::ScratchDir dir("tvm_status", true);
  ::setenv("TAVIMORE", dir.dir().c_str(), 1);
  auto commands = [](int32_t command, int32_t window, int32_t v1, int32_t v2) {
    // As if a pattern were loaded: the button stands in for the greyed menu entry.
    if (command == 202) tvm::rw_control(405, window, v1, v2);
    // The bar as the coordinate display hands it over at the next move of the mouse.
    it::show_status_bar(tvm::menu_module().status_bar);
    return 1;
  };
  it::play_script(raise_step() + "hover 103\n" + shot_step("tavimore_classic_rietveld_help") +
                  "windows\ntoolbar 202\n" + shot_step("tavimore_classic_picking") + "windows\nclose\nanswer 6\n");
  EXPECT_EQ(start_with_commands(commands), 0);
  EXPECT_TRUE(it::script_finished());
  const std::string title = tvm::main_window_title;
  const std::vector<std::string> status = it::log().of("status");
  for (const char* text : {"Open a file for a Rietveld plot", "Mouse: Left : select point / Right: Valid & exit"})
    EXPECT_NE(std::find(status.begin(), status.end(), title + " | 1 | " + text), status.end())
        << text << " " << testing::PrintToString(status);
  for (const std::string& cut : it::log().of("cut")) EXPECT_NE(cut.rfind(title + " |", 0), 0u) << cut;
}

// Patterns drawn in the main window through the redraw: a refinement profile (observed
// points as circles, calculated and difference lines, a row of reflection tics, the zero
// line, an excluded region), then a stack of three patterns with hidden parts, section
// lines and error bars. The styles are the patterns' own, as if the user had chosen them.
TEST_F(Tavimore, PlotWindowShowsDrawnPatterns) {
  murv_test::ScratchDir dir("tvm_screens_plot", true);
  ::setenv("TAVIMORE", dir.dir().c_str(), 1);
  tvm::set_redraw_hook(tvm::dessin);
  tvm::Tavimore_params& p = tvm::tavimore_params();
  p.modif_pattern_marker = p.modif_pattern_color = p.modif_pattern_style = p.modif_pattern_pen_width = true;
  auto load = [&](int32_t k, int32_t n, auto x, auto y, tvm::Pattern_features style) {
    for (int32_t i = 1; i <= n; ++i) {
      p.X(i, k) = x(i);
      p.Y(i, k) = y(i);
    }
    p.nombre_de_points(k) = n;
    p.trace_pattern(k) = true;
    p.pattern(k) = style;
    p.Npat = std::max(p.Npat, k);
  };
  auto peaks = [](float x) {
    float v = 40;
    for (float c : {22.0f, 31.5f, 38.0f, 45.2f, 56.1f, 66.3f}) v += 900 * std::exp(-std::pow((x - c) / 0.25f, 2.0f));
    return v;
  };
  std::vector<std::size_t> sizes;
  auto draw = [&](int32_t command, int32_t, int32_t, int32_t) {
    p.Lecture_ok = true;
    if (command == 101) {
      auto x = [](int32_t i) { return 15.0f + 0.02f * float(i); };
      const int32_t n = 3000;
      load(1, n, x, [&](int32_t i) { return peaks(x(i)) * (1 + 0.03f * std::sin(float(i))); }, {0x0000FF, 4, 1.2f, 0, 1});
      load(2, n, x, [&](int32_t i) { return peaks(x(i)); }, {0x000000, 0, 0, 1, 1});
      p.decalage_difference = -150;
      load(3, n, x, [&](int32_t i) { return -150 + 0.03f * peaks(x(i)) * std::sin(float(i)); }, {0xFF0000, 0, 0, 1, 1});
      p.PRF_pattern(3).color = 0xFF0000;
      load(4, 6, [](int32_t i) { return std::array<float, 6>{22, 31.5f, 38, 45.2f, 56.1f, 66.3f}[std::size_t(i - 1)]; },
           [](int32_t) { return -60.0f; }, {0x008000, 8, 3, 0, 1});
      p.prof_fit_type.Korvalin = p.file_type.RIETVELD = p.plot_zero_difference = true;
      p.nombre_de_regions_exclues = 1;
      p.ALOW(1) = 50;
      p.AHIGH(1) = 53;
    } else if (command == 102) {
      p.prof_fit_type.Korvalin = p.file_type.RIETVELD = p.plot_zero_difference = false;
      p.nombre_de_regions_exclues = 0;
      p.Npat = 0;
      for (int32_t k = 1; k <= 4; ++k) p.trace_pattern(k) = false;
      auto x = [](int32_t i) { return 20.0f + 0.2f * float(i); };
      for (int32_t k = 1; k <= 3; ++k)
        load(k, 200, x, [&, k](int32_t i) { return 250.0f * float(4 - k) + peaks(x(i) + 1.5f * float(k)) / 2; },
             {std::array<int32_t, 3>{0xC00000, 0x00A000, 0x0000C0}[std::size_t(k - 1)], 5, 0.8f, 1, 2});
      p.hidden_part = false;
      p.lines_3d = true;
      p.lines3D_step = 20;
      p.trace_sigma = true;
      p.sigma(3) = true;
      p.sigma_arrays = false;
      for (int32_t i = 1; i <= 200; ++i) p.sigY(i, 1) = 15;
    }
    tvm::dessin();
    // What the picture draws: a line of the dump for each polyline or fill (a run of one
    // pen's lines, or of equal circles, is one command of the list).
    const std::string dump = it::window_list(p.fenetre_principale).dump();
    sizes.push_back(std::size_t(std::count(dump.begin(), dump.end(), '\n')));
    return 1;
  };
  it::play_script(raise_step() + "menu 101\n" + shot_step("tavimore_classic_profile") +
                  "menu 102\n" + shot_step("tavimore_classic_stack") + "close\nanswer 6\n");
  EXPECT_EQ(start_with_commands(draw), 0);
  EXPECT_TRUE(it::script_finished());
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_GT(sizes[0], 6000u);  // the segments of two lines of 3000 points, markers, frame
  EXPECT_GT(sizes[1], 600u);
}

// The program as bound for a run: commands from the menu reach their cases through the
// dispatcher. The file viewer opens its window on the chosen file; the background colour
// repaints the main window.
TEST_F(Tavimore, CommandsReachTheirCases) {
  murv_test::ScratchDir dir("tvm_screens_commands", true);
  ::setenv("TAVIMORE", dir.dir().c_str(), 1);
  const std::string file = dir.file("pattern.dat", "! a small pattern\n10.0 120\n10.1 135\n10.2 410\n");
  tvm::set_redraw_hook(tvm::dessin);
  tvm::Tavimore_params& p = tvm::tavimore_params();
  it::play_script(raise_step() + "menu 115\nanswer 1 \"" + file + "\"\n" +
                  shot_step("tavimore_classic_view_file") + "menu 312\nanswer 255\n" +
                  shot_step("tavimore_classic_background_colour") + "close\nanswer 6\n");
  EXPECT_EQ(tvm::tavimore_main({}), 0);
  EXPECT_TRUE(it::script_finished());
  EXPECT_EQ(p.back_screen_color, 255);
  EXPECT_EQ(count_with(it::log().of("window"), "open " + file), 1);
}

}  // namespace
