// The structure-factor tests' shared pieces: the cctbx cases of calc_sfac_cases.txt (written
// by tools/gen_sfac_fixtures.py) read into atom lists and groups, and small atom builders.
#pragma once

#include <gtest/gtest.h>

#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_atoms.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "runtime/state_registry.h"
#include "murvlib/tests/test_support.h"
#include "pattern_calculator/murv_sfac.h"

namespace sfac_test {

// Turns compact descriptions of atoms, groups and reflections into the library's own lists, and
// reads reference structure factors from a text file. reference_cases returns nested records: a
// case has atoms and runs, and a run has its radiation and reflections. A test passes a case's
// atoms to atom_list, its symbol to group_of and a run to reflection_list, then compares its
// results with the stored F values. Sfac_Test resets the library state before each test.
struct Atom_Spec {
  std::string label, chem, scatt;
  float x = 0, y = 0, z = 0, biso = 0, occ = 1;
  std::array<float, 6> beta{};
  bool aniso = false;
  Atom_Spec() = default;
  // The defaults let a test give just the leading values: a label and an element alone make an
  // isotropic atom at the origin with B 0 and occupancy 1.
  Atom_Spec(std::string label_, std::string chem_, std::string scatt_ = "", float x_ = 0, float y_ = 0, float z_ = 0,
            float biso_ = 0, float occ_ = 1, std::array<float, 6> beta_ = {}, bool aniso_ = false)
      : label(std::move(label_)), chem(std::move(chem_)), scatt(std::move(scatt_)), x(x_), y(y_), z(z_), biso(biso_),
        occ(occ_), beta(beta_), aniso(aniso_) {}
};

// An atom list of the specs (scattering symbol = the chemical one unless given).
inline murv::Atom_Site_List atom_list(const std::vector<Atom_Spec>& specs) {
  murv::Atom_Site_List atoms;
  murv::Alloc_Atom_List(int32_t(specs.size()), atoms);
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const Atom_Spec& s = specs[i];
    murv::Atom_Site& a = atoms.atom(int32_t(i) + 1);
    a.label = s.label;
    a.chem_symbol = s.chem;
    a.scatt_symbol = s.scatt.empty() ? s.chem : s.scatt;
    a.x = {s.x, s.y, s.z};
    a.biso = s.biso;
    a.occ = s.occ;
    a.u = s.beta;
    // The flag decides, not the values: a spec with beta terms but aniso false is entered as
    // isotropic, although its u is filled.
    a.thermal_type = s.aniso ? "aniso" : "isotr";
  }
  return atoms;
}

inline murv::Space_Group group_of(const std::string& symbol) {
  murv::Space_Group g;
  murv::Set_SpaceGroup(symbol, g);
  // EXPECT and not ASSERT, as a function that returns a value cannot use ASSERT. After a failure
  // the group is still returned and the test goes on.
  EXPECT_FALSE(murv::symmetry_error.failed) << symbol << ": " << murv::symmetry_error.text();
  return g;
}

struct Reference_Reflection {
  murv::Vec3i h{};
  float stl2 = 0;
  // Both are stored because with complex scattering factors and no inversion centre |F(h)| and
  // |F(-h)| differ.
  std::complex<double> f_plus, f_minus;  // F(h), F(-h) of the whole cell
};

struct Reference_Run {
  std::string radiation;  // "xray" or "neutron"
  float lambda = 0;       // 0: none
  std::vector<Reference_Reflection> refl;
  // The set-up word and the letter of Sfac_Of_Reflection.
  const char* word() const { return radiation == "neutron" ? "NUC" : "XRA"; }
  char letter() const { return radiation == "neutron" ? 'N' : 'X'; }
  std::optional<float> wavelength() const { return lambda > 0 ? std::optional<float>(lambda) : std::nullopt; }
};

struct Reference_Case {
  std::string name, group;
  std::vector<Atom_Spec> atoms;
  std::vector<Reference_Run> runs;
};

inline std::vector<Reference_Case> reference_cases() {
  std::ifstream in(murv_test::data_path("calc_sfac_cases.txt"));
  // A missing file fails the test, yet the function still returns an empty vector, so loops over
  // the cases simply do not run.
  EXPECT_TRUE(in) << "missing fixture calc_sfac_cases.txt";
  std::vector<Reference_Case> out;
  for (std::string line; std::getline(in, line);) {
    std::istringstream ss(line);
    std::string tag;
    if (!(ss >> tag) || tag[0] == '#') continue;
    if (tag == "case") {
      out.emplace_back();
      ss >> out.back().name;
    } else if (tag == "group") {
      std::getline(ss >> std::ws, out.back().group);
    } else if (tag == "atom") {
      Atom_Spec a;
      ss >> a.label >> a.chem >> a.x >> a.y >> a.z >> a.biso >> a.occ;
      for (float& b : a.beta) ss >> b;
      // One nonzero beta term among the six makes the atom anisotropic. The file has no scattering
      // symbol, so atom_list falls back to the element.
      for (float b : a.beta) a.aniso = a.aniso || b != 0.0f;
      out.back().atoms.push_back(a);
    } else if (tag == "run") {
      Reference_Run r;
      ss >> r.radiation >> r.lambda;
      out.back().runs.push_back(r);
    } else if (tag == "refl") {
      Reference_Reflection r;
      double re1, im1, re2, im2;
      // Read as four plain numbers, since stream input of a complex value expects parentheses
      // around a pair.
      ss >> r.h[0] >> r.h[1] >> r.h[2] >> r.stl2 >> re1 >> im1 >> re2 >> im2;
      r.f_plus = {re1, im1};
      r.f_minus = {re2, im2};
      // Goes to the last run of the last case, so the file must give "case", then "run", then its
      // "refl" lines.
      out.back().runs.back().refl.push_back(r);
    }
  }
  return out;
}

// A reflection list of the run's reflections (indices and sin(theta)/lambda).
inline murv::Hkl_Reflection_List reflection_list(const Reference_Run& run) {
  murv::Hkl_Reflection_List list;
  murv::init_reflist(list, int32_t(run.refl.size()));
  for (std::size_t i = 0; i < run.refl.size(); ++i) {
    list.ref(int32_t(i) + 1).h = run.refl[i].h;
    // The file stores the square and the list wants the plain value: 0.0625 becomes 0.25.
    list.ref(int32_t(i) + 1).s = std::sqrt(run.refl[i].stl2);
  }
  return list;
}

// Every test starts from the library's start-up state.
class Sfac_Test : public ::testing::Test {
 protected:
  void SetUp() override { fio::reset_states(fio::State_Scope::Library); }
};

}  // namespace sfac_test
