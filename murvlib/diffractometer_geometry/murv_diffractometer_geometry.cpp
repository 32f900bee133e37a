// Diffractometer frames: the three elementary rotations and the transforms of a reciprocal
// vector between the phi-axis, chi and laboratory frames. Products with two or three
// matrices apply the innermost rotation first, one matrix-vector product at a time.
#include <cmath>

#include "murvlib/murv_diffractometer_geometry.h"
#include "murvlib/murv_math_general.h"

namespace murv {

// A positive angle turns x towards -y: at 90 degrees (1,0,0) becomes (0,-1,0).
fio::Mat3f Phi_Mat(float angle) {
  const float c = cosd_sp(angle), s = sind_sp(angle);
  return fio::Mat3f::from_rows({{{c, s, 0.0f}, {-s, c, 0.0f}, {0.0f, 0.0f, 1.0f}}});
}

// At 90 degrees (0,0,1) becomes (1,0,0), so a positive angle turns z towards x.
fio::Mat3f Chi_Mat(float angle) {
  const float c = cosd_sp(angle), s = sind_sp(angle);
  return fio::Mat3f::from_rows({{{c, 0.0f, s}, {0.0f, 1.0f, 0.0f}, {-s, 0.0f, c}}});
}

fio::Mat3f Rot_X_Mat(float angle) {
  const float c = cosd_sp(angle), s = sind_sp(angle);
  return fio::Mat3f::from_rows({{{1.0f, 0.0f, 0.0f}, {0.0f, c, -s}, {0.0f, s, c}}});
}

Vec3f Rotate_Z(const Vec3f& v, float angle) { return Phi_Mat(angle) * v; }

// The transpose of a rotation is its inverse, so this undoes Rotate_Z for the same angle.
Vec3f Rotate_Z_Back(const Vec3f& v, float angle) { return fio::transposed(Phi_Mat(angle)) * v; }

// With the chi and phi that Chi_Phi_Of_Vector gives for v, the result lies along +x with the
// length of v.
Vec3f Z3_From_Z1(const Vec3f& v, float chi, float phi) { return Chi_Mat(chi) * (Phi_Mat(phi) * v); }

Vec3f Z1_From_Z3(const Vec3f& v, float chi, float phi) {
  return fio::transposed(Phi_Mat(phi)) * (fio::transposed(Chi_Mat(chi)) * v);
}

Vec3f Z4_From_Z1(const Vec3f& v, float omega, float chi, float phi) {
  return Phi_Mat(omega) * Z3_From_Z1(v, chi, phi);
}

// Undoes the rotations of Z4_From_Z1 in reverse order: omega, then chi, then phi.
Vec3f Z1_From_Z4(const Vec3f& v, float omega, float chi, float phi) {
  return Z1_From_Z3(fio::transposed(Phi_Mat(omega)) * v, chi, phi);
}

// The unit vector of the diffracted beam less that of the direct beam along +y, divided by wave,
// which must not be 0. Wave 1, gamma 90 and nu 0 give (1,-1,0); both angles at 0 give the zero
// vector.
Vec3f Z4_From_Detector(float wave, float gamma, float nu) {
  const float cn = cosd_sp(nu);
  return {sind_sp(gamma) * cn / wave, (cosd_sp(gamma) * cn - 1.0f) / wave, sind_sp(nu) / wave};
}

Vec3f Z_From_Normal_Beam(float wave, float gamma, float omega, float nu) {
  return Rotate_Z_Back(Z4_From_Detector(wave, gamma, nu), omega);
}

Vec3f Z1_From_Normal_Beam(float wave, float chi, float phi, float gamma, float omega, float nu) {
  return Z1_From_Z4(Z4_From_Detector(wave, gamma, nu), omega, chi, phi);
}

Vec3f Z1_From_Angles_Mat(float wave, float two_theta, float omega, float chi, float phi) {
  return Z1_From_Z4(Z4_From_Detector(wave, two_theta, 0.0f), omega, chi, phi);
}

// The product of Z1_From_Angles_Mat written out, so both must keep the same sign conventions. At
// omega = theta the angle a is 0 and the direction depends on chi and phi alone.
Vec3f Z1_From_Angles(float wave, float two_theta, float omega, float chi, float phi) {
  const float theta = two_theta * 0.5f;
  const float dstar = 2.0f * sind_sp(theta) / wave;
  const float a = omega - theta;
  const float cp = cosd_sp(phi), sp = sind_sp(phi), cc = cosd_sp(chi), sc = sind_sp(chi);
  const float ca = cosd_sp(a), sa = sind_sp(a);
  return {dstar * (cp * cc * ca - sp * sa), dstar * (sp * cc * ca + cp * sa), dstar * (sc * ca)};
}

void Chi_Phi_Of_Vector(const Vec3f& z, float& chi, float& phi) {
  // On the z axis phi is undetermined and set to 0; the zero vector also ends here, with chi = 90.
  if (z[0] == 0.0f && z[1] == 0.0f) {
    phi = 0.0f;
    chi = z[2] >= 0.0f ? 90.0f : -90.0f;
    return;
  }
  phi = atan2d_sp(z[1], z[0]);
  chi = atan2d_sp(z[2], std::sqrt(z[0] * z[0] + z[1] * z[1]));
}

void Unit_Vector(Vec3f& v, bool& null) {
  const float r2 = dot(v, v);
  // The negated test also reports a NaN length as null; in either case v is left as it was.
  null = !(r2 > 0.0f);
  if (null) return;
  const float r = std::sqrt(r2);
  v = v / r;
}

}  // namespace murv
