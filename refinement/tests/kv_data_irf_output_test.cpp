// What the resolution file gives a run: the block of the main listing for each kind (with
// the zeroing of the time-of-flight coefficients that a list replaces), and the instrumental
// widths of a reflection by kind, the pseudo-Voigt kind against numpy.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kv_data_test_support.h"
#include "murvlib/tests/test_support.h"
#include "refinement/cycle/kv_irf_widths.h"
#include "refinement/cycle/kv_profiles.h"
#include "refinement/data/kv_resolution.h"

namespace {

// Fixture for exact comparisons of the listing. Expected text is built by joining header() with
// the part that belongs to the kind, so a changed blank line or column width fails too. block()
// clears nothing itself, which is why a test that wants a second block calls restart() and SetUp()
// again first.
class IrfListing : public kv_test::DataTest {
 protected:
  // Tests also call this by hand after restart(), so everything that header() expects, the file
  // name and the title, must be set here and not in a single test.
  void SetUp() override {
    DataTest::SetUp();
    start_run(1);
    kv::run().Irf_File_Name(1) = "inst.irf";
    kv::data().Irf_Title(1) = "Instrument title";
  }
  // The block written for pattern 1 of kind res, unit uni, profile npr.
  std::vector<std::string> block(int32_t res, int32_t uni, int32_t npr) {
    // The three selectors are independent: Res picks the parameter set, Uni the time-of-flight (1)
    // or energy (2) layout, and Npr changes single lines or drops whole parts. Parameter values
    // must be in kv::data() before the call.
    kv::pat(1).Res = res;
    kv::pat(1).Uni = uni;
    kv::pat(1).Npr = npr;
    kv::Write_Irf_Listing(1);
    return listing();
  }
  // The caller passes the whole kind line, because its numbers are right-aligned in four columns:
  // Res 4 needs three spaces after the colon, Res -1 only two, and profile 13 two after the #.
  static std::vector<std::string> header(const char* kind_line) {
    return {" => Instrumental Resolution read from file: inst.irf", " => Title of data: Instrument title", "",
            kind_line, "    Input resolution parameters:"};
  }
  // The first list is taken by value, so shared lists such as Tof_Head can be extended for one
  // case and used unchanged in the next.
  static std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  // Two rows shared by Res 4 and Res 8. The state arrays count from 1 with the pattern as last
  // index, while the local array counts from 0, hence rows[i - 1].
  void table_rows() {
    kv::Data_State& d = kv::data();
    d.Irf_Npts(1) = 2;
    // The order is position, Gaussian width, Lorentzian width, S_L, D_L. The values within a row
    // all differ, so a swapped column shows in the listing.
    const float rows[2][5] = {{20, 0.1f, 0.05f, 0.01f, 0.02f}, {40, 0.2f, 0.07f, 0.03f, 0.04f}};
    for (int32_t i = 1; i <= 2; ++i) {
      d.Irf_Pos(i, 1) = rows[i - 1][0];
      d.Irf_Sig(i, 1) = rows[i - 1][1];
      d.Irf_Gam(i, 1) = rows[i - 1][2];
      d.Irf_SL(i, 1) = rows[i - 1][3];
      d.Irf_DL(i, 1) = rows[i - 1][4];
    }
  }
  // Every coefficient a list can replace gets a nonzero value here; without that, the tests could
  // not tell a zeroed coefficient from one never set. The numbers are repeated as text in Tof_Head
  // and Alpha_Beta, so change them together.
  void tof_values() {
    kv::Data_State& d = kv::data();
    d.Dtt1_i(1) = 7000, d.Dtt2_i(1) = -2, d.Irf_Two_Theta(1) = 145, d.Zero_i(1) = 1.5f;
    d.Sig2_i(1) = 1, d.Sig1_i(1) = 2, d.Sig0_i(1) = 3, d.Gamma2_i(1) = 4, d.Gamma1_i(1) = 5, d.Gamma0_i(1) = 6;
    d.Alpha0_i(1) = 0.1f, d.Beta0_i(1) = 0.2f, d.Alpha1_i(1) = 0.3f, d.Beta1_i(1) = 0.4f;
  }
  // Fills all four columns whatever the flags say, so the flags alone decide what is listed and
  // zeroed. Row 2, for example, holds position 1.0, sigma 2, gamma 20, alpha 0.02 and beta 0.04.
  // Irf_Shift is left alone, and the combined table shows it as 0.000000.
  void tof_list(bool sig_gam, bool alf_bet) {
    kv::Data_State& d = kv::data();
    d.Irf_Npts(1) = 3;
    for (int32_t i = 1; i <= 3; ++i) {
      d.Irf_Pos(i, 1) = 0.5f * float(i);
      d.Irf_Sig(i, 1) = float(i), d.Irf_Gam(i, 1) = float(10 * i), d.Irf_Alf(i, 1) = 0.01f * float(i);
      d.Irf_Bet(i, 1) = 0.02f * float(i);
    }
    // These flags put a list in force; rows without a flag replace nothing.
    d.Irf_List_SigGam(1) = sig_gam;
    d.Irf_List_AlfBet(1) = alf_bet;
  }
};

// Both kinds use the same rows, but Res 4 lists only the two widths while Res 8 adds the S_L and
// D_L columns and has narrower spacing. The block ends with a line of one space, not an empty one.
TEST_F(IrfListing, TableKinds) {
  table_rows();
  EXPECT_EQ(block(4, 0, 7),
            joined(header(" => The resolution function is IRESOL:   4 for profile function #   7"),
                   {"", "   2-Theta/Energy    Gaussian-HW   Lorentzian-HW", "",
                    "     20.0000        0.100000       0.050000", "     40.0000        0.200000       0.070000", " "}));
  // The second kind starts from a fresh state, so the rows have to be filled again along with the
  // pattern and the titles.
  restart();
  SetUp();
  table_rows();
  EXPECT_EQ(block(8, 0, 7),
            joined(header(" => The resolution function is IRESOL:   8 for profile function #   7"),
                   {"", "   2-Theta/Energy    Gaussian-HW   Lorentzian-HW      S_L(ins)    D_L(ins)", "",
                    "     20.0000      0.100000      0.050000      0.010000      0.020000",
                    "     40.0000      0.200000      0.070000      0.030000      0.040000", " "}));
}

// A table kind on an energy pattern puts the " |" and formula texts on lines of their own.
TEST_F(IrfListing, TableKindOnAnEnergyPattern) {
  // On an energy pattern the time-of-flight fields carry the energy scale: Dtt1_i = 2 is printed
  // as StE1-inst and Dtt2_i = -0.25 as StE2-inst. Irf_Npts is not set, so the closing line follows
  // the column header with no rows between.
  kv::data().Zero_i(1) = 0.5f, kv::data().Dtt1_i(1) = 2, kv::data().Dtt2_i(1) = -0.25f;
  EXPECT_EQ(block(4, 2, 7), joined(header(" => The resolution function is IRESOL:   4 for profile function #   7"),
                                   {" => The resolution function is for Energy Dispersive mode",
                                    " =>    Zero-inst:    0.50000", " |", " =>    StE1-inst:    2.00000",
                                    "  > En(k)= Zero-inst + StE1-inst * S + StE2-inst * S^2",
                                    " =>    StE2-inst:   -0.25000", " |", "", "   2-Theta/Energy    Gaussian-HW   Lorentzian-HW",
                                    "", " "}));
}

// Kind 1 lists six parameters and kind -1 five under other names: the value kept in X_inst is
// printed as Eta-inst, and the one in Y_inst as X-inst.
TEST_F(IrfListing, AngleKinds) {
  kv::Data_State& d = kv::data();
  // The commas make all six assignments one loop body, so both values of k are filled. The first
  // index gives the two value lines of the block; U differs (0.01 and 0.02) so that their order is
  // checked.
  for (int32_t k : {1, 2}) d.U_inst(k, 1) = 0.01f * float(k), d.V_inst(k, 1) = -0.02f, d.W_inst(k, 1) = 0.03f,
                           d.X_inst(k, 1) = 0.5f, d.Y_inst(k, 1) = 0.002f, d.Z_inst(k, 1) = 0;
  EXPECT_EQ(block(1, 0, 7),
            joined(header(" => The resolution function is IRESOL:   1 for profile function #   7"),
                   {"", "     U-inst     V-inst     W-inst     X-inst     Y-inst     Z-inst",
                    "    0.01000   -0.02000    0.03000    0.50000    0.00200    0.00000",
                    "    0.02000   -0.02000    0.03000    0.50000    0.00200    0.00000", ""}));
  restart();
  SetUp();
  // X_inst = 0.5 must come out in the fourth column, under Eta-inst. The fifth column stays 0
  // because Y_inst is not set.
  for (int32_t k : {1, 2}) kv::data().U_inst(k, 1) = 0.01f, kv::data().X_inst(k, 1) = 0.5f;
  EXPECT_EQ(block(-1, 0, 5),
            joined(header(" => The resolution function is IRESOL:  -1 for profile function #   5"),
                   {"", "   U-inst    V-inst     W-inst     Eta-inst    X-inst   ",
                    "    0.01000    0.00000    0.00000    0.50000    0.00000",
                    "    0.01000    0.00000    0.00000    0.50000    0.00000", ""}));
}

// Unlike the table kinds, the analytical kinds print the " |" and the formula at the end of the
// value lines. Both layouts are compared exactly, so the two expectations cannot share this text.
TEST_F(IrfListing, EnergyKindsKeepTheTextsOnTheValueLines) {
  kv::data().Zero_i(1) = 0.5f;
  const std::vector<std::string> energy = {
      " => The resolution function is for Energy Dispersive mode", " =>    Zero-inst:    0.50000 |",
      " =>    StE1-inst:    0.00000  > En = Zero-inst + StE1_inst * S + StE2_inst * S^2",
      " =>    StE2-inst:    0.00000 |", "    The U,V,W parameters correspond to HG^2 = U * En^2 + V * En + W",
      "    The X,Y,Z parameters correspond to HL = X * En + Y  (Z is not used)"};
  const std::vector<std::string> params = {"", "     U-inst     V-inst     W-inst     X-inst     Y-inst     Z-inst",
                                           "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000",
                                           "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000", ""};
  std::vector<std::string> want = joined(header(" => The resolution function is IRESOL:   2 for profile function #   7"), energy);
  // The strain and size line belongs to profile 7 here; the same block for profile 5 goes straight
  // from the energy texts to the parameters.
  want.push_back("    Strains affect U and Sizes affect W in energy space");
  EXPECT_EQ(block(2, 2, 7), joined(want, params));
  restart();
  SetUp();
  kv::data().Zero_i(1) = 0.5f;
  EXPECT_EQ(block(2, 2, 5),
            joined(joined(header(" => The resolution function is IRESOL:   2 for profile function #   5"), energy), params));
}

// Expected text for the numbers of tof_values(). The first three entries, the blank line and the
// Dtt1_i header with its values, must stay together at the front, because the Res 6 test skips
// exactly those and reuses the rest.
const std::vector<std::string> Tof_Head = {
    "", "        Dtt1_i       Dtt2_i     TwoThetaBank      Zero_i",
    "    7000.00000      -2.00000     145.00000       1.50000",
    "", "        Sig2_i        Sig1_i        Sig0_i", "       1.00000       2.00000       3.00000",
    "", "      Gamma2_i      Gamma1_i      Gamma0_i", "       4.00000       5.00000       6.00000"};
// Starts and ends with an empty line, so that it can follow Tof_Head directly.
const std::vector<std::string> Alpha_Beta = {"", "      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i",
                                             "       0.10000       0.20000       0.30000       0.40000", ""};

// With no list in force the coefficients themselves are listed, alpha and beta included.
TEST_F(IrfListing, TimeOfFlightWithoutLists) {
  tof_values();
  const std::string kind = " => The resolution function is IRESOL:   5 for profile function #   9";
  EXPECT_EQ(block(5, 1, 9), joined(joined(header(kind.c_str()), Tof_Head), Alpha_Beta));
  restart();
  SetUp();
  tof_values();
  std::vector<std::string> want = joined(header(" => The resolution function is IRESOL:   5 for profile function #  13"), Tof_Head);
  // Profile 13 adds its own header in front of the usual one, but there is still a single line of
  // values.
  want.insert(want.end(), {"", "      Alpha0_i       Beta0_i       Alpha1_i      Kappa_i"});
  EXPECT_EQ(block(5, 1, 13), joined(want, Alpha_Beta)) << "the Kappa header, then the Beta1 header and the values";
}

// The head still shows sigma and gamma coefficients 1 to 6 although they are zero after the call,
// so the head has to be written before the zeroing. The alpha and beta coefficients are not listed
// at all: the table takes the place of Alpha_Beta.
TEST_F(IrfListing, TimeOfFlightListsZeroTheCoefficientsTheyReplace) {
  tof_values();
  tof_list(true, true);
  const std::vector<std::string> rows = {
      "", "      Variation of sigma, gamma, alpha, beta and shift parameters with d-spacing:",
      "          d-spacing           Sigma          Gamma           Alpha           Beta       Shift(us)",
      "            0.50000        1.000000       10.000000        0.010000        0.020000        0.000000",
      "            1.00000        2.000000       20.000000        0.020000        0.040000        0.000000",
      "            1.50000        3.000000       30.000000        0.030000        0.060000        0.000000", " ",
      "  The instrumental coefficients: sig_i,gamma_i, alpha_i and beta_i have been put to zero! ",
      "  The calculation of the instrumental parameters are done by interpolating the above  values for each "
      "reflection"};
  EXPECT_EQ(block(5, 1, 9),
            joined(joined(header(" => The resolution function is IRESOL:   5 for profile function #   9"), Tof_Head), rows));
  const kv::Data_State& d = kv::data();
  // Writing the listing changes the state: after this call the lists are the only source of these
  // widths and decays.
  for (float v : {d.Sig2_i(1), d.Sig1_i(1), d.Sig0_i(1), d.Gamma2_i(1), d.Gamma1_i(1), d.Gamma0_i(1), d.Alpha0_i(1),
                  d.Beta0_i(1), d.Alpha1_i(1), d.Beta1_i(1)})
    EXPECT_EQ(v, 0.0f);
}

// One list in force zeroes only its own group. With the sigma and gamma list alone, the alpha and
// beta coefficients keep their values, but the block has no line for them.
TEST_F(IrfListing, TimeOfFlightSingleLists) {
  struct Case {
    bool sig_gam, alf_bet;
    std::vector<std::string> rows;
    bool sigma_zero, alpha_zero;
  };
  const Case cases[] = {
      {false, true,
       {"", "      Variation of alpha and beta decay parameters with d-spacing:",
        "          d-spacing          Alpha            Beta", "            0.50000        0.010000        0.020000",
        "            1.00000        0.020000        0.040000", "            1.50000        0.030000        0.060000", " ",
        "  The instrumental coefficients: Alfa0_i, Beta0_i, Alfa1_i & Beta1_i have been put to zero! ",
        "  The calculation of the instrumental Alpha and Beta are done by interpolating the above  values for each "
        "reflection"},
       false, true},
      {true, false,
       {"", "      Variation of Sigma and Gamma FWHM parameters with d-spacing:",
        "          d-spacing          Sigma            Gamma", "            0.50000        1.000000       10.000000",
        "            1.00000        2.000000       20.000000", "            1.50000        3.000000       30.000000", " ",
        "  The instrumental coefficients: sig_i and gamma_i have been put to zero! ",
        "  The calculation of the instrumental Sigma and Gamma are done by interpolating the above  values for each "
        "reflection"},
       true, false},
  };
  // Each case needs the full setup again, because the listing of the case before has zeroed part
  // of the coefficients.
  for (const Case& c : cases) {
    restart();
    SetUp();
    tof_values();
    tof_list(c.sig_gam, c.alf_bet);
    EXPECT_EQ(block(5, 1, 9),
              joined(joined(header(" => The resolution function is IRESOL:   5 for profile function #   9"), Tof_Head), c.rows));
    const kv::Data_State& d = kv::data();
    // tof_values() sets nonzero numbers, so this equality checks both directions: zero when the
    // list replaces the group, kept when it does not.
    EXPECT_EQ(d.Sig0_i(1) == 0.0f, c.sigma_zero);
    EXPECT_EQ(d.Gamma1_i(1) == 0.0f, c.sigma_zero);
    EXPECT_EQ(d.Beta1_i(1) == 0.0f, c.alpha_zero);
  }
}

// Npr 7 lists neither the alpha/beta line nor a list in force, and zeroes nothing.
TEST_F(IrfListing, TimeOfFlightProfileSeven) {
  tof_values();
  tof_list(true, true);
  // The range line appears only with this flag, and its limits are rounded to two decimals:
  // 20000.456 is listed as 20000.46.
  kv::data().Irf_Range(1) = true;
  kv::data().Tof_Min(1) = 1000, kv::data().Tof_Max(1) = 20000.456f;
  std::vector<std::string> want = joined(header(" => The resolution function is IRESOL:   5 for profile function #   7"), Tof_Head);
  want.insert(want.end(), {"", "  => Time of flight limited to the range: [     1000.00 ,     20000.46] microseconds"});
  EXPECT_EQ(block(5, 1, 7), want);
  // Both lists are flagged in force, yet the coefficients survive, since profile 7 leaves them in
  // use.
  EXPECT_EQ(kv::data().Sig2_i(1), 1.0f);
  EXPECT_EQ(kv::data().Alpha0_i(1), 0.1f);
}

// Res 6 has a second set of coefficients, the names with a t, listed in two places: Dtt1t_i to
// wcross_i before the sigma part, and the alpha and beta ones at the end.
TEST_F(IrfListing, TimeOfFlightResSix) {
  tof_values();
  kv::Data_State& d = kv::data();
  d.Dtt1t_i(1) = 1, d.Dtt2t_i(1) = 2, d.xcross_i(1) = 3, d.wcross_i(1) = 4;
  d.Alpha0t_i(1) = 5, d.Beta0t_i(1) = 6, d.Alpha1t_i(1) = 7, d.Beta1t_i(1) = 8;
  tof_list(true, true);  // Res 6 keeps its coefficients
  std::vector<std::string> want = header(" => The resolution function is IRESOL:   6 for profile function #  10");
  want.insert(want.end(), {"", "        Dtt1_i  TwoThetaBank", "    7000.00000     145.00000", "",
                           "       Dtt1t_i       Dtt2t_i      xcross_i      wcross_i",
                           "       1.00000       2.00000       3.00000       4.00000"});
  // Skips the blank line and the Dtt1_i header with its values, since Res 6 has its own shorter
  // form without Dtt2_i and Zero_i.
  want = joined(want, std::vector<std::string>(Tof_Head.begin() + 3, Tof_Head.end()));
  want = joined(want, Alpha_Beta);
  want.insert(want.end(), {"", "     Alpha0t_i      Beta0t_i     Alpha1t_i      Beta1t_i",
                           "       5.00000       6.00000       7.00000       8.00000", ""});
  EXPECT_EQ(block(6, 1, 10), want);
  EXPECT_EQ(d.Sig2_i(1), 1.0f);
  restart();
  SetUp();
  // The block stops after the common header, without even a closing blank line.
  EXPECT_EQ(block(7, 1, 9), header(" => The resolution function is IRESOL:   7 for profile function #   9"))
      << "other time-of-flight kinds list no parameters";
}

// The zeroing for each combination of lists, as a step of its own, only for Res 5.
TEST_F(IrfListing, ZeroingByListsInForce) {
  // The last two members say which group must be zero afterwards: sigma_zero covers the six sigma
  // and gamma coefficients, alpha_zero the four alpha and beta ones.
  struct Case {
    int32_t res;
    bool sig_gam, alf_bet, shift;
    bool sigma_zero, alpha_zero;
  };
  // A shift list alone replaces no coefficient, and Res 6 keeps everything even with both lists
  // flagged.
  const Case cases[] = {{5, false, false, true, false, false}, {5, true, false, false, true, false},
                        {5, false, true, false, false, true},  {5, true, true, true, true, true},
                        {6, true, true, false, false, false}};
  for (const Case& c : cases) {
    restart();
    kv::pat(1).Res = c.res;
    tof_values();
    kv::data().Irf_List_SigGam(1) = c.sig_gam, kv::data().Irf_List_AlfBet(1) = c.alf_bet;
    kv::data().Irf_List_Shift(1) = c.shift;
    // Called directly, without Write_Irf_Listing, so a failure here points at the zeroing rule and
    // not at the listing.
    kv::zero_irf_replaced_coefficients(1);
    const kv::Data_State& d = kv::data();
    for (float v : {d.Sig2_i(1), d.Sig1_i(1), d.Sig0_i(1), d.Gamma2_i(1), d.Gamma1_i(1), d.Gamma0_i(1)})
      EXPECT_EQ(v == 0.0f, c.sigma_zero);
    for (float v : {d.Alpha0_i(1), d.Beta0_i(1), d.Alpha1_i(1), d.Beta1_i(1)}) EXPECT_EQ(v == 0.0f, c.alpha_zero);
    // Zero_i is outside both groups and must survive every combination, the shift list included.
    EXPECT_EQ(d.Zero_i(1), 1.5f);
  }
}

// ---- widths of a reflection ----

class IrfWidths : public kv_test::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    start_run(1);
  }
  // Fills only the first of the two parameter sets, the one the calls below select. It leaves
  // table rows and the asymmetry flag as they were, so these carry over within a test.
  void params(int32_t res, float u, float v, float w, float x, float y, float z) {
    kv::pat(1).Res = res;
    kv::Data_State& d = kv::data();
    d.U_inst(1, 1) = u, d.V_inst(1, 1) = v, d.W_inst(1, 1) = w, d.X_inst(1, 1) = x, d.Y_inst(1, 1) = y;
    d.Z_inst(1, 1) = z;
  }
  // Sets Irf_Npts from the number of rows given; an empty list gives 0. Rows left from a longer
  // table stay in the arrays beyond that count, so code under test must go by Irf_Npts.
  void table(int32_t res, std::initializer_list<std::array<float, 5>> rows) {
    kv::pat(1).Res = res;
    kv::Data_State& d = kv::data();
    int32_t i = 0;
    for (const auto& r : rows) {
      ++i;
      d.Irf_Pos(i, 1) = r[0], d.Irf_Sig(i, 1) = r[1], d.Irf_Gam(i, 1) = r[2], d.Irf_SL(i, 1) = r[3];
      d.Irf_DL(i, 1) = r[4];
    }
    d.Irf_Npts(1) = i;
  }
  // Widths at 2theta (degrees) of reflection 1, from cleared values (SL_I, DL_I marked -1).
  void at_two_theta(float tth) {
    clear();
    // The trigonometric terms take theta, half of 2theta, in radians, while the position itself is
    // passed on as 2theta in degrees.
    const float th = tth / 2 * 3.14159265f / 180;
    // After the position come tan^2, tan and cos of theta. An energy pattern puts E^2, E and 1 in
    // the same places.
    kv::Irf_Reflection_Widths(1, 1, 1, tth, std::tan(th) * std::tan(th), std::tan(th), std::cos(th));
  }
  void clear() {
    kv::Refinement_Arrays& a = kv::arrays();
    a.GGI(1, 1) = a.CCI(1, 1) = a.ALFI(1, 1) = a.BETI(1, 1) = 0;
    // -1 differs from all S_L and D_L values used here, so a value left alone can be told from one
    // stored.
    a.SL_I(1, 1) = a.DL_I(1, 1) = -1;
  }
  float ggi() { return kv::arrays().GGI(1, 1); }
  float cci() { return kv::arrays().CCI(1, 1); }
  float sl() { return kv::arrays().SL_I(1, 1); }
  float dl() { return kv::arrays().DL_I(1, 1); }
};

TEST_F(IrfWidths, AnalyticalKinds) {
  params(1, 0.01f, -0.02f, 0.03f, 0.05f, 0.02f, 0);
  // At 90 degrees tan is 1 and cos is 0.70711: the Gaussian part is 0.01 - 0.02 + 0.03 = 0.02, the
  // Lorentzian part 0.05 + 0.02 / 0.70711 = 0.078284.
  at_two_theta(90);
  EXPECT_NEAR(ggi(), 0.02f, 1e-7);
  EXPECT_NEAR(cci(), 0.078284f, 1e-6);
  EXPECT_EQ(sl(), -1.0f) << "no ASYM line: the asymmetry is left";
  // Energy pattern: x = E, t2 = E^2, t1 = E, c = 1.
  const float e = 20;
  struct Case {
    int32_t res;
    float ggi, cci;
  };
  // With E = 20 the Gaussian part is 4 - 0.4 + 0.03 = 3.63 for all three kinds. The Lorentzian
  // part separates them: kind 1 gives X E + Y + Z = 1.32, kinds 2 and 3 give X E^2 + Y E + Z =
  // 20.7.
  const Case cases[] = {{1, 0.01f * 400 - 0.02f * 20 + 0.03f, 0.05f * 20 + 0.02f + 0.3f},
                        {2, 0.01f * 400 - 0.02f * 20 + 0.03f, 0.05f * 400 + 0.02f * 20 + 0.3f},
                        {3, 0.01f * 400 - 0.02f * 20 + 0.03f, 0.05f * 400 + 0.02f * 20 + 0.3f}};
  for (const Case& c : cases) {
    params(c.res, 0.01f, -0.02f, 0.03f, 0.05f, 0.02f, 0.3f);
    clear();
    kv::Irf_Reflection_Widths(1, 1, 1, e, e * e, e, 1.0f);
    EXPECT_FLOAT_EQ(ggi(), c.ggi) << c.res;
    EXPECT_FLOAT_EQ(cci(), c.cci) << c.res;
  }
  // Res 2 and 3 differ on 2theta: tan terms against x^2 terms.
  params(3, 1e-4f, 0, 0, 0, 0, 0);
  // Kind 3 multiplies U by 90^2 and gives 0.81, where the tan^2 term would give 0.0001.
  at_two_theta(90);
  EXPECT_FLOAT_EQ(ggi(), 1e-4f * 8100);
  // The ASYM values go with every analytical kind.
  params(2, 0.01f, 0, 0, 0, 0, 0);
  // The flag makes the difference to the first check of this test, where the markers stayed at -1.
  // The two values are stored as they are, with no dependence on the angle.
  kv::data().Irf_Asym(1) = true, kv::data().Irf_SL(1, 1) = 0.03f, kv::data().Irf_DL(1, 1) = 0.04f;
  at_two_theta(30);
  EXPECT_EQ(sl(), 0.03f);
  EXPECT_EQ(dl(), 0.04f);
}

// Columns 0 to 4 are U, V, W, X and Y, column 5 is 2theta, and columns 6 and 7 are the expected
// GGI and CCI.
TEST_F(IrfWidths, PseudoVoigtKindAgainstNumpy) {
  const auto rows = murv_test::read_tsv_file(murv_test::data_path("data_input_pv_widths.tsv"));
  // Without the count, an empty table would run no comparison and pass.
  ASSERT_EQ(rows.size(), 24u);
  for (const std::vector<std::string>& r : rows) {
    params(-1, std::stof(r[0]), std::stof(r[1]), std::stof(r[2]), std::stof(r[3]), std::stof(r[4]), 0);
    const float tth = std::stof(r[5]);
    // The angle is worked out in double and narrowed only for the call, which keeps rounding of
    // the inputs well below the relative tolerance of 2e-5.
    const double th = double(tth) / 2 * 3.14159265358979 / 180;
    clear();
    kv::Irf_Reflection_Widths(1, 1, 1, tth, float(std::tan(th) * std::tan(th)), float(std::tan(th)), float(std::cos(th)));
    EXPECT_NEAR(ggi(), std::stod(r[6]), 2e-5 * std::stod(r[6])) << r[5];
    EXPECT_NEAR(cci(), std::stod(r[7]), 2e-5 * std::stod(r[7])) << r[5];
  }
}

TEST_F(IrfWidths, TableKinds) {
  table(4, {{20, 0.10f, 0.05f, 0.5f, 0.6f}, {40, 0.20f, 0.07f, 0.7f, 0.8f}});
  struct Case {
    float x, ggi, cci;
  };
  // The width is interpolated first and squared afterwards: at 30 it is 0.15, so GGI is 0.0225 and
  // not 0.025, the mean of the two squares. Positions before the first or after the last row take
  // that row's values, as 10 and 50 show.
  for (const Case& c : {Case{30, 0.0225f, 0.06f}, Case{10, 0.01f, 0.05f}, Case{20, 0.01f, 0.05f}, Case{40, 0.04f, 0.07f},
                        Case{50, 0.04f, 0.07f}}) {
    at_two_theta(c.x);
    EXPECT_FLOAT_EQ(ggi(), c.ggi) << c.x;
    EXPECT_FLOAT_EQ(cci(), c.cci) << c.x;
    EXPECT_EQ(sl(), -1.0f) << "Res 4 leaves the asymmetry";
  }
  table(8, {{20, 0.10f, 0.05f, 0.5f, 0.6f}, {40, 0.20f, 0.07f, 0.7f, 0.8f}});
  at_two_theta(30);
  // Halfway between the rows, S_L is (0.5 + 0.7) / 2 = 0.6 and D_L is (0.6 + 0.8) / 2 = 0.7.
  EXPECT_FLOAT_EQ(sl(), 0.6f);
  EXPECT_FLOAT_EQ(dl(), 0.7f);
  // One row: every x takes it.
  table(8, {{25, 0.3f, 0.4f, 0.5f, 0.6f}});
  // The row for 40 from the table before is still in the arrays, so 80 giving 0.3^2 = 0.09 also
  // shows that the row count is respected.
  for (float x : {5.0f, 25.0f, 80.0f}) {
    at_two_theta(x);
    EXPECT_FLOAT_EQ(ggi(), 0.09f);
    EXPECT_EQ(dl(), 0.6f);
  }
}

TEST_F(IrfWidths, NothingStoredWithoutAUsableTable) {
  for (int32_t res : {5, 6, 7, 0}) {
    // All parameters are 1, so any of the analytical formulas would leave a value other than zero.
    params(res, 1, 1, 1, 1, 1, 1);
    at_two_theta(30);
    EXPECT_EQ(ggi(), 0.0f) << res;
    EXPECT_EQ(cci(), 0.0f) << res;
  }
  table(4, {});
  at_two_theta(30);
  EXPECT_EQ(ggi(), 0.0f) << "no rows";
  table(4, {{20, 0.1f, 0.1f, 0, 0}, {40, 0.2f, 0.2f, 0, 0}});
  clear();
  // NaN fails every ordered comparison, so it is neither below the first row, above the last, nor
  // between two rows, and the cleared values must remain.
  kv::Irf_Reflection_Widths(1, 1, 1, std::nanf(""), 0, 0, 1);
  EXPECT_EQ(ggi(), 0.0f) << "a position that lies in no interval";
}

// This lookup goes by the list flags and takes a d-spacing. Each flag releases its own columns,
// and the interpolated shift is stored in SL_I.
TEST_F(IrfWidths, TimeOfFlightLookups) {
  kv::Data_State& d = kv::data();
  d.Irf_Npts(1) = 2;
  d.Irf_Pos(1, 1) = 1.0f, d.Irf_Pos(2, 1) = 2.0f;
  d.Irf_Sig(1, 1) = 10, d.Irf_Sig(2, 1) = 20, d.Irf_Gam(1, 1) = 1, d.Irf_Gam(2, 1) = 2;
  d.Irf_Alf(1, 1) = 0.1f, d.Irf_Alf(2, 1) = 0.2f, d.Irf_Bet(1, 1) = 0.01f, d.Irf_Bet(2, 1) = 0.03f;
  d.Irf_Shift(1, 1) = 5, d.Irf_Shift(2, 1) = 7;
  d.Irf_List_AlfBet(1) = true;
  clear();
  // Halfway between the rows, alpha is 0.15 and beta 0.02, while the sigma, gamma and shift
  // columns are filled but must be ignored.
  kv::Irf_Lookup_Reflection(1, 1, 1.5f);
  EXPECT_EQ(ggi(), 0.0f) << "only the alpha/beta list is in force";
  EXPECT_EQ(cci(), 0.0f);
  EXPECT_FLOAT_EQ(kv::arrays().ALFI(1, 1), 0.15f);
  EXPECT_FLOAT_EQ(kv::arrays().BETI(1, 1), 0.02f);
  EXPECT_EQ(sl(), -1.0f);
  d.Irf_List_SigGam(1) = d.Irf_List_Shift(1) = true;
  clear();
  // A quarter of the way: sigma 10 + 0.25 * 10 = 12.5, gamma 1.25, shift 5 + 0.25 * 2 = 5.5. The
  // sigma column already holds a squared width, unlike that of the Res 4 and 8 tables.
  kv::Irf_Lookup_Reflection(1, 1, 1.25f);
  EXPECT_FLOAT_EQ(ggi(), 12.5f) << "sigma^2 is not squared";
  EXPECT_FLOAT_EQ(cci(), 1.25f);
  EXPECT_FLOAT_EQ(sl(), 5.5f);
  clear();
  // Below the first row the lookup holds that row's values and does not extrapolate, which would
  // give 5.
  kv::Irf_Lookup_Reflection(1, 1, 0.5f);
  EXPECT_FLOAT_EQ(ggi(), 10.0f);
  // The flags stay on and the old rows stay in place, so the count alone must stop the lookup.
  d.Irf_Npts(1) = 0;
  clear();
  kv::Irf_Lookup_Reflection(1, 1, 1.5f);
  EXPECT_EQ(ggi(), 0.0f) << "a list of no rows stores nothing";
}

// Res -1 gives a pseudo-Voigt (H, eta): its Voigt breadths, put back through the
// Thompson-Cox-Hastings total width and mixing, give that H and eta again.
TEST_F(IrfWidths, PseudoVoigtBreadthsGiveBackTheFileWidth) {
  // U and V are 0, so the total width does not depend on the angle; only eta does, through Y.
  params(-1, 0, 0, 0.04f, 0.3f, 0.01f, 0);
  at_two_theta(20);  // H = sqrt(W) = 0.2, eta = X + Y 2theta = 0.5
  // A zero here would mean that nothing was stored, and the comparison after it would say nothing
  // about the conversion.
  ASSERT_GT(ggi(), 0.0f);
  float h = 0, eta = 0;
  // GGI holds a squared width and CCI a plain one, so only the first needs the square root.
  kv::Pv_Fwhm_Eta(std::sqrt(ggi()), cci(), h, eta);
  EXPECT_NEAR(h, 0.2f, 0.002f);
  EXPECT_NEAR(eta, 0.5f, 0.02f);  // the closed approximation of the breadths
}

}  // namespace
