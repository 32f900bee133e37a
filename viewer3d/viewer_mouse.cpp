// Mouse navigation of the drawing field: the virtual trackball that turns the view
// quaternion, zoom by vertical moves, translation in whole pixels, and the coarse shapes
// drawn while a button is held.
#include <cmath>

#include "viewer3d/kv_studio.h"
#include "viewer3d/scene_frame.h"

namespace kvs {

Viewer_Mouse_State mouse;

// Window pixels (y down) to a point on the unit trackball: inside the field on the front
// hemisphere, outside it clamped to the edges and then onto the rim (z = 0).
Vec3 Trackball_Point(int32_t x, int32_t y, int32_t w, int32_t h) {
  const float sx = x < 0 ? -1.0f : x > w ? 1.0f : float(2 * x - w) / float(w);
  const float sy = y < 0 ? 1.0f : y > h ? -1.0f : float(h - 2 * y) / float(h);
  const float r = std::sqrt(sx * sx + sy * sy);
  if (r > 1.0f) return {sx / r, sy / r, 0.0f};
  return {sx, sy, std::sqrt(1.0f - r * r)};
}

// The rotation matrix of q = (w, x, y, z) in GL's column order; q is used as it stands.
std::array<float, 16> Quaternion_To_Matrix(const Quaternion& q) {
  const float w = q[0], x = q[1], y = q[2], z = q[3];
  return {1 - 2 * (y * y + z * z), 2 * (x * y + w * z),     2 * (x * z - w * y),     0,
          2 * (x * y - w * z),     1 - 2 * (x * x + z * z), 2 * (y * z + w * x),     0,
          2 * (x * z + w * y),     2 * (y * z - w * x),     1 - 2 * (x * x + y * y), 0,
          0,                       0,                       0,                       1};
}

void Drag_Translate(int32_t last_x, int32_t last_y, int32_t x, int32_t y) {
  frame.screen_shift[0] += x - last_x;
  frame.screen_shift[1] += last_y - y;
}

namespace {

void rebuild_shared_shapes() {
  Build_Sphere_List();
  Build_Moment_Arrow_List();
  Build_Bond_Cylinder_List();
}

// A unit quaternion again: the product of many drags drifts off length one, and a w past 1
// would make the saved view angle NaN.
Quaternion normalised(const Quaternion& q) {
  const float n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  if (!(n > 0.0f) || !std::isfinite(n)) return identity_quaternion;
  return {q[0] / n, q[1] / n, q[2] / n, q[3] / n};
}

}  // namespace

void Set_Drag_Quality() {
  shapes.sphere_slices = 6;
  shapes.arrow_slices = 6;
  shapes.arrow_stacks = 1;
  shapes.bond_slices = 2;
  shapes.bond_stacks = 1;
  rebuild_shared_shapes();
}

void Restore_Draw_Quality() {
  shapes.sphere_slices = mouse.sphere_slices;
  shapes.arrow_slices = mouse.arrow_slices;
  shapes.arrow_stacks = mouse.arrow_stacks;
  shapes.bond_slices = mouse.bond_slices;
  shapes.bond_stacks = mouse.bond_stacks;
  rebuild_shared_shapes();
}

void Mouse_Button_Down(int32_t x, int32_t y) {
  Set_Drag_Quality();
  mouse.start = Trackball_Point(x, y, frame.area_size[0], frame.area_size[1]);
  mouse.last_x = x;
  mouse.last_y = y;
  mouse.button_down = true;
}

void Mouse_Move(int32_t x, int32_t y) {
  if (!mouse.button_down) return;
  switch (mouse.mode) {
    case 1:
      mouse.current = Trackball_Point(x, y, frame.area_size[0], frame.area_size[1]);
      mouse.drag = Trackball_Quaternion(mouse.start, mouse.current);
      mouse.view = normalised(Quaternion_Product(mouse.drag, mouse.view));
      frame.rotation = Quaternion_To_Matrix(mouse.view);
      mouse.start = mouse.current;
      break;
    case 2:
      frame.zoom *= y > mouse.last_y ? 1.05f : 0.95f;
      mouse.last_y = y;
      break;
    default:
      Drag_Translate(mouse.last_x, mouse.last_y, x, y);
      mouse.last_x = x;
      mouse.last_y = y;
      break;
  }
}

void Mouse_Button_Up() {
  mouse.button_down = false;
  Restore_Draw_Quality();
}

}  // namespace kvs
