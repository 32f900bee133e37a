// Listings of molecules, free atoms and molecular crystals in their fixed layouts.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "murvlib/murv_molecules.h"

namespace murv {

namespace {

// Orientation angles are held in degrees; this factor gives the radians printed beside them.
constexpr double deg_to_rad = 0.017453292519943295;

// The letter is folded to upper case first, so 'z' and 'Z' give the same line; a blank or any
// other letter gives UNKNOWN. The views point at string literals and stay valid after the return.
std::string_view description(char type) {
  switch (fio::upper_char(type)) {
    case 'C': return "            Type of Molecular description: CARTESIAN COORDINATES";
    case 'F': return "            Type of Molecular description: FRACTIONAL COORDINATES";
    case 'S': return "            Type of Molecular description: SPHERICAL COORDINATES";
    case 'Z': return "            Type of Molecular description: Z-MATRIX";
    default: return "            Type of Molecular description: UNKNOWN ";
  }
}

// The atom header: the coordinate columns by type, the Biso and Occ columns for placed molecules.
std::string atom_header(char type, bool in_crystal) {
  // The widths follow the atom rows of print_atoms: both start at column 29, with the symbol under
  // Type at column 37. A change of a row format needs the same change here.
  std::string h;
  switch (fio::upper_char(type)) {
    case 'C': h = "Atom    Type        XC          YC          ZC    N1  N2  N3 "; break;
    case 'F': h = "Atom    Type        X           Y           Z     N1  N2  N3 "; break;
    case 'S': h = "Atom    Type    distance      Theta       Phi     N1  N2  N3 "; break;
    case 'Z': h = "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3 "; break;
    default: h = "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3 "; break;
  }
  if (in_crystal) h += "     Biso        Occ ";
  return h;
}

// Called for placed molecules only. Values are followed by their refinement codes, on the next
// line or, for the S tensor, on the same one.
void print_placement(const Molecule_Record& m, std::ostream& out) {
  constexpr std::string_view codes = "                         Refinement codes: ";
  fio::write(out, "(a,3f11.5)", "         Fractional coordinates of centre: ", m.centre[0], m.centre[1], m.centre[2]);
  fio::write(out, "(a,3f11.5)", codes, m.centre_codes[0], m.centre_codes[1], m.centre_codes[2]);
  // Any letter but 'E' is listed as polar angles, in line with the block reader, which stores "P"
  // for everything but "E".
  const std::string_view angles = m.angle_type(1) == 'E' ? "   Orientation EULER angles (alp,bet,gam): "
                                                           : "   Orientation POLAR angles (PHI,THE,CHI): ";
  const Vec3f& o = m.orientation;
  // Degrees first, then the same three angles in radians: 90.00000 is followed by 1.57080.
  fio::write(out, "(a,3f11.5,a,3f9.5,a)", angles, o[0], o[1], o[2], " (radians:", double(o[0]) * deg_to_rad,
             double(o[1]) * deg_to_rad, double(o[2]) * deg_to_rad, ")");
  fio::write(out, "(a,3f11.5)", codes, m.orientation_codes[0], m.orientation_codes[1], m.orientation_codes[2]);
  // Each tensor letter counts only in its own place: "T S" lists T and S without L, while "LS"
  // lists none, as its L stands first and its S second.
  if (m.tls_type(1) == 'T') {
    fio::write(out, "(a,6f11.5)", "       T-tensor (T11,T22,T33,T12,T13,T23): ", std::span<const float>(m.t_tensor));
    fio::write(out, "(a,6f11.5)", codes, std::span<const float>(m.t_codes));
  }
  if (m.tls_type(2) == 'L') {
    fio::write(out, "(a,6f11.5)", "       L-tensor (L11,L22,L33,L12,L13,L23): ", std::span<const float>(m.l_tensor));
    fio::write(out, "(a,6f11.5)", codes, std::span<const float>(m.l_codes));
  }
  if (m.tls_type(3) == 'S') {
    const char* rows[] = {"       S-tensor             (S11,S12,S13): ", "     + Refinement codes     (S21,S22,S23): ",
                          "                            (S31,S32,S33): "};
    // Row i holds three tensor elements, then the codes of the same three elements.
    for (int i = 1; i <= 3; ++i)
      fio::write(out, "(a,3f11.5,5x,3f11.5)", rows[i - 1], m.s_tensor(i, 1), m.s_tensor(i, 2), m.s_tensor(i, 3),
                 m.s_codes(i, 1), m.s_codes(i, 2), m.s_codes(i, 3));
  }
}

// One or two lines per atom; the coordinates are added to the centre's sums on the way, but
// for the dummy atoms of the molecule's kind (ZE placed, DU free).
Vec3f print_atoms(const Molecule_Record& m, std::ostream& out) {
  // The sum is in the molecule's own coordinates, whatever their type; Print_Molecule turns it
  // into a mean and decides whether it is shown.
  Vec3f sum{0, 0, 0};
  const std::string_view dummy = m.in_crystal ? "ZE" : "DU";
  // Arrays shorter than the atom count give no rows and a zero sum, though the count itself has
  // already been printed.
  const int32_t n = m.arrays_fit() ? m.atom_count : 0;
  for (int32_t i = 1; i <= n; ++i) {
    const Vec3f x = m.coords(i);
    if (!fio::feq(m.atom_symbols(i).view(), dummy)) sum = sum + x;
    if (!m.in_crystal) {
      fio::write(out, "(t29,a6,2x,a4,3f12.5,3i4)", m.atom_labels(i), m.atom_symbols(i), x[0], x[1], x[2],
                 m.connectivity(1, i), m.connectivity(2, i), m.connectivity(3, i));
      continue;
    }
    fio::write(out, "(t29,a6,2x,a4,3f12.5,3i4,2f12.5)", m.atom_labels(i), m.atom_symbols(i), x[0], x[1], x[2],
               m.connectivity(1, i), m.connectivity(2, i), m.connectivity(3, i), m.atom_biso(i), m.atom_occupancy(i));
    const float codes[5] = {m.coordinate_codes(1, i), m.coordinate_codes(2, i), m.coordinate_codes(3, i),
                            m.biso_codes(i), m.occupancy_codes(i)};
    // The code line appears only when some code exceeds 1e-5 in size, and then shows all five,
    // zeros included. Column 41 puts the first three under the coordinates, and 12x skips the
    // three partner numbers so that the last two fall under Biso and Occ.
    if (std::any_of(codes, codes + 5, [](float c) { return std::fabs(c) > 1e-5f; }))
      fio::write(out, "(t41,3f12.5,12x,2f12.5)", std::span<const float>(codes));
  }
  return sum;
}

}  // namespace

// The record is only read: the Euler matrix is printed as stored, not rebuilt from the angles.
void Print_Molecule(const Molecule_Record& m, std::ostream& out) {
  const std::string name = m.name.trim();
  const char type = m.coordinate_type(1);
  fio::write(out, "(/,/,a,a)", " =>  MOLECULE of name :  ", name);
  fio::write(out, "(a)", description(type));
  fio::write(out, "(a,i3)", "                          Number of atoms: ", m.atom_count);
  if (m.in_crystal) print_placement(m, out);
  fio::write(out, "(t29,a)", atom_header(type, m.in_crystal));
  Vec3f centre = print_atoms(m, out);
  // Each sum divided by the count of all atoms; with no atom the centre stays at zero.
  if (m.atom_count > 0)
    for (float& c : centre) c /= float(m.atom_count);
  // For spherical and Z-matrix coordinates the sums mix distances with angles, so their mean is no
  // position and is not printed. For 'F' the centre is in fractional units.
  const char t = fio::upper_char(type);
  if (t == 'C' || t == 'F')
    fio::write(out, "(/,/,a,3f10.5)", "  => Geometrical centre of molecule ( " + name + " ):", centre[0], centre[1],
               centre[2]);
  fio::write(out, "(/,a)", "  => Euler Matrix of molecule ( " + name + " ):");
  for (int i = 1; i <= 3; ++i)
    fio::write(out, "(t29,3f10.5)", m.euler_matrix(i, 1), m.euler_matrix(i, 2), m.euler_matrix(i, 3));
}

void Print_Free_Atoms(std::span<const Atom_Site> atoms, int32_t count, std::ostream& out) {
  fio::write(out, "(a)", " ");
  fio::write(out, "(a,i4)", " => Number of Free Atoms: ", count);
  fio::write(out, "(a)", " ");
  fio::write(out, "(t5,a)", " Atom      Chem        x/a        y/b        z/c       Occ     Biso");
  fio::write(out, "(t5,a)", std::string(68, '='));
  // The heading shows the count as given, but rows stop at the atoms held: a count of 10 over 4
  // atoms prints 4 rows, and a negative count none.
  const int32_t n = std::min<int64_t>(count, int64_t(atoms.size()));
  for (int32_t i = 0; i < n; ++i) {
    const Atom_Site& a = atoms[std::size_t(i)];
    // Occupancy comes before Biso here, the reverse of the molecule rows.
    fio::write(out, "(t5,a10,t16,a2,t21,5f11.4)", a.label, a.chem_symbol, a.x[0], a.x[1], a.x[2], a.occ, a.biso);
  }
}

void Print_Molecular_Crystal(const Mol_Crystal& crystal, std::ostream& out) {
  fio::write(out, "(/,/,a)", "      Molecular Crystal Information  ");
  fio::write(out, "(a)", "      ----------------------------- ");
  fio::write(out, "(a)", " ");
  write_crystal_cell(crystal.cell, out);
  fio::write(out, "(a)", " ");
  fio::write(out, "(a)", " ");
  write_spacegroup(crystal.space_group, out);
  fio::write(out, "(a)", " ");
  if (crystal.free_atom_count > 0) {
    fio::write(out, "(a)", " ");
    const std::span<const Atom_Site> atoms(crystal.free_atoms.data(), crystal.free_atoms.size());
    Print_Free_Atoms(atoms, crystal.free_atom_count, out);
    fio::write(out, "(a)", " ");
  }
  // Molecules not placed in the crystal are listed too, in the shorter layout without placement.
  const int32_t n = std::min<int64_t>(crystal.molecule_count, int64_t(crystal.molecules.size()));
  for (int32_t k = 1; k <= n; ++k) {
    fio::write(out, "(a)", " ");
    Print_Molecule(crystal.molecules(k), out);
    fio::write(out, "(a)", " ");
  }
}

}  // namespace murv
