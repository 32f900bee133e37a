// The pattern-level blocks of the control-file writer before the zero-shift lines: the
// instrument line of each pattern with its VARY and FIX lines, the cycle and range lines,
// background points and excluded regions, the additional scattering factors and the refined
// count.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/control_file/kv_pcr_output.h"
#include "refinement/control_file/kv_pcr_write_detail.h"
#include "refinement/control_file/kv_pcr_writer.h"

namespace kv {

namespace {

constexpr int32_t Uni_2Theta = 0, Uni_Tof = 1, Uni_Energy = 2, Uni_Laue = 10;
constexpr int32_t Iabscor_Negative_MuR = 4;
constexpr int32_t Kind_Neutron = 0, Kind_No_Table = 2;
constexpr int32_t Max_Table_Pairs = N_FORM - 1;  // the reader keeps the 60th place for the end line
constexpr const char* Cycle_Comment = "!NCY  Eps  R_at  R_an  R_pr  R_gl";

using pcr_write::gc;
using pcr_write::gv;

void write_tof_line(PcrOutput& out, int32_t p) {
  const Pattern_Controls& c = pat(p);
  out.put("(a,i3)", "!  Bkpos        Wdt    Iabscor for Pattern#", p);
  out.put("(f12.3,f8.2,i6)", c.Bkpos, c.Wdt, c.Iabscor);
  pcr_write::write_vary_block(out, p);
  pcr_write::write_fix_line(out, p);
}

void write_wavelength_line(PcrOutput& out, int32_t p) {
  const Pattern_Controls& c = pat(p);
  const float ratio = c.Ratio_Negative_Flag == 1 ? -c.Lambda_Weight(2) : c.Lambda_Weight(2);
  const float mur = c.Iabscor == Iabscor_Negative_MuR ? -c.MuR_Pair(1) : c.MuR_Pair(1);
  out.put("(a,a,i2)", "! Lambda1  Lambda2    Ratio",
          "    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt#", p);
  out.put("(2f9.6,f9.5,f9.3,3f8.4,f8.2,1x,f9.4,f8.4)", c.Lambda_Pair(1), c.Lambda_Pair(2), ratio, c.Bkpos, c.Wdt,
          c.Cthm, mur, c.AsyLim, c.Rpolarz, c.MuR_Pair(2));
  pcr_write::write_vary_block(out, p);
  pcr_write::write_fix_line(out, p);
  out.put("(a)", "!");
}

// The reader takes a table or coefficient line after an entry unless the entry has no table
// (kind 2) or is a neutron entry of a neutron pattern (kind 0, |Job| 1 or 3).
bool entry_has_table(int32_t kind, int32_t job) {
  const int32_t j = std::abs(job);
  return kind != Kind_No_Table && !(kind == Kind_Neutron && (j == 1 || j == 3));
}

// The reader takes the line of nine coefficients a1 b1 a2 b2 a3 b3 a4 b4 c as such only when
// its third value is not 0, and a line with a 0 there as a pair of a table, so a line written
// with a2 = 0 would not read back. The sum of the four terms does not depend on their order:
// the written copy moves the first of terms 3, 4 and 1 whose a is at least 1e-5 into the
// second place. With no such term the write is refused.
void write_coefficient_line(PcrOutput& out, int32_t k, int32_t p) {
  const SpeciesTable& s = model().Species;
  std::vector<float> a;
  for (int32_t i = 1; i <= 9; ++i) a.push_back(s.Sp_Coef(i, k, p));
  constexpr float Smallest_Written = 1.0e-5f;  // f12.5 writes a smaller value as 0.00000
  if (std::abs(a[2]) < Smallest_Written) {
    const int32_t term = std::abs(a[4]) >= Smallest_Written   ? 3
                         : std::abs(a[6]) >= Smallest_Written ? 4
                         : std::abs(a[0]) >= Smallest_Written ? 1
                                                              : 0;
    if (term == 0)
      return out.refuse(" => The coefficients of the scattering factor " + std::string(s.Sp_Name(k, p).trimmed()) +
                        " of pattern " + std::to_string(p) + " have no term to read back: a1 to a4 are all 0");
    const std::size_t t = std::size_t(2 * (term - 1));
    std::swap(a[2], a[t]);
    std::swap(a[3], a[t + 1]);
  }
  out.put("(8(f12.5,1x),f12.5)", a);
}

void write_scattering_entry(PcrOutput& out, int32_t k, int32_t p) {
  const SpeciesTable& s = model().Species;
  const Pattern_Controls& c = pat(p);
  out.put("(a,1x,f10.5,1x,f10.5,i4)", s.Sp_Name(k, p).view(), s.Sp_Dfp(k, p), s.Sp_Dfpp(k, p), s.Sp_Kind(k, p));
  if (!entry_has_table(s.Sp_Kind(k, p), c.Job)) return;
  if (c.Nsc > 0) return write_coefficient_line(out, k, p);
  const int32_t n = s.Sp_TabN(k, p);
  if (n < 0 || n > Max_Table_Pairs)
    return out.refuse(" => Too many pairs in the scattering table " + std::string(s.Sp_Name(k, p).trimmed()) +
                      " of pattern " + std::to_string(p) + ": " + pcr_write::count_text(n, Max_Table_Pairs));
  for (int32_t m = 1; m <= n; ++m) out.put("(f8.3,1x,f12.5)", s.Sp_TabX(m, k, p), s.Sp_Coef(m, k, p));
  out.put("(a)", "  -100.0");
}

}  // namespace

void pcr_write::write_vary_block(PcrOutput& out, int32_t p) {
  const Pattern_Controls& c = pat(p);
  if (!c.Vary_Flag) return;
  out.put("(a)", "!");
  out.put("(a)", c.Vary_Line.trimmed());
}

void pcr_write::write_fix_line(PcrOutput& out, int32_t p) {
  const Pattern_Controls& c = pat(p);
  if (c.Fix_Flag) out.put("(a)", c.Fix_Line.trimmed());
}

void write_instrument_lines(PcrOutput& out) {
  const int32_t cry = runc().Cry;
  for (int32_t p = 1; p <= dims().npatt; ++p) {
    const Pattern_Controls& c = pat(p);
    if (c.Integrated_Flag && c.Uni != Uni_Laue) continue;
    if (c.Uni == Uni_Laue) write_laue_block(out, p);
    else if (cry != 0) continue;
    else if (c.Uni == Uni_Tof) write_tof_line(out, p);
    else write_wavelength_line(out, p);
  }
}

void write_cycle_lines(PcrOutput& out) {
  const Run_Controls& r = runc();
  if (pcr_single_layout()) {
    const Pattern_Controls& c = pat(1);
    if (c.Uni == Uni_2Theta) {
      out.put("(a,a)", Cycle_Comment, "     Thmin       Step       Thmax    PSD    Sent0");
      out.put("(i3,1x,5(f5.2,1x),f11.4,f11.6,f11.4,2f8.3)", r.NCY, r.Eps, r.R_at, r.R_an, r.R_pr, r.R_gl, c.Thmin,
              c.Step, c.Thmax, c.PSD, c.Sent0);
    } else if (c.Uni == Uni_Energy) {
      out.put("(a,a)", Cycle_Comment, "      Emin       <Step>       Emax    ");
      out.put("(i3,1x,5(f5.2,1x),f11.4,f11.6,f11.4)", r.NCY, r.Eps, r.R_at, r.R_an, r.R_pr, r.R_gl, c.Thmin, c.Step,
              c.Thmax);
    } else if (c.Uni == Uni_Tof) {
      out.put("(a,a)", Cycle_Comment, "    TOF-min      <Step>       TOF-max ");
      out.put("(i3,1x,5(f5.2,1x),3f12.4)", r.NCY, r.Eps, r.R_at, r.R_an, r.R_pr, r.R_gl, c.Thmin, c.Step, c.Thmax);
    } else if (c.Uni == Uni_Laue) {
      out.put("(a)", Cycle_Comment);
      out.put("(i3,1x,5(f5.2,1x))", r.NCY, r.Eps, r.R_at, r.R_an, r.R_pr, r.R_gl);
    }
    out.put("(a)", "!");
    return;
  }
  out.put("(a)", Cycle_Comment);
  out.put("(i3,1x,5(f5.2,1x))", r.NCY, r.Eps, r.R_at, r.R_an, r.R_pr, r.R_gl);
  for (int32_t p = 1; p <= dims().npatt; ++p) {
    const Pattern_Controls& c = pat(p);
    if (c.Integrated_Flag) continue;
    if (c.Uni == Uni_2Theta) {
      out.put("(a,i2)", "!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#:", p);
      out.put("(f11.4,f11.6,f11.4,2f8.3)", c.Thmin, c.Step, c.Thmax, c.PSD, c.Sent0);
    } else if (c.Uni == Uni_Tof) {
      out.put("(a,i2)", "!    TOF-min      <Step>       TOF-max  -> Patt#:", p);
      out.put("(3f12.4)", c.Thmin, c.Step, c.Thmax);
    } else if (c.Uni == Uni_Energy) {
      out.put("(a,i2)", "!      Emin      <Step>       Emax    -> Patt#:", p);
      out.put("(f11.4,f11.6,f11.4)", c.Thmin, c.Step, c.Thmax);
    } else if (c.Uni == Uni_Laue) {
      // The reader takes a range line for every pattern not given as integrated, a Laue one
      // too; its sin(theta)/lambda limits keep the digits of the Laue set line.
      out.put("(a,i2)", "!  SinT/L(min)       Step SinT/L(max)    PSD    Sent0  -> Patt#:", p);
      out.put("(f11.5,f11.6,f11.5,2f8.3)", c.Thmin, c.Step, c.Thmax, c.PSD, c.Sent0);
    }
  }
  out.put("(a)", "!");
}

void write_points_and_regions(PcrOutput& out) {
  if (runc().Cry != 0) return;
  for (int32_t p = 1; p <= dims().npatt; ++p) {
    const Pattern_Controls& c = pat(p);
    if (c.Integrated_Flag) continue;  // the reader takes no points for them
    const int32_t nba = pcr_write::signed_nba(p);
    if (c.Nba > IBACP) return out.refuse(" => Too many background points of pattern " + std::to_string(p) + ": " +
                                         pcr_write::count_text(c.Nba, IBACP));
    if (c.Nex < 0 || c.Nex > IEXCL) return out.refuse(" => Too many excluded regions of pattern " +
                                                      std::to_string(p) + ": " + pcr_write::count_text(c.Nex, IEXCL));
    if (nba <= -6 || nba >= 2) {
      out.put("(a,i3)", "!2Theta/TOF/E(Kev)   Background  for Pattern#", p);
      for (int32_t j = 1; j <= c.Nba; ++j)
        out.put("(2(1x,f14.4),f14.2)", c.Bkg_Position(j), gv(coeff_slot(j), p), gc(coeff_slot(j), p));
      out.put("(a)", "! ");
    }
    if (c.Nex == 0) continue;
    out.put("(a,i3)", "! Excluded regions (LowT  HighT) for Pattern#", p);
    for (int32_t j = 1; j <= c.Nex; ++j) out.put("(2f12.2)", c.Excl_Low(j), c.Excl_High(j));
    out.put("(a)", "! ");
  }
}

void write_scattering_factors(PcrOutput& out) {
  for (int32_t p = 1; p <= dims().npatt && !out.failed(); ++p) {
    const int32_t nsc = pat(p).Nsc;
    if (nsc == 0) continue;
    if (std::abs(nsc) > N_SPE)
      return out.refuse(" => Too many scattering factors of pattern " + std::to_string(p) + ": " +
                        pcr_write::count_text(std::abs(nsc), N_SPE));
    out.put("(a,i3)", "! Additional scattering factors for Pattern#", p);
    for (int32_t k = 1; k <= std::abs(nsc); ++k) write_scattering_entry(out, k, p);
  }
}

void write_refined_count_line(PcrOutput& out) {
  out.put("(a)", "!");
  out.put("(i8,a)", pcr_written_refined_count(), "    !Number of refined parameters");
}

}  // namespace kv
