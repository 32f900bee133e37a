// Isosurface polygons of a periodic density grid by marching cubes: each cube is classified
// by the corners that reach the level, and the cube table gives the polygons over the crossed
// edges, with their vertices at the edge midpoints.
#include <algorithm>
#include <cmath>
#include <string>

#include "murvlib/murv_density_maps.h"

namespace murv {

namespace {

// Corners of each edge 1..12 (first corner at coordinate 0 along the edge) and the corner
// positions 0..7.
constexpr std::array<std::array<int, 2>, 12> edge_corners = {
    {{0, 1}, {1, 2}, {3, 2}, {0, 3}, {4, 5}, {5, 6}, {7, 6}, {4, 7}, {0, 4}, {1, 5}, {3, 7}, {2, 6}}};
// Iso_Grid::corners returns its values in this same order, so value c, bit c of a case index and
// position c belong to one corner.
constexpr std::array<Vec3f, 8> corner_position = {
    {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}};

// Points per group of each polygon kind 0..6.
constexpr std::array<int, 7> points_per_group = {0, 3, 4, 7, 10, 4, 7};

// Cube c of an axis starts at grid index first + c * step; the default count of 0 gives no cubes.
struct Axis_Cubes {
  int first = 0, count = 0, step = 1;
};

// Cube origins along one axis: from one step below the lower bound to one above the upper.
Axis_Cubes axis_cubes(float a, float b, int n, int step) {
  const float lo = std::min(a, b), hi = std::max(a, b);
  const int first = fio::nint(lo * float(n)) - 1;
  const int last = fio::nint(hi * float(n)) + 1;
  // The division rounds down, so no origin passes last. For n = 10, limits 0 to 1 and step 5,
  // first is -1 and last is 11, which gives 3 origins: -1, 4 and 9.
  return {first, std::max(0, (last - first + step) / step), step};
}

}  // namespace

void Init_Cube_Table() { density_maps_state.cube_table = cube_table_rows; }

// Flag k becomes bit k, and the index is then folded onto its complement: Tri uses rows 128 to
// 255, the other method rows 0 to 127. With only corner 0 set, the index is 254 for Tri and 1
// otherwise.
int32_t Cube_Case_Index(const std::array<int32_t, 8>& Flags, bool Tri) {
  int32_t c = 0;
  for (int k = 0; k < 8; ++k)
    if (Flags[std::size_t(k)] != 0) c += 1 << k;
  if (Tri && c <= 127) c = 255 - c;
  if (!Tri && c >= 128) c = 255 - c;
  return c;
}

// Unpacks bits 0 to 7, so Case 5 sets flags 0 and 2. An index folded by Cube_Case_Index gives back
// the complementary flags.
void Cube_Case_Corners(std::array<int32_t, 8>& Flags, int32_t Case) {
  for (int k = 0; k < 8; ++k) Flags[std::size_t(k)] = (Case >> k) & 1;
}

// Edges count from 1, and a number outside 1 to 12 gives the cube origin. Edge 2 joins (1,0,0) and
// (1,1,0), so its midpoint is (1, 0.5, 0).
Vec3f Cube_Edge_Midpoint(int32_t Edge) {
  if (Edge < 1 || Edge > 12) return {0, 0, 0};
  const auto& e = edge_corners[std::size_t(Edge - 1)];
  return 0.5f * (corner_position[std::size_t(e[0])] + corner_position[std::size_t(e[1])]);
}

void Cube_Edge_Point(Vec3f& Point, int32_t Edge, float Level, const std::array<float, 8>& Values) {
  Point = {0, 0, 0};
  if (Edge < 1 || Edge > 12) return;
  const auto& e = edge_corners[std::size_t(Edge - 1)];
  const float v0 = Values[std::size_t(e[0])], v1 = Values[std::size_t(e[1])];
  // Nearly equal ends take the middle, which avoids a division by almost zero. Otherwise the
  // crossing is linear: values 2 and 6 with Level 3 give t = 0.25. It stays within 0 to 1 only if
  // Level lies between the two values.
  const float t = std::fabs(v1 - v0) <= 1.0e-5f ? 0.5f : (Level - v0) / (v1 - v0);
  const auto& p0 = corner_position[std::size_t(e[0])];
  const auto& p1 = corner_position[std::size_t(e[1])];
  // Only the coordinate that differs between the ends takes t. This relies on edge_corners naming
  // the corner at coordinate 0 first.
  for (int d = 0; d < 3; ++d)
    Point[std::size_t(d)] = p0[std::size_t(d)] == p1[std::size_t(d)] ? p0[std::size_t(d)] : t;
}

namespace {

// Holds a reference to the density, so the array must outlive it. Indices wrap at n, which may be
// smaller than the extents of the array.
struct Iso_Grid {
  const fio::Array<float, 3>& rho;
  std::array<int32_t, 3> n;
  std::array<int32_t, 3> step;
  // Corner values of the cube at origin (i, j, k), indices wrapped by a true modulo.
  std::array<float, 8> corners(int i, int j, int k) const {
    // Shifts to a zero-based index and back: for m = 10, index 0 becomes 10 and index 11 becomes
    // 1.
    auto w = [](int x, int m) { return fio::modulo(x - 1, m) + 1; };
    const int i0 = w(i, n[0]), i1 = w(i + step[0], n[0]);
    const int j0 = w(j, n[1]), j1 = w(j + step[1], n[1]);
    const int k0 = w(k, n[2]), k1 = w(k + step[2], n[2]);
    return {rho(i0, j0, k0), rho(i1, j0, k0), rho(i1, j1, k0), rho(i0, j1, k0),
            rho(i0, j0, k1), rho(i1, j0, k1), rho(i1, j1, k1), rho(i0, j1, k1)};
  }
};

// One sink serves all levels, so p runs on from level to level and the points of a level follow
// those of the level before.
struct Point_Sink {
  fio::Array<float, 2>& xyz;
  int32_t capacity;
  int32_t p = 0;
  int64_t dropped = 0;
};

// The groups of one cube's row; a group that does not fit is skipped and counted.
void emit_cube(const Cube_Table_Entry& row, int i, int j, int k, const Iso_Grid& g, Point_Sink& sink, int32_t& npoints) {
  const int q = points_per_group[std::size_t(row.kind)];
  const float da = 1.0f / float(g.n[0]), db = 1.0f / float(g.n[1]), dc = 1.0f / float(g.n[2]);
  for (int grp = 0; grp < row.count; ++grp) {
    // The room is tested for the whole group before its first point is written, so the array never
    // ends in part of a polygon.
    if (sink.p + q > sink.capacity) {
      sink.dropped += q;
      continue;
    }
    for (int s = grp * q; s < (grp + 1) * q; ++s) {
      const Vec3f m = Cube_Edge_Midpoint(row.edges[std::size_t(s)]);
      ++sink.p;
      // Grid index 1 is fraction 0, and the midpoint is scaled by the step: n = 10, i = 3, step 2
      // and m = 0.5 give 0.2 + 0.1 = 0.3. The origin is not wrapped here, so points near the box
      // limits can lie below 0 or above 1.
      sink.xyz(1, sink.p) = float(i - 1) * da + m[0] * float(g.step[0]) * da;
      sink.xyz(2, sink.p) = float(j - 1) * db + m[1] * float(g.step[1]) * db;
      sink.xyz(3, sink.p) = float(k - 1) * dc + m[2] * float(g.step[2]) * dc;
      // The kind tells a reader of the array how many consecutive points form one group.
      sink.xyz(4, sink.p) = float(row.kind);
      ++npoints;
    }
  }
}

bool check_isosurface(const fio::Array<float, 3>& rho, const std::array<int32_t, 3>& ngrid, int32_t nlevels,
                      std::span<const float> levels, std::span<int32_t> npoints, const fio::Array<float, 2>& xyz,
                      const std::array<int32_t, 3>& step) {
  for (int d = 0; d < 3; ++d) {
    if (ngrid[std::size_t(d)] <= 0 || rho.extent(d + 1) <= 0) {
      err_maps.set("Some dimension on Rho is zero");
      return false;
    }
    if (ngrid[std::size_t(d)] > rho.extent(d + 1)) {
      err_maps.set(" Grid dimensions larger than the extents of Rho");
      return false;
    }
    // axis_cubes divides by the step, so it must be at least 1.
    if (step[std::size_t(d)] < 1) {
      err_maps.set(" Isosurface step below 1");
      return false;
    }
  }
  if (nlevels > 0 && (levels.size() < std::size_t(nlevels) || npoints.size() < std::size_t(nlevels))) {
    err_maps.set(" Fewer levels or point counts than NLevels");
    return false;
  }
  if (xyz.extent(1) < 4) {
    err_maps.set(" The point array needs four rows");
    return false;
  }
  return true;
}

}  // namespace

void Calc_Rho_Isosurface(const fio::Array<float, 3>& Rho, const std::array<int32_t, 3>& Ngrid, int32_t NLevels,
                         std::span<const float> Levels, std::string_view Method, std::span<int32_t> NPoints,
                         fio::Array<float, 2>& Xyz, std::optional<std::array<float, 6>> Limits,
                         std::optional<std::array<int32_t, 3>> Step) {
  init_err_maps();
  Init_Cube_Table();
  const std::array<int32_t, 3> step = Step.value_or(std::array<int32_t, 3>{1, 1, 1});
  const std::array<float, 6> box = Limits.value_or(std::array<float, 6>{0, 1, 0, 1, 0, 1});
  // The counts are cleared before the checks, so a rejected call also leaves zeros; the second
  // condition guards a span shorter than NLevels.
  for (int l = 0; l < NLevels && std::size_t(l) < NPoints.size(); ++l) NPoints[std::size_t(l)] = 0;
  if (!check_isosurface(Rho, Ngrid, NLevels, Levels, NPoints, Xyz, step) || NLevels < 1) return;
  const Iso_Grid g{Rho, Ngrid, step};
  std::array<Axis_Cubes, 3> ax;
  for (int d = 0; d < 3; ++d)
    ax[std::size_t(d)] = axis_cubes(box[std::size_t(2 * d)], box[std::size_t(2 * d + 1)], Ngrid[std::size_t(d)], step[std::size_t(d)]);
  // Only the first two letters count, as TR or tr; any other text, also an empty one, selects the
  // lower half of the table.
  const bool tri = Method.size() >= 2 && ((Method[0] == 'T' && Method[1] == 'R') || (Method[0] == 't' && Method[1] == 'r'));
  Point_Sink sink{Xyz, std::min(max_map_points, Xyz.extent(2))};
  const auto& table = density_maps_state.cube_table;
  for (int l = 0; l < NLevels; ++l) {
    const float level = Levels[std::size_t(l)];
    for (int ci = 0; ci < ax[0].count; ++ci)
      for (int cj = 0; cj < ax[1].count; ++cj)
        for (int ck = 0; ck < ax[2].count; ++ck) {
          const int i = ax[0].first + ci * step[0], j = ax[1].first + cj * step[1], k = ax[2].first + ck * step[2];
          const std::array<float, 8> v = g.corners(i, j, k);
          std::array<int32_t, 8> flags{};
          // A corner exactly at the level counts as reaching it.
          for (int c = 0; c < 8; ++c) flags[std::size_t(c)] = level <= v[std::size_t(c)] ? 1 : 0;
          const Cube_Table_Entry& row = table[std::size_t(Cube_Case_Index(flags, tri))];
          if (row.count != 0) emit_cube(row, i, j, k, g, sink, NPoints[std::size_t(l)]);
        }
  }
  if (sink.dropped > 0) err_maps.set(" Isosurface array full: " + std::to_string(sink.dropped) + " points dropped");
}

}  // namespace murv
