// Area detectors: pixel directions and their inverse for the three detector kinds, the
// cylinder and time-of-flight variants, the detector frame taken from the instrument, and the
// reciprocal vectors of a numor's pixels.
#include <gtest/gtest.h>

#include <cmath>

#include "diffractometer_test_support.h"
#include "murvlib/murv_diffractometer_geometry.h"
#include "murvlib/murv_numor_data.h"

using namespace murv;
using namespace diffractometer_test;

namespace {

class Pixels : public ::testing::Test {
 protected:
  void SetUp() override { reset_states(); }
  void TearDown() override { reset_states(); }

  // A detector of 64 x 48 pixels of 1.25 x 1.5 at 500, with offsets.
  static void detector(int32_t kind, float off1 = 3.0f, float off2 = -7.0f, float off3 = 4.5f) {
    Set_Frame_Codes(500.0f, 1.25f, 1.5f, 64, 48, kind);
    Detector_Frame.off1 = off1;
    Detector_Frame.off2 = off2;
    Detector_Frame.off3 = off3;
  }
};

// A single-crystal numor whose frames hold time, monitor, counts and n_angles angles.
SXTAL_Numor numor_with_frames(const char* scan, int32_t n_angles, int32_t n_frames) {
  SXTAL_Numor n;
  n.scan_type = scan;
  n.angles = {12.0f, 34.0f, 5.0f, 40.0f, 0.0f};  // phi, chi, omega, gamma, psi
  n.n_frames = n_frames;
  n.frame_values.allocate_extents({3 + n_angles, n_frames});
  for (int32_t f = 1; f <= n_frames; ++f)
    for (int32_t k = 1; k <= n_angles; ++k) n.frame_values(3 + k, f) = float(10 * k + f);
  return n;
}

}  // namespace

TEST_F(Pixels, CentreOfAFlatDetectorLooksAlongTheArm) {
  Set_Frame_Codes(400.0f, 1.0f, 1.0f, 65, 33, Detector_Flat);
  float gamma = 0, nu = 9, X = 9, Z = 9, x = 32, z = 16;
  bool fail = true;
  Pixel_Angles(1, 37.5f, gamma, nu, X, Z, x, z, fail);
  EXPECT_FALSE(fail);
  EXPECT_EQ(gamma, 37.5f);
  EXPECT_EQ(nu, 0.0f);
  EXPECT_EQ(X, 0.0f);
  EXPECT_EQ(Z, 0.0f);
}

TEST_F(Pixels, DirectionsAndPixelsAreInverse) {
  // Every kind: the pixel a direction reaches is the pixel the direction came from.
  const float pixels[][2] = {{1.5f, 2.25f}, {31.5f, 23.5f}, {60.0f, 3.0f}, {10.0f, 45.5f}, {47.75f, 30.0f}};
  for (int32_t kind : {Detector_Cylinder_Vertical, Detector_Flat, Detector_Cylinder_Horizontal}) {
    detector(kind);
    for (const auto& p : pixels) {
      float gamma = 0, nu = 0, X = 0, Z = 0, x = p[0], z = p[1];
      bool fail = true;
      Pixel_Angles(1, -62.0f, gamma, nu, X, Z, x, z, fail);
      ASSERT_FALSE(fail);
      float X2 = 0, Z2 = 0, x2 = -1, z2 = -1;
      Pixel_Angles(-1, -62.0f, gamma, nu, X2, Z2, x2, z2, fail);
      EXPECT_FALSE(fail) << kind;
      EXPECT_NEAR(x2, p[0], 2e-3f) << "kind " << kind << " pixel " << p[0] << "," << p[1];
      EXPECT_NEAR(z2, p[1], 2e-3f) << "kind " << kind << " pixel " << p[0] << "," << p[1];
      EXPECT_NEAR(X2, X, 2e-3f) << kind;
      EXPECT_NEAR(Z2, Z, 2e-3f) << kind;
    }
  }
}

TEST_F(Pixels, VerticalCoordinateSignAndEdges) {
  // A pixel row above the centre: Z > 0 on a flat detector, Z < 0 on the cylinders.
  for (int32_t kind : {Detector_Cylinder_Vertical, Detector_Flat, Detector_Cylinder_Horizontal}) {
    detector(kind, 0, 0, 0);
    float gamma = 0, nu = 0, X = 0, Z = 0, x = 31.5f, z = 40.0f;
    bool fail = true;
    Pixel_Angles(0, 0.0f, gamma, nu, X, Z, x, z, fail);
    if (kind == Detector_Flat) {
      EXPECT_GT(Z, 0.0f);
      EXPECT_GT(nu, 0.0f);
    } else {
      EXPECT_LT(Z, 0.0f) << kind;
      EXPECT_LT(nu, 0.0f) << kind;
    }
    // A direction past the edge (or on it) is refused.
    for (float g : {-40.0f, 40.0f}) {
      float x2 = 0, z2 = 0;
      Pixel_Angles(-1, 0.0f, g, nu, X, Z, x2, z2, fail);
      EXPECT_TRUE(fail) << kind << " " << g;
    }
  }
  // A kind without a layout writes nothing forward and moves no pixel backward.
  detector(7);
  float gamma = 5, nu = 6, X = 7, Z = 8, x = 10, z = 11;
  bool fail = true;
  Pixel_Angles(1, 0.0f, gamma, nu, X, Z, x, z, fail);
  EXPECT_FALSE(fail);
  EXPECT_EQ((std::array<float, 6>{gamma, nu, X, Z, x, z}), (std::array<float, 6>{5, 6, 7, 8, 10, 11}));
  Pixel_Angles(-1, 0.0f, gamma, nu, X, Z, x, z, fail);
  EXPECT_FALSE(fail);
  EXPECT_EQ(x, 10.0f);
  EXPECT_EQ(z, 11.0f);
}

TEST_F(Pixels, CylinderVariant) {
  detector(Detector_Cylinder_Vertical, 0.0f, -7.0f, 4.5f);
  float gamma_ref = 0, nu_ref = 0, X = 0, Z = 0, x = 31.5f, z = 12.0f;
  bool fail = false;
  Pixel_Angles(1, 25.0f, gamma_ref, nu_ref, X, Z, x, z, fail);
  float gamma = 25.0f, nu = 0;
  fail = true;  // cleared on entry
  Pixel_Angles_Cylinder(1, gamma, nu, x, z, fail);
  EXPECT_FALSE(fail);
  EXPECT_EQ(gamma, gamma_ref);
  EXPECT_EQ(nu, nu_ref);
  // Back: the column of the arm (the centre without a horizontal offset) and the row of nu.
  float x2 = 0, z2 = 0;
  Pixel_Angles_Cylinder(-1, gamma, nu, x2, z2, fail);
  EXPECT_FALSE(fail);
  EXPECT_EQ(x2, 31.5f);
  EXPECT_NEAR(z2, 12.0f, 2e-3f);
  nu = 60.0f;
  Pixel_Angles_Cylinder(-1, gamma, nu, x2, z2, fail);
  EXPECT_TRUE(fail);
  Detector_Frame.off1 = -40.0f;  // the arm's column off the detector
  Pixel_Angles_Cylinder(-1, gamma, nu, x2, z2, fail);
  EXPECT_TRUE(fail);
}

TEST_F(Pixels, TimeOfFlightDetector) {
  float wave = 0, nu = 0, gamma = 0, X = 0, Z = 0, px = 3, tof = 5000, pz = -2;
  bool fail = false;
  Pixel_Angles_Tof(1, 10.0f, wave, nu, gamma, X, Z, px, tof, pz, fail);
  EXPECT_TRUE(fail);  // no detector yet
  Tof_Detector_Type bad;
  EXPECT_FALSE(Set_Tof_Detector(bad));
  Tof_Detector_Type t;
  t.flight_add = 9000.0f;
  t.tof_dist = 800.0f;
  t.width = 640.0f;
  t.height = 320.0f;
  t.x0 = 5.0f;
  t.dist0 = -3.0f;
  t.z0 = 2.0f;
  t.t0 = 1.5f;
  t.tof_factor = 3956.0f;
  t.tof_nx = 64;
  t.tof_nz = 32;
  ASSERT_TRUE(Set_Tof_Detector(t));
  fail = false;
  Pixel_Angles_Tof(1, 10.0f, wave, nu, gamma, X, Z, px, tof, pz, fail);
  ASSERT_FALSE(fail);
  EXPECT_GT(wave, 0.0f);
  float px2 = 0, pz2 = 0, tof2 = 0;
  Pixel_Angles_Tof(-1, 10.0f, wave, nu, gamma, X, Z, px2, tof2, pz2, fail);
  EXPECT_FALSE(fail);
  EXPECT_NEAR(px2, 3.0f, 1e-3f);
  EXPECT_NEAR(pz2, -2.0f, 1e-3f);
  EXPECT_NEAR(tof2, 5000.0f, 0.05f);
  // Outside the detector, and 90 degrees from the arm.
  float far_x = 33, far_z = 0;
  Pixel_Angles_Tof(1, 10.0f, wave, nu, gamma, X, Z, far_x, tof, far_z, fail);
  EXPECT_TRUE(fail);
  fail = false;
  gamma = 100.0f;
  Pixel_Angles_Tof(-1, 10.0f, wave, nu, gamma, X, Z, px2, tof2, pz2, fail);
  EXPECT_TRUE(fail);
}

TEST_F(Pixels, FrameCodesFromArgumentsOrFromTheInstrument) {
  Set_Frame_Codes(500.0f, 1.25f, 1.5f, 64, 48, Detector_Flat);
  EXPECT_TRUE(Detector_Frame.frame_set);
  EXPECT_EQ(Detector_Frame.off1, 0.0f);
  EXPECT_EQ(Detector_Frame.nx, 64);
  Current_Instrument.Det_Offsets = {1.0f, 2.0f, 3.0f};
  Current_Instrument.Dist_Det = 488.0f;
  Current_Instrument.Cathode_Gap = 2.5f;
  Current_Instrument.Anode_Gap = 1.75f;
  Current_Instrument.Horiz_Pixels = 96;
  Current_Instrument.Vert_Pixels = 80;
  Current_Instrument.Ipsd = Detector_Cylinder_Horizontal;
  // Five of the six arguments: everything comes from the instrument.
  Set_Frame_Codes(500.0f, 1.25f, 1.5f, 64, 48);
  const Detector_Frame_Type& d = Detector_Frame;
  EXPECT_EQ((std::array<float, 6>{d.off1, d.off2, d.off3, d.dist, d.pix_x, d.pix_z}),
            (std::array<float, 6>{1, 2, 3, 488, 2.5f, 1.75f}));
  EXPECT_EQ((std::array<int32_t, 3>{d.nx, d.nz, d.kind}), (std::array<int32_t, 3>{96, 80, 3}));
  EXPECT_TRUE(d.frame_set);
}

TEST_F(Pixels, ScanHklTakesTheScannedAnglesOfTheFrame) {
  Set_UB_Matrix(1.3f, fio::Mat3f::identity());
  Set_Frame_Codes(500.0f, 1.25f, 1.5f, 64, 48, Detector_Flat);
  const int32_t ix = 20, iz = 30, frame = 3;
  float gamma_p = 0, nu = 0, X = 0, Z = 0, x = float(ix), z = float(iz);
  bool fail = false;
  struct Case {
    const char* scan;
    int32_t n_angles;
    float ph, ch, om, gamma;  // the angles the frame's vector must come from
  } cases[] = {
      {"omega", 1, 12, 34, 13, 40},   // omega from row 4 (10 + frame)
      {"phi", 1, 13, 34, 5, 40},      // phi from row 4
      {"q-scan", 4, 43, 33, 23, 13},  // gamma, omega, chi, phi from rows 4..7
      {"2theta", 1, 12, 34, 5, 40},   // any other scan keeps the numor's angles
  };
  for (const Case& c : cases) {
    const SXTAL_Numor n = numor_with_frames(c.scan, c.n_angles, 5);
    Vec3f z1{};
    ASSERT_TRUE(Calc_Scan_Hkl(iz, ix, frame, n, z1)) << c.scan;
    Pixel_Angles(1, c.gamma, gamma_p, nu, X, Z, x, z, fail);
    EXPECT_TRUE(vectors_near(z1, Z1_From_Normal_Beam(1.3f, c.ch, c.ph, gamma_p, c.om, nu), 1e-6f)) << c.scan;
  }
}

TEST_F(Pixels, ScanHklRefusesWhatItCannotCompute) {
  const SXTAL_Numor omega = numor_with_frames("omega", 1, 5);
  Vec3f z1{7, 7, 7};
  Set_UB_Matrix(1.3f, fio::Mat3f::identity());
  EXPECT_FALSE(Calc_Scan_Hkl(3, 4, 1, omega, z1));  // no detector frame set
  Set_Frame_Codes(500.0f, 1.25f, 1.5f, 64, 48, 4);
  EXPECT_FALSE(Calc_Scan_Hkl(3, 4, 1, omega, z1));  // kind outside 1..3
  Set_Frame_Codes(500.0f, 1.25f, 1.5f, 64, 48, Detector_Flat);
  EXPECT_FALSE(Calc_Scan_Hkl(3, 4, 6, omega, z1));  // frame beyond the numor
  EXPECT_FALSE(Calc_Scan_Hkl(3, 4, 0, omega, z1));
  // A q-scan needs four angle rows: a frame array of three angles is refused, not overrun.
  EXPECT_FALSE(Calc_Scan_Hkl(3, 4, 1, numor_with_frames("q-scan", 3, 5), z1));
  EXPECT_EQ(z1, (Vec3f{7, 7, 7}));
  EXPECT_TRUE(Calc_Scan_Hkl(3, 4, 5, omega, z1));
  Current_Orient = Orientation_Def{};  // no wavelength
  EXPECT_FALSE(Calc_Scan_Hkl(3, 4, 5, omega, z1));
}
