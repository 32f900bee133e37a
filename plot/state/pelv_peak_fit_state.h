// The inputs and the least-squares state of the peak fits (peak_fit/pelv_peak_fit.h).
// Each record has reset() and one instance, registered with the runtime's state registry, so
// that fio::reset_states(fio::State_Scope::Program) puts it back.
#pragma once

#include <array>
#include <cstdint>

#include "murvlib/murv_optimization_lsq.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "runtime/fstr.h"
#include "runtime/state_registry.h"

namespace pelv {

inline constexpr int32_t Max_Fit_Peaks = 100;

// One peak picked for the fit. shape1..shape4 mean, for constant wavelength: x of the left
// half-maximum point, y of the half-maximum level, the measured FWHM, the shift of eta; for
// time of flight: the shifts of sigma, alpha, beta and eta. ref holds the refinement flags of
// the dialog's peak row in column order.
struct Fit_Peak {
  fio::FStr<10> label;
  float pos = 0, inten = 0;
  bool picked = false;
  float shape1 = 0, shape2 = 0, shape3 = 0, shape4 = 0;
  bool width_known = false;
  int32_t use = 0;
  std::array<int32_t, 6> ref{};
  friend bool operator==(const Fit_Peak&, const Fit_Peak&) = default;
};

// An end of the fitting range: the fit uses the points strictly between the two x values.
struct Fit_Range_Point {
  float x = 0, y = 0;
  bool selected = false;
  friend bool operator==(const Fit_Range_Point&, const Fit_Range_Point&) = default;
};

// The profile-fitting list and the fit's start values kept between runs. Emptied by
// Clear_Peak_Lists: the cycles to 30 and every other value and flag to 0.
struct Fit_State {
  One_Based<Fit_Peak, Max_Fit_Peaks> fit_peaks;
  int32_t n_fit_peaks = 0;
  One_Based<Fit_Range_Point, 2> bck_line;  // 1 the lower x limit, 2 the upper one
  int32_t fit_cycles = 30;
  int32_t bck_ref1 = 0, bck_ref2 = 0;
  float tof_dtt1 = 0;
  float lambda1 = 0, lambda2 = 0, ratio = 0;
  int32_t ratio_ref = 0;
  float s_l = 0, d_l = 0;
  int32_t s_l_ref = 0, d_l_ref = 0;
  std::array<float, 6> glb{};
  std::array<int32_t, 6> glb_ref{};
  bool make_irf = false, make_ipc = false;
  float lambda_ratio = 0;
  int32_t n_bck = 0;
  std::array<float, 2> bck_x{};
  friend bool operator==(const Fit_State&, const Fit_State&) = default;
  void reset() { *this = Fit_State{}; }
};
inline Fit_State fit_state;
inline const fio::Registered_State fit_state_registration{"pelv_fit_state", fio::State_Scope::Program,
                                                          [] { fit_state.reset(); }};

// The instrumental resolution file as Load_IRF_File last read it; emptied at each call.
struct Fit_IRF_Record {
  int32_t jobt_given = 0, prof_given = 0, geom_given = 0, thrg_given = 0, rows_given = 0, wave_given = 0,
          cthm_given = 0, rkk_given = 0, asym_given = 0, tofrg_given = 0, sigma_given = 0, d2tot_given = 0,
          alfbe_given = 0, alfbt_given = 0, twoth_given = 0, d2tof_given = 0, gamma_given = 0;
  fio::FStr<150> irf_title;
  int32_t ireso = 0;
  int32_t job_type = 0;      // 1 XR, 2 XRC, 3 NEUT, 4 NEUC, 5 TOF, 6 TOFC
  int32_t prof_number = 0;
  int32_t geometry = 0;      // 1 BRAG, 2 DEBY, 3 SYNC, 4 DSP, 5 TRMB, 6 TRMF
  int32_t single_value = 0;  // a data line of exactly one number
  int32_t row_count = 0;     // six-number rows stored (at most 2)
  float geometry_value = 0, cthm = 0, rkk = 0, twoth = 0;
  std::array<float, 2> asym{}, d2tof{};
  std::array<float, 3> prof_values{}, x_range{}, wave{}, sigma{}, gamma{};
  std::array<float, 4> d2tot{}, alfbe{}, alfbt{};
  std::array<std::array<float, 6>, 2> rows{};
  void reset() { *this = Fit_IRF_Record{}; }
};
inline Fit_IRF_Record fit_irf;
inline const fio::Registered_State fit_irf_registration{"pelv_fit_irf", fio::State_Scope::Program,
                                                        [] { fit_irf.reset(); }};

// The least-squares side of a peak fit: the conditions and the parameter list the dialogs
// build (cycles = icyc, n_free = npvar, corr_limit = corrmax; n_par = np, par_value = pv,
// par_sd = spv, par_refine = code, par_name = nampar), the chi-square of the last fit, and
// the per-peak quantities the models rebuild at the first point of each evaluation.
struct Peak_Fit_State {
  murv::Lsq_Conditions fit_conditions;
  murv::Lsq_State_Vector fit_parameters;
  float fit_chi2 = 0;
  std::array<float, murv::max_free_par> cur{}, dcur{};  // parameter k is element k - 1
  int32_t first_peak_par = 0;
  int32_t n_model_peaks = 0;
  bool prof_asym_on = false;
  // Constant wavelength, per used peak: the K-alpha1 and K-alpha2 components, the 2theta
  // derivative of K-alpha2 and the width factors with respect to U, V, W and Z.
  std::array<float, Max_Fit_Peaks> h1{}, eta1{}, i1{}, tt2{}, h2{}, eta2{}, i2{}, dtt2{};
  std::array<std::array<float, 4>, Max_Fit_Peaks> dh1{}, dh2{};
  // Time of flight, per used peak: the Gaussian variance, the intensity and the variance's
  // factors for sig2, sig1 and sig0.
  std::array<float, Max_Fit_Peaks> var_j{}, inten_j{}, f4{}, f2{}, f0{};
  void reset() { *this = Peak_Fit_State{}; }
};
inline Peak_Fit_State peak_fit;
inline const fio::Registered_State peak_fit_registration{"pelv_peak_fit", fio::State_Scope::Program,
                                                         [] { peak_fit.reset(); }};

}  // namespace pelv
