// The calculated-profile file of a 50,000-point pattern with 20,000 reflections of two
// phases, in the column layout (Prf 3) and the block layout (Prf 1), written into memory by
// the writers; the peer writes the Prf 3 lines with snprintf, the fastest plain way to
// format them (same values, same widths). The analysis of the refinement runs on the same
// pattern (every point kept, 40 refined parameters); its peer draws the same Poisson
// deviates with std::poisson_distribution and sums the same residual, the part of the
// analysis that touches every point.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>

#include "engine_bench_support.h"
#include "refinement/exports/kv_profile_files.h"
#include "refinement/listings/kv_analysis.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_reflections.h"

namespace {

constexpr int32_t Points = 50000, Refls = 20000;

void prepare() {
  kv_bench::prepare_run(Refls, Points, 50);
  kv::runc().Nph = 2;
  kv::runc().Pcr_Title = "Benchmark pattern";
  kv::Pattern_Controls& c = kv::pat(1);
  c.Prf = 3;
  c.Thmin = 5.0f, c.Step = 0.0025f, c.Thmax = 5.0f + 0.0025f * (Points - 1);
  c.Lambda_Pair(1) = 1.5406f, c.Lambda_Pair(2) = 1.5444f;
  c.Nex = 1, c.Excl_Low(1) = 5.0f, c.Excl_High(1) = 6.0f;
  kv::data().NPTS(1) = Points;
  kv::Refinement_Arrays& a = kv::arrays();
  for (int32_t i = 1; i <= Points; ++i) {
    a.TXV(i, 1) = 5.0f + 0.0025f * float(i - 1);
    a.BK(i, 1) = 200.0f + 0.001f * float(i);
    a.Y(i, 1) = a.BK(i, 1) + 5000.0f * std::exp(-float(i % 400) * 0.02f);
    a.YC(i, 1) = a.Y(i, 1) * 0.98f;
  }
  for (int32_t j = 1; j <= Refls; ++j) {
    const int32_t ph = j % 2 + 1;
    a.IREFS(j, 1) = kv::irefs_code(ph, 1, j % 20 - 10, (j / 20) % 20 - 10, (j / 400) % 20 - 10);
    a.REFS(j, 2, 1) = 5.0f + 125.0f * float(j) / Refls;
    a.REFS(j, 4, 1) = 10.0f / float(1 + j % 50);
    ++kv::NREF(ph, 1);
  }
}

void BM_Write_Prf_File(benchmark::State& state) {
  prepare();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::ostringstream out;
    kv::Write_Prf_File(out, 1, Refls, 0, 200.0f, 5300.0f);
    bytes = out.str().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_Write_Prf_File)->Unit(benchmark::kMillisecond);

void BM_Write_Prf_Blocks(benchmark::State& state) {
  prepare();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::ostringstream out;
    kv::Write_Prf_Blocks(out, 1, 0, Refls, 0.0f, 5300.0f);
    bytes = out.str().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_Write_Prf_Blocks)->Unit(benchmark::kMillisecond);

// The peer: the point and reflection lines of the column layout by snprintf.
void BM_Printf_Peer(benchmark::State& state) {
  prepare();
  const kv::Refinement_Arrays& a = kv::arrays();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string s;
    s.reserve(4000000);
    char buf[160];
    const float m = 5300.0f, q = m / 4.0f, b = 200.0f / 4.0f;
    for (int32_t i = 1; i <= Points; ++i) {
      const float x = a.TXV(i, 1), y = a.Y(i, 1), yc = a.YC(i, 1);
      const float d = x >= 5.0f && x <= 6.0f ? 0.0f : y - yc;
      std::snprintf(buf, sizeof buf, "%12.4f\t%8.2f\t%8.2f\t%8.2f\t%8.2f\n", double(x), double(y), double(yc),
                    double(d - q), double(a.BK(i, 1) - b));
      s += buf;
    }
    for (int32_t j = 1; j <= Refls; ++j) {
      const kv::IrefsFields f = kv::irefs_decode(a.IREFS(j, 1));
      std::snprintf(buf, sizeof buf, "%12.4f\t        \t        \t        \t        \t%8d\t(%3d%3d%3d)\t%3d%3d\n",
                    double(a.REFS(j, 2, 1)), -(f.phase - 1) * 331, f.h, f.k, f.l, 0, f.wave);
      s += buf;
    }
    bytes = s.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_Printf_Peer)->Unit(benchmark::kMillisecond);

// The state the analysis reads besides the profile: widths, variances, contribution ranges
// of eight reflections either side of the nearest one, parameter numbers, agreement sums.
void prepare_analysis() {
  prepare();
  kv::Pattern_Controls& c = kv::pat(1);
  c.Wdt = 4.0f;
  kv::data().CONST_STEP(1) = 1;
  kv::Refinement_Arrays& a = kv::arrays();
  const int32_t R = kv::dims().MaxREFLX;
  for (int32_t j = 1; j <= Refls; ++j) a.REFS(j, 1, 1) = 0.02f + 0.0005f * float(j % 50);
  for (int32_t i = 1; i <= Points; ++i) {
    a.VAR(i, 1) = a.Y(i, 1);
    const int32_t j0 = int32_t((a.TXV(i, 1) - 5.0f) / 125.0f * Refls);
    const int32_t first = std::max(j0 - 8, 1), last = std::min(j0 + 8, Refls - 1);
    a.KR(i, 1) = first + R * last;
  }
  for (int32_t k = 1; k <= 2; ++k) kv::php(k, 1).Contrib = 1, kv::ph(k).Nsym = 8, kv::php(k, 1).Cell_Volume(1) = 250.0f;
  kv::ph(1).Nat = 10, kv::ph(2).Nat = 10;
  auto& P = kv::params();
  for (int32_t n = 1; n <= 10; ++n) P.Global_Numbers(n + 13, 1) = n;
  for (int32_t n = 11; n <= 20; ++n) P.Phase_Numbers(n % 2 + 1, n - 9, 1) = n;
  for (int32_t n = 21; n <= 40; ++n) P.Atom_Numbers(n - 20, 1 + n % 4) = n;
  kv::PatternReliability& rel = kv::cycle().Reliability(1);
  rel.All.Sum_Yobs = rel.All.Sum_Ynet = 1.0e8f, rel.All.Rp = 5.0f;
  rel.Bragg.Chi2 = 1.8f, rel.Bragg.Residual = 9.0e4f;
  kv::cycle().Nc(1) = Points;
}

void BM_Analysis_Of_Refinement(benchmark::State& state) {
  prepare_analysis();
  for (auto _ : state) {
    std::ostringstream out, rpa;
    kv::Vec<float, kv::NPHT> chi2, rb, rf, iobs;
    for (int32_t k = 1; k <= 2; ++k) chi2(k) = 500.0f, rb(k) = 4.0f, rf(k) = 3.0f, iobs(k) = 1.0e6f;
    const kv::AnalysisFigures f = kv::Analysis_Of_Refinement(out, &rpa, 1, 2, 40, chi2, rb, rf, iobs);
    benchmark::DoNotOptimize(f.E[0]);
  }
}
BENCHMARK(BM_Analysis_Of_Refinement)->Unit(benchmark::kMillisecond);

void BM_Analysis_Noise_Peer(benchmark::State& state) {
  prepare_analysis();
  const kv::Refinement_Arrays& a = kv::arrays();
  std::mt19937 gen(12345);
  for (auto _ : state) {
    float e = 0.0f;
    for (int32_t i = 1; i <= Points; ++i) {
      const float y = a.Y(i, 1), r = y / a.VAR(i, 1);
      std::poisson_distribution<int32_t> draw(double(y * r));
      e += std::fabs(y - float(draw(gen)) / r);
    }
    benchmark::DoNotOptimize(e);
  }
}
BENCHMARK(BM_Analysis_Noise_Peer)->Unit(benchmark::kMillisecond);

}  // namespace
