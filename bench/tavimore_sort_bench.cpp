// Sort_Profiles on the full list: 2000 profiles of 5000 points whose keys stand in reverse
// order, so that the bubble sort makes its most exchanges (1,999,000) and every record changes
// its slot. Against the same passes over the keys alone (the comparisons and key exchanges,
// with no record moved) and std::stable_sort of an index by key with the records moved after.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <span>
#include <utility>
#include <vector>

#include "plot/profile_slots/pelv_profile_slots.h"
#include "plot/state/pelv_profile_slots_state.h"

namespace {

constexpr int32_t Slots = pelv::Max_Profiles;
constexpr int32_t Points = 5000;

void load_slots() {
  static bool ready = false;
  if (ready) return;
  pelv::profile_slots.reset();
  for (int32_t k = 1; k <= Slots; ++k) {
    murv::Diffraction_Pattern& p = pelv::profile_slots.Profiles(k);
    murv::Allocate_Diffraction_Pattern(p, Points);
    for (int32_t i = 1; i <= Points; ++i) p.x(i) = float(i), p.y(i) = float(k);
    pelv::profile_slots.Profiles_Info(k).kind = "DATA";
  }
  pelv::profile_slots.nperfiles = Slots;
  ready = true;
}

// Keys in reverse order for the sort of this order: descending for ascending, and so on.
std::vector<float> reversed_keys(int32_t order) {
  std::vector<float> keys(Slots);
  for (int32_t j = 0; j < Slots; ++j) keys[std::size_t(j)] = order == 1 ? float(Slots - j) : float(j + 1);
  return keys;
}

void BM_Sort_Profiles(benchmark::State& state) {
  load_slots();
  int32_t order = 1;
  for (auto _ : state) {
    std::vector<float> keys = reversed_keys(order);
    pelv::Sort_Profiles(order, keys);
    benchmark::DoNotOptimize(keys.data());
    order = 3 - order;  // the list is now in reverse order for the other direction
  }
  state.counters["exchanges"] = double(Slots) * (Slots - 1) / 2;
}
BENCHMARK(BM_Sort_Profiles)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Keys_Only_Bubble(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<float> keys = reversed_keys(1);
    for (int32_t pass = 1; pass <= Slots; ++pass)
      for (int32_t j = 0; j < Slots - 1; ++j)
        if (keys[std::size_t(j)] > keys[std::size_t(j + 1)]) std::swap(keys[std::size_t(j)], keys[std::size_t(j + 1)]);
    benchmark::DoNotOptimize(keys.data());
  }
}
BENCHMARK(BM_Keys_Only_Bubble)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Stable_Sort_Records(benchmark::State& state) {
  load_slots();
  int32_t order = 1;
  for (auto _ : state) {
    const std::vector<float> keys = reversed_keys(order);
    std::vector<std::pair<float, int32_t>> index(Slots);
    for (int32_t j = 0; j < Slots; ++j) index[std::size_t(j)] = {keys[std::size_t(j)], j + 1};
    std::stable_sort(index.begin(), index.end(), [order](const auto& a, const auto& b) {
      return order == 1 ? a.first < b.first : b.first < a.first;
    });
    std::vector<murv::Diffraction_Pattern> patterns(Slots);
    std::vector<pelv::Profile_Info> infos(Slots);
    for (int32_t j = 0; j < Slots; ++j) {
      patterns[std::size_t(j)] = std::move(pelv::profile_slots.Profiles(index[std::size_t(j)].second));
      infos[std::size_t(j)] = std::move(pelv::profile_slots.Profiles_Info(index[std::size_t(j)].second));
    }
    for (int32_t j = 0; j < Slots; ++j) {
      pelv::profile_slots.Profiles(j + 1) = std::move(patterns[std::size_t(j)]);
      pelv::profile_slots.Profiles_Info(j + 1) = std::move(infos[std::size_t(j)]);
    }
    order = 3 - order;
  }
}
BENCHMARK(BM_Stable_Sort_Records)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
