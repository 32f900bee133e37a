// The reciprocal-space viewer's one state record: every routine of the viewer reads and
// writes the fields of `viewer` directly. Colours are 24-bit RGB values, red + 256 green +
// 65536 blue (the kit's colour integers); per-cell and per-axis arrays keep the viewer's
// 1-based numbering through their [i - 1] element.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"            // Crystal_Cell, Zone_Basis
#include "murvlib/murv_crystallographic_symmetry.h"  // Space_Group
#include "murvlib/murv_reflections_utilities.h"      // Hkl_Reflection_List
#include "runtime/path_text.h"
#include "runtime/runtime.h"

namespace kiprel {

using murv::Vec3f;
using murv::Vec3i;

constexpr int32_t rgb(int32_t red, int32_t green, int32_t blue) { return red + 256 * green + 65536 * blue; }

// A measured point at a non-integral reciprocal-lattice position (reference-point file).
struct Reference_Point {
  Vec3f hkl{};
  std::array<float, 3> reserved{};  // always 0
  float intensity = 0.0f;
};

// One line of the angle file, angles in degrees; h_x, h_y, h_z the scattering vector
// computed from them.
struct Angle_Record {
  float detector_angle = 0.0f;  // 2theta of a four-circle point detector, else gamma
  float nu = 0.0f;
  float omega = 0.0f;
  float chi = 0.0f;
  float phi = 0.0f;
  float det_x = 0.0f;  // spot offsets from the detector centre, in the unit of detector_distance
  float det_z = 0.0f;
  float h_x = 0.0f;
  float h_y = 0.0f;
  float h_z = 0.0f;
};

// A resolution circle: its colour (-1 none) and d-spacing (angstrom; -1 a row not in use).
struct Resolution_Circle {
  int32_t colour = -1;
  float d_spacing = -1.0f;
};

// Diffractometer geometry codes (the DIFGEOM keyword).
inline constexpr int32_t no_geometry = -1;
inline constexpr int32_t geometry_bisecting = 0, geometry_4c_0d = 1, geometry_4c_2d = 2, geometry_nb_0d = 3,
                         geometry_nb_2d = 4;

// View axes of the section: which index the layer counts.
inline constexpr int32_t view_none = 0, view_a = 1, view_b = 2, view_c = 3, view_zone = 4;

inline constexpr int32_t max_cells = 3;
inline constexpr int32_t max_circles = 10;

inline constexpr std::array<int32_t, max_circles> start_circle_colours = {
    rgb(0, 0, 255),   rgb(0, 128, 255), rgb(0, 255, 255), rgb(128, 255, 128), rgb(0, 255, 64),
    rgb(255, 128, 0), rgb(255, 0, 0),   rgb(255, 255, 0), rgb(0, 0, 0),       rgb(255, 255, 255)};

inline constexpr std::array<int32_t, 20> start_value_palette = {
    rgb(0, 0, 191),     rgb(0, 0, 251),    rgb(23, 23, 255),  rgb(62, 62, 255),   rgb(31, 131, 184),
    rgb(78, 176, 214),  rgb(128, 128, 255), rgb(3, 222, 222),  rgb(103, 254, 213), rgb(10, 245, 169),
    rgb(10, 245, 128),  rgb(16, 248, 33),  rgb(135, 222, 18), rgb(199, 247, 53),  rgb(234, 234, 0),
    rgb(255, 255, 0),   rgb(255, 62, 62),  rgb(255, 60, 60),  rgb(255, 0, 0),     rgb(223, 0, 0)};

inline constexpr std::array<std::array<int32_t, 3>, max_cells> start_cell_axis_colours = {{
    {rgb(0, 0, 255), rgb(255, 0, 0), rgb(0, 255, 0)},
    {rgb(255, 255, 0), rgb(0, 255, 255), rgb(255, 0, 255)},
    {rgb(0, 0, 191), rgb(0, 0, 251), rgb(3, 222, 222)},
}};

constexpr std::array<Resolution_Circle, max_circles> start_circles() {
  std::array<Resolution_Circle, max_circles> c{};
  for (std::size_t i = 0; i < c.size(); ++i) c[i] = {start_circle_colours[i], -1.0f};
  return c;
}

struct Viewer_State {
  // Files and settings.
  fio::FStr<4> os_code;
  char dir_separator = '/';
  // Folders the program takes from the environment and the system are kept whole.
  std::string suite_dir;      // KORVALIN
  std::string settings_path;  // the settings file, under HOME or the suite folder
  std::string start_dir;      // the working folder at start, entered again at the end
  fio::PathText last_dir;
  fio::PathText cfl_file;    // input file without directory
  fio::PathText file_code;  // input file without directory and extension
  fio::FStr<80> job_title;
  fio::FStr<5> laue_class;
  fio::PathText hkl_file, reference_file;
  fio::PathText angle_file;  // the diffractometer angles' file (ANGFIL), when the job names one
  int32_t read_failed = 0;  // -1 after a failed reading or estimation

  // Crystal and data.
  std::array<murv::Crystal_Cell, max_cells> cells{};
  int32_t cell_count = 0;
  murv::Space_Group space_group;
  murv::Hkl_Reflection_List hkl_list;  // Fo observed, Fc calculated, aux2 Fo - Fc when drawn
  std::vector<Reference_Point> reference_points;
  int32_t reference_count = 0;
  std::vector<Angle_Record> angle_records;
  int32_t angle_count = 0;
  float wavelength = 0.0f;
  float detector_distance = 0.0f;
  int32_t geometry = no_geometry;

  // Nodes, frame and view.
  murv::Hkl_Reflection_List estimated_list;  // the s field holds each node's d-spacing
  std::vector<Vec3f> estimated_coords;       // one row per entry of estimated_list's array
  std::vector<std::array<float, 4>> points_3d;  // x, y, z, value
  int32_t point_count = 0;
  std::array<std::array<Vec3f, 4>, max_cells> cell_axes_3d{};  // origin, a*, b*, c* per cell
  float mark_unit = 0.0f;  // 0.7 x the length of the latest frame's first vector
  float d_min = 0.0f;      // angstrom
  Vec3f section_u1{}, section_u2{};
  murv::Zone_Basis zone;
  int32_t view_axis = view_none;
  std::array<int32_t, 4> layer{}, index_min{}, index_max{};  // per view axis 1..4
  int32_t intensity_choice = 0;  // 0 observed, 1 calculated, 2 observed minus calculated
  float view_scale = 0.0f;       // graphics units per 1/angstrom
  float view_offset_x = 0.0f, view_offset_y = 0.0f;
  // The section's extent (xmin, xmax, ymin, ymax, 1/angstrom) of the last rescaling, reused
  // when neither view is shown.
  std::array<float, 4> view_extent{};

  // Display flags.
  bool mode_2d = false, mode_3d = false;
  bool show_points = false, show_absences = false, show_circles = false, show_cell_grids = false;
  std::array<bool, max_cells> cell_grid_flags{};
  std::array<bool, max_cells> move_cell{true, true, true};
  bool rotate_xy = false, rotate_z = false, translate = false, zoom = false;
  std::array<Resolution_Circle, max_circles> circles = start_circles();
  int32_t circle_count = 0;

  // Colours.
  int32_t grid_colour = rgb(255, 0, 0);
  int32_t node_colour = rgb(255, 255, 255);
  int32_t absence_colour = rgb(255, 0, 255);
  std::array<int32_t, 20> value_palette = start_value_palette;
  std::array<std::array<int32_t, 3>, max_cells> cell_axis_colours = start_cell_axis_colours;

  // Mouse and windows.
  bool dragging = false;
  std::array<int32_t, 2> drag_pixel{};
  std::array<float, 2> drag_point{};
  Vec3i selected_hkl{}, hover_hkl{};
  float surface_tilt = 22.5f;  // degrees, kept in 0..45
  float surface_azimuth = 0.0f;
  int32_t bitmap = 0;          // 0 when none
  int32_t child_window = -1;   // -1 when closed
  std::vector<int32_t> editor_windows;  // the editors open on files
  bool exit_requested = false;
};

inline Viewer_State viewer;

// Every field its start value; the fields the shell sets at start (system, directories and
// the settings path) are kept.
void Set_Viewer_Defaults();

}  // namespace kiprel
