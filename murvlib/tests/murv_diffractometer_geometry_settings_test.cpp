// Angle settings: bisecting four-circle angles against xrayutilities' reciprocal vectors, the
// chi solutions of the geometry codes, d-spacings against cctbx metrics, normal-beam and
// lifting-detector settings against xrayutilities' normal-beam vectors, the bisecting /
// normal-beam conversion and Laue directions (fixtures of tools/gen_diffractometer_fixtures.py).
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "diffractometer_test_support.h"
#include "murvlib/murv_diffractometer_geometry.h"
#include "murvlib/murv_numor_data.h"
#include "murvlib/murv_math_general.h"

using namespace murv;
using namespace diffractometer_test;

namespace {

// Checks the angle-setting routines mostly by round trip: a reciprocal vector is turned into motor
// angles, and an inverse routine must rebuild the same vector from them. Two loaders turn fixture
// rows into structs, and the loops run over these rows within the tolerances below. Small
// hand-made tables then pin the status code and what the outputs hold when a vector is refused,
// which differs from routine to routine. The last test goes through the global Current_Instrument,
// so it resets that state before it starts and again when it ends.
struct Four_Circle_Row {
  float wave, tth, chi, phi;
  Vec3f z1, h;
  fio::Mat3f ub;
};

// The braces follow the member order, not the column order: h is read from column 16 before ub
// from column 7. Reordering the struct members without this line would silently swap values.
std::vector<Four_Circle_Row> four_circle_rows() {
  std::vector<Four_Circle_Row> out;
  for (const auto& r : fixture("diffractometer_fourcircle.tsv"))
    out.push_back({num(r, 0), num(r, 1), num(r, 2), num(r, 3), vec_at(r, 4), vec_at(r, 16), mat_at(r, 7)});
  return out;
}

struct Normal_Beam_Row {
  float wave, gamma, omega, nu;
  Vec3f z;
};

// Columns 0 to 3 hold the wavelength, gamma, omega and nu, and the vector starts at column 4, in
// step with the member order of the struct.
std::vector<Normal_Beam_Row> normal_beam_rows() {
  std::vector<Normal_Beam_Row> out;
  for (const auto& r : fixture("diffractometer_normalbeam.tsv"))
    out.push_back({num(r, 0), num(r, 1), num(r, 2), num(r, 3), vec_at(r, 4)});
  return out;
}

constexpr float angle_tol = 2e-3f;  // degrees, single precision through atan2 and asin
// Compared with components of reciprocal vectors, so unlike angle_tol it is not in degrees.
constexpr float vector_tol = 3e-6f;

}  // namespace

TEST(BisectingAngles, AgreeWithXrayutilitiesSettings) {
  const auto rows = four_circle_rows();
  // Without a fixed row count, a fixture that loads empty would run the loop zero times and the
  // test would pass unchecked.
  ASSERT_EQ(rows.size(), 16u);
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::Message() << "2theta " << r.tth << " chi " << r.chi << " phi " << r.phi);
    float tth = 0, om = 0, ch = 0, ph = 0;
    // Starts at -9 so that a status the routine fails to write shows up in the check below.
    int32_t code = -9;
    Bisecting_Angles(r.wave, r.z1, tth, om, ch, ph, code);
    EXPECT_EQ(code, Setting_Ok);
    EXPECT_NEAR(tth, r.tth, angle_tol);
    EXPECT_NEAR(om, r.tth / 2, angle_tol);
    EXPECT_NEAR(ch, r.chi, angle_tol);
    EXPECT_NEAR(ph, r.phi, angle_tol);
    // The crystal turned to those angles puts the vector at z4(2theta, 0).
    EXPECT_TRUE(vectors_near(Z4_From_Z1(r.ub * r.h, om, ch, ph), Z4_From_Detector(r.wave, tth, 0.0f), vector_tol));
    float d = 0, theta = 0;
    D_Theta_From_Z(r.wave, r.z1, d, theta, code);
    EXPECT_EQ(code, Setting_Ok);
    // d is the reciprocal of the vector's length, so the product must be 1 whatever the
    // wavelength.
    EXPECT_NEAR(d * std::sqrt(dot(r.z1, r.z1)), 1.0f, 1e-6f);
    EXPECT_NEAR(theta, r.tth / 2, angle_tol);
  }
}

TEST(BisectingAngles, AxisZeroAndUnreachableVectors) {
  float tth = 9, om = 9, ch = 9, ph = 9;
  int32_t code = -9;
  // A vector along the vertical leaves phi undefined, and the routine settles on 0 with chi at 90.
  // The sine of theta is 1.0 x 0.1 / 2 = 0.05.
  Bisecting_Angles(1.0f, {0, 0, 0.1f}, tth, om, ch, ph, code);
  EXPECT_EQ(code, Setting_Ok);
  EXPECT_EQ(ph, 0.0f);
  EXPECT_EQ(ch, 90.0f);
  EXPECT_FLOAT_EQ(om, asind_sp(0.05f));
  // A short but non-zero vector of 5e-5 counts as zero. The last vector has length sqrt(2.5) =
  // 1.58, and at wavelength 1.5 that gives a sine of 1.5 x 1.58 / 2 = 1.19, beyond reach.
  struct Case {
    Vec3f z;
    int32_t code;
  } bad[] = {{{0, 0, 0}, Setting_Zero_Vector}, {{5e-5f, 0, 0}, Setting_Zero_Vector},
             {{1.5f, 0.5f, 0}, Setting_Sine_Beyond_1}};
  for (const Case& c : bad) {
    // Refilled with 9 for each case, so the zeros expected afterwards prove that a refusal clears
    // the four angles.
    tth = om = ch = ph = 9;
    Bisecting_Angles(1.5f, c.z, tth, om, ch, ph, code);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ((std::array<float, 4>{tth, om, ch, ph}), (std::array<float, 4>{}));
  }
}

TEST(AnglesFromHkl, GeometryCodesGiveSettingsOfTheSameVector) {
  for (const auto& r : four_circle_rows()) {
    SCOPED_TRACE(::testing::Message() << "2theta " << r.tth << " chi " << r.chi << " phi " << r.phi);
    float tth1 = 0, om1 = 0, ch1 = 0, ph1 = 0;
    int32_t code = -9;
    // The first chi solution must equal the fixture's bisecting angles; it then serves as the base
    // from which the second solution is predicted.
    Angles_From_Hkl(r.h, tth1, om1, ch1, ph1, code, r.wave, r.ub, Geom_Chi_First);
    ASSERT_EQ(code, Setting_Ok);
    EXPECT_NEAR(tth1, r.tth, angle_tol);
    EXPECT_NEAR(ch1, r.chi, angle_tol);
    EXPECT_NEAR(ph1, r.phi, angle_tol);
    for (int32_t geom : {Geom_Chi_Second, Geom_Chi_Minus90, Geom_Chi_Plus90}) {
      float tth = 0, om = 0, ch = 0, ph = 0;
      Angles_From_Hkl(r.h, tth, om, ch, ph, code, r.wave, r.ub, geom);
      ASSERT_EQ(code, Setting_Ok);
      // In the two geometries with chi at 90 or -90, omega and phi have no reference value, so
      // rebuilding z1 is what checks them.
      EXPECT_TRUE(vectors_near(Z1_From_Angles(r.wave, tth, om, ch, ph), r.z1, vector_tol)) << "geometry " << geom;
      if (geom == Geom_Chi_Second) {
        EXPECT_FLOAT_EQ(om, om1);
        // Turning phi by 180 and taking 180 - chi flips the sign of both cosines, so the direction
        // stays the same: chi 30, phi 20 becomes chi 150, phi -160. The sum ph1 + 180 can pass 180
        // while ph stays in range, hence angles_near instead of a plain difference.
        EXPECT_TRUE(angles_near(ph, ph1 + 180.0f, 1e-4f));
        EXPECT_TRUE(angles_near(ch, 180.0f - ch1, 1e-4f));
        EXPECT_GE(ph, -180.0f);
        EXPECT_LE(ph, 180.0f);
        EXPECT_LE(ch, 200.0f);  // below -160 chi moves up by 360
        EXPECT_GE(ch, -160.0f);
      } else {
        // Exact equality holds because chi is set to the constant here and not computed.
        EXPECT_EQ(ch, geom == Geom_Chi_Minus90 ? -90.0f : 90.0f);
      }
    }
  }
}

TEST(AnglesFromHkl, SecondSolutionAboveTheChiLimitAndRefusals) {
  // chi = -10 in the first solution is 190 in the second, whose cradle reaches 200.
  const Vec3f z1{cosd_sp(-10.0f) * 0.3f, 0, sind_sp(-10.0f) * 0.3f};
  // With the identity as UB, indices and reciprocal vector are the same numbers, so z1 can be
  // passed where h is expected.
  const fio::Mat3f id = fio::Mat3f::identity();
  float tth = 0, om = 0, ch = 0, ph = 0;
  int32_t code = -9;
  Angles_From_Hkl(z1, tth, om, ch, ph, code, 1.0f, id, Geom_Chi_Second);
  EXPECT_EQ(code, Setting_Ok);
  EXPECT_NEAR(ch, 190.0f, 1e-4f);
  EXPECT_NEAR(ph, 180.0f, 1e-4f);
  // Out of reach: code 1, nothing written. An unknown geometry writes 2theta and omega only.
  tth = om = ch = ph = 7;
  // The sine would be 1.0 x 3 / 2 = 1.5. The same code also answers a missing orientation and a
  // 2theta outside the motor limits in the last test, so a caller cannot tell these causes apart
  // by the code.
  Angles_From_Hkl({3, 0, 0}, tth, om, ch, ph, code, 1.0f, id, Geom_Chi_First);
  EXPECT_EQ(code, Setting_Zero_Vector);
  EXPECT_EQ((std::array<float, 4>{tth, om, ch, ph}), (std::array<float, 4>{7, 7, 7, 7}));
  Angles_From_Hkl(z1, tth, om, ch, ph, code, 1.0f, id, 9);
  EXPECT_EQ(code, Setting_Ok);
  // The vector is 0.3 long, so the sine of theta is 1.0 x 0.3 / 2 = 0.15.
  EXPECT_FLOAT_EQ(om, asind_sp(0.15f));
  EXPECT_EQ(ch, 7.0f);
  EXPECT_EQ(ph, 7.0f);
}

TEST(DThetaFromCell, AgreesWithCctbxMetricAndReportsEveryFailure) {
  const Vec3f hs[] = {{1, 0, 0}, {1, 2, 3}, {-2, 1, 4}, {0, 3, -1}};
  for (const auto& r : fixture("diffractometer_cells.tsv")) {
    const std::array<float, 6> cell{num(r, 0), num(r, 1), num(r, 2), num(r, 3), num(r, 4), num(r, 5)};
    const fio::Mat3f gstar = mat_at(r, 6);
    for (const Vec3f& h : hs) {
      float d = 0, theta = 0;
      int32_t code = -9;
      D_Theta_From_Cell(1.1f, h, cell, d, theta, code);
      // The squared length of h in reciprocal space is h.G*h, with G* taken from the fixture, so
      // the reference does not pass through the cell code under test.
      const float d_ref = 1.0f / std::sqrt(dot(h, gstar * h));
      ASSERT_EQ(code, Setting_Ok) << r[0];
      EXPECT_NEAR(d, d_ref, 2e-5f * d_ref) << r[0];
      EXPECT_NEAR(theta, asind_sp(1.1f / (2 * d_ref)), 1e-3f) << r[0];
    }
  }
  // Three angles of 120 add up to 360, which puts the cell edges in one plane. For 9 0 0, d = 4/9
  // is still returned although the sine, 9/8, is beyond 1; theta alone stays 0 there.
  struct Case {
    std::array<float, 6> cell;
    Vec3f h;
    float wave;
    int32_t code;
    float d, theta;
  } cases[] = {
      {{4, 4, 4, 90, 90, 90}, {1, 0, 0}, 1.0f, Setting_Ok, 4.0f, asind_sp(0.125f)},
      {{4, 4, 4, 120, 120, 120}, {1, 0, 0}, 1.0f, Setting_Degenerate, 0, 0},  // flat cell, V = 0
      {{4, 4, 4, 10, 10, 170}, {1, 0, 0}, 1.0f, Setting_Degenerate, 0, 0},    // angles close no cell
      {{4, 4, 4, 90, 90, 90}, {0, 0, 0}, 1.0f, Setting_Zero_Vector, 0, 0},   // 1/d^2 = 0: d = 0, not Q
      {{4, 4, 4, 90, 90, 90}, {9, 0, 0}, 1.0f, Setting_Sine_Beyond_1, 4.0f / 9.0f, 0},
  };
  for (const Case& c : cases) {
    // The start at -1 makes the expected zeros count as written values.
    float d = -1, theta = -1;
    int32_t code = -9;
    D_Theta_From_Cell(c.wave, c.h, c.cell, d, theta, code);
    EXPECT_EQ(code, c.code) << c.cell[3] << " " << c.h[0];
    EXPECT_FLOAT_EQ(d, c.d) << c.cell[3] << " " << c.h[0];
    EXPECT_FLOAT_EQ(theta, c.theta) << c.cell[3] << " " << c.h[0];
  }
}

TEST(DThetaFromZ, ZeroAndUnreachableVectors) {
  float d = -1, theta = -1;
  int32_t code = -9;
  D_Theta_From_Z(1.0f, {0, 0, 0}, d, theta, code);
  EXPECT_EQ(code, Setting_Zero_Vector);
  EXPECT_EQ(d, 0.0f);
  EXPECT_EQ(theta, 0.0f);
  // A length of 4 gives a sine of 2, so theta is 0, but d = 1/4 is reported all the same.
  D_Theta_From_Z(1.0f, {0, 4, 0}, d, theta, code);
  EXPECT_EQ(code, Setting_Sine_Beyond_1);
  EXPECT_EQ(d, 0.25f);
  EXPECT_EQ(theta, 0.0f);
}

TEST(NormalBeam, SettingsAgreeWithXrayutilitiesVectors) {
  const auto rows = normal_beam_rows();
  ASSERT_EQ(rows.size(), 16u);
  // The same chi and phi go into the vector's transformation, the forward setting and the inverse,
  // so their values are free; odd ones keep a mixed-up axis from going unnoticed.
  const float chi = 23.5f, phi = -141.25f;
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::Message() << "gamma " << r.gamma << " omega " << r.omega << " nu " << r.nu);
    float gamma = 0, om = 0, nu = 0;
    int32_t code = -9;
    Normal_Beam_From_Z(r.wave, r.z, gamma, om, nu, code);
    ASSERT_EQ(code, Setting_Ok);
    EXPECT_NEAR(gamma, r.gamma, angle_tol);
    EXPECT_TRUE(angles_near(om, r.omega, angle_tol));
    EXPECT_NEAR(nu, r.nu, angle_tol);
    // On a crystal at chi, phi: the round trip through the phi-axis frame.
    const Vec3f z1 = Z1_From_Z3(r.z, chi, phi);
    Normal_Beam_From_Z1(r.wave, z1, chi, phi, gamma, om, nu, code);
    ASSERT_EQ(code, Setting_Ok);
    EXPECT_TRUE(vectors_near(Z1_From_Normal_Beam(r.wave, chi, phi, gamma, om, nu), z1, vector_tol));
    // From indices: both sides of the detector reach the same vector.
    for (int32_t side : {1, -1}) {
      std::array<float, 5> angles{9, 9, 9, 9, 9};
      // The side is handed over as a copy in a variable because the routine can write to it:
      // further down a side of 0 comes back as 1.
      int32_t s = side;
      Normal_Beam_From_Hkl(r.wave, fio::Mat3f::identity(), r.z, s, angles, code);
      ASSERT_EQ(code, Setting_Ok) << "side " << side;
      EXPECT_TRUE(vectors_near(Z_From_Normal_Beam(r.wave, angles[0], angles[1], angles[2]), r.z, vector_tol))
          << "side " << side;
      EXPECT_NEAR(angles[0], side * r.gamma, angle_tol);
      EXPECT_NEAR(angles[2], r.nu, angle_tol);
      // The fourth entry is theta, from cos 2theta = cos gamma x cos nu, with the sign of the
      // chosen side. For gamma 40 and nu 10 the cosine is 0.754, 2theta is 41.03 and theta is
      // 20.51.
      EXPECT_NEAR(angles[3], side * 0.5f * acosd_sp(cosd_sp(r.gamma) * cosd_sp(r.nu)), angle_tol);
      // The array is longer than the four angles returned; the 9 placed in the fifth entry must be
      // cleared to 0.
      EXPECT_EQ(angles[4], 0.0f);
    }
  }
}

TEST(NormalBeam, RefusalsSideAndOffsets) {
  float gamma = 9, om = 9, nu = 9;
  int32_t code = -9;
  Normal_Beam_From_Z(1.0f, {0, 0, 0.4f}, gamma, om, nu, code);  // on the rotation axis
  EXPECT_EQ(code, Setting_Degenerate);
  EXPECT_EQ((std::array<float, 3>{gamma, om, nu}), (std::array<float, 3>{}));
  // The length of about 1.5 is itself within reach, with a sine of 0.75, but a height of 1.5 at
  // wavelength 1 would need sin nu = 1.5.
  Normal_Beam_From_Z(1.0f, {0.01f, 0, 1.5f}, gamma, om, nu, code);  // near the axis: no omega reaches it
  EXPECT_EQ(code, -2);
  Normal_Beam_From_Z(1.0f, {0, 2.5f, 0}, gamma, om, nu, code);
  EXPECT_EQ(code, Setting_Sine_Beyond_1);

  // The vector is built from known angles, gamma 40, omega 15 and nu 10, so the results must be
  // these plus the offsets: 40.5, 14 and 12. Theta is expected from the angles before the offsets
  // are added.
  const Vec3f z = Z_From_Normal_Beam(1.2f, 40.0f, 15.0f, 10.0f);
  int32_t side = 0;
  std::array<float, 4> angles{};
  const std::array<float, 3> off{0.5f, -1.0f, 2.0f};
  Normal_Beam_From_Hkl(1.2f, fio::Mat3f::identity(), z, side, angles, code, &off);
  EXPECT_EQ(side, 1);
  EXPECT_EQ(code, Setting_Ok);
  EXPECT_NEAR(angles[0], 40.5f, angle_tol);
  EXPECT_NEAR(angles[1], 14.0f, angle_tol);
  EXPECT_NEAR(angles[2], 12.0f, angle_tol);
  EXPECT_NEAR(angles[3], 0.5f * acosd_sp(cosd_sp(40.0f) * cosd_sp(10.0f)), angle_tol);
  // Normal_Beam_From_Hkl numbers its refusals differently from Normal_Beam_From_Z: a vector on the
  // rotation axis is Setting_Sine_Beyond_1 here and Setting_Degenerate there. Code that handles
  // both must not share one table of meanings.
  struct Case {
    Vec3f z;
    int32_t code;
  } bad[] = {{{0, 0, 0}, 4}, {{0, 3, 0}, Setting_Zero_Vector}, {{0, 0, 0.5f}, Setting_Sine_Beyond_1}};
  for (const Case& c : bad) {
    angles = {9, 9, 9, 9};
    Normal_Beam_From_Hkl(1.0f, fio::Mat3f::identity(), c.z, side, angles, code, &off);
    EXPECT_EQ(code, c.code);
    // The offsets are passed in these calls too, so the zeros show that they are not added to a
    // refused setting.
    EXPECT_EQ(angles, (std::array<float, 4>{}));
  }
}

TEST(BisectingNormalBeam, ConversionKeepsTheVectorAndReturns) {
  int converted = 0;
  for (const auto& r : four_circle_rows()) {
    SCOPED_TRACE(::testing::Message() << "2theta " << r.tth << " chi " << r.chi << " phi " << r.phi);
    float gamma = 0, om = 0, nu = 0;
    int32_t code = -9;
    // The omega of 999 is deliberately absurd: the conversion must not let it influence the
    // result.
    Bisecting_To_Normal_Beam(r.tth, 999.0f, r.chi, r.phi, gamma, om, nu, code);
    if (code != Setting_Ok) continue;  // elevations out of reach of a normal-beam detector
    ++converted;
    EXPECT_TRUE(vectors_near(Z_From_Normal_Beam(r.wave, gamma, om, nu), r.z1, vector_tol));
    float tth = 0, om2 = 0, ch = 0, ph = 0;
    Normal_Beam_To_Bisecting(gamma, om, nu, tth, om2, ch, ph);
    EXPECT_NEAR(tth, r.tth, angle_tol);
    EXPECT_NEAR(om2, r.tth / 2, angle_tol);
    EXPECT_NEAR(ch, r.chi, angle_tol);
    EXPECT_TRUE(angles_near(ph, r.phi, angle_tol));
  }
  // Rows out of reach are skipped above, so a minimum of 8 conversions keeps the test from passing
  // on skips alone.
  EXPECT_GE(converted, 8);
  float gamma = 0, om = 0, nu = 0;
  int32_t code = -9;
  // The height of this vector times the wavelength is 2 sin 75 x sin 80 = 1.90, which would have
  // to equal sin nu.
  Bisecting_To_Normal_Beam(150.0f, 0.0f, 80.0f, 0.0f, gamma, om, nu, code);
  EXPECT_EQ(code, Setting_Zero_Vector);
}

TEST(LiftingDetector, SettingsReachTheVector) {
  for (const auto& r : four_circle_rows()) {
    for (float nu : {-12.0f, 0.0f, 7.5f}) {
      float ch = 0, ph = 0, gamma = 0, om = 0;
      int32_t code = -9;
      Lifting_Detector_Angles(r.wave, r.z1, nu, ch, ph, gamma, om, code);
      // Since cos 2theta = cos gamma x cos nu, 2theta can never be smaller than the size of nu;
      // such rows have no setting to check.
      if (code == -2) continue;  // 2theta below the elevation
      ASSERT_EQ(code, Setting_Ok) << r.tth << " " << nu;
      EXPECT_TRUE(vectors_near(Z1_From_Normal_Beam(r.wave, ch, ph, gamma, om, nu), r.z1, vector_tol))
          << r.tth << " " << nu;
    }
  }
  // A vertical detector: only theta = 45 is reached, with gamma = omega = 90.
  const float dstar = 2 * sind_sp(45.0f);
  float ch = 0, ph = 0, gamma = 0, om = 0;
  int32_t code = -9;
  Lifting_Detector_Angles(1.0f, {dstar, 0, 0}, 90.0f, ch, ph, gamma, om, code);
  EXPECT_EQ(code, Setting_Ok);
  EXPECT_EQ(gamma, 90.0f);
  EXPECT_EQ(om, 90.0f);
  EXPECT_EQ(ch, -45.0f);
  // The sine is 0.25, so theta is 14.5 and not the 45 that a detector at nu = 90 demands.
  Lifting_Detector_Angles(1.0f, {0.5f, 0, 0}, 90.0f, ch, ph, gamma, om, code);
  EXPECT_EQ(code, Setting_Degenerate);
  // Here 2theta is about 5.7, below the elevation of 30, and the four angles come back cleared.
  Lifting_Detector_Angles(1.0f, {0.1f, 0, 0}, 30.0f, ch, ph, gamma, om, code);
  EXPECT_EQ(code, -2);
  EXPECT_EQ((std::array<float, 4>{ch, ph, gamma, om}), (std::array<float, 4>{}));
}

TEST(LaueAngles, WavelengthAndDirectionOfAVector) {
  for (const auto& r : normal_beam_rows()) {
    float wave = 0, gamma = 0, nu = 0;
    int32_t code = -9;
    // The wavelength is an output here, found from the vector alone as -2 z_y / |z|^2. For (0, -1,
    // 1) this gives 2 / 2 = 1.
    Laue_Angles_From_Z(Z4_From_Detector(r.wave, r.gamma, r.nu), wave, gamma, nu, code);
    EXPECT_EQ(code, Setting_Ok);
    EXPECT_NEAR(wave, r.wave, 2e-5f * r.wave);
    EXPECT_NEAR(gamma, r.gamma, angle_tol);
    EXPECT_NEAR(nu, r.nu, angle_tol);
  }
  struct Case {
    Vec3f z;
    int32_t code;
    float wave, nu;
  } cases[] = {
      {{0.2f, 0.0f, 0.1f}, Setting_Zero_Vector, 0, 0},  // z_y >= 0 never diffracts
      {{0, 0, 0}, Setting_Zero_Vector, 0, 0},
      {{0, -1, 1}, Setting_Ok, 1.0f, 90.0f},    // straight up
      {{0, -1, -1}, Setting_Ok, 1.0f, -90.0f},  // straight down
  };
  for (const Case& c : cases) {
    float wave = 9, gamma = 9, nu = 9;
    int32_t code = -9;
    Laue_Angles_From_Z(c.z, wave, gamma, nu, code);
    EXPECT_EQ(code, c.code) << c.z[2];
    EXPECT_EQ(wave, c.wave) << c.z[2];
    EXPECT_EQ(nu, c.nu) << c.z[2];
    EXPECT_EQ(gamma, 0.0f) << c.z[2];
  }
}

TEST(ReduceAngle, IntoMinus180To180) {
  // The ends swap: 180 becomes -180 and -180 becomes 180.
  const float cases[][2] = {{190, -170}, {-190, 170}, {540, -180}, {-540, 180}, {180, -180}, {-180, 180},
                            {0, 0},      {725, 5},    {-725, -5},  {179.5f, 179.5f}};
  for (const auto& c : cases) EXPECT_EQ(Reduce_Angle_180(c[0]), c[1]) << c[0];
}

TEST(AnglesFromHkl, CurrentInstrumentGivesOrientationGeometryAndLimits) {
  // The instrument state is global, so whatever an earlier test left there must go before the case
  // without an orientation can be checked.
  reset_states();
  float tth = 7, om = 7, ch = 7, ph = 7;
  int32_t code = -9;
  // Without wavelength, matrix and geometry arguments the routine takes them from
  // Current_Instrument.
  Angles_From_Hkl({1, 0, 0}, tth, om, ch, ph, code);  // no orientation yet
  EXPECT_EQ(code, Setting_Zero_Vector);
  EXPECT_EQ((std::array<float, 4>{tth, om, ch, ph}), (std::array<float, 4>{7, 7, 7, 7}));

  const fio::Mat3f ub = fio::Mat3f::from_rows({{{0.1f, 0.02f, 0}, {-0.03f, 0.12f, 0.01f}, {0.02f, 0, 0.09f}}});
  Set_UB_Matrix(1.54f, ub);
  Current_Instrument.Geom_Code = Geom_Chi_Second;
  // Row 1 holds the 2theta motor's lower and upper ends, counted from 1; the two refusals at the
  // end rely on 5 and 60.
  Current_Instrument.Ang_Limits(1, 1) = 5.0f;
  Current_Instrument.Ang_Limits(1, 2) = 60.0f;
  Current_Instrument.Ang_Limits(3, 2) = 200.0f;
  const Vec3f h{1, -2, 1};
  float tth2 = 0, om2 = 0, ch2 = 0, ph2 = 0;
  Angles_From_Hkl(h, tth, om, ch, ph, code);
  // The call with explicit arguments is the reference, and equality is exact because both forms
  // must run the same arithmetic.
  Angles_From_Hkl(h, tth2, om2, ch2, ph2, code, 1.54f, ub, Geom_Chi_Second);
  EXPECT_EQ((std::array<float, 4>{tth, om, ch, ph}), (std::array<float, 4>{tth2, om2, ch2, ph2}));
  // 2theta of 7 0 0 lies above the motor's 60: code 1, 2theta and omega written, chi and phi kept.
  ch = ph = 7;
  // The vector is 7 x 0.1063 = 0.744 long, so the sine is 1.54 x 0.744 / 2 = 0.573 and 2theta is
  // about 70.
  Angles_From_Hkl({7, 0, 0}, tth, om, ch, ph, code);
  EXPECT_EQ(code, Setting_Zero_Vector);
  EXPECT_GT(tth, 60.0f);
  EXPECT_EQ(om, tth / 2);
  EXPECT_EQ(ch, 7.0f);
  EXPECT_EQ(ph, 7.0f);
  // ... and 2theta below the motor's 5.
  Angles_From_Hkl({0.2f, 0, 0}, tth, om, ch, ph, code);
  EXPECT_EQ(code, Setting_Zero_Vector);
  EXPECT_LT(tth, 5.0f);
  // Leaves no orientation, geometry code or limits behind for tests that run later in the same
  // process.
  reset_states();
}
