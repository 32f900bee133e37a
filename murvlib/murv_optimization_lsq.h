// Least squares: Marquardt fits of a point model (one step, two drivers, the cycle and result
// listings) and the single-precision Levenberg-Marquardt family (lmder, lmdif and their
// drivers, lmpar, qrfac, qrsolv, fdjac2) with the fits LM_Der and LM_Dif, which leave the
// normal matrix and its scaled inverse for the listings.
//
// Reals are single precision throughout, as the fits' results are compared to the last digit.
// Per-parameter arrays hold max_free_par elements and are indexed from 0 (parameter k is
// element k - 1); the module matrices are 809 x 809, column-major, and only their leading
// npvar x npvar block is meaningful after a fit.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "runtime/runtime.h"
#include "runtime/state_registry.h"

namespace murv {

inline constexpr int32_t max_free_par = 809;

// The conditions of a fit. A new record holds corrmax = 50 and zero or false elsewhere.
struct Lsq_Conditions {
  bool constr = false;   // restore free parameters whose relative change exceeds percent
  bool reached = false;  // the last fit converged
  int32_t corrmax = 50;  // correlations above this (per cent) are listed
  int32_t nfev = 0;      // not written by the module
  int32_t njev = 0;      // not written by the module
  int32_t icyc = 0;      // Marquardt cycles; model-call limit of the LM fits
  int32_t npvar = 0;     // number of free parameters (set by the fits)
  int32_t iw = 0;        // 1: weights become 1 / calculated value at each derivative pass
  int32_t nprint = 0;    // print interval of the LM cores
  float tol = 0.0f;      // tolerance of the LM fits
  float percent = 0.0f;  // relative-change limit (per cent) used when constr is true
};

// The parameters of a model: parameter k is element k - 1; code 0 fixed, else free.
struct Lsq_State_Vector {
  int32_t np = 0;
  std::array<float, max_free_par> pv{};
  std::array<float, max_free_par> spv{};
  std::array<float, max_free_par> dpv{};
  std::array<int32_t, max_free_par> code{};
  std::array<fio::FStr<40>, max_free_par> nampar{};
};

// The data of the record-based fit: arrays of at least nobs elements (element i - 1 is
// observation i).
struct Lsq_Data {
  int32_t nobs = 0;
  std::vector<float> x, y, w, yc;
};

// Module state of the last fit. reset() restores the start-up state.
struct Optimization_Lsq_State {
  bool lsq_err = false;
  fio::FStr<150> lsq_err_mess;
  fio::Array<float, 2> correl;    // (809, 809)
  fio::Array<float, 2> curv_mat;  // (809, 809)
  std::array<fio::FStr<25>, max_free_par> namfree{};
  std::array<float, max_free_par> pv_new{};
  std::array<float, max_free_par> pv_shift{};
  Lsq_State_Vector vs_work;  // the working copy of the state vector of the record-based step
  Optimization_Lsq_State() { reset(); }
  void reset();
};
inline Optimization_Lsq_State optimization_lsq_state;
inline const fio::Registered_State optimization_lsq_state_registration{"optimization_lsq_state", fio::State_Scope::Library, [] { optimization_lsq_state.reset(); }};

inline bool& lsq_err = optimization_lsq_state.lsq_err;
inline fio::FStr<150>& lsq_err_mess = optimization_lsq_state.lsq_err_mess;
inline fio::Array<float, 2>& correl = optimization_lsq_state.correl;
inline fio::Array<float, 2>& curv_mat = optimization_lsq_state.curv_mat;
inline std::array<fio::FStr<25>, max_free_par>& namfree = optimization_lsq_state.namfree;
inline std::array<float, max_free_par>& pv_new = optimization_lsq_state.pv_new;
inline std::array<float, max_free_par>& pv_shift = optimization_lsq_state.pv_shift;

// ==== Marquardt fits ===================================================================

// First-form point model: observation i (1-based), its abscissa, the calculated value (out),
// the free-parameter values a and, in the derivative pass only, deriv (npvar elements) to fill
// with d ycalc / d a(j).
using Point_Model_V1 = std::function<void(int32_t i, float xv, float& ycalc, std::span<const float> a,
                                          std::optional<std::span<float>> deriv)>;
// Second-form point model: the values are vs.pv; with with_derivatives present the routine
// fills vs.dpv(k) for every free parameter k.
using Point_Model_V2 = std::function<void(int32_t i, float xv, float& ycalc, Lsq_State_Vector& vs,
                                          std::optional<bool> with_derivatives)>;

// Sum of w (y - yc)^2 over the first n points divided by nfree; 0 for n <= 0.
float fchisq(int32_t nfree, int32_t n, std::span<const float> y, std::span<const float> w,
             std::span<const float> yc);

// Status codes of a Marquardt step.
inline constexpr int32_t ifail_done = 0;
inline constexpr int32_t ifail_no_acceptance = 1;
inline constexpr int32_t ifail_singular = 2;

// One Marquardt step on the free-parameter vector a (sa: standard deviations).
void curfit_v1(const Point_Model_V1& model, std::span<const float> x, std::span<const float> y,
               std::span<float> w, int32_t nobs, const Lsq_Conditions& c, std::span<float> a,
               std::span<float> sa, float& f_lambda, std::span<float> yc, float& chi2, int32_t& ifail,
               int32_t& ntrials);
// One Marquardt step on the state vector; fills pv_new, pv_shift and (accepted) vs.spv.
void curfit_v2(const Point_Model_V2& model, Lsq_Data& d, const Lsq_Conditions& c, Lsq_State_Vector& vs,
               float& f_lambda, float& chi2, int32_t& ifail, int32_t& ntrials);

// Whole fits. The listing goes to ipr; progress and end lines go to text when it is given
// (lines are blank-padded to their own length, never written past the last line), else to
// standard output.
void marquardt_fit_v1(const Point_Model_V1& model, std::span<const float> x, std::span<const float> y,
                      std::span<float> w, std::span<float> yc, int32_t nobs, Lsq_Conditions& c,
                      Lsq_State_Vector& vs, std::ostream& ipr, float& chi2,
                      std::optional<std::span<std::string>> text = std::nullopt);
void marquardt_fit_v2(const Point_Model_V2& model, Lsq_Data& d, Lsq_Conditions& c, Lsq_State_Vector& vs,
                      std::ostream& ipr, float& chi2, std::optional<std::span<std::string>> text = std::nullopt);

// Restores free parameters (a, sa in free-parameter order) that changed by more than
// c.percent per cent of their old value; fixed tells whether any was restored.
void box_constraints(std::span<float> a, std::span<float> sa, bool& fixed, const Lsq_Conditions& c,
                     const Lsq_State_Vector& vs);
// The parameter table of one cycle.
void output_cyc(int32_t cycle, std::ostream& ipr, float chi2, const Lsq_State_Vector& vs);

// Result listings (they turn correl into correlations in per cent). out_xy present: the
// file LM_fit.xy with observed and calculated values is written in the working directory.
void info_lsq_output(float chi2, float f_lambda, int32_t nobs, std::span<const float> x,
                     std::span<const float> y, std::span<const float> yc, std::span<const float> w,
                     std::ostream& ipr, const Lsq_Conditions& c, const Lsq_State_Vector& vs,
                     std::optional<bool> out_xy = std::nullopt);
void info_lsq_lm(float chi2, std::ostream& ipr, const Lsq_Conditions& c, const Lsq_State_Vector& vs);

// ==== Levenberg-Marquardt family =======================================================

// Model of lmder: iflag 1 residuals into fvec, 2 the Jacobian into fjac (m x n), 0 a place
// to print. A negative iflag on return stops the run.
using LM_Der_Function = std::function<void(int32_t m, int32_t n, std::span<const float> x, std::span<float> fvec,
                                           fio::MatrixView<float> fjac, int32_t& iflag)>;
// Model of lmdif: the residuals at x into fvec (iflag 1 or 2), iflag 0 a place to print.
using LM_Dif_Function =
    std::function<void(int32_t m, int32_t n, std::span<const float> x, std::span<float> fvec, int32_t& iflag)>;

// Machine constants of the single-precision cores.
inline constexpr float lm_epsmch = 1.1920929e-07f;
inline constexpr float lm_dwarf = 1.1754944e-38f;

// Forward-difference Jacobian of the residuals fvec at x (fjac m x n).
void fdjac2(const LM_Dif_Function& fcn, int32_t m, int32_t n, std::span<float> x, std::span<const float> fvec,
            fio::MatrixView<float> fjac, int32_t& iflag, float epsfcn);
// Least-squares solution of J x = b, D x = 0 on the pivoted QR factor in r (leading n x n).
void qrsolv(int32_t n, fio::MatrixView<float> r, std::span<const int32_t> ipvt, std::span<const float> diag,
            std::span<const float> qtb, std::span<float> x, std::span<float> sdiag);
// Householder QR of a (m x n) with optional column pivoting; ipvt is 1-based.
void qrfac(int32_t m, int32_t n, fio::MatrixView<float> a, bool pivot, std::span<int32_t> ipvt,
           std::span<float> rdiag, std::span<float> acnorm);
// Levenberg-Marquardt parameter for the step bound delta.
void lmpar(int32_t n, fio::MatrixView<float> r, std::span<const int32_t> ipvt, std::span<const float> diag,
           std::span<const float> qtb, float delta, float& par, std::span<float> x, std::span<float> sdiag);

void lmder(const LM_Der_Function& fcn, int32_t m, int32_t n, std::span<float> x, std::span<float> fvec,
           fio::MatrixView<float> fjac, float ftol, float xtol, float gtol, int32_t maxfev, int32_t mode,
           float factor, int32_t nprint, int32_t& info, int32_t& nfev, int32_t& njev, std::span<int32_t> ipvt);
void lmdif(const LM_Dif_Function& fcn, int32_t m, int32_t n, std::span<float> x, std::span<float> fvec,
           float ftol, float xtol, float gtol, int32_t maxfev, float epsfcn, int32_t mode, float factor,
           int32_t nprint, int32_t& info, int32_t& nfev, fio::MatrixView<float> fjac, std::span<int32_t> ipvt);
void lmder1(const LM_Der_Function& fcn, int32_t m, int32_t n, std::span<float> x, std::span<float> fvec,
            fio::MatrixView<float> fjac, float tol, int32_t nprint, int32_t& info, std::span<int32_t> ipvt);
void lmdif1(const LM_Dif_Function& fcn, int32_t m, int32_t n, std::span<float> x, std::span<float> fvec,
            float tol, int32_t nprint, int32_t& info, std::span<int32_t> ipvt);

// Fits of the free parameters of v by lmder / lmdif; chi2 the reduced chi-square, info_text
// the termination text (cut at its length), residuals the final residuals when given.
void LM_Der(const LM_Der_Function& fcn, int32_t m, Lsq_Conditions& c, Lsq_State_Vector& v, float& chi2,
            fio::CharSpan info_text, std::optional<std::span<float>> residuals = std::nullopt);
void LM_Dif(const LM_Dif_Function& fcn, int32_t m, Lsq_Conditions& c, Lsq_State_Vector& v, float& chi2,
            fio::CharSpan info_text, std::optional<std::span<float>> residuals = std::nullopt);

}  // namespace murv
