// Small helpers on texts that the programs share beside the fixed-width ones of fstr.h.
#pragma once

#include <string>
#include <string_view>

#include "runtime/fstr.h"

namespace fio {

// The text without its leading and trailing blanks.
constexpr std::string_view strip_view(std::string_view s) {
  const std::size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string_view() : trim_view(s.substr(b));
}
inline std::string strip(std::string_view s) { return std::string(strip_view(s)); }

}  // namespace fio
