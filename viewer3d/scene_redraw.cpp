// The scene redraw (see scene_redraw.h).
#include "viewer3d/scene_redraw.h"

#include <algorithm>

#include "kit/gl/gl_api.h"
#include "viewer3d/scene_lists.h"
#include "viewer3d/scene_magnetic.h"
#include "viewer3d/scene_polyhedra.h"

namespace kvs {

void Redraw_Scene(const std::function<void()>& swap_buffers) {
  auto& gl = kit::gl::gl_api();
  using namespace kit::gl::glc;
  const Rgba& bg = frame.background;
  gl.ClearColor(bg[0], bg[1], bg[2], bg[3]);
  gl.Materialfv(FRONT, SPECULAR, frame.specular.data());
  gl.Materiali(FRONT, SHININESS, frame.shininess);
  // A square viewport on the larger side, the offset on y only.
  const int32_t w = frame.area_size[0], h = frame.area_size[1];
  const int32_t s = std::max(w, h);
  gl.Viewport(frame.screen_shift[0], frame.screen_shift[1] + (std::min(w, h) - s) / 2, s, s);
  gl.MatrixMode(PROJECTION);
  gl.LoadIdentity();
  const double half = double(frame.zoom) * frame.scene_size;
  const double depth = double(frame.zoom) * 10.0 * frame.scene_size;
  gl.Ortho(-half, half, -half, half, -depth, depth);
  gl.MatrixMode(MODELVIEW);
  gl.LoadIdentity();
  gl.Clear(COLOR_BUFFER_BIT | DEPTH_BUFFER_BIT);
  // The lamp under the identity: fixed to the viewer.
  gl.Lightfv(LIGHT0, AMBIENT, frame.lamp_ambient.data());
  gl.Lightfv(LIGHT0, DIFFUSE, frame.lamp_diffuse.data());
  gl.Lightfv(LIGHT0, POSITION, frame.lamp_position.data());
  // The rotation about the box centre.
  const Vec3& c = frame.box_centre;
  gl.Translatef(-c[0], -c[1], -c[2]);
  gl.PushMatrix();
  gl.Translatef(c[0], c[1], c[2]);
  gl.MultMatrixf(frame.rotation.data());
  gl.Translatef(-c[0], -c[1], -c[2]);
  if (!frame.molecule_mode) {
    Draw_Unit_Cell();
    Draw_Axes();
  }
  Draw_Atoms();
  Draw_Bonds();
  Draw_Moments();
  Draw_Polyhedra();
  gl.PopMatrix();
  if (swap_buffers) swap_buffers();
  frame.symmetry_changed = frame.box_changed = frame.cell_changed = false;
}

}  // namespace kvs
