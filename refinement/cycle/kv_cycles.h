// The least-squares cycles of a refinement job: the cycle driver, the normal equations and
// their solution (listings, completion, inversion, covariance, damping, convergence ratio),
// the background models and the background of a point, the reflections that reach each
// point and the point loop, the last steps of a computed point (background derivatives,
// weight, accumulation) and the reliability factors of a pattern. The state is in
// state/kv_cycle.h; the profile paths, the integrated data, the restraints, the results
// listing and the scene writer are other modules, reached through cycle_links().
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace kv {

// ---- the routines of other modules -----------------------------------------------------------

// A reflection-parameter routine: (reflection, pattern, negative-Gaussian flag, negative-
// Lorentzian flag); it sets a flag when it had to replace a negative squared width.
using ReflectionParamsFn = std::function<void(int32_t r, int32_t p, bool& neg_g, bool& neg_l)>;
// A profile routine: (point in/out, pattern, x). It sums the point's reflections into yc and
// DERIV and ends with point_background_and_lsq; the loop continues after the point it leaves.
using CalcProfileFn = std::function<void(int32_t& i, int32_t p, float x)>;

struct CycleLinks {
  // The profile paths: general constant wavelength, fast constant wavelength, pseudo-Voigt,
  // time of flight and energy dispersive.
  ReflectionParamsFn Reflection_Params_Cw, Reflection_Params_Cw_Fast, Reflection_Params_Pv,
      Reflection_Params_Tof, Reflection_Params_Ed;
  CalcProfileFn Calc_Profile_Cw, Calc_Profile_Cw_Fast, Calc_Profile_Pv, Calc_Profile_Tof, Calc_Profile_Ed;
  // Integrated data: the single-crystal data kind of a pattern
  // (2 flipping ratios); the routines that add them to the normal equations (pattern, NPAR);
  // the simulations; the statistics (pattern, phase, mode, cycle or aux) and the stored Chi2
  // of a phase's integrated data in a pattern.
  std::function<int32_t(int32_t p)> Sxtal_Data_Kind;
  std::function<void(int32_t p, int32_t npar)> Laue_Intensities_Lsq, Laue_Intensities_Lsq_Dom,
      Sxtal_Intensities_Lsq, Sxtal_Intensities_Lsq_Dom;
  std::function<void(int32_t p)> Simulate_Flipping_Ratios, Simulate_Sxtal_Intensities;
  std::function<void(int32_t p, int32_t ph, int32_t mode, int32_t aux)> Laue_Statistics, Sxtal_Statistics;
  std::function<float(int32_t p, int32_t ph)> Chi2_Integrated;
  // The restraints, weighted by the Chi2 of the cycle.
  std::function<void(float chi2)> Apply_Soft_Restraints, Apply_Linear_Restraints;
  // The results of a cycle: lists it and applies the shifts in VX (marker 0, or 123 on the
  // final pass).
  std::function<void(int32_t cycle, int32_t marker)> Write_Refinement_Results;
  // The scene file of a phase on an open stream: (phase, atom offset, stream, mark).
  std::function<void(int32_t phase, int32_t offset, std::ostream& out, int32_t mark)> Write_Studio_File;
  // The value at point i of the pattern's extra background profile k (read with the data).
  std::function<float(int32_t i, int32_t k, int32_t p)> Background_Profile;
};
CycleLinks& cycle_links();

// ---- normal equations and their solution -------------------------------------------------------

// Adds one observation to the normal equations: g_m = DERIV(m) w W, VX(m) += (yo - yc) g_m,
// RJAC(m, k) += DERIV(k) g_m for m <= k <= n (upper triangle), in single precision.
void accumulate_observation(int32_t n, float w, float W, float yo_minus_yc);
// The same with the derivatives d[0..n-1] of an observation in place of DERIV.
void accumulate_observation(int32_t n, const float* d, float w, float W, float yo_minus_yc);
// While one is open (on this thread), accumulate_observation adds to VX at once and keeps the matrix
// terms of up to 16 observations, added column by column when 16 wait, when the parameter
// count changes and when the last batch closes: RJAC ends the same to the bit, but holds the
// waiting terms only after the close. The point loop of a pattern holds one.
class Observation_Batch {
 public:
  Observation_Batch();
  ~Observation_Batch();
  Observation_Batch(const Observation_Batch&) = delete;
  Observation_Batch& operator=(const Observation_Batch&) = delete;
};

// The matrix listings of Mat 3 (before the linear restraints: before_restraints true) and
// Mat 2 / Mat 3 after them, to the listing.
void list_normal_matrix(int32_t cycle, int32_t npar, bool before_restraints);
// Copies the upper triangle into the lower one and checks the diagonal. False, with the
// parameter's report and the box, when an element is below 1.0e-30.
bool complete_normal_matrix(int32_t npar);
// Replaces RJAC(1..n, 1..n) by its inverse and VX by the solution (double precision, row
// scaling, partial pivoting); stores the condition estimate. A pivot below 1.0e-37 stops the
// program after its report.
void solve_normal_equations(int32_t n);
// The same on explicit arguments (leading dimension of the matrix given by the array).
void Invert_Normal_Matrix(float* matrix, int32_t ld, float* vector, int32_t n, float& cond);
// RJAC(1..n, 1..n) times max(1, chi2).
void scale_covariance(int32_t n, float chi2);
// Halves the shifts that change sign against a previous shift at least 0.75 times as large;
// a previous shift of 0 means none. prev holds n values.
void damp_shifts(int32_t n, std::vector<float>& prev);
// The largest ratio shift / max(sqrt|RJAC(i,i)| Eps, 1.0e-7), its parameter (0 for n = 0).
struct ConvergenceRatio {
  float ratio = 0;     // signed
  int32_t param = 0;
};
ConvergenceRatio shift_convergence_ratio(int32_t n, float eps);
// " Conv. not yet reached -> [Max] Shift(name)/(eps*Sigma)=value abs> 1".
std::string convergence_message(const ConvergenceRatio& c);

// ---- backgrounds ----------------------------------------------------------------------------

// BK(1..npts, p) from the pattern's background model (interpolation, Chebyshev, cosine,
// polynomial with the Debye-like terms).
void compute_background(int32_t p);
// The background of point i of pattern p: BK(i, p), or for a background read from a file
// (Nba = +1) its transformed value.
float Background_At_Point(int32_t i, int32_t p);

// The Fourier-filtered background of a pattern with Nba -2, after a cycle's results: the
// residual Y - YC - BK (zero in the excluded regions) low-pass filtered and added to BK; L the
// length of the work array (the transform must fit it, or the run stops).
void Fourier_Filter_Background(int32_t p, int32_t L);
// Filters a(1..l) in place: m data values followed by zeros, window w in points; l2 unused.
// The transforms are Murvlib's radix-2 real transform (murvlib/fourier_fft.h).
void Fft_Lowpass_Filter(float* a, int32_t m, float w, int32_t l2, int32_t l);

// ---- restraints ---------------------------------------------------------------------------------

// The soft distance and angle restraints of every phase and the linear restraints, added to
// the normal equations with the weight chi2/sigma^2; the calculated values go to the restraint
// records, the statistics to cycle().
void Apply_Soft_Restraints(float chi2);
void Apply_Linear_Restraints(float chi2);

// ---- reflections per point and the point loop ----------------------------------------------------

// Fills KR(1..npts, p) from the reflection windows and the excluded regions and checks the
// set: excessive overlap, no reflection, unusable asymmetry or preferred orientation stop.
void Order_Reflections_Points(int32_t p, int32_t npts);
// The point loop of a pattern with the routines of one path.
void point_loop(int32_t p, const ReflectionParamsFn& params, const CalcProfileFn& profile, bool& neg_g,
                bool& neg_l);
// The point loop of the constant-wavelength path that the pattern's calculation mode chooses.
void Profile_Path_Dispatch(int32_t p, bool& neg_g, bool& neg_l);

// The last steps of a computed point: the background derivatives added to DERIV, YC(i, p) =
// yc, and for |Job| < 2 the weighted point added to the normal equations.
void point_background_and_lsq(int32_t i, int32_t p, float x, float yc);
// The weight 1/sigma^2 of point i by the pattern's scheme Iwg, yt the total calculated value
// (scheme 1 rewrites VAR(i, p)).
float point_weight(int32_t i, int32_t p, float yo, float yt);

// ---- reliability factors ---------------------------------------------------------------------

void Scor_Factor(int32_t p, int32_t cycle, int32_t marker);
void Rfactor_Stats_Pattern(int32_t p);
// listing, summary: whether to write those; method: the pattern's "L.S." or "M.L.".
void Write_Reliability_Factors(int32_t p, bool listing, bool summary, int32_t cycle, std::string_view method);

// ---- the driver -------------------------------------------------------------------------------

// Runs the cycles of one job; ierr 0 after a normal end, 1 after divergence or a zero
// diagonal element.
void Refinement_Cycles(int32_t& ierr, int32_t npar);

}  // namespace kv
