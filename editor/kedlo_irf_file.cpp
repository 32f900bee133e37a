/*
 * Turns an IrfContent into the text lines of a resolution file and such lines back into an
 * IrfContent. Writing goes from write_irf_file through irf_lines, which checks the radiation
 * against the kind before any line is made; reading goes from read_irf_content through
 * parse_irf_lines. The kind number decides which sections are written, while the parser takes
 * keywords of whatever kind and uses ireso only for D2TOF. Both directions share the word tables
 * below, whose position plus one is the item number kept in the content.
 */
#include "editor/kedlo_irf_file.h"

#include <algorithm>
#include <span>

#include "murvlib/murv_string_utilities.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/fstr.h"
#include "runtime/line_reader.h"
#include "runtime/list.h"

namespace kedlo {

namespace {

constexpr std::size_t Line_Width = 150;  // characters of a line that are read
const char* const Incompatible = "JOBT and IRESO are incompatibles!";
const char* const Read_Error = "Error reading IRF File! ";

const char* const Jobt_Words[6] = {"XR", "XRC", "NEUT", "NEUC", "TOF", "TOFC"};
// The trailing blank places the value that irf_lines appends: "GEOM SYNC " is 10 characters, so
// its number field starts at column 11, and "GEOM PSD " is 9, so column 10. Geom_Value_Column must
// change together with these texts.
const char* const Geom_Lines[6] = {"GEOM BRAG", "GEOM DEBY", "GEOM SYNC ", "GEOM PSD ", "GEOM TRMB", "GEOM TRMF "};
const char* const Geom_Words[6] = {"BRAG", "DEBY", "SYNC", "PSD", "TRMB", "TRMF"};
// Where the value of a geometry word starts (1-based column), 0 when it has none.
constexpr std::size_t Geom_Value_Column[6] = {0, 0, 11, 10, 0, 11};

bool wavelength_kind(int32_t k) { return k == -1 || (k >= 1 && k <= 3); }
bool tof_kind(int32_t k) { return k == 5 || k == 6; }
// Items are 1-based here. This must stay true for exactly the items with a nonzero
// Geom_Value_Column, or the writer and the parser disagree on which words carry a number.
bool geom_has_value(int32_t item) { return item == 3 || item == 4 || item == 6; }

std::string reals(const char* fmt, std::span<const float> v) {
  std::string s;
  for (const float x : v) s += fio::line(fmt, x);
  return s;
}

// The line from a 1-based column on (blank when the line is shorter).
std::string_view from_column(std::string_view line, std::size_t column) {
  // The guard matters because substr throws when it starts past the end. A bare "RKK" asked for
  // column 4 gives 3 < 3, false, hence a blank text.
  return column - 1 < line.size() ? line.substr(column - 1) : std::string_view();
}

// n reals read list-directed from the text; false (values untouched) when they do not read.
template <std::size_t N>
bool read_reals(std::string_view text, std::array<float, N>& out, std::size_t n = N) {
  // Reads into a copy, since a read that fails halfway may already have set some values. Only the
  // first n are copied back, so the rest of out is untouched.
  std::array<float, N> v = out;
  fio::Status st;
  if (n == 1) st = fio::read_list(text, v[0]);
  else if (n == 2) st = fio::read_list(text, v[0], v[1]);
  else if (n == 3) st = fio::read_list(text, v[0], v[1], v[2]);
  else st = fio::read_list(text, v[0], v[1], v[2], v[3]);
  if (!st.ok()) return false;
  std::copy_n(v.begin(), n, out.begin());
  return true;
}
bool read_real(std::string_view text, float& out) {
  std::array<float, 1> v{out};
  if (!read_reals(text, v)) return false;
  out = v[0];
  return true;
}
// The first word of the text, upper-cased; false when there is none.
bool read_word(std::string_view text, std::string& word) {
  fio::FStr<Line_Width> w;
  if (!fio::read_list(text, w).ok()) return false;
  word = fio::upper(fio::trim(w.view()));
  return !word.empty();
}

// Gives a 1-based item, so that 0 is free to mean "not in the list"; callers subtract 1 to index
// the tables.
int32_t item_of(const char* const* words, int32_t n, const std::string& word) {
  for (int32_t i = 0; i < n; ++i)
    if (word == words[i]) return i + 1;
  return 0;
}

}  // namespace

// Inverse of the dialog's list order by a linear search. Profile 7 stands at index 9 of the table,
// so it gives item 10.
int32_t irf_item_of_profile(int32_t profile) {
  for (int32_t i = 0; i < 13; ++i)
    if (Irf_Profile_Of_Item[i] == profile) return i + 1;
  return 0;
}

int32_t irf_page_of_kind(int32_t ireso) {
  if (wavelength_kind(ireso)) return 310;
  if (ireso == 4) return 308;
  if (tof_kind(ireso)) return 309;
  return 0;
}

bool irf_lines(const IrfContent& c, std::vector<std::string>& lines, std::string& error) {
  lines.clear();
  error.clear();
  const int32_t k = c.ireso;
  // Items 5 and 6 are the time-of-flight radiations, 1 to 4 the others. Item 0 (none chosen)
  // passes for both groups, and kind 4 is not checked because it writes no JOBT line.
  if (c.jobt && ((wavelength_kind(k) && c.jobt_item >= 5) || (tof_kind(k) && c.jobt_item >= 1 && c.jobt_item <= 4))) {
    error = Incompatible;
    return false;
  }
  std::string title = fio::trim(std::string_view(c.title).substr(0, std::min(c.title.size(), Line_Width)));
  // irf_kind_of_line looks for this word in the first line, so a title without it gets the kind
  // appended: kind 4 adds " ireso    4". A title that already has the word is kept as it stands.
  if (title.find("ireso") == std::string::npos) title += " ireso " + fio::line("(i4)", k);
  lines.push_back(title);
  if (irf_page_of_kind(k) == 0) return true;

  if (k != 4 && c.jobt) {
    lines.push_back("!       JOBT");
    if (c.jobt_item >= 1 && c.jobt_item <= 6) lines.push_back(std::string("JOBT ") + Jobt_Words[c.jobt_item - 1]);
  }
  // Writes a caption line and its value line together. Captions start with "!", which
  // parse_irf_lines skips, so they never come back as data.
  auto section = [&](bool on, const char* comment, const std::string& value) {
    if (!on) return;
    lines.push_back(comment);
    lines.push_back(value);
  };

  if (wavelength_kind(k)) {
    // Profile 7 is written with three zero shapes; the values in the content itself are not
    // changed.
    const std::array<float, 3> shapes = c.profile == 7 ? std::array<float, 3>{} : c.shape;
    section(c.prof, "!      Profile      Shape_1     Shape_2     Shape_3",
            fio::line("(a,i6,3x,3f12.4)", "PROF ", c.profile, shapes[0], shapes[1], shapes[2]));
    section(c.wave, "!         Lambda_1    Lambda_2    Ratio", "WAVE " + reals("(f12.4)", c.lambda));
    if (c.geom) {
      lines.push_back("!   Geometry Type");
      if (c.geom_item >= 1 && c.geom_item <= 6) {
        std::string g = Geom_Lines[c.geom_item - 1];
        if (geom_has_value(c.geom_item)) g += fio::line("(f12.4)", c.geom_value);
        lines.push_back(g);
      }
    }
    section(c.thrg, "!         Th_min       Step        Th_max", "THRG " + reals("(f12.4)", c.th_range));
    section(c.cthm, "!       Cos(TwoThetaMonochromator)^2", "CTHM " + fio::line("(f12.4)", c.cthm_value));
    section(c.rkk, "!     Polarization factor", "RKK " + fio::line("(f12.4)", c.rkk_value));
    section(c.asym, "!         S_L         S_D", "ASYM " + reals("(f12.4)", c.asym_values));
    if (c.uvw) {
      lines.push_back(k == -1 ? "!    U-inst      V-inst      W-inst      Eta-inst   X-inst"
                              : "!    U-inst      V-inst      W-inst      X-inst     Y-inst     Z-inst");
      // With uvw set at least one row is written, even when uvw_rows is 0, and the upper bound
      // keeps the index inside uvw_values.
      const int32_t rows = std::clamp(c.uvw_rows, 1, Irf_Max_Rows);
      for (int32_t r = 0; r < rows; ++r) lines.push_back(reals("(f12.5)", c.uvw_values[r]));
    }
  } else if (tof_kind(k)) {
    section(c.twoth, "!     TwoThetaBank", "TWOTH " + fio::line("(f14.5)", c.twoth_value));
    section(c.tofrg, "!         Tof_min       Step        Tof_max", "TOFRG " + reals("(f12.4)", c.tof_range));
    if (k == 5)
      section(c.d2tof, "!      Dtt1_i         Dtt2_i", "D2TOF " + reals("(f14.5)", c.dtt));
    else
      section(c.d2tof, "!      Dtt1_i", "D2TOF " + fio::line("(f14.5)", c.dtt[0]));
    section(c.sigma, "!      Sig2_i        Sig1_i        Sig0_i", "SIGMA " + reals("(f14.5)", c.sig));
    section(c.gamma, "!      Gamma2_i      Gamma1_i      Gamma0_i", "GAMMA " + reals("(f14.5)", c.gam));
    section(c.d2tot, "!      Dtt1t_i       Dtt2t_i       Xcross_i      Wcross_i", "D2TOT " + reals("(f14.5)", c.dtt_t));
    section(c.alfbe, "!      Alpha0_i      Beta0_i       Alfa1_i       Beta1_i", "ALFBE " + reals("(f14.5)", c.alf_be));
    section(c.alfbt, "!      Alpha0t_i     Beta0t_i      Alfa1t_i      Beta1t_i", "ALFBT " + reals("(f14.5)", c.alf_bt));
  } else {  // the width table
    // The count line and the loop use the same clamped number, so the file's count matches its
    // rows and the index stays inside points.
    const int32_t n = std::clamp(c.npoints, 0, Irf_Max_Points);
    lines.push_back("!   Points");
    lines.push_back(fio::line("(i4)", n));
    lines.push_back("!     2-Theta     Gaussian-HW   Lorentzian-HW");
    for (int32_t i = 0; i < n; ++i) {
      const auto& p = c.points[i];
      lines.push_back(fio::line("(f15.4,2f15.6)", p[0], p[1], p[2]));
    }
  }
  return true;
}

fio::Status write_irf_file(const std::string& name, const IrfContent& c) {
  std::vector<std::string> lines;
  std::string error;
  // Returns before the file is touched, so an incompatible content leaves an existing file as it
  // was.
  if (!irf_lines(c, lines, error)) return fio::Status::error(fio::iostat::bad_value, error);
  std::string text;
  for (const std::string& l : lines) text += l + '\n';
  return fio::write_file_atomic(name + ".irf", text);
}

IrfContent parse_irf_lines(const std::vector<std::string>& lines, int32_t ireso) {
  IrfContent c;
  c.ireso = ireso;
  if (lines.empty()) return c;
  // Cuts to the line width first and then drops leading blanks, so the column numbers used below
  // count from the first character of the keyword, even in an indented line.
  auto cut = [](std::string_view l) { return fio::trim(fio::adjustl(l.substr(0, std::min(l.size(), Line_Width)))); };
  c.title = cut(lines[0]);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string l = cut(lines[i]);
    if (l.empty() || l[0] == '!' || l[0] == '#') continue;
    // Keywords have at most five letters, so five characters are enough, and shorter ones end at
    // the blank: "RKK 0.5" gives "RKK 0", then "RKK". Upper-casing makes the keywords
    // case-insensitive.
    std::string key = fio::upper(l.substr(0, std::min<std::size_t>(5, l.size())));
    if (const std::size_t b = key.find(' '); b != std::string::npos) key.resize(b);
    std::string word;
    if (key == "JOBT") {
      if (read_word(from_column(l, 5), word)) {
        c.jobt = true;
        // An unknown radiation still sets the flag but with item 0, replacing any earlier choice;
        // irf_lines then writes the caption without a JOBT line.
        c.jobt_item = item_of(Jobt_Words, 6, word);
      }
    } else if (key == "PROF") {
      int32_t p = 0;
      std::array<float, 3> s{};
      // All four numbers go to temporaries first, so a PROF line that lacks one changes neither
      // the profile nor the shapes.
      if (fio::read_list(from_column(l, 5), p, s[0], s[1], s[2]).ok()) {
        c.prof = true;
        c.profile = p;
        c.shape = s;
      }
    } else if (key == "THRG") {
      // The read stands left of the || so that it runs even when the flag is already set: a later
      // valid line replaces the values, and a later bad one keeps both values and flag. The same
      // form is used for the other sections.
      c.thrg = read_reals(from_column(l, 5), c.th_range) || c.thrg;
    } else if (key == "WAVE") {
      c.wave = read_reals(from_column(l, 5), c.lambda) || c.wave;
    } else if (key == "CTHM") {
      c.cthm = read_real(from_column(l, 5), c.cthm_value) || c.cthm;
    } else if (key == "ASYM") {
      c.asym = read_reals(from_column(l, 5), c.asym_values) || c.asym;
    } else if (key == "RKK") {
      c.rkk = read_real(from_column(l, 4), c.rkk_value) || c.rkk;
    } else if (key == "GEOM") {
      if (!read_word(from_column(l, 5), word)) continue;
      const int32_t item = item_of(Geom_Words, 6, word);
      if (item == 0) {
        c.geom = true;  // an unknown geometry keeps the one before
        continue;
      }
      // Words without a value keep the number read before. For SYNC, PSD and TRMF an unreadable
      // value skips the whole line, leaving flag, item and value as they were.
      float v = c.geom_value;
      if (Geom_Value_Column[item - 1] != 0 && !read_real(from_column(l, Geom_Value_Column[item - 1]), v)) continue;
      c.geom = true;
      c.geom_item = item;
      c.geom_value = v;
    } else if (key == "D2TOF") {
      // Kind 5 needs two numbers on the line; other kinds need one, and dtt[1] then keeps its
      // value.
      c.d2tof = read_reals(from_column(l, 6), c.dtt, ireso == 5 ? 2 : 1) || c.d2tof;
    } else if (key == "TWOTH") {
      c.twoth = read_real(from_column(l, 6), c.twoth_value) || c.twoth;
    } else if (key == "TOFRG") {
      c.tofrg = read_reals(from_column(l, 6), c.tof_range) || c.tofrg;
    } else if (key == "D2TOT") {
      c.d2tot = read_reals(from_column(l, 6), c.dtt_t) || c.d2tot;
    } else if (key == "SIGMA") {
      c.sigma = read_reals(from_column(l, 6), c.sig) || c.sigma;
    } else if (key == "GAMMA") {
      c.gamma = read_reals(from_column(l, 6), c.gam) || c.gamma;
    } else if (key == "ALFBE") {
      c.alfbe = read_reals(from_column(l, 6), c.alf_be) || c.alfbe;
    } else if (key == "ALFBT") {
      c.alfbt = read_reals(from_column(l, 6), c.alf_bt) || c.alfbt;
    } else {
      // Lines without a known keyword are told apart by how many numbers they hold: 1 is the point
      // count, 3 a table point, 6 a U, V, W row. Other counts are ignored, and so are points and
      // rows beyond the array limits.
      float v[8] = {};
      int32_t iv[8] = {};
      int32_t n = 0;
      murv::GETNUM(l, v, iv, n);
      if (murv::string_error.failed) continue;
      if (n == 1) {
        // The count is stored as read, apart from points_read, which counts the rows really kept;
        // irf_lines clamps npoints when it writes.
        c.npoints = iv[0];
      } else if (n == 3 && c.points_read < Irf_Max_Points) {
        c.points[c.points_read++] = {v[0], v[1], v[2]};
      } else if (n == 6 && c.uvw_rows < Irf_Max_Rows) {
        c.uvw = true;
        std::copy_n(v, 6, c.uvw_values[c.uvw_rows++].begin());
      }
    }
  }
  return c;
}

fio::Status read_irf_content(const std::string& name, int32_t ireso, IrfContent& c) {
  fio::LineReader in;
  std::vector<std::string> lines;
  std::string rec;
  if (in.open(name + ".irf"))
    while (in.next(rec)) lines.push_back(rec);
  // A file that cannot be opened and an empty one both end here, before c is assigned.
  if (lines.empty()) return fio::Status::error(fio::iostat::end_of_file, Read_Error);
  c = parse_irf_lines(lines, ireso);
  return {};
}

int32_t irf_kind_of_line(std::string_view line) {
  line = line.substr(0, std::min(line.size(), Line_Width));
  const std::size_t at = line.find("ireso");
  if (at == std::string_view::npos) return 0;
  std::string rest(line.substr(at));
  murv::cutst(fio::CharSpan(rest));
  float v[4] = {};
  int32_t iv[4] = {};
  int32_t n = 0;
  murv::GETNUM(rest, v, iv, n);
  // Exactly one number must follow: "ireso   5" gives 5, while a second number after it gives 0. A
  // 0 result therefore means either no usable kind or a written kind 0.
  return !murv::string_error.failed && n == 1 ? iv[0] : 0;
}

int32_t Read_IRF_Kind(const std::string& file) {
  fio::LineReader in;
  std::string rec;
  if (!in.open(file) || !in.next(rec)) return 0;
  return irf_kind_of_line(rec);
}

}  // namespace kedlo
