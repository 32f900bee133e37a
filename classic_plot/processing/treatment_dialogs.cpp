// The parameter questions of the data treatments: one count (smoothing iterations, excluded
// regions, Fourier-filter points) and the threshold of the automatic background search.
#include <array>
#include <string>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/records/dialog_state.h"
#include "classic_plot/processing/processing_dialogs.h"

namespace tvm {

using namespace dlg;

namespace {

struct Count_case {
  const char* what;
  const char* ending;
  int32_t width;
  int32_t upper;
};
constexpr std::array<Count_case, 3> count_cases = {{
    {"iterations", " for smoothing procedure:", 200, 100},
    {"excluded regions", " (<10):", 150, 10},
    {"points in window", " for Fourier filtering:", 200, 1000},
}};

}  // namespace

// A smoothing count outside 0..10 in the search dialogs is the default 3.
void search_iterations(int32_t& n) {
  if (n < 0 || n > 10) n = 3;
}

void dialog_box_enter_integer(const std::string& what, int32_t& value) {
  Count_case c{"", ":", 200, 1000};
  for (const Count_case& k : count_cases)
    if (what == k.what) c = k;
  DialogItems items;
  Dialog d{items,
           [&](DialogItems& its) {
             its = {label("Number of " + what + c.ending, 5, 10, 250, true),
                    it::integer_field("", value, 0, c.upper, 1, 50, 25, 25), button(kind::ok, 25, 43),
                    button(kind::cancel, 75, 43)};
           },
           "", c.width, {{2, "0"}}};
  run_dialog(d, Steps{[&] { return read_integer(d.items[1], value); }});
  // OK or not, the count never passes the case's limit (10 regions are accepted).
  if (value > c.upper) value = c.upper;
}

void dialog_box_background_threshold() {
  Tavimore_params& p = store();
  Dialog_state& st = dialog_state();
  if (st.first_background_threshold) p.nb_iter = 3;
  Dialog d{st.background_threshold,
           [&](DialogItems& items) {
             items = {label("Background threshold: [default= 0.05]:", 10, 10, 250),
                      field(value_text(p.background_critere), 200, 10, 20),
                      label("Iterations num. for smoothing [0-10 / default= 3]:", 10, 36, 250),
                      field("3", 200, 36, 20), button(kind::ok, 50, 62), button(kind::cancel, 150, 62)};
           },
           "", 250, {{2, "0.05"}}, &st.first_background_threshold};
  run_dialog(d, Steps{[&] {
               if (!read_real(d.items[1], p.background_critere)) return false;
               if (!read_integer(d.items[3], p.nb_iter)) return false;
               search_iterations(p.nb_iter);
               return true;
             }});
}

}  // namespace tvm
