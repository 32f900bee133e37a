// The run set-up's order of steps and the pattern run-conditions listing: stages called in
// order with their early returns, NCY, Ls3 and Ppl set, the choice lists of each item, the
// data-file line, titles, weighting and restraint lines, the parameter-file header and the
// symmetry-file title, and two set-ups in one process.
#include <algorithm>

#include "kv_setup_test_support.h"
#include "murvlib/murv_scattering_tables.h"
#include "murvlib/prof_finger.h"
#include "refinement/state/kv_codes.h"

namespace kv_test {
namespace {

using kv::pat;
using kv::runc;

// Fixture for the whole set-up and its listing routines. Tests that go through Conditions_Of_Run
// prepare a pattern, install the recording stages if they want to see the calls, run, and then
// read the listing; the others call a single listing routine directly.
class ConditionsTest : public SetupTest {
 protected:
  // One X-ray pattern read from a small free-format file and one phase of two atoms.
  void xray_run() {
    start(1);
    // The count of 41 points reappears as the expected NPTS in the step-order test, so the two
    // numbers have to change together.
    write_free_data("pat1.dat", 10.0f, 0.05f, 41);
    pat(1).Job = 0;
    pat(1).Ins = 0;
    pat(1).Nba = 0;
    pat(1).Bkpos = 40.0f;
    // This wavelength also decides the expected Anom_Col: radiation_index gives 3 for 1.5406 with
    // an X-ray job.
    pat(1).Lambda_Pair(1) = 1.5406f;
    pat(1).Lambda_Pair(2) = 1.5444f;
    kv::ph(1).Nat = 2;
    kv::ph(1).Jbt = 0;
    kv::php(1, 1).Contrib = 1;
  }
  std::vector<std::string> run_setup() {
    kv::Conditions_Of_Run();
    return listing();
  }
  // The position of the first line that begins with text, or npos.
  static std::size_t at(const std::vector<std::string>& lines, const std::string& text) {
    // rfind with start position 0 can only match at the beginning of the line, so this is a prefix
    // test. The first match wins; a heading that is repeated later counts at its earliest place.
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind(text, 0) == 0) return i;
    return std::string::npos;
  }
};

// The order is checked in two ways: calls holds the stages in the order they ran, and the headings
// must stand in the listing in the same sequence as in the array below.
TEST_F(ConditionsTest, StepsRunInTheirOrderAndTheTablesAreReleased) {
  xray_run();
  // The recording stages have to be in place before the run, because the set-up reaches its stages
  // through setup_stages().
  record_stages();
  const std::vector<std::string> out = run_setup();
  const std::vector<std::string> want = {"header(1)", "data(1)", "atoms(1)", "composition(1)", "profile(1,1)",
                                         "constraints(1)", "reflections(1,1)", "limits", "checks", "modes"};
  EXPECT_EQ(calls, want);
  const char* order[] = {" => DAT file code: pat1 ",
                         " ==> CONDITIONS OF THIS RUN FOR PATTERN No.:  1",
                         " => Global Refinement of X-ray powder diffraction data",
                         " ==> INPUT/OUTPUT OPTIONS:",
                         " => Data supplied in free format for pattern:  1",
                         " => Number of cycles:    5",
                         " => Excluded regions for Pattern#  1",
                         " => Number of Least-Squares parameters varied:",
                         " =>------->  PATTERN number:  1",
                         " => Background parameters and codes ==>",
                         " ==> Angular range, step and number of points:"};
  std::size_t last = 0;
  for (const char* line : order) {
    const std::size_t i = at(out, line);
    // This has to stop the test at once. npos is the largest possible position, so a missing line
    // would pass the comparison below and then make the lines after it fail for no reason of their
    // own.
    ASSERT_NE(i, std::string::npos) << line;
    EXPECT_GE(i, last) << line;
    last = i;
  }
  EXPECT_EQ(kv::setup().Anom_Col(1), 3);
  // A set-up that runs to its end releases the scattering tables. The calculation job in the next
  // test returns earlier and still has them.
  EXPECT_FALSE(murv::scattering_tables_state.Element_Table.allocated());
  EXPECT_FALSE(murv::scattering_tables_state.Xray_Form_Table.allocated());
  EXPECT_EQ(kv::data().NPTS(1), 41);
  EXPECT_FLOAT_EQ(kv::arrays().BK(1, 1), 0.0f);  // a zero polynomial
}

// A calculation job has no data to read, so the points come from the limits, and the set-up
// returns once the limits stage is done; neither the checks nor the modes follow.
TEST_F(ConditionsTest, CalculationJobEndsAfterTheLimitsWithTablesKept) {
  start(1);
  pat(1).Job = 2;
  pat(1).Thmin = 10.0f, pat(1).Step = 0.02f, pat(1).Thmax = 20.0f;
  record_stages();
  const std::vector<std::string> out = run_setup();
  // back() on an empty vector is undefined, so the test must not go on when no stage was called.
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "limits");
  EXPECT_TRUE(murv::scattering_tables_state.Element_Table.allocated());
  // The count of 5 cycles that the refinement run lists is forced down to 1 for a pure
  // calculation.
  EXPECT_TRUE(contains(out, " => Number of cycles:    1"));
  EXPECT_TRUE(contains(out, " => Pattern calculation, X-ray"));
  EXPECT_EQ(at(out, " ==> Angular range"), std::string::npos);  // no data read, no range listed
  // Both ends count: (20 - 10) / 0.02 + 1 = 501 points, the last of them at 20.
  EXPECT_EQ(kv::data().NPTS(1), 501);
  EXPECT_FLOAT_EQ(kv::arrays().TXV(501, 1), 20.0f);
  EXPECT_EQ(kv::setup().Anom_Col(1), 3);
}

// Codes are decoded a second time after the reflections stage. The stage is used here to spoil a
// code between the two decodings, so the first succeeds and the second fails.
TEST_F(ConditionsTest, CodeErrorOfTheSecondDecodingEndsAfterTheReflections) {
  xray_run();
  record_stages();
  // Assigned after record_stages, so that it takes the place of the recorder for this one stage.
  // It still records its call, under a name without indices.
  kv::setup_stages().Phase_Reflections = [this](int32_t, int32_t) {
    calls.push_back("reflections");
    // A code carries the parameter number times ten plus a multiplier. If MaxPARAM were 100, the
    // code would be 1051 and stand for parameter 105, five more than there is room for.
    code(-12) = 10.0f * float(kv::dims().MaxPARAM + 5) + 1.0f;  // a parameter number past MaxPARAM
  };
  run_setup();
  // Being the last entry, it also proves that the limits, checks and modes stages did not run
  // after the error.
  EXPECT_EQ(calls.back(), "reflections");
  EXPECT_TRUE(contains(lines(), kv::message_line_text(" => W A R N I N G : error after modifying codes! ",
                                                      kv::MessageForm::Window_Area)));
  // The error code stays set after the early return, so a caller can tell this end from a normal
  // one.
  EXPECT_NE(murv::findfmt_error_code, 0);
}

// Two decisions are covered. Atoms are read when Nat is above 0, except for Jbt = -3, which skips
// them even with 4 atoms. The composition follows for Jbt 0 and -4 but not for 1 and 2. Jdi = 2
// with Jbt = -4 puts the multiple cell between atoms and composition.
TEST_F(ConditionsTest, PhaseStepsFollowTheJobAndTheAtoms) {
  struct Case {
    int32_t jbt, nat, jdi;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {0, 2, 0, {"header(1)", "data(1)", "atoms(1)", "composition(1)", "constraints(1)"}},
      {2, 2, 0, {"header(1)", "data(1)", "atoms(1)", "constraints(1)"}},
      {2, 0, 0, {"header(1)", "data(1)", "constraints(1)"}},
      {-3, 4, 0, {"header(1)", "data(1)", "constraints(1)"}},
      {-4, 3, 2, {"header(1)", "data(1)", "atoms(1)", "multiple_cell(1)", "composition(1)", "constraints(1)"}},
      {1, 3, 0, {"header(1)", "data(1)", "atoms(1)", "constraints(1)"}},
  };
  for (const Case& c : cases) {
    restart();
    // calls belongs to the fixture and lives through the loop, so it is emptied for each case;
    // otherwise the stages of the previous case would still head the list.
    calls.clear();
    start(1);
    pat(1).Job = 3;  // no data file; the set-up ends after the limits
    pat(1).Thmin = 10.0f, pat(1).Step = 1.0f, pat(1).Thmax = 20.0f;
    kv::ph(1).Jbt = c.jbt, kv::ph(1).Nat = c.nat, kv::ph(1).Jdi = c.jdi;
    record_stages();
    // These two stages are emptied after record_stages has set them, which keeps their names out
    // of calls and leaves only the steps of the phase to compare. It also shows that the set-up
    // accepts a stage that is not assigned.
    kv::setup_stages().Phase_Reflections = nullptr;
    kv::setup_stages().Limits_And_Names = nullptr;
    kv::Conditions_Of_Run();
    EXPECT_EQ(calls, c.want) << "Jbt " << c.jbt << " Nat " << c.nat;
  }
}

// Jobs 2 and -3 only calculate and Cry 2 and 3 search, so NCY goes from 5 to 1 for them. The line
// with the convergence limit disappears for the two searches alone; a calculation still lists it.
// Cry = 1 keeps both its cycles and the limit.
TEST_F(ConditionsTest, CyclesAreForcedForCalculationsAndSearches) {
  struct Case {
    int32_t job, cry, ncy;
    bool eps;
  };
  const Case cases[] = {{0, 0, 5, true}, {1, 0, 5, true}, {4, 0, 5, true}, {2, 0, 1, true},
                        {-3, 0, 1, true}, {0, 2, 1, false}, {1, 3, 1, false}, {0, 1, 5, true}};
  for (const Case& c : cases) {
    restart();
    start(1);
    pat(1).Job = c.job;
    runc().Cry = c.cry;
    // Set for each case, so that a missing EPS line is due to Cry and not to an unset value.
    runc().Eps = 0.1f;
    kv::write_cycle_conditions();
    const std::vector<std::string> out = listing();
    EXPECT_EQ(runc().NCY, c.ncy) << c.job << " " << c.cry;
    EXPECT_EQ(contains(out, " => EPS-value for convergence:    0.1"), c.eps);
    if (c.cry != 0) {
      // With Cry different from zero, the relaxation factors are expected as the third line of the
      // listing; for Cry = 0 their place is not checked.
      EXPECT_EQ(out[2], " => Relaxation factors ==>    for coordinates:  1.00");
    }
  }
}

// The search has its own stage, chosen by Cry: 2 calls "montecarlo" and 3 calls "annealing". It
// must be the first stage of the run, ahead of the phase headers.
TEST_F(ConditionsTest, SearchCountsComeBeforeTheOptions) {
  for (int32_t cry : {2, 3}) {
    restart();
    calls.clear();
    start(1);
    runc().Cry = cry;
    pat(1).Integrated_Flag = true;  // no data to read
    record_stages();
    kv::Conditions_Of_Run();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), cry == 2 ? "montecarlo" : "annealing");
    const std::vector<std::string> out = listing();
    EXPECT_TRUE(contains(out, " => Number of cycles:    1"));
    // A search run lists the run-wide options only, and no title on the listing.
    EXPECT_EQ(at(out, " => Title:"), std::string::npos);
  }
}

// ---- the choice lists ------------------------------------------------------------------------

struct Choice {
  // Shown when a check fails. The test of the output options also compares it with two row names
  // to make extra checks, so renaming "ins -5" or "ls3 one phase" would silently drop them.
  const char* what;
  // Runs after the common values of the loop have been set and so may override them. It works on
  // the global state of the run, not on a copy.
  std::function<void()> set;
  std::vector<std::string> present;
  // Lines that must not show up. Together with present this pins down a choice from both sides, so
  // a routine that printed several alternatives at once would fail.
  std::vector<std::string> absent;
};

// Some lines are written from a buffer of 132 characters and keep their trailing blanks in the
// listing. The expected text is padded to the same length, as the comparison would otherwise fail
// on blanks alone.
std::string job_buffer(const char* text) { return kv::setup_detail::padded(text, 132); }

// One row for each choice of job, geometry, abscissa, orientation model, weighting and profile.
// Several choices depend on two settings: Iwg 1, 2 and 3 list other texts with Integrated_Flag,
// and Npr 7 lists another text for time-of-flight data, Uni = 1.
TEST_F(ConditionsTest, PatternConditionsChoiceLists) {
  const Choice cases[] = {
      {"job 0 energy", [] { pat(1).Uni = 2; },
       {job_buffer(" => Global Refinement of X-ray powder diffraction data"),
        job_buffer(" => Energy Dispersive X-ray data"),
        " => Abcisa variable is Energy in Kev"}, {}},
      {"job 0 integrated", [] { pat(1).Integrated_Flag = true; },
       {job_buffer(" => Refinement/Calculation of X-ray integrated intensity data (Laue or Monochromatic)")},
       {" => Asymmetry correction as in J.Appl.Cryst. 26,128(1993)"}},
      {"job -1", [] { pat(1).Job = -1, pat(1).Uni = 1; },
       {job_buffer(" => Global Refinement of neutron powder data "), job_buffer(" => Neutron Time-Of-Flight data"),
        " => Abcisa variable is T.O.F. in microsecs"},
       {"    Bragg-Brentano(X-rays) or Debye-Scherrer geometry(Neutrons)"}},
      {"job 4", [] { pat(1).Job = 4; }, {job_buffer(" => Global Refinement of Electron diffraction data ")}, {}},
      {"job -4", [] { pat(1).Job = -4; },
       {job_buffer(" => Calculation of Electron Diffraction structure factors")}, {}},
      {"job 3", [] { pat(1).Job = 3; }, {" => Pattern calculation, Neutrons"}, {" => Pattern calculation, X-ray"}},
      {"ilo -1", [] { pat(1).Ilo = -1; }, {"    Lorentz-Polarisation not applied: profile LP-corrected"}, {}},
      {"ilo 1", [] { pat(1).Ilo = 1; }, {"    Flat plate with PSD"}, {}},
      {"ilo 2", [] { pat(1).Ilo = 2; }, {"    Transmission Geometry (Flat Sample)"}, {}},
      {"ilo -2", [] { pat(1).Ilo = -2; }, {"    Debye-Scherrer Geometry (X-rays)"}, {}},
      {"ilo 3", [] { pat(1).Ilo = 3; }, {"    Synchrotron Debye-Scherrer Geometry"}, {}},
      {"uni 3", [] { pat(1).Uni = 3; }, {" => Abcisa variable is Q in recipr. Angstr"}, {}},
      {"uni 4", [] { pat(1).Uni = 4; }, {" => Abcisa variable is S in recipr. Angstr"}, {}},
      {"nor 1", [] { pat(1).Nor = 1; }, {" => March-Dollase model for preferred orientation"}, {}},
      {"nor 2", [] { pat(1).Nor = 2; }, {" => Multi-axial March-Dollase model for preferred orientation"}, {}},
      {"nor 3", [] { pat(1).Nor = 3; }, {" => Multi-axial March-Dollase-Wright model for preferred orientation"}, {}},
      {"iwg 0", [] { pat(1).Iwg = 0; }, {" => Conventional weights: w=1.0/Variance(yobs)"}, {}},
      {"iwg 5", [] { pat(1).Iwg = 5; }, {" => Conventional weights: w=1.0/Variance(yobs)"}, {}},
      {"iwg 1", [] { pat(1).Iwg = 1; }, {" => Maximum Likelihood weighting scheme ( w=1/(calculated variance) )"}, {}},
      {"iwg 1 int", [] { pat(1).Iwg = 1, pat(1).Integrated_Flag = true; },
       {" => Same weights for all reflections will be applied, using average variance"}, {}},
      {"iwg 2", [] { pat(1).Iwg = 2; }, {" => Unit weights will be applied"}, {}},
      {"iwg 2 int", [] { pat(1).Iwg = 2, pat(1).Integrated_Flag = true; },
       {" => Modified weights: w(H)=1.0/(Variance(GobsH)+0.2*(GobsH+2GcalH)/3)"}, {}},
      {"iwg 3", [] { pat(1).Iwg = 3; },
       {" => SHELX-like weights: w = 1 / [ variance(yobs) + (a*P)^2 + b*P + d ]",
        "    with P = f*max(0,yobs)+(1-f)*ycal", "",
        "    User=gigen weighting coefficients:   a        b        d        f",
        std::string("    WGHT                            ") + "   0.1000   0.2000   0.4000   0.6000"},
       {}},
      {"iwg 3 int", [] { pat(1).Iwg = 3, pat(1).Integrated_Flag = true; },
       {"    q=1-exp[c*(sin(theta)/lambda)^2] if c is negative",
        "    User=gigen weighting coefficients:   a        b        c        d        e        f",
        std::string("    WGHT                            ") + "   0.1000   0.2000   0.3000   0.4000   0.5000   0.6000"},
       {}},
      {"npr 4", [] { pat(1).Npr = 4; }, {" => The    4th default profile function was selected",
                                         "      pV(x) = ETA*L(x)+(1-ETA)*G(x)"}, {}},
      {"npr 6", [] { pat(1).Npr = 6; }, {"                m=m0+100*X/2theta+10000*Y/2theta**2 "}, {}},
      {"npr 7 tof", [] { pat(1).Npr = 7, pat(1).Uni = 1; },
       {" => T-C-H Pseudo-Voigt function for Time-of-flight",
        "    This function is supposedly appropriate for pulse-shaping TOF machines "},
       {"    divergence as formulated by: "}},
      {"npr 7", [] { pat(1).Npr = 7; }, {" => T-C-H Pseudo-Voigt function ", "    divergence as formulated by: "}, {}},
      {"npr 8", [] { pat(1).Npr = 8; }, {" => Numerical profile provided by user in file GLOBAL.SHP"}, {}},
      {"npr 10", [] { pat(1).Npr = 10; }, {" => T.O.F Profile Function #1 "}, {}},
      {"npr 11", [] { pat(1).Npr = 11; }, {"   N ={Hl*((pi-a)*ETAl+a)+Hr*((pi-a)*ETAr+a)}; a=sqrt(pi/Ln2)"}, {}},
      {"npr 12", [] { pat(1).Npr = 12; }, {" => Pseudo-Voigt function (ETA variable)", "    and using the method of:"},
       {}},
      {"npr 13", [] { pat(1).Npr = 13; }, {"    Omega(DT) =  (1+delta(t)*R) <*> TCH-Pseudo-Voigt  "}, {}},
      {"cor", [] { pat(1).Cor = 1; }, {" => Intensities corrections in file *.cor"}, {}},
  };
  for (const Choice& c : cases) {
    restart();
    start(1);
    // A common starting point, so that a row needs to name only the setting it is about.
    pat(1).Job = 0, pat(1).Npr = 5, pat(1).Iwg = 0;
    // Six different numbers make the columns recognisable. The ordinary Iwg 3 line shows 0.1, 0.2,
    // 0.4 and 0.6, that is a, b, d and f; the one for integrated data shows the full set from a to
    // f.
    kv::arrays().WGHT(1) = kv::WeightingRecord{false, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    // Written for each row, though only the last one, with Cor = 1, asks for intensity
    // corrections.
    write_text("job.cor", "title\n");
    c.set();
    // Npr is known only after the row has been applied, so the profile file for Npr 8 cannot be
    // written any earlier than here, and it must exist before the listing call.
    if (pat(1).Npr == 8) write_text("job.shp", "profile\n1 0\n0.0\n");
    kv::write_pattern_conditions(1);
    const std::vector<std::string> out = listing();
    for (const std::string& l : c.present) EXPECT_TRUE(contains(out, l)) << c.what << ": " << l;
    for (const std::string& l : c.absent) EXPECT_FALSE(contains(out, l)) << c.what << ": " << l;
  }
}

// The heading of the pattern is written before the job is examined, so it is already in the
// listing when the run stops on job 5.
TEST_F(ConditionsTest, InvalidJobStopsAfterItsLines) {
  start(1);
  pat(1).Job = 5;
  EXPECT_EQ(stop_text([] { kv::write_pattern_conditions(1); }), " Invalid JOBTYP");
  EXPECT_TRUE(contains(listing(), " ==> CONDITIONS OF THIS RUN FOR PATTERN No.:  1"));
}

TEST_F(ConditionsTest, QuadratureTablesAreFilledOnceForProfileSeven) {
  start(1);
  // The tables and their flag live for the whole process, and an earlier test may have filled
  // them. After the reset, a true flag can only come from the call below.
  murv::prof_finger_state.reset();
  pat(1).Npr = 7, pat(1).Uni = 1;
  kv::write_pattern_conditions(1);
  EXPECT_TRUE(murv::prof_finger_state.gl_tables_ready);
}

TEST_F(ConditionsTest, OutputOptionsAndInstrumentChoiceLists) {
  // Several rows come in pairs around a condition. The correlation matrix is listed with 2 refined
  // parameters but not with 1, the merged reflection list with two phases but not with one, and
  // the Hewat correction with a muR of 0.8 but not with 0.
  const Choice cases[] = {
      {"ins -4", [] { pat(1).Ins = -4; }, {" => Data in BNBL(Synchrotron) format for pattern:  1"}, {}},
      {"ins 4", [] { pat(1).Ins = 4; },
       {" => Data in BNBL(Synchrotron) format for pattern:  1", " => Cos(Monochromator angle)=   0.9100",
        " => Polarization=   0.5000"}, {}},
      {"ins 12", [] { pat(1).Ins = 12; }, {" => Data read from GSAS file for pattern:  1"}, {}},
      {"ins -5", [] { pat(1).Ins = -5; }, {}, {" => Invalid instr parameter for pattern:  1"}},
      {"outputs", [] { pat(1).Ipr = 1, pat(1).Ppl = 3, pat(1).Prf = 1, pat(1).Ioc = 1, pat(1).Ls1 = 1; },
       {" => Output Obs and Calc intensities on last cycle", " => Difference curve in file *.bac ",
        " => Generate file *.PRF for plot", " => Output Integrated Intensities", " => Print reflection list"}, {}},
      {"ppl 2", [] { pat(1).Ppl = 2; }, {" => Generate bacground file *.bac"}, {}},
      {"ls3 one phase", [] { pat(1).Ls3 = 1; }, {}, {" => Print merged reflection list"}},
      {"ls3 two phases", [] { pat(1).Ls3 = 1, runc().Nph = 2; }, {" => Print merged reflection list"}, {}},
      {"ls2 1", [] { pat(1).Ls2 = 1; }, {" => Print corrected data"}, {}},
      {"ls2 -4", [] { pat(1).Ls2 = -4; }, {" => Plot pattern at each cycle"}, {}},
      {"matrix", [] { runc().Mat = 1, runc().Pcr = 1, kv::codes().Refined_Count = 2; },
       {" => Output Correlation Matrix", " => Generate new input file *.PCR"}, {}},
      {"matrix one parameter", [] { runc().Mat = 1, kv::codes().Refined_Count = 1; }, {},
       {" => Output Correlation Matrix"}},
      {"tof", [] { pat(1).Uni = 1, pat(1).Iabscor = 3; }, {" => Absorption correction type: 3"},
       {" => Alpha2/Alpha1 ratio:   0.5000"}},
      {"cw", [] { pat(1).Ratio_Negative_Flag = 1; },
       {" => Wavelengths:  1.54060 1.54440", " => Alpha2/Alpha1 ratio:   0.5000",
        " => Different U,V,W parameters for Lambda(2) will be read", " => Cos(Monochromator angle)=   0.9100",
        " => Asymmetry correction for angles lower than   60.000 degrees",
        " => Absorption correction (AC), muR-eff =   0.8000  0.0000", " => Base of peaks: 2.0*HW*    7.50"},
       {" => Polarization=   0.5000"}},
      {"iabscor 1", [] { pat(1).Iabscor = 1; }, {" => AC : Transmission geometry (STOE)"}, {}},
      {"iabscor 2", [] { pat(1).Iabscor = 2; }, {" => AC : Cylinder Debye-Scherrer (Hewat formula)"}, {}},
      {"iabscor 4", [] { pat(1).Iabscor = 4; },
       {" => AC : Cylinder Debye-Scherrer (Lobanov & Alte da Veiga formula)"}, {}},
      {"iabscor 2 no muR", [] { pat(1).Iabscor = 2, pat(1).MuR_Pair(1) = 0.0f; }, {},
       {" => AC : Cylinder Debye-Scherrer (Hewat formula)"}},
  };
  for (const Choice& c : cases) {
    restart();
    start(1);
    // Nonzero values for the instrument lines, set before the row is applied. Rows can then show
    // that a line depends on a choice: the same polarization of 0.5 is listed for Ins 4 and left
    // out for the "cw" row.
    pat(1).Lambda_Pair(1) = 1.5406f, pat(1).Lambda_Pair(2) = 1.5444f, pat(1).Lambda_Weight(2) = 0.5f;
    pat(1).Cthm = 0.91f, pat(1).Rpolarz = 0.5f, pat(1).AsyLim = 60.0f, pat(1).MuR_Pair(1) = 0.8f, pat(1).Wdt = 7.5f;
    c.set();
    kv::write_output_options();
    const std::vector<std::string> sum = summary(), out = listing();
    // Some of these lines go to the summary and not to the listing, so either place will do. The
    // absent lines are looked for in the listing only.
    for (const std::string& l : c.present) EXPECT_TRUE(contains(out, l) || contains(sum, l)) << c.what << ": " << l;
    for (const std::string& l : c.absent) EXPECT_FALSE(contains(out, l)) << c.what << ": " << l;
    // The message about an invalid instrument number belongs to the summary alone: the row itself
    // demands that the listing does not have it, and this check finds it in the summary.
    if (std::string(c.what) == "ins -5") {
      EXPECT_TRUE(contains(sum, " => Invalid instr parameter for pattern:  1"));
    }
    if (std::string(c.what) == "ls3 one phase") {
      // Besides leaving out the line, the routine resets the option: with a single phase there is
      // nothing to merge, and later code finds Ls3 = 0.
      EXPECT_EQ(pat(1).Ls3, 0);
    }
  }
}

// Ipr is set on purpose: it is an option of the pattern, and with Cry = 1 the listing has to
// consist of the run-wide line alone.
TEST_F(ConditionsTest, CryOneListsTheRunWideOptionsOnly) {
  start(1);
  runc().Cry = 1, runc().Pcr = 1;
  pat(1).Ipr = 1;
  kv::write_output_options();
  EXPECT_EQ(listing(), (std::vector<std::string>{" => Generate new input file *.PCR"}));
}

// ---- data-file line, titles --------------------------------------------------------------------

TEST_F(ConditionsTest, DataFileLineKeepsLongNamesWhole) {
  // The three names cover a short one, one that fills the field exactly and one that is too long.
  // With its extension the second has 16 + 4 = 20 characters; after the 19 characters of the label
  // it ends at column 39. The first has no extension set and is listed bare.
  start(3);
  kv::front().File_Code(1) = "short";
  kv::front().File_Code(2) = "abcdefghijklmnop";
  kv::front().Data_File_Ext(2) = ".dat";
  kv::front().File_Code(3) = "averylongfoldername_x/pbso4_neutron_2023_run5";
  kv::front().Data_File_Ext(3) = ".dat";
  pat(1).W_PAT = 0.75f, pat(2).W_PAT = 0.25f, pat(3).W_PAT = 1.0f;
  for (int32_t p = 1; p <= 3; ++p) kv::write_data_file_line(p);
  const std::vector<std::string> out = listing(), sum = summary();
  ASSERT_EQ(out.size(), 3u);
  // Up to 20 characters the contribution stands at column 40; a longer name pushes it on.
  EXPECT_EQ(out[0], job_buffer(" => DAT file code: short                -> Relative contribution: 0.7500"));
  EXPECT_EQ(out[1], job_buffer(" => DAT file code: abcdefghijklmnop.dat -> Relative contribution: 0.2500"));
  EXPECT_EQ(out[2], job_buffer(" => DAT file code: averylongfoldername_x/pbso4_neutron_2023_run5.dat -> Relative contribution: 1.0000"));
  // The same lines go to both outputs, blanks included.
  EXPECT_EQ(sum, out);
}

// The prefix counts only in capitals and at the start of the title, so "Comm is kept" stays whole.
// What follows COMM is kept as it is, even without a blank between.
TEST_F(ConditionsTest, CommTitlesLoseTheirFirstFourLetters) {
  start(1);
  runc().Pcr_Title = "COMMPbSO4 at 295 K";
  EXPECT_EQ(kv::listed_title(), "PbSO4 at 295 K");
  runc().Pcr_Title = "Comm is kept";
  EXPECT_EQ(kv::listed_title(), "Comm is kept");
}

// Called twice on one listing. With no regions the call still gives its four frame lines: a blank,
// the heading, the column names and a blank. With two regions it gives six, the limits standing
// before the closing blank.
TEST_F(ConditionsTest, ExcludedRegionsListHeadingsWithoutRegions) {
  start(1);
  kv::write_excluded_regions(1);
  pat(1).Nex = 2;
  pat(1).Excl_Low(1) = 0.0f, pat(1).Excl_High(1) = 10.0f, pat(1).Excl_Low(2) = 150.5f, pat(1).Excl_High(2) = 180.0f;
  kv::write_excluded_regions(1);
  EXPECT_EQ(listing(), (std::vector<std::string>{"", " => Excluded regions for Pattern#  1", "    From     to", "", "",
                                                 " => Excluded regions for Pattern#  1", "    From     to",
                                                 "      0.0000     10.0000", "    150.5000    180.0000", ""}));
}

// ---- restraints, headers -------------------------------------------------------------------------

TEST_F(ConditionsTest, LinearRestraintsWithTheArrow) {
  start(1);
  runc().NLI = 2;
  kv::Linear_Restraint& a = runc().Linear_Restraints(1);
  // LR_Nterm says how many coefficient and parameter pairs are listed. The sign stays with the
  // coefficient and the terms are joined by a plus, so -1 for parameter 7 is written as "+ -1.0000
  // * Par(  7)".
  a.Linear_Set_Name = "Lin1", a.LR_Nterm = 2, a.LR_Coef(1) = 1.0f, a.LR_ParNum(1) = 5, a.LR_Coef(2) = -1.0f;
  a.LR_ParNum(2) = 7, a.LR_Obs = 0.0f, a.LR_Sig = 0.001f;
  kv::Linear_Restraint& b = runc().Linear_Restraints(2);
  // A set without terms is still listed; its second line then starts directly with the arrow.
  b.Linear_Set_Name = "Empty", b.LR_Nterm = 0, b.LR_Obs = 1.5f, b.LR_Sig = 0.1f;
  kv::write_linear_restraints();
  EXPECT_EQ(listing(), (std::vector<std::string>{
                           "", " ==>  GLOBAL LINEAR RESTRAINTS", "",
                           " =>  A set of  2 linear restraints have been provided:",
                           "    Restraint named: Lin1     with   2 coefficients",
                           "  1.0000 * Par(  5) + -1.0000 * Par(  7) ->   0.00000+/-   0.00100",
                           "    Restraint named: Empty    with   0 coefficients", "->   1.50000+/-   0.10000"}));
}

TEST_F(ConditionsTest, RestraintCountOverflowsItsField) {
  start(1);
  // The count is written in a field two characters wide. 100 needs three, and as in Fortran output
  // the field is then filled with asterisks instead of showing a cut number.
  runc().NLI = 100;
  kv::write_linear_restraints();
  EXPECT_TRUE(contains(listing(), " =>  A set of ** linear restraints have been provided:"));
}

// Checks the layout of the header by record position, record length and number of records for each
// label, which programs reading the file by column would depend on.
TEST_F(ConditionsTest, ParameterFileHeaderRecords) {
  start(3);
  runc().Pcr_Title = "COMMThree patterns";
  runc().Nph = 2, runc().Rpa = 1, runc().Mat = 1;
  kv::front().File_Code(0) = "job";
  // Each pattern gets its own job and instrument number: jobs 0, 1, 2 and Ins 11, 12, 13. The OUT2
  // record that shows 11 can thus be traced to pattern 1.
  for (int32_t p = 1; p <= 3; ++p) pat(p).Job = p - 1, pat(p).Ins = 10 + p;
  kv::run().Date_Line = "    Date: 28/12/2026  Time: 03:00:00.000";
  kv::write_rpa_header();
  // The header goes to unit 2, which is closed before its text is read back, so that buffered
  // records are in the file.
  const std::vector<std::string> rpa = split_lines(closed_unit_text(2, "job.rpa"));
  ASSERT_GE(rpa.size(), 3u);
  EXPECT_EQ(rpa[0], "TITL Three patterns");
  EXPECT_EQ(rpa[1], "FILES => PCR-file : job");
  // The label takes 20 characters and each file name a fixed 512, whatever its real length: 20 + 3
  // * 512 = 1556.
  EXPECT_EQ(rpa[2].size(), 20u + 3 * 512u);
  EXPECT_EQ(rpa[2].substr(0, 24), "FILES => DAT-files: pat1");
  EXPECT_EQ(rpa[3], "DATE & TIME     Date: 28/12/2026  Time: 03:00:00.000" + std::string(30, ' '));
  EXPECT_EQ(rpa[5], "GLB1     2       0       0       0       0");  // trailing 3x writes nothing
  for (const char* key : {"GLB1 ", "GLB2 ", "OUT1 ", "OUT2 ", "OUT3 "}) {
    // The keys end in a blank, so the prefix test matches whole labels only.
    const auto n = std::count_if(rpa.begin(), rpa.end(), [&](const std::string& l) { return l.rfind(key, 0) == 0; });
    // The nested choice reads as follows: 4 records for GLB1 and for OUT1, 6 for OUT2, and 3 each
    // for GLB2 and OUT3.
    const int want = std::string(key) == "GLB1 " ? 4 : std::string(key) == "OUT1 " ? 4 : std::string(key) == "OUT2 "
        ? 6 : 3;
    EXPECT_EQ(n, want) << key;
  }
  EXPECT_TRUE(contains(rpa, "OUT2   11     1     0     0     0     0     0"));
  EXPECT_TRUE(contains(rpa, "OUT1    1     1     0     1     0     0"));  // Pcr 1 by default
}

// One record holds up to 20 file names. With 21 patterns the last name opens a record of its own,
// 512 long and without the label, and the date moves from the fourth record to the fifth.
TEST_F(ConditionsTest, DataFileRecordRestartsAtTheTwentyFirstName) {
  start(21);
  kv::write_rpa_header();
  const std::vector<std::string> rpa = split_lines(closed_unit_text(2, "job.rpa"));
  EXPECT_EQ(rpa[2].size(), 20u + 20 * 512u);
  EXPECT_EQ(rpa[3], kv::setup_detail::padded("pat21", 512));
  EXPECT_EQ(rpa[4].substr(0, 12), "DATE & TIME ");
}

TEST_F(ConditionsTest, OneDataFileRecordIsFiveHundredThirtyTwoLong) {
  start(1);
  kv::write_rpa_header();
  EXPECT_EQ(split_lines(closed_unit_text(2, "job.rpa"))[2].size(), 532u);
}

// ---- whole set-ups ------------------------------------------------------------------------------

TEST_F(ConditionsTest, SymmetryTitleAndParameterFileOnlyWhenAsked) {
  xray_run();
  runc().Pcr_Title = "COMMTitled run";
  // The symmetry file is asked for with Sym = 1, while the negative Rpa asks for no parameter-file
  // header.
  runc().Sym = 1, runc().Rpa = -3;
  // Unit 2 is closed and its file emptied before the run, so that any header record written in
  // spite of Rpa = -3 would be found at the end.
  kv::front().Units.close(2);
  write_text("job.rpa", "");
  kv::Conditions_Of_Run();
  // The units must be closed before the files are read, or text still in the buffers would be
  // missing.
  kv::close_run_units();
  // The title has lost its COMM here too and is written after one leading blank.
  EXPECT_EQ(read_text("job.sym"), " Titled run\n");
  EXPECT_EQ(read_text("job.rpa"), "");
}

// Guards against state that outlives a run: anything restart() leaves behind that reaches the
// output would make the second listing differ from the first.
TEST_F(ConditionsTest, TwoSetUpsInOneProcessWriteTheSameListings) {
  std::string first_out, first_sum;
  for (int run = 0; run < 2; ++run) {
    restart();
    xray_run();
    // Weighting, an excluded region and profile 7 are switched on to make more of the listing code
    // take part in the comparison.
    pat(1).Iwg = 2, pat(1).Nex = 1, pat(1).Excl_Low(1) = 5.0f, pat(1).Excl_High(1) = 10.2f;
    pat(1).Npr = 7;
    runc().Pcr_Title = "Repeat";
    kv::Conditions_Of_Run();
    kv::close_run_units();
    // Both runs write to the same file names, so the text of the first has to be kept before the
    // second replaces it.
    if (run == 0) first_out = read_text("job.out"), first_sum = read_text("job.sum");
  }
  // Two empty files would also be equal, so the comparison needs proof that something was written.
  EXPECT_FALSE(first_out.empty());
  EXPECT_EQ(read_text("job.out"), first_out);
  EXPECT_EQ(read_text("job.sum"), first_sum);
}

// The index selects the column for the anomalous scattering, as Anom_Col in the tests above. It
// falls as the wavelength grows: 0.4 and 0.5 give 5, 0.71 gives 4, 1.5406 gives 3, 1.9 gives 2 and
// 2.29 gives 1. The neutron jobs 1, -1 and 3 give 0 whatever the wavelength, while the electron
// jobs 4 and -4 follow the same scale as X-rays.
TEST_F(ConditionsTest, RadiationIndexByWavelength) {
  struct Case {
    int32_t job;
    float lambda;
    int32_t want;
  };
  const Case cases[] = {{0, 1.5406f, 3}, {0, 0.5f, 5}, {0, 0.4f, 5}, {0, 2.29f, 1}, {2, 0.71f, 4},
                        {0, 1.9f, 2}, {1, 1.5406f, 0}, {-1, 1.5406f, 0}, {4, 0.0251f, 5}, {-4, 1.9f, 2}, {3, 1.5f, 0}};
  for (const Case& c : cases) {
    restart();
    start(1);
    pat(1).Job = c.job;
    pat(1).Lambda_Pair(1) = c.lambda;
    EXPECT_EQ(kv::radiation_index(1), c.want) << c.job << " " << c.lambda;
  }
}

}  // namespace
}  // namespace kv_test
