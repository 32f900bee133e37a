// Every console program given a job name that holds control bytes (an escape sequence, as a
// pasted colour code leaves it) on its command line, as a user types it in a terminal. Each
// refuses the name with status 1, and its console shows the bytes visibly ("^[") instead of
// passing them to the terminal, which would take ESC "[31m" as a colour command.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "murvlib/tests/scratch_support.h"
#include "runtime/process.h"

namespace {

namespace fs = std::filesystem;

struct Refusal {
  const char* program;
  const char* path;
  const char* line;  // the console's line that refuses the name
};

const std::vector<Refusal>& refusals() {
  static const std::vector<Refusal> cases = {
      {"kv2k", KV2K_PATH, " => Error opening file: job^[[31mX.pcr Unit: 1 (No such file or directory)\n"},
      {"hoskarin", HOSKARIN_PATH, " => Warning! ... File not found! (job^[[31mX.cfl)\n"},
      {"quendale", QUENDALE_PATH, " File: job^[[31mX.cfl (or .cif) does'nt exist!\n"},
      {"hadrixon", HADRIXON_PATH, " => The input file job^[[31mX.cfl cannot be opened\n"},
      {"orvast", ORVAST_PATH, " => File: job^[[31mX.inp\n"},
      {"pilvore", PILVORE_PATH, " => File: job^[[31mX.red not found!\n"},
      {"vandrosk", VANDROSK_PATH, "  => Error opening the input file of code: job^[[31mX\n"},
  };
  return cases;
}

TEST(RefusedNames, EveryConsoleProgramShowsTheControlBytesOfANameItRefuses) {
  for (const Refusal& c : refusals()) {
    SCOPED_TRACE(c.program);
    const murv_test::ScratchDir scratch(std::string(c.program) + "_refused");
    const fs::path job = scratch.dir() / "job";
    fs::create_directory(job);
    fio::ProcessOptions o;
    o.working_directory = job.string();
    o.stdout_path = scratch.path("console.txt");
    o.stdin_path = scratch.file("answer.txt", "");
    o.stderr_to_stdout = true;
    const fio::ProcessResult ran = fio::start_process({c.path, "job\x1b[31mX"}, o);
    const std::string console = scratch.read("console.txt");
    ASSERT_TRUE(ran.finished) << ran.status.message;
    EXPECT_EQ(ran.exit_code, 1) << console;
    EXPECT_NE(console.find(c.line), std::string::npos) << "no \"" << c.line << "\" in\n" << console;
    EXPECT_EQ(console.find('\x1b'), std::string::npos) << console;
  }
}

}  // namespace
