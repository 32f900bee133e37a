// Background by Fourier filtering (Nba -2): after each cycle the residual Y - YC - BK of the
// pattern, with the excluded regions set to zero and followed by zeros, is low-pass filtered
// with a parabolic taper in frequency and added to the background column, which therefore
// accumulates the slowly varying part of the residual over the cycles.
//
// The transforms are Murvlib's radix-2 real transform, in place on single-precision data with
// the twiddle factors advanced by a recurrence in double precision. The real transform of N
// values packs the zero-frequency term in a(1), the Nyquist term in a(2) and harmonic k in
// a(2k+1), a(2k+2).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "murvlib/fourier_fft.h"
#include "murvlib/murv_math_general.h"  // locate_r
#include "refinement/cycle/kv_cycles.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_step_point.h"

namespace kv {

void Fft_Lowpass_Filter(float* a, int32_t m, float w, int32_t /*l2*/, int32_t l) {
  // a[1 .. l]. The transform length N: the smallest power of two with 2N >= m + 2w (from 2).
  int32_t e = 2;
  const int32_t need = int32_t(float(m) + 2.0f * w);
  while (e < need) e *= 2;
  if (e > l) Stop_Warning_Box("=> Too many points for Fourier filtering!", 1);
  for (int32_t i = m + 1; i <= e; ++i) a[i] = 0.0f;
  const int32_t N = e / 2;
  if (N < 4) return;  // nothing to filter in a pattern of one point
  const std::span<float> values(a + 1, std::size_t(N));
  fourier::Real_Fft(values, 1);
  const float fn = float(N);
  a[1] /= fn;
  // Harmonic k keeps 1 - (k w / e)^2 of its amplitude (never less than 0); once that has
  // fallen to 1.0e-8 every later one is removed. The Nyquist term follows the same law.
  bool cut = false;
  for (int32_t k = 1; k <= N - 1; ++k) {
    float f = 0.0f;
    if (!cut) {
      const float r = float(k) * w / float(e);
      f = std::max(0.0f, 1.0f - r * r) / fn;
      if (f <= 1.0e-8f) cut = true, f = 0.0f;
    }
    a[2 * k + 1] *= f;
    a[2 * k + 2] *= f;
  }
  a[2] *= std::max(0.0f, 1.0f - w * w / 16.0f) / fn;
  fourier::Real_Fft(values, -1);
}

void Fourier_Filter_Background(int32_t p, int32_t L) {
  Refinement_Arrays& r = arrays();
  const Pattern_Controls& c = pat(p);
  const int32_t npts = data().NPTS(p);
  if (npts <= 0) return;
  std::vector<float> a(std::size_t(std::max(L, 2 * npts + 4)) + 1, 0.0f);
  for (int32_t i = 1; i <= npts; ++i) a[std::size_t(i)] = r.Y(i, p) - r.YC(i, p) - r.BK(i, p);
  auto index = [&](float x) {
    int32_t i;
    if (data().CONST_STEP(p) != 0) i = step_point(x, c.Thmin, c.Step, npts);
    else i = murv::locate_r(std::span<const float>(&r.TXV(1, p), std::size_t(npts)), npts, x);
    return i;
  };
  for (int32_t j = 1; j <= std::min(c.Nex, IEXCL); ++j) {
    if (!(c.Excl_High(j) > c.Thmin)) continue;
    const int32_t lo = std::max(index(c.Excl_Low(j)), 1), hi = std::min(index(c.Excl_High(j)), npts);
    for (int32_t i = lo; i <= hi; ++i) a[std::size_t(i)] = 0.0f;
    if (hi >= npts) break;
  }
  Fft_Lowpass_Filter(a.data(), 2 * npts, c.Fourier_Window, L, L);
  for (int32_t i = 1; i <= npts; ++i) r.BK(i, p) += 2.0f * a[std::size_t(i)];
}

}  // namespace kv
