// Presentation graphics: data sets, axes, titles and legends drawn through the graphics
// state, so every target and writer gets the same commands.
#include "kit/core/pg.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "kit/core/dialog_model.h"
#include "kit/core/text_out.h"

namespace kit::pg {

// Turns data values into drawing commands for a rectangular plot: free functions read option
// letters and choose tick positions and labels, and Plot maps values through tx and ty, taking
// log10 on a logarithmic axis. Data, border, axes and titles start with with_clip, which selects
// the plot box and the transformed units again, so changes to area or units count from the next
// drawing call. The legend selects the whole target instead. Each axis records how far its numbers
// reach, and the titles are placed from that, so an axis should be drawn before its title.
gfx::Marker marker_of_code(int32_t code) {
  switch (code) {
    case marker_plus: return gfx::Marker::Plus;
    case 221: return gfx::Marker::Square;
    case 222: return gfx::Marker::Circle;
    case 223: return gfx::Marker::Triangle;
    case 224: return gfx::Marker::Diamond;
    case 225: return gfx::Marker::FilledSquare;
    case 226: return gfx::Marker::FilledCircle;
    case 227: return gfx::Marker::FilledTriangle;
    default: return gfx::Marker::Dot;
  }
}

// Letters may come in any order and repeats change nothing. An empty string leaves all four flags
// off, which draws a bare axis line.
AxisOptions axis_options(std::string_view letters) {
  AxisOptions o;
  for (char c : letters) {
    switch (c) {
      case 'T': o.ticks = true; break;
      case 'N': o.numbers = true; break;
      case 'I': o.inside = true; break;
      case 'L': o.logarithmic = true; break;
      default: usage_error("unknown axis option '" + std::string(1, c) + "' in \"" + std::string(letters) + "\"");
    }
  }
  return o;
}

// An empty string counts as centred. There is no return after usage_error, so the function relies
// on that call not coming back.
TitlePlace title_place(std::string_view letter) {
  if (letter == "R") return TitlePlace::Right;
  if (letter == "9") return TitlePlace::Rotated;
  if (letter == "C" || letter.empty()) return TitlePlace::Centre;
  usage_error("unknown title placing \"" + std::string(letter) + "\"");
}

// Both letters are checked before a code is refused, so the message can quote it whole. "T9" gives
// Top and Anticlockwise; "TX" sets the row but fails on the turn and ends in usage_error.
std::optional<YTitleCode> y_title_code(std::string_view code) {
  if (code.empty() || code == "--") return std::nullopt;
  YTitleCode c;
  if (code.size() == 2) {
    bool row_ok = true, turn_ok = true;
    switch (code[0]) {
      case 'T': c.row = TitleRow::Top; break;
      case 'C': c.row = TitleRow::Centre; break;
      case 'B': c.row = TitleRow::Bottom; break;
      default: row_ok = false;
    }
    switch (code[1]) {
      case 'V': c.turn = TitleTurn::Upright; break;
      case 'R': c.turn = TitleTurn::Clockwise; break;
      case '9': c.turn = TitleTurn::Anticlockwise; break;
      default: turn_ok = false;
    }
    if (row_ok && turn_ok) return c;
  }
  usage_error("unknown y title code \"" + std::string(code) + "\"");
}

double tick_step(double lo, double hi, int32_t wanted) {
  // The negated comparison also catches NaN. The 0 returned here is what steps_over and
  // minor_ticks take to mean "no ticks".
  if (!(hi > lo) || !std::isfinite(lo) || !std::isfinite(hi) || wanted < 1) return 0;
  double raw = (hi - lo) / wanted;
  double mag = std::pow(10.0, std::floor(std::log10(raw)));
  double f = raw / mag;
  // The rough step is split into a power of ten and a factor from 1 up to 10, and the factor is
  // rounded to 1, 2, 5 or 10. For 0..37 with 5 wanted, raw is 7.4, mag 1 and the step 10; for
  // 0..10 raw is 2 and stays 2.
  return (f < 1.5 ? 1 : f < 3 ? 2 : f < 7 ? 5 : 10) * mag;
}

namespace {
// Lists the multiples of step inside lo..hi, both ends included. A step of 0 or NaN gives an empty
// list.
std::vector<double> steps_over(double lo, double hi, double step) {
  std::vector<double> out;
  if (!(step > 0)) return out;
  // The slack of a billionth of a step keeps a lo that is itself a multiple, even if the division
  // lands just above the whole number. With lo = -3 and step 2, ceil(-1.5) is -1 and the first
  // tick is -2.
  double first = std::ceil(lo / step - 1e-9) * step;
  // The cap ends the loop when the step is tiny against the range, or too small to change v at
  // all.
  for (int i = 0; i < 100000; ++i) {
    // Each position comes from its index and not from a running sum, so rounding errors do not
    // build up along the axis.
    double v = first + i * step;
    if (v > hi + step * 1e-9) break;
    // A rounding remainder near zero becomes exactly 0; otherwise a tiny negative value would be
    // printed as "-0.0".
    out.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
  }
  return out;
}
}  // namespace

std::vector<double> ticks(double lo, double hi, int32_t wanted) { return steps_over(lo, hi, tick_step(lo, hi, wanted)); }

std::vector<double> minor_ticks(double lo, double hi, double step) {
  std::vector<double> out;
  if (!(step > 0)) return out;
  // The leading digit of the step decides the division: 2 is cut in four (minor step 0.5), 0.5 has
  // mantissa 5 and is cut in five (0.1). The small addition stops a power of ten whose logarithm
  // falls just short from being read as the decade below.
  double mant = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  int parts = std::lround(mant) == 2 ? 4 : 5;
  double minor = step / parts;
  for (double v : steps_over(lo, hi, minor)) {
    // A whole number of labelled steps means the position already has a long tick, so it is left
    // out here.
    double k = v / step;
    if (std::abs(k - std::round(k)) > 1e-6) out.push_back(v);
  }
  return out;
}

LogTicks log_ticks(double lo, double hi) {
  LogTicks t;
  // Bounds that are not positive, not finite or not in rising order give two empty lists.
  if (!(lo > 0) || !(hi > lo) || !std::isfinite(hi)) return t;
  const double eps = 1e-9;
  // The powers of ten that enclose the range. For 3..200 they are k0 = 0 and k1 = 3, and the
  // bounds test in the loops drops whatever falls outside.
  int k0 = static_cast<int>(std::floor(std::log10(lo) + eps)), k1 = static_cast<int>(std::ceil(std::log10(hi) - eps));
  int decades = 0;
  for (int k = k0; k <= k1; ++k) {
    double d = std::pow(10.0, k);
    // Counts the powers of ten within the range before any tick is sorted, because the count
    // decides where 2 and 5 go. 3..200 holds 10 and 100, so they stay minor; 1..5 holds just 1, so
    // its labelled ticks are 1, 2 and 5 and its minor ones 3 and 4.
    if (d >= lo * (1 - eps) && d <= hi * (1 + eps)) ++decades;
  }
  for (int k = k0; k <= k1 && k - k0 < 400; ++k) {
    double d = std::pow(10.0, k);
    for (int m = 1; m <= 9; ++m) {
      double v = m * d;
      if (v < lo * (1 - eps) || v > hi * (1 + eps)) continue;
      if (m == 1 || (decades < 2 && (m == 2 || m == 5))) t.major.push_back(v);
      else t.minor.push_back(v);
    }
  }
  return t;
}

// The value must be above 0. Outside the plain range one leading digit is written, which is enough
// for the 1 to 9 times a power of ten that log_ticks produces: 200000 becomes "2E5".
std::string log_label(double value) {
  char buf[64];
  double k = std::log10(value);
  if (k >= -4 - 1e-9 && k <= 5 + 1e-9) {
    // Enough decimals to reach the first significant digit: 0.02 has k of about -1.7 and gets two.
    // The small subtraction keeps an exact power such as 0.001 at three.
    int decimals = std::max(0, static_cast<int>(std::ceil(-k - 1e-9)));
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  } else {
    std::snprintf(buf, sizeof buf, "%.0fE%d", value / std::pow(10.0, std::floor(k + 1e-9)),
                  static_cast<int>(std::floor(k + 1e-9)));
  }
  return buf;
}

std::string tick_label(double value, double step) {
  // Counts on a step above 0 with one significant digit, as tick_step gives: 0.5 needs one
  // decimal, 0.02 two. The small subtraction absorbs rounding in the logarithm, which would
  // otherwise add a decimal to a step of 0.1.
  int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", std::min(decimals, 10), value);
  return buf;
}

void Plot::area(double x1, double y1, double x2, double y2) {
  area_ = g_.area_box();
  // The box is worked out once, from the graphics area at the time of the call, so a later change
  // of that area does not move the plot. In an area running from 0.5 to 1, fractions 0.1 and 0.9
  // become 0.55 and 0.95.
  box_ = {area_.x1 + x1 * (area_.x2 - area_.x1), area_.y1 + y1 * (area_.y2 - area_.y1),
          area_.x1 + x2 * (area_.x2 - area_.x1), area_.y1 + y2 * (area_.y2 - area_.y1)};
}

// The values are kept untransformed, and tx and ty are applied at each use, so the scale can
// change without setting the units again. The first value may be the larger one, which reverses
// the axis.
void Plot::units(double x1, double y1, double x2, double y2) {
  ux1_ = x1;
  uy1_ = y1;
  ux2_ = x2;
  uy2_ = y2;
  if ((lx_ && (x1 <= 0 || x2 <= 0)) || (ly_ && (y1 <= 0 || y2 <= 0)))
    usage_error("a logarithmic axis needs units above 0");
}

void Plot::logarithmic(bool x, bool y) {
  lx_ = x;
  ly_ = y;
  // Passes the stored units back through units for its check alone. The default units start at 0,
  // so positive units must be set before a scale is made logarithmic.
  units(ux1_, uy1_, ux2_, uy2_);
}

// A value with no logarithm becomes NaN, which the data-drawing methods find with isfinite and
// leave out.
double Plot::tx(double v) const { return lx_ ? (v > 0 ? std::log10(v) : std::nan("")) : v; }
double Plot::ty(double v) const { return ly_ ? (v > 0 ? std::log10(v) : std::nan("")) : v; }

// Selects the plot's area and units on the graphics state, clipped or not.
void Plot::with_clip(bool on) {
  g_.area(box_.x1, box_.y1, box_.x2, box_.y2);
  // The graphics state receives transformed units, so every coordinate drawn after this must have
  // gone through tx and ty as well.
  g_.units(tx(ux1_), ty(uy1_), tx(ux2_), ty(uy2_));
  if (on) g_.clip_to(box_);
  else g_.clip_off();
}

double Plot::tick_height() const { return 0.012; }
// Dividing by the aspect turns a fraction of the height into one of the width. On a target of 1500
// by 1000 pixels, 0.012 / 1.5 = 0.008 of the width is 12 pixels, the same as 0.012 of the height.
double Plot::tick_width() const { return 0.012 / g_.current().list.aspect; }
// With units 0..100 over a box from 0.1 to 0.9, a fraction of 0.008 is 1 unit. On a reversed axis
// the result is negative, so a positive fraction still points right in the picture, and up in
// user_dy.
double Plot::user_dx(double fx) const { return fx * (tx(ux2_) - tx(ux1_)) / (box_.x2 - box_.x1); }
double Plot::user_dy(double fy) const { return fy * (ty(uy2_) - ty(uy1_)) / (box_.y2 - box_.y1); }
// Without a set width, a character is taken as 0.6 of its height.
double Plot::char_w() const { return cw_ > 0 ? cw_ : 0.6 * ch_ / g_.current().list.aspect; }

void Plot::markers(const std::vector<double>& xs, const std::vector<double>& ys, int32_t colour, gfx::Marker m,
                   double size) {
  with_clip(clip_);
  g_.colour_rgb(colour);
  // Points beyond the end of the shorter list are ignored, here and in the other data drawing.
  for (std::size_t i = 0; i < std::min(xs.size(), ys.size()); ++i) {
    double x = tx(xs[i]), y = ty(ys[i]);
    if (std::isfinite(x) && std::isfinite(y)) g_.marker(x, y, m, size);
  }
}

void Plot::lines(const std::vector<double>& xs, const std::vector<double>& ys, int32_t colour, gfx::LineType type) {
  with_clip(clip_);
  g_.colour_rgb(colour);
  g_.line_type(type);
  // A point a logarithmic axis cannot show breaks the line.
  std::vector<double> px, py;
  auto flush = [&] {
    // A run of one point has no line to draw and is dropped. On a logarithmic y axis the values 1,
    // -1, 2, 3 give a single line, from 2 to 3.
    if (px.size() >= 2) g_.polyline(px, py);
    px.clear();
    py.clear();
  };
  for (std::size_t i = 0; i < std::min(xs.size(), ys.size()); ++i) {
    double x = tx(xs[i]), y = ty(ys[i]);
    if (!std::isfinite(x) || !std::isfinite(y)) {
      flush();
      continue;
    }
    px.push_back(x);
    py.push_back(y);
  }
  flush();
  // Back to solid, so that axes and borders drawn next do not take on this data set's line type.
  g_.line_type(gfx::LineType::Solid);
}

void Plot::error_bars(const std::vector<double>& xs, const std::vector<double>& ys, const std::vector<double>& sigma,
                      int32_t colour) {
  with_clip(clip_);
  g_.colour_rgb(colour);
  // Half the cap's width is 0.3% of the plot box, whatever the units.
  double cap = user_dx(0.003 * (box_.x2 - box_.x1));
  for (std::size_t i = 0; i < std::min({xs.size(), ys.size(), sigma.size()}); ++i) {
    double x = tx(xs[i]), lo = ty(ys[i] - sigma[i]), hi = ty(ys[i] + sigma[i]);
    if (!std::isfinite(x) || !std::isfinite(hi)) continue;
    // A bar whose lower end has no logarithm runs down to the edge of the plot: y = 2 with sigma 3
    // would reach -1. Without a finite upper end the bar has been skipped already.
    if (!std::isfinite(lo)) lo = std::min(ty(uy1_), ty(uy2_));
    g_.line(x, lo, x, hi);
    g_.line(x - cap, lo, x + cap, lo);
    g_.line(x - cap, hi, x + cap, hi);
  }
}

void Plot::data_set(PlotStyle style, const std::vector<double>& xs, const std::vector<double>& ys, int32_t colour,
                    int32_t marker_code, double marker_size) {
  // Any style other than Markers is drawn as lines, and the marker arguments are then unused.
  if (style == PlotStyle::Markers) markers(xs, ys, colour, marker_of_code(marker_code), marker_size);
  else lines(xs, ys, colour);
}

void Plot::border(int32_t colour) {
  with_clip(false);
  g_.colour_rgb(colour);
  // The fill kind is saved and put back, so drawing a border does not change how the caller's next
  // shapes are filled.
  gfx::FillKind keep = g_.fill_kind();
  g_.fill(gfx::FillKind::Outline);
  g_.rectangle(tx(ux1_), ty(uy1_), tx(ux2_), ty(uy2_));
  g_.fill(keep);
}

namespace {
// The labelled and minor ticks of an axis over lo..hi; the step of the labelled ones (1 on a
// logarithmic axis).
double axis_ticks(double lo, double hi, bool log, std::vector<double>& major, std::vector<double>& minor) {
  if (log) {
    LogTicks t = log_ticks(lo, hi);
    major = std::move(t.major);
    minor = std::move(t.minor);
    return 1;
  }
  // tick_step and ticks both use the default number of intervals here, so this is the step the
  // labelled ticks were built with. lo must be the smaller bound.
  double step = tick_step(lo, hi);
  major = ticks(lo, hi);
  minor = minor_ticks(lo, hi, step);
  return step;
}
}  // namespace

// Axes: labelled ticks by the 1-2-5 rule (or at the powers of ten), minor ticks half as
// long, every tick as long in pixels on both axes; numbers outside the ticks.
void Plot::x_axis(double at, std::string_view options, int32_t colour) {
  AxisOptions o = axis_options(options);
  // "L" can switch the scale on but its absence does not switch it off. This has to come before
  // the first use of tx, or the axis would be laid out on the old scale.
  if (o.logarithmic && !lx_) logarithmic(true, ly_);
  with_clip(false);
  g_.colour_rgb(colour);
  const double y = ty(at), x1 = tx(ux1_), x2 = tx(ux2_);
  g_.line(x1, y, x2, y);
  std::vector<double> major, minor;
  // Ticks are found in data values and transformed when drawn. The bounds are put in order first,
  // because a reversed axis would otherwise get no ticks.
  const double step = axis_ticks(std::min(ux1_, ux2_), std::max(ux1_, ux2_), lx_, major, minor);
  const double dir = o.inside ? 1 : -1, len = user_dy(tick_height()) * dir;
  if (o.ticks) {
    for (double v : major) g_.line(tx(v), y, tx(v), y + len);
    for (double v : minor) g_.line(tx(v), y, tx(v), y + len / 2);
  }
  // Numbers: their tops a gap below the ticks (or the axis when the ticks point in).
  const double y_t = g_.to_target(x1, y).y;
  const double top = y_t - (o.inside || !o.ticks ? 0 : tick_height()) - 0.008;
  const double baseline = top - 0.75 * ch_;
  g_.char_size(cw_, ch_);
  g_.rotation(0);
  g_.justify(gfx::Justify::Centre);
  if (o.numbers) {
    for (double v : major) {
      gfx::Pt p = g_.to_target(tx(v), y);
      g_.text(tx(v), g_.to_user({p.x, baseline}).y, lx_ ? log_label(v) : tick_label(v, step));
    }
    label_bottom_ = baseline - 0.22 * ch_;
  } else {
    // Without numbers the gap is given back, since x_title adds a gap of its own below this point.
    label_bottom_ = top + 0.008;
  }
  g_.justify(gfx::Justify::Left);
}

void Plot::y_axis(double at, std::string_view options, int32_t colour) {
  AxisOptions o = axis_options(options);
  if (o.logarithmic && !ly_) logarithmic(lx_, true);
  with_clip(false);
  g_.colour_rgb(colour);
  const double x = tx(at), y1 = ty(uy1_), y2 = ty(uy2_);
  g_.line(x, y1, x, y2);
  std::vector<double> major, minor;
  const double step = axis_ticks(std::min(uy1_, uy2_), std::max(uy1_, uy2_), ly_, major, minor);
  const double dir = o.inside ? 1 : -1, len = user_dx(tick_width()) * dir;
  if (o.ticks) {
    for (double v : major) g_.line(x, ty(v), x + len, ty(v));
    for (double v : minor) g_.line(x, ty(v), x + len / 2, ty(v));
  }
  const double aspect = g_.current().list.aspect;
  const double x_t = g_.to_target(x, y1).x;
  const double right = x_t - (o.inside || !o.ticks ? 0 : tick_width()) - 0.008 / aspect;
  g_.char_size(cw_, ch_);
  g_.rotation(0);
  g_.justify(gfx::Justify::Right);
  // Stays 0 when no numbers are drawn, which puts label_left_ right at the end of the ticks.
  std::size_t widest = 0;
  if (o.numbers) {
    for (double v : major) {
      std::string label = ly_ ? log_label(v) : tick_label(v, step);
      widest = std::max(widest, label.size());
      gfx::Pt p = g_.to_target(x, ty(v));
      // Lowering the baseline by about half a digit's height centres the number on its tick.
      g_.text(g_.to_user({right, p.y}).x, g_.to_user({right, p.y - 0.36 * ch_}).y, label);
    }
  }
  // Digits are a little wider than the nominal character.
  label_left_ = right - static_cast<double>(widest) * 1.06 * char_w();
  g_.justify(gfx::Justify::Left);
}

// Titles go outside the numbers, and are moved in where that would leave the picture.
void Plot::x_title(const std::string& text, std::string_view place, int32_t colour) {
  TitlePlace p = title_place(place);
  with_clip(false);
  g_.colour_rgb(colour);
  g_.char_size(cw_, ch_);
  g_.rotation(0);
  // A negative label_bottom_ means no x axis has been drawn yet; the place is then estimated as if
  // ticks and one line of numbers stood below the box.
  double below = label_bottom_ >= 0 ? label_bottom_ : box_.y1 - tick_height() - 0.008 - ch_;
  // The lower limit leaves room for descenders above the picture's edge: 0.0112 for characters
  // 0.03 high.
  double baseline = std::max(below - 0.008 - 0.76 * ch_, 0.24 * ch_ + 0.004);
  double y = g_.to_user({0, baseline}).y;
  if (p == TitlePlace::Right) {
    g_.justify(gfx::Justify::Right);
    g_.text(tx(ux2_), y, text);
  } else {
    g_.justify(gfx::Justify::Centre);
    g_.text((tx(ux1_) + tx(ux2_)) / 2, y, text);
  }
  g_.justify(gfx::Justify::Left);
}

void Plot::y_title(const std::string& text, std::string_view place, int32_t colour) {
  TitlePlace p = title_place(place);
  with_clip(false);
  g_.colour_rgb(colour);
  g_.char_size(cw_, ch_);
  const double aspect = g_.current().list.aspect;
  // Before a y axis has been drawn, five characters of numbers are assumed beside the ticks.
  const double left = label_left_ >= 0 ? label_left_ : box_.x1 - tick_width() - 0.008 / aspect - 5 * char_w();
  // Taken halfway up the box in target fractions, so the title is centred on the drawn length on a
  // logarithmic axis too.
  const double mid = g_.to_user({0, (box_.y1 + box_.y2) / 2}).y;
  if (p == TitlePlace::Rotated) {
    // Turned a quarter anticlockwise, the glyphs rise to the left of the baseline.
    const double ascent = 0.76 * ch_ / aspect, descent = 0.24 * ch_ / aspect, gap = 0.008 / aspect;
    // The descent faces the numbers and must clear the gap, while the ascent must still fit inside
    // the left edge; the second condition wins when there is little room.
    double baseline = std::max(left - gap - descent, ascent + 0.004 / aspect);
    g_.justify(gfx::Justify::Centre);
    g_.rotation(90);
    g_.text(g_.to_user({baseline, 0}).x, mid, text);
  } else {
    // The text ends at least its own estimated width from the left edge, so its start stays in the
    // picture even if it then overlaps the numbers.
    double right = std::max(left - 0.008 / aspect, static_cast<double>(gfx::text_length(text)) * char_w());
    g_.justify(gfx::Justify::Right);
    g_.rotation(0);
    g_.text(g_.to_user({right, 0}).x, mid, text);
  }
  g_.rotation(0);
  g_.justify(gfx::Justify::Left);
}

void Plot::y_title_coded(const std::string& text, std::string_view code, int32_t colour) {
  std::optional<YTitleCode> c = y_title_code(code);
  // No title leaves the graphics state untouched.
  if (!c) return;
  with_clip(false);
  g_.colour_rgb(colour);
  g_.char_size(cw_, ch_);
  const double aspect = g_.current().list.aspect;
  const double left = label_left_ >= 0 ? label_left_ : box_.x1 - tick_width() - 0.008 / aspect - 5 * char_w();
  // The ascent and descent are fractions of the height here, for level text; the turned case
  // divides them by the aspect because they then lie across the picture.
  const double ascent = 0.76 * ch_, descent = 0.24 * ch_, gap = 0.008 / aspect;
  const double top = box_.y2, bottom = box_.y1, mid = (box_.y1 + box_.y2) / 2;
  auto user = [&](double fx, double fy) { return g_.to_user({fx, fy}); };
  if (c->turn == TitleTurn::Upright) {
    // Level text ending left of the numbers, its top at the top, its middle at the
    // middle or its baseline at the bottom of the axis.
    double right = std::max(left - gap, static_cast<double>(gfx::text_length(text)) * char_w());
    double base = c->row == TitleRow::Top ? top - ascent : c->row == TitleRow::Centre ? mid - 0.36 * ch_ : bottom;
    g_.justify(gfx::Justify::Right);
    g_.rotation(0);
    gfx::Pt p = user(right, base);
    g_.text(p.x, p.y, text);
  } else {
    // Turned anticlockwise the text reads upwards and its glyphs rise to the left of the
    // baseline; turned clockwise it reads downwards with the glyphs to the right.
    const bool up = c->turn == TitleTurn::Anticlockwise;
    const double a = ascent / aspect, d = descent / aspect;
    // The part of the glyphs facing the numbers has to clear the gap: the descent when the text
    // reads upwards, the ascent when it reads downwards.
    double base = up ? std::max(left - gap - d, a + 0.004 / aspect) : std::max(left - gap - a, 0.004 / aspect);
    gfx::Justify j = gfx::Justify::Centre;
    // Justification follows the reading direction. Text reading upwards has its end at the top and
    // so is right-justified there, while text reading downwards begins at the top.
    if (c->row == TitleRow::Top) j = up ? gfx::Justify::Right : gfx::Justify::Left;
    if (c->row == TitleRow::Bottom) j = up ? gfx::Justify::Left : gfx::Justify::Right;
    double along = c->row == TitleRow::Top ? top : c->row == TitleRow::Bottom ? bottom : mid;
    g_.justify(j);
    g_.rotation(up ? 90 : -90);
    gfx::Pt p = user(base, along);
    g_.text(p.x, p.y, text);
  }
  g_.rotation(0);
  g_.justify(gfx::Justify::Left);
}

void Plot::legend(const std::vector<LegendEntry>& entries, double x, double y) {
  // Works on the whole target and not in the plot box. Plot's other drawing methods select their
  // own area again, so nothing is put back here.
  g_.area(0, 0, 1, 1);
  g_.units(0, 0, 1, 1);
  g_.clip_off();
  g_.char_size(cw_, ch_);
  g_.justify(gfx::Justify::Left);
  g_.rotation(0);
  double row = ch_ * 1.6;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const LegendEntry& e = entries[i];
    // y is the top of the legend and each entry is centred in its row. With y = 0.9 and characters
    // 0.03 high, a row is 0.048 and the first two centres are 0.876 and 0.828.
    double yy = y - row * (static_cast<double>(i) + 0.5);
    g_.colour_rgb(e.colour);
    // The line sample is six characters wide, a marker sits at its middle, and the text starts at
    // the seventh, so both kinds of entry line up.
    if (e.line) g_.line(x, yy, x + 6 * cw_, yy);
    else g_.marker(x + 3 * cw_, yy, e.marker, ch_ * 0.6);
    g_.text(x + 7 * cw_, yy - ch_ * 0.3, e.text);
  }
}

}  // namespace kit::pg
