// What the atom-table sources of the set-up share: the atom values and codewords by slot, the
// site multiplicity and occupation of an atom, and the test on its scattering type.
#pragma once

#include <cstdint>
#include <string_view>

#include "murvlib/murv_math_3d.h"

namespace kv::setup_detail {

// Value and codeword of slot k of atom a (run-wide number).
float xl(int32_t a, int32_t k);
float xc(int32_t a, int32_t k);
// The fractional position of atom a of phase ph: a layered phase holds its layer coordinate in
// angstroms until the composition turns it into a fraction of the cell edge, so the site's
// symmetry is found from that fraction.
murv::Vec3f site_position(int32_t ph, int32_t a);
// Mult of atom a (the i-th of phase ph) in the phase's group, and its Site_Occ_Factor.
void set_site_multiplicity(int32_t ph, int32_t a, int32_t i);
// The atom's scattering type begins with key.
bool type_starts(int32_t a, std::string_view key);

}  // namespace kv::setup_detail
