/*
 * Hands every caller the same dialog record, built on first use.
 */
#include "classic_plot/records/dialog_state.h"

namespace tvm {

Dialog_state& dialog_state() {
  static Dialog_state state;
  return state;
}

}  // namespace tvm
