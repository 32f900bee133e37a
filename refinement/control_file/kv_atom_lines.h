// Atom lines of the control file, read and written: the choice of form by the phase's job
// (nuclear, ordinary magnetic, mixed, multi-vector, rigid-body and Z-matrix), the form-factor,
// multipolar and SASH lines, the symmetry-mode block and the multiple-cell transformation,
// with the readers' plausibility warnings and the label tests of the rigid-body classes.
#pragma once

#include <cstdint>
#include <string_view>

#include "refinement/codes/kv_codewords.h"

namespace kv {

class PcrOutput;

// Reads the atom lines of a phase from the control file (nuclear, magnetic, rigid-body forms
// by |Jbt|), then its symmetry modes when |Jbt| is 6, then its multiple-cell lines when |Jdi|
// is 2. On failure returns at once with findfmt_error_code set and its message lines.
void Read_Atom_Lines(int32_t& phase, int32_t& atom_count);

// Writes what Read_Atom_Lines reads for the phase: the atoms (with their comment lines when
// the phase has atoms), the modes block and the multiple-cell lines. Phases the reader is not
// called for (|Jbt| 3, |Jbt| 2 without atoms) get nothing. The model is not changed: signs,
// layer factors and angle units apply to the written copy, codes come through code_word.
void write_atom_lines(PcrOutput& out, int32_t phase);

// True when no character of the text up to its last non-blank one is a digit 1 to 9.
bool Species_Has_No_Digit(std::string_view text);
// True when the number starting at the second character (or, when that is not a digit 1 to 9,
// at the third) reads in free format as exactly 1.
bool Species_Index_Is_One(std::string_view text);

// Rigid-body classes of an atom by its label.
enum class RigidClass { Group_Start, Continuation, Free };
RigidClass rigid_class(std::string_view label);

}  // namespace kv
