// Structure factors of a whole reflection list: tables per atom and reflection (scattering
// factors with M, thermal factors, phase sums) and per operator and reflection (h R, h . t),
// prepared once, so that a pass costs only the phase sums and the sums over atoms, and a
// change of a few atoms only their rows.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "murvlib/murv_math_general.h"
#include "murvlib/murv_scattering_tables.h"
#include "murvlib/murv_string_utilities.h"
#include "pattern_calculator/murv_sfac.h"
#include "pattern_calculator/murv_sfac_detail.h"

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

}  // namespace

bool sfac_list_prepared(const Hkl_Reflection_List& reflections, const Atom_Site_List& atoms, const Space_Group& group,
                        std::optional<std::string_view> mode, std::optional<std::optional<float>> lambda) {
  const Sfac_List_Tables& t = sfac_state.list;
  if (!t.prepared || !t.AF0.allocated() || !t.HR.allocated()) return false;
  if (mode && sfac_state.rad_list.view() != radiation_word(mode)) return false;
  if (lambda && *lambda != t.lambda) return false;
  return t.AF0.extent(1) == atom_count(atoms) && t.AF0.extent(2) == reflection_count(reflections) &&
         t.HR.extent(1) == reduced_ops(group) && t.HR.extent(2) == reflection_count(reflections);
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
  if (!allocate_zeroed(t.AF0, {nat, nref})) return err_sfac.set("Error on memory for AF0");
  if (!allocate_zeroed(t.AFP, {nat})) return err_sfac.set("Error on memory for AFP");
  if (!allocate_zeroed(t.AFPP, {nat})) return err_sfac.set("Error on memory for AFPP");
  if (!allocate_zeroed(t.HR, {nop, nref})) return err_sfac.set("Error on memory for HR");
  if (!allocate_zeroed(t.HTR, {nop, nref})) return err_sfac.set("Error on memory for HTR");
  if (!allocate_zeroed(t.Tj, {nat, nref})) return err_sfac.set("Error on memory for Tj(h)");
  if (!allocate_zeroed(t.Aj, {nat, nref})) return err_sfac.set("Error in Memory for Aj(h)");
  if (!allocate_zeroed(t.Bj, {nat, nref})) return err_sfac.set("Error in Memory for Bj(h)");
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
  if (!t.AF0.allocated() || t.AF0.extent(1) != atom_count(atoms) || t.AF0.extent(2) != reflection_count(reflections) ||
      !t.HR.allocated() || t.HR.extent(1) != reduced_ops(group)) {
    err_sfac.set("The structure-factor tables are not allocated for this list");
    return;
  }
  Calc_Sfac_Hr_Tables(reflections, group);
  const float m = float(sfac_multiplicity_factor(group));
  if (word == "XRA") {
    Fill_Xray_Sfac_Table(reflections, atoms, lambda, unit);
    scale(t.AF0, m);
    scale(t.AFPP, m);
  } else if (word == "ELE") {
    Fill_Electron_Sfac_Table(reflections, atoms, unit);
    scale(t.AF0, m);
    t.AFPP.fill(0.0f);
  } else if (word == "NUC") {
    Fill_Neutron_Sfac_Table(atoms, t.AFP, unit);
    scale(t.AFP, m);
  } else {
    err_sfac.set("Unknown radiation word: " + std::string(fio::trim_view(*mode)));
  }
}

namespace {

// X-ray (f0 + f') or electron factors of every atom and reflection into AF0, with the
// report; an atom without a row leaves AF0 zero and sets the error.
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
  if (!found.missing.empty()) {
    err_sfac.set("The Species " + found.missing + " was not found");
  } else {
    // The exponentials depend on the species and the reflection only: worked out once per
    // species at each reflection, then summed for each atom in the same order as alone.
    const int32_t nref = reflection_count(reflections);
    std::vector<std::array<float, 4>> e(found.species.size());
    for (int32_t r = 1; r <= nref; ++r) {
      const float s2 = squared_s(reflections.ref(r));
      for (std::size_t k = 0; k < found.species.size(); ++k)
        for (std::size_t i = 0; i < 4; ++i) e[k][i] = std::exp(-found.species[k].b[i] * s2);
      for (int32_t j = 1; j <= atoms.natoms; ++j) {
        const std::size_t k = std::size_t(found.index[std::size_t(j - 1)] - 1);
        const Sfac_Species& sp = found.species[k];
        if (electrons) {
          float f = sp.z - sp.c - t.AFP(j);
          for (std::size_t i = 0; i < 4; ++i) f -= sp.a[i] * e[k][i];
          t.AF0(j, r) = s2 > 0.0f ? f * mott / s2 : 0.0f;
        } else {
          float f = sp.c + t.AFP(j);
          for (std::size_t i = 0; i < 4; ++i) f += sp.a[i] * e[k][i];
          t.AF0(j, r) = f;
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

// The distinct Biso values (told apart by their bits) of the listed atoms (1-based) and the
// position of each atom's among them: atoms mostly share a few values, whose exponentials
// at a reflection are then worked out once.
struct Distinct_Biso {
  std::vector<float> values;
  std::vector<int32_t> of_atom;
};

Distinct_Biso distinct_biso(const Atom_Site_List& atoms, std::span<const int32_t> listed) {
  Distinct_Biso d;
  std::unordered_map<uint32_t, int32_t> seen;
  d.of_atom.reserve(listed.size());
  for (int32_t j : listed) {
    const float b = atoms.atom(j).biso;
    uint32_t bits = 0;
    std::memcpy(&bits, &b, sizeof bits);
    const auto [it, added] = seen.try_emplace(bits, int32_t(d.values.size()));
    if (added) d.values.push_back(b);
    d.of_atom.push_back(it->second);
  }
  return d;
}

// occ exp(-Biso s^2) of the listed atoms at every reflection into Tj.
void thermal_rows(const Hkl_Reflection_List& reflections, const Atom_Site_List& atoms,
                  std::span<const int32_t> listed) {
  Sfac_List_Tables& t = sfac_state.list;
  const Distinct_Biso d = distinct_biso(atoms, listed);
  std::vector<float> e(d.values.size());
  const int32_t nref = reflection_count(reflections);
  for (int32_t r = 1; r <= nref; ++r) {
    const float s2 = squared_s(reflections.ref(r));
    for (std::size_t u = 0; u < e.size(); ++u) e[u] = std::exp(-d.values[u] * s2);
    for (std::size_t i = 0; i < listed.size(); ++i) {
      const int32_t j = listed[i];
      t.Tj(j, r) = atoms.atom(j).occ * e[std::size_t(d.of_atom[i])];
    }
  }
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
void reflection_ops(int32_t r, int32_t nop, std::vector<Op_Terms>& ops) {
  const Sfac_List_Tables& t = sfac_state.list;
  ops.clear();
  for (int32_t k = 1; k <= nop; ++k) ops.emplace_back(t.HR(k, r), double(t.HTR(k, r)));
}

// The phase sums of one atom at reflection r: with_aniso false leaves out the anisotropic factor.
void atom_phase_sums(int32_t j, int32_t r, const Atom_Site& atom, std::span<const Op_Terms> ops, bool centric,
                     bool with_aniso) {
  Sfac_List_Tables& t = sfac_state.list;
  const bool aniso = with_aniso && is_aniso(atom);
  float a = 0.0f, b = 0.0f;
  for (const Op_Terms& op : ops) {
    const float phi = atom_phase(op, atom.x);
    const float tf = aniso ? aniso_factor(op.hr, atom.u) : 1.0f;
    a += tf * std::cos(phi);
    if (!centric) b += tf * std::sin(phi);
  }
  t.Aj(j, r) = a;
  t.Bj(j, r) = b;
}

}  // namespace

void Calc_Sfac_Phase_Sums(const Hkl_Reflection_List& reflections, const Atom_Site_List& atoms,
                          const Space_Group& group) {
  Sfac_List_Tables& t = sfac_state.list;
  const int32_t nref = reflection_count(reflections), nop = reduced_ops(group), nat = atom_count(atoms);
  const bool centric = group.centre_code == inversion_centre::at_origin;
  // The coordinates (as the phase takes them, in double precision) and the kind of every atom,
  // read once for all reflections; an anisotropic atom goes the general way.
  std::vector<std::array<double, 3>> x(static_cast<std::size_t>(nat));
  std::vector<char> aniso(static_cast<std::size_t>(nat));
  for (int32_t j = 1; j <= nat; ++j) {
    const Atom_Site& a = atoms.atom(j);
    x[std::size_t(j - 1)] = {double(a.x[0]), double(a.x[1]), double(a.x[2])};
    aniso[std::size_t(j - 1)] = is_aniso(a) ? 1 : 0;
  }
  std::vector<Op_Terms> ops;
  for (int32_t r = 1; r <= nref; ++r) {
    reflection_ops(r, nop, ops);
    for (int32_t j = 1; j <= nat; ++j) {
      if (aniso[std::size_t(j - 1)]) {
        atom_phase_sums(j, r, atoms.atom(j), ops, centric, true);
        continue;
      }
      const std::array<double, 3>& xj = x[std::size_t(j - 1)];
      float a = 0.0f, b = 0.0f;
      for (const Op_Terms& op : ops) {
        const double d = op.hr_d[0] * xj[0] + op.hr_d[1] * xj[1] + op.hr_d[2] * xj[2] + op.ht;
        const float phi = float(two_pi * d);
        a += std::cos(phi);
        if (!centric) b += std::sin(phi);
      }
      t.Aj(j, r) = a;
      t.Bj(j, r) = b;
    }
  }
}

void Sum_Sfac_Xray(Hkl_Reflection_List& reflections, const Atom_Site_List& atoms, int32_t centre_code) {
  const Sfac_List_Tables& t = sfac_state.list;
  const bool centric = centre_code == inversion_centre::at_origin;
  const int32_t nref = reflection_count(reflections);
  for (int32_t r = 1; r <= nref; ++r) {
    float a = 0.0f, b = 0.0f;
    for (int32_t j = 1; j <= atoms.natoms; ++j) {
      const float p = t.Aj(j, r) * t.Tj(j, r), q = t.Bj(j, r) * t.Tj(j, r);
      if (centric) {
        a += p * t.AF0(j, r);
        b += p * t.AFPP(j);
      } else {
        a += p * t.AF0(j, r) - q * t.AFPP(j);
        b += q * t.AF0(j, r) + p * t.AFPP(j);
      }
    }
    store(reflections.ref(r), a, b);
  }
}

void Sum_Sfac_Neutron(Hkl_Reflection_List& reflections, const Atom_Site_List& atoms, int32_t centre_code) {
  const Sfac_List_Tables& t = sfac_state.list;
  const bool centric = centre_code == inversion_centre::at_origin;
  const int32_t nref = reflection_count(reflections);
  for (int32_t r = 1; r <= nref; ++r) {
    float a = 0.0f, b = 0.0f;
    for (int32_t j = 1; j <= atoms.natoms; ++j) {
      a += t.Aj(j, r) * t.Tj(j, r) * t.AFP(j);
      if (!centric) b += t.Bj(j, r) * t.Tj(j, r) * t.AFP(j);
    }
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
  // and must find its own scattering factors.
  if (!sfac_list_prepared(reflections, atoms, group, radiation_word(mode), lambda)) {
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
  const int32_t nref = reflection_count(reflections), nop = reduced_ops(group);
  const bool centric = group.centre_code == inversion_centre::at_origin;
  if (word == "CO") {
    std::vector<Op_Terms> ops;
    for (int32_t r = 1; r <= nref; ++r) {
      reflection_ops(r, nop, ops);
      for (int32_t j : changed) atom_phase_sums(j, r, atoms.atom(j), ops, centric, false);
    }
  } else if (word == "TH") {
    thermal_rows(reflections, atoms, changed);
  }
  sums_by_radiation(reflections, atoms, group, mode);
}

void Sfac_Of_Listed_Reflection(char mode, char rad, int32_t n, float s2, const Atom_Site_List& atoms,
                               const Space_Group& group, float& sf2, Sfac_Derivs deriv, std::complex<float>* fc) {
  const Sfac_List_Tables& t = sfac_state.list;
  const int32_t nat = atom_count(atoms), nop = reduced_ops(group);
  if (!t.prepared || !t.AF0.allocated() || t.AF0.extent(1) != nat || t.HR.extent(1) != nop || n < 1 ||
      n > t.AF0.extent(2))
    throw fio::ProgramStop("Sfac_Of_Listed_Reflection: reflection " + std::to_string(n) +
                           " is not in the prepared tables of these atoms and group");
  std::vector<Op_Terms> ops;
  reflection_ops(n, nop, ops);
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
