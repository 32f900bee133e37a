// Multi-bank time-of-flight files (Ins 14, -14): a title and header lines, then banks that each
// start with a "BANK" line and hold one (time of flight, intensity, sigma) point a line. The
// patterns that name the file take its banks in order. A bank whose BANK line says "RALF"
// holds counts a channel, turned into intensities a microsecond.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "murvlib/murv_string_utilities.h"
#include "refinement/data/kv_pattern_formats.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"
#include "runtime/fstr.h"
#include "runtime/list.h"

namespace kv {

namespace {

constexpr std::size_t Line_Width = 132;
constexpr float Tiny = 1.0e-5f;

bool is_bank_line(std::string_view line) { return line.starts_with("BANK"); }

// The counter number of a point: its intensity over its variance, rounded, at least 1.
int32_t counters(float y, float var) {
  const float q = y / var;
  if (!(q < 2.0e9f)) return q > 0.0f ? 2000000000 : 1;
  return std::max<int32_t>(1, int32_t(std::lround(q)));
}

// A header value read in free format from the text after a keyword; one that cannot be read
// stops as a read error of the line.
template <class T>
void header_value(PatternRead& r, std::string_view after, T& target) {
  if (!fio::read_list(after, target).ok()) profile_read_error(int32_t(r.in.line_number()));
}

// The header of a newly opened file, up to the first bank's BANK line; returns that line.
std::string read_header(PatternRead& r) {
  const int32_t n = r.n;
  Data_State& d = data();
  d.Tof_Fac_Y = 1000.0f;
  d.Tof_Instrument = "";
  std::string line;
  if (!r.in.next(line)) profile_read_error(int32_t(r.in.line_number()) + 1);
  if (line.size() > Line_Width) line.resize(Line_Width);
  r.listing << " -> Format ISIS multi-bank \n -> Title: " << fio::trim_view(line) << '\n';
  for (;;) {
    if (!r.in.next(line)) profile_read_error(int32_t(r.in.line_number()) + 1);
    if (line.size() > Line_Width) line.resize(Line_Width);
    if (is_bank_line(line)) return line;
    r.listing << " -> COMMENT: " << fio::trim_view(line) << '\n';
    const std::string_view s = line;
    if (const std::size_t k = s.find("fac_y"); k != std::string_view::npos) header_value(r, s.substr(k + 5), d.Tof_Fac_Y);
    if (const std::size_t k = s.find("Instrument:"); k != std::string_view::npos) {
      const std::string_view rest = s.substr(k + 11);
      const std::size_t b = rest.find_first_not_of(' ');
      d.Tof_Instrument = b == std::string_view::npos ? std::string_view() : rest.substr(b);
    }
    if (s.find("Run number :") != std::string_view::npos && !d.Tof_Instrument.trimmed().empty()) {
      const std::string_view name = d.Tof_Instrument.trimmed();
      if (const std::size_t k = s.find(name); k != std::string_view::npos)
        header_value(r, s.substr(k + name.size()), d.Numor(n));
    }
    if (const std::size_t k = s.find("TEMP2"); k != std::string_view::npos) header_value(r, s.substr(k + 5), d.Tsample(n));
  }
}

// The bank's data lines, at most MaxPOINT of them (the lines after them are not read); returns
// the points stored and the sum of the variances as given. A BANK line that ends the bank
// decides the next bank's RALF mode.
int32_t read_bank_points(PatternRead& r, float& var_sum) {
  const int32_t n = r.n;
  Data_State& d = data();
  Refinement_Arrays& a = arrays();
  const float fac = d.Tof_Fac_Y, tof_min = d.Tof_Min(n), tof_max = d.Tof_Max(n);
  int32_t k = 0;
  std::string line;
  fio::FStr<132> aline;
  fio::FStr<80> fmt;
  var_sum = 0.0f;
  for (int32_t read = 1;; ++read) {
    if (read > dims().MaxPOINT) break;
    if (!r.in.next(line)) break;
    if (line.size() > Line_Width) line.resize(Line_Width);
    if (line.starts_with('!') || line.starts_with('#') || fio::trim_view(line).empty()) continue;
    if (is_bank_line(line)) {
      d.Ralf_Mode = line.find("RALF") != std::string::npos;
      break;
    }
    aline = line;
    murv::init_findfmt(int32_t(r.in.line_number()) - 1);
    murv::FindFMT(nullptr, aline, "fff", fmt);
    if (murv::findfmt_error_code == murv::findfmt_end_of_file) break;
    if (murv::findfmt_error_code != 0) profile_line_error();
    float x = 0, y = 0, s = 0;
    if (!fio::read_list(line, x, y, s).ok()) continue;
    const std::size_t at = r.in.line_number();
    check_observed(r, std::span<const float>(&x, 1), Observed::abscissa, at);
    check_observed(r, std::span<const float>(&y, 1), Observed::count, at);
    check_observed(r, std::span<const float>(&s, 1), Observed::sigma, at);
    if ((tof_min > 1.0f && x < tof_min) || (tof_max > 1.0f && x > tof_max)) continue;
    if (std::abs(x) < Tiny && y < Tiny && s < Tiny) break;
    ++k;
    a.TXV(k, n) = x;
    const float v = (fac * s) * (fac * s);
    var_sum += v;
    if (fac * y < Tiny) {
      a.Y(k, n) = Tiny;
      a.VAR(k, n) = fac;
    } else {
      a.Y(k, n) = fac * y;
      a.VAR(k, n) = v < Tiny ? fac : v;
    }
  }
  return k;
}

}  // namespace

void read_tof_banks(PatternRead& r) {
  const int32_t n = r.n;
  Data_State& d = data();
  Pattern_Controls& c = pat(n);
  Refinement_Arrays& a = arrays();
  // Each opening starts from the header, whose BANK line decides the first bank's mode; later
  // banks take the mode of the BANK line that ended the bank before.
  if (!d.KEEPOPEN) d.Ralf_Mode = read_header(r).find("RALF") != std::string::npos;
  const bool ralf = d.Ralf_Mode;
  d.CONST_STEP(n) = 0;
  d.VAR_RATIO(n) = 1.0f;
  if (ralf) {
    r.listing << " => Input Data for RALF binning type are internally modified\n"
              << "    Intensities and Standard deviations are trasformed as:\n"
              << "          Ycorr(i)=fac_y*Yread(i)/(TOF(i+1)-TOF(i))\n"
              << "          Scorr(i)=fac_y*Sread(i)/(TOF(i+1)-TOF(i))  (with fac_y=1000 by default)\n";
  }
  float var_sum = 0.0f;
  int32_t k = read_bank_points(r, var_sum);
  if (ralf) {
    for (int32_t i = 1; i < k; ++i) {
      const float delta = a.TXV(i + 1, n) - a.TXV(i, n);
      a.Y(i, n) /= delta;
      a.VAR(i, n) /= delta * delta;
    }
    k = std::max(k - 1, 0);
  }
  for (int32_t i = 1; i <= k; ++i) a.IWW(i, n) = counters(a.Y(i, n), a.VAR(i, n));
  check_too_few_points(n, k);
  d.NPTS(n) = k;
  c.Thmin = a.TXV(1, n);
  c.Thmax = a.TXV(k, n);
  c.Step = (c.Thmax - c.Thmin) / float(k - 1);
  fio::write(r.listing, "(a,e14.6)", "    Sum of variances: ", var_sum);
  if (var_sum < Tiny) {
    r.listing << "    Warning! Problem reading variances! => Variance assumed to be equal to Intensity \n";
    for (int32_t i = 1; i <= k; ++i) a.VAR(i, n) = a.Y(i, n);
    d.VAR_RATIO(n) = 1.0f;
  } else {
    float chi = 0.0f;
    for (int32_t i = 1; i <= k; ++i) chi += a.Y(i, n) * a.Y(i, n) / a.VAR(i, n);
    fio::write(r.listing, "(a,f12.4)", "    Maximum R-expected: ", 100.0f * std::sqrt(float(k) / chi));
  }
}

}  // namespace kv
