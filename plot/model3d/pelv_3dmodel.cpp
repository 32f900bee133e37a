// The 3-D model view: the surface of the profile grid with its axes and labels, the observer
// and the light from their angles, and the child window's loop (menu, mouse, spin timer).
#include "plot/model3d/pelv_3dmodel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "plot/calculations/pelv_calculations.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/io/pelv_io_files.h"
#include "plot/state/pelv_3dmodel_state.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_xspace_state.h"
#include "runtime/format.h"
#include "runtime/fstr.h"

namespace pelv {
namespace {

namespace res = kit::res;
namespace m3d = kit::m3d;
using kit::MsgKind;

constexpr float Degree = 0.017453292f;
constexpr int32_t Grey_192 = 192 + 256 * 192 + 65536 * 192;
constexpr int32_t Render_First = 40050;  // 40050 .. 40055: render methods 0 .. 5

struct Grid_Size {
  int32_t nx = 0, ny = 0;
};
// The grid is shared with the contour views. GridZ holds ny rows of nx heights, so the point in
// column i and row j, both from zero, is GridZ[j * nx + i].
Grid_Size grid_size() {
  const Contour_View_State& c = contour_view;
  return {int32_t(c.GridX.size()), int32_t(c.GridY.size())};
}

// Angles in degrees become x, y, z with y upwards and the rotation measured from +z towards +x. At
// distance 10, rotation 0 and elevation 0 give (0, 0, 10), rotation 90 gives (10, 0, 0), and
// elevation 90 gives (0, 10, 0) whatever the rotation. The observer and the light both use it.
std::array<float, 3> position(float elev, float rot, float dist) {
  const float e = elev * Degree, r = rot * Degree;
  return {dist * std::cos(e) * std::sin(r), dist * std::sin(e), dist * std::cos(e) * std::cos(r)};
}

// A number with one decimal, left-aligned.
std::string label_number(float v) { return fio::trim(fio::adjustl(fio::line("(f15.1)", v))); }

m3d::Text3D text(const std::string& s, m3d::Vec3 origin, m3d::Vec3 direction, bool title,
                 kit::gfx::Justify justify = kit::gfx::Justify::Left) {
  m3d::Text3D t;
  t.justify = justify;
  t.text = s;
  t.origin = origin;
  t.direction = direction;
  t.width = title ? 0.08 : 0.05;
  t.height = title ? 0.15 : 0.12;
  t.depth = title ? 0.1 : 0.08;
  t.material = 6;
  return t;
}

// The arrows along X (in front of the surface) and along Z (beside it) with their numbers and
// the two axis titles, at the surface's lowest height.
void add_axes(m3d::Model& model, double sx, double sz, double y_low) {
  const Contour_View_State& c = contour_view;
  const auto [nx, ny] = grid_size();
  const double zf = 0.55 * sz, xs = -0.55 * sx;
  model.add_solid(m3d::arrow({-sx / 2.0, y_low, zf}, {sx / 2.0 + 0.3, y_low, zf}, 0.01, 0.04, 0.08, 6));
  model.add_solid(m3d::arrow({xs, y_low, -sz / 2.0}, {xs, y_low, sz / 2.0 + 0.3}, 0.01, 0.04, 0.08, 6));
  const float x0 = c.GridX.front(), x1 = c.GridX.back();
  for (int32_t k = 0; k <= 4; ++k) {
    const float f = float(k) / 4;
    model.add_text(text(label_number(x0 + f * (x1 - x0)), {-sx / 2 + double(f) * sx, y_low, zf + 0.1}, {1, 0, 0}, false));
  }
  // Row numbers count from one. More than four rows add the quarter points, so 20 rows are
  // labelled at 1, 5, 10, 15 and 20; with four or fewer only the first and last are.
  std::vector<int32_t> rows{1, ny};
  if (ny > 4) rows.insert(rows.begin() + 1, {ny / 4, ny / 2, 3 * ny / 4});
  const double dz = sz / double(ny - 1);
  for (const int32_t j : rows)
    model.add_text(text(label_number(c.GridY[std::size_t(j - 1)]), {xs - 0.1, y_low, -sz / 2 + (j - 1) * dz},
                        {1, 0, 0}, false, kit::gfx::Justify::Right));
  model.add_text(text(fio::trim(xspace.XAxisTitle), {0, y_low, zf + 0.35}, {1, 0, 0}, true, kit::gfx::Justify::Centre));
  model.add_text(text(c.ContourYTitle.trim(), {xs - 0.6, y_low, 0}, {0, 0, -1}, true));
}

void tick_render(int32_t method) {
  for (int32_t m = 0; m <= 5; ++m) res::command_check(model3d.model_window, Render_First + m, m == method);
}

void redraw() { Draw_Model3D(); }

// A cancelled choice leaves the colour and the picture alone. The model is rebuilt because the
// surface colour enters it as material 1 in Build_Model3D; the edge colour is also set again on
// each draw.
void choose(int32_t& colour) {
  int32_t c = colour;
  if (!res::choose_colour(c)) return;
  colour = c;
  Build_Model3D();
  redraw();
}

// The step is the number of degrees added to the rotation at each tick. The speed entries pass a
// positive step, so a reversed direction is not kept when a speed is chosen again.
void spin(float step) {
  model3d.spin_step = step;
  res::enable_messages(MsgKind::TimerExpired, true);
  res::start_timer(Spin_Timer, 30, true);
}

void web_site() {
  const Startup_Configuration& c = startup;
  kit::os::CommandFlags flags;
  res::run_command({c.Browser_Prog.trim(), c.Home_Page_Address.trim()}, flags);
}

void command(int32_t id) {
  Model3D_State& s = model3d;
  if (id >= Render_First && id <= Render_First + 5) {
    s.render_method = id - Render_First;
    tick_render(s.render_method);
    redraw();
    return;
  }
  switch (id) {
    case 40032: Model3D_Save_Graphic(); break;
    case 40039: Model3D_Print(); break;
    case 40046: Model3D_Light_Control(); break;
    case 40047: Model3D_Obs_Control(); break;
    case 40062: Model3D_Scaling(); break;
    case 40061:
      // Smoothing works on the grid itself, so choosing it again smooths further. The vertices are
      // copies of the heights and must be rebuilt before the redraw.
      Smooth_Model_Grid();
      Build_Model3D();
      redraw();
      break;
    case 40063: choose(s.model_colour); break;
    case 40048: choose(s.edge_colour); break;
    case 40040: spin(5); break;
    case 40060: spin(2); break;
    case 40071: spin(1); break;
    // The two direction entries set only the sign of the step: they start no timer, and a running
    // spin takes the new sign at its next tick.
    case 40073: s.spin_step = std::fabs(s.spin_step); break;
    case 40074: s.spin_step = -std::fabs(s.spin_step); break;
    case 40059: res::stop_timer(Spin_Timer); break;
    case 40078: Model3D_Info(); break;
    case 40066: Model3D_About(); break;
    case 40065: web_site(); break;
    default: break;
  }
}

// A pointer position in the window's units (x across, y up).
std::pair<float, float> units(int32_t x, int32_t y) {
  const auto [w, h] = res::gl_window_size(model3d.model_window);
  // Pixels count down from the top, units up from the bottom: in an 800 by 600 window pixel (400,
  // 150) becomes (600, 600). The floor of 1 keeps a window of zero size from dividing by zero.
  return {float(x) * Model_Units_X / float(std::max(1, w)), Model_Units_Y - float(y) * Model_Units_Y / float(std::max(1, h))};
}

void mouse(const kit::Message& m) {
  Model3D_State& s = model3d;
  if (m.kind == MsgKind::MouseButDown && m.value1 == kit::mouse::button_left) {
    std::tie(s.drag_x, s.drag_y) = units(m.x, m.y);
    s.dragging = true;
    res::enable_messages(MsgKind::MouseMove, true);
  } else if (m.kind == MsgKind::MouseButUp) {
    s.dragging = false;
    res::enable_messages(MsgKind::MouseMove, false);
  } else if (m.kind == MsgKind::MouseButDown && (m.value1 == kit::mouse::wheel_up || m.value1 == kit::mouse::wheel_down)) {
    s.obs_dist = m.value1 == kit::mouse::wheel_up ? std::min(30.0f, s.obs_dist + 1) : std::max(2.0f, s.obs_dist - 1);
    Set_Obs_Position();
    redraw();
  } else if (m.kind == MsgKind::MouseMove && s.dragging) {
    const auto [x, y] = units(m.x, m.y);
    // The observer moves against the pointer, so the model seems to follow it: a drag of 300 units
    // to the right takes 300 * 180 / 1200 = 45 degrees off the rotation.
    s.obs_rot += (s.drag_x - x) * 180 / Model_Units_X;
    s.obs_elev += (s.drag_y - y) * 180 / Model_Units_Y;
    s.drag_x = x, s.drag_y = y;
    while (s.obs_rot > 180) s.obs_rot -= 360;
    while (s.obs_rot < -180) s.obs_rot += 360;
    // At 90 degrees the cosine in position() is zero and the rotation would no longer move the
    // observer, so the elevation stops just short of either pole.
    if (s.obs_elev >= 90) s.obs_elev = 89.9f;
    if (s.obs_elev <= -90) s.obs_elev = -89.9f;
    Set_Obs_Position();
    redraw();
  }
}

void spin_tick() {
  Model3D_State& s = model3d;
  s.obs_rot += s.spin_step;
  if (s.obs_rot > 180) s.obs_rot = -180 + s.spin_step;
  else if (s.obs_rot < -180) s.obs_rot = 180 + s.spin_step;
  Set_Obs_Position();
  redraw();
}

}  // namespace

// Changes the state only. Draw_Model3D hands the position to the model, so a new angle or distance
// needs this call first and then a draw.
void Set_Obs_Position() {
  Model3D_State& s = model3d;
  s.obs_pos = position(s.obs_elev, s.obs_rot, s.obs_dist);
}

void Set_Light_Position() {
  Model3D_State& s = model3d;
  s.light_pos = position(s.light_elev, s.light_rot, s.light_dist);
}

// Filters each row along x, then each column of that result along y. It works in place, so the
// grid of the contour views changes with it.
void Smooth_Model_Grid() {
  Contour_View_State& c = contour_view;
  const auto [nx, ny] = grid_size();
  std::vector<float> line;
  for (int32_t j = 0; j < ny; ++j)
    LowPass_Filter(std::span<float>(c.GridZ).subspan(std::size_t(j) * std::size_t(nx), std::size_t(nx)), 1, 1);
  line.resize(std::size_t(ny));
  for (int32_t i = 0; i < nx; ++i) {
    for (int32_t j = 0; j < ny; ++j) line[std::size_t(j)] = c.GridZ[std::size_t(i + j * nx)];
    LowPass_Filter(line, 1, 1);
    for (int32_t j = 0; j < ny; ++j) c.GridZ[std::size_t(i + j * nx)] = line[std::size_t(j)];
  }
}

// Turns the grid into vertices, facets, axes and materials, and must run again after a change of
// heights, scale factors or surface colour. The grid needs at least two columns and two rows, as
// the spacings divide by nx - 1 and ny - 1. X and Z are centred on zero.
void Build_Model3D() {
  Model3D_State& s = model3d;
  const Contour_View_State& c = contour_view;
  const auto [nx, ny] = grid_size();
  const std::size_t n = std::size_t(nx) * std::size_t(ny);
  s.X.assign(n, 0), s.Y.assign(n, 0), s.Z.assign(n, 0);
  const float sx = 3 * s.scale_x, sz = 2 * s.scale_z;
  const float dx = sx / float(nx - 1), dz = sz / float(ny - 1);
  float zmax = -std::numeric_limits<float>::infinity(), zmin = std::numeric_limits<float>::infinity();
  for (std::size_t k = 0; k < n; ++k) zmax = std::max(zmax, c.GridZ[k]), zmin = std::min(zmin, c.GridZ[k]);
  // The lowest height lies a third of h below zero and the highest two thirds above. With scale_y
  // 1 and heights from 10 to 110, h is 2.5 and f is 0.025, so a height of 60 lands at 50 * 0.025 -
  // 0.833 = 0.417.
  const float h = 2.5f * s.scale_y, y0 = h / 3;
  // A flat grid has no height range: its surface lies flat at the lowest height.
  const float f = zmax > zmin ? h / (zmax - zmin) : 0;
  for (int32_t j = 0; j < ny; ++j)
    for (int32_t i = 0; i < nx; ++i) {
      const std::size_t v = std::size_t(j * nx + i);
      s.X[v] = -sx / 2 + float(i) * dx;
      s.Z[v] = -sz / 2 + float(j) * dz;
      s.Y[v] = (c.GridZ[v] - zmin) * f - y0;
    }
  m3d::Model& model = res::model3d();
  model.start(3 * nx * ny, 9 * nx * ny);
  model.set_vertices(s.X, s.Y, s.Z);
  model.set_line_colour(s.edge_colour);
  model.select_material(1);
  for (int32_t j = 0; j <= ny - 2; ++j)
    for (int32_t i = 1; i <= nx - 1; ++i) {
      // Facets number the vertices from one, so vertex a is element a - 1 of X, Y and Z. The
      // outline ends on its first corner: with nx = 4 the first cell is 1, 2, 6, 5, 1.
      const int32_t a = j * nx + i, b = (j + 1) * nx + i;
      const int32_t quad[5] = {a, a + 1, b + 1, b, a};
      model.add_facet(quad, 1);
    }
  add_axes(model, double(sx), double(sz), double(-y0));
  model.set_material(1, s.model_colour);
  model.set_material(2, 30 + 256 * 212 + 65536 * 192);
  model.set_material(3, 192);
  model.set_material(4, 256 * 192);
  model.set_material(5, 65536 * 192);
  model.set_material(6, 0);
}

void Draw_Model3D() {
  const Model3D_State& s = model3d;
  m3d::Model& model = res::model3d();
  res::select_gl_window(s.model_window);
  // Edge colour, light, observer and method are copied from the state on each draw, so changing
  // one of them needs no rebuild.
  model.set_line_colour(s.edge_colour);
  model.light = {s.light_pos[0], s.light_pos[1], s.light_pos[2]};
  model.view.observer = {s.obs_pos[0], s.obs_pos[1], s.obs_pos[2]};
  model.background = Grey_192;
  model.set_method(s.render_method);
  res::draw_model();
  res::swap_gl_buffers();
}

void Model3D_Open() {
  Model3D_State& s = model3d;
  s.restart();
  const Startup_Configuration& c = startup;
  kit::res::ChildWindow w;
  w.title = c.Program_Name.trim() + " " + c.Program_Version.trim();
  w.width = 800, w.height = 600;
  // Over the main window, a little down and right of its corner.
  const auto [left, top] = res::main_window_position();
  w.x = left + 40, w.y = top + 40;
  w.menu = Model3D_Menu;
  w.status_parts = {2000, 2000, 2000, 2000, 2000};
  w.gl = true;
  s.model_window = res::open_drawing_window(w);
  res::window_status_text(s.model_window, 1, "Model 3D");
  res::command_enable(s.model_window, 40051, false);
  res::command_enable(s.model_window, 40055, false);
  tick_render(s.render_method);
  // Both positions must be set before the first draw, and the smoothing must come before the
  // build, which copies the heights.
  Set_Obs_Position();
  Set_Light_Position();
  Smooth_Model_Grid();
  Build_Model3D();
  Draw_Model3D();
}

bool Model3D_Handle(const kit::Message& m) {
  if (m.kind == MsgKind::TimerExpired) {
    if (m.value1 == Spin_Timer) spin_tick();
    return true;
  }
  if (m.win != model3d.model_window) return true;
  switch (m.kind) {
    case MsgKind::MenuSelect:
      if (m.value1 == 40041) return false;
      command(m.value1);
      break;
    case MsgKind::CloseRequest: return false;
    case MsgKind::MouseButDown:
    case MsgKind::MouseButUp:
    case MsgKind::MouseMove: mouse(m); break;
    case MsgKind::Expose:
    case MsgKind::Resize: redraw(); break;
    default: break;
  }
  return true;
}

void Model3D_Leave() {
  Model3D_State& s = model3d;
  res::stop_timer(Spin_Timer);
  res::enable_messages(MsgKind::MouseMove, false);
  s.dragging = false;
  res::select_gl_window(0);
  res::close_drawing_window(s.model_window);
  s.model_window = 0;
  // The name of the main window's mode picks the call that sets it up again; two spellings stand
  // for the contour mode, and a name not listed sets none. The graph is refreshed last, in the
  // restored mode.
  const std::string mode = Graphic_Mode();
  if (mode == "multi") Set_Mode_Multi();
  else if (mode == "graph2dcontour" || mode == "graph_2dcontour") Set_Mode_Graph2DContour();
  else if (mode == "graph3d") Set_Mode_Graph3D();
  else if (mode == "graph3dsurf") Set_Mode_Graph3DSurf();
  Update_Recent_Files();
  Refresh_Graph();
}

void Model3D_Main() {
  Model3D_Open();
  // The observer and light panels run their own loops inside this call, so this loop waits until
  // they close.
  while (Model3D_Handle(res::wait_message())) {
  }
  Model3D_Leave();
}

}  // namespace pelv
