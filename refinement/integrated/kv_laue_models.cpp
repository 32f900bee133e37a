// The wavelength models of a Laue pattern at one wavelength: the Chebychev terms over the
// pattern's wavelength range (shared with the corrections of a reflection), the exponentiated
// and plain Chebychev series, the interpolation of the incident-spectrum table with the
// parameter numbers of its two points, and the second spectrum table (a table or a power
// series) with the Lorentz factor built on it.
#include <algorithm>
#include <cmath>
#include <span>

#include "murvlib/murv_math_general.h"  // locate_r
#include "refinement/integrated/kv_laue.h"
#include "refinement/integrated/kv_laue_detail.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"

namespace kv {

namespace {

using laue_detail::Spectrum_Slot0;
constexpr int32_t Table_Cor = 1;        // Cor 1: the second table is interpolated

// The Chebychev argument of lambda over [Lambda_min, Lambda_max], clamped to [-1, 1] (a
// wavelength outside the range takes the value at its end); 0 for an empty range.
float chebychev_argument(const Pattern_Controls& c, float lambda) {
  const float width = c.Lambda_max - c.Lambda_min;
  if (!(width > 0.0f)) return 0.0f;
  const float mid = 0.5f * (c.Lambda_min + c.Lambda_max);
  return std::clamp(2.0f * (lambda - mid) / width, -1.0f, 1.0f);
}

// The second spectrum table: wavelengths, values, their count and the power-series flag.
struct SecondTable {
  const Vec<float, NPR>& mu;
  const Vec<float, NPR>& S;
  int32_t N;
  bool power_series;
};
SecondTable second_table(const Pattern_Controls& c) {
  return {c.Intensity_Table1, c.Intensity_Table2, std::clamp(c.Intensity_Table_Mode1, 0, NPR),
          c.Intensity_Table_Mode2 == 1};
}

// The table interpolated at lambda: along the first interval below mu_1, the value at mu_N
// from mu_N on.
float table_value(const SecondTable& t, float lambda) {
  if (t.N <= 0) return 1.0f;
  if (t.N == 1 || lambda >= t.mu(t.N)) return t.S(t.N);
  const std::span<const float> mu(t.mu.begin(), std::size_t(t.N));
  const int32_t j = std::max(murv::locate_r(mu, t.N, lambda), 1);
  const float dx = t.mu(j + 1) - t.mu(j);
  if (dx == 0.0f) return t.S(j);
  return t.S(j) + (lambda - t.mu(j)) * (t.S(j + 1) - t.S(j)) / dx;
}

// S_1 + sum S_{i+1} lambda^i.
float power_series(const SecondTable& t, float lambda) {
  if (t.N <= 0) return 1.0f;
  float v = t.S(1), xp = 1.0f;
  for (int32_t i = 1; i < t.N; ++i) {
    xp *= lambda;
    v += t.S(i + 1) * xp;
  }
  return v;
}

}  // namespace

namespace laue_detail {

int32_t spectrum_points(const Pattern_Controls& c) { return std::min({c.Inc_Spect, IBACP, NGL - Spectrum_Slot0}); }

std::optional<TablePoint> spectrum_table_point(const Pattern_Controls& c, float lambda) {
  const int32_t m = spectrum_points(c);
  if (m < 1) return std::nullopt;
  const std::span<const float> table(&c.Bkg_Position(1), std::size_t(m));
  if (!(lambda >= table[0] && lambda <= table[std::size_t(m - 1)])) return std::nullopt;
  const int32_t j = murv::locate_r(table, m, lambda);
  if (j < 1) return std::nullopt;
  if (j >= m) return TablePoint{m, 0.0f, true};
  const float dx = table[std::size_t(j)] - table[std::size_t(j - 1)];
  return TablePoint{j, dx != 0.0f ? (lambda - table[std::size_t(j - 1)]) / dx : 0.0f, false};
}

}  // namespace laue_detail

void laue_chebychev_terms(int32_t p, float lambda, int32_t n, Strided<float> t) {
  const Pattern_Controls& c = pat(p);
  const float a = std::acos(chebychev_argument(c, lambda));
  const float b = std::acos(chebychev_argument(c, c.Lambda_norm));
  for (int32_t i = 1; i <= n; ++i) t(i) = std::cos(float(i) * a) - std::cos(float(i) * b);
}

void Laue_Chebychev_Absorption(int32_t p, float lambda, int32_t n, Strided<const float> c, float& Phi,
                               std::optional<Strided<float>> dPhi) {
  integrated().Laue_Cheb_Count = n;
  float sum = 0.0f;
  float T[NPR];
  const int32_t m = std::clamp(n, 0, NPR);
  laue_chebychev_terms(p, lambda, m, Strided<float>(T));
  for (int32_t i = 1; i <= m; ++i) sum += c(i) * T[i - 1];
  Phi = std::exp(-sum);
  if (dPhi)
    for (int32_t i = 1; i <= m; ++i) (*dPhi)(i) = -Phi * T[i - 1];
}

void Laue_Chebychev_Sum(int32_t p, float lambda, int32_t n, Strided<const float> c, float& S,
                        std::optional<Strided<float>> dS) {
  S = 0.0f;
  if (n <= 0) return;
  float T[NPR];
  const int32_t m = std::min(n, NPR);
  laue_chebychev_terms(p, lambda, m, Strided<float>(T));
  for (int32_t i = 1; i <= m; ++i) S += c(i) * T[i - 1];
  if (dS)
    for (int32_t i = 1; i <= m; ++i) (*dS)(i) = T[i - 1];
}

void Incident_Spectrum_Interpolate(int32_t p, float lambda, float& Phi, int32_t& k1, float& w1, int32_t& k2,
                                   float& w2, bool& ok) {
  Phi = 1.0f;
  ok = false;
  k1 = k2 = 0;
  w1 = w2 = 0.0f;
  const std::optional<laue_detail::TablePoint> at = laue_detail::spectrum_table_point(pat(p), lambda);
  if (!at) return;
  const Param_State& prm = params();
  auto value = [&](int32_t i) { return prm.Global_Values(Spectrum_Slot0 + i, p); };
  auto number = [&](int32_t i) { return prm.Global_Numbers(Spectrum_Slot0 + i, p); };
  const int32_t j = at->j;
  const float t = at->t;
  ok = true;
  if (at->last) {  // the last point has no neighbour after it
    Phi = value(j);
    if (number(j) != 0) {
      k1 = number(j);
      w1 = 1.0f;
    }
    return;
  }
  Phi = value(j) + t * (value(j + 1) - value(j));
  if (number(j) != 0) {
    k1 = number(j);
    w1 = 1.0f - t;
  }
  if (number(j + 1) != 0) {
    k2 = number(j + 1);
    w2 = t;
  }
}

void Incident_Spectrum_Value(int32_t p, float lambda, float& S) {
  const Pattern_Controls& c = pat(p);
  const SecondTable t = second_table(c);
  S = c.Cor == Table_Cor ? table_value(t, lambda) : power_series(t, lambda);
}

void Spectrum_Lorentz_Factor(int32_t p, float lambda_a, float lambda_b, float& R) {
  const Pattern_Controls& c = pat(p);
  const float l2 = lambda_a * lambda_a;
  const float d = 0.5f * l2 * l2 * params().Global_Values(GS_Lambda, p);
  const SecondTable t = second_table(c);
  if (c.Cor == Table_Cor) R = d * table_value(t, lambda_b);
  else if (t.power_series) R = d * power_series(t, lambda_b);
  else R = d;
}

}  // namespace kv
