// Outcome of a read or an internal write: the reference run time's status numbers.
#pragma once

#include <string>

namespace fio {

namespace iostat {
inline constexpr int ok = 0;
inline constexpr int end_of_file = -1;
inline constexpr int end_of_record = -2;
inline constexpr int format = 5006;     // bad format text or wrong item type
inline constexpr int bad_value = 5010;  // bad data in a field
inline constexpr int overflow = 5011;   // integer out of range
}  // namespace iostat

struct Status {
  int code = iostat::ok;
  std::string message;
  bool ok() const { return code == iostat::ok; }
  bool end_of_file() const { return code == iostat::end_of_file; }
  explicit operator bool() const { return ok(); }
  static Status error(int code, std::string message) { return Status{code, std::move(message)}; }
};

}  // namespace fio
