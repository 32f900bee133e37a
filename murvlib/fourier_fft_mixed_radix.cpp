// The mixed-radix transform of arrays of any length and rank. A length is split into its
// square factors (4 for each 16, then odd j for each j^2, a 2 for a remaining 4), its
// square-free prime factors and the square factors again, and each line is transformed by
// self-sorting passes over that factor list, so that the result comes out in natural order
// without a separate permutation: pass s combines p values spaced n/L apart into the length-L
// transforms (L the product of the factors so far). Work arrays are sized for the length at
// hand, so there is no limit on the largest factor.
#include <cmath>
#include <cstdint>
#include <new>
#include <numeric>
#include <vector>

#include "murvlib/fourier_fft.h"
#include "runtime/allocation.h"

namespace fourier {

namespace {

constexpr int32_t allocation_failed = 1;

// The factor list of n: square factors, square-free factors, square factors reversed.
std::vector<int32_t> factor_list(int32_t n) {
  std::vector<int32_t> square, free;
  int32_t rest = n;
  while (rest % 16 == 0) square.push_back(4), rest /= 16;
  for (int32_t j = 3; j * j <= rest; j += 2)
    while (rest % (j * j) == 0) square.push_back(j), rest /= j * j;
  if (rest <= 4) {
    if (rest > 1) free.push_back(rest);
  } else {
    if (rest % 4 == 0) square.push_back(2), rest /= 4;
    for (int32_t j = 2; rest > 1; j = j == 2 ? 3 : j + 2) {
      if (j * j > rest) {
        free.push_back(rest);
        break;
      }
      while (rest % j == 0) free.push_back(j), rest /= j;
    }
  }
  std::vector<int32_t> list = square;
  list.insert(list.end(), free.begin(), free.end());
  list.insert(list.end(), square.rbegin(), square.rend());
  return list;
}

// One line of n values: passes over the factors with two buffers of n values.
class LineTransform {
 public:
  LineTransform(int32_t n, bool inverse) : n_(n), sign_(inverse ? 1.0 : -1.0), factors_(factor_list(n)) {
    int32_t largest = 1;
    for (int32_t f : factors_) largest = std::max(largest, f);
    a_.resize(std::size_t(n));
    b_.resize(std::size_t(n));
    v_.resize(std::size_t(largest));
    roots_.resize(std::size_t(largest));
  }
  std::vector<ComplexSp>& buffer() { return a_; }

  void run() {
    int32_t l = 1, r = n_;
    for (int32_t p : factors_) {
      r /= p;
      pass(p, l, r);
      l *= p;
      std::swap(a_, b_);
    }
  }

 private:
  // b[j + r'(k + L q)] = sum_c w_{pL}^{ck} w_p^{cq} a[(j + r' c) + r k], r = p r'.
  void pass(int32_t p, int32_t l, int32_t rr) {
    for (int32_t c = 0; c < p; ++c) {
      const double ang = sign_ * 2.0 * M_PI * double(c) / double(p);
      roots_[std::size_t(c)] = {std::cos(ang), std::sin(ang)};
    }
    const int64_t r = int64_t(rr) * p;
    for (int32_t k = 0; k < l; ++k) {
      const double step = sign_ * 2.0 * M_PI * double(k) / double(int64_t(p) * l);
      for (int32_t j = 0; j < rr; ++j) {
        for (int32_t c = 0; c < p; ++c) {
          const ComplexSp x = a_[std::size_t(j + int64_t(rr) * c + r * k)];
          const double ang = step * double(c);
          v_[std::size_t(c)] = std::complex<double>(x.real(), x.imag()) * std::complex<double>(std::cos(ang), std::sin(ang));
        }
        for (int32_t q = 0; q < p; ++q) {
          std::complex<double> s = 0.0;
          for (int32_t c = 0; c < p; ++c) s += v_[std::size_t(c)] * roots_[std::size_t((int64_t(c) * q) % p)];
          b_[std::size_t(j + int64_t(rr) * (k + int64_t(l) * q))] = ComplexSp(float(s.real()), float(s.imag()));
        }
      }
    }
  }

  int32_t n_;
  double sign_;
  std::vector<int32_t> factors_;
  std::vector<ComplexSp> a_, b_;
  std::vector<std::complex<double>> v_, roots_;
};

}  // namespace

void Mixed_Radix_FFT_Pass(std::span<ComplexSp> data, int64_t total, int32_t n, int64_t span, bool inverse,
                          int32_t* status) {
  if (status) *status = 0;
  if (n < 2 || span < n || span % n != 0 || total % span != 0 || int64_t(data.size()) < total) return;
  try {
    const fio::RecoverableAllocation recoverable;
    LineTransform line(n, inverse);
    std::vector<ComplexSp>& buf = line.buffer();
    const int64_t stride = span / n;
    for (int64_t block = 0; block < total; block += span)
      for (int64_t off = 0; off < stride; ++off) {
        ComplexSp* base = data.data() + block + off;
        for (int32_t j = 0; j < n; ++j) buf[std::size_t(j)] = base[stride * j];
        line.run();
        const std::vector<ComplexSp>& out = line.buffer();
        for (int32_t j = 0; j < n; ++j) base[stride * j] = out[std::size_t(j)];
      }
  } catch (const std::bad_alloc&) {
    if (status) *status = allocation_failed;
  }
}

void Mixed_Radix_FFT(std::span<ComplexSp> data, std::span<const int32_t> shape,
                     std::optional<std::span<const int32_t>> dims, bool inverse, int32_t* status) {
  if (status) *status = 0;
  const int32_t rank = int32_t(shape.size());
  if (rank < 1 || rank > 7) return;
  std::vector<int32_t> list;
  if (dims)
    list.assign(dims->begin(), dims->end());
  else
    for (int32_t d = 1; d <= rank; ++d) list.push_back(d);
  int64_t total = 1, transformed = 1;
  for (int32_t s : shape) total *= std::max(s, 0);
  for (int32_t d : list)
    if (d >= 1 && d <= rank) transformed *= std::max(shape[std::size_t(d - 1)], 0);
  if (total == 0 || int64_t(data.size()) < total) return;
  const float scale = std::sqrt(1.0f / float(transformed));
  for (int64_t i = 0; i < total; ++i) data[std::size_t(i)] *= scale;
  for (int32_t d : list) {
    if (d < 1 || d > rank) continue;
    int64_t span = 1;
    for (int32_t e = 0; e < d; ++e) span *= shape[std::size_t(e)];
    int32_t st = 0;
    Mixed_Radix_FFT_Pass(data, total, shape[std::size_t(d - 1)], span, inverse, &st);
    if (st != 0) {
      if (status) *status = st;
      return;
    }
  }
}

}  // namespace fourier
