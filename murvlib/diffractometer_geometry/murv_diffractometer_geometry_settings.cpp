// Four-circle settings of a reflection: bisecting angles, the choice of the chi solution by
// geometry code, and d-spacings with Bragg angles.
#include <cmath>

#include "murvlib/murv_diffractometer_geometry.h"
#include "murvlib/diffractometer_geometry/murv_diffractometer_geometry_detail.h"
#include "murvlib/murv_math_general.h"

namespace murv {

namespace {

using namespace diffractometer_detail;



// Where the four-circle angles of a reflection come from: wavelength, UB, geometry code and
// the limits of 2theta and of chi.
struct Four_Circle_Source {
  float wave = 0.0f;
  fio::Mat3f ub{};
  int32_t geometry = Geom_Chi_First;
  float tth_min = 0.0f, tth_max = 180.0f, chi_max = 170.0f;
};

// One subtraction of 360 above 180, then one addition below -180.
float fold_once(float x) {
  if (x > 180.0f) x -= 360.0f;
  if (x < -180.0f) x += 360.0f;
  return x;
}

// chi and phi of the two chi solutions, folded, with chi moved above -180 for a cradle whose
// upper chi limit lies beyond 180.
void two_solution_chi_phi(const Vec3f& z1, int32_t geometry, float chi_max, float& ch, float& ph) {
  ph = atan2d_sp(z1[1], z1[0]);
  ch = atan2d_sp(z1[2], horizontal_length(z1));
  if (geometry == Geom_Chi_Second) {
    ph += 180.0f;
    ch = 180.0f - ch;
  }
  ph = fold_once(ph);
  ch = fold_once(ch);
  if (chi_max > 180.0f && ch < chi_max - 360.0f && ch >= -180.0f) ch += 360.0f;
}

// The current orientation and instrument as the source; false when no orientation is set.
bool instrument_source(Four_Circle_Source& src) {
  if (!Current_Orient.orient_set) return false;
  src.wave = Current_Orient.wave;
  src.ub = Current_Orient.ub;
  src.geometry = Current_Instrument.igeom();
  src.tth_min = Current_Instrument.ang_limits(1, 1);
  src.tth_max = Current_Instrument.ang_limits(1, 2);
  src.chi_max = Current_Instrument.ang_limits(3, 2);
  return true;
}

void angles_from_hkl(const Four_Circle_Source& src, const Vec3f& h, float& tth, float& om, float& ch, float& ph,
                     int32_t& code) {
  const Vec3f z1 = src.ub * h;
  const float s = 0.5f * src.wave * length(z1);
  if (std::abs(s) > 1.0f) {
    code = Setting_Zero_Vector;
    return;
  }
  code = Setting_Ok;
  const float theta = asind_sp(s);
  om = theta;
  tth = 2.0f * theta;
  if (tth < src.tth_min || tth > src.tth_max) {
    code = Setting_Zero_Vector;
    return;
  }
  const float a = horizontal_length(z1);
  switch (src.geometry) {
    case Geom_Chi_First:
    case Geom_Chi_Second: two_solution_chi_phi(z1, src.geometry, src.chi_max, ch, ph); break;
    case Geom_Chi_Minus90:
      // With chi at -90 the vector's elevation adds to omega (a subtraction here would set
      // the reflection of the vector mirrored in the horizontal plane).
      ch = -90.0f;
      ph = -atan2d_sp(z1[0], z1[1]);
      om = theta + 90.0f + atan2d_sp(z1[2], a);
      break;
    case Geom_Chi_Plus90:
      ch = 90.0f;
      ph = atan2d_sp(z1[0], -z1[1]);
      om = theta + atan2d_sp(-a, z1[2]);
      break;
    default: break;
  }
}

}  // namespace

void Bisecting_Angles(float wave, const Vec3f& z1, float& tth, float& om, float& ch, float& ph, int32_t& code) {
  Chi_Phi_Of_Vector(z1, ch, ph);
  float s = 0.0f;
  code = reach(wave, length(z1), s);
  if (code != Setting_Ok) {
    tth = om = ch = ph = 0.0f;
    return;
  }
  om = asind_sp(s);
  tth = 2.0f * om;
}

void Angles_From_Hkl(const Vec3f& h, float& tth, float& om, float& ch, float& ph, int32_t& code,
                     std::optional<float> wave, std::optional<fio::Mat3f> UB, std::optional<int32_t> geometry) {
  Four_Circle_Source src;
  if (wave && UB && geometry) {
    src.wave = *wave;
    src.ub = *UB;
    src.geometry = *geometry;
    src.chi_max = *geometry == Geom_Chi_Second ? 200.0f : 170.0f;
  } else if (!instrument_source(src)) {
    code = Setting_Zero_Vector;
    return;
  }
  angles_from_hkl(src, h, tth, om, ch, ph, code);
}

void D_Theta_From_Z(float wave, const Vec3f& z, float& d, float& theta, int32_t& code) {
  const float dstar = length(z);
  if (dstar <= min_dstar) {
    code = Setting_Zero_Vector;
    d = theta = 0.0f;
    return;
  }
  d = 1.0f / dstar;
  float s = 0.0f;
  code = reach(wave, dstar, s);
  theta = code == Setting_Ok ? asind_sp(s) : 0.0f;
}

void D_Theta_From_Cell(float wave, const Vec3f& h, const std::array<float, 6>& cell, float& d, float& theta,
                       int32_t& code) {
  code = Setting_Ok;
  d = theta = 0.0f;
  const float x = h[0] / cell[0], y = h[1] / cell[1], z = h[2] / cell[2];
  const float ca = cosd_sp(cell[3]), cb = cosd_sp(cell[4]), cg = cosd_sp(cell[5]);
  const float v = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
  if (!(v > 0.0f)) {
    code = Setting_Degenerate;
    return;
  }
  const float q = (x * x * (1.0f - ca * ca) + y * y * (1.0f - cb * cb) + z * z * (1.0f - cg * cg) +
                   2.0f * x * y * (ca * cb - cg) + 2.0f * x * z * (ca * cg - cb) + 2.0f * y * z * (cb * cg - ca)) /
                  v;
  if (!(q > 0.0f)) {
    code = Setting_Zero_Vector;
    return;
  }
  d = 1.0f / std::sqrt(q);
  const float s = wave / (2.0f * d);
  if (std::abs(s) > 1.0f) {
    code = Setting_Sine_Beyond_1;
    return;
  }
  theta = asind_sp(s);
}

}  // namespace murv
