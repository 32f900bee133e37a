// The analysis of a refinement, once per powder pattern at the end of a least-squares run:
// where the reflections lie, how far the profile residuals exceed counting noise, how many
// reflections the data resolve against the number of refined parameters, how the refined
// parameters split into global, profile and intensity-affecting ones, which parameters drive
// slots of different kinds, the SCOR factors by four formulas and a short verdict. It goes to
// the summary listing (unit 8) and, when Rpa is positive, a few records to the .rpa file
// (unit 2). Nothing in the refinement state changes; the random generator is reseeded.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "refinement/state/kv_limits.h"

namespace kv {

// lo <= x <= hi, both ends included.
constexpr bool In_Closed_Range(float x, float lo, float hi) { return lo <= x && x <= hi; }

// Parameter classes of the analysis.
inline constexpr int32_t Class_None = 0, Class_Global = 1, Class_Profile = 2, Class_Vector = 3,
                         Class_Intensity = 4;

// What the analysis found for one pattern; the listing is written from it. Arrays of three
// hold the levels p = 1, 1/2, 1/4 in that order; per-phase arrays are indexed by phase.
struct AnalysisFigures {
  Vec<float, NPHT> X;                    // phase fractions of the observed intensity
  float Average_Bragg_R = 0, Average_RF = 0;
  float Expected_Rp = 0, Expected_cRp = 0, Simulated_Residual = 0;
  std::array<float, 4> Region_Sums{};   // sum (Yobs - Ycalc) over the four quarters
  std::vector<int32_t> Class;            // per refined parameter 1..Np (index 0 unused)
  std::vector<int32_t> Appearances, Other_Kind;
  int32_t N_Global = 0, N_Profile = 0, N_Intensity = 0;
  bool Preferred_Orientation = false;
  Vec<int32_t, NPHT> Nintdp, Nprofp, Nref;
  Mat<float, NPHT, 3> Enref;
  std::array<float, 3> E{};
  int32_t N_Counted = 0;
  float First_Position = 0, Last_Position = 0;
  float Mean_Fwhm = 0, Mean_Step = 0, Fwhm_Step = 0;
  Vec<float, NPHT> Min_Fwhm, Sharp_Position;
  // Per phase of the indicators (contributing, Irf not 4).
  Vec<float, NPHT> Q, DQ, Delta, Dd_d;
  Mat<float, NPHT, 3> Dof, Chi2_Int, Scor_Modified;
  std::array<float, 3> Scott{}, Scor_Expected{};
  float Scor_Berar = 0, Scor_Pawley = 0;
  int32_t Scott_K = 0;
  int32_t Warnings = 0;                  // W of the verdict
  int32_t Verdict_A = 0, Verdict_B = 0;
};

// The analysis of `pattern`. chi2_int, bragg_r, rf: per phase the integrated chi-square sum,
// the Bragg R and the RF factor (percent) of its reflections; sum_iobs: per phase the sum of
// the observed intensities, replaced by the phase fractions. Writes to units 8 and 2.
void Analysis_Of_Refinement(int32_t pattern, int32_t nph, int32_t np, const Vec<float, NPHT>& chi2_int,
                            const Vec<float, NPHT>& bragg_r, const Vec<float, NPHT>& rf, Vec<float, NPHT>& sum_iobs);
// The same, writing the summary lines to `sum` and the .rpa records to `rpa` (none when null),
// and returning the figures.
AnalysisFigures Analysis_Of_Refinement(std::ostream& sum, std::ostream* rpa, int32_t pattern, int32_t nph, int32_t np,
                                        const Vec<float, NPHT>& chi2_int, const Vec<float, NPHT>& bragg_r,
                                        const Vec<float, NPHT>& rf, Vec<float, NPHT>& sum_iobs);

}  // namespace kv
