// State of the per-cycle results listing: the work arrays that carry one cycle's update of
// the refinable quantities from the update step to the blocks that print them, the switches
// of the call, and the table through which the listing reaches the routines of other modules
// (the magnetic and profile listings, the reliability factors, the Fourier-filtered
// background), bound by the build and replaced by stand-ins in tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_limits.h"
#include "runtime/array.h"
#include "runtime/fstr.h"

namespace kv {

struct ListingState {
  // One flag per parameter number: its value, shift and sigma were recorded in VALX, DVX and
  // SVALX during this call (the first quantity with a positive multiplier records them).
  fio::Array<Logical1, 1> Par_Stored;
  // Shift and sigma of the quantities of the block being written, by slot number.
  fio::Array<float, 1> Cur_Shift, Cur_Sigma;
  // Parameters stopped at a limit during this call (the entries of JPOUT).
  int32_t Limit_Count = 0;
  // "L.S." for every pattern, "M.L." for refined patterns weighted by Iwg 1.
  Vec<fio::FStr<4>, NPATT> Method_Label;
  // Factors of the listed x, y, z of the current phase (1, or the cell length of the
  // layer axis).
  Vec<float, 3> Layer_Mult;
  // The six betas of an atom and their sigmas, times 10000.
  Vec<float, 6> Beta_E4, SBeta_E4;
  fio::FStr<256> Aux_Text;
  int32_t Current_Phase = 0;
  // Final: the summary and the refined-parameters file are written (last cycle, or
  // convergence). Out: the blocks of the main listing are written (Final, or Sho = 0).
  bool Final = false, Out = false;

  // The work arrays sized for the run: by MaxPARAM, and never below the 800 slots of a
  // phase's profile table, since Cur_Shift and Cur_Sigma are indexed by slot.
  void size_for_run();
  void reset();
};
ListingState& listing();

// The routines of other modules that the per-cycle listing calls.
struct ListingLinks {
  // (atom count, phase, atom offset, limit count, spherical flag, Out, Final, Par_Stored)
  std::function<void(int32_t nat, int32_t phase, int32_t offset, int32_t& limit_count, bool spherical, bool out,
                     bool final, fio::Array<Logical1, 1>& stored)>
      Write_Magnetic_Results;
  // (pattern, phase, limit count, Out, Final, Par_Stored)
  std::function<void(int32_t p, int32_t phase, int32_t& limit_count, bool out, bool final,
                     fio::Array<Logical1, 1>& stored)>
      Write_Profile_Params;
  std::function<void(int32_t p)> Rfactor_Stats_Pattern;
  std::function<void(int32_t p, bool out, bool final, int32_t cycle, std::string_view method)>
      Write_Reliability_Factors;
  std::function<void(int32_t listing, int32_t cycle)> Calc_Rfactors_Phase;
  // (pattern, work size)
  std::function<void(int32_t p, int32_t n)> Fourier_Filter_Background;
};
ListingLinks& listing_links();

// Work state of the profile listing of one phase in one pattern, overwritten by every call:
// the sigma and shift of each profile slot, the propagation vectors' sigmas and shifts, the
// multi-axial preferred-orientation rows as listed, and the cell of the refined metric.
struct ProfileListingState {
  Vec<float, 800> Prof_Sigma, Prof_Shift;
  fio::FStr<50> Note_Text;
  std::string Run_Format;
  Mat<float, 24, 3> Kvec_Sigma, Kvec_Shift;
  Vec<float, 5> MD_R, MD_R_Sigma, MD_Frac, MD_Frac_Sigma;
  Mat<float, 6, 6> Cell_Cov;
  Vec<float, 6> Cell_New, Cell_Shift;
  Vec<float, 24> Dom_Frac, Dom_Frac_Sigma;
  void reset() { reset_record(*this); }
};
ProfileListingState& profile_listing();

// The profile listing of phase ph in pattern p (see kv_profile_params.cpp).
void Write_Profile_Params(int32_t p, int32_t ph, int32_t& limit_count, bool out, bool final,
                          fio::Array<Logical1, 1>& stored);
// The magnetic results of magnetic phase iph (nat atoms after the iat0 atoms of the earlier
// phases; see kv_magnetic_results.cpp). spherical is 1 for a magnetic phase with Jbt < 0.
void Write_Magnetic_Results(int32_t nat, int32_t iph, int32_t iat0, int32_t& limit_count, int32_t spherical,
                            bool out, bool final, fio::Array<Logical1, 1>& stored);

}  // namespace kv
