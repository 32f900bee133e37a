// The shared shapes (sphere, bond cylinder, moment and axis arrows), the cell edges and the
// labelled cell axes.
#include "runtime/state_registry.h"
#include "kit/gl/gl_api.h"
#include "viewer3d/scene_frame.h"

namespace kvs {

// Compiles shared shapes and cell-dependent geometry into OpenGL display lists, which the two draw
// functions replay at each redraw. The shared list names live in this state, while the cell edges
// and axes use names held in the frame. Drawing builds neither of those two lists, so they must be
// compiled beforehand and again when the cell edges or the axis length change.
Scene_Shapes_State shapes;
const fio::Registered_State shapes_registration{"kv_studio_shapes", fio::State_Scope::Program, [] { shapes.reset(); }};

namespace {

using kit::gl::gl_api;
using kit::gl::Orientation;
namespace glc = kit::gl::glc;

// Zero means no list name yet. A name once generated is kept, so building a shape again replaces
// its contents and lists that call it stay valid.
uint32_t& named(uint32_t& list) {
  if (list == 0) list = gl_api().GenLists(1);
  return list;
}

// An arrow of length 1 along +x from x = offset: tail disc, shaft, head disc and cone.
void arrow(float offset, double tail, double shaft, double length, double head, int32_t n, int32_t m) {
  auto& gl = gl_api();
  gl.PushMatrix();
  gl.Translatef(offset, 0, 0);
  gl.PushMatrix();
  // Discs and cylinders are made along +z; this quarter turn about y lays them along +x.
  gl.Rotatef(90, 0, 1, 0);
  gl.Disk(Orientation::inside, 0, tail, n, m);
  gl.Cylinder(Orientation::outside, shaft, shaft, length, n, m);
  gl.Translatef(0, 0, float(length));
  gl.Disk(Orientation::inside, 0, head, n, m);
  // The cone takes what the shaft leaves of the unit length: a shaft of 0.7 gives a head of 0.3.
  gl.Cylinder(Orientation::outside, head, 0.005, 1 - length, n, m);
  gl.PopMatrix();
  gl.PopMatrix();
}

}  // namespace

void Build_Sphere_List() {
  auto& gl = gl_api();
  gl.NewList(named(shapes.sphere_list), glc::COMPILE);
  gl.Sphere(Orientation::outside, shapes.sphere_radius, shapes.sphere_slices, shapes.sphere_slices);
  gl.EndList();
}

void Build_Bond_Cylinder_List() {
  auto& gl = gl_api();
  const double r = shapes.bond_radius;
  const int32_t n = shapes.bond_slices, m = shapes.bond_stacks;
  gl.NewList(named(shapes.bond_cylinder_list), glc::COMPILE);
  gl.PushMatrix();
  gl.Rotatef(90, 0, 1, 0);
  gl.Disk(Orientation::inside, 0, r, n, m);
  gl.Cylinder(Orientation::outside, r, r, 1.0, n, m);
  gl.Translatef(0, 0, 1);
  gl.Disk(Orientation::inside, 0, r, n, m);
  gl.PopMatrix();
  gl.EndList();
}

void Build_Moment_Arrow_List() {
  gl_api().NewList(named(shapes.moment_arrow_list), glc::COMPILE);
  arrow(shapes.arrow_offset, shapes.arrow_shaft_radius, shapes.arrow_shaft_radius, float(shapes.arrow_shaft_length),
        shapes.arrow_head_radius, shapes.arrow_slices, shapes.arrow_stacks);
  gl_api().EndList();
}

void Build_Axis_Arrow_List() {
  gl_api().NewList(named(shapes.axis_arrow_list), glc::COMPILE);
  arrow(-0.5f, 0.05, 0.07, 0.7f, 0.27, 15, 1);
  gl_api().EndList();
}

void build_cell_edge_list() {
  if (!frame.cell) return;
  auto& gl = gl_api();
  const Vec3 o{0, 0, 0}, a = Frac_To_Cart({1, 0, 0}), b = Frac_To_Cart({0, 1, 0}), c = Frac_To_Cart({0, 0, 1}),
             ab = Frac_To_Cart({1, 1, 0}), ac = Frac_To_Cart({1, 0, 1}), bc = Frac_To_Cart({0, 1, 1}),
             abc = Frac_To_Cart({1, 1, 1});
  // Each pair joins two corners that differ in one fractional coordinate, which gives the 12 edges
  // once each.
  const Vec3* pairs[12][2] = {{&o, &a},   {&o, &b},   {&o, &c},    {&a, &ab},   {&a, &ac},   {&b, &ab},
                              {&b, &bc},  {&c, &ac},  {&c, &bc},   {&ab, &abc}, {&ac, &abc}, {&bc, &abc}};
  gl.NewList(frame.cell->display_list, glc::COMPILE);
  gl.Begin(glc::LINES);
  for (const auto& p : pairs)
    for (const Vec3* v : p) gl.Vertex3f((*v)[0], (*v)[1], (*v)[2]);
  gl.End();
  gl.EndList();
}

void build_axes_list() {
  if (!frame.cell || !frame.axes) return;
  // This must come before NewList below, because OpenGL does not allow one list to be opened while
  // another is being compiled.
  if (shapes.axis_arrow_list == 0) Build_Axis_Arrow_List();
  auto& gl = gl_api();
  const float len = frame.axes->length;
  const Rgba colours[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  const char* labels[3] = {"a", "b", "c"};
  gl.NewList(frame.axes->display_list, glc::COMPILE);
  for (int k = 0; k < 3; ++k) {
    const Mat3& u = frame.cell->edges;
    // Column k of the edge matrix, scaled by the axis length, is the tip relative to the axes'
    // origin.
    const Vec3 v{at(u, 0, k) * len, at(u, 1, k) * len, at(u, 2, k) * len};
    const Vec3 s = Cart_To_Spherical(v);
    gl.PushMatrix();
    gl.Rotatef(s[1], 0, 0, 1);
    gl.Rotatef(-s[2], 0, 1, 0);
    gl.Scalef(s[0], 0.7f, 0.7f);
    // Transforms apply to the arrow in reverse order: this shift moves it from -0.5..0.5 to 0..1,
    // the scale stretches it to 0..s[0], and the rotations then point it along v.
    gl.Translatef(0.5f, 0, 0);
    gl.Materialfv(glc::FRONT, glc::DIFFUSE, colours[k].data());
    gl.CallList(shapes.axis_arrow_list);
    gl.PopMatrix();
    gl.PushMatrix();
    gl.Translatef(v[0], v[1], v[2]);
    gl.Color3f(colours[k][0], colours[k][1], colours[k][2]);
    gl.Rotatef(s[1], 0, 0, 1);
    gl.Rotatef(-s[2], 0, 1, 0);
    gl.Scalef(1.5f, 1.5f, 1.5f);
    gl.Text(labels[k]);
    gl.PopMatrix();
  }
  gl.EndList();
}

void Draw_Unit_Cell() {
  if (!frame.cell || frame.cell->hidden) return;
  auto& gl = gl_api();
  // Edges carry no normals, so they are drawn unlit in the plain colour; lighting goes back on
  // below for the shapes that follow.
  gl.Disable(glc::LIGHTING);
  gl.LineWidth(frame.cell->line_width);
  gl.Color4fv(frame.cell->colour.data());
  if (frame.cell->repeat_cells) {
    Ensure_Scene_Box();
    const Scene_Box& b = *frame.box;
    // Cell i spans i to i + 1, hence the -1: bounds of 0 and 2 draw cells 0 and 1, and equal
    // bounds draw none.
    for (int32_t i = box_cell(b.x_min); i <= box_cell(b.x_max) - 1; ++i)
      for (int32_t j = box_cell(b.y_min); j <= box_cell(b.y_max) - 1; ++j)
        for (int32_t k = box_cell(b.z_min); k <= box_cell(b.z_max) - 1; ++k) {
          const Vec3 t = Lattice_Point_To_Cart({i, j, k});
          gl.PushMatrix();
          gl.Translatef(t[0], t[1], t[2]);
          gl.CallList(frame.cell->display_list);
          gl.PopMatrix();
        }
  } else {
    gl.CallList(frame.cell->display_list);
  }
  gl.Enable(glc::LIGHTING);
}

void Draw_Axes() {
  if (!frame.axes || frame.axes->hidden) return;
  auto& gl = gl_api();
  // The origin is applied at each draw and is not compiled in, so moving it needs no rebuild of
  // the list.
  const Vec3 o = Frac_To_Cart(frame.axes->origin);
  gl.PushMatrix();
  gl.Translatef(o[0], o[1], o[2]);
  gl.CallList(frame.axes->display_list);
  gl.PopMatrix();
}

}  // namespace kvs
