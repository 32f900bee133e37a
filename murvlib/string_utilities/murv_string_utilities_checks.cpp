// The checks of values and names read from a job file, and the refusal line naming the file
// and the line.
#include <cmath>
#include <iomanip>
#include <sstream>

#include "murvlib/murv_string_utilities_checks.h"

namespace murv {

namespace {
// A magnitude as the messages show it: up to seven significant digits, no trailing zeros.
std::string number_text(double v) {
  std::ostringstream os;
  os << std::setprecision(7) << v;
  return os.str();
}
}  // namespace

std::string number_fault(std::string_view what, double v, double bound) {
  if (!std::isfinite(v)) return std::string(what) + " is not a finite number";
  if (std::abs(v) > bound) return std::string(what) + " (" + number_text(v) + ") is beyond +-" + number_text(bound);
  return {};
}

std::string file_line_refusal(std::string_view file, int64_t line, std::string_view why) {
  return " => " + std::string(file) + ", line " + std::to_string(line) + ": " + std::string(why);
}

bool printable_name(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) return false;
    if (c < 0x80) {
      ++i;
      continue;
    }
    // A multi-byte sequence: its lead byte gives its length, each further byte is 10xxxxxx,
    // and no overlong form, surrogate, C1 control or code point beyond U+10FFFF is taken.
    const std::size_t n = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    uint32_t cp = c & (n == 2 ? 0x1fu : n == 3 ? 0x0fu : 0x07u);
    for (std::size_t k = 1; k < n; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3fu);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10ffff)) || (cp >= 0xd800 && cp <= 0xdfff) ||
        (cp >= 0x80 && cp < 0xa0))
      return false;
    i += n;
  }
  return true;
}

}  // namespace murv
