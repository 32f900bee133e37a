// The global instrument parameters of a pattern, the integrated-intensity (Laue) set-up with its
// spectrum, absorption and efficiency models, and the supplied scattering data and low-angle
// note.
#include <algorithm>

#include "kv_setup_test_support.h"
#include "murvlib/murv_scattering_tables.h"
#include "refinement/setup/kv_build_stages.h"

namespace kv_test {
namespace {

using kv::pat;

class InstrumentTest : public SetupTest {};

TEST_F(InstrumentTest, RefinedWavelengthOnAnglesOnly) {
  struct Case {
    int32_t uni;
    float code;
    bool refined;
  };
  // Three conditions must hold together: angles (Uni 0), a positive code and one large enough to
  // name a parameter. The other rows break one each, with Uni 1, 0.5 and -11, and keep the old
  // wavelength.
  const Case cases[] = {{0, 11.0f, true}, {1, 11.0f, false}, {0, 0.5f, false}, {0, -11.0f, false}};
  for (const Case& c : cases) {
    restart();
    start(1);
    pat(1).Uni = c.uni, pat(1).Lambda_Pair(1) = 1.54f, pat(1).Lambda_Pair(2) = 1.544f;
    coeff(-4) = 1.5406f, code(-4) = c.code;
    kv::write_instrument_parameters(1);
    // When refined, the coefficient 1.5406 replaces the second wavelength of the pair, which
    // started as 1.544.
    EXPECT_FLOAT_EQ(pat(1).Lambda_Pair(2), c.refined ? 1.5406f : 1.544f);
    EXPECT_EQ(contains(listing(), " => Refined Wavelength:  1.540600   11.00"), c.refined);
    EXPECT_EQ(contains(summary(), " => Wavelength is refined"), c.refined);
  }
}

TEST_F(InstrumentTest, BannerZeroMicroabsorptionAndShifts) {
  start(1);
  pat(1).MORE = 3, pat(1).Ilo = 0, pat(1).Nba = 6, pat(1).Cos2T_Flag = true;
  coeff(-12) = 0.0123f, code(-12) = 21.0f;
  // P0, Cp and Tau come from coefficients -3, -2 and -1. Just the last has a code, which is enough
  // for the summary to call the microabsorption refined.
  coeff(-3) = 0.1f, coeff(-2) = 0.2f, coeff(-1) = 0.3f, code(-1) = 41.0f;
  coeff(-11) = 1.25f, coeff(-10) = -0.5f;
  kv::write_instrument_parameters(1);
  // The complete listing is compared, so the order of the lines is checked as well as their
  // numbers.
  EXPECT_EQ(listing(), (std::vector<std::string>{
                           "", " =>--------------------------->", " =>------->  PATTERN number:  1",
                           " =>--------------------------->", " => Global parameters and codes ==>",
                           " => Zero-point:     0.0123   21.0000",
                           " => Microabsorption parameters P0,Cp,Tau:   0.1000    0.00  0.2000    0.00  0.3000   41.00",
                           " => Perpendicular Displacement parameter and code:     1.25    0.00",
                           " => Parallel      Displacement parameter and code:    -0.50    0.00"}));
  EXPECT_TRUE(contains(summary(), " => Microabsorption is refined"));
  restart();
  start(1);
  // With Ilo 1 the last line is the transparency shift instead of the parallel displacement. The
  // codes are 0 after the restart, so the summary must not mention microabsorption.
  pat(1).MORE = 3, pat(1).Ilo = 1, pat(1).Nba = 6;
  kv::write_instrument_parameters(1);
  const std::vector<std::string> out = listing();
  EXPECT_FALSE(contains(summary(), " => Microabsorption is refined"));
  EXPECT_EQ(out.back(), " => Transparency peak-shift parameter and code:     0.00    0.00");
}

TEST_F(InstrumentTest, TimeOfFlightAndEnergyCoefficients) {
  start(1);
  pat(1).Uni = 1, pat(1).Npr = 9, pat(1).Nba = 6;
  pat(1).Dtt1_Total = 6000.0f, pat(1).Dtt2_Total = -1.0f, pat(1).Two_Theta_Bank = 145.0f;
  // The meaning of a coefficient index depends on the kind of pattern: -11 is the perpendicular
  // displacement for angles and dtt1 for time of flight.
  code(-11) = 31.0f;
  kv::write_instrument_parameters(1);
  std::vector<std::string> out = listing();
  // Asserted, not just expected, because the lines below index into the listing.
  ASSERT_EQ(out.size(), 9u);
  EXPECT_EQ(out[6], " => D-spacing to T.O.F. coefficient dtt1 and code:   6000.000    31.000");
  EXPECT_EQ(out[8], " => T.O.F. 2theta average detector angle      :    145.000");
  restart();
  start(1);
  // Npr 10 adds the cross-over group to the nine lines that Npr 9 gives: 9 + 5 + 1 = 15, the last
  // one empty.
  pat(1).Uni = 1, pat(1).Npr = 10, pat(1).Nba = 6;
  coeff(-6) = 0.35f, coeff(-5) = 2.5f;
  kv::write_instrument_parameters(1);
  out = listing();
  ASSERT_EQ(out.size(), 15u);  // five more lines and the empty one of the group's end
  EXPECT_EQ(out[12], " => Cross-over position in s=1/d      and code:      0.350     0.000");
  EXPECT_EQ(out[14], "");
  restart();
  start(1);
  pat(1).Uni = 2, pat(1).Nba = 6, pat(1).Two_Theta_Bank = 9.5f;
  kv::write_instrument_parameters(1);
  EXPECT_EQ(listing().back(), " => X-rays Energy Dispersive 2theta detector angle:      9.500");
}

// ---- integrated-intensity patterns -------------------------------------------------------------

class LaueTest : public SetupTest {
 protected:
  // Starts a fresh integrated-intensity run (Uni 10) with the chosen spectrum, absorption and
  // efficiency models. Coefficients -12 to 87 are set to 0.5, so a printed coefficient row can be
  // recognised whichever part of the range it comes from; a test that needs other values
  // overwrites them afterwards.
  void laue(int32_t spect, int32_t abs, int32_t eff, int32_t job = 1) {
    restart();
    start(1);
    kv::Pattern_Controls& c = pat(1);
    c.Uni = 10, c.Job = job, c.Laue_Sets = 0, c.Thmin = 0.05f, c.Thmax = 0.6f, c.Delta_SinT_Lamb = 0.002f;
    c.Inc_Spect = spect, c.Abs_Model = abs, c.Det_Eff = eff;
    c.Lambda_min = 0.8f, c.Lambda_max = 3.2f, c.Lambda_norm = 1.5f;
    for (int32_t j = -12; j <= 87; ++j) coeff(j) = 0.5f;
  }
};

TEST_F(LaueTest, SpectrumAbsorptionAndEfficiencyModels) {
  struct Case {
    int32_t spect, abs, eff, job;
    std::vector<std::string> present, absent;
  };
  const std::string coeffs = "     0.50000     0.50000     0.50000     0.50000     0.50000     0.50000";
  // The columns are spectrum, absorption, efficiency and Job, then lines that must appear and
  // lines that must not. Rows two and three share the spectrum model but differ in Job: the
  // polarisation note belongs to Job 0 and must be missing for Job 1. The last row uses models
  // that print neither a correction heading nor the "no correction" text.
  const Case cases[] = {
      {0, 0, 0, 1,
       {" => Incident spectrum assumed to be constant and equal to 1.0 for all wavelegths",
        " => No absorption correction (Transmission factor A=1)", " => No Efficiency correction (just use 1/cos(Nu))"},
       {}},
      {1, 1, 1, 1,
       {" => Modelling of incident spectrum with exponential of Chebychev polynomials",
        "             0.80000             3.20000             1.50000", coeffs, "!",
        "     0.50000     0.50000     0.50000     0.50000",
        " -> Absorption Chebychev coefficients for vertical variable ",
        " => Detector Efficiency correction coefficients and codes"},
       {" -> The First coefficient is the synchrotron polarisation: rho "}},
      {1, 2, 1, 0, {" =>  Absorption Coefficients for pseudo-spherical correction ",
                    " -> The First coefficient is the synchrotron polarisation: rho "}, {}},
      {0, 3, 2, 1, {}, {" =>  Absorption Coefficients for pseudo-spherical correction ",
                        " => Detector Efficiency correction coefficients and codes",
                        " => No Efficiency correction (just use 1/cos(Nu))"}},
  };
  for (const Case& c : cases) {
    laue(c.spect, c.abs, c.eff, c.job);
    kv::write_integrated_setup(1);
    const std::vector<std::string> out = listing();
    for (const std::string& l : c.present) EXPECT_TRUE(contains(out, l)) << c.spect << c.abs << c.eff << ": " << l;
    for (const std::string& l : c.absent) EXPECT_FALSE(contains(out, l)) << c.spect << c.abs << c.eff << ": " << l;
    EXPECT_TRUE(contains(out, " => Calculated intensities to be generated in the sinTheta/Lambda range:   0.05000  "
                              "0.60000 reciprocal angstroms"));
  }
  // Chebychev spectrum: ten rows of coefficients and ten of codes; absorption model 1 adds 13.
  laue(1, 0, 0);
  kv::write_integrated_setup(1);
  const std::vector<std::string> out = listing();
  // A row of codes does not match, as laue() sets the coefficients and not the codes; the count
  // therefore covers coefficient rows alone.
  EXPECT_EQ(std::count(out.begin(), out.end(), coeffs), 10);
}

TEST_F(LaueTest, RefinedHistogramSetsTheWavelengthRange) {
  laue(5, 0, 0);
  const float w[5] = {0.8f, 1.2f, 1.6f, 2.4f, 3.0f};
  // The wavelengths of the histogram are taken from the background positions and its heights from
  // coefficients 28 to 32. Five points fill rows 2 to 6 of the section.
  for (int32_t k = 1; k <= 5; ++k) pat(1).Bkg_Position(k) = w[k - 1], coeff(27 + k) = float(k), code(27 + k) = 0.0f;
  kv::write_integrated_setup(1);
  const std::vector<std::string> out = section(listing(), "=> Histogram");
  ASSERT_GE(out.size(), 7u);
  EXPECT_EQ(out[2], "        0.80000        1.00000           0.00");
  EXPECT_EQ(out[6], "        3.00000        5.00000           0.00");
  // The middle of the histogram's range, (0.8 + 3.0) / 2 = 1.9, replaces the 1.5 set by laue().
  EXPECT_FLOAT_EQ(pat(1).Lambda_norm, 1.9f);
}

TEST_F(LaueTest, FixedHistogramSkipsCommentsAndHeadings) {
  laue(2, 0, 0);
  pat(1).Histogram_File_Name = "spectrum.his";
  // The name table has to be allocated before a file name can be stored in it.
  kv::program().Laue_File_Name.allocate_extents({2, 50});
  pat(1).Laue_Sets = 1;
  kv::program().Laue_File_Name(1, 1) = "laue1.int";
  // The title, the XYDATA heading and the comment are passed over. The line that cannot be read
  // still takes a place, so four points result: 0.8, 1.0, the bad one with intensity 0, and 2.4.
  // The normalising wavelength is then (0.8 + 2.4) / 2 = 1.6.
  write_text("spectrum.his", "TITLE spectrum\nXYDATA\n ! comment\n0.8 10\n 1.0 20\nbad line\n2.4 40\n");
  kv::write_integrated_setup(1);
  EXPECT_EQ(pat(1).HIST_NPTS, 4);
  EXPECT_FLOAT_EQ(kv::setup().HIST_LAMBDA(4, 1), 2.4f);
  EXPECT_FLOAT_EQ(kv::arrays().BK(2, 1), 20.0f);
  EXPECT_FLOAT_EQ(kv::arrays().BK(3, 1), 0.0f);  // the line that did not read
  EXPECT_FLOAT_EQ(pat(1).Lambda_norm, 1.6f);
  const std::vector<std::string> out = listing();
  EXPECT_TRUE(contains(out, "      -> File #   1:laue1.int"));
  EXPECT_TRUE(contains(out, "    The histogram is stored in file: spectrum.his"));
  EXPECT_TRUE(contains(out, "    It contains     4 points between Lambda_min =   0.80000 and lambda_max =   2.40000 "
                            "angstroms"));
  // A histogram longer than MaxPOINT stops.
  laue(2, 0, 0);
  restart();
  // The second argument lowers the point limit to 60, so a file of 61 lines is one too long. Uni,
  // the spectrum model and the file name are set by hand because the restart discards what laue()
  // set.
  start(1, 60);
  pat(1).Uni = 10, pat(1).Inc_Spect = 2, pat(1).Histogram_File_Name = "long.his";
  std::string text;
  for (int i = 0; i < 61; ++i) text += "1.0 1.0\n";
  write_text("long.his", text);
  EXPECT_EQ(stop_text([] { kv::write_integrated_setup(1); }), " => Too many points in histogram file: long.his");
}

// ---- scattering data and the low-angle note -----------------------------------------------------

TEST_F(InstrumentTest, SuppliedScatteringByJobAndKind) {
  // This reference is used again after each restart below, so a restart must reset the table in
  // place and not replace it.
  kv::SpeciesTable& s = kv::model().Species;
  // Time-of-flight neutrons with two lengths: listed and their coefficients cleared.
  start(1);
  pat(1).Job = -1, pat(1).Nsc = 2;
  s.Sp_Name(1, 1) = "Fe", s.Sp_Dfp(1, 1) = 0.945f, s.Sp_Name(2, 1) = "O", s.Sp_Dfp(2, 1) = 0.5803f;
  // Planted so that the clearing can be seen: neutron scattering lengths have no form-factor
  // coefficients, and the 7.0 must be 0 afterwards.
  s.Sp_Coef(3, 1, 1) = 7.0f;
  kv::write_supplied_scattering(1);
  EXPECT_EQ(listing(), (std::vector<std::string>{" => Scattering lengths (real & imaginary parts) ==>",
                                                 "    For Fe     0.945000  0.000000",
                                                 "    For O      0.580300  0.000000"}));
  EXPECT_FLOAT_EQ(s.Sp_Coef(3, 1, 1), 0.0f);
  // An X-ray entry of kind 0 is lower-cased; kind 2 asks for the built-in coefficients.
  restart();
  start(1);
  record_stages();
  pat(1).Job = 0, pat(1).Nsc = 2;
  s.Sp_Name(1, 1) = "FE", s.Sp_Kind(1, 1) = 0, s.Sp_Name(2, 1) = "O", s.Sp_Kind(2, 1) = 2;
  s.Sp_Dfp(1, 1) = -1.1f, s.Sp_Dfpp(1, 1) = 3.2f, s.Sp_Coef(9, 1, 1) = 1.5f;
  kv::write_supplied_scattering(1);
  EXPECT_EQ(s.Sp_Name(1, 1).trim(), "fe");
  // The recorded call carries the species and the pattern. Species 1, of kind 0, brings its own
  // coefficients and must not cause a call.
  EXPECT_EQ(calls, std::vector<std::string>{"xray_coefficients(2,1)"});
  std::vector<std::string> out = listing();
  // One heading and two lines per species: 1 + 2 x 2 = 5.
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[1], " -> For fe   Dfp= -1.100000 Dfpp=  3.200000");
  EXPECT_EQ(out[2], "    Coefficients:   0.000000  0.000000  0.000000  0.000000  0.000000  0.000000  0.000000  0.000000"
                    "  1.500000");
  // Neutrons with a kind-2 entry are listed as scattering factors.
  restart();
  start(1);
  pat(1).Job = 1, pat(1).Nsc = 1, s.Sp_Name(1, 1) = "Ni2+", s.Sp_Kind(1, 1) = 2;
  kv::write_supplied_scattering(1);
  EXPECT_EQ(listing()[0], " => Scattering factors ==>");
  // Electrons: the two lines, f' and f'' cleared.
  restart();
  start(1);
  // The two corrections are planted on different species, so the clearing is checked for the
  // listed value of the first and the stored value of the second.
  pat(1).Job = 4, pat(1).Nsc = 2, s.Sp_Name(1, 1) = "C", s.Sp_Dfp(1, 1) = 0.5f, s.Sp_Dfpp(2, 1) = 0.25f;
  kv::write_supplied_scattering(1);
  out = listing();
  EXPECT_EQ(out[1], " => Electron diffraction, scattering factors calculated using the Mott formula fe=(Z-fx(s))/s^2");
  EXPECT_EQ(out[3], " -> For c    Dfp=  0.000000 Dfpp=  0.000000");
  EXPECT_FLOAT_EQ(s.Sp_Dfpp(2, 1), 0.0f);
  // Tables: heading, one block per species, a species without points its heading only.
  restart();
  start(1);
  // A negative Nsc means tables, here for two species. The point count of a species decides how
  // many rows follow its heading, and a blank line closes the block even when there are none.
  pat(1).Job = 0, pat(1).Nsc = -2, s.Sp_Name(1, 1) = "Fe1", s.Sp_TabN(1, 1) = 2;
  s.Sp_TabX(1, 1, 1) = 0.0f, s.Sp_Coef(1, 1, 1) = 10.0f, s.Sp_TabX(2, 1, 1) = 0.5f, s.Sp_Coef(2, 1, 1) = 8.0f;
  s.Sp_Name(2, 1) = "X", s.Sp_TabN(2, 1) = 0;
  kv::write_supplied_scattering(1);
  EXPECT_EQ(listing(), (std::vector<std::string>{
                           " => Scattering factors ==>", "", "     *(Tables for Linear Interpolation)*", "",
                           " => For fe1  Dfp=  0.000000 Dfpp=  0.000000", " =>  R*=1000/d       F(R*)   ", "",
                           "       0.00000      10.00000", "       0.50000       8.00000", " ",
                           " => For x    Dfp=  0.000000 Dfpp=  0.000000", " =>  R*=1000/d       F(R*)   ", "", " "}));
  // A pattern that supplies none lists nothing.
  restart();
  start(1);
  pat(1).Job = 1, pat(1).Nsc = 0;
  kv::write_supplied_scattering(1);
  EXPECT_TRUE(listing().empty());
}

// The stages kv2k binds: a kind-2 species of an X-ray pattern gets the kernels module's built-in
// coefficients (stored, listed, the name lower-cased); unbound, they would stay 0.
TEST_F(InstrumentTest, BoundSetupTakesBuiltInXrayCoefficients) {
  kv::SpeciesTable& s = kv::model().Species;
  start(1);
  kv::bind_setup_stage();
  // The built-in table must be filled before the stage looks a species up. It can be freed
  // straight after the call because the coefficients have been copied into the species table,
  // which the checks read.
  murv::Fill_Xray_Form_Table();
  pat(1).Job = 0, pat(1).Nsc = 1;
  s.Sp_Name(1, 1) = "O", s.Sp_Kind(1, 1) = 2;
  kv::write_supplied_scattering(1);
  murv::Free_Xray_Form_Table();
  EXPECT_EQ(s.Sp_Name(1, 1).trim(), "o");
  EXPECT_FLOAT_EQ(s.Sp_Coef(1, 1, 1), 3.0485f);
  EXPECT_FLOAT_EQ(s.Sp_Coef(8, 1, 1), 32.9089f);
  EXPECT_FLOAT_EQ(s.Sp_Coef(9, 1, 1), 0.2508f);
  const std::vector<std::string> out = listing();
  ASSERT_GE(out.size(), 3u);
  // The value 32.9089 prints as 32.908901 because single precision cannot hold it exactly; the
  // expected text depends on that.
  EXPECT_EQ(out[2], "    Coefficients:   3.048500 13.277100  2.286800  5.701100  1.546300  0.323900  0.867000 32.908901"
                    "  0.250800");
}

TEST_F(InstrumentTest, LowAngleNoteForXrayPatternsOnly) {
  struct Case {
    int32_t xray, ilo;
    float sent0;
    bool note;
  };
  // The note needs an X-ray pattern, a non-zero Sent0 and an Ilo other than 1. The values 0, 3 and
  // -1 of Ilo pass, and the last three rows each break one condition.
  const Case cases[] = {{1, 0, 5.0f, true}, {1, 3, 5.0f, true}, {1, -1, 5.0f, true}, {1, 1, 5.0f, false},
                        {1, 0, 0.0f, false}, {0, 0, 5.0f, false}};
  for (const Case& c : cases) {
    restart();
    start(1);
    kv::setup().Xray_Flag(1) = c.xray;
    pat(1).Ilo = c.ilo, pat(1).Sent0 = c.sent0;
    kv::write_low_angle_note(1);
    const std::vector<std::string> want =
        c.note ? std::vector<std::string>{" => Low angle scale factor multiplied by sin(theta)/sin(t0), where t0=    "
                                          "5.00"}
               : std::vector<std::string>{};
    EXPECT_EQ(listing(), want) << c.xray << " " << c.ilo << " " << c.sent0;
  }
}

}  // namespace
}  // namespace kv_test
