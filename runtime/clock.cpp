// The system clock behind local_date_time(), processor_seconds() and
// monotonic_nanoseconds(), and the test's fixed instant that replaces it.
#include "runtime/clock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace fio {
namespace {

// The innermost living FixedClock, or null when the system clocks are in use. Each reading
// function loads it once per call.
std::atomic<FixedClock*> fixed_clock{nullptr};

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
int64_t days_from_civil(int64_t y, int32_t m, int32_t d) {
  // Years are counted from March, which puts the leap day last: February 2024 belongs to year 2023
  // here.
  y -= m <= 2;
  // Rounds down for negative years too, keeping yoe within 0..399: year -1 gives era -1 and yoe
  // 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse of days_from_civil, using the same March-based years. The zone and time of day in t
// are left alone.
void civil_from_days(int64_t z, DateTime& t) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  t.day = int32_t(doy - (153 * mp + 2) / 5 + 1);
  t.month = int32_t(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the March-based year before, so they get one year added back.
  // The month must already be set.
  t.year = int32_t(yoe + era * 400 + (t.month <= 2));
}

// Milliseconds since 1970-01-01 00:00 of the wall reading (zone not applied).
int64_t to_milliseconds(const DateTime& t) {
  const int64_t days = days_from_civil(t.year, t.month, t.day);
  return ((days * 24 + t.hour) * 60 + t.minute) * 60000 + int64_t(t.second) * 1000 + t.millisecond;
}

DateTime from_milliseconds(int64_t ms, int32_t zone_minutes) {
  DateTime t;
  // Rounds down so that rest is never negative: -1 ms gives day -1 and rest 86399999, which is
  // 23:59:59.999 on 1969-12-31.
  int64_t days = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
  int64_t rest = ms - days * 86400000;
  civil_from_days(days, t);
  t.hour = int32_t(rest / 3600000);
  t.minute = int32_t(rest / 60000 % 60);
  t.second = int32_t(rest / 1000 % 60);
  t.millisecond = int32_t(rest % 1000);
  t.zone_minutes = zone_minutes;
  return t;
}

// Seconds and milliseconds come from one clock reading, so they cannot disagree across a second
// boundary.
DateTime system_date_time() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  DateTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second shows as :59
  t.millisecond = int32_t(ts.tv_nsec / 1000000);
  t.zone_minutes = int32_t(tm.tm_gmtoff / 60);
  return t;
}

// width is a minimum: 7 in width 2 gives "07", but a longer number is not cut.
std::string digits(int64_t v, int width) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(v));
  return buf;
}

}  // namespace

DateTime local_date_time() {
  if (FixedClock* f = fixed_clock.load()) return f->date_time();
  return system_date_time();
}

double processor_seconds() {
  if (FixedClock* f = fixed_clock.load()) return f->processor();
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

int64_t monotonic_nanoseconds() {
  if (FixedClock* f = fixed_clock.load()) return f->monotonic();
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double elapsed_seconds(int64_t since_nanoseconds) {
  // Subtracts as integers before converting, so a large clock origin costs no precision.
  return double(monotonic_nanoseconds() - since_nanoseconds) * 1e-9;
}

std::string date_ccyymmdd(const DateTime& t) {
  return digits(t.year, 4) + digits(t.month, 2) + digits(t.day, 2);
}

std::string time_hhmmss_sss(const DateTime& t) {
  return digits(t.hour, 2) + digits(t.minute, 2) + digits(t.second, 2) + "." + digits(t.millisecond, 3);
}

std::string zone_hhmm(const DateTime& t) {
  // The sign is taken off before the split, or both parts would carry it: -330 minutes gives
  // "-0530".
  const int32_t z = t.zone_minutes < 0 ? -t.zone_minutes : t.zone_minutes;
  return std::string(t.zone_minutes < 0 ? "-" : "+") + digits(z / 60, 2) + digits(z % 60, 2);
}

// Installs itself and remembers the clock it displaced, which the destructor puts back. Nested
// clocks must therefore end in reverse order of creation.
FixedClock::FixedClock(const DateTime& at, double processor_seconds)
    : at_(at), cpu_(processor_seconds), previous_(fixed_clock.exchange(this)) {}

FixedClock::~FixedClock() { fixed_clock.store(previous_); }

void FixedClock::advance(double seconds) {
  // The date moves in whole milliseconds while the other two counts keep finer steps:
  // advance(0.0004) leaves the date unchanged but adds 400000 ns to the monotonic count.
  const int64_t ms = std::llround(seconds * 1000.0);
  at_ = from_milliseconds(to_milliseconds(at_) + ms, at_.zone_minutes);
  cpu_ += seconds;
  mono_ns_ += std::llround(seconds * 1e9);
}

}  // namespace fio
