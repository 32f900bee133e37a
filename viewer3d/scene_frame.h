// The viewer's drawing frame: the unit cell with its metric, the box of fractional
// coordinates that bounds what is drawn, the space group that expands the atoms, the view
// state and the change flags that make the next redraw recompile display lists.
// Fractional coordinates become Cartesian ångström only through Frac_To_Cart, so everything
// drawn shares one orthonormal frame (a along x, b in the xy plane).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "murvlib/murv_crystallographic_symmetry.h"

namespace kvs {

using Vec3 = std::array<float, 3>;
using Mat3 = std::array<float, 9>;  // column-major: element (row i, column j) at [3*j + i]
using Rgba = std::array<float, 4>;

inline float at(const Mat3& m, int row, int col) { return m[3 * col + row]; }
// m · x.
inline Vec3 mat_vec(const Mat3& m, const Vec3& x) {
  Vec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = at(m, i, 0) * x[0] + at(m, i, 1) * x[1] + at(m, i, 2) * x[2];
  return r;
}

// The viewer's cell: lengths, angles, metric and drawing attributes.
struct Scene_Cell {
  float a = 0, b = 0, c = 0;
  float alpha = 0, beta = 0, gamma = 0;
  float volume = 0;
  Mat3 metric{};  // column j: the Cartesian vector of the j-th edge
  Mat3 edges{};   // column j: the unit vector along the j-th edge
  Rgba colour{0.5f, 0.5f, 0.5f, 1.0f};
  float line_width = 1.45f;
  bool hidden = false;
  bool repeat_cells = false;
  uint32_t display_list = 0;
};

struct Scene_Axes {
  Vec3 origin{-0.3f, -0.3f, -0.3f};  // fractional
  float length = 2.0f;               // ångström
  bool hidden = false;
  uint32_t display_list = 0;
};

struct Scene_Box {
  float x_min = -0.15f, x_max = 1.15f, y_min = -0.15f, y_max = 1.15f, z_min = -0.15f, z_max = 1.15f;
};

struct Scene_Frame_State {
  std::optional<Scene_Cell> cell;  // absent until the first valid Set_Scene_Cell
  std::optional<Scene_Axes> axes;  // created with the cell
  std::optional<Scene_Box> box;
  Vec3 box_centre{};
  double scene_size = 0.0;
  float zoom = 1.0f;
  std::array<int32_t, 2> screen_shift{};
  std::array<int32_t, 2> area_size{};
  std::array<float, 16> rotation{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  murv::Space_Group space_group;
  bool have_space_group = false;
  bool symmetry_changed = false, box_changed = false, cell_changed = false;
  bool molecule_mode = false;
  Rgba lamp_ambient{0.05f, 0.05f, 0.05f, 1.0f};
  Rgba lamp_diffuse{0.9f, 0.9f, 0.9f, 1.0f};
  std::array<float, 4> lamp_position{0, 0, 50, 0};
  Rgba specular{1, 1, 1, 1};
  int32_t shininess = 80;
  Rgba background{0.9f, 0.9f, 0.9f, 1.0f};
  void reset();
};
extern Scene_Frame_State frame;

// Parameters of the shared shapes and their list names (0 until first built).
struct Scene_Shapes_State {
  double sphere_radius = 0.3;
  int32_t sphere_slices = 20;
  double bond_radius = 0.05;
  int32_t bond_slices = 20, bond_stacks = 1;
  double arrow_shaft_radius = 0.07, arrow_head_radius = 0.27, arrow_shaft_length = 0.7;
  float arrow_offset = -0.5f;  // 0 after ARROW_DISP
  int32_t arrow_slices = 20, arrow_stacks = 1;
  uint32_t sphere_list = 0, bond_cylinder_list = 0, moment_arrow_list = 0, axis_arrow_list = 0;
  void reset() { *this = Scene_Shapes_State{}; }
};
extern Scene_Shapes_State shapes;

// (Re)compile one shared shape list in place from the current parameters; every shape lies
// along +x.
void Build_Sphere_List();
void Build_Bond_Cylinder_List();  // radius r, x = 0 .. 1, closed by two discs
void Build_Moment_Arrow_List();   // length 1 from the offset on
void Build_Axis_Arrow_List();
// The cell's twelve edges and its three labelled axes (compiled by Set_Scene_Cell).
void build_cell_edge_list();
void build_axes_list();
void Draw_Unit_Cell();
void Draw_Axes();
// The GL state of the drawing field, once after output goes to it.
void Init_GL_State();

// A cell with any length or angle not above 0 is ignored (the previous cell stays).
void Set_Scene_Cell(const Vec3& lengths, const Vec3& angles);
void Set_Scene_Box(float x_min, float x_max, float y_min, float y_max, float z_min, float z_max);
void Set_Default_Box();  // sets no change flag
void Ensure_Scene_Box();
// A symbol (or generator list) that the symmetry module rejects leaves "P 1"; the symmetry
// flag is set in every case.
void Set_Scene_Space_Group(std::string_view symbol, std::span<const std::string> generators = {},
                           std::optional<int32_t> count = std::nullopt);
void Set_Space_Group_P1();
// The group of a bare lattice letter (P, A, B, C, I, R, F): the identity with the letter's
// centring translations, which is all a magnetic lattice needs. The symmetry module reads a
// lone letter as a Hall symbol without rotation and refuses it, so the letter is given the
// identity rotation. Any other text is passed on as it stands; failures in symmetry_error.
void set_lattice_group(std::string_view letter, murv::Space_Group& group);

Vec3 Frac_To_Cart(const Vec3& x);
Vec3 Lattice_Point_To_Cart(const std::array<int32_t, 3>& t);
bool Inside_Box(const Vec3& x);
// A box limit as a whole cell number for the translation loops: truncated toward zero, a
// value that is not finite taken as 0 and the result held within ±50 cells, so a wild box
// from a file neither overflows the conversion nor loops without end.
int32_t box_cell(float limit);
// Endpoints of up to three box-spanning lines through p, one per nonzero component of d:
// points 2k-1 and 2k along axis k, all zero for an axis not selected.
std::array<Vec3, 6> Box_Lines_Through_Point(const Vec3& p, const Vec3& d);
// (length, azimuth, elevation), the angles in degrees.
Vec3 Cart_To_Spherical(const Vec3& v);
void Reset_Rotation_Matrix();
// The rotation taking trackball point p to q as a unit quaternion, scalar part first.
std::array<float, 4> Trackball_Quaternion(const Vec3& p, const Vec3& q);

}  // namespace kvs
