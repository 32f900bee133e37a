// The quick digit generation of the F and E editors against std::to_chars, the general
// conversion it stands in for: wherever the quick way decides, its text must be the one
// to_chars writes, for reals of both kinds over many values (random bit patterns, rounding
// ties and their neighbours, carries to the next power of ten, large and small magnitudes).
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/edit.h"
#include "runtime/edit_digits.h"

namespace {

using fio::detail::kQuickFixedChars;
using fio::detail::quick_fixed;
using fio::detail::quick_scientific;

template <class T>
std::string general(T ax, std::chars_format style, int prec) {
  std::string buf(static_cast<std::size_t>(prec) + 400, '\0');
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), ax, style, prec);
  return std::string(buf.data(), r.ptr);
}

// The values the checks run over: finite and not negative.
template <class T>
std::vector<T> sample_values() {
  std::vector<T> v;
  std::mt19937_64 rng(20261230);
  using Bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
  // Random bit patterns over the whole range.
  for (int i = 0; i < 20000; ++i) {
    const Bits b = static_cast<Bits>(rng()) & (std::numeric_limits<Bits>::max() >> 1);
    T x;
    std::memcpy(&x, &b, sizeof x);
    if (std::isfinite(x)) v.push_back(x);
  }
  // Magnitudes a listing writes, uniformly in the exponent.
  std::uniform_real_distribution<double> ex(-12.0, 16.0);
  for (int i = 0; i < 20000; ++i) v.push_back(static_cast<T>(std::pow(10.0, ex(rng))));
  // The benchmark's lines: (10 i + k) 0.37 - 1000.
  for (int i = 1; i <= 3000; ++i)
    for (int k = 1; k <= 10; ++k) v.push_back(std::fabs(T(10 * i + k) * T(0.37) - T(1000)));
  // Halves at every scale and their neighbours: ties and near-ties of the rounding, and
  // values that round up to the next power of ten (9.9995, 99.5, ...).
  for (int s = -8; s <= 12; ++s) {
    const double scale = std::pow(10.0, s);
    for (int n : {0, 1, 2, 3, 5, 9, 12, 25, 99, 125, 999, 4095, 9999, 12345, 99999, 999999}) {
      const T t = static_cast<T>((n + 0.5) * scale);
      v.push_back(t);
      v.push_back(std::nextafter(t, T(0)));
      v.push_back(std::nextafter(t, std::numeric_limits<T>::infinity()));
    }
    const T p = static_cast<T>(scale);
    v.push_back(p);
    v.push_back(std::nextafter(p, T(0)));
    v.push_back(std::nextafter(p, std::numeric_limits<T>::infinity()));
  }
  // Exact binary fractions (ties in fixed form) and the extremes.
  for (int n = 0; n < 4096; ++n) v.push_back(static_cast<T>(n / 64.0));
  v.push_back(T(0));
  v.push_back(std::numeric_limits<T>::min());
  v.push_back(std::numeric_limits<T>::denorm_min());
  v.push_back(std::numeric_limits<T>::max());
  return v;
}

template <class T>
void check_fixed() {
  const std::vector<T> values = sample_values<T>();
  long decided = 0;
  for (int d : {0, 1, 2, 3, 4, 5, 6, 8, 10, 11, 12, 15, 22, 23}) {
    for (T ax : values) {
      char buf[kQuickFixedChars];
      const std::string_view q = quick_fixed(buf, ax, d);
      if (q.empty()) continue;
      ++decided;
      ASSERT_EQ(q, general(ax, std::chars_format::fixed, d)) << "value " <<
          general(ax, std::chars_format::scientific, 20)
                                                              << " with " << d << " decimals";
    }
  }
  EXPECT_GT(decided, 0);
}

template <class T>
void check_scientific() {
  const std::vector<T> values = sample_values<T>();
  for (int n = 1; n <= 16; ++n) {
    for (T ax : values) {
      if (ax == T(0)) continue;
      char digits[16];
      int expo = 0;
      if (!quick_scientific(digits, ax, n, expo)) continue;
      // to_chars: D.DDDe+X; the digits without the point, and X.
      const std::string g = general(ax, std::chars_format::scientific, n - 1);
      const std::size_t e = g.find('e');
      std::string want = g.substr(0, e);
      if (want.size() > 1) want.erase(1, 1);
      ASSERT_EQ(std::string(digits, static_cast<std::size_t>(n)), want) << g;
      ASSERT_EQ(expo, std::stoi(g.substr(e + 1))) << g;
    }
  }
}

TEST(QuickDigits, FixedTextIsTheGeneralConversions) {
  check_fixed<float>();
  check_fixed<double>();
}

TEST(QuickDigits, ScientificDigitsAreTheGeneralConversions) {
  check_scientific<float>();
  check_scientific<double>();
}

// The quick way must decide the ordinary values, or the checks above pass on nothing: the
// benchmark's reals with 4 decimals and 4 significant digits.
TEST(QuickDigits, DecidesOrdinaryValues) {
  int fixed = 0, sci = 0, total = 0;
  for (int i = 1; i <= 2000; ++i) {
    for (int k = 1; k <= 10; ++k) {
      const float ax = std::fabs(float(10 * i + k) * 0.37f - 1000.0f);
      char buf[kQuickFixedChars], digits[16];
      int expo = 0;
      fixed += quick_fixed(buf, ax, 4).empty() ? 0 : 1;
      sci += ax != 0.0f && quick_scientific(digits, ax, 4, expo) ? 1 : 0;
      fixed += quick_fixed(buf, double(ax) / 3.0, 4).empty() ? 0 : 1;
      ++total;
    }
  }
  EXPECT_GT(fixed, 2 * total * 99 / 100);
  EXPECT_GT(sci, total * 99 / 100);
}

// Every field written with the quick digits against the same field written with the general
// conversion alone, for both signs and the widths and decimals of the benchmark and the
// listings, including fields too narrow for the value (asterisks) and the minimal width.
template <class T>
void check_fields() {
  // Every third sample value, with both signs.
  std::vector<T> values;
  const std::vector<T> all = sample_values<T>();
  for (std::size_t i = 0; i < all.size(); i += 3) {
    values.push_back(all[i]);
    values.push_back(-all[i]);
  }
  struct Fd {
    int w, d;
  };
  const Fd fs[] = {{12, 4}, {10, 5}, {8, 4}, {10, 4}, {12, 5}, {8, 3}, {8, 2}, {9, 5}, {10, 6}, {10, 2}, {14, 5},
                   {14, 4}, {12, 3}, {6, 3}, {16, 6}, {8, 0}, {6, 0}, {5, 2}, {4, 1}, {3, 0}, {4, 0}, {11, 1},
                   {20, 12}, {30, 22}, {64, 10}, {0, 4}, {0, 0}, {2, 0}, {3, 1}};
  const Fd es[] = {{12, 4}, {14, 6}, {12, 3}, {10, 3}, {13, 5}, {15, 7}, {11, 4}, {24, 15}, {8, 4}, {0, 4}, {64, 15}};
  std::string quick, general;
  for (T x : values) {
    for (const Fd& f : fs) {
      fio::detail::quick_digits = true;
      quick = fio::edit_f(x, f.w, f.d);
      fio::detail::quick_digits = false;
      general = fio::edit_f(x, f.w, f.d);
      ASSERT_EQ(quick, general) << "F" << f.w << "." << f.d;
    }
    for (const Fd& f : es) {
      for (int e : {0, 1, 3}) {
        fio::detail::quick_digits = true;
        quick = fio::edit_e(x, f.w, f.d, e) + "|" + fio::edit_g(x, f.w, f.d, e);
        fio::detail::quick_digits = false;
        general = fio::edit_e(x, f.w, f.d, e) + "|" + fio::edit_g(x, f.w, f.d, e);
        ASSERT_EQ(quick, general) << "E/G" << f.w << "." << f.d << "E" << e;
      }
    }
  }
  fio::detail::quick_digits = true;
}

TEST(QuickDigits, FieldsAreTheGeneralConversions) {
  check_fields<float>();
  check_fields<double>();
}

// The editors around the quick digits: sign (negative zero kept), point, leading zero and
// exponent as before for values near the edges of the quick way.
TEST(QuickDigits, FieldsAroundTheDigits) {
  struct Row {
    double x;
    int w, d;
    const char* f;
    const char* e;
  };
  const Row rows[] = {
      {-0.0, 12, 4, "     -0.0000", " -0.0000E+00"},
      {0.5, 4, 0, "  0.", "  0.5000E+00"},
      {-0.00005, 8, 4, " -0.0001", " -0.5000E-04"},  // just above 5e-5 in binary
      {9.99995, 10, 4, "   10.0000", "  0.1000E+02"},
      {-999999.95, 12, 1, "   -999999.9", " -0.1000E+07"},  // just below
      {1.0e22, 12, 4, "************", "  0.1000E+23"},
      {123456.789, 12, 4, " 123456.7890", "  0.1235E+06"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.x);
    EXPECT_EQ(fio::edit_f(r.x, r.w, r.d), r.f);
    EXPECT_EQ(fio::edit_e(r.x, 12, 4), r.e);
  }
}

}  // namespace
