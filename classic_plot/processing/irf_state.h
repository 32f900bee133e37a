// What the resolution routines keep between calls: the 2theta range of each curve command
// (kept once a dialog accepted it), the last widths of the IRF curves, and the resolution
// file reader's information switch and window.
#pragma once

#include <cstdint>

namespace tvm {

struct Curve_range {
  float x1 = 0, x2 = 0;  // 2theta limits, degrees
  bool kept = false;     // a dialog accepted them
};

struct Resolution_state {
  Curve_range fwhm_range, irf_range;
  float last_hg = 0, last_hl = 0, last_h = 0;
  bool show_info = false;   // read_irf_file opens the information window
  int32_t info_window = 0;  // the information window
  void reset() { *this = Resolution_state{}; }
};
Resolution_state& resolution_state();

// The TCH total FWHM of a pseudo-Voigt from its Gaussian and Lorentzian FWHM (power 0.2 in
// single precision).
float tch_fwhm(float hg, float hl);

// Resolution tables of IRESO 4 and 8 hold at most this many entries.
inline constexpr int32_t max_irf_table = 100;

}  // namespace tvm
