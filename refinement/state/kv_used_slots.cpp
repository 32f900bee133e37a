// The used slots of the model's large tables, and the check that the slots beyond them hold
// blank records.
#include "refinement/state/kv_used_slots.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"

namespace kv {

namespace {

UsedSlots noted;
// Every slot holds its blank record, as the reset of the model leaves them: phase 1 is not
// used unless the counts or the notes reach it (the defaults, which set it, have not run).
bool all_blank = false;
// The parameter families, species and basis functions as the reset of the run state left them.
bool as_reset = false;

UsedSlots counted() {
  const Model& m = model();
  UsedSlots u;
  u.phases = std::clamp(m.Run.Nph, all_blank ? 0 : 1, NPHT);  // phase 1 is set by the defaults
  int64_t atoms = 0;
  for (int32_t k = 1; k <= u.phases; ++k) atoms += std::max(m.Phases[std::size_t(k - 1)].Nat, 0);
  u.atoms = int32_t(std::min<int64_t>(atoms, NATS));
  return u;
}

void join(UsedSlots& u, const UsedSlots& v) {
  u.phases = std::max(u.phases, v.phases);
  u.atoms = std::max(u.atoms, v.atoms);
}

template <class T>
bool same_bytes(const T& a, const T& b) {
  static_assert(std::is_trivially_copyable_v<T>);
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// " (byte n)": where two records first differ.
template <class T>
std::string first_difference(const T& a, const T& b) {
  const auto* x = reinterpret_cast<const unsigned char*>(&a);
  const auto* y = reinterpret_cast<const unsigned char*>(&b);
  std::size_t i = 0;
  while (i < sizeof(T) && x[i] == y[i]) ++i;
  return " (byte " + std::to_string(i) + ")";
}

// The first row beyond `rows` of an atom family (atom, slot) that is not zero, as text.
template <class T>
std::string nonzero_row(const fio::Array<T, 2>& a, int32_t rows) {
  if (!a.allocated()) return {};
  for (int32_t j = 1; j <= a.extent(2); ++j)
    for (int32_t i = rows + 1; i <= a.extent(1); ++i)
      if (!same_bytes(a(i, j), T{})) return std::to_string(i);
  return {};
}

}  // namespace

void note_used_slots() { join(noted, counted()); }

void note_used_slots(int32_t phases, int32_t atoms) {
  join(noted, UsedSlots{std::clamp(phases, 0, NPHT), std::clamp(atoms, 0, NATS)});
  if (phases > 0 || atoms > 0) as_reset = false;  // a store wrote slots and their parameters
}

UsedSlots used_slots() {
  UsedSlots u = noted;
  join(u, counted());
  return u;
}

void forget_used_slots() {
  noted = UsedSlots{};
  all_blank = false;
  as_reset = false;
}

void note_records_as_reset() { as_reset = true; }

bool records_as_reset() { return as_reset; }

void note_slots_blank() {
  noted = UsedSlots{};
  all_blank = true;
}

// The defaults (kv_defaults.cpp) set these two in every phase slot; the check of the unused
// slots finds any other value they set there.
void clear_phase_slot_defaults(Phase_Controls& p) {
  static const Phase_Controls* const blank = new Phase_Controls();
  p.Max_Amplitude = blank->Max_Amplitude;
  p.Max_dst_angles = blank->Max_dst_angles;
}

std::string first_unnoted_slot(const UsedSlots& used) {
  if constexpr (!fio::bounds_checked) {
    (void)used;
    return {};
  } else {
    Model& m = model();
    static const Phase_Controls* const blank_phase = new Phase_Controls();
    static Phase_Controls* const scratch = new Phase_Controls();
    for (int32_t k = used.phases + 1; k <= NPHT; ++k) {
      std::memcpy(static_cast<void*>(scratch), &m.Phases[std::size_t(k - 1)], sizeof(Phase_Controls));
      clear_phase_slot_defaults(*scratch);
      if (!same_bytes(*scratch, *blank_phase)) return "phase slot " + std::to_string(k) + first_difference(*scratch, *blank_phase);
    }
    static const Phase_Pattern_Controls blank_php{};
    for (int32_t p = 1; p <= NPATT; ++p)
      for (int32_t k = used.phases + 1; k <= NPHT; ++k)
        if (!same_bytes(php(k, p), blank_php))
          return "the record of phase slot " + std::to_string(k) + " in pattern " + std::to_string(p);
    static const Atom_Record blank_atom{};
    for (int32_t i = used.atoms + 1; i <= NATS; ++i)
      if (!same_bytes(m.Atoms[std::size_t(i - 1)], blank_atom)) return "atom slot " + std::to_string(i);
    Param_State& s = params();
    const std::pair<const char*, const fio::Array<float, 2>*> reals[] = {{"Atom_Values", &s.Atom_Values},
                                                                        {"Atom_Codes", &s.Atom_Codes}};
    for (const auto& [name, a] : reals)
      if (std::string w = nonzero_row(*a, used.atoms); !w.empty()) return std::string(name) + " of atom slot " + w;
    if (std::string w = nonzero_row(s.Atom_Numbers, used.atoms); !w.empty()) return "Atom_Numbers of atom slot " + w;
    return {};
  }
}

namespace {

template <class T, int R>
bool all_zero(const fio::Array<T, R>& a) {
  static const std::array<unsigned char, 4096> zeros{};
  const auto* p = reinterpret_cast<const unsigned char*>(a.data());
  for (std::size_t done = 0, n = a.size_bytes(); done < n; done += zeros.size())
    if (std::memcmp(p + done, zeros.data(), std::min(zeros.size(), n - done)) != 0) return false;
  return true;
}

template <class T>
bool same_as_blank(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

std::string first_record_not_as_reset() {
  if constexpr (!fio::bounds_checked) {
    return {};
  } else {
    const Param_State& p = params();
    const std::pair<const char*, bool> params_zero[] = {
        {"Atom_Values", all_zero(p.Atom_Values)},     {"Atom_Codes", all_zero(p.Atom_Codes)},
        {"Atom_Numbers", all_zero(p.Atom_Numbers)},   {"Phase_Values", all_zero(p.Phase_Values)},
        {"Phase_Codes", all_zero(p.Phase_Codes)},     {"Phase_Numbers", all_zero(p.Phase_Numbers)},
        {"Global_Values", all_zero(p.Global_Values)}, {"Global_Codes", all_zero(p.Global_Codes)},
        {"Global_Numbers", all_zero(p.Global_Numbers)}};
    for (const auto& [name, zero] : params_zero)
      if (!zero) return name;
    const Model& m = model();
    if (!all_zero(m.Basis_Real) || !all_zero(m.Basis_Imag)) return "the basis functions";
    static const SpeciesTable* const blank = new SpeciesTable();
    const SpeciesTable& s = m.Species;
    const bool species_blank = same_as_blank(s.Sp_Name, blank->Sp_Name) && same_as_blank(s.Sp_Kind, blank->Sp_Kind) &&
                               same_as_blank(s.Sp_Dfp, blank->Sp_Dfp) && same_as_blank(s.Sp_Dfpp, blank->Sp_Dfpp) &&
                               same_as_blank(s.Sp_TabN, blank->Sp_TabN) && same_as_blank(s.Sp_Count, blank->Sp_Count) &&
                               all_zero(s.Sp_Coef) && all_zero(s.Sp_TabX) && all_zero(s.Scatt_Pair_S) &&
                               all_zero(s.Scatt_Pair_F);
    return species_blank ? std::string() : "the species table";
  }
}

}  // namespace kv
