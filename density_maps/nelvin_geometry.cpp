// The geometry of nelvin's sections: fractional and Cartesian coordinates, the resampling of
// a layer of an oblique cell on a Cartesian grid, the sampling of a plane through the map,
// the value of the drawn section at a point, the rotations of the plane frame and the
// three-dimensional views, and the depth colour ramp. Everything is single precision, as the
// map is.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "density_maps/nelvin_section.h"

namespace nelvin {

namespace {

// Absolute tolerance, used alike for coordinates, steps and cell fractions.
constexpr float near = 1e-4f;

// The axes of a view: horizontal, vertical, layer (0 x, 1 y, 2 z).
struct ViewAxes {
  int h, v, d;
};
// The three cases are cyclic orders of x, y, z, so horizontal, vertical and layer keep the same
// handedness in each view. A view other than 2 or 3 is drawn as x, y over z.
ViewAxes view_axes(int32_t view) {
  switch (view) {
    case 2: return {1, 2, 0};
    case 3: return {2, 0, 1};
    default: return {0, 1, 2};
  }
}

// The grid cell of a coordinate c in [0, 1) along an axis of n divisions: the lower node, the
// upper one (node n + 1 is node 1) and the fraction within the cell.
struct AxisCell {
  int32_t lower = 1, upper = 1;
  float t = 0.0f;
};
// With n = 4, c = 0.9 gives lower 4, upper 1 and t = 0.6, so interpolation runs across the cell's
// edge back to node 1.
AxisCell find_cell(float c, int32_t n) {
  int32_t k = n;
  for (int32_t i = 1; i <= n; ++i) {
    const float a = float(i - 1) / float(n), b = float(i) / float(n);
    // The interval is open at a, so c = 0 is caught by the tolerance test alone; without it the
    // search would fall through to the last cell. A c exactly on an inner node stays in the cell
    // before it with t = 1, which weighs the same node.
    if (std::abs(c - a) <= near || (a < c && c <= b)) {
      k = i;
      break;
    }
  }
  AxisCell cell;
  cell.lower = k;
  cell.upper = k + 1 > n ? 1 : k + 1;
  cell.t = (c - float(k - 1) / float(n)) * float(n);
  return cell;
}

// Into [0, 1): 10 added and the integer part removed.
float wrap_unit(float c) {
  // The 10 matters for tiny negative values: -1e-9 is lost in the sum and gives 0, while c -
  // floor(c) would round to 1, outside the range. -0.25 becomes 9.75 and then 0.75.
  const float w = c + 10.0f;
  return w - std::floor(w);
}

float sind(float a) { return std::sin(a * std::numbers::pi_v<float> / 180.0f); }
float cosd(float a) { return std::cos(a * std::numbers::pi_v<float> / 180.0f); }

// Zero counts as positive, so the two filters split the values without overlap.
bool passes(SignFilter f, float value) {
  switch (f) {
    case SignFilter::SumPositive: return value >= 0.0f;
    case SignFilter::SumNegative: return value < 0.0f;
    default: return true;
  }
}

Point3 mat_apply(const fio::Mat3f& m, const Point3& p) {
  Point3 r{};
  for (int i = 1; i <= 3; ++i) r[std::size_t(i - 1)] = m(i, 1) * p[0] + m(i, 2) * p[1] + m(i, 3) * p[2];
  return r;
}

// Turns by v about z only; the tilt u is not part of this matrix.
fio::Mat3f plane_frame_rotation(float v) {
  const float c = cosd(v), s = sind(v);
  return fio::Mat3f::from_rows({{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}});
}

}  // namespace

float snap(float x) { return std::abs(x) <= near ? 0.0f : x; }

std::array<float, 3> Frac_To_Cart(const Fourier_Map_Data& map, const std::array<float, 3>& f) {
  Point3 c = mat_apply(map.header.cell.Cr_Orth_cel, f);
  for (float& x : c) x = snap(x);
  return c;
}

std::array<float, 3> Cart_To_Frac(const Fourier_Map_Data& map, const std::array<float, 3>& c) {
  Point3 f = mat_apply(map.header.cell.Orth_Cr_cel, c);
  for (float& x : f) x = snap(x);
  return f;
}

// Adds the layer to what the grid already holds, so layers can be summed by repeated calls, and
// clearing the grid is left to the caller. The sign filter acts on each layer's interpolated
// value, not on the sum. The returned row count is 2 * nv + 1 even where grid.n2 cut the loop
// short.
int32_t Resample_Oblique_Section(const Fourier_Map_Data& map, Fourier_Plot_State& ps, Section_Grid& grid, int32_t L) {
  const ViewAxes ax = view_axes(ps.view);
  const auto& n = map.header.ngrid;
  const SectionFrame& fr = ps.frame;
  const int32_t nd = n[std::size_t(ax.d)];
  // Node nd + 1 is the periodic image of node 1: with nd = 10, L = 11 gives 0 and then 1. The
  // depth d below still follows L itself.
  int32_t layer = L % (nd + 1);
  if (layer == 0) layer = 1;
  const float d = fr.d0 + float(L - 1) * fr.dd;
  Point3 origin{};
  origin[std::size_t(ax.h)] = fr.h0;
  origin[std::size_t(ax.v)] = fr.v0;
  origin[std::size_t(ax.d)] = d;
  // Only the layer component of this point is used: it holds the samples at one Cartesian depth,
  // which in an oblique cell shifts their in-plane fractions.
  const Point3 o = Frac_To_Cart(map, origin);
  const int32_t nh = n[std::size_t(ax.h)], nv = n[std::size_t(ax.v)];
  const int32_t ci = 2 * nh + 1, cj = 2 * nv + 1;
  for (int32_t j = 1; j <= cj && j <= grid.n2; ++j)
    for (int32_t i = 1; i <= ci && i <= grid.n1; ++i) {
      Point3 cart{};
      cart[std::size_t(ax.h)] = fr.x0 + float(i - 1) * fr.dx;
      cart[std::size_t(ax.v)] = fr.y0 + float(j - 1) * fr.dy;
      cart[std::size_t(ax.d)] = o[std::size_t(ax.d)];
      const Point3 f = Cart_To_Frac(map, cart);
      const AxisCell ch = find_cell(wrap_unit(f[std::size_t(ax.h)]), nh);
      const AxisCell cv = find_cell(wrap_unit(f[std::size_t(ax.v)]), nv);
      // The density at (horizontal, vertical) nodes of the layer.
      auto rho = [&](int32_t a, int32_t b) {
        std::array<int32_t, 3> idx{};
        idx[std::size_t(ax.h)] = a;
        idx[std::size_t(ax.v)] = b;
        idx[std::size_t(ax.d)] = layer;
        return map.rho(idx[0], idx[1], idx[2]);
      };
      // Bilinear: first along the horizontal on the lower and upper rows, then between the rows.
      const float lo = rho(ch.lower, cv.lower) * (1 - ch.t) + rho(ch.upper, cv.lower) * ch.t;
      const float up = rho(ch.lower, cv.upper) * (1 - ch.t) + rho(ch.upper, cv.upper) * ch.t;
      const float value = lo * (1 - cv.t) + up * cv.t;
      if (passes(ps.sign, value)) grid(i, j) += value;
    }
  return cj;
}

// Adds 50 by 50 points per slice to the grid, for one slice at the plane's height or, when
// summing, up to 11 across a slab around it.
void Sample_Plane_Section(const Fourier_Map_Data& map, Fourier_Plot_State& ps, Section_Grid& grid) {
  const Plane_Frame& pf = ps.plane_frame;
  auto step_of = [](float a, float b) {
    // 50 points span 49 steps. The step is unsigned, so sampling goes upward from the first limit
    // whatever the order of the two.
    const float s = std::abs((b - a) / 49.0f);
    return s <= near ? 1.0f : s;
  };
  const float sh = step_of(pf.p0, pf.p1), sv = step_of(pf.q0, pf.q1);
  float e = ps.plane_height, f = ps.plane_height;
  if (ps.summing) {
    e = ps.plane_height - std::abs(ps.sum_from);
    f = ps.plane_height + std::abs(ps.sum_to);
  }
  // Height 2 with sums from 0.5 to 1 runs from 1.5 to 3 in steps of 0.15. Without summing e equals
  // f, the step becomes 1 and the loop stops after its first slice.
  float sd = std::abs(f - e) / 10.0f;
  if (sd <= near) sd = 1.0f;
  const float su = sind(pf.u), cu = cosd(pf.u), sv_ = sind(pf.v), cv = cosd(pf.v);
  const auto& n = map.header.ngrid;
  for (int32_t s = 1; s <= 11; ++s) {
    const float t = e + float(s - 1) * sd;
    // The last slice lies on f; rounding must not lose it.
    if (t > f + 1e-3f * sd) break;
    for (int32_t k = 1; k <= 50 && k <= grid.n2; ++k)
      for (int32_t j = 1; j <= 50 && j <= grid.n1; ++j) {
        const float P = pf.p0 + float(j - 1) * sh, Q = pf.q0 + float(k - 1) * sv;
        // The same turn as Rotate_From_Plane applied to (P, Q, t): tilt by u about y, then v about
        // z. The two must stay in step, or points placed on the plane no longer match its
        // densities.
        const float w = t * su + P * cu;
        const Point3 c{-sv_ * Q + cv * w, cv * Q + sv_ * w, t * cu - P * su};
        const Point3 fr = Cart_To_Frac(map, c);
        std::array<AxisCell, 3> cell;
        for (std::size_t a = 0; a < 3; ++a) {
          cell[a] = find_cell(wrap_unit(fr[a]), n[a]);
          cell[a].t = snap(cell[a].t);
        }
        float value = 0.0f;
        for (int dz = 0; dz < 2; ++dz)
          for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) {
              // Trilinear weights of the eight corners, which sum to 1. Fractions snapped to 0
              // above let corners without weight be skipped.
              const float wgt = (dx ? cell[0].t : 1 - cell[0].t) * (dy ? cell[1].t : 1 - cell[1].t) *
                                (dz ? cell[2].t : 1 - cell[2].t);
              if (wgt == 0.0f) continue;
              value += wgt * map.rho(dx ? cell[0].upper : cell[0].lower, dy ? cell[1].upper : cell[1].lower,
                                     dz ? cell[2].upper : cell[2].lower);
            }
        if (passes(ps.sign, value)) grid(j, k) += value;
      }
  }
  ps.plane_rotation = plane_frame_rotation(pf.v);
}

// Bilinear value at (h, v), given in the units of the frame that filled the grid. Origin and steps
// must match that sampling; the plane takes precedence over the oblique frame.
float Section_Value_At(const Fourier_Plot_State& ps, const Section_Grid& grid, float h, float v) {
  if (grid.n1 < 2 || grid.n2 < 2) return grid.n1 > 0 && grid.n2 > 0 ? grid(1, 1) : 0.0f;
  const SectionFrame& fr = ps.frame;
  float h0 = fr.h0, v0 = fr.v0, sh = fr.dh, sv = fr.dv;
  if (ps.plane) {
    h0 = ps.plane_frame.p0;
    v0 = ps.plane_frame.q0;
    sh = std::abs((ps.plane_frame.p1 - ps.plane_frame.p0) / 49.0f);
    sv = std::abs((ps.plane_frame.q1 - ps.plane_frame.q0) / 49.0f);
  } else if (fr.oblique) {
    h0 = fr.x0;
    v0 = fr.y0;
    sh = fr.dx;
    sv = fr.dy;
  }
  // The cell holding a coordinate, searched from the first; outside the grid the nearest
  // cell with the point held at its edge.
  auto cell = [](float c, float start, float step, int32_t n, float& t) {
    if (step <= 0.0f) {
      t = 0.0f;
      return 1;
    }
    int32_t i = 1;
    // Stopping at n - 1 keeps node i + 1 inside the grid. With n = 5, start 0 and step 0.25, c = 2
    // ends at i = 4 with t held at 1, the value of node 5; nothing wraps here.
    for (; i < n - 1; ++i) {
      const float a = start + float(i - 1) * step, b = start + float(i) * step;
      if (std::abs(c - a) <= near || c <= b) break;
    }
    t = std::clamp((c - (start + float(i - 1) * step)) / step, 0.0f, 1.0f);
    return i;
  };
  float th = 0, tv = 0;
  const int32_t i = cell(h, h0, sh, grid.n1, th), j = cell(v, v0, sv, grid.n2, tv);
  const float lo = grid(i, j) * (1 - th) + grid(i + 1, j) * th;
  const float up = grid(i, j + 1) * (1 - th) + grid(i + 1, j + 1) * th;
  return lo * (1 - tv) + up * tv;
}

// Gives the point's coordinates in axes turned by +a degrees: at 90, (0, 1, 0) becomes (0, 0, -1).
// The matrix left in axis_rotation is overwritten by the next turn about any axis, so it describes
// the last one alone.
Point3 Rotate_About_X(Fourier_Plot_State& ps, float a, const Point3& p) {
  const float c = cosd(a), s = sind(a);
  ps.axis_rotation = fio::Mat3f::from_rows({{{1, 0, 0}, {0, c, s}, {0, -s, c}}});
  return {p[0], p[1] * c + p[2] * s, -p[1] * s + p[2] * c};
}

Point3 Rotate_About_Y(Fourier_Plot_State& ps, float a, const Point3& p) {
  const float c = cosd(a), s = sind(a);
  ps.axis_rotation = fio::Mat3f::from_rows({{{c, 0, -s}, {0, 1, 0}, {s, 0, c}}});
  return {p[0] * c - p[2] * s, p[1], p[0] * s + p[2] * c};
}

Point3 Rotate_About_Z(Fourier_Plot_State& ps, float a, const Point3& p) {
  const float c = cosd(a), s = sind(a);
  ps.axis_rotation = fio::Mat3f::from_rows({{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}});
  return {p[0] * c + p[1] * s, -p[0] * s + p[1] * c, p[2]};
}

// Exact inverse of Rotate_From_Plane: v about z is undone first, then u about y. The third
// component of the result is the height along the plane's normal, comparable with plane_height.
Point3 Rotate_Into_Plane(Fourier_Plot_State& ps, const Point3& p) {
  const float u = ps.plane_frame.u, v = ps.plane_frame.v;
  const float cu = cosd(u), su = sind(u), cv = cosd(v), sv = sind(v);
  const float x1 = p[0] * cv + p[1] * sv, y1 = -p[0] * sv + p[1] * cv, z1 = p[2];
  ps.plane_rotation = plane_frame_rotation(v);
  return {x1 * cu - z1 * su, y1, x1 * su + z1 * cu};
}

Point3 Rotate_From_Plane(Fourier_Plot_State& ps, const Point3& p) {
  const float u = ps.plane_frame.u, v = ps.plane_frame.v;
  const float cu = cosd(u), su = sind(u), cv = cosd(v), sv = sind(v);
  const float x1 = p[0] * cu + p[2] * su, z1 = -p[0] * su + p[2] * cu;
  ps.plane_rotation = plane_frame_rotation(v);
  return {x1 * cv - p[1] * sv, x1 * sv + p[1] * cv, z1};
}

int32_t Depth_Colour_Index(float w, float lo, float hi) {
  // An empty range has no ramp: everything takes the near end's colour.
  if (hi == lo) return 95;
  // Linear from 95 at lo to 83 at hi: with lo = 0 and hi = 10, w = 5 gives 89. Values before lo
  // are held at 95, while those past hi go on below 83.
  const float c = ((w - lo) * 83.0f - (w - hi) * 95.0f) / (hi - lo);
  return int32_t(std::lround(std::min(c, 95.0f)));
}

// Overwrites the points, so a second call on the same vector turns them again.
void Rotate_View_Objects(const Fourier_Plot_State& ps, std::vector<Point3>& points) {
  for (Point3& p : points) p = mat_apply(ps.view_rotation, p);
}

}  // namespace nelvin
