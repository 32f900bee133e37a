// 3-D presentation graphics: line plots of series (each curve at its own series
// coordinate) and shaded surfaces over a regular grid, projected orthographically after a
// rotation about the vertical axis and an elevation above the horizontal plane. Hidden
// parts of 3-D lines stay drawn; surface quads are drawn back to front.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/core/graphics.h"
#include "kit/core/pg.h"
#include "kit/core/pg_contour.h"

namespace kit::pg {

// The kit's surface option codes, by the plot program's surface graph types 1 to 5.
enum class SurfaceOption : int32_t {
  SmoothLattice = 2065,     // type 1: smooth shading by the normal, with the lattice
  UniformLattice = 513,     // type 2: one colour, with the lattice
  GraduatedLattice = 33,    // type 3: graduated by z between two colours, with the lattice
  Graduated = 17,           // type 4: graduated by z, no lattice
  Smooth = 5                // type 5: smooth shading, no lattice
};
std::optional<SurfaceOption> surface_option(int32_t surface_type);

enum class Shading { Uniform, Graduated, Smooth };
struct SurfaceVariant {
  Shading shading = Shading::Smooth;
  bool lattice = true;
};
SurfaceVariant surface_variant(SurfaceOption option);

// Viewing angles in degrees as the views keep them: a rotation of 360 or more, or of -360
// or less, becomes 0 and a negative one gets 360 added; the elevation is held to 0..45.
double normalise_rotation(double degrees);
double clamp_elevation(double degrees);

struct Range3 {
  double x1 = 0, x2 = 1, y1 = 0, y2 = 1, z1 = 0, z2 = 1;
};

// The projection of the data box: a point is first scaled into the unit box centred on 0
// (a zero range maps to 0), turned by the rotation about the vertical axis, then tilted
// by the elevation. View x runs across the screen, view y up it, depth away from the
// viewer; at rotation 0 and elevation 0 the viewer looks along +y.
class Projection {
 public:
  Projection(const Range3& range, double rotation_degrees, double elevation_degrees);
  struct View {
    double x = 0, y = 0, depth = 0;
  };
  View view(double x, double y, double z) const;
  View view_unit(double u, double v, double w) const;  // from unit-box coordinates
  const Range3& range() const { return r_; }

 private:
  Range3 r_;
  double cr_, sr_, ce_, se_;
};

// Sets the plot's units so that the projected box fits its area with equal scales in
// pixels both ways, and draws the box's twelve edges.
void frame_3d(Plot& plot, const Projection& p, int32_t box_colour);
// Numbers and ticks along the box's x edge (front, bottom), y edge (right, bottom) and z
// edge (left, vertical), by the axis options of each ("" for none), and the three titles.
struct Axes3 {
  std::string x_options = "NT", y_options = "NT", z_options = "NT";
  std::string x_title, y_title, z_title;
  int32_t colour = 0;
  double char_width = 0.01, char_height = 0.03;
};
void axes_3d(Plot& plot, const Projection& p, const Axes3& axes);

// A 3-D line plot: curve k is the points (x_i, s_k, z_i), drawn in colour k (the last
// colour repeats).
struct Curve3 {
  double s = 0;
  std::vector<double> x, z;
};
void lines_3d(Plot& plot, const Projection& p, const std::vector<Curve3>& curves, const std::vector<int32_t>& colours);

// A surface of the grid's cells (x along the grid's x, y along its y, height z).
struct SurfaceStyle {
  SurfaceVariant variant;
  int32_t colour1 = 0xFF0000, colour2 = 0x0000FF;  // the colours of the lowest and highest z
  int32_t lattice_colour = 0;
  // Graduated shading in equal bands of z instead, the lowest band first (none: the blend
  // of colour1 and colour2).
  std::vector<int32_t> bands;
};
// The cells (i + j * (nx - 1)) in drawing order: farthest first by the depth of their centres.
std::vector<std::size_t> surface_order(const Grid& g, const Projection& p);
void surface(Plot& plot, const Projection& p, const Grid& g, const SurfaceStyle& style);

}  // namespace kit::pg
