// The one clock of every program: local date and time of day (banners, log headers,
// "Run finished at" lines), processor time ("CPU time" lines) and a monotonic count for
// elapsed intervals. A test fixes all three with a FixedClock and moves them forward by
// hand, so listings that print dates and timings compare byte for byte.
#pragma once

#include <cstdint>
#include <string>

namespace fio {

// A local calendar instant, with the zone's offset from UTC in minutes.
struct DateTime {
  int32_t year = 1970;
  int32_t month = 1;  // 1..12
  int32_t day = 1;    // 1..31
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t millisecond = 0;
  int32_t zone_minutes = 0;  // east of UTC positive
};

// The present local date and time (or the fixed one).
DateTime local_date_time();
// Processor time used by the process, in seconds (or the fixed one).
double processor_seconds();
// A monotonic count in nanoseconds from an arbitrary origin; only differences mean anything.
int64_t monotonic_nanoseconds();
// Seconds elapsed since an earlier monotonic_nanoseconds() reading.
double elapsed_seconds(int64_t since_nanoseconds);

// The three texts of the classic date-and-time call: "CCYYMMDD", "hhmmss.sss", "+hhmm".
std::string date_ccyymmdd(const DateTime& t);
std::string time_hhmmss_sss(const DateTime& t);
std::string zone_hhmm(const DateTime& t);

// While one lives, every reading above comes from it instead of the system: a test's fixed
// instant. advance() moves the date and time of day, the processor time and the monotonic
// count together (calendar carries included). A nested one takes over until it ends.
class FixedClock {
 public:
  explicit FixedClock(const DateTime& at, double processor_seconds = 0.0);
  ~FixedClock();
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;

  void advance(double seconds);
  // Moves only the processor time (a computation that used the processor but took no
  // wall time worth counting).
  void add_processor_seconds(double seconds) { cpu_ += seconds; }
  void set(const DateTime& at) { at_ = at; }

  const DateTime& date_time() const { return at_; }
  double processor() const { return cpu_; }
  int64_t monotonic() const { return mono_ns_; }

 private:
  DateTime at_;
  double cpu_;
  int64_t mono_ns_ = 0;
  FixedClock* previous_ = nullptr;
};

}  // namespace fio
