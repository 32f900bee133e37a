// The constant-wavelength peak model: a sum of pseudo-Voigt doublets (Ka1 at the refined
// 2theta, Ka2 where the wavelength ratio puts it) on a piecewise-linear background, with the
// module state the fit shares (its job values, the least-squares records) and the work state
// that each pass of the model prepares at its first point.
//
// Parameter layout (1-based, as in vs.pv(k) = vs.pv[k - 1]): 1 Ka2/Ka1 ratio, 2 S/L, 3 D/L,
// 4-7 U, V, W, Z, 8 Eta0, 9 X, 9 + j background j, and four a peak k from
// f = n_ba + 10 + 4 (k - 1): position, intensity, FWHM shift, eta shift.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "murvlib/murv_optimization_lsq.h"
#include "runtime/fstr.h"
#include "runtime/path_text.h"

namespace tvm {

inline constexpr int32_t max_cwl_peaks = 100;       // the work state's peak capacity
inline constexpr int32_t max_cwl_background = 100;  // background points of a job
inline constexpr int32_t max_cwl_params = murv::max_free_par;

// The FWHM derivative factors of one component of a peak (d FWHM / d U, V, W, Z).
struct Cwl_width_factors {
  float u = 0, v = 0, w = 0, z = 0;
};

struct Cw_diffraction_pv {
  int32_t n_ba = 0;  // background points of the fit (at most 100)
  // Scratch of the width solvers: total FWHM, Lorentzian and Gaussian FWHM, mixing eta, and
  // the root q = HL / H (the model sets ratio = 1 / (1 + R) again at each pass).
  float h = 0, hl = 0, hg = 0, eta = 0, ratio = 0;

  // The job (fitting input file or mouse selection).
  float ain = 0, afin = 0;                          // 2theta range, degrees
  std::array<float, max_cwl_background> bac_pos{};  // element j - 1: abscissa of point j
  int32_t npeakx = 0;                               // peaks of the job
  int32_t jobtyp = 0;  // 1 two wavelengths, 2 one, 3 and 4 the same simulated only
  int32_t icont = 0, inter = 0, itype = 0;  // another job follows; unused; data-format code
  float rla1 = 0, rla2 = 0, rla = 0;        // wavelengths (angstrom) and rla2 / rla1
  bool asymmetry_on = false;                // S/L or D/L above 1e-6
  fio::FStr<132> title;
  fio::PathText filecode;  // stem of the output names, with its folder: kept whole
  murv::Lsq_State_Vector vs;
  murv::Lsq_Conditions c;

  // Work state of the last pass set-up (i = 1): the full parameter vector, and per peak
  // k (element k - 1) the intensities, widths and mixings of its Ka1 (1) and Ka2 (2)
  // components, the Ka2 2theta and its derivative with respect to the Ka1 2theta.
  std::array<float, max_cwl_params> p{};
  int32_t cwl_first_peak_par = 0;
  using Peak_reals = std::array<float, max_cwl_peaks>;
  Peak_reals peak_int1{}, peak_int2{}, fwhm1{}, fwhm2{}, eta1{}, eta2{}, peak_pos2{}, peak_dpos2{};
  std::array<Cwl_width_factors, max_cwl_peaks> dfwhm1{}, dfwhm2{};
  bool width_clamped = false;  // a pass met U tan^2 + V tan + W < 0

  void reset() { *this = Cw_diffraction_pv{}; }
};
Cw_diffraction_pv& cw_diffraction_pv();

// The smallest width used where U tan^2 + V tan + W is negative.
inline constexpr float cwl_smallest_width = 1.0e-6f;

// Names all 809 entries of vs.nampar for nbac background points and npeaks peaks (blank
// beyond them).
void set_nampar(int32_t nbac, int32_t npeaks);
// The calculated intensity at the 2theta x of point i of a pass (i = 1 sets the pass up
// from the refined values a, in increasing index order); der, when given, receives the
// derivatives with respect to the refined parameters in the same order.
void sum_pv_peaks(int32_t i, float x, float& ycalc, std::span<const float> a, std::optional<std::span<float>> der);
// Background plus peak k alone at x(1..n) for k = 1..kmax: ysub[(k - 1) n + i - 1], with the
// widths and intensities of the last pass and the positions and background of vs.pv.
void cwl_sub_profile(int32_t n, std::span<const float> x, int32_t kmax, std::span<float> ysub);
// The fitted background at x from the stored values (straight lines between the points;
// outside them the line of the first and last point with the first two values; one point
// gives its value).
float backa_cwl(float x);

// The time-of-flight fit's resolution terms that a resolution file sets: tof_param(k),
// k from 1 (entries 3 to 5 are Global-Sig-2, -1, -0), and the d-to-TOF factor.
struct Tof_fit_params {
  float tof_param[16] = {};  // element k - 1 is tof_param(k)
  float tof_dtt1 = 0;
  void reset() { *this = Tof_fit_params{}; }
};
Tof_fit_params& tof_fit_params();

}  // namespace tvm
