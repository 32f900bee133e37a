// Every console program started with no job on its command line, as a user starts it from a
// terminal, given a blank answer to its first question (and then the end of its input). Each
// ends with status 1, writes no file, and says why among its console's lines where it has a
// message for it (quendale's blank code ends it without one, its console ending with its
// prompt); nothing follows on standard error.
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
  const char* reason;  // the console's line that says why the run stopped
  bool last = false;   // the console ends with it: quendale's prompt, after which it says nothing
};

const std::vector<BlankAnswer>& blank_answers() {
  static const std::vector<BlankAnswer> cases = {
      {"kv2k", KV2K_PATH, " =>   No input file has been provided!\n"},
      // A blank name stands for the default job file, which the empty folder lacks.
      {"hoskarin", HOSKARIN_PATH, " => Warning! ... File not found! (hoskarin.cfl)\n"},
      // A blank code ends the run at once: nothing follows the prompt.
      {"quendale", QUENDALE_PATH, "\n => Code of the file xx.cfl(cif) (give xx): \n", true},
      {"hadrixon", HADRIXON_PATH, " => No molecule is loaded!... program interrupted!\n"},
      {"orvast", ORVAST_PATH, "       Orvast Program finished in Error\n"},
      // A blank reflection-file name goes on to the next question, which finds the input's end.
      {"pilvore", PILVORE_PATH, "\n => End of the console input: the dialogue cannot go on\n"},
      {"vandrosk", VANDROSK_PATH, "  => Error opening the input file of code: \n"},
  };
  return cases;
}

TEST(BlankAnswers, EveryConsoleProgramEndsInErrorWithItsOwnLines) {
  for (const BlankAnswer& c : blank_answers()) {
    SCOPED_TRACE(c.program);
    const murv_test::ScratchDir scratch(std::string(c.program) + "_blank");
    const fs::path job = scratch.dir() / "job";
    fs::create_directory(job);
    fio::ProcessOptions o;
    o.working_directory = job.string();
    o.stdout_path = scratch.path("console.txt");
    o.stdin_path = scratch.file("answer.txt", "\n");
    const fio::ProcessResult ran =
        fio::start_process({"/bin/sh", "-c", "exec \"$@\" 2>\"$0\"", scratch.path("errors.txt"), c.path}, o);
    const std::string console = scratch.read("console.txt");
    ASSERT_TRUE(ran.finished) << ran.status.message;
    EXPECT_EQ(ran.signal, 0) << console;
    EXPECT_EQ(ran.exit_code, 1) << console;
    if (c.last) EXPECT_TRUE(console.ends_with(c.reason)) << "not ending with \"" << c.reason << "\":\n" << console;
    else EXPECT_NE(console.find(c.reason), std::string::npos) << "no \"" << c.reason << "\" in\n" << console;
    EXPECT_EQ(scratch.read("errors.txt"), "");
    EXPECT_TRUE(fs::is_empty(job)) << "the run wrote " << fs::directory_iterator(job)->path().filename().string();
  }
}

}  // namespace
