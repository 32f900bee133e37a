// Atom lines read: the choice of form by |Jbt|, the nuclear form with its warnings, the
// multiple-cell lines, the store and record limits, and the line helpers the forms share.
#include <cmath>
#include <cstdlib>
#include <string>

#include "murvlib/murv_string_utilities.h"
#include "refinement/control_file/kv_atom_lines.h"
#include "refinement/control_file/kv_atom_lines_detail.h"
#include "refinement/control_file/kv_pcr_lines.h"

namespace kv {

namespace atom_lines {

bool atom_fits(int32_t a) {
  // Read_Atom_Lines passes the number of the phase's last atom, so one call covers the whole phase
  // before any slot is written.
  if (a <= NATS) return true;
  pcr_limit_error("atoms of all phases", NATS);
  return false;
}

void add_reader_line(std::string_view text) {
  murv::Format_Error_Text& t = murv::findfmt_messages;
  if (t.nlines >= 5) return;
  // The line naming the line at fault stays the last one.
  const bool check_last = t.nlines > 0 && t.txt[t.nlines - 1].view().starts_with(" => Please check");
  // With two lines held, the second being the "Please check" one, that line moves to index 2, the
  // new text takes index 1 and nlines becomes 3.
  if (check_last) {
    t.txt[t.nlines] = t.txt[t.nlines - 1];
    t.txt[t.nlines - 1] = text;
  } else {
    t.txt[t.nlines] = text;
  }
  ++t.nlines;
}

bool read_codes(int32_t a, std::string_view tmpl, std::initializer_list<int32_t> slots) {
  fio::InTargets t;
  // The numbers of the line go to the slots in the order listed, not in rising order, so a caller
  // can send the seventh number to slot 12.
  for (int32_t k : slots) fio::add_target(t, xl_code(a, k));
  return pcr_typed_items(tmpl, t);
}

bool read_values(int32_t a, std::string_view tmpl, std::initializer_list<int32_t> slots) {
  fio::InTargets t;
  for (int32_t k : slots) fio::add_target(t, xl(a, k));
  return pcr_typed_items(tmpl, t);
}

bool read_run(int32_t a, std::string_view tmpl, int32_t lo, int32_t n, bool codes) {
  fio::InTargets t;
  // Both arms are references, so the target is the stored slot itself and not a copy. lo 13 with n
  // 6 fills slots 13 to 18.
  for (int32_t k = lo; k < lo + n; ++k) fio::add_target(t, codes ? xl_code(a, k) : xl(a, k));
  return pcr_typed_items(tmpl, t);
}

bool store_names(int32_t a, std::string_view label, std::string_view typ) {
  if (fio::len_trim(label) == 0 || fio::len_trim(typ) == 0) {
    pcr_error({" => An atom line needs its label and its type"});
    return false;
  }
  atom(a).Atom_Label = label;
  atom(a).Typ = typ;
  return true;
}

bool vector_number_fits(int32_t v) {
  // The number serves as an index into Vek_Used and Dvek_Used, so callers test it first.
  if (v >= 0 && v <= N_EQ) return true;
  pcr_limit_error("propagation-vector number of an atom", N_EQ);
  return false;
}

namespace {

// ---- nuclear form ---------------------------------------------------------------------------------

bool read_nuclear_atom(int32_t phase, int32_t a) {
  Atom_Record& r = atom(a);
  fio::FStr<6> label;
  fio::FStr<4> typ;
  if (!pcr_typed_line("64fffffiiii", label, typ, xl(a, 1), xl(a, 2), xl(a, 3), xl(a, 4), xl(a, 5), r.In, r.Fin,
                      r.N_t, r.Spc))
    return false;
  if (!store_names(a, label.view(), typ.view())) return false;
  take_comment(a, pcr_last_line());
  // With a layer axis a coordinate can be a length and not a fraction, so the limit would not
  // apply.
  if (ph(phase).Layer_Axis == 0) warn_coordinates(a, "coordidate");
  warn_biso(a, -1.0f);
  warn_occupancy(a, -1.0f);
  if (!read_run(a, "fffff", 1, 5, true)) return false;
  if (r.N_t == 2) {
    if (!read_run(a, "ffffff", 13, 6, false)) return false;
    warn_betas(a, 13, 18);
    if (!read_run(a, "ffffff", 13, 6, true)) return false;
  } else if (std::abs(r.N_t) == 4 || std::abs(r.N_t) == 5) {
    if (!read_form_factor_lines(phase, a, FfForm::Nuclear)) return false;
  }
  // Has to follow the last codes line, which would otherwise fill the slots again: the codes of a
  // |Jbt| 2 phase are read to get past them but end at 0.
  if (std::abs(ph(phase).Jbt) == 2)
    for (int32_t k = 1; k <= NAT_P; ++k) xl_code(a, k) = 0.0f;
  return true;
}

bool read_nuclear_atoms(int32_t phase, int32_t first, int32_t nat) {
  for (int32_t i = 1; i <= nat; ++i)
    if (!read_nuclear_atom(phase, first + i)) return false;
  return true;
}

// ---- multiple cell ----------------------------------------------------------------------------------

bool read_multiple_cell(int32_t phase) {
  Phase_Controls& f = ph(phase);
  // Set before the Jdi test, so that a phase without these lines has the unit matrix and a zero
  // origin, not those of an earlier read.
  for (int32_t i = 1; i <= 3; ++i) {
    for (int32_t j = 1; j <= 3; ++j) f.Trans_Matrix(i, j) = i == j ? 1.0f : 0.0f;
    f.Trans_Origin(i) = 0.0f;
  }
  if (std::abs(f.Jdi) != 2) return true;
  for (int32_t i = 1; i <= 3; ++i)
    if (!pcr_typed_line("ffff", f.Trans_Matrix(i, 1), f.Trans_Matrix(i, 2), f.Trans_Matrix(i, 3), f.Trans_Origin(i)))
      return false;
  return true;
}

}  // namespace

}  // namespace atom_lines

void Read_Atom_Lines(int32_t& phase, int32_t& atom_count) {
  using namespace atom_lines;
  Phase_Controls& f = ph(phase);
  // The values about to be read are in the file's unit; with the flag left on, layer_factor could
  // scale them when they are written.
  f.Run_Units_Set = false;
  const int32_t first = atom_offset(phase), jbt = std::abs(f.Jbt);
  if (atom_count > 0 && !atom_fits(first + atom_count)) return;
  bool ok = true;
  if (atom_count > 0) {
    if (jbt == 0 || jbt == 2 || jbt == 6) ok = read_nuclear_atoms(phase, first, atom_count);
    else if (jbt == 4) ok = read_rigid_atoms(phase, first, atom_count);
    else ok = read_magnetic_atoms(phase, first, atom_count);
  }
  // Each block starts where the one before it ended, so after a failure nothing more is read. The
  // caller learns of it through findfmt_error_code.
  if (ok && jbt == 6) ok = read_symmetry_modes(phase);
  if (ok) read_multiple_cell(phase);
}

}  // namespace kv
