// List-directed reading from a text or from the records of a LineReader.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string>

#include "runtime/decimal.h"
#include "runtime/list.h"

namespace fio {

namespace {

constexpr int kEndOfRecord = -2;
constexpr int64_t kMaxRepeat = 200000000;  // the largest repeat count r of r*value

// The characters of one statement: a single internal record, or the records of a file
// taken one after the other (the end of a record separates values like a blank).
class Source {
 public:
  explicit Source(std::string_view text) : rec_(text) {}
  explicit Source(LineReader& in) : file_(&in) {}

  // Loads the statement's first record; false at end of file.
  bool start() {
    if (!file_) return true;
    if (!file_->next_view(rec_)) return false;
    pos_ = 0;
    return true;
  }
  int peek() const { return pos_ < rec_.size() ? static_cast<unsigned char>(rec_[pos_]) : kEndOfRecord; }
  void advance() { ++pos_; }
  std::size_t pos() const { return pos_; }
  void set_pos(std::size_t p) { pos_ = p; }
  std::string_view record() const { return rec_; }
  // Whether the position is at the end of a file's last record that no line end follows:
  // the reference run time then meets the end of the file where a line end would have
  // finished a slash or a lone sign.
  bool at_unterminated_end() const {
    return file_ && pos_ >= rec_.size() && file_->in_unterminated_last_record();
  }
  bool in_unterminated_last() const { return file_ && file_->in_unterminated_last_record(); }
  // Moves to the next record of a file; false for an internal record or at end of file.
  bool next_record() {
    if (!file_ || !file_->next_view(rec_)) return false;
    pos_ = 0;
    return true;
  }

 private:
  std::string_view rec_;
  std::size_t pos_ = 0;
  LineReader* file_ = nullptr;
};

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// A character that ends an undelimited value.
bool ends_value(int c) { return c == kEndOfRecord || is_blank(c) || c == ',' || c == ';' || c == '/'; }
char lower(int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }

enum class VKind { Null, Int, Real4, Real8, Logical, Char };

struct Value {
  VKind kind = VKind::Null;
  int32_t i = 0;
  float f = 0.0f;
  double d = 0.0;
  bool l = false;
  std::string s;
};

VKind kind_of(ItemKind k) {
  switch (k) {
    case ItemKind::Int: return VKind::Int;
    case ItemKind::Real4: return VKind::Real4;
    case ItemKind::Real8: return VKind::Real8;
    case ItemKind::Logical: return VKind::Logical;
    case ItemKind::Char: return VKind::Char;
  }
  return VKind::Null;
}

// A value's type as the messages name it: the item kinds' names, UNKNOWN for a null value.
const char* type_name(VKind k) {
  switch (k) {
    case VKind::Int: return kind_name(ItemKind::Int);
    case VKind::Real4: return kind_name(ItemKind::Real4);
    case VKind::Real8: return kind_name(ItemKind::Real8);
    case VKind::Logical: return kind_name(ItemKind::Logical);
    case VKind::Char: return kind_name(ItemKind::Char);
    case VKind::Null: break;
  }
  return "UNKNOWN";
}

std::string num(std::size_t item) { return std::to_string(item); }

Status bad(std::string message) { return Status::error(iostat::bad_value, std::move(message)); }
Status end_of_file() { return Status::error(iostat::end_of_file, "End of file"); }

// Stores a value of the target's own type (a null value stores nothing).
void assign(const InTarget& t, const Value& v) {
  switch (v.kind) {
    case VKind::Null: return;
    case VKind::Int: t.set_int(v.i); return;
    case VKind::Real4: t.set_real4(v.f); return;
    case VKind::Real8: t.set_real8(v.d); return;
    case VKind::Logical: t.set_logical(v.l); return;
    case VKind::Char: t.chars() = std::string_view(v.s); return;
  }
}

// A repeated value is read once, in the type of the item that started the repeat; a later
// item of another type cannot take it.
Status check_repeat_type(const Value& v, const InTarget& t, std::size_t item) {
  if (v.kind == VKind::Null) return {};
  VKind want = kind_of(t.kind);
  if (v.kind == want) return {};
  bool real_v = v.kind == VKind::Real4 || v.kind == VKind::Real8;
  bool real_w = want == VKind::Real4 || want == VKind::Real8;
  if (real_v && real_w)
    return bad(std::string("Read kind ") + (v.kind == VKind::Real4 ? "4" : "8") + " REAL where kind " +
               (want == VKind::Real4 ? "4" : "8") + " is required for item " + num(item));
  return bad(std::string("Read type ") + type_name(v.kind) + " where " + type_name(want) +
             " was expected for item " + num(item));
}

// The undelimited value starting at the current position, up to the next separator.
std::string_view token(Source& src) {
  std::size_t start = src.pos();
  while (!ends_value(src.peek())) src.advance();
  return src.record().substr(start, src.pos() - start);
}

Status read_integer(Source& src, std::size_t item, Value& v) {
  std::string_view t = token(src);
  std::size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  if (i == t.size() && i == 1 && src.at_unterminated_end()) return end_of_file();
  if (i == t.size()) return bad("Bad integer for item " + num(item) + " in list input");
  int64_t acc = 0;
  bool over = false;
  for (; i < t.size(); ++i) {
    if (!is_digit(t[i])) return bad("Bad integer for item " + num(item) + " in list input");
    if (!over) {
      acc = acc * 10 + (t[i] - '0');
      if (acc > int64_t(2147483648)) over = true;
    }
  }
  if (neg) acc = -acc;
  if (over || acc > std::numeric_limits<int32_t>::max() || acc < std::numeric_limits<int32_t>::min())
    return bad("Integer overflow while reading item " + num(item));
  v.kind = VKind::Int;
  v.i = static_cast<int32_t>(acc);
  return {};
}

// Converts a rebuilt number "[-]digits[e[-]digits]" correctly rounded to T; beyond the
// range of T the result is +-Inf or +-0, as the reference run time gives.
template <class T>
T convert(const char* first, const char* last, bool neg, int64_t magnitude) {
  T x{};
  auto r = std::from_chars(first, last, x);
  if (r.ec == std::errc::result_out_of_range) {
    x = magnitude > 0 ? std::numeric_limits<T>::infinity() : T(0);
    if (neg) x = -x;
  }
  return x;
}

bool lower_equals(std::string_view s, std::string_view word) {
  if (s.size() != word.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (lower(static_cast<unsigned char>(s[i])) != word[i]) return false;
  return true;
}

// The usual short values straight from their digits: mant is the value of the digits as an
// integer (the significant ones, trailing zeros included; fewer than 16 of them) and the
// value is mant * 10^e10. The same exact cases as detail::exact_short_decimal, without a
// second pass over the text.
bool quick_real(uint64_t mant, int64_t e10, bool neg, bool dbl, float& f, double& d);

// The digits from p on as an integer, added to mant; p is left after them.
inline void read_digits(const char*& p, const char* end, uint64_t& mant) {
  for (; p < end; ++p) {
    const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
    if (d >= 10) break;
    mant = mant * 10 + d;
  }
}

// The common value of a numeric target: an optional sign, digits with an optional point
// and an optional exponent (E or D, optional sign, digits), ended by a separator or the
// record's end, read straight into the target. False, with the position unchanged, for
// anything else (a repeat count, a null value, Inf/NaN, long or odd forms): the general
// path reads those with all its rules.
bool fast_number(Source& src, const InTarget& t) {
  const std::string_view rec = src.record();
  const char* p = rec.data() + src.pos();
  const char* const end = rec.data() + rec.size();
  bool neg = false;
  if (p < end && (*p == '+' || *p == '-')) neg = *p++ == '-';
  // The digits before and after the point, taken in one integer: with at most 19 of them
  // it cannot overflow, and its decimal length is the count of significant digits.
  uint64_t mant = 0;
  const char* const first = p;
  read_digits(p, end, mant);
  std::ptrdiff_t nd = p - first;
  std::ptrdiff_t frac = 0;
  bool point = false;
  if (p < end && *p == '.') {
    point = true;
    const char* const after = ++p;
    read_digits(p, end, mant);
    frac = p - after;
    nd += frac;
  }
  if (nd == 0 || nd > 19) return false;
  int64_t expo = 0;
  bool has_exponent = false;
  if (p < end && (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D')) {
    has_exponent = true;
    ++p;
    bool eneg = false;
    if (p < end && (*p == '+' || *p == '-')) eneg = *p++ == '-';
    int ed = 0;
    // Up to four exponent digits are the fast path's; a longer exponent goes to the general
    // path, so the count stops growing the value before it could overflow.
    for (; p < end && *p >= '0' && *p <= '9'; ++p, ++ed)
      if (ed < 4) expo = expo * 10 + (*p - '0');
    if (ed == 0 || ed > 4) return false;
    if (eneg) expo = -expo;
  }
  if (p < end && !ends_value(static_cast<unsigned char>(*p))) return false;
  if (t.kind == ItemKind::Int) {
    if (point || has_exponent) return false;
    const uint64_t limit = neg ? 2147483648u : 2147483647u;
    if (mant > limit) return false;
    t.set_int(static_cast<int32_t>(neg ? -static_cast<int64_t>(mant) : static_cast<int64_t>(mant)));
  } else {
    float f = 0;
    double d = 0;
    const bool dbl = t.kind == ItemKind::Real8;
    if (!quick_real(mant, expo - frac, neg, dbl, f, d)) return false;
    if (dbl) t.set_real8(d);
    else t.set_real4(f);
  }
  src.set_pos(static_cast<std::size_t>(p - rec.data()));
  return true;
}

bool quick_real(uint64_t mant, int64_t e10, bool neg, bool dbl, float& f, double& d) {
  static constexpr double p10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  static constexpr float p10f[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  // More than 15 significant digits, or a power of ten that is not exact in a double.
  if (mant >= 1000000000000000u || e10 > 22 || e10 < -22) return false;
  if (mant == 0) e10 = 0;
  if (!dbl && mant < 10000000u && e10 <= 10 && e10 >= -10) {
    float x = static_cast<float>(mant);
    x = e10 >= 0 ? x * p10f[e10] : x / p10f[-e10];
    f = neg ? -x : x;
    return true;
  }
  double x = static_cast<double>(mant);
  x = e10 >= 0 ? x * p10[e10] : x / p10[-e10];
  if (dbl) {
    d = neg ? -x : x;
    return true;
  }
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  if ((bits & ((uint64_t(1) << 29) - 1)) - 0x0FFFFFFFu <= 2u) return false;  // see decimal.h
  f = static_cast<float>(neg ? -x : x);
  return true;
}

bool quick_convert(uint64_t mant, int sig, int64_t e10, bool neg, bool dbl, Value& v) {
  // mant holds the first 19 significant digits only when there are more of them.
  if (sig > 15 || !quick_real(mant, e10, neg, dbl, v.f, v.d)) return false;
  v.kind = dbl ? VKind::Real8 : VKind::Real4;
  return true;
}

// Reals: an optional sign, digits with an optional point, an optional exponent written with
// E, D or Q or as a bare sign; or Inf, Infinity, NaN, NaN(...) in any case.
Status read_real(Source& src, std::size_t item, bool dbl, Value& v) {
  std::string_view t = token(src);
  auto bad_real = [&] { return bad("Bad real number in item " + num(item) + " of list input"); };
  auto set = [&](double dv, float fv) {
    v.kind = dbl ? VKind::Real8 : VKind::Real4;
    v.d = dv;
    v.f = fv;
  };
  std::size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  if (i < t.size() && (lower(static_cast<unsigned char>(t[i])) == 'i' || lower(static_cast<unsigned char>(t[i])) == 'n')) {
    std::string_view w = t.substr(i);
    if (lower_equals(w, "inf") || lower_equals(w, "infinity")) {
      set(neg ? -HUGE_VAL : HUGE_VAL, neg ? -HUGE_VALF : HUGE_VALF);
      return {};
    }
    bool nan = lower_equals(w, "nan") ||
               (w.size() >= 5 && lower_equals(w.substr(0, 4), "nan(") && w.back() == ')');
    if (!nan) return bad_real();
    set(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN());
    return {};
  }
  // Mantissa digits without the point, on the stack for the usual short values.
  char local[64];
  std::string heap;
  char* digits = local;
  if (t.size() - i > sizeof local) {
    heap.resize(t.size() - i);
    digits = heap.data();
  }
  std::size_t nd = 0;
  int64_t point = -1;  // digits before the point, when there is one
  uint64_t mant = 0;  // the significant digits read so far, up to 19 of them
  int sig = 0;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (is_digit(c)) {
      digits[nd++] = c;
      if (sig > 0 || c != '0') {
        if (sig < 19) mant = mant * 10 + uint64_t(c - '0');
        ++sig;
      }
    } else if (c == '.' && point < 0) {
      point = static_cast<int64_t>(nd);
    } else {
      break;
    }
  }
  int64_t expo = 0;
  if (i < t.size()) {
    char c = lower(static_cast<unsigned char>(t[i]));
    if (c == 'e' || c == 'd' || c == 'q') {
      ++i;
    } else if (c != '+' && c != '-') {
      return bad_real();
    }
    bool eneg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) eneg = t[i++] == '-';
    if (i == t.size()) return bad_real();
    for (; i < t.size(); ++i) {
      if (!is_digit(t[i])) return bad_real();
      if (expo < 1000000) expo = expo * 10 + (t[i] - '0');
    }
    if (eneg) expo = -expo;
  }
  if (nd == 0) {
    if (point < 0 && t.size() == 1 && (t[0] == '+' || t[0] == '-') && src.at_unterminated_end()) return end_of_file();
    if (point < 0) return bad_real();
    // A point without digits: the reference run time stores zero and reports the failure.
    set(0.0, 0.0f);
    return bad("Error during floating point read");
  }
  const int64_t before = point < 0 ? static_cast<int64_t>(nd) : point;
  const int64_t e10 = expo - (static_cast<int64_t>(nd) - before);
  if (quick_convert(mant, sig, e10, neg, dbl, v)) return {};
  if (dbl) {
    double x;
    if (detail::exact_short_decimal(digits, nd, e10, neg, x)) {
      set(x, 0.0f);
      return {};
    }
  } else {
    float x;
    if (detail::exact_short_decimal(digits, nd, e10, neg, x)) {
      set(0.0, x);
      return {};
    }
  }
  // The general conversion of "[-]digits e e10" (on the stack for the usual lengths).
  char small[96];
  std::string big;
  const std::size_t need = nd + 24;
  char* const tb = need <= sizeof small ? small : (big.resize(need), big.data());
  char* te = tb;
  if (neg) *te++ = '-';
  te = std::copy(digits, digits + nd, te);
  *te++ = 'e';
  te = std::to_chars(te, tb + need, e10).ptr;
  // Decimal magnitude of the leading significant digit, to tell overflow from underflow.
  std::size_t lead = 0;
  while (lead < nd && digits[lead] == '0') ++lead;
  const int64_t magnitude = lead == nd ? 0 : before - static_cast<int64_t>(lead) + expo;
  const char* first = tb;
  const char* last = te;
  if (dbl) set(convert<double>(first, last, neg, magnitude), 0.0f);
  else set(0.0, convert<float>(first, last, neg, magnitude));
  return {};
}

// Logicals: an optional ".", then T or F in either case; the rest of the word is ignored.
// separated is set when the word's end took its separator with it.
Status read_logical(Source& src, std::size_t item, Value& v, bool& separated) {
  bool dot = false;
  if (src.peek() == '.') {
    dot = true;
    src.advance();
  }
  char c = lower(src.peek());
  if (c != 't' && c != 'f') {
    while (!ends_value(src.peek())) src.advance();
    return bad("Bad logical value while reading item " + num(item));
  }
  src.advance();
  v.kind = VKind::Logical;
  v.l = c == 't';
  if (ends_value(src.peek())) return {};
  // The rest of the word. Without the leading point the word takes a slash or the blanks
  // after it as its separator, so a comma that follows is a null value ("tx ,f" is T, null,
  // F), and a slash does not end the statement (".t./" ends it, "t./" does not).
  while (!ends_value(src.peek())) src.advance();
  if (dot) return {};
  if (src.peek() == '/') {
    src.advance();
    separated = true;
  } else if (is_blank(src.peek())) {
    while (is_blank(src.peek())) src.advance();
    separated = true;
  }
  return {};
}

// Texts: quoted with ' or " (a doubled quote is one quote; the text may run on over records,
// joined without anything between), or undelimited up to the next separator.
Status read_character(Source& src, std::size_t item, Value& v) {
  int q = src.peek();
  v.kind = VKind::Char;
  v.s.clear();
  if (q != '\'' && q != '"') {
    v.s = token(src);
    return {};
  }
  src.advance();
  for (;;) {
    int c = src.peek();
    if (c == kEndOfRecord) {
      if (!src.next_record()) return {};  // unclosed at the end: the text read so far
      continue;
    }
    src.advance();
    if (c == q) {
      if (src.peek() == q) {
        v.s.push_back(static_cast<char>(q));
        src.advance();
        continue;
      }
      break;
    }
    v.s.push_back(static_cast<char>(c));
  }
  if (!ends_value(src.peek())) {
    while (!ends_value(src.peek())) src.advance();
    v.kind = VKind::Null;
    return bad("Invalid string input in item " + num(item));
  }
  return {};
}

Status read_value(Source& src, const InTarget& t, std::size_t item, Value& v, bool& separated) {
  switch (t.kind) {
    case ItemKind::Int: return read_integer(src, item, v);
    case ItemKind::Real4: return read_real(src, item, false, v);
    case ItemKind::Real8: return read_real(src, item, true, v);
    case ItemKind::Logical: return read_logical(src, item, v, separated);
    case ItemKind::Char: return read_character(src, item, v);
  }
  return {};
}

// A slash ends the statement. When it is the very last character of a file's last record
// without a line end, the reference run time then meets the end of the file, and the
// statement reports it (the items read before keep their values); anything after the slash
// on that record, blanks included, leaves the status clear.
bool slash_ends_file(const Source& src) {
  return src.in_unterminated_last() && src.pos() + 1 == src.record().size();
}

Status slash_end(Source& src) { return slash_ends_file(src) ? end_of_file() : Status{}; }

// After the last item: a slash right after the value's blanks ends the statement as above.
Status after_last_item(Source& src) {
  if (!src.in_unterminated_last()) return {};
  std::size_t p = src.pos();
  while (is_blank(src.peek())) src.advance();
  const bool at_end = src.peek() == '/' && slash_ends_file(src);
  src.set_pos(p);
  return at_end ? end_of_file() : Status{};
}

Status read_statement(Source& src, std::span<const InTarget> targets) {
  enum class Prev { Start, Value, Comma } prev = Prev::Start;
  Value saved;
  int64_t repeat_left = 0;
  for (std::size_t k = 0; k < targets.size(); ++k) {
    const InTarget& t = targets[k];
    const std::size_t item = k + 1;
    if (repeat_left > 0) {
      --repeat_left;
      if (Status s = check_repeat_type(saved, t, item); !s.ok()) return s;
      assign(t, saved);
      continue;
    }
    // Find the next value: blanks and record ends are passed over; a comma right after a
    // value is its separator, any other comma stands for a null value.
    // A record end separates like a blank, and a comma after it joins it as one separator
    // (even before the statement's first value); a semicolon after it is a null value.
    bool null_value = false;
    bool after_record_end = false;
    for (;;) {
      int c = src.peek();
      if (is_blank(c)) {
        src.advance();
      } else if (c == kEndOfRecord) {
        if (!src.next_record()) return end_of_file();
        after_record_end = true;
      } else if (c == ',' || c == ';') {
        src.advance();
        const bool separator = c == ',' ? prev == Prev::Value || (prev == Prev::Start && after_record_end)
                                        : prev == Prev::Value && !after_record_end;
        prev = Prev::Comma;
        after_record_end = false;
        if (separator) continue;
        null_value = true;
        break;
      } else {
        break;
      }
    }
    if (null_value) continue;
    if (src.peek() == '/') return slash_end(src);  // the rest of the items keep their values
    if (t.kind != ItemKind::Logical && t.kind != ItemKind::Char && fast_number(src, t)) {
      prev = Prev::Value;
      continue;
    }

    // A repeat count: digits followed by '*'. A logical value cannot start with a digit, so
    // there the digits are always taken as a repeat count.
    std::size_t start = src.pos();
    int64_t r = 0;
    while (is_digit(src.peek())) {
      if (r <= kMaxRepeat) r = r * 10 + (src.peek() - '0');
      src.advance();
    }
    const bool digits = src.pos() > start;
    const bool repeated = digits && src.peek() == '*';
    if (digits && (repeated || t.kind == ItemKind::Logical)) {
      if (r > kMaxRepeat) return bad("Repeat count overflow in item " + num(item) + " of list input");
      if (!repeated) return bad("Bad repeat count in item " + num(item) + " of list input");
      if (r == 0) return bad("Zero repeat count in item " + num(item) + " of list input");
      src.advance();
    } else {
      src.set_pos(start);
    }
    prev = Prev::Value;
    Value v;
    if (repeated && ends_value(src.peek())) {
      v.kind = VKind::Null;  // r* : r null values
    } else {
      bool separated = false;
      Status s = read_value(src, t, item, v, separated);
      if (separated) prev = Prev::Comma;
      if (!s.ok()) {
        // A point without digits still stores its zero.
        if (v.kind == VKind::Real4 || v.kind == VKind::Real8) assign(t, v);
        return s;
      }
    }
    assign(t, v);
    if (repeated) {
      repeat_left = r - 1;
      saved = std::move(v);
    }
  }
  return after_last_item(src);
}

}  // namespace

Status read_list(std::string_view text, std::span<const InTarget> targets) {
  Source src(text);
  return read_statement(src, targets);
}

Status read_list(LineReader& in, std::span<const InTarget> targets) {
  Source src(in);
  if (!src.start()) return end_of_file();
  return read_statement(src, targets);
}

}  // namespace fio
