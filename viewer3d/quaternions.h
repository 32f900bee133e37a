// The view orientation as a unit quaternion (w, x, y, z), scalar part first, identity
// (1, 0, 0, 0): products, axis-angle both ways, rotating a vector, and the rotations that
// the scene file's view words VIEW, ROTXYZ, ROTAX and SPHER name. Angles in degrees, single
// precision throughout.
#pragma once

#include <array>
#include <optional>

#include "viewer3d/scene_frame.h"

namespace kvs {

using Quaternion = std::array<float, 4>;
inline constexpr Quaternion identity_quaternion{1, 0, 0, 0};

// q1 ⊗ q2 (the rotation q2 followed by q1).
Quaternion Quaternion_Product(const Quaternion& q1, const Quaternion& q2);
// The rotation by angle about axis (any length); an axis shorter than 1e-8 gives the identity.
Quaternion Axis_Angle_Quaternion(float angle, const Vec3& axis);
// The angle 2·acosd(w) and the axis (x, y, z)/sind(angle/2); when that sine is within 1e-10
// of zero the axis is (x, y, z) as it stands (the identity gives angle 0 and axis 0).
void Quaternion_Axis_Angle(const Quaternion& q, float& angle, Vec3& axis);
// v rotated by q: the vector part of q ⊗ (0, v) ⊗ q̄.
Vec3 Rotate_By_Quaternion(const Quaternion& q, const Vec3& v);

// VIEW vx vy vz: the turn about z × v that takes +z onto v; none (the view is kept) for a
// direction shorter than 1e-5 or one along ±z.
std::optional<Quaternion> view_direction_quaternion(const Vec3& v);
// ROTXYZ ax ay az: the turns about x, then y, then z (qz ⊗ qy ⊗ qx).
Quaternion rotxyz_quaternion(float ax, float ay, float az);
// SPHER theta phi: the turn that takes +z to the polar angle theta and azimuth phi; none when
// that direction lies within 1e-5 of the z axis.
std::optional<Quaternion> spher_quaternion(float theta, float phi);

}  // namespace kvs
