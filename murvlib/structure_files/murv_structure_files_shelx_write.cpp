// The SHELX .ins writer: a template instruction file for a cell, a group and atoms.
#include <sstream>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_structure_files.h"
#include "runtime/files.h"
#include "runtime/format.h"

namespace murv {

namespace {

// Writes a SHELX starting file from a cell, a space group and atoms. The whole text is gathered in
// memory, in the order title, cell, symmetry, contents and job lines, and goes to disk in one call
// at the end. The job code picks the instructions, and atoms are written for least squares alone.
// A failure is both returned as a status and left in err_strfile.
enum Job_Code { job_patterson = 0, job_direct = 1, job_least_squares = 2 };

// SHELX lattice code: the centring's number, negative for an acentric group.
int32_t lattice_code(const Space_Group& g) {
  static constexpr std::string_view letters = "PIRFABC";
  const char letter = g.lattice_letter.view().empty() ? 'P' : g.lattice_letter.view()[0];
  const std::size_t at = letters.find(letter);
  // The position in the letters plus one is the code: P gives 1, F 4 and C 7, so an acentric C
  // group becomes -7. An unknown letter counts as P.
  const int32_t magnitude = at == std::string_view::npos ? 1 : static_cast<int32_t>(at) + 1;
  return g.centre_code == 1 ? -magnitude : magnitude;
}

void job_lines(std::ostringstream& out, int32_t job, const Atom_Site_List& atoms) {
  if (job == job_patterson) out << "PATT \n";
  if (job == job_direct) out << "TREF \n";
  if (job != job_least_squares) return;
  out << "L.S. 10\nFVAR 1.0\nWGHT 0.2\nFMAP 2\n";
  for (int32_t i = 1; i <= atoms.natoms; ++i) {
    const Atom_Site& a = atoms.atom(i);
    // Adding 10 to the occupancy is the SHELX code for a fixed parameter: 0.5 is written as
    // 10.50000 and held at 0.5.
    fio::write(out, "(a4,i3,4f11.5)", a.label.view().substr(0, 4), 0, a.x[0], a.x[1], a.x[2], a.occ + 10.0f);
  }
}

}  // namespace

fio::Status Shx_Put_Ins_Template(std::string_view filename, int32_t job, std::string_view title, float wavelength,
                                 int32_t z, const Crystal_Cell& cell, const Space_Group& space_group,
                                 const Atom_Site_List& atoms) {
  const std::string name = fio::trim(filename);
  // A positive LATT code implies a centre at the origin, so a group with its centre elsewhere is
  // refused before anything is written.
  if (space_group.centre_code == 0) {
    const std::string m = " => " + name + " not written: the inversion centre of " +
                          std::string(space_group.hm_symbol.trimmed()) + " is not at the origin";
    err_strfile.set(m);
    return fio::Status::error(1, m);
  }
  std::ostringstream out;
  out << "TITL " << fio::trim(title) << '\n';
  // Angles take eight columns so that one of 100 degrees or more stays apart from the one
  // before it and the line reads back.
  fio::write(out, "(a,f8.5,3f8.4,3f8.3)", "CELL ", wavelength, cell.cell_len[0], cell.cell_len[1], cell.cell_len[2],
             cell.cell_ang[0], cell.cell_ang[1], cell.cell_ang[2]);
  fio::write(out, "(a,i3,5x,3f8.4,3f7.3)", "ZERR ", z, cell.cell_len_std[0], cell.cell_len_std[1],
             cell.cell_len_std[2], cell.cell_ang_std[0], cell.cell_ang_std[1], cell.cell_ang_std[2]);
  fio::write(out, "(a,i2)", "LATT ", lattice_code(space_group));
  // Starts at the second operator, since SHELX takes the identity for granted.
  for (int32_t k = 2; k <= space_group.reduced_op_count; ++k)
    fio::write(out, "(a,a40)", "SYMM ", u_case(space_group.op_symbols[static_cast<std::size_t>(k - 1)].view()));
  // Both are left without values, for the user to enter the species and the cell contents.
  out << "SFAC \nUNIT \n";
  job_lines(out, job, atoms);
  out << "HKLF 4\nEND \n";
  fio::Status s = fio::write_file_atomic(name, out.str());
  if (!s.ok()) err_strfile.set(" => Error writing " + name + ": " + s.message);
  return s;
}

}  // namespace murv
