// Diffractometer frames and reciprocal-vector transforms, against vectors worked out with
// SciPy's rotations (tools/gen_diffractometer_fixtures.py), with the round trips and the
// degenerate directions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "murvlib/murv_diffractometer_geometry.h"
#include "diffractometer_test_support.h"

using namespace murv;

using namespace diffractometer_test;

TEST(DiffractometerFrames, VectorsAgreeWithScipyRotations) {
  const auto rows = fixture("diffractometer_frames.tsv");
  ASSERT_EQ(rows.size(), 24u);
  for (const auto& r : rows) {
    const float lam = std::stof(r[0]), gamma = std::stof(r[1]), nu = std::stof(r[2]);
    const float omega = std::stof(r[3]), chi = std::stof(r[4]), phi = std::stof(r[5]);
    SCOPED_TRACE("lambda " + r[0] + " gamma " + r[1] + " nu " + r[2] + " omega " + r[3] + " chi " + r[4] +
                 " phi " + r[5]);
    const Vec3f z4 = vec_at(r, 6), nb = vec_at(r, 9), z1 = vec_at(r, 12), z1bis = vec_at(r, 15);
    constexpr float tol = 2e-6f;
    EXPECT_TRUE(vectors_near(Z4_From_Detector(lam, gamma, nu), z4, tol));
    EXPECT_TRUE(vectors_near(Z_From_Normal_Beam(lam, gamma, omega, nu), nb, tol));
    EXPECT_TRUE(vectors_near(Z1_From_Normal_Beam(lam, chi, phi, gamma, omega, nu), z1, tol));
    EXPECT_TRUE(vectors_near(Z1_From_Z4(z4, omega, chi, phi), z1, tol));
    EXPECT_TRUE(vectors_near(Z1_From_Angles_Mat(lam, gamma, omega, chi, phi), z1bis, tol));
    EXPECT_TRUE(vectors_near(Z1_From_Angles(lam, gamma, omega, chi, phi), z1bis, tol));
    // The way back, and the chi frame in between.
    EXPECT_TRUE(vectors_near(Z4_From_Z1(z1, omega, chi, phi), z4, tol));
    EXPECT_TRUE(vectors_near(Z1_From_Z3(Z3_From_Z1(z1, chi, phi), chi, phi), z1, tol));
    EXPECT_TRUE(vectors_near(Rotate_Z(Z3_From_Z1(z1, chi, phi), omega), z4, tol));
    EXPECT_TRUE(vectors_near(Rotate_Z_Back(Rotate_Z(z1, omega), omega), z1, tol));
  }
}

TEST(DiffractometerFrames, MatricesAreRotationsOfTheirAxes) {
  // Phi turns +x towards -y (a positive angle turns the crystal clockwise seen from +z),
  // X turns +x towards -z, the x rotation turns +y towards +z.
  const Vec3f ex{1, 0, 0}, ey{0, 1, 0};
  EXPECT_TRUE(vectors_near(Phi_Mat(90.0f) * ex, {0, -1, 0}, 1e-7f));
  EXPECT_TRUE(vectors_near(Chi_Mat(90.0f) * ex, {0, 0, -1}, 1e-7f));
  EXPECT_TRUE(vectors_near(Rot_X_Mat(90.0f) * ey, {0, 0, 1}, 1e-7f));
  EXPECT_TRUE(vectors_near(Rot_X_Mat(30.0f) * ex, ex, 0.0f));
}

TEST(DiffractometerFrames, BisectingSettingLiesAlongX) {
  // omega = theta, chi = phi = 0: the vector lies along +x with length 2 sin(theta)/lambda.
  const float lam = 1.5406f, tth = 52.0f;
  const float dstar = 2.0f * std::sin(26.0f * 3.14159265f / 180.0f) / lam;
  EXPECT_TRUE(vectors_near(Z1_From_Angles(lam, tth, 26.0f, 0.0f, 0.0f), {dstar, 0, 0}, 1e-6f));
  EXPECT_TRUE(vectors_near(Z1_From_Angles_Mat(lam, tth, 26.0f, 0.0f, 0.0f), {dstar, 0, 0}, 1e-6f));
}

TEST(DiffractometerFrames, ChiPhiOfVectorBringsItOntoX) {
  struct Case {
    Vec3f z;
    float chi, phi;
  } cases[] = {{{0, 0, -1}, -90, 0}, {{0, 0, 0}, 90, 0}, {{0, 0, 2}, 90, 0},
               {{1, 1, 0}, 0, 45}, {{-1, 0, 1}, 45, 180}, {{0, -3, -3}, -45, -90}};
  for (const Case& c : cases) {
    float chi = -1, phi = -1;
    Chi_Phi_Of_Vector(c.z, chi, phi);
    EXPECT_NEAR(chi, c.chi, 1e-5f) << c.z[0] << " " << c.z[1] << " " << c.z[2];
    EXPECT_NEAR(phi, c.phi, 1e-5f) << c.z[0] << " " << c.z[1] << " " << c.z[2];
    const float len = std::sqrt(dot(c.z, c.z));
    EXPECT_TRUE(vectors_near(Z3_From_Z1(c.z, chi, phi), {len, 0, 0}, 1e-6f));
  }
}

TEST(DiffractometerFrames, UnitVector) {
  Vec3f v{3, 0, -4};
  bool null = true;
  Unit_Vector(v, null);
  EXPECT_FALSE(null);
  EXPECT_TRUE(vectors_near(v, {0.6f, 0, -0.8f}, 1e-7f));
  Vec3f zero{0, 0, 0};
  Unit_Vector(zero, null);
  EXPECT_TRUE(null);
  EXPECT_EQ(zero, (Vec3f{0, 0, 0}));
}
