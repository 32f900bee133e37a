// Shared pieces of the molecule conversions: the common frame of a conversion (emptied output,
// checks, working copy, delivery) and the reordering of a molecule's atoms.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "murvlib/murv_molecules.h"

namespace murv::molecules_detail {

// "Error in <operation>: <reason>" into err_molec; returns false for use in checks.
bool fail(std::string_view operation, std::string_view reason);

// The messages of a conversion's two input checks.
struct Frame_Checks {
  std::string_view operation;
  std::string_view from;         // coordinate letter the conversion takes
  std::string_view wrong_type;   // reason for another letter
  std::string_view no_atoms;     // reason for atom_count below 1
};

// Runs one conversion in the common frame: a given output is emptied first; the letter and the
// atom count are checked (and the per-atom arrays against the count); work converts a working
// copy and returns false after setting err_molec; on success the copy is delivered into the
// output, or over the molecule without one.
void run_conversion(Molecule_Record& molecule, Molecule_Record* new_molecule, const Frame_Checks& checks,
                    const std::function<bool(Molecule_Record&)>& work);

// The atoms of the molecule in a new order: place k receives the atom that stood at
// order[k - 1] (1-based numbers), every per-atom array moved together. The connectivity moves
// with its atoms unchanged.
void permute_atoms(Molecule_Record& molecule, const std::vector<int32_t>& order);

// The orientation matrix of a molecule: the stored one when it belongs to the angles, else
// built from them and stored with the flag.
fio::Mat3f orientation_matrix(Molecule_Record& molecule);

}  // namespace murv::molecules_detail
