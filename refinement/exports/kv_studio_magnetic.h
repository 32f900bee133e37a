// The magnetic block of a scene file and the GENR records that replace the space-group
// record of a nuclear-and-magnetic phase given by symmetry lines.
#pragma once

#include <cstdint>
#include <ostream>

namespace kv::scene {

// From the separator and "{" to "}": lattice, propagation vectors, magnetic symmetry and the
// MATOM / SKP records of the phase's magnetic atoms, in the scene-file mode given.
void magnetic_block(std::ostream& out, int32_t phase, int32_t offset, int32_t mode);
// The GENR records of the stored symmetry lines, the inversion and the centring.
void genr_records(std::ostream& out, int32_t phase);

}  // namespace kv::scene
