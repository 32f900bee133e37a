// Integrated data of a run: the observation statistics of each phase in each pattern (one store
// for integrated-intensity files and Laue data), the beam polarisations that hold for the whole
// run, the per-pattern values the integrated-intensity reader leaves (sin theta/lambda range,
// the saved bank angle) and the Laue tables with their correction records. The reflection rows
// themselves live in the refinement arrays (kv_arrays.h), from MaxREFLX down (kv_reflections.h).
#pragma once

#include <cstdint>

#include "refinement/state/kv_limits.h"
#include "runtime/array.h"
#include "runtime/fstr.h"
#include "runtime/path_text.h"

namespace kv {

struct Integrated_State {
  // ---- statistics per phase and pattern (16, 50) ----
  // Integrated reflections of the phase (NREF_Int, Nref_Int_Phase); rows from MaxREFLX down.
  // Not NREF (kv_reflections.h), which counts the generated and read lists.
  Mat<int32_t, NPHT, NPATT> NREF_PHASE;
  // Observations above the threshold: all, fundamental (ivk 0), satellite (Nobserv, _Fund, _Sat).
  Mat<int32_t, NPHT, NPATT> NOBS_PHASE, NOBS_FUND, NOBS_SAT;
  // Sums of the observed values (SumF2, _Fund, _Sat), of their square roots (SumF, ...) and of
  // the weighted squares (SumF2w, ...).
  Mat<float, NPHT, NPATT> SUM_IOBS, SUM_IOBS_FUND, SUM_IOBS_SAT;
  Mat<float, NPHT, NPATT> SUM_SQRT_IOBS, SUM_SQRT_IOBS_FUND, SUM_SQRT_IOBS_SAT;
  Mat<float, NPHT, NPATT> SUM_WIOBS2, SUM_WIOBS2_FUND, SUM_WIOBS2_SAT;
  // Sum of the variances while reading, their mean after it (MeanVariance); 0 without
  // observations.
  Mat<float, NPHT, NPATT> MEAN_VARIANCE;
  // Chi2 of the phase's integrated data in the last cycle (Chi2_Intens).
  Mat<float, NPHT, NPATT> CHI2_PHASE;
  // Flipping ratios: sums of R and of (R/sigma)^2.
  Mat<float, NPHT, NPATT> SumR, SumRw;

  // ---- run-wide ----
  // Beam polarisations of the flipping-ratio files and whether their reflection lines carry
  // nuclear values (Nuc_From_File): one set for the run, held from the first file that gave it.
  float polarp = 0, polarm = 0;
  int32_t iNuc = 0;
  bool Polar_Held = false;
  fio::PathText Polar_File;  // the file that gave the set (messages)
  float Max_Delta_Sigma = 0, Max_Delta_Sigma_Laue = 0;
  // The largest weighted difference of each phase in each pattern in its last report call (the
  // run-wide Max_Delta_Sigma holds the last phase's): the bad-reflection list's reference.
  Mat<float, NPHT, NPATT> Max_Delta_Sigma_Phase;

  // ---- per pattern ----
  Vec<float, NPATT> Smin_Pattern, Smax_Pattern;  // sin theta/lambda range of the reflections read
  Vec<uint8_t, NPATT> File_Name_Flag;           // the pattern's files were named for it
  // The bank angle (degrees) the control file gave a time-of-flight powder pattern, kept while
  // the run holds 2 sin theta_B in Two_Theta_Bank; the control-file writer writes this one.
  Vec<float, NPATT> TwoTheta_Bank_Saved;
  Vec<uint8_t, NPATT> TwoTheta_Bank_Held;

  // ---- Laue tables (lph numbers the phases of the Laue patterns, 1 .. LAUE_NPH) ----
  int32_t LAUE_NPH = 0;
  Vec<int32_t, NPHT> LAUE_NREF;           // generated reflections of phase ph
  Vec<int32_t, NPHT> LAUE_COLUMN;         // lph of phase ph, 0 when in no Laue pattern
  fio::Array<int32_t, 3> LAUE_HKL;        // (3, nmax, LAUE_NPH)
  fio::Array<float, 2> LAUE_STL;          // (nmax, LAUE_NPH) sin theta/lambda, ascending
  fio::Array<int32_t, 2> LAUE_IVK;        // (nmax, LAUE_NPH)
  fio::Array<uint8_t, 2> LAUE_USED;       // (nmax, LAUE_NPH) an observation is linked to it
  fio::Array<float, 2> LAUE_F2;           // (amax, LAUE_NPH)
  fio::Array<float, 2> LAUE_F2MAG;        // (amax, LAUE_NPH) the magnetic part of LAUE_F2
  // Correction records, one per observed reflection of a phase, and their count.
  fio::Array<float, 1> COR_LAMBDA, COR_FLUX, COR_ABS, COR_EFF, COR_EXT;
  fio::Array<int32_t, 2> COR_HKL;         // (3, records)
  int32_t LAUE_NCOR = 0;
  // Chebychev terms of the last spectrum evaluation (non-zero leading coefficients).
  int32_t Laue_Cheb_Count = 0;
  Vec<uint8_t, NPATT> LAUE_READ_DONE;     // the pattern's intensity files were read
  Vec<float, 100> LAUE_GRID;              // wavelength histogram of one pattern
  Vec<int32_t, 100> LAUE_HIST;

  void reset() { reset_record(*this); }
};
Integrated_State& integrated();

// The names the integrated-intensity code gives the statistics.
inline int32_t& NREF_Int(int32_t ph, int32_t p) { return integrated().NREF_PHASE(ph, p); }
inline int32_t& Nobserv(int32_t ph, int32_t p) { return integrated().NOBS_PHASE(ph, p); }
inline int32_t& Nobserv_Fund(int32_t ph, int32_t p) { return integrated().NOBS_FUND(ph, p); }
inline int32_t& Nobserv_Sat(int32_t ph, int32_t p) { return integrated().NOBS_SAT(ph, p); }
inline float& SumF2(int32_t ph, int32_t p) { return integrated().SUM_IOBS(ph, p); }
inline float& SumF2_Fund(int32_t ph, int32_t p) { return integrated().SUM_IOBS_FUND(ph, p); }
inline float& SumF2_Sat(int32_t ph, int32_t p) { return integrated().SUM_IOBS_SAT(ph, p); }
inline float& SumF(int32_t ph, int32_t p) { return integrated().SUM_SQRT_IOBS(ph, p); }
inline float& SumF_Fund(int32_t ph, int32_t p) { return integrated().SUM_SQRT_IOBS_FUND(ph, p); }
inline float& SumF_Sat(int32_t ph, int32_t p) { return integrated().SUM_SQRT_IOBS_SAT(ph, p); }
inline float& SumF2w(int32_t ph, int32_t p) { return integrated().SUM_WIOBS2(ph, p); }
inline float& SumF2w_Fund(int32_t ph, int32_t p) { return integrated().SUM_WIOBS2_FUND(ph, p); }
inline float& SumF2w_Sat(int32_t ph, int32_t p) { return integrated().SUM_WIOBS2_SAT(ph, p); }
inline float& MeanVariance(int32_t ph, int32_t p) { return integrated().MEAN_VARIANCE(ph, p); }
inline float& Chi2_Intens(int32_t ph, int32_t p) { return integrated().CHI2_PHASE(ph, p); }

// The bank angle the control-file writer puts on pattern p's line: the one the control file
// gave, also while the run holds 2 sin theta_B in its place.
float bank_angle_to_write(int32_t p);

}  // namespace kv
