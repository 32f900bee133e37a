// Distances of a structure expanded to P1 (lattice translations and centrings only) with its
// distinct distances per species pair and the neighbour matrix, and the plain distance
// listing under all operators of a group.
#include <string>

#include "murvlib/geometry/murv_geometry_detail.h"
#include "murvlib/murv_string_utilities.h"

namespace murv {

namespace {

// Finds interatomic distances by giving geo::search_images a verdict function that rejects an
// image, accepts it or stops the search. P1_dist calls p1_neighbours for one atom after another,
// with no rotation of the second atom, and fills the neighbour rows, the pair counts and the
// distinct distances; P1_Work carries the running state between atoms. A failure sets err_geom and
// ends the run before the matrix is printed. Print_Distances applies the listing operators to the
// second atom first and stores nothing in the atom list, just printing a line for an accepted
// image.
constexpr std::string_view p1_heading =
    " Orig. extr.                    Distance     tx   ty   tz       x_ext   y_ext   z_ext";
constexpr std::string_view plain_heading =
    " Orig. extr. p.equiv.           Distance     tx   ty   tz       x_ext   y_ext   z_ext";

// Three times the atoms of a dense packing of 1.1-angstrom spheres within dmax.
int32_t connection_limit(float dmax) {
  // The limit grows with the cube of dmax: for dmax 3.3, x is 3, 0.74048 * 27 rounds to 20 and the
  // limit is 60.
  const float x = dmax / 1.1f;
  return 3 * fio::nint(((0.74048f * x) * x) * x);
}

// The count of a run-time repeat: its I4 text, or its digits when they do not fit.
std::string repeat_count(int32_t n) {
  // 12 becomes "  12", whose blanks do no harm inside a format; 10000 needs five digits, which an
  // I4 field cannot show.
  return n <= 9999 ? fio::line("(i4)", n) : std::to_string(n);
}

void write_neighbour_matrix(std::ostream& out, int32_t n, const fio::Array<int32_t, 2>& matrix) {
  fio::write(out, "(/,/,a)", " -------------------");
  fio::write(out, "(a)", " Neighbouring matrix");
  fio::write(out, "(a)", " -------------------");
  fio::write(out, "(a)", "");
  // A negative n would turn into a huge unsigned size, hence the max.
  std::vector<int32_t> cols(std::size_t(std::max(n, 0)));
  for (int32_t k = 1; k <= n; ++k) cols[std::size_t(k - 1)] = k;
  if (n > 0)
    fio::write(out, "(a," + repeat_count(n) + "i3)", "     ", std::span<const int32_t>(cols));
  else
    fio::write(out, "(a)", "     ");  // an empty list has no columns
  fio::write(out, "(a)", "");
  for (int32_t i = 1; i <= n; ++i) {
    std::vector<int32_t> row(static_cast<std::size_t>(n));
    for (int32_t k = 1; k <= n; ++k) row[std::size_t(k - 1)] = matrix(i, k);
    fio::write(out, "(i3,a," + repeat_count(n) + "i3)", i, "  ", std::span<const int32_t>(row));
  }
  fio::write(out, "(a)", "");
}

// Lives for one P1_dist call: lim caps the neighbours of one atom, distinct and matrix build up
// over all atoms, and found is restarted for each pair.
struct P1_Work {
  int32_t lim = 0;
  int32_t distinct = 0;
  fio::Array<int32_t, 2> matrix;
  std::vector<Vec3f> found;
};

std::string_view label6(const Atom_Neighbour_List& a, int32_t i) { return a.labels(i).sub_view(1, 6); }

// Enters the distance in the list of distinct distances unless one within 0.001 A is listed
// for the same species pair; false (err_geom set) when the list is full.
bool note_distance(Atom_Neighbour_List& a, P1_Work& w, int32_t i, int32_t k, float d) {
  // The comparison is with the value first entered, which is not averaged: after 2.0000, a 2.0004
  // for the same pair is dropped and a 2.0020 gets its own entry.
  for (int32_t q = 1; q <= w.distinct; ++q)
    if (std::abs(d - a.distances(q)) <= 0.001f && Match_Species_Pair(label6(a, i), label6(a, k), a.distance_pairs(q)))
      return true;
  // Tested before the count goes up, so distinct stays within the capacity of both arrays.
  if (w.distinct >= a.distance_capacity()) {
    err_geom.set(" => The list of distinct distances is full (" + std::to_string(a.distance_capacity()) +
                 ") in sub. P1_dist");
    return false;
  }
  ++w.distinct;
  a.distances(w.distinct) = d;
  a.distance_pairs(w.distinct) = Set_Species_Pair(label6(a, i), label6(a, k));
  return true;
}

// The neighbours of atom i; false (err_geom set) on a failure.
bool p1_neighbours(std::ostream* out, int32_t i, const geo::Search_Limits& lim, const Crystal_Cell& cell,
                   const Space_Group& group, Atom_Neighbour_List& a, P1_Work& w) {
  const Vec3f x0{a.positions(1, i), a.positions(2, i), a.positions(3, i)};
  // Runs on over all k, because the neighbours of every species share the one row of atom i.
  int32_t c = 0;
  for (int32_t k = 1; k <= a.n_atoms; ++k) {
    const Vec3f xk{a.positions(1, k), a.positions(2, k), a.positions(3, k)};
    w.found.assign(1, x0);
    auto verdict = [&](const Vec3f& xx, const Vec3f& t, const Vec3i&) {
      const float d = Distance_Fract(x0, xx, cell);
      // The lower bound keeps out the atom itself, at distance zero, and anything that coincides
      // with it.
      if (d > lim.dmax || d < 0.001f) return geo::Image_Verdict::reject;
      if (out)
        fio::write(*out, R"((" ",2I4,"   (",a,")-(",a,"):",f10.4,"   ",a,"  ",3F8.4))", i, k, label6(a, i), label6(a, k),
                   d, frac_trans_1dig(t).view(), xx[0], xx[1], xx[2]);
      ++w.matrix(i, k);
      ++c;
      // Both limits are tested after counting but before the row is written, so a surplus
      // neighbour never reaches the arrays.
      if (c > w.lim) {
        err_geom.set("Too many connected atoms! in sub. P1_dist");
        return geo::Image_Verdict::stop;
      }
      if (c > a.neighbour_capacity()) {
        err_geom.set(" => The atom list has room for " + std::to_string(a.neighbour_capacity()) +
                     " neighbours per atom in sub. P1_dist");
        return geo::Image_Verdict::stop;
      }
      a.neighbour_index(i, c) = k;
      a.neighbour_distance(i, c) = d;
      for (int m = 1; m <= 3; ++m) a.neighbour_translation(m, i, c) = t[std::size_t(m - 1)];
      // A distance already listed still counts as accepted; the search stops here just when the
      // distinct list is full.
      return note_distance(a, w, i, k, d) ? geo::Image_Verdict::accept : geo::Image_Verdict::stop;
    };
    if (!geo::search_images(x0, xk, geo::centring_vectors(group), lim, w.found, verdict)) return false;
  }
  // Set after the last k, so a failed search leaves the old count of atom i in place.
  a.n_neighbours(i) = c;
  return true;
}

}  // namespace

void P1_dist(float dmax, const Crystal_Cell& cell, const Space_Group& group, Atom_Neighbour_List& atoms,
             std::ostream* lun) {
  Init_Err_Geom();
  // Must come before the loops, which index the positions up to n_atoms.
  if (atoms.n_atoms > atoms.atom_capacity()) {
    err_geom.set(" => The atom list has room for " + std::to_string(atoms.atom_capacity()) + " atoms in sub. P1_dist");
    return;
  }
  const geo::Search_Limits lim(dmax, cell);
  P1_Work w;
  w.lim = connection_limit(dmax);
  w.matrix.allocate_extents({atoms.n_atoms, atoms.n_atoms});
  for (int32_t i = 1; i <= atoms.n_atoms; ++i) {
    if (lun) {
      const Vec3f x{atoms.positions(1, i), atoms.positions(2, i), atoms.positions(3, i)};
      geo::write_distance_header(*lun, dmax, label6(atoms, i), x, p1_heading);
    }
    if (!p1_neighbours(lun, i, lim, cell, group, atoms, w)) return;
  }
  // Published on success alone; after an early return the caller's n_distances is unchanged
  // although distances may already hold new entries.
  atoms.n_distances = w.distinct;
  if (lun) write_neighbour_matrix(*lun, atoms.n_atoms, w.matrix);
}

void Print_Distances(std::ostream& lun, float dmax, const Crystal_Cell& cell, const Space_Group& group,
                     const Atom_Site_List& atoms) {
  const geo::Search_Limits lim(dmax, cell);
  const int32_t nops = geo::listing_operator_count(group);
  if (geo::is_centric(group)) geo::write_inversion_block(lun, group, false);
  std::vector<Vec3f> found;
  for (int32_t i = 1; i <= atoms.natoms; ++i) {
    const Vec3f x0 = atoms.atom(i).x;
    const std::string_view li = atoms.atom(i).label.sub_view(1, 5);
    geo::write_distance_header(lun, dmax, li, x0, plain_heading);
    for (int32_t k = 1; k <= atoms.natoms; ++k) {
      // Restarted for each k but not for each operator: several operators can carry an atom on a
      // symmetry element to the same point, and one list serves them all.
      found.assign(1, x0);
      for (int32_t r = 1; r <= nops; ++r) {
        const Vec3f x1 = applyso(group.ops[std::size_t(r - 1)], atoms.atom(k).x);
        auto verdict = [&](const Vec3f& xx, const Vec3f& t, const Vec3i&) {
          const float d = Distance_Fract(x0, xx, cell);
          if (d > lim.dmax || d < 0.001f) return geo::Image_Verdict::reject;
          fio::write(lun, R"((" ",3I4,"  (",a,")-(",a,"):",f9.4,"   ",a,"  ",3F8.4))", i, k, r, li,
                     atoms.atom(k).label.sub_view(1, 5), d, frac_trans_1dig(t).view(), xx[0], xx[1], xx[2]);
          return geo::Image_Verdict::accept;
        };
        // The result is not tested, since this verdict has no stop case.
        geo::search_images(x0, x1, geo::centring_vectors(group), lim, found, verdict);
      }
    }
  }
}

}  // namespace murv
