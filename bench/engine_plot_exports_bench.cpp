// The Grace project and the calculated-pattern file of a 50,000-point pattern (20,000
// reflections of two phases, one excluded region), written into memory by the writers. The
// peers write the same data lines with snprintf, the fastest plain way to format them: the
// Grace data sets (two fields of 12 a line, the tick lines) and the .calc values (eight f7.2
// fields a line).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "engine_bench_support.h"
#include "refinement/exports/kv_plot_exports.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_reflections.h"

namespace {

constexpr int32_t Points = 50000, Refls = 20000;
constexpr float Ymax = 5300.0f;

void prepare() {
  kv_bench::prepare_run(Refls, Points, 50);
  kv::runc().Nph = 2;
  kv::runc().Pcr_Title = "Benchmark pattern";
  kv::front().File_Code(1) = "bench";
  kv::Pattern_Controls& c = kv::pat(1);
  c.Thmin = 5.0f, c.Step = 0.0025f, c.Thmax = 5.0f + 0.0025f * (Points - 1);
  c.Range_Low = c.Thmin, c.Range_High = c.Thmax;
  c.Nex = 1, c.Excl_Low(1) = 5.0f, c.Excl_High(1) = 6.0f;
  kv::data().NPTS(1) = Points;
  kv::data().CONST_STEP(1) = 1;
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
  }
}

template <class Write>
void run(benchmark::State& state, Write write) {
  prepare();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::ostringstream out;
    write(out);
    bytes = out.str().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_Write_Grace_File(benchmark::State& state) {
  run(state, [](std::ostream& out) { kv::Write_Grace_File(out, 1, Refls, Ymax, Points, "    Date: 28/12/2026"); });
}
BENCHMARK(BM_Write_Grace_File)->Unit(benchmark::kMillisecond);

// The peer: the four data sets of the Grace file by snprintf (the template left out).
void BM_Grace_Printf_Peer(benchmark::State& state) {
  run(state, [](std::ostream& out) {
    const kv::Refinement_Arrays& a = kv::arrays();
    std::string s;
    s.reserve(5000000);
    char buf[64];
    for (int32_t k = 0; k <= 2; ++k) {
      s += "@target G0.S" + std::to_string(k) + "\n@type xy\n";
      for (int32_t i = 1; i <= Points; ++i) {
        const float x = a.TXV(i, 1);
        if (x >= 5.0f && x <= 6.0f) continue;
        const float y = k == 0 ? a.Y(i, 1) : k == 1 ? a.YC(i, 1) : a.Y(i, 1) - a.YC(i, 1) - Ymax / 4.0f;
        std::snprintf(buf, sizeof buf, "%12.5f%12.3f\n", double(x), double(y));
        s += buf;
      }
    }
    s += "@target G0.S3\n@type xy\n";
    for (int32_t j = 1; j <= Refls; ++j) {
      const float p = a.REFS(j, 2, 1);
      if (p >= 5.0f && p <= 6.0f) continue;
      std::snprintf(buf, sizeof buf, "%12.5f%10d\n", double(p), 331 * (1 - kv::irefs_phase(a.IREFS(j, 1))));
      s += buf;
    }
    out << s;
  });
}
BENCHMARK(BM_Grace_Printf_Peer)->Unit(benchmark::kMillisecond);

void BM_Write_Calc_File(benchmark::State& state) {
  run(state, [](std::ostream& out) { kv::Write_Calc_File(out, 1, Ymax); });
}
BENCHMARK(BM_Write_Calc_File)->Unit(benchmark::kMillisecond);

// The peer: the .calc values eight a line by snprintf.
void BM_Calc_Printf_Peer(benchmark::State& state) {
  run(state, [](std::ostream& out) {
    const kv::Refinement_Arrays& a = kv::arrays();
    std::string s;
    s.reserve(500000);
    char buf[32];
    for (int32_t i = 1; i <= Points; ++i) {
      std::snprintf(buf, sizeof buf, "%7.2f", double(a.YC(i, 1)));
      s += buf;
      s += (i % 8 == 0 || i == Points) ? "\n" : " ";
    }
    out << s;
  });
}
BENCHMARK(BM_Calc_Printf_Peer)->Unit(benchmark::kMillisecond);

}  // namespace
