// Structure factors one reflection at a time: against cctbx's direct summation
// (calc_sfac_cases.txt: NaCl, the SrTiO3 template, an I-centred group with anomalous terms,
// P 21 21 21, a P 21/c with an anisotropic atom), the powder mode's Friedel mean, the centric
// groups' real factors, and the derivatives against central differences.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "pattern_calculator/murv_sfac.h"
#include "pattern_calculator/tests/sfac_test_support.h"

namespace {

using namespace murv;
using namespace sfac_test;

using Sfac_Reflection = Sfac_Test;

// |F|^2 within 1e-4 relative (of the strongest reflection of the run for the weak ones), F(h)
// itself, and in mode "P" the mean of |F(h)|^2 and |F(-h)|^2.
TEST_F(Sfac_Reflection, AgreesWithCctbxDirectSummation) {
  const std::vector<Reference_Case> cases = reference_cases();
  ASSERT_EQ(cases.size(), 5u);
  int checked = 0;
  for (const Reference_Case& c : cases) {
    const Atom_Site_List atoms = atom_list(c.atoms);
    const Space_Group group = group_of(c.group);
    for (const Reference_Run& run : c.runs) {
      SCOPED_TRACE(c.name + " " + run.radiation + " lambda " + std::to_string(run.lambda));
      Setup_Sfac_Single(atoms, run.word(), run.wavelength());
      ASSERT_FALSE(err_sfac.failed) << err_sfac.text();
      double strongest = 0;
      for (const Reference_Reflection& r : run.refl) strongest = std::max(strongest, std::norm(r.f_plus));
      for (const Reference_Reflection& r : run.refl) {
        float single = 0, powder = 0;
        std::complex<float> f;
        Sfac_Of_Reflection('S', run.letter(), r.h, r.stl2, atoms, group, single, std::nullopt, &f);
        Sfac_Of_Reflection('p', run.letter(), r.h, r.stl2, atoms, group, powder);
        const double want = std::norm(r.f_plus), mean = 0.5 * (std::norm(r.f_plus) + std::norm(r.f_minus));
        const double tol = 1e-4 * std::max(want, 1e-3 * strongest);
        const std::string hkl = std::to_string(r.h[0]) + " " + std::to_string(r.h[1]) + " " + std::to_string(r.h[2]);
        EXPECT_NEAR(single, want, tol) << hkl;
        EXPECT_NEAR(powder, mean, 1e-4 * std::max(mean, 1e-3 * strongest)) << hkl;
        EXPECT_NEAR(std::abs(std::complex<double>(f) - r.f_plus), 0.0,
                    1e-4 * std::sqrt(std::max(want, strongest * 1e-3)))
            << hkl;
        ++checked;
      }
    }
  }
  EXPECT_EQ(checked, 356);
}

// Without f'' the modes agree; with the centre at the origin F is real (neutrons: phase 0 or
// 180) unless f'' gives it an imaginary part, and the powder mode differs only then.
TEST_F(Sfac_Reflection, ModesAndCentricFactors) {
  for (const Reference_Case& c : reference_cases()) {
    const Atom_Site_List atoms = atom_list(c.atoms);
    const Space_Group group = group_of(c.group);
    const bool centric = group.centre_code == inversion_centre::at_origin;
    for (const Reference_Run& run : c.runs) {
      SCOPED_TRACE(c.name + " " + run.radiation);
      Setup_Sfac_Single(atoms, run.word(), run.wavelength());
      bool modes_differ = false;
      for (const Reference_Reflection& r : run.refl) {
        float single = 0, powder = 0;
        std::complex<float> f;
        Sfac_Of_Reflection('S', run.letter(), r.h, r.stl2, atoms, group, single, std::nullopt, &f);
        Sfac_Of_Reflection('P', run.letter(), r.h, r.stl2, atoms, group, powder);
        if (centric && run.lambda == 0) {
          EXPECT_EQ(f.imag(), 0.0f);
        }
        if (centric && run.radiation == "neutron") {
          const float phase = std::abs(std::atan2(f.imag(), f.real())) * 57.29578f;
          EXPECT_TRUE(phase == 0.0f || phase == 180.0f) << phase;
        }
        if (centric || run.lambda == 0) {
          EXPECT_EQ(single, powder);
        }
        modes_differ = modes_differ || single != powder;
      }
      EXPECT_EQ(modes_differ, !centric && run.lambda > 0);
    }
  }
}

// The electron factor at s = 0 divides by nothing: 0, not a NaN; an atom of occupancy 0 has
// a finite occupancy derivative.
TEST_F(Sfac_Reflection, FiniteAtTheOrigin) {
  const Atom_Site_List atoms = atom_list({{"C1", "C", "", 0.1f, 0.2f, 0.3f, 0.5f, 0.0f}});
  Atom_Site_List coded = atoms;
  coded.atom(1).occ_code = 1;
  const Space_Group group = group_of("P 1");
  Setup_Sfac_Single(atoms, "ELE");
  float sf2 = -1;
  std::vector<float> d(1, 0.0f);
  Sfac_Of_Reflection('S', 'E', {0, 0, 0}, 0.0f, coded, group, sf2, std::span<float>(d));
  EXPECT_EQ(sf2, 0.0f);
  EXPECT_EQ(d[0], 0.0f);
  Setup_Sfac_Single(atoms, "NUC");
  Sfac_Of_Reflection('S', 'N', {1, 0, 0}, 0.01f, coded, group, sf2, std::span<float>(d));
  EXPECT_EQ(sf2, 0.0f);
  // d|F|^2/docc = 2 |F| dF/docc = 0 at occupancy 0, and finite.
  EXPECT_TRUE(std::isfinite(d[0]));
}

// Every parameter of every atom against a central difference of |F|^2, for both modes and
// radiations: the derivative lands at its code number signed by its multiplier (0 counts as
// positive), parameters with code 0 are passed over, and parameters sharing a code add up.
TEST_F(Sfac_Reflection, DerivativesAgreeWithCentralDifferences) {
  struct Case {
    std::string group;
    const char* word;
    std::optional<float> lambda;
    char mode;
  };
  const std::vector<Case> cases{
      {"P 21 21 21", "XRA", 1.54f, 'P'}, {"P 21 21 21", "XRA", 1.54f, 'S'}, {"P 1 21/c 1", "NUC", std::nullopt, 'P'},
      {"P 1 21/c 1", "XRA", 0.71f, 'S'}, {"I 4/m m m", "NUC", std::nullopt, 'S'},
      {"P 21 21 21", "ELE", std::nullopt, 'P'},
  };
  const std::vector<Atom_Spec> specs{
      {"Fe1", "Fe", "", 0.1123f, 0.2031f, 0.3377f, 0.62f, 0.8f,
       {0.0052f, 0.0081f, 0.0030f, 0.0004f, 0.0011f, -0.0007f}, true},
      {"O1", "O", "", 0.6201f, 0.0732f, 0.2214f, 1.10f, 0.9f},
      {"S1", "S", "", 0.3611f, 0.4452f, 0.0913f, 0.85f, 1.0f, {0.004f, 0.006f, 0.002f, 0.0f, 0.0003f, 0.0f}, true},
  };
  constexpr int params = 11;  // x, y, z, occ, Biso, six betas
  const std::array<float, 4> multipliers{1.0f, -1.0f, 0.0f, 0.5f};
  // Parameter p of atom j has code j * 11 + p + 1, except every seventh, which has none, and
  // the last atom's betas, which share the codes of the first atom's.
  auto code_of = [](int j, int p) {
    const int n = j * params + p;
    if (n % 7 == 3) return 0;
    return (j == 2 && p >= 5) ? p + 1 : n + 1;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group + " " + c.word + " mode " + c.mode);
    Atom_Site_List atoms = atom_list(specs);
    for (int j = 0; j < 3; ++j) {
      Atom_Site& a = atoms.atom(j + 1);
      for (int i = 0; i < 3; ++i) {
        a.x_code[std::size_t(i)] = code_of(j, i);
        a.x_mult[std::size_t(i)] = multipliers[std::size_t((j + i) % 4)];
      }
      a.occ_code = code_of(j, 3);
      a.occ_mult = multipliers[std::size_t((j + 3) % 4)];
      a.biso_code = code_of(j, 4);
      a.biso_mult = multipliers[std::size_t(j % 4)];
      for (int i = 0; i < 6; ++i) {
        a.u_code[std::size_t(i)] = code_of(j, 5 + i);
        a.u_mult[std::size_t(i)] = multipliers[std::size_t((j + i + 1) % 4)];
      }
    }
    const Space_Group group = group_of(c.group);
    Setup_Sfac_Single(atoms, c.word, c.lambda);
    ASSERT_FALSE(err_sfac.failed) << err_sfac.text();
    const char rad = c.word[0] == 'N' ? 'N' : c.word[0];
    for (const Vec3i& h : {Vec3i{1, 2, 3}, Vec3i{-2, 1, 3}, Vec3i{3, 1, 2}}) {  // present in every group
      const float s2 = 0.02f * float(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]) / 4.0f;
      std::vector<float> d(3 * params, 0.0f);
      float sf2 = 0;
      Sfac_Of_Reflection(c.mode, rad, h, s2, atoms, group, sf2, std::span<float>(d));
      std::vector<double> want(d.size(), 0.0);
      double largest = 0;
      for (int j = 0; j < 3; ++j)
        for (int p = 0; p < params; ++p) {
          const int code = code_of(j, p);
          if (code == 0) continue;
          auto value_at = [&](float delta) {
            Atom_Site_List moved = atoms;
            Atom_Site& a = moved.atom(j + 1);
            float* v = p < 3 ? &a.x[std::size_t(p)] : p == 3 ? &a.occ : p == 4 ? &a.biso : &a.u[std::size_t(p - 5)];
            *v += delta;
            float out = 0;
            Sfac_Of_Reflection(c.mode, rad, h, s2, moved, group, out);
            return double(out);
          };
          const float step = p < 3 ? 1e-4f : p < 5 ? 1e-3f : 1e-4f;
          const double numeric = (value_at(step) - value_at(-step)) / (2.0 * double(step));
          const Atom_Site& a = atoms.atom(j + 1);
          const float mult = p < 3 ? a.x_mult[std::size_t(p)] : p == 3 ? a.occ_mult : p == 4 ? a.biso_mult
                                                                                              : a.u_mult[std::size_t(
                                                                                                  p - 5)];
          want[std::size_t(code - 1)] += mult < 0 ? -numeric : numeric;
          largest = std::max(largest, std::abs(numeric));
        }
      for (std::size_t n = 0; n < d.size(); ++n)
        EXPECT_NEAR(d[n], want[n], 2e-3 * largest + 1e-3 * std::abs(want[n])) << "code " << n + 1;
    }
  }
}

TEST_F(Sfac_Reflection, CodeOutsideTheDerivativeArrayStops) {
  Atom_Site_List atoms = atom_list({{"O1", "O", "", 0.1f, 0.2f, 0.3f, 0.5f, 1.0f}});
  atoms.atom(1).biso_code = 5;
  const Space_Group group = group_of("P 1");
  Setup_Sfac_Single(atoms, "XRA");
  std::vector<float> d(4, 0.0f);
  float sf2 = 0;
  try {
    Sfac_Of_Reflection('S', 'X', {1, 0, 0}, 0.01f, atoms, group, sf2, std::span<float>(d));
    ADD_FAILURE() << "no stop";
  } catch (const fio::ProgramStop& e) {
    EXPECT_NE(std::string(e.what()).find("refinement code 5"), std::string::npos) << e.what();
  }
  // Without a derivative array the codes are not looked at.
  Sfac_Of_Reflection('S', 'X', {1, 0, 0}, 0.01f, atoms, group, sf2);
  EXPECT_GT(sf2, 0.0f);
}

// Atoms the set-up did not see stop the call instead of reading past its arrays.
TEST_F(Sfac_Reflection, AtomsBeyondTheSetUpStop) {
  const Atom_Site_List one = atom_list({{"O1", "O", "", 0.1f, 0.2f, 0.3f, 0.5f, 1.0f}});
  const Atom_Site_List two = atom_list(
      {{"O1", "O", "", 0.1f, 0.2f, 0.3f, 0.5f, 1.0f}, {"O2", "O", "", 0.3f, 0.2f, 0.1f}});
  const Space_Group group = group_of("P 1");
  Setup_Sfac_Single(one, "XRA");
  float sf2 = 0;
  EXPECT_THROW(Sfac_Of_Reflection('S', 'X', {1, 0, 0}, 0.01f, two, group, sf2), fio::ProgramStop);
  Setup_Sfac_Single(one, "NUC");
  EXPECT_THROW(Sfac_Of_Reflection('S', 'X', {1, 0, 0}, 0.01f, one, group, sf2), fio::ProgramStop);
}

}  // namespace
