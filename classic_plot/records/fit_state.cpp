/*
 * Keeps fit results and mouse selection in separate statics, each reset alone.
 */
#include "classic_plot/records/fit_state.h"

namespace tvm {

Cwl_fit_state& cwl_fit_state() {
  static Cwl_fit_state s;
  return s;
}

Cwl_selection_state& cwl_selection_state() {
  static Cwl_selection_state s;
  return s;
}

}  // namespace tvm
