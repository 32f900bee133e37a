// The editor's program starts under scripts, with the process calls recorded: the refinement
// program's command line by layout, data files and names with blanks, the reload question,
// and the job's files in the outside editor or the kit's window.
#include "editor/tests/kedlo_job_support.h"
#include "murvlib/tests/test_support.h"
#include "kit/core/os.h"
#include "kit/qt/backend.h"
#include "runtime/process.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace res = kit::res;
namespace fs = std::filesystem;

class KedloLaunch : public kedlo_test::JobTest {
 protected:
  void open_job(const std::string& code, const std::string& text) {
    kedlo_test::write(code + ".pcr", kedlo_test::with_aut(text));
    kedlo::set_job_code(code);
    kedlo::Open_PCR_File();
    ASSERT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
    kedlo::editor().Korvalin_Program = "kv2k";
    kedlo::editor().Pcr_Saved = true;
  }
};

// One-pattern jobs look for their data file (the code's .dat, .int or .csv) and ask for one
// only when none exists and the pattern is read from a file; the names go in quotes when they
// hold a blank and without their folders; the run is waited for; No to the question keeps the
// model.
TEST_F(KedloLaunch, RefinementProgramCommandLines) {
  struct Case {
    const char* code;
    const char* data_file;  // written beside the job, "" none
    int32_t job;            // Job of pattern 1
    const char* script;
    std::vector<std::string> argv;
  };
  const Case cases[] = {
      {"my job", "my job.dat", 0, "answer 2\n", {"kv2k", "my job"}},
      {"job", "job.csv", 0, "answer 2\n", {"kv2k", "job"}},
      {"job", "", 0, "answer 1 \"sub/run 2.dat\"\nanswer 2\n", {"kv2k", "job", "run 2"}},
      {"job", "", 1, "answer 2\nanswer 2\n", {"kv2k", "job"}},
      {"job", "", 2, "answer 2\n", {"kv2k", "job"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.data_file + " " + std::to_string(c.job));
    for (const char* f : {"my job.dat", "job.csv", "job.dat"}) fs::remove(f);
    if (*c.data_file) kedlo_test::write(c.data_file, "x\n");
    open_job(c.code, kedlo_test::fixture("single_profile"));
    ASSERT_TRUE(kv::runc().Old_Format_Flag);
    kv::pat(1).Job = c.job;
    const std::string before = murv_test::slurp(std::string(c.code) + ".pcr");
    fio::ProcessRecorder rec;
    res::play_script(c.script);
    kedlo::Launch_Korvalin();
    EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
    ASSERT_EQ(rec.calls().size(), 1u);
    // Started in a terminal window of its own.
    std::vector<std::string> argv = kit::os::terminal_prefix();
    argv.insert(argv.end(), c.argv.begin(), c.argv.end());
    EXPECT_EQ(rec.calls()[0].argv, argv) << rec.calls()[0].line();
    EXPECT_EQ(res::log().of("box").back(), " | Re-load PCR File?");
    EXPECT_EQ(murv_test::slurp(std::string(c.code) + ".pcr"), before);
    kit::qt::Backend::instance().log().clear();
  }
}

// The blank data-file name leaves a trailing blank after the quoted code, as the command line
// is put together; a multi-pattern job is started with the code alone and no question of a
// data file; Yes to the question reads the job again.
TEST_F(KedloLaunch, MultiPatternJobAndReload) {
  kedlo_test::write("my job.dat", "x\n");
  open_job("my job", kedlo_test::fixture("single_profile"));
  res::play_script("answer 2\n");
  kedlo::Launch_Korvalin();
  EXPECT_EQ(res::log().of("command"), (std::vector<std::string>{"kv2k \"my job\" "}));

  kit::qt::Backend::instance().log().clear();
  open_job("job", kedlo_test::fixture("phases_nuclear"));
  ASSERT_FALSE(kv::runc().Old_Format_Flag);
  kv::runc().NCY = 77;
  fio::ProcessRecorder rec;
  res::play_script("answer 1\n");
  kedlo::Launch_Korvalin();
  ASSERT_EQ(rec.calls().size(), 1u);
  EXPECT_EQ(rec.calls()[0].argv.back(), "job");
  EXPECT_EQ(rec.calls()[0].argv.at(rec.calls()[0].argv.size() - 2), "kv2k");
  EXPECT_NE(kv::runc().NCY, 77);  // read again from the file
}

// An unsaved job is saved before the run; a refused save starts nothing.
TEST_F(KedloLaunch, UnsavedJobIsSavedFirst) {
  open_job("job", kedlo_test::fixture("phases_nuclear"));
  kedlo::editor().Pcr_Saved = false;
  const std::string before = murv_test::slurp("job.pcr");
  kv::runc().NCY = 42;
  kedlo::mark_edited();
  fio::ProcessRecorder rec;
  res::play_script("answer 2\n");
  kedlo::Launch_Korvalin();
  ASSERT_EQ(rec.calls().size(), 1u);
  EXPECT_NE(murv_test::slurp("job.pcr"), before);
  EXPECT_TRUE(kedlo::editor().Pcr_Saved);

  // A control file that cannot be replaced (a folder stands in its place).
  kedlo::editor().Pcr_Saved = false;
  fs::remove("job.pcr");
  fs::create_directory("job.pcr");
  fio::ProcessRecorder none;
  res::play_script("answer 1\n");
  kedlo::Launch_Korvalin();
  EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
  EXPECT_TRUE(none.calls().empty());
  EXPECT_EQ(res::log().of("box").back().rfind("Error Message | ", 0), 0u);
}

// The first file of the job's kind, in name order, in the outside editor (waited for) or in
// the kit's window until it is closed; no file of the kind opens the window on no file.
TEST_F(KedloLaunch, EditCodeFile) {
  open_job("job", kedlo_test::fixture("phases_nuclear"));
  kedlo_test::write("job1.pcr", "x\n");
  kedlo_test::write("job.sum", "x\n");
  kedlo::editor().Editor_Path = "my editor";
  fio::ProcessRecorder rec;
  kedlo::Edit_Code_File("pcr");
  kedlo::Edit_Code_File("sum");
  kedlo::Edit_Code_File("out");
  ASSERT_EQ(rec.calls().size(), 3u);
  EXPECT_EQ(rec.calls()[0].argv, (std::vector<std::string>{"my editor", "job.pcr"}));
  EXPECT_EQ(rec.calls()[1].argv, (std::vector<std::string>{"my editor", "job.sum"}));
  EXPECT_EQ(rec.calls()[2].argv, (std::vector<std::string>{"my editor", ""}));

  kedlo::editor().Editor_Path = "";
  res::play_script("close 1\n");
  kedlo::Edit_Code_File("sum");
  EXPECT_TRUE(res::script_finished());
  EXPECT_EQ(res::log().of("window"), (std::vector<std::string>{"open External Kedlo Text Editor",
                                                               "close External Kedlo Text Editor"}));
  ASSERT_EQ(res::log().of("editor").size(), 1u);
  EXPECT_EQ(res::log().of("editor")[0], "job.sum");
}

}  // namespace
