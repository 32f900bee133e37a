// The calculated-profile files of three other refinement programs: Rietan's IGOR-style
// plot file, Zadero's four-column file and XND's plot file with its companion reflection
// file. All are constant-wavelength 2theta data; each ends with the X range and the tic rows.
#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/pattern_io/profiles.h"
#include "classic_plot/pattern_io/readers.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/utilities/pattern_formulas.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "runtime/format.h"
#include "runtime/fstr.h"
#include "runtime/line_reader.h"
#include "runtime/list.h"

namespace tvm {

namespace it = kit::items;

namespace {

constexpr int32_t max_phases = 16, max_regions = 100;

Tavimore_params& P() { return tavimore_params(); }

bool starts(const std::string& line, const char* text) { return line.rfind(text, 0) == 0; }

// The next line of the reader, judged; false on a read error. At the end of the file the
// line is empty and ier is -1.
bool get_line(fio::LineReader& in, std::string& line, std::size_t width, const char* what) {
  if (!in.next(line)) {
    reading::set_ier(fio::iostat::end_of_file);
    line.clear();
  } else {
    if (line.size() > width) line.resize(width);
    reading::set_ier(0);
  }
  gestion_des_erreurs(reading::file_name(), std::string_view(what));
  return P().Lecture_ok;
}
bool at_end() { return P().ier < 0; }

// Free values of a line; a value that does not read is a read error.
bool values(const std::string& line, std::vector<float>& v, const char* what) {
  std::fill(v.begin(), v.end(), 0.0f);
  fio::InTargets t;
  for (float& x : v) fio::add_target(t, x);
  const fio::Status s = fio::read_list(line, t);
  reading::set_ier(s.ok() || s.code < 0 ? 0 : s.code);
  gestion_des_erreurs(reading::file_name(), std::string_view(what));
  return P().Lecture_ok;
}

// The data of a 2theta profile are complete: kind, X range, tic rows.
void finish_2theta() {
  Tavimore_params& p = P();
  p.data_2theta = true;
  p.data_tof = p.data_energy = false;
  if (p.nombre_de_points(1) >= 1) {
    p.zoom_Xmin = p.X(1, 1);
    p.zoom_Xmax = p.X(p.nombre_de_points(1), 1);
  }
  position_y3y4();
}

void store_point(int32_t i, float x, float obs, float calc) {
  Tavimore_params& p = P();
  p.X(i, 1) = p.X(i, 2) = p.X(i, 3) = x;
  p.Y(i, 1) = obs;
  p.Y(i, 2) = calc;
}

// Reflection entries live in curve 4 and in H_ref: both bound them.
int32_t reflection_room() {
  const Tavimore_params& p = P();
  return std::min(p.MaxPoints, p.H_ref.extent(1));
}
void refuse_limit(const std::string& text) { reading::refuse(text, " => " + text); }

// The digit at a column (from 0) of a block line, or 0 when there is none.
int32_t digit_at(const std::string& line, std::size_t col) {
  return col < line.size() && line[col] >= '0' && line[col] <= '9' ? line[col] - '0' : 0;
}

}  // namespace

void lecture_fichier_rietan2000_pat() {
  Tavimore_params& p = P();
  fio::LineReader& in = unit1();
  p.NPHASE = 0;
  p.nombre_de_points(4) = 0;
  p.nombre_de_regions_exclues = 0;
  int32_t reflections = 0, indices = 0;
  std::string line;
  auto begin_line = [&](const char* what) {
    if (!get_line(in, line, 128, what)) return false;
    if (!starts(line, "BEGIN")) info_erroneous_format();
    return true;
  };
  // Each line of a block up to "END"; false at "END", at the end of the file or on an error.
  auto block_line = [&](const char* what) {
    return get_line(in, line, 128, what) && !at_end() && !starts(line, "END");
  };
  std::vector<float> v3(3);
  while (true) {
    if (!get_line(in, line, 128, "Error reading line !")) return;
    if (at_end()) break;  // the file ends where the data would: what was read stands
    if (starts(line, "WAVES/O twoth, yobs, ycal, delta, bg")) {
      if (!begin_line("Error reading \"WAVES/O twoth, yobs, ycal, delta, bg\" line !")) return;
      int32_t n = 0;
      while (block_line("Error reading line !")) {
        if (starts(fio::adjustl(line), "NaN NaN NaN NaN NaN")) continue;
        if (!values(line, v3, "Error readind X, Y, background values")) return;
        if (n >= p.MaxPoints) return reading::too_many_points(n + 1);
        ++n;
        store_point(n, v3[0], v3[1], v3[2]);
      }
      if (!p.Lecture_ok) return;
      for (int32_t c = 1; c <= 3; ++c) p.nombre_de_points(c) = n;
    } else if (starts(line, "WAVES/O xrefl, yrefl") || starts(line, "WAVES/O xppp")) {
      if (!begin_line("Error reading line !")) return;
      while (block_line("Error reading \"X_ref Ydiff\" line !")) {
      }
      if (!p.Lecture_ok) return;
    } else if (starts(line, "WAVES/O xphase_")) {
      if (p.NPHASE >= max_phases) return refuse_limit("! More than 16 phases: at most 16 can be read !");
      ++p.NPHASE;
      const int32_t phase = digit_at(line, 15);
      if (!begin_line("Error reading line !")) return;
      while (block_line("Error reading \"X_ref Ydiff\" line !")) {
        if (reflections >= reflection_room()) return refuse_limit("! Too many reflections for the store !");
        if (!values(line, v3, "Error reading \"X_ref Ydiff\" line !")) return;
        ++reflections;
        p.X(reflections, 4) = v3[0];
        p.H_ref(reflections).i_phase = phase;
      }
      if (!p.Lecture_ok) return;
      p.nombre_de_points(4) = reflections;
    } else if (starts(line, "WAVES/B/O h_")) {
      if (!begin_line("Error reading line !")) return;
      while (block_line("Error reading \"h k l\" line !")) {
        int32_t h = 0, k = 0, l = 0;
        const fio::Status s = fio::read(line, "(I3,I4,I4)", h, k, l);
        reading::set_ier(s.ok() || s.code < 0 ? 0 : s.code);
        gestion_des_erreurs(reading::file_name(), std::string_view("Error reading \"h k l\" line !"));
        if (!p.Lecture_ok) return;
        if (indices >= p.H_ref.extent(1)) continue;
        ++indices;
        p.H_ref(indices).hkl = hkl_label(h, k, l);
      }
      if (!p.Lecture_ok) return;
    } else if (starts(line, "WAVES Excrg")) {
      const int32_t k = digit_at(line, 11) > 0 ? digit_at(line, 11) : p.nombre_de_regions_exclues + 1;
      if (k > max_regions || p.nombre_de_regions_exclues >= max_regions)
        return refuse_limit("! More than 100 excluded regions !");
      p.nombre_de_regions_exclues = std::max(p.nombre_de_regions_exclues + 1, k);
      if (!begin_line("Error reading line !")) return;
      std::vector<float> v(2);
      if (!get_line(in, line, 128, "Error reading \"ALOW Ydiff\" line !") ||
          !values(line, v, "Error reading \"ALOW Ydiff\" line !"))
        return;
      p.ALOW(k) = v[0];
      if (!get_line(in, line, 128, "Error reading \"AHIGH Ydiff\" line !") ||
          !values(line, v, "Error reading \"AHIGH Ydiff\" line !"))
        return;
      p.AHIGH(k) = v[0];
      if (p.AHIGH(k) < p.ALOW(k)) std::swap(p.ALOW(k), p.AHIGH(k));
      // The block's own "END" closes it; the reading goes on with the next block.
      if (!get_line(in, line, 128, "Error reading line !")) return;
      if (!at_end() && !starts(line, "END")) in.backspace();
    } else if (starts(line, "X") || starts(line, "END")) {
      break;
    } else if (starts(line, "IGOR")) {
      continue;
    } else {
      p.Lecture_ok = false;
      return;
    }
  }
  p.Lecture_ok = true;
  finish_2theta();
}

void lecture_fichier_zadero_gra() {
  Tavimore_params& p = P();
  p.NPHASE = 1;
  const std::string name = reading::file_name();
  close_unit1();
  if (!open_unit1(name)) {
    reading::refuse(with_unit1_failure("! ERROR OPENING THE " + name + " FILE !"), "");
    return;
  }
  fio::LineReader& in = unit1();
  int32_t n = 0;
  std::vector<float> v(4);
  std::string line;
  while (true) {
    if (!get_line(in, line, 256, "Error reading \"X Yobs Ycalc ...\" line !")) return;
    if (at_end()) break;
    if (fio::len_trim(line) == 0) continue;
    if (n == p.MaxPoints) return reading::too_many_points(n + 1);
    if (!values(line, v, "Error reading \"X Yobs Ycalc ...\" line !")) return;
    ++n;
    store_point(n, v[0], v[1], v[2]);
    p.X(n, 4) = v[0];
    p.Y(n, 4) = v[3];
  }
  for (int32_t c = 1; c <= 4; ++c) p.nombre_de_points(c) = n;
  p.Lecture_ok = true;
  finish_2theta();
}

void read_xnd_hkl(const std::string& file) {
  Tavimore_params& p = P();
  fio::LineReader in;
  if (!in.open(file)) {
    const std::string reason = " (" + in.failure() + ")";
    reading::refuse("! The reflection file " + file + " cannot be read !" + reason,
                    " => ! The reflection file " + file + " cannot be read !" + reason);
    return;
  }
  std::string line;
  for (int i = 0; i < 2; ++i)
    if (!get_line(in, line, 256, "Error reading header of XND hkl file !")) return;
  int32_t n = 0, phases = 0;
  while (true) {
    if (!get_line(in, line, 256, "Error reading Bragg position !")) return;
    if (at_end()) break;
    if (fio::len_trim(line) == 0) continue;
    if (n >= reflection_room()) return refuse_limit("! Too many reflections for the store !");
    int32_t phase = 0, h = 0, k = 0, l = 0, wave = 0;
    float position = 0;
    auto field = [&](auto& target, const char* fmt, const char* what) {
      const fio::Status s = fio::read(line, fmt, target);
      reading::set_ier(s.ok() || s.code < 0 ? 0 : s.code);
      gestion_des_erreurs(reading::file_name(), std::string_view(what));
      return p.Lecture_ok;
    };
    if (!field(phase, "(6X,I1)", "Error reading phase index!")) return;
    {
      const fio::Status s = fio::read(line, "(8X,3I3)", h, k, l);
      reading::set_ier(s.ok() || s.code < 0 ? 0 : s.code);
      gestion_des_erreurs(reading::file_name(), std::string_view("Error reading h, k, l indices!"));
      if (!p.Lecture_ok) return;
    }
    if (!field(wave, "(19X,I1)", "Error reading wavelength index!")) return;
    if (!field(position, "(21X,F8.0)", "Error reading Bragg position !")) return;
    ++n;
    Reflection& r = p.H_ref(n);
    r.i_phase = phase + 1;
    r.i_wave = wave;
    r.hkl = hkl_label(h, k, l);
    p.X(n, 4) = position;
    phases = std::max(phases, r.i_phase);
  }
  p.nombre_de_points(4) = n;
  p.NPHASE = std::min(phases, max_phases);
  p.Lecture_ok = true;
}

void lecture_fichier_xnd() {
  Tavimore_params& p = P();
  p.NPHASE = 1;
  p.XND_hkl_exist = false;
  const std::string name = reading::file_name();
  std::string reflections;
  const std::string upper = macros_u_case(name);
  if (const std::size_t at = upper.rfind(".PLG"); at != std::string::npos && at >= name_start(upper)) {
    reflections = name.substr(0, at) + ".hkl";
    std::error_code ec;
    p.XND_hkl_exist = std::filesystem::exists(reflections, ec);
  }
  close_unit1();
  if (!open_unit1(name)) {
    reading::refuse(with_unit1_failure("! ERROR OPENING THE " + name + " FILE !"), "");
    return;
  }
  fio::LineReader& in = unit1();
  // Only data lines count as points: point 1 is the first data line, none is dropped.
  int32_t n = 0;
  bool first = true;
  std::vector<float> v(p.XND_hkl_exist ? 3 : 4);
  std::string line;
  while (true) {
    if (!get_line(in, line, 256, "Error reading \"X Yobs Ycalc ...\" line !")) return;
    if (at_end()) break;
    line = fio::adjustl(line);
    if (starts(line, "#")) {
      if (first) p.legend_main.text = fio::adjustl(line.substr(1));
      first = false;
      continue;
    }
    first = false;
    if (fio::len_trim(line) == 0) continue;
    if (n == p.MaxPoints) return reading::too_many_points(n + 1);
    if (!values(line, v, "Error reading \"X Yobs Ycalc ...\" line !")) return;
    ++n;
    store_point(n, v[0], v[1], v[2]);
    if (!p.XND_hkl_exist) {
      p.X(n, 4) = v[0];
      p.Y(n, 4) = v[3];
    }
  }
  close_unit1();
  for (int32_t c = 1; c <= 3; ++c) p.nombre_de_points(c) = n;
  p.Lecture_ok = true;
  if (!p.XND_hkl_exist) {
    p.nombre_de_points(4) = n;
  } else {
    read_xnd_hkl(reflections);
    if (!p.Lecture_ok) return;
  }
  finish_2theta();
}

}  // namespace tvm
