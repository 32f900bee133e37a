// Timings of the merge of equivalent reflections: a Fourier file of 24000 lines (3i4,5f14.6)
// of a tetragonal phase in P 4/m m m, 1500 unique reflections measured up to 16 times each as
// symmetry equivalents, read back, sorted, grouped, reported in job.mrg and rewritten as the
// unique reflections, in a scratch directory. Peer: tools/bench_merge_peers.py (cctbx
// merge_equivalents on the same lines, reading and writing included).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "refinement/integrated/kv_integrated_output.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"
#include "runtime/format.h"

namespace {

namespace fs = std::filesystem;

// The lines of the benchmark file (also written by the peer script with the same rule).
std::string merge_input(int32_t& n) {
  std::string text;
  n = 0;
  const float a = 7.1f, c = 11.3f;
  int32_t u = 0;
  for (int32_t h = 0; h <= 14 && u < 1500; ++h)
    for (int32_t k = 0; k <= h && u < 1500; ++k)
      for (int32_t l = 0; l <= 22 && u < 1500; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        ++u;
        const float s = 0.5f * std::sqrt(float(h * h + k * k) / (a * a) + float(l * l) / (c * c));
        const int32_t images[16][3] = {{h, k, l},   {-h, -k, l},  {-k, h, l},  {k, -h, l},  {k, h, -l},   {-k, -h, -l},
                                       {h, -k, -l}, {-h, k, -l},  {-h, -k, -l}, {h, k, -l}, {k, -h, -l}, {-k, h, -l},
                                       {-k, -h, l}, {k, h, l},    {-h, k, l},  {h, -k, l}};
        for (int32_t m = 0; m < 16; ++m) {
          const float F = 100.0f + float((u * 37 + m * 11) % 53), sig = 1.0f + float((u + m) % 7);
          text += fio::line("(3i4,5f14.6)", images[m][0], images[m][1], images[m][2], float(u), 0.0f, F, sig, s);
          text += '\n';
          ++n;
        }
      }
  return text;
}

void BM_merge_equivalents_24000(benchmark::State& st) {
  const fs::path dir = fs::temp_directory_path() / ("kv_merge_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  int32_t n = 0;
  const std::string text = merge_input(n);
  kv::reset_program_state();
  kv::bind_sink(std::make_shared<kv::RecordingSink>());
  kv::front().File_Code(0) = "job";
  kv::runc().Nph = 1;
  kv::pat(1).Job = 1;
  kv::Phase_Controls& p = kv::ph(1);
  murv::Set_SpaceGroup("-P 4 2", p.Phase_SpaceGroup, std::nullopt, std::nullopt, "HAL");
  murv::set_crystal_cell({7.1f, 7.1f, 11.3f}, {90.0f, 90.0f, 90.0f}, p.Phase_Cell);
  fio::UnitTable& units = kv::front().Units;
  for (auto _ : st) {
    st.PauseTiming();
    units.open(kv::Unit_Fourier, "job.fou", fio::OpenMode::Replace);
    units.find(kv::Unit_Fourier)->out() << text;
    st.ResumeTiming();
    kv::Merge_Equivalents(kv::Unit_Fourier, 1);
    units.close(kv::Unit_Fourier);
  }
  st.SetItemsProcessed(st.iterations() * n);
  kv::reset_program_state();
  fs::current_path(old);
  fs::remove_all(dir);
}
BENCHMARK(BM_merge_equivalents_24000)->Unit(benchmark::kMillisecond);

}  // namespace
