// A Levenberg-Marquardt fit of 50 parameters on 20,000 points (LM_Der, analytic Jacobian):
// 25 Gaussians of free height and position on a flat background, started 2% off.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "murvlib/murv_optimization_lsq.h"

using namespace murv;

namespace {

// Parameters alternate by peak: the height of peak k stands at 2k and its position at 2k + 1,
// counted from zero.
constexpr int n_points = 20000, n_peaks = 25, n_par = 2 * n_peaks;
constexpr float width = 0.004f;

float peak_value(float t, float h, float p) {
  const float u = (t - p) / width;
  return h * std::exp(-0.5f * u * u);
}

struct Problem {
  std::vector<float> t, y;
  Problem() {
    for (int i = 0; i < n_points; ++i) {
      const float ti = float(i) / float(n_points);
      float s = 1.0f;
      // Centres lie at 0.02, 0.06, 0.10 and so on, ten widths apart, so neighbouring peaks hardly
      // overlap.
      for (int k = 0; k < n_peaks; ++k) s += peak_value(ti, 10.0f + float(k), (float(k) + 0.5f) / n_peaks);
      t.push_back(ti);
      y.push_back(s);
    }
  }
  // An iflag of 1 fills the residuals and 2 fills the Jacobian. The matrix j counts rows and
  // columns from 1, the spans from 0.
  void model(int32_t m, std::span<const float> x, std::span<float> f, fio::MatrixView<float> j, int32_t iflag) const {
    for (int i = 0; i < m; ++i) {
      const float ti = t[std::size_t(i)];
      float s = 1.0f;
      for (int k = 0; k < n_peaks; ++k) {
        const float h = x[std::size_t(2 * k)], p = x[std::size_t(2 * k + 1)];
        // At eight widths the Gaussian has fallen to exp(-32), about 1e-14, which is lost beside
        // the background of 1 in float. The zeros must still be written, since nothing here clears
        // j beforehand.
        if (std::fabs(ti - p) > 8 * width) {
          if (iflag == 2) j(i + 1, 2 * k + 1) = j(i + 1, 2 * k + 2) = 0.0f;
          continue;
        }
        const float v = peak_value(ti, h, p);
        s += v;
        if (iflag == 2) {
          // Dividing by h gives the height derivative without a second exponential, but needs a
          // nonzero height.
          j(i + 1, 2 * k + 1) = v / h;
          j(i + 1, 2 * k + 2) = v * (ti - p) / (width * width);
        }
      }
      if (iflag == 1) f[std::size_t(i)] = s - y[std::size_t(i)];
    }
  }
};

void BM_LM_Der_50_Parameters_20000_Points(benchmark::State& st) {
  static const Problem pr;
  LM_Der_Function f = [](int32_t m, int32_t, std::span<const float> x, std::span<float> fv, fio::MatrixView<float> j,
                         int32_t& iflag) { pr.model(m, x, fv, j, iflag); };
  std::string text(167, ' ');
  for (auto _ : st) {
    Lsq_Conditions c;
    c.npvar = n_par;
    c.tol = 1.0e-5f;
    Lsq_State_Vector v;
    v.np = n_par;
    for (int k = 0; k < n_peaks; ++k) {
      v.pv[std::size_t(2 * k)] = (10.0f + float(k)) * 1.02f;
      // The position is shifted by 2% of the width, 0.00008, not by 2% of its own value.
      v.pv[std::size_t(2 * k + 1)] = (float(k) + 0.5f) / n_peaks + 0.02f * width;
      v.code[std::size_t(2 * k)] = v.code[std::size_t(2 * k + 1)] = 1;
    }
    float chi2 = 0;
    LM_Der(f, n_points, c, v, chi2, text);
    if (!c.reached) st.SkipWithError("the fit did not converge");
    benchmark::DoNotOptimize(chi2);
  }
}
BENCHMARK(BM_LM_Der_50_Parameters_20000_Points)->Unit(benchmark::kMillisecond);

}  // namespace
