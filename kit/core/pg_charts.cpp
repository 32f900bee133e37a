// Histograms, polar and pie charts.
#include "kit/core/pg_charts.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kit::pg {

namespace {
constexpr double deg = std::numbers::pi / 180;

// The last colour repeats: with three colours, i = 5 gives the third. The empty list is caught
// first, as its size - 1 would wrap round.
int32_t colour_at(const std::vector<int32_t>& colours, std::size_t i) {
  return colours.empty() ? 0 : colours[std::min(i, colours.size() - 1)];
}
}  // namespace

// Each row gets a slot of the range and each set an equal part of the slot. With x 0..12, three
// rows and two sets, the slot is 4 and the width 2, so row 1 of set 1 runs from 0 + 4 + 2 = 6 to
// 8.
std::vector<Bar> histogram_bars(const std::vector<std::vector<double>>& sets, double x1, double x2, double base) {
  std::size_t rows = 0;
  for (const auto& s : sets) rows = std::max(rows, s.size());
  std::vector<Bar> out;
  if (rows == 0 || sets.empty()) return out;
  const double slot = (x2 - x1) / static_cast<double>(rows), width = slot / static_cast<double>(sets.size());
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t s = 0; s < sets.size(); ++s) {
      double v = r < sets[s].size() ? sets[s][r] : base;
      // Skipping a bar leaves its place empty and moves no other, since left comes from r and s
      // and not from the bars made so far.
      if (!std::isfinite(v) || v == base) continue;
      double left = x1 + slot * static_cast<double>(r) + width * static_cast<double>(s);
      out.push_back({left, left + width, base, v, s, r});
    }
  return out;
}

void histogram(Plot& plot, const std::vector<std::vector<double>>& sets, const std::vector<int32_t>& colours,
               int32_t outline_colour) {
  gfx::Graphics& g = plot.graphics();
  plot.select(true);
  // The bars span the plot's current x units, so those must be set before this call. Each outline
  // follows its fill, which would otherwise paint over it.
  for (const Bar& b : histogram_bars(sets, plot.units_x1(), plot.units_x2())) {
    g.colour_rgb(colour_at(colours, b.set));
    g.fill(gfx::FillKind::Solid);
    g.rectangle(b.x1, b.y1, b.x2, b.y2);
    g.colour_rgb(outline_colour);
    g.fill(gfx::FillKind::Outline);
    g.rectangle(b.x1, b.y1, b.x2, b.y2);
  }
}

gfx::Pt polar_point(double r, double theta) { return {r * std::cos(theta * deg), r * std::sin(theta * deg)}; }

void polar_scale(Plot& plot, double rmax, int32_t colour, std::string_view options) {
  // The negated test also catches NaN.
  if (!(rmax > 0) || !std::isfinite(rmax)) rmax = 1;
  const AxisOptions o = axis_options(options);
  gfx::Graphics& g = plot.graphics();
  const gfx::Box box = plot.plot_box();
  const double aspect = g.current().list.aspect;
  // The longer side gets the wider units. On a box twice as wide as high, sx is 2 and sy 1: -2
  // rmax..2 rmax across and -rmax..rmax up, so a unit has the same length both ways.
  const double w = (box.x2 - box.x1) * aspect, h = box.y2 - box.y1;  // in target heights
  const double sx = w >= h ? w / h : 1, sy = w >= h ? 1 : h / w;
  plot.units(-rmax * sx, -rmax * sy, rmax * sx, rmax * sy);
  plot.select(false);
  g.colour_rgb(colour);
  g.line_type(gfx::LineType::Solid);
  g.fill(gfx::FillKind::Outline);
  std::vector<double> rings = ticks(0, rmax, 4);
  // A last tick short of rmax gets a rim added, so that the spokes end on a circle.
  if (rings.empty() || rings.back() < rmax) rings.push_back(rmax);
  const double step = rings.size() > 1 ? rings[1] - rings[0] : rmax;
  for (double r : rings) {
    if (r <= 0) continue;
    std::vector<double> xs, ys;
    // The 121 points lie 3 degrees apart, and the last, at 360, closes the circle.
    for (int k = 0; k <= 120; ++k) {
      gfx::Pt p = polar_point(r, k * 3.0);
      xs.push_back(p.x);
      ys.push_back(p.y);
    }
    g.polyline(xs, ys);
  }
  for (int a = 0; a < 360; a += 30) {
    gfx::Pt p = polar_point(rmax, a);
    g.line(0, 0, p.x, p.y);
  }
  if (!o.numbers) return;
  g.justify(gfx::Justify::Centre);
  g.rotation(0);
  for (double r : rings)
    if (r > 0) g.text(r, -0.06 * rmax, tick_label(r, step));
  for (int a = 0; a < 360; a += 30) {
    gfx::Pt p = polar_point(rmax * 1.08, a);
    g.text(p.x, p.y - 0.02 * rmax, std::to_string(a));
  }
  g.justify(gfx::Justify::Left);
}

void polar_markers(Plot& plot, const std::vector<double>& r, const std::vector<double>& theta, int32_t colour,
                   gfx::Marker marker, double size) {
  std::vector<double> xs, ys;
  for (std::size_t i = 0; i < std::min(r.size(), theta.size()); ++i) {
    gfx::Pt p = polar_point(r[i], theta[i]);
    xs.push_back(p.x);
    ys.push_back(p.y);
  }
  plot.markers(xs, ys, colour, marker, size);
}

// Each value gives a slice, even an empty one, so that pie can find colours and labels by the same
// index. Values 1, -2, 3 from 90 sum to 4 and give sweeps of 90, 0 and 270, starting at 90, 180
// and 180.
std::vector<Slice> pie_slices(const std::vector<double>& values, double start) {
  double sum = 0;
  for (double v : values)
    if (std::isfinite(v) && v > 0) sum += v;
  std::vector<Slice> out;
  double at = start;
  for (double v : values) {
    double sweep = sum > 0 && std::isfinite(v) && v > 0 ? 360 * v / sum : 0;
    out.push_back({at, sweep});
    at += sweep;
  }
  return out;
}

void pie(Plot& plot, const std::vector<double>& values, const std::vector<int32_t>& colours,
         const std::vector<std::string>& labels, int32_t outline_colour) {
  gfx::Graphics& g = plot.graphics();
  const gfx::Box box = plot.plot_box();
  const double aspect = g.current().list.aspect;
  const double w = (box.x2 - box.x1) * aspect, h = box.y2 - box.y1;
  const double sx = w >= h ? w / h : 1, sy = w >= h ? 1 : h / w;
  plot.units(-sx, -sy, sx, sy);
  plot.select(false);
  const auto slices = pie_slices(values);
  for (std::size_t i = 0; i < slices.size(); ++i) {
    const Slice& s = slices[i];
    if (s.sweep <= 0) continue;
    std::vector<double> xs{0}, ys{0};
    // The rim is cut in steps of at most 3 degrees: a sweep of 90 gives 30 steps, so 31 rim points
    // after the centre.
    const int steps = std::max(2, static_cast<int>(std::ceil(s.sweep / 3)));
    for (int k = 0; k <= steps; ++k) {
      gfx::Pt p = polar_point(1, s.start + s.sweep * k / steps);
      xs.push_back(p.x);
      ys.push_back(p.y);
    }
    g.colour_rgb(colour_at(colours, i));
    g.fill(gfx::FillKind::Solid);
    g.polygon(xs, ys);
    g.colour_rgb(outline_colour);
    g.fill(gfx::FillKind::Outline);
    g.polygon(xs, ys);
    if (i < labels.size() && !labels[i].empty()) {
      double mid = s.start + s.sweep / 2;
      gfx::Pt p = polar_point(1.12, mid);
      double c = std::cos(mid * deg);
      // The text runs away from the rim on either side and is centred near the top and bottom,
      // where the cosine is within 0.2 of 0.
      g.justify(c > 0.2 ? gfx::Justify::Left : c < -0.2 ? gfx::Justify::Right : gfx::Justify::Centre);
      g.text(p.x, p.y - 0.03, labels[i]);
    }
  }
  g.justify(gfx::Justify::Left);
}

void pie_key(Plot& plot, const std::vector<std::string>& texts, const std::vector<int32_t>& colours, double x,
             double y) {
  std::vector<LegendEntry> entries;
  // Colours go by index as in pie, so texts needs an entry for empty slices too, or the key falls
  // out of step.
  for (std::size_t i = 0; i < texts.size(); ++i)
    entries.push_back({texts[i], colour_at(colours, i), false, gfx::Marker::FilledSquare});
  plot.legend(entries, x, y);
}

}  // namespace kit::pg
