// Reading powder patterns: a 10,000-point XYSIGMA file (one point per line through the
// data-line format finder) and an XRDML scan whose 50,000 intensities stand on one line of
// about 250,000 characters.
#include <benchmark/benchmark.h>

#include <string>

#include "murvlib/murv_pattern_files.h"
#include "runtime/format.h"

namespace {

// The x values start at 5, and the third column runs from 10 to 22. Each data line holds three
// fields of 14 columns, 42 characters before the line end.
std::string xysigma_text(int n, float step = 0.01f) {
  std::string s = "XYDATA\nTITLE benchmark\nCOND: unknown-2theta-\nFILE: bench.dat\nTEMP   295.000   295.000\n"
                  "INTER   1.0000  1.0000  0 0.00000 <- internal multipliers for X, Y-Sigma, Interpol, StepIn\n";
  for (int i = 0; i < n; ++i) {
    const float y = 100.0f + float(i % 977);
    s += fio::line("(3f14.5)", 5.0f + step * float(i), y, 10.0f + float(i % 13)) + "\n";
  }
  return s;
}

std::string xrdml_text(int n) {
  std::string counts;
  // Counts run from 1000 to 9999, so each takes four digits and a blank. The reservation is
  // therefore exact: 50,000 counts fill 250,000 characters without the string growing.
  counts.reserve(std::size_t(n) * 5);
  for (int i = 0; i < n; ++i) counts += std::to_string(1000 + i % 9000) + " ";
  // This is a fragment with several top-level elements and no root, which a strict XML parser
  // would refuse. The positions give only the two ends, 5 and 105, and no step.
  return "<kAlpha1 unit=\"Angstrom\">1.5405980</kAlpha1>\n<kAlpha2 unit=\"Angstrom\">1.5444260</kAlpha2>\n"
         "<kBeta unit=\"Angstrom\">1.3922500</kBeta>\n<ratioKAlpha2KAlpha1>0.5000</ratioKAlpha2KAlpha1>\n"
         "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>5.0000</startPosition>\n"
         "<endPosition>105.0000</endPosition>\n</positions>\n<intensities unit=\"counts\">" +
         counts + "</intensities>\n";
}

void BM_ReadXYSigma10000(benchmark::State& state) {
  const std::string text = xysigma_text(10000);
  for (auto _ : state) {
    // Reading uses up the reader, so each pass needs a new one over the same text. Building it and
    // the empty pattern counts towards the time, while making the text does not.
    fio::LineReader in = fio::LineReader::from_text(text);
    murv::Diffraction_Pattern p;
    murv::Read_Pattern_XYSigma(in, p);
    // The point count is checked as well as the error flag, so that a read that stops early
    // without an error is not reported as a fast one.
    if (murv::pattern_error.failed || p.npts != 10000) state.SkipWithError("XYSIGMA read failed");
    benchmark::DoNotOptimize(p.y.flat().data());
  }
  state.SetItemsProcessed(state.iterations() * 10000);
  state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_ReadXYSigma10000)->Unit(benchmark::kMillisecond);

// The file tools/bench_structure_peers.py times numpy.loadtxt on.
void BM_ReadXYSigma100000(benchmark::State& state) {
  // Ten times the points at a tenth of the step keeps the range of the smaller case, 5 to just
  // under 105.
  const std::string text = xysigma_text(100000, 0.001f);
  for (auto _ : state) {
    fio::LineReader in = fio::LineReader::from_text(text);
    murv::Diffraction_Pattern p;
    murv::Read_Pattern_XYSigma(in, p);
    if (murv::pattern_error.failed || p.npts != 100000) state.SkipWithError("XYSIGMA read failed");
    benchmark::DoNotOptimize(p.y.flat().data());
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ReadXYSigma100000)->Unit(benchmark::kMillisecond);

void BM_ReadXrdml50000(benchmark::State& state) {
  const std::string text = xrdml_text(50000);
  for (auto _ : state) {
    fio::LineReader in = fio::LineReader::from_text(text);
    murv::Diffraction_Pattern p;
    murv::Read_Pattern_XRDML(in, p);
    if (murv::pattern_error.failed || p.npts != 50000) state.SkipWithError("XRDML read failed");
    benchmark::DoNotOptimize(p.y.flat().data());
  }
  // Items are intensities, so the rate is comparable with the points per second of the XYSIGMA
  // cases.
  state.SetItemsProcessed(state.iterations() * 50000);
  state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_ReadXrdml50000)->Unit(benchmark::kMillisecond);

}  // namespace
