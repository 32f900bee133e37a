// Helpers shared by the files of the end-of-run output.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "refinement/run/kv_run.h"
#include "runtime/format.h"

namespace kv::eor {

// Opens a run file of the kind and returns its stream; a failure stops the run with the
// opener's message.
std::ostream& open_kind(int32_t nopf, int32_t pattern, int32_t phase, int32_t unit);
// The stream of an open unit (a null sink when it is not open).
std::ostream& unit_out(int32_t unit);
void close_unit(int32_t unit);
// Reports a writer this build does not have; the run goes on.
void missing_writer(std::string_view name);

// Calls the link when it is bound, else reports it as missing.
template <class Fn, class... A>
void call(const Fn& fn, std::string_view name, A&&... a) {
  if (fn) fn(std::forward<A>(a)...);
  else missing_writer(name);
}

// The title as the result files print it: without a leading "COMM" (the 146 characters after).
std::string title_text();

// The refined-pattern flag and the contributing phases.
bool refined(int32_t p);
int32_t nph();

// The per-phase powder path of pattern p: reflection computation, the reflection files, the
// listing table, the micro-structure and TOF look-up lines, the phase totals.
void phase_powder_path(int32_t p, int32_t phase, int32_t& irf_unit);
// The weight fractions of the phases in p (into end_of_run()).
void weight_fractions(int32_t p);
// The phase box of the main listing.
void write_phase_box(int32_t p, int32_t phase);
// The R-factor and weight-fraction block of pattern p on units 7 and 8, and the BRAG records.
void write_rfactor_block(int32_t p);
// The header of the .fou / .hkl / per-phase files of a phase.
void write_reflection_headers(int32_t p, int32_t phase);
// The .sav pattern header.
void write_sav_header(int32_t p);
// The TOF look-up file: the two header lines, a bank header, the bank end.
void open_tof_irf_file();
void write_tof_irf_bank(int32_t p);
void end_tof_irf_bank();

}  // namespace kv::eor
