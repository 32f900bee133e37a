// Contour maps over a regular grid: line sets at given levels (marching squares, a saddle
// cell resolved by the mean of its corners), filled bands between consecutive thresholds,
// two-colour graded fills, and the colour key of the bands. Lines and polygons are found
// in data units and drawn through a Plot, so every target and writer gets the same record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/graphics.h"
#include "kit/core/pg.h"

namespace kit::pg {

// The plot program's contour graph types.
enum class ContourGraph : int32_t {
  LinesFine = 1,        // "Line base - fine"
  LinesGross = 2,       // "Line base - gross"
  FillGranulated = 3,   // "Fill base - granulated"
  FillSmooth = 4,       // "Fill base - smooth"
  FillCustom = 5        // "Fill custom - granulated"
};

// The fill style code of solid fills in a given colour.
enum class FillStyle : int32_t { Solid = 4 };

// A regular grid: axis values x (nx) and y (ny), z column-major with the first index
// fastest, z[i + j * nx]. A cell with a corner equal to the missing-value marker (or
// not finite) is never drawn.
struct Grid {
  std::vector<double> x, y, z;
  std::optional<double> missing;
  std::size_t nx() const { return x.size(); }
  std::size_t ny() const { return y.size(); }
  double at(std::size_t i, std::size_t j) const { return z[i + j * x.size()]; }
  bool is_missing(double v) const;
};
// Throws std::invalid_argument when the grid has fewer than 2 values along an axis, z
// does not hold nx * ny values, or an axis is not strictly increasing.
void check_grid(const Grid& g);
// The smallest and largest drawn z (missing values left out); {0, 0} for none.
std::pair<double, double> z_range(const Grid& g);

// Scattered points (x, y, z) onto a regular nx x ny grid over x1..x2, y1..y2: each node the
// inverse-square-distance mean of the points within rx in x and ry in y of it (a point on
// the node gives its own value), or the missing-value marker when none is that near.
Grid grid_scattered(const std::vector<double>& xs, const std::vector<double>& ys, const std::vector<double>& zs,
                    double x1, double x2, std::size_t nx, double y1, double y2, std::size_t ny, double rx, double ry,
                    double missing);

// n levels equally spaced strictly inside zmin..zmax; none when the range is 0.
std::vector<double> equal_levels(double zmin, double zmax, int32_t n);

// The lines of one level, joined into polylines in data units (closed lines repeat their
// first point).
std::vector<std::vector<gfx::Pt>> contour_lines(const Grid& g, double level);

// Filled bands: thresholds t0 < t1 < ... < tn give n bands, band k holding the points
// with t_k <= z < t_{k+1} (the last band includes tn). The surface between the grid
// values is piecewise linear on four triangles per cell meeting at the cell's centre,
// which takes the mean of the corners. Band k is a list of polygons in data units.
std::vector<std::vector<std::vector<gfx::Pt>>> filled_bands(const Grid& g, const std::vector<double>& thresholds);
double polygon_area(const std::vector<gfx::Pt>& pts);  // signed, anticlockwise positive
// The same bands with each band's points in one buffer, as Graphics::polygons takes them:
// polygon p of band b is pts[b][ends[b][p - 1], ends[b][p]) (the first from 0). A map has
// tens of thousands of small polygons, and a buffer a band spares an allocation for each.
struct BandPolygons {
  std::vector<std::vector<gfx::Pt>> pts;
  std::vector<std::vector<std::size_t>> ends;
  std::size_t begin(std::size_t b, std::size_t p) const { return p == 0 ? 0 : ends[b][p - 1]; }
};
BandPolygons band_polygons(const Grid& g, const std::vector<double>& thresholds);

// The key texts of g bands, 8 characters each (blank-padded): "1 Min", "2" ... and g
// followed by " Max".
std::vector<std::string> band_key_labels(int32_t g);
// The custom-band counts the plot program allows: levels 3..50 (below 4 gives 3);
// granularity 4..20 rounded down to a multiple of 4.
int32_t clamp_contour_levels(int32_t levels);
int32_t clamp_granularity(int32_t g);

// A colour between a and b (0xBBGGRR), t in 0..1.
int32_t mix_colour(int32_t a, int32_t b, double t);

struct KeyEntry {
  std::string text;
  int32_t colour = 0;
};
// A colour key beside the plot area: "U" a row of boxes above it, "R" a column right of
// it. Texts are drawn trimmed, in text_colour at the given character size.
void colour_key(Plot& plot, const std::vector<KeyEntry>& entries, std::string_view position, int32_t text_colour,
                double char_width, double char_height);

// Drawing onto a plot whose area and units are set.
void draw_contour_lines(Plot& plot, const Grid& g, const std::vector<double>& levels,
                        const std::vector<int32_t>& colours, double line_width);
void draw_bands(Plot& plot, const Grid& g, const std::vector<double>& thresholds, const std::vector<int32_t>& colours);

// A contour map by graph type, as the plot program and the detector viewer draw it.
struct ContourMap {
  int32_t graph_type = 1;
  int32_t min_colour = 0xFF0000, max_colour = 0x0000FF;  // sets 1 and 2
  int32_t default_colour = 0;                             // sets 3..10 of line maps
  int32_t granules = 10;                                  // bands of a granulated fill
  int32_t smooth_bands = 64;                              // bands of a smooth fill
  int32_t granularity = 8;                                // custom bands (clamped)
  std::vector<int32_t> level_colours;                     // custom band colours 1..g
  std::string key_position = "U";
  int32_t key_text_colour = 0;
  double key_char_width = 0.008, key_char_height = 0.016;
};
// What was drawn: the thresholds and the key of the custom bands.
struct ContourResult {
  std::vector<double> levels;
  std::vector<KeyEntry> key;
};
ContourResult draw_contour_map(Plot& plot, const Grid& g, const ContourMap& map);

}  // namespace kit::pg
