// The command dispatcher through rw_control with the redraws recorded: the default path,
// the load guards, reading in 2theta, the list loads, the profile buttons and the cases of
// the plot, view, text, point and calculation menus; then the operating-system services.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>

#include "classic_plot/pattern_io/pattern_dialogs.h"
#include "classic_plot/pattern_io/plot_files.h"
#include "classic_plot/processing/tvm_int.h"
#include "classic_plot/processing/tvm_calc.h"
#include "classic_plot/shell/commands.h"
#include "classic_plot/shell/menus.h"
#include "classic_plot/records/menu_state.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "kit/core/os.h"
#include "murvlib/tests/scratch_support.h"
#include "runtime/process.h"

namespace {

using tvm_test::lines_of;
using tvm_test::Tavimore;
namespace it = kit::items;
using Lines = std::vector<std::string>;

class Commands : public Tavimore {
 protected:
  void SetUp() override {
    Tavimore::SetUp();
    p.MaxCourbes = 5, p.MaxPoints = 40, p.MaxRefl = 30;
    tvm::allocate_arrays();
    tvm::allocate_tmp_arrays();
    // The deviations as the settings file leaves them, without sigma arrays.
    p.sigY.allocate_extents({p.MaxPoints, 1});
    p.sigma.allocate_extents({p.MaxCourbes});
    p.raw_sigma.allocate_extents({p.MaxCourbes});
    tvm::menu_definition();
    // The program's folder and settings file, so that a reset rebuilds the same store with
    // the log on.
    ::setenv("TAVIMORE", dir.dir().c_str(), 1);
    settings("");
    p.log_file = true;
    p.log_file_name = dir.path("tavimore.log");
    p.X_space = 1;
    p.scale_Y.linear = true;
    p.file_format.GSAS = 8;
    tvm_test::clear_recorded_calls();
    it::play_script("");  // a box nobody answers fails the test at once
  }
  int32_t run(int32_t command) { return tvm::rw_control(command, 0, 0, 0); }
  // The settings file: the fixture's store sizes and the log on, then `more` lines.
  void settings(const std::string& more) {
    p.tavimore_file_setup = dir.file("tavimore.set", "dimensions of arrays\n Max_Patterns =      5\n"
                                                     " Max_Points   =     40\n Max_Refl     =     30\nLOG FILE\n Y\n" +
                                                         more);
  }
  // The answers of a load's format dialog: the format's button and OK, or Cancel for 0.
  std::string format_answers(int32_t format) const {
    const bool raw = format > 50 && format < 100;
    const auto& kinds = raw ? p.tavimore_raw_data_file : p.tavimore_data_file;
    const int32_t n = std::min(raw ? 7 : 16, kinds.size() == 0 ? 0 : static_cast<int32_t>(kinds.ubound(1)));
    if (format == 0) return "click " + std::to_string(n + 4) + "\n";
    return "check " + std::to_string(format - (raw ? 50 : 0) + 2) + " 1\nclick " + std::to_string(n + 3) + "\n";
  }
  // The log lines, without the blank line that sets off each "> " line.
  Lines logged() const {
    Lines out;
    if (!it::window_exists(p.log_file_window)) return out;
    const Lines all = lines_of(it::text_window_contents(p.log_file_window));
    for (std::size_t i = 0; i < all.size(); ++i)
      if (!(all[i] == " " && i + 1 < all.size() && !all[i + 1].empty() && all[i + 1][0] == '>')) out.push_back(all[i]);
    return out;
  }
  static Lines calls() { return tvm_test::recorded_calls(); }
  // The boxes shown since the last forget_boxes().
  void forget_boxes() { box_mark = boxes().size(); }
  Lines shown_boxes() const {
    const Lines all = boxes();
    return Lines(all.begin() + static_cast<std::ptrdiff_t>(std::min(box_mark, all.size())), all.end());
  }
  std::size_t box_mark = 0;
  // The titles of the dialogs opened.
  static Lines opened_dialogs() {
    Lines out;
    for (const std::string& d : it::log().of("dialog"))
      if (d.rfind("open ", 0) == 0) out.push_back(d.substr(5));
    return out;
  }
  // The titles of the text windows opened, the log window's apart.
  Lines opened_windows() const {
    Lines out;
    for (const std::string& w : it::log().of("window"))
      if (w.rfind("open ", 0) == 0 && w != "open Log file:") out.push_back(w.substr(5));
    return out;
  }
  static int32_t state(int32_t command) { return tvm::menu_item(command).options; }
  // The first field of the status bar, and its text while the mouse picks points.
  static std::string status_text() { return tvm::menu_module().status_bar[0].text; }
  static constexpr const char* picking_status = "Mouse: Left : select point / Right: Valid & exit";
  // The reset (reinitialisation) seen through the cell volume it sets back to 1000.
  void mark_unreset() { p.unit_cell.volume = 1; }
  bool was_reset() const { return p.unit_cell.volume == 1000.0f; }
  // Patterns 1..n loaded and drawn.
  void load(int32_t n) {
    p.Npat = n;
    p.nb_pattern_to_plot = n;
    p.num_file_on_screen = 1;
    for (int32_t k = 1; k <= n; ++k) p.trace_pattern(k) = true;
  }

  murv_test::ScratchDir dir{"tvm_commands", true};
  tvm::Tavimore_params& p = tvm::tavimore_params();
};

// The warning of a case that needs a pattern on screen.
const std::string no_data_box = "TAVIMORE WARNING ! | ! No data on screen! | style 0";

// A refinement profile of the refinement program, two phases and 12 points.
std::string refinement_profile() { return KV_TEST_DATA + "/../../../refinement/tests/data/prf/cw2_c.prf"; }

// A Jana profile of three points and two reflections.
std::string jana_profile() {
  std::string text = "2 0 0 2 3 3\n2 0 0 2 3 3\n";
  char line[80];
  for (double at : {30.05, 30.15}) {
    std::snprintf(line, sizeof line, "%4d%4d%4d%5.1f%4d%10.4f%10.4f%10.4f%15.6E\n", 1, 0, 2, 1.0, 1, at, 0.0, 0.0, 1.0);
    text += line;
  }
  return text + " 999\n 1 100 90 10 30.0\n 2 110 100 10 30.1\n 3 120 110 10 30.2\n 999.\n";
}

// Whether `calls` holds `wanted` in this order, other calls between them.
bool in_order(const Lines& calls, const Lines& wanted) {
  std::size_t at = 0;
  for (const std::string& c : calls)
    if (at < wanted.size() && c == wanted[at]) ++at;
  return at == wanted.size();
}
std::string joined(const Lines& l) {
  std::string s;
  for (const std::string& x : l) s += x + "; ";
  return s;
}

// ---- the dispatch ---------------------------------------------------------------------------

TEST_F(Commands, NumbersWithoutCaseTakeTheDefaultPath) {
  EXPECT_EQ(run(it::command_exit), 0);
  EXPECT_TRUE(shown_boxes().empty());
  EXPECT_TRUE(logged().empty());
  it::play_script("answer 1\nanswer 1\nanswer 1\nanswer 1\nanswer 1\n");
  for (int32_t n : {104, 118, 131, 206}) {
    forget_boxes();
    EXPECT_EQ(run(n), 1) << n;
    EXPECT_EQ(shown_boxes(), Lines{"Tavimore message:  | Command not yet implemented | style 0"}) << n;
  }
  EXPECT_EQ(logged(), (Lines{"=> WARNING: Command not yet implemented !", " ", "=> WARNING: Command not yet implemented !",
                             " ", "=> WARNING: Command not yet implemented !", " ",
                             "=> WARNING: Command not yet implemented !", " "}));
  // The log off: the box only.
  p.log_file = false;
  const int32_t window = p.log_file_window;
  EXPECT_EQ(run(409), 1);
  EXPECT_EQ(lines_of(it::text_window_contents(window)).size(), 8u);
}

TEST_F(Commands, EveryNumberOfTheRangesHasItsCaseOrNone) {
  auto in = [](int32_t n, std::initializer_list<std::pair<int32_t, int32_t>> ranges) {
    return std::any_of(ranges.begin(), ranges.end(), [n](auto r) { return n >= r.first && n <= r.second; });
  };
  for (int32_t n = 100; n <= 2040; ++n) {
    const bool with_case = in(n, {{101, 103}, {105, 117}, {119, 123}, {125, 130}, {132, 134}, {201, 205}, {207, 220},
                                  {302, 316}, {401, 408}, {410, 417}, {501, 512}, {601, 627}, {701, 709}, {800, 820},
                                  {901, 949}, {1001, 1008}, {1101, 1129}, {1131, 1138}, {2001, 2022}, {2031, 2033}});
    EXPECT_EQ(tvm::has_command_case(n), with_case) << n;
  }
}

TEST_F(Commands, EveryCaseReturnsOneWithNothingLoaded) {
  // Every box and chooser answered 0 (cancel), every dialog closed, nothing loaded, the
  // programs a case starts only recorded: each case ends, handled, without touching a slot
  // it does not have. No settings file: the settings command (914) finds nothing to edit.
  p.tavimore_file_setup = dir.path("none.set");
  fio::ProcessRecorder recorder;
  std::string script;
  for (int i = 0; i < 10; ++i) script += "answer 0\n";
  for (int32_t n = 101; n <= 2033; ++n)
    if (tvm::has_command_case(n)) {
      // The boxes answered 0, or else the dialogs the case opens closed, or closed and the
      // box that follows them answered; the animation runs until its stop button is pressed.
      std::string failure;
      const bool animation = n == 2031 || n == 2033;
      const std::vector<std::string> tries =
          animation ? std::vector<std::string>{"click 1\n"}
                    : std::vector<std::string>{script, "close\nclose\nclose\n", "close\nclose\nanswer 1\n",
                                               "close\nanswer 0\n"};
      for (const std::string& answers : tries) {
        it::play_script(answers);
        try {
          EXPECT_EQ(run(n), 1) << n;
          failure.clear();
          break;
        } catch (const std::exception& e) {
          failure = e.what();
        }
      }
      EXPECT_EQ(failure, "") << n;
    }
}

// The cases that log, call and redraw, with one pattern loaded and drawn: the log lines, the
// calls in order, the boxes, choosers and dialogs shown (each closed), one row a case.
// The exports ask their question (columns, range) and write nothing when it is cancelled.
TEST_F(Commands, CasesLogAndCallInOrder) {
  struct Row {
    int32_t command;
    Lines log, calls;
    const char* script = "";  // the answers to the boxes the case shows
    Lines boxes = {};
    Lines files = {};  // the file choosers shown
    Lines dialogs = {};  // the dialogs opened (closed by the script)
    Lines windows = {};  // the text windows opened, the log's apart
  };
  const Row rows[] = {
      {116, {"> Display infos about the data files:"}, {}, "", {}, {}, {}, {"Data file infos:"}},
      {119, {}, {}, "close\n", {}, {}, {"Select X and Y columns to save:"}},
      {120, {}, {}, "close\n", {}, {}, {"Select Y columns to save:"}},
      {121, {}, {}, "close\n", {}, {}, {"Save data as XY file in a selected X range:"}},
      // A pattern without points has no step to export: the range is not asked.
      {122, {}, {}, "answer 1\n", {"Tavimore message:  | !! The pattern has fewer than two points: no step to export !! | style 0"}},
      {123, {}, {}, "answer 1\n", {"Tavimore message: |    1 individual scan files have been created (INSTRM10 format). | style 0"}},
      {125, {"> Save current plot as a Tavimore file: plot.tvm"}, {}, "answer 0\n", {},
       {"Select a file name to save the plot: | Tavimore file (*.tvm)|*.TVM| | 0 | plot.tvm"}},
      {126, {"> Save current plot as a Tavimore file:"}, {}, "answer 0\n", {},
       {"Select a file name to save the plot as Tavi graphic file: | Tavimore file (*.PGF)|*.PGF| | 0"}},
      {128, {"> Select and load a Tavimore settings file"}, {}, "answer 0\n", {},
       {"Select a Tavimore setting file: | Tavimore settings file|*.set| | 0 | " + dir.path("tavimore.set")}},
      {129, {"> Save current settings in the Tavimore.set file"}, {}, "answer 7\n",
       {"Save Tavimore settings: | Do you want to save settings ?  | style 4"}},
      {133, {}, {}, "click 3\nanswer 0\n", {}, {"Select a file name to save as .HGL file: | HPGL file|*.HGL;*.HPGL| | 0"},
       {"      Orientation       "}},
      {201, {"> Focus on plot:"}, {}, "close\n", {}, {}, {"Select X plot extrema:"}},
      {202, {"> Zoom on plot:"}, {}, "close\n", {}, {}, {"Select plot extrema and graduations:"}},
      {203, {"> Zero shift on 2theta: constant, COS, SIN"}, {}, "close\n", {}, {}, {"Enter 2theta zero shift values:"}},
      {204, {"> Shifts X and Y values with respect to the first pattern"}, {}, "close\n", {}, {}, {"Enter X and Y shift values:"}},
      {205, {"> Shifts X and Y values for all the patterns"}, {}, "close\n", {}, {}, {"  1- a.prf"}},
      {207, {}, {"dessin()"}},
      {208, {}, {"dessin()"}},
      {209, {"> Plot hidden parts"}, {"dessin()"}},
      {210, {}, {}, "close\n", {}, {}, {"Enter the step to plot 3D lines (1-    -1): "}},
      {211, {"> Change plot order: => positive order"}, {"dessin()"}},
      {213, {"> Plot error barrs"}, {"dessin()"}},
      {216, {}, {}, "close\n", {}, {}, {""}},  // the count of excluded regions
      {218, {"> Draw an horizontal line (Y constant):"}, {}, "close\n", {}, {}, {"Draw horizontal line:"}},
      {219, {"> Draw a vertical line (X constant):"}, {}, "close\n", {}, {}, {"Draw vertical line:"}},
      {220, {"> Select (hkl) reflexion:"}, {}, "close\n", {}, {}, {"Select reflexion to plot:"}},
      {303, {"> Change Y scale to log(Y)"}, {"dessin()"}},
      {304, {"> Change Y scale to SQRT(Y)"}, {"dessin()"}},
      {306, {"> Select number of X and Y graduations", "> Number of major X and Y intervals:   0  0",
             "> Number of minor X and Y intervals:   0  0"},
       {}, "close\n", {}, {}, {"Select numbers of X and Y graduations:"}},
      {307, {"> Grid:", "        no grid on X axis", "        no grid on Y axis"}, {}, "close\n", {}, {}, {"- Plot Grid -"}},
      {308, {"> Change patterns colors"}, {}, "answer -1\n"},  // the colour chooser cancelled
      {309, {"> Change patterns markers"}, {}, "close\n", {}, {}, {"  1- a.prf"}},
      {316, {}, {}, "close\n", {}, {}, {"Select frame features:"}},
      {405, {"> Select background points"}, {"dessin()"}},
      {407, {"> Select points"}, {"dessin()"}},
      {415, {"> Add reflexions to the automatic peaks list:"}, {"dessin()"}},
      {416, {"> Remove reflexions from the automatic peaks list:"}, {"dessin()"}},
      {501, {"> Enter wavelength (A)"}, {}, "close\n", {}, {}, {" Enter wavelength (\xC3\x85): "}},
      {507, {}, {}, "close\n", {}, {}, {"X space transformation"}},
      {508, {" > Change from a ASS to a WHP plot"}, {"dessin()"}},
      {509, {" > Save data as a WHP file"}, {}, "answer 1\n",
       {"Tavimore message: | ! Plot the data as a Williamson-Hall or size-strain plot first ! | style 0"}},
      {510, {" > Change from a WHP to a ASS plot"}, {"dessin()"}},
      {511, {" > Save data as a ASS file"}, {}, "answer 1\n",
       {"Tavimore message: | ! Plot the data as a Williamson-Hall or size-strain plot first ! | style 0"}},
      {512, {}, {}, "close\n", {}, {}, {" Enter wavelength (\xC3\x85): "}},  // no wavelength yet: asked first
      {601, {"> Add Y data"}, {}},
      {604, {"> Multiply X and Y data by a given coefficient", "            1  1.0000  1.0000"}, {"dessin()"}, "click 5\n",
       {}, {}, {"  1- "}},
      {608, {"> Normalization of data", "           ===> normalization_rate:   100.0000"}, {"dessin()"},
       "click 3\n", {}, {}, {""}},
      {609, {"> Constant time normalization of data"}, {}, "answer 1\n",
       {"Tavimore message: constant time normalization | ! No data points to normalise ! | style 0"}},
      {610, {"> Centroid calculation"}, {"dessin()"}},
      {612, {"> Fit calculation"}, {"dessin()"}},
      // The PIK fits start from the reset's empty store: no menu refresh after them.
      {614, {"> Profile fitting from a PIK file:"}, {}, "answer 0\n", {},
       {"Select Profile fitting input file to edit | Profile fitting input files|*.PIK;*.NEW| | 0"}},
      {615, {"> Profile fitting from a PIK file:"}, {}, "answer 0\n", {},
       {"Select Profile fitting input file to edit | Profile fitting input files|*.PIK;*.NEW| | 0"}},
      // The pattern on screen has no point: each fit says so.
      {616, {"> Automatic fit of a single peak:"}, {}, "answer 1\n",
       {"Tavimore message: Profile fitting procedure |  ! Not enough data points in the displayed range ! | style 0"}},
      {617, {"> Automatic fit of a cupper Kalpha doublet:"}, {}, "answer 1\n",
       {"Tavimore message: Profile fitting procedure |  ! Not enough data points in the displayed range ! | style 0"}},
      {618, {"> Automatic fit of a molybenum Kalpha doublet:"}, {}, "answer 1\n",
       {"Tavimore message: Profile fitting procedure |  ! Not enough data points in the displayed range ! | style 0"}},
      {619, {"> Automatic fit of a cobalt Kalpha doublet:"}, {}, "answer 1\n",
       {"Tavimore message: Profile fitting procedure |  ! Not enough data points in the displayed range ! | style 0"}},
      {620, {"> Automatic fit of a iron Kalpha doublet:"}, {}, "answer 1\n",
       {"Tavimore message: Profile fitting procedure |  ! Not enough data points in the displayed range ! | style 0"}},
      {621, {"> Background points selection:"}, {}, "close\n", {}, {}, {"Select your background selection:"}},
      // No point to search: the search says so, then the subtraction.
      {622, {"> Remove background contribution:", "   . automatic background points selection"}, {}, "answer 1\nanswer 1\n",
       {"Tavimore message: Background points search procedure | ! Not enough data points to determine correctly "
        "background points !\n   ==> Increase number of data points or change the background threshold | style 0",
        "Tavimore message:  |  You have to select background points before ! | style 0"}},
      {623, {"> FWHM calculation (Caglioti formula)"}, {}, "close\n", {}, {}, {"Instrumental resolutions:"}},
      {624, {"> IRF calculation"}, {}, "close\n", {}, {}, {"Instrumental resolution:"}},
      {625, {"> Select and read IRF file"}, {}, "answer 0\n", {}, {"Select an IRF file: | IRF files|*.IRF| | 4096"}},
      {626, {"> Linear fit of microstructural data"}, {}, "close\nclose\nanswer 1\n",
       {"Tavimore message: Linear fit | ! At least two points are needed for a linear fit ! | style 0"}, {}, {"Fit all points ?", "Select points for the linear fit"}},
      {627, {"> Determination of the crystallinity rate of a polymer", "   . background points selection"}, {"dessin()"}},
      {701, {"> Display the Bragg reflexions"}, {}, "", {}, {}, {},
       {" number  Bragg position     ( h k l)             phase    kx  ky  kz" + std::string(60, ' ')}},
      {702, {"> Plot an horizontal line as Yobs-Ycalc = 0"}, {"dessin()"}},
      {703, {"> Reload PRF file", "format   : 101", "file name: a.prf"}, {}, "answer 1\n",
       {"Tavimore message:  | ! ERROR OPENING THE a.prf FILE ! (No such file or directory) | style 0"}},
      {704, {"> Plot in excluded regions"}, {"dessin()"}},
      {705, {}, {}, "close\n", {}, {}, {"Enter tics and diff. position criteria:"}},
      {706, {}, {"dessin()"}},
      {707, {"> Plot the y = x line"}, {"dessin()"}},
      {708, {"> Save as PRF template"}, {}, "answer 0\n", {},
       {"Select a file name to create a PRF template file: | PRF template file (*.TPL)|*.TPL| | 0"}},
      {800, {}, {}, "answer 0\n", {}, {"Select a data file: | Reflection file|*.txt| | 0"}},
      {802, {"> Display the reflexions list"}, {},
       "answer 1\n", {"Tavimore message:  | ! Position list is stored in the \"reflections_positions.lst\" file | style 0"},
       {}, {}, {"Reflections positions list:"}},
      {803, {"> Write files names on screen"}, {"dessin()"}},
      {804, {" Enter X, Y, main legends"}, {}, "close\n", {}, {}, {"Enter plot legend:"}},
      {805, {"> Write or not graduations:", " . on X axis: N", " . on Y axis: N"}, {}, "close\n", {}, {}, {"- Write graduations - "}},
      {806, {"> Write Y negative graduations"}, {"dessin()"}},
      {820, {" > Change X_axis, Y_axis, main legend positions and rotation values:"}, {}, "close\n", {}, {}, {"Enter positions and rotation values:"}},
      {1004, {"> Get informations on space group present in edited PCR file"}, {}},  // no control file edited
      // The space-group and molecular-weight tools open text windows, the others their dialogs.
      {1005, {"> Get space group informations"}, {}, "close\n", {}, {}, {}, {"Space group infos (sg.out): "}},
      {1006, {" > Hkl list generation:"}, {}, "close\n", {}, {}, {"Enter HKL generation parameters:"}},
      {1007, {"> Unit cell volume calculation"}, {}, "close\n", {}, {}, {"Enter unit cell parameters:"}},
      {1008, {"> Molecular weight calculation"}, {}, "close\n", {}, {}, {}, {"Molecular weight calculation:"}},
      {2010, {}, {"dessin()"}},
      {2018, {"> Display evolution of previous interatomic distance coming    from sequential Korvalin refinements"}, {}},
      {2019, {"> Display evolution of next interatomic distance coming     from sequential Korvalin refinements"}, {}},
      // The animation runs until its stop button is pressed.
      {2031, {}, {}, "click 1\n", {}, {}, {" | modeless"}},
      {2032, {}, {}},
      {2033, {}, {}, "click 1\n", {}, {}, {" | modeless"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.command);
    SetUp();
    box_mark = 0;
    load(1);
    p.scroll_name.tvm = "plot.tvm";
    p.data_file(1).name = "a.prf";
    p.prof_fit_type.Korvalin = true;
    p.hkl_buttons = true;  // the reflection stepping buttons shown
    tvm_test::mark_menus_unrefreshed();
    mark_unreset();
    it::play_script(r.script);
    EXPECT_EQ(run(r.command), 1);
    EXPECT_EQ(logged(), r.log);
    EXPECT_EQ(calls(), r.calls);
    // The point and peak pickings, the fit and the crystallinity's background show the
    // mouse's status; the reload of the profile empties the screen and hides the stepping
    // buttons.
    const bool picking = r.command == 405 || r.command == 407 || r.command == 415 || r.command == 416 ||
                         r.command == 612 || r.command == 627;
    EXPECT_EQ(status_text() == picking_status, picking);
    // The plot-kind changes and the fit refresh the menus; the PIK fits reset first.
    const bool pik = r.command == 614 || r.command == 615;
    EXPECT_EQ(p.hkl_buttons, r.command != 703 && !pik);
    EXPECT_EQ(tvm_test::menus_refreshed(), r.command == 508 || r.command == 510 || r.command == 612);
    EXPECT_EQ(was_reset(), pik);
    EXPECT_EQ(shown_boxes(), r.boxes);
    EXPECT_EQ(it::log().of("file"), r.files);
    EXPECT_EQ(opened_dialogs(), r.dialogs);
    EXPECT_EQ(opened_windows(), r.windows);
    EXPECT_TRUE(it::script_finished());
    TearDown();
  }
  SetUp();
}

// The toggles flip their flag each time, and the items that show it follow.
TEST_F(Commands, TogglesFlipTheirFlag) {
  struct Row {
    int32_t command;
    bool tvm::Tavimore_params::*flag;
    int32_t item;  // 0: none
  };
  const Row rows[] = {{209, &tvm::Tavimore_params::hidden_part, 0},
                      {211, &tvm::Tavimore_params::plot_in_positive_order, 0},
                      {213, &tvm::Tavimore_params::trace_sigma, 213},
                      {702, &tvm::Tavimore_params::plot_zero_difference, 0},
                      {704, &tvm::Tavimore_params::plot_in_excluded_regions, 0},
                      {706, &tvm::Tavimore_params::colored_tics, 0},
                      {707, &tvm::Tavimore_params::plot_equiF2_line, 0},
                      {806, &tvm::Tavimore_params::write_neg_grad, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.command);
    for (bool expected : {true, false}) {
      run(r.command);
      EXPECT_EQ(p.*r.flag, expected);
      if (r.item) {
        EXPECT_EQ(state(r.item), expected ? it::menu_flag::checked : it::menu_flag::enabled);
      }
    }
  }
  run(803);
  EXPECT_TRUE(p.legend_filename.write && p.legend_PRF_filename.write);
  EXPECT_EQ(state(803), it::menu_flag::checked);
  run(803);
  EXPECT_FALSE(p.legend_filename.write || p.legend_PRF_filename.write);
}

// ---- loading ---------------------------------------------------------------------------------

TEST_F(Commands, LoadGuardsRefuseWithTheirBoxAndLog) {
  struct Row {
    const char* what;
    int32_t command, loaded, format;
    bool tof, irf;
    const char* box;  // "" when the guards pass (the file dialog opens)
    const char* log;
  };
  const Row rows[] = {
      {"slots full", 101, 5, 1, false, false, "Tavimore Warning! | !! Max_Patterns = 5 in Tavimore.set !! | style 0",
       " => WARNING: !! Max_Patterns = 5 in Tavimore.set !!"},
      {"tof + format 1", 101, 1, 1, true, false, "", ""},
      {"tof + format 14", 101, 1, 14, true, false, "", ""},
      {"tof + GSAS", 101, 1, 8, true, false, "", ""},
      {"tof + format 2", 101, 1, 2, true, false,
       "Tavimore message:  | ! Constant wavelength data cannot be mixed with time of flight data ! | style 0",
       " => ! Constant wavelength data can not be mixed with time of flight data !"},
      {"tof + raw", 102, 1, 51, true, false,
       "Tavimore message:  | ! Constant wavelength data cannot be mixed with time of flight data: please reset ! | "
       "style 0",
       " => ! Constant wavelength data cannot be mixed with time of flight data: please reset !"},
      {"IRF loaded", 101, 1, 1, false, true,
       "Tavimore message:  | ! Diffraction data can not be mixed with a IRF file: please Reset ! | style 0",
       " => ! Diffraction data can not be mixed with a IRF file: please Reset !"},
      {"nothing loaded", 102, 0, 51, true, true, "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    SetUp();
    box_mark = 0;
    load(r.loaded);
    p.data_tof = r.tof;
    p.NPROF7_IRF = r.irf;
    const bool passes = *r.box == '\0';
    // Full slots refuse before the format is asked.
    const std::string format = r.loaded == p.MaxCourbes ? "" : format_answers(r.format);
    it::play_script(format + (passes ? "answer 0\n" : "answer 1\n"));
    EXPECT_EQ(run(r.command), 1);
    EXPECT_EQ(p.format_correct, passes);
    if (passes) {
      EXPECT_EQ(it::log().of("file").size(), 1u);
    } else {
      EXPECT_EQ(shown_boxes(), Lines{r.box});
      const Lines l = logged();
      ASSERT_EQ(l.size(), 3u);
      EXPECT_EQ(l[1], r.log);
      EXPECT_EQ(l[2], " ");
      EXPECT_TRUE(it::log().of("file").empty());
    }
    TearDown();
  }
  SetUp();
}

TEST_F(Commands, LoadWithoutASpareSlotEndsWhenTheFormatIsCancelled) {
  // Npat + 2 = MaxCourbes: no spare slot; a cancelled format ends the case before the file
  // dialog.
  load(3);
  it::play_script(format_answers(0));
  EXPECT_EQ(run(101), 1);
  EXPECT_TRUE(it::script_finished());
  EXPECT_FALSE(p.sup_file);
  EXPECT_EQ(opened_dialogs(), Lines{"      Format of the data file      "});
  EXPECT_TRUE(calls().empty());
  EXPECT_FALSE(p.format_correct);
  EXPECT_TRUE(it::log().of("file").empty());
}

TEST_F(Commands, PatternReadInTwoThetaAndBack) {
  load(1);
  p.X_space = 2;
  p.scale_Y = {};
  p.scale_Y.SQRT = true;
  p.tavimore_data_file(1).type = "Free format";
  p.tavimore_data_file(1).extension = "*.dat";
  const std::string b = dir.file("b.dat", tvm_test::slurp(KV_TEST_DATA + "/patterns/fmt1.xy"));
  it::play_script(format_answers(1) + "answer 1 \"" + b + "\"\n");
  tvm_test::mark_menus_unrefreshed();
  EXPECT_EQ(run(101), 1);
  EXPECT_TRUE(p.scale_Y.linear);  // read, and left, on the linear scale
  EXPECT_TRUE(in_order(calls(), {"dessin()"})) << joined(calls());
  EXPECT_TRUE(tvm_test::menus_refreshed());
  // The reading box shown over the main window while the file was read, then prepared.
  const Lines dialogs = it::log().of("dialog");
  EXPECT_EQ(std::count(dialogs.begin(), dialogs.end(), "open " + b + ": | modeless"), 2) << joined(dialogs);
  EXPECT_EQ(tvm::reading_box_items().at(0).label, "Processing data for plot. Please wait ...");
  // The file read into the second slot, the plot left in Q.
  EXPECT_EQ(p.Npat, 2);
  EXPECT_EQ(p.X_space, 2);
  EXPECT_EQ(p.nombre_de_points(2), 40);
  EXPECT_FLOAT_EQ(p.Y(1, 2), 100.0f);
  EXPECT_EQ(it::log().of("file"), Lines{"Select a data file: | Free format|*.dat| | 4096 | *.dat"});
  EXPECT_EQ(logged(), (Lines{"> Open a data file:", "          format:    Free format", "          file name: " + b}));
  EXPECT_EQ(p.fichier_reduit, "b.dat");
  EXPECT_EQ(p.data_directory, dir.dir().string() + "/");
  EXPECT_EQ(p.scroll_name.selected, b);
  // A failed read still brings the earlier patterns back to the space shown, no redraw.
  tvm_test::clear_recorded_calls();
  forget_boxes();
  p.scale_Y = {};
  p.scale_Y.linear = true;
  it::play_script(format_answers(1) + "answer 1 \"" + dir.path("c.dat") + "\"\nanswer 1\n");
  run(101);
  EXPECT_EQ(shown_boxes(), Lines{"Tavimore message: | ! ERROR OPENING THE " + dir.path("c.dat") +
                                 " FILE ! (No such file or directory) | style 0"});
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(p.X_space, 2);
}

TEST_F(Commands, ListLoadsStopAtTheThirdFileAndLeaveNothingHalfLoaded) {
  // Four listed patterns, the third missing: its load fails with the loader's box, the
  // fourth is not read and no counter names a file that was not read.
  for (int32_t command : {110, 111}) {
    SCOPED_TRACE(command);
    SetUp();
    box_mark = 0;
    for (const char* f : {"f1.dat", "f2.dat", "f4.dat"}) dir.file(f, tvm_test::slurp(KV_TEST_DATA + "/patterns/fmt1.xy"));
    std::string list = dir.file("list.buf", "f1.dat\nf2.dat\nf3.dat\nf4.dat\n");
    if (command == 111) {
      // A plot file of the program's layout listing the four patterns of this folder.
      std::string text;
      for (const std::string& l : tvm_test::lines_of(tvm_test::slurp(KV_TEST_DATA + "/plot_files/plain.tvm"))) {
        if (l.starts_with("[Data directory]:")) {
          text += "[Data directory]:                 " + dir.dir().string() + "/\n";
        } else if (l.starts_with("  a1.dat")) {
          for (int k = 1; k <= 4; ++k)
            text += "  f" + std::to_string(k) + ".dat                      1  RGB(  0,  0,255)       4         1.50          1          2        f\n";
        } else if (!l.starts_with("  b2.xy")) {
          text += l + "\n";
        }
      }
      list = dir.file("list.tvm", text);
    }
    // The buffer file's patterns take the format asked; the plot file names its own.
    it::play_script("answer 1 \"" + list + "\"\n" + (command == 110 ? format_answers(1) : "") + "answer 1\n");
    tvm_test::mark_menus_unrefreshed();
    EXPECT_EQ(run(command), 1);
    EXPECT_TRUE(it::script_finished());
    EXPECT_EQ(shown_boxes(), Lines{"Tavimore message: | ! ERROR OPENING THE " + dir.path("f3.dat") +
                                   " FILE ! (No such file or directory) | style 0"});
    const Lines c = calls();
    EXPECT_EQ(std::count(c.begin(), c.end(), "dessin()"), 0);
    EXPECT_FALSE(p.fichier_tampon);
    EXPECT_FALSE(p.fichier_tvm);
    if (command == 110) {
      EXPECT_EQ(p.Npat, 0);
      EXPECT_EQ(p.nb_pattern_to_plot, 0);
      EXPECT_EQ(p.num_file_on_screen, 0);
      EXPECT_TRUE(tvm_test::menus_refreshed());
      const Lines l = logged();
      EXPECT_EQ(Lines(l.begin() + 1, l.end()),
                (Lines{"buffer file name: " + list, "format:     1. X,Y data + INSTRM=10", "file name: " + dir.path("f1.dat"),
                       "file name: " + dir.path("f2.dat"), "file name: " + dir.path("f3.dat")}));
    }
    TearDown();
  }
  SetUp();
}

TEST_F(Commands, ProfileButtonsStepThroughNumberedFiles) {
  // The first and the last pattern: nothing, not even a log line.
  p.multi_pattern = true;
  p.multi_NPAT = 12;
  p.index_prf = 1;
  run(2015);
  p.index_prf = 12;
  run(2016);
  EXPECT_TRUE(calls().empty());
  EXPECT_TRUE(logged().empty());
  // From 9 to 10 the number takes two digits.
  dir.file("x_10.prf", tvm_test::slurp(refinement_profile()));
  p.index_prf = 9;
  p.current_file_name = dir.path("x_9.prf");
  mark_unreset();
  tvm_test::mark_menus_unrefreshed();
  run(2016);
  EXPECT_EQ(p.current_file_name, dir.path("x_10.prf"));
  EXPECT_EQ(p.index_prf, 10);
  EXPECT_EQ(p.multi_NPAT, 12);
  EXPECT_EQ(p.Npat, 4);  // the profile's four curves
  EXPECT_EQ(p.nombre_de_points(1), 12);
  // Reset, then the load, the redraw and the menus refreshed after the reset's greying.
  EXPECT_TRUE(was_reset());
  EXPECT_TRUE(in_order(calls(), {"dessin()"})) << joined(calls());
  EXPECT_TRUE(tvm_test::menus_refreshed());
  EXPECT_EQ(logged(), (Lines{"> Load next PRF file", "format   : 101", "file name: " + dir.path("x_10.prf")}));
  // Back to 9, which does not exist.
  it::play_script("answer 1\n");
  run(2015);
  EXPECT_EQ(shown_boxes(), Lines{"Tavimore message:  |  ! The " + dir.path("x_9.prf") + "doesn't exist ! | style 0"});
}

TEST_F(Commands, ProfileFilesOfAFolderAndTheOpenButton) {
  // The folder list: the neighbour's name from the list, the format from the settings.
  dir.file("a.prf", jana_profile());
  dir.file("b.prf", jana_profile());
  p.multi_prf_in_folder = true;
  p.nb_prf_in_folder = 2;
  p.index_prf = 1;
  settings("COMMAND LINE DEFAULT FORMATS\n   1  102   56\n");
  p.prf_file_name.allocate_extents({2});
  p.prf_file_name(1) = dir.path("a.prf");
  p.prf_file_name(2) = dir.path("b.prf");
  mark_unreset();
  tvm_test::mark_menus_unrefreshed();
  run(2016);
  EXPECT_EQ(p.current_file_name, dir.path("b.prf"));
  EXPECT_EQ(p.Num_file_format, 102);
  EXPECT_TRUE(p.prof_fit_type.JANA2000_2006 && p.multi_prf_in_folder);
  EXPECT_EQ(p.index_prf, 2);
  EXPECT_EQ(p.prf_file_name(1), dir.path("a.prf"));
  EXPECT_EQ(p.Npat, 4);  // read as a Jana profile
  EXPECT_EQ(p.nombre_de_points(1), 3);
  EXPECT_TRUE(was_reset());
  EXPECT_TRUE(in_order(calls(), {"dessin()"})) << joined(calls());
  EXPECT_TRUE(tvm_test::menus_refreshed());
  // The open button, after its reset: the title and filter of the format the settings name.
  settings("COMMAND LINE DEFAULT FORMATS\n   1  101   56\n");
  it::play_script("answer 0\n");
  run(2017);
  // The Korvalin kind's own filter, not the one of format 100 listed before it.
  EXPECT_EQ(it::log().of("file").back().substr(0, 70),
            "Select a Korvalin .PRF file : | 101: Korvalin PRF file|*.PRF| | 4096 |");
  EXPECT_TRUE(p.prof_fit_type.Korvalin);
}

TEST_F(Commands, OtherFileKindsLoadAndReport) {
  // A multicolumn file from an empty store: its two patterns.
  const std::string xyy = dir.file("a.xyy", tvm_test::slurp(KV_TEST_DATA + "/patterns/tavimore_written.xyy"));
  it::play_script("answer 1 \"" + xyy + "\"\n");
  mark_unreset();
  tvm_test::mark_menus_unrefreshed();
  run(109);
  EXPECT_TRUE(p.file_type.XYY);
  EXPECT_EQ(p.Npat, 2);
  EXPECT_FLOAT_EQ(p.Y(2, 1), 130.0f);
  EXPECT_TRUE(was_reset());
  EXPECT_TRUE(in_order(calls(), {"dessin()"})) << joined(calls());
  EXPECT_TRUE(tvm_test::menus_refreshed());
  EXPECT_EQ(logged(), (Lines{"> Open a XYY file:", "Multicolumns XYY file name: " + xyy}));
  p.log_file = true;  // the XYY load read the settings again, and these have no log
  // A WHP plot added to a WHP plot: no reset first.
  tvm_test::clear_recorded_calls();
  p.WHP_plot = true;
  const int32_t before = p.Npat;
  const std::string whp = dir.file("b.whp", tvm_test::slurp(KV_TEST_DATA + "/microstructure/sample5.WHP"));
  it::play_script("answer 1 \"" + whp + "\"\n");
  mark_unreset();
  tvm_test::mark_menus_unrefreshed();
  run(106);
  const Lines whp_calls = calls();
  EXPECT_TRUE(in_order(whp_calls, {"dessin()"})) << joined(whp_calls);
  EXPECT_TRUE(tvm_test::menus_refreshed());
  EXPECT_FALSE(was_reset());
  EXPECT_EQ(p.Npat, before + 1);
  EXPECT_EQ(p.nombre_de_points(p.Npat), 3);
  EXPECT_TRUE(p.WHP_plot && p.file_type.MIC);
  EXPECT_FALSE(p.ASS_plot);
  // A graphic file that fails to read.
  forget_boxes();
  it::play_script("answer 1 \"/d/c.pgf\"\nanswer 1\n");
  run(112);
  EXPECT_EQ(shown_boxes(), Lines{"Tavimore message:  | ! Error reading the c.pgf file !  | style 0"});
  EXPECT_FALSE(p.fichier_pgf);
  // The file selection reports every loaded pattern.
  load(2);
  p.trace_pattern(2) = false;
  p.data_file(1).name = "a.dat", p.data_file(2).name = "b.dat";
  tvm_test::clear_recorded_calls();
  it::play_script("click 3\n");  // OK: the first file shown, the second not
  tvm_test::mark_menus_unrefreshed();
  run(113);
  EXPECT_EQ(opened_dialogs().back(), "Select files to plot -");
  EXPECT_EQ(p.nb_pattern_to_plot, 1);
  EXPECT_EQ(calls(), (Lines{"dessin()"}));
  EXPECT_TRUE(tvm_test::menus_refreshed());
  const Lines l = logged();
  ASSERT_GE(l.size(), 3u) << joined(l);
  EXPECT_EQ(Lines(l.end() - 3, l.end()), (Lines{"> Select files to plot:", "a.dat: Y", "b.dat: N"}));
  EXPECT_EQ(p.fit_file_name, "a.dat");
  EXPECT_EQ(p.nb_item, 2);
}

TEST_F(Commands, IntegrationWritesItsHeader) {
  load(1);
  p.data_file(1).title = "quartz.dat";
  run(611);
  EXPECT_TRUE(p.integration);
  tvm::close_integration_results();
  run(611);  // a second mode appends after the first
  tvm::close_integration_results();
  const std::string header =
      "        Xlow       Xhigh    centroid     left BG  right BG   Integr. int.      pos. part      neg. part\n";
  EXPECT_EQ(dir.read("quartz._INT"), header + header);
  p.data_file(1).title = "no extension";
  run(611);
  tvm::close_integration_results();
  EXPECT_TRUE(dir.has("tvm_integration.int"));
  EXPECT_EQ(calls(), (Lines{"dessin()", "dessin()", "dessin()"}));
  EXPECT_EQ(status_text(), picking_status);
}

TEST_F(Commands, ResetPrintAndExportsCallInOrder) {
  // The reset takes the store's sizes from the settings file.
  p.tavimore_file_setup = dir.file("tavimore.set", "dimensions of arrays\n Max_Patterns =      5\n"
                                                   " Max_Points   =     60\n Max_Refl     =     30\nLOG FILE\n Y\n");
  mark_unreset();
  run(127);
  EXPECT_TRUE(calls().empty());
  EXPECT_TRUE(was_reset());
  EXPECT_EQ(p.tmp_X.extent(1), 60);
  EXPECT_EQ(logged(), Lines{"> Reset all the arrays and initialize parameters"});
  // Print: nothing loaded warns; loaded, the page is drawn with the printer flag set.
  tvm_test::clear_recorded_calls();
  forget_boxes();
  it::play_script("answer 1\n");
  run(130);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(shown_boxes(), Lines{no_data_box});
  tvm_test::clear_recorded_calls();
  load(1);
  p.legend_main.text = "Printed plot";
  it::play_script("answer 1 \"" + dir.path("page.ps") + "\"\n");
  run(130);
  EXPECT_TRUE(calls().empty());
  EXPECT_NE(tvm_test::slurp(dir.path("page.ps")).find("(Printed plot)"), std::string::npos);
  EXPECT_FALSE(p.impression);
  EXPECT_EQ(it::log().of("print"), (Lines{"start Print", "end " + dir.path("page.ps")}));
  // A cancelled print draws nothing.
  tvm_test::clear_recorded_calls();
  it::play_script("answer 0\n");
  run(130);
  EXPECT_TRUE(calls().empty());
  tvm_test::clear_recorded_calls();
  it::play_script("check 2 1\nclick 3\nanswer 0\n");  // portrait, then the file not chosen
  run(132);
  EXPECT_FALSE(p.orientation_paysage);
  it::play_script("answer 0\n");
  run(134);
  p.sup = true;
  it::play_script("answer 0\n");
  run(117);
  EXPECT_TRUE(it::script_finished());
  EXPECT_TRUE(calls().empty());
  // The PostScript and bitmap exports ask for their files, and so does the extra pattern's.
  const Lines files = it::log().of("file");
  ASSERT_GE(files.size(), 3u);
  EXPECT_EQ(files[files.size() - 3].substr(0, 46), "Select a file name to save as PostScript file:");
  EXPECT_EQ(files[files.size() - 2].substr(0, 42), "Select a file name to save as Bitmap file:");
  EXPECT_EQ(files.back().substr(0, 37), "Select a file name to save the data: ");
}

// ---- plot, view and text ------------------------------------------------------------------

TEST_F(Commands, FrameWidthButtonsStopAtTheirLimits) {
  p.cadre.largeur_tmp = 0.79f;
  it::play_script("answer 1\nanswer 1\n");
  run(214);
  run(214);
  EXPECT_FLOAT_EQ(p.cadre.largeur_tmp, 0.8f);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(shown_boxes(), (Lines{no_data_box, no_data_box}));
  load(1);
  p.cadre.largeur_tmp = 0.205f;
  tvm_test::clear_recorded_calls();
  run(215);
  run(215);
  EXPECT_FLOAT_EQ(p.cadre.largeur_tmp, 0.2f);
  EXPECT_EQ(calls(), (Lines{"dessin()", "dessin()"}));
}

TEST_F(Commands, RangeButtonsMoveTheDisplayedRange) {
  struct Row {
    int32_t command;
    float xmin, xmax, ymin, ymax;  // before
    float exmin, exmax, eymin, eymax;
  };
  // delta_x 10, delta_y 100: steps of 1 and 10; data from 0 to 50.
  const Row rows[] = {
      {2001, 20, 30, 0, 100, 0, 10, 0, 100},   {2002, 20, 30, 0, 100, 19, 29, 0, 100},
      {2003, 20, 30, 0, 100, 21, 31, 0, 100},  {2004, 20, 30, 0, 100, 40, 50, 0, 100},
      {2005, 20, 30, 0, 100, 21, 29, 0, 100},  {2005, 20, 21.5f, 0, 100, 20, 21.5f, 0, 100},
      {2006, 20, 30, 0, 100, 19, 31, 0, 100},  {2007, 20, 30, 0, 100, 0, 50, 0, 100},
      {2008, 20, 30, 0, 100, 20, 30, 0, 90},   {2008, 20, 30, 95, 100, 20, 30, 85, 100},
      {2009, 20, 30, 0, 100, 20, 30, 0, 110},  {2011, 20, 30, 0, 100, 20, 30, 10, 110},
      {2012, 20, 30, 0, 100, 20, 30, -10, 90},
  };
  p.Xmini = 0, p.Xmaxi = 50, p.delta_x = 10, p.delta_y = 100;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.command);
    p.zoom_Xmin = r.xmin, p.zoom_Xmax = r.xmax, p.zoom_Ymin = r.ymin, p.zoom_Ymax = r.ymax;
    p.auto_first_grad_X = p.auto_first_grad_Y = false;
    tvm_test::clear_recorded_calls();
    run(r.command);
    EXPECT_FLOAT_EQ(p.zoom_Xmin, r.exmin);
    EXPECT_FLOAT_EQ(p.zoom_Xmax, r.exmax);
    EXPECT_FLOAT_EQ(p.zoom_Ymin, r.eymin);
    EXPECT_FLOAT_EQ(p.zoom_Ymax, r.eymax);
    EXPECT_EQ(r.command <= 2007 ? p.auto_first_grad_X : p.auto_first_grad_Y, true);
    EXPECT_EQ(calls(), Lines{"dessin()"});
  }
  EXPECT_TRUE(logged().empty());
  // A mark mode's status is cleared, except by "up".
  p.add_peaks = true;
  tvm::new_status();
  tvm_test::clear_recorded_calls();
  run(2012);
  EXPECT_EQ(status_text(), " ");
  tvm::new_status();
  run(2011);
  EXPECT_EQ(status_text(), picking_status);
  EXPECT_EQ(calls(), (Lines{"dessin()", "dessin()"}));
}

// The reflection buttons step through a profile's reflections, or through the scans of 6T2
// data; "all Y" fits the Y window to the points inside the X window; the pseudo-3-D cases
// stagger the patterns.
TEST_F(Commands, ReflexionButtonsAllYAndPseudoThreeD) {
  // Pattern 1: X = 10, 20, 30, 40 and Y = 1, 4, 9, 16; pattern 4: its reflections at 12 and 20.
  load(1);
  for (int32_t i = 1; i <= 4; ++i) p.X(i, 1) = 10.0f * float(i), p.Y(i, 1) = float(i * i);
  p.X(1, 4) = 12, p.X(2, 4) = 20;
  p.nombre_de_points(1) = 4, p.nombre_de_points(4) = 2;
  p.trace_pattern(4) = true;
  p.Npat = 4;
  p.H_ref(1).hkl = "  1  0  0", p.H_ref(2).hkl = "  1  1  0";
  p.H_ref(1).i_phase = p.H_ref(2).i_phase = 1;
  p.prof_fit_type.Korvalin = true;
  p.sup_file = true;
  p.first_X = 10, p.last_X = 40;
  p.eps = 1e-6f;
  run(2014);
  run(2014);
  run(2013);
  ASSERT_TRUE(it::window_exists(p.hkl_info_window));
  const Lines info = lines_of(it::text_window_contents(p.hkl_info_window));
  EXPECT_EQ(info, (Lines{"      1      12.0000     1  0  0  1", "      2      20.0000     1  1  0  1",
                         "      1      12.0000     1  0  0  1"}));
  EXPECT_FLOAT_EQ(p.X(1, p.Npat + 1), 12.0f);

  p.first_file = p.last_file = p.step_file = 1;
  p.zoom_Xmin = 15, p.zoom_Xmax = 35;
  tvm_test::clear_recorded_calls();
  run(2010);
  EXPECT_FLOAT_EQ(p.zoom_Ymin, 4.0f);
  EXPECT_FLOAT_EQ(p.zoom_Ymax, 9.0f);
  EXPECT_EQ(calls(), Lines{"dessin()"});

  // Several scans of one 6T2 file: the next button shows the second scan alone.
  p.file_type.D6t2 = p.file_type.multi_scans = true;
  tvm_test::clear_recorded_calls();
  run(2014);
  EXPECT_EQ(p.num_file_on_screen, 2);
  EXPECT_FALSE(p.trace_pattern(1));
  EXPECT_TRUE(p.trace_pattern(2));
  EXPECT_EQ(calls(), Lines{"dessin()"});

  p.X_range = 100, p.Y_range = 50;
  run(208);
  EXPECT_TRUE(p.hidden_part);
  EXPECT_FLOAT_EQ(p.total_shift_x, 1.0f);
  EXPECT_EQ(p.pattern(1).color, 255);
  run(207);
  EXPECT_FALSE(p.hidden_part);
  EXPECT_FLOAT_EQ(p.total_shift_x, 0.0f);
}

TEST_F(Commands, ScaleStylesAndReflexionTexts) {
  // 305 outside Q logs only; in Q it changes the scale.
  p.X_space = 3;
  run(305);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(logged(), Lines{"> Change Y scale to Y(Q).Q2"});
  p.X_space = 2;
  run(305);
  EXPECT_EQ(calls(), Lines{"dessin()"});
  EXPECT_TRUE(p.scale_Y.Y_Q2);
  // 309 with one marker for all: one dialog, for the first pattern on screen.
  load(3);
  p.trace_pattern(1) = false;
  p.nb_pattern_to_plot = 2;
  tvm_test::clear_recorded_calls();
  std::size_t mark = opened_dialogs().size();
  auto opened_since_mark = [&] {
    const Lines all = opened_dialogs();
    const Lines since(all.begin() + static_cast<std::ptrdiff_t>(mark), all.end());
    mark = all.size();
    return since;
  };
  it::play_script("check 1 1\nclick 3\ncheck 4 1\nclick 12\n");  // same for all; the third marker
  run(309);
  EXPECT_TRUE(it::script_finished());
  EXPECT_EQ(opened_since_mark(), (Lines{"Select marker", "Same marker for all curves"}));
  EXPECT_EQ(p.pattern(2).type, 3);
  EXPECT_EQ(p.pattern(3).type, 3);
  EXPECT_NE(p.pattern(1).type, 3);
  EXPECT_EQ(calls(), Lines{"dessin()"});
  // Each pattern asked otherwise; a cancelled dialog leaves its pattern and draws nothing.
  const int32_t style3 = p.pattern(3).style;
  tvm_test::clear_recorded_calls();
  it::play_script("check 2 1\nclick 3\ncheck 3 1\nclick 8\nclose\n");
  run(310);
  EXPECT_TRUE(it::script_finished());
  EXPECT_EQ(opened_since_mark(), (Lines{"Select style", "  2- ", "  3- "}));
  EXPECT_EQ(p.pattern(2).style, 1);
  EXPECT_EQ(p.pattern(3).style, style3);
  EXPECT_TRUE(calls().empty());
  // A cancelled question ends the case.
  it::play_script("click 4\n");
  run(311);
  EXPECT_TRUE(it::script_finished());
  EXPECT_EQ(opened_since_mark(), Lines{"Select pen width"});
  // 801 with none of the three kinds loaded does nothing; with peaks in 2theta and a
  // wavelength the 2theta/d box.
  tvm_test::clear_recorded_calls();
  run(801);
  EXPECT_TRUE(calls().empty());
  p.peak_search = true;
  p.eps = 1e-4f;
  p.longueur_d_onde(2) = 1.54f;
  p.X_space = 1;
  it::play_script("close\n");
  run(801);
  EXPECT_EQ(opened_since_mark(), Lines{"- Reflexion text - "});
  EXPECT_EQ(p.first_file_on_screen, 2);
}

TEST_F(Commands, TextColoursAndFonts) {
  p.legend_X.rotation = 90;
  it::play_script("answer 255\nanswer -1\nanswer 1 \"Arial\" 12\nanswer 1 \"Arial\" 9\nanswer 0\n");
  run(808);
  EXPECT_EQ(p.legend_X.color, 255);
  run(810);
  EXPECT_EQ(p.grad_X.color, 0);
  run(814);
  const int32_t x_font = p.legend_X.font;
  ASSERT_NE(x_font, 0);
  EXPECT_DOUBLE_EQ(it::font_data(x_font).angle, 90.0);
  EXPECT_TRUE(p.modif_font);
  run(816);
  ASSERT_NE(p.grad_X.font, 0);
  EXPECT_DOUBLE_EQ(it::font_data(p.grad_X.font).angle, 0.0);
  run(818);  // cancelled: nothing
  EXPECT_EQ(p.legend_filename.font, 0);
  EXPECT_EQ(calls(), (Lines{"dessin()", "dessin()", "dessin()"}));
  EXPECT_EQ(logged(), (Lines{" > Select X legend color: 255", "> Select X graduations color",
                             " > Select X legend font: " + std::to_string(x_font),
                             " > Select X graduations font: " + std::to_string(p.grad_X.font)}));
  EXPECT_EQ(it::log().of("font"), (Lines{"Select a font for X legend text:", "Select a font for X graduations: ",
                                         "Select a font for file names: "}));
}

TEST_F(Commands, XSpaceConversionsNeedAWavelength) {
  load(1);
  run(503);  // no wavelength, no coefficient: nothing converted, the space kept
  EXPECT_EQ(p.X_space, 1);
  EXPECT_TRUE(p.data_2theta);
  EXPECT_TRUE(calls().empty());
  // A point at 30 degrees with its wavelength: to d and back.
  p.wl = true;
  p.longueur_d_onde(1) = 1.5406f;
  p.nombre_de_points(1) = 1;
  p.X(1, 1) = 30.0f;
  run(504);
  EXPECT_EQ(p.X_space, 3);
  EXPECT_NEAR(p.X(1, 1), 1.5406 / (2 * std::sin(15.0 * 3.14159265358979 / 180)), 1e-4);
  run(502);
  EXPECT_EQ(p.X_space, 1);
  EXPECT_NEAR(p.X(1, 1), 30.0f, 1e-3f);
  EXPECT_EQ(calls(), (Lines{"dessin()", "dessin()"}));
  EXPECT_EQ(state(802), it::menu_flag::greyed);
  EXPECT_EQ(logged(), (Lines{"> Plot in Q space", "> Plot in d space", "> Plot in 2Theta/tof/energy space"}));
}

// ---- points and calculations ---------------------------------------------------------------

// Each single-peak case fits the peak on screen with its own anode's lines (the first one
// with a single line).
TEST_F(Commands, SinglePeakCasesFitWithTheirAnode) {
  // The fits converge, but for the copper doublet, which asks whether to go on (no).
  const char* converged = "answer 1\n";
  const std::tuple<int32_t, float, const char*> rows[] = {{616, 0.5f, converged},
                                                          {617, 1.5406f, "answer 7\n"},
                                                          {618, 0.7093f, converged},
                                                          {619, 1.7890f, converged},
                                                          {620, 1.9360f, converged}};
  for (const auto& [command, alpha1, answers] : rows) {
    SCOPED_TRACE(command);
    SetUp();
    load(1);
    p.nombre_de_points(1) = 11;
    for (int32_t i = 1; i <= 11; ++i) {
      const float x = 29.0f + 0.2f * static_cast<float>(i - 1);
      p.X(i, 1) = x, p.Y(i, 1) = 10 + 100 * std::exp(-(x - 30) * (x - 30) / 0.08f);
    }
    p.data_file(1).name = dir.path("peak.dat");
    p.zoom_Xmin = 29.1f, p.zoom_Xmax = 30.9f;
    p.wave_cu_Ka = {1.5406f, 1.5444f}, p.wave_mo_Ka = {0.7093f, 0.7136f};
    p.wave_co_Ka = {1.7890f, 1.7929f}, p.wave_fe_Ka = {1.9360f, 1.9400f};
    p.alpha1 = 0.5f;
    it::play_script(answers);
    run(command);
    EXPECT_TRUE(it::script_finished());
    EXPECT_EQ(it::log().of("box").back(), answers == converged
                                              ? "Tavimore message: profile fitting  |  Convergence Reached!  | style 0"
                                              : "Profile fitting | Continue ? | style 36");
    EXPECT_TRUE(dir.has("peak_PF.OUT"));
    EXPECT_FLOAT_EQ(p.alpha1, alpha1);
    EXPECT_EQ(p.nombre_de_points(1), 11) << "the pattern given back whole";
    TearDown();
  }
  SetUp();
}

TEST_F(Commands, PeakSearchDropsOldMarksAndNeedsOnePattern) {
  load(2);
  p.sup_file = true;
  run(401);  // two drawn: nothing after the log
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(p.Npat, 2);
  p.nb_pattern_to_plot = 1;
  p.Npat = 1;
  // Two peaks on a sloped background, 20 to 39.5 by 0.5: the marks take a slot.
  p.nombre_de_points(1) = 40;
  for (int32_t i = 1; i <= 40; ++i) {
    const float x = 20.0f + 0.5f * static_cast<float>(i - 1);
    p.X(i, 1) = x;
    p.Y(i, 1) = 100 + 2 * x + 1000 * std::exp(-0.5f * (x - 26) * (x - 26) / 0.36f) +
                600 * std::exp(-0.5f * (x - 33) * (x - 33) / 0.36f);
  }
  p.borne_inf_x = 20, p.borne_sup_x = 39.5f;
  p.peak_critere = 0.02f, p.shoulder_critere = 2.0f, p.background_critere = 0.05f, p.nb_iter = 3;
  it::play_script("click 15\nanswer 1\n");  // the thresholds accepted, the count acknowledged
  run(401);
  EXPECT_EQ(p.Npat, 2);
  EXPECT_TRUE(p.peak_search);
  EXPECT_EQ(state(415), it::menu_flag::enabled);
  // Twice in a row: the old marks' slot goes first.
  tvm_test::clear_recorded_calls();
  forget_boxes();
  it::play_script("click 15\nanswer 1\n");
  run(401);
  EXPECT_TRUE(it::script_finished());
  EXPECT_EQ(p.Npat, 2);
  EXPECT_EQ(shown_boxes(), Lines{"Tavimore message: Automatic peaks search results: |   2 peaks have been found | style 0"});
  EXPECT_EQ(calls(), Lines{"dessin()"});
  // The peaks listed in their window under those of the first search.
  const Lines peaks = lines_of(it::text_window_contents(p.peaks_window));
  ASSERT_GE(peaks.size(), 4u);
  EXPECT_EQ(Lines(peaks.end() - 4, peaks.end() - 2), (Lines{" ", "! peak    peak_position   peak_intensity   background"}));
  EXPECT_EQ(peaks[peaks.size() - 2].substr(0, 16), "    1      26.00");
  EXPECT_EQ(peaks.back().substr(0, 16), "    2      33.00");
  EXPECT_NEAR(p.X(1, 2), 26.0f, 0.05f);
  EXPECT_NEAR(p.X(2, 2), 33.0f, 0.05f);
  // 417 takes the marks away; with one pattern it only clears the counters.
  p.selected_points_number = 4;
  run(417);
  EXPECT_EQ(p.Npat, 1);
  EXPECT_FALSE(p.peak_search);
  EXPECT_EQ(state(415), it::menu_flag::greyed);
  tvm_test::clear_recorded_calls();
  p.selected_points_number = 4;
  run(417);
  EXPECT_EQ(p.Npat, 1);
  EXPECT_EQ(p.selected_points_number, 0);
  EXPECT_TRUE(calls().empty());
}

TEST_F(Commands, IndexingInputsNeedTheirPeaks) {
  struct Row {
    int32_t command, npeak, selected, x_space;
    const char* box;  // "" when the dialog opens
    const char* dialog = "";
  };
  const Row rows[] = {
      {412, 0, 0, 1, "!No selected peaks !"},
      {412, 19, 19, 1, "!20 selected peaks are necessary to run ITO!"},
      {412, 20, 0, 1, "", "open Input parameters for ITO"},
      {412, 0, 20, 1, "", "open Input parameters for ITO"},
      {413, 5, 0, 2, "! Data have to be displayed in 2theta!"},
      {413, 19, 0, 1, "!20 selected peaks are necessary to run McMaille!"},
      {413, 0, 20, 1, "", "open Input parameters for McMaille"},
      {410, 0, 0, 1, "!No selected peaks !"},
      {411, 0, 1, 1, "", "open Input parameters for TREOR"},
      {408, 0, 0, 1, "!No selected points !"},
      {406, 0, 0, 1, "!No selected background points !"},
      {414, 0, 0, 1, "!No selected points !"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.command * 100 + r.npeak);
    forget_boxes();
    tvm_test::clear_recorded_calls();
    p.npeak = r.npeak, p.selected_points_number = r.selected, p.X_space = r.x_space;
    const std::size_t dialogs = it::log().of("dialog").size();
    it::play_script(*r.box ? "answer 1\n" : "close\n");
    run(r.command);
    if (*r.box) {
      EXPECT_EQ(shown_boxes(), Lines{std::string("Tavimore message:  | ") + r.box + " | style 48"});
      EXPECT_TRUE(calls().empty());
      const Lines l = logged();
      EXPECT_EQ(l[l.size() - 2], std::string(" => ") + r.box);
    } else {
      EXPECT_TRUE(shown_boxes().empty());
      const Lines d = it::log().of("dialog");
      ASSERT_GT(d.size(), dialogs);
      EXPECT_EQ(d[dialogs], r.dialog);
    }
  }
}

TEST_F(Commands, CalculatedCurvesNeedTheSpareSlot) {
  load(2);
  p.sup_file = false;
  for (int32_t n : {601, 602, 603}) run(n);
  EXPECT_TRUE(calls().empty());
  p.sup_file = true;
  // The difference of the two drawn patterns, 10 - 3 at each X, as a new curve.
  for (int32_t k = 1; k <= 2; ++k) {
    p.nombre_de_points(k) = 5;
    for (int32_t i = 1; i <= 5; ++i) p.X(i, k) = static_cast<float>(i), p.Y(i, k) = k == 1 ? 10.0f : 3.0f;
  }
  it::play_script("click 3\n");
  run(602);
  EXPECT_TRUE(it::script_finished());
  EXPECT_EQ(calls(), Lines{"dessin()"});
  EXPECT_TRUE(p.sup);
  EXPECT_EQ(p.nombre_de_points(3), 5);
  EXPECT_FLOAT_EQ(p.Y(4, 3), 7.0f);
  EXPECT_TRUE(p.background_search);
  EXPECT_EQ(state(117), it::menu_flag::enabled);
  // A derivative needs exactly one pattern drawn, and draws its curve.
  tvm_test::clear_recorded_calls();
  run(605);
  EXPECT_TRUE(calls().empty());
  // Of Y = 2 X: 2 everywhere.
  p.nb_pattern_to_plot = 1, p.num_file_on_screen = 1;
  for (int32_t i = 1; i <= 5; ++i) p.Y(i, 1) = 2.0f * p.X(i, 1);
  run(605);
  EXPECT_TRUE(p.trace_pattern(3));
  EXPECT_NEAR(p.Y(2, 3), 2.0f, 1e-4f);
}

TEST_F(Commands, ReloadReadsTheProfileHeader) {
  // An unreadable header: the message, nothing reloaded.
  p.file_type.PLV = true;
  p.current_file_name = dir.file("bad.plv", "title\n data file: a.dat\n format: none\n");
  it::play_script("answer 1\n");
  run(613);
  EXPECT_TRUE(calls().empty());
  ASSERT_EQ(shown_boxes().size(), 1u);
  EXPECT_NE(shown_boxes()[0].find("cannot be read"), std::string::npos);
  // A good one: the file it names is read again with its format; the settings survive.
  p.current_file_name = dir.file("good.plv", "title\n data file: /d/a.dat\n format:  5\n");
  p.alpha1 = 1.5406f;
  p.nb_angular_ranges = 1;
  p.ALOW(1) = 10, p.AHIGH(1) = 12;
  p.scroll_name.irf = dir.file("x.irf", "x\n0.1 -0.2 0.3 0 0.05 0\n");
  p.IRESO = 1, p.data_2theta = true;
  // The fitted pattern kept aside comes back as pattern 1.
  load(1);
  p.tmp_npts = 2;
  p.tmp_X(1) = 10, p.tmp_X(2) = 10.5f;
  p.tmp_Y(1) = 5, p.tmp_Y(2) = 7;
  p.tmp_file_name = "/d/a.dat";
  mark_unreset();
  tvm_test::mark_menus_unrefreshed();
  run(613);
  EXPECT_TRUE(was_reset());
  EXPECT_EQ(calls(), (Lines{"dessin()"}));
  EXPECT_TRUE(tvm_test::menus_refreshed());
  EXPECT_FLOAT_EQ(p.my_U, 0.1f) << "the resolution file read again";
  EXPECT_EQ(p.Npat, 1);
  EXPECT_EQ(p.nombre_de_points(1), 2);
  EXPECT_FLOAT_EQ(p.Y(2, 1), 7.0f);
  EXPECT_EQ(p.data_file(1).title.trim(), "a.dat");
  EXPECT_EQ(p.current_file_name, "/d/a.dat");
  EXPECT_EQ(p.fichier_reduit, "a.dat");
  EXPECT_EQ(p.Num_file_format, 5);
  EXPECT_EQ(p.fit_file_format, 5);
  EXPECT_FLOAT_EQ(p.alpha1, 1.5406f);
  EXPECT_FLOAT_EQ(p.ALOW(1), 10);
  EXPECT_TRUE(p.sup_file);
  const Lines l = logged();
  EXPECT_EQ(Lines(l.end() - 2, l.end()), (Lines{"format   : 5", "file name: /d/a.dat"}));
}

// ---- operating-system services -------------------------------------------------------------

TEST_F(Commands, ClockEnvironmentAndZoom) {
  clock.set(fio::DateTime{2026, 3, 5, 1, 2, 3, 500});
  float t = 0;
  tvm::get_time(t);
  EXPECT_FLOAT_EQ(t, 3723.5f);
  ::setenv("TAVIMORE", "/opt/tvm/", 1);
  it::play_script("answer 1\n");
  tvm::get_environment_variables();
  EXPECT_EQ(shown_boxes(), Lines{"Tavimore message: Environment variables: | \n      TAVIMORE:   /opt/tvm\n      KORVALIN:  not "
                           "defined | style 0"});
  EXPECT_EQ(p.tavimore_path_name, "/opt/tvm");
  EXPECT_TRUE(p.tavimore_getenv);
  EXPECT_FALSE(p.korvalin_getenv);
  p.Xmini = 1, p.Xmaxi = 2, p.Ymini = 3, p.Ymaxi = 4, p.zoom = true;
  tvm::init_grad();
  EXPECT_EQ(std::vector<float>({p.zoom_Xmin, p.zoom_Xmax, p.zoom_Ymin, p.zoom_Ymax}), std::vector<float>({1, 2, 3, 4}));
  EXPECT_FALSE(p.zoom);
  EXPECT_TRUE(p.grad_auto_X && p.auto_last_grad_Y);
}

TEST_F(Commands, TurnedFontIsSelected) {
  const int32_t font = it::make_font("Arial", 11, it::font_style::bold);
  tvm::Surface surface(0, true);
  int32_t turned = 0;
  tvm::use_font(turned, surface, font, 90);
  ASSERT_NE(turned, font);
  EXPECT_EQ(it::font_data(turned).face, "Arial");
  EXPECT_EQ(it::font_data(turned).style, it::font_style::bold);
  EXPECT_DOUBLE_EQ(it::font_data(turned).angle, 90.0);
  EXPECT_EQ(surface.calls(), Lines{"font"});
  // Turning it again at the next redraw hands out the same entry: the table does not grow.
  int32_t again = 0;
  tvm::use_font(again, surface, font, 90);
  EXPECT_EQ(again, turned);
  // No font chosen selects nothing; upright selects the font itself.
  int32_t none = -1, upright = 0;
  tvm::use_font(none, surface, 0, 90);
  tvm::use_font(upright, surface, font, 0);
  EXPECT_EQ(none, 0);
  EXPECT_EQ(upright, font);
  EXPECT_EQ(surface.calls(), (Lines{"font", "font", "font"}));
}

TEST_F(Commands, BufferFileListsTheFolder) {
  it::play_script("type 2 \"xyz\"\nclick 3\nanswer 1\n");
  tvm::create_buffer_file();
  EXPECT_EQ(shown_boxes(), Lines{"Tavimore |  no data file with *.xyz extension in the current folder ! | style 0"});
  EXPECT_FALSE(dir.has("data_xyz.buf"));
  for (const char* f : {"b.dat", "a.dat", "c.dat", "d.txt"}) dir.file(f, "1 2\n");
  forget_boxes();
  it::play_script("type 2 \".dat\"\nclick 3\nanswer 1\nanswer 7\n");
  tvm::create_buffer_file();
  EXPECT_EQ(dir.read("data_dat.buf"), "a.dat\nb.dat\nc.dat\n");
  EXPECT_EQ(shown_boxes(), (Lines{"Tavimore |  data.buf buffer file has been created (   3 with files extension = *.dat). | "
                            "style 0",
                            "Tavimore | Edit buffer file ? | style 36"}));
  // Over a hard link of a file it lists: a new list of that name, the file as it was.
  std::filesystem::remove(dir.path("data_dat.buf"));
  std::filesystem::create_hard_link(dir.path("a.dat"), dir.path("data_dat.buf"));
  forget_boxes();
  it::play_script("type 2 \".dat\"\nclick 3\nanswer 1\nanswer 7\n");
  tvm::create_buffer_file();
  EXPECT_EQ(dir.read("data_dat.buf"), "a.dat\nb.dat\nc.dat\n");
  EXPECT_EQ(dir.read("a.dat"), "1 2\n");
  EXPECT_EQ(shown_boxes().size(), 2u);
  // Cancelled: nothing.
  forget_boxes();
  it::play_script("click 4\n");
  tvm::create_buffer_file();
  EXPECT_TRUE(it::script_finished());
  EXPECT_TRUE(shown_boxes().empty());
}

// Switching between picking background points and picking points first offers to save the
// points of the other mode; declined, their slot is given back and the count cleared.
TEST_F(Commands, PickingModesOfferToSaveTheOtherPoints) {
  struct Row {
    int32_t command;
    int32_t tvm::Tavimore_params::*count;
    const char* box;
  };
  const Row rows[] = {{405, &tvm::Tavimore_params::selected_points_number, "Tavimore message: | Save selected points ? | style 36"},
                      {407, &tvm::Tavimore_params::BG_num, " | Save background points ? | style 36"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.command);
    load(1);
    p.Npat = 2;  // the picked points' slot
    p.*r.count = 3;
    forget_boxes();
    it::play_script("answer 7\n");
    run(r.command);
    EXPECT_TRUE(it::script_finished());
    EXPECT_EQ(shown_boxes(), Lines{r.box});
    EXPECT_EQ(p.Npat, 1);
    EXPECT_EQ(p.*r.count, 0);
  }
}

TEST_F(Commands, SelectedPointsGoToTheExtraSlot) {
  load(1);
  p.X(7, 1) = 12.5f, p.Y(7, 1) = 300;
  p.MIC_pattern(1).type = 3;
  int32_t n = 0;
  p.sup_file = false;
  tvm::create_selected_hkl_file(7, n);
  EXPECT_EQ(n, 1);
  EXPECT_FALSE(p.sup);
  EXPECT_EQ(p.X(1, 2), 0);
  p.sup_file = true;
  tvm::create_selected_hkl_file(7, n);
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(p.sup);
  EXPECT_FLOAT_EQ(p.X(2, 2), 12.5f);
  EXPECT_FLOAT_EQ(p.Y(2, 2), 300);
  EXPECT_EQ(p.MIC_pattern(2).color, 255);
  EXPECT_EQ(p.MIC_pattern(2).type, 3);
  // Every slot in use: counted, one message, nothing written past the store.
  load(5);
  p.sup = false;
  n = 0;
  it::play_script("answer 1\n");
  tvm::create_selected_hkl_file(7, n);
  tvm::create_selected_hkl_file(7, n);
  EXPECT_EQ(n, 2);
  EXPECT_FALSE(p.sup);
  EXPECT_EQ(shown_boxes().size(), 1u);
}

TEST_F(Commands, ProgramsStartFromArgumentVectors) {
  fio::ProcessRecorder recorder;
  p.my_editor = "/opt/my editor/ed";
  p.num_edit = 1;
  p.version(1) = "w";
  tvm::edition_fichier("/data/my file.dat");
  ASSERT_EQ(recorder.calls().size(), 1u);
  EXPECT_EQ(recorder.calls()[0].argv, (Lines{"/opt/my editor/ed", "/data/my file.dat"}));
  EXPECT_FALSE(recorder.calls()[0].options.wait);
  // A console program: its arguments asked, then behind the terminal prefix in the data folder.
  p.version(2) = "D";
  p.data_directory = dir.dir().string() + "/";
  p.nb_dos_arg(2) = 1;
  const std::string argument = dir.file("x y.dat", "");
  it::play_script("answer 1 \"" + argument + "\"\n");
  tvm::execute(2, "/bin/prog", "Prog", std::string("in\"; rm -rf x.dat"));
  EXPECT_TRUE(it::script_finished());
  EXPECT_EQ(it::log().of("file").back(), "Select argument 1 for \"/bin/prog\" \"in\"; rm -rf x.dat\":  |  | " +
                                             std::to_string(it::file_must_exist) + " | dir " + p.data_directory.trim());
  ASSERT_EQ(recorder.calls().size(), 2u);
  Lines expected = kit::os::terminal_prefix();
  for (const char* a : {"/bin/prog", "in\"; rm -rf x.dat", "x y.dat"}) expected.push_back(a);
  EXPECT_EQ(recorder.calls()[1].argv, expected);
  EXPECT_EQ(recorder.calls()[1].directory, p.data_directory.trim());
  tvm::open_dos_window();
  EXPECT_EQ(recorder.calls()[2].argv, Lines{kit::os::terminal_prefix().front()});
}

}  // namespace
