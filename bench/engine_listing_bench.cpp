// The per-cycle results listing: one final call (main listing, summary and refined-parameters
// file written) on 16 phases of 25 atoms each, with 400 refined parameters spread over their
// positions, displacements and occupancies, and one refined pattern with a polynomial
// background. The peer writes the same atom lines of the three files with C stdio in the same
// run; the ratio of the two is the figure.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "engine_bench_support.h"
#include "refinement/listings/kv_listing_state.h"
#include "refinement/listings/kv_results.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"

namespace {

constexpr int32_t Phases = 16, Atoms_Per_Phase = 25, Refined = 400;

void prepare() {
  kv::reset_program_state();
  kv::Dimensions& d = kv::dims();
  d.MaxREFLX = 100, d.MaxPOINT = 200, d.MaxPARAM = Refined, d.MaxOVERL = 16, d.npatt = 1;
  kv::Allocate_Refinement_Arrays();
  kv::front().File_Code(0) = "bench";
  kv::Run_Controls& rc = kv::runc();
  rc.Nph = Phases, rc.NCY = 1, rc.Sho = 0, rc.Rpa = 1;
  rc.R_at = rc.R_an = rc.R_gl = 1.0f;
  kv::pat(1).Pattern_Refine_Flag = 1;
  kv::pat(1).Bkg_Sign = 1;
  kv::Param_State& pr = kv::params();
  kv::Refinement_Arrays& a = kv::arrays();
  int32_t n = 0, p = 0;
  for (int32_t ph = 1; ph <= Phases; ++ph) {
    kv::Phase_Controls& f = kv::ph(ph);
    f.Nat = Atoms_Per_Phase;
    f.Phase_Name = "Phase " + std::to_string(ph);
    f.Spg_Symbol = "P 1";
    kv::php(ph, 1).Contrib = 1;
    for (int32_t i = 1; i <= Atoms_Per_Phase; ++i) {
      ++n;
      kv::atom(n).Atom_Label = "A" + std::to_string(n);
      for (int32_t k = 1; k <= 5; ++k) {
        pr.Atom_Values(n, k) = 0.1f * float(k);
        p = p % Refined + 1;
        pr.Atom_Numbers(n, k) = p;
        pr.Atom_Codes(n, k) = 1.0f;
      }
    }
  }
  for (int32_t k = 1; k <= Refined; ++k) a.VX(k) = 1.0e-6f, a.RJAC(k, k) = 1.0e-10f;
  kv::codes().Refined_Count = Refined;
  kv::ListingLinks& l = kv::listing_links();
  l.Rfactor_Stats_Pattern = [](int32_t) {};
  l.Write_Reliability_Factors = [](int32_t, bool, bool, int32_t, std::string_view) {};
  l.Calc_Rfactors_Phase = [](int32_t, int32_t) {};
  l.Write_Profile_Params = [](int32_t, int32_t, int32_t&, bool, bool, fio::Array<kv::Logical1, 1>&) {};
  kv::Open_Run_File(2, 1, 0);
  kv::Open_Run_File(4, 1, 0);
}

void BM_Listing_Call(benchmark::State& st) {
  kv_bench::Scratch_Dir s("kv_listing_bench");
  prepare();
  for (auto _ : st) {
    kv::arrays().VX(1) = 0.0f;  // keep the values where they are
    kv::Write_Refinement_Results(1, 0);
  }
  kv::close_run_units();
}
BENCHMARK(BM_Listing_Call)->Unit(benchmark::kMillisecond);

// The peer: the atom lines of the main listing and summary and the ATOM and SIGM records of
// the 400 atoms, with the same fields, through C stdio.
void BM_Peer_Stdio_Atom_Lines(benchmark::State& st) {
  kv_bench::Scratch_Dir s("kv_listing_bench");
  std::FILE* o = std::fopen("peer.out", "w");
  std::FILE* u = std::fopen("peer.sum", "w");
  std::FILE* r = std::fopen("peer.rpa", "w");
  for (auto _ : st) {
    for (int32_t n = 1; n <= Phases * Atoms_Per_Phase; ++n) {
      const std::string label = "A" + std::to_string(n);
      std::fprintf(o, " %-6s  ", label.c_str());
      for (int32_t k = 1; k <= 5; ++k) std::fprintf(o, "%8.5f%8.5f%8.5f ", 0.1 * k, 1e-6, 1e-5);
      std::fprintf(o, "\n");
      std::fprintf(u, " %-6s %8.5f(%4d) %8.5f(%4d) %8.5f(%4d) %6.3f(%3d) %6.3f(%3d) %4d\n", label.c_str(), 0.1, 1, 0.2,
                   1, 0.3, 1, 0.4, 0, 0.5, 0, 1);
      std::fprintf(r, "ATOM %-6s%10.5f%10.5f%10.5f%10.5f%10.5f%3d%3d%5d\n", label.c_str(), 0.1, 0.2, 0.3, 0.4, 0.5, 0, 0,
                   0);
      std::fprintf(r, "SIGM     %10.5f%10.5f%10.5f%10.5f%10.5f\n", 1e-5, 1e-5, 1e-5, 1e-5, 1e-5);
    }
  }
  std::fclose(o);
  std::fclose(u);
  std::fclose(r);
}
BENCHMARK(BM_Peer_Stdio_Atom_Lines)->Unit(benchmark::kMillisecond);

}  // namespace
