// The instrument-resolution dialogs: U, V, W, Z of the modified Caglioti formula with the
// range of the width calculation, the six parameters of a resolution file with the range of
// its calculation, and that range alone. Each is built once; the range they return always
// passes the same rule.
#include <array>
#include <cstddef>
#include <string>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/records/dialog_state.h"
#include "classic_plot/processing/cw_diffraction_pv.h"
#include "classic_plot/processing/processing_dialogs.h"
#include "runtime/format.h"

namespace tvm {

using namespace dlg;

namespace {

// The two range rows at heights y1 and y2: labels at x 10, fields at x 90, clear of the
// labels' whole text.
void range_rows(DialogItems& items, float tt_min, float tt_max, int32_t y1, int32_t y2) {
  items.push_back(label("2theta_min (deg.):", 10, y1));
  items.push_back(field(value_text(tt_min), 90, y1, 40));
  items.push_back(label("2theta_max (deg.):", 10, y2));
  items.push_back(field(value_text(tt_max), 90, y2, 40));
}

// Reads the range fields at positions lo and hi (0-based) and applies the range rule.
bool read_range(const DialogItems& items, std::size_t lo, std::size_t hi, float& tt_min, float& tt_max) {
  float a = tt_min, b = tt_max;
  if (!read_real(items[lo], a)) return false;
  if (!read_real(items[hi], b)) return false;
  resolution_range_rule(a, b);
  tt_min = a, tt_max = b;
  return true;
}

}  // namespace

void resolution_range_rule(float& tt_min, float& tt_max) {
  if (tt_min < -179.0f) tt_min = 0.0f;
  if (tt_max > 179.0f) tt_max = 179.0f;
  if (tt_min > tt_max || tt_max - tt_min < 1.0f) tt_min = 0.0f, tt_max = 179.0f;
}

void dialog_box_caglioti_params(float& tt_min, float& tt_max) {
  Tavimore_params& p = store();
  Dialog_state& st = dialog_state();
  auto& pv = p.vs.pv;
  Dialog d{st.caglioti,
           [&](DialogItems& items) {
             // Once the peak fit has refined U, V, W and Z, its values and range are shown.
             const Cw_diffraction_pv& s = cw_diffraction_pv();
             const auto& code = s.vs.code;
             const auto& fit = s.vs.pv;
             const bool refined = code[3] != 0 && code[4] != 0 && code[5] != 0 && code[6] != 0;
             const std::array<float, 4> uvwz =
                 refined ? std::array<float, 4>{fit[3], fit[4], fit[5], fit[6]}
                         : std::array<float, 4>{p.my_U, p.my_V, p.my_W, p.my_Z};
             const float lo = refined ? s.ain : tt_min, hi = refined ? s.afin : tt_max;
             // The box is wide enough for the whole formula line.
             items = {label("Enter U,V,W,Z  instrumental parameters:", 10, 6, 250, true),
                      label("[Modified Caglioti formula: (FWHM)2 = U.tg2(q) + V.tg(q) + W +Z/cos(q)]", 10, 18, 320)};
             static constexpr std::array<const char*, 4> names = {"U:", "V:", "W:", "Z:"};
             for (int32_t k = 0; k < 4; ++k) {
               items.push_back(label(names[k], 10, 34 + 12 * k));
               items.push_back(field(value_text(uvwz[k]), 25, 34 + 12 * k, 40));
             }
             range_rows(items, lo, hi, 94, 106);
             items.push_back(button(kind::ok, 75, 130));
             items.push_back(button(kind::cancel, 150, 130));
           },
           "Instrumental resolutions:", 330,
           {{4, "0.0"}, {6, "0.0"}, {8, "0.0"}, {10, "0.0"}, {12, "0.0"}, {14, "179."}}, &st.first_caglioti};
  run_dialog(d, Steps{[&] {
               nonzero_width(d.items, {3, 5, 7, 9}, 7);
               // U, V, W, Z go to the program's vector (the width calculation reads it) as they
               // are read; the copies follow all four.
               for (std::size_t k = 0; k < 4; ++k)
                 if (!read_real(d.items[3 + 2 * k], pv[3 + k])) return false;
               p.my_U = pv[3], p.my_V = pv[4], p.my_W = pv[5], p.my_Z = pv[6];
               return read_range(d.items, 11, 13, tt_min, tt_max);
             }});
}

void dialog_box_irf_hg_hl(float& tt_min, float& tt_max, int32_t mode) {
  Tavimore_params& p = store();
  Dialog_state& st = dialog_state();
  Dialog d{st.irf_hg_hl,
           [&](DialogItems& items) {
             const bool hg_hl = mode != -1;
             items = {label("Enter IRF parameters:", 10, 10, 250, true),
                      label(hg_hl ? "  HG**2 = U.tan**2(theta) + V.tan(theta) + W"
                                  : "  FWHM** = U.tan**2(theta) + V.tan(theta) + W",
                            10, 28, 250),
                      label(hg_hl ? "  HL    = X.tan(theta) + Y/cos(theta) + Z" : "  ETA    = Eta0 + X.2theta + Y.2theta**",
                            10, 40, 250)};
             const std::array<const char*, 6> names =
                 hg_hl ? std::array<const char*, 6>{"U:", "V:", "W:", "X:", "Y:", "Z:"}
                       : std::array<const char*, 6>{"U:", "V:", "W:", "Eta0:", "X:", "Y:"};
             const std::array<float, 6> values = {p.my_U, p.my_V, p.my_W, p.my_X, p.my_Y, p.my_Z};
             for (int32_t k = 0; k < 6; ++k) {
               const int32_t x = 10 + 70 * (k % 3), y = k < 3 ? 58 : 70;
               items.push_back(label(names[k], x, y));
               items.push_back(field(value_text(values[k]), x + 15, y, 40));
             }
             range_rows(items, tt_min, tt_max, 94, 106);
             items.push_back(button(kind::ok, 75, 130));
             items.push_back(button(kind::cancel, 150, 130));
           },
           "Instrumental resolution:", 250,
           {{5, "0.0"}, {7, "0.0"}, {9, "0.0"}, {11, "0.0"}, {13, "0.0"}, {15, "0.0"}, {17, "0.0"}, {19, "179."}},
           &st.first_irf_hg_hl};
  run_dialog(d, Steps{[&] {
               nonzero_width(d.items, {4, 6, 8, 10}, 8);
               const std::array<float*, 6> to = {&p.my_U, &p.my_V, &p.my_W, &p.my_X, &p.my_Y, &p.my_Z};
               for (std::size_t k = 0; k < 6; ++k)
                 if (!read_real(d.items[4 + 2 * k], *to[k])) return false;
               return read_range(d.items, 16, 18, tt_min, tt_max);
             }});
}

void dialog_box_irf_ireso_4(float& tt_min, float& tt_max) {
  Dialog_state& st = dialog_state();
  Dialog d{st.irf_range,
           [&](DialogItems& items) {
             items = {label("Enter 2theta limits for IRF calculation:", 10, 10, 250, true)};
             range_rows(items, tt_min, tt_max, 58, 70);
             items.push_back(button(kind::ok, 75, 94));
             items.push_back(button(kind::cancel, 150, 94));
           },
           "Instrumental resolution:", 250, {{3, "0.0"}, {5, "179."}}, &st.first_irf_range};
  run_dialog(d, Steps{[&] { return read_range(d.items, 2, 4, tt_min, tt_max); }});
}

}  // namespace tvm
