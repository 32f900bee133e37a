// Free-format words and numbers: cutting a line into words (plain or quoted), reading the
// words as numbers (optionally with a standard deviation in parentheses), separator positions
// outside quotes, case conversion, blank removal, file-name parts and the free unit search.
#include "murvlib/murv_string_utilities.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace murv {

void init_err_string() { string_error.clear(); }

// ---- words ---------------------------------------------------------------------------------

void cutst(fio::CharSpan line, int32_t* rest_length, fio::CharSpan word, int32_t* word_length) {
  const bool has_word = word.data() != nullptr;
  if (rest_length) *rest_length = 0;
  if (word_length) *word_length = 0;
  if (has_word) word = "";

  line = fio::adjustl(line.view());
  if (line.len_trim() == 0) return;

  std::string_view v = line.view();
  if (line.size() == 1) {
    if (has_word) word = v;
    if (word_length) *word_length = 1;
    line = "";
    return;
  }
  const std::size_t blank = v.find(' ');
  if (blank == std::string_view::npos) {
    // The word fills the whole field.
    if (has_word) word = v;
    if (word_length) *word_length = static_cast<int32_t>(fio::len_trim(v));
    line = "";
    return;
  }
  if (has_word) word = v.substr(0, blank);
  if (word_length) *word_length = static_cast<int32_t>(fio::len_trim(v.substr(0, blank)));
  line = std::string(v.substr(blank));
  line = fio::adjustl(line.view());
  if (rest_length) *rest_length = static_cast<int32_t>(line.len_trim());
}

void getword(std::string_view line, Text_List words, int32_t& count) {
  init_err_string();
  count = 0;
  std::string copy(line);
  std::string cut(copy.size(), ' ');
  for (;;) {
    copy = fio::adjustl(copy);
    if (fio::len_trim(copy) == 0) return;

    std::string_view word;
    if (copy[0] == '"') {
      const std::size_t close = copy.find('"', 1);
      if (close == std::string::npos) {
        string_error.set("Non balanced quotes!");
        return;
      }
      // The text between the quotes, leading and inner blanks kept. An empty quoted word
      // ("" or only blanks) is a word of its own (stored blank): the words after it count.
      cut.assign(copy, 1, close - 1);
      word = std::string_view(cut).substr(0, fio::len_trim(cut));
      std::string rest = copy.substr(close + 1);
      rest.resize(copy.size(), ' ');
      copy = rest;
    } else {
      int32_t len = 0;
      cut.assign(copy.size(), ' ');
      cutst(fio::CharSpan(copy), nullptr, fio::CharSpan(cut), &len);
      word = std::string_view(cut).substr(0, static_cast<std::size_t>(len));
    }

    ++count;
    if (static_cast<std::size_t>(count) > words.size()) {
      string_error.set("Dimension of DIRE exceeded");
      return;
    }
    words(static_cast<std::size_t>(count)) = word;
  }
}

// ---- numbers -------------------------------------------------------------------------------

namespace {

// x raised to the integer power m in single precision, by repeated squaring as the reference
// run time computes real**integer (the reciprocal of the positive power for m < 0).
float powi(float x, int32_t m) {
  uint32_t n = m < 0 ? 0u - static_cast<uint32_t>(m) : static_cast<uint32_t>(m);
  float y = (n % 2u) ? x : 1.0f;
  while (n >>= 1) {
    x = x * x;
    if (n % 2u) y = y * x;
  }
  return m < 0 ? 1.0f / y : y;
}

using fio::is_digit;

enum class NumberWord { ok, not_a_number, limits };

// The digit-by-digit value of the mantissa digits of w (1-based positions start..end, the
// point at position point), the powers of ten counted from the point.
float digit_sum(std::string_view w, int64_t start, int64_t end, int64_t point) {
  int64_t p = point - start - 1;
  float sum = 0.0f;
  for (int64_t i = start; i <= end; ++i) {
    const char c = w[static_cast<std::size_t>(i - 1)];
    if (!is_digit(c)) continue;
    sum = sum + static_cast<float>(c - '0') * powi(10.0f, static_cast<int32_t>(p));
    --p;
  }
  return sum;
}

// The nearest float to -digits * 10^power (the sign when negative); false when it is out of
// the range of a float.
bool nearest_float(bool negative, std::string_view digits, int64_t power, float& value) {
  std::array<char, 96> small{};
  std::string large;
  char* text = small.data();
  const std::size_t room = digits.size() + 24;
  if (room > small.size()) {
    large.resize(room);
    text = large.data();
  }
  char* end = text;
  if (negative) *end++ = '-';
  end = std::copy(digits.begin(), digits.end(), end);
  *end++ = 'e';
  end = std::to_chars(end, text + room, power).ptr;
  float nearest = 0.0f;
  const auto [stop, ec] = std::from_chars(text, end, nearest);
  if (ec != std::errc() || stop != end) return false;
  value = nearest;
  return true;
}

// The position of the first character from at on that is not a blank (the size when none
// is): eight characters at a time through the blanks that pad a fixed-width line.
std::size_t skip_blanks(std::string_view s, std::size_t at) {
  constexpr uint64_t eight_blanks = 0x2020202020202020ull;
  while (at + 8 <= s.size()) {
    uint64_t v = 0;
    std::memcpy(&v, s.data() + at, 8);
    if (v != eight_blanks) break;
    at += 8;
  }
  while (at < s.size() && s[at] == ' ') ++at;
  return at;
}

// The line without its trailing blanks, eight characters at a time through the padding of a
// fixed-width line.
std::string_view without_trailing_blanks(std::string_view s) {
  constexpr uint64_t eight_blanks = 0x2020202020202020ull;
  std::size_t n = s.size();
  while (n >= 8) {
    uint64_t v = 0;
    std::memcpy(&v, s.data() + n - 8, 8);
    if (v != eight_blanks) break;
    n -= 8;
  }
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

// One upper-cased word as a number: the real and the integer part. The real is the nearest
// float to the decimal value (as the list-directed reader gives it), so a number read here
// and the same number typed in a dialog are the same float; only a value beyond the range
// of a float keeps the digit-by-digit sum (infinite, or zero). Any word of digits, points,
// minus signs and E (a plus sign right after the first E) is read: its digits in order,
// the whole ones up to the first point, a later point or minus passed over or refused.
NumberWord any_number_word(std::string_view w, float& value, int32_t& ivalue) {
  constexpr std::size_t none = std::string_view::npos;
  const std::size_t n = w.size();
  std::size_t first_e = none, dot = none;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = w[i];
    if (c == 'E' && first_e == none) first_e = i;
    if (c == '.' && dot == none) dot = i;
    if (is_digit(c) || c == '.' || c == '-' || c == 'E') continue;
    if (c == '+' && first_e != none && i == first_e + 1) continue;
    return NumberWord::not_a_number;
  }

  // Positions below are 1-based, as the digit powers are counted from them.
  const bool negative = n > 0 && w[0] == '-';
  const int64_t start = negative ? 2 : 1;
  const int64_t mantissa_end = first_e == none ? int64_t(n) : int64_t(first_e);
  const int64_t point = dot == none ? mantissa_end + 1 : int64_t(dot) + 1;

  uint32_t ival = 0;  // wraps beyond nine digits rather than trapping
  std::size_t count = 0;
  for (int64_t i = start; i <= mantissa_end; ++i) {
    const char c = w[static_cast<std::size_t>(i - 1)];
    if (is_digit(c)) {
      ++count;
      if (i < point) ival = ival * 10u + static_cast<uint32_t>(c - '0');
    } else if (c == '-') {
      return NumberWord::limits;
    }
    // A decimal point (the first or a later one) is skipped.
  }

  int32_t expo = 0;
  bool expo_negative = false;
  if (first_e != std::string_view::npos) {
    std::size_t j = first_e + 1;
    if (j < n && (w[j] == '-' || w[j] == '+')) {
      expo_negative = w[j] == '-';
      ++j;
    }
    for (; j < n; ++j) {
      if (!is_digit(w[j])) return NumberWord::limits;
      // Far beyond the range of a real: the power is already infinite or zero.
      if (expo < 100000) expo = expo * 10 + (w[j] - '0');
    }
  }

  ivalue = negative ? static_cast<int32_t>(0u - ival) : static_cast<int32_t>(ival);
  // The digits as an integer times a power of ten: those before the first point (the point
  // - start of them) are whole, a later point is passed over as above.
  if (count > 0) {
    std::string digits;
    digits.reserve(count);
    for (int64_t i = start; i <= mantissa_end; ++i)
      if (is_digit(w[static_cast<std::size_t>(i - 1)])) digits += w[static_cast<std::size_t>(i - 1)];
    const int64_t power = (point - start) - int64_t(count) + (expo_negative ? -int64_t(expo) : int64_t(expo));
    if (nearest_float(negative, digits, power, value)) return NumberWord::ok;
  }
  const float sum = digit_sum(w, start, mantissa_end, point);
  float r = negative ? -sum : sum;
  // A zero stays zero whatever its exponent (0 times an overflowing power would be NaN).
  if (expo > 0 && r != 0.0f) r = expo_negative ? r * (1.0f / powi(10.0f, expo)) : r * powi(10.0f, expo);
  value = r;
  return NumberWord::ok;
}

// A word as written (either case) read at once when it has the usual form
// ([-]digits[.digits][E|e[+|-]digits], no longer than a number is written): that is the
// decimal value its digits make. False for any other word, which the general reading takes.
bool usual_number_word(std::string_view w, float& value, int32_t& ivalue) {
  if (w.empty() || w.size() > 64) return false;
  float v = 0.0f;
  const char* end = w.data() + w.size();
  const auto [stop, ec] = std::from_chars(w.data(), end, v);
  // A finite value read to the end: no INF or NAN, whose letters are not number characters.
  if (ec != std::errc() || stop != end || !std::isfinite(v)) return false;
  std::size_t i = w[0] == '-' ? 1 : 0;
  uint32_t ival = 0;  // wraps beyond nine digits rather than trapping
  for (; i < w.size() && is_digit(w[i]); ++i) ival = ival * 10u + static_cast<uint32_t>(w[i] - '0');
  value = v;
  ivalue = w[0] == '-' ? static_cast<int32_t>(0u - ival) : static_cast<int32_t>(ival);
  return true;
}

// m times 10^power (|power| <= 10, m <= 2^24): m and 10^|power| are both exact floats, so
// the one rounded product or quotient is the float nearest to the decimal value, the same
// float std::from_chars gives.
float short_decimal_value(bool negative, uint64_t m, int power) {
  static constexpr float powers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  const float f = static_cast<float>(m);
  const float v = power < 0 ? f / powers[-power] : f * powers[power];
  return negative ? -v : v;
}

constexpr uint64_t short_decimal_limit = uint64_t(1) << 24;

// The word at line[at] when it is a short decimal one ([-]digits[.digits][E|e[+|-]digits],
// ended by a blank or the line's end) whose digits make an integer m of at most 2^24 and
// whose power of ten is within +-10: its value (short_decimal_value), at then moved to its
// end. False, at kept, for any other word (more digits, a larger power, another form): the
// readers above take it.
bool short_decimal_word(std::string_view line, std::size_t& at, float& value, int32_t& ivalue) {
  const char* p = line.data() + at;
  const char* const end = line.data() + line.size();
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  uint64_t m = 0;
  uint32_t ival = 0;  // wraps beyond nine digits rather than trapping
  int digits = 0, fraction = 0;
  for (; p < end && is_digit(*p); ++p, ++digits) {
    m = m * 10u + static_cast<uint32_t>(*p - '0');
    ival = ival * 10u + static_cast<uint32_t>(*p - '0');
  }
  if (p < end && *p == '.')
    for (++p; p < end && is_digit(*p); ++p, ++digits, ++fraction) m = m * 10u + static_cast<uint32_t>(*p - '0');
  if (digits == 0 || digits > 18 || m > short_decimal_limit) return false;
  int power = -fraction;
  if (p < end && (*p == 'E' || *p == 'e')) {
    ++p;
    const bool expo_negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    int expo = 0, expo_digits = 0;
    for (; p < end && is_digit(*p) && expo_digits < 3; ++p, ++expo_digits) expo = expo * 10 + (*p - '0');
    if (expo_digits == 0) return false;
    power += expo_negative ? -expo : expo;
  }
  if ((p < end && *p != ' ') || power < -10 || power > 10) return false;
  value = short_decimal_value(negative, m, power);
  ivalue = negative ? static_cast<int32_t>(0u - ival) : static_cast<int32_t>(ival);
  at = static_cast<std::size_t>(p - line.data());
  return true;
}

// The blank-separated words of line read as numbers into vet and ivet, at most capacity of
// them; their count. string_error is set at the first word that is no number or has no room.
int32_t read_numbers(std::string_view line, std::span<float> vet, std::span<int32_t> ivet, std::size_t capacity) {
  // Words are separated by blanks only; each is read upper-cased (E as the exponent letter).
  line = without_trailing_blanks(line);
  std::array<char, 64> small;
  std::string large;
  std::size_t at = 0, count = 0;
  for (;;) {
    at = skip_blanks(line, at);
    if (at >= line.size()) return static_cast<int32_t>(count);
    float value = 0.0f;
    int32_t ivalue = 0;
    NumberWord read = NumberWord::ok;
    if (!short_decimal_word(line, at, value, ivalue)) {
      std::size_t stop = at;
      while (stop < line.size() && line[stop] != ' ') ++stop;
      const std::size_t len = stop - at;
      const std::string_view raw = line.substr(at, len);
      at = stop;
      if (!usual_number_word(raw, value, ivalue)) {
        char* word = small.data();
        if (len > small.size()) {
          large.resize(len);
          word = large.data();
        }
        for (std::size_t i = 0; i < len; ++i) word[i] = fio::upper_char(raw[i]);
        read = any_number_word(std::string_view(word, len), value, ivalue);
      }
    }
    switch (read) {
      case NumberWord::not_a_number:
        string_error.set("The variable cannot be computed as a number in GETNUM");
        return static_cast<int32_t>(count);
      case NumberWord::limits:
        string_error.set("Limits of digit variable exceeded in GETNUM");
        return static_cast<int32_t>(count);
      case NumberWord::ok:
        break;
    }
    if (count >= capacity) {
      string_error.set("Dimension of arrays exceeded in GETNUM");
      return static_cast<int32_t>(count);
    }
    vet[count] = value;
    ivet[count] = ivalue;
    ++count;
  }
}

}  // namespace

void GETNUM(std::string_view line, std::span<float> vet, std::span<int32_t> ivet, int32_t& iv) {
  init_err_string();
  iv = read_numbers(line, vet, ivet, std::min(vet.size(), ivet.size()));
  // What no number was stored in is cleared.
  std::fill(vet.begin() + iv, vet.end(), 0.0f);
  std::fill(ivet.begin() + iv, ivet.end(), 0);
}

namespace {
// One word read by GETNUM as exactly one number.
bool one_number(std::string_view text, float& value) {
  float v[1] = {0.0f};
  int32_t iv[1] = {0};
  int32_t n = 0;
  GETNUM(text, v, iv, n);
  if (string_error.failed || n != 1) return false;
  value = v[0];
  return true;
}
}  // namespace

void getnum_std(std::string_view line, std::span<float> vet, std::span<float> std, int32_t& iv) {
  std::fill(vet.begin(), vet.end(), 0.0f);
  std::fill(std.begin(), std.end(), 0.0f);
  iv = 0;
  init_err_string();
  if (fio::len_trim(line) == 0) {
    string_error.set("Blank line");
    return;
  }
  const std::size_t capacity = std::min(vet.size(), std.size());

  std::string copy(line);
  std::string word(copy.size(), ' ');
  while (fio::len_trim(copy) > 0) {
    int32_t len = 0;
    cutst(fio::CharSpan(copy), nullptr, fio::CharSpan(word), &len);
    const std::string_view w = std::string_view(word).substr(0, static_cast<std::size_t>(len));
    const std::size_t open = w.find('(');
    const std::size_t close = w.find(')');
    const bool has_open = open != std::string_view::npos;
    const bool has_close = close != std::string_view::npos;
    if (has_open != has_close || (has_open && close < open)) {
      string_error.set("Wrong format using Standard values");
      return;
    }
    if (static_cast<std::size_t>(iv) >= capacity) {
      string_error.set("Dimension of arrays exceeded in getnum_std");
      return;
    }
    const std::size_t k = static_cast<std::size_t>(iv);
    float value = 0.0f;
    if (!has_open) {
      if (!one_number(w, value)) {
        string_error.set("Bad format");
        return;
      }
      ++iv;
      vet[k] = value;
      continue;
    }

    const std::string_view value_text = w.substr(0, open);
    const std::string_view dev_text = w.substr(open + 1, close - open - 1);
    if (!one_number(value_text, value)) {
      string_error.set("Bad format");
      return;
    }
    ++iv;
    vet[k] = value;
    float dev = 0.0f;
    if (!one_number(dev_text, dev)) {
      string_error.set("Bad format");
      return;
    }
    // The deviation counts in units of the value's last decimal.
    const std::size_t dot = value_text.find('.');
    if (dot != std::string_view::npos) {
      const auto decimals = static_cast<int32_t>(open - dot - 1);
      dev = dev / powi(10.0f, decimals);
    }
    std[k] = dev;
  }
}

void get_separator_pos(std::string_view line, char car, std::span<int32_t> pos, int32_t& ncar) {
  ncar = 0;
  const std::size_t last = fio::len_trim(line);
  std::size_t i = line.find_first_not_of(' ');
  if (i == std::string_view::npos) return;
  for (; i < last; ++i) {
    if (line[i] == '"') {
      // Nothing inside a quoted run is a separator; an unclosed quote runs to the end.
      const std::size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos || close >= last) return;
      i = close;
    }
    if (line[i] != car) continue;
    if (static_cast<std::size_t>(ncar) >= pos.size()) {
      string_error.set("Dimension of POS exceeded in get_separator_pos");
      return;
    }
    pos[static_cast<std::size_t>(ncar)] = static_cast<int32_t>(i + 1);
    ++ncar;
  }
}

// ---- text helpers --------------------------------------------------------------------------

std::string u_case(std::string_view text) { return fio::upper(text); }
std::string l_case(std::string_view text) { return fio::lower(text); }

void ucase(fio::CharSpan text) {
  for (std::size_t i = 0; i < text.size(); ++i) text.data()[i] = fio::upper_char(text.data()[i]);
}
void lcase(fio::CharSpan text) {
  for (std::size_t i = 0; i < text.size(); ++i) text.data()[i] = fio::lower_char(text.data()[i]);
}

std::string pack_string(std::string_view text) {
  const std::size_t n = fio::len_trim(text);
  std::string r;
  r.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    if (text[i] != ' ') r.push_back(text[i]);
  r.resize(n, ' ');
  return r;
}

std::string strip_string(std::string_view text, std::string_view substring) {
  const std::string_view t = fio::trim_view(text);
  const std::string_view s = fio::trim_view(substring);
  std::string r(t);
  const std::size_t k = s.empty() ? std::string_view::npos : t.rfind(s);
  if (k != std::string_view::npos) {
    r.resize(k);
    r.resize(t.size(), ' ');
  }
  return r;
}

bool equal_sets_text(Const_Text_List text1, int32_t n1, Const_Text_List text2, int32_t n2) {
  if (n1 != n2) return false;
  if (text1.fixed_width() && text2.fixed_width() && text1.width() != text2.width()) return false;
  if (n1 <= 0) return true;
  // Never look beyond the lists themselves, whatever the counts say.
  const std::size_t m1 = std::min<std::size_t>(static_cast<std::size_t>(n1), text1.size());
  const std::size_t m2 = std::min<std::size_t>(static_cast<std::size_t>(n2), text2.size());
  for (std::size_t i = 1; i <= m1; ++i) {
    bool found = false;
    for (std::size_t j = 1; j <= m2 && !found; ++j) found = fio::feq(text1.view(i), text2.view(j));
    if (!found) return false;
  }
  return true;
}

std::string get_basename(std::string_view filename, std::string_view separator) {
  const std::string_view s = fio::trim_view(separator);
  const std::size_t k = s.empty() ? std::string_view::npos : filename.rfind(s);
  if (k == std::string_view::npos) return std::string(filename);
  return std::string(filename.substr(k + 1));
}

std::string get_dirname(std::string_view filename) {
  const std::size_t k = filename.rfind('\\');
  if (k == std::string_view::npos) return std::string(filename);
  return std::string(filename.substr(0, k));
}

std::string get_extension(std::string_view filename, bool dotted) {
  const std::string_view t = fio::trim_view(filename);
  const std::size_t k = t.rfind('.');
  if (k == std::string_view::npos) return {};
  return std::string(t.substr(dotted ? k : k + 1));
}

void get_logunit(int32_t& lun, const fio::UnitTable& units) {
  const int u = units.free_unit();
  lun = (u >= 1 && u <= 499) ? u : -1;
}

}  // namespace murv
