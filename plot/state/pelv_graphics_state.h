// The drawing state of the main window (graphics/pelv_graphics.h): the graphic mode, the view
// and the layout of the last plot, and the grid of the contour and 3-D views.
// Each record has reset() and one instance, registered with the runtime's state registry, so
// that fio::reset_states(fio::State_Scope::Program) puts it back.
#pragma once

#include <cstdint>
#include <vector>

#include "plot/state/pelv_prf_reader_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "runtime/fstr.h"
#include "runtime/state_registry.h"

namespace pelv {

struct Graphics_State {
  // The parts of a .prf profile the 2-D plot draws (the "Show" dialog sets them).
  bool ShowYcalc = true;
  bool ShowYdif = true;
  bool ShowRefl = true;
  // The main window's graphic mode, blank-padded: "none", "single", "multi", "graph2dcontour",
  // "graph3d", "graph3dsurf" or "calculation". Only the Set_Mode_* routines write it.
  fio::FStr<20> GraphicMode{"none"};
  // Sub-mode of "calculation": 0 no tool, 1 profile fitting, 2 peak detection, 3 background
  // points, 4 generated reflections. Kept across other modes; only Set_Mode_Calculation writes it.
  int32_t CalcMode = 0;
  // The mouse operation in progress (0 none, 1 to 5); every mode change puts it back to 0.
  int32_t MoveMode = 0;
  // The view in data units (zoom and drag change it) and the limits the last 2-D plot was
  // drawn with, which the mouse converts cursor positions with.
  float PlotXmin = 0, PlotXmax = 0, PlotYmin = 0, PlotYmax = 0;
  float LastXmin = 0, LastXmax = 0, LastYmin = 0, LastYmax = 0;
  // The ranges over all profiles, and the first and last pattern of the contour view.
  float FullXmin = 0, FullXmax = 0, FullYmin = 0, FullYmax = 0;
  int32_t ContourYmin = 0, ContourYmax = 0;
  // Layout of a .prf profile: the zone below the data, the level of zero of the difference
  // curve, the view's bottom, and the tick rows of each phase relative to DiffOffset.
  float DiffZone = 0, DiffOffset = 0, PRFYmin = 0, TickUnit = 0;
  int32_t PRFPhases = 0;
  One_Based<float, Max_Prf_Phases> ReflTickTop, ReflTickBottom;
  // Drawing units of the window and the plot frame as fractions of it.
  float WinUnitsX = 1200, WinUnitsY = 800;
  float FrameLeft = 0.15f, FrameBottom = 0.15f, FrameRight = 0.85f, FrameTop = 0.85f;
  // Viewing angles of the 3-D view and the surface, degrees.
  float View3DRotation = 0, View3DElevation = 22;
  // The main window's bitmap (a kit bitmap handle, 0 before the first full drawing).
  int32_t WinBitmap = 0;
  // A hard copy is being drawn: full drawings go to the selected hard-copy target instead of
  // the window bitmap, and nothing is put on the window.
  bool HardCopyActive = false;
  void reset() { *this = Graphics_State{}; }
};
inline Graphics_State graphics_state;
inline const fio::Registered_State graphics_state_registration{"pelv_graphics", fio::State_Scope::Program,
                                                               [] { graphics_state.reset(); }};

// The common grid of the contour map and the surface, rebuilt by every successful
// Check_Contour_Data: the x values of the patterns, their pattern numbers or sample
// temperatures, and the intensities, z(i, j) at GridZ[(i - 1) + (j - 1) * nx].
struct Contour_View_State {
  std::vector<float> GridX, GridY, GridZ;
  // "Pattern" or "Temperature": what GridY holds.
  fio::FStr<30> ContourYTitle{"Pattern"};
  // The units the last contour map was drawn with (x across, GridY up), which the mouse
  // converts cursor positions with.
  float DrawnX1 = 0, DrawnX2 = 1, DrawnY1 = 0, DrawnY2 = 1;
  // The slot range of the last contour map not drawn by a mouse zoom: what a click resets to.
  int32_t ContourFirstFull = 1, ContourLastFull = 1;
  bool MouseZoomDraw = false;  // the map being drawn is a zoom of the mouse
  // The mouse of the contour map: a zoom being dragged, its anchor and corner (pixels).
  int32_t ZoomDragging = 0;
  int32_t AnchorX = 0, AnchorY = 0, CornerX = 0, CornerY = 0;
  // The mouse of the 3-D views: turning from a press to a release, the last position (pixels).
  bool Turning = false;
  int32_t TurnX = 0, TurnY = 0;
  void reset() { *this = Contour_View_State{}; }
};
inline Contour_View_State contour_view;
inline const fio::Registered_State contour_view_registration{"pelv_contour_view", fio::State_Scope::Program,
                                                             [] { contour_view.reset(); }};

}  // namespace pelv
