// The profile listing of a phase in a pattern: the update of the profile slots with the
// corrections of values driven out of range, the range corrections of scale factors,
// extinction and preferred orientation, the cell from the refined metric, and the blocks of
// the main listing, the summary and the refined-parameters file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "refinement/listings/kv_listing_state.h"
#include "refinement/state/kv_setup.h"
#include "refinement/tests/kv_listings_support.h"

namespace {

using Lines = std::vector<std::string>;
using kv_test::rep;

class ProfileListing : public kv_test::ListingTest {
 protected:
  void SetUp() override {
    ListingTest::SetUp();
    kv::listing().size_for_run();
    kv::listing().Par_Stored.fill(0);
    // A cubic cell of 4 A: the reciprocal metric 1/16 on the diagonal.
    for (int32_t k = 6; k <= 8; ++k) value(k) = 0.0625f;
    kv::Phase_Pattern_Controls& pp = kv::php(1, 1);
    for (int32_t j = 1; j <= 3; ++j) pp.Cell_Patt(j) = 4.0f, pp.Cell_Patt(j + 3) = 90.0f;
    kv::ph(1).Str = 1;
    kv::codes().Laue(1) = 14;
  }
  static float& value(int32_t k, int32_t p = 1) { return kv::params().Phase_Values(1, k, p); }
  static float& mult(int32_t k, int32_t p = 1) { return kv::params().Phase_Codes(1, k, p); }
  // Slot k refined by parameter n with shift vx and variance var.
  static void refine(int32_t k, int32_t n, float m, float vx, float var, int32_t p = 1) {
    kv::params().Phase_Numbers(1, k, p) = n;
    mult(k, p) = m;
    set_param(n, vx, var);
    kv::codes().Refined_Count = std::max(kv::codes().Refined_Count, n);
  }
  Files call(bool out, bool final, int32_t p = 1) {
    open_units();
    int32_t count = 0;
    kv::Write_Profile_Params(p, 1, count, out, final, kv::listing().Par_Stored);
    Files f;
    f.out = file("out");
    f.sum = kv_test::split_lines(kv_test::read_text("job.sum"));
    f.rpa = kv_test::split_lines(kv_test::read_text("job.rpa"));
    for (const char* e : {"job.out", "job.sum", "job.rpa"}) std::filesystem::remove(e);
    return f;
  }
  bool shown(const std::string& msg) const {
    const std::string s = kv::message_line_text(msg, kv::MessageForm::Window_Area);
    for (const std::string& l : lines())
      if (l == s) return true;
    return false;
  }
  static bool has(const Lines& v, const std::string& l) { return std::find(v.begin(), v.end(), l) != v.end(); }
};

const std::string Z3 = "  0.000000  0.000000  0.000000";
const std::string Z2 = "   0.00000   0.00000";

// A constant-wavelength phase without the strain lines (Str 1, the generalized strain model):
// every line of the three files.
TEST_F(ProfileListing, ConstantWavelengthBlocks) {
  value(1) = 0.5f;
  refine(1, 5, 1.0f, 0.125f, 1.0f / 4096.0f);
  Files f = call(true, true);
  const std::string cell_a = "       4.000000   0.000000   0.000000", cell_g = "      90.000000   0.000000   0.000000";
  const Lines out = {"",
                     " ==> PROFILE PARAMETERS FOR PATTERN#  1",
                     "",
                     " => Overall scale factor:      0.625000000     0.125000000     0.015625000",
                     " => Eta(p-Voigt) or m(Pearson VII):   0.000000  0.000000  0.000000",
                     " => Overall tem. factor:   0.000000  0.000000  0.000000",
                     " => Halfwidth parameters: ",
                     "     " + Z3, "     " + Z3, "     " + Z3,
                     " => Cell parameters: ",
                     cell_a, cell_a, cell_a, cell_g, cell_g, cell_g,
                     " => Preferred orientation: ",
                     "     " + Z3, "     " + Z3,
                     " => Asymmetry parameters: ",
                     "     " + Z3, "     " + Z3, "     " + Z3, "     " + Z3,
                     " => X and Y parameters: ",
                     "     " + Z3, "     " + Z3,
                     " => Size   parameters (G,L): ",
                     "     " + Z3, "     " + Z3};
  std::string row = " ";
  for (int i = 0; i < 5; ++i) row += i ? "     0.00    0.00    0.00" : "    0.00    0.00    0.00";
  Lines out_all = out;
  for (const std::string& l : {std::string(), std::string(), std::string(" => Generalized strain parameters:"),
                               std::string(), std::string(), row, std::string(), std::string(), std::string(), row})
    out_all.push_back(l);
  EXPECT_EQ(f.out.size(), out_all.size());
  for (std::size_t i = 0; i < std::min(f.out.size(), out_all.size()); ++i) EXPECT_EQ(f.out[i], out_all[i]) << i;
  const std::string c4 = rep(' ', 27) + "   4.00000   0.00000", c90 = rep(' ', 27) + "  90.00000   0.00000";
  const Lines sum = {"",
                     " ==> PROFILE PARAMETERS FOR PATTERN#  1",
                     "",
                     " => Cell parameters      :",
                     c4, c4, c4, c90, c90, c90,
                     " ",
                     " => overall scale factor :      0.625000000     0.015625000",
                     " => Eta(p-v) or m(p-vii) : " + Z2,
                     " => Overall tem. factor  : " + Z2,
                     " => Halfwidth parameters : " + Z2,
                     rep(' ', 27) + Z2, rep(' ', 27) + Z2,
                     " => Preferred orientation: " + Z2,
                     rep(' ', 27) + Z2,
                     " => Asymmetry parameters : " + Z2,
                     rep(' ', 27) + Z2, rep(' ', 27) + Z2, rep(' ', 27) + Z2,
                     " => X and y parameters   : " + Z2,
                     rep(' ', 27) + Z2,
                     " => Size parameters (G,L): " + Z2,
                     rep(' ', 27) + Z2};
  const std::string z5 = "   0.00000   0.00000   0.00000   0.00000   0.00000";
  Lines sum_all = sum;
  for (const std::string& l : {std::string(), std::string(" => Generalized strain parameters ==>"), std::string(), z5,
                               z5, z5, z5, std::string(" ")})
    sum_all.push_back(l);
  EXPECT_EQ(f.sum, sum_all);
  const std::string z4 = "   0.0000";
  std::string huvw = "HUVW ", asym = "ASYM ";
  for (int i = 0; i < 6; ++i) huvw += z4;
  for (int i = 0; i < 8; ++i) asym += z4;
  const Lines rpa = {"CELL    4.00000   4.00000   4.00000  90.00000  90.00000  90.00000",
                     "SIGM    0.00000   0.00000   0.00000   0.00000   0.00000   0.00000",
                     "NNVK     0",
                     "SCAL    0.625000000   0.015625000",
                     "SHAP   0.00000  0.00000",
                     "BOVE " + z4 + z4,
                     huvw,
                     "PREF " + z4 + z4 + z4 + z4,
                     asym,
                     "XYPA " + z4 + z4 + z4 + z4,
                     "STRA ",  // left by reversion when the strain pairs are not passed
                     "GSTR " + z5, "SIGM " + z5, "GSTR " + z5, "SIGM " + z5};
  EXPECT_EQ(f.rpa, rpa);
  // The parameter of the scale was recorded.
  EXPECT_FLOAT_EQ(kv::arrays().VALX(5), 0.625f);
  EXPECT_FLOAT_EQ(kv::arrays().SVALX(5), 0.015625f);
  EXPECT_FLOAT_EQ(kv::arrays().DVX(5), 0.125f);
}

// Time of flight with the strain block (Str 0), Npr 13: the strain lines in both listings,
// the gamma block after the main block, the absorption pair, the full nine-line record.
TEST_F(ProfileListing, TimeOfFlightWithStrain) {
  kv::ph(1).Str = 0;
  kv::pat(1).Uni = 1;
  kv::php(1, 1).Npr = 13;
  value(47) = 0.25f;
  Files f = call(true, true);
  auto at = [&](const Lines& v, const std::string& l) {
    auto it = std::find(v.begin(), v.end(), l);
    EXPECT_NE(it, v.end()) << l;
    return it;
  };
  auto s = at(f.out, " => Strain parameters s2,s1,s0: ");
  EXPECT_EQ(*(s + 4), " => Size   parameters z1,z0: ");
  EXPECT_EQ(*(at(f.out, " => T.O.F. extinct. parameter :   0.000000  0.000000  0.000000") - 1),
            " => Overall scale factor:      0.000000000     0.000000000     0.000000000");
  auto g = at(f.out, " => T.O.F. FWHM: GAM2,GAM1,GAM0: ");
  EXPECT_EQ(*(g - 1), "");
  EXPECT_EQ(*(g + 2), "       0.250000  0.000000  0.000000");
  EXPECT_EQ(*(g + 4), " => STRAIN PARAMETER  LSTR : ");
  EXPECT_EQ(*(g + 5), "     " + Z3);
  EXPECT_TRUE(has(f.out, " => Absorption parameters: "));
  EXPECT_EQ(*(at(f.sum, " => Strain par. s2,s1,s0 : " + Z2) + 3), " => Size parameters z1,z0: " + Z2);
  auto h = at(f.sum, " => T.O.F. FWHM gam-2,1,0: " + Z2);
  EXPECT_EQ(*(h + 1), rep(' ', 27) + "   0.25000   0.00000");
  EXPECT_EQ(*(h + 3), " => Strain parameter LSTR: " + Z2);
  EXPECT_TRUE(has(f.sum, " => Absorption parameters: "));
  ASSERT_EQ(f.rpa.size(), 12u);
  EXPECT_EQ(f.rpa[10], "STRA    0.0000   0.0000   0.0000   0.0000   0.0000   0.0000");
  EXPECT_EQ(f.rpa[11], "SIZE    0.0000   0.0000   0.0000   0.0000");
}

// With Final false nothing reaches the summary or the refined-parameters file; with Out
// false nothing but the range warnings reaches the main listing.
TEST_F(ProfileListing, Switches) {
  Files f = call(true, false);
  EXPECT_FALSE(f.out.empty());
  EXPECT_TRUE(f.sum.empty());
  EXPECT_TRUE(f.rpa.empty());
  value(13) = 1.5f;
  f = call(false, false);
  EXPECT_EQ(f.out, Lines{" WARNING, Fraction Pref. Or. parameter > 1, fixed to 1.0: Multiplier divided by 2"});
}

// The corrections made while a slot is updated freely: value, halved multiplier, the sigma
// listed and recorded, and the warning on the main listing although Out is false.
TEST_F(ProfileListing, UpdateCorrections) {
  struct Case {
    int32_t npr, uni, res, iabscor, slot;
    float v0, vx, want, sigma;
    const char* text;
  };
  const Case cases[] = {
      {7, 0, 0, 0, 15, 0.002f, -0.005f, 0.0001f, 1.0f,
       " WARNING, parameter X < 0, fixed to 0.0001: Multiplier divided by 2"},
      {4, 0, 0, 0, 16, 0.002f, -0.005f, 0.0001f, 1.0f,
       " WARNING, parameter Y < 0, fixed to 0.0001: Multiplier divided by 2"},
      {7, 0, 0, 0, 33, 0.002f, -0.005f, 0.00001f, 1.0f,
       " WARNING, parameter L_Aniso_Strain < 0, fixed to 0.00001: Multiplier divided by 2"},
      {13, 1, 0, 0, 47, 0.5f, -0.75f, 0.5f, 0.0f,
       " WARNING, Lorentzian gamma-1 < 0, fixed to previous value: Multiplier divided by 2"},
      {13, 1, 0, 0, 4, 0.5f, -0.75f, 0.5f, 0.0f,
       " WARNING, Gaussian sigma-1 < 0, fixed to previous value: Multiplier divided by 2"},
      {13, 1, 0, 4, 41, 0.002f, -0.005f, 0.0001f, 1.0f,
       " WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2"},
      // No correction: X of a pseudo-Voigt, gamma-1 with a resolution file.
      {5, 0, 0, 0, 15, 0.002f, -0.005f, -0.003f, 0.0625f, nullptr},
      {13, 1, 1, 0, 47, 0.5f, -0.75f, -0.25f, 0.0625f, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    kv::php(1, 1).Npr = c.npr;
    kv::pat(1).Uni = c.uni, kv::pat(1).Res = c.res, kv::pat(1).Iabscor = c.iabscor;
    kv::params().Phase_Numbers(1, c.slot, 1) = 0;
    value(c.slot) = c.v0;
    refine(c.slot, 7, 1.0f, c.vx, 1.0f / 256.0f);
    kv::listing().Par_Stored.fill(0);
    sink_->events.clear();
    Files f = call(false, false);
    EXPECT_FLOAT_EQ(value(c.slot), c.want);
    EXPECT_FLOAT_EQ(kv::profile_listing().Prof_Sigma(c.slot), c.sigma);
    EXPECT_FLOAT_EQ(kv::arrays().SVALX(7), c.sigma);
    EXPECT_FLOAT_EQ(kv::arrays().VALX(7), c.want);
    if (c.text) {
      EXPECT_FLOAT_EQ(mult(c.slot), 0.5f);
      EXPECT_EQ(f.out, Lines{c.text});
      EXPECT_TRUE(shown(c.text));
    } else {
      EXPECT_FLOAT_EQ(mult(c.slot), 1.0f);
      EXPECT_TRUE(f.out.empty());
    }
    kv::params().Phase_Numbers(1, c.slot, 1) = 0;
    value(c.slot) = 0;
  }
  // Under parameter limits the slot takes what the limits give, with no correction.
  kv::runc().Nre = 1;
  kv::php(1, 1).Npr = 7;
  kv::pat(1).Uni = 0;
  value(15) = 0.002f;
  refine(15, 7, 1.0f, -0.005f, 1.0f / 256.0f);
  kv::listing().Par_Stored.fill(0);
  Files f = call(false, false);
  EXPECT_FLOAT_EQ(value(15), -0.003f);
  EXPECT_FLOAT_EQ(mult(15), 1.0f);
  EXPECT_TRUE(f.out.empty());
}

// The range corrections after the title: refined or not, value set and multiplier halved,
// the messages shown and the line on the main listing.
TEST_F(ProfileListing, RangeCorrections) {
  struct Case {
    int32_t irf, uni, nor, slot;
    float v0, want;
    const char* shown_text;
    int32_t number;  // the value of the shown message, 0 for a message without one
    const char* listing_text;
  };
  const char* scale = " WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2";
  const Case cases[] = {
      {0, 0, 0, 1, -0.3f, 1.0e-10f, " WARNING, Negative Scale factor for phase:", 1, scale},
      {4, 0, 0, 20, -0.3f, 1.0e-10f, " WARNING, Negative Scale factor number:", 20, scale},
      {4, 0, 0, 12, -0.3f, 1.0e-10f, " WARNING, Negative Scale factor number:", 6, scale},
      {0, 1, 0, 17, -0.1f, 0.0001f, " WARNING, Negative Extinction for phase:", 1,
       " WARNING, Extinction <0, fixed to 0.0001: Multiplier divided by 2"},
      {0, 0, 0, 13, 1.4f, 1.0f, " WARNING, Fraction Pref. Or. parameter > 1, fixed to 1.0: Multiplier divided by 2", 0,
       " WARNING, Fraction Pref. Or. parameter > 1, fixed to 1.0: Multiplier divided by 2"},
      {0, 0, 0, 13, -0.1f, 0.0f, " WARNING, Pref. Or. parameter < 0, fixed to 0.0: Multiplier divided by 2", 0,
       " WARNING, Pref. Or. parameter < 0, fixed to 0.0: Multiplier divided by 2"},
      {0, 0, 1, 12, -0.5f, 1.0f, " WARNING, M-D Pref. Or. parameter < 0, fixed to 1.0: Multiplier divided by 2", 0,
       " WARNING, M-D Pref. Or. parameter < 0, fixed to 1.0: Multiplier divided by 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    kv::php(1, 1).Irf = c.irf;
    kv::pat(1).Uni = c.uni, kv::pat(1).Nor = c.nor;
    value(c.slot) = c.v0;
    mult(c.slot) = 2.0f;  // a code left by an earlier refinement; the slot is not refined now
    sink_->events.clear();
    Files f = call(false, false);
    EXPECT_FLOAT_EQ(value(c.slot), c.want);
    EXPECT_FLOAT_EQ(mult(c.slot), 1.0f);
    EXPECT_TRUE(has(f.out, c.listing_text));
    const std::string s = c.number
        ? kv::message_value_text(c.shown_text, c.number, 0.0f, 1, kv::MessageForm::Window_Area)
                                   : kv::message_line_text(c.shown_text, kv::MessageForm::Window_Area);
    EXPECT_TRUE(std::find(lines().begin(), lines().end(), s) != lines().end()) << s;
    value(c.slot) = 0;
    mult(c.slot) = 0;
  }
}

// The cell from the refined metric: snapping, the shift since the last call, the records of
// the refined lengths, the volume and the rebuilt cell record.
TEST_F(ProfileListing, CellFromMetric) {
  kv::codes().Laue(1) = 11;  // hexagonal: a and c only
  // a = b = 3, c = 5, gamma = 120: A = B = C' = 4/27, F = 4/27 (hk), C = 1/25.
  value(6) = value(7) = 4.0f / 27.0f, value(8) = 0.04f, value(11) = 4.0f / 27.0f;
  value(9) = value(10) = 0;
  refine(6, 2, 1.0f, 0.0f, 1.0e-8f);
  kv::params().Phase_Numbers(1, 7, 1) = 2;
  mult(7) = 1.0f;
  refine(8, 3, 1.0f, 0.0f, 1.0e-8f);
  refine(11, 4, 1.0f, 0.0f, 1.0e-8f);
  kv::php(1, 1).Cell_Patt(1) = 2.999f;
  call(false, false);
  const kv::ProfileListingState& w = kv::profile_listing();
  EXPECT_NEAR(w.Cell_New(1), 3.0f, 2e-6f);
  EXPECT_NEAR(w.Cell_New(3), 5.0f, 4e-6f);
  EXPECT_EQ(w.Cell_New(6), 120.0f);
  EXPECT_EQ(w.Cell_New(4), 90.0f);
  EXPECT_NEAR(w.Cell_Shift(1), 0.001f, 2e-6f);
  EXPECT_EQ(kv::php(1, 1).Cell_Patt(6), 120.0f);
  // Only a (parameter 2) and c (3) are recorded from the cell; parameter 4 keeps the metric.
  EXPECT_NEAR(kv::arrays().VALX(2), 3.0f, 2e-6f);
  EXPECT_NEAR(kv::arrays().VALX(3), 5.0f, 4e-6f);
  EXPECT_NEAR(kv::arrays().VALX(4), 4.0f / 27.0f, 1e-7f);
  const float V = 3.0f * 3.0f * 5.0f * std::sqrt(3.0f) / 2.0f;
  EXPECT_NEAR(kv::php(1, 1).Cell_Volume(1), V, 1e-4f);
  const murv::Crystal_Cell& cr = kv::ph(1).Phase_Cell;
  EXPECT_NEAR(cr.cell_len[0], 3.0f, 2e-6f);
  EXPECT_EQ(cr.cell_ang[2], 120.0f);
  EXPECT_EQ(cr.cell_ang_std[2], 0.0f);
  EXPECT_GT(cr.cell_len_std[0], 0.0f);
  EXPECT_NEAR(cr.Vol_cel, V, 1e-3f);
  EXPECT_FLOAT_EQ(kv::setup().Cr_Orth_Copy(1, 1), cr.Cr_Orth_cel(1, 1));
  EXPECT_FLOAT_EQ(kv::setup().Orth_Cr_Rows(2, 1), cr.Orth_Cr_cel(1, 2));
}

// Cells of four systems with a covariance of their metric coefficients (cctbx cells, numpy
// propagation, the fixtures of the direct-cell test): the listed cell and deviations, the
// volume and its variance from the lengths.
TEST_F(ProfileListing, CellAndVolumeAgainstCctbx) {
  const auto cases = kv_test::read_cases("direct_cell_fixtures.txt");
  for (const auto& [name, c] : cases) {
    SCOPED_TRACE(name);
    for (int32_t i = 0; i < 6; ++i) {
      value(6 + i) = float(c.at("coef")[std::size_t(i)]);
      refine(6 + i, 11 + i, 1.0f, 0.0f, 0.0f);
      for (int32_t j = 0; j < 6; ++j) kv::arrays().RJAC(11 + i, 11 + j) = float(c.at("cov")[std::size_t(i + 6 * j)]);
    }
    kv::listing().Par_Stored.fill(0);
    call(false, false);
    const kv::ProfileListingState& w = kv::profile_listing();
    const auto& cell = c.at("cell");
    const auto& sig = c.at("sigma");
    for (int32_t j = 1; j <= 6; ++j) {
      EXPECT_NEAR(w.Cell_New(j), cell[std::size_t(j - 1)], 2e-6 * cell[std::size_t(j - 1)]) << j;
      EXPECT_NEAR(w.Cell_Cov(j, j), sig[std::size_t(j - 1)], 2e-3 * sig[std::size_t(j - 1)] + 1e-9) << j;
      EXPECT_NEAR(kv::arrays().SVALX(10 + j), sig[std::size_t(j - 1)], 2e-3 * sig[std::size_t(j - 1)] + 1e-9) << j;
    }
    const double d2r = 3.14159265358979 / 180.0;
    const double ca = std::cos(cell[3] * d2r), cb = std::cos(cell[4] * d2r), cg = std::cos(cell[5] * d2r);
    const double V = cell[0] * cell[1] * cell[2] * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
    double rel = 0;
    for (int32_t j = 0; j < 3; ++j) rel += sig[std::size_t(j)] * sig[std::size_t(j)] / (
        cell[std::size_t(j)] * cell[std::size_t(j)]);
    EXPECT_NEAR(kv::php(1, 1).Cell_Volume(1), V, 1e-5 * V);
    EXPECT_NEAR(kv::php(1, 1).Cell_Volume(2), rel * V * V, 5e-3 * rel * V * V);
    EXPECT_NEAR(kv::ph(1).Phase_Cell.Vol_cel, V, 1e-5 * V);
  }
}

// Three March-Dollase directions whose fractions no longer sum to 1.
TEST_F(ProfileListing, MultiAxialMarchDollase) {
  kv::pat(1).Nor = 3;
  kv::Phase_Pattern_Controls& pp = kv::php(1, 1);
  pp.naxes = 3, pp.N_Int_steps = 10;
  for (int32_t i = 1; i <= 3; ++i) pp.PO_Axes(i, i) = 1.0f;
  value(85) = 1.5f, value(86) = 0.7f, value(87) = 3.5f, value(88) = 0.5f, value(89) = 1.0f, value(90) = 0.1f;
  refine(87, 2, 1.0f, 0.25f, 0.0f);
  Files f = call(true, true);
  const Lines rows = {" =>  March-Dollase multi-axial model for preferred orientation ",
                      "     Number of Preferred Orientation Directions:     3",
                      "     Number of Steps for Integration of cones around (hkl):    10",
                      "     Pref-hkl         March-Dollase(r)          Fraction  ",
                      "  1.00  0.00  0.00      1.5000   0.0000      0.7000   0.0000",
                      "  0.00  1.00  0.00      3.7500   0.0000      0.5000   0.0000",
                      "  0.00  0.00  1.00      1.0000   0.0000     -0.2000   0.0000"};
  for (const Lines* v : {&f.out, &f.sum}) {
    auto it = std::find(v->begin(), v->end(), rows[0]);
    ASSERT_NE(it, v->end());
    EXPECT_EQ(Lines(it, it + 7), rows);
  }
  EXPECT_TRUE(
      has(f.out, " WARNING, March-Dollase parameter diverging, fixed to previous value: Multiplier divided by 2"));
  EXPECT_TRUE(has(f.out, " WARNING, Inconsistent Multi-axial MD fraction parameters, fixing all to 1.0/naxes"));
  EXPECT_FLOAT_EQ(value(87), 3.5f);
  EXPECT_FLOAT_EQ(mult(87), 0.5f);
  for (int32_t k : {86, 88, 90}) EXPECT_FLOAT_EQ(value(k), 1.0f / 3.0f);
  kv::pat(1).Nor = 2;
  f = call(true, false);
  EXPECT_FALSE(has(f.out, "     Number of Steps for Integration of cones around (hkl):    10"));
}

// Propagation vectors: the main listing skips the second half of equivalent vectors, the
// summary and the records show all.
TEST_F(ProfileListing, PropagationVectors) {
  kv::ph(1).Nvk = 4;
  for (int32_t w = 1; w <= 4; ++w) {
    kv::setup().K_Equiv_Minus_K(1, w) = 1;
    kv::params().Kvec_Values(1, w, 3) = 0.5f;
  }
  kv::params().Kvec_Numbers(1, 1, 1) = 2;
  kv::params().Kvec_Codes(1, 1, 1) = 0.5f;
  set_param(2, 0.25f, 0.0625f);
  kv::codes().Refined_Count = 2;
  Files f = call(true, true);
  const std::string head = rep(' ', 35) + "Kx     dKx     sKx       Ky     dKy     sKy       Kz     dKz     sKz";
  auto it = std::find(f.out.begin(), f.out.end(), head);
  ASSERT_NE(it, f.out.end());
  const std::string note = kv_test::pad(" -> K equivalent to -K ", 50);
  EXPECT_EQ(
      *(it + 1),
      " => Propagation Vector  1 [K]=  0.1250  0.1250  0.1250   0.0000  0.0000  0.0000   0.5000  0.0000  0.0000 " +
      note);
  EXPECT_EQ(
      *(it + 2),
      " => Propagation Vector  2 [K]=  0.0000  0.0000  0.0000   0.0000  0.0000  0.0000   0.5000  0.0000  0.0000 " +
      note);
  EXPECT_EQ(std::count_if(f.out.begin(), f.out.end(),
                          [](const std::string& l) { return l.rfind(" => Propagation Vector", 0) == 0; }), 2);
  auto s = std::find(f.sum.begin(), f.sum.end(), " => Propagation vectors [K]:");
  ASSERT_NE(s, f.sum.end());
  EXPECT_EQ(*(s + 2), "    1   0.12500   0.00000   0.50000 ->" + kv_test::pad(" K equivalent to -K ", 50));
  EXPECT_EQ(*(s + 3), "        0.12500   0.00000   0.00000");
  EXPECT_EQ(std::count_if(f.rpa.begin(), f.rpa.end(), [](const std::string& l) { return l.rfind("VECK", 0) == 0; }), 4);
  EXPECT_TRUE(has(f.rpa, "VECK 1   0.12500   0.00000   0.50000"));
  EXPECT_TRUE(has(f.rpa, "NNVK     4"));
}

// An integrated-intensity phase with two domains: the completed last fraction.
TEST_F(ProfileListing, IntegratedDomains) {
  kv::php(1, 1).Irf = 4;
  kv::ph(1).N_Domains = 2;
  value(1) = 2.0f, value(2) = 0.625f;
  refine(2, 2, 1.0f, 0.0f, 1.0f / 4096.0f);
  Files f = call(true, true);
  EXPECT_TRUE(has(f.out, " ==> SCALE, EXTINCTION, CELL PARAMETERS FOR PATTERN#  1"));
  EXPECT_TRUE(has(f.out, " => Scale factor :         2.000000        0.000000        0.000000"));
  EXPECT_TRUE(has(f.out, "             0.625000        0.000000        0.015625"));
  EXPECT_TRUE(has(f.out, " => Domain Fraction  (  2):         0.375000        0.015625"));
  EXPECT_TRUE(has(f.out, " => Lambda/2 param: "));
  EXPECT_FALSE(has(f.out, " => Cell parameters: "));
  EXPECT_TRUE(has(f.sum, " => Domain fraction (  1):          0.625000        0.015625"));
  EXPECT_TRUE(has(f.sum, " => Domain fraction (  2):          0.375000        0.015625"));
  EXPECT_TRUE(has(f.sum, " => Extinction parameters: "));
  EXPECT_FALSE(has(f.sum, " => Cell parameters      :"));
  EXPECT_FALSE(has(f.rpa, "NNVK     0"));
}

// Further parameters of a mode phase: the nullifying note and the bound.
TEST_F(ProfileListing, FurtherParameters) {
  kv::Phase_Controls& c = kv::ph(1);
  c.Jbt = 6, c.Furth = 2;
  c.Furth_Name(1) = "A1", c.Furth_Name(2) = "A2";
  c.Max_Amplitude_Set = true, c.Max_Amplitude = 0.5f;
  value(98) = 0.05f, value(99) = 0.75f;
  refine(98, 2, 1.0f, 0.0f, 0.03f * 0.03f);
  Files f = call(true, true);
  EXPECT_TRUE(has(f.out, " => Amplitudes of symmetry modes ==>"));
  EXPECT_TRUE(has(f.out, "    A2                  0.500000      0.000000      0.000000"));
  EXPECT_TRUE(has(f.sum, "     A1                  0.050000      0.030000 => Amplitude candidate to be nullified"));
  EXPECT_TRUE(has(f.sum, "     A2                  0.500000      0.000000"));
  EXPECT_TRUE(has(f.rpa, "A1                  0.050000      0.030000"));
}

}  // namespace

namespace {

// The hkl-dependent shifts of a Laue-class model and of hkl conditions, the S_HKL strain rows
// with their records, the mixing parameter, and the special reflections of a TOF pattern.
TEST_F(ProfileListing, ShiftStrainAndSpecialReflections) {
  kv::Phase_Controls& c = kv::ph(1);
  c.Sol = 1, c.ModS = 102;
  Files f = call(true, true);
  auto it = std::find(f.out.begin(), f.out.end(),
                      " =>        D2_200              D2_020              D2_002              D2_101");
  ASSERT_NE(it, f.out.end());
  const std::string t = "  0.0000  0.0000  0.0000";
  EXPECT_EQ(*(it + 1), " " + t + " " + t + " " + t + " " + t);
  EXPECT_EQ(*(it + 4), " =>        D4_022                   D4_121                   D4_301                   D4_103");
  auto s = std::find(f.sum.begin(), f.sum.end(), " => Additional Shift Parameters");
  ASSERT_NE(s, f.sum.end());
  EXPECT_EQ(*(s + 1), "");
  c.ModS = -3;
  c.Shift_Cond(1, 2) = 1, c.Shift_Cond(4, 2) = 2, c.Shift_Cond(5, 2) = 1;
  value(65) = 0.5f;
  f = call(true, true);
  EXPECT_TRUE(has(f.out, "     1H +   0K +   0L =   2n +/-   1   Shift-param:     0.50000     0.00000     0.00000"));
  EXPECT_TRUE(has(f.sum, "     1H +   0K +   0L =   2n +/-   1   Shift-param:     0.50000     0.00000"));
  c.Sol = 0;
  // S_HKL of the triclinic class with the mixing parameter (Npr 7).
  c.Str = 1, c.Strain_Model = 1;
  kv::php(1, 1).Npr = 7;
  value(33) = 0.25f;
  f = call(true, true);
  EXPECT_EQ(std::count_if(f.rpa.begin(), f.rpa.end(), [](const std::string& l) { return l.rfind("GSTR ", 0) == 0; }),
            3);
  EXPECT_TRUE(has(f.sum, " =>  S_301     S_130     S_103     S_013     S_031"));
  auto m = std::find(f.out.begin(), f.out.end(), " =>   Lorentzian-Anisotropic-Strain Mixing Parameter");
  ASSERT_NE(m, f.out.end());
  EXPECT_EQ(*(m + 1), "       0.2500  0.0000  0.0000");
  // Special reflections: phase 1 of a TOF pattern, its slots after the last ordinary slot.
  c.Str = 0, c.Strain_Model = 0;
  kv::pat(1).Uni = 1;
  kv::php(1, 1).Nsp_Ref = 1;
  kv::params().Last_Slot(1) = 97;
  auto& hkl = kv::model().Spec_Ref_Hkl;
  hkl.allocate_extents({4, 80, kv::NPHT, kv::NPATT});
  hkl(1, 1, 1, 1) = 1, hkl(2, 1, 1, 1) = 0, hkl(3, 1, 1, 1) = -2, hkl(4, 1, 1, 1) = 0;
  value(98) = 12.5f, value(99) = 0.5f, value(100) = -0.25f;
  f = call(true, false);
  EXPECT_TRUE(has(f.out, "   1   0  -2    0      12.500       0.000     0.50000     0.00000    -0.25000     0.00000"));
}

}  // namespace
