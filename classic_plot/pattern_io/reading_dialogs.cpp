// The questions and the box of the reading of a data file: whether a UXD file holds counts
// or counts per second, and the modeless box shown while a file is read.
#include <string>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/records/dialog_state.h"
#include "classic_plot/pattern_io/pattern_dialogs.h"

namespace tvm {

using namespace dlg;

namespace {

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
