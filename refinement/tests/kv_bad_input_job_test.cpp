// kv2k given damaged control, data and dimension files, run as a user runs it: each small
// reproducing file stops with a message that names the file (and the line where there is one)
// and a status that tells a script the run failed, or runs to its end without printing a
// number that is not finite; a model that could not be saved is said so, with status 1.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "refinement/tests/kv_test_support.h"
#include "runtime/process.h"

namespace {

#if defined(KV2K_PATH)

namespace fs = std::filesystem;

std::string example(const char* name) { return kv_test::read_text(fs::path(KV_SOURCE_DIR) / "examples/pbso4" / name); }

// text with its first occurrence of from replaced by to (the test fails when from is absent).
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The data file with the third count of its first data line replaced by value.
std::string with_count(const std::string& value) { return replaced(example("pbso4n.dat"), "   219", " " + value); }

struct Job {
  std::string pcr = example("pbso4.pcr"), dat = example("pbso4n.dat");
  std::vector<std::pair<std::string, std::string>> extra = {};  // further files: name, text
};

struct Outcome {
  int status = -1;
  std::string log;
};

Outcome run_job(kv_test::Temp_Dir& dir, const Job& job, const std::function<void()>& pump = {}) {
  dir.file("pbso4.pcr", job.pcr);
  dir.file("pbso4n.dat", job.dat);
  for (const auto& [name, text] : job.extra) dir.file(name, text);
  fio::ProcessOptions o;
  o.stdout_path = "run.log";
  o.stderr_to_stdout = true;
  o.wait = !pump;
  fio::ProcessResult r = fio::start_process({KV2K_PATH, "pbso4", "pbso4n.dat"}, o);
  if (pump) r = fio::wait_process(r.pid, pump, 5);
  Outcome out;
  out.status = r.finished && r.signal == 0 ? r.exit_code : -1;
  out.log = dir.read("run.log");
  return out;
}

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// No statistic, value or message of the run shows a number that is not finite.
void expect_finite_numbers(kv_test::Temp_Dir& dir, const std::string& log) {
  for (const std::string& name : {std::string("run.log"), std::string("pbso4.out"), std::string("pbso4.sum")}) {
    const std::string text = name == "run.log" ? log : (dir.has(name) ? dir.read(name) : "");
    for (const char* bad : {"NaN", "Infinity", "nan", "inf "}) EXPECT_FALSE(has(text, bad)) << name << ": " << bad;
  }
}

const std::string Output_Line = "   1   1   0   1   1   0\n";  // !Mat Pcr NLI Rpa Sym Sho

// The example's job with a resolution file of kind res (column Res) holding irf.
Job with_resolution_file(int res, const std::string& irf) {
  const std::string pcr = replaced(replaced(example("pbso4.pcr"), "   1   5   0   0   0   0   0   0   0   0",
                                            "   1   5   0   0   0   0   0   0   " + std::to_string(res) + "   0"),
                                   "pbso4n.dat\n", "pbso4n.dat\n!Resolution file for Pattern#  1\nres.irf\n");
  return {pcr, example("pbso4n.dat"), {{"res.irf", "PbSO4 resolution\n" + irf}}};
}

// The example's control file with its phase made a profile-matching phase of variable scale
// (Jbt 3) without atoms, its Irf left at 0.
std::string profile_matching_without_atoms() {
  std::string pcr = replaced(example("pbso4.pcr"), "   5   0   0   0   0   0   0     ", "   0   0   0   3   0   0   0     ");
  const std::size_t from = pcr.find("!Atom   Typ"), to = pcr.find("!-------> Profile");
  if (from != std::string::npos && to != std::string::npos) pcr.erase(from, to - from);
  return pcr;
}

TEST(Bad_Input_Job, EachDamageStopsWithItsFileLineAndStatus) {
  const std::string dim = "MaxPOINT = 2147483647 !\nMaxREFLX = 20000 !\nMaxPARAM = 500 !\nMaxOVERL = 2024 !\n";
  const struct Case {
    const char* name;
    Job job;
    std::vector<std::string> messages;
  } cases[] = {
      {"huge count of special reflections",
       {replaced(example("pbso4.pcr"), "   0   5    1      0      0", "   0   5    1  800000000      0")},
       {"Limit exceeded: special reflections of phase  1, maximum 266", "Please check your input file at line:     43",
        "Control file: pbso4.pcr"}},
      {"negative count of special reflections",
       {replaced(example("pbso4.pcr"), "   0   5    1      0      0", "   0   5    1     -3      0")},
       {"(Nsp_Ref) of phase  1 cannot be negative", "line:     43"}},
      {"negative count of excluded regions",
       {replaced(example("pbso4.pcr"), "   1   5   0   0   0   0", "   1   5   0  -1   0   0")},
       {"(Nex) of pattern  1 cannot be negative", "line:      7"}},
      {"linear restraint on parameter 0",
       {replaced(replaced(example("pbso4.pcr"), Output_Line, "   1   1   1   1   1   0\n"), "!  2Th1/TOF1",
                 "LR1       1  0.0 0.01\n  1.0 0\n!  2Th1/TOF1")},
       {"Linear restraint LR1: parameter number 0 of term 1 is not a refined parameter (1 to 500)", "line:     73"}},
      {"background points beyond the table, counted in full",
       {replaced(example("pbso4.pcr"), "   1   5   0   0   0   0", "   1   5  123456   0   0   0")},
       {"Number of backg. points/pattern: 123456", "Too many background points", "line:      7"}},
      {"weight of 1e38", {replaced(example("pbso4.pcr"), "W_PAT   1.000", "W_PAT   1.0e38")},
       {"(W_PAT line) must lie between 0 and 99.999", "line:      3"}},
      // A cell edge whose volume single precision cannot hold is refused as a cell, at its line.
      {"a cell edge of 1e38", {replaced(example("pbso4.pcr"), "   8.480000   5.400000", "   1e38   5.400000")},
       {"Error in the cell parameters of phase:  1 for pattern:  1", "Bad cell parameters", "line:     67"}},
      {"unknown data format",
       {replaced(example("pbso4.pcr"), "   0   0   1   0   0   0   3   0   0   0   0",
                 "   0   0   1   0   0   0   3  99   0   0   0")},
       {"Ins =99 of pattern 1 in pbso4.pcr is no data-file format (data file pbso4n.dat)", "Invalid INSTR parameter",
        "The run stopped while treating the content of the control file pbso4.pcr"}},
      {"more points than MaxPOINT",
       {example("pbso4.pcr"), replaced(example("pbso4n.dat"), "10.000 0.050 155.95", "10.000 0.0005 155.95")},
       {"Program can handle 70000 points,  291901 points were input"}},
      {"MaxPOINT at the integer limit", {example("pbso4.pcr"), example("pbso4n.dat"), {{"korvalin.dim", dim}}},
       {"Error in file korvalin.dim", "no dimension may exceed 1000000000"}},
      // Refused before any array is allocated: the test touches no 4 GB.
      {"MaxPOINT of a billion",
       {example("pbso4.pcr"), example("pbso4n.dat"), {{"korvalin.dim", replaced(dim, "2147483647", "1000000000")}}},
       {"for the dimensions of korvalin.dim: MaxPOINT = 1000000000", "The array TXV alone needs 4000000004 bytes",
        "Not enough memory for TXV: 4000000004 bytes"}},
      {"a refined parameter without effect (singular matrix)",
       {replaced(replaced(example("pbso4.pcr"), "    81.00000   151.000     0.000     0.000",
                          "    81.00000   151.000     0.000   351.000"),
                 "      34    !Number", "      35    !Number")},
       {"Singular matrix!!, problem with Strain1_ph1_pat1",
        "The refinement ended in error: no end-of-run output was written, the control file is left as it was"}},
      {"more refined parameters than the codes number",
       {replaced(example("pbso4.pcr"), "      34    !Number", "      36    !Number")},
       {"the codes must number the 36 refined parameters from 1 without a gap",
        "The number of refined parameters is given on pbso4.pcr, line 26"}},
      {"an unused column refined (Shape1 beside Npr 7)",
       {replaced(example("pbso4.pcr"), "   0   5    1      0      0", "   0   7    1      0      0")},
       {"Singular matrix!!, problem with Shape1_ph1_pat1 (not used by the profile function of the phase) no.:  15",
        "The refinement ended in error"}},
      {"pattern flag that is no whole number",
       {replaced(example("pbso4.pcr"), "NPATT      1       1", "NPATT      1  1e40")},
       {"flags of the patterns on the NPATT line must be whole numbers", "line:      2"}},
      {"plot range whose pattern is no whole number",
       {replaced(replaced(example("pbso4.pcr"), Output_Line, "   1   1   0   2   1   0\n"), "     155.950       1",
                 "     155.950     NaN")},
       {"The pattern number on the plot range line of pattern  1 must be a whole number", "line:     73"}},
      {"unknown preferred-orientation model",
       {replaced(example("pbso4.pcr"), "   1   5   0   0   0   0", "   1   5   0   0   0  30")},
       {"Nor of pattern  1 is  30: a preferred-orientation model from 0 to 3 expected", "line:      7"}},
      {"unknown profile function of a phase",
       {replaced(example("pbso4.pcr"), "   0   5    1      0      0", "   0  77    1      0      0")},
       {"Npr of phase  1 in pattern  1 is  77: a profile function from 0 to 13 expected", "line:     43"}},
      {"cell with an edge of zero",
       {replaced(example("pbso4.pcr"), "   8.480000   5.400000", "   0.000000   5.400000")},
       {"Error in the cell parameters of phase:  1 for pattern:  1", "Bad cell parameters", "line:     67"}},
      {"space group the reader builds but no reflections can be generated from",
       {replaced(example("pbso4.pcr"), "P n m a          ", "HALL -P 1 (0 0 1)")},
       {"Space Group Symbol -P 1 (0 0 1) (pbso4.pcr, line 47) is illegal: reflections cannot be generated!"}},
      // Values the set-up refuses after reading name the line they were read from.
      {"unknown job", {replaced(example("pbso4.pcr"), "   1   5   0   0   0", "   9   5   0   0   0")},
       {"Invalid JOBTYP (pbso4.pcr, line 7)"}},
      {"unknown reflection source (Irf)",
       {replaced(example("pbso4.pcr"), "   0   5    1      0      0", "   7   5    1      0      0")},
       {"Illegal IRF value (pbso4.pcr, line 43)"}},
      {"profile matching of variable scale without Irf 2", {profile_matching_without_atoms()},
       {"If ABS(JBT)=3 then IRF must be = 2", "Illegal JBT and IRF (pbso4.pcr, line 43)"}},
      {"user operator that is no rotation",
       {replaced(replaced(example("pbso4.pcr"), "   5   0   0   0   0   0   0     ", "   5   0   0   0  -1   0   0     "),
                 "P n m a                  <--Space group symbol\n",
                 "P 1                      <--Space group symbol\n   1   1   1   0\nSYMM x+y,y,z\n")},
       {"The matrix is no rotation of the cubic numbering", "line:     49"}},
      {"code beyond the parameter limit",
       {replaced(example("pbso4.pcr"), "    81.00000   151.000", "    81.00000 12345.000")},
       {"Error in a code:     12345.00", "The maximum number of parameters is:  500", "line:     62"}},
      {"resolution file with a width that is not a number",
       with_resolution_file(1, "!    U-inst    V-inst    W-inst    X-inst    Y-inst    Z-inst\n"
                               "  0.15  -0.4  NaN  0.0  0.0  0.0\n"),
       {"Error reading Instrumental Resolution File: res.irf (pattern  1), line 3: a value that is not a finite "
        "number"}},
      // Finite values no instrument can have, refused at reading rather than at the first cycle.
      {"resolution file with an X of 99999", with_resolution_file(1, "!U V W X Y Z\n  0.0  0.0  0.0  99999  0.0  0.0\n"),
       {"res.irf (pattern  1), line 3: X is 99999: an instrumental width parameter of more than 10000"}},
      {"resolution table with a width of -1e30",
       with_resolution_file(4, "3\n 10 0.1 0.1\n 100 -1e30 0.1\n 150 0.2 0.2\n"),
       {"res.irf (pattern  1), line 3: row 2 of the table (rows from this line on) gives the widths -1e+30 and 0.1: "
        "a width cannot be negative"}},
      {"resolution file with a wavelength of 0", with_resolution_file(1, "WAVE 0.0 0.0 0.0\n 0 0 0 0 0 0\n"),
       {"res.irf (pattern  1), line 2: the wavelengths 0 and 0 of the WAVE line: a wavelength must be positive"}},
      {"scale factor of -1e30", {replaced(example("pbso4.pcr"), "  1.0000       0.50000", " -1.0e30       0.50000")},
       {"A scale factor of phase  1 in pattern  1 is -1e+30", "line:     61"}},
      {"operators' group symbol that no reflections can be generated from",
       {replaced(replaced(example("pbso4.pcr"), "   5   0   0   0   0   0   0     ", "   5   0   0   0  -1   0   0     "),
                 "P n m a                  <--Space group symbol\n",
                 "P -1e30                  <--Space group symbol\n   1   1   1   0\nSYMM x,y,z\n")},
       {"pbso4.pcr, line 47: Space group symbol not accepted for generating reflections: P -1e30"}},
      {"wavelength of 0", {replaced(example("pbso4.pcr"), " 1.909000 1.909000", " 0.000000 0.000000")},
       {"Pattern  1: Lambda1 0, Lambda2 0: a wavelength must be positive", "line:     18"}},
      {"standard deviation whose square no float holds",
       {replaced(example("pbso4.pcr"), "   0   0   1   0   0   0   3   0   0   0   0", "   0   0   1   0   0   0   3  10   0   0   0"),
        [] {
          std::string s = "XYDATA\nPbSO4\n\n\n\n\n";
          for (int i = 0; i < 2920; ++i)
            s += std::to_string(10.0 + 0.05 * i) + " 300.0 " + (i == 100 ? "1e30" : "17.3") + "\n";
          return s;
        }()},
       {"pbso4n.dat at line 107: the standard deviation 1e30: its square, the variance, is not a finite number"}},
      {"data file with a step of 0",
       {example("pbso4.pcr"), replaced(example("pbso4n.dat"), "10.000 0.050 155.95", "10.000 0.000 155.95")},
       {"pbso4n.dat at line 1: the scan's first angle, step and last angle are 10, 0, 155.95: the step must be "
        "positive"}},
      {"background file with a value that is not a number",
       {replaced(example("pbso4.pcr"), "   1   5   0   0   0   0", "   1   5   1   0   0   0"), example("pbso4n.dat"),
        {{"pbso4.bac", [] {
            std::string s = "title\n";
            for (int i = 0; i < 2920; ++i) s += (i == 100 ? " NaN" : " 200") + std::string(i % 10 == 9 ? "\n" : "");
            return s;
          }()}}},
       {"Background file pbso4.bac at line 2: value 101 of the list read from this line on is not a finite number",
        "Background value not a finite number"}},
      {"infinite count", {example("pbso4.pcr"), with_count("Infinity")},
       {"Error in data file pbso4n.dat at line 2: the count Infinity is not a finite number"}},
      {"NaN count", {example("pbso4.pcr"), with_count("NaN")}, {"pbso4n.dat at line 2: the count NaN is not a finite"}},
      {"count of 1e40", {example("pbso4.pcr"), with_count("1e40")},
       {"pbso4n.dat at line 2: the count 1e40 is out of range (at most 3.40282e+38 in size)"}},
      {"decimal comma", {example("pbso4.pcr"), with_count("1,5")}, {"pbso4n.dat at line 2: \"1,5\" is not a count"}},
      {"200 counts more than announced",
       {example("pbso4.pcr"), example("pbso4n.dat") + std::string(20, ' ') + [] {
          std::string s;
          for (int i = 0; i < 200; ++i) s += " 100";
          return s + "\n";
        }()},
       {"pbso4n.dat at line 294: more counts than the 2920 the scan line announces"}},
      {"file shorter than announced",
       {example("pbso4.pcr"), example("pbso4n.dat").substr(0, example("pbso4n.dat").rfind('\n', example("pbso4n.dat").size() - 2) + 1)},
       {"pbso4n.dat at line 292: the file ends after 2910 counts, the scan line announces 2920"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kv_test::Temp_Dir dir;
    const Outcome r = run_job(dir, c.job);
    EXPECT_EQ(r.status, 1) << r.log;
    for (const std::string& m : c.messages) EXPECT_TRUE(has(r.log, m)) << m << "\n" << r.log;
    EXPECT_FALSE(has(r.log, "Normal end")) << r.log;
    EXPECT_FALSE(has(r.log, "runtime error")) << r.log;
    // The control file is left as it was and no .new stands beside it.
    EXPECT_EQ(dir.read("pbso4.pcr"), c.job.pcr);
    EXPECT_FALSE(dir.has("pbso4.new"));
  }
}

// Counts that are all 0 fit nothing: the run ends without printing a statistic that is not a
// finite number, and the status tells the failure when the cycles could not go on.
TEST(Bad_Input_Job, ZeroCountsPrintNoNonFiniteStatistic) {
  Job job;
  std::string dat = job.dat;
  for (std::size_t at = dat.find('\n', dat.find("10.000 0.050")) + 1; at < dat.size(); ++at)
    if (dat[at] >= '1' && dat[at] <= '9') dat[at] = '0';
  job.dat = dat;
  kv_test::Temp_Dir dir;
  const Outcome r = run_job(dir, job);
  EXPECT_GE(r.status, 0) << r.log;
  expect_finite_numbers(dir, r.log);
  if (r.status == 0) EXPECT_TRUE(has(r.log, "Normal end")) << r.log;
  else EXPECT_TRUE(has(r.log, "no end-of-run output was written")) << r.log;
}

// Finite values the computation takes are not refused at reading: a count beyond 32 bits, a
// large negative one, one near the largest float, and a calculated range beyond 180 degrees
// either way, falling, or of a step of 0. Each run ends normally or with the refinement's own
// message, never with a crash.
TEST(Bad_Input_Job, FiniteValuesTheComputationTakesAreRead) {
  const std::string calculated = replaced(example("pbso4.pcr"), "   1   5   0   0   0", "   3   5   0   0   0");
  const struct Case {
    const char* name;
    Job job;
    int status;
    std::string message;
  } cases[] = {
      {"count beyond 32 bits", {example("pbso4.pcr"), with_count("2147483648")}, 0, "Normal end"},
      {"count of -100000", {example("pbso4.pcr"), with_count("-100000")}, 0, "Normal end"},
      {"count of 3.4e38", {example("pbso4.pcr"), with_count("3.4e38")}, 0, "Normal end"},
      {"calculated from 10 to 301.9 degrees", {replaced(calculated, "   155.9500", "   301.9000")}, 0, "Normal end"},
      {"calculated from -200 to -54 degrees",
       {replaced(calculated, "    10.0000   0.050000   155.9500", "  -200.0000   0.050000   -54.0000")}, 1,
       "NO REFLECTIONS FOUND"},
      {"calculated from 155.95 down to 10 degrees",
       {replaced(calculated, "    10.0000   0.050000   155.9500", "   155.9500  -0.050000    10.0000")}, 1,
       "NO REFLECTIONS FOUND"},
      {"calculated by a step of 0", {replaced(calculated, "   0.050000   155.9500", "   0.000000   155.9500")}, 1,
       "Too many data points NPTS>MaxPOINT!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kv_test::Temp_Dir dir;
    const Outcome r = run_job(dir, c.job);
    EXPECT_EQ(r.status, c.status) << r.log;
    EXPECT_TRUE(has(r.log, c.message)) << r.log;
    for (const char* refused : {"out of range", "Error in data file", "is calculated from", "runtime error"})
      EXPECT_FALSE(has(r.log, refused)) << refused << "\n" << r.log;
  }
}

// A model the writer cannot save (here the .new is a folder) is said so, exit status 1.
TEST(Bad_Input_Job, ModelNotSavedIsReportedWithStatus) {
  Job job;
  job.pcr = replaced(job.pcr, Output_Line, "   1   2   0   1   1   0\n");  // Pcr 2: the model goes to the .new
  kv_test::Temp_Dir dir;
  fs::create_directories(fs::path(dir.dir()) / "pbso4.new" / "in_the_way");
  const Outcome r = run_job(dir, job);
  EXPECT_EQ(r.status, 1) << r.log;
  EXPECT_TRUE(has(r.log, "ERROR: the refined model was NOT saved")) << r.log;
  EXPECT_TRUE(has(r.log, "pbso4.new")) << r.log;
  EXPECT_FALSE(has(r.log, "Current parameters are saved")) << r.log;
  EXPECT_EQ(dir.read("pbso4.pcr"), job.pcr);
}

// An edit saved while the run goes on is kept; the model goes to the .new, and the run says so.
TEST(Bad_Input_Job, EditSavedDuringTheRunIsKept) {
  Job job;
  // Thirty cycles whatever the shifts (Eps 0), so the run is still going when the edit lands.
  job.pcr = replaced(job.pcr, " 20  0.10  1.00", " 30  0.00  1.00");
  const std::string edited = job.pcr + "! an edit saved during the run\n";
  kv_test::Temp_Dir dir;
  bool saved = false;
  const Outcome r = run_job(dir, job, [&] {
    // The first cycle runs once the control file has been read.
    if (!saved && has(dir.read("run.log"), "Writing results for cycle       1")) {
      kv_test::write_text(fs::path(dir.dir()) / "pbso4.pcr", edited);
      saved = true;
    }
  });
  ASSERT_TRUE(saved);
  EXPECT_EQ(r.status, 0) << r.log;
  EXPECT_EQ(dir.read("pbso4.pcr"), edited);
  ASSERT_TRUE(dir.has("pbso4.new")) << r.log;
  EXPECT_TRUE(has(dir.read("pbso4.new"), "! Current global Chi2"));
  EXPECT_TRUE(has(r.log, "The control file pbso4.pcr was changed during the run and is left as it is")) << r.log;
  EXPECT_TRUE(has(r.log, "Current parameters are saved in the file pbso4.new")) << r.log;
}

// The control file as another editor saves it: a byte-order mark, CRLF line ends, a title
// longer than the 150 characters the title keeps. The run reads it, says what it cannot keep,
// and writes the model back in lines that end in line feeds, without a byte-order mark. Lone
// CR line ends make the file one line, refused as a file that ends after its title.
TEST(Bad_Input_Job, ControlFileFormsAreReadAndWrittenInLines) {
  const std::string one_cycle = replaced(example("pbso4.pcr"), " 20  0.10  1.00", "  1  0.10  1.00");
  const auto in_form = [](const std::string& text, const std::string& end) {
    std::string s;
    for (const char c : text) s += c == '\n' ? end : std::string(1, c);
    return s;
  };
  const std::string long_title = std::string(170, 'T');
  const struct Case {
    const char* name;
    std::string bom, end, title;
  } cases[] = {
      {"byte-order mark", "\xEF\xBB\xBF", "\n", ""},
      {"CRLF line ends and a long title", "", "\r\n", long_title},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string pcr = one_cycle;
    if (!c.title.empty()) pcr.replace(0, pcr.find('\n'), c.title);
    Job job{c.bom + in_form(pcr, c.end)};
    kv_test::Temp_Dir dir;
    const Outcome r = run_job(dir, job);
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_TRUE(has(r.log, "Normal end")) << r.log;
    const std::string saved = dir.read("pbso4.pcr");
    EXPECT_NE(saved, job.pcr);  // the refined model was written back
    EXPECT_TRUE(saved.starts_with(c.title.empty() ? "PbSO4" : c.title.substr(0, 150) + "\n")) << saved.substr(0, 200);
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\r'), 0);
    if (!c.title.empty()) {
      EXPECT_TRUE(has(r.log, "The title (line 1 of the control file) has 170 characters: the first 150 are kept")) << r.log;
    }
  }
  kv_test::Temp_Dir dir;
  const Job lone_cr{in_form(one_cycle, "\r")};
  const Outcome r = run_job(dir, lone_cr);
  EXPECT_EQ(r.status, 1) << r.log;
  EXPECT_TRUE(has(r.log, "Unexpected end of file: line after the title and comments")) << r.log;
  EXPECT_FALSE(has(r.log, "runtime error")) << r.log;
  EXPECT_EQ(dir.read("pbso4.pcr"), lone_cr.pcr);
  EXPECT_FALSE(dir.has("pbso4.new"));
}

// A data file of the command line that cannot be opened is named by its code, the name
// without its extension, in the opener's message, followed by the system's reason or what
// stands under the name (a folder, a link to nothing): a missing file is told from one that
// cannot be read. The control file is in the classic layout, which reads the command line's
// data file (the multi-pattern layout's data-file lines name their own).
TEST(Bad_Input_Job, DataFileThatCannotBeOpenedIsNamedWithItsReason) {
  const std::string opener = " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=";
  struct Case {
    const char* what;
    std::string typed;
    void (*arrange)(const fs::path& dir);
    std::string message;
  };
  // A name of 450 characters and more, which the command line takes, is given whole in the
  // message, though the message is longer than 512 characters.
  std::string deep = "a_folder_of_a_long_name_";
  while (deep.size() < 450) deep += "/a_folder_of_a_long_name_";
  const Case cases[] = {
      {"a missing file", "nosuch.dat", nullptr, opener + "nosuch Unit: 4 (No such file or directory)"},
      {"a missing file of a long name", deep + "/nosuch.dat", nullptr,
       opener + deep + "/nosuch Unit: 4 (No such file or directory)"},
      {"a missing file typed without an extension", "nosuch", nullptr,
       opener + "nosuch Unit: 4 (No such file or directory)"},
      {"a symbolic link to nothing", "dangling.dat",
       [](const fs::path& dir) { fs::create_symlink("gone.dat", dir / "dangling.dat"); },
       opener + "dangling Unit: 4 (it is a symbolic link to gone.dat, which does not stand)"},
      {"a folder", "data.dat", [](const fs::path& dir) { fs::create_directories(dir / "data.dat"); },
       opener + "data Unit: 4 (Cannot open file 'data.dat': Is a directory)"},
      {"a control byte in the name", "no\x1b[31mX.dat", nullptr, opener + "no^[[31mX Unit: 4 (No such file or directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kv_test::Temp_Dir dir;
    dir.file("pbso4.pcr", kv_test::read_text(fs::path(KV_SOURCE_DIR) / "refinement/tests/data/pcr/setup_pbso4.pcr"));
    if (c.arrange) c.arrange(dir.dir());
    fio::ProcessOptions o;
    o.stdout_path = "run.log";
    o.stderr_to_stdout = true;
    const fio::ProcessResult r = fio::start_process({KV2K_PATH, "pbso4", c.typed}, o);
    const std::string log = dir.read("run.log");
    EXPECT_EQ(r.exit_code, 1) << log;
    EXPECT_TRUE(has(log, c.message + "\n")) << log;
  }
}

// A control file typed with a control byte in its name: the refusal shows the byte visibly.
TEST(Bad_Input_Job, ControlFileNameWithAControlByteIsShownVisibly) {
  kv_test::Temp_Dir dir;
  fio::ProcessOptions o;
  o.stdout_path = "run.log";
  o.stderr_to_stdout = true;
  const fio::ProcessResult r = fio::start_process({KV2K_PATH, "job\x1b[31mX"}, o);
  const std::string log = dir.read("run.log");
  EXPECT_EQ(r.exit_code, 1) << log;
  EXPECT_TRUE(has(log, " => Error opening file: job^[[31mX.pcr Unit: 1 (No such file or directory)\n")) << log;
  EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
}

// The data-file line of the multi-pattern layout: a name without a dot is the name of a
// ".dat" file, else of an ".int" file, and a file of the name must stand; a line that holds a
// NUL byte names no file. A refused line stops the run before any data is read and leaves the
// control file as it was.
TEST(Bad_Input_Job, DataFileLinesNameTheFileRead) {
  using namespace std::string_literals;
  const struct Case {
    const char* what;
    std::string line;
    std::vector<std::pair<std::string, std::string>> files;
    std::string message;  // "" for a run to its end
  } cases[] = {
      {"a name without a dot, its .dat there", "pbso4n", {}, ""},
      {"a name without a dot, only another extension there", "pbsn", {{"pbsn.uxd", example("pbso4n.dat")}},
       " The data file: pbsn.int does not exist! -> Pattern#  1"},
      {"a blank line", "", {}, " The data file: .int does not exist! -> Pattern#  1"},
      // A control byte of a refused name is shown visibly: a terminal would act on it.
      {"a NUL byte after the name", "pbso4n.dat\0xx"s, {}, " The data file: pbso4n.dat^@xx does not exist! -> Pattern#  1"},
      {"an escape sequence after the name", "pbso4n.dat\x1b[31mX", {},
       " The data file: pbso4n.dat^[[31mX does not exist! -> Pattern#  1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kv_test::Temp_Dir dir;
    const Job job{replaced(example("pbso4.pcr"), "\npbso4n.dat\n", "\n" + c.line + "\n"), example("pbso4n.dat"),
                  c.files};
    const Outcome out = run_job(dir, job);
    if (c.message.empty()) {
      EXPECT_EQ(out.status, 0) << out.log;
      EXPECT_TRUE(has(out.log, " => Reading intensity file of pattern  1  pbso4n.dat\n")) << out.log;
      continue;
    }
    EXPECT_EQ(out.status, 1) << out.log;
    EXPECT_TRUE(has(out.log, c.message + "\n")) << out.log;
    EXPECT_EQ(out.log.find_first_of("\x1b"s + '\0'), std::string::npos) << out.log;
    EXPECT_FALSE(has(out.log, "Reading intensity file")) << out.log;
    EXPECT_EQ(dir.read("pbso4.pcr"), job.pcr);
  }
}

// SIGTERM or SIGINT in the middle of a run (its listings open as temporary files): the run
// ends by that signal, no temporary file is left, and the outputs of an earlier good run
// are byte for byte as they were.
TEST(Bad_Input_Job, TerminatedRunLeavesNoTemporaryFileAndTheOldOutputs) {
  const std::string one_cycle = replaced(example("pbso4.pcr"), " 20  0.10  1.00", "  1  0.10  1.00");
  for (const int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    kv_test::Temp_Dir dir;
    ASSERT_EQ(run_job(dir, Job{one_cycle}).status, 0);
    std::map<std::string, std::string> older;
    for (const char* name : {"pbso4.pcr", "pbso4.out", "pbso4.prf", "pbso4.sum"}) older[name] = dir.read(name);
    // Thirty cycles whatever the shifts, so the run is still going when the signal comes.
    const std::string long_run = replaced(older["pbso4.pcr"], "  1  0.10  1.00", " 30  0.00  1.00");
    dir.file("pbso4.pcr", long_run);
    older["pbso4.pcr"] = long_run;
    fio::ProcessOptions o;
    o.stdout_path = "run.log";
    o.stderr_to_stdout = true;
    o.wait = false;
    const fio::ProcessResult started = fio::start_process({KV2K_PATH, "pbso4", "pbso4n.dat"}, o);
    ASSERT_TRUE(started.status.ok());
    bool sent = false;
    const fio::ProcessResult r = fio::wait_process(started.pid, [&] {
      if (!sent && has(dir.read("run.log"), "Writing results for cycle       2")) {
        ::kill(started.pid, sig);
        sent = true;
      }
    }, 5);
    ASSERT_TRUE(sent) << dir.read("run.log");
    EXPECT_EQ(r.signal, sig) << dir.read("run.log");
    for (const auto& [name, text] : older) EXPECT_EQ(dir.read(name), text) << name;
    for (const fs::directory_entry& e : fs::directory_iterator(dir.dir()))
      EXPECT_NE(e.path().extension(), ".tmp") << e.path().filename();
  }
}

#endif

}  // namespace
