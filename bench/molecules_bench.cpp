// Molecule conversions: the connectivity search (n x n tables) and the conversions between
// Cartesian coordinates and Z-matrices, for molecules of 50 and 200 atoms.
#include <benchmark/benchmark.h>

#include <cmath>

#include "murvlib/murv_molecules.h"

namespace {

// A folded chain: bonds of 1.5 angstrom, bond angles near 110 degrees, torsions from a fixed
// sequence, so that the molecule has branches of contacts within the bond window.
murv::Molecule_Record chain(int32_t n) {
  murv::Molecule_Record z;
  murv::Init_Molecule(z, n);
  z.coordinate_type = "Z";
  for (int32_t i = 1; i <= n; ++i) {
    z.atom_labels(i) = "C" + std::to_string(i);
    z.atom_symbols(i) = "C";
    const float t = float((i * 67) % 360) - 180.0f;
    z.set_coords(i, {1.5f, 110.0f, t});
    if (i >= 2) z.connectivity(1, i) = i - 1;
    if (i >= 3) z.connectivity(2, i) = i - 2;
    if (i >= 4) z.connectivity(3, i) = i - 3;
  }
  murv::Zmatrix_to_Cartesian(z);
  z.connectivity_ok = false;
  return z;
}

void BM_Connectivity(benchmark::State& state) {
  const murv::Molecule_Record c = chain(int32_t(state.range(0)));
  for (auto _ : state) {
    murv::Molecule_Record m = c;
    murv::Connectivity(m);
    benchmark::DoNotOptimize(m.connectivity.data());
  }
}
BENCHMARK(BM_Connectivity)->Arg(50)->Arg(200);

void BM_CartesianToZmatrixAndBack(benchmark::State& state) {
  const murv::Molecule_Record c = chain(int32_t(state.range(0)));
  for (auto _ : state) {
    murv::Molecule_Record m = c, z, back;
    murv::Cartesian_to_Zmatrix(m, &z);
    murv::Zmatrix_to_Cartesian(z, &back);
    benchmark::DoNotOptimize(back.atom_coordinates.data());
  }
}
BENCHMARK(BM_CartesianToZmatrixAndBack)->Arg(50)->Arg(200);

}  // namespace
