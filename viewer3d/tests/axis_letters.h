// Where the viewer's axis letters belong in a picture of its drawing area, and what a picture
// shows there. The tips come from the current frame through the projection Redraw_Scene sets
// up (square viewport on the larger side with the screen translation, orthographic ±zoom·size,
// the rotation about the box centre), so a picture of any view can be checked against them.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <ostream>

#include "kit/core/writers.h"
#include "viewer3d/scene_frame.h"

namespace kvs_test {

// One cell axis as the picture shows it.
struct Axis_Tip {
  double x = 0, y = 0;         // the arrow's tip: column, and row counted from the top
  double dx = 0, dy = 0;       // unit direction of the arrow in the picture
  double shown = 0;            // its length in the picture over its length (1: square to the sight line)
  double pixels_per_unit = 0;  // pixels per ångström
};

// The tips of the a, b and c arrows in a w x h picture of the current frame (it needs the
// cell and its axes).
inline std::array<Axis_Tip, 3> axis_tips(int32_t w, int32_t h) {
  const auto& f = kvs::frame;
  auto d = [](float v) { return double(v); };
  const int32_t s = std::max(w, h);
  const double vx = f.screen_shift[0], vy = f.screen_shift[1] + (std::min(w, h) - s) / 2;
  const double half = d(f.zoom) * f.scene_size;
  const auto& r = f.rotation;  // column-major
  const kvs::Vec3& c = f.box_centre;
  auto to_pixel = [&](const std::array<double, 3>& p, double& px, double& py) {
    const double q[3] = {p[0] - d(c[0]), p[1] - d(c[1]), p[2] - d(c[2])};
    const double ex = d(r[0]) * q[0] + d(r[4]) * q[1] + d(r[8]) * q[2];
    const double ey = d(r[1]) * q[0] + d(r[5]) * q[1] + d(r[9]) * q[2];
    px = vx + (ex / half + 1) / 2 * s;
    py = h - (vy + (ey / half + 1) / 2 * s);
  };
  const kvs::Vec3 o = kvs::Frac_To_Cart(f.axes->origin);
  const double len = d(f.axes->length);
  std::array<Axis_Tip, 3> tips{};
  for (int k = 0; k < 3; ++k) {
    Axis_Tip& t = tips[std::size_t(k)];
    const auto& u = f.cell->edges;
    const std::array<double, 3> from{d(o[0]), d(o[1]), d(o[2])};
    const std::array<double, 3> to{from[0] + d(kvs::at(u, 0, k)) * len, from[1] + d(kvs::at(u, 1, k)) * len,
                                   from[2] + d(kvs::at(u, 2, k)) * len};
    double x0 = 0, y0 = 0;
    to_pixel(from, x0, y0);
    to_pixel(to, t.x, t.y);
    t.pixels_per_unit = s / (2 * half);
    const double n = std::hypot(t.x - x0, t.y - y0);
    t.shown = n / (len * t.pixels_per_unit);
    if (n > 0) t.dx = (t.x - x0) / n, t.dy = (t.y - y0) / n;
  }
  return tips;
}

// A pixel of axis k's colour (red, green, blue for a, b, c) as lighting leaves it: that
// channel strong, the other two weak.
inline bool axis_coloured(const kit::gfx::Rgba& p, int32_t x, int32_t y, int k) {
  if (x < 0 || y < 0 || x >= p.width || y >= p.height) return false;
  const uint8_t* q = p.pixels.data() + (std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 4;
  const int mine = q[k], other = std::max(q[(k + 1) % 3], q[(k + 2) % 3]);
  return mine >= 70 && other * 2 < mine;
}

// What stands beyond an arrow's tip in axis k's colour: the arrow itself ends at the tip, so
// these pixels are its letter's.
struct Letter_Look {
  int pixels = 0;          // within `reach` of the tip
  int farther = 0;         // farther away than `reach`
  double nearest = 1e9;    // distance of the nearest one from the tip, pixels
};
inline std::ostream& operator<<(std::ostream& os, const Letter_Look& l) {
  return os << l.pixels << " pixels within reach (" << l.farther << " farther), the nearest " << l.nearest
            << " px from the tip";
}

inline Letter_Look look_beyond_tip(const kit::gfx::Rgba& p, const Axis_Tip& t, int k, double reach) {
  Letter_Look l;
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x) {
      const double ox = x + 0.5 - t.x, oy = y + 0.5 - t.y;
      if (ox * t.dx + oy * t.dy < 1.5 || !axis_coloured(p, x, y, k)) continue;
      const double d = std::hypot(ox, oy);
      if (d > reach) {
        ++l.farther;
        continue;
      }
      ++l.pixels;
      l.nearest = std::min(l.nearest, d);
    }
  return l;
}

}  // namespace kvs_test
