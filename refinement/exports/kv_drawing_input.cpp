// The input file of an outside structure-drawing program for a phase with Jvi 1 or 2, in
// place of its scene file: job code + phase + ".sch" on unit 18, in one of two layouts.
#include <array>
#include <string>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "refinement/exports/kv_scene_detail.h"
#include "refinement/exports/kv_scene_files.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"

namespace kv {

namespace {

constexpr int32_t Drawing_Kind = 15, Drawing_Unit = 18;

// The centring lines of a lattice letter; none for P or a letter latsym rejects.
std::vector<std::string_view> centring_lines(char letter) {
  switch (letter) {
    case 'A': return {"X, 1/2+Y, 1/2+Z    "};
    case 'B': return {"1/2+X, Y, 1/2+Z    "};
    case 'C': return {"1/2+X, 1/2+Y, Z    "};
    case 'I': return {"1/2+X, 1/2+Y, 1/2+Z"};
    case 'R': return {"1/3+X, 2/3+Y, 2/3+Z", "2/3+X, 1/3+Y, 1/3+Z"};
    case 'F': return {"X, 1/2+Y, 1/2+Z    ", "1/2+X, Y, 1/2+Z    ", "1/2+X, 1/2+Y, Z    "};
    default: return {};
  }
}

// The lattice letter latsym finds in the space-group text, blank when it rejects the text.
char lattice_letter(std::string_view group) {
  murv::latsym(group);
  if (murv::symmetry_error.failed) {
    murv::symmetry_error.clear();
    return ' ';
  }
  return murv::current_lattice.letter.view()[0];
}

// Element and number parts of a label for the second layout: split after the first
// character when the second is a digit, else after the second; a label without a digit
// there gets the number 1. Only the first four characters count.
std::array<std::string, 2> split_label(std::string_view label) {
  std::string l = scene::padded(label, 4);
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (digit(l[1])) return {l.substr(0, 1), l.substr(1, 3)};
  if (!digit(l[2])) l[2] = ' ', l[3] = '1';
  return {l.substr(0, 2), l.substr(2, 2)};
}

void cell_record(std::ostream& out, int32_t phase) {
  float c[6];
  scene::phase_cell(phase, c);
  fio::write(out, "(a,6f10.4)", "CELL ", c[0], c[1], c[2], c[3], c[4], c[5]);
}

void first_layout(std::ostream& out, int32_t phase, int32_t offset, char letter) {
  const Phase_Controls& f = ph(phase);
  fio::write(out, "(a,a70)", "TITL ", f.Phase_Name.view().substr(0, 70));
  fio::write(out, "(a,a)", "Remark: ", f.Spg_Symbol);
  cell_record(out, phase);
  // One statement for all atoms: without atoms it still writes one empty line.
  fio::OutItems items;
  std::vector<murv::Vec3f> xs;
  xs.reserve(std::size_t(f.Nat));
  for (int32_t j = 1; j <= f.Nat; ++j) {
    xs.push_back(scene::atom_position(offset + j));
    fio::add_item(items, "ATOM");
    fio::add_item(items, atom(offset + j).Atom_Label);
    for (float v : xs.back()) fio::add_item(items, v);
  }
  fio::write_items(out, fio::format("(a,1x,a,1x,3f10.5)"), items);
  for (int32_t k = 1; k <= f.Nsym; ++k) {
    const murv::Sym_Op& s = f.Phase_SpaceGroup.ops[std::size_t(k - 1)];
    const fio::Mat3i& R = s.rotation;
    fio::write(out, "(a,3(f12.6,3i4))", "SYMM ", s.translation[0], R(1, 1), R(1, 2), R(1, 3), s.translation[1],
               R(2, 1), R(2, 2), R(2, 3), s.translation[2], R(3, 1), R(3, 2), R(3, 3));
  }
  if (f.Cen == 2) fio::write(out, "(a)", "DUPL  1-X,1-Y,1-Z");
  for (std::string_view t : centring_lines(letter)) fio::write(out, "(a,a)", "DUPL ", t);
  for (std::string_view t : {"BOX    0.05  0.05  0.05", "ADD", "END"}) fio::write(out, "(a)", t);
}

void second_layout(std::ostream& out, int32_t phase, int32_t offset, char letter) {
  const Phase_Controls& f = ph(phase);
  fio::write(out, "(a,a70,3x,a)", "TITL ", f.Phase_Name.view().substr(0, 70), std::string(1, letter));
  cell_record(out, phase);
  fio::write(out, "(a,a)", "SPGR ", f.Spg_Symbol);
  for (std::string_view t : {"FORM 4", "VIEW 1 0 0", "XYZR  -0.2 1.2 -0.2 1.2 -0.20 1.20", "OCTA 90 10 2.1 0.1",
                             "TETR 109 10 1.7 0.36", "SHAD -1 ", "BZRR 3.25 !Put here the correct information",
                             "PARA 1 1 1 1 1 1 1 3.3", "END"})
    fio::write(out, "(a)", t);
  for (int32_t j = 1; j <= f.Nat; ++j) {
    const auto parts = split_label(atom(offset + j).Atom_Label.view());
    const murv::Vec3f x = scene::atom_position(offset + j);
    fio::write(out, "(a,1x,a,3f10.5)", parts[0], parts[1], x[0], x[1], x[2]);
  }
}

}  // namespace

void Write_Drawing_Input(int32_t phase) {
  Open_Run_File(Drawing_Kind, 1, phase);
  fio::Unit* u = run_unit(Drawing_Unit);
  if (Run_Failed() || u == nullptr) {
    Stop_Warning_Box(Run_Message(), 1);
    return;
  }
  int32_t offset = 0;
  for (int32_t q = 1; q < phase; ++q) offset += ph(q).Nat;
  const char letter = lattice_letter(ph(phase).Spg_Symbol.view());
  if (ph(phase).Jvi == 2) second_layout(u->out(), phase, offset, letter);
  else first_layout(u->out(), phase, offset, letter);
  front().Units.close(Drawing_Unit);
}

}  // namespace kv
