// Shared set-up of the tests of the Laue intensity least squares and statistics: a Laue pattern
// whose phases' blocks are filled row by row, Laue tables of the test's own generated
// reflections, and a stand-in structure-factor kernel F2 = F0 exp(-2 B s^2) with its B
// derivative, F0 looked up by (phase, reflection number).
#pragma once

#include <cmath>
#include <map>
#include <utility>

#include "refinement/integrated/kv_laue.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_params.h"
#include "refinement/tests/kv_laue_support.h"

namespace kv_test {

// The stand-in kernel's data: F0 by (phase, reflection) and the refined B (number, multiplier).
struct StandInKernel {
  std::map<std::pair<int32_t, int32_t>, float> F0;
  float B = 0.0f;
  int32_t B_Number = 0;
  float B_Mult = 1.0f;
  int32_t calls = 0;
};
inline StandInKernel& stand_in() {
  static StandInKernel k;
  return k;
}
inline void stand_in_kernel(const kv::KernelCall& call, float& F2, const kv::SfacOptions&) {
  const int32_t Iref = call.row, Iph = call.phase;
  const float Stl2 = call.s2;
  StandInKernel& k = stand_in();
  ++k.calls;
  const auto it = k.F0.find({Iph, Iref});
  const float F0 = it == k.F0.end() ? 0.0f : it->second;
  F2 = F0 * std::exp(-2.0f * k.B * Stl2);
  if (k.B_Number > 0) kv::arrays().DERIV(k.B_Number) += k.B_Mult * (-2.0f * Stl2 * F2);
}

class LaueLsqTest : public LaueTest {
 protected:
  void SetUp() override {
    LaueTest::SetUp();
    stand_in() = StandInKernel{};
    kv::kernel_table().Sfac_Nuclear = &stand_in_kernel;
    kv::pat(1).W_PAT = 1.0f;
    for (int32_t k = 1; k <= kv::NPHT; ++k) kv::php(k, 1).Rmua = 1.0f;
  }
  // Phase k with ngen generated reflections in table column k (all unused, F2 0).
  static void laue_table(int32_t nph, int32_t ngen) {
    kv::Integrated_State& s = kv::integrated();
    s.LAUE_NPH = nph;
    s.LAUE_HKL.allocate_extents({3, ngen, nph});
    s.LAUE_STL.allocate_extents({ngen, nph});
    s.LAUE_IVK.allocate_extents({ngen, nph});
    s.LAUE_USED.allocate_extents({ngen, nph});
    s.LAUE_F2.allocate_extents({ngen, nph});
    s.LAUE_F2MAG.allocate_extents({ngen, nph});
    for (int32_t k = 1; k <= nph; ++k) s.LAUE_COLUMN(k) = k;
  }
  // Row of file position j (1 = first) in phase k's block of pattern p.
  static int32_t block_row(int32_t k, int32_t j, int32_t p = 1) {
    int32_t sum = 0;
    for (int32_t m = 1; m <= k; ++m) sum += kv::NREF_Int(m, p);
    return kv::dims().MaxREFLX - sum + kv::NREF_Int(k, p) - (j - 1);
  }
  static void clear_normal_equations() {
    A().VX.fill(0.0f);
    A().RJAC.fill(0.0f);
  }
};

}  // namespace kv_test
