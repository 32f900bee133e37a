// The microstructure file: each reflection's breadths, integral breadths, apparent size and
// maximum strain against an independent numpy transcription (tools/gen_mic_fixtures.py, the
// pseudo-Voigt integral breadths by scipy quadrature), the resolution-limited rows, the
// averages of the summary, the satellite indices, and the header of each x variable.
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"
#include "refinement/exports/kv_micro_files.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/tests/kv_cycle_support.h"

namespace {

// The numbers of one reflection: in follows the order noted in load, and want is indexed by the
// enum W.
struct MicCase {
  std::string name;
  std::vector<double> in, want;
};
// In average, element 0 is the count of sizes and 1 their mean; 3 is the count of strains, 4 their
// mean and 5 their spread.
struct MicFixture {
  std::vector<MicCase> cases;
  std::vector<double> average;
};

// Parsed once, on first use, and then shared by the tests as constant data. The order of lines
// matters: a "want" line is added to the latest case, so it has to follow its "case" line.
const MicFixture& fixture() {
  static const MicFixture f = [] {
    MicFixture x;
    std::ifstream in(murv_test::data_path("mic_cases.txt"));
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream s(line);
      std::string tag;
      s >> tag;
      std::vector<double> v;
      if (tag == "case") {
        MicCase c;
        s >> c.name;
        for (double d; s >> d;) c.in.push_back(d);
        x.cases.push_back(c);
      } else if (tag == "want") {
        for (double d; s >> d;) x.cases.back().want.push_back(d);
      } else if (tag == "average") {
        for (double d; s >> d;) x.average.push_back(d);
      }
    }
    return x;
  }();
  return f;
}

// Indices of the values of a "want" line.
enum W { S, HGo, HGi, HLo, HLi, HG2, HL, H, Eta, Limited, BetaG, BetaL, Beta, BetaVo, BetaTch, Size, Strain };

class MicTest : public kv_test::EngineTest {
 protected:
  // The base set-up runs first, and the arrays must be allocated before load can fill a row; 20
  // reflections is the limit for r. Phase 1 is a cubic cell of 5.41.
  void SetUp() override {
    EngineTest::SetUp();
    kv_test::allocate_small_arrays(20, 20, 8, 8);
    kv::runc().Nph = 1;
    kv::Phase_Controls& f = kv::ph(1);
    f.Phase_Name = "Ceria";
    murv::set_crystal_cell({5.41f, 5.41f, 5.41f}, {90.0f, 90.0f, 90.0f}, f.Phase_Cell);
    // The cell parameters are kept in reciprocal form: for right angles the first three are 1/a^2,
    // here 1/29.2681 = 0.03417, not the lengths given to set_crystal_cell above.
    for (int32_t r = kv::PS_Cell_A; r <= kv::PS_Cell_C; ++r) kv::params().Phase_Values(1, r, 1) = 1.0f / (
        5.41f * 5.41f);
    kv_test::make_pattern(1, 10.0f, 0.02f, 10);
    kv::pat(1).Lambda_Pair(1) = 1.54056f;
  }
  // Reflection r of phase 1 from a fixture case.
  void load(int32_t r, const MicCase& c) {
    kv::Refinement_Arrays& a = kv::arrays();
    const auto& v = c.in;  // 2theta d HGo HLo GGI CCI U X Y IG
    // The indices depend on r, so rows can be told apart in the output: r = 1 gives 2 -1 2 and r =
    // 2 gives 3 -2 2.
    a.IREFS(r, 1) = kv::irefs_code(1, 1, 1 + r, -r, 2);
    a.REFS(r, 2, 1) = float(v[0]);
    a.REFS(r, 4, 1) = float(v[1]);
    a.HALFG(r, 1) = float(v[2]);
    a.HALFL(r, 1) = float(v[3]);
    a.GGI(r, 1) = float(v[4]);
    a.CCI(r, 1) = float(v[5]);
    // Total width and mixing are taken from the wanted values and used as input, so the tests
    // compare what is derived from them, not these two numbers themselves.
    a.REFS(r, 1, 1) = float(c.want[H]);
    a.GAM(r, 1) = float(c.want[Eta]);
    auto& pv = kv::params().Phase_Values;
    // These four values belong to the phase, not to the reflection. A later load overwrites them,
    // so a row has to be evaluated before the next case is loaded.
    pv(1, 3, 1) = float(v[6]);
    pv(1, 15, 1) = float(v[7]);
    pv(1, 16, 1) = float(v[8]);
    pv(1, 34, 1) = float(v[9]);
  }
};

TEST_F(MicTest, ReflectionValuesAgainstNumpyAndQuadrature) {
  for (const MicCase& c : fixture().cases) {
    SCOPED_TRACE(c.name);
    load(1, c);
    const kv::MicLine m = kv::mic_reflection_values(1, 1);
    // The relative part suits single precision; the absolute 1e-7 keeps the tolerance above zero
    // when the wanted value is 0.
    auto near = [&](float got, W w) { EXPECT_NEAR(got, c.want[w], 2e-5 * std::fabs(c.want[w]) + 1e-7) << w; };
    EXPECT_EQ(m.resolution_limited, c.want[Limited] != 0);
    for (auto [got, w] : {std::pair{m.s, S}, {m.HGo, HGo}, {m.HGi, HGi}, {m.HLo, HLo}, {m.HLi, HLi}, {m.HG2, HG2},
                          {m.HL, HL}})
      near(got, w);
    // A resolution-limited reflection is compared only up to HL; its integral breadths, size and
    // strain are not looked at.
    if (m.resolution_limited) continue;
    for (auto [got, w] : {std::pair{m.betaG, BetaG}, {m.betaL, BetaL}, {m.beta, Beta}, {m.betaVo, BetaVo},
                          {m.beta_tch, BetaTch}, {m.size, Size}, {m.strain, Strain}})
      near(got, w);
  }
}

// The lines of the file (fixed columns read back), the flags, and the summary's averages.
TEST_F(MicTest, LinesFlagsAndSummary) {
  std::ostringstream out;
  kv::MicSums sums;
  int32_t r = 0;
  for (const MicCase& c : fixture().cases) {
    load(++r, c);
    // Write_Mic_Reflection adds to the sums through its reference arguments, so the running totals
    // go out to locals and are stored back after the checks.
    float sa = sums.sa, se = sums.se, sa2 = sums.sa2, se2 = sums.se2;
    // Preset to -1, a value the writer does not produce, so a flag left unset would show up.
    int32_t fs = -1, fe = -1;
    std::ostringstream one;
    kv::Write_Mic_Reflection(one, 1, r, 1234.5f, 1200.25f, sa, se, sa2, se2, fs, fe);
    const std::string l = one.str();
    SCOPED_TRACE(c.name + ": " + l);
    if (c.want[Limited] != 0) {
      EXPECT_EQ(fs, 1);
      EXPECT_EQ(fe, 1);
      // A limited row is 56 + 24 + 22 characters and a newline. HG2 is the sixth column of eight,
      // hence offset 40; the indices start at 56 and the note at 80.
      ASSERT_EQ(l.size(), 7u * 8 + 4 * 6 + 22 + 1);
      EXPECT_NEAR(std::stod(l.substr(40, 8)), c.want[HG2], 1e-4);
      char hkl[32];
      std::snprintf(hkl, sizeof hkl, "%6d%6d%6d%6d", 1 + r, -r, 2, 0);
      EXPECT_EQ(l.substr(56, 24), hkl);
      EXPECT_EQ(l.substr(80), " <- Resolution limited\n");
    } else {
      // A size of 99999 and a strain of 0 stand for "not available" and raise their flags, which
      // keeps the row out of the matching count below.
      EXPECT_EQ(fs, c.want[Size] == 99999 ? 1 : 0);
      EXPECT_EQ(fe, c.want[Strain] == 0 ? 1 : 0);
      // A full row has 184 characters and a newline. Nine columns of ten end at 90, size and
      // strain follow, the indices start at 110 and 2theta at 130. Breadths are printed times
      // 1000.
      ASSERT_EQ(l.size(), 9u * 10 + 20 + 18 + 2 + 24 + 30 + 1);
      EXPECT_NEAR(std::stod(l.substr(70, 10)), 1000 * c.want[Beta], 1.5e-4);
      EXPECT_NEAR(std::stod(l.substr(90, 10)), c.want[Size], 0.02);
      EXPECT_NEAR(std::stod(l.substr(100, 10)), c.want[Strain], 1.5e-4);
      EXPECT_NEAR(std::stod(l.substr(130, 8)), c.in[0], 1e-4);
      EXPECT_EQ(l.substr(154, 20), "   1234.50   1200.25");
      EXPECT_NEAR(std::stod(l.substr(174, 10)), 1000 * c.want[BetaTch], 1.5e-4);
    }
    out << l;
    sums.sa = sa, sums.se = se, sums.sa2 = sa2, sums.se2 = se2;
    // The counts are kept by the caller, not by the writer: a row counts when its flag is 0,
    // separately for size and strain.
    sums.n_size += fs == 0;
    sums.n_strain += fe == 0;
  }
  const auto& avg = fixture().average;
  EXPECT_EQ(sums.n_size, int32_t(avg[0]));
  EXPECT_EQ(sums.n_strain, int32_t(avg[3]));
  std::ostringstream summary;
  kv::write_mic_summary(summary, sums);
  const std::vector<std::string> s = kv_test::split_lines(summary.str());
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0], "");
  const std::string head = "  Average apparent size   and standard deviation (anisotropy): ";
  ASSERT_EQ(s[1].substr(0, head.size()), head);
  EXPECT_NEAR(std::stod(s[1].substr(head.size(), 9)), avg[1], 0.01);
  // The strain is read at the offset measured on the size line, so both summary lines must keep
  // their numbers in the same columns.
  EXPECT_NEAR(std::stod(s[2].substr(head.size(), 9)), avg[4], 1e-4);
  // The spread of nearly equal strains: single-precision sums of squares hold it to 1e-3.
  EXPECT_NEAR(std::stod(s[2].substr(head.size() + 11, 9)), avg[5], 1e-3);

  // With both counts at zero there is nothing to divide by, and the summary explains this instead
  // of printing averages.
  std::ostringstream none;
  kv::write_mic_summary(none, kv::MicSums{});
  EXPECT_EQ(none.str(),
            "\n  Average apparent size cannot be calculated (no size broadening)! \n"
            "  Possible reasons: (1) The broadening of reflections is resolution limited\n"
            "                    (2) No size parameter has been refined\n"
            "                    (3) The resolution function is not properly given\n"
            "\n  Average apparent strain cannot be calculated! \n"
            "  Possible reasons: (1) The broadening of reflections is resolution limited\n"
            "                    (2) No strain parameter has been refined\n"
            "                    (3) The resolution function is not properly given\n");
}

// A satellite writes its indices with the propagation vector; an energy pattern zeros.
TEST_F(MicTest, SatellitesAndEnergy) {
  const MicCase& c = fixture().cases[1];
  load(1, c);
  kv::ph(1).Nvk = 1;
  kv::arrays().IHKL(1, 1) = 1;
  kv::params().Kvec_Values(1, 1, 1) = 0.5f;
  kv::params().Kvec_Values(1, 1, 3) = 0.25f;
  std::ostringstream out;
  float sa = 0, se = 0, sa2 = 0, se2 = 0;
  int32_t fs = 0, fe = 0;
  kv::Write_Mic_Reflection(out, 1, 1, 1, 1, sa, se, sa2, se2, fs, fe);
  // Row 1 has indices 2 -1 2; adding the vector (0.5, 0, 0.25) gives 2.50 -1.00 2.25 in three
  // columns of six.
  EXPECT_EQ(out.str().substr(110, 18), "  2.50 -1.00  2.25");
  // Back to a fundamental reflection, so that only the change of x unit acts on the next values.
  kv::arrays().IHKL(1, 1) = 0;
  kv::pat(1).Uni = 2;
  const kv::MicLine m = kv::mic_reflection_values(1, 1);
  EXPECT_EQ(m.size, 0.0f);
  EXPECT_EQ(m.strain, 0.0f);
  EXPECT_EQ(m.beta, 0.0f);
  EXPECT_GT(m.betaVo, 0.0f);  // in the pattern's x unit
  std::ostringstream e;
  // The satellite row above may have added to these sums. They restart at 0 so the check below
  // sees the energy row alone, which adds nothing and raises no flag.
  sa = se = 0;
  kv::Write_Mic_Reflection(e, 1, 1, 1, 1, sa, se, sa2, se2, fs, fe);
  EXPECT_EQ(fs + fe, 0);
  EXPECT_EQ(sa + se, 0.0f);
}

TEST_F(MicTest, HeaderOfEachXVariable) {
  kv::front().File_Code(0) = "ceria";
  std::ostringstream out;
  kv::Write_Microstructure_Header(out, 1, 1);
  const std::vector<std::string> l = kv_test::split_lines(out.str());
  ASSERT_EQ(l.size(), 51u);
  for (const std::string& t : l) EXPECT_EQ(t.substr(0, 1), "!");
  EXPECT_EQ(l[0], "!  MICRO-STRUCTURAL ANALYSIS FROM KORVALIN (still under development!)");
  // The phase name fills 30 columns, 5 letters and 25 blanks.
  EXPECT_EQ(l[2], "!  Pattern No:  1 Phase No:   1 Ceria" + std::string(25, ' '));
  // The code and the date at their full declared lengths, blank-padded.
  EXPECT_EQ(l[3].size(), 21u + 512u);
  EXPECT_EQ(l[3].substr(0, 27), "!  Code of PCR-file: ceria ");
  EXPECT_EQ(l[4].size(), 21u + 70u);
  // Both percent signs belong to the file's text; this is a plain string comparison, so "%%" is
  // not an escape here.
  EXPECT_EQ(l[15], "!  Strains are given in %% (x 10000) (Strain= e = 1/2 * beta * d)");
  EXPECT_EQ(l[34], "!      Max-strain (%%) =  1/2 (Beta-strain) * d(hkl) = 1/4 eta(app-strain Stokes-Wilson)");
  EXPECT_EQ(l[50].substr(0, 30), "!    s=1/d     HGo       HGi  ");
  // The full header belongs to the x unit left by the set-up; unit 1 gets a single line saying
  // there is no analysis, and unit 2 gets nothing.
  kv::pat(1).Uni = 1;
  std::ostringstream tof;
  kv::Write_Microstructure_Header(tof, 1, 1);
  EXPECT_EQ(tof.str(), "!   Microstructural analysis not available at present for T.O.F.\n");
  kv::pat(1).Uni = 2;
  std::ostringstream ed;
  kv::Write_Microstructure_Header(ed, 1, 1);
  EXPECT_EQ(ed.str(), "");
}

}  // namespace
