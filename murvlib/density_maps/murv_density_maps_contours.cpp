// Contour segments of a two-dimensional grid by the CONREC method: each cell is cut into four
// triangles around its centre (the mean of the corners), and the straight piece of a contour
// in a triangle follows from the signs of the values at its corners.
#include <algorithm>
#include <cmath>
#include <string>

#include "murvlib/murv_density_maps.h"

namespace murv {

namespace {

// Case of a triangle by the signs (+1 to index) of its corners m1, m2, m3.
constexpr int case_table[3][3][3] = {
    // s(m1) = -1: by s(m2), then s(m3)
    {{0, 0, 8}, {0, 2, 5}, {7, 6, 9}},
    // s(m1) = 0
    {{0, 3, 4}, {1, 3, 1}, {4, 3, 0}},
    // s(m1) = +1
    {{9, 6, 7}, {5, 2, 0}, {8, 0, 0}},
};

// Cell scratch: value minus level, position and sign at the centre (0) and the corners 1..4.
struct Cell_Scratch {
  std::array<float, 5> h{}, xh{}, yh{};
  std::array<int, 5> sh{};
};

int sign_of(float v) { return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0); }

void fill_scratch(Cell_Scratch& c, const std::array<float, 4>& corner, float level, float x0, float x1, float y0,
                  float y1) {
  c.xh = {0.5f * (x0 + x1), x0, x1, x1, x0};
  c.yh = {0.5f * (y0 + y1), y0, y0, y1, y1};
  for (int m = 1; m <= 4; ++m) c.h[std::size_t(m)] = corner[std::size_t(m - 1)] - level;
  c.h[0] = 0.25f * (c.h[1] + c.h[2] + c.h[3] + c.h[4]);
  for (int m = 0; m <= 4; ++m) c.sh[std::size_t(m)] = sign_of(c.h[std::size_t(m)]);
}

struct Point2 {
  float x, y;
};

Point2 vertex(const Cell_Scratch& c, int p) { return {c.xh[std::size_t(p)], c.yh[std::size_t(p)]}; }
Point2 crossing(const Cell_Scratch& c, int p, int q) {
  return {Contour_Crossing(p, q, c.h, c.xh), Contour_Crossing(p, q, c.h, c.yh)};
}

// The two ends of the segment of case k in the triangle (m1, m2, m3).
std::pair<Point2, Point2> segment_ends(const Cell_Scratch& c, int k, int m1, int m2, int m3) {
  switch (k) {
    case 1: return {vertex(c, m1), vertex(c, m2)};
    case 2: return {vertex(c, m2), vertex(c, m3)};
    case 3: return {vertex(c, m3), vertex(c, m1)};
    case 4: return {vertex(c, m1), crossing(c, m2, m3)};
    case 5: return {vertex(c, m2), crossing(c, m3, m1)};
    case 6: return {vertex(c, m3), crossing(c, m1, m2)};
    case 7: return {crossing(c, m1, m2), crossing(c, m2, m3)};
    case 8: return {crossing(c, m2, m3), crossing(c, m3, m1)};
    default: return {crossing(c, m3, m1), crossing(c, m1, m2)};
  }
}

// The output columns and what did not fit.
struct Segment_Sink {
  fio::Array<float, 2>& xyz;
  int32_t& npts;
  int32_t capacity;
  int64_t dropped = 0;
  void add(Point2 a, Point2 b, int32_t level) {
    if (npts > capacity - 2) {
      ++dropped;
      return;
    }
    for (const Point2& p : {a, b}) {
      ++npts;
      xyz(1, npts) = p.x;
      xyz(2, npts) = p.y;
      xyz(3, npts) = float(level);
    }
  }
};

void contour_cell(const Cell_Scratch& c, int32_t level, Segment_Sink& sink) {
  for (int m = 1; m <= 4; ++m) {
    const int m1 = m, m2 = 0, m3 = m == 4 ? 1 : m + 1;
    const int k = case_table[c.sh[std::size_t(m1)] + 1][c.sh[std::size_t(m2)] + 1][c.sh[std::size_t(m3)] + 1];
    if (k == 0) continue;
    const auto [a, b] = segment_ends(c, k, m1, m2, m3);
    sink.add(a, b, level);
  }
}

}  // namespace

float Contour_Crossing(int32_t p, int32_t q, std::span<const float> h, std::span<const float> x) {
  const std::size_t sp = std::size_t(p), sq = std::size_t(q);
  return (h[sq] * x[sp] - h[sp] * x[sq]) / (h[sq] - h[sp]);
}

void Calc_Rho_Contours(const fio::Array<float, 2>& D, int32_t ilb, int32_t iub, int32_t jlb, int32_t jub,
                       std::span<const float> X, std::span<const float> Y, std::span<const float> Z, int32_t NC,
                       int32_t& NPts, fio::Array<float, 2>& Xyz) {
  init_err_maps();
  if (jlb >= jub) return;
  if (ilb < D.lbound(1) || iub > D.ubound(1) || jlb < D.lbound(2) || jub > D.ubound(2) ||
      X.size() < std::size_t(std::max(iub - ilb + 1, 0)) || Y.size() < std::size_t(jub - jlb + 1) || NC < 0 ||
      Z.size() < std::size_t(NC) || Xyz.extent(1) < 3 || NPts < 0) {
    err_maps.set(" Contour arguments outside the arrays given");
    return;
  }
  Segment_Sink sink{Xyz, NPts, std::min(max_map_points, Xyz.extent(2))};
  Cell_Scratch cs;
  for (int32_t j = jub - 1; j >= jlb; --j)
    for (int32_t i = ilb; i <= iub - 1; ++i) {
      const std::array<float, 4> corner = {D(i, j), D(i + 1, j), D(i + 1, j + 1), D(i, j + 1)};
      const float dmin = *std::min_element(corner.begin(), corner.end());
      const float dmax = *std::max_element(corner.begin(), corner.end());
      // Every level is tested on its own, so unsorted levels lose no contours.
      for (int32_t k = 1; k <= NC; ++k) {
        const float z = Z[std::size_t(k - 1)];
        if (z < dmin || z > dmax) continue;
        fill_scratch(cs, corner, z, X[std::size_t(i - ilb)], X[std::size_t(i + 1 - ilb)], Y[std::size_t(j - jlb)],
                     Y[std::size_t(j + 1 - jlb)]);
        contour_cell(cs, k, sink);
      }
    }
  if (sink.dropped > 0)
    err_maps.set(" Contour array full: " + std::to_string(sink.dropped) + " segments dropped");
}

}  // namespace murv
