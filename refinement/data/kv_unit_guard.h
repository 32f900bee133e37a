// A file the data-input readers keep open from one pattern to the next (the data file, the
// resolution file): closed, with its keep-open flag cleared, when a reading leaves its scope
// before it was completed, so a stop or a read error never leaves it open for the next
// pattern or run.
#pragma once

#include <cstdint>

#include "refinement/run/kv_run.h"

namespace kv {

class UnitCloseGuard {
 public:
  UnitCloseGuard(int32_t unit, bool& keep_open) : unit_(unit), keep_open_(keep_open) {}
  ~UnitCloseGuard() {
    if (armed_) close(unit_, keep_open_);
  }
  UnitCloseGuard(const UnitCloseGuard&) = delete;
  UnitCloseGuard& operator=(const UnitCloseGuard&) = delete;
  // The reading completed: the caller decides the file's fate.
  void release() { armed_ = false; }
  static void close(int32_t unit, bool& keep_open) {
    front().Units.close(unit);
    keep_open = false;
  }

 private:
  int32_t unit_;
  bool& keep_open_;
  bool armed_ = true;
};

}  // namespace kv
