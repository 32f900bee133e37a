// Every console program started with no job on its command line, as a user starts it from a
// terminal, given a blank answer to its first question (and then the end of its input). Each
// ends with status 1, writes no file, and its closing line on standard error gives the reason
// the run stopped: never a line of its banner or the prompt it had just written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "murvlib/tests/scratch_support.h"
#include "runtime/process.h"

namespace {

namespace fs = std::filesystem;

struct BlankAnswer {
  const char* program;
  const char* path;
  const char* reason;  // what the closing line gives after "the run failed (exit status 1): "
};

const std::vector<BlankAnswer>& blank_answers() {
  static const std::vector<BlankAnswer> cases = {
      {"kv2k", KV2K_PATH, "No input file has been provided!"},
      // A blank name stands for the default job file, which the empty folder lacks.
      {"hoskarin", HOSKARIN_PATH, "File not found: hoskarin.cfl"},
      {"quendale", QUENDALE_PATH, "No code has been provided for the file code.cfl (or code.cif)"},
      {"hadrixon", HADRIXON_PATH, "No input file has been provided"},
      {"orvast", ORVAST_PATH, "No input control file has been provided"},
      // A blank reflection-file name goes on to the next question, which finds the input's end.
      {"pilvore", PILVORE_PATH, "End of the console input: the dialogue cannot go on"},
      {"vandrosk", VANDROSK_PATH, "No code of the input file has been provided"},
  };
  return cases;
}

TEST(BlankAnswers, EveryConsoleProgramNamesTheReasonOnItsClosingLine) {
  for (const BlankAnswer& c : blank_answers()) {
    SCOPED_TRACE(c.program);
    const murv_test::ScratchDir scratch(std::string(c.program) + "_blank");
    const fs::path job = scratch.dir() / "job";
    fs::create_directory(job);
    fio::ProcessOptions o;
    o.working_directory = job.string();
    o.stdout_path = scratch.path("console.txt");
    o.stderr_to_stdout = true;
    o.stdin_path = scratch.file("answer.txt", "\n");
    const fio::ProcessResult ran = fio::start_process({c.path}, o);
    const std::string console = scratch.read("console.txt");
    ASSERT_TRUE(ran.finished) << ran.status.message;
    EXPECT_EQ(ran.signal, 0) << console;
    EXPECT_EQ(ran.exit_code, 1) << console;
    const std::string start = std::string(c.program) + ": the run failed (exit status 1): ";
    const std::size_t at = console.rfind(start);
    ASSERT_NE(at, std::string::npos) << "no closing line:\n" << console;
    const std::string reason = console.substr(at + start.size(), console.find('\n', at) - at - start.size());
    EXPECT_EQ(reason, c.reason) << console;
    // Neither a banner's line (" !****  ...  ****!") nor a prompt waiting for its answer.
    EXPECT_EQ(reason.find("****"), std::string::npos) << reason;
    EXPECT_FALSE(reason.ends_with(":")) << reason;
    EXPECT_TRUE(fs::is_empty(job)) << "the run wrote " << fs::directory_iterator(job)->path().filename().string();
  }
}

}  // namespace
