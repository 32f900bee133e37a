// The three executables on a job in a folder of more than 300 characters, named by its full
// path as the plot program and the launcher name it, started in the job's folder and in
// another one: each finds its job, writes the results named after it beside it, those of
// fixed names in the folder it was started in, and nothing anywhere else.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "murvlib/tests/long_job_folder.h"
#include "murvlib/tests/scratch_support.h"
#include "runtime/process.h"

namespace {

namespace fs = std::filesystem;
using murv_test::ScratchDir;
using murv_test::slurp;

std::string example(const std::string& name) { return slurp(std::string(KV_SOURCE_DIR) + "/examples/" + name); }
std::string fixture(const std::string& name) {
  return slurp(std::string(KV_SOURCE_DIR) + "/console_tools/tests/data/" + name);
}

struct DeepRun {
  std::string program;
  std::string input_name, input_text;
  // The argument: the job's name, with $JOB for the job's folder.
  std::string argument;
  std::vector<std::string> outputs;             // written beside the job
  std::vector<std::string> start_outputs = {};  // of fixed names: written in the folder started in
};

// Runs the case in a fresh scratch folder, started in the job's folder or in the scratch's
// root; the files the run leaves must be the job's input and outputs and the console file.
void run_deep(const DeepRun& c, bool start_in_job) {
  SCOPED_TRACE(c.program + (start_in_job ? " started in the job's folder" : " started elsewhere"));
  const ScratchDir scratch("paths");
  const fs::path job = murv_test::make_long_job_folder(scratch.dir() / "jobs");
  ASSERT_GE(job.string().size(), 300u);
  fs::create_directory(scratch.dir() / "start");
  const fs::path start = start_in_job ? job : scratch.dir() / "start";
  scratch.file(fs::relative(job / c.input_name, scratch.dir()).string(), c.input_text);
  std::string arg = c.argument;
  if (const std::size_t at = arg.find("$JOB"); at != std::string::npos) arg.replace(at, 4, job.string());
  fio::ProcessOptions o;
  o.working_directory = start.string();
  o.stdout_path = scratch.path("console.txt");
  o.stderr_to_stdout = true;
  o.stdin_path = scratch.file("enter.txt", "\n");
  const fio::ProcessResult r = fio::start_process({c.program, arg}, o);
  const std::string console = scratch.read("console.txt");
  ASSERT_TRUE(r.ok()) << console;
  std::vector<std::string> expected{"console.txt", "enter.txt"};
  for (const std::string& name : c.outputs) {
    EXPECT_FALSE(slurp(job / name).empty()) << name;
    expected.push_back(fs::relative(job / name, scratch.dir()).string());
  }
  for (const std::string& name : c.start_outputs) {
    EXPECT_FALSE(slurp(start / name).empty()) << name;
    expected.push_back(fs::relative(start / name, scratch.dir()).string());
  }
  expected.push_back(fs::relative(job / c.input_name, scratch.dir()).string());
  std::vector<std::string> left = murv_test::files_under(scratch.dir());
  std::sort(left.begin(), left.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected) << console;
}

TEST(ConsoleToolsPaths, FullPathInADeepFolder) {
  const std::vector<DeepRun> cases{
      // As "Save peaks > Hoskarin format ... run hoskarin?" starts it.
      {HOSKARIN_PATH, "mag.sat", example("hoskarin/mono.cfl"), "$JOB/mag.sat", {"mag.kup"}},
      {HOSKARIN_PATH, "mono.cfl", example("hoskarin/mono.cfl"), "$JOB/mono", {"mono.kup"}},
      {QUENDALE_PATH, "rutile.cfl", example("rutile/rutile.cfl"), "$JOB/rutile", {"rutile.bvs", "rutile_sum.bvs"}},
      // The files of fixed names go to the folder it was started in: the CFL file of a CIF
      // job, the restraints.
      {QUENDALE_PATH, "rutile.cif", fixture("quendale_rutile.cif"), "$JOB/rutile.cif", {"rutile.bvs"},
       {"CFL_file.cfl"}},
      {QUENDALE_PATH, "rutile.cfl", example("rutile/rutile.cfl") + "RESTRAINTS\n", "$JOB/rutile",
       {"rutile.bvs", "rutile_sum.bvs"}, {"MURV_Restraints.tpcr"}},
      {HADRIXON_PATH, "water.cfl", example("water/water.cfl"), "$JOB/water", {"water.tpcr"}},
      // A file name longer than the old name fields, in the deep folder.
      {HADRIXON_PATH, std::string(200, 'w') + ".cfl", example("water/water.cfl"), "$JOB/" + std::string(200, 'w'),
       {std::string(200, 'w') + ".tpcr"}},
  };
  for (const DeepRun& c : cases)
    for (const bool in_job : {true, false}) run_deep(c, in_job);
}

TEST(ConsoleToolsPaths, ShortNameInADeepFolder) {
  // cd <deep folder>; program job
  run_deep({HOSKARIN_PATH, "mag.sat", example("hoskarin/mono.cfl"), "mag.sat", {"mag.kup"}}, true);
  run_deep({QUENDALE_PATH, "rutile.cfl", example("rutile/rutile.cfl"), "rutile", {"rutile.bvs", "rutile_sum.bvs"}},
           true);
  run_deep({HADRIXON_PATH, "water.cfl", example("water/water.cfl"), "water", {"water.tpcr"}}, true);
}

// quendale sub/rutile.cif writes CFL_file.cfl in the folder it was started in: where that name
// is a link to the job itself, the job is left as it was and the run ends in error.
TEST(ConsoleToolsPaths, AFixedNameThatLinksToTheJobLeavesTheJob) {
  const ScratchDir scratch("fixed_link");
  const std::string cif = fixture("quendale_rutile.cif");
  scratch.file("sub/", "");
  scratch.file("sub/rutile.cif", cif);
  fs::create_symlink("sub/rutile.cif", scratch.dir() / "CFL_file.cfl");
  fio::ProcessOptions o;
  o.working_directory = scratch.dir().string();
  o.stdout_path = scratch.path("console.txt");
  o.stderr_to_stdout = true;
  const fio::ProcessResult r = fio::start_process({QUENDALE_PATH, "sub/rutile.cif"}, o);
  const std::string console = scratch.read("console.txt");
  EXPECT_EQ(r.exit_code, 1) << console;
  EXPECT_NE(console.find(" => The file CFL_file.cfl cannot be written: Cannot open file 'CFL_file.cfl': it is a "
                         "symbolic link to sub/rutile.cif"),
            std::string::npos)
      << console;
  EXPECT_EQ(slurp(scratch.dir() / "sub/rutile.cif"), cif);
  EXPECT_TRUE(fs::is_symlink(scratch.dir() / "CFL_file.cfl"));
  EXPECT_FALSE(fs::exists(scratch.dir() / "sub/CFL_file.cfl"));
}

}  // namespace
