// Results of the run set-up: per-phase counts and modes, radiation per pattern, the
// convergence test chosen, and the cell matrices copied before the first cycle.
#pragma once

#include <cstdint>

#include "refinement/state/kv_limits.h"
#include "runtime/array.h"
#include "runtime/fstr.h"

namespace kv {

struct Setup_State {
  Vec<int32_t, NPHT> Refined_Atom_Count;  // refined parameters among a phase's atom codes
  // Distinct parameter numbers among the phase's atom, vector, domain and phase-slot codes.
  Vec<int32_t, NPHT> NPAR_PHASE;
  Vec<float, NPHT> Flip_Ratio;            // from Simulate_Flipping_Ratios (ratio)
  Vec<int32_t, NPHT> Cal_Mode_Phase;      // calculation mode per phase (pattern examined last)
  Vec<int32_t, NPATT> Cal_Mode_Patt;      // per pattern, 0-18 (Calc_Mode)
  Vec<float, NPHT> First_Site_Occ;        // first-site occupation factor
  // Per atom 1..Nat of the phase being listed: occ / (Mult / general multiplicity); the
  // composition turns it into the occupation relative to the first site.
  Vec<float, NATS> Site_Occ_Factor;
  // Covalent radius of each atom (run-wide number), set before the atom tables of phases whose
  // distances are computed (1.4 when the element is not found).
  Vec<float, NATS> Atom_Cov_Rad;
  Vec<int32_t, NPATT> Anom_Col;           // wavelength column 1-5 (0 other): radiation index
  Vec<int32_t, NPATT> Xray_Flag;          // pattern treated as X-ray
  bool Shift_Conv_Test = false;           // convergence on shifts (true) or on the Chi2 change
  // Cell matrices per phase, copied before the first cycle (Cart_To_Frac = Orth_Cr_Copy).
  Mat<float, 9, NPHT> Orth_Cr_Copy, Cr_Orth_Copy, Orth_Cr_Rows;
  // 1 when k is equivalent to -k; entry 0 the magnetic prepared mark (K_Equiv_Minus).
  Fixed<int32_t, 1, NPHT, 0, N_EQ> K_Equiv_Minus_K;
  // The numerical profile (.shp) has been read in this run (read once for all patterns).
  bool Shp_Read = false;
  // Extra background profiles (point, profile, pattern), sized by the largest NPTS and
  // Extra_Bkg_Count of the run when the first pattern needs them (zeros elsewhere).
  fio::Array<float, 3> Extra_Bkg_Profile;
  // Wavelengths of the fixed incident-spectrum histograms (point, pattern); the fluxes are in
  // BK. Grown when a later pattern's histogram is longer (W_HISTOGRAM).
  fio::Array<float, 2> HIST_LAMBDA;
  // The domain-contribution file (_mdom.hkl, unit 30): its column-header line, then the
  // domain-label line that the structure-factor code writes under (Mdom_Line).
  fio::FStr<512> Mdom_Line;

  void reset() { reset_record(*this); }
};
// The single instance, made on first use; inline, so the hot loops of the cycle reach it
// without a call.
inline Setup_State& setup() {
  static Setup_State s;
  return s;
}

// The magnetic prepared mark of a phase.
inline int32_t& Mag_Setup_Done(int32_t ph) { return setup().K_Equiv_Minus_K(ph, 0); }
// The orthonormal-to-crystal matrix copied for a phase.
inline float* Cart_To_Frac(int32_t ph) { return &setup().Orth_Cr_Copy(1, ph); }

}  // namespace kv
