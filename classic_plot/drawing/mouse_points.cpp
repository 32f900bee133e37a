// The plot window's point-picking modes: background points and selected points, each
// collected as a new pattern and listed beside the plot; the two limits of an integration,
// snapped to the points of the pattern on screen; and the editing of a peak or background
// list, whose pending points live in the selection pattern Npat + 1 until the right click.
#include <algorithm>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include "classic_plot/drawing/drawing.h"
#include "classic_plot/utilities/readout.h"
#include "classic_plot/drawing/list_windows.h"
#include "classic_plot/processing/cw_diffraction_pv.h"
#include "classic_plot/records/fit_state.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/utilities/math.h"
#include "classic_plot/records/menu_module.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/processing/tvm_int.h"
#include "classic_plot/processing/tvm_calc2.h"
#include "classic_plot/records/menu_state.h"
#include "classic_plot/records/redraw_hook.h"
#include "classic_plot/processing/tvm_peak.h"
#include "kit/front_items/drawing.h"
#include "kit/front_items/front_items.h"
#include "runtime/edit.h"

namespace tvm {

namespace it = kit::items;

namespace {

// Turns the mouse events of the plot window into points of patterns in the shared parameter
// record. Each mode sends moves to the coordinate read-out, left clicks to a step that stores or
// marks points and paints them, and the right click to a closing step that resets the mode and
// redraws the plot. Picking raises Npat and fills the new pattern, while integration and list
// editing keep their points in column Npat + 1 and leave Npat alone during the clicks. The state
// between two events lives in the record, mainly in compteur, npeak and the selection counters.
Tavimore_params& P() { return tavimore_params(); }

namespace event {
inline constexpr int32_t left_click = 512, right_click = 2048, move = 4096;
}
// Colours are packed with red in the lowest byte: 255 is full red, and 32768 = 128 * 256 is green
// at half strength.
inline constexpr int32_t green = 32768, red = 255;
// The menu entries a finished selection enables, and an emptied list greys.
inline constexpr int32_t select_files_command = 113, add_command = 415, remove_command = 416, cancel_command = 417,
                         reflexion_text_command = 801;

std::string I(int32_t v, int w) { return fio::edit_i(v, w); }
std::string F(float v, int w, int d) { return fio::edit_f(v, w, d); }

// The conversion uses the window that sent the event. The results are fractions of it, which the
// read-out, the data conversion and the hit test of remove_click all work with.
std::pair<float, float> portions(const it::MouseEvent& e) {
  const auto [x, y] = it::to_portions(e.window, e.x, e.y);
  return {static_cast<float>(x), static_cast<float>(y)};
}

void read_out(const it::MouseEvent& e) {
  const auto [x, y] = portions(e);
  affichage_coordonnees(x, y);
}

// The data position of a click, or nothing outside the plotted range (edges included).
bool clicked_data(const it::MouseEvent& e, float& X, float& Y) {
  Tavimore_params& p = P();
  const auto [x, y] = portions(e);
  // X and Y are written even when the answer is false, so a caller has to test the result before
  // using them.
  X = p.first_X, Y = p.first_y;
  get_position_curseur("X", x, X);
  get_position_curseur("Y", y, Y);
  return X >= p.first_X && X <= p.last_X && Y >= p.first_y && Y <= p.last_y;
}

// A slot is a column of X, one per pattern, and a point is a row; both count from 1. Clicks can
// outrun the arrays, so both are checked before a write.
bool slot_ok(int32_t k) { return k >= 1 && k <= P().X.extent(2); }
bool point_ok(int32_t i) { return i >= 1 && i <= P().X.extent(1); }
// Gives 0 for a column that does not exist, so that loops over it do not run, and caps the stored
// count at the rows of X.
int32_t count_of(int32_t k) { return slot_ok(k) ? std::min(P().nombre_de_points(k), P().X.extent(1)) : 0; }

// State 0 enables the entries after a finished selection and 1 greys them when a list is emptied.
// Nothing happens before the menu tree is defined.
void set_menus(std::initializer_list<int32_t> commands, int32_t state) {
  if (!menu_tree_defined()) return;
  for (int32_t c : commands) it::update_menu_item(menu_item(c), state);
}

bool main_open() { return it::window_exists(P().fenetre_principale); }

// The new points added to the window's retained picture.
void add_to_picture() {
  // Enough while picking, since a new point only adds to what is drawn. Restyled or hidden points
  // need repaint. The picture that is opened here must be closed by end_picture once the drawing
  // is done.
  if (!main_open()) return;
  Surface s(it::add_to_picture(P().fenetre_principale));
  trace_des_points(s);
  it::end_picture(s.handle());
}

// The whole picture painted again.
void repaint() {
  if (!main_open()) return;
  Surface s(it::begin_picture(P().fenetre_principale));
  plot_patterns(s);
  it::end_picture(s.handle());
}

// The list window of a picking mode; the first point of a selection starts it empty.
void list_point(int32_t& window, bool first, const std::string& title, double y, const std::string& line) {
  // Closing the old window drops the list of an earlier selection. If the user closes the window
  // midway, the next point opens a new one, which lists just the points from there on.
  if (first) close_window(window);
  if (!it::window_exists(window)) {
    window = it::open_text_window(title, 0.75, y, 0.25, 0.3, it::text_window_style, 0, it::load_icon("tavimore_icon"));
    register_drag_proc(window);
  }
  it::append_line(window, fio::trim(line));
}

// Both arrays get exactly n entries, and an entry without a row or column in X becomes 0. n = 0
// leaves two empty lists.
void copy_list(Vec<float>& xs, Vec<float>& ys, int32_t n, int32_t k) {
  xs.allocate_extents({n});
  ys.allocate_extents({n});
  for (int32_t i = 1; i <= n; ++i) {
    xs(i) = point_ok(i) && slot_ok(k) ? P().X(i, k) : 0.0f;
    ys(i) = point_ok(i) && slot_ok(k) ? P().Y(i, k) : 0.0f;
  }
}

// --- background and selected points --------------------------------------------------------

struct Picking {
  // The three references lead into the shared record, so counting a point through m.counter
  // changes BG_num or selected_points_number itself. The struct can therefore be built afresh for
  // every event.
  bool& click;
  int32_t& counter;
  int32_t& window;
  const char* window_title;
  double window_y;
  const char* pattern_title;
  // Selects the fixed green style and a numbered list line; the selected points respect the user's
  // colour and marker and are listed without a number.
  bool background;
};

void take_point(const Picking& m, const it::MouseEvent& e) {
  Tavimore_params& p = P();
  m.click = true;
  float X = 0, Y = 0;
  if (!clicked_data(e, X, Y)) return;
  // The first point of a selection opens a new pattern. With Npat at 3 the first click makes it 4
  // and fills X(1, 4); the second leaves Npat alone and fills X(2, 4).
  if (++m.counter == 1) ++p.Npat;
  const int32_t k = p.Npat, n = m.counter;
  if (!p.sup_file || !slot_ok(k) || !point_ok(n)) return;
  p.sup = false;
  p.X(n, k) = X;
  p.Y(n, k) = Y;
  p.nombre_de_points(k) = n;
  p.trace_pattern(k) = true;
  p.data_file(k).title = m.pattern_title;
  Pattern_features& style = p.set_pattern(k);
  if (m.background) {
    style.color = green, style.type = 5, style.size = 3.0f, style.style = 1;
  } else {
    // A colour or marker that the user has changed is kept; only untouched settings get the
    // default of this mode.
    if (!p.modif_pattern_color) style.color = green;
    if (!p.modif_pattern_marker) style.type = 1, style.size = 0.0f, style.style = 4;
  }
  // The range to draw is widened to end at the new pattern, before add_to_picture runs.
  p.first_file = 1, p.last_file = k, p.step_file = 1;
  p.plot_in_positive_order = true;
  add_to_picture();
  const std::string line = m.background ? " " + I(n, 6) + "  " + F(X, 12, 5) + "  " + F(Y, 12, 5)
                                        : "  " + F(X, 12, 5) + "  " + F(Y, 12, 5);
  list_point(m.window, n == 1, m.window_title, m.window_y, line);
  // The new pattern takes the wavelength of pattern 1, provided the table has an entry for it.
  if (p.prof_fit_type.Korvalin && k <= p.longueur_d_onde.ubound(1)) p.longueur_d_onde(k) = p.longueur_d_onde(1);
}

// Both picking modes run through here and differ only in m and in end. The closing step is a plain
// function, since it finds all it needs in the shared record.
void each_event(const it::MouseEvent& e, const Picking& m, void (*end)()) {
  Tavimore_params& p = P();
  p.delta_x = p.zoom_Xmax - p.zoom_Xmin;
  p.delta_y = p.zoom_Ymax - p.zoom_Ymin;
  switch (e.code) {
    case event::move: read_out(e); break;
    case event::left_click: take_point(m, e); break;
    case event::right_click: end(); break;
    default: break;
  }
}

void end_background() {
  Tavimore_params& p = P();
  p.click_on_background_point = p.create_Background = p.focus = false;
  // The points are copied while Npat still names the picked pattern. The sort below works on these
  // copies.
  copy_list(p.background_X, p.background_Y, p.BG_num, p.Npat);
  general_status_bar();
  init_grad();
  set_menus({select_files_command, add_command, remove_command, cancel_command}, 0);
  if (p.calcul_crystallinity_rate) {
    // The rate interpolates the drawn curve between its points: it takes them sorted too,
    // whatever the order they were clicked in.
    classement_par_ordre_croissant(std::span<float>(p.background_X.data(), p.background_X.size()),
                                   std::span<float>(p.background_Y.data(), p.background_Y.size()), p.BG_num);
    // The sorted copies go back into the drawn pattern, so that the curve and the list have the
    // same order before the rate is computed.
    for (int32_t i = 1; i <= p.BG_num && point_ok(i) && slot_ok(p.Npat); ++i)
      p.X(i, p.Npat) = p.background_X(i), p.Y(i, p.Npat) = p.background_Y(i);
    crystallinity_rate();
    // The request holds for one background only; the next one is left unsorted unless the rate is
    // asked for again.
    p.calcul_crystallinity_rate = false;
  }
  redraw_plot();
}

// Unlike the background for a crystallinity rate, the points stay in the order they were clicked.
// The reflection text entry is enabled as well.
void end_selection() {
  Tavimore_params& p = P();
  p.click_on_point = p.select_points = false;
  copy_list(p.select_point_X, p.select_point_Y, p.selected_points_number, p.Npat);
  general_status_bar();
  set_menus({select_files_command, add_command, remove_command, cancel_command, reflexion_text_command}, 0);
  redraw_plot();
}

// --- integration -----------------------------------------------------------------------------

void take_limit(const it::MouseEvent& e) {
  Tavimore_params& p = P();
  float X = 0, Y = 0;
  if (!clicked_data(e, X, Y)) return;
  // Counts the limits of the current pair: 1 for the first, 2 for the second, and back to 0 once
  // the integral is computed.
  const int32_t k = ++p.selected_points_number;
  const int32_t sel = p.Npat + 1, shown = p.num_file_on_screen;
  const int32_t n = count_of(shown);
  if (!p.sup_file || !slot_ok(sel) || n < 1 || !point_ok(k)) return;
  p.sup = true;
  // The first point beyond the click; a click beyond the last point has none. The first
  // limit takes the point before it, the second the point itself, both kept on the pattern.
  int32_t j = n + 1;
  determine_indice(X, j);
  // With points at 10, 20 and 30 a click at 24 finds j = 3: as first limit it takes point 2, as
  // second point 3. A click before the first point gives 0 as first limit and is raised to 1; one
  // beyond the last leaves j at 4 and is lowered to 3.
  const int32_t index = std::clamp(k == 1 ? j - 1 : j, 1, n);
  (k == 1 ? p.integration_first_point : p.integration_second_point) = index;
  // The mark is snapped to the X of a measured point but keeps the height of the click.
  p.X(k, sel) = p.X(index, shown);
  p.Y(k, sel) = Y;
  p.nombre_de_points(sel) = k;
  p.data_file(sel).title = "integration_limits";
  Pattern_features& style = p.pattern(sel);
  if (!p.modif_pattern_color) style.color = red;
  if (!p.modif_pattern_marker) style.type = 5, style.size = 2.5f;
  style.style = 1;
  p.first_file = 1;
  p.last_file = p.Npat + 1;
  p.trace_pattern(p.last_file) = true;
  repaint();
  // One limit is only shown; the integral waits for the second.
  if (k < 2) return;
  // The limits may be clicked from right to left, so they are put in order before the integration.
  int32_t i1 = std::min(p.integration_first_point, p.integration_second_point);
  int32_t i2 = std::max(p.integration_first_point, p.integration_second_point);
  calcul_integration(i1, i2);
  p.select_points = false;
  p.selected_points_number = 0;
}

void end_integration() {
  Tavimore_params& p = P();
  // The zoom limits and the mode flags are put back before redraw_plot, which has to paint from
  // the restored state.
  p.zoom_Xmin = p.Xmini, p.zoom_Xmax = p.Xmaxi, p.zoom_Ymin = p.Ymini, p.zoom_Ymax = p.Ymaxi;
  p.zoom = p.select_points = p.sup = p.integration = false;
  close_integration_results();
  close_window(p.integration_window);
  general_status_bar();
  redraw_plot();
}

// --- peak and background lists ---------------------------------------------------------------

enum class List_kind { none, peaks, selected, background };

// The peak search is tested first and wins over the background search. With none, the edits reach
// the points of the pattern but no list arrays and no list window.
List_kind list_kind() {
  const Tavimore_params& p = P();
  if (p.peak_search) return p.auto_peak_search ? List_kind::peaks : List_kind::selected;
  if (p.background_search) return List_kind::background;
  return List_kind::none;
}

// add_click and add_end both ask here, so the flags tested must not change between the clicks and
// the closing; otherwise the points would join another column than the one whose style they took.
int32_t add_list_pattern() {
  const Tavimore_params& p = P();
  if (p.file_type.PLV) return 5;
  return p.auto_background_search ? 2 : p.Npat;
}

// remove_click marks points in this column and remove_end closes the gaps in it, so both must get
// the same answer.
int32_t remove_list_pattern() {
  const Tavimore_params& p = P();
  return p.prof_fit_type.Korvalin || p.prof_fit_type.JANA2000_2006 || p.file_type.PLV ? 5 : 2;
}

// Position, intensity and intensity flag of fitted peak k (from 1).
void fit_peak(int32_t k, float x, float y) {
  Cw_diffraction_pv& s = cw_diffraction_pv();
  // Each peak takes four entries after the n_ba + 9 leading ones, and the vector counts from 0.
  // With n_ba = 2, peak 1 starts at entry 11 and peak 2 at 15; position and intensity are the
  // first two of the four.
  const std::size_t f = static_cast<std::size_t>(s.n_ba + 10 + 4 * (k - 1) - 1);
  // A peak whose intensity would fall outside the vector is dropped whole, without a half-written
  // position.
  if (f + 1 >= s.vs.pv.size()) return;
  s.vs.pv[f] = x;
  s.vs.pv[f + 1] = y;
  s.vs.code[f + 1] = 1;
}

// Style field copies of the editing modes.
void take_back_set_style(int32_t k) {
  // Four fields are copied and pen_width is not; the callers set it from the list style.
  Tavimore_params& p = P();
  const Pattern_features& from = p.set_pattern(k);
  Pattern_features& to = p.pattern(k);
  to.color = from.color, to.type = from.type, to.size = from.size, to.style = from.style;
}

const Pattern_features& list_style(int32_t list) {
  const Tavimore_params& p = P();
  return p.file_type.PLV ? p.PLV_pattern(list) : p.pattern(list);
}

void pending_point(int32_t sel, float X, float Y) {
  Tavimore_params& p = P();
  p.sup = true;
  // compteur goes up even when no row is left for the point, which is why the callers cap the
  // count they store in nombre_de_points.
  ++p.compteur;
  if (point_ok(p.compteur)) {
    p.X(p.compteur, sel) = X;
    p.Y(p.compteur, sel) = Y;
  }
  p.data_file(sel).title = "_";
  p.trace_pattern(sel) = true;
}

void add_click(const it::MouseEvent& e) {
  Tavimore_params& p = P();
  float X = 0, Y = 0;
  if (!clicked_data(e, X, Y)) return;
  if (p.peak_search) {
    // Tested before fit_peak, so that no parameters are written for a peak the fit cannot take.
    if (p.npeak >= peak_capacity()) {
      p.info_box = it::message_box("! No more than " + std::to_string(peak_capacity()) + " peaks can be fitted !",
                                   "Tavimore message: ");
      return;
    }
    // The fit parameters are filled at once, while the list arrays wait for the right click.
    fit_peak(p.npeak + 1, X, Y);
  }
  const int32_t sel = p.Npat + 1, list = add_list_pattern();
  if (p.sup_file && slot_ok(sel) && slot_ok(list) && p.Npat >= 1) {
    pending_point(sel, X, Y);
    Pattern_features& pending = p.pattern(sel);
    if (!p.peak_search && !p.background_search) {
      pending.style = p.pattern(list).style;
    } else {
      // The style set for the last pattern is restored first; the pending points then get a line
      // style of their own.
      take_back_set_style(p.Npat);
      pending.style = p.peak_search ? 4 : 0;
    }
    const Pattern_features& from = list_style(list);
    pending.color = p.file_type.PLV ? from.color : red;
    pending.type = from.type, pending.size = from.size, pending.pen_width = from.pen_width;
    p.nombre_de_points(sel) = std::min(p.compteur, p.X.extent(1));
    if (p.compteur != 0) {
      p.first_file = 1;
      p.last_file = sel;
      repaint();
    }
    // The click is also shown in the list of background points when that window is open. The
    // closing step later rewrites the window of the edited list in sorted order.
    if (p.background_points_window != 0 && it::window_exists(p.background_points_window))
      it::append_line(p.background_points_window, fio::trim(" " + I(p.compteur, 6) + "  " + F(X, 12, 5) + "  " + F(Y, 12, 5)));
  }
  // Raised last, because fit_peak above takes npeak + 1 as the place of the new peak.
  ++p.npeak;
}

// The list arrays of a kind: positions, values and (automatic peaks) backgrounds.
struct List_arrays {
  // The pointers lead to arrays owned by the shared record; a null pointer means that the kind has
  // no such array.
  Vec<float>* x = nullptr;
  Vec<float>* y = nullptr;
  Vec<float>* background = nullptr;
};

List_arrays arrays_of(List_kind kind) {
  Tavimore_params& p = P();
  switch (kind) {
    case List_kind::peaks: return {&p.position_pic, &p.intensite_pic, &p.background_pic};
    case List_kind::selected: return {&p.select_point_X, &p.select_point_Y, nullptr};
    case List_kind::background: return {&p.background_X, &p.background_Y, nullptr};
    default: return {};
  }
}

// A null, unallocated or too short array reads as 0, so a list shorter than its pattern can still
// be merged.
float entry(const Vec<float>* v, int32_t i) {
  return v && v->allocated() && i >= 1 && i <= v->ubound(1) ? (*v)(i) : 0.0f;
}

// The list sorted by increasing X (backgrounds moving with their peaks), stored in the list
// arrays and as the points of the list pattern, and its window refreshed.
void store_sorted(List_kind kind, int32_t list, std::vector<float>& xs, std::vector<float>& ys, std::vector<float>& bg) {
  // The three vectors must have the same length: n is taken from xs, and the other two are read up
  // to it.
  Tavimore_params& p = P();
  const int32_t n = static_cast<int32_t>(xs.size());
  Sort_companions with;
  // Only automatic peaks carry backgrounds, so only they are handed to the sort as companions.
  if (kind == List_kind::peaks) with.a1_reals = bg;
  classement_par_ordre_croissant(xs, ys, n, with);
  for (int32_t i = 1; i <= n && point_ok(i); ++i) {
    p.X(i, list) = xs[static_cast<std::size_t>(i - 1)];
    p.Y(i, list) = ys[static_cast<std::size_t>(i - 1)];
  }
  const List_arrays a = arrays_of(kind);
  // A list of no kind stops here, with its pattern sorted and no arrays to fill.
  if (!a.x) return;
  a.x->allocate_extents({n});
  a.y->allocate_extents({n});
  if (a.background) a.background->allocate_extents({n});
  for (int32_t i = 1; i <= n; ++i) {
    const std::size_t s = static_cast<std::size_t>(i - 1);
    (*a.x)(i) = xs[s];
    (*a.y)(i) = ys[s];
    if (a.background) (*a.background)(i) = bg[s];
  }
  switch (kind) {
    case List_kind::peaks: write_peaks_window(n); break;
    case List_kind::selected: write_selected_points_window(n); break;
    case List_kind::background: write_background_window(n); break;
    default: break;
  }
}

void add_end() {
  Tavimore_params& p = P();
  const int32_t list = add_list_pattern(), sel = p.Npat + 1;
  const int32_t old = count_of(list), pending = std::min(p.compteur, slot_ok(sel) ? p.X.extent(1) : 0);
  // The merge is all or nothing: 998 points and 5 pending ones do not fit in 1000 rows, so none is
  // added. With 12 old and 3 pending, rows 13 to 15 are filled and the count becomes 15.
  if (pending > 0 && slot_ok(list) && old + pending <= p.MaxPoints && old + pending <= p.X.extent(1)) {
    for (int32_t i = 1; i <= pending; ++i) {
      p.X(old + i, list) = p.X(i, sel);
      p.Y(old + i, list) = p.Y(i, sel);
    }
    p.nombre_de_points(list) = old + pending;
    const List_kind kind = list_kind();
    if (kind != List_kind::none) {
      const List_arrays a = arrays_of(kind);
      std::vector<float> xs, ys, bg;
      float mean = 0;
      // The old entries come from the list arrays and not from the pattern, because the
      // backgrounds exist only there.
      for (int32_t i = 1; i <= old; ++i) {
        xs.push_back(entry(a.x, i));
        ys.push_back(entry(a.y, i));
        bg.push_back(entry(a.background, i));
        mean += bg.back();
      }
      // The mean of no background is taken as 0.
      mean = old > 0 ? mean / static_cast<float>(old) : 0.0f;
      // An added peak has no background of its own and gets the mean of the old ones: 10 and 14
      // give 12.
      for (int32_t i = 1; i <= pending; ++i) {
        xs.push_back(p.X(i, sel));
        ys.push_back(p.Y(i, sel));
        bg.push_back(mean);
      }
      store_sorted(kind, list, xs, ys, bg);
      // npeak went up with every click; here it returns to the number of points the list really
      // holds.
      p.npeak = p.nombre_de_points(list);
    }
  }
  general_status_bar();
  p.add_peaks = false;
  p.selected_points_number = count_of(p.Npat);
  p.sup = false;
  redraw_plot();
}

void remove_click(const it::MouseEvent& e) {
  Tavimore_params& p = P();
  const auto [x, y] = portions(e);
  const int32_t list = remove_list_pattern(), sel = p.Npat + 1;
  if (!p.sup_file || !slot_ok(list) || !slot_ok(sel) || p.Npat < 1) return;
  const int32_t n = count_of(list);
  bool marked = false;
  for (int32_t i = 1; i <= n; ++i) {
    float px = 0;
    // The distance is measured on the screen and not in X units, so Critere_x means the same
    // closeness at any zoom.
    get_coord_pixel("X", p.X(i, list), px);
    // Every point within the tolerance is marked, not just the nearest, so one click can remove
    // several close points.
    if (!(std::abs(x - px) < p.Critere_x)) continue;
    marked = true;
    // The point is copied to the selection pattern before its X is overwritten at the end of the
    // loop body; afterwards its position would be lost.
    pending_point(sel, p.X(i, list), p.Y(i, list));
    Pattern_features& pending = p.pattern(sel);
    Pattern_features& last = p.pattern(p.Npat);
    // Drawn in the background colour, the pending copies cover the marks of the removed points.
    pending.color = p.back_plot_color;
    if (!p.peak_search && !p.background_search) {
      last.color = p.pattern(list).color, last.style = p.pattern(list).style;
      pending.style = p.pattern(list).style;
    } else if (!p.peak_search) {
      last.color = green, last.type = 5, last.size = 3.0f, last.style = 1;
      pending.style = 0;
    } else {
      last.color = green, last.size = 0.0f, last.style = 4;
      pending.size = 0.0f, pending.style = 4;
    }
    const Pattern_features& from = list_style(list);
    pending.type = from.type, pending.size = from.size, pending.pen_width = from.pen_width;
    p.nombre_de_points(sel) = std::min(p.compteur, p.X.extent(1));
    // The row is marked and not closed up, so the indices of the other points hold until
    // remove_end. At -2.0e20 it lies below removed_below, the bound used there.
    p.X(i, list) = removed_point;
  }
  if (!marked || p.compteur == 0) return;
  p.first_file = 1;
  p.last_file = p.Npat + 1;
  p.step_file = 1;
  repaint();
}

void remove_end() {
  Tavimore_params& p = P();
  general_status_bar();
  const int32_t list = remove_list_pattern();
  const List_kind kind = list_kind();
  const List_arrays a = arrays_of(kind);
  const auto& fitted = cwl_fit_state().Profile_parameter;
  std::vector<float> xs, ys, bg;
  for (int32_t i = 1; i <= count_of(list); ++i) {
    // Rows that were marked are passed over: from 10, marked, 30 the vectors keep 10 and 30.
    if (!(p.X(i, list) > removed_below)) continue;
    xs.push_back(p.X(i, list));
    float value = p.Y(i, list);
    // The fitted intensities still have their old order, so they are looked up by the row i and
    // not by the place in the shortened list.
    if (p.file_type.PLV) value = static_cast<std::size_t>(i) <= fitted.size() ? fitted[static_cast<std::size_t>(i - 1)].intensite : 0.0f;
    ys.push_back(value);
    bg.push_back(kind == List_kind::peaks ? entry(a.background, i) : 0.0f);
  }
  // compteur changes its meaning here: it counted the points marked for removal and now counts
  // those left.
  p.compteur = static_cast<int32_t>(xs.size());
  if (p.compteur != 0) {
    // The remaining peaks are written again from peak 1 on, which closes the gaps in the fit
    // parameters as well.
    if (p.peak_search)
      for (int32_t k = 1; k <= p.compteur; ++k) fit_peak(k, xs[static_cast<std::size_t>(k - 1)], ys[static_cast<std::size_t>(k - 1)]);
    if (p.file_type.PLV && kind == List_kind::none) std::fill(ys.begin(), ys.end(), 0.0f);
    p.npeak = p.compteur;
    p.nombre_de_points(list) = p.compteur;
    p.trace_pattern(list) = true;
    Pattern_features& style = p.pattern(list);
    if (kind == List_kind::background) {
      // max keeps the index valid when no pattern is left.
      const Pattern_features& last = p.pattern(std::max(1, p.Npat));
      style.color = last.color, style.size = last.size, style.style = last.style, style.type = 5;
    } else if (kind != List_kind::none) {
      style.color = red, style.type = 1, style.size = 0.0f, style.style = 4;
    }
    store_sorted(kind, list, xs, ys, bg);
  }
  p.remove_peaks = p.sup = false;
  general_status_bar();
  if (p.compteur == 0) {
    // Nothing left: the list pattern and the list itself are dropped.
    p.selected_points_number = 0;
    // State 1 greys the entries that a finished selection had enabled.
    set_menus({select_files_command, add_command, remove_command, cancel_command}, 1);
    p.nombre_de_points(list) = 0;
    if (a.x) {
      a.x->allocate_extents({0});
      a.y->allocate_extents({0});
      if (a.background) a.background->allocate_extents({0});
    }
    if (kind == List_kind::background) p.BG_num = 0;
    if (p.peak_search) p.npeak = 0;
    // The pattern count drops by one with the emptied list, but not below 0.
    p.Npat = std::max(0, p.Npat - 1);
  }
  p.selected_points_number = p.compteur;
  redraw_plot();
}

}  // namespace

int32_t peak_capacity() {
  // The nine fixed entries and the n_ba background ones come off before the division by four, the
  // same layout as in fit_peak. A vector of 100 with n_ba = 6 would give 85 / 4 = 21 peaks; the
  // remaining entry is too little for another.
  const int32_t by_vector = (max_cwl_params - 9 - cw_diffraction_pv().n_ba) / 4;
  return std::min(max_cwl_peaks, by_vector);
}

// BG_num is the counter, so it has to be 0 when a new background starts, or take_point will not
// open a pattern for it.
int32_t mouse_background(const it::MouseEvent& e) {
  Tavimore_params& p = P();
  each_event(e,
             {p.click_on_background_point, p.BG_num, p.background_points_window, "Selected background points", 0.0,
              "background_points", true},
             end_background);
  return 0;
}

// Shares selected_points_number with the integration limits, which set it back to 0 after each
// pair.
int32_t selected_points_proc(const it::MouseEvent& e) {
  Tavimore_params& p = P();
  each_event(e,
             {p.click_on_point, p.selected_points_number, p.selected_points_window, "Selected points:", 0.02,
              "selected_points", false},
             end_selection);
  return 0;
}

// Needs no Picking: the number of limits taken is kept in selected_points_number, and the left
// click itself computes the integral at the second limit.
int32_t integration_proc(const it::MouseEvent& e) {
  switch (e.code) {
    case event::move: read_out(e); break;
    case event::left_click: take_limit(e); break;
    case event::right_click: end_integration(); break;
    default: break;
  }
  return 0;
}

// The list arrays change only on the right click; until then the new points are visible in the
// selection pattern alone.
int32_t add_peaks_proc(const it::MouseEvent& e) {
  switch (e.code) {
    case event::move: read_out(e); break;
    case event::left_click: add_click(e); break;
    case event::right_click: add_end(); break;
    default: break;
  }
  return 0;
}

// Between the clicks and the right click the list column still contains marked rows, so the mode
// has to end through remove_end to close them up.
int32_t remove_peaks_proc(const it::MouseEvent& e) {
  switch (e.code) {
    case event::move: read_out(e); break;
    case event::left_click: remove_click(e); break;
    case event::right_click: remove_end(); break;
    default: break;
  }
  return 0;
}

}  // namespace tvm
