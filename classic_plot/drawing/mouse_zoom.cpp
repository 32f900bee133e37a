// The plot window's mouse procedure when no other mouse mode is on: a left drag zooms on its
// rectangle, a right click returns to the whole data, and a move shows the cursor's data
// coordinates and reloads a refinement profile that was rewritten on disk.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "classic_plot/drawing/drawing.h"
#include "classic_plot/drawing/list_windows.h"
#include "classic_plot/utilities/mapping.h"
#include "classic_plot/utilities/readout.h"
#include "classic_plot/records/fit_state.h"
#include "classic_plot/processing/tch_solver.h"
#include "classic_plot/utilities/surface.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/pattern_io/profiles.h"
#include "classic_plot/records/menu_module.h"
#include "classic_plot/records/menu_state.h"
#include "classic_plot/records/redraw_hook.h"
#include "kit/front_items/drawing.h"
#include "kit/front_items/front_items.h"
#include "runtime/edit.h"

namespace tvm {

namespace it = kit::items;

namespace {

// Gives each function here the one shared parameter record, so what one mouse event writes is what
// the next event and the drawing routines read.
Tavimore_params& P() { return tavimore_params(); }

namespace event {
// mouse_zoom compares the event's code with these by equality, so an event carrying any other
// value is ignored.
inline constexpr int32_t left_click = 512, right_click = 2048, move = 4096, left_drag = 32768;
}


// The red component sits in the low byte and the blue one in the third (16711680 is 255 * 65536).
// The pair serves as a contrast: a selection is drawn in red unless its source is already red, and
// then in blue.
constexpr int32_t red = 255, blue = 16711680;
constexpr std::size_t popup_items = 24;  // the pop-up shows this many hits and a count of the rest

std::string I(int32_t v, int w) { return fio::edit_i(v, w); }
std::string F(float v, int w, int d) { return fio::edit_f(v, w, d); }
std::string cut(std::string line) {
  if (line.size() > 128) line.resize(128);  // the lines are composed in 128 columns
  return line;
}
std::string hkl_text(int32_t i) { return std::string(P().H_ref(i).hkl.trimmed()); }
// The propagation-vector text of a reflection, empty when it has none.
std::string kv_text(int32_t i) {
  Tavimore_params& p = P();
  const Reflection& r = p.H_ref(i);
  // Both indices are checked against the extents of vecteur_k before it is read, so a phase or
  // vector number outside the table gives an empty text and not a bad access.
  if (r.i_vk == 0 || r.i_phase < 1 || r.i_phase > p.vecteur_k.extent(1) || r.i_vk < 1 || r.i_vk > p.vecteur_k.extent(2))
    return "";
  return std::string(p.vecteur_k(r.i_phase, r.i_vk).trimmed());
}
// The common start of the list lines: the 1-based row and its X in pattern column k.
std::string head(int32_t i, int32_t k) { return " " + I(i, 6) + " " + F(P().X(i, k), 12, 4); }

// The line of a reflection of pattern 4, by the kind of profile.
std::string reflection_line(int32_t i) {
  Tavimore_params& p = P();
  const Reflection& r = p.H_ref(i);
  std::string line = head(i, 4) + "   " + hkl_text(i);
  // The column layout depends on the program that wrote the profile: this kind ends here without a
  // propagation vector, CIF adds the three F columns, and the others end with the wavelength
  // number.
  if (p.prof_fit_type.XND) return cut(line + "  " + I(r.i_phase, 3) + "  " + I(r.i_wave, 3));
  line += " " + I(r.i_phase, 2) + "    " + kv_text(i);
  if (p.prof_fit_type.CIF) return cut(line + F(r.F2_obs, 10, 5) + F(r.F2_calc, 10, 5) + F(r.F_phase, 10, 5));
  return cut(line + I(r.i_wave, 3));
}

// A fitted peak: with its Gaussian and Lorentzian widths when the mixing allows them (the
// relations of feta and fgau, on this peak's own H and eta).
std::string peak_line(int32_t i) {
  Tavimore_params& p = P();
  const auto& peaks = cwl_fit_state().Profile_parameter;
  Profile_parameter_record r;
  // Rows count from 1 and the peak container from 0. A row without a peak leaves r as a default
  // record, and the line is made from that.
  if (i >= 1 && static_cast<std::size_t>(i) <= peaks.size()) r = peaks[static_cast<std::size_t>(i - 1)];
  std::string line = " " + I(i, 6) + " " + F(p.X(i, 5), 10, 4) + "   " + F(r.intensite, 10, 2) + F(r.fwhm, 8, 4) + F(r.eta, 8, 4);
  const float H = r.fwhm, eta = r.eta;
  // The root search below needs a sign change between 0 and 1. The polynomial reaches 1.0 at v =
  // 1, so an eta above 1 has no root there, and a width near zero has nothing to split; stars fill
  // the first two columns instead.
  if (H < 1e-6f || eta > 1.0f) return cut(line + "  ******  ******");
  // q is the Lorentzian share of the total width, HL / H. With eta = 1 the root is q = 1, so HL =
  // H and the next search gives HG = 0, a pure Lorentzian.
  const float q = zbrent([eta](float v) { return eta - v * (1.36603f - 0.47719f * v + 0.11116f * v * v); }, 0.0f, 1.0f, 1e-6f);
  const float HL = q * H;
  // Finds the Gaussian width that, combined with HL, gives back H. The bracket holds for q between
  // 0 and 1: at g = 0 the difference is H - HL, not negative, and at g = H the sum is at least H
  // to the fifth power, so it is not positive.
  const float HG = zbrent(
      [H, HL](float g) {
        const float sum = g * g * g * g * g + 2.69269f * g * g * g * g * HL + 2.42843f * g * g * g * HL * HL +
                          4.47163f * g * g * HL * HL * HL + 0.07842f * g * HL * HL * HL * HL + HL * HL * HL * HL * HL;
        return H - std::pow(sum, 0.2f);
      },
      0.0f, H, 1e-6f);
  const float pi = 3.14159265f, ln2 = 0.693147181f;
  // Integral breadths, area over height, of the two components.
  const float bL = 0.5f * pi * HL, bG = 0.5f * std::sqrt(pi / ln2) * HG;
  // Integral breadth of the whole pseudo-Voigt peak. It agrees with the components at both ends:
  // eta = 1 gives pi * H / 2, the form of bL, and eta = 0 gives half of sqrt(pi / ln2) * H, the
  // form of bG.
  const float beta = 0.5f * pi * H / (eta + (1.0f - eta) * std::sqrt(pi * ln2));
  for (float v : {HG, HL, bG, bL, beta}) line += F(v, 8, 4);
  return cut(line);
}

// Shows the first hits beside the cursor, with the count of those left out.
void show_popup(int32_t x, int32_t y) {
  Tavimore_params& p = P();
  // The smaller of list and count is taken because moved() overwrites nb_listed with a hit count
  // without touching selection_menu; a negative count is treated as zero.
  const std::size_t n = std::min(p.selection_menu.size(), static_cast<std::size_t>(std::max(p.nb_listed, 0)));
  // One extra entry is reserved when the list is too long: 30 hits give 25 entries, the last
  // reading "... 6 more" and carrying the number 30.
  it::Menu menu(std::min(n, popup_items) + (n > popup_items ? 1 : 0));
  for (std::size_t k = 0; k < std::min(n, popup_items); ++k)
    it::set_menu_entry(menu[k], p.selection_menu[k], "", static_cast<int32_t>(k + 1));
  if (n > popup_items)
    it::set_menu_entry(menu.back(), "... " + std::to_string(n - popup_items) + " more", "", static_cast<int32_t>(n));
  if (!menu.empty()) it::popup_menu(menu, x, y, it::popup_returns_command);
}

// Keeps the count and the pop-up list in step, one increment for each entry, provided the caller
// emptied both beforehand. The information window gets the line with its column padding, the
// pop-up a trimmed copy.
void list_item(const std::string& line, bool plv) {
  Tavimore_params& p = P();
  ++p.nb_listed;
  if (plv) affichage_info_reflexions_plv(line);
  else affichage_info_reflexions(line);
  p.selection_menu.emplace_back(fio::trim(fio::adjustl(line)));
}

// Point n of the selection pattern.
void select_point(int32_t n, float x, float y) {
  Tavimore_params& p = P();
  // The selection lives in the column just after the loaded patterns, so it moves whenever Npat
  // changes.
  const int32_t sel = p.Npat + 1;
  // Without a free column, or past the last row, the point is dropped silently and p.sup keeps its
  // value. clicked() reads p.sup to decide whether the drawn range includes the selection.
  if (!p.sup_file || sel > p.X.extent(2) || n < 1 || n > p.X.extent(1)) return;
  p.sup = true;
  p.X(n, sel) = x;
  p.Y(n, sel) = y;
}

// The wavelength of the selection of a profile: that of pattern 1, then of pattern Npat for
// constant-wavelength data, or the conversion constants of time-of-flight and energy data.
void selection_wavelength(int32_t sel) {
  Tavimore_params& p = P();
  if (sel > p.longueur_d_onde.extent(1)) return;
  // The fallback value, kept when the data are neither 2theta, time of flight nor energy.
  p.longueur_d_onde(sel) = p.longueur_d_onde(1);
  if (p.data_2theta) {
    // Npat can be zero, as follow_profile sets it before a reload, and the value of pattern 1 then
    // stands.
    if (p.Npat >= 1) p.longueur_d_onde(sel) = p.longueur_d_onde(p.Npat);
    p.wl = true;
  } else if (p.data_tof || p.data_energy) {
    p.p1(sel) = p.GLB8;
    p.p2(sel) = p.GLB9;
    p.coef_p1 = true;
  }
}

void zoom_on(const it::MouseEvent& e) {
  Tavimore_params& p = P();
  // Portions through the window's client size at the time of the event; the kit gives the
  // rectangle ordered.
  const auto [x1, y1] = it::to_portions(e.window, e.left, e.top);
  const auto [x2, y2] = it::to_portions(e.window, e.right, e.bottom);
  get_position_curseur("X", static_cast<float>(x1), p.zoom_Xmin);
  get_position_curseur("X", static_cast<float>(x2), p.zoom_Xmax);
  // Window positions grow downwards and data values upwards, so the rectangle's bottom edge gives
  // the minimum and its top edge the maximum.
  get_position_curseur("Y", static_cast<float>(y2), p.zoom_Ymin);
  get_position_curseur("Y", static_cast<float>(y1), p.zoom_Ymax);
  if (p.KV_Xtal && p.F2calc_F2obs_plot) {
    // F2calc against F2obs: a square window.
    p.zoom_Ymin = std::min(p.zoom_Xmin, p.zoom_Ymin);
    // The Y limits first become the union of both ranges, then X copies them, so this order
    // matters. A drag over X 10 to 50 and Y 20 to 80 gives 10 to 80 on both axes, with delta 70.
    p.zoom_Ymax = std::max(p.zoom_Xmax, p.zoom_Ymax);
    p.delta_x = p.delta_y = p.zoom_Ymax - p.zoom_Ymin;
    p.zoom_Xmin = p.zoom_Ymin;
    p.zoom_Xmax = p.zoom_Ymax;
  }
  test_min_max(p.zoom_Xmin, p.zoom_Xmax, p.zoom_Ymin, p.zoom_Ymax);
  p.zoom = true;
  p.grad_auto_X = p.grad_auto_Y = true;
  p.auto_first_grad_X = p.auto_first_grad_Y = p.auto_last_grad_X = p.auto_last_grad_Y = true;
  redraw_plot();
}

void whole_data() {
  Tavimore_params& p = P();
  // The outcome of the last click goes together with the zoom: the flag, the pop-up list and its
  // count are reset before the redraw.
  p.click_on_tic = false;
  p.selection_menu.clear();
  p.nb_listed = 0;
  init_grad();
  general_status_bar();
  redraw_plot();
}

// A refinement profile rewritten on disk is read again, once for each new write time.
void follow_profile() {
  Tavimore_params& p = P();
  if (!p.prof_fit_type.Korvalin || p.data_file.size() == 0) return;
  it::FileTime created{}, accessed{}, written{};
  // When the times cannot be read, write_time is left alone, so a later move of the mouse tries
  // again.
  if (!it::file_times(std::string(p.data_file(1).name.trimmed()), created, accessed, written)) return;
  if (written == p.write_time) return;
  // Recorded before the read, so a file that fails to load is not read again on each mouse move,
  // only after its next write.
  p.write_time = written;
  p.Npat = 0;
  lecture_rietveld_file();
  if (p.Lecture_ok) redraw_plot();
}

// The markers of the tics at the positions, in one direct-drawing bracket.
void mark_tics(const std::vector<std::pair<float, float>>& at, int32_t colour) {
  Tavimore_params& p = P();
  // Type and size come from the same pattern whether a marker is drawn or painted out, so painting
  // in the background colour covers exactly the earlier shape.
  const Pattern_features& tic = p.PRF_pattern(4);
  Surface s(it::begin_direct(p.fenetre_principale));
  s.pen(colour, 0, 0, 1);
  for (const auto& [x, y] : at) {
    // trace_symbole is given no position; the pixel pair in the shared record is set just before
    // each call.
    get_coord_pixel("X", x, p.pixel_X);
    get_coord_pixel("Y", y, p.pixel_Y);
    trace_symbole(s, tic.type, tic.size, colour);
  }
  it::end_direct(s.handle());
}

void moved(const it::MouseEvent& e) {
  Tavimore_params& p = P();
  const auto [x, y] = it::to_portions(e.window, e.x, e.y);
  // With a locked cursor on a single pattern the free coordinates are not shown here;
  // locked_cursor_routine shows those of the data point it finds.
  if (!(p.nb_pattern_to_plot == 1 && p.locked_cursor))
    affichage_coordonnees(static_cast<float>(x), static_cast<float>(y));
  float X = 0;
  get_position_curseur("X", static_cast<float>(x), X);
  // Outside the plotted X range the work stops here, including the check of the file on disk.
  if (X < p.first_X || X > p.last_X) return;
  // Must come before the searches below, because a reload replaces the points they look through.
  follow_profile();
  if (p.prof_fit_type.Korvalin) p.nb_listed = affichage_hkl(static_cast<float>(x), static_cast<float>(y));
  if (p.nb_pattern_to_plot == 1 && p.locked_cursor) locked_cursor_routine(static_cast<float>(x));
}

}  // namespace

// Finds the tics of pattern 4 within the tolerance box around x, y, copies them to the selection
// column and moves the highlight onto them. With click set, each hit is also listed through
// list_item. Returns the number of hits, or 0 when there is no pattern 4.
int32_t affichage_hkl(float x, float y, bool click) {
  Tavimore_params& p = P();
  if (p.nombre_de_points.size() < 4 || !p.X.allocated() || p.X.extent(2) < 4) return 0;
  // One index runs over the points and the reflections alike, so the shortest of the three lengths
  // bounds the loop.
  const int32_t n = std::min(p.nombre_de_points(4), std::min(p.X.extent(1), p.H_ref.extent(1)));
  const int32_t sel = p.Npat + 1;
  const bool into_selection = p.sup_file && sel <= p.X.extent(2);
  std::vector<std::pair<float, float>> hits;
  int32_t first_phase = 0;
  for (int32_t i = 1; i <= n; ++i) {
    if (p.nombre_de_regions_exclues > 0) {
      bool excluded = false;
      test_zone_exclue(i, 4, excluded);
      if (excluded) continue;
    }
    float px = 0, py = 0;
    get_coord_pixel("X", p.X(i, 4), px);
    get_coord_pixel("Y", p.Y(i, 4), py);
    // A tic exactly at the tolerance still counts as a hit here.
    if (std::fabs(x - px) > p.Critere_x || std::fabs(y - py) > p.critere_y) continue;
    hits.emplace_back(p.X(i, 4), p.Y(i, 4));
    // Only the first hit's phase decides the highlight colour, even when tics of several phases
    // lie under the cursor.
    if (hits.size() == 1) first_phase = p.H_ref(i).i_phase;
    if (click) list_item(reflection_line(i), false);
    // The hit count, already raised, is the row to fill. Hits beyond the column's length are still
    // highlighted and counted, but not stored; tmp_int keeps the phase of each stored row.
    if (into_selection && static_cast<int32_t>(hits.size()) <= p.X.extent(1)) {
      p.X(static_cast<int32_t>(hits.size()), sel) = p.X(i, 4);
      p.Y(static_cast<int32_t>(hits.size()), sel) = p.Y(i, 4);
      if (static_cast<int32_t>(hits.size()) <= p.tmp_int.extent(1)) p.tmp_int(static_cast<int32_t>(hits.size())) = p.H_ref(i).i_phase;
    }
  }
  if (into_selection) {
    selection_wavelength(sel);
    Pattern_features& style = p.pattern(sel);
    const Pattern_features& tic = p.PRF_pattern(4);
    style.color = tic.color == red ? blue : red;
    style.type = tic.type;
    style.size = tic.size;
    style.style = 0;
  }
  if (hits.empty()) return 0;  // the last highlight stays
  if (it::window_exists(p.fenetre_principale)) {
    // Gives the colour of a phase, with the index held inside the pattern table, or -1 when tics
    // are not coloured by phase, which makes the callers use a fixed colour.
    auto tic_colour = [&](int32_t phase, int32_t offset) {
      const int32_t k = std::clamp(phase + offset, 1, p.pattern.extent(1));
      return p.colored_tics ? p.pattern(k).color : -1;
    };
    if (!p.tic_highlight.empty()) {
      // The old highlight is removed in two passes: background colour over the marker, then the
      // tic again in its normal colour, since the first pass would leave a gap. A phase 2 tic
      // returns to the colour of pattern 2.
      mark_tics(p.tic_highlight, p.back_plot_color);
      const int32_t c = tic_colour(p.tic_highlight_phase, 0);
      mark_tics(p.tic_highlight, c < 0 ? p.PRF_pattern(4).color : c);
    }
    // The offset of 1 takes the next pattern's colour, so a highlighted phase 2 tic shows the
    // colour of pattern 3. At the end of the table the index stays on the last pattern.
    const int32_t c = tic_colour(first_phase, 1);
    mark_tics(hits, c < 0 ? p.pattern(std::min(sel, p.pattern.extent(1))).color : c);
  }
  // Remembered even when no window exists, so the next call knows what to restore.
  p.tic_highlight = hits;
  p.tic_highlight_phase = first_phase;
  return static_cast<int32_t>(hits.size());
}

void locked_cursor_routine(float x) {
  Tavimore_params& p = P();
  // Tells the result: 1 when a point was found, 0 otherwise, including on the early return below.
  p.npts = 0;
  const int32_t k = p.num_file_on_screen, sel = p.Npat + 1;
  if (k < 1 || k > p.X.extent(2) || k > p.nombre_de_points.extent(1)) return;
  const int32_t n = std::min(p.nombre_de_points(k), p.X.extent(1));
  const bool into_selection = p.sup_file && sel <= p.X.extent(2);
  float mx = 0, my = 0;
  for (int32_t i = 1; i <= n; ++i) {
    float px = 0;
    get_coord_pixel("X", p.X(i, k), px);
    // Only X is compared, with a quarter of the usual tolerance, so the height of the cursor has
    // no effect.
    if (std::fabs(x - px) > 0.25f * p.Critere_x) continue;
    p.npts = 1;  // a later point within the tolerance replaces an earlier one
    mx = p.X(i, k), my = p.Y(i, k);
  }
  // With no point close enough, the previous mark and its record stay.
  if (p.npts == 0) return;
  if (into_selection) {
    p.X(1, sel) = mx;
    p.Y(1, sel) = my;
    selection_wavelength(sel);
    Pattern_features& style = p.pattern(sel);
    style.color = p.pattern(k).color == red ? blue : red;
    style.type = 5;
    style.size = p.pattern(k).size;
  }
  // The mark shares the scratch of the tic highlight: a new one takes the old one off. The
  // first move only records it.
  if (!p.tic_highlight.empty() && it::window_exists(p.fenetre_principale)) {
    const Pattern_features& mark = p.pattern(std::min(sel, p.pattern.extent(1)));
    const Pattern_features& data = p.pattern(std::max(1, p.Npat));
    Surface s(it::begin_direct(p.fenetre_principale));
    auto draw_at = [&](float vx, float vy, const Pattern_features& f, int32_t colour) {
      s.pen(colour, 0, 0, 1);
      get_coord_pixel("X", vx, p.pixel_X);
      get_coord_pixel("Y", vy, p.pixel_Y);
      trace_symbole(s, f.type, f.size, colour);
    };
    const auto [ox, oy] = p.tic_highlight.front();
    // The order matters: the old mark is painted out, the data point it covered is drawn again,
    // and only then does the new mark go on top, so overlapping marks end up right.
    draw_at(ox, oy, mark, p.back_plot_color);
    draw_at(ox, oy, data, data.color);
    draw_at(mx, my, mark, mark.color);
    float qx = 0, qy = 0;
    get_coord_pixel("X", mx, qx);
    get_coord_pixel("Y", my, qy);
    affichage_coordonnees_point(s, qx, qy);
    it::end_direct(s.handle());
  }
  p.tic_highlight.assign(1, {mx, my});
}

void modif_curseur_type(float x, float y) {
  Tavimore_params& p = P();
  const Frame& c = p.cadre;
  int32_t shape = it::cursor_arrow;
  // The left and right edges are tested first, so near a corner the cursor shows the horizontal
  // resize shape. Only the distance to the edge's line counts, not whether the cursor is beside
  // the frame.
  if (std::fabs(x - c.gauche) < p.Critere_x || std::fabs(x - c.droite) < p.Critere_x) shape = it::cursor_size_we;
  else if (std::fabs(y - c.haut) < p.critere_y || std::fabs(y - c.bas) < p.critere_y) shape = it::cursor_size_ns;
  const int32_t cursor = it::load_cursor(shape);
  if (cursor == p.curseur) return;  // the window shows that shape already
  p.curseur = cursor;
  p.modif_curseur = shape != it::cursor_arrow;
  if (it::window_exists(p.fenetre_principale)) it::change_main_window(p.fenetre_principale, p.curseur);
}

namespace {

// One reflection index triple is m times another.
bool multiple_of(const Reflection& a, const Reflection& b, int32_t m) {
  return a.h == m * b.h && a.k == m * b.k && a.l == m * b.l;
}
// The smallest factor from 2 to 5 that makes a a harmonic of b, or 0 for none: (4,0,0) against
// (1,0,0) gives 4, while (6,0,0) gives 0.
int32_t harmonic_factor(const Reflection& a, const Reflection& b) {
  for (int32_t m = 2; m <= 5; ++m)
    if (multiple_of(a, b, m)) return m;
  return 0;
}

// A microstructure hit i and its relatives: its harmonics (" << n = "), then its fundamental's
// other harmonics and the fundamental itself (" << 1/n = "); only i gets a pop-up item.
void list_microstructure(int32_t i, int32_t n, int32_t& added) {
  Tavimore_params& p = P();
  const int32_t k = p.num_file_on_screen;
  auto line = [&](int32_t j) { return head(j, k) + " " + F(p.Y(j, k), 12, 4) + "     " + hkl_text(j); };
  auto relative = [&](int32_t j, const std::string& mark, int32_t m) {
    // Relatives go straight to the information window and not through list_item, so they do not
    // raise nb_listed.
    affichage_info_reflexions(cut(line(j) + "     " + mark + I(m, 1)));
    create_selected_hkl_file(j, added);
  };
  list_item(cut(line(i)), false);
  create_selected_hkl_file(i, added);
  const Reflection& ri = p.H_ref(i);
  // Looks upwards: the rows whose indices are a multiple of the hit's own.
  for (int32_t j = 1; j <= n; ++j)
    if (const int32_t m = harmonic_factor(p.H_ref(j), ri)) relative(j, " << n = ", m);
  int32_t j0 = 0, m0 = 0;
  // Looks downwards for a row of which the hit is a multiple, and stops at the first in table
  // order. For a hit (4,0,0), either (1,0,0) or (2,0,0) may serve as the fundamental, whichever
  // comes first.
  for (int32_t j = 1; j <= n && j0 == 0; ++j)
    for (int32_t m = 5; m >= 2 && j0 == 0; --m)
      if (multiple_of(ri, p.H_ref(j), m)) j0 = j, m0 = m;
  if (j0 == 0) return;
  for (int32_t j = n - 1; j >= 1; --j) {
    const int32_t m = harmonic_factor(p.H_ref(j), p.H_ref(j0));
    // The hit is itself a harmonic of the fundamental and was listed first, so it is left out by
    // its index text. From a hit (2,0,0) with fundamental (1,0,0), the row (3,0,0) is listed with
    // 3.
    if (m != 0 && p.H_ref(j).hkl.trimmed() != ri.hkl.trimmed()) relative(j, " << 1/n = ", m);
  }
  relative(j0, " << 1/n = ", m0);
}

// What a click searches: the choice sets the pattern column, whether Y is compared, the line
// format and the style of the selection.
enum class Branch { none, profile, f2_plot, sintheta_plot, peaks, microstructure, texts };

// The first condition that holds wins, so the order of the tests is the priority when several
// kinds are on screen. Sizes are checked before entries 4 and 5 of trace_pattern are read.
Branch click_branch() {
  Tavimore_params& p = P();
  const auto& k = p.prof_fit_type;
  const bool shown4 = p.trace_pattern.size() >= 4 && p.trace_pattern(4);
  if (shown4 && !p.KV_Xtal && (k.Korvalin || k.Rietan2000 || k.JANA2000_2006 || k.CIF || (k.XND && p.XND_hkl_exist)))
    return Branch::profile;
  if (p.KV_Xtal && p.F2calc_F2obs_plot) return Branch::f2_plot;
  if (p.KV_Xtal && (p.sintheta_plot || p.Flipping_ratio_plot)) return Branch::sintheta_plot;
  if (p.trace_pattern.size() >= 5 && p.trace_pattern(5) && p.file_type.PLV) return Branch::peaks;
  if (p.nb_pattern_to_plot == 1 && p.file_type.MIC && p.hkl_indices) return Branch::microstructure;
  if (p.fichier_pgf_comm) return Branch::texts;
  return Branch::none;
}

// A left click: the reflections or points under the cursor go to the information window,
// the pop-up list and (with a free slot) the selection pattern drawn over the plot.
void clicked(const it::MouseEvent& e) {
  Tavimore_params& p = P();
  p.click_on_tic = true;
  const auto [px_, py_] = it::to_portions(e.window, e.x, e.y);
  const float x = static_cast<float>(px_), y = static_cast<float>(py_);
  const Branch b = click_branch();
  if (b == Branch::none) return;
  // List and count must both start empty here, since list_item only appends.
  p.selection_menu.clear();
  p.nb_listed = 0;
  if (b == Branch::profile) {
    p.nb_listed = 0;
    // The returned count is not needed: with click set, list_item has already raised nb_listed.
    affichage_hkl(x, y, true);
    if (p.nb_listed != 0 && p.sup_file) show_popup(e.x, e.y + 60);
    return;
  }
  const int32_t k = b == Branch::f2_plot || b == Branch::sintheta_plot ? 1
                    : b == Branch::peaks                                ? 5
                    : b == Branch::microstructure                       ? p.num_file_on_screen
                                                                        : p.special_pat;
  if (k < 1 || k > p.X.extent(2)) return;
  if (b == Branch::microstructure) p.plot_linear_fit = false;
  // The other two kinds compare X alone. A sintheta line prints both Y columns of its row, so a
  // click at any height finds it.
  const bool both = b == Branch::f2_plot || b == Branch::peaks || b == Branch::texts;
  const int32_t n = std::min(p.nombre_de_points(k), p.X.extent(1));
  // The last row used in the selection. It goes on counting past the column's end, where
  // select_point stores nothing, and is cut to the column's length afterwards.
  int32_t added = 0;
  for (int32_t i = 1; i <= n; ++i) {
    float px = 0, py = 0;
    get_coord_pixel("X", p.X(i, k), px);
    get_coord_pixel("Y", p.Y(i, k), py);
    // Written as a negated "less than" so that a coordinate that is not a number counts as a miss.
    if (!(std::fabs(x - px) < p.Critere_x) || (both && !(std::fabs(y - py) < p.critere_y))) continue;
    switch (b) {
      case Branch::f2_plot:
        list_item(cut(head(i, 1) + " " + F(p.Y(i, 1), 12, 4) + "   " + hkl_text(i) + " " + I(p.H_ref(i).i_phase, 2) +
                      "    " + kv_text(i)),
                  false);
        break;
      case Branch::sintheta_plot:
        list_item(cut(head(i, 1) + " " + F(p.Y(i, 1), 12, 4) + " " + F(p.Y(i, 2), 12, 4) + "   " + hkl_text(i) + " " +
                      I(p.H_ref(i).i_phase, 2) + "    " + kv_text(i)),
                  false);
        break;
      case Branch::peaks: list_item(peak_line(i), true); break;
      case Branch::texts: list_item(cut(head(i, k) + "   " + hkl_text(i)), false); break;
      default: break;
    }
    // One microstructure hit can add several rows, its relatives included, so the counter is
    // handed down; the other kinds add one row for each hit.
    if (b == Branch::microstructure) list_microstructure(i, n, added);
    else select_point(++added, p.X(i, k), p.Y(i, k));
  }
  // With no selection column in use the click ends with the information window, and no pop-up is
  // shown.
  if (!p.sup_file) return;
  const int32_t sel = p.Npat + 1;
  if (sel > p.X.extent(2)) return;
  // Set even when nothing was hit, so an earlier selection does not survive a click on an empty
  // spot.
  p.nombre_de_points(sel) = std::min(added, p.X.extent(1));
  p.trace_pattern(sel) = true;
  p.data_file(sel).title = b == Branch::texts ? "selected_point" : "selected_(hkl)";
  // The selection's style: red, or blue over a red source; the single-crystal kinds always
  // red circles.
  auto marked = [](Pattern_features& style, const Pattern_features& from, bool crystal) {
    style.color = crystal || from.color != red ? red : blue;
    style.type = crystal ? 5 : from.type;
    style.size = from.size;
    style.style = 0;
  };
  switch (b) {
    case Branch::f2_plot:
    case Branch::sintheta_plot:
      marked(p.PRF_pattern(sel), p.PRF_pattern(1), true);
      p.longueur_d_onde(sel) = p.longueur_d_onde(1);
      break;
    case Branch::peaks: marked(p.pattern(sel), p.PLV_pattern(5), false); break;
    case Branch::texts: {
      const bool crystal_kind = p.F2calc_F2obs_plot || p.sintheta_plot || p.Flipping_ratio_plot;
      marked(p.pattern(sel), p.pattern(p.special_pat), crystal_kind);
      // marked() has just reset the line style to 0; for the kinds other than single crystal the
      // source's own style is put back.
      if (!crystal_kind) p.pattern(sel).style = p.pattern(p.special_pat).style;
      break;
    }
    default: break;  // the microstructure selection is styled as it is filled
  }
  if (p.nb_listed == 0) return;
  p.hkl_buttons = false;
  modif_toolbar("hkl");
  p.first_file = 1;
  // The range takes in the selection column once a point has been stored: 3 patterns give 4.
  p.last_file = p.Npat + (p.sup ? 1 : 0);
  // The single-crystal plots are redrawn whole; for the other kinds the points are added to the
  // existing picture, which spares a full redraw.
  if (b == Branch::f2_plot || b == Branch::sintheta_plot) {
    p.selected_tics_file = sel;
    if (b == Branch::f2_plot) p.step_file = 1;
    redraw_plot();
  } else if (it::window_exists(p.fenetre_principale)) {
    Surface s(it::add_to_picture(p.fenetre_principale));
    trace_des_points(s);
    it::end_picture(s.handle());
  }
  show_popup(e.x + 10, e.y);
}

}  // namespace

// Each event is handled completely within the call, and the result is 0 for handled and ignored
// codes alike.
int32_t mouse_zoom(const it::MouseEvent& e) {
  switch (e.code) {
    case event::left_drag: zoom_on(e); break;
    case event::right_click: whole_data(); break;
    case event::move: moved(e); break;
    case event::left_click: clicked(e); break;
    default: break;
  }
  return 0;
}

}  // namespace tvm
