// The mouse on the 2-D graph of the root window: the cursor read-out, the rubber-band zoom,
// clicks by graphic mode (the clipboard of the reflections under the cursor, the pattern
// pointed at, the calculation tools), the drag of the window, the band of an excluded region,
// and the scaling and offset of chosen profiles shown with the mouse and confirmed.
// Positions arrive in window pixels; the tools work in the window's graphics units
// (WinUnitsX by WinUnitsY, upwards) and in plot units of the axes last drawn.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/qt/backend.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/murv_messages.h"
#include "plot/detection/pelv_detection.h"
#include "plot/dialogs/pelv_dialogs.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/graphics/pelv_mousebehavior.h"
#include "plot/io/pelv_io_files.h"
#include "plot/root_window/pelv_win_root.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_hklgen_state.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_main_state.h"
#include "plot/state/pelv_preferences_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "runtime/errors.h"
#include "runtime/format.h"
#include "runtime/fstr.h"

namespace pelv {
namespace {

namespace gfx = kit::gfx;
namespace res = kit::res;
namespace box = kit::qt::box;
using kit::MsgKind;

// Black draws the fixed marker lines of a scaling; yellow draws the zoom and region bands, the
// arrows and the moving markers.
constexpr int32_t Yellow = rgb(255, 255, 0), Black = rgb(0, 0, 0);
constexpr float Min_Zoom_Width = 0.002f;   // a zoom narrower than this (plot x) is a click
constexpr float Pivot_Tolerance = 0.02f;   // the pivot click may move this much off its axis
constexpr int32_t Drag_Tool_Item = 40105, Default_Tool_Item = 40113, Excluded_Item = 40110;

// Holds a position in graphics units or in plot units, and the type does not say which. Convert
// with plot_of or graphics_at before comparing or mixing two of them.
struct Point {
  float x = 0, y = 0;
};

// The message's cursor in graphics units.
Point graphics_of(const kit::Message& m) {
  const Graphics_State& s = graphics_state;
  const auto [w, h] = res::window_drawing_size(0);
  // Pixels count downwards from the top, so y is turned over with h - m.y. In a window of 800 by
  // 600 pixels measured as 1000 by 750 units, pixel (400, 150) becomes (500, 562.5). The max keeps
  // a window without size from causing a division by zero.
  return {float(m.x) * s.WinUnitsX / float(std::max(1, w)), float(h - m.y) * s.WinUnitsY / float(std::max(1, h))};
}

// Graphics units to plot units of the axes last drawn, and back.
Point plot_of(Point g) {
  const Graphics_State& s = graphics_state;
  // First the fraction of the frame, then the same fraction of the axis range. With a frame from
  // 0.1 to 0.9 of 1000 units and an x axis from 10 to 50, x = 300 gives (0.3 - 0.1) / 0.8 = 0.25
  // and so 20. Nothing is clipped: a position outside the frame gives a value outside the axis
  // range, which is how callers notice it.
  const float fx = (g.x / s.WinUnitsX - s.FrameLeft) / (s.FrameRight - s.FrameLeft);
  const float fy = (g.y / s.WinUnitsY - s.FrameBottom) / (s.FrameTop - s.FrameBottom);
  return {s.LastXmin + fx * (s.LastXmax - s.LastXmin), s.LastYmin + fy * (s.LastYmax - s.LastYmin)};
}
Point graphics_at(Point p) {
  const Graphics_State& s = graphics_state;
  // Undoes plot_of: on the axis of its example, 20 gives 300 again. The last drawn ranges must not
  // be empty, since both are divisors.
  const float fx = (p.x - s.LastXmin) / (s.LastXmax - s.LastXmin);
  const float fy = (p.y - s.LastYmin) / (s.LastYmax - s.LastYmin);
  return {(s.FrameLeft + fx * (s.FrameRight - s.FrameLeft)) * s.WinUnitsX,
          (s.FrameBottom + fy * (s.FrameTop - s.FrameBottom)) * s.WinUnitsY};
}

// The edges count as inside. The test uses the axes on screen (Last...), not the window requested
// for the next drawing (Plot...).
bool inside_axes(Point p) {
  const Graphics_State& s = graphics_state;
  return p.x >= s.LastXmin && p.x <= s.LastXmax && p.y >= s.LastYmin && p.y <= s.LastYmax;
}

// Does nothing while the root window is not open, so the tools can report without testing for it.
void status(int32_t part, const std::string& text) {
  if (root_window.window_open) res::status_bar_text(part, text);
}

// The X and Y read-out of parts 3 and 4, blank outside the axes; whether p is inside.
bool read_out(Point p) {
  if (inside_axes(p)) {
    status(3, " X= " + fio::trim(fio::line("(f12.4)", p.x)));
    status(4, " Y= " + fio::trim(fio::line("(f12.1)", p.y)));
    return true;
  }
  status(3, " ");
  status(4, " ");
  return false;
}

// The graphics target of the window in graphics units, in exclusive-or or normal mode.
gfx::Graphics& window_graphics(bool xor_mode, int32_t colour) {
  const Graphics_State& s = graphics_state;
  res::select_window(0);
  gfx::Graphics& g = res::graphics();
  // The whole window becomes the drawing area in WinUnitsX by WinUnitsY units, the scale of
  // graphics_of, so mouse positions can be drawn without conversion.
  g.area(0, 0, 1, 1);
  g.units(0, 0, s.WinUnitsX, s.WinUnitsY);
  g.clip_off();
  // In exclusive-or mode a second drawing of the same shape restores the pixels under it. The
  // moving figures are erased that way, so they must be repeated with the same ends, colour, line
  // type and width.
  g.mode(xor_mode ? gfx::DrawMode::Xor : gfx::DrawMode::Normal);
  g.colour_rgb(colour);
  g.line_type(gfx::LineType::Solid);
  g.line_width(1);
  return g;
}
// Closes each drawing begun with window_graphics: without the return to normal mode and outline
// fill, whatever is drawn next on this target would inherit them.
void done_drawing(gfx::Graphics& g) {
  g.mode(gfx::DrawMode::Normal);
  g.fill(gfx::FillKind::Outline);
  res::update_window(0);
}

void draw_rectangle(float x1, float y1, float x2, float y2, bool xor_mode, gfx::FillKind fill) {
  gfx::Graphics& g = window_graphics(xor_mode, Yellow);
  g.fill(fill, fill == gfx::FillKind::Outline ? 0 : 3, fill == gfx::FillKind::Outline ? 0 : 1);
  g.rectangle(x1, y1, x2, y2);
  done_drawing(g);
}

// An arrow from a to b (nothing when they coincide), with its head at b.
void draw_arrow(Point a, Point b, int32_t colour = Yellow) {
  // Without this test len would be 0 and the direction 0 / 0. Erasing stays consistent, since
  // repeating the call with the same points also draws nothing.
  if (a.x == b.x && a.y == b.y) return;
  gfx::Graphics& g = window_graphics(true, colour);
  g.move_to(a.x, a.y);
  g.line_to(b.x, b.y);
  const float dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy), head = 12;
  const float ux = dx / len, uy = dy / len;
  // The head is two strokes from b, each going back 12 units and 0.4 * 12 = 4.8 units to one side.
  // For an arrow pointing right (ux = 1, uy = 0) they end at b.x - 12 and b.y plus or minus 4.8.
  for (const float side : {-1.0f, 1.0f}) {
    g.move_to(b.x, b.y);
    g.line_to(b.x - head * (ux - side * 0.4f * uy), b.y - head * (uy + side * 0.4f * ux));
  }
  done_drawing(g);
}

// The marker line of a scaling across the plot area: vertical at x (scaling X) or horizontal
// at y (scaling Y).
void draw_marker(float at, bool vertical, bool xor_mode, int32_t colour) {
  const Graphics_State& s = graphics_state;
  gfx::Graphics& g = window_graphics(xor_mode, colour);
  // The position is in graphics units, not in plot units, and the line spans the frame rather than
  // the whole window.
  if (vertical) {
    g.move_to(at, s.FrameBottom * s.WinUnitsY);
    g.line_to(at, s.FrameTop * s.WinUnitsY);
  } else {
    g.move_to(s.FrameLeft * s.WinUnitsX, at);
    g.line_to(s.FrameRight * s.WinUnitsX, at);
  }
  done_drawing(g);
}

bool button(const kit::Message& m, int32_t b) { return m.value1 == b; }

void zoom_press(Point g) {
  Root_Mouse_State& r = root_mouse;
  // Release messages are switched on for the length of the drag; zoom_release switches them off
  // again.
  res::enable_messages(MsgKind::MouseButUp, true);
  r.zoom_drag = 1;
  r.zoom_anchor_x = r.zoom_corner_x = g.x;
  r.zoom_anchor_y = r.zoom_corner_y = g.y;
  // This rectangle without size is what the first move erases. Each move starts by repeating the
  // last rectangle, so the sequence must begin with one already drawn.
  draw_rectangle(g.x, g.y, g.x, g.y, true, gfx::FillKind::Outline);
}

void full_view_press() {
  Graphics_State& s = graphics_state;
  if (Graphic_Mode() == "calculation") {
    // In a calculation mode the full y range gets a margin of 5 % at both ends: 0 to 1000 is shown
    // as -50 to 1050. In other modes the full view is left to Plot_ReMake.
    const float margin = 0.05f * (s.FullYmax - s.FullYmin);
    s.PlotXmin = s.FullXmin, s.PlotXmax = s.FullXmax;
    s.PlotYmin = s.FullYmin - margin, s.PlotYmax = s.FullYmax + margin;
    Refresh_Graph();
  } else {
    Plot_ReMake();
  }
}

void click(Point p) {
  Graphics_State& s = graphics_state;
  const std::string mode = Graphic_Mode();
  // The requested window is set to the axes on screen, so a redraw caused by a click keeps the
  // present view.
  s.PlotXmin = s.LastXmin, s.PlotXmax = s.LastXmax, s.PlotYmin = s.LastYmin, s.PlotYmax = s.LastYmax;
  if (mode == "single" || mode == "multi") {
    if (!plot_preferences.live_reflections) {
      // The stored bitmap is put back only while its handle is set and the bitmap still exists;
      // otherwise the window stays as it is.
      if (s.WinBitmap != 0 && res::bitmap_exists(s.WinBitmap)) res::put_bitmap(s.WinBitmap, 0, 0, 0);
    } else if (profile_slots.ProfilePRFloaded && s.ShowRefl) {
      std::array<int32_t, Max_Found_Reflections> numbers{};
      // prf_shown counts from 1 and the array from 0. All entries are copied, and
      // Show_Clipboard_Values reads no more than the count passed with them.
      for (int32_t i = 1; i <= Max_Found_Reflections; ++i) numbers[std::size_t(i - 1)] = hklgen.prf_shown(i);
      Show_Clipboard_Values(hklgen.prf_last_count, numbers);
    } else {
      plot_graph2d(profile_slots.nperfiles, s.PlotXmin, s.PlotXmax, s.PlotYmin, s.PlotYmax);
    }
    // In multi mode this follows whichever branch ran above. Slot 0 appears when no profile covers
    // the x of the click.
    if (mode == "multi") {
      int32_t slot = 0;
      Find_Pointed_Pattern(p.x, p.y, slot);
      // The words take 16 characters and the number 4, which just fills the 20.
      status(2, fio::FStr<20>("Pointed Pattern " + fio::line("(i4)", slot)).trim());
    }
  } else if (mode == "calculation" && root_mouse.cursor_inside) {
    // cursor_inside was set by the last mouse move, so a click outside the axes does not reach the
    // calculation tools.
    Calculation_Click(p.x, p.y);
  }
}

void zoom_release(Point g) {
  Graphics_State& s = graphics_state;
  Root_Mouse_State& r = root_mouse;
  r.zoom_drag = 0;
  res::enable_messages(MsgKind::MouseButUp, false);
  // The exclusive-or call erases the moving band at its last corner, and the normal one draws the
  // final band. The stored corner may change only after this, or the erasing would miss.
  draw_rectangle(r.zoom_anchor_x, r.zoom_anchor_y, r.zoom_corner_x, r.zoom_corner_y, true, gfx::FillKind::Outline);
  draw_rectangle(r.zoom_anchor_x, r.zoom_anchor_y, g.x, g.y, false, gfx::FillKind::Outline);
  r.zoom_corner_x = g.x, r.zoom_corner_y = g.y;
  const Point a = plot_of({r.zoom_anchor_x, r.zoom_anchor_y}), b = plot_of({r.zoom_corner_x, r.zoom_corner_y});
  // The width alone decides, however tall the band is. From 20 to 20.0015 is a click at the point
  // where the button went down; from 20 to 20.05 is a zoom.
  if (std::fabs(a.x - b.x) <= Min_Zoom_Width) {
    click(a);
    return;
  }
  // The minimum and maximum allow a band drawn from right to left or upwards.
  s.PlotXmin = std::min(a.x, b.x), s.PlotXmax = std::max(a.x, b.x);
  // A band with no height keeps the y window rather than drawing a window of zero height.
  if (a.y != b.y) s.PlotYmin = std::min(a.y, b.y), s.PlotYmax = std::max(a.y, b.y);
  else s.PlotYmin = s.LastYmin, s.PlotYmax = s.LastYmax;
  plot_graph2d(profile_slots.nperfiles, s.PlotXmin, s.PlotXmax, s.PlotYmin, s.PlotYmax);
  if (Graphic_Mode() == "calculation") Refresh_Graph();
}

// The offset and scaling tools may end in single or multi mode only. Any other mode breaks that
// rule and raises ProgramStop with the caller's text.
void redraw_or_stop(const char* fault) {
  const std::string mode = Graphic_Mode();
  if (mode != "single" && mode != "multi") throw fio::ProgramStop(fault);
  Refresh_Graph();
}

// The confirmation of a change with the chosen profiles' names; true on OK.
bool confirmed(std::string text, const std::vector<int32_t>& profiles) {
  // Entries count from 0 and slots from 1. The size test leaves out slots beyond the end of the
  // list, such as a profile added after the list was filled.
  for (int32_t k = 1; k <= profile_slots.nperfiles; ++k)
    if (std::size_t(k) <= profiles.size() && profiles[std::size_t(k - 1)] == 1)
      text += std::string(profile_slots.Profiles_Info(k).file_name.trimmed()) + "\r";
  // Cuts the text of the box to 500 characters; the change itself does not depend on this text.
  text = fio::FStr<500>(text).trim();
  res::message_box(box::ok_cancel, box::icon_question, 1, text, "Confirmation");
  return res::last_answer() == box::answer_ok;
}

// Uses the same test as confirmed(), so the profiles named in the box are the ones changed. Keep
// the two loops alike.
template <class Change>
void change_chosen(const std::vector<int32_t>& profiles, Change change) {
  for (int32_t k = 1; k <= profile_slots.nperfiles; ++k)
    if (std::size_t(k) <= profiles.size() && profiles[std::size_t(k - 1)] == 1)
      change(profile_slots.Profiles(k), profile_slots.Profiles_Info(k));
}

// Ends an offset or a scaling. pivot_set is not reset here, so scaling() clears it itself after
// each call.
void end_tool() {
  Root_Mouse_State& r = root_mouse;
  r.tool_drag = 0;
  graphics_state.MoveMode = 0;
  res::enable_messages(MsgKind::MouseButUp, false);
}

// The move of a tool of the family: the read-out, and whether the cursor is in the zone.
Point tool_move(const kit::Message& m, bool scaling, char axis) {
  Root_Mouse_State& r = root_mouse;
  const Point p = plot_of(graphics_of(m));
  // Stored because a press, and the release of a scaling, are judged by the zone of the last move
  // rather than by their own position.
  r.in_zone = read_out(p);
  if (scaling) {
    const std::string a(1, axis);
    if (r.in_zone)
      status(1, r.pivot_set ? "Select multiply factor to scaling " + a + "." : "Select pivot reference point to scaling " + a + ".");
    else
      status(1, "Warning, out of plotting zone.");
  }
  return p;
}

// std::clamp needs its lower limit not to exceed the upper one, an order that zoom_release keeps
// when it sets the Plot limits.
Point clamp_to_window(Point p) {
  const Graphics_State& s = graphics_state;
  return {std::clamp(p.x, s.PlotXmin, s.PlotXmax), std::clamp(p.y, s.PlotYmin, s.PlotYmax)};
}

// Whether a graphics position lies on 0 of the scaled axis, to within half a window pixel:
// the factor of a drag that starts there would be a division by (nearly) zero.
bool on_zero(float gx, float gy, bool along_x) {
  const Graphics_State& s = graphics_state;
  const auto [w, h] = res::window_drawing_size(0);
  const Point zero = graphics_at({0, 0});
  // Compared in graphics units, so the tolerance does not depend on the axis range: 1000 units
  // across 800 pixels give 0.625. The other coordinate plays no part.
  if (along_x) return std::fabs(gx - zero.x) <= 0.5f * s.WinUnitsX / float(std::max(1, w));
  return std::fabs(gy - zero.y) <= 0.5f * s.WinUnitsY / float(std::max(1, h));
}

// Scaling X (horizontal) or Y: one message of the tool.
void scaling(std::vector<int32_t>& profiles, bool along_x) {
  // The tool has two stages. While pivot_set is false, a press and a release mark the pivot; after
  // that, a second drag gives the factor from its start and its end. tool_drag is 1 between press
  // and release, and the right button leaves the tool at either stage.
  Root_Mouse_State& r = root_mouse;
  const kit::Message& m = main_loop.msg_record;
  const char axis = along_x ? 'X' : 'Y';
  const std::string a(1, axis);
  const Point g = graphics_of(m);
  // The coordinate on the scaled axis and on the other one.
  auto on = [&](Point q) { return along_x ? q.x : q.y; };
  switch (m.kind) {
    case MsgKind::MouseMove: {
      Point p = tool_move(m, true, axis);
      // A move draws nothing in the first stage or between drags; it only updates the read-out and
      // the prompt.
      if (r.tool_drag != 1 || !r.pivot_set) break;
      // Arrow and marker are erased by repeating them with the stored ends, so this must come
      // before those ends change below. The same two calls then draw them at the new place.
      draw_arrow({r.start_x, r.start_y}, {r.end_x, r.end_y});
      draw_marker(r.marker, along_x, true, Yellow);
      Point e = g;
      // Outside the axes the end is held at the nearest point of the plot window.
      if (!r.in_zone) {
        p = clamp_to_window(p);
        e = graphics_at(p);
      }
      // The end may not cross 0, so the factor can't become negative. For a start at 10 and a
      // cursor at -3, the end is held at 0.
      if (r.reference_positive && on(p) <= 0) {
        (along_x ? p.x : p.y) = 0;
        e = graphics_at(p);
        status(1, "Warning, " + a + " final value can't be lower that " + a + " ref selected.");
      } else if (!r.reference_positive && on(p) >= 0) {
        (along_x ? p.x : p.y) = 0;
        e = graphics_at(p);
        status(1, "Warning, " + a + " final value can't be upper that " + a + " ref selected.");
      }
      // The arrow stays parallel to the scaled axis: the other coordinate keeps its starting
      // value, and the marker follows the end.
      if (along_x) r.end_x = e.x, r.end_y = r.start_y, r.marker = r.end_x;
      else r.end_y = e.y, r.end_x = r.start_x, r.marker = r.end_y;
      draw_arrow({r.start_x, r.start_y}, {r.end_x, r.end_y});
      draw_marker(r.marker, along_x, true, Yellow);
      break;
    }
    case MsgKind::MouseButDown:
      // Forgetting the pivot makes the next use of the tool begin at the first stage again.
      if (button(m, kit::mouse::button_right)) {
        end_tool();
        r.pivot_set = false;
        status(1, " ");
      } else if (button(m, kit::mouse::button_left) && r.in_zone) {
        // The end begins at the start, so the first move has no arrow to erase, and draw_arrow
        // draws none for equal points.
        r.start_x = r.end_x = g.x, r.start_y = r.end_y = g.y;
        res::enable_messages(MsgKind::MouseButUp, true);
        r.tool_drag = 1;
        if (!r.pivot_set) {
          status(1, "Select multiply factor to scaling " + a + ".");
        } else {
          r.marker = along_x ? g.x : g.y;
          // Remembers on which side of 0 the drag starts; moves keep the end on that side. A start
          // at 0 counts as positive here and is refused at the release.
          r.reference_positive = on(plot_of(g)) >= 0;
          // The black line stays as the mark of the start. The yellow one over it is the first
          // moving marker, which the next move erases.
          draw_marker(r.marker, along_x, false, Black);
          draw_marker(r.marker, along_x, true, Yellow);
        }
      }
      break;
    case MsgKind::MouseButUp: {
      // A release outside the axes is ignored and tool_drag stays 1, so the drag goes on when the
      // cursor comes back.
      if (!button(m, kit::mouse::button_left) || !r.in_zone || r.tool_drag != 1) break;
      r.tool_drag = 0;
      const std::string refused = "Error selecting " + a + " ref. Try again!";
      if (!r.pivot_set) {
        // The press of the second stage switches the release messages on again.
        res::enable_messages(MsgKind::MouseButUp, false);
        r.end_x = g.x, r.end_y = g.y;
        const Point ps = plot_of({r.start_x, r.start_y}), pe = plot_of({r.end_x, r.end_y});
        // Compares press and release across the scaled axis, in plot units: for a scaling of X, y
        // values of 100 and 100.01 are accepted, while 100 and 100.05 are refused and the first
        // stage is repeated.
        const float off = along_x ? std::fabs(ps.y - pe.y) : std::fabs(ps.x - pe.x);
        if (off <= Pivot_Tolerance) {
          draw_marker(along_x ? r.end_x : r.end_y, along_x, false, Black);
          r.pivot_set = true;
        } else {
          murv::Show_Error_Box(refused);
        }
        break;
      }
      // The factor is end over start of this second drag: from 10 to 12 it is 1.2, and a point at
      // 20 moves to 24. The press of this drag has replaced the start stored in the first stage.
      const float from = on(plot_of({r.start_x, r.start_y})), to = on(plot_of({r.end_x, r.end_y}));
      if (on_zero(r.start_x, r.start_y, along_x)) {
        // The factor of a drag from 0 is undefined: refused like a bad pivot, back to stage 1.
        res::enable_messages(MsgKind::MouseButUp, false);
        r.pivot_set = false;
        murv::Show_Error_Box(refused);
        break;
      }
      // The tool ends before the question is put, so answering Cancel ends it as well, and a new
      // attempt starts from the menu.
      end_tool();
      r.pivot_set = false;
      status(1, " ");
      // An end held at 0 by the sign rule gives the factor 0, not a rounding of either sign.
      const float f = on_zero(r.end_x, r.end_y, along_x) ? 0.0f : to / from;
      const std::string equation =
          fio::trim(a + "' = " + fio::FStr<50>(fio::line("(f12.4)", f)).trim() + a + " ") + fio::line("(f12.4)", 0.0f);
      const std::string text = "The following profiles will be scaling at " + a + " according\rto following equation: " +
                               equation + "\r";
      if (confirmed(text, profiles)) {
        change_chosen(profiles, [&](murv::Diffraction_Pattern& p, Profile_Info& info) {
          if (along_x) {
            for (int32_t i = 1; i <= p.npts; ++i) p.x(i) *= f;
            p.xmin *= f, p.xmax *= f;
            // Excluded regions are ranges of x, so they are scaled with the points and limits
            // here, while a scaling of Y leaves them alone. As the factor is not negative, each
            // minimum stays at or below its maximum.
            for (int32_t j = 1; j <= info.nexcl; ++j) info.excl_min(j) *= f, info.excl_max(j) *= f;
          } else {
            for (int32_t i = 1; i <= p.npts; ++i) p.y(i) *= f;
            p.ymin *= f, p.ymax *= f;
          }
        });
      }
      // Runs after a cancel too, so that the graph is drawn anew without the markers.
      redraw_or_stop("Fault /pelv_win_root/MouseMovement_OffsetAlign/029 mode invalid for this subroutine");
      break;
    }
    default: break;
  }
}

}  // namespace

// Finds the profile whose y lies nearest to the given one, taking for each profile the data point
// that locate_r returns for x, without interpolation. Distance along x does not count, a tie goes
// to the lower slot, and slot is 0 when no profile covers x.
void Find_Pointed_Pattern(float x, float y, int32_t& slot) {
  slot = 0;
  float best = 1e30f;
  for (int32_t k = 1; k <= profile_slots.nperfiles; ++k) {
    const murv::Diffraction_Pattern& p = profile_slots.Profiles(k);
    // The test for points must come before the address of p.x(1) is taken below.
    if (x < p.xmin || x > p.xmax || p.npts < 1) continue;
    const int32_t j = murv::locate_r(std::span<const float>(&p.x(1), std::size_t(p.npts)), p.npts, x);
    if (j <= 0) continue;
    const float d = std::fabs(p.y(j) - y);
    if (d < best) slot = k, best = d;
  }
}

void Show_Clipboard_Values(int32_t count, const std::array<int32_t, Max_Found_Reflections>& numbers) {
  if (count < 1) return;
  // A blank setting falls back to a carriage return and a line feed.
  const std::string eol = startup.Line_End.trimmed().empty() ? std::string("\r\n") : std::string(startup.Line_End.str());
  // The dialog is loaded at the first use; while Clipboard_Shown stays true, later calls add to
  // the same one.
  if (!startup.Clipboard_Shown) {
    startup.Clipboard_Shown = true;
    res::load_dialog(Clipboard_Dialog);
    res::show_dialog(res::Show::Modeless);
  }
  res::select_dialog(Clipboard_Dialog);
  // Read before the field is overwritten, because the new block goes above the former text. With
  // the field cut at 10000 characters, the oldest text at the end is lost first.
  const std::string former = fio::FStr<10000>(res::get_text(Clipboard_Field)).trim();
  std::string block;
  // The positions come from the profile in slot ProfilePRFactive, so one must be loaded; click()
  // tests ProfilePRFloaded before calling.
  const Profile_Info& info = profile_slots.Profiles_Info(profile_slots.ProfilePRFactive);
  for (int32_t i = 1; i <= std::min(count, Max_Found_Reflections); ++i) {
    const int32_t r = numbers[std::size_t(i - 1)];
    // Each row is put in front of the block, so the highest number stands first: a count of 3
    // reads 3, 2, 1.
    block = fio::trim(fio::line("(i4)", i)) + ") " + fio::line("(f10.4)", info.ref_pos(r)) +
            std::string(info.ref_label(r).trimmed()) + eol + block;
  }
  block = fio::FStr<2000>(block).trim();
  res::put_text(Clipboard_Field, fio::FStr<10000>(block + "---------" + eol + former).trim());
}

// The left button makes a zoom or a click, which zoom_release tells apart by the width of the
// band; the right button returns to the full view. What must last from one message to the next is
// kept in root_mouse.
void MouseMovement_Dispatch() {
  Root_Mouse_State& r = root_mouse;
  const kit::Message& m = main_loop.msg_record;
  const Point g = graphics_of(m);
  switch (m.kind) {
    case MsgKind::MouseButDown:
      if (button(m, kit::mouse::button_left)) zoom_press(g);
      else if (button(m, kit::mouse::button_right)) full_view_press();
      break;
    case MsgKind::MouseMove: {
      const Point p = plot_of(g);
      // Kept for click(), which runs at the release and drops a calculation click made outside the
      // axes.
      r.cursor_inside = read_out(p);
      // The reflections under the cursor are looked up only while no zoom band is being drawn.
      if (r.zoom_drag == 0) {
        if (plot_preferences.live_reflections && profile_slots.ProfilePRFloaded && graphics_state.ShowRefl)
          Show_PRF_Refl(p.x, p.y);
        if (hklgen.hklgen_open && hklgen.hklgen_nref >= 1) Show_HKLGen_Refl(p.x, p.y);
      } else {
        // The first rectangle erases the band at the stored corner and the second draws it at the
        // cursor; the corner is stored afterwards for the next move.
        draw_rectangle(r.zoom_anchor_x, r.zoom_anchor_y, r.zoom_corner_x, r.zoom_corner_y, true,
                       gfx::FillKind::Outline);
        draw_rectangle(r.zoom_anchor_x, r.zoom_anchor_y, g.x, g.y, true, gfx::FillKind::Outline);
        r.zoom_corner_x = g.x, r.zoom_corner_y = g.y;
      }
      break;
    }
    case MsgKind::MouseButUp:
      if (button(m, kit::mouse::button_left) && r.zoom_drag == 1) zoom_release(g);
      break;
    default: break;
  }
}

void MouseMovement_DragPlot() {
  Graphics_State& s = graphics_state;
  Root_Mouse_State& r = root_mouse;
  const kit::Message& m = main_loop.msg_record;
  const Point p = plot_of(graphics_of(m));
  // Uses the Plot limits, which the drag itself shifts, and leaves out the edges, unlike
  // inside_axes.
  const bool inside = p.x > s.PlotXmin && p.x < s.PlotXmax && p.y > s.PlotYmin && p.y < s.PlotYmax;
  switch (m.kind) {
    case MsgKind::MouseButDown:
      if (button(m, kit::mouse::button_left) && inside) {
        res::enable_messages(MsgKind::MouseButUp, true);
        r.dragging = true;
        r.drag_last_x = p.x, r.drag_last_y = p.y;
      } else if (button(m, kit::mouse::button_right)) {
        s.MoveMode = 0;
        res::set_cursor(0, kit::res::CursorShape::Arrow);
        // The two tool-bar buttons exist once their tool bar has been shown.
        if (root_window.window_open && root_window.ViewToolbarKnown) {
          // Leaving the tool disables the default-tool button and offers the drag tool again, in
          // step with MoveMode 0.
          res::menu_enable(Default_Tool_Item, false);
          res::menu_enable(Drag_Tool_Item, true);
        }
      }
      break;
    case MsgKind::MouseButUp:
      // The release of any button ends the drag, but the tool stays active until the right button
      // is pressed.
      res::enable_messages(MsgKind::MouseButUp, false);
      r.dragging = false;
      break;
    case MsgKind::MouseMove:
      if (inside && r.dragging) {
        // The window moves against the cursor by half its path. From 20 to 22, dx is 0.5 * (20 -
        // 22) = -1, so limits of 10 and 50 become 9 and 49 and the curve follows the cursor.
        const float dx = 0.5f * (r.drag_last_x - p.x), dy = 0.5f * (r.drag_last_y - p.y);
        s.PlotXmin += dx, s.PlotXmax += dx;
        s.PlotYmin += dy, s.PlotYmax += dy;
        const std::string mode = Graphic_Mode();
        if (mode != "single" && mode != "multi")
          throw fio::ProgramStop("Fault /pelv_win_root/MouseMovement_DragPlot/026 operation not permited");
        Refresh_Graph();
      }
      // Updated on each move, outside the window too, so a cursor that comes back in does not make
      // the plot jump.
      r.drag_last_x = p.x, r.drag_last_y = p.y;
      break;
    default: break;
  }
}

void MouseMovement_SelExclReg() {
  Graphics_State& s = graphics_state;
  Root_Mouse_State& r = root_mouse;
  const kit::Message& m = main_loop.msg_record;
  const Point g = graphics_of(m);
  const float left = s.FrameLeft * s.WinUnitsX, right = s.FrameRight * s.WinUnitsX;
  const float bottom = s.FrameBottom * s.WinUnitsY, top = s.FrameTop * s.WinUnitsY;
  // Gives an end of the band in graphics units. On axes from 10 to 50, a cursor at 4 is held at 10
  // and one at 60 at 50, while a negative x is taken as 0 by the first test.
  auto edge = [&]() {
    const Point p = plot_of(g);
    float e = g.x;
    if (p.x < 0) {
      const Point at0 = graphics_at({0, p.y});
      e = at0.x, r.band_height = at0.y;
    } else if (p.x < s.LastXmin) {
      e = left;
    }
    if (p.x > s.LastXmax) e = right;
    return e;
  };
  // Hatches the band over the full height of the frame in exclusive-or mode, so a second call with
  // unchanged ends erases it.
  auto band = [&]() { draw_rectangle(r.band_start, bottom, r.band_end, top, true, gfx::FillKind::Hatched); };
  // Used for the right button and for a finished selection alike: it enables the menu row that
  // option_commands disabled at the start.
  auto leave = [&]() {
    r.selecting = 0;
    if (root_window.window_open) res::menu_enable(Excluded_Item, true);
    res::enable_messages(MsgKind::MouseButUp, false);
    s.MoveMode = 0;
  };
  switch (m.kind) {
    case MsgKind::MouseButDown:
      if (button(m, kit::mouse::button_left)) {
        res::enable_messages(MsgKind::MouseButUp, true);
        r.selecting = 1;
        r.band_height = g.y;
        // Both ends start together, so the first band has no width; drawing it gives the next move
        // something to erase.
        r.band_start = r.band_end = edge();
        band();
      } else if (button(m, kit::mouse::button_right)) {
        leave();
      }
      break;
    case MsgKind::MouseMove:
      read_out(plot_of(g));
      if (r.selecting == 1) {
        // Erase, move the end, draw again: the stored end must not change before the first call.
        band();
        r.band_end = edge();
        band();
      }
      break;
    case MsgKind::MouseButUp: {
      if (!button(m, kit::mouse::button_left) || r.selecting != 1) break;
      // One selection ends the tool. The ends of the band remain in root_mouse and are read on the
      // next step.
      leave();
      // band_height only supplies the y that plot_of needs; just the x of each result is used.
      const float x1 = plot_of({r.band_start, r.band_height}).x, x2 = plot_of({r.band_end, r.band_height}).x;
      // A single profile gets the region without a question. Otherwise Insert_Excluded_Region
      // receives the two ends, and a cancel there is not shown as an error.
      if (profile_slots.nperfiles == 1) {
        Profile_Info& info = profile_slots.Profiles_Info(1);
        // Tested before the count goes up, so the new index can't pass Max_Excluded_Regions.
        if (info.nexcl >= Max_Excluded_Regions) {
          murv::Show_Error_Box("Profile No " + std::string(info.file_name.trimmed()) + "has too much number of Excluded Regions");
        } else {
          ++info.nexcl;
          // Ordered, because the band may be drawn from right to left: 30 to 25 is stored as 25 to
          // 30.
          info.excl_min(info.nexcl) = std::min(x1, x2);
          info.excl_max(info.nexcl) = std::max(x1, x2);
        }
      } else {
        bool error = false;
        std::string message;
        Insert_Excluded_Region(x1, x2, error, message);
        if (error && fio::trim(message) != "Cancelled") murv::Show_Error_Box(message);
      }
      const std::string mode = Graphic_Mode();
      if (mode != "single" && mode != "multi")
        throw fio::ProgramStop("Fault /pelv_win_root/MouseMovement_SelExclReg/028 mode invalid for this subroutine");
      // With this preference set the plot is rebuilt rather than refreshed, as for a region
      // inserted from the menu.
      if (plot_preferences.ignore_excluded_at_sides) Plot_ReMake();
      else Refresh_Graph();
      break;
    }
    default: break;
  }
}

// A single drag gives the shift along both axes, so there is no pivot stage. The moves hold the
// end inside the plot window, and a release outside the axes is therefore accepted, unlike in
// scaling().
void MouseMovement_OffsetAlign(std::vector<int32_t>& profiles) {
  Root_Mouse_State& r = root_mouse;
  const kit::Message& m = main_loop.msg_record;
  const Point g = graphics_of(m);
  switch (m.kind) {
    case MsgKind::MouseMove: {
      const Point p = tool_move(m, false, 'X');
      if (r.tool_drag != 1) break;
      // Erases the arrow at its stored ends before the end moves.
      draw_arrow({r.start_x, r.start_y}, {r.end_x, r.end_y});
      Point e = g;
      if (!r.in_zone) e = graphics_at(clamp_to_window(p));
      r.end_x = e.x, r.end_y = e.y;
      draw_arrow({r.start_x, r.start_y}, {r.end_x, r.end_y});
      break;
    }
    case MsgKind::MouseButDown:
      if (button(m, kit::mouse::button_right)) {
        end_tool();
      } else if (button(m, kit::mouse::button_left) && r.in_zone) {
        res::enable_messages(MsgKind::MouseButUp, true);
        r.tool_drag = 1;
        r.start_x = r.end_x = g.x, r.start_y = r.end_y = g.y;
      }
      break;
    case MsgKind::MouseButUp: {
      if (!button(m, kit::mouse::button_left) || r.tool_drag != 1) break;
      end_tool();
      const Point a = plot_of({r.start_x, r.start_y}), b = plot_of({r.end_x, r.end_y});
      // A drag from (20, 100) to (20.5, 150) gives 0.5 and 50, which are added to the points of
      // the chosen profiles.
      const float dx = b.x - a.x, dy = b.y - a.y;
      const std::string text = "The following profiles will be shift to\rthe relative position: " +
                               fio::FStr<30>(fio::line("(f8.3)", dx)).trim() + " , " +
                               fio::FStr<30>(fio::line("(f8.1)", dy)).trim() + "\r";
      if (confirmed(text, profiles)) {
        change_chosen(profiles, [&](murv::Diffraction_Pattern& p, Profile_Info& info) {
          for (int32_t i = 1; i <= p.npts; ++i) p.x(i) += dx, p.y(i) += dy;
          p.xmin += dx, p.xmax += dx, p.ymin += dy, p.ymax += dy;
          // The excluded regions follow the shift along x, so they keep covering the same points.
          for (int32_t j = 1; j <= info.nexcl; ++j) info.excl_min(j) += dx, info.excl_max(j) += dx;
        });
      }
      redraw_or_stop("Fault /pelv_win_root/MouseMovement_OffsetAlign/029 mode invalid for this subroutine");
      break;
    }
    default: break;
  }
}

// The list holds 1 for each slot to change, at index slot - 1; it is read at the release, for the
// question and for the change.
void MouseMovement_ScalingY(std::vector<int32_t>& profiles) { scaling(profiles, false); }
void MouseMovement_ScalingX(std::vector<int32_t>& profiles) { scaling(profiles, true); }

}  // namespace pelv
