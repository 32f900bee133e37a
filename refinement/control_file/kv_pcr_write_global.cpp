// The Laue and single-crystal block of a pattern (Uni 10) and the global blocks after the
// phases: limits, Monte Carlo, annealing or single-crystal settings, linear restraints, range
// lines and intensity-scale lines.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_model.h"
#include "refinement/control_file/kv_pcr_output.h"
#include "refinement/control_file/kv_pcr_write_detail.h"
#include "refinement/control_file/kv_pcr_writer.h"
#include "refinement/state/kv_state.h"

namespace kv {

namespace {

// Writes the Laue or single-crystal set block of one pattern and the blocks that close the control
// file. Each public function reads the shared records, puts heading comments and values into the
// PcrOutput, and refuses when a count does not fit its table. Coefficients and codes come from the
// global slots of a pattern through gv and gc, with fixed slot ranges for efficiency, absorption
// and spectrum. The limit, search and restraint lines must match what read_trailing_blocks()
// expects, including values whose sign serves as a flag.
constexpr int32_t Spectrum_Chebyshev = 1, Spectrum_File = 2;
constexpr int32_t Abs_Exponential = 1, Abs_Spherical = 2;
constexpr int32_t Cry_Montecarlo = 2, Cry_Annealing = 3, Cry_Single_Crystal = 4;
constexpr int32_t Isy_Basis_Functions = -2;
constexpr int32_t Max_Switches = 12;
constexpr int32_t Live_Plot = 4;

using pcr_write::gc;
using pcr_write::gv;

// Lines of six values of global slots first ... of pattern p.
void six_value_lines(PcrOutput& out, int32_t p, int32_t first, int32_t lines) {
  // Each line moves on by six slots: first 17 with two lines covers slots 17 to 28.
  for (int32_t l = 0; l < lines; ++l) {
    const int32_t s = first + 6 * l;
    out.put("(6f12.5)", gv(s, p), gv(s + 1, p), gv(s + 2, p), gv(s + 3, p), gv(s + 4, p), gv(s + 5, p));
  }
}

// Inc_Spect is both a selector and a count: 0 writes nothing, 1 the Chebychev coefficients, 2 a
// file name, and a larger value is the number of histogram points.
void write_spectrum(PcrOutput& out, int32_t i) {
  const Pattern_Controls& c = pat(i);
  if (c.Inc_Spect == 0) return;
  if (c.Inc_Spect == Spectrum_Chebyshev) {
    out.put("(a)", "!");
    out.put("(a)", "! Chebychev coefficients for modelling the incident spectrum (up to 60 values) ");
    out.put("(a)", "! Codes are hidden, for refining use: VARY flux_n (max: VARY flux_60)");
    out.put("(a)", "!   Lambda_min     Lambda_max    Lambda_norm");
    out.put("(3f15.5)", c.Lambda_min, c.Lambda_max, c.Lambda_norm);
    out.put("(a)", "!");
    // Ten lines of six from slot 41 cover slots 41 to 100, the 60 coefficients the heading speaks
    // of. Their codes are not written.
    return six_value_lines(out, i, 41, 10);
  }
  if (c.Inc_Spect == Spectrum_File) {
    out.put("(a)", "! The incident spectrum is fixed and stored in the file below");
    out.put("(a)", "W_HISTOGRAM  " + std::string(c.Histogram_File_Name.trimmed()));
    return out.put("(a)", "!");
  }
  const int32_t n = c.Inc_Spect;
  // Point j takes its wavelength from Bkg_Position(j) and its flux from slot 40 + j, so the count
  // has to fit both tables. The refusal quotes the smaller of the two limits.
  if (n > IBACP || 40 + n > NGL)
    return out.refuse(" => Too many histogram points of pattern " + std::to_string(i) + ": " +
                      pcr_write::count_text(n, std::min(IBACP, NGL - 40)));
  out.put("(a)", "!");
  out.put("(a)", "! Histogram coefficients for interpolating the incident spectrum ");
  out.put("(a)", "!    Wavelength         Flux             Code");
  for (int32_t j = 1; j <= n; ++j) out.put("(2f15.5,f15.2)", c.Bkg_Position(j), gv(40 + j, i), gc(40 + j, i));
}

void write_absorption_and_efficiency(PcrOutput& out, int32_t i) {
  const Pattern_Controls& c = pat(i);
  // The exponential model uses slots 13 to 16 with their codes, then 17 to 28 and 29 to 40 for the
  // two Chebychev sets, ending just below the spectrum's first slot, 41. The spherical model uses
  // 13 to 18 with codes, so the same slots mean different things under the two models.
  if (c.Abs_Model == Abs_Exponential) {
    out.put("(a)", "!");
    out.put("(a)", "! Coefficients for modelling the absorption correction");
    out.put("(a)", "! A, B, C, D coefficients (exponential) and codes");
    out.put("(4f12.5)", gv(13, i), gv(14, i), gv(15, i), gv(16, i));
    out.put("(4f12.2)", gc(13, i), gc(14, i), gc(15, i), gc(16, i));
    out.put("(a)", "! Absorption Chebychev coefficients for horizontal variable ");
    out.put("(a)", "! Codes are hidden, for refining use: VARY abs_n (max: VARY abs_12)");
    six_value_lines(out, i, 17, 2);
    out.put("(a)", "! Absorption Chebychev coefficients for vertical variable ");
    six_value_lines(out, i, 29, 2);
    out.put("(a)", "!");
  } else if (c.Abs_Model == Abs_Spherical) {
    out.put("(a)", "!");
    out.put("(a)", "! Absorption Coefficients for pseudo-spherical correction ");
    out.put("(6f12.5)", gv(13, i), gv(14, i), gv(15, i), gv(16, i), gv(17, i), gv(18, i));
    out.put("(6f12.2)", gc(13, i), gc(14, i), gc(15, i), gc(16, i), gc(17, i), gc(18, i));
  }
  // The efficiency lines do not depend on the absorption model. They take slots 1 to 12, below the
  // absorption slots.
  if (c.Det_Eff != 1) return;
  out.put("(a)", "!");
  out.put("(a)", "! Detector Efficiency correction coefficients ... (codes hidden, use VARY eff_n)");
  if (c.Job == 0 || c.Job == 2) out.put("(a)", "! The First coefficient is the synchrotron polarisation: rho ");
  six_value_lines(out, i, 1, 2);
}

}  // namespace

// The three model selectors decide only the headings: with all of them 0 the block is titled as
// single-crystal sets, but the line of numbers has the same form.
void write_laue_block(PcrOutput& out, int32_t i) {
  const Pattern_Controls& c = pat(i);
  const bool laue = c.Inc_Spect != 0 || c.Abs_Model != 0 || c.Det_Eff != 0;
  const char* tail = " Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)";
  if (laue) {
    out.put("(a)", "!   Information about Laue patterns");
    out.put("(a,a)", "! Laue_Sets  ", tail);
  } else {
    out.put("(a)", "!   Information about Monochromatic multiphasic single crystals");
    out.put("(a,a)", "! SXtal_Sets ", tail);
  }
  out.put("(4i10,3f17.5)", c.Laue_Sets, c.Inc_Spect, c.Abs_Model, c.Det_Eff, c.Thmin, c.Thmax, c.Delta_SinT_Lamb);
  out.put("(a)", "!   List of Intensity files:");
  const fio::Array<fio::PathText, 2>& names = program().Laue_File_Name;
  // An unallocated name table counts as zero rows, so a pattern that claims sets without names is
  // refused before any name is read.
  const int32_t rows = names.allocated() ? names.ubound(1) : 0;
  if (c.Laue_Sets > rows)
    return out.refuse(" => Laue sets of pattern " + std::to_string(i) + " without their file names: " +
                      pcr_write::count_text(c.Laue_Sets, rows));
  for (int32_t s = 1; s <= c.Laue_Sets; ++s) out.put("(a)", "     " + std::string(names(s, i).trimmed()));
  // The VARY and FIX lines stand before the coefficients because the reader applies their keywords
  // to the codes right after reading the coefficient lines.
  if (c.Vary_Flag) {
    out.put("(a)", "!");
    out.put("(a)", c.Vary_Line.trimmed());
  }
  if (c.Fix_Flag) {
    out.put("(a)", c.Fix_Line.trimmed());
    out.put("(a)", "!");
  }
  write_spectrum(out, i);
  write_absorption_and_efficiency(out, i);
}

namespace {
constexpr double Deg_Per_Rad = 57.29577951308232;
}  // namespace

void write_limit_lines(PcrOutput& out) {
  const Run_Controls& r = runc();
  if (r.Nre == 0) return;
  const Refinement_Arrays& a = arrays();
  // The upper bound of ILI serves as the limit for both the number of lines and the parameter
  // numbers they hold.
  const int32_t maxpar = a.ILI.allocated() ? a.ILI.ubound(1) : 0;
  if (r.Nre < 0 || r.Nre > maxpar)
    return out.refuse(" => Too many limit lines: " + pcr_write::count_text(r.Nre, maxpar));
  // Steps and boundary conditions are given real values only for Cry beyond 2 in size; otherwise
  // both columns are written as 0.
  const bool steps = std::abs(r.Cry) > 2;
  out.put("(a)", steps ? "! Limits for selected parameters (+ steps & BoundCond for SA):"
                       : "! Limits for selected parameters :");
  for (int32_t k = 1; k <= r.Nre; ++k) {
    const int32_t n = a.ILI(k);
    if (n < 1 || n > maxpar)
      return out.refuse(" => Parameter number of limit line " + std::to_string(k) + " out of range: " +
                        pcr_write::count_text(n, maxpar));
    // A row the set-up turned into radians (an angular rigid-body parameter of an annealing
    // run) is written in degrees again, as the file gave it; the state is not changed.
    const bool radians = a.VL_Ch.allocated() && k <= a.VL_Ch.ubound(1) && a.VL_Ch(k) != 0;
    // A limit stored as 0.5236 is written as about 30 when its row is marked. The product is
    // formed in double and then narrowed to float.
    auto as_given = [radians](float v) { return radians ? float(double(v) * Deg_Per_Rad) : v; };
    float step = 0;
    int32_t cond = 0;
    if (steps) {
      const float dvx = as_given(a.DVX(k));
      // A VX above 0.01 marks a step that was read negative. The floor of 0.001 keeps the minus
      // sign alive for a zero step: DVX 0 goes out as -0.001, DVX 0.02 as -0.02.
      step = a.VX(k) > 0.01f ? -std::max(dvx, 0.001f) : dvx;
      cond = a.JPOUT(k);
    }
    // The limits and the name are looked up by parameter number n, the step and condition by line
    // k.
    out.put("(i4,3f12.4,i4,2x,a)", n, as_given(a.VLIM1(n)), as_given(a.VLIM2(n)), step, cond, a.NAMPAR(n).view());
  }
}

namespace {

void write_annealing(PcrOutput& out) {
  const Run_Controls& r = runc();
  // The reader stores Accept without its sign, so the minus is put back when use_chi2 is set.
  const float accept = r.use_chi2 ? -r.Accept : r.Accept;
  // The reader fills the whole seed array with one number, so the first element stands for all. A
  // zero seed leaves the column out.
  const int32_t seed = r.Seed_Random(1);
  if (seed == 0) {
    out.put("(a)", "! T_ini   Anneal  Accept NumTemps NumThCyc InitConf");
    out.put("(3f8.3,3i9)", r.T_ini, r.Anneal, accept, r.NumTemps, r.NumThCyc, r.InitConf);
  } else {
    out.put("(a)", "! T_ini   Anneal  Accept NumTemps NumThCyc InitConf  Seed_Random");
    out.put("(3f8.3,3i9,i13)", r.T_ini, r.Anneal, accept, r.NumTemps, r.NumThCyc, r.InitConf, seed);
  }
  out.put("(a)", "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor");
  out.put("(5i8)", r.Nconfg, r.Nsolu, r.Num_Ref, r.Nscalef, r.NAlgor);
  out.put("(a)", "! ISwap     Var-Real/Imag");
  // The reader takes five integers from this line and discards the last three, so two are enough
  // here.
  out.put("(2i8)", r.ISwap, r.Var_Real_Imag);
  // The phase count is tested before ph(1) is consulted, so a model without phases writes no
  // switch line.
  if (r.Var_Real_Imag == 0 || r.Nph < 1 || ph(1).Isy != Isy_Basis_Functions) return;
  // One line: the reader takes the whole list from a single line.
  std::vector<int32_t> sw;
  for (int32_t k = 1; k <= std::min(r.Var_Real_Imag, Max_Switches); ++k) sw.push_back(r.Real_Imag_Switch(k));
  out.put("(a)", "! Coefficients for Real/Imag switch");
  out.put("(12i8)", sw);
}

void write_single_crystal(PcrOutput& out) {
  const Run_Controls& r = runc();
  out.put("(a)", "! Parameters for Single X-tal calculations");
  out.put("(a)", "! Lambda   itypd    ipow    Polarp    Polarm  UB_mat");
  out.put("(f8.4,2i8,2f10.5,i5)", r.Lambda, r.itypd, r.ipow, r.Polarp, r.Polarm, r.UB_Given ? 1 : 0);
  // The matrix rows follow only when the flag in the line above was written as 1.
  if (!r.UB_Given) return;
  out.put("(a)", "! UB_matrix");
  for (int32_t row = 1; row <= 3; ++row) out.put("(3f12.6)", r.UB_mat(row, 1), r.UB_mat(row, 2), r.UB_mat(row, 3));
}

}  // namespace

// Cry is compared exactly, as in the reader, so a value such as -3 writes no settings even though
// write_limit_lines() gives it steps.
void write_search_lines(PcrOutput& out) {
  const Run_Controls& r = runc();
  if (r.Cry == Cry_Montecarlo) {
    out.put("(a)", "! Nconfg   Nsolu  Num_Ref  Nscalef");
    out.put("(4i8)", r.Nconfg, r.Nsolu, r.Num_Ref, r.Nscalef);
  } else if (r.Cry == Cry_Annealing) {
    write_annealing(out);
  } else if (r.Cry == Cry_Single_Crystal) {
    write_single_crystal(out);
  }
}

void write_linear_restraints(PcrOutput& out) {
  const Run_Controls& r = runc();
  if (r.NLI <= 0) return;
  if (r.NLI > N_LINC) return out.refuse(" => Too many linear restraints: " + pcr_write::count_text(r.NLI, N_LINC));
  out.put("(a,i2,a)", "!  Set of ", r.NLI, " linear restraints:");
  out.put("(a)", "!  Identifier, number of coeff., value, sigma / List of coeff & Parameters ");
  for (int32_t k = 1; k <= r.NLI; ++k) {
    const Linear_Restraint& lr = r.Linear_Restraints(k);
    // Checked for every restraint before its terms are touched; a refusal here ends the block with
    // the earlier restraints already in the output.
    if (lr.LR_Nterm < 0 || lr.LR_Nterm > N_LR_TERMS)
      return out.refuse(" => Too many terms in linear restraint " + std::to_string(k) + ": " +
                        pcr_write::count_text(lr.LR_Nterm, N_LR_TERMS));
    // The calculated value is for the person reading the file: the reader takes four items from
    // this line, and this stands after them.
    out.put("(a,i3,2f16.6,a,f16.6)", lr.Linear_Set_Name.view(), lr.LR_Nterm, lr.LR_Obs, lr.LR_Sig,
            "          -> Current calculated value: ", lr.LR_Calc);
    fio::OutItems pairs;
    for (int32_t j = 1; j <= lr.LR_Nterm; ++j) pairs << lr.LR_Coef(j) << lr.LR_ParNum(j);
    // An empty line would be passed over by the reader: a restraint without terms gets one
    // zero pair, which reads back as no term.
    if (lr.LR_Nterm == 0) pairs << 0.0f << int32_t(0);
    out.put_items(fio::format("(10(f8.4,i3,1x))"), pairs);
  }
}

void write_range_and_scale_lines(PcrOutput& out, int32_t Iscale, int32_t Idif) {
  const Run_Controls& r = runc();
  for (int32_t i = 1; i <= dims().npatt; ++i) {
    const Pattern_Controls& c = pat(i);
    // The condition is tested per pattern, but Rpa belongs to the run: Rpa 2 gives every pattern a
    // range line, otherwise only those with Ls2 of 4 or -4 get one. Range_Pattern also belongs to
    // the run and repeats on each line.
    if (r.Rpa != 2 && std::abs(c.Ls2) != Live_Plot) continue;
    out.put("(a,i2)", "!  2Th1/TOF1    2Th2/TOF2  Pattern #", i);
    out.put("(2f12.3,i8)", c.Range_Low, c.Range_High, r.Range_Pattern);
  }
  for (int32_t i = 1; i <= dims().npatt; ++i) {
    // Every pattern with Ppl 1 receives the same two numbers, those passed in by the caller.
    if (pat(i).Ppl != 1) continue;
    out.put("(a,i3)", "! Iscale    Idif   --> Pattern#", i);
    out.put("(2i8)", Iscale, Idif);
  }
}

}  // namespace kv
