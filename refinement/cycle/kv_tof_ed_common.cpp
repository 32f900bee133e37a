// Pieces shared by the time-of-flight and energy-dispersive paths.
#include <algorithm>
#include <cmath>

#include "refinement/cycle/kv_tof_ed_detail.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/state/kv_state.h"

namespace kv {

// Turns reflection and phase numbers into indices and table rows, and adds derivative
// contributions into the shared DERIV vector. The add functions look up the number a parameter has
// in the refinement, leave when it is zero or negative, and scale the value by the multiplier;
// distribute_derivatives adds a whole stored row in one pass instead. None of them clears DERIV,
// so contributions pile up from call to call.
murv::Vec3f reflection_indices(int32_t r, int32_t p, int32_t ph, int32_t& ivk) {
  const Refinement_Arrays& a = arrays();
  const std::array<int32_t, 3> hkl = irefs_hkl(a.IREFS(r, p));
  murv::Vec3f v{float(hkl[0]), float(hkl[1]), float(hkl[2])};
  ivk = a.IHKL(r, p);
  // A vector number outside the table is handed back as 0, and the indices then stay unshifted.
  if (ivk > 0 && params().Kvec_Values.allocated() && ivk <= params().Kvec_Values.ubound(2))
    for (int32_t i = 0; i < 3; ++i) v[std::size_t(i)] += params().Kvec_Values(ph, ivk, i + 1);
  else
    ivk = 0;
  return v;
}

int32_t kvec_count(int32_t ph) {
  const int32_t n = std::abs(kv::ph(ph).Nvk);
  return params().Kvec_Numbers.allocated() ? std::min(n, params().Kvec_Numbers.ubound(2)) : 0;
}

void add_phase_deriv(int32_t ph, int32_t row, int32_t p, float value) {
  const int32_t n = params().Phase_Numbers(ph, row, p);
  if (n <= 0) return;
  const float m = program().Codes_Decoded ? params().Phase_Codes(ph, row, p) : 1.0f;
  // Adding lets parameters that share a number sum: values 5 and 3 with multipliers 1 and -1 add 2
  // in total.
  arrays().DERIV(n) += m * value;
}

void add_global_deriv(int32_t slot, int32_t p, float value) {
  const int32_t n = params().Global_Numbers(slot, p);
  if (n <= 0) return;
  const float m = program().Codes_Decoded ? params().Global_Codes(slot, p) : 1.0f;
  arrays().DERIV(n) += m * value;
}

void add_kvec_deriv(int32_t ph, int32_t ivk, int32_t component, float value) {
  if (!params().Kvec_Numbers.allocated() || ivk > params().Kvec_Numbers.ubound(2)) return;
  const int32_t n = params().Kvec_Numbers(ph, ivk, component);
  if (n <= 0) return;
  const float m = program().Codes_Decoded ? params().Kvec_Codes(ph, ivk, component) : 1.0f;
  arrays().DERIV(n) += m * value;
}

std::vector<TofSpecialRows> special_rows(int32_t ph, int32_t p) {
  std::vector<TofSpecialRows> rows;
  int32_t before = 0;
  // Rows of earlier phases come first: with 3 special reflections before this phase, its first one
  // starts 9 rows after Last_Slot + 1.
  for (int32_t k = 1; k < ph; ++k) before += php(k, p).Nsp_Ref;
  for (int32_t j = 1; j <= php(ph, p).Nsp_Ref; ++j) {
    const int32_t base = 3 * (before + j - 1) + params().Last_Slot(ph) + 1;
    if (base + 2 > params().Phase_Numbers.ubound(2)) break;
    rows.push_back({base});
  }
  return rows;
}

void distribute_derivatives(const std::vector<uint8_t>& classes, int32_t slot, float c, const float* g,
                            int32_t nclass) {
  Refinement_Arrays& a = arrays();
  const int32_t npar = codes().Refined_Count;
  float gc[16];
  for (int32_t i = 0; i < nclass && i < 16; ++i) gc[i] = g[i] * c;
  float* deriv = &a.DERIV(1);
  const float* ds = &a.dersto(slot, 1);
  // Element 0 of classes is skipped because parameter numbers start at 1; cl[j], ds[j] and
  // deriv[j] then all belong to parameter j + 1.
  const uint8_t* cl = classes.data() + 1;
  for (int32_t j = 0; j < npar; ++j) {
    const float d = ds[j];
    if (d != 0.0f) deriv[j] += gc[cl[j]] * d;
  }
}

}  // namespace kv
