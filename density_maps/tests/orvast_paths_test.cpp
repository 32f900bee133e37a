// The orvast executable on a job in a folder of more than 300 characters: named by its full
// path or by its short name from inside the folder, it finds the control file and the
// reflections (named on a FILE line longer than the 80 columns of an instruction) and writes
// its outputs beside the job, nothing anywhere else. The binary map's header keeps 150
// characters per file name: a longer one is refused before the map is computed. A control
// file typed with a folder (`orvast sub/job`) is run from the folder orvast was started in:
// the files named after its code go beside it, those its lines or the command line name are
// read and written where orvast was started.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "density_maps/tests/orvast_test_support.h"
#include "murvlib/tests/long_job_folder.h"
#include "murvlib/tests/scratch_support.h"
#include "runtime/process.h"

namespace {

namespace fs = std::filesystem;
using murv_test::ScratchDir;
using orvast_test::small_fou;

struct DeepCase {
  std::string name;
  std::string argument;      // $JOB stands for the job's folder
  std::string reflections;   // the FILE FOU name, $JOB likewise
  bool binary = false;       // a FILE BIN line
  int32_t status = 0;
  std::vector<std::string> outputs;  // beside the job
  std::string console = {};          // a text the console must show
};

std::string with_job(std::string text, const fs::path& job) {
  for (std::size_t at; (at = text.find("$JOB")) != std::string::npos;) text.replace(at, 4, job.string());
  return text;
}

TEST(OrvastPaths, JobInADeepFolder) {
  const std::string refused = "The file name $JOB/job.inp is longer than the 150 characters the binary map file "
                              "$JOB/job.bin holds for it";
  const std::vector<DeepCase> cases{
      {"full path", "$JOB/job.inp", "$JOB/small.fou", false, 0, {"job.fout", "job.pks", "job.vts", "job.pdb"}},
      {"short name inside, with the binary map", "job", "small.fou", true, 0,
       {"job.fout", "job.pks", "job.vts", "job.pdb", "job.bin"}},
      {"full path, with the binary map", "$JOB/job.inp", "small.fou", true, 1, {"job.fout"}, refused},
  };
  for (const DeepCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchDir scratch("orvast_paths");
    const fs::path job = murv_test::make_long_job_folder(scratch.dir() / "jobs");
    ASSERT_GE(job.string().size(), 300u);
    const std::string control = "title Deep\ncell 4 5 6 90 90 90\nspgr P 1\nfour fobs\nfile fou " +
                                with_job(c.reflections, job) + "\n" + (c.binary ? "file bin\n" : "") + "scan 2\n";
    scratch.file(fs::relative(job / "job.inp", scratch.dir()).string(), control);
    scratch.file(fs::relative(job / "small.fou", scratch.dir()).string(), small_fou);
    fio::ProcessOptions o;
    o.working_directory = job.string();
    o.stdout_path = scratch.path("console.txt");
    o.stderr_to_stdout = true;
    o.empty_stdin = true;
    const fio::ProcessResult r = fio::start_process({ORVAST_PATH, with_job(c.argument, job)}, o);
    const std::string console = scratch.read("console.txt");
    ASSERT_TRUE(r.status.ok() && r.finished);
    EXPECT_EQ(r.exit_code, c.status) << console;
    if (!c.console.empty()) {
      EXPECT_NE(console.find(with_job(c.console, job)), std::string::npos) << console;
    }
    std::vector<std::string> expected{"console.txt"};
    for (const std::string& name : c.outputs) expected.push_back(fs::relative(job / name, scratch.dir()).string());
    for (const char* name : {"job.inp", "small.fou"}) expected.push_back(fs::relative(job / name, scratch.dir()).string());
    std::vector<std::string> left = murv_test::files_under(scratch.dir());
    std::sort(left.begin(), left.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected) << console;
  }
}

struct ElsewhereCase {
  std::string name;
  std::vector<std::string> args;
  std::string control;             // sub/job.inp
  std::string reflections;         // where small.fou stands
  int32_t status;
  std::vector<std::string> files;  // every file left, from the start folder
  std::string console = {};        // a text the console must show
};

TEST(OrvastPaths, JobInAnotherFolderRunsFromTheStartFolder) {
  const std::string head = "title Elsewhere\ncell 4 5 6 90 90 90\nspgr P 1\nfour fobs\n";
  const std::vector<std::string> code_outputs{"sub/job.fout", "sub/job.pks", "sub/job.vts", "sub/job.pdb"};
  const auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<ElsewhereCase> cases{
      {"the reflections named by the control file, read from the start folder",
       {"sub/job"}, head + "file fou small.fou\nfile bin\nscan 2\n", "small.fou", 0,
       with(code_outputs, {"sub/job.inp", "sub/job.bin", "small.fou"})},
      {"a listing and a binary map named, written in the start folder",
       {"sub/job", "lst"}, head + "file fou small.fou\nfile bin map\nscan 2\n", "small.fou", 0,
       {"sub/job.inp", "sub/job.pks", "sub/job.vts", "sub/job.pdb", "small.fou", "lst.fout", "map.bin"}},
      {"the named reflections only beside the job are not the start folder's", {"sub/job"},
       head + "file fou small.fou\nscan 2\n", "sub/small.fou", 1, {"sub/job.inp", "sub/small.fou", "sub/job.fout"},
       " => Message Error: Opening the HKL - F's Data File: small.fou"},
  };
  for (const ElsewhereCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchDir scratch("orvast_elsewhere");
    scratch.file("sub/", "");
    scratch.file("sub/job.inp", c.control);
    scratch.file(c.reflections, small_fou);
    fio::ProcessOptions o;
    o.working_directory = scratch.dir().string();
    o.stdout_path = scratch.path("console.txt");
    o.stderr_to_stdout = true;
    o.empty_stdin = true;
    std::vector<std::string> argv{ORVAST_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const fio::ProcessResult r = fio::start_process(argv, o);
    const std::string console = scratch.read("console.txt");
    ASSERT_TRUE(r.status.ok() && r.finished);
    EXPECT_EQ(r.exit_code, c.status) << console;
    if (!c.console.empty()) {
      EXPECT_NE(console.find(c.console), std::string::npos) << console;
    }
    std::vector<std::string> left = murv_test::files_under(scratch.dir());
    std::vector<std::string> expected = with(c.files, {"console.txt"});
    std::sort(left.begin(), left.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected) << console;
  }
}

}  // namespace
