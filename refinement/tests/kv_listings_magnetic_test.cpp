// The magnetic results of a cycle: moment moduli and spherical conversions against numpy
// (tools/gen_moment_conversion_fixtures.py) on oblique cells, the helix constraint, the
// domain populations, the range rules of the moment slots, the record of value and sigma,
// the link to a symmetry-mode phase, and the records of the three files.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/tests/test_support.h"
#include "refinement/listings/kv_magnetic_moments.h"
#include "refinement/tests/kv_listings_support.h"

namespace {

using kv_test::ListingTest;

void set_cell(int32_t phase, const std::array<float, 6>& c) {
  murv::set_crystal_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, kv::ph(phase).Phase_Cell);
  for (int32_t i = 1; i <= 6; ++i) kv::php(phase, 1).Cell_Patt(i) = c[std::size_t(i - 1)];
}

// Slots s0 .. s0 + 2 of atom 1 driven by parameters 1..3 with covariance C (upper triangle).
void set_moment(int32_t s0, const std::array<float, 3>& v, const std::array<float, 6>& C) {
  kv::Param_State& P = kv::params();
  for (int32_t k = 0; k < 3; ++k) {
    P.Atom_Values(1, s0 + k) = v[std::size_t(k)];
    P.Atom_Numbers(1, s0 + k) = k + 1;
    P.Atom_Codes(1, s0 + k) = 1.0f;
  }
  auto& J = kv::arrays().RJAC;
  const int32_t idx[3][3] = {{0, 1, 2}, {1, 3, 4}, {2, 4, 5}};
  for (int32_t k = 0; k < 3; ++k)
    for (int32_t l = 0; l < 3; ++l) J(k + 1, l + 1) = C[std::size_t(idx[k][l])];
}

class MagneticTest : public ListingTest {
 protected:
  void SetUp() override {
    ListingTest::SetUp();
    kv::listing().size_for_run();
    kv::Param_State& P = kv::params();
    for (int32_t s = 1; s <= kv::NAT_P; ++s) P.Atom_Numbers(1, s) = 0, P.Atom_Codes(1, s) = 0.0f;
    kv::codes().Refined_Count = 0;
    set_cell(1, {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f});
    kv::ph(1).Jbt = 1;
    kv::atom(1).N_t = 1;
  }
  // One call with fresh units; the three files.
  Files call(bool final, int32_t nat = 1, int32_t spher = 0) {
    open_units();
    int32_t count = 0;
    kv::Write_Magnetic_Results(nat, 1, 0, count, spher, true, final, kv::listing().Par_Stored);
    Files f;
    f.out = file("out");
    f.sum = kv_test::split_lines(kv_test::read_text("job.sum"));
    f.rpa = kv_test::split_lines(kv_test::read_text("job.rpa"));
    for (const char* e : {"job.out", "job.sum", "job.rpa"}) std::filesystem::remove(e);
    return f;
  }
  static bool has(const std::vector<std::string>& l, const std::string& s) {
    for (const std::string& x : l)
      if (x == s) return true;
    return false;
  }
};

// Moduli and spherical components with their sigmas on oblique cells, against numpy.
TEST_F(MagneticTest, Conversions_Match_Numpy) {
  std::ifstream in(murv_test::data_path("magnetic/moment_conversions.txt"));
  ASSERT_TRUE(in.good());
  int32_t n = 0;
  for (std::string line; std::getline(in, line); ++n) {
    std::istringstream s(line);
    std::string kind;
    s >> kind;
    std::vector<double> v;
    for (double x; s >> x;) v.push_back(x);
    SCOPED_TRACE(line.substr(0, 60));
    set_cell(1, {float(v[0]), float(v[1]), float(v[2]), float(v[3]), float(v[4]), float(v[5])});
    const std::array<float, 6> C{float(v[9]), float(v[10]), float(v[11]), float(v[12]), float(v[13]), float(v[14])};
    if (kind == "mod") {
      set_moment(6, {float(v[6]), float(v[7]), float(v[8])}, C);
      const kv::MomentModulus m = kv::magnetic_moment_modulus(1, 1, 6, kv::magnetic_cell_cosines(1), true);
      EXPECT_NEAR(m.M, v[15], 2e-5 * v[15]);
      EXPECT_NEAR(m.Sigma, v[16], 2e-4 * v[16]);
    } else {
      set_moment(6, {float(v[6]), float(v[7]), float(v[8])}, C);
      const kv::MomentComponents m = kv::spherical_moment_components(1, 1, 6);
      for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(m.m[i], v[15 + i], 2e-5 * std::max(1.0, std::fabs(v[15 + i])));
        EXPECT_NEAR(m.sigma[i], v[18 + i], 2e-4 * std::max(0.01, v[18 + i]));
      }
    }
  }
  EXPECT_EQ(n, 18);
}

// The cubic case, zero and polar spherical moments, unrefined slots.
TEST_F(MagneticTest, Conversion_Edge_Cases) {
  set_moment(6, {3.0f, 0.0f, 4.0f}, {0.01f, 0.002f, 0.003f, 0.02f, 0.001f, 0.04f});
  kv::MomentModulus m = kv::magnetic_moment_modulus(1, 1, 6, kv::magnetic_cell_cosines(1), true);
  EXPECT_FLOAT_EQ(m.M, 5.0f);
  EXPECT_NEAR(m.Sigma, std::sqrt((9 * 0.01 + 24 * 0.003 + 16 * 0.04) / 25.0), 1e-6);
  // Modulus 0 in spherical form: zero components, zero sigmas.
  set_moment(6, {0.0f, 30.0f, 60.0f}, {0.01f, 0.0f, 0.0f, 0.5f, 0.0f, 0.5f});
  kv::MomentComponents s = kv::spherical_moment_components(1, 1, 6);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(s.m[i], 0.0f);
  // The modulus column of the Jacobian is 0 and the angle terms vanish with M.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(s.sigma[i], 0.0f);
  // Theta 0: along c, phi does not matter.
  set_moment(6, {2.0f, 77.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f});
  s = kv::spherical_moment_components(1, 1, 6);
  EXPECT_NEAR(s.m[2], 2.0f, 1e-6);
  EXPECT_NEAR(s.sigma[0] + s.sigma[1] + s.sigma[2], 0.0f, 1e-7);
  // Only unrefined slots: every sigma 0.
  set_moment(6, {1.0f, 2.0f, 2.0f}, {1, 1, 1, 1, 1, 1});
  for (int32_t k = 6; k <= 8; ++k) kv::params().Atom_Numbers(1, k) = 0;
  m = kv::magnetic_moment_modulus(1, 1, 6, kv::magnetic_cell_cosines(1), true);
  EXPECT_FLOAT_EQ(m.M, 3.0f);
  EXPECT_FLOAT_EQ(m.Sigma, 0.0f);
  // A negative quadratic form is reported and its absolute value used.
  set_moment(6, {3.0f, 0.0f, 4.0f}, {-0.01f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
  m = kv::magnetic_moment_modulus(1, 1, 6, kv::magnetic_cell_cosines(1), true);
  EXPECT_NEAR(m.Sigma, 0.06f, 1e-6f);  // sqrt(9 * 0.01) / 5
  ASSERT_FALSE(lines().empty());
  EXPECT_NE(lines().back().find("Something is going wrong in magnetic moment!"), std::string::npos);
}

// The perpendicular helix: job 1 holds R.G.I = 0; job -1 the two angle rules; failures leave
// the slot and say why.
TEST_F(MagneticTest, Helix_Constraint) {
  kv::Param_State& P = kv::params();
  set_cell(1, {5.0f, 6.0f, 7.0f, 90.0f, 100.0f, 90.0f});
  const kv::MomentCosines cs = kv::magnetic_cell_cosines(1);
  const float rx = 1.0f, ry = 2.0f, rz = 0.5f, ix = -1.0f, iy = 0.3f;
  for (auto [s, v] : std::vector<std::pair<int32_t, float>>{{6, rx}, {7, ry}, {8, rz}, {9, ix}, {10, iy}, {11, 9.0f}})
    P.Atom_Values(1, s) = v;
  P.Atom_Numbers(1, 8) = 1;
  kv::apply_helix_constraint(1, 1, cs);
  const float iz = P.Atom_Values(1, 11);
  const float G[3][3] = {{1, cs.gamma, cs.beta}, {cs.gamma, 1, cs.alpha}, {cs.beta, cs.alpha, 1}};
  const float R[3] = {rx, ry, rz}, I[3] = {ix, iy, iz};
  float dot = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) dot += R[i] * G[i][j] * I[j];
  EXPECT_NEAR(dot, 0.0f, 1e-5f);
  // A zero denominator: slot kept, message.
  P.Atom_Values(1, 6) = 0.0f, P.Atom_Values(1, 7) = 0.0f, P.Atom_Values(1, 8) = 0.0f, P.Atom_Values(1, 11) = 9.0f;
  kv::apply_helix_constraint(1, 1, cs);
  EXPECT_EQ(P.Atom_Values(1, 11), 9.0f);
  EXPECT_EQ(lines().back(), " => Helix constraint not applied for phase  1, atom Fe1: zero denominator");
  // Job -1: Rtheta 30, Itheta 150 differ by more than 90.
  kv::ph(1).Jbt = -1;
  P.Atom_Numbers(1, 7) = 2;
  P.Atom_Values(1, 7) = 40.0f, P.Atom_Values(1, 8) = 30.0f, P.Atom_Values(1, 11) = 150.0f;
  kv::apply_helix_constraint(1, 1, cs);
  EXPECT_EQ(P.Atom_Values(1, 10), 40.0f);
  EXPECT_EQ(P.Atom_Values(1, 11), 120.0f);
  // Rtheta 60, Itheta 100: Iphi = Rphi + acos(-cot 60 cot 100).
  P.Atom_Values(1, 8) = 60.0f, P.Atom_Values(1, 11) = 100.0f;
  kv::apply_helix_constraint(1, 1, cs);
  const double want = 40.0 + std::acos(-(1 / std::tan(M_PI / 3)) * (1 / std::tan(100 * M_PI / 180))) * 180 / M_PI;
  EXPECT_NEAR(P.Atom_Values(1, 10), want, 1e-3);
}

// Domains: the last population follows the others (of the chirality domains when chiral);
// every domain is listed with value, shift and sigma.
TEST_F(MagneticTest, Domain_Populations) {
  kv::ph(1).Mag_Dom_Set = 1;
  kv::Magnetic_Domain_Set& d = kv::model().Domain_Sets(1);
  d.Num_Dom = 3;
  for (int32_t i = 1; i <= 3; ++i) d.Dom_Pop(1, i) = 0.25f, d.Dom_Pop(2, i) = 0.1f;
  d.Dom_Par(1, 1) = 1, d.Dom_Code(1, 1) = 1.0f;
  set_param(1, 0.125f, 1.0f / 4096.0f);
  kv::codes().Refined_Count = 1;
  Files f = call(true);
  EXPECT_FLOAT_EQ(d.Dom_Pop(1, 1), 0.375f);
  EXPECT_FLOAT_EQ(d.Dom_Pop(1, 3), 1.0f - 0.375f - 0.25f);
  EXPECT_TRUE(has(f.out, " ==>  MAGNETIC DOMAIN POPULATIONS (value, shift, sigma): "));
  EXPECT_TRUE(has(f.out, "      Domain # 1 Pop:     0.37500     0.12500     0.01562"));
  EXPECT_TRUE(has(f.sum, "      Domain # 3 Pop:     0.37500     0.00000"));
  EXPECT_FLOAT_EQ(kv::arrays().VALX(1), 0.375f);
  // Chirality: pop(2, N) is the dependent one.
  d.Chiral_Dom = true;
  for (int32_t i = 1; i <= 3; ++i) d.Dom_Pop(1, i) = 0.2f, d.Dom_Pop(2, i) = 0.1f;
  d.Dom_Par(1, 1) = 0;
  f = call(false);
  EXPECT_FLOAT_EQ(d.Dom_Pop(1, 3), 0.2f);
  EXPECT_NEAR(d.Dom_Pop(2, 3), 0.2f, 1e-6f);
  EXPECT_TRUE(has(f.out, " Chir-Domain # 2 Pop:     0.10000     0.00000     0.00000"));
  EXPECT_TRUE(f.sum.empty());
}

// The range rules of refined slots as one table: MagPh to its fraction, angles modulo 360
// keeping the sign, the floors of the modulus and of the helix amplitudes.
TEST_F(MagneticTest, Range_Rules) {
  struct Row {
    const char* what;
    int32_t jbt, hel, spher, s;
    float value;
    int32_t check_slot;
    float want;
  };
  const std::vector<Row> rows = {
      {"MagPh 1.3", 1, 0, 0, 12, 1.3f, 12, 0.3f},
      {"MagPh -1.3", 1, 0, 0, 12, -1.3f, 12, -0.3f},
      {"Rphi 370", -1, 0, 1, 7, 370.0f, 7, 10.0f},
      {"Rphi -370", -1, 0, 1, 7, -370.0f, 7, -10.0f},
      {"spherical modulus 0.0002", -1, 0, 1, 6, 0.0002f, 6, 0.001f},
      {"helix Mr -0.00005", 1, 2, 0, 6, -0.00005f, 6, 0.0001f},
      {"helix Chi 400", 1, 2, 0, 8, 400.0f, 8, 40.0f},
      {"user-defined P7 370", 5, 0, 0, 7, 370.0f, 7, 10.0f},
      {"user-defined P12 1.3 kept", 5, 0, 0, 12, 1.3f, 12, 1.3f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    kv::ph(1).Jbt = r.jbt, kv::ph(1).Hel = r.hel;
    kv::Param_State& P = kv::params();
    for (int32_t s = 6; s <= 15; ++s) P.Atom_Values(1, s) = 1.0f, P.Atom_Numbers(1, s) = 0;
    P.Atom_Values(1, 6) = 2.0f, P.Atom_Values(1, 7) = 2.0f;
    P.Atom_Values(1, r.s) = r.value;
    P.Atom_Numbers(1, r.s) = 1, P.Atom_Codes(1, r.s) = 1.0f;
    set_param(1, 0.0f, 0.0f);
    kv::listing().Par_Stored(1) = 0;
    call(true, 1, r.spher);
    EXPECT_NEAR(P.Atom_Values(1, r.check_slot), r.want, 1e-5f);
    EXPECT_NEAR(kv::arrays().VALX(1), P.Atom_Values(1, r.s), 1e-6f);
  }
}

// A parameter that drives two slots with multipliers -1 and 1 is recorded from the positive one;
// with Final false nothing reaches the summary or the .rpa file, but the shifts are applied;
// Rpa 0 writes no record.
TEST_F(MagneticTest, Stored_Values_And_Switches) {
  kv::Param_State& P = kv::params();
  P.Atom_Values(1, 6) = 1.0f, P.Atom_Values(1, 7) = 1.0f, P.Atom_Values(1, 8) = 0.0f;
  P.Atom_Numbers(1, 6) = 1, P.Atom_Codes(1, 6) = -1.0f;
  P.Atom_Numbers(1, 7) = 1, P.Atom_Codes(1, 7) = 1.0f;
  set_param(1, 0.5f, 0.0001f);
  kv::codes().Refined_Count = 1;
  Files f = call(false);
  EXPECT_FLOAT_EQ(P.Atom_Values(1, 6), 0.5f);
  EXPECT_FLOAT_EQ(P.Atom_Values(1, 7), 1.5f);
  EXPECT_FLOAT_EQ(kv::arrays().VALX(1), 1.5f);
  EXPECT_TRUE(f.sum.empty());
  EXPECT_TRUE(f.rpa.empty());
  EXPECT_FALSE(f.out.empty());
  kv::runc().Rpa = 0;
  kv::listing().Par_Stored(1) = 0;
  f = call(true);
  EXPECT_TRUE(f.rpa.empty());
  EXPECT_FALSE(f.sum.empty());
}

// A magnetic phase linked to an earlier symmetry-mode phase by "magph" + its own number takes
// the displaced positions of the atoms with its atoms' labels.
TEST_F(MagneticTest, Positions_From_A_Linked_Mode_Phase) {
  kv::runc().Nph = 2, kv::runc().Has_Mode_Phase = true;
  kv::Phase_Controls& modes = kv::ph(1);
  modes.Jbt = 6, modes.Nat = 1, modes.Phase_Name = "Distorted magph2";
  kv::Phase_Controls& mag = kv::ph(2);
  mag.Jbt = 1, mag.Nat = 1, mag.Phase_Name = "Moments";
  kv::atom(2).Atom_Label = "Fe1", kv::atom(2).N_t = 1;
  kv::model().Mode_Vectors.assign(std::size_t(2 * kv::NPHT), kv::Symmetry_Mode_Vector{});
  kv::model().N_vector_modes(1) = 2;
  kv::Symmetry_Mode_Vector& v1 = kv::mode_vector(1, 1);
  v1.Nm = 1, v1.Atm = "Fe1", v1.Coeff = 0.5f, v1.Vx = 1.0f, v1.Vy = 0.0f, v1.Vz = 0.25f;
  kv::Symmetry_Mode_Vector& v2 = kv::mode_vector(2, 1);
  v2.Nm = 2, v2.Atm = "O1", v2.Coeff = 1.0f, v2.Vx = 1.0f;
  kv::Mode_Amp(1, 1) = 0.125f, kv::Mode_Amp(1, 2) = 3.0f;
  set_cell(2, {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f});
  open_units();
  int32_t count = 0;
  kv::Write_Magnetic_Results(1, 2, 1, count, 0, false, false, kv::listing().Par_Stored);
  const kv::Param_State& P = kv::params();
  EXPECT_FLOAT_EQ(P.Atom_Values(2, 1), 0.125f + 0.0625f);
  EXPECT_FLOAT_EQ(P.Atom_Values(2, 2), 0.25f);
  EXPECT_FLOAT_EQ(P.Atom_Values(2, 3), 0.375f + 0.015625f);
  // The key of another phase number links nothing.
  modes.Phase_Name = "Distorted magph1";
  kv::params().Atom_Values(2, 1) = 0.0f;
  kv::Write_Magnetic_Results(1, 2, 1, count, 0, false, false, kv::listing().Par_Stored);
  EXPECT_FLOAT_EQ(P.Atom_Values(2, 1), 0.0f);
}

// The records of each description against lines written by gfortran from the same values
// and formats (tools/gen_magnetic_listing_goldens.py).
TEST_F(MagneticTest, Records_Match_The_Reference_Layouts) {
  struct Case {
    const char* name;
    int32_t jbt, hel, isy, spher, level;
  };
  const std::vector<Case> cases = {{"cartesian", 1, 0, 0, 0, 2}, {"spherical", -1, 0, 0, 1, 2},
                                   {"basis", 1, 0, -2, 0, 0},    {"helix", -1, 2, 0, 1, 0},
                                   {"user", 5, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kv::Phase_Controls& f = kv::ph(1);
    f.Jbt = c.jbt, f.Hel = c.hel, f.Isy = c.isy, f.N_Bas = 3, f.Mom = 1;
    f.Ci_Indicator(1) = 0, f.Ci_Indicator(2) = 1, f.Ci_Indicator(3) = 0;
    kv::codes().Aniso_Class(1) = c.level;
    set_cell(1, {5.0f, 6.0f, 7.0f, 90.0f, 95.0f, 90.0f});
    kv::Param_State& P = kv::params();
    // Slot s holds 0.5 + s / 8 (angles for the spherical slots), parameter s - 5 with
    // shift 1/64 and variance (s / 1024)^2.
    for (int32_t s = 6; s <= 15; ++s) {
      P.Atom_Values(1, s) = (c.spher == 1 && (s == 7 || s == 8 || s == 10 || s == 11)) ? 10.0f * float(s) : 0.5f +
          float(s) / 8.0f;
      if (s == 12) P.Atom_Values(1, s) = 0.25f;
      P.Atom_Numbers(1, s) = s - 5, P.Atom_Codes(1, s) = 1.0f;
      set_param(s - 5, 1.0f / 64.0f, float(s * s) / 1048576.0f);
      kv::listing().Par_Stored(s - 5) = 0;
    }
    for (int32_t k = 1; k <= 10; ++k)
      for (int32_t l = 1; l <= 10; ++l)
        if (k != l) kv::arrays().RJAC(k, l) = 0.0f;
    kv::codes().Refined_Count = 10;
    kv::cycle().Mag_Restr_N(1) = 3, kv::cycle().Mag_Restr_Sum(1) = 0.75f, kv::cycle().Mag_Restr_Rms(1) = 0.125f;
    kv::cycle().S2_Sum = 1500.0f;
    const Files got = call(true, 1, c.spher);
    const std::string base = std::string("magnetic/") + c.name;
    for (const char* ext : {"out", "sum", "rpa"}) {
      const std::vector<std::string>& mine = std::string(ext) == "out" ? got.out : std::string(ext) == "sum"
          ? got.sum : got.rpa;
      EXPECT_EQ(mine, kv_test::split_lines(kv_test::read_text(murv_test::data_path(base + "." + ext)))) << ext;
    }
  }
}

}  // namespace
