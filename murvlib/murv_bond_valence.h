// Bond valence: the atoms of a structure grouped into charged species, the built-in table of
// bond-valence parameters (d0, B0) of 247 cations against 14 anions, the cation-anion
// parameter tables of the current species, bond-valence sums with a polyhedra-distortion
// report, cost values and bond-valence maps. Rows of the built-in table live in
// tables/murv_bond_valence_parameters.cpp.
//
// Species names are four characters, upper case, blank-padded: symbol, sign, one charge
// digit (FE+3, O-2 followed by a blank), compared exactly. A bond valence is
// s = exp((d0 - d) / B0). The sums and cost functions read the neighbour table of
// murv_geometry (coord_info): atom k there is atom k of the Bvs_Atom_List.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "murvlib/murv_atoms.h"                      // Atom_Site, Atom_Site_List
#include "murvlib/murv_crystal_metrics.h"            // Crystal_Cell
#include "murvlib/murv_crystallographic_symmetry.h"  // Space_Group
#include "runtime/runtime.h"
#include "runtime/state_registry.h"

namespace murv {

using Bvs_Name = fio::FStr<4>;

// The atoms of one bond-valence job. Arrays are indexed from 1. While a job runs, atom slot
// ind[0] holds the species index and free_values[0..2] the bond-valence occupancy, its
// standard deviation and the effective coordination number.
struct Bvs_Atom_List {
  int32_t Num_Atoms = 0;
  int32_t Num_Species = 0;   // Num_Cations + Num_Anions
  int32_t Num_Anions = 0;
  int32_t Num_Cations = 0;
  float Tolerance = 0.0f;    // percent by which the sum of two radii is enlarged to the longest bond
  float N_Atoms_UCell = 0.0f;  // atoms in the conventional cell, weighted by occupancy
  fio::Array<Bvs_Name, 1> Species;  // cations first (sorted), then anions (sorted)
  fio::Array<float, 1> Radius;      // ionic radius of each species, angstrom
  fio::Array<Atom_Site, 1> Atoms;
};

inline constexpr int32_t bvs_anion_count = 14;
inline constexpr int32_t bvs_table_rows = 247;
inline constexpr int32_t bvs_reference_count = 33;  // indices 0..32
inline constexpr int32_t bvs_max_species = 50;

// One row of the built-in table: slot k belongs to anion k of Bvs_Anions. An empty slot has
// d0 0.0, B0 0.37 and reference 0.
struct Bvs_Parameter_Entry {
  Bvs_Name Cation_Key;
  std::array<float, bvs_anion_count> d0{};
  std::array<float, bvs_anion_count> B0{};
  std::array<int32_t, bvs_anion_count> Ref_Index{};
};

// The 14 anion keys in slot order and their ionic radii (angstrom).
inline constexpr std::string_view Bvs_Anions_Text = "O-2 F-1 CL-1BR-1I-1 S-2 SE-2TE-2N-3 P-3 AS-3H-1 O-1 SE-1";
inline constexpr std::array<float, bvs_anion_count> Bvs_Anion_Radius = {
    1.40f, 1.19f, 1.67f, 1.95f, 2.16f, 1.84f, 1.98f, 2.21f, 1.71f, 2.12f, 2.22f, 2.08f, 1.35f, 1.80f};
// Key of anion slot k (1..14).
Bvs_Name Bvs_Anion(int32_t k);
// Reference text of index 0..32 (80 characters, blank-padded; index 0 is "Unknown").
const fio::FStr<80>& Bvs_Reference(int32_t index);

// ==== Module state ========================================================================

struct Bond_Valence_State {
  fio::ModuleError err_bvs;
  fio::Array<Bvs_Parameter_Entry, 1> Bvs_Table;  // 1..247 while filled
  fio::Array<float, 2> Table_d0;     // (species, species) angstrom; 0.0 where no parameter is known
  fio::Array<float, 2> Table_B0;     // (species, species) angstrom
  fio::Array<int32_t, 2> Table_Ref;  // (species, species) index into the references
  void reset() {
    err_bvs.clear();
    Bvs_Table.deallocate();
    Table_d0.deallocate();
    Table_B0.deallocate();
    Table_Ref.deallocate();
  }
};
inline Bond_Valence_State bond_valence_state;
inline const fio::Registered_State bond_valence_state_registration{"bond_valence_state", fio::State_Scope::Library, [] { bond_valence_state.reset(); }};
inline fio::ModuleError& err_bvs = bond_valence_state.err_bvs;

// Flag false, message blank.
void Init_Err_Bvs();

// ==== Atom list and species ================================================================

// Counts from the atom list (atoms are not copied), tolerance 20 %, every atom reset. An
// Atoms array that is too small for the count is reallocated.
void Alloc_Bvs_Atom_List(const Atom_Site_List& atoms, Bvs_Atom_List& list);
// Species, radii, counts, N_Atoms_UCell, and per atom the species index and the occupancy
// slots; general_multiplicity: operators of the full group; tolerance in percent. An atom
// whose charge rounds to 0, or a charge outside -9..+9, sets err_bvs.
void Set_Bvs_Species(Bvs_Atom_List& list, const int32_t* general_multiplicity = nullptr,
                     const float* tolerance = nullptr);
void Free_Bvs_Atom_List(Bvs_Atom_List& list);

// ==== Built-in table and parameter selection ===============================================

void Fill_Bvs_Parameter_Table();
void Free_Bvs_Parameter_Table();

// Outcome of a lookup in the built-in rows.
inline constexpr int32_t bvs_lookup_found = 0;
inline constexpr int32_t bvs_lookup_no_parameter = 1;  // both known, but the slot is empty
inline constexpr int32_t bvs_lookup_no_cation = 2;
inline constexpr int32_t bvs_lookup_no_anion = 3;
// d0, B0 and reference of a cation-anion pair (exact 4-character keys; the first row of the
// key wins). Anything but bvs_lookup_found leaves d0 0, B0 0.37 and reference 0, and the
// message (when asked for) says why: an empty slot is never a parameter of d0 = 0.
int32_t Get_Bvs_Parameters(std::string_view cation, std::string_view anion, float& d0, float& b0, int32_t& ref,
                           std::string* message = nullptr);

// Sizes Table_d0/B0/Ref for the list's species and fills every cation-anion pair from the
// built-in table; a cation the table lacks is taken from the user lines when given.
// err_bvs must be clear on entry.
void Fill_Table_d0(const Bvs_Atom_List& list, std::span<const std::string> user_lines = {},
                   bool with_user_lines = false);
// Applies user lines "cation anion d0 [B0]" (either order) to the tables.
void Fill_Table_d0_User(const Bvs_Atom_List& list, std::span<const std::string> user_lines);

// ==== Sums, cost functions and map ===========================================================

// s = exp((d0 - d) / B0) and its standard deviation from that of d.
void Bond_Valence(float d0, float B0, float d, float sd, float& s, float& ss);
// The bond-valence report on lun and the summary file (job code + "_sum.bvs", or
// "summary.bvs"), whose title names the structure file by its own name (the code without its
// folder, + ".cfl"); with_user_lines marks the count as given (lines then re-applied).
void Calc_BVS(const Bvs_Atom_List& list, std::ostream& lun, std::span<const std::string> user_lines = {},
              bool with_user_lines = false, std::string_view job_code = {});
// Global instability index (percent) and optionally the like-charge repulsion sum;
// rms_form selects the root-mean-square index. Writes Ne into free_values[2] of each atom.
void Cost_Bvs(Bvs_Atom_List& list, float& gii, float* repulsion = nullptr, bool rms_form = false);
void Cost_Bvs_Coulomb_Rep(Bvs_Atom_List& list, float& gii, float& energy);
// Bond-valence sum of a probe species on an na x nb x nc grid over the cell, written to
// job code + ".map"; drmax in angstrom.
void Bvs_Map(const Bvs_Atom_List& list, const Space_Group& group, const Crystal_Cell& cell,
             std::string_view job_code, int32_t na, int32_t nb, int32_t nc, std::string_view probe, float drmax);

namespace bond_valence_rows {
extern const std::array<Bvs_Parameter_Entry, bvs_table_rows> parameter_rows;
}

}  // namespace murv
