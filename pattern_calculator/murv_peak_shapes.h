// Normalised peak shapes of the distance x from the peak centre (in the units of the widths),
// each with a companion that also gives its partial derivatives: Gaussian, Lorentzian,
// pseudo-Voigt, split pseudo-Voigt, Thompson-Cox-Hastings pseudo-Voigt, hat, exponential,
// back-to-back exponentials and Ikeda-Carpenter. Single precision, no state, no messages.
//
// par holds the shape's parameters in the order listed at each function. A derivative
// variant gives the value and, when dpar is present, dpar[0] = d value / dx and dpar[k] =
// d value / d par[k - 1]; dpar must have room for one more element than par has parameters.
// Widths must not be 0, nor alpha + beta (back-to-back) nor alpha - beta (Ikeda-Carpenter).
#pragma once

#include <optional>
#include <span>

namespace murv {

// Constants of the shapes: g = 2 sqrt(ln 2 / pi), c = 4 ln 2, l = 2 / pi.
inline constexpr float peak_g = 0.93943727f;
inline constexpr float peak_c = 2.7725887f;
inline constexpr float peak_l = 0.63661975f;

using Peak_Params = std::span<const float>;
using Peak_Derivs = std::optional<std::span<float>>;

// par: alpha (rise for x < 0), beta (decay for x >= 0).
float Peak_Back_To_Back_Exp(float x, Peak_Params par);
void Peak_Back_To_Back_Exp_Deriv(float x, Peak_Params par, float& value, Peak_Derivs dpar = std::nullopt);
// par: alpha.
float Peak_Exponential(float x, Peak_Params par);
void Peak_Exponential_Deriv(float x, Peak_Params par, float& value, Peak_Derivs dpar = std::nullopt);
// par: H (full width at half maximum).
float Peak_Gaussian(float x, Peak_Params par);
void Peak_Gaussian_Deriv(float x, Peak_Params par, float& value, Peak_Derivs dpar = std::nullopt);
// par: H (full width); 1/H on [-H/2, H/2], both ends included.
float Peak_Hat(float x, Peak_Params par);
void Peak_Hat_Deriv(float x, Peak_Params par, float& value, Peak_Derivs dpar = std::nullopt);
// par: alpha, beta, R.
float Peak_Ikeda_Carpenter(float x, Peak_Params par);
void Peak_Ikeda_Carpenter_Deriv(float x, Peak_Params par, float& value, Peak_Derivs dpar = std::nullopt);
// par: H (full width at half maximum).
float Peak_Lorentzian(float x, Peak_Params par);
void Peak_Lorentzian_Deriv(float x, Peak_Params par, float& value, Peak_Derivs dpar = std::nullopt);
// par: H (full width at half maximum), eta (Lorentzian fraction).
float Peak_Pseudo_Voigt(float x, Peak_Params par);
void Peak_Pseudo_Voigt_Deriv(float x, Peak_Params par, float& value, Peak_Derivs dpar = std::nullopt);
// par: H1, H2 (widths of the sides x < 0 and x >= 0), eta1, eta2 (their Lorentzian fractions).
float Peak_Split_Pseudo_Voigt(float x, Peak_Params par);
void Peak_Split_Pseudo_Voigt_Deriv(float x, Peak_Params par, float& value, Peak_Derivs dpar = std::nullopt);
// par: HG, HL (Gaussian and Lorentzian widths).
float Peak_TCH_Pseudo_Voigt(float x, Peak_Params par);
void Peak_TCH_Pseudo_Voigt_Deriv(float x, Peak_Params par, float& value, Peak_Derivs dpar = std::nullopt);

// The width and Lorentzian fraction of the Thompson-Cox-Hastings pseudo-Voigt of HG and HL.
struct Tch_Width {
  float h = 0.0f;    // combined full width at half maximum
  float eta = 0.0f;  // Lorentzian fraction, at least 1e-6
};
Tch_Width tch_width(float hg, float hl);

}  // namespace murv
