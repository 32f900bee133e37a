// The peak fits' resolution dialogs: the diffractometer presets of the current pattern and
// the user's own U, V, W, Z.
#include <array>
#include <cstddef>
#include <string>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/records/dialog_state.h"
#include "classic_plot/fitting/fit_common.h"
#include "classic_plot/processing/cw_diffraction_pv.h"
#include "runtime/format.h"

namespace tvm {

using namespace dlg;

namespace {

struct Preset {
  const char* label;
  float u, v, w;
};
// The presets in the box's order; the last one asks for the values.
constexpr std::array<Preset, 8> presets = {{
    {"  conventionnal diffractometer (U=0.008; V=-0.008; W=0.009)", 0.008f, -0.008f, 0.009f},
    {"  INEL CPS120 (U=0.015; V=-0.01; W=0.008)", 0.015f, -0.01f, 0.008f},
    {"  synchrotron radiation (U=0.0; V=0.0; W=0.002)", 0.0f, 0.0f, 0.002f},
    {"  G42 (DMK) l=2.343A (U=0.113; V=-0.208; W=0.223)", 0.113f, -0.208f, 0.223f},
    {"  G41 (DMK) l=2.42A  (U=0.81 ; V=-0.28 ; W=0.08)", 0.81f, -0.28f, 0.08f},
    {"  3T2 (DMK) l=1.225A (U=0.306; V=-0.468; W=0.236)", 0.306f, -0.468f, 0.236f},
    {"  D2B (KVR) l=1.59A  (U=0.086; V=-0.229; W=0.254)", 0.086f, -0.229f, 0.254f},
    {"  other diffractometer (enter your own U,V,W values)", 0, 0, 0},
}};
// The eight radio buttons follow one another (items 2-9) so that they form one group: with
// the headings between them, each run would keep a selection of its own and the first run's
// would always win.
constexpr std::size_t first_preset_item = 1;

int32_t* current_diffracto() {
  Tavimore_params& p = store();
  const int32_t k = p.num_file_on_screen;
  if (!p.my_diffracto.allocated() || k < 1 || k > static_cast<int32_t>(p.my_diffracto.size())) return nullptr;
  return &p.my_diffracto(k);
}

}  // namespace

void dialog_box_diffractometer() {
  Tavimore_params& p = store();
  Dialog_state& st = dialog_state();
  Dialog d{st.diffractometer,
           [](DialogItems& items) {
             // The labels need 265 units (220 cut them): the frame and box are widened to match.
             items = {group("X-Rays powder diffractometer:", 5, 5, 280, 48)};
             static constexpr std::array<int32_t, 8> rows = {16, 27, 38, 70, 81, 92, 103, 120};
             for (std::size_t k = 0; k < 8; ++k) items.push_back(radio(presets[k].label, k == 0, 11, rows[k], 265));
             items.push_back(label("Neutron powder diffractometer:", 10, 58, 220, true));
             items.push_back(button(kind::ok, 50, 138));
             items.push_back(button(kind::cancel, 130, 138));
           },
           "      Select your diffractometer:       ", 295, {}, &st.first_diffractometer};
  d.x = 0.2, d.y = 0.05;
  const int32_t result = open_dialog(d);
  int32_t* slot = current_diffracto();
  if (slot) *slot = 0;
  if (result != kind::ok) return;
  const int32_t chosen_button = radio_code(d.items, first_preset_item, presets.size(), -1);
  int32_t chosen = chosen_button + 1;
  auto& pv = cw_diffraction_pv().vs.pv;
  if (chosen >= 1 && chosen <= 7) {
    const Preset& r = presets[static_cast<std::size_t>(chosen - 1)];
    pv[3] = r.u, pv[4] = r.v, pv[5] = r.w;
  } else if (chosen == 8) {
    dialog_box_u_v_w();
    if (!p.click_on_ok) chosen = 0;
  }
  if (slot) *slot = chosen;
  if (chosen == 0 || !p.log_file) return;
  std::string text = presets[static_cast<std::size_t>(chosen - 1)].label;
  text.resize(64, ' ');
  log(" => diffractometer: " + text);
  log("    => instrumental resolution parameters: ");
  log(fio::line("(a,f10.5)", "                 U:", pv[3]));
  log(fio::line("(a,f10.5)", "                 V:", pv[4]));
  log(fio::line("(a,f10.5)", "                 W:", pv[5]));
}

void dialog_box_u_v_w() {
  Tavimore_params& p = store();
  Dialog_state& st = dialog_state();
  Dialog d{st.u_v_w,
           [&](DialogItems& items) {
             // The formula line needs about 320 units: the box is wide enough to show it whole.
             items = {label("Enter U,V,W,Z instrumental parameters:", 10, 6, 200, true),
                      label("(Modified Caglioti formula: (FWHM)2 = U.tg2(q) + V.tg(q) + W  + Z/cos(q))", 10, 18, 320)};
             static constexpr std::array<const char*, 4> names = {"U:", "V:", "W:", "Z:"};
             const std::array<float, 4> values = {p.my_U, p.my_V, p.my_W, p.my_Z};
             for (int32_t k = 0; k < 4; ++k) {
               items.push_back(label(names[static_cast<std::size_t>(k)], 10, 34 + 12 * k));
               items.push_back(field(value_text(values[static_cast<std::size_t>(k)]), 25, 34 + 12 * k, 40));
             }
             items.push_back(button(kind::ok, 50, 82));
             items.push_back(button(kind::cancel, 125, 82));
           },
           "Instrumental resolutions:", 330, {{4, "0.0"}, {6, "0.0"}, {8, "0.0"}, {10, "0.0"}}, &st.first_u_v_w};
  run_dialog(d, Steps{[&] {
               nonzero_width(d.items, {3, 5, 7, 9}, 7);
               auto& pv = cw_diffraction_pv().vs.pv;
               for (std::size_t k = 0; k < 4; ++k)
                 if (!read_real(d.items[3 + 2 * k], pv[3 + k])) return false;
               p.my_U = pv[3], p.my_V = pv[4], p.my_W = pv[5], p.my_Z = pv[6];
               return true;
             }});
}

}  // namespace tvm
