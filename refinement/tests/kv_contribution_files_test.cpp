// The phase- and point-contribution files of the end of a run. The strong check: on a
// two-phase constant-wavelength pattern (asymmetry, a Pearson VII and a TCH phase, the second
// wavelength, an excluded region, an overlap ring smaller than the reflection list) and a
// two-phase time-of-flight pattern, the phases' contributions summed equal the last YC of the
// point loop at every point, and with Ipr 3 they carry the background. The file layouts, the
// rounding of the integer form, and the point-contribution file read back by Read_Spr_File.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/tof_profiles.h"
#include "refinement/control_file/kv_spr_file.h"
#include "refinement/cycle/kv_cycles.h"
#include "refinement/cycle/kv_profiles.h"
#include "refinement/exports/kv_contribution_files.h"
#include "refinement/exports/kv_profile_files.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/state/kv_sfac.h"
#include "refinement/tests/kv_profile_support.h"

namespace {

constexpr int32_t MAXR = 200;
constexpr int32_t MAXP = 16;
constexpr int32_t OVERL = 24;  // smaller than the reflection list: the ring slots are reused

// F2 = 400 (1 + x (h + 2k + 3l))^2 + 50 of the phase's one atom.
void stand_in_kernel(const kv::KernelCall& call, float& F2, const kv::SfacOptions&) {
  const int32_t iat0 = call.atom_offset;
  const kv::HklReal3& h = call.hkl;
  const float x = kv::params().Atom_Values(iat0 + 1, kv::AS_X);
  const float g = std::round(h[0]) + 2.0f * std::round(h[1]) + 3.0f * std::round(h[2]);
  const float u = 1.0f + x * g;
  F2 = 400.0f * u * u + 50.0f;
}

struct Cell {
  float a, b, c;
};

class ContributionTest : public kv_test::EngineTest {
 protected:
  int32_t npts_ = 0;
  bool tof_ = false;

  void SetUp() override {
    EngineTest::SetUp();
    kv::cycle_links() = kv::CycleLinks{};
    kv_test::allocate_small_arrays(2000, MAXR, MAXP, OVERL);
    kv::runc().Nph = 2;
    kv::kernel_table().Sfac_Nuclear = stand_in_kernel;
    const Cell cells[2] = {{5.0f, 6.0f, 7.0f}, {4.3f, 5.1f, 8.2f}};
    for (int32_t q = 1; q <= 2; ++q) {
      kv::Phase_Controls& f = kv::ph(q);
      f.Jbt = 0;
      f.Nat = 1;
      f.Nsym = 1;
      f.Cen = 1;
      f.Phase_Name = q == 1 ? "Corundum-like test phase with a name longer than thirty" : "Second";
      kv::php(q, 1).Contrib = 1;
      const Cell& c = cells[q - 1];
      murv::set_crystal_cell({c.a, c.b, c.c}, {90.0f, 90.0f, 90.0f}, f.Phase_Cell);
      pv(q, kv::PS_Scale, q == 1 ? 0.8f : 1.7f);
      pv(q, kv::PS_Cell_A, 1.0f / (c.a * c.a));
      pv(q, kv::PS_Cell_B, 1.0f / (c.b * c.b));
      pv(q, kv::PS_Cell_C, 1.0f / (c.c * c.c));
      kv::params().Atom_Values(q, kv::AS_X) = q == 1 ? 0.13f : 0.21f;
    }
  }
  void TearDown() override {
    kv::cycle_links() = kv::CycleLinks{};
    murv::tof_profiles_state.reset();
    EngineTest::TearDown();
  }

  static void pv(int32_t q, int32_t r, float v) { kv::params().Phase_Values(q, r, 1) = v; }
  static void gv(int32_t s, float v) { kv::params().Global_Values(s, 1) = v; }

  // Constant wavelength, 2theta 15-60 degrees: phase 1 TCH (Npr 7) with both wavelengths and
  // asymmetry below 40 degrees, phase 2 Pearson VII (Npr 6); a sloping background.
  void cw_pattern() {
    tof_ = false;
    npts_ = 1801;
    kv_test::make_pattern(1, 15.0f, 0.025f, npts_);
    kv::Pattern_Controls& c = kv::pat(1);
    c.Wdt = 10.0f;
    c.Lambda_Pair(1) = 1.54056f;
    c.Lambda_Pair(2) = 1.54439f;
    c.Lambda_Weight(1) = 1.0f;
    c.Lambda_Weight(2) = 0.5f;
    c.AsyLim = 40.0f;
    gv(kv::GS_Zero, 0.01f);
    gv(kv::GS_SyCos, 0.02f);
    gv(kv::GS_SySin, -0.01f);
    kv::php(1, 1).Npr = 7;
    kv::php(2, 1).Npr = 6;
    for (int32_t q = 1; q <= 2; ++q) {
      pv(q, 3, 0.01f);
      pv(q, 4, -0.008f);
      pv(q, 5, 0.006f);
      pv(q, 14, 0.05f);   // Asy1
      pv(q, 35, 0.02f);   // Asy2
    }
    pv(1, 15, 0.02f);  // X
    pv(1, 16, 0.01f);  // Y
    pv(2, 17, 1.4f);   // Pearson VII exponent
    pv(2, 15, 0.3f);
    for (int32_t i = 1; i <= npts_; ++i) kv::arrays().BK(i, 1) = 50.0f + 0.1f * float(i);
  }

  // Time of flight, 10,000-20,000 us: phase 1 profile 9, phase 2 profile 13.
  void tof_pattern() {
    tof_ = true;
    npts_ = 1001;
    kv_test::make_pattern(1, 10000.0f, 10.0f, npts_);
    kv::Pattern_Controls& c = kv::pat(1);
    c.Uni = 1;
    c.Wdt = 8.0f;
    gv(kv::GS_Zero, 5.0f);
    gv(kv::GS_Dtt1, 5000.0f);
    gv(kv::GS_Dtt2, -2.0f);
    gv(kv::GS_Lambda, 1.4142135f);
    c.Dtt1_Total = 5000.0f;
    c.Dtt2_Total = -2.0f;
    kv::php(1, 1).Npr = 9;
    kv::php(2, 1).Npr = 13;
    for (int32_t q = 1; q <= 2; ++q) {
      pv(q, 3, 2.0f);
      pv(q, 4, 300.0f);
      pv(q, 5, 50.0f);
      pv(q, 46, 0.5f);
      pv(q, 47, 4.0f);
      pv(q, 48, 2.0f);
    }
    pv(1, 14, 0.02f); pv(1, 36, 0.1f); pv(1, 35, 0.02f); pv(1, 37, 0.5f);
    pv(2, 14, 5.0f); pv(2, 36, 10.0f); pv(2, 35, 30.0f); pv(2, 37, 40.0f);
    for (int32_t i = 1; i <= npts_; ++i) kv::arrays().BK(i, 1) = 20.0f;
  }

  // The reflections of both phases inside the pattern, in the order of the profile's x.
  void make_reflections(bool second_wavelength) {
    struct R {
      int32_t q, h, k, l, w;
      float key;
    };
    std::vector<R> list;
    for (int32_t q = 1; q <= 2; ++q)
      for (int32_t w = 1; w <= (second_wavelength && q == 1 ? 2 : 1); ++w)
        for (int32_t h = 0; h <= 5; ++h)
          for (int32_t k = 0; k <= 5; ++k)
            for (int32_t l = 0; l <= 6; ++l) {
              if (h + k + l == 0) continue;
              auto p_ = [q](int32_t r) { return kv::params().Phase_Values(q, r, 1); };
              const float Q = p_(6) * float(h * h) + p_(7) * float(k * k) + p_(8) * float(l * l);
              const float d = 1.0f / std::sqrt(Q);
              if (tof_) {
                if (d >= 2.05f && d <= 3.9f) list.push_back({q, h, k, l, w, -d});
                continue;
              }
              const float lam = kv::pat(1).Lambda_Pair(w);
              const float s2 = Q * lam * lam / 4;
              if (s2 >= 1) continue;
              const float tth = 2 * std::asin(std::sqrt(s2)) * 57.29578f;
              if (tth > 16.0f && tth < 59.0f) list.push_back({q, h, k, l, w, tth});
            }
    std::sort(list.begin(), list.end(), [](const R& a, const R& b) { return a.key < b.key; });
    ASSERT_LT(int32_t(list.size()), MAXR - 2);
    kv::Refinement_Arrays& a = kv::arrays();
    int32_t n = 0, n1 = 0;
    for (const R& r : list) {
      ++n;
      n1 += r.q == 1;
      a.IREFS(n, 1) = kv::irefs_code(r.q, r.w, r.h, r.k, r.l);
      a.REFS(n, 3, 1) = 1.0f + 0.02f * float(n);
      a.CORR(n, 1) = 1.0f - 0.001f * float(n);
    }
    kv::reflections().NREF(1, 1) = n1;
    kv::reflections().NREF(2, 1) = n - n1;
  }
  int32_t nref() const { return kv::reflections().NREF(1, 1) + kv::reflections().NREF(2, 1); }

  // The reflection parameters, the point map and the point loop, as a cycle runs them.
  void run_cycle() {
    bool ng = false, nl = false;
    for (int32_t k = 1; k <= nref(); ++k) {
      if (tof_) kv::Reflection_Params_Tof(k, 1, ng, nl);
      else kv::Reflection_Params_Cw(k, 1, ng, nl);
    }
    kv::Order_Reflections_Points(1, npts_);
    if (tof_) kv::point_loop(1, kv::Reflection_Params_Tof, kv::Calc_Profile_Tof, ng, nl);
    else kv::point_loop(1, kv::Reflection_Params_Cw, kv::Calc_Profile_Cw, ng, nl);
  }

  // Sum over the phases of the bare contributions against YC, and Ipr 3 against it plus the
  // background, at every point; the number of points where both phases add something.
  int32_t check_sum() {
    const kv::Refinement_Arrays& a = kv::arrays();
    kv::pat(1).Ipr = 2;
    const std::vector<float> c1 = kv::phase_contribution_values(1, 1), c2 = kv::phase_contribution_values(1, 2);
    kv::pat(1).Ipr = 3;
    const std::vector<float> w1 = kv::phase_contribution_values(1, 1);
    float top = 0;
    for (int32_t i = 1; i <= npts_; ++i) top = std::max(top, a.YC(i, 1));
    EXPECT_GT(top, 10.0f);
    int32_t both = 0;
    for (int32_t i = 1; i <= npts_; ++i) {
      const std::size_t j = std::size_t(i - 1);
      const double sum = double(c1[j]) + double(c2[j]);
      EXPECT_NEAR(sum, double(a.YC(i, 1)), 1e-5 * std::fabs(double(a.YC(i, 1))) + 1e-30) << "point " << i;
      EXPECT_NEAR(w1[j], c1[j] + kv::Background_At_Point(i, 1), 1e-5f * (w1[j] + 1.0f)) << "point " << i;
      both += c1[j] > 1e-3f * top && c2[j] > 1e-3f * top;
    }
    return both;
  }
};

TEST_F(ContributionTest, PhasesSumToTheLastProfileConstantWavelength) {
  cw_pattern();
  kv::Pattern_Controls& c = kv::pat(1);
  c.Nex = 1;
  c.Excl_Low(1) = 30.0f;
  c.Excl_High(1) = 32.5f;
  make_reflections(true);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_GT(nref(), 2 * OVERL);
  run_cycle();
  EXPECT_GT(check_sum(), 20);
  // Inside the excluded region neither phase adds anything.
  kv::pat(1).Ipr = 2;
  const std::vector<float> c1 = kv::phase_contribution_values(1, 1);
  for (int32_t i = 1; i <= npts_; ++i) {
    const float x = kv::arrays().TXV(i, 1);
    if (x >= 30.0f && x <= 32.5f) {
      EXPECT_EQ(c1[std::size_t(i - 1)], 0.0f) << x;
    }
  }
}

TEST_F(ContributionTest, PhasesSumToTheLastProfileTimeOfFlight) {
  tof_pattern();
  make_reflections(false);
  ASSERT_FALSE(HasFatalFailure());
  run_cycle();
  EXPECT_GT(check_sum(), 5);
}

// Line 1 and the values of both layouts; the integers round halves away from zero and a value
// beyond the I8 field fills it with asterisks.
TEST_F(ContributionTest, FileLayoutsAndRounding) {
  cw_pattern();
  npts_ = 12;
  kv_test::make_pattern(1, 10.0f, 0.5f, npts_);
  kv::pat(1).Ipr = 3;
  const float bk[12] = {12.5f, 12.49f, -12.5f, 1.0e9f, 0.0f, 7.5f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
  for (int32_t i = 1; i <= npts_; ++i) kv::arrays().BK(i, 1) = bk[i - 1];
  // No reflection reaches any point: the values are the background alone.
  for (int32_t i = 1; i <= npts_; ++i) kv::arrays().KR(i, 1) = kv::dims().MaxREFLX;
  std::ostringstream out;
  kv::Write_Phase_Contributions(out, 1, 1);
  EXPECT_EQ(out.str(),
            "    9.9900  0.500000   15.4900   ! Phase No:   1 Corundum-like test phase with \n"
            "      13      12     -13********       0       8       1       2       3       4\n"
            "       5       6\n");
  // A variable-step pattern: corrected x (zero and shifts removed) and the value per line.
  kv::data().CONST_STEP(1) = 0;
  std::ostringstream var;
  kv::Write_Phase_Contributions(var, 1, 2);
  const std::vector<std::string> l = kv_test::split_lines(var.str());
  ASSERT_EQ(l.size(), 13u);
  EXPECT_EQ(l[0], "! Phase No:   2 Second                        ");
  const double x = 10.0, want = x - (0.01 + 0.02 * std::cos(x / 2 / 57.29578) - 0.01 * std::sin(x / 57.29578));
  ASSERT_EQ(l[1].size(), 28u);
  EXPECT_NEAR(std::stod(l[1].substr(0, 14)), want, 2e-6);  // single precision
  EXPECT_EQ(l[1].substr(14), "       12.5000");
}

// The unit form opens job code + phase (+ suffix) + ".sub" and closes it.
TEST_F(ContributionTest, UnitFormWritesTheNamedFile) {
  kv_test::Temp_Dir dir;
  cw_pattern();
  npts_ = 3;
  kv_test::make_pattern(1, 10.0f, 0.5f, npts_);
  for (int32_t i = 1; i <= npts_; ++i) kv::arrays().KR(i, 1) = kv::dims().MaxREFLX;
  kv::pat(1).Ipr = 3;
  kv::front().File_Code(0) = "abc";
  kv::Write_Phase_Contributions(1, 2);
  EXPECT_TRUE(dir.has("abc2.sub"));
  EXPECT_EQ(kv_test::split_lines(dir.read("abc2.sub")).size(), 2u);
  const std::vector<std::string> said = lines();
  EXPECT_TRUE(std::any_of(said.begin(), said.end(),
                          [](const std::string& t) { return t.find(
                              "Contribution to Yi for phase:") != std::string::npos; }));
}

// The point-contribution file of a profile-matching phase, read back by Read_Spr_File: every
// peak point once (the last one too), the reflections numbered over the first wavelength
// only, the observed intensity less background in the yobs column, and the contributions
// times Scale and FF summing to the phase's intensity in the ycal column.
TEST_F(ContributionTest, SprFileReadsBackToTheSamePoints) {
  kv_test::Temp_Dir dir;
  cw_pattern();
  kv::Pattern_Controls& c = kv::pat(1);
  c.Nex = 1;
  c.Excl_Low(1) = 30.0f;
  c.Excl_High(1) = 32.5f;
  make_reflections(true);
  ASSERT_FALSE(HasFatalFailure());
  kv::ph(1).Jbt = 2;
  run_cycle();
  kv::Refinement_Arrays& a = kv::arrays();
  for (int32_t i = 1; i <= npts_; ++i) {
    a.Y(i, 1) = a.YC(i, 1) + a.BK(i, 1) + (i % 7 == 0 ? -30.0f : 3.0f);
    a.VAR(i, 1) = 1.0f + 0.01f * float(i);
  }
  const kv::Spr_Points pts = kv::spr_peak_points(1, npts_);
  ASSERT_EQ(pts.phase, 1);
  // Expected: one point per first-wavelength reflection of phase 1 outside the excluded
  // region and below Thmax, duplicates merged.
  std::vector<int32_t> want;
  int32_t numbered = 0;
  for (int32_t r = 1; r <= nref(); ++r) {
    if (kv::irefs_phase(a.IREFS(r, 1)) != 1 || kv::irefs_wave(a.IREFS(r, 1)) != 1) continue;
    EXPECT_EQ(pts.numbers[std::size_t(r - 1)], ++numbered);
    const float T = kv::prf_reflection_position(1, r);
    if (T >= 30.0f && T <= 32.5f) continue;
    want.push_back(int32_t((T - 15.0f) / 0.025f + 1.5f));
  }
  std::sort(want.begin(), want.end());
  want.erase(std::unique(want.begin(), want.end()), want.end());
  EXPECT_EQ(pts.points, want);
  ASSERT_GT(want.size(), 10u);

  kv::front().File_Code(0) = "code";
  c.Spr_File_Name = "code";
  kv::Write_Spr_File(1, npts_);
  ASSERT_TRUE(dir.has("code.spr"));
  const std::vector<std::string> l = kv_test::split_lines(dir.read("code.spr"));
  ASSERT_GE(l.size(), 4u);
  EXPECT_EQ(l[0], "! Npoi  Neff x-unit");
  const int32_t R = kv::dims().MaxREFLX;
  char head[32];
  std::snprintf(head, sizeof head, "%6d%6d%6d", int(want.size()), (a.KR(want.back(), 1) / R) % R, 0);
  EXPECT_EQ(l[1], head);
  EXPECT_EQ(
      l[2], "!    N   (i)  NRef1  NRef2   yobs(i)   sigma2(i)     ycal(i)    backg(i)      2theta     2theta1     "
            "2theta2");

  kv::runc().Num_Ref = 0;
  kv::Read_Spr_File(1);
  const kv::SprState& s = kv::spr();
  ASSERT_EQ(s.Spr_Npoi, int32_t(want.size()));
  const float scale = kv::params().Phase_Values(1, kv::PS_Scale, 1);
  for (int32_t N = 1; N <= s.Spr_Npoi; ++N) {
    const kv::Spr_Point& p = s.Spr_Points[std::size_t(N - 1)];
    const int32_t i = want[std::size_t(N - 1)];
    const float b = kv::Background_At_Point(i, 1);
    EXPECT_NEAR(p.x, a.TXV(i, 1), 1e-3);
    EXPECT_NEAR(p.yobs, std::max(0.0f, a.Y(i, 1) - b), 1e-3) << N;
    EXPECT_NEAR(p.backg, b, 1e-3);
    EXPECT_NEAR(p.sigma2, a.VAR(i, 1), 1e-3);
    // The contributions of the point's phase-1 first-wavelength reflections, in list order.
    const int32_t kr = a.KR(i, 1);
    double sum = 0;
    std::size_t m = 0;
    for (int32_t r = kr % R; r <= (kr / R) % R; ++r) {
      if (kv::irefs_phase(a.IREFS(r, 1)) != 1) continue;
      if (kv::irefs_wave(a.IREFS(r, 1)) != 1) continue;
      const float cr = kv::cw_peak_contribution(r, 1, a.TXV(i, 1), false).jlpc;
      ASSERT_LT(m, p.contrib.size());
      EXPECT_NEAR(p.contrib[m], cr, 1e-4f + 1e-6f * cr) << N;
      sum += double(scale) * double(p.contrib[m]) * double(a.FF(r, 1));
      ++m;
    }
    EXPECT_EQ(std::size_t(p.n), m);
    EXPECT_NEAR(p.ycal, sum, 2e-3 + 1e-4 * sum) << N;
  }
}

// A pattern in energy gets lines 1 and 2 only; no profile-matching phase gives no points.
TEST_F(ContributionTest, SprFileEdgeCases) {
  cw_pattern();
  make_reflections(false);
  ASSERT_FALSE(HasFatalFailure());
  run_cycle();
  std::ostringstream none;
  kv::Write_Spr_File(none, 1, npts_);
  EXPECT_EQ(none.str(),
            "! Npoi  Neff x-unit\n     0     0     0\n"
            "!    N   (i)  NRef1  NRef2   yobs(i)   sigma2(i)     ycal(i)    backg(i)      2theta     2theta1     "
            "2theta2\n"
            "!            jLPC_x_Omega(i)(Nref1:Nref2)   ->       Blocks of eight contributions\n");
  kv::ph(2).Jbt = 2;
  kv::pat(1).Uni = 2;
  std::ostringstream ed;
  kv::Write_Spr_File(ed, 1, npts_);
  EXPECT_EQ(kv_test::split_lines(ed.str()).size(), 2u);
}


}  // namespace
