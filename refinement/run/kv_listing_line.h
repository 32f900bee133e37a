// One line of the run's listing (unit 7), when it is open: the listing writer every module
// shares (defined with the run's units, run/kv_run_files.cpp).
#pragma once

#include <string_view>

namespace kv {

void listing_line(std::string_view line);

}  // namespace kv
