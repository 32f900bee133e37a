// The refinement program's molecule record: reset and allocation, the listing, and the
// conversion from Cartesian coordinates of the molecule frame to fractional coordinates.
#include <string>

#include "refinement/kernels/kv_rigid_bodies.h"
#include "runtime/format.h"

namespace kv {

// Sizes the parallel arrays together so that one index serves them all; the loops in this file run
// over coords and use the same index in the others. Earlier contents are dropped, and n <= 0
// leaves the arrays empty.
void Prog_Allocate_Molecule(Prog_Molecule_Record& m, int32_t n) {
  m.labels.clear();
  m.symbols.clear();
  m.coords.clear();
  m.biso.clear();
  m.occ.clear();
  m.connectivity.clear();
  // Must come before the cast: a negative n would turn into a huge unsigned size.
  if (n <= 0) return;
  const std::size_t k = std::size_t(n);
  m.atom_count = n;
  m.labels.assign(k, fio::FStr<6>{});
  m.symbols.assign(k, fio::FStr<4>{});
  m.coords.assign(k, fio::Vec3<float>{0, 0, 0});
  m.biso.assign(k, 0.0f);
  m.occ.assign(k, 0.0f);
  m.connectivity.assign(k, {0, 0, 0});
}

// Assigning a fresh record also resets the centre, orientation, tensors and flags, which
// Prog_Allocate_Molecule alone would keep.
void Prog_Init_Molecule(Prog_Molecule_Record& m, int32_t n) {
  m = Prog_Molecule_Record{};
  Prog_Allocate_Molecule(m, n);
}

// Rotates each atom by the Euler matrix, converts it to fractional axes and adds the centre, which
// is already fractional. In a cubic cell of 10 A with no rotation and centre (0.5, 0.5, 0.5), an
// atom at (1, 0, 0) goes to (0.6, 0.5, 0.5). The input type is not checked, so a second call would
// transform the fractional values again.
void Prog_Cartesian_to_Fractional(Prog_Molecule_Record& m, const murv::Crystal_Cell& cell) {
  // A record without an orientation yet stands in the cell's own frame.
  const fio::Mat3f e = m.has_euler_matrix ? m.euler_matrix : fio::Mat3f::identity();
  for (std::size_t i = 0; i < m.coords.size(); ++i) {
    const fio::Vec3<float> v = e * m.coords[i];
    m.coords[i] = m.centre + cell.Orth_Cr_cel * v;
  }
  m.has_euler_matrix = true;
  m.coordinate_type = "F";
}

namespace {

// Gives the upper-case first letter of the coordinate type, so "c" and "C" are treated alike; an
// empty type becomes a blank, which lands in the default cases of the two switches below.
char type_letter(const Prog_Molecule_Record& m) {
  char c = m.coordinate_type.view().empty() ? ' ' : m.coordinate_type.view()[0];
  if (c >= 'a' && c <= 'z') c = char(c - 32);
  return c;
}

const char* type_line(char c) {
  switch (c) {
    case 'C': return "            Type of Molecular description: CARTESIAN COORDINATES";
    case 'F': return "            Type of Molecular description: FRACTIONAL COORDINATES";
    case 'S': return "            Type of Molecular description: SPHERICAL COORDINATES";
    case 'Z': return "            Type of Molecular description: Z-MATRIX";
    default: return "            Type of Molecular description: UNKNOWN ";
  }
}

// Titles change just for the three coordinate columns; their widths must stay in step with the
// atom format in Prog_Print_Molecule.
const char* column_header(char c) {
  switch (c) {
    case 'C': return "Atom    Type        XC          YC          ZC    N1  N2  N3      Biso        Occ ";
    case 'F': return "Atom    Type        X           Y           Z     N1  N2  N3      Biso        Occ ";
    case 'S': return "Atom    Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ ";
    case 'Z': return "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ ";
    default: return "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ ";
  }
}

}  // namespace

void Prog_Print_Molecule(const Prog_Molecule_Record& m, std::ostream& out) {
  const std::string name(m.name.trimmed());
  const char c = type_letter(m);
  out << "\n\n";
  fio::write(out, "(a,a)", " =>  MOLECULE of name :  ", name);
  fio::write(out, "(a)", type_line(c));
  fio::write(out, "(a,i3)", "                          Number of atoms: ", m.atom_count);
  fio::write(out, "(a,3f11.5)", "         Fractional coordinates of centre: ", m.centre[0], m.centre[1], m.centre[2]);
  // The angles are stored in degrees and shown in both units: 90 is followed by 1.57080.
  const double to_rad = 0.017453292519943295;
  fio::write(out, "(a,3f11.5,a,3f9.5,a)", "   Orientation POLAR angles (PHI,THE,CHI): ", m.orientation[0],
             m.orientation[1], m.orientation[2], " (radians:", float(double(m.orientation[0]) * to_rad),
             float(double(m.orientation[1]) * to_rad), float(double(m.orientation[2]) * to_rad), ")");
  const std::string th(m.thermal_type.view());
  // The thermal type is read by position, T first, L second, S third. "TL" prints two tensors, and
  // a shorter string reads as blanks instead of running past its end.
  auto at = [&](std::size_t k) { return th.size() > k ? th[k] : ' '; };
  const auto& t = m.t_tensor;
  const auto& l = m.l_tensor;
  if (at(0) == 'T')
    fio::write(out, "(a,6f11.5)", "       T-tensor (T11,T22,T33,T12,T13,T23): ", t[0], t[1], t[2], t[3], t[4], t[5]);
  if (at(1) == 'L')
    fio::write(out, "(a,6f11.5)", "       L-tensor (L11,L22,L33,L12,L13,L23): ", l[0], l[1], l[2], l[3], l[4], l[5]);
  if (at(2) == 'S') {
    // S is not symmetric, so it is kept as a full matrix and all nine elements are printed.
    const fio::Mat3f& s = m.s_tensor;
    fio::write(out, "(a,3f11.5)", "       S-tensor             (S11,S12,S13): ", s(1, 1), s(1, 2), s(1, 3));
    fio::write(out, "(a,3f11.5)", "     + Refinement codes     (S21,S22,S23): ", s(2, 1), s(2, 2), s(2, 3));
    fio::write(out, "(a,3f11.5)", "                            (S31,S32,S33): ", s(3, 1), s(3, 2), s(3, 3));
  }
  fio::write(out, "(28x,a)", column_header(c));
  for (std::size_t i = 0; i < m.coords.size(); ++i) {
    const fio::Vec3<float>& x = m.coords[i];
    const auto& n = m.connectivity[i];
    fio::write(out, "(28x,a6,2x,a4,3f12.5,3i4,2f12.5)", m.labels[i], m.symbols[i], x[0], x[1], x[2], n[0], n[1],
               n[2], m.biso[i], m.occ[i]);
  }
  // A mean makes geometric sense for Cartesian or fractional coordinates, not for the distances
  // and angles of the spherical and Z-matrix forms.
  if (c == 'C' || c == 'F') {
    // The mean over the atoms that are summed ("ZE" atoms are markers, not atoms); no
    // atom summed, no centre.
    fio::Vec3<float> sum{0, 0, 0};
    // Counted separately from atom_count because markers are left out: three entries with one "ZE"
    // are divided by 2.
    int32_t count = 0;
    for (std::size_t i = 0; i < m.coords.size(); ++i) {
      if (m.symbols[i].trimmed() == "ZE") continue;
      sum += m.coords[i];
      ++count;
    }
    if (count > 0) {
      const float n = float(count);
      out << "\n\n";
      fio::write(out, "(a,a,a,3f10.5)", "  => Geometrical centre of molecule ( ", name, " ):", sum[0] / n, sum[1] / n,
                 sum[2] / n);
    }
  }
  out << '\n';
  fio::write(out, "(a,a,a)", "  => Euler Matrix of molecule ( ", name, " ):");
  const fio::Mat3f& e = m.euler_matrix;
  for (int i = 1; i <= 3; ++i) fio::write(out, "(28x,3f10.5)", e(i, 1), e(i, 2), e(i, 3));
}

}  // namespace kv
