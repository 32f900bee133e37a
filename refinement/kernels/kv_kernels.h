// The structure-factor module: the species list of every pattern and the scattering factor of
// a species, the nuclear kernel, and the choice of a phase's kernel by its job.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "refinement/state/kv_sfac.h"

namespace kv {

// ---- species set-up ---------------------------------------------------------------------------

// The form-factor model keywords: 1-8 object models, 9-15 magnetic models.
inline constexpr std::array<std::string_view, 15> Form_Model_Keys{
    "SPHS", "PARA", "ELLI", "CYLI", "SASH", "TORE", "SPHE", "ANOM",
    "MPOL", "DIPO", "QUAD", "HXAP", "OCTU", "DISP", "MULT"};
// Position 1..15 of a keyword among the first `last` keys, 0 when it is not one.
int32_t form_model_position(std::string_view typ, int32_t last = 15);

// The column of the anomalous-dispersion table for a wavelength: 1 to 4 for the first of
// 2.28962, 1.93597, 1.54051 and 0.70926 A below lambda + 0.1, else 5; 0 without a wavelength.
int32_t anomalous_column(float lambda);

// The species list of pattern Ipat for the atoms of phase Iph: neutron scattering lengths
// (Jtyp_Abs 1 or 3), X-ray coefficients with f' and f'' of column Anom_Col, or the electron
// variant (Jtyp_Abs 4); objects get their chemical species. Lists the species on the main
// listing; a type it cannot place, or a 17th species, stops the program.
void Write_Scattering_Tables(int32_t Ipat, int32_t Iph, int32_t Nat, int32_t Nsc_Abs, int32_t Anom_Col,
                             int32_t Jtyp_Abs);
// The built-in X-ray coefficients of user species k of pattern Ipat (kind 2); its name becomes
// lower case. A name the table lacks stops the program.
void Check_Xray_Coefficients(int32_t k, int32_t Ipat);
// Before species Count + 1 of pattern Ipat is stored: with 16 already in the list, the message
// line and the stop box " Too many chemical species" end the program. Returns Count + 1.
int32_t add_species(int32_t& Count);

// The magnetic section of Write_Scattering_Tables for a neutron phase of |Jbt| 1, 5 (in place of
// the nuclear section), 10 or 15 (after it): (Ipat, Iph, Nat, Iat0, Nsc_Abs, running Count); it
// stores Sp_Count(Ipat) itself. Empty: the magnetic species are not set up by this build.
using MagneticSpeciesSection = void (*)(int32_t Ipat, int32_t Iph, int32_t Nat, int32_t Iat0, int32_t Nsc_Abs,
                                          int32_t& Count);
struct SpeciesServices {
  MagneticSpeciesSection Magnetic_Form_Factors = nullptr;
};
// Program scope: reset_program_state restores the built-in section.
SpeciesServices& species_services();

// ---- species scattering factors ---------------------------------------------------------------

// f of the tabulated species n of pattern Ipat at abscissa x (2000 sin theta / lambda), by linear
// interpolation; constant outside the table; f keeps its value when no interval matches.
void Interpol_Form_Factor(int32_t Ipat, float x, int32_t n, float& f);
// f (f0 + f', or the scattering length) and f'' of species n >= 1 of pattern Ipat for phase Iph
// at (sin theta / lambda)^2 = Stl2: the table when the species is tabulated, else the
// coefficients, converted by Mott-Bethe on electron patterns (0 at Stl2 = 0). n < 1: 1 and 0.
void species_scattering_factor(int32_t Ipat, int32_t Iph, int32_t n, float Stl2, float& f, float& fpp);

// The complex form factor of an object atom: (Ipat, Iph, species, atom, Stl2, rotated indices,
// fo_re, fo_im, d fo_re / d slot, d fo_im / d slot), elements 19..64 of the two 64-element
// derivative arrays (element 0 is slot 1). The spherical-harmonic one (Sash_Form_Factor)
// serves "SASH", the object one of this table every other keyword; an empty entry leaves fo = 1.
using ComplexFormFactor = void (*)(int32_t Ipat, int32_t Iph, int32_t n, int32_t atom, float Stl2,
                                     const std::array<float, 3>& h_rot, float& fo_re, float& fo_im,
                                     float* dfo_re, float* dfo_im);
struct FormFactorServices {
  ComplexFormFactor Object_Form_Factor = nullptr;
};
// Program scope: reset_program_state restores the built-in form factors.
FormFactorServices& form_factor_services();

// The complex form factor of an atom with a form-factor model other than "SASH" (the atom's
// Typ): particles ("ELLI", "CYLI", "PARA", and any other keyword, which scatters as 1), the
// spheres "SPHE" and "SPHS", "ANOM" (refinable f' and f''), the multipolar keywords (1). n is
// the atom's species (either sign), i its global index; the derivative arrays (64 elements,
// element k - 1 for slot k), when given, are cleared and receive d fo / d slot when the phase
// has refined atoms. A particle is set up (slots frozen, rotation built, lines on the main
// listing) at its first evaluation in each cycle; a particle beyond atom 100 stops the program.
void Object_Form_Factor(int32_t Ipat, int32_t Iph, int32_t n, int32_t i, float Stl2, const std::array<float, 3>& h_rot,
                        float& fo_re, float& fo_im, float* dfo_re, float* dfo_im);
// The shape of a particle: F at Q (1/A), polar angle theta and azimuth phi of the scattering
// vector in the particle frame, from the copies of slots 19..31 (slots[k - 19]); v is the
// Cartesian scattering vector. With derivs, der receives d F / d slot for slots 19-24 (0-5),
// 26-28 (6-8: Phi, Th., Chi) and 29-31 (6-11: the weights). Keywords other than "ELLI",
// "CYLI" and "PARA" leave F as it is.
void Object_Shape_Factor(std::string_view key, const std::array<float, 13>& slots, float Q, float theta, float phi,
                         bool derivs, const std::array<float, 3>& v, float& F, std::array<float, 12>& der);
// The spherical-harmonic form factor of a "SASH" atom: core factor of species |n| times the
// populations of the harmonic set of atom i (its Spc) with their spherical-Bessel radial
// terms; derivatives of kappa (slot 19), P0 (20) and the populations (21 ..).
void Sash_Form_Factor(int32_t Ipat, int32_t Iph, int32_t n, int32_t i, float Stl2, const std::array<float, 3>& h_rot,
                      float& fo_re, float& fo_im, float* dfo_re, float* dfo_im);

// ---- kernels and their choice ---------------------------------------------------------------

// The kernel of phase job 0 (and of the nuclear part of +-10): F2 = NlatCen2 times the Friedel
// mean of |F|^2 (|F(h)|^2 for single-crystal data of |Irf| 4 with |ipow| < 2); writes ASFA,
// BSFA (times NlatCen) and, when asked, FHASEN; adds the atom derivatives to DERIV.
void Sfac_Nuclear(const KernelCall& call, float& F2, const SfacOptions& options = {});

// The kernel of phase job +-6: the nuclear kernel on the positions displaced by the symmetry
// modes (built once per phase and cycle), the coordinate derivatives of atoms whose
// coordinates are not refined themselves passed on to the refined mode amplitudes.
void Sfac_Job6(const KernelCall& call, float& F2, const SfacOptions& options = {});
// The kernel of phase job +-15: the displacively modulated structure summed exactly over the
// commensurate block of L1 x L2 x L3 cells, per cell; no lattice factor. Writes ASFA, BSFA
// (unless they are a fixed contribution), FHASEN when a Fourier file is asked for, DERIV.
void Sfac_Job15(const KernelCall& call, float& F2, const SfacOptions& options = {});

// The denominator of a propagation-vector component: 1 for an integer, else m of the first
// fraction n/m (n = 1..500, m = 2..1000, n outer) within 0.001 of |x|; 1 when none is (|x| >
// 250).
int32_t kvec_denominator(float x);
// The multipliers of the commensurate (magnetic or modulated) cell of phase Iph along a, b, c:
// the least common multiple of the denominators of vectors 1..Nk_Count (a vector used by
// magnetic atoms counts as commensurate); 1, 1, 1 for Nk_Count <= 0.
void Magnetic_Cell_Multipliers(int32_t Iph, int32_t Nk_Count, std::array<int32_t, 3>& Mcel);
// The displacement of atom K of phase Iph (job +-15) at operator Isym in the lattice cell
// (N1, N2, N3), from its dependent waves: components along a, b, c divided by the lengths of
// pattern 1 (fractions); 0 without waves.
void Moment_Components_Atom(std::array<float, 3>& Mvec, int32_t Iph, int32_t K, int32_t Isym, int32_t N1, int32_t N2,
                            int32_t N3);
inline void Modulation_Cell_Multipliers(int32_t Iph, int32_t Nk_Count, std::array<int32_t, 3>& Mcel) {
  Magnetic_Cell_Multipliers(Iph, Nk_Count, Mcel);
}
inline void Modulation_Displacement(std::array<float, 3>& Mvec, int32_t Iph, int32_t K, int32_t Isym, int32_t N1,
                                    int32_t N2, int32_t N3) {
  Moment_Components_Atom(Mvec, Iph, K, Isym, N1, N2, N3);
}
// Refuses what the job +-6 and +-15 kernels cannot compute, naming the phase: a polarisation
// vector whose amplitude number lies outside 1..A_MODES, and an atom with displacement waves
// whose N_t is 2 or 3 (its slots 19.. would be both waves and form-factor parameters).
void check_structure_models();

// ---- magnetic kernels -------------------------------------------------------------------------

// The magnetic intensity of a reflection of a phase of job +-1, +-10 or +-15 whose moments are
// complex vectors per atom (components along the cell axes for a positive job, modulus and
// angles for a negative one), with the magnetic matrices of every operator: the squared
// magnetic interaction vector times NlatCen2; Mhv(., Iref) gets the structure-factor vector
// times NlatCen; DERIV the derivatives of atom slots 1..12 (times the multiplier). The options
// give the chirality, a magnetic domain (D, t, 'T' or 'N') and the propagation vector.
void Sfac_Magnetic(const KernelCall& call, float& F2, const SfacOptions& options = {});
// The same without derivatives; the magnetic form factor of atom i of the phase comes from
// VAR(Nat (r0 - Iref) + i, 2), r0 = options.First_Reflection (computed when it is absent); the
// propagation vector is always IHKL(Iref, Ipat).
void Sfac_Magnetic_Opt(const KernelCall& call, float& F2, const SfacOptions& options = {});
// The magnetic kernel of basis functions (Isy = -2): the moment of an atom's image under an
// operator is the combination of its coefficients C1..C9 (slots 6-11, 13-15) with the basis
// vectors of the atom's set; derivatives of slots 1..15.
void Sfac_Magnetic_Basis(const KernelCall& call, float& F2, const SfacOptions& options = {});
void Sfac_Magnetic_Basis_Opt(const KernelCall& call, float& F2, const SfacOptions& options = {});
// The helix kernel (Hel = 2): every magnetic atom a Fourier component of real length Mr and
// imaginary length Mi normal to the axis (Phi, Theta), turned by Chi about it; slots 1..12.
void Sfac_Magnetic_Helix(const KernelCall& call, float& F2, const SfacOptions& options = {});
// The conical kernel of job +-5: no symmetry, every atom a moment Mom at the half-angle Phic
// from the first atom's cone axis with a phase; options.Hkl_Int are the integer indices.
void Sfac_Magnetic_Job5(const KernelCall& call, float& F2, const SfacOptions& options = {});

// The set-up shared by the magnetic kernels and the job +-15 kernel, run when the phase's
// prepared mark (Mag_Setup_Done) is clear: every refined phase slot `phase_slot` of the
// phase's atoms is reduced to its fractional part (sign kept), the phase's prepared moments
// are invalidated for every pattern, and the mark is set. True when it ran.
bool magnetic_phase_setup(int32_t Iph, int32_t Iat0, int32_t Nat, int32_t phase_slot);
// The magnetic form factor of species n of pattern Ipat at (sin theta / lambda)^2: the
// tabulated one (2000 sin theta / lambda) when Nsc < 0 and n <= |Nsc|, else <j0>.
float magnetic_form_factor(int32_t Ipat, int32_t n, float Stl2);
// Refuses, naming phase and atom, what the magnetic kernels cannot compute: a magnetic atom
// whose Mag lies outside the phase's matrix (or basis-function) sets, and one without a
// magnetic species >= 1 (jobs +-5, helices, moments and basis functions).
void check_magnetic_models();
// The magnetic section of the species set-up (bound in species_services()).
void magnetic_species_tables(int32_t Ipat, int32_t Iph, int32_t Nat, int32_t Iat0, int32_t Nsc_Abs, int32_t& Count);

// ---- magnetic files ---------------------------------------------------------------------------

// The reflection file of phase ph in pattern p (n reflections) with observed and calculated
// F2 of the merged reflections and RF2, and for pattern 1 with SAVE_MAG_STRF the .mstf file of
// magnetic structure factors and interaction vectors.
void Write_Mstf_File(int32_t p, int32_t n, int32_t ph);
// The crystallographic components of the moments' Fourier coefficients (spherical slots 6-11)
// of phase Iph, with the cell lengths of pattern Ipat, on the main listing.
void Write_Moment_Fourier_Coeffs(int32_t Ipat, int32_t Iph, int32_t Iat0);

// The kernel value of reflection Iref of phase Iph in pattern Ipat by the phase's job, stored in
// FF(Iref, Ipat) and returned: profile-matching jobs keep FF; +-10 and +-15 reflections with a
// nuclear and a magnetic part keep the magnetic part in stored_magnetic_part. The caller clears DERIV.
float sfac_dispatch(int32_t Ipat, int32_t Iref, int32_t Iph, const HklReal3& Hkl_Real, float Stl2);
// The magnetic part of reflection r in pattern p: BK(MaxPOINT - MaxREFLX + r, p). A pattern whose
// points reach that tail stops the program.
float& stored_magnetic_part(int32_t r, int32_t p);
// Refuses, naming the phase, a job outside the choice table or one whose kernel this build
// lacks, and a pattern with more points than MaxPOINT - MaxREFLX when a phase keeps magnetic
// parts in the background's tail.
void check_kernel_choice();

}  // namespace kv
