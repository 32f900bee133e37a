// Vector and matrix tests within the tolerance, common prime factors, the Euclidean norm,
// extreme positions, ordered searches, reduction into the cell and metric products.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "murvlib/murv_math_general.h"
#include "murvlib/murv_math_general_cells.h"

using namespace murv;
using V = std::vector<float>;
using VI = std::vector<int32_t>;
using VC = std::vector<std::complex<float>>;

namespace {

class MathTests : public ::testing::Test {
 protected:
  void SetUp() override { math_general_state.reset(); }
  void TearDown() override { math_general_state.reset(); }
};

}  // namespace

TEST_F(MathTests, CoLinear) {
  EXPECT_TRUE(co_linear_i(VI{2, 4, 6}, VI{1, 2, 3}, 3));
  EXPECT_TRUE(co_linear_i(VI{0, 2}, VI{0, 4}, 2));
  EXPECT_FALSE(co_linear_i(VI{0, 2}, VI{1, 4}, 2));  // first non-zero at different places
  EXPECT_FALSE(co_linear_i(VI{2, 4, 7}, VI{1, 2, 3}, 3));
  EXPECT_TRUE(co_linear_i(VI{2, 4, 7}, VI{1, 2, 3}, 2));  // only the first n count
  EXPECT_TRUE(co_linear_i(VI{0, 0}, VI{0, 0}, 2));
  EXPECT_TRUE(co_linear_i(VI{1}, VI{2}, 0));
  EXPECT_TRUE(co_linear_r(V{1e-6f, 1}, V{0, 2}, 2));  // 1e-6 is negligible
  EXPECT_FALSE(co_linear_r(V{1e-4f, 1}, V{0, 2}, 2));
  EXPECT_TRUE(co_linear_r(V{-1.5f, 3, 0}, V{0.5f, -1, 0}, 3));
  EXPECT_TRUE(co_linear_c(VC{{1, 1}, {0, 2}}, VC{{0, 1}, {-1, 1}}, 2));  // ratio 1 - i
  EXPECT_FALSE(co_linear_c(VC{{1, 1}, {0, 2}}, VC{{0, 1}, {1, 2}}, 2));
  EXPECT_TRUE(co_linear_c(VC{{0, 0}, {3e-6f, 4e-6f}}, VC{{0, 0}, {0, 0}}, 2));
  // A count beyond the vectors is refused instead of reading past them.
  EXPECT_FALSE(co_linear_i(VI{1, 2}, VI{1, 2}, 3));
  EXPECT_FALSE(co_linear_r(V{1, 2}, V{1, 2, 3}, 3));
}

TEST_F(MathTests, CoPrime) {
  struct Case {
    VI v;
    bool ok;
  };
  const Case cases[] = {{{6, 10, 15}, true}, {{6, 10, 14}, false}, {{0, 0, 0}, false}, {{1, 0}, true},
                        {{}, false},         {{7927, 15854}, true}, {{-4, 6}, false},   {{7919, 0}, false},
                        {{-1, 0, 0}, true}};
  for (const auto& c : cases) EXPECT_EQ(co_prime(c.v), c.ok) << ::testing::PrintToString(c.v);
  EXPECT_FALSE(co_prime(VI{4, 6}, 1));   // the prime 2 is still tried
  EXPECT_TRUE(co_prime(VI{9, 15}, 2));   // only 2 is tried below the bound
  EXPECT_FALSE(co_prime(VI{9, 15}, 3));
  EXPECT_TRUE(co_prime(VI{std::numeric_limits<int32_t>::min() + 1, 3}));
}

TEST_F(MathTests, CoPrimeVector) {
  struct Case {
    VI v, cop;
    int32_t f;
  };
  const Case cases[] = {{{4, 8, 12}, {1, 2, 3}, 4}, {{0, 6, 9}, {0, 2, 3}, 3}, {{1, 2}, {1, 2}, 1},
                        {{0, 0}, {0, 0}, 1},        {{-18, 12}, {-3, 2}, 6},  {{7919 * 2, 7919 * 3}, {2, 3}, 7919},
                        {{}, {}, 1},
                        // 2^31 removed: the factor wraps as 32-bit arithmetic does, without overflow.
                        {{std::numeric_limits<int32_t>::min(), 0}, {-1, 0}, std::numeric_limits<int32_t>::min()}};
  for (const auto& c : cases) {
    VI cop(c.v.size(), -99);
    int32_t f = -99;
    co_prime_vector(c.v, cop, &f);
    EXPECT_EQ(cop, c.cop) << ::testing::PrintToString(c.v);
    EXPECT_EQ(f, c.f) << ::testing::PrintToString(c.v);
    VI cop2(c.v.size(), -99);
    co_prime_vector(c.v, cop2);
    EXPECT_EQ(cop2, c.cop);
  }
  // A short output never receives more than it holds.
  std::array<int32_t, 3> out{-7, -7, -7};
  co_prime_vector(VI{4, 8, 12}, std::span<int32_t>(out.data(), 2));
  EXPECT_EQ(out[2], -7);
}

TEST_F(MathTests, Equality) {
  EXPECT_TRUE(equal_vector_r(V{1, 2}, V{1.000005f, 2}, 2));
  EXPECT_FALSE(equal_vector_r(V{1, 2}, V{1.0001f, 2}, 2));
  EXPECT_TRUE(equal_vector_r(V{1, 2}, V{1.0001f, 2}, 0));
  EXPECT_FALSE(equal_vector_r(V{1, NAN}, V{1, NAN}, 2));
  set_epsg(0.001f);
  EXPECT_TRUE(equal_vector_r(V{1, 2}, V{1.0001f, 2}, 2));
  set_epsg_default();
  EXPECT_TRUE(equal_vector_i(VI{1, 2, 3}, VI{1, 2, 4}, 2));
  EXPECT_FALSE(equal_vector_i(VI{1, 2, 3}, VI{1, 2, 4}, 3));
  EXPECT_FALSE(equal_vector_i(VI{1, 2}, VI{1, 2}, 3));

  fio::Mat3i a = fio::Mat3i::identity(), b = a;
  b(3, 3) = 5;
  EXPECT_TRUE(equal_matrix_i(a, b, 2));
  EXPECT_FALSE(equal_matrix_i(a, b, 3));
  EXPECT_FALSE(equal_matrix_i(a, b, 4));
  fio::Mat3f r = fio::Mat3f::identity(), s = r;
  s(2, 1) = 4e-6f;
  EXPECT_TRUE(equal_matrix_r(r, s, 3));
  s(1, 2) = 2e-5f;
  EXPECT_FALSE(equal_matrix_r(r, s, 3));
  EXPECT_TRUE(equal_matrix_r(r, s, 1));
  // Leading block of a larger matrix with its own leading dimension.
  const float big[] = {1, 2, 99, 3, 4, 99};
  const float small[] = {1, 2, 3, 4};
  EXPECT_TRUE(equal_matrix_r(fio::MatrixView<const float>(big, 2, 2, 3), fio::MatrixView<const float>(small, 2, 2), 2));
}

TEST_F(MathTests, EuclideanNorm) {
  EXPECT_FLOAT_EQ(euclidean_norm(2, V{3, 4}), 5.0f);
  EXPECT_FLOAT_EQ(euclidean_norm(2, V{3e30f, 4e30f}), 5e30f);
  EXPECT_FLOAT_EQ(euclidean_norm(2, V{3e-30f, 4e-30f}), 5e-30f);
  EXPECT_FLOAT_EQ(euclidean_norm(3, V{3e30f, 4e30f, 1e-30f}), 5e30f);  // large and small together
  EXPECT_FLOAT_EQ(euclidean_norm(2, V{1e-21f, 1.0f}), 1.0f);           // mid with small
  EXPECT_FLOAT_EQ(euclidean_norm(3, V{1e-19f, 2e-20f, 0.0f}), std::sqrt(1e-38f + 4e-40f) * 1.0f);
  EXPECT_EQ(euclidean_norm(0, V{3, 4}), 0.0f);
  EXPECT_FLOAT_EQ(euclidean_norm(1, V{-3, 4}), 3.0f);
  EXPECT_FLOAT_EQ(euclidean_norm(9, V{3, 4}), 5.0f);  // the count is cut to the vector
}

TEST_F(MathTests, ExtremePositions) {
  EXPECT_EQ(imaxloc_r(V{1, 3, 3}), 2);
  EXPECT_EQ(iminloc_i(VI{5, 2, 2}), 2);
  EXPECT_EQ(imaxloc_i(VI{}), 1);
  EXPECT_EQ(iminloc_r(V{}), 1);
  EXPECT_EQ(imaxloc_i(VI{-5, -2, -9}), 2);
  EXPECT_EQ(iminloc_r(V{0.5f, -1, 2}), 2);
  EXPECT_EQ(imaxloc_r(V{NAN, 1, 2}), 3);
  EXPECT_EQ(iminloc_r(V{NAN, 1, NAN, 0}), 4);
}

TEST_F(MathTests, Locate) {
  const V xx{1, 2, 3, 4};
  struct Case {
    float x;
    int32_t j;
  };
  const Case cases[] = {{0.5f, 1}, {1, 1}, {1.5f, 1}, {2, 1}, {2.5f, 2}, {3, 2}, {3.5f, 3}, {4, 4}, {5, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(locate_r(xx, 4, c.x), c.j) << c.x;
    EXPECT_EQ(locate_rb(xx, c.x), c.j) << c.x;
  }
  EXPECT_EQ(locate_r(xx, 3, 3.5f), 3);  // n limits the search
  const VI ii{10, 20, 30, 40, 50};
  EXPECT_EQ(locate_i(ii, 5, 35), 3);
  EXPECT_EQ(locate_ib(ii, 10), 1);
  EXPECT_EQ(locate_ib(ii, 41), 4);
  EXPECT_EQ(locate_ib(ii, 60), 5);
  // Outside the domain: an empty array, a count beyond the array.
  EXPECT_EQ(locate_rb(V{}, 1.0f), 0);
  EXPECT_EQ(locate_r(xx, 0, 1.0f), 0);
  EXPECT_EQ(locate_r(xx, 10, 3.5f), 3);
  EXPECT_EQ(locate_r(xx, 4, NAN), 1);  // never a position outside 1..n
  // Longer ascending array: every interior point lands in its interval.
  V grid(1000);
  for (int i = 0; i < 1000; ++i) grid[std::size_t(i)] = 0.5f * float(i);
  for (int i = 1; i < 999; ++i) {
    const float x = 0.5f * float(i) + 0.25f;
    EXPECT_EQ(locate_rb(grid, x), i + 1) << x;
  }
}

TEST_F(MathTests, ModuloLat) {
  EXPECT_EQ(modulo_lat({1.25f, -0.25f, 3.0f}), (std::array<float, 3>{0.25f, 0.75f, 0.0f}));
  std::array<float, 1> out{};
  const std::array<float, 1> in{-10.25f};
  modulo_lat(in, out);
  EXPECT_EQ(out[0], -0.25f);  // below -10 the remainder stays negative
  modulo_lat(std::array<float, 1>{1e-7f}, out);
  EXPECT_EQ(out[0], 0.0f);  // lost in u + 10
  modulo_lat(std::array<float, 1>{-1e-7f}, out);
  EXPECT_EQ(out[0], 0.0f);
  const std::array<float, 3> r = modulo_lat({-0.5f, 9.75f, -9.5f});
  EXPECT_EQ(r, (std::array<float, 3>{0.5f, 0.75f, 0.5f}));
  // The sum is formed in single precision: 0.1 + 10 is not 10.1 exactly.
  EXPECT_EQ(modulo_lat({0.1f, 0, 0})[0], (0.1f + 10.0f) - 10.0f);
}

// The one-step-at-a-time loop the reduction replaces, for values it can finish.
static float stepped_into_cell(float& v, float top) {
  float steps = 0.0f;
  while (v < 0.0f) v += 1.0f, steps += 1.0f;
  while (v >= top) v -= 1.0f, steps -= 1.0f;
  return steps;
}

TEST_F(MathTests, WholeStepsIntoCell) {
  // The same bits and steps as the loop, roundings at the edges included (-1e-10 + 1 rounds
  // to 1, which then takes one step back).
  for (const float top : {1.0f, 0.99999f})
    for (const float x : {0.0f, -0.0f, 0.25f, 0.999995f, 1.0f, 1.5f, 3.75f, -0.25f, -1.0f, -2.5f, -1.0e-10f,
                          -3.0e-8f, 123.456f, -987.654f, 0.1f + 10.0f, 65535.9f, -65535.9f}) {
      float a = x, b = x;
      const float sa = whole_steps_into_cell(a, top), sb = stepped_into_cell(b, top);
      EXPECT_EQ(std::bit_cast<uint32_t>(a), std::bit_cast<uint32_t>(b)) << x << " top " << top;
      EXPECT_EQ(sa, sb) << x << " top " << top;
    }
  // Where the loop never ends (from 2^24 on x - 1 == x): a finite value in the cell at once.
  for (const float x : {16777216.0f, -16777216.0f, 1.0e9f, 2147483648.0f, -1.0e30f, 3.4e38f}) {
    float v = x;
    const float steps = whole_steps_into_cell(v);
    EXPECT_TRUE(v >= 0.0f && v < 1.0f) << x;
    EXPECT_EQ(steps, -x) << x;
  }
  for (const float x : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity()}) {
    float v = x;
    EXPECT_EQ(whole_steps_into_cell(v), 0.0f);
    EXPECT_EQ(std::bit_cast<uint32_t>(v), std::bit_cast<uint32_t>(x));
  }
}

TEST_F(MathTests, MetricNormsAndScalarProducts) {
  const fio::Mat3f id = fio::Mat3f::identity();
  EXPECT_FLOAT_EQ(norm_r(V{3, 4, 0}, id), 5.0f);
  EXPECT_FLOAT_EQ(norm_i(VI{3, 4, 0}, id), 5.0f);
  const float g2[] = {1, 0, 0, 1};
  EXPECT_EQ(norm_r(V{3, 4, 0}, fio::MatrixView<const float>(g2, 2, 2)), 1.1754944e-38f);
  EXPECT_EQ(scalar_r(V{1, 0}, V{0, 1, 0}, fio::MatrixView<const float>(g2, 2, 2)), 1.1754944e-38f);
  EXPECT_EQ(scalar_i(VI{1, 0, 0}, VI{0, 1}, id), 1.1754944e-38f);
  // A hexagonal metric: a = b = 3, c = 5, gamma = 120.
  const fio::Mat3f g = fio::Mat3f::from_rows({{{9, -4.5f, 0}, {-4.5f, 9, 0}, {0, 0, 25}}});
  EXPECT_EQ(scalar_i(VI{1, 0, 0}, VI{0, 1, 0}, g), g(1, 2));
  EXPECT_FLOAT_EQ(norm_i(VI{1, 1, 0}, g), 3.0f);
  EXPECT_FLOAT_EQ(norm_r(V{0.5f, 0, 0.2f}, g), std::sqrt(2.25f + 1.0f));
  EXPECT_FLOAT_EQ(scalar_r(V{1, 2, 1}, V{0, 1, 1}, g), -4.5f + 18.0f + 25.0f);
  // Non-symmetric G: x' G y uses G(row of x, column of y).
  const fio::Mat3f ns = fio::Mat3f::from_rows({{{0, 7, 0}, {1, 0, 0}, {0, 0, 0}}});
  EXPECT_EQ(scalar_r(V{1, 0, 0}, V{0, 1, 0}, ns), 7.0f);
}

TEST_F(MathTests, IntegerTests) {
  EXPECT_TRUE(zbelongn(2.000001f));
  EXPECT_FALSE(zbelongn(2.5f));
  EXPECT_FALSE(zbelongn(2.0001f));
  EXPECT_TRUE(zbelongn(-3.0f));
  EXPECT_TRUE(zbelongn(-2.999995f));
  EXPECT_FALSE(zbelongn(NAN));
  EXPECT_TRUE(zbelongv(V{}));
  EXPECT_TRUE(zbelongv(V{1, -2, 0.0000001f}));
  EXPECT_FALSE(zbelongv(V{1, -2, 0.5f}));
  fio::Mat3f m = fio::Mat3f::identity();
  EXPECT_TRUE(zbelongm(m));
  m(3, 2) = 0.5f;
  EXPECT_FALSE(zbelongm(m));
  EXPECT_TRUE(zbelongm(fio::MatrixView<const float>(nullptr, 0, 0)));
  set_epsg(0.001f);
  EXPECT_TRUE(zbelongn(2.0005f));
}
