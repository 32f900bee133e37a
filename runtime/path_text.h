// A path or a file name kept whole however long: one a program builds from its own location,
// the environment or the system, and one a user types or chooses.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/fstr.h"

namespace fio {

// A path or a file name, built by the program (the suite's folder, a settings file, a help
// page) or typed and chosen by a user (a job, a data file, a working folder): kept whole
// however long it is, never cut to a field's width, and read with the same calls as a
// fixed-width text. Trailing blanks are not padding here, so trim() and blank() ignore them
// as the fixed texts do.
class PathText {
 public:
  PathText() = default;
  PathText(std::string v) : s_(std::move(v)) {}
  PathText(std::string_view v) : s_(v) {}
  PathText(const char* v) : s_(v) {}
  template <std::size_t M>
  PathText(const FStr<M>& o) : s_(o.trimmed()) {}

  std::string_view view() const { return s_; }
  std::string_view trimmed() const { return trim_view(s_); }
  std::size_t len_trim() const { return fio::len_trim(s_); }
  const std::string& str() const { return s_; }
  std::string trim() const { return std::string(trimmed()); }
  bool blank() const { return len_trim() == 0; }
  operator std::string_view() const { return s_; }

  friend bool operator==(const PathText& a, std::string_view b) { return a.trimmed() == trim_view(b); }
  friend bool operator==(const PathText& a, const char* b) { return a.trimmed() == trim_view(b); }

 private:
  std::string s_;
};

}  // namespace fio
