// The plot program's peak fits at their largest ordinary size: 20 peaks over 5000 points,
// at most 30 Marquardt cycles, from start values off by a few per cent; the constant-
// wavelength model (K-alpha doublets) and the time-of-flight one. The listing goes to a
// string. Counters: the cycles' model evaluations are not counted, the fit is timed whole.
#include <benchmark/benchmark.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "murvlib/murv_optimization_lsq.h"
#include "plot/peak_fit/pelv_peak_fit.h"
#include "plot/state/pelv_peak_fit_state.h"
#include "runtime/state_registry.h"

namespace {

constexpr int32_t Points = 5000, Peaks = 20;

struct Problem {
  std::vector<float> x, y, w;
  murv::Lsq_State_Vector start;
};

// The fit state of n_par parameters from values; the pattern is the model at the true values
// with a ripple, so that the fit has work to do.
Problem make(bool cw) {
  fio::reset_states(fio::State_Scope::Program);
  pelv::Fit_State& f = pelv::fit_state;
  f.n_bck = 2;
  Problem p;
  std::vector<float> v;
  const float x0 = cw ? 10.0f : 9000.0f, x1 = cw ? 110.0f : 29000.0f;
  f.bck_x = {x0, x1};
  if (cw) {
    f.lambda_ratio = 1.5444f / 1.5406f;
    v = {0.5f, 0, 0, 0.01f, -0.008f, 0.012f, 0, 0.35f, 0, 200, 150};
    for (int32_t j = 0; j < Peaks; ++j) v.insert(v.end(), {15.0f + 4.5f * float(j), 1000.0f + 50.0f * float(j), 0, 0});
  } else {
    f.tof_dtt1 = 10000.0f;
    v = {0.09f, 0.03f, 0, 60, 20, 0, 60, 45};
    for (int32_t j = 0; j < Peaks; ++j)
      v.insert(v.end(), {10000.0f + 950.0f * float(j), 20000.0f + 500.0f * float(j), 0, 0, 0, 0});
  }
  murv::Lsq_State_Vector& vs = pelv::peak_fit.fit_parameters;
  vs = murv::Lsq_State_Vector{};
  vs.np = int32_t(v.size());
  const int32_t first = cw ? 12 : 9, per = cw ? 4 : 6;
  for (int32_t k = 1; k <= vs.np; ++k) {
    vs.pv[std::size_t(k - 1)] = v[std::size_t(k - 1)];
    const bool peak = k >= first && (k - first) % per < 2;
    vs.code[std::size_t(k - 1)] = peak || k == (cw ? 6 : 4) || k == (cw ? 8 : 5) || k == first - 2 || k == first - 1;
  }
  const auto model = cw ? pelv::CW_Peaks_Model : pelv::TOF_Peaks_Model;
  std::vector<float> a;
  for (int32_t k = 0; k < vs.np; ++k)
    if (vs.code[std::size_t(k)]) a.push_back(vs.pv[std::size_t(k)]);
  for (int32_t i = 0; i < Points; ++i) {
    const float x = x0 + (x1 - x0) * (float(i) + 0.5f) / float(Points);
    float yc = 0;
    model(i + 1, x, yc, a, std::nullopt);
    p.x.push_back(x);
    p.y.push_back(yc * (1.0f + 0.02f * std::sin(0.37f * float(i))));
    p.w.push_back(1.0f / std::max(yc, 1.0f));
  }
  for (int32_t k = 0; k < vs.np; ++k)
    if (vs.code[std::size_t(k)]) vs.pv[std::size_t(k)] *= (k % 2 ? 1.0001f : 0.97f);
  p.start = vs;
  return p;
}

void fit(benchmark::State& state, bool cw) {
  const Problem p = make(cw);
  const auto model = cw ? pelv::CW_Peaks_Model : pelv::TOF_Peaks_Model;
  std::vector<float> yc(p.x.size()), w = p.w;
  std::vector<std::string> text(8, std::string(80, ' '));
  murv::Lsq_Conditions c;
  for (auto _ : state) {
    pelv::peak_fit.fit_parameters = p.start;
    c = murv::Lsq_Conditions{};
    c.icyc = 30;
    std::ostringstream listing;
    float chi2 = 0;
    murv::marquardt_fit_v1(model, p.x, p.y, w, yc, Points, c, pelv::peak_fit.fit_parameters, listing, chi2,
                           std::span<std::string>(text));
    benchmark::DoNotOptimize(chi2);
  }
  state.counters["reached"] = c.reached ? 1 : 0;
}

void BM_CW_Fit_20_Peaks_5000_Points(benchmark::State& state) { fit(state, true); }
void BM_TOF_Fit_20_Peaks_5000_Points(benchmark::State& state) { fit(state, false); }
BENCHMARK(BM_CW_Fit_20_Peaks_5000_Points)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TOF_Fit_20_Peaks_5000_Points)->Unit(benchmark::kMillisecond);

}  // namespace
