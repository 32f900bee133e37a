// Fixed-point fields that keep their width for values larger than the layout foresaw
// (time-of-flight channels of 10^4 microseconds, steps of 100, widths of 100 and more).
#pragma once

#include <string>

#include "runtime/edit.h"

namespace kv {

// x in an F field of w columns with d decimals, or with as few fewer decimals as it needs to
// fit, so that a reader of fixed fields finds the number instead of asterisks. With `apart`
// the field also keeps one blank before the number, so that it never joins the field before
// it. Asterisks only when not even no decimals fit.
inline std::string fitted_f(float x, int w, int d, bool apart = false) {
  for (int k = d; k >= 0; --k) {
    std::string t = fio::edit_f(x, w, k);
    if (t.front() != '*' && (!apart || t.front() == ' ')) return t;
  }
  return fio::edit_f(x, w, d);
}

}  // namespace kv
