// Calculated powder profiles written as CIF: the observed and calculated intensities of the
// loop that carries _pd_calc_intensity_total and the reflections of the loop that carries
// _refln_d_spacing, one pattern a call (a file of several patterns is stepped through). The
// reading is line-based: first words, loop headers and blank-separated rows, no general CIF
// parsing.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/pattern_io/profiles.h"
#include "classic_plot/pattern_io/readers.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/utilities/pattern_formulas.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "runtime/edit.h"
#include "runtime/fstr.h"
#include "runtime/list.h"

namespace tvm {

namespace it = kit::items;

namespace {

Tavimore_params& P() { return tavimore_params(); }

bool starts(const std::string& line, const char* text) { return line.rfind(text, 0) == 0; }

// The next line, left-adjusted, judged; false on a read error. ier -1 at the end.
bool get_line(std::string& line, const char* what) {
  fio::LineReader& in = unit1();
  if (!in.next(line)) {
    reading::set_ier(fio::iostat::end_of_file);
    line.clear();
  } else {
    if (line.size() > 256) line.resize(256);
    line = fio::trim(fio::adjustl(line));
    reading::set_ier(0);
  }
  gestion_des_erreurs(reading::file_name(), std::string_view(what));
  return P().Lecture_ok;
}
bool at_end() { return P().ier < 0; }

std::string first_word(const std::string& line) { return line.substr(0, line.find_first_of(" \t")); }

// The value of an item: the rest of its line, or the whole next line.
bool item_value(const std::string& line, const std::string& word, std::string& value, const char* what) {
  value = fio::trim(fio::adjustl(line.substr(word.size())));
  if (!value.empty()) return true;
  return get_line(value, what);
}

// A value in quotes is the text between them (the writer quotes an identifier that would not
// read bare, "'sub b/pbso4n'"); any other value as it stands.
std::string unquoted(std::string value) {
  value = fio::trim(value);
  if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// Steps back until the line "loop_" has been read again; false (with the message) when the
// start of the file comes first.
bool back_to_loop() {
  fio::LineReader& in = unit1();
  std::string line;
  while (in.line_number() > 1) {
    in.backspace();
    in.backspace();
    if (!in.next(line)) break;
    if (starts(fio::adjustl(line), "loop_")) return true;
  }
  reading::refuse("! No \"loop_\" opens the data loop of the CIF file !", " => ! No \"loop_\" in the CIF file !");
  return false;
}

// The blank-separated fields of a row, each cut to 16 characters.
std::vector<std::string> fields(const std::string& row, std::size_t n) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (out.size() < n) {
    while (i < row.size() && (row[i] == ' ' || row[i] == '\t')) ++i;
    if (i >= row.size()) break;
    std::size_t j = i;
    while (j < row.size() && row[j] != ' ' && row[j] != '\t') ++j;
    out.push_back(row.substr(i, std::min<std::size_t>(j - i, 16)));
    i = j;
  }
  out.resize(n);
  return out;
}

// A column's number (from 1) read as a real: 0 when the loop has no such column or the
// field is no number; a value with its uncertainty in parentheses reads up to "(".
float number(const std::vector<std::string>& f, int32_t column, bool with_esd = false) {
  if (column < 1 || static_cast<std::size_t>(column) > f.size()) return 0.0f;
  std::string text = f[static_cast<std::size_t>(column - 1)];
  if (with_esd)
    if (const std::size_t open = text.find('('); open != std::string::npos) text.resize(open);
  float v = 0;
  return reading::read_number(text, v) ? v : 0.0f;
}

// 2theta in degrees from sin(theta); 180 where no angle has that sine.
float two_theta_of(float sine) {
  if (sine * sine >= 1.0f) return 180.0f;
  return 2.0f * std::asin(sine) * 57.29577951f;
}

void profile_loop() {
  Tavimore_params& p = P();
  if (p.multi_pattern) ++p.multi_pat;
  if (!back_to_loop()) return;
  int32_t column = 0, x = 0, d = 0, calc = 0, obs = 0;
  std::string line;
  while (true) {
    if (!get_line(line, "Error reading CIF file")) return;
    if (at_end() || !starts(line, "_pd_")) break;
    ++column;
    if (starts(line, "_pd_proc_2theta_corrected") || starts(line, "_pd_meas_time_of_flight") ||
        starts(line, "_pd_proc_energy_incident"))
      x = column;
    if (starts(line, "_pd_proc_d_spacing")) d = column;
    if (starts(line, "_pd_calc_intensity_total")) calc = column;
    if (starts(line, "_pd_proc_intensity_total") || starts(line, "_pd_meas_intensity_total")) obs = column;
  }
  if (!at_end()) unit1().backspace();
  // A profile given in d-spacings only has them for its X.
  if (x == 0) x = d;
  int32_t n = 0;
  while (true) {
    if (!get_line(line, "Error reading X, Yobs and Ycalc data in CIF file")) return;
    if (at_end() || starts(line, "_pd_proc_number_of_points") || starts(line, "_pd_meas_number_of_points")) break;
    if (line.empty()) {
      if (n > 0) break;
      continue;
    }
    const std::vector<std::string> f = fields(line, static_cast<std::size_t>(column));
    if (std::any_of(f.begin(), f.end(), [](const std::string& s) { return s == "."; })) continue;
    if (n == p.MaxPoints) return reading::too_many_points(n + 1);
    ++n;
    // Energies are given in eV; the program shows them in keV, as a profile file holds them.
    p.X(n, 1) = p.X(n, 2) = p.X(n, 3) = p.data_energy ? number(f, x) / 1000.0f : number(f, x);
    if (d > 0 && p.tmp_X.allocated() && n <= p.tmp_X.extent(1)) p.tmp_X(n) = number(f, d);
    p.Y(n, 1) = number(f, obs, true);
    p.Y(n, 2) = number(f, calc);
  }
  for (int32_t c = 1; c <= 3; ++c) p.nombre_de_points(c) = n;
  p.nombre_de_points(4) = 0;
}

void reflection_loop() {
  Tavimore_params& p = P();
  if (!back_to_loop()) return;
  int32_t column = 0, h = 0, k = 0, l = 0, d = 0, phase = 0, f2obs = 0, f2calc = 0, angle = 0;
  std::string line;
  while (true) {
    if (!get_line(line, "Error reading CIF file")) return;
    if (at_end() || !starts(line, "_")) break;
    ++column;
    const std::string name = first_word(line);
    if (name == "_refln_index_h") h = column;
    else if (name == "_refln_index_k") k = column;
    else if (name == "_refln_index_l") l = column;
    else if (name == "_refln_d_spacing") d = column;
    else if (name == "_pd_refln_phase_id") phase = column;
    else if (name == "_refln_F_squared_meas") f2obs = column;
    else if (name == "_refln_F_squared_calc") f2calc = column;
    else if (name == "_refln_phase_calc") angle = column;
  }
  if (!at_end()) unit1().backspace();
  const int32_t room = std::min(p.MaxPoints, p.H_ref.extent(1));
  int32_t n = 0, phases = 0;
  while (true) {
    if (!get_line(line, "Error reading reflections in CIF file")) return;
    if (at_end() || line.empty() || starts(line, "_reflns_number_total")) break;
    const std::vector<std::string> f = fields(line, static_cast<std::size_t>(column));
    const float dist = number(f, d);
    // No position without a d-spacing: no tic.
    if (std::fabs(dist) <= p.eps) continue;
    if (n == room) return reading::too_many_points(n + 1);
    ++n;
    Reflection& r = p.H_ref(n);
    const std::string hf = h > 0 ? f[static_cast<std::size_t>(h - 1)] : std::string("0");
    if (hf.find('.') == std::string::npos) {
      auto index = [&](int32_t c) { return static_cast<int32_t>(std::lround(number(f, c))); };
      r.hkl = "(" + fio::edit_i(index(h), 4) + fio::edit_i(index(k), 4) + fio::edit_i(index(l), 4) + ")";
    } else {
      r.hkl = "(" + fio::edit_f(number(f, h), 7, 2) + fio::edit_f(number(f, k), 7, 2) + fio::edit_f(number(f, l), 7, 2) +
              ")";
    }
    r.i_phase = phase > 0 ? static_cast<int32_t>(std::lround(number(f, phase))) : 1;
    r.F2_obs = number(f, f2obs);
    r.F2_calc = number(f, f2calc);
    r.F_phase = number(f, angle);
    if (p.data_tof || p.data_energy) {
      p.X(n, 4) = dist;
    } else {
      if (!p.wl) {
        p.info_box = it::message_box("Wavelength is missing in the CIF file.", "Tavimore message: CIF file:");
        p.Lecture_ok = false;
        return;
      }
      p.X(n, 4) = two_theta_of(p.longueur_d_onde(1) / (2.0f * dist));
    }
    phases = std::max(phases, r.i_phase);
  }
  p.nombre_de_points(4) = n;
  p.NPHASE = phases;
  // Without a detector angle in the file, an energy-dispersive profile's reflections have
  // no place on its scale: they are not shown, as those of time of flight until the pattern
  // is turned to d.
  if (p.data_tof) p.tmp_npts = n;
  if (p.data_tof || p.data_energy) p.nombre_de_points(4) = 0;
}

// Swaps the X values with the d-spacings kept aside.
void swap_with_d() {
  Tavimore_params& p = P();
  const int32_t n = std::min(p.nombre_de_points(1), p.tmp_X.allocated() ? p.tmp_X.extent(1) : 0);
  for (int32_t i = 1; i <= n; ++i) {
    std::swap(p.X(i, 1), p.tmp_X(i));
    p.X(i, 2) = p.X(i, 3) = p.X(i, 1);
  }
}

}  // namespace

void lecture_fichier_cif_profile_nb_pattern() {
  Tavimore_params& p = P();
  const std::string name = reading::file_name();
  close_unit1();
  if (!open_unit1(name)) {
    reading::refuse(with_unit1_failure("! ERROR OPENING THE " + name + " FILE !"), "");
    return;
  }
  p.multi_pat = 0;
  p.multi_NPAT = 0;
  p.Lecture_ok = true;
  std::string line;
  bool found = false;
  while (true) {
    if (!get_line(line, "Error reading CIF file")) return;
    if (at_end()) break;
    if (line.find("_pd_block_diffractogram_id ") != std::string::npos ||
        line == "_pd_block_diffractogram_id") {
      found = true;
      break;
    }
  }
  if (found) {
    while (true) {
      if (!get_line(line, "Error reading CIF file: _pd_block_diffractogram_id")) return;
      if (at_end()) {
        // The list of patterns runs to the end of the file: the count stands.
        p.info_box = it::message_box("! The CIF file ends in its list of patterns !", "Tavimore message: CIF file");
        break;
      }
      if (line.empty()) break;
      ++p.multi_NPAT;
    }
  }
  if (p.multi_NPAT > 1) {
    p.multi_pattern = true;
    p.index_prf = 1;
  } else {
    unit1().rewind();
  }
  p.Lecture_ok = true;
}

void lecture_fichier_cif_profile() {
  Tavimore_params& p = P();
  p.Lecture_ok = true;
  bool block = false;
  std::string line, value;
  while (true) {
    if (!get_line(line, "Error reading CIF file")) return;
    if (at_end()) break;
    if (line.empty()) continue;
    const std::string word = first_word(line);
    if (word == "_pd_block_id") {
      block = true;
      if (!item_value(line, word, value, "Error reading CIF file: _pd_block_id")) return;
      p.legend_main.text = unquoted(fio::adjustl(value));
    } else if (word == "_diffrn_radiation_wavelength") {
      if (!item_value(line, word, value, "Error reading CIF file: _diffrn_radiation_walength")) return;
      float lambda = 0;
      if (reading::read_number(first_word(value), lambda)) {
        for (int32_t i = 1; i <= std::min(4, p.longueur_d_onde.extent(1)); ++i) p.longueur_d_onde(i) = lambda;
        p.wl = true;
      }
    } else if (word == "_pd_proc_2theta_corrected") {
      p.data_2theta = true;
      p.data_tof = p.data_energy = false;
      p.legend_X.text = p.legend_2theta;
      p.X_space = 1;
    } else if (word == "_pd_meas_time_of_flight" || word == "_pd_proc_d_spacing") {
      p.data_tof = true;
      p.data_2theta = p.data_energy = false;
      p.legend_X.text = p.legend_tof;
      p.X_space = 1;
    } else if (word == "_pd_proc_energy_incident") {
      p.data_energy = true;
      p.data_2theta = p.data_tof = false;
      p.legend_X.text = p.legend_energy;
      p.X_space = 1;
    } else if (word == "_pd_calc_intensity_total") {
      profile_loop();
      if (!p.Lecture_ok) return;
    } else if (word == "_refln_d_spacing") {
      reflection_loop();
      if (!p.Lecture_ok) return;
      break;
    }
  }
  if (!block) {
    p.info_box = it::message_box("'_pd_block_id' not detected: No profile data included in the CIF file !!",
                                 "Tavimore message: CIF file");
    p.Lecture_ok = false;
    return;
  }
  if (p.nombre_de_points(1) >= 1) {
    p.zoom_Xmin = p.X(1, 1);
    p.zoom_Xmax = p.X(p.nombre_de_points(1), 1);
  }
  position_y3y4();
}

void passage_tof_d_cif() {
  Tavimore_params& p = P();
  swap_with_d();
  p.nombre_de_points(4) = p.tmp_npts;
  p.Npat = 4;
  p.data_file(4).title = "Bragg_position";
}

void passage_d_tof_cif() {
  Tavimore_params& p = P();
  swap_with_d();
  p.nombre_de_points(4) = 0;
  p.Npat = 3;
}

}  // namespace tvm
