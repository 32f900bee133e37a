// Background subtraction: the background points (automatic or drawn), the background curve
// through them at every X of the pattern on screen (linear, or a spline that also
// extrapolates), and the data minus that curve as the calculated curve.
#include <algorithm>
#include <string>
#include <vector>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/processing/tvm_subg.h"
#include "classic_plot/processing/processing_dialogs.h"
#include "classic_plot/processing/tvm_calc2.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/utilities/math.h"
#include "classic_plot/records/menu_module.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/processing/tvm_peak.h"
#include "classic_plot/records/menu_state.h"
#include "classic_plot/records/redraw_hook.h"
#include "kit/front_items/front_items.h"

namespace tvm {

namespace {

namespace it = kit::items;

// Packed with red in the lowest byte, then green, then blue: 128 * 256 puts 128 in green, 128 *
// 65536 puts it in blue.
constexpr int32_t green = 128 * 256, dark_blue = 128 * 65536;

void log_line(const std::string& text) {
  if (tavimore_params().log_file) write_log_file(text);
}

// A two-button choice of 200 x 65; the first button selected each time.
void radio_box(const char* title, const char* first, const char* second, int32_t& choice) {
  Tavimore_params& p = tavimore_params();
  it::DialogItems items;
  dlg::Dialog d{items,
                [&](it::DialogItems& its) {
                  its = {dlg::radio(first, true, 30, 10, 150), dlg::radio(second, false, 30, 20, 150),
                         dlg::button(dlg::kind::ok, 30, 45), dlg::button(dlg::kind::cancel, 80, 45)};
                },
                title, 200};
  d.height = 65;
  // Cleared before the box opens, so every way out but OK leaves it false and choice untouched;
  // callers test this flag, not choice.
  p.click_on_ok = false;
  if (dlg::open_dialog(d) != dlg::kind::ok) return;
  p.click_on_ok = true;
  choice = dlg::radio_code(d.items, 0, 2, 0) + 1;
}

// The automatic search in background mode, without its dialog.
void automatic_background_points() {
  Tavimore_params& p = tavimore_params();
  // background_search must be set before the call: automatic_search then stops after the
  // background points and adds them as a curve instead of going on to peaks.
  // auto_background_search later tells remove_background_contribution that background_X and
  // background_Y are already filled.
  p.background_search = p.auto_background_search = true;
  automatic_search();
  if (p.Npat == 2) redraw_plot();
  it::update_menu_item(menu_item(415), it::menu_flag::enabled);
  log_line("   . automatic background points selection");
}

// Sets the look of curve slot k but leaves its pen width as it was.
void set_look(int32_t k, int32_t colour, const char* title) {
  Tavimore_params& p = tavimore_params();
  p.trace_pattern(k) = true;
  p.data_file(k).format = 1;
  p.data_file(k).title = title;
  Pattern_features& f = p.set_pattern(k);
  f.color = colour, f.type = 5, f.size = 0.0f, f.style = 1;
}

}  // namespace

// choice becomes 1 for the automatic search or 2 for points picked by hand; it keeps its value
// when the box is cancelled.
void background_type_box(int32_t& choice) {
  radio_box("Select your background selection:", "automatic background", "select background points", choice);
}

void interpolation_type_box(int32_t& choice) {
  radio_box("Select your interpolation type:", "Linear interpolation", "Spline interpolation", choice);
}

void background_points_selection() {
  Tavimore_params& p = tavimore_params();
  // Points already waiting to be used block a new selection until interpolate_background_points
  // sets BG_num back to 0.
  if (p.BG_num > 0) return;
  int32_t choice = 1;
  background_type_box(choice);
  if (!p.click_on_ok) return;
  if (choice == 1) {
    p.peak_search = false;
    // The first box left this true; without the reset, a cancelled threshold dialogue could pass
    // for an accepted one.
    p.click_on_ok = false;
    dialog_box_background_threshold();
    if (!p.click_on_ok) {
      p.background_search = p.auto_background_search = false;
      return;
    }
    automatic_background_points();
    return;
  }
  // Selection by hand: the other point modes and their counters are reset before create_Background
  // is turned on, which stays on until remove_background_contribution takes the points.
  p.select_points = p.pelvora_calcul = p.integration = false;
  p.pelvora_selected_point = p.selected_points_number = 0;
  p.create_Background = true;
  new_status();
  redraw_plot();
  p.peak_search = false;
  p.background_search = true;
  p.auto_background_search = false;
  log_line("   . background points selection");
}

void remove_background_contribution() {
  Tavimore_params& p = tavimore_params();
  if (p.BG_num == 0) {
    // A peak list shown is dropped first, as a new search does, so that the points found
    // are recorded as background points.
    if (p.peak_search && p.Npat > 1) --p.Npat;
    p.peak_search = false;
    automatic_background_points();
  }
  // Tested again because the automatic search may have ended without giving points.
  if (p.BG_num == 0) {
    p.info_box = it::message_box(" You have to select background points before !", "Tavimore message: ");
    return;
  }
  // Points drawn by hand exist only as the curve in slot Npat. They are copied to the lists here
  // because interpolate_background_points reads the lists and overwrites that slot.
  if (!p.auto_background_search) {
    p.click_on_background_point = false;
    const int32_t n = p.BG_num;
    p.background_X.allocate_extents({n});
    p.background_Y.allocate_extents({n});
    for (int32_t i = 1; i <= n; ++i) p.background_X(i) = p.X(i, p.Npat), p.background_Y(i) = p.Y(i, p.Npat);
    p.zoom_Xmin = p.Xmini, p.zoom_Xmax = p.Xmaxi, p.zoom_Ymin = p.Ymini, p.zoom_Ymax = p.Ymaxi;
    p.zoom = false;
    p.create_Background = false;
    general_status_bar();
  }
  // The difference becomes a new curve: refused, with nothing changed, when no slot is left.
  if (p.Npat + 1 > p.MaxCourbes) {
    p.info_box = it::message_box("! No free pattern slot for the difference curve !", "Tavimore message: ");
    return;
  }
  int32_t choice = 1;
  interpolation_type_box(choice);
  // A cancel here keeps BG_num and the lists, so the subtraction can be asked for again with the
  // same points.
  if (!p.click_on_ok) return;
  // The order matters: this call turns slot Npat into the full background curve, which
  // data_moins_background then subtracts point by point.
  interpolate_background_points(choice);
  data_moins_background();
  redraw_plot();
  modification_menus();
}

void interpolate_background_points(int32_t choice) {
  Tavimore_params& p = tavimore_params();
  const int32_t c = p.num_file_on_screen, k = p.Npat, n = p.BG_num;
  std::vector<float> bx(static_cast<std::size_t>(n)), by(bx.size()), y2(bx.size());
  for (int32_t i = 1; i <= n; ++i) bx[static_cast<std::size_t>(i - 1)] = p.background_X(i), by[static_cast<std::size_t>(i - 1)] = p.background_Y(i);
  auto BX = [&](int32_t i) { return bx[static_cast<std::size_t>(i - 1)]; };
  auto BY = [&](int32_t i) { return by[static_cast<std::size_t>(i - 1)]; };
  if (choice == 2) derivee_seconde(bx, by, n, y2);
  for (int32_t i = 1; i <= p.nombre_de_points(c); ++i) {
    const float x = p.X(i, c);
    float b = 0;
    if (choice == 2) {
      math_splint(bx, by, n, y2, x, b);
    } else if (x <= BX(1)) {
      b = BY(1);
    } else if (x > BX(n)) {
      // Outside the points the linear curve stays flat at the end values, whereas the spline
      // branch extrapolates.
      b = BY(n);
    } else {
      // The last drawn point left of x and the one drawn after it.
      int32_t j = 1;
      // Here BX(1) < x <= BX(n), so j ends below n and BX(j) < x <= BX(j + 1): the index stays in
      // range and the divisor is positive, even for points out of order. With BX 10, 20, 30, BY
      // 100, 80, 60 and x = 25, j is 2 and b = 80 - 20 * 5 / 10 = 70.
      for (int32_t m = 1; m <= n; ++m)
        if (BX(m) < x) j = m;
      b = BY(j) + (BY(j + 1) - BY(j)) * (x - BX(j)) / (BX(j + 1) - BX(j));
    }
    // The curve takes the X of the pattern on screen, so equal indices mean equal positions in the
    // later subtraction.
    p.X(i, k) = x;
    p.Y(i, k) = b;
  }
  log_line(choice == 2 ? "   . background points determination by Spline interpolation"
                       : "   . background points determination by linear interpolation");
  p.nombre_de_points(k) = p.nombre_de_points(c);
  set_look(k, green, choice == 2 ? "background (spline interpol.)" : "background (linear interpol.)");
  // Marks the points as used: the next removal starts a new search unless points are selected
  // first.
  p.BG_num = 0;
}

void data_moins_background() {
  Tavimore_params& p = tavimore_params();
  const int32_t c = p.num_file_on_screen, b = p.Npat, m = p.Npat + 1;
  if (m > p.MaxCourbes) {
    p.info_box = it::message_box("! No free pattern slot for the difference curve !", "Tavimore message: ");
    return;
  }
  // The difference goes to slot Npat + 1 without raising Npat; sup records that it is there. The
  // next curve added by a search clears sup and takes over this slot.
  p.sup = true;
  ++p.nb_pattern_to_plot;
  for (int32_t i = 1; i <= p.nombre_de_points(c); ++i) {
    p.X(i, m) = p.X(i, c);
    // Differences below zero are kept: data of 65 over a background of 70 gives -5.
    p.Y(i, m) = p.Y(i, c) - p.Y(i, b);
  }
  p.nombre_de_points(m) = p.nombre_de_points(c);
  set_look(m, dark_blue, "data - background");
  p.sup_comment = "! data - background";
  log_line("   . data - background calculation");
}

}  // namespace tvm
