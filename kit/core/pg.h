// Presentation graphics on the kit's graphics state: a plot area with user units, data
// sets drawn as markers or lines, error bars, a border, axes with ticks, numbers and
// titles, and legends. The kit's numeric option codes are named here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/graphics.h"

namespace kit::pg {

// Data-set styles as the programs number them.
enum class PlotStyle : int32_t { Lines = 6, Markers = 7 };

// The kit's marker codes and the shapes they draw.
inline constexpr int32_t marker_plus = 14;
gfx::Marker marker_of_code(int32_t code);  // 14 and 221..227; others draw a dot

// Axis options: "T" tick marks, "N" numbers (in either order), "I" ticks inside,
// "L" a logarithmic scale. Unknown letters are a programming error.
struct AxisOptions {
  bool ticks = false, numbers = false, inside = false, logarithmic = false;
};
AxisOptions axis_options(std::string_view letters);

// Where an axis title goes: "R" along the lower edge at its right end, "9" along the
// y axis turned by 90 degrees, "C" centred under or beside the axis.
enum class TitlePlace { Centre, Right, Rotated };
TitlePlace title_place(std::string_view letter);

// Tick positions of a range: steps of 1, 2 or 5 times a power of ten, about `wanted` of them.
std::vector<double> ticks(double lo, double hi, int32_t wanted = 5);
// A tick's number as the axis writes it: as many decimals as the step needs.
std::string tick_label(double value, double step);

struct LegendEntry {
  std::string text;
  int32_t colour = 0;
  bool line = true;            // a line sample, or a marker
  gfx::Marker marker = gfx::Marker::Dot;
};

class Plot {
 public:
  explicit Plot(gfx::Graphics& g) : g_(g) {}

  // The plot area in fractions of the graphics area; user units over it; clipping of data
  // to the plot area.
  void area(double x1, double y1, double x2, double y2);
  void units(double x1, double y1, double x2, double y2);
  void clip(bool on) { clip_ = on; }
  gfx::Box plot_box() const { return box_; }

  void markers(const std::vector<double>& xs, const std::vector<double>& ys, int32_t colour, gfx::Marker m,
               double size);
  void lines(const std::vector<double>& xs, const std::vector<double>& ys, int32_t colour,
             gfx::LineType type = gfx::LineType::Solid);
  void error_bars(const std::vector<double>& xs, const std::vector<double>& ys, const std::vector<double>& sigma,
                  int32_t colour);
  // A data set in one of the two styles.
  void data_set(PlotStyle style, const std::vector<double>& xs, const std::vector<double>& ys, int32_t colour,
                int32_t marker_code = marker_plus, double marker_size = 0.01);

  void border(int32_t colour);
  // The x axis along y = at (user units), the y axis along x = at.
  void x_axis(double at, std::string_view options, int32_t colour);
  void y_axis(double at, std::string_view options, int32_t colour);
  void x_title(const std::string& text, std::string_view place, int32_t colour);
  void y_title(const std::string& text, std::string_view place, int32_t colour);
  // A legend box with its top left corner at (x, y) in fractions of the target.
  void legend(const std::vector<LegendEntry>& entries, double x, double y);

  // Characters of axis numbers and titles, fractions of the target width and height.
  void char_size(double width, double height) {
    cw_ = width;
    ch_ = height;
  }

 private:
  void with_clip(bool on);
  gfx::Graphics& g_;
  gfx::Box area_{0, 0, 1, 1};
  gfx::Box box_{0, 0, 1, 1};
  double ux1_ = 0, uy1_ = 0, ux2_ = 1, uy2_ = 1;
  bool clip_ = true;
  double cw_ = 0.01, ch_ = 0.03;
};

}  // namespace kit::pg
