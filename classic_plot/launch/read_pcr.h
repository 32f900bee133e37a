// The cell, wavelength and space group taken from a refinement control file for the
// reflection-position generation.
#pragma once

#include <string>

namespace tvm {

// keyword "CELL": the six numbers under the cell heading into unit_cell, which then goes to
// the generation's cell (also when the heading is missing); "WAVE": the first number under
// the "! lambda1" heading; "SPACE_GROUP": the symbol before "<--Space group symbol", built
// into the generation's group. The headings are found without regard to case. Any other
// keyword, or a file that cannot be read, changes nothing.
void read_pcr_file(const std::string& file, const std::string& keyword);

}  // namespace tvm
