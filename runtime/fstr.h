// Fixed-width, blank-padded texts and the text helpers the library's routines use:
// trimmed length, 1-based positions, cut-or-pad copies, ASCII-only case conversion and
// comparison that ignores trailing blanks.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace fio {

namespace detail {
// dst[0..n) = v cut or padded with blanks; v may overlap dst. Out of line on purpose: when
// the copy is inlined into a caller that assigns a temporary std::string, GCC 12 follows
// the string's short-text buffer and reports a false -Warray-bounds overrun.
void copy_padded(char* dst, std::size_t n, std::string_view v);
}  // namespace detail

// ---- free helpers on texts -------------------------------------------------------------

// Position of the last non-blank character (0 for an all-blank text).
constexpr std::size_t len_trim(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return n;
}
constexpr std::string_view trim_view(std::string_view s) { return s.substr(0, len_trim(s)); }
inline std::string trim(std::string_view s) { return std::string(trim_view(s)); }

// Leading blanks moved to the end (same length), and trailing blanks moved to the front.
inline std::string adjustl(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  std::string r(s.substr(i));
  r.append(i, ' ');
  return r;
}
inline std::string adjustr(std::string_view s) {
  std::size_t n = len_trim(s);
  std::string r(s.size() - n, ' ');
  r.append(s.substr(0, n));
  return r;
}

// 1-based position of the first (or, with back, the last) occurrence of sub in s; 0 when absent.
// The whole of sub counts, trailing blanks included. An empty sub is found at 1 (or len+1).
constexpr std::size_t index(std::string_view s, std::string_view sub, bool back = false) {
  if (sub.size() > s.size()) return 0;
  std::size_t p = back ? s.rfind(sub) : s.find(sub);
  return p == std::string_view::npos ? 0 : p + 1;
}

// A decimal digit '0' to '9' (a character, or a character code from a stream).
constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }
constexpr char upper_char(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
constexpr char lower_char(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
inline std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = upper_char(c);
  return r;
}
inline std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = lower_char(c);
  return r;
}

// Equality of two texts as blank-padded fields: trailing blanks do not count, leading ones do.
constexpr bool feq(std::string_view a, std::string_view b) { return trim_view(a) == trim_view(b); }
// The same, ignoring the case of ASCII letters.
constexpr bool feq_nocase(std::string_view a, std::string_view b) {
  a = trim_view(a);
  b = trim_view(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper_char(a[i]) != upper_char(b[i])) return false;
  return true;
}

// Ordering of two texts as blank-padded fields (the shorter one is extended with blanks),
// bytes compared as unsigned: negative, 0 or positive. "ab" and "ab  " are equal, "ab" < "ab!"
// but "ab" > "ab\t" (a TAB sorts below a blank).
constexpr int fcompare(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() > b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(i < a.size() ? a[i] : ' ');
    const unsigned char y = static_cast<unsigned char>(i < b.size() ? b[i] : ' ');
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// The text cut or padded with blanks to n characters, as assigning it to a text of width n.
inline std::string cut_pad(std::string_view s, std::size_t n) {
  std::string r(s.substr(0, n));
  r.resize(n, ' ');
  return r;
}

// ---- a window on caller-owned characters with fixed-width assignment ---------------------

class CharSpan {
 public:
  constexpr CharSpan() = default;
  constexpr CharSpan(char* p, std::size_t n) : p_(p), n_(n) {}
  CharSpan(std::string& s) : p_(s.data()), n_(s.size()) {}

  // Copy with cut or blank padding to the window's width.
  CharSpan& operator=(std::string_view v) {
    std::size_t k = std::min(v.size(), n_);
    // v may overlap the window (s(2:) = s(1:)): move, do not copy.
    std::char_traits<char>::move(p_, v.data(), k);
    std::fill(p_ + k, p_ + n_, ' ');
    return *this;
  }
  CharSpan& operator=(const std::string& v) { return *this = std::string_view(v); }
  CharSpan& operator=(const char* v) { return *this = std::string_view(v); }
  CharSpan& operator=(const CharSpan& o) { return *this = o.view(); }
  CharSpan(const CharSpan&) = default;

  constexpr std::size_t size() const { return n_; }
  constexpr char* data() const { return p_; }
  constexpr std::string_view view() const { return {p_, n_}; }
  constexpr std::string_view trimmed() const { return trim_view(view()); }
  constexpr std::size_t len_trim() const { return fio::len_trim(view()); }
  // 1-based character.
  char& operator()(std::size_t i) const { return p_[check(i) - 1]; }
  // 1-based inclusive sub-window s(i:j); j < i gives an empty window.
  CharSpan sub(std::size_t i, std::size_t j) const {
    if (j < i) return CharSpan(p_, 0);
    check(i);
    check(j);
    return CharSpan(p_ + i - 1, j - i + 1);
  }
  void fill(char c = ' ') const { std::fill(p_, p_ + n_, c); }
  friend bool operator==(const CharSpan& a, std::string_view b) { return feq(a.view(), b); }
  // (A template: a std::string, which converts to a window, compares through string_view.)
  template <class S>
    requires std::is_same_v<S, CharSpan>
  friend bool operator==(const CharSpan& a, const S& b) { return feq(a.view(), b.view()); }

 private:
  std::size_t check(std::size_t i) const {
    if (i < 1 || i > n_) throw std::out_of_range("character position outside the text");
    return i;
  }
  char* p_ = nullptr;
  std::size_t n_ = 0;
};

// ---- fixed-width text ------------------------------------------------------------------

template <std::size_t N>
class FStr {
 public:
  static constexpr std::size_t width = N;

  constexpr FStr() { c_.fill(' '); }
  constexpr FStr(std::string_view v) { assign(v); }
  constexpr FStr(const char* v) { assign(std::string_view(v)); }
  template <std::size_t M>
  constexpr FStr(const FStr<M>& o) { assign(o.view()); }

  constexpr FStr& operator=(std::string_view v) { assign(v); return *this; }
  constexpr FStr& operator=(const char* v) { assign(std::string_view(v)); return *this; }
  template <std::size_t M>
  constexpr FStr& operator=(const FStr<M>& o) { assign(o.view()); return *this; }

  constexpr std::size_t size() const { return N; }
  constexpr std::string_view view() const { return {c_.data(), N}; }
  constexpr std::string_view trimmed() const { return trim_view(view()); }
  constexpr std::size_t len_trim() const { return fio::len_trim(view()); }
  std::string str() const { return std::string(view()); }
  std::string trim() const { return std::string(trimmed()); }
  constexpr bool blank() const { return len_trim() == 0; }
  constexpr char* data() { return c_.data(); }
  constexpr const char* data() const { return c_.data(); }
  operator CharSpan() { return CharSpan(c_.data(), N); }
  CharSpan span() { return CharSpan(c_.data(), N); }

  // 1-based character and sub-window s(i:j).
  char& operator()(std::size_t i) { return span()(i); }
  char operator()(std::size_t i) const { return const_cast<FStr*>(this)->span()(i); }
  CharSpan sub(std::size_t i, std::size_t j) { return span().sub(i, j); }
  std::string_view sub_view(std::size_t i, std::size_t j) const {
    return const_cast<FStr*>(this)->span().sub(i, j).view();
  }
  constexpr char& operator[](std::size_t i) { return c_[i]; }
  constexpr char operator[](std::size_t i) const { return c_[i]; }

  friend constexpr bool operator==(const FStr& a, std::string_view b) { return feq(a.view(), b); }
  friend constexpr bool operator==(const FStr& a, const char* b) { return feq(a.view(), b); }
  template <std::size_t M>
  friend constexpr bool operator==(const FStr& a, const FStr<M>& b) { return feq(a.view(), b.view()); }
  template <class S>
    requires std::is_same_v<S, CharSpan>
  friend bool operator==(const FStr& a, const S& b) { return feq(a.view(), b.view()); }

 private:
  constexpr void assign(std::string_view v) {
    if (std::is_constant_evaluated()) {
      std::size_t k = v.size() < N ? v.size() : N;
      std::array<char, N> t{};
      for (std::size_t i = 0; i < k; ++i) t[i] = v[i];
      for (std::size_t i = k; i < N; ++i) t[i] = ' ';
      c_ = t;
    } else {
      detail::copy_padded(c_.data(), N, v);
    }
  }
  std::array<char, N> c_;
};

static_assert(sizeof(FStr<20>) == 20);

}  // namespace fio
