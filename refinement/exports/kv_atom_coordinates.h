// The atom-coordinates file of a phase for the graphic Fourier-map program: job code + phase
// + ".atm" with the cell, the group and every atom position the group generates in the cell
// (in the multiple cell of the phase's transformation when |Jdi| is 2).
#pragma once

#include <cstdint>
#include <ostream>

namespace kv {

// Phase p, whose atoms follow the `before` atoms of the earlier phases. Magnetic phases
// (|Jbt| 1, 5, 10, or 15 with Jdi not 2) start with their propagation vectors and carry each
// atom's moment; modulated ones (|Jbt| 15) give the supercell and the displaced positions;
// Jdi -1 writes ATOM and MK_P records. The operators of a centrosymmetric magnetic phase are
// completed by their negatives in the writer's own list: the phase's group stays as read.
// The stream form returns true. A failed open is reported with the file name and the run goes on.
bool Write_Atom_Coordinates(std::ostream& out, int32_t p, int32_t before);
void Write_Atom_Coordinates(int32_t p, int32_t before);

}  // namespace kv
