// The questions and the box of the reading of a data file: whether GSAS data are
// constant-wavelength or time-of-flight, whether an INSTRM = 11 file holds normalised
// counts, whether a UXD file holds counts or counts per second, and the modeless box shown
// while a file is read.
#include <functional>
#include <string>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/records/dialog_state.h"
#include "classic_plot/pattern_io/pattern_dialogs.h"

namespace tvm {

using namespace dlg;

namespace {

// The reading box's record lives as long as the program: the kit fills it when the box closes.
DialogItems& reading_box() { return dialog_state().reading_box; }

// A question of two choices, the first ticked at the start, with OK and Cancel: `take` gets
// whether the first is ticked after OK; cancelling clears click_on_ok and takes nothing.
void two_choice_question(const std::string& title, const std::string& first, const std::string& second,
                         const std::function<void(bool)>& take) {
  DialogItems items;
  Dialog d{items,
           [&first, &second](DialogItems& its) {
             its = {radio(first, true, 30, 10, 100), radio(second, false, 30, 20, 100), button(kind::ok, 30, 50),
                    button(kind::cancel, 80, 50)};
           },
           title, 150};
  d.height = 70;
  run_dialog(d, Steps{[&] {
               take(ticked(d.items[0]));
               return true;
             }});
}

}  // namespace

void dialog_box_2theta_tof() {
  Tavimore_params& p = store();
  Dialog_state& st = dialog_state();
  Dialog d{st.gsas_kind,
           [](DialogItems& items) {
             items = {radio("Constant Wavelength data", true, 0, 0, 110), radio("Time of flight data", false, 0, 0, 110),
                      button(kind::ok)};
           },
           "      Type of GSAS data       ", 120, {}, &st.first_gsas_kind};
  if (open_dialog(d) != kind::ok) return;
  const bool tof = !ticked(d.items[0]);
  // Patterns of both kinds never share the plot: the file is not read.
  if (p.Npat != 1 && p.data_tof != tof) {
    p.info_box = it::message_box(tof ? "! Time of flight data cannot be mixed with constant wavelength data !"
                                     : "! Constant wavelength data can not be midex with time of flight data !",
                                 message_title);
    log(tof ? " => ! Time of flight data cannot be mixed with constant wavelength data !"
            : " => ! Constant wavelength data cannot be mixed with time of flight data !");
    log(" ");
    p.Lecture_ok = false;
    return;
  }
  p.data_tof = tof;
}

void instrm11_data_type(int32_t& normalised) {
  two_choice_question("INSTRM = 11 data file:", "normalised data", "raw un-normalised data",
                      [&](bool first) { normalised = first ? 1 : 0; });
}

void dialog_box_cps(bool& cps) {
  two_choice_question(".UXD data:", "Countings", "Counts per second", [&](bool first) { cps = !first; });
}

const DialogItems& reading_box_items() { return reading_box(); }

void create_reading_data_box(const std::string& stage) {
  Tavimore_params& p = store();
  DialogItems& box = reading_box();
  // One box at a time: the previous one goes first.
  close_window(p.reading_data_box);
  close_window(p.tmp_window);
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
