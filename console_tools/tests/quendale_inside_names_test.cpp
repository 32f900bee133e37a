// quendale on the rutile example typed with a folder whose name holds a blank and an accented
// letter ("quendale 'sub bé/rutile'" from the folder above) writes the summary of bond-valence
// sums of a run in the job's own folder, but for its title, which names the structure file as
// it was typed ("for file: sub bé/rutile.cfl"), where it stands from the folder the run was
// started in.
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

TEST(QuendaleInsideNames, TheSummaryNamesTheStructureFileAsTyped) {
  const murv_test::ScratchDir scratch("quendale_names");
  const std::string here = summary_of_run(scratch, scratch.dir() / "own", "rutile");
  const std::string there = summary_of_run(scratch, scratch.dir() / "start", "sub bé/rutile");
  const std::string title = "  Title: Summary of Bond-Valence calculations for file: ";
  const std::size_t at = here.find(title + "rutile.cfl\n");
  ASSERT_NE(at, std::string::npos) << here;
  std::string expected = here;
  expected.insert(at + title.size(), "sub bé/");
  EXPECT_EQ(there, expected);
}

}  // namespace
