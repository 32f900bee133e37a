// The columns a multi-column file takes from each pattern, and the extension of the data
// files a buffer file lists.
#include <algorithm>
#include <string>
#include <vector>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/records/dialog_state.h"
#include "classic_plot/dialogs/dialogs.h"
#include "runtime/fstr.h"
#include "runtime/list.h"

namespace tvm {

using namespace dlg;

namespace {

// One row a pattern, 20 rows a column: the name label and one or two boxes (X, Y). The box of
// pattern i, column c (0 X, 1 Y) is item 1 + (boxes + 1)(i - 1) + 1 + c.
void run_columns(DialogItems& kept, int32_t boxes, const char* heading, const char* title,
                 std::vector<int32_t>* sel_x, std::vector<int32_t>& sel_y) {
  Tavimore_params& p = store();
  const int32_t n = std::min<int32_t>(pattern_count(), static_cast<int32_t>(p.trace_pattern.size()));
  const std::size_t count = static_cast<std::size_t>((boxes + 1) * n + 3);
  // Rebuilt when the pattern count changed; otherwise the boxes as last left.
  bool rebuild = kept.size() != count || p.nb_item_multi != static_cast<int32_t>(count);
  if (rebuild) {
    if (!allocate_items(kept, 0)) return;
    p.nb_item_multi = static_cast<int32_t>(count);
  }
  Dialog d{kept,
           [&](DialogItems& items) {
             items.clear();
             items.reserve(count);
             items.push_back(label(heading, 115, 8, 40, true));
             for (int32_t i = 1; i <= n; ++i) {
               const int32_t x = 10 + 150 * ((i - 1) / 20), y = 20 + 10 * ((i - 1) % 20);
               items.push_back(label(pattern_label(i), x, y, 100));
               for (int32_t c = 0; c < boxes; ++c) items.push_back(check("", shown(i), x + 105 + 20 * c, y, 10));
             }
             items.push_back(button(kind::ok));
             items.push_back(button(kind::cancel));
           },
           title, 0, {}, &rebuild};
  p.click_on_ok = false;
  if (open_dialog(d) != kind::ok) return;
  p.click_on_ok = true;
  if (sel_x) sel_x->assign(static_cast<std::size_t>(n), 0);
  sel_y.assign(static_cast<std::size_t>(n), 0);
  int32_t ticks = 0;
  for (int32_t i = 1; i <= n; ++i) {
    const std::size_t first = static_cast<std::size_t>(1 + (boxes + 1) * (i - 1) + 1);
    for (int32_t c = 0; c < boxes; ++c) {
      const int32_t on = ticked(d.items[first + static_cast<std::size_t>(c)]) ? 1 : 0;
      std::vector<int32_t>& sel = c == 0 && boxes == 2 ? *sel_x : sel_y;
      sel[static_cast<std::size_t>(i - 1)] = on;
      ticks += on;
    }
  }
  if (ticks == 0) {
    refuse("! No selected column !");
    p.click_on_ok = false;
  }
}

}  // namespace

void save_colonnes_dialog_box(std::vector<int32_t>& sel_x, std::vector<int32_t>& sel_y) {
  run_columns(dialog_state().columns_xyn, 2, "X    Y", "Select X and Y columns to save:", &sel_x, sel_y);
}

void save_colonnes_yy_dialog_box(std::vector<int32_t>& sel_y) {
  run_columns(dialog_state().columns_xyy, 1, "Y", "Select Y columns to save:", nullptr, sel_y);
}

void get_extension_box(std::string& extension) {
  Tavimore_params& p = store();
  p.Lecture_ok = false;
  DialogItems items;
  Dialog d{items,
           [&](DialogItems& its) {
             its = {label("Enter files extension:", 10, 10, 100, true), field(fio::trim(extension), 100, 10, 50),
                    button(kind::ok, 66, 32, 30), button(kind::cancel, 133, 32, 30)};
           },
           "Tavimore: create buffer file", 200};
  if (open_dialog(d) != kind::ok) return;
  // The first word of the field, in 16 characters; only the first pattern of a list.
  fio::FStr<16> word;
  if (!fio::read_list(d.items[1].text, word).ok()) return;
  std::string text = fio::trim(fio::adjustl(std::string(word.view())));
  if (const auto semi = text.find(';'); semi != std::string::npos) text.resize(semi);
  if (!text.empty() && text[0] == '.') text = "*" + text;
  else if (text.rfind("*.", 0) != 0) text = "*." + text;
  extension = text.substr(0, 16);
  p.Lecture_ok = true;
}

}  // namespace tvm
