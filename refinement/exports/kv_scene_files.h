// Structure files for other programs: the scene files of the 3-D viewer (with their magnetic
// block, for symmetry-mode structures and for magnetic domains), the CFL file with the
// distance and bond-valence files computed from it, and the structure-drawing input; with
// the moment and position helpers the structure writers share.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "murvlib/murv_math_3d.h"
#include "runtime/array.h"
#include "runtime/fstr.h"

namespace kv {

// ---- moment and position helpers ---------------------------------------------------------------
// Matrices are column-major (element (i, j) at i + 3(j - 1)); angles in degrees.

// A moment of modulus m, azimuth phi and polar angle theta in components along two axes at
// the angle gamma and a third normal to both.
void Spherical_To_Components(float m, float phi, float theta, float gamma, murv::Vec3f& out);
// The moment along unit vectors of the crystal axes: out_i = L_i (M X)_i, X the Cartesian
// moment; M the cell's Cartesian-to-fractional matrix, L the cell lengths.
void Spherical_To_Cartesian_Moment(float m, float phi, float theta, const fio::Mat3f& M, const murv::Vec3f& L,
                                   murv::Vec3f& out);
// out = M v + n t.
void Apply_Rot_Trans(const fio::Mat3f& M, const murv::Vec3f& v, murv::Vec3f& out, const murv::Vec3f& t, int32_t n);
// v = M^T (v - o).
void Transform_Difference(const fio::Mat3f& M, const murv::Vec3f& o, murv::Vec3f& v);
// The action of the operator on a moment (axial vector) with time reversal tr, in the "u,v,w"
// form of the MSYM records.
void Magnetic_Operator_Symbol(const fio::Mat3i& R, int32_t tr, fio::CharSpan text);

// ---- scene file of a phase -------------------------------------------------------------------

// Modes of Write_Studio_File: a nuclear phase, a magnetic phase in a file of its own, a
// nuclear-and-magnetic phase; a positive mode q appends the magnetic block to the file of
// phase q (any other negative value acts like q).
inline constexpr int32_t Scene_Nuclear = 0, Scene_Magnetic = -1, Scene_Nuclear_Magnetic = -10;
// Scene files of the end of run and of each cycle sit on unit 130 + phase.
inline constexpr int32_t Scene_Unit_First = 130;

// Writes the scene file of phase `phase` (offset: atoms of the phases before it) on an open
// stream, in the given mode. The stream is left open. This is the form the annealing search
// calls for "simann.kvs".
void Write_Studio_File(int32_t phase, int32_t offset, std::ostream& out, int32_t mode);
// The same on a unit of the run's unit table. A positive mode whose unit is not open (the
// receiving phase got no scene file) gives the phase a file of its own, job code + phase
// number + ".kvs" on unit 130 + phase, written in mode -1.
void Write_Studio_File(int32_t phase, int32_t offset, int32_t unit, int32_t mode);

// The scene file name of a phase: job code + phase number (one or two digits) + ".kvs".
std::string scene_file_name(int32_t phase);
// The key "magph" + phase number, blank-padded to seven characters below phase 10.
std::string scene_magnetic_key(int32_t phase);
// The mode of phase p as the end-of-run and per-cycle callers choose it: |Jbt| 1 or 5 gives
// the number q of the first earlier phase whose name holds the key (or -1), |Jbt| 10 gives
// -10, anything else 0.
int32_t scene_mode(int32_t phase);
// The scene files of every phase, as the end of run (end_of_run true: phases with Jvi 1 or 2
// get the drawing input, |Jbt| 2 or 3 nothing) and each cycle with Ls2 5 write them. Files
// are opened on units 130 + phase and left open; a magnetic phase whose receiving phase has
// no file open gets a file of its own.
void write_scene_files(bool end_of_run);
// Closes the scene units that write_scene_files left open.
void close_scene_files();

// ---- other structure exports -------------------------------------------------------------------

// The structures from the symmetry modes of phase `phase` (job +-6): listings, the CFL file
// job code + "_" + phase + ".cfl", per-mode or per-representation scene files; leaves the
// final positions in the atoms' values.
void Write_Mode_Structures(int32_t phase, int32_t nat);
// One scene file per magnetic domain of the phase: job code + "_ph" + phase + "_dom" + d + ".kvs".
void Write_Magdom_Studio_Files(int32_t phase);
// The CFL file of the phase, read back to give the distance file (.dis), with Rpa -1 the
// distance CIF, with Jdi 3 the restraints file, and with "BVS" the bond-valence sums.
void Write_Cfl_And_Distances(int32_t phase);
// The structure-drawing input job code + phase + ".sch" in the layout Jvi (1 or 2) asks for.
void Write_Drawing_Input(int32_t phase);

}  // namespace kv
