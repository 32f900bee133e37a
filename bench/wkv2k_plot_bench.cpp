// The windowed refinement program's live plot after a cycle: Draw_Live_Pattern of a pattern of
// 2,920 points with 202 reflection marks and of 10,000 points with 500 marks, three phases and
// an excluded region, into a picture of the plot pane of a 1000 x 750 window and put into the
// pane. The peer is the same picture drawn with QPainter directly on a QImage from coordinates
// already in pixels.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kit/front_res/front_res.h"
#include "kit/qt/backend.h"
#include "refinement/gui/wkv2k_state.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"
// Qt last: its macros (emit) would clash with the engine's headers.
#include "qpainter_peer.h"

namespace {

// A pattern of n points from 10 to 150 degrees with peaks at the reflections of three phases.
void put_pattern(int32_t n, int32_t marks) {
  kv::reset_program_state();
  kv::Refinement_Arrays& a = kv::arrays();
  a.TXV.allocate_extents({n + 1, 1});
  a.Y.allocate_extents({n, 1});
  a.YC.allocate_extents({n, 1});
  a.BK.allocate_extents({n, 1});
  a.REFS.allocate_extents({marks, 6, 1});
  a.IREFS.allocate_extents({marks, 1});
  for (int32_t r = 1; r <= marks; ++r) {
    const int32_t phase = 1 + (r - 1) % 3;
    a.REFS(r, 2, 1) = 12.0f + 136.0f * float(r - 1) / float(marks);
    a.IREFS(r, 1) = kv::irefs_code(phase, 1, r % 7, r % 5, r % 3);
    ++kv::NREF(phase, 1);
  }
  for (int32_t i = 1; i <= n; ++i) {
    const float x = 10.0f + 140.0f * float(i - 1) / float(n - 1);
    float peak = 0;
    for (int32_t r = 1; r <= marks; r += 7) peak += 500.0f * std::exp(-std::pow((x - a.REFS(r, 2, 1)) / 0.15f, 2.0f));
    a.TXV(i, 1) = x;
    a.BK(i, 1) = 40;
    a.YC(i, 1) = peak;
    a.Y(i, 1) = 40 + peak + 6 * std::sin(float(i));
  }
  kv::data().NPTS(1) = n;
  kv::runc().Range_Pattern = 1;
  kv::runc().Nph = 3;
  kv::pat(1).Range_Low = 10;
  kv::pat(1).Range_High = 150;
  kv::pat(1).Nex = 1;
  kv::pat(1).Excl_Low(1) = 100;
  kv::pat(1).Excl_High(1) = 104;
  kv::cycle().Icyc = 4;
  kv::cycle().Chi2_Pattern(1) = 2.31f;
  kv::front().File_Code(1) = "pbso4";
  kv::front().Data_File_Ext(1) = ".dat";
}

void open_window() {
  kit::res::start(wkv2k::wkv2k_resources());
  kit::res::open_main_window("Korvalin Program", wkv2k::Main_Menu, 1000, 750);
  kit::res::split_main_window(1);
  kit::qt::Backend::instance().pump();
}

void BM_DrawLivePattern(benchmark::State& state) {
  put_pattern(int32_t(state.range(0)), int32_t(state.range(1)));
  open_window();
  wkv2k::Update_Live_Plot(0);
  for (auto _ : state) {
    wkv2k::Draw_Live_Pattern();
    kit::qt::Backend::instance().pump();
  }
  const auto [w, h] = kit::res::window_drawing_size();
  state.counters["pixels"] = double(w) * h;
  state.counters["commands"] = double(wkv2k::plot_bitmap_list().commands.size());
  kit::res::finish();
}
BENCHMARK(BM_DrawLivePattern)->Args({2920, 202})->Args({10000, 500})->Unit(benchmark::kMillisecond);

void BM_QPainterDirect(benchmark::State& state) {
  put_pattern(int32_t(state.range(0)), int32_t(state.range(1)));
  open_window();
  wkv2k::Update_Live_Plot(1);
  const auto [w, h] = kit::res::window_drawing_size();
  const bench_peer::Direct d = bench_peer::direct_drawing(wkv2k::plot_bitmap_list(), w, h);
  QImage img(w, h, QImage::Format_RGB32);
  const QFont font = bench_peer::direct_font(int(0.04 * h));
  for (auto _ : state) {
    bench_peer::draw_direct(img, d, font);
    benchmark::DoNotOptimize(img.constBits());
  }
  kit::res::finish();
}
BENCHMARK(BM_QPainterDirect)->Args({2920, 202})->Args({10000, 500})->Unit(benchmark::kMillisecond);

}  // namespace
