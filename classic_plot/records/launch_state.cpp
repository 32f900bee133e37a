/*
 * Keeps the one launch state, built on the first call and shared by reference.
 */
#include "classic_plot/records/launch_state.h"

namespace tvm {

Launch_state& launch_state() {
  static Launch_state s;
  return s;
}

}  // namespace tvm
