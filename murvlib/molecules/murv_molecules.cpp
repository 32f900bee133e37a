// Molecule records: reset and sizing, the module's error state, the construction of one
// position from internal coordinates and back, and the orientation matrix of a molecule.
#include "murvlib/murv_molecules.h"

#include <cmath>
#include <exception>

#include "murvlib/murv_geometry.h"      // Dihedral_Angle_Points
#include "murvlib/murv_math_general.h"  // cosd_sp, sind_sp, acosd_sp

namespace murv {

void Init_Err_Molec() { err_molec.clear(); }

bool Molecule_Record::arrays_fit() const {
  if (atom_count <= 0) return true;
  const int n = atom_count;
  auto last = [](const auto& a, int dim) { return a.allocated() ? a.extent(dim) : 0; };
  return last(atom_labels, 1) >= n && last(atom_symbols, 1) >= n && last(atom_z, 1) >= n &&
         last(atom_reserved_pair, 2) >= n && last(atom_coordinates, 2) >= n && last(coordinate_codes, 2) >= n &&
         last(coordinate_code_numbers, 2) >= n && last(atom_biso, 1) >= n && last(biso_codes, 1) >= n &&
         last(biso_code_numbers, 1) >= n && last(atom_occupancy, 1) >= n && last(occupancy_codes, 1) >= n &&
         last(occupancy_code_numbers, 1) >= n && last(atom_reserved_count, 1) >= n &&
         last(atom_reserved_list_1, 2) >= n && last(atom_reserved_list_2, 2) >= n && last(connectivity, 2) >= n;
}

namespace {
void allocate_atoms(Molecule_Record& molecule, int k) {
  molecule.atom_labels.allocate_extents({k});
  molecule.atom_symbols.allocate_extents({k});
  molecule.atom_z.allocate_extents({k});
  molecule.atom_reserved_pair.allocate_extents({2, k});
  molecule.atom_coordinates.allocate_extents({3, k});
  molecule.coordinate_codes.allocate_extents({3, k});
  molecule.coordinate_code_numbers.allocate_extents({3, k});
  molecule.atom_biso.allocate_extents({k});
  molecule.biso_codes.allocate_extents({k});
  molecule.biso_code_numbers.allocate_extents({k});
  molecule.atom_occupancy.allocate_extents({k});
  molecule.occupancy_codes.allocate_extents({k});
  molecule.occupancy_code_numbers.allocate_extents({k});
  molecule.atom_reserved_count.allocate_extents({k});
  molecule.atom_reserved_list_1.allocate_extents({10, k});
  molecule.atom_reserved_list_2.allocate_extents({10, k});
  molecule.connectivity.allocate_extents({3, k});
}
}  // namespace

void Init_Molecule(Molecule_Record& molecule, std::optional<int32_t> n) {
  // A fresh record is the reset state: blank texts, zero numbers, no arrays.
  molecule = Molecule_Record{};
  if (!n || *n <= 0) return;
  try {
    allocate_atoms(molecule, *n);
    molecule.atom_count = *n;
  } catch (const std::exception&) {
    // No record keeps a count without its arrays: it stays reset, and the state says why.
    molecule = Molecule_Record{};
    err_molec.set("Error in Init_Molecule: the atom arrays cannot be allocated");
  }
}

void Zmatrix_Coords_To_Point(const Vec3f& zm, Vec3f& p, const Vec3f& a, const Vec3f& b, const Vec3f& c) {
  const float d = zm[0];
  const float ca = cosd_sp(zm[1]);
  const float sa = std::sqrt(std::fabs(1.0f - ca * ca));
  const float ct = cosd_sp(zm[2]);
  // IUPAC torsion: seen along A -> B, the bond A-P turned clockwise by t eclipses B-C, so a
  // positive t puts P on the side opposite to e3 = (B - A) x (C - B). The third component is
  // d sin(a) |sin(t)| with the sign of -t.
  const float sign = zm[2] > 0.0f ? -1.0f : 1.0f;
  const Vec3f local{d * ca, d * sa * ct, sign * d * std::sqrt(std::fabs(1.0f - ca * ca - (ct * ct) * (sa * sa)))};

  const Vec3f u = b - a;
  const Vec3f e1 = u * (1.0f / std::sqrt(dot(u, u)));
  const Vec3f nrm = cross_product_sp(u, c - b);
  const Vec3f e3 = nrm * (1.0f / std::sqrt(dot(nrm, nrm)));
  const Vec3f e2 = cross_product_sp(e3, e1);
  p = a + (e1 * local[0] + e2 * local[1] + e3 * local[2]);
}

void Point_To_Zmatrix_Coords(Vec3f& zm, const Vec3f& p, const Vec3f& a, const Vec3f& b, const Vec3f& c) {
  const Vec3f v = p - a;
  const Vec3f w = b - a;
  const float d = std::sqrt(dot(v, v));
  zm[0] = d;
  zm[1] = acosd_sp(dot(v, w) / d / std::sqrt(dot(w, w)));
  float t = Dihedral_Angle_Points(p, a, b, c);
  if (std::fabs(t + 180.0f) <= 0.001f) t = 180.0f;
  zm[2] = t;
}

void Euler_Rotation_Matrix(std::string_view code, float phi, float theta, float chi, fio::Mat3f& m) {
  float p = phi;
  float x = chi;
  if (!code.empty() && code[0] == 'E') {
    p = phi + 90.0f;
    x = chi - 90.0f;
  }
  const float c1 = cosd_sp(p), s1 = sind_sp(p);
  const float c2 = cosd_sp(theta), s2 = sind_sp(theta);
  const float c3 = cosd_sp(x), s3 = sind_sp(x);
  m(1, 1) = c1 * c2 * c3 - s1 * s3;
  m(1, 2) = -c1 * c2 * s3 - s1 * c3;
  m(1, 3) = c1 * s2;
  m(2, 1) = s1 * c2 * c3 + c1 * s3;
  m(2, 2) = c1 * c3 - s1 * c2 * s3;
  m(2, 3) = s1 * s2;
  m(3, 1) = -s2 * c3;
  m(3, 2) = s2 * s3;
  m(3, 3) = c2;
}

}  // namespace murv
