// Molecules of a CFL file: every MOLE block read by the molecule reader, and the XYZ_FRAME
// line that places and orients the molecule above it.
#include <sstream>
#include <vector>

#include "murvlib/murv_molecules.h"
#include "murvlib/murv_structure_files.h"
#include "runtime/list.h"

namespace murv {

namespace {

std::string left_upper(std::string_view s) {
  std::size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : u_case(s.substr(b, 132));
}

bool molecule_line(std::string_view s) {
  std::string l = left_upper(s);
  return !l.empty() && l[0] != '!' && l.find("MOLE") != std::string::npos;
}

// Places and orients a molecule on three fractional points: the centre is the third.
void apply_frame(std::string_view line, const Crystal_Cell& cell, Molecule_Record& m) {
  std::string l(line.substr(line.find_first_not_of(' ')));
  if (l.size() <= 9) return;
  std::array<Vec3f, 3> p{};
  if (!fio::read_list(std::string_view(l).substr(9), p[0], p[1], p[2]).ok()) return;
  float phi = 0, theta = 0, chi = 0;
  get_euler_from_fract(p[0], p[1], p[2], cell.Cr_Orth_cel, phi, theta, chi, nullptr, "D");
  m.orientation = {phi, theta, chi};
  m.centre = p[2];
  Euler_Rotation_Matrix(m.angle_type.view(), phi, theta, chi, m.euler_matrix);
  m.euler_matrix_set = true;
  m.in_crystal = true;
}

}  // namespace

void Cfl_Get_Molecules(Const_Text_List lines, int32_t nlines, Mol_Crystal& crystal) {
  nlines = std::min<int32_t>(nlines, static_cast<int32_t>(lines.size()));
  int32_t count = 0;
  for (int32_t i = 1; i <= nlines; ++i) count += molecule_line(lines.view(static_cast<std::size_t>(i))) ? 1 : 0;
  if (count == 0) return;
  for (int32_t k = 1; k <= static_cast<int32_t>(crystal.molecules.size()); ++k) Init_Molecule(crystal.molecules(k));
  crystal.molecules.deallocate();
  crystal.molecules.allocate_extents({count});
  crystal.molecule_count = count;
  int32_t i = 1;
  for (int32_t k = 1; k <= count; ++k) {
    while (i <= nlines && !molecule_line(lines.view(static_cast<std::size_t>(i)))) ++i;
    if (i > nlines) return;  // the molecule keeps its default state
    Molecule_Record& m = crystal.molecules(k);
    Read_Molecule_Lines(lines, i, nlines, m);
    if (err_molec.failed) {
      err_strfile.set(err_molec.text());
      crystal.molecule_count = k - 1;
      return;
    }
    for (++i; i <= nlines; ++i) {
      std::string l = left_upper(lines.view(static_cast<std::size_t>(i)));
      if (l.rfind("MOLE", 0) == 0) break;
      if (l.rfind("XYZ_FRAME", 0) == 0) {
        apply_frame(lines.view(static_cast<std::size_t>(i)), crystal.cell, m);
        ++i;
        break;
      }
    }
  }
}

}  // namespace murv
