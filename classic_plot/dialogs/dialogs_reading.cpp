// The questions opening a data file raises: which data, raw-data or profile format to open,
// and which microstructure plot a microstructure file draws.
#include <algorithm>
#include <string>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/records/dialog_state.h"
#include "classic_plot/dialogs/dialogs.h"
#include "runtime/fstr.h"

namespace tvm {

using namespace dlg;

namespace {

// One of the three format lists.
struct Format_list {
  DialogItems& items;
  bool& first_call;
  const Vec<File_kind>& kinds;
  int32_t count;        // buttons
  int32_t offset;       // format number = button + offset
  // Overwritten with the chosen number on OK, so it must refer to the stored setting for the
  // choice to last.
  int32_t& default_format;
  int32_t button_width;
  const char* heading;
  const char* title;
  int32_t box_width;
  bool placed_buttons;  // OK and Cancel under the list (else where the kit puts them)
  const char* help_heading;
};

// Runs the list; the chosen format number (0: none) goes to Num_file_format.
bool choose_format(const Format_list& f, std::string& filter) {
  Tavimore_params& p = store();
  // The button count is held to the formats the table has, and an empty table gives none, so
  // f.kinds(i) stays in bounds.
  const int32_t n = std::min(f.count, f.kinds.size() == 0 ? 0 : static_cast<int32_t>(f.kinds.ubound(1)));
  Dialog d{f.items,
           [&](DialogItems& items) {
             items = {label(f.heading, 10, 10, 0, true), group("", 5, 25, f.button_width + 10, 11 * n + 6)};
             int32_t y = 31;
             for (int32_t i = 1; i <= n; ++i) {
               y = 31 + 11 * (i - 1);
               // The stored default is a format number: 53 with offset 50 ticks button 3. A
               // default outside this list ticks nothing.
               items.push_back(radio(std::string(f.kinds(i).type.trimmed()), i == f.default_format - f.offset, 10, y,
                                     f.button_width));
             }
             items.push_back(f.placed_buttons ? button(kind::ok, 10, y + 22) : button(kind::ok));
             items.push_back(f.placed_buttons ? button(kind::cancel, 60, y + 22) : button(kind::cancel));
           },
           f.title, f.box_width, {}, &f.first_call};
  if (f.help_heading) {
    d.help_heading = f.help_heading, d.help_next = "1.2  open";
    d.close_help = true;
    d.parent = p.fenetre_principale;
  }
  // Cleared before the dialog opens, so closing without a choice leaves 0 and the filter as it
  // was.
  p.Num_file_format = 0;
  if (open_dialog(d) != kind::ok) return false;
  // The heading and the group box are items 0 and 1, so the radio buttons start at 2; adding 1
  // turns the code into the kind's index, and a negative code ends as no choice.
  const int32_t i = radio_code(d.items, 2, static_cast<std::size_t>(n)) + 1;
  if (i < 1) return false;
  filter = std::string(f.kinds(i).type.trimmed()) + "|" + std::string(f.kinds(i).extension.trimmed());
  // Offsets keep the three lists' numbers apart: 1 to 16, 51 to 57 and 100 to 106. Button 3 of the
  // raw-data list gives 53.
  p.Num_file_format = i + f.offset;
  f.default_format = p.Num_file_format;
  return true;
}

}  // namespace

// The returned flag is not needed here: a cancelled list shows as Num_file_format = 0.
void dialog_box_format(std::string& filter) {
  Tavimore_params& p = store();
  Dialog_state& st = dialog_state();
  choose_format({st.format, st.first_format, p.tavimore_data_file, 16, 0, p.my_PAT_default_format, 150,
                 "Format of data file:", "      Format of the data file      ", 170, true, "the data files format:"},
                filter);
}

void dialog_box_format_raw_data(std::string& filter) {
  Tavimore_params& p = store();
  Dialog_state& st = dialog_state();
  choose_format({st.raw_format, st.first_raw_format, p.tavimore_raw_data_file, 7, 50, p.my_RAW_data_default_format,
                 110, "Format of raw data file:", "      Format of the raw data file      ", 130, true,
                 "the raw data files format:"},
                filter);
}

void select_rietveld_format(std::string& filter) {
  Tavimore_params& p = store();
  Dialog_state& st = dialog_state();
  p.click_on_ok = false;
  if (!choose_format({st.rietveld_format, st.first_rietveld_format, p.prof_fit_file, 7, 99, p.my_PROF_default_format,
                      110, "Format of Rietveld/profile data file:", "      Format of Rietveld data file    ", 130, false,
                      nullptr},
                     filter))
    return;
  p.click_on_ok = true;
  Prof_fit_type_flags& t = p.prof_fit_type;
  // Entry k belongs to format number 100 + k, so this order has to match the order of the kinds in
  // prof_fit_file: button 2 gives 101, k = 1 and Korvalin.
  bool* flags[] = {&t.Pelvora, &t.Korvalin, &t.JANA2000_2006, &t.Rietan2000, &t.Zadero, &t.CIF, &t.XND};
  const int32_t k = p.Num_file_format - 100;
  if (k >= 0 && k < 7) *flags[k] = true;
}

// Asks for one of two plot kinds and stores the answer as two opposite flags; a refused choice
// returns before either flag changes, so the plot on screen keeps its kind.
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
               // Reading the first button is enough, the second being its opposite. With both
               // flags still false either kind is accepted; with WHP_plot set, false is refused.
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

}  // namespace tvm
