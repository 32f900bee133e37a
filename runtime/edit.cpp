// Single-field editors of formatted output. Numbers are converted as std::to_chars converts
// them, rounding the exact binary value correctly (ties to even) without the locale: by the
// quick scaled-integer way of edit_digits.h where it decides, else by to_chars itself. The
// usual fields (F and E of at most 64 columns) are built on the stack and appended at once.
#include "runtime/edit.h"
#include "runtime/edit_digits.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace fio {

namespace detail {

namespace {

// The powers of ten that are exact in double, as doubles and as integers.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPow10 = 22;

constexpr uint64_t kPow10Int[] = {1ull,
                                  10ull,
                                  100ull,
                                  1000ull,
                                  10000ull,
                                  100000ull,
                                  1000000ull,
                                  10000000ull,
                                  100000000ull,
                                  1000000000ull,
                                  10000000000ull,
                                  100000000000ull,
                                  1000000000000ull,
                                  10000000000000ull,
                                  100000000000000ull,
                                  1000000000000000ull};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the k lowest decimal digits of n (with leading zeros) to end back; n keeps the rest.
inline char* take_digits_back(char* end, uint64_t& n, int k) {
  for (; k >= 2; k -= 2) {
    const uint64_t q = n / 100;
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * (n - 100 * q), 2);
    n = q;
  }
  if (k == 1) {
    const uint64_t q = n / 10;
    *--end = static_cast<char>('0' + (n - 10 * q));
    n = q;
  }
  return end;
}

// Writes the decimal digits of n (at least one) to end back.
inline char* digits_back(char* end, uint64_t n) {
  while (n >= 100) end = take_digits_back(end, n, 2);
  if (n >= 10) return take_digits_back(end, n, 2);
  *--end = static_cast<char>('0' + n);
  return end;
}

// Rounds p (0 <= p < 2^52) to an integer, ties to even, into n. p is the exact value it
// stands for when exact is set; otherwise it is that value correctly rounded, at most half
// an ulp (<= p 2^-53) away, and a p within p 2^-52 of a half gives false: the exact value
// could lie on either side of it.
bool round_to_integer(double p, bool exact, uint64_t& n) {
  n = static_cast<uint64_t>(p);
  const double frac = p - static_cast<double>(n);  // exact: n and p share their binade or n is 0
  if (!exact && std::fabs(frac - 0.5) <= p * 0x1p-52) return false;
  if (frac > 0.5 || (frac == 0.5 && (n & 1) != 0)) ++n;
  return true;
}

// ax 10^k correctly rounded, for |k| <= kMaxExactPow10: one operation on exact operands.
double scaled(double ax, int k) { return k >= 0 ? ax * kPow10[k] : ax / kPow10[-k]; }

}  // namespace

template <class T>
bool quick_fixed_integer(T ax, int d, uint64_t& n) {
  if (!quick_digits || d < 0 || d > kMaxExactPow10) return false;
  const double p = static_cast<double>(ax) * kPow10[d];
  if (!(p < 0x1p52)) return false;
  // A float times 10^d (d <= 10) is exact in double: 24 bits times the 24 bits of 5^10.
  // Without a scaling (d = 0) any value is its own product.
  const bool exact = d == 0 || (std::is_same_v<T, float> && d <= 10);
  return round_to_integer(p, exact, n);
}

template <class T>
std::string_view quick_fixed(char (&buf)[kQuickFixedChars], T ax, int d) {
  uint64_t n = 0;
  if (!quick_fixed_integer(ax, d, n)) return {};
  char* const end = buf + kQuickFixedChars;
  char* s = end;
  // The d decimals after the point, then the integer part (at least "0").
  if (d > 0) {
    s = take_digits_back(s, n, d);
    *--s = '.';
  }
  s = digits_back(s, n);
  return std::string_view(s, static_cast<std::size_t>(end - s));
}

template <class T>
bool quick_scientific(char* digits, T ax, int n, int& expo10) {
  if (!quick_digits || n < 1 || n > 15) return false;  // 10^n must stay below 2^52
  const double v = static_cast<double>(ax);
  const int biased = static_cast<int>(std::bit_cast<uint64_t>(v) >> 52);
  if (biased == 0 || biased >= 0x7ff) return false;  // zero, subnormal, not finite
  // v lies in [2^e2, 2^(e2+1)); x = floor(e2 log10 2) is its decimal exponent or one less.
  const int e2 = biased - 1023;
  int x = (e2 * 78913) >> 18;
  int k = n - 1 - x;
  if (k < -kMaxExactPow10 || k > kMaxExactPow10) return false;
  double p = scaled(v, k);
  if (p >= kPow10[n]) {
    ++x;
    if (--k < -kMaxExactPow10) return false;
    p = scaled(v, k);
  }
  if (p < kPow10[n - 1] || p >= kPow10[n]) return false;
  // A float times 10^k (0 <= k <= 12) is exact: 24 bits times at most the 28 bits of 5^12.
  const bool exact = k == 0 || (std::is_same_v<T, float> && k > 0 && k <= 12);
  uint64_t m = 0;
  if (!round_to_integer(p, exact, m)) return false;
  if (m == kPow10Int[n]) {  // rounded up to the next power of ten
    m = kPow10Int[n - 1];
    ++x;
  }
  take_digits_back(digits + n, m, n);
  expo10 = x;
  return true;
}

template bool quick_fixed_integer<float>(float, int, uint64_t&);
template bool quick_fixed_integer<double>(double, int, uint64_t&);
template std::string_view quick_fixed<float>(char (&)[kQuickFixedChars], float, int);
template std::string_view quick_fixed<double>(char (&)[kQuickFixedChars], double, int);
template bool quick_scientific<float>(char*, float, int, int&);
template bool quick_scientific<double>(char*, double, int, int&);

}  // namespace detail

namespace {

void stars(std::string& out, int w) { out.append(static_cast<std::size_t>(w > 0 ? w : 1), '*'); }

void right(std::string& out, std::string_view body, int w) {
  if (static_cast<int>(body.size()) < w) out.append(static_cast<std::size_t>(w) - body.size(), ' ');
  out.append(body);
}

// Writes |x| with `prec` decimals in the given style into buf; returns the text.
template <class T>
std::string_view to_text(std::string& buf, T ax, std::chars_format style, int prec) {
  // Fixed form of the largest double: 309 digits, the point and the decimals.
  std::size_t need = static_cast<std::size_t>(prec) + 330;
  if (buf.size() < need) buf.resize(need);
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), ax, style, prec);
  return std::string_view(buf.data(), static_cast<std::size_t>(r.ptr - buf.data()));
}

thread_local std::string scratch;

// |x| with d decimals, as to_chars(fixed, d) writes it: the quick way where it decides.
template <class T>
std::string_view fixed_text(char (&quick)[detail::kQuickFixedChars], T ax, int d) {
  if (const std::string_view q = detail::quick_fixed(quick, ax, d); !q.empty()) return q;
  return to_text(scratch, ax, std::chars_format::fixed, d);
}

// The decimal exponent of a scientific text of to_chars, whose 'e' stands at epos.
int scientific_exponent(std::string_view s, std::size_t epos) {
  int xv = 0;
  std::string_view es = s.substr(epos + 1);
  if (!es.empty() && es[0] == '+') es.remove_prefix(1);
  std::from_chars(es.data(), es.data() + es.size(), xv);
  return xv;
}

// The exponent part of an E, ES or D field for the decimal exponent expo: with an exponent
// width e, the letter E, the sign and e digits; without one, E, the sign and two digits, or
// the sign and three digits beyond 99. exponent_length gives its length, or -1 when the
// exponent does not fit (the field is then all stars); put_exponent writes it into the
// field. Any e the field allows is written: the field has room for all its zeros.
int exponent_digits(int aexp) {
  int n = 1;
  while (aexp >= 10) {
    aexp /= 10;
    ++n;
  }
  return n;
}

int exponent_length(int expo, int e) {
  const int aexp = std::abs(expo);
  if (e > 0) return exponent_digits(aexp) > e ? -1 : e + 2;
  return aexp > 999 ? -1 : 4;  // E+dd, or +ddd
}

// Writes the exponent part (exponent_length(expo, e) characters) at o; returns its end.
char* put_exponent(char* o, int expo, int e) {
  const int aexp = std::abs(expo);
  char tmp[12];
  int n;
  if (aexp < 100) {
    n = aexp < 10 ? 1 : 2;
    if (aexp < 10) tmp[0] = static_cast<char>('0' + aexp);
    else std::memcpy(tmp, detail::kDigitPairs + 2 * aexp, 2);
  } else {
    n = static_cast<int>(std::to_chars(tmp, tmp + sizeof tmp, aexp).ptr - tmp);
  }
  if (e > 0) {
    *o++ = 'E';
    *o++ = expo < 0 ? '-' : '+';
    std::memset(o, '0', static_cast<std::size_t>(e - n));
    o += e - n;
  } else {
    if (aexp <= 99) *o++ = 'E';
    *o++ = expo < 0 ? '-' : '+';
    if (aexp <= 9) *o++ = '0';
  }
  std::memcpy(o, tmp, static_cast<std::size_t>(n));
  return o + n;
}

// Makes room for a field of w characters at the end of out, blank; returns its start.
char* add_field(std::string& out, int w) {
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(w), ' ');
  return out.data() + at;
}

// Appends a built field of n characters. The copy goes through memcpy: knowing that a field
// is short, the compiler would otherwise copy it with a string instruction that is slow to
// start for a dozen characters.
void append_field(std::string& out, const char* s, std::size_t n) {
  asm("" : "+r"(n));
  out.append(s, n);
}

// The widest field the quick editors below build on the stack, and blanks to start it from.
constexpr int kQuickFieldMax = 64;
constexpr auto kBlanks = [] {
  std::array<char, kQuickFieldMax + 16> b{};
  b.fill(' ');
  return b;
}();

// Fw.d of a finite x (3 <= w <= kQuickFieldMax) built from the quick digits: false, with
// nothing written, when they do not decide or the value needs asterisks. The layout is the
// general one's: blanks, the sign, "0" before the point only when there is room for it.
template <class T>
bool quick_f_field(std::string& out, T x, int w, int d) {
  uint64_t n = 0;
  if (w < 3 || w > kQuickFieldMax || !detail::quick_fixed_integer(std::fabs(x), d, n)) return false;
  char buf[kQuickFieldMax + 16];
  std::memcpy(buf, kBlanks.data(), sizeof buf);  // a fixed size: a few stores, no call
  char* const end = buf + sizeof buf;
  // The decimals, the point (last for d = 0) and the integer part, from the right.
  char* p = detail::take_digits_back(end, n, d);
  *--p = '.';
  const bool int_zero = n == 0;
  if (!int_zero) p = detail::digits_back(p, n);
  const bool neg = std::signbit(x);
  const int len = static_cast<int>(end - p) + (neg ? 1 : 0);
  if (len > w) return false;
  if (int_zero && len < w) *--p = '0';
  if (neg) *--p = '-';
  append_field(out, end - w, static_cast<std::size_t>(w));
  return true;
}

// Ew.d(Ee) of a finite, nonzero x (w <= kQuickFieldMax, 1 <= d) from the quick digits; false,
// with nothing written, when they do not decide or the field needs asterisks.
template <class T>
bool quick_e_field(std::string& out, T x, int w, int d, int e) {
  if (w < 1 || w > kQuickFieldMax || d < 1 || e < 0) return false;
  char digits[16];
  int x10 = 0;
  if (!detail::quick_scientific(digits, std::fabs(x), d, x10)) return false;
  const int expo = x10 + 1;  // 0.DDDD x 10^expo
  const int elen = exponent_length(expo, e);
  const bool neg = std::signbit(x);
  int len = (neg ? 1 : 0) + 1 + d + elen;
  if (elen < 0 || len > w) return false;
  const bool lead0 = len < w;
  if (lead0) ++len;
  char buf[kQuickFieldMax];
  std::memcpy(buf, kBlanks.data(), sizeof buf);
  char* o = buf + (w - len);
  if (neg) *o++ = '-';
  if (lead0) *o++ = '0';
  *o++ = '.';
  std::memcpy(o, digits, static_cast<std::size_t>(d));
  put_exponent(o + d, expo, e);
  append_field(out, buf, static_cast<std::size_t>(w));
  return true;
}

}  // namespace

void append_nonfinite(std::string& out, bool nan, bool negative, int w) {
  if (w == 0) w = nan ? 3 : (negative ? 9 : 8);
  if (w < 3) return stars(out, w);
  if (nan) return right(out, "NaN", w);
  if (!negative) return right(out, w >= 8 ? "Infinity" : "Inf", w);
  if (w >= 9) return right(out, "-Infinity", w);
  if (w >= 4) return right(out, "-Inf", w);
  stars(out, w);
}

template <class T>
int g_fixed_decimals(T m, int d) {
  if (d <= 0) return -1;
  T exp_d = T(1);
  for (int i = 0; i < d; ++i) exp_d = T(exp_d * T(10));
  const T r_sc = T(T(1) - T(T(0.5) / exp_d));
  const T lo = static_cast<T>(0.1 * static_cast<double>(r_sc));
  if (m > T(0) && (m < lo || T(0.5) >= T(exp_d - m))) return -1;
  if (m == T(0)) return d - 1;
  // The thresholds 10^(j-1) (1 - 0.5/10^d) for j = 1..d; a value past the last of them and
  // below 10^d - 0.5 (checked above) is written with no decimals. The reference run time
  // never evaluates the threshold of j = d + 1 itself, and in real(4) it would differ:
  // 10^7 * (1 - 0.5e-7) rounds to 9999999, so G13.7 of 9999999.0 must stay fixed.
  T p10 = T(1);
  for (int j = 1; j <= d; ++j) {
    if (j > 1) p10 = T(p10 * T(10));
    if (m < T(p10 * r_sc)) return d + 1 - j;
  }
  return 0;
}

void append_i(std::string& out, int32_t v, int w, int m) {
  char digits[16];
  const int64_t a = std::llabs(static_cast<long long>(v));
  int n = 0;
  if (!(a == 0 && m == 0)) {
    auto r = std::to_chars(digits, digits + sizeof digits, a);
    n = static_cast<int>(r.ptr - digits);
  }
  const int zeros = m > n ? m - n : 0;
  const int len = (v < 0 ? 1 : 0) + zeros + n;
  if (w == 0) w = len > 0 ? len : 1;
  if (len > w) return stars(out, w);
  out.append(static_cast<std::size_t>(w - len), ' ');
  if (v < 0) out.push_back('-');
  out.append(static_cast<std::size_t>(zeros), '0');
  out.append(digits, static_cast<std::size_t>(n));
}

template <class T>
void append_f(std::string& out, T x, int w, int d) {
  if (w < 0 || d < 0) return stars(out, w);
  if (!std::isfinite(x)) return append_nonfinite(out, std::isnan(x), std::signbit(x), w);
  if (quick_f_field(out, x, w, d)) return;
  const bool neg = std::signbit(x);
  char quick[detail::kQuickFixedChars];
  std::string_view s = fixed_text(quick, std::fabs(x), d);
  // Integer part "0": the zero is shown only when there is room for it.
  const bool zero_int = s[0] == '0' && (s.size() == 1 || s[1] == '.');
  if (zero_int) s.remove_prefix(1);
  const int slen = static_cast<int>(s.size()) + (d == 0 ? 1 : 0);
  int len = (neg ? 1 : 0) + slen;
  bool lead0 = false;
  // The minimal-width form F0.d shows the zero only when nothing else is left.
  if (zero_int && (w == 0 ? slen == 1 && d == 0 : len < w)) {
    lead0 = true;
    ++len;
  }
  if (w == 0) w = len;
  if (len > w || w == 1 || (w == 2 && neg)) return stars(out, w);
  char* o = add_field(out, w) + (w - len);
  if (neg) *o++ = '-';
  if (lead0) *o++ = '0';
  std::memcpy(o, s.data(), s.size());
  if (d == 0) o[s.size()] = '.';
}

template <class T>
void append_e(std::string& out, T x, int w, int d, int e) {
  if (w < 0 || d < 0 || e < 0) return stars(out, w);
  if (!std::isfinite(x)) return append_nonfinite(out, std::isnan(x), std::signbit(x), w);
  if (x != T(0) && quick_e_field(out, x, w, d, e)) return;
  const bool neg = std::signbit(x);
  const T ax = std::fabs(x);
  // The d digits after the point: the digits of to_chars' "D.DDDDe±X" without its point
  // (0.DDDDD x 10^(X+1)), or d zeros for a zero.
  std::string_view lead, rest;
  int expo = 0;
  char digits[16];
  int x10 = 0;
  if (ax != T(0) && d >= 1 && d <= 15 && detail::quick_scientific(digits, ax, d, x10)) {
    expo = x10 + 1;
    lead = std::string_view(digits, 1);
    rest = std::string_view(digits + 1, static_cast<std::size_t>(d - 1));
  } else if (ax != T(0)) {
    std::string_view s = to_text(scratch, ax, std::chars_format::scientific, d > 0 ? d - 1 : 0);
    const std::size_t epos = s.find('e');
    const int xv = scientific_exponent(s, epos);
    expo = xv + 1;
    if (d == 0) {
      // No digits shown: the value rounds to 0.E(X+1), or up to 0.E(X+2) from 5 on.
      expo = s[0] >= '5' ? xv + 2 : xv + 1;
    } else {
      lead = s.substr(0, 1);
      rest = epos > 2 ? s.substr(2, epos - 2) : std::string_view();
    }
  }
  const int elen = exponent_length(expo, e);
  if (elen < 0) return stars(out, w);
  int len = (neg ? 1 : 0) + 1 + d + elen;
  if (w == 0) w = len + 1;
  if (len > w) return stars(out, w);
  const bool lead0 = len < w;
  if (lead0) ++len;
  char* o = add_field(out, w) + (w - len);
  if (neg) *o++ = '-';
  if (lead0) *o++ = '0';
  *o++ = '.';
  if (ax == T(0)) {
    std::memset(o, '0', static_cast<std::size_t>(d));
    o += d;
  } else {
    o = std::copy(lead.begin(), lead.end(), o);  // both are empty for d = 0
    o = std::copy(rest.begin(), rest.end(), o);
  }
  put_exponent(o, expo, e);
}

template <class T>
void append_g(std::string& out, T x, int w, int d, int e) {
  if (w < 0 || d < 0 || e < 0) return stars(out, w);
  if (!std::isfinite(x)) return append_nonfinite(out, std::isnan(x), std::signbit(x), w);
  const int k = g_fixed_decimals(std::fabs(x), d);
  if (k < 0) return append_e(out, x, w, d, e);
  const int blanks = e > 0 ? e + 2 : 4;
  if (w - blanks < 1) return stars(out, w);
  const std::size_t start = out.size();
  append_f(out, x, w - blanks, k);
  if (out[start] == '*') {
    out.resize(start);
    return stars(out, w);
  }
  out.append(static_cast<std::size_t>(blanks), ' ');
}

template <class T>
void append_es(std::string& out, T x, int w, int d, int e) {
  if (w < 0 || d < 0 || e < 0) return stars(out, w);
  if (!std::isfinite(x)) return append_nonfinite(out, std::isnan(x), std::signbit(x), w);
  const bool neg = std::signbit(x);
  std::string_view s = to_text(scratch, std::fabs(x), std::chars_format::scientific, d);
  std::size_t epos = s.find('e');
  std::string_view mant = s.substr(0, epos);
  const int xv = scientific_exponent(s, epos);
  const int elen = exponent_length(xv, e);
  if (elen < 0) return stars(out, w);
  const int len = (neg ? 1 : 0) + static_cast<int>(mant.size()) + (d == 0 ? 1 : 0) + elen;
  if (w == 0) w = len;
  if (len > w) return stars(out, w);
  char* o = add_field(out, w) + (w - len);
  if (neg) *o++ = '-';
  std::memcpy(o, mant.data(), mant.size());
  o += mant.size();
  if (d == 0) *o++ = '.';
  put_exponent(o, xv, e);
}

void append_l(std::string& out, bool v, int w) {
  if (w < 1) w = 1;
  out.append(static_cast<std::size_t>(w - 1), ' ');
  out.push_back(v ? 'T' : 'F');
}

std::string edit_i(int32_t v, int w, int m) {
  std::string s;
  append_i(s, v, w, m);
  return s;
}
template <class T>
std::string edit_f(T x, int w, int d) {
  std::string s;
  append_f(s, x, w, d);
  return s;
}
template <class T>
std::string edit_e(T x, int w, int d, int e) {
  std::string s;
  append_e(s, x, w, d, e);
  return s;
}
template <class T>
std::string edit_g(T x, int w, int d, int e) {
  std::string s;
  append_g(s, x, w, d, e);
  return s;
}


template int g_fixed_decimals<float>(float, int);
template int g_fixed_decimals<double>(double, int);
template void append_f<float>(std::string&, float, int, int);
template void append_f<double>(std::string&, double, int, int);
template void append_e<float>(std::string&, float, int, int, int);
template void append_e<double>(std::string&, double, int, int, int);
template void append_es<float>(std::string&, float, int, int, int);
template void append_es<double>(std::string&, double, int, int, int);
template void append_g<float>(std::string&, float, int, int, int);
template void append_g<double>(std::string&, double, int, int, int);
template std::string edit_f<float>(float, int, int);
template std::string edit_f<double>(double, int, int);
template std::string edit_e<float>(float, int, int, int);
template std::string edit_e<double>(double, int, int, int);
template std::string edit_g<float>(float, int, int, int);
template std::string edit_g<double>(double, int, int, int);

}  // namespace fio
