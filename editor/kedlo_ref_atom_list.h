// The atoms of all phases share one list of 830 entries, phase after phase: atom i of phase p is
// entry (Nat of the earlier phases) + i. A page that changes its phase's count goes through
// here, so the atoms of the later phases move with the change instead of being overwritten.
#pragma once

#include <array>
#include <cstdint>

#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"

namespace kedlo {

inline constexpr const char* Atom_Limit_Message = "At most 830 atoms in all phases";

// Nat of phases 1 to phase - 1.
int32_t atom_list_offset(int32_t phase);
int32_t atom_entry(int32_t phase, int32_t i);
// Nat over the job's phases.
int32_t total_atoms();
// Whether the phase may hold n atoms: n >= 0 and the other phases' atoms and n within 830.
bool atom_list_fits(int32_t phase, int32_t n);

// One entry whole: its record and the values, codes and numbers of its 64 slots.
struct AtomEntryCopy {
  kv::Atom_Record record;
  std::array<float, kv::NAT_P> values{}, codes{};
  std::array<int32_t, kv::NAT_P> numbers{};
};
AtomEntryCopy take_atom(int32_t entry);
void store_atom_entry(int32_t entry, const AtomEntryCopy& a);
// A blank record and 64 zero slots.
void clear_atom(int32_t entry);

// Sets Nat of the phase to n: the later phases' entries move by the change, new entries at the
// end of the phase start cleared, entries dropped from its end are gone. Refused, with nothing
// changed, when the atoms of all phases would pass 830 (or n < 0): set_phase_atom_count shows
// "At most 830 atoms in all phases" in the error box, resize_phase_atoms shows nothing.
bool set_phase_atom_count(int32_t phase, int32_t n);
bool resize_phase_atoms(int32_t phase, int32_t n);

}  // namespace kedlo
