// Molecule records, internal coordinates and the orientation matrix.
#include <gtest/gtest.h>

#include <cmath>

#include "murvlib/murv_molecules.h"

namespace murv {
namespace {

// Checks how molecule records are set up and reset, how a point is placed from distance, angle and
// torsion and measured back, and how the orientation matrix is built from three angles. The helper
// compares vectors component by component within a tolerance, since the geometry is calculated in
// single precision. Exact comparison is kept for cases where the same calculation or a fixed value
// is expected. Placing and measuring are tested against each other as well as against points
// worked out by hand.
void expect_near(const Vec3f& a, const Vec3f& b, float tol = 1e-5f) {
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], tol) << "component " << k + 1;
}

TEST(MoleculeRecord, InitMoleculeResetsAndSizes) {
  Molecule_Record m;
  Init_Molecule(m, 10);
  // Fields and array ends are filled first, so that the second call has old values to remove and
  // longer arrays to shorten.
  m.name = "x";
  m.angle_type = "E";
  m.atom_labels(4) = "C4";
  m.atom_biso(10) = 2.0f;
  Init_Molecule(m, 3);
  EXPECT_EQ(m.atom_count, 3);
  EXPECT_EQ(m.atom_labels.extent(1), 3);
  // This array does not follow the number of atoms: it has ten places although the molecule now
  // has three.
  EXPECT_EQ(m.atom_reserved_list_2.extent(1), 10);
  EXPECT_EQ(m.connectivity.extent(2), 3);
  // Texts are reset to blanks over their full width, six for labels and four for symbols.
  EXPECT_EQ(m.atom_labels(1).view(), "      ");
  EXPECT_EQ(m.atom_symbols(3).view(), "    ");
  EXPECT_EQ(m.atom_biso(3), 0.0f);
  EXPECT_EQ(m.atom_occupancy(1), 0.0f);
  EXPECT_EQ(m.angle_type.view(), " ");
  EXPECT_EQ(m.tls_type.view(), "   ");
  EXPECT_TRUE(m.arrays_fit());
  // Zero and negative counts both give an empty record with its arrays released, and so does a
  // call without a count.
  for (int32_t n : {0, -5}) {
    Init_Molecule(m, n);
    EXPECT_EQ(m.atom_count, 0);
    EXPECT_FALSE(m.atom_coordinates.allocated());
  }
  Init_Molecule(m);
  EXPECT_FALSE(m.connectivity.allocated());
  // A count raised by hand beyond the arrays is seen.
  Init_Molecule(m, 2);
  // The count is a plain field that can be set without touching the arrays; arrays_fit is the
  // check for this before elements are read.
  m.atom_count = 3;
  EXPECT_FALSE(m.arrays_fit());
}

TEST(MoleculeRecord, OtherNamesAreTheSameFields) {
  Molecule_Record m;
  Init_Molecule(m, 2);
  // These functions return references, so a value written through them lands in the field itself.
  m.coord_type() = "Z";
  m.rotation_type() = "E";
  m.has_euler_matrix() = true;
  m.atom_coords()(3, 2) = 7.5f;
  EXPECT_EQ(m.coordinate_type, "Z");
  EXPECT_EQ(m.angle_type, "E");
  EXPECT_TRUE(m.euler_matrix_set);
  EXPECT_EQ(m.atom_coordinates(3, 2), 7.5f);
  const Molecule_Record& c = m;
  // Comparing addresses shows that the const form also refers to the field and does not copy it.
  EXPECT_EQ(&c.atom_coords(), &m.atom_coordinates);
  EXPECT_EQ(c.coord_type(), "Z");
}

TEST(MoleculeRecord, InitErrMolecClears) {
  err_molec.set("Error");
  Init_Err_Molec();
  EXPECT_FALSE(err_molec.failed);
  EXPECT_EQ(err_molec.message.view(), std::string(150, ' '));
}

TEST(InternalCoordinates, PlaceAndMeasure) {
  // A is the origin, B lies on x and C lies above B on the y side. The distance is counted from A
  // and the angle is P-A-B, so an angle of 90 puts the point in the plane x = 0; torsion 0 turns
  // it to the side of C, at (0, 1.5, 0).
  const Vec3f a{0, 0, 0}, b{1, 0, 0}, c{1, 1, 0};
  struct Case {
    float t;
    Vec3f p;
    float back;
  };
  const Case cases[] = {
      {0, {0, 1.5f, 0}, 0}, {180, {0, -1.5f, 0}, 180}, {90, {0, 0, -1.5f}, 90},
      {-90, {0, 0, 1.5f}, -90}, {270, {0, 0, -1.5f}, 90},
  };
  for (const Case& k : cases) {
    Vec3f p{};
    Zmatrix_Coords_To_Point({1.5f, 90, k.t}, p, a, b, c);
    expect_near(p, k.p);
    Vec3f zm{};
    Point_To_Zmatrix_Coords(zm, p, a, b, c);
    EXPECT_NEAR(zm[0], 1.5f, 1e-5f);
    EXPECT_NEAR(zm[1], 90.0f, 1e-3f);
    EXPECT_NEAR(zm[2], k.back, 1e-3f) << k.t;
  }
  // Bond angles of 0 and 180 put the point on the line A-B whatever the torsion.
  Vec3f p{};
  Zmatrix_Coords_To_Point({2, 0, 57}, p, a, b, c);
  expect_near(p, {2, 0, 0});
  Zmatrix_Coords_To_Point({2, 180, -33}, p, a, b, c);
  expect_near(p, {-2, 0, 0});
}

TEST(InternalCoordinates, TransTorsionIsPlus180) {
  const Vec3f a{0, 0, 0}, b{1, 0, 0}, c{1, 1, 0};
  Vec3f zm{};
  Point_To_Zmatrix_Coords(zm, {0, -1, 0}, a, b, c);
  // The point lies exactly opposite C, where +180 and -180 mean the same; the positive sign is the
  // one reported.
  EXPECT_EQ(zm[2], 180.0f);
  // Near -180 but beyond 0.001 the computed torsion stays (single precision resolves about
  // 0.02 degrees there).
  const float t = -179.9f * 3.14159265f / 180;
  // The point is built from the torsion directly; z takes the opposite sign of the sine, in line
  // with the placed points above.
  Point_To_Zmatrix_Coords(zm, {0, std::cos(t), -std::sin(t)}, a, b, c);
  EXPECT_NEAR(zm[2], -179.9f, 0.03f);
  EXPECT_LT(zm[2], 0.0f);
}

TEST(InternalCoordinates, RoundTripOverAngles) {
  const Vec3f a{0.3f, -0.2f, 0.1f}, b{1.7f, 0.4f, -0.3f}, c{2.1f, 1.8f, 0.9f};
  // Bond angles run from 10 to 150 and torsions from -170 to 150, so the loops avoid a straight
  // bond angle, where the torsion is undefined, and the change of sign at 180.
  for (float ang = 10; ang < 180; ang += 35)
    for (float t = -170; t <= 180; t += 40) {
      Vec3f p{}, zm{};
      Zmatrix_Coords_To_Point({1.37f, ang, t}, p, a, b, c);
      Point_To_Zmatrix_Coords(zm, p, a, b, c);
      EXPECT_NEAR(zm[0], 1.37f, 1e-5f);
      EXPECT_NEAR(zm[1], ang, 2e-3f);
      EXPECT_NEAR(zm[2], t, 2e-3f);
    }
}

TEST(EulerRotationMatrix, PolarAndEulerConventions) {
  fio::Mat3f m;
  Euler_Rotation_Matrix("P", 0, 0, 0, m);
  // With all angles zero the polar form gives the identity exactly, while the Euler form is only
  // held to it within rounding.
  EXPECT_EQ(m, fio::Mat3f::identity());
  Euler_Rotation_Matrix("E", 0, 0, 0, m);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(m(i, j), i == j ? 1.0f : 0.0f, 1e-7f);
  Euler_Rotation_Matrix("P", 90, 0, 0, m);
  // The first angle alone turns about z and takes the x axis to the y axis.
  const fio::Mat3f rz90 = fio::Mat3f::from_rows({{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}});
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(m.a[std::size_t(k)], rz90.a[std::size_t(k)], 1e-7f);
  // A lower-case e is the polar convention.
  fio::Mat3f p, e;
  Euler_Rotation_Matrix("e", 10, 20, 30, e);
  Euler_Rotation_Matrix("P", 10, 20, 30, p);
  EXPECT_EQ(e, p);
  // With "E" the matrix is Rz(phi) . Rx(-theta) . Rz(chi).
  Euler_Rotation_Matrix("E", 10, 20, 30, e);
  auto rz = [](float t) {
    const double r = double(t) * 3.141592653589793 / 180;
    return fio::Mat3d::from_rows({{{std::cos(r), -std::sin(r), 0}, {std::sin(r), std::cos(r), 0}, {0, 0, 1}}});
  };
  // The middle rotation takes theta with a minus sign. The reference is worked out in double
  // precision, so the tolerance below covers the rounding of the single-precision result.
  const double r = -20 * 3.141592653589793 / 180;
  const fio::Mat3d rx = fio::Mat3d::from_rows(
      {{{1, 0, 0}, {0, std::cos(r), -std::sin(r)}, {0, std::sin(r), std::cos(r)}}});
  const fio::Mat3d want = rz(10) * rx * rz(30);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(e.a[std::size_t(k)], want.a[std::size_t(k)], 1e-6);
}

}  // namespace
}  // namespace murv
