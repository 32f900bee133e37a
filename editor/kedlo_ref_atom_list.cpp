// The shared atom list: offsets of the phases and the change of a phase's atom count with the
// later phases' atoms moved along.
#include "editor/kedlo_ref_atom_list.h"

#include <algorithm>
#include <vector>

#include "murvlib/murv_messages.h"
#include "refinement/state/kv_params.h"

namespace kedlo {

namespace {

// The clamp keeps loops over the phases inside the table even if the stored count is out of range.
int32_t phases() { return std::clamp(kv::runc().Nph, 0, kv::NPHT); }

bool fits(int32_t phase, int32_t n) {
  if (n < 0 || phase < 1 || phase > kv::NPHT) return false;
  // The phase's own atoms are taken off only when it is within the job, since total_atoms does not
  // count a later one. With 800 atoms in the other phases, n = 30 just fits and 31 does not.
  const int32_t others = total_atoms() - (phase <= phases() ? std::max(kv::ph(phase).Nat, 0) : 0);
  return others + n <= kv::NATS;
}

}  // namespace

int32_t atom_list_offset(int32_t phase) {
  int32_t n = 0;
  // A negative Nat counts as no atoms. With Nat 10 and 5 in phases 1 and 2, phase 3 has offset 15
  // and its first atom is entry 16.
  for (int32_t k = 1; k < phase && k <= kv::NPHT; ++k) n += std::max(kv::ph(k).Nat, 0);
  return n;
}

int32_t atom_entry(int32_t phase, int32_t i) { return atom_list_offset(phase) + i; }

int32_t total_atoms() { return atom_list_offset(phases() + 1); }

bool atom_list_fits(int32_t phase, int32_t n) { return fits(phase, n); }

AtomEntryCopy take_atom(int32_t entry) {
  const kv::Param_State& p = kv::params();
  AtomEntryCopy a;
  a.record = kv::atom(entry);
  for (int32_t s = 1; s <= kv::NAT_P; ++s) {
    const std::size_t i = static_cast<std::size_t>(s - 1);
    a.values[i] = p.Atom_Values(entry, s);
    a.codes[i] = p.Atom_Codes(entry, s);
    a.numbers[i] = p.Atom_Numbers(entry, s);
  }
  return a;
}

void store_atom_entry(int32_t entry, const AtomEntryCopy& a) {
  kv::Param_State& p = kv::params();
  kv::atom(entry) = a.record;
  for (int32_t s = 1; s <= kv::NAT_P; ++s) {
    const std::size_t i = static_cast<std::size_t>(s - 1);
    p.Atom_Values(entry, s) = a.values[i];
    p.Atom_Codes(entry, s) = a.codes[i];
    p.Atom_Numbers(entry, s) = a.numbers[i];
  }
}

void clear_atom(int32_t entry) { store_atom_entry(entry, AtomEntryCopy{}); }

bool resize_phase_atoms(int32_t phase, int32_t n) {
  if (!fits(phase, n)) return false;
  kv::Phase_Controls& f = kv::ph(phase);
  const int32_t old = std::max(f.Nat, 0);
  if (n == old) {
    // Not redundant: a negative Nat was taken as 0 above and is set to 0 here.
    f.Nat = n;
    return true;
  }
  // The later phases' atoms, taken whole before anything is overwritten.
  const int32_t start = atom_list_offset(phase);
  // A phase beyond the job's count has nothing after it, so the list ends with its own atoms.
  const int32_t total = phase <= phases() ? total_atoms() : start + old;
  std::vector<AtomEntryCopy> later;
  later.reserve(static_cast<std::size_t>(std::max(total - start - old, 0)));
  for (int32_t e = start + old + 1; e <= total; ++e) later.push_back(take_atom(e));
  // Runs only when the phase grows. Going from 3 to 5 atoms with 2 atoms following, entries 4 and
  // 5 are copied, cleared here, and stored again as 6 and 7.
  for (int32_t e = start + old + 1; e <= start + n; ++e) clear_atom(e);
  int32_t e = start + n;
  for (const AtomEntryCopy& a : later) store_atom_entry(++e, a);
  // Entries freed at the end of the list.
  for (int32_t x = e + 1; x <= total; ++x) clear_atom(x);
  // Set last, because the offset and total above are computed from the old count.
  f.Nat = n;
  return true;
}

bool set_phase_atom_count(int32_t phase, int32_t n) {
  if (resize_phase_atoms(phase, n)) return true;
  murv::Show_Error_Box(Atom_Limit_Message);
  return false;
}

}  // namespace kedlo
