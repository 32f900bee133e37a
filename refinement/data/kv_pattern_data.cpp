// The observed-pattern reader: opening (or continuing) the data file, the reader of the
// pattern's format, and the completion every format shares (DATT line, keeping or closing the
// file, thinning, largest intensity, cleared profile, extrapolated abscissa). The checks and
// stops the format readers share are here too.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

#include "refinement/data/kv_pattern_data.h"
#include "refinement/data/kv_pattern_formats.h"
#include "refinement/data/kv_unit_guard.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "murvlib/murv_string_utilities.h"
#include "runtime/files.h"
#include "runtime/format.h"

namespace kv {

namespace {

constexpr int32_t Kind_Data_File = 5;

// A stream that drops what it is given: the listing of a run whose listing is not open.
std::ostream& discarding_stream() {
  static std::ostream s(nullptr);
  return s;
}

std::ostream& unit_stream(int32_t unit) {
  fio::Unit* u = run_unit(unit);
  return u && u->writable() ? u->out() : discarding_stream();
}

// A new opening (the format finder starting at line 0), or the file the previous pattern left
// open.
fio::LineReader& open_data_file(int32_t n) {
  if (!data().KEEPOPEN) {
    murv::init_findfmt();
    front().Units.close(Unit_Data);
    Open_Run_File(Kind_Data_File, n, 0);
    if (run_unit(Unit_Data) == nullptr) Stop_Warning_Box(Run_Message(), 1);
  }
  fio::Unit* u = run_unit(Unit_Data);
  if (u == nullptr) Stop_Warning_Box(" ==> The data file of pattern" + fio::line("(i3)", n) + " is not open", 1);
  return u->in();
}

// What every format starts from: a constant step, a variance ratio of 1 and one counter a point.
void prepare_pattern(int32_t n, std::ostream& listing) {
  Data_State& d = data();
  d.CONST_STEP(n) = 1;
  d.VAR_RATIO(n) = 1.0f;
  std::span<int32_t> iww = arrays().IWW.column(n);
  std::fill(iww.begin(), iww.end(), 1);
  listing << "\n => Reading Intensity data  =>>\n\n";
}

std::string joined_name(int32_t n) {
  return std::string(front().File_Code(n).trimmed()) + std::string(front().Data_File_Ext(n).trimmed());
}

// Whether anything but blank lines follows the line the reader stopped at: the next block,
// bank or scan of the file.
bool more_to_read(const fio::LineReader& in) {
  const std::size_t count = in.record_count();
  for (std::size_t i = in.line_number() + 1; i <= count; ++i)
    if (in.record(i).find_first_not_of(" \t") != std::string::npos) return true;
  return false;
}

// Pattern n + 1 continues the same file only when it names the same file and extension and
// pattern n left something of it to read. A file read to its end (a two-pattern job whose
// lines name one file, or a series, whose patterns all take the series' current file) is
// opened anew, and pattern n + 1 reads it from its start.
void keep_or_close(int32_t n) {
  const int32_t npatt = dims().npatt;
  fio::Unit* u = run_unit(Unit_Data);
  if (npatt == 1 || n >= npatt || joined_name(n + 1) != joined_name(n) || u == nullptr || !more_to_read(u->in())) {
    UnitCloseGuard::close(Unit_Data, data().KEEPOPEN);
    return;
  }
  data().KEEPOPEN = true;
}

// Thinning: every Ste-th point stays; points are dropped, not summed.
void thin_points(int32_t n) {
  const int32_t s = pat(n).Ste;
  if (s < 2) return;
  Data_State& d = data();
  Pattern_Controls& c = pat(n);
  Refinement_Arrays& a = arrays();
  d.NPTS(n) /= s;
  c.Step *= float(s);
  c.Thmax = c.Thmin + float(d.NPTS(n) - 1) * c.Step;
  for (int32_t k = 2; k <= d.NPTS(n); ++k) {
    const int32_t from = 1 + (k - 1) * s;
    a.Y(k, n) = a.Y(from, n);
    a.VAR(k, n) = a.VAR(from, n);
    a.IWW(k, n) = a.IWW(from, n);
    a.TXV(k, n) = a.TXV(from, n);
  }
}

// The completion: the largest intensity, the cleared profile and the extrapolated abscissa. The
// largest intensity is taken over the pattern's points only (points that
// thinning dropped, or that an earlier pattern left in the column, do not count); TXV has
// one row more than MaxPOINT, so a full pattern keeps its extrapolated abscissa.
void complete_pattern(int32_t n) {
  Data_State& d = data();
  Refinement_Arrays& a = arrays();
  const int32_t npts = d.NPTS(n);
  float ymax = -std::numeric_limits<float>::max();
  for (int32_t i = 1; i <= npts; ++i) ymax = std::max(ymax, a.Y(i, n));
  d.YMAX(n) = ymax;
  std::span<float> yc = a.YC.column(n);
  std::fill(yc.begin(), yc.end(), 0.0f);
  if (npts >= 2) a.TXV(npts + 1, n) = 2.0f * a.TXV(npts, n) - a.TXV(npts - 1, n);
  else if (npts == 1) a.TXV(2, n) = a.TXV(1, n) + pat(n).Step;
}


// The pattern being read, for the stops of its reader: each names the data file and its line.
struct ReadingNow {
  PatternRead* read = nullptr;
  bool named = false;  // the stop's message named them already
};
ReadingNow& reading_now() {
  static ReadingNow r;
  return r;
}

// " => Error in data file F at line N: " and what (or, unless the cause is known, that the
// file ended there), with the pattern and its Ins: where the reading stopped.
void name_reading_place(std::string_view what, bool cause_known = false) {
  ReadingNow& now = reading_now();
  if (now.read == nullptr || now.named) return;
  now.named = true;
  PatternRead& r = *now.read;
  const std::string why =
      !cause_known && r.in.at_end() ? "the file ends before the values the format reads" : std::string(what);
  Write_Message_Line(" => Error in data file " + data_file_name(r.n) + " at line " + std::to_string(r.in.line_number()) +
                     ": " + why + " (pattern " + std::to_string(r.n) + ", Ins=" + std::to_string(pat(r.n).Ins) + ")");
}

const char* observed_name(Observed what) {
  switch (what) {
    case Observed::count: return "the count ";
    case Observed::sigma: return "the standard deviation ";
    default: return "the abscissa ";
  }
}

// The words of a data line as numbers: blanks, tabs, commas, semicolons, quotes and the angle
// brackets and equal signs of tagged formats part them.
bool is_separator(char ch) { return std::string_view(" \t\r,;\"'<>=").find(ch) != std::string_view::npos; }

// A word that reads whole as a number giving value (or the same kind of non-finite value, or
// a value beyond the range of a float where the stored one is infinite): where the value came
// from.
bool word_gives(std::string_view word, float value) {
  std::string w(word);
  char* end = nullptr;
  const double v = std::strtod(w.c_str(), &end);
  if (end == w.c_str() || *end != '\0') return false;
  if (std::isnan(value)) return std::isnan(v);
  if (std::abs(v) > double(std::numeric_limits<float>::max())) return std::isinf(value) && (v > 0) == (value > 0);
  return float(v) == value;
}

// The line among those the pattern read that holds the refused value, and the value as there
// written; the reader's last line and the stored value when no word gives it.
std::pair<std::size_t, std::string> locate_value(PatternRead& r, float value) {
  const std::size_t last = r.in.line_number();
  for (std::size_t i = r.first_line + 1; i <= last; ++i) {
    std::string text;
    try {
      text = r.in.record(i);
    } catch (const std::out_of_range&) {
      break;
    }
    for (std::size_t b = 0; b < text.size();) {
      if (is_separator(text[b])) {
        ++b;
        continue;
      }
      std::size_t e = b;
      while (e < text.size() && !is_separator(text[e])) ++e;
      // Fixed fields can touch (a counter's digit before a count): the word's tails too.
      const std::string_view word = std::string_view(text).substr(b, e - b);
      for (std::size_t k = 0; k < word.size(); ++k)
        if (word_gives(word.substr(k), value)) return {i, std::string(word.substr(k))};
      b = e;
    }
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", double(value));
  return {last, buf};
}

std::string number_text(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", double(v));
  return buf;
}

// Why a point whose abscissa x lies below the abscissa before of the point before it is
// refused: the points of a pattern rise (the reflections are placed on them by bisection).
std::string falling_abscissa(float x, float before) {
  return "the abscissa " + number_text(x) + " lies below the " + number_text(before) +
         " of the point before it: the points must rise in abscissa";
}

std::string repeated_abscissa(float x) { return "the abscissa " + number_text(x) + " is that of the point before it"; }

// What every format stores, checked once more after its reader: a value that is not finite
// (from a field the reader took without a check, or from a correction it applied) stops, and
// so does an abscissa that falls (one equal to the abscissa before is refined as it stands).
void check_stored_points(PatternRead& r) {
  const int32_t n = r.n, npts = data().NPTS(n);
  if (npts < 1) return;
  Refinement_Arrays& a = arrays();
  const std::size_t m = std::size_t(npts);
  for (auto [values, what] : {std::pair{a.Y.column(n).first(m), Observed::count},
                              std::pair{a.VAR.column(n).first(m), Observed::sigma},
                              std::pair{a.TXV.column(n).first(m), Observed::abscissa}})
    for (const float v : values)
      if (!std::isfinite(v)) {
        const auto [line, text] = locate_value(r, v);
        refuse_data_value(n, line, std::string(what == Observed::sigma ? "the variance " : observed_name(what)) + text +
                                       " is not a finite number");
      }
  // Points that carry their own abscissae (a reader that knows the line of each point has
  // checked them as it read them).
  if (data().CONST_STEP(n) != 0 || r.checked_abscissae) return;
  for (int32_t k = 2; k <= npts; ++k) {
    const float x = a.TXV(k, n), before = a.TXV(k - 1, n);
    if (x >= before) continue;
    const std::size_t line = locate_value(r, x).first;
    refuse_data_value(n, line, "point " + std::to_string(k) + ", " + falling_abscissa(x, before));
  }
}

}  // namespace

void Read_Pattern_Data(int32_t n) {
  UnitCloseGuard guard(Unit_Data, data().KEEPOPEN);
  fio::LineReader& in = open_data_file(n);
  std::ostream& listing = unit_stream(Unit_Listing);
  prepare_pattern(n, listing);
  const PatternFormat* f = find_pattern_format(pat(n).Ins);
  if (f == nullptr) {
    Write_Message_Line(" => Ins =" + std::to_string(pat(n).Ins) + " of pattern " + std::to_string(n) + " in " +
                       std::string(front().Job_Code()) + ".pcr is no data-file format (data file " + data_file_name(n) +
                       ")");
    Stop_Warning_Box(" Invalid INSTR parameter ", 1);
    return;
  }
  if (f->read == nullptr) {
    Stop_Warning_Box(" => Data files of format Ins=" + fio::line("(i3)", f->instr) + " cannot be read by this build", 1);
    return;
  }
  PatternRead r{n, in, listing, unit_stream(Unit_Summary), in.line_number()};
  reading_now() = {&r, false};
  try {
    f->read(r);
    check_stored_points(r);
  } catch (const fio::ProgramStop&) {
    name_reading_place("the reading stopped there");
    reading_now() = {};
    throw;
  } catch (...) {
    reading_now() = {};
    throw;
  }
  reading_now() = {};
  const Data_State& d = data();
  if (f->common_datt) write_datt_line(d.Numor(n), d.Bank_No, d.Tsample(n));
  guard.release();
  keep_or_close(n);
  thin_points(n);
  complete_pattern(n);
}

// ---- shared checks and stops ----

std::string data_file_name(int32_t n) { return joined_name(n); }

void check_too_few_points(int32_t n, int32_t count, int32_t least) {
  if (count < least) Stop_Warning_Box(" => Too few points in data file: " + data_file_name(n), 1);
}

void check_scan_step(float thmin, float step, float thmax) {
  // A scan rises from its first angle to its last: a step of 0 or below gives no count of
  // points (a division by zero) or a falling one.
  if (std::isfinite(step) && std::isfinite(thmin) && std::isfinite(thmax) && !(step > 0.0f)) {
    char range[96];
    std::snprintf(range, sizeof range, "%g, %g, %g", double(thmin), double(step), double(thmax));
    name_reading_place(std::string("the scan's first angle, step and last angle are ") + range +
                       ": the step must be positive");
    intensity_file_error();
  }
}

int32_t scan_point_count(float thmin, float step, float thmax, float add) {
  check_scan_step(thmin, step, thmax);
  const float v = (thmax - thmin) / step + add;
  if (!std::isfinite(v) || v < 1.0f) intensity_file_error();
  if (v >= 2147483520.0f) return std::numeric_limits<int32_t>::max();
  return int32_t(v);
}

void check_point_abscissa(PatternRead& r, int32_t k, std::size_t line) {
  r.checked_abscissae = true;
  const float x = arrays().TXV(k, r.n);
  if (k < 2) return;
  const float before = arrays().TXV(k - 1, r.n);
  if (x < before) refuse_data_value(r.n, line, falling_abscissa(x, before));
  if (x == before && r.repeats++ == 0) r.repeated_point = k, r.repeated_line = line;
}

void refuse_repeated_abscissa(PatternRead& r, const std::string& why) {
  if (r.repeats == 0) return;
  refuse_data_value(r.n, r.repeated_line, repeated_abscissa(arrays().TXV(r.repeated_point, r.n)) + ": " + why);
}

void check_point_limit(int32_t count, bool read_so_far) {
  const int32_t max_point = dims().MaxPOINT;
  if (count <= max_point) return;
  // Five columns as a rule, more when a count needs them, always after a blank (never asterisks).
  const auto digits = [](int32_t v) {
    const std::string s = std::to_string(v);
    return std::string(std::max<std::size_t>(5, s.size() + 1) - s.size(), ' ') + s;
  };
  unit_stream(Unit_Listing) << " => Program can handle" << digits(max_point) << " points, \n"
                            << std::string(22, ' ') << digits(count) << " points were input\n";
  Write_Message_Line(" => Program can handle" + digits(max_point) + " points, " + digits(count) + " points were input");
  const std::string limit = "MaxPOINT = " + std::to_string(max_point) + ", the points a pattern can hold";
  name_reading_place(read_so_far ? "more points than " + limit + " (" + std::to_string(count) +
                                       " read so far): increase MaxPOINT in korvalin.dim"
                                 : "the file holds " + std::to_string(count) + " points, more than " + limit +
                                       ": increase MaxPOINT in korvalin.dim",
                     true);
  Stop_Warning_Box(" Too many points ", 1);
}

void constant_step_abscissa(int32_t n) {
  const Pattern_Controls& c = pat(n);
  Refinement_Arrays& a = arrays();
  for (int32_t i = 1; i <= data().NPTS(n); ++i) a.TXV(i, n) = c.Thmin + float(i - 1) * c.Step;
}

void write_datt_line(int32_t numor, int32_t bank, float tsample) {
  if (runc().Rpa < 1) return;
  fio::Unit* u = run_unit(Unit_Rpa);
  if (u == nullptr || !u->writable()) return;
  fio::write(u->out(), "(a,i8,i4,f12.2)", "DATT ", numor, bank, tsample);
}

void check_observed(PatternRead& r, std::span<const float> values, Observed what, std::size_t line) {
  for (const float v : values) {
    // A standard deviation becomes a variance, its square: that must be finite too.
    const bool square_finite = what != Observed::sigma || double(v) * double(v) <= double(std::numeric_limits<float>::max());
    if (std::isfinite(v) && square_finite) continue;
    auto [at, text] = locate_value(r, v);
    if (line != 0) at = line;
    refuse_data_value(r.n, at, observed_name(what) + text +
                                   (std::isfinite(v) ? ": its square, the variance, is not a finite number"
                                                     : " is not a finite number"));
  }
}

void refuse_data_value(int32_t n, std::size_t line, const std::string& why) {
  reading_now().named = true;
  Write_Message_Line(" => Error in data file " + data_file_name(n) + " at line " + std::to_string(line) + ": " + why);
  Stop_Warning_Box(" Error on Intensity file, check your instr parameter! ", 1);
  throw fio::ProgramStop("", 1);  // not reached: the box stops
}

void intensity_file_error() {
  name_reading_place("it does not hold what the format reads there");
  Stop_Warning_Box(" Error on Intensity file, check your instr parameter! ", 1);
  throw fio::ProgramStop("", 1);  // not reached: the box stops
}

// The heading of a profile reading error and the data file.
static void profile_error_heading() {
  Write_Message_Line(" Error reading a profile DATA file:");
  if (reading_now().read != nullptr) Write_Message_Line(" => Data file: " + data_file_name(reading_now().read->n));
  reading_now().named = true;
}

void profile_line_error() {
  profile_error_heading();
  for (int32_t i = 0; i < murv::findfmt_messages.nlines; ++i)
    Write_Message_Line(murv::findfmt_messages.txt[std::size_t(i)].view());
  Stop_Interrupted();
}

void profile_read_error(int32_t line) {
  profile_error_heading();
  Write_Message_Line(fio::line("(a,i6)", " => Please check the data file at line: ", line));
  Stop_Interrupted();
}

}  // namespace kv
