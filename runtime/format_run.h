// What the formatted reader and writer share while they run a parsed format over a
// statement's items: the repeat groups they are inside of, and the texts of the faults
// both report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/format.h"

namespace fio::detail {

// The work units (see kMaxStatementWork) of the last formatted statement on this thread,
// for the tests that check that no statement runs away.
inline thread_local int64_t last_statement_work = 0;

// The open repeat groups of a running format, innermost last.
class FormatGroups {
 public:
  // At the GroupOpen token at pc, with its repeat count: the token to run next.
  std::size_t open(std::size_t pc, int32_t repeat) {
    frames_.push_back({pc, repeat});
    return pc + 1;
  }
  // At the GroupClose token at pc: the group's first token while passes are left, else the
  // token after the group.
  std::size_t close(std::size_t pc) {
    if (--frames_.back().left > 0) return frames_.back().open + 1;
    frames_.pop_back();
    return pc + 1;
  }
  // Reversion leaves every group: the token where the format's reversion starts.
  std::size_t revert(const Format& f) {
    frames_.clear();
    return f.reversion();
  }

 private:
  struct Frame {
    std::size_t open;
    int32_t left;
  };
  std::vector<Frame> frames_;
};

// The fault of writing a real through an E, D or G descriptor without digits after the point.
inline std::string no_digits_message(const Format& f) {
  return "Scale factor out of range in format specifier 'E' or 'D' (format \"" + f.text() + "\")";
}

// A data descriptor that does not fit the type of item number index (from 1).
inline std::string mismatch_message(const Format& f, const char* want, ItemKind got, std::size_t index) {
  return std::string("Expected ") + want + " for item " + std::to_string(index) + " in formatted transfer, got " +
         kind_name(got) + " (format \"" + f.text() + "\")";
}

// Items are left at the format's end, and the part that reversion repeats has no data
// descriptor for them.
inline std::string no_data_for_items_message(const Format& f) {
  return "Format \"" + f.text() + "\" has no data descriptor for the remaining items";
}

}  // namespace fio::detail
