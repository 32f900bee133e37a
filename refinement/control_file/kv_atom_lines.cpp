// Atom lines: the choice of form on the writer's side, the nuclear form and the multiple-cell
// lines written, the label tests of the rigid-body classes, and the helpers both sides share
// (layer factors, comments, plausibility warnings).
#include <cmath>
#include <cstdlib>
#include <string>

#include "refinement/control_file/kv_atom_lines.h"
#include "refinement/control_file/kv_atom_lines_detail.h"
#include "refinement/run/kv_run.h"
#include "runtime/list.h"

namespace kv {

namespace atom_lines {

// Read_Atom_Lines clears Run_Units_Set, so a phase just read is written back unscaled. Once it is
// set, a z of 0.25 on layer axis 3 with Cell_Patt(3) 20 in pattern 1 is written as 5.0.
float layer_factor(int32_t phase, int32_t k) {
  const Phase_Controls& f = ph(phase);
  if (!f.Run_Units_Set || f.Layer_Axis != k) return 1.0f;
  return php(phase, 1).Cell_Patt(k);
}

std::size_t take_comment(int32_t a, std::string_view line) {
  const std::size_t h = line.find('#');
  if (h != std::string_view::npos) atom(a).Atom_Info = line.substr(h);
  return h;
}

// Only a message goes out: no error code is set here, so the reader carries on with the value as
// given.
void warn(std::string_view first, int32_t a, std::string_view closing) {
  std::string text(first);
  text += atom(a).Atom_Label.view();
  text += closing;
  Write_Message_Line(text);
}

void warn_coordinates(int32_t a, std::string_view word) {
  const std::string first = std::string(" Warning!!, Fractional ") + std::string(word) + " of atom ";
  for (int32_t k = 1; k <= 3; ++k)
    if (std::fabs(xl(a, k)) > 1.2f) warn(first, a, " exceeds 1.2!");
}

void warn_biso(int32_t a, float threshold) {
  if (xl(a, AS_Biso) < threshold) warn(" Warning!!, Isotropic temperature factor of atom ", a, " is strongly negative !");
}

// The forms differ in what they let pass: nuclear and ordinary magnetic atoms come with -1, mixed
// and multi-vector ones with 0, so an occupation of -0.5 is reported only for the latter two.
void warn_occupancy(int32_t a, float threshold) {
  if (xl(a, AS_Occ) < threshold) warn(" Warning!!, Occupation factor of atom ", a, " is negative !");
}

void warn_betas(int32_t a, int32_t lo, int32_t hi) {
  for (int32_t k = lo; k <= hi; ++k)
    if (std::fabs(xl(a, k)) > 0.5f) warn(" Warning!!, Some anisotropic Beta of atom ", a, " exceeds 0.5!");
}

// Slot 12 is not held against the limit. The callers skip the test when Jbt is negative.
void warn_moments(int32_t a) {
  for (int32_t k = 6; k <= 11; ++k)
    if (std::fabs(xl(a, k)) > 14.0f) warn(" Warning!!, Some magnetic moment component of atom ", a, " exceeds 14 muB!");
}

namespace {

// ---- nuclear form ---------------------------------------------------------------------------------

void write_nuclear_atom(PcrOutput& out, int32_t phase, int32_t a) {
  const Atom_Record& r = atom(a);
  out.put("(a6,1x,a4,2x,4f9.5,f10.5,3i4,i5,2x,a)", r.Atom_Label, r.Typ, xl(a, 1) * layer_factor(phase, 1),
          xl(a, 2) * layer_factor(phase, 2), xl(a, 3) * layer_factor(phase, 3), xl(a, AS_Biso), xl(a, AS_Occ), r.In,
          r.Fin, r.N_t, r.Spc, comment_text(a));
  // The 13 blanks match the label, type and gaps above (6 + 1 + 4 + 2), and the widths 9 and 10
  // repeat, so each code stands under its value.
  out.put("(13x,4f9.2,f10.2)", code_of(a, 1), code_of(a, 2), code_of(a, 3), code_of(a, 4), code_of(a, 5));
  // N_t -2 marks betas the file does not give: the reader reads none for it.
  if (r.N_t == 2) {
    out.put("(4x,5f9.5,f10.5)", xl(a, 13), xl(a, 14), xl(a, 15), xl(a, 16), xl(a, 17), xl(a, 18));
    out.put("(4x,5f9.2,f10.2)", code_of(a, 13), code_of(a, 14), code_of(a, 15), code_of(a, 16), code_of(a, 17),
            code_of(a, 18));
  }
  if (std::abs(r.N_t) == 4 || std::abs(r.N_t) == 5) write_form_factor_lines(out, a, FfForm::Nuclear);
}

void write_nuclear_atoms(PcrOutput& out, int32_t phase, int32_t first, int32_t nat) {
  out.put("(2a)", "!Atom   Typ       X        Y        Z     Biso", "       Occ     In Fin N_t Spc /Codes");
  if (codes().Aniso_Class(phase) != 0)
    out.put("(2a)", "!    beta11   beta22   beta33   beta12", "   beta13   beta23  /Codes");
  for (int32_t i = 1; i <= nat; ++i) write_nuclear_atom(out, phase, first + i);
}

// ---- multiple cell ----------------------------------------------------------------------------------

void write_multiple_cell(PcrOutput& out, int32_t phase) {
  const Phase_Controls& f = ph(phase);
  out.put("(a)", "! Multiple Cell Transformation (origin in old cell)");
  if (f.Jdi == 2) out.put("(a)", "! IT convention : (a',b',c') = (a, b, c) . M ");
  else out.put("(a)", "! Transpose of IT convention : (a',b',c')t = M . (a, b, c)t  ");
  for (int32_t i = 1; i <= 3; ++i)
    out.put("(3f6.1,f9.4)", f.Trans_Matrix(i, 1), f.Trans_Matrix(i, 2), f.Trans_Matrix(i, 3), f.Trans_Origin(i));
}

}  // namespace

}  // namespace atom_lines

// ---- the writer's dispatch ------------------------------------------------------------------------

void write_atom_lines(PcrOutput& out, int32_t phase) {
  using namespace atom_lines;
  const Phase_Controls& f = ph(phase);
  const int32_t jbt = std::abs(f.Jbt);
  if (jbt == 3 || (jbt == 2 && f.Nat == 0)) return;
  // The atoms of the phase are numbered first + 1 to first + Nat in the store shared by all
  // phases.
  const int32_t first = atom_offset(phase);
  if (f.Nat > 0) {
    // This choice must stay the same as in Read_Atom_Lines, or the file written would be read back
    // in another form. |Jbt| 1, 10 and 15 end in the last branch.
    if (jbt == 0 || jbt == 2 || jbt == 6) write_nuclear_atoms(out, phase, first, f.Nat);
    else if (jbt == 4) write_rigid_atoms(out, phase, first, f.Nat);
    else write_magnetic_atoms(out, phase, first, f.Nat);
  }
  // The modes come before the cell lines because the reader takes them in that order; neither
  // depends on the phase having atoms.
  if (jbt == 6) write_symmetry_modes(out, phase);
  if (std::abs(f.Jdi) == 2) write_multiple_cell(out, phase);
}

// ---- label tests ------------------------------------------------------------------------------------

bool Species_Has_No_Digit(std::string_view text) {
  // A zero does not count as a digit here, so "C0" passes, as does a blank text.
  const std::size_t n = fio::len_trim(text);
  for (std::size_t i = 0; i < n; ++i)
    if (text[i] >= '1' && text[i] <= '9') return false;
  return true;
}

bool Species_Index_Is_One(std::string_view text) {
  const std::size_t n = fio::len_trim(text);
  auto digit = [&](std::size_t i) { return i < n && text[i] >= '1' && text[i] <= '9'; };
  std::size_t from;
  if (digit(1)) from = 1;
  else if (digit(2)) from = 2;
  else return false;
  int32_t value = 0;
  // All that follows is read as one number: "C1" and "Fe1" give 1 and true, "C12" gives 12 and
  // false. A failed read is false as well.
  const fio::Status st = fio::read_list(text.substr(from, n - from), value);
  return st.ok() && value == 1;
}

RigidClass rigid_class(std::string_view label) {
  // This test must come first: Species_Index_Is_One is false for a label without digits too, which
  // would make it a Continuation. "1C" is a Continuation, since its digit stands first, where the
  // index is not looked for.
  if (Species_Has_No_Digit(label)) return RigidClass::Free;
  return Species_Index_Is_One(label) ? RigidClass::Group_Start : RigidClass::Continuation;
}

}  // namespace kv
