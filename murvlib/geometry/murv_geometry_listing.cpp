// The distance and angle listing around every atom of a list (Print_Distances_Angles) and the
// listing pieces it shares with the other distance listings.
#include <string>

#include "murvlib/geometry/murv_geometry_detail.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/murv_string_utilities.h"

namespace murv {

namespace geo {

void write_distance_header(std::ostream& out, float dmax, std::string_view label, const Vec3f& x,
                           std::string_view heading) {
  fio::write(out, "(/,/,a)", distance_rule);
  fio::write(out, "(a,f8.4,a,a,3f8.4)", "    Distances less than", dmax, "  to atom: ", label, x[0], x[1], x[2]);
  fio::write(out, "(a,/,/)", distance_rule);
  fio::write(out, "(/,/,a,/,/)", heading);
}

namespace {

// Puts text at column col (1-based) of line, which grows as needed.
void put_text(std::string& line, std::size_t col, std::string_view text) {
  if (line.size() < col - 1 + text.size()) line.resize(col - 1 + text.size(), ' ');
  line.replace(col - 1, text.size(), text);
}

}  // namespace

void write_inversion_block(std::ostream& out, const Space_Group& group, bool title_after_empty_line) {
  const std::string_view title = " => Symmetry operators combined with inversion centre:";
  if (title_after_empty_line)
    fio::write(out, "(/,a)", title);
  else
    fio::write(out, "(a)", title);
  // Twelve lines of 80 characters: odd operators at column 1, even ones at column 36. A text
  // too long for its part pushes what follows to the right rather than being cut.
  std::vector<std::string> block(12, std::string(80, ' '));
  std::size_t L = 1;
  const int32_t r = group.reduced_op_count;
  for (int32_t k = r + 1; k <= 2 * r && L <= 12; ++k) {
    const std::string text = fio::line("(a,i2,a,a)", " => SYMM(", k, "): ", group.op_symbols[std::size_t(k - 1)].trimmed());
    std::string& line = block[L - 1];
    if (k % 2 == 1) {
      put_text(line, 1, text);
    } else {
      const std::size_t left_end = std::max<std::size_t>(fio::len_trim(line), 34);
      put_text(line, left_end + 2, text);
      ++L;
    }
  }
  for (std::size_t l = 1; l <= std::min<std::size_t>(L, 12); ++l) fio::write(out, "(a)", block[l - 1]);
}

void write_angle_header(std::ostream& out, std::string_view label, const Vec3f& x) {
  fio::write(out, "(/,/,a)", angle_rule);
  fio::write(out, "(a,a,3f8.4)", "   -  Angles around atom: ", label, x[0], x[1], x[2]);
  fio::write(out, "(a,/)", angle_rule);
}

void write_distance_line(std::ostream& out, int32_t i, int32_t j, int32_t k, std::string_view label_i,
                         std::string_view label_j, float d, const Vec3f& xx, const Vec3f& t,
                         std::string_view symbol) {
  const fio::FStr<16> tr = frac_trans_1dig(t);
  fio::write(out, R"((" ",3I4,"  (",a,")-(",a,"):",f9.4,"   ",3F8.4,"  ",a,"  ",a))", i, j, k, label_i, label_j, d,
             xx[0], xx[1], xx[2], tr.view(), fio::trim_view(symbol));
}

fio::FStr<5> display_name(std::string_view label) {
  const std::string first = fio::cut_pad(label, 5);
  const std::size_t n = fio::len_trim(first);
  if (n == 1) return fio::FStr<5>("  " + first);
  if (n == 2 || n == 3) return fio::FStr<5>(" " + first);
  return fio::FStr<5>(first);
}

fio::FStr<20> value_sigma(float v, float s) {
  fio::FStr<20> t;
  setnum_std(v, s, t);
  return t;
}

}  // namespace geo

namespace {

// The angle record A5 to A8 of the plain listing.
constexpr std::string_view angle_format =
    R"(("    (",a,")-(",a,")-(",a,"):",f8.3/"    (",a,")-(",a,")-(",a,"):",f8.3/)"
    R"("    (",a,")-(",a,")-(",a,"):",f8.3/"         (",a,") :",3f8.4,"  (",a,") :",3f8.4))";

// Working data of one listing: the images of the current atom's neighbours, slot by slot.
struct Listing_Work {
  std::vector<Vec3f> found;
  std::vector<Vec3f> image;  // (slot - 1)
};

std::string_view listed_label(const Atom_Site_List& atoms, int32_t j) { return atoms.atom(j).label.sub_view(1, 5); }

// The triangle of the central atom and two neighbours: the angles at the atom (alpha_i) and at
// neighbour m (alpha_m) from the three sides, the angle at n as the rest of 180 degrees.
struct Triangle {
  float at_i, at_m, at_n;
};
Triangle triangle_angles(float dn, float dm, float dnm) {
  Triangle t;
  t.at_i = acosd_sp(((dn / dm + dm / dn) - (dnm * dnm / dn) / dm) * 0.5f);
  t.at_m = acosd_sp(((dnm / dm + dm / dnm) - (dn * dn / dnm) / dm) * 0.5f);
  t.at_n = 180.0f - t.at_i - t.at_m;
  return t;
}

// The angle block of atom i from its row of the table.
void write_angles(std::ostream& out, float dangl, const Crystal_Cell& cell, const Atom_Site_List& atoms, int32_t i,
                  const Listing_Work& w) {
  const Coord_Info& ci = coord_info;
  geo::write_angle_header(out, listed_label(atoms, i), atoms.atom(i).x);
  auto usable = [&](int32_t s) { return ci.Neigh_Dist(i, s) >= 0.001f && ci.Neigh_Dist(i, s) <= dangl; };
  for (int32_t n = 1; n <= ci.Neigh_Count(i); ++n) {
    if (!usable(n)) continue;
    for (int32_t m = n + 1; m <= ci.Neigh_Count(i); ++m) {
      if (!usable(m)) continue;
      const Vec3f& pn = w.image[std::size_t(n - 1)];
      const Vec3f& pm = w.image[std::size_t(m - 1)];
      const float dn = ci.Neigh_Dist(i, n), dm = ci.Neigh_Dist(i, m);
      const float dnm = geo::norm(cell.Cr_Orth_cel * (pm - pn));
      if (dnm < 0.0001f) continue;  // two neighbours on one point make no triangle
      const Triangle t = triangle_angles(dn, dm, dnm);
      const std::string_view li = listed_label(atoms, i), ln = listed_label(atoms, ci.Neigh_Index(i, n)),
                             lm = listed_label(atoms, ci.Neigh_Index(i, m));
      fio::write(out, "(/,a,f8.4,a,f8.4,a,f8.4)", "     Atm-1   Atm-2   Atm-3            d12 =", dn, "  d23 =", dm,
                 "   d13 =", dnm);
      fio::write(out, angle_format, ln, li, lm, t.at_i, li, lm, ln, t.at_m, li, ln, lm, t.at_n, ln, pn[0], pn[1], pn[2],
                 lm, pm[0], pm[1], pm[2]);
    }
  }
}

// The neighbours of atom i under operators 1..nops with the centrings, entered in the table;
// false (err_geom set) when the row is full.
bool list_neighbours(std::ostream* out, int32_t i, int32_t nops, const geo::Search_Limits& lim,
                     const Crystal_Cell& cell, const Space_Group& group, const Atom_Site_List& atoms,
                     Listing_Work& w) {
  Coord_Info& ci = coord_info;
  const Vec3f x0 = atoms.atom(i).x;
  ci.Neigh_Count(i) = 0;
  for (int32_t j = 1; j <= atoms.natoms; ++j) {
    w.found.assign(1, x0);
    for (int32_t k = 1; k <= nops; ++k) {
      const Vec3f x1 = applyso(group.ops[std::size_t(k - 1)], atoms.atom(j).x);
      auto verdict = [&](const Vec3f& xx, const Vec3f& t, const Vec3i&) {
        const float d = Distance_Fract(x0, xx, cell);
        if (d > lim.dmax || d < 0.001f) return geo::Image_Verdict::reject;
        const int32_t s = ci.Neigh_Count(i) + 1;
        if (s > ci.Neigh_Max) {
          err_geom.set(" => Too many distances around atom: " + std::string(listed_label(atoms, i)));
          return geo::Image_Verdict::stop;
        }
        ci.Neigh_Count(i) = s;
        ci.Neigh_Dist(i, s) = d;
        ci.Neigh_Index(i, s) = j;
        ci.Neigh_Op(i, s) = k;
        for (int m = 1; m <= 3; ++m) ci.Neigh_Trans(m, i, s) = t[std::size_t(m - 1)];
        w.image[std::size_t(s - 1)] = xx;
        if (out)
          geo::write_distance_line(*out, i, j, k, listed_label(atoms, i), listed_label(atoms, j), d, xx, t,
                                   group.op_symbols[std::size_t(k - 1)].view());
        return geo::Image_Verdict::accept;
      };
      if (!geo::search_images(x0, x1, geo::centring_vectors(group), lim, w.found, verdict)) return false;
    }
  }
  return true;
}

}  // namespace

void Print_Distances_Angles(float dmax, float dangl, const Crystal_Cell& cell, const Space_Group& group,
                            const Atom_Site_List& atoms, std::ostream* lun) {
  Init_Err_Geom();
  std::ostream* out = lun;
  int32_t max_nb = 0;
  Alloc_Coord_Info(atoms.natoms, group.multiplicity, dmax, max_nb);
  Listing_Work w;
  w.image.resize(std::size_t(std::max(max_nb, 0)));
  const geo::Search_Limits lim(dmax, cell);
  const int32_t nops = geo::listing_operator_count(group);
  if (geo::is_centric(group) && out) geo::write_inversion_block(*out, group, true);
  for (int32_t i = 1; i <= atoms.natoms; ++i) {
    if (out) geo::write_distance_header(*out, dmax, listed_label(atoms, i), atoms.atom(i).x, geo::heading_with_operators);
    if (!list_neighbours(out, i, nops, lim, cell, group, atoms, w)) return;
    if (dangl > 0.001f && out) write_angles(*out, dangl, cell, atoms, i, w);
  }
}

}  // namespace murv
