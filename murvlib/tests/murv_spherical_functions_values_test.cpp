// Legendre functions, real harmonics, spherical Bessel functions and the Slater integral
// against SciPy (tools/spherical_fixtures.py); cubic harmonics checked for the symmetry of
// their point groups; the density normalisation and the allowed-harmonics listing.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_spherical_functions.h"
#include "murvlib/tests/test_support.h"

using namespace murv;

namespace {

using V3 = std::array<float, 3>;
// Kept in double so that angles and areas are computed in double and only the finished vector
// components are cut to float.
constexpr double kPi = 3.141592653589793;

// Returns what follows the kind on each of its lines. The blank in the search text keeps one kind
// from matching a longer name that starts the same way. If the file cannot be opened the list is
// empty, and the callers' row count check then ends the test.
std::vector<std::string> fixture(const std::string& kind) {
  std::ifstream in(murv_test::data_path("spherical_values.txt"));
  EXPECT_TRUE(in) << "fixture missing";
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(kind + " ", 0) == 0) out.push_back(line.substr(kind.size() + 1));
  return out;
}

// Theta is measured from the z axis and phi from x in the xy plane, both in degrees; theta 0 gives
// (0, 0, scale). The scale sets the length without changing the direction.
V3 dir(double theta_deg, double phi_deg, double scale = 1.0) {
  const double t = theta_deg * kPi / 180, p = phi_deg * kPi / 180;
  return {float(scale * std::sin(t) * std::cos(p)), float(scale * std::sin(t) * std::sin(p)),
          float(scale * std::cos(t))};
}

}  // namespace

TEST(Spherical, LegendreAgreesWithScipy) {
  auto rows = fixture("lpmv");
  ASSERT_EQ(rows.size(), 16u);
  for (const auto& r : rows) {
    std::istringstream ss(r);
    int l, m;
    float x;
    double ref;
    ss >> l >> m >> x >> ref;
    // The tolerance is absolute up to a reference of 1 and relative above it, since the functions
    // grow quickly with l and m and a float keeps only about seven digits.
    EXPECT_NEAR(double(assoc_legendre(l, m, x)), ref, 2e-6 * std::max(1.0, std::abs(ref))) << r;
  }
  // The exact value -sqrt(1 - x*x) at x = 0 shows that the alternating sign (-1)^m is part of the
  // function. The next value is (3 * 0.25 - 1) / 2 = -0.125. Orders outside 0 to l and arguments
  // beyond 1 give 0.
  EXPECT_EQ(assoc_legendre(1, 1, 0.0f), -1.0f);
  EXPECT_FLOAT_EQ(assoc_legendre(2, 0, 0.5f), -0.125f);
  EXPECT_EQ(assoc_legendre(2, 3, 0.5f), 0.0f);
  EXPECT_EQ(assoc_legendre(2, -1, 0.5f), 0.0f);
  EXPECT_EQ(assoc_legendre(3, 1, 1.0001f), 0.0f);
}

TEST(Spherical, RealHarmonicsAgreeWithScipy) {
  auto rows = fixture("ylm");
  ASSERT_EQ(rows.size(), 13u);
  for (const auto& r : rows) {
    std::istringstream ss(r);
    int l, m, p;
    float th, ph;
    double ref;
    ss >> l >> m >> p >> th >> ph >> ref;
    EXPECT_NEAR(double(real_sph_harmonic_of_angles(l, m, p, th, ph)), ref, 1e-5 * std::max(1.0, std::abs(ref))) << r;
    // The same direction as a vector of length 2.7, and one used as it stands.
    EXPECT_NEAR(double(real_sph_harmonic_of_vector(l, m, p, dir(th, ph, 2.7))), ref, 1e-5) << r;
    EXPECT_NEAR(double(real_sph_harmonic_of_vector(l, m, p, dir(th, ph))), ref, 1e-5) << r;
  }
}

TEST(Spherical, HarmonicEdgeCases) {
  // For l = 0 the result is 1 / sqrt(4 pi) whatever the length of the vector; the zero vector has
  // no direction and gives 0.
  for (V3 v : {V3{0.3f, -2.0f, 1.0f}, V3{0, 0, 1}, V3{0, 0, -4}})
    EXPECT_FLOAT_EQ(real_sph_harmonic_of_vector(0, 0, 1, v), 0.2820948f);
  EXPECT_EQ(real_sph_harmonic_of_vector(0, 0, 1, {0, 0, 0}), 0.0f);
  // Along x the cosine form (p = 1) is -sqrt(3 / (4 pi)), with the sign taken from the Legendre
  // function, and the sine form (p = -1) is exactly 0.
  EXPECT_FLOAT_EQ(real_sph_harmonic_of_vector(1, 1, 1, {1, 0, 0}), -0.4886025f);
  EXPECT_EQ(real_sph_harmonic_of_vector(1, 1, -1, {1, 0, 0}), 0.0f);
  for (int m = 1; m <= 6; ++m) EXPECT_EQ(real_sph_harmonic_of_vector(6, m, -1, {0, 0, 1}), 0.0f) << m;
  EXPECT_EQ(real_sph_harmonic_of_angles(3, 4, 1, 30, 40), 0.0f);
  EXPECT_EQ(real_sph_harmonic_of_angles(3, -1, 1, 30, 40), 0.0f);
  // A vector taken as unit although its z is slightly above 1 is the pole, not "outside".
  EXPECT_FLOAT_EQ(real_sph_harmonic_of_vector(0, 0, 1, {0, 0, 1.000005f}), 0.2820948f);
  EXPECT_NEAR(real_sph_harmonic_of_vector(2, 0, 1, {0, 0, 1.000005f}), std::sqrt(5.0 / (4 * kPi)), 1e-5);
}

// Each group's allowed cubic harmonics are invariant under the group's generators.
TEST(Spherical, CubicHarmonicsHaveTheirPointGroupSymmetry) {
  using Op = V3 (*)(const V3&);
  // A cyclic exchange of the axes, the threefold turn about the cube diagonal. The lambdas capture
  // nothing, which is what lets them convert to the plain function pointer Op.
  const Op three = [](const V3& v) { return V3{v[2], v[0], v[1]}; };
  const Op two_z = [](const V3& v) { return V3{-v[0], -v[1], v[2]}; };
  const Op inv = [](const V3& v) { return V3{-v[0], -v[1], -v[2]}; };
  const Op four_z = [](const V3& v) { return V3{-v[1], v[0], v[2]}; };
  // A quarter turn about z combined with inversion: (x, y, z) goes to (y, -x, -z).
  const Op minus_four_z = [](const V3& v) { return V3{v[1], -v[0], -v[2]}; };
  struct G {
    const char* name;
    std::vector<Op> gens;
  };
  // Generators are enough: a function unchanged by each of them is unchanged by every product of
  // them, that is by the whole group.
  const G groups[] = {{"23", {three, two_z}},
                      {"m3", {three, two_z, inv}},
                      {"432", {three, four_z}},
                      {"-43m", {three, minus_four_z}},
                      {"m3m", {three, four_z, inv}}};
  // The fixed seed makes a repeated run draw the same vectors, so a failure can be reproduced.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1, 1);
  for (const G& g : groups) {
    CubicHarmonicList lj{};
    int32_t nlj = 0;
    pikout_lj_cubic(g.name, lj, nlj);
    ASSERT_FALSE(spherical_functions_state.error.failed);
    for (int32_t i = 0; i < nlj; ++i) {
      const int32_t l = lj[std::size_t(i)][0], kind = lj[std::size_t(i)][1];
      for (int t = 0; t < 5; ++t) {
        V3 v{u(rng), u(rng), u(rng)};
        const float k0 = cubic_harmonic_of_vector(l, kind, v);
        // A function that returned 0 everywhere would pass every symmetry check, so the reference
        // value must differ from 0. The case l = 0 is exempt.
        if (l > 0) {
          EXPECT_NE(k0, 0.0f);
        }
        for (Op op : g.gens) EXPECT_NEAR(cubic_harmonic_of_vector(l, kind, op(v)), k0, 2e-5f) << g.name << " " << l <<
            " " << kind;
        // The angle form agrees with the vector form.
        const float r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // The angle form takes degrees. The random vector is not of unit length, so z is divided
        // by r before the arc cosine.
        const float th = float(std::acos(double(v[2] / r)) * 180 / kPi),
        ph = float(double(std::atan2(v[1], v[0])) * 180 / kPi);
        EXPECT_NEAR(cubic_harmonic_of_angles(l, kind, th, ph), k0, 2e-5f);
      }
    }
  }
  // Orders 12 to 20 exist only in the vector form and keep the full cubic symmetry.
  for (int32_t l : {12, 14, 16, 18, 20})
    for (int32_t kind : {1, 2}) {
      V3 v{0.3f, -0.7f, 0.5f};
      const float k0 = cubic_harmonic_of_vector(l, kind, v);
      EXPECT_NE(k0, 0.0f);
      for (Op op : {three, four_z, inv}) EXPECT_NEAR(cubic_harmonic_of_vector(l, kind, op(v)), k0, 5e-5f) << l << kind;
      EXPECT_EQ(cubic_harmonic_of_angles(l, kind, 40, 20), 0.0f);
    }
  // Order 3 is proportional to xyz.
  const float s3 = 1.0f / std::sqrt(3.0f);
  const float c111 = cubic_harmonic_of_vector(3, 1, {s3, s3, s3});
  EXPECT_GT(c111, 0.0f);
  V3 w = dir(70, 25);
  // Dividing by x*y*z must give the same constant in a general direction as along the diagonal,
  // where the product is s3 cubed. Kind 2 is passed here and kind 1 above, so for order 3 both
  // must give the same harmonic.
  EXPECT_NEAR(cubic_harmonic_of_vector(3, 2, w) / (w[0] * w[1] * w[2]), c111 / (s3 * s3 * s3), 1e-4f);
  EXPECT_EQ(cubic_harmonic_of_vector(5, 1, w), 0.0f);
}

// Integral of |D y| over the sphere: 1 for l = 0, about 2 above.
TEST(Spherical, DensityNormalisation) {
  struct Lm {
    int l, m, p;
  };
  for (Lm c : {Lm{0, 0, 1}, Lm{1, 1, -1}, Lm{2, 1, 1}, Lm{3, 3, -1}, Lm{6, 0, 1}, Lm{10, 10, 1}}) {
    // Midpoint rule on 400 by 800 cells. The cell centres never fall on a pole.
    const int nt = 400, np = 800;
    double s = 0;
    for (int i = 0; i < nt; ++i) {
      const double th = (i + 0.5) * kPi / nt;
      for (int j = 0; j < np; ++j) {
        const double ph = (j + 0.5) * 2 * kPi / np;
        // The absolute value keeps positive and negative lobes from cancelling, and sin(th) is the
        // area weight of the cell. A total of 2 above l = 0 therefore means 1 in the lobes of each
        // sign.
        s += std::abs(double(density_harmonic_of_vector(c.l, c.m, c.p, dir(th * 180 / kPi, ph * 180 / kPi)))) *
             std::sin(th);
      }
    }
    s *= (kPi / nt) * (2 * kPi / np);
    EXPECT_NEAR(s, c.l == 0 ? 1.0 : 2.0, 2e-3) << c.l << " " << c.m;
  }
  EXPECT_EQ(density_harmonic_of_vector(11, 0, 1, {0, 0, 1}), 0.0f);
  EXPECT_EQ(density_harmonic_of_vector(3, 4, 1, {0, 0, 1}), 0.0f);
  EXPECT_EQ(density_harmonic_of_vector(3, -1, 1, {0, 0, 1}), 0.0f);
  EXPECT_EQ(density_harmonic_of_vector(-1, 0, 1, {0, 0, 1}), 0.0f);
  // The two tables differ in the last digits for the same l and m, and the comparison is exact, so
  // one cannot be filled from the other.
  EXPECT_EQ(density_normalisation[0][9][9], 0.86356682);
  EXPECT_EQ(density_normalisation[1][9][9], 0.86356676);
}

TEST(Spherical, SlaterIntegralAgreesWithQuadrature) {
  auto rows = fixture("slater");
  ASSERT_EQ(rows.size(), 8u);
  for (const auto& r : rows) {
    std::istringstream ss(r);
    int n, l;
    float z, k;
    double ref;
    ss >> n >> l >> z >> k >> ref;
    // Purely relative, so that a very small integral is checked as strictly as a large one.
    EXPECT_NEAR(double(slater_bessel_integral(n, l, z, k)), ref, 2e-5 * std::abs(ref)) << r;
  }
  // For l = 0 the integral has closed forms in g. Here g = 2.89 + 0.81 = 3.70, so n = -1 gives 1 /
  // 3.70 = 0.270 and n = 0 gives 3.4 / 13.69 = 0.248.
  const float z = 1.7f, k = 0.9f, g = z * z + k * k;
  EXPECT_FLOAT_EQ(slater_bessel_integral(-1, 0, z, k), 1.0f / g);
  EXPECT_FLOAT_EQ(slater_bessel_integral(0, 0, z, k), 2.0f * z / (g * g));
  EXPECT_FLOAT_EQ(slater_bessel_integral(1, 0, z, k), 2.0f * (3.0f * z * z - k * k) / (g * g * g));
  EXPECT_EQ(slater_bessel_integral(2, 4, z, k), 0.0f);
  EXPECT_EQ(slater_bessel_integral(-2, 0, z, k), 0.0f);
  EXPECT_EQ(slater_bessel_integral(3, -1, z, k), 0.0f);
  // Orders beyond 12! stay finite and positive.
  const float big = slater_bessel_integral(14, 14, 3.0f, 2.0f);
  EXPECT_TRUE(std::isfinite(big));
  EXPECT_GT(big, 0.0f);
}

TEST(Spherical, BesselListAgreesWithScipy) {
  auto rows = fixture("sjn");
  ASSERT_GT(rows.size(), 30u);
  for (const auto& r : rows) {
    std::istringstream ss(r);
    int n, k;
    double x, j, dj;
    ss >> n >> k >> x >> j >> dj;
    int32_t nm = -1;
    std::vector<double> sj, d;
    spherical_bessel_list(n, x, nm, sj, d);
    // Element k means something only if the orders up to n were computed, so this is asserted
    // before the lists are read. The added 1e-300 below keeps the tolerance above zero when the
    // reference is 0.
    ASSERT_EQ(nm, n) << r;
    EXPECT_NEAR(sj[std::size_t(k)], j, 1e-10 * std::abs(j) + 1e-300) << r;
    EXPECT_NEAR(d[std::size_t(k)], dj, 1e-10 * std::abs(dj) + 1e-300) << r;
  }
  int32_t nm = -1;
  std::vector<double> sj, dj;
  spherical_bessel_list(4, 0.0, nm, sj, dj);
  EXPECT_EQ(nm, 4);
  EXPECT_EQ(sj, (std::vector<double>{1, 0, 0, 0, 0}));
  EXPECT_EQ(dj, (std::vector<double>{0, 1.0 / 3.0, 0, 0, 0}));
  spherical_bessel_list(2, 1e-31, nm, sj, dj);
  EXPECT_EQ(sj[0], 1.0);
  spherical_bessel_list(50, 1.0, nm, sj, dj);
  EXPECT_EQ(nm, 50);
  // The strict comparison also shows that no two neighbouring orders have run down to 0, although
  // the values fall steeply with k at x = 1.
  for (int k = 1; k <= 50; ++k) EXPECT_LT(sj[std::size_t(k)], sj[std::size_t(k - 1)]);
  // Orders far beyond the magnitude limit are not computed.
  spherical_bessel_list(400, 0.5, nm, sj, dj);
  // nm reports the highest order reached, and a caller has to look at it: 400 orders were asked
  // for and the entries beyond nm, such as 399, hold 0.
  EXPECT_LT(nm, 400);
  EXPECT_GT(nm, 50);
  EXPECT_EQ(sj[399], 0.0);
  // Start orders stay finite where the envelope degenerates.
  EXPECT_GE(bessel_start_order_magnitude(0.0, 200), 0);
  // Converting a NaN or an oversized double to an integer is undefined in C++, so such arguments
  // must be caught before the start order is formed.
  EXPECT_GE(bessel_start_order_magnitude(std::nan(""), 200), 0);
  EXPECT_GE(bessel_start_order_digits(1e30, 3, 15), 0);
  // Arguments too large for the recurrence get the closed forms of orders 0 and 1 only.
  spherical_bessel_list(5, 1e12, nm, sj, dj);
  EXPECT_EQ(nm, 1);
  EXPECT_DOUBLE_EQ(sj[0], std::sin(1e12) / 1e12);
  spherical_bessel_list(5, std::nan(""), nm, sj, dj);
  EXPECT_EQ(nm, 1);
  EXPECT_GT(bessel_start_order_digits(10.0, 5, 15), 5);
}

TEST(Spherical, AllowedCubicHarmonicsListing) {
  CubicHarmonicList lj{};
  int32_t nlj = 0;
  std::ostringstream out;
  pikout_lj_cubic("m3m", lj, nlj, &out);
  EXPECT_EQ(out.str(),
            " => Allowed cubic harmonics for point group < Oh, m3m >\n"
            " => Five coefficients\n"
            "  (  0  1)  (  4  1)  (  6  1)  (  8  1)  ( 10  1)\n");
  std::ostringstream out23;
  // Trailing blanks in the group name do not matter, as with a name taken from a fixed-width text;
  // the case of the letters does, as the end of this test shows.
  pikout_lj_cubic("23      ", lj, nlj, &out23);
  EXPECT_EQ(nlj, 11);
  EXPECT_EQ(out23.str(),
            " => Allowed cubic harmonics for point group < T, 23 >\n"
            " => Eleven coefficients\n"
            "  (  0  1)  (  3  1)  (  4  1)  (  6  1)  (  6  2)  (  7  1)  (  8  1)  (  9  1)  (  9  2)  ( 10  1)  ( "
            "10  2)\n");
  struct C {
    const char* g;
    int32_t n;
    const char* heading;
  };
  for (C c : {C{"m3", 7, " => Seven coefficients"}, C{"432", 6, " => Six coefficients"},
              C{"-43m", 8, " => Eight coefficients"}}) {
    std::ostringstream o;
    pikout_lj_cubic(c.g, lj, nlj, &o);
    EXPECT_EQ(nlj, c.n);
    EXPECT_NE(o.str().find(std::string(c.heading) + "\n"), std::string::npos);
  }
  pikout_lj_cubic("m3m", lj, nlj);
  EXPECT_EQ(nlj, 5);
  EXPECT_FALSE(spherical_functions_state.error.failed);
  // A copy from before the failing call, to show that an unknown name leaves both the list and the
  // count of 5 as they were. Only the error state tells the caller, since the outputs still look
  // valid.
  const CubicHarmonicList before = lj;
  pikout_lj_cubic("m-3m", lj, nlj);
  EXPECT_TRUE(spherical_functions_state.error.failed);
  EXPECT_EQ(spherical_functions_state.error.text(), " Wrong cubic point group passed to subroutine: pikout_lj_cubic");
  // The text is 62 characters long; the 63rd must be a blank, because the message is stored in a
  // fixed-width field padded at the end.
  EXPECT_EQ(spherical_functions_state.error.message.view().substr(0, 63),
            std::string_view(" Wrong cubic point group passed to subroutine: pikout_lj_cubic "));
  EXPECT_EQ(nlj, 5);
  EXPECT_EQ(lj, before);
  pikout_lj_cubic("M3M", lj, nlj);  // case matters
  EXPECT_TRUE(spherical_functions_state.error.failed);
  init_err_spher();
  EXPECT_FALSE(spherical_functions_state.error.failed);
}
