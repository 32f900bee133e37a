// Redrawing a pattern plot: 10,000 points as markers, the calculated and difference lines
// and 500 reflection marks, recorded through the graphics state and replayed into a
// window-sized bitmap, and written as PostScript.
#include <benchmark/benchmark.h>

#include "kit/front_res/front_res.h"
#include "kit/tests/live_plot.h"

namespace {

const kit::ResourceSet& no_resources() {
  static kit::ResourceSet set;
  return set;
}

kit::gfx::DrawList pattern() {
  kit::gfx::Graphics g;
  g.select(kit::gfx::TargetKind::Bitmap, 1, 1200, 800);
  kit_test::live_plot(g, 10000, 500);
  return g.current().list;
}

void BM_RecordPattern(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(pattern());
}
BENCHMARK(BM_RecordPattern)->Unit(benchmark::kMillisecond);

void BM_RedrawIntoBitmap(benchmark::State& state) {
  kit::res::start(no_resources());
  kit::gfx::DrawList list = pattern();
  kit::gfx::Rgba picture = kit::res::render_picture(list, 1200, 800);
  for (auto _ : state) {
    kit::res::draw_onto(list, picture);
    benchmark::DoNotOptimize(picture.pixels.data());
  }
}
BENCHMARK(BM_RedrawIntoBitmap)->Unit(benchmark::kMillisecond);

void BM_WritePostScript(benchmark::State& state) {
  kit::gfx::DrawList list = pattern();
  for (auto _ : state) benchmark::DoNotOptimize(kit::gfx::write_postscript(list, false));
}
BENCHMARK(BM_WritePostScript)->Unit(benchmark::kMillisecond);

}  // namespace
