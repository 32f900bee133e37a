// The checks a reader of a job file makes on what it read before it takes it: a number that
// is not finite or has a magnitude its computation cannot take, and a name that cannot be
// shown; and the refusal line that names the file and the line at fault.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace murv {

// Why a number read from a file cannot be taken, empty when it can: "<what> is not a finite
// number" (NaN, Infinity, or beyond the range of the real it was read into), or "<what> (<v>)
// is beyond +-<bound>" for a magnitude with which the computation that takes it would fail.
std::string number_fault(std::string_view what, double v, double bound = std::numeric_limits<double>::infinity());
// The refusal of a value read from a file, naming the file and the line: " => file, line N:
// why".
std::string file_line_refusal(std::string_view file, int64_t line, std::string_view why);
// Whether a text can stand in a message as a name: valid UTF-8 without control characters
// (a line of binary bytes is not a file name).
bool printable_name(std::string_view text);

}  // namespace murv
