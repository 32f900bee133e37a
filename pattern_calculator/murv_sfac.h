// Structure factors of reflections for X-rays, electrons and neutrons from an atom list and a
// space group, in two ways: one reflection at a time after Setup_Sfac_Single (murv_sfac.cpp,
// which also writes the structure-factor listing and the scattering-factor reports), or a
// whole reflection list through tables per operator and reflection and per kind of atom and
// reflection (murv_sfac_list.cpp).
//
// Conventions of both ways:
//  - only the reduced operators of the group are summed; the multiplicity factor
//    M = (2 when the centre of symmetry is at the origin, else 1) x (the number of lattice
//    points when 2 or more, else 1) restores the rest, so an atom's occupancy is its site
//    multiplicity over the general multiplicity (1 for a general position);
//  - the phase of atom j under operator k is 2 pi (h R_k . x_j + h . t_k), summed in double
//    and rounded to single; an atom of displacement type "aniso" carries
//    exp(-(b11 h1^2 + b22 h2^2 + b33 h3^2 + 2 b12 h1 h2 + 2 b13 h1 h3 + 2 b23 h2 h3)) at
//    h = h R_k, its six u values taken as the dimensionless betas; every atom carries
//    occ exp(-Biso s^2), s = sin(theta)/lambda in 1/angstrom;
//  - radiation words: the first three characters, upper-cased, "XRA" (the default), "ELE" or
//    "NUC"; any other word is refused by the set-ups with an error;
//  - scattering factors: X-rays c + sum a_i exp(-b_i s^2) + f' + i f'' (form factors by the
//    lower-case scattering symbol, f' and f'' of the chemical element at the tabulated anode
//    line nearest the wavelength); electrons 0.023934 (Z - f0) / s^2 angstrom (0 at s = 0);
//    neutrons the Fermi length of the chemical element (1e-12 cm).
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string_view>
#include <vector>

#include "murvlib/murv_atoms.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_math_3d.h"
#include "murvlib/murv_reflections_utilities.h"
#include "runtime/runtime.h"
#include "runtime/state_registry.h"

namespace murv {

// ==== Module state ==========================================================================

// One chemically different species of the one-reflection way (X-rays and electrons): the
// form-factor coefficients of its row of the X-ray table, the row and its first atom.
struct Sfac_Species {
  std::array<float, 4> a{};
  std::array<float, 4> b{};  // angstrom^2
  float c = 0.0f;
  float z = 0.0f;            // atomic number
  int32_t row = 0;           // row of the X-ray form-factor table
  int32_t atom = 0;          // representative: the first atom of this species (1-based)
};

// A species of the neutron report: the upper-case chemical symbol and its Fermi length.
struct Sfac_Neutron_Species {
  fio::FStr<4> key;
  float b = 0.0f;
};

// What the thermal factor and the phase sums of one atom of the list way were last worked
// out from. They are computed from these at each reflection when they are needed rather than
// kept per atom and reflection, so that a change of some atoms leaves the others' values as
// they were.
struct Sfac_List_Atom {
  std::array<double, 3> x{};   // the position of its last phase sums, as the phase takes it
  Adp6 u{};                    // the betas of those sums
  float occ = 0.0f;            // occ and Biso of its last thermal factor (0, 0: none yet, Tj 0)
  float biso = 0.0f;
  int32_t biso_index = 0;      // position of its Biso among the distinct values (0-based)
  // Its phase sums: none yet (Aj = Bj = 0), without or with the anisotropic factor.
  enum class Sums : uint8_t { Zero, Plain, Aniso } sums = Sums::Zero;
};

// The tables of the list way. nat atoms, nref reflections, nop reduced operators; every
// table is 1-based, the atom (or operator) index first. Nothing is kept per atom and
// reflection unless asked for: the scattering factors are kept per kind of atom (one
// form-factor row and one f'), the thermal factors and phase sums are worked out from each
// atom's terms; AF0, Tj, Aj and Bj give the values of atom j at reflection r.
struct Sfac_List_Tables {
  fio::Array<float, 2> af0_kinds;   // (0:nkind, nref) scattering factor times M (X-rays with f');
                                    // kind 0, of radiations without form factors, all zero
  fio::Array<int32_t, 1> kind_of;   // (nat) the kind of each atom
  fio::Array<float, 1> AFP;         // (nat) X-rays f' (plain); neutrons the Fermi length times M
  fio::Array<float, 1> AFPP;        // (nat) X-rays f'' times M; else 0
  fio::Array<Vec3i, 2> HR;          // (nop, nref) h R_k
  fio::Array<float, 2> HTR;         // (nop, nref) h . t_k
  fio::Array<float, 1> s2;          // (nref) s^2 of the last thermal factors
  fio::Array<Sfac_List_Atom, 1> atom_terms;  // (nat)
  std::vector<float> biso_values;   // the distinct Biso of atom_terms (told apart by their bits)
  bool centric = false;             // the phase sums have no sines (centre at the origin)
  // On request, for searches that move a few atoms at a time with Update_Sfac_List: the
  // phase sums kept as (nat, nref) tables, so that an update works out only the rows of the
  // listed atoms, not every atom's. Set it before Setup_Sfac_List or Sfac_Of_List (which
  // prepares the tables again when they are not as asked).
  bool keep_phase_sums = false;
  fio::Array<float, 2> kept_aj;     // (nat, nref) when kept, else empty
  fio::Array<float, 2> kept_bj;
  bool prepared = false;            // a preparation succeeded; the shapes say for which sizes
  std::optional<float> lambda;      // the wavelength of that preparation (rad_list its radiation)

  float AF0(int32_t j, int32_t r) const { return af0_kinds(kind_of(j), r); }
  float Tj(int32_t j, int32_t r) const;  // occ exp(-Biso s^2)
  float Aj(int32_t j, int32_t r) const;  // cosine phase sum
  float Bj(int32_t j, int32_t r) const;  // sine phase sum
};

struct Sfac_State {
  fio::ModuleError err_sfac;       // cleared by every set-up, set by a failing one
  bool sfac_ready = false;         // a set-up succeeded once
  fio::FStr<3> rad_single{"XRA"};  // radiation word of the one-reflection set-up
  fio::FStr<3> rad_list{"XRA"};    // radiation word of the list preparation
  // One-reflection way, one element per atom of the last set-up (1-based).
  fio::Array<float, 1> AFP;           // X-rays f'; neutrons the Fermi length
  fio::Array<float, 1> AFPP;          // X-rays f''
  fio::Array<int32_t, 1> species_of;  // species index of each atom (X-rays, electrons)
  std::vector<Sfac_Species> species;  // species of the last X-ray or electron set-up
  std::vector<Sfac_Neutron_Species> neutron_species;  // of the last neutron set-up
  Sfac_List_Tables list;
  void reset() { *this = Sfac_State{}; }
};
inline Sfac_State sfac_state;
inline const fio::Registered_State sfac_state_registration{"sfac_state", fio::State_Scope::Library,
                                                           [] { sfac_state.reset(); }};
inline fio::ModuleError& err_sfac = sfac_state.err_sfac;

// The radiation word a set-up reads from its argument: "XRA" without one, else the first
// three characters upper-cased.
std::string radiation_word(std::optional<std::string_view> mode);

// M of the conventions above.
int32_t sfac_multiplicity_factor(const Space_Group& group);

// ==== One reflection at a time (murv_sfac.cpp) ===============================================

// Attaches the scattering data of the radiation (mode, "XRA" when absent) to the atoms: f'
// and f'' at the wavelength lambda (angstrom; none without one) and the species list for
// X-rays, the species list for electrons, the Fermi lengths for neutrons. With a unit the
// scattering-factor report is written there. Check err_sfac afterwards.
void Setup_Sfac_Single(const Atom_Site_List& atoms, std::optional<std::string_view> mode = std::nullopt,
                       std::optional<float> lambda = std::nullopt, std::ostream* unit = nullptr);
// The species list and, for X-rays with a wavelength, the anomalous terms; electrons when
// the flag is set (no anomalous terms). Writes the X-ray or electron report on the unit.
void Set_Xray_Species_Coeffs(const Atom_Site_List& atoms, std::optional<float> lambda = std::nullopt,
                             bool electrons = false, std::ostream* unit = nullptr);
// The Fermi length of every atom into AFP (the one-reflection way's or the list tables'),
// with the neutron report on the unit when every length was found.
void Fill_Neutron_Sfac_Table(const Atom_Site_List& atoms, fio::Array<float, 1>& AFP, std::ostream* unit = nullptr);

// c + sum a_i exp(-b_i s^2), s = sin(theta)/lambda.
float Xray_Form_Factor(float s, const std::array<float, 4>& a, const std::array<float, 4>& b, float c);

// The derivative array of a structure-factor call: element n - 1 receives the derivative of
// the parameter whose refinement code is n. Derivatives are added; the caller clears it.
using Sfac_Derivs = std::optional<std::span<float>>;

// |F|^2 of the reflection hkl at s2 = (sin(theta)/lambda)^2 after Setup_Sfac_Single. mode
// 'P' (either case): the mean of F(h) and F(-h) squared; any other: |F(h)|^2. rad 'N', 'X' or
// 'E' (upper case), as set up. With deriv, the derivatives of |F|^2 by x, y, z, occupancy,
// Biso and the six betas of every atom whose code is not 0, signed by the sign of the
// parameter's multiplier (0 counts as positive). With fc, F(h) = A + iB. A code outside
// the derivative array, or atoms that the set-up did not cover, stop the run with a message.
void Sfac_Of_Reflection(char mode, char rad, const Vec3i& hkl, float s2, const Atom_Site_List& atoms,
                        const Space_Group& group, float& sf2, Sfac_Derivs deriv = std::nullopt,
                        std::complex<float>* fc = nullptr);

// ==== Listing (murv_sfac.cpp) ===============================================================

// The list of reflections with their structure factors; the title by the first three
// characters of mode exactly ("NUC"/"nuc" neutrons, "ELE"/"ele" electrons, else X-rays).
void Write_Sfac_List(std::ostream& unit, const Hkl_Reflection_List& reflections,
                     std::optional<std::string_view> mode = std::nullopt);

// ==== A whole reflection list (murv_sfac_list.cpp) ============================================

// Alloc_Sfac_Tables, then the thermal table.
void Setup_Sfac_List(const Hkl_Reflection_List& reflections, const Atom_Site_List& atoms, const Space_Group& group,
                     std::optional<std::string_view> mode = std::nullopt, std::optional<float> lambda = std::nullopt,
                     std::ostream* unit = nullptr);
// Allocates and clears every table for the list, atoms and group, fills the fixed tables and
// marks the tables prepared.
void Alloc_Sfac_Tables(const Hkl_Reflection_List& reflections, const Atom_Site_List& atoms, const Space_Group& group,
                       std::optional<std::string_view> mode = std::nullopt, std::optional<float> lambda = std::nullopt,
                       std::ostream* unit = nullptr);
// HR and HTR, then the scattering tables of the radiation times M.
void Fill_Sfac_Fixed_Tables(const Hkl_Reflection_List& reflections, const Atom_Site_List& atoms,
                            const Space_Group& group, std::optional<std::string_view> mode = std::nullopt,
                            std::optional<float> lambda = std::nullopt, std::ostream* unit = nullptr);
void Fill_Xray_Sfac_Table(const Hkl_Reflection_List& reflections, const Atom_Site_List& atoms,
                          std::optional<float> lambda = std::nullopt, std::ostream* unit = nullptr);
void Fill_Electron_Sfac_Table(const Hkl_Reflection_List& reflections, const Atom_Site_List& atoms,
                              std::ostream* unit = nullptr);
void Calc_Sfac_Thermal_Table(const Hkl_Reflection_List& reflections, const Atom_Site_List& atoms);
void Calc_Sfac_Hr_Tables(const Hkl_Reflection_List& reflections, const Space_Group& group);

// Whether the list tables were prepared for these sizes and, when the word is given, this
// radiation (and wavelength, when given).
bool sfac_list_prepared(const Hkl_Reflection_List& reflections, const Atom_Site_List& atoms, const Space_Group& group,
                        std::optional<std::string_view> mode = std::nullopt,
                        std::optional<std::optional<float>> lambda = std::nullopt);

// |F|, phase (degrees, [0, 360)), A and B of every reflection, preparing the tables first when
// they are not prepared for this list, radiation and wavelength. A failed preparation leaves
// the reflections as they were.
void Sfac_Of_List(const Atom_Site_List& atoms, const Space_Group& group, Hkl_Reflection_List& reflections,
                  std::optional<std::string_view> mode = std::nullopt, std::optional<float> lambda = std::nullopt);
// After a change of the listed atoms (1-based positions): "CO" (the default) their phase sums
// (without the anisotropic factor), "TH" their thermal factors; then every structure factor
// again. Any other change word changes no table. Without tables for this list and radiation,
// everything is computed afresh (Sfac_Of_List without a wavelength).
void Update_Sfac_List(Hkl_Reflection_List& reflections, const Atom_Site_List& atoms, const Space_Group& group,
                      std::span<const int32_t> changed, std::optional<std::string_view> what = std::nullopt,
                      std::optional<std::string_view> mode = std::nullopt);
// Sfac_Of_Reflection for reflection n (1-based) of the prepared list, from its tables; rad
// 'N' takes the Fermi lengths, any other letter AF0.
void Sfac_Of_Listed_Reflection(char mode, char rad, int32_t n, float s2, const Atom_Site_List& atoms,
                               const Space_Group& group, float& sf2, Sfac_Derivs deriv = std::nullopt,
                               std::complex<float>* fc = nullptr);

// The steps of Sfac_Of_List: the phase sums, and the sums over atoms by radiation.
void Calc_Sfac_Phase_Sums(const Hkl_Reflection_List& reflections, const Atom_Site_List& atoms,
                          const Space_Group& group);
void Sum_Sfac_Xray(Hkl_Reflection_List& reflections, const Atom_Site_List& atoms, int32_t centre_code);
void Sum_Sfac_Neutron(Hkl_Reflection_List& reflections, const Atom_Site_List& atoms, int32_t centre_code);
// The bytes the list tables hold.
std::size_t sfac_list_table_bytes();

}  // namespace murv
