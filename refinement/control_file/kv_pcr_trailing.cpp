// The blocks after the last phase: limit lines, the Monte Carlo, annealing or single-crystal
// settings, and the linear restraints.
#include <algorithm>
#include <cstdint>
#include <string>

#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/control_file/kv_pcr_lines.h"
#include "refinement/control_file/kv_pcr_reader.h"
#include "refinement/control_file/kv_pcr_reader_detail.h"
#include "refinement/control_file/kv_spr_file.h"

namespace kv {

namespace {

// Turns the lines after the phases into limits, search settings and restraints held in the shared
// records runc(), codes() and arrays(). read_trailing_blocks() runs the private readers in file
// order, and the first that returns false ends the reading. The limit lines must come first,
// because a Monte Carlo or annealing run takes its refined count from them. Cry selects the
// settings block that is expected, while Nre and NLI say how many limit lines and restraints
// follow.
constexpr int32_t Cry_Montecarlo = 2, Cry_Annealing = 3, Cry_Single_Crystal = 4;
constexpr int32_t Isy_Basis_Functions = -2;
constexpr int32_t Max_Switches = 12;

// The limit lines.
bool read_limit_lines() {
  const int32_t nre = runc().Nre;
  if (nre == 0) return true;
  Refinement_Arrays& a = arrays();
  const int32_t maxpar = dims().MaxPARAM;
  // The smaller of the two counts keeps a refined count above MaxPARAM from running past the end
  // of the tables.
  for (int32_t p = 1; p <= std::min(codes().Refined_Count, maxpar); ++p) {
    a.NUMPAR(p) = 0;
    a.VLIM1(p) = a.VLIM2(p) = 0;
  }
  for (int32_t l = 1; l <= nre; ++l) {
    int32_t ili = 0, jpout = 0;
    float v1 = 0, v2 = 0, step = 0;
    fio::FStr<8> name;
    if (!pcr_typed_line("ifffi8", ili, v1, v2, step, jpout, name)) return false;
    // The number read here is the index of the limit, name and mark tables below, so it is checked
    // before anything is stored.
    if (ili < 1 || ili > maxpar) {
      pcr_limit_error("parameter number of a limit line", maxpar);
      return false;
    }
    // ILI, DVX and JPOUT go by line, the limits, NAMPAR and NUMPAR by parameter number. When two
    // lines name the same parameter, the later limits win and both rows stay in ILI.
    a.ILI(l) = ili;
    a.VLIM1(ili) = v1;
    a.VLIM2(ili) = v2;
    a.DVX(l) = step;
    a.JPOUT(l) = jpout;
    a.NAMPAR(ili) = name.view();
    a.NUMPAR(ili) = 1;
    // The sign of the step is a flag: -0.02 is kept as DVX 0.02 with VX 1.0, from which
    // write_limit_lines() makes it negative again.
    if (step < 0) {
      a.DVX(l) = -step;
      a.VX(l) = 1.0f;
    }
  }
  return true;
}

// The refined count of a search is the highest parameter with a limit line; the searches
// take their parameters from 1 to that number.
void search_refined_count() {
  // Limit lines for parameters 3, 7 and 5 give 7, not 3; without limit lines the count becomes 0.
  int32_t n = 0;
  for (int32_t l = 1; l <= runc().Nre; ++l) n = std::max(n, arrays().ILI(l));
  codes().Refined_Count = n;
  runc().max_sa_param = n;
}

bool read_annealing_settings() {
  Run_Controls& r = runc();
  int32_t seed = 0;
  if (!pcr_typed_line("fffiiii", r.T_ini, r.Anneal, r.Accept, r.NumTemps, r.NumThCyc, r.InitConf, seed)) return false;
  r.Seed_Random.fill(seed);
  // A negative Accept selects use_chi2 and only its size is kept: -0.5 becomes use_chi2 true with
  // Accept 0.5.
  r.use_chi2 = r.Accept < 0;
  if (r.use_chi2) r.Accept = -r.Accept;
  int32_t unused[3] = {0, 0, 0};
  if (!pcr_typed_line("iiiii", r.Nconfg, r.Nsolu, r.Num_Ref, r.Nscalef, r.NAlgor) ||
      !pcr_typed_line("iiiii", r.ISwap, r.Var_Real_Imag, unused[0], unused[1], unused[2]))
    return false;
  // The switch line is present only under this condition, which write_annealing() repeats; the two
  // must change together or the following lines are read out of step.
  if (r.Var_Real_Imag != 0 && ph(1).Isy == Isy_Basis_Functions) {
    int32_t sw[Max_Switches] = {};
    if (!pcr_typed_line("iiiiiiiiiiii", std::span<int32_t>(sw))) return false;
    r.Real_Imag_Switch.fill(0);
    for (int32_t i = 1; i <= std::min(r.Var_Real_Imag, Max_Switches); ++i) r.Real_Imag_Switch(i) = sw[i - 1];
  }
  const int32_t ipr = pat(1).Ipr;
  if (ipr == -1 || ipr == -2) Read_Spr_File(1);
  // Read_Spr_File() hands back no result that is used here, so success is judged by the error
  // state.
  return pcr_ok();
}

bool read_single_crystal_settings() {
  Run_Controls& r = runc();
  int32_t ub = 0;
  if (!pcr_typed_line("fiiffi", r.Lambda, r.itypd, r.ipow, r.Polarp, r.Polarm, ub)) return false;
  r.UB_Given = ub != 0;
  // The three matrix rows stand in the file only when the flag is nonzero.
  if (!r.UB_Given) return true;
  for (int32_t i = 1; i <= 3; ++i)
    if (!pcr_typed_line("fff", r.UB_mat(i, 1), r.UB_mat(i, 2), r.UB_mat(i, 3))) return false;
  return true;
}

// Each set a name line and a line of coefficient and parameter-number pairs.
bool read_linear_restraints() {
  Run_Controls& r = runc();
  for (int32_t l = 1; l <= r.NLI; ++l) {
    Linear_Restraint& lr = r.Linear_Restraints(l);
    if (!pcr_typed_line("8iff", lr.Linear_Set_Name, lr.LR_Nterm, lr.LR_Obs, lr.LR_Sig)) return false;
    // The term count bounds the loop over the fixed-size coefficient and number arrays, so it is
    // checked before the pairs are read.
    if (lr.LR_Nterm < 0 || lr.LR_Nterm > N_LR_TERMS) {
      pcr_limit_error("terms of the linear restraint " + std::string(lr.Linear_Set_Name.trimmed()), N_LR_TERMS);
      return false;
    }
    fio::InTargets t;
    float coef[N_LR_TERMS] = {};
    int32_t num[N_LR_TERMS] = {};
    for (int32_t i = 0; i < N_LR_TERMS; ++i) t << coef[i] << num[i];
    if (!pcr_typed_items("fifififififififififi", t)) return false;
    // Only the first LR_Nterm pairs count. A term left at its starting zero fails the range check,
    // so a count larger than the pairs given is not accepted.
    for (int32_t i = 1; i <= lr.LR_Nterm; ++i) {
      // A term names a refined parameter by its number, 1 .. the parameter table's size.
      if (num[i - 1] < 1 || num[i - 1] > dims().MaxPARAM) {
        pcr_error({" => Linear restraint " + std::string(lr.Linear_Set_Name.trimmed()) + ": parameter number " +
                   std::to_string(num[i - 1]) + " of term " + std::to_string(i) + " is not a refined parameter (1 to " +
                   std::to_string(dims().MaxPARAM) + ")"});
        return false;
      }
      lr.LR_Coef(i) = coef[i - 1];
      lr.LR_ParNum(i) = num[i - 1];
    }
  }
  // A negative NLI reads no restraint and is stored as 0.
  r.N_Linear_Restraints = std::max(r.NLI, 0);
  return true;
}

}  // namespace

bool read_trailing_blocks() {
  if (!read_limit_lines()) return false;
  const int32_t cry = runc().Cry;
  if (cry == Cry_Montecarlo || cry == Cry_Annealing) search_refined_count();
  if (cry == Cry_Montecarlo &&
      !pcr_typed_line("iiii", runc().Nconfg, runc().Nsolu, runc().Num_Ref, runc().Nscalef))
    return false;
  if (cry == Cry_Annealing && !read_annealing_settings()) return false;
  if (cry == Cry_Single_Crystal && !read_single_crystal_settings()) return false;
  return read_linear_restraints();
}

}  // namespace kv
