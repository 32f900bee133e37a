// Shared helpers of the integrated-data routines of the cycle (kv_sxtal.h): where a phase's
// block and the half-wavelength companions lie, the scattering vector and (sin theta/lambda)^2
// of a row, the scale of a group, and the warnings said once per run.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_sfac.h"

namespace kv::sxtal_detail {

// Warnings said once per run (run scope).
struct SxtalRunState {
  bool Ext1_Warned = false;       // a negative Ext1 of model 1 was replaced
  Vec<uint8_t, NPHT> Dof_Warned;  // Nobserv <= P was reported for the phase
  void reset() { reset_record(*this); }
};
SxtalRunState& sxtal_run();

// The phase takes part in the integrated data of the pattern: |Irf| 4, or the run mode Cry 4.
bool integrated_phase(int32_t ipatt, int32_t iph);
// S: the integrated rows of every phase of the run in the pattern.
int32_t integrated_rows(int32_t ipatt);
// The rows of phase iph's block, first (lowest) .. last (highest); empty when last < first.
struct Block {
  int32_t first = 1, last = 0;
};
Block PhaseBlock(int32_t ipatt, int32_t iph);
// The phase's x-Lambda/2 is active: refined, or above 1e-4.
bool half_lambda_active(int32_t ipatt, int32_t iph);
// Companions of the phases before iph (the counter a phase starts from).
int32_t companions_before(int32_t ipatt, int32_t iph);
// The row of the c-th companion of the pattern: MaxREFLX - S - c. A row that reaches the
// generated reflections (or row 0) stops the run with " Too many reflections".
int32_t companion_slot(int32_t ipatt, int32_t S, int32_t c);

// The atoms of the phases before iph.
int32_t atom_list_offset(int32_t iph);
// Indices of a row and its scattering vector: h + kvec for a satellite (vector max(IHKL, 1)).
struct RowIndices {
  std::array<int32_t, 3> hkl_int{};
  HklReal3 hkl{};
  float s2 = 0;
};
RowIndices indices_of_row(int32_t ipatt, int32_t iph, int32_t row);
// (sin theta / lambda)^2 = (A h^2 + B k^2 + C l^2 + D k l + E h l + F h k) / 4 from the metric
// coefficients Cell_A .. Cell_F of the phase in the pattern.
float reflection_stl2(int32_t ipatt, int32_t iph, const HklReal3& h);

// The value, parameter number and multiplier of a phase slot.
struct SlotParameter {
  float value = 0;
  int32_t number = 0;
  float mult = 0;
};
SlotParameter phase_slot_parameter(int32_t iph, int32_t slot, int32_t ipatt);
// The domain fractions of a phase with N_Domains: fraction(d) for d = 1..N at index d, the last
// one 1 minus the others (number 0); fraction(0) = 0.
struct DomainFractions {
  int32_t N = 0;
  std::array<SlotParameter, 25> f{};
};
DomainFractions domain_fractions_of(int32_t ipatt, int32_t iph);

// Ends the run through the stop box with the line (also written to the screen and listing).
[[noreturn]] void stop_with_line(std::string_view line);

}  // namespace kv::sxtal_detail
