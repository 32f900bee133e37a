// The Z-matrix of a molecule: bond partners found from a distance window (with the renumbering
// of atoms that have no bonded atom before them), and the conversions of Cartesian and
// spherical molecules to Z-matrices, with the orientation and centre of the Z-matrix frame for
// a molecule placed in a crystal.
#include <cmath>
#include <limits>
#include <vector>

#include "murvlib/molecules/murv_molecules_detail.h"
#include "murvlib/murv_geometry.h"      // Distance_Sph_Cart, Get_PhiTheChi
#include "murvlib/murv_math_general.h"  // acosd_sp

namespace murv {

using namespace molecules_detail;

namespace {

// ---- Bond tables -----------------------------------------------------------------------------

bool is_hydrogen(std::string_view symbol) { return fio::trim_view(fio::adjustl(symbol)) == "H"; }

// Pair distances of bonded atoms and the smaller atom number of each bonded pair, n x n
// (row-major, 1-based through at()); 0 for pairs that are not bonded.
struct Bond_Tables {
  int32_t n = 0;
  std::vector<float> distance;
  std::vector<int32_t> bond;
  std::size_t at(int32_t a, int32_t b) const { return std::size_t(a - 1) * std::size_t(n) + std::size_t(b - 1); }
  float d(int32_t a, int32_t b) const { return distance[at(a, b)]; }
  int32_t bonded(int32_t a, int32_t b) const { return bond[at(a, b)]; }
};

Bond_Tables bond_search(const Molecule_Record& m, float dmin, float dmax) {
  Bond_Tables t;
  t.n = m.atom_count;
  t.distance.assign(std::size_t(t.n) * std::size_t(t.n), 0.0f);
  t.bond.assign(t.distance.size(), 0);
  for (int32_t a = 1; a <= t.n; ++a)
    for (int32_t b = a + 1; b <= t.n; ++b) {
      const float d = Distance_Sph_Cart(m.coords(a), m.coords(b));
      if (d < dmin || d > dmax) continue;
      if (is_hydrogen(m.atom_symbols(a).view()) && is_hydrogen(m.atom_symbols(b).view())) continue;
      t.distance[t.at(a, b)] = t.distance[t.at(b, a)] = d;
      t.bond[t.at(a, b)] = t.bond[t.at(b, a)] = a;
    }
  return t;
}

// True when some atom after the first has no bonded atom before it.
bool needs_renumbering(const Bond_Tables& t) {
  for (int32_t r = 2; r <= t.n; ++r) {
    bool found = false;
    for (int32_t c = 1; c < r && !found; ++c) found = t.bonded(r, c) != 0;
    if (!found) return true;
  }
  return false;
}

// Atom 1, then bonded atoms as the scan over atom numbers meets them; atoms bonded to nothing
// are never met and follow at the end in their own order, so that every place gets an atom.
std::vector<int32_t> visiting_order(const Bond_Tables& t) {
  std::vector<char> seen(std::size_t(t.n) + 1, 0);
  std::vector<int32_t> order{1};
  seen[1] = 1;
  for (int32_t a = 1; a <= t.n; ++a)
    for (int32_t b = 1; b <= t.n; ++b)
      if (t.bonded(a, b) != 0 && !seen[std::size_t(b)]) {
        order.push_back(b);
        seen[std::size_t(b)] = 1;
      }
  for (int32_t b = 1; b <= t.n; ++b)
    if (!seen[std::size_t(b)]) order.push_back(b);
  return order;
}

// ---- Partners --------------------------------------------------------------------------------

// Choices among the atoms before atom i.
struct Partner_Search {
  const Bond_Tables& t;
  int32_t i;
  // The nearest atom bonded to x (positive distance), lowest number on ties, other than x and
  // the excluded ones; 0 when there is none.
  int32_t nearest(int32_t x, int32_t ex1 = 0, int32_t ex2 = 0) const {
    int32_t best = 0;
    float dbest = std::numeric_limits<float>::max();
    for (int32_t c = 1; c < i; ++c) {
      if (c == x || c == ex1 || c == ex2) continue;
      const float d = t.d(x, c);
      if (d > 0.0f && d < dbest) {
        best = c;
        dbest = d;
      }
    }
    return best;
  }
  // Atoms c before i whose bond-table entry in row x is neither 0 nor p nor q.
  int32_t count(int32_t x, int32_t p, int32_t q = -1) const {
    int32_t n = 0;
    for (int32_t c = 1; c < i; ++c) {
      const int32_t e = t.bonded(x, c);
      if (e != 0 && e != p && e != q) ++n;
    }
    return n;
  }
};

int32_t angle_partner(const Partner_Search& s, int32_t j) {
  int32_t k = 0;
  if (s.count(j, j) >= 1) k = s.nearest(j);
  if (k == 0 && s.count(s.i, j) >= 1) k = s.nearest(s.i, j);
  if (k == 0) k = j != 1 ? 1 : 2;
  return k;
}

int32_t torsion_partner(const Partner_Search& s, int32_t j, int32_t k) {
  int32_t l = 0;
  if (s.count(k, j, k) >= 1) l = s.nearest(k, j, k);
  if (l == 0 && s.count(j, j, k) >= 1) l = s.nearest(j, j, k);
  if (l == 0 && s.count(s.i, j, k) >= 1) l = s.nearest(s.i, j, k);
  for (int32_t c = 1; l == 0 && c < s.i; ++c)
    if (c != j && c != k) l = c;
  return l;
}

void assign_partners(Molecule_Record& m, const Bond_Tables& t) {
  std::vector<Vec3i> partners(std::size_t(m.atom_count) + 1, Vec3i{0, 0, 0});
  for (int32_t i = 2; i <= m.atom_count; ++i) {
    const Partner_Search s{t, i};
    Vec3i& p = partners[std::size_t(i)];
    p[0] = s.nearest(i);
    if (p[0] == 0) p[0] = 1;
    if (i >= 3) p[1] = angle_partner(s, p[0]);
    if (i >= 4) p[2] = torsion_partner(s, p[0], p[1]);
  }
  for (int32_t i = 1; i <= m.atom_count; ++i)
    for (int k = 1; k <= 3; ++k) m.connectivity(k, i) = partners[std::size_t(i)][std::size_t(k - 1)];
}

}  // namespace

void Connectivity(Molecule_Record& molecule, std::optional<float> dmin, std::optional<float> dmax) {
  if (molecule.coordinate_type != "C") {
    err_molec.set("Error in Connectivity: the input molecule is not in Cartesian coordinates");
    return;
  }
  if (molecule.atom_count <= 0) return;
  if (!molecule.arrays_fit()) {
    fail("Connectivity", "the atom arrays hold fewer atoms than the atom count");
    return;
  }
  const float lo = dmin.value_or(0.6f), hi = dmax.value_or(3.0f);
  Bond_Tables t = bond_search(molecule, lo, hi);
  if (molecule.atom_count >= 2 && needs_renumbering(t)) {
    permute_atoms(molecule, visiting_order(t));
    t = bond_search(molecule, lo, hi);
  }
  assign_partners(molecule, t);
}

// ---- Cartesian to Z-matrix --------------------------------------------------------------

namespace {

constexpr std::string_view c_to_z = "Cartesian_to_Zmatrix";

// Atoms 1 to 3 of the Z-matrix from the Cartesian positions x1, x2, x3.
void first_three_internal(const Molecule_Record& m, Molecule_Record& w) {
  const Vec3f x1 = m.coords(1), x2 = m.coords(2), x3 = m.coords(3);
  auto length = [](const Vec3f& v) { return std::sqrt(dot(v, v)); };
  w.set_coords(1, {0, 0, 0});
  w.set_coords(2, {length(x2 - x1), 0, 0});
  const bool on_first = w.connectivity(1, 3) == 1;
  const Vec3f u = on_first ? x3 - x1 : x3 - x2;
  const Vec3f v = on_first ? x2 - x1 : x1 - x2;
  w.set_coords(3, {length(u), acosd_sp(dot(u, v) / (length(u) * length(v))), 0});
  const Vec3i partners[3] = {{0, 0, 0}, {1, 0, 0}, on_first ? Vec3i{1, 2, 0} : Vec3i{2, 1, 0}};
  for (int32_t i = 1; i <= 3; ++i)
    for (int k = 1; k <= 3; ++k) w.connectivity(k, i) = partners[i - 1][std::size_t(k - 1)];
}

// Orientation angles of the matrix m in the molecule's own angle convention; the angles stay
// as they are when the matrix is refused as not orthogonal.
void orientation_angles(const fio::Mat3f& m, Molecule_Record& w) {
  const float none = std::numeric_limits<float>::quiet_NaN();
  float phi = none, theta = none, chi = none;
  Get_PhiTheChi(m, phi, theta, chi, "D");
  if (std::isnan(phi)) return;
  // Euler angles rebuild the same matrix with the first angle 90 less and the third 90 more.
  if (w.angle_type == "E") {
    phi -= 90.0f;
    chi += 90.0f;
  }
  w.orientation = {phi, theta, chi};
}

// The frame of the Z-matrix applied to a placed molecule: the new orientation matrix E . F and
// the centre moved to atom 1, which becomes the origin of the molecule's frame.
bool place_zmatrix_frame(const Molecule_Record& m, Molecule_Record& w, const Crystal_Cell* cell) {
  Molecule_Record source = m;
  const fio::Mat3f e = orientation_matrix(source);
  const Vec3f x1 = m.coords(1), x2 = m.coords(2), x3 = m.coords(3);
  const Vec3f e1 = (x2 - x1) * (1.0f / std::sqrt(dot(x2 - x1, x2 - x1)));
  const Vec3f nrm = cross_product_sp(e1, x3 - x1);
  const Vec3f e3 = nrm * (1.0f / std::sqrt(dot(nrm, nrm)));
  const Vec3f e2 = cross_product_sp(e3, e1);
  const fio::Mat3f f = fio::Mat3f::from_columns(e1, e2, e3);
  if (cell) {
    // Atom 1 lies at centre + Orth_Cr . (E . x1) in the crystal.
    w.centre = m.centre + cell->Orth_Cr_cel * (e * x1);
  } else if (dot(x1, x1) > 1e-5f) {
    return fail(c_to_z, "First atom not at the origin => a cell has to be provided ");
  }
  w.euler_matrix = e * f;
  w.euler_matrix_set = true;
  orientation_angles(w.euler_matrix, w);
  return true;
}

// Distance, bond angle and torsion of atoms 4 .. n from their partners.
bool later_internal(const Molecule_Record& m, Molecule_Record& w) {
  const int32_t n = m.atom_count;
  for (int32_t i = 4; i <= n; ++i) {
    const int32_t j = m.connectivity(1, i), k = m.connectivity(2, i), l = m.connectivity(3, i);
    const bool in_range = j >= 1 && j <= n && k >= 1 && k <= n && l >= 1 && l <= n;
    if (!in_range)
      return fail(c_to_z, "the connectivity is wrong for atom: " + std::string(m.atom_labels(i).view()));
    Vec3f zm{};
    Point_To_Zmatrix_Coords(zm, m.coords(i), m.coords(j), m.coords(k), m.coords(l));
    w.set_coords(i, zm);
  }
  return true;
}

}  // namespace

void Cartesian_to_Zmatrix(Molecule_Record& molecule, Molecule_Record* new_molecule, const Crystal_Cell* cell,
                          std::optional<float> dmin, std::optional<float> dmax) {
  if (new_molecule) Init_Molecule(*new_molecule);
  if (molecule.coordinate_type != "C") {
    fail(c_to_z, "the input molecule is not in Cartesian coordinates");
    return;
  }
  if (molecule.atom_count < 1) {
    fail(c_to_z, "Not atoms are defined");
    return;
  }
  if (molecule.atom_count < 3) {
    fail(c_to_z, "You need at least three atoms");
    return;
  }
  if (!molecule.arrays_fit()) {
    fail(c_to_z, "the atom arrays hold fewer atoms than the atom count");
    return;
  }
  if (!molecule.connectivity_ok) {
    Connectivity(molecule, dmin, dmax);
    if (err_molec.failed) {
      fail(c_to_z, "the connectivity is wrong");
      return;
    }
    molecule.connectivity_ok = true;
  }
  Molecule_Record w = molecule;
  first_three_internal(molecule, w);
  if (molecule.in_crystal && !place_zmatrix_frame(molecule, w, cell)) return;
  if (!later_internal(molecule, w)) return;
  w.coordinate_type = "Z";
  if (new_molecule) *new_molecule = std::move(w);
  else molecule = std::move(w);
}

void Spherical_to_ZMatrix(Molecule_Record& molecule, Molecule_Record* new_molecule, const Crystal_Cell* cell) {
  static constexpr Frame_Checks checks{"Spherical_to_ZMatrix", "S", "the input molecule is not in Spherical coordinates",
                                       "No atoms are defined"};
  run_conversion(molecule, new_molecule, checks, [cell](Molecule_Record& w) {
    Spherical_to_Cartesian(w);
    if (err_molec.failed) {
      err_molec.set("Error in Spherical_to_Zmatrix: Intermediate procedure fail (I)!");
      return false;
    }
    Cartesian_to_Zmatrix(w, nullptr, cell);
    if (err_molec.failed) {
      err_molec.set("Error in Spherical_to_Zmatrix: Intermediate procedure fail (II)!");
      return false;
    }
    return true;
  });
}

}  // namespace murv
