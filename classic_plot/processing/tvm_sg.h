// The space-group window: the group of the control file or of the typed dialogue, its
// description in sg.out.
#pragma once

#include <string>

namespace tvm {

// "PCR...": the group of the control file; anything else: the typed dialogue.
void get_spg_info(const std::string& mode);

}  // namespace tvm
