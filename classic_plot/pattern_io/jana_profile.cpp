// The calculated profile of the Jana2000 and Jana2006 refinement programs: a header of
// integers (read twice, as the two generations need), the reflection block ended by " 999"
// and the profile block ended by "999.", whose point codes give the excluded regions.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/pattern_io/profiles.h"
#include "classic_plot/pattern_io/readers.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/utilities/pattern_formulas.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "runtime/format.h"
#include "runtime/fstr.h"
#include "runtime/list.h"

namespace tvm {

namespace it = kit::items;

namespace {

// The 19 header values are the 4 fixed ones plus one dimension for each of 15 phases, so raising
// max_phases means enlarging Header::v too. max_indices sizes the index array of a reflection
// line.
constexpr int32_t max_phases = 15, max_indices = 6, max_regions = 100;

Tavimore_params& P() { return tavimore_params(); }

// The profile form of the last Jana file read (5 or 6 columns), kept for the run.
bool& six_columns() { return P().jana_six_columns; }

// An end of file is stored as a negative ier, and callers test at_end() straight after a true
// return to turn it into an error.
bool get_line(std::string& line, const char* what) {
  fio::LineReader& in = unit1();
  if (!in.next(line)) {
    reading::set_ier(fio::iostat::end_of_file);
    line.clear();
  } else {
    // The widest reflection line, six indices and two wide wave groups, takes 24 + 5 + 4 + 90 =
    // 123 characters, so the cut at 128 keeps it whole.
    if (line.size() > 128) line.resize(128);
    reading::set_ier(0);
  }
  gestion_des_erreurs(reading::file_name(), std::string_view(what));
  return P().Lecture_ok;
}
bool at_end() { return P().ier < 0; }

// An explicit format error: the message box, and Lecture_ok false.
bool error(const std::string& what) {
  // The code is positive because a negative ier means end of file here.
  reading::set_ier(1);
  gestion_des_erreurs(reading::file_name(), std::string_view(what));
  return false;
}

// Runs of blanks and tabs count as one separator, but a comma does not separate: "1,2 3" gives two
// words.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// Only an optional sign followed by digits passes, so "12." is refused; v keeps its old value on a
// refusal.
bool integer(const std::string& w, int32_t& v) {
  if (w.empty()) return false;
  std::size_t i = w[0] == '-' || w[0] == '+' ? 1 : 0;
  if (i >= w.size()) return false;
  for (std::size_t k = i; k < w.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(w[k]))) return false;
  v = std::stoi(w);
  return true;
}

// One Header goes through both exams, so what the first one finds is still there during the
// second.
struct Header {
  std::array<int32_t, 19> v{};
  bool jana2006 = false, two_waves = false, wide = true;
  int32_t ndim = 3;
};

// One examination of the header (exam 1 or 2).
bool examine(Header& h, int exam) {
  Tavimore_params& p = P();
  const char* first = "Error reading first line of Jana PRF file !";
  std::string line;
  if (!get_line(line, first)) return false;
  if (at_end()) return error(first);
  if (fio::adjustl(line).rfind("Block", 0) == 0) {
    p.info_box = it::message_box(" ! Only the first data block of the Jana PRF file will be displayed  !",
                                 "Tavimore message: " + reading::file_name());
    if (!get_line(line, first)) return false;
    if (at_end()) return error(first);
  }
  const std::vector<std::string> w = words(line);
  // Two words are the least that fill v[0] and v[1], tested below; more than 19 would run past the
  // end of v.
  if (w.size() < 2 || w.size() > 19) return error(first);
  // From the left; a field that is no integer ends the parse, later values stay.
  for (std::size_t k = 0; k < w.size(); ++k)
    if (!integer(w[k], h.v[k])) break;
  p.X_space = 1;
  // Both flags can only be switched on: the second exam parses a later line, which must not undo
  // what the first one found.
  h.jana2006 = h.jana2006 || h.v[0] == 2;
  h.two_waves = h.two_waves || h.v[1] == 1;
  if (h.jana2006) {
    // Another value of v[2] leaves the data kind as it was, 2theta unless an earlier exam changed
    // it.
    switch (h.v[2]) {
      case 0: p.data_2theta = true, p.data_tof = p.data_energy = false; break;
      case 1: p.data_tof = true, p.data_2theta = p.data_energy = false; break;
      case 2: p.data_tof = true, p.data_2theta = p.data_energy = false, p.X_space = 3; break;
      case 3: p.data_energy = true, p.data_2theta = p.data_tof = false; break;
      default: break;
    }
    p.NPHASE = h.v[3];
    if (p.NPHASE <= 0) return error(first);
    if (p.NPHASE > max_phases) return error("Max. number of phases > 15 !");
    // The phase limit is tested first, so the index 3 + k stays within v. Two phases need at least
    // 6 words.
    if (static_cast<std::size_t>(4 + p.NPHASE) > w.size()) return error(first);
    // The largest dimension is kept because one read format serves the reflections of all phases:
    // dimensions 3 and 4 give 4.
    h.ndim = 0;
    for (int32_t k = 1; k <= p.NPHASE; ++k) {
      const int32_t n = h.v[static_cast<std::size_t>(3 + k)];
      if (n <= 0) return error(first);
      h.ndim = std::max(h.ndim, n);
    }
    if (h.ndim > max_indices) return error("Dimension limited to 6 !");
    h.wide = true;
    return true;
  }
  std::string a, b;
  if (!get_line(a, "Error reading Jana PRF file !")) return false;
  // The dimension follows from the first decimal point. With n I4 fields and then F5.0, it stands
  // in column 4n + 5: 17 for three indices, 21 for four, 29 for six.
  const std::size_t dot = a.find('.');
  const int32_t column = dot == std::string::npos ? 0 : static_cast<int32_t>(dot) + 1;
  if (column < 17 || (column - 17) % 4 != 0) return error(first);
  h.ndim = 3 + (column - 17) / 4;
  if (h.ndim > max_indices) return error("Dimension limited to 6 !");
  if (!get_line(b, "Error reading Jana PRF file !")) return false;
  const int32_t fields = static_cast<int32_t>(words(b).size());
  // Wide lines carry one more value per wave. With three indices, 9 fields (one wave) or 13 (two)
  // are wide, and 8 or 11 are narrow.
  if (fields == h.ndim + 6 || fields == h.ndim + 10) h.wide = true;
  else if (fields == h.ndim + 5 || fields == h.ndim + 8) h.wide = false;
  else return error("Unknown Jana PRF file format !");
  // Line b was needed only for its field count and is given back. The first exam gives back a as
  // well, since the second exam starts its reading there.
  unit1().backspace();
  if (exam == 1) unit1().backspace();
  return true;
}

// The reflection lines up to the " 999" line into curve 4, with the phase count; false
// after an error.
bool read_jana_reflections(const Header& h) {
  Tavimore_params& p = P();
  // Three indices and one wave give "(3I4,F5.0,I4,2F10.4)": the position and its shift are read
  // and the rest of the line is ignored.
  const std::string n = std::to_string(h.ndim);
  const std::string fmt = !h.two_waves ? "(" + n + "I4,F5.0,I4,2F10.4)"
                          : h.wide     ? "(" + n + "I4,F5.0,I4,2(3F10.4,E15.6))"
                                       : "(" + n + "I4,F5.0,I4,2(2F10.4,E15.6))";
  // One index j addresses both X and H_ref, so the smaller of the two sets the limit.
  const int32_t room = std::min(p.MaxPoints, p.H_ref.extent(1));
  int32_t j = 0, phases = 0;
  std::string line;
  while (true) {
    if (!get_line(line, "Error reading \"number of reflection\" line !")) return false;
    if (at_end()) return error("Error reading \"number of reflection\" line !");
    if (line.rfind(" 999", 0) == 0) break;
    std::array<int32_t, max_indices> idx{};
    float unused = 0, pos1 = 0, shift1 = 0, extra1 = 0, e1 = 0, pos2 = 0, shift2 = 0, extra2 = 0, e2 = 0;
    int32_t phase = 0;
    // The targets must follow the order of fmt exactly, including the values that are read only to
    // be passed over.
    fio::InTargets t;
    for (int32_t k = 0; k < h.ndim; ++k) fio::add_target(t, idx[static_cast<std::size_t>(k)]);
    fio::add_target(t, unused);
    fio::add_target(t, phase);
    fio::add_target(t, pos1), fio::add_target(t, shift1);
    if (h.two_waves) {
      if (h.wide) fio::add_target(t, extra1);
      fio::add_target(t, e1);
      fio::add_target(t, pos2), fio::add_target(t, shift2);
      if (h.wide) fio::add_target(t, extra2);
      fio::add_target(t, e2);
    }
    const fio::Status s = fio::read_items(line, fio::format(fmt), t);
    // A negative status, a line that ends early, is accepted here; only a positive one is an
    // error.
    reading::set_ier(s.ok() || s.code < 0 ? 0 : s.code);
    gestion_des_erreurs(reading::file_name(), std::string_view("Error reading h, k, l indices!"));
    if (!p.Lecture_ok) return false;
    // The room for both waves is checked before either is stored, so a line is never half entered.
    if (j + (h.two_waves ? 2 : 1) > room) {
      reading::too_many_points(j + 1);
      return false;
    }
    std::string hkl = "(";
    for (int32_t k = 0; k < h.ndim; ++k) hkl += fio::edit_i(idx[static_cast<std::size_t>(k)], 3);
    hkl += ")";
    auto entry = [&](float x, int32_t wave) {
      ++j;
      p.X(j, 4) = x;
      Reflection& r = p.H_ref(j);
      r.hkl = hkl;
      r.i_phase = phase;
      r.i_wave = wave;
      phases = std::max(phases, phase);
    };
    entry(pos1 - shift1, 1);
    if (h.two_waves) entry(pos2 - shift2, 2);
  }
  p.nombre_de_points(4) = j;
  // The highest phase number met replaces the header's count: phases 1 and 3 alone give 3.
  p.NPHASE = std::max(phases, 0);
  return true;
}

}  // namespace

void lecture_fichier_jana2000_2006_prf() {
  Tavimore_params& p = P();
  p.Lecture_ok = true;
  if (p.code.allocated()) std::fill(p.code.flat().begin(), p.code.flat().end(), 1);
  p.data_2theta = true;
  p.data_tof = p.data_energy = false;
  Header h;
  if (!examine(h, 1) || !examine(h, 2)) return;

  if (!read_jana_reflections(h)) return;

  // The profile: its form from the first line's field count.
  std::string line;
  if (!get_line(line, "Error reading \"Excluded region\" line !")) return;
  if (at_end()) return (void)error("Error reading \"Excluded region\" line !");
  // Any other field count leaves the form of the previous file in force.
  const std::size_t count = words(line).size();
  if (count == 6) six_columns() = true;
  else if (count == 5) six_columns() = false;
  unit1().backspace();
  const bool six = six_columns();
  int32_t i = 0, used = 0, run = 0;
  p.nombre_de_regions_exclues = 0;
  int32_t previous_code = 1;
  while (true) {
    if (!get_line(line, "Error reading \"Excluded region\" line !")) return;
    if (at_end()) return (void)error("Error reading \"Excluded region\" line !");
    if (fio::adjustl(line).rfind("999.", 0) == 0) break;
    float first = 0, obs = 0, calc = 0, sigma = 0, x = 0;
    int32_t code = 1;
    fio::InTargets t;
    fio::add_target(t, first), fio::add_target(t, obs), fio::add_target(t, calc), fio::add_target(t, sigma);
    fio::add_target(t, x);
    if (six) fio::add_target(t, code);
    const fio::Status s = fio::read_list(line, t);
    // Unlike in the reflection block, a line that ends early is an error: its negative status
    // becomes 1.
    reading::set_ier(s.ok() ? 0 : (s.code < 0 ? 1 : s.code));
    gestion_des_erreurs(reading::file_name(), std::string_view("Error reading \"X Yobs Ycalc\" line !"));
    if (!p.Lecture_ok) return;
    if (i == p.MaxPoints) return reading::too_many_points(i + 1);
    ++i;
    // The abscissa is the fifth field, shared by curves 1 to 3; the first field is read only to
    // get past it.
    p.X(i, 1) = p.X(i, 2) = p.X(i, 3) = x;
    p.Y(i, 1) = obs;
    p.Y(i, 2) = calc;
    p.sigY(i, 1) = sigma;
    // The five-column form has no code, so a deviation below eps marks the point as excluded.
    if (!six && sigma < p.eps) code = 0;
    p.code(i) = code;
    if (code == 1) ++used;
    if (code == 0) {
      // Only the first point of a run opens a region. Codes 1, 0, 0, 1 at 10.0, 10.1, 10.2 and
      // 10.3 give one region from 10.1 to 10.2.
      if (run == 0) {
        if (p.nombre_de_regions_exclues == max_regions) return (void)error("! More than 100 excluded regions !");
        ++p.nombre_de_regions_exclues;
        p.ALOW(p.nombre_de_regions_exclues) = x;
      }
      ++run;
    } else {
      run = 0;
      if (i > 1 && previous_code == 0) p.AHIGH(p.nombre_de_regions_exclues) = p.X(i - 1, 1);
    }
    previous_code = code;
  }
  for (int32_t c = 1; c <= 3; ++c) p.nombre_de_points(c) = i;
  // A run that lasts to the end of the block meets no later point to close it, so the last point
  // does.
  if (i >= 1 && previous_code == 0 && p.nombre_de_regions_exclues > 0)
    p.AHIGH(p.nombre_de_regions_exclues) = p.X(i, 1);
  // Without a single point of code 1 the regions are dropped, as they would otherwise cover the
  // pattern.
  if (used == 0) {
    p.nombre_de_regions_exclues = 0;
    std::fill(p.ALOW.flat().begin(), p.ALOW.flat().end(), 0.0f);
    std::fill(p.AHIGH.flat().begin(), p.AHIGH.flat().end(), 0.0f);
  }
  if (i >= 1) {
    p.zoom_Xmin = p.X(1, 1);
    p.zoom_Xmax = p.X(i, 1);
  }
  p.Lecture_ok = true;
  position_y3y4();
}

}  // namespace tvm
