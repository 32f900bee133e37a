// The detector viewer's contour images: a frame of the current numor (or the sum of all its
// frames) in pixels, or a cut or projection of the reciprocal-space grid in r.l.u., with its
// title and intensity scale, drawn by the contour preferences into an off-screen bitmap that
// is put on the image pane.
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/core/pg.h"
#include "kit/core/pg_contour.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "murvlib/murv_math_general.h"
#include "plot/detector2d/pelv_detector2d.h"
#include "plot/graphics/pelv_graphics_detail.h"
#include "plot/state/pelv_detector2d_state.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_preferences_state.h"
#include "runtime/runtime.h"

namespace pelv {
namespace {

namespace gfx = kit::gfx;
namespace pg = kit::pg;
namespace res = kit::res;
using detail::font_family;
using detail::style_texts_since;
using detail::text_style_bits;
using detail::use_text_scaled;

constexpr int32_t Black = 0;
constexpr const char* Pixels_Mismatch = "Numor pixels do not match the detector";

double mu(int32_t size) { return double(size) / 1000.0; }
double mu2(int32_t size) { return 2.0 * double(size) / 1000.0; }



// The column or row of a limit: nint in pixels, the cell of the sorted axis in map mode, kept
// inside 1..n so that no window reaches past the image.
int32_t cell_of(float value, const std::vector<float>& axis, int32_t n) {
  const int32_t c = detector_viewer.map_mode ? murv::locate_rb(axis, value) : fio::nint(value);
  return std::clamp(c, 1, std::max(n, 1));
}

// The axes of the map view: x along H in the L and K views (K in the H view), y along K in
// the L view (L otherwise).
const std::vector<float>& view_axis_x() {
  const Detector_Viewer_State& v = detector_viewer;
  return v.l_view || v.k_view ? v.grid_h : v.grid_k;
}
const std::vector<float>& view_axis_y() {
  const Detector_Viewer_State& v = detector_viewer;
  return v.l_view ? v.grid_k : v.grid_l;
}

// The window image(i1:i2, j1:j2) as one contiguous grid, with its axis values.
pg::Grid image_window(float x1, float x2, float y1, float y2) {
  const Detector_Viewer_State& v = detector_viewer;
  pg::Grid grid;
  if (!v.image.allocated()) return grid;
  const int32_t ni = v.image.extent(1), nj = v.image.extent(2);
  const std::vector<float>& ax = v.map_mode ? view_axis_x() : v.pix_x;
  const std::vector<float>& ay = v.map_mode ? view_axis_y() : v.pix_y;
  int32_t i1 = cell_of(x1, ax, ni), i2 = cell_of(x2, ax, ni);
  int32_t j1 = cell_of(y1, ay, nj), j2 = cell_of(y2, ay, nj);
  if (i2 < i1) std::swap(i1, i2);
  if (j2 < j1) std::swap(j1, j2);
  for (int32_t i = i1; i <= i2; ++i)
    grid.x.push_back(std::size_t(i) <= v.pix_x.size() ? v.pix_x[std::size_t(i - 1)] : float(i));
  for (int32_t j = j1; j <= j2; ++j)
    grid.y.push_back(std::size_t(j) <= v.pix_y.size() ? v.pix_y[std::size_t(j - 1)] : float(j));
  grid.z.reserve(grid.x.size() * grid.y.size());
  for (int32_t j = j1; j <= j2; ++j)
    for (int32_t i = i1; i <= i2; ++i) grid.z.push_back(v.image(i, j));
  return grid;
}

bool contourable(const pg::Grid& grid) {
  try {
    pg::check_grid(grid);
    return true;
  } catch (const std::invalid_argument&) {
    return false;  // a window one pixel wide, or equal axis values: nothing to contour
  }
}

// Graph type 5: g bands between g + 1 thresholds from zmin to zmax, band i in level colour i,
// and their key above the frame.
void custom_bands(pg::Plot& plot, const pg::Grid& grid, double zmin, double zmax) {
  Plot_Preferences& pr = plot_preferences;
  pr.contour_levels = pg::clamp_contour_levels(pr.contour_levels);
  const int32_t g = pg::clamp_granularity(pr.contour_granularity);
  std::vector<double> t{zmin};
  std::vector<int32_t> colours;
  for (int32_t i = 1; i <= g; ++i) {
    t.push_back(zmin + double(i) * (zmax - zmin) / double(g));
    colours.push_back(pr.contour_colours(i));
  }
  if (zmax > zmin) pg::draw_bands(plot, grid, t, colours);
  std::vector<pg::KeyEntry> key;
  const std::vector<std::string> labels = pg::band_key_labels(g);
  for (int32_t i = 1; i <= g; ++i) key.push_back({labels[std::size_t(i - 1)], pr.contour_colours(i)});
  const Text_Style& num = pr.scale_y_text;
  gfx::Graphics& gr = plot.graphics();
  gr.font(font_family(num.font));
  const std::size_t from = gr.current().list.commands.size();
  pg::colour_key(plot, key, "U", num.colour, 0.8 * mu(num.size), 0.8 * mu2(num.size));
  style_texts_since(gr, from, num.style);
}

void draw_contours(pg::Plot& plot, const pg::Grid& grid, double zmin, double zmax) {
  const Plot_Preferences& pr = plot_preferences;
  if (!contourable(grid)) return;
  if (pr.contour_type == 5) {
    custom_bands(plot, grid, zmin, zmax);
  } else if (pr.contour_type >= 1 && pr.contour_type <= 4) {
    pg::ContourMap map;
    map.graph_type = pr.contour_type;
    map.min_colour = pr.contour_min_z;
    map.max_colour = pr.contour_max_z;
    pg::draw_contour_map(plot, grid, map);
  }
}

// The axis labels of the view: pixels, or the two in-plane axes of the map view.
std::pair<std::string, std::string> axis_labels() {
  const Detector_Viewer_State& v = detector_viewer;
  if (!v.map_mode) return {"X-Horizontal PIXEL", "Y-Vertical PIXEL"};
  if (v.l_view) return {" H-(r.l.u.)", " K-(r.l.u.)"};
  if (v.k_view) return {" H-(r.l.u.)", " L-(r.l.u.)"};
  return {" K-(r.l.u.)", " L-(r.l.u.)"};
}

void draw_texts_and_axes(gfx::Graphics& g, pg::Plot& plot, float x1, float y1) {
  const auto [xlabel, ylabel] = axis_labels();
  detail::draw_map_texts_and_axes(g, plot, xlabel, ylabel, x1, y1, "NT");
}

void status(int32_t part, const std::string& text) {
  const int32_t w = detector_viewer.viewer_window;
  if (w > 0 && res::drawing_window_open(w)) res::window_status_text(w, part, text);
}

// The frame sum of the detector image: `Counts` of pixel (j - 1) nx + i added to image(i, j)
// for the frames shown. A numor of another pixel count than the detector leaves the image 0.
void sum_frames() {
  Detector_Viewer_State& v = detector_viewer;
  if (!v.image.allocated()) return;
  v.image.fill(0.0f);
  const murv::SXTAL_Numor* n = Current_Detector_Numor();
  if (n == nullptr || !n->counts.allocated()) return;
  const int32_t npix = v.image.extent(1) * v.image.extent(2);
  if (n->n_pixels != npix || n->counts.extent(1) < npix) {
    status(1, Pixels_Mismatch);
    return;
  }
  const int32_t last = std::min(n->n_frames, n->counts.ubound(2));
  const int32_t f1 = v.projection_mode ? 1 : v.current_frame, f2 = v.projection_mode ? last : v.current_frame;
  float* out = v.image.data();
  for (int32_t f = std::max(f1, 1); f <= std::min(f2, last); ++f) {
    const float* counts = &n->counts(1, f);
    for (int32_t p = 0; p < npix; ++p) out[p] += counts[p];
  }
}

}  // namespace

void Draw_Detector_Image(float x1, float x2, float y1, float y2) {
  Detector_Viewer_State& v = detector_viewer;
  Graphics_State& s = graphics_state;
  Plot_Preferences& pr = plot_preferences;
  s.LastXmin = x1, s.LastXmax = x2, s.LastYmin = y1, s.LastYmax = y2;
  const pg::Grid grid = image_window(x1, x2, y1, y2);

  res::select_window(v.image_pane);
  Begin_Window_Bitmap(v.image_pane);
  gfx::Graphics& g = res::graphics();
  detail::whole_window(g);
  Graph_Frame_Fields whole;
  whole.area = std::array<float, 4>{0, 1, 0, 1};
  whole.units = std::array<float, 4>{0, s.WinUnitsX, 0, s.WinUnitsY};
  Set_Graph_Frame(1, whole);
  s.FrameLeft = s.FrameBottom;
  s.FrameRight = 1.0f - s.FrameBottom;
  g.line_width(1);
  g.line_type(gfx::LineType::Solid);
  g.rotation(0);
  detail::paint_window_and_frame(g, pr.contour_background, pr.contour_foreground);

  double zmin = 0, zmax = 0;
  if (!grid.z.empty()) {
    const auto [lo, hi] = std::minmax_element(grid.z.begin(), grid.z.end());
    zmin = *lo, zmax = *hi;
  }
  Graph_Frame_Fields plotted;
  plotted.pg_area = std::array<float, 4>{s.FrameLeft, s.FrameRight, s.FrameBottom, s.FrameTop};
  plotted.pg_units = std::array<float, 4>{x1, x2, y1, y2};
  plotted.pg_z = std::array<float, 2>{float(zmin), float(zmax)};
  Set_Graph_Frame(1, plotted);
  pg::Plot plot(g);
  plot.area(s.FrameLeft, s.FrameBottom, s.FrameRight, s.FrameTop);
  plot.units(x1, y1, x2 > x1 ? x2 : x1 + 1, y2 > y1 ? y2 : y1 + 1);
  plot.clip(true);
  draw_contours(plot, grid, zmin, zmax);
  draw_texts_and_axes(g, plot, x1, y1);

  detail::whole_window(g);
  g.line_width(2);
  plot.border(Black);
  g.line_width(1);
  End_Window_Bitmap(v.image_pane);
}

std::string Detector_Image_Title() {
  const Detector_Viewer_State& v = detector_viewer;
  auto at = [&](const std::vector<float>& axis) {
    const int32_t s = v.current_frame;
    return s >= 1 && std::size_t(s) <= axis.size() ? axis[std::size_t(s - 1)] : 0.0f;
  };
  if (v.map_mode) {
    const char axis = v.l_view ? 'L' : v.k_view ? 'K' : 'H';
    if (v.projection_mode) return std::string("Reciprocal Space contour plot projection along ") + axis + ":";
    const float value = at(v.l_view ? v.grid_l : v.k_view ? v.grid_k : v.grid_h);
    return std::string("Reciprocal Space contour plot cut at q") + axis + ":" + fio::line("(f8.3)", value);
  }
  if (v.projection_mode) return "2D contour plot of projection for all frames";
  return "2D contour plot, Numor: " + fio::line("(i7)", v.display_numor) + "  Frame: " +
         fio::line("(i3)", v.current_frame);
}

void Build_Reciprocal_Section() {
  Detector_Viewer_State& v = detector_viewer;
  const int32_t nh = v.grid_divisions[0], nk = v.grid_divisions[1], nl = v.grid_divisions[2];
  if (!v.hkl_grid.allocated() || nh < 1 || nk < 1 || nl < 1) return;
  const int32_t s = v.current_frame;
  // The in-plane extents, the axis along which the cut is taken, and the grid cell of
  // image point (i, j) at depth d.
  int32_t ni = nh, nj = nk, depth = nl;
  const std::vector<float>*ax = &v.grid_h, *ay = &v.grid_k;
  auto cell = [&](int32_t i, int32_t j, int32_t d) -> float {
    if (v.l_view) return v.hkl_grid(i, j, d);
    if (v.k_view) return v.hkl_grid(i, d, j);
    return v.hkl_grid(d, i, j);
  };
  if (!v.l_view && v.k_view) nj = nl, depth = nk, ay = &v.grid_l;
  if (!v.l_view && !v.k_view) ni = nk, nj = nl, depth = nh, ax = &v.grid_k, ay = &v.grid_l;
  v.image.allocate({fio::Bounds{1, ni}, fio::Bounds{1, nj}});
  for (int32_t j = 1; j <= nj; ++j)
    for (int32_t i = 1; i <= ni; ++i) {
      float sum = 0.0f;
      if (v.projection_mode) {
        for (int32_t d = 1; d <= depth; ++d) sum += cell(i, j, d);
      } else if (s >= 1 && s <= depth) {
        sum = cell(i, j, s);
      }
      v.image(i, j) = sum;
    }
  v.pix_x = *ax;
  v.pix_y = *ay;
  v.det_npix = ni * nj;
  v.view_x1 = v.pix_x.front(), v.view_x2 = v.pix_x.back();
  v.view_y1 = v.pix_y.front(), v.view_y2 = v.pix_y.back();
}

void Apply_Intensity_Scale(std::span<float> values, int32_t scale) {
  if (scale == 1) {
    for (float& x : values) x = x >= 1.0f ? std::log(x) : 0.0f;
  } else if (scale == 2) {
    for (float& x : values) x = x > 0.0f ? std::sqrt(x) : 0.0f;
  }
}

void Plot_Detector_Contour() {
  Detector_Viewer_State& v = detector_viewer;
  plot_preferences.contour_title = Detector_Image_Title();
  if (v.map_mode) Build_Reciprocal_Section();
  else sum_frames();
  if (v.image.allocated()) Apply_Intensity_Scale(v.image.flat(), v.intensity_scale);
  Draw_Detector_Image(v.view_x1, v.view_x2, v.view_y1, v.view_y2);
  v.plot_shown = true;
}

}  // namespace pelv
