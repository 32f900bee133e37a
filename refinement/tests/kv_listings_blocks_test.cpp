// The phase blocks of the per-cycle results listing: magnetic phases handed to the magnetic
// listing, rigid bodies in degrees, layer factors, displacement waves, anisotropic betas with
// the principal axes, and the form-factor block with its guard and moment lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"
#include "refinement/tests/kv_listings_support.h"

namespace {

using kv_test::rep;
using Lines = std::vector<std::string>;

class ListingBlocks : public kv_test::ListingTest {
 protected:
  static bool has(const Lines& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }
  // The lines after the first one equal to `first`.
  static Lines after(const Lines& v, const std::string& first, std::size_t n) {
    auto it = std::find(v.begin(), v.end(), first);
    EXPECT_NE(it, v.end()) << first;
    if (it == v.end()) return {};
    Lines r;
    for (++it; it != v.end() && r.size() < n; ++it) r.push_back(*it);
    return r;
  }
};

// A magnetic phase updates only slots 1 to 5 itself and hands the phase to the magnetic
// listing, with the spherical flag for a negative Jbt; Jbt 10 without magnetic matrices is
// nuclear.
TEST_F(ListingBlocks, MagneticPhasesGoToTheMagneticListing) {
  struct Case {
    int32_t jbt, magmat;
    const char* call;  // empty: not magnetic
  };
  const std::vector<Case> cases = {
      {1, 0, "magnetic 1 1 0 011"}, {-1, 0, "magnetic 1 1 0 111"}, {5, 0, "magnetic 1 1 0 011"},
      {-15, 1, "magnetic 1 1 0 111"}, {10, 0, ""}, {10, 2, "magnetic 1 1 0 011"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jbt);
    calls.clear();
    kv::ph(1).Jbt = c.jbt;
    kv::ph(1).MagMat = c.magmat;
    kv::params().Atom_Values(1, 6) = 2.0f;
    refine_atom(1, 6, 1, 1.0f, 0.25f, 0.0f);  // the first moment slot shares x's parameter
    run_cycle(5);
    const bool magnetic = *c.call != 0;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string(c.call)), magnetic ? 1 : 0);
    // Slot 6 moves only with a nuclear phase (N = 8).
    EXPECT_FLOAT_EQ(kv::params().Atom_Values(1, 6), magnetic ? 2.0f : 2.25f);
  }
}

// A rigid-body atom whose angles are held in radians: the orientation line and the summary
// line in degrees, the sigma in thousandths of a degree.
TEST_F(ListingBlocks, RigidBodyAnglesInDegrees) {
  kv::ph(1).Jbt = 4;
  kv::atom(1).Vek = 1;  // angles in radians
  kv::atom(1).Mag = 1;  // coordinates: theta and phi are not angles
  kv::params().Atom_Values(1, 7) = 0.5f;
  refine_atom(1, 7, 5, 1.0f, 0.0f, 1.0f / 1048576.0f);
  kv::codes().Refined_Count = 5;
  kv::codes().Aniso_Class(1) = 1;
  kv::Param_State& pr = kv::params();
  const float rb[7] = {1.5f, 0.25f, 0.75f, 0.125f, 0.25f, 0.375f, 0.5f};
  for (int32_t k = 9; k <= 15; ++k) pr.Atom_Values(1, k) = rb[k - 9];
  const Files f = run_cycle(5);
  EXPECT_EQ(after(f.out, " => New parameters, shifts, and standard deviations", 3),
            (Lines{"", " Atom        x1     dx1     sx1       y2     dy2     sy2       z3     dz3     sz3       b4     db4"
                       "     sb4     o5     do5     so5",
                   "          Thet7     dP7     sT7     Phi8     dP8     sP8"}));
  const std::string atom_line =
      " Fe1      0.13281 0.00781 0.00024  0.25000 0.00000 0.00000  0.37500 0.00000 0.00000  0.53906 0.03906 0.03125"
      "  1.00000 0.00000 0.00000";
  EXPECT_EQ(after(f.out, atom_line, 1), Lines{"           28.648   0.000   0.056    0.000   0.000   0.000"});
  EXPECT_EQ(after(f.sum, "            Thet7   sT7    Phi8   sP8", 2),
            (Lines{" Fe1     0.13281(  24)  0.25000(   0)  0.37500(   0)  0.539( 31)  1.000(  0)    1",
                   "          28.648(  55)    0.000(   0) "}));
  // The internal coordinates: theta and phi as stored, chi in degrees.
  EXPECT_EQ(after(f.out, "          Chi15      dC15      sC15", 4),
            (Lines{"", " Fe1     1.500000  0.000000  0.000000     0.250     0.000     0.000     0.750     0.000     0.000",
                   "         0.125000  0.000000  0.000000  0.250000  0.000000  0.000000  0.375000  0.000000  0.000000",
                   "           28.648     0.000     0.000"}));
  EXPECT_EQ(after(f.sum, "         sr9      sr10      sp11      sX12      sY13      sZ14      sC15", 3),
            (Lines{"", " Fe1      1.50000   0.00000     0.250     0.000     0.750     0.000",
                   "          0.12500   0.00000   0.25000   0.00000   0.37500   0.00000    28.648     0.000"}));
}

// Layer factors multiply x, y, z, their shifts and sigmas in the listings, not in the ATOM
// record; a sigma integer that outgrows I4 prints as asterisks.
TEST_F(ListingBlocks, LayerFactorsInTheListingsOnly) {
  murv::set_crystal_cell({4.0f, 4.0f, 25.0f}, {90.0f, 90.0f, 90.0f}, kv::ph(1).Phase_Cell);
  kv::ph(1).Layer_Axis = 3;
  kv::params().Atom_Values(1, 3) = 0.04f;
  refine_atom(1, 3, 5, 1.0f, 0.0f, 1.0f / 16384.0f);  // sigma 2^-7
  kv::codes().Refined_Count = 5;
  const Files f = run_cycle(5);
  EXPECT_TRUE(has(f.out, " Fe1      0.13281 0.00781 0.00024  0.25000 0.00000 0.00000  1.00000 0.00000 0.19531  0.53906"
                         " 0.03906 0.03125  1.00000 0.00000 0.00000"));
  EXPECT_TRUE(has(f.sum, " Fe1     0.13281(  24)  0.25000(   0)  1.00000(****)  0.539( 31)  1.000(  0)    1"));
  EXPECT_TRUE(has(f.rpa, "ATOM Fe1      0.13281   0.25000   0.04000   0.53906   1.00000  0  0    1"));
  EXPECT_TRUE(has(f.rpa, "SIGM        0.00024   0.00000   0.00781   0.03125   0.00000"));
}

// Displacement waves of a job 15 phase: two lines per wave in each listing, and the wave-1
// lines with zero shifts and sigmas for an atom without waves.
TEST_F(ListingBlocks, DisplacementWaves) {
  kv::ph(1).Jbt = 15;
  kv::ph(1).DepMat = 1;
  kv::ph(1).Nat = 2;
  kv::atom(2) = kv::atom(1);
  kv::atom(2).Atom_Label = "O1";
  kv::atom(1).Nki = 2;
  kv::Param_State& pr = kv::params();
  for (int32_t k = 19; k <= 32; ++k) pr.Atom_Values(1, k) = 0.001f * float(k);
  pr.Atom_Values(2, 19) = 0.5f;
  refine_atom(1, 26, 5, 1.0f, 0.0f, 9.0e-10f);  // wave 2 real Dx, sigma 0.00003
  kv::codes().Refined_Count = 5;
  const Files f = run_cycle(5);
  const Lines waves = after(f.out, " Atom      Dx     dDx    sDx     Dy     dDy    sDy     Dz     dDz    sDz"
                                   "         DPhas  dDPhas sDPhas", 6);
  EXPECT_EQ(waves, (Lines{" Fe1      0.01900 0.00000 0.00000  0.02000 0.00000 0.00000  0.02100 0.00000 0.00000",
                          "        0.02200 0.00000 0.00000  0.02300 0.00000 0.00000  0.02400 0.00000 0.00000"
                          "  0.02500 0.00000 0.00000   <-- imaginary component+phase",
                          "          0.02600 0.00000 0.00003  0.02700 0.00000 0.00000  0.02800 0.00000 0.00000",
                          "          0.02900 0.00000 0.00000  0.03000 0.00000 0.00000  0.03100 0.00000 0.00000"
                          "  0.03200 0.00000 0.00000   <-- imaginary component+phase",
                          " O1       0.50000 0.00000 0.00000  0.00000 0.00000 0.00000  0.00000 0.00000 0.00000",
                          "        0.00000 0.00000 0.00000  0.00000 0.00000 0.00000  0.00000 0.00000 0.00000"
                          "  0.00000 0.00000 0.00000   <-- imaginary component+phase"}));
  const Lines sum = after(f.sum, "  Name     Dx    sDx    Dy    sDy    Dz    sDz    sD     DPhas   sDPhas", 5);
  EXPECT_EQ(sum, (Lines{"",
                        " Fe1      0.01900(   0)  0.02000(   0)  0.02100(   0) ",
                        "          0.02200(   0)  0.02300(   0)  0.02400(   0)  0.02500(   0)  <-- imaginary components",
                        " Fe1      0.02600(   3)  0.02700(   0)  0.02800(   0) ",
                        "        0.02900(   0)  0.03000(   0)  0.03100(   0)  0.03200(   0)  <-- imaginary components"}));
}

// Betas times 1e4 in the summary, then the principal axes in the main listing; an
// isotropic atom of a phase with anisotropic atoms gets zero lines.
TEST_F(ListingBlocks, AnisotropicBetasAndTheirAxes) {
  murv::set_crystal_cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, kv::ph(1).Phase_Cell);
  kv::codes().Aniso_Class(1) = 1;
  kv::Param_State& pr = kv::params();
  pr.Atom_Values(1, 13) = 0.00123f;
  pr.Atom_Values(1, 14) = pr.Atom_Values(1, 15) = 0.00123f;
  refine_atom(1, 13, 5, 1.0f, 0.0f, 1.6e-9f);  // sigma 0.00004
  kv::codes().Refined_Count = 5;
  const Files f = run_cycle(5);
  EXPECT_EQ(after(f.sum, "            sB11    sB22    sB33    sB12    sB13    sB23  ", 3),
            (Lines{"", " Fe1        12.3    12.3    12.3     0.0     0.0     0.0",
                   "             0.4     0.0     0.0     0.0     0.0     0.0"}));
  EXPECT_EQ(after(f.out, "              B12      DB12      SB12       B13      DB13      SB13       B23      DB23      SB23", 2),
            (Lines{" Fe1     0.001230  0.000000  0.000040  0.001230  0.000000  0.000000  0.001230  0.000000  0.000000",
                   "         0.000000  0.000000  0.000000  0.000000  0.000000  0.000000  0.000000  0.000000  0.000000"}));
  // U = beta / (2 pi^2 a*^2) = 0.00123 * 25 / 19.739208: 0.00156 A^2 on each axis.
  EXPECT_EQ(after(f.out, "    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)", 1).at(0).substr(0, 15),
            "        0.00156");
}

// Form-factor coefficients: a shift above 10 keeps the old value, lists zero shift and sigma
// and warns once per such slot, also when the main listing is off; the moment of a QUAD atom.
TEST_F(ListingBlocks, FormFactorGuardAndMoment) {
  kv::codes().Aniso_Class(1) = 3;
  kv::atom(1).N_t = 4;
  kv::atom(1).Typ = "QUAD";
  kv::Param_State& pr = kv::params();
  pr.Atom_Values(1, 19) = 2.5f;
  pr.Atom_Values(1, 20) = 1.0f;
  pr.Atom_Values(1, 21) = 1.0f;
  refine_atom(1, 19, 5, 1.0f, 0.0f, 0.01f);
  refine_atom(1, 20, 6, 1.0f, 12.5f, 0.04f);
  refine_atom(1, 21, 7, 1.0f, -11.0f, 0.04f);
  kv::codes().Refined_Count = 7;
  kv::runc().Sho = 1;
  const Files quiet = run_cycle(1);
  const Lines warning = {"", " ----> Warning! Some form-factor parameter is undergoing a crazy variation!",
                         "       Program is fixing such parameter to its previous value (s.d. unreliable)"};
  EXPECT_EQ(quiet.out, (Lines{warning[0], warning[1], warning[2], warning[0], warning[1], warning[2]}));
  EXPECT_FLOAT_EQ(pr.Atom_Values(1, 20), 1.0f);
  EXPECT_FLOAT_EQ(pr.Atom_Values(1, 21), 1.0f);
  EXPECT_FLOAT_EQ(kv::arrays().SVALX(6), 0.0f);
  const auto shown = lines();
  EXPECT_EQ(std::count(shown.begin(), shown.end(),
                       kv::message_line_text(" Warning! A form-factor parameter is undergoing a crazy variation!",
                                             kv::MessageForm::Window_Area)),
            2);
  const Files f = run_cycle(5);
  EXPECT_EQ(after(f.out, " =>", 3), (Lines{"", "", " Form-Factor Parameters and ADPs:"}));
  EXPECT_TRUE(has(f.out, " Fe1       0.000000    0.000000    0.000000    0.000000    0.000000    0.000000"));
  EXPECT_TRUE(has(f.out, "           2.500000    0.000000    0.100000    1.000000    0.000000    0.000000"));
  EXPECT_TRUE(has(f.out, "        Magnetic Moment:     2.5000 (+/-     0.1000) Bohr magnetons"));
  EXPECT_TRUE(has(f.sum, "        Magnetic Moment:     2.5000 (+/-     0.1000) Bohr magnetons"));
  EXPECT_TRUE(has(f.sum, " =>Form-Factor Parameters and ADPs:"));
}

}  // namespace
