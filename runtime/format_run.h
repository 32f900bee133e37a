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

// The open repeat groups of a running format, innermost last. The usual formats nest a
// few groups deep: those frames live here, deeper ones in a list.
class FormatGroups {
 public:
  // At the GroupOpen token at pc, with its repeat count: the token to run next.
  std::size_t open(std::size_t pc, int32_t repeat) {
    if (depth_ < kInline) inline_[depth_] = {pc, repeat};
    else deep_.push_back({pc, repeat});
    ++depth_;
    return pc + 1;
  }
  // At the GroupClose token at pc: the group's first token while passes are left, else the
  // token after the group.
  std::size_t close(std::size_t pc) {
    Frame& top = depth_ <= kInline ? inline_[depth_ - 1] : deep_.back();
    if (--top.left > 0) return top.open + 1;
    if (depth_ > kInline) deep_.pop_back();
    --depth_;
    return pc + 1;
  }
  // Reversion leaves every group: the token where the format's reversion starts.
  std::size_t revert(const Format& f) {
    depth_ = 0;
    deep_.clear();
    return f.reversion();
  }

 private:
  struct Frame {
    std::size_t open;
    int32_t left;
  };
  static constexpr std::size_t kInline = 8;
  Frame inline_[kInline];
  std::size_t depth_ = 0;
  std::vector<Frame> deep_;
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
