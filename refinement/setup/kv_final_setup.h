// The closing steps of the run set-up: the counts of a global search in the pattern
// conditions, the listing of limits, search settings and symbolic names that ends the
// preliminary calculations, the final checks (every refined parameter reaches the normal
// matrix, observed points without counts, the point budget, the pre-scaling of a single
// flipping-ratio pattern) and the calculation modes the profile and structure-factor code use.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kv {

// Routines of other modules the final checks call; kv2k binds them, the tests bind stand-ins.
struct FinalSetupServices {
  // Per phase of pattern p with flipping ratios: observed over calculated sum, 0 when unusable.
  std::function<void(int32_t p, std::array<float, 16>& ratio)> Simulate_Flipping_Ratios;
};
FinalSetupServices& final_setup_services();

// " => Montecarlo search for a number of " / " => Simulated Annealing for a number of " Nre
// " parameters" on the listing and the summary; Nre 0 stops the run.
void write_montecarlo_count();
void write_annealing_count();

// The name with its last "_ph1" cut when no digit follows it (phases 10 to 16 keep theirs),
// the first 8 characters of what is left right-justified within those 8; other names as given.
std::string cut_phase_one_suffix(std::string_view name);
// VALX of every refined cell parameter from the cell of its phase in each pattern (a and c
// only for the hexagonal Laue classes 8 to 12).
void refresh_cell_values();
// The unrefined-atom flags, the limits, the Monte Carlo or annealing settings, the names and
// initial values, and " => End of preliminary calculations !".
void write_limits_and_names();

// NPAR_PHASE: the distinct parameter numbers among each phase's atom, vector, domain and
// phase-slot codes of every pattern.
void count_phase_parameters();
// One pass over the code arrays in the search order (patterns: global then phase codes; atoms;
// vectors then domains), recording the first place of every number 1 .. Refined_Count:
// Refined_Atom_Count of each phase and the numbers found nowhere (each reported), returned.
int32_t find_normal_matrix_holes();
// Cry 0: points of profile patterns with variance at most 1e-6 get Y 1 and VAR 1e6.
void repair_zero_counts();
// Per pattern: Irf 2 for |Jbt| 2 phases, the point budget, the flipping-ratio pre-scaling.
void check_patterns_and_flipping_ratios();
// The final checks in their order (NPAR_PHASE, holes for |Cry| < 2, zero counts, patterns).
void final_checks();
// The calculation modes per phase and pattern with their listing (the last set-up step).
void Write_Calc_Mode();
// The name of calculation mode m (0-18), blank-padded to 15 characters.
std::string calc_mode_name(int32_t m);

}  // namespace kv
