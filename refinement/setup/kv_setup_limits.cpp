// The parameters of a global search counted in the pattern conditions, and the listing that
// ends the preliminary calculations: limits by row, the Monte Carlo or simulated-annealing
// settings, and the symbolic name and initial value of every refined parameter (cell values
// refreshed from the cells first, the phase-1 part of names cut in the global-search modes).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "refinement/codes/kv_codewords.h"
#include "refinement/names/kv_param_names.h"
#include "refinement/setup/kv_final_setup.h"
#include "refinement/setup/kv_setup_detail.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"

namespace kv {

using namespace setup_detail;

namespace {

// Values of Cry that select which search settings are listed.
constexpr int32_t Cry_Montecarlo = 2, Cry_Annealing = 3;
// Laue numbers 8 to 12, both included, get the reduced set of cell values in
// refresh_cell_values().
constexpr int32_t Laue_Hexagonal_First = 8, Laue_Hexagonal_Last = 12;
// Name_Width is the full width of a symbolic name; Name_Head is the leading part that is
// right-justified once the phase suffix is cut.
constexpr std::size_t Name_Width = 20, Name_Head = 8;

// VLIM1 / VLIM2 of parameter n, 0 for a number outside the arrays (a damaged limits row).
float limit(const fio::Array<float, 1>& v, int32_t n) {
  return v.allocated() && n >= v.lbound(1) && n <= v.ubound(1) ? v(n) : 0.0f;
}

void write_limits() {
  const Run_Controls& r = runc();
  if (r.Nre == 0) return;
  Refinement_Arrays& a = arrays();
  out7("(/a/)", " => The following parameter limits have been read:");
  // The count from the control file is held to the rows that were allocated; without the array no
  // row is listed.
  const int32_t rows = std::min(r.Nre, a.ILI.allocated() ? a.ILI.ubound(1) : 0);
  for (int32_t i = 1; i <= rows; ++i) {
    // Two kinds of index meet here: the limits are looked up by parameter number n, the step and
    // the boundary flag by row i.
    const int32_t n = a.ILI(i);
    out7("(a,i4,a,2f10.4,a,f10.4,i5)", "  -> Parameter no.: ", n, " Limits: ", limit(a.VLIM1, n), limit(a.VLIM2, n),
         " Step for SA & BoundaryCond: ", a.DVX(i), a.JPOUT(i));
  }
}

void write_montecarlo_settings() {
  const Run_Controls& r = runc();
  out7("(/a,i7,a,i4,a)", "  => A number of ", r.Nconfg, " random configurations will be tested on ", r.Num_Ref,
       " observations");
  out7("(a,i3,a)", "     The best ", r.Nsolu, " solutions will be printed");
  if (r.Nscalef != 0) out7("(a)", "     The scale factor will be calculated automatically");
}

// The coefficients allowed to switch between real and imaginary, as the control file lists
// them (I8 fields); a negative count gives the message with an empty list.
void write_real_imag_switch() {
  const Run_Controls& r = runc();
  // Twelve is the number of I8 fields in the format below, so the clamp and the format have to
  // change together.
  const int32_t n = std::clamp(r.Var_Real_Imag, 0, 12);
  // One item more than the coefficients: item 0 carries the text and items 1 to n the numbers, so
  // the list is valid for n = 0.
  std::vector<fio::OutItem> items(std::size_t(n) + 1);
  items[0].kind = fio::ItemKind::Char;
  items[0].s = " => Coefficients allowed to switch Real/Imaginary:";
  for (int32_t k = 1; k <= n; ++k) items[std::size_t(k)].i = r.Real_Imag_Switch(k);
  fio::write_items(listing_out(), fio::format("(a,12i8)"), items);
}

void write_annealing_settings() {
  const Run_Controls& r = runc();
  out7("(/a/)", "  => SIMULATED ANNELING PARAMETERS    ");
  out7("(a,f8.3)", "  => The Initial temperature for SA is    :", r.T_ini);
  out7("(a,f8.3)", "  => The annealing parameter        is    :", r.Anneal);
  out7("(a,f8.3)", "  => The minimun accepted conf.(%)  is    :", r.Accept);
  out7("(a,i8)", "  => The maximum number of temperatures is:", r.NumTemps);
  out7("(a)", r.InitConf == 0 ? "  => The initial configuration is selected at random"
                              : "  => The initial configuration is read from PCR file");
  out7("(a,i7,a,i4,a)", "  => A number of ", r.Nconfg, " cycles/temperature will be performed on ", r.Num_Ref,
       " observations");
  out7("(a,i7,a)", "  => A number of ", r.NumThCyc, " thermalization cycles will be performed before taking averages");
  out7("(a,i3,a)", "     The best ", r.Nsolu, " solutions will be printed");
  if (r.ISwap != 0) out7("(a)", "  => Swaping of coordinates are allowed in this SAn run");
  // Any nonzero count gets here, also a negative one, which the callee turns into an empty list.
  if (r.Var_Real_Imag != 0) write_real_imag_switch();
  out7("(a)", r.Nscalef != 0 ? "     The scale factor will be calculated automatically"
                             : "     The scale factor is fixed (or in the parameter set)");
  out7("(a)", r.NAlgor == 0 ? "     The Corana Algorithm is selected (variable steps)"
                            : "     The steps in parameter space are fixed by user");
}

// A text right-justified in w characters (its trailing blanks moved to the front).
std::string right_justified(std::string_view s, std::size_t w) {
  // The cut to w comes first, so the subtraction below cannot go negative. "abc  " in 5 characters
  // becomes "  abc", and an all-blank text stays w blanks.
  s = s.substr(0, w);
  const std::size_t end = s.find_last_not_of(' ');
  const std::string_view body = end == std::string_view::npos ? std::string_view{} : s.substr(0, end + 1);
  return std::string(w - body.size(), ' ') + std::string(body);
}

void write_names_and_values() {
  const int32_t n = codes().Refined_Count;
  Refinement_Arrays& a = arrays();
  // Has to run before the suffix is cut and the names are listed, because both work on NAMPAR.
  Set_Parameter_Names(n);
  const int32_t last = std::min(n, a.NAMPAR.allocated() ? a.NAMPAR.ubound(1) : 0);
  // Every mode other than Cry 0 gets the shortened names, and they are changed in NAMPAR itself,
  // not only in the listing.
  if (runc().Cry != 0)
    for (int32_t i = 1; i <= last; ++i) a.NAMPAR(i) = cut_phase_one_suffix(a.NAMPAR(i).view());
  const std::string dashes(62, '-');
  out7("(/5x,a)", dashes);
  out7("(5x,a)", " SYMBOLIC NAMES AND INITIAL VALUES OF PARAMETERS TO BE VARIED:");
  out7("(5x,a/)", dashes);
  // Must come before the loop, which prints VALX: otherwise refined cell parameters would not show
  // the current cell.
  refresh_cell_values();
  for (int32_t i = 1; i <= last; ++i)
    out7("(5x,a,i4,a,a,g18.8)", " ->  Parameter number ", i, "   -> Symbolic Name: ",
         right_justified(a.NAMPAR(i).view(), Name_Width), a.VALX(i));
}

}  // namespace

void write_montecarlo_count() {
  // Nre is the number of limit rows; in a search it also stands for the number of parameters
  // varied. The count is reported before an empty search stops the run.
  const int32_t n = runc().Nre;
  both("(a,i3,a)", " => Montecarlo search for a number of ", n, " parameters");
  if (n == 0) stop("Montecarlo search for 0 parameters???");
}

void write_annealing_count() {
  const int32_t n = runc().Nre;
  both("(a,i3,a)", " => Simulated Annealing for a number of ", n, " parameters");
  if (n == 0) stop("Simulated Annealing for 0 parameters???");
}

std::string cut_phase_one_suffix(std::string_view name) {
  std::string s = padded(name, Name_Width);
  std::size_t at = std::string::npos;
  // Looks for the last "_ph1" that is not followed by a digit, so that names of phases 10 to 19
  // are kept: "_ph12" does not match.
  for (std::size_t k = s.find("_ph1"); k != std::string::npos; k = s.find("_ph1", k + 1)) {
    const std::size_t next = k + 4;
    // A suffix at the very end of the 20 characters counts as well. The cast is needed because
    // isdigit is undefined for negative char values.
    if (next >= s.size() || !std::isdigit(static_cast<unsigned char>(s[next]))) at = k;
  }
  // Names without the suffix come back padded but not justified.
  if (at == std::string::npos) return s;
  // Everything after the suffix goes with it. "Scale_ph1" becomes "Scale", and the next line moves
  // it to the right of its first 8 characters: three blanks, "Scale", twelve blanks.
  s = padded(s.substr(0, at), Name_Width);
  return right_justified(s.substr(0, Name_Head), Name_Head) + s.substr(Name_Head);
}

void refresh_cell_values() {
  Refinement_Arrays& a = arrays();
  // Without a value array there is nothing to refresh.
  if (!a.VALX.allocated()) return;
  const int32_t top = a.VALX.ubound(1);
  const Param_State& ps = params();
  for (int32_t p = 1; p <= dims().npatt; ++p)
    for (int32_t k = 1; k <= runc().Nph; ++k) {
      const int32_t laue = codes().Laue(k);
      const bool hexagonal = laue >= Laue_Hexagonal_First && laue <= Laue_Hexagonal_Last;
      for (int32_t i = 1; i <= 6; ++i) {
        // For these Laue classes only entries 1 and 3 are copied, so entries 2 and 4 to 6 cannot
        // overwrite a parameter value.
        if (hexagonal && i != 1 && i != 3) continue;
        const int32_t n = ps.Phase_Numbers(k, PS_Cell_A + i - 1, p);
        // Code 0 and numbers beyond the array are passed over. When several phases or patterns
        // share a number, the last one visited sets the value.
        if (n > 0 && n <= top) a.VALX(n) = php(k, p).Cell_Patt(i);
      }
    }
}

void write_limits_and_names() {
  // Runs before any listing, so the limits and names are written after the atoms have been
  // flagged.
  Flag_Unrefined_Atoms();
  write_limits();
  if (runc().Cry == Cry_Montecarlo) write_montecarlo_settings();
  if (runc().Cry == Cry_Annealing) write_annealing_settings();
  // With no refined parameter the heading, the names and the cell refresh are all left out.
  if (codes().Refined_Count >= 1) write_names_and_values();
  out7("(a)", "  ");
  Write_Message_Line(" => End of preliminary calculations !");
}

}  // namespace kv
