// The mouse in the views of all profiles: in the contour map the cursor's x and pattern in
// the status bar, a rubber band that zooms into an x range and a range of slots, and the
// right button that shows everything again; in the 3-D views a held button turns and tilts
// the view one degree a move.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/murv_messages.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/root_window/pelv_win_root.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_main_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "runtime/errors.h"
#include "runtime/format.h"
#include "runtime/fstr.h"

namespace pelv {
namespace {

namespace gfx = kit::gfx;
namespace res = kit::res;

constexpr int32_t Yellow = rgb(255, 255, 0);
// Measured in x-axis units, not pixels; a drag whose x extent doesn't exceed it restores the full
// ranges instead of zooming.
constexpr float Min_Zoom_Width = 0.02f;

struct Units {
  float x = 0, y = 0;
};

// A window pixel in the units of the last contour map.
Units to_units(int32_t px, int32_t py) {
  const Graphics_State& s = graphics_state;
  const Contour_View_State& c = contour_view;
  // The size is a divisor below, hence the floor of 1 for a window with no extent.
  const auto [w, h] = res::window_drawing_size(0);
  const float fx = float(px) / float(std::max(1, w)), fy = 1.0f - float(py) / float(std::max(1, h));
  return {c.DrawnX1 + (fx - s.FrameLeft) / (s.FrameRight - s.FrameLeft) * (c.DrawnX2 - c.DrawnX1),
          c.DrawnY1 + (fy - s.FrameBottom) / (s.FrameTop - s.FrameBottom) * (c.DrawnY2 - c.DrawnY1)};
}

void status(int32_t part, const std::string& text) {
  if (root_window.window_open) res::status_bar_text(part, text);
}

// The rubber band anchor..(x, y) on the window in pixels, exclusive-or or normal.
void draw_band(int32_t x, int32_t y, bool xor_mode) {
  const Contour_View_State& c = contour_view;
  res::select_window(0);
  gfx::Graphics& g = res::graphics();
  const auto [w, h] = res::window_drawing_size(0);
  g.area(0, 0, 1, 1);
  // The units match window pixels with y running downwards, so mouse positions can be used
  // unconverted.
  g.units(0, double(h), double(w), 0);
  g.clip_off();
  if (xor_mode) g.mode(gfx::DrawMode::Xor);
  g.colour_rgb(Yellow);
  g.line_width(1);
  g.fill(gfx::FillKind::Outline);
  g.rectangle(c.AnchorX, c.AnchorY, x, y);
  // Later drawing must not inherit the exclusive-or mode.
  g.mode(gfx::DrawMode::Normal);
  res::update_window(0);
}

// Slots count from 1 but the vector from 0, so slot k is at index k - 1.
std::vector<float> slot_temperatures() {
  std::vector<float> t;
  for (int32_t k = 1; k <= profile_slots.nperfiles; ++k) t.push_back(profile_slots.Profiles(k).tsample);
  return t;
}

// The slot whose temperature is just below t (the first slot for a t at or below the lowest).
// A falling series is searched from its far end, so both directions give the same slots.
int32_t slot_below(const std::vector<float>& t, float value) {
  const int32_t n = int32_t(t.size());
  // The size test comes first because front() and back() are undefined on an empty vector.
  if (n < 2 || t.front() <= t.back()) return murv::locate_r(t, n, value);
  std::vector<float> rising(t.rbegin(), t.rend());
  // Position j in the reversed copy is slot n + 1 - j: with three slots, position 1 is slot 3.
  return n + 1 - murv::locate_r(rising, n, value);
}

// MouseZoomDraw is true only during the plot call, so a later draw from elsewhere isn't taken for
// a zoom.
void draw_contour(bool zoom) {
  const Graphics_State& s = graphics_state;
  contour_view.MouseZoomDraw = zoom;
  Plot_Graph2DContour(profile_slots.nperfiles, s.PlotXmin, s.PlotXmax, s.ContourYmin, s.ContourYmax);
  contour_view.MouseZoomDraw = false;
}

// Only sets the ranges; the caller must redraw afterwards.
void back_to_full() {
  Graphics_State& s = graphics_state;
  s.PlotXmin = s.LastXmin, s.PlotXmax = s.LastXmax;
  s.ContourYmin = contour_view.ContourFirstFull, s.ContourYmax = contour_view.ContourLastFull;
}

void show_error(const std::string& message) {
  murv::Show_Error_Box(fio::FStr<107>("ERROR: " + message).trim());
}

void contour_released(const kit::Message& m) {
  Graphics_State& s = graphics_state;
  Contour_View_State& c = contour_view;
  const int32_t n = profile_slots.nperfiles;
  c.ZoomDragging = 0;
  res::enable_messages(kit::MsgKind::MouseButUp, false);
  // The last exclusive-or band has to be erased at the old corner before that corner is
  // overwritten; the final band is then drawn in normal mode.
  draw_band(c.CornerX, c.CornerY, true);
  draw_band(m.x, m.y, false);
  c.CornerX = m.x, c.CornerY = m.y;
  const Units a = to_units(c.AnchorX, c.AnchorY), b = to_units(c.CornerX, c.CornerY);
  // A drag may run in either direction, so the two corners are put in order first.
  s.PlotXmin = std::min(a.x, b.x), s.PlotXmax = std::max(a.x, b.x);
  int32_t first = 0, last = 0;
  Contour_Drag_Slots(a.y, b.y, first, last);
  if (std::abs(a.x - b.x) > Min_Zoom_Width) {
    // The slots can lie outside 1..n when the drag leaves the frame, and the x range is likewise
    // held within the last full one.
    s.ContourYmin = std::max(first, 1);
    s.ContourYmax = std::min(last, n);
    s.PlotXmin = std::max(s.LastXmin, s.PlotXmin);
    s.PlotXmax = std::min(s.LastXmax, s.PlotXmax);
    bool error = false;
    std::string message;
    Check_Contour_Data(s.PlotXmin, s.PlotXmax, s.ContourYmin, s.ContourYmax, error, message);
    if (error) {
      show_error(message);
      // The rejected zoom range is already stored in the graphics state, so it must be replaced
      // before redrawing.
      back_to_full();
      draw_contour(false);
    } else {
      draw_contour(true);
    }
  } else {
    back_to_full();
    draw_contour(false);
  }
}

}  // namespace

// On a pattern axis the y values are rounded to slot numbers: 2.4 to 5.6 gives slots 2 to 6. That
// branch doesn't limit the result to existing slots, so the caller clips it. Otherwise y is looked
// up among the slot temperatures.
void Contour_Drag_Slots(float y1, float y2, int32_t& first, int32_t& last) {
  const float lo = std::min(y1, y2), hi = std::max(y1, y2);
  if (contour_view.ContourYTitle.trimmed().find("Patt") != std::string_view::npos) {
    first = int32_t(lo + 0.5f);
    last = int32_t(hi + 0.5f);
    return;
  }
  const std::vector<float> t = slot_temperatures();
  const int32_t ja = slot_below(t, lo), jb = slot_below(t, hi);
  // With falling temperatures the higher value has the lower slot number: for 300, 200, 100, a
  // drag from 120 to 250 finds slots 3 and 2, which become 2 to 3.
  first = std::min(ja, jb), last = std::max(ja, jb);
  if (first <= 1) first = 1;
  if (last <= 0) last = profile_slots.nperfiles;
}

void MouseMovement_graph2dcontour() {
  Graphics_State& s = graphics_state;
  Contour_View_State& c = contour_view;
  const kit::Message& m = main_loop.msg_record;
  const int32_t n = profile_slots.nperfiles;
  switch (m.kind) {
    case kit::MsgKind::MouseMove: {
      const Units u = to_units(m.x, m.y);
      if (u.x >= s.LastXmin && u.x <= s.LastXmax && u.y >= 1.0f && u.y <= float(n)) {
        status(3, " X= " + fio::trim(fio::line("(f12.4)", u.x)));
        status(4, " Pattern: " + fio::trim(fio::line("(i3)", int32_t(u.y + 0.5f))));
      } else {
        status(3, " ");
        status(4, " ");
      }
      if (c.ZoomDragging == 1) {
        // Erase at the stored corner, draw at the new one, then store it; the next move relies on
        // that corner to erase this band.
        draw_band(c.CornerX, c.CornerY, true);
        draw_band(m.x, m.y, true);
        c.CornerX = m.x, c.CornerY = m.y;
      }
      break;
    }
    case kit::MsgKind::MouseButDown:
      if (m.value1 == kit::mouse::button_left) {
        res::enable_messages(kit::MsgKind::MouseButUp, true);
        c.ZoomDragging = 1;
        c.AnchorX = c.CornerX = m.x;
        c.AnchorY = c.CornerY = m.y;
        // This first band of no size gives the first move something to erase, keeping the
        // exclusive-or draws paired.
        draw_band(m.x, m.y, true);
      } else if (m.value1 == kit::mouse::button_right) {
        if (Graphic_Mode() != "graph2dcontour")
          throw fio::ProgramStop("Fault : /pelv_graphics/MouseMovement_graph2dcontour/013");
        Calc_Contour_Limits();
        bool error = false;
        std::string message;
        // The full range is checked before it is stored, so on an error the current x range is
        // still there to plot with.
        Check_Contour_Data(s.FullXmin, s.FullXmax, 1, n, error, message);
        if (error) {
          show_error(message);
          contour_view.MouseZoomDraw = true;  // the slots shown are not kept as the full range
          Plot_Graph2DContour(n, s.PlotXmin, s.PlotXmax, 1, n);
          contour_view.MouseZoomDraw = false;
        } else {
          s.PlotXmin = s.FullXmin, s.PlotXmax = s.FullXmax;
          s.ContourYmin = 1, s.ContourYmax = n;
          draw_contour(false);
        }
      }
      break;
    case kit::MsgKind::MouseButUp:
      // A release counts only if a left press here began the drag.
      if (m.value1 == kit::mouse::button_left && c.ZoomDragging == 1) contour_released(m);
      break;
    default: break;
  }
}

void MouseMovement_graph3d() {
  Graphics_State& s = graphics_state;
  Contour_View_State& c = contour_view;
  const kit::Message& m = main_loop.msg_record;
  const auto [w, h] = res::window_drawing_size(0);
  // Graphics positions run upwards; window pixels downwards.
  const int32_t gx = m.x, gy = h - m.y;
  switch (m.kind) {
    case kit::MsgKind::MouseButDown:
      res::enable_messages(kit::MsgKind::MouseButUp, true);
      c.Turning = true;
      c.TurnX = gx, c.TurnY = gy;
      break;
    case kit::MsgKind::MouseButUp:
      res::enable_messages(kit::MsgKind::MouseButUp, false);
      c.Turning = false;
      break;
    case kit::MsgKind::MouseMove: {
      if (!c.Turning) break;
      // The step doesn't depend on the distance moved. Rotation stays within -180 to 180 and
      // elevation within 0 to 45.
      if (gx > c.TurnX && s.View3DRotation < 180) s.View3DRotation += 1;
      if (gx <= c.TurnX && s.View3DRotation > -180) s.View3DRotation -= 1;
      if (gy > c.TurnY && s.View3DElevation < 45) s.View3DElevation += 1;
      if (gy <= c.TurnY && s.View3DElevation > 0) s.View3DElevation -= 1;
      status(3, " Rotation : " + fio::trim(fio::line("(f8.2)", s.View3DRotation)));
      status(4, " Elevation : " + fio::trim(fio::line("(f8.2)", s.View3DElevation)));
      // The next move is compared with this position, not with where the button went down.
      c.TurnX = gx, c.TurnY = gy;
      const std::string mode = Graphic_Mode();
      if (mode == "graph3d")
        Plot_Graph3D(profile_slots.nperfiles, s.FullXmin, s.FullXmax, s.FullYmin, s.FullYmax, s.View3DRotation,
                     s.View3DElevation);
      else if (mode == "graph3dsurf")
        Plot_Graph3DSurf(s.View3DRotation, s.View3DElevation);
      break;
    }
    default: break;
  }
}

}  // namespace pelv
