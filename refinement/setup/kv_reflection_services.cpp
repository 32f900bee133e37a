// The services a reflection row takes from the data-input and profile modules, each bound to
// that module's routine: the resolution file's widths, the strain, size and shift of the
// profile module and the total pseudo-Voigt width.
#include <algorithm>
#include <cmath>
#include <string>

#include "refinement/cycle/kv_irf_widths.h"
#include "refinement/cycle/kv_microstructure.h"
#include "refinement/cycle/kv_profiles.h"
#include "refinement/data/kv_resolution.h"
#include "refinement/reflections/kv_reflection_lists.h"
#include "refinement/run/kv_run.h"
#include "runtime/errors.h"
#include "runtime/state_registry.h"

namespace kv {

namespace {

// The Thompson-Cox-Hastings total width and mixing, the built-in Pv_Fwhm_Eta.
void tch_fwhm_eta(float hg, float hl, float& h, float& eta) { Pv_Fwhm_Eta(hg, hl, h, eta); }

ReflectionServices built_in_services() {
  ReflectionServices s;
  s.Irf_Reflection_Widths = Irf_Reflection_Widths;
  s.Irf_Lookup_Reflection = Irf_Lookup_Reflection;
  s.STRAIN = [](int32_t p, int32_t i, const murv::Vec3f& v, int32_t ph, float rd2, int32_t) {
    float S = 0.0f;
    STRAIN(p, i, v[0], v[1], v[2], ph, S, rd2, phase_metric(ph, p));
    return S;
  };
  s.Aniso_Size_Broadening = [](int32_t p, int32_t i, int32_t w, const murv::Vec3f& v, int32_t ph, float rd2) {
    float Z = 0.0f;
    Aniso_Size_Broadening(p, i, w, v[0], v[1], v[2], ph, Z, rd2, phase_metric(ph, p));
    return Z;
  };
  s.Hkl_Peak_Shift = [](int32_t p, int32_t i, int32_t w, const murv::Vec3f& v, int32_t ph, float x, float rd2) {
    float sh = 0.0f;
    Hkl_Peak_Shift(p, i, w, v[0], v[1], v[2], ph, x, sh, rd2, phase_metric(ph, p));
    return sh;
  };
  s.Pv_Fwhm_Eta = tch_fwhm_eta;
  return s;
}

ReflectionServices& the_services() {
  static ReflectionServices s = built_in_services();
  return s;
}

const fio::Registered_State registration{"kv::reflection_services", fio::State_Scope::Program,
                                         [] { the_services() = built_in_services(); }};
}  // namespace

ReflectionServices& reflection_services() { return the_services(); }

void reset_reflection_services() { reflection_services() = built_in_services(); }

}  // namespace kv
