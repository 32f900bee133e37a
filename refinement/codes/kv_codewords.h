// The refinement codes: codewords split and rebuilt, their decoding and numbering, the cell,
// site-symmetry and keyword constraints on them. The state they fill is in state/kv_codes.h.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string_view>

#include "murvlib/murv_crystallographic_symmetry.h"  // Space_Group
#include "murvlib/murv_math_3d.h"                    // Vec3f
#include "refinement/state/kv_codes.h"

namespace kv {

// ---- codewords ---------------------------------------------------------------------------------

// A codeword split: number trunc(|c| / 10) (single precision), multiplier |c| - 10 n with the
// sign of c. `fits` is false when the quotient is not a number or too large for int32.
struct Split_Code {
  int32_t number = 0;
  float mult = 0;
  bool fits = true;
};
Split_Code split_code(float code);
// The codeword of a number and a multiplier: (10 n + |m|) with the sign of m; m when n is 0.
float make_code(int32_t number, float mult);
// The codeword of a slot as the control file carries it: the stored code, or, while the codes
// are decoded, the codeword Encode_Codewords would rebuild from its number and multiplier (a
// slot without a number keeps its multiplier under automatic numbering, else 0). Writers read
// every code through it, so writing never needs the codes encoded first.
float code_word(float code, int32_t number);

// Decodes every family, then numbers the bare codes when Aut is set; Codes_Decoded ends true.
// A code beyond MaxPARAM: findfmt_error_code 100 with its two lines.
void Set_Codewords();
// Decodes every family; max receives the highest number met.
void Decode_Codewords(int32_t& max);
// Decodes the atoms first_offset + 1 .. first_offset + atom_count of a phase.
void Decode_Atom_Codes(int32_t phase, int32_t atom_count, int32_t first_offset, int32_t& max, bool phase_fixed);
// Rebuilds every codeword from its number and multiplier (Mark_Refined_Params).
void Encode_Codewords();
// The highest trunc(|c| / 10) over the raw codewords of every family.
void Get_Maximum_Lcode(int32_t& max);
// Sets No_Atom_Refinement of the phases without a refined atomic parameter
// (Mark_Unrefined_Atom_Phases).
void Flag_Unrefined_Atoms();
// Numbers the bare codes (free numbers first) and closes up the numbering to 1..Refined_Count.
void Number_Bare_Codes(int32_t h);

// ---- cell constraints ------------------------------------------------------------------------

// findfmt_error_code of a cell that cannot be built (its two lines name phase and pattern).
inline constexpr int32_t Cell_Error_Code = 101;

// Imposes the phase's crystal system on Work_Cell and the six cell codes of the pattern; with a
// counter first numbers a bare Cell_A code; without one computes Cell_Metric and fixes
// Phase_Cell on the first call for the phase (Assign_Auto_Code). False when the constrained
// cell cannot be built: Cell_Error_Code with its lines, Cell_Metric and Phase_Cell untouched.
bool CELL_const(int32_t phase, int32_t pattern, int32_t* counter = nullptr);
// The reader's step after a cell line: the values of slots 6-11 (a ... gamma) through
// CELL_const into Cell_Patt, and the six metric terms into the values of slots 6-11. On a
// cell error the slots stay as read.
bool constrain_cell_line(int32_t phase, int32_t pattern);

// ---- site-symmetry constraints ----------------------------------------------------------------

// The stabiliser of a site as get_stabilizer gives it: order, operator numbers, lattice shifts.
struct SiteStabilizer {
  int32_t order = 0;
  std::array<int32_t, 48> operators{};
  std::array<murv::Vec3f, 48> shifts{};
};

// Ties and fixes the codes x, y, z of an atom at `position` by its site symmetry.
void Get_atompos_ctr(const murv::Vec3f& position, const murv::Space_Group& group, int32_t& max_code,
                     std::span<float, 3> codes, const SiteStabilizer* stabilizer = nullptr,
                     std::ostream* debug = nullptr);
// Ties and fixes the six beta codes (and values) of an atom at `position` by its site symmetry.
void get_atombet_ctr(const murv::Vec3f& position, std::span<float, 6> betas, const murv::Space_Group& group,
                     int32_t& max_code, std::span<float, 6> codes, const SiteStabilizer* stabilizer = nullptr,
                     std::ostream* debug = nullptr);

// The six letters of the beta pattern that the stabiliser gives ("aac000", "abcdef", ...).
std::string_view beta_pattern_letters(const murv::Space_Group& group, const SiteStabilizer& s);

// ---- keyword constraints ----------------------------------------------------------------------

// findfmt_error_code of a keyword table overflow (more than 24 "-k" vectors, 48 labels in a
// list, 10 FIX_ or 20 SAME words): one line names phase, keyword and limit.
inline constexpr int32_t Constraint_Table_Error_Code = 102;

// Applies the vector doubling, DLIM, the VARY/FIX/FIX_/SAME keywords, the cell relations and the
// site symmetry to the codes; bit 0 of debug writes <job>_debug.inf. A table overflow sets
// findfmt_error_code with a message naming phase, keyword and limit.
void Symmetry_Constraints_Codes(int32_t debug);
// Six betas and their codes from Biso and its code through G* of the phase's Phase_Cell.
void Betas_From_Biso(int32_t phase, float biso, float biso_code, std::span<float, 6> betas,
                     std::span<float, 6> beta_codes);

}  // namespace kv
