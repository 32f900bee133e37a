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

// Length of a vector (the sums, differences and dot products are those of murv_math_3d).
inline float norm(const Vec3f& a) { return std::sqrt(dot(a, a)); }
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
// the plane-spacing test, whatever the cell the two positions lie in (the box is widened to
// whole cells outwards, so rounding cannot drop a translation at its edge).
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
    box.lo[m] = int32_t(std::floor(dmin - reach));
    box.hi[m] = int32_t(std::ceil(dmax + reach));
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
          const Vec3f xx = x1 + t;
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


}  // namespace murv::geo

// ==== Listing pieces shared by the distance listings ======================================

namespace murv::geo {

// The rule lines of the distance and angle blocks.
inline constexpr std::string_view distance_rule =
    "    -------------------------------------------------------------------";
inline constexpr std::string_view angle_rule = "   -------------------------------------------------------";
inline constexpr std::string_view heading_with_operators =
    " Orig. extr. p.equiv.           Distance      x_ext   y_ext   z_ext    tx   ty   tz    Sym. op.";

// Lines D1 to D4 of a central atom: the framed title and the column heading.
void write_distance_header(std::ostream& out, float dmax, std::string_view label, const Vec3f& x,
                           std::string_view heading);
// The inversion block (S1 and S2): the operators combined with the inversion centre, two per
// line. title_after_empty_line: S1 starts with an empty line.
void write_inversion_block(std::ostream& out, const Space_Group& group, bool title_after_empty_line);
// Lines A1 to A3 of a central atom.
void write_angle_header(std::ostream& out, std::string_view label, const Vec3f& x);
// Line D5: a neighbour with its image, translation and operator symbol.
void write_distance_line(std::ostream& out, int32_t i, int32_t j, int32_t k, std::string_view label_i,
                         std::string_view label_j, float d, const Vec3f& xx, const Vec3f& t,
                         std::string_view symbol);

// The five-character name of an atom in the listings with standard deviations: its first five
// characters, with two blanks before a one-character name and one before a name of two or
// three characters.
fio::FStr<5> display_name(std::string_view label);

// A value with its standard deviation as the 20-character text of setnum_std.
fio::FStr<20> value_sigma(float v, float s);

}  // namespace murv::geo

// ==== Restraints file and CIF geometry loops ==============================================

namespace murv::geo {

// A neighbour as the restraint and CIF lines name it: operator, lattice translation, distance.
struct Bond_Data {
  int32_t i = 0, j = 0, op = 0;
  Vec3f tn{};
  float d = 0.0f, sigma = 0.0f;
};
// An angle pair of atom i: its neighbour slots n < m with the three angles and deviations.
struct Angle_Data {
  int32_t i = 0, n = 0, m = 0;
  float at_i = 0, s_i = 0, at_m = 0, s_m = 0, at_n = 0, s_n = 0;
};

// The restraints file, written whole at close(): a failed run leaves an earlier file as it was.
class Restraints_Writer {
 public:
  static constexpr int32_t line_capacity = 500;
  // Starts the file and writes its header. Failures are kept for close().
  void open(std::string_view file_name, const Space_Group& group);
  void distance(const Bond_Data& b, const Atom_Site_List& atoms);
  void angle_heading(std::string_view label);
  void angle(const Angle_Data& a, const Atom_Site_List& atoms);
  // Writes the stores and renames the file into place; a message when anything failed or
  // did not fit (empty otherwise).
  std::string close();

 private:
  void store_afix(const std::string& line);
  std::string symmetry_code(int32_t op, const Vec3f& tn) const;
  Vec3f total_translation(int32_t op, const Vec3f& tn) const;

  fio::AtomicFile file_;
  const Space_Group* group_ = nullptr;
  std::vector<int32_t> itnum_;
  std::vector<fio::FStr<132>> help_, dfix_, afix_;
  int32_t dropped_distances_ = 0, dropped_angles_ = 0;
};

// The CIF symmetry items and the bond and angle loops.
class Cif_Geometry_Writer {
 public:
  static constexpr int32_t bond_capacity = 1500;
  static constexpr int32_t angle_capacity = 6000;
  void open(std::ostream& out, const Space_Group& group);
  void bond(const Bond_Data& b, const Atom_Site_List& atoms);
  void angle(const Angle_Data& a, const Atom_Site_List& atoms);
  // Writes the loops; a message when lines did not fit (empty otherwise).
  std::string close();

 private:
  std::ostream* out_ = nullptr;
  std::vector<std::string> bonds_, angles_;
  int32_t dropped_bonds_ = 0, dropped_angles_ = 0;
};

}  // namespace murv::geo
