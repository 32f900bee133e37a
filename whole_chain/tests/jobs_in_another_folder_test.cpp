// Every console program given its shipped example by a path from the folder above the job, as
// a user types "orvast release.v2/Données/rutile": the job lies in a folder of more than 300
// characters whose names hold a dot and a letter outside ASCII. Each run ends normally and
// writes the outputs named after the job's path beside the job. kv2k, orvast and pilvore
// work in the folder they were started in: they read the files their job names from there
// (the example's data or reflection file stands there), and pilvore writes the outputs its
// job names there too. Nothing else is written in the folder the run was started from nor on
// the way down to the job.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "murvlib/tests/fixture_support.h"
#include "murvlib/tests/scratch_support.h"
#include "runtime/process.h"

namespace {

namespace fs = std::filesystem;

struct JobRun {
  const char* program;
  const char* path;
  const char* example;            // its folder in examples/
  std::vector<std::string> args;  // "{job}" stands for the job's folder from the start folder
  std::vector<std::string> outputs;
  std::vector<std::string> at_start = {};       // the example's files that stand in the start folder
  std::vector<std::string> start_outputs = {};  // the outputs written in the start folder
};

const std::vector<JobRun>& job_runs() {
  static const std::vector<JobRun> runs = {
      // The control file names the data file of its one pattern, pbso4n.dat, read from the start
      // folder whatever data file the command line gives.
      {"kv2k", KV2K_PATH, "pbso4", {"{job}/pbso4", "{job}/pbso4n.dat"}, {"pbso4.out", "pbso4.sum", "pbso4.prf"},
       {"pbso4n.dat"}},
      {"hoskarin", HOSKARIN_PATH, "hoskarin", {"{job}/mono"}, {"mono.kup"}},
      {"quendale", QUENDALE_PATH, "rutile", {"{job}/rutile"}, {"rutile.bvs", "rutile_sum.bvs"}},
      {"hadrixon", HADRIXON_PATH, "water", {"{job}/water"}, {"water.tpcr"}},
      // The control file names its reflection file rutile.fou, read from the start folder.
      {"orvast", ORVAST_PATH, "rutile", {"{job}/rutile"},
       {"rutile.fout", "rutile.pks", "rutile.bin", "rutile.vts", "rutile.pdb"}, {"rutile.fou"}},
      // The job file names its reflection file p21c.hkl and its output code p21c, both from
      // the start folder.
      {"pilvore", PILVORE_PATH, "p21c", {"{job}/p21c"}, {}, {"p21c.hkl"}, {"p21c.out", "p21c.int", "p21c.rej"}},
      {"vandrosk", VANDROSK_PATH, "mnf2", {"{job}/mnf2"}, {"mnf2.bsr", "mnf2.kv"}},
  };
  return runs;
}

TEST(JobsInAnotherFolder, EveryConsoleProgramRunsAJobTypedWithItsFolder) {
  const std::string job_from_start = "release.v2/Données";
  for (const JobRun& r : job_runs()) {
    SCOPED_TRACE(r.program);
    const murv_test::ScratchDir scratch(std::string(r.program) + "_elsewhere");
    const fs::path start = murv_test::deep_folder(scratch);
    const fs::path job = start / fs::path(job_from_start);
    fs::create_directories(job);
    ASSERT_GT(job.string().size(), 300u);
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(KV_SOURCE_DIR) / "examples" / r.example)) {
      const std::string name = e.path().filename().string();
      const bool at_start = std::find(r.at_start.begin(), r.at_start.end(), name) != r.at_start.end();
      fs::copy_file(e.path(), (at_start ? start : job) / name);
    }
    std::vector<std::string> argv{r.path};
    for (std::string a : r.args) argv.push_back(a.replace(a.find("{job}"), 5, job_from_start));
    fio::ProcessOptions o;
    o.working_directory = start.string();
    o.stdout_path = scratch.path("console.txt");
    o.stderr_to_stdout = true;
    // The Enter some programs wait for at their end.
    o.stdin_path = scratch.file("enter.txt", "\n\n");
    const fio::ProcessResult ran = fio::start_process(argv, o);
    const std::string console = scratch.read("console.txt");
    EXPECT_TRUE(ran.ok()) << "status " << ran.exit_code << ", signal " << ran.signal << ":\n" << console;
    for (const std::string& name : r.outputs) {
      std::error_code ec;
      EXPECT_GT(fs::file_size(job / name, ec), 0u) << name << " was not written beside the job";
    }
    std::vector<std::string> kept{"console.txt", "enter.txt"};
    kept.insert(kept.end(), r.at_start.begin(), r.at_start.end());
    for (const std::string& name : r.start_outputs) {
      std::error_code ec;
      EXPECT_GT(fs::file_size(start / name, ec), 0u) << name << " was not written in the start folder";
      kept.push_back(name);
    }
    const std::vector<fs::path> outside = murv_test::written_outside(scratch, job, kept);
    EXPECT_TRUE(outside.empty()) << "written neither beside the job nor as an output named from the start folder: "
                                 << outside.front().filename().string() << "\n"
                                 << console;
  }
}

}  // namespace
