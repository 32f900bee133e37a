// The walks over the refinable codes of the job that the editor's code routines share.
#pragma once

#include <algorithm>

#include "editor/kedlo_codes.h"

#include "refinement/names/kv_param_names.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"

namespace kedlo {

namespace walk_detail {
inline int32_t patterns() { return std::clamp(kv::dims().npatt, 0, kv::NPATT); }
inline int32_t phases() { return std::clamp(kv::runc().Nph, 0, kv::NPHT); }
inline int32_t atoms(int32_t k) { return std::max(kv::ph(k).Nat, 0); }
inline int32_t vectors(int32_t k) { return std::clamp(kv::ph(k).Nvk, 0, kv::N_EQ); }
}  // namespace walk_detail

// fn(code, key) for every code of a family in its scan order: gl pattern by pattern and slot
// by slot; xl phase by phase, atom by atom (atoms numbered through the phases), slot 1..64;
// pa pattern, phase, slot 1..800; nv phase, vector, component.
template <class F>
void for_each_family_code(Family f, F&& fn) {
  using namespace walk_detail;
  kv::Param_State& p = kv::params();
  switch (f) {
    case Family::Global:
      for (int32_t n = 1; n <= patterns(); ++n)
        for (int32_t s = 1; s <= kv::NGL; ++s) {
          kv::ParameterNameKey key{kv::Name_Global, s, 0, 0, 0, n};
          fn(p.Global_Codes(s, n), key);
        }
      break;
    case Family::Atom: {
      int32_t a = 0;
      for (int32_t k = 1; k <= phases(); ++k)
        for (int32_t i = 1; i <= atoms(k) && a < kv::NATS; ++i) {
          ++a;
          for (int32_t s = 1; s <= kv::NAT_P; ++s) {
            kv::ParameterNameKey key{kv::Name_Atom, s, a, 0, k, 0};
            fn(p.Atom_Codes(a, s), key);
          }
        }
      break;
    }
    case Family::Phase:
      for (int32_t n = 1; n <= patterns(); ++n)
        for (int32_t k = 1; k <= phases(); ++k)
          for (int32_t s = 1; s <= kv::MPAR; ++s) {
            kv::ParameterNameKey key{kv::Name_Phase, s, 0, 0, k, n};
            fn(p.Phase_Codes(k, s, n), key);
          }
      break;
    case Family::Vector:
      for (int32_t k = 1; k <= phases(); ++k)
        for (int32_t v = 1; v <= vectors(k); ++v)
          for (int32_t j = 1; j <= 3; ++j) {
            kv::ParameterNameKey key{kv::Name_Vector, j, 0, v, k, 0};
            fn(p.Kvec_Codes(k, v, j), key);
          }
      break;
  }
}

// fn(code) for every refinable code of the job, in no particular order.
template <class F>
void for_each_job_code(F&& fn) {
  using namespace walk_detail;
  kv::Param_State& p = kv::params();
  int32_t a = 0;
  for (int32_t k = 1; k <= phases(); ++k) {
    for (int32_t i = 1; i <= atoms(k) && a < kv::NATS; ++i) {
      ++a;
      for (int32_t s = 1; s <= kv::NAT_P; ++s) fn(p.Atom_Codes(a, s));
    }
    for (int32_t v = 1; v <= vectors(k); ++v)
      for (int32_t j = 1; j <= 3; ++j) fn(p.Kvec_Codes(k, v, j));
  }
  for (int32_t n = 1; n <= patterns(); ++n) {
    for (int32_t k = 1; k <= phases(); ++k)
      for (int32_t s = 1; s <= kv::MPAR; ++s) fn(p.Phase_Codes(k, s, n));
    for (int32_t s = 1; s <= kv::NGL; ++s) fn(p.Global_Codes(s, n));
  }
}

}  // namespace kedlo
