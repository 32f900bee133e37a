// The questions the writers ask before an export: the range of an INSTRM = 0 or X-Y export
// and the columns a multi-column file takes from each pattern.
#include <algorithm>
#include <string>
#include <vector>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/records/dialog_state.h"
#include "classic_plot/pattern_io/pattern_dialogs.h"
#include "runtime/edit.h"
#include "runtime/fstr.h"

namespace tvm {

using namespace dlg;

namespace {


// A range value in a text of 16: Fw.d followed by blanks. Messages insert it whole (and
// are trimmed at the end); labels and fields show it trimmed, so a narrow field shows the
// number rather than its leading blanks.
std::string range_text(float x, int w, int d) {
  std::string t = fio::edit_f(x, w, d);
  t.resize(16, ' ');
  return t;
}

// The prefix, the trimmed value cut to `cut` characters and the suffix, all in `room`.
std::string range_label(const std::string& prefix, const std::string& value, std::size_t cut,
                        const std::string& suffix, std::size_t room) {
  std::string t = prefix + fio::trim(fio::adjustl(value)).substr(0, cut) + suffix;
  if (t.size() > room) t.resize(room);
  return t;
}

std::string shown(const std::string& text) { return fio::trim(fio::adjustl(text)); }

void range_message(const std::string& text) { refuse(fio::trim(text)); }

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
               for (int32_t c = 0; c < boxes; ++c) items.push_back(check("", dlg::shown(i), x + 105 + 20 * c, y, 10));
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

void dialog_box_2theta_limits(int32_t& format) {
  Tavimore_params& p = store();
  p.click_on_ok = false;
  const int32_t n = p.num_file_on_screen;
  const int32_t points =
      p.nombre_de_points.allocated() && n >= 1 && n <= p.nombre_de_points.ubound(1) ? p.nombre_de_points(n) : 0;
  // A single point has no step to offer: nothing is asked, nothing exported.
  if (points < 2) {
    refuse("!! The pattern has fewer than two points: no step to export !!");
    return;
  }
  p.Theta_ini = p.Xmini;
  p.Theta_fin = p.Xmaxi;
  p.Theta_step = (p.Xmaxi - p.Xmini) / static_cast<float>(points - 1);
  const std::string mini = range_text(p.Xmini, 12, 6), maxi = range_text(p.Xmaxi, 12, 6);
  Dialog d{dialog_state().limits,
           [&](DialogItems& its) {
             its = {label(range_label("2theta_min (", mini, 52, " deg.) : ", 64), 10, 10, 100),
                    label(range_label("2theta_max (", maxi, 52, " deg.) : ", 64), 10, 21, 100),
                    label(range_label("Step in 2theta (", range_text(p.Theta_step, 12, 6), 48, " deg.):", 64), 10,
                          32, 100),
                    field(shown(range_text(p.Theta_ini, 12, 6)), 120, 10, 50),
                    field(shown(range_text(p.Theta_fin, 12, 6)), 120, 21, 50),
                    field(shown(range_text(p.Theta_step, 12, 6)), 120, 32, 50),
                    radio("Korvalin/Tavimore format", true, 10, 54, 125),
                    radio("Checkcell format", false, 10, 65, 125),
                    button(kind::ok, 73, 87, 30),
                    button(kind::cancel, 146, 87, 30)};
           },
           "Create INSTRM_0 file:", 220, {{4, "0.0"}, {5, "0.0"}, {6, "0.0"}}};
  run_dialog(d, Steps{[&] {
               if (!read_real(d.items[3], p.Theta_ini) || !read_real(d.items[4], p.Theta_fin) ||
                   !read_real(d.items[5], p.Theta_step))
                 return false;
               format = ticked(d.items[6]) ? 1 : 0;
               if (p.Theta_ini > p.Theta_fin) return range_message("!! 2theta_min > 2theta_max !!"), false;
               if (p.Theta_ini < p.Xmini - p.Theta_step) return range_message(" !! 2theta_min < " + mini + " !!"), false;
               if (p.Theta_ini > p.Xmaxi) return range_message(" !! 2theta_min > " + maxi + " !!"), false;
               if (p.Theta_fin > p.Xmaxi + p.Theta_step) return range_message(" !! 2theta_max > " + maxi + " !!"), false;
               return true;
             }});
}

void dialog_box_2theta_limits_xy(int32_t& header) {
  Tavimore_params& p = store();
  // The range of the last export is offered again.
  if (p.Theta_ini < p.eps && p.Theta_fin < p.eps) {
    p.Theta_ini = p.Xmini;
    p.Theta_fin = p.Xmaxi;
  }
  const std::string mini = range_text(p.Xmini, 10, 4), maxi = range_text(p.Xmaxi, 10, 4);
  const bool two_theta = p.legend_X.text.trimmed() == p.legend_2theta.trimmed();
  const std::string min_text = two_theta ? range_label("2Theta_min (", mini, 20, " deg.) : ", 32)
                                         : range_label("X_min (", mini, 25, " : ", 32);
  const std::string max_text = two_theta ? range_label("2Theta_max (", maxi, 20, " deg.) : ", 32)
                                         : range_label("X_max (", maxi, 25, " : ", 32);
  Dialog d{dialog_state().limits_xy,
           [&](DialogItems& its) {
             its = {label(min_text, 10, 10, 120),
                    label(max_text, 10, 21, 120),
                    field(shown(range_text(p.Theta_ini, 10, 4)), 120, 10, 50),
                    field(shown(range_text(p.Theta_fin, 10, 4)), 120, 21, 50),
                    check("Write header", true, 10, 32, 100),
                    button(kind::ok, 73, 54, 30),
                    button(kind::cancel, 146, 54, 30)};
           },
           "Save data as XY file in a selected X range:", 220, {{3, "0.0"}, {4, "0.0"}}};
  run_dialog(d, Steps{[&] {
               if (!read_real(d.items[2], p.Theta_ini) || !read_real(d.items[3], p.Theta_fin)) return false;
               header = ticked(d.items[4]) ? 1 : 0;
               if (p.Theta_ini > p.Theta_fin) return range_message("!! 2theta_min > 2theta_max !!"), false;
               if (p.Theta_ini < p.Xmini) return range_message(" !! 2theta_min < " + mini + " !!"), false;
               if (p.Theta_ini > p.Xmaxi) return range_message(" !! 2theta_min > " + maxi + " !!"), false;
               // The end may lie beyond the data: the writer stops at the last point.
               return true;
             }});
}

void save_colonnes_dialog_box(std::vector<int32_t>& sel_x, std::vector<int32_t>& sel_y) {
  run_columns(dialog_state().columns_xyn, 2, "X    Y", "Select X and Y columns to save:", &sel_x, sel_y);
}

void save_colonnes_yy_dialog_box(std::vector<int32_t>& sel_y) {
  run_columns(dialog_state().columns_xyy, 1, "Y", "Select Y columns to save:", nullptr, sel_y);
}

}  // namespace tvm
