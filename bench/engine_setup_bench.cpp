// The pattern part of the run set-up: the instrument block, the points (read, corrected and
// listed) and the set-up values of the background, on objcryst-fox's PbSO4 neutron pattern
// (2920 points, a six-point linear background) and on a 70000-point pattern with a 277-point
// cubic-spline background. tools/bench_setup_peers.py times scipy's natural CubicSpline on the
// same 277 knots and 70000 points, the peer of the spline case.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "refinement/run/kv_array_allocation.h"
#include "refinement/setup/kv_conditions.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_defaults.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"

namespace {

namespace fs = std::filesystem;

// The PbSO4 round-robin neutron pattern, committed with the tests' data.
const char* const PbSO4 = KV_SOURCE_DIR "/refinement/tests/data/real_patterns/pbso4_neutron.dat";

class Bench_Dir {
 public:
  Bench_Dir() {
    std::string tmpl = (fs::temp_directory_path() / "kv_setup_bench_XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return;
    path_ = tmpl;
    old_ = fs::current_path();
    fs::current_path(path_);
    std::error_code ec;
    has_pbso4_ = fs::copy_file(PbSO4, "pat1.dat", fs::copy_options::overwrite_existing, ec);
  }
  ~Bench_Dir() {
    if (path_.empty()) return;
    std::error_code ec;
    fs::current_path(old_, ec);
    fs::remove_all(path_, ec);
  }
  bool has_pbso4() const { return has_pbso4_; }

 private:
  std::string path_;
  fs::path old_;
  bool has_pbso4_ = false;
};

Bench_Dir& bench_dir() {
  static Bench_Dir d;
  return d;
}

float& coeff(int32_t j) { return kv::params().Global_Values(kv::coeff_slot(j), 1); }

// A run of one pattern with its listings open and the defaults of a new job.
void start_run(int32_t max_point) {
  kv::reset_run_state();
  kv::front().File_Code(0) = "job";
  kv::front().File_Code(1) = "pat1";
  kv::dims().npatt = 1;
  kv::dims().MaxPOINT = max_point;
  kv::dims().MaxREFLX = 100;
  kv::dims().MaxPARAM = 50;
  kv::dims().MaxOVERL = 50;
  kv::Allocate_Refinement_Arrays();
  kv::Set_Default_Values();
  kv::front().Units.open(kv::Unit_Listing, "job.out", fio::OpenMode::Replace);
  kv::front().Units.open(kv::Unit_Summary, "job.sum", fio::OpenMode::Replace);
}

void pattern_part() {
  kv::write_instrument_parameters(1);
  kv::read_pattern_points(1);
  kv::set_background_values(1);
}

void BM_Setup_Pbso4(benchmark::State& state) {
  if (!bench_dir().has_pbso4()) {
    state.SkipWithError("the PbSO4 pattern is missing from the test data");
    return;
  }
  kv::bind_sink(std::make_shared<kv::RecordingSink>());
  for (auto _ : state) {
    state.PauseTiming();  // the arrays and defaults of the run are not the set-up's work
    start_run(8000);
    kv::Pattern_Controls& c = kv::pat(1);
    c.Job = 1, c.Ins = 0, c.Npr = 5, c.Nba = 6, c.Bkg_Sign = 1, c.Lambda_Pair(1) = 1.909f;
    const float x[6] = {10, 30, 60, 90, 120, 150}, h[6] = {210, 200, 190, 185, 180, 170};
    for (int32_t j = 1; j <= 6; ++j) c.Bkg_Position(j) = x[j - 1], coeff(j) = h[j - 1];
    state.ResumeTiming();
    pattern_part();
    benchmark::DoNotOptimize(kv::arrays().BK(2920, 1));
    state.PauseTiming();
    kv::close_run_units();
    state.ResumeTiming();
  }
  kv::reset_program_state();
}
BENCHMARK(BM_Setup_Pbso4)->Unit(benchmark::kMillisecond);

void BM_Setup_Spline_70000(benchmark::State& state) {
  (void)bench_dir();
  kv::bind_sink(std::make_shared<kv::RecordingSink>());
  for (auto _ : state) {
    state.PauseTiming();
    start_run(70000);
    kv::Pattern_Controls& c = kv::pat(1);
    c.Job = 2, c.Thmin = 5.0f, c.Step = 0.002f, c.Thmax = 5.0f + 69999.0f * 0.002f;
    c.Nba = 277, c.Bkg_Sign = -1;
    for (int32_t j = 1; j <= 277; ++j) {
      c.Bkg_Position(j) = 5.0f + float(j - 1) * 0.5f;
      coeff(j) = 200.0f + 50.0f * std::sin(float(j) * 0.1f);
    }
    state.ResumeTiming();
    pattern_part();
    benchmark::DoNotOptimize(kv::arrays().BK(70000, 1));
    state.PauseTiming();
    kv::close_run_units();
    state.ResumeTiming();
  }
  kv::reset_program_state();
}
BENCHMARK(BM_Setup_Spline_70000)->Unit(benchmark::kMillisecond);

}  // namespace
