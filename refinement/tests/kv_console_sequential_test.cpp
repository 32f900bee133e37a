// kv2k's sequential mode with a stand-in run: the series found by its numbering (plain,
// zero-padded, downwards, with gaps), the options from the command line or the prompts, the
// log header and the progress lines byte for byte, the outputs kept and removed after each run
// and the status of each end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kv_console_support.h"
#include "murvlib/tests/scratch_support.h"
#include "refinement/run/kv_series.h"

namespace {

using murv_test::in_order;

const std::string End_Line = " =>  END\n";
const std::string Dashes(80, '-');

// The log's head for job over the base name between two numbers, on this system.
std::string log_head(const std::string& job, const std::string& base, const std::string& numbers) {
  return "\n\n"
         "        **********************************************************\n"
         "        ** PROGRAM Korvalin.2k (Version 5.30 - Mar2012-KVR MKT) **\n"
         "        **********************************************************\n"
         "                       M U L T I -- P A T T E R N                \n"
         "            Rietveld, Profile Matching & Integrated Intensity\n"
         "                 Refinement of X-ray and/or Neutron Data\n"
         "                 (LinuxConsole-version - Sequential mode)\n"
         "\n"
         "                       L O G   F I L E\n"
         "\n\n"
         " => Analysis of data files of code: " + base + "\n"
         "    between  numbers " + numbers + "\n"
         " => The code of the starting *.pcr file is:" + job + "\n";
}

const std::string Running =
    "\n"
    "    ----------------------------------------------------------------------------\n"
    "    -- Running Korvalin (Version 5.20 - Jul2011-KVR MKT) in sequential mode ... \n"
    "    ----------------------------------------------------------------------------\n"
    "\n";

// The progress line of a file: the text from column 6, ": Chi2 = " at column 60.
std::string progress(const std::string& file, const std::string& chi2) {
  std::string s = "      ## Korvalin processing " + file;
  s.resize(59, ' ');
  return s + ": Chi2 = " + chi2 + "\n";
}

std::string summary(int32_t count, const std::string& job, bool none = false) {
  return "\n\n    \n" + std::string(none ? " => No file processed! Check the input code for data files! \n" : "") +
         " => Number of processed files: " + fio::line("(i5)", count) + "\n => Normal end...Details in " + job +
         ".log file\n";
}

class ConsoleSequential : public kv_test::ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    job("job");
  }
  void data_files(const std::vector<std::string>& names) {
    for (const std::string& n : names) dir.file(n, "");
  }
  std::vector<std::string> run_data() const {
    std::vector<std::string> v;
    for (const kv_test::ConsoleJob& j : jobs) v.push_back(j.data + j.ext);
    return v;
  }
};

// The log header, one progress line per file with the run's Chi2 in its general form, the
// runs' messages in the log between lines of dashes, the summary, the end line in the log.
TEST_F(ConsoleSequential, SeriesLogAndProgressLines) {
  data_files({"data1.dat", "data2.dat", "data3.dat", "data4.dat"});
  chi2 = {0.0999f, 1.5f, 999.9f, 1234.5f};
  ASSERT_EQ(run({"seq", "job", "data", "1", "4", "nnnnn", "n"}), 0);
  EXPECT_EQ(run_data(), (std::vector<std::string>{"data1.dat", "data2.dat", "data3.dat", "data4.dat"}));
  EXPECT_EQ(out(), " \n\n" + Running + progress("data1.dat", "   0.999E-01") + progress("data2.dat", "    1.50    ") +
                       progress("data3.dat", "   0.100E+04") + progress("data4.dat", "   0.123E+04") +
                       summary(4, "job"));
  const std::string log = dir.read("job.log");
  EXPECT_TRUE(log.starts_with(log_head("job", "data", "   1 and    4"))) << log;
  EXPECT_TRUE(in_order(log, {" =>  stand-in run of job\n", Dashes + "\n", " =>  stand-in run of job\n", Dashes + "\n",
                             " =>  stand-in run of job\n", Dashes + "\n", " =>  stand-in run of job\n",
                             Dashes + "\n" + End_Line}));
  EXPECT_TRUE(log.ends_with(Dashes + "\n" + End_Line));
  for (const kv_test::ConsoleJob& j : jobs) {
    EXPECT_EQ(j.code, "job");
    EXPECT_EQ(j.unit, 34);
    EXPECT_EQ(j.seq_flag, 1);
  }
  EXPECT_EQ(jobs[2].numfile, 2);
  EXPECT_EQ(kv::front().Numfile, 4);
}

// A name that runs past column 59 is overwritten from there by the Chi2.
TEST_F(ConsoleSequential, LongNameKeptWholeBeforeChi2) {
  const std::string base = "a_data_file_named_at_length_for_the_series_";
  data_files({base + "7.dat"});
  ASSERT_EQ(run({"seq", "job", base, "7", "7", "nnnnnn"}), 0);
  const std::string line = "      ## Korvalin processing " + base + "7.dat: Chi2 =     1.50    \n";
  EXPECT_TRUE(in_order(out(), {Running + line})) << out();
}

// Which files run, and in what order, by the numbering of the series.
TEST_F(ConsoleSequential, NumberingOfTheSeries) {
  const struct {
    std::string what;
    std::vector<std::string> files, args, ran;
  } rows[] = {
      {"plain numbers", {"d1.dat", "d2.dat", "d3.dat"}, {"d", "1", "3"}, {"d1.dat", "d2.dat", "d3.dat"}},
      {"four zero-padded digits", {"yy0001.dat", "yy0002.dat", "yy0120.dat"}, {"yy", "1", "2"},
       {"yy0001.dat", "yy0002.dat"}},
      {"padded from the lower number", {"yy0119.dat", "yy0120.dat"}, {"yy", "120", "119"}, {"yy0120.dat", "yy0119.dat"}},
      {"ten down to one", {"d1.dat", "d2.dat", "d3.dat", "d4.dat", "d5.dat", "d6.dat", "d7.dat", "d8.dat", "d9.dat", "d10.dat"},
       {"d", "10", "1"}, {"d10.dat", "d9.dat", "d8.dat", "d7.dat", "d6.dat", "d5.dat", "d4.dat", "d3.dat", "d2.dat", "d1.dat"}},
      {"a missing number", {"g1.dat", "g3.dat"}, {"g", "1", "3"}, {"g1.dat", "g3.dat"}},
      {"a mixed series follows the lowest", {"m1.dat", "m02.dat", "m3.dat"}, {"m", "1", "3"}, {"m1.dat", "m3.dat"}},
      {"another extension", {"scan1.xrdml", "scan2.xrdml", "scan2.dat"}, {"scan.xrdml", "1", "2"},
       {"scan1.xrdml", "scan2.xrdml"}},
      {"in a folder with a dot", {"r.d/p5.dat", "r.d/p6.dat"}, {"r.d/p", "5", "6"}, {"r.d/p5.dat", "r.d/p6.dat"}},
  };
  std::filesystem::create_directory("r.d");
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    restart_program();
    jobs.clear();
    data_files(r.files);
    std::vector<std::string> args{"seq", "job"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    args.push_back("nnnnnn");
    const std::size_t from = out().size();
    ASSERT_EQ(run(args), 0);
    EXPECT_EQ(run_data(), r.ran);
    // A skipped number leaves no trace.
    EXPECT_EQ(out().substr(from).find(" ## Korvalin processing g2"), std::string::npos);
    EXPECT_TRUE(out().ends_with(summary(int32_t(r.ran.size()), "job")));
    for (const std::string& f : r.files) std::filesystem::remove(f);
  }
}

// The option letters: what is kept after each run under the data file's name, whether the
// CALC switch is on, the wait at the end and the starting count.
TEST_F(ConsoleSequential, OptionLetters) {
  nph = 10;
  phase_outputs = {1, 10};
  const std::vector<std::string> all = {
      "d1.prf", "d1_1.hkl", "d1_10.hkl", "d1_1.mic", "d1_10.mic", "d1_strain_1.str", "d1_strain_10.str",
      "d1_size_1.siz", "d1_size_10.siz", "d1_1.dis", "d1_10.dis"};
  const std::vector<std::string> prf_mic_dis = {
      "d1.prf", "d1_1.mic", "d1_10.mic", "d1_strain_1.str", "d1_strain_10.str", "d1_size_1.siz", "d1_size_10.siz",
      "d1_1.dis", "d1_10.dis"};
  const struct {
    std::vector<std::string> letters;
    std::vector<std::string> kept;
    bool calc, wait;
    int32_t start;
  } rows[] = {
      {{"ynyyn"}, prf_mic_dis, false, true, 0},
      {{"y", "n", "y", "y", "n"}, prf_mic_dis, false, true, 0},
      {{"YYYYY", "N"}, all, true, false, 0},
      {{"nnnny", "x", "3"}, {}, true, true, 3},
      {{"nnnnn", "3"}, {}, false, true, 0},
      {{"nnnnn", "n", "12"}, {}, false, false, 12},
      {{"nnnnn", "x", "many"}, {}, false, true, 0},
      {{"ny"}, {"d1_1.hkl", "d1_10.hkl"}, false, true, 0},
      {{}, {}, false, true, 0},
  };
  data_files({"d1.dat"});
  for (const auto& r : rows) {
    std::string shown;
    for (const std::string& l : r.letters) shown += l + " ";
    SCOPED_TRACE(shown);
    restart_program();
    jobs.clear();
    for (const std::string& f : all) std::filesystem::remove(f);
    std::vector<std::string> args{"seq", "job", "d", "1", "1"};
    args.insert(args.end(), r.letters.begin(), r.letters.end());
    const std::size_t from = out().size();
    ASSERT_EQ(run(args, "\n"), 0);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].calc, r.calc);
    EXPECT_EQ(jobs[0].numfile, r.start);
    std::vector<std::string> kept;
    for (const std::string& f : all)
      if (dir.has(f)) kept.push_back(f);
    EXPECT_EQ(kept, r.kept);
    EXPECT_FALSE(dir.has("job.out"));
    EXPECT_FALSE(dir.has("job.sum"));
    EXPECT_TRUE(dir.has("job.prf"));
    const std::string wait = " => Press <Enter> to close this session ....\n";
    EXPECT_EQ(out().substr(from).ends_with(wait), r.wait);
  }
}

// The options asked for one by one; an empty data code takes the job's code.
TEST_F(ConsoleSequential, OptionsByPrompts) {
  data_files({"job1.dat", "job2.dat", "job3.dat"});
  ASSERT_EQ(run({}, "seq\njob\n\n3\n2\ny\nn\n\nN\n\n"), 0);
  EXPECT_EQ(run_data(), (std::vector<std::string>{"job3.dat", "job2.dat"}));
  EXPECT_TRUE(dir.has("job3.prf"));
  EXPECT_FALSE(dir.has("job3_1.hkl"));
  EXPECT_FALSE(dir.has("job3_1.dis"));
  const std::string prompts =
      "  ==> Code of the starting *.pcr file (xx for xx.pcr): "
      "  ==> Give the code of data files (yy for yynnn.dat,uxd,acq)  \n"
      "                               (<cr> =job              ): "
      "  ==> Number of the starting *.dat file: "
      "  ==> Number of the     last *.dat file: "
      "  ==> Do you want to save PRF files (<cr>=n)?: "
      "  ==> Do you want to save HKL files of each phase (<cr>=n)?: "
      "  ==> Do you want to save MIC/STR/SIZ files of each phase (<cr>=n)?: "
      "  ==> Do you want to save DIS files of each phase (<cr>=n)?: "
      " \n\n";
  EXPECT_TRUE(in_order(out(), {"  ==> Give the code of the files (xx for xx.pcr): " + prompts + Running})) << out();
  EXPECT_TRUE(dir.read("job.log").starts_with(log_head("job", "job", "   3 and    2")));
}

// A failed copy names both files and the reason, and the series goes on; a missing source is
// skipped.
TEST_F(ConsoleSequential, FailedCopyReportedAndSeriesGoesOn) {
  data_files({"d1.dat", "d2.dat"});
  phase_outputs = {};
  dir.file("d1.prf/", "");
  dir.file("d1.prf/inside", "x");
  ASSERT_EQ(run({"seq", "job", "d", "1", "2", "yyyyn", "n"}), 0);
  EXPECT_EQ(jobs.size(), 2u);
  EXPECT_TRUE(in_order(out(), {progress("d1.dat", "    1.50    "), " => The file job.prf could not be copied to d1.prf: Is a directory\n",
                               progress("d2.dat", "    1.50    ")}));
  EXPECT_TRUE(in_order(dir.read("job.log"), {" => The file job.prf could not be copied to d1.prf: Is a directory\n"}));
  EXPECT_EQ(dir.read("d2.prf"), "prf");
  EXPECT_FALSE(dir.has("d1.prf.part"));
  EXPECT_FALSE(dir.has("d2_1.hkl"));
}

// The command-line errors: the message with the text left, the program stopped, no log.
TEST_F(ConsoleSequential, CommandLineErrors) {
  // A code typed with a blank in it: the words split at blanks do not read, and a second line
  // says that the blank is why.
  const std::string blank_reason = std::string(kv::Series_Blank_Reason) + "\n";
  const struct {
    std::vector<std::string> args;
    std::string rest, reason;
  } rows[] = {
      {{"seq", "job"}, "job", ""},
      {{"seq", "job", "data"}, "data", ""},
      {{"seq", "job", "data", "1"}, "1", ""},
      {{"seq", "job", "data", "one", "two"}, "one two", ""},
      {{"seq", "sub b/pbso4", "sub b/scan", "1", "2", "nnnnn"}, "\"sub b/scan\" 1 2 nnnnn", blank_reason},
      {{"seq", "job", "b c/scan", "1", "2"}, "c/scan\" 1 2", blank_reason},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.rest);
    restart_program();
    const std::size_t from = out().size();
    EXPECT_NE(run(r.args), 0);
    EXPECT_EQ(out().substr(from), "  ==> Error in command line! cmd_line=" + r.rest + "\n" + r.reason);
    EXPECT_FALSE(dir.has("job.log"));
    EXPECT_TRUE(jobs.empty());
  }
}

// No file named by either numbering: the abnormal end, no run, a non-zero status; a failed run
// stops the series with the files done so far kept.
TEST_F(ConsoleSequential, AbnormalEnds) {
  data_files({"d1.dat", "d2.dat"});
  EXPECT_NE(run({"seq", "job", "none", "1", "3"}, "\n"), 0);
  EXPECT_TRUE(out().ends_with(Running.substr(0, 0) + " \n\n => Abnormal end... Illegal format of names of data files! \n"
                                                      " => Press <Enter> to close this session ....\n"))
      << out();
  EXPECT_TRUE(jobs.empty());

  restart_program();
  fail_run = false;
  kv::stages().Refinement_Cycles = [this](int32_t&, int32_t) {
    if (jobs.size() == 2) kv::Stop_Warning_Box(" => The stand-in job failed", 1);
  };
  EXPECT_NE(run({"seq", "job", "d", "1", "2", "y"}), 0);
  EXPECT_EQ(jobs.size(), 2u);
  EXPECT_EQ(dir.read("d1.prf"), "prf");
  EXPECT_TRUE(in_order(dir.read("job.log"), {Dashes, " => The stand-in job failed\n"}));
}

}  // namespace
