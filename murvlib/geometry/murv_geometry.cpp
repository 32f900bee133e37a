// Elementary geometry: torsions, reductions of angles and coordinates, angles between
// vectors, distances (plain and with standard deviations), rotation matrices, rotation axes
// and Euler-type angles, and the module's error state.
#include <cmath>

#include "murvlib/geometry/murv_geometry_detail.h"
#include "murvlib/murv_math_general.h"

namespace murv {

// Get_PhiTheChi and get_euler_from_fract set the error state on failure but do not clear it on
// success, so it has to be cleared before a call whose outcome is to be read from it.
void Init_Err_Geom() { err_geom.clear(); }

// ==== Torsions =====================================================================

// IUPAC sign: seen along the middle bond v, the torsion is positive when the first bond must
// be turned clockwise to eclipse the last one, i.e. when (u x v) x (v x w) points along v (the
// triple product u . (v x w) is positive). An anti-periplanar arrangement gives +180.
float Dihedral_Angle_Vectors(const Vec3f& u, const Vec3f& v, const Vec3f& w) {
  const Vec3f n1 = cross_product_sp(u, v);
  const Vec3f n2 = cross_product_sp(v, w);
  const Vec3f m = cross_product_sp(n1, n2);
  // A planar arrangement makes the product zero, which counts as positive; this is what gives +180
  // rather than -180 for the anti-periplanar case.
  const float sign = dot(m, v) < 0.0f ? -1.0f : 1.0f;
  const float l1 = geo::norm(n1), l2 = geo::norm(n2);
  if (l1 < 1e-5f || l2 < 1e-5f) return 0.0f;  // three consecutive points on a line
  // The cosine comes from the normals of the two planes, which is why their lengths are tested
  // before this division.
  const float c = dot(n1, n2) / l1 / l2;
  return sign * acosd_sp(c);
}

float Dihedral_Angle_Points(const Vec3f& p1, const Vec3f& p2, const Vec3f& p3, const Vec3f& p4) {
  // The bonds must be taken in chain order, each as later point minus earlier one, for the sign
  // rule of Dihedral_Angle_Vectors to hold.
  return Dihedral_Angle_Vectors(p2 - p1, p3 - p2, p4 - p3);
}

// ==== Reductions ====================================================================

float Angle_Mod_Pi(float a) {
  constexpr double six_pi = 18.84955592153876, two_pi = 6.283185307179586, pi = 3.141592653589793;
  // The result lies in (-pi, pi]. fmod keeps the sign of its argument, so 6 pi is added to make
  // inputs down to -6 pi non-negative first. For a = 4 the remainder is 4 and the result 4 - 6.283
  // = -2.283; for a = -4 it is 2.283 directly.
  const float r = float(std::fmod(double(a) + six_pi, two_pi));
  if (double(r) > pi) return float(double(r) - two_pi);
  return r;
}

std::vector<float> Angle_Mod_Pi_Vec(std::span<const float> a) {
  std::vector<float> r(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) r[i] = Angle_Mod_Pi(a[i]);
  return r;
}

float Reduce_To_Cell(float x) {
  // The shift by 10 keeps the sum non-negative for x >= -10, since trunc rounds towards zero:
  // -0.25 becomes 9.75 and gives 0.75, and 1.25 becomes 11.25 and gives 0.25.
  const float t = x + 10.0f;
  return t - std::trunc(t);
}

std::vector<float> Reduce_To_Cell_Vec(std::span<const float> x) {
  std::vector<float> r(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) r[i] = Reduce_To_Cell(x[i]);
  return r;
}

// ==== Angles between vectors ==========================================================

namespace {

// Angle from the two lengths and the scalar product; 0 when a length is below 1e-5.
float angle_from_products(float lu, float lv, float p) {
  if (lu < 1e-5f || lv < 1e-5f) return 0.0f;
  return acosd_sp(p / lu / lv);
}

float plain_angle(std::span<const float> u, std::span<const float> v) {
  float uu = 0.0f, vv = 0.0f, p = 0.0f;
  // The length of u sets the loop, so v must have at least as many components.
  for (std::size_t i = 0; i < u.size(); ++i) {
    uu += u[i] * u[i];
    vv += v[i] * v[i];
    p += u[i] * v[i];
  }
  return angle_from_products(std::sqrt(uu), std::sqrt(vv), p);
}

float metric_angle(std::span<const float> u, std::span<const float> v, fio::MatrixView<const float> g) {
  // Lengths and scalar product are u.G.u, v.G.v and u.G.v, with G the metric of the axes the
  // components refer to; G must cover n by n elements and is indexed from 1, unlike the spans.
  // With a unit matrix this gives the same angle as plain_angle.
  const int n = int(u.size());
  float ugu = 0.0f, vgv = 0.0f, ugv = 0.0f;
  for (int i = 1; i <= n; ++i) {
    float gu = 0.0f, gv = 0.0f;
    for (int j = 1; j <= n; ++j) {
      gu += g(i, j) * u[std::size_t(j - 1)];
      gv += g(i, j) * v[std::size_t(j - 1)];
    }
    ugu += u[std::size_t(i - 1)] * gu;
    vgv += v[std::size_t(i - 1)] * gv;
    ugv += u[std::size_t(i - 1)] * gv;
  }
  return angle_from_products(std::sqrt(ugu), std::sqrt(vgv), ugv);
}

std::vector<float> to_reals(std::span<const int32_t> v) { return std::vector<float>(v.begin(), v.end()); }

}  // namespace

float Vector_Angle_Real(std::span<const float> u, std::span<const float> v) { return plain_angle(u, v); }
float Vector_Angle_Real(std::span<const float> u, std::span<const float> v, fio::MatrixView<const float> g) {
  return metric_angle(u, v, g);
}
float Vector_Angle_Int(std::span<const int32_t> u, std::span<const int32_t> v) {
  return plain_angle(to_reals(u), to_reals(v));
}
float Vector_Angle_Int(std::span<const int32_t> u, std::span<const int32_t> v, fio::MatrixView<const float> g) {
  // The temporary vectors live until the whole call has returned, so the spans made from them stay
  // valid throughout metric_angle.
  return metric_angle(to_reals(u), to_reals(v), g);
}

// ==== Distances =========================================================================

float Distance_Fract(const Vec3f& x0, const Vec3f& x1, const Crystal_Cell& cell) {
  // The difference is used as given, without reduction to the nearest lattice image: fractional x
  // of 0.05 and 0.95 lie 0.9 of the axis apart, not 0.1.
  return geo::norm(cell.Cr_Orth_cel * (x1 - x0));
}

namespace {

Vec3f spherical_to_cartesian(const Vec3f& p) {
  // The components are the radius, the angle from the z axis and the azimuth in the xy plane; with
  // the second one zero the point lies on z whatever the azimuth.
  const float st = sind_sp(p[1]), ct = cosd_sp(p[1]), sp = sind_sp(p[2]), cp = cosd_sp(p[2]);
  return {p[0] * st * cp, p[0] * st * sp, p[0] * ct};
}

}  // namespace

float Distance_Sph_Cart(const Vec3f& p1, const Vec3f& p2, std::string_view mode) {
  // Only the first letter counts, in either case. An empty mode means Cartesian, and an unknown
  // letter gives a distance of 0.
  const char c = mode.empty() ? 'C' : mode[0];
  if (c == 'C' || c == 'c') return geo::norm(p2 - p1);
  if (c == 'S' || c == 's') return geo::norm(spherical_to_cartesian(p2) - spherical_to_cartesian(p1));
  return 0.0f;
}

void Distance_With_Sigma(const Crystal_Cell& cell, const Deriv_Orth& deriv, const Vec3f& x0, const Vec3f& x1,
                         const Vec3f& s0, const Vec3f& s1, float& d, float& sd) {
  constexpr double to_rad = 0.017453292519943295;
  const Vec3f delta = x1 - x0;
  const Vec3f x = cell.Cr_Orth_cel * delta;
  d = geo::norm(x);
  if (d <= 0.0f) {  // coincident positions: no direction, no propagated error
    sd = 0.0f;
    return;
  }
  std::array<float, 6> g{};
  // Each g[k] is the distance times its derivative with respect to one cell parameter, lengths
  // first and then angles. The common factor d is divided out once, at the end.
  for (std::size_t k = 0; k < 6; ++k) g[k] = dot(x, deriv[k] * delta);
  float s = 0.0f;
  // x . Cr_Orth_cel; each component is squared, so the sign of a zero does not matter.
  const Vec3f h = x * cell.Cr_Orth_cel;
  // Both positions have the same derivative apart from its sign, so their variances simply add.
  // With a cubic cell of edge 10 without errors, delta = (0.1, 0, 0) and 0.001 on each x, h is
  // (10, 0, 0), s = 100 * 0.000002 and sd = 0.014.
  for (std::size_t j = 0; j < 3; ++j) s += h[j] * h[j] * (s1[j] * s1[j] + s0[j] * s0[j]);
  for (std::size_t k = 0; k < 3; ++k) {
    const float t = g[k] * cell.cell_len_std[k];
    s += t * t;
  }
  for (std::size_t k = 0; k < 3; ++k) {
    // The angle deviations are converted from degrees to radians here, so deriv[3..5] have to be
    // derivatives per radian.
    const double t = double(g[k + 3]) * double(cell.cell_ang_std[k]) * to_rad;
    s += float(t * t);
  }
  sd = std::sqrt(s) / d;
}

// ==== Rotation matrices ===================================================================

namespace {

float angle_in_radians(float omega, std::string_view mode) {
  // The degree conversion is done in double and rounded once; any other mode passes omega through
  // as radians.
  return geo::degrees_mode(mode) ? float(double(omega) * 0.017453292519943295) : omega;
}

}  // namespace

fio::Mat3f Matrix_Rot_X(float omega, std::string_view mode) {
  const float w = angle_in_radians(omega, mode), c = std::cos(w), s = std::sin(w);
  // These matrices act on column vectors: 90 degrees about x takes y to z, about y takes z to x,
  // and about z takes x to y. The transpose is the reverse rotation.
  return fio::Mat3f::from_rows({{{1.0f, 0.0f, 0.0f}, {0.0f, c, -s}, {0.0f, s, c}}});
}

fio::Mat3f Matrix_Rot_Y(float omega, std::string_view mode) {
  const float w = angle_in_radians(omega, mode), c = std::cos(w), s = std::sin(w);
  return fio::Mat3f::from_rows({{{c, 0.0f, s}, {0.0f, 1.0f, 0.0f}, {-s, 0.0f, c}}});
}

fio::Mat3f Matrix_Rot_Z(float omega, std::string_view mode) {
  const float w = angle_in_radians(omega, mode), c = std::cos(w), s = std::sin(w);
  return fio::Mat3f::from_rows({{{c, -s, 0.0f}, {s, c, 0.0f}, {0.0f, 0.0f, 1.0f}}});
}

fio::Mat3f Matrix_PhiTheChi(float phi, float theta, float chi, std::string_view mode) {
  const float p = angle_in_radians(phi, mode), t = angle_in_radians(theta, mode), x = angle_in_radians(chi, mode);
  const float cp = std::cos(p), sp = std::sin(p), ct = std::cos(t), st = std::sin(t), cx = std::cos(x),
              sx = std::sin(x);
  // This is the product Rz(phi) . Ry(theta) . Rz(chi), so chi acts first on a column vector.
  // Get_PhiTheChi reads the angles back from the third row and third column, and must change
  // together with this layout.
  return fio::Mat3f::from_rows({{{cp * ct * cx - sp * sx, -cp * ct * sx - sp * cx, cp * st},
                                 {sp * ct * cx + cp * sx, -sp * ct * sx + cp * cx, sp * st},
                                 {-st * cx, st * sx, ct}}});
}

// ==== Rotation axes and Euler-type angles ==================================================

void Rot_Axis_Angle(const fio::Mat3f& r, Vec3f& axis, float& angle) {
  // The trace of a rotation is 1 + 2 cos(angle). The clamp keeps a rounded trace inside the domain
  // of the arc cosine.
  const float c = std::clamp(((r(1, 1) - 1.0f) + r(2, 2) + r(3, 3)) * 0.5f, -1.0f, 1.0f);
  angle = acosd_sp(c);
  // At 180 degrees the matrix is symmetric and the differences in the other branch vanish, so the
  // axis needs another source. Neither branch normalises it: a half turn about z gives (0, 0,
  // 1.414), the general branch a length of 2 sin(angle), and the identity the zero vector.
  if (std::abs(angle - 180.0f) < 0.001f) {
    // A half turn: the axis from the diagonal; rounding below -1 is taken as -1.
    auto root = [](float t) { return std::sqrt(std::max(t + 1.0f, 0.0f)); };
    auto sg = [](float t) { return t < 0.0f ? -1.0f : 1.0f; };
    axis = {root(r(1, 1)), sg(r(1, 2)) * root(r(2, 2)), sg(r(1, 3)) * root(r(3, 3))};
  } else {
    axis = {r(2, 3) - r(3, 2), r(3, 1) - r(1, 3), r(1, 2) - r(2, 1)};
  }
}

namespace {

// Sum of |M^T.M - I| over the nine elements.
float orthogonality_defect(const fio::Mat3f& m) {
  const fio::Mat3f p = fio::transposed(m) * m;
  float sum = 0.0f;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) sum += std::abs(p(i, j) - (i == j ? 1.0f : 0.0f));
  return sum;
}

}  // namespace

void Get_PhiTheChi(const fio::Mat3f& m, float& phi, float& theta, float& chi, std::string_view mode) {
  // On refusal phi, theta and chi keep the values the caller had in them, since they are written
  // only at the end.
  if (orthogonality_defect(m) > 5e-5f) {
    err_geom.set(" Error in Get_PhiTheChi ... the input matrix is not orthogonal! ");
    return;
  }
  float p = 0.0f, t = 0.0f, x = 0.0f;
  // With theta at 0 or pi, phi and chi turn about the same line and only their sum or difference
  // is fixed, so phi is left at 0.
  if (std::abs(m(3, 3) - 1.0f) < 1e-5f) {
    x = std::acos(std::clamp(m(1, 1), -1.0f, 1.0f));
  } else if (std::abs(m(3, 3) + 1.0f) < 1e-5f) {
    t = 3.1415927f;
    x = std::acos(std::clamp(-m(1, 1), -1.0f, 1.0f));
  } else {
    // Here sin(theta) is positive, so it cancels inside both atan2 calls and leaves their
    // quadrants right. Phi = 90, theta = 90, chi = 0 give m(2,3) = 1, m(1,3) = 0 and m(3,1) = -1,
    // from which the same angles return.
    t = std::acos(m(3, 3));
    p = std::atan2(m(2, 3), m(1, 3));
    x = std::atan2(m(3, 2), -m(3, 1));
  }
  if (geo::degrees_mode(mode)) {
    constexpr double to_deg = 57.29577951308232;
    p = float(double(p) * to_deg);
    t = float(double(t) * to_deg);
    x = float(double(x) * to_deg);
  }
  phi = p;
  theta = t;
  chi = x;
}

void get_euler_from_fract(const Vec3f& x1, const Vec3f& x2, const Vec3f& x3, const fio::Mat3f& m, float& phi,
                          float& theta, float& chi, fio::Mat3f* frame, std::string_view mode) {
  // The third point is the origin of the frame: z points to x1, y is normal to the plane, and x
  // lies in the plane on the side of x2.
  const Vec3f z0 = m * (x1 - x3);
  const Vec3f v0 = m * (x2 - x3);
  const float lz = geo::norm(z0), lv = geo::norm(v0);
  const Vec3f z = z0 * (1.0f / lz), v = v0 * (1.0f / lv);
  const Vec3f y0 = cross_product_sp(z, v);
  const float ly = geo::norm(y0);
  // ly is the sine of the angle at x3. The test is written as a negated "greater than" so that the
  // NaN values produced by a zero length above are refused too; frame and angles then stay
  // untouched.
  if (!(lz > 0.0f && lv > 0.0f && ly > 1e-6f)) {
    // Coincident or collinear points span no plane: there is no frame to orient.
    err_geom.set(" Error in get_euler_from_fract ... the three points do not define a plane! ");
    return;
  }
  const Vec3f y = y0 * (1.0f / ly);
  // y and z are perpendicular unit vectors, so x needs no normalising. With m the identity, x1 -
  // x3 along z and x2 - x3 along x, the frame is the identity and all three angles are 0.
  const Vec3f x = cross_product_sp(y, z);
  const fio::Mat3f f = fio::Mat3f::from_columns(x, y, z);
  if (frame) *frame = f;
  Get_PhiTheChi(f, phi, theta, chi, mode);
}

}  // namespace murv
