// orvast's binary map of the rutile example typed with a folder whose name holds a blank and
// an accented letter ("orvast 'sub bé/rutile'" from the folder above, the reflection file in
// that folder as its control file names it) names itself and its control file as a run in the
// job's own folder does: "rutile.bin" and "rutile.inp", the control file as it is reached from
// the map's folder. nelvin, which opens a map in its folder, reads the map and then the
// control file the map names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "density_maps/nelvin.h"
#include "murvlib/fourier_bin.h"
#include "murvlib/tests/scratch_support.h"
#include "runtime/process.h"

namespace {

namespace fs = std::filesystem;

struct LogUi : nelvin::NelvinUi {
  std::vector<std::string> log;
  std::optional<std::string> select_file(std::string_view, std::string_view, int, std::string_view) override {
    return std::nullopt;
  }
  void error_box(std::string_view text) override { log.emplace_back(text); }
};

// Runs orvast on the example's job `job` (a path from `start`) and reads the map it wrote.
fourier::Fourier_Bin_Header map_of_run(const murv_test::ScratchDir& scratch, const fs::path& start,
                                       const std::string& job) {
  const fs::path folder = start / fs::path(job).parent_path();
  fs::create_directories(folder);
  const fs::path example = fs::path(KV_SOURCE_DIR) / "examples/rutile";
  for (const char* name : {"rutile.inp", "rutile.cfl"}) fs::copy_file(example / name, folder / name);
  fs::copy_file(example / "rutile.fou", start / "rutile.fou");
  fio::ProcessOptions o;
  o.working_directory = start.string();
  o.stdout_path = scratch.path("console.txt");
  o.stderr_to_stdout = true;
  o.empty_stdin = true;
  const fio::ProcessResult r = fio::start_process({ORVAST_PATH, job}, o);
  EXPECT_TRUE(r.ok()) << scratch.read("console.txt");
  fourier::Fourier_Bin_Map map;
  EXPECT_TRUE(fourier::Read_Fourier_Bin_File((folder / "rutile.bin").string(), map).ok());
  return map.header;
}

TEST(OrvastInsideNames, TheMapOfAJobTypedWithAFolderNamesItsFilesAsFromItsOwnFolder) {
  const murv_test::ScratchDir scratch("orvast_names");
  const fourier::Fourier_Bin_Header here = map_of_run(scratch, scratch.dir() / "own", "rutile");
  const fourier::Fourier_Bin_Header there = map_of_run(scratch, scratch.dir() / "start", "sub bé/rutile");
  EXPECT_EQ(here.input_file.trim(), "rutile.inp");
  EXPECT_EQ(here.bin_file.trim(), "rutile.bin");
  EXPECT_EQ(there.input_file.trim(), here.input_file.trim());
  EXPECT_EQ(there.bin_file.trim(), here.bin_file.trim());

  // nelvin given the map: it works in the map's folder and reads the control file named there.
  const fs::path before = fs::current_path();
  nelvin::Fourier_Gui_State gs;
  nelvin::Fourier_Job job;
  nelvin::Fourier_Map_Data map;
  LogUi ui;
  gs.code = (scratch.dir() / "start/sub bé/rutile.bin").string();
  nelvin::Open_Fourier_Argument(gs, ui);
  ASSERT_EQ(gs.err, 0) << ui.log.front();
  nelvin::Read_Fourier_Bin(gs, job, map, ui);
  EXPECT_EQ(gs.err, 0) << (ui.log.empty() ? "" : ui.log.front());
  EXPECT_TRUE(nelvin::read_fourier_input_file(gs, job, ui)) << gs.input_file.trim();
  fs::current_path(before);
}

}  // namespace
