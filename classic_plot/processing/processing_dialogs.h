// The questions the calculations and conversions ask: one count (smoothing iterations,
// excluded regions, Fourier-filter points), the background search's threshold, the
// wavelength and the p1 coefficient of a pattern for the X-space conversions, and the
// instrument-resolution parameters with the range of their curves. Each runs modally and
// leaves click_on_ok (or its own flag) and the accepted values in the program's store.
#pragma once

#include <cstdint>
#include <string>

namespace tvm {

// The count of `what` ("iterations", "excluded regions", "points in window"), never above
// that case's limit.
void dialog_box_enter_integer(const std::string& what, int32_t& value);
void dialog_box_background_threshold();
// A smoothing count outside 0..10 in the search dialogs is the default 3.
void search_iterations(int32_t& n);

// The wavelength of pattern n (wl and click_on_ok), and the coefficient p1 of pattern n
// between d and a time of flight or an energy (coef_p1).
void select_longueurdonde(int32_t n);
void coefficient_passage(int32_t n);

// The instrument resolution: the range tt_min..tt_max of a width or resolution-file
// calculation (shown, then replaced by the accepted one) with U, V, W, Z into the program's
// vs.pv and my_U..my_Z (first shown from the peak fit's vector once it refined all four); the
// six resolution-file parameters into my_U..my_Z (mode 1 for the HG/HL form, -1 for
// FWHM/eta); or the range alone (tabulated resolution files).
void dialog_box_caglioti_params(float& tt_min, float& tt_max);
void dialog_box_irf_hg_hl(float& tt_min, float& tt_max, int32_t mode);
void dialog_box_irf_ireso_4(float& tt_min, float& tt_max);
// A range below -179 starts at 0 and above 179 ends at 179; reversed or narrower than one
// degree, it becomes 0..179.
void resolution_range_rule(float& tt_min, float& tt_max);

}  // namespace tvm
