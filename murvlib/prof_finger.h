// Constant-wavelength peak shapes: area-normalised Gaussian, Lorentzian and pseudo-Voigt
// with their derivatives, and the pseudo-Voigt convoluted with the asymmetry of the axial
// divergence (Finger-Cox-Jephcoat weights integrated by tabulated Gauss-Legendre rules).
// Every shape is a function of x - x0 with full width at half maximum H; derivatives are
// taken with respect to the peak position x0 (not x), H and the shape parameters. Single
// precision at every interface.
#pragma once

#include <array>
#include <cstdint>

namespace murv {

// G(x - x0); zero with zero derivatives beyond 6 H from the peak.
void gaussian(float x, float x0, float h, float& dx0, float& dh, float& value);
// L(x - x0), no cut-off.
void lorentzian(float x, float x0, float h, float& dx0, float& dh, float& value);
// (1 - eta) G + eta L; note that eta comes before H. eta is not clamped to [0, 1].
void psvoigtian(float x, float x0, float eta, float h, float& dx0, float& dh, float& deta, float& value);

// The Gauss-Legendre rules of the asymmetric profile: point counts N(k) and the number of
// table entries before rule k (each rule keeps its N(k)/2 positive nodes).
inline constexpr std::array<int32_t, 14> gl_npoints{6, 10, 20, 40, 60, 80, 100, 150, 200, 300, 400, 600, 800, 1000};
inline constexpr std::array<int32_t, 14> gl_offset{0, 3, 8, 18, 38, 68, 108, 158, 233, 333, 483, 683, 983, 1383};
inline constexpr int32_t gl_table_size = 1883;

// Module state: the quadrature tables, empty until init_prof_val fills them.
struct Prof_Finger_State {
  std::array<float, gl_table_size> gl_nodes{};    // positive nodes of rule k, ascending
  std::array<float, gl_table_size> gl_weights{};  // their weights (each rule's sum 1)
  bool gl_tables_ready = false;
  void reset();
};
extern Prof_Finger_State prof_finger_state;

// Fills gl_nodes and gl_weights for all 14 rules and sets gl_tables_ready.
void init_prof_val();

// The rule (1 to 14) for an asymmetric range of tth0 - 2 phi_min degrees: the first with
// at least 1000 * range points (truncated), else the 1000-point rule; a range that is not
// positive (peaks above 90 degrees) takes the 6-point rule.
int32_t gl_rule_for_range(float range);

// Profile at the point tth (degrees) of a reflection at tth0: a pseudo-Voigt of Lorentzian
// fraction eta and width h convoluted with the axial divergence of the shape parameters
// s_l (source width / detector distance) and d_l (detector width / detector distance).
// Outputs: derivatives with respect to tth0 (a rigid shift), h, eta, s_l, d_l and the value.
// With use_asym false, or s_l + d_l < 1e-5, the plain pseudo-Voigt. The integration runs in
// double precision over delta = 2theta0 - range t^2, which takes the 1/sqrt singularity of
// the weights at the peak out of the integrand (the rule of gl_rule_for_range, the 10-point
// rule at least): within 0.3 per cent of the peak of an exact integral from 2theta0 = 2 up.
void prof_val(float eta, float h, float s_l, float d_l, float tth, float tth0, float& d_tth0, float& d_h,
              float& d_eta, float& d_sl, float& d_dl, float& value, bool use_asym);

}  // namespace murv
