// Three-dimensional vectors and matrices, polyhedra, coordinate conversions and the Jacobi
// diagonalisation of a symmetric 3x3 matrix. Single precision throughout unless a member is
// the double one; the degree/radian factors are applied in double and rounded back.
#include "murvlib/murv_math_3d.h"

#include <cmath>
#include <limits>
#include <vector>

#include "murvlib/murv_math_general.h"  // sind_sp, cosd_sp, euclidean_norm
#include "runtime/state_registry.h"

namespace murv {

// Provides 3D vector and matrix arithmetic, solid geometry, coordinate conversions and an
// eigenvalue solver, mostly as typed wrappers over a few templates. The shared state holds the
// tolerance eps3d, read by the conversions to cylindrical and spherical coordinates, and an error
// record. matrix_inverse, polyhedron_volume, get_centroid_coord and matrix_diageigen clear that
// record on entry and set it on failure, so a caller must look at it before calling another of
// them.
Math_3d_State math_3d_state;
namespace {
// Hands the registry a reset function, so that the tolerance and error can be put back together
// with other library state.
const fio::Registered_State registration{"math_3d_state", fio::State_Scope::Library, [] { math_3d_state.reset(); }};
}  // namespace

// Taken as given, without a range check. It moves only the on-axis tests of the conversions; the
// thresholds of the other functions are fixed constants.
void set_eps(float neweps) { math_3d_state.eps3d = neweps; }
void set_eps_default() { math_3d_state.eps3d = 1e-5f; }
void init_err_math3d() { math_3d_state.error.clear(); }

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kPi = 3.141592653589793;

// The first letter alone decides, in either case; an empty mode or any other letter means radians.
bool degrees(std::string_view mode) { return !mode.empty() && (mode[0] == 'D' || mode[0] == 'd'); }

// The product of this matrix with a vector u is u x v, not v x u: for v = (0, 0, 1) and u = (1, 0,
// 0) it gives (0, -1, 0).
template <class T>
fio::Mat3<T> mat_cross(const Vec3<T>& v) {
  const T z{};
  return fio::Mat3<T>::from_rows({{{z, v[2], -v[1]}, {-v[2], z, v[0]}, {v[1], -v[0], z}}});
}

// Element (i, j) is u_i v_j: for u = (1, 2, 3) and v = (4, 5, 6), element (1, 2) is 5 and element
// (2, 1) is 8.
template <class T>
fio::Mat3<T> tensor(const Vec3<T>& u, const Vec3<T>& v) {
  return fio::Mat3<T>::from_columns(u * v[0], u * v[1], u * v[2]);
}

// Expansion along the first column.
template <class T>
T determ(const fio::Mat3<T>& a) {
  // Uses no division, so the integer instance is exact as long as its type is wide enough.
  return a(1, 1) * (a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3)) + a(2, 1) * (a(3, 2) * a(1, 3) - a(3, 3) * a(1, 2)) +
         a(3, 1) * (a(2, 3) * a(1, 2) - a(2, 2) * a(1, 3));
}

// Cofactors C(i, j) and det = a11 C11 + a12 C12 + a13 C13.
template <class T>
fio::Mat3<T> cofactors(const fio::Mat3<T>& a, T& det) {
  // The signs are already included, so the inverse is the transpose of this matrix over det.
  fio::Mat3<T> c;
  c(1, 1) = a(2, 2) * a(3, 3) - a(2, 3) * a(3, 2);
  c(1, 2) = -(a(2, 1) * a(3, 3) - a(2, 3) * a(3, 1));
  c(1, 3) = a(2, 1) * a(3, 2) - a(2, 2) * a(3, 1);
  c(2, 1) = -(a(1, 2) * a(3, 3) - a(1, 3) * a(3, 2));
  c(2, 2) = a(1, 1) * a(3, 3) - a(1, 3) * a(3, 1);
  c(2, 3) = -(a(1, 1) * a(3, 2) - a(1, 2) * a(3, 1));
  c(3, 1) = a(1, 2) * a(2, 3) - a(1, 3) * a(2, 2);
  c(3, 2) = -(a(1, 1) * a(2, 3) - a(1, 3) * a(2, 1));
  c(3, 3) = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
  det = a(1, 1) * c(1, 1) + a(1, 2) * c(1, 2) + a(1, 3) * c(1, 3);
  return c;
}

template <class T>
fio::Mat3<T> invert(const fio::Mat3<T>& a) {
  T det;
  fio::Mat3<T> c = cofactors(a, det);
  // The bound is the smallest normal number of the type. At or below it the result is the zero
  // matrix and no error is set, so callers of invert_sp and invert_dp must recognise singularity
  // from the zeros; matrix_inverse reports it instead.
  if (std::abs(det) > std::numeric_limits<T>::min()) return fio::transposed(c) / det;
  return fio::Mat3<T>{};  // zero
}

float norm3(const Vec3f& a) { return euclidean_norm(3, std::span<const float>(a)); }

}  // namespace

// Integer members wrap to 32 bits like the determinant rather than overflow.
namespace {
// Keeps the low 32 bits: 4294967301 becomes 5 and 2147483648 becomes -2147483648.
int32_t wrap(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }
// A product of two 32-bit components is at most 2^62 in size, so the difference of two such
// products still fits in 64 bits.
Vec3<int64_t> wide(const Vec3i& v) { return {v[0], v[1], v[2]}; }
}  // namespace

Vec3i cross_product_in(const Vec3i& u, const Vec3i& v) {
  const Vec3<int64_t> c = cross(wide(u), wide(v));
  return {wrap(c[0]), wrap(c[1]), wrap(c[2])};
}
Vec3f cross_product_sp(const Vec3f& u, const Vec3f& v) { return cross(u, v); }
Vec3d cross_product_dp(const Vec3d& u, const Vec3d& v) { return cross(u, v); }
Vec3cf cross_product_cmpl_sp(const Vec3cf& u, const Vec3cf& v) { return cross(u, v); }
Vec3cd cross_product_cmpl_dp(const Vec3cd& u, const Vec3cd& v) { return cross(u, v); }

// Widened because negating -2147483648 does not fit in 32 bits; after wrapping it comes back as
// itself.
fio::Mat3<int32_t> mat_cross_in(const Vec3i& v) {
  const fio::Mat3<int64_t> m = mat_cross(wide(v));
  fio::Mat3<int32_t> r;
  for (std::size_t k = 0; k < 9; ++k) r.a[k] = wrap(m.a[k]);
  return r;
}
fio::Mat3<float> mat_cross_sp(const Vec3f& v) { return mat_cross(v); }
fio::Mat3<double> mat_cross_dp(const Vec3d& v) { return mat_cross(v); }
fio::Mat3<std::complex<float>> mat_cross_cmpl_sp(const Vec3cf& v) { return mat_cross(v); }
fio::Mat3<std::complex<double>> mat_cross_cmpl_dp(const Vec3cd& v) { return mat_cross(v); }

// Products past 32 bits lose their high part: 65536 * 65536 gives 0.
fio::Mat3<int32_t> tensor_product_in(const Vec3i& u, const Vec3i& v) {
  const fio::Mat3<int64_t> m = tensor(wide(u), wide(v));
  fio::Mat3<int32_t> r;
  for (std::size_t k = 0; k < 9; ++k) r.a[k] = wrap(m.a[k]);
  return r;
}
fio::Mat3<float> tensor_product_sp(const Vec3f& u, const Vec3f& v) { return tensor(u, v); }
fio::Mat3<double> tensor_product_dp(const Vec3d& u, const Vec3d& v) { return tensor(u, v); }
fio::Mat3<std::complex<float>> tensor_product_cmpl_sp(const Vec3cf& u, const Vec3cf& v) { return tensor(u, v); }
fio::Mat3<std::complex<double>> tensor_product_cmpl_dp(const Vec3cd& u, const Vec3cd& v) { return tensor(u, v); }

// In 128 bits and wrapped to 32, so that huge coefficients give a wrong value rather than
// undefined behaviour.
__extension__ typedef __int128 Int128;
int32_t determ_a_i(const fio::Mat3i& a) {
  // A product of three 32-bit coefficients can reach 2^93, which 64 bits cannot hold.
  fio::Mat3<Int128> w;
  for (std::size_t k = 0; k < 9; ++k) w.a[k] = a.a[k];
  return int32_t(uint32_t(determ(w)));
}
float determ_a_r(const fio::Mat3f& a) { return determ(a); }

int32_t determ_v_i(const Vec3i& a, const Vec3i& b, const Vec3i& c) {
  return determ_a_i(fio::Mat3i::from_rows({a, b, c}));
}
// The triple product a . (b x c), summed in the order of a's components.
float determ_v_r(const Vec3f& a, const Vec3f& b, const Vec3f& c) { return dot(a, cross(b, c)); }

fio::Mat3f invert_sp(const fio::Mat3f& a) { return invert(a); }
fio::Mat3d invert_dp(const fio::Mat3d& a) { return invert(a); }

// All cofactors are computed before b is written, so b may be the same matrix as a.
void matrix_inverse(const fio::Mat3f& a, fio::Mat3f& b, int32_t& ierr) {
  math_3d_state.error.clear();
  ierr = 0;
  float det;
  fio::Mat3f c = cofactors(a, det);
  // The bound is absolute, not relative to the elements: a diagonal matrix of 1e-7 has determinant
  // 1e-21 and counts as singular. b then holds the undivided transposed cofactors, not an inverse,
  // so ierr must be tested before b is used.
  if (std::abs(det) < 1e-20f) {
    b = fio::transposed(c);
    ierr = 1;
    math_3d_state.error.set("Singular Matrix: inversion imposible");
    return;
  }
  b = fio::transposed(c) / det;
}

// A positive angle turns y towards z: (0, 1, 0) by 90 degrees gives (0, 0, 1). The angle is in
// degrees here and in the two rotations below.
Vec3f rotate_ox(const Vec3f& v, float angle) {
  const float c = cosd_sp(angle), s = sind_sp(angle);
  return fio::Mat3f::from_rows({{{1.0f, 0.0f, 0.0f}, {0.0f, c, -s}, {0.0f, s, c}}}) * v;
}
// A positive angle turns z towards x, which is why the minus sign sits in the last row.
Vec3f rotate_oy(const Vec3f& v, float angle) {
  const float c = cosd_sp(angle), s = sind_sp(angle);
  return fio::Mat3f::from_rows({{{c, 0.0f, s}, {0.0f, 1.0f, 0.0f}, {-s, 0.0f, c}}}) * v;
}
// A positive angle turns x towards y.
Vec3f rotate_oz(const Vec3f& v, float angle) {
  const float c = cosd_sp(angle), s = sind_sp(angle);
  return fio::Mat3f::from_rows({{{c, -s, 0.0f}, {s, c, 0.0f}, {0.0f, 0.0f, 1.0f}}}) * v;
}

// The length of b after a has transformed it: with a = diag(2, 3, 4), b = (1, 0, 0.5) becomes (2,
// 0, 2), of length 2.83.
float veclength(const fio::Mat3f& a, const Vec3f& b) {
  Vec3f v = a * b;
  return std::sqrt(dot(v, v));
}

// Gives a x + b y + c z + d = 0 with a normal that is not scaled to unit length. Points (0, 0, 1),
// (1, 0, 1) and (0, 1, 1) give (0, 0, 1) and d = -1; points on one line give four zeros.
void get_plane_from_points(const Vec3f& p1, const Vec3f& p2, const Vec3f& p3, float& a, float& b, float& c,
                           float& d) {
  Vec3f n = cross((p2 - p1), (p3 - p1));
  a = n[0];
  b = n[1];
  c = n[2];
  d = -dot(n, p2);
}

// Sum of the pyramids from cent over every triangle of vertices that lies in a face: a
// triangle counts when no vertex lies beyond its plane; a triangle with a fourth vertex in
// its plane is half of a quadrilateral face and counts half.
float polyhedron_volume(int32_t nv, std::span<const Vec3f> vert, const Vec3f& cent) {
  math_3d_state.error.clear();
  if (nv < 4) {
    math_3d_state.error.set("The number of vertices for polyhedron volume is less than 4");
    return 0.0f;
  }
  if (std::size_t(nv) > vert.size()) {
    math_3d_state.error.set("The number of vertices for polyhedron volume exceeds the vertices given");
    return 0.0f;
  }
  std::vector<Vec3f> r(static_cast<std::size_t>(nv));
  // With cent as the origin, the projection of a vertex on a unit normal is the signed height of
  // its plane above cent.
  for (std::size_t k = 0; k < r.size(); ++k) r[k] = (vert[k] - cent);
  float vol = 0.0f;
  for (int32_t i = 0; i < nv - 2; ++i) {
    for (int32_t j = i + 1; j < nv - 1; ++j) {
      for (int32_t k = j + 1; k < nv; ++k) {
        const Vec3f& ri = r[std::size_t(i)];
        Vec3f n = cross((r[std::size_t(j)] - ri), (r[std::size_t(k)] - ri));
        float nn = std::sqrt(dot(n, n));
        if (nn <= 0.0f) continue;  // degenerate triangle: no plane, no pyramid
        float area = 0.5f * nn;
        Vec3f un = n / nn;
        float h = dot(ri, un);
        // A plane through cent adds no volume, and the side test below would say nothing, since h
        // multiplies it.
        if (std::abs(h) < 1e-5f) continue;
        float divisor = 3.0f;
        bool face = true;
        for (int32_t m = 0; m < nv; ++m) {
          if (m == i || m == j || m == k) continue;
          // The normal's direction depends on the vertex order; multiplying by h cancels that, so
          // e is positive for a vertex on cent's side of the plane and negative beyond it.
          float e = dot(ri - r[std::size_t(m)], un) * h;
          if (e < -0.001f) {
            face = false;
            break;
          }
          if (std::abs(e) < 0.001f) divisor = 6.0f;
        }
        // For a cube of edge 2 about its centre, each face has four triangles of area 2 at height
        // 1, giving 4 * 2 / 6 = 4/3, and six faces make 8. Pyramids are added without sign, so
        // cent must not lie outside the polyhedron.
        if (face) vol += area * std::abs(h) / divisor;
      }
    }
  }
  return vol;
}

void get_centroid_coord(int32_t nv, std::span<const Vec3f> vert, Vec3f& cent, Vec3f& baryc) {
  math_3d_state.error.clear();
  cent = {0.0f, 0.0f, 0.0f};
  baryc = {0.0f, 0.0f, 0.0f};
  if (nv < 3) {
    math_3d_state.error.set("Centroid calculation needs 3 vertives as minimum");
    return;
  }
  if (std::size_t(nv) > vert.size()) {
    math_3d_state.error.set("Centroid calculation needs as many vertices as the number given");
    return;
  }
  // Both branches set up the linear system m * cent = rhs, which is solved once at the end.
  fio::Mat3f m;
  Vec3f rhs{};
  if (nv == 3) {
    const Vec3f &p1 = vert[0], &p2 = vert[1], &p3 = vert[2];
    Vec3f d12 = (p2 - p1), d13 = (p3 - p1);
    Vec3f n = cross(d12, d13);
    if (norm3(n) <= 1e-4f) {
      math_3d_state.error.set("Imposible to define a Plane with the three given points");
      return;
    }
    float l12 = norm3(d12), l13 = norm3(d13);
    if (l12 <= 1e-4f || l13 <= 1e-4f) {
      math_3d_state.error.set("Check your points! Seems that two of them are equal");
      return;
    }
    Vec3f u1 = d12 / l12;
    Vec3f u2 = d13 / l13;
    Vec3f m12 = 0.5f * (p1 + p2);
    Vec3f m13 = 0.5f * (p1 + p3);
    // The centre lies in the plane of the points and on the planes that halve the two edges from
    // p1 at right angles, so it is the circumcentre. For (0, 0, 0), (2, 0, 0) and (0, 2, 0) it is
    // (1, 1, 0), while baryc is (2/3, 2/3, 0).
    m = fio::Mat3f::from_rows({n, u1, u2});
    rhs = {dot(n, p2), dot(u1, m12), dot(u2, m13)};
    baryc = (p1 + p2 + p3) / 3.0f;
  } else {
    // Least-squares centre of a sphere: centred second moments against the centred
    // moments of rho^2.
    Vec3f s{};
    float sxx = 0, sxy = 0, sxz = 0, syy = 0, syz = 0, szz = 0, sr = 0;
    Vec3f sxr{};
    for (int32_t k = 0; k < nv; ++k) {
      const Vec3f& p = vert[std::size_t(k)];
      float r2 = dot(p, p);
      s += p;
      sxr += p * r2;
      sxx += p[0] * p[0];
      sxy += p[0] * p[1];
      sxz += p[0] * p[2];
      syy += p[1] * p[1];
      syz += p[1] * p[2];
      szz += p[2] * p[2];
      sr += r2;
    }
    const float fn = float(nv);
    float mxx = sxx - s[0] * s[0] / fn, mxy = sxy - s[0] * s[1] / fn, mxz = sxz - s[0] * s[2] / fn;
    float myy = syy - s[1] * s[1] / fn, myz = syz - s[1] * s[2] / fn, mzz = szz - s[2] * s[2] / fn;
    m = fio::Mat3f::from_rows({{{mxx, mxy, mxz}, {mxy, myy, myz}, {mxz, myz, mzz}}});
    // Equal distances from the centre c mean 2 c . (p - mean p) = rho^2 - mean rho^2 for each
    // vertex, which explains the factor one half.
    rhs = 0.5f * (sxr - s * sr / fn);
    baryc = s / fn;
  }
  float det = determ_a_r(m);
  // Four or more vertices in one plane end here: they fix no single sphere centre. baryc is
  // cleared as well, so both outputs are zero on any failure.
  if (std::abs(det) <= 1e-4f) {
    math_3d_state.error.set("Determinant is singular to calculate Centroid point");
    baryc = {0.0f, 0.0f, 0.0f};
    return;
  }
  // Cramer's rule: component k is the determinant with column k replaced by rhs, over det.
  for (int k = 1; k <= 3; ++k) {
    fio::Mat3f mk = m;
    mk.set_column(k, rhs);
    cent[std::size_t(k - 1)] = determ_a_r(mk) / det;
  }
}

// ---- coordinate conversions ------------------------------------------------------------

void get_cart_from_cylin_sp(float rho, float phi, float zeta, Vec3f& xo, std::string_view mode) {
  if (degrees(mode)) phi = float(double(phi) * kDegToRad);
  xo = {rho * std::cos(phi), rho * std::sin(phi), zeta};
}
void get_cart_from_cylin_dp(double rho, double phi, double zeta, Vec3d& xo, std::string_view mode) {
  if (degrees(mode)) phi = phi * kDegToRad;
  xo = {rho * std::cos(phi), rho * std::sin(phi), zeta};
}

void get_cylindr_coord_sp(const Vec3f& xo, float& rho, float& phi, float& zeta, std::string_view mode) {
  zeta = xo[2];
  rho = std::sqrt(xo[0] * xo[0] + xo[1] * xo[1]);
  phi = 0.0f;
  // On the axis the angle is undefined and stays 0. With the default tolerance, (1e-6, 1e-6, 1)
  // counts as on the axis, though rho keeps its small value.
  if (std::abs(xo[0]) > math_3d_state.eps3d || std::abs(xo[1]) > math_3d_state.eps3d) phi = std::atan2(xo[1], xo[0]);
  if (degrees(mode)) phi = float(double(phi) * kRadToDeg);
}
void get_cylindr_coord_dp(const Vec3d& xo, double& rho, double& phi, double& zeta, std::string_view mode) {
  const double eps = double(math_3d_state.eps3d);
  zeta = xo[2];
  rho = std::sqrt(xo[0] * xo[0] + xo[1] * xo[1]);
  phi = 0.0;
  if (std::abs(xo[0]) > eps || std::abs(xo[1]) > eps) phi = std::atan2(xo[1], xo[0]);
  if (degrees(mode)) phi = phi * kRadToDeg;
}

void get_cart_from_spher_sp(float r, float theta, float phi, Vec3f& xo, std::string_view mode) {
  if (degrees(mode)) {
    theta = float(double(theta) * kDegToRad);
    phi = float(double(phi) * kDegToRad);
  }
  // theta is measured from the z axis and phi in the xy plane from x: r = 2, theta = 90 and phi =
  // 0 degrees give (2, 0, 0).
  xo = {r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi), r * std::cos(theta)};
}
void get_cart_from_spher_dp(double r, double theta, double phi, Vec3d& xo, std::string_view mode) {
  if (degrees(mode)) {
    theta = theta * kDegToRad;
    phi = phi * kDegToRad;
  }
  xo = {r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi), r * std::cos(theta)};
}

void get_spheric_coord_sp(const Vec3f& xo, float& r, float& theta, float& phi, std::string_view mode) {
  r = std::sqrt(dot(xo, xo));
  theta = 0.0f;
  phi = 0.0f;
  if (r > 0.0f) {
    float q = xo[2] / r;
    // Rounding can push the ratio just past 1, where acos would return NaN.
    if (q > 1.0f) q = 1.0f;
    if (q < -1.0f) q = -1.0f;
    theta = std::acos(q);
    // The distance from pi is taken in double, as pi itself is a double constant.
    const double eps = double(math_3d_state.eps3d);
    // Near either pole phi is undefined and stays 0. The test needs theta in radians, so the
    // change to degrees comes last.
    if (!(theta < math_3d_state.eps3d || std::abs(double(theta) - kPi) < eps)) phi = std::atan2(xo[1], xo[0]);
  }
  if (degrees(mode)) {
    theta = float(double(theta) * kRadToDeg);
    phi = float(double(phi) * kRadToDeg);
  }
}
void get_spheric_coord_dp(const Vec3d& xo, double& r, double& theta, double& phi, std::string_view mode) {
  r = std::sqrt(dot(xo, xo));
  theta = 0.0;
  phi = 0.0;
  if (r > 0.0) {
    double q = xo[2] / r;
    if (q > 1.0) q = 1.0;
    if (q < -1.0) q = -1.0;
    theta = std::acos(q);
    const double eps = double(math_3d_state.eps3d);
    if (!(theta < eps || std::abs(theta - kPi) < eps)) phi = std::atan2(xo[1], xo[0]);
  }
  if (degrees(mode)) {
    theta = theta * kRadToDeg;
    phi = phi * kRadToDeg;
  }
}

// ---- Jacobi diagonalisation --------------------------------------------------------------

void matrix_diageigen(const fio::Mat3f& a, Vec3f& v, fio::Mat3f& c) {
  math_3d_state.error.clear();
  // Working copy: the upper triangle of a, mirrored so that u(i, j) reads either half.
  float u[3][3];
  // The lower triangle of a is not read, so an asymmetric input is treated as its upper half
  // mirrored.
  for (int i = 0; i < 3; ++i)
    for (int j = i; j < 3; ++j) u[i][j] = u[j][i] = a(i + 1, j + 1);
  c = fio::Mat3f::identity();
  // Each step moves the weight of an off-diagonal element onto the diagonal, so this sum grows
  // towards a fixed total and its growth measures progress.
  float s = u[0][0] * u[0][0] + u[1][1] * u[1][1] + u[2][2] * u[2][2];
  static constexpr int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (int sweep = 1; sweep <= 50; ++sweep) {
    for (const auto& pr : kPairs) {
      const int i = pr[0], j = pr[1];
      float d = u[i][i] - u[j][j];
      float t = std::abs(d);
      float cs, sn;
      // Equal diagonal elements call for 45 degrees whatever the off-diagonal element is, and the
      // formula below would divide by a d near zero.
      if (t <= 1e-7f) {
        cs = 0.70710677f;
        sn = 0.70710677f;
      } else {
        if (std::abs(u[i][j]) <= 1e-7f) {
          u[i][j] = u[j][i] = 0.0f;
          continue;
        }
        // t / d is the sign of d, so w carries the direction of the turn. For diagonal 3 and 0
        // with off-diagonal 2, w is 4, g is 5, cs is 0.894 and sn is 0.447, and the new diagonal
        // is 4 and -1.
        float w = 2.0f * u[i][j] * t / d;
        float g = std::sqrt(t * t + w * w);
        cs = std::sqrt((t / g + 1.0f) / 2.0f);
        sn = w / (2.0f * g * cs);
      }
      // Eigenvector columns: (col i, col j) <- (cs col i + sn col j, sn col i - cs col j).
      for (int k = 1; k <= 3; ++k) {
        float ci = c(k, i + 1), cj = c(k, j + 1);
        c(k, i + 1) = cs * ci + sn * cj;
        // Each step is a reflection and flips the handedness of the basis, so the final
        // eigenvectors may form a left-handed set.
        c(k, j + 1) = sn * ci - cs * cj;
      }
      // The same reflection on rows and columns i and j of the matrix.
      const float aii = u[i][i], ajj = u[j][j], aij = u[i][j];
      for (int k = 0; k < 3; ++k) {
        if (k == i || k == j) continue;
        float aki = u[k][i], akj = u[k][j];
        u[k][i] = u[i][k] = cs * aki + sn * akj;
        u[k][j] = u[j][k] = sn * aki - cs * akj;
      }
      u[i][i] = cs * cs * aii + 2.0f * cs * sn * aij + sn * sn * ajj;
      u[j][j] = sn * sn * aii - 2.0f * cs * sn * aij + cs * cs * ajj;
      // A later pair in the sweep can make this element nonzero again, hence the repeated sweeps.
      u[i][j] = u[j][i] = 0.0f;
    }
    float s1 = u[0][0] * u[0][0] + u[1][1] * u[1][1] + u[2][2] * u[2][2];
    // A matrix whose diagonal stays zero through a sweep is the zero matrix (every
    // off-diagonal element was just annihilated): converged, with the current basis.
    bool converged = (s1 == 0.0f) ? (u[0][1] == 0.0f && u[0][2] == 0.0f && u[1][2] == 0.0f) : (1.0f - s / s1 <= 1e-7f);
    if (converged) {
      // The eigenvalues are not sorted; v[k - 1] belongs to column k of c.
      v = {u[0][0], u[1][1], u[2][2]};
      return;
    }
    s = s1;
  }
  // After 50 sweeps the latest approximation is still returned, with the error set to mark it.
  v = {u[0][0], u[1][1], u[2][2]};
  math_3d_state.error.set(" Convergence not reached in diagonalization ");
}

}  // namespace murv
