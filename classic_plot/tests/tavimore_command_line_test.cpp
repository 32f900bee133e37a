// The command line (one table of starts: what is loaded, the boxes, whether the window runs)
// and the command files run headless, keyword by keyword, with the store after each file.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "classic_plot/shell/command_line.h"
#include "classic_plot/records/menu_module.h"
#include "classic_plot/shell/start.h"
#include "classic_plot/shell/menus.h"
#include "classic_plot/tests/tavimore_pattern_test_support.h"

namespace {

using tvm_test::PatternLoading;
using Lines = std::vector<std::string>;
namespace it = kit::items;

constexpr int32_t returned = -1;  // the start came back to the main routine

class CommandLine : public PatternLoading {
 protected:
  void SetUp() override {
    PatternLoading::SetUp();
    p.log_file = false;
    p.tavimore_path_name = work.dir().string();
  }
  std::string copy(const std::string& fixture_name, const std::string& as) const {
    std::filesystem::copy_file(committed(fixture_name), work.path(as));
    return work.path(as);
  }
  // The start with these arguments: its exit status, or `returned`.
  int32_t start(const std::vector<std::string>& args, const std::string& script) {
    it::play_script(script);
    int32_t status = returned;
    try {
      tvm::ligne_commande(args);
    } catch (const fio::ProgramStop&) {
      status = exits.empty() ? -2 : exits.back();
    }
    EXPECT_TRUE(it::script_finished()) << "steps left in: " << script;
    return status;
  }
  static int main_windows_opened() {
    int n = 0;
    for (const std::string& w : it::log().of("window")) n += w == std::string("open ") + tvm::main_window_title;
    return n;
  }
  static bool window_opened() { return main_windows_opened() > 0; }
  // A new kit and store for the next start.
  void fresh() {
    it::finish();
    it::start();
    tvm::reset_menu_module();
    start_store(15, 15000);
    p.tavimore_path_name = work.dir().string();
    p.Num_file_format = 0;
    // The quit of an earlier start saved its plot there.
    std::filesystem::remove(work.path("last.pgf"));
    exits.clear();
  }

  tvm::Tavimore_params& p = store();
  murv_test::ScratchDir work{"tvm_command_line", true};
};

TEST_F(CommandLine, StartsFromTheArguments) {
  const std::string xy = copy("fmt1.xy", "q.xy"), dat = copy("fmt1.xy", "q.dat"), f5 = copy("fmt5.dat", "f5.dat");
  const std::string xrdml = copy("quartz.xrdml", "QUARTZ.XRDML");
  work.file("list.buf.txt", "q.xy\nq.dat\n");
  work.file("bad.buf", "q.xy\nmissing.xy\n");
  work.file("job.cmd", "FILE q.xy 1\nSAVE_AS_XY\n");
  const std::string quit = "close\nanswer 6\n";
  struct Row {
    std::vector<std::string> args;
    std::string script;
    int32_t status;      // exit status, or returned
    std::string box;     // the first box, "" for none
    int32_t format;      // Num_file_format after the start
    int32_t npat;        // patterns loaded
    bool window;         // the plot window ran
  };
  const std::string missing_last = "Tavimore WARNING: |  ==> " + work.path("last.pgf") +
                                   " does not exist in the current directory | style 0";
  const std::vector<Row> rows = {
      {{}, "", returned, "", 0, 0, false},
      {{xy}, quit, 0, "", 1, 1, true},
      {{dat}, "answer 1\n", returned,
       "Tavimore WARNING: | !! Undetermined format !! (complete the line [MY COMMAND LINE DEFAULT FORMATS] in "
       "tavimore.set)  | style 0",
       0, 0, false},
      {{xrdml}, quit, 0, "", 13, 1, true},
      {{"5", f5}, quit, 0, "", 5, 1, true},
      {{f5, "5"}, quit, 0, "", 5, 1, true},
      {{f5, "5", "3"}, quit, 0, "", 5, 1, true},
      {{xy, "300"}, "answer 1\n", returned, "Tavimore message:  | ! Erroneous Tavimore format number ! | style 0", 0,
       0, false},
      {{"noext"}, "answer 1\n", returned, "Tavimore message:  | ! No extension in the data file name ! | style 0", 0,
       0, false},
      {{"last"}, "answer 1\n", returned, missing_last, 0, 0, false},
      {{"list.buf.txt", "1"}, quit, 0, "", 1, 2, true},
      {{"bad.buf", "1"}, "answer 1\n", returned,
       "Tavimore message: | ! ERROR OPENING THE missing.xy FILE ! (No such file or directory) | style 0", 1, 0, false},
      {{"job.cmd"}, "", 0, "", 1, 1, false},
  };
  for (const Row& r : rows) {
    const std::string what = r.args.empty() ? "(none)" : r.args.front() + (r.args.size() > 1 ? " ..." : "");
    fresh();
    p.data_directory = work.dir().string() + "/";
    p.my_cmd_line_default_format_dat = 0;
    EXPECT_EQ(start(r.args, r.script), r.status) << what;
    const Lines b = boxes();
    if (r.window) {
      ASSERT_FALSE(b.empty()) << what;
      EXPECT_EQ(b.back(), "Tavimore message:  | Do you really want to quit Tavimore? | style 36") << what;
    }
    EXPECT_EQ(b.empty() || r.window ? "" : b.front(), r.box) << what;
    EXPECT_EQ(p.Num_file_format, r.format) << what;
    EXPECT_EQ(p.Npat, r.npat) << what;
    EXPECT_EQ(window_opened(), r.window) << what;
    if (r.status == returned) {
      EXPECT_FALSE(p.run_Tavimore_by_command_line) << what;
    }
  }
}

TEST_F(CommandLine, WhatTheStartSetsOnTheWay) {
  const std::string xrdml = copy("quartz.xrdml", "QUARTZ.XRDML"), f5 = copy("fmt5.dat", "f5.dat");
  // The extension in capitals gives the XRDML reader; the name keeps its case.
  start({xrdml}, "close\nanswer 6\n");
  EXPECT_TRUE(p.PAN_file.XRDML && !p.PAN_file.UDF && !p.PAN_file.CSV && !p.PAN_file.JCP);
  EXPECT_EQ(p.scroll_name.pattern.trim(), xrdml);
  // A third number, the pattern to show, is taken with the format: the file loads.
  fresh();
  start({f5, "5", "3"}, "close\nanswer 6\n");
  EXPECT_EQ(p.Num_file_format, 5);
  EXPECT_GT(p.nombre_de_points(1), 0);
  // "last" names the program directory's plot file.
  fresh();
  start({"LASTING"}, "answer 1\n");
  EXPECT_EQ(p.current_file_name.trim(), work.path("last.pgf"));
  EXPECT_EQ(p.scroll_name.pgf.trim(), work.path("last.pgf"));
  // The quit of a start saves the plot; "last" then loads it.
  fresh();
  copy("fmt1.xy", "again.xy");
  EXPECT_EQ(start({"again.xy"}, "close\nanswer 6\n"), 0);
  ASSERT_TRUE(work.has("last.pgf"));
  const std::string saved = work.read("last.pgf");
  fresh();
  work.file("last.pgf", saved);
  EXPECT_EQ(start({"last"}, "close\nanswer 6\n"), 0);
  EXPECT_EQ(p.Npat, 1);
  EXPECT_EQ(p.nombre_de_points(1), 40);
  EXPECT_TRUE(window_opened());
  // A command file named on the command line runs and the program ends without a window.
  fresh();
  copy("fmt1.xy", "q.xy");
  work.file("Job.CMD", "FILE q.xy 1\nSAVE_AS_XY\n");
  EXPECT_EQ(start({"Job.CMD"}, ""), 0);
  EXPECT_TRUE(p.run_tavimore_by_command_file);
  EXPECT_TRUE(work.has("q_xy.XY"));
  EXPECT_FALSE(window_opened());
}

TEST_F(CommandLine, WordsOfALine) {
  const std::vector<std::pair<std::string, Lines>> cases = {
      {"  FILE  /data/run.xy,1", {"FILE", "/data/run.xy", "1"}},
      {"FILE \"C:\\my data\\run,2.xy\" 1", {"FILE", "C:\\my data\\run,2.xy", "1"}},
      {"plot\t40 20  ", {"plot", "40", "20"}},
      {"a,,b", {"a", "b"}},
      {"   ", {}},
      // A doubled quote inside quotes is one quote of the name, as the buffer files write it.
      {"file \"a \"\"b\"\".xy\",1", {"file", "a \"b\".xy", "1"}},
      {"\"\"\"q\"\"\" \"\"", {"\"q\"", ""}},
  };
  for (const auto& [line, words] : cases) EXPECT_EQ(tvm::command_words(line), words) << line;
  EXPECT_EQ(tvm::command_line_text({"/tmp/my file.xy", "5"}), "\"/tmp/my file.xy\" 5");
  // Each argument comes back whole: blanks, commas and quotes in it.
  for (const Lines& arguments : {Lines{"/tmp/my file.xy", "5"}, Lines{"run,2.xy", "1"}, Lines{"a \"b\" c.xy"},
                                 Lines{"o\"clock.xy", "1", "2"}})
    EXPECT_EQ(tvm::command_words(tvm::command_line_text(arguments)), arguments) << tvm::command_line_text(arguments);
}

TEST_F(CommandLine, FormatNumbersFromExtensionsAndRanges) {
  const std::vector<std::pair<std::string, int32_t>> extensions = {
      {"a.xy", 1}, {"a.INT", 1}, {"a.sim", 2}, {"a.dql", 9}, {"a.cpi", 12}, {"a.udf", 13}, {"a.txt", 15},
      {"a.spc", 16}, {"a.3t2", 52}, {"a.mpd", 53}, {"a.00", 54}, {"a.plv", 100}, {"a.pat", 103}, {"a.gra", 104},
      {"a.cif", 105}, {"a.plg", 106}, {"a.mic", 201}, {"a.WHP", 202}, {"a.ass", 203}, {"a.pgf", -1}, {"a.xyy", -2},
      {"a.seq", -10}, {"a.uxd", 56}, {"a.prf", 101}, {"a.dat", 3}, {"a.unknown", 77}, {"noext", 77},
  };
  p.my_cmd_line_default_format_uxd = 56;
  p.my_cmd_line_default_format_prf = 101;
  p.my_cmd_line_default_format_dat = 3;
  for (const auto& [name, format] : extensions) {
    int32_t f = 77;
    tvm::get_numero_format(name, f);
    EXPECT_EQ(f, format) << name;
  }
  EXPECT_TRUE(p.file_type.PLV);
  int32_t f = 0;
  tvm::get_numero_format("a.asc", f);
  EXPECT_TRUE(p.RIGAKU_file.ASC && !p.RIGAKU_file.TXT);
  tvm::get_numero_format("a.uxd", f);
  EXPECT_TRUE(p.BAXS_file.UXD && !p.BAXS_file.DQL);
  for (const auto& [format, valid] : std::vector<std::pair<int32_t, bool>>{
           {-3, false}, {-2, true}, {-1, true}, {0, false}, {1, true}, {16, true}, {17, false}, {50, false}, {51, true},
           {57, true}, {58, false}, {99, false}, {100, true}, {106, true}, {107, false}, {201, true}, {204, true},
           {205, false}}) {
    bool ok = !valid;
    tvm::test_format(format, ok);
    EXPECT_EQ(ok, valid) << format;
  }
  // Beyond every range: the message and the error; between the ranges nothing is loaded.
  it::play_script("answer 1\n");
  bool error = false;
  tvm::lecture_fichier_cmd(300, error);
  EXPECT_TRUE(error);
  EXPECT_EQ(boxes().back(), "Tavimore message:  | ! Erroneous format in command line ! | style 0");
  error = false;
  p.Lecture_ok = true;
  tvm::lecture_fichier_cmd(80, error);
  EXPECT_FALSE(error || p.Lecture_ok);
  float a = 40, b = 20;
  tvm::permut_real(a, b);
  EXPECT_EQ(std::make_pair(a, b), std::make_pair(20.0f, 40.0f));
}

// --- command files ---------------------------------------------------------------------

class CommandFiles : public CommandLine {
 protected:
  void SetUp() override {
    CommandLine::SetUp();
    tvm::menu_definition();  // a fit sets the items of the fitted profile
    data = copy("fmt1.xy", "Run One.xy");
    p.run_Tavimore_by_command_line = p.run_tavimore_by_command_file = true;
  }
  // Runs a command file of these lines after a FILE line that loads the 40 points of fmt1.xy.
  void run(const std::string& lines, const std::string& script = "", bool with_file = true) {
    const std::string text = (with_file ? "FILE \"" + data + "\" 1\n" : std::string()) + lines;
    work.file("job.cmd", text);
    tvm_test::clear_recorded_calls();
    it::play_script(script);
    tvm::run_command_file(work.path("job.cmd"));
    EXPECT_TRUE(it::script_finished()) << "steps left for: " << lines;
  }
  // The calls recorded: the redraws asked for.
  static Lines calls() { return tvm_test::recorded_calls(); }

  std::string data;
};

TEST_F(CommandFiles, FileLoadsAndSetsTheRange) {
  run("! a comment of many words: one two three four five six seven eight nine ten eleven\n", "", false);
  run("file \"" + data + "\",1\n", "", false);
  EXPECT_EQ(p.Npat, 1);
  EXPECT_EQ(p.nombre_de_points(1), 40);
  EXPECT_EQ(p.data_file(1).name.trim(), data);
  EXPECT_FLOAT_EQ(p.Theta_ini, 10.0f);
  EXPECT_FLOAT_EQ(p.Theta_fin, 11.95f);
  EXPECT_FLOAT_EQ(p.zoom_Xmin, 10.0f);
  EXPECT_FLOAT_EQ(p.zoom_Xmax, 11.95f);
  EXPECT_NEAR(p.Theta_step, 0.05f, 1e-6);
  EXPECT_EQ(p.num_file_on_screen, 1);
  EXPECT_EQ(p.last_file, 1);
  EXPECT_EQ(p.fichier_reduit.trim(), "Run One.xy");
  EXPECT_EQ(p.data_directory.trim(), work.dir().string() + "/");
  // Format before the name; a second FILE adds a pattern; lines ended the Windows way.
  run("FILE 1 \"" + data + "\"\r\nMULTIPLY_Y 2\r\n");
  EXPECT_EQ(p.Npat, 3);
  EXPECT_FLOAT_EQ(p.Y(1, 3), 200.0f);
  // A pattern of one point has no step.
  work.file("one.xy", "10.5 100\n");
  run("FILE one.xy 1\n", "", false);
  EXPECT_EQ(p.Theta_step, 0.0f);
  EXPECT_FLOAT_EQ(p.zoom_Xmin, 10.5f);
  // A blank first line ends the file at once.
  run("\nFILE \"" + data + "\" 1\n", "", false);
  EXPECT_EQ(p.Npat, 4);
  // A pattern in a folder of 340 characters: its FILE line, longer than 256, is read whole.
  std::filesystem::path deep = work.dir() / "jobs";
  while (deep.string().size() < 340) deep /= "a_folder_of_the_job";
  std::filesystem::create_directories(deep);
  const std::string far = (deep / "Run One.xy").string();
  std::filesystem::copy_file(data, far);
  run("FILE \"" + far + "\" 1\n", "", false);
  EXPECT_EQ(p.Npat, 5);
  EXPECT_EQ(p.data_file(5).name.trim(), far);
  EXPECT_EQ(p.data_directory.trim(), deep.string() + "/");
}

TEST_F(CommandFiles, FileRefusalsEndTheProcessing) {
  const std::string after = "MULTIPLY_Y 2\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"FILE only_a_name.xy\n", "Tavimore message: |  ! Error reading 'FILE' arguments in " + work.path("job.cmd") +
                                    " ! | style 0"},
      {"FILE \"" + data + "\" 300\n", "Tavimore message:  | ! Erroneous Tavimore format number ! | style 0"},
      {"FILE missing.xy 1\n",
       "Tavimore WARNING: |  ==> missing.xy does not exist in the current directory | style 0"},
      {"SHIFT_X 1 2 3 4 5 6 7 8 9 10 11\n", "Tavimore message |  Too much arguments in the commandSHIFT_X !! | style 0"},
  };
  for (const auto& [line, box] : cases) {
    start_store(15, 15000);
    run(line + after, "answer 1\n");
    EXPECT_EQ(boxes().back(), box) << line;
    EXPECT_FLOAT_EQ(p.Y(1, 1), 100.0f) << line;  // the line after it did not run
  }
  std::filesystem::remove(work.path("job.cmd"));
  it::play_script("answer 1\n");
  tvm::run_command_file(work.path("job.cmd"));
  EXPECT_EQ(boxes().back(), "Tavimore message:  | ! " + work.path("job.cmd") +
                                " command file does not exist ! (No such file or directory) | style 0");
}

TEST_F(CommandFiles, ShiftsOffsetsScalesAndWavelength) {
  struct Case {
    std::string line;
    Lines calls;
    std::function<void()> check;
    std::string script = "";
  };
  const std::vector<Case> cases = {
      {"SHIFT_X -0.1", {}, [&] { EXPECT_FLOAT_EQ(p.shift_x, -0.1f); }},
      // A second copy of the pattern moves by the shift, the first stays.
      {"FILE \"" + data + "\" 1\nshift_x 0.1", {}, [&] {
         EXPECT_FLOAT_EQ(p.X(1, 1), 10.0f);
         EXPECT_FLOAT_EQ(p.X(1, 2), 10.1f);
       }},
      {"SHIFT_Y abc", {}, [&] { EXPECT_EQ(p.shift_y, 0.0f); }},
      {"OFFSET_Y 2.5", {}, [&] {
         EXPECT_FLOAT_EQ(p.offset_y, 2.5f);
         EXPECT_FLOAT_EQ(p.Y(1, 1), 102.5f);
       }},
      {"OFFSET_X 0.000001", {}, [] {}},
      {"MULTIPLY_Y bad", {}, [&] { EXPECT_FLOAT_EQ(p.Y(1, 1), 99900.0f); }},
      {"MULTIPLY_X 2", {}, [&] { EXPECT_FLOAT_EQ(p.X(40, 1), 23.9f); }},
      {"MULTIPLY_X 0", {}, [&] { EXPECT_FLOAT_EQ(p.X(40, 1), 11.95f); }},
      {"WAVE 0.0005", {}, [&] { EXPECT_FLOAT_EQ(p.longueur_d_onde(1), 1.540598f); }},
      {"WAVE 1.2", {}, [&] { EXPECT_FLOAT_EQ(p.longueur_d_onde(1), 1.2f); }},
      {"WAVE", {}, [&] { EXPECT_FLOAT_EQ(p.longueur_d_onde(1), 1.540598f); }},
      // The single-peak fits run on the range given (or drawn) and write their listing beside
      // the data; the convergence is announced.
      {"FIT_SINGLE_PEAK 11 10.5", {},
       [&] {
         float from = 0, to = 0;
         for (const std::string& l : tvm_test::lines_of(work.read("Run One_PF.OUT"))) {
           if (l.rfind(" => 2Theta(init)    :", 0) == 0) from = std::stof(l.substr(21));
           if (l.rfind(" => 2Theta(fin )    :", 0) == 0) to = std::stof(l.substr(21));
         }
         EXPECT_GE(from, 10.5f);
         EXPECT_LE(to, 11.0f);
         EXPECT_LT(from, to);
       },
       "answer 1\n"},
      {"FIT_SINGLE_DOUBLET_MO", {}, [&] { EXPECT_FLOAT_EQ(p.alpha1, p.wave_mo_Ka.Ka1); }, "answer 1\n"},
      // The normalisation refuses a file that is not a multi-scan UXD file.
      {"NORM_UXD", {},
       [&] {
         EXPECT_EQ(boxes().back(), "Tavimore message: constant time normalization | This routine is adapted for UXD "
                                   "files containing several scans | style 0");
       },
       "answer 1\n"},
      {"TRANSF_2THETA_TO_D\nTRANSF_D_2THETA\nTRANSF_D_TO_2THETA\nTRANSF_S_STL",
       {},
       [&] {
         // To d and back, then 1/d read as sin(theta)/lambda: the abscissae halved.
         EXPECT_EQ(p.X_space, 1);
         EXPECT_FLOAT_EQ(p.X(1, 1), 5.0f);
       }},
      // The export after a conversion takes every point in the new space: the range goes
      // with the abscissae (10 to 11.95 degrees at 1.540598 A are 8.838 to 7.400 A).
      {"TRANSF_2THETA_TO_D\nSAVE_AS_XY", {}, [&] {
         const Lines xy = tvm_test::lines_of(work.read("Run One_xy.XY"));
         ASSERT_EQ(xy.size(), 6u + 40u);
         EXPECT_NEAR(std::stof(xy[6]), 8.8382f, 2e-4f);
         EXPECT_NEAR(std::stof(xy.back()), 7.4000f, 2e-4f);
         std::filesystem::remove(work.path("Run One_xy.XY"));
       }},
      // The reset empties the store: the export after it has nothing to write.
      {"RESET\nSAVE_AS_XY", {}, [&] {
         EXPECT_EQ(p.Npat, 0);
         EXPECT_FALSE(work.has("Run One_xy.XY"));
       }},
  };
  for (const Case& c : cases) {
    start_store(15, 15000);
    p.X_space = 1;
    run(c.line + "\n", c.script);
    EXPECT_EQ(calls(), c.calls) << c.line;
    c.check();
  }
}

TEST_F(CommandFiles, ExportsNeedAFile) {
  run("SAVE_AS_XY\nSAVE_AS_INSTRM_0\nBITMAP\nPLOT\n", "", false);
  EXPECT_TRUE(calls().empty());
  EXPECT_FALSE(work.has("Run One_xy.XY"));
  EXPECT_FALSE(work.has("Run One.BMP"));
  EXPECT_FALSE(window_opened());
  run("SAVE_AS_XY\nSAVE_AS_INSTRM_0\n");
  const Lines xy = tvm_test::lines_of(work.read("Run One_xy.XY"));
  ASSERT_EQ(xy.size(), 6u + 40u);
  EXPECT_EQ(xy[6], "    10.0000      100.");
  const Lines instrm0 = tvm_test::lines_of(work.read("Run One_INSTRM0.dat"));
  EXPECT_EQ(instrm0[5].substr(0, 45), "      10.000000       0.067241      11.950000");
  // The bitmap and PostScript exports draw the plot in the window first, without a loop.
  run("BMP\nEPS\n");
  EXPECT_TRUE(calls().empty());
  EXPECT_TRUE(work.has("Run One.BMP"));
  EXPECT_TRUE(work.has("Run One.EPS"));
  EXPECT_TRUE(p.orientation_paysage);
  EXPECT_EQ(main_windows_opened(), 1);
}

TEST_F(CommandFiles, BitmapAndPostScriptFilesBesideTheData) {
  tvm::set_redraw_hook(tvm::dessin);
  run("BITMAP\nPOSTSCRIPT\n");
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(work.read("Run One.BMP").substr(0, 2), "BM");
  EXPECT_EQ(work.read("Run One.EPS").substr(0, 4), "%!PS");
}

TEST_F(CommandFiles, PlotRunsTheWindowUntilItIsClosed) {
  // On a display with KIT_SHOT_DIR set, a picture of the window for a person to look at.
  const bool shots = std::getenv("KIT_SHOT_DIR") != nullptr;
  run("PLOT 40 20\nMULTIPLY_Y 2\n",
      std::string(shots ? "raise\nshot tavimore_command_file_plot\n" : "") + "close\n");
  EXPECT_EQ(std::make_pair(p.zoom_Xmin, p.zoom_Xmax), std::make_pair(20.0f, 40.0f));
  EXPECT_TRUE(p.focus);
  EXPECT_TRUE(window_opened());
  EXPECT_TRUE(boxes().empty());        // closing asks nothing
  EXPECT_FLOAT_EQ(p.Y(1, 1), 200.0f);  // the file went on after the window closed
  EXPECT_TRUE(exits.empty());
  // An unreadable limit: the line is refused and the range kept.
  start_store(15, 15000);
  run("PLOT 10.2 abc\n", "answer 1\n");
  EXPECT_EQ(boxes().back(), "Tavimore message:  | ! Unreadable X limits in the PLOT command: 10.2 abc ! | style 0");
  EXPECT_FLOAT_EQ(p.zoom_Xmax, 11.95f);
}

}  // namespace
