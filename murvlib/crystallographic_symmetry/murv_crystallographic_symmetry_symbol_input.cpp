// Space-group texts as users type them: the form of a text (a number, a Hermann-Mauguin
// symbol, a Hall symbol), the clean-up of a typed Hermann-Mauguin symbol into the table's
// spelling (underscores of subscripts, e glides, setting words, other programs' names), and
// the look-ups of the settings table by symbol, Hall symbol and number.
#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_crystallographic_symmetry_input.h"
#include "murvlib/crystallographic_symmetry/murv_crystallographic_symmetry_detail.h"
#include "murvlib/murv_symmetry_tables.h"

namespace murv {

using namespace symdetail;

namespace {

bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }
bool is_dec(char c) { return c >= '0' && c <= '9'; }

std::string without_blanks(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != ' ') out += fio::upper_char(c);
  return out;
}

// The words of a text split at blanks.
std::vector<std::string_view> words_of(std::string_view s) {
  std::vector<std::string_view> w;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ') ++j;
    if (j > i) w.push_back(s.substr(i, j - i));
    i = j;
  }
  return w;
}

// Names that other programs give to settings of the table, each with the table's spelling,
// compared blank-free: the glides of B b m b and A b a m are those of the table's B a m b
// and A c a m up to a centring translation, and earlier versions wrote C -4 b 2 for the row
// now spelled C -4 2 b.
struct RowAlias {
  std::string_view name;   // blank-free, upper case
  std::string_view table;  // the table's symbol
};
constexpr std::array<RowAlias, 3> row_aliases{{
    {"BBMB", "B A M B"},
    {"ABAM", "A C A M"},
    {"C-4B2", "C -4 2 B"},
}};

// Names of settings outside the table, as another program's table gives them (origins moved
// from the standard ones), with the Hall symbol that defines each.
struct HallAlias {
  std::string_view name;     // blank-free, upper case
  std::string_view display;  // the name as it is written
  std::string_view hall;
};
constexpr std::array<HallAlias, 8> hall_aliases{{
    {"P21212(A)", "P 21212(a)", "P 2ab 2a"},
    {"C2221A)", "C 2 2 21a)", "C 2ac 2"},
    {"C222A", "C 2 2 2a", "C 2ab 2b"},
    {"F222A", "F 2 2 2a", "F 2 2c"},
    {"I222A", "I 2 2 2a", "I 2ab 2bc"},
    {"P42212A", "P 42 21 2a", "P 4bc 2a"},
    {"I23A", "I 2 3a", "I 2ab 2bc 3"},
    {"C-42M", "C -4 2 m", "C -4 2"},
}};

// The groups whose double glide planes International Tables write with the letter e.
bool has_e_glide(int32_t number) {
  return number == 39 || number == 41 || number == 64 || number == 67 || number == 68;
}

}  // namespace

namespace symdetail {

// ---- look-ups of the settings table -----------------------------------------------------------

namespace {

// Indices of the settings table by symbol, by upper-case Hall symbol and by number: the first
// row of each, made once from the table (which always holds its built-in rows when read).
struct RowIndex {
  std::unordered_map<std::string, int> hm, hall;
  std::array<int, 231> number{};
};
const RowIndex& row_index() {
  static const RowIndex x = [] {
    RowIndex r;
    for (int i = 1; i <= spgr_row_count; ++i) {
      const Space_Group_Setting& s = Spgr_Info(i);
      r.hm.emplace(std::string(s.hm_symbol.trimmed()), i);
      r.hall.emplace(fio::upper(s.hall_symbol.trimmed()), i);
    }
    // The first row of a number's own block (the table keeps one row of No. 15 among the
    // rows of No. 13, which is skipped).
    for (int n = 1; n <= 230; ++n) {
      r.number[std::size_t(n)] = -1;
      for (int i = 1; i <= spgr_row_count; ++i) {
        if (Spgr_Info(i).number != n) continue;
        const bool stray = (i > 1 && Spgr_Info(i - 1).number > n) || (i < spgr_row_count && Spgr_Info(i + 1).number < n);
        if (!stray) {
          r.number[std::size_t(n)] = i;
          break;
        }
      }
    }
    return r;
  }();
  return x;
}

std::string_view trimmed_right(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

int row_by_hm(std::string_view key12) {
  key12 = trimmed_right(key12);
  if (key12.size() > 12) return -1;
  const auto& m = row_index().hm;
  const auto it = m.find(std::string(key12));
  return it == m.end() ? -1 : it->second;
}

int row_by_hall(std::string_view key) {
  key = trimmed_right(key);
  if (key.size() > 16) return -1;
  const auto& m = row_index().hall;
  const auto it = m.find(fio::upper(key));
  return it == m.end() ? -1 : it->second;
}

int row_by_number(int32_t n) { return n >= 1 && n <= 230 ? row_index().number[std::size_t(n)] : -1; }

CompactSymbol compact_of(std::string_view s) {
  CompactSymbol c;
  const std::size_t colon = s.find(':');
  c.body = without_blanks(s.substr(0, colon));
  if (colon != std::string_view::npos) {
    const std::string tail = without_blanks(s.substr(colon + 1));
    c.suffix = tail.size() == 1 ? tail[0] : '?';
  }
  return c;
}

namespace {

// Whether a row is the setting a suffix names: ":1" and ":R" are written in the table's
// symbols, ":2" and ":H" are the rows without suffix whose setting code says so.
bool row_fits_suffix(const Space_Group_Setting& s, const CompactSymbol& row_symbol, char suffix) {
  const std::string_view code = s.setting_choice.trimmed();
  switch (suffix) {
    case ' ': return row_symbol.suffix == ' ';
    case '1': return row_symbol.suffix == '1';
    case 'R': return row_symbol.suffix == 'R';
    case '2': return row_symbol.suffix == ' ' && !code.empty() && code[0] == '2';
    case 'H': return row_symbol.suffix == ' ' && code == "H";
    default: return false;
  }
}

// The table's symbols in compact form, made once (the table is filled from fixed data), and
// the rows of each compact body in table order.
struct CompactIndex {
  std::vector<CompactSymbol> symbols;
  std::unordered_map<std::string, std::vector<int>> rows;
};
const CompactIndex& table_compact() {
  static const CompactIndex x = [] {
    CompactIndex c;
    for (int i = 1; i <= spgr_row_count; ++i) {
      c.symbols.push_back(compact_of(Spgr_Info(i).hm_symbol.view()));
      c.rows[c.symbols.back().body].push_back(i);
    }
    return c;
  }();
  return x;
}

// The row of a compact body and suffix: -1 for none, -2 (with the message set, when asked
// for) when it names rows of different groups.
int row_by_compact_body(const CompactSymbol& wanted, std::string_view shown, bool report) {
  const CompactIndex& compact = table_compact();
  const auto it = compact.rows.find(wanted.body);
  if (it == compact.rows.end()) return -1;
  int found = -1;
  for (int i : it->second) {
    const Space_Group_Setting& s = Spgr_Info(i);
    if (!row_fits_suffix(s, compact.symbols[std::size_t(i - 1)], wanted.suffix)) continue;
    if (found < 0) {
      found = i;
    } else if (!(Spgr_Info(found).hall_symbol == s.hall_symbol)) {
      if (report)
        symmetry_error.set(" The symbol " + fio::trim(shown) + " could mean " + Spgr_Info(found).hm_symbol.trim() +
                           " or " + s.hm_symbol.trim());
      return -2;
    }
  }
  return found;
}

// An e glide read as the letter the table writes for it: every e replaced by a, b or c in
// turn, the first row (in table order) of the groups with e glides that a replacement names.
int row_by_e_glide(const CompactSymbol& wanted) {
  if (wanted.body.size() < 2 || wanted.body.find('E', 1) == std::string::npos) return -1;
  int best = -1;
  for (char letter : {'A', 'B', 'C'}) {
    CompactSymbol c = wanted;
    for (std::size_t k = 1; k < c.body.size(); ++k)
      if (c.body[k] == 'E') c.body[k] = letter;
    const int row = row_by_compact_body(c, "", false);
    if (row > 0 && has_e_glide(Spgr_Info(row).number) && (best < 0 || row < best)) best = row;
  }
  return best;
}

}  // namespace

// ---- typed symbols --------------------------------------------------------------------------

std::string clean_hm_text(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  // Upper case, runs of blanks as one, no underscore after a digit (P 2_1/c, P 6_3/m m c).
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = fio::upper_char(text[i]);
    if (c == '\t' || c == ' ') {
      if (!s.empty() && s.back() != ' ') s += ' ';
      continue;
    }
    if (c == '_' && !s.empty() && is_dec(s.back()) && i + 1 < text.size() && is_dec(text[i + 1])) continue;
    s += c;
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  // A rhombohedral symbol closed by the word H or R names its axes, as ":H" and ":R" do.
  if (s.size() > 4 && s[0] == 'R' && s.find(':') == std::string::npos) {
    const char last = s.back();
    if ((last == 'H' || last == 'R') && s[s.size() - 2] == ' ' && words_of(s).size() >= 3) {
      s.pop_back();
      s.back() = ':';
      s += last;
    }
  }
  return s;
}

std::string spaced_hm(std::string_view s) {
  if (s.size() < 2 || s.find(' ') != std::string_view::npos) return std::string(s);
  std::string out(1, s[0]);
  std::size_t i = 1;
  while (i < s.size()) {
    const std::size_t start = i;
    if (s[i] == '-') ++i;
    if (i < s.size() && is_dec(s[i])) {
      ++i;
      // A screw subscript is smaller than the order (41, 21, 65); 3 1 2 and 1 1 2 stay apart.
      if (i < s.size() && is_dec(s[i]) && s[i] < s[i - 1]) ++i;
      if (i + 1 < s.size() && s[i] == '/' && is_letter(s[i + 1])) i += 2;
    } else {
      ++i;
    }
    out += ' ';
    out += s.substr(start, i - start);
  }
  return out;
}

// The plane letter of a part of a Hermann-Mauguin symbol: after the slash (21/b), or the
// part itself when it is one letter (m, c); 0 for an axis alone.
static char plane_letter(std::string_view part) {
  const std::size_t slash = part.find('/');
  if (slash != std::string_view::npos) return slash + 1 < part.size() ? part[slash + 1] : '\0';
  return part.size() == 1 && is_letter(part[0]) ? part[0] : '\0';
}

std::string c_unique_reading(std::string_view cleaned) {
  const std::string spaced = spaced_hm(cleaned);
  if (spaced.size() < 2 || spaced.find(':') != std::string::npos) return "";
  const std::vector<std::string_view> parts = words_of(std::string_view(spaced).substr(1));
  if (parts.size() != 1 || plane_letter(parts[0]) != 'B') return "";
  // Only the monoclinic axes 2 and 21 (or none: a plane alone) carry such a glide.
  const std::string_view axis = parts[0].substr(0, parts[0].find('/'));
  if (axis != "2" && axis != "21" && axis != "B") return "";
  return spaced.substr(0, 1) + " 1 1 " + std::string(parts[0]);
}

std::string impossible_glide(std::string_view cleaned, std::string_view shown, int32_t system) {
  const std::string spaced = spaced_hm(cleaned);
  if (spaced.size() < 2) return "";
  const std::vector<std::string_view> parts = words_of(std::string_view(spaced).substr(1));
  // The axis each part's plane is normal to, by crystal system; a blank entry has no a, b or
  // c glide that could run along it (the diagonal planes, the cubic parts).
  std::string_view normals;
  switch (system) {
    case 2: normals = parts.size() == 1 ? "B" : "ABC"; break;
    case 3: normals = "ABC"; break;
    case 4: case 5: case 6: normals = "CA "; break;
    default: return "";
  }
  for (std::size_t i = 0; i < parts.size() && i < normals.size(); ++i) {
    const char glide = plane_letter(parts[i]);
    if (glide != normals[i] || glide == ' ') continue;
    std::string part(parts[i]);
    for (char& c : part) c = fio::lower_char(c);
    const std::string where = part.size() == 1 ? " (part " : " of " + part + " (part ";
    return std::string(" The glide ") + fio::lower_char(glide) + where + std::to_string(i + 1) +
           ") is along its plane's normal, which no group has: " + fio::trim(fio::adjustl(shown));
  }
  return "";
}

int row_by_typed_hm(std::string_view ws) {
  const std::string cleaned = clean_hm_text(ws);
  if (cleaned.empty()) return -1;
  if (const std::string c = c_unique_reading(cleaned); !c.empty()) {
    const int row = row_by_typed_hm(c);
    if (row > 0) return row;
  }
  int row = ws.size() <= 12 ? row_by_hm(ws) : -1;
  if (row > 0) return row;
  if (cleaned != fio::trim(ws) && cleaned.size() <= 12) {
    row = row_by_hm(cleaned);
    if (row > 0) return row;
  }
  const CompactSymbol wanted = compact_of(cleaned);
  if (wanted.body.empty() || wanted.suffix == '?') return -1;
  row = row_by_compact_body(wanted, ws, true);
  if (row != -1) return row;
  for (const RowAlias& a : row_aliases)
    if (wanted.body == a.name && wanted.suffix == ' ') return row_by_hm(a.table);
  return row_by_e_glide(wanted);
}

bool hall_alias(std::string_view text, std::string& display, std::string& hall) {
  const std::string body = without_blanks(text);
  for (const HallAlias& a : hall_aliases)
    if (body == a.name) {
      display = a.display;
      hall = a.hall;
      return true;
    }
  return false;
}

int hm_part_count(std::string_view text) {
  const std::string s = fio::upper(fio::trim(fio::adjustl(text)));
  if (s.empty()) return 0;
  // The lattice letter, then the parts; the first part may follow the letter directly (P21/c).
  const std::string_view rest = std::string_view(s).substr(1);
  return int(words_of(rest).size());
}

bool is_whole_number(std::string_view s) {
  s = fio::trim_view(s);
  while (!s.empty() && s[0] == ' ') s.remove_prefix(1);
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return is_dec(c); });
}

bool reads_as_one_number(std::string_view s) {
  std::array<float, 1> vet{};
  std::array<int32_t, 1> ivet{};
  int32_t iv = 0;
  GETNUM(s, vet, ivet, iv);
  return iv == 1 && !string_error.failed;
}

}  // namespace symdetail

// ---- the form of a text ------------------------------------------------------------------------

Symbol_Form spacegroup_symbol_form(std::string_view text) {
  const std::string s = fio::upper(fio::trim(fio::adjustl(text)));
  if (s.empty()) return Symbol_Form::hermann_mauguin;
  const char c0 = s[0];
  const bool digit_next = s.size() > 1 && (is_dec(s[1]) || s[1] == '.');
  // A leading plus sign makes the text no number: the number reader takes a sign only as a minus.
  if (is_dec(c0) || ((c0 == '-' || c0 == '.') && digit_next)) return Symbol_Form::number;
  // Marks only Hall's notation has: the leading centre, the origin shift, axis marks.
  if (c0 == '-' || s.find_first_of("(XYZ'\"*") != std::string::npos) return Symbol_Form::hall;
  // Marks only Hermann-Mauguin symbols have: slashes, setting suffixes, subscript underscores,
  // and a first part written against the lattice letter (Hall's notation wants a blank).
  if (s.find_first_of("/:_") != std::string::npos || (s.size() > 1 && s[1] != ' ')) return Symbol_Form::hermann_mauguin;
  bool hm_only = false, hall_only = false;
  const std::vector<std::string_view> w = words_of(std::string_view(s).substr(1));
  for (std::size_t i = 0; i < w.size(); ++i) {
    std::string_view p = w[i];
    if (is_letter(p[0])) {  // a mirror or glide letter
      hm_only = true;
      continue;
    }
    if (p[0] == '-') p.remove_prefix(1);
    if (p.empty() || !is_dec(p[0])) continue;
    bool letters = false;
    for (char c : p)
      if (is_letter(c)) letters = true;
    if (letters) {  // translation letters after the order: 2ab, 4bw, -1n
      hall_only = true;
      continue;
    }
    const char order = p[0];
    if (p.size() >= 2 && order == '2') hm_only = true;                  // a two-fold screw axis, 21
    if (order == '1' && w.size() > 1 && w[i] != "-1") hm_only = true;   // 1 among other parts
    if ((order == '4' || order == '6') && i > 0) hm_only = true;        // a four- or six-fold after the first part
  }
  if (hm_only && !hall_only) return Symbol_Form::hermann_mauguin;
  if (hall_only && !hm_only) return Symbol_Form::hall;
  return Symbol_Form::either;
}

std::string normalize_hm_symbol(std::string_view text) {
  set_spgr_info();
  const std::string ws = fio::upper(fio::trim(fio::adjustl(text)));
  const fio::ModuleError before = symmetry_error;
  const int row = row_by_typed_hm(ws);
  symmetry_error = before;
  if (row > 0) return std::string(Spgr_Info(row).hm_symbol.trim());
  return clean_hm_text(ws);
}

}  // namespace murv
