// Text tools of the library: words and numbers in free format (values with standard
// deviations in parentheses), keyword readers and text-file lines, the data-line format
// finder, and fractions, matrix symbols and values with standard deviations as text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/runtime.h"

namespace murv {

// ==== Module state: error state ========================================================
// (owned by the free-format words and numbers section below)

// ==== Free-format words and numbers ====================================================

// ==== Keyword readers and text-file lines ==============================================

// ==== Data-line format finder ==========================================================

// ==== Fractions, matrix symbols and values with standard deviations as text ============

}  // namespace murv
