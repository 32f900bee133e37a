// The plot program's windows as a person sees them: the root window with its menu behind each
// dialog built so far, the dialog opened by the routine that uses it under a script that takes
// a picture of the screen ("shot"). Run on a real display with a window manager (the test
// tavimore_screens_xcb) the pictures go to KIT_SHOT_DIR.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/front_res/window_messages.h"
#include "murvlib/tests/scratch_support.h"
#include "plot/model3d/pelv_3dmodel.h"
#include "plot/calculations/pelv_calculations.h"
#include "plot/detection/pelv_detection.h"
#include "plot/detector2d/pelv_detector2d.h"
#include "plot/dialogs/pelv_dialogs.h"
#include "plot/generic_graphics/pelv_generic_graphics.h"
#include "plot/initialize/pelv_initialize.h"
#include "plot/io/pelv_io_files.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/hklgen/pelv_hklgen.h"
#include "plot/peak_fit/pelv_peak_fit.h"
#include "plot/quick_view/pelv_win_qvprf.h"
#include "plot/preferences/pelv_preferences.h"
#include "plot/root_window/pelv_win_root.h"

// LeakSanitizer calls this hook by its plain C name, so it needs extern "C". It returns one
// suppression per line, and "leak:" followed by a library name drops the leaks whose call stack
// passes through that library, here the fonts, X11 and desktop libraries that a real display
// brings in. The macro below it is defined ahead of the headers that follow, so they can tell that
// the hook exists already.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}
#define PELV_TEST_LSAN_SUPPRESSIONS_GIVEN
#include "plot/state/pelv_calculations_state.h"
#include "plot/state/pelv_detector2d_state.h"
#include "plot/state/pelv_dialogs_state.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_hklgen_state.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_io_files_state.h"
#include "plot/state/pelv_main_state.h"
#include "plot/state/pelv_peak_fit_state.h"
#include "plot/state/pelv_preferences_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_qvprf_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "plot/state/pelv_xspace_state.h"
#include "plot/tests/pelv_program_test_support.h"

namespace {

namespace res = kit::res;

TEST(TavimoreScreens, RootWindowAndFormatDialog) {
  // The program's state lives in global objects such as pelv::root_window and pelv::profile_slots,
  // which tests in one process share. The reset on entry drops what an earlier test left, and the
  // one at the end leaves nothing for the next.
  fio::reset_states(fio::State_Scope::Program);
  res::start(pelv::tavimore_resources());
  res::bind_window_messages();
  // The script is queued before the routine that opens the dialog, because that routine comes back
  // after the dialog is closed and it is the script that closes it. The shot has to come before
  // "click 2", which takes the dialog away.
  res::play_script("shot tavimore_format_dialog\nclick 2\n");
  res::open_main_window("Tavimore-2006", 30001, 900, 600);
  // The window is opened here through the kit and not by the program's own start-up, so the flag
  // that says it is open is set by hand.
  pelv::root_window.window_open = true;
  pelv::startup.Path_Sep = "/";
  // A name without ".xy": the format is asked in dialog 104, which is cancelled.
  pelv::Open_Pattern_Files("/nowhere/pattern.dat");
  // An unfinished script means that a step found no dialog or control to act on. The log's lines
  // are printed on failure to show how far it got.
  EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
  // Cancelling the format question must leave no profile behind.
  EXPECT_EQ(pelv::profile_slots.nperfiles, 0);
  const std::vector<std::string> shots = res::log().of("shot");
  EXPECT_EQ(shots.size(), 1u);
  // A picture is checked for substance and not for content: more than 1000 bytes must have been
  // written. std::filesystem::file_size throws if the file does not exist, which fails the test as
  // well.
  for (const std::string& s : shots) EXPECT_GT(std::filesystem::file_size(s), 1000u) << s;
  res::finish();
  fio::reset_states(fio::State_Scope::Program);
}

// The main window in each 2-D mode with its toolbars and greyed items, for people to look at.
TEST(TavimoreScreens, MainWindowModes) {
  fio::reset_states(fio::State_Scope::Program);
  res::start(pelv::tavimore_resources());
  res::bind_window_messages();
  res::open_main_window("Tavimore-2006", 30001, 900, 600);
  res::status_bar_parts({2500, 1500, 2000, 2000, 2000});
  pelv::root_window.window_open = true;
  // The mode's name chooses both the setter and the name of the picture, so a mode added to the
  // list needs its own line below and a higher count of shots after the loop.
  for (const char* mode : {"none", "single", "multi"}) {
    if (std::string(mode) == "none") pelv::Set_Mode_None();
    if (std::string(mode) == "single") pelv::Set_Mode_Single();
    if (std::string(mode) == "multi") pelv::Set_Mode_Multi();
    res::play_script(std::string("shot tavimore_mode_") + mode + "\n");
    kit::Message m;
    // No dialog loop runs here to play the script, so the test waits for messages itself and drops
    // them. The limit of 100 waits keeps a script that gets stuck from hanging the run; the count
    // of shots after the loop then shows the loss.
    for (int i = 0; i < 100 && !res::script_finished(); ++i) res::wait_message_for(50, m);
  }
  const std::vector<std::string> shots = res::log().of("shot");
  EXPECT_EQ(shots.size(), 3u);
  for (const std::string& s : shots) EXPECT_GT(std::filesystem::file_size(s), 1000u) << s;
  res::finish();
  fio::reset_states(fio::State_Scope::Program);
}

// A calculated profile of two phases as the main window draws it, and dialog 122 over it.
TEST(TavimoreScreens, PrfPlotAndGraphicFormatDialog) {
  fio::reset_states(fio::State_Scope::Program);
  res::start(pelv::tavimore_resources());
  res::bind_window_messages();
  res::open_main_window("Tavimore-2006", 30001, 1000, 700);
  res::status_bar_parts({2500, 1500, 2000, 2000, 2000});
  pelv::root_window.window_open = true;
  pelv::startup.OS_Word = "LINU";
  pelv::startup.Program_Name = "Tavimore-2006";
  pelv::startup.Program_Version = "Version: 0.50";
  // The first slot is filled through references, as if a file had been read into it. Slots, points
  // and reflections are numbered from 1.
  murv::Diffraction_Pattern& p = pelv::profile_slots.Profiles(1);
  pelv::Profile_Info& info = pelv::profile_slots.Profiles_Info(1);
  const int32_t n = 1500;
  murv::Allocate_Diffraction_Pattern(p, n);
  const std::vector<std::pair<float, int32_t>> peaks = {{22.1f, 1}, {31.4f, 1}, {38.8f, 1}, {45.1f, 1}, {50.7f, 1},
                                                        {27.3f, 2}, {36.0f, 2}, {48.2f, 2}};
  for (int32_t i = 1; i <= n; ++i) {
    // With 1500 points the axis runs from 15.0 to 15.0 + 0.03 * 1499 = 59.97, and the sloping
    // background of the next line falls from 200 to about 132.5.
    const float x = 15.0f + 0.03f * float(i - 1);
    float calc = 200.0f - 1.5f * (x - 15.0f);
    // Each peak is a Gaussian exp(-d*d / 0.02), which is a sigma of 0.1 and a full width at half
    // height of about 0.24, or some eight steps of x. The first phase gets peaks of 3000 and the
    // second of 1200, so the two can be told apart in the picture.
    for (const auto& [pos, phase] : peaks) calc += (phase == 1 ? 3000.0f : 1200.0f) * std::exp(
        -(x - pos) * (x - pos) / 0.02f);
    p.x(i) = x;
    p.ycalc(i) = calc;
    // The observed curve is the calculated one with a ripple of up to 25 and 180 more within 0.1
    // of the peak at 31.4. This gives the difference between the two curves something to show,
    // with one clear misfit.
    p.y(i) = calc + 25.0f * std::sin(0.7f * float(i)) + (std::abs(x - 31.4f) < 0.1f ? 180.0f : 0.0f);
  }
  p.npts = n, p.xmin = p.x(1), p.xmax = p.x(n), p.ymin = 130, p.ymax = 3250;
  p.title = "Two phases at 300 K CELL: 5.43 5.43 5.43";
  info.kind = "PRF";
  info.file_name = "two_phases.prf";
  info.nphases = 2;
  info.nrefl = int32_t(peaks.size());
  // Both lists get the bounds 1 to nrefl before they are filled. The vector of peaks counts from
  // 0, so reflection r takes peaks[r - 1]: reflection 6 is the first of phase 2, at 27.3.
  info.ref_pos.allocate({fio::Bounds{1, info.nrefl}});
  info.ref_phase.allocate({fio::Bounds{1, info.nrefl}});
  for (int32_t r = 1; r <= info.nrefl; ++r) {
    info.ref_pos(r) = peaks[std::size_t(r - 1)].first;
    info.ref_phase(r) = peaks[std::size_t(r - 1)].second;
  }
  // The one excluded region, 40 to 42, lies between the peaks at 38.8 and 45.1, so it hides no
  // reflection.
  info.nexcl = 1;
  info.excl_min(1) = 40, info.excl_max(1) = 42;
  pelv::profile_slots.nperfiles = 1;
  pelv::xspace.XAxisTitle = "2Theta(degrees)";
  pelv::xspace.YAxisTitle = "Intensity (arb. units)";
  // The slot, the file count and the axis titles must be complete by now, since the plot is
  // rebuilt from them.
  pelv::Plot_ReMake();
  pelv::Set_Mode_Calculation(3);
  // The points are given after the plot was made and the mode set, so it takes the Refresh_Graph
  // below to bring them to the screen. They lie 8.5 to 24.5 under the calculated background: at x
  // = 16 that is 198.5 against 190, at x = 52 it is 144.5 against 120.
  pelv::calc_lists.bkg_points = {{16, 190}, {25, 170}, {34, 160}, {43, 140}, {52, 120}};
  pelv::Refresh_Graph();
  res::play_script("shot tavimore_prf_plot\n");
  kit::Message m;
  for (int i = 0; i < 100 && !res::script_finished(); ++i) res::wait_message_for(50, m);
  // This second script needs no waiting loop, because Save_Graphic_File opens the dialog and the
  // script is played while it is up. "click 2" cancels it, so no graphic file is asked for.
  res::play_script("shot tavimore_graphic_format_dialog\nclick 2\n");
  pelv::Save_Graphic_File();
  EXPECT_TRUE(res::script_finished());
  const std::vector<std::string> shots = res::log().of("shot");
  EXPECT_EQ(shots.size(), 2u);
  for (const std::string& s : shots) EXPECT_GT(std::filesystem::file_size(s), 1000u) << s;
  res::finish();
  fio::reset_states(fio::State_Scope::Program);
}

// The two detection dialogs, then the main window with the peaks and the background points
// the search found on a pattern of eight peaks.
TEST(TavimoreScreens, DetectionDialogsAndTheirMarks) {
  fio::reset_states(fio::State_Scope::Program);
  res::start(pelv::tavimore_resources());
  res::bind_window_messages();
  res::open_main_window("Tavimore-2006", 30001, 900, 600);
  res::status_bar_parts({2500, 1500, 2000, 2000, 2000});
  pelv::root_window.window_open = true;
  murv::Diffraction_Pattern& p = pelv::profile_slots.Profiles(1);
  murv::Allocate_Diffraction_Pattern(p, 2001);
  // The loop takes its end from p.npts as the allocation left it, 2001, where the profile above
  // sets npts by hand.
  for (int32_t i = 1; i <= p.npts; ++i) {
    const double x = 10.0 + 0.02 * (i - 1);
    double y = 100.0 + 2.0 * x;
    // Eight Gaussians of sigma 0.06 stand at 13, 17 and so on up to 41, with heights from 300 to
    // 1350 in steps of 150. They are 4 apart on an axis from 10 to 50, so none overlaps its
    // neighbour, and the background under them rises from 120 to 200.
    for (int k = 0; k < 8; ++k) y += (300.0 + 150.0 * k) * std::exp(-0.5 * std::pow((x - 13.0 - 4.0 * k) / 0.06, 2));
    p.x(i) = float(x);
    p.y(i) = float(y);
  }
  p.scattering_variable = "2theta";
  p.xmin = p.x(1), p.xmax = p.x(p.npts), p.ymin = 120, p.ymax = 1400;
  pelv::profile_slots.Profiles_Info(1).kind = "DATA";
  pelv::profile_slots.Profiles_Info(1).file_name = "eight_peaks.dat";
  pelv::profile_slots.nperfiles = 1;
  pelv::Plot_ReMake();
  murv_test::ScratchDir dir("pelv_screens_detection", true);  // the search writes its files here
  // The flag starts as true so that the checks below prove that the dialogs cleared it; a flag
  // left untouched would fail.
  bool status = true;
  std::string message;
  // One script serves two dialogs in turn. The first shot and "click 1" are used up by the peak
  // dialog, and the other two lines wait for the background dialog, so the two calls below must
  // stay in this order.
  res::play_script(
      "shot tavimore_peak_detection_dialog\nclick 1\nshot tavimore_background_detection_dialog\nclick 1\n");
  pelv::Set_Mode_Calculation(2);
  pelv::Peak_Detection_Dialog(status, message);
  EXPECT_FALSE(status) << message;
  pelv::Background_Detection_Dialog(status, message);
  EXPECT_FALSE(status) << message;
  // The search must find the eight peaks put into the pattern, with neither a false one on the
  // sloping background nor a loss of the weakest, which is 300 high.
  EXPECT_EQ(pelv::calc_lists.sel_peaks.size(), 8u);
  // The results are kept in pelv::calc_lists, so they can be shown after both searches are done:
  // calculation mode 2 gives the picture of the peaks and mode 3 that of the background points.
  for (int32_t mode : {2, 3}) {
    pelv::Set_Mode_Calculation(mode);
    pelv::Refresh_Graph();
    res::play_script(std::string("shot tavimore_detected_") + (mode == 2 ? "peaks" : "background") + "\n");
    kit::Message m;
    for (int i = 0; i < 100 && !res::script_finished(); ++i) res::wait_message_for(50, m);
  }
  const std::vector<std::string> shots = res::log().of("shot");
  EXPECT_EQ(shots.size(), 4u);
  for (const std::string& s : shots) EXPECT_GT(std::filesystem::file_size(s), 1000u) << s;
  res::finish();
  fio::reset_states(fio::State_Scope::Program);
}

// The parameter dialogs of the indexing-program and propagation-vector search inputs, preset
// from a profile whose title carries a cell and a lattice, each photographed and cancelled.
TEST(TavimoreScreens, PeakFileDialogs) {
  fio::reset_states(fio::State_Scope::Program);
  res::start(pelv::tavimore_resources());
  res::bind_window_messages();
  res::open_main_window("Tavimore-2006", 30001, 900, 600);
  pelv::root_window.window_open = true;
  murv::Diffraction_Pattern& p = pelv::profile_slots.Profiles(1);
  // The dialogs take their presets from the text of this title, the cell after "CELL:" and the
  // lattice after "SPGR:". The profile is given no points, as the peaks come from sel_peaks below.
  p.title = "Ho2BaNiO5 CELL: 3.7589 5.7335 11.2570 90 90 90 SPGR: I";
  p.scattering_variable = "2theta";
  p.lambda1 = 1.5406f;
  pelv::profile_slots.Profiles_Info(1).file_name = "run.xy";
  pelv::profile_slots.nperfiles = 1;
  // Two picked peaks, with the position first in each row, so that there is a list to save in any
  // of the four formats.
  pelv::calc_lists.sel_peaks = {{21.37f, 812.5f, 40.25f}, {28.44f, 1234.75f, 38.5f}};
  for (const char* word : {"DicvolFormat", "ItoFormat", "TreorFormat", "hoskarinFormat"}) {
    res::play_script(std::string("shot tavimore_peaks_") + word + "\nclick 2\n");
    // Both results are declared anew for each format, so "Cancelled" in the check below cannot be
    // left over from the format before.
    bool error = false;
    std::string message;
    pelv::Save_Peaks_File(word, error, message);
    EXPECT_TRUE(res::script_finished());
    EXPECT_EQ(message, "Cancelled");
  }
  const std::vector<std::string> shots = res::log().of("shot");
  EXPECT_EQ(shots.size(), 4u);
  for (const std::string& s : shots) EXPECT_GT(std::filesystem::file_size(s), 1000u) << s;
  res::finish();
  fio::reset_states(fio::State_Scope::Program);
}

// The About box, the sequential-run dialog and the text-editor window over the main window.
TEST(TavimoreScreens, AboutSequentialAndEditor) {
  fio::reset_states(fio::State_Scope::Program);
  res::start(pelv::tavimore_resources());
  res::bind_window_messages();
  res::open_main_window("Tavimore-2006", 30001, 900, 600);
  pelv::root_window.window_open = true;
  pelv::startup.Program_Name = "Tavimore-2006";
  pelv::startup.Program_Version = "Version: 0.50";
  pelv::startup.Program_Date = "June 2012";
  pelv::startup.About_Text1 = "a Powder Diffraction graphic tool";
  pelv::startup.About_Text2 = "for Windows, Linux and MacOS";
  // Stands in for a choice in the menu: it writes the message where the main loop would have put
  // it and calls the root window's handler directly. The record is cleared first, so that no field
  // of an earlier message reaches the handler.
  auto command = [](int32_t c) {
    pelv::main_loop.msg_record = {};
    pelv::main_loop.msg_record.kind = kit::MsgKind::MenuSelect;
    pelv::main_loop.msg_record.value1 = c;
    pelv::ihand_winroot();
  };
  res::play_script("shot tavimore_about_dialog\nclick 1\n");
  command(40018);
  // The fields are filled, the counter moved and the box ticked before the shot, so the picture
  // shows a dialog in use. "click 2" then cancels it and no sequential run is started.
  res::play_script("type 1326 \"runs/job\"\ntype 1407 \"data\"\nspin 1402 25\ncheck 1403\n"
                   "shot tavimore_sequential_dialog\nclick 2\n");
  command(40161);
  // The preference has to be set before command 40107, which is what brings up the editor window.
  pelv::plot_preferences.Internal_Editor = true;
  command(40107);
  // Unlike the two dialogs before it, the editor leaves control with the test once the command
  // returns, so its script is played afterwards and the test waits for the messages itself.
  res::play_script("shot tavimore_text_editor\n");
  kit::Message m;
  while (!res::script_finished()) res::wait_message_for(50, m);
  EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
  const std::vector<std::string> shots = res::log().of("shot");
  EXPECT_EQ(shots.size(), 3u);
  for (const std::string& s : shots) EXPECT_GT(std::filesystem::file_size(s), 1000u) << s;
  res::finish();
  fio::reset_states(fio::State_Scope::Program);
}

// The program started on a .prf file as a user starts it, its main window photographed, and
// Exit answered Yes: the program ends with status 0.
namespace fs = std::filesystem;

// Adds nothing to Program_Test but a suite name of its own. The tests below take the start folder,
// the scratch folder and the run of the whole program from that base.
class TavimoreProgramScreens : public pelv_test::Program_Test {};

TEST_F(TavimoreProgramScreens, StartOnAPrfFileAndExit) {
  // The preferences file and the data file must be in place before run, which starts the program
  // and comes back when it has ended.
  write_preferences(1000, 700);
  // The file is copied into the folder the program starts in, so the bare name on the command line
  // is enough to find it.
  fs::copy_file(pelv_test::fixture("prf/nine_c.prf"), start_ / "nine_c.prf");
  // The script ends with the answer to the Exit question, and without that the program would go on
  // waiting for its user. If the status is not 0, the text the program stopped with is printed.
  EXPECT_EQ(run({"nine_c.prf"}, "shot tavimore_program_main\n" + pelv_test::Exit_Yes), 0) << stop_text_;
  EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
  EXPECT_EQ(pelv::profile_slots.nperfiles, 1);
  const std::vector<std::string> shots = res::log().of("shot");
  // An ASSERT, because shots[0] is read next and must exist.
  ASSERT_EQ(shots.size(), 1u);
  // Without KIT_SHOT_DIR the picture is in the folder the program ran in.
  const fs::path shot = fs::path(shots[0]).is_absolute() ? fs::path(shots[0]) : start_ / shots[0];
  EXPECT_GT(fs::file_size(shot), 1000u);
}

// The quick view over the main window showing a file, its progress dialog 120 and the
// clipboard dialog 128.
TEST_F(TavimoreProgramScreens, QuickViewAndItsDialogs) {
  fio::reset_states(fio::State_Scope::Program);
  res::bind_window_messages();
  res::open_main_window("Tavimore-2006 Version: 0.50-2012", 30001, 900, 600);
  res::status_bar_parts({4500, 1500, 1500, 1500, 1000});
  pelv::root_window.window_open = true;
  pelv::startup.Path_Sep = "/";
  pelv::Set_Mode_None();
  pelv::Draw_Empty_Screen();
  const fs::path dir = scratch_->dir() / "prf";
  // The three files get a folder of their own, so that the quick view, once pointed at it, lists
  // these and nothing else from the scratch folder.
  fs::create_directories(dir);
  for (const char* f : {"cw2_c.prf", "nine_c.prf", "tof9_c.prf"}) fs::copy_file(
      pelv_test::fixture(std::string("prf/") + f), dir / f);
  pelv::Open_QuickView_Window();
  pelv::quickview.QuickViewShown = true;
  // Repaints first, so that the picture shows the present state of the windows, then plays the
  // script and waits for messages until it is done or 100 waits are used up.
  auto shoot = [](const std::string& script) {
    pelv::Repaint_Window();
    res::play_script(script);
    kit::Message m;
    for (int i = 0; i < 100 && !res::script_finished(); ++i) res::wait_message_for(50, m);
  };
  // Taken before a folder is chosen, to show the quick view with nothing in it.
  shoot("shot tavimore_quickview_empty\n");
  // The answer is queued before the handler runs, because the folder is asked for inside
  // ihand_winqvprf. The path is quoted so that a blank in it does not split it.
  res::play_script("answer 1 \"" + dir.string() + "\"\n");
  pelv::main_loop.msg_record = {};
  pelv::main_loop.msg_record.kind = kit::MsgKind::MenuSelect;
  pelv::main_loop.msg_record.value1 = pelv::QV_Select_Directory;
  pelv::ihand_winqvprf();
  shoot("shot tavimore_quickview_file\n");
  // The progress dialog is filled by hand instead of being caught during real work: with a range
  // of 1 to 3 and a value of 2 the bar stands in the middle, as at the second of three files.
  res::load_dialog(pelv::QV_Progress_Dialog);
  res::put_range(pelv::QV_Progress_Bar, 1, 3);
  res::put_value(pelv::QV_Progress_Bar, 2);
  // Shown modeless, so that show_dialog returns and the test can take the picture. The test
  // therefore has to unload the dialog itself before it loads the next.
  res::show_dialog(res::Show::Modeless);
  shoot("shot tavimore_progress_dialog\n");
  res::unload_dialog();
  res::load_dialog(pelv::Clipboard_Dialog);
  // Two rows of an x and a y value, parted by a carriage return and line feed as in Windows text,
  // so the field shows more than one line.
  res::put_text(pelv::Clipboard_Field, "  10.5000      194.50\r\n  12.0000      231.75");
  res::show_dialog(res::Show::Modeless);
  shoot("shot tavimore_clipboard_dialog\n");
  const std::vector<std::string> shots = res::log().of("shot");
  EXPECT_EQ(shots.size(), 4u);
  for (const std::string& s : shots) EXPECT_GT(fs::file_size(s), 1000u) << s;
}

// Each dialog of the calculations on profiles and of the profile list over three loaded
// profiles (one of them a .prf profile with an excluded region), closed after its picture.
TEST(TavimoreScreens, CalculationAndListDialogs) {
  fio::reset_states(fio::State_Scope::Program);
  res::start(pelv::tavimore_resources());
  res::bind_window_messages();
  res::open_main_window("Tavimore-2006", 30001, 900, 600);
  res::status_bar_parts({2500, 1500, 2000, 2000, 2000});
  pelv::root_window.window_open = true;
  pelv::Profile_Slots& s = pelv::profile_slots;
  // Three profiles that can be told apart in the lists: levels of 100, 200 and 300 with a ripple
  // of 50, monitors of 1000, 2000 and 3000, and temperatures of 290, 280 and 270. The third is
  // marked as a .prf profile, so both kinds are present.
  for (int32_t i = 1; i <= 3; ++i) {
    murv::Diffraction_Pattern& p = s.Profiles(i);
    murv::Allocate_Diffraction_Pattern(p, 200);
    for (int32_t k = 1; k <= 200; ++k)
      p.x(k) = 10.0f + 0.1f * float(k), p.y(k) = 100.0f * float(i) + 50.0f * std::sin(0.2f * float(k));
    // Called after the points are written, since the limits depend on them.
    pelv::Set_XY_Limits(p);
    p.monitor = 1000.0f * float(i);
    p.tsample = 300.0f - 10.0f * float(i);
    p.title = "Pattern " + std::to_string(i);
    p.scattering_variable = "2theta";
    s.Profiles_Info(i).kind = i == 3 ? "PRF" : "DATA";
    s.Profiles_Info(i).file_name = "pattern" + std::to_string(i) + (i == 3 ? ".prf" : ".dat");
  }
  s.nperfiles = 3;
  // The regions are put in before the dialogs run, so that the list in dialog 110 has two rows to
  // show.
  pelv::Add_Excluded_Region(1, 10.0f, 12.5f);
  pelv::Add_Excluded_Region(1, 20.0f, 21.25f);
  pelv::open_files.UniformProfiles = true;
  pelv::Set_Mode_Multi();
  pelv::Plot_ReMake();
  // One row for each dialog: its number names the picture and is looked up again after the run,
  // close is the script line that ends it, and run calls the routine that owns it. As run is a
  // plain function pointer, the lambdas in the table cannot capture anything; what they need is
  // declared inside them.
  struct Shot {
    int32_t dialog;
    const char* close;
    void (*run)();
  };
  // Most rows close with "click 2", but dialog 159 closes with control 1533 and dialog 110 with
  // "click 1", so the closing line is part of the row. Dialog 121 is given its limits with the
  // higher one first.
  const std::vector<Shot> shots = {
      {140, "click 2", [] { pelv::Fourier_Smoothing(); }},
      {141, "click 2", [] { bool e; std::string m; pelv::Sum_Average_Profiles(0, e, m); }},
      {139, "click 2", [] { bool e; std::string m; pelv::Difference_Profiles(e, m); }},
      {159, "click 1533", [] { bool e; std::string m; pelv::Multiply_Shift_Profiles(e, m); }},
      {121, "click 2", [] { bool e; std::string m; pelv::Insert_Excluded_Region(12.5f, 10.0f, e, m); }},
      {110, "click 1", [] { pelv::Admin_Excluded_Regions(); }},
      {138, "click 2", [] { pelv::Delete_Profiles(); }},
      {142, "click 2", [] { pelv::Sort_Profiles_Dialog(); }},
      {119, "click 2", [] { pelv::ShowProfile_Config(); }},
      {105, "click 2", [] { bool a, e; std::vector<int32_t> sel; std::string m; pelv::Offset_Align_Profiles(
          a, sel, e, m); }},
      {154, "click 2", [] { bool a, e; std::vector<int32_t> sel; std::string m; pelv::Scale_X_Profiles(
          a, sel, e, m); }},
      {152, "click 2", [] { bool a, e; std::vector<int32_t> sel; std::string m; pelv::Scale_Y_Profiles(
          a, sel, e, m); }},
      {143, "click 2", [] { pelv::profile_slots.ProfilePRFloaded = false; bool e; std::string m; pelv::Shift_Profiles(
          e, m); }},
      {146, "click 2", [] { bool e; std::string m; pelv::Normalize_Monitor_Profiles(e, m); }},
  };
  for (const Shot& shot : shots) {
    // Adds the dialog's number to any failure inside the loop, since the checks are the same lines
    // for every row.
    SCOPED_TRACE(shot.dialog);
    res::play_script("shot tavimore_dialog_" + std::to_string(shot.dialog) + "\n" + shot.close + "\n");
    shot.run();
    EXPECT_TRUE(res::script_finished());
    // The routine must have unloaded its own dialog. One left loaded would still be there when the
    // next row's script starts to click.
    EXPECT_FALSE(res::dialog_loaded(shot.dialog));
  }
  const std::vector<std::string> taken = res::log().of("shot");
  EXPECT_EQ(taken.size(), shots.size());
  for (const std::string& f : taken) EXPECT_GT(std::filesystem::file_size(f), 1000u) << f;
  // The dialogs were closed without being carried out, so deleting, summing and the like must have
  // left the three profiles as they were.
  EXPECT_EQ(s.nperfiles, 3);
  res::finish();
  fio::reset_states(fio::State_Scope::Program);
}

// The two start-value dialogs of the peak fits with three picked peaks (the empty rows of the
// peak grid read-only).
TEST(TavimoreScreens, PeakFitDialogs) {
  fio::reset_states(fio::State_Scope::Program);
  res::start(pelv::tavimore_resources());
  res::bind_window_messages();
  res::open_main_window("Tavimore-2006", 30001, 900, 600);
  pelv::root_window.window_open = true;
  pelv::Fit_State& f = pelv::fit_state;
  // The two background points, at 20 and 40, enclose the peaks set below at 27, 32 and 37.
  f.bck_line(1) = {20.0f, 120.0f, true};
  f.bck_line(2) = {40.0f, 150.0f, true};
  f.lambda1 = 1.5406f, f.lambda2 = 1.5444f, f.ratio = 0.5f;
  f.glb = {0.01f, -0.01f, 0.02f, 0.0f, 0.3f, 0.001f};
  f.tof_dtt1 = 7456.5f;
  f.n_fit_peaks = 3;
  // Each picked peak gets a position, a height of 800, 1600 or 2400 and a width value, with the
  // first two of its six refinement flags set. The other rows of the grid keep their reset state,
  // which is what makes them the empty ones.
  for (int32_t j = 1; j <= 3; ++j) {
    pelv::Fit_Peak& p = f.fit_peaks(j);
    p.pos = 22.0f + 5.0f * float(j), p.inten = 800.0f * float(j), p.shape3 = 0.12f, p.picked = true, p.use = 1;
    p.ref = {1, 1, 0, 0, 0, 0};
  }
  // Starts at 0 because a cancelled dialog reports -1, so the check at the end cannot pass on the
  // starting value.
  int32_t status = 0;
  res::play_script("shot tavimore_peak_fit_cw\nclick 2\n");
  pelv::Fit_CW_Peaks_Dialog(status);
  res::play_script("shot tavimore_peak_fit_tof\nclick 2\n");
  pelv::Fit_TOF_Peaks_Dialog(status);
  EXPECT_TRUE(res::script_finished());
  EXPECT_EQ(status, -1);
  res::finish();
  fio::reset_states(fio::State_Scope::Program);
}

// A constant-wavelength fit of three peaks drawn as the calculated profile with its ticks.
TEST(TavimoreScreens, PeakFitResult) {
  fio::reset_states(fio::State_Scope::Program);
  res::start(pelv::tavimore_resources());
  res::bind_window_messages();
  res::open_main_window("Tavimore-2006", 30001, 900, 600);
  res::status_bar_parts({2500, 1500, 2000, 2000, 2000});
  pelv::root_window.window_open = true;
  // Holds the files of the fit, and must outlive the call of Fit_CW_Peaks below.
  murv_test::ScratchDir dir("tavimore_screens_fit", true);
  murv::Diffraction_Pattern& p = pelv::profile_slots.Profiles(1);
  const int32_t n = 1000;
  murv::Allocate_Diffraction_Pattern(p, n);
  for (int32_t i = 1; i <= n; ++i) {
    const float x = 20.0f + 0.02f * float(i - 1);
    double y = 100.0;
    for (double c : {25.0, 30.0, 35.0}) y += 900.0 * std::exp(-0.5 * std::pow((double(x) - c) / 0.06, 2));
    // The data are three Gaussians of height 900 and sigma 0.06 on a flat background of 100. For
    // sigma the value y itself is stored and not its root, which for counted data is the variance.
    p.x(i) = x, p.y(i) = float(y), p.sigma(i) = float(y);
  }
  p.scattering_variable = "2theta";
  pelv::profile_slots.nperfiles = 1;
  pelv::Set_Mode_Single();
  pelv::Fit_State& f = pelv::fit_state;
  // The ends of the background line lie inside the data, which run from 20.0 to 39.98, and both
  // have the true height of 100. n_bck must agree with the two background values in the parameter
  // list below.
  f.bck_line(1) = {20.5f, 100.0f, true};
  f.bck_line(2) = {39.5f, 100.0f, true};
  f.n_bck = 2;
  f.lambda_ratio = 1.0f;
  f.n_fit_peaks = 3;
  murv::Lsq_State_Vector& vs = pelv::peak_fit.fit_parameters;
  // The starting values in the order the fit reads them: nine common ones, the two background
  // heights, then four for each of the three peaks, 9 + 2 + 3 * 4 = 23. They are a little wrong on
  // purpose: the background starts at 90 and 110 for a true 100, and the peaks at 25.02, 30.03 and
  // 34.97 for 25, 30 and 35.
  const std::vector<float> v = {0, 0, 0, 0, 0, 0.02f, 0, 0.1f, 0, 90, 110, 25.02f, 120, 0, 0, 30.03f, 120, 0, 0,
                                34.97f, 120, 0, 0};
  // One code for each value above, 1 where the fit may change it: a single common value, both
  // backgrounds, and the first two values of each peak, nine in all. The list must be as long as
  // v, since the loop below uses the length of v for both.
  const std::vector<int32_t> r = {0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0};
  for (std::size_t k = 0; k < v.size(); ++k) vs.pv[k] = v[k], vs.code[k] = r[k];
  for (int32_t j = 1; j <= 3; ++j) f.fit_peaks(j).picked = true, f.fit_peaks(j).use = 1;
  pelv::peak_fit.fit_conditions.icyc = 30;
  // Starts at -1, so that the 0 expected after the fit can have come from nowhere but the fit.
  int32_t status = -1;
  res::play_script("");
  pelv::Fit_CW_Peaks("fit.dat", p, status);
  EXPECT_EQ(status, 0);
  res::play_script("shot tavimore_peak_fit_result\n");
  kit::Message m;
  for (int i = 0; i < 100 && !res::script_finished(); ++i) res::wait_message_for(50, m);
  EXPECT_TRUE(res::script_finished());
  res::finish();
  fio::reset_states(fio::State_Scope::Program);
}

// A series of eight scans read from their files: the preferences dialog page by page over
// the multi-profile plot, then the contour map (lines and filled levels), the 3-D view and
// the surface.
TEST(TavimoreScreens, PreferencesPagesAndTheViewsOfASeries) {
  fio::reset_states(fio::State_Scope::Program);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tavimore_series_screens";
  std::filesystem::create_directories(dir);
  // Grows into one script line with the quoted paths of all eight files, because the program asks
  // for files once and takes them as a single choice.
  std::string answer = "answer 1";
  for (int32_t k = 1; k <= 8; ++k) {
    const std::string name = (dir / ("scan" + std::to_string(k) + ".xye")).string();
    std::ofstream out(name);
    out << "Series scan " << k << "\n";
    for (int32_t i = 0; i <= 800; ++i) {
      const double x = 20.0 + 0.05 * i;
      double y = 120.0 - 0.8 * (x - 20.0);
      // The first peak moves up from 28.15 to 29.2 and the third down from 43.9 to 43.2 along the
      // series, while the middle one stays at 36.5. All three grow from 690 to 1320, so the
      // contour map and the 3-D views have a change to show.
      for (double c : {28.0 + 0.15 * k, 36.5, 44.0 - 0.1 * k}) y += (600.0 + 90.0 * k) * std::exp(
          -(x - c) * (x - c) / 0.08);
      // Each row holds x, y and the root of y as its error. The stream is closed at the end of
      // each pass, so the files are complete when the program opens them.
      out << x << " " << y << " " << std::sqrt(y) << "\n";
    }
    answer += " \"" + name + "\"";
  }
  res::start(pelv::tavimore_resources());
  res::bind_window_messages();
  res::open_main_window("Tavimore-2006", 30001, 1000, 700);
  res::status_bar_parts({2500, 1500, 2000, 2000, 2000});
  pelv::root_window.window_open = true;
  pelv::startup.Path_Sep = "/";
  res::play_script(answer + "\n");
  pelv::Open_Pattern_Files("");
  // The test stops here if a file was not read, because the views below are asked for profiles 1
  // to 8.
  ASSERT_EQ(pelv::profile_slots.nperfiles, 8);
  pelv::Plot_ReMake();
  // The dialog comes up on page 2, so that page is photographed first and without a tab step. The
  // loop then goes through the other seven pages.
  std::string script = "shot tavimore_preferences_page_2\n";
  for (int32_t page : {1, 3, 4, 5, 6, 7, 8})
    script += "tab 1075 " + std::to_string(page) + "\nshot tavimore_preferences_page_" + std::to_string(page) + "\n";
  res::play_script(script + "click 2\n");
  pelv::Preferences_Dialog();
  EXPECT_TRUE(res::script_finished());

  const pelv::Graphics_State& s = pelv::graphics_state;
  // Starts as true, so that the assertion below shows that the check really cleared it.
  bool error = true;
  std::string message;
  // The series is checked over the plotted range before any view is drawn, as the contour and 3-D
  // plots need profiles that fit together.
  pelv::Check_Contour_Data(s.PlotXmin, s.PlotXmax, 1, 8, error, message);
  ASSERT_FALSE(error) << message;
  kit::Message m;
  // Pictures of the views need a waiting loop of the test's own, as no dialog is open to play the
  // script.
  const auto shot = [&](const std::string& name) {
    res::play_script("shot " + name + "\n");
    for (int i = 0; i < 100 && !res::script_finished(); ++i) res::wait_message_for(50, m);
  };
  pelv::Set_Mode_Graph2DContour();
  pelv::Plot_Graph2DContour(8, s.PlotXmin, s.PlotXmax, 1, 8);
  shot("tavimore_view_contour_lines");
  // Type 5 turns the lines into filled levels. The data are unchanged, so a refresh is enough and
  // the contour is not set up again.
  pelv::plot_preferences.contour_type = 5;
  pelv::Refresh_Graph();
  shot("tavimore_view_contour_levels");
  pelv::Set_Mode_Graph3D();
  pelv::Plot_Graph3D(8, s.FullXmin, s.FullXmax, s.FullYmin, s.FullYmax, 0, 22);
  shot("tavimore_view_3d");
  pelv::Set_Mode_Graph3DSurf();
  pelv::Plot_Graph3DSurf(30, 22);
  shot("tavimore_view_surface");
  const std::vector<std::string> shots = res::log().of("shot");
  // Eight pages of the preferences and four views.
  EXPECT_EQ(shots.size(), 12u);
  for (const std::string& f : shots) EXPECT_GT(std::filesystem::file_size(f), 1000u) << f;
  res::finish();
  std::filesystem::remove_all(dir);
  fio::reset_states(fio::State_Scope::Program);
}

// The raw-file dialog 158, the numor dialog 182 and the instrument dialog 180 over the root
// window, each cancelled or answered so that nothing is read.
TEST(TavimoreScreens, RawAndNumorDialogs) {
  fio::reset_states(fio::State_Scope::Program);
  res::start(pelv::tavimore_resources());
  res::bind_window_messages();
  res::open_main_window("Tavimore-2006", 30001, 900, 600);
  pelv::root_window.window_open = true;
  pelv::startup.Path_Sep = "/";
  // The dialog is accepted here and not cancelled, which leads on to a question for a file.
  // "answer 1" without a name leaves that question empty, so no data are read.
  res::play_script("shot tavimore_raw_efficiency_dialog\nclick 1\nanswer 1\n");
  pelv::Open_Raw_Data_File("/nowhere/scan.3t2");
  // An entry is selected before the shot so that the picture shows the dialog with a choice made;
  // the cancel that follows drops it. The instrument dialog below is handled in the same way.
  res::play_script("select 1664 2\nshot tavimore_numor_range_dialog\nclick 2\n");
  pelv::Load_Powder_Numors();
  std::string name(4, ' ');
  res::play_script("select 1643 2\nshot tavimore_instrument_dialog\nclick 2\n");
  pelv::Select_Instrument_Dialog(name);
  EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
  EXPECT_EQ(pelv::profile_slots.nperfiles, 0);
  const std::vector<std::string> shots = res::log().of("shot");
  EXPECT_EQ(shots.size(), 3u);
  for (const std::string& f : shots) EXPECT_GT(std::filesystem::file_size(f), 1000u) << f;
  res::finish();
  fio::reset_states(fio::State_Scope::Program);
}

// The generic graphics window: its title screen, the four charts and the curve choice of a
// sequential-results file with the chart made from it.
TEST(TavimoreScreens, GenericGraphicsWindow) {
  fio::reset_states(fio::State_Scope::Program);
  res::start(pelv::tavimore_resources());
  res::bind_window_messages();
  // The root window small and aside, so that the generic window (opened at 0, 0) shows whole.
  res::open_main_window("Tavimore-2006", 30001, 400, 300);
  res::place_main_window(1150, 650);
  pelv::root_window.window_open = true;
  pelv::init_configure();  // the program's name and version on the title screen
  pelv::startup.Path_Sep = "/";
  pelv::Default_Graph_Preferences();
  murv_test::ScratchDir dir("pelv_generic_screens");
  // Builds the text of a chart file: the head, then for each of n curves a block between "{/" and
  // "/}" with its title, its options and 12 points. The points come from the caller's function,
  // given the curve and the point number, both from 1. The 12 in N_POINTS and in the loop must
  // stay equal.
  auto curves = [](const std::string& head, int n, auto point) {
    std::string t = head;
    for (int c = 1; c <= n; ++c) {
      t += "{/ Curve " + std::to_string(c) + "\nmarker\nerrbar\nlegend\nN_POINTS 12\n";
      for (int i = 1; i <= 12; ++i) t += point(c, i) + "\n";
      t += "/}\n";
    }
    return t;
  };
  const std::string polyline = dir.file(
      "lines.gdf", curves("TITLE Two damped waves\nN_PLOTS 2\nLEGEND_X Time (s)\nLEGEND_Y Amplitude\n", 2,
                          [](int c, int i) {
                            // Curve 1 is a sine and curve 2 a cosine, both damped from 0.86 of
                            // full height at the first point to 0.17 at the twelfth. The constant
                            // 0.1 written after y gives the error bars their length.
                            const double y = std::exp(-0.15 * i) * (c == 1 ? std::sin(0.8 * i) : std::cos(0.8 * i));
                            return std::to_string(i) + " " + std::to_string(y) + " 0.1";
                          }));
  // The remainder makes uneven bars between 1 and 11 without random numbers, so the picture is the
  // same on every run: curve 1 starts with (7 + 5) % 11 + 1 = 2 and goes on with (14 + 5) % 11 + 1
  // = 9.
  const std::string histogram = dir.file(
      "bars.gdf", curves("TITLE Counts per month\nN_PLOTS 2\nPLOT_TYPE HISTOGRAM\nLEGEND_X Month\nLEGEND_Y Counts\n",
                         2, [](int c, int i) { return std::to_string(i) + " " +
                                              std::to_string((i * 7 + c * 5) % 11 + 1); }));
  // The second number goes from 30 to 360 in twelve steps, one full turn, while the first grows
  // with the point. Curve 2 grows twice as fast, so the two spirals lie apart.
  const std::string polar = dir.file(
      "polar.gdf", curves("TITLE Spirals\nN_PLOTS 2\nPLOT_TYPE polar\n", 2,
                          [](int c, int i) { return std::to_string(i * c) + " " + std::to_string(30 * i); }));
  // The four shares, 45, 30, 15 and 10, add up to 100. Each row carries its label after the
  // numbers.
  const std::string pie = dir.file("pie.gdf",
                                   "TITLE Phases\nN_PLOTS 1\nPLOT_TYPE piechart\n{/\nN_POINTS 4\n0 45 PbSO4\n0 30 PbO\n"
                                   "0 15 Pb\n0 10 other\nlegend\n/}\n");
  const std::string series = std::string(KV_TEST_DATA) + "/generic/pbso4_series.seq";
  // Everything goes into one script, because Generic_Graphics_Main runs its own loop and does not
  // return until the last menu step ends it.
  std::string script = "shot tavimore_generic_title\n";
  for (const auto& [file, shot] : std::vector<std::pair<std::string, std::string>>{
           {polyline, "polyline"}, {histogram, "histogram"}, {polar, "polar"}, {pie, "pie"}})
    script += "menu 40200 window 1\nanswer 1 \"" + file + "\"\nshot tavimore_generic_" + shot + "\n";
  // The series file goes through the curve choice before it is drawn: cells are clicked in the two
  // grids, the dialog is photographed and accepted, and the chart made from the choice is
  // photographed in turn. Menu item 40205 then ends the window's loop.
  script += "menu 40203 window 1\nmenu 40200 window 1\nanswer 1 \"" + series +
            "\"\nclick 1633 1,1\nclick 1634 1,2\nclick 1634 1,8\nclick 1634 5,8\nshot "
            "tavimore_generic_sequential_dialog\nclick 1\n"
            "shot tavimore_generic_sequential\nmenu 40205 window 1\n";
  res::play_script(script);
  pelv::Generic_Graphics_Main();
  EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
  // A message box would mean that the program objected to one of the files, even if a picture was
  // still taken.
  EXPECT_TRUE(res::log().of("box").empty()) << testing::PrintToString(res::log().of("box"));
  const std::vector<std::string> shots = res::log().of("shot");
  // The title screen, four charts, the curve choice and the chart of the series.
  EXPECT_EQ(shots.size(), 7u);
  for (const std::string& f : shots) EXPECT_GT(std::filesystem::file_size(f), 1000u) << f;
  res::finish();
  fio::reset_states(fio::State_Scope::Program);
}

}  // namespace

namespace {

// The set-up of the HKL generation, the cell dialog stopped and running, and the marks of a
// cubic cell over a pattern.
TEST(TavimoreScreens, HklGenDialogsAndMarks) {
  fio::reset_states(fio::State_Scope::Program);
  res::start(pelv::tavimore_resources());
  res::bind_window_messages();
  res::open_main_window("Tavimore-2006", 30001, 1000, 700);
  res::status_bar_parts({2500, 1500, 2000, 2000, 2000});
  pelv::root_window.window_open = true;
  murv::Diffraction_Pattern& p = pelv::profile_slots.Profiles(1);
  const int32_t n = 3000;
  murv::Allocate_Diffraction_Pattern(p, n);
  for (int32_t i = 1; i <= n; ++i) {
    const float x = 20.0f + 0.03f * float(i - 1);
    p.x(i) = x;
    p.y(i) = 100.0f;
    // These are the first six reflections of a face-centred cubic cell of 4.05 at the wavelength
    // 1.5406. For 1 1 1, d = 4.05 / sqrt(3) = 2.338, sin(theta) = 1.5406 / (2 * 2.338) = 0.3295,
    // and 2theta = 38.47. With the cell and the space group set below, the marks should therefore
    // stand on the peaks.
    for (const float pos : {38.47f, 44.72f, 65.09f, 78.22f, 82.43f, 99.07f})
      p.y(i) += 2000.0f * std::exp(-(x - pos) * (x - pos) / 0.02f);
  }
  p.npts = n, p.xmin = p.x(1), p.xmax = p.x(n), p.ymin = 100, p.ymax = 2100;
  p.scattering_variable = "2theta";
  p.lambda1 = 1.5406f;
  pelv::profile_slots.Profiles_Info(1).file_name = "aluminium.dat";
  pelv::profile_slots.nperfiles = 1;
  pelv::xspace.PresentXspace = "2theta";
  pelv::xspace.XAxisTitle = "2Theta(degrees)";
  pelv::xspace.YAxisTitle = "Intensity (arb. units)";
  pelv::Plot_ReMake();
  pelv::hklgen.hklgen_cell = {4.05f, 4.05f, 4.05f, 90, 90, 90};
  // The space group is typed and the set-up accepted, which leads on to the cell dialog.
  res::play_script("type 1424 \"F m -3 m\"\nshot tavimore_hklgen_setup\nclick 1\n");
  pelv::HKL_Gen_Command();
  // The cell dialog stays open after the command has returned, and the loop below depends on that.
  ASSERT_TRUE(pelv::hklgen.hklgen_open);
  // Control 1437 sets the dialog running and 1438 stops it. In between, the spin step changes a
  // value while it runs, and "click 2" closes the dialog.
  res::play_script("shot tavimore_hklgen_stopped\nclick 1437\nspin 1426 10\nshot tavimore_hklgen_running\n"
                   "click 1438\nclick 2\n");
  kit::Message m;
  for (int i = 0; i < 400; ++i) {
    // No message within the wait is the moment to ask whether the script is done. Asking here and
    // not after each message lets the messages still in the queue, such as that of the last click,
    // be handled first.
    if (!res::wait_message_for(50, m)) {
      if (res::script_finished()) break;
      continue;
    }
    // The handler reads its message from this global record and not from an argument. Messages of
    // other windows are put there too but are not passed on.
    pelv::main_loop.msg_record = m;
    if (m.win == pelv::HklGen_Dialog) pelv::HKL_Gen_Handler();
  }
  EXPECT_FALSE(pelv::hklgen.hklgen_open);
  // The count of reflections outlives the dialog, so it can be checked after closing.
  EXPECT_GT(pelv::hklgen.hklgen_nref, 0);
  const std::vector<std::string> shots = res::log().of("shot");
  EXPECT_EQ(shots.size(), 3u);
  for (const std::string& s : shots) EXPECT_GT(std::filesystem::file_size(s), 1000u) << s;
  res::finish();
  fio::reset_states(fio::State_Scope::Program);
}

// The detector viewer: its title page, then a numor's frame as a contour image of custom
// bands with the toolbar attached, the 3-D surface of a zone, and its omega scan; closed
// with its close box.
TEST(TavimoreScreens, DetectorViewer) {
  fio::reset_states(fio::State_Scope::Program);
  res::start(pelv::tavimore_resources());
  res::bind_window_messages();
  res::open_main_window("Tavimore-2006", 30001, 900, 600);
  res::status_bar_parts({2500, 1500, 2000, 2000, 2000});
  pelv::root_window.window_open = true;
  pelv::Default_Graph_Preferences();
  pelv::startup.Program_Name = "Tavimore-2006";
  pelv::Detector2D_Open();
  pelv::Detector_Viewer_State& v = pelv::detector_viewer;
  // The script names the viewer by its window number, which is known once Detector2D_Open has run,
  // so it cannot be written earlier. The answer after the close step replies to the question that
  // closing brings up.
  res::play_script("shot tavimore_detector_title_page\nclose " + std::to_string(v.viewer_window) + "\nanswer 1\n");
  pelv::Detector2D_Loop();

  // The loop above ended with the viewer closed, so it is opened afresh. What a numor file would
  // supply is then filled in by hand: a detector of 32 by 32 pixels with coordinates from 1 to 32.
  pelv::Detector2D_Open();
  const int32_t n = 32;
  v.det_nx = v.det_ny = n, v.det_npix = n * n;
  v.instrument_name = "D9";
  v.image.allocate({fio::Bounds{1, n}, fio::Bounds{1, n}});
  for (int32_t i = 1; i <= n; ++i) v.pix_x.push_back(float(i)), v.pix_y.push_back(float(i));
  v.view_x1 = v.view_y1 = 1, v.view_x2 = v.view_y2 = float(n);
  v.sxtal_numors.resize(1);
  murv::SXTAL_Numor& num = v.sxtal_numors[0];
  murv::Init_SXTAL_Numor(num, 4, n * n, 20);
  num.numor = 4242;
  for (int32_t f = 1; f <= 20; ++f) {
    // The brightness follows the frame number f: full at frame 10, exp(-1.25) = 0.29 at frame 5
    // and almost nothing at frame 20. This gives the omega scan a single peak.
    const float peak = std::exp(-0.05f * float((f - 10) * (f - 10)));
    float total = 0;
    for (int32_t j = 1; j <= n; ++j)
      for (int32_t i = 1; i <= n; ++i) {
        const float r2 = float((i - 15) * (i - 15) + (j - 18) * (j - 18));
        const float c = 5.0f + 900.0f * peak * std::exp(-r2 / 12.0f);
        // The pixels of a frame are stored in one column, with i running fastest and counting from
        // 1. The centre of the spot, i = 15 and j = 18, is entry 17 * 32 + 15 = 559.
        num.counts((j - 1) * n + i, f) = c;
        total += c;
      }
    // The sum over the frame's 1024 pixels, kept beside the counts as the third value of that
    // frame.
    num.frame_values(3, f) = total;
  }
  // current_numor is the place in the list of numors, counted from 1, while display_numor is the
  // numor's own number. Frame 10 is the one in which the spot is brightest.
  v.current_numor = 1, v.display_numor = 4242, v.current_frame = 10, v.frame_count = 20;
  pelv::plot_preferences.contour_type = 5;
  pelv::plot_preferences.contour_granularity = 12;
  res::put_toolbar(v.viewer_window, 1, pelv::Viewer_Toolbar);
  pelv::Refresh_Detector_View();
  // The 3-D surface of a zone round the peak, in its own window and loop.
  v.zone_x1 = 5, v.zone_x2 = 28, v.zone_y1 = 6, v.zone_y2 = 30;
  // The number of this window goes into the script below, so the window is opened first.
  // Plot_Detector_Surface3D runs until the script closes it and must then leave -1 in gl_window,
  // so that a closed window is not used again.
  v.gl_window = res::open_gl_window("3D Plot", 220, 280);
  res::play_script("shot tavimore_detector_surface\nclose " + std::to_string(v.gl_window) + "\n");
  pelv::Plot_Detector_Surface3D();
  EXPECT_EQ(v.gl_window, -1);
  // v is a reference to the global state, so this reads the number of the viewer opened the second
  // time and not that of the one already closed. Toolbar item 40190 changes from the contour to
  // the omega scan between the two shots.
  res::play_script("shot tavimore_detector_contour\ntoolbar 40190 window " + std::to_string(v.viewer_window) +
                   "\nshot tavimore_detector_omega_scan\nclose " + std::to_string(v.viewer_window) + "\nanswer 1\n");
  pelv::Detector2D_Loop();
  EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
  EXPECT_EQ(v.display_mode, 1);
  const std::vector<std::string> shots = res::log().of("shot");
  EXPECT_EQ(shots.size(), 4u);
  for (const std::string& f : shots) EXPECT_GT(std::filesystem::file_size(f), 1000u) << f;
  res::finish();
  fio::reset_states(fio::State_Scope::Program);
}

}  // namespace

namespace {

// Six profiles of one x range whose peak moves along the series, on the main window in "multi".
void load_series() {
  // Each profile has the same 400 values of x, from 20.0 to 59.9, so the six can be put together
  // into one surface.
  for (int32_t k = 1; k <= 6; ++k) {
    murv::Diffraction_Pattern& p = pelv::profile_slots.Profiles(k);
    const int32_t n = 400;
    murv::Allocate_Diffraction_Pattern(p, n);
    for (int32_t i = 1; i <= n; ++i) {
      // The centre c moves from 32 for the first profile to 42 for the sixth. The smaller peak at
      // 45 stays where it is and gives the eye a fixed mark.
      const float x = 20.0f + 0.1f * float(i - 1), c = 30.0f + 2.0f * float(k);
      p.x(i) = x;
      p.y(i) = 100.0f + 1000.0f * std::exp(-(x - c) * (x - c) / 2.0f) + 400.0f * std::exp(-(x - 45) * (x - 45) / 0.5f);
    }
    p.npts = n, p.xmin = p.x(1), p.xmax = p.x(n), p.ymin = 100, p.ymax = 1500;
    p.scattering_variable = "2theta";
    p.title = "Series at " + std::to_string(280 + 10 * k) + " K";
    pelv::profile_slots.Profiles_Info(k).file_name = "series" + std::to_string(k) + ".dat";
    pelv::profile_slots.Profiles_Info(k).kind = "DATA";
  }
  // Set after the slots are filled and before Plot_ReMake, which draws as many profiles as this
  // says.
  pelv::profile_slots.nperfiles = 6;
  pelv::xspace.PresentXspace = "2theta";
  pelv::xspace.XAxisTitle = "2Theta(degrees)";
  pelv::xspace.YAxisTitle = "Intensity (arb. units)";
  pelv::Plot_ReMake();
}

// The 3-D model view of the series with each of its dialogs, its picture saved as PNG, and
// the profile player over the same series.
TEST(TavimoreScreens, ModelViewAndPlayer) {
  fio::reset_states(fio::State_Scope::Program);
  res::start(pelv::tavimore_resources());
  res::bind_window_messages();
  res::open_main_window("Tavimore-2006", 30001, 1000, 700);
  res::status_bar_parts({2500, 1500, 2000, 2000, 2000});
  pelv::root_window.window_open = true;
  pelv::startup.Program_Name = "Tavimore-2006";
  pelv::startup.Program_Version = "Version: 0.50";
  pelv::startup.OS_Word = "LINU";
  load_series();
  bool error = true;
  std::string message;
  // The range of 20 to 60 takes in every point of the series, and the profiles 1 to 6 are all
  // those loaded.
  pelv::Check_Contour_Data(20, 60, 1, 6, error, message);
  ASSERT_FALSE(error) << message;
  murv_test::ScratchDir scratch("pelv_model3d_screens");
  // The saved picture goes beside the screen pictures when there is a folder for them.
  const char* shot_dir = std::getenv("KIT_SHOT_DIR");
  // An unset and an empty KIT_SHOT_DIR are treated alike, and the picture then goes to the scratch
  // folder, which lasts until the end of the test and so is still there for the checks.
  const std::string png = shot_dir && *shot_dir ? std::string(shot_dir) + "/tavimore_model3d_saved.png"
                                                : (scratch.dir() / "model.png").string();
  // Every menu step opens a dialog of the model view, and the click after its shot closes it
  // before the next step. The save step also answers the file question with the kind, the path and
  // the page. The last item, 40041, ends the view, without which Model3D_Main would not return.
  res::play_script("shot tavimore_model3d\nmenu 40047 window 1\nspin 1265 30\nshot tavimore_model3d_obs\nclick 1257\n"
                   "menu 40046 window 1\nshot tavimore_model3d_light\nclick 1257\n"
                   "menu 40062 window 1\nshot tavimore_model3d_scaling\nclick 2\n"
                   "menu 40078 window 1\nshot tavimore_model3d_info\nclick 1\n"
                   "menu 40066 window 1\nshot tavimore_model3d_about\nclick 1\n"
                   "menu 40032 window 1\ncheck 1022\nclick 1\nanswer 1 png \"" + png + "\" a4 landscape\n"
                   "menu 40041 window 1\n");
  pelv::Model3D_Main();
  EXPECT_TRUE(res::script_finished());
  EXPECT_TRUE(res::log().of("box").empty()) << testing::PrintToString(res::log().of("box"));
  // An ASSERT, since file_size in the next check would throw for a file that is not there.
  ASSERT_TRUE(std::filesystem::exists(png));
  EXPECT_GT(std::filesystem::file_size(png), 1000u);
  // Leaving the model view must bring the main window back to the mode the series was in.
  EXPECT_EQ(pelv::Graphic_Mode(), "multi");

  // Two clicks on 1354 take the player from frame 1 to frame 3, which is checked below, and 1351
  // closes it after the picture.
  res::play_script("click 1354\nclick 1354\nshot tavimore_play\nclick 1351\n");
  pelv::Play_Profiles();
  EXPECT_EQ(pelv::play_state.frame, 3);
  const std::vector<std::string> shots = res::log().of("shot");
  // Six pictures from the model view and one from the player. The saved PNG is not counted,
  // because it was written by the program and not by a "shot" step.
  EXPECT_EQ(shots.size(), 7u);
  for (const std::string& s : shots) EXPECT_GT(std::filesystem::file_size(s), 1000u) << s;
  res::finish();
  fio::reset_states(fio::State_Scope::Program);
}

}  // namespace
