// Fractions and translation vectors as text, coefficients read back from fraction texts and
// matrix symbols (a-b,a+b,c), and values with their standard deviation as 1.2345(12).
#include <array>
#include <cctype>
#include <cmath>
#include <string>

#include "murvlib/murv_math_general.h"      // zbelongn, negligibler: the module tolerance
#include "murvlib/murv_string_utilities.h"
#include "runtime/format.h"                 // edit-descriptor layouts
#include "runtime/list.h"                   // free-format reads of the coefficients

namespace murv {

namespace {

constexpr std::string_view illegal = " The provided symbol is illegal: ";

// A whole number as the layout (a,i1) or (a,i2) after "+" writes it when positive, else as
// (i2) or (i3): digits right-justified in the width, asterisks when they do not fit.
std::string whole_number_text(int32_t n, bool two_digits) {
  const std::size_t width = (n > 0) ? (two_digits && n >= 10 ? 2 : 1) : (two_digits && n < -9 ? 3 : 2);
  const std::string digits = std::to_string(n);
  std::string field = digits.size() > width ? std::string(width, '*') : std::string(width - digits.size(), ' ') + digits;
  return n > 0 ? "+" + field : field;
}

// Shared by the one- and two-digit forms: whole numbers through the given layouts, otherwise
// the first num/den (smallest numerator, then smallest denominator) within the tolerance.
void fraction_text(float v, fio::CharSpan fracc, int32_t max_num, int32_t max_den, std::string_view nofit,
                   bool two_digits) {
  fracc = nofit;
  if (zbelongn(v)) {
    fracc = "";
    const int32_t n = fio::nint(v);
    if (const std::string text = whole_number_text(n, two_digits); text.size() <= fracc.size()) {
      fracc = text;
      return;
    }
    // The sign follows the whole number, so that a tiny positive value reads " 0" like a
    // tiny negative one.
    std::string_view fmt;
    if (n > 0)
      fmt = (two_digits && n >= 10) ? "(a,i2)" : "(a,i1)";
    else
      fmt = (two_digits && n < -9) ? "(i3)" : "(i2)";
    if (n > 0)
      (void)fio::write_into(fracc, fmt, "+", n);
    else
      (void)fio::write_into(fracc, fmt, n);
    return;
  }
  const float av = std::abs(v);
  for (int32_t num = 1; num <= max_num; ++num)
    for (int32_t den = 2; den <= max_den; ++den)
      if (negligibler(float(num) / float(den) - av)) {
        fracc = (v < 0.0f ? "-" : "+") + std::to_string(num) + "/" + std::to_string(den);
        return;
      }
}

// The field with its first plus sign made a blank.
template <std::size_t N>
fio::FStr<N> unsigned_field(fio::FStr<N> f) {
  for (std::size_t i = 0; i < N; ++i)
    if (f[i] == '+') {
      f[i] = ' ';
      break;
    }
  return f;
}

std::string without_blanks(std::string_view s) {
  std::string r;
  for (char c : s)
    if (c != ' ') r += c;
  return r;
}

// A free-format real from the text; false when it cannot be read.
bool read_real(std::string_view text, float& x) {
  float t = 0.0f;
  const fio::Status st = fio::read_list(text, t);
  if (!st.ok()) return false;
  x = t;
  return true;
}

void set_illegal(std::string_view what) { string_error.set(std::string(illegal) + std::string(what)); }

}  // namespace

void get_fraction_1dig(float v, fio::CharSpan fracc) { fraction_text(v, fracc, 9, 9, "**/*", false); }

void get_fraction_2dig(float v, fio::CharSpan fracc) { fraction_text(v, fracc, 24, 24, "***/**", true); }

fio::FStr<16> frac_trans_1dig(std::span<const float, 3> vet) {
  fio::FStr<16> t("(    ,    ,    )");
  for (std::size_t i = 0; i < 3; ++i) {
    fio::FStr<4> f;
    get_fraction_1dig(vet[i], f);
    const std::size_t at = 2 + 5 * i;  // fields at 2-5, 7-10, 12-15
    t.sub(at, at + 3) = unsigned_field(f).view();
  }
  return t;
}

fio::FStr<22> frac_trans_2dig(std::span<const float, 3> vet) {
  std::string t = "(";
  for (std::size_t i = 0; i < 3; ++i) {
    fio::FStr<6> f;
    get_fraction_2dig(vet[i], f);
    t += unsigned_field(f).view();
    t += i < 2 ? "," : ")";
  }
  return fio::FStr<22>(without_blanks(t));
}

void read_fract(std::string_view str, float& value) {
  value = 0.0f;
  const std::string_view s = fio::trim_view(str);
  if (s.empty() || s == "+") {
    value = 1.0f;
    return;
  }
  if (s == "-") {
    value = -1.0f;
    return;
  }
  const std::size_t np = fio::index(str, "/");
  if (np == 0) {
    float x = 0.0f;
    if (!read_real(str, x)) {
      set_illegal(s);
      return;
    }
    value = x;
    return;
  }
  const std::string_view num = str.substr(0, np - 1);
  const std::string_view den = str.substr(np);
  float a = 0.0f, b = 0.0f;
  if (!read_real(num, a)) {
    set_illegal(num);
    return;
  }
  // A zero denominator is as illegal as an unreadable one: no infinite coefficient.
  if (!read_real(den, b) || b == 0.0f) {
    set_illegal(den);
    return;
  }
  value = a / b;
}

void get_num_string(std::string_view str, std::span<float, 3> v, std::string_view code) {
  v[0] = v[1] = v[2] = 0.0f;
  const fio::FStr<3> c(code);
  // 1-based first position of each code letter, 0 when absent.
  std::size_t pos[3];
  for (std::size_t k = 0; k < 3; ++k) pos[k] = fio::index(str, c.view().substr(k, 1));
  for (std::size_t k = 0; k < 3; ++k)
    for (std::size_t m = k + 1; m < 3; ++m)
      if (pos[k] != 0 && pos[k] == pos[m]) {
        set_illegal(fio::trim_view(str));
        return;
      }
  // Letters in their order in the text; each coefficient is the text since the previous one.
  std::size_t order[3] = {0, 1, 2};
  for (std::size_t k = 0; k < 3; ++k)
    for (std::size_t m = k + 1; m < 3; ++m)
      if (pos[order[m]] < pos[order[k]]) std::swap(order[k], order[m]);
  std::size_t start = 1;  // 1-based start of the text before the next letter
  for (std::size_t k : order) {
    if (pos[k] == 0) continue;
    const std::string_view part = str.substr(start - 1, pos[k] - start);
    float x = 0.0f;
    read_fract(part, x);
    v[k] = x;
    start = pos[k] + 1;
  }
}

void get_mat_from_symb(std::string_view symb, fio::Mat3f& mat, std::string_view code) {
  mat = fio::Mat3f{};
  const std::size_t i = fio::index(symb, ",");
  const std::size_t j = fio::index(symb, ",", true);
  const std::string_view parts[3] = {symb.substr(0, i == 0 ? 0 : i - 1),
                                     i < j ? symb.substr(i, j - i - 1) : std::string_view{},
                                     symb.substr(j)};
  for (int r = 0; r < 3; ++r) {
    std::array<float, 3> row{};
    get_num_string(without_blanks(parts[r]), row, code);
    mat.set_row(r + 1, row);
  }
  // Fewer than three parts: the rows that are missing would silently be zero.
  if (i == j) set_illegal(fio::trim_view(symb));
}

void setnum_std(float value, float std, fio::CharSpan line) {
  std::string t;
  if (std::abs(std) < 1.0e-7f) {
    t = std::abs(value) > 999999.0f ? fio::list_line(value) : fio::line("(f14.5)", value);
    t = fio::trim(fio::adjustl(t));
    if (t.empty() || t[0] != '-') t = " " + t;
    line = t;
    return;
  }
  // Decimals: scale the deviation until it reaches 2; its rounded value gives the digits.
  int32_t ndec = 0;
  std::string digits = "*";
  float x = std::abs(std);
  if (std::isfinite(x)) {
    while (x < 2.0f) {
      x = 10.0f * x;
      ++ndec;
    }
    digits = std::to_string(fio::nint(x));
  }
  t = fio::trim(fio::adjustl(fio::line("(f60." + std::to_string(ndec) + ")", value)));
  if (ndec == 0 && !t.empty() && t.back() == '.') t.pop_back();
  t = without_blanks(t);
  const bool lead = t.empty() || t[0] != '-';
  t += "(";
  // Room for the digits and the closing parenthesis in the caller's text, counting the
  // leading blank; otherwise the text closes with "*)".
  if ((lead ? 1 : 0) + t.size() + digits.size() + 1 <= line.size())
    t += digits + ")";
  else
    t += "*)";
  if (lead) t = " " + t;
  line = t;
}

namespace {

bool cif_bare(std::string_view t) {
  if (t.empty() || t == "?" || t == ".") return false;
  if (std::string_view("_#$'\"[];").find(t.front()) != std::string_view::npos) return false;
  for (const char c : t)
    if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 127) return false;
  std::string lower(t);
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const std::string_view reserved : {"data_", "save_", "loop_", "global_", "stop_"})
    if (lower.starts_with(reserved)) return false;
  return true;
}

// Whether the quote, followed by a blank inside the text, would end a value quoted with it.
bool ends_quote_inside(std::string_view t, char quote) {
  for (std::size_t i = 0; i + 1 < t.size(); ++i)
    if (t[i] == quote && (t[i + 1] == ' ' || t[i + 1] == '\t')) return true;
  return false;
}

}  // namespace

std::string cif_value(std::string_view text) {
  if (cif_bare(text)) return std::string(text);
  for (const char quote : {'\'', '"'})
    if (!ends_quote_inside(text, quote)) return quote + std::string(text) + quote;
  return "\n;" + std::string(text) + "\n;";
}

}  // namespace murv
