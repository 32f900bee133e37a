// The one-dimensional split-radix transform of power-of-two length (decimation in
// frequency, twiddles computed once per index and stage, then the bit-reversal swap) and the
// two convolutions of profile functions built on it.
#include <cmath>
#include <cstdint>
#include <vector>

#include "murvlib/fourier_fft.h"

namespace fourier {

namespace {

constexpr float two_pi = 6.2831855f;
// Longest length is 2^20 = 1048576 points; Convolve_Peak_Functions also samples on this grid when
// n is larger still.
constexpr int32_t max_exponent = 20;

// m with 2^m = n (m = 1..20), or 0.
int32_t split_radix_exponent(std::size_t n) {
  // The length must equal a power exactly: 12 is refused, not rounded to 16, and 1 gives 0 because
  // the search starts at 2^1. Callers use the 0 as their refusal mark.
  for (int32_t m = 1; m <= max_exponent; ++m)
    if (n == (std::size_t(1) << m)) return m;
  return 0;
}

bool is_inverse(std::optional<std::string_view> mode) {
  if (!mode) return false;
  // Trailing blanks are dropped but case counts: "INV  " selects the inverse, while "inv", like an
  // absent mode, gives the forward transform.
  std::string_view s = *mode;
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s == "INV";
}

// The L-shaped butterflies of every stage but the last (1-based indices as in the classic
// formulation: x(i0), x(i0+Q), x(i0+2Q), x(i0+3Q)).
void split_radix_stages(std::vector<float>& x, std::vector<float>& y, int32_t n, int32_t m) {
  // Starts at 2n because each pass halves it first: the first stage sees one block of length n,
  // the last one blocks of length 4. For n = 2 the loop is empty and the length-2 stage does all
  // the work.
  int32_t n2 = 2 * n;
  for (int32_t k = 1; k <= m - 1; ++k) {
    n2 /= 2;
    const int32_t n4 = n2 / 4;
    const float e = two_pi / float(n2);
    for (int32_t j = 1; j <= n4; ++j) {
      const float a = float(j - 1) * e;
      const float cc1 = std::cos(a), ss1 = std::sin(a);
      const float cc3 = std::cos(3.0f * a), ss3 = std::sin(3.0f * a);
      // Each split leaves one half and two quarters, so blocks of length n2 are not evenly spaced
      // and their starts come in several series. For n = 16 and n2 = 4, is = 1 with id = 8 gives 1
      // and 9, then is = 13 with id = 32 gives 13; the next start, 61, ends the loop.
      int32_t is = j, id = 2 * n2;
      while (is < n) {
        for (int32_t i0 = is; i0 <= n - 1; i0 += id) {
          const std::size_t p0 = std::size_t(i0 - 1), p1 = p0 + std::size_t(n4), p2 = p1 + std::size_t(n4),
                            p3 = p2 + std::size_t(n4);
          // The differences must be taken before the sums overwrite p0 and p1. The sums carry the
          // even outputs on to the next stage; the differences, multiplied by the twiddles of a
          // and 3a, become the sub-blocks for outputs 4k+1 (at p2) and 4k+3 (at p3).
          float r1 = x[p0] - x[p2];
          x[p0] += x[p2];
          float r2 = x[p1] - x[p3];
          x[p1] += x[p3];
          const float s1 = y[p0] - y[p2];
          y[p0] += y[p2];
          float s2 = y[p1] - y[p3];
          y[p1] += y[p3];
          const float s3 = r1 - s2;
          r1 += s2;
          s2 = r2 - s1;
          r2 += s1;
          x[p2] = r1 * cc1 - s2 * ss1;
          y[p2] = -s2 * cc1 - r1 * ss1;
          x[p3] = s3 * cc3 + r2 * ss3;
          y[p3] = r2 * cc3 - s3 * ss3;
        }
        is = 2 * id - n2 + j;
        id *= 4;
      }
    }
  }
}

// Length-2 butterflies of the last stage.
void split_radix_last_stage(std::vector<float>& x, std::vector<float>& y, int32_t n) {
  // Only pairs that are still length-2 blocks are combined. For n = 8 the starts are 1 and 5, then
  // 7; elements 3 and 4 are already finished quarters of length 1 and must be skipped.
  int32_t is = 1, id = 4;
  while (is < n) {
    for (int32_t i0 = is; i0 <= n; i0 += id) {
      const std::size_t p0 = std::size_t(i0 - 1), p1 = p0 + 1;
      const float r1 = x[p0], t1 = y[p0];
      x[p0] = r1 + x[p1], x[p1] = r1 - x[p1];
      y[p0] = t1 + y[p1], y[p1] = t1 - y[p1];
    }
    is = 2 * id - 1;
    id *= 4;
  }
}

void bit_reverse(std::vector<float>& x, std::vector<float>& y, int32_t n) {
  int32_t j = 1;
  // j is the bit-reversed partner of i, both counted from 1; swapping only when i < j exchanges
  // each pair once. The loop has to stop at n - 1: with j = n the carry below would bring k down
  // to 0 and never end.
  for (int32_t i = 1; i <= n - 1; ++i) {
    if (i < j) {
      std::swap(x[std::size_t(j - 1)], x[std::size_t(i - 1)]);
      std::swap(y[std::size_t(j - 1)], y[std::size_t(i - 1)]);
    }
    int32_t k = n / 2;
    while (k < j) {
      j -= k;
      k /= 2;
    }
    j += k;
  }
}

void split_radix(std::span<const ComplexSp> in, std::span<ComplexSp> out, int32_t m, bool inverse) {
  const int32_t n = int32_t(in.size());
  std::vector<float> x(in.size()), y(in.size());
  // Everything is copied to x and y first, so in and out may be the same storage. The inverse runs
  // the forward stages on conjugated input, then conjugates again and divides by n through the -n
  // divisor of y.
  for (std::size_t i = 0; i < in.size(); ++i) x[i] = in[i].real(), y[i] = inverse ? -in[i].imag() : in[i].imag();
  split_radix_stages(x, y, n, m);
  split_radix_last_stage(x, y, n);
  bit_reverse(x, y, n);
  if (inverse)
    for (std::size_t i = 0; i < x.size(); ++i) x[i] /= float(n), y[i] /= -float(n);
  for (std::size_t i = 0; i < x.size(); ++i) out[i] = ComplexSp(x[i], y[i]);
}

// The n sampled values of f, rotated by half the length so that the middle of the range
// lands on the first element; g as sampled. Both are transformed, multiplied, transformed
// back and shifted by half a step, then normalised to area 1 on the step.
std::vector<float> convolve_sampled(const Profile_Function& f, std::span<const float> fp, const Profile_Function& g,
                                    std::span<const float> gp, int32_t n, float first, float step) {
  std::vector<ComplexSp> ff(static_cast<std::size_t>(n)), gg(static_cast<std::size_t>(n));
  const int32_t half = n / 2;
  for (int32_t k = 1; k <= n; ++k) {
    const float x = first + float(k - 1) * step;
    gg[std::size_t(k - 1)] = ComplexSp(g(x, gp), 0.0f);
    // For n = 8, sample 5 goes to element 1 and sample 1 to element 5. The product of transforms
    // is a circular convolution, so without this rotation the result would be displaced by half
    // the range.
    const int32_t at = k <= half ? half + k : k - half;
    ff[std::size_t(at - 1)] = ComplexSp(f(x, fp), 0.0f);
  }
  Split_Radix_FFT(ff);
  Split_Radix_FFT(gg);
  for (std::size_t i = 0; i < ff.size(); ++i) ff[i] *= gg[i];
  Split_Radix_FFT(ff, "INV");
  std::vector<float> result(static_cast<std::size_t>(n));
  result[0] = ff[0].real();
  // The middle of the range lies between samples n/2 and n/2 + 1, and the rotation puts the upper
  // one first, which leaves the result half a step off. The mean of two neighbours corrects that;
  // element 0 has no left neighbour and is kept as it is.
  for (std::size_t k = 1; k < result.size(); ++k) result[k] = (ff[k].real() + ff[k - 1].real()) / 2.0f;
  float sum = 0.0f;
  for (float v : result) sum += v;
  const float area = step * sum;
  for (float& v : result) v /= area;
  return result;
}

}  // namespace

void Split_Radix_FFT(std::span<ComplexSp> array, std::optional<std::string_view> mode, int32_t* ierr) {
  const int32_t m = split_radix_exponent(array.size());
  if (ierr) *ierr = m == 0 ? 1 : 0;
  if (m == 0) return;
  split_radix(array, array, m, is_inverse(mode));
}

std::vector<ComplexSp> Split_Radix_FFT_Value(std::span<const ComplexSp> array,
                                              std::optional<std::string_view> mode) {
  std::vector<ComplexSp> out(array.begin(), array.end());
  const int32_t m = split_radix_exponent(array.size());
  if (m != 0) split_radix(array, out, m, is_inverse(mode));
  return out;
}

std::vector<float> Convolve_Functions(const Profile_Function& f, std::span<const float> f_params,
                                      const Profile_Function& g, std::span<const float> g_params,
                                      const SamplingPoints& sampling) {
  // This check comes first because it also guarantees n >= 2, which keeps the divisor n - 1 of the
  // step from being zero. Negative counts are treated as 0 and refused.
  if (split_radix_exponent(std::size_t(std::max(sampling.n, 0))) == 0) return {};
  const float step = (sampling.xmax - sampling.xmin) / float(sampling.n - 1);
  return convolve_sampled(f, f_params, g, g_params, sampling.n, sampling.xmin, step);
}

std::vector<float> Convolve_Peak_Functions(const Profile_Function& f, std::span<const float> f_params,
                                           const Profile_Function& g, std::span<const float> g_params, float w,
                                           int32_t n) {
  if (n < 2 || f_params.empty()) return {};
  int32_t np = 1 << max_exponent;
  // Smallest power of two that holds n points: n = 100 gives np = 128, and n = 128 needs no
  // interpolation.
  for (int32_t i = 1; i <= max_exponent; ++i)
    if ((1 << i) >= n) {
      np = 1 << i;
      break;
    }
  const float a = f_params[0] * w;
  const float step = 2.0f * a / float(np - 1);
  const std::vector<float> sampled = convolve_sampled(f, f_params, g, g_params, np, -a, step);
  if (np == n) return sampled;
  // Linear interpolation onto n points from -a to +a; the last point takes the last sample.
  std::vector<float> result(static_cast<std::size_t>(n));
  const float out_step = 2.0f * a / float(n - 1);
  for (int32_t k = 0; k < n; ++k) {
    const float x = float(k) * out_step;  // distance from -a
    // With n = 100 and np = 128, output k = 1 lies at 127/99 = 1.28 sample steps, so i = 1 and t =
    // 0.28. The test below keeps i + 1 inside the samples when rounding carries x to the end.
    int32_t i = int32_t(x / step);
    if (i >= np - 1) {
      result[std::size_t(k)] = sampled.back();
      continue;
    }
    const float t = (x - float(i) * step) / step;
    result[std::size_t(k)] = sampled[std::size_t(i)] + t * (sampled[std::size_t(i + 1)] - sampled[std::size_t(i)]);
  }
  result.back() = sampled.back();
  return result;
}

}  // namespace fourier
