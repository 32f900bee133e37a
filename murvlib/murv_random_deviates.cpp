// Random deviates from one process-wide uniform generator (xoshiro128**, seeded by two
// integers through splitmix64). The generators are the classic rejection and inversion
// methods in single precision; several keep constants between calls (see Random_Deviates_State).
#include "murvlib/murv_random_deviates.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <string>

#include "runtime/format.h"
#include "runtime/list.h"
#include "runtime/state_registry.h"

namespace murv {

// Turns one stream of uniform deviates, drawn through U(), into normal, gamma, beta, Poisson,
// binomial and other deviates, mostly by rejection loops that may use several uniforms per result.
// Constants that are costly to derive stay in this shared object, so a call with first = false
// reuses those of the last set-up, whatever shape it passes. Pass first = true when a parameter
// changes. The functions that check their parameters clear the shared error on entry, then set it
// and return 0 on a bad value, so test the error before using a 0. Resetting the state also
// restarts the uniform stream.
Random_Deviates_State random_deviates_state;
namespace {
const fio::Registered_State registration{"random_deviates_state", fio::State_Scope::Library, [] { random_deviates_state.reset(); }};
}  // namespace

namespace {

constexpr float kTiny = 1.1754944e-38f;   // smallest normal single
constexpr float kHuge = 3.4028235e38f;    // largest single

// ---- the uniform generator -------------------------------------------------------------

struct Uniform {
  // Must not become all zero: the shifts and exclusive-ors of next() would then return 0 for ever.
  // put() guards this.
  uint32_t s[4] = {};
  // The seeds as last put, not the running state. Putting them back restarts the sequence from its
  // beginning; it does not resume it.
  int32_t seed[2] = {20260101, 1789};
  Uniform() { put(seed[0], seed[1]); }

  // Advances x through the reference, so two successive calls in put() yield two different 64-bit
  // words from one seed pair.
  static uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  void put(int32_t a, int32_t b) {
    seed[0] = a;
    seed[1] = b;
    // Each seed goes through uint32_t first. Without that, b = -1 would sign-extend to 64 one bits
    // and wipe out a in the upper half.
    uint64_t x = (uint64_t(uint32_t(a)) << 32) | uint64_t(uint32_t(b));
    uint64_t r0 = splitmix(x), r1 = splitmix(x);
    s[0] = uint32_t(r0);
    s[1] = uint32_t(r0 >> 32);
    s[2] = uint32_t(r1);
    s[3] = uint32_t(r1 >> 32);
    if ((s[0] | s[1] | s[2] | s[3]) == 0) s[0] = 1;
  }
  // k must stay within 1..31, since a shift by 32 is undefined; next() uses 7 and 11.
  static uint32_t rotl(uint32_t v, int k) { return (v << k) | (v >> (32 - k)); }
  uint32_t next() {
    // Taken from s[1] before the update below changes it. The exclusive-ors build on one another,
    // so their order is part of the sequence a seed gives.
    const uint32_t result = rotl(s[1] * 5u, 7) * 9u;
    const uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 11);
    return result;
  }
  // (2k + 1) / 2^24 for a 23-bit k: exact in single precision, strictly inside (0, 1).
  float uniform() { return float(2u * (next() >> 9) + 1u) * 5.9604645e-8f; }
};

// Built on first use, so a draw made during static initialisation elsewhere still finds a seeded
// generator.
Uniform& gen() {
  static Uniform u;
  return u;
}

float U() { return gen().uniform(); }

// x^n for an integer n by repeated squaring, in the precision of x.
float powi(float x, int32_t n) {
  float r = 1.0f;
  // Widened before the sign change because -n overflows for the smallest int32. For n = 5 (binary
  // 101) the loop multiplies in x, skips x^2, and multiplies in x^4.
  int64_t e = n < 0 ? -int64_t(n) : int64_t(n);
  float b = x;
  while (e > 0) {
    if (e & 1) r *= b;
    b *= b;
    e >>= 1;
  }
  return n < 0 ? 1.0f / r : r;
}

// Truncation toward zero into int32, saturating (and 0 for a value that is not a number).
int32_t itrunc(double v) {
  if (!(v == v)) return 0;
  // The limits are tested before the cast because converting an out-of-range double to int32 is
  // undefined.
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return int32_t(v);
}

// Uses the cosine half of the pair and keeps no spare, so each call takes exactly two uniforms.
// U() is at least 2^-24, which keeps the logarithm finite and the result within about 5.77 of
// zero.
float box_muller() {
  float u1 = U(), u2 = U();
  return std::sqrt(-2.0f * std::log(u1)) * std::cos(6.2831855f * u2);
}

float ratio_of_uniforms() {
  for (;;) {
    float u = U();
    // 0.8577639 is sqrt(2/e), the half width of the box round the acceptance region. With u = 0.5
    // and a second uniform of 0.75, x = 0.5 * 0.8577639 / 0.5 = 0.858; -log(0.5) = 0.693 exceeds
    // x^2 / 4 = 0.184, so x is accepted.
    float x = (2.0f * U() - 1.0f) * 0.8577639f / u;
    if (-std::log(u) >= x * x / 4.0f) return x;
  }
}

// Draws a unit-scale gamma deviate for a shape above 1, by rejection from a wider-tailed curve
// centred on gl_c. The shape enters only through gl_c and gl_b, so gamma_large_constants must have
// run first.
float gamma_large_draw() {
  Random_Deviates_State& st = random_deviates_state;
  for (;;) {
    float u = U();
    float g = u - u * u;
    if (g <= 0.0f) continue;
    float y = (u - 0.5f) * st.gl_b / std::sqrt(g);
    float x = st.gl_c + y;
    if (x <= 0.0f) continue;
    float v = U();
    float d = 64.0f * v * v * g * g * g;
    // The cheap test settles most of the easy cases without a logarithm. Testing d <= 0 first also
    // keeps an underflowed d out of the log below.
    if (d <= 0.0f || x - 2.0f * y * y > x * d) return x;
    if (std::log(d) < 2.0f * (st.gl_c * std::log(x / st.gl_c) - y)) return x;
  }
}

// These constants serve both random_gamma_large and random_chisq. After a call to one with another
// shape, the other needs first = true.
void gamma_large_constants(float s) {
  random_deviates_state.gl_c = s - 1.0f;
  random_deviates_state.gl_b = std::sqrt(3.0f * s - 0.75f);
  random_deviates_state.gl_made = true;
}

// false when the shape is too small for the constants.
bool gamma_small_constants(float s) {
  Random_Deviates_State& st = random_deviates_state;
  if (s < kTiny) return false;
  st.gs_a = 1.0f - s;
  // Splits the range at gs_a: r up to gs_p uses a power curve below it, larger r an exponential
  // tail above it. For s = 0.5, gs_a = 0.5, gs_p = 0.622 and gs_c = 2, so r = 0.3 gives x = 0.5 *
  // (0.3 / 0.622)^2 = 0.116.
  st.gs_p = st.gs_a / (st.gs_a + s * std::exp(-st.gs_a));
  st.gs_c = 1.0f / s;
  // The r at which the power curve would fall to kTiny; at or below it the draw returns 0 instead
  // of underflowing. It matters for small shapes: at s = 0.01 it is about 0.416.
  st.gs_uf = st.gs_p * std::pow(kTiny / st.gs_a, s);
  st.gs_vr = 1.0f - kTiny;
  st.gs_d = st.gs_a * std::log(st.gs_a);
  st.gs_made = true;
  return true;
}

float gamma_small_draw() {
  Random_Deviates_State& st = random_deviates_state;
  for (;;) {
    float r = U();
    if (r >= st.gs_vr) continue;
    float x, w;
    if (r > st.gs_p) {
      x = st.gs_a - std::log((1.0f - r) / (1.0f - st.gs_p));
      w = st.gs_a * std::log(x) - st.gs_d;
    } else if (r > st.gs_uf) {
      x = st.gs_a * std::pow(r / st.gs_p, st.gs_c);
      w = x;
    } else {
      return 0.0f;
    }
    r = U();
    // Accepts when -log(r) > w. Since -log(r) is at least 1 - r and at most 1/r - 1, the first
    // test accepts and the second rejects without a logarithm; the log is taken only between the
    // two bounds.
    if (1.0f - r <= w && r > 0.0f) {
      if (r * (w + 1.0f) >= 1.0f) continue;
      if (-std::log(r) <= w) continue;
    }
    return x;
  }
}

}  // namespace

// Returns both the constants and the generator to their starting values, so seeds put by a caller
// are lost and the default sequence begins again.
void Random_Deviates_State::reset() {
  *this = Random_Deviates_State();
  const Uniform fresh;
  gen() = fresh;
}

float random_number() { return U(); }
int32_t random_seed_size() { return 2; }
// A missing seed counts as 0 and values past the second are ignored.
void random_seed_put(std::span<const int32_t> seed) {
  gen().put(seed.size() > 0 ? seed[0] : 0, seed.size() > 1 ? seed[1] : 0);
}
std::vector<int32_t> random_seed_get() { return {gen().seed[0], gen().seed[1]}; }

void init_err_random() { random_deviates_state.error.clear(); }

// Ratio of uniforms: (u, v) is accepted when v^2 < -4 u^2 log(u), and v / u is the deviate. The
// quadratic q brackets that region, below r1 surely inside and above r2 surely outside, so few
// pairs need the log. With uniforms 0.5 and 0.75, v = 0.4289 and q = 0.122, accepted at once,
// giving 0.858.
float random_normal() {
  constexpr float s = 0.449871f, t = -0.386595f, a = 0.19600f, b = 0.25472f, r1 = 0.27597f, r2 = 0.27846f;
  float u, v;
  for (;;) {
    u = U();
    v = 1.7156f * (U() - 0.5f);
    float x = u - s;
    float y = std::abs(v) - t;
    float q = x * x + y * (a * y - b * x);
    if (q < r1) break;
    if (q > r2) continue;
    if (v * v < -4.0f * u * u * std::log(u)) break;
  }
  return v / u;
}

// Any method other than 2 or 3 leaves x as the caller set it; random_Poisson_normal_approx relies
// on this by starting from 0.
void random_normal_by_method(int32_t method, float& x) {
  if (method == 2) x = box_muller();
  if (method == 3) x = ratio_of_uniforms();
}

float random_exponential() {
  float r;
  do r = U();
  while (!(r > 0.0f));
  return -std::log(r);
}

float random_gamma(float s, bool first) {
  random_deviates_state.error.clear();
  // Written as a negated comparison so that a NaN shape is refused as well.
  if (!(s > 0.0f)) {
    random_deviates_state.error.set("Shape Parameter Value Must Be Positive");
    return 0.0f;
  }
  if (s > 1.0f) return random_gamma_large(s, first);
  if (s < 1.0f) return random_gamma_small(s, first);
  // A shape of exactly 1 is the unit exponential, which both rejection methods exclude.
  return -std::log(U());
}

float random_gamma_large(float s, bool first) {
  random_deviates_state.error.clear();
  if (!(s > 1.0f)) {
    random_deviates_state.error.set("Impermissible Shape Parameter Value");
    return 0.0f;
  }
  if (first || !random_deviates_state.gl_made) gamma_large_constants(s);
  return gamma_large_draw();
}

float random_gamma_small(float s, bool first) {
  random_deviates_state.error.clear();
  if (!(s > 0.0f && s < 1.0f)) {
    random_deviates_state.error.set("Shape Parameter Value Outside Permitted Range");
    return 0.0f;
  }
  // The constants are attempted only when asked for or not yet made. A shape below the smallest
  // normal single fails here and leaves the previous constants in place.
  if ((first || !random_deviates_state.gs_made) && !gamma_small_constants(s)) {
    random_deviates_state.error.set("Shape Parameter Value Too Small");
    return 0.0f;
  }
  return gamma_small_draw();
}

// A chi-square deviate is twice a gamma deviate of shape ndf / 2: one degree of freedom takes the
// small-shape method, two the exponential, three or more the large-shape method.
float random_chisq(int32_t ndf, bool first) {
  random_deviates_state.error.clear();
  if (ndf <= 0) {
    random_deviates_state.error.set("Shape Parameter Value Must Be Positive");
    return 0.0f;
  }
  const float s = 0.5f * float(ndf);
  if (s > 1.0f) {
    if (first || !random_deviates_state.gl_made) gamma_large_constants(s);
    return 2.0f * gamma_large_draw();
  }
  if (s < 1.0f) {
    // The result can be ignored: the only shape that reaches this branch is 0.5, far above the
    // limit.
    if (first || !random_deviates_state.gs_made) gamma_small_constants(s);
    return 2.0f * gamma_small_draw();
  }
  return 2.0f * -std::log(U());
}

float random_beta(float a, float b, bool first) {
  Random_Deviates_State& st = random_deviates_state;
  st.error.clear();
  if (!(a > 0.0f) || !(b > 0.0f)) {
    st.error.set("Impermissible Shape Parameter Value(s)");
    return 0.0f;
  }
  if (first || !st.be_made) {
    st.be_made = true;
    // The method works with the larger parameter first; the swap is undone on return by 1 - value.
    // For a = 2, b = 3: be_aa = 3, be_bb = 2, be_d = 1.5, be_f = 5 and be_h = sqrt(7 / 3) = 1.53.
    st.be_swap = b > a;
    st.be_aa = std::max(a, b);
    st.be_bb = std::min(a, b);
    st.be_d = st.be_aa / st.be_bb;
    st.be_f = st.be_aa + st.be_bb;
    if (st.be_bb > 1.0f) {
      st.be_h = std::sqrt((2.0f * st.be_aa * st.be_bb - st.be_f) / (st.be_f - 2.0f));
      st.be_t = 1.0f;
    } else {
      st.be_h = st.be_bb;
      // The r beyond which y = be_d * exp(x) would exceed the largest single. From there on the
      // loop takes the value as 1 instead of computing infinity over infinity.
      st.be_t = 1.0f / (1.0f + std::pow(st.be_aa / (kHuge * st.be_bb), st.be_bb));
    }
    st.be_c = st.be_aa + st.be_h;
  }
  float value;
  for (;;) {
    float r = U();
    float x = U();
    float s = r * r * x;
    if (r < kTiny || s <= 0.0f) continue;
    if (r < st.be_t) {
      x = std::log(r / (1.0f - r)) / st.be_h;
      float y = st.be_d * std::exp(x);
      float z = st.be_c * x + st.be_f * std::log((1.0f + st.be_d) / (1.0f + y)) - 1.3862944f;
      // Accepts when log(s) <= z. Because log(s) lies between 1 - 1/s and s - 1, these two
      // comparisons decide most cases before the logarithm is needed.
      if (s - 1.0f > z) {
        if (s - s * z > 1.0f) continue;
        if (std::log(s) > z) continue;
      }
      value = y / (1.0f + y);
    } else {
      // The same acceptance test in the limit of infinite y, where z tends to be_f * log(1 + 1 /
      // be_d) - log(4).
      if (4.0f * s > std::pow(1.0f + 1.0f / st.be_d, st.be_f)) continue;
      value = 1.0f;
    }
    break;
  }
  return st.be_swap ? 1.0f - value : value;
}

float random_t(int32_t m) {
  Random_Deviates_State& st = random_deviates_state;
  st.error.clear();
  if (m < 1) {
    st.error.set("Impermissible Degrees Of Freedom");
    return 0.0f;
  }
  // There is no first flag here: the constants are rebuilt whenever m differs from the one they
  // were made for.
  if (m != st.t_m) {
    st.t_m = m;
    st.t_s = float(m);
    st.t_c = -0.25f * (st.t_s + 1.0f);
    st.t_a = 4.0f / std::pow(1.0f + 1.0f / st.t_s, st.t_c);
    st.t_f = 16.0f / st.t_a;
    if (m > 1) {
      st.t_b = std::pow((st.t_s + 1.0f) / (st.t_s - 1.0f), st.t_c) * std::sqrt(2.0f * st.t_s / (st.t_s - 1.0f));
    } else {
      // The general formula divides by t_s - 1, which is 0 for one degree of freedom.
      st.t_b = 1.0f;
    }
  }
  for (;;) {
    float u;
    do u = U();
    while (!(u > 0.0f));
    float x = (2.0f * U() - 1.0f) * st.t_b / u;
    float x2 = x * x;
    // Quick acceptance without the power. The exact test, at the end of the loop, is u <= (1 + x^2
    // / m)^(-(m + 1) / 4).
    if (x2 <= 5.0f - st.t_a * u) return x;
    // The quick rejection (3 + x^2) u > f bounds the acceptance region only from three
    // degrees of freedom on; with one or two it would cut off the heavy tails.
    if (m >= 3 && (3.0f + x2) * u > st.t_f) continue;
    if (u <= std::pow(1.0f + x2 / st.t_s, st.t_c)) return x;
  }
}

float random_Weibull(float a) {
  float u;
  do u = U();
  while (!(u > 0.0f));
  // Inverts the survival function exp(-x^a) at unit scale. With a = 2 and u = 0.5 the result is
  // sqrt(0.693) = 0.833; a = 1 gives the unit exponential.
  return std::pow(-std::log(u), 1.0f / a);
}

float random_Cauchy() {
  for (;;) {
    float y1 = 2.0f * (U() - 0.5f);
    float y2 = 2.0f * (U() - 0.5f);
    // The ratio of the coordinates of a point uniform in the unit disc is a Cauchy deviate. Points
    // outside the disc must be rejected, or the corners of the square would distort the angles.
    if (std::abs(y2) >= kTiny && y1 * y1 + y2 * y2 < 1.0f) return y1 / y2;
  }
}

float random_inv_gauss(float h, float b, bool first) {
  Random_Deviates_State& st = random_deviates_state;
  st.error.clear();
  if (!(h >= 0.0f) || !(b > 0.0f)) {
    st.error.set("Impermissible Distribution Parameter Values");
    return 0.0f;
  }
  if (first || !st.ig_made) {
    st.ig_made = false;  // until the constants are complete and usable
    if (h > 4.6116857e18f * b) {
      st.error.set("The Ratio H:B Is Too Small");
      return 0.0f;
    }
    // 1 / ym is where x^2 times the density peaks, and xm below is where the density itself peaks.
    // Together they fix ig_r, the bound of the ratio-of-uniforms box.
    float ym = (std::sqrt((h + 1.0f) * (h + 1.0f) + b * b) - (h + 1.0f)) / b;
    if (ym < kTiny) {
      st.error.set("The Value Of B Is Too Small");
      return 0.0f;
    }
    st.ig_quad = (h - 1.0f) / 2.0f;
    st.ig_c4 = -b / 4.0f;
    float xm = (std::sqrt(b * b + (h - 1.0f) * (h - 1.0f)) + (h - 1.0f)) / b;
    st.ig_r = std::pow(ym * xm, -h / 2.0f) * std::exp(-st.ig_c4 * (1.0f / xm + xm - ym - 1.0f / ym)) *
              std::sqrt(xm / ym);
    if (st.ig_r < kTiny) {
      st.error.set("The Value Of H Is Too Large");
      return 0.0f;
    }
    // Scales the acceptance curve to 1 at the mode. For h = b = 1: xm = 1, ig_quad = 0, ig_c4 =
    // -0.25 and ig_e = 0.5, so at x = 1 the right side of the test is -0.5 + 0.5 = 0.
    st.ig_e = -st.ig_quad * std::log(xm) - st.ig_c4 * (1.0f / xm + xm);
    st.ig_made = true;
  }
  for (;;) {
    float u = U();
    if (!(u > 0.0f)) continue;
    float x = U() * st.ig_r / u;
    if (!(x > 0.0f)) continue;
    if (std::log(u) < st.ig_c4 * (1.0f / x + x) + st.ig_e + st.ig_quad * std::log(x)) return x;
  }
}

// Adds to the mean h a triangular factor of the covariance d times independent normals. The factor
// is written to f when first is true and read from f otherwise, so the caller must keep f
// unchanged between calls. A bad size is reported through the error state and leaves ier as it
// was; ier = 1 means the covariance has a negative pivot, and x is then not written.
void random_mvnorm(int32_t n, std::span<const float> h, std::span<const float> d, std::span<float> f, bool first,
                   std::span<float> x, int32_t& ier) {
  random_deviates_state.error.clear();
  if (n < 1) {
    random_deviates_state.error.set("Size Of Vector Is Non Positive");
    return;
  }
  const std::size_t nn = std::size_t(n), np = nn * (nn + 1) / 2;
  if (h.size() < nn || x.size() < nn || d.size() < np || f.size() < np) {
    random_deviates_state.error.set("Size Of Vector Exceeds The Arrays Given");
    return;
  }
  // sigma(i, j), i <= j, packed by columns; F(i, j), i <= j, packed by rows (1-based).
  auto sig = [&](std::size_t i, std::size_t j) { return d[j * (j - 1) / 2 + i - 1]; };
  auto fix = [&](std::size_t i, std::size_t j) -> float& {
    return f[(i - 1) * nn - (i - 1) * (i - 2) / 2 + (j - i)];
  };
  ier = 0;
  if (first) {
    if (sig(1, 1) < 0.0f) {
      ier = 1;
      return;
    }
    // Builds F row by row so that F'F equals the covariance; row i needs the rows above it
    // complete. For variances 4 and 5 with covariance 2, F(1,1) = 2, F(1,2) = 1 and F(2,2) =
    // sqrt(5 - 1) = 2.
    for (std::size_t i = 1; i <= nn; ++i) {
      float v = sig(i, i);
      for (std::size_t k = 1; k < i; ++k) v -= fix(k, i) * fix(k, i);
      if (v < 0.0f) {
        ier = 1;
        return;
      }
      float fii = std::sqrt(v);
      fix(i, i) = fii;
      for (std::size_t j = i + 1; j <= nn; ++j) {
        float w = sig(i, j);
        for (std::size_t k = 1; k < i; ++k) w -= fix(k, i) * fix(k, j);
        // A singular covariance has a zero pivot: that direction carries no variance.
        fix(i, j) = fii > 0.0f ? w / fii : 0.0f;
      }
    }
  }
  for (std::size_t j = 0; j < nn; ++j) x[j] = h[j];
  for (std::size_t i = 1; i <= nn; ++i) {
    // One normal per row is shared by all the components it feeds; drawing afresh for each j would
    // lose the correlations.
    float z = random_normal();
    for (std::size_t j = i; j <= nn; ++j) x[j - 1] += fix(i, j) * z;
  }
}

// Chooses the method by size: products of uniforms below 30, a normal deviate on the square-root
// scale up to 500, the plain normal approximation beyond. A negative mean is not drawn from but
// returned truncated, so -2.7 gives -2.
int32_t random_Poisson(float mean) {
  if (mean < 0.0f) return itrunc(double(mean));
  if (mean < 30.0f) return random_Poisson_by_product(mean);
  int32_t n;
  if (mean < 87.0f) {
    float z = box_muller();
    float r = std::sqrt(mean) + z / 2.0f;
    // Squaring a normal deviate about sqrt(mean) reproduces the skewness of the counts. With mean
    // = 36 and z = 1: 6.5^2 - 0.33 = 41.92, rounded to 42.
    n = fio::nint(r * r - 0.33f);
  } else if (mean < 500.0f) {
    float z = ratio_of_uniforms();
    float r = std::sqrt(mean) + z / 2.0f;
    n = fio::nint(r * r - 0.33f);
  } else {
    double z = double(box_muller());
    // In double because singles above 2^24 no longer hold every integer.
    n = fio::nint(double(mean) + std::sqrt(double(mean)) * z);
  }
  return std::max(n, 0);
}

int32_t random_Poisson_by_product(float mean) {
  const float limit = std::exp(-mean);
  if (!(limit > 0.0f)) {
    // exp(-mean) underflows: the product would never fall below it. The normal
    // approximation is exact enough for such means.
    if (!(mean == mean)) return 0;
    double z = double(box_muller());
    return std::max(fio::nint(double(mean) + std::sqrt(double(mean)) * z), 0);
  }
  int32_t k = 0;
  float p = U();
  // Counts the uniforms multiplied in before the product drops below exp(-mean), so the cost grows
  // with the mean. For mean = 1 the limit is 0.368; uniforms 0.8, 0.6, 0.5 give products 0.8,
  // 0.48, 0.24 and the count 2.
  while (p >= limit) {
    ++k;
    p *= U();
  }
  return k;
}

int32_t random_Poisson_normal_approx(float mean, int32_t normal_method, int32_t approximation) {
  float z = 0.0f;
  random_normal_by_method(normal_method, z);
  int32_t n = 0;
  // Any approximation above 1 leaves n at 0. With a normal_method that draws nothing, z stays 0
  // and the plain form returns the rounded mean.
  if (approximation <= 0) {
    n = fio::nint(mean + z * std::sqrt(mean));
  } else if (approximation == 1) {
    float r = std::sqrt(mean) + z / 2.0f;
    n = fio::nint(r * r - 0.33f);
  }
  if (!(mean >= 0.0f)) n = 0;  // no square root of a negative mean
  return std::max(n, 0);
}

int32_t random_binomial_inversion(int32_t n, float p, bool first) {
  Random_Deviates_State& st = random_deviates_state;
  if (first || !st.bi_made) {
    st.bi_made = true;
    // Starts at the most probable count and steps outwards alternately, which keeps the search
    // short. For n = 10, p = 0.3 the start is 3 with probability 0.267, then 2 (0.233) and 4
    // (0.200); a uniform of 0.6 is used up at 4.
    st.bi_r0 = itrunc(double(float(n + 1) * p));
    st.bi_pr = binomial_probability(n, p, st.bi_r0);
    st.bi_odds = p / (1.0f - p);
  }
  float u = U() - st.bi_pr;
  if (u < 0.0f) return st.bi_r0;
  float pd = st.bi_pr, pu = st.bi_pr;
  int32_t rd = st.bi_r0, ru = st.bi_r0;
  // Both directions run out when rounding leaves probability over: the mode is returned.
  while (rd >= 0 || ru <= n) {
    --rd;
    if (rd >= 0) {
      // Each neighbour's probability follows from the last by the ratio of successive binomial
      // terms. n is read from the argument but bi_odds from the state, so both must belong to the
      // same set-up.
      pd = pd * float(rd + 1) / (st.bi_odds * float(n - rd));
      u -= pd;
      if (u < 0.0f) return rd;
    }
    ++ru;
    if (ru <= n) {
      pu = pu * st.bi_odds * float(n - ru + 1) / float(ru);
      u -= pu;
      if (u < 0.0f) return ru;
    }
  }
  return std::clamp(st.bi_r0, 0, std::max(n, 0));
}

int32_t random_binomial_btpe(int32_t n, float p, bool first) {
  Random_Deviates_State& st = random_deviates_state;
  // No trials, or a probability that is not a number: nothing to draw (the rejection loop
  // would never accept).
  if (n <= 0 || !(p == p)) return 0;
  // Works with the smaller of p and 1 - p and mirrors the count on return: n = 10, p = 0.8 is
  // drawn with 0.2, and a k of 3 becomes 7.
  const float pp = std::min(p, 1.0f - p);
  const float q = 1.0f - pp;
  const float np = float(n) * pp;
  int32_t k = 0;
  if (np <= 30.0f) {
    // The two branches keep separate constants and flags, so setting up one does not mark the
    // other as ready.
    if (first || !st.bt_inv_made) {
      st.bt_inv_made = true;
      st.bt_qn = powi(q, n);
      st.bt_r = pp / q;
      st.bt_g = st.bt_r * float(n + 1);
    }
    for (;;) {
      float u = U();
      if (u < st.bt_qn) {
        k = 0;
        break;
      }
      float f = st.bt_qn;
      bool got = false;
      // Sequential search upwards from 0 using the term ratio bt_g / i - bt_r. If 110 steps do not
      // use up u, the outer loop starts again with a new uniform.
      for (int32_t i = 1; i <= 110; ++i) {
        u -= f;
        f *= st.bt_g / float(i) - st.bt_r;
        if (u < f) {
          k = i;
          got = true;
          break;
        }
      }
      if (got) break;
    }
  } else {
    if (first || !st.bt_made) {
      st.bt_made = true;
      st.bt_npq = np * q;
      st.bt_ffm = np + pp;
      st.bt_m = itrunc(double(st.bt_ffm));
      // Half width of the central triangle. For n = 100, p = 0.4: bt_npq = 24, bt_m = 40, bt_p1 =
      // 7 + 0.5, so the triangle runs from 33 to 48 about 40.5.
      st.bt_p1 = float(itrunc(double(2.195f * std::sqrt(st.bt_npq) - 4.6f * q))) + 0.5f;
      st.bt_xm = float(st.bt_m) + 0.5f;
      st.bt_xl = st.bt_xm - st.bt_p1;
      st.bt_xr = st.bt_xm + st.bt_p1;
      st.bt_c = 0.134f + 20.5f / (15.3f + float(st.bt_m));
      float al = (st.bt_ffm - st.bt_xl) / (st.bt_ffm - st.bt_xl * pp);
      st.bt_ll = al * (1.0f + al / 2.0f);
      al = (st.bt_xr - st.bt_ffm) / (st.bt_xr * q);
      st.bt_lr = al * (1.0f + al / 2.0f);
      // bt_p2 to bt_p4 are running areas: triangle, then the strips above it, then the left and
      // right exponential tails. A uniform scaled by bt_p4 picks the region, so they must stay
      // cumulative.
      st.bt_p2 = st.bt_p1 * (1.0f + 2.0f * st.bt_c);
      st.bt_p3 = st.bt_p2 + st.bt_c / st.bt_ll;
      st.bt_p4 = st.bt_p3 + st.bt_c / st.bt_lr;
    }
    const int32_t m = st.bt_m;
    const float npq = st.bt_npq, xm = st.bt_xm, xl = st.bt_xl, xr = st.bt_xr, c = st.bt_c;
    const float p1 = st.bt_p1, p2 = st.bt_p2, p3 = st.bt_p3, p4 = st.bt_p4;
    auto stirling = [](float y) {
      const float y2 = y * y;
      return (13860.0f - (462.0f - (132.0f - (99.0f - 140.0f / y2) / y2) / y2) / y2) / y / 166320.0f;
    };
    for (;;) {
      float u = U() * p4;
      float v = U();
      if (u <= p1) {
        // The triangle lies wholly under the scaled distribution, so a point in it needs no
        // acceptance test.
        k = itrunc(double(xm - p1 * v + u));
        break;
      }
      if (u <= p2) {
        float x = xl + (u - p1) / c;
        v = v * c + 1.0f - std::abs(xm - x) / p1;
        if (v > 1.0f || v <= 0.0f) continue;
        k = itrunc(double(x));
      } else if (u <= p3) {
        k = itrunc(double(xl + std::log(v) / st.bt_ll));
        if (k < 0) continue;
        v = v * (u - p2) * st.bt_ll;
      } else {
        k = itrunc(double(xr - std::log(v) / st.bt_lr));
        if (k > n) continue;
        v = v * (u - p3) * st.bt_lr;
      }
      const int32_t j = std::abs(k - m);
      // Near the centre or far out, the probability relative to that at m is multiplied out term
      // by term. Of the two loops, only the one on the side of k runs; for k = m the ratio is 1.
      if (float(j) <= 20.0f || float(j) >= npq / 2.0f - 1.0f) {
        float f = 1.0f;
        const float s = pp / q, a = float(n + 1) * s;
        for (int32_t i = m + 1; i <= k; ++i) f *= a / float(i) - s;
        for (int32_t i = k + 1; i <= m; ++i) f /= a / float(i) - s;
        if (v <= f) break;
        continue;
      }
      const float fj = float(j);
      const float rho = (fj / npq) * ((fj * (fj / 3.0f + 0.625f) + 0.16666667f) / npq + 0.5f);
      const float t = -fj * fj / (2.0f * npq);
      const float A = std::log(v);
      // A normal curve with error margin rho settles most remaining points; the Stirling-based
      // bound further down is worked out only for those within the margin.
      if (A < t - rho) break;
      if (A > t + rho) continue;
      const float x1 = float(k + 1), f1 = float(m + 1), z = float(n + 1 - m), w = float(n - k + 1);
      const float bound = xm * std::log(f1 / x1) + (float(n - m) + 0.5f) * std::log(z / w) +
                          float(k - m) * std::log(w * pp / (x1 * q)) + stirling(f1) + stirling(z) + stirling(x1) +
                          stirling(w);
      if (A <= bound) break;
    }
  }
  return p > 0.5f ? n - k : k;
}

int32_t random_neg_binomial(float sk, float p) {
  random_deviates_state.error.clear();
  if (!(sk > 0.0f) || !(p > 0.0f) || !(p < 1.0f)) {
    random_deviates_state.error.set("impermissible distribution parameter values");
    return 0;
  }
  int32_t result = 0;
  // For p near 1 the direct search would be long, so the whole part of sk is drawn as a sum of
  // geometric counts and only the fraction goes on to the search. A whole sk leaves 0, whose first
  // term is 1, adding nothing.
  if (p > 0.7f) {
    const int32_t whole = itrunc(double(sk));
    const float lp = std::log(p);
    for (int32_t i = 0; i < whole; ++i) {
      float u;
      do u = U();
      while (!(u > 0.0f));
      result += itrunc(double(std::log(u) / lp));
    }
    sk -= float(whole);
  }
  // Beyond this limit (1 - p)^sk falls below the smallest normal single and the search has no
  // usable first term. For p = 0.5 the limit is about 126.
  if (sk > -87.33655f / std::log(1.0f - p)) {
    random_deviates_state.error.set(" P Is Too Large For This Value Of Sk");
    return 0;
  }
  float term = std::pow(1.0f - p, sk);
  float u = U();
  int32_t x = 0;
  // term > 0 guards the tail: once the terms underflow no further count can be reached.
  while (u >= term && term > 0.0f) {
    ++x;
    u -= term;
    // Ratio of successive terms. With sk = 2, p = 0.5 the terms are 0.25, 0.25, 0.1875; u = 0.6
    // passes the first two and gives 2.
    term = term * p * (sk + float(x) - 1.0f) / float(x);
  }
  return result + x;
}

float random_von_Mises(float k, bool first) {
  Random_Deviates_State& st = random_deviates_state;
  st.error.clear();
  constexpr float kPi = 3.14159265f;
  if (first) {
    // Computed and range-checked in double before the cast, so a huge or NaN k is refused. The
    // limit of 20 intervals admits k below 10.
    const double nk = std::trunc(2.0 * double(k) + 1.0);
    if (k < 0.0f || !(nk <= 20.0)) {
      st.error.set("Error in argument k for random_von_Mises");
      return 0.0f;
    }
    if (k > 0.5f) {
      st.vm_nk = int32_t(nk);
      st.vm_theta[1] = 0.0f;
      // Breakpoints where k (1 - cos x) takes whole values, so that within interval j this
      // quantity less j - 1 stays between 0 and 1, as the rejection test below needs. For k = 2
      // they start 0, 60, 90, 120 and 180 degrees.
      for (int32_t j = 1; j <= st.vm_nk - 1; ++j) st.vm_theta[j + 1] = std::acos(1.0f - float(j) / k);
      st.vm_theta[st.vm_nk + 1] = kPi;
      float sum = 0.0f;
      for (int32_t j = 1; j <= st.vm_nk; ++j) {
        st.vm_p[j] = von_Mises_integral(double(st.vm_theta[j]), double(st.vm_theta[j + 1]), double(k));
        sum += st.vm_p[j];
      }
      for (int32_t j = 1; j <= st.vm_nk; ++j) st.vm_p[j] /= sum;
    } else {
      st.vm_nk = 1;
      st.vm_p[1] = 1.0f;
      st.vm_theta[1] = 0.0f;
      st.vm_theta[2] = kPi;
    }
  }
  if (st.vm_nk < 1) {  // never initialised: a uniform angle
    return (2.0f * U() - 1.0f) * kPi;
  }
  float u = U();
  int32_t j = 1;
  for (; j <= st.vm_nk; ++j) {
    u -= st.vm_p[j];
    if (u < 0.0f) break;
  }
  if (j > st.vm_nk) {  // rounding left u at the end: the last interval
    j = st.vm_nk;
    u = -st.vm_p[j] * 0.5f;
  }
  // What is left of u after the interval is chosen is itself uniform, so it serves as the first
  // position inside the interval.
  float r = -u / st.vm_p[j];
  float x, c, eprev;
  for (;;) {
    x = st.vm_theta[j] + (st.vm_theta[j + 1] - st.vm_theta[j]) * r;
    const float e = k * (1.0f - std::cos(x)) - float(j - 1);
    eprev = e;
    int32_t count = 0;
    for (;;) {
      c = U();
      ++count;
      if (c > eprev) break;
      eprev = c;
    }
    // Draws run on while they keep falling; an odd count occurs with probability exp(-e), which
    // gives the acceptance without an exponential. k is read from the argument here, so it must
    // match the one the table was made for.
    if (count % 2 == 1) break;
    r = U();
  }
  // The last c is uniform between eprev and 1, so its relative position supplies the random sign
  // without another draw.
  return (c - eprev) / (1.0f - eprev) < 0.5f ? -std::abs(x) : std::abs(x);
}

std::vector<int32_t> random_order(int32_t n) {
  std::vector<int32_t> order(std::size_t(std::max(n, 0)));
  for (int32_t i = 1; i <= n; ++i) order[std::size_t(i - 1)] = i;
  // Shuffles from the top down, each place swapping with one at or below it, which makes the
  // orders equally likely up to the generator's resolution. For i = 3 and a uniform of 0.4, j = 1
  // + 1 = 2. An n below 1 gives an empty list.
  for (int32_t i = n; i >= 2; --i) {
    int32_t j = int32_t(double(U()) * double(i)) + 1;
    if (j > i) j = i;
    if (j < i) std::swap(order[std::size_t(i - 1)], order[std::size_t(j - 1)]);
  }
  return order;
}

double log_gamma(double x) {
  // Zero and the negative integers are poles of the gamma function; 0 is returned for them by
  // convention, not as a value.
  if (x <= 0.0 && std::abs(x - std::trunc(x)) <= 2.2250738585072014e-308) return 0.0;
  double y = x < 0.0 ? 1.0 - x : x;
  double prod = 1.0;
  // Shifts the argument above 10, where the short series is accurate, and divides the product out
  // again through its log. For x = 5 the product 5 * 6 * ... * 10 = 151200 turns 10! into 24.
  while (y <= 10.0) {
    prod *= y;
    y += 1.0;
  }
  const double z = y - 0.5, t = 1.0 / (z * z);
  constexpr double a1 = -0.04166666666554424, a2 = 0.002430554511376954, a3 = -0.0007685928044064347,
                   a4 = 0.0005660478426014386;
  const double L = 0.9189385332046727 - std::log(prod) + z * (std::log(z) - 1.0 + (((a4 * t + a3) * t + a2) * t + a1) * t);
  if (x < 0.0) {
    // ln|Gamma(x)| by reflection; |sin| keeps the intervals where Gamma is negative defined.
    constexpr double pi = 3.141592653589793;
    return std::log(pi / std::abs(std::sin(pi * x))) - L;
  }
  return L;
}

float binomial_probability(int32_t n, float p, int32_t r) {
  const double dp = double(p);
  // Summed as logarithms because the factorials themselves would overflow for large n; only the
  // final result is exponentiated.
  const double v = log_gamma(double(n) + 1.0) - log_gamma(double(r) + 1.0) - log_gamma(double(n - r) + 1.0) +
                   double(r) * std::log(dp) + double(n - r) * std::log(1.0 - dp);
  return float(std::exp(v));
}

// Six-point Gauss-Legendre integral of exp(k cos x) over [a, b], taken as three symmetric pairs.
// It is not normalised; random_von_Mises divides by the sum over its intervals.
float von_Mises_integral(double a, double b, double k) {
  static constexpr double x[3] = {0.238619186083197, 0.661209386466265, 0.932469514203152};
  static constexpr double w[3] = {0.467913934572691, 0.360761573048139, 0.17132449237917};
  const double half = 0.5 * (b - a), mid = 0.5 * (a + b);
  double s = 0.0;
  for (int i = 0; i < 3; ++i) s += w[i] * (std::exp(k * std::cos(mid - half * x[i])) + std::exp(k * std::cos(mid + half * x[i])));
  return float(half * s);
}

void seed_random_number(fio::LineReader* in, std::ostream* out) {
  const int32_t k = random_seed_size();
  std::vector<int32_t> seed = random_seed_get();
  fio::write(std::cout, "(a,i2,a)", " Enter ", k, " integers for random no. seeds: ");
  std::cout.flush();
  if (in) {
    fio::read_list(*in, std::span<int32_t>(seed));
  } else {
    // Lines of the standard input until the seeds are complete (a free-format read may
    // span lines).
    std::string text, line;
    for (;;) {
      if (!std::getline(std::cin, line)) {
        if (!text.empty()) fio::read_list(text, std::span<int32_t>(seed));
        break;
      }
      text += line;
      text += '\n';
      // Parsed into a copy, so an incomplete or invalid line cannot leave the seeds half replaced.
      std::vector<int32_t> trial = seed;
      fio::Status st = fio::read_list(text, std::span<int32_t>(trial));
      if (st.ok()) {
        seed = trial;
        break;
      }
      if (!st.end_of_file()) break;  // a value that is no integer: keep the seeds as they were
    }
  }
  std::ostream& os = out ? *out : std::cout;
  fio::write(os, "(a,7i10)", " Random no. seeds: ", std::span<const int32_t>(seed));
  // Runs even when no new seeds were read from standard input, which then restarts the sequence
  // from the current seeds.
  random_seed_put(seed);
}

}  // namespace murv
