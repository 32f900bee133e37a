// Peak widths from the Caglioti terms, the symmetric pseudo-Voigt, the simulated profile
// files of simulation-only jobs and the constant-wavelength input writer.
#include "classic_plot/fitting/cwl_profiles.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "classic_plot/processing/cw_diffraction_pv.h"
#include "classic_plot/fitting/cwl_fit.h"
#include "classic_plot/records/fit_state.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/utilities/output_files.h"
#include "kit/front_items/front_items.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/loaded_files.h"

namespace tvm {

namespace {
constexpr float deg_to_rad = 0.017453292f;
constexpr float gauss_norm = 0.9394373f;  // 2 sqrt(ln 2 / pi)
constexpr float four_ln2 = 2.7725887f;
constexpr float two_over_pi = 0.63661977f;

// Parameters are numbered from 1, so pv(6) reads element 5 of the stored vector.
float pv(int32_t k) { return cw_diffraction_pv().vs.pv[k - 1]; }

// Callers get no status: a refused name returns at once and a failed write leaves a message, so
// the caller goes on to its next file either way.
void write_or_report(const std::string& name, const std::string& text) {
  const fio::OwnOutputKind fit(fit_curve_kind);  // the profiles of an earlier fit, shown since, are written anew
  if (output_refused(name)) return;
  if (const fio::Status st = fio::write_file_atomic(name, text); !st.ok())
    tavimore_params().info_box = kit::items::message_box(
        " ! Unable to write the file: " + name + ": " + fio::failure_reason(st), "Tavimore message: ");
}
}  // namespace

void calcul_fwhm(float x, int32_t f, float& fwhm) {
  const float theta = 0.5f * x * deg_to_rad;
  const float tn = std::tan(theta);
  // Nested form of U tan² + V tan + W. A negative sum has no real root, so the width then falls
  // back to cwl_smallest_width. With U = V = 0 and W = 0.04, hg is 0.2.
  const float square = pv(6) + (pv(5) + pv(4) * tn) * tn;
  const float hg = square >= 0 ? std::sqrt(square) : cwl_smallest_width;
  fwhm = pv(7) / std::cos(theta) + hg + pv(f + 2);
}

void calcul_eta(float x, int32_t f, float& eta) { eta = pv(9) * x + pv(8) + pv(f + 3); }

void calcul_pv_function(float x, int32_t f, float h, float eta, float& value) {
  // Both shapes fall to half height at dx = h / 2: there u = 0.25, the exponential is exp(-ln 2) =
  // 0.5 and the Lorentzian factor is 1 / (1 + 1) = 0.5. A zero h would divide by zero.
  const float dx = x - pv(f);
  const float u = dx * dx / (h * h);
  const float g = gauss_norm / h * std::exp(-four_ln2 * u);
  const float l = two_over_pi / h / (1.0f + 4.0f * u);
  value = eta * l + (1.0f - eta) * g;
}

void determination_nombre_de_points(int32_t& n) {
  const Cw_diffraction_pv& s = cw_diffraction_pv();
  float hmin = 999999.0f;
  for (int32_t k = 1; k <= s.npeakx; ++k) {
    const int32_t f = s.n_ba + 10 + 4 * (k - 1);
    float h = 0;
    calcul_fwhm(pv(f), f, h);
    hmin = std::min(hmin, h);
  }
  // The cast drops the fraction before the multiplication, so n is a multiple of 20: a range of
  // 2.0 with hmin = 0.3 gives 6 widths and 120 points. A range narrower than hmin gives 0.
  n = 20 * static_cast<int32_t>((s.afin - s.ain) / hmin);
}

std::string simulated_peak_file_name(int32_t k) { return "profile_" + std::to_string(k) + ".sim"; }

void cwl_profile_simulation() {
  Cw_diffraction_pv& s = cw_diffraction_pv();
  const bool per_peak = s.npeakx > 1;
  std::vector<std::string> peaks(per_peak ? s.npeakx : 0);
  std::string total;
  int32_t n = 0;
  determination_nombre_de_points(n);
  // The points span n - 1 intervals, so the last lands on afin; with n = 0 the loop below does not
  // run.
  const float step = n > 1 ? (s.afin - s.ain) / static_cast<float>(n - 1) : 0.0f;
  for (int32_t i = 1; i <= n; ++i) {
    const float x = s.ain + step * static_cast<float>(i - 1);
    const float bg = backa_cwl(x);
    float sum = 0;
    for (int32_t k = 1; k <= s.npeakx; ++k) {
      const int32_t f = s.n_ba + 10 + 4 * (k - 1);
      float h = 0, eta = 0, v = 0;
      calcul_fwhm(x, f, h);
      calcul_eta(x, f, eta);
      calcul_pv_function(x, f, h, eta, v);
      s.h = h;
      s.eta = eta;
      const float y = v * pv(f + 1);
      sum += y;
      // Each peak's text carries the full background, so adding the peak files together would
      // count it once per peak.
      if (per_peak) peaks[k - 1] += fio::line("(2f15.5)", x, bg + y) + "\n";
    }
    total += fio::line("(2f15.5)", x, bg + sum) + "\n";
  }
  write_or_report("profile.som", total);
  for (int32_t k = 1; k <= static_cast<int32_t>(peaks.size()); ++k)
    write_or_report(simulated_peak_file_name(k), peaks[k - 1]);
}

// The job as it stands when the parameter box is accepted, in the layout that the fit from an
// input file reads back (the two background points and the kept peaks).
void save_as_pelvora_cwl_file() {
  Tavimore_params& p = tavimore_params();
  // Npat counts from 1; when it lies outside KV_format, 0 is passed on instead of reading beyond
  // the array.
  const int32_t kv_format = p.Npat >= 1 && p.Npat <= static_cast<int32_t>(p.KV_format.size()) ? p.KV_format(p.Npat) : 0;
  write_or_report("old_pelvora_CWL.pik",
                  cwl_fitting_input("TITLE: " + std::string(p.fichier_reduit.trim()), kv_format, p.npeak));
}

}  // namespace tvm
