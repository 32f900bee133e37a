// The detector viewer's window and loop: the child window with the numor panel in its side
// pane and the image pane beside it, the title page, the graph frames the drawings remember
// their areas in, the dispatch of every message of the program while the viewer runs, and
// the way back to the main window.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "murvlib/murv_messages.h"
#include "plot/detector2d/pelv_detector2d.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/io/pelv_io_files.h"
#include "plot/state/pelv_detector2d_state.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_main_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "runtime/runtime.h"

namespace pelv {
namespace {

namespace gfx = kit::gfx;
namespace res = kit::res;

constexpr int32_t Viewer_Width = 1000, Viewer_Height = 650;
constexpr int32_t Pane_Grey = rgb(192, 192, 192);
constexpr int32_t Blue = rgb(0, 0, 255);
constexpr int32_t Year_Combo = 1626, Numor_Field = 1620;
// The leading "----" counts towards Max_Years too, so the list can hold 99 years, 1973 to 2071.
constexpr int32_t First_Year = 1973, Max_Years = 100;

int32_t this_year() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  // localtime_r fills this local structure instead of a shared one, and tm_year counts from 1900.
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

// Works on the dialog selected at the time, so the caller selects the panel first.
void disable(std::span<const int32_t> controls) {
  for (const int32_t c : controls) res::put_state(c, kit::FieldState::Disabled);
}

// The numor panel as the viewer opens: the years, and everything but the instrument combo,
// the instrument-settings box and "Preferences" disabled.
void set_up_panel() {
  res::select_dialog(Numor_Panel);
  res::put_options(Year_Combo, Detector_Year_List(this_year()), 1);
  const std::array<int32_t, 2> search = {Numor_Field, Year_Combo};
  disable(search);
  disable(Panel_Search_Controls);
  disable(Numor_Info_Controls);
}

void select_image_pane() { res::select_window(detector_viewer.image_pane); }

// The image pane's graphics area as graph frame 1 keeps it, for the mouse's conversions.
void restore_image_frame() {
  const Graph_Frame f = Get_Graph_Frame(1);
  gfx::Graphics& g = res::graphics();
  // Frames keep their values as x1, x2, y1, y2, while area and units take x1, y1, x2, y2, hence
  // the indices 0, 2, 1, 3. Stored units of 0, 800, 0, 600 become units(0, 0, 800, 600).
  g.area(f.area[0], f.area[2], f.area[1], f.area[3]);
  g.units(f.units[0], f.units[2], f.units[1], f.units[3]);
}

// Expose (set_pg_area true: the stored presentation-graphics area comes back too) and resize
// of the image pane.
void redraw_image_pane(bool set_pg_area) {
  Detector_Viewer_State& v = detector_viewer;
  select_image_pane();
  // Until something has been plotted the pane has only the title page to show.
  if (!v.plot_shown) {
    Draw_Detector_Title_Page();
    return;
  }
  const Graph_Frame f = Get_Graph_Frame(1);
  if (v.display_mode == 0) {
    if (set_pg_area) {
      Graphics_State& s = graphics_state;
      // pg_area is ordered left, right, bottom, top, unlike saved_frame, which is left, bottom,
      // right, top.
      s.FrameLeft = f.pg_area[0], s.FrameRight = f.pg_area[1], s.FrameBottom = f.pg_area[2], s.FrameTop = f.pg_area[3];
    }
    // The image is redrawn with the limits stored in the frame, so the part of it that was shown
    // is kept.
    Draw_Detector_Image(f.pg_units[0], f.pg_units[1], f.pg_units[2], f.pg_units[3]);
  } else {
    // In the other display modes the values are worked out again before the chart that uses them
    // is drawn.
    Calc_Scan_Plot_Values();
    Draw_Scan_Plot();
    v.plot_shown = true;
  }
}

void resize_section_window() {
  Detector_Viewer_State& v = detector_viewer;
  res::select_window(v.section_window);
  Calc_Scan_Plot_Values();
  Draw_Scan_Plot();
  v.plot_shown = true;
  // The chart has changed the selected window and its coordinates. The image pane and its frame
  // are put back, or mouse positions would be converted with the chart's units.
  select_image_pane();
  restore_image_frame();
}

// The handle is taken by reference and ends as -1, the mark for no window, so a second call does
// nothing.
void close_child(int32_t& window, bool gl) {
  if (window > 0) {
    if (gl) res::close_gl_window(window);
    else res::close_drawing_window(window);
  }
  window = -1;
}

}  // namespace

std::vector<std::string> Detector_Year_List(int32_t current_year) {
  std::vector<std::string> years{"----"};
  // The loop ends at the current year or at a full list, whichever comes first; a year before 1973
  // leaves only "----".
  for (int32_t y = First_Year; y <= current_year && int32_t(years.size()) < Max_Years; ++y)
    years.push_back(fio::line("(i4)", y));
  return years;
}

void Set_Graph_Frame(int32_t frame, const Graph_Frame_Fields& fields) {
  Graph_Frame& f = detector_viewer.graph_frames(frame);
  if (fields.area) f.area = *fields.area;
  if (fields.units) f.units = *fields.units;
  if (fields.spare) f.spare = *fields.spare;
  if (fields.pg_area) f.pg_area = *fields.pg_area;
  if (fields.pg_units) f.pg_units = *fields.pg_units;
  if (fields.pg_z) f.pg_z = *fields.pg_z;
}

// Returns a copy, so a caller such as redraw_image_pane keeps its values even if drawing stores
// new ones in the frame.
Graph_Frame Get_Graph_Frame(int32_t frame) { return detector_viewer.graph_frames(frame); }

void Clear_Graph_Frame(int32_t frame) {
  const std::array<float, 4> pairs{0, 1, 0, 1};
  Set_Graph_Frame(frame, {pairs, pairs, pairs, pairs, std::array<float, 2>{0, 1}, std::array<float, 2>{0, 1}});
}

void Draw_Detector_Title_Page() {
  const Graphics_State& s = graphics_state;
  const Startup_Configuration& c = startup;
  gfx::Graphics& g = res::graphics();
  // Everything up to End_Window_Bitmap is drawn off-screen into a new bitmap, so this call has to
  // come before the area and units are set.
  Begin_Window_Bitmap(detector_viewer.image_pane);
  g.area(0, 0, 1, 1);
  g.units(0, 0, s.WinUnitsX, s.WinUnitsY);
  g.clip_off();
  g.clear(Pane_Grey);
  g.colour_rgb(Blue);
  g.font(101);
  g.justify(gfx::Justify::Centre);
  g.rotation(0);
  struct Line {
    std::string text;
    // y is a fraction of the window's height in user units: with WinUnitsY at 600, 0.6 puts the
    // line at 360.
    double y, width, height;
    int32_t style;
  };
  const Line lines[] = {
      {std::string(c.Program_Name.trimmed()), 0.6, 0.05, 0.07, 1},
      {"2D/3D Image Visualisation of 2D-detectors", 0.5, 0.02, 0.04, 3},
      {std::string(c.Program_Version.trimmed()) + "  " + std::string(c.Program_Date.trimmed()), 0.2, 0.015, 0.03, 1},
  };
  for (const Line& l : lines) {
    g.char_size(l.width, l.height);
    g.text(0.5 * double(s.WinUnitsX), l.y * double(s.WinUnitsY), l.text);
    // The style is set on the command that the text call has just appended to the drawing list, so
    // nothing may be drawn between the two.
    g.current().list.commands.back().font_style = l.style;
  }
  // Font and justification are set back so that later drawings do not inherit the title's
  // settings.
  g.font(0);
  g.justify(gfx::Justify::Left);
  End_Window_Bitmap(detector_viewer.image_pane);
}

void Detector2D_Open() {
  // The reset comes first; done later, it would wipe the handles and saved values stored below.
  detector_viewer.reset();
  Detector_Viewer_State& v = detector_viewer;
  Graphics_State& s = graphics_state;
  res::ChildWindow spec;
  spec.title = "Graphics in 2D";
  spec.width = Viewer_Width, spec.height = Viewer_Height;
  spec.pane_dialog = Numor_Panel;
  spec.pane_width = 400;
  spec.status_parts = {4500, 2500, 1500, 1500};
  // Viewer and image pane share one handle, so closing the viewer window ends both.
  v.viewer_window = v.image_pane = res::open_drawing_window(spec);
  v.panel_pane = Numor_Panel;
  // The main window's units and frame are kept here for Detector2D_Exit, because the viewer's
  // drawings overwrite them in graphics_state.
  v.saved_units_x = s.WinUnitsX, v.saved_units_y = s.WinUnitsY;
  v.saved_frame = {s.FrameLeft, s.FrameBottom, s.FrameRight, s.FrameTop};
  set_up_panel();

  // set_up_panel has left the panel selected, so the image pane must be selected before its
  // coordinates are set.
  select_image_pane();
  gfx::Graphics& g = res::graphics();
  g.area(0, 0, 1, 1);
  g.units(0, 0, s.WinUnitsX, s.WinUnitsY);
  Clear_Graph_Frame(1);
  Graph_Frame_Fields units;
  units.units = std::array<float, 4>{0, s.WinUnitsX, 0, s.WinUnitsY};
  // Only the units are given, so the other fields keep the (0, 1) pairs just written by
  // Clear_Graph_Frame.
  Set_Graph_Frame(1, units);
  v.plot_shown = false;
  v.display_mode = v.side_plot = v.intensity_scale = v.select_tool = 0;
  v.section_window = v.gl_window = -1;
  Draw_Detector_Title_Page();
  // The loop depends on these messages: field changes drive the panel, and mouse moves and
  // releases go to Detector_Mouse_Event.
  res::enable_messages(kit::MsgKind::FieldChanged, true);
  res::enable_messages(kit::MsgKind::MouseMove, true);
  res::enable_messages(kit::MsgKind::MouseButUp, true);
}

// False is returned only after Detector2D_Exit has run; closing the section or the 3-D window
// leaves the loop running.
bool Detector2D_Dispatch() {
  Detector_Viewer_State& v = detector_viewer;
  const kit::Message& m = main_loop.msg_record;
  switch (m.kind) {
    case kit::MsgKind::MenuSelect: Detector_Menu_Command(); break;
    case kit::MsgKind::PushButton:
      if (m.win == Numor_Panel) Load_Detector_Numors();
      break;
    case kit::MsgKind::MouseMove:
    case kit::MsgKind::MouseButDown:
    case kit::MsgKind::MouseButUp: Detector_Mouse_Event(); break;
    case kit::MsgKind::Expose:
      // An expose restores the stored frame area before drawing; the resize below leaves the
      // present one in use.
      if (m.win == v.image_pane) redraw_image_pane(true);
      break;
    case kit::MsgKind::Resize:
      if (m.win == v.image_pane) redraw_image_pane(false);
      else if (m.win == v.section_window && v.section_window > 0) resize_section_window();
      break;
    case kit::MsgKind::CloseRequest:
      // The panel is part of the viewer window: a close request naming it closes the viewer.
      if (m.win == v.viewer_window || m.win == Numor_Panel) {
        Detector2D_Exit();
        return false;
      }
      // The test for a positive handle keeps a message from matching a child window that is closed
      // and therefore held as -1.
      if (m.win == v.section_window && v.section_window > 0) {
        close_child(v.section_window, false);
        select_image_pane();
      } else if (m.win == v.gl_window && v.gl_window > 0) {
        close_child(v.gl_window, true);
        select_image_pane();
      }
      break;
    case kit::MsgKind::FieldChanged: Detector_Field_Changed(); break;
    default: break;
  }
  return true;
}

void Detector2D_Exit() {
  Detector_Viewer_State& v = detector_viewer;
  // The child windows are closed before the viewer window they were opened from.
  close_child(v.section_window, false);
  close_child(v.gl_window, true);
  murv::Show_Info_Box(" Leaving 2D mode");
  // The window may already be gone by now, so it is closed only if it is still open.
  if (v.viewer_window > 0 && res::drawing_window_open(v.viewer_window)) res::close_drawing_window(v.viewer_window);
  v.viewer_window = v.image_pane = -1;
  // Both off-screen bitmaps are released and their handles set to 0, the value that
  // Begin_Window_Bitmap and End_Window_Bitmap read as no bitmap.
  for (int32_t* b : {&v.image_bitmap, &v.section_bitmap}) {
    if (*b != 0 && res::bitmap_exists(*b)) res::destroy_bitmap(*b);
    *b = 0;
  }
  res::enable_messages(kit::MsgKind::MouseButUp, false);
  res::enable_messages(kit::MsgKind::FieldChanged, false);
  res::select_window(0);
  Update_Recent_Files();
  Set_Mode_None();
  Graphics_State& s = graphics_state;
  // The values saved by Detector2D_Open come back before the empty screen is drawn, so that it
  // uses the main window's units and frame.
  s.WinUnitsX = v.saved_units_x, s.WinUnitsY = v.saved_units_y;
  s.FrameLeft = v.saved_frame[0], s.FrameBottom = v.saved_frame[1];
  s.FrameRight = v.saved_frame[2], s.FrameTop = v.saved_frame[3];
  Draw_Empty_Screen();
}

void Detector2D_Main() {
  Detector2D_Open();
  Detector2D_Loop();
}

void Detector2D_Loop() {
  Main_Loop_State& s = main_loop;
  for (;;) {
    const kit::Message m = res::wait_message();
    s.msg_type = m.kind;
    // The message is copied into main_loop first because Detector2D_Dispatch takes no argument and
    // reads it from there.
    s.msg_record = m;
    s.msg_window = m.win;
    if (!Detector2D_Dispatch()) break;
  }
}

// Any handle other than that of an open section window leads to the image pane's bitmap. The
// result is a reference so that Begin_Window_Bitmap can store a new handle through it.
int32_t& Window_Bitmap(int32_t window) {
  Detector_Viewer_State& v = detector_viewer;
  return window == v.section_window && window > 0 ? v.section_bitmap : v.image_bitmap;
}

void Begin_Window_Bitmap(int32_t window) {
  int32_t& bitmap = Window_Bitmap(window);
  const auto [w, h] = res::window_drawing_size(window);
  // The former bitmap is destroyed before its handle is overwritten; otherwise it could no longer
  // be released.
  if (bitmap != 0 && res::bitmap_exists(bitmap)) res::destroy_bitmap(bitmap);
  // A window without width or height still gets a bitmap of at least 1 by 1.
  bitmap = res::create_bitmap(std::max(1, w), std::max(1, h));
  res::select_bitmap(bitmap);
}

void End_Window_Bitmap(int32_t window) {
  const int32_t bitmap = Window_Bitmap(window);
  gfx::Graphics& g = res::graphics();
  // The area and its corners in user units are read while the bitmap is still the target. They are
  // applied again once the window is selected, so that positions in the window convert as they did
  // in the drawing.
  const gfx::Box area = g.area_box();
  const gfx::Pt lo = g.to_user({area.x1, area.y1}), hi = g.to_user({area.x2, area.y2});
  // The drawing list is copied before the window is selected, while the current target is still
  // the bitmap.
  Detector_Viewer_State& v = detector_viewer;
  (window == v.section_window && window > 0 ? v.section_drawing : v.image_drawing) = g.current().list;
  res::select_window(window);
  if (bitmap != 0 && res::bitmap_exists(bitmap)) res::put_bitmap(bitmap, window, 0, 0);
  g.area(area.x1, area.y1, area.x2, area.y2);
  g.units(lo.x, lo.y, hi.x, hi.y);
  res::update_window(window);
}

// current_numor counts from 1; 0 or a number beyond the list gives a null pointer, which callers
// must test. The pointer leads into the vector and is void once that is refilled or resized.
murv::SXTAL_Numor* Current_Detector_Numor() {
  Detector_Viewer_State& v = detector_viewer;
  if (v.current_numor < 1 || v.current_numor > int32_t(v.sxtal_numors.size())) return nullptr;
  return &v.sxtal_numors[std::size_t(v.current_numor - 1)];
}

}  // namespace pelv
