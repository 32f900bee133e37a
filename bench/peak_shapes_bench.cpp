// Peak shapes per profile point: the pseudo-Voigt, the axial-divergence profile at a
// typical and at a low angle (where the 1000-point rule is taken), and the time-of-flight
// shapes. Each iteration evaluates the shape over 201 points across a peak; the rate is given
// per point.
#include <benchmark/benchmark.h>

#include "murvlib/prof_finger.h"
#include "murvlib/tof_profiles.h"

namespace {

constexpr int kPoints = 201;

void BM_PseudoVoigtPerPoint(benchmark::State& state) {
  float dx0, dh, deta, v, sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      murv::psvoigtian(29.5f + 0.005f * float(i), 30.0f, 0.4f, 0.1f, dx0, dh, deta, v);
      sum += v + dx0 + dh + deta;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PseudoVoigtPerPoint);

// The asymmetric profile of a reflection at tth0 over 2theta from tth0 - 0.5 to tth0 + 0.5.
void time_asymmetric(benchmark::State& state, float tth0) {
  murv::init_prof_val();
  float a, b, c, d, e, v, sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      murv::prof_val(0.4f, 0.1f, 0.02f, 0.015f, tth0 - 0.5f + 0.005f * float(i), tth0, a, b, c, d, e, v, true);
      sum += v + a + d;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
// 2theta0 = 80: a range of 0.006 degrees, the 10-point rule (5 nodes), the least taken
void BM_AsymmetricProfilePerPoint80deg(benchmark::State& state) { time_asymmetric(state, 80.0f); }
BENCHMARK(BM_AsymmetricProfilePerPoint80deg);
// 2theta0 = 30: a range of 0.056 degrees, the 60-point rule (30 nodes)
void BM_AsymmetricProfilePerPoint30deg(benchmark::State& state) { time_asymmetric(state, 30.0f); }
BENCHMARK(BM_AsymmetricProfilePerPoint30deg);
// 2theta0 = 10: a range of 0.19 degrees, the 200-point rule (100 nodes)
void BM_AsymmetricProfilePerPoint10deg(benchmark::State& state) { time_asymmetric(state, 10.0f); }
BENCHMARK(BM_AsymmetricProfilePerPoint10deg);
// 2theta0 = 3: the range reaches 0 degrees, the 1000-point rule (500 nodes)
void BM_AsymmetricProfilePerPoint3deg(benchmark::State& state) { time_asymmetric(state, 3.0f); }
BENCHMARK(BM_AsymmetricProfilePerPoint3deg);

void BM_TofVonDreelePerPointWithDerivatives(benchmark::State& state) {
  murv::tof_profiles_state.tof_lorentzian_on = true;
  murv::Deriv_TOF d;
  float v, sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      murv::tof_jorgensen_vondreele(-60.0f + float(i), 0.3f, 0.04f, 15.0f, 0.35f, v, &d);
      sum += v + d.dt;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_TofVonDreelePerPointWithDerivatives);

void BM_TofIkedaCarpenterPerPointWithDerivatives(benchmark::State& state) {
  murv::tof_profiles_state.tof_lorentzian_on = true;
  murv::Deriv_TOF d;
  float v, sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      murv::tof_ikeda_carpenter(-40.0f + float(i), 2.0f, 0.3f, 0.05f, 12.0f, 0.3f, 40.0f, 0.75f, v, &d);
      sum += v + d.dt;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_TofIkedaCarpenterPerPointWithDerivatives);

}  // namespace
