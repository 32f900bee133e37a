// CIF syntax: a file's lines cut into data blocks of item-value pairs and loops, following the
// CIF 1.1 grammar (values on the item's line or the next ones, ";" text fields, quoted values
// whose quote ends only before white space, tabs as separators, "#" comments), and the CIF
// numbers value(esd).
#include <algorithm>
#include <charconv>
#include <cmath>

#include "murvlib/structure_files/murv_structure_files_cif.h"

namespace murv {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\0'; }

struct Token {
  std::string text;
  int32_t line = 0;
  bool quoted = false;  // a quoted value or a text field: never a name or a reserved word
};

// The hash key of an item name: lower case, the DDLm "." after the category read as "_", so
// _space_group.name_H-M_alt and _space_group_name_H-M_alt are one item.
std::string key_of(std::string_view name) {
  std::string k = fio::lower(name);
  const std::size_t dot = k.find('.');
  if (dot != std::string::npos) k[dot] = '_';
  return k;
}

// The token begins with the reserved word (lower case), in any case.
bool reserved(const Token& t, std::string_view word) {
  if (t.quoted || t.text.size() < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    char c = t.text[k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[k]) return false;
  }
  return true;
}

// A bare token that may be a reserved word: data_, loop_, save_, global_, stop_.
bool maybe_reserved(const Token& t) {
  if (t.quoted || t.text.size() < 5) return false;
  const char c = t.text[0];
  return std::string_view("dDlLsSgG").find(c) != std::string_view::npos;
}

// The tokens of lines first..last; false with error and error_line set on a quote or a text
// field that does not end.
bool tokens_of(Const_Text_List lines, int32_t first, int32_t last, std::vector<Token>& out, std::string& error,
               int32_t& error_line) {
  for (int32_t i = first; i <= last; ++i) {
    std::string_view l = lines.view(static_cast<std::size_t>(i));
    while (!l.empty() && blank(l.back())) l.remove_suffix(1);
    if (!l.empty() && l[0] == ';') {  // a text field, up to the next line that begins with ";"
      Token t{std::string(l.substr(1)), i, true};
      const int32_t start = i;
      for (++i; i <= last; ++i) {
        std::string_view m = lines.view(static_cast<std::size_t>(i));
        while (!m.empty() && blank(m.back())) m.remove_suffix(1);
        if (!m.empty() && m[0] == ';') break;
        t.text += '\n';
        t.text += m;
      }
      if (i > last) {
        error = "text field from line " + std::to_string(start) + " does not end";
        error_line = start;
        return false;
      }
      out.push_back(std::move(t));
      // What follows the closing ";" on its line is read as more tokens.
      l = lines.view(static_cast<std::size_t>(i)).substr(1);
      while (!l.empty() && blank(l.back())) l.remove_suffix(1);
    }
    std::size_t k = 0;
    while (k < l.size()) {
      if (blank(l[k])) {
        ++k;
        continue;
      }
      if (l[k] == '#') break;
      if (l[k] == '\'' || l[k] == '"') {
        const char q = l[k];
        std::size_t e = k + 1;
        while (e < l.size() && !(l[e] == q && (e + 1 == l.size() || blank(l[e + 1])))) ++e;
        if (e >= l.size()) {
          // A line the caller cut at its width loses its closing quote: the value runs to
          // the cut. Elsewhere the quote must end on its line.
          if (!lines.fixed_width() || l.size() < lines.width()) {
            error = "quoted value does not end";
            error_line = i;
            return false;
          }
          out.push_back({std::string(l.substr(k + 1)), i, true});
          break;
        }
        out.push_back({std::string(l.substr(k + 1, e - k - 1)), i, true});
        k = e + 1;
        continue;
      }
      std::size_t e = k;
      while (e < l.size() && !blank(l[e])) ++e;
      out.push_back({std::string(l.substr(k, e - k)), i, false});
      k = e;
    }
  }
  return true;
}

}  // namespace

const Cif_Value* Cif_Block::item(std::string_view name) const {
  auto it = index.find(key_of(name));
  if (it == index.end()) return nullptr;
  if (it->second.loop < 0) return &pairs[static_cast<std::size_t>(it->second.column)];
  const Cif_Loop& l = loops[static_cast<std::size_t>(it->second.loop)];
  return l.rows() == 1 ? &l.values[static_cast<std::size_t>(it->second.column)] : nullptr;
}

const Cif_Loop* Cif_Block::loop_of(std::string_view name, int32_t* column) const {
  auto it = index.find(key_of(name));
  if (it == index.end() || it->second.loop < 0) return nullptr;
  if (column) *column = it->second.column;
  return &loops[static_cast<std::size_t>(it->second.loop)];
}

bool Cif_Block::has(std::string_view name) const { return index.count(key_of(name)) > 0; }

Cif_Document cif_parse(Const_Text_List lines, int32_t first, int32_t last) {
  Cif_Document doc;
  last = std::min<int32_t>(last, int32_t(lines.size()));
  std::vector<Token> t;
  t.reserve(static_cast<std::size_t>(std::max(0, last - first + 1)) * 6);
  if (!tokens_of(lines, std::max(first, 1), last, t, doc.error, doc.error_line)) return doc;
  // Items before any data_ belong to an unnamed block, kept only when it holds something.
  doc.blocks.emplace_back();
  doc.blocks.back().line = std::max(first, 1);
  bool anonymous = true;
  auto add_name = [&](Cif_Block& b, const std::string& name, int32_t loop, int32_t column, int32_t line) {
    if (!b.index.emplace(key_of(name), Cif_Block::Where{loop, column}).second && doc.error.empty()) {
      doc.error = "item " + name + " given twice in one block";
      doc.error_line = line;
    }
  };
  bool in_save = false;
  for (std::size_t k = 0; k < t.size();) {
    const Token& tok = t[k];
    const bool word = maybe_reserved(tok);
    if (word && reserved(tok, "data_")) {
      if (anonymous && doc.blocks.back().pairs.empty() && doc.blocks.back().loops.empty()) doc.blocks.pop_back();
      anonymous = false;
      doc.blocks.emplace_back();
      doc.blocks.back().name = tok.text.substr(5);
      doc.blocks.back().line = tok.line;
      in_save = false;
      ++k;
      continue;
    }
    if (word && reserved(tok, "save_")) {  // save frames (dictionaries) hold no structure: passed over
      in_save = tok.text.size() > 5;
      ++k;
      continue;
    }
    if (word && (reserved(tok, "global_") || reserved(tok, "stop_"))) {
      ++k;
      continue;
    }
    Cif_Block& b = doc.blocks.back();
    if (word && reserved(tok, "loop_")) {
      Cif_Loop loop;
      loop.line = tok.line;
      ++k;
      while (k < t.size() && !t[k].quoted && !t[k].text.empty() && t[k].text[0] == '_') loop.names.push_back(t[k++].text);
      auto value = [&](const Token& v) {
        return v.quoted || (!v.text.empty() && v.text[0] != '_' &&
                            !(maybe_reserved(v) &&
                              (reserved(v, "loop_") || reserved(v, "data_") || reserved(v, "save_"))));
      };
      std::size_t end = k;
      while (end < t.size() && value(t[end])) ++end;
      loop.values.reserve(end - k);
      for (; k < end; ++k) loop.values.push_back({std::move(t[k].text), t[k].line, t[k].quoted});
      if (in_save) continue;
      if (loop.names.empty()) {
        if (doc.error.empty()) {
          doc.error = "loop_ without item names";
          doc.error_line = loop.line;
        }
        continue;
      }
      loop.ragged = loop.values.size() % loop.names.size() != 0;
      const int32_t index = static_cast<int32_t>(b.loops.size());
      for (std::size_t c = 0; c < loop.names.size(); ++c)
        add_name(b, loop.names[c], index, static_cast<int32_t>(c), loop.line);
      b.loops.push_back(std::move(loop));
      continue;
    }
    if (!tok.quoted && !tok.text.empty() && tok.text[0] == '_') {
      if (k + 1 >= t.size() || (!t[k + 1].quoted && (t[k + 1].text[0] == '_' || reserved(t[k + 1], "loop_") ||
                                                      reserved(t[k + 1], "data_") || reserved(t[k + 1], "save_")))) {
        if (doc.error.empty()) {
          doc.error = "item " + tok.text + " without a value";
          doc.error_line = tok.line;
        }
        ++k;
        continue;
      }
      if (!in_save) {
        add_name(b, tok.text, -1, static_cast<int32_t>(b.pairs.size()), tok.line);
        b.pairs.push_back({std::move(t[k + 1].text), t[k + 1].line, t[k + 1].quoted});
        b.pair_names.push_back(tok.text);
      }
      k += 2;
      continue;
    }
    if (doc.error.empty() && !in_save) {
      doc.error = "value " + tok.text.substr(0, 20) + " without an item name";
      doc.error_line = tok.line;
    }
    ++k;
  }
  if (anonymous && !doc.blocks.empty() && doc.blocks.front().pairs.empty() && doc.blocks.front().loops.empty())
    doc.blocks.clear();
  return doc;
}

bool cif_null(const Cif_Value& v) { return !v.quoted && (v.text == "?" || v.text == "."); }

bool cif_number(std::string_view t, double& value, double& esd) {
  value = 0;
  esd = 0;
  std::size_t k = 0;
  const std::size_t n = t.size();
  if (k < n && (t[k] == '+' || t[k] == '-')) ++k;
  const std::size_t mantissa = k;
  std::size_t digits = 0, decimals = 0;
  while (k < n && fio::is_digit(t[k])) ++k, ++digits;
  if (k < n && t[k] == '.') {
    ++k;
    while (k < n && fio::is_digit(t[k])) ++k, ++digits, ++decimals;
  }
  if (digits == 0) return false;
  int exponent = 0;
  if (k < n && (t[k] == 'e' || t[k] == 'E')) {
    std::size_t e = k + 1;
    if (e < n && (t[e] == '+' || t[e] == '-')) ++e;
    const std::size_t d = e;
    while (e < n && fio::is_digit(t[e])) ++e;
    if (e == d) return false;
    const auto r = std::from_chars(t.data() + (t[k + 1] == '+' ? k + 2 : k + 1), t.data() + e, exponent);
    if (r.ec != std::errc()) return false;
    k = e;
  }
  const char* from = t.data() + (t[0] == '+' ? 1 : 0);
  const auto r = std::from_chars(from, t.data() + k, value);
  if (r.ec != std::errc() || r.ptr != t.data() + k || !std::isfinite(value)) return false;
  (void)mantissa;
  if (k < n && t[k] == '(') {
    std::size_t e = k + 1;
    uint64_t s = 0;
    while (e < n && fio::is_digit(t[e])) {
      if (s > 100000000000ULL) return false;
      s = s * 10 + uint64_t(t[e] - '0');
      ++e;
    }
    if (e == k + 1 || e >= n || t[e] != ')') return false;
    static constexpr double tens[] = {1, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9};
    const int scale = exponent - static_cast<int>(decimals);
    esd = double(s) * (scale <= 0 && scale > -10 ? tens[-scale] : std::pow(10.0, double(scale)));
    k = e + 1;
  }
  return k == n && std::isfinite(esd);
}

}  // namespace murv
