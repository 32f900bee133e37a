// Sequential refinements from the plot program: the numbering and the run through the
// refinement program's stand-in (argument vector, script, control file kept and restored,
// joined files), then the readers of the parameter, reflection, distance and microstructure
// files the stand-in writes in the refinement program's layouts.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "classic_plot/sequential/sequential.h"
#include "classic_plot/records/menu_module.h"
#include "classic_plot/shell/menus.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "murvlib/tests/scratch_support.h"
#include "runtime/process.h"

namespace {

using tvm_test::lines_of;
using tvm_test::slurp;
using tvm_test::Tavimore;
namespace it = kit::items;
using Lines = std::vector<std::string>;

// The title of the last dialog opened.
std::string last_dialog() {
  // Dialog entries in the kit's log start with "open " before the title, so the search goes
  // backwards and cuts off those five characters. With no dialog opened the result is an empty
  // string, which matches no title the tests expect.
  const Lines d = it::log().of("dialog");
  for (auto i = d.rbegin(); i != d.rend(); ++i)
    if (i->rfind("open ", 0) == 0) return i->substr(5);
  return "";
}

// Compares whole entries of the recorded calls, arguments included, so a call without arguments
// has to be asked for as "dessin()".
bool called(const std::string& what) {
  const Lines c = tvm_test::recorded_calls();
  return std::find(c.begin(), c.end(), what) != c.end();
}

class Sequential : public Tavimore {
 protected:
  void SetUp() override {
    Tavimore::SetUp();
    // The limits are set before allocate_arrays so that the arrays are made with them. They are
    // small on purpose of the limit tests: 31 reflections overrun MaxRefl. The parameter files of
    // two phases give 17 or 19 curves, so those tests also load more curves than the 15 set here.
    p.MaxCourbes = 15, p.MaxPoints = 40, p.MaxRefl = 30;
    tvm::allocate_arrays();
    tvm::allocate_tmp_arrays();
    tvm::menu_definition();
    tvm::init_param();
    // The refinement program is a setting the user types: the stand-in is named by a link in
    // the scratch folder, which stays short wherever the build lies.
    std::filesystem::create_symlink(KV2K_STAND_IN, dir.path("kv2k_stand_in"));
    stand_in = dir.path("kv2k_stand_in");
    p.Korvalin = stand_in;
    p.korvalin_getenv = true;
    p.korvalin_path_name = dir.path("kv");
    std::filesystem::create_directories(dir.path("kv"));
    // The refinement program's directory file is in HOME, where that program writes it.
    ::setenv("HOME", dir.path("kv").c_str(), 1);
    // The trailing slash is part of the value: file names are appended to it directly, and the
    // expected working directory and the logged dialog folder are compared with it.
    folder = dir.dir().string() + "/";
    // The second line starts as "old" so that a test can see it replaced by the code of the
    // control file; the script-only run expects "job" there.
    std::ofstream(dir.path("kv/.korvalin_dir")) << folder << "\nold\n";
    p.data_directory = folder;
    it::play_script("");
  }
  // Binary mode keeps the line ends exactly as given, since several tests compare whole files. The
  // temporary stream closes at the end of the statement, so the file is complete when the next
  // step reads it.
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir.path(name), std::ios::binary) << text;
  }
  std::string read(const std::string& name) const { return slurp(dir.path(name)); }
  // Writes one small data file per number, both ends included. With width 4, number 12 becomes
  // "0012", giving abc0012.dat; width 0 leaves the number plain. A non-zero width must be at least
  // the digit count of the last number, because the number of zeros is an unsigned difference.
  void data_files(const std::string& code, int first, int last, int width = 0) const {
    for (int n = first; n <= last; ++n) {
      std::string d = std::to_string(n);
      if (width > 0) d.insert(0, std::size_t(width) - d.size(), '0');
      write(code + d + ".dat", "10 20\n");
    }
  }
  // The stand-in run directly, as the sequential run starts it, to make its result files.
  void make_results(const std::string& range_first, const std::string& range_last, const std::string& answers,
                    int phases = 1, bool one_temperature = false) const {
    write("kv2k_stand_in.txt", std::to_string(phases) + " " + (one_temperature ? "1" : "0") + "\n");
    // A control file the test has already written is kept; otherwise a minimal one is made.
    if (!std::filesystem::exists(dir.path("job.pcr"))) write("job.pcr", "COMM job\n");
    fio::ProcessOptions o;
    o.working_directory = folder;
    o.empty_stdin = true;
    Lines argv{stand_in, "cyc", "job", "abc.dat", range_first, range_last};
    // Each answer letter becomes an argument of its own: "nnnn" adds four arguments "n", the same
    // shape as the argument vector of a run from the dialog.
    for (char c : answers) argv.emplace_back(1, c);
    // A failed assertion leaves only this helper, not the calling test, so the reader checks after
    // it would then fail as well.
    ASSERT_TRUE(fio::start_process(argv, o).ok());
  }
  // The dialog of the run answered: data code, numors, the four save boxes, the plot choice
  // (13 parameters, 14 distances, 15 reflections, 16 microstructure), run and script boxes.
  static std::string run_dialog(const std::string& code, int first, int last, const std::string& saves,
                                int plot = 13, bool run = true, bool script = false) {
    // The item numbers are positions in the run dialog: fields 4, 6 and 8 take the data code and
    // the two numors. The control file field, item 2, is left as the dialog shows it; a test that
    // changes it puts its own step in front.
    std::string s = "type 4 \"" + code + "\"\ntype 6 \"" + std::to_string(first) + "\"\ntype 8 \"" +
                    std::to_string(last) + "\"\n";
    // Needs four letters in saves, for items 9 to 12. "nynn" unticks 9, ticks 10 and unticks 11
    // and 12. Both states are written out, so the result does not depend on what the boxes showed
    // before.
    for (int i = 0; i < 4; ++i) s += "check " + std::to_string(9 + i) + " " + (saves[std::size_t(i)] == 'y' ? "1" : "0") + "\n";
    // Item 21 accepts the dialog. Whatever opens afterwards, such as a message, the background
    // question or a list, needs further steps appended by the caller.
    s += "click " + std::to_string(plot) + "\ncheck 17 " + (run ? "1" : "0") + "\ncheck 18 " + (script ? "1" : "0") +
         "\nclick 21\n";
    return s;
  }
  // The first answer goes to the file selection that comes before the dialog. The whole script
  // must be loaded before run_kv_seq, which works through it in one call.
  void run(const std::string& dialog_and_after, const std::string& pcr = "job.pcr") {
    it::play_script("answer 1 \"" + folder + pcr + "\"\n" + dialog_and_after);
    tvm::run_kv_seq();
  }

  // Declared as a member so that it is constructed before SetUp points HOME at the scratch folder.
  tvm_test::Saved_environment home_env{{"HOME"}};
  murv_test::ScratchDir dir{"tvm_sequential", true};
  tvm::Tavimore_params& p = tvm::tavimore_params();
  std::string folder;
  std::string stand_in;  // the link to the refinement program's stand-in
};

// From 1 to 99999999 the field is as wide as the number has digits: 4711 gives i4. Zero, negative
// numbers and numbers from 100000000 on give i9. The cases sit on both sides of these borders.
TEST(SequentialForma, DigitsAndFormats) {
  struct Case {
    int32_t n;
    const char* format;
    int32_t digits;
  } cases[] = {{0, "(a,i9,a)", 9},        {-4, "(a,i9,a)", 9},         {1, "(a,i1,a)", 1},
               {9, "(a,i1,a)", 1},        {10, "(a,i2,a)", 2},         {4711, "(a,i4,a)", 4},
               {99999999, "(a,i8,a)", 8}, {100000000, "(a,i9,a)", 9}};
  for (const Case& c : cases) {
    std::string f;
    int32_t d = 0;
    tvm::forma(c.n, f, d);
    EXPECT_EQ(f, c.format) << c.n;
    EXPECT_EQ(d, c.digits) << c.n;
  }
}

// ---- the run ---------------------------------------------------------------------------------

TEST_F(Sequential, NumberingAndDataCodeDecideTheArguments) {
  // Each case writes data files in one naming style and checks the arguments handed to the
  // refinement program. Zeros in the file names do not reach the arguments: with abc0001.dat on
  // disk the numors are still passed as "1" and "12".
  struct Case {
    const char* name;
    int width;     // of the data files written (0 plain)
    const char* code;
    int first, last;
    Lines tail;    // argv after the program and "cyc"
    int32_t count;
  } cases[] = {
      {"plain abc1..abc12", 0, "abc", 1, 12, {"job", "abc.dat", "1", "12", "n", "y", "n", "n"}, 12},
      {"zeros to width 4", 4, "abc", 1, 12, {"job", "abc.dat", "1", "12", "n", "y", "n", "n"}, 12},
      {"reversed range, leading blank", 0, " abc.dat", 5, 2, {"job", "abc.dat", "5", "2", "n", "y", "n", "n"}, 4},
  };
  for (const Case& c : cases) {
    // Data files of the case before are removed first. With both abc1.dat and abc0001.dat present,
    // the width of the numbers could not be told from the files.
    for (const auto& e : std::filesystem::directory_iterator(dir.dir()))
      if (e.path().extension() == ".dat") std::filesystem::remove(e.path());
    write("job.pcr", "COMM job\n");
    data_files("abc", 1, 12, c.width);
    // A new recorder for each case, so that exactly one call is expected every time round.
    fio::ProcessRecorder recorder;
    run(run_dialog(c.code, c.first, c.last, "nynn", 13));
    ASSERT_EQ(recorder.calls().size(), 1u) << c.name;
    Lines want{stand_in, "cyc"};
    want.insert(want.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(recorder.calls()[0].argv, want) << c.name;
    EXPECT_TRUE(recorder.calls()[0].options.wait);
    EXPECT_TRUE(recorder.calls()[0].options.empty_stdin) << "kv2k's closing prompt must meet end of input";
    EXPECT_EQ(recorder.calls()[0].options.working_directory, folder);
    // The count covers both ends and ignores the direction: 5 down to 2 is four files.
    EXPECT_EQ(p.SEQ_nb_datafile, c.count) << c.name;
    EXPECT_EQ(p.SEQ_dat_code.trim(), "abc");
    EXPECT_EQ(p.SEQ_dat_extension.trim(), ".dat");
  }
  // Without an extension in the field: ".dat"; with one: that one.
  write("abc1.xy", "10 20\n");
  // Both extensions now exist for numors 1 and 2, so the extension chosen depends on the text of
  // the field and not on which files are there.
  write("abc2.xy", "10 20\n");
  // Run and script boxes are both off here: the dialog's field is taken apart and stored, and
  // nothing is started.
  for (const auto& [field, ext] : {std::pair{"abc", ".dat"}, std::pair{"abc.xy", ".xy"}}) {
    run(run_dialog(field, 1, 2, "nnnn", 13, false, false));
    EXPECT_EQ(p.SEQ_dat_extension.trim(), ext);
  }
}

TEST_F(Sequential, NoDataFileForTheSmallerNumorNamesTheLastCandidate) {
  write("job.pcr", "COMM job\n");
  fio::ProcessRecorder recorder;
  // Two message boxes follow the dialog, and each takes one answer.
  run(run_dialog("abc", 3, 1, "nynn") + "answer 1\nanswer 1\n");
  EXPECT_TRUE(recorder.calls().empty());
  const Lines b = boxes();
  // Stops the test before the index size minus two, which would wrap round on a shorter list.
  ASSERT_GE(b.size(), 2u);
  // The range was typed as 3 to 1, yet both messages name files of numor 1: the search for a data
  // file begins with the smaller end, whichever was typed first.
  EXPECT_EQ(b[b.size() - 2],
            "Tavimore message: Sequential Korvalin: | ! Illegal format for names of data files! -> abc01.dat | style 0");
  EXPECT_EQ(b.back(), "Tavimore message: Sequential Korvalin: |  Initial Datafile -> abc1.dat | style 0");
}

TEST_F(Sequential, ScriptOnlyAndNeitherBoxStartNothing) {
  write("job.pcr", "COMM job\n");
  write("job.seq", "stale\n");  // the refinement program's lower-case name
  data_files("abc", 1, 3);
  fio::ProcessRecorder recorder;
  // Data files exist for 1 to 3 while the range runs to 120. The script file is written all the
  // same, so the missing later files do not hold it up.
  run(run_dialog("abc", 1, 120, "nynn", 13, false, true) + "answer 1\nanswer 1\n");
  // The script line differs from the argument vector of a direct run: the word is "seq" instead of
  // "cyc", the program is quoted, and the numors are right-aligned, nine columns each with their
  // leading blanks.
  EXPECT_EQ(read("SEQ_job.bat"), "\"" + stand_in +
                                     "\" seq job abc.dat        1      120 n y n n\n");
  EXPECT_EQ(boxes().back(), "Tavimore message: Sequential Korvalin: | SEQ_job.bat script file has been created. | style 0");
  EXPECT_FALSE(std::filesystem::exists(dir.path("job.seq"))) << "a stale parameter file is never appended to";
  EXPECT_EQ(read("kv/.korvalin_dir"), folder + "\njob\n");
  // Removed so that the check after the second run shows that this run wrote no script file, and
  // not just that the first one did.
  std::filesystem::remove(dir.path("SEQ_job.bat"));
  run(run_dialog("abc", 1, 3, "nynn", 13, false, false));
  EXPECT_FALSE(std::filesystem::exists(dir.path("SEQ_job.bat")));
  EXPECT_TRUE(recorder.calls().empty());
  EXPECT_EQ(read("job.pcr"), "COMM job\n");
  // The backup copy of the control file is there although no refinement was started.
  EXPECT_EQ(read("job_save.pcr"), "COMM job\n");
}

TEST_F(Sequential, WholeRunKeepsRestoresJoinsAndPlotsTheParameters) {
  const std::string pcr = "COMM job\n! the user's control file\n";
  write("job.pcr", pcr);
  // Two phases and separate temperatures; the joined files and the curve count below depend on the
  // 2.
  write("kv2k_stand_in.txt", "2 0\n");
  data_files("abc", 1, 3);
  // Two temperatures on either side of what counts as given: 0.01 for the first data file produces
  // no TEMPERATURE line in the joined file, 25.5 for the second is written as 25.50.
  p.temperature(1) = 0.01f;
  p.temperature(2) = 25.5f;
  // Background question: Yes; then curve 1 ticked in the choice of 17 curves (OK is item 22).
  run(run_dialog("abc", 1, 3, "nyyy", 13) + "click 2\ncheck 1 1\nclick 22\n");

  EXPECT_EQ(lines_of(read("kv2k_argv.txt")),
            (Lines{stand_in, "cyc", "job", "abc.dat", "1", "3", "n", "y", "y", "y"}));
  // The refined control file survives under the _final name while job.pcr goes back to the user's
  // text, so a second sequential run starts from the same input.
  EXPECT_EQ(read("job_final.pcr"), pcr + "! refined by the sequential run\n");
  EXPECT_EQ(read("job.pcr"), pcr);
  // The joined reflection file: the header, then per data file its block of phase 2.
  std::string want = "# Sequential Korvalin: \n# Number of data files:     3\n";
  for (int n = 1; n <= 3; ++n) {
    const std::string f = "abc" + std::to_string(n);
    want += "#\n#  PCR file: job.pcr\n#  DAT file: " + f + ".dat\n#  HKL file: " + f + "_2.hkl\n";
    if (n == 2) want += "#  TEMPERATURE:   25.50\n";
    // Lines are expected without their outer blanks: joining trims them, so a reader of the joined
    // file cannot count on the columns of the single files.
    for (const std::string& l : lines_of(read(f + "_2.hkl"))) want += fio::trim(l) + "\n";
  }
  EXPECT_EQ(read("abc_kvseq.hkl"), want);
  EXPECT_TRUE(std::filesystem::exists(dir.path("abc_1_seq.dis")));
  EXPECT_TRUE(std::filesystem::exists(dir.path("abc_2_seq.dis")));
  EXPECT_NE(read("abc_seq.mic").find("#  MIC file: abc3_2.mic"), std::string::npos);
  // The parameter file read back: 1 + 4 x 2 + 10 - 2 curves, chi2 drawn against the temperature.
  EXPECT_EQ(p.Npat, 17);
  // All 17 curves are loaded, but only the ticked one is marked for plotting.
  EXPECT_EQ(p.nb_pattern_to_plot, 1);
  EXPECT_EQ(p.data_file(1).title.trim(), "GLOBAL_CHI_2");
  EXPECT_EQ(p.legend_Y.text.trim(), "GLOBAL_CHI_2");
  // Arrays are indexed by point and then curve: this is the third data file's chi2 at its
  // temperature of 30.
  EXPECT_FLOAT_EQ(p.X(3, 1), 30.0f);
  EXPECT_FLOAT_EQ(p.Y(3, 1), 3.5f);
}

TEST_F(Sequential, ReversedRangeJoinsFromTheFirstNumorDown) {
  write("job.pcr", "COMM job\n");
  write("kv2k_stand_in.txt", "2 0\n");
  // Three-digit names, so the expected entries below also show that the width found at numor 2 is
  // used for the other files.
  data_files("abc", 2, 5, 3);  // abc002.dat .. abc005.dat: found from numor 2
  // Reflections kept for two phases, HKL plot chosen, the list dialog cancelled.
  run(run_dialog("abc", 5, 2, "nynn", 15) + "click 8\n");
  // Collects the names in file order. The prefix "#  DAT file: " and its HKL twin are 13
  // characters long, hence the cut at 13.
  Lines order, lists;
  for (const std::string& l : lines_of(read("abc_kvseq.hkl"))) {
    if (l.rfind("#  DAT file: ", 0) == 0) order.push_back(l.substr(13));
    if (l.rfind("#  HKL file: ", 0) == 0) lists.push_back(l.substr(13));
  }
  // The two directions differ: the search for the name format starts at the smaller numor, 2, but
  // the blocks are joined in the typed order, from 5 down to 2.
  EXPECT_EQ(order, (Lines{"abc005.dat", "abc004.dat", "abc003.dat", "abc002.dat"}));
  EXPECT_EQ(lists, (Lines{"abc005_2.hkl", "abc004_2.hkl", "abc003_2.hkl", "abc002_2.hkl"}));
  EXPECT_EQ(last_dialog(), "Select reflexion to plot for phase #1: ") << "the first phase found names the list";
  EXPECT_EQ(p.Npat, 0) << "the cancelled list takes its curve back";
}

TEST_F(Sequential, ControlFileNamedInTheDialogIsBackedUpAndRestoredAlone) {
  write("job.pcr", "COMM job\n");
  write("other.pcr", "COMM other\n");
  data_files("abc", 1, 2);
  it::play_script("answer 1 \"" + folder + "job.pcr\"\ntype 2 \"other.pcr\"\n" + run_dialog("abc", 1, 2, "nnnn", 15));
  tvm::run_kv_seq();
  // Entry 2 is the code after the program and "cyc". It follows the name typed in item 2 of the
  // dialog, not the file selected before it.
  EXPECT_EQ(lines_of(read("kv2k_argv.txt"))[2], "other");
  EXPECT_EQ(read("job.pcr"), "COMM job\n");
  EXPECT_EQ(read("other.pcr"), "COMM other\n");
  EXPECT_EQ(read("other_final.pcr"), "COMM other\n! refined by the sequential run\n");
}

// ---- the parameter file --------------------------------------------------------------------------

TEST_F(Sequential, ParameterFileCurvesBackgroundAndLegends) {
  data_files("abc", 1, 3);
  // Two phases and ten parameters with two background terms among them: 1 chi2 curve, 4 per phase
  // and 10 parameters make 19 curves.
  make_results("1", "3", "nnnn", 2);
  p.scroll_name.KVSEQ_seq = "job.SEQ";  // the file is job.seq: matched without regard to case
  p.fichier_reduit = "job.SEQ";
  p.legend_X.text = p.legend_2theta;
  // In the box of curves, OK comes five items after the number of curves and Cancel six: 19 curves
  // put OK at 24, 17 put it at 22. Changing the number of curves in a test therefore means
  // changing its click too.
  it::play_script("click 3\ncheck 1 1\ncheck 5 1\nclick 24\n");  // No: background kept, 19 curves
  tvm::lecture_seq_file();
  EXPECT_EQ(p.Npat, 19);
  EXPECT_EQ(p.legend_X.text.trim(), "PARVAL");
  EXPECT_TRUE(p.legend_Y.text.blank()) << "two curves ticked";
  EXPECT_TRUE(p.sigma(1)) << "chi2 has error bars, all zero";
  EXPECT_FLOAT_EQ(p.sigY(2, 1), 0.0f);
  EXPECT_FALSE(p.sigma(2));
  EXPECT_FALSE(p.sigma(3));
  EXPECT_EQ(p.data_file(2).title.trim(), "RB_1 (%)");
  // Curve 1 is chi2, phase 1 takes curves 2 to 5 and phase 2 curves 6 to 9; the cell volume is
  // third in its group, so phase 2 has it at 8. Parameters start at curve 10.
  EXPECT_EQ(p.data_file(8).title.trim(), "Unit_Cell_Volume_2");
  EXPECT_EQ(p.data_file(11).title.trim(), "Bck_0");
  EXPECT_FLOAT_EQ(p.Y(2, 8), 66.0f);
  EXPECT_FLOAT_EQ(p.sigY(2, 8), 0.01f);
  EXPECT_FALSE(p.SEQ_file_order);

  // Skipped background, one curve ticked: the Y legend is its label.
  tvm::reset_tavimore_params();
  // The reset drops the fixture's setup, so limits, arrays and start values are set again in the
  // order used by SetUp.
  p.MaxCourbes = 15, p.MaxPoints = 40, p.MaxRefl = 30;
  tvm::allocate_arrays();
  tvm::init_param();
  p.data_directory = folder;
  p.scroll_name.KVSEQ_seq = "job.seq";
  it::play_script("click 2\ncheck 11 1\nclick 22\n");
  tvm::lecture_seq_file();
  EXPECT_EQ(p.Npat, 17);
  // With the two background terms left out, the parameters behind them move up two places, so
  // curve 11 is no longer Bck_0.
  EXPECT_EQ(p.data_file(11).title.trim(), "Cell_A_ph1_pat1");
  EXPECT_EQ(p.legend_Y.text.trim(), "Cell_A_ph1_pat1");
}

TEST_F(Sequential, SameParvalEverywhereSwitchesToFileOrder) {
  data_files("abc", 1, 3);
  make_results("1", "3", "nnnn", 1, true);
  p.scroll_name.KVSEQ_seq = "job.seq";
  it::play_script("close\ncheck 1 1\nclick 18\n");  // closing the background question counts as Yes
  tvm::lecture_seq_file();
  EXPECT_TRUE(p.SEQ_skip_background);
  EXPECT_TRUE(p.SEQ_file_order);
  // One phase without background: 1 + 4 + 10 - 2 = 13 curves, which is why OK is item 18 in the
  // script.
  EXPECT_EQ(p.Npat, 13);
  for (int i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(p.X(i, 1), float(i));
  EXPECT_EQ(p.legend_X.text.trim(), "File order");
}

TEST_F(Sequential, LaterLongerBlockFillsOnlyTheFirstBlocksCurvesAndCancelKeepsCurves) {
  const std::string first = std::string(280, 'a') + "1.dat";  // a line of 300 characters, read whole
  // In the parameter lines the number fills the first columns and the label follows with no blank,
  // as in "1Scale_ph1_pat1", so number and label cannot be split at a blank.
  const std::string block1 =
      "NEW_REFINEMENT       " + first + "\nNUMPAR     1\nNPHASE     1\nPARVAL     1     10.0000     1001\n"
      "GLOBAL_CHI_2       2.00000    \n     1         R_Bragg(%):   5.0000000       4.0000000    \n"
      "     1   Unit_Cell_Volume:   64.000000      0.10000000E-01\n     1    Weight_Fraction:   100.00000"
      "       0.0000000    \n     1Scale_ph1_pat1        1.1000000      0.10000000E-02\n";
  const std::string block2 =
      "NEW_REFINEMENT       a2.dat\nNUMPAR     2\nNPHASE     1\nPARVAL     2     20.0000     1002\n"
      "GLOBAL_CHI_2       3.00000    \n     1         R_Bragg(%):   6.0000000       4.0000000    \n"
      "     1   Unit_Cell_Volume:   65.000000      0.10000000E-01\n     1    Weight_Fraction:   100.00000"
      "       0.0000000    \n     1Scale_ph1_pat1        1.2000000      0.10000000E-02\n"
      "     2Zero_pat1             0.5000000      0.10000000E-02\n";
  write("two.seq", block1 + block2);
  p.scroll_name.KVSEQ_seq = "two.seq";
  it::play_script("check 6 1\nclick 11\n");
  tvm::lecture_seq_file();
  // The first block fixes the curves: 1 chi2, 4 for its phase and 1 parameter. Zero_pat1, which
  // appears in the second block only, gets no curve, while that block's values still add a second
  // point to the six.
  ASSERT_EQ(p.Npat, 6);
  EXPECT_EQ(p.SEQ_first_datafile.trim(), first);
  EXPECT_EQ(p.SEQ_last_datafile.trim(), "a2.dat");
  EXPECT_EQ(p.nombre_de_points(6), 2);
  EXPECT_FLOAT_EQ(p.Y(2, 6), 1.2f);
  EXPECT_FLOAT_EQ(p.X(2, 6), 20.0f);
  // Appended while curves are loaded, then cancelled: the six curves stay.
  it::play_script("click 12\n");
  // Item 12 is Cancel for six curves. The curves of the cancelled load are taken back and those
  // loaded before it remain.
  tvm::lecture_seq_file();
  EXPECT_EQ(p.Npat, 6);
  // An unreadable PARVAL line stops the reading.
  write("bad.seq", "NEW_REFINEMENT       a1.dat\nNUMPAR     1\nNPHASE     1\nPARVAL     x\n");
  p.scroll_name.KVSEQ_seq = "bad.seq";
  it::play_script("answer 1\n");
  tvm::lecture_seq_file();
  EXPECT_FALSE(p.Lecture_ok);
  EXPECT_EQ(boxes().back(), "Tavimore message:  | Invalid PARVAL line ! | style 0");
}

TEST_F(Sequential, FileDialogsOfTheFourKinds) {
  struct Case {
    const char* kind;
    const char* line;
  } cases[] = {{"seq", "Select sequential seq file | SEQ files (Sequential Korvalin output)|*.SEQ;*.seq|"},
               {"hkl", "Select sequential hkl file | Sequential Korvalin HKL files|*_kvseq.hkl|"},
               {"dis", "Select sequential dis file | Sequential Korvalin .dis files|*_seq.dis|"},
               {"mic", "Select sequential mic file | Sequential Korvalin .mic files|*_seq.mic|"}};
  for (const Case& c : cases) {
    // The selection is declined; what is checked is the logged line with its title, filter and
    // start folder.
    it::play_script("answer 0\n");
    tvm::select_kvseq_file(c.kind);
    EXPECT_EQ(it::log().of("file").back(), std::string(c.line) + " | 4096 | dir " + folder) << c.kind;
  }
}

// ---- reflections ------------------------------------------------------------------------------

TEST_F(Sequential, ReflectionListCurveAndStepping) {
  data_files("abc", 1, 3);
  write("job.pcr", "COMM job\n");
  // The joined file as the run writes it.
  it::play_script("answer 1 \"" + folder + "job.pcr\"\n" + run_dialog("abc", 1, 3, "nynn", 15) +
                  "select 1 3\ntype 6 \"T (K)\"\nclick 7\n");
  tvm::run_kv_seq();
  // The list dialog takes the third entry, a typed X legend and OK at item 7, and the stored list
  // is then checked. Each index fills four columns in a label, so -12, 1, 100 becomes "( -12   1
  // 100)".
  ASSERT_EQ(p.KVSEQ.nb_ref, 3);
  EXPECT_EQ(p.H_ref(1).hkl.trim(), "(   1   0   0)");
  EXPECT_EQ(p.H_ref(3).hkl.trim(), "( -12   1 100)");
  EXPECT_EQ(last_dialog(), "Select reflexion to plot for phase #1: ");
  EXPECT_EQ(p.Npat, 1);
  EXPECT_EQ(p.nombre_de_points(1), 3);
  EXPECT_FLOAT_EQ(p.X(2, 1), 20.0f);
  EXPECT_FLOAT_EQ(p.Y(2, 1), 303.0f);
  EXPECT_FLOAT_EQ(p.sigY(2, 1), 4.0f);
  EXPECT_TRUE(p.trace_sigma);
  EXPECT_EQ(p.legend_main.text.trim(), "( -12   1 100)");
  EXPECT_EQ(p.legend_X.text.trim(), "T (K)");
  EXPECT_EQ(p.legend_Y.text.trim(), "Intensity (arb. units)");
  EXPECT_TRUE(p.hkl_buttons) << "the reflection stepping buttons shown";

  // Stepping beyond either end keeps the reflection and does not redraw.
  tvm_test::clear_recorded_calls();
  // Reflection 3 is the last of the list, so this step has nowhere to go. The next one, down to 2,
  // is the first that redraws.
  tvm::plot_following_hkl(1);
  EXPECT_EQ(p.KVSEQ.selected_hkl, 3);
  tvm::plot_following_hkl(-1);
  EXPECT_EQ(p.KVSEQ.selected_hkl, 2);
  EXPECT_TRUE(called("dessin()"));
  tvm_test::clear_recorded_calls();
  tvm::plot_following_hkl(-1);
  tvm::plot_following_hkl(-1);
  EXPECT_EQ(p.KVSEQ.selected_hkl, 1);
  EXPECT_EQ(tvm_test::recorded_calls(), Lines{"dessin()"}) << "only the step onto reflection 1 redraws";

  // "Position": stored, no error bars; reopened, the dialog shows "Intensity" again.
  p.Npat = 0;
  // With the curve count back at zero, the reloaded reflection becomes curve 1 again and the
  // checks can use fixed indices.
  p.scroll_name.KVSEQ_hkl = "abc_kvseq.hkl";
  it::play_script("click 3\nclick 7\n");
  // Called with "?" instead of a file ending that names the phase, the reader opens a list whose
  // title carries no phase number.
  tvm::lecture_kvseq_hkl_list("?");
  EXPECT_EQ(p.KVSEQ.mode.trim(), "position");
  EXPECT_FALSE(p.trace_sigma);
  EXPECT_FALSE(p.sigma(1));
  EXPECT_EQ(last_dialog(), "Select reflexion to plot:");
  it::play_script("click 7\n");
  tvm::lecture_kvseq_hkl_list("?");
  EXPECT_EQ(p.KVSEQ.mode.trim(), "intensity");
  // The count was not set back before this second load, so the reflection was added as curve 2,
  // and that is what empties the main legend.
  EXPECT_EQ(p.Npat, 2);
  EXPECT_TRUE(p.legend_main.text.blank()) << "a second reflection has no main legend";
}

TEST_F(Sequential, ReflectionFileWithVectorsEqualXAndAMissingReflection) {
  // Propagation vectors declared: the wider layout; ivk 0 keeps three indices. The second
  // data file lists one reflection only, the first "Pattern#" line is not line 7.
  const std::string head = "# Sequential Korvalin: \n# Number of data files:     3\n";
  // Builds the part of one data file. The fourth integer is the vector number: 0 gives a label of
  // three indices, 1 one of four. Intensities are 10n and 5n, so a point's value tells which data
  // file it came from: 15 belongs to file 3.
  auto block = [](int n, bool two) {
    std::string b = "#\n#  PCR file: job.pcr\n#  DAT file: x" + std::to_string(n) +
                    ".dat\n#  HKL file: x_1.hkl\n#  TEMPERATURE:  300.00\n"
                    " Pattern#  1 Phase No:   1 mag\n       2    1001  300.00  SPGr: P 1\n"
                    " Number of propagation vectors:  1\n  1     0.50000   0.00000   0.00000\n";
    b += fio::line("(4i4,i5,2f15.3,2(1x,f12.4))", 1, 0, 2, 0, 2, 10.0f * float(n), 0.00005f, 20.0f, 0.1f) + "\n";
    if (two) b += fio::line("(4i4,i5,2f15.3,2(1x,f12.4))", 1, 0, 2, 1, 2, 5.0f * float(n), 0.5f, 21.0f, 0.1f) + "\n";
    return b;
  };
  write("x_kvseq.hkl", head + block(1, true) + block(2, false) + block(3, true));
  p.scroll_name.KVSEQ_hkl = "x_kvseq.hkl";
  it::play_script("select 1 2\nclick 7\n");
  tvm::lecture_kvseq_hkl_list("?");
  ASSERT_EQ(p.KVSEQ.nb_ref, 2);
  EXPECT_EQ(p.H_ref(1).hkl.trim(), "(   1   0   2)");
  EXPECT_EQ(p.H_ref(2).hkl.trim(), "(   1   0   2   1)");
  // X keeps the numbers of the data files, 1 and 3, instead of closing the gap left by file 2.
  // File order is used because all three blocks give the same temperature, 300.
  EXPECT_EQ(p.nombre_de_points(1), 2) << "the data file without the reflection gives no point";
  EXPECT_FLOAT_EQ(p.X(1, 1), 1.0f);
  EXPECT_FLOAT_EQ(p.X(2, 1), 3.0f);
  EXPECT_FLOAT_EQ(p.Y(2, 1), 15.0f);
  EXPECT_EQ(p.legend_X.text.trim(), "File order");
  EXPECT_EQ(p.legend_main.text.trim(), "(   1   0   2  \\ k#   1)");
  // Deviations all below 1e-4: no error bars.
  p.Npat = 0;
  // The first reflection has a deviation of 0.00005 in all three blocks, under the limit; the
  // second, with 0.5, would bring error bars.
  it::play_script("select 1 1\nclick 7\n");
  tvm::lecture_kvseq_hkl_list("?");
  EXPECT_FALSE(p.trace_sigma);
}

// ---- distances --------------------------------------------------------------------------------

TEST_F(Sequential, DistanceListLabelsCurveAndStepping) {
  data_files("abc", 1, 3);
  write("job.pcr", "COMM job\n");
  it::play_script("answer 1 \"" + folder + "job.pcr\"\n" + run_dialog("abc", 1, 3, "nnny", 14) +
                  "select 1 2\ntype 3 \"run\"\nclick 4\n");
  tvm::run_kv_seq();
  // The three data files repeat the same distances, so the list is built from one of them and the
  // others supply points.
  ASSERT_EQ(p.SEQ_dis.nb_dist, 3) << "the first data file's distances only";
  EXPECT_EQ(p.SEQ_dis.dist[0].trim(), "(Fe1  - O2_556)");
  EXPECT_EQ(p.SEQ_dis.dist[1].trim(), "(Fe1  - Oxyg_455)");
  EXPECT_EQ(p.SEQ_dis.dist[2].trim(), "(O2   - Fe1_555)");
  EXPECT_EQ(last_dialog(), "Select calculated distance to plot for phase #1: ");
  ASSERT_EQ(p.nombre_de_points(1), 3);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_FLOAT_EQ(p.X(i, 1), float(i));
    // The second distance is 2.5 plus 0.01 per data file. A tolerance is used because the value
    // has been through a text file.
    EXPECT_NEAR(p.Y(i, 1), 2.5f + 0.01f * float(i), 1e-4);
  }
  EXPECT_FALSE(p.trace_sigma) << "the listing gives no deviations";
  EXPECT_EQ(p.legend_X.text.trim(), "run");
  EXPECT_EQ(p.legend_main.text.trim(), "dist_(Fe1  - Oxyg_455)");
  EXPECT_EQ(p.legend_Y.text, p.legend_distance);
  EXPECT_TRUE(p.dist_buttons) << "the distance stepping buttons shown";
  // Stepping replaces the values of curve 1 by those of distance 3 and adds no curve: the first
  // point is now 2.01.
  tvm::plot_next_dist(1);
  EXPECT_EQ(p.SEQ_dis.selected_dist, 3);
  EXPECT_NEAR(p.Y(1, 1), 2.01f, 1e-4);
  // Cleared right before the step past the end, so an empty record proves that this step made no
  // recorded call.
  tvm_test::clear_recorded_calls();
  tvm::plot_next_dist(1);
  EXPECT_EQ(p.SEQ_dis.selected_dist, 3);
  EXPECT_TRUE(tvm_test::recorded_calls().empty()) << "the last distance changes nothing";
}

// ---- microstructure ---------------------------------------------------------------------------

TEST_F(Sequential, MicrostructureListSizeStrainAndStepping) {
  data_files("abc", 1, 3);
  write("job.pcr", "COMM job\n");
  it::play_script("answer 1 \"" + folder + "job.pcr\"\n" + run_dialog("abc", 1, 3, "nnyn", 16) +
                  "click 3\nclick 6\n");
  tvm::run_kv_seq();
  // No entry is selected in the script, and the curve shown is that of the first reflection, as
  // the step to the next one below confirms.
  ASSERT_EQ(p.KVSEQ.nb_ref, 3) << "the first data file's reflections only";
  EXPECT_EQ(p.H_ref(2).hkl.trim(), "( -12   1 100)");
  EXPECT_EQ(p.H_ref(3).hkl.trim(), "(   2   2   0)");
  EXPECT_EQ(p.KVSEQ.mode.trim(), "Max_strain");
  ASSERT_EQ(p.nombre_de_points(1), 3);
  EXPECT_FLOAT_EQ(p.Y(2, 1), 14.0f);
  EXPECT_FALSE(p.trace_sigma);
  EXPECT_FALSE(p.sigma(1));
  EXPECT_EQ(p.legend_Y.text, p.legend_strain);
  tvm::plot_following_hkl(1);  // the next reflection, still its maximum strain
  EXPECT_FLOAT_EQ(p.Y(2, 1), 15.0f);
  // Loaded again: each reflection listed once; a resolution-limited one has no values.
  p.Npat = 0;
  // No size or strain button is clicked: the reopened dialog is back at apparent size, although
  // strain was plotted last. Reflection 3 has none, which gives the message that the final answer
  // closes and takes the curve back.
  it::play_script("select 1 3\nclick 6\nanswer 1\n");
  tvm::lecture_seq_mic("?");
  EXPECT_EQ(p.KVSEQ.nb_ref, 3);
  EXPECT_EQ(p.Npat, 0);
  EXPECT_NE(boxes().back().find("No apparent size of reflection (   2   2   0)"), std::string::npos);
  p.Npat = 0;
  it::play_script("select 1 1\nclick 6\n");
  tvm::lecture_seq_mic("?");
  EXPECT_FLOAT_EQ(p.Y(3, 1), 530.0f);
  EXPECT_EQ(p.legend_Y.text, p.legend_size);
}

}  // namespace

namespace {

// ---- limits and the dialogs on screen -------------------------------------------------------

TEST_F(Sequential, ReaderLimitsCutWithAMessage) {
  // 31 reflections for a list of 30, and a count of data files beyond the 1000 points.
  std::string text = "# Sequential Korvalin: \n# Number of data files:  1001\n#\n Pattern#  1 Phase No:   1 x\n"
                     "      31    1001   10.00  SPGr: P 1\n";
  // One line more than MaxRefl, so the last reflection is the one that has to be dropped.
  for (int i = 1; i <= 31; ++i)
    text += fio::line("(3i4,i5,2f15.3,2(1x,f12.4))", i, 0, 0, 2, 10.0f, 1.0f, 20.0f, 0.1f) + "\n";
  write("big_kvseq.hkl", text);
  p.scroll_name.KVSEQ_hkl = "big_kvseq.hkl";
  // The order of the steps matters: the message about reflections comes before the list dialog,
  // the one about data files after its OK.
  it::play_script("answer 1\nclick 7\nanswer 1\n");
  tvm::lecture_kvseq_hkl_list("?");
  EXPECT_EQ(p.KVSEQ.nb_ref, 30);
  const Lines b = boxes();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_NE(b[0].find("lists 31 reflections: only the first 30 are read"), std::string::npos);
  EXPECT_NE(b[1].find("holds 1001 data files: only the first 1000 are read"), std::string::npos);
  // The header claims 1001 data files but the text holds one block, and points come from the
  // blocks actually read.
  EXPECT_EQ(p.nombre_de_points(1), 1);
  // No free curve slot: nothing is read.
  p.Npat = p.MaxCourbes;
  // One answer is enough, since the reader stops at its message and opens no list.
  it::play_script("answer 1\n");
  tvm::lecture_kvseq_hkl_list("?");
  EXPECT_EQ(p.Npat, p.MaxCourbes);
  EXPECT_NE(boxes().back().find("No free curve left"), std::string::npos);
}

// Each dialog opened and cancelled; on a real display (KIT_SHOT_DIR set) a picture of each.
TEST_F(Sequential, EveryDialogOpensAndCancelLeavesTheStore) {
  const bool shots = std::getenv("KIT_SHOT_DIR") != nullptr;
  // Loads the script for a single dialog; the picture step has to come before the closing click,
  // while the dialog is still open.
  const auto shot = [&](const std::string& name, const std::string& close) {
    it::play_script((shots ? "shot tavimore_seq_" + name + "\n" : std::string()) + close + "\n");
  };
  p.file_name.PCR = "job.pcr";
  p.legend_X.text = "Temperature (K)";
  // Start values that are neither "y" nor "n", so an answer written in spite of Cancel would be
  // noticed.
  char a = 'x', b = 'x', c = 'x', d = 'x';
  bool s1 = false, s2 = false, s3 = false, s4 = false;
  shot("run", "click 22");
  tvm::get_kvseq_arguments(a, b, c, d, s1, s2, s3, s4);
  EXPECT_FALSE(p.click_on_ok);
  EXPECT_EQ(a, 'x');
  shot("background", "click 3");
  tvm::skip_background_box();
  EXPECT_FALSE(p.SEQ_skip_background);
  // The 25 curve titles below need more than the fixture's 15 slots, so the limit is raised and
  // the arrays are made again before they are filled.
  p.MaxCourbes = 40;
  tvm::allocate_arrays();
  for (int k = 1; k <= 25; ++k) p.data_file(k).title = "Parameter_" + std::to_string(k);
  p.fichier_reduit = "job.seq";
  // 25 curves put Cancel at item 31, by the same count as in the reader tests.
  shot("curves", "click 31");
  tvm::dialog_box_select_files_seq(25);
  EXPECT_FALSE(p.select_files);
  p.KVSEQ.nb_ref = 3;
  // The lists are filled by hand as a reader would leave them, so the dialogs open with entries
  // and no file is needed.
  for (int i = 1; i <= 3; ++i) p.H_ref(i).hkl = tvm::seq::hkl_label(i, 0, 2 * i);
  shot("hkl", "click 8");
  tvm::hkl_list_dialog_box("_1.hkl");
  shot("mic", "click 7");
  tvm::mic_hkl_list_dialog_box("?");
  p.SEQ_dis.nb_dist = 2;
  p.SEQ_dis.dist[0] = "(Fe1  - O2_556)";
  p.SEQ_dis.dist[1] = "(Fe1  - O2_555)";
  shot("dist", "click 5");
  tvm::seq_dist_list_dialog_box("_2.dis");
  EXPECT_FALSE(p.click_on_ok);
  // Cancel in the three list dialogs must leave both selections at zero and the X legend as it was
  // set at the start, although those dialogs have a field for it.
  EXPECT_EQ(p.KVSEQ.selected_hkl, 0);
  EXPECT_EQ(p.SEQ_dis.selected_dist, 0);
  EXPECT_EQ(p.legend_X.text.trim(), "Temperature (K)");
}

}  // namespace
