// Pieces of the cycle module shared by its source files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_limits.h"
#include "runtime/state_registry.h"

namespace kv {

// The derivative classes of the refined parameters of each phase in each pattern, as a
// profile path's point routine distributes them: one table per phase and pattern, indexed by
// parameter number, built on first use in a cycle and built again when the cycle or the count
// of refined parameters changes. fill(mark) calls mark(number, class) in the path's order;
// the first class given to a number stays, and numbers never marked keep `other`.
struct ClassTables {
  int32_t cycle = -1, npar = -1;
  std::vector<std::vector<uint8_t>> cls;  // (ph - 1) + NPHT (p - 1)

  template <class Fill>
  const std::vector<uint8_t>& get(int32_t ph, int32_t p, uint8_t other, Fill&& fill) {
    const int32_t n = codes().Refined_Count;
    if (cycle != kv::cycle().Icyc || npar != n) {
      cls.assign(std::size_t(NPHT * NPATT), {});
      cycle = kv::cycle().Icyc;
      npar = n;
    }
    std::vector<uint8_t>& t = cls[std::size_t((ph - 1) + NPHT * (p - 1))];
    if (!t.empty()) return t;
    t.assign(std::size_t(n + 1), other);
    std::vector<bool> set(std::size_t(n + 1), false);
    auto mark = [&](int32_t number, uint8_t k) {
      if (number <= 0 || number > n || set[std::size_t(number)]) return;
      set[std::size_t(number)] = true;
      t[std::size_t(number)] = k;
    };
    fill(mark);
    return t;
  }
};

// A run's cache of a profile path's point routine: the class tables of its phases and the
// terms per ring slot (what E0 or a reflection's d-spacing moves), the slots made for
// MaxOVERL + 1 on first use.
template <class SlotTerms>
struct ProfileCache {
  ClassTables classes;
  std::vector<SlotTerms> slots;
  void reset() { reset_record(*this); }
  SlotTerms& slot(int32_t s) {
    if (int32_t(slots.size()) < dims().MaxOVERL + 1) slots.assign(std::size_t(dims().MaxOVERL + 1), {});
    return slots[std::size_t(s)];
  }
};

// The one cache of the profile path whose slot terms are SlotTerms, emptied with the run's
// state under `name`: a static object of the path's source file.
template <class SlotTerms>
struct RunProfileCache {
  explicit RunProfileCache(const char* name) : registration(name, fio::State_Scope::Run, [] { get().reset(); }) {}
  static ProfileCache<SlotTerms>& get() {
    static ProfileCache<SlotTerms> c;
    return c;
  }
  fio::Registered_State registration;
};

// Keeps the intensity factor REFS(k, 3) of reflection k of pattern p at the geometric factor
// lp_now of its current position. The row is made with the factor of the starting cell and
// zero; at its first computation in a later pass of the cycle driver, REFS(k, 3) is scaled by
// lp_now over the factor it last held, so the refined intensities do not depend on where the
// cell started. Within a pass the factor stays put (the stored derivatives move the peak only);
// the first visit of a row, and of a row made afresh, only records the factor.
void track_intensity_factor(int32_t k, int32_t p, float lp_now);
// Starts a pass of the cycle driver over the patterns (every cycle).
void new_intensity_factor_pass();

// Q of the Debye-like background terms at x by the pattern's scattering variable.
float debye_q(float x, int32_t p);
// sin(z)/z, 1 at z = 0.
float sinc(float z);
// The background model's value at x (every model but the interpolation).
float background_value(float x, int32_t p);
// The background is an interpolation between points of which some are refined.
bool interpolated_refined(int32_t p);
// BK += the extra background profiles of the pattern (MORE 2 or 3).
void add_background_profiles(int32_t p);
// The derivatives of the background parameters at point i added to DERIV.
void background_derivatives(int32_t i, int32_t p, float x);
// Per point of the pattern (index i - 1): inside an excluded region.
std::vector<bool> excluded_points(int32_t p, int32_t npts);
// Point number of x: trunc((x - Thmin)/Step + 1.5) on a constant step, else by bisection.
int32_t point_number(float x, int32_t p, int32_t npts);
// NPAR div NPATT, the parameters counted against each pattern.
int32_t params_per_pattern();

}  // namespace kv
