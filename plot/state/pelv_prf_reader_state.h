// The working state of the calculated-profile reader (io/pelv_prf_reader.h).
// Each record has reset() and one instance, registered with the runtime's state registry, so
// that fio::reset_states(fio::State_Scope::Program) puts it back.
#pragma once

#include <cstdint>

#include "plot/state/pelv_profile_slots_state.h"
#include "runtime/fstr.h"
#include "runtime/state_registry.h"

namespace pelv {

inline constexpr int32_t Max_Prf_Phases = 16;

// The reader's working state. last_phase labels a reflection whose Bragg-column height
// matches no phase, and it is carried from one file to the next.
struct Prf_Reader_State {
  fio::FStr<200> line;
  fio::FStr<200> headings;
  One_Based<int32_t, Max_Prf_Phases> refl_per_phase;
  One_Based<int32_t, Max_Prf_Phases> vk_per_phase;
  One_Based<int32_t, Max_Prf_Phases> bragg_offset;
  int32_t last_phase = 0;
  // The line of the file at which the last read stopped on a failure; 0 when it read the
  // whole file or could not open it.
  int32_t failure_line = 0;
  void reset() { *this = Prf_Reader_State{}; }
};
inline Prf_Reader_State prf_reader;
inline const fio::Registered_State prf_reader_registration{"pelv_prf_reader", fio::State_Scope::Program,
                                                           [] { prf_reader.reset(); }};

}  // namespace pelv
