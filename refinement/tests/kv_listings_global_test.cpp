// The global parameters of a pattern in the per-cycle results listing: the peak-position
// constants of time-of-flight, energy-dispersive and constant-wavelength patterns, Laue
// patterns, the refined wavelength, the microabsorption guards (also with the main listing
// off), every background model with its records, and the guard of a transformed background.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "refinement/codes/kv_codewords.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_state.h"
#include "refinement/tests/kv_listings_support.h"

namespace {

using Lines = std::vector<std::string>;

class GlobalBlock : public kv_test::ListingTest {
 protected:
  static Lines after(const Lines& v, const std::string& first, std::size_t n) {
    auto it = std::find(v.begin(), v.end(), first);
    EXPECT_NE(it, v.end()) << first;
    if (it == v.end()) return {};
    Lines r;
    for (++it; it != v.end() && r.size() < n; ++it) r.push_back(*it);
    return r;
  }
};

TEST_F(GlobalBlock, PeakPositionConstantsByKind) {
  kv::Pattern_Controls& c = kv::pat(1);
  kv::Param_State& pr = kv::params();
  kv::Data_State& d = kv::data();
  // Time of flight with the thermal-neutron terms (Npr 10).
  c.Uni = 1, c.Npr = 10;
  pr.Global_Values(2, 1) = 7000.5f, pr.Global_Values(3, 1) = -1.25f;
  const float t[5] = {0.5f, 1.0f, 2.0f, 3.0f, 0.25f};
  for (int32_t k = 4; k <= 8; ++k) pr.Global_Values(k, 1) = t[k - 4];
  d.Dtt1_i(1) = 10.0f, d.Dtt2_i(1) = 0.5f, d.Dtt1t_i(1) = 1.0f, d.Dtt2t_i(1) = 2.0f;
  Files f = run_cycle(5);
  const Lines tof = {" => T.O.F.- dtt1 (    TOFo=dtt1*dsp    ):   7000.50      0.00      0.00",
                     " => T.O.F.- dtt2 (TOF=TOFo+dtt2*dsp*dsp):     -1.25      0.00      0.00",
                     " => T.O.F.- Zero-Thermal component      :    0.5000    0.0000    0.0000",
                     " => T.O.F.- dtt1t(    TOFo=dtt1t*dsp   ):    1.0000    0.0000    0.0000",
                     " => T.O.F.- dtt2t(TOF= TOFo - dtt2t/dsp):    2.0000    0.0000    0.0000",
                     " => T.O.F.- X-cross-over (in 1/dsp)     :    3.0000    0.0000    0.0000",
                     " => T.O.F.- Width of cross-over in  dsp :    0.2500    0.0000    0.0000"};
  auto it = std::find(f.out.begin(), f.out.end(), tof[0]);
  ASSERT_NE(it, f.out.end());
  EXPECT_EQ(*(it - 1), "");
  EXPECT_EQ(Lines(it, it + 7), tof);
  const Lines tof_sum = {" => T.O.F.- dtt1 (    TOFo=dtt1*dsp    ):   7000.50      0.00",
                         " => T.O.F.- dtt2 (TOF=TOFo+dtt2*dsp*dsp):     -1.25      0.00",
                         " => T.O.F.- Zero-Thermal component      :    0.5000    0.0000"};
  auto is = std::find(f.sum.begin(), f.sum.end(), tof_sum[0]);
  ASSERT_NE(is, f.sum.end());
  EXPECT_EQ(Lines(is, is + 3), tof_sum);
  EXPECT_FLOAT_EQ(c.Dtt1_Total, 7010.5f);
  EXPECT_FLOAT_EQ(c.Dtt2_Total, -0.75f);
  EXPECT_FLOAT_EQ(c.Dtt1t_Total, 2.0f);
  EXPECT_FLOAT_EQ(c.Dtt2t_Total, 4.0f);
  // Energy dispersive.
  c.Uni = 2;
  pr.Global_Values(2, 1) = 2.5f;
  f = run_cycle(5);
  EXPECT_EQ(after(f.out, " => Energy-StE1 (       Eo=StE1*s       ):     2.50000     0.00000     0.00000", 1),
            Lines{" => Energy-StE2 (E(Kev)=Eo(Kev)+StE2*s^2):    -1.25000     0.00000     0.00000"});
  EXPECT_EQ(after(f.sum, " => Energy-StE1 (       Eo=StE1*s       ):     2.50000     0.00000", 1),
            Lines{" => Energy-StE2 (E(Kev)=Eo(Kev)+StE2*s^2):    -1.25000     0.00000"});
  // Constant wavelength with the cos 2theta shift.
  c.Uni = 0, c.Cos2T_Flag = true;
  f = run_cycle(5);
  EXPECT_EQ(after(f.out, " => Cos(2theta)-shift parameter :   2.5000  0.0000  0.0000", 1),
            Lines{" => Sin(2theta)-shift parameter :  -1.2500  0.0000  0.0000"});
}

TEST_F(GlobalBlock, LauePatterns) {
  kv::Pattern_Controls& c = kv::pat(1);
  c.Uni = 10;
  c.Integrated_Flag = true;
  Files f = run_cycle(5);
  EXPECT_EQ(after(f.out, " ==> GLOBAL PARAMETERS FOR PATTERN#  1", 3),
            (Lines{"", " => Information about Monochromatic multiphasic single crystals: NO GLOBAL PARAMETERS", ""}));
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "reliability 1 L.S. 5"), 0);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "stats 1"), 0);
  // A fixed spectrum and no other model: the header lines only.
  c.Inc_Spect = 2;
  f = run_cycle(5);
  EXPECT_EQ(after(f.out, " ==> GLOBAL PARAMETERS FOR PATTERN#  1", 4),
            (Lines{"", " => Global parameters of Laue pattern", "", ""}));
  // A histogram of two points: wavelength, flux, shift and sigma per point.
  c.Inc_Spect = 3;
  c.Bkg_Position(1) = 0.8f, c.Bkg_Position(2) = 1.2f, c.Bkg_Position(3) = 1.6f;
  kv::params().Global_Values(41, 1) = 100.0f;
  f = run_cycle(5);
  EXPECT_EQ(after(f.out, "    Wavelength       Flux          Shift          Sigma ", 3),
            (Lines{"        0.80000      100.00000        0.00000        0.00000",
                   "        1.20000        0.00000        0.00000        0.00000",
                   "        1.60000        0.00000        0.00000        0.00000"}));
  EXPECT_EQ(after(f.sum, " =>  Histogram coefficients for interpolating the incident spectrum ", 2),
            (Lines{"        0.80000      100.00000        0.00000", ""}));
}

// A refined wavelength that comes out positive becomes both wavelengths; a negative one is
// listed but not copied.
TEST_F(GlobalBlock, RefinedWavelength) {
  kv::Param_State& pr = kv::params();
  for (float start : {1.5f, -0.5f}) {
    SCOPED_TRACE(start);
    kv::pat(1).Lambda_Pair(1) = kv::pat(1).Lambda_Pair(2) = 1.5406f;
    pr.Global_Values(9, 1) = start;
    refine_global(1, 9, 5, 1.0f, 0.0078125f, 1.0f / 16777216.0f);
    kv::codes().Refined_Count = 5;
    const Files f = run_cycle(5);
    const float expected = start > 0 ? start + 0.0078125f : 1.5406f;
    EXPECT_FLOAT_EQ(kv::pat(1).Lambda_Pair(1), expected);
    EXPECT_FLOAT_EQ(kv::pat(1).Lambda_Pair(2), expected);
    EXPECT_EQ(std::count_if(f.rpa.begin(), f.rpa.end(), [](const std::string& s) { return s.rfind("LAMB", 0) == 0; }),
              1);
  }
}

// P0 above 1 and negative Cp and Tau: each is set back and its multiplier halved (which the
// written control file carries in its codeword); the warnings reach the main listing and
// the text window with the main listing off.
TEST_F(GlobalBlock, MicroabsorptionGuards) {
  kv::pat(1).MORE = 1;
  kv::Param_State& pr = kv::params();
  pr.Global_Values(10, 1) = 0.9f, pr.Global_Values(11, 1) = 0.1f, pr.Global_Values(12, 1) = 0.05f;
  refine_global(1, 10, 5, 1.0f, 0.3f, 0.0f);
  refine_global(1, 11, 6, 1.0f, -0.2f, 0.0f);
  refine_global(1, 12, 7, 1.0f, -0.1f, 0.0f);
  kv::codes().Refined_Count = 7;
  kv::runc().Sho = 1;
  const Files f = run_cycle(1);
  EXPECT_EQ(f.out, (Lines{"", " ----> Warning! Microabsorption parameter P0 >1 !",
                          "       Program is fixing P0 to previous value (s.d. unreliable)", "",
                          " ----> Warning! Some microabsorption parameter is negative!",
                          "    Program is fixing such parameters to previous values (s.d. unreliables)"}));
  EXPECT_FLOAT_EQ(pr.Global_Values(10, 1), 0.9f);
  EXPECT_FLOAT_EQ(pr.Global_Values(11, 1), 0.1f);
  EXPECT_FLOAT_EQ(pr.Global_Values(12, 1), 0.05f);
  for (int32_t k = 10; k <= 12; ++k) EXPECT_FLOAT_EQ(pr.Global_Codes(k, 1), 0.5f) << k;
  kv::program().Codes_Decoded = true;  // the writer rebuilds each codeword from number and multiplier
  EXPECT_FLOAT_EQ(kv::code_word(pr.Global_Codes(10, 1), pr.Global_Numbers(10, 1)), 50.5f);
  const auto shown = lines();
  auto window = [](const char* s) { return kv::message_line_text(s, kv::MessageForm::Window_Area); };
  const Lines expected = {window(" Warning! Microabsorption parameter P0 > 1, fixed to previous value !"),
                          window(" Warning! Some microabsorption parameter < 0"),
                          window(" Program is fixing such parameters to previous values! ")};
  EXPECT_EQ(Lines(shown.begin(), shown.begin() + 3), expected);
  // The halved multipliers damp the next shifts: P0 is set back again, Cp and Tau reach 0.
  kv::runc().Sho = 0;
  const Files g = run_cycle(5);
  EXPECT_NE(std::find(g.rpa.begin(), g.rpa.end(), "MICR    0.90000   0.00000   0.00000   0.00000   0.00000   0.00000"),
            g.rpa.end());
  EXPECT_EQ(std::find(g.out.begin(), g.out.end(), " => Microabsorption parameters ==> ")[1],
            "      0.90000     0.15000     0.00000");
  EXPECT_FLOAT_EQ(pr.Global_Codes(10, 1), 0.25f);
}

// Every background model: the titles it lists between the zero point and the peak-position
// constants, and the records it writes between ZERO and the reliability records.
TEST_F(GlobalBlock, EveryBackgroundModel) {
  struct Case {
    int32_t nba, sign;
    bool points;
    int32_t more;
    Lines titles, records;
    std::size_t main_lines;  // lines of the block in the main listing
  };
  const std::string poly = " => Background Polynomial Parameters ==>";
  const std::vector<Case> cases = {
      {4, 1, true, 0, {" => Background Parameters (linear interpolation)  ==>"}, {}, 5},
      {0, 1, false, 0, {poly}, {"BACK", "SIGM"}, 7},
      {1, -1, false, 0, {poly, " => Background Debye-Parameters ==>"}, {"BACK", "SIGM", "BACQ", "SIGM", "BACD", "SIGM"},
       18},
      {2, -1, false, 0, {}, {}, 0},
      {3, -1, false, 0, {poly}, {"BACK", "SIGM", "BACK", "SIGM"}, 13},
      {4, -1, false, 0, {" =>  Cosine Fourier Background Parameters ==>"}, {"BACK", "SIGM", "BACK", "SIGM"}, 19},
      {5, -1, false, 0, {" =>  Chebychev Polynomials Background Parameters ==>"}, {"BACK", "SIGM", "BACK", "SIGM"},
       25},
      {1, 1, false, 0, {" => Background transforming coefficients ==>"}, {"BACT", "SIGM"}, 6},
      {0, 1, false, 2, {poly, " => Additional background coefficients (linear combination of user-given profiles)"},
       {"BACK", "SIGM"}, 9},
  };
  kv::pat(1).Fourier_Window = 12.5f;
  kv::data().NPTS(1) = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sign * c.nba) + " " + std::to_string(c.more));
    kv::Pattern_Controls& pc = kv::pat(1);
    pc.Nba = c.nba, pc.Bkg_Sign = c.sign, pc.Bkg_Refined_Flag = c.points, pc.MORE = c.more;
    calls.clear();
    const Files f = run_cycle(5);
    auto z = std::find_if(f.out.begin(), f.out.end(), [](const std::string& s) { return s.rfind(" => Zero", 0) == 0; });
    auto e = std::find(z, f.out.end(), "");
    ASSERT_NE(z, f.out.end());
    while (e != f.out.end() && e + 1 != f.out.end() && (e + 1)->find("shift parameter") == std::string::npos)
      e = std::find(e + 1, f.out.end(), "");
    Lines titles;
    for (auto it = z + 1; it != e; ++it)
      if (it->rfind(" =>", 0) == 0) titles.push_back(*it);
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(std::size_t(e - z - 1), c.main_lines);
    Lines records;
    auto r = std::find_if(f.rpa.begin(), f.rpa.end(), [](const std::string& s) { return s.rfind("ZERO", 0) == 0; });
    ASSERT_NE(r, f.rpa.end());
    for (++r; r != f.rpa.end() && *r != "RFAC"; ++r) records.push_back(r->substr(0, 4));
    EXPECT_EQ(records, c.records);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "fourier 1 452"), c.nba == 2 ? 1 : 0);
  }
}

// A transformed background whose c leaves |c| <= 0.1 is set to 0 with sigma 0.9999.
TEST_F(GlobalBlock, TransformedBackgroundGuard) {
  kv::Pattern_Controls& pc = kv::pat(1);
  pc.Nba = 1, pc.Bkg_Sign = 1;
  kv::Param_State& pr = kv::params();
  pr.Global_Values(16, 1) = 0.2f, pr.Global_Values(17, 1) = 1.0f;
  refine_global(1, 16, 5, 1.0f, 0.05f, 0.0f);
  kv::codes().Refined_Count = 5;
  // The guard acts with the main listing off too.
  kv::runc().Sho = 1;
  EXPECT_TRUE(run_cycle(1).out.empty());
  EXPECT_FLOAT_EQ(pr.Global_Values(16, 1), 0.0f);
  kv::runc().Sho = 0;
  pr.Global_Values(16, 1) = 0.2f, pr.Global_Values(14, 1) = 100.0f;
  const Files f = run_cycle(5);
  EXPECT_FLOAT_EQ(pr.Global_Values(16, 1), 0.0f);
  EXPECT_EQ(std::find(f.sum.begin(), f.sum.end(), "         a/Sa          b/Sb          c/Sc          d/Sd ")[2],
            "     101.50000       0.00000       0.00000       1.00000");
  EXPECT_EQ(std::find(f.sum.begin(), f.sum.end(), "         a/Sa          b/Sb          c/Sc          d/Sd ")[3],
            "       0.50000       0.00000       0.99990       0.00000");
  EXPECT_EQ(std::find(f.out.begin(), f.out.end(), " => Background transforming coefficients ==>")[3],
            std::string(10, ' ') + "        0.000000        0.050000        0.999900");
}

}  // namespace
