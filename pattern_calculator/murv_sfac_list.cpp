// Structure factors of a whole reflection list: tables per operator and reflection (h R,
// h . t) and per kind of atom and reflection (scattering factors with M), prepared once, and
// the terms of each atom (its thermal factor's occupancy and Biso, the position and betas of
// its phase sums), so that a pass costs only the phase sums and the sums over atoms, and a
// change of a few atoms only their terms. The thermal factors are worked out once per
// distinct Biso at each reflection, the phase sums inside the sums over atoms: nothing of
// atoms x reflections is stored unless the phase sums are asked to be kept.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "murvlib/murv_math_general.h"
#include "murvlib/murv_scattering_tables.h"
#include "murvlib/murv_string_utilities.h"
#include "pattern_calculator/murv_sfac.h"
#include "pattern_calculator/murv_sfac_detail.h"
#include "runtime/allocation.h"

namespace murv {

using namespace sfac_detail;

namespace {

int32_t reduced_ops(const Space_Group& group) {
  return std::clamp<int32_t>(group.reduced_op_count, 0, int32_t(group.ops.size()));
}

int32_t atom_count(const Atom_Site_List& atoms) { return std::max(atoms.natoms, 0); }

int32_t reflection_count(const Hkl_Reflection_List& reflections) {
  return std::clamp<int32_t>(reflections.nref, 0, int32_t(reflections.ref.size()));
}

// The sums over atoms choose their radiation as the preparation does: no word X-rays, else
// the first three characters upper-cased; a word of no radiation computes nothing.
void sums_by_radiation(Hkl_Reflection_List& reflections, const Atom_Site_List& atoms, const Space_Group& group,
                       std::optional<std::string_view> mode) {
  const std::string word = radiation_word(mode);
  if (word == "XRA" || word == "ELE") Sum_Sfac_Xray(reflections, atoms, group.centre_code);
  else if (word == "NUC") Sum_Sfac_Neutron(reflections, atoms, group.centre_code);
}

void store(Hkl_Reflection& r, float a, float b) {
  r.a = a;
  r.b = b;
  r.fcalc = std::sqrt(a * a + b * b);
  r.phase = atan2d_sp(b, a);
  // A tiny negative angle plus 360 rounds to 360 in single precision: that is 0.
  if (r.phase < 0.0f) r.phase += 360.0f;
  if (r.phase >= 360.0f) r.phase = 0.0f;
}

void scale(fio::Array<float, 2>& table, float m) {
  for (float& v : table.flat()) v *= m;
}
void scale(fio::Array<float, 1>& table, float m) {
  for (float& v : table.flat()) v *= m;
}

float squared_s(const Hkl_Reflection& r) { return r.s * r.s; }

// The reflections the tables were prepared for.
int32_t table_reflections(const Sfac_List_Tables& t) { return t.HR.extent(2); }

// The kind-0 scattering-factor table of nref reflections: one column of zeros.
bool reset_kinds(Sfac_List_Tables& t, int32_t nref) {
  try {
    const fio::RecoverableAllocation recoverable;
    t.af0_kinds.allocate({fio::Bounds{0, 0}, fio::Bounds{1, std::max(nref, 0)}});
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

}  // namespace

bool sfac_list_prepared(const Hkl_Reflection_List& reflections, const Atom_Site_List& atoms, const Space_Group& group,
                        std::optional<std::string_view> mode, std::optional<std::optional<float>> lambda) {
  const Sfac_List_Tables& t = sfac_state.list;
  if (!t.prepared || !t.kind_of.allocated() || !t.HR.allocated()) return false;
  if (mode && sfac_state.rad_list.view() != radiation_word(mode)) return false;
  if (lambda && *lambda != t.lambda) return false;
  return t.kind_of.extent(1) == atom_count(atoms) && t.atom_terms.extent(1) == atom_count(atoms) &&
         t.HR.extent(1) == reduced_ops(group) && t.HR.extent(2) == reflection_count(reflections);
}

std::size_t sfac_list_table_bytes() {
  const Sfac_List_Tables& t = sfac_state.list;
  return t.af0_kinds.size_bytes() + t.kind_of.size_bytes() + t.AFP.size_bytes() + t.AFPP.size_bytes() +
         t.HR.size_bytes() + t.HTR.size_bytes() + t.s2.size_bytes() + t.atom_terms.size_bytes() +
         t.biso_values.size() * sizeof(float) + t.kept_aj.size_bytes() + t.kept_bj.size_bytes();
}

// ---- Preparation ----------------------------------------------------------------------------

void Setup_Sfac_List(const Hkl_Reflection_List& reflections, const Atom_Site_List& atoms, const Space_Group& group,
                     std::optional<std::string_view> mode, std::optional<float> lambda, std::ostream* unit) {
  Alloc_Sfac_Tables(reflections, atoms, group, mode, lambda, unit);
  if (!err_sfac.failed) Calc_Sfac_Thermal_Table(reflections, atoms);
}

void Alloc_Sfac_Tables(const Hkl_Reflection_List& reflections, const Atom_Site_List& atoms, const Space_Group& group,
                       std::optional<std::string_view> mode, std::optional<float> lambda, std::ostream* unit) {
  Sfac_List_Tables& t = sfac_state.list;
  err_sfac.clear();
  t.prepared = false;
  const int nat = atom_count(atoms), nref = reflection_count(reflections), nop = reduced_ops(group);
  // Kept phase sums only on request; otherwise their tables are released.
  const int kept_nat = t.keep_phase_sums ? nat : 0, kept_nref = t.keep_phase_sums ? nref : 0;
  if (!allocate_zeroed(t.kind_of, {nat}) || !reset_kinds(t, nref)) return err_sfac.set("Error on memory for AF0");
  if (!allocate_zeroed(t.AFP, {nat})) return err_sfac.set("Error on memory for AFP");
  if (!allocate_zeroed(t.AFPP, {nat})) return err_sfac.set("Error on memory for AFPP");
  if (!allocate_zeroed(t.HR, {nop, nref})) return err_sfac.set("Error on memory for HR");
  if (!allocate_zeroed(t.HTR, {nop, nref})) return err_sfac.set("Error on memory for HTR");
  t.biso_values.assign(nat > 0 ? 1 : 0, 0.0f);
  if (!allocate_zeroed(t.s2, {nref}) || !allocate_zeroed(t.atom_terms, {nat}))
    return err_sfac.set("Error on memory for Tj(h)");
  t.centric = group.centre_code == inversion_centre::at_origin;
  if (!allocate_zeroed(t.kept_aj, {kept_nat, kept_nref})) return err_sfac.set("Error in Memory for Aj(h)");
  if (!allocate_zeroed(t.kept_bj, {kept_nat, kept_nref})) return err_sfac.set("Error in Memory for Bj(h)");
  Fill_Sfac_Fixed_Tables(reflections, atoms, group, mode, lambda, unit);
  if (err_sfac.failed) return;
  sfac_state.sfac_ready = true;
  t.prepared = true;
  t.lambda = lambda;
}

void Fill_Sfac_Fixed_Tables(const Hkl_Reflection_List& reflections, const Atom_Site_List& atoms,
                            const Space_Group& group, std::optional<std::string_view> mode,
                            std::optional<float> lambda, std::ostream* unit) {
  Sfac_List_Tables& t = sfac_state.list;
  const std::string word = radiation_word(mode);
  sfac_state.rad_list = word;
  if (!t.kind_of.allocated() || t.kind_of.extent(1) != atom_count(atoms) || !t.HR.allocated() ||
      t.HR.extent(1) != reduced_ops(group) || t.HR.extent(2) != reflection_count(reflections)) {
    err_sfac.set("The structure-factor tables are not allocated for this list");
    return;
  }
  Calc_Sfac_Hr_Tables(reflections, group);
  const float m = float(sfac_multiplicity_factor(group));
  if (word == "XRA") {
    Fill_Xray_Sfac_Table(reflections, atoms, lambda, unit);
    scale(t.af0_kinds, m);
    scale(t.AFPP, m);
  } else if (word == "ELE") {
    Fill_Electron_Sfac_Table(reflections, atoms, unit);
    scale(t.af0_kinds, m);
    t.AFPP.fill(0.0f);
  } else if (word == "NUC") {
    Fill_Neutron_Sfac_Table(atoms, t.AFP, unit);
    scale(t.AFP, m);
  } else {
    err_sfac.set("Unknown radiation word: " + std::string(fio::trim_view(*mode)));
  }
}

namespace {

// The kinds of atom of the scattering factors: atoms of one species (form-factor row) and
// one f' (told apart by its bits) have the same factor at every reflection. Kinds are
// numbered from 1 in order of first appearance; kind_of gets each atom's.
int32_t number_kinds(const Species_Lookup& found, const fio::Array<float, 1>& AFP, fio::Array<int32_t, 1>& kind_of,
                     std::vector<std::pair<int32_t, int32_t>>& kinds) {
  std::unordered_map<uint64_t, int32_t> seen;
  kinds.clear();  // species (0-based) and representative atom of each kind
  for (int32_t j = 1; j <= kind_of.extent(1); ++j) {
    const int32_t species = found.index[std::size_t(j - 1)];
    uint32_t bits = 0;
    std::memcpy(&bits, &AFP(j), sizeof bits);
    const auto [it, added] = seen.try_emplace((uint64_t(uint32_t(species)) << 32) | bits, int32_t(kinds.size()) + 1);
    if (added) kinds.emplace_back(species - 1, j);
    kind_of(j) = it->second;
  }
  return int32_t(kinds.size());
}

// X-ray (f0 + f') or electron factors of every kind of atom at every reflection into
// af0_kinds, with the report; an atom without a row leaves every factor zero and sets the
// error.
void fill_form_factor_table(const Hkl_Reflection_List& reflections, const Atom_Site_List& atoms,
                            std::optional<float> lambda, bool electrons, std::ostream* unit) {
  Sfac_List_Tables& t = sfac_state.list;
  err_sfac.clear();
  Fill_Xray_Form_Table();
  const Species_Lookup found = look_up_species(atoms);
  if (unit) write_report_title(*unit, electrons);
  if (!electrons) {
    if (lambda) apply_anomalous_terms(atoms, *lambda, t.AFP, t.AFPP);
    else if (unit) write_missed_lambda(*unit);
  }
  const int32_t nref = reflection_count(reflections);
  t.kind_of.fill(0);
  if (!reset_kinds(t, nref)) {
    err_sfac.set("Error on memory for AF0");
  } else if (!found.missing.empty()) {
    err_sfac.set("The Species " + found.missing + " was not found");
  } else {
    std::vector<std::pair<int32_t, int32_t>> kinds;
    const int32_t nkind = number_kinds(found, t.AFP, t.kind_of, kinds);
    try {
      t.af0_kinds.allocate({fio::Bounds{0, nkind}, fio::Bounds{1, nref}});
    } catch (const std::exception&) {
      t.kind_of.fill(0);
      reset_kinds(t, nref);
      err_sfac.set("Error on memory for AF0");
    }
    // The exponentials depend on the species and the reflection only: worked out once per
    // species at each reflection, then summed for each kind in the same order as alone.
    std::vector<std::array<float, 4>> e(found.species.size());
    for (int32_t r = 1; r <= nref && !err_sfac.failed; ++r) {
      const float s2 = squared_s(reflections.ref(r));
      for (std::size_t k = 0; k < found.species.size(); ++k)
        for (std::size_t i = 0; i < 4; ++i) e[k][i] = std::exp(-found.species[k].b[i] * s2);
      for (int32_t n = 1; n <= nkind; ++n) {
        const auto [k, j] = kinds[std::size_t(n - 1)];
        const Sfac_Species& sp = found.species[std::size_t(k)];
        if (electrons) {
          float f = sp.z - sp.c - t.AFP(j);
          for (std::size_t i = 0; i < 4; ++i) f -= sp.a[i] * e[std::size_t(k)][i];
          t.af0_kinds(n, r) = s2 > 0.0f ? f * mott / s2 : 0.0f;
        } else {
          float f = sp.c + t.AFP(j);
          for (std::size_t i = 0; i < 4; ++i) f += sp.a[i] * e[std::size_t(k)][i];
          t.af0_kinds(n, r) = f;
        }
      }
    }
  }
  if (unit) write_coefficient_block(*unit, electrons, atoms, found.species, t.AFP, t.AFPP);
  Free_Xray_Form_Table();
}

}  // namespace

void Fill_Xray_Sfac_Table(const Hkl_Reflection_List& reflections, const Atom_Site_List& atoms,
                          std::optional<float> lambda, std::ostream* unit) {
  fill_form_factor_table(reflections, atoms, lambda, false, unit);
}

void Fill_Electron_Sfac_Table(const Hkl_Reflection_List& reflections, const Atom_Site_List& atoms, std::ostream* unit) {
  fill_form_factor_table(reflections, atoms, std::nullopt, true, unit);
}

namespace {

// The distinct Biso values of the atoms' thermal terms (told apart by their bits) and the
// position of each atom's among them: atoms mostly share a few values, whose exponentials
// at a reflection are then worked out once.
void number_distinct_biso(Sfac_List_Tables& t) {
  std::unordered_map<uint32_t, int32_t> seen;
  t.biso_values.clear();
  for (Sfac_List_Atom& a : t.atom_terms.flat()) {
    uint32_t bits = 0;
    std::memcpy(&bits, &a.biso, sizeof bits);
    const auto [it, added] = seen.try_emplace(bits, int32_t(t.biso_values.size()));
    if (added) t.biso_values.push_back(a.biso);
    a.biso_index = it->second;
  }
}

// The thermal terms (occ, Biso) of the listed atoms, with s^2 of every reflection.
void thermal_rows(const Hkl_Reflection_List& reflections, const Atom_Site_List& atoms,
                  std::span<const int32_t> listed) {
  Sfac_List_Tables& t = sfac_state.list;
  const int32_t nref = reflection_count(reflections);
  if (t.s2.extent(1) != nref || t.atom_terms.extent(1) != atom_count(atoms)) return;  // not prepared for these
  for (int32_t r = 1; r <= nref; ++r) t.s2(r) = squared_s(reflections.ref(r));
  for (int32_t j : listed) {
    t.atom_terms(j).occ = atoms.atom(j).occ;
    t.atom_terms(j).biso = atoms.atom(j).biso;
  }
  number_distinct_biso(t);
}

// exp(-Biso s^2) of every distinct Biso at reflection r.
void thermal_exponentials(const Sfac_List_Tables& t, int32_t r, std::vector<float>& e) {
  const float s2 = t.s2(r);
  e.resize(t.biso_values.size());
  for (std::size_t u = 0; u < e.size(); ++u) e[u] = std::exp(-t.biso_values[u] * s2);
}

}  // namespace

void Calc_Sfac_Thermal_Table(const Hkl_Reflection_List& reflections, const Atom_Site_List& atoms) {
  std::vector<int32_t> every(std::size_t(std::max(atoms.natoms, 0)));
  std::iota(every.begin(), every.end(), 1);
  thermal_rows(reflections, atoms, every);
}

void Calc_Sfac_Hr_Tables(const Hkl_Reflection_List& reflections, const Space_Group& group) {
  Sfac_List_Tables& t = sfac_state.list;
  const int32_t nref = reflection_count(reflections), nop = reduced_ops(group);
  for (int32_t r = 1; r <= nref; ++r) {
    const Vec3i& h = reflections.ref(r).h;
    for (int32_t k = 1; k <= nop; ++k) {
      const Sym_Op& op = group.ops[std::size_t(k - 1)];
      t.HR(k, r) = hr_i(h, op.rotation);
      t.HTR(k, r) = float(h[0]) * op.translation[0] + float(h[1]) * op.translation[1] + float(h[2]) * op.translation[2];
    }
  }
}

// ---- Structure factors ------------------------------------------------------------------------

namespace {

// The operator terms of reflection r from HR and HTR.
void reflection_ops(const Sfac_List_Tables& t, int32_t r, std::vector<Op_Terms>& ops) {
  ops.clear();
  for (int32_t k = 1; k <= t.HR.extent(1); ++k) ops.emplace_back(t.HR(k, r), double(t.HTR(k, r)));
}

// The phase sums of an atom's terms under the operators of one reflection: the cosine sum
// and, when not centric, the sine sum.
std::pair<float, float> phase_sums(const Sfac_List_Atom& atom, std::span<const Op_Terms> ops, bool centric) {
  float a = 0.0f, b = 0.0f;
  if (atom.sums == Sfac_List_Atom::Sums::Aniso) {
    for (const Op_Terms& op : ops) {
      const double d = op.hr_d[0] * atom.x[0] + op.hr_d[1] * atom.x[1] + op.hr_d[2] * atom.x[2] + op.ht;
      const float phi = float(two_pi * d);
      const float tf = aniso_factor(op.hr, atom.u);
      a += tf * std::cos(phi);
      if (!centric) b += tf * std::sin(phi);
    }
  } else if (atom.sums == Sfac_List_Atom::Sums::Plain) {
    for (const Op_Terms& op : ops) {
      const double d = op.hr_d[0] * atom.x[0] + op.hr_d[1] * atom.x[1] + op.hr_d[2] * atom.x[2] + op.ht;
      const float phi = float(two_pi * d);
      a += std::cos(phi);
      if (!centric) b += std::sin(phi);
    }
  }
  return {a, b};
}

// The terms of an atom's phase sums: its position and, with the anisotropic factor, its betas.
void take_position(Sfac_List_Atom& terms, const Atom_Site& atom, bool with_aniso) {
  terms.x = {double(atom.x[0]), double(atom.x[1]), double(atom.x[2])};
  terms.u = atom.u;
  terms.sums = with_aniso && is_aniso(atom) ? Sfac_List_Atom::Sums::Aniso : Sfac_List_Atom::Sums::Plain;
}

// The kept phase sums of the listed atoms (1-based, or every atom when none are listed) at
// every reflection; nothing when they are not kept.
void fill_kept_sums(Sfac_List_Tables& t, std::span<const int32_t> listed) {
  if (!t.kept_aj.allocated() || t.kept_aj.size() == 0) return;
  std::vector<Op_Terms> ops;
  for (int32_t r = 1; r <= t.kept_aj.extent(2); ++r) {
    reflection_ops(t, r, ops);
    auto one = [&](int32_t j) {
      const auto [a, b] = phase_sums(t.atom_terms(j), ops, t.centric);
      t.kept_aj(j, r) = a;
      t.kept_bj(j, r) = b;
    };
    if (listed.empty())
      for (int32_t j = 1; j <= t.kept_aj.extent(1); ++j) one(j);
    else
      for (int32_t j : listed) one(j);
  }
}

// Whether the phase sums are kept for the atoms and reflections of the tables.
bool sums_kept(const Sfac_List_Tables& t) {
  return t.kept_aj.allocated() && t.kept_aj.extent(1) == t.atom_terms.extent(1) &&
         t.kept_aj.extent(2) == table_reflections(t) && t.kept_aj.size() > 0;
}

// Whether the phase sums are kept when asked for and not kept when not.
bool kept_as_asked(const Sfac_List_Tables& t) {
  if (!t.keep_phase_sums) return t.kept_aj.size() == 0;
  return t.kept_aj.extent(1) == t.atom_terms.extent(1) && t.kept_aj.extent(2) == table_reflections(t);
}

// The per-reflection work of the sums: the operator terms and the exponential of each
// distinct Biso.
struct Reflection_Work {
  std::vector<Op_Terms> ops;
  std::vector<float> e;
};

// add(j, p_j, q_j) for every atom j in order at reflection r, p_j = Aj Tj and q_j = Bj Tj:
// the phase sums read from the kept tables or worked out from the atom's terms, the thermal
// factor from the exponential of its Biso.
template <class Add>
void for_each_atom_term(const Sfac_List_Tables& t, int32_t r, bool kept, Reflection_Work& w, Add&& add) {
  reflection_ops(t, r, w.ops);
  thermal_exponentials(t, r, w.e);
  const int32_t nat = t.atom_terms.extent(1);
  const Sfac_List_Atom* terms = t.atom_terms.data();
  const float* e = w.e.data();
  if (kept) {
    for (int32_t j = 1; j <= nat; ++j) {
      const Sfac_List_Atom& atom = terms[j - 1];
      const float tj = atom.occ * e[atom.biso_index];
      add(j, t.kept_aj(j, r) * tj, t.kept_bj(j, r) * tj);
    }
    return;
  }
  const std::span<const Op_Terms> ops(w.ops);
  const bool centric = t.centric;
  for (int32_t j = 1; j <= nat; ++j) {
    const Sfac_List_Atom& atom = terms[j - 1];
    float a = 0.0f, b = 0.0f;
    if (atom.sums == Sfac_List_Atom::Sums::Plain) {
      // The common case written out here: phase sums without the anisotropic factor.
      for (const Op_Terms& op : ops) {
        const double d = op.hr_d[0] * atom.x[0] + op.hr_d[1] * atom.x[1] + op.hr_d[2] * atom.x[2] + op.ht;
        const float phi = float(two_pi * d);
        a += std::cos(phi);
        if (!centric) b += std::sin(phi);
      }
    } else {
      std::tie(a, b) = phase_sums(atom, ops, centric);
    }
    const float tj = atom.occ * e[atom.biso_index];
    add(j, a * tj, b * tj);
  }
}

// Whether the sums may run: tables for the list and atoms.
bool sums_ready(const Sfac_List_Tables& t, const Hkl_Reflection_List& reflections, const Atom_Site_List& atoms) {
  return t.atom_terms.extent(1) == atom_count(atoms) && t.kind_of.extent(1) == atom_count(atoms) &&
         table_reflections(t) == reflection_count(reflections) && t.s2.extent(1) == reflection_count(reflections);
}

}  // namespace

float Sfac_List_Tables::Tj(int32_t j, int32_t r) const {
  const Sfac_List_Atom& a = atom_terms(j);
  return a.occ * std::exp(-a.biso * s2(r));
}

float Sfac_List_Tables::Aj(int32_t j, int32_t r) const {
  if (sums_kept(*this)) return kept_aj(j, r);
  std::vector<Op_Terms> ops;
  reflection_ops(*this, r, ops);
  return phase_sums(atom_terms(j), ops, centric).first;
}

float Sfac_List_Tables::Bj(int32_t j, int32_t r) const {
  if (sums_kept(*this)) return kept_bj(j, r);
  std::vector<Op_Terms> ops;
  reflection_ops(*this, r, ops);
  return phase_sums(atom_terms(j), ops, centric).second;
}

void Calc_Sfac_Phase_Sums(const Hkl_Reflection_List& reflections, const Atom_Site_List& atoms,
                          const Space_Group& group) {
  Sfac_List_Tables& t = sfac_state.list;
  const int32_t nat = atom_count(atoms);
  if (t.atom_terms.extent(1) != nat || table_reflections(t) != reflection_count(reflections)) return;
  t.centric = group.centre_code == inversion_centre::at_origin;
  for (int32_t j = 1; j <= nat; ++j) take_position(t.atom_terms(j), atoms.atom(j), true);
  fill_kept_sums(t, {});
}

void Sum_Sfac_Xray(Hkl_Reflection_List& reflections, const Atom_Site_List& atoms, int32_t centre_code) {
  const Sfac_List_Tables& t = sfac_state.list;
  if (!sums_ready(t, reflections, atoms)) return;
  const bool centric = centre_code == inversion_centre::at_origin, kept = sums_kept(t);
  const int32_t nref = reflection_count(reflections);
  const int32_t* kind = t.kind_of.data();
  const float* fpp = t.AFPP.data();
  Reflection_Work w;
  for (int32_t r = 1; r <= nref; ++r) {
    const float* f0 = &t.af0_kinds(0, r);
    float a = 0.0f, b = 0.0f;
    for_each_atom_term(t, r, kept, w, [&](int32_t j, float p, float q) {
      const float f = f0[kind[j - 1]], g = fpp[j - 1];
      if (centric) {
        a += p * f;
        b += p * g;
      } else {
        a += p * f - q * g;
        b += q * f + p * g;
      }
    });
    store(reflections.ref(r), a, b);
  }
}

void Sum_Sfac_Neutron(Hkl_Reflection_List& reflections, const Atom_Site_List& atoms, int32_t centre_code) {
  const Sfac_List_Tables& t = sfac_state.list;
  if (!sums_ready(t, reflections, atoms)) return;
  const bool centric = centre_code == inversion_centre::at_origin, kept = sums_kept(t);
  const int32_t nref = reflection_count(reflections);
  const float* fermi = t.AFP.data();
  Reflection_Work w;
  for (int32_t r = 1; r <= nref; ++r) {
    float a = 0.0f, b = 0.0f;
    for_each_atom_term(t, r, kept, w, [&](int32_t j, float p, float q) {
      a += p * fermi[j - 1];
      if (!centric) b += q * fermi[j - 1];
    });
    Hkl_Reflection& ref = reflections.ref(r);
    if (centric) {
      ref.a = a;
      ref.b = 0.0f;
      ref.fcalc = std::abs(a);
      ref.phase = a >= 0.0f ? 0.0f : 180.0f;
    } else {
      store(ref, a, b);
    }
  }
}

void Sfac_Of_List(const Atom_Site_List& atoms, const Space_Group& group, Hkl_Reflection_List& reflections,
                  std::optional<std::string_view> mode, std::optional<float> lambda) {
  // Tables of another radiation or wavelength are prepared again: the word chooses the sums
  // and must find its own scattering factors. So are tables whose kept phase sums are not
  // as asked.
  if (!sfac_list_prepared(reflections, atoms, group, radiation_word(mode), lambda) ||
      !kept_as_asked(sfac_state.list)) {
    Alloc_Sfac_Tables(reflections, atoms, group, mode, lambda);
    if (err_sfac.failed) return;
  }
  Calc_Sfac_Thermal_Table(reflections, atoms);
  Calc_Sfac_Phase_Sums(reflections, atoms, group);
  sums_by_radiation(reflections, atoms, group, mode);
}

void Update_Sfac_List(Hkl_Reflection_List& reflections, const Atom_Site_List& atoms, const Space_Group& group,
                      std::span<const int32_t> changed, std::optional<std::string_view> what,
                      std::optional<std::string_view> mode) {
  // Without tables for this list there is nothing to update: everything is computed afresh.
  if (!sfac_list_prepared(reflections, atoms, group, radiation_word(mode)))
    return Sfac_Of_List(atoms, group, reflections, mode);
  for (int32_t j : changed)
    if (j < 1 || j > atoms.natoms)
      throw fio::ProgramStop("Update_Sfac_List: atom " + std::to_string(j) + " is not in the list of " +
                             std::to_string(atoms.natoms) + " atoms");
  const std::string word = what ? fio::cut_pad(u_case(what->substr(0, std::min<std::size_t>(2, what->size()))), 2)
                                : std::string("CO");
  Sfac_List_Tables& t = sfac_state.list;
  if (word == "CO") {
    // The listed atoms' phase sums without the anisotropic factor; kept sums only their rows.
    for (int32_t j : changed) take_position(t.atom_terms(j), atoms.atom(j), false);
    if (!changed.empty()) fill_kept_sums(t, changed);
  } else if (word == "TH") {
    thermal_rows(reflections, atoms, changed);
  }
  sums_by_radiation(reflections, atoms, group, mode);
}

void Sfac_Of_Listed_Reflection(char mode, char rad, int32_t n, float s2, const Atom_Site_List& atoms,
                               const Space_Group& group, float& sf2, Sfac_Derivs deriv, std::complex<float>* fc) {
  const Sfac_List_Tables& t = sfac_state.list;
  const int32_t nat = atom_count(atoms), nop = reduced_ops(group);
  if (!t.prepared || t.kind_of.extent(1) != nat || t.atom_terms.extent(1) != nat || t.HR.extent(1) != nop ||
      n < 1 || n > table_reflections(t))
    throw fio::ProgramStop("Sfac_Of_Listed_Reflection: reflection " + std::to_string(n) +
                           " is not in the prepared tables of these atoms and group");
  std::vector<Op_Terms> ops;
  reflection_ops(t, n, ops);
  auto factor_of = [&](int32_t j0) {
    const int32_t j = j0 + 1;
    Atom_Factors af;
    af.f = rad == 'N' ? t.AFP(j) : t.AF0(j, n);
    af.g = t.AFPP(j);
    af.v = t.Tj(j, n);
    af.dv_docc = std::exp(-atoms.atom(j).biso * s2);
    return af;
  };
  reflection_sums(mode, ops, group.centre_code, s2, atoms, factor_of, sf2, deriv, fc, "Sfac_Of_Listed_Reflection");
}

}  // namespace murv
