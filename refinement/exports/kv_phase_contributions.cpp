// The phase-contribution file: one phase's calculated profile at every point of a pattern.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "refinement/cycle/kv_cycles.h"
#include "refinement/cycle/kv_profiles.h"
#include "refinement/exports/kv_contribution_files.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_param_values.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"
#include "runtime/numeric.h"

namespace kv {

namespace {

constexpr float Deg = 57.29578f;

// What reflection r adds at x, by the path of the pattern's x variable.
float reflection_term(int32_t r, int32_t n, float x) {
  switch (pat(n).Uni) {
    case 1: return tof_peak_contribution(r, n, x).value;
    case 2: return ed_peak_contribution(r, n, x).value;
    default: return cw_peak_contribution(r, n, x, true).value;
  }
}

// The x of a point as the variable-step lines give it: without the zero and, for 2theta, the
// systematic shifts (SyCos as cos theta, or cos 2theta in the displacement geometry; SySin
// as sin 2theta, as the peak positions take it).
float corrected_x(int32_t n, float x) {
  const float zero = gv(GS_Zero, n);
  if (pat(n).Uni != 0) return x - zero;
  const float c = pat(n).Cos2T_Flag ? std::cos(x / Deg) : std::cos(x / (2.0f * Deg));
  return x - (zero + gv(GS_SyCos, n) * c + gv(GS_SySin, n) * std::sin(x / Deg));
}

// nint held inside the 32-bit range: a value beyond it fills its I8 field with asterisks
// either way.
int32_t rounded(float v) {
  constexpr float lim = 2.0e9f;
  return fio::nint(std::clamp(v, -lim, lim));
}

}  // namespace

std::vector<float> phase_contribution_values(int32_t n, int32_t ph) {
  const Refinement_Arrays& a = arrays();
  const int32_t npts = data().NPTS(n);
  const int32_t R = dims().MaxREFLX;
  std::vector<float> w(std::size_t(std::max(npts, 0)), 0.0f);
  for (int32_t k = 1; k <= npts; ++k) {
    const int32_t kr = a.KR(k, n);
    const int32_t first = kr % R, last = (kr / R) % R;
    float c = 0.0f;
    if (kr != R && first != 0 && last != 0 && last >= first) {
      const float x = a.TXV(k, n);
      for (int32_t r = first; r <= last; ++r)
        if (irefs_phase(a.IREFS(r, n)) == ph) c += reflection_term(r, n, x);
    }
    w[std::size_t(k - 1)] = pat(n).Ipr == 2 ? c : Background_At_Point(k, n) + c;
  }
  return w;
}

void Write_Phase_Contributions(std::ostream& out, int32_t n, int32_t ph) {
  const Pattern_Controls& c = pat(n);
  const std::string name(kv::ph(ph).Phase_Name.view().substr(0, 30));
  const std::vector<float> w = phase_contribution_values(n, ph);
  if (data().CONST_STEP(n) == 1) {
    const float zero = gv(GS_Zero, n);
    fio::write(out, "(f10.4,f10.6,f10.4,a,i3,1x,a30)", c.Thmin - zero, c.Step, c.Thmax - zero, "   ! Phase No: ", ph,
               name);
    fio::OutItems items;
    for (float v : w) fio::add_item(items, rounded(v));
    if (!w.empty()) fio::write_items(out, fio::format("(10i8)"), items);
    return;
  }
  fio::write(out, "(a,i3,1x,a30)", "! Phase No: ", ph, name);
  const Refinement_Arrays& a = arrays();
  for (std::size_t k = 0; k < w.size(); ++k)
    fio::write(out, "(f14.6,f14.4)", corrected_x(n, a.TXV(int32_t(k + 1), n)), w[k]);
}

void Write_Phase_Contributions(int32_t n, int32_t ph) {
  Open_Run_File(Sub_Kind, n, ph);
  fio::Unit* u = run_unit(Sub_Unit);
  if (Run_Failed() || u == nullptr) {
    Stop_Warning_Box(Run_Message(), 1);
    return;
  }
  Write_Message_Value(" Contribution to Yi for phase: ", ph, 0.0f, 1);
  Write_Phase_Contributions(u->out(), n, ph);
  front().Units.close(Sub_Unit);
}

}  // namespace kv
