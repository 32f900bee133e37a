// The control-file writer: the whole control file written back with the current values and
// codes, over the control file (Pcr 1) or as the job code + ".new", in the order of blocks the
// reader takes them: header lines, job lines, file names, output flags, the instrument (or
// Laue) lines of every pattern with their VARY and FIX lines, cycles and ranges, background
// points and excluded regions, scattering factors, the refined count, the zero-shift and
// background lines, the phases, and the global blocks (limits, search or single-crystal
// settings, linear restraints, range lines, intensity-scale lines).
//
// The model is read-only: the signs of Nba, Ratio, muR and Accept, the annealing steps, the
// layout choice and the Aut rule apply to the written copy only (so the editor may save
// again and again); codes come through code_word, so decoded codes are never encoded first.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "refinement/codes/kv_codewords.h"

namespace kv {

class PcrOutput;

// Writes the control file of the run. Iscale and Idif go on the "! Iscale" lines. Failure
// (a number that would not read back, a count beyond its table, a destination that cannot be
// opened or written): findfmt_error_code 100 with its message line, the old file unchanged.
// Returns true when the file was written.
bool Write_New_Pcr(int32_t Iscale, int32_t Idif);

// The name the writer writes: the job code + ".pcr" for Pcr 1, else + ".new".
std::string pcr_destination_name();

// The whole control file into out (nothing is written to disk).
void write_pcr_text(PcrOutput& out, int32_t Iscale, int32_t Idif);

// The layout the writer uses: single only for one pattern read without an NPATT line whose
// title begins "COMM"; every other file is written in the multi-pattern layout.
bool pcr_single_layout();
// The Aut column written: 0 when Aut is off, or when some phase with Jbt 2 has Irf 0 for some
// pattern as the file will hold it (in the multi layout such a phase is written with Irf 2 in
// the patterns it contributes to); the refined count is then written as 0 too.
int32_t pcr_written_aut();
int32_t pcr_written_refined_count();

// ---- the blocks, in the order the writer calls them -------------------------------------------

void write_pcr_header_lines(PcrOutput& out);
void write_pcr_job_lines(PcrOutput& out);
void write_file_names(PcrOutput& out);
void write_output_lines(PcrOutput& out);
void write_instrument_lines(PcrOutput& out);
void write_laue_block(PcrOutput& out, int32_t i);
void write_cycle_lines(PcrOutput& out);
void write_points_and_regions(PcrOutput& out);
void write_scattering_factors(PcrOutput& out);
void write_refined_count_line(PcrOutput& out);
void write_zero_shift_lines(PcrOutput& out);
void write_limit_lines(PcrOutput& out);
void write_search_lines(PcrOutput& out);
void write_linear_restraints(PcrOutput& out);
void write_range_and_scale_lines(PcrOutput& out, int32_t Iscale, int32_t Idif);

// ---- the phase blocks --------------------------------------------------------------------------

// The writer of one phase's blocks (separators, name, commands, header, symmetry, atoms,
// profile blocks, tail): write_phase_block (kv_phase_writer.h) unless a test binds a stand-in.
// With none bound, a run with phases fails with a message naming it.
std::function<void(PcrOutput& out, int32_t phase)>& pcr_phase_block_writer();

}  // namespace kv
