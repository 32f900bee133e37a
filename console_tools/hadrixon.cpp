// hadrixon: turns the molecules of a CFL file into rigid-body descriptions for the refinement
// program. It reads up to ten MOLE or MOLEX blocks, each optionally followed by an XYZ_Frame
// line (three fractional points: z along P1 - P3, x in the plane towards P2), and the file's
// CELL line; each molecule with a frame is placed at P3 in that frame, converted into
// fractional, Cartesian, spherical and Z-matrix coordinates and written as the atom lines of
// rigid-body phases into the ".tpcr" output file, with its listing; a molecule without a frame
// is only converted and listed.
//
// Usage: hadrixon input[.cfl] [output]; without an argument the program asks for both names
// (end of input is a blank answer). The output is "output.tpcr", or "input.tpcr" when no
// output name is given. Exit status 0 after a run, 1 when no molecule is loaded, a file
// cannot be opened, or the input is refused (a number or atom count it cannot mean, two atoms
// of a molecule at one place); the output file is written whole at the end, so a failed run
// leaves an older file of that name as it was.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <iostream>
#include <istream>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console_tools/hadrixon.h"
#include "murvlib/murv_library.h"
#include "murvlib/murv_string_utilities_checks.h"
#include "runtime/errors.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/line_reader.h"
#include "runtime/list.h"
#include "runtime/text.h"

namespace hadrixon {


template <class... A>
void put(std::ostream& os, std::string_view fmt, const A&... a) {
  fio::write(os, fmt, a...);
}
void put_line(std::ostream& os, std::string_view text) { fio::write(os, "(a)", text); }

constexpr std::size_t scan_width = 132;  // the program's own line scans

// Where the run writes: the console and the output file.
struct Io {
  std::ostream& con;
  std::ostream& out;
};

// ==== File names ===========================================================================

// Position of the file name after the last directory separator.
std::size_t base_start(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// The input name: ".cfl" is added when the file name (after the last separator) has no ".".
std::string completed_input(std::string_view name) {
  const std::string n = fio::trim(name);
  return n.find('.', base_start(n)) == std::string::npos ? n + ".cfl" : n;
}

// The output name: from the first "." of the file name on, ".tpcr"; without one, ".tpcr" added.
std::string completed_output(std::string_view name) {
  const std::string n = fio::trim(name);
  const std::size_t dot = n.find('.', base_start(n));
  return (dot == std::string::npos ? n : n.substr(0, dot)) + ".tpcr";
}

std::string ask(std::ostream& con, std::istream& in, std::string_view prompt) {
  fio::write_noadvance(con, "(a)", prompt);
  con.flush();
  std::string answer;
  if (!std::getline(in, answer)) answer.clear();
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  return answer;
}

void file_names(Hadrixon_State& s, std::span<const std::string> args, std::ostream& con, std::istream& in) {
  if (args.size() > 2) {
    s.Names_Error = true;
    return;
  }
  std::string input, output;
  if (args.empty()) {
    input = fio::trim(fio::adjustl(ask(con, in, " =>  Input Data File (.cfl ): ")));
    output = fio::trim(fio::adjustl(ask(con, in, " => Output Data File (.tpcr): ")));
  } else {
    input = fio::trim(args[0]);
    if (args.size() == 2) output = fio::trim(args[1]);
  }
  if (input.empty()) {
    s.Names_Error = true;
    return;
  }
  input = completed_input(input);
  output = completed_output(output.empty() ? input : output);
  s.Input_File_Name = input;
  s.Output_File_Name = output;
}

// ==== Reading the input ======================================================================

// A line as the program's own scans see it: cut to 132 characters, leading blanks removed.
std::string scan_line(const std::string& rec) {
  std::string_view r(rec);
  return fio::trim(fio::adjustl(r.substr(0, std::min(r.size(), scan_width))));
}

std::string where(const Hadrixon_State& s, const fio::LineReader& file) {
  return "line " + std::to_string(file.line_number()) + " of " + s.Input_File_Name.trim();
}

// The lines after molecule i's block, up to its XYZ_Frame line, the next molecule block
// (given back to the file) or the end of the file. True when a molecule line ended the scan.
bool scan_after_block(Hadrixon_State& s, fio::LineReader& file, int32_t i, std::ostream& con) {
  std::string rec;
  while (file.next(rec)) {
    const std::string line = scan_line(rec);
    const std::string lower = murv::l_case(line);
    if (lower.starts_with("xyz_frame")) {
      std::array<float, 9> p{};
      if (fio::read_list(std::string_view(line).substr(9), p).ok()) {
        s.Xyz_P1(i) = {p[0], p[1], p[2]};
        s.Xyz_P2(i) = {p[3], p[4], p[5]};
        s.Xyz_P3(i) = {p[6], p[7], p[8]};
        s.Xyz_Given(i) = true;
        return false;
      }
      fio::write_list(con, " => The XYZ_Frame line cannot be read (nine numbers are needed), " + where(s, file) +
                               ": it is ignored");
    } else if (lower.starts_with("mole")) {
      file.backspace();
      return true;
    }
  }
  return false;
}

// A further molecule block after the tenth is read into a scratch record only to report it.
void report_molecules_beyond_room(fio::LineReader& file, std::ostream& con) {
  Molecule_Record extra;
  murv::read_molecule(file, extra);
  if (!murv::err_molec.failed)
    fio::write_list(con, " => Only the first 10 molecules are read: the molecule blocks after them are not used");
}

// Up to ten molecule blocks, each with the XYZ_Frame line that follows it.
void read_molecules(Hadrixon_State& s, fio::LineReader& file, std::ostream& con) {
  s.N_Molecules = 0;
  for (int32_t i = 1; i <= max_molecules; ++i) {
    s.N_Molecules = i;
    s.Block_Start(i) = file.line_number();
    murv::read_molecule(file, s.Molecules(i));
    if (murv::err_molec.failed) {
      const std::string m(murv::err_molec.text());
      if (i == 1)
        put_line(con, "  Error in read_molecule: " + m + " (" + s.Input_File_Name.trim() + ")");
      else if (m != "Molecule not found in file!")
        put_line(con, fio::line("(a,i2,a)", "  Error in read_molecule for molecule #", i, ": ") + m +
                          " (the molecules before it are converted)");
      s.N_Molecules = i - 1;
      break;
    }
    const bool more = scan_after_block(s, file, i, con);
    if (i == max_molecules && more) report_molecules_beyond_room(file, con);
  }
  murv::Init_Err_Molec();
}

// The CELL lines of the whole file: the last one accepted holds. A rejected cell ends the
// scan, and the cell accepted before it stays in force.
void read_cell(Hadrixon_State& s, fio::LineReader& file, std::ostream& con) {
  file.rewind();
  std::string rec;
  while (file.next(rec)) {
    const std::string line = scan_line(rec);
    if (!murv::l_case(line).starts_with("cel")) continue;
    std::array<float, 6> c{};
    if (!fio::read_list(std::string_view(line).substr(std::min<std::size_t>(4, line.size())), c).ok()) {
      fio::write_list(con, " => The CELL line cannot be read (six numbers are needed), " + where(s, file) +
                               ": it is ignored");
      continue;
    }
    murv::Crystal_Cell cell;
    murv::set_crystal_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, cell, "A");
    if (murv::crys_error.failed) {
      fio::write_list(con, " => The cell of " + where(s, file) + " is rejected:" + std::string(murv::crys_error.text()) +
                               (s.Cell_Given ? "; the cell accepted before stays in force" : ""));
      return;
    }
    s.Cell = cell;
    s.Cell_Given = true;
  }
}

// ==== Rigid-body output ====================================================================

constexpr std::string_view dashed_line =
    "  ----------------------------------------------------------------------";
constexpr std::string_view title_line = "  PROGRAM HADRIXON: Conversion of molecules to rigid bodies for Korvalin";
constexpr std::string_view blank18 = "                  ";
static_assert(dashed_line.size() == 72, "two blanks and 70 dashes");
static_assert(title_line.size() == 72, "the title line has 72 characters");

void heading_lines(std::ostream& os) {
  put_line(os, dashed_line);
  put_line(os, title_line);
  put_line(os, dashed_line);
  put_line(os, version_line);
  put_line(os, blank18);
}

// The three kinds of rigid-body section.
enum class Section { spherical, cartesian, zmatrix };

struct SectionLayout {
  std::string_view title;
  std::string_view second_comment;
  float p6;
  int32_t kind;
};

SectionLayout layout(Section s) {
  constexpr std::string_view radial =
      "!  r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND";
  switch (s) {
    case Section::spherical: return {" => Spherical internal coordinates r,the,phi", radial, 1.0f, 0};
    case Section::cartesian: return {" => Cartesian internal coordinates xc,yc,zc", radial, 1.0f, 1};
    case Section::zmatrix:
      return {" => Z-matrix type: distance - bond angle - torsion angle",
              "!   dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND", 4.0f, 3};
  }
  return {};
}

// The atom of the fractional form that is atom j of another form. A conversion into a
// Z-matrix orders the atoms by their connectivity, so atom j of the two forms need not be one
// atom: it is found by its label (the same occurrence of the label when labels repeat), and
// by its number only when the label is not there. 0 when the fractional form has no such atom.
int32_t fractional_atom(const Hadrixon_State& s, const Molecule_Record& own, int32_t j) {
  const Molecule_Record& f = s.Mol_Fractional;
  const std::string label = own.atom_labels(j).trim();
  int32_t occurrence = 0;
  for (int32_t i = 1; i <= j; ++i) occurrence += own.atom_labels(i).trim() == label ? 1 : 0;
  for (int32_t i = 1; i <= f.atom_count; ++i)
    if (f.atom_labels(i).trim() == label && --occurrence == 0) return i;
  return j <= f.atom_count ? j : 0;
}

// x, y, z, Biso and occupancy of atom j of a form, from the fractional form's same atom.
struct FractionalColumns {
  Vec3f x{};
  float biso = 0.0f, occupancy = 0.0f;
};
FractionalColumns fractional_columns(const Hadrixon_State& s, const Molecule_Record& own, int32_t j) {
  const int32_t i = fractional_atom(s, own, j);
  if (i == 0) return {};
  const Molecule_Record& f = s.Mol_Fractional;
  return {f.coords(i), f.atom_biso(i), f.atom_occupancy(i)};
}

void first_atom(const Hadrixon_State& st, Section s, const Molecule_Record& own, const Molecule_Record& angles,
                std::ostream& out) {
  const SectionLayout l = layout(s);
  const FractionalColumns f = fractional_columns(st, own, 1);
  put(out, "(a4,1x,a4,2x,3f9.5,2f9.5,f9.5,2f9.3,i3)", own.atom_labels(1), own.atom_symbols(1), f.x, f.biso,
      f.occupancy, l.p6, angles.orientation[1], angles.orientation[0], int32_t(0));
  put(out, "(11x,8f9.2)", std::array<float, 8>{});
  put(out, "(2x,f9.5,2f9.3,3f9.5,2f9.3,2i6)", own.coords(1), own.centre, own.orientation[2], 0.0f, int32_t(1), l.kind);
  put(out, "(2x,7f9.2)", std::array<float, 7>{});
}

void further_atom(const Hadrixon_State& st, Section s, const Molecule_Record& own, int32_t j, std::ostream& out) {
  const Vec3f x = fractional_columns(st, own, j).x;
  if (s == Section::zmatrix)
    put(out, "(a4,1x,a4,2x,3f9.5,2f9.5,8x,3i4,7x,i3)", own.atom_labels(j), own.atom_symbols(j), x,
        own.atom_biso(j), own.atom_occupancy(j), own.connectivity(1, j), own.connectivity(2, j),
        own.connectivity(3, j), int32_t(0));
  else
    put(out, "(a4,1x,a4,2x,3f9.5,2f9.5,20x,a,i3)", own.atom_labels(j), own.atom_symbols(j), x, own.atom_biso(j),
        own.atom_occupancy(j), " 0 0 0 ", int32_t(0));
  put(out, "(11x,5f9.2)", std::array<float, 5>{});
  put(out, "(2x,f9.5,2f9.3)", own.coords(j));
  put(out, "(2x,3f9.2)", std::array<float, 3>{});
}

void write_section(const Hadrixon_State& st, Section s, std::ostream& out) {
  const Molecule_Record& own =
      s == Section::spherical ? st.Mol_Spherical : s == Section::cartesian ? st.Mol_Cartesian : st.Mol_Zmatrix;
  // theta and phi of the first atom: the spherical form's, the Z-matrix form's in its own section.
  const Molecule_Record& angles = s == Section::zmatrix || st.Mol_Spherical.atom_count < 1 ? own : st.Mol_Spherical;
  const SectionLayout l = layout(s);
  put_line(out, "");
  put_line(out, l.title);
  put_line(out, "");
  put_line(out, "!Atom Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
  put_line(out, l.second_comment);
  first_atom(st, s, own, angles, out);
  for (int32_t j = 2; j <= own.atom_count; ++j) further_atom(st, s, own, j, out);
}

// Every section takes the atoms' positions from the fractional form: without it no section
// is written.
void Write_Rigid_Body(const Hadrixon_State& st, int32_t code, std::ostream& out) {
  if (st.Mol_Fractional.atom_count < 1) return;
  if (code != failed_spherical && st.Mol_Spherical.atom_count >= 1) write_section(st, Section::spherical, out);
  if (code != failed_cartesian && st.Mol_Cartesian.atom_count >= 1) write_section(st, Section::cartesian, out);
  if (code != failed_zmatrix && st.Mol_Zmatrix.atom_count >= 1) write_section(st, Section::zmatrix, out);
}

// ==== Conversion of the molecules ===========================================================

// Whether every number a printout or a rigid-body line takes from the record is finite.
bool finite_record(const Molecule_Record& r) {
  const auto finite3 = [](const Vec3f& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); };
  bool ok = finite3(r.centre) && finite3(r.orientation);
  for (int32_t k = 1; k <= 3; ++k)
    for (int32_t l = 1; l <= 3; ++l) ok = ok && std::isfinite(r.euler_matrix(k, l));
  for (int32_t i = 1; ok && i <= r.atom_count; ++i)
    ok = finite3(r.coords(i)) && std::isfinite(r.atom_biso(i)) && std::isfinite(r.atom_occupancy(i));
  return ok;
}

std::string_view form_name(int32_t code) {
  switch (code) {
    case failed_fractional: return "fractional";
    case failed_spherical: return "spherical";
    case failed_cartesian: return "Cartesian";
    default: return "Z-matrix";
  }
}

// Failures of the conversions of one molecule: the code and message of the last one.
struct Failures {
  int32_t code = conversion_ok;
  std::string message;
  // One conversion into `output` with the molecule module's error state cleared before it. A
  // result that holds a number that is not finite (the library does not test for atoms in
  // line where a frame or a torsion angle is built on them) fails too and is emptied, so that
  // no NaN is listed or written as a rigid body.
  template <class F>
  void step(int32_t failure_code, Molecule_Record& output, F&& conversion) {
    murv::Init_Err_Molec();
    conversion();
    if (!murv::err_molec.failed && finite_record(output)) return;
    code = failure_code;
    if (murv::err_molec.failed) {
      message = std::string(murv::err_molec.text());
      return;
    }
    murv::Init_Molecule(output);
    message = "The " + std::string(form_name(failure_code)) +
              " form of the molecule is undefined: atoms that fix its frame or a torsion angle are in line";
  }
};

void error_report(int32_t i, std::string_view message, const Io& io) {
  put_line(io.out, "");
  put(io.out, "(a,i2)", " => ERROR for Molecule #", i);
  put_line(io.out, "   " + std::string(message));
  put_line(io.out, "");
  put_line(io.con, "");
  put(io.con, "(a,i2)", " => ERROR for Molecule #", i);
  put_line(io.con, "    " + std::string(message));
  put_line(io.con, "");
}

// The molecule into its own working record and the other three forms, by its coordinate letter.
Failures convert_all_forms(Hadrixon_State& s, Molecule_Record& m) {
  const murv::Crystal_Cell& cell = s.Cell;
  Failures f;
  switch (m.coordinate_type(1)) {
    case 'F':
      s.Mol_Fractional = m;
      f.step(failed_spherical, s.Mol_Spherical, [&] { murv::Fractional_to_Spherical(m, cell, &s.Mol_Spherical); });
      f.step(failed_cartesian, s.Mol_Cartesian, [&] { murv::Spherical_to_Cartesian(s.Mol_Spherical, &s.Mol_Cartesian); });
      f.step(failed_zmatrix, s.Mol_Zmatrix, [&] { murv::Fractional_to_Zmatrix(m, cell, &s.Mol_Zmatrix); });
      break;
    case 'C':
      s.Mol_Cartesian = m;
      f.step(failed_spherical, s.Mol_Spherical, [&] { murv::Cartesian_to_Spherical(m, &s.Mol_Spherical); });
      f.step(failed_fractional, s.Mol_Fractional, [&] { murv::Cartesian_to_Fractional(m, cell, &s.Mol_Fractional); });
      f.step(failed_zmatrix, s.Mol_Zmatrix, [&] { murv::Cartesian_to_Zmatrix(m, &s.Mol_Zmatrix); });
      break;
    case 'S':
      s.Mol_Spherical = m;
      f.step(failed_fractional, s.Mol_Fractional, [&] { murv::Spherical_to_Fractional(m, cell, &s.Mol_Fractional); });
      f.step(failed_cartesian, s.Mol_Cartesian, [&] { murv::Spherical_to_Cartesian(m, &s.Mol_Cartesian); });
      f.step(failed_zmatrix, s.Mol_Zmatrix, [&] { murv::Spherical_to_ZMatrix(m, &s.Mol_Zmatrix); });
      break;
    default:  // 'Z': the reader stores no other letter
      s.Mol_Zmatrix = m;
      f.step(failed_spherical, s.Mol_Spherical, [&] { murv::Zmatrix_to_Spherical(m, &s.Mol_Spherical); });
      f.step(failed_fractional, s.Mol_Fractional, [&] { murv::Zmatrix_to_Fractional(m, cell, &s.Mol_Fractional); });
      f.step(failed_cartesian, s.Mol_Cartesian, [&] { murv::Zmatrix_to_Cartesian(m, &s.Mol_Cartesian); });
      break;
  }
  return f;
}

// The frame of molecule i's XYZ_Frame points: E (columns x, y, z) and its angles in degrees;
// false (with the reason) when there is no cell or the points give no orthonormal frame.
bool molecule_frame(Hadrixon_State& s, int32_t i, fio::Mat3f& e, Vec3f& angles, std::string& reason) {
  if (!s.Cell_Given) {
    reason = "No cell has been given: the XYZ_Frame points of the molecule cannot be placed";
    return false;
  }
  murv::Init_Err_Geom();
  murv::get_euler_from_fract(s.Xyz_P1(i), s.Xyz_P2(i), s.Xyz_P3(i), s.Cell.Cr_Orth_cel, angles[0], angles[1],
                             angles[2], &e, "D");
  if (!murv::err_geom.failed) return true;
  reason = std::string(murv::err_geom.text());
  return false;
}

void frame_listing(const Hadrixon_State& s, int32_t i, const fio::Mat3f& e, std::ostream& out) {
  put_line(out, "  Conversion of Fractional coordinates to internal coordinates given P1,P2,P3");
  put_line(out, "  z//P1-P3, x within the plane (P1-P3,P2-P3), y completes the direct frame ");
  put_line(out, "");
  put_line(out, " => Euler Matrix (get_euler_from_fract)                      "
                "Input Points                      Fractional to Cartesian");
  const fio::Mat3f& m = s.Cell.Cr_Orth_cel;
  const std::array<Vec3f, 3> points{s.Xyz_P1(i), s.Xyz_P2(i), s.Xyz_P3(i)};
  for (int32_t k = 1; k <= 3; ++k)
    put(out, "(10x,3f10.5,10x,3f10.5,10x,3f10.5)", e(k, 1), e(k, 2), e(k, 3), points[std::size_t(k - 1)], m(k, 1),
        m(k, 2), m(k, 3));
}

// The molecule placed at P3 in its frame. With Euler angles the stored angles are shifted so
// that the matrix built from them is the frame itself.
void place_molecule(const Hadrixon_State& s, Molecule_Record& m, int32_t i, const Vec3f& a) {
  const bool euler = m.angle_type(1) == 'E';
  m.orientation = euler ? Vec3f{a[0] - 90.0f, a[1], a[2] + 90.0f} : a;
  m.centre = s.Xyz_P3(i);
  m.in_crystal = true;
  murv::Euler_Rotation_Matrix(m.angle_type.view(), m.orientation[0], m.orientation[1], m.orientation[2],
                              m.euler_matrix);
  m.euler_matrix_set = true;
}

void molecule_with_frame(Hadrixon_State& s, int32_t i, const Io& io) {
  Molecule_Record& m = s.Molecules(i);
  put_line(io.out, "");
  put(io.out, "(a,i2)", " => INPUT MOLECULE #", i);
  fio::Mat3f e;
  Vec3f angles{};
  std::string reason;
  if (!molecule_frame(s, i, e, angles, reason)) {
    error_report(i, reason, io);
    return;
  }
  frame_listing(s, i, e, io.out);
  place_molecule(s, m, i, angles);
  murv::Print_Molecule(m, io.out);
  const Failures f = convert_all_forms(s, m);
  s.Conversion_Failure = f.code;
  if (f.code != conversion_ok) error_report(i, f.message, io);
  put_line(io.out, "");
  put(io.out, "(a,i2)", " => OUTPUT MOLECULE #", i);
  for (const auto& [record, code] : {std::pair{&s.Mol_Spherical, failed_spherical},
                                     std::pair{&s.Mol_Fractional, failed_fractional},
                                     std::pair{&s.Mol_Cartesian, failed_cartesian},
                                     std::pair{&s.Mol_Zmatrix, failed_zmatrix}})
    if (f.code != code && record->atom_count >= 1) murv::Print_Molecule(*record, io.out);
  Write_Rigid_Body(s, s.Conversion_Failure, io.out);
}

// Without a frame: listed as fractional (with a cell) or as a Z-matrix (without one); a failed
// conversion is reported and its empty record is not listed.
void molecule_without_frame(Hadrixon_State& s, int32_t i, const Io& io) {
  Molecule_Record& m = s.Molecules(i);
  fio::write_list(io.con, " => No XYZ_Frame instruction has been given for molecule #", i);
  Failures f;
  std::vector<const Molecule_Record*> listed;
  if (s.Cell_Given) {
    fio::write_list(io.con, " => Transformation to Z-matrix of molecule #", i);
    f.step(failed_cartesian, s.Mol_Cartesian, [&] { murv::Fractional_to_Cartesian(m, s.Cell, &s.Mol_Cartesian); });
    f.step(failed_zmatrix, s.Mol_Zmatrix, [&] { murv::Fractional_to_Zmatrix(m, s.Cell, &s.Mol_Zmatrix); });
    s.Mol_Fractional = m;
    listed = {&s.Mol_Fractional, &s.Mol_Cartesian, &s.Mol_Zmatrix};
  } else {
    fio::write_list(io.con, " => Transformation from Z-matrix to cartesian of molecule #", i);
    s.Mol_Zmatrix = m;
    f.step(failed_spherical, s.Mol_Spherical, [&] { murv::Zmatrix_to_Spherical(m, &s.Mol_Spherical); });
    f.step(failed_cartesian, s.Mol_Cartesian, [&] { murv::Zmatrix_to_Cartesian(m, &s.Mol_Cartesian); });
    listed = {&m, &s.Mol_Spherical, &s.Mol_Cartesian};
  }
  if (f.code != conversion_ok) error_report(i, f.message, io);
  for (const Molecule_Record* r : listed)
    if (r->atom_count >= 1) murv::Print_Molecule(*r, io.out);
}

void Molecules_To_Rigid_Bodies(Hadrixon_State& s, const Io& io) {
  if (s.Cell_Given) murv::write_crystal_cell(s.Cell, io.out);
  for (int32_t i = 1; i <= s.N_Molecules; ++i) {
    if (s.Xyz_Given(i))
      molecule_with_frame(s, i, io);
    else
      molecule_without_frame(s, i, io);
  }
}

// ==== Program ================================================================================

void summary(const Hadrixon_State& s, std::ostream& con) {
  heading_lines(con);
  put(con, "(a,i2)", " => Number of molecules read: ", s.N_Molecules);
  for (int32_t i = 1; i <= s.N_Molecules; ++i) {
    const Molecule_Record& m = s.molecules_[std::size_t(i - 1)];
    put(con, "(a,i2,a,a)", "        Name of molecule #", i, ": ", m.name.trim());
    put(con, "(a,a)", "        Type of coordinates : ", m.coordinate_type);
  }
}

// ==== Checking the molecule blocks before they are read =====================================

// Whether a word reads whole as a number (Fortran's D exponent taken as E; "NaN" and "Inf"
// read too, for the check of their value), and its value.
bool word_value(std::string word, double& v) {
  for (char& c : word)
    if (c == 'D' || c == 'd') c = 'E';
  const char* begin = word.c_str();
  char* end = nullptr;
  v = std::strtod(begin, &end);
  return end != begin && *end == '\0';
}

std::vector<std::string> words_of(std::string_view line) {
  std::vector<std::string> w;
  std::string word;
  for (char ch : std::string(line) + " ")
    if (ch == ' ' || ch == '\t' || ch == ',') {
      if (!word.empty()) w.push_back(word);
      word.clear();
    } else {
      word += ch;
    }
  return w;
}

// The molecule blocks that the run will read, checked against the file's lines before the
// reader sizes its arrays and takes the numbers: an atom count beyond the lines that follow,
// and a word of an atom line that is no number (which the reader would take as a missing
// value, so a typing error would move the atom silently), stop the run naming the file and
// the line. Anything else is left to the reader and its own messages.
class BlockCheck {
 public:
  BlockCheck(const Hadrixon_State& s, std::ostream& con) : name_(s.Input_File_Name.trim()), con_(con) {}

  // The 0-based indexes of the atom lines of the block that the reader found from line index
  // `start` on (the first line beginning with MOLE), as many as the block has atoms; fewer when
  // the file ends first.
  std::vector<std::size_t> atom_lines(std::size_t start, int32_t atoms) {
    std::vector<std::size_t> found;
    for (pos_ = start; pos_ < lines_.size(); ++pos_)
      if (fio::upper(fio::adjustl(lines_[pos_])).starts_with("MOLE")) break;
    if (pos_ >= lines_.size()) return found;
    if (fio::upper(fio::adjustl(lines_[pos_])).starts_with("MOLEX")) skip_placement();
    std::string line;
    for (int32_t a = 1; a <= atoms && next_data(line); ++a) {
      found.push_back(pos_);
      const std::vector<std::string> w = words_of(line);
      if (!w.empty() && fio::upper(w.back()).starts_with("VARY") && !next_data(line)) break;
    }
    return found;
  }
  const std::vector<std::string>& lines() const { return lines_; }

  // The lines of the input file, which is then rewound for the reading proper.
  bool run(fio::LineReader& file) {
    for (std::string l; file.next(l);) lines_.push_back(l);
    file.rewind();
    for (pos_ = 0; pos_ < lines_.size(); ++pos_) {
      const std::string low = murv::l_case(scan_line(lines_[pos_]));
      const std::size_t values = low.starts_with("xyz_frame") ? 9 : low.starts_with("cel") ? 4 : 0;
      if (values > 0 && !sane_words(words_of(low.substr(std::min(values, low.size()))), 0)) return false;
    }
    int32_t blocks = 0;
    for (pos_ = 0; pos_ < lines_.size() && blocks < max_molecules; ++pos_) {
      const std::string head = fio::upper(fio::trim(fio::adjustl(lines_[pos_])));
      if (!head.starts_with("MOLE") || lines_[pos_].find_first_not_of(' ') != 0) continue;
      ++blocks;
      if (!block(head)) return false;
    }
    return true;
  }

 private:
  std::string name_;
  std::ostream& con_;
  std::vector<std::string> lines_;
  std::size_t pos_ = 0;  // index of the line looked at

  bool fail(std::size_t index, const std::string& what) {
    put_line(con_, " => " + what + ": line " + std::to_string(index + 1) + " of " + name_);
    put_line(con_, " => No molecule is converted: mend the file and run again");
    return false;
  }

  // Every word from `from` on that reads as a number is finite as the single-precision real
  // it is read into (1e40 is not); else the run stops at the line.
  bool sane_words(const std::vector<std::string>& w, std::size_t from) {
    for (std::size_t k = from; k < w.size(); ++k) {
      double v = 0.0;
      if (!word_value(w[k], v)) continue;
      if (std::abs(v) > double(std::numeric_limits<float>::max())) v = std::numeric_limits<double>::infinity();
      if (const std::string why = murv::number_fault("a number of the line", v); !why.empty()) {
        put_line(con_, murv::file_line_refusal(name_, int64_t(pos_ + 1), why));
        put_line(con_, " => No molecule is converted: mend the file and run again");
        return false;
      }
    }
    return true;
  }

  // The next line that is not a comment line, with its comment removed; false at the end.
  bool next_data(std::string& line) {
    while (++pos_ < lines_.size()) {
      if (fio::adjustl(lines_[pos_]).starts_with('!')) continue;
      line = lines_[pos_];
      if (const std::size_t c = line.find('!'); c != std::string::npos) line.resize(c);
      return true;
    }
    return false;
  }

  bool block(const std::string& head) {
    const std::vector<std::string> w = words_of(head.substr(0, head.find('!')));
    int32_t n = 0;
    if (w.size() != 4 || !fio::read_list(w[1], n).ok() || n < 1) return true;  // the reader says why
    const std::size_t mole_line = pos_;
    if (std::size_t(n) > lines_.size() - pos_ - 1)
      return fail(mole_line, "The molecule block announces " + std::to_string(n) + " atoms, more than the " +
                                 std::to_string(lines_.size() - pos_ - 1) + " lines after it");
    std::string line;
    if (head.starts_with("MOLEX")) skip_placement();
    for (int32_t a = 1; a <= n; ++a) {
      if (!next_data(line)) return true;
      std::vector<std::string> aw = words_of(line);
      bool codes = false;
      for (std::size_t k = 2; k < aw.size(); ++k) {
        if (fio::upper(aw[k]).starts_with("VARY")) {
          codes = true;
          break;
        }
        if (double v = 0.0; !word_value(aw[k], v))
          return fail(pos_, "The atom line holds \"" + aw[k] + "\" where a number is expected");
      }
      if (!sane_words(aw, 2)) return false;
      if (codes && !next_data(line)) return true;
    }
    return true;
  }

  // The position line, its codes line and the lines of the TLS tensors it names.
  void skip_placement() {
    std::string line;
    if (!next_data(line)) return;
    const std::vector<std::string> w = words_of(line);
    const std::string tls = w.size() == 8 ? fio::upper(w[7]) : std::string();
    int32_t more = 1;
    for (std::size_t k = 0; k < 3 && k < tls.size(); ++k) more += tls[k] == "TLS"[k] ? 2 : 0;
    for (int32_t k = 0; k < more; ++k)
      if (!next_data(line)) return;
  }
};

// ==== Atoms that coincide ===================================================================

// Atoms of one molecule closer than this (angstrom) stand at one place: a rigid group built on
// them has no orientation (its frame would divide by a zero length and fill the output with
// NaN). A shorter bond than this exists in no molecule.
constexpr double coincidence_distance = 0.01;
// The same test on fractional coordinates when the file gives no cell.
constexpr double coincidence_fraction = 1.0e-5;

// The atom positions of a molecule in its own coordinate form, in angstrom in the cell's
// Cartesian frame (fractional coordinates without a cell stay fractional); empty when the
// form cannot be converted (the conversion itself reports that later).
std::vector<std::array<double, 3>> atom_places(const Hadrixon_State& s, const Molecule_Record& m) {
  Molecule_Record cartesian;
  const Molecule_Record* from = &m;
  const char type = m.coordinate_type(1);
  if (type == 'S' || type == 'Z') {
    Molecule_Record copy = m;
    murv::Init_Err_Molec();
    if (type == 'S')
      murv::Spherical_to_Cartesian(copy, &cartesian);
    else
      murv::Zmatrix_to_Cartesian(copy, &cartesian);
    const bool failed = murv::err_molec.failed;
    murv::Init_Err_Molec();
    if (failed) return {};
    from = &cartesian;
  }
  std::vector<std::array<double, 3>> places;
  for (int32_t i = 1; i <= from->atom_count; ++i) {
    const Vec3f c = from->coords(i);
    const std::array<double, 3> x{c[0], c[1], c[2]};
    std::array<double, 3> p = x;
    if (type == 'F' && s.Cell_Given)
      for (int32_t k = 1; k <= 3; ++k)
        p[std::size_t(k - 1)] = double(s.Cell.Cr_Orth_cel(k, 1)) * x[0] + double(s.Cell.Cr_Orth_cel(k, 2)) * x[1] +
                                double(s.Cell.Cr_Orth_cel(k, 3)) * x[2];
    places.push_back(p);
  }
  return places;
}

bool coincide(const std::array<double, 3>& a, const std::array<double, 3>& b, bool fractional) {
  if (fractional)
    return std::abs(a[0] - b[0]) < coincidence_fraction && std::abs(a[1] - b[1]) < coincidence_fraction &&
           std::abs(a[2] - b[2]) < coincidence_fraction;
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]) < coincidence_distance;
}

// The first atom b (0-based) that coincides with an atom a before it, with the first such a;
// false when all stand apart. The atoms are put in a grid of cells as wide as the test's
// distance, so that each is compared only with those of the neighbouring cells (a large
// molecule is checked in linear time).
bool first_coincidence(const std::vector<std::array<double, 3>>& places, bool fractional, std::size_t& a,
                       std::size_t& b) {
  const double width = fractional ? coincidence_fraction : coincidence_distance;
  using Cell = std::array<int64_t, 3>;
  // A place far beyond any molecule (1e30) keeps a cell index that its neighbours' indices
  // cannot carry past the 64-bit range.
  const auto index = [&](double v) { return int64_t(std::clamp(std::floor(v / width), -4.0e18, 4.0e18)); };
  const auto cell_of = [&](const std::array<double, 3>& p) { return Cell{index(p[0]), index(p[1]), index(p[2])}; };
  std::map<Cell, std::vector<std::size_t>> grid;
  for (b = 0; b < places.size(); ++b) {
    if (!std::isfinite(places[b][0]) || !std::isfinite(places[b][1]) || !std::isfinite(places[b][2])) continue;
    const Cell c = cell_of(places[b]);
    bool found = false;
    a = b;
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dz = -1; dz <= 1; ++dz) {
          const auto near = grid.find(Cell{c[0] + dx, c[1] + dy, c[2] + dz});
          if (near == grid.end()) continue;
          for (const std::size_t k : near->second)
            if (k < a && coincide(places[k], places[b], fractional)) {
              a = k;
              found = true;
            }
        }
    if (found) return true;
    grid[c].push_back(b);
  }
  return false;
}

// An atom as a refusal names it: its label (its number when it has none) and its line, or
// the blank line it was read from.
struct AtomWords {
  std::string line;  // "line 4", or "atom #4" when its line is not known
  bool blank = false;
  std::string label;
};
AtomWords atom_words(const Molecule_Record& m, int32_t atom, const std::vector<std::size_t>& lines,
                     const std::vector<std::string>& text) {
  const std::size_t k = std::size_t(atom - 1);
  AtomWords w;
  w.line = k < lines.size() ? "line " + std::to_string(lines[k] + 1) : "atom #" + std::to_string(atom);
  w.blank = k < lines.size() && fio::trim(text[lines[k]]).empty();
  w.label = m.atom_labels(atom).trim();
  if (w.label.empty()) w.label = "#" + std::to_string(atom);
  return w;
}

// Two atoms of a molecule that stand at one place stop the run, naming both and their lines.
bool atoms_apart(Hadrixon_State& s, BlockCheck& check, std::ostream& con) {
  const std::string file = s.Input_File_Name.trim();
  for (int32_t i = 1; i <= s.N_Molecules; ++i) {
    const Molecule_Record& m = s.Molecules(i);
    const bool fractional = m.coordinate_type(1) == 'F' && !s.Cell_Given;
    std::size_t a = 0, b = 0;
    if (!first_coincidence(atom_places(s, m), fractional, a, b)) continue;
    const std::vector<std::size_t> lines = check.atom_lines(s.Block_Start(i), m.atom_count);
    const AtomWords one = atom_words(m, int32_t(a + 1), lines, check.lines());
    const AtomWords two = atom_words(m, int32_t(b + 1), lines, check.lines());
    const std::string reason =
        (two.blank ? "The blank line (read as an atom at 0 0 0)" : "Atom " + two.label) + " stands at the place of " +
        (one.blank ? "the blank " + one.line : "atom " + one.label + " of " + one.line) + " (molecule " + m.name.trim() +
        ": a rigid group needs distinct atoms): " + two.line + " of " + file;
    put_line(con, " => " + reason);
    put_line(con, " => No molecule is converted: mend the file and run again");
    return false;
  }
  return true;
}

constexpr std::string_view no_molecule = " => No molecule is loaded!... program interrupted!";

// Reads the input and writes the output; the exit status.
int32_t convert_file(Hadrixon_State& s, std::ostream& con) {
  const std::string input = s.Input_File_Name.trim(), output = s.Output_File_Name.trim();
  fio::LineReader file;
  if (!file.open(input)) {
    // The name's control bytes are shown visibly: a terminal would act on them.
    put_line(con, fio::visible_name(" => The input file " + input + " cannot be opened"));
    // A name that stands says what it is or the system's reason, as the open found it.
    if (const std::string cause = file.failure_cause(); !cause.empty()) put_line(con, fio::visible_name(" => " + cause));
    return 1;
  }
  // An output that is the input itself (water.tpcr named as the input) would replace it.
  if (const fio::Status st = fio::check_run_files({input}, {output}); !st.ok()) {
    put_line(con, " => " + st.message);
    return 1;
  }
  fio::AtomicFile out;
  if (const fio::Status st = out.open(output); !st.ok()) {
    put_line(con, " => The output file " + output + " cannot be created: " + st.message);
    return 1;
  }
  BlockCheck check(s, con);
  if (!check.run(file)) return 1;
  read_molecules(s, file, con);
  read_cell(s, file, con);
  if (s.N_Molecules == 0) {
    fio::write_list(con, no_molecule);
    return 1;
  }
  if (!atoms_apart(s, check, con)) return 1;
  if (!s.Cell_Given) put_line(con, " => No cell given! ... program interrupted!");
  heading_lines(out.stream());
  put_line(out.stream(), "  Information about the unit cell and reference frames: ");
  summary(s, con);
  Molecules_To_Rigid_Bodies(s, Io{con, out.stream()});
  if (const fio::Status st = out.commit(); !st.ok()) {
    put_line(con, " => The output file " + output + " cannot be written: " + st.message);
    return 1;
  }
  put_line(con, " => Program finished ... see output file: " + output);
  return 0;
}

int32_t Rigid_Body_Conversion_Main(std::span<const std::string> args, std::ostream& con, std::istream& in,
                                   Hadrixon_State& s) {
  murv::reset_all();
  s.reset();
  file_names(s, args, con, in);
  if (s.Names_Error) {
    fio::write_list(con, no_molecule);
    return 1;
  }
  return convert_file(s, con);
}

int32_t Rigid_Body_Conversion_Main(std::span<const std::string> args, std::ostream& con, std::istream& in) {
  Hadrixon_State s;
  return Rigid_Body_Conversion_Main(args, con, in, s);
}

}  // namespace hadrixon
