// Text helpers nelvin's file readers share.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "murvlib/murv_string_utilities.h"

namespace nelvin::text {

// s without its leading blanks.
inline std::string_view ltrim(std::string_view s) {
  const auto p = s.find_first_not_of(' ');
  return p == std::string_view::npos ? std::string_view{} : s.substr(p);
}

// A file name as nelvin's files give it: blank-padded to the 150 columns they have always
// shown, and whole when longer (no reader takes it by column).
inline std::string padded_name(std::string_view name) {
  std::string s(name);
  if (s.size() < 150) s.resize(150, ' ');
  return s;
}

// The numbers of a text as GETNUM reads them (reals, integer parts and their count).
struct Numbers {
  std::array<float, 30> v{};
  std::array<int32_t, 30> i{};
  int32_t n = 0;
  explicit Numbers(std::string_view text) { murv::GETNUM(text, v, i, n); }
};

}  // namespace nelvin::text
