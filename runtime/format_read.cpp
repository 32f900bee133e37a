// Formatted input: runs a parsed format over the targets of one read statement. Records
// are padded with blanks as far as the format needs; blanks inside numeric fields are
// ignored; F, E, D and G fields without a point take the last d digits as decimals.
// Numbers are rebuilt as [-]digits[.digits][e[-]digits] and converted with
// std::from_chars into the target's own type (correct rounding, no locale).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "runtime/decimal.h"
#include "runtime/format.h"
#include "runtime/format_run.h"

namespace fio {

namespace {

std::string shown(std::string_view field) {
  std::string s;
  for (char c : field) {
    if (c == '\t') s += "\\t";
    else s.push_back(c);
  }
  return "\"" + s + "\"";
}

// Removes blanks from a numeric field, or (BZ) turns the blanks after the first non-blank
// character into zeros. A field without blanks inside is returned as it is.
std::string_view squeeze(std::string_view field, bool blank_zero, std::string& buf, bool* inner = nullptr) {
  std::size_t a = 0, e = field.size();
  while (a < e && field[a] == ' ') ++a;
  while (e > a && field[e - 1] == ' ') --e;
  if (inner) *inner = field.substr(a, e - a).find(' ') != std::string_view::npos;
  if (blank_zero) e = field.size();
  std::string_view core = field.substr(a, e - a);
  if (core.find(' ') == std::string_view::npos) return core;
  buf.clear();
  for (char c : core) {
    if (c != ' ') buf.push_back(c);
    else if (blank_zero) buf.push_back('0');
  }
  return buf;
}

// The length of a leading sign of a numeric field (0 or 1); neg says whether it is '-'.
std::size_t sign_length(std::string_view s, bool& neg) {
  neg = !s.empty() && s[0] == '-';
  return !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
}

// Parses an integer field (blanks removed); 0 ok, else the status code.
int parse_int(std::string_view s, bool tail_ok, int32_t& out) {
  if (s.empty()) {
    out = 0;
    return 0;
  }
  bool neg = false;
  std::size_t i = sign_length(s, neg);
  if (i == s.size()) {
    if (!tail_ok) return iostat::bad_value;
    out = 0;
    return 0;
  }
  // Overflow is reported at the digit where it happens, before any later bad character.
  const int64_t limit = neg ? 2147483648LL : 2147483647LL;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c < '0' || c > '9') return iostat::bad_value;
    v = v * 10 + (c - '0');
    if (v > limit) return iostat::overflow;
  }
  out = static_cast<int32_t>(neg ? -v : v);
  return 0;
}

bool ieq(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower_char(a[i]) != lower[i]) return false;
  return true;
}

// Parses a real field (blanks removed) with d implied decimals; 0 ok, else 5010.
template <class T>
int parse_real(std::string_view s, int d, bool tail_ok, bool inner_blanks, T& out) {
  if (s.empty()) {
    out = T(0);
    return 0;
  }
  bool neg = false;
  const std::size_t i = sign_length(s, neg);
  std::string_view rest = s.substr(i);
  if (!rest.empty() && !is_digit(rest[0]) && rest[0] != '.') {
    // Inf, Infinity, NaN and NaN(...) in any case, written without blanks inside; a NaN
    // keeps its sign.
    const bool word = ieq(rest, "inf") || ieq(rest, "infinity") || (rest.size() >= 3 && ieq(rest.substr(0, 3), "nan"));
    if (word && inner_blanks) return iostat::bad_value;
    if (ieq(rest, "inf") || ieq(rest, "infinity")) {
      out = neg ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
      return 0;
    }
    if (rest.size() >= 3 && ieq(rest.substr(0, 3), "nan") &&
        (rest.size() == 3 || (rest[3] == '(' && rest.back() == ')'))) {
      out = std::copysign(std::numeric_limits<T>::quiet_NaN(), neg ? T(-1) : T(1));
      return 0;
    }
  }
  // Mantissa (possibly empty: "-+5" is a signed zero with an exponent).
  std::string_view ipart, fpart;
  bool point = false;
  std::size_t k = i;
  while (k < s.size() && is_digit(s[k])) ++k;
  ipart = s.substr(i, k - i);
  if (k < s.size() && s[k] == '.') {
    point = true;
    std::size_t f0 = ++k;
    while (k < s.size() && is_digit(s[k])) ++k;
    fpart = s.substr(f0, k - f0);
  }
  // Exponent: a letter E, D or Q with an optional sign, or a bare sign; digits required.
  int64_t expo = 0;
  const bool has_exponent = k < s.size();
  if (has_exponent) {
    char c = s[k];
    char lc = lower_char(c);
    bool sign = true;
    if (lc == 'e' || lc == 'd' || lc == 'q') {
      ++k;
      if (k < s.size() && (s[k] == '+' || s[k] == '-')) {
        c = s[k++];
      } else {
        c = '+';
        sign = false;
      }
    } else if (c == '+' || c == '-') {
      ++k;
    } else {
      return iostat::bad_value;
    }
    if (k >= s.size() && !(sign && tail_ok)) return iostat::bad_value;
    for (; k < s.size(); ++k) {
      if (!is_digit(s[k])) return iostat::bad_value;
      if (expo < 100000) expo = expo * 10 + (s[k] - '0');
    }
    if (c == '-') expo = -expo;
  }
  if (!point && !(ipart.empty() && fpart.empty())) expo -= d;
  // The reference run time refuses exponents beyond four digits.
  if (expo > 9999 || expo < -9999) return iostat::bad_value;
  if (ipart.empty() && fpart.empty()) {
    // A lone sign or point reads as zero; with a point or an exponent the zero keeps the sign.
    out = neg && (point || has_exponent) ? -T(0) : T(0);
    return 0;
  }
  // Short values exactly, from the digits without the point.
  {
    char dl[24];
    const std::size_t nd = ipart.size() + fpart.size();
    if (nd <= sizeof dl) {
      std::copy(ipart.begin(), ipart.end(), dl);
      std::copy(fpart.begin(), fpart.end(), dl + ipart.size());
      if (detail::exact_short_decimal(dl, nd, expo - static_cast<int64_t>(fpart.size()), neg, out)) return 0;
    }
  }
  // Rebuild for from_chars: digits, point, digits, exponent (on the stack for the usual
  // short fields).
  char local[96];
  std::string heap;
  const std::size_t need = ipart.size() + fpart.size() + 16;
  char* const b = need <= sizeof local ? local : (heap.resize(need), heap.data());
  char* e = b;
  if (neg) *e++ = '-';
  if (ipart.empty()) *e++ = '0';
  e = std::copy(ipart.begin(), ipart.end(), e);
  if (!fpart.empty()) {
    *e++ = '.';
    e = std::copy(fpart.begin(), fpart.end(), e);
  }
  if (expo != 0) {
    *e++ = 'e';
    e = std::to_chars(e, b + need, expo).ptr;
  }
  T v{};
  auto r = std::from_chars(b, e, v);
  if (r.ec == std::errc::result_out_of_range) {
    // Beyond the type's range: the decimal magnitude decides between infinity and zero.
    std::size_t lead = 0;
    while (lead < ipart.size() && ipart[lead] == '0') ++lead;
    int64_t mag;
    if (lead < ipart.size()) {
      mag = static_cast<int64_t>(ipart.size() - lead) + expo;
    } else {
      std::size_t z = 0;
      while (z < fpart.size() && fpart[z] == '0') ++z;
      mag = expo - static_cast<int64_t>(z);
    }
    T a = mag > 0 ? std::numeric_limits<T>::infinity() : T(0);
    out = neg ? -a : a;
    return 0;
  }
  if (r.ec != std::errc() || r.ptr != e) return iostat::bad_value;
  out = v;
  return 0;
}

class Reader {
 public:
  Reader(const Format& f, std::span<const InTarget> targets, LineReader* in, std::string_view record)
      : f_(f),
        tg_(targets),
        in_(in),
        rec_(record),
        budget_(kMaxStatementWork + kStatementWorkPerItem * static_cast<int64_t>(targets.size())) {}

  Status run() {
    if (in_) {
      if (!in_->next_to_cr(own_)) return Status::error(iostat::end_of_file, eof_message());
      load_record();
    }
    Status st = run_format();
    give_back_after_cr();
    detail::last_statement_work = work_;
    return st;
  }

 private:
  Status run_format() {
    const auto& toks = f_.tokens();
    std::size_t pc = 0;
    for (;;) {
      const FormatToken& t = toks[pc];
      if (++work_ > budget_) [[unlikely]]
        return over_budget(t);
      switch (t.kind) {
        case FormatToken::End:
          if (next_ >= tg_.size()) return Status{};
          if (!f_.reversion_has_data())
            return Status::error(iostat::format, detail::no_data_for_items_message(f_));
          if (!next_record()) return Status::error(iostat::end_of_file, eof_message());
          pc = groups_.revert(f_);
          continue;
        case FormatToken::GroupOpen:
          pc = groups_.open(pc, t.repeat);
          continue;
        case FormatToken::GroupClose:
          pc = groups_.close(pc);
          continue;
        case FormatToken::Data:
          for (int32_t r = 0; r < t.repeat; ++r) {
            if (next_ >= tg_.size()) return Status{};
            Status st = edit(t, tg_[next_], next_ + 1);
            if (!st.ok()) return st;
            ++next_;
          }
          break;
        case FormatToken::Literal:
          return Status::error(iostat::format, "Constant string in input format \"" + f_.text() + "\"");
        // Moves to the right stop at the record's end: a later TL counts from there.
        case FormatToken::Skip:
          reach(pos_ + static_cast<std::size_t>(t.w));
          pos_ = std::min(pos_ + static_cast<std::size_t>(t.w), rec_.size());
          break;
        case FormatToken::Tab:
          reach(static_cast<std::size_t>(t.w) - 1);
          pos_ = std::min(static_cast<std::size_t>(t.w) - 1, rec_.size());
          break;
        case FormatToken::TabLeft:
          pos_ = pos_ >= static_cast<std::size_t>(t.w) ? pos_ - static_cast<std::size_t>(t.w) : 0;
          break;
        case FormatToken::Slash:
          for (int32_t r = 0; r < t.repeat; ++r)
            if (!next_record()) return Status::error(iostat::end_of_file, eof_message());
          break;
        case FormatToken::Colon:
          if (next_ >= tg_.size()) return Status{};
          break;
        case FormatToken::Dollar:
          break;
        case FormatToken::BlankNull:
          blank_zero_ = false;
          break;
        case FormatToken::BlankZero:
          blank_zero_ = true;
          break;
      }
      ++pc;
    }
  }

  [[gnu::cold, gnu::noinline]] Status over_budget(const FormatToken& t) const {
    return Status::error(iostat::format, "Format \"" + f_.text() + "\": the statement exceeds the work limit of " +
                                             std::to_string(budget_) + " steps at '" + std::string(f_.source(t)) + "'");
  }

  std::string eof_message() const {
    std::string m = "End of file";
    if (in_) {
      if (!in_->name().empty()) m += " on " + in_->name();
      if (in_->unit_number() != 0) m += " (unit " + std::to_string(in_->unit_number()) + ")";
    }
    return m;
  }

  bool next_record() {
    if (!in_) return false;
    give_back_after_cr();
    if (!in_->next_to_cr(own_)) return false;
    load_record();
    pos_ = 0;
    return true;
  }

  // In a file, a lone carriage return ends the record: the fields see the line up to it.
  // When the statement reads or moves up to it, what follows it is the next record;
  // otherwise the rest of the line is passed over with the record, as the reference run
  // time does.
  void load_record() {
    rec_ = own_;
    cr_ = own_.find('\r');
    cr_reached_ = false;
    if (cr_ != std::string::npos) rec_ = rec_.substr(0, cr_);
  }
  void reach(std::size_t end) {
    if (cr_ != std::string::npos && end > cr_) cr_reached_ = true;
  }
  void give_back_after_cr() {
    if (in_ && cr_ != std::string::npos && cr_reached_) in_->resume_at(cr_ + 1);
    cr_ = std::string::npos;
  }

  // The record's characters in the next field of w characters: a field that runs past the
  // record's end has only the characters there are (numeric fields treat the missing ones
  // as blanks, but BZ makes no zeros of them; an A field is as wide as what is left), and
  // the position stops at the record's end.
  std::string_view take(std::size_t w) {
    std::size_t p = pos_;
    field_start_ = p;
    field_w_ = w;
    reach(p + w);
    pos_ = std::min(p + w, rec_.size());
    if (p >= rec_.size()) return {};
    return rec_.substr(p, w);
  }
  // A numeric or logical field of a file's record also ends at a comma, which is passed
  // over: "1,2" reads 1 and 2 with (i5,i5). Internal records have no such rule.
  std::string_view take_value(std::size_t w) {
    std::string_view field = take(w);
    if (!in_) return field;
    const std::size_t comma = field.find(',');
    if (comma == std::string_view::npos) return field;
    field_w_ = comma;
    pos_ = field_start_ + comma + 1;
    return field.substr(0, comma);
  }

  // A field whose last non-blank is a sign (of an integer, or of a real's exponent) has no
  // digits after it. The reference run time then scans on over blanks, past the field: the
  // digits count as zero when it meets a non-blank character or the end of a file's line
  // (an integer "-  " reads 0, a real "1.5+ " reads 1.5), but not when the sign ends the
  // record's characters in the field, nor at the end of an internal text.
  bool sign_tail_ok() const {
    const std::size_t end = std::min(field_start_ + field_w_, rec_.size());
    if (field_start_ >= end) return false;
    std::size_t j = end;
    while (j > field_start_ && rec_[j - 1] == ' ') --j;
    if (j == field_start_ || j == end) return false;
    if (rec_[j - 1] != '+' && rec_[j - 1] != '-') return false;
    for (std::size_t k = j; k < rec_.size(); ++k)
      if (rec_[k] != ' ') return true;
    return in_ != nullptr;
  }

  Status bad(int code, const char* what, std::size_t index, std::string_view field) const {
    std::string m = code == iostat::overflow ? "Value overflowed during integer read"
                                              : std::string("Bad value during ") + what + " read";
    m += " of item " + std::to_string(index) + ", field " + shown(field) + " (format \"" + f_.text() + "\")";
    return Status::error(code, m);
  }
  Status mismatch(const char* want, const InTarget& t, std::size_t index) const {
    return Status::error(iostat::format, detail::mismatch_message(f_, want, t.kind, index));
  }

  Status read_text(const FormatToken& t, const InTarget& tg) {
    const std::size_t len = tg.width;
    const std::size_t w = t.has_w ? static_cast<std::size_t>(t.w) : len;
    std::string_view field = take(w);
    CharSpan dst = tg.chars();
    // A field at least as wide as the target gives its rightmost characters; a narrower
    // one is padded with blanks.
    if (field.size() >= len) dst = field.substr(field.size() - len);
    else dst = field;
    return Status{};
  }

  Status read_logical(const FormatToken& t, const InTarget& tg, std::size_t index) {
    std::string_view field = take_value(static_cast<std::size_t>(t.w));
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    if (i < field.size() && field[i] == '.') ++i;
    char c = i < field.size() ? upper_char(field[i]) : ' ';
    if (c != 'T' && c != 'F') return bad(iostat::bad_value, "logical", index, field);
    tg.set_logical(c == 'T');
    return Status{};
  }

  Status edit(const FormatToken& t, const InTarget& tg, std::size_t index) {
    if (t.letter == 'A' || (t.letter == 'G' && tg.kind == ItemKind::Char)) {
      if (tg.kind != ItemKind::Char) return mismatch("CHARACTER", tg, index);
      return read_text(t, tg);
    }
    if (t.letter == 'L' || (t.letter == 'G' && tg.kind == ItemKind::Logical)) {
      if (tg.kind != ItemKind::Logical) return mismatch("LOGICAL", tg, index);
      return read_logical(t, tg, index);
    }
    if (t.w == 0)
      return Status::error(iostat::format, "Positive width required for input in format \"" + f_.text() + "\"");
    if (t.letter == 'I' || (t.letter == 'G' && tg.kind == ItemKind::Int)) {
      if (tg.kind != ItemKind::Int) return mismatch("INTEGER", tg, index);
      std::string_view field = take_value(static_cast<std::size_t>(t.w));
      int32_t v = 0;
      int code = parse_int(squeeze(field, blank_zero_, buf_), sign_tail_ok(), v);
      if (code != 0) return bad(code, "integer", index, field);
      tg.set_int(v);
      return Status{};
    }
    if (tg.kind != ItemKind::Real4 && tg.kind != ItemKind::Real8) return mismatch("REAL", tg, index);
    std::string_view field = take_value(static_cast<std::size_t>(t.w));
    bool inner_blanks = false;
    std::string_view s = squeeze(field, blank_zero_, buf_, &inner_blanks);
    // A sign followed only by blanks is +0, also where BZ makes zeros of the blanks.
    if (blank_zero_) {
      std::string_view core = squeeze(field, false, buf2_);
      if (core.size() == 1 && (core[0] == '-' || core[0] == '+')) s = {};
    }
    const bool tail_ok = sign_tail_ok();
    int code;
    if (tg.kind == ItemKind::Real4) {
      float v = 0;
      code = parse_real(s, t.d, tail_ok, inner_blanks, v);
      if (code == 0) tg.set_real4(v);
    } else {
      double v = 0;
      code = parse_real(s, t.d, tail_ok, inner_blanks, v);
      if (code == 0) tg.set_real8(v);
    }
    if (code != 0) return bad(code, "floating point", index, field);
    return Status{};
  }

  const Format& f_;
  std::span<const InTarget> tg_;
  LineReader* in_;
  std::string_view rec_;
  std::string own_;
  std::size_t pos_ = 0;
  std::size_t field_start_ = 0, field_w_ = 0;  // the last field taken
  std::size_t next_ = 0;
  bool blank_zero_ = false;
  std::string buf_, buf2_;
  detail::FormatGroups groups_;
  std::size_t cr_ = std::string::npos;  // a lone carriage return in the file's line
  bool cr_reached_ = false;
  int64_t work_ = 0;
  const int64_t budget_;
};

}  // namespace

Status read_items(std::string_view record, const Format& f, std::span<const InTarget> targets) {
  return Reader(f, targets, nullptr, record).run();
}

Status read_items(LineReader& in, const Format& f, std::span<const InTarget> targets) {
  return Reader(f, targets, &in, {}).run();
}

Status read_items(std::string_view record, std::string_view fmt, std::span<const InTarget> targets) {
  Status st;
  const Format* f = parse_format(fmt, st);
  if (!f) return st;
  return read_items(record, *f, targets);
}

Status read_items(LineReader& in, std::string_view fmt, std::span<const InTarget> targets) {
  Status st;
  const Format* f = parse_format(fmt, st);
  if (!f) return st;
  return read_items(in, *f, targets);
}

}  // namespace fio
