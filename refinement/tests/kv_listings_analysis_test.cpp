// The analysis of a refinement: the figures of two patterns against an independent numpy
// transcription (tools/gen_analysis_fixtures.py), the expected Rp against the exact mean of
// the simulated noise, the verdict texts, the .rpa records and the cases that meet empty sums.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/tests/test_support.h"
#include "refinement/listings/kv_analysis.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/tests/kv_cycle_support.h"
#include "refinement/tests/kv_test_support.h"
#include "runtime/clock.h"

namespace {

// Feeds known patterns to Analysis_Of_Refinement and checks the returned figures, the listing text
// and the .rpa records. Input comes from a text fixture read by load or from a few values laid out
// by small; both reset the global program state, fill pattern 1 and return the per-phase arguments
// that travel outside that state. They must therefore come before run, which makes the call and
// captures both outputs. The tests also hold a FixedClock while they run the analysis, because the
// simulated noise depends on the clock; each one starts at this instant.
const fio::DateTime Start{2026, 12, 28, 12, 0, 0, 0, 60};

// The arguments of the analysis that are passed by the caller instead of being read from the
// global state: four figures per phase, then the number of phases and of refined parameters. The
// phase arrays are indexed from 1.
struct Inputs {
  kv::Vec<float, kv::NPHT> chi2, rb, rf, iobs;
  int32_t nph = 0, np = 0;
};

// Expected figures of a fixture: "expect KEY values..." lines, keyed by KEY and its first
// integer where the key repeats (param n, phasecounts k, indicator k, dof k).
using Expect = std::map<std::string, std::vector<double>>;

// Reads up to the end of the line or the first token that is not a number, and leaves the stream
// in a failed state, so nothing more can be taken from it afterwards.
std::vector<double> numbers(std::istringstream& s) {
  std::vector<double> v;
  for (double x; s >> x;) v.push_back(x);
  return v;
}

// Loads a fixture into pattern 1 as the end of the cycles leaves it.
Inputs load(const std::string& name, Expect& expect) {
  // The state is global and the tests load several fixtures in turn. Counters such as Nex are
  // incremented from what they hold, so they have to start from zero here.
  kv::reset_program_state();
  std::ifstream in(murv_test::data_path("analysis/" + name + ".fix"));
  EXPECT_TRUE(in.good()) << name;
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // First pass over the lines: the arrays must have their size before the second pass stores a
  // point or reflection, and the fixture may list its records in any order.
  int32_t npts = 0, nrefl = 0, maxreflx = 0;
  for (const std::string& l : lines) {
    if (l.rfind("point ", 0) == 0) ++npts;
    if (l.rfind("refl ", 0) == 0) ++nrefl;
    if (l.rfind("pattern ", 0) == 0) {
      std::istringstream s(l.substr(8));
      std::vector<double> v = numbers(s);
      // Index 18 of the pattern record is the reflection capacity. It is needed before allocation,
      // so it is read here and passed over in the second pass.
      maxreflx = int32_t(v[18]);
    }
  }
  // One element more than the number of points is allocated.
  kv_test::allocate_small_arrays(npts + 1, maxreflx, 10, 10);
  kv::Pattern_Controls& c = kv::pat(1);
  kv::Refinement_Arrays& a = kv::arrays();
  auto& P = kv::params();
  Inputs in_;
  // Points and reflections carry no index in the fixture; they are numbered from 1 in the order of
  // their lines, so that order is part of the data.
  int32_t i = 0, r = 0;
  for (const std::string& l : lines) {
    std::istringstream s(l);
    std::string key;
    s >> key;
    if (key == "pattern") {
      const std::vector<double> v = numbers(s);
      // The fields of this record are known by position only. A field inserted in the fixture
      // shifts all later indices, here and in the counting pass above.
      c.Uni = int32_t(v[0]), c.Job = int32_t(v[1]), c.Npr = int32_t(v[2]);
      kv::data().NPTS(1) = int32_t(v[3]);
      kv::data().CONST_STEP(1) = int32_t(v[4]);
      c.Thmin = float(v[5]), c.Step = float(v[6]), c.Wdt = float(v[7]), c.Lambda_Pair(1) = float(v[8]);
      P.Global_Values(kv::GS_Zero, 1) = float(v[9]);
      P.Global_Values(kv::GS_SyCos, 1) = float(v[10]);
      P.Global_Values(kv::GS_SySin, 1) = float(v[11]);
      c.Cos2T_Flag = v[12] != 0;
      c.Dtt1_Total = float(v[13]), c.Dtt2_Total = float(v[14]);
      kv::data().Zero_i(1) = float(v[15]);
      in_.nph = int32_t(v[16]), in_.np = int32_t(v[17]);
      kv::runc().Nph = in_.nph;
      kv::cycle().Bkg_Recompute(1) = v[19] != 0;
    } else if (key == "excl") {
      // Incremented first, so the first excluded range lands at index 1 and Nex stays equal to the
      // number of ranges stored.
      ++c.Nex;
      s >> c.Excl_Low(c.Nex) >> c.Excl_High(c.Nex);
    } else if (key == "phase") {
      const std::vector<double> v = numbers(s);
      const int32_t k = int32_t(v[0]);
      kv::Phase_Pattern_Controls& pp = kv::php(k, 1);
      pp.Irf = int32_t(v[1]), pp.Contrib = int32_t(v[2]);
      kv::NREF(k, 1) = int32_t(v[3]);
      kv::ph(k).Nat = int32_t(v[4]), kv::ph(k).Nvk = int32_t(v[5]), kv::ph(k).Nsym = int32_t(v[6]);
      pp.Cell_Volume(1) = float(v[7]);
      // Three consecutive slots, 95 to 97, take the values at indices 8 to 10 of the record.
      for (int32_t j = 0; j < 3; ++j) P.Phase_Values(k, 95 + j, 1) = float(v[8 + j]);
      in_.chi2(k) = float(v[11]), in_.rb(k) = float(v[12]), in_.rf(k) = float(v[13]), in_.iobs(k) = float(v[14]);
    } else if (key == "rel") {
      const std::vector<double> v = numbers(s);
      kv::PatternReliability& rel = kv::cycle().Reliability(1);
      rel.All.Rp = float(v[0]), rel.All.Rp_B = float(v[1]);
      rel.All.Sum_Yobs = float(v[2]), rel.All.Sum_Ynet = float(v[3]);
      kv::cycle().Nc(1) = int32_t(v[4]);
      rel.Bragg.Residual = float(v[5]), rel.Bragg.Chi2 = float(v[6]), rel.Scor = float(v[7]);
    } else if (key == "global") {
      // This record and the three kinds after it give the slot indices first and the refined
      // parameter number last: "global 2 7" stores 7 in Global_Numbers(2, 1). The same number in
      // several slots ties them to one parameter.
      int32_t j = 0, n = 0;
      s >> j >> n;
      P.Global_Numbers(j, 1) = n;
    } else if (key == "phasenum") {
      int32_t k = 0, j = 0, n = 0;
      s >> k >> j >> n;
      P.Phase_Numbers(k, j, 1) = n;
    } else if (key == "kvecnum") {
      int32_t k = 0, v = 0, m = 0, n = 0;
      s >> k >> v >> m >> n;
      P.Kvec_Numbers(k, v, m) = n;
    } else if (key == "atomnum") {
      int32_t at = 0, j = 0, n = 0;
      s >> at >> j >> n;
      P.Atom_Numbers(at, j) = n;
    } else if (key == "point") {
      ++i;
      float x = 0, y = 0, yc = 0, var = 0;
      int32_t kr = 0;
      s >> x >> y >> yc >> var >> kr;
      a.TXV(i, 1) = x, a.Y(i, 1) = y, a.YC(i, 1) = yc, a.VAR(i, 1) = var, a.KR(i, 1) = kr;
    } else if (key == "refl") {
      ++r;
      int32_t code = 0;
      float h = 0, pos = 0, d = 0;
      s >> code >> h >> pos >> d;
      // Columns 1, 2 and 4 are filled from the record; column 3 is not set here.
      a.IREFS(r, 1) = code, a.REFS(r, 1, 1) = h, a.REFS(r, 2, 1) = pos, a.REFS(r, 4, 1) = d;
    } else if (key == "expect") {
      std::string what;
      s >> what;
      std::vector<double> v = numbers(s);
      // These keys occur once per parameter or phase, so their leading integer moves into the map
      // key. "expect param 3 1 2 0" becomes key "param 3" with the values 1, 2, 0, and the erase
      // makes the remaining values start at index 0. A repeating key missing from this list would
      // keep only its last line.
      if (what == "param" || what == "phasecounts" || what == "indicator" || what == "dof") {
        what += " " + std::to_string(int32_t(v[0]));
        v.erase(v.begin());
      }
      expect[what] = v;
    }
  }
  return in_;
}

// The tolerance is relative for expected values above 1 in size and absolute below: with tol 1e-5,
// a wanted 200 allows 0.002, while a wanted 0.01 allows 0.00001. Expected zeros can thus be
// compared too.
void near_rel(double got, double want, double tol, const std::string& what) {
  EXPECT_NEAR(got, want, tol * std::max(1.0, std::fabs(want))) << what;
}

// Analyses pattern 1 from the state as it stands. The call works on a copy of the inputs, so one
// loaded set can serve several runs. Both texts are always produced and are handed back only where
// a pointer is given.
kv::AnalysisFigures run(const Inputs& in, std::string* listing = nullptr, std::string* rpa = nullptr) {
  std::ostringstream out, r;
  Inputs copy = in;
  kv::AnalysisFigures f =
      kv::Analysis_Of_Refinement(out, &r, 1, copy.nph, copy.np, copy.chi2, copy.rb, copy.rf, copy.iobs);
  if (listing) *listing = out.str();
  if (rpa) *rpa = r.str();
  return f;
}

class AnalysisTest : public kv_test::EngineTest {};

// Every deterministic figure of both fixtures against the numpy transcription.
TEST_F(AnalysisTest, Figures_Match_The_Transcription) {
  for (const char* name : {"cw2", "tof"}) {
    SCOPED_TRACE(name);
    // Declared inside the loop so that no expected value of the first fixture is left to satisfy a
    // lookup for the second.
    Expect e;
    const Inputs in = load(name, e);
    fio::FixedClock clock(Start);
    const kv::AnalysisFigures f = run(in);
    // Phase arrays count from 1 and the expected vectors from 0, hence the index shift here and in
    // the checks below.
    for (int32_t k = 1; k <= in.nph; ++k) near_rel(f.X(k), e["x"][std::size_t(k - 1)], 1e-6, "x");
    near_rel(f.Average_Bragg_R, e["avg"][0], 1e-5, "average Bragg R");
    near_rel(f.Average_RF, e["avg"][1], 1e-5, "average RF");
    for (std::size_t q = 0; q < 4; ++q) near_rel(f.Region_Sums[q], e["regions"][q], 1e-5, "region");
    EXPECT_EQ(f.N_Global, int32_t(e["counts"][0]));
    EXPECT_EQ(f.N_Profile, int32_t(e["counts"][1]));
    EXPECT_EQ(f.N_Intensity, int32_t(e["counts"][2]));
    EXPECT_EQ(f.Preferred_Orientation, e["counts"][3] != 0);
    for (int32_t n = 1; n <= in.np; ++n) {
      const std::vector<double>& v = e["param " + std::to_string(n)];
      EXPECT_EQ(f.Class[std::size_t(n)], int32_t(v[0])) << "class of " << n;
      EXPECT_EQ(f.Appearances[std::size_t(n)], int32_t(v[1])) << "appearances of " << n;
      EXPECT_EQ(f.Other_Kind[std::size_t(n)], int32_t(v[2])) << "other kind of " << n;
    }
    for (std::size_t l = 0; l < 3; ++l) near_rel(f.E[l], e["E"][l], 1e-5, "E(p)");
    EXPECT_EQ(f.N_Counted, int32_t(e["ncount"][0]));
    near_rel(f.First_Position, e["first_last"][0], 1e-6, "first");
    near_rel(f.Last_Position, e["first_last"][1], 1e-6, "last");
    near_rel(f.Mean_Fwhm, e["fwhm"][0], 1e-5, "mean FWHM");
    near_rel(f.Mean_Step, e["fwhm"][1], 1e-5, "mean step");
    for (int32_t k = 1; k <= in.nph; ++k) {
      const std::vector<double>& v = e["phasecounts " + std::to_string(k)];
      EXPECT_EQ(f.Nintdp(k), int32_t(v[0]));
      EXPECT_EQ(f.Nprofp(k), int32_t(v[1]));
      EXPECT_EQ(f.Nref(k), int32_t(v[2]));
      for (int32_t l = 1; l <= 3; ++l) near_rel(f.Enref(k, l), v[std::size_t(2 + l)], 1e-5, "Enref");
      // Looked up with find because a phase may rightly have no indicator; operator[] would insert
      // an empty vector, and reading w[0] from it would be out of bounds. Skipping the phase also
      // skips its dof figures.
      const auto ind = e.find("indicator " + std::to_string(k));
      if (ind == e.end()) continue;
      const std::vector<double>& w = ind->second;
      near_rel(f.Sharp_Position(k), w[0], 1e-6, "sharpest position");
      near_rel(f.Min_Fwhm(k), w[1], 1e-6, "sharpest FWHM");
      near_rel(f.Q(k), w[2], 1e-5, "Q");
      near_rel(f.DQ(k), w[3], 1e-5, "DQ");
      near_rel(f.Delta(k), w[4], 1e-5, "Delta");
      near_rel(f.Dd_d(k), w[5], 1e-5, "Dd/d");
      // Nine numbers in three groups of three, one group per quantity and one entry per level: for
      // l = 2 the checks read d[1], d[4] and d[7].
      const std::vector<double>& d = e["dof " + std::to_string(k)];
      for (int32_t l = 1; l <= 3; ++l) {
        near_rel(f.Dof(k, l), d[std::size_t(l - 1)], 1e-5, "DOF");
        near_rel(f.Chi2_Int(k, l), d[std::size_t(l + 2)], 1e-5, "Chi2 of intensities");
        near_rel(f.Scor_Modified(k, l), d[std::size_t(l + 5)], 1e-5, "modified SCOR");
      }
    }
    // The record holds the selected index first, then three Scott values, then the three expected
    // SCOR values at indices 4 to 6.
    EXPECT_EQ(f.Scott_K, int32_t(e["scott"][0]));
    for (std::size_t l = 0; l < 3; ++l) {
      near_rel(f.Scott[l], e["scott"][1 + l], 1e-5, "Scott");
      near_rel(f.Scor_Expected[l], e["scott"][4 + l], 1e-5, "expected SCOR");
    }
    near_rel(f.Scor_Pawley, e["pawley"][0], 1e-5, "Pawley");
    EXPECT_EQ(f.Warnings, int32_t(e["verdict"][0]));
    EXPECT_EQ(f.Verdict_A, int32_t(e["verdict"][1]));
    EXPECT_EQ(f.Verdict_B, int32_t(e["verdict"][2]));
  }
}

// The simulated residual of eight seeds averages to the exact mean of the Poisson noise
// (about 1.7 % spread per run over some 2,000 points; 2 % is more than three standard errors
// of the mean of eight), and the same clock gives the same draw.
TEST_F(AnalysisTest, Expected_Rp_Follows_The_Counting_Noise) {
  for (const char* name : {"cw2", "tof"}) {
    SCOPED_TRACE(name);
    Expect e;
    const Inputs in = load(name, e);
    fio::FixedClock clock(Start);
    double sum = 0.0;
    // With a spread of 1.7 % per run, the mean of eight has a standard error of 1.7 / sqrt(8),
    // about 0.6 %, so three of them make 1.8 %. Fewer seeds would need a wider tolerance below.
    const int32_t seeds = 8;
    float first = 0;
    for (int32_t s = 0; s < seeds; ++s) {
      const kv::AnalysisFigures f = run(in);
      if (s == 0) first = f.Simulated_Residual;
      sum += double(f.Simulated_Residual);
      // Advanced after the run, so the first draw belongs to Start itself and can be repeated
      // below; without the step all eight runs would give the same draw.
      clock.advance(1.0);
    }
    const double want = e["mean_residual"][0];
    EXPECT_NEAR(sum / seeds, want, 0.02 * want);
    // A second clock set to Start, created while the advanced one still exists; the repeat relies
    // on the newer one being in force.
    fio::FixedClock again(Start);
    EXPECT_EQ(run(in).Simulated_Residual, first);
    const kv::AnalysisFigures f = run(in);
    // The expected Rp is a percentage of the observed sum, which is read from the state that load
    // filled. The clock has not moved, so this run repeats the draw just compared.
    EXPECT_FLOAT_EQ(f.Expected_Rp, 100.0f * f.Simulated_Residual / kv::cycle().Reliability(1).All.Sum_Yobs);
  }
}

// Blank lines are kept and count in the indices used by the tests. A final newline adds no empty
// element, and empty text gives an empty vector.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream s(text);
  for (std::string l; std::getline(s, l);) v.push_back(l);
  return v;
}

// Compares whole lines, so leading blanks, column widths and trailing text all have to match; a
// fragment of a line is not found.
bool has_line(const std::vector<std::string>& lines, const std::string& want) {
  for (const std::string& l : lines)
    if (l == want) return true;
  return false;
}

// The listing of the two-phase pattern: heading, counts, indicators, the distinct-kind
// warning with its verdict, and the .rpa records.
TEST_F(AnalysisTest, Listing_And_Rpa_Records) {
  Expect e;
  const Inputs in = load("cw2", e);
  fio::FixedClock clock(Start);
  std::string text, rpa;
  const kv::AnalysisFigures f = run(in, &text, &rpa);
  const std::vector<std::string> l = split_lines(text);
  // Stops the test before the fixed indices below could read past the end.
  ASSERT_GE(l.size(), 8u);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[2], "       ----------------------------------------------------");
  EXPECT_EQ(l[3], "       -    ANALYSIS OF THE REFINEMENT FOR PATTERN #  1   -");
  for (const char* want :
       {" => GLOBAL INDICATORS:", " => Total number of \"independent\" reflections:    105",
        " =>             Number of global  refined parameters:      8",
        "                Number of profile refined parameters:     10",
        "    Number of intensity-affecting refined parameters:      9",
        "                      at level p=1.00  :  52.6",
        "       1      28.21   0.1037   1.9876  0.00716  3.47995  0.360",
        "     1   71.67       7       7      58   40.70   41.14   41.14",
        "                                          5.81    5.88    5.88",
        "  -> The parameter:    2 appears   2 times", "  -> The parameter:   29 appears   2 times",
        "  -> The number of correlated parameters is :   2",
        " => WARNING!!!  Parameter:    2 -> correlation of distinct kind",
        " => Please, check carefully what are you doing!", " -> SCOR =   2.1130 { Berar'S FORMULA}"})
    EXPECT_TRUE(has_line(l, want)) << want;
  // Phase 3 has Irf 4: no indicator and no table row.
  for (const std::string& line : l) EXPECT_NE(line.rfind("     3 ", 0), 0u) << line;
  const std::vector<std::string> r = split_lines(rpa);
  // Five records for the pattern and one SCOR record for each of phases 1 and 2; phase 3 adds
  // none.
  ASSERT_EQ(r.size(), 7u);
  EXPECT_EQ(r[0].substr(0, 5), "EXRP ");
  EXPECT_EQ(r[1], "REFL   105   52.60   53.03   53.03");
  EXPECT_EQ(r[2], "REFP     8   10    9");
  EXPECT_EQ(r[3].substr(0, 5), "SOLV ");
  EXPECT_EQ(r[4], "SCOR     2.1130");
  EXPECT_EQ(r[5].substr(0, 7), "SCOR1  ");
  EXPECT_EQ(r[6].substr(0, 7), "SCOR2  ");
  (void)f;
}

// A small pattern built by hand: one reflection per phase at chosen positions.
struct Small {
  // The rows of Edge_Cases fill this struct by position, so the order of the fields matters: {1,
  // 3, {...}, 12.0f, 6.0f} sets chi2 to 12 and rb to 6. Rows that stop at the reflections keep
  // chi2 1 and rb 3.
  int32_t nph = 1, npts = 3;
  std::vector<std::pair<int32_t, float>> refl;  // phase, 2theta
  float chi2 = 1.0f, rb = 3.0f;
};

// Fills pattern 1 with values simple enough to work out by hand. All phases get the same volume,
// symmetry count and observed intensity, so two phases share equally, x = 0.5 each.
Inputs small(const Small& s) {
  kv::reset_program_state();
  // Reflection capacity, at least 2 even with an empty list. The same number packs KR below, so
  // the allocation and the packing must change together.
  const int32_t R = int32_t(s.refl.size()) + 2;
  kv_test::allocate_small_arrays(s.npts + 1, R, 10, 10);
  kv_test::make_pattern(1, 20.0f, 0.05f, s.npts);
  kv::Pattern_Controls& c = kv::pat(1);
  c.Lambda_Pair(1) = 1.5f;
  kv::runc().Nph = s.nph;
  kv::Refinement_Arrays& a = kv::arrays();
  for (std::size_t r = 0; r < s.refl.size(); ++r) {
    a.IREFS(int32_t(r) + 1, 1) = kv::irefs_code(s.refl[r].first, 1, 1, 0, 0);
    // All reflections get the same value here, so only their distance decides whether they
    // overlap: 20.03 and 20.05 do, 20.03 and 20.30 do not.
    a.REFS(int32_t(r) + 1, 1, 1) = 0.1f;
    a.REFS(int32_t(r) + 1, 2, 1) = s.refl[r].second;
    a.REFS(int32_t(r) + 1, 4, 1) = 2.0f;
    ++kv::NREF(s.refl[r].first, 1);
  }
  const int32_t n = int32_t(s.refl.size());
  for (int32_t i = 1; i <= s.npts; ++i) {
    // Observed minus calculated is 1 at each point, so three points sum to the 3.00 expected in
    // the four-regions row. The observed sum is 3 x 100 = 300, the value set for Sum_Yobs below;
    // another npts would need that value changed.
    a.Y(i, 1) = a.VAR(i, 1) = 100.0f, a.YC(i, 1) = 99.0f;
    // Packs reflections 1 to n into one integer: with n = 2, R is 4 and the value is 9, which
    // gives back 1 as remainder and 2 as quotient. Zero marks a point without reflections.
    a.KR(i, 1) = n > 0 ? 1 + R * n : 0;
  }
  Inputs in;
  in.nph = s.nph, in.np = 1;
  for (int32_t k = 1; k <= s.nph; ++k) {
    kv::php(k, 1).Contrib = 1;
    kv::ph(k).Nsym = 4;
    kv::php(k, 1).Cell_Volume(1) = 100.0f;
    in.iobs(k) = 100.0f, in.rb(k) = s.rb, in.chi2(k) = 10.0f;
  }
  kv::params().Phase_Numbers(1, 1, 1) = 1;
  kv::PatternReliability& rel = kv::cycle().Reliability(1);
  // The verdict rows steer this pattern value; the per-phase chi2 stays at 10 in all of them.
  rel.Bragg.Chi2 = s.chi2;
  rel.All.Sum_Yobs = rel.All.Sum_Ynet = 300.0f;
  return in;
}

// The effective numbers, the region split, the verdict branches and empty sums, one case a row.
TEST_F(AnalysisTest, Edge_Cases) {
  struct Row {
    const char* what;
    Small s;
    float e1;                          // E(p = 1)
    std::vector<std::string> present;  // lines the listing holds
    std::vector<std::string> absent;
  };
  // The first three rows test E at p = 1 by hand sums: 1 + 1, 1/2 + 1/2 and 0.5 + 0.5. The verdict
  // rows include the exact limit Chi2 = 3, which must not earn the "very good" text. The last row
  // has no reflections, so sums and divisors are empty.
  const std::vector<Row> rows = {
      {"one phase, isolated reflections add 1 each", {1, 3, {{1, 20.03f}, {1, 20.30f}}}, 2.0f, {}, {}},
      {"one phase, two reflections within each other's window add 1/2 each",
       {1, 3, {{1, 20.03f}, {1, 20.05f}}}, 1.0f, {}, {}},
      {"two phases of x = 0.5: an isolated reflection adds 0.5", {2, 3, {{1, 20.03f}, {2, 20.30f}}}, 1.0f, {}, {}},
      {"fewer than 4 points: every point in region 4", {1, 3, {{1, 20.03f}}}, 1.0f,
       {" => Sum(Yiobs-Yical):        0.00       0.00       0.00       3.00 <- Four regions"}, {}},
      {"Chi2 12 with R-Bragg 6", {1, 3, {{1, 20.03f}}, 12.0f, 6.0f}, 1.0f,
       {"  Reduced Chi-square  TOO HIGH, the model is probably good but", "  Try to improve the peak shape model!"},
       {" => Your refinement could still be improved!", " => Your refinement seems to be rather good!"}},
      {"Chi2 exactly 3 with R-Bragg 4: could still be improved", {1, 3, {{1, 20.03f}}, 3.0f, 4.0f}, 1.0f,
       {" => Your refinement could still be improved!"}, {" => Your refinement seems to be very good!"}},
      {"Chi2 0.5: too low", {1, 3, {{1, 20.03f}}, 0.5f, 4.0f}, 1.0f,
       {"  Reduced Chi-square  TOO LOW, probably the standard deviations"}, {}},
      {"R-Bragg 10 with Chi2 2: a bad model or poor statistic", {1, 3, {{1, 20.03f}}, 2.0f, 10.0f}, 1.0f,
       {" => Chi-square is LOW but the HIGH R-Bragg factor can be due to"}, {}},
      {"no counted reflection: zeros, no NaN, no asterisks", {1, 3, {}}, 0.0f,
       {"    The average FWHM is:   0.0000  Fwhm(av)/step =   0.0000",
        "    s (angstroms-1) =>     0.0000    0.0000", " -> SCOR =   0.0000 {Pawley'S FORMULA}"},
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Inputs in = small(row.s);
    fio::FixedClock clock(Start);
    std::string text;
    const kv::AnalysisFigures f = run(in, &text);
    EXPECT_FLOAT_EQ(f.E[0], row.e1);
    const std::vector<std::string> l = split_lines(text);
    for (const std::string& want : row.present) EXPECT_TRUE(has_line(l, want)) << want;
    for (const std::string& no : row.absent) EXPECT_FALSE(has_line(l, no)) << no;
    // Both spellings are searched because formatted and stream output can write it differently.
    // Two adjacent asterisks reveal a number too wide for its field.
    EXPECT_EQ(text.find("NaN"), std::string::npos);
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_EQ(text.find("**"), std::string::npos);
  }
}

// Rpa 0 writes nothing to the .rpa unit; a phase from 10 on overflows the one-digit field of
// its SCOR record, as formatted output does.
TEST_F(AnalysisTest, Rpa_Unit_And_Phase_Field) {
  // Ten phases, of which only the last has a reflection, so the last record written belongs to
  // phase 10.
  Small s{10, 3, {{10, 20.03f}}};
  const Inputs in = small(s);
  fio::FixedClock clock(Start);
  // Has to follow small, which resets the state and would discard the setting.
  kv::runc().Rpa = 0;
  Inputs copy = in;
  kv::Analysis_Of_Refinement(1, copy.nph, copy.np, copy.chi2, copy.rb, copy.rf, copy.iobs);  // no unit open
  std::string text, rpa;
  // Here a stream is passed explicitly, and the records are expected in it although Rpa is still
  // 0.
  run(in, &text, &rpa);
  const std::vector<std::string> r = split_lines(rpa);
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r.back().substr(0, 7), "SCOR*  ");
}

}  // namespace
