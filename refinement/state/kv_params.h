// The five parameter families of the refinement: values, codes (codewords, or multipliers
// while the codes are decoded) and parameter numbers of atoms, propagation vectors, phase
// slots and global slots (the domain family lives in the domain sets, kv_model.h), with the
// named slots of each.
#pragma once

#include <cstdint>

#include "refinement/state/kv_limits.h"
#include "runtime/array.h"

namespace kv {

// ---- named slots ---------------------------------------------------------------------------

// Atom slots (atom, slot).
inline constexpr int32_t AS_X = 1, AS_Y = 2, AS_Z = 3, AS_Biso = 4, AS_Occ = 5;
inline constexpr int32_t AS_Beta11 = 13, AS_Beta22 = 14, AS_Beta33 = 15, AS_Beta12 = 16, AS_Beta13 = 17,
                         AS_Beta23 = 18;
// Phase slots (phase, slot, pattern).
inline constexpr int32_t PS_Scale = 1, PS_U = 3, PS_V = 4, PS_W = 5;
inline constexpr int32_t PS_Cell_A = 6, PS_Cell_B = 7, PS_Cell_C = 8, PS_Cell_D = 9, PS_Cell_E = 10,
                         PS_Cell_F = 11;
inline constexpr int32_t PS_Asy1 = 14, PS_X = 15, PS_Y = 16, PS_Shape1 = 17, PS_GauSiz = 34;
inline constexpr int32_t PS_Shift2 = 39;     // also the chiral fraction
inline constexpr int32_t PS_Further = 97;    // further parameters at 97 + a
// Global slots (slot, pattern).
inline constexpr int32_t GS_Zero = 1, GS_SyCos = 2, GS_SySin = 3, GS_Zerot = 4, GS_Dtt1t = 5, GS_Dtt2t = 6,
                         GS_Xcross = 7, GS_Width = 8, GS_Lambda = 9, GS_P0 = 10, GS_Cp = 11, GS_Tau = 12,
                         GS_Ratio = 13, GS_Background = 14, GS_Extra_Background = 291;
inline constexpr int32_t GS_Dtt1 = 2, GS_Dtt2 = 3;  // time of flight: the slots of SyCos, SySin
// The control file's index j = -12 .. 287 of the global coefficients as a slot.
constexpr int32_t coeff_slot(int32_t j) { return j + 13; }

// ---- the families ------------------------------------------------------------------------------

struct Param_State {
  // Atoms (atom, slot); atom i of phase p is the earlier phases' Nat + i.
  // Other names xl / xl_code, XL, Atom_Par / Atom_Code, Atom_Param / Atom_Mult / Atom_ParNum.
  fio::Array<float, 2> Atom_Values, Atom_Codes;
  fio::Array<int32_t, 2> Atom_Numbers;
  // Propagation vectors (phase, vector, component) (Kvec_Param / Kvec_Mult / Kvec_ParNum).
  fio::Array<float, 3> Kvec_Values, Kvec_Codes;
  fio::Array<int32_t, 3> Kvec_Numbers;
  // Phase slots (phase, slot, pattern) (PHASE_PAR / Phase_Par_B / PHASE_PAR_CODE = numbers,
  // Prof_Param / Prof_Mult / Prof_ParNum).
  fio::Array<float, 3> Phase_Values, Phase_Codes;
  fio::Array<int32_t, 3> Phase_Numbers;
  // Global slots (slot, pattern) (Pattern_Coeff / Pattern_Coeff_Code through coeff_slot,
  // Pattern_Param / Pattern_Code, PATTERN_PAR / PATTERN_PAR_CODE = numbers).
  fio::Array<float, 2> Global_Values, Global_Codes;
  fio::Array<int32_t, 2> Global_Numbers;
  // Last ordinary phase slot, 97 + Furth (Next_Phase_Slot, Spec_Ref_Base); special reflections
  // follow it.
  Vec<int32_t, NPHT> Last_Slot;

  Param_State();
  // Every family zero, Last_Slot 0.
  void reset();
};
// The single instance, made on first use; inline, so the hot loops of the cycle reach it
// without a call.
inline Param_State& params() {
  static Param_State s;
  return s;
}

// Mode amplitude a of a phase: the further-parameter slot 97 + a of pattern 1.
inline float& Mode_Amp(int32_t ph, int32_t a) { return params().Phase_Values(ph, PS_Further + a, 1); }
// Its multiplier and parameter number (0 when fixed).
inline float& Mode_Mult(int32_t ph, int32_t a) { return params().Phase_Codes(ph, PS_Further + a, 1); }
inline int32_t& Mode_ParNum(int32_t ph, int32_t a) { return params().Phase_Numbers(ph, PS_Further + a, 1); }

}  // namespace kv
