// The classic plot program's constant-wavelength peak fit: 15 Cu Ka1/Ka2 doublets over
// 3,000 points, 10 Marquardt cycles of the doublet model with all 69 parameters but the
// ratio and the asymmetry refined, from starting values off the answer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "classic_plot/processing/cw_diffraction_pv.h"
#include "murvlib/prof_finger.h"

namespace {

// Synthetic data come first: set_job(true) loads the answer into the shared model record, and
// sum_pv_peaks turns it into noise-free intensities. Each iteration then calls set_job(false) and
// fits from the shifted start. Generator and fit evaluate the same function, so the answer is an
// exact solution up to rounding.
constexpr int kPeaks = 15, kPoints = 3000;

// The model's job: background at 20 and 80 degrees, peaks every 4 degrees from 22.
void set_job(bool answer) {
  tvm::Cw_diffraction_pv& s = tvm::cw_diffraction_pv();
  s.reset();
  s.jobtyp = 1;
  s.n_ba = 2;
  s.rla1 = 1.540598f, s.rla2 = 1.544390f, s.rla = s.rla2 / s.rla1;
  s.bac_pos[0] = 20.0f, s.bac_pos[1] = 80.0f;
  auto& pv = s.vs.pv;
  auto& code = s.vs.code;
  const float globals[9] = {0.5f, 0, 0, 0.004f, -0.003f, 0.006f, 0.0f, 0.3f, 0.002f};
  // Globals 3, 4, 5, 7 and 8 are free. With 2 background and 60 peak values that makes 67 free out
  // of 71.
  for (int k = 0; k < 9; ++k) pv[k] = globals[k], code[k] = k >= 3 && k != 6 ? 1 : 0;
  pv[9] = 50.0f, pv[10] = 40.0f, code[9] = code[10] = 1;
  for (int k = 0; k < kPeaks; ++k) {
    // Slots 0 to 8 hold the globals and 9 and 10 the backgrounds, so peak k starts at 11 + 4k; the
    // last peak, k = 14, fills 67 to 70.
    const int f = 11 + 4 * k;
    pv[f] = 22.0f + 4.0f * k + (answer ? 0.0f : 0.01f);
    pv[f + 1] = (answer ? 1000.0f : 900.0f) + 50.0f * k;
    pv[f + 2] = answer ? 0.02f : 0.0f;
    pv[f + 3] = answer ? 0.1f : 0.0f;
    for (int m = 0; m < 4; ++m) code[f + m] = 1;
  }
  s.vs.np = s.n_ba + 9 + 4 * kPeaks;
}

void BM_Cwl_fit_15_peaks_3000_points_10_cycles(benchmark::State& state) {
  murv::init_prof_val();
  std::vector<float> x(kPoints), y(kPoints), w(kPoints), yc(kPoints);
  set_job(true);
  std::vector<float> a;
  // Packs only the values with a nonzero code, in slot order, as the model's parameter vector.
  for (int l = 0; l < tvm::cw_diffraction_pv().vs.np; ++l)
    if (tvm::cw_diffraction_pv().vs.code[l] != 0) a.push_back(tvm::cw_diffraction_pv().vs.pv[l]);
  for (int i = 0; i < kPoints; ++i) {
    x[i] = 20.0f + 60.0f * static_cast<float>(i) / (kPoints - 1);
    tvm::sum_pv_peaks(i + 1, x[i], y[i], a, std::nullopt);
    w[i] = 1.0f / y[i];
  }
  const murv::Point_Model_V1 model = [](int32_t i, float xv, float& v, std::span<const float> p,
                                        std::optional<std::span<float>> d) { tvm::sum_pv_peaks(i, xv, v, p, d); };
  float chi2 = 0;
  for (auto _ : state) {
    // Restores the starting values in the shared record, so that no iteration begins from an
    // already fitted one.
    set_job(false);
    tvm::Cw_diffraction_pv& s = tvm::cw_diffraction_pv();
    s.c.icyc = 10;
    std::ostringstream listing;
    std::vector<std::string> lines(12);
    murv::marquardt_fit_v1(model, x, y, w, yc, kPoints, s.c, s.vs, listing, chi2, std::span<std::string>(lines));
    benchmark::DoNotOptimize(chi2);
  }
  state.counters["chi2"] = chi2;
}
BENCHMARK(BM_Cwl_fit_15_peaks_3000_points_10_cycles)->Unit(benchmark::kMillisecond);

}  // namespace
