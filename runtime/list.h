// List-directed ("free format") reading and writing with the reference run time's rules.
//
// Reading: values are separated by blanks, TABs, commas or semicolons (blanks around a comma
// belong to it); two commas in a row give a null value that leaves its item unchanged; r*v
// repeats a value and r* gives r nulls; "/" ends the statement and leaves the remaining items
// unchanged; texts are quoted (doubled quotes inside) or end at a blank, comma, semicolon or
// slash. The first failing item and all later ones stay unchanged; the status carries the
// reference run time's number (-1 end of file, 5010 bad value) and message.
//   - from a text (an internal record): running out of text gives -1;
//   - from a LineReader (a file): the statement starts at the next record, values may run on
//     over any number of records, and the rest of the last record read is skipped.
//
// Writing: a record starts with one blank; items are separated by one blank, except two
// adjacent character items, which run together; integers take 11 columns, logicals T/F,
// real(4) the G layout of width 16 with 9 digits and real(8) of width 25 with 17 digits.
// Records are never wrapped.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "runtime/fstr.h"
#include "runtime/items.h"
#include "runtime/line_reader.h"
#include "runtime/status.h"

namespace fio {

// ---- reading -------------------------------------------------------------------------------

Status read_list(std::string_view text, std::span<const InTarget> targets);
Status read_list(LineReader& in, std::span<const InTarget> targets);
inline Status read_list(std::string_view text, const InTargets& targets) {
  return read_list(text, std::span<const InTarget>(targets));
}
inline Status read_list(LineReader& in, const InTargets& targets) {
  return read_list(in, std::span<const InTarget>(targets));
}

// (A const list makes the call below resolve to the overloads above, not to these templates.)
// Scalar targets only (the usual case) are gathered without allocating.
template <class... R>
Status read_list(std::string_view text, R&&... targets) {
  if constexpr (detail::all_scalar_targets<R...>) {
    const auto t = detail::scalar_targets(std::forward<R>(targets)...);
    return read_list(text, std::span<const InTarget>(t));
  } else {
    const InTargets t = detail::collect_targets(std::forward<R>(targets)...);
    return read_list(text, std::span<const InTarget>(t));
  }
}
template <class... R>
Status read_list(LineReader& in, R&&... targets) {
  if constexpr (detail::all_scalar_targets<R...>) {
    const auto t = detail::scalar_targets(std::forward<R>(targets)...);
    return read_list(in, std::span<const InTarget>(t));
  } else {
    const InTargets t = detail::collect_targets(std::forward<R>(targets)...);
    return read_list(in, std::span<const InTarget>(t));
  }
}

// ---- writing -------------------------------------------------------------------------------

// The record of a list-directed write of the items, without the line end.
std::string list_record(const OutItems& items);
// Writes the record and its line end.
void write_list(std::ostream& os, const OutItems& items);
// Internal write into dest, blank-padded to its width. When the record does not fit, the
// status is -2 (end of record) and dest is left unchanged.
Status write_list_into(CharSpan dest, const OutItems& items);

template <class... A>
std::string list_line(const A&... items) {
  return list_record(detail::collect(items...));
}
template <class... A>
void write_list(std::ostream& os, const A&... items) {
  const OutItems v = detail::collect(items...);
  write_list(os, v);
}
template <class... A>
Status write_list_into(CharSpan dest, const A&... items) {
  const OutItems v = detail::collect(items...);
  return write_list_into(dest, v);
}

}  // namespace fio
