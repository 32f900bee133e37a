// The reflection lists of a run: the code word of a reflection (one codec for every producer
// and reader), where the rows of each phase and of integrated data lie in a pattern's
// per-reflection arrays (kv_arrays.h), the reflection counts per phase and pattern, and the
// half-width coefficients the run set-up copies into each pattern before generation.
#pragma once

#include <array>
#include <cstdint>

#include "refinement/state/kv_limits.h"

namespace kv {

// ---- code word IREFS ---------------------------------------------------------------------
//
// IREFS = s * (phi' * 2^27 + wave * 2^24 + (h + 128) * 2^16 + (k + 128) * 2^8 + (l + 128)),
// with phi' = phi and s = +1 for phases 1..8, phi' = phi - 8 and s = -1 for phases 9..16:
// bits 0-7 hold l + 128, 8-15 k + 128, 16-23 h + 128, 24-26 the wavelength number, 27-30 the
// phase within its group of eight, the sign the group. Phase 16 is -(2^30 + ...), inside the
// 32-bit range, which an unsigned phase field of 16 * 2^27 would not be.

inline constexpr int32_t Irefs_Phase_Unit = 1 << 27;  // 2^27
inline constexpr int32_t Irefs_Wave_Unit = 1 << 24;   // 2^24
inline constexpr int32_t Irefs_Index_Min = -128, Irefs_Index_Max = 127;

struct IrefsFields {
  int32_t phase = 0;  // 1..16
  int32_t wave = 0;   // 1 or 2
  int32_t h = 0, k = 0, l = 0;
  friend bool operator==(const IrefsFields&, const IrefsFields&) = default;
};

// The code word of a reflection of phase 1..16, wavelength 1 or 2 and indices in -128..127
// (satellites of the origin carry 0, 0, 0).
constexpr int32_t irefs_code(int32_t phase, int32_t wave, int32_t h, int32_t k, int32_t l) {
  const int32_t group = phase <= 8 ? phase : phase - 8;
  const int32_t word = group * Irefs_Phase_Unit + wave * Irefs_Wave_Unit + (h + 128) * 65536 + (k + 128) * 256 + (l + 128);
  return phase <= 8 ? word : -word;
}
// The phase of a code word: q = trunc(code / 2^27) when q >= 0 (a non-negative word whose
// phase field holds 9..15 decodes to that phase too), 8 - q when q < 0.
constexpr int32_t irefs_phase(int32_t code) {
  const int32_t q = code / Irefs_Phase_Unit;
  return q >= 0 ? q : 8 - q;
}
constexpr int32_t irefs_magnitude(int32_t code) { return code < 0 ? -code : code; }
constexpr int32_t irefs_wave(int32_t code) { return (irefs_magnitude(code) >> 24) & 7; }
constexpr std::array<int32_t, 3> irefs_hkl(int32_t code) {
  const int32_t m = irefs_magnitude(code);
  return {((m >> 16) & 255) - 128, ((m >> 8) & 255) - 128, (m & 255) - 128};
}
constexpr IrefsFields irefs_decode(int32_t code) {
  const std::array<int32_t, 3> hkl = irefs_hkl(code);
  return {irefs_phase(code), irefs_wave(code), hkl[0], hkl[1], hkl[2]};
}

// ---- the lists ----------------------------------------------------------------------------

struct ReflectionState {
  // Reflections of phase ph in pattern p's generated or read list (Nref_Phase, N_Refl).
  Mat<int32_t, NPHT, NPATT> NREF;
  // Half-width coefficients of each wavelength (1, 2) of a pattern, copied from the phase by
  // the run set-up before the phase's reflections are generated (the phase's U, V, W, or for
  // wavelength 2 its U2, V2, W2 when the pattern asks for them), and the X, Y of profile 7.
  Mat<float, 2, NPATT> Cag_U, Cag_V, Cag_W;
  Vec<float, NPATT> Cag_X, Cag_Y;
  // The working cell of the phase being prepared for a pattern, as the set-up copies it before
  // the reflections are built: a, b, c on the diagonal, alpha at (2,3), beta at (1,3), gamma at
  // (1,2) (upper triangle only).
  Mat<float, 3, 3> Cell_Input;
  // The cycle in which a phase last got the warning on a March-Dollase parameter at or below
  // 1e-5 (0: not yet), so the warning is written once per phase and cycle.
  Vec<int32_t, NPHT> PO_Small_Warned_Cycle;

  void reset() { *this = ReflectionState{}; }
};
ReflectionState& reflections();

inline int32_t& NREF(int32_t ph, int32_t p) { return reflections().NREF(ph, p); }

// ---- rows ---------------------------------------------------------------------------------
//
// Generated and read lists fill rows 1 upward, phase after phase; integrated data fill rows
// from MaxREFLX downward (the g-th integrated row, g from 1, is max(MaxREFLX - g, 0) + 1);
// the half-wavelength companions lie below them.

// Rows of phases 1..ph-1 in pattern p (the row before phase ph's block).
int32_t rows_before_phase(int32_t ph, int32_t p);
// Rows of every phase of the run in pattern p.
int32_t rows_of_pattern(int32_t p);
// The first row of phase ph's block in pattern p.
inline int32_t phase_first_row(int32_t ph, int32_t p) { return rows_before_phase(ph, p) + 1; }
// The g-th integrated row (g = 1 the top row MaxREFLX).
int32_t integrated_row(int32_t g);
// The half-wavelength companion c below S integrated rows: MaxREFLX - S - c.
int32_t companion_row(int32_t S, int32_t c);

}  // namespace kv
