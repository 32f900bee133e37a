// The update step of one refinable quantity, the parameter limits it applies, and the
// warning that names the parameters stopped at a limit.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "refinement/listings/kv_listing_detail.h"
#include "refinement/listings/kv_listing_state.h"
#include "refinement/listings/kv_results.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"

namespace kv {

using namespace listing_detail;

namespace {
constexpr float Sigma_Cap = 0.999999f;
}  // namespace

bool update_quantity(float& value, int32_t p, float m, float R, int32_t k, bool cap, float guard) {
  ListingState& ls = listing();
  return update_quantity_into(value, p, m, R, ls.Cur_Shift(k), ls.Cur_Sigma(k), cap, guard);
}

// Returns true only when the guard dropped the step. The step is R * m * VX(p), so quantities
// sharing parameter p move in proportion to their multipliers.
bool update_quantity_into(float& value, int32_t p, float m, float R, float& shift_out, float& sigma_out, bool cap,
                          float guard) {
  if (p == 0) {
    shift_out = 0.0f;
    sigma_out = 0.0f;
    return false;
  }
  ListingState& ls = listing();
  Refinement_Arrays& a = arrays();
  float sigma = std::fabs(m * std::sqrt(std::fabs(a.RJAC(p, p))));
  float shift = R * m * a.VX(p);
  bool guarded = false;
  // An oversized step is dropped whole, not shortened: with guard 0.1 a shift of 0.3 becomes 0. A
  // guard of zero or less turns the test off.
  if (guard > 0.0f && std::fabs(shift) > guard) {
    shift = 0.0f;
    sigma = 0.0f;
    guarded = true;
  }
  sigma_out = sigma;
  shift_out = shift;
  if (runc().Nre != 0 && p <= codes().Refined_Count)
    Apply_Limited_Shift(value, shift, m, p, ls.Limit_Count);
  else
    value += shift;
  // The first quantity with a positive multiplier stores the parameter's value, sigma and shift;
  // later ones leave them alone.
  if (!ls.Par_Stored(p) && m > 0.0f) {
    ls.Par_Stored(p) = 1;
    a.VALX(p) = value;
    a.SVALX(p) = sigma;
    a.DVX(p) = shift;
  }
  // Caps only the reported sigma: 3.2 becomes 0.999999 there, while SVALX keeps 3.2.
  if (cap && sigma >= 1.0f) sigma_out = Sigma_Cap;
  return guarded;
}

// The first quantity to reach a limited parameter tests the limits, sets IANA and leaves its step
// in SHF; later ones add SHF times their own multiplier without a test.
void Apply_Limited_Shift(float& value, float d, float m, int32_t p, int32_t& count) {
  Refinement_Arrays& a = arrays();
  if (a.NUMPAR(p) == 0) {
    value += d;
    return;
  }
  if (a.IANA(p) == 1) {
    value += a.SHF(p) * m;
    return;
  }
  const float t = value + d;
  a.IANA(p) = 1;
  if (t < a.VLIM1(p)) {
    a.SHF(p) = a.VLIM1(p) - value;
    value = a.VLIM1(p);
    // The sign records which limit stopped the parameter, minus for the lower one;
    // Check_Param_Limits reads it back to choose VLIM1 or VLIM2.
    a.JPOUT(++count) = -p;
  } else if (t > a.VLIM2(p)) {
    a.SHF(p) = a.VLIM2(p) - value;
    value = a.VLIM2(p);
    a.JPOUT(++count) = p;
  } else {
    value = t;
    a.SHF(p) = d;
  }
}

void Check_Param_Limits(bool final, int32_t count, int32_t np) {
  Refinement_Arrays& a = arrays();
  const char* title = " => WARNING!! the following parameters have gone out of limits!";
  out("(/,a,/)", title);
  if (final) sum("(/,a,/)", title);
  // Lists no more entries than np, even if count is larger.
  const int32_t n = std::min(count, np);
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t k = std::abs(a.JPOUT(i));
    const float v = a.JPOUT(i) < 0 ? a.VLIM1(k) : a.VLIM2(k);
    if (final) sum("(a,i3,a,f10.4)", "  -> Parameter no.: ", k, " Fixed to: ", v);
    out("(a,i3,a,f10.4)", "  -> Parameter no.: ", k, " Fixed to: ", v);
  }
  out("(a)", " ");
  if (final) sum("(a)", " ");
}

}  // namespace kv
