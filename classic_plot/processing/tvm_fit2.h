// The linear fit of a microstructural plot (tvm_fit2): the command, its two point dialogs,
// the least-squares line and the result window.
#pragma once

#include <cstdint>
#include <span>

namespace tvm {

class Surface;

// What paints the plot's curves over the window's picture (the drawing's trace_des_points).
using Curves_painter = void (*)(Surface& surface);

// The fit of the current curve's chosen points; the line is stored as curve Npat + 1 and,
// with the plot window open, the curves are painted again over its picture by draw_curves.
void linear_fit(Curves_painter draw_curves);
// all = 1 when the user answers Yes to fitting every point.
void fit_all_points_dialog_box(int32_t& all);
// One check box a point of the current curve; unchecked points get fit_point 0.
void fit_points_dialog_box();
// y = a + b x through the points i (0-based here) whose fit_point(i + 1) is set; mwt 0
// unweighted, else weights 1 / sig^2. Sums in extended precision. With fewer than three
// points an unweighted fit gives no standard deviations (siga = sigb = 0).
void line_fit(std::span<const float> x, std::span<const float> y, std::span<const float> sig, int32_t n, int32_t mwt,
              float& a, float& b, float& siga, float& sigb, float& chi2);
// The result lines; deviations false adds the note that none could be computed.
void affichage_info_linear_fit(float intercept, float slope, float chi2, bool deviations = true);

}  // namespace tvm
