// What the pages of a phase in a pattern share (kedlo_ref_phapat.cpp, kedlo_ref_phapat_micro.cpp):
// the phase codes, the page title, the page loop and the tests of its messages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "editor/kedlo_refine.h"
#include "kit/core/messages.h"
#include "refinement/state/kv_param_values.h"
#include "refinement/state/kv_params.h"

namespace kedlo::phapat {

inline constexpr const char* Undefined = "Some fields are undefined";

using kv::pv;
inline float& pc(int32_t f, int32_t slot, int32_t p) { return kv::params().Phase_Codes(f, slot, p); }

inline std::string phase_pattern(int32_t f, int32_t p) { return refpage::phase_word(f) + " " + refpage::pattern_word(p); }

// Runs a page's loop: `handle` gets every message but the closing ones and returns true to
// close the page (an OK that stored).
void run_loop(int32_t dialog, const std::function<bool(const kit::Message&)>& handle);

// The page's push buttons (its sub-pages have none).
inline bool button(const kit::Message& m, int32_t, int32_t id) {
  return m.kind == kit::MsgKind::PushButton && m.value1 == id;
}

// A field change that stays in one field of the given dialog.
inline bool inside(const kit::Message& m, int32_t dialog, int32_t field) {
  return m.kind == kit::MsgKind::FieldChanged && m.win == dialog && m.value1 == field && m.value2 == field;
}

}  // namespace kedlo::phapat
