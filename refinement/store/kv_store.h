// The pattern and phase store: copying, deleting and resizing patterns, copying and deleting
// phases. Every per-pattern or per-phase value of the run state moves with its pattern or phase
// (the control-file records, the parameter families, the species table, the special
// reflections, the file names and the per-pattern arrays with their weighting records); nothing
// is renumbered, so a copy shares its source's parameter numbers. The callers change npatt and
// Nph afterwards, and only when the operation says it changed the model.
#pragma once

#include <cstdint>

namespace kv {

// The 30 per-pattern arrays and WGHT gain column npatt + 1 (Y and VAR keep at least two);
// the kept columns are unchanged, the new one is value-initialised. False, with a message and
// no change, at 50 patterns or when memory is short.
bool Increase_Patterns();
// Column k of the 30 per-pattern arrays and of WGHT removed, later columns moved down (Y and
// VAR keep at least two). False, with a message and no change, with one pattern left, a k
// outside 1..npatt or memory short.
bool Decrease_Patterns(int32_t k);

// Pattern k copied into slot npatt + 1 of every per-pattern table and array. False, with a
// message and no change, at 50 patterns or for a k outside 1..npatt.
bool Copy_Pattern(int32_t k);
// Pattern n removed from every per-pattern table and array, later patterns moved down; the
// freed last slot is cleared. False, with a message and no change, with one pattern left or
// for an n outside 1..npatt.
bool Delete_Pattern(int32_t n);

// Phase ip copied into slot Nph + 1 and its atoms appended behind the last atom; the special
// reflections of the copy go to the parameter slots its place gives them, its basis functions
// behind the earlier phases' representations, its magnetic domains to a domain set of its own.
// False, with a message and no change, at 16 phases, when the atoms would pass 830, the special
// reflections the last phase slot, the representations 9 or the domain sets 3, or for an ip
// outside 1..Nph.
bool Copy_Phase(int32_t ip);
// Phase ip removed: later phases move down one slot, their atoms down to close the gap, their
// special-reflection parameters to the slots their new place gives them, their basis functions
// down over the removed representations, their domain sets numbered again in phase order; the
// freed slot and atom entries are cleared. False, with a message and no change, when no phase
// is defined or for an ip outside 1..Nph.
bool Delete_Phase(int32_t ip);

// The run-wide values the phase readers derive from the phases (Restraints_Present,
// Magnetic_Domains_Present, Integrated_Data_Present, Has_Mode_Phase, Total_Ireps, the CONTENT
// table) taken again
// over phases 1..nph and patterns 1..npatt. The copies and deletions call it for the counts
// their callers will set; a caller that drops the last phase by lowering Nph alone calls it.
void set_phase_run_flags(int32_t nph, int32_t npatt);

}  // namespace kv
