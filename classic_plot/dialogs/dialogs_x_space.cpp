// The X space the loaded X values are in. It converts nothing: the X title follows the
// choice at once, and the callers convert.
#include <string>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/records/dialog_state.h"
#include "classic_plot/dialogs/dialogs.h"

namespace tvm {

using namespace dlg;

void dialog_box_x_space() {
  Tavimore_params& p = store();
  Dialog_state& st = dialog_state();
  Dialog d{st.x_space,
           [](DialogItems& items) {
             items = {radio("2Theta (deg.)", true, 0, 0, 200), radio("t.o.f. (microsec.)", false, 0, 0, 200),
                      radio("Energy (KeV)", false, 0, 0, 200), label(""), button(kind::ok), button(kind::cancel)};
           },
           "Select the X data space:", 100, {}, &st.first_x_space};
  run_dialog(d, Steps{[&] {
               const int32_t choice = radio_code(d.items, 0, 3);
               if (choice < 0) return false;
               const Text* legends[] = {&p.legend_2theta, &p.legend_tof, &p.legend_energy};
               // The axis title follows at once, before any data are converted.
               p.legend_X.text = *legends[choice];
               p.data_2theta = choice == 0;
               p.data_tof = choice == 1;
               p.data_energy = choice == 2;
               return true;
             }});
}

}  // namespace tvm
