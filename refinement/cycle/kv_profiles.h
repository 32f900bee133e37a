// Peak shapes and the general constant-wavelength path of the refinement: the pseudo-Voigt
// width functions of Thompson, Cox and Hastings, the normalised profile functions (Npr 0-13)
// with their shape factor, the Pearson VII constants, the asymmetry functions, the
// reflection parameters and the profile of a point on the general constant-wavelength path,
// the Bragg and RF factors of every phase (with the intensity update of profile matching)
// and the direct cell with its deviations from the refined metric coefficients.
//
// Single precision throughout, as the cycles; the current peak is cycle().Peak and the
// per-phase shape values cycle().Shape_Now, Shape_Now_R and Pvii_Const (state/kv_cycle.h).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "refinement/state/kv_sfac.h"  // HklReal3, SfacOptions

namespace kv {

// ---- pseudo-Voigt width functions ------------------------------------------------------------

// Total FWHM H and mixing eta (floored at 1.0e-6) of the pseudo-Voigt of widths HG, HL.
void Pv_Fwhm_Eta(float hg, float hl, float& h, float& eta);
// dH/dHG, dH/dHL, deta/dHG, deta/dHL at the given H (not a recomputed one).
void Pv_Fwhm_Eta_Deriv(float hg, float hl, float h, float& dh_dhg, float& dh_dhl, float& deta_dhg,
                       float& deta_dhl);
// Mode 0: H and q = HL/H from HG, HL (eta too when given); mode 1: dH/dHG and dH/dHL from
// HG, HL, H when both are given; mode 2: deta/dq from q when given; any other mode: nothing.
void Pv_Width_Mode(int32_t mode, float hg, float hl, float& h, float& q, float* eta = nullptr,
                   float* dh_dhg = nullptr, float* dh_dhl = nullptr, float* deta_dq = nullptr);
// With x = ((t - tk)/H)^2: H times the unit-area pseudo-Voigt, minus its derivative by x, its
// derivative by eta; the pseudo-Voigt of peak height 1 and its derivative by eta.
float Pv_Profile_Value(float eta, float x);
float Pv_Profile_Slope(float eta, float x);
float Pv_Profile_Eta_Deriv(float x);
float Pv_Peak_Value(float eta, float x);
float Pv_Peak_Eta_Deriv(float x);
// The unit-area pseudo-Voigt of FWHM H at x as profile 5 gives it: the value, and, from the
// same exponential, its shape factor in dfac (left alone where the value is 0) and H times its
// derivative by eta in eta_deriv.
float pv_unit_profile(float eta, float x, float H, float& dfac, float& eta_deriv);
// The FWHMs of the Voigt function with the integral breadth of the pseudo-Voigt (H, eta).
void Pv_To_Voigt_Breadths(float h, float eta, float& hg, float& hl);

// ---- profile functions -----------------------------------------------------------------------

// The normalised profile npr of the phase cycle().Peak.Iph in pattern p at the squared reduced
// distance t; x_peak is read by the numerical profile (Npr 8) only. Sets Peak.Dfac (0 on
// entry) and, for Npr 7 and 12, the five derivatives of the peak block. An npr outside 0-13
// stops the run.
float Profile_Function(int32_t p, int32_t npr, float t, float x_peak);
// The same function under the name of the writers, which ignore Dfac.
inline float Profile_Value(int32_t p, int32_t npr, float t, float x_peak) { return Profile_Function(p, npr, t, x_peak); }

// Fills the seven Pearson VII constants of (Peak.Iph, p) from m = Shape_Now(Iph, p); m below
// 0.6 stops the run.
void Pearson_VII(int32_t p);
// The same for an explicit phase and exponent (the profile routines that set m per reflection).
void pearson_vii_constants(int32_t ph, int32_t p, float m);

// The asymmetry functions of the peak-asymmetry correction: Fa = 2z exp(-z^2), Fb = Fa (4z^2 - 3).
struct HermiteAsymTerms {
  float Fa = 0, Fb = 0;
};
HermiteAsymTerms Asym_Hermite_Terms(float z);

// ---- the general constant-wavelength path ------------------------------------------------------

// Widths, position, shape, structure factor, correction and stored derivatives of reflection
// k of pattern p, once per cycle before the first point it reaches; neg_g / neg_l are set
// when a negative squared Gaussian or a negative Lorentzian width was fixed.
void Reflection_Params_Cw(int32_t k, int32_t p, bool& neg_g, bool& neg_l);
// The calculated profile and derivatives of point i of pattern p at x, then the background
// derivatives, YC and the normal equations.
void Calc_Profile_Cw(int32_t& i, int32_t p, float x);
// The derivative of the unnormalised tripled pseudo-Voigt (Npr 4) of the current peak block:
// which 1 by eta, 2 pV(t+) - pV(t), 3 pV(t-) - pV(t), 4 by Dsplit.
float Tripled_Pv_Deriv(int32_t p, int32_t which);
// The Thompson-Cox-Hastings (Npr 7) distribution of one reflection's stored derivatives into
// DERIV: spec_pos the first row of a special reflection (0 for none), c the common factor,
// value the peak value, (fa, fb) the asymmetry functions, v the asymmetry factor; y_only
// restricts the size class to Y.
void Add_Tch_Derivatives(int32_t p, int32_t k, int32_t slot, int32_t spec_pos, float c, float value, float fa,
                         float fb, float v, bool y_only);
// The same for the axial-divergence pseudo-Voigt (Npr 12); A the asymmetry sum.
void Add_Axial_Pv_Derivatives(int32_t p, int32_t k, int32_t slot, float c, float value, float fa, float fb, float A,
                              float v);
// ---- one reflection at one point --------------------------------------------------------------
//
// What reflection k of pattern p adds at x, formed by the code of the point loop of its path
// (the shape set-up of the phase's profile function, the peak position, the asymmetry and
// the profile value): omega the profile value, asym the asymmetry factor, jlpc jLP CORR omega
// asym and value Scale FF jlpc, the term that enters YC. reached is false, and the rest zero,
// when the reflection adds nothing there: its phase does not contribute, it lies beyond the
// limiting sphere or (with the cut-off) x is further than Wdt widths from the peak. The
// writers of the end of the run call these, so what they write is what the cycles computed.
struct PeakContribution {
  bool reached = false;
  float omega = 0, asym = 1, jlpc = 0, value = 0;
};
PeakContribution cw_peak_contribution(int32_t k, int32_t p, float x, bool cutoff = true);
PeakContribution tof_peak_contribution(int32_t k, int32_t p, float x);
PeakContribution ed_peak_contribution(int32_t k, int32_t p, float x);

// ---- the fast and pseudo-Voigt paths ------------------------------------------------------------
//
// Calculation modes 1 and 5 take the fast path, 10 and above the pseudo-Voigt path. Both give
// what the general path gives for the phases those modes admit (nuclear or profile-matching
// phases of Npr 5, 7 or 12 without microstructure models; every phase Npr 7), with their own
// listing lines for a fixed negative width; the fast path stops at a profile function other
// than 5, 7 and 12.
void Reflection_Params_Cw_Fast(int32_t k, int32_t p, bool& neg_g, bool& neg_l);
void Calc_Profile_Cw_Fast(int32_t& i, int32_t p, float x);
void Reflection_Params_Pv(int32_t k, int32_t p, bool& neg_g, bool& neg_l);
void Calc_Profile_Pv(int32_t& i, int32_t p, float x);
// The structure-factor kernel of the fast path: the nuclear kernel of the kernel table.
void Sfac_Nuclear_Fast(const KernelCall& call, float& F2, const SfacOptions& options);

// ---- the time-of-flight path ----------------------------------------------------------------------
//
// Profiles 7 (pseudo-Voigt), 9 (back-to-back exponentials and pseudo-Voigt), 10 (the same with
// the epithermal-thermal crossover) and 13 (Ikeda-Carpenter and pseudo-Voigt); any other
// profile stops with " Illegal profile function request" at its first reflection. HALFG holds
// the Gaussian variance, REFS(r, 2) the variable part of the time of flight (profiles 7, 9, 13)
// or the whole of it (10), REFS(r, 5) and (r, 6) alpha and beta.
void Reflection_Params_Tof(int32_t r, int32_t p, bool& neg_g, bool& neg_l);
void Calc_Profile_Tof(int32_t& i, int32_t p, float x);
// The point loop of one time-of-flight pattern with the two routines above.
void Calc_Pattern_Tof(int32_t p, bool& neg_g, bool& neg_l);
// From the variance sigma2, the Lorentzian width gamma and the total FWHM H: dH/dHG, dH/dHL,
// deta/dsigma2, deta/dgamma and deta/dH (gamma held); 1 and zeros when gamma <= 0.001.
void Tof_Width_Derivatives(float sigma2, float gamma, float H, float& dh_dhg, float& dh_dhl, float& deta_dsig2,
                           float& deta_dgam, float& deta_dh);

// ---- the energy-dispersive path --------------------------------------------------------------------
//
// Energy E = Zero + StE1/d + StE2/d^2 + shift; profile 7 with its two widths, every other
// profile function with the Gaussian width alone. HALFG holds the Gaussian FWHM.
void Reflection_Params_Ed(int32_t r, int32_t p, bool& neg_g, bool& neg_l);
void Calc_Profile_Ed(int32_t& i, int32_t p, float x);
void Calc_Pattern_Ed(int32_t p, bool& neg_g, bool& neg_l);

// ---- R factors per phase ------------------------------------------------------------------------

// The Bragg and RF (or magnetic R) factors of every phase in every active pattern by the
// Rietveld partition of the observed counts; for |Jbt| 2 also the extracted intensities.
// listing bit 0 asks for the listing lines; aux goes to Sxtal_Statistics unchanged.
void Calc_Rfactors_Phase(int32_t listing, int32_t aux);

// ---- the direct cell ------------------------------------------------------------------------------

// The direct cell (a, b, c, alpha, beta, gamma) of the metric coefficients of phase ph in
// pattern p, with the covariance of the coefficients from the inverted normal matrix: the
// cell in cell_out, the six deviations in the first six words of work (6 x 6, column-major).
void Covariance_Profile_Params(int32_t p, float* work, float* cell_out, int32_t ph);
// The same conversion of six coefficients with the caller's covariance (6 x 6, column-major):
// on return values holds the cell and the first six words of cov the deviations, every
// variance multiplied by factor first.
void Direct_Cell_From_Metric(float* cov, float* values, float factor);

}  // namespace kv
