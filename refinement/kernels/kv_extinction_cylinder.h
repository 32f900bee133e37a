// Two numeric helpers of integrated data: the extinction factor of a mosaic crystal with its
// derivatives, and the ten coefficients of the absorption of a cylindrical sample that the
// time-of-flight absorption correction uses (kept in Data_State::Cyl_Coeff).
#pragma once

#include <array>
#include <cstdint>

namespace kv {

inline constexpr int32_t Mosaic_Gaussian = 1, Mosaic_Lorentzian = 2;

// y = (1 + 2x + A x^2 / (1 + B x))^(-1/2) with x = P1 T rho h / P2, h from the domain size rho
// and the mosaic spread g (Gaussian or Lorentzian distribution by kind; any other kind y = 1).
// P = (P1, P2, A, B). dy_drho, dy_dg are written when given. Arguments that leave the formula
// undefined (P2 <= 0, g <= 0, 1 + B x <= 0, a non-positive sum) give y = 1 and zero
// derivatives; rho = 0 gives the limit of dy/drho.
void Extinction_Mosaic(float T, const std::array<float, 4>& P, float rho, float g, int32_t kind, float& y,
                       float* dy_drho = nullptr, float* dy_dg = nullptr);

// c0 .. c9 of the cylinder absorption at x = sin theta_B (half the stored 2 sin theta_B of a
// bank; |x| is taken): A = exp(-(c0 + c1 a) a) (Iabscor 2), and A = exp(-a (c2 + c3 a + c4 a^2
// + c5 a^3)) below a = 3, c9 + (c6 - c9) / (1 + c7 (a - 3))^c8 from 3 on (Iabscor 4).
void Cyl_Absorption_Coeffs(float x);
// The coefficients the last call left, c[0] .. c[9].
std::array<float, 10> cyl_absorption_values();

}  // namespace kv
