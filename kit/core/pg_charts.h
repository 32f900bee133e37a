// Histograms, polar and pie charts of presentation graphics, drawn through a Plot so that
// every target and writer gets the same record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/core/graphics.h"
#include "kit/core/pg.h"

namespace kit::pg {

// The kit's plot kinds, as the plot program asks for them.
enum class PlotKind : int32_t { Histogram = 1, Pie = 3, Lines = 6, Polar = 7 };

struct Bar {
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  std::size_t set = 0, row = 0;
};
// Bars from `base` over x1..x2: the rows (up to the longest set) share the range equally,
// and within a row the sets stand side by side; a set shorter than the longest gives bars
// of height 0 there. Zero-height bars are left out.
std::vector<Bar> histogram_bars(const std::vector<std::vector<double>>& sets, double x1, double x2, double base = 0);
// Draws the bars, each filled in its set's colour and outlined in outline_colour.
void histogram(Plot& plot, const std::vector<std::vector<double>>& sets, const std::vector<int32_t>& colours,
               int32_t outline_colour = 0);

// Polar charts: radius r and angle theta in degrees, anticlockwise from the right.
gfx::Pt polar_point(double r, double theta_degrees);
// Sets the plot's units to -rmax..rmax both ways (wider along the longer side of the plot
// area, so circles stay round) and draws the scale: circles at the radial ticks, spokes
// every 30 degrees, and, when options hold "N", the radii numbered along the right spoke
// and the angles at the spoke ends.
void polar_scale(Plot& plot, double rmax, int32_t colour, std::string_view options = "NT");
void polar_markers(Plot& plot, const std::vector<double>& r, const std::vector<double>& theta_degrees,
                   int32_t colour, gfx::Marker marker, double size);

// Pie slices of 360 * v / sum degrees each, the first from `start` degrees on, turning
// anticlockwise. Negative and non-finite values count as 0; with nothing to share every
// slice is empty.
struct Slice {
  double start = 0, sweep = 0;
};
std::vector<Slice> pie_slices(const std::vector<double>& values, double start = 90);
// The pie inside the plot area, round on the target: each slice filled in its colour (the
// last colour repeats) and outlined; labels, when given, outside the rim at mid-slice.
void pie(Plot& plot, const std::vector<double>& values, const std::vector<int32_t>& colours,
         const std::vector<std::string>& labels, int32_t outline_colour = 0);
// The pie's key: a filled square of each slice's colour before its text.
void pie_key(Plot& plot, const std::vector<std::string>& texts, const std::vector<int32_t>& colours, double x,
             double y);

}  // namespace kit::pg
