// Readers of X-ray exchange layouts: Socabim UXD, and the CSV, UDF, JCP and XRDML exports.
#include <array>
#include <string>
#include <vector>

#include "murvlib/murv_pattern_files.h"
#include "murvlib/murv_string_utilities.h"  // getword
#include "murvlib/pattern_files/murv_pattern_files_detail.h"

namespace murv {

using namespace pattern_detail;

namespace {

// ---- Socabim UXD -------------------------------------------------------------------------

inline constexpr std::string_view msg_uxd_mode = " Error on Socabim UXD Intensity file, check your mode parameter!";
// Used from the search for the data lines onward; failures up to the data keyword and the line
// after it report the mode message instead.
inline constexpr std::string_view msg_uxd_instr = " Error on Socabim UXD Intensity file, check your instr parameter!";

// The theta modes have an angle in front of each data line, which is read and dropped. none means
// that no data keyword has been met yet. The split between counts and cps decides how the
// variances are formed.
enum class UxdMode { none, counts, cps, theta_counts, theta_cps };

struct Uxd_Reader_State {
  UxdMode mode = UxdMode::none;
  // Stays at 1 when the header gives no step time, so that cps intensities then serve as their own
  // variances.
  float step_time = 1.0f;
  bool theta() const { return mode == UxdMode::theta_counts || mode == UxdMode::theta_cps; }
  bool counts() const { return mode == UxdMode::counts || mode == UxdMode::theta_counts; }
};

// The number after the first "=" of a keyword line; unchanged when blank or unreadable.
template <class T>
void uxd_value(std::string_view line, T& v) {
  const std::size_t p = line.find('=');
  if (p == std::string_view::npos || blank(line.substr(p + 1))) return;
  // The number is read into a copy, so a failed read cannot leave v half changed and the earlier
  // value stands.
  T r = v;
  if (fio::read_list(line.substr(p + 1), r).ok()) v = r;
}

// One header line: a data keyword ends the header (true).
bool uxd_keyword(std::string_view line, Diffraction_Pattern& pat, Uxd_Reader_State& u) {
  // The order of the tests matters: "_2THETA" is also the beginning of "_2THETACOUNTS" and
  // "_2THETACPS", so the two data keywords have to be tried first. Otherwise they would be taken
  // for a start angle and the header would never end.
  if (starts(line, "_COUNTS")) u.mode = UxdMode::counts;
  else if (starts(line, "_CPS")) u.mode = UxdMode::cps;
  else if (starts(line, "_2THETACOUNTS")) u.mode = UxdMode::theta_counts;
  else if (starts(line, "_2THETACPS")) u.mode = UxdMode::theta_cps;
  else if (starts(line, "_2THETA") || starts(line, "_START")) uxd_value(line, pat.xmin);
  else if (starts(line, "_STEPSIZE")) uxd_value(line, pat.step);
  else if (starts(line, "_STEPTIME")) uxd_value(line, u.step_time);
  else if (starts(line, "_STEPCOUNT")) uxd_value(line, pat.npts);
  else if (starts(line, "_WL1")) uxd_value(line, pat.lambda1);
  else if (starts(line, "_WL2")) uxd_value(line, pat.lambda2);
  else if (starts(line, "_WLRATIO")) uxd_value(line, pat.ratio);
  return u.mode != UxdMode::none;
}

// Header lines up to the data keyword, the lines the keyword's layout skips, and the count.
bool uxd_header(fio::LineReader& in, Diffraction_Pattern& pat, Uxd_Reader_State& u, std::string& line) {
  // Keeps reading until uxd_keyword recognises a data keyword; the settings met on the way are
  // stored as a side effect. A file that ends first has no known mode and is refused.
  do {
    if (!next_line(in, line, 132)) return fail(msg_uxd_mode), false;
  } while (blank(line) || !uxd_keyword(line, pat, u));
  // On return, line holds the last header line, not data: uxd_data reads on from the line after
  // it.
  if (contains(line, "=") && !next_line(in, line, 132)) return fail(msg_uxd_mode), false;
  if (pat.npts <= 0) {
    if (pat.step <= 1.0e-6f) return fail(msg_points), false;
    int32_t n = 0;
    // Without a step count the arrays are sized for a scan up to 160 degrees: a start of 10 and a
    // step of 0.02 give 150 / 0.02 + 1 = 7501 points. This is only a capacity, and uxd_finish
    // replaces it by the number actually read.
    if (!nearest_count_from((160.0f - pat.xmin) / pat.step + 1.0f, n) || n < 1) return fail(msg_points), false;
    pat.npts = n;
  }
  if (pat.npts > max_pattern_points) return fail(msg_points), false;
  while (blank(line))
    if (!next_line(in, line, 132)) return fail(msg_uxd_instr), false;
  if (u.mode != UxdMode::cps && contains(line, "="))
    do {
      if (!next_line(in, line, 132)) return fail(msg_uxd_instr), false;
    } while (blank(line));
  return true;
}

// The separator of the data lines (TAB, ";" or ","), or ' ' for blank-separated words.
char uxd_separator(std::string_view line) {
  // The order sets the precedence: a line holding both ";" and "," is split at the ";".
  for (char c : {'\t', ';', ','})
    if (contains(line, std::string_view(&c, 1))) return c;
  return ' ';
}

// Stores one intensity; false (with the error) when the arrays are full.
bool uxd_store(Diffraction_Pattern& pat, int32_t& k, float v) {
  // k is the number stored so far, so the next value goes to the 1-based position k + 1. More
  // intensities than the header announced are an error rather than being dropped.
  if (k >= int32_t(pat.y.size())) return fail(msg_uxd_instr), false;
  pat.y(++k) = v;
  return true;
}

// data_end is the normal way to meet text after the numbers and keeps what was read; failed means
// the error has been set and the read must stop.
enum class LineEnd { more, data_end, failed };

// All words are converted before the first is stored, so a line with a word that is no number ends
// the data without leaving part of itself in y.
LineEnd uxd_words_line(std::string_view line, Diffraction_Pattern& pat, const Uxd_Reader_State& u, int32_t& k) {
  std::array<fio::FStr<20>, 30> w;
  int32_t n = 0;
  getword(line, w, n);
  if (n < 1) return fail(msg_uxd_instr), LineEnd::failed;
  std::vector<float> v(std::size_t(n), 0.0f);
  for (int32_t i = 0; i < n; ++i)
    if (!fio::read_list(w[std::size_t(i)].view(), v[std::size_t(i)]).ok()) return LineEnd::data_end;
  // In the theta modes the first word is the angle and is passed over; the words after it are
  // intensities.
  for (int32_t i = u.theta() ? 1 : 0; i < n; ++i)
    if (!uxd_store(pat, k, v[std::size_t(i)])) return LineEnd::failed;
  return LineEnd::more;
}

// Works field by field and stores as it goes, so the numbers in front of an unreadable field are
// kept, unlike in uxd_words_line. In a theta mode "10.00;120" stores only 120.
LineEnd uxd_separated_line(std::string_view line, char sep, Diffraction_Pattern& pat, const Uxd_Reader_State& u, int32_t& k) {
  std::size_t p = 0;
  bool first = true;
  for (;;) {
    const std::size_t q = line.find(sep, p);
    const std::string_view field = line.substr(p, q == std::string_view::npos ? std::string_view::npos : q - p);
    float v = 0.0f;
    // The angle field is converted too, although it is not stored, so that a line of text is
    // recognised by its first field.
    if (!fio::read_list(field, v).ok()) return LineEnd::data_end;
    if (!(first && u.theta()) && !uxd_store(pat, k, v)) return LineEnd::failed;
    first = false;
    if (q == std::string_view::npos) return LineEnd::more;
    p = q + 1;
  }
}

// The data block: k intensities, up to the end of the file or the first field that is no number.
bool uxd_data(fio::LineReader& in, Diffraction_Pattern& pat, const Uxd_Reader_State& u, int32_t& k) {
  std::string line;
  do {
    if (!next_line(in, line, 132)) return fail(msg_uxd_instr), false;
  } while (blank(line));
  // The first line that is not blank fixes the separator for the whole block and is also left in
  // the shared module state. That line is data, so the reader steps back to deliver it again in
  // the loop below.
  const char sep = uxd_separator(line);
  pattern_files_state.socabim_separator = sep;
  in.backspace();
  k = 0;
  while (next_line(in, line, 132)) {
    if (blank(line)) continue;
    const LineEnd e = sep == ' ' ? uxd_words_line(line, pat, u, k) : uxd_separated_line(line, sep, pat, u, k);
    if (e == LineEnd::failed) return false;
    if (e == LineEnd::data_end) break;
  }
  return true;
}

// Settles the pattern for the k intensities really read, which may be fewer than the header
// announced. npts and xmax are set first because the steps after them work on the final range.
void uxd_finish(Diffraction_Pattern& pat, const Uxd_Reader_State& u, int32_t k) {
  pat.npts = k;
  pat.xmax = pat.xmin + float(pat.npts - 1) * pat.step;
  const float t = u.step_time > 0.0f ? u.step_time : 1.0f;
  // Counts are their own variance. A rate y over t seconds comes from y * t counts, so its
  // variance is y * t / t^2 = y / t: 50 cps over 2 s is 100 counts, a deviation of 10 counts or 5
  // cps, and a variance of 25. A step time that is not positive counts as 1.
  for (int32_t i = 1; i <= pat.npts; ++i) pat.sigma(i) = u.counts() ? pat.y(i) : pat.y(i) / t;
  // A variance of zero would give a point infinite weight, so tiny and negative ones become 1. The
  // loop covers the whole array, including cells beyond npts.
  for (auto& s : pat.sigma.flat())
    if (s <= 1.0e-5f) s = 1.0f;
  set_constant_x(pat);
  finish_points(pat);
}

// ---- CSV ---------------------------------------------------------------------------------

inline constexpr std::string_view msg_csv = " Error reading a profile CSV-DATA file: end of file";

template <class... T>
void value_from(std::string_view text, T&... v) {
  // All or nothing: if one number of the list cannot be read, every target returns to its earlier
  // value. An angle range with a bad end thus does not change xmin alone.
  std::tuple<T...> keep(v...);
  if (!fio::read_list(text, v...).ok()) std::tie(v...) = keep;
}

// Collects the settings up to "[Scan points]" in whatever order they come. A value that cannot be
// read keeps the previous one, but the number of points must end up positive and within the limit,
// since it sizes the arrays.
bool csv_header(fio::LineReader& in, Diffraction_Pattern& pat) {
  std::string line;
  for (;;) {
    if (!next_line(in, line, 180)) return fail(msg_csv), false;
    const std::size_t n = fio::len_trim(line);
    if (starts(line, "[Scan points]")) break;
    // The numbers are taken from one separator past the keyword: "Scan step size" has 14
    // characters, so its value starts at column 16.
    if (starts(line, "Title 1")) pat.title = cols(line, 8);
    else if (starts(line, "K-Alpha1 wavelength")) value_from(cols(line, 21, n), pat.lambda1);
    else if (starts(line, "K-Alpha2 wavelength")) value_from(cols(line, 21, n), pat.lambda2);
    else if (starts(line, "Ratio K-Alpha2/K-Alpha1")) value_from(cols(line, 25, n), pat.ratio);
    else if (starts(line, "Data angle range")) value_from(cols(line, 18, n), pat.xmin, pat.xmax);
    else if (starts(line, "Scan step size")) value_from(cols(line, 16, n), pat.step);
    else if (starts(line, "No. of points")) value_from(cols(line, 15, n), pat.npts);
  }
  // The line after the section mark is passed over; the points start on the next one.
  if (!in.next(line)) return fail(msg_csv), false;
  if (pat.npts < 1) return fail(" Error in (Csv)Intensity file, Number of points negative or zero!"), false;
  if (pat.npts > max_pattern_points) return fail(msg_points), false;
  return true;
}

// Angle and intensity lines; npts becomes the number read.
bool csv_points(fio::LineReader& in, Diffraction_Pattern& pat) {
  std::string line;
  int32_t k = 0;
  // Reading stops at the announced count, at the end of the file or at the first line that is not
  // two numbers. A short file is accepted with what it holds: 1000 announced and 998 read gives
  // npts = 998. Only an empty block is an error.
  while (k < pat.npts && next_line(in, line, 180)) {
    float x = 0.0f, y = 0.0f;
    const std::size_t c = line.find(',');
    // With a comma the line is split at the first one, and each side must give a number; without a
    // comma both numbers are read from the line as a list.
    const bool ok = c == std::string::npos
                        ? fio::read_list(line, x, y).ok()
                        : fio::read_list(std::string_view(line).substr(0, c), x).ok() &&
                              fio::read_list(std::string_view(line).substr(c + 1), y).ok();
    if (!ok) break;
    ++k;
    pat.x(k) = x;
    pat.y(k) = y;
  }
  if (k < 1) return fail(msg_csv), false;
  pat.npts = k;
  return true;
}

// ---- UDF ---------------------------------------------------------------------------------

inline constexpr std::string_view msg_udf = " Error reading a profile UDF-DATA file: end of file";

// The first line is the title as a whole. The keyword lines follow until "RawScan", and the number
// of points is derived from range and step because this reader takes no count from the file.
bool udf_header(fio::LineReader& in, Diffraction_Pattern& pat) {
  std::string line;
  if (!next_line(in, line, 132)) return fail(msg_udf), false;
  pat.title = line;
  for (;;) {
    if (!next_line(in, line, 132)) return fail(msg_udf), false;
    if (starts(line, "RawScan")) break;
    const std::size_t n = fio::len_trim(line);
    // The last two characters of a line are cut off before the numbers are read. The guard matters
    // because n is unsigned and n - 2 would wrap on a shorter line.
    const std::size_t e = n >= 2 ? n - 2 : 0;
    if (starts(line, "LabdaAlpha1,")) value_from(cols(line, 23, e), pat.lambda1);
    else if (starts(line, "LabdaAlpha2,")) value_from(cols(line, 23, e), pat.lambda2);
    else if (starts(line, "RatioAlpha21,")) value_from(cols(line, 14, e), pat.ratio);
    else if (starts(line, "DataAngleRange,")) value_from(cols(line, 16, e), pat.xmin, pat.xmax);
    else if (starts(line, "ScanStepSize,")) value_from(cols(line, 14, e), pat.step);
  }
  // The count comes from the header as it stands at "RawScan".
  int32_t n = 0;
  // The step is tested first, so a zero, negative or NaN step never reaches the division. A range
  // of 10 to 20 at 0.02 has 500 intervals and passes 501.2: one more for the end point and a
  // margin against rounding.
  if (!(pat.step > 0.0f) || !count_from((pat.xmax - pat.xmin) / pat.step + 1.2f, n) || n < 1)
    return fail(msg_udf), false;
  pat.npts = n;
  return true;
}

// ---- JCP ---------------------------------------------------------------------------------

inline constexpr std::string_view msg_jcp = " Error reading a profile JCP-DATA file: end of file";

template <class T>
bool jcp_value(std::string_view text, T& v) {
  // Stricter than value_from: a number that cannot be read sets the error, and the false result
  // ends the whole read.
  return fio::read_list(text, v).ok() || (fail(msg_jcp), false);
}

// The data block: lines of one x and five intensities, x filled in between by the step.
bool jcp_block(fio::LineReader& in, Diffraction_Pattern& pat, bool have_count) {
  // The arrays are sized from the count, so "## NPOINTS=" has to come before the data block. "##
  // DELTAX=" must come before it too, because the step is used here to fill in x.
  if (!have_count) return fail(msg_jcp), false;
  if (!allocate_points(pat, pat.npts)) return false;
  for (int32_t i = 1; i <= pat.npts; i += 5) {
    // The last line may be short: 12 points are read as 1..5, 6..10 and 11..12.
    const int32_t last = std::min(i + 4, pat.npts);
    std::string line;
    if (!next_line(in, line, 132) || !fio::read(line, "(F9.3,1X,5F11.3)", pat.x(i), points(pat.y, i, last)).ok())
      return fail(msg_jcp), false;
    // Only the first x of each line is in the file. The others are counted from it, so rounding
    // starts afresh on every line.
    for (int32_t k = 1; i + k <= last; ++k) pat.x(i + k) = pat.x(i) + float(k) * pat.step;
  }
  return true;
}

// Handles the labelled lines in file order until "## END="; the data block is consumed inside the
// loop by jcp_block, which leaves the reader on the line after it.
bool jcp_lines(fio::LineReader& in, Diffraction_Pattern& pat) {
  std::string line;
  if (!next_line(in, line, 132)) return fail(msg_jcp), false;
  pat.title = line;
  bool have_count = false, have_data = false;
  for (;;) {
    if (!next_line(in, line, 132)) return fail(msg_jcp), false;
    if (starts(line, "## END=")) break;
    bool ok = true;
    if (starts(line, "##$WAVELENGTH ALPHA1=")) ok = jcp_value(cols(line, 22), pat.lambda1);
    else if (starts(line, "##$WAVELENGTH ALPHA2=")) ok = jcp_value(cols(line, 22), pat.lambda2);
    else if (starts(line, "##$INTENSITY RATIO ALPHA2/ALPHA1=")) ok = jcp_value(cols(line, 34), pat.ratio);
    else if (starts(line, "## FIRSTX=")) ok = jcp_value(cols(line, 11), pat.xmin);
    else if (starts(line, "## LASTX= ")) ok = jcp_value(cols(line, 11), pat.xmax);
    else if (starts(line, "## DELTAX=")) ok = jcp_value(cols(line, 11), pat.step);
    else if (starts(line, "## NPOINTS=")) {
      ok = jcp_value(cols(line, 12), pat.npts);
      // Checked here because the count is used to allocate as soon as the data block is met.
      if (ok && (pat.npts < 1 || pat.npts > max_pattern_points)) ok = (fail(msg_jcp), false);
      have_count = ok;
    } else if (starts(line, "## XYDATA= X++<Y..Y>")) {
      ok = jcp_block(in, pat, have_count);
      have_data = ok;
    }
    if (!ok) return false;
  }
  // Reaching the end mark is not enough: a file without a data block is an error as well.
  return have_data || (fail(msg_jcp), false);
}

// ---- XRDML -------------------------------------------------------------------------------

inline constexpr std::string_view msg_xrdml = " Error reading a profile XRDML-DATA file: end of file";

// The text after the opening tag up to the closing tag, over as many lines as it runs;
// false at the end of the file.
bool tag_text(fio::LineReader& in, const std::string& line, std::size_t open_end, std::string_view close,
              std::string& text) {
  // The text is gathered in its own buffer, so line still holds the opening line for the caller.
  // The reader ends up past the line with the closing tag, and whatever follows the tag on that
  // line is not returned.
  text = line.substr(open_end);
  std::string more;
  for (;;) {
    if (const std::size_t c = text.find(close); c != std::string::npos) {
      text.resize(c);
      return true;
    }
    if (!in.next(more)) return false;
    // The space keeps the last number of one line apart from the first of the next: "12 15" and
    // "18" join as "12 15 18", not "12 1518".
    text += ' ';
    text += more;
  }
}

// Reads lines until one holds the tag; false at the end of the file.
bool find_tag(fio::LineReader& in, std::string& line, std::string_view tag, std::size_t& after) {
  // The search starts on the next line and only moves forward. Tags looked up one after the other
  // must therefore stand on separate lines and in the order they are asked for; after points just
  // behind the tag.
  while (in.next(line))
    if (const std::size_t p = line.find(tag); p != std::string::npos) {
      after = p + tag.size();
      return true;
    }
  return false;
}

// False means only that the closing tag was not found. Text that is no number leaves v as it was
// and still returns true.
bool xrdml_value(fio::LineReader& in, const std::string& line, std::size_t after, std::string_view close, float& v) {
  std::string text;
  if (!tag_text(in, line, after, close, text)) return false;
  value_from(text, v);
  return true;
}

// The wavelengths: kAlpha1, kAlpha2 on the next line, the ratio on the second line after it.
bool xrdml_wavelengths(fio::LineReader& in, Diffraction_Pattern& pat) {
  std::string line;
  std::size_t after = 0;
  for (;;) {
    // When the lines that follow do not fit the expected layout, the loop goes on to the next
    // kAlpha1 element, whose values overwrite those already stored. It gives up only at the end of
    // the file.
    if (!find_tag(in, line, "<kAlpha1 unit=\"Angstrom\">", after) ||
        !xrdml_value(in, line, after, "</kAlpha1>", pat.lambda1) || !in.next(line))
      return false;
    std::size_t p = line.find("<kAlpha2 unit=\"Angstrom\">");
    if (p == std::string::npos) continue;
    // 25 is the length of the opening kAlpha2 tag, as 21 below is that of the ratio tag. The two
    // reads pass over the line in between to reach the ratio.
    if (!xrdml_value(in, line, p + 25, "</kAlpha2>", pat.lambda2) || !in.next(line) || !in.next(line)) return false;
    p = line.find("<ratioKAlpha2KAlpha1>");
    if (p == std::string::npos) continue;
    return xrdml_value(in, line, p + 21, "</ratioKAlpha2KAlpha1>", pat.ratio);
  }
}

// The intensities element, in the older form or the current one.
bool xrdml_intensities(fio::LineReader& in, std::string& text) {
  std::string line;
  while (in.next(line)) {
    // Both spellings are tried on each line, and the closing tag is taken from the same pair as
    // the opening one that matched.
    for (const auto& [open, close] : {std::pair<std::string_view, std::string_view>{"<intensities unit=\"counts\">", "</intensities>"},
                                      {"<counts unit=\"counts\">", "</counts>"}})
      if (const std::size_t p = line.find(open); p != std::string::npos)
        return tag_text(in, line, p + open.size(), close, text);
  }
  return false;
}

int32_t word_count(std::string_view text) {
  int32_t n = 0;
  bool in_word = false;
  for (char c : text) {
    // Carriage returns count as blanks, so a line end of two characters does not add a word. "12
    // 15  18" gives 3, however wide the gaps are.
    const bool sep = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (!sep && !in_word) ++n;
    in_word = !sep;
  }
  return n;
}

bool xrdml_read(fio::LineReader& in, Diffraction_Pattern& pat) {
  std::string line, text;
  std::size_t after = 0;
  // The calls run from left to right and stop at the first failure, following the order of the
  // elements in the file. Finding the 2Theta positions element first keeps the start and end of an
  // axis listed before it from being taken.
  if (!xrdml_wavelengths(in, pat) || !find_tag(in, line, "<positions axis=\"2Theta\" unit=\"deg\">", after) ||
      !find_tag(in, line, "<startPosition>", after) || !xrdml_value(in, line, after, "</startPosition>", pat.xmin) ||
      !find_tag(in, line, "<endPosition>", after) || !xrdml_value(in, line, after, "</endPosition>", pat.xmax) ||
      !xrdml_intensities(in, text))
    return fail(msg_xrdml), false;
  // The file is not asked for a count: the number of words gives the size, so it has to be known
  // and checked before y is allocated and filled.
  const int32_t n = word_count(text);
  if (n < 1 || n > max_pattern_points) return fail(msg_xrdml), false;
  if (!allocate_points(pat, n)) return false;
  // The intensities are spread evenly from start to end: 501 of them between 10 and 20 give a step
  // of 0.02. A single point has no interval, and the step is set to 0 instead of dividing by zero.
  pat.step = n > 1 ? (pat.xmax - pat.xmin) / float(n - 1) : 0.0f;
  if (!fio::read_list(text, points(pat.y, 1, n)).ok()) return fail(msg_xrdml), false;
  set_constant_x(pat);
  return true;
}

}  // namespace

void Read_Pattern_Socabim(fio::LineReader& in, Diffraction_Pattern& pat) {
  Clear_Pattern_Error();
  zero_conditions(pat);
  // Clears a count left in pat by an earlier read; uxd_header works out its own only when npts is
  // not positive.
  pat.npts = 0;
  Uxd_Reader_State u;
  std::string line;
  if (!uxd_header(in, pat, u, line) || !allocate_points(pat, pat.npts)) return;
  int32_t k = 0;
  const bool ok = uxd_data(in, pat, u, k);
  // Runs even when the data block failed, so the pattern is consistent with the k points stored
  // before the error.
  uxd_finish(pat, u, k);
  // Tested only after a clean read, so that an error already set by uxd_data is not replaced.
  if (ok && k < 1) fail(msg_uxd_instr);
}

void Read_Pattern_CSV(fio::LineReader& in, Diffraction_Pattern& pat) {
  Clear_Pattern_Error();
  zero_conditions(pat);
  // Angles come from the file point by point, so an even step is not assumed.
  pat.constant_step = false;
  if (!csv_header(in, pat) || !allocate_points(pat, pat.npts) || !csv_points(in, pat)) return;
  counts_as_variances(pat);
  finish_points(pat);
}

void Read_Pattern_UDF(fio::LineReader& in, Diffraction_Pattern& pat) {
  Clear_Pattern_Error();
  zero_conditions(pat);
  pat.constant_step = true;
  if (!udf_header(in, pat) || !allocate_points(pat, pat.npts)) return;
  // Eight intensities per line; the format starts again on a new line until all npts are read, so
  // 501 points take 63 lines. x is not in the file and is built from the header values afterwards.
  if (!fio::read(in, "(7(F8.0,1X),F8.0)", points(pat.y, 1, pat.npts)).ok()) return fail(msg_udf);
  set_constant_x(pat);
  counts_as_variances(pat);
  finish_points(pat);
}

void Read_Pattern_JCP(fio::LineReader& in, Diffraction_Pattern& pat) {
  Clear_Pattern_Error();
  zero_conditions(pat);
  // Each data line brings its own x, so the spacing across lines need not match the step exactly.
  pat.constant_step = false;
  if (!jcp_lines(in, pat)) return;
  counts_as_variances(pat);
  finish_points(pat);
}

void Read_Pattern_XRDML(fio::LineReader& in, Diffraction_Pattern& pat) {
  Clear_Pattern_Error();
  zero_conditions(pat);
  // On failure the pattern is left as far as it was filled, and the closing steps are skipped.
  if (!xrdml_read(in, pat)) return;
  counts_as_variances(pat);
  finish_points(pat);
}

}  // namespace murv
