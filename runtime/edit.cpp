// Single-field editors of formatted output. Numbers are converted with std::to_chars, which
// rounds the exact binary value correctly (ties to even) and ignores the locale.
#include "runtime/edit.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <type_traits>

namespace fio {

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

// |x| with d decimals, as to_chars(fixed, d) writes it. A float times 10^d (d <= 10) is
// exact in double, so while the product stays below 2^53 the rounding to an integer,
// ties to even, can be done directly: several times faster than the general conversion.
template <class T>
std::string_view fixed_text(char (&quick)[40], T ax, int d) {
  if constexpr (std::is_same_v<T, float>) {
    static constexpr double p10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    if (d <= 10) {
      const double p = static_cast<double>(ax) * p10[d];
      if (p < 4e15) {
        const double r = std::floor(p);
        const double frac = p - r;
        uint64_t n = static_cast<uint64_t>(r);
        if (frac > 0.5 || (frac == 0.5 && (n & 1) != 0)) ++n;
        char digits[24];
        auto res = std::to_chars(digits, digits + sizeof digits, n);
        int nd = static_cast<int>(res.ptr - digits);
        int k = 0;
        // Integer part (at least "0"), then the point and d decimals.
        if (nd <= d) {
          quick[k++] = '0';
        } else {
          for (int i = 0; i < nd - d; ++i) quick[k++] = digits[i];
        }
        if (d > 0) {
          quick[k++] = '.';
          for (int i = nd; i < d; ++i) quick[k++] = '0';
          for (int i = nd > d ? nd - d : 0; i < nd; ++i) quick[k++] = digits[i];
        }
        return std::string_view(quick, static_cast<std::size_t>(k));
      }
    }
  }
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
// exponent does not fit (the field is then all stars); append_exponent writes it. Any e
// the field allows is written: the zeros are appended, not staged in a buffer.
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

void append_exponent(std::string& out, int expo, int e) {
  const int aexp = std::abs(expo);
  char tmp[12];
  const int n = static_cast<int>(std::to_chars(tmp, tmp + sizeof tmp, aexp).ptr - tmp);
  if (e > 0) {
    out.push_back('E');
    out.push_back(expo < 0 ? '-' : '+');
    out.append(static_cast<std::size_t>(e - n), '0');
    out.append(tmp, static_cast<std::size_t>(n));
    return;
  }
  if (aexp <= 99) out.push_back('E');
  out.push_back(expo < 0 ? '-' : '+');
  if (aexp <= 9) out.push_back('0');
  out.append(tmp, static_cast<std::size_t>(n));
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
  const bool neg = std::signbit(x);
  char quick[40];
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
  out.append(static_cast<std::size_t>(w - len), ' ');
  if (neg) out.push_back('-');
  if (lead0) out.push_back('0');
  out.append(s);
  if (d == 0) out.push_back('.');
}

template <class T>
void append_e(std::string& out, T x, int w, int d, int e) {
  if (w < 0 || d < 0 || e < 0) return stars(out, w);
  if (!std::isfinite(x)) return append_nonfinite(out, std::isnan(x), std::signbit(x), w);
  const bool neg = std::signbit(x);
  const T ax = std::fabs(x);
  // The d digits after the point: the digits of to_chars' "D.DDDDe±X" without its point
  // (0.DDDDD x 10^(X+1)), or d zeros for a zero.
  std::string_view lead, rest;
  int expo = 0;
  if (ax != T(0)) {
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
  out.append(static_cast<std::size_t>(w - len), ' ');
  if (neg) out.push_back('-');
  if (lead0) out.push_back('0');
  out.push_back('.');
  if (ax == T(0)) {
    out.append(static_cast<std::size_t>(d), '0');
  } else {
    out.append(lead);
    out.append(rest);
  }
  append_exponent(out, expo, e);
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
  out.append(static_cast<std::size_t>(w - len), ' ');
  if (neg) out.push_back('-');
  out.append(mant);
  if (d == 0) out.push_back('.');
  append_exponent(out, xv, e);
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
std::string edit_l(bool v, int w) {
  std::string s;
  append_l(s, v, w);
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
