// The atom-coordinates file of a phase for the graphic Fourier-map program: job code + phase
// + ".atm" with the cell, the group and every atom position the group generates in the cell
// (in the multiple cell of the phase's transformation when |Jdi| is 2).
#pragma once

#include <cstdint>
#include <ostream>

namespace kv {

// Phase p, whose atoms follow the `before` atoms of the earlier phases. The stream form
// returns false, writing nothing, for the phases it does not write: magnetic phases
// (|Jbt| 1, 5, 10, or 15 with Jdi not 2), modulated ones (|Jbt| 15) and Jdi -1 (atoms with
// moments); the run form then shows a message and writes no file. A failed open is reported
// with the file name and the run goes on.
bool Write_Atom_Coordinates(std::ostream& out, int32_t p, int32_t before);
void Write_Atom_Coordinates(int32_t p, int32_t before);

}  // namespace kv
