// The crystallinity rate of a polymer: the user draws the amorphous background under the
// pattern, and the rate is one minus the background's share of the intensity inside it.
#include <string>

#include "classic_plot/processing/tvm_subg.h"
#include "classic_plot/processing/tvm_calc2.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/records/menu_state.h"
#include "classic_plot/records/redraw_hook.h"
#include "kit/front_items/front_items.h"
#include "runtime/format.h"

namespace tvm {

namespace it = kit::items;

void crystallinity_procedure() {
  Tavimore_params& p = tavimore_params();
  p.select_points = p.pelvora_calcul = p.integration = false;
  p.selected_points_number = p.pelvora_selected_point = 0;
  p.calcul_crystallinity_rate = true;
  p.create_Background = true;
  new_status();
  redraw_plot();
  p.peak_search = false;
  p.background_search = true;
  p.auto_background_search = false;
  if (p.log_file) write_log_file("   . background points selection");
}

void crystallinity_rate() {
  Tavimore_params& p = tavimore_params();
  const int32_t b = p.Npat, m = p.nombre_de_points(b);
  auto BX = [&](int32_t k) { return p.X(k, b); };
  auto BY = [&](int32_t k) { return p.Y(k, b); };
  float sum_b = 0, sum_y = 0;
  for (int32_t i = 1; m >= 1 && i <= p.nombre_de_points(1); ++i) {
    const float x = p.X(i, 1);
    if (!(BX(1) <= x && x <= BX(m))) continue;
    bool found = false;
    float bg = 0;
    for (int32_t k = 1; k <= m - 1 && !found; ++k)
      if (BX(k) < x && x < BX(k + 1)) {
        bg = BY(k) + (BY(k + 1) - BY(k)) * (x - BX(k)) / (BX(k + 1) - BX(k));
        found = true;
      }
    // A point on a drawn point takes that point's level, so both sums run over it.
    for (int32_t k = 1; k <= m && !found; ++k)
      if (x == BX(k)) bg = BY(k), found = true;
    if (!found) continue;
    sum_b += bg;
    sum_y += p.Y(i, 1);
  }
  if (sum_y == 0.0f) {
    p.info_box = it::message_box("! No data point lies inside the drawn background: no crystallinity rate !",
                                 "Tavimore message: ");
  } else {
    const float rate = 1.0f - sum_b / sum_y;
    p.info_text = fio::line("(a,f6.2)", " > Estimated crystallinity rate of polymer: ", rate);
    p.info_box = it::message_box(p.info_text.trim(), "Tavimore message: ");
    if (it::window_exists(p.background_points_window)) {
      it::append_line(p.background_points_window, "");
      it::append_line(p.background_points_window, p.info_text.trim());
    }
  }
  p.calcul_crystallinity_rate = false;
  redraw_plot();
}

}  // namespace tvm
