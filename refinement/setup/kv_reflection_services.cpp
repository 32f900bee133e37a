// The services a reflection row takes from the data-input, profile and structure-factor
// modules, each bound to that module's routine: the resolution file's widths, the strain,
// size and shift of the profile module, the nuclear kernel of the kernel table, the pattern's
// points and the cycle counter.
#include <algorithm>
#include <cmath>
#include <string>

#include "refinement/cycle/kv_microstructure.h"
#include "refinement/cycle/kv_profiles.h"
#include "refinement/data/kv_resolution.h"
#include "refinement/reflections/kv_reflection_lists.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_run.h"
#include "refinement/state/kv_sfac.h"
#include "runtime/errors.h"
#include "runtime/state_registry.h"

namespace kv {

void Tch_Fwhm_Eta(float hg, float hl, float& h, float& eta) { Pv_Fwhm_Eta(hg, hl, h, eta); }

float Zero_Structure_Factor(const Kernel_Call&) { return 0.0f; }

namespace {
// F2 of the nuclear kernel that the kernel table holds, so that a kernel a test binds in the
// table reaches the rows too.
float table_nuclear_kernel(const Kernel_Call& c) {
  float f2 = 0.0f;
  kernel_table().Sfac_Nuclear(c, f2, {});
  return f2;
}

Reflection_Services built_in_services() {
  Reflection_Services s;
  s.Irf_Reflection_Widths = Irf_Reflection_Widths;
  s.Irf_Lookup_Reflection = Irf_Lookup_Reflection;
  s.STRAIN = [](int32_t p, int32_t i, const murv::Vec3f& v, int32_t ph, float rd2, int32_t) {
    float S = 0.0f;
    STRAIN(p, i, v[0], v[1], v[2], ph, S, rd2, Phase_Metric(ph, p));
    return S;
  };
  s.Aniso_Size_Broadening = [](int32_t p, int32_t i, int32_t w, const murv::Vec3f& v, int32_t ph, float rd2) {
    float Z = 0.0f;
    Aniso_Size_Broadening(p, i, w, v[0], v[1], v[2], ph, Z, rd2, Phase_Metric(ph, p));
    return Z;
  };
  s.Hkl_Peak_Shift = [](int32_t p, int32_t i, int32_t w, const murv::Vec3f& v, int32_t ph, float x, float rd2) {
    float sh = 0.0f;
    Hkl_Peak_Shift(p, i, w, v[0], v[1], v[2], ph, x, sh, rd2, Phase_Metric(ph, p));
    return sh;
  };
  s.Pv_Fwhm_Eta = Tch_Fwhm_Eta;
  s.Sfac_Nuclear = table_nuclear_kernel;
  s.Points = [](int32_t p) { return Pattern_Points{data().NPTS(p), data().CONST_STEP(p) != 0}; };
  s.Cycle_Number = [] { return cycle().Icyc; };
  return s;
}

Reflection_Services& the_services() {
  static Reflection_Services s = built_in_services();
  return s;
}

const fio::Registered_State registration{"kv::reflection_services", fio::State_Scope::Program,
                                         [] { the_services() = built_in_services(); }};
}  // namespace

Reflection_Services& reflection_services() { return the_services(); }

void reset_reflection_services() { reflection_services() = built_in_services(); }

void Stop_Run(std::string_view box) {
  Stop_Warning_Box(box, 1);
  throw fio::ProgramStop(std::string(box), 1);  // not reached: the box stops the run
}

}  // namespace kv
