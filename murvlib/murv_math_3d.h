// Three-dimensional algebra of the library: cross, tensor and triple products, 3x3
// determinants and inverses, rotations about the Cartesian axes, planes, polyhedron volumes
// and centres, Cartesian/cylindrical/spherical coordinates, the Jacobi diagonalisation of a
// symmetric 3x3 matrix, and the solvers of small integer linear systems W.x = t that return
// the whole solution set (a point, a line or a plane) in parametric form.
#pragma once

#include <array>
#include <complex>
#include <concepts>
#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/runtime.h"

namespace murv {

// ==== Module state: tolerance and error state ===========================================

// Three-component vectors (1, 2, 3 = x, y, z stored at [0], [1], [2]). The type is the
// runtime's, which carries the algebra (sums, scalar multiples, dot and cross products) as
// hidden friends; matrix products (Mat3 . Mat3, Mat3 . Vec3), sums and transposes come with
// fio::Mat3.
template <class T>
using Vec3 = fio::Vec3<T>;
using Vec3i = Vec3<int32_t>;
using Vec3f = Vec3<float>;
using Vec3d = Vec3<double>;
using Vec3cf = Vec3<std::complex<float>>;
using Vec3cd = Vec3<std::complex<double>>;

// The same algebra under the library's names, for code that calls murv::dot(a, b) or
// combines plain std::array<T, 3> values: each gives what the vector's own operation gives.
// The argument types are deduced as they stand, so these never compete with the hidden
// friends (a tie goes to the friend, which computes the same).
template <class A>
concept Three_Vector = requires { typename A::value_type; } &&
                       std::derived_from<A, std::array<typename A::value_type, 3>>;
template <class A, class B>
concept Three_Vectors = Three_Vector<A> && Three_Vector<B> &&
                        std::same_as<typename A::value_type, typename B::value_type>;

template <class A, class B>
  requires Three_Vectors<A, B>
constexpr Vec3<typename A::value_type> operator+(const A& a, const B& b) {
  return Vec3<typename A::value_type>(a) + Vec3<typename A::value_type>(b);
}
template <class A, class B>
  requires Three_Vectors<A, B>
constexpr Vec3<typename A::value_type> operator-(const A& a, const B& b) {
  return Vec3<typename A::value_type>(a) - Vec3<typename A::value_type>(b);
}
template <class A>
  requires Three_Vector<A>
constexpr Vec3<typename A::value_type> operator-(const A& a) {
  return -Vec3<typename A::value_type>(a);
}
template <class A>
  requires Three_Vector<A>
constexpr Vec3<typename A::value_type> operator*(const A& a, typename A::value_type s) {
  return Vec3<typename A::value_type>(a) * s;
}
template <class A>
  requires Three_Vector<A>
constexpr Vec3<typename A::value_type> operator*(typename A::value_type s, const A& a) {
  return s * Vec3<typename A::value_type>(a);
}
template <class A, class B>
  requires Three_Vectors<A, B>
constexpr typename A::value_type dot(const A& a, const B& b) {
  return dot(Vec3<typename A::value_type>(a), Vec3<typename A::value_type>(b));
}
template <class A, class B>
  requires Three_Vectors<A, B>
constexpr Vec3<typename A::value_type> cross(const A& a, const B& b) {
  return cross(Vec3<typename A::value_type>(a), Vec3<typename A::value_type>(b));
}

struct Math_3d_State {
  float eps3d = 1e-5f;      // tolerance of the coordinate conversions and the solvers
  fio::ModuleError error;   // set by the routines that report failures
  void reset() {
    eps3d = 1e-5f;
    error.clear();
  }
};
extern Math_3d_State math_3d_state;
// The module tolerance under the name the module's routines use for it.
inline float& eps3d = math_3d_state.eps3d;

void set_eps(float neweps);
void set_eps_default();
void init_err_math3d();

// ==== Three-dimensional vectors, matrices and coordinates ===============================

Vec3i cross_product_in(const Vec3i& u, const Vec3i& v);
Vec3f cross_product_sp(const Vec3f& u, const Vec3f& v);
Vec3d cross_product_dp(const Vec3d& u, const Vec3d& v);
Vec3cf cross_product_cmpl_sp(const Vec3cf& u, const Vec3cf& v);
Vec3cd cross_product_cmpl_dp(const Vec3cd& u, const Vec3cd& v);

// The matrix M with M.u = u x v.
fio::Mat3<int32_t> mat_cross_in(const Vec3i& v);
fio::Mat3<float> mat_cross_sp(const Vec3f& v);
fio::Mat3<double> mat_cross_dp(const Vec3d& v);
fio::Mat3<std::complex<float>> mat_cross_cmpl_sp(const Vec3cf& v);
fio::Mat3<std::complex<double>> mat_cross_cmpl_dp(const Vec3cd& v);

// T(i, j) = u(i) v(j).
fio::Mat3<int32_t> tensor_product_in(const Vec3i& u, const Vec3i& v);
fio::Mat3<float> tensor_product_sp(const Vec3f& u, const Vec3f& v);
fio::Mat3<double> tensor_product_dp(const Vec3d& u, const Vec3d& v);
fio::Mat3<std::complex<float>> tensor_product_cmpl_sp(const Vec3cf& u, const Vec3cf& v);
fio::Mat3<std::complex<double>> tensor_product_cmpl_dp(const Vec3cd& u, const Vec3cd& v);

int32_t determ_a_i(const fio::Mat3i& a);
float determ_a_r(const fio::Mat3f& a);
// a . (b x c)
int32_t determ_v_i(const Vec3i& a, const Vec3i& b, const Vec3i& c);
float determ_v_r(const Vec3f& a, const Vec3f& b, const Vec3f& c);

// Adjugate over determinant; the zero matrix when |det| is not above the smallest normal.
fio::Mat3f invert_sp(const fio::Mat3f& a);
fio::Mat3d invert_dp(const fio::Mat3d& a);
// Inverse with a report: ierr 0, or 1 (b = undivided adjugate) when |det| < 1e-20.
void matrix_inverse(const fio::Mat3f& a, fio::Mat3f& b, int32_t& ierr);

// v rotated about x, y or z by angle (degrees), anticlockwise seen from the positive axis.
Vec3f rotate_ox(const Vec3f& v, float angle);
Vec3f rotate_oy(const Vec3f& v, float angle);
Vec3f rotate_oz(const Vec3f& v, float angle);

// |a.b| for a 3x3 matrix a and a vector b.
float veclength(const fio::Mat3f& a, const Vec3f& b);

// Plane a.x + b.y + c.z + d = 0 through three points (not normalised).
void get_plane_from_points(const Vec3f& p1, const Vec3f& p2, const Vec3f& p3, float& a, float& b, float& c,
                           float& d);

// Volume of the polyhedron with the nv vertices vert[0 .. nv-1], seen from the inner point cent.
float polyhedron_volume(int32_t nv, std::span<const Vec3f> vert, const Vec3f& cent);

// cent: point equidistant from the nv vertices (circle centre for 3, least-squares sphere
// centre for 4 or more); baryc: their mean.
void get_centroid_coord(int32_t nv, std::span<const Vec3f> vert, Vec3f& cent, Vec3f& baryc);

// Coordinate conversions; mode "D" or "d" means angles in degrees, anything else radians.
void get_cart_from_cylin_sp(float rho, float phi, float zeta, Vec3f& xo, std::string_view mode = {});
void get_cart_from_cylin_dp(double rho, double phi, double zeta, Vec3d& xo, std::string_view mode = {});
void get_cylindr_coord_sp(const Vec3f& xo, float& rho, float& phi, float& zeta, std::string_view mode = {});
void get_cylindr_coord_dp(const Vec3d& xo, double& rho, double& phi, double& zeta, std::string_view mode = {});
// theta is the polar angle from +z, phi the azimuth from +x.
void get_cart_from_spher_sp(float r, float theta, float phi, Vec3f& xo, std::string_view mode = {});
void get_cart_from_spher_dp(double r, double theta, double phi, Vec3d& xo, std::string_view mode = {});
void get_spheric_coord_sp(const Vec3f& xo, float& r, float& theta, float& phi, std::string_view mode = {});
void get_spheric_coord_dp(const Vec3d& xo, double& r, double& theta, double& phi, std::string_view mode = {});

// Eigenvalues v (diagonal order, unsorted) and eigenvectors c (columns) of the symmetric
// matrix whose upper triangle is a; cyclic Jacobi, at most 50 sweeps.
void matrix_diageigen(const fio::Mat3f& a, Vec3f& v, fio::Mat3f& c);

// ==== Small linear systems =============================================================

// Small integer coefficient matrices, w(row, column), 1-based, stored column by column.
template <int R, int C>
struct IntMat {
  std::array<int32_t, R * C> a{};
  static constexpr IntMat from_rows(std::array<std::array<int32_t, C>, R> rows) {
    IntMat m;
    for (int i = 0; i < R; ++i)
      for (int j = 0; j < C; ++j) m.a[std::size_t(i + R * j)] = rows[std::size_t(i)][std::size_t(j)];
    return m;
  }
  constexpr int32_t& operator()(int i, int j) { return a[std::size_t((i - 1) + R * (j - 1))]; }
  constexpr const int32_t& operator()(int i, int j) const { return a[std::size_t((i - 1) + R * (j - 1))]; }
};
using Mat2i = IntMat<2, 2>;
using Mat23i = IntMat<2, 3>;

// Each solver returns, per variable k: X(k) = ts(k) + x(k) * p(ix(k)) when ix(k) > 0, and
// X(k) = ts(k) when ix(k) = 0; a free variable has ts = 0, x = 1 and ix = k. Failures set
// math_3d_state.error.
void resolv_sist_1x2(const std::array<int32_t, 2>& w, float t, std::array<float, 2>& ts, std::array<float, 2>& x,
                     std::array<int32_t, 2>& ix);
void resolv_sist_1x3(const std::array<int32_t, 3>& w, float t, Vec3f& ts, Vec3f& x, Vec3i& ix);
void resolv_sist_2x2(const Mat2i& w, const std::array<float, 2>& t, std::array<float, 2>& ts,
                     std::array<float, 2>& x, std::array<int32_t, 2>& ix);
void resolv_sist_2x3(const Mat23i& w, const std::array<float, 2>& t, Vec3f& ts, Vec3f& x, Vec3i& ix);
void resolv_sist_3x3(const fio::Mat3i& w, const Vec3f& t, Vec3f& ts, Vec3f& x, Vec3i& ix);

}  // namespace murv
