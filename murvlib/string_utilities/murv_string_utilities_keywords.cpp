// Keyword readers over the lines of a text file loaded into memory: the line count, the
// loader, and the searches that return the text, word or numbers following a keyword.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "murvlib/murv_string_utilities.h"

namespace murv {

namespace {

// The records of a file: those of the unit it is connected to (rewound to its start), or the
// file read now into own. Null when there is no such readable file.
fio::LineReader* open_file(std::string_view filename, fio::UnitTable* units, fio::LineReader& own,
                           fio::Unit*& unit) {
  const std::string path = fio::trim(filename);
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return nullptr;
  unit = units ? units->find_by_name(path) : nullptr;
  if (unit && unit->rewind().ok()) return &unit->in();
  unit = nullptr;
  return own.open(path) ? &own : nullptr;
}

// Which lines the search skips as comments.
enum class Comments { bang_or_char, char_only };

// The search common to the keyword readers: the first line from n_ini on that holds the
// keyword anywhere, also inside a longer word ("spg" finds "Spgr"). On a hit, returns the
// line's number and sets text_as_written / text_lower to what follows the word that holds the keyword (shifted left).
int32_t find_keyword(const Const_Text_List& lines, int32_t n_ini, int32_t n_end, std::string_view keyword,
                     char comment, Comments rule, std::string& text_as_written, std::string& text_lower) {
  // The keyword without its leading blanks, in lower case; its trailing blanks count.
  const std::size_t lead = std::min(keyword.find_first_not_of(' '), keyword.size());
  const std::string key = fio::lower(keyword.substr(lead));

  const int64_t last = std::min<int64_t>(n_end, static_cast<int64_t>(lines.size()));
  for (int64_t i = std::max<int64_t>(n_ini, 1); i <= last; ++i) {
    const std::string line = fio::adjustl(lines.view(static_cast<std::size_t>(i)));
    if (fio::len_trim(line) == 0) continue;
    if (line[0] == comment) continue;
    if (rule == Comments::bang_or_char && line[0] == '!') continue;
    const std::string lower = fio::lower(line);
    const std::size_t at = fio::index(lower, key);
    if (at == 0) continue;

    // Drop the whole word that holds the keyword.
    text_as_written = line.substr(at - 1);
    text_lower = lower.substr(at - 1);
    cutst(fio::CharSpan(text_as_written));
    cutst(fio::CharSpan(text_lower));
    return static_cast<int32_t>(i);
  }
  return 0;
}

// The text after the keyword into string (blank when the keyword is not found) and n_ini
// moved to its line; false when the keyword is not found.
bool read_key_text(const Const_Text_List& lines, int32_t& n_ini, int32_t n_end, std::string_view keyword,
                   fio::CharSpan string, char comment, Comments rule) {
  string = "";
  std::string text, lower;
  const int32_t at = find_keyword(lines, n_ini, n_end, keyword, comment, rule, text, lower);
  if (at == 0) return false;
  string = text;
  n_ini = at;
  return true;
}

}  // namespace

void number_lines(std::string_view filename, int32_t& n, fio::UnitTable* units) {
  n = 0;
  fio::LineReader own;
  fio::Unit* unit = nullptr;
  fio::LineReader* in = open_file(filename, units, own, unit);
  if (!in) return;
  std::string rec;
  while (in->next(rec)) ++n;
  if (unit) unit->rewind();
}

void reading_lines(std::string_view filename, int32_t nlines, Text_List lines, fio::UnitTable* units) {
  init_err_string();
  fio::LineReader own;
  fio::Unit* unit = nullptr;
  fio::LineReader* in = open_file(filename, units, own, unit);
  if (!in) {
    string_error.set("Not exist the file");
    return;
  }
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max<int32_t>(nlines, 0)), lines.size());
  std::string rec;
  for (std::size_t i = 1; i <= n; ++i) {
    if (!in->next(rec)) rec.clear();
    lines(i) = rec;
  }
  if (unit) unit->rewind();
}

void read_key_str(Const_Text_List lines, int32_t& n_ini, int32_t n_end, std::string_view keyword,
                  fio::CharSpan string, char comment) {
  read_key_text(lines, n_ini, n_end, keyword, string, comment, Comments::bang_or_char);
}

void read_key_strval(Const_Text_List lines, int32_t& n_ini, int32_t n_end, std::string_view keyword,
                     fio::CharSpan string, char comment) {
  read_key_text(lines, n_ini, n_end, keyword, string, comment, Comments::char_only);
}

void read_key_strval(Const_Text_List lines, int32_t& n_ini, int32_t n_end, std::string_view keyword,
                     fio::CharSpan string, std::span<float> vet, std::span<int32_t> ivet, int32_t& iv,
                     char comment) {
  std::fill(vet.begin(), vet.end(), 0.0f);
  std::fill(ivet.begin(), ivet.end(), 0);
  iv = 0;
  if (!read_key_text(lines, n_ini, n_end, keyword, string, comment, Comments::char_only)) return;
  if (string.len_trim() == 0) return;

  // The output keeps the first word; the numbers are read from the rest of it.
  std::string rest(string.view());
  std::string word(rest.size(), ' ');
  cutst(fio::CharSpan(rest), nullptr, fio::CharSpan(word));
  string = word;
  GETNUM(rest, vet, ivet, iv);
  if (iv == 0) {
    std::fill(vet.begin(), vet.end(), 0.0f);
    std::fill(ivet.begin(), ivet.end(), 0);
  }
}

void read_key_value(Const_Text_List lines, int32_t& n_ini, int32_t n_end, std::string_view keyword,
                    std::span<float> vet, std::span<int32_t> ivet, int32_t& iv, char comment) {
  iv = 0;
  std::fill(vet.begin(), vet.end(), 0.0f);
  std::fill(ivet.begin(), ivet.end(), 0);
  std::string text, lower;
  const int32_t at = find_keyword(lines, n_ini, n_end, keyword, comment, Comments::bang_or_char, text, lower);
  if (at == 0) return;
  GETNUM(lower, vet, ivet, iv);
  if (!string_error.failed) n_ini = at;
}

void read_key_valuestd(Const_Text_List lines, int32_t& n_ini, int32_t n_end, std::string_view keyword,
                       std::span<float> vet1, std::span<float> vet2, int32_t& iv, char comment) {
  iv = 0;
  std::fill(vet1.begin(), vet1.end(), 0.0f);
  std::fill(vet2.begin(), vet2.end(), 0.0f);
  std::string text, lower;
  const int32_t at = find_keyword(lines, n_ini, n_end, keyword, comment, Comments::bang_or_char, text, lower);
  if (at == 0) return;
  getnum_std(lower, vet1, vet2, iv);
  if (!string_error.failed) n_ini = at;
}

}  // namespace murv
