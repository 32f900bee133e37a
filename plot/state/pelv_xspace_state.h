// The abscissa space of the loaded profiles and the axis titles (xspace/pelv_xspace.h).
// Each record has reset() and one instance, registered with the runtime's state registry, so
// that fio::reset_states(fio::State_Scope::Program) puts it back.
#pragma once

#include <string>

#include "runtime/fstr.h"
#include "runtime/state_registry.h"

namespace pelv {

// The abscissa space shared by every loaded profile and the axis titles of every plot.
// Set_Axis_Titles is their only writer (and the mode "none" puts "----" back).
struct Xspace_State {
  // "----" while no profile is loaded; else "2theta", "TOF", "mono", "d-space", "q-space",
  // "s-space", "Lambda", "Energy", "Temperature", "Frequency", "Time" or another word.
  fio::FStr<20> PresentXspace{"----"};
  // 30 characters, blank-padded; UTF-8, so a title with µ or Å has more bytes than characters.
  std::string XAxisTitle = std::string(30, ' ');
  std::string YAxisTitle = std::string(30, ' ');
  bool MixedXspace = false;  // the loaded profiles do not all have the same scat_var
  void reset() { *this = Xspace_State{}; }
};
inline Xspace_State xspace;
inline const fio::Registered_State xspace_registration{"pelv_xspace", fio::State_Scope::Program,
                                                       [] { xspace.reset(); }};

}  // namespace pelv
