// The mosaic extinction factor with its derivatives, and the cylinder absorption coefficients
// of a time-of-flight bank.
#include "refinement/kernels/kv_extinction_cylinder.h"

#include <cmath>

#include "refinement/reflections/kv_reflection_lists.h"  // cylinder_coefficients
#include "refinement/state/kv_data.h"

namespace kv {

void Extinction_Mosaic(float T, const std::array<float, 4>& P, float rho, float g, int32_t kind, float& y,
                       float* dy_drho, float* dy_dg) {
  auto none = [&] {
    y = 1.0f;
    if (dy_drho) *dy_drho = 0.0f;
    if (dy_dg) *dy_dg = 0.0f;
  };
  if (kind != Mosaic_Gaussian && kind != Mosaic_Lorentzian) return none();
  const float P1 = P[0], P2 = P[1], A = P[2], B = P[3];
  if (!(P2 > 0.0f) || !(g > 0.0f)) return none();
  const float f = 1.5f * rho / P2, G = 1.5f * g;
  float h, w;
  if (kind == Mosaic_Gaussian) {
    h = 1.0f / std::sqrt(1.0f + f * f / (2.0f * g * g));
    w = f * h / (2.0f * g * g);
  } else {
    if (!(1.0f + f / G > 0.0f)) return none();  // a negative domain size as large as G
    h = 1.0f / (1.0f + f / G);
    w = 1.0f / G;
  }
  // x / rho = P1 T h / P2 stays finite at rho = 0, where x and f vanish.
  const float x_per_rho = P1 * T * h / P2;
  const float x = x_per_rho * rho;
  const float q = 1.0f + B * x;
  if (!(q > 0.0f)) return none();
  const float D = 1.0f + 2.0f * x + A * x * x / q;
  if (!(D > 0.0f) || !std::isfinite(D)) return none();
  y = 1.0f / std::sqrt(D);
  if (!dy_drho && !dy_dg) return;
  const float u = -y * y * y * (1.0f + A * (x - 0.5f * B * x * x / q) / q);
  if (dy_drho) *dy_drho = u * x_per_rho * (1.0f - f * h * w);
  if (dy_dg) *dy_dg = 1.5f * u * w * x * h * f / G;
}

void Cyl_Absorption_Coeffs(float x) {
  const float s = std::fabs(x);
  const float s2 = s * s;
  const CylinderCoefficients c = cylinder_coefficients(s);  // the terms of the profile's correction
  Fixed<float, 0, 9>& k = data().Cyl_Coeff;
  k(0) = 1.7133f - 0.0368f * s2;
  k(1) = -0.0927f - 0.375f * s2;
  k(2) = 1.697653f;
  k(3) = c.C2;
  k(4) = c.C3;
  k(5) = c.C4;
  k(6) = c.C4p;
  k(7) = c.C5;
  k(8) = c.C6;
  k(9) = c.C7;
}

std::array<float, 10> cyl_absorption_values() {
  std::array<float, 10> v{};
  for (int32_t i = 0; i < 10; ++i) v[std::size_t(i)] = data().Cyl_Coeff(i);
  return v;
}

}  // namespace kv
