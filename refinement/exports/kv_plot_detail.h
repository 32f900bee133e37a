// What the plot-program exports share: the excluded-region test, truncation of reals to
// integers that cannot overflow, the title line and the opening of a file on a free unit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/units.h"

namespace kv::plot_detail {

// x lies in one of pattern p's excluded regions (both limits included).
bool excluded(int32_t p, float x);
// v truncated toward zero, held inside the 32-bit range (NaN gives 0).
int32_t trunc_int(double v);
// The job title without trailing blanks; a title that begins "COMM" loses those four letters
// and keeps what follows, a leading blank included.
std::string title_text();
// name opened for writing on the lowest free unit, replaced when the unit is closed; null, with
// " => Error opening file: " and the name on the message line, when it cannot be opened.
fio::Unit* open_replace(const std::string& name);
// Closes a unit that open_replace gave.
void close(fio::Unit* u);

}  // namespace kv::plot_detail
