// GSAS data files (Ins 12): one bank a pattern, taken in file order. A BANK line gives the
// channel count, the binning type, the coefficients of the abscissa and the data type; 80-column
// records of counts (STD), intensities with standard deviations (ESD) or time-of-flight
// triplets (ALT, at a constant step or in RALF binning) follow.
#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "refinement/data/kv_pattern_formats.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"
#include "runtime/list.h"

namespace kv {

namespace {

// Reads one bank of a GSAS file into the TXV, Y and VAR columns of a pattern. Read_Gsas_File finds
// and splits the BANK line, then hands it to the reader for its data type; these readers all fetch
// their records through read_points, which gets a callback naming the array elements of each
// point. Standard deviations are read into VAR and squared there in place, so the order of check
// and conversion counts. ESD and ALT banks are finally cut to the time-of-flight limits.
constexpr std::size_t Record_Width = 80;
constexpr int32_t Heading_Lines = 7;
constexpr float Tiny = 1.0e-5f;
constexpr float Tof_Divisor = 32.0f;

// dattyp keeps its default STD when the BANK line stops after the fourth coefficient.
struct BankLine {
  int32_t ibank = 0, nchan = 0, nrec = 0;
  std::string bintyp, dattyp = "STD";
  std::array<float, 4> coeffs{};
};

std::string record(std::string line) {
  if (line.size() > Record_Width) line.resize(Record_Width);
  return line;
}

// The bank line: the first line of a continued file, else the first of seven heading lines
// that begins with "BANK".
std::string find_bank_line(PatternRead& r) {
  std::string line;
  // A file kept open is read on from where it stands, so no heading is searched and the next line
  // is taken as the bank line.
  if (data().KEEPOPEN) {
    if (!r.in.next(line)) profile_read_error(int32_t(r.in.line_number()) + 1);
    return record(line);
  }
  r.listing << "\n => Heading of GSAS file:\n";
  for (int32_t i = 0; i < Heading_Lines && r.in.next(line); ++i) {
    line = record(line);
    r.listing << "    " << fio::trim_view(line) << '\n';
    if (line.starts_with("BANK")) return line;
  }
  Stop_Warning_Box(" => Error in the input GSAS-file: BANK not found!", 1);
  // There is no line to return here, so the throw leaves the function even if the call above comes
  // back.
  throw fio::ProgramStop("", 1);
}

BankLine decode_bank_line(PatternRead& r, std::string_view line) {
  std::vector<std::string_view> items;
  // The word BANK itself is cut off, so the bank number is item 0. "BANK 1 2000 200 CONST 1000 5 0
  // 0 ESD" gives nine items, with the coefficients in items 4 to 7 and ESD in item 8.
  const std::string_view rest = line.size() > 4 ? line.substr(4) : std::string_view();
  for (std::size_t i = 0; i < rest.size();) {
    const std::size_t b = rest.find_first_not_of(' ', i);
    if (b == std::string_view::npos) break;
    // The last item has no blank after it; find then returns npos and the end of the text is used.
    const std::size_t e = std::min(rest.find(' ', b), rest.size());
    items.push_back(rest.substr(b, e - b));
    i = e;
  }
  fio::write(r.listing, "(a,i2)", " => Number of items read in BANK line: ", int32_t(items.size()));
  if (items.size() < 8) Stop_Warning_Box(" => Error in the input GSAS-file: incomplete BANK line", 1);
  BankLine b;
  const int32_t line_no = int32_t(r.in.line_number());
  if (!fio::read_list(items[0], b.ibank).ok() || !fio::read_list(items[1], b.nchan).ok() ||
      !fio::read_list(items[2], b.nrec).ok())
    profile_read_error(line_no);
  b.bintyp = std::string(items[3].substr(0, 8));
  for (std::size_t k = 0; k < 4; ++k)
    if (!fio::read_list(items[4 + k], b.coeffs[k]).ok()) profile_read_error(line_no);
  if (items.size() >= 9) b.dattyp = std::string(items[8].substr(0, 8));
  fio::write(r.listing, "(a,3i5)", " -> IBANK,NCHAN,NREC: ", b.ibank, b.nchan, b.nrec);
  r.listing << " -> BINTYP          : " << b.bintyp << '\n';
  fio::write(r.listing, "(a,4f14.3)", " -> COEFFS          : ", b.coeffs[0], b.coeffs[1], b.coeffs[2], b.coeffs[3]);
  r.listing << " -> DATTYP          : " << b.dattyp << '\n';
  return b;
}

// Reads nchan points from records of per_record points in the layout fmt; add puts the
// targets of point i. A record that does not fit the layout (the next BANK line) is given
// back; a bank that ends before its nchan points, at the end of the file or at such a record,
// is cut short and refused, naming the line where it ends.
int32_t read_points(PatternRead& r, std::string_view fmt, int32_t nchan, int32_t per_record,
                    const std::function<void(fio::InTargets&, int32_t)>& add) {
  int32_t done = 0;
  std::string line;
  fio::InTargets t;
  while (done < nchan) {
    if (!r.in.next(line)) break;
    // The last record may be partly filled: 23 points at 10 a record are asked for as 10, 10 and
    // 3, so blank fields behind the last point are not read as data.
    const int32_t m = std::min(per_record, nchan - done);
    t.clear();
    for (int32_t i = done + 1; i <= done + m; ++i) add(t, i);
    // The view points into a temporary string, which lives until the call is over; it must not be
    // kept beyond this statement.
    if (!fio::read_items(std::string_view(record(line)), fmt, t).ok()) {
      r.in.backspace();
      break;
    }
    done += m;
  }
  if (done < nchan)
    refuse_data_value(r.n, r.in.line_number(),
                      "the bank ends after " + std::to_string(done) + " of its " + std::to_string(nchan) + " points");
  return done;
}

void set_constant_range(int32_t n, const BankLine& b, float divisor) {
  Pattern_Controls& c = pat(n);
  // Coefficients 1000 and 5 with divisor 100 and 2000 channels give Thmin 10, Step 0.05 and Thmax
  // 109.95.
  c.Thmin = b.coeffs[0] / divisor;
  c.Step = b.coeffs[1] / divisor;
  c.Thmax = c.Thmin + float(b.nchan - 1) * c.Step;
}

void read_std_bank(PatternRead& r, const BankLine& b, float divisor) {
  const int32_t n = r.n;
  Data_State& d = data();
  Refinement_Arrays& a = arrays();
  d.CONST_STEP(n) = 1;
  if (b.bintyp != "CONST") Stop_Warning_Box(" => Only BINTYP=CONST is allowed for standard data", 1);
  set_constant_range(n, b, divisor);
  int32_t npts = 0;
  // With a negative Job the records hold bare eight-column counts. The counter numbers are then
  // set to 1 over the column, so the variance loop below serves both layouts; otherwise each count
  // comes with its own counter number.
  if (pat(n).Job < 0) {
    npts = read_points(r, "(10f8.0)", b.nchan, 10, [&](fio::InTargets& t, int32_t i) { fio::add_target(t, a.Y(i, n)); });
    std::span<int32_t> iww = a.IWW.column(n).first(std::size_t(dims().MaxPOINT));
    std::fill(iww.begin(), iww.end(), 1);
  } else {
    npts = read_points(r, "(10(i2,f6.0))", b.nchan, 10, [&](fio::InTargets& t, int32_t i) {
      fio::add_target(t, a.IWW(i, n));
      fio::add_target(t, a.Y(i, n));
    });
  }
  check_too_few_points(n, npts);
  // Checked before the loop below replaces counts at or below 1e-5 with 1 and so hides what the
  // file held.
  check_observed(r, a.Y.column(n).first(std::size_t(npts)), Observed::count);
  d.NPTS(n) = npts;
  for (int32_t i = 1; i <= npts; ++i) {
    if (a.Y(i, n) <= Tiny) a.Y(i, n) = 1.0f;
    if (a.IWW(i, n) <= 0) a.IWW(i, n) = 1;
    // A count of 300 from 3 counters gets the variance 100.
    a.VAR(i, n) = a.Y(i, n) / float(a.IWW(i, n));
  }
  constant_step_abscissa(n);
  d.VAR_RATIO(n) = 1.0f;
}

void read_esd_bank(PatternRead& r, const BankLine& b, float divisor) {
  const int32_t n = r.n;
  Data_State& d = data();
  Refinement_Arrays& a = arrays();
  if (b.bintyp != "CONST") Stop_Warning_Box(" => Only BINTYP=CONST is allowed for ESD data", 1);
  set_constant_range(n, b, divisor);
  d.CONST_STEP(n) = 1;
  // The layout has ten fields but a point takes two, the intensity and its standard deviation,
  // hence five points a record.
  const int32_t npts = read_points(r, "(10f8.0)", b.nchan, 5, [&](fio::InTargets& t, int32_t i) {
    fio::add_target(t, a.Y(i, n));
    fio::add_target(t, a.VAR(i, n));
  });
  check_too_few_points(n, npts);
  check_observed(r, a.Y.column(n).first(std::size_t(npts)), Observed::count);
  // VAR still holds standard deviations at this stage; after the loop below it holds their
  // squares.
  check_observed(r, a.VAR.column(n).first(std::size_t(npts)), Observed::sigma);
  d.NPTS(n) = npts;
  float sum = 0.0f;
  for (int32_t i = 1; i <= npts; ++i) {
    a.VAR(i, n) *= a.VAR(i, n);
    // VAR_RATIO becomes the mean of variance over intensity: intensity 100 with deviation 20
    // contributes 400 / 100 = 4. The floor of 0.001 keeps zero or negative intensities from
    // dividing by zero or turning the sign.
    sum += a.VAR(i, n) / std::max(a.Y(i, n), 0.001f);
  }
  constant_step_abscissa(n);
  d.VAR_RATIO(n) = sum / float(npts);
}

void read_alt_bank(PatternRead& r, const BankLine& b) {
  const int32_t n = r.n;
  Data_State& d = data();
  Pattern_Controls& c = pat(n);
  Refinement_Arrays& a = arrays();
  const bool ralf = b.bintyp == "RALF";
  if (!ralf && b.bintyp != "CONST") Stop_Warning_Box(" => Only BINTYP=RALF or CONST is allowed for ALT data", 1);
  // The abscissa of either binning comes from the file, point by point, so no constant-step
  // abscissa is built here, unlike in the STD and ESD readers.
  d.CONST_STEP(n) = ralf ? 0 : 1;
  if (ralf) {
    r.listing << " => Input Data for format RALF are internally modified\n"
              << " => The format of the triplets TOF,Y,Sigma is read as\n"
              << "                FMT = 4(F8.0,F7.4,F5.4)\n"
              << "    The input TOF is divided by 32 and then \n"
              << "    Intensities and Standard deviations are trasformed as:\n"
              << "          Ycorr(i)=1000*Yread(i)/(TOF(i+1)-TOF(i))\n"
              << "          Scorr(i)=1000*Sread(i)/(TOF(i+1)-TOF(i))\n";
  }
  const int32_t m = read_points(r, "(4(f8.0,f7.4,f5.4))", b.nchan, 4, [&](fio::InTargets& t, int32_t i) {
    fio::add_target(t, a.TXV(i, n));
    fio::add_target(t, a.Y(i, n));
    fio::add_target(t, a.VAR(i, n));
  });
  // A RALF bank loses its last point below, so one point fewer is put to the test.
  check_too_few_points(n, ralf ? m - 1 : m);
  check_observed(r, a.TXV.column(n).first(std::size_t(m)), Observed::abscissa);
  check_observed(r, a.Y.column(n).first(std::size_t(m)), Observed::count);
  check_observed(r, a.VAR.column(n).first(std::size_t(m)), Observed::sigma);
  // Has to come before the RALF loop, which takes the channel widths from the divided times; 32000
  // in the file becomes 1000.
  for (int32_t i = 1; i <= m; ++i) a.TXV(i, n) /= Tof_Divisor;
  float sum = 0.0f;
  if (ralf) {
    // Counts a channel become intensities a microsecond: the last channel has no width.
    for (int32_t i = 1; i < m; ++i) {
      // Times 1000 and 1010 make a width of 10: a count of 5 becomes 500, a deviation of 0.2
      // becomes 20 and its variance 400. Only Y and VAR change in the loop, so the next width is
      // still taken from untouched times.
      const float delta = a.TXV(i + 1, n) - a.TXV(i, n);
      a.Y(i, n) = 1000.0f * a.Y(i, n) / delta;
      const float s = 1000.0f * a.VAR(i, n) / delta;
      a.VAR(i, n) = s * s;
      sum += a.VAR(i, n) / std::max(a.Y(i, n), 0.001f);
    }
    d.VAR_RATIO(n) = sum / float(m);
    // The last triplet only closes the channel before it and is not kept as a point, so Thmax is
    // the time of point m - 1.
    d.NPTS(n) = m - 1;
    c.Thmin = b.coeffs[0] / Tof_Divisor;
    c.Step = b.coeffs[1] / Tof_Divisor;
    c.Thmax = a.TXV(m - 1, n);
  } else {
    for (int32_t i = 1; i <= m; ++i) {
      a.VAR(i, n) *= a.VAR(i, n);
      sum += a.VAR(i, n) / std::max(a.Y(i, n), 0.001f);
    }
    d.VAR_RATIO(n) = sum / float(m);
    d.NPTS(n) = m;
    c.Thmin = b.coeffs[0];
    c.Step = b.coeffs[1];
    c.Thmax = a.TXV(m, n);
  }
}

// Points outside the resolution file's time-of-flight range are removed.
void tof_range_cut(int32_t n) {
  Data_State& d = data();
  // Both limits must exceed 1 for the cut to apply; otherwise the pattern stays whole.
  if (!(d.Tof_Min(n) > 1.0f && d.Tof_Max(n) > 1.0f)) return;
  Refinement_Arrays& a = arrays();
  int32_t k = 0;
  for (int32_t i = 1; i <= d.NPTS(n); ++i) {
    if (a.TXV(i, n) < d.Tof_Min(n)) continue;
    // Stopping at the first point beyond the maximum relies on ascending times. Kept points move
    // down in place, and as k never exceeds i no unread point is overwritten.
    if (a.TXV(i, n) > d.Tof_Max(n)) break;
    ++k;
    a.TXV(k, n) = a.TXV(i, n);
    a.Y(k, n) = a.Y(i, n);
    a.VAR(k, n) = a.VAR(i, n);
  }
  // The count is tested before TXV(k, n) is used, as k is 0 when no point lies in the range.
  check_too_few_points(n, k);
  d.NPTS(n) = k;
  pat(n).Thmin = a.TXV(1, n);
  pat(n).Thmax = a.TXV(k, n);
}

}  // namespace

void Read_Gsas_File(PatternRead& r) {
  const int32_t n = r.n;
  const std::string line = find_bank_line(r);
  const BankLine b = decode_bank_line(r, line);
  if (b.dattyp != "STD" && b.dattyp != "ESD" && b.dattyp != "ALT")
    Stop_Warning_Box(" => Only DATTYP=STD, ESD or ALT can be read", 1);
  // Tested before any record is read, because the readers write directly into the arrays up to
  // channel nchan.
  check_point_limit(b.nchan);
  data().NPTS(n) = b.nchan;
  // For a Job of 0 or more the coefficients are a hundred times the abscissa unit. The divisor
  // goes to the STD and ESD readers only; the ALT reader scales by itself.
  const float divisor = pat(n).Job >= 0 ? 100.0f : 1.0f;
  // An STD bank returns here and so never reaches the range cut below.
  if (b.dattyp == "STD") return read_std_bank(r, b, divisor);
  if (b.dattyp == "ESD") read_esd_bank(r, b, divisor);
  else read_alt_bank(r, b);
  tof_range_cut(n);
}

}  // namespace kv
