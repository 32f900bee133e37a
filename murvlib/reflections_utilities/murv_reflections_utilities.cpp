// Operations on Miller indices: equality, equivalence, multiplicity, systematic absence,
// phases of images, sin(theta)/lambda, Cartesian directions, the size estimate of a sphere of
// reciprocal space, and the reflection list's storage.
#include "murvlib/murv_reflections_utilities.h"

#include <cmath>

#include "murvlib/reflections_utilities/murv_reflections_utilities_detail.h"

namespace murv {

using detail::hkl_tolerance;

void init_err_refl() { err_refl.clear(); }

namespace detail {

char unique_axis(const Space_Group& group) {
  std::string_view code = fio::trim_view(group.setting_choice.view().substr(0, 2));
  while (!code.empty() && code.front() == ' ') code.remove_prefix(1);
  if (!code.empty() && code.front() == '-') code.remove_prefix(1);
  const char c = code.empty() ? ' ' : code.front();
  return (c == 'a' || c == 'c') ? c : 'b';
}

bool rhombohedral_axes(const Space_Group& group) {
  switch (group.number) {
    case 146: case 148: case 155: case 160: case 161: case 166: case 167:
      return group.lattice_letter.view()[0] != 'R';
    default:
      return false;
  }
}

}  // namespace detail

namespace {

template <class V>
bool equivalent(const V& h, const V& k, const Space_Group& group, std::optional<bool> friedel) {
  const int32_t n = detail::point_group_ops(group);
  const bool with_minus = friedel.value_or(false);
  for (int32_t i = 1; i <= n; ++i) {
    const V hh = detail::image(h, group.ops[std::size_t(i - 1)].rotation);
    if (detail::equal_triples(hh, k)) return true;
    if (with_minus && detail::equal_triples(hh, detail::neg(k))) return true;
  }
  return false;
}

// Images of the inversion partners are the negatives of the images of the reduced operators:
// with the inversion in the point group (a centric group) or with Friedel's law, the orbit is
// the set of listed images and their negatives.
template <class V>
int32_t multiplicity(const V& h, const Space_Group& group, bool friedel) {
  std::array<V, 192> list{};
  const bool both_signs = friedel || group.centre_code != 1;
  const int32_t count = detail::distinct_images(h, group, both_signs, std::span<V>(list));
  return both_signs ? 2 * count : count;
}

template <class V>
bool absent(const V& h, const Space_Group& group) {
  for (int32_t i = 1; i <= group.multiplicity; ++i) {
    const Sym_Op& op = group.ops[std::size_t(i - 1)];
    if (!detail::equal_triples(detail::image(h, op.rotation), h)) continue;
    const float p = detail::phase_cycles(h, op.translation);
    if (std::abs(p - float(fio::nint(p))) > hkl_tolerance) return true;
  }
  return false;
}

template <class V>
float sin_theta_lambda(const V& h, const fio::Mat3f& gr) {
  const float h1 = float(h[0]), h2 = float(h[1]), h3 = float(h[2]);
  const float q = gr(1, 1) * h1 * h1 + gr(2, 2) * h2 * h2 + gr(3, 3) * h3 * h3 + 2.0f * gr(1, 2) * h1 * h2 +
                  2.0f * gr(1, 3) * h1 * h3 + 2.0f * gr(2, 3) * h2 * h3;
  return 0.5f * std::sqrt(q);
}

template <class V>
Vec3f unit_cartesian(const V& h, const Crystal_Cell& cell) {
  const Vec3f v = cell.GR * h;
  const Vec3f c = cell.Cr_Orth_cel * v;
  const float norm = std::sqrt(dot(c, c));
  if (norm <= 0.0f) return Vec3f{};
  return c / norm;
}

template <class V>
void rotate_phase(const V& h, float phase, const Sym_Op& op, V& k, float& phase_out) {
  k = detail::image(h, op.rotation);
  const double p = double(phase) - 360.0 * double(detail::phase_cycles(h, op.translation)) + 3600.0;
  phase_out = float(std::fmod(p, 360.0));
}

}  // namespace

bool hkl_equali(const Vec3i& h, const Vec3i& k) { return h == k; }
bool hkl_equalr(const Vec3f& h, const Vec3f& k) { return detail::equal_triples(h, k); }

bool hkl_equivi(const Vec3i& h, const Vec3i& k, const Space_Group& group, std::optional<bool> friedel) {
  return equivalent(h, k, group, friedel);
}
bool hkl_equivr(const Vec3f& h, const Vec3f& k, const Space_Group& group, std::optional<bool> friedel) {
  return equivalent(h, k, group, friedel);
}

int32_t hkl_multi(const Vec3i& h, const Space_Group& group, bool friedel) { return multiplicity(h, group, friedel); }
int32_t hkl_multr(const Vec3f& h, const Space_Group& group, bool friedel) { return multiplicity(h, group, friedel); }

bool hkl_absenti(const Vec3i& h, const Space_Group& group) { return absent(h, group); }
bool hkl_absentr(const Vec3f& h, const Space_Group& group) { return absent(h, group); }

Vec3i hr_i(const Vec3i& h, const fio::Mat3i& r) { return h * r; }

Vec3f hr_r(const Vec3f& h, const fio::Mat3i& r) { return h * r; }

void hkl_rpi(const Vec3i& h, float phase, const Sym_Op& op, Vec3i& k, float& phase_out) {
  rotate_phase(h, phase, op, k, phase_out);
}
void hkl_rpr(const Vec3f& h, float phase, const Sym_Op& op, Vec3f& k, float& phase_out) {
  rotate_phase(h, phase, op, k, phase_out);
}

float hs_i(const Vec3i& h, const Crystal_Cell& cell) { return sin_theta_lambda(h, cell.GR); }
float hs_r(const Vec3f& h, const Crystal_Cell& cell) { return sin_theta_lambda(h, cell.GR); }

Vec3f unit_cart_hkli(const Vec3i& h, const Crystal_Cell& cell) { return unit_cartesian(h, cell); }
Vec3f unit_cart_hklr(const Vec3f& h, const Crystal_Cell& cell) { return unit_cartesian(h, cell); }

int32_t get_maxnumref(float smax, float volume, std::optional<float> smin, std::optional<int32_t> mult) {
  float q = 8.0f * smax * smax * smax * 1.05f;
  if (smin) q -= 8.0f * *smin * *smin * *smin;
  constexpr double pi = 3.14159265358979323846;
  const double estimate = double(q) * 4.0 * pi * double(volume) / 3.0;
  int64_t n = static_cast<int64_t>(estimate);  // truncated toward zero
  if (mult) n = (2 * n) / std::max<int64_t>(*mult, 1);
  return static_cast<int32_t>(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
}

void init_reflist(Hkl_Reflection_List& list, std::optional<int32_t> n) {
  list.ref.deallocate();
  list.nref = 0;
  if (!n) return;
  list.nref = *n;
  if (*n <= 0) return;
  list.ref.allocate({fio::Bounds{1, *n}});
}

}  // namespace murv
