// The phase readers bound into the control-file reader's phase loop: name, commands, header
// and symmetry; the atom lines; the per-pattern lines; the restraints.
#include "refinement/control_file/kv_atom_lines.h"
#include "refinement/control_file/kv_pcr_reader.h"
#include "refinement/control_file/kv_phase_reader.h"

namespace kv {

void bind_phase_readers(PcrPhaseReaders& r) {
  r.Read_Phase_Commands = [](int32_t phase) { Read_Phase_Commands(phase); };
  r.Read_Atom_Lines = [](int32_t phase, int32_t& atom_count) {
    int32_t k = phase;
    Read_Atom_Lines(k, atom_count);
  };
  r.Read_Phase_Lines = Read_Phase_Lines;
  r.Read_Phase_Restraints = Read_Phase_Restraints;
}

}  // namespace kv
