// The magnetic kernels (moment components and spherical moments, helices, cones, basis
// functions) against the independent references of tools/gen_sfac_magnetic_fixtures.py, their
// edge cases and their derivatives against central differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "murvlib/murv_scattering_tables.h"

#include "refinement/tests/kv_sfac_magnetic_support.h"

namespace {

using kv_test::MagCase;

class MagneticKernels : public kv_test::MagTest {};

TEST_F(MagneticKernels, AgreeWithTheReferenceComputation) {
  const std::vector<MagCase> cases = kv_test::read_mag_cases();
  ASSERT_GE(cases.size(), 15u);
  for (const MagCase& c : cases) {
    SCOPED_TRACE(c.name);
    load(c);
    double top = 0;
    for (const auto& r : c.refl) top = std::max(top, r.f2);
    ASSERT_GT(top, 0.0);
    for (std::size_t j = 0; j < c.refl.size(); ++j) {
      const auto& r = c.refl[j];
      const float f2 = call(c, r, int32_t(j + 1));
      EXPECT_NEAR(f2, r.f2, 2e-5 * top + 2e-4 * r.f2) << "reflection " << j;
      if (c.kernel == "cone") continue;
      for (int32_t q = 1; q <= 3; ++q) {
        const std::complex<float> m = kv::arrays().Mhv(q, int32_t(j + 1));
        const double amp = std::sqrt(top);
        EXPECT_NEAR(m.real(), r.F[std::size_t(q - 1)].real(), 2e-5 * amp) << "reflection " << j << " Mhv " << q;
        EXPECT_NEAR(m.imag(), r.F[std::size_t(q - 1)].imag(), 2e-5 * amp) << "reflection " << j << " Mhv " << q;
      }
    }
  }
}

}  // namespace

namespace {

// Refines the given (atom, slot) pairs of the loaded case as parameters 1.. (multipliers 1, 2
// and -1 in turn) and checks DERIV against central differences over the case's reflections.
void check_case_derivatives(const MagCase& c, const std::vector<std::pair<int32_t, int32_t>>& slots,
                            std::size_t nrefl) {
  auto& prm = kv::params();
  const float mults[3] = {1.0f, 2.0f, -1.0f};
  int32_t n = 0;
  for (const auto& [i, s] : slots) {
    ++n;
    prm.Atom_Numbers(i, s) = n;
    prm.Atom_Codes(i, s) = mults[(n - 1) % 3];
  }
  kv::codes().Refined_Count = n;
  nrefl = std::min(nrefl, c.refl.size());
  auto eval = [&](std::size_t j) {
    kv::Mag_Setup_Done(1) = 0;
    return kv_test::MagTest::call(c, c.refl[j], int32_t(j + 1));
  };
  auto shift = [&](int32_t p, float d) {
    for (const auto& [i, s] : slots)
      if (prm.Atom_Numbers(i, s) == p) prm.Atom_Values(i, s) += prm.Atom_Codes(i, s) * d;
  };
  auto step = [&](int32_t p) {
    const int32_t s = slots[std::size_t(p - 1)].second;
    if (s <= 3) return 2e-3f;
    if (s == 4) return 0.2f;
    if (s == 5) return 0.02f;
    if (s == 12) return 2e-3f;
    if (c.kernel == "helix" ? s >= 8 : (c.kernel == "cone" ? s >= 7 && s != 8 : (c.jbt < 0 && s != 6 && s != 9)))
      return 1.0f;  // angles, degrees
    return c.kernel == "cone" && s == 8 ? 2e-3f : 0.05f;
  };
  kv_test::check_derivatives(n, nrefl, eval, shift, step);
  for (const auto& [i, s] : slots) prm.Atom_Numbers(i, s) = 0;
  kv::codes().Refined_Count = 0;
}

std::vector<std::pair<int32_t, int32_t>> atom_slots(int32_t i, std::initializer_list<int32_t> s) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (int32_t v : s) out.push_back({i, v});
  return out;
}

MagCase find_case(const std::string& name) {
  for (const MagCase& c : kv_test::read_mag_cases())
    if (c.name == name) return c;
  ADD_FAILURE() << "no case " << name;
  return {};
}

}  // namespace

TEST_F(MagneticKernels, DerivativesOfMomentComponents) {
  struct Row {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> slots;
  };
  const std::vector<Row> rows = {
      // acentric, two vectors, chirality and domains (D on the moments, on h, with t)
      {"complex_moment_p1", [] {
         auto v = atom_slots(1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
         for (auto s : {1, 5, 9, 12}) v.push_back({2, s});
         return v;
       }()},
      {"ferro_p222", atom_slots(1, {1, 2, 3, 4, 5, 6, 7, 8})},
      // centric: the cosine sums alone, MagPh included
      {"afm_half_k", atom_slots(1, {1, 2, 3, 4, 5, 6, 8, 12})},
      // spherical moments: moduli and angles
      {"spherical_mono", [] {
         auto v = atom_slots(1, {1, 6, 7, 8, 9, 10, 11, 12});
         for (auto s : {6, 7, 8}) v.push_back({2, s});
         return v;
       }()},
      {"elliptic_helix", [] {
         auto v = atom_slots(1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12});
         for (auto s : {3, 8, 12}) v.push_back({2, s});
         return v;
       }()},
      {"helix_centric_10", atom_slots(1, {1, 4, 5, 6, 8, 9, 10, 12})},
      {"basis_p21", [] {
         auto v = atom_slots(1, {1, 2, 3, 4, 5, 6, 7, 8, 12});
         for (auto s : {2, 6, 8}) v.push_back({2, s});
         return v;
       }()},
      {"basis_centric_10", atom_slots(1, {1, 3, 4, 5, 6, 7})},
      // all nine coefficients: C1..C6 in slots 6-11, C7..C9 in 13-15
      {"basis_nine", atom_slots(1, {6, 7, 8, 9, 10, 11, 12, 13, 14, 15})},
      {"cone", [] {
         auto v = atom_slots(1, {4, 5, 6, 7, 9, 10});
         for (auto s : {1, 2, 3, 8}) v.push_back({2, s});
         return v;
       }()},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const MagCase c = find_case(r.name);
    load(c);
    check_case_derivatives(c, r.slots, c.refl.size());
  }
}

namespace {

float first_call(const MagCase& c, const MagCase::Refl& r, int32_t Iref = 1) {
  kv::Mag_Setup_Done(1) = 0;
  return kv_test::MagTest::call(c, r, Iref);
}

}  // namespace

TEST_F(MagneticKernels, EdgeCases) {
  auto& val = kv::params().Atom_Values;
  {
    // kappa at k = 0 reads the prepared mark (entry 0 of K_Equiv_Minus_K): 1 from the first
    // call on, as for a phase without propagation vectors.
    const MagCase c = find_case("ferro_p222");
    load(c);
    const float plain = first_call(c, c.refl[1]);
    kv::ph(1).Nvk = 2;
    MagCase::Refl r = c.refl[1];
    r.o.Kvec = 0;
    EXPECT_FLOAT_EQ(first_call(c, r), plain);
    EXPECT_FLOAT_EQ(kv_test::MagTest::call(c, r), plain);
  }
  {
    // Identity domains change nothing; Nrefpar 0 leaves DERIV alone.
    const MagCase c = find_case("complex_moment_p1");
    load(c);
    MagCase::Refl r = c.refl[2];
    const float plain = first_call(c, r);
    r.o.D = std::array<std::array<int32_t, 3>, 3>{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (char opt : {'T', 'N'}) {
      r.o.Option = opt;
      EXPECT_FLOAT_EQ(first_call(c, r), plain) << opt;
    }
    kv::params().Atom_Numbers(1, 1) = 1;
    kv::arrays().DERIV(1) = 7.0f;
    first_call(c, r);
    EXPECT_EQ(kv::arrays().DERIV(1), 7.0f);
  }
  {
    // The helix: a reflection of vector 2 with every atom on vector 1 gives 0 and Mhv 0; one
    // circular helix does not change with Chi, an amplitude-modulated one does.
    const MagCase c = find_case("elliptic_helix");
    load(c);
    kv::atom(1).Vek = kv::atom(2).Vek = 1;
    MagCase::Refl r = c.refl[9];
    ASSERT_EQ(r.k, 2);
    EXPECT_EQ(first_call(c, r), 0.0f);
    EXPECT_EQ(kv::arrays().Mhv(1, 1), std::complex<float>(0.0f, 0.0f));
    kv::ph(1).Nat = 1;
    val(1, 6) = val(1, 7) = 2.0f;
    r = c.refl[1];
    const float chi0 = first_call(c, r);
    val(1, 8) += 50.0f;
    EXPECT_NEAR(first_call(c, r), chi0, 1e-5f * chi0);
    val(1, 7) = 0.0f;
    const float am0 = first_call(c, r);
    val(1, 8) -= 50.0f;
    EXPECT_GT(std::abs(first_call(c, r) - am0), 1e-3f * am0);
  }
  {
    // A refined MagPh is reduced at the set-up, sign kept; an unrefined one stays.
    const MagCase c = find_case("elliptic_helix");
    load(c);
    val(1, 12) = 1.3f, val(2, 12) = -1.3f;
    kv::params().Atom_Numbers(1, 12) = 1;
    kv::params().Atom_Numbers(2, 12) = 2;
    first_call(c, c.refl[0]);
    EXPECT_NEAR(val(1, 12), 0.3f, 1e-6f);
    EXPECT_NEAR(val(2, 12), -0.3f, 1e-6f);
    kv::params().Atom_Numbers(2, 12) = 0;
    val(2, 12) = -1.3f;
    first_call(c, c.refl[0]);
    EXPECT_EQ(val(2, 12), -1.3f);
  }
  {
    // The cone: the phase of a refined atom reduced; the second atom's axis angles used by no
    // one; Cen 2 and Nsym 3 give the same F2 as the rule asks.
    const MagCase c = find_case("cone");
    load(c);
    const MagCase::Refl& sat = c.refl[10];
    const float f2 = first_call(c, sat);
    val(2, 9) += 30.0f;
    EXPECT_FLOAT_EQ(first_call(c, sat), f2);
    kv::params().Atom_Numbers(3, 8) = 1;
    val(3, 8) = 2.5f;
    const float reduced = first_call(c, sat);
    EXPECT_NEAR(val(3, 8), 0.5f, 1e-6f);
    kv::ph(1).Cen = 2;
    kv::Mag_Setup_Done(1) = 0;
    float g = 0;
    kv::SfacOptions o = sat.o;
    o.Hkl_Int = std::array<int32_t, 3>{1, 1, 0};  // (1, 1, 0) + k
    kv::Sfac_Magnetic_Job5({1, 1, 1, 3, kv::ph(1).Nat, 0, 2, sat.h, sat.s2}, g, o);
    EXPECT_FLOAT_EQ(g, reduced);
    // Phic 0 (a ferromagnet along the axis): no satellite.
    for (int32_t i = 1; i <= 3; ++i) val(i, 7) = 0.0f;
    EXPECT_EQ(first_call(c, sat), 0.0f);
  }
}

TEST_F(MagneticKernels, ZeroOccupancyAndMomentStillHaveDerivatives) {
  auto& prm = kv::params();
  for (const char* name : {"complex_moment_p1", "elliptic_helix"}) {
    SCOPED_TRACE(name);
    const MagCase c = find_case(name);
    for (int32_t slot : {5, 6}) {  // Occ; Rx, or Mr of the helix
      load(c);
      prm.Atom_Values(1, slot) = 0.0f;
      check_case_derivatives(c, atom_slots(1, {slot}), 8);
    }
  }
  // Hel = 1 halves the weights of a vector equivalent to -k (kappa 0.5 instead of 1).
  const MagCase c = find_case("afm_half_k");
  load(c);
  const float full = first_call(c, c.refl[0]);
  kv::ph(1).Hel = 1;
  EXPECT_NEAR(first_call(c, c.refl[0]), 0.25f * full, 1e-6f * full);
}

TEST_F(MagneticKernels, PreparedMomentsFollowTheirPatternAndTheSharedMark) {
  // Two patterns of different cells: each keeps its own helix vectors.
  MagCase c = find_case("elliptic_helix");
  load(c);
  kv::SpeciesTable& s = kv::model().Species;
  for (int32_t j = 1; j <= 7; ++j) s.Sp_Coef(j, 1, 2) = s.Sp_Coef(j, 1, 1);
  for (int32_t i = 1; i <= 2; ++i) kv::Atom_Mag_Species(i, 2) = kv::Atom_Mag_Species(i, 1);
  kv::php(1, 2) = kv::php(1, 1);
  kv::php(1, 2).Cell_Patt(1) *= 1.05f;
  const MagCase::Refl& r = c.refl[3];
  auto at = [&](int32_t p) {
    float f2 = 0;
    kv::Sfac_Magnetic_Helix({p, 1, 1, kv::ph(1).Nsym, 2, 0, kv::ph(1).Cen, r.h, r.s2}, f2, r.o);
    return f2;
  };
  kv::Mag_Setup_Done(1) = 0;
  const float p2_alone = at(2);
  kv::Mag_Setup_Done(1) = 0;
  const float p1 = at(1);
  EXPECT_FLOAT_EQ(at(2), p2_alone);
  EXPECT_FLOAT_EQ(at(1), p1);
  EXPECT_NE(p1, p2_alone);

  // The job +-15 kernel's set-up (which sets the mark first) does not leave stale moments.
  c = find_case("complex_moment_p1");
  load(c);
  const float before = first_call(c, c.refl[0]);
  kv::params().Atom_Values(1, 6) += 1.0f;
  kv::Mag_Setup_Done(1) = 0;
  ASSERT_TRUE(kv::magnetic_phase_setup(1, 0, 3, 12));
  const float after = kv_test::MagTest::call(c, c.refl[0]);
  EXPECT_NE(after, before);
  EXPECT_FLOAT_EQ(after, first_call(c, c.refl[0]));
}

TEST_F(MagneticKernels, TheVariantsWithoutDerivativesReadTheCache) {
  const MagCase c = find_case("basis_p21");
  load(c);
  const MagCase::Refl& r = c.refl[2];
  const float with = first_call(c, r, 3);
  // Reflections 5 .. 3 cached from r0 = 5: atom i of reflection 3 at entry 2 Nat + i.
  const int32_t nat = kv::ph(1).Nat;
  for (int32_t i = 1; i <= nat; ++i)
    kv::arrays().VAR(nat * (5 - 3) + i, 2) = kv::magnetic_form_factor(1, kv::Atom_Mag_Species(i, 1), r.s2);
  kv::arrays().IHKL(3, 1) = r.k;
  kv::SfacOptions o = r.o;
  o.Kvec.reset();
  o.First_Reflection = 5;
  kv::codes().Refined_Count = 1;
  kv::params().Atom_Numbers(1, 1) = 1;
  kv::arrays().DERIV(1) = 0.0f;
  float f2 = 0;
  kv::Mag_Setup_Done(1) = 0;
  kv::Sfac_Magnetic_Basis_Opt({1, 3, 1, kv::ph(1).Nsym, nat, 0, kv::ph(1).Cen, r.h, r.s2}, f2, o);
  EXPECT_FLOAT_EQ(f2, with);
  EXPECT_EQ(kv::arrays().DERIV(1), 0.0f);
  // A cache of zeros gives zero.
  for (int32_t i = 1; i <= nat; ++i) kv::arrays().VAR(nat * 2 + i, 2) = 0.0f;
  kv::Sfac_Magnetic_Basis_Opt({1, 3, 1, kv::ph(1).Nsym, nat, 0, kv::ph(1).Cen, r.h, r.s2}, f2, o);
  EXPECT_EQ(f2, 0.0f);

  const MagCase m = find_case("afm_half_k");
  load(m);
  const float plain = first_call(m, m.refl[0], 3);
  for (int32_t i = 1; i <= kv::ph(1).Nat; ++i)
    kv::arrays().VAR(i, 2) = kv::magnetic_form_factor(1, kv::Atom_Mag_Species(i, 1), m.refl[0].s2);
  kv::arrays().IHKL(3, 1) = m.refl[0].k;
  o = {};
  o.First_Reflection = 3;
  kv::Sfac_Magnetic_Opt({1, 3, 1, kv::ph(1).Nsym, kv::ph(1).Nat, 0, kv::ph(1).Cen, m.refl[0].h, m.refl[0].s2}, f2, o);
  EXPECT_FLOAT_EQ(f2, plain);
}

TEST_F(MagneticKernels, SetUpRefusesWhatTheKernelsCannotCompute) {
  struct Row {
    const char* name;
    int32_t mag, species;
    const char* want;
  };
  const Row rows[] = {
      {"complex_moment_p1", 2, 1, " => Phase # 1, atom Fe1: magnetic matrix set Mag =  2 outside 1 .. 1"},
      {"basis_p21", 0, 1, " => Phase # 1, atom Fe1: magnetic matrix set Mag =  0 outside 1 .. 1"},
      {"elliptic_helix", 1, -1, " => Phase # 1, atom Fe1: magnetic species -1 in pattern # 1"},
      {"cone", 1, 0, " => Phase # 1, atom Fe1: magnetic species  0 in pattern # 1"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const MagCase c = find_case(r.name);
    load(c);
    kv::runc().Nph = 1;
    EXPECT_NO_THROW(kv::check_magnetic_models());
    kv::atom(1).Mag = r.mag;
    kv::Atom_Mag_Species(1, 1) = r.species;
    sink_->events.clear();
    EXPECT_THROW(kv::check_magnetic_models(), fio::ProgramStop);
    ASSERT_FALSE(lines().empty());
    EXPECT_EQ(lines()[0].rfind(r.want, 0), 0u) << lines()[0];
  }
}

TEST_F(MagneticKernels, MagneticSpeciesOfANeutronPhase) {
  kv_test::Temp_Dir dir;
  ASSERT_TRUE(kv::front().Units.open(kv::Unit_Listing, "job.out", fio::OpenMode::Replace).ok());
  kv::Phase_Controls& f = kv::ph(1);
  f.Jbt = 10;
  f.Nat = 4;
  const char* atoms[4][3] = {{"Fe1", "MFE3", "1"}, {"O1", "O", "0"}, {"Ce2a", "MPOL", "1"}, {"Mn5b", "MPOL", "1"}};
  for (int32_t i = 1; i <= 4; ++i) {
    kv::atom(i).Atom_Label = atoms[i - 1][0];
    kv::atom(i).Typ = atoms[i - 1][1];
    kv::atom(i).N_t = std::stoi(atoms[i - 1][2]);
  }
  murv::Fill_Magnetic_Form_Tables();
  kv::Write_Scattering_Tables(1, 1, 4, 0, 0, 1);
  const kv::SpeciesTable& s = kv::model().Species;
  std::vector<std::string> names;
  for (int32_t k = 1; k <= s.Sp_Count(1); ++k) names.push_back(s.Sp_Name(k, 1).str());
  // "MFE3" gives the element and the ion; "O" is its own magnetic species (zero <j0>).
  EXPECT_EQ(names, (std::vector<std::string>{"FE  ", "O   ", "CE  ", "MN  ", "MFE3", "MCE2", "MMN5"}));
  EXPECT_EQ(kv::Atom_Mag_Species(1, 1), 5);
  EXPECT_EQ(kv::Atom_Mag_Species(2, 1), 2);
  EXPECT_EQ(kv::Atom_Mag_Species(3, 1), -6);
  EXPECT_EQ(kv::Atom_Mag_Species(4, 1), -7);
  // The MPOL ions keep <j2> and <j4>; MMN5 (row 117 of the first table) takes row 96 of the
  // second and third; MCE2 (row 58) also row 1 of the fourth.
  const murv::Scattering_Tables_State& t = murv::scattering_tables_state;
  for (int32_t c = 1; c <= 7; ++c) {
    EXPECT_EQ(s.Sp_Coef(7 + c, 7, 1), t.Magnetic_J2_Table(96).coeff[std::size_t(c - 1)]);
    EXPECT_EQ(s.Sp_Coef(14 + c, 7, 1), t.Magnetic_J4_Table(96).coeff[std::size_t(c - 1)]);
    EXPECT_EQ(s.Sp_Coef(21 + c, 7, 1), 0.0f);
  }
  int32_t r = 0;
  for (int32_t k = 1; k <= t.Magnetic_J0_Table.extent(1); ++k)
    if (t.Magnetic_J0_Table(k).symbol.view() == "MCE2") r = k;
  ASSERT_EQ(r, 58);
  for (int32_t c = 1; c <= 7; ++c) {
    EXPECT_EQ(s.Sp_Coef(7 + c, 6, 1), t.Magnetic_J2_Table(r).coeff[std::size_t(c - 1)]);
    EXPECT_EQ(s.Sp_Coef(21 + c, 6, 1), t.Magnetic_J6_Table(r - 57).coeff[std::size_t(c - 1)]);
  }
  kv::front().Units.close(kv::Unit_Listing);
  const std::string text = kv_test::read_text("job.out");
  const std::size_t at = text.find("\n => Magnetic form-factor");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_EQ(text.substr(at),
            "\n => Magnetic form-factor coeff. (A,a,B,b,C,c,D)\n\n"
            " MFE3    0.3972  13.2442   0.6295   4.9034  -0.0314   0.3496   0.0044\n"
            " MPOL   Magnetic Form-factor of an user-supplied object\n"
            " MCE2 <j0>:    0.2953  17.6846   0.2923   6.7329   0.4313   5.3827  -0.0194\n"
            " MCE2 <j2>:    0.9809  18.0630   1.8413   7.7690   0.9905   2.8450   0.0120\n"
            " MCE2 <j4>:   -0.6468  10.5330   0.4052   5.6240   0.3412   1.5350   0.0080\n"
            " MPOL   Magnetic Form-factor of an user-supplied object\n"
            " MMN5 <j0>:    0.7405   5.0741   0.2924  11.6655  -1.7883   0.0059   1.7557\n"
            " MMN5 <j2>:   -0.1190   6.5989  -0.2394  10.7309   0.3505   1.4912   0.0078\n"
            " MMN5 <j4>:    0.1924   0.3249   1.6706   6.6566  -1.8204   6.1942  -0.0433\n");
  // A second MPOL atom of a known ion shares its species: the spin line and G1.
  ASSERT_TRUE(kv::front().Units.open(kv::Unit_Listing, "again.out", fio::OpenMode::Replace).ok());
  kv::atom(5).Atom_Label = "Ce2b";
  kv::atom(5).Typ = "MPOL";
  int32_t count = s.Sp_Count(1);
  kv::magnetic_species_tables(1, 1, 1, 4, 0, count);
  EXPECT_EQ(kv::Atom_Mag_Species(5, 1), -6);
  kv::front().Units.close(kv::Unit_Listing);
  EXPECT_EQ(kv_test::read_text("again.out"),
            "\n => Magnetic form-factor coeff. (A,a,B,b,C,c,D)\n\n"
            " => Spin component of the magnetic moment <j0> :\n"
            " MCE2    0.2953  17.6846   0.2923   6.7329   0.4313   5.3827  -0.0194\n");

  // A 17th species stops the run.
  count = 16;
  kv::atom(5).Typ = "MMN2";
  sink_->events.clear();
  EXPECT_THROW(kv::magnetic_species_tables(1, 1, 1, 4, 0, count), fio::ProgramStop);
  ASSERT_FALSE(lines().empty());
  EXPECT_EQ(lines()[0], " => Maximum number of chemical species: 16");

  // A type that is no ion, keyword or species stops the run.
  kv::atom(2).Typ = "mfe3";
  kv::model().Species.Sp_Count(1) = 0;
  EXPECT_THROW(kv::magnetic_species_tables(1, 1, 4, 0, 0, kv::model().Species.Sp_Count(1)), fio::ProgramStop);
  const std::vector<std::string> shown = lines();
  EXPECT_NE(std::find(shown.begin(), shown.end(), " => Scattering coefficients NOT FOUND for *mfe3*"), shown.end());
}
