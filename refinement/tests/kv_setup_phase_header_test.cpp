// The phase heading and the phase-in-pattern lines of the run conditions: the frame, different
// jobs, integrated observations, the layered-structure and model texts (each test
// independent), the rigid-body banner and conical comments, profile matching with its rule on
// the reflection source, the profile function and orientation lines, the phase data counts
// and the symmetry-file block, and the magnetic domains with the _mdom.hkl head.
#include <gtest/gtest.h>

#include <filesystem>

#include "kv_setup_phase_support.h"
#include "murvlib/prof_finger.h"
#include "refinement/state/kv_setup.h"

namespace kv_test {
namespace {

using kv::ph;
using kv::php;

// Gives each test a named phase 1 in P 1. A test that calls restart() must group the phase again,
// and call contributes() as well if it needs the lines of a pattern.
class PhaseHeaderTest : public PhaseSetupTest {
 protected:
  void SetUp() override {
    PhaseSetupTest::SetUp();
    group_phase(1, "P 1");
    ph(1).Phase_Name = "Phase one";
  }
  // The lines the header wrote to the listing and the summary.
  void run_header() { kv::write_phase_header(1); }
};

TEST_F(PhaseHeaderTest, FrameOfTheHeadingAndPatternLines) {
  restart();
  start(2);
  group_phase(1, "P 1");
  // The name has 78 characters and the heading prints 70, so the closing END must not appear.
  ph(1).Phase_Name = std::string(75, 'n') + "END";
  contributes(1, 1);
  // A phase with zero contribution gets no line for that pattern, so only Pattern# 1 is expected
  // although two patterns exist.
  php(1, 2).Contrib = 0;
  contributes(1, 1);
  php(1, 1).Pref_Dir(1, 1) = 0.0f;
  php(1, 1).Pref_Dir(3, 1) = 1.0f;
  kv::write_phase_header(1);
  const std::vector<std::string> want = {
      " " + std::string(80, '-'),
      " => Phase  No. 1",
      "      " + std::string(70, 'n'),
      " " + std::string(80, '-'),
      " =>-------> Pattern#  1",
      " => Crystal Structure Refinement",
      " => Preferred orientation vector:   0.0000  0.0000  1.0000"};
  EXPECT_EQ(listing(), want);
  // The summary has no heading with the phase number, which is why its model text carries "for
  // phase: 1" and the listing's does not.
  EXPECT_EQ(summary(), (std::vector<std::string>{" =>-------> Pattern#  1",
                                                 " => Crystal Structure Refinement for phase: 1"}));
}

// The pattern has a job and the phase has its own type in Jtyp. When they differ, a notice is
// written and then a text chosen by Jtyp. With {0, 2} the notice stands alone, as that type has no
// text, and with {0, 0} neither is written.
TEST_F(PhaseHeaderTest, DifferentJobAndDataTypeLines) {
  struct Case {
    int32_t job, jtyp;
    std::vector<std::string> lines;
  };
  // The data-type lines are filled with blanks to 80 characters and compared exactly, so the
  // expected texts need the same filling.
  const std::string neutron = kv::setup_detail::padded("    Neutron diffraction data", 80);
  const std::vector<Case> cases = {
      {0, 1, {" => Different job for phase: 1", neutron}},
      {1, 0, {" => Different job for phase: 1", kv::setup_detail::padded("    X-ray diffraction data", 80)}},
      {0, -1, {" => Different job for phase: 1", kv::setup_detail::padded("    Neutron T.O.F. diffraction data", 80)}},
      {0, 4, {" => Different job for phase: 1", kv::setup_detail::padded("    Electron diffraction data", 80)}},
      {0, 2, {" => Different job for phase: 1"}},
      {0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.job) + " " + std::to_string(c.jtyp));
    restart();
    start(1);
    group_phase(1, "P 1", 1);
    contributes(1, 1);
    kv::pat(1).Job = c.job;
    php(1, 1).Jtyp = c.jtyp;
    kv::write_phase_header(1);
    const std::vector<std::string> s = summary();
    // The pattern line comes first and the model text last, with the job lines between. Jbt is 1
    // here, given as the third argument of group_phase, hence the magnetic text.
    std::vector<std::string> want = {" =>-------> Pattern#  1"};
    want.insert(want.end(), c.lines.begin(), c.lines.end());
    want.push_back(" => Magnetic Structure Refinement for phase: 1");
    EXPECT_EQ(s, want);
  }
}

TEST_F(PhaseHeaderTest, IntegratedObservationsAndTheIntegratedPattern) {
  // Str starts at 1 so that the check below can see the header set it back to 0. The call
  // therefore changes the phase controls as well as writing text.
  ph(1).Str = 1;
  php(1, 1).Irf = -4;
  kv::pat(1).Integrated_Flag = true;
  ph(1).Jbt = 2;
  run_header();
  const std::vector<std::string> l = listing();
  EXPECT_TRUE(contains(l, " => Integrated intensities or Flipping Ratios as observations for phase: 1"));
  EXPECT_TRUE(contains(l, "    Partial Structure Factors, Fp=A+iB, read from file"));
  EXPECT_EQ(ph(1).Str, 0);
  // An integrated pattern has no profile-matching, profile-function or orientation lines.
  EXPECT_EQ(l.back(), "    Partial Structure Factors, Fp=A+iB, read from file");
  EXPECT_EQ(summary().back(), "    Partial Structure Factors, Fp=A+iB, read from file");
}

// Each case gives the job and three further controls with the full text expected in both files.
// Comparing whole vectors also fixes the order and catches extra lines.
TEST_F(PhaseHeaderTest, ModelTextsOfEachJob) {
  struct Case {
    int32_t jbt, hel, layer, mag_symmetry;
    std::vector<std::string> out7, out8;  // between the pattern line and the orientation line
  };
  const std::string cm = " => Crystal+Magnetic Structure or Magnetic Form-Factor Refinement";
  const std::string cms = " => Crystal+Magnetic(Spherical) Structure or Magnetic Form-Factor Refinement";
  // The negative jobs -10 and -1 add "(Spherical)" to the text. For 15, the modulated-structure
  // and time-reversal lines go to the listing but not to the summary. In the last case layer,
  // magnetic and helix texts appear together, in that order.
  const std::vector<Case> cases = {
      {15, 0, 0, 1,
       {" => Modulated structure description", cm, " => Time reversal operations used to describe magnetic symmetry"},
       {cm + " for phase: 1"}},
      {-10, 0, 0, 0, {cms}, {cms + " for phase: 1"}},
      {6, 0, 0, 0,
       {" => Structural model: Structure refinement in terms of amplitudes of symmetry modes"},
       {" => Structure refinement in terms of amplitudes of symmetry modes for phase: 1"}},
      {-1, 1, 0, 0,
       {" => Magnetic Structure Refinement (Spherical)", " => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0",
        "    ( -> M3(imag) or Phi(imag) is calculated to satisfy u.v=0 )"},
       {" => Magnetic Structure Refinement (Spherical) for phase: 1",
        " => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0 1"}},
      {1, 2, 2, 0,
       {" => Layered structure along b: y-coordinates in Angstroms trasformed to fractional ",
        " => Magnetic Structure Refinement", " => Multi Helical structure described in real space",
        "    Parameters/atom: Mr, Mi, Chi, Phi, Theta, Phase (Chi & Phase should not be refined simultaneously)",
        "    Fourier coefficients: Sk=1/2 (Mr u + i Mi v) exp{-2pii Phase}",
        "    The angles Chi,Phi,Theta correspond to the orientation of the orthonormal frame (u,v,w)",
        "    The moment amplitudes Mr and Mi should be equal for a circular enveloppe helix"},
       {" => Layered structure along b: y-coordinates in Angstroms trasformed to fractional for phase: 1",
        " => Magnetic Structure Refinement for phase: 1",
        " => Multi Helical structure described in real space: Mr, Mi, Chi, Phi, Theta, Phase  1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jbt);
    restart();
    start(1);
    group_phase(1, "P 1", c.jbt);
    contributes(1, 1);
    ph(1).Hel = c.hel;
    ph(1).Layer_Axis = c.layer;
    ph(1).MAG_SYMMETRY_FLAG = c.mag_symmetry;
    kv::write_phase_header(1);
    std::vector<std::string> l = section(listing(), " =>-------> Pattern#", " => Preferred orientation vector:");
    // section() returns its opening line too, so the pattern line is removed before comparing; it
    // stops ahead of the orientation line.
    l.erase(l.begin());
    EXPECT_EQ(l, c.out7);
    std::vector<std::string> s = summary();
    // The summary has no orientation line, so everything after its pattern line must match.
    s.erase(s.begin());
    EXPECT_EQ(s, c.out8);
  }
}

TEST_F(PhaseHeaderTest, RigidBodyBannerAndConicalComments) {
  ph(1).Jbt = -4;
  run_header();
  std::vector<std::string> l = listing();
  auto at = std::find(l.begin(), l.end(), " => Structural model: Rigid-Body refinement");
  // The checks below step forward from this iterator, and stepping from end() would be undefined,
  // so the test stops here if the heading is absent.
  ASSERT_NE(at, l.end());
  EXPECT_EQ(*(at + 1), "");
  EXPECT_EQ(*(at + 2), "");
  EXPECT_EQ(*(at + 3), " ==>  Rigid Body constraints for phase  1");
  EXPECT_EQ(*(at + 4), "==>   General Rigid-Body-constraints/TLS Subroutine for Rietveld Refinements   <==");
  // For the line under the title only the length is compared, 77 characters.
  EXPECT_EQ((at + 5)->size(), 77u);
  EXPECT_EQ(*(at + 6), "                 See Korvalin Manual for more informations");
  EXPECT_EQ(*(at + 8), "");
  EXPECT_TRUE(contains(summary(), " => Rigid-Body refinement for phase: 1"));

  // A second run with Jbt -5. After restart() the phase has to be grouped and made to contribute
  // again before the header is written.
  restart();
  start(1);
  group_phase(1, "P 1", -5);
  contributes(1, 1);
  kv::write_phase_header(1);
  l = listing();
  at = std::find(l.begin(), l.end(), " => Magnetic model provided by user");
  ASSERT_NE(at, l.end());
  EXPECT_EQ(*(at + 1), " ==> Comments on Magnetic Refinement of phase:  1");
  EXPECT_TRUE((at + 5)->starts_with("  -> ") && (at + 5)->ends_with("PhysRev 126(2),556 (1962)"));
  EXPECT_EQ(*(at + 14), "   It is recommended to generate the reflections using L-1 as ");
  EXPECT_EQ(*(at + 18), "   L=P,A,B,C,F,I,R is the lattice type -> Primitive or Centered)");
  // A line of three blanks and an empty line are different texts here: the first ends the comments
  // and the second follows it.
  EXPECT_EQ(*(at + 19), "   ");
  EXPECT_EQ(*(at + 20), "");
  EXPECT_TRUE(contains(summary(), " => Magnetic model provided by user for phase: 1"));
}

// No pattern is made to contribute, so the listing holds just the four heading lines and an extra
// output line can only be l[4]. Both -11 and 12 give the cluster text, while -1 adds nothing and
// leaves the size at 4.
TEST_F(PhaseHeaderTest, ExtraOutputLineByJvi) {
  const std::vector<std::pair<int32_t, std::string>> cases = {
      {1, " => Schakal File (*.sch) is output for phase: 1"},
      {2, " => STRUPLO File (*.sch) is output for phase: 1"},
      {-11, " => Clusters of overlapped reflections is output for phase: 1"},
      {12, " => Clusters of overlapped reflections is output for phase: 1"},
      {-1, ""}};
  for (const auto& [jvi, text] : cases) {
    restart();
    start(1);
    group_phase(1, "P 1");
    ph(1).More = 1;
    ph(1).Jvi = jvi;
    kv::write_phase_header(1);
    const std::vector<std::string> l = listing();
    if (text.empty()) EXPECT_EQ(l.size(), 4u);
    else EXPECT_EQ(l[4], text);
  }
}

TEST_F(PhaseHeaderTest, ProfileMatchingAndTheReflectionSourceRule) {
  // Set to true beforehand so that the check below shows profile matching switching it off.
  kv::setup().Shift_Conv_Test = true;
  ph(1).Jbt = -2;
  php(1, 1).Irf = 3;
  run_header();
  // Jbt -2 gives the fixed-scale heading and F(H)^2 as the input data. Irf 3 adds the line about
  // partial structure factors.
  std::vector<std::string> l = section(listing(), " => Profile Matching");
  EXPECT_EQ(l[0], " => Profile Matching (fixed scale)");
  EXPECT_EQ(l[1], " => Input data if irf=2: F(H)^2");
  EXPECT_EQ(l[2], " => Reflection list & partial structure factors read from file");
  EXPECT_FALSE(kv::setup().Shift_Conv_Test);

  restart();
  start(1);
  group_phase(1, "P 1", 3);
  contributes(1, 1);
  // Jbt 3 requires Irf 2. The same job with Irf 0 further down stops the run.
  php(1, 1).Irf = 2;
  kv::write_phase_header(1);
  EXPECT_TRUE(contains(listing(), " => Input data if irf=2: Integrated Intensities"));
  EXPECT_TRUE(contains(summary(), " => Profile Matching (variable scale) for phase: 1"));

  restart();
  start(1);
  group_phase(1, "P 1", 3);
  contributes(1, 1);
  php(1, 1).Irf = 0;
  // The callable runs until the program stop, whose text is returned. The two explanatory lines,
  // read back through lines(), have been written by then: one names the phase and the other states
  // the rule.
  EXPECT_EQ(stop_text([] { kv::write_phase_header(1); }), " Illegal JBT and IRF");
  const std::vector<std::string> m = lines();
  ASSERT_GE(m.size(), 2u);
  EXPECT_NE(m[0].find("Illegal JBT and IRF for phase:"), std::string::npos);
  EXPECT_NE(m[1].find("If ABS(JBT)=3 then IRF must be = 2"), std::string::npos);
}

TEST_F(PhaseHeaderTest, ProfileFunctionOfThePhase) {
  // This state is global and may have been filled by another test. Without the reset, the last
  // check of gl_tables_ready could pass although this header had done nothing.
  murv::prof_finger_state.reset();
  // The phase and the pattern get different functions, 7 and 5, so the expected line shows that
  // the phase's own number is printed.
  php(1, 1).Npr = 7;
  kv::pat(1).Npr = 5;
  run_header();
  const std::string line = " => The    7th profile function was selected for phase no.  1";
  EXPECT_TRUE(contains(listing(), line));
  EXPECT_TRUE(contains(summary(), line));
  EXPECT_TRUE(murv::prof_finger_state.gl_tables_ready);

  // Not for |Irf| 4 nor for single-crystal runs.
  for (const auto& [irf, cry] : {std::pair{4, 0}, {0, 4}}) {
    restart();
    start(1);
    group_phase(1, "P 1");
    contributes(1, 1);
    php(1, 1).Npr = 7;
    php(1, 1).Irf = irf;
    kv::runc().Cry = cry;
    kv::write_phase_header(1);
    EXPECT_FALSE(contains(listing(), line));
  }
}

TEST_F(PhaseHeaderTest, PhaseDataCountsAndTheSymmetryFileBlock) {
  ph(1).Nat = 3;
  ph(1).Dis = 2;
  ph(1).Ang = 1;
  // With the symmetry file open, the symmetry information is written there as well as to the
  // listing. The second half of the test does not open it and looks at the listing alone.
  open_sym();
  kv::write_phase_data(1);
  const std::vector<std::string> l = listing();
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], " =>-------> Data for PHASE: 1");
  EXPECT_EQ(l[2], " => Number of atoms:    3");
  EXPECT_EQ(l[3], " => Number of distance  constraints:    2");
  EXPECT_EQ(l[4], " => Number of angle     constraints:    1");
  EXPECT_EQ(l[6], " => Symmetry information on space group: P 1                 ");
  const std::vector<std::string> y = sym_file();
  EXPECT_EQ(y[0], "");
  EXPECT_EQ(y[1], "            --------------------------------");
  EXPECT_EQ(y[2], "            SYMMETRY INFORMATION ON PHASE: 1");
  EXPECT_EQ(y[3], "            --------------------------------");
  EXPECT_EQ(y[4], "");
  EXPECT_EQ(y[6], " => Symmetry information on space group: P 1                 ");
  // The last lines are counted from the end because the length of the symmetry information before
  // them depends on the space group.
  EXPECT_EQ(y[y.size() - 4], "       -------------------------------------------------");
  EXPECT_EQ(y[y.size() - 3], "       INFORMATION ON SITE SYMMETRY OF ATOMS IN PHASE: 1");
  EXPECT_EQ(y[y.size() - 1], "");

  restart();
  start(1);
  // A magnetic phase, Jbt -1, words its constraint lines differently. It prints the distance count
  // even when it is 0, followed by the count for moments.
  group_phase(1, "P 1", -1);
  ph(1).Nat = 2;
  ph(1).Dis = 0;
  ph(1).Mom = 4;
  kv::write_phase_data(1);
  const std::vector<std::string> m = listing();
  EXPECT_EQ(m[3], " => Number   of   distance    constraints:    0");
  EXPECT_EQ(m[4], " => Number of magnetic moment constraints:    4");
}

// ---- magnetic domains

class DomainTest : public PhaseHeaderTest {
 protected:
  // Attaches set 2 to phase 1, so that mixing up set and phase numbers would show. The matrices
  // are diagonal, the identity except for -1 as first element of domain 2. Dom_Code(2, d) is left
  // alone and is expected as 0.0000. The reference lets a test add translations before the header
  // is written.
  kv::Magnetic_Domain_Set& domains(int32_t n, bool chiral) {
    ph(1).Mag_Dom_Set = 2;
    kv::Magnetic_Domain_Set& s = kv::model().Domain_Sets(2);
    s.Num_Dom = n;
    s.Chiral_Dom = chiral;
    for (int32_t d = 1; d <= n; ++d) {
      for (int32_t i = 1; i <= 3; ++i) s.Dom_Matrix(i, i, d) = d == 2 && i == 1 ? -1 : 1;
      s.Dom_Pop(1, d) = 0.5f;
      s.Dom_Pop(2, d) = 0.25f;
      s.Dom_Code(1, d) = 21.0f;
    }
    return s;
  }
  // Call it after run_header(), which writes the file, as the text is taken from unit 30 and the
  // file of that name.
  std::vector<std::string> mdom() { return split_lines(closed_unit_text(30, "job_mdom.hkl")); }
};

TEST_F(DomainTest, ThreeDomainsWithTheFileHead) {
  domains(3, false);
  kv::pat(1).Hkl = 10;
  // The file already exists with other text. As f[0] must be the new title, the header has to
  // replace the old content and not append to it.
  write_text("job_mdom.hkl", "an earlier file\n");
  run_header();
  const std::vector<std::string> l = section(listing(), " => Magnetic Domains", " => Preferred");
  // One title and, for each of three domains, a label and three matrix rows: 1 + 3 * 4 = 13.
  ASSERT_EQ(l.size(), 13u);
  EXPECT_EQ(l[0], " => Magnetic Domains read for phase: 1");
  EXPECT_EQ(l[1], "      Matrix of Magnetic Domain #: 1 -> Population:       0.5000  Code:     21.0000");
  EXPECT_EQ(l[2], std::string(20, ' ') + "   1   0   0");
  EXPECT_EQ(l[5], "      Matrix of Magnetic Domain #: 2 -> Population:       0.5000  Code:     21.0000");
  EXPECT_EQ(l[6], std::string(20, ' ') + "  -1   0   0");
  EXPECT_TRUE(contains(summary(), " => Magnetic Domains read for phase: 1"));
  const std::vector<std::string> f = mdom();
  // Two title lines, 3 * 4 domain lines and a tail of five: a blank line, a rule, the column
  // heads, a rule and the labels. The tail therefore starts at f[14].
  ASSERT_EQ(f.size(), 2u + 12u + 5u);
  EXPECT_EQ(f[0], " => Contributions to the square of Magnetic interaction vector of Magnetic Domains for phase: 1");
  EXPECT_EQ(f[1], " => Calculations displayed only for the first cycle");
  EXPECT_EQ(f[2], l[1]);
  EXPECT_EQ(f[14], "   ");
  EXPECT_EQ(f[15], "  " + std::string(85, '='));
  EXPECT_EQ(f[16], "  = h      k      l      F2mag                  F2-for each domain                    =");
  EXPECT_EQ(f[17], f[15]);
  EXPECT_EQ(f[18], std::string(31, ' ') + "      D: 1      D: 2      D: 3");
  // The label line also stays in the setup state. It is trimmed before comparing, as the stored
  // text may end in blanks.
  EXPECT_EQ(kv::setup().Mdom_Line.trimmed(), f[18]);
}

// A chiral domain prints two populations and two codes. The chirality line takes one place, so the
// first domain label moves to l[2] in the listing and to f[3] in the file.
TEST_F(DomainTest, TwoChiralDomainsWithTranslations) {
  kv::Magnetic_Domain_Set& s = domains(2, true);
  s.Trans_Dom = true;
  // Component 3 of domain 1, so the 0.5 is expected at the end of its third matrix row, f[6]. The
  // file rows carry the translation as a fourth number, but the listing row l[3] does not.
  s.Dom_Trans(3, 1) = 0.5f;
  kv::pat(1).Hkl = 10;
  run_header();
  const std::vector<std::string> l = section(listing(), " => Magnetic Domains", " => Preferred");
  EXPECT_EQ(l[1], "    Chirality domains are included for this phase");
  EXPECT_EQ(
      l[2], "      Matrix of Magnetic Domain #: 1 -> Populations:       0.5000      0.2500  Codes:     21.0000      "
            "0.0000");
  EXPECT_EQ(l[3], std::string(20, ' ') + "   1   0   0");
  const std::vector<std::string> f = mdom();
  EXPECT_EQ(f[2], "  => Chirality domains are included for this phase");
  EXPECT_EQ(f[4], std::string(20, ' ') + "   1   0   0  0.0000");
  EXPECT_EQ(f[6], std::string(20, ' ') + "   0   0   1  0.5000");
  EXPECT_EQ(f[f.size() - 3], "  = h      k      l      F2mag      F2-for each domain + F2-for each chirality domain =");
  // The plain domains are labelled first and their chirality partners after them, ten characters
  // each behind 31 blanks.
  EXPECT_EQ(f.back(), std::string(31, ' ') + "      D: 1      D: 2     Ch: 1     Ch: 2");
}

// Hkl decides about the file alone: with 4 the domains are still listed but job_mdom.hkl is not
// created. The test writes no such file itself, so finding one would mean the header had made it.
TEST_F(DomainTest, NoFileUnlessHklIsTen) {
  domains(3, false);
  kv::pat(1).Hkl = 4;
  run_header();
  EXPECT_TRUE(contains(listing(), " => Magnetic Domains read for phase: 1"));
  EXPECT_FALSE(std::filesystem::exists("job_mdom.hkl"));
}

TEST_F(DomainTest, TwentyFourChiralDomainsKeepTheWholeLabelLine) {
  domains(24, true);
  kv::pat(1).Hkl = 10;
  run_header();
  const std::vector<std::string> f = mdom();
  // 24 domains and their 24 chirality partners give 48 labels of ten characters after 31 blanks,
  // 511 in all. A shorter limit anywhere on the way would cut off the last label, Ch:24.
  EXPECT_EQ(f.back().size(), 31u + 48u * 10u);
  EXPECT_TRUE(f.back().ends_with("     Ch:24"));
}

}  // namespace
}  // namespace kv_test
