// Structure factors of a reflection list: the same as one reflection at a time for every
// radiation, centric and acentric, centred and primitive; the multiplicity factor in the
// tables; updates of some atoms; radiation words; a failed preparation.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numeric>
#include <string>
#include <vector>

#include "pattern_calculator/murv_sfac.h"
#include "pattern_calculator/tests/sfac_test_support.h"

namespace {

using namespace murv;
using namespace sfac_test;

using Sfac_List = Sfac_Test;

void expect_same_records(const Hkl_Reflection_List& a, const Hkl_Reflection_List& b) {
  ASSERT_EQ(a.nref, b.nref);
  for (int32_t i = 1; i <= a.nref; ++i) {
    EXPECT_EQ(a.ref(i).fcalc, b.ref(i).fcalc) << i;
    EXPECT_EQ(a.ref(i).phase, b.ref(i).phase) << i;
    EXPECT_EQ(a.ref(i).a, b.ref(i).a) << i;
    EXPECT_EQ(a.ref(i).b, b.ref(i).b) << i;
  }
}

// Every case of the cctbx fixture, each radiation (electrons too), within 1e-5 of the
// strongest structure factor; the phase in [0, 360) and |F| from A and B.
TEST_F(Sfac_List, EqualsTheOneReflectionWay) {
  int runs = 0;
  for (const Reference_Case& c : reference_cases()) {
    const Atom_Site_List atoms = atom_list(c.atoms);
    const Space_Group group = group_of(c.group);
    std::vector<Reference_Run> all = c.runs;
    all.push_back(all.front());
    all.back().radiation = "electron";
    for (const Reference_Run& run : all) {
      SCOPED_TRACE(c.name + " " + run.radiation + " lambda " + std::to_string(run.lambda));
      const bool electrons = run.radiation == "electron";
      const char* word = electrons ? "ELE" : run.word();
      const char letter = electrons ? 'E' : run.letter();
      const std::optional<float> lambda = electrons ? std::nullopt : run.wavelength();
      Hkl_Reflection_List list = reflection_list(run);
      Sfac_Of_List(atoms, group, list, word, lambda);
      ASSERT_FALSE(err_sfac.failed) << err_sfac.text();
      Setup_Sfac_Single(atoms, word, lambda);
      std::vector<std::complex<float>> single(run.refl.size());
      float strongest = 0;
      for (std::size_t i = 0; i < run.refl.size(); ++i) {
        float sf2 = 0;
        Sfac_Of_Reflection('S', letter, run.refl[i].h, list.ref(int32_t(i) + 1).s * list.ref(int32_t(i) + 1).s, atoms,
                           group, sf2, std::nullopt, &single[i]);
        strongest = std::max(strongest, std::abs(single[i]));
      }
      for (std::size_t i = 0; i < run.refl.size(); ++i) {
        const Hkl_Reflection& r = list.ref(int32_t(i) + 1);
        EXPECT_NEAR(r.a, single[i].real(), 1e-5f * strongest) << i;
        EXPECT_NEAR(r.b, single[i].imag(), 1e-5f * strongest) << i;
        EXPECT_FLOAT_EQ(r.fcalc, std::sqrt(r.a * r.a + r.b * r.b));
        EXPECT_TRUE(r.phase >= 0.0f && r.phase < 360.0f) << r.phase;
        if (group.centre_code == inversion_centre::at_origin && electrons) {
          EXPECT_EQ(r.b, 0.0f);
        }
      }
      ++runs;
    }
  }
  EXPECT_EQ(runs, 16);
}

// With the centre at the origin and an I lattice the X-ray AF0 and AFPP carry 4 and AFP
// stays the plain f'; for neutrons AFP carries 4; the neutron phases are 0 or 180.
TEST_F(Sfac_List, MultiplicityFactorInTheTables) {
  const Space_Group group = group_of("I 4/m m m");
  const Atom_Site_List atoms = atom_list({{"Fe1", "Fe", "", 0.0f, 0.5f, 0.25f, 0.4f, 0.125f}});
  Hkl_Reflection_List list;
  init_reflist(list, 2);
  list.ref(1).h = {1, 0, 1};
  list.ref(1).s = 0.15f;
  list.ref(2).h = {0, 0, 2};
  list.ref(2).s = 0.08f;
  Setup_Sfac_List(list, atoms, group, "XRA", 1.54f);
  ASSERT_FALSE(err_sfac.failed);
  Setup_Sfac_Single(atoms, "XRA", 1.54f);
  const float fp = sfac_state.AFP(1), fpp = sfac_state.AFPP(1);
  EXPECT_NE(fpp, 0.0f);
  EXPECT_EQ(sfac_state.list.AFP(1), fp);
  EXPECT_EQ(sfac_state.list.AFPP(1), 4.0f * fpp);
  const Sfac_Species& fe = sfac_state.species[0];
  for (int32_t r = 1; r <= 2; ++r)
    EXPECT_NEAR(sfac_state.list.AF0(1, r), 4.0f * (Xray_Form_Factor(list.ref(r).s, fe.a, fe.b, fe.c) + fp), 1e-4f);
  Setup_Sfac_List(list, atoms, group, "NUC");
  EXPECT_FLOAT_EQ(sfac_state.list.AFP(1), 4.0f * 0.945f);
  Sfac_Of_List(atoms, group, list, "NUC");
  for (int32_t i = 1; i <= 2; ++i) {
    EXPECT_TRUE(list.ref(i).phase == 0.0f || list.ref(i).phase == 180.0f);
    EXPECT_EQ(list.ref(i).b, 0.0f);
  }
}

// The phase sums and thermal factors of every atom at every reflection.
std::vector<float> atom_values(const Hkl_Reflection_List& list, int32_t nat) {
  const Sfac_List_Tables& t = sfac_state.list;
  std::vector<float> v;
  for (int32_t r = 1; r <= list.nref; ++r)
    for (int32_t j = 1; j <= nat; ++j) v.insert(v.end(), {t.Aj(j, r), t.Bj(j, r), t.Tj(j, r)});
  return v;
}

// Updates, with the phase sums kept and not: an update of every atom's positions reproduces
// the full pass exactly; an atom moved but not listed keeps the sums of its old position
// until it is listed; "th" is "TH"; a word of other first letters ("TEMP") changes no table
// but the sums still run. Both ways give the same values, also after the request changed
// between two passes over the same list.
TEST_F(Sfac_List, UpdatesOfSomeAtoms) {
  const Reference_Case c = reference_cases()[3];  // P 21 21 21, no anisotropic atom
  ASSERT_EQ(c.name, "p212121");
  const Space_Group group = group_of(c.group);
  std::vector<std::vector<float>> values;
  for (const bool keep : {false, true, false}) {
    SCOPED_TRACE(keep ? "kept" : "not kept");
    sfac_state.list.keep_phase_sums = keep;
    Atom_Site_List atoms = atom_list(c.atoms);
    Hkl_Reflection_List list = reflection_list(c.runs[0]);
    Sfac_Of_List(atoms, group, list, "XRA", 1.54f);
    EXPECT_EQ(sfac_state.list.kept_aj.size(), keep ? std::size_t(atoms.natoms * list.nref) : 0u);
    const Hkl_Reflection_List first = list;

    Atom_Site_List only_second = atoms;
    only_second.atom(2).x = atoms.atom(2).x = {0.3f, 0.41f, 0.12f};
    atoms.atom(4).x = {0.8f, 0.35f, 0.47f};
    Hkl_Reflection_List updated = list;
    Update_Sfac_List(updated, atoms, group, std::vector<int32_t>{2}, std::nullopt, "XRA");
    const std::vector<float> after_second = atom_values(list, atoms.natoms);
    Hkl_Reflection_List fresh = list;
    Sfac_Of_List(only_second, group, fresh, "XRA", 1.54f);
    expect_same_records(updated, fresh);
    EXPECT_EQ(after_second, atom_values(list, atoms.natoms));

    std::vector<int32_t> every(std::size_t(atoms.natoms));
    std::iota(every.begin(), every.end(), 1);
    Update_Sfac_List(updated, atoms, group, every, std::nullopt, "XRA");
    Sfac_Of_List(atoms, group, fresh, "XRA", 1.54f);
    expect_same_records(updated, fresh);
    for (int32_t i = 1; i <= list.nref; ++i) EXPECT_NE(updated.ref(i).a, first.ref(i).a);

    atoms.atom(3).biso = 2.5f;
    Update_Sfac_List(updated, atoms, group, std::vector<int32_t>{3}, "th", "XRA");
    Sfac_Of_List(atoms, group, fresh, "XRA", 1.54f);
    expect_same_records(updated, fresh);

    atoms.atom(3).biso = 0.1f;
    for (int32_t i = 1; i <= updated.nref; ++i) updated.ref(i).fcalc = -1.0f;
    Update_Sfac_List(updated, atoms, group, std::vector<int32_t>{3}, "TEMP", "XRA");
    expect_same_records(updated, fresh);
    values.push_back(atom_values(list, atoms.natoms));

    // Outside the list: a message naming the atom.
    EXPECT_THROW(Update_Sfac_List(updated, atoms, group, std::vector<int32_t>{5}), fio::ProgramStop);
  }
  EXPECT_EQ(values[0], values[1]);
  EXPECT_EQ(values[1], values[2]);
}

// An anisotropic atom listed in a "CO" update loses its anisotropic factor until the next
// full pass, kept or not: its phase sums are those of the same atom made isotropic.
TEST_F(Sfac_List, UpdateOfAnAnisotropicAtom) {
  const Reference_Case c = reference_cases()[4];  // P 21/c with an anisotropic atom
  ASSERT_EQ(c.name, "p21c_aniso");
  const Atom_Site_List atoms = atom_list(c.atoms);
  int32_t aniso = 0;
  for (int32_t j = 1; j <= atoms.natoms; ++j)
    if (atoms.atom(j).thermal_type.view() == "aniso") aniso = j;
  ASSERT_GT(aniso, 0);
  Atom_Site_List isotropic = atoms;
  isotropic.atom(aniso).thermal_type = "isotr";
  const Space_Group group = group_of(c.group);
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "not kept");
    sfac_state.list.keep_phase_sums = keep;
    Hkl_Reflection_List list = reflection_list(c.runs[0]), expected = list;
    Sfac_Of_List(isotropic, group, expected, "XRA", 1.54f);
    Sfac_Of_List(atoms, group, list, "XRA", 1.54f);
    Update_Sfac_List(list, atoms, group, std::vector<int32_t>{aniso}, "CO", "XRA");
    expect_same_records(list, expected);
  }
}

// Atoms sharing a species or a Biso get the values each would get alone: the thermal factor
// occ exp(-Biso s^2) exactly, the scattering factor of its species (X-rays and electrons),
// a "TH" update of one of the sharing atoms leaving the others as they were.
TEST_F(Sfac_List, AtomsSharingSpeciesAndBiso) {
  const std::vector<Atom_Spec> specs = {{"Fe1", "Fe", "", 0.1f, 0.2f, 0.3f, 0.5f},
                                        {"Fe2", "Fe", "", 0.4f, 0.1f, 0.7f, 0.5f, 0.5f},
                                        {"Fe3", "Fe", "", 0.6f, 0.3f, 0.2f, 1.7f},
                                        {"O1", "O", "", 0.2f, 0.8f, 0.5f, 0.5f},
                                        {"O2", "O", "", 0.9f, 0.6f, 0.1f, -0.0f}};
  Atom_Site_List atoms = atom_list(specs);
  const Space_Group group = group_of("P 21/c");
  Hkl_Reflection_List list;
  init_reflist(list, 3);
  const Vec3i h[] = {{1, 0, 1}, {2, 1, 0}, {3, 2, 4}};
  for (int32_t r = 1; r <= 3; ++r) list.ref(r).h = h[r - 1], list.ref(r).s = 0.1f * float(r);
  for (const char* word : {"XRA", "ELE"}) {
    SCOPED_TRACE(word);
    Sfac_Of_List(atoms, group, list, word, 1.54f);
    ASSERT_FALSE(err_sfac.failed) << err_sfac.text();
    const Sfac_List_Tables& t = sfac_state.list;
    for (int32_t r = 1; r <= 3; ++r) {
      const float s2 = list.ref(r).s * list.ref(r).s;
      for (int32_t j = 1; j <= atoms.natoms; ++j)
        EXPECT_EQ(t.Tj(j, r), atoms.atom(j).occ * std::exp(-atoms.atom(j).biso * s2)) << j << " " << r;
      EXPECT_EQ(t.AF0(1, r), t.AF0(2, r));
      EXPECT_EQ(t.AF0(1, r), t.AF0(3, r));
      EXPECT_EQ(t.AF0(4, r), t.AF0(5, r));
      EXPECT_NE(t.AF0(1, r), t.AF0(4, r));
    }
    std::vector<float> single;
    for (const Atom_Spec& spec : specs) {
      Setup_Sfac_List(list, atom_list({spec}), group, word, 1.54f);
      for (int32_t r = 1; r <= 3; ++r) single.push_back(sfac_state.list.AF0(1, r));
    }
    Setup_Sfac_List(list, atoms, group, word, 1.54f);
    for (int32_t j = 1; j <= atoms.natoms; ++j)
      for (int32_t r = 1; r <= 3; ++r) EXPECT_EQ(t.AF0(j, r), single[std::size_t(3 * (j - 1) + r - 1)]) << j << " " <<
          r;
  }
  Sfac_Of_List(atoms, group, list, "XRA", 1.54f);
  const float fe1 = sfac_state.list.Tj(1, 2);
  atoms.atom(2).biso = 0.9f;
  Update_Sfac_List(list, atoms, group, std::vector<int32_t>{2}, "TH", "XRA");
  EXPECT_EQ(sfac_state.list.Tj(1, 2), fe1);
  const float s2 = list.ref(2).s * list.ref(2).s;
  EXPECT_EQ(sfac_state.list.Tj(2, 2), 0.5f * std::exp(-0.9f * s2));
}

// The sums read their radiation word as the preparation does; one of no radiation computes
// nothing and, for a preparation, is an error that leaves the records as they were.
TEST_F(Sfac_List, RadiationWordsAndFailedPreparations) {
  const Reference_Case c = reference_cases()[3];
  const Atom_Site_List atoms = atom_list(c.atoms);
  const Space_Group group = group_of(c.group);
  Hkl_Reflection_List xra = reflection_list(c.runs[0]);
  Sfac_Of_List(atoms, group, xra, "XRA", 1.54f);
  for (const char* word : {"xra", "XRAY"}) {
    Hkl_Reflection_List list = reflection_list(c.runs[0]);
    Sfac_Of_List(atoms, group, list, word, 1.54f);
    expect_same_records(list, xra);
  }
  Hkl_Reflection_List untouched = reflection_list(c.runs[0]);
  untouched.ref(1).fcalc = 7.0f;
  const Hkl_Reflection_List before = untouched;
  Sfac_Of_List(atoms, group, untouched, "MAG");  // prepared tables, no sums
  expect_same_records(untouched, before);

  sfac_state.list.prepared = false;
  Sfac_Of_List(atoms, group, untouched, "neutrons");
  EXPECT_EQ(err_sfac.text(), "Unknown radiation word: neutrons");
  expect_same_records(untouched, before);

  Atom_Site_List unknown = atoms;
  unknown.atom(2).scatt_symbol = "qq";
  Sfac_Of_List(unknown, group, untouched, "XRA");
  EXPECT_EQ(err_sfac.text(), "The Species qq   was not found");
  EXPECT_FALSE(sfac_state.list.prepared);
  expect_same_records(untouched, before);
}

// One reflection of the prepared list gives what Sfac_Of_Reflection gives, derivatives too.
TEST_F(Sfac_List, ListedReflectionEqualsTheOneReflectionWay) {
  const Reference_Case c = reference_cases()[4];  // P 21/c with an anisotropic atom
  ASSERT_EQ(c.name, "p21c_aniso");
  Atom_Site_List atoms = atom_list(c.atoms);
  for (int32_t j = 1; j <= atoms.natoms; ++j) {
    Atom_Site& a = atoms.atom(j);
    a.x_code = {(j - 1) * 5 + 1, (j - 1) * 5 + 2, (j - 1) * 5 + 3};
    a.x_mult = {1.0f, -1.0f, 1.0f};
    a.biso_code = (j - 1) * 5 + 4;
    a.u_code[0] = (j - 1) * 5 + 5;
  }
  const Space_Group group = group_of(c.group);
  for (const Reference_Run& run : c.runs) {
    Hkl_Reflection_List list = reflection_list(run);
    Setup_Sfac_List(list, atoms, group, run.word(), run.wavelength());
    Setup_Sfac_Single(atoms, run.word(), run.wavelength());
    for (int32_t n : {1, 7, 23}) {
      const float s2 = list.ref(n).s * list.ref(n).s;
      std::vector<float> d1(20, 0.0f), d2(20, 0.0f);
      float a = 0, b = 0;
      std::complex<float> f1, f2;
      Sfac_Of_Listed_Reflection('P', run.letter(), n, s2, atoms, group, a, std::span<float>(d1), &f1);
      Sfac_Of_Reflection('P', run.letter(), list.ref(n).h, s2, atoms, group, b, std::span<float>(d2), &f2);
      EXPECT_NEAR(a, b, 1e-5f * b);
      EXPECT_NEAR(std::abs(f1 - f2), 0.0f, 1e-5f * std::abs(f2));
      for (std::size_t k = 0; k < d1.size(); ++k) EXPECT_NEAR(d1[k], d2[k], 1e-4f * std::abs(d2[k]) + 1e-4f) << k;
    }
    float sf2 = 0;
    EXPECT_THROW(Sfac_Of_Listed_Reflection('P', run.letter(), list.nref + 1, 0.1f, atoms, group, sf2),
                 fio::ProgramStop);
  }
}

// An empty list prepares tables without columns and computes nothing.
TEST_F(Sfac_List, EmptyList) {
  const Atom_Site_List atoms = atom_list({{"O1", "O", "", 0.1f, 0.2f, 0.3f}});
  Hkl_Reflection_List list;
  Sfac_Of_List(atoms, group_of("P 1"), list, "XRA");
  EXPECT_FALSE(err_sfac.failed);
  EXPECT_TRUE(sfac_state.list.prepared);
  EXPECT_EQ(sfac_state.list.af0_kinds.extent(2), 0);
}

}  // namespace
