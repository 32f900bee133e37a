// The dialogs that move the loaded data along the axes: the 2theta zero shift of every
// pattern, the shifts that stagger the patterns from the first one, and the offsets of one
// pattern or of every displayed pattern. The data change in place, for good.
#include <algorithm>
#include <cmath>
#include <string>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/dialogs/dialogs.h"
#include "classic_plot/utilities/pattern_formulas.h"
#include "classic_plot/processing/tvm_calc.h"
#include "classic_plot/records/redraw_hook.h"
#include "runtime/edit.h"

namespace tvm {

using namespace dlg;

namespace {

// Reads values from small dialogs and applies them to the loaded data, keeping the last values
// and, for shifts and offsets, running totals in the shared parameters. The zero shift corrects
// each X value here, while the other two hand the work to shift_calc and offset_calc, one axis at
// a time. In all three, every field must be read before any data move, so a bad field leaves the
// data alone though the parameters read before it have changed. Shifts and offsets no larger than
// this limit, in either direction, count as zero.
constexpr float smallest_move = 1.0e-6f;

// 18 blanks, the label and the value in 10 columns with 4 decimals.
void log_value(const std::string& text, float value) { log(std::string(18, ' ') + text + fio::edit_f(value, 10, 4)); }

// Two labelled fields, OK and Cancel: the shifts and offsets dialogs.
void two_fields(DialogItems& items, const char* x_text, float x, const char* y_text, float y) {
  // Callers read items 1 and 3 and give defaults to items 2 and 4, counted from 1: the same two
  // fields, so new items belong after them.
  items = {label(x_text, 10, 10, 50, true), field(value_text(x), 50, 10, 50), label(y_text, 10, 21, 50, true),
           field(value_text(y), 50, 21, 50), button(kind::ok, 50, 43, 30), button(kind::cancel, 100, 43, 30)};
}

}  // namespace

void dialog_box_zero_shifts() {
  Tavimore_params& p = store();
  DialogItems items;
  Dialog d{items,
           [&](DialogItems& its) {
             its = {label("Constant zero shift (z1):", 10, 10, 150, true), field(value_text(p.GLB1), 150, 10, 50),
                    label("Cos(Theta) dependent shift (z2):", 10, 21, 150, true), field(value_text(p.GLB8), 150, 21, 50),
                    label("Sin(Theta) dependent shift (z3):", 10, 32, 150, true), field(value_text(p.GLB9), 150, 32, 50),
                    button(kind::ok, 83, 54, 30), button(kind::cancel, 166, 54, 30)};
           },
           "Enter 2theta zero shift values:", 300, {{2, "0.0"}, {4, "0.0"}, {6, "0.0"}}};
  run_dialog(d, Steps{[&] {
                        if (!read_real(d.items[1], p.GLB1)) return false;
                        if (!read_real(d.items[3], p.GLB8)) return false;
                        if (!read_real(d.items[5], p.GLB9)) return false;
                        // Only 2theta data move; each point by the shift at its own angle, hidden
                        // patterns too. Every OK applies the terms again.
                        if (!p.data_2theta) return true;
                        // Both limits are held to the size of X, by column here and by row below,
                        // so a count larger than the array cannot index past it.
                        const int32_t last = std::min<int32_t>(pattern_count(), static_cast<int32_t>(p.X.ubound(2)));
                        for (int32_t i = 1; i <= last; ++i) {
                          const int32_t n =
                              std::min<int32_t>(p.nombre_de_points(i), static_cast<int32_t>(p.X.ubound(1)));
                          for (int32_t j = 1; j <= n; ++j) {
                            float c = 0;
                            // The shift is worked out from the point's value before it moves, then
                            // subtracted: 30.00 with a shift of 0.05 becomes 29.95.
                            decalage_angulaire(p.X(j, i), c);
                            p.X(j, i) -= c;
                          }
                        }
                        return true;
                      },
                      [&] {
                        log_value("Constant 2theta zero shift:", p.GLB1);
                        log_value("Cos(Theta) zero shift:", p.GLB8);
                        log_value("Sin(Theta) zero shift:", p.GLB9);
                      },
                      true});
}

void dialog_box_shifts() {
  Tavimore_params& p = store();
  DialogItems items;
  Dialog d{items, [&](DialogItems& its) { two_fields(its, "X shift:", p.shift_x, "Y shift:", p.shift_y); },
           "Enter X and Y shift values:", 0, {{2, "0.0"}, {4, "0.0"}}};
  if (open_dialog(d) != kind::ok) {
    // Cancel withdraws both shift flags, which OK raises only for an axis that really moved.
    p.shift_X_input = p.shift_Y_input = false;
    p.click_on_ok = false;
    return;
  }
  // Stays false until both fields are read and the data moved, so a bad field ends with the same
  // flag as Cancel.
  p.click_on_ok = false;
  if (!read_real(d.items[1], p.shift_x)) return;
  if (!read_real(d.items[3], p.shift_y)) return;
  // Totals add up over successive OKs while shift_x holds only the last value: 0.5 entered twice
  // leaves 0.5 and a total of 1.0.
  p.total_shift_x += p.shift_x;
  p.total_shift_y += p.shift_y;
  if (std::fabs(p.shift_x) > smallest_move) {
    shift_calc("X", p.shift_x);
    p.shift_X_input = true;
  }
  if (std::fabs(p.shift_y) > smallest_move) {
    shift_calc("Y", p.shift_y);
    p.shift_Y_input = true;
  }
  p.click_on_ok = true;
  log_value("X:", p.shift_x);
  log_value("Y:", p.shift_y);
  redraw_plot();
}

// n names the pattern to move and matters only while same_for_all is false; otherwise the offset
// goes to the displayed patterns and n is not used.
void dialog_box_offsets(int32_t n) {
  Tavimore_params& p = store();
  const std::string title = p.same_for_all ? "Same offset values for all curves:" : pattern_label(n);
  DialogItems items;
  Dialog d{items, [&](DialogItems& its) { two_fields(its, "X offset: ", p.offset_x, "Y offset: ", p.offset_y); },
           title, 150, {{2, "0.0"}, {4, "0.0"}}};
  run_dialog(d, Steps{[&] {
                        if (!read_real(d.items[1], p.offset_x)) return false;
                        if (!read_real(d.items[3], p.offset_y)) return false;
                        p.total_offset_x += p.offset_x;
                        p.total_offset_y += p.offset_y;
                        auto move = [&](const char* axis, float value) {
                          if (std::fabs(value) <= smallest_move) return;
                          if (!p.same_for_all) {
                            offset_calc(axis, value, n);
                            return;
                          }
                          // Hidden patterns stay where they are, unlike under the zero shift.
                          for (int32_t i = 1; i <= pattern_count(); ++i)
                            if (shown(i)) offset_calc(axis, value, i);
                        };
                        move("X", p.offset_x);
                        move("Y", p.offset_y);
                        return true;
                      },
                      [&] {
                        if (!p.same_for_all) log(std::string(5, ' ') + ". " + title);
                        log_value("X:", p.offset_x);
                        log_value("Y:", p.offset_y);
                      }});
}

}  // namespace tvm
