// The X space command from 2theta to Q on 200 profiles of 10,000 points (each point through
// d, then Q, both reversals, the ranges), against a bare loop that computes Q = 4 pi sin(theta)
// / lambda over the same points in place.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_xspace_state.h"
#include "plot/xspace/pelv_xspace.h"

namespace {

// Times the change from 2theta to Q through Convert_Xspace and through a direct loop, both on the
// same shared profile slots. load_2theta refills them before each pass with the clock paused,
// since the bare loop overwrites x and a second pass would take Q values for angles.
constexpr int32_t Profiles = 200;
constexpr int32_t Points = 10000;

std::vector<float>& angles() {
  static std::vector<float> a = [] {
    std::vector<float> v(Points);
    for (int32_t i = 0; i < Points; ++i) v[std::size_t(i)] = 5.0f + 0.0145f * float(i);
    return v;
  }();
  return a;
}

void load_2theta() {
  pelv::Profile_Slots& s = pelv::profile_slots;
  for (int32_t k = 1; k <= Profiles; ++k) {
    murv::Diffraction_Pattern& p = s.Profiles(k);
    // Arrays already allocated are refilled in place, so they must have room for Points values.
    if (!p.x.allocated()) murv::Allocate_Diffraction_Pattern(p, Points);
    for (int32_t i = 1; i <= Points; ++i) p.x(i) = angles()[std::size_t(i - 1)], p.y(i) = float(i % 97);
    p.lambda1 = 1.5406f;
    p.scattering_variable = "2theta";
  }
  s.nperfiles = Profiles;
  pelv::xspace.PresentXspace = "2theta";
}

void BM_Convert_Xspace_2Theta_To_Q(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    load_2theta();
    state.ResumeTiming();
    // Starting at -1 makes a call that leaves status unset count as a failure.
    int32_t status = -1;
    std::string message;
    pelv::Convert_Xspace("q-space", status, message);
    if (status != 0) state.SkipWithError(message.c_str());
  }
  state.counters["points"] = double(Profiles) * Points;
}
BENCHMARK(BM_Convert_Xspace_2Theta_To_Q)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Bare_Q_Loop(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    load_2theta();
    state.ResumeTiming();
    for (int32_t k = 1; k <= Profiles; ++k) {
      murv::Diffraction_Pattern& p = pelv::profile_slots.Profiles(k);
      const double f = 4.0 * M_PI / double(p.lambda1);
      // The factor M_PI / 360 halves 2theta and turns degrees into radians at once. With lambda1
      // at 1.5406, f is about 8.157, so an x of 60 gives sin(30 degrees) = 0.5 and a Q of about
      // 4.078.
      for (float& x : p.x.flat()) x = float(f * std::sin(double(x) * (M_PI / 360.0)));
      benchmark::DoNotOptimize(p.x.flat().data());
    }
  }
}
BENCHMARK(BM_Bare_Q_Loop)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
