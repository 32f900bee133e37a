// Area detectors: the detector frame, the directions of the beams reaching its pixels and the
// pixels a direction reaches (vertically curved, flat and horizontally curved detectors, and
// a time-of-flight detector), and the reciprocal vector of a pixel of a numor's frame.
#include <cmath>

#include "murvlib/murv_diffractometer_geometry.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/murv_numor_data.h"

namespace murv {

namespace {

// Degrees per radian and radians per degree, in the precision of the detector formulas.
constexpr float deg_per_rad = 57.29577951f;
constexpr float rad_per_deg = 0.017453293f;

float centre_x(const Detector_Frame_Type& d) { return 0.5f * float(d.nx - 1); }
float centre_z(const Detector_Frame_Type& d) { return 0.5f * float(d.nz - 1); }

bool strictly_inside(float v, int32_t n) { return v > 0.0f && v < float(n - 1); }

// The direction (gamma, nu) of the beam reaching pixel (x, z), with the detector-plane X, Z.
// False for a kind without a layout.
bool pixel_direction(const Detector_Frame_Type& d, float gamma_det, float x, float z, float& gamma, float& nu,
                     float& X, float& Z) {
  X = (centre_x(d) - x) * d.pix_x;
  switch (d.kind) {
    case Detector_Cylinder_Vertical: {
      Z = (centre_z(d) - z) * d.pix_z;
      const float alpha = Z / d.dist;
      const float xp = d.off1 + X, y = d.dist * std::cos(alpha) + d.off2, zp = d.dist * std::sin(alpha) + d.off3;
      gamma = gamma_det + atan2d_sp(xp, y);
      nu = atan2d_sp(zp, std::sqrt(xp * xp + y * y));
      return true;
    }
    case Detector_Flat: {
      Z = -d.pix_z * (centre_z(d) - z);
      const float xp = d.off1 + X, y = d.dist + d.off2, zp = d.off3 + Z;
      gamma = gamma_det + atan2d_sp(xp, y);
      nu = atan2d_sp(zp, std::sqrt(xp * xp + y * y));
      return true;
    }
    case Detector_Cylinder_Horizontal: {
      Z = (centre_z(d) - z) * d.pix_z;
      const float y = d.dist + d.off2;
      gamma = gamma_det + deg_per_rad * (d.off1 + X) / y;
      nu = atan2d_sp(d.off3 + Z, y);
      return true;
    }
    default: return false;
  }
}

// The detector-plane X, Z and pixel (x, z) that the direction (gamma, nu) reaches; a kind
// without a layout leaves x and z as they were.
void direction_pixel(const Detector_Frame_Type& d, float gamma_det, float gamma, float nu, float& X, float& Z,
                     float& x, float& z) {
  const float delta = gamma - gamma_det, t = tand_sp(delta), tn = tand_sp(nu), y = d.dist + d.off2;
  switch (d.kind) {
    case Detector_Cylinder_Vertical: {
      const float r = std::sqrt(1.0f + t * t);
      const float a1 = std::atan(tn * r);
      const float a2 = std::asin((tn * d.off2 * r - d.off3) / (d.dist * std::sqrt(1.0f + tn * tn * (1.0f + t * t))));
      Z = (a1 + a2) * d.dist;
      X = t * (d.off2 + d.dist * std::cos(Z / d.dist)) - d.off1;
      z = centre_z(d) - Z / d.pix_z;
      x = centre_x(d) - X / d.pix_x;
      return;
    }
    case Detector_Flat:
      X = t * y - d.off1;
      Z = tn * y / cosd_sp(delta) - d.off3;
      x = centre_x(d) - X / d.pix_x;
      z = centre_z(d) + Z / d.pix_z;
      return;
    case Detector_Cylinder_Horizontal:
      X = delta * y * rad_per_deg - d.off1;
      Z = tn * y - d.off3;
      x = centre_x(d) - X / d.pix_x;
      z = centre_z(d) - Z / d.pix_z;
      return;
    default: return;
  }
}

// The row of frame_values that holds angle k (0-based) of the scanned angles: rows 1 to 3 are
// time, monitor and counts.
constexpr int32_t first_angle_row = 4;

// The crystal and detector angles of a frame: the numor's phi, chi, omega, gamma with the
// scanned ones from the frame. False when a needed row or the frame lies outside the array.
bool frame_angles(const SXTAL_Numor& numor, int32_t frame, float& ph, float& ch, float& om, float& gamma) {
  ph = numor.angles[0];
  ch = numor.angles[1];
  om = numor.angles[2];
  gamma = numor.angles[3];
  const std::string_view scan = numor.scan_type.trimmed();
  const int32_t rows = scan == "q-scan" ? 4 : (scan == "omega" || scan == "phi") ? 1 : 0;
  if (rows == 0) return true;
  const auto& fv = numor.frame_values;
  if (frame < fv.lbound(2) || frame > fv.ubound(2) || first_angle_row < fv.lbound(1) ||
      first_angle_row + rows - 1 > fv.ubound(1))
    return false;
  if (scan == "omega") {
    om = fv(first_angle_row, frame);
  } else if (scan == "phi") {
    ph = fv(first_angle_row, frame);
  } else {
    gamma = fv(first_angle_row, frame);
    om = fv(first_angle_row + 1, frame);
    ch = fv(first_angle_row + 2, frame);
    ph = fv(first_angle_row + 3, frame);
  }
  return true;
}

// The part of a time-of-flight pixel's position relative to the centre that lies on the
// detector: |px| <= tof_nx div 2 and |pz| <= tof_nz div 2.
bool on_tof_detector(const Tof_Detector_Type& t, float px, float pz) {
  return std::abs(px) <= float(t.tof_nx / 2) && std::abs(pz) <= float(t.tof_nz / 2);
}

}  // namespace

void Set_Frame_Codes(std::optional<float> dist, std::optional<float> pix_x, std::optional<float> pix_z,
                     std::optional<int32_t> nx, std::optional<int32_t> nz, std::optional<int32_t> kind) {
  Detector_Frame_Type& d = Detector_Frame;
  if (dist && pix_x && pix_z && nx && nz && kind) {
    d.off1 = d.off2 = d.off3 = 0.0f;
    d.dist = *dist;
    d.pix_x = *pix_x;
    d.pix_z = *pix_z;
    d.nx = *nx;
    d.nz = *nz;
    d.kind = *kind;
  } else {
    const Instrument_Def& inst = Current_Instrument;
    d.off1 = inst.det_offsets()[0];
    d.off2 = inst.det_offsets()[1];
    d.off3 = inst.det_offsets()[2];
    d.dist = inst.dist_samp_detector();
    d.pix_x = inst.cgap();
    d.pix_z = inst.agap();
    d.nx = inst.np_horiz();
    d.nz = inst.np_vert();
    d.kind = inst.ipsd();
  }
  d.frame_set = true;
}

void Pixel_Angles(int32_t mode, float gamma_det, float& gamma, float& nu, float& X, float& Z, float& x, float& z,
                  bool& fail) {
  fail = false;
  const Detector_Frame_Type& d = Detector_Frame;
  if (mode >= 0) {
    float g = 0.0f, n = 0.0f, xx = 0.0f, zz = 0.0f;
    if (!pixel_direction(d, gamma_det, x, z, g, n, xx, zz)) return;
    gamma = g;
    nu = n;
    X = xx;
    Z = zz;
    return;
  }
  direction_pixel(d, gamma_det, gamma, nu, X, Z, x, z);
  if (!strictly_inside(z, d.nz) || !strictly_inside(x, d.nx)) fail = true;
}

void Pixel_Angles_Cylinder(int32_t mode, float& gamma, float& nu, float& x, float& z, bool& fail) {
  fail = false;
  Detector_Frame_Type d = Detector_Frame;
  if (mode >= 0) {
    d.kind = Detector_Cylinder_Vertical;
    float X = 0.0f, Z = 0.0f;
    pixel_direction(d, gamma, x, z, gamma, nu, X, Z);
    return;
  }
  x = centre_x(d) + d.off1 / d.pix_x;
  if (!strictly_inside(x, d.nx)) {
    fail = true;
    return;
  }
  const float beta = std::asin((d.off3 * cosd_sp(nu) - d.off2 * sind_sp(nu)) / d.dist);
  z = centre_z(d) - d.dist * (nu * rad_per_deg - beta) / d.pix_z;
  if (!strictly_inside(z, d.nz)) fail = true;
}

bool Set_Tof_Detector(const Tof_Detector_Type& tof) {
  if (!(tof.tof_nx > 0 && tof.tof_nz > 0 && tof.width > 0.0f && tof.height > 0.0f && tof.tof_factor != 0.0f))
    return false;
  Tof_Detector = tof;
  Tof_Detector.set = true;
  return true;
}

void Pixel_Angles_Tof(int32_t mode, float gamma_det, float& wave, float& nu, float& gamma, float& X, float& Z,
                      float& px, float& tof, float& pz, bool& fail) {
  const Tof_Detector_Type& t = Tof_Detector;
  if (!t.set) {
    fail = true;
    return;
  }
  const float y = t.tof_dist + t.dist0;
  if (mode >= 0) {
    if (!on_tof_detector(t, px, pz)) {
      fail = true;
      return;
    }
    X = px * t.width / float(t.tof_nx);
    Z = pz * t.height / float(t.tof_nz);
    const float xp = t.x0 + X, zp = t.z0 + Z;
    const float r = std::sqrt(xp * xp + y * y);
    gamma = atan2d_sp(xp, y) + gamma_det;
    nu = atan2d_sp(zp, r);
    wave = (t.t0 + tof) * t.tof_factor / (std::sqrt(zp * zp + r * r) + t.flight_add);
    return;
  }
  const float delta = gamma - gamma_det;
  if (std::abs(delta) >= 90.0f) {
    fail = true;
    return;
  }
  const float tn = tand_sp(delta);
  const float xp = tn * y, zp = std::sqrt(tn * tn + 1.0f) * y * tand_sp(nu);
  X = xp - t.x0;
  Z = zp - t.z0;
  px = X * float(t.tof_nx) / t.width;
  pz = Z * float(t.tof_nz) / t.height;
  if (!on_tof_detector(t, px, pz)) {
    fail = true;
    return;
  }
  tof = (std::sqrt(xp * xp + y * y + zp * zp) + t.flight_add) * wave / t.tof_factor - t.t0;
}

bool Calc_Scan_Hkl(int32_t iz, int32_t ix, int32_t frame, const SXTAL_Numor& numor, Vec3f& z1) {
  const Detector_Frame_Type& d = Detector_Frame;
  const float wave = Current_Orient.wave;
  if (!d.frame_set || !(wave > 0.0f)) return false;
  float ph = 0.0f, ch = 0.0f, om = 0.0f, gamma = 0.0f;
  if (!frame_angles(numor, frame, ph, ch, om, gamma)) return false;
  float gamma_p = 0.0f, nu = 0.0f, X = 0.0f, Z = 0.0f;
  if (!pixel_direction(d, gamma, float(ix), float(iz), gamma_p, nu, X, Z)) return false;
  z1 = Z1_From_Normal_Beam(wave, ch, ph, gamma_p, om, nu);
  return true;
}

}  // namespace murv
