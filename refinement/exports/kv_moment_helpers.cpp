// Moments from spherical angles, matrix-and-shift products and the moment part of a symmetry
// operator, shared by the scene, atom and annealing structure writers. Single precision,
// sines and cosines of degrees.
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_math_general.h"
#include "refinement/exports/kv_scene_files.h"

namespace kv {

using murv::cosd_sp;
using murv::sind_sp;
using murv::Vec3f;

// gamma 0 or 180 divides by zero: the callers pass a cell angle.
void Spherical_To_Components(float m, float phi, float theta, float gamma, Vec3f& out) {
  const float st = sind_sp(theta), sp = sind_sp(phi), sg = sind_sp(gamma);
  out[0] = m * st * (cosd_sp(phi) - (cosd_sp(gamma) / sg) * sp);
  out[1] = m * st * sp / sg;
  out[2] = m * cosd_sp(theta);
}

void Spherical_To_Cartesian_Moment(float m, float phi, float theta, const fio::Mat3f& M, const Vec3f& L, Vec3f& out) {
  const float st = sind_sp(theta);
  const Vec3f X{m * st * cosd_sp(phi), m * st * sind_sp(phi), m * cosd_sp(theta)};
  for (int i = 1; i <= 3; ++i) out[i - 1] = L[i - 1] * (M(i, 1) * X[0] + M(i, 2) * X[1] + M(i, 3) * X[2]);
}

void Apply_Rot_Trans(const fio::Mat3f& M, const Vec3f& v, Vec3f& out, const Vec3f& t, int32_t n) {
  const float fn = float(n);
  for (int i = 1; i <= 3; ++i) out[i - 1] = M(i, 1) * v[0] + M(i, 2) * v[1] + M(i, 3) * v[2] + fn * t[i - 1];
}

void Transform_Difference(const fio::Mat3f& M, const Vec3f& o, Vec3f& v) {
  const Vec3f d{v[0] - o[0], v[1] - o[1], v[2] - o[2]};
  for (int j = 1; j <= 3; ++j) v[j - 1] = M(1, j) * d[0] + M(2, j) * d[1] + M(3, j) * d[2];
}

// A moment is an axial vector: an improper rotation acts on it as its proper part, so the
// time-reversal sign is negated with a negative determinant.
void Magnetic_Operator_Symbol(const fio::Mat3i& R, int32_t tr, fio::CharSpan text) {
  const int32_t s = murv::determ_a_i(R) < 0 ? -tr : tr;
  fio::Mat3i S;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) S(i, j) = s * R(i, j);
  murv::get_symsymbi(S, Vec3f{0, 0, 0}, text);
  const std::size_t n = text.len_trim();
  for (std::size_t i = 0; i < n; ++i) {
    char& c = text.data()[i];
    if (c == 'x') c = 'u';
    else if (c == 'y') c = 'v';
    else if (c == 'z') c = 'w';
  }
}

}  // namespace kv
