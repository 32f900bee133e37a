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

// The text with each control byte shown visibly, for a message that echoes a name the user
// gave: a terminal would take ESC "[31m" as a colour command and a NUL cuts what it shows.
// A byte below 32 and DEL are shown in caret form ("^[" for ESC, "^@" for NUL, "^?" for DEL);
// a C1 control character (U+0080 to U+009F) and a byte that is no part of valid UTF-8 are
// shown as "\x" and two hexadecimal digits per byte. Every other character, a letter of
// any script included, is kept as it is.
std::string visible_name(std::string_view text);

}  // namespace fio
