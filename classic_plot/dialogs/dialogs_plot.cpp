// The plot option, plot range and frame dialogs: graduation numbers, orientation, the 3-D
// step, the reference lines, focus and zoom, frame width and features with their scroll
// bars, graduation counts, grid, legends and tic rows.
#include <algorithm>
#include <array>
#include <utility>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/records/dialog_state.h"
#include "classic_plot/dialogs/dialogs.h"
#include "classic_plot/drawing/drawing.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/utilities/pattern_formulas.h"
#include "classic_plot/records/redraw_hook.h"
#include "classic_plot/utilities/mapping.h"
#include "runtime/edit.h"
#include "runtime/fstr.h"

namespace tvm {

using namespace dlg;

namespace {

// The cut comes before the trim, so blanks that the cut leaves at the end are dropped too.
std::string held(const std::string& text, std::size_t n) { return fio::trim(text.substr(0, std::min(n, text.size()))); }
// Unlike held, gives exactly n characters, filled with blanks, for the columns of the log.
std::string padded(const std::string& text, std::size_t n) {
  std::string s = text.substr(0, std::min(n, text.size()));
  s.resize(n, ' ');
  return s;
}
// Ten characters with four decimals: 12.5 becomes "   12.5000". The blanks in front keep two
// values written side by side apart.
std::string f10_4(float x) { return fio::edit_f(x, 10, 4); }

// "Xmin (" + the value in at most 26 characters + ") : ", held in 32 and trimmed.
std::string extreme_label(const std::string& head, float value) {
  // The heads used here have six characters, and 6 + 26 is already 32, so a value that fills its
  // 26 leaves no room for the closing text. In shorter labels the trim drops the blank after the
  // colon.
  return held(head + value_text(value).substr(0, 26) + ") : ", 32);
}

// A window typed upside down is kept in order.
void in_order(float& lo, float& hi) {
  // A window typed as 80 to 20 becomes 20 to 80. Equal limits are left equal.
  if (lo > hi) std::swap(lo, hi);
}

// A scroll bar of 0..upper opening at value, with its value label after it.
void scroll_row(DialogItems& items, const std::string& text, int32_t y, int32_t value, int32_t upper,
                std::size_t label_width) {
  // Adds exactly three items: the text, the bar and the value label. Row r therefore has its bar
  // at item 3r + 1 when the rows come first in the list, and the dialogs below read their answers
  // by that rule.
  items.push_back(label(text, 5, y, 80));
  DialogItem bar = it::item(kind::scroll_bar, "", 85, y, 50);
  bar.bounded = true;
  bar.lower = 0, bar.upper = upper, bar.step = 1;
  // A stored value outside the bar is brought to its nearest end: 14 on a bar of 0..10 opens at
  // 10, and ok then stores 10.
  bar.number = std::clamp(value, 0, upper);
  // Taken before the bar is added, so it is the bar's own place in the list.
  const std::size_t index = items.size();
  // The callback keeps the list and an index instead of a pointer to the bar, because a later
  // push_back may move the items. The list itself must outlive the callback, which holds because
  // the callers pass lists kept in the dialog state.
  bar.callback = [&items, index](DialogItem&) {
    horiz_scroll_proc(items, index);
    return 0;  // the box stays open
  };
  items.push_back(bar);
  // The value label must come straight after its bar, since horiz_scroll_proc writes to the item
  // at index + 1.
  items.push_back(label(value_text(float(value), label_width), 140, y, 20));
}

}  // namespace

// Shows the position of the bar at index in the label after it. The index must lie inside the
// list, as it is not checked.
int32_t horiz_scroll_proc(DialogItems& items, std::size_t index) {
  DialogItem& bar = items[index];
  const int32_t position = bar.number;
  // Four characters for the number and one blank behind it: 7 becomes "   7 ". The fixed width
  // writes over a longer number shown before.
  std::string text = fio::edit_i(position, 4);
  text.resize(5, ' ');
  // A bar that is last in the list has no label to update.
  if (index + 1 < items.size()) it::update_dialog_item_s(items[index + 1], text);
  // The position was saved before the label update and is put back after it, so the bar ends with
  // the value it came in with whatever the update does.
  bar.number = position;
  return 1;
}

// --- plot options ----------------------------------------------------------------------

void dialog_box_write_grad() {
  Tavimore_params& p = store();
  Dialog_state& st = dialog_state();
  Dialog d{st.write_grad,
           [](DialogItems& items) {
             items = {check("Write X graduations", true, 0, 0, 100), check("Write Y graduations", true, 0, 0, 100),
                      button(kind::ok), button(kind::cancel)};
           },
           "- Write graduations - ", 100, {}, &st.first_write_grad};
  // Without ok, neither flag changes and the plot is not drawn again.
  if (open_dialog(d) != kind::ok) return;
  p.grad_X.write = ticked(d.items[0]);
  p.grad_Y.write = ticked(d.items[1]);
  redraw_plot();
}

void orientation_box() {
  Tavimore_params& p = store();
  Dialog_state& st = dialog_state();
  const bool landscape = p.orientation_paysage;
  Dialog d{st.orientation,
           [&](DialogItems& items) {
             items = {radio("Lanscape", landscape, 0, 0, 100), radio("Portrait (Half)", !landscape, 0, 0, 100),
                      button(kind::ok)};
           },
           "      Orientation       ", 100, {}, &st.first_orientation};
  if (open_dialog(d) != kind::ok) return;
  // Reading the first radio is enough, because portrait is its opposite. There is no redraw here,
  // so the new orientation shows when the caller draws.
  p.orientation_paysage = ticked(d.items[0]);
}

void dialog_box_3dlines_step() {
  Tavimore_params& p = store();
  Dialog_state& st = dialog_state();
  // The step is limited by the point count of the last pattern, Npat. The count is 0 when there is
  // no pattern or the table does not reach that far, which avoids a read outside it.
  const int32_t points =
      p.Npat >= 1 && p.nombre_de_points.allocated() && p.Npat <= p.nombre_de_points.ubound(1) ? p.nombre_de_points(p.Npat)
                                                                                              : 0;
  // Step 0 means no 3D lines, so the first opening offers 1 instead.
  if (st.first_lines3d && p.lines3D_step == 0) p.lines3D_step = 1;
  Dialog d{st.lines3d,
           [&](DialogItems& items) {
             // Without the max, a count of 0 points would give an upper limit of -1, below the
             // lower limit of 0.
             items = {it::integer_field("", p.lines3D_step, 0, std::max(points - 1, 0), 1, 0, 0, 40), button(kind::ok),
                      button(kind::cancel)};
           },
           "Enter the step to plot 3D lines (1-" + fio::edit_i(points - 1, 6) + "): ", 150, {{1, "0"}},
           &st.first_lines3d};
  // Items kept from an earlier opening still carry the limit of the old point count, so it is set
  // again here. An empty list has no field to adjust.
  if (!st.lines3d.empty()) st.lines3d[0].upper = std::max(points - 1, 0);
  const int32_t result = open_dialog(d);
  // Cleared after the dialog and set again on ok, so the caller can tell a cancel from an answer.
  p.click_on_ok = false;
  if (result != kind::ok) return;
  p.click_on_ok = true;
  if (!read_integer(d.items[0], p.lines3D_step)) return;
  // Entering 0 is how the user turns the 3D lines off.
  p.lines_3d = p.lines3D_step > 0;
  if (p.lines3D_step > points) p.lines3D_step = points - 1;
}

// An axis of "Y" means a horizontal line checked against first_y..last_y. Any other text means a
// vertical line checked against first_X..last_X.
void select_xy_line_value(const std::string& axis) {
  Tavimore_params& p = store();
  const bool horizontal = axis == "Y";
  const float lo = horizontal ? p.first_y : p.first_X, hi = horizontal ? p.last_y : p.last_X;
  // References into the store, so the one callback below serves both axes without testing the axis
  // again.
  float& value = horizontal ? p.Y_line_value : p.X_line_value;
  bool& draw = horizontal ? p.draw_horiz_line : p.draw_vert_line;
  // An empty axis counts as "X", in line with the vertical line it selects.
  const std::string letter = axis.empty() ? "X" : axis.substr(0, 1);
  Dialog d{dialog_state().xy_line,
           [&](DialogItems& items) {
             items = {label(held("Enter " + letter + " value (" + value_text(lo) + " - " + value_text(hi) + ") : ", 32),
                            10, 10, 200),
                      field(value_text(value), 120, 10, 50),
                      check(horizontal ? "Draw horizontal line" : "Draw vertical line", draw, 10, 32, 150),
                      button(kind::ok, 73, 54, 30), button(kind::cancel, 146, 54, 30)};
           },
           horizontal ? "Draw horizontal line:" : "Draw vertical line:", 220, {{2, "0.0"}}};
  run_dialog(d, {[&] {
                   if (!read_real(d.items[1], value)) return false;
                   // Both limits are accepted. A value outside them is refused without a message.
                   if (value < lo || value > hi) return false;
                   // Comes last, so the line is not switched on or off until its value has passed.
                   draw = ticked(d.items[2]);
                   return true;
                 },
                 {}});
}

// --- ranges ----------------------------------------------------------------------------

void dialog_box_focus() {
  // Sets a window in X alone. The fields open at the last zoom limits, while the labels show the
  // full extent Xmini..Xmaxi as a guide.
  Tavimore_params& p = store();
  Dialog d{dialog_state().focus,
           [&](DialogItems& items) {
             items = {label(extreme_label("Xmin (", p.Xmini), 10, 10, 100), field(value_text(p.zoom_Xmin), 100, 10, 50),
                      label(extreme_label("Xmax (", p.Xmaxi), 10, 21, 100), field(value_text(p.zoom_Xmax), 100, 21, 50),
                      button(kind::ok, 66, 43, 30), button(kind::cancel, 133, 43, 30)};
           },
           "Select X plot extrema:", 200, {{2, "0.0"}, {4, "0.0"}}};
  const int32_t result = open_dialog(d);
  // Cleared after the dialog whatever the answer, so a cancel also ends an earlier focus.
  p.focus = false;
  p.click_on_ok = false;
  if (result != kind::ok) return;
  p.focus = true;
  if (!read_real(d.items[1], p.zoom_Xmin) || !read_real(d.items[3], p.zoom_Xmax)) return;
  // The order is settled before test_min_max, the calls after it and the log, so they work with
  // the lower limit first.
  in_order(p.zoom_Xmin, p.zoom_Xmax);
  test_min_max(p.zoom_Xmin, p.zoom_Xmax, p.zoom_Ymin, p.zoom_Ymax);
  if (p.prof_fit_type.Korvalin) position_y3y4();
  // Y limits are not typed here, unlike in dialog_box_zoom, so they are left to this call, which
  // must follow the new X limits and precede the redraw.
  calcul_yextrema_range();
  // Set only once both limits have been read, so it says more than p.focus, which is already true
  // when ok is pressed.
  p.click_on_ok = true;
  log(std::string(18, ' ') + "X:" + f10_4(p.zoom_Xmin) + f10_4(p.zoom_Xmax));
  redraw_plot();
}

void dialog_box_zoom() {
  Tavimore_params& p = store();
  // Called before the list is built, because the fields open at Xmini, Xmaxi, Ymini and Ymaxi and
  // not at the last zoom.
  calcul_extrema();
  Dialog d{dialog_state().zoom,
           [&](DialogItems& items) {
             items = {label("Xmin: "), field(value_text(p.Xmini)), label("Xmax: "), field(value_text(p.Xmaxi)),
                      label("Ymin: "), field(value_text(p.Ymini)), label("Ymax: "), field(value_text(p.Ymaxi)),
                      button(kind::ok), button(kind::cancel)};
           },
           "Select plot extrema:", 100, {{2, "0.0"}, {4, "0.0"}, {6, "0.0"}, {8, "0.0"}}};
  const int32_t result = open_dialog(d);
  // As in the focus dialog, a cancel clears an earlier zoom flag.
  p.zoom = false;
  p.click_on_ok = false;
  if (result != kind::ok) return;
  p.zoom = true;
  // Labels and fields alternate, so the fields are the odd items 1, 3, 5 and 7. Reading stops at
  // the first unreadable one and click_on_ok then stays false.
  if (!read_real(d.items[1], p.zoom_Xmin) || !read_real(d.items[3], p.zoom_Xmax) ||
      !read_real(d.items[5], p.zoom_Ymin) || !read_real(d.items[7], p.zoom_Ymax))
    return;
  // X and Y are put in order separately, so a window dragged or typed upside down in one direction
  // does not disturb the other.
  in_order(p.zoom_Xmin, p.zoom_Xmax);
  in_order(p.zoom_Ymin, p.zoom_Ymax);
  test_min_max(p.zoom_Xmin, p.zoom_Xmax, p.zoom_Ymin, p.zoom_Ymax);
  p.click_on_ok = true;
  log(std::string(17, ' ') + "X:" + f10_4(p.zoom_Xmin) + f10_4(p.zoom_Xmax));
  log(std::string(17, ' ') + "Y:" + f10_4(p.zoom_Ymin) + f10_4(p.zoom_Ymax));
  redraw_plot();
}

// --- frame and decorations -------------------------------------------------------------

void dialog_box_frame_width() {
  Tavimore_params& p = store();
  Dialog d{dialog_state().frame_width,
           [&](DialogItems& items) {
             DialogItem width = it::real_field("", p.cadre.largeur, "(F4.2)", 100, 10, 30);
             width.lower = 0.2, width.upper = 0.8, width.step = 0.01;  // the arrows' range
             items = {label("Frame width [0.2-0.8]: ", 10, 10, 70, true), width, button(kind::ok, 25, 34),
                      button(kind::cancel, 75, 34)};
           },
           "Frame width", 150, {{2, "0.0"}}};
  run_dialog(d, {[&] {
                   float v = 0;
                   if (!read_real(d.items[1], v)) return false;
                   // The range is tested again on the value that was read. One outside it, such as
                   // 0.9, leaves largeur_tmp as it was and the entry still counts as answered. The
                   // new width goes to largeur_tmp, while the field opened from largeur.
                   if (v >= 0.2f && v <= 0.8f) p.cadre.largeur_tmp = v;
                   return true;
                 },
                 [&] { log("     . frame width = " + fio::edit_f(p.cadre.largeur_tmp, 6, 3)); }});
}

namespace {

// The order must match frame_log_texts and frame_values, since one row number r picks from the
// three tables.
constexpr std::array<const char*, 9> frame_texts = {
    "Frame line thickness:",   "Major X tics thickness:", "Major Y tics thickness:",
    "Minor X tics thickness:", "Minor Y tics thickness:", "Major X tics length:",
    "Major Y tics length:",    "Minor X tics length:",    "Minor Y tics length:"};
constexpr std::array<const char*, 9> frame_log_texts = {
    "Frame line thickness   : ", "Major X tics thickness : ", "Major Y tics thickness : ",
    "Minor X tics thickness : ", "Minor Y tics thickness : ", "Major X tics length    : ",
    "Major Y tics length    : ", "Minor X tics length    : ", "Minor Y tics length    : "};

// Pointers into the store, in the order of frame_texts: the five thicknesses come first, then the
// four lengths. Reading and writing through them lets one loop handle the nine rows.
std::array<int32_t*, 9> frame_values(Tavimore_params& p) {
  return {&p.frame_line_thickness,    &p.major_X_tics.thickness, &p.major_Y_tics.thickness,
          &p.minor_X_tics.thickness,  &p.minor_Y_tics.thickness, &p.major_X_tics.length,
          &p.major_Y_tics.length,     &p.minor_X_tics.length,    &p.minor_Y_tics.length};
}
// Same order as side_texts and side_log_texts: down, up, left, right.
std::array<bool*, 4> frame_sides(Tavimore_params& p) {
  return {&p.X_line_down, &p.X_line_up, &p.Y_line_left, &p.Y_line_right};
}
constexpr std::array<const char*, 4> side_texts = {"Draw down X line ", "Draw up X line ", "Draw left Y line",
                                                   "Draw right Y line"};
constexpr std::array<const char*, 4> side_log_texts = {"Draw down  X line    : ", "Draw up    X line    : ",
                                                       "Draw left  Y line    : ", "Draw right Y line    : "};

}  // namespace

// The builder, the store and the log all walk the same pointer tables, so a feature is added by
// extending the tables together with the loop bounds and the item offsets.
void dialog_box_frame_features() {
  Tavimore_params& p = store();
  const auto values = frame_values(p);
  const auto sides = frame_sides(p);
  Dialog d{dialog_state().frame_features,
           [&](DialogItems& items) {
             items.clear();
             // Nine rows of three items, four tick boxes and two buttons make 33.
             items.reserve(9 * 3 + 4 + 2);
             for (int32_t r = 0; r < 9; ++r) scroll_row(items, frame_texts[r], 10 + 11 * r, *values[r], 9, 32);
             for (int32_t s = 0; s < 4; ++s) items.push_back(check(side_texts[s], *sides[s], 5, 120 + 11 * s, 150));
             items.push_back(button(kind::ok, 25, 175));
             items.push_back(button(kind::cancel, 75, 175));
           },
           "Select frame features:", 160};
  run_dialog(d, {[&] {
                   // The bar is the second of its row's three items: r = 5, the major X tics
                   // length, is read from item 16.
                   for (int32_t r = 0; r < 9; ++r) *values[r] = d.items[3 * r + 1].number;
                   // The tick boxes start at 27, right after the 9 * 3 row items.
                   for (int32_t s = 0; s < 4; ++s) *sides[s] = ticked(d.items[27 + s]);
                   return true;
                 },
                 [&] {
                   log("> New frame features:");
                   // Reads through the pointers again, so the log shows what was stored and not
                   // what the items hold.
                   for (int32_t r = 0; r < 9; ++r) log("     " + std::string(frame_log_texts[r]) + fio::edit_i(*values[r], 4));
                   for (int32_t s = 0; s < 4; ++s) log("     " + std::string(side_log_texts[s]) + (*sides[s] ? "yes" : "no "));
                 }});
}

// A count of 0 for the major intervals stands for automatic graduation, both when the dialog opens
// and when its answer is stored.
void dialog_box_graduations() {
  Tavimore_params& p = store();
  Dialog d{dialog_state().graduations,
           [&](DialogItems& items) {
             items.clear();
             items.reserve(4 * 3 + 2);
             // Automatic mode opens the bar at 0 even if grad_X.nb holds a count, so pressing ok
             // without a change keeps the mode automatic.
             scroll_row(items, "Number of major X intervals: ", 10, p.grad_auto_X ? 0 : p.grad_X.nb, 10, 16);
             scroll_row(items, "Number of major Y intervals: ", 21, p.grad_auto_Y ? 0 : p.grad_Y.nb, 10, 16);
             scroll_row(items, "Number of minor X intervals: ", 32, p.X_tics_number, 10, 16);
             scroll_row(items, "Number of minor Y intervals: ", 43, p.Y_tics_number, 10, 16);
             items.push_back(button(kind::ok, 25, 65));
             items.push_back(button(kind::cancel, 75, 65));
           },
           "Select numbers of X and Y graduations:", 160, {{3, "0"}, {6, "0"}, {9, "0"}, {12, "0"}}};
  if (open_dialog(d) == kind::ok) {
    // Four rows of three items put the bars at 1, 4, 7 and 10.
    p.grad_X.nb = d.items[1].number;
    p.grad_Y.nb = d.items[4].number;
    p.X_tics_number = d.items[7].number;
    p.Y_tics_number = d.items[10].number;
    // Worked out from the count just stored, so it must come after it: 0 turns automatic mode on,
    // and 1 to 10 turns it off.
    p.grad_auto_X = p.grad_X.nb == 0;
    p.grad_auto_Y = p.grad_Y.nb == 0;
    redraw_plot();
  }
  // Written after a cancel as well, in which case the lines show the counts still in force.
  log("> Number of major X and Y intervals: " + fio::edit_i(p.grad_X.nb, 3) + fio::edit_i(p.grad_Y.nb, 3));
  log("> Number of minor X and Y intervals: " + fio::edit_i(p.X_tics_number, 3) + fio::edit_i(p.Y_tics_number, 3));
}

void dialog_box_grille() {
  Tavimore_params& p = store();
  Dialog_state& st = dialog_state();
  Dialog d{st.grille,
           [&](DialogItems& items) {
             items = {check("X Grid ", p.grille_X, 50, 10), check("Y Grid ", p.grille_Y, 50, 22),
                      button(kind::ok, 15, 46), button(kind::cancel, 75, 46)};
           },
           "- Plot Grid -", 125, {}, &st.first_grille};
  // Both grid flags are left alone unless ok is pressed, and the redraw follows the stores so that
  // it sees them.
  if (open_dialog(d) != kind::ok) return;
  p.grille_X = ticked(d.items[0]);
  p.grille_Y = ticked(d.items[1]);
  redraw_plot();
}

void dialog_box_legende() {
  Tavimore_params& p = store();
  Dialog d{dialog_state().legende,
           [&](DialogItems& items) {
             // The stored texts are trimmed so the fields open without the filling blanks. The
             // fields are the odd items 1, 3 and 5.
             items = {label("X legend: ", 10, 10),   field(std::string(p.legend_X.text.trimmed()), 60, 10, 150),
                      label("Y legend: ", 10, 30),   field(std::string(p.legend_Y.text.trimmed()), 60, 30, 150),
                      label("Main title: ", 10, 50), field(std::string(p.legend_main.text.trimmed()), 60, 50, 150),
                      button(kind::ok, 60, 70),      button(kind::cancel, 110, 70)};
           },
           "Enter plot legend:", 250, {{2, " "}, {4, " "}, {6, " "}}};
  const int32_t result = open_dialog(d);
  // Tells the caller whether new texts were stored. There is no redraw here.
  p.change_legende = false;
  if (result != kind::ok) return;
  p.change_legende = true;
  p.legend_X.text = fio::trim(d.items[1].text);
  p.legend_Y.text = fio::trim(d.items[3].text);
  p.legend_main.text = fio::trim(d.items[5].text);
  // The log reads the legends back from the store, so it shows the texts as they are held there.
  log(std::string(10, ' ') + ". legend on X: " + std::string(p.legend_X.text.trimmed()));
  log(std::string(10, ' ') + ". legend on Y: " + std::string(p.legend_Y.text.trimmed()));
  log(std::string(10, ' ') + ". main legend: " + std::string(p.legend_main.text.trimmed()));
}

void dialog_box_tics_positions() {
  Tavimore_params& p = store();
  Dialog d{dialog_state().tics_positions,
           [&](DialogItems& items) {
             items = {label("Tics shift (for phase #1):", 10, 10, 150, true),
                      field(value_text(p.tics_space.shift), 150, 10, 50),
                      label("Tics interval:", 10, 21, 150, true),
                      field(value_text(p.tics_space.interval), 150, 21, 50),
                      label("Prf diff. shift:", 10, 32, 150, true),
                      field(value_text(p.prf_diff_shift), 150, 32, 50),
                      button(kind::ok, 83, 54, 30),
                      button(kind::cancel, 166, 54, 30)};
           },
           "Enter tics and diff. position criteria:", 300, {{2, "0.0"}, {4, "0.0"}, {6, "0.0"}}};
  run_dialog(d, {[&] {
                   // The fields are read in order straight into the store, and the first
                   // unreadable one stops the rest and refuses the answer.
                   return read_real(d.items[1], p.tics_space.shift) && read_real(d.items[3], p.tics_space.interval) &&
                          read_real(d.items[5], p.prf_diff_shift);
                 },
                 [&] {
                   const std::string b(18, ' ');
                   // The longest label has exactly 26 characters, so padding the others to 26 puts
                   // the three numbers in one column.
                   log(b + padded("Tics shift (for phase #1):", 26) + f10_4(p.tics_space.shift));
                   log(b + padded("Tics interval:", 26) + f10_4(p.tics_space.interval));
                   log(b + padded("Diff. shift coef.:", 26) + f10_4(p.prf_diff_shift));
                 }});
  // The callbacks cannot end this function, so the answer is taken from click_on_ok once the
  // dialog is over. Without ok, nothing is placed or drawn again.
  if (!p.click_on_ok) return;
  // Comes before the redraw so that the plot is drawn after the positions have been worked out
  // with the new shifts.
  position_y3y4();
  redraw_plot();
}

}  // namespace tvm
