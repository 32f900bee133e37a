// The form-factor cache of a searched phase and the nuclear kernels without derivatives that
// read it, which the searches and the simulation of integrated intensities call. Single
// precision throughout, as the searches compare costs bit for bit.
#pragma once

#include <cstdint>

#include "refinement/state/kv_sfac.h"
#include "runtime/array.h"

namespace kv {

// ---- form-factor cache and kernels without derivatives ----------------------------------------

// The entry of the cache (first two columns of VAR) of atom i (1..Nat) at reflection Iref.
inline int32_t cache_entry(int32_t Nat, int32_t refl_high, int32_t Iref, int32_t i) {
  return Nat * (refl_high - Iref) + i;
}
// Fills the cache of phase Iph in pattern Ipat for the reflections refl_high down to
// refl_low (nuclear, X-ray or electron factors in column 1, magnetic ones in column 2) and the
// extinction correction of each reflection; Gst is the reciprocal metric tensor. More entries
// than MaxPOINT stop the program.
void Check_Natm_Nref(int32_t Ipat, int32_t Iph, int32_t Iat0, int32_t refl_high, int32_t refl_low,
                     const fio::Mat3f& Gst);
// m |F|^2 of reflection Iref of phase Iph from the cache, without derivatives; writes ASFA and
// BSFA unless Irf is 3 or -4, when their stored parts are added instead.
void Sfac_Nuclear_SA(const KernelCall& call, int32_t refl_high, float& F2);
// The same with the atoms displaced by the phase's symmetry-mode amplitudes (job +-6); the
// positions are built when Mode_Pos_Ready of the phase is clear.
void Sfac_Modes_SA(const KernelCall& call, int32_t refl_high, float& F2);

}  // namespace kv
