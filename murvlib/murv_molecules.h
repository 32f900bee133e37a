// Molecules: the molecule record and the molecular crystal, the MOLE/MOLEX block readers and
// the free-atom reader, internal coordinates and the orientation matrix, printouts, formulas
// and atom lists, the Z-matrix connectivity, and every conversion between Cartesian,
// fractional, spherical and Z-matrix coordinates with the fixing of a molecule's frame.
//
// Conventions of the module: single precision, angles in degrees, distances in angstroms,
// 3x3 matrices (i, j) row i column j. A conversion takes its molecule first, further inputs
// after it and an optional output record (New_Molecule: a pointer, null when absent) after
// those; a given output is emptied on entry, the work is done on a working copy, and the
// molecule is replaced by the result only when no output is given and the call succeeds. Failures set err_molec,
// which only the readers and Fix_Reference clear: callers clear it with Init_Err_Molec before
// a call whose outcome they test.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <iostream>
#include <optional>
#include <span>
#include <string_view>

#include "murvlib/murv_atoms.h"                      // Atom_Site, Atom_Site_List
#include "murvlib/murv_crystal_metrics.h"            // Crystal_Cell
#include "murvlib/murv_crystallographic_symmetry.h"  // Space_Group
#include "murvlib/murv_math_3d.h"                    // Vec3f
#include "murvlib/murv_string_utilities.h"           // Const_Text_List
#include "runtime/runtime.h"
#include "runtime/state_registry.h"

namespace murv {

// ==== Records ===============================================================================

// One molecule. The fixed part (name .. euler_matrix) is followed by the 17 per-atom arrays,
// all allocated with atom_count atoms in their last dimension, or none when atom_count is 0.
// Letters are upper case; coordinate_type "C" Cartesian (x, y, z), "F" fractional, "S"
// spherical (distance, theta, phi), "Z" Z-matrix (distance to N1, angle with N1 and N2,
// torsion with N1, N2, N3); blank when none is set.
struct Molecule_Record {
  fio::FStr<80> name;
  int32_t atom_count = 0;
  bool in_crystal = false;        // centre, orientation (and the tensors of tls_type) are given
  bool euler_matrix_set = false;  // euler_matrix belongs to the current orientation and angle_type
  bool connectivity_ok = false;   // connectivity is a valid Z-matrix connectivity
  fio::FStr<1> angle_type;        // "E" Euler angles, "P" polar angles
  fio::FStr<1> coordinate_type;
  fio::FStr<3> tls_type;          // "T" in 1, "L" in 2, "S" in 3 name the tensors given
  Vec3f centre{};                 // fractional coordinates in the crystal
  Vec3f centre_codes{};
  Vec3i centre_code_numbers{};
  Vec3f orientation{};            // degrees
  Vec3f orientation_codes{};
  Vec3i orientation_code_numbers{};
  std::array<float, 6> t_tensor{};  // T11 T22 T33 T12 T13 T23
  std::array<float, 6> t_codes{};
  std::array<int32_t, 6> t_code_numbers{};
  std::array<float, 6> l_tensor{};  // L11 L22 L33 L12 L13 L23
  std::array<float, 6> l_codes{};
  std::array<int32_t, 6> l_code_numbers{};
  fio::Mat3f s_tensor{};          // S(i, j)
  fio::Mat3f s_codes{};
  fio::Mat3i s_code_numbers{};
  fio::Mat3f euler_matrix{};      // orientation matrix (Euler_Rotation_Matrix)

  fio::Array<fio::FStr<6>, 1> atom_labels;          // (n)
  fio::Array<fio::FStr<4>, 1> atom_symbols;         // (n) as read ("C", "O", "Fe3+")
  fio::Array<int32_t, 1> atom_z;                    // (n) atomic numbers, set by callers
  fio::Array<int32_t, 2> atom_reserved_pair;        // (2, n) kept for callers
  fio::Array<float, 2> atom_coordinates;            // (3, n) in the convention of coordinate_type
  fio::Array<float, 2> coordinate_codes;            // (3, n)
  fio::Array<int32_t, 2> coordinate_code_numbers;   // (3, n)
  fio::Array<float, 1> atom_biso;                   // (n)
  fio::Array<float, 1> biso_codes;                  // (n)
  fio::Array<int32_t, 1> biso_code_numbers;         // (n)
  fio::Array<float, 1> atom_occupancy;              // (n)
  fio::Array<float, 1> occupancy_codes;             // (n)
  fio::Array<int32_t, 1> occupancy_code_numbers;    // (n)
  fio::Array<int32_t, 1> atom_reserved_count;       // (n) kept for callers
  fio::Array<int32_t, 2> atom_reserved_list_1;      // (10, n) kept for callers
  fio::Array<int32_t, 2> atom_reserved_list_2;      // (10, n) kept for callers
  fio::Array<int32_t, 2> connectivity;              // (3, n) N1, N2, N3 of each atom; 0 = none

  // Coordinates of atom i (1-based) as a vector, and their replacement.
  Vec3f coords(int32_t i) const {
    return {atom_coordinates(1, i), atom_coordinates(2, i), atom_coordinates(3, i)};
  }
  void set_coords(int32_t i, const Vec3f& v) {
    for (int k = 1; k <= 3; ++k) atom_coordinates(k, i) = v[std::size_t(k - 1)];
  }
  // True when every per-atom array holds atom_count atoms (always, for records built by the
  // module; a caller that changed atom_count by hand may break it).
  bool arrays_fit() const;

  // The names the coordinate conversions' callers know these fields by.
  fio::FStr<1>& coord_type() { return coordinate_type; }
  const fio::FStr<1>& coord_type() const { return coordinate_type; }
  bool& has_euler_matrix() { return euler_matrix_set; }
  bool has_euler_matrix() const { return euler_matrix_set; }
  fio::FStr<1>& rotation_type() { return angle_type; }
  const fio::FStr<1>& rotation_type() const { return angle_type; }
  fio::Array<float, 2>& atom_coords() { return atom_coordinates; }
  const fio::Array<float, 2>& atom_coords() const { return atom_coordinates; }
};

// A molecular crystal: free atoms and molecules in one cell and space group.
struct Mol_Crystal {
  int32_t free_atom_count = 0;
  int32_t molecule_count = 0;
  Crystal_Cell cell;
  Space_Group space_group;
  fio::Array<Atom_Site, 1> free_atoms;
  fio::Array<Molecule_Record, 1> molecules;
};

// ==== Module state ==========================================================================

struct Molecules_State {
  fio::ModuleError err_molec;
  void reset() { err_molec.clear(); }
};
inline Molecules_State molecules_state;
inline const fio::Registered_State molecules_state_registration{"molecules_state", fio::State_Scope::Library, [] { molecules_state.reset(); }};
inline fio::ModuleError& err_molec = molecules_state.err_molec;

// Flag false, message blank.
void Init_Err_Molec();
// Resets every field and frees the per-atom arrays; with n > 0 allocates them for n atoms
// (labels and symbols blank, every number 0).
void Init_Molecule(Molecule_Record& molecule, std::optional<int32_t> n = std::nullopt);

// ==== Readers ===============================================================================

// Reads one MOLE or MOLEX block from the file's current position; the file is left after the
// last line read. Clears err_molec first; callers test err_molec.failed.
void read_molecule(fio::LineReader& file, Molecule_Record& molecule);
// The same from lines(first .. last) of a text held in memory (1-based; a last line beyond the
// text is taken as its end). first becomes the number of the last line read.
void Read_Molecule_Lines(Const_Text_List lines, int32_t& first, int32_t last, Molecule_Record& molecule);
// Reads an ATOM count line and its atom lines into atoms(1 .. n). A count larger than the
// array is refused (n 0, err_molec set) and nothing is written.
void Read_Free_Atoms(fio::LineReader& file, std::span<Atom_Site> atoms, int32_t& n);

// ==== Internal coordinates and the orientation matrix =======================================

// P at distance zm[0] from A, angle zm[1] with P-A-B and torsion zm[2] with P-A-B-C. Torsions
// follow IUPAC (as Dihedral_Angle_Points): positive when, seen along A -> B, P must be turned
// clockwise to eclipse C; every Z-matrix of the library, read or written, counts them so.
void Zmatrix_Coords_To_Point(const Vec3f& zm, Vec3f& p, const Vec3f& a, const Vec3f& b, const Vec3f& c);
// The inverse: the distance P-A, the angle P-A-B and the torsion P-A-B-C (in -180 < t <= 180).
void Point_To_Zmatrix_Coords(Vec3f& zm, const Vec3f& p, const Vec3f& a, const Vec3f& b, const Vec3f& c);
// Rz(phi') . Ry(theta) . Rz(chi'), with phi' = phi + 90 and chi' = chi - 90 when code begins
// with an upper-case "E" (Euler angles), phi' = phi and chi' = chi otherwise.
void Euler_Rotation_Matrix(std::string_view code, float phi, float theta, float chi, fio::Mat3f& m);

// ==== Printouts =============================================================================

void Print_Molecule(const Molecule_Record& molecule, std::ostream& out = std::cout);
void Print_Free_Atoms(std::span<const Atom_Site> atoms, int32_t count, std::ostream& out = std::cout);
void Print_Molecular_Crystal(const Mol_Crystal& crystal, std::ostream& out = std::cout);

// ==== Formulas and atom lists ===============================================================

// Empirical formula in the element table's row order (H4C2O1) written into formula, and the
// formula weight.
void Get_Formula_Atom_List(const Atom_Site_List& atoms, fio::CharSpan formula, float* weight = nullptr);
void Get_Formula_Molecule(const Molecule_Record& molecule, fio::CharSpan formula, float* weight = nullptr);
void Get_Formula_Mol_Crystal(const Mol_Crystal& crystal, fio::CharSpan formula, float* weight = nullptr);
// The molecule's atoms in the coordinates of type ("F" when absent; "C", "F", "S" or "Z").
void Molecule_To_Atom_List(const Molecule_Record& molecule, Atom_Site_List& atoms,
                           std::optional<std::string_view> type = std::nullopt, const Crystal_Cell* cell = nullptr);
// Free atoms, then the atoms of the placed molecules in fractional coordinates.
void Mol_Crystal_To_Atom_List(const Mol_Crystal& crystal, Atom_Site_List& atoms);

// ==== Connectivity and Z-matrices ===========================================================

// Bond partners of a Cartesian molecule from a distance window (0.6 to 3.0 angstrom unless
// given), renumbering the atoms when an atom has no bonded atom before it.
void Connectivity(Molecule_Record& molecule, std::optional<float> dmin = std::nullopt,
                  std::optional<float> dmax = std::nullopt);
void Cartesian_to_Zmatrix(Molecule_Record& molecule, Molecule_Record* New_Molecule = nullptr,
                          const Crystal_Cell* cell = nullptr, std::optional<float> dmin = std::nullopt,
                          std::optional<float> dmax = std::nullopt);
void Spherical_to_ZMatrix(Molecule_Record& molecule, Molecule_Record* New_Molecule = nullptr,
                          const Crystal_Cell* cell = nullptr);

// ==== Conversions ===========================================================================

void Spherical_to_Cartesian(Molecule_Record& molecule, Molecule_Record* New_Molecule = nullptr);
void Zmatrix_to_Cartesian(Molecule_Record& molecule, Molecule_Record* New_Molecule = nullptr);
void Fractional_to_Cartesian(Molecule_Record& molecule, const Crystal_Cell& cell,
                             Molecule_Record* New_Molecule = nullptr);
void Cartesian_to_Fractional(Molecule_Record& molecule, const Crystal_Cell& cell,
                             Molecule_Record* New_Molecule = nullptr);
void Cartesian_to_Spherical(Molecule_Record& molecule, Molecule_Record* New_Molecule = nullptr);
void Zmatrix_to_Fractional(Molecule_Record& molecule, const Crystal_Cell& cell,
                           Molecule_Record* New_Molecule = nullptr);
void Spherical_to_Fractional(Molecule_Record& molecule, const Crystal_Cell& cell,
                             Molecule_Record* New_Molecule = nullptr);
void Zmatrix_to_Spherical(Molecule_Record& molecule, Molecule_Record* New_Molecule = nullptr);
void Fractional_to_Spherical(Molecule_Record& molecule, const Crystal_Cell& cell,
                             Molecule_Record* New_Molecule = nullptr);
void Fractional_to_Zmatrix(Molecule_Record& molecule, const Crystal_Cell& cell,
                           Molecule_Record* New_Molecule = nullptr);

// Puts the atoms numbered n1, n2, n3 (default 1, 2, 3) first, in that order, the others keeping
// their order; with connectivity_ok the connectivity is renumbered to name the same atoms.
// Clears err_molec first.
void Fix_Reference(Molecule_Record& molecule, Molecule_Record* New_Molecule = nullptr,
                   std::optional<int32_t> n1 = std::nullopt, std::optional<int32_t> n2 = std::nullopt,
                   std::optional<int32_t> n3 = std::nullopt);
// Moves a Cartesian molecule into the frame of its atoms n1 (origin), n2 (+x) and n3 (xy plane,
// +y side); axes_matrix receives the new axes as columns, in the input frame.
void Fix_Orient_Cartesian(Molecule_Record& molecule, Molecule_Record* New_Molecule = nullptr,
                          std::optional<int32_t> n1 = std::nullopt, std::optional<int32_t> n2 = std::nullopt,
                          std::optional<int32_t> n3 = std::nullopt, fio::Mat3f* axes_matrix = nullptr);

}  // namespace murv
