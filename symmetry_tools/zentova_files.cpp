// The checker's input files: the keyword control file, the four kinds of reflection file
// (SHELX list, free-format list, CIF reflection loop, powder integrated intensities) and the
// two CIF look-ups of the dialog's file selector.
#include <algorithm>
#include <filesystem>
#include <string>

#include "murvlib/murv_messages.h"
#include "murvlib/murv_string_utilities.h"  // number_lines
#include "runtime/format.h"
#include "runtime/list.h"
#include "symmetry_tools/zentova.h"

namespace zentova {

namespace {

std::string cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, std::min(n, s.size()))); }


// Columns from `col` (1-based) to the end of the line.
std::string_view from_column(std::string_view line, std::size_t col) {
  return col - 1 < line.size() ? line.substr(col - 1) : std::string_view();
}

char first_non_blank(std::string_view s) {
  const std::size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? ' ' : s[b];
}

// A number read in free format into `value`; a text that does not read leaves it as it was.
template <class T>
void read_value(std::string_view text, T& value) {
  T v = value;
  if (fio::read_list(text, v).ok()) value = v;
}

// The part of a path after its last directory separator (either kind, so a control file
// written on another system names its file the same way).
std::string name_part(std::string_view path) {
  const std::size_t s = path.find_last_of("/\\");
  return std::string(s == std::string_view::npos ? path : path.substr(s + 1));
}

void apply_keyword(std::string_view line, Checker_Settings& s) {
  const std::string key = fio::upper(cut(line, 4));
  if (key == "TITL") s.title = cut(fio::adjustl(from_column(line, 6)), 80);
  else if (key == "FILE") s.hkl_file = fio::adjustl(from_column(line, 6));
  else if (key == "SYST") s.system_letter = first_non_blank(from_column(line, 5));
  else if (key == "CENT") s.centred_letter = first_non_blank(from_column(line, 5));
  else if (key == "THRE") read_value(from_column(line, 5), s.threshold);
  else if (key == "NSIG") read_value(from_column(line, 5), s.n_sigma);
  else if (key == "HKL_") read_value(from_column(line, 6), s.hkl_format);
  else if (key == "LAMB" || key == "WAVE") read_value(from_column(line, 5), s.lambda);
  else if (key == "CELL") {
    std::array<float, 6> c = s.cell;
    if (fio::read_list(from_column(line, 5), c[0], c[1], c[2], c[3], c[4], c[5]).ok()) s.cell = c;
  } else if (key == "POWD") s.powder = true;
  else if (key == "ANGM") read_value(from_column(line, 5), s.max_angle);
  else if (key == "DFWH") read_value(from_column(line, 5), s.dfw);
}

void fail(std::string_view message, bool question_box) {
  if (question_box) murv::Show_Question_Box_Info(message);
  else murv::Show_Error_Box(message);
  settings().error_flag = 1;
}

// ---- reflection files --------------------------------------------------------------------

// Adds one reflection; false when the list is full.
bool store(Reflection_Set& set, const Checker_Reflection& r) {
  if (set.n >= static_cast<int32_t>(set.refl.size())) return false;
  set.refl[static_cast<std::size_t>(set.n++)] = r;
  set.max_intensity = std::max(set.max_intensity, r.intensity);
  return true;
}

bool read_powder(fio::LineReader& in, const std::string& name, Reflection_Set& set) {
  Checker_Settings& s = settings();
  std::string line;
  in.next(line);
  s.title = cut(line, 80);
  int32_t declared = 0;
  if (!in.next(line) || !fio::read_list(line, declared).ok()) {
    murv::Show_Error_Box("Error reading the number of reflections in file " + name);
    return false;
  }
  if (declared < 5) {
    murv::Show_Error_Box(fio::line("(a,i2,a)", "The number of reflections read ", declared, " is too low!"));
    return false;
  }
  for (int32_t i = 0; i < declared; ++i) {
    Checker_Reflection r;
    int32_t mult = 0;
    if (!fio::read_list(in, r.h, r.k, r.l, mult, r.intensity, r.sigma, r.two_theta, r.fwhm).ok()) break;
    if (r.two_theta > s.max_angle + s.dfw * r.fwhm) {
      // The first reflection beyond the angular limit ends the list but counts for the maximum.
      set.max_intensity = std::max(set.max_intensity, r.intensity);
      break;
    }
    if (!store(set, r)) break;
  }
  return true;
}

// SHELX (3i4,2f8.2) and free-format lists: h k l intensity sigma up to the first record that
// does not read. A 0 0 0 record is a reflection like any other.
void read_single_crystal(fio::LineReader& in, bool shelx, Reflection_Set& set) {
  for (;;) {
    Checker_Reflection r;
    const fio::Status st = shelx ? fio::read(in, "(3i4,2f8.2)", r.h, r.k, r.l, r.intensity, r.sigma)
                                 : fio::read_list(in, r.h, r.k, r.l, r.intensity, r.sigma);
    if (!st.ok() || !store(set, r)) break;
  }
}

void read_cif_loop(fio::LineReader& in, Reflection_Set& set) {
  bool two_lines = false;
  Read_Cif_Refl_Columns(in, two_lines);
  const char* layout = two_lines ? "(i4,2i5,2f9.5)" : "(i4,2i5,2f9.2)";
  for (;;) {
    Checker_Reflection r;
    if (!fio::read(in, layout, r.h, r.k, r.l, r.intensity, r.sigma).ok()) break;
    if (r.h == 0 && r.k == 0 && r.l == 0) break;
    if (!store(set, r)) break;
    if (two_lines) {
      std::string skipped;
      if (!in.next(skipped)) break;
    }
  }
}

}  // namespace

Checker_Settings& settings() {
  static Checker_Settings s;
  return s;
}

Checker_Program& program() {
  static Checker_Program p;
  return p;
}

void Read_Checker_Control() {
  Checker_Settings& s = settings();
  const std::string name = program().argument.trim();
  fio::LineReader in;
  if (!in.open(name)) {
    fail("Error opening the file: " + name + " (" + in.failure() + ")", false);
    return;
  }
  // Kept absolute: a later Browse may make another folder current.
  std::error_code ec;
  program().control_path = std::filesystem::absolute(name, ec).string();
  // The crystal system comes from the file: without a SYST line it is undefined.
  s.system_letter = ' ';
  std::string line;
  while (in.next(line)) apply_keyword(cut(line, 132), s);

  if (s.system_letter == ' ') {
    fail("Crystallographic system was undefined!", true);
    return;
  }
  s.system_letter = fio::upper_char(s.system_letter);
  if (System_Letters.find(s.system_letter) == std::string_view::npos) {
    fail(std::string("Illegal crystal system: ") + s.system_letter, true);
    return;
  }
  if (s.centred_letter == ' ') s.centred_letter = 'Y';
  s.centred_letter = fio::upper_char(s.centred_letter);
  if (s.centred_letter == 'N') s.check_centred = false;
  else s.centred_letter = 'Y';
  s.hkl_file = name_part(s.hkl_file.trim());
}

bool Read_Reflections(Reflection_Set& set) {
  Checker_Settings& s = settings();
  std::string name = s.hkl_file.trim();
  if (!s.cif_input && name.find('.') == std::string::npos) name += ".hkl";
  s.hkl_file = name;
  fio::LineReader in;
  if (!in.open(name)) {
    murv::Show_Error_Box("Sorry, not found the reflection file " + name + " (" + in.failure() + ")");
    return false;
  }
  int32_t lines = 0;
  murv::number_lines(name, lines);
  set = Reflection_Set{};
  set.refl.assign(static_cast<std::size_t>(std::max(lines + 1, 100)), Checker_Reflection{});
  if (s.powder) return read_powder(in, name, set);
  if (s.hkl_format == Format_Cif) read_cif_loop(in, set);
  else read_single_crystal(in, s.hkl_format != Format_Free, set);
  return true;
}

void Read_Cif_Refl_Columns(fio::LineReader& unit, bool& two_lines) {
  two_lines = false;
  unit.rewind();
  std::string line;
  int32_t counted = 0;
  bool found = false;
  while (unit.next(line)) {
    ++counted;
    if (cut(line, 22) == "_refln_F_squared_sigma") {
      found = true;
      break;
    }
  }
  if (found) {
    while (unit.next(line)) {
      line = cut(line, 128);
      if (line.empty() || line[0] != '_') break;
      ++counted;
      const std::string tag = fio::trim(line);
      if (tag == "_refln_nonius_diffracted_cos_cstar" || tag == "_nonius_refln_diffracted_cos_cstar")
        two_lines = true;
    }
  }
  unit.rewind();
  for (int32_t i = 0; i < counted; ++i) unit.next(line);
}

void Read_Cif_Cell_Setting(fio::LineReader& unit, std::string_view key, fio::FStr<64>& value) {
  value = "";
  const std::string k = fio::lower(key);
  std::string_view tag;
  if (k == "symmetry") tag = "_symmetry_cell_setting";
  else if (k == "wave") tag = "_diffrn_radiation_wavelength";
  else return;
  unit.rewind();
  std::string line;
  while (unit.next(line)) {
    line = fio::adjustl(cut(line, 256));
    if (line.compare(0, tag.size(), tag) != 0) continue;
    std::string v = fio::trim(fio::adjustl(line.substr(tag.size())));
    if (!v.empty() && v[0] == '?') v.clear();
    if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') v = v.substr(1, v.size() - 2);
    if (v.empty() && k == "wave") {
      // A one-row loop: the tag, the identifier tag, then the row of values.
      if (unit.next(line) && fio::lower(fio::trim(fio::adjustl(line))) == "_diffrn_radiation_wavelength_id" &&
          unit.next(line)) {
        const std::string row = fio::adjustl(line);
        v = row.substr(0, row.find(' '));
      }
    }
    value = v;
    return;
  }
}

}  // namespace zentova
