// Two calculations of the plot program on large inputs: Fourier smoothing of a 100,000-point
// profile with a 20-point window (a transform of 131,072 values each way), and the sum of
// 200 profiles of 10,000 points into a new slot. The peers are the floors of each: the two
// packed transforms alone, without the work array, damping or copies; and the plain sum of
// 200 contiguous arrays of floats, without the checks of the points or the new slot's copy.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "murvlib/fourier_fft.h"
#include "plot/calculations/pelv_calculations.h"
#include "plot/profile_slots/pelv_profile_slots.h"
#include "plot/state/pelv_profile_slots_state.h"

namespace {

constexpr int32_t Smooth_Points = 100000;
constexpr int32_t Sum_Profiles = 200, Sum_Points = 10000;

std::vector<float> noisy_profile() {
  std::vector<float> y(Smooth_Points);
  for (int32_t k = 0; k < Smooth_Points; ++k) {
    const float x = 0.001f * float(k);
    y[std::size_t(k)] = 300.0f + 1000.0f * std::exp(-std::pow(std::fmod(x, 2.0f) - 1.0f, 2.0f) / 0.002f) +
                        10.0f * std::sin(977.0f * x);
  }
  return y;
}

void BM_Fourier_Smooth_Array(benchmark::State& state) {
  const std::vector<float> y0 = noisy_profile();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<float> y = y0;
    state.ResumeTiming();
    pelv::Fourier_Smooth_Array(y, Smooth_Points, 20.0f);
    benchmark::DoNotOptimize(y.data());
  }
  state.counters["points"] = Smooth_Points;
}
BENCHMARK(BM_Fourier_Smooth_Array)->Unit(benchmark::kMillisecond);

void BM_Peer_Transforms_Only(benchmark::State& state) {
  const std::vector<float> y0 = noisy_profile();
  const int32_t N = pelv::Fourier_Window_Sizes(Smooth_Points, 20.0f).N;
  std::vector<float> w0(std::size_t(N), 0.0f);
  std::copy(y0.begin(), y0.end(), w0.begin());
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<float> w = w0;
    state.ResumeTiming();
    fourier::Real_Fft(w, 1);
    fourier::Real_Fft(w, -1);
    benchmark::DoNotOptimize(w.data());
  }
}
BENCHMARK(BM_Peer_Transforms_Only)->Unit(benchmark::kMillisecond);

void load_sum_slots() {
  pelv::profile_slots.reset();
  for (int32_t i = 1; i <= Sum_Profiles; ++i) {
    murv::Diffraction_Pattern& p = pelv::profile_slots.Profiles(i);
    murv::Allocate_Diffraction_Pattern(p, Sum_Points);
    for (int32_t k = 1; k <= Sum_Points; ++k) p.x(k) = 5.0f + 0.01f * float(k), p.y(k) = float(i + k % 17);
    pelv::profile_slots.Profiles_Info(i).kind = "DATA";
  }
  pelv::profile_slots.nperfiles = Sum_Profiles;
}

void BM_Sum_Average_Chosen(benchmark::State& state) {
  load_sum_slots();
  std::vector<int32_t> chosen(Sum_Profiles);
  std::iota(chosen.begin(), chosen.end(), 1);
  std::string message;
  for (auto _ : state) {
    if (!pelv::Sum_Average_Chosen(0, chosen, message)) state.SkipWithError(message.c_str());
    state.PauseTiming();
    pelv::Init_Profile(pelv::profile_slots.Profiles(Sum_Profiles + 1));
    pelv::Init_Profile_Info(pelv::profile_slots.Profiles_Info(Sum_Profiles + 1));
    pelv::profile_slots.nperfiles = Sum_Profiles;
    state.ResumeTiming();
  }
  state.counters["values"] = double(Sum_Profiles) * Sum_Points;
}
BENCHMARK(BM_Sum_Average_Chosen)->Unit(benchmark::kMillisecond);

void BM_Peer_Plain_Sum(benchmark::State& state) {
  std::vector<std::vector<float>> ys(Sum_Profiles, std::vector<float>(Sum_Points));
  for (int32_t i = 0; i < Sum_Profiles; ++i)
    for (int32_t k = 0; k < Sum_Points; ++k) ys[std::size_t(i)][std::size_t(k)] = float(i + 1 + (k + 1) % 17);
  std::vector<float> sum(Sum_Points);
  for (auto _ : state) {
    sum = ys[0];
    for (int32_t i = 1; i < Sum_Profiles; ++i)
      for (int32_t k = 0; k < Sum_Points; ++k) sum[std::size_t(k)] += ys[std::size_t(i)][std::size_t(k)];
    benchmark::DoNotOptimize(sum.data());
  }
}
BENCHMARK(BM_Peer_Plain_Sum)->Unit(benchmark::kMillisecond);

}  // namespace
