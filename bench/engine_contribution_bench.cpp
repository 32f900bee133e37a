// The phase-contribution file and the microstructure file of a 50,000-point pattern with
// 20,000 reflections of three phases (pseudo-Voigt, Npr 5), written into memory. The .sub
// writer recomputes every peak at every point it reaches through the cycles' peak code; its
// peer sums the same unit-area pseudo-Voigt peaks (same reflections, same windows) with
// inline arithmetic and writes the integers with snprintf, the fastest plain way. The .mic
// writer's peer formats the same line values with snprintf.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine_bench_support.h"
#include "refinement/exports/kv_contribution_files.h"
#include "refinement/exports/kv_micro_files.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"

namespace {

constexpr int32_t Points = 50000, Refls = 20000, Phases = 3;
constexpr float Wdt = 8.0f;

// Fills the run state by hand in place of reading a pattern. The writers and their peers all start
// from this call, so a change here alters both sides of each comparison.
void prepare() {
  // One more than the reflection count, because this size is also the radix R of the KR codes and
  // a reflection index equal to R would decode as 0.
  kv_bench::prepare_run(Refls + 1, Points, 50);
  kv::runc().Nph = Phases;
  kv::Pattern_Controls& c = kv::pat(1);
  c.Thmin = 5.0f, c.Step = 0.0025f, c.Thmax = 5.0f + 0.0025f * (Points - 1);
  c.Lambda_Pair(1) = 1.5406f;
  c.Wdt = Wdt;
  c.AsyLim = 0.0f;
  c.Ipr = 2;
  kv::data().NPTS(1) = Points;
  kv::data().CONST_STEP(1) = 1;
  auto& pv = kv::params().Phase_Values;
  for (int32_t q = 1; q <= Phases; ++q) {
    kv::php(q, 1).Contrib = 1;
    kv::php(q, 1).Npr = 5;
    kv::ph(q).Phase_Name = "Phase";
    pv(q, kv::PS_Scale, 1) = 0.5f * float(q);
    pv(q, 17, 1) = 0.4f;
    for (int32_t r = kv::PS_Cell_A; r <= kv::PS_Cell_C; ++r) pv(q, r, 1) = 0.01f;
  }
  kv::Refinement_Arrays& a = kv::arrays();
  for (int32_t i = 1; i <= Points; ++i) {
    a.TXV(i, 1) = 5.0f + 0.0025f * float(i - 1);
    a.BK(i, 1) = 100.0f;
    a.Y(i, 1) = 150.0f;
  }
  for (int32_t j = 1; j <= Refls; ++j) {
    // Phases alternate along the pattern (j = 1, 2, 3 gives phases 2, 3, 1), so the windows of the
    // three phases overlap nearly everywhere and a pass for one phase must skip the others' peaks.
    const int32_t ph = j % Phases + 1;
    // l starts at 1, so 0 0 0 never occurs; j = 100 gives 1 2 2 in phase 2.
    a.IREFS(j, 1) = kv::irefs_code(ph, 1, j % 9, (j / 9) % 9, 1 + (j / 81) % 9);
    a.REFS(j, 1, 1) = 0.02f + 0.000005f * float(j);
    a.REFS(j, 2, 1) = 5.5f + 123.0f * float(j) / Refls;
    a.REFS(j, 3, 1) = 2.0f;
    a.REFS(j, 4, 1) = 1.0f + 0.0001f * float(j);
    a.FF(j, 1) = 100.0f + float(j % 37);
    a.CORR(j, 1) = 1.0f;
    a.GAM(j, 1) = 0.4f;
    a.HALFG(j, 1) = 0.05f;
    a.HALFL(j, 1) = 0.03f;
    a.GGI(j, 1) = 0.0016f;
    a.CCI(j, 1) = 0.01f;
    // Counted by increments, so the counts must be zero on entry.
    ++kv::NREF(ph, 1);
  }
  // The reflections that reach each point within Wdt widths.
  const int32_t R = kv::dims().MaxREFLX;
  // Both bounds only move forward. This works because positions grow by 0.00615 per reflection
  // while 8 widths grow by only 0.00004, so both window edges rise with j. A faster growth of the
  // widths would break the single sweep.
  int32_t lo = 1, hi = 0;
  for (int32_t i = 1; i <= Points; ++i) {
    const float x = a.TXV(i, 1);
    while (lo <= Refls && a.REFS(lo, 2, 1) + Wdt * a.REFS(lo, 1, 1) < x) ++lo;
    while (hi < Refls && a.REFS(hi + 1, 2, 1) - Wdt * a.REFS(hi + 1, 1, 1) <= x) ++hi;
    // With R = 20001, lo = 3 and hi = 7 pack to 140010; % R gives back 3 and / R gives 7. An empty
    // window stores R itself, which no real range can produce since lo is at least 1. The largest
    // code, about 4.0e8, fits in int32_t.
    a.KR(i, 1) = lo <= hi ? R * hi + lo : R;
  }
}

void BM_Write_Phase_Contributions(benchmark::State& state) {
  prepare();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::ostringstream out;
    for (int32_t q = 1; q <= Phases; ++q) kv::Write_Phase_Contributions(out, 1, q);
    // str() copies the text, and that copy is part of the time measured.
    bytes = out.str().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_Write_Phase_Contributions)->Unit(benchmark::kMillisecond);

// The same sums by inline pseudo-Voigt arithmetic, written with snprintf.
void BM_Phase_Contributions_Peer(benchmark::State& state) {
  prepare();
  const kv::Refinement_Arrays& a = kv::arrays();
  const int32_t R = kv::dims().MaxREFLX;
  const float ln2 = 0.6931472f, pi = 3.1415927f;
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    char buf[32];
    for (int32_t q = 1; q <= Phases; ++q) {
      const float scale = kv::params().Phase_Values(q, kv::PS_Scale, 1);
      int32_t col = 0;
      for (int32_t i = 1; i <= Points; ++i) {
        const int32_t kr = a.KR(i, 1);
        float c = 0;
        // The empty code would decode as reflections 0 to 1, so it has to be caught before the
        // loop.
        if (kr != R) {
          const float x = a.TXV(i, 1);
          for (int32_t r = kr % R; r <= (kr / R) % R; ++r) {
            if (kv::irefs_phase(a.IREFS(r, 1)) != q) continue;
            // t is the squared distance in units of the full width H, so the cut below needs no
            // square root.
            const float H = a.REFS(r, 1, 1), d = x - a.REFS(r, 2, 1), t = d * d / (H * H);
            if (t > Wdt * Wdt) continue;
            const float eta = 0.4f;
            // Lorentzian and Gaussian parts share the width H: at half a width from the centre t =
            // 0.25, and both fall to half their maximum.
            const float pvv = eta * 2.0f / (pi * H * (1.0f + 4.0f * t)) +
                              (1.0f - eta) * 2.0f * std::sqrt(ln2 / pi) / H * std::exp(-4.0f * ln2 * t);
            c += scale * a.REFS(r, 3, 1) * a.FF(r, 1) * a.CORR(r, 1) * pvv;
          }
        }
        std::snprintf(buf, sizeof buf, "%8d", int(std::lround(c)));
        out += buf;
        if (++col == 10) out += '\n', col = 0;
      }
      // 50,000 values fill whole rows of ten, so this adds a blank line after each phase: 405,001
      // bytes per phase while values fit eight characters.
      out += '\n';
    }
    bytes = out.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_Phase_Contributions_Peer)->Unit(benchmark::kMillisecond);

void BM_Write_Mic_Reflections(benchmark::State& state) {
  prepare();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::ostringstream out;
    // Made anew in each pass, so no sums carry over from the pass before.
    kv::MicSums s;
    for (int32_t r = 1; r <= Refls; ++r) kv::Write_Mic_Reflection(out, 1, r, 100.0f, 99.0f, s);
    bytes = out.str().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_Write_Mic_Reflections)->Unit(benchmark::kMillisecond);

// The same line values (computed once) formatted with snprintf.
void BM_Mic_Lines_Peer(benchmark::State& state) {
  prepare();
  std::vector<kv::MicLine> lines;
  // Done before the timed loop, so the peer's time covers formatting and appending alone.
  for (int32_t r = 1; r <= Refls; ++r) lines.push_back(kv::mic_reflection_values(1, r));
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    char buf[256];
    for (const kv::MicLine& m : lines) {
      // The field widths add up to 185 characters with the newline, which leaves 256 some room for
      // wider values; the order of the arguments must follow the format.
      std::snprintf(buf, sizeof buf,
                    "%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.2f%10.4f%6d%6d%6d  %8.4f%8.4f%8.4f%10.2f%10.2f%10.4f\n",
                    double(m.s), double(m.HGo), double(m.HGi), double(m.HLo), double(m.HLi), double(1000 * m.betaG), double(1000 * m.betaL),
                    double(1000 * m.beta), double(1000 * m.betaVo),
                    double(m.size), double(m.strain), m.h, m.k, m.l, double(m.x), double(m.H), double(m.eta), 100.0, 99.0, double(1000 * m.beta_tch));
      out += buf;
    }
    bytes = out.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_Mic_Lines_Peer)->Unit(benchmark::kMillisecond);

}  // namespace
