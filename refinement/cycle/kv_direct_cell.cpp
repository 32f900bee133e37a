// The direct cell of the refined metric coefficients A..F of 1/d^2 (h^2, k^2, l^2, kl, hl, hk)
// with its standard deviations, propagated from the coefficients' covariance through the
// gradients of a^2 and cos^2 alpha (and cyclically).
#include <algorithm>
#include <cmath>

#include "refinement/cycle/kv_profiles.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_state.h"

namespace kv {

namespace {

constexpr double rad_deg = 57.29577951308232;

// g^T S g over the 6 x 6 covariance (column-major), upper triangle with doubled off-diagonals.
double quadratic_form(const double* g, const float* cov) {
  double s = 0;
  for (int32_t i = 0; i < 6; ++i) {
    s += g[i] * g[i] * double(cov[i + 6 * i]);
    for (int32_t j = i + 1; j < 6; ++j) s += 2.0 * g[i] * g[j] * double(cov[i + 6 * j]);
  }
  return s;
}

}  // namespace

void Direct_Cell_From_Metric(float* cov, float* values, float factor) {
  // Coefficients: index 0-2 the diagonal A, B, C; 3-5 the cross terms D (kl), E (hl), F (hk),
  // the cross term of index 3 + i lying opposite the diagonal i.
  double c[6];
  for (int32_t i = 0; i < 6; ++i) c[i] = double(values[i]);
  const double A = c[0], B = c[1], C = c[2], D = c[3], E = c[4], F = c[5];
  // Denominator of the squared lengths and its gradient.
  const double den = 4 * A * B * C + D * E * F - A * D * D - B * E * E - C * F * F;
  const double dden[6] = {4 * B * C - D * D, 4 * A * C - E * E, 4 * A * B - F * F,
                          E * F - 2 * A * D, D * F - 2 * B * E, D * E - 2 * C * F};
  double cell[6], sig[6];
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t j = (i + 1) % 3, k = (i + 2) % 3;
    // a^2 = (4 B C - D^2) / den with (B, C, D) the other two diagonals and the cross term
    // opposite to a.
    const double num = 4 * c[j] * c[k] - c[3 + i] * c[3 + i];
    double dnum[6] = {0, 0, 0, 0, 0, 0};
    dnum[j] = 4 * c[k];
    dnum[k] = 4 * c[j];
    dnum[3 + i] = -2 * c[3 + i];
    const double a2 = num / den;
    double g[6];
    for (int32_t m = 0; m < 6; ++m) g[m] = (dnum[m] * den - num * dden[m]) / (den * den);
    cell[i] = std::sqrt(std::fabs(a2));
    const double v = double(factor) * quadratic_form(g, cov);
    sig[i] = cell[i] > 0 ? std::sqrt(std::max(0.0, v)) / (2 * cell[i]) : 0.0;
  }
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t j = (i + 1) % 3, k = (i + 2) % 3;
    // cos alpha = (E F - 2 A D) / sqrt((4 A B - F^2)(4 A C - E^2)): A the diagonal of the
    // angle's axis, D its opposite cross term; each other cross term pairs with the diagonal
    // it does not share an index with the axis through (F = hk with B, E = hl with C).
    const double Ai = c[i], Di = c[3 + i], Ej = c[3 + j], Fk = c[3 + k];
    const double top = Ej * Fk - 2 * Ai * Di;
    const double p1 = 4 * Ai * c[k] - Ej * Ej, p2 = 4 * Ai * c[j] - Fk * Fk;
    // The deviation from the gradient of cos alpha itself: sigma = sigma(cos) / sin alpha,
    // which equals the form through q = cos^2 alpha away from 90 degrees and, unlike it,
    // does not vanish at 90 degrees when the opposite cross term is refined.
    const double root = std::sqrt(p1 * p2);
    const double cosv = std::clamp(top / root, -1.0, 1.0);
    double dtop[6] = {0, 0, 0, 0, 0, 0}, dp1[6] = {0, 0, 0, 0, 0, 0}, dp2[6] = {0, 0, 0, 0, 0, 0};
    dtop[i] = -2 * Di;
    dtop[3 + i] = -2 * Ai;
    dtop[3 + j] = Fk;
    dtop[3 + k] = Ej;
    dp1[i] = 4 * c[k];
    dp1[k] = 4 * Ai;
    dp1[3 + j] = -2 * Ej;
    dp2[i] = 4 * c[j];
    dp2[j] = 4 * Ai;
    dp2[3 + k] = -2 * Fk;
    double g[6];
    for (int32_t m = 0; m < 6; ++m) g[m] = dtop[m] / root - top * (dp1[m] * p2 + p1 * dp2[m]) / (2 * root * p1 * p2);
    const double sinv = std::sqrt(std::max(0.0, 1 - cosv * cosv));
    const double v = double(factor) * quadratic_form(g, cov);
    double s = sinv > 0 ? std::sqrt(std::max(0.0, v)) / sinv * rad_deg : 0.0;
    const double ang = std::acos(cosv) * rad_deg;  // above 90 when E F - 2 A D < 0
    if (std::fabs(cov[(3 + i) + 6 * (3 + i)]) <= 1.0e-30f) s = 0;
    cell[3 + i] = ang;
    sig[3 + i] = s;
  }
  if (std::fabs(cell[0] - cell[1]) <= 1.0e-9) sig[0] = sig[1];
  for (int32_t i = 0; i < 6; ++i) {
    values[i] = float(cell[i]);
    cov[i] = float(sig[i]);
  }
}

void Covariance_Profile_Params(int32_t p, float* work, float* cell_out, int32_t ph) {
  const Param_State& ps = params();
  const Refinement_Arrays& a = arrays();
  int32_t n[6];
  float mu[6];
  for (int32_t i = 0; i < 6; ++i) {
    n[i] = ps.Phase_Numbers(ph, PS_Cell_A + i, p);
    mu[i] = program().Codes_Decoded ? ps.Phase_Codes(ph, PS_Cell_A + i, p) : 1.0f;
    cell_out[i] = ps.Phase_Values(ph, PS_Cell_A + i, p);
  }
  const int32_t np = a.RJAC.allocated() ? a.RJAC.ubound(1) : 0;
  for (int32_t i = 0; i < 6; ++i)
    for (int32_t j = 0; j < 6; ++j) {
      const bool both = n[i] > 0 && n[j] > 0 && n[i] <= np && n[j] <= np;
      work[i + 6 * j] = both ? mu[i] * mu[j] * a.RJAC(n[i], n[j]) : 0.0f;
    }
  Direct_Cell_From_Metric(work, cell_out, 1.0f);
}

}  // namespace kv
