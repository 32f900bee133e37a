// Phase blocks of the control file, written: the opening (separators, "Data for PHASE" lines,
// name, COMMANDS with the magnetic-domain values, header lines in the single- or multi-pattern
// layout, bond-valence lines, space-group line, symmetry block, time reversal), then per
// contributing pattern the profile run (scale, widths, cell, asymmetry, phase shifts,
// orientation axes, second-wavelength widths, extra shape, peak shifts with their Laue-class
// coefficients, size, strain and TLS lines, special reflections) in the constant-wavelength,
// time-of-flight or integrated-intensity layout, and last the per-phase tail (propagation
// vectors, chiral fractions, soft constraints).
//
// Every line goes through PcrOutput. Codes come through code_word. The model is read only,
// except for three idempotent results: the last domain's population code set to 0, the values
// after the first ":" of the MAGDOM command lines, and Irf 2 of |Jbt| = 2 phases in the
// multi-pattern layout. A count the writer would loop over that lies outside its table (48
// operators, 8 matrices, 12 indicators, 5 axes, 10 conditions, 24 domains, 16 ions, 48 vectors,
// 800 slots, ...) fails the write before anything of the phase is written.
#pragma once

#include <cstdint>

#include "refinement/codes/kv_codewords.h"

namespace kv {

class PcrOutput;

// The whole block of phase p: opening, atom lines, per-pattern runs and tail.
void write_phase_block(PcrOutput& out, int32_t p);

// True when every count of phase p that the writer loops over fits its table; else the write
// is refused with a line naming the count, the phase and the limit.
bool phase_counts_fit(PcrOutput& out, int32_t p);

// From the first separator to the time-reversal line.
void write_phase_opening(PcrOutput& out, int32_t p);
// The distance limits and bond-valence lines of the header (Jdi 3 or 4).
void Write_Bond_Valence_Lines(PcrOutput& out, int32_t p);

// The per-pattern runs of phase p, then its tail lines.
void Write_Phase_Pattern_Blocks(PcrOutput& out, int32_t p);
void Write_Orientation_Axes(PcrOutput& out, int32_t p, int32_t k);
void Write_Shift_Lines(PcrOutput& out, int32_t p, int32_t k);
void Write_Special_Reflections(PcrOutput& out, int32_t p, int32_t k);
void Write_Phase_Tail_Lines(PcrOutput& out, int32_t p);
void Write_Tof_Width_Lines(PcrOutput& out, int32_t p, int32_t k);
void Write_Tof_Cell_Lines(PcrOutput& out, int32_t p, int32_t k);
void Write_Integrated_Scale_Lines(PcrOutput& out, int32_t p, int32_t k);
void Write_Integrated_Cell_Lines(PcrOutput& out, int32_t p, int32_t k);
// The hkl-dependent shift coefficients of ModS 101..114 and -102.
void write_shift_coefficients(PcrOutput& out, int32_t p, int32_t k);
// Size-model lines, strain lines (with the quadratic-form size) and TLS lines.
void write_size_lines(PcrOutput& out, int32_t p, int32_t k);
void write_strain_lines(PcrOutput& out, int32_t p, int32_t k);
void write_tls_lines(PcrOutput& out, int32_t p, int32_t k);

}  // namespace kv
