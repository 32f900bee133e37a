// Conversions of molecules between Cartesian, fractional and spherical coordinates, from a
// Z-matrix to Cartesian coordinates, the routes that pass through Cartesian coordinates, and
// the fixing of a molecule's frame on three of its atoms.
#include <cmath>
#include <limits>

#include "murvlib/molecules/murv_molecules_detail.h"
#include "murvlib/murv_math_general.h"  // cosd_sp, sind_sp

namespace murv {

namespace molecules_detail {

// Converts molecules between coordinate types marked by a letter: C for Cartesian, F for
// fractional, S for spherical and Z for a Z-matrix. A conversion hands its work to run_conversion,
// which checks the input, works on a copy and delivers the copy when the work succeeds.
// Conversions without a direct formula chain two others through Cartesian coordinates inside one
// such run. Failures are reported through the shared err_molec, which is also how one stage learns
// that another failed. Fix_Reference and Fix_Orient_Cartesian do their own checks, and reorder the
// atoms before a frame is laid on the first three.
bool fail(std::string_view operation, std::string_view reason) {
  err_molec.set("Error in " + std::string(operation) + ": " + std::string(reason));
  return false;
}

// Runs work on a copy of the molecule and stores the result in new_molecule, or back in molecule
// when that is null. new_molecule is reset before the input is read, so it must not point to
// molecule itself; after a failure it stays reset, while molecule keeps its coordinates and type.
void run_conversion(Molecule_Record& molecule, Molecule_Record* new_molecule, const Frame_Checks& checks,
                    const std::function<bool(Molecule_Record&)>& work) {
  if (new_molecule) Init_Molecule(*new_molecule);
  if (molecule.coordinate_type != checks.from) {
    fail(checks.operation, checks.wrong_type);
    return;
  }
  if (molecule.atom_count < 1) {
    fail(checks.operation, checks.no_atoms);
    return;
  }
  // The conversions index the arrays up to atom_count without further tests, so the sizes must be
  // settled here.
  if (!molecule.arrays_fit()) {
    fail(checks.operation, "the atom arrays hold fewer atoms than the atom count");
    return;
  }
  // The work may fail halfway, with some atoms already converted; working on a copy keeps such a
  // mixture out of the caller's record.
  Molecule_Record copy = molecule;
  if (!work(copy)) return;
  if (new_molecule) *new_molecule = std::move(copy);
  else molecule = std::move(copy);
}

namespace {
// order[k] is the old number, counted from 1, of the atom that moves to place k + 1: {3, 1, 2}
// puts old atom 3 first. Values are read from a copy because the places being filled are still
// needed as sources. Elements beyond the length of order stay where they are.
template <class T>
void reorder(fio::Array<T, 1>& a, const std::vector<int32_t>& order) {
  fio::Array<T, 1> old = a;
  for (std::size_t k = 0; k < order.size(); ++k) a(int(k + 1)) = old(order[k]);
}
// The second index is the atom, so whole columns move and the rows within a column keep their
// order.
template <class T>
void reorder(fio::Array<T, 2>& a, const std::vector<int32_t>& order) {
  fio::Array<T, 2> old = a;
  const int rows = a.extent(1);
  for (std::size_t k = 0; k < order.size(); ++k)
    for (int r = 1; r <= rows; ++r) a(r, int(k + 1)) = old(r, order[k]);
}
}  // namespace

// Moves all the per-atom arrays that arrays_fit tests. A new per-atom array must be added here
// too, or its values would stay at the old places and belong to other atoms. The connectivity
// columns move with their atoms, but the numbers inside them still follow the old order until
// renumber_connectivity is run.
void permute_atoms(Molecule_Record& m, const std::vector<int32_t>& order) {
  reorder(m.atom_labels, order);
  reorder(m.atom_symbols, order);
  reorder(m.atom_z, order);
  reorder(m.atom_reserved_pair, order);
  reorder(m.atom_coordinates, order);
  reorder(m.coordinate_codes, order);
  reorder(m.coordinate_code_numbers, order);
  reorder(m.atom_biso, order);
  reorder(m.biso_codes, order);
  reorder(m.biso_code_numbers, order);
  reorder(m.atom_occupancy, order);
  reorder(m.occupancy_codes, order);
  reorder(m.occupancy_code_numbers, order);
  reorder(m.atom_reserved_count, order);
  reorder(m.atom_reserved_list_1, order);
  reorder(m.atom_reserved_list_2, order);
  reorder(m.connectivity, order);
}

// Builds the matrix from the stored angles once and then reuses it. Code that changes orientation
// or angle_type must clear euler_matrix_set, otherwise the earlier matrix is returned.
fio::Mat3f orientation_matrix(Molecule_Record& m) {
  if (!m.euler_matrix_set) {
    Euler_Rotation_Matrix(m.angle_type.view(), m.orientation[0], m.orientation[1], m.orientation[2], m.euler_matrix);
    m.euler_matrix_set = true;
  }
  return m.euler_matrix;
}

}  // namespace molecules_detail

using namespace molecules_detail;

namespace {

constexpr std::string_view three_atoms = "You need at least three atoms";

// The vector must have a nonzero length, since it is divided by that length.
Vec3f unit(const Vec3f& v) { return v * (1.0f / std::sqrt(dot(v, v))); }

// Partners of atoms 4 .. n within 0 .. n; false with the message naming the first atom that
// has one outside.
bool partners_in_range(const Molecule_Record& m, std::string_view operation) {
  // Atoms 1 to 3 are left out because place_first_three writes their partners itself. Zero is
  // accepted as "no partner"; the other values must be valid atom numbers before they are used as
  // indices.
  for (int32_t i = 4; i <= m.atom_count; ++i)
    for (int k = 1; k <= 3; ++k) {
      const int32_t p = m.connectivity(k, i);
      if (p < 0 || p > m.atom_count)
        return fail(operation, "the connectivity is wrong for atom: " + std::string(m.atom_labels(i).view()));
    }
  return true;
}

}  // namespace

// ---- Spherical to Cartesian ----------------------------------------------------------------

void Spherical_to_Cartesian(Molecule_Record& molecule, Molecule_Record* new_molecule) {
  static constexpr Frame_Checks checks{"Spherical_to_Cartesian", "S",
                                       "the input molecule is not in Spherical coordinates", "No atoms are defined"};
  run_conversion(molecule, new_molecule, checks, [](Molecule_Record& w) {
    for (int32_t i = 1; i <= w.atom_count; ++i) {
      // The triple is the distance, the angle from +z and the angle around z, both in degrees: (2,
      // 90, 0) becomes (2, 0, 0).
      const Vec3f s = w.coords(i);
      const float st = sind_sp(s[1]), ct = cosd_sp(s[1]);
      const float sp = sind_sp(s[2]), cp = cosd_sp(s[2]);
      w.set_coords(i, {(st * cp) * s[0], (st * sp) * s[0], ct * s[0]});
    }
    w.coordinate_type = "C";
    return true;
  });
}

// ---- Z-matrix to Cartesian -----------------------------------------------------------------

namespace {
// Atoms 1 to 3 in the frame of the Z-matrix: 1 at the origin, 2 on +x, 3 in the xy plane.
void place_first_three(Molecule_Record& w) {
  w.set_coords(1, {0, 0, 0});
  w.connectivity(1, 1) = w.connectivity(2, 1) = w.connectivity(3, 1) = 0;
  // The distance of atom 2 and the distance and angle of atom 3 lie in the same slots as the
  // coordinates, so they are taken out before set_coords overwrites them.
  const float x2 = w.atom_coordinates(1, 2);
  w.set_coords(2, {x2, 0, 0});
  w.connectivity(1, 2) = 1;
  w.connectivity(2, 2) = w.connectivity(3, 2) = 0;
  const float d3 = w.atom_coordinates(1, 3), a3 = w.atom_coordinates(2, 3);
  // When atom 3 is bonded to atom 1, its angle is measured at the origin from +x and can be used
  // directly. Any other entry is taken as a bond to atom 2 and rewritten as the partners 2 and 1.
  if (w.connectivity(1, 3) == 1) {
    w.set_coords(3, {d3 * cosd_sp(a3), d3 * sind_sp(a3), 0});
    w.connectivity(1, 3) = 1;
    w.connectivity(2, 3) = 2;
  } else {
    // Here the angle is at atom 2, measured from the direction back to atom 1, which is -x; the
    // supplement measures it from +x. With x2 = 1.5, d3 = 1 and a3 = 120, b is 60 and atom 3 lands
    // at about (2.0, 0.866, 0).
    const float b = 180.0f - a3;
    w.set_coords(3, {x2 + d3 * cosd_sp(b), d3 * sind_sp(b), 0});
    w.connectivity(1, 3) = 2;
    w.connectivity(2, 3) = 1;
  }
  w.connectivity(3, 3) = 0;
}
}  // namespace

void Zmatrix_to_Cartesian(Molecule_Record& molecule, Molecule_Record* new_molecule) {
  static constexpr Frame_Checks checks{"Zmatrix_to_Cartesian", "Z", "the input molecule is not a Z-matrix",
                                       "Not atoms are defined"};
  run_conversion(molecule, new_molecule, checks, [](Molecule_Record& w) {
    // fail returns false, so its result can serve directly as the failure of the work.
    if (w.atom_count < 3) return fail(checks.operation, three_atoms);
    // This must precede the placing, which uses the partner numbers as indices.
    if (!partners_in_range(w, checks.operation)) return false;
    place_first_three(w);
    // The order matters: a slot holds distance, angle and torsion until its atom is placed, and
    // Cartesian values afterwards. Going upwards, the partners with lower numbers have already had
    // their turn when atom i reads them.
    for (int32_t i = 4; i <= w.atom_count; ++i) {
      const int32_t p = w.connectivity(1, i), q = w.connectivity(2, i), r = w.connectivity(3, i);
      if (p == 0 || q == 0 || r == 0) continue;  // left as given
      Vec3f pos{};
      Zmatrix_Coords_To_Point(w.coords(i), pos, w.coords(p), w.coords(q), w.coords(r));
      w.set_coords(i, pos);
    }
    w.coordinate_type = "C";
    return true;
  });
}

// ---- Reference atoms and the frame of three atoms ------------------------------------------

namespace {
// The new order: the three reference atoms, then the others as they stood.
std::vector<int32_t> reference_order(int32_t n, const std::array<int32_t, 3>& ref) {
  // For n = 5 and the references 3, 1, 4 the result is {3, 1, 4, 2, 5}. The three numbers must
  // differ, or an atom would be listed twice.
  std::vector<int32_t> order;
  for (int32_t r : ref)
    if (r <= n) order.push_back(r);  // a number beyond n stands at its own place: no move
  for (int32_t a = 1; a <= n; ++a)
    if (a != ref[0] && a != ref[1] && a != ref[2]) order.push_back(a);
  return order;
}

// Connectivity entries renumbered so that each names the same atom after the reordering.
void renumber_connectivity(Molecule_Record& m, const std::vector<int32_t>& order) {
  // place is the inverse of order, from old number to new. For the order {3, 1, 4, 2, 5}, place[3]
  // is 1 and place[2] is 4, so an entry that named atom 3 becomes 1. Slot 0 is unused, because
  // atoms count from 1.
  std::vector<int32_t> place(order.size() + 1, 0);
  for (std::size_t k = 0; k < order.size(); ++k) place[std::size_t(order[k])] = int32_t(k + 1);
  for (int32_t i = 1; i <= m.atom_count; ++i)
    for (int k = 1; k <= 3; ++k) {
      int32_t& e = m.connectivity(k, i);
      // Zero and other values that name no atom are kept as they are.
      if (e >= 1 && e <= m.atom_count) e = place[std::size_t(e)];
    }
}
}  // namespace

// Brings the atoms n1, n2 and n3 to places 1, 2 and 3, which are also the defaults; coordinates
// are moved with their atoms but not changed. No coordinate type is required. new_molecule must
// not point to molecule, since it is reset first.
void Fix_Reference(Molecule_Record& molecule, Molecule_Record* new_molecule, std::optional<int32_t> n1,
                   std::optional<int32_t> n2, std::optional<int32_t> n3) {
  if (new_molecule) Init_Molecule(*new_molecule);
  const std::array<int32_t, 3> ref{n1.value_or(1), n2.value_or(2), n3.value_or(3)};
  // The error state is cleared here, so a failure seen after the call belongs to this call;
  // Fix_Orient_Cartesian relies on that.
  Init_Err_Molec();
  if (ref[0] == ref[1]) {
    err_molec.set("The atom defining origin and X axis is the same");
    return;
  }
  if (ref[0] == ref[2] || ref[1] == ref[2]) {
    err_molec.set("The atom defining the Plane XY is equal to the origin or that define the X axis");
    return;
  }
  // A number that would move an atom must name one; a number at its own place moves nothing.
  const int32_t n = std::max(molecule.atom_count, 0);
  // With two atoms the default numbers 1, 2, 3 pass, as 3 is at its own place, while n3 = 5 is
  // refused.
  for (int32_t k = 1; k <= 3; ++k) {
    const int32_t r = ref[std::size_t(k - 1)];
    if (r != k && (r < 1 || r > n)) {
      fail("Fix_Reference", "a reference atom number lies outside the molecule");
      return;
    }
  }
  if (!molecule.arrays_fit()) {
    fail("Fix_Reference", "the atom arrays hold fewer atoms than the atom count");
    return;
  }
  Molecule_Record copy = molecule;
  if (n > 0) {
    const std::vector<int32_t> order = reference_order(n, ref);
    permute_atoms(copy, order);
    // Without the flag the entries travel with their atoms but keep their numbers.
    if (copy.connectivity_ok) renumber_connectivity(copy, order);
  }
  if (new_molecule) {
    // An empty molecule is an error when a separate result was asked for; in place it passes
    // unchanged.
    if (copy.atom_count <= 0) {
      err_molec.set("Error in Fix_Reference: The optional variable was not dimensioned!");
      return;
    }
    *new_molecule = std::move(copy);
  } else {
    molecule = std::move(copy);
  }
}

// Puts atom n1 at the origin, n2 on +x and n3 in the xy plane. The coordinate type is not tested,
// because Fractional_to_Cartesian calls this while its record is still marked F; the caller must
// see to it that the values are Cartesian.
void Fix_Orient_Cartesian(Molecule_Record& molecule, Molecule_Record* new_molecule, std::optional<int32_t> n1,
                          std::optional<int32_t> n2, std::optional<int32_t> n3, fio::Mat3f* axes_matrix) {
  if (new_molecule) Init_Molecule(*new_molecule);
  Molecule_Record w;
  // The reordered atoms go to a local record, so a failure here or below leaves molecule as it
  // was.
  Fix_Reference(molecule, &w, n1, n2, n3);
  if (err_molec.failed) return;
  if (w.atom_count < 3) {
    fail("Fix_Orient_Cartesian", three_atoms);
    return;
  }
  // Taken before atom 1 is set to zero, because the other atoms are shifted by it.
  const Vec3f origin = w.coords(1);
  for (int32_t j = 2; j <= w.atom_count; ++j) w.set_coords(j, w.coords(j) - origin);
  w.set_coords(1, {0, 0, 0});
  // Atoms 1, 2 and 3 must not lie on one line, or an axis would have no direction. With atom 2 at
  // (0, 2, 0) and atom 3 at (-1, 0, 0) from the origin, ex is (0, 1, 0), ez is (0, 0, 1) and ey is
  // (-1, 0, 0). Atom 2 then becomes (2, 0, 0) and atom 3 becomes (0, 1, 0): this choice of ez
  // gives atom 3 a positive y.
  const Vec3f ex = unit(w.coords(2));
  const Vec3f ez = unit(cross_product_sp(ex, w.coords(3)));
  const Vec3f ey = cross_product_sp(ez, ex);
  // The columns are the new axes seen in the old frame, so the matrix times a new position, plus
  // the old position of atom 1, gives the old position back.
  if (axes_matrix) *axes_matrix = fio::Mat3f::from_columns(ex, ey, ez);
  for (int32_t j = 2; j <= w.atom_count; ++j) {
    const Vec3f c = w.coords(j);
    w.set_coords(j, {dot(ex, c), dot(ey, c), dot(ez, c)});
  }
  if (new_molecule) *new_molecule = std::move(w);
  else molecule = std::move(w);
}

// ---- Fractional and Cartesian ------------------------------------------------------------

void Fractional_to_Cartesian(Molecule_Record& molecule, const Crystal_Cell& cell, Molecule_Record* new_molecule) {
  static constexpr Frame_Checks checks{"Fractional_to_Cartesian", "F",
                                       "the input molecule is not in fractional coordinates", "No atoms are defined"};
  run_conversion(molecule, new_molecule, checks, [&cell](Molecule_Record& w) {
    if (w.in_crystal) {
      // Undoes Cartesian_to_Fractional in reverse order: the centre is taken off, the cell matrix
      // leads to orthogonal axes, and the transposed rotation, which is its inverse, turns back to
      // the molecule's own frame.
      const fio::Mat3f e = orientation_matrix(w);
      for (int32_t i = 1; i <= w.atom_count; ++i) {
        const Vec3f p = cell.Cr_Orth_cel * (w.coords(i) - w.centre);
        w.set_coords(i, fio::transposed(e) * p);
      }
    } else {
      // The frame of atoms 1, 2 and 3 replaces the absolute position: three atoms are needed.
      if (w.atom_count < 3) return fail(checks.operation, three_atoms);
      for (int32_t i = 1; i <= w.atom_count; ++i) w.set_coords(i, cell.Cr_Orth_cel * w.coords(i));
      // With the default references the atoms keep their order and only the frame changes.
      Fix_Orient_Cartesian(w);
    }
    w.coordinate_type = "C";
    return true;
  });
}

void Cartesian_to_Fractional(Molecule_Record& molecule, const Crystal_Cell& cell, Molecule_Record* new_molecule) {
  static constexpr Frame_Checks checks{"Cartesian_to_Fractional", "C",
                                       "the input molecule is not in Cartesian coordinates",
                                       "No atoms are defined on molecule variable"};
  run_conversion(molecule, new_molecule, checks, [&cell](Molecule_Record& w) {
    // The centre and the orientation are what place the molecule in the cell; without them there
    // is no fractional position to compute.
    if (!w.in_crystal) return fail(checks.operation, "the input molecule haven't crystal information");
    const fio::Mat3f e = orientation_matrix(w);
    for (int32_t i = 1; i <= w.atom_count; ++i) w.set_coords(i, w.centre + cell.Orth_Cr_cel * (e * w.coords(i)));
    w.coordinate_type = "F";
    return true;
  });
}

void Cartesian_to_Spherical(Molecule_Record& molecule, Molecule_Record* new_molecule) {
  static constexpr Frame_Checks checks{"Cartesian_to_Spherical", "C",
                                       "the input molecule is not in Cartesian coordinates", "No atoms are defined"};
  run_conversion(molecule, new_molecule, checks, [](Molecule_Record& w) {
    for (int32_t i = 1; i <= w.atom_count; ++i) {
      float r = 0, theta = 0, phi = 0;
      get_spheric_coord_sp(w.coords(i), r, theta, phi, "D");
      // The order distance, polar angle, azimuth is the one Spherical_to_Cartesian reads.
      w.set_coords(i, {r, theta, phi});
    }
    w.coordinate_type = "S";
    return true;
  });
}

// ---- Routes through Cartesian coordinates -------------------------------------------------

namespace {
// The messages of a route; empty stage messages leave the failing stage's own message.
struct Route {
  // These are tested by the outer run, so a wrong type is reported under the route's name before a
  // stage starts.
  Frame_Checks checks;
  std::string_view first_failed;
  std::string_view second_failed;
};

// Runs both stages in place on the working copy of the outer run. If the second stage fails, the
// copy is dropped with the first stage's result, so the caller's molecule still has its starting
// type and not Cartesian coordinates.
void run_route(Molecule_Record& molecule, Molecule_Record* new_molecule, const Route& route,
               const std::function<void(Molecule_Record&)>& first, const std::function<void(Molecule_Record&)>& second) {
  run_conversion(molecule, new_molecule, route.checks, [&](Molecule_Record& w) {
    first(w);
    // The stages return nothing, so the shared error state is the sign that one failed; the second
    // must not start on coordinates that were never converted.
    if (err_molec.failed) {
      if (!route.first_failed.empty()) err_molec.set(route.first_failed);
      return false;
    }
    second(w);
    if (err_molec.failed) {
      if (!route.second_failed.empty()) err_molec.set(route.second_failed);
      return false;
    }
    return true;
  });
}
}  // namespace

// Both stage messages are empty, so a molecule without crystal data is reported in the words of
// Cartesian_to_Fractional.
void Zmatrix_to_Fractional(Molecule_Record& molecule, const Crystal_Cell& cell, Molecule_Record* new_molecule) {
  static constexpr Route route{{"Zmatrix_to_Fractional", "Z", "the input molecule is not in Zmatrix coordinates",
                                "No atoms found"},
                               {},
                               {}};
  run_route(molecule, new_molecule, route, [](Molecule_Record& w) { Zmatrix_to_Cartesian(w); },
            [&cell](Molecule_Record& w) { Cartesian_to_Fractional(w, cell); });
}

// The same lack of crystal data is reported here as failure (II), because the route's text
// replaces the stage's own.
void Spherical_to_Fractional(Molecule_Record& molecule, const Crystal_Cell& cell, Molecule_Record* new_molecule) {
  static constexpr Route route{{"Spherical_to_Fractional", "S", "the input molecule is not in Spherical coordinates",
                                "No atoms are defined"},
                               "Error in Spherical_to_Fractional: Intermediate procedure fail (I)!",
                               "Error in Spherical_to_Fractional: Intermediate procedure fail (II)!"};
  run_route(molecule, new_molecule, route, [](Molecule_Record& w) { Spherical_to_Cartesian(w); },
            [&cell](Molecule_Record& w) { Cartesian_to_Fractional(w, cell); });
}

// The distances and angles are relative to atom 1, which the first stage puts at the origin.
void Zmatrix_to_Spherical(Molecule_Record& molecule, Molecule_Record* new_molecule) {
  static constexpr Route route{{"Zmatrix_to_Spherical", "Z", "the input molecule is not in Zmatrix coordinates",
                                "No atoms found"},
                               "Error in Zmatrix_to_Spherical: Intermediate procedure fail (I)!",
                               "Error in Zmatrix_to_Spherical: Intermediate procedure fail (II)!"};
  run_route(molecule, new_molecule, route, [](Molecule_Record& w) { Zmatrix_to_Cartesian(w); },
            [](Molecule_Record& w) { Cartesian_to_Spherical(w); });
}

// The origin depends on the first stage: the molecule's centre when in_crystal is set, otherwise
// atom 1.
void Fractional_to_Spherical(Molecule_Record& molecule, const Crystal_Cell& cell, Molecule_Record* new_molecule) {
  static constexpr Route route{{"Fractional_to_Spherical", "F", "the input molecule is not in Fractional coordinates",
                                "No atoms are defined"},
                               "Error in Fractional_to_Spherical: Intermediate procedure fail (I)!",
                               "Error in Fractional_to_Spherical: Intermediate procedure fail (II)!"};
  run_route(molecule, new_molecule, route, [&cell](Molecule_Record& w) { Fractional_to_Cartesian(w, cell); },
            [](Molecule_Record& w) { Cartesian_to_Spherical(w); });
}

void Fractional_to_Zmatrix(Molecule_Record& molecule, const Crystal_Cell& cell, Molecule_Record* new_molecule) {
  static constexpr Route route{{"Fractional_to_Zmatrix", "F", "the input molecule is not in Fractional coordinates",
                                "No atoms are defined"},
                               "Error in Fractional_to_Zmatrix: Intermediate procedure fail (I)!",
                               "Error in Fractional_to_Zmatrix: Intermediate procedure fail (II)!"};
  // The null argument asks the second stage to work in place on the route's copy; the cell is
  // handed on to it as well.
  run_route(molecule, new_molecule, route, [&cell](Molecule_Record& w) { Fractional_to_Cartesian(w, cell); },
            [&cell](Molecule_Record& w) { Cartesian_to_Zmatrix(w, nullptr, &cell); });
}

}  // namespace murv
