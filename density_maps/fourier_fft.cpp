// The three-dimensional power-of-two transform of the map programs. Each line is transformed
// in place with natural input and bit-reversed output (one radix-2 pass when the exponent is
// odd, then radix-4 passes whose twiddle factor is constant inside a group: group g of G
// groups turns by exp(+2 pi i rev_G(g)/(4G))), and the three indices are put back in order in
// one sweep at the end. Twiddles come from one quarter-wave sine table built for the largest
// size, without a trigonometric call per entry.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "density_maps/fourier_fft.h"

namespace fourier {

namespace {

constexpr int32_t min_exponent = 3;
constexpr int32_t max_exponent = 20;
constexpr int32_t max_table_exponent = 19;
constexpr float quarter_pi = 0.785398163f;
constexpr float sqrt2 = 1.4142135f;

// m with 2^m = n for m = 3..20, or 0.
int32_t size_exponent(int64_t n) {
  for (int32_t m = min_exponent; m <= max_exponent; ++m)
    if (n == (int64_t(1) << m)) return m;
  return 0;
}

// sin(pi k / (2Q)) for k = 0..Q (the ends 0 and 1 are never looked up by the passes; they
// are stored so that cos x = table[Q - k] needs no special case). The entry Q/2 is sin(pi/4);
// each halving of the angle adds its sine and cosine at Q/2^j and Q - Q/2^j, and the entries
// between follow from the angle-addition formula.
std::vector<float> quarter_sine_table(int32_t t_exp) {
  const int32_t q = 1 << t_exp;
  std::vector<float> s(std::size_t(q) + 1, 0.0f);
  s[std::size_t(q)] = 1.0f;
  s[std::size_t(q / 2)] = std::sin(quarter_pi);
  float angle = quarter_pi;
  for (int32_t j = 2; j <= t_exp; ++j) {
    angle *= 0.5f;
    const int32_t step = q >> j;
    const float sa = std::sin(angle), ca = std::cos(angle);
    s[std::size_t(step)] = sa;
    s[std::size_t(q - step)] = ca;
    // The odd multiples of step between: sin((2i+1)step) = sin(2i step) cos(step) + cos(2i step) sin(step).
    for (int32_t k = 3 * step; k < q - step; k += 2 * step) {
      const float sk = s[std::size_t(k - step)], ck = s[std::size_t(q - (k - step))];
      s[std::size_t(k)] = sk * ca + ck * sa;
    }
  }
  return s;
}

// rev_Q(g) for g = 0..Q-1: entry 0 is 0, entry 1 is Q/2, each level doubles the filled part.
std::vector<int32_t> bit_reversal_table(int32_t q) {
  std::vector<int32_t> r(std::size_t(q), 0);
  int32_t filled = 1;
  for (int32_t add = q / 2; add >= 1; add /= 2, filled *= 2)
    for (int32_t k = 0; k < filled; ++k) r[std::size_t(filled + k)] = r[std::size_t(k)] + add;
  return r;
}

struct Tables {
  int32_t q = 0;
  std::vector<float> sine;
  std::vector<int32_t> reversal;
};

// One line of n = 2^m values at stride st (in complex elements of the work copy, as floats).
class LineTransform {
 public:
  LineTransform(const Tables& t, int32_t m) : t_(t), m_(m), n_(int64_t(1) << m) {}

  void run(float* x, int64_t st) const {
    int64_t groups = 1;
    if (m_ % 2 == 1) {
      radix2_pass(x, st);
      groups = 2;
    }
    for (int64_t span = n_ / groups; span >= 4; span /= 4, groups *= 4)
      for (int64_t g = 0; g < groups; ++g) radix4_group(x, st, g, groups, span);
  }

 private:
  void radix2_pass(float* x, int64_t st) const {
    const int64_t half = n_ / 2;
    for (int64_t j = 0; j < half; ++j) {
      float* a = x + 2 * j * st;
      float* b = x + 2 * (j + half) * st;
      const float ar = a[0], ai = a[1];
      a[0] = ar + b[0], a[1] = ai + b[1];
      b[0] = ar - b[0], b[1] = ai - b[1];
    }
  }

  // cos and sin of the group's angle pi k/(2Q), k = rev_Q(g).
  void twiddle(int64_t g, float& c, float& s) const {
    const int32_t k = t_.reversal[std::size_t(g)];
    s = t_.sine[std::size_t(k)];
    c = t_.sine[std::size_t(t_.q - k)];
  }

  void radix4_group(float* x, int64_t st, int64_t g, int64_t groups, int64_t span) const {
    const int64_t quarter = span / 4;
    float* base = x + 2 * g * span * st;
    if (g == 0) {
      for (int64_t j = 0; j < quarter; ++j) butterfly_plain(base + 2 * j * st, 2 * quarter * st);
      return;
    }
    if (g == 1) {
      for (int64_t j = 0; j < quarter; ++j) butterfly_eighth(base + 2 * j * st, 2 * quarter * st);
      return;
    }
    (void)groups;
    float c1, s1;
    twiddle(g, c1, s1);
    const float c2 = c1 * c1 - s1 * s1, s2 = 2.0f * c1 * s1;
    const float c3 = c2 * c1 - s2 * s1, s3 = c2 * s1 + s2 * c1;
    for (int64_t j = 0; j < quarter; ++j) {
      float* p0 = base + 2 * j * st;
      float* p1 = p0 + 2 * quarter * st;
      float* p2 = p1 + 2 * quarter * st;
      float* p3 = p2 + 2 * quarter * st;
      rotate(p1, c1, s1);
      rotate(p2, c2, s2);
      rotate(p3, c3, s3);
      combine(p0, p1, p2, p3);
    }
  }

  static void rotate(float* p, float c, float s) {
    const float r = p[0] * c - p[1] * s;
    p[1] = p[0] * s + p[1] * c;
    p[0] = r;
  }

  // x0+x1+x2+x3, (x0+x2)-(x1+x3), (x0-x2)+i(x1-x3), (x0-x2)-i(x1-x3) in place.
  static void combine(float* p0, float* p1, float* p2, float* p3) {
    const float ar = p0[0] + p2[0], ai = p0[1] + p2[1];
    const float br = p0[0] - p2[0], bi = p0[1] - p2[1];
    const float cr = p1[0] + p3[0], ci = p1[1] + p3[1];
    const float dr = p1[0] - p3[0], di = p1[1] - p3[1];
    p0[0] = ar + cr, p0[1] = ai + ci;
    p1[0] = ar - cr, p1[1] = ai - ci;
    p2[0] = br - di, p2[1] = bi + dr;
    p3[0] = br + di, p3[1] = bi - dr;
  }

  static void butterfly_plain(float* p0, int64_t q) { combine(p0, p0 + q, p0 + 2 * q, p0 + 3 * q); }

  // Group 1 turns by pi/4: x1 by (1+i)/sqrt2, x2 by i, x3 by (-1+i)/sqrt2.
  static void butterfly_eighth(float* p0, int64_t q) {
    float* p1 = p0 + q;
    float* p2 = p1 + q;
    float* p3 = p2 + q;
    const float r1 = (p1[0] - p1[1]) / sqrt2, i1 = (p1[0] + p1[1]) / sqrt2;
    p1[0] = r1, p1[1] = i1;
    const float r2 = -p2[1];
    p2[1] = p2[0], p2[0] = r2;
    const float r3 = -(p3[0] + p3[1]) / sqrt2, i3 = (p3[0] - p3[1]) / sqrt2;
    p3[0] = r3, p3[1] = i3;
    combine(p0, p1, p2, p3);
  }

  const Tables& t_;
  int32_t m_;
  int64_t n_;
};

// rev over m bits of every index 0..2^m-1.
std::vector<int64_t> index_reversal(int32_t m) {
  std::vector<int64_t> r(std::size_t(1) << m, 0);
  for (int64_t i = 0; i < int64_t(r.size()); ++i) {
    int64_t v = 0;
    for (int32_t b = 0; b < m; ++b)
      if (i & (int64_t(1) << b)) v |= int64_t(1) << (m - 1 - b);
    r[std::size_t(i)] = v;
  }
  return r;
}

// Exchanges every element with the one at its bit-reversed position (p', q', r') when that
// position comes later.
void unscramble(std::vector<float>& w, const std::array<int64_t, 3>& n, const std::array<int32_t, 3>& m) {
  const auto r1 = index_reversal(m[0]), r2 = index_reversal(m[1]), r3 = index_reversal(m[2]);
  for (int64_t r = 0; r < n[2]; ++r)
    for (int64_t q = 0; q < n[1]; ++q)
      for (int64_t p = 0; p < n[0]; ++p) {
        const int64_t here = p + n[0] * (q + n[1] * r);
        const int64_t there = r1[std::size_t(p)] + n[0] * (r2[std::size_t(q)] + n[1] * r3[std::size_t(r)]);
        if (there > here) {
          std::swap(w[std::size_t(2 * here)], w[std::size_t(2 * there)]);
          std::swap(w[std::size_t(2 * here + 1)], w[std::size_t(2 * there + 1)]);
        }
      }
}

void copy_in(const Complex_Grid_View& g, std::vector<float>& w) {
  std::size_t k = 0;
  for (int64_t r = 0; r < g.n[2]; ++r)
    for (int64_t q = 0; q < g.n[1]; ++q)
      for (int64_t p = 0; p < g.n[0]; ++p, k += 2) {
        const Complex_SP v = g.data[p * g.stride[0] + q * g.stride[1] + r * g.stride[2]];
        w[k] = v.real(), w[k + 1] = v.imag();
      }
}

void copy_out(const std::vector<float>& w, Complex_Grid_View& g) {
  std::size_t k = 0;
  for (int64_t r = 0; r < g.n[2]; ++r)
    for (int64_t q = 0; q < g.n[1]; ++q)
      for (int64_t p = 0; p < g.n[0]; ++p, k += 2)
        g.data[p * g.stride[0] + q * g.stride[1] + r * g.stride[2]] = Complex_SP(w[k], w[k + 1]);
}

// All lines along dimension d of the contiguous work copy. Lines of the second and third
// dimensions are gathered into a contiguous buffer first, so that the passes run on
// neighbouring values instead of one value per cache line.
void transform_dimension(std::vector<float>& w, const std::array<int64_t, 3>& n, int32_t d, int32_t m,
                         const Tables& t) {
  const LineTransform line(t, m);
  const int64_t stride = d == 0 ? 1 : d == 1 ? n[0] : n[0] * n[1];
  const int64_t len = n[std::size_t(d)];
  const int64_t total = n[0] * n[1] * n[2];
  const int64_t block = stride * len;
  std::vector<float> buf(stride > 1 ? std::size_t(2 * len) : 0);
  for (int64_t start = 0; start < total; start += block)
    for (int64_t off = 0; off < stride; ++off) {
      float* x = w.data() + 2 * (start + off);
      if (stride == 1) {
        line.run(x, 1);
        continue;
      }
      for (int64_t j = 0; j < len; ++j) buf[std::size_t(2 * j)] = x[2 * j * stride], buf[std::size_t(2 * j + 1)] = x[2 * j * stride + 1];
      line.run(buf.data(), 1);
      for (int64_t j = 0; j < len; ++j) x[2 * j * stride] = buf[std::size_t(2 * j)], x[2 * j * stride + 1] = buf[std::size_t(2 * j + 1)];
    }
}

}  // namespace

void FFT_3D(Complex_Grid_View grid, int32_t direction, int32_t& ierr) {
  ierr = 1;
  std::array<int64_t, 3> n{};
  std::array<int32_t, 3> m{};
  for (std::size_t d = 0; d < 3; ++d) {
    n[d] = std::max<int64_t>(grid.n[d], 0);
    m[d] = size_exponent(n[d]);
    if (m[d] == 0) return;
  }
  if (direction < fft_direction::inverse || direction > fft_direction::forward) return;
  const int32_t t_exp = std::max(*std::max_element(m.begin(), m.end()) - 2, 2);
  if (t_exp > max_table_exponent) return;
  std::vector<float> work;
  Tables t;
  try {
    t.q = 1 << t_exp;
    t.sine = quarter_sine_table(t_exp);
    t.reversal = bit_reversal_table(t.q);
    if (direction == fft_direction::tables) {
      ierr = 0;
      return;
    }
    work.resize(std::size_t(2 * n[0] * n[1] * n[2]));
  } catch (const std::bad_alloc&) {
    return;  // nothing was touched
  }
  ierr = 0;
  copy_in(grid, work);
  const bool inverse = direction < 0;
  const float nn = float(n[0] * n[1] * n[2]);
  if (inverse)
    for (std::size_t k = 0; k < work.size(); k += 2) work[k] /= nn, work[k + 1] /= -nn;
  for (int32_t d = 0; d < 3; ++d) transform_dimension(work, n, d, m[std::size_t(d)], t);
  unscramble(work, n, m);
  if (inverse)
    for (std::size_t k = 1; k < work.size(); k += 2) work[k] = -work[k];
  copy_out(work, grid);
}

}  // namespace fourier
