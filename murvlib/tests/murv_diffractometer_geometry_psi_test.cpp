// Azimuthal settings: psi round trips, the meaning of psi = 0, the reference switch, the
// setting at chi = 0, and the settings of a crystal turned about a lattice direction.
#include <gtest/gtest.h>

#include <cmath>

#include "diffractometer_test_support.h"
#include "murvlib/murv_diffractometer_geometry.h"
#include "murvlib/murv_math_general.h"

using namespace murv;
using namespace diffractometer_test;

namespace {

struct Setting {
  float om, ch, ph;
};

// The reflections of the four-circle fixture (xrayutilities vectors), each with its UB, its
// indices and its bisecting setting.
struct Reflection {
  float wave;
  Vec3f z1, h;
  fio::Mat3f ub;
  Setting bisecting;
};

std::vector<Reflection> reflections() {
  std::vector<Reflection> out;
  for (const auto& r : fixture("diffractometer_fourcircle.tsv"))
    out.push_back({num(r, 0), vec_at(r, 4), vec_at(r, 16), mat_at(r, 7), {num(r, 1) / 2, num(r, 2), num(r, 3)}});
  return out;
}

// The part of v perpendicular to the unit vector n, normalised.
Vec3f perpendicular(const Vec3f& v, const Vec3f& n) {
  Vec3f p = v - dot(v, n) * n;
  bool null = false;
  Unit_Vector(p, null);
  return p;
}

constexpr float vector_tol = 3e-6f;

}  // namespace

TEST(Psi, TurningAboutTheScatteringVectorKeepsTheReflectionInPlace) {
  for (const Reflection& r : reflections()) {
    const Setting s0 = r.bisecting;
    float psi0 = 0;
    bool fail = true;
    Psi_From_Angles(r.h, r.z1, s0.om, s0.ch, s0.ph, r.ub, psi0, fail);
    ASSERT_FALSE(fail);
    // The psi found returns the starting setting, or for chi < 0 its twin (omega + 180,
    // -chi, phi + 180), the same rotation of the crystal.
    Setting s = s0;
    Angles_At_Psi(r.h, r.z1, psi0, r.ub, s.om, s.ch, s.ph, fail);
    ASSERT_FALSE(fail);
    const bool twin = s0.ch < 0.0f;
    EXPECT_TRUE(angles_near(s.om, s0.om + (twin ? 180.0f : 0.0f), 2e-3f));
    EXPECT_TRUE(angles_near(s.ch, twin ? -s0.ch : s0.ch, 2e-3f));
    EXPECT_TRUE(angles_near(s.ph, s0.ph + (twin ? 180.0f : 0.0f), 2e-3f));
    const Vec3f z4 = Z4_From_Z1(r.z1, s0.om, s0.ch, s0.ph);
    const Vec3f n = z4 * (1.0f / std::sqrt(dot(z4, z4)));
    for (float dpsi : {-135.0f, -30.0f, 0.0f, 45.0f, 170.0f}) {
      const float psi = Reduce_Angle_180(psi0 + dpsi);
      Setting t = s0;
      Angles_At_Psi(r.h, r.z1, psi, r.ub, t.om, t.ch, t.ph, fail);
      ASSERT_FALSE(fail);
      EXPECT_TRUE(vectors_near(Z4_From_Z1(r.z1, t.om, t.ch, t.ph), z4, vector_tol)) << dpsi;
      float back = 0;
      Psi_From_Angles(r.h, r.z1, t.om, t.ch, t.ph, r.ub, back, fail);
      EXPECT_TRUE(angles_near(back, psi, 2e-3f)) << dpsi;
      if (psi != 0.0f) continue;
      // At psi = 0 the crystal reference, seen across the scattering vector, points up.
      Vec3f ref{}, lab{};
      Psi_Reference(r.h, r.ub, ref, lab, fail);
      const Vec3f up = perpendicular(lab, n);
      EXPECT_TRUE(vectors_near(perpendicular(Z4_From_Z1(ref, t.om, t.ch, t.ph), n), up, 1e-5f));
    }
  }
}

TEST(Psi, ReferenceSwitchesToBStarAlongC) {
  const fio::Mat3f m = fio::Mat3f::from_rows({{{0.2f, 0.01f, 0.03f}, {0, 0.15f, -0.02f}, {0, 0, 0.1f}}});
  struct Case {
    Vec3f h;
    Vec3f expected;
  } cases[] = {{{1, 0, 0}, {0.03f, -0.02f, 0.1f}}, {{0, 0, 3}, {0.01f, 0.15f, 0}}, {{0, 5e-5f, -2}, {0.01f, 0.15f, 0}}};
  for (const Case& c : cases) {
    Vec3f ref{}, lab{};
    bool fail = true;
    Psi_Reference(c.h, m, ref, lab, fail);
    EXPECT_FALSE(fail);
    EXPECT_EQ(ref, c.expected);
    EXPECT_EQ(lab, (Vec3f{0, 0, 1}));
  }
  Vec3f ref{7, 7, 7}, lab{7, 7, 7};
  bool fail = false;
  Psi_Reference({2e-5f, 0, -3e-5f}, m, ref, lab, fail);
  EXPECT_TRUE(fail);
  EXPECT_EQ(ref, (Vec3f{7, 7, 7}));
  // A vector along the vertical has no azimuth; the setting is left as it was.
  float om = 1, ch = 2, ph = 3, psi = 9;
  Psi_From_Angles({1, 0, 0}, {0, 0, 0.3f}, 0, 0, 0, fio::Mat3f::identity(), psi, fail);
  EXPECT_TRUE(fail);
  EXPECT_EQ(psi, 9.0f);
  Angles_At_Psi({1, 0, 0}, {0, 0, 0.3f}, 10.0f, fio::Mat3f::identity(), om, ch, ph, fail);
  EXPECT_TRUE(fail);
  EXPECT_EQ((std::array<float, 3>{om, ch, ph}), (std::array<float, 3>{1, 2, 3}));
}

TEST(Psi, SettingWithChiAtZeroTakesOmegaFromTheStart) {
  // z1 along x at all angles zero: the rotation of psi = 0 is the identity, chi = 0, and only
  // omega + phi = 0 is fixed; omega comes from where the start puts the vector.
  float om = 0, ch = 0, ph = 0;
  bool fail = true;
  Angles_At_Psi({1, 0, 0}, {0.2f, 0, 0}, 0.0f, fio::Mat3f::identity(), om, ch, ph, fail);
  EXPECT_FALSE(fail);
  EXPECT_EQ(ch, 0.0f);
  EXPECT_EQ(om, 90.0f);
  EXPECT_EQ(ph, -90.0f);
  EXPECT_TRUE(vectors_near(Z4_From_Z1({0.2f, 0, 0}, om, ch, ph), {0.2f, 0, 0}, 1e-7f));
}

TEST(AxisPsi, CrystalTurnedAboutALatticeRowDiffracts) {
  const Vec3f axes[] = {{0, 0, 1}, {1, 1, 0}, {1, -2, 1}};
  int settings = 0;
  for (const Reflection& r : reflections()) {
    for (const Vec3f& axis : axes) {
      Vec3f uvw = axis;
      float psi = 0, ch = 0, ph = 0, gamma = 0, om = 0, nu = 0;
      int32_t code = -9;
      Axis_Psi_Setting(r.wave, r.z1, r.ub, uvw, psi, ch, ph, gamma, om, nu, code);
      if (code == Setting_Degenerate || code == -2) continue;  // too far along the axis
      ASSERT_EQ(code, Setting_Ok);
      ++settings;
      Vec3f t = invert_sp(fio::transposed(r.ub)) * uvw;
      bool null = false;
      Unit_Vector(t, null);
      EXPECT_GE(dot(t, r.z1), 0.0f);  // the axis was turned towards the reflection
      EXPECT_TRUE(uvw == axis || uvw == -axis);
      EXPECT_TRUE(vectors_near(Z4_From_Z1(r.z1, om, ch, ph), Z4_From_Detector(r.wave, gamma, nu), vector_tol));
      EXPECT_TRUE(vectors_near(Z4_From_Z1(t, om, ch, ph), {cosd_sp(gamma), -sind_sp(gamma), 0}, 2e-6f));
      float back = 0;
      bool fail = true;
      Psi_From_Angles(uvw, t, om, ch, ph, r.ub, back, fail);
      EXPECT_FALSE(fail);
      EXPECT_TRUE(angles_near(back, psi, 2e-3f));
    }
  }
  EXPECT_GE(settings, 20);
}

TEST(AxisPsi, SignOfTheAxisAndRefusals) {
  const fio::Mat3f ub = fio::Mat3f::from_rows({{{0.2f, 0, 0}, {0, 0.25f, 0}, {0, 0, 0.125f}}});
  const Vec3f z1 = ub * Vec3f{1, 1, 1};
  Vec3f uvw{-1, 0, 0};
  float psi = 0, ch = 0, ph = 0, gamma = 0, om = 0, nu = 0;
  int32_t code = -9;
  Axis_Psi_Setting(1.0f, z1, ub, uvw, psi, ch, ph, gamma, om, nu, code);
  EXPECT_EQ(code, Setting_Ok);
  EXPECT_EQ(uvw, (Vec3f{1, 0, 0}));
  struct Case {
    Vec3f z1, uvw;
    float wave;
    int32_t code;
  } cases[] = {
      {z1, {0, 0, 0}, 1.0f, Setting_Degenerate},           // no axis
      {{0, 0, 0}, {1, 0, 0}, 1.0f, Setting_Zero_Vector},   // no reflection
      {{3, 0, 0}, {1, 0, 0}, 1.0f, Setting_Sine_Beyond_1}, // out of reach
      {{1.2f, 0, 0}, {1, 0, 0}, 1.0f, Setting_Degenerate}, // wave (z1.t) = 1.2 > 1
      {{0.5f, 0.05f, 0}, {1, 0, 0}, 1.0f, -2},             // 2theta below gamma: no elevation
  };
  for (const Case& c : cases) {
    Vec3f u = c.uvw;
    Axis_Psi_Setting(c.wave, c.z1, ub, u, psi, ch, ph, gamma, om, nu, code);
    EXPECT_EQ(code, c.code) << c.z1[0] << " " << c.uvw[0];
  }
}
