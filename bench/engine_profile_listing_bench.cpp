// The profile listing of one cycle: 16 phases in 3 patterns, every call with the main
// listing, the summary and the refined-parameters file written (Out and Final true), 24
// refined slots per phase and pattern (scale, halfwidths, the cell, shape and size), the
// other slots updated as unrefined. The peer writes the same lines of the three files (the
// main block, the cell, the summary block and the records) with C stdio in the same run; the
// ratio of the two is the figure.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "engine_bench_support.h"
#include "refinement/listings/kv_listing_state.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"

namespace {

constexpr int32_t Phases = 16, Patterns = 3, Refined_Per = 24, Refined = Phases * Patterns * Refined_Per;

void prepare() {
  kv::reset_program_state();
  kv::Dimensions& d = kv::dims();
  d.MaxREFLX = 100, d.MaxPOINT = 200, d.MaxPARAM = Refined, d.MaxOVERL = 16, d.npatt = Patterns;
  kv::Allocate_Refinement_Arrays();
  kv::front().File_Code(0) = "bench";
  kv::Run_Controls& rc = kv::runc();
  rc.Nph = Phases, rc.NCY = 1, rc.Rpa = 1, rc.R_pr = 1.0f;
  kv::Param_State& pr = kv::params();
  int32_t n = 0;
  const int32_t slots[Refined_Per] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 34, 35, 36, 51};
  for (int32_t p = 1; p <= Patterns; ++p) {
    kv::pat(p).Pattern_Refine_Flag = 1;
    kv::pat(p).Uni = p == 3 ? 1 : 0;
    for (int32_t ph = 1; ph <= Phases; ++ph) {
      kv::php(ph, p).Contrib = 1;
      kv::php(ph, p).Npr = 7;
      kv::ph(ph).Str = ph % 2;
      kv::codes().Laue(ph) = 14;
      for (int32_t k = 1; k <= 800; ++k) pr.Phase_Values(ph, k, p) = 0.25f;
      for (int32_t k = 6; k <= 8; ++k) pr.Phase_Values(ph, k, p) = 0.01f;
      for (int32_t k = 9; k <= 11; ++k) pr.Phase_Values(ph, k, p) = 0.0f;
      for (int32_t j = 1; j <= 6; ++j) kv::php(ph, p).Cell_Patt(j) = j <= 3 ? 10.0f : 90.0f;
      for (int32_t s : slots) {
        ++n;
        pr.Phase_Numbers(ph, s, p) = n;
        pr.Phase_Codes(ph, s, p) = 1.0f;
      }
    }
  }
  kv::Refinement_Arrays& a = kv::arrays();
  for (int32_t k = 1; k <= Refined; ++k) a.VX(k) = 0.0f, a.RJAC(k, k) = 1.0e-10f;
  kv::codes().Refined_Count = Refined;
  kv::listing().size_for_run();
  kv::Open_Run_File(2, 1, 0);
  kv::Open_Run_File(4, 1, 0);
}

void BM_Profile_Listing_Cycle(benchmark::State& st) {
  kv_bench::Scratch_Dir s("kv_profile_listing_bench");
  prepare();
  for (auto _ : st) {
    kv::listing().Par_Stored.fill(0);
    int32_t count = 0;
    for (int32_t ph = 1; ph <= Phases; ++ph)
      for (int32_t p = 1; p <= Patterns; ++p) kv::Write_Profile_Params(p, ph, count, true, true, kv::listing().Par_Stored);
  }
  kv::close_run_units();
}
BENCHMARK(BM_Profile_Listing_Cycle)->Unit(benchmark::kMillisecond);

// The peer: the same 48 sets of lines (title, the 22 or 25 triplets of the main block, the
// six cell pairs, the 16 or 19 summary pairs, the CELL, SIGM, NNVK records and the nine
// parameter records) through C stdio.
void BM_Peer_Stdio_Profile_Lines(benchmark::State& st) {
  kv_bench::Scratch_Dir s("kv_profile_listing_bench");
  std::FILE* o = std::fopen("peer.out", "w");
  std::FILE* u = std::fopen("peer.sum", "w");
  std::FILE* r = std::fopen("peer.rpa", "w");
  for (auto _ : st) {
    for (int32_t c = 0; c < Phases * Patterns; ++c) {
      const int32_t t = c % 2 ? 22 : 25;
      std::fprintf(o, "\n ==> PROFILE PARAMETERS FOR PATTERN#%3d\n\n", c % Patterns + 1);
      std::fprintf(u, "\n ==> PROFILE PARAMETERS FOR PATTERN#%3d\n\n", c % Patterns + 1);
      for (int32_t i = 0; i < t; ++i) std::fprintf(o, "     %10.6f%10.6f%10.6f\n", 0.25, 0.0, 1e-5);
      std::fprintf(u, " => Cell parameters      :\n");
      for (int32_t i = 0; i < 6; ++i) std::fprintf(u, "%27s%10.5f%10.5f\n", "", 10.0, 1e-5);
      for (int32_t i = 0; i < t - 6; ++i) std::fprintf(u, "%27s%10.5f%10.5f\n", "", 0.25, 1e-5);
      std::fprintf(r, "CELL %10.5f%10.5f%10.5f%10.5f%10.5f%10.5f\n", 10.0, 10.0, 10.0, 90.0, 90.0, 90.0);
      std::fprintf(r, "SIGM %10.5f%10.5f%10.5f%10.5f%10.5f%10.5f\n", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
      std::fprintf(r, "NNVK %5d\n", 0);
      for (int32_t i = 0; i < 9; ++i) std::fprintf(r, "SCAL %9.4f%9.4f%9.4f%9.4f\n", 0.25, 1e-5, 0.25, 1e-5);
    }
  }
  std::fclose(o);
  std::fclose(u);
  std::fclose(r);
}
BENCHMARK(BM_Peer_Stdio_Profile_Lines)->Unit(benchmark::kMillisecond);

}  // namespace
