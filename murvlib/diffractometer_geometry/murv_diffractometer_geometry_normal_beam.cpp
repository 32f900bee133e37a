// Settings off the bisecting plane: a four-circle instrument with a lifted detector, normal-
// beam instruments (one vertical rotation omega, detector angles gamma and nu), the
// conversion between bisecting and normal-beam angles, and white-beam (Laue) directions.
#include <cmath>

#include "murvlib/murv_diffractometer_geometry.h"
#include "murvlib/diffractometer_geometry/murv_diffractometer_geometry_detail.h"
#include "murvlib/murv_math_general.h"

namespace murv {

namespace {

using namespace diffractometer_detail;

// Below this cosine the detector counts as vertical, and Lifting_Detector_Angles takes a branch
// that does not divide by cos(nu).
constexpr float min_cos_nu = 1.0e-4f;
// Smallest distance of a vector from the rotation axis that a normal-beam setting accepts.
constexpr float min_axis_distance = 1.0e-10f;
// Smallest |z|, and squared horizontal length, of Normal_Beam_From_Hkl.
constexpr float min_hkl_vector = 1.0e-6f;
constexpr float min_hkl_horizontal2 = 1.0e-5f;

float sign_of(bool positive) { return positive ? 1.0f : -1.0f; }

// omega of a normal-beam setting: the rotation that brings z onto the Ewald sphere on the
// side of positive gamma. x = 2 sin^2(theta)/(r wave) <= 1.
float normal_beam_omega(const Vec3f& z, float x) {
  // Two rotations give the y component -r x that the Ewald sphere asks for, and this first one
  // puts v at negative x. For z = (1,0,0) and x = 0.5, om is -210 and v is (-0.866, -0.5).
  float om = -asind_sp(x) - atan2d_sp(z[1], -z[0]);
  const Vec3f v = Rotate_Z(z, om);
  // Mirrors v in the y axis, which keeps y and makes x positive, as a positive gamma needs. The
  // example moves on by -120 to -330, which reduces to 30.
  if (v[0] <= 0.0f) om -= 2.0f * atan2d_sp(-v[0], -v[1]);
  return Reduce_Angle_180(om);
}

}  // namespace

// Takes off whole turns: 190 becomes -170. At the ends the sign changes, 180 to -180 and -180 to
// 180.
float Reduce_Angle_180(float x) {
  const float s = x >= 0.0f ? 180.0f : -180.0f;
  return x - 360.0f * std::trunc((x + s) / 360.0f);
}

// Here nu is given and the other angles follow from it. On any non-zero code all four output
// angles are 0.
void Lifting_Detector_Angles(float wave, const Vec3f& z, float nu, float& ch, float& ph, float& gamma, float& om,
                             int32_t& code) {
  float chi0 = 0.0f;
  Chi_Phi_Of_Vector(z, chi0, ph);
  float s = 0.0f;
  code = reach(wave, length(z), s);
  const auto clear = [&] { ch = ph = gamma = om = 0.0f; };
  if (code != Setting_Ok) return clear();
  const float theta = asind_sp(s);
  if (std::abs(cosd_sp(nu)) > min_cos_nu) {
    // This is cos(gamma), from cos(2 theta) = cos(gamma) cos(nu). It passes 1 when the detector is
    // lifted beyond 2 theta: 2 theta = 20 and nu = 30 give 1.085 and code -2.
    const float x = cosd_sp(2.0f * theta) / cosd_sp(nu);
    if (std::abs(x) > 1.0f) {
      code = -2;
      return clear();
    }
    gamma = acosd_sp(x);
    const Vec3f q = Z4_From_Detector(wave, gamma, nu);
    om = atan2d_sp(-q[1], q[0]);
    // q[2] / d* is the sine of the elevation that must remain after the chi rotation, so chi stops
    // short of chi0 by that angle.
    ch = Reduce_Angle_180(chi0 - asind_sp(wave * q[2] / (2.0f * sind_sp(theta))));
    return;
  }
  // With the beam leaving vertically 2 theta can only be 90, so theta is accepted only close to
  // 45, and the elevation that must remain is 45 degrees up or down.
  if (theta > 44.99f && theta < 45.01f) {
    gamma = 90.0f;
    om = 90.0f;
    ch = Reduce_Angle_180(chi0 - 45.0f * sign_of(nu >= 0.0f));
    return;
  }
  code = Setting_Degenerate;
  clear();
}

void Normal_Beam_From_Z(float wave, const Vec3f& z, float& gamma, float& om, float& nu, int32_t& code) {
  gamma = om = nu = 0.0f;
  float s = 0.0f;
  code = reach(wave, length(z), s);
  if (code != Setting_Ok) return;
  const float theta = asind_sp(s);
  const float r = std::sqrt(z[0] * z[0] + z[1] * z[1]);
  // Omega cannot move a vector that lies on its own axis.
  if (r <= min_axis_distance) {
    code = Setting_Degenerate;
    return;
  }
  const float st = sind_sp(theta);
  // The rotated vector needs a y component of -2 sin^2(theta) / wave, and rotation about z can
  // supply at most r. Up to rounding, x <= 1 also keeps wave * z[2] within 1 for the arcsine
  // below.
  const float x = 2.0f * st * st / (r * wave);
  if (x > 1.0f) {
    code = -2;
    return;
  }
  om = normal_beam_omega(z, x);
  nu = asind_sp(wave * z[2]);
  gamma = acosd_sp(cosd_sp(2.0f * theta) / cosd_sp(nu));
}

void Normal_Beam_From_Z1(float wave, const Vec3f& z1, float ch, float ph, float& gamma, float& om, float& nu,
                         int32_t& code) {
  Normal_Beam_From_Z(wave, Z3_From_Z1(z1, ch, ph), gamma, om, nu, code);
}

// The codes have their own meaning here: 4 is a vector too short, Setting_Zero_Vector a sine of
// theta beyond 1, Setting_Sine_Beyond_1 a vector too steep or too near the axis, and 3 no possible
// gamma. A side of 0 is changed to 1 for the caller too; it is used as a factor, so it should be 1
// or -1.
void Normal_Beam_From_Hkl(float wave, const fio::Mat3f& UB, const Vec3f& h, int32_t& side, std::span<float> angles,
                          int32_t& code, const std::array<float, 3>* offsets) {
  for (float& a : angles) a = 0.0f;
  if (side == 0) side = 1;
  const Vec3f z = UB * h;
  const float dstar = length(z);
  if (dstar < min_hkl_vector) {
    code = 4;
    return;
  }
  if (std::abs(0.5f * wave * dstar) > 1.0f) {
    code = Setting_Zero_Vector;
    return;
  }
  code = Setting_Ok;
  const float theta = asind_sp(0.5f * wave * dstar);
  const float lz = wave * z[2], r2 = z[0] * z[0] + z[1] * z[1];
  if (!(std::abs(lz) <= 1.0f && r2 >= min_hkl_horizontal2)) {
    code = Setting_Sine_Beyond_1;
    return;
  }
  const float c = std::sqrt(1.0f - lz * lz);
  // Cosine rule in the horizontal plane, with sides 1, c = cos(nu) and wave * r, gives cos(gamma).
  // For lz = 0 and wave * r = 1, t is 0.5 and gamma 60.
  const float t = (1.0f - wave * wave * r2 + c * c) / (2.0f * c);
  if (std::abs(t) > 1.0f) {
    code = 3;
    return;
  }
  const float sd = float(side);
  // (g, -f) is the horizontal part of the vector in the diffracting position, times wave; omega is
  // the angle of z less the angle of (g, -f).
  const float f = 1.0f - c * t, g = c * sd * std::sqrt(1.0f - t * t);
  const float result[4] = {sd * acosd_sp(t), atan2d_sp(z[1] * g + z[0] * f, z[0] * g - z[1] * f), asind_sp(lz),
                           sd * theta};
  // The order is gamma, omega, nu, theta, and a shorter span takes the first of them. Offsets go
  // to the first three only, never to theta.
  for (std::size_t k = 0; k < 4 && k < angles.size(); ++k) angles[k] = result[k];
  if (offsets)
    for (std::size_t k = 0; k < 3 && k < angles.size(); ++k) angles[k] += (*offsets)[k];
}

// The incoming omega is ignored, as the setting is taken to be bisecting. A failure returns before
// the remaining angles are set, so read code before using them.
void Bisecting_To_Normal_Beam(float tth, float /*om_in*/, float ch, float ph, float& gamma, float& om, float& nu,
                              int32_t& code) {
  code = Setting_Ok;
  const float s = sind_sp(0.5f * tth);
  const float y = 2.0f * sind_sp(ch) * s;
  if (std::abs(y) > 1.0f) {
    code = Setting_Zero_Vector;
    return;
  }
  nu = std::abs(asind_sp(y)) * sign_of(ch >= 0.0f);
  const float x = cosd_sp(tth) / cosd_sp(nu);
  if (std::abs(x) > 1.0f) {
    code = Setting_Sine_Beyond_1;
    return;
  }
  gamma = acosd_sp(x) * sign_of(tth >= 0.0f);
  const float sn = sind_sp(nu);
  // The same quantity as x in Normal_Beam_From_Z, since the root equals wave times the horizontal
  // length. For tth = 60 and ch = 0, t is 0.5 and om becomes ph + 30.
  const float t = 2.0f * s * s / std::sqrt(4.0f * s * s - sn * sn);
  if (std::abs(t) > 1.0f) {
    code = 3;
    return;
  }
  om = ph - (acosd_sp(t) - 90.0f) * sign_of(tth >= 0.0f);
}

// The reverse of Bisecting_To_Normal_Beam: gamma 60, nu 0 and om_in = 30 give tth 60, om 30, ch 0
// and ph 0. It divides by sin(om), so gamma and nu must not both be 0.
void Normal_Beam_To_Bisecting(float gamma, float om_in, float nu, float& tth, float& om, float& ch, float& ph) {
  tth = acosd_sp(cosd_sp(gamma) * cosd_sp(nu)) * sign_of(gamma >= 0.0f);
  om = 0.5f * tth;
  const float s = sind_sp(om), sn = sind_sp(nu);
  ch = std::abs(asind_sp(sn / (2.0f * s))) * sign_of(nu >= 0.0f);
  const float t = 2.0f * s * s / std::sqrt(4.0f * s * s - sn * sn);
  ph = (acosd_sp(t) - 90.0f) * sign_of(gamma >= 0.0f) + om_in;
}

// Finds the wavelength that puts z on the Ewald sphere, which needs a negative z[1]. For z =
// (1,-1,0) wave is 1, nu 0 and gamma 90. If a later test fails, the angles are 0 but wave keeps
// its value.
void Laue_Angles_From_Z(const Vec3f& z, float& wave, float& gamma, float& nu, int32_t& code) {
  const float z2 = dot(z, z);
  if (-2.0f * z[1] <= 0.0f || z2 <= 0.0f) {
    wave = gamma = nu = 0.0f;
    code = Setting_Zero_Vector;
    return;
  }
  code = Setting_Ok;
  wave = -2.0f * z[1] / z2;
  const float x = wave * z[2];
  if (std::abs(x) > 1.0f) {
    gamma = nu = 0.0f;
    code = Setting_Zero_Vector;
    return;
  }
  if (std::abs(x) == 1.0f) {  // the beam leaves straight up or down
    nu = asind_sp(x);
    gamma = 0.0f;
    return;
  }
  const float c = std::sqrt(1.0f - x * x);
  const float sx = wave * z[0] / c;
  if (std::abs(sx) > 1.0f) {
    gamma = nu = 0.0f;
    code = Setting_Zero_Vector;
    return;
  }
  nu = asind_sp(x);
  // Two arguments let gamma pass 90 degrees, which the arcsine of sx alone could not show.
  gamma = atan2d_sp(sx, (wave * z[1] + 1.0f) / c);
}

}  // namespace murv
