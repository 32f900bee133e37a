// The choice of what is drawn: the loaded patterns (with the names on the boxes), the seven
// sections of a multi-detector file and the ten detectors of the section shown.
#include <string>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/records/dialog_state.h"
#include "classic_plot/dialogs/dialogs.h"
#include "classic_plot/pattern_io/pattern_dialogs.h"
#include "runtime/edit.h"
#include "runtime/fstr.h"

namespace tvm {

using namespace dlg;

namespace {

// Lets the user tick what is drawn and turns the ticks into trace flags, counts and titles in the
// shared parameters. Patterns are grouped ten to a section: the sections dialog switches whole
// groups and, when the section count is one, records that section's number, which the detectors
// dialog uses to find the ten patterns it offers. Ticks are read back by position, so the boxes
// must stay ahead of the buttons in the item lists.
constexpr int32_t sections = 7, detectors = 10;

std::string two_columns(int32_t n) { return fio::edit_i(n, 2); }

}  // namespace

void new_dialog_box_select_files() {
  Tavimore_params& p = store();
  int32_t width = 0;
  DialogItems shown_items = select_files_items(false, width);
  if (shown_items.empty()) return;
  run_file_dialog(shown_items.size(), width, 0, 1, [&](DialogItems& items) { items = shown_items; });
  // With a single pattern drawn the Y title becomes its name; the test on num_file_on_screen keeps
  // a number below 1 from being looked up.
  if (p.nb_pattern_to_plot == 1 && !p.file_type.KVSEQ_hkl && p.num_file_on_screen >= 1)
    p.legend_Y.text = pattern_name(p.num_file_on_screen);
}

void dialog_box_select_sections() {
  Tavimore_params& p = store();
  Dialog_state& st = dialog_state();
  Dialog d{st.sections,
           [&](DialogItems& items) {
             items.clear();
             for (int32_t s = 1; s <= sections; ++s)
               items.push_back(check("section " + two_columns(s), bool(p.trace_section(s)), 0, 0, 100));
             items.push_back(button(kind::ok));
             items.push_back(button(kind::cancel));
           },
           "- Select sections to plot -", 100, {}, &st.first_sections};
  if (open_dialog(d) == kind::ok) {
    int32_t count = 0;
    for (int32_t s = 1; s <= sections; ++s) {
      const bool on = ticked(d.items[static_cast<std::size_t>(s - 1)]);
      p.trace_section(s) = on;
      // Section s owns patterns 10s - 9 to 10s, so section 3 switches 21 to 30; the second test
      // stops at the last flag when there are fewer flags than that.
      for (int32_t i = 10 * s - 9; i <= 10 * s && i <= static_cast<int32_t>(p.trace_pattern.size()); ++i)
        p.trace_pattern(i) = on;
      if (on) ++count;
    }
    // The count never becomes 0 here: with nothing ticked the former one stays.
    if (count > 0) p.nb_section_to_plot = count;
  }
  // OK or not, the main title follows the section flags.
  std::string numbers;
  int32_t selected = 0, first = 0;
  for (int32_t s = 1; s <= sections; ++s) {
    if (!p.trace_section(s)) continue;
    if (++selected == 1) first = s;
    // Trimming the two-column number gives lists such as 1,3,7 without inner blanks.
    numbers += (numbers.empty() ? "" : ",") + fio::trim(fio::adjustl(two_columns(s)));
  }
  if (p.nb_section_to_plot == 1) {
    p.num_section_to_plot = first;
    p.legend_main.text = "Section no: " + two_columns(first);
    p.legend_filename.write = true;
  } else if (p.nb_section_to_plot == sections) {
    p.legend_main.text = " ";
  } else {
    p.legend_main.text = "Sections no: " + numbers;
  }
}

void dialog_box_select_detecteurs() {
  Tavimore_params& p = store();
  // Rebuilt at each opening for the section shown now, so labels and flags always agree.
  const int32_t base = 10 * (p.num_section_to_plot - 1);
  const auto on = [&](int32_t i) { return i >= 1 && i <= static_cast<int32_t>(p.trace_pattern.size()) && bool(p.trace_pattern(i)); };
  DialogItems items;
  Dialog d{items,
           [&](DialogItems& its) {
             for (int32_t k = 1; k <= detectors; ++k)
               its.push_back(check("counter " + two_columns(base + k), on(base + k), 0, 0, 100));
             its.push_back(button(kind::ok));
             its.push_back(button(kind::cancel));
           },
           "- Select detectors to plot -", 100};
  // Cancel changes nothing, the displayed count included.
  if (open_dialog(d) != kind::ok) return;
  int32_t count = 0;
  for (int32_t k = 1; k <= detectors; ++k) {
    // With section 3 on screen base is 20, so the boxes stand for patterns 21 to 30.
    const int32_t i = base + k;
    const bool tick = ticked(d.items[static_cast<std::size_t>(k - 1)]);
    if (i >= 1 && i <= static_cast<int32_t>(p.trace_pattern.size())) p.trace_pattern(i) = tick;
    if (tick) ++count;
  }
  p.nb_pattern_to_plot = count;
}

}  // namespace tvm
