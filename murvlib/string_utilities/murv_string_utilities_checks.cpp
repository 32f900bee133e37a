// The checks of values and names read from a job file, and the refusal line naming the file
// and the line.
#include <cmath>
#include <iomanip>
#include <sstream>

#include "murvlib/murv_string_utilities_checks.h"
#include "runtime/text.h"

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

// visible_name changes exactly the bytes that cannot stand in a message: control characters,
// C1 controls and whatever is not valid UTF-8.
bool printable_name(std::string_view text) { return fio::visible_name(text) == text; }

}  // namespace murv
