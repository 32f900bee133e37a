// State of the global searches (simulated annealing and Monte Carlo): the costs of the stored
// solutions (their parameter values are SOLUC of the refinement arrays), the label of the cost,
// the places lists that tie each searched parameter to the model's tables, the saved values of
// the last move, the displaced positions of the no-derivative mode kernel, and the kernels and
// routines the searches reach through a table because other modules own them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_sfac.h"
#include "runtime/fstr.h"

namespace kv {

struct SearchState {
  // Cost of solution k (1 the best): 9.9999E+34 at the start of a phase's annealing, 1.0e25
  // for the Monte Carlo search.
  Vec<float, NSOL> SOLRF;
  // Solution k was stored by the current search (not a column left from an earlier one):
  // only those are installed by the current-phase files, the others show the current values.
  Vec<uint8_t, NSOL> Filled;
  fio::FStr<15> cost_label;
  // The places lists of the searched phase: entry j (1..Nre) at index j - 1 holds the first
  // place of searched parameter j, its further places follow from entry Nre + 1 on, parameter
  // after parameter. Atom places are atom * 65 + slot, phase places slots 1..800, domain
  // places k (member 1 of domain k) or d + k (member 2). The lists grow as needed.
  std::vector<int32_t> Atom_Places, Phase_Places, Domain_Places;
  // count(j): places of parameter j, negated for phase or domain places, 0 for none.
  std::vector<int32_t> Place_Count;
  // The places the last Shift_Anneal_Parameter moved, with their values before the move, so
  // that a rejected move restores them exactly (value + m s - m s is not exact in floats).
  struct SavedPlace {
    float* value;
    float old;
  };
  std::vector<SavedPlace> Last_Move;
  // Displaced positions of the phase's atoms for Sfac_Modes_SA (x, y, z of atom i within the
  // phase at index i - 1), valid while Mode_Pos_Ready of the phase is set.
  std::vector<std::array<float, 3>> SA_Mode_Pos;
  // The sums over the operators (cosine and sine parts) of one atom in one reflection of the
  // no-derivative nuclear kernels, with the values they were computed from, at the index of
  // the form-factor cache. A move changes one parameter, so the other atoms' sums are taken
  // again as they were (the same bits), and only the moved atom's are computed.
  struct AtomTerm {
    std::array<float, 13> from{};  // scattering vector, position, the six betas, Cen
    int32_t phase = 0, nops = 0;
    float C = 0, S = 0;
  };
  std::vector<AtomTerm> SA_Atom_Terms;

  void reset() { reset_record(*this); }
};
SearchState& search();

// The extinction correction of a reflection: sets CORR(Iref, Ipat) by the phase's model
// (pattern, reflection, phase, scattering vector, (sin theta / lambda)^2, lambda).
using ExtinctionRoutine = void (*)(int32_t Ipat, int32_t Iref, int32_t Iph, const HklReal3& H, float Stl2,
                                    float Lambda);

// What the searches call of other modules, with their one kernel signature. An empty kernel
// gives 0; an empty extinction routine leaves the correction at 1.
struct SearchServices {
  SfacKernel Sfac_Magnetic_Opt = nullptr;        // magnetic, no derivatives; reads the cache
  SfacKernel Sfac_Magnetic_Basis_Opt = nullptr;  // the same with Isy = -2
  SfacKernel Sfac_Rigid_Body_SA = nullptr;       // job 4, no derivatives
  SfacKernel Aspherical_Sfac = nullptr;          // flipping ratio (itypd 2)
  ExtinctionRoutine Extinction_Correction = nullptr;
};
// Program scope: reset_program_state restores the built-in entries.
SearchServices& search_services();

}  // namespace kv
