// The time-of-flight peak model: a sum of Jorgensen-Von Dreele peaks (back-to-back
// exponentials convoluted with a pseudo-Voigt whose Gaussian variance follows the peak's
// d-spacing) on a piecewise-linear background, with the fit's job values, its least-squares
// records and the work state that each pass of the model prepares at its first point.
//
// Parameter layout (1-based, vs.pv(k) = tof_state.pv[k - 1]): 1 Global-alpha, 2 Global-beta,
// 3-5 Global-Sig-2, -1, -0 (variance = Sig-0 + Sig-1 d^2 + Sig-2 d^4), 6 Global-eta,
// 6 + j background j, and six a peak k from f = Nbac + 7 + 6 (k - 1): time of flight,
// intensity, variance shift, alpha shift, beta shift, eta shift (five, without the last, for
// the peaks without a Lorentzian part).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "murvlib/murv_optimization_lsq.h"

namespace tvm::tof_diffraction {

inline constexpr int32_t max_tof_peaks = 80;       // the work state's peak capacity
inline constexpr int32_t max_tof_background = 60;  // background points of a job
inline constexpr int32_t tof_background_slots = 64;
inline constexpr int32_t max_tof_params = murv::max_free_par;

struct Tof_diffraction {
  int32_t Nbac = 0;
  std::array<float, tof_background_slots> tof_bkg_pos{};  // element j - 1: time of flight of point j
  murv::Lsq_State_Vector tof_state;
  murv::Lsq_Conditions tof_conditions;

  // Work state of the last pass set-up (i = 1): the full vector, and per peak (element
  // k - 1) its intensity, its instrumental Gaussian variance and that variance's factors
  // d^4, d^2, 1 (zero while the variance is 1e-4 or less).
  std::array<float, max_tof_params> p{};
  int32_t tof_first_peak_par = 0;
  std::array<float, max_tof_peaks> tof_peak_int{}, tof_peak_var{};
  std::array<std::array<float, 3>, max_tof_peaks> tof_var_factors{};

  void reset() { *this = Tof_diffraction{}; }
};
Tof_diffraction& state();

// The Gaussian FWHM of a variance: 2.35482 sqrt(|variance|) (a negative total variance still
// gives a width).
float gaussian_fwhm(float variance);
// The evaluation window of a peak at x: 15 (ln 4 / w + HG) on each side, w alpha on the low
// side and beta on the high side.
bool in_window(float dt, float alpha, float beta, float hg);

// Names all 809 entries of tof_state.nampar for nbac background points and npeaks peaks;
// the eta shift of each peak stays blank.
void set_nampar(int32_t nbac, int32_t npeaks);
// The model functions of the least squares (point i, time of flight x; i = 1 sets the pass up
// from the refined values a, in increasing index order); der, when given, receives the
// derivatives with respect to the refined parameters in the same order.
void sum_jorgensen_vondreele_peaks(int32_t i, float x, float& ycalc, std::span<const float> a,
                                   std::optional<std::span<float>> der);
void sum_jorgensen_peaks(int32_t i, float x, float& ycalc, std::span<const float> a,
                         std::optional<std::span<float>> der);
// Background plus peak k alone at x(1..n) for k = 1..kmax: ysub[(k - 1) n + i - 1], from the
// stored values and the last pass set-up.
void tof_sub_profile_jorgensen_vondreele(int32_t n, std::span<const float> x, int32_t kmax, std::span<float> ysub);
// The background at x from the stored values (as the constant-wavelength fit's).
float backa_tof(float x);

}  // namespace tvm::tof_diffraction
