// The view quaternion's operations (see quaternions.h).
#include "viewer3d/quaternions.h"

#include <cmath>

#include "murvlib/murv_math_3d.h"       // cross_product_sp
#include "murvlib/murv_math_general.h"  // cosd_sp, sind_sp, acosd_sp

namespace kvs {

namespace {

// Cartesian length without scaling. The callers test it against a small limit before they divide
// by it.
float length(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// (cosd(angle/2), sind(angle/2)·u) for a unit vector u.
Quaternion half_turn(float angle, const Vec3& u) {
  const float s = murv::sind_sp(angle / 2);
  return {murv::cosd_sp(angle / 2), s * u[0], s * u[1], s * u[2]};
}

}  // namespace

// The scalar part is w1·w2 − p1·p2 and the vector part w1·p2 + w2·p1 + p1 × p2. The cross product
// changes sign when the arguments are swapped, so their order matters. Two quarter turns about z,
// each (0.7071, 0, 0, 0.7071), give (0, 0, 0, 1), the half turn.
Quaternion Quaternion_Product(const Quaternion& q1, const Quaternion& q2) {
  const murv::Vec3f p1{q1[1], q1[2], q1[3]}, p2{q2[1], q2[2], q2[3]};
  const murv::Vec3f c = murv::cross_product_sp(p1, p2);
  const float w = q1[0] * q2[0] - (p1[0] * p2[0] + p1[1] * p2[1] + p1[2] * p2[2]);
  Quaternion r{w, 0, 0, 0};
  for (int i = 0; i < 3; ++i) r[i + 1] = q1[0] * p2[i] + q2[0] * p1[i] + c[i];
  return r;
}

Quaternion Axis_Angle_Quaternion(float angle, const Vec3& axis) {
  const float n = length(axis);
  // This test has to come before the division by n, which would otherwise give infinite or NaN
  // components for a zero axis.
  if (n < 1e-8f) return identity_quaternion;
  return half_turn(angle, {axis[0] / n, axis[1] / n, axis[2] / n});
}

void Quaternion_Axis_Angle(const Quaternion& q, float& angle, Vec3& axis) {
  angle = 2 * murv::acosd_sp(q[0]);
  const float s = murv::sind_sp(angle / 2);
  if (std::fabs(s) <= 1e-10f)
    axis = {q[1], q[2], q[3]};
  else
    axis = {q[1] / s, q[2] / s, q[3] / s};
}

Vec3 Rotate_By_Quaternion(const Quaternion& q, const Vec3& v) {
  // The conjugate equals the inverse only for a unit quaternion. One of length 2 would also
  // stretch v fourfold, so callers must keep q normalised.
  const Quaternion r = Quaternion_Product(Quaternion_Product(q, {0, v[0], v[1], v[2]}), {q[0], -q[1], -q[2], -q[3]});
  return {r[1], r[2], r[3]};
}

std::optional<Quaternion> view_direction_quaternion(const Vec3& v) {
  const float n = length(v);
  if (n <= 1e-5f) return std::nullopt;
  const Vec3 u{v[0] / n, v[1] / n, v[2] / n};
  const float theta = murv::acosd_sp(u[2]);
  // This is z × u, whose length is the sine of theta. For v = (1, 0, 0), theta is 90 and the axis
  // is (0, 1, 0), which carries +z onto +x.
  const Vec3 a{-u[1], u[0], 0};
  const float m = length(a);
  if (m <= 1e-5f) return std::nullopt;
  return half_turn(theta, {a[0] / m, a[1] / m, a[2] / m});
}

Quaternion rotxyz_quaternion(float ax, float ay, float az) {
  const Quaternion qx = half_turn(ax, {1, 0, 0}), qy = half_turn(ay, {0, 1, 0}), qz = half_turn(az, {0, 0, 1});
  // The rightmost factor acts on a vector first, so regrouping is harmless but reordering changes
  // the view.
  return Quaternion_Product(Quaternion_Product(qz, qy), qx);
}

std::optional<Quaternion> spher_quaternion(float theta, float phi) {
  const float st = murv::sind_sp(theta);
  // The z axis crossed with the direction (sin θ cos φ, sin θ sin φ, cos θ), the same construction
  // as in view_direction_quaternion.
  const Vec3 a{-murv::sind_sp(phi) * st, murv::cosd_sp(phi) * st, 0};
  const float m = length(a);
  if (m <= 1e-5f) return std::nullopt;
  return half_turn(theta, {a[0] / m, a[1] / m, a[2] / m});
}

}  // namespace kvs
