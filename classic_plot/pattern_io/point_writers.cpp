// The point files (picked background points .BGR, selected points .PIC with their abscissa
// in the other X spaces), the extra-pattern file and the XY export.
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "classic_plot/pattern_io/writers.h"
#include "classic_plot/pattern_io/pattern_dialogs.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/utilities/output_files.h"
#include "classic_plot/utilities/pattern_formulas.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "runtime/files.h"
#include "runtime/format.h"

namespace tvm {

namespace it = kit::items;

namespace {

constexpr const char* report_title = "Tavimore message:";
constexpr int32_t question_box = it::box_style::yes_no | it::box_style::question;  // 36
constexpr float pi = 3.14159265f;

Tavimore_params& store() { return tavimore_params(); }

// The log_file flag is tested here, so callers can log without asking first whether a log is open;
// trailing blanks are dropped before the line goes out.
void log_line(const std::string& text) {
  if (store().log_file) write_log_file(fio::trim(text));
}

std::string dashes() { return std::string(80, '-'); }

// The record(s) of one formatted write, each ended by a line end.
template <class... A>
void put(std::string& out, std::string_view fmt, const A&... a) {
  for (const std::string& r : fio::records(fmt, a...)) out += r + '\n';
}

// The save dialog on one field of scroll_name, then the default extension and the split of
// the name into fichier_reduit and data_directory. False when cancelled.
bool choose_output(fio::PathText& field, const std::string& title, const it::FileFilters& filters, std::string_view ext) {
  Tavimore_params& p = store();
  // The dialog works on a copy, so a cancel leaves the remembered name in scroll_name as it was.
  std::string path = field.trim();
  if (!it::choose_save_file(path, title, p.data_directory.trim(), filters)) return false;
  field = path;
  // The extension is settled before the split so that fichier_reduit, which later appears in
  // messages and file headers, is taken from the final name. The split also replaces
  // data_directory, the folder passed to the next save dialog.
  test_extension(field, ext);
  get_name_directory(field.view(), p.fichier_reduit, p.data_directory);
  return true;
}

}  // namespace

namespace writers {

std::string name_with_suffix(std::string_view base, std::string_view suffix) {
  const std::string whole = fio::trim(base);
  const std::size_t sep = whole.find_last_of("\\/");
  const std::size_t name_start = sep == std::string::npos ? 0 : sep + 1;
  // The last dot counts as the start of an extension only when it lies after the last separator,
  // so a dot in a folder name is ignored. With the suffix ".BGR", "a.b/scan.dat" gives
  // "a.b/scan.BGR".
  const std::size_t dot = whole.rfind('.');
  const std::size_t stem_end = dot == std::string::npos || dot < name_start ? name_start : dot;
  return whole.substr(0, stem_end) + std::string(suffix);
}

// Builds the export name beside the source file and keeps the old extension as part of the stem:
// "d/scan.dat" becomes "d/scan_dat.XY", so scan.dat and scan.txt do not share one export. A name
// without an extension takes a leading underscore instead: "d/scan" becomes "d/_scan.XY".
std::string xy_output_name(std::string_view base) {
  const std::string whole = fio::trim(base);
  const std::size_t sep = whole.find_last_of("\\/");
  const std::size_t name_start = sep == std::string::npos ? 0 : sep + 1;
  const std::size_t dot = whole.rfind('.');
  if (dot == std::string::npos || dot < name_start)
    return whole.substr(0, name_start) + "_" + whole.substr(name_start) + ".XY";
  return whole.substr(0, dot) + "_" + whole.substr(dot + 1) + ".XY";
}

// Rounds to the nearest integer with halves going up, so 2.5 gives 3 and -2.5 gives -2.
int32_t rounded_count(float v) {
  // Counts beyond the 32-bit range (a diverging spline) stop at its ends.
  const double r = std::floor(static_cast<double>(v) + 0.5);
  // The comparison is negated so that NaN, for which every ordering test is false, also enters
  // this branch and comes back as 0. Both range tests must come before the cast, because
  // converting an out-of-range floating value to int32_t is undefined behaviour.
  if (!(r > -2147483648.0)) return std::isnan(r) ? 0 : std::numeric_limits<int32_t>::min();
  if (r > 2147483647.0) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

// Returns true only once the content is written. A refused path returns false with no message from
// here, while a failed write shows its reason in a box first, so callers need no error box of
// their own.
bool write_whole_file(const std::string& path, const std::string& content, bool append) {
  if (output_refused(path)) return false;
  std::string old;
  // Appending means reading the present file and writing old and new text together in one call; a
  // file that does not exist yet simply starts empty.
  if (append) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && !fio::read_file(path, old).ok()) old.clear();
  }
  const fio::Status st = fio::write_file_atomic(path, old + content);
  if (st.ok()) return true;
  it::message_box(" ! Unable to write the file " + path + " ! (" + fio::failure_reason(st) + ")", report_title,
                  it::box_style::exclamation);
  return false;
}

}  // namespace writers

// --- background points ------------------------------------------------------------------

void save_background_points() {
  // The picked points live in the last pattern of the store, and finishing with them means taking
  // that pattern off Npat. Cancelling the file dialog or failing to write returns before this, so
  // the points stay available for another try.
  Tavimore_params& p = store();
  if (p.BG_num == 0) return;
  if (it::message_box("Save background points ?", "", question_box) == it::box_answer::no) {
    p.Npat -= 1;
    p.click_on_background_point = false;
    return;
  }
  if (!choose_output(p.scroll_name.background, "", {{"Save as background file (*.BGR)", "*.BGR; *.BF"}}, ".BGR"))
    return;
  // The slot is the last pattern, or the one after it when sup is set: with Npat = 3 it is 3 or 4.
  // It has to be worked out before Npat is lowered below.
  const int32_t slot = p.Npat + (p.sup ? 1 : 0), n = p.nombre_de_points(slot), f = p.num_file_on_screen;
  std::string out;
  put(out, "(2A)", "! Data file : ", p.data_file(f).name.trim());
  put(out, "(A,I4)", "! Format:    ", p.data_file(f).format);
  put(out, "(A,I6)", "! Number of background points: ", n);
  put(out, "(A)", "! background:  positions   intensity: ");
  put(out, "(A)", "!--------------------------------------");
  // The lines are formatted once and kept, since the same text goes to the file and, if a log is
  // open, to the log.
  std::vector<std::string> points;
  for (int32_t i = 1; i <= n; ++i) points.push_back(fio::line("(2(2X,F12.5))", p.X(i, slot), p.Y(i, slot)));
  for (const std::string& l : points) out += l + '\n';
  // A file that cannot be written keeps the points, as a cancelled dialog does.
  const std::string full = p.scroll_name.background.trim();
  // The last argument asks for appending, so saving to an existing file adds another block with
  // its own "!" heading lines after the earlier ones.
  if (!writers::write_whole_file(full, out, true)) return;
  {
    p.info_text = fio::line("(3A,I5,A)", " The ", p.fichier_reduit.trim(), " has been created: it contains ", n,
                            " background points");
    p.info_box = it::message_box(p.info_text.trim(), report_title);
    if (p.log_file) {
      log_line(std::string(10, ' ') + "! background file: " + p.fichier_reduit.trim() + ": " +
               fio::line("(I5)", n) + " background points");
      log_line(std::string(10, ' ') + "! background:  positions   intensity: ");
      log_line(std::string(10, ' ') + "!--------------------------------------");
      for (const std::string& l : points) log_line(l);
    }
  }
  p.BG_num = 0;
  p.Npat -= 1;
  p.click_on_background_point = false;
  if (it::message_box("Edit background points file ?", "", question_box) != it::box_answer::no)
    edition_fichier(full);
}

// --- selected points --------------------------------------------------------------------

namespace {

enum class Kind { none, two_theta, tof, energy };

// The caption of a point file for the X space, the data's own abscissa and whether its
// conversion constant is missing (only the data's own space has a short form).
std::string pic_caption(int32_t space, Kind kind, bool short_form) {
  const std::string A = "\xC5";
  // The three captions are padded to the same 12 characters, so the intensity heading that follows
  // stays in the same column for each kind of data.
  const char* own = kind == Kind::two_theta ? "2Theta(deg.)" : kind == Kind::tof ? "tof(micrsec)" : "Energy(Kev) ";
  switch (space) {
    case 1: {
      const std::string first = kind == Kind::two_theta ? "#     2Theta(deg.)"
                                : kind == Kind::tof     ? "#    tof(micrsec.)"
                                                        : "#    Energy (KeV) ";
      if (short_form) return first + "   intensity";
      return first + "        d(" + A + ")       Q(" + A +
             "-1)      sinTh/l    intensity";
    }
    case 2: return "#          Q(" + A + "-1)        d(" + A + ")      sinTh/l " + own + " intensity";
    case 3: return "#            d(" + A + ")      Q(" + A + "-1)      sinTh/l " + own + " intensity";
    case 4: return "#         sinTh/l      Q(" + A + "-1)         d(" + A + ") " + own + " intensity";
    default: return "#          s(" + A + "-1)      Q(" + A + "-1)         d(" + A + ") " + own + " intensity";
  }
}

// a / b, or 0 when the divisor is zero (a point at the origin of its space).
float ratio(float a, float b) { return b == 0.0f ? 0.0f : a / b; }

// Bragg's law, with the sine of theta as the argument: lambda = 1.5 and d = 1.5 give 0.5, a 2theta
// of 60 degrees. A d of 0, which ratio and the starting kept values use for the origin, gives 0
// rather than a division by zero.
float bragg_two_theta(float lambda, float d) {
  if (d == 0.0f) return 0.0f;
  float tth = 0.0f;
  bragg_get_2theta(lambda / (2.0f * d), tth);
  return tth;
}

// The columns of one point before its intensity. kept_d and kept_stl carry the values of the
// previous point for the spaces that do not recompute them at the origin.
std::vector<float> pic_columns(int32_t space, Kind kind, bool short_form, float x, float lambda, float P,
                               float eps, float& kept_a, float& kept_b) {
  // The result has 0, 1 or 4 values, and save_selected_points picks its line format from that
  // size; another size would need a change there too. The order of the values must match the
  // headings in pic_caption.
  if (kind == Kind::none) return {};
  const bool tth = kind == Kind::two_theta;
  switch (space) {
    case 1: {
      if (short_form) return {x};
      if (tth) {
        // Dividing by 360 both halves 2theta and converts it to radians. For x = 60 and lambda =
        // 1.5, s is 0.5, d is 1.5, Q is about 4.18879 and sinTheta/lambda about 0.33333. A lambda
        // below eps has already left through the short form.
        const float s = std::sin(x * pi / 360.0f);
        return {x, ratio(lambda, 2.0f * s), 4.0f * pi * s / lambda, s / lambda};
      }
      // P links the measured abscissa to d: time of flight is P * d, energy is P / d. With P =
      // 5000, a time of 10000 gives d = 2, Q of about 3.14159 and sinTheta/lambda of 0.25.
      const float d = kind == Kind::tof ? ratio(x, P) : ratio(P, x);
      const float q = ratio(2.0f * pi, d);
      return {x, d, q, q / (4.0f * pi)};
    }
    case 2: {  // x = Q
      if (!tth && short_form) return {x};
      if (std::fabs(x) > eps) {
        // In this space kept_a is d and kept_b is sinTheta/lambda; in the d space below, kept_a
        // holds Q instead. A first point at the origin shows their starting zeros.
        kept_a = 2.0f * pi / x;
        kept_b = x / (4.0f * pi);
      }
      if (tth) return {x, kept_a, kept_b, bragg_two_theta(lambda, kept_a)};
      // With d = 2 pi / Q, these are again P * d for time of flight and P / d for energy, written
      // directly in terms of Q.
      return {x, kept_a, kept_b, kind == Kind::tof ? ratio(2.0f * pi * P, x) : P * x / (2.0f * pi)};
    }
    case 3: {  // x = d
      if (kind == Kind::tof && short_form) return {x};
      if (x > eps) {
        kept_a = 2.0f * pi / x;
        kept_b = 1.0f / (2.0f * x);
      }
      if (tth) return {x, kept_a, kept_b, bragg_two_theta(lambda, x)};
      return {x, kept_a, kept_b, kind == Kind::tof ? P * x : ratio(P, x)};
    }
    default: {  // x = sinTheta/lambda (4) or s = 1/d (5)
      if (kind == Kind::tof && short_form) return {x};
      // Since s = 2 sinTheta/lambda, the two spaces differ by a factor of 2: sinTheta/lambda =
      // 0.25 and s = 0.5 both lead to Q of about 3.14159 and d = 2.
      const float q = space == 4 ? 4.0f * pi * x : 2.0f * pi * x;
      const float d = space == 4 ? ratio(1.0f, 2.0f * x) : ratio(1.0f, x);
      if (tth) return {x, q, d, bragg_two_theta(lambda, d)};
      return {x, q, d, kind == Kind::tof ? ratio(2.0f * pi * P, q) : ratio(P, d)};
    }
  }
}

// Chooses the one pattern whose wavelength and constant convert all the selected points: the one
// on screen when a single pattern is plotted, else the first drawn one, with the screen number as
// fallback if none is drawn.
int32_t reference_pattern() {
  Tavimore_params& p = store();
  if (p.nb_pattern_to_plot == 1) return p.num_file_on_screen;
  for (int32_t i = 1; i <= p.Npat; ++i)
    if (p.trace_pattern(i)) return i;
  return p.num_file_on_screen;
}

// Lowers Npat, so it must run after the points have been read, as their slot is derived from Npat.
void drop_selected_points() {
  Tavimore_params& p = store();
  p.selected_points_number = 0;
  p.Npat -= 1;
  p.click_on_point = false;
}

}  // namespace

void save_selected_points() {
  Tavimore_params& p = store();
  if (p.selected_points_number == 0) return;
  if (it::message_box("Save selected points ?", report_title, question_box) == it::box_answer::no) {
    p.Npat -= 1;
    p.click_on_point = false;
    return;
  }
  const int32_t ref = reference_pattern();
  const bool have_ref = ref >= 1 && ref <= p.longueur_d_onde.ubound(1);
  // Without a valid reference pattern both constants are 0, which falls below eps and selects the
  // short form.
  const float lambda = have_ref ? p.longueur_d_onde(ref) : 0.0f, P = have_ref ? p.p1(ref) : 0.0f;
  if (!choose_output(p.scroll_name.PIC, "", {{"Save selected points (.PIC)", "*.PIC"}}, ".PIC")) {
    drop_selected_points();
    return;
  }
  const Kind kind = p.data_2theta ? Kind::two_theta : p.data_tof ? Kind::tof : p.data_energy ? Kind::energy : Kind::none;
  // Only the constant that the data kind needs decides the form: the wavelength for 2theta data, P
  // otherwise.
  const float constant = kind == Kind::two_theta ? lambda : P;
  const bool short_form = constant < p.eps;
  const int32_t space = p.X_space;
  std::string out;
  if (space == 1 && kind == Kind::two_theta && lambda >= p.eps) {
    put(out, "(A)", "#");
    put(out, "(A,F15.5)", "# Wave (A): ", lambda);
    put(out, "(A)", "#");
  }
  fio::FStr<128> caption;
  if (kind != Kind::none) caption = pic_caption(space, kind, space == 1 && short_form);
  out += std::string(caption.view()) + '\n';
  out += "#" + dashes() + '\n';
  log_line("! PIC file: " + p.fichier_reduit.trim());
  log_line(caption.trim());
  log_line(dashes());
  const int32_t slot = p.Npat + (p.sup ? 1 : 0);
  // Declared outside the loop because pic_columns hands values from one point to the next through
  // them.
  float kept_a = 0.0f, kept_b = 0.0f;
  for (int32_t i = 1; i <= p.nombre_de_points(slot); ++i) {
    const float x = p.X(i, slot), y = p.Y(i, slot);
    const std::vector<float> c = pic_columns(space, kind, short_form, x, lambda, P, p.eps, kept_a, kept_b);
    // Data of no known kind yields no columns, so its points are left out of both file and log.
    if (c.empty()) continue;
    const std::string l = c.size() == 1 ? fio::line("(1X,I3,2(1X,F12.5))", i, c[0], y)
                                        : fio::line("(1X,I3,5(1X,F12.5))", i, c[0], c[1], c[2], c[3], y);
    out += fio::trim(l) + '\n';
    log_line(l);
  }
  writers::write_whole_file(p.scroll_name.PIC.trim(), out, true);
  drop_selected_points();
}

// --- the extra pattern ------------------------------------------------------------------

void save_as_sup_file(int32_t k) {
  Tavimore_params& p = store();
  if (!choose_output(p.scroll_name.SUP, "Select a file name to save the data:",
                     {{"Save data in a file (XY format)", "*.*"}}, ".XY"))
    return;
  std::string out;
  put(out, "(2A)", "! ", p.sup_comment.trim());
  put(out, "(A)", "!");
  put(out, "(A)", "!  Saved as Sup. File in Tavimore");
  put(out, "(2A)", "!  Saved in Directory:", p.data_directory.trim());
  put(out, "(2A)", "!  File:", p.fichier_reduit.trim());
  out += "!" + dashes() + '\n';
  // A pattern number outside the store gives a file with the heading lines alone.
  const int32_t n = k >= 1 && k <= p.nombre_de_points.ubound(1) ? p.nombre_de_points(k) : 0;
  for (int32_t i = 1; i <= n; ++i) put(out, "(10X,2(2X,F15.5))", p.X(i, k), p.Y(i, k));
  if (!writers::write_whole_file(p.scroll_name.SUP.trim(), out)) return;
  if (p.log_file) {
    log_line("> Save data in \"" + p.fichier_reduit.trim() + "\" file");
    log_line(std::string(10, ' ') + p.sup_comment.trim());
  }
  p.info_box = it::message_box("The " + p.fichier_reduit.trim() + " has been created", report_title);
}

// --- the XY export ----------------------------------------------------------------------

void save_as_xy_file(const std::string& mode) {
  Tavimore_params& p = store();
  const bool cmd_mode = fio::trim(mode) == "CMD";
  // CMD mode shows no dialog, so this default makes its export carry the heading lines; otherwise
  // the dialog receives the variable before it is tested.
  int32_t header = 1;
  const int32_t f = p.num_file_on_screen;
  // The number on screen indexes data_file and the point arrays below, so it is checked before any
  // use.
  if (f < 1 || f > p.nombre_de_points.ubound(1)) return;
  std::string base;
  if (!cmd_mode) {
    dialog_box_2theta_limits_xy(header);
    if (!p.click_on_ok) return;
    fio::PathText name;
    get_name_directory(p.data_file(f).name.view(), name, p.data_directory);
    base = name.trim();
  } else {
    base = p.current_file_name.trim();
  }
  const std::string output = writers::xy_output_name(base);
  std::string out;
  if (header != 0) {
    put(out, "(2A)", "! Initial file:   ", p.data_file(f).name.trim());
    put(out, "(A,I3)", "! Initial format: ", p.data_file(f).format);
    if (p.data_2theta) put(out, "(A,F10.5)", "! WAVE : ", p.longueur_d_onde(f));
    put(out, "(2A)", "! X_data : ", p.legend_X.text);
    put(out, "(2A)", "! Y_data : ", p.legend_Y.text);
    out += "!" + dashes() + '\n';
  }
  // npts is reused as the count of exported points and feeds the closing message. Both limits are
  // inclusive: with limits 10 and 20, abscissas 10, 15 and 25 leave a count of 2.
  p.npts = 0;
  for (int32_t i = 1; i <= p.nombre_de_points(f); ++i) {
    const float x = p.X(i, f);
    if (x < p.Theta_ini || x > p.Theta_fin) continue;
    ++p.npts;
    // Intensities are written without decimals, so 1234.6 comes out as 1235, while the abscissa
    // keeps four.
    put(out, "(1X,F10.4,F10.0)", x, p.Y(i, f));
  }
  // CMD mode skips the success box, but a failed write still shows the one from write_whole_file.
  if (!writers::write_whole_file(output, out) || cmd_mode) return;
  p.info_box = it::message_box(" The " + output + " has been created: it contains " + fio::line("(I5)", p.npts) +
                                   " points",
                               report_title);
}

}  // namespace tvm
