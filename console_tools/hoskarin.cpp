// hoskarin: searches the propagation vector k of a modulated structure from the positions of
// its satellite peaks. It reads a keyword job file (cell, lattice, peak list in 2theta, d*,
// Q, d or time of flight, instrument and tolerance, search ranges), tries 90 built-in special
// vectors and then a regular grid of trial vectors, scores each vector that explains every
// peak by an R-factor, and writes the job listing, the solutions and the satellites of the
// best one to the result file "<job>.kup" and a summary to the console.
//
// Usage: hoskarin job[.cfl | .sat]; without an argument the program asks for the input and
// the output file names. Every run ends by waiting for Enter (end of input ends the wait).
// Exit status 0 after a search, 1 after an input error or when the result file cannot be
// written. The result file is written whole at the end: after an input error an earlier
// result file is left as it was.
//
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <istream>
#include <limits>
#include <numbers>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console_tools/hoskarin.h"
#include "murvlib/murv_library.h"
#include "murvlib/murv_string_utilities.h"
#include "murvlib/murv_string_utilities_checks.h"
#include "runtime/clock.h"
#include "runtime/edit.h"
#include "runtime/errors.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/list.h"
#include "runtime/line_reader.h"
#include "runtime/text.h"

namespace hoskarin {

// ==== Job ================================================================================

// The degree and 2 pi constants of the conversions, in the precision the listings rely on.
constexpr float rad_per_degree = 0.017453292f;
constexpr float rad_per_half_degree = 0.008726646f;
constexpr float two_pi = 6.2831855f;
constexpr float two_theta_per_radian = 114.59156f;  // 2 * 180 / pi

constexpr std::size_t keyword_width = 15; // characters of a keyword that count
constexpr int32_t max_candidates = 24;    // satellites kept per peak
constexpr float empty_r_factor = 30.0f;   // R of a place not yet filled
constexpr float listed_r_limit = 29.0f;   // places above it are not listed
constexpr int32_t progress_every = 100;   // SHORT-OUTPUT progress line
constexpr int32_t solution_line_at = 99;  // SHORT-OUTPUT grid solution line

template <class... A>
void put(std::ostream& os, std::string_view fmt, const A&... a) {
  fio::write(os, fmt, a...);
}
void put_line(std::ostream& os, std::string_view text) { fio::write(os, "(a)", text); }

// ==== Names of the files ==================================================================

FileNames names_from_argument(std::string_view arg) {
  // The argument is kept whole: a job in a deep folder is named by its full path.
  const std::string a = fio::trim(arg);
  const std::size_t slash = a.find_last_of('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = a.find('.', base);
  if (dot == std::string::npos) return {a + ".cfl", a + ".kup"};
  return {a, a.substr(0, dot) + ".kup"};
}

// One answer from the console; end of input is a blank answer.
std::string ask(Run& run, std::string_view prompt, std::string_view fallback) {
  fio::write_noadvance(run.con, "(a)", prompt);
  run.con.flush();
  std::string answer;
  if (!std::getline(run.in, answer)) answer.clear();
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  answer = fio::trim(answer);
  if (fio::trim_view(answer).find_first_not_of(" \t") == std::string_view::npos) return std::string(fallback);
  return answer;
}

FileNames names_from_console(Run& run) {
  FileNames n;
  n.job = ask(run, " => Name of the  input file: ", "hoskarin.cfl");
  n.result = ask(run, " => Name of the output file: ", "hoskarin.kup");
  return n;
}

// ==== Reading the job =====================================================================

namespace {

// The sine of an angle in degrees, exactly 0 at every multiple of 180 (the angle reduced by
// whole turns first, which is exact).
double sin_degrees(double degrees) {
  const double r = std::fmod(degrees, 360.0);
  return std::fmod(r, 180.0) == 0.0 ? 0.0 : std::sin(r * (std::numbers::pi / 180.0));
}

// The metric determinant of the cell's angles over its squared edges' product, 1 - cos2 alpha -
// cos2 beta - cos2 gamma + 2 cos alpha cos beta cos gamma, as 4 sin s sin(s - alpha)
// sin(s - beta) sin(s - gamma) with s the half sum: exactly 0 for angles that lay the axes in
// one plane (beta 0, 180 or 720 beside two right angles; alpha + beta = gamma; a sum of 360),
// where the cosines' form gives rounding noise of either sign.
double angle_determinant(const std::array<float, 6>& cell) {
  const double al = cell[3], be = cell[4], ga = cell[5], s = (al + be + ga) / 2.0;
  return 4.0 * sin_degrees(s) * sin_degrees(s - al) * sin_degrees(s - be) * sin_degrees(s - ga);
}

}  // namespace

// The fault that ends reading, with the line to point at (0: none).
struct ReadFault {
  std::vector<std::string> lines;
  int32_t at_line = 0;
};

class JobReader {
 public:
  JobReader(Run& run, K_Vector_Job& job) : run_(run), job_(job) {}

  // 0 when the job is complete and listed, 1 after an error (its lines on the console).
  int32_t read() {
    if (!load_lines()) return 1;
    for (std::size_t i = 0; i < lines_.size(); ++i)
      if (!keyword_line(int32_t(i + 1))) return fail();
    if (!job_.cell_given) return fail_with(" => No unit cell parameters have been provided!");
    if (!job_.list_given) return fail_with(" => No list of satellite peak positions has been provided!");
    if (!check_divisions() || !check_sizes() || !convert_peaks()) return fail();
    expected_r_factor();
    return 0;
  }

 private:
  Run& run_;
  K_Vector_Job& job_;
  std::vector<fio::FStr<line_width>> lines_;
  std::vector<float> raw_;  // the list as read, converted at the end
  ReadFault fault_;

  // The job file's lines, read in one pass (a FIFO gives its lines once). A missing file gets
  // the warning; a name that stands but cannot be read says instead what it is or the system's
  // reason: a folder, a device, "Too many levels of symbolic links", "Too many open files".
  bool load_lines() {
    const std::string file = fio::trim(run_.job_file);
    fio::LineReader in;
    if (!in.open(file)) {
      const std::string cause = in.failure_cause();  // as the failed open found it
      // The name's control bytes are shown visibly: a terminal would act on them.
      put_line(run_.con, fio::visible_name(cause.empty() ? " => Warning! ... File not found! (" + file + ")" : " => " + cause));
      return false;
    }
    lines_.clear();
    for (std::string rec; in.next(rec);) lines_.emplace_back() = rec;
    if (lines_.empty()) {
      put_line(run_.con, " => The file " + file + " contains nothing");
      return false;
    }
    return true;
  }

  // The fault's lines, the line at fault and, unless a line named it, the job file.
  int32_t fail() {
    const std::string file = fio::trim(run_.job_file);
    bool named = false;
    for (const std::string& l : fault_.lines) {
      put_line(run_.con, l);
      named = named || l.find(file) != std::string::npos;
    }
    if (fault_.at_line > 0)
      put_line(run_.con, murv::check_input_line(fault_.at_line));
    if (!named) put_line(run_.con, " => in the file: " + file);
    return 1;
  }
  int32_t fail_with(std::string message) {
    fault_.lines = {std::move(message)};
    return fail();
  }
  bool fault(std::string message, int32_t at_line = 0) {
    fault_.lines = {std::move(message)};
    fault_.at_line = at_line;
    return false;
  }
  // A fault the reader adds to the job file's own messages: it names the file.
  bool file_fault(std::string message, int32_t at_line) {
    fault(std::move(message), at_line);
    fault_.lines.push_back(" => in the file: " + fio::trim(run_.job_file));
    return false;
  }

  // A number that is not finite refuses the line it stands on.
  bool sane(std::span<const float> values, std::string_view what, int32_t n) {
    for (const float x : values)
      if (const std::string why = murv::number_fault(what, x); !why.empty())
        return fault(murv::file_line_refusal(fio::trim(run_.job_file), n, why));
    return true;
  }

  std::string upper_line(int32_t n) const { return murv::u_case(lines_[std::size_t(n - 1)].view()); }

  // One line: its keyword (upper case, before the first blank) and what it sets.
  bool keyword_line(int32_t n) {
    std::string line = upper_line(n);
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) return true;
    line = line.substr(first);
    const std::size_t blank = line.find(' ');
    std::string key = line.substr(0, std::min(blank, line.size()));
    if (key.size() > keyword_width) key.resize(keyword_width);
    const std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    return apply_keyword(key, rest, n);
  }

  bool apply_keyword(std::string_view key, const std::string& rest, int32_t n) {
    if (key == "TITLE") {
      job_.title = rest;
    } else if (key == "SPGR") {
      spgr(rest);
    } else if (key == "CELL") {
      std::array<float, 6> c{};
      if (!fio::read_list(rest, c[0], c[1], c[2], c[3], c[4], c[5]).ok())
        return fault(" => Error reading the cell parameters");
      if (!sane(c, "a cell parameter", n)) return false;
      job_.cell = c;
      job_.cell_given = true;
    } else if (key == "HARMONIC") {
      int32_t h = 0;
      if (!fio::read_list(rest, h).ok()) return fault(" => Error reading the HARMONIC value");
      job_.harmonic = h;
    } else if (key == "CWTOL" || key == "TOFTOL") {
      return instrument(key == "TOFTOL", rest, n);
    } else if (auto kind = list_kind(key)) {
      return peak_list(*kind, key, rest, n);
    } else {
      return search_keyword(key, rest, n);
    }
    return true;
  }

  bool search_keyword(std::string_view key, const std::string& rest, int32_t n) {
    if (key == "K_RANGE") {
      std::array<float, 6> r{};
      if (!fio::read_list(rest, r[0], r[1], r[2], r[3], r[4], r[5]).ok())
        return fault(" => Error reading the k-vectors range values");
      if (!sane(r, "a limit of K_RANGE", n)) return false;
      job_.kmin = {r[0], r[2], r[4]};
      job_.kmax = {r[1], r[3], r[5]};
    } else if (key == "K_DIV") {
      std::array<int32_t, 3> d{};
      if (!fio::read_list(rest, d[0], d[1], d[2]).ok())
        return fault(" => Error reading number of divisions of k-vector ranges");
      job_.ndiv = d;
      job_.kdiv_line = n;
    } else if (key == "NSOL") {
      int32_t s = 0;
      job_.nsol = fio::read_list(rest, s).ok() ? s : 10;
      job_.nsol_line = n;
    } else if (key == "K_COMMENSURATE") {
      job_.commensurate = true;
    } else if (key == "LONG-OUTPUT") {
      job_.output = OutputLevel::full;
    } else if (key == "SHORT-OUTPUT") {
      job_.output = OutputLevel::brief;
    } else if (key == "NO-OUTPUT") {
      job_.output = OutputLevel::none;
    }
    return true;
  }

  // Only the first non-blank character of the symbol counts.
  void spgr(std::string_view rest) {
    const std::size_t p = rest.find_first_not_of(' ');
    if (p == std::string_view::npos) return;
    constexpr std::string_view letters = "PRFICAB";
    const std::size_t k = letters.find(rest[p]);
    if (k != std::string_view::npos) job_.lattice = int32_t(k) + 1;
  }

  // CWTOL lambda [tolerance] or TOFTOL dtt1 [tolerance]; without a readable tolerance the
  // first value alone, with the default tolerance.
  bool instrument(bool tof, const std::string& rest, int32_t n) {
    float v = 0.0f, tol = 0.0f;
    if (!fio::read_list(rest, v, tol).ok()) {
      tol = tof ? 20.0f : 0.3f;
      if (!fio::read_list(rest, v).ok())
        return file_fault(std::string(" => Error reading the ") + (tof ? "TOFTOL" : "CWTOL") + " values", n);
    }
    if (!sane(std::array{v, tol}, tof ? "a value of TOFTOL" : "a value of CWTOL", n)) return false;
    if (!(v > 0.0f) || !std::isfinite(v))
      return file_fault(tof ? " => The TOFTOL line needs a flight constant dtt1 above 0"
                            : " => The CWTOL line needs a wavelength above 0",
                        n);
    if (!tof) job_.wavelength_given = true;
    (tof ? job_.dtt1 : job_.lambda) = v;
    job_.tolerance = tol;
    job_.time_of_flight = tof;
    job_.constant_wavelength = !tof;
    return true;
  }

  static std::optional<ListKind> list_kind(std::string_view key) {
    if (key == "2THETA_LIST") return ListKind::two_theta;
    if (key == "D*_LIST") return ListKind::dstar;
    if (key == "Q_LIST") return ListKind::q;
    if (key == "D_LIST") return ListKind::d;
    if (key == "TOF_LIST") return ListKind::tof;
    return std::nullopt;
  }

  // A list keyword and its count n: the first number of each of the n following lines.
  bool peak_list(ListKind kind, std::string_view key, const std::string& rest, int32_t n) {
    int32_t count = 0;
    if (!fio::read_list(rest, count).ok())
      return fault(" => Error reading the number of observation in " + std::string(key));
    const int32_t left = int32_t(lines_.size()) - n;
    if (count <= 0)
      return file_fault(" => The number of observations in " + std::string(key) + " must be above 0", n);
    if (count > left)
      return file_fault(" => " + std::string(key) + " announces " + std::to_string(count) + " peaks but only " +
                            std::to_string(left) + " lines follow",
                        n);
    std::vector<float> values(static_cast<std::size_t>(count));
    for (int32_t i = 1; i <= count; ++i)
      if (!fio::read_list(upper_line(n + i), values[std::size_t(i - 1)]).ok())
        return file_fault(" => Error reading the peak position in " + std::string(key), n + i);
      else if (!sane(std::span(&values[std::size_t(i - 1)], 1), "the peak position", n + i))
        return false;
    raw_ = std::move(values);
    job_.list_kind = kind;
    job_.list_given = true;
    job_.list_line = n;
    return true;
  }

  bool check_divisions() {
    for (int i = 0; i < 3; ++i)
      if (job_.kmax[std::size_t(i)] - job_.kmin[std::size_t(i)] >= 1.0e-6f && job_.ndiv[std::size_t(i)] < 1)
        return file_fault(" => The number of divisions must be at least 1 on an axis of non-zero width",
                          job_.kdiv_line);
    return true;
  }

  // The best-solution list and the grid within their limits; each refusal gives the size. The
  // grid's trial vectors are counted in a 64-bit integer: a grid of more (which no run would
  // see the end of) would overflow the count.
  bool check_sizes() {
    if (job_.nsol > max_solutions)
      return file_fault(" => NSOL " + std::to_string(job_.nsol) + " asks for more best solutions than a search keeps (at most " +
                            std::to_string(max_solutions) + ")",
                        job_.nsol_line);
    if (job_.commensurate) return true;
    // The count is judged exactly, in integers: the rounded product of the three axes can fall
    // below 2^63 when the count itself does not (11357979 x 1003783711 x 809 is 2^63 + 13).
    double points = 1.0;
    int64_t count = 1;
    bool countable = true;
    for (std::size_t i = 0; i < 3; ++i) {
      const int64_t n = job_.kmax[i] - job_.kmin[i] < 1.0e-6f ? 1 : int64_t(job_.ndiv[i]) + 1;
      points *= double(n);
      if (count > std::numeric_limits<int64_t>::max() / n) countable = false;
      else count *= n;
    }
    if (!countable)
      return file_fault(" => The k grid of " + fio::trim(fio::adjustl(fio::line("(g12.4)", points))) +
                            " trial vectors is more than a search can count (below " +
                            fio::trim(fio::adjustl(fio::line("(g12.4)", max_grid_points))) + ")",
                        job_.kdiv_line);
    return true;
  }

  bool is_tof_list() const {
    return job_.list_kind == ListKind::tof ||
           (job_.time_of_flight && (job_.list_kind == ListKind::dstar || job_.list_kind == ListKind::q ||
                                    job_.list_kind == ListKind::d));
  }

  // The list in increasing d* when given in monotonic order, converted with the instrument
  // lines in force at the end of the file.
  bool convert_peaks() {
    if (is_tof_list() && !(job_.dtt1 > 0.0f))
      return file_fault(" => A time-of-flight list needs a TOFTOL line with dtt1 above 0", job_.list_line);
    // A constant-wavelength list is converted with the wavelength: without a CWTOL line the
    // search would silently take 1 angstrom and find a wrong vector.
    if (!is_tof_list() && !job_.wavelength_given)
      return file_fault(" => No CWTOL line: a constant-wavelength job needs its wavelength (CWTOL lambda [tolerance])",
                        job_.list_line);
    const bool descending_dstar = job_.list_kind == ListKind::d || job_.list_kind == ListKind::tof;
    if (descending_dstar ? raw_.front() < raw_.back() : raw_.front() > raw_.back())
      std::reverse(raw_.begin(), raw_.end());
    job_.peaks.assign(raw_.size(), Satellite_Peak{});
    for (std::size_t i = 0; i < raw_.size(); ++i) {
      const Satellite_Peak p = convert(raw_[i]);
      if (!(p.dstar > 0.0f) || !std::isfinite(p.dstar) || !std::isfinite(p.dstar_tol) || !std::isfinite(p.position))
        return file_fault(" => The peak " + fio::trim(fio::adjustl(fio::line("(g14.6)", raw_[i]))) +
                              " gives no d* above 0 within reach of the instrument",
                          job_.list_line);
      job_.peaks[i] = p;
    }
    return check_reach();
  }

  // A cell whose metric is no cell (its axes in one plane included) is refused, and so are
  // peaks whose index box (the three limits the parent list is generated within, each axis its
  // own) holds more triples than the search can count: the parents and their satellites (two
  // per parent with a harmonic order) are numbered in 32-bit integers.
  bool check_reach() {
    const auto& c = job_.cell;
    const float ca = std::cos(c[3] * rad_per_degree), cb = std::cos(c[4] * rad_per_degree),
                cg = std::cos(c[5] * rad_per_degree);
    const float g = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
    if (!(c[0] > 0.0f && c[1] > 0.0f && c[2] > 0.0f && g > 0.0f && angle_determinant(c) > 0.0) || !std::isfinite(g))
      return fault(" => The cell parameters describe no cell:" + fio::line("(6f10.4)", c));
    double box = 1.0;
    for (const double r : index_reach(ReciprocalMetric(c), job_.peaks)) box *= 2.0 * r + 1.0;
    if (!(box <= double(max_parent_box)))
      return file_fault(" => The largest peak d* reaches more parent reflections than a search can hold", job_.list_line);
    return true;
  }

  Satellite_Peak convert(float v) const {
    const float lam = job_.lambda, tol = job_.tolerance, dtt1 = job_.dtt1;
    Satellite_Peak p;
    p.read = v;
    switch (job_.list_kind) {
      case ListKind::two_theta:
        p.position = v;
        p.dstar = 2.0f * std::sin(v * rad_per_half_degree) / lam;
        p.dstar_tol = std::cos(v * rad_per_half_degree) * tol * rad_per_degree / lam;
        return p;
      case ListKind::dstar:
      case ListKind::q: p.dstar = job_.list_kind == ListKind::q ? v / two_pi : v; break;
      case ListKind::d: p.dstar = 1.0f / v; break;
      case ListKind::tof:
        p.position = v;
        p.dstar = dtt1 / v;
        p.dstar_tol = tol * dtt1 / (v * v);
        return p;
    }
    if (job_.time_of_flight) {
      const float d = 1.0f / p.dstar;
      p.position = job_.list_kind == ListKind::d ? dtt1 * v : dtt1 / p.dstar;
      p.dstar_tol = job_.list_kind == ListKind::d ? tol / (dtt1 * d * d) : tol * p.dstar * p.dstar / dtt1;
    } else {
      const float x = job_.list_kind == ListKind::d ? lam / v : lam * p.dstar;
      p.position = 2.0f * std::asin(x / 2.0f) / rad_per_degree;
      p.dstar_tol = tol * rad_per_half_degree * std::sqrt(4.0f - x * x) / lam;
    }
    return p;
  }

  void expected_r_factor() {
    float s = 0.0f;
    for (const Satellite_Peak& p : job_.peaks) s += p.dstar_tol / p.dstar;
    job_.expected_r = 100.0f * s;
    job_.accept_r = 2.0f * job_.expected_r;
  }
};

int32_t Read_K_Vector_Search_Input(Run& run, K_Vector_Job& job) { return JobReader(run, job).read(); }

// ==== Job listing =========================================================================

constexpr std::string_view listing_stars = "   *********************************************";
constexpr std::string_view listing_credit = "       Korvalin Suite, propagation vectors, 2026  ";
static_assert(listing_credit.size() == 50, "the listing's credit line has 50 characters");

void list_header(std::ostream& f, const K_Vector_Job& job) {
  put_line(f, "");
  put_line(f, "");
  put_line(f, listing_stars);
  put_line(f, "   *            PROGRAM HOSKARIN               *");
  put_line(f, listing_stars);
  put_line(f, listing_credit);
  put_line(f, "");
  put(f, "(a,a)", " => Title: ", job.title);
  put(f, "(a,i5)", " => NO. of observations:", int32_t(job.peaks.size()));
  if (job.constant_wavelength)
    put(f, "(a,f8.4)", " => Angular tolerance (degrees 2theta):", job.tolerance);
  else
    put(f, "(a,f12.4)", " => TOF tolerance (micro-seconds):", job.tolerance);
  put_line(f, " => Cell parameters");
  put(f, "(a,f10.4,a,f10.4,a,f10.4)", "              a=", job.cell[0], "    b=", job.cell[1], "      c=", job.cell[2]);
  put(f, "(a,f10.4,a,f10.4,a,f10.4)", "          alpha=", job.cell[3], " beta=", job.cell[4], "  gamma=", job.cell[5]);
  if (job.constant_wavelength)
    put(f, "(a,f8.5)", "     Wavelength=", job.lambda);
  else
    put(f, "(a,f12.3)", "     TOF = dtt1 * d,  dtt1=", job.dtt1);
  put_line(f, "");
  put(f, "(a,i2)", " => Number of solutions to be retained: ", job.nsol);
}

void list_peaks(std::ostream& f, const K_Vector_Job& job) {
  put_line(f, " => Input superstructure reflections:");
  put_line(f, "");
  if (job.constant_wavelength)
    put_line(f, "     2*Theta      Dstar      Error(Dstar)");
  else
    put_line(f, "             TOF       Dstar      Error(Dstar)");
  const std::string_view row = job.constant_wavelength ? "(5x,f7.3,4x,f7.4,4x,f7.4,i5)" : "(5x,f12.3,4x,f7.4,4x,f7.4,i5)";
  for (std::size_t i = 0; i < job.peaks.size(); ++i) {
    const Satellite_Peak& p = job.peaks[i];
    put(f, row, p.position, p.dstar, p.dstar_tol, int32_t(i + 1));
  }
}

constexpr std::array<std::string_view, 7> lattice_lines = {
    " => Primitive lattice",  " => Rhombohedral lattice on hexagonal indices",
    " => F-Centered lattice", " => I-Centered lattice",
    " => C-Centered lattice", " => A-Centered lattice",
    " => B-Centered lattice"};

void list_ranges(std::ostream& f, const K_Vector_Job& job) {
  put_line(f, "");
  put_line(f, " => Propagation vector to be searched between:");
  constexpr std::array<std::string_view, 3> labels = {"     (Kxmin, Kxmax) =  (", "     (Kymin, Kymax) =  (",
                                                       "     (Kzmin, Kzmax) =  ("};
  for (std::size_t i = 0; i < 3; ++i) put(f, "(a,2f8.4,a)", labels[i], job.kmin[i], job.kmax[i], ")");
  put_line(f, "");
}

void write_job_listing(Run& run, const K_Vector_Job& job) {
  std::ostream& f = run.kup;
  list_header(f, job);
  list_peaks(f, job);
  put_line(f, "");
  put_line(f, " => The R_factor used below is defined as:");
  put_line(f, "    R_factor= Sum[abs{Sobs-Scal(closest)}/Sobs]    S=2sin(Theta)/Lambda=1/d");
  put(f, "(a,i3,a)", "    (where the sum is extended to", int32_t(job.peaks.size()), " terms)");
  for (std::ostream* os : {&f, &run.con})
    put(*os, "(a,f10.4)", " => The expected maximum R-factor for a solution is: ", job.expected_r);
  put_line(f, "");
  put(f, "(a,i2,a,i2)", " => Lattice = ", job.lattice, " => Harmonic index = ", job.harmonic);
  put_line(f, lattice_lines[std::size_t(std::clamp(job.lattice, 1, 7) - 1)]);
  if (!job.commensurate) list_ranges(f, job);
  for (std::ostream* os : {&f, &run.con}) {
    put_line(*os, "");
    put_line(*os, " => Writing partial results ...");
    put_line(*os, "");
  }
}

// ==== Search ==============================================================================

// The special trial vectors, in the order they are tried; 1/3 and 2/3 as 0.33333 and 0.66667.
constexpr float t3 = 0.33333f, s3 = 0.66667f;
const std::array<Vec3f, 90> special_vectors = {{
    {0, 0, 0},          {0.5f, 0, 0},          {0, 0.5f, 0},          {0, 0, 0.5f},          {0.5f, 0.5f, 0},
    {0.5f, 0, 0.5f},    {0, 0.5f, 0.5f},       {0.5f, 0.5f, 0.5f},    {0.25f, 0, 0},         {0, 0.25f, 0},
    {0, 0, 0.25f},      {0.25f, 0.25f, 0},     {0.25f, 0, 0.25f},     {0, 0.25f, 0.25f},     {0.25f, 0.25f, 0.25f},
    {0.5f, 0.25f, 0.25f}, {0.25f, 0.5f, 0.25f}, {0.25f, 0.25f, 0.5f}, {0.5f, 0.5f, 0.25f},   {0.25f, 0.5f, 0.5f},
    {0.5f, 0.25f, 0.5f}, {0.5f, 0, 0.25f},     {0, 0.5f, 0.25f},      {0.5f, 0.25f, 0},      {0, 0.25f, 0.5f},
    {0.25f, 0, 0.5f},   {0.25f, 0.5f, 0},      {1.5f, 0, 0},          {0, 1.5f, 0},          {0, 0, 1.5f},
    {1, 0, 0},          {0, 1, 0},             {0, 0, 1},             {t3, 0, 0},            {0, t3, 0},
    {0, 0, t3},         {t3, t3, 0},           {t3, 0, t3},           {0, t3, t3},           {t3, t3, t3},
    {t3, s3, 0},        {s3, t3, 0},           {s3, s3, 0},           {s3, 0, s3},           {0, s3, s3},
    {s3, t3, s3},       {s3, s3, t3},          {t3, s3, s3},          {0.125f, 0, 0},        {0, 0.125f, 0},
    {0, 0, 0.125f},     {0.125f, 0.125f, 0},   {0.125f, 0, 0.125f},   {0, 0.125f, 0.125f},   {0.125f, 0.125f, 0.125f},
    {0.125f, 0.25f, 0}, {0.125f, 0, 0.25f},    {0, 0.125f, 0.25f},    {0.25f, 0.125f, 0},    {0.25f, 0, 0.125f},
    {0, 0.25f, 0.125f}, {0.25f, 0.25f, 0.125f}, {0.25f, 0.125f, 0.25f}, {0.125f, 0.25f, 0.25f}, {0.125f, 0.25f, 0.125f},
    {0.125f, 0.125f, 0.25f}, {0, 0.5f, 0.125f}, {0.5f, 0, 0.125f},    {0.5f, 0.125f, 0},     {0, 0.125f, 0.5f},
    {0.125f, 0, 0.5f},  {0.125f, 0.5f, 0},     {0.125f, 0.5f, 0.5f},  {0.5f, 0.125f, 0.5f},  {0.5f, 0.5f, 0.125f},
    {0.5f, 0.125f, 0.125f}, {0.125f, 0.5f, 0.125f}, {0.125f, 0.125f, 0.5f}, {t3, 0.5f, 0},   {t3, 0, 0.5f},
    {0, t3, 0.5f},      {0.5f, t3, 0},         {0.5f, 0, t3},         {0, 0.5f, t3},         {0.5f, t3, 0.5f},
    {0.5f, 0.5f, t3},   {t3, 0.5f, 0.5f},      {t3, 0.5f, t3},        {t3, t3, 0.5f},        {0.5f, t3, t3},
}};

bool tried_for_primitive(const Vec3f& k) { return k[0] <= 0.51f && k[1] <= 0.51f && k[2] <= 0.51f; }

ReciprocalMetric::ReciprocalMetric(const std::array<float, 6>& cell) {
  const float a = cell[0], b = cell[1], c = cell[2];
  const float ca = std::cos(cell[3] * rad_per_degree), cb = std::cos(cell[4] * rad_per_degree),
              cg = std::cos(cell[5] * rad_per_degree);
  const float sa = std::sqrt(std::fabs(1.0f - ca * ca)), sb = std::sqrt(std::fabs(1.0f - cb * cb)),
              sg = std::sqrt(std::fabs(1.0f - cg * cg));
  const float g = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
  const float v = a * b * c * std::sqrt(g);
  aa = sa * sa / (a * a * g);
  bb = sb * sb / (b * b * g);
  cc = sg * sg / (c * c * g);
  ab = (ca * cb - cg) / (a * b * g);
  ac = (ca * cg - cb) / (a * c * g);
  bc = (cb * cg - ca) / (b * c * g);
  const float cas = (cb * cg - ca) / (sb * sg), cbs = (ca * cg - cb) / (sa * sg), cgs = (ca * cb - cg) / (sa * sb);
  sin_al = std::sqrt(std::fabs(1.0f - cas * cas));
  sin_be = std::sqrt(std::fabs(1.0f - cbs * cbs));
  sin_ga = std::sqrt(std::fabs(1.0f - cgs * cgs));
  astar = b * c * sa / v;
  bstar = a * c * sb / v;
  cstar = a * b * sg / v;
  // Edges so short that their products underflow (three of 1e-30 A: b c and V are 0, and a*
  // 0/0) still have reciprocal lengths single precision holds: the same value with the common
  // edges cancelled, a* = sin(alpha) / (a sqrt(G)). Such a cell's parents lie beyond every
  // peak (none enters the list), and the search runs to find no solution.
  const float root_g = std::sqrt(g);
  if (!std::isfinite(astar)) astar = sa / (a * root_g);
  if (!std::isfinite(bstar)) bstar = sb / (b * root_g);
  if (!std::isfinite(cstar)) cstar = sg / (c * root_g);
}

// Whether (h, k, l) is a lattice vector of the centring.
inline bool allowed(int32_t lattice, int32_t h, int32_t k, int32_t l) {
  switch (lattice) {
    case lattice_r: return (-h + k + l) % 3 == 0;
    case lattice_f: return (h + k) % 2 == 0 && (k + l) % 2 == 0;
    case lattice_i: return (h + k + l) % 2 == 0;
    case lattice_c: return (h + k) % 2 == 0;
    case lattice_a: return (k + l) % 2 == 0;
    case lattice_b: return (h + l) % 2 == 0;
    default: return true;
  }
}

// The reach of the largest d* along each axis, rounded up, plus one: a satellite H - k at
// d* <= s may have a parent H beyond s itself (the satellite (0,0,2) - k of k = (0.31,0,0.17)
// lies below |(0,0,2)|), and a component of k adds at most one to an index. In double
// precision, so that a reach no index can hold is seen before it is taken as one.
std::array<double, 3> index_reach(const ReciprocalMetric& m, std::span<const Satellite_Peak> peaks) {
  float s = 0.0f;
  for (const Satellite_Peak& p : peaks) s = std::max(s, p.dstar);
  auto reach = [s](float sin1, float sin2, float star) {
    return std::ceil(std::max(double(sin1 * s / star), double(sin2 * s / star))) + 1.0;
  };
  return {reach(m.sin_ga, m.sin_be, m.astar), reach(m.sin_al, m.sin_ga, m.bstar), reach(m.sin_al, m.sin_be, m.cstar)};
}

IndexLimits index_limits(const ReciprocalMetric& m, std::span<const Satellite_Peak> peaks) {
  const std::array<double, 3> r = index_reach(m, peaks);
  return {int32_t(r[0]), int32_t(r[1]), int32_t(r[2])};
}

// A d* beyond single precision (the edges of a cell of 1e-30 A give a* of 1e30 and a*^2 of no
// float) lies beyond every window, even a reach that overflowed with it.
inline bool within_reach(const ReciprocalMetric& m, int32_t h, int32_t k, int32_t l, float reach) {
  const float d = m.dstar(float(h), float(k), float(l));
  return std::isfinite(d) && d <= reach;
}

std::vector<Vec3i> parent_list(const IndexLimits& lim, int32_t lattice, const ReciprocalMetric* metric, float reach) {
  std::vector<Vec3i> parents;
  for (int32_t h = -lim.h; h <= lim.h; ++h)
    for (int32_t k = -lim.k; k <= lim.k; ++k)
      for (int32_t l = -lim.l; l <= lim.l; ++l)
        if (allowed(lattice, h, k, l) && (metric == nullptr || within_reach(*metric, h, k, l, reach)))
          parents.push_back({h, k, l});
  return parents;
}

// The tables of one search, sized once for the job: parents as reals, the satellites of the
// trial vector, the candidates of each peak, the best-solution list and the copies taken
// when a solution takes the first place.
class Search {
 public:
  Search(Run& run, const K_Vector_Job& job) : run_(run), job_(job), metric_(job.cell) {}

  void run() {
    set_up();
    special_phase();
    if (matched_ == 0) {
      if (job_.commensurate) return no_commensurate_solution();
    } else {
      for (std::ostream* os : {&run_.con, &run_.kup}) put_line(*os, " => Special k-vector solutions found! ");
      if (job_.commensurate) return final_report();
      for (std::ostream* os : {&run_.kup, &run_.con})
        put_line(*os, "    Try these solutions before others with better R-factors!");
    }
    grid_phase();
    final_report();
  }

  Search_Summary summary() const { return {matched_, accepted_, best_}; }

 private:
  Run& run_;
  const K_Vector_Job& job_;
  ReciprocalMetric metric_;
  std::vector<Vec3i> parents_;
  std::vector<float> ph_, pk_, pl_;      // parents as reals
  std::vector<float> sat_;               // d* of the satellites of the trial vector
  std::vector<int32_t> cand_, ncand_;    // candidates (peak-major, max_candidates each) and counts
  std::vector<K_Solution> best_;
  float best_r_ = empty_r_factor;
  std::vector<float> best_sat_;  // the satellite table of the first place
  std::size_t best_nsat_ = 0;
  // Counted in 64 bits: a grid may hold more matching trial vectors than a 32-bit count.
  int64_t matched_ = 0, accepted_ = 0;
  int32_t since_progress_ = 0;
  int32_t special_ = 0;  // table index (from 1) of the probable special vector
  float special_r_ = 0.0f;
  std::array<int32_t, 3> steps_{};
  int64_t points_ = 0;

  int32_t np() const { return int32_t(parents_.size()); }
  // A count as its i8 field shows it (one beyond 99,999,999 is all asterisks either way).
  static int32_t shown_count(int64_t n) { return int32_t(std::min<int64_t>(n, std::numeric_limits<int32_t>::max())); }
  // A count in an integer field w wide, as an I edit writes it (asterisks when it does not
  // fit): the runtime's edit takes 32 bits, and a grid may hold more points than that.
  static std::string count_field(int64_t n, std::size_t w) {
    const std::string digits = std::to_string(n);
    return digits.size() > w ? std::string(w, '*') : std::string(w - digits.size(), ' ') + digits;
  }

  void set_up() {
    const IndexLimits lim = index_limits(metric_, job_.peaks);
    parents_ = parent_list(lim, job_.lattice, &metric_, parent_reach());
    put_line(run_.kup, "");
    put(run_.kup, "(a,3i3)", " => Calculated H,K,L(MAX) =", lim.h, lim.k, lim.l);
    put(run_.kup, "(a,i8)", " => Total number of generated parent reflections: ", np());
    for (const Vec3i& p : parents_) {
      ph_.push_back(float(p[0]));
      pk_.push_back(float(p[1]));
      pl_.push_back(float(p[2]));
    }
    const std::size_t nsat = parents_.size() * (job_.harmonic != 0 ? 2 : 1);
    sat_.assign(nsat, 0.0f);
    best_sat_.assign(nsat, 0.0f);
    cand_.assign(job_.peaks.size() * max_candidates, 0);
    ncand_.assign(job_.peaks.size(), 0);
    best_.assign(std::size_t(std::max(job_.nsol, 1)), K_Solution{});
    best_r_ = empty_r_factor;
    points_ = 1;
    for (std::size_t i = 0; i < 3; ++i) {
      steps_[i] = job_.kmax[i] - job_.kmin[i] < 1.0e-6f ? 0 : job_.ndiv[i];
      points_ *= int64_t(steps_[i]) + 1;
    }
  }

  // The longest parent that can give a satellite within some peak's window for some trial
  // vector: |H - n k| >= |H| - |n k|, so a parent longer than the largest peak's window end
  // plus the longest trial vector (a corner of the grid's box times the harmonic order, or a
  // special vector) never matches and would only cost time and memory; such parents are left
  // out as the list is generated, in its order. The margin covers the rounding of the
  // single-precision lengths.
  float parent_reach() const {
    float window_end = 0.0f;
    for (const Satellite_Peak& p : job_.peaks) window_end = std::max(window_end, p.dstar + p.dstar_tol);
    float longest_k = 0.0f;
    for (const Vec3f& k : special_vectors)
      if (job_.lattice != lattice_p || tried_for_primitive(k)) longest_k = std::max(longest_k, metric_.dstar(k[0], k[1], k[2]));
    const float order = std::max(1.0f, std::fabs(float(job_.harmonic)));
    if (!job_.commensurate)
      for (int corner = 0; corner < 8; ++corner) {
        const float x = (corner & 1) ? job_.kmax[0] : job_.kmin[0], y = (corner & 2) ? job_.kmax[1] : job_.kmin[1],
                    z = (corner & 4) ? job_.kmax[2] : job_.kmin[2];
        longest_k = std::max(longest_k, order * metric_.dstar(x, y, z));
      }
    return window_end + longest_k + 1.0e-3f;
  }

  // d*(H_j - f k) of every parent into sat_[offset ...].
  void fill_satellites(const Vec3f& k, float f, std::size_t offset) {
    const float kx = f * k[0], ky = f * k[1], kz = f * k[2];
    const std::size_t n = parents_.size();
    float* out = sat_.data() + offset;
    for (std::size_t j = 0; j < n; ++j) out[j] = metric_.dstar(ph_[j] - kx, pk_[j] - ky, pl_[j] - kz);
  }

  // Candidates of every peak among the first nsat satellites; false at the first peak
  // without one.
  bool Match_Satellites(std::size_t nsat) {
    for (std::size_t i = 0; i < job_.peaks.size(); ++i) {
      const float d = job_.peaks[i].dstar, tol = job_.peaks[i].dstar_tol;
      int32_t* c = cand_.data() + i * max_candidates;
      int32_t n = 0;
      for (std::size_t j = 0; j < nsat && n < max_candidates; ++j)
        if (std::fabs(sat_[j] - d) <= tol) c[n++] = int32_t(j);
      ncand_[i] = n;
      if (n == 0) return false;
    }
    return true;
  }

  // 100 times the sum over the peaks of the closest candidate's relative distance.
  float Satellite_R_Factor() const {
    float r = 0.0f;
    for (std::size_t i = 0; i < job_.peaks.size(); ++i) {
      const float d = job_.peaks[i].dstar;
      float m = 0.0f;
      for (int32_t c = 0; c < ncand_[i]; ++c) {
        const float e = std::fabs(d - sat_[std::size_t(cand_[i * max_candidates + std::size_t(c)])]);
        if (c == 0 || e < m) m = e;
      }
      r += m / d;
    }
    return 100.0f * r;
  }

  // An accepted solution into the sorted list; grid vectors take the first place from an
  // equal R-factor, special vectors only from a higher one.
  void Insert_Solution(const Vec3f& k, float r, bool grid, std::size_t nsat) {
    const std::size_t n = best_.size();
    if (grid ? r <= best_r_ : r < best_r_) {
      std::move_backward(best_.begin(), best_.end() - 1, best_.end());
      best_[0] = {k, r};
      best_r_ = r;
      std::copy(sat_.begin(), sat_.begin() + std::ptrdiff_t(nsat), best_sat_.begin());
      best_nsat_ = nsat;
      return;
    }
    for (std::size_t p = 1; p < n; ++p)
      if (best_[p].r > r) {
        std::move_backward(best_.begin() + std::ptrdiff_t(p), best_.end() - 1, best_.end());
        best_[p] = {k, r};
        return;
      }
  }

  void special_phase() {
    put_line(run_.con, " => Testing 90 internal k-vectors");
    for (std::size_t x = 0; x < special_vectors.size(); ++x) {
      const Vec3f& k = special_vectors[x];
      if (job_.lattice == lattice_p && !tried_for_primitive(k)) continue;
      fill_satellites(k, 1.0f, 0);
      if (!Match_Satellites(parents_.size())) continue;
      const float r = Satellite_R_Factor();
      ++matched_;
      put(run_.con, "(a,i8,a,3f7.4,a,f8.4)", "     Solution:", shown_count(matched_), " k =(", k, ")  R-F: ", r);
      if (r > job_.accept_r) continue;
      put(run_.kup, "(a,i8,a,3f7.4,a,f8.4)", "     Solution: ", shown_count(matched_), "   k =(", k, ")    R-Factor: ",
          r);
      ++accepted_;
      if (r <= best_r_) {
        special_ = int32_t(x + 1);
        special_r_ = r;
      }
      Insert_Solution(k, r, false, parents_.size());
    }
  }

  void no_commensurate_solution() {
    for (std::ostream* os : {&run_.con, &run_.kup}) {
      put_line(*os, " => No solutions found! for commensurate special k-vectors");
      put_line(*os, "    Remove the keyword K_COMMENSURATE in the input file and give k_range & k_ndiv!");
    }
  }

  void grid_header() {
    put_line(run_.con, " => End special k-vectors test ... continuing with general k-vectors");
    const std::string shown = " =>  Total number of points in the grid :" + count_field(points_, 12);
    put_line(run_.con, shown);
    put_line(run_.kup, "");
    put_line(run_.kup, shown);
    put_line(run_.kup, "");
    constexpr std::array<std::string_view, 3> from = {"I from", "J from", "K from"};
    constexpr std::array<std::string_view, 3> label = {"  for (Kxmin, Kxmax) = (", "  for (Kymin, Kymax) = (",
                                                       "  for (Kzmin, Kzmax) = ("};
    for (std::size_t i = 0; i < 3; ++i)
      put(run_.kup, "(5x,a,i5,a,i9,a,2f8.4,a)", from[i], int32_t(0), " to", steps_[i], label[i], job_.kmin[i],
          job_.kmax[i], ")");
    put_line(run_.kup, "");
  }

  float grid_coordinate(std::size_t axis, int64_t i) const {
    if (steps_[axis] == 0) return job_.kmin[axis];
    return job_.kmin[axis] + float(i) * (job_.kmax[axis] - job_.kmin[axis]) / float(job_.ndiv[axis]);
  }

  // ---- the screen of a grid line ----
  //
  // Most trial vectors leave some peak without a satellite, and then Match_Satellites fails
  // whatever the other peaks hold. The peak whose window ends lowest is reached by few
  // parents, so along each grid line (kx, ky fixed, kz running) the satellites that could
  // fall in its window are listed once: a satellite |H - f k| of a quadratic form in kz has
  // its smallest value at the vertex or an end of the line and its largest at an end, and
  // one whose range misses the window by more than the margin cannot be a candidate. A
  // trial vector none of whose listed satellites falls in that window is passed over; any
  // other runs the full match, so the solutions are the same as without the screen.
  struct Screen_Entry {
    uint32_t parent;
    float order;
  };
  std::vector<Screen_Entry> screen_;
  std::size_t screen_peak_ = 0;

  std::size_t lowest_window_peak() const {
    std::size_t best = 0;
    for (std::size_t i = 1; i < job_.peaks.size(); ++i)
      if (job_.peaks[i].dstar + job_.peaks[i].dstar_tol < job_.peaks[best].dstar + job_.peaks[best].dstar_tol) best = i;
    return best;
  }

  void screen_line(float kx, float ky) {
    if (job_.peaks.empty()) return;
    constexpr double margin = 1.0e-4;  // far above the rounding of single-precision d*
    const Satellite_Peak& p = job_.peaks[screen_peak_];
    const double lo = double(p.dstar) - double(p.dstar_tol) - margin, hi = double(p.dstar) + double(p.dstar_tol) + margin;
    const double z0 = grid_coordinate(2, 0), z1 = grid_coordinate(2, steps_[2]);
    const ReciprocalMetric& m = metric_;
    screen_.clear();
    for (const float f : {1.0f, float(job_.harmonic)}) {
      if (f == 0.0f) continue;
      const double fx = double(f * kx), fy = double(f * ky);
      const double c_lo = std::min(-double(f) * z0, -double(f) * z1), c_hi = std::max(-double(f) * z0, -double(f) * z1);
      for (std::size_t j = 0; j < parents_.size(); ++j) {
        const double a = double(ph_[j]) - fx, b = double(pk_[j]) - fy;
        // q(c) = cc c^2 + 2 w c + q0 over c = l - f kz in [l + c_lo, l + c_hi].
        const double w = double(m.ac) * a + double(m.bc) * b;
        const double q0 = double(m.aa) * a * a + double(m.bb) * b * b + 2.0 * double(m.ab) * a * b;
        const double cc = double(m.cc);
        auto q = [&](double c) { return cc * c * c + 2.0 * w * c + q0; };
        const double e0 = double(pl_[j]) + c_lo, e1 = double(pl_[j]) + c_hi;
        const double vertex = std::clamp(cc > 0.0 ? -w / cc : e0, e0, e1);
        const double dmin = std::sqrt(std::max(0.0, q(vertex))), dmax = std::sqrt(std::max({0.0, q(e0), q(e1)}));
        if (dmax >= lo && dmin <= hi) screen_.push_back({uint32_t(j), f});
      }
    }
  }

  // Whether a listed satellite of k falls in the screening peak's window, computed as
  // fill_satellites computes it.
  bool screen_passes(const Vec3f& k) const {
    if (job_.peaks.empty()) return true;
    const Satellite_Peak& p = job_.peaks[screen_peak_];
    for (const Screen_Entry& e : screen_) {
      const float kx = e.order * k[0], ky = e.order * k[1], kz = e.order * k[2];
      const std::size_t j = e.parent;
      if (std::fabs(metric_.dstar(ph_[j] - kx, pk_[j] - ky, pl_[j] - kz) - p.dstar) <= p.dstar_tol) return true;
    }
    return false;
  }

  void grid_phase() {
    grid_header();
    const bool harmonic = job_.harmonic != 0;
    const std::size_t nsat = parents_.size() * (harmonic ? 2 : 1);
    screen_peak_ = lowest_window_peak();
    int64_t point = 0;
    // 64-bit indices: an axis of INT32_MAX steps ends its loop.
    for (int64_t i = 0; i <= steps_[0]; ++i)
      for (int64_t j = 0; j <= steps_[1]; ++j) {
        screen_line(grid_coordinate(0, i), grid_coordinate(1, j));
        for (int64_t l = 0; l <= steps_[2]; ++l) {
          ++point;
          const Vec3f k{grid_coordinate(0, i), grid_coordinate(1, j), grid_coordinate(2, l)};
          if (!screen_passes(k)) continue;
          fill_satellites(k, 1.0f, 0);
          if (harmonic) fill_satellites(k, float(job_.harmonic), parents_.size());
          if (!Match_Satellites(nsat)) continue;
          grid_point(k, Satellite_R_Factor(), point, nsat);
        }
      }
  }

  // A matched grid point: its output by level, then the list.
  void grid_point(const Vec3f& k, float r, int64_t point, std::size_t nsat) {
    ++matched_;
    ++since_progress_;
    const bool within = r <= job_.accept_r;
    if (job_.output == OutputLevel::full) {
      progress_line(k, r, point);
      if (within) grid_solution_line(k, r);
    } else if (job_.output == OutputLevel::brief) {
      if (since_progress_ == progress_every) {
        progress_line(k, r, point);
        since_progress_ = 0;
      } else if (since_progress_ == solution_line_at && within) {
        grid_solution_line(k, r);
      }
    }
    if (!within) return;
    ++accepted_;
    Insert_Solution(k, r, true, nsat);
  }

  void progress_line(const Vec3f& k, float r, int64_t point) const {
    const float share = float(point) * 100.0f / float(points_);
    put(run_.con, "(f7.2,a,i8,a,3f7.4,a,f8.4,a,f8.4)", share, "%  S:", shown_count(matched_), " k =(", k, ")  R-F: ", r,
        "   R-best:", best_r_);
  }
  void grid_solution_line(const Vec3f& k, float r) const {
    put(run_.kup, "(a,i8,a,3f7.4,a,f8.4)", "  Solution: ", shown_count(matched_), "   k =(", k, ")    R-Factor: ", r);
  }

  void final_report() {
    if (accepted_ == 0) {
      for (std::ostream* os : {&run_.con, &run_.kup})
        put(*os, "(a,f12.4)", " => No solution found within the given tolerance: Error <", job_.tolerance);
      return;
    }
    for (std::ostream* os : {&run_.con, &run_.kup}) {
      put_line(*os, "");
      put(*os, "(a,i2,a,i2,a)", " => List of the best ", job_.nsol, " solutions for ", int32_t(job_.peaks.size()),
          " satellites");
      put_line(*os, "");
      put_line(*os, "       Kx          Ky          Kz         R-factor ");
      for (const K_Solution& s : best_) {
        if (s.r > listed_r_limit) break;
        put(*os, "(3f12.6,f14.6)", s.k, s.r);
      }
    }
    if (special_ > 0)
      for (std::ostream* os : {&run_.con, &run_.kup}) {
        put_line(*os, "");
        put(*os, "(a,3f8.4,a)", " => A probable solution is the special kvector ks =(",
            special_vectors[std::size_t(special_ - 1)], ")");
        put(*os, "(a,f12.4)", " => The corresponding R-factor is: ", special_r_);
        put_line(*os, "");
      }
    satellite_listing();
  }

  void satellite_listing() {
    std::ostream& f = run_.kup;
    const Vec3f& k = best_[0].k;
    put_line(f, "");
    put_line(f, " => List of satellites (hkl)+(Kx,Ky,Kz) for the best solution:");
    put_line(f, "");
    put(f, "(4x,a,f7.4,4x,a,f7.4,4x,a,f7.4)", "       Kx=", k[0], "Ky=", k[1], "Kz=", k[2]);
    put_line(f, "");
    if (job_.constant_wavelength) {
      put_line(f, "     H  K  L   n     D*(cal)     D*(obs)    2Th(cal)    2Th(obs)  2Th(obs-cal) ");
      put_line(f, "     " + std::string(73, '-') + " ");
    } else {
      put_line(f, "     H  K  L   n      D*(cal)     D*(obs)     TOF(cal)      TOF(obs)  TOF(obs-cal) ");
      put_line(f, "     " + std::string(77, '-') + " ");
    }
    for (std::size_t i = 0; i < job_.peaks.size(); ++i) satellite_row(i);
    put_line(f, "");
    put(f, "(a,f8.4,a)", " =>  Best R-factor:", best_r_, " %  for propagation vector: ");
    put(f, "(a,3f8.4,a)", "                                   k  = (", k, ") ");
    if (job_.harmonic != 0) {
      const float n = float(job_.harmonic);
      put(f, "(a,i2,a,3f8.4,a)", "     and its harmonic of order ", job_.harmonic, ", kn = (", Vec3f{n * k[0], n * k[1], n * k[2]}, ") ");
    }
  }

  // The satellite of the best solution closest to peak i, over all parents and orders (the
  // first of equal ones), with its parent and order.
  void satellite_row(std::size_t i) {
    const Satellite_Peak& p = job_.peaks[i];
    std::size_t j = 0;
    for (std::size_t t = 1; t < best_nsat_; ++t)
      if (std::fabs(best_sat_[t] - p.dstar) < std::fabs(best_sat_[j] - p.dstar)) j = t;
    const bool harmonic_order = j >= parents_.size();
    const Vec3i& h = parents_[harmonic_order ? j - parents_.size() : j];
    const int32_t order = harmonic_order ? job_.harmonic : 1;
    const float dcal = best_sat_[j];
    if (job_.constant_wavelength) {
      const float tth = std::asin(job_.lambda * dcal / 2.0f) * two_theta_per_radian;
      put(run_.kup, "(3x,3i3,i4,5(4x,f8.4))", h, order, dcal, p.dstar, tth, p.position, p.position - tth);
    } else {
      const float tof = job_.dtt1 / dcal;
      put(run_.kup, "(3x,3i3,i4,2(4x,f8.4),3(2x,f12.3))", h, order, dcal, p.dstar, tof, p.position, p.position - tof);
    }
  }
};

Search_Summary K_Vector_Search(Run& run, const K_Vector_Job& job) {
  Search search(run, job);
  search.run();
  return search.summary();
}

// ==== Program =============================================================================

constexpr std::string_view banner_stars = "   *******************************************";
constexpr std::string_view banner_credit = "     Korvalin Suite, version 0.1, 2026    ";
static_assert(banner_stars.size() == 46, "the banner's star line has 46 characters");
static_assert(banner_credit.size() == 42, "the banner's credit line has 42 characters");

void banner(std::ostream& con) {
  put_line(con, "");
  put_line(con, "");
  put_line(con, banner_stars);
  put_line(con, "   *            PROGRAM HOSKARIN             *");
  put_line(con, banner_stars);
  put_line(con, banner_credit);
  put_line(con, "");
}

void cpu_time_block(std::ostream& os, float seconds) {
  put_line(os, "");
  put_line(os, "                  Total CPU-Time ");
  put_line(os, "");
  put(os, "(a,f14.2)", "             CPU-seconds: ", seconds);
  put(os, "(a,f14.2)", "             CPU-minutes: ", seconds / 60.0f);
  put(os, "(a,f14.2)", "             CPU-hours  : ", seconds / 3600.0f);
}

void wait_for_enter(std::ostream& con, std::istream& in) {
  put_line(con, "");
  put_line(con, " => Press <enter> to finish ");
  con.flush();
  std::string discard;
  std::getline(in, discard);
}

// Reads the job, searches and writes the result file; the exit status.
int32_t search_job(std::ostream& con, std::istream& in, const FileNames& names) {
  const float start = float(fio::processor_seconds());
  // A result file that is the job file itself (mono.kup named as the job) would replace it.
  if (const fio::Status st = fio::check_run_files({fio::trim(names.job)}, {names.result}); !st.ok()) {
    put_line(con, " => " + st.message);
    return 1;
  }
  fio::AtomicFile result;
  if (!result.open(names.result).ok()) {
    const std::string reason = "The result file " + names.result + " cannot be created: " + result.status().message;
    put_line(con, " => " + reason);
    return 1;
  }
  Run run{con, in, result.stream(), names.job, names.result};
  K_Vector_Job job;
  if (Read_K_Vector_Search_Input(run, job) != 0) {
    put_line(con, " => Some error has been found ");
    return 1;
  }
  write_job_listing(run, job);
  K_Vector_Search(run, job);
  const float seconds = float(fio::processor_seconds()) - start;
  cpu_time_block(con, seconds);
  cpu_time_block(result.stream(), seconds);
  if (const fio::Status st = result.commit(); !st.ok()) {
    const std::string reason = "The result file " + names.result + " cannot be written: " + st.message;
    put_line(con, " => " + reason);
    return 1;
  }
  return 0;
}

int32_t K_Vector_Search_Main(std::span<const std::string> args, std::ostream& con, std::istream& in) {
  murv::reset_all();
  banner(con);
  const bool given = !args.empty() && fio::len_trim(args[0]) > 0;
  Run prompts{con, in, con, {}, {}};
  const FileNames names = given ? names_from_argument(args[0]) : names_from_console(prompts);
  const int32_t status = search_job(con, in, names);
  wait_for_enter(con, in);
  return status;
}

}  // namespace hoskarin
