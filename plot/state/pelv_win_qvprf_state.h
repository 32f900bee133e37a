// The quick view's state (quick_view/pelv_win_qvprf.h), with the profile it shows.
// Each record has reset() and one instance, registered with the runtime's state registry, so
// that fio::reset_states(fio::State_Scope::Program) puts it back.
#pragma once

#include <array>
#include <cstdint>

#include "murvlib/murv_pattern_files.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "runtime/fstr.h"
#include "runtime/path_text.h"
#include "runtime/state_registry.h"

namespace pelv {

inline constexpr int32_t QV_Max_Files = 50;

// The quick view keeps its profile outside the slots; the hand-over copies it into one.
struct QuickView_State {
  bool QuickViewShown = false;
  int32_t QV_Window = -1;  // the quick-view child window; -1 (no window) while it is closed
  int32_t QV_Bitmap = 0;   // its bitmap, 0 before its first drawing
  murv::Diffraction_Pattern QV_Pattern;
  Profile_Info QV_Info;
  fio::PathText QV_Dir;                              // the directory being viewed, kept whole
  One_Based<fio::PathText, QV_Max_Files> QV_Names;   // the *.prf names found, in listing order
  One_Based<fio::PathText, QV_Max_Files> QV_Files;   // those that read as .prf files
  int32_t QV_Count = 0;                              // valid files; 0: nothing to show
  int32_t QV_Index = 0;                              // the file shown, 1..QV_Count
  fio::PathText QV_Bad_List;                         // each unreadable name after a carriage return
  // x minimum, x maximum, lower y, upper y: of the whole file, asked for, last drawn.
  std::array<float, 4> QV_Full{}, QV_View{}, QV_Drawn{};
  // The zoom rectangle being dragged: its fixed and its moving corner, window pixels.
  bool Rubber_Band = false;
  int32_t Band_X0 = 0, Band_Y0 = 0, Band_X1 = 0, Band_Y1 = 0;
  void reset() { *this = QuickView_State{}; }
};
inline QuickView_State quickview;
inline const fio::Registered_State quickview_registration{"pelv_win_qvprf", fio::State_Scope::Program,
                                                          [] { quickview.reset(); }};

}  // namespace pelv
