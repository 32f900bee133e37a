// Parameter places of the global searches. A searched parameter is a refinement-code number
// that drives places of the atom table, of the phase-slot table of the pattern and of the
// magnetic-domain populations, each place with its own multiplier. The operations here move,
// set and read parameters through their places, and keep the table of the best solutions.
//
// The places of a phase are always visited in one order: its atoms in order, slots 1..64 of
// each; then the phase slots 1..800 of the pattern; then domain 1 member 1, domain 1 member 2,
// domain 2 member 1 and so on. The first place of a number is the first one met in that order.
#include <algorithm>

#include "murvlib/murv_random_deviates.h"
#include "refinement/search/kv_searches.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"

namespace kv {

namespace {

constexpr int32_t atom_place_base = NAT_P + 1;  // place = atom * 65 + slot

struct Place {
  float* value;
  int32_t number;
  float mult;
};

// The domain set of a phase, or null.
Magnetic_Domain_Set* domain_set(int32_t Iph) {
  const int32_t k = ph(Iph).Mag_Dom_Set;
  if (k < 1 || k > N_DOMAIN_SETS) return nullptr;
  return &model().Domain_Sets(k);
}

// Domain place q (1..2d) of a set of d domains: (member, domain).
std::pair<int32_t, int32_t> domain_member(const Magnetic_Domain_Set& s, int32_t q) {
  const int32_t d = s.Num_Dom;
  return q <= d ? std::pair{1, q} : std::pair{2, q - d};
}

Place atom_place(int32_t i, int32_t slot) {
  Param_State& p = params();
  return {&p.Atom_Values(i, slot), p.Atom_Numbers(i, slot), p.Atom_Codes(i, slot)};
}
Place phase_place(int32_t Iph, int32_t slot, int32_t Ipat) {
  Param_State& p = params();
  return {&p.Phase_Values(Iph, slot, Ipat), p.Phase_Numbers(Iph, slot, Ipat), p.Phase_Codes(Iph, slot, Ipat)};
}
Place domain_place(Magnetic_Domain_Set& s, int32_t member, int32_t k) {
  return {&s.Dom_Pop(member, k), s.Dom_Par(member, k), s.Dom_Code(member, k)};
}

enum Kinds : unsigned { Atoms = 1, Phase_Slots = 2, Domains = 4, All_Kinds = 7 };

// Calls f(place) at every place of the phase, in the visiting order, for the kinds asked.
template <class F>
void visit_places(int32_t Ipat, int32_t Iph, int32_t Iat0, int32_t Nat, unsigned kinds, F&& f) {
  if (kinds & Atoms)
    for (int32_t i = Iat0 + 1; i <= Iat0 + Nat; ++i)
      for (int32_t slot = 1; slot <= NAT_P; ++slot) f(atom_place(i, slot));
  if (kinds & Phase_Slots)
    for (int32_t slot = 1; slot <= MPAR; ++slot) f(phase_place(Iph, slot, Ipat));
  if (kinds & Domains)
    if (Magnetic_Domain_Set* s = domain_set(Iph))
      for (int32_t k = 1; k <= std::min(s->Num_Dom, N_DOMAINS); ++k)
        for (int32_t member = 1; member <= 2; ++member) f(domain_place(*s, member, k));
}

bool in_table(int32_t n, int32_t top) { return n >= 1 && n <= std::min(top, dims().MaxPARAM); }

// IANA(1..top) = 0.
void clear_marks(int32_t top) {
  Refinement_Arrays& ra = arrays();
  for (int32_t n = 1; n <= std::min(top, dims().MaxPARAM); ++n) ra.IANA(n) = 0;
}

// The first-place rule: the first place of n takes v and records the change in SHF(n); every
// further place moves by its multiplier times that change.
void first_place_rule(const Place& p, int32_t n, float v, bool keep_old) {
  Refinement_Arrays& ra = arrays();
  if (ra.IANA(n) == 0) {
    const float old = *p.value;
    if (keep_old) ra.DERIV(n) = old;
    *p.value = v;
    ra.SHF(n) = v - old;
    ra.IANA(n) = 1;
  } else {
    *p.value = *p.value + p.mult * ra.SHF(n);
  }
}

// A searched parameter (NUMPAR not 0) among the numbers IANA was cleared for.
bool searched(int32_t n) {
  return in_table(n, runc().max_sa_param) && arrays().NUMPAR(n) != 0;
}

}  // namespace

void Build_Parameter_Places(int32_t Ipat, int32_t Iph, int32_t Iat0, int32_t Nat, int32_t Nre) {
  SearchState& st = search();
  const Refinement_Arrays& ra = arrays();
  st.Atom_Places.assign(std::size_t(std::max(Nre, 0)), 0);
  st.Phase_Places.assign(std::size_t(std::max(Nre, 0)), 0);
  st.Domain_Places.assign(std::size_t(std::max(Nre, 0)), 0);
  st.Place_Count.assign(std::size_t(std::max(Nre, 0)), 0);
  // One cursor for the three lists, as the shift walks them with one cursor.
  int32_t cursor = Nre;
  // Entry j takes the first place, the next free entry each further one.
  auto collect = [&](std::vector<int32_t>& list, int32_t j, int32_t place, int32_t& found) {
    if (found == 0) {
      list[std::size_t(j - 1)] = place;
    } else {
      ++cursor;
      if (int32_t(list.size()) < cursor) list.resize(std::size_t(cursor), 0);
      list[std::size_t(cursor - 1)] = place;
    }
    ++found;
  };
  for (int32_t j = 1; j <= Nre; ++j) {
    const int32_t n = ra.ILI(j);
    int32_t found = 0;
    if (n != 0) {
      for (int32_t i = Iat0 + 1; i <= Iat0 + Nat; ++i)
        for (int32_t slot = 1; slot <= NAT_P; ++slot)
          if (params().Atom_Numbers(i, slot) == n) collect(st.Atom_Places, j, i * atom_place_base + slot, found);
    }
    if (found > 0) {
      st.Place_Count[std::size_t(j - 1)] = found;
      continue;
    }
    if (n != 0)
      for (int32_t slot = 1; slot <= MPAR; ++slot)
        if (params().Phase_Numbers(Iph, slot, Ipat) == n) collect(st.Phase_Places, j, slot, found);
    if (found > 0) {
      st.Place_Count[std::size_t(j - 1)] = -found;
      continue;
    }
    if (Magnetic_Domain_Set* s = domain_set(Iph); s && n != 0) {
      const int32_t d = std::min(s->Num_Dom, N_DOMAINS);
      for (int32_t k = 1; k <= d; ++k)
        for (int32_t member = 1; member <= 2; ++member)
          if (s->Dom_Par(member, k) == n) collect(st.Domain_Places, j, member == 1 ? k : s->Num_Dom + k, found);
    }
    st.Place_Count[std::size_t(j - 1)] = -found;
  }
}

void Shift_Anneal_Parameter(int32_t Ipat, int32_t Iph, int32_t j, int32_t& cursor, int32_t count, float& shift,
                            bool& reduced) {
  SearchState& st = search();
  st.Last_Move.clear();
  reduced = false;
  if (count == 0 || j < 1 || j > int32_t(st.Place_Count.size())) return;
  auto move = [&](const Place& p, float s) {
    st.Last_Move.push_back({p.value, *p.value});
    *p.value = *p.value + p.mult * s;
  };
  auto further = [&](const std::vector<int32_t>& list, int32_t n, auto&& place_of) {
    for (int32_t e = cursor + 1; e <= cursor + n - 1; ++e) move(place_of(list[std::size_t(e - 1)]), shift);
    cursor += n - 1;
  };
  const int32_t first_atom = st.Atom_Places[std::size_t(j - 1)];
  if (count > 0 && first_atom != 0) {
    auto of = [](int32_t q) { return atom_place(q / atom_place_base, q % atom_place_base); };
    move(of(first_atom), shift);
    further(st.Atom_Places, count, of);
    return;
  }
  const int32_t first_slot = st.Phase_Places[std::size_t(j - 1)];
  if (first_slot != 0) {
    auto of = [&](int32_t slot) { return phase_place(Iph, slot, Ipat); };
    move(of(first_slot), shift);
    further(st.Phase_Places, -count, of);
    return;
  }
  const int32_t q = st.Domain_Places[std::size_t(j - 1)];
  // Only the first domain place moves, but the cursor passes its further places, as they sit
  // in the lists that the later parameters' places follow.
  cursor += -count - 1;
  Magnetic_Domain_Set* s = domain_set(Iph);
  if (q == 0 || s == nullptr || s->Num_Dom < 1) return;
  const auto [member, k] = domain_member(*s, q);
  const Place p = domain_place(*s, member, k);
  // The dependent population: member 2 of the last domain with chirality, else member 1.
  float& dep = s->Dom_Pop(s->Chiral_Dom ? 2 : 1, std::min(s->Num_Dom, N_DOMAINS));
  const float m = p.mult;
  const float v = dep;
  if (!(v >= 0.0f && v <= 1.0f)) {
    // Already outside 0..1: halving could never bring it back, so nothing moves.
    shift = 0.0f;
    reduced = true;
    return;
  }
  while (v - m * shift < 0.0f || v - m * shift > 1.0f) {
    shift = shift / 2.0f;
    reduced = true;
  }
  st.Last_Move.push_back({&dep, dep});
  st.Last_Move.push_back({p.value, *p.value});
  dep = v - m * shift;
  *p.value = *p.value + m * shift;
}

void restore_anneal_move() {
  SearchState& st = search();
  // In reverse, so a place saved twice gets its first value.
  for (auto it = st.Last_Move.rbegin(); it != st.Last_Move.rend(); ++it) *it->value = it->old;
  st.Last_Move.clear();
}

void Set_Parameter_Value(int32_t Ipat, int32_t Iph, int32_t Iat0, int32_t Nat, int32_t n, float v) {
  clear_marks(dims().MaxPARAM);
  if (!in_table(n, dims().MaxPARAM)) return;
  visit_places(Ipat, Iph, Iat0, Nat, All_Kinds, [&](const Place& p) {
    if (p.number == n) first_place_rule(p, n, v, true);
  });
}

std::vector<float> Current_Parameter_Values(int32_t Ipat, int32_t Iph, int32_t Iat0, int32_t Nat) {
  const int32_t top = dims().MaxPARAM;
  clear_marks(top);
  std::vector<float> values(std::size_t(top + 1), 0.0f);
  Refinement_Arrays& ra = arrays();
  visit_places(Ipat, Iph, Iat0, Nat, All_Kinds, [&](const Place& p) {
    if (in_table(p.number, top) && ra.IANA(p.number) == 0) {
      values[std::size_t(p.number)] = *p.value;
      ra.IANA(p.number) = 1;
    }
  });
  return values;
}

void Write_Config_Params(int32_t Ipat, int32_t k, int32_t Iph, int32_t Iat0, int32_t Nat, float cost) {
  Refinement_Arrays& ra = arrays();
  SearchState& st = search();
  const int32_t top = std::min(runc().max_sa_param, dims().MaxPARAM);
  const int32_t nsolu = std::min(runc().Nsolu, NSOL);
  if (k < 1 || k > NSOL) return;
  clear_marks(top);
  for (int32_t i = nsolu; i >= k + 1; --i) {
    st.SOLRF(i) = st.SOLRF(i - 1);
    st.Filled(i) = st.Filled(i - 1);
    for (int32_t n = 1; n <= top; ++n) ra.SOLUC(n, i) = ra.SOLUC(n, i - 1);
  }
  st.SOLRF(k) = cost;
  st.Filled(k) = 1;
  visit_places(Ipat, Iph, Iat0, Nat, All_Kinds, [&](const Place& p) {
    if (in_table(p.number, top) && ra.NUMPAR(p.number) != 0 && ra.IANA(p.number) == 0) {
      ra.SOLUC(p.number, k) = *p.value;
      ra.IANA(p.number) = 1;
    }
  });
}

void Install_Best_Configuration(int32_t Ipat, int32_t Iph, int32_t Iat0, int32_t Nat) {
  clear_marks(runc().max_sa_param);
  Refinement_Arrays& ra = arrays();
  visit_places(Ipat, Iph, Iat0, Nat, All_Kinds, [&](const Place& p) {
    if (searched(p.number)) first_place_rule(p, p.number, ra.SOLUC(p.number, 1), false);
  });
}

void Random_Configuration(int32_t Ipat, int32_t Iph, int32_t Iat0, int32_t Nat) {
  clear_marks(runc().max_sa_param);
  Refinement_Arrays& ra = arrays();
  visit_places(Ipat, Iph, Iat0, Nat, Atoms | Phase_Slots, [&](const Place& p) {
    if (!searched(p.number)) return;
    const int32_t n = p.number;
    float v = 0;
    if (ra.IANA(n) == 0) v = ra.VLIM1(n) + murv::random_number() * (ra.VLIM2(n) - ra.VLIM1(n));
    first_place_rule(p, n, v, false);
  });
}

}  // namespace kv
