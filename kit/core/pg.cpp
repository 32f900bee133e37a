// Presentation graphics: data sets, axes, titles and legends drawn through the graphics
// state, so every target and writer gets the same commands.
#include "kit/core/pg.h"

#include <cmath>
#include <cstdio>

#include "kit/core/dialog_model.h"

namespace kit::pg {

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

TitlePlace title_place(std::string_view letter) {
  if (letter == "R") return TitlePlace::Right;
  if (letter == "9") return TitlePlace::Rotated;
  if (letter == "C" || letter.empty()) return TitlePlace::Centre;
  usage_error("unknown title placing \"" + std::string(letter) + "\"");
}

std::vector<double> ticks(double lo, double hi, int32_t wanted) {
  std::vector<double> out;
  if (!(hi > lo) || !std::isfinite(lo) || !std::isfinite(hi) || wanted < 1) return out;
  double raw = (hi - lo) / wanted;
  double mag = std::pow(10.0, std::floor(std::log10(raw)));
  double step = mag;
  for (double f : {1.0, 2.0, 5.0, 10.0})
    if (f * mag >= raw) {
      step = f * mag;
      break;
    }
  double first = std::ceil(lo / step - 1e-9) * step;
  for (int i = 0; i < 1000; ++i) {
    double v = first + i * step;
    if (v > hi + step * 1e-9) break;
    out.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
  }
  return out;
}

std::string tick_label(double value, double step) {
  int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", std::min(decimals, 10), value);
  return buf;
}

void Plot::area(double x1, double y1, double x2, double y2) {
  area_ = g_.area_box();
  box_ = {area_.x1 + x1 * (area_.x2 - area_.x1), area_.y1 + y1 * (area_.y2 - area_.y1),
          area_.x1 + x2 * (area_.x2 - area_.x1), area_.y1 + y2 * (area_.y2 - area_.y1)};
}

void Plot::units(double x1, double y1, double x2, double y2) {
  ux1_ = x1;
  uy1_ = y1;
  ux2_ = x2;
  uy2_ = y2;
}

// Selects the plot's area and units on the graphics state, clipped or not.
void Plot::with_clip(bool on) {
  g_.area(box_.x1, box_.y1, box_.x2, box_.y2);
  g_.units(ux1_, uy1_, ux2_, uy2_);
  if (on) g_.clip_to(box_);
  else g_.clip_off();
}

void Plot::markers(const std::vector<double>& xs, const std::vector<double>& ys, int32_t colour, gfx::Marker m,
                   double size) {
  with_clip(clip_);
  g_.colour_rgb(colour);
  for (std::size_t i = 0; i < std::min(xs.size(), ys.size()); ++i) g_.marker(xs[i], ys[i], m, size);
}

void Plot::lines(const std::vector<double>& xs, const std::vector<double>& ys, int32_t colour, gfx::LineType type) {
  with_clip(clip_);
  g_.colour_rgb(colour);
  g_.line_type(type);
  g_.polyline(xs, ys);
  g_.line_type(gfx::LineType::Solid);
}

void Plot::error_bars(const std::vector<double>& xs, const std::vector<double>& ys, const std::vector<double>& sigma,
                      int32_t colour) {
  with_clip(clip_);
  g_.colour_rgb(colour);
  double cap = (ux2_ - ux1_) * 0.003;
  for (std::size_t i = 0; i < std::min({xs.size(), ys.size(), sigma.size()}); ++i) {
    g_.line(xs[i], ys[i] - sigma[i], xs[i], ys[i] + sigma[i]);
    g_.line(xs[i] - cap, ys[i] - sigma[i], xs[i] + cap, ys[i] - sigma[i]);
    g_.line(xs[i] - cap, ys[i] + sigma[i], xs[i] + cap, ys[i] + sigma[i]);
  }
}

void Plot::data_set(PlotStyle style, const std::vector<double>& xs, const std::vector<double>& ys, int32_t colour,
                    int32_t marker_code, double marker_size) {
  if (style == PlotStyle::Markers) markers(xs, ys, colour, marker_of_code(marker_code), marker_size);
  else lines(xs, ys, colour);
}

void Plot::border(int32_t colour) {
  with_clip(false);
  g_.colour_rgb(colour);
  gfx::FillKind keep = g_.fill_kind();
  g_.fill(gfx::FillKind::Outline);
  g_.rectangle(ux1_, uy1_, ux2_, uy2_);
  g_.fill(keep);
}

void Plot::x_axis(double at, std::string_view options, int32_t colour) {
  AxisOptions o = axis_options(options);
  with_clip(false);
  g_.colour_rgb(colour);
  g_.line(ux1_, at, ux2_, at);
  auto t = ticks(std::min(ux1_, ux2_), std::max(ux1_, ux2_));
  double len = (uy2_ - uy1_) * 0.015 * (o.inside ? 1 : -1);
  double step = t.size() > 1 ? t[1] - t[0] : 1;
  g_.char_size(cw_, ch_);
  g_.rotation(0);
  g_.justify(gfx::Justify::Centre);
  for (double v : t) {
    if (o.ticks) g_.line(v, at, v, at + len);
    if (o.numbers) g_.text(v, at - (uy2_ - uy1_) * 0.02 - ch_ * (uy2_ - uy1_) / (box_.y2 - box_.y1), tick_label(v, step));
  }
  g_.justify(gfx::Justify::Left);
}

void Plot::y_axis(double at, std::string_view options, int32_t colour) {
  AxisOptions o = axis_options(options);
  with_clip(false);
  g_.colour_rgb(colour);
  g_.line(at, uy1_, at, uy2_);
  auto t = ticks(std::min(uy1_, uy2_), std::max(uy1_, uy2_));
  double len = (ux2_ - ux1_) * 0.015 * (o.inside ? 1 : -1);
  double step = t.size() > 1 ? t[1] - t[0] : 1;
  g_.char_size(cw_, ch_);
  g_.rotation(0);
  g_.justify(gfx::Justify::Right);
  for (double v : t) {
    if (o.ticks) g_.line(at, v, at + len, v);
    if (o.numbers) g_.text(at - (ux2_ - ux1_) * 0.02, v - ch_ * 0.3 * (uy2_ - uy1_) / (box_.y2 - box_.y1), tick_label(v, step));
  }
  g_.justify(gfx::Justify::Left);
}

void Plot::x_title(const std::string& text, std::string_view place, int32_t colour) {
  TitlePlace p = title_place(place);
  with_clip(false);
  g_.colour_rgb(colour);
  g_.char_size(cw_, ch_);
  g_.rotation(0);
  double y = uy1_ - (uy2_ - uy1_) * (0.05 + 2.2 * ch_ / (box_.y2 - box_.y1));
  if (p == TitlePlace::Right) {
    g_.justify(gfx::Justify::Right);
    g_.text(ux2_, y, text);
  } else {
    g_.justify(gfx::Justify::Centre);
    g_.text((ux1_ + ux2_) / 2, y, text);
  }
  g_.justify(gfx::Justify::Left);
}

void Plot::y_title(const std::string& text, std::string_view place, int32_t colour) {
  TitlePlace p = title_place(place);
  with_clip(false);
  g_.colour_rgb(colour);
  g_.char_size(cw_, ch_);
  double x = ux1_ - (ux2_ - ux1_) * (0.02 + 8 * cw_ / (box_.x2 - box_.x1));
  g_.justify(gfx::Justify::Centre);
  g_.rotation(p == TitlePlace::Rotated ? 90 : 0);
  g_.text(x, (uy1_ + uy2_) / 2, text);
  g_.rotation(0);
  g_.justify(gfx::Justify::Left);
}

void Plot::legend(const std::vector<LegendEntry>& entries, double x, double y) {
  g_.area(0, 0, 1, 1);
  g_.units(0, 0, 1, 1);
  g_.clip_off();
  g_.char_size(cw_, ch_);
  g_.justify(gfx::Justify::Left);
  g_.rotation(0);
  double row = ch_ * 1.6;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const LegendEntry& e = entries[i];
    double yy = y - row * (static_cast<double>(i) + 0.5);
    g_.colour_rgb(e.colour);
    if (e.line) g_.line(x, yy, x + 6 * cw_, yy);
    else g_.marker(x + 3 * cw_, yy, e.marker, ch_);
    g_.text(x + 7 * cw_, yy - ch_ * 0.3, e.text);
  }
}

}  // namespace kit::pg
