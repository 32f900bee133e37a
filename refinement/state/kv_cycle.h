// State of the least-squares cycles: the global and per-pattern Chi2 of the last cycle, the
// cycle number, the condition estimate of the last solution, the per-pattern point counters,
// the current peak that the profile routines describe to the profile function, the per-phase
// shape values, the background search positions and flags, the negative-width warnings and
// the reliability sums and factors of every pattern.
#pragma once

#include <cstdint>

#include "refinement/state/kv_limits.h"

namespace kv {

// The current peak: every caller of the profile function fills it before the call.
struct Peak_Block {
  int32_t Iph = 0;         // phase of the reflection
  bool Use_Asym = false;   // the axial-divergence asymmetry acts
  float Delta = 0;         // x - peak position
  float Hw = 0, Hw_R = 0;  // FWHM, right-side FWHM of the split pseudo-Voigt
  float Dfac = 0, Wx = 0, Wy = 0, Dsplit = 0;
  float S_L = 0, D_L = 0;  // axial-divergence parameters
  float X_Point = 0, X_Peak = 0;
  float dPdT = 0, dPdG = 0, dPdE = 0, dPdS = 0, dPdD = 0;  // position, width, shape, S_L, D_L
  float Tof_1 = 0, Tof_2 = 0, Tof_3 = 0, Tof_4 = 0, Tof_5 = 0, Tof_6 = 0;
};

// The reliability sums and factors of one point set of a pattern: every point outside the
// excluded regions, or only the points with Bragg contributions.
struct ReliabilitySet {
  int32_t N = 0;          // points of the set (Nin, or Nc for the Bragg set)
  float Sum_Ydif = 0;     // sum |yo - yt|
  float Sum_Yobs = 0, Sum_Ycal = 0, Sum_Ynet = 0;
  float Residual = 0;     // S = sum w (yo - yt)^2
  float Sum_wYobs2 = 0, Sum_wYnet2 = 0;
  float X_Term = 0;       // (sum 1/yt) / 6
  float Deviance = 0;     // 2 sum [yo ln|yo/yt| - (yo - yt)]
  float DW_Num = 0;       // sum (e_i - e_i-1)^2 of the Durbin-Watson statistic
  float DW = 0;           // Durbin-Watson statistic
  float Rp = 0, Rwp = 0;  // conventional R factors
  float Rp_B = 0, Rwp_B = 0;  // background-corrected Rp', Rwp'
  int32_t Dof = 0;        // f = N - (NPAR div NPATT)
  float Rexp = 0, Chi2 = 0, Rexp_B = 0, Chi2_B = 0;
  float Dev_Star = 0;     // Dev / (f + X)
  float Q_D = 0;          // expected Durbin-Watson value
  float N_Sigma = 0;      // (Chi2 - 1) sqrt(f / 2)
};

struct PatternReliability {
  ReliabilitySet All, Bragg;
  float Scor = 0;         // correlated-residuals factor of the last cycle that computed it
};

struct Cycle_State {
  float Chi2_Global = 0;            // reduced Chi2 of the last cycle ("Chi2")
  Vec<float, NPATT> Chi2_Pattern;   // a pattern's Chi2 of the last cycle
  float S2_Sum = 0;                 // sum of W_PAT(p) S(p)
  float LR_Sum = 0;                 // Chi2 x sum W (Vobs - Vcal)^2 of the linear restraints
  // The soft distance and angle restraints of each phase as the restraint routine left them:
  // the restraints in the sum, sum W (obs - calc)^2 over that number, and the r.m.s. misfit
  // (the calculated values are in the restraint records of the model).
  Vec<int32_t, NPHT> Dist_Restr_N, Ang_Restr_N;
  Vec<float, NPHT> Dist_Restr_Mean, Dist_Restr_Rms, Ang_Restr_Mean, Ang_Restr_Rms;
  // The moment restraints likewise: number used, sum W (Mobs - Mcal)^2 over it, r.m.s. misfit.
  Vec<int32_t, NPHT> Mag_Restr_N;
  Vec<float, NPHT> Mag_Restr_Sum, Mag_Restr_Rms;
  int32_t Icyc = 0;                 // current cycle, 1 the first (ICYCLE)
  float Condition_Estimate = 0;     // of the last solution of the normal equations
  // Points reached by a reflection (excluded regions aside) and points with reflections
  // (the observations of the pattern's Chi2); the reflections of the point being computed.
  Vec<int32_t, NPATT> Nin, Nc, Cur_First, Cur_Last;
  Vec<float, NPATT> S_Pattern;      // S(p), the weighted residual sum of Scor_Factor
  Peak_Block Peak;
  Mat<float, NPHT, NPATT> Shape_Now, Shape_Now_R;  // eta or m of the current reflection
  Fixed<float, 1, 7, 1, NPHT, 1, NPATT> Pvii_Const;  // Pearson VII constants
  // The factor that turns a d-spacing into the wavelength in the Ikeda-Carpenter profile
  // (Npr 13), set by the time-of-flight path per pattern.
  Vec<float, NPATT> Ikeda_Carpenter_Factor;
  // Background search per pattern: 1 the interval of the interpolated background's
  // derivatives, 2 the point index of their previous call.
  Mat<int32_t, 2, NPATT> Bkg_Search;
  Vec<bool, NPATT> Bkg_Recompute;   // the background is recomputed each cycle
  Vec<bool, NPATT> Bkg_From_File;   // Nba = +1: the profile routines add the file terms
  Vec<bool, 2> Negative_Width;      // negative squared Gaussian (1) or Lorentzian (2) width
  Vec<PatternReliability, NPATT> Reliability;
  // Rexp' of both point sets as Write_Reliability_Factors stored it, for the summaries.
  Vec<float, NPATT> Rexp_B_All, Rexp_B_Bragg;

  void reset() { reset_record(*this); }
};
Cycle_State& cycle();

}  // namespace kv
