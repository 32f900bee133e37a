// Run utilities: the seed of the uniform generator and the blanking of a text.
#include "murvlib/murv_random_deviates.h"
#include "refinement/run/kv_run.h"
#include "runtime/clock.h"

namespace kv {

namespace {

// Two seed words from the clock: the time of day to the millisecond and the date, each
// mixed with the monotonic count, never zero.
std::array<int32_t, 2> clock_seed() {
  const fio::DateTime t = fio::local_date_time();
  const int64_t mono = fio::monotonic_nanoseconds();
  const uint32_t day_ms = uint32_t(t.millisecond + 1000 * (t.second + 60 * (t.minute + 60 * t.hour)));
  const uint32_t date = uint32_t(t.day + 100 * (t.month + 100 * t.year));
  uint32_t w1 = day_ms ^ uint32_t(uint64_t(mono) * 2654435761u);
  uint32_t w2 = date ^ uint32_t(uint64_t(mono) >> 32);
  if (w1 == 0) w1 = 1;
  if (w2 == 0) w2 = 1;
  return {int32_t(w1), int32_t(w2)};
}

}  // namespace

void Set_Random_Seed(std::span<const int32_t> seed) {
  if (seed.empty() || seed[0] == 0) {
    const std::array<int32_t, 2> s = clock_seed();
    murv::random_seed_put(s);
    return;
  }
  const std::array<int32_t, 2> s{seed[0], seed.size() > 1 ? seed[1] : 0};
  murv::random_seed_put(s);
}

void Blank_String(fio::CharSpan text, std::optional<int32_t>) { text.fill(' '); }

}  // namespace kv
