// The slots of the model's large tables that a run has used: phases (with their records per
// pattern) and atoms. The defaults of a reading and the reset of the run state clear those
// slots and leave the others as they are, so that a small job does not pay for copying the
// tables whole (sixteen phase records of 405 KB, 800 phase-and-pattern records, 830 atoms).
//
// A slot counts as used when the model's counts reach it (Nph, the atoms of phases 1..Nph)
// or when it was noted since the last clearing: the reader notes what it read, the store what
// it copied, so a count lowered later (a phase deleted, the defaults' Nph of 1) still has its
// slots cleared. A slot beyond the used ones holds a blank record, with the values the
// defaults give every phase slot when the defaults were the last to clear it. Builds with
// bounds checks verify that at each clearing: the defaults of a reading stop with the slot
// named (a writer that stores beyond the counts without noting it), the reset of the run
// state clears every slot (what a test or a caller wrote there by hand).
#pragma once

#include <cstdint>
#include <string>

namespace kv {

struct UsedSlots {
  int32_t phases = 0;  // phase slots 1..phases, with their records for every pattern
  int32_t atoms = 0;   // atom slots 1..atoms, in the model and the atom parameter families
};

// The counts of the model now (Nph; the atoms of phases 1..Nph) joined to the noted slots.
void note_used_slots();
// Phase slots 1..phases and atom slots 1..atoms joined to the noted slots (values beyond the
// tables are cut to them).
void note_used_slots(int32_t phases, int32_t atoms);
// The slots the next clearing covers: the noted ones and what the counts reach now; at least
// phase 1, which the defaults always set, unless no defaults were set since the tables were
// left blank (note_slots_blank).
UsedSlots used_slots();
// After a clearing of every table: nothing is noted any more.
void forget_used_slots();
// After a clearing that left every slot its blank record (the reset of the model): nothing is
// noted, and until the counts reach phase 1 or it is noted, the defaults need not clear it.
void note_slots_blank();

// The records a reading clears besides the slot tables, the data-input record, the parameter
// families and the model's species and basis functions, as the reset of the run state left
// them: true from that reset (note_records_as_reset) until the defaults of a reading have run
// or slots are noted. The reader stores nothing in them before its defaults, and leaves them
// as they are instead of clearing them again. Builds with bounds checks verify it there.
void note_records_as_reset();
bool records_as_reset();
// With bounds checks: the first of those records that does not hold what the reset leaves in
// it, named; empty when there is none. Without bounds checks it looks at nothing.
std::string first_record_not_as_reset();

struct Phase_Controls;
// The values the defaults give every phase slot, used or not (Max_Amplitude, Max_dst_angles),
// set back to the blank record's in p.
void clear_phase_slot_defaults(Phase_Controls& p);

// With bounds checks: the first slot of the phase, phase-and-pattern and atom tables or of
// the atom parameter families beyond `used` that does not hold its blank record (a phase slot
// with or without the defaults' values), named; empty when there is none. Without bounds
// checks it looks at nothing and returns empty.
std::string first_unnoted_slot(const UsedSlots& used);

}  // namespace kv
