// The three-dimensional power-of-two transform of the map programs. Each line is transformed
// in place with natural input and bit-reversed output (one radix-2 pass when the exponent is
// odd, then radix-4 passes whose twiddle factor is constant inside a group: group g of G
// groups turns by exp(+2 pi i rev_G(g)/(4G))), then put back in natural order. Lines are
// transformed in batches side by side: those of the second and third axes where they lie (in
// place when the grid is contiguous), those of the first axis in a small buffer. Twiddles come from one quarter-wave sine table built for the largest
// size, without a trigonometric call per entry.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "murvlib/fourier_fft.h"
#include "runtime/allocation.h"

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

// The lines of n = 2^m values along one axis, several side by side: value j of lane l is the
// complex number at x + 2 (j st + l) (floats). Every lane goes through the same butterflies in
// the same order as a line transformed alone, so its result does not depend on its neighbours.
class LineTransform {
 public:
  LineTransform(const Tables& t, int32_t m) : t_(t), m_(m), n_(int64_t(1) << m) {}

  void run(float* x, int64_t st, int64_t lanes) const {
    int64_t groups = 1;
    if (m_ % 2 == 1) {
      radix2_pass(x, st, lanes);
      groups = 2;
    }
    for (int64_t span = n_ / groups; span >= 4; span /= 4, groups *= 4)
      for (int64_t g = 0; g < groups; ++g) radix4_group(x, st, lanes, g, span);
  }

 private:
  void radix2_pass(float* x, int64_t st, int64_t lanes) const {
    const int64_t half = n_ / 2;
    // One line of neighbouring values: its values j run as the lanes.
    const bool one_line = lanes == 1 && st == 1;
    const int64_t count = one_line ? 1 : half;
    if (one_line) lanes = half;
    for (int64_t j = 0; j < count; ++j) {
      float* a = x + 2 * j * st;
      float* b = x + 2 * (j + half) * st;
      for (int64_t l = 0; l < 2 * lanes; l += 2) {
        const float ar = a[l], ai = a[l + 1];
        a[l] = ar + b[l], a[l + 1] = ai + b[l + 1];
        b[l] = ar - b[l], b[l + 1] = ai - b[l + 1];
      }
    }
  }

  // cos and sin of the group's angle pi k/(2Q), k = rev_Q(g).
  void twiddle(int64_t g, float& c, float& s) const {
    const int32_t k = t_.reversal[std::size_t(g)];
    s = t_.sine[std::size_t(k)];
    c = t_.sine[std::size_t(t_.q - k)];
  }

  void radix4_group(float* x, int64_t st, int64_t lanes, int64_t g, int64_t span) const {
    const int64_t quarter = span / 4;
    const int64_t q = 2 * quarter * st;
    float* base = x + 2 * g * span * st;
    // One line of neighbouring values: its values j run as the lanes.
    const bool one_line = lanes == 1 && st == 1;
    const int64_t count = one_line ? 1 : quarter;
    if (one_line) lanes = quarter;
    if (g == 0) {
      for (int64_t j = 0; j < count; ++j) {
        float* p0 = base + 2 * j * st;
        for (int64_t l = 0; l < 2 * lanes; l += 2) combine(p0 + l, p0 + q + l, p0 + 2 * q + l, p0 + 3 * q + l);
      }
      return;
    }
    if (g == 1) {
      for (int64_t j = 0; j < count; ++j) {
        float* p0 = base + 2 * j * st;
        for (int64_t l = 0; l < 2 * lanes; l += 2) butterfly_eighth(p0 + l, q);
      }
      return;
    }
    float c1, s1;
    twiddle(g, c1, s1);
    const float c2 = c1 * c1 - s1 * s1, s2 = 2.0f * c1 * s1;
    const float c3 = c2 * c1 - s2 * s1, s3 = c2 * s1 + s2 * c1;
    for (int64_t j = 0; j < count; ++j) {
      float* p0 = base + 2 * j * st;
      for (int64_t l = 0; l < 2 * lanes; l += 2) {
        float* p1 = p0 + q + l;
        float* p2 = p1 + q;
        float* p3 = p2 + q;
        rotate(p1, c1, s1);
        rotate(p2, c2, s2);
        rotate(p3, c3, s3);
        combine(p0 + l, p1, p2, p3);
      }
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

// Puts the values of the lanes back in natural order after their transform: value j and
// value rev(j) change places.
void unscramble_lanes(float* x, int64_t st, int64_t lanes, const std::vector<int64_t>& rev) {
  for (int64_t j = 0; j < int64_t(rev.size()); ++j) {
    const int64_t k = rev[std::size_t(j)];
    if (k <= j) continue;
    std::swap_ranges(x + 2 * j * st, x + 2 * j * st + 2 * lanes, x + 2 * k * st);
  }
}

void copy_in(const ComplexGridView& g, float* w) {
  std::size_t k = 0;
  for (int64_t r = 0; r < g.n[2]; ++r)
    for (int64_t q = 0; q < g.n[1]; ++q)
      for (int64_t p = 0; p < g.n[0]; ++p, k += 2) {
        const ComplexSp v = g.data[p * g.stride[0] + q * g.stride[1] + r * g.stride[2]];
        w[k] = v.real(), w[k + 1] = v.imag();
      }
}

void copy_out(const float* w, ComplexGridView& g) {
  std::size_t k = 0;
  for (int64_t r = 0; r < g.n[2]; ++r)
    for (int64_t q = 0; q < g.n[1]; ++q)
      for (int64_t p = 0; p < g.n[0]; ++p, k += 2)
        g.data[p * g.stride[0] + q * g.stride[1] + r * g.stride[2]] = ComplexSp(w[k], w[k + 1]);
}

// All lines along dimension d of the contiguous grid w, each put back in natural order. The
// lines of the second and third dimensions lie side by side, their values one stride apart:
// they are transformed a few dozen at a time, which keeps a batch in the first-level cache
// and lets the butterflies run over neighbouring values.
// An inverse transform divides the values by the grid's size before the first axis, the
// imaginary parts by its negative (scale: that size, 0 for none), and negates the imaginary
// parts after the last axis, each line while it is in the cache.
void transform_dimension(float* w, const std::array<int64_t, 3>& n, int32_t d, int32_t m, const Tables& t,
                         float scale) {
  const LineTransform line(t, m);
  const std::vector<int64_t> rev = index_reversal(m);
  const int64_t stride = d == 0 ? 1 : d == 1 ? n[0] : n[0] * n[1];
  const int64_t len = n[std::size_t(d)];
  const int64_t total = n[0] * n[1] * n[2];
  const int64_t block = stride * len;
  const int64_t batch = std::clamp<int64_t>(4096 / len, 4, 64);
  if (stride == 1) {
    // Lines of the first axis lie one after the other: a few at a time are turned into lanes
    // side by side in a buffer, transformed, and turned back.
    const int64_t lines = total / len;
    const int64_t rows = std::min<int64_t>(16, lines);
    std::vector<float> buf(std::size_t(2 * rows * len));
    for (int64_t first = 0; first < lines; first += rows) {
      const int64_t lanes = std::min(rows, lines - first);
      float* x = w + 2 * first * len;
      for (int64_t l = 0; l < lanes; ++l)
        for (int64_t j = 0; j < len; ++j) {
          float re = x[2 * (l * len + j)], im = x[2 * (l * len + j) + 1];
          if (scale != 0.0f) re /= scale, im /= -scale;
          buf[std::size_t(2 * (j * lanes + l))] = re, buf[std::size_t(2 * (j * lanes + l) + 1)] = im;
        }
      line.run(buf.data(), lanes, lanes);
      unscramble_lanes(buf.data(), lanes, lanes, rev);
      for (int64_t l = 0; l < lanes; ++l)
        for (int64_t j = 0; j < len; ++j) {
          x[2 * (l * len + j)] = buf[std::size_t(2 * (j * lanes + l))];
          x[2 * (l * len + j) + 1] = buf[std::size_t(2 * (j * lanes + l) + 1)];
        }
    }
    return;
  }
  for (int64_t start = 0; start < total; start += block) {
    for (int64_t off = 0; off < stride; off += batch) {
      float* x = w + 2 * (start + off);
      const int64_t lanes = std::min(batch, stride - off);
      line.run(x, stride, lanes);
      unscramble_lanes(x, stride, lanes, rev);
      if (scale != 0.0f && d == 2)
        for (int64_t j = 0; j < len; ++j)
          for (int64_t l = 1; l < 2 * lanes; l += 2) x[2 * j * stride + l] = -x[2 * j * stride + l];
    }
  }
}

}  // namespace

void FFT_3D(ComplexGridView grid, int32_t direction, int32_t& ierr) {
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
  // A contiguous grid is transformed where it lies; another one in a contiguous copy.
  const bool contiguous = grid.stride[0] == 1 && grid.stride[1] == n[0] && grid.stride[2] == n[0] * n[1];
  const std::size_t size = std::size_t(2 * n[0] * n[1] * n[2]);
  std::vector<float> copy;
  Tables t;
  try {
    const fio::RecoverableAllocation recoverable;
    t.q = 1 << t_exp;
    t.sine = quarter_sine_table(t_exp);
    t.reversal = bit_reversal_table(t.q);
    if (direction == fft_direction::tables) {
      ierr = 0;
      return;
    }
    if (!contiguous) copy.resize(size);
  } catch (const std::bad_alloc&) {
    return;  // nothing was touched
  }
  ierr = 0;
  // Complex values are pairs of floats (real part first) that may be addressed as such.
  float* work = contiguous ? reinterpret_cast<float*>(grid.data) : copy.data();
  if (!contiguous) copy_in(grid, work);
  const bool inverse = direction < 0;
  const float nn = float(n[0] * n[1] * n[2]);
  for (int32_t d = 0; d < 3; ++d) transform_dimension(work, n, d, m[std::size_t(d)], t, inverse ? nn : 0.0f);
  if (!contiguous) copy_out(work, grid);
}

}  // namespace fourier
