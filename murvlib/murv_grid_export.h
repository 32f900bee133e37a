// Exports for outside viewers: a grid of values over a cell as a VTK XML structured-grid
// file (.vts, raw little-endian appended data), and the atoms of a unit cell as a PDB file.
// Both files are written whole (an old file is replaced only once the new one is complete);
// a failure comes back in the status, naming the file.
#pragma once

#include <string_view>

#include "murvlib/murv_atoms.h"
#include "murvlib/murv_crystal_metrics.h"
#include "runtime/array.h"
#include "runtime/status.h"

namespace murv {

struct Space_Group;

// filename + ".vts": the points (Cartesian, angstrom) of the grid over the fractional limits,
// point i, j, k at (i-1)(max-min)/n + min along each axis, and the values named "density".
fio::Status Write_Grid_VTS(const fio::Array<float, 3>& grid, const Crystal_Cell& cell, float x_min, float x_max,
                           float y_min, float y_max, float z_min, float z_max, std::string_view filename);

// filename + ".pdb": TITLE, CRYST1, ORIGX1-3, SCALE1-3 and one ATOM record for each distinct
// position of every atom in the unit cell.
fio::Status Write_Atoms_PDB(const Crystal_Cell& cell, const Space_Group& space_group, const Atom_Site_List& atoms,
                            std::string_view filename);

}  // namespace murv
