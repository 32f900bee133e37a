// Geometric factors of the rigid-body derivatives: the derivatives of a group atom's rotated
// position with respect to the group's Euler angles and the atom's internal coordinates (from
// the angles, or from the group's stored matrices), and the derivatives of the TLS exponent
// with respect to the 21 TLS parameters.
#include <cmath>

#include "murvlib/murv_math_3d.h"
#include "refinement/kernels/kv_rigid_detail.h"
#include "refinement/state/kv_model.h"

namespace kv {

void Group_Position_Derivatives(float theta, float phi, float chi, float r, float t, float f,
                                std::array<float, 18>& block) {
  const float ct = std::cos(theta), st = std::sin(theta);
  const float cp = std::cos(phi), sp = std::sin(phi);
  const float cf = std::cos(chi + f), sf = std::sin(chi + f);
  const float cat = std::cos(t), sat = std::sin(t);
  // x and, with phi - pi/2 (cos phi -> sin phi, sin phi -> -cos phi), y.
  auto xy = [&](float c, float s, float* d) {
    d[0] = r * c * (cat * ct - sat * st * cf);
    d[1] = -r * (s * (sat * ct * cf + cat * st) + c * sat * sf);
    d[2] = -r * sat * (c * ct * sf + s * cf);
    d[3] = sat * (c * ct * cf - s * sf) + c * st * cat;
    d[4] = r * (cat * (c * ct * cf - s * sf) - sat * c * st);
    d[5] = d[2];
  };
  xy(cp, sp, block.data());
  xy(sp, -cp, block.data() + 6);
  float* z = block.data() + 12;
  z[0] = -r * (sat * ct * cf + cat * st);
  z[1] = 0.0f;
  z[2] = r * st * sat * sf;
  z[3] = ct * cat - st * sat * cf;
  z[4] = -r * (st * cat * cf + ct * sat);
  z[5] = z[2];
}

bool Group_Position_Derivatives_Tab(int32_t g, int32_t a, std::array<float, 18>& block) {
  const RigidState& rs = rigid();
  const Rigid_Body_Group& grp = rb_group(g);
  const float r = rs.RB_R(a), t = rs.RB_THETA(a), p = rs.RB_PHI(a);
  fio::Vec3<float> v{};
  murv::get_cart_from_spher_sp(r, t, p, v);
  const fio::Vec3<float> dt = grp.d_rot_theta * v, dp = grp.d_rot_phi * v, dc = grp.d_rot_chi * v;
  // The Jacobian of the atom's internal coordinates by its KIND (columns).
  fio::Mat3f j;
  bool ok = std::abs(grp.option) != 4;
  switch (ok ? atom(a).Mag : -1) {
    case 0: {
      const float st = std::sin(t), ct = std::cos(t), sp = std::sin(p), cp = std::cos(p);
      j = fio::Mat3f::from_columns({st * cp, st * sp, ct}, {r * ct * cp, r * ct * sp, -r * st},
                                   {-r * st * sp, r * st * cp, 0.0f});
      break;
    }
    case 1: j = fio::Mat3f::identity(); break;
    case 2: {
      const float rho = rigid_detail::xl(a, 9), phi = rigid_detail::xl(a, 10);
      j = fio::Mat3f::from_columns({std::cos(phi), std::sin(phi), 0.0f},
                                   {-rho * std::sin(phi), rho * std::cos(phi), 0.0f}, {0.0f, 0.0f, 1.0f});
      break;
    }
    default: ok = false; break;
  }
  const fio::Mat3f rj = ok ? grp.rot * j : fio::Mat3f{};
  for (int c = 0; c < 3; ++c) {
    float* d = block.data() + 6 * c;
    d[0] = dt[std::size_t(c)];
    d[1] = dp[std::size_t(c)];
    d[2] = dc[std::size_t(c)];
    for (int k = 1; k <= 3; ++k) d[2 + k] = rj(c + 1, k);
  }
  return ok;
}

void TLS_Derivatives(const std::array<float, 3>& h, const fio::Mat3f& n, float x, float y, float z,
                     std::array<float, 21>& e) {
  const fio::Vec3<float> q = fio::Vec3<float>(h) * n;  // q = N^T h'
  const float q1 = q[0], q2 = q[1], q3 = q[2];
  const float p1 = y * q3 - z * q2, p2 = z * q1 - x * q3, p3 = x * q2 - y * q1;
  const float a = -19.739208802178716f, b = -39.47841760435743f;  // -2 pi^2, -4 pi^2
  e = {a * q1 * q1, a * q2 * q2, a * q3 * q3, b * q1 * q2, b * q1 * q3, b * q2 * q3,
       a * p1 * p1, a * p2 * p2, a * p3 * p3, b * p1 * p2, b * p1 * p3, b * p2 * p3,
       0, 0, 0, b * p1 * q2, b * p1 * q3, b * p2 * q3, b * p2 * q1, b * p3 * q1, b * p3 * q2};
  // S22 follows S11 and S33 (the trace is held at zero), so it has no derivative of its own.
  const float c1 = b * p1 * q1, c2 = b * p2 * q2, c3 = b * p3 * q3;
  e[12] = c1 - c2;
  e[13] = 0.0f;
  e[14] = c3 - c2;
}

}  // namespace kv
