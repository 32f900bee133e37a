// A picture like the refinement program's live plot, drawn through the kit's graphics
// state and presentation graphics: observed markers, the calculated line, the difference
// curve, reflection marks, an excluded region, a border, axes with numbers and titles
// outside ASCII ("2θ (Å)"), a legend and a note ("χ²", "Δ").
#pragma once

#include <cmath>
#include <vector>

#include "kit/core/graphics.h"
#include "kit/core/pg.h"

namespace kit_test {

inline constexpr int32_t red = 0x0000FF, black = 0x000000, blue = 0xFF0000, green = 0x008000, white = 0xFFFFFF;

// n points of a two-peak pattern from x 10 to 80, with `marks` reflection positions.
inline void live_plot(kit::gfx::Graphics& g, int n = 200, int marks = 12) {
  using namespace kit;
  std::vector<double> x(static_cast<std::size_t>(n)), y(x.size()), yc(x.size()), diff(x.size());
  for (int i = 0; i < n; ++i) {
    double t = 10 + 70.0 * i / (n - 1);
    double calc = 50 + 900 * std::exp(-std::pow((t - 30) / 0.8, 2)) + 400 * std::exp(-std::pow((t - 55) / 1.1, 2));
    double obs = calc + 20 * std::sin(i * 0.7);
    x[static_cast<std::size_t>(i)] = t;
    yc[static_cast<std::size_t>(i)] = calc;
    y[static_cast<std::size_t>(i)] = obs;
  }
  const double ymin = 0, ymax = 970, margin = 0.08 * (ymax - ymin), base = ymin - 2 * margin;
  for (std::size_t i = 0; i < x.size(); ++i) diff[i] = y[i] + base - yc[i];
  g.clear(white);
  g.area(0, 0, 1, 1);
  g.units(0, 0, 1, 1);
  pg::Plot plot(g);
  plot.area(0.15, 0.15, 0.85, 0.85);
  plot.units(10, ymin - 3 * margin, 80, ymax + margin);
  plot.clip(true);
  plot.data_set(pg::PlotStyle::Markers, x, y, red, pg::marker_plus, 0.01);
  plot.data_set(pg::PlotStyle::Lines, x, yc, black);
  plot.data_set(pg::PlotStyle::Lines, x, diff, blue);
  const double step = margin / 4;
  g.colour_rgb(green);
  for (int r = 0; r < marks; ++r) {
    double pos = 12 + 66.0 * r / std::max(1, marks - 1);
    g.line(pos, ymin - step, pos, ymin - 3 * step);
  }
  g.colour_rgb(white);
  g.fill(gfx::FillKind::Solid);
  g.rectangle(70, ymin - 3 * margin, 90, ymax + margin);  // reaches past the plot: clipped
  g.fill(gfx::FillKind::Outline);
  plot.char_size(0.018, 0.04);
  plot.border(black);
  plot.x_axis(ymin - 3 * margin, "TN", black);
  plot.y_axis(10, "TN", black);
  plot.x_title("2θ (Å)", "R", black);
  plot.y_title("Intensity (arb. units)", "9", black);
  plot.legend({{"Observed", red, false, gfx::Marker::Plus},
               {"Calculated", black},
               {"Δ = obs − calc", blue},
               {"Bragg positions", green}},
              0.56, 0.84);
  g.colour_rgb(black);
  g.char_size(0.018, 0.04);
  g.text(0.18, 0.78, "χ² = 1.84");
}

}  // namespace kit_test
