// Throughput of the free-format readers on typical data-file lines: numbers, numbers with
// standard deviations (GETNUM beside std::from_chars on the same words), quoted words and the
// data-line format finder.
#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <string>

#include "murvlib/murv_string_utilities.h"

namespace {

// The line holds ten blank-separated numbers and the result arrays have sixteen slots, so all of
// them fit. Building the line stays outside the timed loop.
void BM_GETNUM(benchmark::State& state) {
  const std::string line = "  5.4310  5.4310  5.4310  90.000  90.000  90.000  1.0E-3  -2.5  12  7";
  std::array<float, 16> r;
  std::array<int32_t, 16> iv;
  int32_t n = 0;
  for (auto _ : state) {
    murv::GETNUM(line, r, iv, n);
    benchmark::DoNotOptimize(r.data());
  }
  // Ten numbers a pass, so the reported rate is numbers per second and compares directly with the
  // from_chars peer.
  state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_GETNUM);

// The peer of BM_GETNUM: the same line's blank-separated words through std::from_chars.
void BM_GETNUM_FromChars(benchmark::State& state) {
  const std::string line = "  5.4310  5.4310  5.4310  90.000  90.000  90.000  1.0E-3  -2.5  12  7";
  std::array<float, 16> r;
  for (auto _ : state) {
    const char* p = line.data();
    const char* end = p + line.size();
    std::size_t n = 0;
    while (p < end) {
      while (p < end && *p == ' ') ++p;
      const char* stop = p;
      while (stop < end && *stop != ' ') ++stop;
      // from_chars does not skip leading blanks, hence the scan above. The bound on n keeps a
      // longer line from writing past r, and stop > p drops the empty word left by trailing
      // blanks.
      if (stop > p && n < r.size()) std::from_chars(p, stop, r[n++]);
      p = stop;
    }
    benchmark::DoNotOptimize(r.data());
  }
  state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_GETNUM_FromChars);

void BM_getnum_std(benchmark::State& state) {
  const std::string line = "0.12345(12) 0.25(3) 0.7500(25) 1.0 0.52(3) 12(3)";
  std::array<float, 8> v, s;
  int32_t n = 0;
  for (auto _ : state) {
    murv::getnum_std(line, v, s, n);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * 6);
}
BENCHMARK(BM_getnum_std);

void BM_getword(benchmark::State& state) {
  const std::string line = "Atom O1 O \"oxygen site 1\" 0.1 0.2 0.3 Biso 0.5";
  // Twelve slots are enough even if the quoted text were split at its blanks, which would give
  // eleven words.
  std::array<fio::FStr<20>, 12> w;
  int32_t n = 0;
  for (auto _ : state) {
    murv::getword(line, w, n);
    benchmark::DoNotOptimize(w.data());
  }
}
BENCHMARK(BM_getword);

void BM_FindFMT(benchmark::State& state) {
  const std::string data = "  12  3.45 abc   -1.5E-03    7   0.25";
  std::string line;
  fio::FStr<80> fmt;
  for (auto _ : state) {
    // FindFMT gets a writable view of line, so each pass starts from a fresh copy. The copy is
    // part of the measured time.
    line = data;
    murv::FindFMT(nullptr, fio::CharSpan(line), "IF3FIF", fmt);
    benchmark::DoNotOptimize(fmt.data());
  }
}
BENCHMARK(BM_FindFMT);

}  // namespace
