// Timings of the general constant-wavelength path on a PbSO4-sized neutron case: an
// orthorhombic cell (8.48, 5.40, 6.96 A) at 1.909 A from 10 to 155 degrees in steps of 0.05
// (2,901 points), the 178 reflections of one octant with conditions on the zones, the
// Thompson-Cox-Hastings profile (Npr 7) with the axial-divergence asymmetry below AsyLim 40
// degrees, and 37 refined parameters: scale, U, V, W, X, Y, the three metric coefficients,
// Zero, SyCos, SySin, S_L, D_L, four asymmetry parameters, six Chebyshev background
// coefficients and 13 atom parameters of a stand-in structure factor (the nuclear kernel is
// timed by engine_sfac_bench). Timed: one profile pass with derivatives (the reflection
// parameters and every point with its accumulation into the normal equations), and one whole
// cycle of the driver with the path bound: the general path, the pseudo-Voigt path and the
// fast path (Npr 5).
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

struct Cw_Fixture {
  int32_t npts = 2901, nref = 0, npar = 0;

  Cw_Fixture() {
    kv::reset_run_state();
    kv::bind_sink(std::make_shared<kv_bench::Quiet_Sink>());
    kv::kernel_table().Sfac_Nuclear = kv_bench::stand_in_kernel;
    const float A = 1 / (8.48f * 8.48f), B = 1 / (5.40f * 5.40f), C = 1 / (6.96f * 6.96f), lam = 1.909f;
    struct R {
      int32_t h, k, l;
      float tth;
    };
    std::vector<R> list;
    for (int32_t h = 0; h <= 9; ++h)
      for (int32_t k = 0; k <= 6; ++k)
        for (int32_t l = 0; l <= 8; ++l) {
          if (h + k + l == 0) continue;
          if (h == 0 && (k + l) % 2 != 0) continue;  // 0kl: k + l = 2n
          if (k == 0 && h % 2 != 0) continue;        // hk0 family of the glide, simplified
          if (l == 0 && (h + k) % 2 != 0) continue;
          const float Q = A * h * h + B * k * k + C * l * l, s2 = Q * lam * lam / 4;
          if (s2 >= 1) continue;
          const float tth = 2 * std::asin(std::sqrt(s2)) * 57.29578f;
          if (tth > 10.5f && tth < 154.0f) list.push_back({h, k, l, tth});
        }
    std::sort(list.begin(), list.end(), [](const R& a, const R& b) { return a.tth < b.tth; });
    nref = int32_t(list.size());
    kv::Dimensions& d = kv::dims();
    d.MaxPOINT = npts + 10;
    d.MaxREFLX = nref + 10;
    d.MaxPARAM = 40;
    d.MaxOVERL = 64;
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
    p.Thmin = 10.0f;
    p.Step = 0.05f;
    p.Thmax = 10.0f + 0.05f * float(npts - 1);
    p.Wdt = 8.0f;
    p.AsyLim = 40.0f;
    p.Lambda_Pair(1) = lam;
    p.Lambda_Pair(2) = lam;
    p.Lambda_Weight(1) = 1.0f;
    p.Nba = 5;
    p.Bkg_Sign = -1;
    kv::php(1, 1).Contrib = 1;
    kv::php(1, 1).Npr = 7;
    kv::ph(1).Jbt = 0;
    kv::ph(1).Nat = kv_bench::Stand_In_Atom_Params;
    kv::data().NPTS(1) = npts;
    kv::data().CONST_STEP(1) = 1;
    kv::data().YMAX(1) = 1.0e5f;
    kv::NREF(1, 1) = nref;
    kv::Refinement_Arrays& a = kv::arrays();
    for (int32_t k = 1; k <= nref; ++k) {
      const R& x = list[std::size_t(k - 1)];
      a.IREFS(k, 1) = kv::irefs_code(1, 1, x.h, x.k, x.l);
      a.REFS(k, 3, 1) = 1.0f;
    }
    auto& ps = kv::params();
    auto phase = [&](int32_t row, float v) {
      ps.Phase_Values(1, row, 1) = v;
      ps.Phase_Numbers(1, row, 1) = ++npar;
    };
    phase(kv::PS_Scale, 1.0f);
    phase(3, 0.12f);
    phase(4, -0.3f);
    phase(5, 0.25f);
    phase(15, 0.01f);
    phase(16, 0.05f);
    phase(6, A);
    phase(7, B);
    phase(8, C);
    phase(14, 0.02f);
    phase(35, 0.01f);
    phase(36, 0.01f);
    phase(37, 0.005f);
    phase(41, 0.02f);
    phase(42, 0.015f);
    for (int32_t s : {kv::GS_Zero, kv::GS_SyCos, kv::GS_SySin}) ps.Global_Numbers(s, 1) = ++npar;
    for (int32_t j = 0; j < 6; ++j) {
      ps.Global_Values(14 + j, 1) = j == 0 ? 200.0f : 10.0f / float(j + 1);
      ps.Global_Numbers(14 + j, 1) = ++npar;
    }
    for (int32_t j = 1; j <= kv_bench::Stand_In_Atom_Params; ++j) {
      ps.Atom_Values(j, kv::AS_X) = 0.05f * float(j);
      ps.Atom_Numbers(j, kv::AS_X) = ++npar;
    }
    kv::codes().Refined_Count = npar;
    for (int32_t i = 1; i <= npts; ++i) {
      a.TXV(i, 1) = 10.0f + 0.05f * float(i - 1);
      a.Y(i, 1) = 250.0f + 50.0f * std::sin(0.37f * float(i));
      a.VAR(i, 1) = a.Y(i, 1);
      a.IWW(i, 1) = 1;
    }
    kv::cycle_links() = kv::CycleLinks{};
    kv::bind_cw_profile_path();
    kv::cycle_links().Write_Refinement_Results = [](int32_t, int32_t) {};
    kv::compute_background(1);
    bool ng = false, nl = false;
    for (int32_t k = 1; k <= nref; ++k) kv::Reflection_Params_Cw(k, 1, ng, nl);
    kv::Order_Reflections_Points(1, npts);
  }
};

void BM_profile_pass(benchmark::State& st) {
  Cw_Fixture f;
  kv::Refinement_Arrays& a = kv::arrays();
  for (auto _ : st) {
    for (int32_t j = 1; j <= f.npar; ++j) {
      a.VX(j) = 0.0f;
      for (int32_t i = 1; i <= f.npar; ++i) a.RJAC(i, j) = 0.0f;
    }
    bool ng = false, nl = false;
    kv::point_loop(1, kv::cycle_links().Reflection_Params_Cw, kv::cycle_links().Calc_Profile_Cw, ng, nl);
    benchmark::DoNotOptimize(a.VX(1));
  }
  st.counters["points"] = double(f.npts);
  st.counters["reflections"] = double(f.nref);
  st.counters["parameters"] = double(f.npar);
}
BENCHMARK(BM_profile_pass)->Unit(benchmark::kMillisecond);

void BM_cycle_cw(benchmark::State& st) {
  Cw_Fixture f;
  for (auto _ : st) {
    int32_t ierr = 0;
    kv::Refinement_Cycles(ierr, f.npar);
    benchmark::DoNotOptimize(kv::cycle().Chi2_Global);
  }
  st.counters["parameters"] = double(f.npar);
}
BENCHMARK(BM_cycle_cw)->Unit(benchmark::kMillisecond);

// The same cycle through the pseudo-Voigt path (mode 11, the phase Npr 7) and through the fast
// path (mode 1, the phase Npr 5 with eta0 0.4 and its slope X).
void BM_cycle_pv(benchmark::State& st) {
  Cw_Fixture f;
  kv::setup().Cal_Mode_Patt(1) = 11;
  for (auto _ : st) {
    int32_t ierr = 0;
    kv::Refinement_Cycles(ierr, f.npar);
    benchmark::DoNotOptimize(kv::cycle().Chi2_Global);
  }
  st.counters["parameters"] = double(f.npar);
}
BENCHMARK(BM_cycle_pv)->Unit(benchmark::kMillisecond);

void BM_cycle_fast(benchmark::State& st) {
  Cw_Fixture f;
  kv::setup().Cal_Mode_Patt(1) = 1;
  kv::php(1, 1).Npr = 5;
  kv::params().Phase_Values(1, kv::PS_Shape1, 1) = 0.4f;
  kv::params().Phase_Values(1, kv::PS_X, 1) = 0.001f;
  for (auto _ : st) {
    int32_t ierr = 0;
    kv::Refinement_Cycles(ierr, f.npar);
    benchmark::DoNotOptimize(kv::cycle().Chi2_Global);
  }
  st.counters["parameters"] = double(f.npar);
}
BENCHMARK(BM_cycle_fast)->Unit(benchmark::kMillisecond);

}  // namespace
