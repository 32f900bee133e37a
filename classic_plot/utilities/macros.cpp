// The module `macros`: line parsing, text editing, number formats, colours, file names and
// the reading-state helpers.
#include "classic_plot/utilities/macros.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "classic_plot/utilities/log_window.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "runtime/clock.h"
#include "runtime/format.h"
#include "runtime/job_folder.h"
#include "runtime/list.h"
#include "runtime/numeric.h"

namespace tvm {

namespace {

// The integer part of x (truncated toward zero), held to the 32-bit range.
int32_t whole_part(float x) {
  const double t = std::trunc(static_cast<double>(x));
  if (t >= 2147483647.0) return INT32_MAX;
  if (t <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(t);
}

// text(i:j) of the 1-based positions, empty when j < i; positions past the end are cut.
std::string_view part(std::string_view text, std::size_t i, std::size_t j) {
  if (i < 1) i = 1;
  j = std::min(j, text.size());
  if (j < i) return {};
  return text.substr(i - 1, j - i + 1);
}

// The line left-adjusted and in lower case, into the caller's width.
void put(fio::CharSpan dest, std::string_view text) { dest = text; }

}  // namespace

// --- line parsing ----------------------------------------------------------------------

void nombre_de_colonnes(std::string_view line, int32_t& n) {
  Tavimore_params& p = tavimore_params();
  n = 1;
  const std::string s = fio::adjustl(line);
  const std::size_t length = fio::len_trim(s);
  if (length == 0) {
    p.Lecture_ok = false;
    return;
  }
  // Everything up to the last double quote is one column.
  const std::size_t quote = fio::index(s, "\"", true);
  const std::size_t start = quote == 0 ? 1 : quote + 1;
  for (std::size_t j = start; j <= length; ++j)
    if (s[j - 1] != ' ' && j > 1 && s[j - 2] == ' ') ++n;
  if (p.file_type.UXD || p.PAN_file.XRDML) {
    p.Lecture_ok = true;
    return;
  }
  // A column "-NaN" stops the reading of the file.
  std::string t(line);
  for (char& c : t) {
    if (c == ',') c = '_';
    else if (c == '\'') c = ' ';
  }
  std::vector<fio::FStr<256>> words(static_cast<std::size_t>(n));
  (void)fio::read_list(t, words);
  for (int32_t k = 1; k <= n; ++k) {
    if (words[static_cast<std::size_t>(k - 1)].trimmed() == "-NaN") {
      p.info_box = kit::items::message_box(" ==> Error reading: string " + fio::line("(i2)", k) + " is -NaN !!",
                                           "Tavimore WARNING:");
      p.Lecture_ok = false;
      return;
    }
    p.Lecture_ok = true;
  }
}

void get_texte(fio::LineReader& unit, fio::CharSpan line) {
  Tavimore_params& p = tavimore_params();
  std::string record;
  do {
    if (!unit.next(record)) {
      // The end of the file where a line was due: the caller stops on Lecture_ok.
      line = "";
      p.ier = fio::iostat::end_of_file;
      p.Lecture_ok = false;
      return;
    }
    line = fio::adjustl(record);
  } while (line.size() > 0 && line(1) == '!');
  p.ier = 0;
  p.Lecture_ok = true;
}

void recherche(fio::LineReader& unit, fio::CharSpan keyword, int32_t& found, fio::CharSpan line) {
  macros_lower_case(keyword);
  found = 0;
  const std::string_view key = keyword.trimmed();
  std::string record;
  while (unit.next(record)) {
    put(line, fio::adjustl(record));
    macros_lower_case(line);
    if (line.view().find(key) == std::string_view::npos) continue;
    found = (line.size() > 0 && (line(1) == '!' || line(1) == '#')) ? 0 : 1;
    return;
  }
}

void get_value_esd(fio::CharSpan text, float& value, float& esd, std::string_view file) {
  Tavimore_params& p = tavimore_params();
  fio::FStr<32> v = "00000", e = "00000";
  text = fio::adjustl(text.view());
  const std::string_view s = text.view();
  fio::Status st;
  const std::size_t open = fio::index(s, "(");
  if (open == 0) {
    (void)fio::read_list(s, v);
    st = fio::read_list(v.view(), value);
    esd = 0;
  } else {
    std::size_t close = fio::index(s, ")");
    if (close == 0) close = fio::len_trim(s) + 1;
    (void)fio::read_list(part(s, 1, open - 1), v);
    if (close < open + 2) e = "";
    else (void)fio::read_list(part(s, open + 1, close - 1), e);
    st = fio::read_list(v.view(), value);
    if (st.ok()) {
      // The deviation counts in units of the value's last decimal.
      const std::size_t dot = fio::index(v.view(), ".");
      const int32_t decimals = dot == 0 ? 0 : static_cast<int32_t>(v.len_trim() - dot);
      st = fio::read_list(e.trim() + "E-" + fio::line("(i1)", decimals), esd);
    }
  }
  p.ier = st.ok() ? 0 : (st.code > 0 ? st.code : fio::iostat::bad_value);
  gestion_des_erreurs(file, " Error reading the value: " + std::string(text.trimmed()));
}

void test_alpha_character(std::string_view text, int32_t& flag) {
  const char c = text.empty() ? ' ' : text[0];
  flag = ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) ? 1 : 0;
}

// --- text editing ----------------------------------------------------------------------

void remove_character_left(char c, fio::CharSpan text) {
  if (c == ' ') {
    text = fio::adjustl(text.view());
    return;
  }
  while (text.size() > 0 && text(1) == c) text = fio::adjustl(text.view().substr(1));
}

void without_car(fio::CharSpan text, char c) {
  std::string kept;
  for (char x : text.trimmed())
    if (x != c) kept += x;
  text = kept;
}

std::string remove_car(std::string_view text, std::string_view sub) {
  std::string copy(text);
  const std::size_t length = std::max<std::size_t>(1, fio::len_trim(sub));
  const std::string key(sub.substr(0, std::min(length, sub.size())));
  if (key.empty()) return copy;
  for (;;) {
    const std::size_t at = copy.find(key);
    if (at == std::string::npos || at + 1 > fio::len_trim(copy)) break;
    copy.erase(at, key.size());
  }
  return fio::cut_pad(copy, text.size());
}

void replace_car(fio::CharSpan text, std::string_view old_text, std::string_view new_text) {
  const std::string key(fio::trim_view(old_text));
  if (key.empty()) return;
  // A replacement that holds the old text would find it again: search on after it then.
  const bool self_containing = new_text.find(key) != std::string_view::npos;
  std::string s(text.view());
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = s.find(key, from);
    if (at == std::string::npos || at + 1 > fio::len_trim(s)) break;
    s = s.substr(0, at) + std::string(new_text) + s.substr(at + key.size());
    from = self_containing ? at + new_text.size() : 0;
  }
  text = s;
}

void macros_lower_case(fio::CharSpan text) {
  for (std::size_t i = 0; i < text.size(); ++i) text.data()[i] = fio::lower_char(text.data()[i]);
}
void macros_upper_case(fio::CharSpan text) {
  for (std::size_t i = 0; i < text.size(); ++i) text.data()[i] = fio::upper_char(text.data()[i]);
}
std::string macros_l_case(std::string_view text) {
  std::string r(text);
  for (std::size_t i = 0; i < fio::len_trim(text); ++i) r[i] = fio::lower_char(r[i]);
  return r;
}
std::string macros_u_case(std::string_view text) {
  std::string r(text);
  for (std::size_t i = 0; i < fio::len_trim(text); ++i) r[i] = fio::upper_char(r[i]);
  return r;
}

// --- number formatting -----------------------------------------------------------------

void determ_format(float x, int32_t& ndec, int32_t ndig) {
  ndec = 0;
  ndig = std::clamp(ndig, 1, 9);
  const long double ax = std::fabs(static_cast<long double>(x));
  const long double fraction = ax - std::trunc(ax);
  // The scaled fraction goes through single precision before it is rounded: values that
  // are not exact in single precision need all ndig decimals.
  const float scaled = static_cast<float>(fraction * std::pow(10.0L, ndig));
  const int32_t q = fio::nint(scaled);
  if (q == 0) return;
  const std::string digits = fio::line("(i" + std::to_string(ndig) + ")", q);
  std::size_t zeros = 0;
  for (std::size_t i = fio::len_trim(digits); i > 0 && digits[i - 1] == '0'; --i) ++zeros;
  ndec = ndig - static_cast<int32_t>(zeros);
}

void format_ecriture(float x, int32_t ndec, fio::CharSpan fmt) {
  if (ndec == 0) {
    const std::size_t w = fio::len_trim(fio::adjustl(fio::line("(i16)", whole_part(x))));
    fmt = "(I" + std::to_string(w) + ")";
  } else {
    const std::string d = std::to_string(ndec);
    const std::size_t w = fio::len_trim(fio::adjustl(fio::line("(f16." + d + ")", x)));
    fmt = "(F" + std::to_string(w) + "." + d + ")";
  }
}

void transf_variable_text_formate(float x, fio::CharSpan text) {
  int32_t ndec = 0;
  determ_format(x, ndec);
  fio::FStr<32> fmt;
  format_ecriture(x, ndec, fmt);
  if (fmt(2) == 'I') (void)fio::write_into(text, fmt.trimmed(), whole_part(x));
  else (void)fio::write_into(text, fmt.trimmed(), x);
}

void chaine_caractere(float x, fio::CharSpan text) {
  text = fio::trim(fio::adjustl(fio::cut_pad(fio::list_line(x), 16)));
}

// --- colours and logicals --------------------------------------------------------------

void decode_rgb_color(std::string_view text, int32_t& colour, int32_t& ok) {
  const std::size_t p1 = fio::index(text, "("), p2 = fio::index(text, ","), p3 = fio::index(text, ",", true),
                    p4 = fio::index(text, ")");
  ok = 1;
  int32_t red = 0, green = 0, blue = 0;
  const auto field = [&](std::size_t from, std::size_t to, int32_t& target) {
    return from >= 1 && to + 1 >= from && fio::read_list(part(text, from, to), target).ok();
  };
  if (!field(p1 + 1, p2 - 1, red) || !field(p2 + 1, p3 - 1, green) || !field(p3 + 1, p4 - 1, blue)) {
    ok = 0;
    return;
  }
  colour = red + 256 * green + 65536 * blue;
}

void get_rgb_color(int32_t colour, fio::CharSpan text) {
  const int32_t blue = colour / 65536;
  const int32_t green = (colour - 65536 * blue) / 256;
  const int32_t red = colour - 65536 * blue - 256 * green;
  text = fio::line("(a,i3,a,i3,a,i3,a)", "RGB(", red, ",", green, ",", blue, ")");
}

void verif_logical_item(bool flag, char& c) { c = flag ? 'T' : 'F'; }

// --- file names ------------------------------------------------------------------------

void get_name_directory(std::string_view path, Text_Target name, Text_Target directory) {
  const std::string whole = fio::trim(path);
  const std::size_t p = std::max(fio::index(whole, "\\", true), fio::index(whole, "/", true));
  directory = whole.substr(0, p);
  name = whole.substr(p);
}

// Appends the default extension when the file's own name has none: a dot in a folder of the
// path ("data.2026/peaks") is no extension, so that name gets one too.
void test_extension(Text_Target name, std::string_view ext) {
  if (name_dot(name.view()) != std::string_view::npos) return;
  name = fio::trim(name.view()) + fio::trim(ext);
}

// Both separators on every system: the program reads names written on Windows too.
std::size_t name_start(std::string_view path) { return fio::job_folder_length(path, true); }

std::string_view own_name(std::string_view path) { return path.substr(name_start(path)); }

std::size_t name_dot(std::string_view path, bool last) { return fio::name_dot(path, true, last); }

std::string list_item_name(std::string_view name) {
  if (name.find_first_of(" ,;/\t\"'*") == std::string_view::npos) return std::string(name);
  std::string item = "\"";
  for (const char c : name) item += c == '"' ? std::string("\"\"") : std::string(1, c);
  return item + '"';
}

// --- plot and reading state ------------------------------------------------------------

namespace {
// One axis of a zoom window against the data's extremes.
void keep_in_data(float& lower, float& upper, float data_lower, float data_upper) {
  if ((lower < data_lower && upper < data_lower) || (lower > data_upper && upper > data_upper)) {
    lower = data_lower;
    upper = data_upper;
  }
  if (std::fabs(upper - lower) < 0.0001f) {
    const auto near_zero = [](float v) { return v > -0.0001f && v < 0.0001f; };
    if (near_zero(lower) && near_zero(upper)) {
      lower -= 1.0f;
      upper += 1.0f;
    } else {
      lower *= 0.95f;
      upper *= 1.05f;
    }
  }
  // A negative value widens the wrong way round: the graduation loop needs lower <= upper.
  if (lower > upper) std::swap(lower, upper);
}
}  // namespace

void test_min_max(float& xmin, float& xmax, float& ymin, float& ymax) {
  const Tavimore_params& p = tavimore_params();
  keep_in_data(xmin, xmax, p.Xmini, p.Xmaxi);
  keep_in_data(ymin, ymax, p.Ymini, p.Ymaxi);
}

void determine_indice(float x, int32_t& i) {
  const Tavimore_params& p = tavimore_params();
  const int32_t pat = p.num_file_on_screen;
  if (!p.nombre_de_points.allocated() || pat < 1 || pat > p.nombre_de_points.ubound(1)) return;
  for (int32_t k = 1; k <= p.nombre_de_points(pat); ++k) {
    if (p.X(k, pat) > x) {
      i = k;
      return;
    }
  }
}

void gestion_des_erreurs(std::string_view file, std::optional<std::string_view> message, std::string_view detail) {
  Tavimore_params& p = tavimore_params();
  if (p.ier <= 0) {
    p.Lecture_ok = true;
    return;
  }
  p.Lecture_ok = false;
  const std::string name = fio::trim(file);
  const std::string more = detail.empty() ? std::string() : "\r" + std::string(detail);
  if (message) {
    p.info_box = kit::items::message_box(fio::trim(*message) + more, "Tavimore message: ERROR in file " + name);
  } else {
    p.info_box = kit::items::message_box("! Problem !" + more, "Tavimore message:" + name);
  }
  if (p.log_file) {
    write_log_file(message ? " => ERROR in file " + name + " : " + fio::trim(*message) : std::string(" => ! Problem !"));
    if (!detail.empty()) write_log_file(" => " + std::string(detail));
    write_log_file("");
  }
}

void wait(float t) {
  // Short slices while the windows keep answering (a stop button can end a long display);
  // the count of slices ends the pause too when the clock is held still.
  constexpr int32_t slice_ms = 10;
  const int64_t start = fio::monotonic_nanoseconds();
  const int64_t slices = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(double(t) * 1000.0 / slice_ms)));
  for (int64_t k = 0; k < slices; ++k) {
    if (fio::elapsed_seconds(start) > double(t)) break;
    kit::items::process_messages(slice_ms);
  }
}

}  // namespace tvm
