// The reflection-position generation: the allowed reflections of a space group and a cell
// between two 2theta limits, sorted by sin(theta)/lambda, written to gen_hkl.out and
// gen_hkl_out.txt in the current directory and shown in a window.
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <vector>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/processing/hkl_gen_module.h"
#include "classic_plot/processing/tvm_gen_hkl.h"
#include "classic_plot/processing/lsg_mod.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/utilities/output_files.h"
#include "kit/core/os.h"
#include "kit/front_items/drawing.h"
#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/murv_reflections_utilities.h"
#include "runtime/edit.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/input_file.h"

namespace tvm {

using namespace dlg;

// Asks for a cell, a wavelength, two 2theta limits and a space group, then generates the
// reflections between the limits, writes them to two lists and shows the first one in a window.
// hkl_generation runs the steps in order, and a step that fails ends the run. The steps hand their
// values on through the one static record returned here, so the next dialog opens with what the
// last run stored. The group must be stored before the cell is constrained, and the reflection
// count before the list headers are built.
Hkl_gen_module& hkl_gen_module() {
  static Hkl_gen_module m;
  return m;
}

namespace {

// Used in two ways: the lowest accepted cell length, angle or wavelength, and the bound below
// which a 2theta limit is replaced by its default.
constexpr float smallest_value = 1.0e-6f;
constexpr float cu_ka1 = 1.540598f;

// Crystal-system ranges of the group numbers.
constexpr int32_t first_monoclinic = 3, first_orthorhombic = 16, first_tetragonal = 75, first_trigonal = 143,
                  first_cubic = 195;

// Entry k of the drop-down list: "  k. symbol".
std::string list_entry(int32_t k) {
  // k counts from 1 and the stored symbols from 0. take_group splits this text at its first ".",
  // so the number has to stay in front of the dot.
  return fio::edit_i(k, 3) + ". " + list_space_groups_module().list_space_groups[k - 1].trim();
}

// The dialog's items: title, six cell fields, wavelength, two limits, the group list.
void fill_items(DialogItems& items) {
  // The order of the items is a contract with field_of, list_item and read_parameters: a row
  // added, removed or moved here shifts the positions they read.
  const Hkl_gen_module& m = hkl_gen_module();
  static const char* const cell_labels[] = {"a (A):", "b (A):", "c (A):", "alpha (deg):", "beta (deg) :",
                                            "gamma (deg):"};
  items.clear();
  int32_t y = 10;
  auto row = [&](const std::string& text, const std::string& value) {
    items.push_back(label(text, 10, y, 90));
    items.push_back(field(value, 100, y, 120));
    y += 11;
  };
  row("TITLE :", m.hkl_title.trim());
  // One index runs over both arrays: 0 to 2 are the lengths, 3 to 5 the angles 0 to 2.
  for (int32_t i = 0; i < 6; ++i) row(cell_labels[i], fio::edit_f(i < 3 ? m.hkl_cell[i] : m.hkl_angles[i - 3], 10, 5));
  row("Enter wavelength (A):", fio::edit_f(m.hkl_wave, 10, 5));
  row("2Theta_min (deg):", value_text(m.hkl_2theta_min));
  row("2Theta_max (deg):", value_text(m.hkl_2theta_max));
  items.push_back(label("Space group:", 10, y, 90));
  DialogItem list = it::item(kind::drop_down, "", 100, y, 120);
  for (int32_t k = 1; k <= 230; ++k) list.list.push_back(list_entry(k));
  // Entries are added in group order, so the 1-based selection is the group number itself.
  list.number = m.hkl_spg_number;
  items.push_back(list);
  y += 22;
  items.push_back(button(kind::ok, 60, y, 40));
  items.push_back(button(kind::cancel, 140, y, 40));
}

// Item positions in the array (0-based): the field of row r is 2r + 1.
constexpr std::size_t field_of(int32_t row) { return static_cast<std::size_t>(2 * row + 1); }
// The ten rows (title, six cell values, wavelength, two limits) take items 0 to 19 and the label
// of the list takes 20.
constexpr std::size_t list_item = 21;

// Reads a real that must be at least 1e-6 into value.
bool read_positive(const DialogItem& item, float& value) {
  return read_real(item, value) && value >= smallest_value;
}

// Values are stored as they are read, and the first unusable one stops the reading; those before
// it stay in the record although false is returned.
bool read_parameters(DialogItems& items) {
  Hkl_gen_module& m = hkl_gen_module();
  m.hkl_title = fio::trim(items[field_of(0)].text);
  for (int32_t i = 0; i < 3; ++i)
    if (!read_positive(items[field_of(1 + i)], m.hkl_cell[i])) return false;
  for (int32_t i = 0; i < 3; ++i)
    if (!read_positive(items[field_of(4 + i)], m.hkl_angles[i])) return false;
  if (!read_positive(items[field_of(7)], m.hkl_wave)) return false;
  if (!read_real(items[field_of(8)], m.hkl_2theta_min)) return false;
  // A lower limit under 1e-6, negative ones included, becomes 0, and such an upper limit becomes
  // 180. Limits in the wrong order, such as 60 and 20, are not swapped but widened to 0 and 180;
  // equal limits are kept.
  if (m.hkl_2theta_min < smallest_value) m.hkl_2theta_min = 0.0f;
  if (!read_real(items[field_of(9)], m.hkl_2theta_max)) return false;
  if (m.hkl_2theta_max < smallest_value) m.hkl_2theta_max = 180.0f;
  if (m.hkl_2theta_max < m.hkl_2theta_min) m.hkl_2theta_max = 180.0f, m.hkl_2theta_min = 0.0f;
  return true;
}

// The chosen list entry: its number before the first ".", its symbol after it.
void take_group(const DialogItem& list) {
  Hkl_gen_module& m = hkl_gen_module();
  // A selection outside 1 to 230 falls back to group 1.
  const int32_t k = list.number >= 1 && list.number <= 230 ? list.number : 1;
  const std::string entry = list.list.empty() ? list_entry(k) : list.list[static_cast<std::size_t>(k - 1)];
  const std::size_t dot = entry.find('.');
  int32_t number = k;
  // If the number cannot be read, the group number stored earlier stays. The symbol keeps the
  // blank that follows the dot.
  if (fio::read_list(entry.substr(0, dot), number).ok()) m.hkl_spg_number = number;
  m.hkl_spg_symbol = entry.substr(dot + 1);
}

// r.s is sin(theta)/lambda, so by Bragg's law the spacing d is 1/(2s): s = 0.25 gives d = 2
// angstroms.
std::string reflection_line(int32_t i, const murv::Hkl_Reflect& r, float tth) {
  return fio::line("(i6,1x,3i4,i6,6x,f8.5,4x,f8.5,8x,f7.3)", i, r.h[0], r.h[1], r.h[2], r.mult, r.s, 0.5f / r.s, tth);
}

// Lines 1 to 13 of both files, with `lead` (" " or "!") first.
std::vector<std::string> header_lines(char lead) {
  const Hkl_gen_module& m = hkl_gen_module();
  const std::string l(1, lead);
  return {l + "HKL list generation:",
          l + "-------------------",
          l,
          l + "Title:       " + m.hkl_title.str(),
          fio::line("(a,f10.5)", l + "Wavelength:  ", m.hkl_wave),
          fio::line("(a,f10.5)", l + "2theta_min:  ", m.hkl_2theta_min),
          fio::line("(a,f10.5)", l + "2theta_max:  ", m.hkl_2theta_max),
          l + "Space group: " + m.hkl_spg_symbol.str(),
          fio::line("(a,3f10.5)", l + "Cell parameters: ", m.hkl_cell[0], m.hkl_cell[1], m.hkl_cell[2]),
          fio::line("(a,3f10.5)", l + "Cell angles:     ", m.hkl_angles[0], m.hkl_angles[1], m.hkl_angles[2]),
          l,
          fio::line("(a,i6)", l + "> Number of reflexions: ", m.hkl_nref),
          l};
}

// The last line gets its line end too, so reading the file back gives the same lines with no empty
// one added.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + '\n';
  return out;
}

// The two files; false (with the message) when one cannot be written.
bool write_lists(const std::vector<murv::Hkl_Reflect>& refl, const std::vector<int32_t>& order) {
  Hkl_gen_module& m = hkl_gen_module();
  std::vector<std::string> out = header_lines(' '), txt = header_lines('!');
  out.push_back("          h   k   l   mult     stl(A-1)    d_hkl(A)    2theta(deg)");
  out.push_back(" ");
  txt.push_back("!         2theta(deg)    h   k   l");
  txt.push_back("!");
  for (int32_t i = 1; i <= m.hkl_nref; ++i) {
    // order holds positions counted from 1 while both vectors count from 0, hence the two
    // subtractions: an order value of 1 means refl[0].
    const murv::Hkl_Reflect& r = refl[static_cast<std::size_t>(order[static_cast<std::size_t>(i - 1)] - 1)];
    float tth = 0;
    calcul_2theta(r.s, m.hkl_wave, tth);
    out.push_back(reflection_line(i, r, tth));
    txt.push_back(fio::line("(f7.3,3x,a,3i4,a)", tth, "(", r.h[0], r.h[1], r.h[2], ")"));
  }
  // Neither list is written when one would go over a loaded file.
  if (output_refused(m.hkl_file_out.trim()) || output_refused(m.hkl_file_txt.trim())) return false;
  for (const auto& [name, lines] : {std::pair{m.hkl_file_out.trim(), &out}, std::pair{m.hkl_file_txt.trim(), &txt}}) {
    if (const fio::Status st = fio::write_file_atomic(name, joined(*lines)); !st.ok()) {
      tavimore_params().info_box = it::message_box(
          "! The file " + name + " cannot be written ! (" + fio::failure_reason(st) + ")", "Tavimore message:");
      // When the second file fails, the first is already on disk and stays there.
      return false;
    }
  }
  return true;
}

// The file in a new window at 0.5, 0.05 (0.45 x 0.45), marked text copied by drag_proc.
void show_list() {
  Hkl_gen_module& m = hkl_gen_module();
  const int32_t icon = it::load_icon("tavimore_icon");
  m.hkl_window = it::open_text_window("HKL list: " + m.hkl_file_out.trim(), 0.5, 0.05, 0.45, 0.45,
                                      it::text_window_style, it::select_font("courier new", 8), icon);
  // The text is read back from the file just written, so this must follow a successful
  // write_lists.
  for (const std::string& line : text_file_lines(m.hkl_file_out.trim())) it::append_line(m.hkl_window, line);
  register_drag_proc(m.hkl_window);
}

}  // namespace

void init_hkl_generation_parameters() {
  Hkl_gen_module& m = hkl_gen_module();
  const Tavimore_params& p = tavimore_params();
  for (int32_t i = 0; i < 3; ++i) {
    m.hkl_cell[i] = p.unit_cell.param[i];
    m.hkl_angles[i] = p.unit_cell.param[3 + i];
  }
  // A wavelength of at least 0.1 already in the record is kept; otherwise the program's Ka1 is
  // taken, and the constant only if that is below 0.1 too.
  if (m.hkl_wave < 0.1f) m.hkl_wave = p.wave_cu_Ka.Ka1 >= 0.1f ? p.wave_cu_Ka.Ka1 : cu_ka1;
  m.hkl_2theta_min = 0.0f;
  m.hkl_2theta_max = 180.0f;
  m.hkl_title = "";
  m.hkl_initialised = true;
}

void get_hkl_generation_parameters(int32_t& ok) {
  Hkl_gen_module& m = hkl_gen_module();
  // Lengths and angles below 0.1, such as unset zeros, are replaced before the dialog opens, so it
  // starts from a usable 10 angstrom, 90 degree cell.
  for (float& v : m.hkl_cell)
    if (v < 0.1f) v = 10.0f;
  for (float& v : m.hkl_angles)
    if (v < 0.1f) v = 90.0f;
  if (m.hkl_spg_number == 0) m.hkl_spg_number = 1;
  ok = 0;
  DialogItems items;
  Dialog d{items, fill_items, "Enter HKL generation parameters:", 240};
  const int32_t button_kind = open_dialog(d);
  // Rows 1 to 6 are the cell fields; a blank one ends the entry with ok still 0. The title, row 0,
  // may be blank.
  for (int32_t r = 1; r <= 6; ++r)
    if (fio::trim(items[field_of(r)].text).empty()) return;
  // The button is tested first, so after Cancel no dialog value reaches the record.
  if (button_kind != kind::ok || !read_parameters(items)) return;
  ok = 1;
  take_group(items[list_item]);
  Tavimore_params& p = tavimore_params();
  for (int32_t i = 0; i < 3; ++i) {
    p.unit_cell.param[i] = m.hkl_cell[i];
    p.unit_cell.param[3 + i] = m.hkl_angles[i];
  }
}

void verif_cell_parameters() {
  Hkl_gen_module& m = hkl_gen_module();
  auto& c = m.hkl_cell;
  auto& a = m.hkl_angles;
  const int32_t n = m.hkl_spg_number;
  // The tests run from the highest group numbers down, so each branch needs only its lower bound.
  // Group 225 with lengths 5, 6, 7 becomes 5, 5, 5 with right angles.
  if (n >= first_cubic) {
    c[1] = c[2] = c[0];
    a = {90.0f, 90.0f, 90.0f};
  } else if (n >= first_trigonal) {
    // Covers 143 to 194, thus the hexagonal groups as well: lengths 3, 4, 5 become 3, 3, 5 with
    // gamma 120.
    c[1] = c[0];
    a = {90.0f, 90.0f, 120.0f};
  } else if (n >= first_tetragonal) {
    c[1] = c[0];
    a = {90.0f, 90.0f, 90.0f};
  } else if (n >= first_orthorhombic) {
    a = {90.0f, 90.0f, 90.0f};
  } else if (n >= first_monoclinic) {
    // Only beta stays free, which means b is the unique axis. Groups 1 and 2 reach no branch and
    // keep their cell as entered.
    a[0] = a[2] = 90.0f;
  }
}

void calcul_2theta(float s, float lambda, float& tth) {
  const float x = lambda * s;
  // No angle has a sine above 1, and at exactly 1 the root below would be a zero divisor; both
  // cases give 180.
  if (x * x >= 1.0f) {
    tth = 180.0f;
    return;
  }
  const float root = std::sqrt(1.0f - x * x);
  // The arcsine of x written as an arctangent. With lambda = 2 and s = 0.25, x is 0.5, theta 30
  // degrees and tth 60.
  const float angle = std::atan(x / root);
  tth = static_cast<float>(2.0 * static_cast<double>(angle) * (180.0 / std::numbers::pi));
}

void hkl_generation() {
  Hkl_gen_module& m = hkl_gen_module();
  Tavimore_params& p = tavimore_params();
  // Done on the first run only: the initialisation resets the title and the limits, so repeating
  // it would lose the previous entries.
  if (!m.hkl_initialised) {
    init_hkl_generation_parameters();
    definition_space_groups();
  }
  int32_t ok = 0;
  get_hkl_generation_parameters(ok);
  if (ok == 0) return;
  verif_cell_parameters();
  constexpr double half_angle = std::numbers::pi / 360.0;
  // The factor pi/360 turns 2theta in degrees into theta in radians. An upper limit of 60 at 2
  // angstroms gives 0.5 / 2 = 0.25; 180 gives 1/lambda, the largest value Bragg's law allows.
  m.hkl_stl_min = std::sin(static_cast<float>(static_cast<double>(m.hkl_2theta_min) * half_angle)) / m.hkl_wave;
  m.hkl_stl_max = std::sin(static_cast<float>(static_cast<double>(m.hkl_2theta_max) * half_angle)) / m.hkl_wave;

  // A cell or a group the library refuses is reported, and no list is written from a
  // record it left incomplete.
  murv::Crystal_Cell cell;
  // The error record is shared, so it is cleared first; otherwise a failure left by an earlier
  // call would be taken for this one.
  murv::crystal_metrics_state.crys_error.clear();
  murv::set_crystal_cell({m.hkl_cell[0], m.hkl_cell[1], m.hkl_cell[2]},
                         {m.hkl_angles[0], m.hkl_angles[1], m.hkl_angles[2]}, cell);
  if (murv::crystal_metrics_state.crys_error.failed) {
    p.info_box = it::message_box(std::string(murv::crystal_metrics_state.crys_error.text()), "Tavimore message:");
    return;
  }
  murv::symmetry_error.clear();
  murv::Set_SpaceGroup(m.hkl_spg_symbol.view(), m.hkl_spg);
  if (murv::symmetry_error.failed) {
    p.info_box = it::message_box(std::string(murv::symmetry_error.text()), "Tavimore message:");
    return;
  }
  // n first sizes the vector, with at least one element, and after hkl_gen is taken as the number
  // of reflections.
  int32_t n = std::max(murv::get_maxnumref(m.hkl_stl_max, cell.Vol_cel, m.hkl_stl_min), 1);
  std::vector<murv::Hkl_Reflect> refl(static_cast<std::size_t>(n));
  murv::hkl_gen(cell, m.hkl_spg, true, m.hkl_stl_min, m.hkl_stl_max, n, refl);
  m.hkl_nref = n;
  std::vector<float> s(refl.size());
  for (std::size_t i = 0; i < refl.size(); ++i) s[i] = refl[i].s;
  std::vector<int32_t> order(refl.size());
  // The reflections stay where they are; only order is arranged by s, and write_lists goes through
  // it. As 2theta grows with s, the lists rise in 2theta.
  murv::sort_r(s, n, order);

  const std::string dir = fio::os::current_directory();
  p.data_directory = dir + kit::os::separator();
  m.hkl_file_out = dir + kit::os::separator() + "gen_hkl.out";
  m.hkl_file_txt = dir + kit::os::separator() + "gen_hkl_out.txt";
  // write_lists has already told the user why, so nothing more is shown.
  if (!write_lists(refl, order)) return;
  show_list();
  p.info_box = it::message_box("hkl list stored in the " + m.hkl_file_out.trim() + " and " + m.hkl_file_txt.trim() +
                                   " file",
                               "Tavimore message:");
}

std::vector<std::string> text_file_lines(const std::string& path) {
  std::vector<std::string> lines;
  fio::InputFile in(path, std::ios::binary);
  for (std::string l; std::getline(in, l);) {
    // Binary mode can leave the carriage return of a CR LF line end in place; removing it here
    // gives the same lines for both kinds of file. Empty lines are kept.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

}  // namespace tvm
