// kv2k's main routine with a stand-in run: the command lines it takes (job, data file and
// extension, lprompt or a log file, quoted arguments, the sequential words), the banner and
// prompts byte for byte, the run loop at the prompt, and the exit status of every end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kv_console_support.h"
#include "refinement/console/kv2k_sink.h"
#include "murvlib/tests/scratch_support.h"
#include "runtime/process.h"

namespace {

using kv_test::console_banner;
using murv_test::in_order;

const std::string Code_Prompt = "  ==> Give the code of the files (xx for xx.pcr): ";
const std::string Continue_Prompt = " => Do you want to continue (<cr>=N)? \n         (s:same, a:another problem): ";
const std::string End_Line = " =>  END\n";

// The messages of one stand-in run of job, as the console writes them.
std::string run_lines(const std::string& job, const std::string& start = "13:05:09.123",
                      const std::string& end = "13:05:11.123") {
  return "  \n"
         " => START Date:27/12/2026  Time => " + start + "\n"
         " => Reading control file *.PCR ...\n"
         " =>  stand-in run of " + job + "\n"
         "  \n"
         "  \n"
         " =>               CPU Time:     2.000 seconds\n"
         " =>                             0.033 minutes\n"
         "  \n"
         " => END   Date:27/12/2026  Time => " + end + "\n";
}

// The list after a run: the data files of the patterns and the control file.
std::string file_list(const std::vector<std::string>& data, const std::string& job) {
  std::string s = "  \n => Data Files :\n";
  for (const std::string& d : data) s += fio::trim(" =>             - " + d) + "\n";
  return s + " => PCR  File  : " + job + "\n";
}

class ConsoleMain : public kv_test::ConsoleTest {};

// Each command line: what the run was given, where the messages went, what was waited for.
TEST_F(ConsoleMain, CommandLines) {
  const struct Row {
    std::vector<std::string> args;
    std::string keys, pcr;  // the typed lines; the control file made for the row
    std::string code, data, ext;
    int32_t unit;
    bool wait;
    std::vector<std::string> out_marks;  // in order on standard output
    std::string log;                     // the log file, when one is written
  } rows[] = {
      {{"job"}, "", "job", "job", "job", "", 6, false,
       {console_banner(), " =>  stand-in run of job\n", file_list({"job"}, "job") + End_Line}, ""},
      {{"job.pcr"}, "", "job", "job", "job", "", 6, false, {file_list({"job"}, "job") + End_Line}, ""},
      {{"job", "data.xrdml"}, "", "job", "job", "data", ".xrdml", 6, false,
       {file_list({"data.xrdml"}, "job") + End_Line}, ""},
      {{"job", "data", "lprompt"}, "\n", "job", "job", "data", "", 6, true,
       {file_list({"data"}, "job") + "  ==> Please press <Enter> to finish ...   =>  END\n"}, ""},
      // The second word "lprompt" asks for the wait; it is no data file.
      {{"job", "lprompt"}, "\n", "job", "job", "job", "", 6, true,
       {file_list({"job"}, "job") + "  ==> Please press <Enter> to finish ...   =>  END\n"}, ""},
      {{"job", "data", "LPROMPT"}, "", "job", "job", "data", "", 34, false,
       {"    Korvalin log-output in file: LPROMPT.log\n"}, "LPROMPT.log"},
      {{"my job", "my data.dat", "lprompt"}, "\n", "my job", "my job", "my data", ".dat", 6, true,
       {file_list({"my data.dat"}, "my job")}, ""},
      // A job in another folder: the code and the data file as typed, from the folder the
      // program was started in.
      {{"w.d/job.v2.pcr", "w.d/s.d/d.1"}, "", "w.d/job.v2", "w.d/job.v2", "w.d/s.d/d", ".1", 6, false,
       {file_list({"w.d/s.d/d.1"}, "w.d/job.v2")}, ""},
      {{"run", "pat", "my log"}, "", "run", "run", "pat", "", 34, false,
       {"    Korvalin log-output in file: my log.log\n"}, "my log.log"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.args[0] + (r.args.size() > 1 ? " " + r.args[1] : ""));
    restart_program();
    jobs.clear();
    std::filesystem::create_directories("w.d");
    job(r.pcr);
    const std::size_t out_from = out().size();
    ASSERT_EQ(run(r.args, r.keys), 0);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].code, r.code);
    EXPECT_EQ(jobs[0].data, r.data);
    EXPECT_EQ(jobs[0].ext, r.ext);
    EXPECT_EQ(jobs[0].unit, r.unit);
    EXPECT_EQ(jobs[0].seq_flag, 0);
    EXPECT_EQ(kv::console_state().Wait_At_End, r.wait);
    const std::string o = out().substr(out_from);
    EXPECT_TRUE(in_order(o, r.out_marks)) << o;
    if (!r.log.empty()) EXPECT_TRUE(in_order(dir.read(r.log), {console_banner(), file_list({r.data}, r.code) + End_Line}));
    else EXPECT_TRUE(o.ends_with(End_Line)) << o;
  }
}

// A named log: the banner and the three file lines on standard output, everything else (the
// banner again, the run, the list, the end) in the log, which replaces an older one.
TEST_F(ConsoleMain, LogFileReplacedAndFilledWhole) {
  job("job");
  dir.file("out.log", "an older log, longer than the new one will be ..................................\n");
  ASSERT_EQ(run({"job", "data", "out"}), 0);
  EXPECT_EQ(out(), console_banner() +
                       " =>                        PCR file: job.pcr\n"
                       " =>                        DAT file: data.dat\n"
                       " =>     Korvalin log-output in file: out.log\n");
  EXPECT_EQ(dir.read("out.log"), console_banner() + run_lines("job") + file_list({"data"}, "job") + End_Line);
}

// Several patterns: the list names each data file the run left.
TEST_F(ConsoleMain, RunListsEveryPattern) {
  job("job");
  npatt = 3;
  ASSERT_EQ(run({"job", "first.dat"}), 0);
  EXPECT_TRUE(in_order(out(), {file_list({"first.dat", "pattern2.xy", "pattern3.xy"}, "job") + End_Line}));
}

// At the prompt: "s" runs the same job again, "a" asks for another one, an empty answer or
// the end of the input ends.
TEST_F(ConsoleMain, PromptAndRunLoop) {
  job("job");
  job("other");
  const struct {
    std::string keys;
    std::vector<std::string> codes;
    std::vector<std::string> marks;
  } rows[] = {
      {"job\n\n", {"job"}, {console_banner() + Code_Prompt + run_lines("job"), file_list({""}, "job") + Continue_Prompt + End_Line}},
      {"job\n", {"job"}, {Code_Prompt, Continue_Prompt + End_Line}},
      {"job\ns\nS\nn\n", {"job", "job", "job"}, {Continue_Prompt, Continue_Prompt, Continue_Prompt + End_Line}},
      {"job.pcr\na\nother\nq\n", {"job", "other"},
       {Code_Prompt, Continue_Prompt + console_banner() + Code_Prompt, " =>  stand-in run of other\n",
        Continue_Prompt + End_Line}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.keys);
    jobs.clear();
    const std::size_t from = out().size();
    ASSERT_EQ(run({}, r.keys), 0);
    std::vector<std::string> codes;
    for (const kv_test::ConsoleJob& j : jobs) {
      codes.push_back(j.code);
      EXPECT_EQ(j.data, "");
      EXPECT_EQ(j.unit, 6);
    }
    EXPECT_EQ(codes, r.codes);
    const std::string o = out().substr(from);
    EXPECT_TRUE(in_order(o, r.marks)) << o;
    EXPECT_TRUE(o.ends_with(End_Line));
  }
}

// The words seq and cyc in any case start the sequential mode, from the command line or typed
// at the prompt (which then asks for every option).
TEST_F(ConsoleMain, SequentialWordsHandOver) {
  job("job");
  dir.file("data1.dat", "");
  const struct {
    std::vector<std::string> args;
    std::string keys;
  } rows[] = {
      {{"seq", "job", "data", "1", "1", "nnnnnn"}, ""},
      {{"Seq", "job", "data", "1", "1", "nnnnnn"}, ""},
      {{"CYC", "job", "data", "1", "1", "nnnnnn"}, ""},
      {{}, "seq\njob\ndata\n1\n1\n\n\n\n\n\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.args.empty() ? r.keys : r.args[0]);
    restart_program();
    jobs.clear();
    const std::size_t from = out().size();
    ASSERT_EQ(run(r.args, r.keys), 0);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].code, "job");
    EXPECT_EQ(jobs[0].data, "data1");
    EXPECT_EQ(jobs[0].seq_flag, 1);
    EXPECT_EQ(jobs[0].unit, 34);
    EXPECT_TRUE(in_order(out().substr(from), {"    -- Running Korvalin (Version 5.20 - Jul2011-KVR MKT) in sequential mode ... \n"}));
    // The closing line goes into the sequential log.
    EXPECT_TRUE(dir.read("job.log").ends_with(End_Line));
  }
}

// The system's own line in the banner.
TEST_F(ConsoleMain, SystemCodesOfTheRunningSystem) {
  job("job");
  ASSERT_EQ(run({"job"}), 0);
#if defined(__linux__)
  EXPECT_EQ(kv::front().OS_Short.trim(), "LIN");
  EXPECT_EQ(kv::front().OS_Code.trim(), "UNIX");
  EXPECT_TRUE(out().starts_with(console_banner()));
#endif
}

// The platform line of the console banner and of the sequential log, by the system code.
TEST_F(ConsoleMain, PlatformLines) {
  const struct {
    const char* os;
    std::string banner, log;
  } rows[] = {
      {"WIN", "                 (Multi_Pattern: WindowsConsole-version)",
       "           (WindowsConsole-version - Sequential mode)"},
      {"LIN", "                     (Multi_Pattern: Linux-version)", "            (LinuxConsole-version - Sequential mode)"},
      {"MAC", "                     (Multi_Pattern: MacIntosh-version)",
       "           (MacOS Console-version - Sequential mode)"},
      {"SOL", "                     (Multi_Pattern: Solaris-version)", "                (Console-version - Sequential mode)"},
      {"XYZ", "                     (Multi_Pattern: generic-version)", "                (Console-version - Sequential mode)"},
  };
  job("job");
  dir.file("d1.dat", "");
  for (const auto& r : rows) {
    SCOPED_TRACE(r.os);
    restart_program();
    kv::bind_console_sink();
    kv::front().OS_Short = r.os;
    const std::size_t from = out().size();
    kv::write_console_banner();
    EXPECT_EQ(out().substr(from), console_banner(r.banner));
    EXPECT_EQ(kv::Sequential_Mode_Console("job d 1 1 nnnnnn"), 0);
    kv::front().Units.close(kv::Console_Log_Unit);
    const std::vector<std::string> log = kv_test::split_lines(dir.read("job.log"));
    ASSERT_GT(log.size(), 8u);
    EXPECT_EQ(log[8], "     " + r.log);
  }
}

// Every failure ends with a non-zero status and says why; only the normal end writes " END".
TEST_F(ConsoleMain, FailuresEndWithNonZeroStatus) {
  job("job");
  dir.file("seq.pcr", "");
  const struct Row {
    std::string what;
    std::vector<std::string> args;
    std::string keys;
    bool fail_run;
    std::string mark;
  } rows[] = {
      {"a failed job", {"job"}, "", true, " => The stand-in job failed\n"},
      {"a failed job at the prompt", {}, "job\n", true, " => The stand-in job failed\n"},
      {"a blank code at the prompt", {}, "  \n", false, Code_Prompt + " =>   No input file has been provided!\n"},
      {"the end of the input at the prompt", {}, "", false, Code_Prompt + " =>   No input file has been provided!\n"},
      {"a log that cannot be created", {"job", "data", "no_such_dir/out"}, "", false,
       "  ==> The log file cannot be created: no_such_dir/out.log\n  ==> Cannot open file 'no_such_dir/out.log': "
       "No such file or directory\n"},
      {"a log that cannot be created, its name with a control byte", {"job", "data", "no_such_dir/o\x1b[1m"}, "", false,
       "  ==> The log file cannot be created: no_such_dir/o^[[1m.log\n  ==> Cannot open file 'no_such_dir/o^[[1m.log': "
       "No such file or directory\n"},
      {"an argument over 512 characters", {"job", std::string(513, 'd')}, "", false,
       "  ==> Argument longer than 512 characters: "},
      {"a long extension, kept whole for the run", {"job", "data.xrdmlx"}, "", true, " => The stand-in job failed\n"},
      {"a sequential command-line error", {"seq", "job"}, "", false, "  ==> Error in command line! cmd_line=job\n"},
      {"no data file of the series", {"seq", "job", "none", "1", "3", "nnnnnn"}, "\n", false,
       " => Abnormal end... Illegal format of names of data files! \n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    restart_program();
    fail_run = r.fail_run;
    const std::size_t from = out().size();
    EXPECT_NE(run(r.args, r.keys), 0);
    const std::string o = out().substr(from);
    EXPECT_TRUE(in_order(o, {r.mark})) << o;
    EXPECT_EQ(o.find(End_Line), std::string::npos) << o;
  }
}

#if defined(KV2K_PATH)
// The program itself: its status reaches the caller, its messages standard output.
TEST(Console_Program, ExitStatusOfTheProcess) {
  kv_test::Temp_Dir dir;
  fio::ProcessOptions o;
  o.stdout_path = "out.txt";
  const fio::ProcessResult bad = fio::start_process({KV2K_PATH, "seq", "job"}, o);
  ASSERT_TRUE(bad.status.ok());
  EXPECT_TRUE(bad.finished);
  EXPECT_NE(bad.exit_code, 0);
  EXPECT_TRUE(in_order(dir.read("out.txt"), {"  ==> Error in command line! cmd_line=job\n"}));
}
#endif

}  // namespace
