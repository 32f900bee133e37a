// Timings of the calculator's pattern calculation on a 10 x 10 x 10 supercell of SrTiO3
// (a = 3.905 A, P m -3 m: 5000 atoms in P 1, displaced at random within a box of 0.1 A with a
// fixed seed), neutrons at 1.56 A from 1 to 140 degrees 2theta in steps of 0.05 (the default
// resolution and sizes):
//  - the whole run (atoms, reflections, structure factors, profile, the two files), written
//    into a temporary folder;
//  - Accumulate_Pattern alone on the run's reflections.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "pattern_calculator/selvora.h"

namespace {

using namespace selvora;

Selvora_State supercell_job() {
  Selvora_State st;
  murv::set_crystal_cell({3.905f, 3.905f, 3.905f}, {90, 90, 90}, st.Job_Cell);
  murv::Set_SpaceGroup("P m -3 m", st.Job_Group);
  murv::Alloc_Atom_List(3, st.Job_Atoms);
  const char* const names[] = {"Sr", "Ti", "O"};
  const murv::Vec3f x[] = {{0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}};
  const float b[] = {0.44f, 0.34f, 0.53f};
  for (int32_t i = 1; i <= 3; ++i) {
    murv::Atom_Site& a = st.Job_Atoms.atom(i);
    a.label = names[i - 1];
    a.chem_symbol = names[i - 1];
    a.scatt_symbol = names[i - 1];
    a.x = x[i - 1];
    a.biso = b[i - 1];
    a.occ = 1.0f;
  }
  st.Supercell_On = true;
  st.Supercell_N = {10, 10, 10};
  st.RandomB = 0.1f;
  st.Random_Seed = std::vector<int32_t>{12345, 67891};
  st.Job_Code = "bench";
  st.Output_Data_File = "bench_selvora.dat";
  return st;
}

struct Scratch {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("calc_selvora_bench_" + std::to_string(::getpid()));
  std::filesystem::path old = std::filesystem::current_path();
  Scratch() {
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
  }
  ~Scratch() {
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
  }
};

void BM_calc_selvora_supercell_run(benchmark::State& state) {
  Scratch scratch;
  Selvora_State st = supercell_job();
  for (auto _ : state) {
    Calc_Powder_Pattern(st);
    if (st.Command_State != command_state::ok) state.SkipWithError("the run failed");
  }
  state.counters["atoms"] = st.Calc_Atoms.natoms;
  state.counters["reflections"] = st.Calc_Reflections.nref;
  state.counters["points"] = st.Calc_Pattern.npts;
}
BENCHMARK(BM_calc_selvora_supercell_run)->Unit(benchmark::kSecond)->Iterations(1);

void BM_calc_selvora_accumulate(benchmark::State& state) {
  Scratch scratch;
  Selvora_State st = supercell_job();
  Calc_Powder_Pattern(st);
  for (auto _ : state) {
    Accumulate_Pattern(st.job, st.Calc_Reflections, st.Calc_Pattern);
    benchmark::DoNotOptimize(st.Calc_Pattern.ycalc(1));
  }
  state.counters["reflections"] = st.Calc_Reflections.nref;
}
BENCHMARK(BM_calc_selvora_accumulate)->Unit(benchmark::kMillisecond);

}  // namespace
