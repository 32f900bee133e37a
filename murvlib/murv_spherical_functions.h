// Angular and radial functions of multipole form factors: associated Legendre functions,
// real spherical harmonics (Condon-Shortley phase) of angles or of a direction, cubic
// harmonics, density-normalised harmonics, the Slater-type radial integral against a
// spherical Bessel function, spherical Bessel functions with their derivatives, and the
// cubic harmonics allowed in each cubic point group.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string_view>
#include <vector>

#include "runtime/runtime.h"

namespace murv {

// ==== Spherical harmonics and spherical Bessel functions ================================

struct Spherical_Functions_State {
  fio::ModuleError error;  // set only by pikout_lj_cubic
  void reset() { error.clear(); }
};
extern Spherical_Functions_State spherical_functions_state;

void init_err_spher();

// Density normalisation factors D(l, m, column): l, m = 0 .. 10, column 1 cosine type,
// column 2 sine type (kept in tables/murv_spherical_functions_density.cpp).
extern const double density_normalisation[2][11][11];  // [column - 1][l][m]

// P(l, m, x) with the factor (-1)^m; 0 when m < 0, m > l or |x| > 1.
float assoc_legendre(int32_t l, int32_t m, float x);
// y(l, m, p) at polar angle theta and azimuth phi (degrees); p >= 1 cosine type, p <= 0 sine type.
float real_sph_harmonic_of_angles(int32_t l, int32_t m, int32_t p, float theta, float phi);
// y(l, m, p) in the direction of v (0 for a null vector).
float real_sph_harmonic_of_vector(int32_t l, int32_t m, int32_t p, const std::array<float, 3>& v);
// Cubic harmonic of order l (0, 3, 4, 6, 7, 8, 9, 10) and kind (1, or the second kind).
float cubic_harmonic_of_angles(int32_t l, int32_t kind, float theta, float phi);
// As above, orders up to 20.
float cubic_harmonic_of_vector(int32_t l, int32_t kind, const std::array<float, 3>& v);
float density_harmonic_of_vector(int32_t l, int32_t m, int32_t p, const std::array<float, 3>& v);
// Integral over r from 0 to infinity of r^(n+2) exp(-z r) j_l(k r).
float slater_bessel_integral(int32_t n, int32_t l, float z, float k);
// The same in double precision (for sums whose terms cancel).
double slater_bessel_integral_dp(int32_t n, int32_t l, double z, double k);
// j_0 .. j_n(x) and their derivatives; nm is the highest order computed (sj, dj are resized
// to n + 1 values; those above nm are left 0).
void spherical_bessel_list(int32_t n, double x, int32_t& nm, std::vector<double>& sj, std::vector<double>& dj);
double bessel_envelope(int32_t n, double x);
int32_t bessel_start_order_magnitude(double x, int32_t mp);
int32_t bessel_start_order_digits(double x, int32_t n, int32_t mp);

// The allowed cubic harmonics of a cubic point group: lj[i][0] the order l and lj[i][1] the
// kind of the (i+1)-th one, nlj their number. Listed on out when given.
using CubicHarmonicList = std::array<std::array<int32_t, 2>, 11>;
void pikout_lj_cubic(std::string_view group, CubicHarmonicList& lj, int32_t& nlj, std::ostream* out = nullptr);

}  // namespace murv
