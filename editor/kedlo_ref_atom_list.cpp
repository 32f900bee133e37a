// The shared atom list: offsets of the phases and the change of a phase's atom count with the
// later phases' atoms moved along.
#include "editor/kedlo_ref_atom_list.h"

#include <algorithm>
#include <vector>

#include "murvlib/murv_messages.h"
#include "refinement/state/kv_params.h"

namespace kedlo {

namespace {

int32_t phases() { return std::clamp(kv::runc().Nph, 0, kv::NPHT); }

bool fits(int32_t phase, int32_t n) {
  if (n < 0 || phase < 1 || phase > kv::NPHT) return false;
  const int32_t others = Total_Atoms() - (phase <= phases() ? std::max(kv::ph(phase).Nat, 0) : 0);
  return others + n <= kv::NATS;
}

}  // namespace

int32_t atom_list_offset(int32_t phase) {
  int32_t n = 0;
  for (int32_t k = 1; k < phase && k <= kv::NPHT; ++k) n += std::max(kv::ph(k).Nat, 0);
  return n;
}

int32_t Atom_Entry(int32_t phase, int32_t i) { return atom_list_offset(phase) + i; }

int32_t Total_Atoms() { return atom_list_offset(phases() + 1); }

bool Atom_Count_Fits(int32_t phase, int32_t n) { return fits(phase, n); }

Atom_Entry_Copy Take_Atom(int32_t entry) {
  const kv::Param_State& p = kv::params();
  Atom_Entry_Copy a;
  a.record = kv::atom(entry);
  for (int32_t s = 1; s <= kv::NAT_P; ++s) {
    const std::size_t i = static_cast<std::size_t>(s - 1);
    a.values[i] = p.Atom_Values(entry, s);
    a.codes[i] = p.Atom_Codes(entry, s);
    a.numbers[i] = p.Atom_Numbers(entry, s);
  }
  return a;
}

void Put_Atom(int32_t entry, const Atom_Entry_Copy& a) {
  kv::Param_State& p = kv::params();
  kv::atom(entry) = a.record;
  for (int32_t s = 1; s <= kv::NAT_P; ++s) {
    const std::size_t i = static_cast<std::size_t>(s - 1);
    p.Atom_Values(entry, s) = a.values[i];
    p.Atom_Codes(entry, s) = a.codes[i];
    p.Atom_Numbers(entry, s) = a.numbers[i];
  }
}

void Clear_Atom(int32_t entry) { Put_Atom(entry, Atom_Entry_Copy{}); }

bool Resize_Phase_Atoms(int32_t phase, int32_t n) {
  if (!fits(phase, n)) return false;
  kv::Phase_Controls& f = kv::ph(phase);
  const int32_t old = std::max(f.Nat, 0);
  if (n == old) {
    f.Nat = n;
    return true;
  }
  // The later phases' atoms, taken whole before anything is overwritten.
  const int32_t start = atom_list_offset(phase);
  const int32_t total = phase <= phases() ? Total_Atoms() : start + old;
  std::vector<Atom_Entry_Copy> later;
  later.reserve(static_cast<std::size_t>(std::max(total - start - old, 0)));
  for (int32_t e = start + old + 1; e <= total; ++e) later.push_back(Take_Atom(e));
  for (int32_t e = start + old + 1; e <= start + n; ++e) Clear_Atom(e);
  int32_t e = start + n;
  for (const Atom_Entry_Copy& a : later) Put_Atom(++e, a);
  // Entries freed at the end of the list.
  for (int32_t x = e + 1; x <= total; ++x) Clear_Atom(x);
  f.Nat = n;
  return true;
}

bool Set_Phase_Atom_Count(int32_t phase, int32_t n) {
  if (Resize_Phase_Atoms(phase, n)) return true;
  murv::Show_Error_Box(Atom_Limit_Message);
  return false;
}

}  // namespace kedlo
