// X,Y,sigma data files (Ins 10): an optional XYDATA heading of five lines (INTER rescales the
// values and asks for a constant step, TEMP gives the temperature), then one point per line
// with its abscissa, intensity and standard deviation, each line checked by the format finder.
// Points can be resampled to a constant step along natural cubic splines of Y and VAR.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "murvlib/murv_math_general.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/data/kv_pattern_formats.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"
#include "runtime/list.h"

namespace kv {

namespace {

constexpr std::size_t Line_Width = 132;
constexpr int32_t Heading_Lines = 5;  // after the first line
constexpr float Tiny = 1.0e-5f;
constexpr float Natural_End = 1.0e33f;  // an end slope this large asks for a natural spline end

// What the heading sets for the reading of the points.
struct XyOptions {
  float xfac = 1.0f, yfac = 1.0f;
  int32_t interpolation = 0;  // 0 none, 1 interpolate, 2 given at a constant step; others interpolate
  float new_step = 0.0f;
};

// The next line, cut to 132 characters; a missing one is a read error of the heading.
std::string heading_line(PatternRead& r) {
  std::string line;
  if (!r.in.next(line)) profile_read_error(int32_t(r.in.line_number()) + 1);
  if (line.size() > Line_Width) line.resize(Line_Width);
  return line;
}

// "INTER" line, read again through the format finder: a word, XFAC, YFAC, the interpolation
// flag and the new step. A factor of zero or less becomes 1.0.
void read_inter_line(PatternRead& r, XyOptions& o) {
  r.in.backspace();
  murv::init_findfmt(int32_t(r.in.line_number()));
  fio::FStr<132> aline;
  fio::FStr<80> fmt;
  murv::FindFMT(&r.in, aline, "5ffif", fmt);
  if (murv::findfmt_error_code != 0) profile_line_error();
  fio::FStr<5> word;
  float xfac = 0, yfac = 0, step = 0;
  int32_t flag = 0;
  if (!fio::read(aline.view(), fmt.trimmed(), word, xfac, yfac, flag, step).ok())
    profile_read_error(int32_t(r.in.line_number()));
  o.xfac = xfac > 0.0f ? xfac : 1.0f;
  o.yfac = yfac > 0.0f ? yfac : 1.0f;
  o.interpolation = flag;
  o.new_step = step;
  fio::write(r.listing, "(a,f12.4)", " -> Input X-values multiplied internally by ", o.xfac);
  fio::write(r.listing, "(a,f12.4)", " -> Input Y & Sigma-values multiplied internally by ", o.yfac);
}

// "TEMP" line: the temperature from columns 5 to 80; numor and bank 1, and the DATT line.
void read_temp_line(PatternRead& r, std::string_view line) {
  Data_State& d = data();
  float t = 0;
  const std::string_view text = line.size() > 4 ? line.substr(4, 76) : std::string_view();
  if (!fio::read_list(text, t).ok()) profile_read_error(int32_t(r.in.line_number()));
  d.Tsample(r.n) = t;
  d.Bank_No = 1;
  d.Numor(r.n) = 1;
  write_datt_line(1, 1, t);
}

// The heading, or six comment lines when the file has none.
XyOptions read_heading(PatternRead& r) {
  XyOptions o;
  const std::string first = heading_line(r);
  if (first.compare(0, 6, "XYDATA") != 0) {
    r.listing << " -> No recognizable heading in input data file X,Y,sigma\n";
    r.listing << "    First 6 lines are considered as COMMENTS \n";
    r.listing << " -> COMMENT: " << fio::trim_view(first) << '\n';
    for (int32_t i = 0; i < Heading_Lines; ++i) r.listing << " -> COMMENT: " << fio::trim_view(heading_line(r)) << '\n';
    return o;
  }
  r.listing << " => Heading of input data file X,Y,sigma\n\n";
  for (int32_t i = 0; i < Heading_Lines; ++i) {
    const std::string line = heading_line(r);
    r.listing << " -> " << fio::trim_view(line) << '\n';
    if (line.compare(0, 5, "INTER") == 0) read_inter_line(r, o);
    else if (line.compare(0, 4, "TEMP") == 0) read_temp_line(r, line);
  }
  return o;
}

// Lines up to the first whose first two items are numbers, which is given back.
void find_first_data_line(PatternRead& r) {
  std::string line;
  for (;;) {
    if (!r.in.next(line)) profile_read_error(int32_t(r.in.line_number()) + 1);
    const std::size_t k = line.find_first_not_of(' ');
    const std::string_view s = k == std::string::npos ? std::string_view() : std::string_view(line).substr(k);
    if (fio::trim_view(s) == "!" || fio::trim_view(s) == "#") continue;
    float x = 0, y = 0;
    if (fio::read_list(s, x, y).ok()) break;
  }
  r.in.backspace();
  murv::init_findfmt(int32_t(r.in.line_number()));
}

// The notes of the interpolation flag.
void interpolation_notes(PatternRead& r, const XyOptions& o) {
  Data_State& d = data();
  if (o.interpolation == 1) {
    fio::write(r.listing, "(a,f9.5)", " -> Internal interpolation for constant STEP =", o.new_step);
    d.CONST_STEP(r.n) = 1;
  } else if (o.interpolation == 2) {
    fio::write(r.listing, "(a,f9.5)", " -> XY-DATA are supplied with constant STEP =", o.new_step);
    d.CONST_STEP(r.n) = 1;
  }
}

// The points, at most MaxPOINT lines (the lines after them are not read); returns the sum of
// the variances as given.
float read_points(PatternRead& r, const XyOptions& o) {
  const int32_t n = r.n;
  Data_State& d = data();
  Refinement_Arrays& a = arrays();
  const float tof_min = d.Tof_Min(n), tof_max = d.Tof_Max(n);
  d.VAR_RATIO(n) = 0.0f;
  float var_sum = 0.0f;
  int32_t k = 0;
  fio::FStr<132> aline;
  fio::FStr<80> fmt;
  // The values of the first point line: a later line without the sigma it gave (or the
  // intensity) is cut short.
  int32_t words = 0;
  for (int32_t line = 1;; ++line) {
    if (line > dims().MaxPOINT) break;
    murv::FindFMT(&r.in, aline, "fff", fmt);
    if (murv::findfmt_error_code == murv::findfmt_end_of_file) break;
    if (murv::findfmt_error_code != 0) profile_line_error();
    const int32_t here = Count_Line_Words(fio::trim_view(aline.view()));
    if (words == 0) words = here;
    else if (here < std::min(words, int32_t(3)))
      refuse_data_value(n, std::size_t(murv::findfmt_line_number),
                        "the line holds " + std::to_string(here) + " of the " + std::to_string(words) +
                            " values of the lines before it (a file cut short?)");
    float x = 0, y = 0, s = 0;
    if (!fio::read(aline.view(), fmt.trimmed(), x, y, s).ok()) profile_read_error(murv::findfmt_line_number);
    const std::size_t at = std::size_t(murv::findfmt_line_number);
    check_observed(r, std::span<const float>(&x, 1), Observed::abscissa, at);
    check_observed(r, std::span<const float>(&y, 1), Observed::count, at);
    check_observed(r, std::span<const float>(&s, 1), Observed::sigma, at);
    if ((tof_min > 1.0f && x < tof_min) || (tof_max > 1.0f && x > tof_max)) continue;
    if (std::abs(x) < Tiny && y < Tiny && s < Tiny) break;
    ++k;
    a.TXV(k, n) = o.xfac * x;
    check_point_abscissa(r, k, at);
    float v = (o.yfac * s) * (o.yfac * s);
    var_sum += v;
    if (v < Tiny) v = 1.0f;
    if (o.yfac * y < Tiny) {
      a.Y(k, n) = Tiny;
      a.VAR(k, n) = 1.0f;
    } else {
      a.Y(k, n) = o.yfac * y;
      a.VAR(k, n) = v;
    }
    d.VAR_RATIO(n) += a.VAR(k, n) / std::max(a.Y(k, n), 0.001f);
  }
  d.NPTS(n) = k;
  return var_sum;
}

// The range and variances of the points read; fewer than two points stop.
void complete_points(int32_t n, float var_sum) {
  Data_State& d = data();
  Refinement_Arrays& a = arrays();
  const int32_t k = d.NPTS(n);
  check_too_few_points(n, k);
  Pattern_Controls& c = pat(n);
  c.Thmin = a.TXV(1, n);
  c.Thmax = a.TXV(k, n);
  if (var_sum < Tiny) {
    for (int32_t i = 1; i <= k; ++i) a.VAR(i, n) = a.Y(i, n);
    d.VAR_RATIO(n) = 1.0f;
  } else {
    d.VAR_RATIO(n) /= float(k);
  }
}

// One column resampled at x_i = x(1) + (i - 1) step along its natural cubic spline, each
// value at least 1.0. The second derivatives are built in BK, the values in YC.
void resample_column(int32_t n, std::span<float> values, int32_t k, int32_t m, float step) {
  Refinement_Arrays& a = arrays();
  std::span<const float> x = a.TXV.column(n).first(std::size_t(k));
  std::span<float> y2 = a.BK.column(n);
  std::span<float> work = a.YC.column(n);
  murv::spline(x, values.first(std::size_t(k)), k, Natural_End, Natural_End, y2);
  const float x1 = x[0];
  for (int32_t i = 1; i <= m; ++i) {
    float v = 0;
    murv::splint(x, values.first(std::size_t(k)), y2, k, x1 + float(i - 1) * step, v);
    work[std::size_t(i - 1)] = v;
  }
  for (int32_t i = 0; i < m; ++i) values[std::size_t(i)] = std::max(1.0f, work[std::size_t(i)]);
}

// The mean step, or the points resampled at the new step.
void constant_step(PatternRead& r, const XyOptions& o) {
  const int32_t n = r.n;
  Data_State& d = data();
  Refinement_Arrays& a = arrays();
  Pattern_Controls& c = pat(n);
  const int32_t k = d.NPTS(n);
  if (o.interpolation == 0) {
    c.Step = (a.TXV(k, n) - a.TXV(1, n)) / float(k - 1);
    return;
  }
  c.Step = o.new_step;
  if (!(o.new_step > 0.0f)) intensity_file_error();
  refuse_repeated_abscissa(r, "the spline that resamples the points to a constant step needs rising abscissae");
  const int32_t m = scan_point_count(a.TXV(1, n), c.Step, a.TXV(k, n), 1.05f);
  check_point_limit(m);
  resample_column(n, a.Y.column(n), k, m, c.Step);
  resample_column(n, a.VAR.column(n), k, m, c.Step);
  const float x1 = a.TXV(1, n);
  for (int32_t i = 1; i <= m; ++i) a.TXV(i, n) = x1 + float(i - 1) * c.Step;
  d.NPTS(n) = m;
  c.Thmax = c.Thmin + float(m - 1) * c.Step;
}

}  // namespace

void read_xy_sigma(PatternRead& r) {
  data().CONST_STEP(r.n) = 0;
  const XyOptions o = read_heading(r);
  find_first_data_line(r);
  interpolation_notes(r, o);
  const float var_sum = read_points(r, o);
  complete_points(r.n, var_sum);
  constant_step(r, o);
  // The work columns of the resampling are left zero, whatever the flag.
  Refinement_Arrays& a = arrays();
  for (std::span<float> w : {a.BK.column(r.n), a.YC.column(r.n)}) std::fill(w.begin(), w.end(), 0.0f);
}

}  // namespace kv
