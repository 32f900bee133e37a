// The information and list windows: the features of the loaded files, the background, peak
// and selected-point lists, the visible reflections written to bragg.hkl, the reflection
// positions with their d-spacings written to reflections_positions.lst and the reflection
// information lines; every window hands its mark drags to drag_proc.
#include <cmath>
#include <string>
#include <vector>

#include "classic_plot/drawing/drawing.h"
#include "classic_plot/utilities/mapping.h"
#include "classic_plot/drawing/list_windows.h"
#include "classic_plot/records/fit_state.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/utilities/output_files.h"
#include "kit/front_items/drawing.h"
#include "kit/front_items/front_items.h"
#include "runtime/edit.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/fstr.h"

namespace tvm {

namespace it = kit::items;

namespace {

// Composes fixed-column text from the shared parameter record that P() returns and shows it in
// scrolling text windows. liste_hkl and display_liste_reflexions collect their lines first, write
// them to a file and only then replace the old window, so a failed write leaves the earlier window
// on screen. Both leave out reflections in an excluded zone or outside first_X to last_X. The
// window handles live in the shared record, so a later call can close or extend the window that an
// earlier one opened.
Tavimore_params& P() { return tavimore_params(); }

// Longer lines are cut at these widths, not wrapped. The file features need the larger one, since
// their lines can pass 128 columns.
inline constexpr std::size_t point_line_width = 128, infos_line_width = 256;

std::string I(int32_t v, int w) { return fio::edit_i(v, w); }
std::string F(float v, int w, int d) { return fio::edit_f(v, w, d); }
std::string A(std::string_view s, std::size_t w) { return fio::cut_pad(s, w); }
std::string blanks(std::size_t n) { return std::string(n, ' '); }
// A composed line as the window receives it: cut to its width, without trailing blanks; a
// blank line keeps one blank.
std::string shown(const std::string& line, std::size_t width) {
  // Starting at 0, substr accepts a line shorter than width, even an empty one.
  const std::string l = fio::trim(line.substr(0, width));
  // The three blanks put under the file features header come back as one blank, while an empty
  // string stays empty.
  return l.empty() && !line.empty() ? " " : l;
}

// The caller has to keep the returned handle in the shared record, because close_window and
// window_exists need it on the next call.
int32_t new_window(const std::string& title, double x, double y, double width, double height, int32_t font = 0) {
  const int32_t w =
      it::open_text_window(title, x, y, width, height, it::text_window_style, font, it::load_icon("tavimore_icon"));
  register_drag_proc(w);
  return w;
}

// A fixed-pitch font keeps the columns padded by I, F and A aligned from line to line.
int32_t courier() { return it::select_font("Courier", 8); }

void put(int32_t w, const std::string& line, std::size_t width = point_line_width) {
  it::append_line(w, shown(line, width));
}

void message(const std::string& text) { P().info_box = it::message_box(text, "Tavimore message: "); }

// Both ends of the plotted range count as visible.
bool in_x_range(float x) { return x >= P().first_X && x <= P().last_X; }

// out starts false, so a point stays in the list unless test_zone_exclue sets it.
bool excluded(int32_t j, int32_t k) {
  bool out = false;
  test_zone_exclue(j, k, out);
  return out;
}

// A count that is fit to be a loop bound: 0 for a pattern that does not exist, and never more than
// the rows of X. A stored count of 1200 with 1000 rows gives 1000.
int32_t points(int32_t k) {
  const Tavimore_params& p = P();
  if (k < 1 || k > p.nombre_de_points.extent(1) || k > p.X.extent(2)) return 0;
  return std::min(p.nombre_de_points(k), p.X.extent(1));
}

// The description of a format number: profile files and microstructure files have their
// own tables, the instrument formats 51-57 theirs.
std::string format_description(int32_t f) {
  const Tavimore_params& p = P();
  // The tables count from 1. A number outside the table, or a table not yet allocated, gives an
  // empty text, which the caller pads to a blank column.
  auto row = [](const Vec<File_kind>& t, int32_t i) {
    return i >= 1 && t.allocated() && i <= t.ubound(1) ? std::string(t(i).type.view()) : std::string();
  };
  // The special ranges are tested before the general table, which is indexed by the format number
  // itself. The first format of a range maps to row 1: with raw formats starting at 51, format 53
  // gives 53 - 51 + 1 = 3.
  if (f >= p.file_format.PROF_start && f <= p.file_format.PROF_end) return row(p.prof_fit_file, f - p.file_format.PROF_start + 1);
  if (f >= p.file_format.MIC_start && f <= p.file_format.MIC_end) return row(p.MIC_file, f - p.file_format.MIC_start + 1);
  if (f >= format_number::first_raw && f <= format_number::last_raw)
    return row(p.tavimore_raw_data_file, f - format_number::first_raw + 1);
  return row(p.tavimore_data_file, f);
}

bool plain_data_format(int32_t f) {
  const Tavimore_params& p = P();
  return !(f >= p.file_format.PROF_start && f <= p.file_format.PROF_end) &&
         !(f >= p.file_format.MIC_start && f <= p.file_format.MIC_end);
}

// The data kind is tested in the order 2theta, time of flight, energy. The last two replace only
// the text of space 1: time of flight data in space 3 still reads "plot in d(A) space". A space
// outside 1 to 5 gives the neutral title and protects the array index.
std::string file_infos_title() {
  const Tavimore_params& p = P();
  static const char* const spaces[] = {"plot in 2theta (deg.) space:", "plot in Q(A-1) space", "plot in d(A) space",
                                       "plot in sinTheta/lambda (A-1) space", "plot in 1/d (A-1) space"};
  if (p.X_space < 1 || p.X_space > 5) return "Data file infos:";
  const std::size_t s = static_cast<std::size_t>(p.X_space - 1);
  if (p.data_2theta) return std::string("Constant wavelength data: ") + spaces[s];
  if (p.data_tof) return std::string("Time of flight data: ") + (s == 0 ? "plot in t.o.f. (microsec.) space:" : spaces[s]);
  if (p.data_energy) return std::string("Energy dispersive data: ") + (s == 0 ? "plot in energy (KeV) space:" : spaces[s]);
  return "Data file infos:";
}

// The propagation-vector text of a reflection (32 columns), blank without one.
std::string kv_of(const Reflection& r) {
  const Tavimore_params& p = P();
  // Both subscripts are checked against the table before it is read. The 32 blanks hold the width,
  // so that the CIF columns added by bragg_line stay in place.
  if (r.i_vk == 0 || r.i_phase < 1 || r.i_vk < 1 || r.i_phase > p.vecteur_k.extent(1) || r.i_vk > p.vecteur_k.extent(2))
    return blanks(32);
  return std::string(p.vecteur_k(r.i_phase, r.i_vk).view());
}

std::string reflection_tail(const Reflection& r) {
  return "   " + A(r.hkl.view(), 24) + " " + I(r.i_phase, 2) + "    " + kv_of(r);
}

// The line of reflection j of pattern ip in bragg.hkl.
std::string bragg_line(int32_t j, int32_t ip) {
  const Tavimore_params& p = P();
  const Reflection& r = p.H_ref(j);
  // Powder data read column ip of X. The single crystal layouts below read columns 1 and 2
  // directly, which agrees with the ip of 1 that liste_hkl passes for them.
  if (!p.KV_Xtal) {
    std::string l = " " + I(j, 6) + " " + F(p.X(j, ip), 12, 4) + reflection_tail(r);
    if (p.prof_fit_type.CIF) l += F(r.F2_obs, 10, 5) + F(r.F2_calc, 10, 5) + F(r.F_phase, 10, 5);
    return l;
  }
  auto v = [&](float x) { return " " + F(x, 12, 4); };
  // Here X is F2obs and Y is F2calc. In the sintheta layout X is sinTheta/lambda, with F2obs in Y
  // of column 1 and F2calc in Y of column 2.
  if (p.F2calc_F2obs_plot) return " " + I(j, 6) + v(p.X(j, 1)) + v(p.Y(j, 1)) + reflection_tail(r);
  if (p.sintheta_plot) return " " + I(j, 6) + v(p.X(j, 1)) + v(p.Y(j, 1)) + v(p.Y(j, 2)) + reflection_tail(r);
  return " " + v(p.X(j, 1)) + v(p.Y(j, 1)) + v(p.Y(j, 2)) + reflection_tail(r);
}

// A space outside 1 to 5 falls back to the first label. \xC5 is the angstrom sign as a single
// Latin-1 byte, so padding by bytes still gives the intended number of columns.
std::string x_space_label(int32_t space, std::size_t width) {
  static const char* const labels[] = {"Bragg position", "Q (\xC5-1)", "d (\xC5)", "sinTheta/lambda", "1/d (\xC5-1)"};
  const int32_t s = space >= 1 && space <= 5 ? space : 1;
  return A(labels[s - 1], width);
}

// The layouts are chosen by the same flags, in the same order, as in bragg_line; a change of
// layout has to be made in both.
std::string bragg_header() {
  const Tavimore_params& p = P();
  if (p.KV_Xtal) {
    if (p.F2calc_F2obs_plot) return " number   F2obs        F2calc    ( h k l)       phase    kx  ky  kz";
    if (p.sintheta_plot) return " number   sinTheta/lambda       F2obs        F2calc    ( h k l)       phase    kx  ky  kz";
    return " number   R+/-_obs     R+/-_calc ( h k l)       phase    kx  ky  kz";
  }
  return " number  " + x_space_label(p.X_space, 19) + "( h k l)             phase    kx  ky  kz";
}

// The order of the tests decides when several flags are set: the Korvalin, CIF, Rietan2000 and
// JANA2000_2006 kinds return before the XND, MIC and comment cases are looked at.
std::string info_header() {
  const Tavimore_params& p = P();
  const auto& k = p.prof_fit_type;
  const std::string head = " number  " + x_space_label(p.X_space, 19) + "(h k l)       phase";
  if (k.Korvalin) {
    if (p.KV_Xtal) {
      if (p.F2calc_F2obs_plot) return " number   F2obs        F2calc    (h k l)       phase    kx  ky  kz";
      if (p.sintheta_plot) return " number   sinTheta/lambda       F2obs        F2calc    (h k l)       phase    kx  ky  kz";
      return " number   R+/-_obs     R+/-_calc ( h k l)       phase    kx  ky  kz";
    }
    // The wave_id heading appears just for the spaces that x_space_label shows as a Bragg
    // position, that is 1 and those out of range.
    return head + "    kx  ky  kz" + (p.X_space <= 1 || p.X_space > 5 ? "     wave_id" : "");
  }
  if (k.CIF || k.Rietan2000 || k.JANA2000_2006) {
    if (k.JANA2000_2006) return head + "     wave_id";
    // The structure factor headings need points in pattern 4; a CIF without them gets the plain
    // header.
    if (k.CIF && points(4) > 0) return head + "     F2_obs     F2_calc     F_phase";
    return head;
  }
  if (k.XND && p.XND_hkl_exist) return head + "      wave_id";
  if (p.file_type.MIC && p.WHP_plot) return " number  1/d (\xC5-1)          beta_star x1000      (h k l)";
  if (p.file_type.MIC && p.ASS_plot) return " number  beta*/d*2 (\xC5-1)    (beta*/d*)**2        (h k l)";
  if (p.fichier_pgf_comm) return " number    Bragg_position   comment";
  return head;
}

// Writes the lines to the file (whole or not at all); a message when it cannot be written.
bool write_list_file(const std::string& name, const std::vector<std::string>& lines) {
  std::string text;
  // Each line ends with a newline, the last one included; an empty list makes an empty file.
  for (const std::string& l : lines) text += l + "\n";
  // A refusal returns false with no message from here, unlike a failed write, which reports its
  // reason.
  if (output_refused(name)) return false;
  const fio::Status st = fio::write_file_atomic(name, text);
  if (st.ok()) return true;
  message("! The file " + name + " cannot be written ! (" + fio::failure_reason(st) + ")");
  return false;
}

void log_line(const std::string& line) {
  if (P().log_file) write_log_file(line);
}

// The handle is taken by reference, so that a newly opened window is remembered by the caller's
// field. The title is used only on opening: a window that is already open keeps the header it was
// made with.
void append_info(int32_t& window, const std::string& title, const std::string& line) {
  if (!it::window_exists(window)) window = new_window(A(title, infos_line_width), 0.4, 0.0, 0.57, 0.15, courier());
  it::append_line(window, line);
  it::bring_to_front(window);
}

}  // namespace

void display_file_infos() {
  Tavimore_params& p = P();
  // The old window is closed before its handle is overwritten; afterwards nothing would refer to
  // it.
  close_window(p.file_infos_window);
  p.file_infos_window = new_window(file_infos_title(), 0.1, 0.0, 0.8, 0.15, courier());
  const int32_t w = p.file_infos_window;
  put(w,
      blanks(6) + "File_name" + blanks(5) + "data_format" + blanks(13) + "points" + blanks(11) + "Ymin" + blanks(13) +
          "Ymax" + blanks(13) + "Xmin" + blanks(13) + "Xmax",
      infos_line_width);
  put(w, "   ", infos_line_width);
  for (int32_t k = 1; k <= p.Npat && k <= p.data_file.ubound(1); ++k) {
    const int32_t f = p.data_file(k).format;
    // These fields take 50 columns and the four limits 17 each, which makes 118. The sum of Y
    // brings a line to 135, hence infos_line_width.
    std::string l = " " + I(k, 3) + "  " + A(p.data_file(k).title.view(), 12) + "  " + A(format_description(f), 22) +
                    "  " + I(p.nombre_de_points(k), 6);
    for (float v : {p.Ymin(k), p.Ymax(k), p.Xmin(k), p.Xmax(k)}) l += "  " + F(v, 15, 5);
    // Only plain data files get the sum of Y; profile and microstructure files end after Xmax.
    if (plain_data_format(f)) {
      float sum = 0;
      for (int32_t i = 1; i <= points(k); ++i) sum += p.Y(i, k);
      l += "  " + F(sum, 15, 5);
    }
    put(w, l, infos_line_width);
  }
  it::bring_to_front(w);
}

std::string bragg_hkl_path(fio::Status& failure) { return scratch_file(bragg_hkl_file, failure); }

void liste_hkl() {
  Tavimore_params& p = P();
  // The reflections are pattern 1 for single crystal data and pattern 4 otherwise.
  const int32_t ip = p.KV_Xtal ? 1 : 4;
  std::vector<std::string> lines;
  // Line j reads both X(j, ip) and H_ref(j), so the smaller count is the limit: 500 points with
  // 480 reflections give 480. Without reflections the list is empty.
  const int32_t n = std::min(points(ip), p.H_ref.allocated() ? p.H_ref.ubound(1) : 0);
  for (int32_t j = 1; j <= n; ++j) {
    // A skipped reflection leaves a gap in the numbering, because bragg_line prints the index j
    // itself.
    if (excluded(j, ip) || !in_x_range(p.X(j, ip))) continue;
    // The line is cut once here, so that the log, the file and the window receive the same text.
    lines.push_back(shown(bragg_line(j, ip), point_line_width));
    log_line(lines.back());
  }
  // The window's scratch file, in the program's own temporary folder: no bragg.hkl of the
  // working directory is replaced or removed, and it goes at the program's end or when a signal
  // ends it.
  fio::Status failure;
  const std::string path = bragg_hkl_path(failure);
  if (path.empty()) {
    return message(std::string("! The file ") + bragg_hkl_file + " cannot be written ! (" + failure.message + ")");
  }
  if (!write_list_file(path, lines)) return;
  close_window(p.liste_hkl_window);
  p.liste_hkl_window = new_window(A(bragg_header(), point_line_width), 0.4, 0.05, 0.57, 0.35);
  for (const std::string& l : lines) it::append_line(p.liste_hkl_window, l);
}

void display_liste_reflexions() {
  Tavimore_params& p = P();
  if (p.KV_Xtal) return message("! Option not available with single crystal data !");
  if (p.prof_fit_type.Rietan2000) return message("! Option not available with Rietan2000 data !");
  if (p.prof_fit_type.JANA2000_2006) return message("! Option not available with Jana2000/Jana2006 data !");
  // Stays 0 when no wavelength is found. With one pattern plotted the one on screen gives it,
  // otherwise the first pattern that is drawn.
  float lambda = 0;
  if (p.nb_pattern_to_plot == 1) {
    if (p.num_file_on_screen >= 1) lambda = p.longueur_d_onde(p.num_file_on_screen);
  } else {
    for (int32_t k = 1; k <= p.Npat; ++k)
      if (bool(p.trace_pattern(k))) {
        lambda = p.longueur_d_onde(k);
        break;
      }
  }
  const bool korvalin = p.prof_fit_type.Korvalin, plv = p.file_type.PLV;
  std::vector<std::string> lines;
  // A wavelength below eps counts as unknown. No d-spacing can be derived from it, so the list
  // keeps just the angle and the intensity.
  if (lambda < p.eps) lines.emplace_back(" number  2Theta(deg.)        intensity");
  else if (korvalin)
    lines.emplace_back(" number  2Theta(deg.)             d(\xC5)           Q(\xC5-1)   sin_Th/l (A-1)        1/d (A-1)        wave");
  else
    lines.emplace_back(" number  2Theta(deg.)             d(\xC5)           Q(\xC5-1)   sin_Th/l (A-1)        i/d (A-1)        intensity");
  lines.emplace_back(110, '-');
  // Other kinds of file have no reflection pattern: their list is empty.
  const int32_t ip = korvalin ? 4 : plv ? 5 : p.peak_search ? 2 : 0;
  const auto& peaks = cwl_fit_state().Profile_parameter;
  // With ip 0 the loop does not run, yet the file and the window are still made from the two
  // header lines.
  for (int32_t j = 1; ip != 0 && j <= points(ip); ++j) {
    const float x = p.X(j, ip);
    if (excluded(j, ip) || !in_x_range(x)) continue;
    float intensity = p.Y(j, ip);
    // The fitted peaks are a vector counted from 0, so point 1 takes peaks[0]; points beyond its
    // end get 0.
    if (plv) intensity = static_cast<std::size_t>(j) <= peaks.size() ? peaks[static_cast<std::size_t>(j - 1)].intensite : 0.0f;
    // Each Korvalin reflection brings its own wavelength, which replaces the one found above
    // before the d-spacing is computed.
    if (korvalin && j <= p.H_ref.ubound(1)) lambda = p.H_ref(j).wave;
    std::string l = " " + I(j, 3);
    if (lambda < p.eps) {
      l += " " + F(x, 16, 5) + " " + F(intensity, 16, 5);
    } else {
      // x is 2theta in degrees, so pi/360 gives theta in radians. For x = 60 and lambda = 1.54,
      // sin(theta) is 0.5, d = 1.54, s = 0.3247, q = 4.08 and 1/d = 0.6494.
      const float theta = x * 3.14159265f / 360.0f;
      const float d = lambda / (2.0f * std::sin(theta));
      const float s = std::sin(theta) / lambda;
      const float q = 4.0f * 3.14159265f * s;
      for (float v : {x, d, q, s, 1.0f / d, korvalin ? lambda : intensity}) l += " " + F(v, 16, 5);
    }
    lines.push_back(fio::trim(l));
    log_line(lines.back());
  }
  if (!write_list_file(reflections_positions_file, lines)) return;
  close_window(p.reflexions_list_window);
  p.reflexions_list_window = new_window("Reflections positions list:", 0.3, 0.05, 0.65, 0.45);
  for (const std::string& l : lines) it::append_line(p.reflexions_list_window, l);
  message("! Position list is stored in the \"reflections_positions.lst\" file");
}

void affichage_info_reflexions(const std::string& line) { append_info(P().hkl_info_window, info_header(), line); }

// This list has its own handle, so it can stay open beside the reflection information window.
void affichage_info_reflexions_plv(const std::string& line) {
  append_info(P().plv_info_window,
              " number  Bragg position     Integr_int.     FWHM(\xB0)        Eta         HG(\xB0)"
              "        HL(\xB0)     betaG(\xB0)     betaL(\xB0)      beta(\xB0)",
              line);
}

}  // namespace tvm
