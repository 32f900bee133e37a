// The classic plot program's X-space round trip 2theta -> d -> 2theta of 15 patterns of
// 15,000 points (curves, regions and range through the router), and its Fourier filter of
// a 50,000-point pattern (window 5, transforms of 65,536 points). The peer of the round
// trip is the same Bragg arithmetic as one plain loop over the same values.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "classic_plot/processing/tvm_X_space.h"
#include "classic_plot/processing/tvm_calc.h"
#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/drawing/drawing.h"
#include "classic_plot/records/redraw_hook.h"
#include "kit/front_items/front_items.h"

namespace {

// Synthetic patterns in the program's global record feed the round trip, while the plain loop and
// the Fourier filter work on local vectors. The limits must be set before the arrays are
// allocated, and the 2theta flag, wavelengths and zoom range must agree with the X values before
// transf_x_space is called. The caller ends the front items that are started here.
void set_up(int32_t patterns, int32_t points) {
  kit::items::start();
  tvm::reset_tavimore_params();
  tvm::set_redraw_hook(tvm::dessin);
  tvm::Tavimore_params& p = tvm::tavimore_params();
  p.MaxCourbes = 16;
  p.MaxPoints = points;
  tvm::allocate_arrays();
  tvm::allocate_tmp_arrays();
  tvm::init_param();
  p.data_2theta = true;
  for (int32_t k = 1; k <= patterns; ++k) {
    for (int32_t i = 1; i <= points; ++i) {
      p.X(i, k) = 5.0f + 140.0f * static_cast<float>(i - 1) / static_cast<float>(points - 1);
      p.Y(i, k) = 100.0f + 50.0f * std::sin(0.01f * static_cast<float>(i));
    }
    p.nombre_de_points(k) = points;
    p.trace_pattern(k) = true;
    p.longueur_d_onde(k) = 1.5406f;
  }
  p.Npat = patterns;
  p.zoom_Xmin = 5.0f, p.zoom_Xmax = 145.0f;
}

// The second conversion brings the axis back to 2theta, so each iteration starts in the same
// space; values may drift only by float rounding. One item is a point taken through both
// conversions.
void RoundTripTwoThetaD(benchmark::State& state) {
  set_up(15, 15000);
  for (auto _ : state) {
    tvm::transf_x_space("2theta", "d");
    tvm::transf_x_space("d", "2theta");
    benchmark::DoNotOptimize(tvm::tavimore_params().X(1, 1));
  }
  state.SetItemsProcessed(state.iterations() * 15 * 15000);
  kit::items::finish();
}
BENCHMARK(RoundTripTwoThetaD)->Unit(benchmark::kMillisecond);

void PeerPlainBraggLoop(benchmark::State& state) {
  std::vector<float> x(15 * 15000);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = 5.0f + 140.0f * static_cast<float>(i % 15000) / 14999.0f;
  // The constant c is pi/360, which takes 2theta in degrees to theta in radians. At 2theta = 60
  // the sine is 0.5 and d = 1.5406; the way back gives asin(0.5) = 30 degrees, doubled to 60.
  const float lambda = 1.5406f, c = 0.00872664625997165f;
  for (auto _ : state) {
    for (float& v : x) v = lambda / (2.0f * std::sin(v * c));
    for (float& v : x) v = 2.0f * std::asin(lambda / (2.0f * v)) * 57.2957795f;
    benchmark::DoNotOptimize(x.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(x.size()));
}
BENCHMARK(PeerPlainBraggLoop)->Unit(benchmark::kMillisecond);

void FourierFilter50k(benchmark::State& state) {
  const int32_t n = 50000;
  std::vector<float> data(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) data[static_cast<std::size_t>(i)] = 100.0f + 50.0f * std::sin(0.01f * static_cast<float>(i));
  std::vector<float> w(static_cast<std::size_t>(4 * n));
  for (auto _ : state) {
    // The work array is cleared and refilled each time, so that every iteration filters the
    // original data and not earlier output. This refill is included in the time.
    std::fill(w.begin(), w.end(), 0.0f);
    std::copy(data.begin(), data.end(), w.begin());
    tvm::smooft(w, 2 * n, 5.0f, 4 * n);
    benchmark::DoNotOptimize(w.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(FourierFilter50k)->Unit(benchmark::kMillisecond);

}  // namespace
