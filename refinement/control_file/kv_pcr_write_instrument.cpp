// The zero-shift and background lines of the control-file writer: per pattern the zero-shift
// line of its scattering variable (with the resolution sums of the time-of-flight and energy
// forms), microabsorption, the profiles added to the background, the Fourier window and the
// background coefficients of its kind.
#include <cstdint>
#include <string>
#include <vector>

#include "refinement/state/kv_data.h"
#include "refinement/state/kv_integrated.h"  // the bank angle kept while the run uses 2 sin theta
#include "refinement/state/kv_model.h"
#include "refinement/control_file/kv_pcr_output.h"
#include "refinement/control_file/kv_pcr_write_detail.h"
#include "refinement/control_file/kv_pcr_writer.h"

namespace kv {

namespace {

constexpr int32_t Uni_2Theta = 0, Uni_Tof = 1, Uni_Energy = 2, Uni_Laue = 10;

using pcr_write::gc;
using pcr_write::gv;

// Values and codes of global slots first .. first + n - 1 of pattern p.
void slot_values(PcrOutput& out, int32_t p, int32_t first, int32_t n, std::string_view fmt) {
  std::vector<float> v, c;
  for (int32_t s = first; s < first + n; ++s) {
    v.push_back(gv(s, p));
    c.push_back(gc(s, p));
  }
  fio::OutItems items;
  items << v << c;
  out.put_items(fio::format(fmt), items);
}
void six_and_codes(PcrOutput& out, int32_t p, int32_t first) { slot_values(out, p, first, 6, "(6f12.3,/,6f12.2)"); }

// The zero, Dtt1 and Dtt2 values with their codes and the bank column under their heading, for
// the time-of-flight and energy-dispersive lines. MORE follows the bank (after the bank's code,
// 0, which the reader takes there) only when it is not 0.
void write_offset_terms(PcrOutput& out, int32_t p, const char* head1, const char* head2, std::string fmt) {
  out.put("(a,a,i2)", head1, head2, p);
  fio::OutItems items;
  for (int32_t s = GS_Zero; s <= GS_Dtt2; ++s) items << gv(s, p) << gc(s, p);
  items << bank_angle_to_write(p);
  if (pat(p).MORE != 0) {
    items << 0.0f << pat(p).MORE;
    fmt += ",f8.2,i4";
  }
  out.put_items(fio::format("(" + fmt + ")"), items);
}

void write_tof_zero(PcrOutput& out, int32_t p) {
  const Pattern_Controls& c = pat(p);
  const Data_State& d = data();
  if (c.Res == 5) {
    out.put("(a)", "!    Zero_i+SHF    Dtt1_i+SHF    Dtt2_i+SHF    TwoThetaBank (Only shifts are refined)");
    out.put("(a,4f14.5)", "!", d.Zero_i(p) + gv(GS_Zero, p), d.Dtt1_i(p) + gv(GS_Dtt1, p),
            d.Dtt2_i(p) + gv(GS_Dtt2, p), d.Irf_Two_Theta(p));
  } else if (c.Res == 6) {
    out.put("(a)", "! Zero_i+SHF      Dtt1_i+SHF     TwoThetaBank (Only shifts are refined)");
    out.put("(a,3f14.5)", "!", d.Zero_i(p) + gv(GS_Zero, p), d.Dtt1_i(p) + gv(GS_Dtt1, p), d.Irf_Two_Theta(p));
  }
  write_offset_terms(out, p, "!    Zero    Code      Dtt1    Code", "      Dtt2    Code   2ThetaBank  -> Patt#",
                     "3(f10.3,f8.2),f10.3");
  if (c.Npr != 10) return;
  if (c.Res == 6) {
    out.put("(a)", "! Zerot_i+SHF    Dtt1t_i+SHF    Dtt2t_i+SHF   xcross_i+SHF   wcross_i+SHF");
    out.put("(a,5f14.5)", "!", d.Zerot_i(p) + gv(GS_Zerot, p), d.Dtt1t_i(p) + gv(GS_Dtt1t, p),
            d.Dtt2t_i(p) + gv(GS_Dtt2t, p), d.xcross_i(p) + gv(GS_Xcross, p), d.wcross_i(p) + gv(GS_Width, p));
  }
  out.put("(a)", "!   Zerot/Code    Dtt1t/Code    Dtt2t/Code    x-cross/Code   Width/Code");
  slot_values(out, p, GS_Zerot, 5, "(5f14.4,/,5f14.2)");
}

void write_energy_zero(PcrOutput& out, int32_t p) {
  const Data_State& d = data();
  if (pat(p).Res != 0) {
    out.put("(a)", "!    Zero_i+SHF    StE1_i+SHF    StE2_i+SHF    TwoThetaBank (Only shifts are refined)");
    out.put("(a,4f14.5)", "!", d.Zero_i(p) + gv(GS_Zero, p), d.Dtt1_i(p) + gv(GS_Dtt1, p),
            d.Dtt2_i(p) + gv(GS_Dtt2, p), d.Irf_Two_Theta(p));
  }
  write_offset_terms(out, p, "!    Zero    Code      StE1    Code", "      StE2    Code    2ThetaBank  -> Patt#",
                     "3(f10.5,f8.2),f10.3");
}

// The reader takes the zero-shift line of every pattern not given as integrated, so a Laue
// pattern (Uni 10) gets the two-theta form: its slots 1 to 3 and 9 hold efficiency terms.
void write_zero_line(PcrOutput& out, int32_t p) {
  const int32_t uni = pat(p).Uni;
  if (uni == Uni_2Theta || uni == Uni_Laue) {
    out.put("(a,a,i2)", "!  Zero    Code    SyCos    Code   SySin", "    Code  Lambda     Code MORE ->Patt#", p);
    out.put("(3(f9.5,f7.1),f9.6,f8.2,i4)", gv(GS_Zero, p), gc(GS_Zero, p), gv(GS_SyCos, p), gc(GS_SyCos, p),
            gv(GS_SySin, p), gc(GS_SySin, p), gv(GS_Lambda, p), gc(GS_Lambda, p), pat(p).MORE);
  } else if (uni == Uni_Tof) {
    write_tof_zero(out, p);
  } else if (uni == Uni_Energy) {
    write_energy_zero(out, p);
  }
}

void write_extra_background(PcrOutput& out, int32_t p) {
  const Pattern_Controls& c = pat(p);
  const int32_t n = c.Extra_Bkg_Count;
  if (n < 0 || n > N_BKG_PROFILES)
    return out.refuse(" => Too many background profiles of pattern " + std::to_string(p) + ": " +
                      pcr_write::count_text(n, N_BKG_PROFILES));
  out.put("(a)", "!");
  out.put("(a,i3)", "! Number and coefficients of profiles contributing to background of Pattern#", p);
  std::vector<float> v, k;
  for (int32_t i = 0; i < n; ++i) {
    v.push_back(gv(GS_Extra_Background + i, p));
    k.push_back(gc(GS_Extra_Background + i, p));
  }
  out.put("(i4,10f12.4)", n, v);
  out.put("(4x,10f12.4)", k);
  if (c.Extra_Bkg_Code(1).blank()) return;
  out.put("(a)", "! Codes of files containing additional background profiles");
  std::vector<std::string> names;
  for (int32_t i = 1; i <= n; ++i) names.push_back("  " + std::string(c.Extra_Bkg_Code(i).trimmed()));
  out.put("(4x,10a)", names);
}

void write_background_coefficients(PcrOutput& out, int32_t p) {
  const int32_t nba = pcr_write::signed_nba(p);
  auto heading = [&](const char* kind) {
    out.put("(a,i3,a)", "!   Background coefficients/codes  for Pattern#", p, kind);
  };
  switch (nba) {
    case 0:
      heading("  (Polynomial of 6th degree)");
      return six_and_codes(out, p, 14);
    case -1:
      heading("  (Debye-like + Polynomial of 6th degree)");
      six_and_codes(out, p, 14);
      out.put("(a,i3)", "!  Additional background coefficients/codes for Pattern#", p);
      six_and_codes(out, p, 26);
      return six_and_codes(out, p, 32);
    case -3:
      heading("  (Polynomial of 9th degree + terms 1/T, 1/T^2, and 1/T^3)");
      six_and_codes(out, p, 14);
      return six_and_codes(out, p, 20);
    case -4:
    case -5:
      out.put("(a)", "!");
      heading(nba == -4 ? "  (Fourier cosine series, up to 18 coefficients)"
                        : "  (Chebychev polynomials, up to 24 coefficients)");
      for (int32_t first = 14; first <= (nba == -4 ? 26 : 32); first += 6) six_and_codes(out, p, first);
      return;
    case 1:
      out.put("(a,i3)", "!   Background Tranf_coefficients/codes for Pattern#", p);
      return slot_values(out, p, 14, 4, "(4f14.5,/,4f14.5)");
    default:
      return;
  }
}

}  // namespace

void write_zero_shift_lines(PcrOutput& out) {
  if (runc().Cry != 0) return;
  for (int32_t p = 1; p <= dims().npatt && !out.failed(); ++p) {
    const Pattern_Controls& c = pat(p);
    if (c.Integrated_Flag) continue;
    out.put("(a)", "!");
    write_zero_line(out, p);
    if (c.MORE == 1 || c.MORE == 3) {
      out.put("(a)", "!");
      out.put("(a,i3)", "! Microabsorption coefficients for Pattern#", p);
      out.put("(a)", "!   P0    Cod_P0    Cp   Cod_Cp     Tau  Cod_Tau");
      out.put("(3(f8.4,f8.2))", gv(GS_P0, p), gc(GS_P0, p), gv(GS_Cp, p), gc(GS_Cp, p), gv(GS_Tau, p),
              gc(GS_Tau, p));
    }
    if (c.MORE == 2 || c.MORE == 3) write_extra_background(out, p);
    if (pcr_write::signed_nba(p) == -2) {
      out.put("(a)", "!");
      out.put("(f10.2,a,i3)", c.Fourier_Window, "    Window for Fourier filtering for Pattern#", p);
    }
    write_background_coefficients(out, p);
  }
}

}  // namespace kv
