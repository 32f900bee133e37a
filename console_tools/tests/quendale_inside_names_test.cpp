// quendale on the rutile example typed with a folder whose name holds a blank and an accented
// letter ("quendale 'sub bé/rutile'" from the folder above) writes the same summary of
// bond-valence sums as in the job's own folder: its title names the structure file by its own
// name ("for file: rutile.cfl"), not by the folder it was typed with.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "murvlib/tests/scratch_support.h"
#include "runtime/process.h"

namespace {

namespace fs = std::filesystem;

std::string summary_of_run(const murv_test::ScratchDir& scratch, const fs::path& start, const std::string& job) {
  const fs::path folder = start / fs::path(job).parent_path();
  fs::create_directories(folder);
  fs::copy_file(fs::path(KV_SOURCE_DIR) / "examples/rutile/rutile.cfl", folder / "rutile.cfl");
  fio::ProcessOptions o;
  o.working_directory = start.string();
  o.stdout_path = scratch.path("console.txt");
  o.stderr_to_stdout = true;
  o.stdin_path = scratch.file("enter.txt", "\n\n");
  const fio::ProcessResult r = fio::start_process({QUENDALE_PATH, job}, o);
  EXPECT_TRUE(r.ok()) << scratch.read("console.txt");
  return murv_test::slurp(folder / "rutile_sum.bvs");
}

TEST(QuendaleInsideNames, TheSummaryNamesTheStructureFileByItsOwnName) {
  const murv_test::ScratchDir scratch("quendale_names");
  const std::string here = summary_of_run(scratch, scratch.dir() / "own", "rutile");
  const std::string there = summary_of_run(scratch, scratch.dir() / "start", "sub bé/rutile");
  EXPECT_NE(here.find("  Title: Summary of Bond-Valence calculations for file: rutile.cfl\n"), std::string::npos)
      << here;
  EXPECT_EQ(there, here);
}

}  // namespace
