// The stages of the phase loop that the phase set-up provides, bound into the set-up's table.
#include "refinement/setup/kv_conditions.h"
#include "refinement/setup/kv_phase_setup.h"

namespace kv {

void bind_phase_setup_stages() {
  Setup_Stages& s = setup_stages();
  s.Phase_Header = Write_Phase_Header;
  s.Phase_Data = Write_Phase_Data;
  s.Phase_Atoms = Write_Atom_Tables;
  s.Multiple_Cell_Matrix = Write_Multiple_Cell_Matrix;
  s.Phase_Composition = Write_Phase_Composition;
}

}  // namespace kv
