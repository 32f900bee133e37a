// The detector viewer's state (detector2d/pelv_detector2d.h).
// Each record has reset() and one instance, registered with the runtime's state registry, so
// that fio::reset_states(fio::State_Scope::Program) puts it back.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kit/core/graphics.h"
#include "murvlib/murv_numor_data.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "runtime/array.h"
#include "runtime/fstr.h"
#include "runtime/path_text.h"
#include "runtime/state_registry.h"

namespace pelv {

// What one drawing surface of the detector viewer last used: the kit's graphics area
// (fractions) and units, two spare reals, the presentation-graphics area (fractions of the
// graphics area) and data units, and the z range of a contour image. Pairs are x1, x2, y1, y2.
struct Graph_Frame {
  std::array<float, 4> area{};
  std::array<float, 4> units{};
  std::array<float, 2> spare{};
  std::array<float, 4> pg_area{};
  std::array<float, 4> pg_units{};
  std::array<float, 2> pg_z{};
  friend bool operator==(const Graph_Frame&, const Graph_Frame&) = default;
};

// Frames of the viewer's drawing surfaces: 1 the contour image, 2 the omega scan, 3 the
// cross section.
inline constexpr int32_t N_Graph_Frames = 3;
inline constexpr int32_t Cut_Points = 50;
inline constexpr int32_t Cut_Values = 59;

// The state shared by the detector viewer's routines: its windows, what it shows, the numors
// read and the reciprocal-space grid of the current one. Reset whenever the viewer opens.
struct Detector_Viewer_State {
  // Windows: the viewer (its drawing area is the image pane), the numor panel in its side
  // pane (dialog 165), the cross-section and 3-D child windows (-1 while closed), and the
  // off-screen bitmaps the image pane and the cross-section window are drawn into (0 before
  // the first drawing).
  int32_t viewer_window = -1;
  int32_t panel_pane = 165;
  int32_t image_pane = -1;
  int32_t section_window = -1;
  int32_t gl_window = -1;
  int32_t image_bitmap = 0, section_bitmap = 0;
  // What was last drawn into each of the two bitmaps, kept for a replay.
  kit::gfx::DrawList image_drawing, section_drawing;
  // What the image pane shows (0 contour image, 1 omega scan), the child plot (0 none, 1
  // cross section, 2 3-D surface), the intensity scale (0 linear, 1 logarithm, 2 square
  // root) and the selection tool (0 rectangle, 1 line).
  int32_t display_mode = 0;
  int32_t side_plot = 0;
  int32_t intensity_scale = 0;
  int32_t select_tool = 0;
  bool plot_shown = false;
  // The instrument and its detector.
  fio::FStr<12> instrument_name;
  int32_t det_nx = 0, det_ny = 0, det_npix = 0;
  bool detector_known = false, use_instrument_file = false;
  // The image drawn, image(i, j) with i across, and the axis values of its columns and rows
  // (pix_x[i - 1] for column i); the window of it to draw; the zone chosen with the mouse.
  fio::Array<float, 2> image;
  std::vector<float> pix_x, pix_y;
  float view_x1 = 0, view_x2 = 0, view_y1 = 0, view_y2 = 0;
  float zone_x1 = 0, zone_x2 = 0, zone_y1 = 0, zone_y2 = 0;
  // The cross-section line (x, y of point k at cut_points(1..2, k)), its values (1..50 used,
  // 51..59 stay 0) and the omega scan, one value a frame.
  fio::Array<float, 2> cut_points{{fio::Bounds{1, 2}, fio::Bounds{1, Cut_Points}}};
  std::array<float, Cut_Values> cut_values{};
  std::vector<float> scan_values;
  // Reciprocal space chosen, all frames or sections summed, the axis of the map view.
  bool map_mode = false, projection_mode = false;
  bool h_view = false, k_view = false, l_view = true;
  // The numors read (record k at [k - 1]), the position and the number of the one shown.
  std::vector<murv::SXTAL_Numor> sxtal_numors;
  std::vector<murv::Powder_Numor> powder_numors;
  int32_t current_numor = 0, display_numor = 0;
  // Frame (or section) shown, the grid's divisions along H, K, L, frames or sections there are.
  int32_t current_frame = 0;
  std::array<int32_t, 3> grid_divisions{};
  int32_t frame_count = 0;
  // Reading: the range, the count read, whether reading succeeded.
  int32_t read_first = 0, read_last = 0, numor_count = 0;
  bool numors_read = false, data_loaded = false;
  // The instrument definition file and the listing of the data directory.
  fio::PathText instrument_file;  // kept whole
  int32_t dir_count = 0;
  std::vector<int32_t> dir_numors;
  std::vector<fio::PathText> dir_files;
  // A UB matrix typed by the user, in force instead of the numors' own once given.
  fio::Mat3f user_ub{};
  bool user_ub_given = false;
  // The brightest pixel and frame of the numor, the largest cell of the grid.
  int32_t max_pixel = 0, max_frame = 0;
  std::array<int32_t, 3> max_cell{};
  // The reciprocal-space grid, hkl_grid(h, k, l), its axis values and, per axis H, K, L, its
  // minimum, maximum, range and step (r.l.u.).
  fio::Array<float, 3> hkl_grid;
  std::vector<float> grid_h, grid_k, grid_l;
  std::array<float, 3> grid_min{}, grid_max{}, grid_range{}, grid_step{};
  // The selection band being dragged (window positions) and the indices last shown.
  int32_t dragging = 0;
  float band_x1 = 0, band_y1 = 0, band_x2 = 0, band_y2 = 0;
  std::array<float, 3> last_hkl{};
  // Rotation of the 3-D surface scene (column-major 4 x 4), kept from one surface to the next.
  std::array<float, 16> gl_rotation{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  One_Based<Graph_Frame, N_Graph_Frames> graph_frames;
  // The plot program's graphics units (x, y maxima) and presentation-graphics area found when
  // the viewer opened, put back when it closes.
  float saved_units_x = 0, saved_units_y = 0;
  std::array<float, 4> saved_frame{};
  void reset() { *this = Detector_Viewer_State{}; }
};
inline Detector_Viewer_State detector_viewer;
inline const fio::Registered_State detector_viewer_registration{"pelv_detector2d", fio::State_Scope::Program,
                                                                [] { detector_viewer.reset(); }};

}  // namespace pelv
