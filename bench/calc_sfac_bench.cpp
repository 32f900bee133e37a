// Timings of the calculator's structure-factor module on P 1 cells of 4000 and 10000 atoms
// (cubic, a = 34.2 A; atom i at the fractions of i times 0.7548776662, 0.5698402910,
// 0.6180339887, elements O, Si, Fe, Pb in turn, Biso 0.5), X-rays at 1.54 A: every 25th
// reflection of the half sphere (h > 0, or h = 0 and k > 0, or h = k = 0 and l > 0) up to
// sin(theta)/lambda 0.6, in order of increasing s, which covers the whole range (5782
// reflections):
//  - Sfac_Of_Reflection over those reflections;
//  - Sfac_Of_List on the same list with its tables prepared (thermal table, phase sums and
//    the sums over atoms);
//  - Update_Sfac_List after a move of one atom of the 4000, with the phase sums kept (1) and
//    not (0): what keeping them buys a search that moves a few atoms at a time.
// Each reports ns per atom, operator and reflection; the list way also the bytes of its
// tables and the peak resident size of the process (run one size per process to read the
// peak of that size alone). tools/bench_calc_sfac_peers.py times cctbx's direct summation on
// the same structures and reflections in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "murvlib/murv_atoms.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_reflections_utilities.h"
#include "pattern_calculator/murv_sfac.h"

namespace {

using namespace murv;

constexpr double cell_a = 34.2;
constexpr double s_max = 0.6;
constexpr int stride = 25;

Atom_Site_List p1_atoms(int32_t n_atoms) {
  static const char* const elements[] = {"O", "Si", "Fe", "Pb"};
  Atom_Site_List atoms;
  Alloc_Atom_List(n_atoms, atoms);
  for (int32_t i = 1; i <= n_atoms; ++i) {
    Atom_Site& a = atoms.atom(i);
    a.chem_symbol = elements[(i - 1) % 4];
    a.scatt_symbol = elements[(i - 1) % 4];
    const double k = double(i);
    a.x = {float(std::fmod(k * 0.7548776662, 1.0)), float(std::fmod(k * 0.5698402910, 1.0)),
           float(std::fmod(k * 0.6180339887, 1.0))};
    a.biso = 0.5f;
    a.occ = 1.0f;
  }
  return atoms;
}

Hkl_Reflection_List reflections() {
  struct R {
    int h, k, l, n2;
  };
  std::vector<R> all;
  const int m = int(2.0 * s_max * cell_a) + 1;
  const double n2max = 4.0 * s_max * s_max * cell_a * cell_a;
  for (int h = 0; h <= m; ++h)
    for (int k = -m; k <= m; ++k)
      for (int l = -m; l <= m; ++l) {
        if (h == 0 && (k < 0 || (k == 0 && l <= 0))) continue;
        const int n2 = h * h + k * k + l * l;
        if (double(n2) <= n2max) all.push_back({h, k, l, n2});
      }
  std::sort(all.begin(), all.end(), [](const R& a, const R& b) {
    return a.n2 != b.n2 ? a.n2 < b.n2 : (a.h != b.h ? a.h < b.h : (a.k != b.k ? a.k < b.k : a.l < b.l));
  });
  Hkl_Reflection_List list;
  init_reflist(list, int32_t((all.size() + stride - 1) / stride));
  for (std::size_t i = 0, n = 1; i < all.size(); i += stride, ++n) {
    Hkl_Reflection& r = list.ref(int32_t(n));
    r.h = {all[i].h, all[i].k, all[i].l};
    r.s = float(std::sqrt(double(all[i].n2)) / (2.0 * cell_a));
  }
  return list;
}

struct Fixture {
  Atom_Site_List atoms;
  Space_Group group;
  Hkl_Reflection_List list = reflections();
  explicit Fixture(int32_t n_atoms) : atoms(p1_atoms(n_atoms)) { Set_SpaceGroup("P 1", group); }
};

Fixture& fixture(int64_t n_atoms) {
  static std::map<int64_t, Fixture> made;
  return made.try_emplace(n_atoms, int32_t(n_atoms)).first->second;
}

// The peak resident size of the process so far, in MB (VmHWM of /proc/self/status).
double peak_rss_mb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024.0 / 1e6;
  return 0.0;
}

// The time per atom, operator and reflection, from the loop's own clock.
void report(benchmark::State& state, const Fixture& f, double seconds) {
  const double terms = double(f.atoms.natoms) * double(f.group.reduced_op_count) * double(f.list.nref);
  state.counters["reflections"] = f.list.nref;
  state.counters["ns_per_atom_op_refl"] = seconds * 1e9 / (terms * double(state.iterations()));
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_calc_sfac_of_reflection(benchmark::State& state) {
  Fixture& f = fixture(state.range(0));
  Setup_Sfac_Single(f.atoms, "XRA", 1.54f);
  float sum = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int32_t i = 1; i <= f.list.nref; ++i) {
      const Hkl_Reflection& r = f.list.ref(i);
      float sf2 = 0;
      Sfac_Of_Reflection('P', 'X', r.h, r.s * r.s, f.atoms, f.group, sf2);
      sum += sf2;
    }
    benchmark::DoNotOptimize(sum);
  }
  report(state, f, seconds_since(t0));
}
BENCHMARK(BM_calc_sfac_of_reflection)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_calc_sfac_of_list(benchmark::State& state) {
  Fixture& f = fixture(state.range(0));
  Setup_Sfac_List(f.list, f.atoms, f.group, "XRA", 1.54f);
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    Sfac_Of_List(f.atoms, f.group, f.list, "XRA", 1.54f);
    benchmark::DoNotOptimize(f.list.ref(1).fcalc);
  }
  report(state, f, seconds_since(t0));
  state.counters["table_MB"] = double(sfac_list_table_bytes()) / 1e6;
  state.counters["peak_rss_MB"] = peak_rss_mb();
}
BENCHMARK(BM_calc_sfac_of_list)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_calc_sfac_update_one_atom(benchmark::State& state) {
  Fixture& f = fixture(4000);
  Atom_Site_List atoms = f.atoms;
  sfac_state.list.keep_phase_sums = state.range(0) != 0;
  Sfac_Of_List(atoms, f.group, f.list, "XRA", 1.54f);
  const std::vector<int32_t> moved{17};
  int32_t step = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    atoms.atom(17).x[0] = float(++step % 100) * 0.01f;
    Update_Sfac_List(f.list, atoms, f.group, moved, "CO", "XRA");
    benchmark::DoNotOptimize(f.list.ref(1).fcalc);
  }
  report(state, f, seconds_since(t0));
  state.counters["table_MB"] = double(sfac_list_table_bytes()) / 1e6;
  sfac_state.list.keep_phase_sums = false;
}
BENCHMARK(BM_calc_sfac_update_one_atom)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
