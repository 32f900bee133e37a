// A 128^3 density map in P 1 21/c 1 (40 Gaussian atoms and their images, monoclinic cell of
// 20 x 22 x 24 A): statistics, the isosurface at half the maximum, and the search
// of 50 peaks.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "murvlib/murv_density_maps.h"
#include "murvlib/murv_geometry.h"

using namespace murv;

namespace {

// One map is built on first use and shared read-only by the three benchmarks, so its construction
// stays outside their timed loops. Atoms are drawn from a fixed seed, expanded by the group's
// operators and summed onto a periodic grid, which makes the map the same on each run.
constexpr int n_grid = 128;

struct Map {
  Space_Group group;
  Crystal_Cell cell;
  fio::Array<float, 3> rho;
  Map() {
    Set_SpaceGroup("P 1 21/c 1", group);
    set_crystal_cell({20, 22, 24}, {90, 100, 90}, cell);
    rho.allocate_extents({n_grid, n_grid, n_grid});
    uint32_t seed = 20261227u;
    auto next = [&] {
      // Unsigned arithmetic wraps modulo 2^32 by definition. The top 24 bits divided by 2^24 give
      // a float in [0, 1) without rounding.
      seed = seed * 1664525u + 1013904223u;
      return float(seed >> 8) / 16777216.0f;
    };
    for (int a = 0; a < 40; ++a) {
      const Vec3f x{next(), next(), next()};
      const float h = 2.0f + 8.0f * next();
      for (int m = 0; m < group.multiplicity; ++m) add_atom(applyso(group.ops[std::size_t(m)], x), h);
    }
  }
  // A Gaussian of 0.4 A spread, added within 6 grid steps of its centre.
  void add_atom(const Vec3f& x, float h) {
    constexpr int reach = 6;
    // Symmetry images can have negative coordinates, and floor keeps rounding downwards there:
    // -0.01 gives -1.28 and so -2, where a plain cast would give -1.
    const int ci = int(std::floor(x[0] * n_grid)), cj = int(std::floor(x[1] * n_grid)), ck = int(std::floor(x[2] * n_grid));
    for (int k = ck - reach; k <= ck + reach; ++k)
      for (int j = cj - reach; j <= cj + reach; ++j)
        for (int i = ci - reach; i <= ci + reach; ++i) {
          // The offset uses the unwrapped index, so a point across the cell edge keeps its short
          // distance to the atom. Only the storage index is wrapped: i = 128 is stored at 1.
          const Vec3f d{float(i) / n_grid - x[0], float(j) / n_grid - x[1], float(k) / n_grid - x[2]};
          const float r = Distance_Fract({0, 0, 0}, d, cell);
          rho(fio::modulo(i, n_grid) + 1, fio::modulo(j, n_grid) + 1, fio::modulo(k, n_grid) + 1) +=
              h * std::exp(-r * r / (2 * 0.4f * 0.4f));
        }
  }
};

const Map& the_map() {
  static const Map m;
  return m;
}

void BM_Statistics_128(benchmark::State& st) {
  const Map& m = the_map();
  float mx, mn, ave, sd;
  for (auto _ : st) {
    Calc_Rho_Statistics(m.rho, mx, mn, ave, sd);
    benchmark::DoNotOptimize(sd);
  }
}
BENCHMARK(BM_Statistics_128)->Unit(benchmark::kMillisecond);

void BM_Isosurface_128(benchmark::State& st) {
  const Map& m = the_map();
  float mx, mn, ave, sd;
  // The contour level depends on the map's maximum, so the statistics are computed once before
  // timing.
  Calc_Rho_Statistics(m.rho, mx, mn, ave, sd);
  const std::vector<float> levels = {0.5f * mx};
  std::vector<int32_t> np(1);
  fio::Array<float, 2> xyz;
  xyz.allocate_extents({4, max_map_points});
  for (auto _ : st) {
    Calc_Rho_Isosurface(m.rho, {n_grid, n_grid, n_grid}, 1, levels, "TT", np, xyz);
    benchmark::DoNotOptimize(np[0]);
  }
  st.counters["points"] = double(np[0]);
}
BENCHMARK(BM_Isosurface_128)->Unit(benchmark::kMillisecond);

void BM_PeakSearch_128(benchmark::State& st) {
  const Map& m = the_map();
  fio::Array<float, 2> peaks;
  peaks.allocate_extents({4, 50});
  int32_t np = 0;
  for (auto _ : st) {
    // The count is passed in as the number wanted and read back as the number found, so it is set
    // again for each search; 50 is also the capacity of peaks.
    np = 50;
    Search_Rho_Peaks(m.rho, m.group, m.cell, np, peaks);
    benchmark::DoNotOptimize(np);
  }
  st.counters["peaks"] = double(np);
}
BENCHMARK(BM_PeakSearch_128)->Unit(benchmark::kMillisecond);

}  // namespace
