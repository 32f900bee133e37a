// Timings of one least-squares cycle of the cycle driver on the two cases of
// tools/gen_cycle_bench_cases.py (bench/data/cycle_cases.txt): a PbSO4-sized neutron pattern
// (2,920 points, 203 reflections, 35 parameters) and a 100-atom P1 cell (3,001 points, 786
// reflections, 420 parameters). The profile path is a stand-in that replays each
// reflection's recorded derivative row (filled once from a seeded generator) times a
// Gaussian peak, so the cycle timed is the driver, the point map, the Chebyshev background
// with its six refined coefficients, the point loop, the accumulation of the normal
// equations, the reliability sums and the solution. The solution alone is timed too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine_bench_support.h"
#include "refinement/cycle/kv_cycles.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"
#include "refinement/state/kv_state.h"

namespace {

struct Bench_Case {
  int32_t npar = 0, npts = 0;
  float thmin = 0, step = 0;
  std::vector<float> pos, hw;
};

Bench_Case read_case(const std::string& name) {
  std::ifstream in(std::string(KV_SOURCE_DIR) + "/bench/data/cycle_cases.txt");
  Bench_Case c;
  std::string line;
  bool on = false;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "case") {
      std::string n;
      s >> n;
      on = n == name;
      if (on) s >> c.npar >> c.thmin >> c.step >> c.npts;
    } else if (on && key == "refl") {
      float p = 0, h = 0;
      s >> p >> h;
      c.pos.push_back(p);
      c.hw.push_back(h);
    }
  }
  return c;
}

constexpr int32_t Background_Params = 6;

// The state of one case and the stand-in profile path; the recorded rows per reflection.
struct Cycle_Fixture {
  Bench_Case c;
  std::vector<float> rows;  // (npar, reflection)
  std::vector<float> intensity;

  explicit Cycle_Fixture(const std::string& name) : c(read_case(name)) {
    kv::reset_run_state();
    kv::bind_sink(std::make_shared<kv_bench::Quiet_Sink>());
    const int32_t nref = int32_t(c.pos.size());
    kv::Dimensions& d = kv::dims();
    d.MaxPOINT = c.npts + 10;
    d.MaxREFLX = nref + 10;
    d.MaxPARAM = c.npar + 5;
    d.MaxOVERL = 128;
    d.npatt = 1;
    kv::Allocate_Refinement_Arrays();
    kv::Run_Controls& r = kv::runc();
    r.Nph = 1;
    r.NCY = 1;
    r.Eps = 0.1f;
    r.Current_Global_Chi2 = 1.0e8f;
    kv::setup().Shift_Conv_Test = true;
    kv::Pattern_Controls& p = kv::pat(1);
    p.Pattern_Refine_Flag = 1;
    p.W_PAT = 1.0f;
    p.Thmin = c.thmin;
    p.Step = c.step;
    p.Thmax = c.thmin + c.step * float(c.npts - 1);
    p.Wdt = 3.0f;
    p.AsyLim = 180.0f;
    p.Nba = 5;
    p.Bkg_Sign = -1;
    kv::php(1, 1).Contrib = 1;
    kv::php(1, 1).Npr = 5;
    kv::data().NPTS(1) = c.npts;
    kv::data().CONST_STEP(1) = 1;
    kv::data().YMAX(1) = 1.0e7f;
    kv::codes().Refined_Count = c.npar;
    kv::NREF(1, 1) = nref;
    kv::Refinement_Arrays& a = kv::arrays();
    std::mt19937 gen(20261228);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    rows.resize(std::size_t(c.npar) * std::size_t(nref));
    intensity.resize(std::size_t(nref));
    for (int32_t k = 0; k < nref; ++k) {
      a.IREFS(k + 1, 1) = kv::irefs_code(1, 1, 1, 0, 0);
      a.REFS(k + 1, 1, 1) = c.hw[std::size_t(k)];
      a.REFS(k + 1, 2, 1) = c.pos[std::size_t(k)];
      intensity[std::size_t(k)] = 100.0f + 900.0f * std::fabs(u(gen));
      // The background's own parameters are not in a reflection's row.
      for (int32_t j = Background_Params; j < c.npar; ++j)
        rows[std::size_t(k) * std::size_t(c.npar) + std::size_t(j)] = u(gen);
    }
    for (int32_t j = 0; j < Background_Params; ++j) {
      kv::params().Global_Values(14 + j, 1) = j == 0 ? 200.0f : 10.0f / float(j + 1);
      kv::params().Global_Numbers(14 + j, 1) = j + 1;
    }
    for (int32_t i = 1; i <= c.npts; ++i) {
      a.TXV(i, 1) = c.thmin + c.step * float(i - 1);
      a.Y(i, 1) = 250.0f + 50.0f * std::fabs(u(gen));
      a.VAR(i, 1) = a.Y(i, 1);
      a.IWW(i, 1) = 1;
    }
    bind_paths();
  }

  void bind_paths() {
    kv::CycleLinks& l = kv::cycle_links();
    l = kv::CycleLinks{};
    // The reflection's recorded row into its ring slot.
    l.Reflection_Params_Cw = [this](int32_t r, int32_t, bool&, bool&) {
      kv::Refinement_Arrays& a = kv::arrays();
      const int32_t slot = r % kv::dims().MaxOVERL + 1;
      const float* row = &rows[std::size_t(r - 1) * std::size_t(c.npar)];
      for (int32_t j = 1; j <= c.npar; ++j) a.dersto(slot, j) = row[j - 1];
    };
    l.Calc_Profile_Cw = [this](int32_t& i, int32_t p, float x) {
      kv::Refinement_Arrays& a = kv::arrays();
      const kv::Cycle_State& cs = kv::cycle();
      float* deriv = &a.DERIV(1);
      for (int32_t j = 0; j < c.npar; ++j) deriv[j] = 0.0f;
      float yc = 0.0f;
      for (int32_t r = cs.Cur_First(p); r >= 1 && r <= cs.Cur_Last(p); ++r) {
        const float h = a.REFS(r, 1, p), dx = (x - a.REFS(r, 2, p)) / h;
        const float g = 0.9394373f / h * std::exp(-2.7725887f * dx * dx);
        const float yi = intensity[std::size_t(r - 1)] * g;
        yc += yi;
        const float* row = &a.dersto(r % kv::dims().MaxOVERL + 1, 1);
        for (int32_t j = 0; j < c.npar; ++j) deriv[j] += yi * row[j];
      }
      kv::point_background_and_lsq(i, p, x, yc);
    };
    l.Write_Refinement_Results = [](int32_t, int32_t) {};
  }
};

void BM_cycle(benchmark::State& st, const char* name) {
  Cycle_Fixture f(name);
  for (auto _ : st) {
    int32_t ierr = 0;
    kv::Refinement_Cycles(ierr, f.c.npar);
    benchmark::DoNotOptimize(kv::cycle().Chi2_Global);
  }
  st.counters["points"] = double(f.c.npts);
  st.counters["reflections"] = double(f.c.pos.size());
  st.counters["parameters"] = double(f.c.npar);
}
BENCHMARK_CAPTURE(BM_cycle, pbso4, "pbso4")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_cycle, p1_100_atoms, "p1_100_atoms")->Unit(benchmark::kMillisecond);

// The solution alone (completion, inversion, covariance, damping) on the normal matrix of
// one cycle of the case.
void BM_solution(benchmark::State& st, const char* name) {
  Cycle_Fixture f(name);
  int32_t ierr = 0;
  kv::Refinement_Cycles(ierr, f.c.npar);
  // The matrix of the cycle is now its covariance: invert it back once to have a normal
  // matrix, then time the solution on copies.
  kv::Refinement_Arrays& a = kv::arrays();
  const int32_t n = f.c.npar;
  std::vector<float> m(std::size_t(n) * std::size_t(n)), v(std::size_t(n), 1.0f);
  for (int32_t j = 1; j <= n; ++j)
    for (int32_t i = 1; i <= n; ++i) m[std::size_t(i - 1) + std::size_t(n) * std::size_t(j - 1)] = a.RJAC(i, j);
  float cond = 0;
  kv::Invert_Normal_Matrix(m.data(), n, v.data(), n, cond);
  std::vector<float> prev(std::size_t(n), 0.0f);
  for (auto _ : st) {
    for (int32_t j = 1; j <= n; ++j)
      for (int32_t i = 1; i <= n; ++i) a.RJAC(i, j) = m[std::size_t(i - 1) + std::size_t(n) * std::size_t(j - 1)];
    for (int32_t i = 1; i <= n; ++i) a.VX(i) = 1.0f;
    kv::complete_normal_matrix(n);
    kv::solve_normal_equations(n);
    kv::scale_covariance(n, 2.0f);
    kv::damp_shifts(n, prev);
    benchmark::DoNotOptimize(a.VX(1));
  }
}
BENCHMARK_CAPTURE(BM_solution, pbso4, "pbso4")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_solution, p1_100_atoms, "p1_100_atoms")->Unit(benchmark::kMillisecond);

// The normal equations of n parameters alone, at the sizes of the P 1 atom series
// (engine_pbso4_bench's BM_P1_Atoms: 100, 200 and 400 atoms): 2,920 observations with dense
// seeded derivatives added as a pattern's point loop adds them (BM_Normal_Matrix), and the
// Gauss-Jordan inversion of the matrix they make (BM_Inversion).
struct Normal_Fixture {
  int32_t n = 0;
  static constexpr int32_t points = 2920;
  std::vector<float> d, w, r;
  explicit Normal_Fixture(int32_t n_) : n(n_) {
    kv_bench::prepare_run(10, points, n);
    kv::codes().Refined_Count = n;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    d.resize(std::size_t(points) * std::size_t(n));
    for (float& x : d) x = u(rng);
    for (int32_t i = 0; i < points; ++i) w.push_back(1.0f + 0.5f * u(rng)), r.push_back(u(rng));
  }
  void accumulate() {
    kv::Refinement_Arrays& a = kv::arrays();
    for (int32_t k = 1; k <= n; ++k) {
      a.VX(k) = 0;
      for (int32_t j = 1; j <= n; ++j) a.RJAC(j, k) = 0;
    }
    const kv::Observation_Batch batch;
    for (int32_t i = 0; i < points; ++i)
      kv::accumulate_observation(n, d.data() + std::size_t(i) * std::size_t(n), w[std::size_t(i)], 1.0f, r[std::size_t(i)]);
  }
};

void BM_Normal_Matrix(benchmark::State& st) {
  Normal_Fixture f(int32_t(st.range(0)));
  for (auto _ : st) {
    f.accumulate();
    benchmark::DoNotOptimize(kv::arrays().RJAC(1, 1));
  }
}
BENCHMARK(BM_Normal_Matrix)->Arg(304)->Arg(604)->Arg(1204)->Unit(benchmark::kMillisecond);

void BM_Inversion(benchmark::State& st) {
  Normal_Fixture f(int32_t(st.range(0)));
  f.accumulate();
  kv::complete_normal_matrix(f.n);
  const std::size_t N = std::size_t(f.n);
  std::vector<float> m0(N * N), m(N * N), v(N);
  for (std::size_t j = 0; j < N; ++j)
    for (std::size_t i = 0; i < N; ++i) m0[i + N * j] = kv::arrays().RJAC(int32_t(i + 1), int32_t(j + 1));
  float cond = 0;
  for (auto _ : st) {
    m = m0;
    std::fill(v.begin(), v.end(), 1.0f);
    kv::Invert_Normal_Matrix(m.data(), f.n, v.data(), f.n, cond);
    benchmark::DoNotOptimize(v[0]);
  }
}
BENCHMARK(BM_Inversion)->Arg(304)->Arg(604)->Arg(1204)->Unit(benchmark::kMillisecond);

}  // namespace
