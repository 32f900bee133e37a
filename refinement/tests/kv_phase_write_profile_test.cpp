// The per-pattern run of a phase against lines made by hand from the layouts: a whole
// constant-wavelength run, the Str and LorSiz rules, the asymmetry and extra-shape forms by
// Npr and Job, the orientation axes by Nor, the time-of-flight groups with their instrumental
// lines, the integrated scale and domain blocks, special reflections across phases, and the
// per-phase tail.
#include <string>
#include <vector>

#include "kv_phase_write_test_support.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_state.h"
#include "refinement/control_file/kv_phase_writer_detail.h"

namespace {

using kv::pat;
using kv::ph;
using kv::php;
using kv_test::fixed;

// The tests fill numbered parameter slots, values through v and codewords through c, then write
// the run and compare it with text typed by hand. Distinct numbers in neighbouring slots show
// which slot feeds which column. Within a test the settings carry over from one write to the next,
// so the loops change only the selectors and later checks build on earlier ones.
class PhaseRun : public kv_test::PhaseWriteTest {
 protected:
  // One call covers every pattern of the phase and then the per-phase tail, so a result can hold
  // several pattern blocks.
  std::vector<std::string> run_lines(int32_t p = 1) {
    return lines_of([&](kv::PcrOutput& out) { kv::Write_Phase_Pattern_Blocks(out, p); });
  }
};

TEST_F(PhaseRun, ConstantWavelengthRun) {
  // Ph_Shift 1 brings in the Zero_ph block; without it the run would go from the asymmetry codes
  // straight to the lines for the second wavelength.
  php(1, 1).Npr = 5, php(1, 1).Ph_Shift = 1;
  // This flag is what asks for the U2, V2, W2 lines at the end.
  pat(1).Ratio_Negative_Flag = 1;
  v(1, 1) = 0.00123f, c(1, 1) = 11.0f;
  // Slot order is not column order: slot 17 is printed under Shape1, ahead of slot 2 under Bov.
  v(1, 17) = 0.5f, c(1, 17) = 21.0f, v(1, 2) = 0.1f;
  v(1, 18) = 0.01f, v(1, 19) = 0.02f, v(1, 20) = 0.03f;
  // Slots 3, 4 and 5 fill the first three columns, 16 the fifth and 51 the seventh. The fourth and
  // sixth stay zero, which would expose a shifted column.
  v(1, 3) = 0.01f, c(1, 3) = 31.0f, v(1, 4) = -0.02f, v(1, 5) = 0.03f, v(1, 16) = 0.1f, v(1, 51) = 0.5f;
  // The cell values come from Cell_Patt, the codes from slots 6 to 11. Only the three lengths get
  // a code, so the angles are expected with 0.00000.
  for (int32_t i = 1; i <= 3; ++i) php(1, 1).Cell_Patt(i) = 5.4307f, php(1, 1).Cell_Patt(i + 3) = 90.0f,
  c(1, 5 + i) = 41.0f;
  ph(1).Cell_Info = "#Si";
  v(1, 12) = 1.0f;
  v(1, 95) = 0.01f, c(1, 95) = 51.0f;
  // Slot 43 is the first of the three second-wavelength values, far from slot 3 that feeds the
  // main line.
  v(1, 43) = 0.02f;
  const std::vector<std::string> want = {
      "!-------> Profile Parameters for Pattern #  1",
      "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model",
      " 0.12300E-02   0.50000   0.10000   0.01000   0.02000   0.03000       0",
      "    11.00000    21.000     0.000     0.000     0.000     0.000",
      "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model",
      "   0.010000  -0.020000   0.030000   0.000000   0.100000   0.000000   0.500000    0",
      "     31.000      0.000      0.000      0.000      0.000      0.000      0.000",
      "!     a          b         c        alpha      beta       gamma      #Cell Info",
      "   5.430700   5.430700   5.430700  90.000000  90.000000  90.000000   #Si",
      "   41.00000   41.00000   41.00000    0.00000    0.00000    0.00000",
      "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4  ",
      "  1.00000  0.00000  0.00000  0.00000  0.00000  0.00000",
      "     0.00     0.00     0.00     0.00     0.00     0.00",
      "!      Zero_ph      SyCos_ph      SySin_ph ",
      "      0.010000      0.000000      0.000000",
      "     51.000000      0.000000      0.000000",
      "!Additional U,V,W parameters for Lambda2",
      "   0.020000   0.000000   0.000000   <--  U2,V2,W2 for lambda(2) ",
      "   0.000000   0.000000   0.000000",
  };
  // Equality of the full list fixes the order of the blocks as well as their text.
  EXPECT_EQ(run_lines(), want);
}

// Calls the column preparation directly instead of writing text, so each rule is checked on
// numbers and not on formatted lines.
TEST_F(PhaseRun, StrAndLorSizColumnsFollowTheirModels) {
  struct Case {
    int32_t str, strain_model, size_model;
    // One flag covers both the value and its codeword: a suppressed column loses the two together.
    bool str_written, lorsiz_written;
  };
  // Str 1 appears twice because its columns depend on the strain model: kept with model 0, zeroed
  // with 3. For LorSiz the size models 0, 14, -1, -10 and -12 keep the column, while 15, -5, -2
  // and 30 clear it.
  const Case cases[] = {{0, 5, 0, true, true},    {3, 2, 14, true, true},   {1, 0, -1, true, true},
                        {1, 3, -10, false, true}, {2, 0, -12, false, true}, {4, 0, 15, false, false},
                        {-1, 0, -5, false, false}, {0, 0, -2, true, false},  {0, 0, 30, true, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.str) + " " + std::to_string(k.strain_model) + " " + std::to_string(k.size_model));
    ph(1).Str = k.str, ph(1).Strain_Model = k.strain_model, ph(1).Size_Model = k.size_model;
    // Everything is set nonzero in each pass, so a zero in the result can only come from the rule.
    for (int32_t s : {18, 19, 20, 51}) v(1, s) = 0.5f, c(1, s) = 1.0f;
    const kv::phase_write::PreparedColumns pc = kv::phase_write::prepared_columns(1, 1);
    // Values are sampled at one index and codes at another, as the three Str columns are expected
    // to share one decision.
    EXPECT_EQ(pc.str[1], k.str_written ? 0.5f : 0.0f);
    EXPECT_EQ(pc.str_code[2], k.str_written ? 1.0f : 0.0f);
    EXPECT_EQ(pc.lorsiz, k.lorsiz_written ? 0.5f : 0.0f);
    EXPECT_EQ(pc.lorsiz_code, k.lorsiz_written ? 1.0f : 0.0f);
  }
}

TEST_F(PhaseRun, AsymmetryAndExtraShapeByNprAndJob) {
  // Only the second value carries a code, which shows whether values and codes keep their pairing
  // when the same two slots move between the forms.
  v(1, 41) = 0.1f, v(1, 42) = 0.2f, c(1, 42) = 61.0f;
  const std::string shape = "   0.10000    0.00   0.20000   61.00            Shape: Shp1 CShp1 & Shp2 CShp2";
  struct Case {
    int32_t npr, job;
    // Lines that must be missing are listed too, because the same pair may appear in one form
    // only: Npr 7 puts it in the S_L and D_L columns and must not repeat it as extra shape
    // parameters.
    std::vector<std::string> present, absent;
  };
  // Npr 12 is run twice to separate the Job rule: Job -1 turns the pair into absorption
  // corrections, Job 0 writes asymmetry and shape lines instead. Npr 5 is the plain case with
  // neither the extra shapes nor the right-hand half.
  const Case cases[] = {
      {7, 0,
       {"!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L",
        "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.10000  0.20000",
        "     0.00     0.00     0.00     0.00     0.00     0.00     0.00    61.00"},
       {"!Additional shape parameters"}},
      {8, 0, {"!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4  ", "!Additional shape parameters", shape}, {}},
      {11, 0,
       {"!       Ul        Vl         Wl          Xl         Y        GauSiz    LorSiz Size-Model",
        "!       Ur        Vr         Wr        Etar0       Xr   ",
        "   0.000000   0.000000   0.000000   0.000000   0.000000",
        "       0.00       0.00       0.00       0.00       0.00", "!Additional shape parameters"},
       {}},
      {12, -1,
       {"!Absorption correction parameters",
        "   0.10000    0.00   0.20000   61.00            ABS: ABSCOR1  ABSCOR2"},
       {"!Additional asymmetry parameters (S_L, D_L)"}},
      {12, 0, {"!Additional asymmetry parameters (S_L, D_L)", shape}, {}},
      {5, 0, {}, {"!Additional shape parameters", "!       Ur        Vr         Wr        Etar0       Xr   "}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("Npr " + std::to_string(k.npr) + " Job " + std::to_string(k.job));
    // The two selectors are all that changes between passes; the slot values set above stay.
    php(1, 1).Npr = k.npr, pat(1).Job = k.job;
    const std::vector<std::string> got = run_lines();
    for (const std::string& l : k.present) EXPECT_TRUE(has(got, l)) << l;
    for (const std::string& l : k.absent) EXPECT_FALSE(has(got, l)) << l;
  }
}

TEST_F(PhaseRun, OrientationAxesByNor) {
  const std::string columns = "!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)";
  // Set for all cases but expected only in the count line of Nor 3.
  php(1, 1).N_Int_steps = 20;
  struct Case {
    int32_t nor, naxes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {2, 0, {"!  March-Dollase multi-axial model for preferred orientation (naxes)", "     0", columns}},
      {3, 0,
       {"!  March-Dollase-Wright multi-axial model for preferred orientation (naxes, N_Int_steps)", "     0    20",
        columns}},
      {4, 0, {"!      Zero_ph      SyCos_ph      SySin_ph "}},  // not reached: checked below
      {2, 1,
       {"!  March-Dollase multi-axial model for preferred orientation (naxes)", "     1", columns,
        "  0.00  0.00  1.00      1.0000   61.000      0.5000    0.000"}},
  };
  // The first index is the component and the second the axis, so axis 1 becomes 0 0 1.
  php(1, 1).PO_Axes(3, 1) = 1.0f;
  // Slots 85 and 86 belong to axis 1: the March-Dollase value with code 61, then the fraction 0.5
  // with code 0.
  v(1, 85) = 1.0f, c(1, 85) = 61.0f, v(1, 86) = 0.5f;
  for (const Case& k : cases) {
    SCOPED_TRACE("Nor " + std::to_string(k.nor));
    pat(1).Nor = k.nor, php(1, 1).naxes = k.naxes;
    const std::vector<std::string> got = run_lines();
    // Nor 4 has no title or count line to look for, so its position is checked instead and the
    // lines in the table are skipped.
    if (k.nor == 4) {
      // The column line right after the asymmetry codes, without a count line.
      const auto at = std::find(got.begin(), got.end(), columns);
      // Must stop the test here, because the next check reads the element before the iterator.
      ASSERT_NE(at, got.end());
      EXPECT_EQ(*(at - 1), "     0.00     0.00     0.00     0.00     0.00     0.00");
      // With no axes to list, nothing follows the column line and the run ends there.
      EXPECT_EQ(at + 1, got.end());
      continue;
    }
    EXPECT_TRUE(contains(got, k.lines));
  }
  // naxes is still 1 from the last case, so the missing column line is due to Nor 1 and not to an
  // empty axis list.
  pat(1).Nor = 1;
  EXPECT_FALSE(has(run_lines(), columns));
}

TEST_F(PhaseRun, TimeOfFlightGroupsWithInstrumentalLines) {
  // Uni 1 selects the time-of-flight form of the pattern block, with sigma, gamma, alpha and beta
  // groups in place of U, V, W.
  pat(1).Uni = 1;
  php(1, 1).Npr = 10;
  v(1, 1) = 12.5f, v(1, 17) = 0.25f, v(1, 3) = 1.0f, v(1, 4) = 2.0f, v(1, 5) = 3.0f, v(1, 46) = 0.5f;
  // Slots 14, 35, 36 and 37 fill alph0, beta0, alph1 and beta1, and slot 60 starts the second
  // group at alph0t.
  v(1, 14) = 0.01f, v(1, 35) = 0.02f, v(1, 36) = 0.03f, v(1, 37) = 0.04f, v(1, 60) = 0.1f;
  kv::Data_State& d = kv::data();
  // The instrument values are much larger than the shifts or differ in digits, so a sum, a shift
  // and an instrument value can be told apart in the text.
  d.Sig2_i(1) = 10.0f, d.Sig1_i(1) = 20.0f, d.Sig0_i(1) = 30.0f;
  d.Gamma2_i(1) = 1.0f, d.Gamma1_i(1) = 2.0f, d.Gamma0_i(1) = 3.0f;
  d.Alpha0_i(1) = 0.1f, d.Beta0_i(1) = 0.2f, d.Alpha1_i(1) = 0.3f, d.Beta1_i(1) = 0.4f;
  d.Alpha0t_i(1) = 1.0f, d.Beta0t_i(1) = 2.0f, d.Alpha1t_i(1) = 3.0f, d.Beta1t_i(1) = 4.0f;
  // Each number is instrument value plus slot value: 10 + 1, 20 + 2 and 30 + 3.
  const std::string sig_sums = "!    11.000     22.000     33.000 <- Instr. par. + shifts. Only shifts are refined";
  // Only the first gamma has a shift, so 1 + 0.5 gives 1.5 while 2 and 3 pass through unchanged.
  const std::string gam_sums = "!    1.500     2.000     3.000 <- Instr. par. + shifts. Only shifts are refined";
  const std::string ab_sums =
      "!  Instr. par. + shifts:    0.110000    0.220000    0.330000    0.440000 <- Only shifts are refined";
  // Just alph0t has a shift, 1.0 + 0.1; the other three sums equal their instrument values.
  const std::string abt_sums =
      "!  Instr. par. + shifts:    1.100000    2.000000    3.000000    4.000000 <- Only shifts are refined";
  // When the instrument part comes from a list there is no single number to add, so this fixed
  // text replaces the sums.
  const std::string sig_list =
      "!  Instrumental Sigma interpolated from list in IRF file (Only sample contribution is refined)";
  const std::string gam_list =
      "!  Instrumental Gamma interpolated from list in IRF file (Only sample contribution is refined)";
  const std::string ab_list =
      "!  Instrumental alpha & beta interpolated from list in IRF file (Only shifts can be refined)";
  // Res 0: the groups without any instrumental line.
  std::vector<std::string> got = run_lines();
  // The instrument values are already set at this point, so their absence here follows from Res
  // alone.
  const std::vector<std::string> want = {
      "!-------> Profile Parameters for Pattern #  1",
      "!  Scale       Extinc      Bov     Str1     Str2     Str3    Strain-Model",
      "  12.500       0.2500   0.0000   0.0000   0.0000   0.0000       0",
      "     0.00000     0.00     0.00     0.00     0.00     0.00",
      "!     Sig-2      Sig-1      Sig-0        Xt         Yt         Z1      Z0      Size-Model",
      "      1.000      2.000      3.000      0.000      0.000      0.000      0.000   0",
      "       0.00       0.00       0.00       0.00       0.00       0.00       0.00",
      "!    Gam-2     Gam-1     Gam-0     LStr       LSiz  ",
      "     0.500     0.000     0.000     0.000     0.000",
      "      0.00      0.00      0.00      0.00      0.00",
      "!     a          b         c        alpha      beta       gamma      #Cell Info",
      "   0.000000   0.000000   0.000000   0.000000   0.000000   0.000000   ",
      "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000",
      "!      Pref1      Pref2        alph0       beta0       alph1       beta1",
      "    0.000000    0.000000    0.010000    0.020000    0.030000    0.040000",
      "        0.00        0.00        0.00        0.00        0.00        0.00",
      "!     alph0t      beta0t      alph1t      beta1t",
      "    0.100000    0.000000    0.000000    0.000000",
      "        0.00        0.00        0.00        0.00",
      "!Additional shape parameters",
      "   0.00000    0.00   0.00000    0.00            Shape: Shp1 CShp1 & Shp2 CShp2",
  };
  EXPECT_EQ(got, want);
  struct Case {
    const char* name;
    // siggam switches the sigma and gamma lines together, alfbet the alpha and beta line. The
    // alph0t group has no list form: its sums are expected even with both flags on.
    bool siggam, alfbet;
    int32_t npr;
    std::vector<std::string> present, absent;
  };
  const Case cases[] = {
      {"sums", false, false, 10, {sig_sums, gam_sums, ab_sums, abt_sums}, {sig_list, gam_list, ab_list}},
      {"LISTSIGGAM", true, false, 10, {sig_list, gam_list, ab_sums, abt_sums}, {sig_sums, gam_sums, ab_list}},
      {"LIST_SIG_GAM_ALF_BET", true, true, 10, {sig_list, gam_list, ab_list, abt_sums}, {ab_sums}},
      {"no right half", false, false, 11, {}, {"!       Ur        Vr         Wr        Etar0       Xr   "}},
      {"Kappa", false, false, 13,
       {"!      Pref1      Pref2        alph0       beta0       alph1       Kappa", ab_sums},
       {"!     alph0t      beta0t      alph1t      beta1t"}},
  };
  // From here on the instrumental lines are asked for; the flags and Npr then decide which ones.
  pat(1).Res = 1;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    d.Irf_List_SigGam(1) = k.siggam, d.Irf_List_AlfBet(1) = k.alfbet;
    php(1, 1).Npr = k.npr;
    got = run_lines();
    for (const std::string& l : k.present) EXPECT_TRUE(has(got, l)) << l;
    for (const std::string& l : k.absent) EXPECT_FALSE(has(got, l)) << l;
    // Index 6 is one later than in the Res 0 run, because exactly one instrumental line, sums or
    // list text, now precedes the sigma values. The values stay 1, 2, 3: the file keeps the shifts
    // and not the sums.
    EXPECT_EQ(got[6], "      1.000      2.000      3.000      0.000      0.000      0.000      0.000   0");
  }
}

// Irf 4 replaces the profile block by one for integrated intensities, and its scale lines take
// three forms: six factors, the longer list with Num_ScaleFact, or a scale followed by domain
// fractions.
TEST_F(PhaseRun, IntegratedScaleFactorsAndDomains) {
  php(1, 1).Irf = 4;
  // The slots behind Sc1 to Sc24 in order. They are not consecutive: after 5 comes 12, then 20,
  // and 35 is left out because it holds another parameter.
  const int32_t sc[24] = {1, 2, 3, 4, 5, 12, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
  // Factor n gets the value 0.01n and the code 10n + 1, so a printed number names its factor: 0.19
  // and 191 belong to Sc19, which sits in slot 32.
  for (int32_t i = 0; i < 24; ++i) v(1, sc[i]) = 0.01f * float(i + 1), c(1, sc[i]) = float(10 * (i + 1) + 1);
  v(1, 35) = 9.0f;  // x-Lambda/2, never a scale
  v(1, 13) = 0.001f;
  const std::vector<std::string> head = {"!-------> Scale, Extinction and  Cell Parameters for Pattern #  1"};
  const std::vector<std::string> ext = {
      "!  Extinction Parameters ",
      "! Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7   Ext-Model",
      " 0.1000E-02  0.000      0.000      0.000      0.000      0.000      0.000       0",
      "       0.00       0.00       0.00       0.00       0.00       0.00       0.00"};
  std::vector<std::string> got = run_lines();
  // The expected start is put together from title, scale lines and extinction lines, so their
  // order is checked too.
  std::vector<std::string> want = head;
  for (const std::string& l : std::vector<std::string>{
           "!  Scale Factors ", "!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6",
           "  0.1000E-01  0.2000E-01  0.3000E-01  0.4000E-01  0.5000E-01  0.6000E-01",
           "       11.00       21.00       31.00       41.00       51.00       61.00"})
    want.push_back(l);
  want.insert(want.end(), ext.begin(), ext.end());
  ASSERT_GE(got.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + std::ptrdiff_t(want.size())), want);
  // Slots 36, 37 and 38 serve two purposes: they hold Sc22 to Sc24 and also follow slot 35 in this
  // line, which is why 0.22 to 0.24 appear here.
  EXPECT_TRUE(contains(got, {"! x-Lambda/2  +          Not yet used parameters",
                             "     9.00000     0.22000     0.23000     0.24000     0.00000",
                             "        0.00      221.00      231.00      241.00        0.00"}));

  // With 19 the factors go out in rows of six and the count is added to the first row.
  php(1, 1).Num_ScaleFact = 19;
  got = run_lines();
  EXPECT_TRUE(contains(got, {"!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6   Num_ScaleFact",
                             "  0.1000E-01  0.2000E-01  0.3000E-01  0.4000E-01  0.5000E-01  0.6000E-01    19"}));
  // The fourth row is written in full although only Sc19 is asked for: rows are not cut short at
  // the count.
  EXPECT_TRUE(contains(got, {"!   Sc19       Sc20        Sc21        Sc22        Sc23        Sc24  ",
                             "  0.1900      0.2000      0.2100      0.2200      0.2300      0.2400    ",
                             "      191.00      201.00      211.00      221.00      231.00      241.00"}));

  struct Case {
    int32_t n;
    std::vector<std::string> lines;
  };
  // The last fraction is not read from a slot but is one minus the others. For three domains that
  // is 1 - 0.02 - 0.03 = 0.95, and for twenty the others add up to 2.09, giving -1.09, so a
  // negative result is written as it is.
  const Case cases[] = {
      {1, {"!  Scale Factor + Domain Fractions ", "!    Scale           Dom1", "   0.1000E-01    1.000000",
           "        11.00"}},
      {3, {"!    Scale           Dom1        Dom2        Dom3", "   0.1000E-01    0.020000    0.030000    0.950000",
           "        11.00       21.00       31.00"}},
      {7, {"!    Scale           Dom1        Dom2        Dom3        Dom4        Dom5",
           "   0.1000E-01    0.020000    0.030000    0.040000    0.050000    0.060000",
           "        11.00       21.00       31.00       41.00       51.00       61.00", "!       Dom 6       Dom 7",
           "     0.070000    0.730000", "        71.00"}},
      {20, {"!       Dom12       Dom13       Dom14       Dom15       Dom16       Dom17",
            "     0.130000    0.140000    0.150000    0.160000    0.170000    0.180000",
            "       131.00      141.00      151.00      161.00      171.00      181.00",
            "!       Dom18       Dom19       Dom20", "     0.190000    0.200000   -1.090000",
            "       191.00      201.00      211.00      221.00      231.00      241.00"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("N_Domains " + std::to_string(k.n));
    // Num_ScaleFact is still 19 here, so these cases also show that domains take the place of the
    // scale-factor list.
    ph(1).N_Domains = k.n;
    got = run_lines();
    EXPECT_TRUE(contains(got, k.lines));
    EXPECT_FALSE(has(got, "!  Scale Factors "));
  }
}

TEST_F(PhaseRun, SpecialReflectionsAcrossTwoPhases) {
  kv::runc().Nph = 2;
  kv::dims().npatt = 2;
  // Pattern 1 stays constant wavelength and pattern 2 becomes time of flight, so one call gives
  // both number formats.
  pat(2).Uni = 1;
  // The reflection table needs its extents before it can be filled through the reference taken
  // next.
  kv::model().Spec_Ref_Hkl.allocate_extents({4, 80, kv::NPHT, kv::NPATT});
  auto& t = kv::model().Spec_Ref_Hkl;
  // Slots for special reflections start after this one, and phase 1 comes first. Its two
  // reflections take three slots each, 101 to 106, so the single reflection of phase 2 starts at
  // 107.
  kv::params().Last_Slot(2) = 100;
  for (int32_t k = 1; k <= 2; ++k) {
    php(1, k).Contrib = 1, php(1, k).Nsp_Ref = 2;
    php(2, k).Contrib = 1, php(2, k).Nsp_Ref = 1;
    // The four components are h, k, l and nvk, followed by the reflection, the phase and the
    // pattern.
    t(1, 1, 2, k) = 1, t(2, 1, 2, k) = -1, t(3, 1, 2, k) = 2, t(4, 1, 2, k) = 0;
    // Slots 107, 108 and 109 are the D-HG^2, D-HL and Shift columns. The middle one has no code,
    // so its zero shows that codes stay beside their own values.
    v(2, 107, k) = 0.00012f, c(2, 107, k) = 11.0f, v(2, 108, k) = 0.5f, v(2, 109, k) = -0.25f, c(2, 109, k) = 21.0f;
  }
  const std::vector<std::string> head = {
      "! Special reflections: ",
      "!  h   k   l  nvk       D-HG^2  Cod_D-HG^2      D-HL      Cod_D-HL      Shift    Cod_Shift"};
  std::vector<std::string> cw = head, tof = head;
  cw.push_back("   1  -1   2    0  0.12000E-03      11.000     0.50000       0.000    -0.25000      21.000");
  // The same 0.00012 that reads 0.12000E-03 at constant wavelength is written with three decimals
  // here and shows as 0.000.
  tof.push_back("   1  -1   2    0       0.000      11.000     0.50000       0.000    -0.25000      21.000");
  const std::vector<std::string> got = run_lines(2);
  EXPECT_TRUE(contains(got, cw));
  EXPECT_TRUE(contains(got, tof));
}

TEST_F(PhaseRun, TailVectorsChiralFractionsAndConstraints) {
  kv::dims().npatt = 3;
  php(1, 1).Contrib = 0;
  ph(1).Nvk = 2, ph(1).Minus_K_Added = "Y";  // doubled by the set-up: one vector listed
  kv::params().Kvec_Values(1, 1, 1) = 0.5f, kv::params().Kvec_Values(1, 1, 3) = 0.125f;
  // The indices are phase, vector and component, as for the values, so this code belongs under
  // 0.125.
  kv::params().Kvec_Codes(1, 1, 3) = 71.0f;
  // The second vector is the added minus k. It is filled so that the test would see it if it were
  // written; the file lists only the first.
  kv::params().Kvec_Values(1, 2, 1) = -0.5f;
  ph(1).CHIRAL_FLAG = true;
  // Values differ per pattern to show that each chiral line takes its own pattern's slot.
  for (int32_t k = 1; k <= 3; ++k) v(1, 39, k) = 0.25f * float(k);
  c(1, 39, 2) = 81.0f;
  const std::vector<std::string> want = {
      "! Propagation vectors: ",
      "   0.5000000   0.0000000   0.1250000          Propagation Vector  1",
      "    0.000000    0.000000   71.000000",
      "! Chiral fraction + code", "       0.25000       0.00000",
      "! Chiral fraction + code", "       0.50000      81.00000",
      "! Chiral fraction + code", "       0.75000       0.00000",
  };
  // No pattern gets a run; the tail still carries a chiral line per pattern.
  EXPECT_EQ(run_lines(), std::vector<std::string>(want));

  // While the codes are decoded the file gets the codeword rebuilt from number and multiplier.
  kv::program().Codes_Decoded = true;
  // The codeword is ten times the number plus the size of the multiplier, carrying the
  // multiplier's sign: 8 and -0.5 give -(80 + 0.5) = -80.5.
  kv::params().Phase_Numbers(1, 39, 2) = 8, c(1, 39, 2) = -0.5f;
  // Three lines for the vector and two for pattern 1 come first, then the heading of pattern 2,
  // which puts its values at index 6.
  EXPECT_EQ(run_lines()[6], "       0.50000     -80.50000");
  // Cleared again so that the constraint check below does not run with decoded codes.
  kv::program().Codes_Decoded = false;

  // Soft constraints; angle constraints also under a header that shows Mom.
  ph(1).Nvk = 0, ph(1).CHIRAL_FLAG = false, ph(1).Jbt = 1;
  // All three counts are on, which checks the order distance, angle, moment as well as the text of
  // each line.
  ph(1).Dis = 1, ph(1).Ang = 1, ph(1).Mom = 1;
  kv::DistanceRestraint& d = ph(1).Dist_Restraints(1);
  d.Dist_Atoms(1) = "Fe1", d.Dist_Atoms(2) = "O1", d.Dist_Int = -2, d.Dist_Trans(1) = 1.0f;
  d.Dist_Value = 1.95f, d.Dist_Sigma = 0.01f;
  kv::AngleRestraint& a = ph(1).Angle_Restraints(1);
  a.Angle_Atoms(1) = "O1", a.Angle_Atoms(2) = "Fe1", a.Angle_Atoms(3) = "O2";
  // The six translations are printed as two groups of three, and the 1.0 lands in the middle of
  // the second group.
  a.Angle_Int(1) = 1, a.Angle_Int(2) = -3, a.Angle_Trans(2, 2) = 1.0f, a.Angle_Value = 90.5f, a.Angle_Sigma = 0.5f;
  kv::MomentRestraint& m = ph(1).Moment_Restraints(1);
  m.Mom_Restr_Atom = "Fe", m.Mom_Restr_Value = 4.5f, m.Mom_Restr_Sigma = 0.1f;
  const std::vector<std::string> constraints = {
      "! Soft distance constraints:",
      "Fe1  O1    -2    1.00000    0.00000    0.00000    1.95000    0.01000",
      "! Soft angle constraints:",
      "O1   Fe1  O2     1  -3  0.0000 0.0000 0.0000  0.0000 1.0000 0.0000  90.50 0.50",
      "! Soft moment constraints:",
      "Fe   4.500 0.10000",
  };
  // Being the complete output, this also shows that the vector and chiral lines are gone once Nvk
  // is 0 and the chiral flag is off.
  EXPECT_EQ(run_lines(), constraints);
}

}  // namespace
