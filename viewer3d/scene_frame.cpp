// The viewer's frame: cell metric, box, space group, conversions and the trackball.
#include "viewer3d/scene_frame.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "kit/gl/gl_api.h"
#include "murvlib/murv_math_3d.h"
#include "runtime/state_registry.h"

namespace kvs {

// Holds the one shared frame and turns cell lengths and angles into the metric that Frac_To_Cart
// applies to fractional coordinates. A new cell or box also refreshes the box centre and scene
// size, and the cell, box and symmetry setters raise the matching change flag. The box is made on
// demand, while cell and axes appear together at the first valid Set_Scene_Cell, which needs a
// working GL since it takes list names. The spherical and trackball conversions use no frame
// state.
Scene_Frame_State frame;
const fio::Registered_State frame_registration{"kv_studio_frame", fio::State_Scope::Program, [] { frame.reset(); }};

void Scene_Frame_State::reset() { *this = Scene_Frame_State{}; }

namespace {

constexpr float deg_to_rad = 0.017453292f;
constexpr float rad_to_deg = 57.29578f;

// Box centre and scene size from the box and the cell (the plain fractional values without
// a cell).
void update_box_measures() {
  // The box is read unchecked, so a caller must have set it first; Set_Scene_Cell does so through
  // Ensure_Scene_Box.
  const Scene_Box& b = *frame.box;
  const Vec3 mid{(b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2, (b.z_min + b.z_max) / 2};
  // This goes through the current metric, so a new cell must have its metric filled in before this
  // function runs.
  frame.box_centre = Frac_To_Cart(mid);
  double la = 1, lb = 1, lc = 1;
  if (frame.cell) la = frame.cell->a, lb = frame.cell->b, lc = frame.cell->c;
  // The largest extent along a cell edge, with the angles left out: the default box spans 1.3, so
  // edges of 10, 5 and 4 give 13.
  frame.scene_size = std::max({double(b.x_max - b.x_min) * la, double(b.y_max - b.y_min) * lb,
                               double(b.z_max - b.z_min) * lc});
}

}  // namespace

void Set_Default_Box() {
  frame.box = Scene_Box{};
  update_box_measures();
}

void Ensure_Scene_Box() {
  if (!frame.box) Set_Default_Box();
}

void Set_Scene_Box(float x_min, float x_max, float y_min, float y_max, float z_min, float z_max) {
  frame.box = Scene_Box{x_min, x_max, y_min, y_max, z_min, z_max};
  frame.box_changed = true;
  update_box_measures();
}

void Set_Scene_Cell(const Vec3& lengths, const Vec3& angles) {
  Ensure_Scene_Box();
  // The negated test also turns away NaN, which a plain "<= 0" would let through.
  for (int i = 0; i < 3; ++i)
    if (!(lengths[i] > 0) || !(angles[i] > 0)) return;
  // List names are taken only once; later cells reuse them and keep the colour, line width and
  // hidden flag already set.
  if (!frame.cell) {
    frame.cell.emplace();
    frame.axes.emplace();
    frame.cell->display_list = kit::gl::gl_api().GenLists(1);
    frame.axes->display_list = kit::gl::gl_api().GenLists(1);
  }
  Scene_Cell& c = *frame.cell;
  c.a = lengths[0], c.b = lengths[1], c.c = lengths[2];
  c.alpha = angles[0], c.beta = angles[1], c.gamma = angles[2];
  const float ca = std::cos(c.alpha * deg_to_rad), cb = std::cos(c.beta * deg_to_rad);
  const float cg = std::cos(c.gamma * deg_to_rad), sg = std::sin(c.gamma * deg_to_rad);
  c.volume = c.a * c.b * c.c * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
  const float m23 = (ca - cb * cg) / sg;
  // Columns are the edge vectors; the last element is the cell's height above the ab plane. With a
  // = b = 4 and gamma = 120, the b column is (-2, 3.46, 0).
  c.metric = {c.a, 0, 0, c.b * cg, c.b * sg, 0, c.c * cb, c.c * m23, c.volume / (c.a * c.b * sg)};
  // The same three columns divided by a, b and c, which leaves unit vectors.
  c.edges = {1, 0, 0, cg, sg, 0, cb, m23, c.volume / (c.a * c.b * c.c * sg)};
  build_cell_edge_list();
  build_axes_list();
  frame.cell_changed = true;
  update_box_measures();
}

void Set_Scene_Space_Group(std::string_view symbol, std::span<const std::string> generators,
                           std::optional<int32_t> count) {
  murv::init_err_symm();
  // Generators count only when both the list and its count are given; otherwise the symbol alone
  // decides.
  if (!generators.empty() && count)
    murv::Set_SpaceGroup(symbol, frame.space_group, murv::Generator_List(generators), *count, "GEN");
  else
    murv::Set_SpaceGroup(symbol, frame.space_group);
  // The error is cleared before the fallback, so afterwards symmetry_error does not tell the
  // caller that the symbol was refused.
  if (murv::symmetry_error.failed) {
    murv::init_err_symm();
    murv::Set_SpaceGroup("P 1", frame.space_group);
  }
  frame.have_space_group = true;
  frame.symmetry_changed = true;
}

void Set_Space_Group_P1() {
  murv::init_err_symm();
  murv::Set_SpaceGroup("P 1", frame.space_group);
  frame.have_space_group = true;
  frame.symmetry_changed = true;
}

void set_lattice_group(std::string_view letter, murv::Space_Group& group) {
  murv::init_err_symm();
  std::string_view t = letter;
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  // Blanks and case do not matter here: " i " becomes "I 1". The cast to unsigned char is needed
  // because toupper is undefined for negative values.
  if (t.size() == 1 && std::string_view("PABCIRFpabcirf").find(t[0]) != std::string_view::npos)
    murv::Set_SpaceGroup(std::string{char(std::toupper(static_cast<unsigned char>(t[0]))), ' ', '1'}, group);
  else
    murv::Set_SpaceGroup(letter, group);
}

Vec3 Frac_To_Cart(const Vec3& x) { return frame.cell ? mat_vec(frame.cell->metric, x) : x; }

Vec3 Lattice_Point_To_Cart(const std::array<int32_t, 3>& t) {
  return Frac_To_Cart({float(t[0]), float(t[1]), float(t[2])});
}

bool Inside_Box(const Vec3& x) {
  Ensure_Scene_Box();
  const Scene_Box& b = *frame.box;
  // Limits are inclusive and fractional; a NaN coordinate fails the comparisons and counts as
  // outside.
  return b.x_min <= x[0] && x[0] <= b.x_max && b.y_min <= x[1] && x[1] <= b.y_max && b.z_min <= x[2] &&
         x[2] <= b.z_max;
}

int32_t box_cell(float limit) {
  if (!std::isfinite(limit)) return 0;
  // Clamping comes before the cast, since converting an out-of-range float is undefined. So 1.15
  // gives 1, -0.15 gives 0 and 1e9 gives 50.
  return int32_t(std::clamp(limit, -50.0f, 50.0f));
}

std::array<Vec3, 6> Box_Lines_Through_Point(const Vec3& p, const Vec3& d) {
  Ensure_Scene_Box();
  const Scene_Box& b = *frame.box;
  std::array<Vec3, 6> r{};
  // Only whether a component of d is zero matters, not its size or sign. With the default box, p =
  // (0.5, 0.5, 0.5) and d = (1, 0, 0) give (-0.15, 0.5, 0.5) and (1.15, 0.5, 0.5), the rest zero.
  if (d[0] != 0) r[0] = {b.x_min, p[1], p[2]}, r[1] = {b.x_max, p[1], p[2]};
  if (d[1] != 0) r[2] = {p[0], b.y_min, p[2]}, r[3] = {p[0], b.y_max, p[2]};
  if (d[2] != 0) r[4] = {p[0], p[1], b.z_min}, r[5] = {p[0], p[1], b.z_max};
  return r;
}

Vec3 Cart_To_Spherical(const Vec3& v) {
  const float r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  const float azimuth = (v[0] == 0 && v[1] == 0) ? 0.0f : std::atan2(v[1], v[0]) * rad_to_deg;
  // Rounding can push the quotient just past 1, where acos gives NaN, hence the clamp. (0, 0, 2)
  // yields (2, 0, 90); a zero vector also reports 90.
  const float elevation = r == 0 ? 90.0f : 90.0f - std::acos(std::clamp(v[2] / r, -1.0f, 1.0f)) * rad_to_deg;
  return {r, azimuth, elevation};
}

void Init_GL_State() {
  using namespace kit::gl::glc;
  auto& gl = kit::gl::gl_api();
  gl.ReadBuffer(BACK);
  gl.DrawBuffer(BACK);
  gl.Enable(LIGHTING);
  gl.Enable(LIGHT0);
  // Setting up the GL state therefore also discards the current view rotation.
  Reset_Rotation_Matrix();
  gl.Enable(DEPTH_TEST);
  gl.ShadeModel(SMOOTH);
  gl.Enable(LIGHTING);
  gl.Enable(LIGHT0);
  gl.Enable(LINE_SMOOTH);
  gl.Enable(BLEND);
  gl.Enable(NORMALIZE);
  gl.BlendFunc(SRC_ALPHA, ONE_MINUS_SRC_ALPHA);
  gl.TextFont(102, 0.1f);
}

void Reset_Rotation_Matrix() { frame.rotation = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

std::array<float, 4> Trackball_Quaternion(const Vec3& p, const Vec3& q) {
  const Vec3 d{p[0] - q[0], p[1] - q[1], p[2] - q[2]};
  const float s = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (s <= 1e-8f) return {1, 0, 0, 0};
  // The axis is perpendicular to both points, and its order p, q sets the sense of the turn.
  const murv::Vec3f n = murv::cross_product_sp(murv::Vec3f{p[0], p[1], p[2]}, murv::Vec3f{q[0], q[1], q[2]});
  const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // Antipodal points have no axis: no turn rather than a division by zero.
  if (len == 0) return {1, 0, 0, 0};
  // Half the turn in radians, proportional to the chord: a chord of 1 turns by 112.5 degrees, so h
  // is about 0.98.
  const float h = s * 112.5f * 0.008726646f;
  // Dividing by the axis length keeps the quaternion at unit length.
  const float k = std::sin(h) / len;
  return {std::cos(h), n[0] * k, n[1] * k, n[2] * k};
}

}  // namespace kvs
