// The classic plot program's shell as it starts and ends: the limits and paths found at
// start, the pattern store and its failure report, the start order, the log window and
// file, the start-up screen and the closing procedure.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "classic_plot/utilities/log_window.h"
#include "classic_plot/pattern_io/closing.h"
#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/shell/start.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "kit/core/graphics.h"
#include "kit/core/writers.h"
#include "kit/front_items/drawing.h"
#include "murvlib/tests/scratch_support.h"

namespace {

using murv_test::ScratchDir;
using tvm_test::lines_of;
using tvm_test::slurp;
using tvm_test::Tavimore;
namespace gfx = kit::gfx;
namespace it = kit::items;

const char* const no_tavimore_box =
    "Tavimore message: |  The TAVIMORE/KORVALIN environment variable has not been set or activated (Close Tavimore "
    "and re-open it / Close your Windows and re-open it) | style 0";

// --- limits and paths ------------------------------------------------------------------

struct Limits_case {
  const char* what;
  const char* settings;  // nullptr: no file; "/": a folder in its place (cannot be opened)
  int32_t courbes, points, refl;
};

TEST_F(Tavimore, LimitsFromTheSettingsFileOfTheCurrentFolder) {
  const Limits_case cases[] = {
      {"no settings file", nullptr, 15, 15000, 6000},
      {"a settings file that cannot be opened", "/", 15, 50000, 6000},
      {"the three lines", "[OPTIONS]\n[DIMENSIONS OF ARRAYS]\nMax_Patterns = 20\nMax_Points = 120000 ! x\nMax_Refl = 7000\n",
       20, 120000, 7000},
      {"nothing between = and !", "[Dimensions of arrays]\nMax_Patterns = 20\nMax_Points = ! none\nMax_Refl = 7000\n", 20,
       50000, 7000},
      {"taken by position", "[DIMENSIONS OF ARRAYS]\nMax_Patterns = 20\nMax_Refl = 7000\nMax_Points = 120000\n", 20, 7000,
       120000},
      {"a line without = and an unreadable one", "[DIMENSIONS OF ARRAYS]\n 30 patterns\nMax_Points = 12.5\n", 30, 50000,
       6000},
      {"a commented section line ends the search", "! dimensions of arrays\n[DIMENSIONS OF ARRAYS]\nMax_Patterns = 20\n", 15,
       50000, 6000},
      {"no section: the defaults, not zeros", "[OPTIONS]\nlog_file = y\n", 15, 50000, 6000},
      {"fewer than five slots and limits below one", "[DIMENSIONS OF ARRAYS]\nMax_Patterns = 3\nMax_Points = 0\nMax_Refl = -4\n",
       15, 50000, 6000},
  };
  for (const Limits_case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir("tvm_limits", true);
    if (c.settings) dir.file(std::string(c.settings) == "/" ? "tavimore.set/" : "tavimore.set", c.settings);
    tvm::reset_tavimore_params();
    it::play_script("answer 1\n");  // the box of the missing TAVIMORE
    tvm::read_dimensions();
    EXPECT_TRUE(it::script_finished());
    const tvm::Tavimore_params& p = tvm::tavimore_params();
    EXPECT_FALSE(p.tavimore_getenv);
    EXPECT_EQ(p.tavimore_file_setup.trim(), "tavimore.set");
    EXPECT_EQ(p.data_directory.trim(), "c:\\");
    EXPECT_EQ(p.wdicvol04_file_setup.trim(), "");
    EXPECT_EQ((std::vector<int32_t>{p.MaxCourbes, p.MaxPoints, p.MaxRefl}),
              (std::vector<int32_t>{c.courbes, c.points, c.refl}));
  }
  EXPECT_EQ(boxes(), std::vector<std::string>(std::size(cases), no_tavimore_box));
}

TEST_F(Tavimore, KorvalinIsNotTheProgramsFolder) {
  // KORVALIN alone: the box of the missing TAVIMORE, and neither tavimore.dir nor tavimore.set
  // of KORVALIN's folder is read (the working folder has none).
  ScratchDir dir("tvm_korvalin", true);
  dir.file("kv/tavimore.set", "[DIMENSIONS OF ARRAYS]\nMax_Patterns = 8\nMax_Points = 900\nMax_Refl = 70\n");
  dir.file("kv/tavimore.dir", "/data/\n");
  dir.file("work/", "");
  std::filesystem::current_path(dir.path("work"));
  tvm::reset_tavimore_params();
  ::setenv("KORVALIN", dir.path("kv").c_str(), 1);
  it::play_script("answer 1\n");
  tvm::read_dimensions();
  EXPECT_TRUE(it::script_finished());
  const tvm::Tavimore_params& p = tvm::tavimore_params();
  EXPECT_TRUE(p.korvalin_getenv);
  EXPECT_FALSE(p.tavimore_getenv);
  EXPECT_TRUE(p.tavimore_path_name.blank());
  EXPECT_EQ(p.tavimore_file_setup.trim(), "tavimore.set");
  EXPECT_EQ(p.data_directory.trim(), "c:\\");
  EXPECT_EQ(p.MaxCourbes, 15);
  EXPECT_EQ(boxes(), std::vector<std::string>{no_tavimore_box});

  // A TAVIMORE that names no folder is set all the same: no box, and nothing is found there.
  tvm::reset_tavimore_params();
  ::setenv("TAVIMORE", dir.path("gone").c_str(), 1);
  tvm::read_dimensions();
  EXPECT_TRUE(tvm::tavimore_params().tavimore_getenv);
  EXPECT_EQ(tvm::tavimore_params().tavimore_file_setup.trim(), dir.path("gone") + "/tavimore.set");
  EXPECT_EQ(tvm::tavimore_params().MaxCourbes, 15);
  EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(Tavimore, DirectoryFileGivesTheDataDirectory) {
  ScratchDir dir("tvm_paths", true);
  dir.file("home/", "");
  const std::string home = dir.path("home");
  dir.file("home/tavimore.dir", "  D:\\data\nlast.dat\n   1\n");
  dir.file("home/tavimore.set", "[DIMENSIONS OF ARRAYS]\nMax_Patterns = 8\nMax_Points = 900\nMax_Refl = 70\n");
  dir.file("home/wtreor90.ini", "");
  // A trailing separator on TAVIMORE changes nothing.
  for (const std::string& tavimore : {home, home + "/", home + "\\"}) {
    SCOPED_TRACE(tavimore);
    tvm::reset_tavimore_params();
    ::setenv("TAVIMORE", tavimore.c_str(), 1);
    ::setenv("KORVALIN", "/opt/korvalin/", 1);
    tvm::read_dimensions();
    const tvm::Tavimore_params& p = tvm::tavimore_params();
    EXPECT_TRUE(p.tavimore_getenv && p.korvalin_getenv);
    EXPECT_EQ(p.korvalin_path_name.trim(), "/opt/korvalin");
    EXPECT_EQ(p.tavimore_path_name.trim(), home);
    EXPECT_EQ(p.tavimore_dir.trim(), home + "/tavimore.dir");
    EXPECT_EQ(p.data_directory.trim(), "D:\\data\\");
    // D:\data\tavimore.set does not exist: the one of the TAVIMORE folder, and its limits.
    EXPECT_EQ(p.tavimore_file_setup.trim(), home + "/tavimore.set");
    EXPECT_EQ(p.MaxCourbes * 10000 + p.MaxPoints, 80900);
    EXPECT_EQ(p.wdicvol04_file_setup.trim(), home + "/wdicvol04.ini");
    EXPECT_EQ(p.wtreor90_file_setup.trim(), home + "/wtreor90.ini");
  }
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Tavimore, DirectoryFileThatIsEmptyOrCannotBeOpened) {
  ScratchDir dir("tvm_dir_file", true);
  ::setenv("TAVIMORE", dir.dir().c_str(), 1);
  dir.file("tavimore.dir", "");
  tvm::read_dimensions();
  EXPECT_EQ(tvm::tavimore_params().data_directory.trim(), "c:\\");
  EXPECT_EQ(tvm::tavimore_params().tavimore_file_setup.trim(), dir.path("tavimore.set"));

  std::filesystem::remove(dir.path("tavimore.dir"));
  dir.file("tavimore.dir/", "");
  it::play_script("answer 1\n");
  EXPECT_EQ(exit_status_of([] { tvm::read_dimensions(); }), 1);
  EXPECT_EQ(boxes().back(),
            "Tavimore message: |  Tavimore.dir file can not be open: please check the file properties !! | style 0");
}

// --- the store -------------------------------------------------------------------------

TEST_F(Tavimore, StoreIsAllocatedClearedAndReleased) {
  tvm::Tavimore_params& p = tvm::tavimore_params();
  p.MaxCourbes = 5, p.MaxPoints = 40, p.MaxRefl = 30;
  tvm::allocate_arrays();
  tvm::allocate_tmp_arrays();
  p.X(40, 5) = 7.0f;
  p.user_progr_name(3) = "mine";
  // A second allocation starts again from zeros and blanks.
  tvm::allocate_arrays();
  EXPECT_EQ(p.X.extent(1) * 100 + p.X.extent(2), 4005);
  for (float v : p.X.flat()) ASSERT_EQ(v, 0.0f);
  for (float v : p.Y.flat()) ASSERT_EQ(v, 0.0f);
  EXPECT_TRUE(p.user_progr_name(3).blank());
  EXPECT_EQ(p.vecteur_k.extent(1) * 100 + p.vecteur_k.extent(2), 1664);
  EXPECT_EQ(p.H_ref.extent(1), 30);
  EXPECT_EQ(p.tmp_int.extent(1), 40);
  p.sigY.allocate_extents({40, 1});
  tvm::deallocate_arrays();
  EXPECT_FALSE(p.X.allocated() || p.data_file.allocated() || p.sigY.allocated() || p.user_file_name.allocated());
  EXPECT_TRUE(p.tmp_X.allocated());  // the work arrays have their own allocation
  tvm::deallocate_arrays();
  EXPECT_FALSE(p.X.allocated());
}

TEST_F(Tavimore, FailedAllocationReportsReleasesAndEnds) {
  tvm::Tavimore_params& p = tvm::tavimore_params();
  p.MaxCourbes = 5, p.MaxPoints = 40, p.MaxRefl = 30;
  tvm::allocate_tmp_arrays();
  tvm::fail_allocation_of("X");
  it::play_script("answer 1\n");
  EXPECT_EQ(exit_status_of([] { tvm::allocate_arrays(); }), 1);
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Tavimore message: memory allocation: | ! Problem to allocate memory for "
                                               "\"X\" array: Program will be stop! | style 0"}));
  EXPECT_FALSE(p.data_file.allocated() || p.nombre_de_points.allocated() || p.X.allocated() || p.tmp_X.allocated());
}

// --- the start order -------------------------------------------------------------------

TEST_F(Tavimore, StartOrderWindowLogHeaderAndQuit) {
  ScratchDir dir("tvm_start", true);
  // No TAVIMORE: its box first; the settings file of the working folder turns the log on
  // (the log beside it); the command line names a file that is not there, which it refuses;
  // then the window, the Exit command and the quit question.
  dir.file("tavimore.set", "LOG FILE\n Y\n");
  it::play_script("answer 1\nanswer 1\nclose\nanswer 6\n");
  EXPECT_EQ(tvm::tavimore_main({"a.dat", "1"}), 0);
  EXPECT_TRUE(it::script_finished());
  ASSERT_GE(boxes().size(), 2u);
  EXPECT_EQ(boxes()[0], no_tavimore_box);
  EXPECT_EQ(boxes()[1], "Tavimore WARNING: |  ==> a.dat does not exist in the current directory | style 0");
  const tvm::Tavimore_params& p = tvm::tavimore_params();
  EXPECT_TRUE(p.log_file);
  // The window opened on the menu tree, both toolbars and the six-field status bar.
  EXPECT_TRUE(tvm::menu_tree_defined());
  EXPECT_NE(tvm::menu_module().powder_toolbar[0].command, 0);
  EXPECT_NE(tvm::menu_module().single_crystal_toolbar[0].command, 0);
  EXPECT_EQ(p.nb_status_in_status_bar, 6);
  EXPECT_EQ(p.MaxPoints, 50000);  // a settings file without its dimensions section
  EXPECT_TRUE(p.X.allocated() && p.tmp_X.allocated());
  EXPECT_EQ(it::log().of("window").front(), std::string("open ") + tvm::main_window_title);
  EXPECT_EQ(boxes().back(), "Tavimore message:  | Do you really want to quit Tavimore? | style 36");
  // The header, then the quit lines (the same fixed clock).
  const std::string header = slurp(KV_TEST_DATA + "/log_header.txt");
  const std::string log = slurp(dir.path("tavimore.log"));
  EXPECT_EQ(log, header + " \n > Quit Tavimore\n  Date: 05/03/2026     Time: 09:04:07\n \n");
  // The window shows the lines without the file's leading blank: a frame of 43 characters.
  const std::vector<std::string> shown = lines_of(it::text_window_contents(p.log_file_window));
  ASSERT_GE(shown.size(), 10u);
  EXPECT_EQ(shown[2], " " + std::string(42, '*'));
  for (std::size_t i = 2; i < 8; ++i) EXPECT_EQ(shown[i].size(), 43u) << shown[i];
  EXPECT_EQ(shown[9], " Date: 05/03/2026     Time: 09:04:07");
  EXPECT_EQ(exits, (std::vector<int32_t>{0}));
}

TEST_F(Tavimore, StartWithoutASettingsFileLeavesTheLogOff) {
  ScratchDir dir("tvm_start_quiet", true);
  ::setenv("TAVIMORE", dir.dir().c_str(), 1);
  // No settings file: the log stays off.
  it::play_script("close\nanswer 6\n");
  EXPECT_EQ(tvm::tavimore_main({}), 0);
  EXPECT_FALSE(dir.has("tavimore.log"));
}

// The command line loaded a file: it opens the window and runs it itself, once; the main
// routine opens no other.
TEST_F(Tavimore, FileFromTheCommandLineOpensItsOwnWindow) {
  ScratchDir dir("tvm_start_file", true);
  ::setenv("TAVIMORE", dir.dir().c_str(), 1);
  const std::string data = dir.file("x.xy", slurp(KV_TEST_DATA + "/patterns/fmt1.xy"));
  auto main_windows = [] {
    const std::vector<std::string> w = it::log().of("window");
    return std::count(w.begin(), w.end(), std::string("open ") + tvm::main_window_title);
  };
  it::play_script("close\nanswer 6\n");
  EXPECT_EQ(tvm::tavimore_main({data, "1"}), 0);
  EXPECT_TRUE(it::script_finished());
  EXPECT_EQ(main_windows(), 1);
  EXPECT_EQ(tvm::tavimore_params().Npat, 1);
  EXPECT_EQ(tvm::tavimore_params().nombre_de_points(1), 40);
}

// --- the log -------------------------------------------------------------------------

TEST_F(Tavimore, LogLinesInTheFileAndTheWindow) {
  ScratchDir dir("tvm_log", true);
  tvm::Tavimore_params& p = tvm::tavimore_params();
  p.log_file = true;
  p.log_file_name = dir.path("tavimore.log");
  tvm::write_log_file("");
  tvm::write_log_file("> Open pattern file   ");
  tvm::write_log_file("  indented");
  const int32_t first = p.log_file_window;
  EXPECT_EQ(slurp(dir.path("tavimore.log")), " \n \n > Open pattern file\n   indented\n");
  EXPECT_EQ(it::text_window_contents(first), " \n \n> Open pattern file\n  indented");
  // Closed by the user: the next line opens it again.
  it::destroy_window(first);
  tvm::write_log_file("again");
  EXPECT_NE(p.log_file_window, first);
  EXPECT_TRUE(it::window_exists(p.log_file_window));
  EXPECT_EQ(it::text_window_contents(p.log_file_window), "again");
  EXPECT_EQ(it::log().of("window"), (std::vector<std::string>{"open Log file:", "close Log file:", "open Log file:"}));
  // A log file that cannot be opened leaves the window's log going.
  p.log_file_name = dir.path("missing/tavimore.log");
  tvm::write_log_file("window only");
  EXPECT_EQ(it::text_window_contents(p.log_file_window), "again\nwindow only");
}

TEST_F(Tavimore, StartScreenHasThreeCentredTransparentLines) {
  tvm::Tavimore_params& p = tvm::tavimore_params();
  p.back_text_color = 0x0000FF;
  it::MainWindowSpec spec;
  spec.title = "Tavimore";
  spec.paint = [](it::Window w) { tvm::introduction_proc(w); };
  spec.brush = it::make_brush(0xFFFFFF);
  const it::Window w = it::open_main_window(spec);
  // A picture for people: TVM_SCREENSHOT names the PNG file to write.
  if (const char* shot = std::getenv("TVM_SCREENSHOT"))
    std::ofstream(shot, std::ios::binary) << kit::gfx::write_png(it::window_pixels(w));
  std::vector<const gfx::Command*> texts;
  for (const gfx::Command& c : it::window_list(w).commands) {
    EXPECT_NE(c.kind, gfx::CmdKind::Polygon);  // no background behind the texts
    if (c.kind == gfx::CmdKind::Text) texts.push_back(&c);
  }
  ASSERT_EQ(texts.size(), 3u);
  const std::vector<std::string> expected = {"Tavimore,", "a graphic tool for powder diffraction", "[Version: Sept. 2012] "};
  const double tops[] = {0.3, 0.5, 0.7};
  const int32_t styles[] = {gfx::text_style::italic | gfx::text_style::bold,
                            gfx::text_style::italic | gfx::text_style::bold, gfx::text_style::bold};
  const it::Surface s = it::begin_direct(w);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(expected[i]);
    EXPECT_EQ(texts[i]->text, expected[i]);
    EXPECT_EQ(texts[i]->style.colour, 0x0000FF);
    EXPECT_EQ(texts[i]->font_style, styles[i]);
    // The anchor is the baseline (drawing lists count y from the bottom): below the line's
    // top, within its height.
    const double baseline = 1 - texts[i]->pts[0].y;
    EXPECT_GT(baseline, tops[i]);
    EXPECT_LT(baseline, tops[i] + texts[i]->size * 1.5);
    it::set_font(s, it::make_font("Calibri", i == 0 ? 50 : i == 1 ? 20 : 16, styles[i]));
    const double width = it::text_extent(s, expected[i]).first;
    EXPECT_NEAR(texts[i]->pts[0].x, 0.5 - width / 2, 1e-6);
  }
  it::end_direct(s);
}

// --- closing ---------------------------------------------------------------------------

struct Quit_case {
  const char* what;
  bool skip_question;
  int32_t answer;        // to the quit question (none when skipped)
  const char* selected;  // the last file chosen
  bool tavimore_set;     // TAVIMORE path known
  int32_t npat;
  bool log_on;
  bool quits;
  const char* directory_file;  // nullptr: not written
  bool last_pgf;               // last.pgf written in the program's folder
};

TEST_F(Tavimore, ShutdownCheck) {
  const Quit_case cases[] = {
      {"No keeps the window open", false, 7, "", true, 2, true, false, nullptr, false},
      {"Yes with no file chosen", false, 6, "", true, 0, false, true, "/data/\n", false},
      {"no question, a file chosen", true, 0, "/data/run/a.xy", true, 3, true, true, "/data/run/\na.xy\n  10\n", true},
      {"TAVIMORE unknown", true, 0, "/data/run/a.xy", false, 1, false, true, nullptr, false},
  };
  for (const Quit_case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir("tvm_quit", true);
    dir.file("bragg.hkl", "x");
    dir.file("info.hkl", "x");
    tvm::reset_tavimore_params();
    tvm_test::clear_recorded_calls();
    exits.clear();
    tvm::Tavimore_params& p = tvm::tavimore_params();
    // The store and fonts as the start leaves them: the last plot is saved from them.
    p.MaxCourbes = 5, p.MaxPoints = 10, p.MaxRefl = 10;
    tvm::allocate_arrays();
    tvm::init_param();
    p.tavimore_file_setup = "";
    tvm::read_tavimore_set(0);
    p.fenetre_principale = 1;
    p.skip_exit_message = c.skip_question;
    p.scroll_name.selected = c.selected;
    p.Num_file_format = 10;
    p.data_directory = "/data/";
    p.tavimore_path_name = c.tavimore_set ? dir.dir().string() : "";
    p.Npat = c.npat + 2;  // and the slots of the two point lists, given back when declined
    p.BG_num = c.quits ? 4 : 0;
    p.selected_points_number = 1;
    p.log_file = c.log_on;
    p.log_file_name = dir.path("tavimore.log");
    // The quit question, then both point lists declined.
    std::string answers = c.skip_question ? "" : "answer " + std::to_string(c.answer) + "\n";
    if (c.quits) answers += "answer 7\nanswer 7\n";
    it::play_script(answers);
    const std::size_t boxes_before = boxes().size();
    int32_t result = -1;
    bool ended = false;
    try {
      result = tvm::shutdown_check(1);
    } catch (const fio::ProgramStop&) {
      ended = true;
    }
    EXPECT_TRUE(it::script_finished());
    EXPECT_EQ(ended, c.quits);
    EXPECT_EQ(p.click_on_ok, c.quits);
    if (!c.quits) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(boxes().size(), boxes_before + 1);  // the question only: no point list asked
      EXPECT_TRUE(dir.has("bragg.hkl"));
      continue;
    }
    EXPECT_EQ(exits, (std::vector<int32_t>{0}));
    const std::vector<std::string> all = boxes();
    ASSERT_GE(all.size(), 2u);
    const std::vector<std::string> shown(all.end() - 2, all.end());
    EXPECT_EQ(shown, (std::vector<std::string>{" | Save background points ? | style 36",
                                               "Tavimore message: | Save selected points ? | style 36"}));
    EXPECT_EQ(dir.has("last.pgf"), c.last_pgf);
    EXPECT_EQ(dir.has("tavimore.dir"), c.directory_file != nullptr);
    if (c.directory_file) {
      EXPECT_EQ(dir.read("tavimore.dir"), c.directory_file);
    }
    // Files of these names that the run did not write are the user's: the quit leaves them.
    EXPECT_EQ(dir.read("bragg.hkl"), "x");
    EXPECT_EQ(dir.read("info.hkl"), "x");
    EXPECT_EQ(dir.has("tavimore.log") ? dir.read("tavimore.log") : "",
              c.log_on ? " \n > Quit Tavimore\n  Date: 05/03/2026     Time: 09:04:07\n \n" : "");
  }
}

TEST_F(Tavimore, ShutdownOfAnotherWindowAsksNothing) {
  ScratchDir dir("tvm_quit_other", true);
  tvm::tavimore_params().fenetre_principale = 1;
  EXPECT_EQ(exit_status_of([] { tvm::shutdown_check(2); }), 0);
  EXPECT_TRUE(boxes().empty());
}

}  // namespace
