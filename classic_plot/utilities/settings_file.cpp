// The settings file: each section is searched from the top of the file; a section that is
// missing, or whose header is a comment, leaves the defaults its step sets first.
#include "classic_plot/utilities/settings_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>

#include "classic_plot/utilities/macros.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/utilities/text_items.h"
#include "kit/core/os.h"
#include "kit/front_items/front_items.h"
#include "runtime/edit.h"
#include "runtime/files.h"
#include "runtime/list.h"

namespace tvm {

namespace it = kit::items;

namespace {

// Width of the search key, of the header text that section() gets back, and of the record
// read_color works on. Lines fetched through Reader::line do not pass through it, which is why
// long program paths survive.
constexpr std::size_t line_width = 132;

// Packs red in the lowest byte, then green, then blue: rgb(255, 0, 0) is 255 and rgb(0, 0, 255) is
// 16711680. The components are not masked, so each must lie in 0 to 255 or it spills into the next
// one.
int32_t rgb(int32_t r, int32_t g, int32_t b) { return r + 256 * g + 65536 * b; }

// The default colour table of pattern styles, used in turn for slots 1, 2, 3 ...
const std::array<int32_t, 10> default_colours = {rgb(0, 0, 255),   rgb(255, 0, 0),     rgb(0, 128, 0),
                                                 rgb(255, 0, 255), rgb(128, 0, 0),     rgb(0, 255, 0),
                                                 rgb(0, 0, 0),     rgb(128, 128, 128), rgb(255, 0, 0),
                                                 rgb(0, 255, 255)};
// Slots count from 1 and wrap after ten: slot 4 takes entry 3, rgb(255, 0, 255), and slot 11 takes
// entry 0 again. A slot below 1 would give a negative remainder and an index outside the table.
int32_t table_colour(int32_t slot) { return default_colours[static_cast<std::size_t>((slot - 1) % 10)]; }

// Each row holds colour, marker, size, line style and pen width, in the order read_style_line
// fills them. The array length becomes N in read_fixed_styles, so a row added here also makes the
// reader ask for one more line, and settings_text, which writes four rows by a literal count, must
// follow.
const std::array<Pattern_features, 4> prf_defaults = {{{rgb(255, 0, 0), 4, 1.5f, 0, 1},
                                                        {rgb(0, 0, 0), 1, 0.0f, 1, 1},
                                                        {rgb(0, 0, 255), 1, 0.0f, 1, 1},
                                                        {rgb(0, 128, 0), 8, 2.5f, 0, 1}}};
const std::array<Pattern_features, 5> plv_defaults = {{{rgb(255, 0, 0), 4, 1.5f, 0, 1},
                                                        {rgb(0, 0, 0), 1, 0.0f, 1, 1},
                                                        {rgb(0, 0, 255), 1, 0.0f, 1, 1},
                                                        {rgb(0, 0, 0), 1, 0.0f, 1, 1},
                                                        {rgb(0, 128, 0), 8, 2.5f, 0, 1}}};

// One row per file format. The number is the format number used throughout the settings, and
// file_kind turns it into a place in one of four tables.
struct File_kind_default {
  int32_t number;
  const char* type;
  const char* extension;
};
// Rows 1 to 16 are fallbacks for what the data files section may supply; the rows above 16 are
// copied on each read. Each number must fall in a range that file_kind maps to a slot.
const File_kind_default file_kind_defaults[] = {
    {1, " 1. X,Y data + INSTRM=10", "*.XY;*.DAT;*.BGR;*.EPF;*.XYN"},
    {2, " 2. INSTRM=0: Free F.(Ti,step,Tf)", "*.DAT;*.SUB;*.SIM;*.BAC"},
    {3, " 3. INSTRM=1: Old D1A ", "*.DAT"},
    {4, " 4. INSTRM=3: D1B (KVR)", "*.DAT;*.D1B"},
    {5, " 5. INSTRM=4: Brookhaven(Synchr.)", "*.DAT"},
    {6, " 6. INSTRM=5: G4.1", "*.DAT"},
    {7, " 7. INSTRM=6: D2B/3T2/G4.2", "*.DAT"},
    {8, " 8. INSTRM=8: HRPT/DMC (PSI)", "*.DAT"},
    {9, " 9. INSTRM=9: RX (BAXS/Socabim)", "*.UXD;*.DQL"},
    {10, "10. INSTRM=11: Variable Time step", "*.DAT"},
    {11, "11. GSAS data", "*.DAT;*.GSS;*.GSA"},
    {12, "12. CPI (Xrays)", "*.CPI"},
    {13, "13. PANalytical / Philips formats", "*.UDF;*.XRDML;*.JCP;*.CSV"},
    {14, "14. INSTRM=14: ISIS norm. data", "*.DAT"},
    {15, "15. Rigaku RINT", "*.TXT"},
    {16, "16. DIFFAX (.spc)", "*.SPC"},
    {51, "51. ESRF multi analysers", "*.DAT"},
    {52, "52. 3T2 multi counters (DMK)", "*.3T2"},
    {53, "53. HRMPD G42(DMK)", "*.MPD"},
    {54, "54. G41/G61 (DMK)", "*.00"},
    {55, "55. 6T1 (DMK)", "*.*"},
    {56, "56. UXD multiscans (Socabim)", "*.UXD"},
    {57, "57. 6T2 single/multiple scans ", "*.*"},
    {100, "100: Tavimore/Pelvora PLV file", "*.PLV"},
    {101, "101: Korvalin PRF file", "*.PRF"},
    {102, "102: Jana2000/Jana2006 PRF file", "*.PRF"},
    {103, "103: Rietan2000 PAT file", "*.PAT"},
    {104, "104: Zadero GRA file", "*.GRA"},
    {105, "105: powder CIF file", "*.CIF"},
    {106, "106: XND profile file", "*.PLG"},
    {201, "201: .MIC Korvalin", "*.MIC"},
    {202, "202: Williamson Hall plot file", "*.WHP"},
    {203, "203: Average Size-Strain plot file", "*.ASS"},
    {204, "204: .IPC Tavimore", "*.IPC"},
};

// Maps a format number to its table by ascending limits: 1 to 16 stay as they are, 51 to 57 become
// raw slots 1 to 7, 100 to 106 profile slots 1 to 7, and 201 onwards slots from 1. So 56 gives raw
// slot 6 and 101 profile slot 2. A number from a gap, such as 30, would index with a negative
// value, so callers must pass known formats.
File_kind& file_kind(Tavimore_params& p, int32_t number) {
  if (number <= 16) return p.tavimore_data_file(number);
  if (number <= 57) return p.tavimore_raw_data_file(number - 50);
  if (number <= 106) return p.prof_fit_file(number - 99);
  return p.MIC_file(number - 200);
}

// The settings file being read, or nothing when it is missing.
class Reader {
 public:
  // Keeps a plain pointer and owns nothing: the line reader must outlive this object. A null
  // pointer is a normal state that stands for a missing settings file and makes section() and
  // line() return false.
  explicit Reader(fio::LineReader* unit) : unit_(unit) {}
  bool open() const { return unit_ != nullptr; }
  // Dereferences without a test, so it may be called only where the file is known to be open. The
  // callers here do so after section() has returned true, which already implies a non-null
  // pointer.
  fio::LineReader& unit() { return *unit_; }
  // Rewinds and searches the keyword; false when missing or a comment.
  bool section(std::string_view keyword) {
    if (!unit_) return false;
    // Rewinding makes the order of sections in the file irrelevant, but it also drops the current
    // position. Code that reads on from where an earlier step stopped must therefore not call
    // section() in between.
    unit_->rewind();
    fio::FStr<line_width> key = keyword, header;
    int32_t found = 0;
    recherche(*unit_, key, found, header);
    return found == 1;
  }
  // The next line, whole (the paths of programs and files on it are never cut); false at the
  // end of the file.
  bool line(std::string& text) {
    if (!unit_) return false;
    std::string rec;
    if (!unit_->next(rec)) return false;
    text = fio::trim(rec);
    return true;
  }

 private:
  fio::LineReader* unit_;
};

// Items of a line, and whether they could be counted.
int32_t items(std::string_view line, bool& ok) {
  // The count comes back through the argument, but its validity comes back through the shared
  // Lecture_ok flag, so the flag is copied at once, before another count can change it.
  Tavimore_params& p = tavimore_params();
  int32_t n = 0;
  nombre_de_colonnes(line, n);
  ok = p.Lecture_ok;
  return n;
}

// Yes is y, Y or 1. Everything else counts as no, including the blank that first_char returns for
// an empty line and words such as "true".
bool is_true(char c) { return c == 'y' || c == 'Y' || c == '1'; }
char first_char(std::string_view line) {
  const std::string s = fio::adjustl(line);
  return s.empty() ? ' ' : s.front();
}

// The style line: six numbers, else slot, "RGB(...)" colour text and four numbers.
bool read_style_line(Reader& r, Pattern_features& f) {
  std::string line;
  if (!r.line(line) || fio::len_trim(line) == 0) return false;
  int32_t n = 0, colour = 0, marker = 0, style = 0, pen = 0;
  float size = 0;
  // The all-numeric form is tried first. A line such as "1 RGB(255,0,0) 4 1.5 0 1", the form
  // style_line writes, fails here at the colour and goes on to the split below.
  if (fio::read_list(line, n, colour, marker, size, style, pen).ok()) {
    f = {colour, marker, size, style, pen};
    return true;
  }
  const std::size_t rgb_at = line.find("RGB(");
  const std::size_t from = rgb_at == std::string::npos ? 0 : rgb_at;
  std::size_t close = line.find(')');
  if (close == std::string::npos) close = 0;
  (void)fio::read_list(line, n);  // the slot number does not choose the slot
  // The four numbers are taken from after the closing parenthesis, because the commas inside the
  // colour text would otherwise be read as list separators. In "1 RGB(255,0,0) 4 1.5 0 1" the rest
  // is " 4 1.5 0 1", giving marker 4, size 1.5, style 0 and pen 1.
  const std::string rest = close + 1 < line.size() ? line.substr(close + 1) : "";
  if (!fio::read_list(rest, marker, size, style, pen).ok()) return false;
  // These fields are stored before the colour is decoded, so a false return can leave the style
  // half changed. Both callers cope by overwriting the failed slot with a default.
  f.type = marker, f.size = size, f.style = style, f.pen_width = pen;
  const std::string colour_text = close >= from ? line.substr(from, close - from + 1) : line.substr(0, 1);
  int32_t ok = 0;
  decode_rgb_color(colour_text, f.color, ok);
  return ok != 0;
}

// Reads N styles as a block, all or nothing: one missing or unreadable line puts back the defaults
// for the whole set, even for rows already read. The older title is tried first, and one title
// line is skipped. After a full read the file stands just past the last style, which
// read_pattern_styles depends on for its flags.
template <std::size_t N>
void read_fixed_styles(Reader& r, std::string_view older, std::string_view keyword, Vec<Pattern_features>& styles,
                       const std::array<Pattern_features, N>& defaults) {
  bool all = false;
  if ((!older.empty() && r.section(older)) || r.section(keyword)) {
    std::string titles;
    if (r.line(titles)) {
      all = true;
      for (std::size_t i = 1; i <= N && all; ++i) all = read_style_line(r, styles(static_cast<int32_t>(i)));
    }
  }
  if (!all)
    for (std::size_t i = 1; i <= N; ++i) styles(static_cast<int32_t>(i)) = defaults[i - 1];
}

void read_window(Reader& r, Tavimore_params& p) {
  Window_place w{0.1f, 0.1f, 0.8f, 0.8f};
  std::string line;
  bool ok = false;
  if (r.section("MAIN WINDOW POSITION AND SIZE") && r.line(line) && items(line, ok) == 4 && ok) {
    // Read into a separate object so that a line failing halfway cannot mix file values with the
    // defaults in w.
    Window_place read;
    if (fio::read_list(line, read.x, read.y, read.width, read.height).ok()) w = read;
  }
  // Position is settled before size, because the size limits depend on it. With x = 0.9 and width
  // = 0.85, x first falls back to 0.1 and the width then fits under 0.9 and is kept; with x = 0.5
  // and width = 0.8 the width is cut to 0.5, so the window ends at 1.
  if (w.x < 0 || w.x > 0.8f) w.x = 0.1f;
  if (w.y < 0 || w.y > 0.8f) w.y = 0.1f;
  if (w.width < 0 || w.width > 1 - w.x) w.width = 1 - w.x;
  if (w.height < 0 || w.height > 1 - w.y) w.height = 1 - w.y;
  p.tvm_window = w;
}

// Reads the single-option sections first and the [OPTIONS] list last, so the list can add to what
// they set. The log name, the help program and the sigma flag are settled here, and
// rebuild_sigma_store must run afterwards because it sizes its array from that flag.
void read_options(Reader& r, Tavimore_params& p) {
  std::string line;
  p.log_file = false;
  if (r.section("LOG FILE") && r.line(line)) p.log_file = is_true(first_char(line));
  if (r.open()) {
    // Without the program's folder the log stays in the working folder, as the start values
    // put it, never at the root of the file system.
    p.log_file_name = p.tavimore_path_name.blank() ? std::string("tavimore.log")
                                                   : p.tavimore_path_name.trim() + kit::os::separator() + "tavimore.log";
    // The previous log is deleted whenever an open settings file is read, whether or not logging
    // is switched on. A failed deletion is ignored.
    if (kit::os::file_exists(p.log_file_name.trim())) (void)it::delete_file(p.log_file_name.trim());
  }
  p.help_files = false;
  p.winhelp = "winhlp32";
  bool ok = false;
  if (r.section("HELP FILES") && r.line(line)) {
    const int32_t n = items(line, ok);
    fio::FStr<1> c;
    WholeText name(line);  // the help program's path, whole
    // One item is the yes/no letter alone and leaves the default help program in place. With two
    // or more, the item after the letter is the program, and both are taken only if the whole read
    // succeeds.
    if (n == 1 && fio::read_list(line, c).ok()) p.help_files = is_true(c(1));
    if (n > 1 && fio::read_list(line, c, name.span()).ok()) {
      p.help_files = is_true(c(1));
      p.winhelp = name.trim();
    }
  }
  p.sigma_arrays = false;
  if (r.section("SIGMA ARRAYS") && r.line(line)) p.sigma_arrays = is_true(first_char(line));

  // These resets matter because the list below can only switch an option on: a line with N changes
  // nothing, so the false set beforehand is what remains.
  p.skip_exit_message = p.PCR_history = p.locked_cursor = p.follow_tkv_folder = p.peak_search_write_d = false;
  if (r.section("[OPTIONS]")) {
    // Keys must be written here in lower case and without blanks, since each line is brought to
    // that form before the comparison. "locked_cursor        = Y" becomes "locked_cursor=y" and
    // matches, and the writer's "peak_search_write_2T" matches its lower-case key.
    const std::pair<const char*, bool*> keys[] = {
        {"write_log_file", &p.log_file},       {"help_file", &p.help_files},
        {"sigma_arrays", &p.sigma_arrays},     {"skip_exit_message", &p.skip_exit_message},
        {"pcr_history", &p.PCR_history},       {"locked_cursor", &p.locked_cursor},
        {"follow_tkv_folder", &p.follow_tkv_folder}, {"peak_search_write_d", &p.peak_search_write_d},
        {"peak_search_write_2t", &p.write_position}};
    while (r.line(line) && fio::len_trim(line) > 0) {
      std::string s = macros_l_case(fio::adjustl(line));
      std::erase(s, ' ');
      for (const auto& [key, option] : keys) {
        const std::string k = key;
        // Requiring '=' right after the key stops a key from matching a longer name that begins
        // the same way, and the length test guarantees that there is a character after the '=' to
        // look at.
        if (s.rfind(k, 0) == 0 && s.size() > k.size() + 1 && s[k.size()] == '=' && is_true(s[k.size() + 1]))
          *option = true;
      }
    }
  }
}

// Releases and reallocates the sigma arrays, so their contents are lost at each read of the
// settings. With the sigma option off, the second extent of sigY is 1 instead of MaxCourbes, which
// saves one column of MaxPoints values per pattern.
void rebuild_sigma_store(Tavimore_params& p) {
  for (auto* a : {&p.sigma, &p.raw_sigma})
    if (a->allocated()) a->deallocate();
  if (p.sigY.allocated()) p.sigY.deallocate();
  p.sigY.allocate_extents({p.MaxPoints, p.sigma_arrays ? p.MaxCourbes : 1});
  p.sigma.allocate_extents({p.MaxCourbes});
  p.raw_sigma.allocate_extents({p.MaxCourbes});
}

void read_shifts_and_thresholds(Reader& r, Tavimore_params& p) {
  p.tics_space = {20.0f, 1.0f};
  p.shift_x = p.shift_y = p.offset_x = p.offset_y = 0.0f;
  // position_y3y4 uses this as a share of the plotted range. With one phase, a range of 1000 and a
  // lowest point of 0, the difference line is moved by -(0.1875 * 1 + 1) * 1000 * 0.2 = -237.5.
  p.prf_diff_shift = 0.1875f;
  std::string line;
  if (r.section("SHIFT AND OFFSET")) {
    // The limit counts lines, not recognised keys, so a blank or unknown line uses up one of the
    // six. The keys may come in any order and in either spelling, and a value that cannot be read
    // leaves its default.
    for (int32_t i = 0; i < 6 && r.line(line); ++i) {
      const std::string s = macros_l_case(fio::adjustl(line));
      const std::size_t eq = s.find('=');
      if (eq == std::string::npos) continue;
      const std::string value = s.substr(eq + 1);
      auto begins = [&](const char* a, const char* b) { return s.rfind(a, 0) == 0 || s.rfind(b, 0) == 0; };
      float v = 0, w = 0;
      if (begins("shift_x", "x_shift")) {
        if (fio::read_list(value, v).ok()) p.shift_x = v;
      } else if (begins("shift_y", "y_shift")) {
        if (fio::read_list(value, v).ok()) p.shift_y = v;
      } else if (begins("offset_x", "x_offset")) {
        if (fio::read_list(value, v).ok()) p.offset_x = v;
      } else if (begins("offset_y", "y_offset")) {
        if (fio::read_list(value, v).ok()) p.offset_y = v;
      } else if (begins("prf_tics", "tics_prf")) {
        // Both numbers are needed; with one alone the default pair stays. position_y3y4 divides by
        // the first, the shift, and skips the tic rows when it is 0. At a shift of 20 the tics of
        // phase 1 lie one twentieth of the range below the lowest point.
        if (fio::read_list(value, v, w).ok()) p.tics_space = {v, w};
      } else if (begins("prf_diff_shift", "shift_prf_diff")) {
        if (fio::read_list(value, v).ok()) p.prf_diff_shift = v;
      }
    }
  }
  float a = 0, b = 0;
  // The two thresholds are taken as a pair: if either cannot be read, both go back to their
  // defaults.
  if (r.section("PEAK SEARCH DETECTION THRESHOLDS") && fio::read_list(r.unit(), a, b).ok()) {
    p.peak_critere = a, p.shoulder_critere = b;
  } else {
    p.peak_critere = 0.02f, p.shoulder_critere = 2.0f;
  }
  if (r.section("BACKGROUND THRESHOLD") && fio::read_list(r.unit(), a).ok()) p.background_critere = a;
  else p.background_critere = 0.05f;
}

// Fills the styles of ordinary patterns, then of profile files, then of the other two sets. The
// calls are tied to the file position: the flags after the profile styles have no section title of
// their own and are found only because nothing rewinds the file in between.
void read_pattern_styles(Reader& r, Tavimore_params& p) {
  int32_t filled = 0;
  if (r.section("PLOT OPTIONS SETTINGS") || r.section("PATTERNS PLOT OPTIONS")) {
    std::string titles;
    if (r.line(titles))
      while (filled < p.MaxCourbes && read_style_line(r, p.set_pattern(filled + 1))) ++filled;
  }
  // Reading stops at the first bad line, and that slot and the ones after it are filled from the
  // table. After three good lines, slot 4 gets rgb(255, 0, 255) with marker 4 and size 1.5, which
  // also covers a style left half changed by the failed read.
  for (int32_t i = filled + 1; i <= p.MaxCourbes; ++i) p.set_pattern(i) = {table_colour(i), 4, 1.5f, 1, 1};

  read_fixed_styles(r, "PRF FILE OPTIONS", "PRF PLOT OPTIONS", p.set_PRF_pattern, prf_defaults);
  // The flags after the profile styles, from where the style reading stopped.
  p.legend_PRF_filename.write = p.write_neg_grad = true;
  p.exclude_CELL_from_title = p.colored_tics = false;
  std::string line;
  for (int32_t i = 0; i < 4 && r.line(line) && fio::len_trim(line) > 0; ++i) {
    const std::string s = macros_l_case(fio::adjustl(line));
    const char last = s.back();
    // The value is the last character of the line. The first two flags start true and only a 0
    // clears them; the other two start false and need y, Y or 1. The first two names are matched
    // together with their '=', so a blank before it would make the line go unnoticed.
    if (s.find("write_y_negative_graduations=") != std::string::npos && last == '0') p.write_neg_grad = false;
    if (s.find("write_prf_filename=") != std::string::npos && last == '0') p.legend_PRF_filename.write = false;
    if (s.find("exclude_cell_from_title") != std::string::npos && is_true(last)) p.exclude_CELL_from_title = true;
    if (s.find("colored_tics") != std::string::npos && is_true(last)) p.colored_tics = true;
  }
  for (int32_t i = 1; i <= 16; ++i) p.write_position_reflexion(i) = p.write_d_reflexion(i) = false;

  read_fixed_styles(r, "PLV FILE OPTIONS", "PLV PLOT OPTIONS", p.set_PLV_pattern, plv_defaults);
  // This set has no section in the settings file: it takes the default colours at each read, with
  // marker 5, size 2.5 and no use of the stored values.
  for (int32_t i = 1; i <= p.MaxCourbes; ++i) p.set_MIC_pattern(i) = {table_colour(i), 5, 2.5f, 0, 1};
}

void read_edit_files_and_kinds(Reader& r, Tavimore_params& p) {
  for (int32_t i = 1; i <= 4; ++i) p.user_file_extension(i) = p.user_file_name(i) = "";
  std::string line;
  if (r.section("EDIT FILES")) {
    (void)r.line(line);
    p.nb_user_files = 0;
    while (true) {
      // The loop leaves the count at 4 whether the slots are used up or the file ends first. A
      // line without '!' still takes its slot, which stays empty from the clearing above.
      if (p.nb_user_files + 1 > 4 || !r.line(line)) {
        p.nb_user_files = 4;
        break;
      }
      ++p.nb_user_files;
      const std::size_t bang = line.find('!');
      if (bang == std::string::npos) continue;
      p.user_file_extension(p.nb_user_files) = fio::trim(fio::adjustl(line.substr(0, bang)));
      p.user_file_name(p.nb_user_files) = fio::trim(fio::adjustl(line.substr(bang + 1)));
    }
  }
  // Emptied first so that entries from an earlier settings file cannot survive: the last loop of
  // this function recognises what the file did not supply by its blank fields.
  for (const File_kind_default& d : file_kind_defaults) file_kind(p, d.number) = File_kind{};
  if (r.section("DATA FILES EXTENSIONS")) {
    (void)r.line(line);
    while (r.line(line)) {
      const std::size_t bang = line.find('!');
      if (bang == std::string::npos) break;
      int32_t n = 0;
      fio::FStr<37> filter;
      // A row is number, filter, '!' and description, as in "1 *.XY;*.DAT ! X,Y data". The first
      // row that does not fit, a blank line included, ends the table. The title line has to be
      // skipped before the loop because it starts with '!', so nothing could be read in front of
      // it and the loop would stop there.
      if (!fio::read_list(line.substr(0, bang), n, filter).ok() || n < 1 || n > 16) break;
      p.tavimore_data_file(n).extension = fio::adjustl(filter.view());
      p.tavimore_data_file(n).type = fio::adjustl(fio::cut_pad(line.substr(bang + 1), 37));
    }
  }
  for (const File_kind_default& d : file_kind_defaults) {
    File_kind& k = file_kind(p, d.number);
    // The file can describe formats 1 to 16 only, so higher numbers take the built-in text. If
    // either half of an entry is blank, both halves are replaced, which keeps the filter and its
    // description in step.
    if (d.number > 16 || k.extension.blank() || k.type.blank()) {
      k.extension = d.extension;
      k.type = d.type;
    }
  }
}

bool in(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

void read_default_formats(Reader& r, Tavimore_params& p) {
  std::string line;
  bool ok = false;
  bool reject = true;
  if (r.section("DEFAULT FORMAT") && r.line(line)) {
    const int32_t n = items(line, ok);
    // Starting from the present values lets a short line change only what it names: "3" sets the
    // pattern format and keeps the other two. One number out of range rejects the whole line, and
    // then the three defaults apply.
    int32_t v[3] = {p.my_PAT_default_format, p.my_RAW_data_default_format, p.my_PROF_default_format};
    if (n >= 1 && n <= 3) {
      fio::Status st = n == 1 ? fio::read_list(line, v[0])
                              : n == 2 ? fio::read_list(line, v[0], v[1]) : fio::read_list(line, v[0], v[1], v[2]);
      reject = !st.ok() || !in(v[0], 1, 16) || (n >= 2 && !in(v[1], 51, 57)) || (n == 3 && !in(v[2], 100, 106));
      if (!reject) {
        p.my_PAT_default_format = v[0], p.my_RAW_data_default_format = v[1], p.my_PROF_default_format = v[2];
      }
    } else {
      reject = false;  // another number of items keeps the three
    }
  }
  if (reject) {
    p.my_PAT_default_format = p.file_format.PAT_start;
    p.my_RAW_data_default_format = p.file_format.UXD_multi;
    p.my_PROF_default_format = 101;
  }

  reject = true;
  if (r.section("COMMAND LINE DEFAULT FORMATS") && r.line(line)) {
    const int32_t n = items(line, ok);
    int32_t a = 0, b = 0, c = 0;
    if (n == 0) {
      reject = false;
    } else if (n == 1) {
      reject = !fio::read_list(line, a).ok() || !in(a, 1, 16);
      if (!reject) p.my_cmd_line_default_format_dat = a;
    } else if (n == 2) {
      // With two numbers, the second tells its own kind by its value. "1 101" sets the profile
      // format to 101 and puts the multi-scan format back to 56, while "1 52" sets the multi-scan
      // format and leaves the profile format as it was.
      reject = !fio::read_list(line, a, b).ok() || !in(a, 1, 16) || b < 51;
      if (!reject) {
        p.my_cmd_line_default_format_dat = a;
        if (in(b, 100, 106)) {
          p.my_cmd_line_default_format_prf = b;
          p.my_cmd_line_default_format_uxd = 56;
        } else {
          p.my_cmd_line_default_format_uxd = b;
        }
      }
    } else {
      reject = !fio::read_list(line, a, b, c).ok() || !in(a, 1, 16);
      if (!reject) {
        // The last two numbers are accepted in either order. The writer puts the profile format
        // before the multi-scan one, so "1 101 56" arrives as b = 101 and c = 56 and is swapped
        // here before the ranges are checked.
        if (in(b, 100, 106) && in(c, 51, 57)) std::swap(b, c);
        reject = !(in(b, 51, 57) && in(c, 100, 106));
        if (!reject) {
          p.my_cmd_line_default_format_dat = a;
          p.my_cmd_line_default_format_uxd = b;
          p.my_cmd_line_default_format_prf = c;
        }
      }
    }
  }
  if (reject) {
    p.my_cmd_line_default_format_dat = 1;
    p.my_cmd_line_default_format_uxd = 56;
    p.my_cmd_line_default_format_prf = 101;
  }

  int32_t s = 1, m = 1;
  bool keep = false;
  if (r.section("DEFAULT COMMAND LINE VALUES FOR") && r.line(line)) {
    const int32_t n = items(line, ok);
    int32_t a = 0, b = 0;
    if (n == 0) {
      keep = true;
    } else if (n == 1) {
      if (fio::read_list(line, a).ok() && in(std::abs(a), 1, 3)) s = a, m = p.my_cmd_line_default_MIC_PLOT;
    } else if (fio::read_list(line, a, b).ok() && in(std::abs(a), 1, 3) && in(b, 1, 2)) {
      s = a, m = b;
    }
  }
  if (!keep) p.my_cmd_line_default_SINGLE_PRF = s, p.my_cmd_line_default_MIC_PLOT = m;
  // Taken back from the stored value because an empty line in the file keeps the earlier setting,
  // while s itself would still hold its starting 1.
  s = p.my_cmd_line_default_SINGLE_PRF;
  // The size of the number picks one of the three plots and its sign asks for sorting: -2 selects
  // the sintheta plot with sorted X values.
  p.F2calc_F2obs_plot = std::abs(s) == 1;
  p.sintheta_plot = std::abs(s) == 2;
  p.Flipping_ratio_plot = std::abs(s) == 3;
  p.sort_X_values = s < 0;
}

void read_colours(Reader& r, Tavimore_params& p) {
  // The order of this table is the order of the lines in the section. read_color ignores the label
  // in front of the colon, so a line moved in the file, or a row moved here, would send a colour
  // to the wrong item.
  const std::pair<int32_t*, int32_t> screen[] = {{&p.back_screen_color, rgb(166, 202, 240)},
                                                 {&p.back_text_color, rgb(0, 0, 255)},
                                                 {&p.back_plot_color, rgb(255, 255, 255)},
                                                 {&p.frame_color, rgb(0, 0, 0)}};
  const bool found = r.section("BACKGROUND SCREEN");
  for (const auto& [colour, fallback] : screen) {
    if (!found) {
      *colour = fallback;
      continue;
    }
    // Set to 1 before each call, since read_color writes this flag only to report a failure.
    // Without it, one bad line would make the following colours fall back too.
    int32_t ok = 1;
    read_color(r.unit(), *colour, ok);
    if (ok == 0) *colour = fallback;
  }
  p.excluded_region_color = rgb(192, 192, 192);
  std::string line;
  if (r.section("EXCLUDED REGION COLOR") && r.line(line)) {
    int32_t ok = 0, c = 0;
    decode_rgb_color(fio::trim(line), c, ok);
    if (ok) p.excluded_region_color = c;
  }
}

// Reads the instrument values. The order inside matters for IRESO: the number of resolution values
// sets it first, and a readable IRF section then replaces it with its own.
void read_resolution_and_wavelengths(Reader& r, Tavimore_params& p, int32_t show_messages) {
  p.my_U = p.my_V = p.my_W = p.my_X = p.my_Y = p.my_Z = 0.0f;
  p.IRF_known = false;
  std::string line;
  bool ok = false;
  if (r.open()) {
    (void)r.section("MY RESOLUTION PARAMETERS");  // the lines are read from where it stopped
    // Lines starting with '!' are passed over, such as the two formula lines the writer adds, and
    // the first other line is the only one examined.
    while (r.line(line)) {
      if (fio::adjustl(line).rfind('!', 0) == 0) continue;
      const int32_t n = items(line, ok);
      float v[6] = {};
      if (n >= 3) p.IRESO = n <= 4 ? -2 : 1;
      fio::Status st;
      if (n == 3) st = fio::read_list(line, v[0], v[1], v[2]);
      else if (n == 4) st = fio::read_list(line, v[0], v[1], v[2], v[5]);
      else if (n == 5) st = fio::read_list(line, v[0], v[1], v[2], v[3], v[4]);
      else if (n >= 6) st = fio::read_list(line, v[0], v[1], v[2], v[3], v[4], v[5]);
      if (n >= 3 && st.ok()) {
        p.my_U = v[0], p.my_V = v[1], p.my_W = v[2], p.my_X = v[3], p.my_Y = v[4], p.my_Z = v[5];
        p.IRF_known = true;
      }
      break;
    }
  }
  p.create_IPC_file = false;
  if (r.section("DETERMINATION OF INTRINSIC PROFI") && r.line(line)) p.create_IPC_file = is_true(first_char(line));

  bool fallback = true;
  if ((r.section("MY X-Rays WAVELENGTHS (A)") || r.section("MY WAVELENGTHS (A)")) && r.line(line)) {
    const int32_t n = items(line, ok);
    float a1 = 0, a2 = 0, ri = 0, ct = 0;
    // An empty or uncountable line keeps the wavelengths already in force. A missing section,
    // unreadable numbers or more than four items lead to the copper K-alpha pair below.
    if (n == 0 || !ok) {
      fallback = false;
    } else if (n == 1 && fio::read_list(line, a1).ok()) {
      p.alpha1 = p.alpha2 = a1, p.ratio_I = 1.0f, p.CTHM = 0.0f, fallback = false;
    } else if (n == 2 && fio::read_list(line, a1, a2).ok()) {
      // Two wavelengths closer than eps are treated as a single line, with the first value used
      // twice and a ratio of 1. Distinct ones such as 1.5406 and 1.5444 get a ratio of 0.5.
      const bool same = std::abs(a1 - a2) < p.eps;
      p.alpha1 = a1, p.alpha2 = same ? a1 : a2, p.ratio_I = same ? 1.0f : 0.5f, p.CTHM = 0.0f, fallback = false;
    } else if (n == 3 && fio::read_list(line, a1, a2, ri).ok()) {
      p.alpha1 = a1, p.alpha2 = a2, p.ratio_I = ri, p.CTHM = 0.0f, fallback = false;
    } else if (n == 4 && fio::read_list(line, a1, a2, ri, ct).ok()) {
      p.alpha1 = a1, p.alpha2 = a2, p.ratio_I = ri, p.CTHM = ct, fallback = false;
    }
  }
  if (fallback) {
    p.alpha1 = p.wave_cu_Ka.Ka1, p.alpha2 = p.wave_cu_Ka.Ka2, p.ratio_I = 0.5f, p.CTHM = 0.0f;
  }

  p.scroll_name.irf = "";
  int32_t kind = 0;
  // The file's name is read into a field as wide as its line, so that no name is cut.
  std::string rec, name;
  // The string is widened first because the span writes into existing characters: over an empty
  // string there would be no room for the name. The comma operator keeps this after the record is
  // fetched and before it is read.
  if (r.section("MY IRF FILE") && r.unit().next(rec) &&
      (name.assign(rec.size(), ' '), fio::read_list(rec, kind, fio::CharSpan(name)).ok())) {
    p.scroll_name.irf = fio::trim(fio::adjustl(name));
    p.IRESO = kind;
    // A name whose file does not exist is reported and dropped only when messages are allowed; in
    // a silent read it is kept as given.
    if (!p.scroll_name.irf.blank() && !kit::os::file_exists(p.scroll_name.irf.trim()) && show_messages != 0) {
      p.info_box = it::message_box(p.scroll_name.irf.trim() + " Erroneous IRF file defined in Tavimore.set !",
                                   "Tavimore message:");
      p.scroll_name.irf = "";
    }
  }
}

void read_frame_and_graduations(Reader& r, Tavimore_params& p) {
  // The four values belong together: 0.85 - 0.15 is the height 0.7. The bottom is the larger
  // number because vertical portions grow downwards, as get_coord_pixel shows. The width read next
  // goes to largeur_tmp and not to largeur, and anything outside 0.2 to 0.8 becomes 0.7.
  p.cadre.largeur = 0.7f, p.cadre.hauteur = 0.7f, p.cadre.bas = 0.85f, p.cadre.haut = 0.15f;
  float width = 0;
  p.cadre.largeur_tmp =
      r.section("FRAME WIDTH") && fio::read_list(r.unit(), width).ok() && width >= 0.2f && width <= 0.8f ? width : 0.7f;

  auto frame_defaults = [&p] {
    p.frame_line_thickness = 3;
    p.major_X_tics = {3, 4}, p.major_Y_tics = {3, 4}, p.minor_X_tics = {1, 3}, p.minor_Y_tics = {1, 3};
  };
  std::string line;
  bool ok = false;
  if (r.section("FRAME FEATURES") && r.line(line)) {
    const int32_t n = items(line, ok);
    // The integers of the line; a token that is not one makes the line unreadable.
    std::string spaced = line;
    // Commas become blanks so that the stream below splits the same values whichever separator is
    // used. The number of integers found is then checked against the count from items().
    std::replace(spaced.begin(), spaced.end(), ',', ' ');
    std::istringstream in(spaced);
    std::vector<int32_t> v;
    std::string token;
    bool readable = true;
    while (in >> token) {
      int32_t x = 0;
      if (fio::read_list(token, x).ok()) v.push_back(x);
      else readable = false;
    }
    const bool st_ok = readable && static_cast<int32_t>(v.size()) == n;
    const bool range = std::all_of(v.begin(), v.end(), [](int32_t e) { return e >= 0 && e <= 9; });
    // A value outside 0 to 9 brings back the defaults whatever the count. A line with another
    // number of items whose integers are in range falls through every branch and keeps the present
    // features.
    if ((n == 5 || n == 9) && (!st_ok || !range)) frame_defaults();
    else if (!range) frame_defaults();
    else if (n == 5) {
      // Five values serve both axes: frame, major thickness, minor thickness, major length, minor
      // length. Nine values give the axes separately, the four thicknesses before the four
      // lengths, so "3 3 3 1 1 4 4 3 3" yields major tics {3, 4} and minor tics {1, 3}, the same
      // as the defaults.
      p.frame_line_thickness = v[0];
      p.major_X_tics = p.major_Y_tics = {v[1], v[3]};
      p.minor_X_tics = p.minor_Y_tics = {v[2], v[4]};
    } else if (n == 9) {
      p.frame_line_thickness = v[0];
      p.major_X_tics = {v[1], v[5]}, p.major_Y_tics = {v[2], v[6]};
      p.minor_X_tics = {v[3], v[7]}, p.minor_Y_tics = {v[4], v[8]};
    }
  } else {
    frame_defaults();
  }

  p.grad_X.nb = p.grad_Y.nb = 0;
  p.X_tics_number = p.Y_tics_number = 5;
  p.grad_auto_X = p.grad_auto_Y = true;
  if (r.section("[GRADUATIONS]") && r.line(line)) {
    const int32_t n = items(line, ok);
    int32_t gx = 0, gy = 0, tx = 0, ty = 0;
    bool read = false;
    if (n == 2) read = fio::read_list(line, gx, gy).ok();
    if (n == 4) read = fio::read_list(line, gx, gy, tx, ty).ok();
    if (read) {
      // Zero means automatic, so "5 0" fixes five graduations in X and leaves Y automatic. The
      // writer relies on the same rule when it puts 0 for an automatic axis.
      if (gx != 0) p.grad_X.nb = gx, p.grad_auto_X = false;
      if (gy != 0) p.grad_Y.nb = gy, p.grad_auto_Y = false;
      if (n == 4) p.X_tics_number = tx, p.Y_tics_number = ty;
    }
  }
  p.grille_X = p.grille_Y = false;
  int32_t gx = 0, gy = 0;
  if (r.section("GRID") && r.line(line) && fio::read_list(line, gx, gy).ok()) {
    p.grille_X = gx == 1;
    p.grille_Y = gy == 1;
  }
}

// --- programs, applications, web sites and the after-run actions -----------------------

struct Builtin_program {
  // Pointers to members let one loop treat the built-in programs alike, each with its own path
  // field and its own position field. The position is the index of the program's kind text in the
  // version table.
  fio::PathText Paths_params::*path;
  int32_t Paths_params::*position;
  const char* path_default;
  const char* kind_default;
};
// In the order defaults are given.
const Builtin_program builtin_programs[] = {
    {&Paths_params::Korvalin, &Paths_params::num_korvalin, "wkv2k", "Windows version"},
    {&Paths_params::Kv_console, &Paths_params::num_kv_console, "kv2k", "DOS version"},
    {&Paths_params::my_editor, &Paths_params::num_edit, "notepad", "Windows version"},
    {&Paths_params::dicvol, &Paths_params::num_dicvol, "Wdicvol06", "Windows version"},
    {&Paths_params::supercell, &Paths_params::num_lomerine, "lomerine", "Windows version"},
    {&Paths_params::treor, &Paths_params::num_treor, "wtreor90", "Windows version"},
    {&Paths_params::ito, &Paths_params::num_ito, "wito15", "Windows version"},
    {&Paths_params::kedlo, &Paths_params::num_kedlo, "kedlo", "Windows version"},
    {&Paths_params::tervosin, &Paths_params::num_tervosin, "tervosin", "Windows version"},
    {&Paths_params::nelvin, &Paths_params::num_nelvin, "nelvin", "Windows version"},
};
// Must stay the row of my_editor in the table above. The numbers returned by builtin_of are rows
// of that table as well, so inserting or moving a row means changing them all together.
constexpr int builtin_editor = 2;

// The built-in entry a key names (-1: a user program).
int builtin_of(const std::string& key) {
  // Keys arrive in upper case. The prefix test accepts names with a version in them, such as
  // DICVOL06, while KORVALIN and the editor need an exact match. The last two rows of the table
  // have no key, so lines with their names become user programs.
  auto begins = [&](const char* b) { return key.rfind(b, 0) == 0; };
  if (key == "KORVALIN") return 0;
  if (key == "KV_CONSOLE") return 1;
  if (key == "EDIT" || key == "EDITOR") return builtin_editor;
  if (begins("DICVOL")) return 3;
  if (begins("TREOR")) return 5;
  if (begins("ITO")) return 6;
  if (begins("LOMERINE")) return 4;
  if (begins("KEDLO")) return 7;
  return -1;
}

bool contains_case_blind(const std::string& text, const char* piece) {
  return macros_l_case(text).find(piece) != std::string::npos;
}

// A program given as a shortcut: ".lnk" in the file's own name, in any letter case (a folder's
// name holds no shortcut).
bool is_shortcut(const std::string& path) { return contains_case_blind(std::string(own_name(path)), ".lnk"); }

// Reads lines of the form "name = path ! description ! kind" until a blank line or one starting
// with '!'. Known names fill the built-in entries and the rest become user programs. Built-ins
// take positions in the order they appear, and those the file did not set follow with their
// defaults.
void read_programs(Reader& r, Tavimore_params& p) {
  p.nb_progs = p.nb_user_progr = 0;
  bool set[std::size(builtin_programs)] = {};
  std::string line;
  if (r.section("RUN PROGRAMS")) {
    while (r.line(line) && fio::len_trim(line) > 0) {
      const std::string text = fio::adjustl(line);
      if (text.front() == '!') break;
      // Keys are matched in upper case; paths keep their letter case.
      const std::size_t eq = text.find('=');
      const std::string key = macros_u_case(fio::trim(text.substr(0, eq)));
      if (key.empty()) continue;
      const std::string rest = eq == std::string::npos ? "" : text.substr(eq + 1);
      // With two marks, the text between them is the description and the text after the last is
      // the kind. With a single mark both positions are equal, and the callers below test for
      // that.
      const std::size_t first_bang = rest.find('!'), last_bang = rest.rfind('!');
      std::string path = fio::adjustl(rest.substr(0, first_bang));
      std::erase(path, '"');
      path = fio::trim(path);
      const int b = builtin_of(key);
      if (b >= 0) {
        const Builtin_program& e = builtin_programs[b];
        // A repeated key keeps the entry's position; a line that sets nothing gives it back.
        const bool fresh = !set[b];
        int32_t position = fresh ? p.nb_progs + 1 : p.*e.position;
        // Skipping before nb_progs is raised means an unusable line uses no position. An entry
        // never set this way is completed with its defaults in the loop at the end.
        if (path.empty() || first_bang == std::string::npos || is_shortcut(path)) continue;
        if (fresh) p.nb_progs = position;
        p.*e.position = position;
        // Without a kind text of its own the entry keeps its default kind.
        p.version(position) = first_bang != last_bang ? fio::adjustl(rest.substr(last_bang + 1)) : e.kind_default;
        if (b == builtin_editor) {
          // The search starts at the file's own name, so a folder containing ".exe" is left alone.
          // The extension and whatever follows it are dropped: a path ending in "Edit.exe" is
          // stored ending in "Edit".
          const std::size_t exe = macros_l_case(path).find(".exe", name_start(path));
          if (exe != std::string::npos) path = path.substr(0, exe);
        }
        p.*e.path = path;
        set[b] = true;
        windows_or_dos_version(position);
        continue;
      }
      // Programs beyond the limit are ignored, but the reading goes on, since a built-in name may
      // still come later in the section.
      if (p.nb_user_progr >= max_user_programs) continue;
      const int32_t j = ++p.nb_user_progr;
      const int32_t position = user_program_position(j);
      p.user_progr_name(j) = key;
      p.user_progr(j) = path;
      p.user_progr_help(j) = "";
      p.version(position) = "";
      p.korvalin_progr(j) = false;
      if (first_bang != std::string::npos && first_bang != last_bang) {
        p.user_progr_help(j) = fio::trim(fio::adjustl(rest.substr(first_bang + 1, last_bang - first_bang - 1)));
        p.version(position) = fio::adjustl(rest.substr(last_bang + 1));
      } else if (first_bang != std::string::npos) {
        p.user_progr_help(j) = fio::trim(fio::adjustl(rest.substr(first_bang + 1)));
      }
      // A description whose first eight letters are "korvalin", in any letter case, marks the user
      // program as one of that family. The flag therefore depends on the text the user typed, and
      // rewording it changes the flag.
      p.korvalin_progr(j) = macros_l_case(p.user_progr_help(j).view().substr(0, 8)) == "korvalin";
      if (is_shortcut(path)) p.version(position) = "";
      else windows_or_dos_version(position);
    }
  }
  for (std::size_t b = 0; b < std::size(builtin_programs); ++b) {
    const Builtin_program& e = builtin_programs[b];
    // Entries not set by the file are appended after those that were. Since each table row takes
    // exactly one position, in the first pass or here, nb_progs ends at ten.
    if (set[b] && b < 8) continue;
    const int32_t position = ++p.nb_progs;
    p.*e.position = position;
    p.*e.path = e.path_default;
    p.version(position) = e.kind_default;
    windows_or_dos_version(position);
  }
  // Clears the unused slots so that programs from an earlier settings file do not remain when the
  // new list is shorter.
  for (int32_t j = p.nb_user_progr + 1; j <= max_user_programs; ++j) {
    p.user_progr_name(j) = p.user_progr(j) = p.user_progr_help(j) = "";
    p.korvalin_progr(j) = false;
  }
}

void read_applications_and_sites(Reader& r, Tavimore_params& p) {
  const std::pair<const char*, fio::PathText*> apps[] = {
      {"BROWSER", &p.system_browser},     {"POSTSCRIPTVIEWER", &p.system_PS_viewer},
      {"PDFREADER", &p.system_PDF_reader}, {"BMPVIEWER", &p.system_BMP_viewer},
      {"HGLVIEWER", &p.system_HGL_viewer}, {"CIFVIEWER", &p.system_CIF_viewer}};
  for (const auto& [key, app] : apps) *app = "";
  std::string line;
  if (r.section("SYSTEM APPLICATIONS")) {
    // A line without '=' is skipped rather than ending the list, so reading runs on to a line
    // starting with '!' or to the end of the file. Lines from later sections are looked at as well
    // and count only if their key is one of the six.
    while (r.line(line)) {
      const std::string text = fio::adjustl(line);
      if (!text.empty() && text.front() == '!') break;
      const std::size_t eq = text.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = macros_u_case(fio::trim(text.substr(0, eq)));
      for (const auto& [k, app] : apps)
        if (key == k) *app = fio::trim(fio::adjustl(text.substr(eq + 1)));  // the path keeps its case
    }
  }
  p.nb_web_sites = 0;
  if (r.section("WEB SITES")) {
    while (r.line(line)) {
      const std::string text = fio::adjustl(line);
      const std::size_t eq = text.find('=');
      // Unlike the applications, this list stops at the first line without '=', which is how the
      // writer's blank line closes it. Only the first '=' splits the line, so an address may
      // contain others.
      if (eq == std::string::npos) break;
      if (p.nb_web_sites >= max_web_sites) continue;
      const int32_t k = ++p.nb_web_sites;
      const std::string rest = text.substr(eq + 1);
      const std::size_t bang = rest.find('!');
      p.web_site_name(k) = fio::trim(text.substr(0, eq));
      p.web_site_address(k) = fio::trim(fio::adjustl(rest.substr(0, bang)));
      p.web_site_comment(k) = bang == std::string::npos ? "" : fio::trim(fio::adjustl(rest.substr(bang + 1)));
    }
  }
  p.plot_prf = true;
  p.edit_pcr = p.edit_new = p.edit_kedlo = p.draw_kvs = false;
  if (r.section("AFTER KORVALIN RUN") && r.line(line)) {
    std::istringstream words(macros_u_case(line));
    std::string w;
    for (int i = 0; i < 8 && words >> w; ++i) {
      w = w.substr(0, 16);
      if (w == "NO_PLOT_PRF") p.plot_prf = false;
      else if (w == "EDIT_PCR") p.edit_pcr = true;
      else if (w == "EDIT_NEW") p.edit_new = true;
      else if (w == "DRAW_KVS") p.draw_kvs = true;
      else if (w == "KEDLO" || w == "EDIT_KEDLO") p.edit_kedlo = true, p.edit_pcr = p.edit_new = false;
    }
  }
}

// Reads the folder, the last file name and its format number from three successive lines. It has
// to run after read_default_formats, because the format found here replaces one of the defaults
// set there.
void read_directory_file(Tavimore_params& p) {
  if (p.tavimore_path_name.blank()) return;
  p.tavimore_dir = p.tavimore_path_name.trim() + kit::os::separator() + "tavimore.dir";
  if (!kit::os::file_exists(p.tavimore_dir.trim())) return;
  fio::LineReader unit;
  if (!unit.open(p.tavimore_dir.trim())) return;
  std::string rec;
  if (unit.next(rec)) {
    p.data_directory = with_trailing_separator(fio::adjustl(rec));
  }
  if (!unit.next(rec) || fio::len_trim(rec) == 0) return;
  const std::string name = fio::trim(fio::adjustl(rec));
  p.scroll_name.pattern = name;
  // Starts from the present format, so a missing or unreadable third line leaves it unchanged.
  int32_t n = p.Num_file_format;
  if (unit.next(rec) && fio::read_list(rec, n).ok()) p.Num_file_format = n;
  p.my_default_format = p.Num_file_format;
  n = p.Num_file_format;
  // The name was first stored as a pattern; the format number then decides whether it moves.
  // Format 52 makes it the raw file, 101 the profile file and -1 the pgf file, each time clearing
  // the pattern name. Other numbers leave it there and become the default pattern format.
  if (in(n, 51, 57)) {
    p.my_RAW_data_default_format = n;
    p.scroll_name.raw = name;
    p.scroll_name.pattern = "";
  } else if (in(n, 100, 106)) {
    p.my_PROF_default_format = n;
    p.scroll_name.rietveld = name;
    p.scroll_name.pattern = "";
  } else if (n == -1) {
    p.scroll_name.pgf = name;
    p.scroll_name.pattern = "";
  } else {
    p.my_PAT_default_format = n;
  }
}

}  // namespace

// Reads one line of the form "label: value", where the value is a whole number or a colour text.
// ok is set to 0 at the end of the file or when the value cannot be decoded and is otherwise left
// untouched, so the caller must set it beforehand.
void read_color(fio::LineReader& unit, int32_t& color, int32_t& ok) {
  std::string rec;
  if (!unit.next(rec)) {
    ok = 0;
    return;
  }
  const std::string line = fio::cut_pad(rec, line_width);
  const std::size_t colon = line.find(':');
  const std::string value = colon == std::string::npos ? "" : fio::trim(line.substr(colon + 1));
  // A line with no value after the colon is not a failure: both the colour and ok keep what the
  // caller passed in.
  if (value.empty()) return;
  int32_t c = 0;
  if (fio::read_list(value, c).ok()) {
    color = c;
    return;
  }
  int32_t decoded = 0;
  decode_rgb_color(fio::adjustl(value), c, decoded);
  if (decoded) color = c;
  else ok = 0;
}

// Loads every setting in a fixed order. A missing file is not an error: the steps then get a
// reader without a file and put in their defaults. The options come before rebuild_sigma_store,
// which needs the sigma flag, and the second half comes last because it closes the file.
void read_tavimore_set(int32_t show_messages) {
  Tavimore_params& p = tavimore_params();
  fio::LineReader file;
  const std::string name = p.tavimore_file_setup.trim();
  const bool exists = kit::os::file_exists(name) && file.open(name);
  Reader r(exists ? &file : nullptr);
  read_window(r, p);
  read_options(r, p);
  rebuild_sigma_store(p);
  read_shifts_and_thresholds(r, p);
  read_pattern_styles(r, p);
  read_edit_files_and_kinds(r, p);
  read_default_formats(r, p);
  read_colours(r, p);
  read_resolution_and_wavelengths(r, p, show_messages);
  read_frame_and_graduations(r, p);
  read_tavimore_set_suite(exists ? &file : nullptr, show_messages);
}

void read_tavimore_set_suite(fio::LineReader* unit, int32_t /*show_messages*/) {
  Tavimore_params& p = tavimore_params();
  // A second Reader over the same unit works because each section search rewinds; no position is
  // carried over from the first half. The unit may be null here too.
  Reader r(unit);
  read_text_items(unit);
  read_programs(r, p);
  read_applications_and_sites(r, p);
  if (unit) *unit = fio::LineReader();  // closed before the directory file is read
  read_directory_file(tavimore_params());
}

// --- the writer ------------------------------------------------------------------------

namespace {

std::string rgb_text(int32_t colour) {
  fio::FStr<16> t;
  get_rgb_color(colour, t);
  return t.trim();
}

// A text in w columns: right-aligned when shorter, its first w characters when longer.
std::string a_field(std::string_view text, std::size_t w) {
  // A user program name passes through here with 13 columns, so a longer one is cut in the saved
  // file. The label " Korvalin = ", with 12 characters, gets four blanks in front to fill 16.
  if (text.size() >= w) return std::string(text.substr(0, w));
  return std::string(w - text.size(), ' ') + std::string(text);
}

}  // namespace

// Writes the second form that read_style_line accepts: slot, colour text, then marker, size, style
// and pen width. The colour text must keep its closing parenthesis, since the reader looks for the
// numbers after it. The size is saved with one decimal, so finer values are rounded.
std::string style_line(int32_t n, const Pattern_features& f) {
  return fio::edit_i(n, 3) + " " + a_field(rgb_text(f.color), 16) + std::string(6, ' ') + fio::edit_i(f.type, 3) +
         std::string(6, ' ') + fio::edit_f(f.size, 4, 1) + std::string(6, ' ') + fio::edit_i(f.style, 2) +
         std::string(10, ' ') + fio::edit_i(f.pen_width, 2);
}

namespace {

// Puts the separator before every value, the first included, so that neighbouring numbers stay
// apart even when one fills its whole width.
std::string f_list(std::initializer_list<float> values, int w, int d, const char* sep = " ") {
  std::string s;
  for (float v : values) s += sep + fio::edit_f(v, w, d);
  return s;
}

void write_programs(const Tavimore_params& p, const std::function<void(const std::string&)>& line) {
  line("[RUN PROGRAMS]");
  struct Written {
    // A reference into the settings record, not a copy. The table lives only during this call, so
    // p outlives it.
    const fio::PathText& path;
    int32_t position;
    const char* label;
    const char* description;
  };
  const Written written[] = {{p.Korvalin, p.num_korvalin, " Korvalin = ", "    ! Korvalin program  "},
                             {p.my_editor, p.num_edit, "      Edit = ", "    ! My favorite editor"},
                             {p.dicvol, p.num_dicvol, "    Dicvol = ", "    ! Dicvol program    "},
                             {p.supercell, p.num_lomerine, " Lomerine = ", "    ! Lomerine program  "},
                             {p.treor, p.num_treor, "     Treor = ", "    ! TREOR90 program   "},
                             {p.ito, p.num_ito, "     ITO = ", "    ! ITO15 program     "}};
  auto kind = [&p](int32_t position) {
    // A position outside the table gives an empty kind instead of an index out of bounds, for
    // instance for a program whose position is still 0.
    return position >= 1 && position <= program_kind_slots ? p.version(position).trim() : std::string();
  };
  for (const Written& w : written)
    if (!w.path.blank())
      line(a_field(w.label, 16) + w.path.trim() + w.description + "  !  " + kind(w.position));
  for (int32_t j = 1; j <= std::min(p.nb_user_progr, max_user_programs); ++j)
    line(a_field(p.user_progr_name(j).trim(), 13) + " = " + p.user_progr(j).trim() + "  ! " +
         p.user_progr_help(j).trim() + "  !  " + kind(user_program_position(j)));
  // This blank line is needed: read_programs stops at it. Without it, the next section title and
  // the application lines would be taken as user programs.
  line("");
  line("[SYSTEM APPLICATIONS]");
  line("Browser          = " + p.system_browser.trim());
  line("PostScriptViewer = " + p.system_PS_viewer.trim());
  line("PDFreader        = " + p.system_PDF_reader.trim());
  line("BMPviewer        = " + p.system_BMP_viewer.trim());
  line("HGLviewer        = " + p.system_HGL_viewer.trim());
  line("CIFviewer        = " + p.system_CIF_viewer.trim());
  if (p.nb_web_sites > 0) {
    line("");
    line("[WEB SITES]");
    for (int32_t k = 1; k <= std::min(p.nb_web_sites, max_web_sites); ++k)
      line(fio::cut_pad(p.web_site_name(k).trim(), 16) + " = " + p.web_site_address(k).trim() + " ! " +
           p.web_site_comment(k).trim());
  }
  line("");
  line("[AFTER KORVALIN RUN]");
  // A single edit word is written, the first that applies in this order. On reading, the negative
  // words match nothing and the defaults give the same result.
  const char* edit = p.edit_pcr ? "edit_pcr" : p.edit_new ? "edit_new" : p.edit_kedlo ? "edit_kedlo" : "no_edit_pcr";
  line(std::string("  ") + (p.plot_prf ? "plot_prf" : "no_plot_prf") + "  " + edit + "  " +
       (p.draw_kvs ? "draw_kvs" : "no_draw_kvs"));
  line("");
}

// The sections from the wavelengths to the colours: instrument, formats and screen.
void write_instrument_sections(const Tavimore_params& p, const std::function<void(const std::string&)>& line) {
  line("[MY WAVELENGTHS (A)]");
  line("  " + f_list({p.alpha1, p.alpha2, p.ratio_I, p.CTHM}, 8, 5));
  line("");
  line("[MY RESOLUTION PARAMETERS (U,V,W,X,Y,Z)]");
  line("! HG**2= U.tan**2(theta) + V.tan(theta) + W");
  line("! HL   = X.tan(theta) + Y/cos(theta) + Z");
  line("  " + f_list({p.my_U, p.my_V, p.my_W, p.my_X, p.my_Y, p.my_Z}, 7, 4));
  if (!p.scroll_name.irf.blank()) {
    line("");
    line("[MY IRF FILE (IRESO  IRF file name)]");
    line(fio::edit_i(p.IRESO, 3) + "     " + p.scroll_name.irf.trim());
    line("");
  }
  line("");
  line("[DETERMINATION OF INTRINSIC PROFILE COMPONENTS]");
  line(p.create_IPC_file ? " Y" : " N");
  line("");
  line("[DATA FILES EXTENSIONS]");
  line("! format_number   extension                            type");
  for (int32_t i = 1; i <= 16; ++i) {
    const std::string start = "     " + fio::edit_i(i, 3) + "     " + p.tavimore_data_file(i).extension.trim();
    // The mark is placed after at least 49 columns, but a longer filter moves it to the right
    // instead of being cut. The reader finds the mark by search, so the column itself is only for
    // alignment.
    line(fio::cut_pad(start, std::max<std::size_t>(49, start.size())) + "! " + p.tavimore_data_file(i).type.trim());
  }
  line("");
  line("[MY DEFAULT FORMATS (pattern, raw, Rietveld/profile)]");
  line("  " + (" " + fio::edit_i(p.my_PAT_default_format, 3)) + (" " + fio::edit_i(p.my_RAW_data_default_format, 3)) +
       (" " + fio::edit_i(p.my_PROF_default_format, 3)));
  line("");
  line("[MY COMMAND LINE DEFAULT FORMATS (.dat, .prf, .uxd)]");
  line("  " + fio::edit_i(p.my_cmd_line_default_format_dat, 3) + "  " + fio::edit_i(p.my_cmd_line_default_format_prf, 3) +
       "  " + fio::edit_i(p.my_cmd_line_default_format_uxd, 3));
  line("");
  line("[DEFAULT COMMAND LINE VALUES FOR SINGLE CRYSTAL .PRF (1-3) AND .MIC (1-2)]");
  line("  " + fio::edit_i(p.my_cmd_line_default_SINGLE_PRF, 3) + "  " + fio::edit_i(p.my_cmd_line_default_MIC_PLOT, 3));
  line("");
  line("[BACKGROUND SCREEN]");
  // Four lines in the order read_colours expects. The labels are for the person reading the file;
  // only the text after the colon is read back.
  line("  background screen color: " + rgb_text(p.back_screen_color));
  line("  background text color:   " + rgb_text(p.back_text_color));
  line("  background plot color:   " + rgb_text(p.back_plot_color));
  line("  plot frame color:        " + rgb_text(p.frame_color));
  line("");
  line("");
  line("[EXCLUDED REGION COLOR]");
  line(" " + rgb_text(p.excluded_region_color));
}

// Builds the whole settings file in memory and writes nothing to disk, so the caller can store it
// in one step. The section titles, the blank lines and the order of values inside a section are
// what the readers above depend on.
std::string settings_text(const Tavimore_params& p) {
  std::ostringstream o;
  auto line = [&o](const std::string& s) { o << s << '\n'; };
  auto yn = [](bool b) { return std::string(b ? "Y" : "N"); };
  line("***********************************************");
  line("*                                             *");
  line("*      T a v i m o r e   s e t t i n g s      *");
  line("*                                             *");
  line("***********************************************");
  line("");
  line("[MAIN WINDOW POSITION AND SIZE]");
  line("    " + f_list({p.tvm_window.x, p.tvm_window.y, p.tvm_window.width, p.tvm_window.height}, 6, 3));
  line("");
  line("");
  line("[DIMENSIONS OF ARRAYS]");
  line(" Max_Patterns = " + fio::edit_i(p.MaxCourbes, 5) + "    ! max. number of patterns");
  line(" Max_Points   = " + fio::edit_i(p.MaxPoints, 5) + "    ! max. number of data points");
  line(" Max_Refl     = " + fio::edit_i(p.MaxRefl, 5) + "    ! max. number of Bragg reflexions");
  line("");
  line("[OPTIONS]");
  const std::pair<const char*, bool> options[] = {
      {"write_log_file", p.log_file},       {"help_file", p.help_files},
      {"sigma_arrays", p.sigma_arrays},     {"skip_exit_message", p.skip_exit_message},
      {"pcr_history", p.PCR_history},       {"locked_cursor", p.locked_cursor},
      {"follow_tkv_folder", p.follow_tkv_folder}, {"peak_search_write_2T", p.write_position},
      {"peak_search_write_d", p.peak_search_write_d}};
  for (const auto& [key, value] : options) line(fio::cut_pad(key, 21) + "= " + yn(value));
  line("");
  line("[SHIFT AND OFFSET]");
  // These six keys fill exactly the six lines that read_shifts_and_thresholds examines; a seventh
  // would not be read unless that limit is raised as well.
  line("shift_x         = " + fio::edit_f(p.shift_x, 12, 5));
  line("shift_y         = " + fio::edit_f(p.shift_y, 12, 5));
  line("offset_x        = " + fio::edit_f(p.offset_x, 12, 5));
  line("offset_y        = " + fio::edit_f(p.offset_y, 12, 5));
  line("prf_tics        = " + fio::edit_f(p.tics_space.shift, 12, 5) + fio::edit_f(p.tics_space.interval, 12, 5));
  line("prf_diff_shift  = " + fio::edit_f(p.prf_diff_shift, 12, 5));
  line("");
  line("");
  line("[PEAK SEARCH DETECTION THRESHOLDS]");
  line("     " + f_list({p.peak_critere, p.shoulder_critere}, 6, 3));
  line("");
  line("[BACKGROUND THRESHOLD]");
  line("     " + f_list({p.background_critere}, 6, 3));
  line("");
  write_programs(p, line);
  if (p.nb_user_files != 0) {
    line("");
    line("[EDIT FILES]");
    line("!    extension                            type");
    for (int32_t i = 1; i <= std::min(p.nb_user_files, 4); ++i)
      line("     " + p.user_file_extension(i).trim() + "         !" + p.user_file_name(i).trim());
    line("");
  }
  line("");
  line("[PATTERNS PLOT OPTIONS]");
  line("! n     color             marker    size    style    pen_width");
  // With no pattern loaded, the first five styles are saved. Otherwise one style is saved per
  // pattern, plus one when sup is set, and never more than MaxCourbes: three patterns with sup set
  // give four lines. Slots not saved get the table colours at the next read.
  const int32_t shown = p.Npat == 0 ? 5 : std::min(p.Npat + (p.sup ? 1 : 0), p.MaxCourbes);
  for (int32_t i = 1; i <= shown; ++i) line(style_line(i, p.pattern(i)));
  line("");
  line("[PRF PLOT OPTIONS]");
  line("! n     color             marker    size    style   pen_width");
  for (int32_t i = 1; i <= 4; ++i) line(style_line(i, p.PRF_pattern(i)));
  // These four lines must follow the styles directly, with no blank line between, because the
  // reader takes them from where the styles ended and stops at a blank one. The value must also
  // stay the last character of its line.
  line(std::string("write_Y_negative_graduations=") + (p.write_neg_grad ? "1" : "0"));
  line(std::string("write_PRF_filename=") + (p.legend_PRF_filename.write ? "1" : "0"));
  line(std::string("exclude_CELL_from_title=") + (p.exclude_CELL_from_title ? "1" : "0"));
  line(std::string("colored_tics=") + (p.colored_tics ? "1" : "0"));
  line("");
  line("[PLV PLOT OPTIONS]");
  line("! n     color             marker    size    style   pen_width");
  for (int32_t i = 1; i <= 5; ++i) line(style_line(i, p.PLV_pattern(i)));
  line("");
  line("[GRID]");
  line(" " + fio::edit_i(p.grille_X ? 1 : 0, 3) + fio::edit_i(p.grille_Y ? 1 : 0, 3));
  line("");
  line("[GRADUATIONS]");
  line(" " + fio::edit_i(p.grad_auto_X ? 0 : p.grad_X.nb, 3) + fio::edit_i(p.grad_auto_Y ? 0 : p.grad_Y.nb, 3));
  line("");
  o << write_text_items();
  line("");
  line("");
  line("[FRAME WIDTH (0.2-0.8)]");
  line("  " + fio::edit_f(p.cadre.largeur_tmp, 5, 2));
  line("");
  line("[FRAME FEATURES]");
  std::string features;
  // Nine numbers, the frame first, then the four thicknesses and the four lengths, in the order
  // read_frame_and_graduations takes them apart.
  for (int32_t v : {p.frame_line_thickness, p.major_X_tics.thickness, p.major_Y_tics.thickness,
                    p.minor_X_tics.thickness, p.minor_Y_tics.thickness, p.major_X_tics.length, p.major_Y_tics.length,
                    p.minor_X_tics.length, p.minor_Y_tics.length})
    features += "  " + fio::edit_i(v, 3);
  line(features);
  line("");
  write_instrument_sections(p, line);
  return o.str();
}

}  // namespace

void save_tavimore_setup() {
  Tavimore_params& p = tavimore_params();
  if (it::message_box("Do you want to save settings ? ", "Save Tavimore settings:", it::box_style::yes_no) !=
      it::box_answer::yes)
    return;
  const std::string name = p.tavimore_file_setup.trim();
  // The present file is copied beside itself with the last four characters of its name replaced,
  // so "tavimore.set" becomes "tavimore.bak". The length test keeps the subtraction from wrapping
  // round. The result of the copy is ignored, so a failed backup does not stop the save.
  if (kit::os::file_exists(name) && name.size() >= 4) (void)kit::os::copy_file(name, name.substr(0, name.size() - 4) + ".bak");
  // Through a temporary file and a rename: a failed write keeps the old file.
  const fio::Status st = fio::write_file_atomic(name, settings_text(p));
  if (!st.ok()) {
    p.info_box = it::message_box(" The settings could not be saved in " + name + " ! (" + fio::failure_reason(st) + ")",
                                 "Save Tavimore settings:");
    return;
  }
  // The folder shown is whatever comes before the usual file name, found in any letter case. When
  // the settings file has another name, the message shows an empty folder.
  const std::size_t at = macros_l_case(name).find("tavimore.set");
  // The folder whole, however deep.
  const std::string folder = at == std::string::npos ? "" : name.substr(0, at);
  p.info_box = it::message_box("Tavimore.set file has been saved in " + folder + " folder.", "Save Tavimore settings:");
}

void load_setting_file() {
  Tavimore_params& p = tavimore_params();
  std::string chosen = p.tavimore_file_setup.trim();
  if (!it::choose_open_file(chosen, "Select a Tavimore setting file:", p.data_directory.trim(),
                            {{"Tavimore settings file", "*.set"}}))
    return;
  // Stored before the restart because read_tavimore_set takes the file to read from this field. If
  // the dialog is cancelled, the function has already returned and the earlier name stays.
  p.tavimore_file_setup = chosen;
  reinitialisation();
}

}  // namespace tvm
