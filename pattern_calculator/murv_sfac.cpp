// Structure factors one reflection at a time: the set-up of the scattering data (form-factor
// species with anomalous terms, electron species, Fermi lengths), the sum over atoms and
// reduced operators with its derivatives, the scattering-factor reports and the
// structure-factor listing. The list way is in murv_sfac_list.cpp.
#include <cmath>
#include <string>

#include "murvlib/murv_reflections_utilities.h"
#include "murvlib/murv_scattering_tables.h"
#include "murvlib/murv_string_utilities.h"
#include "pattern_calculator/murv_sfac.h"
#include "pattern_calculator/murv_sfac_detail.h"

namespace murv {

using namespace sfac_detail;

// The word is cut to three characters before it is compared, so "nuc" gives "NUC" while "neutrons"
// gives "NEU", which Setup_Sfac_Single refuses.
std::string radiation_word(std::optional<std::string_view> mode) {
  if (!mode) return "XRA";
  return fio::cut_pad(u_case(mode->substr(0, std::min<std::size_t>(3, mode->size()))), 3);
}

// A group centred at the origin with 4 lattice points gives 2 x 4 = 8. A centre elsewhere counts
// as 1, because only inversion through the origin lets the sine sums be dropped and the cosine
// sums doubled.
int32_t sfac_multiplicity_factor(const Space_Group& group) {
  const int32_t centric = group.centre_code == inversion_centre::at_origin ? 2 : 1;
  const int32_t lattice = group.lattice_points >= 2 ? group.lattice_points : 1;
  return centric * lattice;
}

namespace sfac_detail {

// Maps each atom to a species in one pass. index has one element per atom and holds a 1-based
// species number, with 0 for an atom whose scattering symbol is not in the table. Atoms found in
// rows 5, 9, 5 get the numbers 1, 2, 1, and two species are stored with atoms 1 and 2 as
// representatives. The X-ray form table must be filled before the call.
Species_Lookup look_up_species(const Atom_Site_List& atoms) {
  const auto& table = scattering_tables_state.Xray_Form_Table;
  Species_Lookup out;
  out.index.assign(std::size_t(std::max(atoms.natoms, 0)), 0);
  // Species number already given to each table row, 0 for none yet. The extra element lets the
  // 1-based row serve directly as the index.
  std::vector<int32_t> species_of_row(std::size_t(table.size()) + 1, 0);
  for (int32_t j = 1; j <= atoms.natoms; ++j) {
    const fio::FStr<4> key(l_case(atoms.atom(j).scatt_symbol.view()));
    int32_t row = 0;
    for (int32_t i = 1; i <= table.ubound(1); ++i)
      if (table(i).symbol.view() == key.view()) {
        row = i;
        break;
      }
    // The search goes on after a miss, so missing ends up with the key of the last atom not found.
    // The caller takes a non-empty missing as failure.
    if (row == 0) {
      out.missing = key.str();
      continue;
    }
    if (species_of_row[std::size_t(row)] == 0) {
      const Xray_Form_Coeff& r = table(row);
      out.species.push_back({r.a, r.b, r.c, float(r.Z), row, j});
      species_of_row[std::size_t(row)] = int32_t(out.species.size());
    }
    out.index[std::size_t(j - 1)] = species_of_row[std::size_t(row)];
  }
  return out;
}

// Overwrites f' and f'' only for atoms whose chemical symbol is found; the others keep what the
// arrays held, which is 0 when Setup_Sfac_Single has just cleared them. Both arrays must already
// cover all the atoms.
void apply_anomalous_terms(const Atom_Site_List& atoms, float lambda, fio::Array<float, 1>& AFP,
                           fio::Array<float, 1>& AFPP) {
  Fill_Anomalous_Table();
  // The nearest of the first five anode lines; an earlier line wins a tie.
  int32_t column = 0;
  // Also the largest distance accepted: a wavelength 1000 or more away from all five lines leaves
  // column at 0, and no terms are applied.
  float best = 1000.0f;
  for (int32_t k = 1; k <= 5; ++k) {
    const float d = std::abs(lambda - Xray_Wavelengths[std::size_t(k - 1)].k_alpha1);
    if (d < best) {
      best = d;
      column = k;
    }
  }
  const auto& table = scattering_tables_state.Anomalous_Table;
  if (column > 0)
    for (int32_t j = 1; j <= atoms.natoms; ++j) {
      // The key here is the chemical symbol, whereas the form factors are looked up by the
      // scattering symbol, so an ion can have its own form factor and still share the anomalous
      // terms of its element.
      const fio::FStr<4> key(l_case(atoms.atom(j).chem_symbol.view()));
      for (int32_t i = 1; i <= table.ubound(1); ++i)
        if (fio::FStr<4>(table(i).symbol.view()).view() == key.view()) {
          AFP(j) = table(i).f_prime[std::size_t(column - 1)];
          AFPP(j) = table(i).f_double_prime[std::size_t(column - 1)];
          break;
        }
    }
  Free_Anomalous_Table();
}

void write_report_title(std::ostream& os, bool electrons) {
  if (electrons) {
    fio::write(os, "(/,a,/,a,/)", "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS (For Electron Diffraction)",
               "  " + std::string(78, '='));
  } else {
    fio::write(os, "(/,a,/,a,/)", "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS", "  " + std::string(51, '='));
  }
}

void write_missed_lambda(std::ostream& os) {
  fio::write(os, "(a)", "  Missed lambda, anomalous dipersion corrections not applied   ");
  fio::write(os, "(a)", "  The default wavelength is that of Cu-Kalpha1 spectral line  ");
}

// One line per species, not per atom. The anomalous terms printed are those of the species' first
// atom, so AFP and AFPP must be filled before this is called.
void write_coefficient_block(std::ostream& os, bool electrons, const Atom_Site_List& atoms,
                             const std::vector<Sfac_Species>& species, const fio::Array<float, 1>& AFP,
                             const fio::Array<float, 1>& AFPP) {
  if (electrons) {
    fio::write(os, "(/,a,/)", "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  and Atomic Number ");
  } else {
    fio::write(os, "(/,a,/)", "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  Dfp  Dfpp ");
  }
  fio::write(os, "(a,i3)", "   Number of chemically different species: ", int32_t(species.size()));
  if (electrons) {
    fio::write(os, "(/,a)",
               "   Atom     a1       b1       a2       b2       a3       b3       a4       b4        c       Z");
  } else {
    fio::write(os, "(/,a)",
               "   Atom     a1       b1       a2       b2       a3       b3       a4       b4        c      Dfp     Dfpp");
  }
  for (const Sfac_Species& s : species) {
    const std::string symbol = "     " + atoms.atom(s.atom).chem_symbol.str();
    if (electrons) {
      fio::write(os, "(a,9f9.5,i7)", symbol, s.a[0], s.b[0], s.a[1], s.b[1], s.a[2], s.b[2], s.a[3], s.b[3], s.c,
                 int32_t(s.z));
    } else {
      fio::write(os, "(a,11f9.5)", symbol, s.a[0], s.b[0], s.a[1], s.b[1], s.a[2], s.b[2], s.a[3], s.b[3], s.c,
                 AFP(s.atom), AFPP(s.atom));
    }
  }
  fio::write(os, "(/,/)");
}

}  // namespace sfac_detail

// ---- Set-up --------------------------------------------------------------------------------

void Setup_Sfac_Single(const Atom_Site_List& atoms, std::optional<std::string_view> mode, std::optional<float> lambda,
                       std::ostream* unit) {
  // Old results are dropped before anything can fail. After a failed or a neutron set-up
  // species_of is empty, and Sfac_Of_Reflection then stops on an X-ray or electron request for one
  // or more atoms instead of using factors from an earlier set-up.
  Sfac_State& st = sfac_state;
  const std::string word = radiation_word(mode);
  st.rad_single = word;
  err_sfac.clear();
  // The species belong to the radiation they were set up for.
  st.species.clear();
  if (st.species_of.allocated()) st.species_of.deallocate();
  // Both arrays are cleared for every radiation. Electrons and neutrons never write AFPP, and
  // Sfac_Of_Reflection reads it whatever the radiation, so the zeros are what removes the
  // imaginary part for them.
  const int nat = std::max(atoms.natoms, 0);
  if (!allocate_zeroed(st.AFP, {nat})) {
    err_sfac.set("Error on memory for AFP");
    return;
  }
  if (!allocate_zeroed(st.AFPP, {nat})) {
    err_sfac.set("Error on memory for AFPP");
    return;
  }
  if (word == "XRA") {
    Set_Xray_Species_Coeffs(atoms, lambda, false, unit);
  } else if (word == "ELE") {
    Set_Xray_Species_Coeffs(atoms, std::nullopt, true, unit);
  } else if (word == "NUC") {
    Fill_Neutron_Sfac_Table(atoms, st.AFP, unit);
  } else {
    // mode can be dereferenced here: without it the word is "XRA" and the first branch is taken.
    err_sfac.set("Unknown radiation word: " + std::string(fio::trim_view(*mode)));
  }
  // Set on success but not cleared on failure, so it does not tell whether the latest call worked;
  // err_sfac does.
  if (!err_sfac.failed) st.sfac_ready = true;
}

// Fills the form table, resolves all the atoms, and only then stores the species, so a missing
// symbol leaves the species list empty rather than partly filled. The form table is released on
// every way out.
void Set_Xray_Species_Coeffs(const Atom_Site_List& atoms, std::optional<float> lambda, bool electrons,
                             std::ostream* unit) {
  Sfac_State& st = sfac_state;
  err_sfac.clear();
  Fill_Xray_Form_Table();
  Species_Lookup found = look_up_species(atoms);
  st.species.clear();
  if (!found.missing.empty()) {
    err_sfac.set("The Species " + found.missing + " was not found");
    Free_Xray_Form_Table();
    return;
  }
  const int nat = std::max(atoms.natoms, 0);
  if (!allocate_zeroed(st.species_of, {nat})) {
    err_sfac.set("Error on memory for the species of the atoms");
    Free_Xray_Form_Table();
    return;
  }
  for (int32_t j = 1; j <= atoms.natoms; ++j) st.species_of(j) = found.index[std::size_t(j - 1)];
  st.species = std::move(found.species);
  // After Setup_Sfac_Single the arrays already have the right length and are left alone. The
  // allocation serves direct callers whose arrays are too short for the report and the anomalous
  // terms.
  if (st.AFP.size() < std::size_t(nat)) allocate_zeroed(st.AFP, {nat});
  if (st.AFPP.size() < std::size_t(nat)) allocate_zeroed(st.AFPP, {nat});
  if (!electrons && lambda) apply_anomalous_terms(atoms, *lambda, st.AFP, st.AFPP);
  if (unit) {
    write_report_title(*unit, electrons);
    if (!electrons && !lambda) write_missed_lambda(*unit);
    write_coefficient_block(*unit, electrons, atoms, st.species, st.AFP, st.AFPP);
  }
  Free_Xray_Form_Table();
}

// Writes plain Fermi lengths, without the multiplicity factor; Sfac_Of_Reflection multiplies by it
// later. AFP is replaced only when it is shorter than the atom list.
void Fill_Neutron_Sfac_Table(const Atom_Site_List& atoms, fio::Array<float, 1>& AFP, std::ostream* unit) {
  Sfac_State& st = sfac_state;
  err_sfac.clear();
  Fill_Element_Table();
  st.neutron_species.clear();
  if (AFP.size() < std::size_t(std::max(atoms.natoms, 0))) allocate_zeroed(AFP, {atoms.natoms});
  for (int32_t j = 1; j <= atoms.natoms; ++j) {
    const fio::FStr<4> key(u_case(atoms.atom(j).chem_symbol.view()));
    float b = 0.0f;
    Get_Element_Scatt_Length(key.view(), b);
    // A magnitude below 1e-4 counts as not found. The test uses the absolute value because real
    // lengths can be negative: -0.374 passes, 0 does not.
    if (std::abs(b) < 1.0e-4f) {
      err_sfac.set("The Fermi Length of Species " + key.str() + " was not found");
      return;
    }
    AFP(j) = b;
    // The species list serves the report only, so each symbol is entered once, in the order of
    // first appearance, while AFP keeps a value for each atom.
    bool known = false;
    for (const Sfac_Neutron_Species& s : st.neutron_species) known = known || s.key.view() == key.view();
    if (!known) st.neutron_species.push_back({key, b});
  }
  if (unit) {
    std::ostream& os = *unit;
    fio::write(os, "(/,a,/,a,/)", "  INFORMATION FROM TABULATED NEUTRON SCATTERING FACTORS", "  " + std::string(51, '='));
    fio::write(os, "(a)", "  FERMI LENGTHS ");
    fio::write(os, "(a,i3)", "   Number of chemically different species: ", int32_t(st.neutron_species.size()));
    fio::write(os, "(/,a)", "   Atom     Fermi Length [10^(-12) cm]");
    for (const Sfac_Neutron_Species& s : st.neutron_species) fio::write(os, "(5x,a4,f15.6)", s.key, s.b);
    fio::write(os, "(/,/)");
  }
  Free_Element_Table();
}

// Takes s itself and squares it, unlike the reflection routines, which are given s squared. At s =
// 0 the result is c plus the four a coefficients.
float Xray_Form_Factor(float s, const std::array<float, 4>& a, const std::array<float, 4>& b, float c) {
  const float s2 = s * s;
  float f = c;
  for (std::size_t i = 0; i < 4; ++i) f += a[i] * std::exp(-b[i] * s2);
  return f;
}

// ---- One reflection ------------------------------------------------------------------------

namespace {

[[noreturn]] void not_set_up(const char* routine) {
  throw fio::ProgramStop(std::string(routine) +
                         ": the scattering factors of these atoms were not set up for this radiation");
}

// The X-ray or electron factor of every species at s2 (Mott relation for electrons, 0 at s = 0).
std::vector<float> species_factors(char rad, float s2) {
  std::vector<float> out;
  out.reserve(sfac_state.species.size());
  // Evaluated once per species, so atoms of the same kind share the exponentials. The order
  // follows the species list, so species number n is element n - 1.
  for (const Sfac_Species& sp : sfac_state.species) {
    float f0 = sp.c;
    for (std::size_t i = 0; i < 4; ++i) f0 += sp.a[i] * std::exp(-sp.b[i] * s2);
    // The branch avoids a division by zero at s = 0. With z = 6, f0 = 2 and s2 = 0.25 the result
    // is 4 x 0.023934 / 0.25 = 0.383.
    if (rad == 'E') f0 = s2 > 0.0f ? (sp.z - f0) * mott / s2 : 0.0f;
    out.push_back(f0);
  }
  return out;
}

}  // namespace

void Sfac_Of_Reflection(char mode, char rad, const Vec3i& hkl, float s2, const Atom_Site_List& atoms,
                        const Space_Group& group, float& sf2, Sfac_Derivs deriv, std::complex<float>* fc) {
  const Sfac_State& st = sfac_state;
  const int32_t nat = std::max(atoms.natoms, 0);
  // The arrays are checked by length only, so a list that has grown since the set-up is caught,
  // but atoms reordered or replaced within the same length are not: the set-up must be repeated
  // after such a change.
  if (st.AFP.size() < std::size_t(nat) || st.AFPP.size() < std::size_t(nat)) not_set_up("Sfac_Of_Reflection");
  const bool by_species = rad == 'X' || rad == 'E';
  if (by_species && st.species_of.size() < std::size_t(nat)) not_set_up("Sfac_Of_Reflection");
  const float m = float(sfac_multiplicity_factor(group));
  const std::vector<float> f0 = by_species ? species_factors(rad, s2) : std::vector<float>{};

  const int32_t nop = std::clamp<int32_t>(group.reduced_op_count, 0, int32_t(group.ops.size()));
  std::vector<Op_Terms> ops;
  ops.reserve(std::size_t(nop));
  // The rotated indices and h . t depend only on the reflection and the operator, so they are
  // worked out once here and reused for all the atoms.
  for (int32_t k = 0; k < nop; ++k) {
    const Sym_Op& op = group.ops[std::size_t(k)];
    ops.emplace_back(hr_i(hkl, op.rotation), double(hkl[0]) * double(op.translation[0]) +
                                                 double(hkl[1]) * double(op.translation[1]) +
                                                 double(hkl[2]) * double(op.translation[2]));
  }
  // Gives the factors of one atom from its 0-based position; the atom list and the state arrays
  // are 1-based, hence the shift. The multiplicity factor goes into f and g, so the squared
  // structure factor scales with its square.
  auto factor_of = [&](int32_t j0) {
    const int32_t j = j0 + 1;
    const Atom_Site& a = atoms.atom(j);
    Atom_Factors af;
    if (rad == 'N') {
      af.f = m * st.AFP(j);
    } else if (by_species) {
      const int32_t sp = st.species_of(j);
      // Species numbers start at 1, so 0 or a number beyond the current species list means that
      // the atoms and the species do not belong together.
      if (sp < 1 || std::size_t(sp) > f0.size()) not_set_up("Sfac_Of_Reflection");
      af.f = rad == 'X' ? m * (f0[std::size_t(sp - 1)] + st.AFP(j)) : m * f0[std::size_t(sp - 1)];
    }
    af.g = m * st.AFPP(j);
    // The thermal factor without the occupancy is kept as the derivative of v by occ. It stays
    // usable at occ = 0, where dividing v by occ would not.
    af.dv_docc = std::exp(-a.biso * s2);
    af.v = a.occ * af.dv_docc;
    return af;
  };
  reflection_sums(mode, ops, group.centre_code, s2, atoms, factor_of, sf2, deriv, fc, "Sfac_Of_Reflection");
}

namespace sfac_detail {

namespace {

// Index of the partial sums: the three components of h R, then h1^2, h2^2, h3^2, h1 h2,
// h1 h3, h2 h3 (the betas in their order).
constexpr int partial_count = 9;

// Sums over the operators for one atom, before its scattering and thermal factors are applied.
// They are kept from the first pass so that the derivative pass need not go through the operators
// again.
struct Atom_Sums {
  float a = 0.0f, b = 0.0f;                 // cosine and sine sums
  std::array<float, partial_count> ca{};    // T cos(phi) times the factors above
  std::array<float, partial_count> sb{};    // T sin(phi) times the factors above (also when centric)
};

// Code 0 marks a parameter that is not refined. Only the sign of the multiplier is used, not its
// size: code 3 with multiplier -0.5 and value 2 adds -2 to element 2. Adding lets several
// parameters share one code.
void add_derivative(const Sfac_Derivs& deriv, int32_t code, float multiplier, float value, const char* routine) {
  if (code == 0) return;
  if (code < 1 || std::size_t(code) > deriv->size())
    throw fio::ProgramStop(std::string(routine) + ": refinement code " + std::to_string(code) +
                           " lies outside the derivative array of " + std::to_string(deriv->size()) + " elements");
  (*deriv)[std::size_t(code - 1)] += multiplier < 0.0f ? -value : value;
}

}  // namespace

// Works in two passes, because the derivative for any atom needs the totals over all of them. With
// atom sums a + ib and factors w + iu, c, d, e and g collect aw, au, bw and bu, so F = (c - g) +
// i(d + e). The factors must be in atom order, one per atom.
void reflection_sums_with_derivatives(char mode, std::span<const Op_Terms> ops, int32_t centre_code, float s2,
                                      const Atom_Site_List& atoms, std::span<const Atom_Factors> factors,
                                      float& sf2, const Sfac_Derivs& deriv, std::complex<float>* fc,
                                      const char* routine) {
  const bool centric = centre_code == inversion_centre::at_origin;
  const bool powder = mode == 'P' || mode == 'p';
  const std::size_t nat = factors.size();
  std::vector<Atom_Sums> sums(deriv ? nat : 0);
  float c = 0.0f, d = 0.0f, e = 0.0f, g = 0.0f;
  for (std::size_t j = 0; j < nat; ++j) {
    const Atom_Site& atom = atoms.atom(int32_t(j) + 1);
    const bool aniso = is_aniso(atom);
    Atom_Sums s;
    for (const Op_Terms& op : ops) {
      const float phi = atom_phase(op, atom.x);
      const float t = aniso ? aniso_factor(op.hr, atom.u) : 1.0f;
      const float tc = t * std::cos(phi);
      const float ts = t * std::sin(phi);
      s.a += tc;
      // With the centre at the origin the sines of inverted positions cancel, so b stays 0; the
      // cosine doubling is already in the multiplicity factor.
      if (!centric) s.b += ts;
      if (deriv) {
        const float h1 = float(op.hr[0]), h2 = float(op.hr[1]), h3 = float(op.hr[2]);
        const std::array<float, partial_count> p{h1, h2, h3, h1 * h1, h2 * h2, h3 * h3, h1 * h2, h1 * h3, h2 * h3};
        for (int i = 0; i < partial_count; ++i) {
          s.ca[std::size_t(i)] += tc * p[std::size_t(i)];
          // Kept for centric groups too, since the position derivative of the cosine sum is built
          // from the sines.
          s.sb[std::size_t(i)] += ts * p[std::size_t(i)];
        }
      }
    }
    const Atom_Factors& af = factors[j];
    const float w = af.v * af.f, u = af.v * af.g;
    c += s.a * w;
    d += s.a * u;
    e += s.b * w;
    g += s.b * u;
    if (deriv) sums[j] = s;
  }
  const float a_total = c - g, b_total = d + e;
  // F(-h) has the sign of the sine sums reversed, and averaging the two squares removes the cross
  // terms. With c = 3, g = 1, d = 2, e = 0 the squares are 8 and 20, and the powder value is 9 + 1
  // + 4 = 14.
  sf2 = powder ? c * c + g * g + d * d + e * e : a_total * a_total + b_total * b_total;
  if (fc) *fc = {a_total, b_total};
  if (!deriv) return;

  // d|F|^2 from the changes dA, dB of one atom's sums and dw, du of its factors.
  auto d_sf2 = [&](float a_j, float b_j, float da, float db, float w, float u, float dw, float du) {
    // Product rule on the four totals: da and db are nonzero for positions and betas, dw and du
    // for occupancy and Biso.
    const float dc = da * w + a_j * dw, dd = da * u + a_j * du;
    const float de = db * w + b_j * dw, dg = db * u + b_j * du;
    if (powder) return 2.0f * (c * dc + g * dg + d * dd + e * de);
    return 2.0f * (a_total * (dc - dg) + b_total * (dd + de));
  };
  const float tp = float(two_pi);
  for (std::size_t j = 0; j < nat; ++j) {
    const Atom_Site& atom = atoms.atom(int32_t(j) + 1);
    const Atom_Sums& s = sums[j];
    const Atom_Factors& af = factors[j];
    const float w = af.v * af.f, u = af.v * af.g;
    // Positions: d cos / dx_i = -sin 2 pi h_i, d sin / dx_i = cos 2 pi h_i. With the centre at
    // the origin the sine sums are 0 whatever the atoms do.
    const float keep_b = centric ? 0.0f : 1.0f;
    for (int i = 0; i < 3; ++i) {
      const float da = -tp * s.sb[std::size_t(i)], db = keep_b * tp * s.ca[std::size_t(i)];
      add_derivative(deriv, atom.x_code[std::size_t(i)], atom.x_mult[std::size_t(i)],
                     d_sf2(s.a, s.b, da, db, w, u, 0.0f, 0.0f), routine);
    }
    add_derivative(deriv, atom.occ_code, atom.occ_mult,
                   d_sf2(s.a, s.b, 0.0f, 0.0f, w, u, af.dv_docc * af.f, af.dv_docc * af.g), routine);
    // Biso enters through exp(-Biso s2) alone, so its derivative is the factor itself times -s2.
    add_derivative(deriv, atom.biso_code, atom.biso_mult, d_sf2(s.a, s.b, 0.0f, 0.0f, w, u, -s2 * w, -s2 * u),
                   routine);
    // Betas enter through T only, and only for an anisotropic atom.
    const bool aniso = is_aniso(atom);
    for (int i = 0; i < 6; ++i) {
      // The mixed betas appear with a factor 2 in the exponent, the diagonal ones with 1.
      const float scale = i < 3 ? -1.0f : -2.0f;
      const float da = aniso ? scale * s.ca[std::size_t(3 + i)] : 0.0f;
      const float db = aniso ? keep_b * scale * s.sb[std::size_t(3 + i)] : 0.0f;
      add_derivative(deriv, atom.u_code[std::size_t(i)], atom.u_mult[std::size_t(i)],
                     d_sf2(s.a, s.b, da, db, w, u, 0.0f, 0.0f), routine);
    }
  }
}

}  // namespace sfac_detail

// ---- Listing ---------------------------------------------------------------------------------

void Write_Sfac_List(std::ostream& unit, const Hkl_Reflection_List& reflections, std::optional<std::string_view> mode) {
  // The case is matched exactly and not folded as in radiation_word, so "Nuc" gets the X-ray
  // title.
  const std::string_view head = mode ? mode->substr(0, std::min<std::size_t>(3, mode->size())) : std::string_view{};
  std::string title = "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)";
  if (head == "NUC" || head == "nuc") title = "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)";
  if (head == "ELE" || head == "ele") title = "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(ELECTRONS)";
  // The 4 is the title's leading blanks, so the rule is as long as the visible text.
  const std::string underline = "    " + std::string(title.size() - 4, '=');
  if (mode) fio::write(unit, "(/,/,a,/,a)", title, underline);
  else fio::write(unit, "(a,/,a)", title, underline);
  fio::write(unit, "(/,a,/)",
             "   H   K   L   Mult    SinTh/Lda       dspc          |Fc|         Phase          F-Real        "
             "F-Imag       |Fc|^2      Num");
  // The smaller of the stated count and the array length, so that the loop never reads past the
  // array.
  const int32_t n = std::min<int32_t>(reflections.nref, int32_t(reflections.ref.size()));
  for (int32_t i = 1; i <= n; ++i) {
    const Hkl_Reflection& r = reflections.ref(i);
    // Bragg's law with s = sin(theta)/lambda gives d = 1 / (2 s): s = 0.25 is a spacing of 2
    // angstrom.
    const float dspc = 0.5f / r.s;
    fio::write(unit, "(3i4,i5,6f14.5,f14.3,i8)", r.h[0], r.h[1], r.h[2], r.mult, r.s, dspc, r.fcalc, r.phase, r.a,
               r.b, r.fcalc * r.fcalc, i);
  }
}

}  // namespace murv
