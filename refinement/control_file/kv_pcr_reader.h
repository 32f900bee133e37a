// The control-file reader: the frame (title, comments, pattern header, job, weighting, file
// name and output lines, the run-mode adjustments, the range lines at the end), the pattern
// VARY and FIX lines, the Laue set lines, the per-pattern wavelength, cycle, range,
// background-point, excluded-region and scattering lines, the instrument and background lines
// with the phase loop, and the trailing limit, search, single-crystal and linear-restraint
// blocks. Lines are read by the conventions of kv_pcr_lines.h; the first error returns with
// the error record set and the run state as reset_run_state() leaves it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace kv {

// Reads the control file bound as unit 1 of the run (front().Units) into the model. mode is
// 1 in a normal run of the windowed program, absent in the sequential mode. Failure:
// findfmt_error_code and its message lines, or Run_Error of the resolution-file reader.
void Read_Pcr_File(std::optional<int32_t> mode = std::nullopt);

// The defaults step of the reading, after the refinement state's own default groups: unbound
// in the refinement program; the control-file editor binds its new-job values, laid over the
// groups (what the reading keeps, the title, the pattern count and weights, stays).
std::function<void()>& pcr_reading_defaults();

// The control file bound for one reading: unit 1 of front().Units as the input; on leaving
// the scope the debug listing is closed (every return closes it) and the input unbound.
class PcrReading {
 public:
  PcrReading();
  ~PcrReading();
  PcrReading(const PcrReading&) = delete;
  PcrReading& operator=(const PcrReading&) = delete;
};

// ---- the steps, each a routine of its own (the reader runs them in this order) ----------------

// Title to the run-mode adjustments: start values, title, debug listing, comments, pattern
// header, arrays and defaults, weights, job lines, weighting lines, file names, limits,
// resolution files, output options, the mode argument, the search and sequential modes.
bool read_pcr_header(std::optional<int32_t> mode);
// Per pattern the wavelength (or time-of-flight, or Laue set) lines with VARY and FIX, the
// cycle and range lines, background points, excluded regions and scattering factors.
bool read_pattern_level_lines();
// The number of refined parameters, the instrument and background lines of every pattern, the
// phase loop and the trailing blocks.
void Read_Pattern_Lines();
// The refined count and the instrument and background lines of every pattern.
bool read_instrument_lines();
// The phases one after another through the phase readers.
bool read_phase_loop();
// Limits, search or single-crystal settings, linear restraints.
bool read_trailing_blocks();
// The range lines after the phases and the live-plot pattern.
void read_range_lines();

// The VARY and FIX lines of a pattern.
void Read_Vary_Fix_Lines(int32_t n);
// The Laue or single-crystal set lines of a pattern (Uni 10).
bool Read_Flags_Pattern(int32_t n);

// ---- the phase readers the phase loop calls -------------------------------------------------------

// Each reports through the error record; a reader that is not bound ends the reading with an
// error naming it. The atom-line reader is bound from the start; the others are bound by the
// build that has them (tests bind stand-ins).
struct PcrPhaseReaders {
  // Name, COMMANDS block, header lines, space-group line and symmetry block.
  std::function<void(int32_t phase)> Read_Phase_Commands;
  // The atom lines of the phase (phase, its atom count).
  std::function<void(int32_t phase, int32_t& atom_count)> Read_Atom_Lines;
  // The per-pattern lines of the phase.
  std::function<void(int32_t phase)> Read_Phase_Lines;
  // The soft-restraint lines of the phase.
  std::function<void(int32_t phase)> Read_Phase_Restraints;
};
PcrPhaseReaders& pcr_phase_readers();

}  // namespace kv
