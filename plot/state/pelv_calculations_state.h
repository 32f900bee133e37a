// The calculation lists (picked peaks, background points, generated reflections) and the
// profile corrections accumulated by the calculations (calculations/pelv_calculations.h).
// Each record has reset() and one instance, registered with the runtime's state registry, so
// that fio::reset_states(fio::State_Scope::Program) puts it back.
#pragma once

#include <array>
#include <vector>

#include "plot/state/pelv_profile_slots_state.h"
#include "runtime/state_registry.h"

namespace pelv {

struct Calculation_Lists {
  std::vector<std::array<float, 3>> sel_peaks;    // position, intensity, background
  std::vector<std::array<float, 2>> bkg_points;   // position, height
  std::vector<std::array<float, 10>> hklgen;      // position and height first
  void reset() { *this = Calculation_Lists{}; }
};
inline Calculation_Lists calc_lists;
inline const fio::Registered_State calc_lists_registration{"pelv_calc_lists", fio::State_Scope::Program,
                                                           [] { calc_lists.reset(); }};

// The shifts and multipliers applied by "Multiply Y / Shift X / Normalize", accumulated per
// slot number for the whole run: never reset by deleting, sorting or emptying the list.
struct Profile_Corrections_State {
  One_Based<float, Max_Profiles> cum_x_shift;
  One_Based<float, Max_Profiles> cum_y_mult;
  Profile_Corrections_State() { reset(); }
  void reset() {
    cum_x_shift.fill(0.0f);
    cum_y_mult.fill(1.0f);
  }
};
inline Profile_Corrections_State profile_corrections;
inline const fio::Registered_State profile_corrections_registration{
    "pelv_profile_corrections", fio::State_Scope::Program, [] { profile_corrections.reset(); }};

}  // namespace pelv
