// The control-file reader and writer on the largest file a run takes: 16 phases holding 830
// atoms, two constant-wavelength patterns (refinement/tests/data/pcr/rt_large.pcr, 2,781
// lines, which its test shows reads and writes back byte for byte), and on a small one of 26
// lines (small_job.pcr: one phase, one atom), where what the reading costs beyond its lines
// is the clearing and allocating of the run's state; that state's parts are measured alone
// too. The files and the data files they name are set up in a fresh temporary directory.
// Reading includes the run's array allocation at the standard dimensions; writing goes
// through the atomic file to job.new.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "murvlib/murv_string_utilities.h"
#include "refinement/control_file/kv_pcr_lines.h"
#include "refinement/control_file/kv_pcr_reader.h"
#include "refinement/control_file/kv_pcr_writer.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_defaults.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"
#include "runtime/files.h"

namespace {

namespace fs = std::filesystem;

// A temporary working directory holding job.pcr and its data files, current while it lives.
class Job_Dir {
 public:
  explicit Job_Dir(const char* name = "rt_large.pcr") {
    std::string text;
    const std::string fixture = std::string(KV_SOURCE_DIR) + "/refinement/tests/data/pcr/" + name;
    ok_ = fio::read_file(fixture, text).ok();
    std::string tmpl = (fs::temp_directory_path() / "kv_pcr_bench_XXXXXX").string();
    if (!ok_ || !mkdtemp(tmpl.data())) {
      ok_ = false;
      return;
    }
    path_ = tmpl;
    old_ = fs::current_path();
    fs::current_path(path_);
    unsetenv("KORVALIN");  // no dimension file from outside: the standard dimensions
    ok_ = fio::write_file_atomic("job.pcr", text).ok() && fio::write_file_atomic("cw.dat", "x\n").ok() &&
          fio::write_file_atomic("xr.dat", "x\n").ok() && fio::write_file_atomic("job.dat", "x\n").ok();
  }
  ~Job_Dir() {
    if (path_.empty()) return;
    std::error_code ec;
    fs::current_path(old_, ec);
    fs::remove_all(path_, ec);
  }
  bool ok() const { return ok_; }

 private:
  fs::path path_, old_;
  bool ok_ = false;
};

// A fresh program state for the job; false (the benchmark skipped) when the directory failed.
bool start(benchmark::State& state, const Job_Dir& dir) {
  if (!dir.ok()) {
    state.SkipWithError("cannot set up the job directory");
    return false;
  }
  kv::reset_program_state();
  kv::bind_sink(std::make_shared<kv::RecordingSink>());
  kv::front().File_Code(0) = "job";
  return true;
}

bool read_job() {
  if (!kv::front().Units.open(kv::Unit_Pcr, "job.pcr", fio::OpenMode::Old).ok()) return false;
  kv::Read_Pcr_File();
  kv::front().Units.close(kv::Unit_Pcr);
  return murv::findfmt_error_code == 0 && !kv::Run_Failed();
}

void BM_ReadLargeControlFile(benchmark::State& state) {
  Job_Dir dir;
  if (!start(state, dir)) return;
  for (auto _ : state)
    if (!read_job()) {
      state.SkipWithError("reading failed");
      break;
    }
  kv::reset_program_state();
}
BENCHMARK(BM_ReadLargeControlFile)->Unit(benchmark::kMillisecond);

void BM_ReadSmallControlFile(benchmark::State& state) {
  Job_Dir dir("small_job.pcr");
  if (!start(state, dir)) return;
  for (auto _ : state)
    if (!read_job()) {
      state.SkipWithError("reading failed");
      break;
    }
  kv::reset_program_state();
}
BENCHMARK(BM_ReadSmallControlFile)->Unit(benchmark::kMicrosecond);

// What a sequential run pays per file before its work: the reset of the run state (which
// releases the refinement arrays) and the reading.
void BM_ResetAndReadSmallControlFile(benchmark::State& state) {
  Job_Dir dir("small_job.pcr");
  if (!start(state, dir)) return;
  for (auto _ : state) {
    kv::reset_run_state();
    if (!read_job()) {
      state.SkipWithError("reading failed");
      break;
    }
  }
  kv::reset_program_state();
}
BENCHMARK(BM_ResetAndReadSmallControlFile)->Unit(benchmark::kMicrosecond);

// The parts of the state a reading clears and allocates, each alone.
void BM_ResetRunState(benchmark::State& state) {
  Job_Dir dir("small_job.pcr");
  if (!start(state, dir) || !read_job()) return;
  for (auto _ : state) kv::reset_run_state();
  kv::reset_program_state();
}
BENCHMARK(BM_ResetRunState)->Unit(benchmark::kMicrosecond);

void BM_AllocateRefinementArrays(benchmark::State& state) {
  Job_Dir dir("small_job.pcr");
  if (!start(state, dir)) return;
  for (auto _ : state) {
    kv::Deallocate_Refinement_Arrays();
    kv::Read_Dimension_File();
    kv::Allocate_Refinement_Arrays();
  }
  kv::reset_program_state();
}
BENCHMARK(BM_AllocateRefinementArrays)->Unit(benchmark::kMicrosecond);

void BM_SetDefaultValues(benchmark::State& state) {
  Job_Dir dir("small_job.pcr");
  if (!start(state, dir) || !read_job()) return;
  for (auto _ : state) kv::Set_Default_Values();
  kv::reset_program_state();
}
BENCHMARK(BM_SetDefaultValues)->Unit(benchmark::kMicrosecond);

void BM_WriteLargeControlFile(benchmark::State& state) {
  Job_Dir dir;
  if (!start(state, dir)) return;
  if (!read_job()) {
    state.SkipWithError("reading failed");
    return;
  }
  for (auto _ : state)
    if (!kv::Write_New_Pcr(5, 1)) {
      state.SkipWithError("writing failed");
      break;
    }
  kv::reset_program_state();
}
BENCHMARK(BM_WriteLargeControlFile)->Unit(benchmark::kMillisecond);

void BM_ReadAndWriteLargeControlFile(benchmark::State& state) {
  Job_Dir dir;
  if (!start(state, dir)) return;
  for (auto _ : state)
    if (!read_job() || !kv::Write_New_Pcr(5, 1)) {
      state.SkipWithError("reading or writing failed");
      break;
    }
  kv::reset_program_state();
}
BENCHMARK(BM_ReadAndWriteLargeControlFile)->Unit(benchmark::kMillisecond);

}  // namespace
