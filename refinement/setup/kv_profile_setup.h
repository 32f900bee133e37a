// The phase loop of the run set-up, second part: for every pattern a phase contributes to, the
// profile-parameter block (values, variant blocks, codewords, size, strain and shift models,
// the cell constraints, the cell printout with the local frames of multipolar atoms and the
// copies of the cell matrices); after the pattern loop the propagation vectors and the soft
// restraints; then per pattern the preparation of the phase (working values, the reflection
// list from its source, the usable range, scattering tables, initial magnetic form factors,
// the reflection listing and the multiplicity weighting). Everything is written to the run's
// main listing (unit 7) and summary (unit 8).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "runtime/array.h"

namespace kv {

// ---- routines of other modules the phase loop calls --------------------------------------
//
// Bound to the built modules by default (reset_profile_setup_services), the form factors of
// the multipolar atoms included; tests bind their own.
struct ProfileSetupServices {
  std::function<void(int32_t p, int32_t maxreflx, int32_t ph)> Generate_Reflections;
  std::function<void(int32_t p, int32_t maxreflx, int32_t ph)> Read_Reflection_File;
  // (MaxREFLX, phase, UB matrix by columns or null, pattern).
  std::function<void(int32_t maxreflx, int32_t ph, const float* ub, int32_t p)> Generate_Reflections_Int;
  std::function<void(int32_t p, int32_t ph)> Read_Integrated_Intensities;
  std::function<void(int32_t p, int32_t ph)> Read_Laue_Intensities;
  // (pattern, phase, Nat, |Nsc|, radiation index, |Jtyp|).
  std::function<void(int32_t p, int32_t ph, int32_t nat, int32_t nsc, int32_t r, int32_t jtyp)>
      Write_Scattering_Tables;
  // Refuses a phase whose structure-factor kernel this program lacks; run after the phase loop.
  std::function<void()> check_kernel_choice;
  // The cylinder-absorption coefficients at sin theta of the bank.
  std::function<void(float)> Cyl_Absorption_Coeffs;
  // The Gaussian-sum form factor of species n (negative: magnetic table) of atom i in pattern
  // p at s^2; the multipolar terms of atom i in pattern p at s^2 (the last argument 1.0).
  std::function<std::array<float, 2>(int32_t p, int32_t n, int32_t i, float s2)> Expsum_Form_Factor;
  std::function<std::array<float, 2>(int32_t p, int32_t i, float s2, float c)> Multipole_Terms_Entry;
};
ProfileSetupServices& profile_setup_services();
void reset_profile_setup_services();

// ---- the profile block of phase ph in pattern p ------------------------------------------

// The phase slots of scale factors 1 .. 24 of integrated data; domain fraction j is entry j + 1.
inline constexpr std::array<int32_t, 24> Scale_Slots{1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                                     26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};

// The whole block (header, volume, parameter block and its variants, codewords, models,
// cell constraints and frames); a slot given two meanings by the phase stops the run first.
void write_profile_block(int32_t ph, int32_t p);
// Refuses a phase that gives one parameter slot two meanings in pattern p.
void check_slot_meanings(int32_t ph, int32_t p);
// The volume of a cell from its six constants (degrees), in single precision.
float cell_volume_of(const std::array<float, 6>& cell);
// One line of text and the entries of slots[0 .. n-1] of the phase table t (values or
// codewords) of phase ph in pattern p.
void write_slot_line(std::string_view fmt, std::string_view text, const fio::Array<float, 3>& t, int32_t ph,
                     int32_t p, const int32_t* slots, int32_t n);
// The domain-fraction lines of phase ph in p (N_Domains not 0) from the table t: up to four
// lines of fractions, none for 25 domains or more.
void list_domain_fractions(int32_t ph, int32_t p, const fio::Array<float, 3>& t);
// The codewords (and some values) of the profile parameters; clamps mode amplitudes.
void Write_Profile_Codewords(int32_t ph, int32_t p);
// The size and strain models of a phase whose Str is at most 1, with their parameters in p.
void write_size_strain_models(int32_t ph, int32_t p);
// The fixed descriptions of size model m and strain model m (nothing for a model without one).
void Write_Aniso_Size_Model(int32_t m);
void Write_Strain_Model(int32_t m);
// The hkl-dependent shift listing of phase ph in p (ModS not 0); the description alone.
void write_shift_listing(int32_t ph, int32_t p);
void Write_Shift_Model(int32_t m);
// The Laue-class line, the cell and local frames (first listed pattern only) and the copies
// of the cell matrices.
void write_cell_constraints(int32_t ph, int32_t p, bool first_pattern);

// ---- local frames -------------------------------------------------------------------------

// e1 = a/|a|, e3 = e1 x b normalised, e2 = e3 x e1, returned in a, b and e3; fail is 1 (and
// the vectors are left as they are) when a or e1 x b is shorter than 1e-7.
void Orthonormal_Frame(std::array<float, 3>& a, std::array<float, 3>& b, std::array<float, 3>& e3, int32_t& fail);
// The rotation to the local axes of an atom from the line "i1 i2 A B C D": column i1 along
// A->B, column i2 in the plane with C->D, the third completing the frame. A line that cannot
// be used gives the unit matrix and the warning on the listing.
void Local_Axes_From_Atoms(int32_t atoms_before, int32_t ph, std::string_view line, fio::Mat3f& R);

// ---- after the pattern loop ----------------------------------------------------------------

// The propagation vectors (with the k = -k marks), then the soft restraints.
void write_phase_constraints(int32_t ph);
void list_propagation_vectors(int32_t ph);
void write_soft_restraints(int32_t ph);
// The operator line of a restraint: "     (n) " and the rotation text with the translation.
std::string restraint_operator_line(int32_t op, const std::array<float, 3>& t);

// ---- preparation and reflections -----------------------------------------------------------

// The preparation of phase ph for pattern p (nothing when it does not contribute).
void prepare_phase_pattern(int32_t ph, int32_t p);
// The usable range of pattern p narrowed into 2Th1/2Th2.
void set_usable_range(int32_t p);
// The radiation index of phase ph in pattern p.
int32_t phase_radiation_index(int32_t ph, int32_t p);
// The scattering tables of phase ph in pattern p at that index: nothing when the phase does not
// contribute or has no structure (|Jbt| 3, or 2 without atoms).
void write_phase_scattering(int32_t ph, int32_t p);
// The reflections of phase ph in p listed (Ls1 1) and their factor weighted by multiplicity.
void list_phase_reflections(int32_t ph, int32_t p);

}  // namespace kv
