// Orientation matrices: the Busing-Levy B of a cell, the two-vector frames, UB from two
// reflections of a horizontal zone or from one reflection of a zone, and the cells and axis
// angles an orientation matrix implies (with their listing).
#include <cmath>
#include <span>

#include "murvlib/murv_diffractometer_geometry.h"
#include "murvlib/murv_math_general.h"
#include "runtime/format.h"

namespace murv {

namespace {

constexpr std::string_view msg_colinear =
    "The two provided reflections are co-linear, no UB-matrix can be calculated";
constexpr std::string_view msg_out_of_reach =
    "A reflection is out of reach at this wavelength (lambda.d*/2 > 1), no UB-matrix can be calculated";
constexpr std::string_view msg_frame = "Error in the calculation of UB-matrix ";
constexpr std::string_view msg_plane = "Error in the calculation of reflection plane ";
// Largest |u.h| for a reflection taken as lying in the zone of u.
constexpr float zone_tolerance = 0.01f;

float squared(const Vec3f& v) { return dot(v, v); }
Vec3f scaled(const Vec3f& v, float r) { return v / r; }

fio::Mat3f columns(const Vec3f& a, const Vec3f& b, const Vec3f& c) { return fio::Mat3f::from_columns(a, b, c); }

// h' G h' for a metric G.
float metric_product(const Vec3f& x, const fio::Mat3f& g, const Vec3f& y) { return dot(x, g * y); }

// A reflection at Bragg angle theta in the horizontal plane with chi = 0, as the laboratory
// sees it at 2theta: d*.(cos theta, -sin theta, 0).
Vec3f horizontal_vector(float dstar, float theta) { return {dstar * cosd_sp(theta), -dstar * sind_sp(theta), 0.0f}; }

// The observed phi-axis vectors of two reflections of a horizontal zone: h_at is seen at the
// rotation angle `angle`, h_other at its angle psi from it in the reciprocal metric. Returns
// false when either is out of reach at this wavelength.
bool horizontal_pair(float wave, const fio::Mat3f& gr, const Vec3f& h_at, const Vec3f& h_other, float angle,
                     Vec3f& u_at, Vec3f& u_other) {
  const float d_at = std::sqrt(metric_product(h_at, gr, h_at));
  const float d_other = std::sqrt(metric_product(h_other, gr, h_other));
  const float psi = acosd_sp(metric_product(h_at, gr, h_other) / (d_at * d_other));
  const float s_at = 0.5f * wave * d_at, s_other = 0.5f * wave * d_other;
  if (s_at > 1.0f || s_other > 1.0f) return false;
  const float th_at = asind_sp(s_at), th_other = asind_sp(s_other);
  u_at = Rotate_Z_Back(horizontal_vector(d_at, th_at), angle);
  u_other = Rotate_Z_Back(horizontal_vector(d_other, th_other), angle + psi + th_other - th_at);
  return true;
}

bool co_linear3(const Vec3f& a, const Vec3f& b) {
  return co_linear_r(std::span<const float>(a), std::span<const float>(b), 3);
}

// UB of h_at seen at `angle` and h_other in its zone, with ok and message set; the first
// reflection of the pair (h_at or h_other, as first_at says) lies exactly along its vector.
void ub_from_horizontal_pair(float wave, const Crystal_Cell& cell, const Vec3f& h_at, const Vec3f& h_other,
                             float angle, bool first_at, fio::Mat3f& UB, bool& ok, std::string& message) {
  Vec3f u_at{}, u_other{};
  if (!horizontal_pair(wave, cell.GR, h_at, h_other, angle, u_at, u_other)) {
    ok = false;
    message = msg_out_of_reach;
    return;
  }
  bool fail = false;
  if (first_at)
    UB_From_Two_Vectors(cell.BL_M, h_at, h_other, u_at, u_other, UB, fail);
  else
    UB_From_Two_Vectors(cell.BL_M, h_other, h_at, u_other, u_at, UB, fail);
  if (fail) {
    ok = false;
    message = msg_frame;
  }
}

}  // namespace

void BL_B_Matrix(const Crystal_Cell& cell, fio::Mat3f& B) {
  const Vec3f& r = cell.rec_len;
  const float cga = cosd_sp(cell.rec_ang[2]), sga = sind_sp(cell.rec_ang[2]);
  const float cbe = cosd_sp(cell.rec_ang[1]), sbe = sind_sp(cell.rec_ang[1]);
  B = fio::Mat3f::from_rows({{{r[0], r[1] * cga, r[2] * cbe},
                              {0.0f, r[1] * sga, -r[2] * sbe * cosd_sp(cell.cell_ang[0])},
                              {0.0f, 0.0f, 1.0f / cell.cell_len[2]}}});
}

void Orthonormal_Frame(Vec3f& a, Vec3f& b, fio::Mat3f& M, bool& fail) {
  const float a2 = squared(a);
  fail = !(a2 > 0.0f);
  if (!fail) a = scaled(a, std::sqrt(a2));
  Vec3f w = cross_product_sp(a, b);
  const float w2 = squared(w);
  fail = !(w2 > 0.0f);
  if (!fail) w = scaled(w, std::sqrt(w2));
  const Vec3f v = cross_product_sp(w, a);
  const float v2 = squared(v);
  if (!(v2 > 0.0f)) {
    b = v;
    fail = true;
    return;
  }
  b = scaled(v, std::sqrt(v2));
  fail = false;
  M = columns(a, b, w);
}

void UB_From_Two_Vectors(const fio::Mat3f& B, const Vec3f& h1, const Vec3f& h2, const Vec3f& u1, const Vec3f& u2,
                         fio::Mat3f& UB, bool& fail) {
  Vec3f c1 = B * h1, c2 = B * h2, v1 = u1, v2 = u2;
  fio::Mat3f tc{}, tu{};
  Orthonormal_Frame(c1, c2, tc, fail);
  if (!fail) Orthonormal_Frame(v1, v2, tu, fail);
  if (fail) {
    UB = fio::Mat3f{};
    return;
  }
  UB = (tu * fio::transposed(tc)) * B;
}

void UB_From_Two_Reflections(float wave, const Crystal_Cell& cell, const Vec3f& h1, const Vec3f& h2, float angle,
                             fio::Mat3f& UB, bool& ok, std::string& message) {
  ok = true;
  message = " ";
  if (co_linear3(h1, h2)) {
    ok = false;
    message = msg_colinear;
    return;
  }
  ub_from_horizontal_pair(wave, cell, h2, h1, angle, false, UB, ok, message);
}

void UB_From_Zone_Reflection(float wave, const Crystal_Cell& cell, Zone_Basis& zone, const Vec3f& h, float angle,
                             fio::Mat3f& UB, bool& ok, std::string& message) {
  ok = true;
  message = " ";
  const Vec3f axis{float(zone.axis[0]), float(zone.axis[1]), float(zone.axis[2])};
  if (std::abs(dot(axis, h)) > zone_tolerance) {
    ok = false;
    message = fio::line("(a,3f8.3,a,3f8.3)", "The given reflection: ", h[0], h[1], h[2], " is not perpendicular to: ",
                        axis[0], axis[1], axis[2]);
    return;
  }
  get_basis_from_uvw(1.0f, zone.axis, cell, zone, ok);
  if (!ok) {
    message = msg_plane;
    return;
  }
  Vec3f v{float(zone.basis_1[0]), float(zone.basis_1[1]), float(zone.basis_1[2])};
  if (co_linear3(h, v)) v = {float(zone.basis_2[0]), float(zone.basis_2[1]), float(zone.basis_2[2])};
  ub_from_horizontal_pair(wave, cell, h, v, angle, true, UB, ok, message);
}

}  // namespace murv
