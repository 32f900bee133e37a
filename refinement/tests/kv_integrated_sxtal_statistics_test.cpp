// The agreement factors of integrated data against numpy (tools/gen_sxtal_statistics_fixtures.py):
// RF2, RF2w, RF, Chi2, the fundamental/satellite split, the flipping-ratio factors and the
// largest weighted difference from FOBS, FF, CORR and the companions, for each weighting
// scheme; the report lines of the cycles and of the end of the run byte for byte against
// gfortran's output of the same run-time formats; the live-plot pseudo pattern, the
// simulation mode and the degrees-of-freedom warning.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/tests/test_support.h"
#include "refinement/integrated/kv_sxtal.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_setup.h"
#include "refinement/tests/kv_integrated_sxtal_support.h"
#include "runtime/fstr.h"

namespace {

// Reference cases are read from two text files, loaded into the kv globals as if the intensities
// had just been calculated, and run through the statistics routine. Its factors are then compared
// with the stored numbers, and its report text with the stored blocks. The rows, weights and
// companions are common to all cases; a case changes the data type, the weighting, Rmuc and the
// sums. Because the routine overwrites Chi2 and also takes the previous one as input, tests
// restore it or load the case again before comparing another pass.
struct StatFixture {
  struct Row {
    int32_t code, iww, sat;
    float ff, corr, stl, fobs, sig;
  };
  // Both vectors are positional: load() reads sums[0] to sums[8], and factors are indexed by the
  // Factor enum.
  struct Case {
    std::string name;
    int32_t ipow = 0, iwg = 0, flip = 0;
    float rmuc = 0;
    std::vector<double> sums, factors;
  };
  int32_t n = 0, P = 0;
  float xl2 = 0, rmub = 0, meanvar = 0, chi2_prev = 0;
  std::vector<float> wght;
  std::vector<Row> rows;
  std::vector<std::pair<float, float>> companions;
  std::vector<Case> cases;
  std::map<std::string, std::string> blocks;  // "name mode" -> the reference lines
};

// The first word of a line selects its meaning. Lines of sums and factors belong to the latest
// case read, so they must follow their case line. A file that cannot be opened yields an empty
// fixture without an error here; the check of the case count reports it.
StatFixture read_fixture() {
  StatFixture f;
  std::ifstream in(murv_test::data_path("sxtal_statistics_fixture.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "global") {
      s >> f.n >> f.xl2 >> f.rmub >> f.P >> f.meanvar >> f.chi2_prev;
    } else if (key == "wght") {
      float x;
      while (s >> x) f.wght.push_back(x);
    } else if (key == "row") {
      StatFixture::Row r{};
      s >> r.code >> r.iww >> r.sat >> r.ff >> r.corr >> r.stl >> r.fobs >> r.sig;
      f.rows.push_back(r);
    } else if (key == "companion") {
      float a = 0, b = 0;
      s >> a >> b;
      f.companions.emplace_back(a, b);
    } else if (key == "case") {
      StatFixture::Case c;
      s >> c.name >> c.ipow >> c.iwg >> c.rmuc >> c.flip;
      f.cases.push_back(c);
    } else if (key == "sums" || key == "factors") {
      double x;
      while (s >> x) (key == "sums" ? f.cases.back().sums : f.cases.back().factors).push_back(x);
    }
  }
  std::ifstream lines(murv_test::data_path("sxtal_statistics_lines.txt"));
  std::string current;
  while (std::getline(lines, line)) {
    if (line.rfind("block ", 0) == 0) {
      current = line.substr(6);
      // The bare lookup creates the entry, so a block without lines is an empty text and not a
      // missing key for at().
      f.blocks[current];
      continue;
    }
    f.blocks[current] += line + "\n";
  }
  return f;
}

// The order is that of the factors line in the fixture; inserting or moving a name here shifts
// every comparison after it.
enum Factor { RF2, RF2w, RF, Chi2, RF2_f, RF_f, RF2w_f, RF2_s, RF_s, RF2w_s, RFlip, RFlipW, MaxDw, SumF2w_ };

class StatisticsTest : public kv_test::SxtalTest {
 protected:
  // Sets the state by hand, including the sums that the statistics take as given. It needs six
  // weights in the fixture and nine sums in the case, since neither size is checked.
  void load(const StatFixture& f, const StatFixture::Case& c) {
    kv::runc().Nph = 1;
    kv::Phase_Controls& ph = kv::ph(1);
    ph.Nat = 1, ph.Jbt = 0, ph.Nvk = 1;
    kv::Phase_Pattern_Controls& pp = kv::php(1, 1);
    pp.Contrib = 1, pp.Irf = 4, pp.iPow = c.ipow, pp.Itypdata = c.flip ? 2 : 0, pp.Rmub = f.rmub, pp.Rmuc = c.rmuc;
    kv::pat(1).Iwg = c.iwg;
    kv::WeightingRecord& w = kv::arrays().WGHT(1);
    w.a = f.wght[0], w.b = f.wght[1], w.c = f.wght[2], w.d = f.wght[3], w.e = f.wght[4], w.f = f.wght[5];
    kv::NREF_Int(1, 1) = f.n;
    kv::MeanVariance(1, 1) = f.meanvar;
    kv::Chi2_Intens(1, 1) = f.chi2_prev;
    kv::setup().NPAR_PHASE(1) = f.P;
    kv::Param_State& p = kv::params();
    // These two are constants here and not fixture values, so the reference factors hold just as
    // long as they stay unchanged.
    p.Phase_Values(1, 1, 1) = 1.3f;
    p.Phase_Values(1, 2, 1) = 0.7f;
    p.Phase_Values(1, kv::PS_Half_Lambda, 1) = f.xl2;
    kv::Refinement_Arrays& a = kv::arrays();
    for (std::size_t i = 0; i < f.rows.size(); ++i) {
      const StatFixture::Row& r = f.rows[i];
      const int32_t row = top() - int32_t(i);
      a.ICOD(row, 1) = r.code, a.IWW(row, 1) = r.iww, a.IHKL(row, 1) = r.sat;
      a.FF(row, 1) = r.ff, a.CORR(row, 1) = r.corr, a.REFS(row, 4, 1) = r.stl;
      a.FOBS(row, 1) = r.fobs, a.SIGM(row, 1) = r.sig;
    }
    for (std::size_t k = 0; k < f.companions.size(); ++k) {
      // Companions carry FF and CORR alone and lie below the observations: the first is at top() -
      // n - 1, the second at top() - n - 2.
      const int32_t row = top() - f.n - int32_t(k + 1);
      a.FF(row, 1) = f.companions[k].first, a.CORR(row, 1) = f.companions[k].second;
    }
    // The order is the count, F2 and F sums over everything, the same pair for fundamentals, then
    // for satellites, and last the two flipping-ratio sums.
    const std::vector<double>& s = c.sums;
    kv::Nobserv(1, 1) = int32_t(s[0]);
    kv::SumF2(1, 1) = float(s[1]), kv::SumF(1, 1) = float(s[2]);
    kv::SumF2_Fund(1, 1) = float(s[3]), kv::SumF_Fund(1, 1) = float(s[4]);
    kv::SumF2_Sat(1, 1) = float(s[5]), kv::SumF_Sat(1, 1) = float(s[6]);
    kv::integrated().SumR(1, 1) = float(s[7]), kv::integrated().SumRw(1, 1) = float(s[8]);
  }
  // Reopening with Replace empties the file, so each call returns just what was written since the
  // one before. The unit is left open and the caller has to close it at the end.
  static std::string unit_text(int32_t unit, const std::string& name) {
    kv::front().Units.close(unit);
    const std::string t = kv_test::read_text(name);
    EXPECT_TRUE(kv::front().Units.open(unit, name, fio::OpenMode::Replace).ok());
    return t;
  }
  kv_test::Temp_Dir dir_;
};

TEST_F(StatisticsTest, FactorsAndReportLinesAgreeWithNumpyAndGfortran) {
  const StatFixture f = read_fixture();
  ASSERT_EQ(f.cases.size(), 7u);
  for (const StatFixture::Case& c : f.cases) {
    SCOPED_TRACE(c.name);
    load(f, c);
    ASSERT_TRUE(kv::front().Units.open(kv::Unit_Listing, "job.out", fio::OpenMode::Replace).ok());
    ASSERT_TRUE(kv::front().Units.open(kv::Unit_Summary, "job.sum", fio::OpenMode::Replace).ok());
    kv::Sxtal_Statistics(1, 1, 0, 3);
    auto near = [&](float got, Factor k) {
      const double want = c.factors[std::size_t(k)];
      // The absolute part matters where the reference is zero and a relative tolerance would
      // demand equality.
      EXPECT_NEAR(got, want, 2e-5 * std::abs(want) + 1e-6) << "factor " << int(k);
    };
    near(kv::php(1, 1).R_BRAGG_PHASE, RF2);
    near(kv::Chi2_Intens(1, 1), Chi2);
    near(kv::integrated().Max_Delta_Sigma, MaxDw);
    near(kv::SumF2w(1, 1), SumF2w_);
    EXPECT_EQ(unit_text(kv::Unit_Listing, "job.out"), f.blocks.at(c.name + " 0"));
    // The final report, from the same previous Chi2.
    kv::Chi2_Intens(1, 1) = f.chi2_prev;
    kv::Sxtal_Statistics(1, 1, 1, 1);
    EXPECT_EQ(unit_text(kv::Unit_Summary, "job.sum"), f.blocks.at(c.name + " 1"));
    EXPECT_EQ(unit_text(kv::Unit_Listing, "job.out"), f.blocks.at(c.name + " 1"));
    // The silent mode writes nothing and keeps the largest difference of the report.
    kv::integrated().Max_Delta_Sigma = -1.0f;
    // A pass that stored its own maximum would overwrite the -1 set above.
    kv::Sxtal_Statistics(1, 1, 2, 1);
    EXPECT_EQ(unit_text(kv::Unit_Listing, "job.out"), "");
    EXPECT_EQ(kv::integrated().Max_Delta_Sigma, -1.0f);
    kv::front().Units.close(kv::Unit_Listing);
    kv::front().Units.close(kv::Unit_Summary);
  }
}

// The screen lines of the per-cycle report carry every factor with four decimals (the console
// form): RF, RF2w, the satellite split and the flipping-ratio factors against numpy.
TEST_F(StatisticsTest, ScreenLinesCarryEveryFactor) {
  const StatFixture f = read_fixture();
  for (const StatFixture::Case& c : f.cases) {
    SCOPED_TRACE(c.name);
    // A new sink for each case, so a label cannot be found in the lines of an earlier one.
    auto console = std::make_shared<kv::RecordingSink>(kv::MessageForm::Console);
    kv::bind_sink(console);
    load(f, c);
    kv::Sxtal_Statistics(1, 1, 0, 1);
    // The value after the label of its screen line (whatever prefix the form gives the line).
    auto value_of = [&](const std::string& label, double& v) {
      const std::string key(fio::trim_view(label));
      for (const std::string& l : console->lines())
        if (l.find(key) != std::string::npos && l.rfind(':') != std::string::npos) {
          // The number is taken after the last colon because the line may carry a prefix with a
          // colon of its own.
          v = std::stod(l.substr(l.rfind(':') + 1));
          return true;
        }
      return false;
    };
    // Four printed decimals can be off by 0.00005, which the absolute 1e-4 covers; the relative
    // part allows for single precision.
    auto check = [&](const std::string& label, Factor k) {
      double v = 0;
      ASSERT_TRUE(value_of(label, v)) << label;
      EXPECT_NEAR(v, c.factors[std::size_t(k)], 1e-4 + 2e-5 * std::abs(c.factors[std::size_t(k)])) << label;
    };
    // For flipping ratios the RF2 and RF2w slots of the fixture appear under the R(1-Flip) labels.
    if (c.flip) {
      check(" =>    R(Flip)   -factor ", RFlip);
      check(" =>    R(Flip)W  -factor ", RFlipW);
      check(" =>    R(1-Flip) -factor ", RF2);
      check(" =>    R(1-Flip)W-factor ", RF2w);
      check(" =>    Chi2(I+/I-)       ", Chi2);
    } else if (c.ipow >= 2) {
      check(" =>    RF2 -factor ", RF2);
      check(" =>    RF2w-factor ", RF2w);
      check(" =>    Chi2(Intens)", Chi2);
    } else {
      check(" =>    RF2 -factor ", RF2);
      check(" =>    RF2w-factor ", RF2w);
      check(" =>    RF  -factor ", RF);
      check(" =>    Chi2(Intens)", Chi2);
      check(" => RF2-satellites ", RF2_s);
      check(" => RF -satellites ", RF_s);
    }
  }
}

TEST_F(StatisticsTest, LivePlotSimulationAndDegreesOfFreedom) {
  const StatFixture f = read_fixture();
  const StatFixture::Case& c = f.cases.front();
  load(f, c);
  kv::pat(1).Ls2 = 4;
  kv::pat(1).Ipr = 0;
  kv::runc().Range_Pattern = 1;
  // Mode 2 writes no report but still sends the plot, tagged with the cycle number 5 that the
  // count below looks for.
  kv::Sxtal_Statistics(1, 1, 2, 5);
  // One plotted point per observation, observed and calculated values at sin theta/lambda.
  EXPECT_EQ(kv::data().NPTS(1), kv::Nobserv(1, 1));
  int32_t plots = 0;
  for (const auto& e : sink_->events) plots += e.kind == kv::RecordingSink::Kind::Plot_Update && e.number == 5;
  EXPECT_EQ(plots, 1);
  const kv::Refinement_Arrays& a = kv::arrays();
  for (int32_t i = 1; i <= kv::data().NPTS(1); ++i) {
    EXPECT_GE(a.Y(i, 1), f.rmub);
    EXPECT_GT(a.TXV(i, 1), 0.0f);
  }
  // The simulation mode compares the calculated values with themselves.
  kv::runc().Cry = 4;
  kv::Sxtal_Statistics(1, 1, 2, 1);
  EXPECT_EQ(kv::php(1, 1).R_BRAGG_PHASE, 0.0f);
  EXPECT_EQ(kv::Chi2_Intens(1, 1), 0.0f);
  kv::runc().Cry = 0;
  // No degrees of freedom left: Chi2 over 1, and one warning for the phase.
  load(f, c);
  // Two parameters more than observations leave -2 degrees of freedom, and the routine then
  // divides by 1. The next pass has exactly one degree of freedom, so both must give the same
  // Chi2, provided the previous Chi2 is put back in between.
  kv::setup().NPAR_PHASE(1) = kv::Nobserv(1, 1) + 2;
  kv::Sxtal_Statistics(1, 1, 2, 1);
  const float chi = kv::Chi2_Intens(1, 1);
  kv::setup().NPAR_PHASE(1) = kv::Nobserv(1, 1) - 1;
  kv::Chi2_Intens(1, 1) = f.chi2_prev;
  kv::Sxtal_Statistics(1, 1, 2, 1);
  EXPECT_NEAR(chi, kv::Chi2_Intens(1, 1), 1e-6f * chi);
  // Zero degrees of freedom is the second such case for this phase, yet the count at the end
  // allows one warning.
  kv::setup().NPAR_PHASE(1) = kv::Nobserv(1, 1);
  kv::Sxtal_Statistics(1, 1, 2, 1);
  // A phase without integrated reflections: empty sums, no warning.
  kv::runc().Nph = 2;
  // Four parameters against no observations would also be short of degrees of freedom, but an
  // empty phase has to stay silent.
  kv::setup().NPAR_PHASE(2) = 4;
  kv::Sxtal_Statistics(1, 2, 2, 1);
  EXPECT_EQ(kv::Chi2_Intens(2, 1), 0.0f);
  int warnings = 0;
  for (const std::string& l : lines()) warnings += l.find("no degrees of freedom") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

}  // namespace
