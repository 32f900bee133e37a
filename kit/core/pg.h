// Presentation graphics on the kit's graphics state: a plot area with user units, data
// sets drawn as markers or lines, error bars, a border, axes with ticks, numbers and
// titles, and legends. The kit's numeric option codes are named here.
#pragma once

#include <cstdint>
#include <optional>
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

// The tick step of a range: 1, 2 or 5 times a power of ten, the one nearest to giving
// `wanted` intervals.
double tick_step(double lo, double hi, int32_t wanted = 5);
// Tick positions of a range at that step.
std::vector<double> ticks(double lo, double hi, int32_t wanted = 5);
// Minor ticks between (and beyond) the labelled ones: a step of 1 is cut in five, 2 in four,
// 5 in five. The labelled positions are not repeated.
std::vector<double> minor_ticks(double lo, double hi, double step);
// A logarithmic axis over lo..hi (both > 0): labelled ticks at the powers of ten (and at 2
// and 5 times them when the range holds fewer than two), minor ticks at 2..9 times them.
struct LogTicks {
  std::vector<double> major, minor;
};
LogTicks log_ticks(double lo, double hi);
// A number on a logarithmic axis: plain for 1e-4..1e5, else as 1E6.
std::string log_label(double value);
// A tick's number as the axis writes it: as many decimals as the step needs.
std::string tick_label(double value, double step);

// The Y-title placement codes "TV", "TR", "T9", "CV", "CR", "C9", "BV", "BR" and "B9": the
// first letter puts the title at the top, centre or bottom of the axis, the second sets it
// upright (V), turned a quarter clockwise (R) or a quarter anticlockwise (9). "--" and ""
// mean no title (nullopt); other codes are a programming error.
enum class TitleRow { Top, Centre, Bottom };
enum class TitleTurn { Upright, Clockwise, Anticlockwise };
struct YTitleCode {
  TitleRow row = TitleRow::Centre;
  TitleTurn turn = TitleTurn::Anticlockwise;
  bool operator==(const YTitleCode&) const = default;
};
std::optional<YTitleCode> y_title_code(std::string_view code);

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
  // User units in data values; on a logarithmic axis they must be above 0.
  void units(double x1, double y1, double x2, double y2);
  void clip(bool on) { clip_ = on; }
  // Logarithmic scales: data, axes and titles drawn afterwards use them. The axis option
  // "L" sets its axis logarithmic too.
  void logarithmic(bool x, bool y);
  bool log_x() const { return lx_; }
  bool log_y() const { return ly_; }
  gfx::Box plot_box() const { return box_; }
  // Selects the plot's area and units on the graphics state, clipped to the plot area or
  // not, for drawing in data units; the graphics state it draws through.
  void select(bool clip) { with_clip(clip); }
  gfx::Graphics& graphics() { return g_; }
  double units_x1() const { return ux1_; }
  double units_x2() const { return ux2_; }
  double units_y1() const { return uy1_; }
  double units_y2() const { return uy2_; }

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
  // The y title by its placement code ("TV" ... "B9"); "--" draws none.
  void y_title_coded(const std::string& text, std::string_view code, int32_t colour);
  // A legend box with its top left corner at (x, y) in fractions of the target.
  void legend(const std::vector<LegendEntry>& entries, double x, double y);

  // Characters of axis numbers and titles, fractions of the target width and height.
  void char_size(double width, double height) {
    cw_ = width;
    ch_ = height;
  }

 private:
  void with_clip(bool on);
  double tx(double v) const;
  double ty(double v) const;
  // The axis tick length as fractions of the target height (x axis) or width (y axis), so
  // both are as long in pixels.
  double tick_height() const;
  double tick_width() const;
  // What a target fraction is in the plot's (transformed) user units.
  double user_dx(double fx) const;
  double user_dy(double fy) const;
  double char_w() const;  // a character's width as a fraction of the target width
  gfx::Graphics& g_;
  bool lx_ = false, ly_ = false;
  double label_left_ = -1;   // where the y numbers end on the left, target fraction
  double label_bottom_ = -1; // the lowest point of the x numbers, target fraction
  gfx::Box area_{0, 0, 1, 1};
  gfx::Box box_{0, 0, 1, 1};
  double ux1_ = 0, uy1_ = 0, ux2_ = 1, uy2_ = 1;
  bool clip_ = true;
  double cw_ = 0.01, ch_ = 0.03;
};

}  // namespace kit::pg
