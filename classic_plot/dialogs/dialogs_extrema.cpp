// The plot extrema and graduations dialog: the four limits, the graduations of both axes
// and the minor intervals, read in sixteen steps that each may refuse.
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/records/dialog_state.h"
#include "classic_plot/dialogs/dialogs.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/redraw_hook.h"
#include "runtime/edit.h"
#include "runtime/fstr.h"

namespace tvm {

using namespace dlg;

namespace {

// Item positions (from 0): "Auto", then ten rows of label, field and box, then the two minor
// rows of label and field, OK and Cancel.
constexpr std::size_t row_field(int32_t row) { return 2 + 3 * static_cast<std::size_t>(row); }
// Row r takes items 1 + 3r to 3 + 3r: for row 5, Ymin, the label is item 16, the field 17 and the
// box 18.
constexpr std::size_t row_box(int32_t row) { return 3 + 3 * static_cast<std::size_t>(row); }
// The ten rows end at item 30, so the minor labels are items 31 and 33, with their fields right
// after them.
constexpr std::size_t minor_x_field = 32, minor_y_field = 34;
constexpr std::array<int32_t, 10> row_y = {21, 32, 43, 54, 65, 87, 98, 109, 120, 131};

// The value is cut to 26 characters and the whole to 32, so after a six-character head a value of
// full length pushes out the closing bracket.
std::string extreme_label(const char* head, float value) {
  std::string s = std::string(head) + value_text(value).substr(0, 26) + ") : ";
  return fio::trim(s.substr(0, std::min<std::size_t>(32, s.size())));
}

// One axis of the dialog: its rows start at `first`.
struct Axis {
  // These references point into the program's store, so whatever read_axis assigns is there at
  // once and stays even when a later step refuses.
  float& zoom_min;
  float& zoom_max;
  float& user_min;
  float& user_max;
  bool& auto_min;
  bool& auto_max;
  int32_t& count;
  bool& grad_auto;
  float& first_grad;
  float& last_grad;
  bool& auto_first;
  bool& auto_last;
  // 0 for X and 5 for Y, as each axis fills five consecutive rows: min, max, interval count, first
  // and last graduation.
  int32_t first;
  char name;
  float closeness;  // the share of the span under which two graduations are the same
  const char* same_text;
  const char* count_text_given;  // the count's refusal after a given graduation
};

bool refused(const std::string& text) {
  refuse(text);
  return false;
}

// Reads one axis in row order and stops at the first refusal. The limits come first because the
// graduations may stretch the window and are then compared with its span.
bool read_axis(DialogItems& items, Axis& a) {
  const std::string n(1, a.name);
  auto box = [&](int32_t row) { return ticked(items[row_box(a.first + row)]); };
  auto fld = [&](int32_t row) -> const DialogItem& { return items[row_field(a.first + row)]; };
  a.auto_min = box(0);
  // The limit is read even with its Auto box ticked, so the field must hold a number in either
  // case.
  if (!read_real(fld(0), a.zoom_min)) return refused(" ! Erroneous value for " + n + "min !");
  // Copied before the window is widened or stretched below, so the user value remains the typed
  // one.
  a.user_min = a.zoom_min;
  a.auto_max = box(1);
  if (!read_real(fld(1), a.zoom_max)) return refused(" ! Erroneous value for " + n + "max !");
  a.user_max = a.zoom_max;
  // A window typed upside down is kept in order; one of zero width is widened.
  if (a.zoom_min > a.zoom_max) {
    std::swap(a.zoom_min, a.zoom_max);
    // The user pair is swapped too, so that it stays in the same order as the window.
    std::swap(a.user_min, a.user_max);
  }
  // A zero span would also be the divisor of the closeness test below. test_min_max takes the
  // limits of both axes, so the other pair comes from the store; when X is read, the Y fields have
  // not been read yet.
  if (a.zoom_min == a.zoom_max) {
    Tavimore_params& p = store();
    if (a.name == 'X') test_min_max(a.zoom_min, a.zoom_max, p.zoom_Ymin, p.zoom_Ymax);
    else test_min_max(p.zoom_Xmin, p.zoom_Xmax, a.zoom_min, a.zoom_max);
  }
  if (box(2)) a.count = 0;
  else if (!read_integer(fld(2), a.count))
    return refused(a.name == 'X' ? " ! Erroneous value for the number of X intervals"
                                 : " ! Erroneous value for the number of Y intervals !");
  // A typed 0 therefore means the same as a ticked Auto box.
  a.grad_auto = a.count == 0;
  a.auto_first = box(3);
  if (a.auto_first) {
    a.first_grad = 0;
  } else {
    if (!read_real(fld(3), a.first_grad)) return refused(" ! Erroneous value for the first " + n + " graduation !");
    // A given graduation must lie inside the window: with limits 10 to 50, a first graduation of 5
    // makes it 5 to 50.
    if (a.first_grad < a.zoom_min) a.zoom_min = a.first_grad;
  }
  a.auto_last = box(4);
  if (a.auto_last) {
    a.last_grad = 0;
  } else {
    if (!read_real(fld(4), a.last_grad)) return refused(" ! Erroneous value for the last " + n + " graduation !");
    if (a.last_grad > a.zoom_max) a.zoom_max = a.last_grad;
  }
  // A given graduation needs a definite count, so the field is read again even if its Auto box was
  // ticked, and 0 becomes 5 intervals.
  auto given_count = [&](const std::string& refusal) {
    if (!read_integer(fld(2), a.count)) return refused(refusal);
    if (a.count == 0) a.count = 5;
    a.grad_auto = false;
    return true;
  };
  if (!a.auto_first && !a.auto_last) {
    if (a.last_grad < a.first_grad)
      return refused(" ! Warning: last " + n + " graduation < first " + n + " graduation !");
    // On a window 100 wide, graduations 0.5 apart give 0.005: refused for X (limit 0.01), accepted
    // for Y (limit 0.0001).
    if (std::fabs((a.last_grad - a.first_grad) / (a.zoom_max - a.zoom_min)) < a.closeness) return refused(a.same_text);
    if (!given_count(" ! Erroneous value for the number of " + n + " intervals !")) return false;
  }
  if (!a.auto_first || !a.auto_last) {
    if (!given_count(a.count_text_given)) return false;
  }
  return true;
}

// Minor intervals: the whole part of a real, at least 1; 1 when the text does not read.
int32_t minor_intervals(const DialogItem& item) {
  // 4.7 gives 4, while 0.5 and -3 both give 1.
  float v = 0;
  if (!read_real(item, v)) return 1;
  const int32_t n = static_cast<int32_t>(std::trunc(v));
  return n < 1 ? 1 : n;
}

}  // namespace

void new_dialog_box_zoom() {
  Tavimore_params& p = store();
  // Each text serves both as the field's opening value and in the list after the width, where
  // items count from 1: row_field(0) + 1 is 3 for items[2].
  const std::array<std::string, 4> opened = {value_text(p.user_zoom_xmin), value_text(p.user_zoom_xmax),
                                             value_text(p.user_zoom_ymin), value_text(p.user_zoom_ymax)};
  Dialog d{dialog_state().extrema,
           [&](DialogItems& items) {
             struct Row {
               std::string text;
               std::string value;
               bool box;
             };
             // The order must match the offsets used by read_axis, X rows 0 to 4 and then Y rows 5
             // to 9.
             const std::array<Row, 10> rows = {{
                 {extreme_label("Xmin (", p.Xmini), opened[0], p.auto_Xmin},
                 {extreme_label("Xmax (", p.Xmaxi), opened[1], p.auto_Xmax},
                 {"Number of major X intervals:", value_text(float(p.grad_X.nb)), p.grad_auto_X},
                 {"First X graduation:", value_text(p.first_grad_X), p.auto_first_grad_X},
                 {"Last X graduation:", value_text(p.last_grad_X), p.auto_last_grad_X},
                 {extreme_label("Ymin (", p.Ymini), opened[2], p.auto_Ymin},
                 {extreme_label("Ymax (", p.Ymaxi), opened[3], p.auto_Ymax},
                 {"Number of major Y intervals:", value_text(float(p.grad_Y.nb)), p.grad_auto_Y},
                 {"First Y graduation:", value_text(p.first_grad_Y), p.auto_first_grad_Y},
                 {"Last Y graduation:", value_text(p.last_grad_Y), p.auto_last_grad_Y},
             }};
             items = {label("Auto", 200, 10)};
             for (std::size_t r = 0; r < rows.size(); ++r) {
               items.push_back(label(rows[r].text, 10, row_y[r], 120));
               items.push_back(field(rows[r].value, 120, row_y[r], 50));
               items.push_back(check("", rows[r].box, 200, row_y[r], 10));
             }
             items.push_back(label("Number of minor X intervals:", 10, 153, 120));
             items.push_back(field(value_text(float(p.X_tics_number), 32), 120, 153, 50));
             items.push_back(label("Number of minor Y intervals:", 10, 164, 120));
             items.push_back(field(value_text(float(p.Y_tics_number), 32), 120, 164, 50));
             items.push_back(button(kind::ok, 83, 186));
             items.push_back(button(kind::cancel, 166, 186));
           },
           "Select plot extrema and graduations:", 250,
           {{row_field(0) + 1, opened[0]}, {row_field(1) + 1, opened[1]}, {row_field(5) + 1, opened[2]},
            {row_field(6) + 1, opened[3]}}};
  const int32_t result = open_dialog(d);
  // Cleared before the result is looked at, so Cancel or a refusal leaves both flags false.
  p.zoom = false;
  p.click_on_ok = false;
  if (result != kind::ok) return;
  // The values bind by position to the fields of Axis, and neighbours share a type, so two swapped
  // entries would still compile.
  Axis x{p.zoom_Xmin,   p.zoom_Xmax,         p.user_zoom_xmin,     p.user_zoom_xmax,    p.auto_Xmin,
         p.auto_Xmax,   p.grad_X.nb,         p.grad_auto_X,        p.first_grad_X,      p.last_grad_X,
         p.auto_first_grad_X, p.auto_last_grad_X, 0, 'X', 0.01f,
         " ! Warning: First and last X graduations are identical !",
         " ! Erroneous value for the number of X intervals !"};
  Axis y{p.zoom_Ymin,   p.zoom_Ymax,         p.user_zoom_ymin,     p.user_zoom_ymax,    p.auto_Ymin,
         p.auto_Ymax,   p.grad_Y.nb,         p.grad_auto_Y,        p.first_grad_Y,      p.last_grad_Y,
         p.auto_first_grad_Y, p.auto_last_grad_Y, 5, 'Y', 0.0001f,
         " ! First and last Y graduations are identical !",
         " ! Erroneous value for the number of Y intervals"};
  // A refusal on X leaves Y unread, and either refusal skips the minor intervals, the log and the
  // redraw.
  if (!read_axis(d.items, x) || !read_axis(d.items, y)) return;
  p.X_tics_number = minor_intervals(d.items[minor_x_field]);
  p.Y_tics_number = minor_intervals(d.items[minor_y_field]);
  p.click_on_ok = true;
  const std::string b(10, ' ');
  log(b + "X:" + fio::edit_f(p.zoom_Xmin, 10, 4) + fio::edit_f(p.zoom_Xmax, 10, 4));
  log(b + "Y:" + fio::edit_f(p.zoom_Ymin, 10, 4) + fio::edit_f(p.zoom_Ymax, 10, 4));
  log(b + ". Number of X major intervals:" + fio::edit_i(p.grad_X.nb, 4));
  log(b + ". Number of Y major intervals:" + fio::edit_i(p.grad_Y.nb, 4));
  log(b + ". Number of X minor intervals:" + fio::edit_i(p.X_tics_number, 4));
  log(b + ". Number of Y minor intervals:" + fio::edit_i(p.Y_tics_number, 4));
  p.zoom = true;
  redraw_plot();
}

}  // namespace tvm
