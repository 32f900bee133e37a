// Soft distance, angle and moment restraints and linear restraints: the calculated values, the
// normal-equation terms (the whole gradient block, shared parameters summed, multipliers
// carried) and the statistics against numpy (tools/gen_restraint_fixtures.py: Cartesian
// geometry and moments, derivatives by central differences, the angle in degrees); the warnings and the
// statistics of restraints that cannot be applied; the linear restraints with repeated and
// unrefined parameters.
#include <cmath>
#include <string>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"
#include "refinement/tests/kv_cycle_support.h"

namespace {

const kv_test::CycleCase& fixture() {
  static const auto cases = kv_test::read_cases("restraint_fixtures.txt");
  return cases.at("restraints");
}

class RestraintsTest : public kv_test::EngineTest {
 protected:
  int32_t npar_ = 0;
  float chi2_ = 0;
  void SetUp() override {
    EngineTest::SetUp();
    kv_test::allocate_small_arrays(10, 10, 12, 4);
    const kv_test::CycleCase& c = fixture();
    const auto& cell = c.at("cell");
    murv::set_crystal_cell({float(cell[0]), float(cell[1]), float(cell[2])},
                           {float(cell[3]), float(cell[4]), float(cell[5])}, kv::ph(1).Phase_Cell);
    chi2_ = float(c.num("chi2"));
    npar_ = int32_t(c.num("npar"));
    kv::codes().Refined_Count = npar_;
    kv::runc().Nph = 1;
    kv::program().Codes_Decoded = true;
    int32_t i = 0;
    for (const auto& r : c.all("atom")) {
      ++i;
      for (int32_t k = 0; k < 3; ++k) {
        kv::params().Atom_Values(i, kv::AS_X + k) = float(r[std::size_t(k)]);
        kv::params().Atom_Numbers(i, kv::AS_X + k) = int32_t(r[std::size_t(3 + k)]);
        kv::params().Atom_Codes(i, kv::AS_X + k) = float(r[std::size_t(6 + k)]);
      }
    }
  }
  void clear_equations() {
    for (int32_t j = 1; j <= npar_; ++j) {
      kv::arrays().VX(j) = 0.0f;
      for (int32_t k = 1; k <= npar_; ++k) kv::arrays().RJAC(j, k) = 0.0f;
    }
  }
  void set_distances() {
    kv::Phase_Controls& f = kv::ph(1);
    f.Dis = 0;
    for (const auto& r : fixture().all("distdef")) {
      kv::DistanceRestraint& d = f.Dist_Restraints(++f.Dis);
      d.Dist_Atom_Num(1) = int32_t(r[0]);
      d.Dist_Atom_Num(2) = int32_t(r[1]);
      d.Dist_Int = int32_t(r[2]);
      for (int32_t k = 1; k <= 3; ++k) d.Dist_Trans(k) = float(r[std::size_t(2 + k)]);
      d.Dist_Value = float(r[6]);
      d.Dist_Sigma = float(r[7]);
    }
  }
  void set_angles() {
    kv::Phase_Controls& f = kv::ph(1);
    f.Ang = 0;
    for (const auto& r : fixture().all("angdef")) {
      kv::AngleRestraint& a = f.Angle_Restraints(++f.Ang);
      for (int32_t k = 1; k <= 3; ++k) a.Angle_Atom_Num(k) = int32_t(r[std::size_t(k - 1)]);
      a.Angle_Int(1) = int32_t(r[3]);
      a.Angle_Int(2) = int32_t(r[4]);
      for (int32_t k = 1; k <= 3; ++k) {
        a.Angle_Trans(k, 1) = float(r[std::size_t(4 + k)]);
        a.Angle_Trans(k, 2) = float(r[std::size_t(7 + k)]);
      }
      a.Angle_Value = float(r[11]);
      a.Angle_Sigma = float(r[12]);
    }
  }
  // VX and the upper triangle of RJAC against the numpy build, to 2e-4 of their largest.
  void expect_equations(const std::string& kind, const kv_test::CycleCase& c = fixture()) {
    const auto& vx = c.at(kind + "vx");
    const auto& rj = c.all(kind + "rjac");
    double big_v = 0, big_r = 0;
    for (double v : vx) big_v = std::max(big_v, std::fabs(v));
    for (const auto& row : rj)
      for (double v : row) big_r = std::max(big_r, std::fabs(v));
    for (int32_t j = 1; j <= npar_; ++j) {
      EXPECT_TRUE(kv_test::near_scaled(kv::arrays().VX(j), vx[std::size_t(j - 1)], 2e-4, big_v,
                                       kind + " VX " + std::to_string(j)));
      for (int32_t k = j; k <= npar_; ++k)
        EXPECT_TRUE(kv_test::near_scaled(kv::arrays().RJAC(j, k), rj[std::size_t(j - 1)][std::size_t(k - 1)], 2e-4,
                                         big_r, kind + " RJAC " + std::to_string(j) + "," + std::to_string(k)));
    }
  }
};

// Negative operators, translations, an atom restrained to its own image (both ends one atom)
// and a parameter shared by two coordinates of opposite multipliers.
TEST_F(RestraintsTest, DistancesAgreeWithNumpy) {
  set_distances();
  clear_equations();
  kv::Apply_Soft_Restraints(chi2_);
  const kv_test::CycleCase& c = fixture();
  const auto& calc = c.all("distcalc");
  for (int32_t j = 1; j <= kv::ph(1).Dis; ++j)
    EXPECT_NEAR(kv::ph(1).Dist_Restraints(j).Dist_Real_C, calc[std::size_t(j - 1)][0], 2e-5) << j;
  EXPECT_EQ(kv::cycle().Dist_Restr_N(1), 4);
  EXPECT_NEAR(kv::cycle().Dist_Restr_Mean(1), c.num("distmean"), 2e-4 * c.num("distmean"));
  EXPECT_NEAR(kv::cycle().Dist_Restr_Rms(1), c.num("distrms"), 2e-5 * c.num("distrms"));
  expect_equations("dist");
}

TEST_F(RestraintsTest, AnglesAgreeWithNumpyInDegrees) {
  set_angles();
  clear_equations();
  kv::Apply_Soft_Restraints(chi2_);
  const kv_test::CycleCase& c = fixture();
  const auto& calc = c.all("angcalc");
  for (int32_t j = 1; j <= kv::ph(1).Ang; ++j)
    EXPECT_NEAR(kv::ph(1).Angle_Restraints(j).Angle_Real_C, calc[std::size_t(j - 1)][0], 2e-3) << j;
  EXPECT_EQ(kv::cycle().Ang_Restr_N(1), 2);
  EXPECT_NEAR(kv::cycle().Ang_Restr_Mean(1), c.num("angmean"), 2e-4 * c.num("angmean"));
  EXPECT_NEAR(kv::cycle().Ang_Restr_Rms(1), c.num("angrms"), 2e-5 * c.num("angrms"));
  expect_equations("ang");
}

// A label without an atom, coincident atoms, an arm of zero length and a straight angle: each
// skipped with its kind's warning; a kind with none applied reports 0 restraints and no
// averages.
TEST_F(RestraintsTest, RestraintsThatCannotBeAppliedAreSkippedWithAWarning) {
  set_distances();
  kv::Phase_Controls& f = kv::ph(1);
  f.Dis = 2;
  f.Dist_Restraints(2).Dist_Atom_Num(2) = 0;
  clear_equations();
  kv::Apply_Soft_Restraints(chi2_);
  EXPECT_EQ(kv::cycle().Dist_Restr_N(1), 1);
  EXPECT_NEAR(kv::cycle().Dist_Restr_Rms(1), std::fabs(2.0 - fixture().all("distcalc")[0][0]), 1e-4);
  EXPECT_EQ(lines().back(), " => Warning distance constraint:    2 not applied!");
  // Every restraint without a derivative: coincident ends, a zero arm, a straight angle.
  f.Dis = 1;
  kv::DistanceRestraint& d = f.Dist_Restraints(1);
  d.Dist_Atom_Num(1) = d.Dist_Atom_Num(2) = 1, d.Dist_Int = 1, d.Dist_Trans(1) = d.Dist_Trans(2) = d.Dist_Trans(3) = 0;
  set_angles();
  f.Ang = 2;
  kv::AngleRestraint& a1 = f.Angle_Restraints(1);
  a1.Angle_Atom_Num(1) = 1, a1.Angle_Atom_Num(2) = 1, a1.Angle_Int(1) = 1;
  a1.Angle_Trans(1, 1) = a1.Angle_Trans(2, 1) = a1.Angle_Trans(3, 1) = 0;
  kv::AngleRestraint& a2 = f.Angle_Restraints(2);
  a2.Angle_Atom_Num(1) = a2.Angle_Atom_Num(3) = 1, a2.Angle_Atom_Num(2) = 2, a2.Angle_Int(1) = a2.Angle_Int(2) = 1;
  for (int32_t k = 1; k <= 3; ++k) a2.Angle_Trans(k, 1) = a2.Angle_Trans(k, 2) = 0;
  clear_equations();
  const std::size_t before = lines().size();
  kv::Apply_Soft_Restraints(chi2_);
  const std::vector<std::string> l = lines();
  ASSERT_EQ(l.size(), before + 3);
  EXPECT_EQ(l[before], " => Warning distance constraint:    1 not applied!");
  EXPECT_EQ(l[before + 1], " => Warning angle constraint:    1 not applied!");
  EXPECT_EQ(l[before + 2], " => Warning angle constraint:    2 not applied!");
  EXPECT_EQ(kv::cycle().Dist_Restr_N(1), 0);
  EXPECT_EQ(kv::cycle().Dist_Restr_Mean(1), 0.0f);
  EXPECT_EQ(kv::cycle().Ang_Restr_N(1), 0);
  EXPECT_EQ(kv::cycle().Ang_Restr_Rms(1), 0.0f);
  for (int32_t j = 1; j <= npar_; ++j) EXPECT_EQ(kv::arrays().VX(j), 0.0f);
}

// Moment restraints of phase 2 (after the four atoms of phase 1): the magnetic atoms of each
// restraint's species (the type's characters 2 and 3, a digit there dropped, case aside),
// atoms with N_t 0 or 2 left out, a species with no atom; components along the cell axes
// against numpy, the moment alone for other jobs, a null moment skipped with its warning.
TEST_F(RestraintsTest, MomentsAgreeWithNumpy) {
  static const auto cases = kv_test::read_cases("restraint_fixtures.txt");
  const kv_test::CycleCase& c = cases.at("moments");
  ASSERT_EQ(int32_t(c.num("npar")), npar_);
  const auto& cell = c.at("cell");
  kv::runc().Nph = 2;
  kv::ph(1).Nat = 4;
  kv::Phase_Controls& f = kv::ph(2);
  murv::set_crystal_cell({float(cell[0]), float(cell[1]), float(cell[2])},
                         {float(cell[3]), float(cell[4]), float(cell[5])}, f.Phase_Cell);
  f.Nat = 5;
  f.Jbt = 1;
  const char* types[] = {"MFE3", "MFE2", "MV3", "O", "MFE3"};
  const int32_t n_t[] = {1, 1, 1, 0, 2};
  int32_t i = 0;
  for (const auto& r : c.all("matom")) {
    const int32_t iat = 4 + i + 1;
    kv::atom(iat).Typ = types[i];
    kv::atom(iat).N_t = n_t[i];
    for (int32_t k = 0; k < 3; ++k) {
      kv::params().Atom_Values(iat, 6 + k) = float(r[std::size_t(k)]);
      kv::params().Atom_Numbers(iat, 6 + k) = int32_t(r[std::size_t(3 + k)]);
      kv::params().Atom_Codes(iat, 6 + k) = float(r[std::size_t(6 + k)]);
    }
    ++i;
  }
  const char* species[] = {"Fe", "V", "co"};
  f.Mom = 0;
  for (const auto& r : c.all("momdef")) {
    kv::MomentRestraint& m = f.Moment_Restraints(++f.Mom);
    m.Mom_Restr_Atom = species[f.Mom - 1];
    m.Mom_Restr_Value = float(r[0]);
    m.Mom_Restr_Sigma = float(r[1]);
  }
  const float chi2 = float(c.num("chi2"));
  clear_equations();
  kv::Apply_Soft_Restraints(chi2);
  EXPECT_EQ(kv::cycle().Mag_Restr_N(2), int32_t(c.num("momn")));
  EXPECT_NEAR(kv::cycle().Mag_Restr_Sum(2), c.num("mommean"), 2e-4 * c.num("mommean"));
  EXPECT_NEAR(kv::cycle().Mag_Restr_Rms(2), c.num("momrms"), 2e-5 * c.num("momrms"));
  expect_equations("mom", c);

  // Spherical moments: the restraint acts on the moment M, the first moment parameter.
  f.Jbt = -1;
  clear_equations();
  kv::Apply_Soft_Restraints(chi2);
  const float w_fe = chi2 / 0.01f, w_v = chi2 / 0.04f;
  EXPECT_EQ(kv::cycle().Mag_Restr_N(2), 3);
  EXPECT_NEAR(kv::arrays().VX(1), w_fe * (4.5f - 2.1f), 1e-3f);
  EXPECT_NEAR(kv::arrays().VX(4), w_fe * (4.5f - 0.4f), 1e-3f);
  EXPECT_NEAR(kv::arrays().VX(6), w_v * (2.0f - 1.2f), 1e-3f);
  EXPECT_FLOAT_EQ(kv::arrays().RJAC(1, 1), w_fe);
  EXPECT_FLOAT_EQ(kv::arrays().RJAC(6, 6), w_v);
  EXPECT_EQ(kv::arrays().RJAC(1, 2), 0.0f);
  EXPECT_EQ(kv::arrays().VX(2), 0.0f);

  // A null moment has no direction: that atom's restraint is skipped for the cycle.
  f.Jbt = 1;
  for (int32_t k = 0; k < 3; ++k) kv::params().Atom_Values(7, 6 + k) = 0.0f;
  clear_equations();
  kv::Apply_Soft_Restraints(chi2);
  EXPECT_EQ(lines().back(), " => Warning moment constraint:    2 not applied!");
  EXPECT_EQ(kv::cycle().Mag_Restr_N(2), 2);
  EXPECT_EQ(kv::arrays().VX(6), 0.0f);
}

// Value, residual, weight chi2/sigma^2 and the terms of two linear restraints: one naming a
// parameter twice, one whose parameters are all unrefined (only its w delta^2 counts).
TEST_F(RestraintsTest, LinearRestraints) {
  kv::runc().NLI = 2;
  auto& r1 = kv::runc().Linear_Restraints(1);
  r1.LR_Nterm = 3;
  r1.LR_Coef(1) = 1.0f, r1.LR_ParNum(1) = 2;
  r1.LR_Coef(2) = -2.0f, r1.LR_ParNum(2) = 5;
  r1.LR_Coef(3) = 0.5f, r1.LR_ParNum(3) = 5;
  r1.LR_Obs = 0.3f, r1.LR_Sig = 0.01f;
  auto& r2 = kv::runc().Linear_Restraints(2);
  r2.LR_Nterm = 2;
  r2.LR_Coef(1) = 1.0f, r2.LR_ParNum(1) = 0;
  r2.LR_Coef(2) = 1.0f, r2.LR_ParNum(2) = npar_ + 1;
  r2.LR_Obs = 0.5f, r2.LR_Sig = 0.1f;
  kv::arrays().VALX(2) = 0.4f;
  kv::arrays().VALX(5) = 0.2f;
  clear_equations();
  kv::Apply_Linear_Restraints(4.0f);
  const float v1 = 0.4f - 1.5f * 0.2f, w1 = 4.0f / (0.01f * 0.01f), d1 = 0.3f - v1;
  EXPECT_FLOAT_EQ(r1.LR_Calc, v1);
  EXPECT_FLOAT_EQ(r2.LR_Calc, 0.0f);
  EXPECT_NEAR(kv::arrays().VX(2), w1 * d1, 1e-3f * std::fabs(w1 * d1));
  EXPECT_NEAR(kv::arrays().VX(5), -1.5f * w1 * d1, 1e-3f * std::fabs(w1 * d1));
  EXPECT_NEAR(kv::arrays().RJAC(2, 2), w1, 1e-3f * w1);
  EXPECT_NEAR(kv::arrays().RJAC(2, 5), -1.5f * w1, 1e-3f * w1);
  EXPECT_NEAR(kv::arrays().RJAC(5, 5), 2.25f * w1, 1e-3f * w1);
  EXPECT_EQ(kv::arrays().RJAC(5, 2), 0.0f);
  EXPECT_NEAR(kv::cycle().LR_Sum, w1 * d1 * d1 + 4.0f / 0.01f * 0.25f, 1e-3f * w1 * d1 * d1);
  kv::runc().NLI = 0;
  kv::Apply_Linear_Restraints(4.0f);
  EXPECT_EQ(kv::cycle().LR_Sum, 0.0f);
}

}  // namespace
