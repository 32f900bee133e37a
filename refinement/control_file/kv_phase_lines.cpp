// The per-pattern lines of a phase: scale and profile lines with their codes, more scale
// factors, half widths (or extinction), the extra profile terms, the cell, the orientation and
// asymmetry, the time-of-flight shifts, the phase's own zero, the multi-axial orientation, the
// second wavelength's widths and the two shape terms; then the model lines, the further
// parameters, the metric and the special reflections of each pattern, and after the last
// pattern the propagation vectors and the chirality line.
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "murvlib/murv_kvectors.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/codes/kv_codewords.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_state.h"
#include "refinement/control_file/kv_phase_reader.h"
#include "refinement/control_file/kv_phase_reader_detail.h"
#include "runtime/line_reader.h"
#include "runtime/list.h"

namespace kv {

using phase_detail::abs_jbt;
using phase_detail::integrated;
using phase_detail::msg;
using phase_detail::slot_line;
using phase_detail::slot_pair;
using phase_detail::slot_run;

// Defined with the model lines.
bool read_phase_model_lines(int32_t p, int32_t n);

namespace phase_detail {

bool slot_line(int32_t p, int32_t n, std::initializer_list<int32_t> slots, bool codes, std::string_view tmpl) {
  auto& a = codes ? params().Phase_Codes : params().Phase_Values;
  fio::InTargets t;
  for (int32_t s : slots) t << a(p, s, n);
  std::vector<float> spare;
  const std::string full = tmpl.empty() ? std::string(slots.size(), 'f') : std::string(tmpl);
  spare.resize(full.size() > slots.size() ? full.size() - slots.size() : 0);
  for (float& x : spare) t << x;
  return pcr_typed_items(full, t);
}

bool slot_pair(int32_t p, int32_t n, std::initializer_list<int32_t> slots) {
  return slot_line(p, n, slots, false) && slot_line(p, n, slots, true);
}

bool slot_run(int32_t p, int32_t n, int32_t first, int32_t count) {
  auto& v = params().Phase_Values;
  auto& c = params().Phase_Codes;
  fio::InTargets tv, tc;
  for (int32_t s = first; s < first + count; ++s) tv << v(p, s, n), tc << c(p, s, n);
  const std::string tmpl(std::size_t(count), 'f');
  return pcr_typed_items(tmpl, tv) && pcr_typed_items(tmpl, tc);
}

}  // namespace phase_detail

namespace {

float& value(int32_t p, int32_t s, int32_t n) { return params().Phase_Values(p, s, n); }
float& code(int32_t p, int32_t s, int32_t n) { return params().Phase_Codes(p, s, n); }
void clear_slot(int32_t p, int32_t s, int32_t n) { value(p, s, n) = 0, code(p, s, n) = 0; }

// ---- scale and profile lines -------------------------------------------------------------------

// The largest size of a scale factor: the calculated counts grow with it, and their squares in
// the Chi2 leave single precision (3.4e38) long before a scale of 1e15 could fit any counts.
constexpr float Largest_Scale = 1.0e15f;

// The scale factors of slots, on the line just read: none above Largest_Scale in size.
bool scales_usable(int32_t p, int32_t n, std::initializer_list<int32_t> slots) {
  for (const int32_t s : slots) {
    const float v = value(p, s, n);
    if (std::fabs(v) <= Largest_Scale) continue;
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(v));
    pcr_error({msg(" => A scale factor of phase", p, 3) + msg(" in pattern", n, 3) + " is " + text +
               ": no scale above 1e15 in size gives calculated counts that fit"});
    return false;
  }
  return true;
}

bool read_scale_line(int32_t p, int32_t n) {
  Phase_Pattern_Controls& c = php(p, n);
  auto& v = params().Phase_Values;
  if (integrated(p, n)) {
    ph(p).Strain_Model = 0;
    if (ph(p).N_Domains != 0) return slot_pair(p, n, {1, 2, 3, 4, 5, 12});
    if (!pcr_typed_line("ffffffi", v(p, 1, n), v(p, 2, n), v(p, 3, n), v(p, 4, n), v(p, 5, n), v(p, 12, n),
                        c.Num_ScaleFact) ||
        !scales_usable(p, n, {1, 2, 3, 4, 5, 12}))
      return false;
    return slot_line(p, n, {1, 2, 3, 4, 5, 12}, true);
  }
  if (!pcr_typed_line("ffffffi", v(p, 1, n), v(p, 17, n), v(p, 2, n), v(p, 18, n), v(p, 19, n), v(p, 20, n),
                      ph(p).Strain_Model) ||
      !scales_usable(p, n, {PS_Scale}))
    return false;
  if (c.Npr < 4 || c.Npr == 7) {
    for (int32_t s = 17; s <= 20; ++s) code(p, s, n) = 0;
    value(p, PS_Shape1, n) = 0;
  }
  if (c.Npr == 5) value(p, PS_Shape1, n) = std::max(value(p, PS_Shape1, n), 1.0e-5f);
  if (!slot_line(p, n, {1, 17, 2, 18, 19, 20}, true)) return false;
  if (c.Npr < 4)
    for (int32_t s = 17; s <= 20; ++s) code(p, s, n) = 0;
  return true;
}

// The scale factors past the sixth, or the domain fractions past Dom5. The domain lines follow
// whenever the first line was read in the domain form, so in the single-crystal mode (Cry 4)
// too, whatever the phase's Irf: the writer puts them there for every integrated pattern.
bool read_more_scale_factors(int32_t p, int32_t n) {
  const int32_t nsf = php(p, n).Num_ScaleFact, nd = ph(p).N_Domains;
  if (!(nsf > 6 || (nd > 6 && integrated(p, n)))) return true;
  if (!slot_run(p, n, 20, 6)) return false;
  if (!(nsf > 12 || nd > 12)) return true;
  if (!slot_run(p, n, 26, 6)) return false;
  if (!(nsf > 18 || nd > 18)) return true;
  return slot_pair(p, n, {32, 33, 34, 36, 37, 38});
}

bool zero_widths(int32_t p, int32_t n) {
  float sum = 0;
  for (int32_t s : {3, 4, 5, 15, 16, 34, 51}) sum += std::fabs(value(p, s, n));
  return sum < 1.0e-6f;
}

// The size models whose lines the writer writes back: -14 to 22 (the harmonics 15 to 22 also
// negative) and 30. Any other value would be read with the harmonics lines of a model the
// writer does not know, and the saved file would not read.
bool size_model_known(int32_t p, int32_t m) {
  if ((m >= -22 && m <= 22) || m == 30) return true;
  pcr_error({msg(" => Size-Model of phase", p, 3) + msg(" is", m, 4) + ": -22 to 22 or 30 expected"});
  return false;
}

bool read_half_width_lines(int32_t p, int32_t n) {
  auto& v = params().Phase_Values;
  Phase_Controls& f = ph(p);
  if (integrated(p, n)) {
    f.Size_Model = 0;
    if (!pcr_typed_line("fffffffi", v(p, 13, n), v(p, 14, n), v(p, 15, n), v(p, 16, n), v(p, 17, n), v(p, 18, n),
                        v(p, 19, n), f.Ext_Model))
      return false;
    if (!slot_line(p, n, {13, 14, 15, 16, 17, 18, 19}, true)) return false;
    if (std::fabs(code(p, 13, n)) > 0.001f && f.Ext_Model == 0) f.Ext_Model = 1;
    return true;
  }
  if (!pcr_typed_line("fffffffi", v(p, 3, n), v(p, 4, n), v(p, 5, n), v(p, 15, n), v(p, 16, n), v(p, 34, n),
                      v(p, 51, n), f.Size_Model))
    return false;
  if (!size_model_known(p, f.Size_Model)) return false;
  if (zero_widths(p, n) && pat(n).Res == 0) {
    pcr_error({msg(phase_msg::Zero_Widths, p, 2) + std::string(phase_msg::Zero_Widths_End), phase_msg::Zero_Widths_Advice});
    return false;
  }
  return slot_line(p, n, {3, 4, 5, 15, 16, 34, 51}, true);
}

bool read_profile_block(int32_t p, int32_t n) {
  if (!read_scale_line(p, n) || !read_more_scale_factors(p, n)) return false;
  if (abs_jbt(p) == 2 && pat(n).Uni == 1) clear_slot(p, PS_Shape1, n);
  if (!read_half_width_lines(p, n)) return false;
  const int32_t npr = php(p, n).Npr;
  if (std::abs(php(p, n).Irf) != 4 && (npr == 11 || pat(n).Uni == 1)) return slot_run(p, n, 46, 5);
  return true;
}

// ---- cell, orientation and asymmetry ------------------------------------------------------------

// A reflection file whose second line gives "CELL:" a ... gamma far from the control file's
// cell (more than 4.0 summed) replaces it.
bool check_cell_from_file(int32_t p, int32_t n) {
  const fio::FStr<512>& name = php(p, n).Hkl_File_Name;
  if (abs_jbt(p) != 3 || name.blank()) return true;
  fio::LineReader in;
  if (!in.open(std::string(name.trimmed()))) {
    pcr_error({std::string(phase_msg::Open_File) + std::string(name.trimmed()) + std::string(phase_msg::Checking_Cell) +
               " (" + in.failure() + ")"});
    return false;
  }
  std::string first, second;
  if (!in.next(first) || !in.next(second)) return true;
  const std::size_t at = second.find("CELL:");
  if (at == std::string::npos) return true;
  float cell[6] = {};
  fio::InTargets t;
  for (float& x : cell) t << x;
  // A cell that does not read, or that is not finite, leaves the cell of the control file.
  if (!fio::read_list(std::string_view(second).substr(at + 5), t).ok()) return true;
  for (const float x : cell)
    if (!std::isfinite(x)) return true;
  float diff = 0;
  for (int32_t i = 0; i < 6; ++i) diff += std::fabs(cell[i] - value(p, PS_Cell_A + i, n));
  if (diff > 4.0f)
    for (int32_t i = 0; i < 6; ++i) value(p, PS_Cell_A + i, n) = cell[i];
  return true;
}

// line receives the number of the line of the six values (the cell is checked later).
bool read_cell_line(int32_t p, int32_t n, int32_t& line_number) {
  if (!slot_line(p, n, {6, 7, 8, 9, 10, 11}, false)) return false;
  line_number = murv::findfmt_line_number;
  const std::string_view line = pcr_last_line();
  if (const std::size_t hash = line.find('#'); hash != std::string_view::npos && n == 1)
    ph(p).Cell_Info = line.substr(hash);
  if (!check_cell_from_file(p, n)) return false;
  return slot_line(p, n, {6, 7, 8, 9, 10, 11}, true);
}

bool read_orientation_lines(int32_t p, int32_t n) {
  const int32_t npr = php(p, n).Npr;
  const bool tof = pat(n).Uni == 1;
  if (npr == 7) {
    if (!slot_pair(p, n, {12, 13, 14, 35, 36, 37, 41, 42})) return false;
    if (tof)
      for (int32_t s : {14, 35, 36, 37, 41, 42}) clear_slot(p, s, n);
  } else if (!slot_pair(p, n, {12, 13, 14, 35, 36, 37})) {
    return false;
  }
  if (tof && npr == 10) {
    if (!slot_line(p, n, {60, 61, 62, 63}, false, "ffffff") || !slot_line(p, n, {60, 61, 62, 63}, true, "ffffff"))
      return false;
  }
  if (php(p, n).Ph_Shift != 0 && !slot_pair(p, n, {95, 96, 97})) return false;
  return true;
}

bool read_multi_axial(int32_t p, int32_t n) {
  Phase_Pattern_Controls& c = php(p, n);
  const int32_t nor = pat(n).Nor;
  if (!pcr_typed_line("ii", c.naxes, c.N_Int_steps)) return false;
  if (c.N_Int_steps == 0 && nor == 3) c.N_Int_steps = 20;
  if (c.naxes > 5) {
    pcr_error({phase_msg::Po_Directions}, Pcr_First_Line_Error);
    return false;
  }
  for (int32_t d = 1; d <= c.naxes; ++d) {
    const int32_t r = 83 + 2 * d, fr = 84 + 2 * d;
    if (!pcr_typed_line("fffffff", c.PO_Axes(1, d), c.PO_Axes(2, d), c.PO_Axes(3, d), value(p, r, n), code(p, r, n),
                        value(p, fr, n), code(p, fr, n)))
      return false;
    if (value(p, r, n) < 1.0e-5f) value(p, r, n) = 1.0f;
  }
  if (c.naxes >= 1) code(p, 84 + 2 * c.naxes, n) = 0;
  return true;
}

bool read_cell_block(int32_t p, int32_t n, int32_t& cell_line) {
  if (!read_cell_line(p, n, cell_line)) return false;
  if (integrated(p, n)) {
    for (int32_t s = 6; s <= 11; ++s) code(p, s, n) = 0;
    if (!slot_run(p, n, 35, 5)) return false;
  } else {
    if (!read_orientation_lines(p, n)) return false;
    const int32_t nor = pat(n).Nor;
    if (nor == 1 && value(p, 12, n) < 1.0e-5f) value(p, 12, n) = 1.0f;
    if ((nor == 2 || nor == 3) && !read_multi_axial(p, n)) return false;
  }
  if (pat(n).Ratio_Negative_Flag != 0 && !slot_pair(p, n, {43, 44, 45})) return false;
  const int32_t npr = php(p, n).Npr;
  if (npr == 4 || npr > 7) {
    auto& v = params().Phase_Values;
    auto& c = params().Phase_Codes;
    return pcr_typed_line("ffff", v(p, 41, n), c(p, 41, n), v(p, 42, n), c(p, 42, n));
  }
  return true;
}

// ---- further parameters, metric, special reflections ------------------------------------------

bool read_further_parameters(int32_t p, int32_t n) {
  Phase_Controls& f = ph(p);
  if (f.Furth == 0 || abs_jbt(p) != 4) return true;
  for (int32_t i = 1; i <= f.Furth; ++i) {
    fio::FStr<9> name;
    if (!pcr_typed_line("9ff", name, value(p, PS_Further + i, n), code(p, PS_Further + i, n))) return false;
    f.Furth_Name(i) = name;
  }
  params().Last_Slot(p) = PS_Further + f.Furth;
  return true;
}

// Q(x, y, z) = A x^2 + B y^2 + C z^2 + D y z + E x z + F x y with the metric terms of slots 6-11.
float reciprocal_length2(int32_t p, int32_t n, float x, float y, float z) {
  const float A = value(p, 6, n), B = value(p, 7, n), C = value(p, 8, n);
  const float D = value(p, 9, n), E = value(p, 10, n), F = value(p, 11, n);
  return A * x * x + B * y * y + C * z * z + D * y * z + E * x * z + F * x * y;
}

void store_length(int32_t p, int32_t n, Vec<float, 4>& v) { v(4) = reciprocal_length2(p, n, v(1), v(2), v(3)); }
void store_length(int32_t p, int32_t n, Mat<float, 4, 5>& v, int32_t d) {
  v(4, d) = reciprocal_length2(p, n, v(1, d), v(2, d), v(3, d));
}

void store_direction_lengths(int32_t p, int32_t n) {
  Phase_Controls& f = ph(p);
  Phase_Pattern_Controls& c = php(p, n);
  store_length(p, n, c.Pref_Dir, 1);
  store_length(p, n, f.Strain_Axis);
  store_length(p, n, f.Size_Axis);
  store_length(p, n, f.Shift_Axis);
  const int32_t nor = pat(n).Nor;
  if (nor == 2 || nor == 3)
    for (int32_t d = 1; d <= c.naxes; ++d) store_length(p, n, c.PO_Axes, d);
}

bool read_pattern_lines(int32_t p, int32_t n) {
  int32_t cell_line = 0;
  if (!read_profile_block(p, n) || !read_cell_block(p, n, cell_line) || !read_phase_model_lines(p, n)) return false;
  if (!read_further_parameters(p, n)) return false;
  // A cell the metric refuses (a zero edge, angles that close no cell) is named on its line.
  if (!constrain_cell_line(p, n)) {
    pcr_name_line(cell_line);
    return false;
  }
  store_direction_lengths(p, n);
  Read_Special_Reflections(p, n);
  return pcr_ok();
}

// ---- propagation vectors and chirality ----------------------------------------------------------

bool read_propagation_vectors(int32_t p) {
  auto& v = params().Kvec_Values;
  auto& c = params().Kvec_Codes;
  for (int32_t i = 1; i <= ph(p).Nvk; ++i) {
    if (!pcr_typed_line("fff", v(p, i, 1), v(p, i, 2), v(p, i, 3))) return false;
    if (!pcr_typed_line("fff", c(p, i, 1), c(p, i, 2), c(p, i, 3))) return false;
  }
  return true;
}

// A vector not equivalent to its opposite asks for the chirality line, which is kept only
// when it holds "Chiral".
bool read_chirality(int32_t p) {
  Phase_Controls& f = ph(p);
  f.CHIRAL_FLAG = false;
  const std::string_view lattice = f.Phase_SpaceGroup.lattice_letter.trimmed();
  for (int32_t i = 1; i <= f.Nvk && !f.CHIRAL_FLAG; ++i) {
    const auto& v = params().Kvec_Values;
    if (!murv::K_Opposite_Equiv({v(p, i, 1), v(p, i, 2), v(p, i, 3)}, lattice)) f.CHIRAL_FLAG = true;
  }
  if (!f.CHIRAL_FLAG) return true;
  PcrLine line;
  if (!pcr_text_line(line)) {
    f.CHIRAL_FLAG = false;
    return true;
  }
  if (line.view().find("Chiral") == std::string_view::npos) {
    f.CHIRAL_FLAG = false;
    pcr_give_back();
    return true;
  }
  for (int32_t n = 1; n <= dims().npatt; ++n)
    if (!pcr_typed_line("ff", value(p, PS_Shift2, n), code(p, PS_Shift2, n))) return false;
  return true;
}

}  // namespace

void Read_Phase_Lines(int32_t p) {
  program().Codes_Decoded = false;
  for (int32_t n = 1; n <= dims().npatt; ++n)
    if (php(p, n).Contrib != 0 && !read_pattern_lines(p, n)) return;
  if (ph(p).Nvk != 0 && !read_propagation_vectors(p)) return;
  if (ph(p).Nvk > 0 && abs_jbt(p) == 1) {
    if (!read_chirality(p)) return;
    for (int32_t n = 1; n <= dims().npatt; ++n)
      if (php(p, n).Irf == 0) php(p, n).Irf = -1;
  }
}

}  // namespace kv
