// The time-of-flight layout of a phase's run: the scale, sigma and gamma pairs, the cell and
// back-to-back exponential pairs, with the instrumental comment lines that show the resolution
// file's values plus the refined shifts (or say that the file gives them as a list).
#include <array>
#include <string_view>

#include "refinement/state/kv_data.h"
#include "refinement/control_file/kv_phase_writer.h"
#include "refinement/control_file/kv_phase_writer_detail.h"

namespace kv {

using namespace phase_write;

namespace {

constexpr std::string_view Shifts_Refined = " <- Instr. par. + shifts. Only shifts are refined";
constexpr std::string_view Instr_Sums = "!  Instr. par. + shifts:";
constexpr std::string_view Only_Shifts = " <- Only shifts are refined";

// The instrumental comment of a width triple (Sigma or Gamma) of pattern k when a resolution
// file is used: the file's three terms plus the refined shifts in phase slots first..first+2,
// or, when the file gives the widths as a list, the line that says so.
void write_width_instrumental(PcrOutput& out, int32_t p, int32_t k, std::string_view list_line,
                              std::string_view fmt, const std::array<float, 3>& file_terms, int32_t first) {
  if (pat(k).Res == 0) return;
  if (data().Irf_List_SigGam(k)) {
    out.put("(a)", list_line);
    return;
  }
  out.put(fmt, "!", file_terms[0] + value(p, first, k), file_terms[1] + value(p, first + 1, k),
          file_terms[2] + value(p, first + 2, k), Shifts_Refined);
}

void write_sigma_instrumental(PcrOutput& out, int32_t p, int32_t k) {
  const Data_State& d = data();
  write_width_instrumental(
      out, p, k, "!  Instrumental Sigma interpolated from list in IRF file (Only sample contribution is refined)",
      "(a,f10.3,2f11.3,a)", {d.Sig2_i(k), d.Sig1_i(k), d.Sig0_i(k)}, 3);
}

void write_gamma_instrumental(PcrOutput& out, int32_t p, int32_t k) {
  const Data_State& d = data();
  write_width_instrumental(
      out, p, k, "!  Instrumental Gamma interpolated from list in IRF file (Only sample contribution is refined)",
      "(a,f9.3,2f10.3,a)", {d.Gamma2_i(k), d.Gamma1_i(k), d.Gamma0_i(k)}, 46);
}

void write_alpha_beta_instrumental(PcrOutput& out, int32_t p, int32_t k) {
  if (pat(k).Res == 0) return;
  const Data_State& d = data();
  if (d.Irf_List_AlfBet(k)) {
    out.put("(a)", "!  Instrumental alpha & beta interpolated from list in IRF file (Only shifts can be refined)");
    return;
  }
  out.put("(a,4f12.6,a)", Instr_Sums, d.Alpha0_i(k) + value(p, 14, k), d.Beta0_i(k) + value(p, 35, k),
          d.Alpha1_i(k) + value(p, 36, k), d.Beta1_i(k) + value(p, 37, k), Only_Shifts);
}

}  // namespace

void Write_Tof_Width_Lines(PcrOutput& out, int32_t p, int32_t k) {
  const Phase_Controls& f = ph(p);
  const PreparedColumns pc = prepared_columns(p, k);
  out.put("(2a)", "!  Scale       Extinc      Bov     Str1", "     Str2     Str3    Strain-Model");
  out.put("(g12.5,5f9.4,i8,/,f12.5,5f9.2)", value(p, 1, k), value(p, 17, k), value(p, 2, k), pc.str[0], pc.str[1],
          pc.str[2], f.Strain_Model, code(p, 1, k), code(p, 17, k), code(p, 2, k), pc.str_code[0], pc.str_code[1],
          pc.str_code[2]);
  out.put("(2a)", "!     Sig-2      Sig-1      Sig-0        Xt  ", "       Yt         Z1      Z0      Size-Model");
  write_sigma_instrumental(out, p, k);
  out.put("(7f11.3,i4,/,7f11.2)", value(p, 3, k), value(p, 4, k), value(p, 5, k), value(p, 15, k), value(p, 16, k),
          value(p, 34, k), pc.lorsiz, f.Size_Model, code(p, 3, k), code(p, 4, k), code(p, 5, k), code(p, 15, k),
          code(p, 16, k), code(p, 34, k), pc.lorsiz_code);
  out.put("(2a)", "!    Gam-2     Gam-1     Gam-0     LStr", "       LSiz  ");
  write_gamma_instrumental(out, p, k);
  slot_run(out, p, k, 46, 5, "(5f10.3)", "(5f10.2)");
}

void Write_Tof_Cell_Lines(PcrOutput& out, int32_t p, int32_t k) {
  const int32_t npr = php(p, k).Npr;
  write_cell_pair(out, p, k);
  if (npr == 13) out.put("(a)", "!      Pref1      Pref2        alph0       beta0       alph1       Kappa");
  else out.put("(a)", "!      Pref1      Pref2        alph0       beta0       alph1       beta1");
  write_alpha_beta_instrumental(out, p, k);
  slot_pair(out, p, k, {12, 13, 14, 35, 36, 37}, "(6f12.6)", "(6f12.2)");
  if (npr != 10) return;
  out.put("(a)", "!     alph0t      beta0t      alph1t      beta1t");
  if (pat(k).Res != 0) {
    const Data_State& d = data();
    out.put("(a,4f12.6,a)", Instr_Sums, d.Alpha0t_i(k) + value(p, 60, k), d.Beta0t_i(k) + value(p, 61, k),
            d.Alpha1t_i(k) + value(p, 62, k), d.Beta1t_i(k) + value(p, 63, k), Only_Shifts);
  }
  slot_run(out, p, k, 60, 4, "(4f12.6)", "(4f12.2)");
}

}  // namespace kv
