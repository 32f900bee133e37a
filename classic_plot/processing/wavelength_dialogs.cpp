// The questions the X-space conversions ask before they change anything: the wavelength of
// a pattern (2theta to Q or d) and the coefficient p1 tying d to a time of flight or an
// energy. Neither converts anything: the callers go on when the flag is set.
#include <string>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/records/dialog_state.h"
#include "classic_plot/processing/processing_dialogs.h"
#include "runtime/fstr.h"

namespace tvm {

using namespace dlg;

void select_longueurdonde(int32_t n) {
  Tavimore_params& p = store();
  const bool crystal = p.prof_fit_type.Korvalin && p.KV_Xtal;
  const std::string text = crystal ? std::string(p.PRF_reduit.trimmed()) : pattern_label(n);
  const std::string title = n != p.num_file_on_screen && p.change_wl ? " Enter new wavelength (\xC5): "
                                                                     : " Enter wavelength (\xC5): ";
  Dialog d{dialog_state().wavelength,
           [&](DialogItems& its) {
             its = {label(text), field(value_text(p.longueur_d_onde(n))), button(kind::ok), button(kind::cancel)};
           },
           title, 100};
  const int32_t result = open_dialog(d);
  p.click_on_ok = false;
  p.wl = false;
  // An emptied field is a refusal, OK or not.
  if (fio::len_trim(d.items[1].text) == 0 || result != kind::ok) return;
  float lambda = p.longueur_d_onde(n);
  if (!read_real(d.items[1], lambda)) return;
  if (lambda <= 0.1f) return;
  p.longueur_d_onde(n) = lambda;
  p.wl = true;
  p.click_on_ok = true;
}

void coefficient_passage(int32_t n) {
  Tavimore_params& p = store();
  Dialog_state& st = dialog_state();
  // Neither space known: the title of the last opening stays.
  if (p.data_tof) st.p1_title = "Enter p1 coefficient: t.o.f. = p1 . d(\xC5):";
  else if (p.data_energy) st.p1_title = "Enter p1 coefficient: energy (KeV) = p1 / d(\xC5):";
  Dialog d{st.p1,
           [&](DialogItems& its) {
             its = {label(pattern_label(n)), field(value_text(p.p1(n))), button(kind::ok), button(kind::cancel)};
           },
           st.p1_title, 100};
  const int32_t result = open_dialog(d);
  p.coef_p1 = false;
  if (fio::len_trim(d.items[1].text) == 0 || result != kind::ok) return;
  // The value read stays stored even when it is not usable.
  if (!read_real(d.items[1], p.p1(n))) return;
  p.coef_p1 = p.p1(n) > p.eps;
}

}  // namespace tvm
