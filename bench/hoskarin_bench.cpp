// The propagation-vector search on its default grid (201 x 201 x 201 trial vectors) with 20
// peaks, the job of console_tools/tests/data/hoskarin_bench20.cfl: the special phase and the
// grid phase as one search, without output lines.
#include "console_tools/hoskarin.h"

#include <benchmark/benchmark.h>

#include <sstream>

namespace {

void BM_GridSearch201Cubed20Peaks(benchmark::State& state) {
  std::ostringstream con, kup;
  std::istringstream in;
  hoskarin::Run run{con, in, kup, std::string(KV_SOURCE_DIR) + "/console_tools/tests/data/hoskarin_bench20.cfl", ""};
  hoskarin::K_Vector_Job job;
  if (hoskarin::Read_K_Vector_Search_Input(run, job) != 0) {
    state.SkipWithError("the benchmark job cannot be read");
    return;
  }
  for (auto _ : state) {
    kup.str("");
    benchmark::DoNotOptimize(hoskarin::K_Vector_Search(run, job).accepted);
  }
  state.counters["trial_vectors"] = 201.0 * 201.0 * 201.0;
}
BENCHMARK(BM_GridSearch201Cubed20Peaks)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
