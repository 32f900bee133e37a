// The small questions the readers and writers ask on the way: the range of an INSTRM = 0
// or X-Y export, whether a UXD file holds counts or counts per second, which microstructure
// plot a microstructure file draws, and the modeless box shown while a file is read.
#include <string>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/records/dialog_state.h"
#include "classic_plot/dialogs/dialogs.h"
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

void close_if_alive(int32_t& window) {
  if (window != 0 && it::window_exists(window)) it::destroy_window(window);
  window = 0;
}

// The reading box's record lives as long as the program: the kit fills it when the box closes.
DialogItems& reading_box() {
  static DialogItems box;
  return box;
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

void dialog_box_cps(bool& cps) {
  DialogItems items;
  Dialog d{items,
           [](DialogItems& its) {
             its = {radio("Countings", true, 30, 10, 100), radio("Counts per second", false, 30, 20, 100),
                    button(kind::ok, 30, 50), button(kind::cancel, 80, 50)};
           },
           ".UXD data:", 150};
  d.height = 70;
  run_dialog(d, Steps{[&] {
               cps = !ticked(d.items[0]);
               return true;
             }});
}

void kvmic_dialog_box() {
  Tavimore_params& p = store();
  Dialog_state& st = dialog_state();
  Dialog d{st.kvmic,
           [](DialogItems& items) {
             items = {radio("Williamson Hall plot", true, 5, 10, 110), radio("Average size-strain plot", false, 5, 21, 110),
                      button(kind::ok, 5, 43), button(kind::cancel, 55, 43)};
           },
           "- Select microstructural plot - ", 150, {}, &st.first_kvmic};
  run_dialog(d, Steps{[&] {
               const bool whp = ticked(d.items[0]);
               // A microstructure plot on screen keeps its kind until a reset.
               if ((p.WHP_plot || p.ASS_plot) && whp != p.WHP_plot) {
                 refuse("WHP and ASS plots can not be mixed: please Reset !!");
                 return false;
               }
               p.WHP_plot = whp;
               p.ASS_plot = !whp;
               return true;
             }});
}

const DialogItems& reading_box_items() { return reading_box(); }

void create_reading_data_box(const std::string& stage) {
  Tavimore_params& p = store();
  DialogItems& box = reading_box();
  // One box at a time: the previous one goes first.
  close_if_alive(p.reading_data_box);
  close_if_alive(p.tmp_window);
  const char* text = "Reading and process the data";
  int32_t width = 130;
  if (stage.rfind("read", 0) == 0) text = "Tavimore is reading the data";
  else if (stage.rfind("process", 0) == 0) text = "Processing data for plot. Please wait ...", width = 200;
  box = {label(text, 0, 0, width)};
  // The box's owner is the main window, above which the kit keeps every box it opens; no
  // window of its own is shown for that (tmp_window stays 0).
  it::DialogPlacement at;
  at.width = 250;
  at.parent = p.fenetre_principale;
  p.reading_data_box =
      it::dialog_box(box, std::string(p.current_file_name.trimmed()) + ":", at, true, p.dialog_box_font, 1);
}

}  // namespace tvm
