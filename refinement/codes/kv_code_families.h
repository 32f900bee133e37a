// Detail of the codeword modules: the walk over every code slot of the five families in the
// numbering order, and the helpers the decoding, numbering and constraint routines share.
#pragma once

#include <cstdint>

#include "refinement/codes/kv_codewords.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"

namespace kv {

// findfmt_error_code 100 with its two lines for a code beyond MaxPARAM.
void report_code_error(float code);
// The phase's magnetic-domain set, or null when it has none.
Magnetic_Domain_Set* domain_set(int32_t phase);
// Atoms of the phases before `phase` (atom i of the phase is at offset + i).
int32_t atom_offset(int32_t phase);
// Number_Bare_Codes; false (with the code error) when a number above MaxPARAM would be needed.
bool number_bare_codes(int32_t h);

// Calls f(code, value, number) for every slot of the families in the numbering order: the
// global slots of patterns 1..npatt; then per phase its phase slots (patterns 1..npatt), its
// Nvk vectors (x, y, z), both population rows of its domains, its atoms (slots 1..64).
template <class F>
void for_each_code_slot(F&& f) {
  Param_State& p = params();
  const int32_t np = dims().npatt, nph = runc().Nph;
  for (int32_t n = 1; n <= np; ++n)
    for (int32_t s = 1; s <= NGL; ++s) f(p.Global_Codes(s, n), p.Global_Values(s, n), p.Global_Numbers(s, n));
  int32_t offset = 0;
  for (int32_t k = 1; k <= nph; ++k) {
    for (int32_t n = 1; n <= np; ++n)
      for (int32_t s = 1; s <= MPAR; ++s)
        f(p.Phase_Codes(k, s, n), p.Phase_Values(k, s, n), p.Phase_Numbers(k, s, n));
    for (int32_t v = 1; v <= ph(k).Nvk && v <= N_EQ; ++v)
      for (int32_t j = 1; j <= 3; ++j) f(p.Kvec_Codes(k, v, j), p.Kvec_Values(k, v, j), p.Kvec_Numbers(k, v, j));
    if (Magnetic_Domain_Set* d = domain_set(k))
      for (int32_t m = 1; m <= d->Num_Dom && m <= N_DOMAINS; ++m)
        for (int32_t j = 1; j <= 2; ++j) f(d->Dom_Code(j, m), d->Dom_Pop(j, m), d->Dom_Par(j, m));
    for (int32_t a = offset + 1; a <= offset + ph(k).Nat; ++a)
      for (int32_t s = 1; s <= NAT_P; ++s) f(p.Atom_Codes(a, s), p.Atom_Values(a, s), p.Atom_Numbers(a, s));
    offset += ph(k).Nat;
  }
}

}  // namespace kv
