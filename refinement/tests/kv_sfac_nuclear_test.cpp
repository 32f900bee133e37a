// The nuclear kernel against cctbx's direct summation and gemmi's Mott-Bethe electron factors
// (refinement/tests/data/sfac_nuclear_cases.txt, tools/gen_sfac_fixtures.py), its edge cases,
// every derivative against central differences, and the choice of kernels by phase job.
#include <cmath>
#include <functional>
#include <optional>
#include <numbers>
#include <string>

#include "refinement/state/kv_data.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/tests/kv_derivative_check.h"
#include "refinement/tests/kv_sfac_support.h"
#include "runtime/errors.h"

namespace {

using kv_test::SfacCase;
using kv_test::SfacTest;

class NuclearTest : public SfacTest {
 protected:
  NuclearTest() { max_reflx_ = 1000; }
};

double wrap_phase(double a) {
  while (a < 0) a += 2 * std::numbers::pi;
  while (a >= 2 * std::numbers::pi) a -= 2 * std::numbers::pi;
  return a;
}

// F2 (the Friedel mean), ASFA, BSFA and FHASEN of every reference reflection; |F(h)|^2 for
// single-crystal data (|Irf| 4, ipow 0).
TEST_F(NuclearTest, AgreesWithDirectSummation) {
  const std::vector<SfacCase> cases = kv_test::read_sfac_cases();
  ASSERT_EQ(cases.size(), 5u);
  for (const SfacCase& c : cases) {
    SCOPED_TRACE(c.name);
    kv::reset_run_state();
    SetUp();
    load_case(c);
    kv::pat(1).Fou = 1;
    double fmax = 0, f2max = 0;
    for (const SfacCase::Refl& r : c.refl) {
      fmax = std::max(fmax, std::abs(r.fp));
      f2max = std::max(f2max, std::norm(r.fp));
    }
    const bool centric = kv::ph(1).Cen == 2;
    for (int32_t single = 0; single <= 1; ++single) {
      kv::php(1, 1).Irf = single ? 4 : 0;
      kv::php(1, 1).iPow = 0;
      for (std::size_t j = 0; j < c.refl.size(); ++j) {
        const SfacCase::Refl& r = c.refl[j];
        const int32_t row = int32_t(j + 1);
        const float f2 = nuclear(1, row, r.h, r.stl2);
        const double ref = single ? std::norm(r.fp) : 0.5 * (std::norm(r.fp) + std::norm(r.fm));
        ASSERT_NEAR(f2, ref, 2e-5 * f2max + 1e-4 * ref) << r.h[0] << " " << r.h[1] << " " << r.h[2];
        if (single) continue;
        const kv::Refinement_Arrays& a = kv::arrays();
        EXPECT_NEAR(a.ASFA(row, 1), r.fp.real(), 1e-5 * fmax + 1e-4 * std::abs(r.fp));
        EXPECT_NEAR(a.BSFA(row, 1), r.fp.imag(), 1e-5 * fmax + 1e-4 * std::abs(r.fp));
        if (std::abs(r.fp) > 1e-2 * fmax) {
          const double d = std::abs(wrap_phase(a.FHASEN(row, 1)) - wrap_phase(std::arg(r.fp)));
          EXPECT_LT(std::min(d, 2 * std::numbers::pi - d), 2e-3) << r.h[0] << " " << r.h[1] << " " << r.h[2];
        }
        if (centric && c.radiation == "neutron") {
          EXPECT_EQ(a.BSFA(row, 1), 0.0f);
          EXPECT_TRUE(a.FHASEN(row, 1) == 0.0f || std::abs(a.FHASEN(row, 1) - 3.1415927f) < 1e-6f);
        }
      }
    }
  }
}

// ---- edge cases -------------------------------------------------------------------------------

class NuclearEdgeTest : public SfacTest {
 protected:
  void SetUp() override {
    SfacTest::SetUp();
    set_phase(1, "P n m a", {8.48f, 5.40f, 6.96f, 90, 90, 90});
    kv::ph(1).Nat = 1;
    kv::SpeciesTable& s = kv::model().Species;
    s.Sp_Dfp(1, 1) = 0.9405f;  // a neutron length
    kv::php(1, 1).Jtyp = 1;
    kv::Atom_Species(1, 1) = 1;
    auto& v = kv::params().Atom_Values;
    v(1, kv::AS_X) = 0.19f, v(1, kv::AS_Y) = 0.11f, v(1, kv::AS_Z) = 0.17f, v(1, kv::AS_Biso) = 0.8f;
    v(1, kv::AS_Occ) = 1.0f;
  }
  // sum over the operators ops of cos and sin of 2 pi (h R x + h t), times f Tiso.
  static std::complex<double> by_hand(const std::vector<int32_t>& ops, const std::array<float, 3>& h, float stl2) {
    const murv::Space_Group& g = kv::ph(1).Phase_SpaceGroup;
    const auto& v = kv::params().Atom_Values;
    const double x[3] = {v(1, 1), v(1, 2), v(1, 3)};
    std::complex<double> f = 0;
    for (int32_t k : ops) {
      const murv::Sym_Op& o = g.ops[std::size_t(k - 1)];
      double phi = 0;
      for (int c = 1; c <= 3; ++c) {
        double hc = 0;
        for (int rr = 1; rr <= 3; ++rr) hc += double(h[std::size_t(rr - 1)]) * o.rotation(rr, c);
        phi += hc * x[c - 1] + double(h[std::size_t(c - 1)]) * double(o.translation[std::size_t(c - 1)]);
      }
      f += std::polar(1.0, 2 * std::numbers::pi * phi);
    }
    return f * 0.9405 * std::exp(-0.8 * double(stl2));
  }
};

// Operator ranges In/Fin (operator 1 replaces the range's first; operators above Nsym count).
TEST_F(NuclearEdgeTest, OperatorRanges) {
  kv::ph(1).Cen = 1;  // every sine term, so that each operator shows
  kv::ph(1).CenMult = 1.0f;
  kv::ph(1).CenMult2 = 1;
  kv::php(1, 1).Irf = 4;  // |F(h)|^2
  struct Case {
    int32_t in, fin;
    std::vector<int32_t> ops;
  };
  const std::vector<Case> cases{{0, 0, {1, 2, 3, 4}}, {3, 0, {1, 2, 3, 4}}, {1, 2, {1, 2}},
                                {3, 5, {1, 4, 5}},    {4, 2, {}},           {2, 7, {1, 3, 4, 5, 6, 7}}};
  const std::array<float, 3> h{1, 2, 3};
  const float stl2 = 0.11f;
  for (const Case& c : cases) {
    kv::atom(1).In = c.in;
    kv::atom(1).Fin = c.fin;
    const double ref = std::norm(by_hand(c.ops, h, stl2));
    EXPECT_NEAR(nuclear(1, 1, h, stl2), ref, 1e-5 * std::max(1.0, ref)) << c.in << "/" << c.fin;
  }
}

// Fixed contributions (Irf 3, -4) are added and kept; otherwise ASFA, BSFA are written; A = B = 0
// gives the phase 0; F2 carries NlatCen2.
TEST_F(NuclearEdgeTest, FixedContributionsAndPhase) {
  kv::Refinement_Arrays& a = kv::arrays();
  kv::pat(1).Fou = 1;
  const std::array<float, 3> h{1, 0, 1};
  const float stl2 = 0.25f * (1 / (8.48f * 8.48f) + 1 / (6.96f * 6.96f));
  kv::php(1, 1).Irf = 0;
  const float f2 = nuclear(1, 1, h, stl2);
  const float A = a.ASFA(1, 1), B = a.BSFA(1, 1);
  EXPECT_EQ(B, 0.0f);
  EXPECT_NEAR(f2, A * A, 1e-4f * f2);
  for (int32_t irf : {3, -4}) {
    kv::php(1, 1).Irf = irf;
    a.ASFA(1, 1) = 4.0f;
    a.BSFA(1, 1) = -2.0f;
    const float g = nuclear(1, 1, h, stl2);
    EXPECT_EQ(a.ASFA(1, 1), 4.0f);
    EXPECT_EQ(a.BSFA(1, 1), -2.0f);
    // NlatCen 2 (P, centric): the contribution enters as ASFA/2, BSFA/2 of the reduced set.
    const float ar = A / 2 + 2.0f, br = -1.0f;
    EXPECT_NEAR(g, 4.0f * (ar * ar + br * br), 1e-4f * g) << irf;
  }
  // A = B = 0: the phase is 0.
  kv::php(1, 1).Irf = 0;
  kv::params().Atom_Values(1, kv::AS_Occ) = 0.0f;
  a.FHASEN(1, 1) = 5.0f;
  EXPECT_EQ(nuclear(1, 1, h, stl2), 0.0f);
  EXPECT_EQ(a.FHASEN(1, 1), 0.0f);
  // FHASEN only when a Fourier file or the CIF option asks for it.
  kv::params().Atom_Values(1, kv::AS_Occ) = 1.0f;
  kv::pat(1).Fou = 0;
  a.FHASEN(1, 1) = 5.0f;
  nuclear(1, 1, h, stl2);
  EXPECT_EQ(a.FHASEN(1, 1), 5.0f);
  kv::runc().Rpa = -1;
  nuclear(1, 1, h, stl2);
  EXPECT_NE(a.FHASEN(1, 1), 5.0f);
  // A phase without atoms: the fixed contribution alone.
  kv::ph(1).Nat = 0;
  kv::php(1, 1).Irf = 3;
  a.ASFA(1, 1) = 4.0f;
  a.BSFA(1, 1) = 0.0f;
  EXPECT_FLOAT_EQ(nuclear(1, 1, h, stl2), 16.0f);
}

// No derivatives without refined parameters, in searches (|Cry| >= 2) or for a phase without
// refined atoms.
TEST_F(NuclearEdgeTest, DerivativesOnlyWhenAsked) {
  kv::params().Atom_Numbers(1, kv::AS_X) = 1;
  kv::params().Atom_Codes(1, kv::AS_X) = 1.0f;
  const std::array<float, 3> h{1, 2, 3};
  auto deriv_after = [&] {
    kv::arrays().DERIV(1) = 0.0f;
    nuclear(1, 1, h, 0.1f);
    return kv::arrays().DERIV(1);
  };
  kv::codes().Refined_Count = 1;
  EXPECT_NE(deriv_after(), 0.0f);
  kv::codes().Refined_Count = 0;
  EXPECT_EQ(deriv_after(), 0.0f);
  kv::codes().Refined_Count = 1;
  for (int32_t cry : {2, -3}) {
    kv::runc().Cry = cry;
    EXPECT_EQ(deriv_after(), 0.0f) << cry;
  }
  kv::runc().Cry = 1;
  kv::codes().No_Atom_Refinement(1) = true;
  EXPECT_EQ(deriv_after(), 0.0f);
}

// ---- derivatives ------------------------------------------------------------------------------

// A stand-in complex form factor: fo = P19 exp(-P20 s^2) + i P21 (1 + 0.05 h'1).
void stand_in_object(int32_t, int32_t, int32_t, int32_t atom, float stl2, const std::array<float, 3>& h, float& re,
                     float& im, float* dre, float* dim) {
  const auto& v = kv::params().Atom_Values;
  const float e = std::exp(-v(atom, 20) * stl2);
  re = v(atom, 19) * e;
  im = v(atom, 21) * (1.0f + 0.05f * h[0]);
  dre[18] = e;
  dre[19] = -v(atom, 19) * stl2 * e;
  dim[20] = 1.0f + 0.05f * h[0];
}

// Every derivative class against central differences of the float kernel, with multipliers
// 1, 2, -0.5 and a y = 2x site, on an acentric X-ray structure with f'' and an object atom
// (so the Friedel mean's cross term counts), for the powder mean and for |F(h)|^2.
TEST_F(NuclearTest, DerivativesAgainstCentralDifferences) {
  const std::vector<SfacCase> cases = kv_test::read_sfac_cases();
  const SfacCase& c = cases[1];
  ASSERT_EQ(c.name, "p212121_xray_anomalous");
  load_case(c);
  kv::form_factor_services().Object_Form_Factor = &stand_in_object;
  // Atom 5: an object built on species 3 (oxygen), refined form factor.
  kv::ph(1).Nat = 5;
  kv::atom(5).Atom_Label = "Ob1";
  kv::atom(5).Typ = "SPHS";
  kv::atom(5).N_t = 2;
  kv::Atom_Species(5, 1) = -3;
  auto& v = kv::params().Atom_Values;
  v(5, 1) = 0.41f, v(5, 2) = 0.27f, v(5, 3) = 0.63f, v(5, 4) = 0.9f, v(5, 5) = 1.0f;
  v(5, 19) = 6.0f, v(5, 20) = 1.5f, v(5, 21) = 0.8f;
  // Atom 2 anisotropic.
  kv::atom(2).N_t = 2;
  const std::array<float, 6> beta{0.004f, 0.003f, 0.002f, 0.0005f, -0.0004f, 0.0003f};
  for (int32_t m = 0; m < 6; ++m) v(2, 13 + m) = beta[std::size_t(m)];

  struct Slot {
    int32_t atom, slot, number;
    float mult;
  };
  const std::vector<Slot> slots{
      {1, 1, 1, 1.0f},  {1, 2, 1, 2.0f},  // y = 2x
      {1, 3, 2, 1.0f},  {1, 4, 3, 1.0f},   {1, 5, 4, -0.5f}, {2, 13, 5, 1.0f}, {2, 16, 6, 1.0f},
      {2, 18, 7, 2.0f}, {2, 5, 8, 1.0f},   {5, 1, 9, 1.0f},  {5, 19, 10, 1.0f}, {5, 20, 11, 1.0f},
      {5, 21, 12, 1.0f}, {3, 4, 13, 1.0f}, {5, 3, 14, -0.5f}};
  const int32_t npar = 14;
  for (const Slot& s : slots) {
    kv::params().Atom_Numbers(s.atom, s.slot) = s.number;
    kv::params().Atom_Codes(s.atom, s.slot) = s.mult;
  }
  kv::codes().Refined_Count = npar;
  auto step_of = [](int32_t slot) {
    return slot <= 3 ? 1e-3f : slot == 4 ? 2e-2f : slot == 5 ? 2e-3f : slot <= 18 ? 1e-4f : 2e-2f;
  };
  // Parameter p moved by d: every slot with that number by its multiplier times d.
  auto shift = [&](int32_t p, float d) {
    for (const Slot& s : slots)
      if (s.number == p) v(s.atom, s.slot) += s.mult * d;
  };

  for (int32_t single = 0; single <= 1; ++single) {
    SCOPED_TRACE(single ? "single crystal" : "Friedel mean");
    kv::php(1, 1).Irf = single ? 4 : 0;
    std::vector<double> scale(npar + 1, 0.0);
    std::vector<std::vector<double>> an(c.refl.size(), std::vector<double>(npar + 1)), fd = an;
    for (std::size_t j = 0; j < c.refl.size(); ++j) {
      const SfacCase::Refl& r = c.refl[j];
      for (int32_t p = 1; p <= npar; ++p) kv::arrays().DERIV(p) = 0.0f;
      nuclear(1, 1, r.h, r.stl2);
      for (int32_t p = 1; p <= npar; ++p) an[j][std::size_t(p)] = kv::arrays().DERIV(p);
      kv::codes().Refined_Count = 0;
      for (int32_t p = 1; p <= npar; ++p) {
        int32_t slot = 0;
        for (const Slot& s : slots)
          if (s.number == p) slot = s.slot;
        const float d = step_of(slot);
        fd[j][std::size_t(p)] = kv_test::central_difference([&](float m) { shift(p, m); },
                                                            [&] { return nuclear(1, 1, r.h, r.stl2); }, d);
        scale[std::size_t(p)] = std::max(scale[std::size_t(p)], std::abs(fd[j][std::size_t(p)]));
      }
      kv::codes().Refined_Count = npar;
    }
    for (std::size_t j = 0; j < c.refl.size(); ++j)
      for (int32_t p = 1; p <= npar; ++p) {
        const double a = an[j][std::size_t(p)], f = fd[j][std::size_t(p)];
        ASSERT_NEAR(a, f, 2e-3 * std::abs(f) + 1e-3 * scale[std::size_t(p)])
            << "parameter " << p << " reflection " << c.refl[j].h[0] << " " << c.refl[j].h[1] << " " << c.refl[j].h[2];
      }
  }
}

// ---- the choice of kernels ----------------------------------------------------------------------

struct SeenCall {
  std::string kernel;
  kv::KernelCall call;
  std::optional<std::array<int32_t, 3>> hkl;
};
std::vector<SeenCall> calls;

template <int Value>
void stand_in(const kv::KernelCall& call, float& f2, const kv::SfacOptions& o) {
  static const char* names[] = {"", "nuclear", "magnetic", "basis", "helix", "rigid", "job5", "job6", "job15"};
  calls.push_back({names[Value / 10], call, o.Hkl_Int});
  f2 = float(Value);
}

class DispatchTest : public SfacTest {
 protected:
  void SetUp() override {
    SfacTest::SetUp();
    calls.clear();
    kv::KernelTable& t = kv::kernel_table();
    t.Sfac_Nuclear = &stand_in<10>;
    t.Sfac_Magnetic = &stand_in<20>;
    t.Sfac_Magnetic_Basis = &stand_in<30>;
    t.Sfac_Magnetic_Helix = &stand_in<40>;
    t.Sfac_Rigid_Body = &stand_in<50>;
    t.Sfac_Magnetic_Job5 = &stand_in<60>;
    t.Sfac_Job6 = &stand_in<70>;
    t.Sfac_Job15 = &stand_in<80>;
    kv::runc().Nph = 2;
    kv::ph(1).Nat = 3;
    kv::Phase_Controls& f = kv::ph(2);
    f.Nat = 4;
    f.Nsym = 8;
    f.Cen = 2;
  }
};

TEST_F(DispatchTest, EveryRowOfTheChoiceTable) {
  struct Row {
    int32_t jbt, hel, isy, magmat, nvk, ihkl, flag;
    std::vector<std::string> kernels;
    float ff;
    float bk;  // the magnetic part kept, -1 none
  };
  const std::vector<Row> rows{
      {0, 0, 0, 0, 0, 0, 0, {"nuclear"}, 10, -1},
      {1, 0, 0, 1, 1, 1, 0, {"magnetic"}, 20, -1},
      {-1, 0, -2, 1, 1, 1, 0, {"basis"}, 30, -1},
      {1, 2, -2, 1, 1, 1, 0, {"helix"}, 40, -1},
      {2, 0, 0, 0, 0, 0, 0, {}, 123, -1},
      {-3, 0, 0, 0, 0, 0, 0, {}, 123, -1},
      {4, 0, 0, 0, 0, 0, 0, {"rigid"}, 50, -1},
      {-5, 0, 0, 1, 1, 1, 0, {"job5"}, 60, -1},
      {-6, 0, 0, 0, 0, 0, 0, {"job6"}, 70, -1},
      {10, 2, 0, 1, 1, 1, 0, {"helix"}, 40, -1},                      // a satellite: magnetic alone
      {-10, 0, 0, 0, 0, 0, 0, {"nuclear"}, 10, -1},                   // MagMat 0: purely nuclear
      {10, 2, 0, 1, 0, 0, 0, {"nuclear", "magnetic"}, 30, 20},       // never the helix
      {10, 0, -2, 1, 0, 0, 0, {"nuclear", "basis"}, 40, 30},
      {-10, 0, 0, 1, 2, 0, 0, {"nuclear"}, 10, -1},                   // vectors: fundamentals nuclear
      {15, 0, 0, 1, 1, 1, 1, {"job15", "magnetic"}, 100, 20},
      {-15, 0, 0, 1, 1, 1, 0, {"job15"}, 80, -1},
      {15, 0, 0, 0, 1, 1, 1, {"job15"}, 80, -1},
  };
  kv::Refinement_Arrays& a = kv::arrays();
  const int32_t r = 7, tail = kv::dims().MaxPOINT - kv::dims().MaxREFLX + r;
  a.IREFS(r, 1) = kv::irefs_code(2, 1, 3, -1, 2);
  for (const Row& w : rows) {
    SCOPED_TRACE(w.jbt);
    kv::Phase_Controls& f = kv::ph(2);
    f.Jbt = w.jbt, f.Hel = w.hel, f.Isy = w.isy, f.MagMat = w.magmat, f.Nvk = w.nvk;
    f.Vek_Used.fill(0);
    f.Vek_Used(1) = w.flag;
    a.IHKL(r, 1) = w.ihkl;
    a.FF(r, 1) = 123.0f;
    a.BK(tail, 1) = -1.0f;
    calls.clear();
    const float v = kv::sfac_dispatch(1, r, 2, {3, -1, 2}, 0.2f);
    std::vector<std::string> got;
    for (const SeenCall& k : calls) {
      got.push_back(k.kernel);
      EXPECT_EQ(k.call.pattern, 1);
      EXPECT_EQ(k.call.row, r);
      EXPECT_EQ(k.call.phase, 2);
      EXPECT_EQ(k.call.nsym, 8);
      EXPECT_EQ(k.call.nat, 4);
      EXPECT_EQ(k.call.atom_offset, 3);
      EXPECT_EQ(k.call.cen, 2);
      EXPECT_EQ(k.call.hkl, (kv::HklReal3{3.0f, -1.0f, 2.0f}));
      EXPECT_EQ(k.call.s2, 0.2f);
      if (k.kernel == "job5") {
        EXPECT_EQ(k.hkl, (std::array<int32_t, 3>{3, -1, 2}));
      }
    }
    EXPECT_EQ(got, w.kernels);
    EXPECT_EQ(v, w.ff);
    EXPECT_EQ(a.FF(r, 1), w.ff);
    EXPECT_EQ(a.BK(tail, 1), w.bk);
  }
}

// Refused at set-up: a job outside the table, a job whose kernel this build lacks, and a pattern
// whose points reach the background's tail where magnetic parts are kept.
TEST_F(DispatchTest, SetUpRefusals) {
  kv::php(1, 1).Contrib = kv::php(2, 1).Contrib = 1;
  kv::ph(2).Jbt = 10;
  kv::data().NPTS(1) = kv::dims().MaxPOINT - kv::dims().MaxREFLX;
  EXPECT_NO_THROW(kv::check_kernel_choice());

  struct Case {
    std::function<void()> set;
    std::string line;
  };
  const std::vector<Case> cases{
      {[] { kv::ph(2).Jbt = 7; },
       " => Phase # 2: unknown phase job Jbt =     7 (0, +-1, +-2, +-3, 4, +-5, +-6, +-10, +-15)"},
      {[] { kv::ph(2).Jbt = -4; },
       " => Phase # 2: unknown phase job Jbt =    -4 (0, +-1, +-2, +-3, 4, +-5, +-6, +-10, +-15)"},
      {[] { kv::ph(2).Jbt = -6; kv::kernel_table().Sfac_Job6 = nullptr; },
       " => Phase # 2: no structure-factor kernel for phase job  -6 in this program"},
      {[] { kv::ph(2).Jbt = 10; kv::ph(2).MagMat = 1; kv::kernel_table().Sfac_Magnetic = nullptr; },
       " => Phase # 2: no structure-factor kernel for phase job  10 in this program"},
      {[] { kv::ph(2).Jbt = -10; kv::data().NPTS(1) += 1; },
       " => Pattern #  1:      601 points, more than the limit for magnetic parts (MaxPOINT - MaxREFLX) of      600: "
       "increase MaxPOINT in korvalin.dim"},
  };
  for (const Case& c : cases) {
    SetUp();
    kv::php(1, 1).Contrib = kv::php(2, 1).Contrib = 1;
    kv::ph(2).Jbt = 0;
    kv::ph(2).MagMat = 0;
    kv::data().NPTS(1) = kv::dims().MaxPOINT - kv::dims().MaxREFLX;
    sink_->events.clear();
    c.set();
    EXPECT_THROW(kv::check_kernel_choice(), fio::ProgramStop) << c.line;
    ASSERT_FALSE(sink_->events.empty());
    EXPECT_EQ(sink_->events.front().text, c.line);
    EXPECT_EQ(sink_->events.back().kind, kv::RecordingSink::Kind::Stop_Box);
  }
  // The same limit at the first write into the tail, and an unknown job at dispatch.
  SetUp();
  kv::data().NPTS(1) = kv::dims().MaxPOINT - kv::dims().MaxREFLX + 5;
  EXPECT_NO_THROW(kv::stored_magnetic_part(6, 1) = 1.0f);
  EXPECT_THROW(kv::stored_magnetic_part(5, 1) = 1.0f, fio::ProgramStop);
  kv::ph(2).Jbt = 11;
  EXPECT_THROW(kv::sfac_dispatch(1, 1, 2, {1, 0, 0}, 0.1f), fio::ProgramStop);
}

}  // namespace
