// Helpers shared by the files of the end-of-run output.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "refinement/state/kv_run.h"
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
void Phase_Powder_Path(int32_t p, int32_t phase, int32_t& irf_unit);
// The weight fractions of the phases in p (into end_of_run()).
void Weight_Fractions(int32_t p);
// The phase box of the main listing.
void Write_Phase_Box(int32_t p, int32_t phase);
// The R-factor and weight-fraction block of pattern p on units 7 and 8, and the BRAG records.
void Write_Rfactor_Block(int32_t p);
// The header of the .fou / .hkl / per-phase files of a phase.
void Write_Reflection_Headers(int32_t p, int32_t phase);
// The .sav pattern header.
void Write_Sav_Header(int32_t p);
// The TOF look-up file: the two header lines, a bank header, the bank end.
void Open_Tof_Irf_File();
void Write_Tof_Irf_Bank(int32_t p);
void End_Tof_Irf_Bank();

}  // namespace kv::eor
