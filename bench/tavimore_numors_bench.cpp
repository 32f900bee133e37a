// The plot program's numor range load: 500 D20 numors of 1600 cells (the numor module's
// D20 fixture under 500 numbers) through dialog 182 answered by script, each one read,
// turned into a pattern, checked and filed as a profile. The peer is the numor module's own
// floor: the same 500 files read and turned into patterns in a plain loop.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/front_res/window_messages.h"
#include "kit/qt/backend.h"
#include "murvlib/murv_numor_data.h"
#include "plot/initialize/pelv_initialize.h"
#include "plot/io/pelv_io_files.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"

namespace {

constexpr int32_t Numors = 500;

const std::string& numor_dir() {
  static const std::string dir = [] {
    namespace fs = std::filesystem;
    const fs::path source = fs::path(KV_SOURCE_DIR) / "murvlib/tests/data/numor_data/054321";
    const fs::path d = fs::temp_directory_path() / "tavimore_numors_bench";
    fs::create_directories(d);
    for (int32_t n = 1; n <= Numors; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "%06d", n);
      fs::copy_file(source, d / name, fs::copy_options::overwrite_existing);
    }
    return d.string();
  }();
  return dir;
}

void BM_Load_Powder_Numors_500_D20(benchmark::State& state) {
  const std::string dir = numor_dir();
  fio::reset_states(fio::State_Scope::Program);
  kit::res::start(pelv::tavimore_resources());
  kit::res::bind_window_messages();
  kit::res::open_main_window("Tavimore-2006", 30001);
  pelv::root_window.window_open = true;
  pelv::startup.Path_Sep = "/";
  const std::string script = "select 1664 2\ntype 1659 \"" + dir + "\"\ntype 1661 1\ntype 1662 " +
                             std::to_string(Numors) + "\nclick 1\n";
  for (auto _ : state) {
    kit::res::play_script(script);
    pelv::Load_Powder_Numors();
    if (pelv::profile_slots.nperfiles != Numors) state.SkipWithError("not every numor was loaded");
  }
  kit::res::finish();
  fio::reset_states(fio::State_Scope::Program);
}
BENCHMARK(BM_Load_Powder_Numors_500_D20)->Unit(benchmark::kMillisecond);

void BM_Load_Powder_Numors_500_D20_Peer_Module_Loop(benchmark::State& state) {
  const std::string dir = numor_dir();
  std::vector<murv::Diffraction_Pattern> patterns(Numors);
  murv::Powder_Numor num;
  const std::array<bool, 1> active{true};
  for (auto _ : state) {
    for (int32_t n = 1; n <= Numors; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "/%06d", n);
      murv::Read_Powder_Numor(dir + name, "D20", num);
      murv::Numors_To_Pattern(std::span<const murv::Powder_Numor>(&num, 1), 1, active, patterns[std::size_t(n - 1)]);
    }
    benchmark::DoNotOptimize(patterns.data());
  }
}
BENCHMARK(BM_Load_Powder_Numors_500_D20_Peer_Module_Loop)->Unit(benchmark::kMillisecond);

}  // namespace
