// Refinement-code state of a run: automatic numbering, the refined count, the highest
// parameter number, and the per-phase flags that decoding the codewords derives.
// (Codes_Decoded, which outlives runs, is in Program_State, kv_state.h.) The routines that
// decode, number and constrain the codes are in codes/kv_codewords.h.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string_view>

#include "murvlib/murv_crystallographic_symmetry.h"  // Space_Group
#include "murvlib/murv_math_3d.h"                    // Vec3f
#include "refinement/state/kv_limits.h"

namespace kv {

// A codeword c: number n = trunc(|c| / 10) in single precision, multiplier m = |c| - 10 n with
// the sign of c. While codes are decoded the code arrays hold multipliers, the number arrays
// the numbers.
struct Code_State {
  bool Aut = false;           // automatic numbering (bit 0 of the control-file column)
  // Refined parameters: the highest number after numbering (Number_Of_Refined_Parameters,
  // NPAR, Nrefpar).
  int32_t Refined_Count = 0;
  int32_t Refined_Count_Line = 0;  // line of the control file that gives the count (0: none read)
  int32_t Maximum_Lcode = 0;  // highest number in use; not reset by the defaults
  Vec<bool, NPHT> Phase_Fixed;         // the phase contributes to no refined pattern (Phase_Unused)
  // 0 none; >= 1 N_t 2/3 or |Jbt| = 4; >= 2 nonzero atom slots 9-11; 3 N_t 4/5 (Atom_Par_Level).
  Vec<int32_t, NPHT> Aniso_Class;
  // No atomic parameter refined (No_Atom_Refined, Phase_Unrefined); only ever set true.
  Vec<bool, NPHT> No_Atom_Refinement;
  Vec<bool, NPHT> Cell_Set;        // Phase_Cell fixed by the first CELL_const without counter
  Vec<float, 6> Work_Cell;         // a, b, c, alpha, beta, gamma being constrained
  Mat<float, 3, 3> Cell_Metric;    // (1,1) A ... (1,2) F of the reciprocal metric
  Vec<int32_t, NPHT> Laue;         // Laue class 1-14, 0 otherwise
  float Refused_Code = 0;          // the last codeword refused beyond the parameter limit

  void reset() { reset_record(*this); }
};
// The single instance, made on first use; inline, so the hot loops of the cycle reach it
// without a call.
inline Code_State& codes() {
  static Code_State s;
  return s;
}

}  // namespace kv
