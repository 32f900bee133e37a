// The anomalous-difference files. The resampling onto a grid finer than its source (where an
// in-place loop reads values it has already replaced); the observed differences of a
// resonant/reference pair against a double-precision recomputation, with the refusals; the
// matching of reflection codes; the non-resonant profile equal to the cycle's YC when the
// reference carries the same structure factors, less the reflection the reference lacks;
// the simulation repeated under one clock; the weight of a pattern without positive net
// intensity; and golden files of both writers (read back by tools/read_anomalous_files.py).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"
#include "refinement/cycle/kv_cycles.h"
#include "refinement/cycle/kv_profiles.h"
#include "refinement/exports/kv_anomalous_files.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/setup/kv_build_stages.h"
#include "refinement/state/kv_sfac.h"
#include "refinement/listings/kv_end_of_run.h"
#include "refinement/tests/kv_end_of_run_support.h"
#include "refinement/tests/kv_profile_support.h"
#include "runtime/clock.h"

namespace {

constexpr int32_t MAXR = 120;
const fio::DateTime Noon{2026, 3, 4, 12, 5, 6, 0, 0};

void stand_in_kernel(const kv::KernelCall& call, float& F2, const kv::SfacOptions&) {
  const kv::HklReal3& h = call.hkl;
  const float g = std::round(h[0]) + 2.0f * std::round(h[1]) + 3.0f * std::round(h[2]);
  F2 = 300.0f + 40.0f * std::fabs(std::sin(g));
}

TEST(Interpolate_To_Grid_Test, ResamplesIntoItsOwnArray) {
  // Source x = 0, 1, 2, 3 with y = x^2, resampled at 0, 0.5, ..., 3 and beyond.
  struct Row {
    float x_min, step;
    int32_t n;
    std::vector<float> want;
  };
  const std::vector<float> xs{0, 1, 2, 3};
  const Row rows[] = {
      {0.0f, 1.0f, 4, {0, 1, 4, 9}},                           // the source's own points, exactly
      {0.0f, 0.5f, 7, {0, 0.5f, 1, 2.5f, 4, 6.5f, 9}},         // finer than the source
      {-1.0f, 1.5f, 4, {0, 0.5f, 4, 0}},                       // outside every interval: 0
      {0.25f, 0.25f, 2, {0.25f, 0.5f}},
  };
  for (const Row& r : rows) {
    std::vector<float> y{0, 1, 4, 9, -7, -7, -7, -7};
    kv::Interpolate_To_Grid(4, xs, y, r.x_min, r.step, r.n);
    for (int32_t j = 0; j < r.n; ++j) EXPECT_FLOAT_EQ(y[std::size_t(j)], r.want[std::size_t(j)]) << r.step << " " << j;
  }
}

TEST(Anomalous_Names_Test, NumbersWithTheirDigits) {
  kv::front().File_Code(0) = "abc";
  EXPECT_EQ(kv::anomalous_file_name(1, 3, ".pgf"), "abc_13.pgf");
  EXPECT_EQ(kv::anomalous_file_name(2, 1, ".pgf"), "abc_21.pgf");
  EXPECT_EQ(kv::anomalous_file_name(12, 3, ".prf"), "abc_123.prf");
  kv::front().reset();
}

class AnomalousTest : public kv_test::EngineTest {
 protected:
  int32_t npts_ = 0;

  void SetUp() override {
    EngineTest::SetUp();
    kv::cycle_links() = kv::CycleLinks{};
    kv_test::allocate_small_arrays(3000, MAXR, 16, 24, 2);
    kv::runc().Nph = 1;
    kv::runc().Pcr_Title = "COMMFe3O4 at the iron edge";
    kv::front().File_Code(0) = "job";
    kv::front().File_Code(1) = "fe_edge";
    kv::front().File_Code(2) = "fe_far";
    kv::kernel_table().Sfac_Nuclear = stand_in_kernel;
    kv::Phase_Controls& f = kv::ph(1);
    f.Nat = 1;
    f.Nsym = 1;
    f.Cen = 1;
    murv::set_crystal_cell({5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 90.0f}, f.Phase_Cell);
    for (int32_t p = 1; p <= 2; ++p) {
      kv::php(1, p).Contrib = 1;
      kv::php(1, p).Npr = 7;
      pv(p, kv::PS_Scale, 0.8f);
      pv(p, kv::PS_Cell_A, 1.0f / 25.0f);
      pv(p, kv::PS_Cell_B, 1.0f / 36.0f);
      pv(p, kv::PS_Cell_C, 1.0f / 49.0f);
      pv(p, 3, 0.01f);
      pv(p, 4, -0.008f);
      pv(p, 5, 0.006f);
      pv(p, 14, 0.05f);
      pv(p, 15, 0.02f);
      pv(p, 16, 0.01f);
    }
  }
  void TearDown() override {
    kv::cycle_links() = kv::CycleLinks{};
    EngineTest::TearDown();
  }
  static void pv(int32_t p, int32_t r, float v) { kv::params().Phase_Values(1, r, p) = v; }

  // Pattern p over 2theta 20-40 degrees with a sloping background and its reflections.
  void pattern(int32_t p, float step) {
    npts_ = int32_t(std::lround(20.0f / step)) + 1;
    kv_test::make_pattern(p, 20.0f, step, npts_);
    kv::Pattern_Controls& c = kv::pat(p);
    c.Wdt = 10.0f;
    c.Lambda_Pair(1) = 1.54056f;
    c.Lambda_Pair(2) = 1.54056f;
    c.Lambda_Weight(1) = 1.0f;
    c.AsyLim = 30.0f;
    c.Rpolarz = 0.1f;
    kv::params().Global_Values(kv::GS_Zero, p) = 0.01f;
    for (int32_t i = 1; i <= npts_; ++i) kv::arrays().BK(i, p) = 20.0f + 0.01f * float(i);
    struct R {
      int32_t h, k, l;
      float tth;
    };
    std::vector<R> list;
    for (int32_t h = 0; h <= 4; ++h)
      for (int32_t k = 0; k <= 4; ++k)
        for (int32_t l = 0; l <= 5; ++l) {
          if (h + k + l == 0) continue;
          const float Q = float(h * h) / 25 + float(k * k) / 36 + float(l * l) / 49;
          const float tth = 2 * std::asin(std::sqrt(Q) * 1.54056f / 2) * 57.29578f;
          if (tth > 21.0f && tth < 39.0f) list.push_back({h, k, l, tth});
        }
    std::sort(list.begin(), list.end(), [](const R& a, const R& b) { return a.tth < b.tth; });
    kv::Refinement_Arrays& a = kv::arrays();
    int32_t n = 0;
    for (const R& r : list) {
      ++n;
      a.IREFS(n, p) = kv::irefs_code(1, 1, r.h, r.k, r.l);
      a.REFS(n, 3, p) = 1.0f + 0.02f * float(n);
      a.CORR(n, p) = 1.0f;
    }
    kv::reflections().NREF(1, p) = n;
    bool ng = false, nl = false;
    for (int32_t k = 1; k <= n; ++k) kv::Reflection_Params_Cw(k, p, ng, nl);
    kv::Order_Reflections_Points(p, npts_);
    kv::point_loop(p, kv::Reflection_Params_Cw, kv::Calc_Profile_Cw, ng, nl);
    for (int32_t i = 1; i <= npts_; ++i) a.Y(i, p) = a.YC(i, p) + a.BK(i, p) + float(i % 5) - 2.0f;
  }
};

// Resonant pattern 1 (0.05 degree steps), reference 2 (0.04): the three curves on the common
// grid against the method computed again here in double precision.
TEST_F(AnomalousTest, ObservedDifferencesOnTheCommonGrid) {
  pattern(2, 0.04f);
  const int32_t n2 = npts_;
  pattern(1, 0.05f);
  const int32_t n1 = npts_;
  kv::params().Global_Values(kv::GS_Zero, 2) = -0.02f;
  kv::pat(2).Lambda_Pair(1) = 1.5406f;
  std::ostringstream out;
  std::string why;
  {
    fio::FixedClock clock(Noon);
    ASSERT_TRUE(kv::Write_Pgf_Sintl(out, 1, 2, n1, n2, why)) << why;
  }
  const std::vector<std::string> l = kv_test::split_lines(out.str());
  const int32_t N = std::max(n1, n2);
  ASSERT_EQ(l.size(), 25u + 3u * (11u + std::size_t(N)) + 1u);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], "# .PGF (Tavimore Graphics file) created by Korvalin:");
  EXPECT_EQ(l[2], "# 04-03-2026  at 12:05:06");
  EXPECT_EQ(l[5], "# MAIN LEGEND TEXT:  COMMFe3O4 at the iron edge");
  EXPECT_EQ(l[6], "# X LEGEND TEXT   : SinTheta/Lambda (1/Angtr.)");
  EXPECT_EQ(l[23], "# PLOT FRAME COLOR       :  RGB(  0,  0,  0)");
  EXPECT_EQ(l[24], "# NUMBER OF PATTERNS:            3          ");
  EXPECT_EQ(l[25], "#" + std::string(128, '-'));
  EXPECT_EQ(l[26], "# >>>>>>>> PATTERN #:      1");
  EXPECT_EQ(l[27], "#        FILE NAME  :  Observed: fe_edge minus fe_far");
  EXPECT_EQ(l[30], "#            MARKER : 4");
  EXPECT_EQ(l[32], "#          RGBCOLOR : RGB(  0,  0,255)");
  EXPECT_EQ(l.back(), "# END OF FILE ");

  // The method again, in double precision.
  const kv::Refinement_Arrays& a = kv::arrays();
  struct Red {
    std::vector<double> x, O, C;
    double sum = 0;
  };
  auto reduce = [&](int32_t p, int32_t n) {
    Red r;
    const double zero = kv::params().Global_Values(kv::GS_Zero, p), pol = kv::pat(p).Rpolarz;
    for (int32_t k = 1; k <= n; ++k) {
      const double th = (double(a.TXV(k, p)) - zero) / 2 / 57.295779513, c2 = std::cos(2 * th);
      const double lp = (1 - pol + pol * c2 * c2) / (2 * std::sin(th) * std::sin(th) * std::cos(th));
      r.x.push_back(2 * std::sin(th) / double(kv::pat(p).Lambda_Pair(1)));
      r.O.push_back(double(a.Y(k, p) - a.BK(k, p)) / lp);
      r.C.push_back(double(a.YC(k, p)) / lp);
      r.sum += r.C.back();
    }
    return r;
  };
  Red r1 = reduce(1, n1), r2 = reduce(2, n2);
  for (double& v : r1.O) v *= r2.sum / r1.sum;
  for (double& v : r1.C) v *= r2.sum / r1.sum;
  const double x0 = std::max(r1.x.front(), r2.x.front()), x1 = std::min(r1.x.back(), r2.x.back());
  const double step = (x1 - x0) / (N - 1);
  auto at = [](const std::vector<double>& x, const std::vector<double>& y, double h) {
    for (std::size_t i = 0; i + 1 < x.size(); ++i)
      if (x[i] <= h && h <= x[i + 1]) return y[i] + (h - x[i]) * (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
    return 0.0;
  };
  std::vector<double> dobs, dcal;
  for (int32_t j = 0; j < N; ++j) {
    const double h = x0 + j * step;
    dobs.push_back(at(r1.x, r1.O, h) - at(r2.x, r2.O, h));
    dcal.push_back(at(r1.x, r1.C, h) - at(r2.x, r2.C, h));
  }
  const double D = 1.2 * *std::min_element(dobs.begin(), dobs.end());
  double top = 0;
  for (double v : dobs) top = std::max(top, std::fabs(v));
  ASSERT_GT(top, 1.0);
  for (int32_t c = 0; c < 3; ++c) {
    const std::size_t head = 25 + std::size_t(c) * (11 + std::size_t(N));
    EXPECT_EQ(l[head + 4], "#  NUMBER OF POINTS : " + std::string(10 - std::to_string(N).size(), ' ') +
              std::to_string(N));
    // Interior points (the ends sit on the range limits, where float and double may part).
    for (int32_t j = 1; j + 1 < N; j += 7) {
      std::istringstream s(l[head + 11 + std::size_t(j)]);
      double x, y;
      s >> x >> y;
      const double want = c == 0 ? dobs[std::size_t(j)] : c == 1 ? dcal[std::size_t(j)]
                                                                 : dobs[std::size_t(j)] - dcal[std::size_t(j)] + D;
      EXPECT_NEAR(x, x0 + j * step, 2e-6);
      EXPECT_NEAR(y, want, 2e-4 * top) << c << " " << j;
    }
  }
}

// A resonant pattern whose calculated profile is zero, or patterns of one point, are refused
// with a message naming the pattern, and no file replaces an earlier one.
TEST_F(AnomalousTest, RefusalsKeepTheEarlierFile) {
  kv_test::Temp_Dir dir;
  pattern(2, 0.04f);
  pattern(1, 0.05f);
  kv_test::write_text(dir.path("job_12.pgf"), "earlier\n");
  for (int32_t i = 1; i <= npts_; ++i) kv::arrays().YC(i, 1) = 0.0f;
  kv::Write_Pgf_Sintl(1, 2, npts_, kv::data().NPTS(2));
  EXPECT_EQ(dir.read("job_12.pgf"), "earlier\n");
  std::vector<std::string> said = lines();
  ASSERT_FALSE(said.empty());
  EXPECT_NE(said.back().find("pattern 1"), std::string::npos) << said.back();
  std::ostringstream out;
  std::string why;
  EXPECT_FALSE(kv::Write_Pgf_Sintl(out, 1, 2, 1, 1, why));
  EXPECT_NE(why.find("pattern 1"), std::string::npos);
  EXPECT_TRUE(out.str().empty());
}

TEST_F(AnomalousTest, ReflectionMatchingTable) {
  struct Row {
    std::vector<int32_t> res, ref, want;
  };
  const Row rows[] = {
      {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},           // one to one
      {{1, 2, 3, 4, 5, 6}, {1, 3, 4, 9, 5, 6}, {1, 0, 2, 3, 5, 6}},  // the reference lacks one
      {{8, 1}, {1, 2, 3, 4, 5, 6, 7, 8}, {8, 0}},                     // back five places at most
      {{8, 3}, {1, 2, 3, 4, 5, 6, 7, 8}, {8, 3}},
  };
  kv::Refinement_Arrays& a = kv::arrays();
  for (const Row& r : rows) {
    for (std::size_t j = 0; j < r.res.size(); ++j) a.IREFS(int32_t(j + 1), 1) = kv::irefs_code(1, 1, r.res[j], 0, 1);
    for (std::size_t j = 0; j < r.ref.size(); ++j) a.IREFS(int32_t(j + 1), 2) = kv::irefs_code(1, 1, r.ref[j], 0, 1);
    kv::reflections().NREF(1, 1) = int32_t(r.res.size());
    kv::reflections().NREF(1, 2) = int32_t(r.ref.size());
    EXPECT_EQ(kv::match_reference_reflections(1, 2), r.want);
  }
}

// With the reference's structure factors equal to the resonant ones the non-resonant profile
// is the cycle's YC; a reflection the reference lacks drops out with what it added.
TEST_F(AnomalousTest, NonResonantProfileIsTheCyclesProfile) {
  pattern(1, 0.05f);
  kv::Refinement_Arrays& a = kv::arrays();
  const int32_t n = kv::reflections().NREF(1, 1);
  ASSERT_GT(n, 12);
  for (int32_t j = 1; j <= n; ++j) {
    a.IREFS(j, 2) = a.IREFS(j, 1);
    a.FF(j, 2) = a.FF(j, 1);
  }
  kv::reflections().NREF(1, 2) = n;
  std::vector<float> F(static_cast<std::size_t>(npts_));
  kv::Calc_NonResonant_Profile(1, 2, F);
  for (int32_t i = 1; i <= npts_; ++i)
    EXPECT_NEAR(F[std::size_t(i - 1)], a.YC(i, 1), 1e-5f * a.YC(i, 1) + 1e-6f) << i;
  // Reflection 8 missing from the reference.
  const int32_t gone = 8;
  for (int32_t j = gone; j < n; ++j) {
    a.IREFS(j, 2) = a.IREFS(j + 1, 1);
    a.FF(j, 2) = a.FF(j + 1, 1);
  }
  kv::reflections().NREF(1, 2) = n - 1;
  kv::Calc_NonResonant_Profile(1, 2, F);
  double dropped = 0;
  for (int32_t i = 1; i <= npts_; ++i) {
    const float c = kv::cw_peak_contribution(gone, 1, a.TXV(i, 1), true).value;
    dropped += double(c);
    EXPECT_NEAR(F[std::size_t(i - 1)], a.YC(i, 1) - c, 1e-5f * a.YC(i, 1) + 1e-4f) << i;
  }
  EXPECT_GT(dropped, 1.0);
}

// The simulation under one clock repeats itself; the scale puts the net maximum at 100; a
// pattern without positive net intensity gets weight 0 and a warning, and no division by 0.
TEST_F(AnomalousTest, SimulationRepeatsAndScales) {
  pattern(2, 0.05f);
  pattern(1, 0.05f);
  kv::AnomalousCurves c1, c2;
  {
    fio::FixedClock clock(Noon);
    c1 = kv::anomalous_simulation(1, 2, npts_);
  }
  {
    fio::FixedClock clock(Noon);
    c2 = kv::anomalous_simulation(1, 2, npts_);
  }
  EXPECT_EQ(c1.sn, c2.sn);
  EXPECT_EQ(c1.Dobs, c2.Dobs);
  EXPECT_FLOAT_EQ(*std::max_element(c1.no.begin(), c1.no.end()), 100.0f);
  EXPECT_NE(c1.sn, c1.F);  // counting noise
  EXPECT_FLOAT_EQ(c1.L, 1.2f * *std::min_element(c1.Dobs.begin(), c1.Dobs.end()));
  kv::Refinement_Arrays& a = kv::arrays();
  for (int32_t i = 1; i <= npts_; ++i) a.Y(i, 1) = a.BK(i, 1) - 1.0f;
  const kv::AnomalousCurves z = kv::anomalous_simulation(1, 2, npts_);
  EXPECT_EQ(z.w, 0.0f);
  for (std::size_t i = 0; i < z.Dobs.size(); ++i) ASSERT_TRUE(std::isfinite(z.Dobs[i]) && z.Dobs[i] == 0.0f);
  const std::vector<std::string> said = lines();
  EXPECT_TRUE(std::any_of(said.begin(), said.end(),
                          [](const std::string& t) { return t.find(
                              "no positive net observed") != std::string::npos; }));
}

// Golden files of both writers for one resonant/reference pair under a fixed clock.
TEST_F(AnomalousTest, GoldenFiles) {
  kv_test::Temp_Dir dir;
  pattern(2, 0.04f);
  pattern(1, 0.05f);
  kv::Refinement_Arrays& a = kv::arrays();
  for (int32_t j = 1; j <= kv::reflections().NREF(1, 2); ++j) a.FF(j, 2) *= 0.9f + 0.01f * float(j % 7);
  {
    fio::FixedClock clock(Noon);
    kv::Write_Pgf_Sintl(1, 2, npts_, kv::data().NPTS(2));
    ASSERT_TRUE(dir.has("job_12.pgf"));
    const std::string sintl = dir.read("job_12.pgf");
    kv::Write_Anomalous_Prf(1, 2, npts_);
    ASSERT_TRUE(dir.has("job_12.prf"));
    const std::string prf = dir.read("job_12.prf"), pgf = dir.read("job_12.pgf");
    const std::pair<const char*, const std::string*> files[] = {
        {"anomalous_sintl_12.pgf", &sintl}, {"anomalous_sim_12.prf", &prf}, {"anomalous_sim_12.pgf", &pgf}};
    for (const auto& [name, text] : files) {
      if (const char* out = std::getenv("KV_ANOMALOUS_GOLDEN_OUT")) std::ofstream(std::string(out) + "/" + name) <<
          *text;
      EXPECT_TRUE(*text == kv_test::read_text(murv_test::data_path(name))) << name;
    }
  }
  const std::vector<std::string> p = kv_test::split_lines(dir.read("job_12.prf"));
  EXPECT_EQ(p[0], "Anomalous-Difference patterns for : Fe3O4 at the iron edge");
  EXPECT_EQ(p[1], "3111   1.0000   0.0100");
}

// The end-of-run output with the writers of this build bound: the reference (Anm -1) gives
// pattern 2 (Anm 1) its observed-difference plot and pattern 3 (Anm 2) its simulated pair,
// and no writer is reported missing.
class AnomalousRunTest : public kv_test::EndOfRunTest {};

TEST_F(AnomalousRunTest, BoundDriverWritesTheFiles) {
  make_job(3);
  kv::pat(1).Anm = -1;
  kv::pat(2).Anm = 1;
  kv::pat(3).Anm = 2;
  kv::bind_end_of_run_output();
  // Only the two writers under test, so that the rest of the output stays out of the way.
  kv::EndOfRunLinks& l = kv::end_of_run_links();
  const kv::EndOfRunLinks bound = l;
  l = kv::EndOfRunLinks{};
  l.Write_Pgf_Sintl = bound.Write_Pgf_Sintl;
  l.Write_Anomalous_Prf = bound.Write_Anomalous_Prf;
  ASSERT_TRUE(bound.Write_Size_File && bound.Write_Strain_File);
  kv::End_Of_Run_Output(16);
  for (const char* f : {"job_21.pgf", "job_31.prf", "job_31.pgf"}) EXPECT_TRUE(dir.has(f)) << f;
  for (const std::string& t : lines()) {
    EXPECT_EQ(t.find("no writer Write_Pgf_Sintl"), std::string::npos) << t;
    EXPECT_EQ(t.find("no writer Write_Anomalous_Prf"), std::string::npos) << t;
  }
}

}  // namespace
