// Timings of the time-of-flight path on a PbSO4-sized case: an orthorhombic cell (8.48, 5.40,
// 6.96 A), a backscattering bank (Dtt1 7,500 us/A) with 2,920 points of constant Delta t / t
// from 7,200 to 30,000 us, about 200 reflections with conditions on the zones, profile 9
// (back-to-back exponentials and a pseudo-Voigt with its Lorentzian part on) and 36 refined
// parameters: scale, the three variance and three Lorentzian coefficients, three metric
// coefficients, the four exponential coefficients, Zero, Dtt1, Dtt2, six Chebyshev background
// coefficients and 13 atom parameters of a stand-in structure factor (the nuclear kernel is
// timed by engine_sfac_bench). Timed: one profile pass with derivatives (the reflection
// parameters and every point with its accumulation into the normal equations) and one whole
// cycle of the driver with the path bound.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine_bench_support.h"
#include "refinement/cycle/kv_cycles.h"
#include "refinement/cycle/kv_profiles.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/setup/kv_build_stages.h"  // the profile paths bound as the programs bind them
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"
#include "refinement/state/kv_sfac.h"
#include "refinement/state/kv_state.h"

namespace {

struct Tof_Fixture {
  int32_t npts = 2920, nref = 0, npar = 0;

  Tof_Fixture() {
    kv::reset_run_state();
    kv::bind_sink(std::make_shared<kv_bench::Quiet_Sink>());
    kv::kernel_table().Sfac_Nuclear = kv_bench::stand_in_kernel;
    const float A = 1 / (8.48f * 8.48f), B = 1 / (5.40f * 5.40f), C = 1 / (6.96f * 6.96f), dtt1 = 7500.0f;
    const float t0 = 7200.0f, t1 = 30000.0f;
    struct R {
      int32_t h, k, l;
      float d;
    };
    std::vector<R> list;
    for (int32_t h = 0; h <= 9; ++h)
      for (int32_t k = 0; k <= 6; ++k)
        for (int32_t l = 0; l <= 8; ++l) {
          if (h + k + l == 0) continue;
          if (h == 0 && (k + l) % 2 != 0) continue;
          if (k == 0 && h % 2 != 0) continue;
          if (l == 0 && (h + k) % 2 != 0) continue;
          const float d = 1.0f / std::sqrt(A * h * h + B * k * k + C * l * l);
          if (d * dtt1 > t0 + 100.0f && d * dtt1 < t1 - 300.0f) list.push_back({h, k, l, d});
        }
    std::sort(list.begin(), list.end(), [](const R& a, const R& b) { return a.d < b.d; });
    nref = int32_t(list.size());
    kv::Dimensions& dm = kv::dims();
    dm.MaxPOINT = npts + 10;
    dm.MaxREFLX = nref + 10;
    dm.MaxPARAM = 40;
    dm.MaxOVERL = 64;
    dm.npatt = 1;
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
    p.Uni = 1;
    p.Thmin = t0;
    p.Thmax = t1;
    p.Wdt = 8.0f;
    p.Nba = 5;
    p.Bkg_Sign = -1;
    p.Dtt1_Total = dtt1;
    p.Dtt2_Total = -1.5f;
    kv::php(1, 1).Contrib = 1;
    kv::php(1, 1).Npr = 9;
    kv::ph(1).Jbt = 0;
    kv::ph(1).Nat = kv_bench::Stand_In_Atom_Params;
    kv::data().NPTS(1) = npts;
    kv::data().CONST_STEP(1) = 0;
    kv::data().YMAX(1) = 1.0e5f;
    kv::NREF(1, 1) = nref;
    kv::Refinement_Arrays& a = kv::arrays();
    for (int32_t k = 1; k <= nref; ++k) {
      const R& x = list[std::size_t(k - 1)];
      a.IREFS(k, 1) = kv::irefs_code(1, 1, x.h, x.k, x.l);
      a.REFS(k, 3, 1) = 1.0f;
      a.CORR(k, 1) = 1.0f;
    }
    auto& ps = kv::params();
    auto phase = [&](int32_t row, float v) {
      ps.Phase_Values(1, row, 1) = v;
      ps.Phase_Numbers(1, row, 1) = ++npar;
    };
    phase(kv::PS_Scale, 1.0f);
    phase(3, 1.0f);     // Sig-2
    phase(4, 90.0f);    // Sig-1
    phase(5, 4.0f);     // Sig-0
    phase(46, 0.5f);    // Gam-2
    phase(47, 5.0f);    // Gam-1
    phase(48, 0.2f);    // Gam-0
    phase(6, A);
    phase(7, B);
    phase(8, C);
    phase(14, 0.05f);   // alph0
    phase(36, 0.3f);    // alph1
    phase(35, 0.03f);   // beta0
    phase(37, 0.01f);   // beta1
    ps.Global_Values(kv::GS_Zero, 1) = 3.0f;
    ps.Global_Values(kv::GS_Dtt1, 1) = dtt1;
    ps.Global_Values(kv::GS_Dtt2, 1) = -1.5f;
    for (int32_t s : {kv::GS_Zero, kv::GS_Dtt1, kv::GS_Dtt2}) ps.Global_Numbers(s, 1) = ++npar;
    for (int32_t j = 0; j < 6; ++j) {
      ps.Global_Values(14 + j, 1) = j == 0 ? 200.0f : 10.0f / float(j + 1);
      ps.Global_Numbers(14 + j, 1) = ++npar;
    }
    for (int32_t j = 1; j <= kv_bench::Stand_In_Atom_Params; ++j) {
      ps.Atom_Values(j, kv::AS_X) = 0.05f * float(j);
      ps.Atom_Numbers(j, kv::AS_X) = ++npar;
    }
    kv::codes().Refined_Count = npar;
    const float ratio = std::pow(t1 / t0, 1.0f / float(npts - 1));
    for (int32_t i = 1; i <= npts; ++i) {
      a.TXV(i, 1) = t0 * std::pow(ratio, float(i - 1));
      a.Y(i, 1) = 250.0f + 50.0f * std::sin(0.37f * float(i));
      a.VAR(i, 1) = a.Y(i, 1);
      a.IWW(i, 1) = 1;
    }
    kv::cycle_links() = kv::CycleLinks{};
    kv::bind_cw_profile_path();
    kv::cycle_links().Write_Refinement_Results = [](int32_t, int32_t) {};
    kv::compute_background(1);
    bool ng = false, nl = false;
    for (int32_t k = 1; k <= nref; ++k) kv::Reflection_Params_Tof(k, 1, ng, nl);
    kv::Order_Reflections_Points(1, npts);
  }
};

void BM_tof_profile_pass(benchmark::State& st) {
  Tof_Fixture f;
  kv::Refinement_Arrays& a = kv::arrays();
  for (auto _ : st) {
    for (int32_t j = 1; j <= f.npar; ++j) {
      a.VX(j) = 0.0f;
      for (int32_t i = 1; i <= f.npar; ++i) a.RJAC(i, j) = 0.0f;
    }
    bool ng = false, nl = false;
    kv::point_loop(1, kv::cycle_links().Reflection_Params_Tof, kv::cycle_links().Calc_Profile_Tof, ng, nl);
    benchmark::DoNotOptimize(a.VX(1));
  }
  st.counters["points"] = double(f.npts);
  st.counters["reflections"] = double(f.nref);
  st.counters["parameters"] = double(f.npar);
}
BENCHMARK(BM_tof_profile_pass)->Unit(benchmark::kMillisecond);

void BM_tof_cycle(benchmark::State& st) {
  Tof_Fixture f;
  for (auto _ : st) {
    int32_t ierr = 0;
    kv::Refinement_Cycles(ierr, f.npar);
    benchmark::DoNotOptimize(kv::cycle().Chi2_Global);
  }
  st.counters["reflections"] = double(f.nref);
  st.counters["parameters"] = double(f.npar);
}
BENCHMARK(BM_tof_cycle)->Unit(benchmark::kMillisecond);

}  // namespace
