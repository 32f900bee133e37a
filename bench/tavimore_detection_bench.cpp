// The plot program's automatic peak search over a window of 100,000 points (2theta 5..105,
// 200 Gaussian peaks on a sloping background), files written into a scratch folder. The
// peer is the plainest peak finder over the same points: the downward sign changes of a
// central difference, the floor any derivative search pays for reading the window once.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "plot/detection/pelv_detection.h"
#include "plot/state/pelv_detection_state.h"

namespace {

constexpr int32_t Points = 100000;

const murv::Diffraction_Pattern& pattern() {
  static const murv::Diffraction_Pattern p = [] {
    murv::Diffraction_Pattern q;
    murv::Allocate_Diffraction_Pattern(q, Points);
    for (int32_t i = 1; i <= Points; ++i) {
      const double x = 5.0 + 0.001 * (i - 1);
      double y = 200.0 + 0.5 * x;
      const double nearest = std::round((x - 5.25) / 0.5) * 0.5 + 5.25;  // peaks 0.5 apart
      for (double c : {nearest - 0.5, nearest, nearest + 0.5})
        y += (800.0 + 400.0 * std::sin(c)) * std::exp(-0.5 * std::pow((x - c) / 0.03, 2));
      q.x(i) = float(x);
      q.y(i) = float(y);
    }
    q.scattering_variable = "2theta";
    return q;
  }();
  return p;
}

struct InScratch {
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "tavimore_detection_bench";
  InScratch() {
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
  }
  ~InScratch() {
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
  }
};

void BM_Detect_Peaks_Background(benchmark::State& state) {
  const murv::Diffraction_Pattern& p = pattern();
  InScratch scratch;
  pelv::detection_state.reset();
  int32_t found = 0;
  for (auto _ : state) {
    pelv::Peak_Search_Result r;
    pelv::Detect_Peaks_Background(p, p.x(1), p.x(Points), " ", r);
    found = r.count;
    benchmark::DoNotOptimize(found);
  }
  state.counters["peaks"] = found;
  state.counters["points"] = Points;
}
BENCHMARK(BM_Detect_Peaks_Background)->Unit(benchmark::kMillisecond);

void BM_Peer_Sign_Changes(benchmark::State& state) {
  const murv::Diffraction_Pattern& p = pattern();
  for (auto _ : state) {
    std::vector<float> peaks;
    for (int32_t i = 2; i < Points - 1; ++i) {
      const float left = p.y(i) - p.y(i - 1), right = p.y(i + 1) - p.y(i);
      if (left > 0.0f && right <= 0.0f) peaks.push_back(p.x(i));
    }
    benchmark::DoNotOptimize(peaks.data());
  }
}
BENCHMARK(BM_Peer_Sign_Changes)->Unit(benchmark::kMillisecond);

}  // namespace
