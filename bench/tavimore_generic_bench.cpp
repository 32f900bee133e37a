// The generic graphics mode on a large generic data file: 40 curves of 10,000 points each
// (400,000 data lines), read with Read_GDF_File and drawn as a polyline chart into a target of
// the window's 1000 x 600 pixels; the reading and the drawing are also measured apart. The
// reading's peer is a plain loop of std::from_chars over the same file's words.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kit/front_res/front_res.h"
#include "plot/generic_graphics/pelv_generic_graphics.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/initialize/pelv_initialize.h"
#include "runtime/state_registry.h"

namespace {

namespace gfx = kit::gfx;

constexpr int Curves = 40, Points = 10000;

// The file, written once into the temporary folder.
const std::string& data_file() {
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / "tavimore_generic_bench.gdf").string();
    std::ofstream out(p);
    out << "TITLE Forty curves\nN_PLOTS " << Curves << "\nLEGEND_X x\nLEGEND_Y y\nPLOT_TYPE polyline\n";
    for (int c = 1; c <= Curves; ++c) {
      out << "{/ curve " << c << "\nN_POINTS " << Points << "\n";
      for (int i = 1; i <= Points; ++i)
        out << 0.01 * i << ' ' << c + std::sin(0.001 * i * c) << ' ' << 0.05 << '\n';
      out << "legend\n/}\n";
    }
    return p;
  }();
  return path;
}

void start() {
  data_file();  // written before the clock runs
  fio::reset_states(fio::State_Scope::Program);
  kit::res::start(pelv::tavimore_resources());
  pelv::Default_Graph_Preferences();
  kit::res::graphics().select(gfx::TargetKind::HardCopy, 9, 1000, 600);
}

void draw() {
  gfx::Graphics& g = kit::res::graphics();
  g.current().list.clear();
  pelv::Plot_Generic_Polyline();
  benchmark::DoNotOptimize(g.current().list.commands.size());
}

void BM_Generic_Read_And_Draw(benchmark::State& state) {
  start();
  for (auto _ : state) {
    if (pelv::Read_GDF_File(data_file())) state.SkipWithError("the file was refused");
    draw();
  }
  state.SetItemsProcessed(state.iterations() * Curves * Points);
}
BENCHMARK(BM_Generic_Read_And_Draw)->Unit(benchmark::kMillisecond);

void BM_Generic_Read(benchmark::State& state) {
  start();
  for (auto _ : state)
    if (pelv::Read_GDF_File(data_file())) state.SkipWithError("the file was refused");
  state.SetItemsProcessed(state.iterations() * Curves * Points);
}
BENCHMARK(BM_Generic_Read)->Unit(benchmark::kMillisecond);

// The file read whole and every blank-separated word of it read as a float where it is one.
void BM_Generic_Read_FromChars(benchmark::State& state) {
  data_file();
  for (auto _ : state) {
    std::ifstream in(data_file(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    const char* p = s.data();
    const char* end = p + s.size();
    int64_t numbers = 0;
    float sum = 0.0f;
    while (p < end) {
      while (p < end && (*p == ' ' || *p == '\n')) ++p;
      const char* stop = p;
      while (stop < end && *stop != ' ' && *stop != '\n') ++stop;
      float v = 0.0f;
      const auto [q, ec] = std::from_chars(p, stop, v);
      if (ec == std::errc() && q == stop) ++numbers, sum += v;
      p = stop;
    }
    benchmark::DoNotOptimize(sum);
    if (numbers < int64_t(Curves) * Points * 3) state.SkipWithError("numbers missing");
  }
  state.SetItemsProcessed(state.iterations() * Curves * Points);
}
BENCHMARK(BM_Generic_Read_FromChars)->Unit(benchmark::kMillisecond);

void BM_Generic_Draw(benchmark::State& state) {
  start();
  if (pelv::Read_GDF_File(data_file())) state.SkipWithError("the file was refused");
  for (auto _ : state) draw();
  state.SetItemsProcessed(state.iterations() * Curves * Points);
}
BENCHMARK(BM_Generic_Draw)->Unit(benchmark::kMillisecond);

}  // namespace
