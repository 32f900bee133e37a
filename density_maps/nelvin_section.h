// nelvin's plot settings, the geometry of its sections and the section picture. Nothing here
// needs a window: the sampling works on the loaded map and the picture is drawn on the kit's
// graphics state, so the tests check both directly; the plot window (nelvin_plot.h) selects
// its off-screen picture, calls these and copies the picture to the screen.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "density_maps/nelvin.h"
#include "kit/core/graphics.h"
#include "runtime/array.h"

namespace nelvin {

namespace gfx = kit::gfx;

inline fio::Mat3f identity3() { return fio::Mat3f::from_rows({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}); }

// Which values a sum of layers takes (also single layers).
enum class SignFilter : int32_t { SumAll = 0, SumPositive = 1, SumNegative = 2 };

// The drawing modes.
namespace draw_mode {
inline constexpr int32_t contour = 1, filled = 2, surface = 3, isosurface = 4;
}

// A section through a plane: its two angles (degrees), its display square and its normal.
struct Plane_Frame {
  float u = 0.0f, v = 0.0f;
  float p0 = 0.0f, p1 = 1.0f, q0 = 0.0f, q1 = 1.0f;
  std::array<float, 3> normal{0.0f, 0.0f, 1.0f};
};

// The frame of the view drawn last: limits, steps and divisions of its horizontal, vertical
// and layer axes; the Cartesian window of an oblique section; the four corners in plot units.
struct SectionFrame {
  float h0 = 0, h1 = 1, v0 = 0, v1 = 1, d0 = 0, d1 = 1;
  float dh = 1, dv = 1, dd = 1;
  int32_t nh_div = 1, nv_div = 1, nd_div = 1;
  int32_t n_h = 2, n_v = 2;
  float x0 = 0, x1 = 1, y0 = 0, y1 = 1, dx = 1, dy = 1;
  std::array<gfx::Pt, 4> corners{};
  int32_t align = 0;     // the mask's alignment code
  bool oblique = false;  // the section is drawn in Cartesian geometry
  // The picture area (fractions of the picture) and the plot units of the last picture.
  std::array<double, 4> area{0, 0, 1, 1};
  std::array<double, 4> units{0, 0, 1, 1};
};

// The array the picture contours, first index along the horizontal axis.
struct Section_Grid {
  int32_t n1 = 0, n2 = 0;
  std::vector<float> v;
  // Throws std::bad_alloc when it cannot be allocated.
  void allocate(int32_t a, int32_t b) {
    v.clear();
    v.shrink_to_fit();
    n1 = n2 = 0;
    v.assign(std::size_t(a) * std::size_t(b), 0.0f);
    n1 = a;
    n2 = b;
  }
  float& operator()(int32_t i, int32_t j) { return v[std::size_t(i - 1) + std::size_t(n1) * std::size_t(j - 1)]; }
  float operator()(int32_t i, int32_t j) const {
    return v[std::size_t(i - 1) + std::size_t(n1) * std::size_t(j - 1)];
  }
};

// The plot window's settings.
struct Fourier_Plot_State {
  int32_t mode = draw_mode::contour;
  int32_t view = 1;                       // 1 (x, y; layers z), 2 (y, z; x), 3 (z, x; y)
  std::array<int32_t, 3> layer{1, 1, 1};  // along x, y, z
  int32_t nlevels = levels;
  bool sigma = false, user_range = false;
  float dens_min = 0, dens_max = 0, sig_min = 0, sig_max = 0;
  std::array<float, levels> level_values{};
  std::array<std::string, levels> key_labels;
  int32_t nlevels_drawn = 0;
  bool user_set = false;
  bool summing = false;
  int32_t nranges = 1;
  float sum_from = 0, sum_to = 0;                // as the layers dialog keeps them
  std::array<std::array<float, 2>, 2> ranges{};  // each range's lower and upper bound
  SignFilter sign = SignFilter::SumAll;
  bool plane = false;
  float plane_height = 0;
  Plane_Frame plane_frame;
  std::array<std::string, 3> plane_points;
  bool legend = false, atoms = false, peaks = false, pointer = false;
  float azimuth = -90.0f, elevation = 22.5f;
  bool isosurface = false;
  float iso_sigma = 1.5f;
  fio::Mat3f view_rotation = identity3();
  bool bonds = false;
  murv::Atom_Site_List expanded;
  bool expanded_built = false;
  SectionFrame frame;
  int32_t bitmap = 0;
  int32_t button = 0, press_x = 0, press_y = 0;
  fio::PathText metafile, postscript;
  std::array<int32_t, 5> saved_menu{};
  // Derived rotations kept for the atoms drawing: the plane frame's and the last one-axis one.
  fio::Mat3f plane_rotation = identity3();
  fio::Mat3f axis_rotation = identity3();
};

// The isosurface view's polygons: vertices x, y, z (fractions of the cell as computed, then
// Cartesian, centred and turned by the mouse) and the polygon code on each vertex.
struct Isosurface_List {
  std::vector<std::array<float, 4>> points;  // the points in use
  std::array<float, 3> centre{};
  std::array<float, 4> window{0, 1, 0, 1};  // Xmin, Xmax, Ymin, Ymax (angstrom)
  bool user_box = false;
  std::array<float, 6> box{0, 1, 0, 1, 0, 1};
};

// A structure fragment drawn over the isosurface, read from the job's .enl file: per entry
// the atom number, the neighbour count and up to 10 neighbour entries.
struct BondOverlay {
  bool loaded = false;
  int32_t n = 0;
  std::vector<std::array<int32_t, 12>> entries;
  std::vector<std::array<float, 3>> frac, cart;
  std::array<float, 3> centre{};
};

// The start values of the settings; the sign filter is kept.
void reset_fourier_plot_settings(Fourier_Plot_State& ps);

// ==== Geometry ================================================================================

// A value replaced by exactly 0 when its magnitude is at most 1e-4.
float snap(float x);
std::array<float, 3> Frac_To_Cart(const Fourier_Map_Data& map, const std::array<float, 3>& f);
std::array<float, 3> Cart_To_Frac(const Fourier_Map_Data& map, const std::array<float, 3>& c);

// Adds layer L (of the view's layer axis) of the density, resampled on the Cartesian grid of
// the frame (2 N_h + 1 by 2 N_v + 1 nodes), into the grid through the sign filter; the number
// of vertical nodes.
int32_t Resample_Oblique_Section(const Fourier_Map_Data& map, Fourier_Plot_State& ps, Section_Grid& grid, int32_t L);
// Adds the plane section (one slice, or eleven when summing) into the 50 x 50 grid.
void Sample_Plane_Section(const Fourier_Map_Data& map, Fourier_Plot_State& ps, Section_Grid& grid);
// The grid's bilinear value at a point in plot units.
float Section_Value_At(const Fourier_Plot_State& ps, const Section_Grid& grid, float h, float v);

using Point3 = std::array<float, 3>;
Point3 Rotate_About_X(Fourier_Plot_State& ps, float degrees, const Point3& p);
Point3 Rotate_About_Y(Fourier_Plot_State& ps, float degrees, const Point3& p);
Point3 Rotate_About_Z(Fourier_Plot_State& ps, float degrees, const Point3& p);
Point3 Rotate_Into_Plane(Fourier_Plot_State& ps, const Point3& p);
Point3 Rotate_From_Plane(Fourier_Plot_State& ps, const Point3& p);
// A colour number of the depth ramp: lo gives 95, hi 83 (95 also when lo equals hi).
int32_t Depth_Colour_Index(float w, float lo, float hi);
// The stored view rotation applied to points (the bond overlay's, the isosurface list's).
void Rotate_View_Objects(const Fourier_Plot_State& ps, std::vector<Point3>& points);

// ==== Section picture =========================================================================

// Where the picture goes and what it needs beyond the map and the settings.
struct SectionTarget {
  gfx::Graphics& g;
  int32_t width = 800, height = 600;  // the window's pixels
  std::string map_title;
  // The atoms and peaks near the section, drawn in modes 1 and 2 when the atoms are shown,
  // over the contours and before the corners of an oblique section are masked.
  std::function<void(SectionTarget&)> draw_atoms;
};

// The level values of the section: m0 + k (m1 - m0) / (n + 1), k = 1..n.
std::vector<float> fourier_level_values(float m0, float m1, int32_t n);
// A level's key label: F10.3 in 15 characters.
std::string fourier_key_label(float value);
// The section frame of the current view (the limits, steps and divisions).
void fourier_section_frame(const Fourier_Map_Data& map, Fourier_Plot_State& ps);
// Fills the section grid of the current view (frame set first); false, with nothing drawn
// later, when the grid cannot be allocated.
bool fill_fourier_section(const Fourier_Map_Data& map, Fourier_Plot_State& ps, Section_Grid& grid);
// The layer a summing bound selects: nint((b - dmin) / step) + 1 within 1..Nd.
int32_t summing_layer(float bound, float dmin, float step, int32_t nd);

// Draws the picture on the selected target (cleared first); returns the status-bar text.
// An empty optional: the grid could not be allocated and nothing was drawn.
std::optional<std::string> Draw_Fourier_Section(const Fourier_Map_Data& map, Fourier_Plot_State& ps,
                                                const Fourier_Gui_Settings& st, Section_Grid& grid,
                                                SectionTarget& target);
void Draw_Oblique_Frame(SectionTarget& t, const Fourier_Plot_State& ps, const std::array<gfx::Pt, 4>& c);
void Mask_Oblique_Corners(SectionTarget& t, const std::array<gfx::Pt, 4>& c, int32_t align);
void Draw_Fourier_Legend(SectionTarget& t, Fourier_Plot_State& ps, const Fourier_Gui_Settings& st);
// The status text of the current picture.
std::string Show_Fourier_Status(const Fourier_Map_Data& map, const Fourier_Plot_State& ps);

}  // namespace nelvin
