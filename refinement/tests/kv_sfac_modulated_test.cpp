// The displacively modulated kernel (job +-15) against the explicit block of cells summed by
// numpy and cctbx (refinement/tests/data/sfac_job15_cases.txt, tools/gen_sfac_model_fixtures.py):
// blocks of 6, 6 x 1 x 1, 3 and 57 cells, acentric and centric, fixed contributions and
// single-crystal data; the denominators and cell multipliers; the displacement of an atom
// image; every derivative against central differences; the set-up refusal.
#include <cmath>
#include <map>
#include <numbers>
#include <sstream>
#include <string>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "refinement/state/kv_setup.h"
#include "refinement/tests/kv_sfac_support.h"
#include "runtime/errors.h"

namespace {

using kv_test::SfacCase;
using kv_test::SfacTest;

// The signed code of a matrix given by rows: +-j for the j-th reference rotation.
int32_t code_of(const std::array<int32_t, 9>& m) {
  for (int32_t sg : {1, -1})
    for (std::size_t j = 0; j < murv::Reference_Rotations.size(); ++j) {
      const fio::Mat3i& r = murv::Reference_Rotations[j];
      bool same = true;
      for (int a = 1; a <= 3; ++a)
        for (int b = 1; b <= 3; ++b) same = same && sg * r(a, b) == m[std::size_t(3 * (a - 1) + b - 1)];
      if (same) return sg * int32_t(j + 1);
    }
  return 0;
}

class ModulatedTest : public SfacTest {
 protected:
  void SetUp() override {
    max_param_ = 60;
    SfacTest::SetUp();
    cases_ = kv_test::read_sfac_cases("sfac_job15_cases.txt");
    ASSERT_EQ(cases_.size(), 5u);
  }
  // Loads a case as phase 1 of pattern 1; returns the block the fixture states.
  std::array<int32_t, 3> load(const SfacCase& c) {
    kv::reset_run_state();
    SfacTest::SetUp();
    set_phase(1, c.group, c.cell);
    kv::Phase_Controls& f = kv::ph(1);
    f.Jbt = 15;
    f.Nat = int32_t(c.atoms.size());
    kv::php(1, 1).Contrib = 1;
    kv::php(1, 1).Jtyp = c.radiation == "neutron" ? 1 : 0;
    for (int32_t k = 1; k <= 6; ++k) kv::php(1, 1).Cell_Patt(k) = c.cell[std::size_t(k - 1)];
    std::map<std::string, int32_t> index;
    kv::SpeciesTable& s = kv::model().Species;
    for (std::size_t k = 0; k < c.species.size(); ++k) {
      const int32_t q = int32_t(k + 1);
      index[c.species[k].type] = q;
      for (int32_t j = 1; j <= 9; ++j) s.Sp_Coef(j, q, 1) = c.species[k].coef[std::size_t(j - 1)];
      s.Sp_Dfp(q, 1) = c.species[k].fp;
      s.Sp_Dfpp(q, 1) = c.species[k].fpp;
    }
    auto& v = kv::params().Atom_Values;
    for (std::size_t j = 0; j < c.atoms.size(); ++j) {
      const int32_t i = int32_t(j + 1);
      const SfacCase::Atom& a = c.atoms[j];
      kv::atom(i).Atom_Label = a.label;
      kv::atom(i).Typ = a.type;
      kv::Atom_Species(i, 1) = index.at(a.type);
      v(i, 1) = a.x, v(i, 2) = a.y, v(i, 3) = a.z, v(i, 4) = a.biso, v(i, 5) = a.occ;
      for (int32_t m = 0; m < 6; ++m) v(i, 13 + m) = a.beta[std::size_t(m)];
    }
    std::array<int32_t, 3> block{};
    int32_t nk = 0;
    for (const SfacCase::Extra& e : c.extra) {
      std::istringstream is(e.text);
      if (e.key == "block") {
        is >> block[0] >> block[1] >> block[2];
      } else if (e.key == "kvec") {
        ++nk;
        for (int32_t q = 1; q <= 3; ++q) is >> kv::params().Kvec_Values(1, nk, q);
      } else if (e.key == "depmat") {
        int32_t d, o;
        std::array<int32_t, 9> m{};
        float phase;
        is >> d >> o;
        for (int32_t& x : m) is >> x;
        is >> phase;
        f.DepMat = std::max(f.DepMat, d);
        f.DepMat_Code(d, o) = code_of(m);
        EXPECT_NE(f.DepMat_Code(d, o), 0);
        f.DepMat_Phase(d, o) = phase;
        // The matrices follow the operators: operator o of the group is the fixture's.
        const murv::Sym_Op& op = f.Phase_SpaceGroup.ops[std::size_t(o - 1)];
        for (int a = 1; a <= 3; ++a)
          for (int b = 1; b <= 3; ++b) EXPECT_EQ(op.rotation(a, b), m[std::size_t(3 * (a - 1) + b - 1)]);
      } else if (e.key == "wave") {
        const int32_t i = int32_t(e.atoms);
        kv::Atom_Record& a = kv::atom(i);
        const int32_t h = ++a.Nki;
        for (int32_t q = 0; q < 7; ++q) is >> v(i, 7 * h + 12 + q);
        is >> a.Dep(h) >> a.Dvek(h);
      }
    }
    f.Nvk = nk;
    return block;
  }
  static float job15(int32_t r, const SfacCase::Refl& x) {
    const kv::Phase_Controls& f = kv::ph(1);
    float f2 = 0;
    kv::Sfac_Job15({1, r, 1, f.Nsym, f.Nat, 0, f.Cen, x.h, x.stl2}, f2);
    return f2;
  }
  std::vector<SfacCase> cases_;
};

// F2 (the Friedel mean and |F(h)|^2), ASFA, BSFA and the phase of every reflection; the fixed
// contributions of Irf 3 and -4 added undivided and kept.
TEST_F(ModulatedTest, AgreesWithTheExplicitBlock) {
  for (const SfacCase& c : cases_) {
    SCOPED_TRACE(c.name);
    const std::array<int32_t, 3> block = load(c);
    std::array<int32_t, 3> L{};
    kv::Magnetic_Cell_Multipliers(1, kv::ph(1).Nvk, L);
    EXPECT_EQ(L, block);
    kv::pat(1).Fou = 1;
    double fmax = 0;
    for (const SfacCase::Refl& r : c.refl) fmax = std::max({fmax, std::abs(r.fp), std::abs(r.fm)});
    kv::Refinement_Arrays& a = kv::arrays();
    for (std::size_t j = 0; j < c.refl.size(); ++j) {
      const SfacCase::Refl& r = c.refl[j];
      SCOPED_TRACE(std::to_string(r.h[0]) + " " + std::to_string(r.h[1]) + " " + std::to_string(r.h[2]));
      const int32_t row = int32_t(j + 1);
      const double tol = 2e-5 * fmax * fmax + 2e-4 * std::norm(r.fp);
      // The four sums from F(h) and F(-h): F(h) = (A1 - B2) + i (A2 + B1), F(-h) = (A1 + B2) + i (A2 - B1).
      const double A1 = (r.fp.real() + r.fm.real()) / 2, B2 = (r.fm.real() - r.fp.real()) / 2;
      const double A2 = (r.fp.imag() + r.fm.imag()) / 2, B1 = (r.fp.imag() - r.fm.imag()) / 2;
      kv::php(1, 1).Irf = 0;
      EXPECT_NEAR(job15(row, r), 0.5 * (std::norm(r.fp) + std::norm(r.fm)), tol);
      EXPECT_NEAR(a.ASFA(row, 1), r.fp.real(), 2e-5 * fmax);
      EXPECT_NEAR(a.BSFA(row, 1), r.fp.imag(), 2e-5 * fmax);
      if (std::abs(r.fp) > 1e-2 * fmax) {
        double want = std::arg(r.fp);
        if (want < 0) want += 2 * std::numbers::pi;
        const double d = std::abs(double(a.FHASEN(row, 1)) - want);
        EXPECT_LT(std::min(d, 2 * std::numbers::pi - d), 3e-3);
      }
      kv::php(1, 1).Irf = 4;
      kv::php(1, 1).iPow = 0;
      EXPECT_NEAR(job15(row, r), std::norm(r.fp), tol);
      kv::php(1, 1).iPow = 2;  // the powder mean again
      EXPECT_NEAR(job15(row, r), 0.5 * (std::norm(r.fp) + std::norm(r.fm)), tol);
      kv::php(1, 1).iPow = 0;
      for (int32_t irf : {3, -4}) {
        kv::php(1, 1).Irf = irf;
        a.ASFA(row, 1) = 0.2f;
        a.BSFA(row, 1) = -0.1f;
        const double a1 = A1 + 0.2, b1 = B1 - 0.1;
        const double want = irf == 3 ? a1 * a1 + A2 * A2 + b1 * b1 + B2 * B2
                                     : (a1 - B2) * (a1 - B2) + (A2 + b1) * (A2 + b1);
        EXPECT_NEAR(job15(row, r), want, tol + 1e-5) << irf;
        EXPECT_EQ(a.ASFA(row, 1), 0.2f);
        EXPECT_EQ(a.BSFA(row, 1), -0.1f);
      }
    }
  }
}

// The denominator rule against its definition (every pair tried in order), and the cases the
// commensurate cell is known by.
TEST_F(ModulatedTest, DenominatorsAndCellMultipliers) {
  auto by_definition = [](float x) {
    if (std::abs(std::nearbyint(x) - x) <= 1e-5f) return 1;
    for (int32_t n = 1; n <= 500; ++n)
      for (int32_t m = 2; m <= 1000; ++m)
        if (std::abs(float(n) / float(m) - std::abs(x)) < 0.001f) return m;
    return 1;
  };
  const std::vector<std::pair<float, int32_t>> known{{0.5f, 2},       {1.0f / 3.0f, 3}, {0.333f, 3}, {0.3335f, 3},
                                                     {0.1234567f, 57}, {0.0f, 1},        {2.0f, 1},   {-0.25f, 4},
                                                     {1.5f, 2},        {300.2f, 1},      {-0.6667f, 3}};
  for (const auto& [x, m] : known) EXPECT_EQ(kv::kvec_denominator(x), m) << x;
  for (int32_t k = 0; k <= 4000; ++k) {
    const float x = -2.0f + 0.0011113f * float(k);
    ASSERT_EQ(kv::kvec_denominator(x), by_definition(x)) << x;
  }
  // Cell multipliers: (1/2, 0, 1/3) -> 2 1 3; with (1/4, 0, 0) -> 4 1 3; a vector of magnetic
  // atoms counts as commensurate; no vectors -> 1 1 1.
  auto& k = kv::params().Kvec_Values;
  k(1, 1, 1) = 0.5f, k(1, 1, 3) = 1.0f / 3.0f;
  k(1, 2, 1) = 0.25f;
  std::array<int32_t, 3> L{};
  kv::Magnetic_Cell_Multipliers(1, 1, L);
  EXPECT_EQ(L, (std::array<int32_t, 3>{2, 1, 3}));
  kv::Magnetic_Cell_Multipliers(1, 2, L);
  EXPECT_EQ(L, (std::array<int32_t, 3>{4, 1, 3}));
  kv::ph(1).Vek_Used(2) = 1;
  kv::Magnetic_Cell_Multipliers(1, 2, L);
  EXPECT_EQ(L, (std::array<int32_t, 3>{2, 1, 3}));
  kv::Magnetic_Cell_Multipliers(1, 0, L);
  EXPECT_EQ(L, (std::array<int32_t, 3>{1, 1, 1}));
}

// The displacement of an atom image: none without waves; R (R1/a, R2/b, R3/c) in the reference
// cell of operator 1 with a zero phase; the phase of cell N and of the operator otherwise.
TEST_F(ModulatedTest, DisplacementOfAnAtomImage) {
  load(cases_[0]);
  kv::Phase_Controls& f = kv::ph(1);
  const SfacCase& c = cases_[0];
  std::array<float, 3> m{};
  kv::Moment_Components_Atom(m, 1, 3, 1, 0, 0, 0);  // Ba1: no waves
  EXPECT_EQ(m, (std::array<float, 3>{0, 0, 0}));
  auto& v = kv::params().Atom_Values;
  kv::atom(3).Nki = 0;
  v(1, 25) = 0.0f;  // Ti1's phase
  f.DepMat_Code(1, 1) = code_of({0, -1, 0, 1, 0, 0, 0, 0, 1});  // a four-fold about c
  f.DepMat_Phase(1, 1) = 0.0f;
  kv::Moment_Components_Atom(m, 1, 1, 1, 0, 0, 0);
  const float r[3] = {v(1, 19) / c.cell[0], v(1, 20) / c.cell[1], v(1, 21) / c.cell[2]};
  EXPECT_FLOAT_EQ(m[0], -r[1]);
  EXPECT_FLOAT_EQ(m[1], r[0]);
  EXPECT_FLOAT_EQ(m[2], r[2]);
  // Operator 2 in cell (1, 2, -1): R2 (Re cos phi + Im sin phi) with phi = 2 pi (k.N + phase + P).
  v(1, 25) = 0.1f;
  kv::Moment_Components_Atom(m, 1, 1, 2, 1, 2, -1);
  const auto& kk = kv::params().Kvec_Values;
  const double phi =
      2 * std::numbers::pi * double(kk(1, 1, 1) * 1 + kk(1, 1, 2) * 2 - kk(1, 1, 3) + f.DepMat_Phase(1, 2) + 0.1f);
  const double re[3] = {v(1, 19) / c.cell[0], v(1, 20) / c.cell[1], v(1, 21) / c.cell[2]};
  const double im[3] = {v(1, 22) / c.cell[0], v(1, 23) / c.cell[1], v(1, 24) / c.cell[2]};
  const double sg[3] = {-1, 1, -1};  // the two-fold about b
  for (int q = 0; q < 3; ++q) EXPECT_NEAR(
      m[std::size_t(q)], sg[q] * (re[q] * std::cos(phi) + im[q] * std::sin(phi)), 1e-6);
}

// Every derivative against central differences with multipliers 1, 2 and -1: positions, B,
// Occ, the seven slots of every wave, the betas of an atom without waves (N_t 2) and the
// form-factor slots of an object whose fo'' stands for f''.
TEST_F(ModulatedTest, DerivativesAgainstCentralDifferences) {
  for (std::size_t ci : {std::size_t(0), std::size_t(1), std::size_t(2)}) {
    const SfacCase& c = cases_[ci];
    SCOPED_TRACE(c.name);
    load(c);
    auto& v = kv::params().Atom_Values;
    kv::Phase_Controls& f = kv::ph(1);
    // An extra object atom: refinable dispersion on the last species.
    const int32_t obj = f.Nat + 1;
    f.Nat = obj;
    kv::atom(obj).Atom_Label = "An1";
    kv::atom(obj).Typ = "ANOM";
    kv::atom(obj).N_t = 2;
    kv::Atom_Species(obj, 1) = -1;
    v(obj, 1) = 0.37f, v(obj, 2) = 0.52f, v(obj, 3) = 0.81f, v(obj, 4) = 0.3f, v(obj, 5) = 0.7f;
    v(obj, 19) = 0.45f, v(obj, 20) = 0.3f;
    struct Slot {
      int32_t atom, slot, number;
      float mult;
    };
    std::vector<Slot> slots;
    int32_t npar = 0;
    auto add = [&](int32_t i, int32_t s) {
      ++npar;
      slots.push_back({i, s, npar, npar % 3 == 0 ? -1.0f : npar % 3 == 1 ? 1.0f : 2.0f});
    };
    for (int32_t i = 1; i < obj; ++i) {
      for (int32_t s = 1; s <= 5; ++s) add(i, s);
      for (int32_t h = 1; h <= kv::atom(i).Nki; ++h)
        for (int32_t q = 0; q < 7; ++q) add(i, 7 * h + 12 + q);
    }
    // An atom without waves takes anisotropic terms.
    for (int32_t i = 1; i < obj; ++i) {
      if (kv::atom(i).Nki != 0) continue;
      kv::atom(i).N_t = 2;
      const float beta[6] = {0.004f, 0.003f, 0.002f, 0.0005f, -0.0004f, 0.0003f};
      for (int32_t m = 0; m < 6; ++m) v(i, 13 + m) = beta[m];
      add(i, 13), add(i, 16), add(i, 18);
      break;
    }
    add(obj, 1), add(obj, 4), add(obj, 19), add(obj, 20);
    ASSERT_LE(npar, 60);
    for (const Slot& s : slots) {
      kv::params().Atom_Numbers(s.atom, s.slot) = s.number;
      kv::params().Atom_Codes(s.atom, s.slot) = s.mult;
    }
    kv::codes().Refined_Count = npar;
    std::vector<SfacCase::Refl> refl(c.refl.begin(), c.refl.begin() + std::min<std::size_t>(c.refl.size(), 18));
    auto eval = [&](std::size_t j) { return job15(1, refl[j]); };
    auto shift = [&](int32_t p, float d) {
      for (const Slot& s : slots)
        if (s.number == p) v(s.atom, s.slot) += s.mult * d;
    };
    auto step = [&](int32_t p) {
      const Slot& s = slots[std::size_t(p - 1)];
      if (s.slot <= 3) return 4e-3f;
      if (s.slot == 4) return 5e-2f;
      if (s.slot == 5) return 1e-2f;
      if (s.slot <= 18) return 4e-4f;
      return s.atom == obj ? 5e-2f : 1e-2f;
    };
    for (int32_t single = 0; single <= 1; ++single) {
      kv::php(1, 1).Irf = single ? 4 : 0;
      kv_test::check_derivatives(npar, refl.size(), eval, shift, step);
    }
  }
}

// Set-up: an atom with displacement waves and N_t 2 or 3 is refused, naming phase and atom.
TEST_F(ModulatedTest, WavesWithFormFactorSlotsRefused) {
  load(cases_[0]);
  kv::runc().Nph = 1;
  EXPECT_NO_THROW(kv::check_structure_models());
  kv::atom(2).N_t = 3;
  EXPECT_THROW(kv::check_structure_models(), fio::ProgramStop);
  ASSERT_FALSE(sink_->events.empty());
  EXPECT_EQ(sink_->events.front().text,
            " => Phase # 1, atom O1: displacement waves (Nki > 0) with N_t = 3: slots 19.. cannot hold both waves "
            "and form-factor parameters");
  EXPECT_EQ(sink_->events.back().kind, kv::RecordingSink::Kind::Stop_Box);
}

}  // namespace
