// Helpers shared by the phase readers: lines of phase slots, message numbers, the abs of the
// phase job and the run-wide number of a phase's first atom.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/control_file/kv_pcr_lines.h"

namespace kv::phase_detail {

// A message with a number appended right-aligned in w columns.
inline std::string msg(std::string_view text, int32_t v, int32_t w) { return std::string(text) + pcr_int(v, w); }

inline int32_t abs_jbt(int32_t p) { return ph(p).Jbt < 0 ? -ph(p).Jbt : ph(p).Jbt; }

// Integrated intensities of phase p in pattern n: |Irf| = 4, or the single-crystal mode.
inline bool integrated(int32_t p, int32_t n) {
  const int32_t irf = php(p, n).Irf;
  return irf == 4 || irf == -4 || runc().Cry == 4;
}

// The atoms of the phases before p (atom i of p is this + i).
inline int32_t atom_offset(int32_t p) {
  int32_t off = 0;
  for (int32_t q = 1; q < p; ++q) off += ph(q).Nat;
  return off;
}

// One line of "f" items into the values (or the codes) of the listed slots of phase p in
// pattern n; the template has one "f" per slot unless a longer one is given.
bool slot_line(int32_t p, int32_t n, std::initializer_list<int32_t> slots, bool codes, std::string_view tmpl = {});
// A values line and its codes line for the same slots.
bool slot_pair(int32_t p, int32_t n, std::initializer_list<int32_t> slots);
// A values line and its codes line for the slots first .. first + count - 1.
bool slot_run(int32_t p, int32_t n, int32_t first, int32_t count);

}  // namespace kv::phase_detail
