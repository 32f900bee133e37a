// Printouts of atom lists (Write_Atoms_Info, with the principal axes of displacement
// ellipsoids) and the CFL writer (Write_CFL, Write_Atoms_Block_CFL).
#include <cmath>
#include <iostream>
#include <string>

#include "murvlib/murv_atoms.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_math_3d.h"
#include "murvlib/murv_string_utilities.h"
#include "runtime/format.h"

namespace murv {

namespace {

// Turns an atom list into text in two forms: a listing for people and a CFL block. The listing
// prints one line per atom, then a second table for the anisotropic ones, where a tensor is also
// converted to the other conventions and diagonalised as far as a cell allows. The two atom
// writers fall back to standard output when the stream pointer is null, while the writer of a
// whole CFL file passes its own stream and cell to the atom block. Atoms are only read, and are
// counted from 1.
constexpr double pi2 = 9.869604401089358;  // pi squared, as the listings print Bequiv

// The comparison is exact and in lower case; blank padding of the stored word does not matter.
bool is_aniso(const Atom_Site& a) { return a.thermal_type.trimmed() == "aniso"; }

// Principal axes of the displacement ellipsoid of six beta values, in the cell's
// orthonormal frame, with Uequiv and Bequiv.
void eigen_block(std::ostream& unit, const Adp6& beta, const Crystal_Cell& cell) {
  // Since beta_ij = 2 pi^2 a*_i a*_j U_ij, dividing by f (about 19.739) leaves U times reciprocal
  // lengths. That is the form which the orthogonalisation matrix, applied on both sides, turns
  // into a Cartesian tensor.
  const float f = static_cast<float>(2.0 * pi2);
  // The six values come in the order 11, 22, 33, 12, 13, 23. Each off-diagonal one fills both
  // halves, because the matrix must be symmetric to have real eigenvalues and perpendicular axes.
  fio::Mat3f b = fio::Mat3f::from_rows({{{beta[0] / f, beta[3] / f, beta[4] / f},
                                         {beta[3] / f, beta[1] / f, beta[5] / f},
                                         {beta[4] / f, beta[5] / f, beta[2] / f}}});
  fio::Mat3f uc = cell.Cr_Orth_cel * b * fio::transposed(cell.Cr_Orth_cel);
  Vec3f lambda{};
  fio::Mat3f e;
  matrix_diageigen(uc, lambda, e);
  fio::write(unit, "(a)",
             "               U-Eigen Value(A**2) ----       Eigen vector(Orth. syst.)     R.M.S (Angstroms)");
  // Axis k is column k of e, which counts from 1, while lambda counts from 0.
  for (int k = 1; k <= 3; ++k) {
    float l = lambda[static_cast<std::size_t>(k - 1)];
    // A negative mean-square displacement has no real root, so such an axis gets the warning in
    // place of its r.m.s. value. Zero takes the other branch.
    if (l < 0)
      fio::write(unit, "(t16,f10.5,a,3(1x,f10.5),a)", l, "          --- ", e(1, k), e(2, k), e(3, k),
                 "   -> Matrix U non-positive definite!");
    else
      fio::write(unit, "(t16,f10.5,a,3(1x,f10.5),a,f14.5)", l, "          ---(", e(1, k), e(2, k), e(3, k), ")",
                 std::sqrt(l));
  }
  // The trace is the same in any orthonormal frame, so a third of the eigenvalue sum is the mean
  // over directions. Eigenvalues 0.01, 0.02 and 0.03 give Uequiv 0.02 and Bequiv 8 pi^2 * 0.02 =
  // 1.5791.
  float ueq = (lambda[0] + lambda[1] + lambda[2]) / 3.0f;
  fio::write(unit, "(a,f8.4)", "               Isotropic temperature factor Uequiv(A**2): ", ueq);
  fio::write(unit, "(a,f8.4,/)", "               Isotropic temperature factor Bequiv(A**2): ",
             8.0 * pi2 * static_cast<double>(ueq));
}

// Column 16 puts the name under the type printed on the atom's own line, and the values under T_11
// to T_23.
void tensor_line(std::ostream& unit, std::string_view name, const Adp6& v) {
  fio::write(unit, "(t16,a,6f12.6)", name, v[0], v[1], v[2], v[3], v[4], v[5]);
}

// Prints the tensor as stored, then in the other two conventions. U and B differ by the constant 8
// pi^2 and convert without a cell; beta also contains reciprocal lengths, so without a cell a beta
// atom gets its own line alone. A type other than the three prints nothing.
void aniso_lines(std::ostream& unit, const Atom_Site& a, const Crystal_Cell* cell) {
  std::string_view type = a.u_type.trimmed();
  if (type != "beta" && type != "u_ij" && type != "b_ij") return;
  fio::write(unit, "(t5,a,t16,a,6f12.6)", a.label.view(), a.u_type.view(), a.u[0], a.u[1], a.u[2], a.u[3], a.u[4],
             a.u[5]);
  if (type == "beta") {
    if (!cell) return;
    tensor_line(unit, "U_ij", convert_betas_u(a.u, *cell));
    tensor_line(unit, "B_ij", convert_betas_b(a.u, *cell));
    eigen_block(unit, a.u, *cell);
  } else if (type == "u_ij") {
    tensor_line(unit, "B_ij", convert_u_b(a.u));
    if (!cell) return;
    // eigen_block takes betas only, so U and B values are converted first and all three types
    // share one route to the axes.
    Adp6 beta = convert_u_betas(a.u, *cell);
    tensor_line(unit, "Beta", beta);
    eigen_block(unit, beta, *cell);
  } else {
    tensor_line(unit, "U_ij", convert_b_u(a.u));
    if (!cell) return;
    Adp6 beta = convert_b_betas(a.u, *cell);
    tensor_line(unit, "Beta", beta);
    eigen_block(unit, beta, *cell);
  }
}

}  // namespace

// Mode 0 prints the short table and mode 1 adds moment, charge and a "-" for inactive atoms. Any
// other mode skips the atom lines, but the anisotropic table still follows.
void Write_Atoms_Info(const Atom_Site_List& atoms, int32_t mode, std::ostream* unit_in, const Crystal_Cell* cell) {
  std::ostream& unit = unit_in ? *unit_in : std::cout;
  if (atoms.natoms == 0) {
    fio::write(unit, "(/,a,/)", "  => No atoms provided!");
    return;
  }
  fio::write(unit, "(/,a)", "        Atoms information:");
  fio::write(unit, "(a,/)", "        ------------------");
  if (mode == 0) {
    fio::write(unit, "(t5,a)", "Atom      Chem        x/a       y/b       z/c       Biso     Occ       Mult");
    fio::write(unit, "(t5,a)", std::string(75, '='));
  } else if (mode == 1) {
    fio::write(unit, "(t5,a)",
               "Atom      Chem        x/a       y/b       z/c       Biso      Occ     Moment    Charge   Active   Mult");
    fio::write(unit, "(t5,a)", std::string(102, '='));
  }
  // Gathered during the first pass, so that the second heading appears only when an atom needs it.
  bool any_aniso = false;
  for (int32_t i = 1; i <= atoms.natoms; ++i) {
    const Atom_Site& a = atoms.atom(i);
    any_aniso = any_aniso || is_aniso(a);
    std::string info = "  " + a.info.trim();
    if (mode == 0)
      fio::write(unit, "(t5,a,t16,a,t21,5f10.4,i9,a)", a.label.view(), a.chem_symbol.view(), a.x[0], a.x[1], a.x[2],
                 a.biso, a.occ, a.mult, info);
    else if (mode == 1)
      fio::write(unit, "(t5,a,t16,a,t21,7f10.4,t96,a,t97,i9,a)", a.label.view(), a.chem_symbol.view(), a.x[0],
                 a.x[1], a.x[2], a.biso, a.occ, a.moment, a.charge, a.active ? " " : "-", a.mult, info);
  }
  if (!any_aniso) return;
  fio::write(unit, "(/,/,t5,a)",
             "Atom       Type      T_11        T_22        T_33        T_12        T_13        T_23");
  fio::write(unit, "(t5,a)", std::string(85, '='));
  for (int32_t i = 1; i <= atoms.natoms; ++i)
    if (is_aniso(atoms.atom(i))) aniso_lines(unit, atoms.atom(i), cell);
}

namespace {

// A value with its standard deviation as setnum_std writes it, in a field of `width`.
std::string value_field(float value, float std, std::size_t width) {
  std::string text(40, ' ');
  setnum_std(value, std, text);
  text = fio::trim(text);
  // Padding or cutting to exactly `width` characters keeps the columns aligned when fields are
  // joined without separators.
  text.resize(width, ' ');
  return text;
}

}  // namespace

// Headings and notes start with "!", while the keyword lines carry the data. A null cell drops
// only the notes with converted tensors.
void Write_Atoms_Block_CFL(const Atom_Site_List& atoms, std::ostream* unit_in, const Crystal_Cell* cell) {
  std::ostream& unit = unit_in ? *unit_in : std::cout;
  if (atoms.natoms == 0) {
    fio::write(unit, "(a)", "!  No atoms ...");
    return;
  }
  fio::write(unit, "(a)",
             "!      Atom    Type         x/a           y/b           z/c           Biso          Occ          Spin"
             "    Charge    Info");
  for (int32_t i = 1; i <= atoms.natoms; ++i) {
    const Atom_Site& a = atoms.atom(i);
    // A label that fills its ten characters would run into the symbol and be read back as one
    // word: such a line gets one blank between them.
    std::string label(a.label.view());
    if (a.label.len_trim() == label.size()) label += ' ';
    fio::write(unit, "(3a,5x,5a14,2f8.2,3x,a)", "Atom   ", label, a.chem_symbol.view(),
               value_field(a.x[0], a.x_std[0], 14), value_field(a.x[1], a.x_std[1], 14),
               value_field(a.x[2], a.x_std[2], 14), value_field(a.biso, a.biso_std, 14),
               value_field(a.occ, a.occ_std, 14), a.moment, a.charge, "# " + std::string(a.info.view()));
    if (!is_aniso(a)) continue;
    std::string_view type = a.u_type.trimmed();
    auto six = [](const Adp6& v, const Adp6& s) {
      std::string out;
      for (std::size_t k = 0; k < 6; ++k) out += value_field(v[k], s[k], 14);
      return out;
    };
    // The stored convention goes out under its own keyword and the converted one behind "!", so
    // the tensor is not given twice as data. The deviations pass through the same conversion as
    // the values.
    if (type == "beta") {
      fio::write(unit, "(a,1x,a)", "Beta  ", six(a.u, a.u_std));
      if (cell)
        fio::write(unit, "(a,a)", "!U_ij  ", six(convert_betas_u(a.u, *cell), convert_betas_u(a.u_std, *cell)));
    } else if (type == "u_ij") {
      fio::write(unit, "(a,a)", "U_ij  ", six(a.u, a.u_std));
      if (cell)
        fio::write(unit, "(a,a)", "!Beta  ", six(convert_u_betas(a.u, *cell), convert_u_betas(a.u_std, *cell)));
    }
  }
}

// An absent title writes no TITLE line, whereas an empty one still writes the keyword.
void Write_CFL(std::ostream& unit, const Crystal_Cell& cell, const Space_Group& group, const Atom_Site_List& atoms,
               std::optional<std::string_view> title) {
  if (title) fio::write(unit, "(a)", "TITLE " + fio::trim(*title));
  fio::write(unit, "(a)", "!  Automatically generated CFL file (Write_CFL)");
  fio::write(unit, "(a)", "!  ");
  std::string cell_fields;
  // Lengths come before angles, each with its deviation in a field of 12.
  for (int k = 0; k < 3; ++k) cell_fields += value_field(cell.cell_len[static_cast<std::size_t>(k)], cell.cell_len_std[static_cast<std::size_t>(k)], 12);
  for (int k = 0; k < 3; ++k) cell_fields += value_field(cell.cell_ang[static_cast<std::size_t>(k)], cell.cell_ang_std[static_cast<std::size_t>(k)], 12);
  fio::write(unit, "(a,a)", "Cell ", cell_fields);
  fio::write(unit, "(a,a)", "Spgr  ", group.hm_symbol.view());
  Write_Atoms_Block_CFL(atoms, &unit, &cell);
}

}  // namespace murv
