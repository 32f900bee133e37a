// Orientation matrices: the Busing-Levy B against cctbx's metric tensors, UB from two
// reflections and from a zone, and the cells of a UB matrix against cctbx with their listing
// (gfortran layout), from tools/gen_diffractometer_fixtures.py.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "murvlib/murv_diffractometer_geometry.h"
#include "murvlib/murv_math_general.h"
#include "diffractometer_test_support.h"

using namespace murv;

namespace {

using namespace diffractometer_test;

// Checks orientation matrices mainly through the product of a matrix's transpose with itself,
// which must give the cell's reciprocal metric tensor whether or not the crystal is rotated. Where
// the rotation matters, the matrix is applied to reflections and the vectors are compared with the
// position expected in the diffractometer frame. The opposite direction, from a UB matrix back to
// cell parameters, is compared with reference numbers and with complete listings. Further cases
// pin the messages of refusals and whether the output matrix is kept or cleared.
Crystal_Cell make_cell(float a, float b, float c, float al, float be, float ga) {
  Crystal_Cell cell;
  set_crystal_cell({a, b, c}, {al, be, ga}, cell);
  return cell;
}

Crystal_Cell cell_of_row(const std::vector<std::string>& r) {
  return make_cell(num(r, 0), num(r, 1), num(r, 2), num(r, 3), num(r, 4), num(r, 5));
}

}  // namespace

TEST(BusingLevy, MatrixOfTheCellAgreesWithCctbxMetric) {
  const auto rows = fixture("diffractometer_cells.tsv");
  // Guards against a fixture that loads short, which would let the loop pass with fewer checks.
  ASSERT_EQ(rows.size(), 8u);
  for (const auto& r : rows) {
    const Crystal_Cell cell = cell_of_row(r);
    fio::Mat3f b;
    BL_B_Matrix(cell, b);
    const fio::Mat3f gstar = mat_at(r, 6), b_ref = mat_at(r, 15);
    // The metric is blind to a rotation of the axes, so the next check against b_ref is the one
    // that fixes the orientation of the frame. The last one ties the result to the matrix already
    // stored in the cell.
    EXPECT_TRUE(matrices_near(fio::transposed(b) * b, gstar, 2e-6f)) << r[0];
    EXPECT_TRUE(matrices_near(b, b_ref, 1e-6f)) << r[0];
    EXPECT_TRUE(matrices_near(b, cell.BL_M, 1e-6f)) << r[0];
  }
}

TEST(OrthonormalFrame, BuildsRightHandedFrameAndRefusesParallelVectors) {
  Vec3f a{2, 0, 0}, b{1, 3, 0};
  fio::Mat3f m;
  bool fail = true;
  // The routine changes its vectors in place: a is normalised, and b loses its part along a before
  // it is normalised, so (1, 3, 0) becomes (0, 3, 0) and then (0, 1, 0).
  Orthonormal_Frame(a, b, m, fail);
  ASSERT_FALSE(fail);
  EXPECT_TRUE(matrices_near(m, fio::Mat3f::identity(), 1e-7f));
  EXPECT_TRUE(vectors_near(a, {1, 0, 0}, 0.0f));
  EXPECT_TRUE(vectors_near(b, {0, 1, 0}, 1e-7f));

  const fio::Mat3f before = fio::Mat3f::from_rows({{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}});
  struct Case {
    Vec3f a, b;
  } bad[] = {{{1, 2, 3}, {-2, -4, -6}}, {{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, 0, 0}}};
  for (const Case& c : bad) {
    // Copies are needed because the routine takes its vectors by reference and can modify them.
    Vec3f x = c.a, y = c.b;
    m = before;
    Orthonormal_Frame(x, y, m, fail);
    EXPECT_TRUE(fail);
    // A refusal must leave the matrix untouched, which the fill of 7 makes visible.
    EXPECT_EQ(m, before);
  }
}

TEST(UBFromTwoReflections, PutsEachReflectionAtItsObservedSetting) {
  // h2 is seen at rotation angle `angle` with gamma = 2theta2; h1 lies exactly along its
  // direction, at angle + psi12 + theta1 - theta2; UB = U.B with U a rotation.
  const auto rows = fixture("diffractometer_cells.tsv");
  const Vec3f pairs[][2] = {{{1, 0, 0}, {0, 1, 0}}, {{1, -1, 2}, {0, 2, 1}}, {{3, 1, 0}, {-1, 0, 2}}};
  const float wave = 1.2f, angle = 37.5f;
  for (const auto& r : rows) {
    const Crystal_Cell cell = cell_of_row(r);
    for (const auto& p : pairs) {
      fio::Mat3f ub;
      bool ok = false;
      std::string msg = "x";
      UB_From_Two_Reflections(wave, cell, p[0], p[1], angle, ub, ok, msg);
      ASSERT_TRUE(ok) << msg;
      // Success replaces the message with a single blank, not an empty string, so callers should
      // test ok and not the message's length.
      EXPECT_EQ(msg, " ");
      // norm_r with the cell's GR gives the reciprocal length d*, so wave x d* / 2 is the sine of
      // theta.
      const float d1 = norm_r(p[0], cell.GR), d2 = norm_r(p[1], cell.GR);
      const float th1 = asind_sp(wave * d1 / 2), th2 = asind_sp(wave * d2 / 2);
      const float psi = acosd_sp(scalar_r(p[0], p[1], cell.GR) / (d1 * d2));
      EXPECT_TRUE(vectors_near(ub * p[1], Z_From_Normal_Beam(wave, 2 * th2, angle, 0.0f), 2e-6f)) << r[0];
      // A reflection seen at setting angle w lies at azimuth w - theta. The azimuths here are
      // angle + psi - th2 for h1 and angle - th2 for h2, so they differ by psi, the angle between
      // the two reciprocal vectors.
      EXPECT_TRUE(vectors_near(ub * p[0], Z_From_Normal_Beam(wave, 2 * th1, angle + psi + th1 - th2, 0.0f), 2e-6f))
          << r[0];
      // The rotation U cancels in this product, so what remains must be the metric of the cell
      // itself.
      EXPECT_TRUE(matrices_near(fio::transposed(ub) * ub, mat_at(r, 6), 2e-6f)) << r[0];
    }
  }
}

TEST(UBFromTwoReflections, RefusesColinearAndUnreachableReflections) {
  const Crystal_Cell cell = make_cell(5, 6, 7, 90, 100, 90);
  // Either reflection alone can cause the refusal: 0 20 0 has d* = 20/6 and a sine of 1.67, while
  // 9 0 0 at wavelength 1.5 reaches 1.37.
  struct Case {
    Vec3f h1, h2;
    float wave;
    const char* message;
  } cases[] = {
      {{1, 0, 0}, {2, 0, 0}, 1.0f, "The two provided reflections are co-linear, no UB-matrix can be calculated"},
      {{1, 0, 0},
       {0, 20, 0},
       1.0f, "A reflection is out of reach at this wavelength (lambda.d*/2 > 1), no UB-matrix can be calculated"},
      {{9, 0, 0},
       {0, 1, 0},
       1.5f, "A reflection is out of reach at this wavelength (lambda.d*/2 > 1), no UB-matrix can be calculated"},
  };
  for (const Case& c : cases) {
    fio::Mat3f ub = fio::Mat3f::identity();
    bool ok = true;
    std::string msg;
    UB_From_Two_Reflections(c.wave, cell, c.h1, c.h2, 10.0f, ub, ok, msg);
    EXPECT_FALSE(ok);
    EXPECT_EQ(msg, c.message);
    EXPECT_EQ(ub, fio::Mat3f::identity());  // not written
  }
  // A zero reflection is not co-linear with another; its frame fails and UB is cleared.
  fio::Mat3f ub = fio::Mat3f::identity();
  bool ok = true;
  std::string msg;
  UB_From_Two_Reflections(1.0f, cell, {0, 0, 0}, {1, 1, 0}, 10.0f, ub, ok, msg);
  EXPECT_FALSE(ok);
  // The message ends in a blank, and the comparison includes it.
  EXPECT_EQ(msg, "Error in the calculation of UB-matrix ");
  EXPECT_EQ(ub, fio::Mat3f{});
}

TEST(UBFromZoneReflection, TakesTheSecondReflectionFromTheZone) {
  const Crystal_Cell cell = make_cell(5.1f, 6.3f, 7.7f, 90, 103, 90);
  const float wave = 0.9f;
  // The second case has a product of 0.005 with the axis and is still accepted, so the zone
  // condition has a tolerance. In the third, 1 x 1 + 1 x (-1) + 0 x 3 = 0 holds exactly.
  struct Case {
    Vec3i axis;
    Vec3f h;
  } cases[] = {{{0, 0, 1}, {1, 0, 0}}, {{0, 0, 1}, {2, 1, 0.005f}}, {{1, 1, 0}, {1, -1, 3}}, {{0, 1, 0}, {0, 0, 2}}};
  for (const Case& c : cases) {
    Zone_Basis zone;
    // Setting the axis is enough: the routine fills in basis_1 and basis_2, which are read back
    // below.
    zone.axis = c.axis;
    fio::Mat3f ub;
    bool ok = false;
    std::string msg;
    UB_From_Zone_Reflection(wave, cell, zone, c.h, 0.0f, ub, ok, msg);
    ASSERT_TRUE(ok) << msg;
    // At angle 0, h lies along d*(cos theta, -sin theta, 0); for h in the zone the zone's
    // vectors stay in the horizontal plane, so the zone axis (a direct-lattice row) is vertical.
    const float d = norm_r(c.h, cell.GR), th = asind_sp(wave * d / 2);
    EXPECT_TRUE(vectors_near(ub * c.h, {d * cosd_sp(th), -d * sind_sp(th), 0}, 2e-6f));
    EXPECT_EQ(zone.axis, c.axis);
    if (c.h[2] == 0.005f) continue;  // within the tolerance, but not in the plane
    const Vec3f b1{float(zone.basis_1[0]), float(zone.basis_1[1]), float(zone.basis_1[2])};
    const Vec3f b2{float(zone.basis_2[0]), float(zone.basis_2[1]), float(zone.basis_2[2])};
    EXPECT_NEAR((ub * b1)[2], 0.0f, 2e-6f);
    EXPECT_NEAR((ub * b2)[2], 0.0f, 2e-6f);
  }
}

TEST(UBFromZoneReflection, RefusesAReflectionOutsideTheZone) {
  const Crystal_Cell cell = make_cell(5, 5, 5, 90, 90, 90);
  Zone_Basis zone;
  zone.axis = {0, 0, 1};
  fio::Mat3f ub = fio::Mat3f::identity();
  bool ok = true;
  std::string msg;
  // The product of 1 0 -1 with the axis 0 0 1 is -1, so the reflection is not in the zone.
  UB_From_Zone_Reflection(1.0f, cell, zone, {1, 0, -1}, 0.0f, ub, ok, msg);
  EXPECT_FALSE(ok);
  // Spacing is part of the comparison: the numbers are printed eight characters wide with three
  // decimals.
  EXPECT_EQ(msg, "The given reflection:    1.000   0.000  -1.000 is not perpendicular to:    0.000   0.000   1.000");
  EXPECT_EQ(ub, fio::Mat3f::identity());
}

TEST(CellFromUB, CellsAgreeWithCctbx) {
  const auto rows = fixture("diffractometer_ub_cells.tsv");
  ASSERT_EQ(rows.size(), 10u);
  for (const auto& r : rows) {
    std::array<float, 6> d{}, rc{};
    // Passing a null stream asks for the numbers without a listing.
    Cell_From_UB(mat_at(r, 0), nullptr, &d, &rc);
    for (std::size_t k = 0; k < 6; ++k) {
      const float dref = std::stof(r[9 + k]), rref = std::stof(r[15 + k]);
      // The tolerance is relative, and ten times tighter for the three lengths than for the three
      // angles.
      EXPECT_NEAR(d[k], dref, (k < 3 ? 2e-6f : 2e-5f) * std::abs(dref)) << r[0] << " direct " << k;
      EXPECT_NEAR(rc[k], rref, (k < 3 ? 2e-6f : 2e-5f) * std::abs(rref)) << r[0] << " reciprocal " << k;
    }
  }
}

TEST(CellFromUB, ListingMatchesReference) {
  // The diagonal matrix can be followed by hand: entries 0.1, 0.2 and 0.25 give edges of 10, 5 and
  // 4 with right angles.
  struct Case {
    const char* golden;
    fio::Mat3f ub;
  } cases[] = {
      {"diffractometer_ub_listing_triclinic.txt",
       fio::Mat3f::from_rows({{{0.0931245f, -0.0412876f, 0.0254310f},
                               {0.0127734f, 0.1186540f, -0.0301277f},
                               {-0.0380215f, 0.0219862f, 0.1642093f}}})},
      {"diffractometer_ub_listing_diagonal.txt", fio::Mat3f::from_rows({{{0.1f, 0, 0}, {0, 0.2f, 0}, {0, 0, 0.25f}}})},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    std::array<float, 6> d{};
    Cell_From_UB(c.ub, &out, &d);
    // The whole text is compared, so a change in spacing, rounding or line ends fails even when
    // the numbers are right.
    EXPECT_EQ(out.str(), murv_test::read_test_data(c.golden)) << c.golden;
  }
}

TEST(CellFromUB, SingularMatrixIsReportedWithoutNumbers) {
  std::ostringstream out;
  // Starting from 1 shows that both arrays are cleared on failure. The matrix has a row of zeros,
  // so its determinant is 0.
  std::array<float, 6> d{1, 1, 1, 1, 1, 1}, rc{1, 1, 1, 1, 1, 1};
  Cell_From_UB(fio::Mat3f::from_rows({{{0.1f, 0.2f, 0}, {0, 0, 0}, {0.3f, 0.6f, 0.1f}}}), &out, &d, &rc);
  EXPECT_EQ(d, (std::array<float, 6>{}));
  EXPECT_EQ(rc, (std::array<float, 6>{}));
  EXPECT_EQ(out.str(),
            "\n => Parameters deduced from the UB matrix \n => The UB matrix is singular: no cell can be deduced from "
            "it\n");
}
