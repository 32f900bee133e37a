// Parsing of format texts and the cache of parsed formats. The grammar: a parenthesised
// list of items, case-insensitive, blanks ignored outside quoted literals, commas optional
// between items (always around "/" and ":"), repeat counts before data descriptors, groups
// and "/"; anything after the final ")" is ignored.
#include <memory>
#include <unordered_map>

#include "runtime/format.h"

namespace fio {

class FormatParser {
 public:
  FormatParser(std::string_view text, Format& f) : s_(text), f_(f) {}

  bool run(Status& st) {
    f_.text_ = std::string(s_);
    f_.toks_.clear();
    f_.lits_.clear();
    f_.no_digits_output_ = false;
    skip();
    if (!eat('(')) return fail(st, "Missing initial left parenthesis in format");
    if (!list(st, 1)) return false;
    if (!bounded(st)) return false;
    FormatToken end;
    end.kind = FormatToken::End;
    f_.toks_.push_back(end);
    // Reversion restarts at the last group opened at the top level.
    std::size_t rev = 0;
    for (std::size_t i = 0; i < f_.toks_.size(); ++i)
      if (f_.toks_[i].kind == FormatToken::GroupOpen && depth_of_[i] == 1) rev = i;
    f_.reversion_ = rev;
    f_.reversion_has_data_ = false;
    for (std::size_t i = 0; i < f_.toks_.size(); ++i) {
      if (f_.toks_[i].kind != FormatToken::Data) continue;
      if (i >= rev) f_.reversion_has_data_ = true;
    }
    return true;
  }

 private:
  bool fail(Status& st, std::string_view what) {
    if (failed_) return false;
    failed_ = true;
    st.code = iostat::format;
    std::size_t col = pos_ < s_.size() ? pos_ + 1 : s_.size() + 1;
    st.message = std::string(what) + " at column " + std::to_string(col) + " of \"" + std::string(s_) + "\"";
    return false;
  }
  void skip() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
  }
  // Next significant character, upper-cased; 0 at the end of the text.
  char peek() {
    skip();
    return pos_ < s_.size() ? upper_char(s_[pos_]) : '\0';
  }
  bool eat(char c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  // At an "E": whether the next significant character makes it "ES" or "EN".
  bool next_is_es_or_en() {
    std::size_t p = pos_ + 1;
    while (p < s_.size() && (s_[p] == ' ' || s_[p] == '\t')) ++p;
    const char c = p < s_.size() ? upper_char(s_[p]) : '\0';
    return c == 'S' || c == 'N';
  }
  // An unsigned number, blanks between its digits allowed; -1 when none is there, -2 when
  // it is above limit.
  int32_t number(int32_t limit = kMaxFormatColumns) {
    if (!is_digit(peek())) return -1;
    int64_t v = 0;
    bool over = false;
    while (is_digit(peek())) {
      v = v * 10 + (s_[pos_++] - '0');
      if (v > limit) over = true;
      if (v > 1000000000) v = 1000000000;
    }
    return over ? -2 : static_cast<int32_t>(v);
  }
  // A width, digit count or position above kMaxFormatColumns, named by its descriptor.
  bool too_wide(Status& st) {
    while (pos_ < s_.size() && (is_digit(s_[pos_]) || s_[pos_] == '.' || upper_char(s_[pos_]) == 'E' || s_[pos_] == ' '))
      ++pos_;
    return fail(st, "Width or position of '" + descriptor_text(start_) + "' exceeds the limit of " +
                        std::to_string(kMaxFormatColumns) + " columns in format");
  }
  std::string descriptor_text(std::size_t start) const {
    std::string d;
    for (std::size_t i = start; i < pos_ && i < s_.size(); ++i)
      if (s_[i] != ' ' && s_[i] != '\t') d.push_back(s_[i]);
    if (d.size() > 40) d = d.substr(0, 37) + "...";
    return d;
  }
  // The work of the format beyond its data items (see kMaxFormatPassWork): one pass of
  // every group, and all passes of a group without data items, must stay within the
  // bound, so a damaged text such as "(50(99999999()),l1)" or "(l1,(i1,9999999(/)))" is
  // refused before it runs. Empty groups count one unit per pass.
  static int64_t token_work(const FormatToken& t) {
    switch (t.kind) {
      case FormatToken::Literal: return 1 + static_cast<int64_t>(t.lit_len);
      case FormatToken::Skip: return 1 + t.w;
      case FormatToken::Slash: return 16 * static_cast<int64_t>(t.repeat);
      case FormatToken::Data: return 0;
      default: return 1;
    }
  }
  // One pass of the tokens [first, last) of the group opening at open (npos: the whole
  // format): its work and whether it holds a data item. Fails when a bound is passed.
  bool pass_work(Status& st, std::size_t open, std::size_t first, std::size_t last, int64_t& work, bool& data) {
    work = 1;
    data = false;
    for (std::size_t k = first; k < last; ++k) {
      const FormatToken& u = f_.toks_[k];
      if (u.kind == FormatToken::GroupOpen) {
        int64_t inner = 0;
        bool inner_data = false;
        if (!pass_work(st, k, k + 1, static_cast<std::size_t>(u.w), inner, inner_data)) return false;
        if (inner_data) {
          data = true;
          work += inner;
        } else {
          const int64_t all = inner * u.repeat;
          if (all > kMaxFormatPassWork) return over_limit(st, u);
          work += all;
        }
        k = static_cast<std::size_t>(u.w);
        continue;
      }
      if (u.kind == FormatToken::Data) data = true;
      work += token_work(u);
      if (work > kMaxFormatPassWork)
        return open == std::string::npos ? over_limit(st, u) : over_limit(st, f_.toks_[open]);
    }
    return true;
  }
  bool over_limit(Status& st, const FormatToken& t) {
    pos_ = t.src_off + t.src_len;
    return fail(st, "Repeat work of '" + descriptor_text(t.src_off) + "' exceeds the limit of " +
                        std::to_string(kMaxFormatPassWork) + " steps in format");
  }
  bool bounded(Status& st) {
    int64_t work = 0;
    bool data = false;
    return pass_work(st, std::string::npos, 0, f_.toks_.size(), work, data);
  }

  void push(FormatToken t, int depth) {
    t.src_off = static_cast<uint32_t>(start_);
    t.src_len = static_cast<uint32_t>(pos_ - start_);
    f_.toks_.push_back(t);
    depth_of_.push_back(depth);
  }

  // Items up to and including the ")" closing the current list.
  bool list(Status& st, int depth) {
    bool need_sep = false;  // an item was just parsed
    for (;;) {
      char c = peek();
      if (c == '\0') return fail(st, "Unexpected end of format string");
      if (c == ')') {
        ++pos_;
        return true;
      }
      if (c == ',') {
        ++pos_;
        if (!need_sep) return fail(st, "Unexpected comma in format");
        need_sep = false;
        // One comma before a ")" is accepted, as the reference run time does: "(i3,)".
        continue;
      }
      // A missing comma between items is accepted, as the reference run time does.
      if (!item(st, depth)) return false;
      need_sep = true;
    }
  }

  // One item of a list: a literal, a "/", ":" or "$", a group or an edit descriptor, each
  // with its optional repeat count.
  bool item(Status& st, int depth) {
    char c = peek();
    start_ = pos_;
    if (c == '\'' || c == '"') return literal(st, depth);
    if (c == '/' || c == ':' || c == '$') {
      ++pos_;
      FormatToken t;
      t.kind = c == '/' ? FormatToken::Slash : c == ':' ? FormatToken::Colon : FormatToken::Dollar;
      push(t, depth);
      return true;
    }
    int32_t rep = -1;
    const bool unlimited = c == '*';
    if (unlimited) {
      ++pos_;
      if (peek() != '(') return fail(st, "Left parenthesis required after '*'");
      rep = kUnlimited;  // as long as items remain
    } else if (is_digit(c)) {
      rep = number(kUnlimited);
      if (rep == -2) return fail(st, "Repeat count too large in format");
      if (rep == 0) return fail(st, "Zero repeat count in format");
    }
    c = peek();
    if (c == '(') return group(st, depth, rep, unlimited);
    if (c == '/') {
      ++pos_;
      FormatToken t;
      t.kind = FormatToken::Slash;
      t.repeat = rep > 0 ? rep : 1;
      push(t, depth);
      return true;
    }
    if (c == '\0') return fail(st, "Unexpected end of format string");
    return descriptor(st, depth, rep, c);
  }

  // A parenthesised group repeated rep times (unlimited: "*(...)", which needs a data
  // descriptor inside).
  bool group(Status& st, int depth, int32_t rep, bool unlimited) {
    const std::size_t start = start_;
    ++pos_;
    if (depth >= 64) return fail(st, "Format nesting too deep");
    std::size_t open = f_.toks_.size();
    FormatToken t;
    t.kind = FormatToken::GroupOpen;
    t.repeat = rep > 0 ? rep : 1;
    push(t, depth);
    if (!list(st, depth + 1)) return false;
    FormatToken cl;
    cl.kind = FormatToken::GroupClose;
    cl.w = static_cast<int32_t>(open);
    f_.toks_[open].w = static_cast<int32_t>(f_.toks_.size());
    start_ = start;
    push(cl, depth);
    f_.toks_[open].src_len = f_.toks_.back().src_len;
    if (unlimited) {
      bool data = false;
      for (std::size_t i = open; i < f_.toks_.size(); ++i) data = data || f_.toks_[i].kind == FormatToken::Data;
      if (!data) return fail(st, "Unlimited group without a data descriptor in format");
    }
    return true;
  }

  // An edit descriptor whose letter c (upper-cased) is at the current position, after the
  // repeat count rep.
  bool descriptor(Status& st, int depth, int32_t rep, char c) {
    ++pos_;
    FormatToken t;
    t.repeat = rep > 0 ? rep : 1;
    bool ok = true;
    switch (c) {
      case 'X':
        // nX: the number before X is its count, not a repeat; a bare X is 1X.
        if (rep > kMaxFormatColumns) return too_wide(st);
        t.kind = FormatToken::Skip;
        t.w = rep > 0 ? rep : 1;
        t.repeat = 1;
        break;
      case 'T': ok = tab(st, rep, t); break;
      case 'B': ok = blank_mode(st, rep, t); break;
      case 'A':
      case 'L': ok = text_or_logical(st, c, t); break;
      case 'I': ok = integer(st, t); break;
      case 'F':
      case 'E':
      case 'D':
      case 'G': ok = real(st, c, t); break;
      default:
        --pos_;
        return fail(st, "Unexpected element in format");
    }
    if (ok) push(t, depth);
    return ok;
  }

  // Tn, TLn, TRn (no repeat count).
  bool tab(Status& st, int32_t rep, FormatToken& t) {
    if (rep > 0) return fail(st, "Repeat count not allowed before T in format");
    char n = peek();
    if (n == 'L' || n == 'R') ++pos_;
    int32_t v = number();
    if (v == -2) return too_wide(st);
    if (v < 0) return fail(st, "Positive width required with T in format");
    if (v == 0) return fail(st, "Positive width required with T in format");
    t.kind = n == 'L' ? FormatToken::TabLeft : n == 'R' ? FormatToken::Skip : FormatToken::Tab;
    t.w = v;
    return true;
  }

  // BN, BZ (no repeat count).
  bool blank_mode(Status& st, int32_t rep, FormatToken& t) {
    char n = peek();
    if (rep > 0 || (n != 'N' && n != 'Z')) return fail(st, "Unsupported edit descriptor in format");
    ++pos_;
    t.kind = n == 'N' ? FormatToken::BlankNull : FormatToken::BlankZero;
    return true;
  }

  // A[w], L[w] (a bare L is L1).
  bool text_or_logical(Status& st, char c, FormatToken& t) {
    t.kind = FormatToken::Data;
    t.letter = c;
    int32_t w = number();
    if (w == -2) return too_wide(st);
    if (w == 0) return fail(st, "Zero width in format descriptor");
    if (w > 0) {
      t.has_w = true;
      t.w = w;
    } else if (c == 'L') {
      t.has_w = true;
      t.w = 1;
    }
    return true;
  }

  // Iw[.m].
  bool integer(Status& st, FormatToken& t) {
    t.kind = FormatToken::Data;
    t.letter = 'I';
    int32_t w = number();
    if (w == -2) return too_wide(st);
    if (w < 0) return fail(st, "Nonnegative width required in format");
    t.has_w = true;
    t.w = w;
    if (eat('.')) {
      int32_t m = number();
      if (m == -2) return too_wide(st);
      if (m < 0) return fail(st, "Nonnegative width required in format");
      if (w > 0 && m > w) return fail(st, "Minimum digits exceeds field width in format");
      t.m = m;
    }
    return true;
  }

  // Fw.d, Ew.d[Ee], ESw.d[Ee], Dw.d, Gw.d[Ee].
  bool real(Status& st, char c, FormatToken& t) {
    t.kind = FormatToken::Data;
    t.letter = c;
    if (c == 'E' && peek() == 'S') {
      ++pos_;
      t.letter = 'S';
    } else if (c == 'E' && peek() == 'N') {
      return fail(st, "Unsupported edit descriptor EN in format");
    }
    int32_t w = number();
    if (w == -2) return too_wide(st);
    if (w < 0) return fail(st, "Nonnegative width required in format");
    if (w == 0 && t.letter != 'F') return fail(st, "Positive width required in format");
    t.has_w = true;
    t.w = w;
    if (!eat('.')) return fail(st, "Period required in format");
    int32_t d = number();
    if (d == -2) return too_wide(st);
    if (d < 0) return fail(st, "Nonnegative width required in format");
    // Ew.0, Dw.0 and Gw.0 read as Fw.0 does; only writing a real with them is an error.
    if (d == 0 && (t.letter == 'E' || t.letter == 'D' || t.letter == 'G')) f_.no_digits_output_ = true;
    t.d = d;
    // An exponent width Ee (also taken, and ignored, after F0.d); "ES" and "EN" there
    // start the next descriptor instead.
    if ((t.letter != 'F' || w == 0) && t.letter != 'D' && peek() == 'E' && !next_is_es_or_en()) {
      ++pos_;
      int32_t e = number();
      if (e == -2) return too_wide(st);
      if (e <= 0) return fail(st, "Positive exponent width required in format");
      t.e = e;
    }
    return true;
  }

  bool literal(Status& st, int depth) {
    char q = s_[pos_++];
    FormatToken t;
    t.kind = FormatToken::Literal;
    t.lit_off = static_cast<uint32_t>(f_.lits_.size());
    for (;;) {
      if (pos_ >= s_.size()) return fail(st, "Unterminated character constant in format");
      char c = s_[pos_++];
      if (c == q) {
        if (pos_ < s_.size() && s_[pos_] == q) {
          f_.lits_.push_back(q);
          ++pos_;
          continue;
        }
        break;
      }
      f_.lits_.push_back(c);
    }
    t.lit_len = static_cast<uint32_t>(f_.lits_.size()) - t.lit_off;
    push(t, depth);
    return true;
  }

  std::string_view s_;
  Format& f_;
  static constexpr int32_t kUnlimited = 100000000;  // the count of "*(...)"
  std::size_t pos_ = 0;
  std::size_t start_ = 0;  // where the item being parsed began
  bool failed_ = false;
  std::vector<int> depth_of_;  // nesting depth of each token (1 = top level)
};

bool Format::parse(std::string_view text, Format& out, Status& st) {
  FormatParser p(text, out);
  return p.run(st);
}

namespace {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Parsed formats by their exact text. The programs are single-threaded; the most recent
// lookup is remembered because statements in a loop repeat the same text.
struct FormatCache {
  std::unordered_map<std::string, std::unique_ptr<Format>, TextHash, std::equal_to<>> map;
  const Format* last = nullptr;

  const Format* find(std::string_view text) {
    if (last && last->text() == text) return last;
    auto it = map.find(text);
    if (it == map.end()) return nullptr;
    last = it->second.get();
    return last;
  }
  const Format* add(std::string_view text, std::unique_ptr<Format> f) {
    const Format* p = f.get();
    map.emplace(std::string(text), std::move(f));
    last = p;
    return p;
  }
};

FormatCache& cache() {
  static FormatCache c;
  return c;
}

}  // namespace

const Format* parse_format(std::string_view text, Status& st) {
  st = Status{};
  if (const Format* f = cache().find(text)) return f;
  auto f = std::make_unique<Format>();
  if (!Format::parse(text, *f, st)) return nullptr;
  return cache().add(text, std::move(f));
}

const Format& format(std::string_view text) {
  Status st;
  const Format* f = parse_format(text, st);
  if (!f) throw FormatError(st.message);
  return *f;
}

}  // namespace fio
