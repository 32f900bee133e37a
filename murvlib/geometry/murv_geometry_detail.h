// Helpers shared by the sources of the geometry module: small vector algebra in single
// precision and the image search that every neighbour routine runs.
#pragma once

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>
#include <vector>

#include "murvlib/murv_geometry.h"

namespace murv::geo {

inline Vec3f sub(const Vec3f& a, const Vec3f& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vec3f add(const Vec3f& a, const Vec3f& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Vec3f scale(const Vec3f& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline float dot(const Vec3f& a, const Vec3f& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline float norm(const Vec3f& a) { return std::sqrt(dot(a, a)); }
inline Vec3f mat_vec(const fio::Mat3f& m, const Vec3f& v) {
  Vec3f r{};
  for (int i = 1; i <= 3; ++i) r[std::size_t(i - 1)] = m(i, 1) * v[0] + m(i, 2) * v[1] + m(i, 3) * v[2];
  return r;
}
inline Vec3f to_reals(const Vec3i& v) { return {float(v[0]), float(v[1]), float(v[2])}; }
inline bool degrees_mode(std::string_view mode) { return !mode.empty() && (mode[0] == 'D' || mode[0] == 'd'); }

// Limits of the search for the neighbours of one atom: dmax and the spacings qd(m) = 1/a*_m
// of the lattice planes normal to the axes.
struct Search_Limits {
  float dmax = 0.0f;
  Vec3f qd{};
  Search_Limits(float d, const Crystal_Cell& cell)
      : dmax(d), qd{1.0f / cell.rec_len[0], 1.0f / cell.rec_len[1], 1.0f / cell.rec_len[2]} {}
};

// The lattice translations (i1, i2, i3) to try for the images x1 + c + i of one operator
// image x1 (c one of the centring vectors) around x0: every translation whose image can pass
// the plane-spacing test, whatever the cell the two positions lie in, with one cell to
// spare on each side against rounding.
struct Translation_Box {
  Vec3i lo{}, hi{};
};
inline Translation_Box translation_box(const Vec3f& x0, const Vec3f& x1, std::span<const Vec3f> centrings,
                                       const Search_Limits& lim) {
  Translation_Box box;
  for (std::size_t m = 0; m < 3; ++m) {
    float dmin = x0[m] - x1[m] - centrings[0][m], dmax = dmin;
    for (const Vec3f& c : centrings) {
      dmin = std::min(dmin, x0[m] - x1[m] - c[m]);
      dmax = std::max(dmax, x0[m] - x1[m] - c[m]);
    }
    const float reach = lim.dmax / lim.qd[m];
    box.lo[m] = int32_t(std::floor(dmin - reach)) - 1;
    box.hi[m] = int32_t(std::ceil(dmax + reach)) + 1;
  }
  return box;
}

// Whether p lies within 0.001 (sum of the coordinate differences) of a position found.
inline bool already_found(const Vec3f& p, const std::vector<Vec3f>& found) {
  for (const Vec3f& q : found)
    if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) <= 0.001f) return true;
  return false;
}

// What the caller of search_images decides about an image that passed the plane-spacing and
// coincidence tests.
enum class Image_Verdict { reject, accept, stop };

// Runs the images x1 + (i1, i2, i3) + c of one operator image x1 around x0: i1 slowest, then
// i2, i3, the centring vectors c innermost. Images farther than dmax across a set of lattice
// planes, or within 0.001 of a position in found, are passed over; every other one goes to
// verdict(xx, t, i) with t = c + i; an accepted image is appended to found. Returns false when
// the verdict was stop.
template <class Verdict>
bool search_images(const Vec3f& x0, const Vec3f& x1, std::span<const Vec3f> centrings, const Search_Limits& lim,
                   std::vector<Vec3f>& found, Verdict&& verdict) {
  const Translation_Box box = translation_box(x0, x1, centrings, lim);
  for (int32_t i1 = box.lo[0]; i1 <= box.hi[0]; ++i1)
    for (int32_t i2 = box.lo[1]; i2 <= box.hi[1]; ++i2)
      for (int32_t i3 = box.lo[2]; i3 <= box.hi[2]; ++i3)
        for (const Vec3f& c : centrings) {
          const Vec3f t = {c[0] + float(i1), c[1] + float(i2), c[2] + float(i3)};
          const Vec3f xx = add(x1, t);
          bool far = false;
          for (std::size_t m = 0; m < 3 && !far; ++m) far = std::abs(xx[m] - x0[m]) * lim.qd[m] > lim.dmax;
          if (far || already_found(xx, found)) continue;
          const Image_Verdict v = verdict(xx, t, Vec3i{i1, i2, i3});
          if (v == Image_Verdict::stop) return false;
          if (v == Image_Verdict::accept) found.push_back(xx);
        }
  return true;
}

// The centring vectors of a group (the first the null vector).
inline std::span<const Vec3f> centring_vectors(const Space_Group& g) {
  return std::span<const Vec3f>(g.lattice_translations.data(), std::size_t(std::max(g.lattice_points, 1)));
}
inline constexpr Vec3f null_vector{};
inline std::span<const Vec3f> no_centring() { return std::span<const Vec3f>(&null_vector, 1); }

// The operators a listing runs over: the reduced ones, doubled by the inversion in a
// centrosymmetric group (centre code 0 or 2).
inline int32_t listing_operator_count(const Space_Group& g) {
  return (g.centre_code == 0 || g.centre_code == 2) ? 2 * g.reduced_op_count : g.reduced_op_count;
}
inline bool is_centric(const Space_Group& g) { return g.centre_code == 0 || g.centre_code == 2; }

// The first n characters of a label, blank-padded.
inline std::string label_cut(std::string_view label, std::size_t n) { return fio::cut_pad(label, n); }

}  // namespace murv::geo
