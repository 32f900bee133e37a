// The kit's graphics state and its drawing list. Programs draw into the selected target
// (a window, an off-screen bitmap, a dialog's picture field or a hard-copy driver) in
// user units; every primitive is recorded as a command in device-independent units (the
// target's unit square, y up), already clipped, so windows, bitmaps and every file writer
// replay the same record. Colours are RGB integers with red in the low byte (0x0000FF is
// red), or indices of a 256-entry palette.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit::gfx {

struct Pt {
  double x = 0, y = 0;
  bool operator==(const Pt&) const = default;
};

enum class LineType : int32_t { Solid = 0, Dotted = 1, Dashed = 2, DashDot = 3 };
enum class FillKind : int32_t { Outline = 0, Solid = 1, Hatched = 2 };
enum class Justify : int32_t { Left = 0, Centre = 1, Right = 2 };
enum class DrawMode : int32_t { Normal = 0, Xor = 1 };

// Marker shapes of data sets and single points.
enum class Marker : int32_t { Dot = 0, Plus = 1, Cross = 2, Square = 3, FilledSquare = 4, Circle = 5,
                              FilledCircle = 6, Triangle = 7, FilledTriangle = 8, Diamond = 9 };

struct Style {
  int32_t colour = 0;             // 0xBBGGRR
  LineType line_type = LineType::Solid;
  double line_width = 1;          // in device pixels of a 1000-pixel-high target
  DrawMode mode = DrawMode::Normal;
  bool pixel_width = false;       // line_width in device pixels of any target (not scaled)
  bool operator==(const Style&) const = default;
};

// Discs: ellipses of one size, drawn one after the other, each a polygon of `disc_sides`
// sides filled in `fill_colour` (not filled when negative), then outlined in the style. pts
// holds their centres as the drawing gave them, x across and y DOWN from the top: point i of
// a disc is (x + rx cos a, 1 - (y - ry sin a)), the very numbers of the outline it stands
// for. A plot's markers are such a run, one command however many they are.
enum class CmdKind { Clear, Polyline, Polygon, Marker, Text, Discs };
inline constexpr int disc_sides = 72;

struct Command {
  CmdKind kind = CmdKind::Polyline;
  Style style;
  std::vector<Pt> pts;            // Polyline/Polygon points; Marker and Text: one anchor; Discs: centres
  // Polylines and solid fills: when not empty, pts holds several polylines or polygons of
  // the one style, drawn one after the other, piece k being pts[ends[k - 1], ends[k]) (the
  // first from 0).
  std::vector<std::size_t> ends;
  // Polygons
  FillKind fill = FillKind::Solid;
  int32_t fill_density = 0, fill_angle = 0;
  // Markers
  Marker marker = Marker::Dot;
  double size = 0;                // marker size or text height, fraction of the target height
  // Texts
  std::string text;
  double char_width = 0;          // fraction of the target width
  int32_t font_family = 0;
  Justify justify = Justify::Left;
  double rotation = 0;            // degrees anticlockwise
  int32_t font_style = 0;         // text_style bits
  // Discs
  double radius_x = 0, radius_y = 0;  // fractions of the target width and height
  int32_t fill_colour = -1;
};

// Calls f(fill, outline) for each disc of a discs command, in order: the filled polygon (a
// Polygon command; its pts empty when the discs are not filled) and the closed outline (a
// Polyline command), as separate commands would draw them.
void for_each_disc(const Command& discs, const std::function<void(const Command&, const Command&)>& f);

// Calls f(points, count) for each polygon of a polygon command (each polyline of a polyline
// command), in order.
template <class F>
void for_each_polygon(const Command& c, F f) {
  if (c.ends.empty()) {
    f(c.pts.data(), c.pts.size());
    return;
  }
  std::size_t from = 0;
  for (std::size_t end : c.ends) {
    f(c.pts.data() + from, end - from);
    from = end;
  }
}

// Styles of a text's font.
namespace text_style {
inline constexpr int32_t italic = 1, underline = 2, strike_out = 4, bold = 8;
}

struct DrawList {
  double aspect = 4.0 / 3.0;      // width / height of the target, for markers and texts
  // Lines, fills and markers drawn with smoothed edges where the target allows it (windows,
  // bitmaps and raster files); exclusive-or commands are always drawn without, so that
  // drawing one twice restores the picture exactly. Texts are always smoothed.
  bool antialias = true;
  std::vector<Command> commands;
  // One line a command with coordinates to four decimals: what tests compare.
  std::string dump() const;
  void clear() { commands.clear(); }
};

// The outline of a marker as polygons (filled markers) or polylines, in the list's units.
struct Shape {
  std::vector<std::vector<Pt>> lines;
  std::vector<std::vector<Pt>> fills;
};
Shape marker_shape(const Command& marker, double aspect);

// Clipping to a rectangle, as every writer receives it.
struct Box {
  double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
  bool inside(Pt p) const { return p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2; }
};
// The visible pieces of a polyline.
std::vector<std::vector<Pt>> clip_polyline(const std::vector<Pt>& pts, const Box& box);
// The visible part of a polygon (empty when none).
std::vector<Pt> clip_polygon(const std::vector<Pt>& pts, const Box& box);

// The lines of a hatched polygon: parallel strokes at the polygon's fill angle (degrees
// anticlockwise on the target), `fill_density` lines per tenth of the target height (0
// gives 4), cut to the polygon's inside (even-odd).
std::vector<std::vector<Pt>> hatch_lines(const Command& polygon, double aspect);

// The typeface of a font family code: the last two digits 2 give a serif face, 3 a
// fixed-pitch face, anything else the sans-serif face (101, the plots' family, among them).
enum class Typeface { Sans, Serif, Mono };
Typeface typeface_of(int32_t family);
// How much a text's glyphs are stretched across: a character is `char_width` of the target
// wide against a nominal 0.6 of its height; 1 when no width is set.
double text_stretch(const Command& text, double aspect);

enum class TargetKind : int32_t { Window = 1, Bitmap = 2, PictureField = 3, HardCopy = 4 };

struct Target {
  TargetKind kind = TargetKind::Window;
  int32_t id = 0;
  int32_t width = 800, height = 600;   // pixels (for aspect and line widths)
  DrawList list;
  uint64_t serial = 0;                 // unique for the life of its Graphics
};

class Graphics;

// A target as select() and push() hand it back. It names the target and finds it again on
// every use, so it stays good when later selects add targets, and a use after the target
// was dropped stops with a message instead of reading freed memory.
class TargetRef {
 public:
  Target& operator*() const { return get(); }
  Target* operator->() const { return &get(); }
  Target& get() const;
  bool valid() const;

 private:
  friend class Graphics;
  TargetRef(const Graphics* g, uint64_t serial) : g_(g), serial_(serial) {}
  const Graphics* g_;
  uint64_t serial_;
};

// The state programs draw through: targets on a stack, area and units, clipping, colours,
// line and fill styles, fonts and the drawing mode.
class Graphics {
 public:
  Graphics();

  // Targets. A target is found or made by kind and id; select makes it current. Targets
  // live until they are dropped: a reference from current() stays good while later
  // selects add targets.
  TargetRef select(TargetKind kind, int32_t id, int32_t width = 0, int32_t height = 0);
  Target& current();
  void push(TargetKind kind, int32_t id, int32_t width = 0, int32_t height = 0);
  void pop();
  bool has_target(TargetKind kind, int32_t id) const;
  void drop_target(TargetKind kind, int32_t id);

  // The graphics area in fractions of the target, and user units over it.
  void area(double x1, double y1, double x2, double y2);
  void units(double x1, double y1, double x2, double y2);
  Box area_box() const { return area_; }
  // Clipping to a rectangle in fractions of the target (the plot area), or off.
  void clip_to(const Box& box);
  void clip_off();

  // Colours: an RGB integer, or a palette index; the palette's entries can be changed.
  void colour_rgb(int32_t bgr);
  void colour_index(int32_t index);
  void set_palette(int32_t index, int32_t bgr);
  int32_t palette(int32_t index) const;
  int32_t colour() const { return style_.colour; }
  void line_type(LineType t) { style_.line_type = t; }
  void line_width(double w) { style_.line_width = w; }
  void fill(FillKind kind, int32_t density = 0, int32_t angle = 0);
  FillKind fill_kind() const { return fill_; }
  void mode(DrawMode m) { style_.mode = m; }
  // Smoothed edges on the current target (on by default).
  void antialias(bool on) { current().list.antialias = on; }
  // Characters: size as fractions of the target's width and height, family code,
  // justification and rotation in degrees.
  void char_size(double width, double height);
  void font(int32_t family) { family_ = family; }
  void justify(Justify j) { justify_ = j; }
  void rotation(double degrees) { rotation_ = degrees; }

  // Primitives in user units.
  void clear(int32_t bgr = 0xFFFFFF);
  void move_to(double x, double y);
  void line_to(double x, double y);
  void line(double x1, double y1, double x2, double y2);
  void polyline(const std::vector<double>& xs, const std::vector<double>& ys);
  void rectangle(double x1, double y1, double x2, double y2);  // outline or fill by fill()
  void polygon(const std::vector<double>& xs, const std::vector<double>& ys);
  void polygon(const Pt* pts, std::size_t n);  // n points in user units
  // `count` polygons in user units, polygon k being pts[ends[k - 1], ends[k]) (the first
  // from 0), each as polygon() draws it; solid fills are recorded as one command.
  void polygons(const Pt* pts, const std::size_t* ends, std::size_t count);
  // The same from buffers the caller gives up: when every polygon has three points or more
  // and lies inside the clip (or clipping is off), the command takes them, turned into the
  // target's units in place, without a copy.
  void polygons(std::vector<Pt>&& pts, std::vector<std::size_t>&& ends);
  void circle(double x, double y, double radius_x);
  void marker(double x, double y, Marker m, double size);       // size: fraction of the height
  void text(double x, double y, const std::string& s);

  // User units to target fractions and back.
  Pt to_target(double x, double y) const;
  Pt to_user(Pt p) const;

  void reset();

 private:
  void emit_polyline(std::vector<Pt> pts);
  void emit_polygon(std::vector<Pt> pts);
  Command base(CmdKind kind) const;
  Target* find_serial(uint64_t serial) const;
  friend class TargetRef;

  std::vector<std::unique_ptr<Target>> targets_;
  uint64_t next_serial_ = 1;
  std::vector<std::size_t> stack_;
  std::size_t current_ = 0;
  Box area_;
  double ux1_ = 0, uy1_ = 0, ux2_ = 1, uy2_ = 1;
  bool clip_on_ = false;
  Box clip_;
  Style style_;
  FillKind fill_ = FillKind::Outline;
  int32_t fill_density_ = 0, fill_angle_ = 0;
  double char_w_ = 0.01, char_h_ = 0.02;
  int32_t family_ = 0;
  Justify justify_ = Justify::Left;
  double rotation_ = 0;
  Pt pen_;
  std::array<int32_t, 256> palette_{};
};

}  // namespace kit::gfx
