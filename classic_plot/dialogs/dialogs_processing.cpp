// The parameter dialogs of the data treatments: the excluded regions' limits and the
// thresholds of the automatic peak search.
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/records/dialog_state.h"
#include "classic_plot/dialogs/dialogs.h"
#include "classic_plot/processing/processing_dialogs.h"

namespace tvm {

using namespace dlg;

// Builds two parameter dialogs and reads their fields back by position in the item list, so the
// order in which items are pushed and the indices used after OK must change together. The excluded
// regions' dialog has a size that follows the item count and is read once after it closes; the
// thresholds dialog has a fixed layout and is read in a step that returns false at the first field
// it cannot read. Both write into the shared parameters field by field, so values read before a
// bad field stay changed.
void dialog_box_excluded_regions() {
  Tavimore_params& p = store();
  Dialog_state& st = dialog_state();
  const int32_t n = std::max(p.nb_item, 4);
  // Only a changed item count raises the refill flag handed to the Dialog, for the number of
  // region rows depends on it.
  if (n != p.temp_nb_item) {
    p.temp_nb_item = n;
    st.refill_excluded_regions = true;
  }
  // Two headings and two buttons are fixed and each region adds three items: 10 items give (10 -
  // 4) / 3 = 2 regions, and the minimum of 4 gives none.
  const int32_t regions = (n - 4) / 3;
  Dialog d{st.excluded_regions,
           [&](DialogItems& items) {
             if (!allocate_items(items, 0)) return;
             items.reserve(static_cast<std::size_t>(n));
             items.push_back(label("Lower limit", 30, 10, 0, true));
             items.push_back(label("Upper limit", 80, 10, 0, true));
             int32_t y = 10;
             for (int32_t i = 1; i <= regions; ++i) {
               y = 20 + 11 * i;
               items.push_back(label(std::to_string(i), 10, y));
               DialogItem lo = field(value_text(p.ALOW(i)), 25, y, 45);
               DialogItem hi = field(value_text(p.AHIGH(i)), 75, y, 45);
               lo.height = hi.height = 10;
               items.push_back(lo);
               items.push_back(hi);
             }
             items.push_back(button(kind::ok, 50, y + 20));
             items.push_back(button(kind::cancel, 100, y + 20));
           },
           "Enter excluded regions limits:", 0, {}, &st.refill_excluded_regions};
  std::vector<Default> defaults;
  for (int32_t i = 1; i <= regions; ++i) {
    // Defaults number the items from 1 while d.items starts at 0: region 1's limits are items 4
    // and 5 here but d.items[3] and d.items[4] when read.
    defaults.push_back({static_cast<std::size_t>(3 * i + 1), "0.0"});
    defaults.push_back({static_cast<std::size_t>(3 * i + 2), "0.0"});
  }
  d.defaults = defaults;
  p.click_on_ok = false;
  if (open_dialog(d) != kind::ok) return;
  // Accepted: the caller redraws with whatever limits were read, even after a bad field.
  p.click_on_ok = true;
  for (int32_t i = 1; i <= regions; ++i) {
    const std::size_t f = static_cast<std::size_t>(3 * i);
    if (!read_real(d.items[f], p.ALOW(i))) return;
    if (!read_real(d.items[f + 1], p.AHIGH(i))) return;
    // Limits typed in reverse are stored in ascending order: 40 and 30 become 30 and 40.
    if (p.ALOW(i) > p.AHIGH(i)) std::swap(p.ALOW(i), p.AHIGH(i));
  }
  p.plot_in_excluded_regions = true;
}

void dialog_box_peak_thresholds() {
  Tavimore_params& p = store();
  Dialog_state& st = dialog_state();
  static constexpr std::array<const char*, 5> modes = {
      "Search single peaks", "Search Cu Ka1/Ka2 doublets", "Search Mo Ka1/Ka2 doublets",
      "Search Co Ka1/Ka2 doublets", "Search Fe Ka1/Ka2 doublets"};
  // Six threshold items take indices 0 to 5, the five radio buttons 6 to 10 and a label 11, which
  // puts the iterations field at 12 and the tick box at 13.
  constexpr std::size_t first_mode = 6, iterations = 12, bragg = 13;
  Dialog d{st.peak_thresholds,
           [&](DialogItems& items) {
             items = {label("Peak threshold: [default= 0.02]:", 10, 10, 250),
                      field(value_text(p.peak_critere), 200, 10, 40),
                      label("Shoulder threshold: [default= 2.]:", 10, 23, 250),
                      field(value_text(p.shoulder_critere), 200, 23, 40),
                      label("Background threshold: [default= 0.05]:", 10, 36, 250),
                      field(value_text(p.background_critere), 200, 36, 40)};
             for (int32_t k = 0; k < 5; ++k)
               items.push_back(radio(modes[k], p.peak_search_jobtyp == k + 1, 10, 59 + 10 * k, 150));
             p.nb_iter = 3;
             items.push_back(label("Iterations num. for smoothing [0-10 /default= 3]:", 10, 125, 250));
             items.push_back(field("3", 200, 125, 40));
             items.push_back(check("Display Bragg peaks positions", false, 10, 151));
             items.push_back(button(kind::ok, 50, 177));
             items.push_back(button(kind::cancel, 150, 177));
           },
           "", 250, {{2, "0.02"}, {4, "2."}, {6, "0.05"}}, &st.first_peak_thresholds};
  if (st.first_peak_thresholds) d.help_heading = "4.1 Automatic peak search", d.help_next = "4.4 Select background";
  run_dialog(d, Steps{[&] {
               if (!read_real(d.items[1], p.peak_critere)) return false;
               if (!read_real(d.items[3], p.shoulder_critere)) return false;
               if (!read_real(d.items[5], p.background_critere)) return false;
               // radio_code counts buttons from 0 and the job type from 1: the third button gives
               // 2 + 1 = 3, the Mo doublets.
               const int32_t mode = radio_code(d.items, first_mode, 5, p.peak_search_jobtyp - 1) + 1;
               p.peak_search_jobtyp = mode;
               const int32_t n = p.num_file_on_screen;
               if (mode >= 2 && n >= 1 && n <= p.longueur_d_onde.ubound(1)) {
                 // Each doublet mode stores its Ka2 line; Cu's is the program's own Cu Ka2,
                 // never 0, which every later conversion of the pattern would divide by.
                 static constexpr std::array<float, 5> ka2 = {0.0f, 0.0f, 0.71354f, 1.79278f, 1.94002f};
                 // Mode 3 takes ka2[2] = 0.71354. The first two entries are never read, as mode 1
                 // stops at the test above and mode 2 takes the Cu value.
                 p.longueur_d_onde(n) = mode == 2 ? p.wave_cu_Ka.Ka2 : ka2[mode - 1];
               }
               if (!read_integer(d.items[iterations], p.nb_iter)) return false;
               search_iterations(p.nb_iter);
               p.write_position = ticked(d.items[bragg]);
               return true;
             }});
}

}  // namespace tvm
