// Atom lists expanded by the symmetry of a group: all distinct images in a cell
// (Expand_Atom_List_P1, Write_Atoms_In_Cell) and density peaks merged with an atom list
// (Peaks_To_Atom_List).
#include <cmath>
#include <string>
#include <vector>

#include "murvlib/murv_atoms.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_math_general.h"
#include "runtime/format.h"

namespace murv {

namespace {

// Centric groups with the centre at the origin list their inversion partners right after
// the reduced operators.
constexpr int32_t centre_at_origin = 2;

// The operators an expansion uses: every operator of the group (centrings included) for a
// conventional cell; otherwise the reduced operators, with their inversion partners when
// the centre lies at the origin.
int32_t operator_count(const Space_Group& g, bool conventional) {
  if (conventional) return g.multiplicity;
  // The doubled count relies on the order of group.ops: with 4 reduced operators and the centre at
  // the origin, entries 1 to 8 are used, the last four being the inversion partners.
  return g.centre_code == centre_at_origin ? 2 * g.reduced_op_count : g.reduced_op_count;
}

Vec3f reduced(const Vec3f& v) { return modulo_lat(v); }

// The label of image k of an atom: its trimmed label, "_" and k, cut to 10 characters.
fio::FStr<10> image_label(const fio::FStr<10>& label, int32_t k) {
  // Label "Fe1" with k = 12 gives "Fe1_12".
  return fio::FStr<10>(label.trim() + "_" + std::to_string(k));
}

bool same_point(const Vec3f& a, const Vec3f& b) { return equal_vector_r(a, b, 3); }

}  // namespace

// Gathers the distinct images in a work vector first, since their number is known only after the
// symmetry pass, then allocates atoms_p1 once to that size. The first image keeps the atom's own
// label and mult; further images get a numbered label and mult 1. The two lists must be different
// objects, because atoms_p1 is released before atoms is read.
void Expand_Atom_List_P1(const Space_Group& group, const Atom_Site_List& atoms, Atom_Site_List& atoms_p1,
                         bool conventional) {
  Free_Atom_List(atoms_p1);
  atoms_p1.natoms = 0;
  const int32_t n_ops = operator_count(group, conventional);
  std::vector<Atom_Site> work;
  // Upper bound: one image per operator and atom. Negative counts are raised to 0 before the cast,
  // which would otherwise turn them into huge sizes.
  work.reserve(static_cast<std::size_t>(std::max(0, n_ops)) * static_cast<std::size_t>(std::max(0, atoms.natoms)));
  for (int32_t i = 1; i <= atoms.natoms; ++i) {
    const Atom_Site& atom = atoms.atom(i);
    if (!atom.active) continue;
    std::vector<Vec3f> images{reduced(atom.x)};
    // Runs parallel to images: holder[m] is the index in work of the atom that stands for
    // images[m].
    std::vector<std::size_t> holder{work.size()};
    work.push_back(atom);
    work.back().x = images[0];
    // The atom itself stands for operator 1, so the loop starts at 2.
    for (int32_t j = 2; j <= n_ops; ++j) {
      Vec3f q = reduced(applyso(group.ops[static_cast<std::size_t>(j - 1)], images[0]));
      std::size_t found = images.size();
      for (std::size_t m = 0; m < images.size(); ++m)
        if (same_point(q, images[m])) {
          found = m;
          break;
        }
      if (found < images.size()) {
        // An operator that lands on a known image adds its occupancy there. With two operators and
        // an atom of occupancy 0.5 that the second leaves in place, the single image ends at 0.5 +
        // 0.5 = 1.0.
        work[holder[found]].occ += atom.occ;
        continue;
      }
      images.push_back(q);
      holder.push_back(work.size());
      Atom_Site copy = atom;
      // The position was pushed just before, so the size is already this image's number: the
      // second image gets "_2".
      copy.label = image_label(atom.label, static_cast<int32_t>(images.size()));
      copy.x = q;
      copy.active = true;
      copy.mult = 1;
      work.push_back(copy);
    }
  }
  bool failed = false;
  Alloc_Atom_List(static_cast<int32_t>(work.size()), atoms_p1, &failed);
  if (failed) {
    atoms_p1.natoms = 0;
    return;
  }
  for (std::size_t k = 0; k < work.size(); ++k) atoms_p1.atom(static_cast<int32_t>(k + 1)) = work[k];
}

// Fills the result in three runs: atoms with a peak nearby, atoms without one, then the peaks no
// atom claimed. Rows 1 to 3 of points are a peak's coordinates and row 4 goes into occ. The result
// must not be the input list, as it is released first.
void Peaks_To_Atom_List(const Crystal_Cell& cell, const Atom_Site_List& atoms, int32_t n_points,
                        const fio::Array<float, 2>& points, const Space_Group& group, Atom_Site_List& result) {
  Free_Atom_List(result);
  result.natoms = 0;
  const int32_t n = atoms.natoms;
  n_points = std::min(n_points, points.allocated() ? points.extent(2) : 0);
  auto point = [&](int32_t p) { return Vec3f{points(1, p), points(2, p), points(3, p)}; };
  // Peak number found for each atom, counted from 1; 0 means none.
  std::vector<int32_t> peak_of(static_cast<std::size_t>(std::max(n, 0)), 0);
  if (n >= 1 && n_points >= 1) {
    for (int32_t a = 1; a <= n; ++a) {
      Vec3f xa = reduced(atoms.atom(a).x);
      for (int32_t p = 1; p <= n_points; ++p) {
        for (int32_t j = 1; j <= group.multiplicity; ++j) {
          Vec3f xp = reduced(applyso(group.ops[static_cast<std::size_t>(j - 1)], point(p)));
          Vec3f d = xp - xa;
          // The difference is turned into Cartesian axes so that the 0.25 limit is a true
          // distance, whatever the cell's shape.
          Vec3f cart = cell.Cr_Orth_cel * d;
          if (std::sqrt(dot(cart, cart)) <= 0.25f) {
            peak_of[static_cast<std::size_t>(a - 1)] = p;
            // Leaves the operator loop only; the search goes on, and a later peak within the limit
            // replaces this one.
            break;
          }
        }
      }
    }
  }
  // Flags rather than a count of matches, because two atoms may share one peak. The extra element
  // lets peak numbers from 1 index it directly.
  std::vector<bool> claimed(static_cast<std::size_t>(std::max(n_points, 0)) + 1, false);
  for (int32_t p : peak_of)
    if (p > 0) claimed[static_cast<std::size_t>(p)] = true;
  int32_t unclaimed = 0;
  for (int32_t p = 1; p <= n_points; ++p) unclaimed += claimed[static_cast<std::size_t>(p)] ? 0 : 1;
  // Must equal the number of entries written below. For example, 3 atoms and 5 peaks of which 2
  // are claimed give 3 + 3 = 6.
  const int32_t total = n < 1 ? std::max(n_points, 0) : n_points < 1 ? n : n + unclaimed;
  bool failed = false;
  Alloc_Atom_List(total, result, &failed);
  if (failed) {
    result.natoms = 0;
    return;
  }
  int32_t r = 0;
  for (int32_t a = 1; a <= n; ++a) {
    int32_t p = peak_of[static_cast<std::size_t>(a - 1)];
    if (p == 0) continue;
    result.atom(++r) = atoms.atom(a);
    // The peak number takes the place of the symbol; two characters hold at most 99.
    result.atom(r).chem_symbol = p > 99 ? std::string("**") : fio::line("(i2)", p);
  }
  for (int32_t a = 1; a <= n; ++a)
    if (peak_of[static_cast<std::size_t>(a - 1)] == 0) result.atom(++r) = atoms.atom(a);
  for (int32_t p = 1; p <= n_points; ++p) {
    if (n >= 1 && claimed[static_cast<std::size_t>(p)]) continue;
    Atom_Site& atom = result.atom(++r);
    Reset_Atom_Site(atom);
    // The number is the place in the result, not the peak's: after 3 atoms the first peak added is
    // "Pk_4".
    atom.label = "Pk_" + std::to_string(r);
    atom.chem_symbol = "**";
    atom.x = point(p);
    atom.occ = points(4, p);
    atom.active = true;
    atom.mult = get_multip_pos(atom.x, group);
  }
}

namespace {

void image_line(std::ostream& unit, const Cell_Atom_Table& table, int32_t c) {
  fio::write(unit, "(a,a,a,3f10.5,2(a,f6.3))", "       ", table.labels(c).view().substr(0, 5), "  ",
             table.positions(1, c), table.positions(2, c), table.positions(3, c), "   M = ", table.moments(c),
             " Q = ", table.charges(c));
}

// Does no bounds check of its own; the caller makes sure that c lies within the table's room.
void put_entry(Cell_Atom_Table& table, int32_t c, const Vec3f& x, const fio::FStr<10>& label, const Atom_Site& atom) {
  for (int k = 1; k <= 3; ++k) table.positions(k, c) = x[static_cast<std::size_t>(k - 1)];
  table.labels(c) = label;
  table.charges(c) = atom.charge;
  table.moments(c) = atom.moment;
}

}  // namespace

// Fills the table whether or not it prints, and also writes each handled atom's image count back
// to its mult. Unlike Expand_Atom_List_P1, it takes inactive atoms too and leaves occupancies
// alone.
void Write_Atoms_In_Cell(std::ostream& unit, bool print, bool conventional, const Space_Group& group,
                         Atom_Site_List& atoms, Cell_Atom_Table& table) {
  const int32_t n_ops = operator_count(group, conventional);
  const std::string_view letter = group.lattice_letter.view();
  if (print) {
    if (conventional) {
      fio::write(unit, "(/,a)", "     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL ");
      fio::write(unit, "(a,/)", "     =============================================== ");
    } else {
      fio::write(unit, "(/,a)", "     LIST OF ATOMS CONTAINED IN A PRIMITIVE CELL ");
      fio::write(unit, "(a,/)", "     =========================================== ");
    }
  }
  // The table is not enlarged here, so Alloc_Cell_Atom_Table must have given it enough room
  // beforehand.
  const int32_t room = table.atom_capacity();
  int32_t c = 0;
  for (int32_t i = 1; i <= atoms.natoms; ++i) {
    Atom_Site& atom = atoms.atom(i);
    if (c + 1 > room) {
      // The table holds every image written so far; the caller sized it too small.
      err_atoms.set("Write_Atoms_In_Cell: the cell atom table has room for " + std::to_string(room) +
                    " atoms only: the images of atom " + atom.label.trim() + " and after are not stored");
      break;
    }
    std::vector<Vec3f> images{atom.x};
    // The first image is stored with the coordinates as given; only the later ones are reduced.
    put_entry(table, ++c, atom.x, image_label(atom.label, 1), atom);
    if (print) {
      fio::write(unit, "(/,a,a)", " => Equivalent positions of atom: ", atom.label.view().substr(0, 5));
      image_line(unit, table, c);
    }
    for (int32_t j = 2; j <= n_ops; ++j) {
      Vec3f q = reduced(applyso(group.ops[static_cast<std::size_t>(j - 1)], atom.x));
      bool seen = false;
      for (const Vec3f& im : images)
        if (lattice_trans(im - q, letter)) {
          seen = true;
          break;
        }
      if (seen) continue;
      if (c + 1 > room) {
        err_atoms.set("Write_Atoms_In_Cell: the cell atom table has room for " + std::to_string(room) +
                      " atoms only: the images of atom " + atom.label.trim() + " and after are not stored");
        // Leaves the operator loop only, so mult below still receives the number of images stored.
        break;
      }
      images.push_back(q);
      put_entry(table, ++c, q, image_label(atom.label, static_cast<int32_t>(images.size())), atom);
      if (print) image_line(unit, table, c);
    }
    atom.mult = static_cast<int32_t>(images.size());
    // Tests the module's shared error state, so a failure left by an earlier call also stops the
    // loop here; Init_Err_Atoms clears it.
    if (err_atoms.failed) break;
  }
  if (print) fio::write(unit, "(/)");
  // After an overflow this still counts just the entries stored.
  table.n_atoms = c;
}

}  // namespace murv
