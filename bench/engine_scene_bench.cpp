// The scene file of an 830-atom nuclear-and-magnetic phase (mode -10: ATOM record with a
// colour, MATOM and SKP records with spherical moments), written by Write_Studio_File into
// memory; the peer writes the same records with snprintf, the fastest plain way to format them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "engine_bench_support.h"
#include "refinement/exports/kv_scene_files.h"

namespace {

// Both benchmarks time the formatting of one phase held in global state. Each calls prepare()
// once, outside its timed loop, and then writes every atom again on each pass into a new memory
// buffer, so allocating that buffer is part of the time. The size of the last text gives the bytes
// per second, which makes the two rates comparable even if their texts differ in length.
constexpr int32_t Atoms = 830;

void prepare() {
  kv_bench::prepare_run(100, 200, 50);
  kv_bench::set_group("P 1", 9.1f, 10.3f, 11.7f, 90.0f, 100.0f, 90.0f);
  kv::Phase_Controls& f = kv::ph(1);
  f.Phase_Name = "Bench magnetic phase VIEW 1 0 0 BKG WHITE";
  f.Spg_Symbol = "P 1";
  f.Jbt = -10;
  f.Nat = Atoms;
  f.Nvk = 1;
  kv::params().Kvec_Values(1, 1, 3) = 0.5f;
  // Slots 1 to 3 become 10.1, 11.1 and 12.1; slot 5 is 100 degrees, slots 4 and 6 are 90.
  for (int32_t i = 1; i <= 6; ++i) kv::php(1, 1).Cell_Patt(i) = i <= 3 ? 9.1f + i : (i == 5 ? 100.0f : 90.0f);
  auto& v = kv::params().Atom_Values;
  for (int32_t a = 1; a <= Atoms; ++a) {
    kv::Atom_Record& r = kv::atom(a);
    r.Atom_Label = "Fe" + std::to_string(a);
    r.Typ = "MFE3";
    r.N_t = 1;
    r.Mag = 1;
    r.Vek = 1;
    r.Atom_Info = "# COLOR ORANGE   RADIUS 0.5";
    // The three divisors are different primes, so no two of the 830 atoms share a position; atom
    // 100 gets 3/97, 11/89 and 17/83.
    v(a, 1) = float(a % 97) / 97.0f;
    v(a, 2) = float(a % 89) / 89.0f;
    v(a, 3) = float(a % 83) / 83.0f;
    v(a, 6) = 2.0f + float(a % 7) * 0.1f;
    v(a, 7) = float(a % 360);
    v(a, 8) = float(a % 180);
  }
}

void BM_Write_Studio_File(benchmark::State& state) {
  prepare();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::ostringstream out;
    kv::Write_Studio_File(1, 0, out, kv::Scene_Nuclear_Magnetic);
    bytes = out.str().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["atoms"] = Atoms;
  // Multiplying the last size by the iterations relies on every pass writing the same length.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_Write_Studio_File)->Unit(benchmark::kMicrosecond);

// The peer: the same records by snprintf (a moment formed with the same sines and cosines).
void BM_Printf_Peer(benchmark::State& state) {
  prepare();
  const auto& v = kv::params().Atom_Values;
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string s;
    // The three records of an atom take about 257 characters, some 213,000 for 830 atoms, so the
    // string need not grow while timed.
    s.reserve(300000);
    char buf[256];
    for (int32_t a = 1; a <= Atoms; ++a) {
      std::snprintf(buf, sizeof buf, "ATOM %-6s  %-4s  %9.5f%9.5f%9.5f   COLOR  1.00 0.64 0.00 1.00\n",
                    std::string(kv::atom(a).Atom_Label.trimmed()).c_str(), "FE", double(v(a, 1)), double(v(a, 2)),
                    double(v(a, 3)));
      s += buf;
    }
    for (int32_t a = 1; a <= Atoms; ++a) {
      // Slot 7 is the azimuth and slot 8 the angle from z, both in degrees; atom 90 has 90, 90 and
      // 2.6, a moment along y.
      const double p = double(v(a, 7)) * M_PI / 180, t = double(v(a, 8)) * M_PI / 180, m = double(v(a, 6));
      std::snprintf(buf, sizeof buf, "MATOM %-6s  %-4s  %9.5f%9.5f%9.5f  SCALE 1.0 GROUP \n",
                    std::string(kv::atom(a).Atom_Label.trimmed()).c_str(), "FE", double(v(a, 1)), double(v(a, 2)),
                    double(v(a, 3)));
      s += buf;
      std::snprintf(buf, sizeof buf, "SKP         %3d%3d%9.5f%9.5f%9.5f  %9.5f%9.5f%9.5f  %9.5f   COLOR  1.00 0.64 0.00 1.00\n",
                    1, 1, m * std::sin(t) * std::cos(p), m * std::sin(t) * std::sin(p), m * std::cos(t), 0.0, 0.0, 0.0, 0.0);
      s += buf;
    }
    bytes = s.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_Printf_Peer)->Unit(benchmark::kMicrosecond);

}  // namespace
