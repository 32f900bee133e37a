// The reflection-list state of a run and the row arithmetic of the per-reflection arrays.
#include "refinement/state/kv_reflections.h"

#include <algorithm>

#include "refinement/state/kv_model.h"
#include "runtime/registered_record.h"

namespace kv {

const fio::Registered_Record<ReflectionState> reflections_record{"kv::reflections", fio::State_Scope::Run};

ReflectionState& reflections() { return reflections_record(); }

int32_t rows_before_phase(int32_t ph, int32_t p) {
  int32_t n = 0;
  for (int32_t k = 1; k < ph && k <= NPHT; ++k) n += NREF(k, p);
  return n;
}

int32_t rows_of_pattern(int32_t p) {
  const int32_t nph = std::clamp(runc().Nph, 1, NPHT);
  return rows_before_phase(nph + 1, p);
}

int32_t integrated_row(int32_t g) { return std::max(dims().MaxREFLX - g, 0) + 1; }

int32_t companion_row(int32_t S, int32_t c) { return dims().MaxREFLX - S - c; }

}  // namespace kv
