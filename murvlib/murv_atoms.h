// Atoms: the atom record and the counted atom list that every structure reader fills and the
// printouts, writers and geometry code consume; the cell atom table (all atoms of a cell with
// room for their neighbours and distinct distances); the extended atom record; species pairs
// of atom labels; the module's error state.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>

#include "murvlib/murv_crystal_metrics.h"  // Crystal_Cell, u_equiv, conversions
#include "murvlib/murv_math_3d.h"          // Vec3f
#include "runtime/runtime.h"
#include "runtime/state_registry.h"

namespace murv {

// ==== Atom record and atom list ==========================================================

// One atom. Field order and initial values are those of Reset_Atom_Site. The multiplier and
// code fields are kept for callers; nothing in this module reads them.
struct Atom_Site {
  fio::FStr<10> label;             // as read from the structure file
  fio::FStr<2> chem_symbol;        // chemical symbol
  fio::FStr<4> scatt_symbol;       // scattering-factor symbol
  bool active = true;              // takes part in expansions
  int32_t z = 0;                   // atomic number
  int32_t mult = 1;                // multiplicity of the position in the cell
  Vec3f x{};                       // fractional coordinates
  Vec3f x_std{};
  Vec3f x_mult{};
  std::array<int32_t, 3> x_code{};
  float occ = 0.0f;
  float occ_std = 0.0f;
  float occ_mult = 0.0f;
  int32_t occ_code = 0;
  float biso = 0.0f;               // isotropic B (square angstrom)
  float biso_std = 0.0f;
  float biso_mult = 0.0f;
  int32_t biso_code = 0;
  fio::FStr<4> u_type{"none"};     // "none", "beta", "u_ij" or "b_ij": the kind of u
  fio::FStr<5> thermal_type{"isotr"};  // "isotr" (biso applies) or "aniso" (u applies)
  Adp6 u{};                        // order 11, 22, 33, 12, 13, 23
  Adp6 u_std{};
  float ueq = 0.0f;                // equivalent isotropic U (square angstrom)
  Adp6 u_mult{};
  std::array<int32_t, 6> u_code{};
  float charge = 0.0f;             // formal charge
  float moment = 0.0f;             // magnetic moment
  std::array<int32_t, 5> ind{};    // index slots of other modules (1: bond-valence species)
  int32_t free_count = 0;
  std::array<float, 10> free_values{};  // values of other modules (1: bond-valence occupancy)
  fio::FStr<40> info;              // free text (comment of a CFL atom line)
};

// A counted list; atom(1 .. natoms). A fresh list has natoms 0 and no array. natoms may be
// smaller than the allocated size.
struct Atom_Site_List {
  int32_t natoms = 0;
  fio::Array<Atom_Site, 1> atom;
  // Number of atoms the array has room for (0 when unallocated).
  int32_t capacity() const { return int32_t(atom.size()); }
};

// ==== Module state ========================================================================

struct Atoms_State {
  fio::ModuleError err_atoms;
  void reset() { err_atoms.clear(); }
};
inline Atoms_State atoms_state;
inline const fio::Registered_State atoms_state_registration{"atoms_state", fio::State_Scope::Library, [] { atoms_state.reset(); }};
inline fio::ModuleError& err_atoms = atoms_state.err_atoms;

// Flag false, message blank.
void Init_Err_Atoms();

// ==== Records and lists ===================================================================

void Reset_Atom_Site(Atom_Site& atom);
// natoms = n; the old array is released and max(n, 0) reset atoms allocated. On an allocation
// failure natoms is 0 and status (when given) true; status is false otherwise.
void Alloc_Atom_List(int32_t n, Atom_Site_List& list, bool* status = nullptr);
// Releases the array; natoms is kept.
void Free_Atom_List(Atom_Site_List& list);
// target = a fresh copy of atoms 1..natoms of source (natoms 0 and no array when the
// allocation fails).
void Copy_Atom_List(const Atom_Site_List& source, Atom_Site_List& target);
// ueq of every atom from its six u values, taken as U_ij; values stored as "beta" or "b_ij"
// are converted to U_ij first.
void Atom_List_Uequiv(const Crystal_Cell& cell, Atom_Site_List& list);

// ==== Expansions and printouts ============================================================

struct Space_Group;
struct Cell_Atom_Table;

// All distinct images of the active atoms in the cell: the first copy of each atom keeps its
// label and multiplicity, the others are label_2, label_3 ... with multiplicity 1; a copy
// whose image another operator reaches again gathers that operator's occupancy. The
// conventional cell uses every operator of the group, the primitive cell the reduced ones
// (with their inversion partners when the centre is at the origin). Positions in [0, 1).
void Expand_Atom_List_P1(const Space_Group& group, const Atom_Site_List& atoms, Atom_Site_List& atoms_p1,
                         bool conventional);
// Density peaks (points(1..3, p) a fractional position, points(4, p) a value) merged with an
// atom list: atoms within 0.25 angstrom of an image of a peak come first, showing the peak's
// number as chemical symbol, then the other atoms, then the unclaimed peaks as atoms Pk_n.
void Peaks_To_Atom_List(const Crystal_Cell& cell, const Atom_Site_List& atoms, int32_t n_points,
                        const fio::Array<float, 2>& points, const Space_Group& group, Atom_Site_List& result);
// The images of every atom into the table (labels label_1, label_2 ...), each atom's mult set
// to its number of images, optionally listed on the unit. A table without room for every
// image keeps those that fit and err_atoms says so.
void Write_Atoms_In_Cell(std::ostream& unit, bool print, bool conventional, const Space_Group& group,
                         Atom_Site_List& atoms, Cell_Atom_Table& table);
// The atom list (mode 0 or 1 columns; other modes only the displacement tables) with every
// anisotropic tensor in the other conventions and, with a cell, its principal axes. The
// unit is standard output when absent.
void Write_Atoms_Info(const Atom_Site_List& atoms, int32_t mode = 0, std::ostream* unit = nullptr,
                      const Crystal_Cell* cell = nullptr);

// ==== CFL writer =============================================================================

// The atom block of a CFL file (standard output when no unit is given); with a cell, each
// anisotropic line is followed by a comment line in the other convention.
void Write_Atoms_Block_CFL(const Atom_Site_List& atoms, std::ostream* unit = nullptr,
                           const Crystal_Cell* cell = nullptr);
// A whole CFL file: title (when given), two comment lines, cell, space group and atoms.
void Write_CFL(std::ostream& unit, const Crystal_Cell& cell, const Space_Group& group, const Atom_Site_List& atoms,
               std::optional<std::string_view> title = std::nullopt);

// ==== Species pairs ========================================================================

using Species_Pair = fio::FStr<8>;
// Species of each label (text before its first "_", or its first 4 characters without one),
// cut or padded to 4 characters, side by side.
Species_Pair Set_Species_Pair(std::string_view label1, std::string_view label2);
// True when the labels' prefixes (before the first "_", at most 4 characters) match the
// leading characters of the pair's two species, in either order; false when a label has no "_".
bool Match_Species_Pair(std::string_view label1, std::string_view label2, const Species_Pair& pair);

// ==== Cell atom table =======================================================================

// All atoms of a cell with room for m neighbours each and for n*m distinct distances.
// Arrays are indexed from 1; n and m are fixed by Alloc_Cell_Atom_Table.
struct Cell_Atom_Table {
  int32_t n_atoms = 0;
  fio::Array<fio::FStr<10>, 1> labels;           // (n)
  fio::Array<float, 2> positions;                // (3, n) fractional
  fio::Array<float, 1> charges;                  // (n)
  fio::Array<float, 1> moments;                  // (n)
  fio::Array<float, 2> free_values;              // (10, n)
  fio::Array<int32_t, 1> n_neighbours;           // (n)
  fio::Array<int32_t, 2> neighbour_index;        // (n, m) index into this table
  fio::Array<float, 2> neighbour_distance;       // (n, m) angstrom
  fio::Array<float, 3> neighbour_translation;    // (3, n, m) lattice translation
  int32_t n_distances = 0;                       // entries in use in distances
  fio::Array<float, 1> distances;                // (n*m) distinct distances
  fio::Array<Species_Pair, 1> distance_pairs;    // (n*m) species pair of each

  // Room for atoms and for neighbours per atom (0 when unallocated).
  int32_t atom_capacity() const { return labels.allocated() ? labels.extent(1) : 0; }
  int32_t neighbour_capacity() const {
    return neighbour_index.allocated() ? neighbour_index.extent(2) : 0;
  }
  int32_t distance_capacity() const { return distances.allocated() ? distances.extent(1) : 0; }
};

// Neighbour room for a distance limit: max(g, count*factor, 0), g = nint(0.74048*(dmax/1.1)^3).
int32_t cell_table_neighbour_room(int32_t count, int32_t factor, float dmax);
// Allocates a table for count*factor atoms (arrays already allocated keep their size unless
// they are too small for the new counts, in which case they are allocated again), sets
// n_atoms = count*factor and clears every label, pair and number; n_distances is kept.
void Alloc_Cell_Atom_Table(int32_t count, int32_t factor, float dmax, Cell_Atom_Table& table);
void Free_Cell_Atom_Table(Cell_Atom_Table& table);
// Copies the table's atoms into an allocated list (label, chemical symbol = first two
// characters of the label, x, mult 1, occ 1, biso 0, z 0, charge, moment, free_values) and
// sets natoms. A list without room for n_atoms atoms is left unchanged and err_atoms says so.
void Cell_Table_To_Atom_List(const Cell_Atom_Table& table, Atom_Site_List& list);
// Copies label, x and free_values of the list's atoms into an allocated table and sets
// n_atoms. A table without room is left unchanged and err_atoms says so.
void Atom_List_To_Cell_Table(const Atom_Site_List& list, Cell_Atom_Table& table);

// ==== Extended atom record ================================================================

// An atom record followed by fixed blocks of twelve-element arrays, all zero after reset.
struct Extended_Atom_Site : Atom_Site {
  int32_t n_extra = 0;
  std::array<int32_t, 12> extra_index{};
  std::array<float, 288> extra_block{};
  std::array<float, 12> extra_values_1{};
  std::array<float, 12> extra_values_2{};
  std::array<int32_t, 12> extra_codes{};
  std::array<float, 144> extra_matrix_1{};  // 12 x 12, column by column
  std::array<float, 144> extra_matrix_2{};
  std::array<int32_t, 144> extra_matrix_codes{};
};

struct Extended_Atom_List {
  int32_t natoms = 0;
  fio::Array<Extended_Atom_Site, 1> atom;
};

void Reset_Extended_Atom(Extended_Atom_Site& atom);
// natoms = n; the old array released and max(n, 0) reset atoms allocated (none when the
// allocation fails: natoms then 0).
void Alloc_Extended_Atom_List(int32_t n, Extended_Atom_List& list);
void Free_Extended_Atom_List(Extended_Atom_List& list);

}  // namespace murv
