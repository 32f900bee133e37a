// The one-dimensional radix-2 transforms of complex and of real data: the in-place transform
// with the bit-reversal permutation first and the butterflies after it, and the packed real
// transform that runs it on half the length and then separates the two interleaved halves.
// The twiddle factors are advanced by a trigonometric recurrence in double precision and
// rounded to single precision where they multiply data: the refinement engine's background
// filter and the Fourier smoothing of both plot programs get the results of their former own
// copies to the last bit.
#include <cmath>
#include <cstdint>
#include <utility>

#include "murvlib/fourier_fft.h"

namespace fourier {

namespace {

// The loops index the data from 1, as the recurrences are usually written.
struct OneBased {
  float* p;
  float& operator()(int32_t i) const { return p[i - 1]; }
};

}  // namespace

void Complex_Fft(std::span<float> data, int32_t isign) {
  const OneBased d{data.data()};
  const auto nn = static_cast<int32_t>(data.size() / 2);
  const int32_t n = 2 * nn;
  int32_t j = 1;
  for (int32_t i = 1; i < n; i += 2) {
    if (j > i) {
      std::swap(d(j), d(i));
      std::swap(d(j + 1), d(i + 1));
    }
    int32_t m = nn;
    while (m >= 2 && j > m) {
      j -= m;
      m /= 2;
    }
    j += m;
  }
  int32_t mmax = 2;
  while (n > mmax) {
    const int32_t step = 2 * mmax;
    const double theta = double(isign) * (6.28318530717959 / double(mmax));
    const double wtemp = std::sin(0.5 * theta);
    const double wpr = -2.0 * wtemp * wtemp, wpi = std::sin(theta);
    double wr = 1.0, wi = 0.0;
    for (int32_t m = 1; m < mmax; m += 2) {
      const float fr = float(wr), fi = float(wi);
      for (int32_t i = m; i <= n; i += step) {
        const int32_t k = i + mmax;
        const float tr = fr * d(k) - fi * d(k + 1);
        const float ti = fr * d(k + 1) + fi * d(k);
        d(k) = d(i) - tr;
        d(k + 1) = d(i + 1) - ti;
        d(i) += tr;
        d(i + 1) += ti;
      }
      const double w = wr;
      wr = w * wpr - wi * wpi + wr;
      wi = wi * wpr + w * wpi + wi;
    }
    mmax = step;
  }
}

void Real_Fft(std::span<float> data, int32_t isign) {
  const auto n = static_cast<int32_t>(data.size());
  if (n < 2) return;
  const OneBased d{data.data()};
  double theta = 3.141592653589793 / double(n / 2);
  const float c1 = 0.5f;
  float c2;
  if (isign == 1) {
    c2 = -0.5f;
    Complex_Fft(data, 1);
  } else {
    c2 = 0.5f;
    theta = -theta;
  }
  const double wtemp = std::sin(0.5 * theta);
  const double wpr = -2.0 * wtemp * wtemp, wpi = std::sin(theta);
  double wr = 1.0 + wpr, wi = wpi;
  for (int32_t i = 2; i <= n / 4; ++i) {
    const int32_t i1 = 2 * i - 1, i2 = i1 + 1, i3 = n + 3 - i2, i4 = i3 + 1;
    const float fr = float(wr), fi = float(wi);
    const float h1r = c1 * (d(i1) + d(i3)), h1i = c1 * (d(i2) - d(i4));
    const float h2r = -c2 * (d(i2) + d(i4)), h2i = c2 * (d(i1) - d(i3));
    d(i1) = h1r + fr * h2r - fi * h2i;
    d(i2) = h1i + fr * h2i + fi * h2r;
    d(i3) = h1r - fr * h2r + fi * h2i;
    d(i4) = -h1i + fr * h2i + fi * h2r;
    const double w = wr;
    wr = w * wpr - wi * wpi + wr;
    wi = wi * wpr + w * wpi + wi;
  }
  const float h = d(1);
  if (isign == 1) {
    d(1) = h + d(2);
    d(2) = h - d(2);
  } else {
    d(1) = c1 * (h + d(2));
    d(2) = c1 * (h - d(2));
    Complex_Fft(data, -1);
  }
}

}  // namespace fourier
