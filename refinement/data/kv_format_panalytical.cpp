// The PANalytical and Philips data files of Ins 13, chosen by extension: JCP (a JCAMP-DX style
// text), UDF, the Xcelerator csv file and XRDML (an XML text). The wavelengths they carry are
// only listed; the pattern's own stay.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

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

// Reads one pattern from any of four diffractometer file layouts into the shared pattern arrays.
// Each reader walks its header by keyword or tag, puts range, step and point count into the
// pattern's controls and data state, and then fills the Y column. The count has to be in NPTS
// before counts_as_variances runs, because that step takes its range from there. The JCP and csv
// readers store abscissas in TXV themselves, while the UDF and XRDML readers finish with
// constant_step_abscissa. A header that breaks off before its points ends in interrupted.
constexpr std::size_t Line_Width = 132;
constexpr float Tiny = 1.0e-5f;

// Callers rely on this not returning: they go on to use the record without a further test.
[[noreturn]] void interrupted(std::string_view message) {
  Write_Message_Line(message);
  Stop_Interrupted();
}

// The next record cut to 132 characters; false at the end of the file.
bool next_record(PatternRead& r, std::string& line) {
  if (!r.in.next(line)) return false;
  // A longer record loses its tail here, so long lists of numbers have to be read straight from
  // r.in, as the XRDML reader does.
  if (line.size() > Line_Width) line.resize(Line_Width);
  return true;
}

// Columns first .. last (1-based) of a record, empty when the record is shorter.
std::string_view cols(std::string_view s, std::size_t first, std::size_t last = std::string_view::npos) {
  // Refusing first < 1 keeps first - 1 from wrapping around in unsigned arithmetic. A last column
  // past the end needs no test, as substr stops at the end of the text.
  if (first < 1 || s.size() < first || (last != std::string_view::npos && last < first)) return {};
  return s.substr(first - 1, last == std::string_view::npos ? std::string_view::npos : last - first + 1);
}

// Columns first .. lt - cut of a record, lt its last non-blank column.
std::string_view value_text(std::string_view s, std::size_t first, std::size_t cut = 0) {
  const std::size_t lt = fio::len_trim(s);
  // Comparing lt with cut + first avoids an unsigned wrap when the record is short. For
  // "ScanStepSize,0.020,/" with first 14 and cut 2, lt is 20 and columns 14 to 18 give 0.020.
  return lt < cut + first ? std::string_view() : cols(s, first, lt - cut);
}

// A header value in free format; one that cannot be read leaves the target as it was.
template <class T>
void read_value(std::string_view text, T& target) {
  // The read goes into a local, so a read that fails part way cannot reach the target.
  T v{};
  if (fio::read_list(text, v).ok()) target = v;
}

void listed(PatternRead& r, std::string_view label, float v) { fio::write(r.listing, "(a,f10.5)", label, v); }

// VAR is the count, or 1 for a count at or below 1e-5; the counts (and abscissas, where the
// file gives them) are checked first.
void counts_as_variances(PatternRead& r, bool abscissas = false) {
  const int32_t n = r.n;
  Refinement_Arrays& a = arrays();
  // A negative NPTS would become a huge unsigned length, so it is taken as zero.
  const std::size_t m = std::size_t(std::max(data().NPTS(n), 0));
  if (abscissas) check_observed(r, a.TXV.column(n).first(m), Observed::abscissa);
  check_observed(r, a.Y.column(n).first(m), Observed::count);
  for (int32_t i = 1; i <= data().NPTS(n); ++i) a.VAR(i, n) = a.Y(i, n) > Tiny ? a.Y(i, n) : 1.0f;
}

}  // namespace

// Starts at one and adds one for each step from a blank to a non-blank, so "12 7  30" gives 3. The
// text must begin with a non-blank: a leading blank adds one word too many, and an empty text
// still gives 1. Only the space character separates words, so tabs and line ends have to be
// replaced beforehand.
int32_t Count_Line_Words(std::string_view text) {
  const std::size_t lt = fio::len_trim(text);
  int32_t count = 1;
  for (std::size_t j = 1; j < lt; ++j)
    if (text[j] != ' ' && text[j - 1] == ' ') ++count;
  return count;
}

void Count_Line_Words(std::string_view text, int32_t& count) { count = Count_Line_Words(text); }

// Handles header records and points in one loop: the XYDATA record starts an inner loop that
// consumes the point records, after which the outer loop goes on to the END record. NPOINTS and
// DELTAX must come before XYDATA, since the points use the count and step as they stand at that
// moment.
void Read_Jcp_File(PatternRead& r) {
  const int32_t n = r.n;
  Data_State& d = data();
  Pattern_Controls& c = pat(n);
  Refinement_Arrays& a = arrays();
  r.listing << "\n => Reading a profile DATA file in format: PANalytical-JCP\n";
  d.CONST_STEP(n) = 0;
  // NPTS(n) can hold a value from before this read, so a flag records whether this file has given
  // a count.
  bool announced = false;
  std::string line;
  for (;;) {
    if (!next_record(r, line)) interrupted(" Error reading a profile JCP-DATA file: end of file!");
    const std::string_view s = line;
    if (s.starts_with("## END=")) break;
    if (s.starts_with("## TITLE=")) {
      r.listing << " -> Title: " << fio::trim_view(cols(s, 10, 132)) << '\n';
    } else if (s.starts_with("##$WAVELENGTH ALPHA1=")) {
      float w = 0;
      read_value(value_text(s, 22), w);
      listed(r, " -> K-Alpha1 wavelength: ", w);
    } else if (s.starts_with("##$WAVELENGTH ALPHA2=")) {
      float w = 0;
      read_value(value_text(s, 22), w);
      listed(r, " -> K-Alpha2 wavelength: ", w);
    } else if (s.starts_with("##$INTENSITY RATIO ALPHA2/ALPHA1=")) {
      float w = 0;
      read_value(value_text(s, 34), w);
      listed(r, " -> Ratio K-Alpha2/K-Alpha1: ", w);
    } else if (s.starts_with("## FIRSTX=")) {
      read_value(value_text(s, 11), c.Thmin);
      listed(r, " -> Initial angle: ", c.Thmin);
    } else if (s.starts_with("## LASTX=")) {
      read_value(value_text(s, 10), c.Thmax);
      listed(r, " -> Final   angle: ", c.Thmax);
    } else if (s.starts_with("## DELTAX=")) {
      read_value(value_text(s, 11), c.Step);
      fio::write(r.listing, "(a,f10.6)", " -> Scan step size: ", c.Step);
    } else if (s.starts_with("## NPOINTS=")) {
      // The present count is the starting value, and the limit is tested before the new one is
      // stored, because NPTS later bounds the writes into the arrays.
      int32_t npts = d.NPTS(n);
      read_value(value_text(s, 12), npts);
      check_point_limit(npts);
      d.NPTS(n) = npts;
      announced = true;
      fio::write(r.listing, "(a,i5)", " -> No. of points: ", npts);
    } else if (s.starts_with("## XYDATA= X++<Y..Y>")) {
      if (!announced || d.NPTS(n) < 1) Stop_Warning_Box(" Error reading a profile JCP-DATA file: ## NPOINTS= missing", 1);
      // Records of an abscissa and five counts; every announced point is kept.
      const int32_t npts = d.NPTS(n);
      // Each record fills up to five points. With 12 points j takes the values 1, 6 and 11, and
      // the last record supplies only two.
      for (int32_t j = 1; j <= npts; j += 5) {
        if (!next_record(r, line)) interrupted(" Error reading a profile JCP-DATA file: end of file!");
        // The abscissa and counts start from what the arrays hold, so an item that the read leaves
        // untouched is written back unchanged.
        float x = a.TXV(j, n);
        std::array<float, 5> y{};
        for (int32_t k = 0; k < 5 && j + k <= npts; ++k) y[std::size_t(k)] = a.Y(j + k, n);
        (void)fio::read(std::string_view(line), "(f9.3,1x,5f11.3)", x, y);
        for (int32_t k = 0; k < 5 && j + k <= npts; ++k) {
          // Only the first abscissa of a record comes from the file. With x = 10.00 and a step of
          // 0.02 the five points lie at 10.00, 10.02, 10.04, 10.06 and 10.08, and the next record
          // starts afresh, so rounding does not build up along the pattern.
          a.TXV(j + k, n) = x + float(k) * c.Step;
          a.Y(j + k, n) = y[std::size_t(k)];
        }
      }
    }
  }
  counts_as_variances(r, true);
}

// Takes the header up to "RawScan", derives the number of points from range and step, and then
// reads the counts in records of eight. The file supplies no abscissas, so the range and step must
// be settled before the points are read.
void Read_Udf_File(PatternRead& r) {
  const int32_t n = r.n;
  Data_State& d = data();
  Pattern_Controls& c = pat(n);
  Refinement_Arrays& a = arrays();
  r.listing << "\n => Reading a profile DATA file in format: PANalytical-UDF\n";
  d.CONST_STEP(n) = 1;
  std::string line;
  for (;;) {
    if (!next_record(r, line)) interrupted(" Error reading a profile UDF-DATA file: end of file!");
    const std::string_view s = line;
    if (s.starts_with("RawScan")) break;
    if (s.starts_with("SampleIdent,")) {
      r.listing << " -> Sample Identification: " << fio::trim_view(cols(s, 13, 132)) << '\n';
    } else if (s.starts_with("LabdaAlpha1,")) {
      float w = 0;
      read_value(value_text(s, 23, 2), w);
      listed(r, " -> K-Alpha1 wavelength: ", w);
    } else if (s.starts_with("LabdaAlpha2,")) {
      float w = 0;
      read_value(value_text(s, 23, 2), w);
      listed(r, " -> K-Alpha2 wavelength: ", w);
    } else if (s.starts_with("RatioAlpha21,")) {
      float w = 0;
      read_value(value_text(s, 14, 2), w);
      listed(r, " -> Ratio K-Alpha2/K-Alpha1: ", w);
    } else if (s.starts_with("DataAngleRange,")) {
      const std::string_view t = value_text(s, 16, 2);
      // The first comma separates the two limits, and each is read on its own, so an unreadable
      // one does not disturb the other. Without a comma both limits keep their earlier values.
      const std::size_t k = t.find(',');
      if (k != std::string_view::npos) {
        read_value(t.substr(0, k), c.Thmin);
        read_value(fio::trim_view(t.substr(k + 1)), c.Thmax);
      }
      fio::write(r.listing, "(a,2f10.5)", " -> Data angle range: ", c.Thmin, c.Thmax);
    } else if (s.starts_with("ScanStepSize,")) {
      read_value(value_text(s, 14, 2), c.Step);
      fio::write(r.listing, "(a,f10.6)", " -> Scan step size: ", c.Step);
    }
  }
  // The count comes from the header as it stands at "RawScan", whatever the order of its keys.
  const int32_t npts = scan_point_count(c.Thmin, c.Step, c.Thmax, 1.2f);
  fio::write(r.listing, "(a,i5)", " -> No. of points: ", npts);
  // The limit has to be tested before the Y column is cut into pieces of eight, as those pieces
  // are placed by this count.
  check_point_limit(npts);
  check_too_few_points(n, npts);
  d.NPTS(n) = npts;
  // For 1003 points full is 125 and rest is 3: 125 records fill points 1 to 1000 and one short
  // record the last three.
  const int32_t full = npts / 8, rest = npts - 8 * full;
  for (int32_t k = 0; k < full; ++k) {
    if (!r.in.next(line)) interrupted(" Error reading a profile UDF-DATA file: end of file!");
    (void)fio::read(std::string_view(line), "(8(f8.0,1x))", a.Y.column(n).subspan(std::size_t(8 * k), 8));
  }
  // When the count is a multiple of eight there is no short record, and asking for one could run
  // past the end of the file. The format is built for the exact remainder, for example
  // "(3(f8.0,tr1))".
  if (rest > 0) {
    if (!r.in.next(line)) interrupted(" Error reading a profile UDF-DATA file: end of file!");
    const std::string fmt = "(" + std::to_string(rest) + "(f8.0,tr1))";
    if (!fio::read(std::string_view(line), fmt, a.Y.column(n).subspan(std::size_t(8 * full), std::size_t(rest))).ok())
      profile_read_error(int32_t(r.in.line_number()));
  }
  counts_as_variances(r);
  constant_step_abscissa(n);
}

// Reads keyword lines up to "[Scan points]", skips the column heading and then takes one point a
// line. The announced count only limits the loop; k, the number of points really stored, is what
// ends up in NPTS.
void Read_Csv_File(PatternRead& r) {
  const int32_t n = r.n;
  Data_State& d = data();
  Pattern_Controls& c = pat(n);
  Refinement_Arrays& a = arrays();
  r.listing << "\n => Reading a profile DATA file in format: Philips_Xcelerator (csv)\n";
  d.CONST_STEP(n) = 0;
  std::string line;
  for (;;) {
    if (!next_record(r, line)) interrupted(" Error reading a profile CSV-DATA file: end of file!");
    const std::string_view s = line;
    if (s.starts_with("[Scan points]")) break;
    if (s.starts_with("Title 1")) {
      r.listing << " -> Title of data file: " << fio::trim_view(cols(s, 8, 132)) << '\n';
    } else if (s.starts_with("K-Alpha1 wavelength")) {
      float w = 0;
      read_value(value_text(s, 21), w);
      listed(r, " -> K-Alpha1 wavelength: ", w);
    } else if (s.starts_with("K-Alpha2 wavelength")) {
      float w = 0;
      read_value(value_text(s, 21), w);
      listed(r, " -> K-Alpha2 wavelength: ", w);
    } else if (s.starts_with("Ratio K-Alpha2/K-Alpha1")) {
      float w = 0;
      read_value(value_text(s, 25), w);
      listed(r, " -> Ratio K-Alpha2/K-Alpha1: ", w);
    } else if (s.starts_with("Data angle range")) {
      float lo = 0, hi = 0;
      // Unlike the other header values, an unreadable range stops the run. Both limits go through
      // locals, so the controls change only when both have been read.
      if (!fio::read_list(value_text(s, 18), lo, hi).ok()) profile_read_error(int32_t(r.in.line_number()));
      c.Thmin = lo;
      c.Thmax = hi;
      fio::write(r.listing, "(a,2f10.5)", " -> Data angle range: ", c.Thmin, c.Thmax);
    } else if (s.starts_with("Scan step size")) {
      read_value(value_text(s, 16), c.Step);
      fio::write(r.listing, "(a,f10.6)", " -> Scan step size: ", c.Step);
    } else if (s.starts_with("No. of points")) {
      int32_t npts = d.NPTS(n);
      read_value(value_text(s, 15), npts);
      check_point_limit(npts);
      d.NPTS(n) = npts;
      fio::write(r.listing, "(a,i5)", " -> No. of points: ", npts);
    }
  }
  // The column heading of the points, then at most the announced count of points; a list
  // that ends early (a file cut short) is refused.
  int32_t k = 0;
  // When the file ends before the column heading, k stays 0 and the case is left to
  // check_too_few_points below.
  if (next_record(r, line)) {
    const int32_t announced = d.NPTS(n);
    // The count is tested before the record is fetched, so nothing after the last announced point
    // is consumed.
    while (k < announced && next_record(r, line)) {
      const std::size_t comma = line.find(',');
      float x = 0, y = 0;
      // A line with a comma is split there and each side read by itself, so "10.02,153" gives x =
      // 10.02 and y = 153; a line without one is read as two values in free format.
      const bool ok = comma == std::string::npos
                          ? fio::read_list(line, x, y).ok()
                          : fio::read_list(std::string_view(line).substr(0, comma), x).ok() &&
                                fio::read_list(std::string_view(line).substr(comma + 1), y).ok();
      // An unreadable line ends the list like an end of file does, and the comparison of k with
      // the announced count then refuses the data.
      if (!ok) break;
      ++k;
      a.TXV(k, n) = x;
      a.Y(k, n) = y;
      // The check receives only the index, so the point has to be stored before the call.
      check_point_abscissa(r, k, r.in.line_number());
    }
    if (k < announced)
      refuse_data_value(n, r.in.line_number(),
                        "the points end after " + std::to_string(k) + " of the " + std::to_string(announced) +
                            " announced (No. of points)");
  }
  check_too_few_points(n, k);
  d.NPTS(n) = k;
  counts_as_variances(r, true);
}

namespace {

// The search for the start and end positions begins after this exact tag, so positions listed
// earlier for another axis are passed over.
constexpr std::string_view Positions_Tag = "<positions axis=\"2Theta\" unit=\"deg\">";

// Records up to the first that contains tag; the record, or false at the end of the file.
bool find_tag(PatternRead& r, std::string_view tag, std::string& line) {
  // Each call goes on from the record after the last one read, so successive tags are sought in
  // file order and on separate records. On success line still holds the matching record for the
  // caller.
  while (r.in.next(line))
    if (line.find(tag) != std::string::npos) return true;
  return false;
}

// The number between open and close on the record (which holds open).
float tag_value(PatternRead& r, std::string_view line, std::string_view open, std::string_view close) {
  // The caller must have found open on this record already, as the result of find is used
  // untested. For "<startPosition>5.0</startPosition>" b is 15 and e is 18, leaving "5.0"; a
  // closing tag on another record counts as a read error.
  const std::size_t b = line.find(open) + open.size();
  const std::size_t e = line.find(close, b);
  float v = 0;
  if (e == std::string_view::npos || !fio::read_list(line.substr(b, e - b), v).ok())
    profile_read_error(int32_t(r.in.line_number()));
  return v;
}

}  // namespace

// Finds the 2Theta range first and the intensities after it, gathers the intensities into one
// string, and counts its words to learn the number of points. The step is then derived from range
// and count instead of being read from the file.
void Read_Xrdml_File(PatternRead& r) {
  const int32_t n = r.n;
  Data_State& d = data();
  Pattern_Controls& c = pat(n);
  std::string line;
  const std::string_view xrdml = " Error reading a profile XRDML-DATA file: ";
  if (!find_tag(r, Positions_Tag, line)) interrupted(std::string(xrdml) + "end of file!");
  if (!find_tag(r, "<startPosition>", line)) interrupted(std::string(xrdml) + "<startPosition> string not found!");
  c.Thmin = tag_value(r, line, "<startPosition>", "</startPosition>");
  if (!find_tag(r, "<endPosition>", line)) interrupted(std::string(xrdml) + "<endPosition> string not found!");
  c.Thmax = tag_value(r, line, "<endPosition>", "</endPosition>");
  // The intensities, under either tag, from the opening to the closing tag over any number of
  // records.
  std::string_view open, close;
  // Whichever opening tag comes first decides the closing tag to look for, so the two are set
  // together.
  for (;;) {
    if (!r.in.next(line)) interrupted(std::string(xrdml) + "<intensities unit=\"counts\"> string not found!");
    if (line.find("<intensities unit=\"counts\">") != std::string::npos) {
      open = "<intensities unit=\"counts\">";
      close = "</intensities>";
      break;
    }
    if (line.find("<counts unit=\"counts\">") != std::string::npos) {
      open = "<counts unit=\"counts\">";
      close = "</counts>";
      break;
    }
  }
  std::string text = line.substr(line.find(open) + open.size());
  // The test comes before the read, so a list that closes on its opening record needs no further
  // record.
  while (text.find(close) == std::string::npos) {
    if (!r.in.next(line)) interrupted(std::string(xrdml) + "error reading the intensities");
    // The blank keeps numbers of neighbouring records apart: "12 7" followed by "30" must not
    // become "12 730".
    text += ' ';
    text += line;
  }
  text.resize(text.find(close));
  // Count_Line_Words separates words at spaces only, so other white space is turned into spaces
  // before leading blanks are sought and words counted.
  std::replace_if(text.begin(), text.end(), [](char ch) { return ch == '\t' || ch == '\r' || ch == '\n'; }, ' ');
  const std::size_t lead = text.find_first_not_of(' ');
  if (lead == std::string::npos) interrupted(std::string(xrdml) + "error reading the intensities");
  // This is a view into text, which must stay unchanged until the counts have been read. Starting
  // at the first non-blank meets the precondition of Count_Line_Words.
  const std::string_view values = std::string_view(text).substr(lead);
  const int32_t npts = Count_Line_Words(values);
  check_point_limit(npts);
  check_too_few_points(n, npts);
  d.NPTS(n) = npts;
  // N points span N - 1 steps: a range from 5 to 65 with 3001 points gives 60 / 3000 = 0.02.
  c.Step = (c.Thmax - c.Thmin) / float(npts - 1);
  if (!fio::read_list(values, arrays().Y.column(n).first(std::size_t(npts))).ok())
    interrupted(std::string(xrdml) + "error reading the intensities");
  counts_as_variances(r);
  constant_step_abscissa(n);
}

}  // namespace kv
