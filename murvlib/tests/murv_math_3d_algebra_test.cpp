// Products, determinants, inverses, rotations, polyhedra, coordinate conversions and the
// Jacobi diagonalisation of the 3-D algebra; volumes and eigenvalues against SciPy/NumPy.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "murvlib/murv_math_3d.h"
#include "murvlib/tests/test_support.h"

using namespace murv;

namespace {

class Math3d : public ::testing::Test {
 protected:
  void SetUp() override { math_3d_state.reset(); }
  void TearDown() override { math_3d_state.reset(); }
};


}  // namespace

// Code outside the library's namespace reaches the vector algebra by argument-dependent
// lookup, without using-declarations.
namespace outside {
constexpr murv::Vec3f combine(const murv::Vec3f& a, const murv::Vec3f& b) { return 2.0f * a - b + a * 0.5f; }
constexpr float project(const murv::Vec3f& a, const murv::Vec3f& b) { return dot(a, cross(a, b)) + dot(a, b); }
}  // namespace outside

// The vector is laid out and converts like the std::array it is: three contiguous
// components, a std::array accepted where a vector is expected and the other way round;
// another component type converts only when asked.
static_assert(sizeof(Vec3f) == 3 * sizeof(float) && std::is_trivially_copyable_v<Vec3f> &&
              std::is_standard_layout_v<Vec3f>);
static_assert(std::is_convertible_v<std::array<float, 3>, Vec3f> && std::is_convertible_v<Vec3f, std::array<float, 3>>);
static_assert(!std::is_convertible_v<Vec3i, Vec3f> && std::is_constructible_v<Vec3f, Vec3i>);
static_assert(outside::combine(Vec3f{2, 4, 6}, Vec3f{1, 1, 1}) == Vec3f{4, 9, 14});
static_assert(outside::project(Vec3f{1, 2, 3}, Vec3f{4, 5, 6}) == 32.0f);

// The products sum their three terms first to last: with 1e8, 1, -1e8 the 1 is lost to
// rounding when it is added second, and kept in any other order.
TEST_F(Math3d, ValueTypeProductsSumInColumnOrder) {
  const Vec3f v{1.0e8f, 1.0f, -1.0e8f};
  const fio::Mat3f ones = fio::Mat3f::from_rows({{{1, 1, 1}, {0, 1, 0}, {2, 0, 0}}});
  EXPECT_EQ(ones * v, (Vec3f{0.0f, 1.0f, 2.0e8f}));
  EXPECT_EQ((dot(Vec3f{1, 1, 1}, v)), 0.0f);
  EXPECT_EQ((dot(Vec3f{1, 1, 1}, Vec3f{1.0f, 1.0e8f, -1.0e8f})), 0.0f);
  // An integer rotation times a real translation gives float(r) * t term by term.
  const fio::Mat3i r = fio::Mat3i::from_rows({{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}});
  EXPECT_EQ((r * Vec3f{0.25f, 0.5f, 1.0f / 3.0f}), (Vec3f{-0.5f, -0.25f, 1.0f / 3.0f}));
  EXPECT_EQ((r * Vec3i{1, 2, 3}), (Vec3i{-2, -1, 3}));

  // Matrix products: element (i, j) is row i of a times column j of b, in that order.
  const fio::Mat3f b = fio::Mat3f::from_rows({{{1.0e8f, 0, 0}, {1, 1, 0}, {-1.0e8f, 0, 1}}});
  const fio::Mat3f ab = ones * b;
  EXPECT_EQ(ab(1, 1), 0.0f);
  EXPECT_EQ(ab(2, 1), 1.0f);
  EXPECT_EQ(ab(3, 1), 2.0e8f);
  EXPECT_EQ(ab(1, 3), 1.0f);
  EXPECT_EQ(r * r * r, fio::Mat3i::identity());
  EXPECT_EQ(transposed(r), (fio::Mat3i::from_rows({{{0, 1, 0}, {-1, -1, 0}, {0, 0, 1}}})));
  EXPECT_EQ(r + transposed(r), (fio::Mat3i::from_rows({{{0, 0, 0}, {0, -2, 0}, {0, 0, 2}}})));
  EXPECT_EQ(r - r, fio::Mat3i{});
  EXPECT_EQ(-r + r, fio::Mat3i{});
  EXPECT_EQ((Vec3f{1, 2, 3} + Vec3f{0.5f, 0, -3}), (Vec3f{1.5f, 2, 0}));
  EXPECT_EQ((Vec3f{1, 2, 3} - Vec3f{1, 1, 1}), (Vec3f{0, 1, 2}));
  EXPECT_EQ((2.0f * Vec3f{1, 2, 3}), (Vec3f{2, 4, 6}));
  EXPECT_EQ((-Vec3i{1, -2, 0}), (Vec3i{-1, 2, 0}));

  // A row vector times a matrix sums down column j in row order: v . transposed(m) is m . v.
  EXPECT_EQ(v * transposed(ones), ones * v);
  EXPECT_EQ((Vec3i{1, 2, 3} * r), (Vec3i{2, -3, 3}));
  // Compound assignment, component by component.
  Vec3f acc{1.0e8f, 1.0f, 0.5f};
  acc += Vec3f{-1.0e8f, 1.0f, 0.25f};
  acc -= Vec3f{0, 1, 0};
  acc *= 4.0f;
  acc /= 2.0f;
  EXPECT_EQ(acc, (Vec3f{0.0f, 2.0f, 1.5f}));
  EXPECT_EQ((Vec3f{3, 6, 9} / 3.0f), (Vec3f{1, 2, 3}));
  EXPECT_EQ(cross(Vec3f{1, 0, 0}, Vec3f{0, 1, 0}), (Vec3f{0, 0, 1}));

  // Rows and columns in and out.
  const fio::Mat3f c = fio::Mat3f::from_columns({1, 2, 3}, {4, 5, 6}, {7, 8, 9});
  EXPECT_EQ(c, transposed(fio::Mat3f::from_rows({{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}})));
  EXPECT_EQ(c.column(2), (Vec3f{4, 5, 6}));
  EXPECT_EQ(c.row(2), (Vec3f{2, 5, 8}));
  fio::Mat3f d = c;
  d.set_column(1, Vec3f{});
  d.set_row(3, {1, 1, 1});
  EXPECT_EQ(d, (fio::Mat3f::from_rows({{{0, 4, 7}, {0, 5, 8}, {1, 1, 1}}})));
  EXPECT_EQ(c * 2.0f, c + c);
  EXPECT_EQ(2.0f * c / 2.0f, c);

  // Plain arrays: converted, unpacked, and combined under the library's names.
  const std::array<float, 3> plain{1, 2, 3};
  const Vec3f p = plain;
  const std::array<float, 3> twice = p + plain;
  EXPECT_EQ(twice, (std::array<float, 3>{2, 4, 6}));
  const auto [px, py, pz] = p;
  EXPECT_EQ(px + py + pz, 6.0f);
  EXPECT_EQ(murv::dot(plain, plain), 14.0f);
  EXPECT_EQ(plain + plain, twice);
  EXPECT_EQ(Vec3f(Vec3i{1, -2, 3}), (Vec3f{1, -2, 3}));
}

TEST_F(Math3d, ProductsAndCrossMatrices) {
  EXPECT_EQ(cross_product_in({1, 0, 0}, {0, 1, 0}), (Vec3i{0, 0, 1}));
  EXPECT_EQ(cross_product_sp({1, 2, 3}, {4, 5, 6}), (Vec3f{-3, 6, -3}));
  EXPECT_EQ(cross_product_dp({0, 0, 1}, {1, 0, 0}), (Vec3d{0, 1, 0}));
  // Complex members take no conjugate: i e1 x e2 = i e3.
  const std::complex<float> I(0, 1);
  Vec3cf c = cross_product_cmpl_sp({I, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
  EXPECT_EQ(c[2], I);
  Vec3cd cd = cross_product_cmpl_dp({std::complex<double>(0, 1), 0.0, 0.0}, {0.0, std::complex<double>(0, 1), 0.0});
  EXPECT_EQ(cd[2], std::complex<double>(-1, 0));

  // mat_cross(v) . u = u x v, for each member.
  const Vec3f u{0.3f, -1.2f, 2.0f}, v{1.5f, 0.25f, -0.75f};
  fio::Mat3f m = mat_cross_sp(v);
  Vec3f mu{};
  for (int i = 1; i <= 3; ++i) mu[std::size_t(i - 1)] = m(i, 1) * u[0] + m(i, 2) * u[1] + m(i, 3) * u[2];
  Vec3f uv = cross_product_sp(u, v);
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(mu[std::size_t(k)], uv[std::size_t(k)]);
  fio::Mat3i mi = mat_cross_in({1, 2, 3});
  EXPECT_EQ(mi, fio::Mat3i::from_rows({{{0, 3, -2}, {-3, 0, 1}, {2, -1, 0}}}));
  EXPECT_EQ(mat_cross_dp({1, 2, 3})(1, 2), 3.0);
  // Integer members wrap at the ends of the range instead of overflowing.
  const int32_t lo = std::numeric_limits<int32_t>::min();
  EXPECT_EQ(cross_product_in({lo, lo, 1}, {lo, 1, lo})[2], int32_t(uint32_t(uint64_t(int64_t(lo) - int64_t(lo) * lo))));
  EXPECT_EQ(mat_cross_in({lo, 0, 0})(2, 3), lo);
  EXPECT_EQ(tensor_product_in({lo, 1, 1}, {2, 1, 1})(1, 1), 0);

  fio::Mat3f t = tensor_product_sp({1, 2, 3}, {4, 5, 6});
  EXPECT_EQ(t(2, 3), 12.0f);
  EXPECT_EQ(t(3, 1), 12.0f);
  EXPECT_EQ(tensor_product_in({1, 2, 3}, {4, 5, 6})(1, 3), 6);
  EXPECT_EQ(tensor_product_cmpl_sp({I, 0.0f, 0.0f}, {I, 0.0f, 0.0f})(1, 1), std::complex<float>(-1, 0));
}

TEST_F(Math3d, DeterminantsAndInverses) {
  const fio::Mat3i wi = fio::Mat3i::from_rows({{{2, -1, 0}, {1, 3, 4}, {0, 5, -2}}});
  EXPECT_EQ(determ_a_i(wi), 2 * (3 * -2 - 4 * 5) + 1 * (-1 * -2 - 0 * 5) * -1 + 0);
  EXPECT_EQ(determ_a_i(wi), -54);
  EXPECT_EQ(determ_v_i({2, -1, 0}, {1, 3, 4}, {0, 5, -2}), -54);
  fio::Mat3f wf;
  for (std::size_t k = 0; k < 9; ++k) wf.a[k] = float(wi.a[k]);
  EXPECT_FLOAT_EQ(determ_a_r(wf), -54.0f);
  EXPECT_FLOAT_EQ(determ_v_r({1, 0, 0}, {0, 2, 0}, {0, 0, 3}), 6.0f);

  const fio::Mat3f a = fio::Mat3f::from_rows({{{4, 1, 0.5f}, {-2, 3, 1}, {0.25f, 0, 2}}});
  for (const fio::Mat3f& b : {invert_sp(a)}) {
    fio::Mat3f p = a * b;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_NEAR(p(i, j), i == j ? 1.0f : 0.0f, 1e-6f);
  }
  fio::Mat3d ad;
  for (std::size_t k = 0; k < 9; ++k) ad.a[k] = double(a.a[k]);
  fio::Mat3d bd = invert_dp(ad);
  EXPECT_NEAR(bd(1, 1) * ad(1, 1) + bd(1, 2) * ad(2, 1) + bd(1, 3) * ad(3, 1), 1.0, 1e-14);

  fio::Mat3f b;
  int32_t ierr = -1;
  matrix_inverse(a, b, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_FALSE(math_3d_state.error.failed);
  EXPECT_NEAR((a * b)(2, 2), 1.0f, 1e-6f);

  // Singular: invert_sp gives zeros silently, matrix_inverse the adjugate with the report.
  const fio::Mat3f sing = fio::Mat3f::from_rows({{{1, 2, 3}, {2, 4, 6}, {1, 0, 1}}});
  EXPECT_EQ(invert_sp(sing), fio::Mat3f{});
  EXPECT_FALSE(math_3d_state.error.failed);
  matrix_inverse(sing, b, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_TRUE(math_3d_state.error.failed);
  EXPECT_EQ(math_3d_state.error.text(), "Singular Matrix: inversion imposible");
  EXPECT_EQ(b(1, 1), 4.0f * 1.0f - 6.0f * 0.0f);  // cofactor C(1,1), undivided
  matrix_inverse(fio::Mat3f{}, b, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(b, fio::Mat3f{});
  EXPECT_EQ(math_3d_state.error.message.size(), 150u);
}

TEST_F(Math3d, RotationsLengthsAndPlanes) {
  Vec3f r = rotate_oz({1, 0, 0}, 90.0f);
  EXPECT_NEAR(r[0], 0.0f, 1e-7f);
  EXPECT_NEAR(r[1], 1.0f, 1e-7f);
  r = rotate_ox({0, 1, 0}, 90.0f);
  EXPECT_NEAR(r[2], 1.0f, 1e-7f);
  r = rotate_oy({0, 0, 1}, 90.0f);
  EXPECT_NEAR(r[0], 1.0f, 1e-7f);
  r = rotate_oy({1, 2, 3}, -30.0f);
  EXPECT_NEAR(r[0] * r[0] + r[1] * r[1] + r[2] * r[2], 14.0f, 1e-5f);
  EXPECT_EQ(r[1], 2.0f);

  EXPECT_FLOAT_EQ(veclength(fio::Mat3f::from_rows({{{2, 0, 0}, {0, 3, 0}, {0, 0, 1}}}), {1, 1, 0}), std::sqrt(13.0f));

  float a, b, c, d;
  get_plane_from_points({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, a, b, c, d);
  EXPECT_EQ((std::array<float, 4>{a, b, c, d}), (std::array<float, 4>{1, 1, 1, -1}));
  get_plane_from_points({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, a, b, c, d);
  EXPECT_EQ((std::array<float, 4>{a, b, c, d}), (std::array<float, 4>{0, 0, 0, 0}));
}

// Polyhedra written by tools/geom_fixtures.py with ConvexHull volumes.
TEST_F(Math3d, PolyhedronVolumesAgreeWithConvexHull) {
  std::ifstream in(murv_test::data_path("geom_hull_volumes.txt"));
  ASSERT_TRUE(in) << "fixture missing";
  std::string line;
  std::getline(in, line);
  int count = 0;
  std::string name;
  int nv;
  float vol;
  Vec3f cent;
  while (in >> name >> nv >> vol >> cent[0] >> cent[1] >> cent[2]) {
    std::vector<Vec3f> v(static_cast<std::size_t>(nv));
    for (auto& p : v) in >> p[0] >> p[1] >> p[2];
    EXPECT_NEAR(polyhedron_volume(nv, v, cent), vol, 2e-5f * std::max(1.0f, vol)) << name;
    EXPECT_FALSE(math_3d_state.error.failed) << name;
    ++count;
  }
  EXPECT_EQ(count, 9);

  // Fewer than four vertices, and more vertices claimed than given.
  std::vector<Vec3f> tri = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  EXPECT_EQ(polyhedron_volume(3, tri, {0.3f, 0.3f, 0}), 0.0f);
  EXPECT_EQ(math_3d_state.error.text(), "The number of vertices for polyhedron volume is less than 4");
  EXPECT_EQ(polyhedron_volume(5, tri, {0.3f, 0.3f, 0}), 0.0f);
  EXPECT_TRUE(math_3d_state.error.failed);
}

// A polyhedron with three collinear vertices (edge midpoints of a square pyramid): the
// degenerate triangles carry no pyramid instead of spoiling the sum.
TEST_F(Math3d, PolyhedronVolumeWithCollinearVertices) {
  std::vector<Vec3f> v = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 3}, {1, 0, 0}};
  float vol = polyhedron_volume(6, v, {1, 1, 0.75f});
  EXPECT_FALSE(std::isnan(vol));
  EXPECT_GT(vol, 0.0f);
}

TEST_F(Math3d, CentroidOfCircleAndSphere) {
  Vec3f cent, bary;
  std::vector<Vec3f> p = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
  get_centroid_coord(3, p, cent, bary);
  ASSERT_FALSE(math_3d_state.error.failed) << math_3d_state.error.text();
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(cent[std::size_t(k)], 0.0f, 1e-6f);
  EXPECT_NEAR(bary[1], 1.0f / 3.0f, 1e-7f);

  // Points on a sphere of centre (1, -2, 0.5) and radius 1.5.
  std::vector<Vec3f> s;
  for (int i = 0; i < 7; ++i) {
    float th = 0.3f + 0.4f * float(i), ph = 1.1f * float(i);
    s.push_back({1.0f + 1.5f * std::sin(th) * std::cos(ph), -2.0f + 1.5f * std::sin(th) * std::sin(ph),
                 0.5f + 1.5f * std::cos(th)});
  }
  get_centroid_coord(7, s, cent, bary);
  ASSERT_FALSE(math_3d_state.error.failed) << math_3d_state.error.text();
  EXPECT_NEAR(cent[0], 1.0f, 1e-4f);
  EXPECT_NEAR(cent[1], -2.0f, 1e-4f);
  EXPECT_NEAR(cent[2], 0.5f, 1e-4f);

  struct Case {
    std::vector<Vec3f> pts;
    const char* message;
  };
  const Case cases[] = {
      {{{0, 0, 0}, {1, 0, 0}}, "Centroid calculation needs 3 vertives as minimum"},
      {{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, "Imposible to define a Plane with the three given points"},
      // A plane is defined (the third point is far away), but the first two points coincide.
      {{{0, 0, 0}, {5e-5f, 0, 0}, {0, 1e4f, 0}}, "Check your points! Seems that two of them are equal"},
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, "Determinant is singular to calculate Centroid point"},
  };
  for (const Case& c : cases) {
    get_centroid_coord(int32_t(c.pts.size()), c.pts, cent, bary);
    EXPECT_EQ(math_3d_state.error.text(), c.message);
    EXPECT_EQ(cent, (Vec3f{0, 0, 0}));
    EXPECT_EQ(bary, (Vec3f{0, 0, 0}));
  }
}

TEST_F(Math3d, CylindricalAndSphericalCoordinates) {
  float r, th, ph, z;
  struct Sph {
    Vec3f x;
    const char* mode;
    float r, theta, phi;
  };
  const float pi = 3.14159265f;
  const Sph cases[] = {
      {{0, 0, 0}, "", 0, 0, 0},
      {{0, 0, -2}, "", 2, pi, 0},
      {{0, 0, -2}, "D", 2, 180, 0},
      {{1e-6f, 0, 1}, "", 1, 1e-6f, 0},
      {{1, 1, 0}, "d", std::sqrt(2.0f), 90, 45},
      {{0, -3, 4}, "x", 5, std::acos(0.8f), -pi / 2},
  };
  for (const Sph& c : cases) {
    get_spheric_coord_sp(c.x, r, th, ph, c.mode);
    EXPECT_FLOAT_EQ(r, c.r);
    EXPECT_NEAR(th, c.theta, 2e-6f * std::max(1.0f, c.theta));
    EXPECT_NEAR(ph, c.phi, 2e-6f * std::max(1.0f, std::abs(c.phi)));
    double rd, thd, phd;
    get_spheric_coord_dp({c.x[0], c.x[1], c.x[2]}, rd, thd, phd, c.mode);
    EXPECT_NEAR(thd, double(c.theta), 2e-6 * double(std::max(1.0f, c.theta)));
  }
  // Round trips.
  Vec3f xo;
  get_cart_from_spher_sp(2.0f, 60.0f, 30.0f, xo, "D");
  get_spheric_coord_sp(xo, r, th, ph, "D");
  EXPECT_NEAR(th, 60.0f, 1e-4f);
  EXPECT_NEAR(ph, 30.0f, 1e-4f);
  Vec3d xd;
  get_cart_from_spher_dp(1.0, 0.5, 2.0, xd);
  EXPECT_NEAR(xd[2], std::cos(0.5), 1e-15);

  get_cylindr_coord_sp({1e-6f, -1e-6f, 5}, r, ph, z);
  EXPECT_EQ(ph, 0.0f);
  EXPECT_EQ(z, 5.0f);
  get_cylindr_coord_sp({0, -1, 0}, r, ph, z, "D");
  EXPECT_FLOAT_EQ(ph, -90.0f);
  get_cylindr_coord_sp({0, -1, 0}, r, ph, z);
  EXPECT_FLOAT_EQ(ph, -pi / 2);
  get_cart_from_cylin_sp(2.0f, 90.0f, -1.0f, xo, "D");
  EXPECT_NEAR(xo[0], 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(xo[1], 2.0f);
  double rhod, phd, zd;
  get_cylindr_coord_dp({-1, 0, 2}, rhod, phd, zd, "D");
  EXPECT_DOUBLE_EQ(phd, 180.0);
  get_cart_from_cylin_dp(1.0, 3.141592653589793, 0.0, xd);
  EXPECT_DOUBLE_EQ(xd[0], -1.0);

  set_eps(0.1f);
  get_cylindr_coord_sp({0.05f, 0.05f, 0}, r, ph, z);
  EXPECT_EQ(ph, 0.0f);
  set_eps_default();
  EXPECT_EQ(math_3d_state.eps3d, 1e-5f);
  get_cylindr_coord_sp({0.05f, 0.05f, 0}, r, ph, z);
  EXPECT_FLOAT_EQ(ph, pi / 4);
}

// Eigenvalues of the matrices in tools/geom_fixtures.py against numpy.linalg.eigh, and the
// reconstruction a = c diag(v) c^T.
TEST_F(Math3d, DiagonalisationAgreesWithEigh) {
  std::ifstream in(murv_test::data_path("geom_eigen3.txt"));
  ASSERT_TRUE(in) << "fixture missing";
  std::string line;
  std::getline(in, line);
  int count = 0;
  while (std::getline(in, line)) {
    std::istringstream ss(line);
    float u[6], w[3];
    for (float& x : u) ss >> x;
    for (float& x : w) ss >> x;
    fio::Mat3f a = fio::Mat3f::from_rows({{{u[0], u[1], u[2]}, {u[1], u[3], u[4]}, {u[2], u[4], u[5]}}});
    Vec3f v;
    fio::Mat3f c;
    matrix_diageigen(a, v, c);
    ASSERT_FALSE(math_3d_state.error.failed) << line;
    Vec3f sorted = v;
    std::sort(sorted.begin(), sorted.end());
    const float scale = std::max({std::abs(w[0]), std::abs(w[2]), 1.0f});
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(sorted[std::size_t(k)], w[k], 2e-5f * scale) << line;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        float s = 0;
        for (int k = 1; k <= 3; ++k) s += c(i, k) * v[std::size_t(k - 1)] * c(j, k);
        EXPECT_NEAR(s, a(i, j), 3e-5f * scale) << line;
      }
    ++count;
  }
  EXPECT_EQ(count, 10);
}

TEST_F(Math3d, DiagonalisationEdgeCases) {
  Vec3f v;
  fio::Mat3f c;
  // Distinct diagonal: unchanged, identity vectors.
  matrix_diageigen(fio::Mat3f::from_rows({{{3, 0, 0}, {0, -1, 0}, {0, 0, 0.5f}}}), v, c);
  EXPECT_EQ(v, (Vec3f{3, -1, 0.5f}));
  EXPECT_EQ(c, fio::Mat3f::identity());
  // Two equal diagonal elements: the degenerate pair is turned by 45 degrees.
  matrix_diageigen(fio::Mat3f::from_rows({{{2, 0, 0}, {0, 2, 0}, {0, 0, 5}}}), v, c);
  EXPECT_FALSE(math_3d_state.error.failed);
  EXPECT_FLOAT_EQ(c(1, 1), 0.70710677f);
  EXPECT_FLOAT_EQ(c(2, 2), -0.70710677f);
  EXPECT_FLOAT_EQ(v[0], 2.0f);
  // Only the upper triangle is read.
  Vec3f v2;
  fio::Mat3f c2;
  matrix_diageigen(fio::Mat3f::from_rows({{{2, 1, 0}, {99, 2, 0}, {-7, 42, 5}}}), v2, c2);
  std::sort(v2.begin(), v2.end());
  EXPECT_NEAR(v2[0], 1.0f, 1e-6f);
  EXPECT_NEAR(v2[1], 3.0f, 1e-6f);
  // The zero matrix: zero eigenvalues and an orthonormal basis, no convergence failure.
  matrix_diageigen(fio::Mat3f{}, v, c);
  EXPECT_FALSE(math_3d_state.error.failed) << math_3d_state.error.text();
  EXPECT_EQ(v, (Vec3f{0, 0, 0}));
  fio::Mat3f ctc = c * c;  // c is a product of symmetric reflections; check c c^T = I
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      float s = 0;
      for (int k = 1; k <= 3; ++k) s += c(i, k) * c(j, k);
      EXPECT_NEAR(s, i == j ? 1.0f : 0.0f, 1e-6f);
    }
  (void)ctc;
  // A matrix that is not a number never converges: the sweeps end and the failure is reported
  // with the current diagonal.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  matrix_diageigen(fio::Mat3f::from_rows({{{nan, 0, 0}, {0, 1, 0}, {0, 0, 2}}}), v, c);
  // (its trailing blank merges with the padding of the 150-character message)
  EXPECT_EQ(math_3d_state.error.text(), " Convergence not reached in diagonalization");
  EXPECT_TRUE(std::isnan(v[0]));
}
