// Integrated data in the least-squares cycle: the extinction correction of a single-crystal
// reflection, the structure-factor dispatch of integrated reflections (magnetic domains,
// chirality, the magnetic part kept in the tail of BK), the calculated intensities with their
// normal equations, the simulations without derivatives and the agreement factors.
//
// Rows: the integrated reflections of phase 1 end at MaxREFLX, each later phase below the
// earlier ones; a block is walked from its highest row down (the order of the .int file). The
// half-wavelength companions of the pattern lie below every block: the c-th reflection with a
// companion (IWW not 0, in a phase whose x-Lambda/2 is active), counted over the pattern's
// phases in order, has its companion at MaxREFLX - S - c (S all integrated rows).
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "refinement/state/kv_sfac.h"

namespace kv {

// ---- scale factors ------------------------------------------------------------------------------

// The phase slot of the scale factor of group code 0..24 (codes 0 and 1 share slot 1); with
// N_Domains the slots of codes 2..24 hold the domain fractions.
inline constexpr std::array<int32_t, 25> SCALE_SLOT{1,  1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                                    26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
inline constexpr int32_t PS_Ext1 = 13;         // Ext1 .. Ext7 in slots 13 .. 19
inline constexpr int32_t PS_Half_Lambda = 35;  // x-Lambda/2
inline constexpr int32_t PS_Chir_Frac = 39;    // the chiral fraction (shares slot 39 with Shift2)

// ---- extinction ----------------------------------------------------------------------------------

// CORR(r, n) of reflection r of phase p in pattern n by the phase's Ext-Model (0 none, 1
// Shelx-like isotropic, 2 Becker-Coppens Gaussian, 3 Becker-Coppens Lorentzian, 4 Shelx-like
// anisotropic), from F2 = FF(r, n); hkl the scattering vector, s2 = (sin theta / lambda)^2,
// lambda in A. Single precision throughout.
//
// Derivatives: the refined extinction parameters get DERIV(N) = m F2 (dy/dE) / y, so that
// DERIV(N) CORR is the derivative of F2 CORR (m the slot's multiplier). Because y depends on
// F2, the derivatives of F2 already in DERIV (the kernel's) are first multiplied by
// 1 + d ln y / d ln F2: DERIV CORR is then the derivative of F2 CORR for them too.
//
// A reflection with |sin theta| >= 1, or whose correction is not a finite positive number,
// keeps the starting factor and sets the run's Extinction_Warning.
void Extinction_Correction(int32_t n, int32_t r, int32_t p, const HklReal3& hkl, float s2, float lambda);

// ---- the structure-factor dispatch -------------------------------------------------------------

// The value of the call's integrated reflection iref of phase iph in pattern ipatt by the job:
// kernels through kernel_table() (and search_services().Aspherical_Sfac for flipping ratios),
// magnetic domains summed with their populations, the two chiralities mixed by the chiral
// fraction. The structural derivatives the kernels add carry the same weights as their values;
// the population and chiral-fraction derivatives are added. The magnetic part goes to
// stored_magnetic_part(iref, ipatt). hkl_int the integer indices, the call's hkl the scattering
// vector (both doubled for a half-wavelength companion, whose iref is the reflection's own). In cycle 1 a
// phase with a domain set writes its line to _mdom.hkl when Hkl is 10. A job without a kernel
// on this path stops the run naming phase and job.
void Sfac_Dispatch_Sxtal(const KernelCall& call, const std::array<int32_t, 3>& hkl_int, float& value);

// ---- calculated intensities and normal equations ----------------------------------------------

// FF and CORR of every integrated reflection and companion of pattern ipatt, each observation's
// calculated intensity and its weighted contribution to VX and RJAC (upper triangle; only added
// to). The domain variant takes the scale of a reflection as Scale1 times its domain fraction,
// the last fraction 1 minus the others, for the phases with N_Domains.
void Sxtal_Intensities_Lsq(int32_t ipatt, int32_t NPAR);
void Sxtal_Intensities_Lsq_Dom(int32_t ipatt, int32_t NPAR);

// ---- simulations ----------------------------------------------------------------------------------

// FF and CORR as the least squares compute them, without normal equations; ratio(p) (p = 1..16
// at index p - 1) the observed over the calculated sum of phase p's observations, companions
// included (0 without calculated sum). With Cry 4 flipping ratios replace FOBS.
void Simulate_Flipping_Ratios(int32_t ipatt, std::array<float, 16>& ratio);
// FF and CORR of every integrated reflection from the value-only kernels of the searches, no
// scale; the companions by the dispatch.
void Simulate_Sxtal_Intensities(int32_t ipatt);

// ---- agreement factors ------------------------------------------------------------------------------

// RF2, RF2w, RF and Chi2 of phase iph in pattern ipatt (with the fundamental/satellite split and
// the flipping-ratio factors), stored as Chi2_Intens and R_BRAGG_PHASE. mode 2 silent, 0 the
// per-cycle report (screen and listing, Max_Delta_Sigma), 1 the final report (summary and
// listing, with the listing outputs below); plot_argument goes to Update_Live_Plot.
void Sxtal_Statistics(int32_t ipatt, int32_t iph, int32_t mode, int32_t plot_argument);

// What the walk of the statistics hands to the reflection listing and the side files (mode 1)
// and to the file of calculated intensities (Cry 4): row, calculated value and magnetic part,
// and for an observation its difference, weighted difference and mark (" Excl" or blanks).
struct SxtalWalkRow {
  int32_t ipatt = 0, iph = 0, row = 0;
  bool member = false;  // a member of a group, closed by a later row
  float calc = 0, magnetic = 0, group_calc = 0, delta = 0, delta_w = 0;
  float scale = 0, half_term = 0;  // the scale of the row's code and its half-wavelength term
  const char* mark = " Excl";
};
// The listings of other modules the statistics feed; empty entries write nothing.
struct SxtalListingLinks {
  std::function<void(int32_t ipatt, int32_t iph)> Start_Listing;      // mode 1, before the walk
  std::function<void(const SxtalWalkRow&)> Reflection_Line;         // mode 1, every row
  std::function<void(int32_t ipatt, int32_t iph)> Finish_Listing;     // mode 1, after the walk
  std::function<void(int32_t ipatt, int32_t iph)> Calculated_Int_File; // Cry 4, every mode, last
};
// Program scope: reset_program_state empties it.
SxtalListingLinks& sxtal_listing_links();

}  // namespace kv
