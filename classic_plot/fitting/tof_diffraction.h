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
#include <string>
#include <vector>

#include "classic_plot/records/fit_state.h"
#include "kit/front_items/drawing.h"
#include "murvlib/murv_optimization_lsq.h"
#include "runtime/fstr.h"
#include "runtime/path_text.h"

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

  // The job (fitting input file or mouse selection): its range, peaks, data-format code,
  // job type, whether another job follows, its title and the stem of its output names.
  float TOF_init = 0, TOF_fin = 0;
  int32_t Npeak = 0, tof_inst = 0, tof_jobt = 0, Cont = 0;
  fio::FStr<132> tof_title;
  fio::PathText tof_file_code;  // stem of the output names, with its folder: kept whole
  // The last fit: its points, weights, calculated profile, sub-profiles (points x peaks, 15
  // peaks at most) and reduced chi-square; its result table, listing and new input file.
  int32_t tof_n_points = 0;
  std::vector<float> xx, fobs, wf, fcalc, ysub;
  std::vector<std::string> scroll_lines;
  float tof_chi2 = 0;
  Fit_output_file ref, out, new_file;

  // The mouse selection: the line through the two background clicks and the first click's
  // pixel position; whether the parameter box is to take alpha, beta and eta from the
  // resolution file (at its first opening for a selection and after a new file only, so
  // that a box reopened after a fit keeps the refined values).
  float bkg_slope = 0, bkg_intercept = 0, first_pixel_x = 0, first_pixel_y = 0;
  bool resolution_defaults = false;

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

// Reads the fitting input file the user chooses (.PIK or .NEW) and refines each of its jobs;
// failure is set to 1 by a job that gives no result; click_on_ok false when nothing ran.
void tof_profile_fitting_start(int32_t& failure);
// Refines the job held in the state and writes its results.
void tof_profile_fitting(int32_t& failure);

// The box's starting values as the input file "old_pelvora_TOF.pik" (current directory).
void save_as_pelvora_tof_file();
// The refined input file stem_PF.new and the profile file stem_TOF.prf of a job.
void tof_output_files(int32_t n, std::span<const float> xx, std::span<const float> fobs, std::span<const float> fcalc);
// The report window of a job, with the derived widths also appended to the result table.
void tof_plv_output_window(float chi2, int32_t n, std::span<const float> fobs, std::span<const float> fcalc,
                           std::span<const float> wf);
// The fit's curves into the pattern slots and their plot files (failure 0: with the
// calculated and difference curves); a fit in progress at a cycle into slots 1-4.
void tof_fit_final_plot(std::span<const float> xx, std::span<const float> fobs, std::span<const float> fcalc, int32_t n,
                        int32_t failure);
void tof_plot_fit(int32_t cycle, int32_t n, std::span<const float> x, std::span<const float> yobs,
                  std::span<const float> ycalc);
// The mouse procedure of the selection (two background clicks, then one click a peak; a
// right click ends it), the fitting command it leads to, and the starting-parameter box.
int32_t tof_pelvora_proc(const kit::items::MouseEvent& event);
void tof_pelvora_procedure();
void tof_dialog_box_pelvora_parameters();

// The profile file of a data file: its name up to the last "." followed by "_TOF.prf".
std::string tof_profile_file_name(const std::string& fit_file_name);
// Decimals of the profile file's intensity columns for the largest observed intensity.
int32_t profile_decimals(float ymax);

}  // namespace tvm::tof_diffraction
