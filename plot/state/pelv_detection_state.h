// The automatic search's parameters and the switches of the mouse tools that edit the
// calculation lists (detection/pelv_detection.h).
// Each record has reset() and one instance, registered with the runtime's state registry, so
// that fio::reset_states(fio::State_Scope::Program) puts it back.
#pragma once

#include <cstdint>

#include "runtime/fstr.h"
#include "runtime/path_text.h"
#include "runtime/state_registry.h"

namespace pelv {

// The search's parameters (shown and changed by the detection dialogs, not saved), its error
// state, and the insert and delete switches of the peak and background tools.
struct Detection_State {
  float peak_threshold = 0.02f;     // a peak's derivative swing against the largest swing
  float shoulder_threshold = 2.0f;  // a shoulder's derivative dip against the derivative's noise
  float bkg_threshold = 0.05f;      // the derivative's spread at a background point
  int32_t smooth_iterations = 3;    // smoothing passes of the derivatives
  int32_t peak_type = 1;            // 1 single peaks; 2, 3, 4 copper, molybdenum, cobalt K-alpha doublets
  bool detect_error = false;
  fio::PathText detect_message;  // may name a file: kept whole
  bool peak_insert = false, peak_delete = false;
  bool bkg_insert = false, bkg_delete = false;
  void reset() { *this = Detection_State{}; }
};
inline Detection_State detection_state;
inline const fio::Registered_State detection_state_registration{"pelv_detection", fio::State_Scope::Program,
                                                                [] { detection_state.reset(); }};

}  // namespace pelv
