// The neighbour table of a 200-atom list in a group of 48 operators (P m -3 m): the silent
// fill under every operator and the listing fill with standard deviations. The memory of the
// table is reported as a counter.
#include <benchmark/benchmark.h>

#include "murvlib/murv_geometry.h"

using namespace murv;

namespace {

struct Structure {
  Crystal_Cell cell;
  Space_Group group;
  Atom_Site_List atoms;
};

// 200 atoms at scattered general positions of a cubic cell with a = 49 A, which gives the
// 9,600 atoms of the cell a density of about 0.08 per cubic angstrom, as in an oxide.
const Structure& structure() {
  static const Structure s = [] {
    Structure r;
    set_crystal_cell({49, 49, 49}, {90, 90, 90}, r.cell, "A");
    Set_SpaceGroup("-P 4 2 3", r.group, std::nullopt, std::nullopt, "HAL");
    Alloc_Atom_List(200, r.atoms);
    uint32_t seed = 20261227u;
    auto next = [&] {
      seed = seed * 1664525u + 1013904223u;
      return float(seed >> 8) / 16777216.0f;
    };
    for (int i = 1; i <= 200; ++i) {
      r.atoms.atom(i).label = "A" + std::to_string(i);
      r.atoms.atom(i).x = {next(), next(), next()};
    }
    return r;
  }();
  return s;
}

std::size_t table_bytes() {
  const Coord_Info& c = coord_info;
  return c.Neigh_Count.size_bytes() + c.Neigh_Index.size_bytes() + c.Neigh_Op.size_bytes() +
         c.Neigh_Dist.size_bytes() + c.Neigh_Sigma.size_bytes() + c.Neigh_Trans.size_bytes();
}

void BM_NeighbourTable200Atoms48Operators(benchmark::State& state) {
  const Structure& s = structure();
  const float dmax = 3.0f;
  int32_t max_nb = 0;
  for (auto _ : state) {
    Alloc_Coord_Info(s.atoms.natoms, s.group.multiplicity, dmax, max_nb);
    Set_Coord_Info(max_nb, dmax, s.cell, s.group, s.atoms);
    benchmark::DoNotOptimize(coord_info.Neigh_Count(1));
  }
  int64_t entries = 0;
  for (int a = 1; a <= s.atoms.natoms; ++a) entries += coord_info.Neigh_Count(a);
  state.counters["table_MB"] = double(table_bytes()) / 1e6;
  state.counters["neighbours"] = double(entries);
}
BENCHMARK(BM_NeighbourTable200Atoms48Operators)->Unit(benchmark::kMillisecond);

void BM_DistancesWithSigmas200Atoms48Operators(benchmark::State& state) {
  const Structure& s = structure();
  for (auto _ : state) {
    Distances_Angles_Restraints(3.0f, 0.0f, s.cell, s.group, s.atoms);
    benchmark::DoNotOptimize(coord_info.Neigh_Count(1));
  }
  state.counters["table_MB"] = double(table_bytes()) / 1e6;
}
BENCHMARK(BM_DistancesWithSigmas200Atoms48Operators)->Unit(benchmark::kMillisecond);

}  // namespace
