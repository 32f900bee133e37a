// The suite's fast Fourier transforms: the in-place three-dimensional power-of-two transform
// of a map's coefficient grid (radix 4 with one radix-2 pass, twiddles from a quarter-wave
// sine table), the one-dimensional radix-2 transforms of complex and of real data, the
// one-dimensional split-radix transform of power-of-two length with two convolutions of
// profile functions built on it, and the mixed-radix transform of arrays of any length and of
// rank 1 to 7 along all or some dimensions. Each is written once here. The map programs call
// the three-dimensional transform; the refinement engine's background filter and the Fourier
// smoothing of both plot programs call the packed real one, which runs through the complex
// one. The split-radix transform with its convolutions and the mixed-radix transform are
// library routines that no program of the suite calls yet.
//
// Complex values are single-precision pairs, real part first, first index fastest.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace fourier {

using ComplexSp = std::complex<float>;

// ==== Three-dimensional transform of a map ================================================

// A three-dimensional grid of complex values in someone else's storage: element (p, q, r),
// p = 0..n[0]-1, q = 0..n[1]-1, r = 0..n[2]-1, at data[p*stride[0] + q*stride[1] + r*stride[2]]
// (strides in elements). A contiguous grid has strides 1, n[0], n[0]*n[1].
struct ComplexGridView {
  ComplexSp* data = nullptr;
  std::array<int64_t, 3> n{};
  std::array<int64_t, 3> stride{};
  static ComplexGridView contiguous(ComplexSp* data, int64_t n1, int64_t n2, int64_t n3) {
    return {data, {n1, n2, n3}, {1, n1, n1 * n2}};
  }
};

// Directions of FFT_3D.
namespace fft_direction {
inline constexpr int32_t inverse = -1;   // (1/N) sum C exp(-2 pi i p.h/N), the map synthesis
inline constexpr int32_t tables = 0;     // builds and releases the tables only
inline constexpr int32_t forward = 1;    // sum C exp(+2 pi i p.h/N), not normalised
}  // namespace fft_direction

// Sizes accepted by FFT_3D along each axis: 2^3 to 2^20.
inline constexpr int64_t fft_min_size = 8;
inline constexpr int64_t fft_max_size = 1048576;

// In-place transform of the grid. ierr: 0 done; 1 refused (a size that is not a power of two
// from 8 to 1048576, or a direction other than -1, 0, +1), the grid unchanged.
void FFT_3D(ComplexGridView grid, int32_t direction, int32_t& ierr);

// ==== One-dimensional radix-2 transforms ====================================================
// In place on single-precision data; the twiddle factors follow a trigonometric recurrence in
// double precision and are rounded to single precision where they multiply data.

// data holds nn = size/2 complex values (real, imaginary), nn a power of two. isign +1 gives
// X(k) = sum x(j) exp(+2 pi i jk/nn), isign -1 the same with exp(-2 pi i jk/nn); not scaled.
void Complex_Fft(std::span<float> data, int32_t isign);
// data holds n real values, n a power of two from 2 (a shorter array is left alone). isign +1
// replaces them with their packed transform X(k) = sum x(j) exp(+2 pi i jk/n): data[0] holds
// X(0), data[1] X(n/2), data[2k] and data[2k+1] the real and imaginary parts of X(k),
// k = 1..n/2-1. isign -1 turns a packed transform back into the values, times n/2.
void Real_Fft(std::span<float> data, int32_t isign);

// ==== One-dimensional split-radix transform and convolutions ===============================

// Forward X(k) = sum x(j) exp(-2 pi i jk/n); with mode "INV" the inverse (1/n) sum X(k)
// exp(+2 pi i jk/n). n must be 2^m, m = 1..20; with ierr given, another length sets it to 1
// and leaves the array unchanged (0 otherwise). Without ierr such a length is refused the
// same way, silently.
void Split_Radix_FFT(std::span<ComplexSp> array, std::optional<std::string_view> mode = std::nullopt,
                     int32_t* ierr = nullptr);
// The same on a copy; a length that is refused gives a copy of the array unchanged.
std::vector<ComplexSp> Split_Radix_FFT_Value(std::span<const ComplexSp> array,
                                              std::optional<std::string_view> mode = std::nullopt);

// A profile function: f(x, parameters).
using Profile_Function = std::function<float(float, std::span<const float>)>;

// Sampling of Convolve_Functions: n points from xmin to xmax.
struct SamplingPoints {
  int32_t n = 0;
  float xmin = 0.0f;
  float xmax = 0.0f;
};

// The convolution of f and g on the sampling points, normalised to area 1. n must be a power
// of two from 2 to 1048576 (another n gives an empty result).
std::vector<float> Convolve_Functions(const Profile_Function& f, std::span<const float> f_params,
                                      const Profile_Function& g, std::span<const float> g_params,
                                      const SamplingPoints& sampling);
// The convolution on n points over -a..+a, a = f_params[0]*w, area 1 (computed on the smallest
// power of two >= n and interpolated when that differs from n).
std::vector<float> Convolve_Peak_Functions(const Profile_Function& f, std::span<const float> f_params,
                                           const Profile_Function& g, std::span<const float> g_params, float w,
                                           int32_t n);

// ==== Mixed-radix transform of any length and rank ==========================================

// Status of the mixed-radix function forms (the last call's allocation status).
struct FourierFftState {
  int32_t mixed_radix_status = 0;
  void reset() { mixed_radix_status = 0; }
};
inline FourierFftState fourier_fft_state;

// In place on the flat data (first index fastest) of an array of the given shape (rank 1..7):
// along every listed dimension (1-based, default all in order) X(k) = (1/sqrt N) sum x(j)
// exp(-+2 pi i jk/n), minus for the forward transform, plus for the inverse; N is the product
// of the listed sizes. status: 0, or non-zero when a work array could not be allocated (the
// remaining dimensions are then left alone).
void Mixed_Radix_FFT(std::span<ComplexSp> data, std::span<const int32_t> shape,
                     std::optional<std::span<const int32_t>> dims = std::nullopt, bool inverse = false,
                     int32_t* status = nullptr);
// One dimension of length n, span = product of the sizes up to and including it, not scaled.
void Mixed_Radix_FFT_Pass(std::span<ComplexSp> data, int64_t total, int32_t n, int64_t span, bool inverse,
                          int32_t* status = nullptr);

// The function forms: a new array of the same shape (rank fixed by the name).
template <std::size_t R>
std::vector<ComplexSp> Mixed_Radix_FFT_Rank(std::span<const ComplexSp> data, const std::array<int32_t, R>& shape,
                                             std::optional<std::span<const int32_t>> dims = std::nullopt,
                                             bool inverse = false) {
  static_assert(R >= 1 && R <= 7);
  std::vector<ComplexSp> work(data.begin(), data.end());
  fourier_fft_state.mixed_radix_status = 0;
  Mixed_Radix_FFT(work, shape, dims, inverse, &fourier_fft_state.mixed_radix_status);
  return work;
}
#define MURV_MIXED_RADIX_RANK(R)                                                                         \
  inline std::vector<ComplexSp> Mixed_Radix_FFT_Rank##R(                                                \
      std::span<const ComplexSp> data, const std::array<int32_t, R>& shape,                             \
      std::optional<std::span<const int32_t>> dims = std::nullopt, bool inverse = false) {               \
    return Mixed_Radix_FFT_Rank<R>(data, shape, dims, inverse);                                          \
  }
MURV_MIXED_RADIX_RANK(1)
MURV_MIXED_RADIX_RANK(2)
MURV_MIXED_RADIX_RANK(3)
MURV_MIXED_RADIX_RANK(4)
MURV_MIXED_RADIX_RANK(5)
MURV_MIXED_RADIX_RANK(6)
MURV_MIXED_RADIX_RANK(7)
#undef MURV_MIXED_RADIX_RANK

}  // namespace fourier
