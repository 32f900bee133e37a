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
int32_t Atom_Entry(int32_t phase, int32_t i);
// Nat over the job's phases.
int32_t Total_Atoms();
// Whether the phase may hold n atoms: n >= 0 and the other phases' atoms and n within 830.
bool Atom_Count_Fits(int32_t phase, int32_t n);

// One entry whole: its record and the values, codes and numbers of its 64 slots.
struct Atom_Entry_Copy {
  kv::Atom_Record record;
  std::array<float, kv::NAT_P> values{}, codes{};
  std::array<int32_t, kv::NAT_P> numbers{};
};
Atom_Entry_Copy Take_Atom(int32_t entry);
void Put_Atom(int32_t entry, const Atom_Entry_Copy& a);
// A blank record and 64 zero slots.
void Clear_Atom(int32_t entry);

// Sets Nat of the phase to n: the later phases' entries move by the change, new entries at the
// end of the phase start cleared, entries dropped from its end are gone. Refused, with nothing
// changed, when the atoms of all phases would pass 830 (or n < 0): Set_Phase_Atom_Count shows
// "At most 830 atoms in all phases" in the error box, Resize_Phase_Atoms shows nothing.
bool Set_Phase_Atom_Count(int32_t phase, int32_t n);
bool Resize_Phase_Atoms(int32_t phase, int32_t n);

}  // namespace kedlo
