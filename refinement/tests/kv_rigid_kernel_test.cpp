// The rigid-body structure-factor kernel: against cctbx's direct summation for the reference
// structures of sfac_nuclear_cases.txt placed as a TLS group with zero tensors (and free atoms
// for the anisotropic ones), every derivative against central differences of the kernel on an
// orthogonal and a triclinic cell, the stored parts and the .ort file.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "refinement/kernels/kv_rigid_bodies.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/run/kv_run.h"
#include "refinement/tests/kv_derivative_check.h"
#include "refinement/tests/kv_rigid_support.h"

namespace {

using kv_test::RigidGroupAtom;
using kv_test::SfacCase;
using kv_test::V3;
using kv_test::xl;

class RigidKernel : public kv_test::RigidTest {
 protected:
  RigidKernel() { max_reflx_ = 1000; }

  // The loaded case as a job-4 phase: isotropic atoms one TLS group (T = L = S = 0) with an
  // origin, an orientation and internal coordinates of KIND 0, 1, 2 in turn; anisotropic atoms
  // free atoms with their betas in columns 9-14.
  static void to_rigid(const SfacCase& c) {
    const murv::Crystal_Cell& cell = kv::ph(1).Phase_Cell;
    const V3 origin{0.21f, -0.13f, 0.37f}, angles{0.7f, -1.1f, 0.45f};
    int32_t n = 0;
    for (std::size_t j = 0; j < c.atoms.size(); ++j) {
      const int32_t i = int32_t(j + 1);
      const SfacCase::Atom& a = c.atoms[j];
      RigidGroupAtom r;
      r.type = a.type;
      r.biso = a.biso;
      r.occ = a.occ;
      r.x = {a.x, a.y, a.z};
      const bool aniso = a.beta[0] != 0 || a.beta[3] != 0;
      if (aniso) {
        r.label = "FREE";
        r.beta = a.beta;
      } else {
        ++n;
        r.label = "G" + std::to_string(n);
        r.kind = n % 3;
        r.internal = kv_test::internal_for(cell, r.x, origin, angles, r.kind);
        if (n == 1) {
          r.p6 = 5.0f;
          r.angles = angles;
          r.origin = origin;
        }
      }
      const int32_t species = kv::Atom_Species(i, 1);
      kv_test::put_atom(i, r);
      kv::Atom_Species(i, 1) = species;
      for (int32_t m = 16; m <= 18; ++m) xl(i, m) = 0.0f;
    }
  }
};

double wrap_phase(double a) {
  while (a < 0) a += 2 * std::numbers::pi;
  while (a >= 2 * std::numbers::pi) a -= 2 * std::numbers::pi;
  return a;
}

TEST_F(RigidKernel, ZeroTensorsAgreeWithDirectSummation) {
  const std::vector<SfacCase> cases = kv_test::read_sfac_cases();
  for (const SfacCase& c : cases) {
    SCOPED_TRACE(c.name);
    kv::reset_run_state();
    SetUp();
    load_case(c);
    to_rigid(c);
    kv::pat(1).Fou = 1;
    double fmax = 0, f2max = 0;
    for (const SfacCase::Refl& r : c.refl) {
      fmax = std::max(fmax, std::abs(r.fp));
      f2max = std::max(f2max, std::norm(r.fp));
    }
    for (int32_t single = 0; single <= 1; ++single) {
      kv::php(1, 1).Irf = single ? 4 : 0;
      for (std::size_t j = 0; j < c.refl.size(); ++j) {
        const SfacCase::Refl& r = c.refl[j];
        const int32_t row = int32_t(j + 1);
        const float f2 = rigid_f2(1, row, r.h, r.stl2);
        if (j == 0) {
          // The set-up put every group atom back where the case has it.
          for (std::size_t k = 0; k < c.atoms.size(); ++k) {
            const int32_t i = int32_t(k + 1);
            ASSERT_NEAR(xl(i, 1), c.atoms[k].x, 2e-5f) << "atom " << i;
            ASSERT_NEAR(xl(i, 2), c.atoms[k].y, 2e-5f) << "atom " << i;
            ASSERT_NEAR(xl(i, 3), c.atoms[k].z, 2e-5f) << "atom " << i;
          }
        }
        const double ref = single ? std::norm(r.fp) : 0.5 * (std::norm(r.fp) + std::norm(r.fm));
        ASSERT_NEAR(f2, ref, 5e-5 * f2max + 2e-4 * ref) << r.h[0] << " " << r.h[1] << " " << r.h[2];
        if (single) continue;
        const kv::Refinement_Arrays& a = kv::arrays();
        EXPECT_NEAR(a.ASFA(row, 1), r.fp.real(), 2e-5 * fmax + 2e-4 * std::abs(r.fp));
        EXPECT_NEAR(a.BSFA(row, 1), r.fp.imag(), 2e-5 * fmax + 2e-4 * std::abs(r.fp));
        if (std::abs(r.fp) > 1e-2 * fmax) {
          const double d = std::abs(wrap_phase(a.FHASEN(row, 1)) - wrap_phase(std::arg(r.fp)));
          EXPECT_LT(std::min(d, 2 * std::numbers::pi - d), 3e-3) << r.h[0] << " " << r.h[1] << " " << r.h[2];
        }
      }
    }
  }
}

// ---- derivatives ----------------------------------------------------------------------------

// A phase of every kind of group: a TLS group with its centre of mass (atoms 1-4, KIND 0, 1, 2,
// 0), a standard group (5, 6), a satellite of the TLS group oriented by two of its atoms (7, 8),
// a satellite of the standard group copying its orientation (9, 10) and a free anisotropic
// atom (11).
class RigidDerivatives : public kv_test::RigidTest {
 public:
  struct Par {
    bool phase;      // a phase slot (TLS) rather than an atom column
    int32_t atom, col, number;
    float mult, step;
  };

 protected:
  RigidDerivatives() { max_reflx_ = 200; }
  void build(const std::string& group, const std::array<float, 6>& cellp) {
    const std::vector<SfacCase> cases = kv_test::read_sfac_cases();
    load_case(cases[1]);  // species fe+3, s, o with f' and f''
    set_phase(1, group, cellp);
    kv::ph(1).Jbt = 4;
    kv::ph(1).Nat = 11;
    const murv::Crystal_Cell& cell = kv::ph(1).Phase_Cell;
    const V3 ta{0.6f, 1.9f, -0.35f}, to{0.31f, 0.27f, 0.12f};
    const V3 sa{0.9f, 0.4f, 0.2f}, so{0.62f, 0.55f, 0.71f};
    auto g = [&](const std::string& label, const std::string& type, int32_t kind, V3 x, const V3& o, const V3& an) {
      RigidGroupAtom r;
      r.label = label;
      r.type = type;
      r.kind = kind;
      r.internal = kv_test::internal_for(cell, x, o, an, kind);
      return r;
    };
    std::vector<RigidGroupAtom> at{
        g("A1", "Fe", 0, {0.35f, 0.22f, 0.18f}, to, ta), g("A2", "S", 1, {0.45f, 0.31f, 0.07f}, to, ta),
        g("A3", "O", 2, {0.20f, 0.38f, 0.15f}, to, ta),  g("A4", "O", 0, {0.29f, 0.16f, 0.02f}, to, ta),
        g("B1", "S", 1, {0.66f, 0.57f, 0.69f}, so, sa),  g("B2", "O", 0, {0.75f, 0.49f, 0.81f}, so, sa),
        {"S1", "O"}, {"S2", "Fe"}, {"T1", "O"}, {"T2", "S"}, {"FREE", "O"}};
    at[0].p6 = 5.01f, at[0].angles = ta, at[0].origin = to;
    at[4].p6 = 1.0f, at[4].angles = sa, at[4].origin = so;
    // Satellites: internal coordinates in their own frames.
    at[6].p6 = 2.01f, at[6].p16 = 2.04f, at[6].angles = {0, 0, 0.3f}, at[6].kind = 0,
    at[6].internal = {1.4f, 1.2f, 0.5f};
    at[7].kind = 1, at[7].internal = {0.8f, -1.1f, 0.6f};
    at[8].p6 = 2.02f, at[8].p16 = 5.0f, at[8].angles = {0, 0, -0.5f}, at[8].kind = 2,
    at[8].internal = {1.2f, 0.7f, 0.4f};
    at[9].kind = 0, at[9].internal = {1.6f, 2.1f, -0.8f};
    at[10].x = {0.12f, 0.83f, 0.44f};
    at[10].beta = {0.006f, 0.004f, 0.003f, 0.0008f, -0.0005f, 0.0004f};
    at[10].biso = 0.3f;
    const int32_t species[11] = {1, 2, 3, 3, 2, 3, 3, 1, 3, 2, 3};
    for (int32_t i = 1; i <= 11; ++i) {
      kv_test::put_atom(i, at[std::size_t(i - 1)]);
      kv::Atom_Species(i, 1) = species[i - 1];
    }
    // TLS tensors: T (A^2), L (rad^2), S (rad A).
    const float tls[21] = {0.012f, 0.018f, 0.009f, 0.002f, -0.001f, 0.0015f, 0.0021f, 0.0034f, 0.0016f, 0.0004f,
                           -0.0003f, 0.0002f, 0.0011f, 0.0f, -0.0007f, 0.0009f, -0.0004f, 0.0006f, -0.0008f, 0.0005f,
                           0.0003f};
    for (int32_t j = 0; j < 21; ++j) kv::params().Phase_Values(1, 98 + j, 1) = tls[j];
  }

  std::vector<Par> pars;

  void refine() {
    auto& p = kv::params();
    for (const Par& q : pars) {
      if (q.phase) {
        p.Phase_Numbers(1, q.col, 1) = q.number;
        p.Phase_Codes(1, q.col, 1) = q.mult;
      } else {
        p.Atom_Numbers(q.atom, q.col) = q.number;
        p.Atom_Codes(q.atom, q.col) = q.mult;
      }
    }
  }
  void shift(int32_t n, float d) {
    for (const Par& q : pars)
      if (q.number == n) (q.phase ? kv::params().Phase_Values(1, q.col, 1) : xl(q.atom, q.col)) += q.mult * d;
  }
  float f2_fresh(const std::array<float, 3>& h, float stl2) {
    kv::rigid().RB_SET.fill(0);
    return rigid_f2(1, 1, h, stl2);
  }

  void check(const std::vector<std::array<float, 3>>& hkls) {
    int32_t npar = 0;
    for (const Par& q : pars) npar = std::max(npar, q.number);
    refine();
    const murv::Crystal_Cell& cell = kv::ph(1).Phase_Cell;
    for (int32_t single = 0; single <= 1; ++single) {
      SCOPED_TRACE(single ? "single crystal" : "Friedel mean");
      kv::php(1, 1).Irf = single ? 4 : 0;
      std::vector<double> scale(std::size_t(npar + 1), 0.0);
      std::vector<std::vector<double>> an(hkls.size(), std::vector<double>(std::size_t(npar + 1))), fd = an;
      for (std::size_t j = 0; j < hkls.size(); ++j) {
        const std::array<float, 3>& h = hkls[j];
        const V3 hv{h[0], h[1], h[2]};
        const V3 q = hv * cell.Orth_Cr_cel;
        const float stl2 = 0.25f * dot(q, q);
        for (int32_t p = 1; p <= npar; ++p) kv::arrays().DERIV(p) = 0.0f;
        kv::codes().Refined_Count = npar;
        f2_fresh(h, stl2);
        for (int32_t p = 1; p <= npar; ++p) an[j][std::size_t(p)] = kv::arrays().DERIV(p);
        kv::codes().Refined_Count = 0;
        for (int32_t p = 1; p <= npar; ++p) {
          float d = 0;
          for (const Par& s : pars)
            if (s.number == p) d = s.step;
          fd[j][std::size_t(p)] =
              kv_test::central_difference([&](float m) { shift(p, m); }, [&] { return f2_fresh(h, stl2); }, d);
          scale[std::size_t(p)] = std::max(scale[std::size_t(p)], std::abs(fd[j][std::size_t(p)]));
        }
      }
      for (std::size_t j = 0; j < hkls.size(); ++j)
        for (int32_t p = 1; p <= npar; ++p) {
          const double a = an[j][std::size_t(p)], f = fd[j][std::size_t(p)];
          EXPECT_NEAR(a, f, 3e-3 * std::abs(f) + 3e-3 * scale[std::size_t(p)])
              << "parameter " << p << " reflection " << hkls[j][0] << " " << hkls[j][1] << " " << hkls[j][2];
        }
    }
  }
};

std::vector<RigidDerivatives::Par> every_parameter() {
  const float pos = 1e-3f, ang = 1e-3f, tt = 1e-3f, ll = 3e-4f, ss = 3e-4f;
  return {
      {false, 1, 12, 1, 1.0f, pos},   {false, 1, 13, 2, 1.0f, pos},  {false, 1, 14, 2, 0.5f, pos},  // origin
      {false, 1, 7, 3, 1.0f, ang},    {false, 1, 8, 4, -1.0f, ang},  {false, 1, 15, 5, 1.0f, ang},  // angles
      {false, 1, 9, 6, 1.0f, pos},    {false, 1, 10, 7, 1.0f, ang},                                  // r, theta
      {false, 2, 11, 8, 1.0f, pos},   {false, 3, 9, 9, 1.0f, pos},   {false, 3, 10, 10, 0.5f, ang},
      {false, 4, 11, 11, 1.0f, ang},                                                                  // phi
      {false, 5, 7, 12, 1.0f, ang},   {false, 5, 8, 13, 1.0f, ang},  {false, 5, 12, 14, 1.0f, pos},
      {false, 7, 9, 15, 1.0f, pos},   {false, 7, 15, 16, 1.0f, ang}, {false, 8, 10, 17, -1.0f, pos},  // satellites
      {false, 9, 15, 18, 1.0f, ang},  {false, 10, 11, 19, 1.0f, ang}, {false, 9, 9, 20, 0.5f, pos},
      {false, 1, 4, 21, 1.0f, 2e-2f}, {false, 2, 5, 22, -0.5f, 2e-3f},                                // B, Occ
      {false, 11, 1, 23, 1.0f, pos},  {false, 11, 10, 24, 1.0f, 1e-4f}, {false, 11, 12, 25, 1.0f, 1e-4f},
      {false, 11, 5, 26, 1.0f, 2e-3f}, {false, 11, 4, 27, 1.0f, 2e-2f},                                // free atom
      {true, 0, 98, 28, 1.0f, tt},    {true, 0, 101, 29, 1.0f, tt},  {true, 0, 103, 30, -1.0f, tt},   // T
      {true, 0, 104, 31, 1.0f, ll},   {true, 0, 105, 32, 0.5f, ll},  {true, 0, 108, 33, 1.0f, ll},    // L
      {true, 0, 110, 34, 1.0f, ss},   {true, 0, 112, 35, -1.0f, ss}, {true, 0, 113, 36, 1.0f, ss},    // S
      {true, 0, 115, 37, 1.0f, ss},   {true, 0, 117, 38, 1.0f, ss},  {true, 0, 118, 39, 0.5f, ss},
  };
}

std::vector<std::array<float, 3>> test_reflections() {
  return {{1, 0, 0}, {0, 1, 1}, {1, -2, 1}, {2, 1, -3}, {-3, 2, 2}, {1, 3, 4}, {4, -1, 2}, {0, 0, 5}};
}

TEST_F(RigidDerivatives, TriclinicCell) {
  build("P 1", {6.1f, 7.3f, 8.2f, 78.0f, 96.0f, 107.0f});
  pars = every_parameter();
  check(test_reflections());
}

TEST_F(RigidDerivatives, OrthogonalCell) {
  build("P 21 21 21", {6.5f, 7.2f, 8.4f, 90.0f, 90.0f, 90.0f});
  pars = every_parameter();
  check(test_reflections());
}

// Only the codes that are set receive anything; two TLS groups take slots 98-118 and 119-139.
TEST_F(RigidDerivatives, CodesAndTlsSlots) {
  build("P 1", {6.1f, 7.3f, 8.2f, 78.0f, 96.0f, 107.0f});
  xl(5, 6) = 5.0f;  // the standard group becomes the second TLS group
  for (int32_t j = 0; j < 21; ++j) kv::params().Phase_Values(1, 119 + j, 1) = 0.5f * kv::params().Phase_Values(
      1, 98 + j, 1);
  pars = {{true, 0, 119, 1, 1.0f, 1e-3f}, {true, 0, 125, 2, 1.0f, 3e-4f}, {true, 0, 98, 3, 1.0f, 1e-3f}};
  check(test_reflections());
  EXPECT_EQ(kv::rb_group(1).tls_base, 97);
  EXPECT_EQ(kv::rb_group(2).tls_base, 118);
  // S22 follows the trace.
  EXPECT_FLOAT_EQ(kv::params().Phase_Values(1, 111, 1),
                  -(kv::params().Phase_Values(1, 110, 1) + kv::params().Phase_Values(1, 112, 1)));
  // Nothing refined (in a run of its own: codes are fixed within a run): DERIV stays zero.
  kv::params().Phase_Numbers.fill(0);
  kv::cycle().Icyc = 1;
  kv::rigid().RB_CYCLE = 0;
  kv::codes().Refined_Count = 3;
  for (int32_t p = 1; p <= 3; ++p) kv::arrays().DERIV(p) = 0.0f;
  rigid_f2(1, 1, {1, 2, 3}, 0.1f);
  for (int32_t p = 1; p <= 3; ++p) EXPECT_EQ(kv::arrays().DERIV(p), 0.0f);
}

// ---- stored parts, centric sums, .ort file ---------------------------------------------------

TEST_F(RigidDerivatives, StoredPartsAndCentricSums) {
  build("P 1", {6.1f, 7.3f, 8.2f, 78.0f, 96.0f, 107.0f});
  const std::array<float, 3> h{1, -2, 1};
  const float f2 = rigid_f2(1, 3, h, 0.08f);
  const float a = kv::arrays().ASFA(3, 1), b = kv::arrays().BSFA(3, 1);
  // Irf 3 adds the stored parts (divided by M = 1) to A' and B'.
  kv::php(1, 1).Irf = 3;
  const float f2b = rigid_f2(1, 3, h, 0.08f);
  EXPECT_EQ(kv::arrays().ASFA(3, 1), a);
  EXPECT_GT(f2b, f2);
  // Cen 2: no sine sums, BSFA holds only the f'' part.
  kv::php(1, 1).Irf = 0;
  kv::ph(1).Cen = 2;
  rigid_f2(1, 3, h, 0.08f);
  const float a2 = kv::arrays().ASFA(3, 1), b2 = kv::arrays().BSFA(3, 1);
  EXPECT_NE(a2, a);
  EXPECT_NE(b2, b);
  // f'' = 0 everywhere: BSFA becomes 0.
  for (int32_t n = 1; n <= 3; ++n) kv::model().Species.Sp_Dfpp(n, 1) = 0.0f;
  rigid_f2(1, 3, h, 0.08f);
  EXPECT_EQ(kv::arrays().BSFA(3, 1), 0.0f);
}

TEST_F(RigidDerivatives, OrtFilePerPhaseOncePerRun) {
  kv_test::Temp_Dir dir;
  kv::front().File_Code(0) = "rbjob";
  build("P 1", {6.1f, 7.3f, 8.2f, 78.0f, 96.0f, 107.0f});
  // Phase 2: a copy of phase 1's atoms 1-4 and 11 after it.
  kv::runc().Nph = 2;
  kv::ph(2) = kv::ph(1);
  kv::ph(2).Nat = 5;
  const int32_t from[5] = {1, 2, 3, 4, 11};
  for (int32_t k = 0; k < 5; ++k) {
    kv::atom(12 + k) = kv::atom(from[k]);
    for (int32_t c = 1; c <= 16; ++c) xl(12 + k, c) = xl(from[k], c);
    kv::Atom_Species(12 + k, 1) = kv::Atom_Species(from[k], 1);
  }
  kv::rigid().ORT_DONE.fill(false);
  for (int32_t pass = 0; pass < 2; ++pass) {
    rigid_f2(1, 1, {1, 0, 0}, 0.01f);
    rigid_f2(1, 2, {1, 0, 0}, 0.01f, 2, 11);
    kv::cycle().Icyc = 2;
  }
  const std::vector<std::string> one = kv_test::split_lines(kv_test::read_text("rbjob1.ort"));
  const std::vector<std::string> two = kv_test::split_lines(kv_test::read_text("rbjob2.ort"));
  // Phase 1: the four TLS atoms, the two satellites of the TLS group and the free atom.
  ASSERT_EQ(one.size(), 14u);
  ASSERT_EQ(two.size(), 10u);
  EXPECT_EQ(one[0].substr(0, 14), "ATOM      Fe 1");
  EXPECT_EQ(one[1].substr(0, 15), "BETA      Fe 1 ");
  EXPECT_EQ(one[12], fio::line("(A,A2,I2,3F8.5)", "ATOM      ", "O ", 11, 0.12f, 0.83f, 0.44f));
  EXPECT_EQ(one[13], "BETA      O 11  0.00600 0.00400 0.00300 0.00080-0.00050 0.00040");
  EXPECT_EQ(two[8].substr(0, 14), "ATOM      O  5");
  EXPECT_TRUE(kv::rigid().ORT_DONE(1));
  EXPECT_TRUE(kv::rigid().ORT_DONE(2));
}

// The search kernel equals the full one when no group carries TLS tensors.
TEST_F(RigidDerivatives, SearchKernelWithoutTls) {
  build("P 21 21 21", {6.5f, 7.2f, 8.4f, 90.0f, 90.0f, 90.0f});
  for (int32_t j = 0; j < 21; ++j) kv::params().Phase_Values(1, 98 + j, 1) = 0.0f;
  xl(7, 15) = 0.0f;  // the searches take chi = 0 for satellites
  xl(9, 15) = 0.0f;
  for (const auto& h : test_reflections()) {
    kv::rigid().RB_SET.fill(0);
    const float full = rigid_f2(1, 1, h, 0.05f);
    kv::rigid().RB_SET.fill(0);
    float sa = 0;
    const kv::Phase_Controls& f = kv::ph(1);
    kv::Sfac_Rigid_Body_SA({1, 1, 1, f.Nsym, f.Nat, 0, f.Cen, h, 0.05f}, sa);
    EXPECT_NEAR(sa, full, 1e-5f * full + 1e-4f);
  }
}

}  // namespace
