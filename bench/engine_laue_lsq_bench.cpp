// One refinement cycle's Laue work on a case sized like a PbSO4 Laue data set: 2920 observed
// reflections linked to 202 generated ones, 35 refined parameters, a stand-in structure-factor
// kernel that writes all 35 derivatives. Times one Laue_Intensities_Lsq (the F2 of the 202
// reflections, corrections with a six-term Chebychev flux and isotropic extinction, groups and
// normal equations) followed by one mode-2 Laue_Statistics. Every fifth observation is the
// member of a harmonic pair. The peer (numpy, vectorised, the normal matrix by one matrix
// product) is tools/bench_laue_lsq_peers.py.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "refinement/integrated/kv_laue.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"
#include "refinement/state/kv_state.h"

namespace {

constexpr int32_t N_Gen = 202, N_Obs = 2920, N_Par = 35;

void kernel(const kv::KernelCall& call, float& F2, const kv::SfacOptions&) {
  const int32_t Iref = call.row;
  const float Stl2 = call.s2;
  F2 = (50.0f + float(Iref % 37) * 20.0f) * std::exp(-0.6f * Stl2);
  float* d = &kv::arrays().DERIV(1);
  for (int32_t j = 5; j < N_Par; ++j) d[j] += F2 * (0.01f * float(j) - 0.1f);
}

// Builds in memory the state of a linked Laue data set, without reading any file, and resets the
// program state when it goes. The state is global, so only one object may live at a time.
class Laue_Cycle {
 public:
  Laue_Cycle() {
    kv::reset_program_state();
    kv::bind_sink(std::make_shared<kv::RecordingSink>());
    kv::Dimensions& d = kv::dims();
    d.MaxREFLX = 4000;
    d.MaxPOINT = 8000;
    d.MaxPARAM = N_Par;
    d.MaxOVERL = 16;
    d.npatt = 1;
    kv::Allocate_Refinement_Arrays();
    kv::kernel_table().Sfac_Nuclear = &kernel;
    kv::runc().Nph = 1;
    kv::ph(1).Ext_Model = 1;
    kv::php(1, 1).Contrib = 1;
    kv::php(1, 1).Irf = 4;
    kv::php(1, 1).Rmua = 1.0f;
    kv::php(1, 1).Rmub = 2.0f;
    kv::Pattern_Controls& c = kv::pat(1);
    c.Uni = 10;
    c.W_PAT = 1.0f;
    c.Lambda_min = 0.8f;
    c.Lambda_max = 3.2f;
    c.Lambda_norm = 1.6f;
    c.Inc_Spect = 1;
    kv::Param_State& prm = kv::params();
    // Gives a phase slot its value, its parameter number and a code of 1, which together make it
    // refined.
    auto refine_phase = [&](int32_t slot, float v, int32_t n) {
      prm.Phase_Values(1, slot, 1) = v, prm.Phase_Numbers(1, slot, 1) = n, prm.Phase_Codes(1, slot, 1) = 1.0f;
    };
    refine_phase(kv::PS_Scale, 1.2f, 1);
    refine_phase(13, 0.01f, 2);
    // Flux slots 41 to 43 take parameter numbers 3 to 5, following the two phase parameters. Slots
    // 44 to 46 below receive values but no numbers, so they shape the flux without being refined.
    for (int32_t i = 1; i <= 3; ++i) {
      prm.Global_Values(40 + i, 1) = 0.1f / float(i);
      prm.Global_Numbers(40 + i, 1) = 2 + i;
      prm.Global_Codes(40 + i, 1) = 1.0f;
    }
    for (int32_t i = 4; i <= 6; ++i) prm.Global_Values(40 + i, 1) = 0.02f / float(i);
    kv::setup().NPAR_PHASE(1) = N_Par;
    kv::Integrated_State& s = kv::integrated();
    s.LAUE_NPH = 1;
    s.LAUE_NREF(1) = N_Gen;
    s.LAUE_COLUMN(1) = 1;
    s.LAUE_HKL.allocate_extents({3, N_Gen, 1});
    s.LAUE_STL.allocate_extents({N_Gen, 1});
    s.LAUE_IVK.allocate_extents({N_Gen, 1});
    s.LAUE_USED.allocate_extents({N_Gen, 1});
    s.LAUE_F2.allocate_extents({N_Gen, 1});
    s.LAUE_F2MAG.allocate_extents({N_Gen, 1});
    for (int32_t a = 1; a <= N_Gen; ++a) {
      s.LAUE_HKL(1, a, 1) = 1 + a % 7, s.LAUE_HKL(2, a, 1) = a % 5, s.LAUE_HKL(3, a, 1) = 1 + a % 9;
      // Runs from 0.052 for the first reflection to 0.454 for the last.
      s.LAUE_STL(a, 1) = 0.05f + 0.002f * float(a);
      s.LAUE_USED(a, 1) = 1;
    }
    for (fio::Array<float, 1>* a : {&s.COR_LAMBDA, &s.COR_FLUX, &s.COR_ABS, &s.COR_EFF, &s.COR_EXT})
      a->allocate_extents({N_Obs});
    s.COR_HKL.allocate_extents({3, N_Obs});
    kv::NREF_Int(1, 1) = N_Obs;
    s.NOBS_PHASE(1, 1) = N_Obs;
    kv::Refinement_Arrays& ra = kv::arrays();
    float sum = 0.0f, sqrt_sum = 0.0f;
    for (int32_t n = 0; n < N_Obs; ++n) {
      // Observations fill the rows from the top down: n = 0 goes to row 4000 and n = 2919 to row
      // 1081. As 37 and 202 have no common factor, the links step through all generated
      // reflections in a scattered order, and each gets 14 or 15 observations.
      const int32_t r = d.MaxREFLX - n, g = 1 + (n * 37) % N_Gen;
      ra.KR(r, 1) = g;
      ra.ICOD(r, 1) = 1;
      // The indices repeat the formula used for LAUE_HKL, so an observation carries the same hkl
      // as the generated reflection it is linked to. Change both together.
      ra.IREFS(r, 1) = kv::irefs_code(1, 1, 1 + g % 7, g % 5, 1 + g % 9);
      const float stl = s.LAUE_STL(g, 1);
      ra.REFS(r, 3, 1) = 4.0f;
      ra.REFS(r, 4, 1) = stl;
      ra.REFS(r, 5, 1) = std::fmin(0.85f + 0.0007f * float(n), 0.9f / stl);
      // The wavelength rises with n but is capped so that sin theta, the wavelength times stl,
      // stays at or below 0.9. For n = 2919, g is 136 and stl 0.322, so the cap 2.795 replaces
      // 2.893.
      ra.BETI(r, 1) = 20.0f + float(n % 30);
      ra.FOBS(r, 1) = n % 5 == 4 ? -1.0f : 300.0f + float(n % 97);
      ra.SIGM(r, 1) = 12.0f;
      // The 584 observations marked with -1 have no intensity of their own; leaving them out keeps
      // the sums to the 2336 measured values and avoids the root of a negative number.
      if (ra.FOBS(r, 1) > 0.0f) sum += ra.FOBS(r, 1), sqrt_sum += std::sqrt(ra.FOBS(r, 1));
    }
    s.SUM_IOBS(1, 1) = sum;
    s.SUM_SQRT_IOBS(1, 1) = sqrt_sum;
  }
  ~Laue_Cycle() { kv::reset_program_state(); }
};

void BM_laue_cycle_pbso4_size(benchmark::State& st) {
  Laue_Cycle run;
  kv::Refinement_Arrays& ra = kv::arrays();
  for (auto _ : st) {
    // Every iteration starts from empty normal equations, so the cycles do the same work and
    // nothing builds up between them. The clearing is part of the measured time.
    ra.VX.fill(0.0f);
    ra.RJAC.fill(0.0f);
    kv::Laue_Intensities_Lsq(1, N_Par);
    kv::Laue_Statistics(1, 1, 2, 1);
    benchmark::DoNotOptimize(ra.RJAC(N_Par, N_Par));
  }
  // Taken from the last cycle; as the input is fixed, a changed value shows that the results have
  // changed and not just the speed.
  st.counters["chi2"] = kv::integrated().CHI2_PHASE(1, 1);
  st.SetItemsProcessed(st.iterations() * N_Obs);
}
BENCHMARK(BM_laue_cycle_pbso4_size)->Unit(benchmark::kMillisecond);

}  // namespace
