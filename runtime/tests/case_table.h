// Loader for the measured tables of layout cases (runtime/tests/data/format-*.tsv): one row per
// case with the columns kind, format, inputs and expected. The helpers split the columns'
// small syntax: output items ("r4:1.5 | a:\"ab\""), read sources ("internal \"12\" into i4,a3"),
// expected read results ("i4=12 | a3=unchanged ; iostat=5010 (...)", statements joined by
// " ;; ") and JSON strings. Header-only, shared by the formatted and list-directed tests.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/items.h"

namespace kvcase {

struct Case {
  int line = 0;      // line number in the file, for messages
  std::string file;  // the table's file name
  std::string kind, format, inputs, expected;
  std::string where() const {
    return file + " row at line " + std::to_string(line) + ": " + kind + "\t" + format + "\t" + inputs + "\t" +
           expected;
  }
};

// The measured tables in the repository (tools/gen_format_cases.py writes them): the
// runtime's design cases, the cases where it once departed from the reference, and the
// layouts of the engine's per-cycle results listing.
inline std::vector<std::string> table_paths() {
  return {std::string(KV_TEST_DATA) + "/format-cases.tsv", std::string(KV_TEST_DATA) + "/format-departures.tsv",
          std::string(KV_TEST_DATA) + "/format-listings.tsv", std::string(KV_TEST_DATA) + "/format-profile.tsv"};
}
inline std::string table_path() { return table_paths().front(); }

// The rows (without the header line) of one table; nullopt when it cannot be read.
inline std::optional<std::vector<Case>> load_table(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<Case> rows;
  std::string ln;
  int n = 0;
  while (std::getline(in, ln)) {
    ++n;
    if (!ln.empty() && ln.back() == '\r') ln.pop_back();
    if (ln.empty() || n == 1) continue;
    Case c;
    c.line = n;
    c.file = path.substr(path.rfind('/') + 1);
    std::size_t a = ln.find('\t'), b = ln.find('\t', a + 1), d = ln.find('\t', b + 1);
    if (a == std::string::npos || b == std::string::npos || d == std::string::npos) continue;
    c.kind = ln.substr(0, a);
    c.format = ln.substr(a + 1, b - a - 1);
    c.inputs = ln.substr(b + 1, d - b - 1);
    c.expected = ln.substr(d + 1);
    rows.push_back(std::move(c));
  }
  return rows;
}

// All rows of every table. A table that is missing is a failure of the test that asks,
// never a reason to skip: the tables are part of the repository.
inline std::vector<Case> load_cases() {
  std::vector<Case> all;
  for (const std::string& p : table_paths()) {
    auto rows = load_table(p);
    if (!rows) throw std::runtime_error("the measured case table is missing: " + p);
    all.insert(all.end(), rows->begin(), rows->end());
  }
  return all;
}

inline std::vector<Case> rows_of_kind(const std::vector<Case>& all, std::string_view kind) {
  std::vector<Case> r;
  for (const auto& c : all)
    if (c.kind == kind) r.push_back(c);
  return r;
}

// ---- small syntax -----------------------------------------------------------------------

// Decodes the JSON string starting at s[pos] == '"'; pos is left after the closing quote.
// Returns false on a malformed string.
inline bool json_string(std::string_view s, std::size_t& pos, std::string& out) {
  out.clear();
  if (pos >= s.size() || s[pos] != '"') return false;
  ++pos;
  while (pos < s.size()) {
    char c = s[pos++];
    if (c == '"') return true;
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    if (pos >= s.size()) return false;
    char e = s[pos++];
    switch (e) {
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'b': out.push_back('\b'); break;
      case 'f': out.push_back('\f'); break;
      case 'u': {
        if (pos + 4 > s.size()) return false;
        unsigned v = 0;
        std::from_chars(s.data() + pos, s.data() + pos + 4, v, 16);
        pos += 4;
        out.push_back(static_cast<char>(v & 0xFF));  // the table's texts are single bytes
        break;
      }
      default: out.push_back(e);
    }
  }
  return false;
}

// Splits s at each occurrence of sep that is outside JSON strings.
inline std::vector<std::string> split_outside_quotes(std::string_view s, std::string_view sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  bool inq = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (inq) {
      if (c == '\\') ++i;
      else if (c == '"') inq = false;
      continue;
    }
    if (c == '"') {
      inq = true;
      continue;
    }
    if (s.compare(i, sep.size(), sep) == 0) {
      parts.emplace_back(s.substr(start, i - start));
      i += sep.size() - 1;
      start = i + 1;
    }
  }
  parts.emplace_back(s.substr(start));
  return parts;
}

inline std::string_view strip(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

inline bool parse_float_text(std::string_view t, double& v) {
  t = strip(t);
  bool neg = false;
  std::string_view u = t;
  if (!u.empty() && (u[0] == '-' || u[0] == '+')) {
    neg = u[0] == '-';
    u.remove_prefix(1);
  }
  std::string low;
  for (char c : u) low.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  if (low == "inf" || low == "infinity") {
    v = neg ? -HUGE_VAL : HUGE_VAL;
    return true;
  }
  if (low == "nan") {
    v = neg ? -std::nan("") : std::nan("");  // the sign bit of a NaN is measured too
    return true;
  }
  auto r = std::from_chars(u.data(), u.data() + u.size(), v);
  if (r.ec != std::errc() || r.ptr != u.data() + u.size()) return false;
  if (neg) v = -v;
  return true;
}
inline bool parse_float_text(std::string_view t, float& v) {
  std::string_view u = strip(t);
  if (!u.empty() && u[0] == '+') u.remove_prefix(1);
  std::string low;
  for (char c : u) low.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  if (low.find("inf") != std::string::npos || low.find("nan") != std::string::npos) {
    double d = 0;
    if (!parse_float_text(u, d)) return false;
    v = static_cast<float>(d);
    return true;
  }
  auto r = std::from_chars(u.data(), u.data() + u.size(), v);  // nearest float, like 1.23f
  return r.ec == std::errc() && r.ptr == u.data() + u.size();
}

// ---- output items -----------------------------------------------------------------------

struct Value {
  std::string type;  // "i4", "r4", "r8", "l4", "a"
  int32_t i = 0;
  float f = 0;
  double d = 0;
  bool l = false;
  std::string s;
};

// "r4:1.5 | i4:3 | a:\"x\"" or "(no items)"; false on a malformed list.
inline bool parse_items(std::string_view text, std::vector<Value>& out) {
  out.clear();
  text = strip(text);
  if (text == "(no items)" || text.empty()) return true;
  for (const auto& part : split_outside_quotes(text, " | ")) {
    std::string_view p = strip(part);
    std::size_t colon = p.find(':');
    if (colon == std::string_view::npos) return false;
    Value v;
    v.type = std::string(p.substr(0, colon));
    std::string_view t = p.substr(colon + 1);
    if (v.type == "a") {
      std::size_t pos = 0;
      if (!json_string(t, pos, v.s)) return false;
    } else if (v.type == "i4") {
      auto r = std::from_chars(t.data(), t.data() + t.size(), v.i);
      if (r.ec != std::errc()) return false;
    } else if (v.type == "r4") {
      if (!parse_float_text(t, v.f)) return false;
    } else if (v.type == "r8") {
      if (!parse_float_text(t, v.d)) return false;
    } else if (v.type == "l4") {
      v.l = !t.empty() && (t[0] == 'T' || t[0] == 't');
    } else {
      return false;
    }
    out.push_back(std::move(v));
  }
  return true;
}

// Output items referring to the values (which must outlive them).
inline fio::OutItems to_out_items(const std::vector<Value>& vs) {
  fio::OutItems items;
  for (const auto& v : vs) {
    if (v.type == "i4") fio::add_item(items, v.i);
    else if (v.type == "r4") fio::add_item(items, v.f);
    else if (v.type == "r8") fio::add_item(items, v.d);
    else if (v.type == "l4") fio::add_item(items, fio::Logical(v.l));
    else fio::add_item(items, std::string_view(v.s));
  }
  return items;
}

// ---- read sources -----------------------------------------------------------------------

struct ReadInput {
  std::string source;  // "internal", "internal(512)" or "file"
  std::string text;    // decoded
  std::string note;    // words in parentheses after the text, if any
  bool file_no_final_newline = false;
  std::vector<std::vector<std::string>> statements;  // target types per read statement
  std::optional<bool> logical_preset;                // "preset to T"
  // The file's bytes: the text ended by LF unless it already ends with one or the row says not.
  std::string file_bytes() const {
    if (file_no_final_newline || (!text.empty() && text.back() == '\n')) return text;
    return text + "\n";
  }
};

inline std::vector<std::string> split_types(std::string_view s) {
  std::vector<std::string> r;
  for (const auto& p : split_outside_quotes(strip(s), ",")) r.emplace_back(strip(p));
  return r;
}

inline bool parse_read_input(std::string_view text, ReadInput& ri) {
  ri = ReadInput{};
  text = strip(text);
  std::size_t q = text.find('"');
  if (q == std::string_view::npos) return false;
  ri.source = std::string(strip(text.substr(0, q)));
  std::size_t pos = q;
  if (!json_string(text, pos, ri.text)) return false;
  std::string_view rest = strip(text.substr(pos));
  if (!rest.empty() && rest[0] == '(') {
    std::size_t close = rest.find(')');
    if (close == std::string_view::npos) return false;
    ri.note = std::string(rest.substr(1, close - 1));
    rest = strip(rest.substr(close + 1));
    if (ri.note.find("no line end") != std::string::npos) ri.file_no_final_newline = true;
  }
  if (!rest.empty() && (rest[0] == ',' || rest[0] == ';')) rest = strip(rest.substr(1));
  std::size_t preset = rest.find(" preset to ");
  if (preset != std::string_view::npos) {
    std::string_view v = strip(rest.substr(preset + 11));
    ri.logical_preset = !v.empty() && (v[0] == 'T' || v[0] == 't');
    rest = rest.substr(0, preset);
  }
  int repeat = 1;
  if (rest.substr(0, 11) == "three reads") repeat = 3;
  if (rest.substr(0, 9) == "two reads") repeat = 2;
  std::size_t into = rest.find("into ");
  if (into == std::string_view::npos) return false;
  std::string_view lists = rest.substr(into + 5);
  for (const auto& st : split_outside_quotes(lists, " then ")) ri.statements.push_back(split_types(st));
  while (static_cast<int>(ri.statements.size()) < repeat) ri.statements.push_back(ri.statements.front());
  return true;
}

// ---- expected read results --------------------------------------------------------------

struct Expected {
  std::string type;        // "i4", "r4", "r8", "l4", "aN"
  bool unchanged = false;
  std::string value;       // decoded text for a texts, else the value's spelling
};

struct ExpectedStatement {
  std::string format;      // "[*]" / "[(a)]" prefix without brackets, empty when absent
  std::vector<Expected> values;
  int iostat = 0;
  std::string comment;     // the parenthesised message after the status, if any
};

// "i4=1 | a3=\"abc\" ; iostat=0 (...)", statements joined by " ;; ".
inline bool parse_expected_read(std::string_view text, std::vector<ExpectedStatement>& out) {
  out.clear();
  for (const auto& stp : split_outside_quotes(strip(text), " ;; ")) {
    ExpectedStatement st;
    std::string_view s = strip(stp);
    if (!s.empty() && s[0] == '[') {
      std::size_t close = s.find("] ");
      if (close == std::string_view::npos) return false;
      st.format = std::string(s.substr(1, close - 1));
      s = strip(s.substr(close + 1));
    }
    auto semi = split_outside_quotes(s, " ; ");
    if (semi.size() > 1) {
      std::string_view io = strip(semi[1]);
      if (io.substr(0, 7) != "iostat=") return false;
      io.remove_prefix(7);
      auto r = std::from_chars(io.data(), io.data() + io.size(), st.iostat);
      if (r.ec != std::errc()) return false;
      st.comment = std::string(strip(std::string_view(r.ptr, static_cast<std::size_t>(io.data() + io.size() - r.ptr))));
    }
    for (const auto& vp : split_outside_quotes(strip(semi[0]), " | ")) {
      std::string_view v = strip(vp);
      std::size_t eq = v.find('=');
      if (eq == std::string_view::npos) return false;
      Expected e;
      e.type = std::string(v.substr(0, eq));
      std::string_view val = v.substr(eq + 1);
      if (val == "unchanged") {
        e.unchanged = true;
      } else if (!val.empty() && val[0] == '"') {
        std::size_t pos = 0;
        if (!json_string(val, pos, e.value)) return false;
      } else {
        e.value = std::string(val);
      }
      st.values.push_back(std::move(e));
    }
    out.push_back(std::move(st));
  }
  return true;
}

// "error iostat=N (message)..." -> N; nullopt when the text is not an error expectation.
inline std::optional<int> expected_error(std::string_view text) {
  text = strip(text);
  if (text.substr(0, 13) != "error iostat=") return std::nullopt;
  text.remove_prefix(13);
  int v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc()) return std::nullopt;
  return v;
}

// ---- read targets with sentinel contents --------------------------------------------------

// Storage for one statement's targets, preset to values a read must not produce by accident
// so that "unchanged" can be checked: texts are filled with text_fill.
struct TargetSet {
  std::vector<std::string> types;
  std::vector<int32_t> ints;
  std::vector<float> reals4;
  std::vector<double> reals8;
  std::vector<char> logicals;  // bool storage (vector<bool> has no addressable elements)
  std::vector<std::string> texts;
  std::vector<std::size_t> slot;  // index into the vector of its type
  bool logical_preset = true;
  char text_fill = 'Z';

  static constexpr int32_t int_sentinel = -1234567;
  static constexpr float real4_sentinel = -9876.5f;
  static constexpr double real8_sentinel = -98765.4321;

  explicit TargetSet(std::vector<std::string> t, bool lpreset = true, char fill = 'Z')
      : types(std::move(t)), logical_preset(lpreset), text_fill(fill) {
    for (const auto& ty : types) {
      if (ty == "i4") slot.push_back(ints.size()), ints.push_back(int_sentinel);
      else if (ty == "r4") slot.push_back(reals4.size()), reals4.push_back(real4_sentinel);
      else if (ty == "r8") slot.push_back(reals8.size()), reals8.push_back(real8_sentinel);
      else if (ty == "l4") slot.push_back(logicals.size()), logicals.push_back(lpreset);
      else slot.push_back(texts.size()),
      texts.emplace_back(static_cast<std::size_t>(std::atoi(ty.c_str() + 1)), text_fill);
    }
  }
  TargetSet(const TargetSet&) = delete;
  TargetSet& operator=(const TargetSet&) = delete;

  fio::InTargets targets() {
    fio::InTargets v;
    for (std::size_t k = 0; k < types.size(); ++k) {
      const auto& ty = types[k];
      std::size_t s = slot[k];
      if (ty == "i4") v.push_back({fio::ItemKind::Int, &ints[s], 0});
      else if (ty == "r4") v.push_back({fio::ItemKind::Real4, &reals4[s], 0});
      else if (ty == "r8") v.push_back({fio::ItemKind::Real8, &reals8[s], 0});
      else if (ty == "l4") v.push_back({fio::ItemKind::Logical, &logicals[s], 0});
      else v.push_back({fio::ItemKind::Char, texts[s].data(), texts[s].size()});
    }
    return v;
  }

  // Whether got is the value the text gives (a NaN matches a NaN, a zero only a zero of its
  // sign); nullopt when the text is no number.
  template <class T>
  static std::optional<bool> same_real(const std::string& text, T got) {
    T want = 0;
    if (!parse_float_text(text, want)) return std::nullopt;
    return (std::isnan(want) && std::isnan(got) && std::signbit(want) == std::signbit(got)) ||
           (want == got && std::signbit(want) == std::signbit(got));
  }

  // Compares target k with the expectation; an empty string when it matches, else a description.
  std::string check(std::size_t k, const Expected& e) const {
    const auto& ty = types[k];
    std::size_t s = slot[k];
    auto bad = [&](const std::string& got) {
      return "item " + std::to_string(k + 1) + " (" + ty + "): expected " +
             (e.unchanged ? std::string("unchanged") : e.value) + ", got " + got;
    };
    if (ty == "i4") {
      int32_t got = ints[s];
      if (e.unchanged) return got == int_sentinel ? "" : bad(std::to_string(got));
      int32_t want = 0;
      std::from_chars(e.value.data(), e.value.data() + e.value.size(), want);
      return got == want && got != int_sentinel ? "" : bad(std::to_string(got));
    }
    if (ty == "r4" || ty == "r8") {
      double got = ty == "r4" ? static_cast<double>(reals4[s]) : reals8[s];
      std::string gs = std::to_string(got);
      char buf[64];
      auto r = std::to_chars(buf, buf + sizeof buf, got);
      gs.assign(buf, r.ptr);
      bool is_sentinel = ty == "r4" ? reals4[s] == real4_sentinel : reals8[s] == real8_sentinel;
      if (e.unchanged) return is_sentinel ? "" : bad(gs);
      const std::optional<bool> same = ty == "r4" ? same_real(e.value, reals4[s]) : same_real(e.value, reals8[s]);
      if (!same) return bad("(unparsable expectation)");
      return *same ? "" : bad(gs);
    }
    if (ty == "l4") {
      bool got = logicals[s] != 0;
      std::string gs = got ? "T" : "F";
      if (e.unchanged) return got == logical_preset ? "" : bad(gs);
      bool want = !e.value.empty() && (e.value[0] == 'T' || e.value[0] == 't');
      return got == want ? "" : bad(gs);
    }
    const std::string& got = texts[s];
    if (e.unchanged) return got == std::string(got.size(), text_fill) ? "" : bad("\"" + got + "\"");
    return got == e.value ? "" : bad("\"" + got + "\"");
  }
};

}  // namespace kvcase
