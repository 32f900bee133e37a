// One run of the space-group checker on the fixtures of its tests: the trigonal single-crystal
// CIF (854 reflections against the 32 trigonal settings) and the tetragonal powder list (85
// settings, then the reflection generation of the 49 possible groups for the ranking). The
// report goes to a scratch folder; the boxes and the information window are recorded.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "murvlib/murv_messages.h"
#include "murvlib/murv_symmetry_tables.h"
#include "symmetry_tools/zentova.h"

namespace {

namespace fs = std::filesystem;

void run_case(benchmark::State& state, const char* file, bool powder, char system) {
  const fs::path dir = fs::temp_directory_path() / "zentova_bench";
  fs::create_directories(dir);
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  fs::copy_file(fs::path(KV_SOURCE_DIR) / "symmetry_tools/tests/data" / file, file,
                fs::copy_options::overwrite_existing);
  murv::RecordingMessages messages;
  murv::ScopedMessageBinding binding(messages);
  murv::set_spgr_info();
  for (auto _ : state) {
    zentova::Checker_Settings& s = zentova::settings();
    s.reset();
    s.code = "bench";
    s.hkl_file = file;
    s.system_letter = system;
    s.hkl_format = powder ? zentova::Format_Shelx : zentova::Format_Cif;
    s.powder = powder;
    s.dfw = 0.3f;
    s.max_angle = 70.0f;
    s.lambda = 1.5406f;
    s.cell = {6.5f, 6.5f, 14.1f, 90, 90, 90};
    messages.clear();
    murv::messages_state.reset();
    zentova::Check_Space_Groups();
    benchmark::DoNotOptimize(messages.windows);
  }
  fs::current_path(old);
  fs::remove_all(dir);
}

void BM_CheckTrigonalCif(benchmark::State& state) { run_case(state, "zen_r3c.cif", false, 'R'); }
BENCHMARK(BM_CheckTrigonalCif)->Unit(benchmark::kMillisecond);

void BM_CheckTetragonalPowder(benchmark::State& state) { run_case(state, "zen_powder.hkl", true, 'T'); }
BENCHMARK(BM_CheckTetragonalPowder)->Unit(benchmark::kMillisecond);

}  // namespace
