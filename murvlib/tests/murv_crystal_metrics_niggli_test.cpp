// Niggli reduction against cctbx's Krivy-Gruber reduction (tests/data/cell_niggli_cctbx.txt),
// the transformation matrix to the reduced basis, the front ends and their failures.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/tests/test_support.h"

using namespace murv;

namespace {

struct NiggliCase {
  std::string kind;
  std::array<float, 6> input;
  std::array<double, 6> reduced;
};

std::vector<NiggliCase> niggli_cases() {
  std::ifstream in(murv_test::data_path("cell_niggli_cctbx.txt"));
  std::vector<NiggliCase> out;
  std::string line;
  std::vector<std::string> data;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') data.push_back(line);
  for (std::size_t k = 0; k + 1 < data.size(); k += 2) {
    NiggliCase c;
    std::istringstream a(data[k]), b(data[k + 1]);
    a >> c.kind;
    for (float& x : c.input) a >> x;
    for (double& x : c.reduced) b >> x;
    out.push_back(c);
  }
  return out;
}

// Agreement of a reduced cell with the reference. On the boundary of the reduced domain (an
// angle within the tolerance of 90 degrees) the all-acute and the all-non-acute forms
// describe the same lattice and differ by the sign of one basis vector, so there only the
// lengths and the magnitudes of the cosines are compared; elsewhere the angles themselves.
void expect_reduced(const Vec3f& len, const Vec3f& ang, const NiggliCase& c, const std::string& tag) {
  const bool boundary = c.kind != "random";
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(len[i], c.reduced[i], 2e-4 * c.reduced[i]) << tag;
    if (boundary)
      EXPECT_NEAR(std::fabs(std::cos(double(ang[i]) * M_PI / 180)), std::fabs(std::cos(c.reduced[3 + i] * M_PI / 180)),
                  3e-4)
          << tag;
    else
      EXPECT_NEAR(ang[i], c.reduced[3 + i], 0.02) << tag;
  }
  // All three angles acute, or none.
  const int acute = int(ang[0] < 90.0f) + int(ang[1] < 90.0f) + int(ang[2] < 90.0f);
  EXPECT_TRUE(acute == 0 || acute == 3) << tag;
}

fio::Mat3f rows(std::array<std::array<float, 3>, 3> r) { return fio::Mat3f::from_rows(r); }

class NiggliTest : public ::testing::Test {
 protected:
  void SetUp() override { crystal_metrics_state.reset(); }
};

}  // namespace

TEST_F(NiggliTest, AgreesWithCctbxForRandomAndNearlyDegenerateCells) {
  const auto cases = niggli_cases();
  ASSERT_GE(cases.size(), 50u);
  for (const auto& c : cases) {
    std::ostringstream tag;
    tag << c.kind;
    for (float x : c.input) tag << " " << x;
    std::array<float, 6> v = c.input;
    Crystal_Cell reduced;
    niggli_cell_abc(v, nullptr, &reduced);
    ASSERT_FALSE(crys_error.failed) << tag.str() << crys_error.text();
    expect_reduced({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, c, tag.str());
    expect_reduced(reduced.cell_len, reduced.cell_ang, c, tag.str());
    // The same lattice through the cell record and through basis vectors.
    Crystal_Cell cell, by_type;
    set_crystal_cell({c.input[0], c.input[1], c.input[2]}, {c.input[3], c.input[4], c.input[5]}, cell);
    niggli_cell_type(cell, nullptr, &by_type);
    ASSERT_FALSE(crys_error.failed) << tag.str();
    const fio::Mat3f& m = cell.Cr_Orth_cel;
    Crystal_Cell by_vect;
    niggli_cell_vect({m(1, 1), m(2, 1), m(3, 1)}, {m(1, 2), m(2, 2), m(3, 2)}, {m(1, 3), m(2, 3), m(3, 3)}, nullptr,
                     &by_vect);
    ASSERT_FALSE(crys_error.failed) << tag.str();
    expect_reduced(by_type.cell_len, by_type.cell_ang, c, tag.str());
    expect_reduced(by_vect.cell_len, by_vect.cell_ang, c, tag.str());
  }
}

TEST_F(NiggliTest, TransformationMatrixTakesTheInputToTheReducedCell) {
  // Where a matrix with entries in -2..2 exists it reproduces the reduced cell; otherwise the
  // reduction says so instead of returning an unrelated matrix.
  int found = 0;
  for (const auto& c : niggli_cases()) {
    std::array<float, 6> v = c.input;
    Crystal_Cell reduced;
    fio::Mat3f trans = rows({{{9, 9, 9}, {9, 9, 9}, {9, 9, 9}}});
    niggli_cell_abc(v, nullptr, &reduced, &trans);
    if (crys_error.failed) {
      EXPECT_EQ(crys_error.text(), " No matrix with elements in -2..2 transforms the cell into its Niggli cell!");
      EXPECT_EQ(trans(1, 1), 9.0f);
      EXPECT_EQ(v, c.input);
      continue;
    }
    ++found;
    Crystal_Cell in, out;
    set_crystal_cell({c.input[0], c.input[1], c.input[2]}, {c.input[3], c.input[4], c.input[5]}, in);
    change_setting_cell(in, trans, out);
    float sum = 0;
    for (int i = 0; i < 3; ++i)
      sum += std::fabs(out.cell_len[i] - reduced.cell_len[i]) + std::fabs(out.cell_ang[i] - reduced.cell_ang[i]);
    EXPECT_LT(sum, 0.3f);
    float det = trans(1, 1) * (trans(2, 2) * trans(3, 3) - trans(3, 2) * trans(2, 3)) +
                trans(2, 1) * (trans(3, 2) * trans(1, 3) - trans(3, 3) * trans(1, 2)) +
                trans(3, 1) * (trans(2, 3) * trans(1, 2) - trans(2, 2) * trans(1, 3));
    EXPECT_EQ(det, 1.0f);
  }
  EXPECT_GE(found, 20);
}

TEST_F(NiggliTest, OrthorhombicExamples) {
  // Already reduced: the first matching matrix of the enumeration, diag(-1, -1, 1).
  std::array<float, 6> v{3, 4, 5, 90, 90, 90};
  Crystal_Cell reduced;
  fio::Mat3f trans;
  Niggli_Point point;
  niggli_cell_abc(v, &point, &reduced, &trans);
  ASSERT_FALSE(crys_error.failed);
  EXPECT_EQ(trans, rows({{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], 3.0f + float(i), 1e-6);

  // 5, 4, 3 reduces to 3, 4, 5.
  float a = 5, b = 4, c = 3, al = 90, be = 90, ga = 90;
  niggli_cell_params(a, b, c, al, be, ga, &point, nullptr, &trans);
  ASSERT_FALSE(crys_error.failed);
  EXPECT_NEAR(a, 3.0f, 1e-6);
  EXPECT_NEAR(b, 4.0f, 1e-6);
  EXPECT_NEAR(c, 5.0f, 1e-6);
  const float want_point[5] = {0.36f, 0.64f, 0, 0, 0};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(point[i], want_point[i], 1e-6);
  EXPECT_EQ(trans, rows({{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}}));

  // With reduced_cell given the six arguments stay as they were.
  a = 5, b = 4, c = 3;
  niggli_cell_params(a, b, c, al, be, ga, nullptr, &reduced);
  EXPECT_EQ(a, 5.0f);
  EXPECT_EQ(c, 3.0f);
  EXPECT_NEAR(reduced.cell_len[0], 3.0f, 1e-6);

  // A value within the tolerance of zero counts as zero: the all-non-acute form.
  std::array<float, 6> near{3, 4, 5, 90, 90, 89.99999f};
  niggli_cell_abc(near, nullptr, &reduced);
  EXPECT_GE(near[5], 90.0f);

  // The worker gives no matrix without the reduced cell.
  Niggli_Mat nm{25, 0, 16, 0, 9, 0};
  fio::Mat3f untouched = rows({{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}});
  EXPECT_TRUE(Niggli_Cell_NiggliMat(nm, nullptr, nullptr, &untouched));
  EXPECT_EQ(untouched(2, 2), 7.0f);
  EXPECT_EQ(nm[0], 9.0f);
  EXPECT_EQ(nm[4], 25.0f);
  // Nor does it build the input cell for a search it will not run: a metric with a zero
  // length, which no cell can be built from, converges without a stale cell error.
  Niggli_Mat flat{0, 0, 1, 0, 1, 0};
  EXPECT_TRUE(Niggli_Cell_NiggliMat(flat, nullptr, nullptr, &untouched));
  EXPECT_FALSE(crys_error.failed) << crys_error.text();
  EXPECT_EQ(untouched(1, 1), 7.0f);
  // With the reduced cell asked for, the cell builder's refusal is the reduction's failure.
  EXPECT_FALSE(Niggli_Cell_NiggliMat(flat, nullptr, &reduced, &untouched));
  EXPECT_EQ(crys_error.text(), " Bad cell parameters");
  EXPECT_EQ(untouched(1, 1), 7.0f);
}

TEST_F(NiggliTest, FrontEndFailures) {
  // Angles: each one plus 1 degree must not exceed the sum of the other two.
  float a = 4, b = 5, c = 6, al = 60, be = 60, ga = 121;
  niggli_cell_params(a, b, c, al, be, ga);
  EXPECT_EQ(crys_error.text(), " The provided angles cannot set a unit cell!");
  EXPECT_EQ(ga, 121.0f);
  ga = 119;
  niggli_cell_params(a, b, c, al, be, ga);
  EXPECT_FALSE(crys_error.failed);

  // Dependent and very short vectors.
  Crystal_Cell reduced;
  reduced.Vol_cel = -7;
  niggli_cell_vect({1, 0, 0}, {0, 1, 0}, {1, 1, 0}, nullptr, &reduced);
  EXPECT_EQ(crys_error.text(), " The three input vectors are nor linearly independent!");
  niggli_cell_vect({0.01f, 0, 0}, {0, 0.1f, 0}, {0, 0, 0.05f}, nullptr, &reduced);
  EXPECT_TRUE(crys_error.failed);
  EXPECT_EQ(reduced.Vol_cel, -7.0f);

  // A reduced basis beyond -2..2 of the input basis (b + 3a): the reduction succeeds, the
  // matrix search reports that it found none.
  fio::Mat3f trans = fio::Mat3f::identity();
  trans(1, 1) = 5;
  niggli_cell_vect({3, 0, 0}, {9, 4, 0}, {0, 0, 5}, nullptr, &reduced, &trans);
  EXPECT_TRUE(crys_error.failed);
  EXPECT_EQ(trans(1, 1), 5.0f);
  EXPECT_EQ(reduced.Vol_cel, -7.0f);
  niggli_cell_vect({3, 0, 0}, {9, 4, 0}, {0, 0, 5}, nullptr, &reduced);
  EXPECT_FALSE(crys_error.failed);
  EXPECT_NEAR(reduced.cell_len[0], 3.0f, 1e-5);
  EXPECT_NEAR(reduced.cell_len[1], 4.0f, 1e-5);

  // A metric that is not positive definite never settles: the iteration limit is reported.
  Niggli_Mat bad{1, -1.5f, 1, -1.5f, 1, -1.5f};
  EXPECT_FALSE(Niggli_Cell_NiggliMat(bad));
  EXPECT_EQ(crys_error.text(), " The limit of iterations in Niggli_Cell_NiggliMat has been reached!");
}

TEST_F(NiggliTest, StaleErrorDoesNotHideResults) {
  for (int front = 0; front < 2; ++front) {
    crys_error.set(" an earlier failure");
    Crystal_Cell reduced;
    reduced.Vol_cel = -1;
    if (front == 0) {
      std::array<float, 6> v{5, 4, 3, 90, 90, 90};
      niggli_cell_abc(v, nullptr, &reduced);
      EXPECT_NEAR(v[0], 3.0f, 1e-6);
    } else {
      niggli_cell_vect({5, 0, 0}, {0, 4, 0}, {0, 0, 3}, nullptr, &reduced);
    }
    EXPECT_FALSE(crys_error.failed);
    EXPECT_NEAR(reduced.Vol_cel, 60.0f, 1e-4);
    EXPECT_NEAR(reduced.cell_len[0], 3.0f, 1e-6);
  }
}
