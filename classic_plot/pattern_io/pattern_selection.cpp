// The choice of the patterns drawn after a many-column file is read: one box a pattern, in
// columns of 20, each with its name.
#include <algorithm>
#include <functional>
#include <string>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/pattern_io/pattern_dialogs.h"

namespace tvm {

using namespace dlg;

namespace {

constexpr int32_t per_column = 20;

int32_t column_of(int32_t i) { return (i - 1) / per_column; }
int32_t row_of(int32_t i) { return (i - 1) % per_column; }

// The display flags from the ticked boxes; the count, and the first ticked pattern as the
// current one (kept when none is ticked).
void take_ticks(const DialogItems& items, int32_t n, int32_t first, int32_t stride) {
  Tavimore_params& p = store();
  p.select_files = true;
  int32_t count = 0, current = 0;
  for (int32_t i = 1; i <= n; ++i) {
    const bool on = ticked(items[static_cast<std::size_t>(first + stride * (i - 1))]);
    p.trace_pattern(i) = on;
    if (on && ++count == 1) current = i;
  }
  p.nb_pattern_to_plot = count;
  if (current > 0) p.num_file_on_screen = current;
}

}  // namespace

// The run of a file dialog whose items `fill` builds; the check box of pattern i is item
// first + stride (i - 1).
void run_file_dialog(std::size_t count, int32_t width, int32_t first, int32_t stride,
                     const std::function<void(DialogItems&)>& fill) {
  Tavimore_params& p = store();
  const int32_t n = std::min<int32_t>(pattern_count(), static_cast<int32_t>(p.trace_pattern.size()));
  DialogItems items;
  if (!allocate_items(items, count)) return;
  Dialog d{items,
           [&](DialogItems& its) {
             its.clear();
             fill(its);
           },
           p.file_type.multicolonnes ? "Select columns to plot -" : "Select files to plot -", width};
  const int32_t result = open_dialog(d);
  p.nb_pattern_to_plot = 0;
  p.select_files = false;
  if (result == kind::ok) take_ticks(d.items, n, first, stride);
  else p.nb_pattern_to_plot = p.Npat;
}

kit::items::DialogItems select_files_items(bool with_labels, int32_t& width) {
  Tavimore_params& p = store();
  const int32_t n = std::min<int32_t>(pattern_count(), static_cast<int32_t>(p.trace_pattern.size()));
  DialogItems items;
  if (n < 1) return items;
  const int32_t columns = column_of(n) + 1, rows = std::min(n, per_column);
  if (with_labels) {
    for (int32_t i = 1; i <= n; ++i) {
      const int32_t x = 10 + 100 * column_of(i), y = 10 + 10 * row_of(i);
      items.push_back(check("", shown(i), x, y, 10));
      items.push_back(label(pattern_label(i), x + 10, y, 100));
    }
    const int32_t x = 10 + 100 * column_of(n) + 10, y = 10 + 10 * (rows - 1) + 15;
    items.push_back(button(kind::ok, x, y));
    items.push_back(button(kind::cancel, x + 50, y));
    width = 150 * columns;
  } else {
    for (int32_t i = 1; i <= n; ++i)
      items.push_back(check(pattern_label(i), shown(i), 10 + 100 * column_of(i), 11 + 11 * row_of(i), 100));
    const int32_t x = 10 + 100 * column_of(n), y = 11 + 11 * (rows - 1) + 20;
    items.push_back(button(kind::ok, x, y));
    items.push_back(button(kind::cancel, x + 50, y));
    width = 105 * columns;
  }
  return items;
}

void dialog_box_select_files() {
  int32_t width = 0;
  DialogItems shown_items = select_files_items(true, width);
  if (shown_items.empty()) return;
  run_file_dialog(shown_items.size(), width, 0, 2, [&](DialogItems& items) { items = shown_items; });
}

}  // namespace tvm
