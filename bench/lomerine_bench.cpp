// The finder's two searches on jobs of the size users run: a propagation-vector search over
// the 126^3 grid of a cubic cell (the primitive half of it, 65^3 points, 27 parents) and a
// supercell search of ten random trial cells with multipliers up to 4 x 4 x 4.
#include <benchmark/benchmark.h>

#include <sstream>

#include "supercell_finder/lomerine_var.h"

namespace {

lomerine::Finder_Io quiet_io(std::ostream& listing) {
  lomerine::Finder_Io io;
  io.window = [](const std::string&) {};
  io.read_line = [] { return std::string("n"); };
  io.listing = &listing;
  return io;
}

void read(const std::string& text, lomerine::Finder_Io& io) {
  lomerine::lomerine_var().reset();
  fio::LineReader in = fio::LineReader::from_text(text);
  lomerine::input_data(in, io);
}

void BM_KvectorGrid126(benchmark::State& state) {
  const std::string job = "k\n 2 0.002 10 2 1 1\n 4 4 4 90 90 90 1.5406\n 0.2795\n 0.3750\n 1 0\n 0 0 0 0 0 0 0 0\n 5.0\n";
  for (auto _ : state) {
    std::ostringstream listing;
    lomerine::Finder_Io io = quiet_io(listing);
    read(job, io);
    lomerine::kvec_grid_search(io);
    benchmark::DoNotOptimize(listing.str().size());
  }
}
BENCHMARK(BM_KvectorGrid126)->Unit(benchmark::kMillisecond);

void BM_SupercellTrials10(benchmark::State& state) {
  const std::string job =
      "s\n 6 0.0005 5 2 3 0\n 3.1 4.2 5.3 90 90 90 1.5406\n 0.06289\n 0.12579\n 0.16129\n 0.17312\n 0.20454\n 0.29438\n"
      " 4 4 4\n 10 3\n 0.01 0.01 0.01 0 0 0\n";
  for (auto _ : state) {
    std::ostringstream listing;
    lomerine::Finder_Io io = quiet_io(listing);
    read(job, io);
    lomerine::superlattice(io);
    benchmark::DoNotOptimize(listing.str().size());
  }
}
BENCHMARK(BM_SupercellTrials10)->Unit(benchmark::kMillisecond);

}  // namespace
