// Models the 3-D tests draw: the plot program's surface of a series of profiles (nx points
// by ny profiles, with its axis arrows, labels and six materials, built as that view builds
// it) and a small outline font of boxes standing in for the backend's glyph outlines.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kit/core/model3d.h"

namespace kit::test {

inline constexpr int32_t rgb(int r, int g, int b) { return r | g << 8 | b << 16; }

// Intensities of profile j (0-based) at point i: a peak that moves along the series on a
// sloping background, so every cell has its own normal.
inline double profile_value(int i, int j, int nx, int ny) {
  const double x = static_cast<double>(i) / (nx - 1), s = static_cast<double>(j) / std::max(ny - 1, 1);
  return 20 + 10 * x + 100 * std::exp(-std::pow((x - 0.3 - 0.4 * s) / 0.08, 2)) + 5 * std::sin(9 * x + s);
}

// The surface model: width 3, depth 2, heights from -h/3 to 2h/3 with h = 2.5; vertices numbered
// j * nx + i + 1; facets (v, v+1, w+1, w) given as closed lists of five; materials 1 to 6;
// axis arrows of material 6 and labels along them unless `decorations` is off.
inline void surface_model(m3d::Model& m, int nx, int ny, bool decorations = true) {
  const double sx = 3, sz = 2, dx = sx / (nx - 1), dz = sz / (ny - 1);
  double zmax = -INFINITY, zmin = INFINITY;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      zmax = std::max(zmax, profile_value(i, j, nx, ny));
      zmin = std::min(zmin, profile_value(i, j, nx, ny));
    }
  const double h = 2.5, y0 = h / 3, f = zmax > zmin ? h / (zmax - zmin) : 0;
  std::vector<float> x(static_cast<std::size_t>(nx * ny)), y(x.size()), z(x.size());
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const auto k = static_cast<std::size_t>(j * nx + i);
      x[k] = static_cast<float>(-sx / 2 + i * dx);
      z[k] = static_cast<float>(-sz / 2 + j * dz);
      y[k] = static_cast<float>((profile_value(i, j, nx, ny) - zmin) * f - y0);
    }
  m.start(3 * nx * ny, 9 * nx * ny);
  m.set_vertices(x, y, z);
  m.set_line_colour(0);
  m.select_material(1);
  for (int j = 0; j <= ny - 2; ++j)
    for (int i = 1; i <= nx - 1; ++i) {
      const int32_t v = j * nx + i, w = (j + 1) * nx + i;
      const int32_t quad[5] = {v, v + 1, w + 1, w, v};
      m.add_facet(quad, 1);
    }
  if (decorations) {
    const double base = -y0;
    m.add_solid(m3d::arrow({-sx / 2, base, 0.55 * sz}, {sx / 2 + 0.3, base, 0.55 * sz}, 0.01, 0.03, 0.1, 6));
    m.add_solid(m3d::arrow({-0.55 * sx, base, sz / 2}, {-0.55 * sx, base, -sz / 2 - 0.3}, 0.01, 0.03, 0.1, 6));
    for (int q = 0; q <= 4; ++q) {
      char label[32];
      std::snprintf(label, sizeof label, "%.1f", 10.0 + 20.0 * q);
      m3d::Text3D t;
      t.text = label;
      t.origin = {-sx / 2 + q * sx / 4, base, 0.55 * sz + 0.1};
      t.width = 0.05, t.height = 0.12, t.depth = 0.08;
      t.material = 6;
      m.add_text(t);
    }
    m3d::Text3D title;
    title.text = "2Theta";
    title.origin = {0, base, 0.55 * sz + 0.35};
    title.width = 0.08, title.height = 0.15, title.depth = 0.1;
    title.material = 6;
    m.add_text(title);
  }
  m.set_material(1, rgb(160, 50, 192));
  m.set_material(2, rgb(30, 212, 192));
  m.set_material(3, rgb(192, 0, 0));
  m.set_material(4, rgb(0, 192, 0));
  m.set_material(5, rgb(0, 0, 192));
  m.set_material(6, rgb(0, 0, 0));
}

// The view's starting state: observer at elevation 22.5, rotation -45, distance 20; the light
// at elevation 45, rotation 0, distance 12; a grey background.
inline m3d::Vec3 spherical(double elev, double rot, double dist) {
  const double d = 0.017453292;
  return {dist * std::cos(elev * d) * std::sin(rot * d), dist * std::sin(elev * d),
          dist * std::cos(elev * d) * std::cos(rot * d)};
}
inline void initial_view(m3d::Model& m) {
  m.view.observer = spherical(22.5, -45, 20);
  m.view.target = {0, 0, 0};
  m.view.up = {0, 1, 0};
  m.light = spherical(45, 0, 12);
  m.background = rgb(192, 192, 192);
}

// An outline font of boxes: every character is a frame (an outer and an inner contour) 0.5 em
// wide and 0.7 em high, advancing 0.6 em; a blank has no contours.
class BoxFont : public m3d::OutlineFont {
 public:
  BoxFont() {
    box_.contours = {{{0.05, 0}, {0.55, 0}, {0.55, 0.7}, {0.05, 0.7}},
                     {{0.15, 0.1}, {0.15, 0.6}, {0.45, 0.6}, {0.45, 0.1}}};
  }
  const m3d::Glyph& glyph(char32_t c) const override { return c == U' ' ? blank_ : box_; }

 private:
  m3d::Glyph box_, blank_;
};

}  // namespace kit::test
