// Single-crystal diffractometer geometry: the frames of an Eulerian-cradle instrument and
// its detector, the elementary rotation matrices, and the carrying of a reciprocal vector
// between the phi-axis frame (z1), the chi frame (z3) and the laboratory frame (z4).
//
// Laboratory frame: x, y, z right-handed, z vertical (up), the incident beam along +y; 2theta
// and gamma are measured in the horizontal plane from +y towards +x, nu is the elevation of
// the diffracted beam above that plane. z1 = UB.h; z3 = X(chi).Phi(phi).z1; z4 = Omega(omega).z3.
// Reals are single precision and angles are degrees, through the degree trigonometry of the
// mathematics module. The routines report failures through codes or flags, never through a
// module error state.
#pragma once

#include <cstdint>

#include "murvlib/murv_math_3d.h"  // Vec3f
#include "runtime/runtime.h"

namespace murv {

// ==== Frames, rotation matrices and reciprocal-vector transforms ========================

// Phi(a) = [[c, s, 0], [-s, c, 0], [0, 0, 1]] (also the omega matrix Omega),
// X(a) = [[c, 0, s], [0, 1, 0], [-s, 0, c]] (the chi matrix) and the rotation about x
// [[1, 0, 0], [0, c, -s], [0, s, c]], with c = cos a, s = sin a.
fio::Mat3f Phi_Mat(float angle);
fio::Mat3f Chi_Mat(float angle);
fio::Mat3f Rot_X_Mat(float angle);

// Phi(a).v and Phi(a)^T.v.
Vec3f Rotate_Z(const Vec3f& v, float angle);
Vec3f Rotate_Z_Back(const Vec3f& v, float angle);

// X(chi).Phi(phi).v and its inverse Phi(phi)^T.X(chi)^T.v.
Vec3f Z3_From_Z1(const Vec3f& v, float chi, float phi);
Vec3f Z1_From_Z3(const Vec3f& v, float chi, float phi);
// Omega(omega).X(chi).Phi(phi).v and its inverse.
Vec3f Z4_From_Z1(const Vec3f& v, float omega, float chi, float phi);
Vec3f Z1_From_Z4(const Vec3f& v, float omega, float chi, float phi);

// Scattering vector in the laboratory of a beam diffracted at (gamma, nu), wavelength in
// angstrom: (sin g cos n, cos g cos n - 1, sin n)/wave, of length 2 sin(theta)/wave.
Vec3f Z4_From_Detector(float wave, float gamma, float nu);
// That vector in the frame of a normal-beam crystal turned by omega: Omega(omega)^T.z4.
Vec3f Z_From_Normal_Beam(float wave, float gamma, float omega, float nu);
// ... and in the phi-axis frame of a crystal on an Eulerian cradle.
Vec3f Z1_From_Normal_Beam(float wave, float chi, float phi, float gamma, float omega, float nu);
// z1 of a reflection seen at 2theta in the horizontal plane, by the matrices and by the
// closed formula d*.(cos phi cos chi cos a - sin phi sin a, sin phi cos chi cos a + cos phi
// sin a, sin chi cos a), a = omega - theta. The two agree to rounding.
Vec3f Z1_From_Angles_Mat(float wave, float two_theta, float omega, float chi, float phi);
Vec3f Z1_From_Angles(float wave, float two_theta, float omega, float chi, float phi);

// chi and phi that bring z onto +x: phi = atan2d(y, x), chi = atan2d(z, sqrt(x^2 + y^2));
// a vector on the z axis (x = y = 0 exactly) gives phi = 0 and chi = +90 (z >= 0) or -90.
void Chi_Phi_Of_Vector(const Vec3f& z, float& chi, float& phi);

// v divided by its length. A vector whose squared length is not above 0 is left as it was
// and `null` becomes true; otherwise `null` is false.
void Unit_Vector(Vec3f& v, bool& null);

}  // namespace murv
