// Timings of the integrated-intensity reader: a single-crystal F^2 file of 15000 reflections
// of a monoclinic phase (P 21/c), read with its own format (3i4,2f10.2,i4,3f8.4), every row
// with its absence test, statistics and extinction factors (iExt 1), in a scratch directory.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "refinement/integrated/kv_integrated_file.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"
#include "runtime/format.h"

namespace {

namespace fs = std::filesystem;

// The process number in the folder name keeps simultaneous runs apart. The folder is made current
// because the input file is written under a relative name.
void BM_read_integrated_15000(benchmark::State& st) {
  const fs::path dir = fs::temp_directory_path() / ("kv_int_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  {
    // The inner block closes the stream, so the whole file is on disk before the first read.
    std::ofstream f("job1.int");
    f << "benchmark\n(3i4,2f10.2,i4,3f8.4)\n 0.7107 0 0 0 0 0 1\n";
    int32_t n = 0;
    // Each h gives 20 * 33 = 660 rows, so the limit is met inside h = 10 and the last row is 10 14
    // 1. All three loops test n, otherwise the outer ones would start new rows after the limit.
    for (int32_t h = -12; h <= 12 && n < 15000; ++h)
      for (int32_t k = 0; k <= 19 && n < 15000; ++k)
        for (int32_t l = -16; l <= 16 && n < 15000; ++l, ++n)
          f << fio::line("(3i4,2f10.2,i4,3f8.4)", h, k, l, float(100 + n % 97), 1.5f, 1, 0.0f, 0.0f, 0.0f) << '\n';
  }
  kv::reset_program_state();
  kv::bind_sink(std::make_shared<kv::RecordingSink>());
  kv::Dimensions& d = kv::dims();
  // Set before the allocation and larger than the 15000 rows. The read of FOBS(20000, 1) in the
  // timing loop relies on this size.
  d.MaxREFLX = d.MaxPOINT = 20000;
  d.MaxPARAM = 20;
  d.MaxOVERL = 16;
  d.npatt = 1;
  kv::Allocate_Refinement_Arrays();
  kv::runc().Nph = 1;
  kv::front().File_Code(0) = "job";
  kv::front().File_Code(1) = "dat";
  kv::Phase_Controls& p = kv::ph(1);
  murv::Set_SpaceGroup("-P 2ybc", p.Phase_SpaceGroup, std::nullopt, std::nullopt, "HAL");
  murv::set_crystal_cell({10.4f, 12.1f, 14.3f}, {90.0f, 101.5f, 90.0f}, p.Phase_Cell);
  kv::php(1, 1).Irf = 4;
  for (auto _ : st) {
    kv::Read_Integrated_Intensities(1, 1);
    benchmark::DoNotOptimize(kv::arrays().FOBS(20000, 1));
  }
  st.SetItemsProcessed(st.iterations() * 15000);
  kv::reset_program_state();
  // The old directory is restored first, so the process is not left standing in a folder that is
  // being removed.
  fs::current_path(old);
  fs::remove_all(dir);
}
BENCHMARK(BM_read_integrated_15000)->Unit(benchmark::kMillisecond);

}  // namespace
