// Pieces shared by the time-of-flight and energy-dispersive paths: the indices of a reflection,
// the stored-derivative helpers (DERIV carries the multiplier of each parameter while the codes
// are decoded), the special-reflection rows of a phase and the per-point distribution of a
// reflection's stored derivatives by parameter class.
#pragma once

#include <cstdint>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"

namespace kv {

// The real indices of reflection r of pattern p (a satellite's plus its propagation vector);
// ivk the vector's number (0 for a fundamental reflection).
murv::Vec3f reflection_indices(int32_t r, int32_t p, int32_t ph, int32_t& ivk);
// Propagation vectors of a phase whose components may be refined.
int32_t kvec_count(int32_t ph);

// DERIV(number of the parameter) += multiplier * value, for a refined parameter.
void add_phase_deriv(int32_t ph, int32_t row, int32_t p, float value);
void add_global_deriv(int32_t slot, int32_t p, float value);
void add_kvec_deriv(int32_t ph, int32_t ivk, int32_t component, float value);

// The three phase rows (dHG2 or dHG, dHL, shift) of each special reflection of a phase.
struct TofSpecialRows {
  int32_t base = 0;
};
std::vector<TofSpecialRows> special_rows(int32_t ph, int32_t p);

// DERIV(j) += g(class of j) c DERSTO(slot, j) over the refined parameters.
void distribute_derivatives(const std::vector<uint8_t>& classes, int32_t slot, float c, const float* g,
                            int32_t nclass);

}  // namespace kv
