// The powder-profile CIF of a pattern of 50,000 points (200 of them in an excluded region) and
// 20,000 reflections of two phases, written into a scratch folder. The in-process peer writes
// the same point and reflection rows with snprintf into one buffer and the file in one write:
// the fastest plain way to produce that text. tools/bench_powder_cif_peers.py times gemmi
// building and writing the same document.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine_bench_support.h"
#include "refinement/exports/kv_cif_files.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"
#include "runtime/units.h"

namespace {

// Fills the run's shared state with a synthetic two-phase pattern, then times two ways of turning
// it into text on disk. Both benchmarks call the same set-up before their loop, so they format the
// same arrays; only the formatting, the write and the close fall inside the timing. The peer
// covers the point and reflection loops alone, with column widths and constants that mirror the
// set-up.
constexpr int32_t Points = 50000, Reflections = 20000;
constexpr float Thmin = 5.0f, Step = 0.0029f;

void prepare() {
  // The arrays get eight entries more than the loops below fill.
  kv_bench::prepare_run(Reflections + 8, Points + 8, 10);
  kv::front().File_Code(1) = "bench";
  kv::Pattern_Controls& q = kv::pat(1);
  q.Job = 1;
  q.Lambda_Pair(1) = 1.594f;
  q.Thmin = Thmin, q.Step = Step, q.Thmax = Thmin + Step * float(Points - 1);
  // The width of 199.5 steps takes in 200 points: 60.0 lies between two grid points, so the first
  // one inside is i = 18967 (about 60.0014) and the last is i = 19166 (about 60.5785).
  q.Nex = 1, q.Excl_Low(1) = 60.0f, q.Excl_High(1) = 60.0f + 199.5f * Step;
  kv::params().Global_Values(kv::GS_Zero, 1) = 0.01f;
  kv::data().NPTS(1) = Points;
  kv::Refinement_Arrays& a = kv::arrays();
  for (int32_t i = 1; i <= Points; ++i) {
    a.TXV(i, 1) = Thmin + Step * float(i - 1);
    // The sine keeps the intensity between 200 and 1800, so the variance copied from it stays
    // positive for the square root in the peer.
    a.Y(i, 1) = 1000.0f + 800.0f * std::sin(0.01f * float(i));
    a.VAR(i, 1) = a.Y(i, 1);
    a.YC(i, 1) = a.Y(i, 1) - 5.0f;
    a.BK(i, 1) = 250.0f;
  }
  kv::runc().Nph = 2;
  kv::ph(1).Jbt = 0;
  kv::ph(2).Jbt = 2;
  for (int32_t r = 1; r <= Reflections; ++r) {
    // Every fourth reflection goes to phase 2, giving 15000 and 5000. Positions rise with r up to
    // 145, inside the pattern's end near 150.
    const int32_t phase = r % 4 == 0 ? 2 : 1;
    // The indices count like mixed-radix digits (17 * 13 = 221): r = 20 gives 3 1 0, and the
    // triples repeat after 2431 reflections.
    a.IREFS(r, 1) = kv::irefs_code(phase, 1, r % 17, (r / 17) % 13, (r / 221) % 11);
    a.REFS(r, 2, 1) = Thmin + 0.007f * float(r);
    a.REFS(r, 4, 1) = 8.0f / (1.0f + 0.001f * float(r));
    a.MLT(r, 1) = 2 * (1 + r % 24);
    a.FOBS(r, 1) = 10.0f + float(r % 1000);
    a.FF(r, 1) = 11.0f + float(r % 997);
    a.FHASEN(r, 1) = r % 2 == 0 ? 0.0f : 3.1415927f;
    // This adds to the count, so the totals are right only if it starts from zero.
    ++kv::NREF(phase, 1);
  }
  kv::ReliabilitySet& all = kv::cycle().Reliability(1).All;
  // Fixed figures, consistent with each other: (6.8 / 3.1) squared is about 4.8.
  all.Rp = 5.1f, all.Rwp = 6.8f, all.Rexp = 3.1f, all.Chi2 = 4.8f;
}

void BM_Write_Powder_Cif(benchmark::State& state) {
  kv::bind_sink(std::make_shared<kv_bench::Quiet_Sink>());
  prepare();
  kv_bench::Scratch_Dir dir("kv_powder_cif_bench");
  for (auto _ : state) {
    kv::Write_Powder_Cif("bench_prof.cif", 1);
    // Closing here puts it in the measured time, as fclose is in the peer, and frees the unit for
    // the next iteration.
    kv::front().Units.close(kv::Cif_Unit);
  }
  state.counters["points"] = Points;
  state.counters["reflections"] = Reflections;
}
BENCHMARK(BM_Write_Powder_Cif)->Unit(benchmark::kMillisecond);

// The rows alone, formatted with snprintf and written at once.
void BM_Peer_Snprintf_Rows(benchmark::State& state) {
  prepare();
  kv_bench::Scratch_Dir dir("kv_powder_cif_peer");
  const kv::Refinement_Arrays& a = kv::arrays();
  const kv::Pattern_Controls& q = kv::pat(1);
  std::string out;
  char b[160];
  for (auto _ : state) {
    out.clear();
    out += "data_bench\nloop_\n_pd_proc_point_id\n_pd_proc_2theta_corrected\n_pd_proc_intensity_total\n"
           "_pd_calc_intensity_total\n_pd_proc_intensity_bkg_calc\n";
    for (int32_t i = 1; i <= Points; ++i) {
      const float x = a.TXV(i, 1);
      // Both limits are inclusive. Skipped points still use up their number, so the ids jump from
      // 18966 to 19167.
      if (q.Excl_Low(1) <= x && x <= q.Excl_High(1)) continue;
      const float y = a.Y(i, 1);
      // The 0.01 repeats the zero shift stored by prepare; change the two together.
      std::snprintf(b, sizeof b, "%6d   %8.4f   %.0f(%.0f) %18.4f%18.4f\n", i, double(x - 0.01f), double(y),
                    std::sqrt(double(a.VAR(i, 1))), double(a.YC(i, 1)), double(a.BK(i, 1)));
      out += b;
    }
    out += "loop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_mult\n_pd_refln_phase_id\n"
           "_refln_observed_status\n_refln_F_squared_meas\n_refln_F_squared_calc\n_refln_phase_calc\n"
           "_refln_d_spacing\n";
    for (int32_t r = 1; r <= Reflections; ++r) {
      const kv::IrefsFields c = kv::irefs_decode(a.IREFS(r, 1));
      // Phases are stored in radians, so 3.1415927 is written as 180.00.
      std::snprintf(b, sizeof b, "%4d%4d%4d %3d %3d  o  %14.4f%14.4f%8.2f%10.5f\n", c.h, c.k, c.l, a.MLT(r, 1),
                    c.phase, double(a.FOBS(r, 1)), double(a.FF(r, 1)), double(a.FHASEN(r, 1)) * 57.29578,
                    double(a.REFS(r, 4, 1)));
      out += b;
    }
    std::FILE* f = std::fopen("peer_prof.cif", "wb");
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_Peer_Snprintf_Rows)->Unit(benchmark::kMillisecond);

}  // namespace
