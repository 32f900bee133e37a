// Azimuthal settings: the azimuth psi of a reflection at a setting, the setting of a wanted
// psi, and the setting of a reflection on a crystal turned about a direct-lattice direction.
#include <cmath>

#include "murvlib/diffractometer_geometry/murv_diffractometer_geometry_detail.h"
#include "murvlib/murv_diffractometer_geometry.h"
#include "murvlib/murv_math_general.h"

namespace murv {

namespace {

using namespace diffractometer_detail;

// Smallest sum of |components| of a reflection, and of its cross product with (0, 0, 1), that
// is taken as non-zero.
constexpr float min_psi_vector = 1.0e-4f;
const Vec3f vertical{0.0f, 0.0f, 1.0f};

float abs_sum(const Vec3f& v) { return std::abs(v[0]) + std::abs(v[1]) + std::abs(v[2]); }

// Omega(omega).X(chi).Phi(phi), applied to a matrix innermost rotation first.
fio::Mat3f turned(const fio::Mat3f& m, float om, float ch, float ph) {
  return Phi_Mat(om) * (Chi_Mat(ch) * (Phi_Mat(ph) * m));
}

// The frames of the azimuth: F1 on (z1, crystal reference), F4 on (z4, vertical), z4 the
// vector at the setting. False when a frame cannot be built.
bool psi_frames(const Vec3f& h, const Vec3f& z1, float om, float ch, float ph, const fio::Mat3f& M, fio::Mat3f& f1,
                fio::Mat3f& f4) {
  Vec3f reference{}, lab{};
  bool fail = false;
  Psi_Reference(h, M, reference, lab, fail);
  if (fail) return false;
  Vec3f a = z1;
  Orthonormal_Frame(a, reference, f1, fail);
  if (fail) return false;
  Vec3f a4 = Z4_From_Z1(z1, om, ch, ph);
  Orthonormal_Frame(a4, lab, f4, fail);
  return !fail;
}

// Euler angles of the rotation R = Omega(omega).X(chi).Phi(phi), away from chi = 0 and 180.
void euler_of_rotation(const fio::Mat3f& r, float& om, float& ch, float& ph) {
  om = atan2d_sp(-r(2, 3), r(1, 3));
  ch = atan2d_sp(std::sqrt(r(1, 3) * r(1, 3) + r(2, 3) * r(2, 3)), r(3, 3));
  ph = atan2d_sp(-r(3, 2), -r(3, 1));
}

// With chi at 0 or 180 only omega + phi (or omega - phi) is fixed: omega is taken from where
// the starting setting puts the vector.
void euler_at_pole(const fio::Mat3f& r, const Vec3f& z1, float& om, float& ch, float& ph) {
  const Vec3f v = Z4_From_Z1(z1, om, ch, ph);
  om = atan2d_sp(-v[1], v[0]) + 90.0f;
  const float s = r(3, 3) < 0.0f ? -1.0f : 1.0f;
  ch = r(3, 3) > 0.0f ? 0.0f : 180.0f;
  ph = Reduce_Angle_180((atan2d_sp(r(1, 2), r(2, 2)) - om) * s);
}

// The Euler angles of the rotation that brings the direction t onto +x and then, by omega =
// gamma, horizontal along (cos gamma, -sin gamma, 0).
void axis_setting(const Vec3f& t, float gamma, float& om, float& ch, float& ph) {
  Chi_Phi_Of_Vector(t, ch, ph);
  om = gamma;
}

// Detector angles of a reflection at Bragg angle theta whose component along the axis t, times
// the wavelength, is s = wave (z1.t): gamma = asind(s) (180 minus it above theta = 45), the
// detector arm standing at omega = gamma, and nu from cos(2theta) = cos(gamma) cos(nu).
int32_t axis_detector(float theta, float s, float& gamma, float& nu) {
  if (s > 1.0f) return Setting_Degenerate;
  const float nu0 = asind_sp(s);
  gamma = std::abs(theta) <= 45.0f ? nu0 : 180.0f - nu0;
  if (s < 1.0f) {
    const float x = cosd_sp(2.0f * theta) / cosd_sp(gamma);
    if (std::abs(x) > 1.0f) return -2;
    nu = acosd_sp(x);
  } else {
    nu = 0.0f;
  }
  return Setting_Ok;
}

}  // namespace

void Psi_Reference(const Vec3f& h, const fio::Mat3f& M, Vec3f& reference, Vec3f& lab_reference, bool& fail) {
  if (abs_sum(h) < min_psi_vector) {
    fail = true;
    return;
  }
  fail = false;
  Vec3f e = vertical;
  if (abs_sum(cross_product_sp(h, vertical)) <= min_psi_vector) e = {0.0f, 1.0f, 0.0f};
  reference = M * e;
  lab_reference = vertical;
}

void Psi_From_Angles(const Vec3f& h, const Vec3f& z1, float om, float ch, float ph, const fio::Mat3f& M, float& psi,
                     bool& fail) {
  fio::Mat3f f1{}, f4{};
  fail = !psi_frames(h, z1, om, ch, ph, M, f1, f4);
  if (fail) return;
  const fio::Mat3f p = fio::transposed(f4) * turned(f1, om, ch, ph);
  psi = atan2d_sp(-p(2, 3), p(2, 2));
}

void Angles_At_Psi(const Vec3f& h, const Vec3f& z1, float psi, const fio::Mat3f& M, float& om, float& ch, float& ph,
                   bool& fail) {
  fio::Mat3f f1{}, f4{};
  fail = !psi_frames(h, z1, om, ch, ph, M, f1, f4);
  if (fail) return;
  const fio::Mat3f r = f4 * (Rot_X_Mat(psi) * fio::transposed(f1));
  if (std::abs(r(3, 3)) < 1.0f)
    euler_of_rotation(r, om, ch, ph);
  else
    euler_at_pole(r, z1, om, ch, ph);
}

void Axis_Psi_Setting(float wave, const Vec3f& z1, const fio::Mat3f& UB, Vec3f& uvw, float& psi, float& ch, float& ph,
                      float& gamma, float& om, float& nu, int32_t& code) {
  Vec3f t = invert_sp(fio::transposed(UB)) * uvw;
  bool null = false;
  Unit_Vector(t, null);
  if (null) {
    code = Setting_Degenerate;
    return;
  }
  float p = dot(z1, t);
  if (p < 0.0f) {
    t = -t;
    uvw = -uvw;
    p = -p;
  }
  float s = 0.0f;
  code = reach(wave, length(z1), s);
  if (code != Setting_Ok) return;
  const float theta = asind_sp(s);
  code = axis_detector(theta, wave * p, gamma, nu);
  if (code != Setting_Ok) return;
  axis_setting(t, gamma, om, ch, ph);
  float psi0 = 0.0f;
  bool fail = false;
  Psi_From_Angles(uvw, t, om, ch, ph, UB, psi0, fail);
  if (fail) {
    code = Setting_Degenerate;
    return;
  }
  const Vec3f u = Z3_From_Z1(z1, ch, ph);
  const Vec3f w = Rotate_Z_Back(Z4_From_Detector(wave, gamma, nu), om);
  psi = Reduce_Angle_180(atan2d_sp(w[2], w[1]) + psi0 - atan2d_sp(u[2], u[1]));
  Angles_At_Psi(uvw, t, psi, UB, om, ch, ph, fail);
}

}  // namespace murv
