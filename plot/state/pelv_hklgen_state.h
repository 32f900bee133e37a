// The state of the HKL generation (hklgen/pelv_hklgen.h) and of the reflections under the
// cursor.
// Each record has reset() and one instance, registered with the runtime's state registry, so
// that fio::reset_states(fio::State_Scope::Program) puts it back.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "plot/state/pelv_profile_slots_state.h"
#include "runtime/fstr.h"
#include "runtime/state_registry.h"

namespace pelv {

struct HklGen_State {
  bool hklgen_open = false;   // dialog 156 is loaded
  int32_t hklgen_nref = 0;    // generated reflections
  fio::FStr<30> hklgen_spgr{"P b m n"};    // the group's symbol as the library returns it
  fio::FStr<30> hklgen_crystal_system;     // "Triclinic" ... "Cubic"
  // The cell a, b, c, alpha, beta, gamma; the values the trackbars stretch from; and per value
  // the trackbar position that stretches it by its whole base (200, 10000 or 2000).
  std::array<float, 6> hklgen_cell{5, 5, 5, 90, 90, 90};
  std::array<float, 6> hklgen_cell_base{};
  std::array<float, 6> hklgen_divisor{200, 200, 200, 200, 200, 200};
  fio::FStr<100> hklgen_message;           // of the last failure inside dialog 156
  // The labels of the generated marks (calc_lists.hklgen), in the same order.
  std::vector<fio::FStr<30>> hklgen_label;
  // The reflections under the cursor: the last search's result (.prf reflection numbers or
  // generated mark numbers), and per source whether its label box is on the screen and the
  // list it shows with its count. A click copies the .prf count and list to the clipboard.
  int32_t found_count = 0;
  One_Based<int32_t, 28> found_refl;
  bool prf_labels_shown = false, hkl_labels_shown = false;
  One_Based<int32_t, 28> prf_shown, hkl_shown;
  int32_t prf_shown_count = 0, hkl_shown_count = 0;
  int32_t prf_last_count = 0;
  void reset() { *this = HklGen_State{}; }
};
inline HklGen_State hklgen;
inline const fio::Registered_State hklgen_registration{"pelv_hklgen", fio::State_Scope::Program,
                                                       [] { hklgen.reset(); }};

}  // namespace pelv
