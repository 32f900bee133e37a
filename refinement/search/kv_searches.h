// The core of the global searches: the parameter places (how a searched parameter number moves,
// sets and reads the model's atom, phase-slot and domain-population tables), the table of the
// best solutions, the form-factor cache of a searched phase, the nuclear kernels without
// derivatives, and the cost of a configuration against profile points or integrated
// intensities. Single precision throughout, as the searches compare costs bit for bit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "refinement/kernels/kv_search_kernels.h"
#include "refinement/state/kv_search.h"
#include "runtime/array.h"

namespace kv {

// ---- parameter places and solutions -----------------------------------------------------------

// The places lists and counts of the searched parameters ILI(1..Nre) in phase Iph of pattern
// Ipat, whose atoms are Iat0 + 1 .. Iat0 + Nat. A parameter's places are of one kind: its atom
// places if it has any, else its phase slots, else its domain populations.
void Build_Parameter_Places(int32_t Ipat, int32_t Iph, int32_t Iat0, int32_t Nat, int32_t Nre);
// Moves every place of searched parameter j by its multiplier times shift, walking its further
// places from the cursor (which advances past them). A domain population moves alone, against
// the dependent population: the shift is halved until that stays in 0..1, and reduced is then
// true (the caller's trial value follows the halved shift). The moved places' old values are
// kept for restore_anneal_move.
void Shift_Anneal_Parameter(int32_t Ipat, int32_t Iph, int32_t j, int32_t& cursor, int32_t count, float& shift,
                            bool& reduced);
// Puts back, bit for bit, every place the last Shift_Anneal_Parameter moved.
void restore_anneal_move();
// Sets parameter number n to v in every place it drives (the first place takes v, every
// further one moves by its multiplier times the change).
void Set_Parameter_Value(int32_t Ipat, int32_t Iph, int32_t Iat0, int32_t Nat, int32_t n, float v);
// The value of the first place of every parameter number met in the phase's places, indexed
// by number (0..MaxPARAM; 0 for a number met nowhere).
std::vector<float> Current_Parameter_Values(int32_t Ipat, int32_t Iph, int32_t Iat0, int32_t Nat);
// Stores the current configuration as solution k with its cost, moving solutions k.. down.
void Write_Config_Params(int32_t Ipat, int32_t k, int32_t Iph, int32_t Iat0, int32_t Nat, float cost);
// Sets every place of the searched parameters to solution 1.
void Install_Best_Configuration(int32_t Ipat, int32_t Iph, int32_t Iat0, int32_t Nat);
// Sets every atom and phase place of the searched parameters to a uniform value within its
// limits.
void Random_Configuration(int32_t Ipat, int32_t Iph, int32_t Iat0, int32_t Nat);

// ---- cost -------------------------------------------------------------------------------------

// The cost of the current configuration of phase Iph in pattern Ipat over the reflections
// refl_high down to refl_low: an R factor, or a reduced chi-square when Accept was given
// negative; against the profile points of the .spr file (Ipr -1, -2) or the integrated
// intensities. With plot present, Y, YC and TXV of the pattern take the compared values. A
// zero or negative denominator gives 9.9999E+34.
void Anneal_Cost(int32_t Ipat, int32_t Iph, int32_t Iat0, int32_t refl_high, int32_t refl_low, float observed_total,
                 float& cost, std::optional<std::string_view> plot = std::nullopt);

// The slot of the phase's parameter list that scale selector 1..24 names (0 for any other).
int32_t Scale_Slot(int32_t selector);

// ---- simulated annealing ----------------------------------------------------------------------

// Where a phase's annealing stands, for the run files and listings: the searched entries'
// current values and steps, and the figures of the temperature just finished.
struct AnnealProgress {
  int32_t Ipat = 0, Iph = 0, Iat0 = 0;
  int32_t refl_high = 0, refl_low = 0;  // the reflections the search uses
  int32_t cycle = 0;                    // of the current temperature
  int32_t NT = 0;                       // temperature number, from 1
  float T = 0;
  int32_t trials = 0;                   // cost evaluations of this phase ("Num-RF-Evaluations")
  float cost = 0, best = 0;
  std::vector<float> x, step, average, sigma;  // by entry j at index j - 1
  float accepted_percent = 0, mean_cost = 0, mean_abs_delta = 0, cp = 0, mean_step = 0;
};

// The run files and listings of the annealing, and the routines of other modules it calls at
// its ends. Empty entries write nothing.
struct AnnealOutputs {
  void (*Open_Run_Files)(int32_t Ipat) = nullptr;                  // .snl with Ls2 6, .anl, .cfg
  void (*Phase_Headers)(const AnnealProgress&) = nullptr;         // of a searched phase
  void (*Search_Header)(const AnnealProgress&) = nullptr;         // with the start configuration
  void (*Cycle_Output)(const AnnealProgress&) = nullptr;          // .cfg line and structure files
  void (*Temperature_End)(const AnnealProgress&) = nullptr;       // messages and .anl line
  void (*Best_Configuration)(const AnnealProgress&) = nullptr;    // after the final cost
  void (*Write_Moment_Fourier_Coeffs)(int32_t Ipat, int32_t Iph, int32_t Iat0) = nullptr;
  // The magnetic frame of the .snl file (phase, atoms before it, mode "a").
  void (*Write_Anneal_Atoms)(int32_t Iph, int32_t Iat0, std::string_view mode) = nullptr;
  // simann.kvs with Ls2 4 or 5, rewritten every cycle by the phase's job.
  void (*Structure_File)(const AnnealProgress&) = nullptr;
  // The 3-D viewer's scene file of a phase (atoms before it, open unit, magnetic kind 0, -1 or
  // -10), which the structure file of crystal and magnetic phases is.
  void (*Write_Studio_File)(int32_t Iph, int32_t Iat0, int32_t unit, int32_t kind) = nullptr;
  void (*Close_Run_Files)(int32_t Ipat) = nullptr;
  void (*Write_Current_Phase)(int32_t Ipat) = nullptr;
  void (*Profile_Listing)(int32_t Ipat) = nullptr;                 // Ipr -1 or -2
};
// The run files and listings this module writes itself (the others empty).
AnnealOutputs built_in_anneal_outputs();
// Program scope: reset_program_state restores the built-in entries.
AnnealOutputs& anneal_outputs();

// Searches, for every phase whose data in pattern Ipat are integrated intensities (|Irf| 4),
// the values of the Nre parameters of the limits block that minimise the cost, by a Metropolis
// search at a falling temperature with adaptive steps, and leaves the best configuration in
// the model. Stops the program when the phase's form-factor cache does not fit.
void Simulated_Annealing(int32_t Ipat, int32_t Nre);

// Writes, for solutions min(Nsolu, 9) down to 1, the job code with ".so" and the solution's
// digit: every phase as a control-file phase block with that solution's atom values (which it
// installs in turn, ending with solution 1), the MAGDOM command lines rewritten.
void Write_Current_Phase(int32_t Ipat);

// The current configuration of a phase described by symmetry modes as a small scene file of
// the 3-D viewer, on an open unit: title, SPACEG, CELL and box lines, an Atom line per atom at
// its displaced position with the display part of its information text, then the BOND, CONN
// and POLY lines of the texts. A phase without atoms writes nothing.
void Write_Anneal_Structure(int32_t Iph, int32_t unit);
// The magnetic frame of phase Iph (atoms Iat0 + 1 ..) in the .snl file open on `unit`: once
// per run the phase's header (MULT and SYMM lines of the operator list, doubled for a
// centrosymmetric description, the identity alone for job 5), then per frame the count of
// operators and, for every atom that carries a moment, its distinct positions in the cell
// with the real and imaginary moment vectors and the phase each operator gives.
void Write_Anneal_Atoms(int32_t Iph, int32_t Iat0, int32_t unit);

// ---- Monte Carlo ------------------------------------------------------------------------------

// Draws Nconfg random configurations of the limits block's parameters for every phase with
// integrated intensities in pattern Ipat, keeps the Nsolu best by RF2 over the first Num_Ref
// reflections, installs the best and rates it on all reflections (run modes 2 and -2).
void Montecarlo_Search(int32_t Ipat);

}  // namespace kv
