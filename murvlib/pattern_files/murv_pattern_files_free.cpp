// The free-format reader (comment lines, a range line, intensities) and the XYSIGMA reader
// (x, y and standard deviation per line, with optional resampling by cubic splines).
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "murvlib/murv_math_general.h"      // spline, splint
#include "murvlib/murv_pattern_files.h"
#include "murvlib/murv_string_utilities.h"  // getword, GETNUM, FindFMT, init_findfmt
#include "murvlib/pattern_files/murv_pattern_files_detail.h"

namespace murv {

using namespace pattern_detail;

namespace {

// ---- free format -------------------------------------------------------------------------

inline constexpr std::string_view msg_range = " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !";

enum class HeaderLine { comment, done, failed };

// A BANK line: the point count in columns 5-41, xmin and step in columns 47-90.
HeaderLine free_bank_line(std::string_view line, Diffraction_Pattern& pat) {
  int32_t unused = 0, n = 0;
  if (!fio::read_list(cols(line, 5, 41), unused, n).ok() || !fio::read_list(cols(line, 47, 90), pat.xmin, pat.step).ok())
    return fail(msg_range), HeaderLine::failed;
  if (n > max_pattern_points) return fail(msg_points), HeaderLine::failed;
  pat.npts = n;
  pat.xmax = pat.xmin + float(n - 1) * pat.step;
  return HeaderLine::done;
}

// The text after the third blank-separated word of a line, left-adjusted.
std::string after_three_words(std::string_view line) {
  std::size_t p = 0;
  for (int w = 0; w < 3; ++w) {
    while (p < line.size() && line[p] == ' ') ++p;
    while (p < line.size() && line[p] != ' ') ++p;
  }
  return left_adjusted(line.substr(p));
}

// A range line (three numbers first), or a comment line; false when it is neither a
// range line nor acceptable as a comment.
HeaderLine free_header_line(std::string_view line, Diffraction_Pattern& pat, int32_t& comments) {
  if (starts(line, "BANK")) return free_bank_line(line, pat);
  std::array<fio::FStr<20>, 10> w;
  int32_t nw = 0;
  getword(line, w, nw);
  if (nw >= 3) {
    const std::string three = w[0].trim() + " " + w[1].trim() + " " + w[2].trim();
    std::array<float, 3> v{};
    std::array<int32_t, 3> iv{};
    int32_t n = 0;
    GETNUM(three, v, iv, n);
    if (n == 3 && !string_error.failed) {
      pat.xmin = v[0], pat.step = v[1], pat.xmax = v[2];
      if (pat.step <= 1.0e-6f) return fail(" Error in Intensity file, Step value was zero!"), HeaderLine::failed;
      int32_t np = 0;
      if (!nearest_count_from((pat.xmax - pat.xmin) / pat.step + 1.0f, np)) return fail(msg_points), HeaderLine::failed;
      pat.npts = np;
      if (const std::string t = after_three_words(line); !t.empty()) pat.title = t;
      return HeaderLine::done;
    }
  }
  if (const std::size_t p = line.find("TSAMP"); p != std::string_view::npos) {
    pat.tsample = 0.0f;
    if (!fio::read_list(line.substr(p + 5), pat.tsample).ok()) pat.tsample = 0.0f;
  }
  if (++comments == 1) pat.title = line;
  if (comments > 7)
    return fail(" Error on Intensity file, Number of Comment lines was exceeded ( > 7) !"), HeaderLine::failed;
  return HeaderLine::comment;
}

bool free_header(fio::LineReader& in, Diffraction_Pattern& pat) {
  std::string line;
  int32_t comments = 0;
  for (;;) {
    if (!next_line(in, line, 180)) return fail(" End of file *.dat"), false;
    line = left_adjusted(line);
    if (starts(line, "!") || starts(line, "#")) continue;
    const HeaderLine h = free_header_line(line, pat, comments);
    if (h == HeaderLine::failed) return false;
    if (h == HeaderLine::done) break;
  }
  if (pat.npts < 11 || pat.xmin > pat.xmax || pat.step > pat.xmax) return fail(msg_range), false;
  return true;
}

// ---- XYSIGMA -----------------------------------------------------------------------------

inline constexpr std::string_view msg_xy_header = " Error reading a profile DATA file of XYSigma format";

struct XyControls {
  float x_mult = 1.0f;
  float y_mult = 1.0f;
  int32_t interpol = 0;
  float step_in = 0.0f;
  int32_t line_count = 0;
};

// "TITLE" and "Scattering variable:" anywhere in a header line.
void xy_names(std::string_view line, Diffraction_Pattern& pat) {
  if (const std::size_t p = line.find("TITLE"); p != std::string_view::npos) pat.title = left_adjusted(line.substr(p + 5));
  if (const std::size_t p = line.find("Scattering variable:"); p != std::string_view::npos)
    pat.scattering_variable = left_adjusted(line.substr(p + 20));
}

// The INTER line read again through the format finder: multipliers, mode and step.
bool xy_inter(fio::LineReader& in, XyControls& c, int32_t lines_read) {
  in.backspace();
  init_findfmt(lines_read - 2);
  fio::FStr<180> aline;
  fio::FStr<80> fmt;
  FindFMT(&in, aline, "5ffif", fmt);
  if (findfmt_error_code != 0) return fail(" Error reading"), false;
  fio::FStr<5> word;
  if (!fio::read(aline.view(), fmt.trimmed(), word, c.x_mult, c.y_mult, c.interpol, c.step_in).ok())
    return fail(" Error reading"), false;
  if (c.x_mult <= 0.0f) c.x_mult = 1.0f;
  if (c.y_mult <= 0.0f) c.y_mult = 1.0f;
  return true;
}

// The five lines after "XYDATA".
bool xy_header_xydata(fio::LineReader& in, Diffraction_Pattern& pat, XyControls& c) {
  std::string line;
  for (int32_t l = 2; l <= 6; ++l) {
    if (!next_line(in, line, 180)) return fail(msg_xy_header), false;
    xy_names(line, pat);
    if (starts(line, "INTER")) {
      if (!xy_inter(in, c, l)) return false;
    } else if (starts(line, "TEMP")) {
      if (fio::read_list(cols(line, 5), pat.tsample).ok()) pat.tsetting = pat.tsample;
      else pat.tsample = pat.tsetting = 0.0f;
    }
  }
  return true;
}

// Lines up to the first that holds two numbers, which is given back.
bool xy_header_plain(fio::LineReader& in, Diffraction_Pattern& pat) {
  std::string line;
  for (;;) {
    if (!next_line(in, line, 180)) return fail(msg_xy_header), false;
    line = left_adjusted(line);
    xy_names(line, pat);
    if (starts(line, "!") || starts(line, "#")) continue;
    float a = 0.0f, b = 0.0f;
    if (fio::read_list(line, a, b).ok()) break;
  }
  in.backspace();
  init_findfmt(1);
  return true;
}

// A plain decimal number ([+-]digits[.digits][e[+-]digits]) read as the format's F field
// reads it (correctly rounded); false for any other word.
bool plain_number(std::string_view w, float& v) {
  std::size_t k = (!w.empty() && (w[0] == '+' || w[0] == '-')) ? 1 : 0;
  std::size_t digits = 0;
  while (k < w.size() && fio::is_digit(w[k])) ++k, ++digits;
  if (k < w.size() && w[k] == '.') {
    ++k;
    while (k < w.size() && fio::is_digit(w[k])) ++k, ++digits;
  }
  if (digits == 0) return false;
  if (k < w.size() && (w[k] == 'e' || w[k] == 'E')) {
    std::size_t e = k + 1;
    if (e < w.size() && (w[e] == '+' || w[e] == '-')) ++e;
    const std::size_t d = e;
    while (e < w.size() && fio::is_digit(w[e])) ++e;
    if (e == d || e - d > 4) return false;
    k = e;
  }
  if (k != w.size()) return false;
  const char* b = w.data() + (w[0] == '+' ? 1 : 0);
  const auto r = std::from_chars(b, w.data() + w.size(), v);
  return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

// The common data line, two or three plain numbers and nothing else, read without the format
// finder (which reads such a line to the same values); false sends the line to the finder.
bool xy_plain_line(std::string_view line, float& x, float& y, float& s) {
  if (line.size() > 180 || line.empty() || line[0] == '!' || line[0] == '#') return false;
  std::array<std::string_view, 4> w;
  std::size_t n = 0, k = 0;
  while (k < line.size()) {
    while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
    const std::size_t b = k;
    while (k < line.size() && line[k] != ' ' && line[k] != '\t') ++k;
    if (k > b) {
      if (n == w.size()) return false;
      w[n++] = line.substr(b, k - b);
    }
  }
  if (n < 2 || n > 3) return false;
  s = 0.0f;
  return plain_number(w[0], x) && plain_number(w[1], y) && (n == 2 || plain_number(w[2], s));
}

// Data lines through the format finder; k points, sum of the variances.
bool xy_points(fio::LineReader& in, Diffraction_Pattern& pat, const XyControls& c, float& variance_sum) {
  int32_t k = 0;
  fio::FStr<180> aline;
  fio::FStr<80> fmt;
  for (;;) {
    float x = 0.0f, y = 0.0f, s = 0.0f;
    std::string_view raw;
    if (in.next_view(raw) && xy_plain_line(raw, x, y, s)) {
      ++findfmt_line_number;
    } else {
      in.backspace();  // the line (or the end of the file) goes to the format finder
      FindFMT(&in, aline, "fff", fmt);
      if (findfmt_error_code == -1) break;
      if (findfmt_error_code != 0) return fail(" Error reading X,Y, Sigma in profile DATA file"), false;
      if (!fio::read(aline.view(), fmt.trimmed(), x, y, s).ok()) return fail(msg_instr), false;
    }
    if (k >= 10 && std::fabs(x) < 1.0e-6f && y < 1.0e-6f && s < 1.0e-6f) break;
    if (k >= int32_t(pat.x.size())) return fail(msg_instr), false;
    ++k;
    pat.x(k) = c.x_mult * x;
    const float v = (c.y_mult * s) * (c.y_mult * s);
    variance_sum += v;
    if (c.y_mult * y >= 1.0e-6f) {
      pat.y(k) = c.y_mult * y;
      pat.sigma(k) = v < 1.0e-6f ? 1.0f : v;
    } else {
      pat.y(k) = 1.0e-6f;
      pat.sigma(k) = 1.0f;
    }
  }
  pat.npts = k;
  return k >= 1 || (fail(msg_points), false);
}

// Values of the natural cubic spline through (x, v) at the new grid, at least 1.
void xy_resample_values(const std::vector<float>& x, const std::vector<float>& v, int32_t n_old,
                        fio::Array<float, 1>& out, const Diffraction_Pattern& pat) {
  std::vector<float> d2(std::size_t(n_old), 0.0f);
  spline(x, v, n_old, 9.9e32f, 9.9e32f, d2);
  for (int32_t i = 1; i <= pat.npts; ++i) {
    float value = 0.0f;
    splint(x, v, d2, n_old, pat.xmin + float(i - 1) * pat.step, value);
    out(i) = std::max(1.0f, value);
  }
}

// Resampling onto a constant step by cubic splines of y and of the variances.
bool xy_resample(Diffraction_Pattern& pat, const XyControls& c) {
  int32_t n = 0;
  if (!(c.step_in > 0.0f) || !count_from((pat.xmax - pat.xmin) / c.step_in + 1.05f, n) || n < 1)
    return fail(msg_points), false;
  const int32_t n_old = pat.npts;
  if (n > c.line_count) {
    pat.step = n_old > 1 ? (pat.xmax - pat.xmin) / float(n_old - 1) : 0.0f;
  } else {
    pat.step = c.step_in;
    pat.npts = n;
  }
  const std::span<float> xs = points(pat.x, 1, n_old), ys = points(pat.y, 1, n_old), ss = points(pat.sigma, 1, n_old);
  const std::vector<float> x(xs.begin(), xs.end()), y(ys.begin(), ys.end()), s(ss.begin(), ss.end());
  xy_resample_values(x, y, n_old, pat.y, pat);
  xy_resample_values(x, s, n_old, pat.sigma, pat);
  set_constant_x(pat);
  pat.xmax = pat.xmin + float(pat.npts - 1) * pat.step;
  return true;
}

// Two or three numbers and nothing else (x, y and its deviation).
bool xy_data_line(std::string_view line) {
  std::array<fio::FStr<40>, 8> w;
  int32_t nw = 0;
  getword(line, w, nw);
  if (nw < 2 || nw > 3) return false;
  for (int32_t k = 0; k < nw; ++k) {
    std::array<float, 2> v{};
    std::array<int32_t, 2> iv{};
    int32_t n = 0;
    GETNUM(w[std::size_t(k)].trimmed(), v, iv, n);
    if (n != 1 || string_error.failed) return false;
  }
  return true;
}

bool xy_header(fio::LineReader& in, Diffraction_Pattern& pat, XyControls& c) {
  std::string line;
  while (in.next(line)) ++c.line_count;
  if (c.line_count < 1) return fail(msg_points), false;
  in.rewind();
  next_line(in, line, 180);
  // A first line that reads as a data line (two numbers or more, nothing else) is data: the
  // file has no title.
  if (!starts(line, "XYDATA") && xy_data_line(line)) {
    pat.title = "";
    pattern_files_state.note = " => The first line of the XYSIGMA file is data: no title";
    in.rewind();
    init_findfmt(0);
    return true;
  }
  pat.title = line;
  return starts(line, "XYDATA") ? xy_header_xydata(in, pat, c) : xy_header_plain(in, pat);
}

}  // namespace

void Read_Pattern_Free(fio::LineReader& in, Diffraction_Pattern& pat) {
  Clear_Pattern_Error();
  zero_conditions(pat);
  pat.xmin = pat.xmax = pat.step = 0.0f;
  if (!free_header(in, pat) || !allocate_points(pat, pat.npts)) return;
  if (!fio::read_list(in, points(pat.y, 1, pat.npts)).ok()) {
    fail(" Error in Intensity file, Number of intensities values is wrong!!");
    return;
  }
  // Counts as variances; a negative count (a subtracted background) keeps its size.
  for (int32_t i = 1; i <= pat.npts; ++i) pat.sigma(i) = std::fabs(pat.y(i));
  set_constant_x(pat);
  finish_points(pat);
}

void Read_Pattern_XYSigma(fio::LineReader& in, Diffraction_Pattern& pat) {
  Clear_Pattern_Error();
  zero_conditions(pat);
  pat.scattering_variable = "";
  XyControls c;
  if (!xy_header(in, pat, c)) return;
  if (c.interpol == 0) pat.constant_step = false;
  else if (c.interpol == 1 || c.interpol == 2) pat.constant_step = true;
  if (!allocate_points(pat, c.line_count)) return;
  float variance_sum = 0.0f;
  if (!xy_points(in, pat, c, variance_sum)) return;
  pat.xmin = pat.x(1);
  pat.xmax = pat.x(pat.npts);
  if (variance_sum < 1.0e-6f)
    for (int32_t i = 1; i <= pat.npts; ++i) pat.sigma(i) = pat.y(i);
  if (c.interpol == 0 || c.interpol == 2) {
    pat.step = pat.npts > 1 ? (pat.xmax - pat.xmin) / float(pat.npts - 1) : 0.0f;
  } else if (!xy_resample(pat, c)) {
    return;
  }
  finish_points(pat);
}

}  // namespace murv
