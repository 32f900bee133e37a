// Timings of the Laue code on 20000 observed reflections of a monoclinic phase (P 21/c, cell
// 10.4 12.1 14.3 101.5): reading the intensity file, building the tables of unique reflections
// and linking every observation to its generated reflection, and the corrections of every
// reflection (Chebychev flux and efficiency, isotropic extinction, all derivatives). The peers
// of the same cases are timed by tools/bench_laue_peers.py.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_reflections_utilities.h"  // hs_i
#include "refinement/integrated/kv_laue.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"
#include "runtime/format.h"
#include "runtime/units.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t N_Obs = 20000;

// The scratch directory, the intensity file and a run of one Laue pattern and phase. The
// reflections: h -16..16, k -19..19, l -22..22 in that order, the first 20000 with sin
// theta/lambda s from above 0 to 0.75, d from the cell and lambda = (0.3 + 0.6 (n mod
// 1000)/1000) / s within 0.8 .. 3.2.
class Laue_Run {
 public:
  Laue_Run() : dir_(fs::temp_directory_path() / ("kv_laue_bench_" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
    kv::reset_program_state();
    kv::bind_sink(std::make_shared<kv::RecordingSink>());
    kv::Dimensions& d = kv::dims();
    d.MaxREFLX = d.MaxPOINT = 25000;
    d.MaxPARAM = 40;
    d.MaxOVERL = 16;
    d.npatt = 1;
    kv::Allocate_Refinement_Arrays();
    kv::runc().Nph = 1;
    kv::Phase_Controls& p = kv::ph(1);
    murv::Set_SpaceGroup("-P 2ybc", p.Phase_SpaceGroup, std::nullopt, std::nullopt, "HAL");
    murv::set_crystal_cell({10.4f, 12.1f, 14.3f}, {90.0f, 101.5f, 90.0f}, p.Phase_Cell);
    kv::php(1, 1).Irf = 4;
    kv::php(1, 1).Contrib = 1;
    kv::Pattern_Controls& c = kv::pat(1);
    c.Uni = 10;
    c.Laue_Sets = 1;
    c.Lambda_min = 0.8f;
    c.Lambda_max = 3.2f;
    c.Lambda_norm = 1.6f;
    c.Thmin = 0.02f;
    c.Thmax = 0.75f;
    c.Delta_SinT_Lamb = 0.01f;
    kv::program().Laue_File_Name.allocate_extents({1, kv::NPATT});
    kv::program().Laue_File_Name(1, 1) = "laue.int";
    std::ofstream f("laue.int");
    f << "benchmark\n";
    int32_t n = 0;
    for (int32_t h = -16; h <= 16 && n < N_Obs; ++h)
      for (int32_t k = -19; k <= 19 && n < N_Obs; ++k)
        for (int32_t l = -22; l <= 22 && n < N_Obs; ++l) {
          if (h == 0 && k == 0 && l == 0) continue;
          const float s = murv::hs_i({h, k, l}, p.Phase_Cell);
          if (s > 0.75f) continue;
          const float d = 0.5f / s;
          // sin theta = lambda s from 0.3 to 0.9 (within the pattern's wavelength range)
          const float lambda = std::clamp((0.3f + 0.6f * float(n % 1000) / 1000.0f) / s, 0.8f, 3.2f);
          f << fio::line("(3i4,f12.2,f10.2,f8.3,f10.5,f8.3,f8.2,f9.5,2f8.3)", h, k, l, float(100 + n % 97), 1.5f, 0.5f, d,
                         1.25f, 30.0f, lambda, 0.0f, 0.0f)
            << '\n';
          ++n;
        }
  }
  ~Laue_Run() {
    kv::reset_program_state();
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  static void read() {
    kv::integrated().reset();
    kv::Read_Laue_Intensities(1, 1);
  }

 private:
  fs::path dir_, old_;
};

void BM_read_laue_20000(benchmark::State& st) {
  Laue_Run run;
  for (auto _ : st) {
    Laue_Run::read();
    benchmark::DoNotOptimize(kv::arrays().FOBS(25000, 1));
  }
  st.SetItemsProcessed(st.iterations() * N_Obs);
}
BENCHMARK(BM_read_laue_20000)->Unit(benchmark::kMillisecond);

void BM_tables_and_links_20000(benchmark::State& st) {
  Laue_Run run;
  Laue_Run::read();
  std::ostringstream count_lines;
  fio::set_console(count_lines.rdbuf());
  for (auto _ : st) {
    kv::Wavelength_Histogram();
    benchmark::DoNotOptimize(kv::arrays().KR(25000, 1));
  }
  fio::set_console(nullptr);
  st.SetItemsProcessed(st.iterations() * N_Obs);
}
BENCHMARK(BM_tables_and_links_20000)->Unit(benchmark::kMillisecond);

void BM_corrections_20000(benchmark::State& st) {
  Laue_Run run;
  Laue_Run::read();
  kv::Pattern_Controls& c = kv::pat(1);
  c.Inc_Spect = 1;
  c.Det_Eff = 1;
  kv::ph(1).Ext_Model = 1;
  kv::Param_State& prm = kv::params();
  prm.Phase_Values(1, 13, 1) = 0.4f;
  prm.Phase_Numbers(1, 13, 1) = 1;
  prm.Phase_Codes(1, 13, 1) = 1.0f;
  for (int32_t i = 1; i <= 6; ++i) {
    prm.Global_Values(40 + i, 1) = 0.1f / float(i);
    prm.Global_Numbers(40 + i, 1) = 1 + i;
    prm.Global_Codes(40 + i, 1) = 1.0f;
  }
  for (int32_t i = 1; i <= 12; ++i) {
    prm.Global_Values(i, 1) = 0.01f * float(i);
    prm.Global_Numbers(i, 1) = 10 + i;
    prm.Global_Codes(i, 1) = 1.0f;
  }
  kv::Integrated_State& s = kv::integrated();
  for (fio::Array<float, 1>* a : {&s.COR_LAMBDA, &s.COR_FLUX, &s.COR_ABS, &s.COR_EFF, &s.COR_EXT})
    a->allocate_extents({N_Obs});
  s.COR_HKL.allocate_extents({3, N_Obs});
  kv::Refinement_Arrays& A = kv::arrays();
  for (auto _ : st) {
    for (int32_t g = 1; g <= N_Obs; ++g) {
      const int32_t r = kv::integrated_row(g);
      const std::array<int32_t, 3> h = kv::irefs_hkl(A.IREFS(r, 1));
      kv::Laue_Corrections(1, r, 1, {float(h[0]), float(h[1]), float(h[2])}, A.REFS(r, 4, 1), A.REFS(r, 5, 1),
                           1000.0f, g);
    }
    benchmark::DoNotOptimize(A.CORR(25000, 1));
  }
  st.SetItemsProcessed(st.iterations() * N_Obs);
}
BENCHMARK(BM_corrections_20000)->Unit(benchmark::kMillisecond);

}  // namespace
