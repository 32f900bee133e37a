// The CIF item readers: cell, chemical name, formula, space-group symbols, wavelength,
// symmetry operators, title and Z, each sought in a range of a file's lines.
#include <algorithm>
#include <cctype>
#include <optional>

#include "murvlib/murv_structure_files.h"
#include "murvlib/structure_files/murv_structure_files_cif.h"

namespace murv {

namespace {

// What read_key_* leaves in its text: the item's text, left-adjusted, as written.
std::string key_text(Const_Text_List lines, int32_t& n, int32_t n_end, std::string_view key, bool skip_bang,
                     bool& found) {
  std::string buffer(std::max<std::size_t>(256, lines.width()), ' ');
  const int32_t before = n;
  n = 0;
  int32_t at = before;
  if (skip_bang) read_key_str(lines, at, n_end, key, fio::CharSpan(buffer));
  else read_key_strval(lines, at, n_end, key, fio::CharSpan(buffer));
  // The readers move the line only on a hit; a hit on the entry line itself keeps it too, so
  // the hit is told by a second look at that line.
  found = at != before || line_holds(lines, at, key);
  n = found ? at : before;
  return fio::trim(fio::adjustl(buffer));
}

// The line after the item's line, left-adjusted (a value written on its own line).
std::string next_line(Const_Text_List lines, int32_t at, int32_t offset = 1) {
  const int64_t i = int64_t(at) + offset;
  if (i < 1 || i > int64_t(lines.size())) return "";
  return fio::trim(fio::adjustl(lines.view(static_cast<std::size_t>(i))));
}

// Text steps shared by the formula, symbol and title readers: the item's text, or the next
// line when the item stands alone on its line.
std::string item_or_next(Const_Text_List lines, int32_t& n, int32_t n_end, std::string_view key, bool skip_bang,
                         bool& found) {
  std::string text = key_text(lines, n, n_end, key, skip_bang, found);
  if (found && text.empty()) text = next_line(lines, n);
  return text;
}

// A Hall or Hermann-Mauguin symbol: "?" and "#" mean none, and the symbol must be quoted.
std::string symbol_value(const std::string& text) {
  if (text == "?" || text == "#") return "";
  std::optional<std::string> q = cif_unquoted(text);
  return q ? fio::trim(*q) : "";
}

// The Hermann-Mauguin origin and axes suffixes: S, Z, H dropped; 1 after S or Z and R become :1
// and :R.
std::string normalise_hm(std::string s) {
  const std::size_t n = fio::len_trim(s);
  if (n < 2 || s.find(':') != std::string::npos) return s;  // the suffix is written already
  const char c1 = static_cast<char>(std::toupper(static_cast<unsigned char>(s[n - 1])));
  const char c2 = static_cast<char>(std::toupper(static_cast<unsigned char>(s[n - 2])));
  if (c1 == '1') return (c2 == 'Z' || c2 == 'S') ? s.substr(0, n - 2) + ":1" : s;
  if (c1 == 'S' || c1 == 'Z') {
    if (c2 == 'H') return fio::trim(s.substr(0, n - 2));
    if (c2 == 'R') return s.substr(0, n - 2) + ":R";
    return fio::trim(s.substr(0, n - 1));
  }
  if (c1 == 'R') return c2 == 'H' ? fio::trim(s.substr(0, n - 2)) : s.substr(0, n - 1) + ":R";
  return s;
}

// One number after the keyword, plain (GETNUM); nullopt unless exactly one was read.
std::optional<float> one_number(Const_Text_List lines, int32_t& n_ini, int32_t n_end, std::string_view key) {
  std::array<float, 10> v{};
  std::array<int32_t, 10> iv{};
  int32_t count = 0, at = n_ini;
  read_key_value(lines, at, n_end, key, v, iv, count);
  if (count != 1) return std::nullopt;
  n_ini = at;
  return v[0];
}

// Species symbol and count of one formula word (C6, Fe2, Cu, O, Ba0.5).
void formula_word(const std::string& w, std::string& symbol, float& count) {
  auto number = [](std::string_view s, float& value) {
    std::array<float, 2> v{};
    std::array<int32_t, 2> iv{};
    int32_t n = 0;
    GETNUM(s, v, iv, n);
    value = v[0];
    return n == 1 && !string_error.failed;
  };
  const std::size_t len = fio::len_trim(w);
  count = 1;
  if (len <= 1) {
    symbol = fio::trim(w);
    return;
  }
  const bool second_letter = std::isalpha(static_cast<unsigned char>(w[1])) != 0;
  float value = 0;
  if (!second_letter && number(std::string_view(w).substr(1, len - 1), value)) {
    symbol = w.substr(0, 1);
    count = value;
    return;
  }
  symbol = w.substr(0, 2);
  if (len >= 3 && number(std::string_view(w).substr(2, len - 2), value)) count = value;
}

}  // namespace

bool line_holds(Const_Text_List lines, int32_t at, std::string_view key) {
  if (at < 1 || at > int32_t(lines.size())) return false;
  const std::size_t lead = std::min(key.find_first_not_of(' '), key.size());
  return fio::lower(lines.view(static_cast<std::size_t>(at))).find(fio::lower(key.substr(lead))) != std::string::npos;
}

std::optional<std::string> cif_unquoted(std::string_view text) {
  for (char q : {'\'', '"'}) {
    const std::size_t first = text.find(q), last = text.rfind(q);
    if (first != std::string_view::npos && last > first) return std::string(text.substr(first + 1, last - first - 1));
  }
  return std::nullopt;
}

std::string cif_hm_text(Const_Text_List lines, int32_t& n_ini, int32_t n_end) {
  for (std::string_view key : {"_symmetry_space_group_name_H-M", "_space_group_name_H-M_alt"}) {
    int32_t n = n_ini;
    bool found = false;
    std::string text = item_or_next(lines, n, n_end, key, true, found);
    if (!found) continue;
    n_ini = n;
    std::string s = symbol_value(text);
    if (!s.empty()) return normalise_hm(s);
  }
  return "";
}

std::string cif_hall_text(Const_Text_List lines, int32_t& n_ini, int32_t n_end) {
  for (std::string_view key : {"_symmetry_space_group_name_Hall", "_space_group_name_Hall"}) {
    int32_t n = n_ini;
    bool found = false;
    std::string text = item_or_next(lines, n, n_end, key, false, found);
    if (!found) continue;
    n_ini = n;
    std::string s = symbol_value(text);
    if (!s.empty()) return s;
  }
  return "";
}

void Cif_Get_Cell(Const_Text_List lines, int32_t& n_ini, int32_t n_end, std::array<float, 6>& cell,
                  std::array<float, 6>* cell_std) {
  static constexpr std::array<std::string_view, 6> keys{"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                                                        "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  cell = {1, 1, 1, 90, 90, 90};
  if (cell_std) cell_std->fill(0);
  const int32_t start = n_ini;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    std::array<float, 10> v{}, s{};
    int32_t count = 0, at = start;
    read_key_valuestd(lines, at, n_end, keys[k], v, s, count);
    if (count != 1) continue;
    cell[k] = v[0];
    if (cell_std) (*cell_std)[k] = s[0];
    if (k == 5) n_ini = at;
  }
}

void Cif_Get_Chem_Name(Const_Text_List lines, int32_t& n_ini, int32_t n_end, std::string& name) {
  bool found = false;
  name = key_text(lines, n_ini, n_end, "_chemical_name_common", false, found);
  if (name.empty()) name = key_text(lines, n_ini, n_end, "_chemical_name_systematic", false, found);
  if (name == "; ?" || name == "#") name.clear();
  if (std::optional<std::string> q = cif_unquoted(name)) name = *q;
}

void Cif_Get_Formula(Const_Text_List lines, int32_t& n_ini, int32_t n_end, int32_t& nspecies,
                     std::vector<std::string>& symbols, std::vector<float>* counts) {
  nspecies = 0;
  symbols.clear();
  if (counts) counts->clear();
  bool found = false;
  std::string text = item_or_next(lines, n_ini, n_end, "_chemical_formula_sum", false, found);
  if (text.empty() || text[0] == '?') return;
  const std::size_t first = text.find('\''), last = text.rfind('\'');
  if (first == std::string::npos || last <= first) return;  // only single quotes delimit a formula
  const std::string inner = text.substr(first + 1, last - first - 1);
  std::vector<fio::FStr<10>> words(15);
  int32_t n = 0;
  getword(inner, Text_List(words), n);
  nspecies = n;
  symbols.resize(static_cast<std::size_t>(n));
  if (counts) counts->resize(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    float c = 1;
    formula_word(fio::trim(words[i].view()), symbols[i], c);
    if (counts) (*counts)[i] = c;
  }
}

void Cif_Get_Hall(Const_Text_List lines, int32_t& n_ini, int32_t n_end, std::string& symbol) {
  symbol = cif_hall_text(lines, n_ini, n_end);
}

void Cif_Get_HM(Const_Text_List lines, int32_t& n_ini, int32_t n_end, std::string& symbol) {
  symbol = cif_hm_text(lines, n_ini, n_end);
}

void Cif_Get_Wavelength(Const_Text_List lines, int32_t& n_ini, int32_t n_end, float& wavelength) {
  wavelength = 0.71073f;
  if (std::optional<float> v = one_number(lines, n_ini, n_end, "_diffrn_radiation_wavelength")) wavelength = *v;
}

void Cif_Get_Z(Const_Text_List lines, int32_t& n_ini, int32_t n_end, int32_t& z) {
  z = 0;
  if (std::optional<float> v = one_number(lines, n_ini, n_end, "_cell_formula_units_Z")) z = static_cast<int32_t>(*v);
}

void Cif_Get_Symm_Ops(Const_Text_List lines, int32_t& n_ini, int32_t n_end, int32_t& nops,
                      std::vector<std::string>& ops) {
  nops = 0;
  ops.clear();
  for (std::string_view key : {"_symmetry_equiv_pos_as_xyz", "_space_group_symop_operation_xyz"}) {
    int32_t n = n_ini;
    bool found = false;
    std::string text = key_text(lines, n, n_end, key, false, found);
    if (!found) continue;
    n_ini = n;
    if (!text.empty() && text[0] != '#' && text[0] != '?')
      if (std::optional<std::string> q = cif_unquoted(text)) ops.push_back(*q);
    const int32_t last = std::min<int32_t>(n_end, int32_t(lines.size()));
    bool rows = !ops.empty();
    for (int32_t i = n + 1; i <= last; ++i) {
      std::string l = fio::trim(fio::adjustl(lines.view(static_cast<std::size_t>(i))));
      if (l.empty()) {
        n_ini = i + 1;
        break;
      }
      // The list also ends where the next loop, block or item begins, so quoted values of
      // other items are never taken for operators.
      const std::string low = fio::lower(l.substr(0, 5));
      if (low == "loop_" || low == "data_" || (rows && l[0] == '_')) break;
      if (l[0] == '#' || l[0] == '?' || l[0] == '_') continue;
      rows = true;
      if (std::optional<std::string> q = cif_unquoted(l)) ops.push_back(*q);
    }
    break;
  }
  nops = static_cast<int32_t>(ops.size());
}

void Cif_Get_Title(Const_Text_List lines, int32_t& n_ini, int32_t n_end, std::string& title) {
  bool found = false;
  title = item_or_next(lines, n_ini, n_end, "_publ_section_title", false, found);
  if (title == "; ?" || title == "#") title.clear();
  // A text field: the item, a line with ";", then the title.
  if (found && !title.empty() && title.size() <= 3) title = next_line(lines, n_ini, 2);
  if (std::optional<std::string> q = cif_unquoted(title)) title = *q;
}

}  // namespace murv
