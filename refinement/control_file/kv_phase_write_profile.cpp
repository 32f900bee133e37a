// The per-pattern run of a phase written: the constant-wavelength scale and width pairs, the
// cell and asymmetry pairs, phase shifts, second-wavelength widths and the extra shape line,
// and the order of the whole run with the time-of-flight and integrated-intensity layouts,
// the orientation axes, shift lines, microstructure lines and special reflections in it.
#include <cstdlib>
#include <string>

#include "refinement/control_file/kv_phase_writer.h"
#include "refinement/control_file/kv_phase_writer_detail.h"

namespace kv {

namespace phase_write {

// Writes the numeric lines of one phase for each pattern it contributes to, as rows of values with
// their refinement codes. Write_Phase_Pattern_Blocks loops over the patterns and write_pattern_run
// sets the order of the lines: scale, widths and cell first, then optional lines chosen by flags,
// last the special reflections. Values and codes are read from numbered parameter slots through
// value() and code(), so a value and its code must use the same slot number. Columns that depend
// on a model are prepared first and stay zero when that model does not use them.
PreparedColumns prepared_columns(int32_t p, int32_t k) {
  const Phase_Controls& f = ph(p);
  PreparedColumns c;
  if (f.Str == 0 || f.Str == 3 || (f.Str == 1 && f.Strain_Model == 0)) {
    for (int32_t i = 0; i < 3; ++i) c.str[i] = value(p, 18 + i, k), c.str_code[i] = code(p, 18 + i, k);
  }
  const int32_t m = f.Size_Model;
  if ((m >= -1 && m <= 14) || m <= -10) c.lorsiz = value(p, 51, k), c.lorsiz_code = code(p, 51, k);
  return c;
}

// Values and codes are collected in the same slot order, so each code stands under its value. The
// slots need not be consecutive, and both formats must have a field for each slot listed.
void slot_pair(PcrOutput& out, int32_t p, int32_t k, std::initializer_list<int32_t> slots,
               std::string_view fmt_values, std::string_view fmt_codes) {
  fio::Items v, c;
  for (int32_t s : slots) v << value(p, s, k), c << code(p, s, k);
  out.put(fmt_values, v);
  out.put(fmt_codes, c);
}

void slot_run(PcrOutput& out, int32_t p, int32_t k, int32_t first, int32_t n, std::string_view fmt_values,
              std::string_view fmt_codes) {
  fio::Items v, c;
  for (int32_t s = first; s < first + n; ++s) v << value(p, s, k), c << code(p, s, k);
  out.put(fmt_values, v);
  out.put(fmt_codes, c);
}

// The values come from the pattern's Cell_Patt, while the codes come from slots 6 to 11. One
// statement writes both rows, the slash in the format starting the code row after the Cell_Info
// text.
void write_cell_pair(PcrOutput& out, int32_t p, int32_t k) {
  const Phase_Pattern_Controls& c = php(p, k);
  out.put("(2a)", "!     a          b         c        alpha", "      beta       gamma      #Cell Info");
  out.put("(6f11.6,3x,a,/,6f11.5)", c.Cell_Patt(1), c.Cell_Patt(2), c.Cell_Patt(3), c.Cell_Patt(4), c.Cell_Patt(5),
          c.Cell_Patt(6), ph(p).Cell_Info.trimmed(), code(p, 6, k), code(p, 7, k), code(p, 8, k), code(p, 9, k),
          code(p, 10, k), code(p, 11, k));
}

}  // namespace phase_write

using namespace phase_write;

namespace {

void write_cw_scale_and_widths(PcrOutput& out, int32_t p, int32_t k, const PreparedColumns& pc) {
  const Phase_Controls& f = ph(p);
  out.put("(2a)", "!  Scale        Shape1      Bov      Str1", "      Str2      Str3   Strain-Model");
  // Strain_Model ends the value row only; the code row has six numbers and nothing under it. The
  // Str columns are taken from pc and not from slots 18 to 20, so an unused strain set prints as
  // zeros.
  out.put("(g12.5,5f10.5,i8,/,f12.5,5f10.3)", value(p, 1, k), value(p, 17, k), value(p, 2, k), pc.str[0], pc.str[1],
          pc.str[2], f.Strain_Model, code(p, 1, k), code(p, 17, k), code(p, 2, k), pc.str_code[0], pc.str_code[1],
          pc.str_code[2]);
  const bool npr11 = php(p, k).Npr == 11;
  if (npr11) out.put("(2a)", "!       Ul        Vl         Wl          Xl  ", "       Y        GauSiz    LorSiz Size-Model");
  else out.put("(2a)", "!       U         V          W           X   ", "       Y        GauSiz   LorSiz Size-Model");
  out.put("(7f11.6,i5,/,7f11.3)", value(p, 3, k), value(p, 4, k), value(p, 5, k), value(p, 15, k), value(p, 16, k),
          value(p, 34, k), pc.lorsiz, f.Size_Model, code(p, 3, k), code(p, 4, k), code(p, 5, k), code(p, 15, k),
          code(p, 16, k), code(p, 34, k), pc.lorsiz_code);
  // Only Npr 11 has a second width set. It takes slots 46 to 50 and stops before 51, the slot that
  // may already have been written as LorSiz in the row above.
  if (!npr11) return;
  out.put("(a)", "!       Ur        Vr         Wr        Etar0       Xr   ");
  slot_run(out, p, k, 46, 5, "(5f11.6)", "(5f11.2)");
}

void write_cw_cell_lines(PcrOutput& out, int32_t p, int32_t k) {
  write_cell_pair(out, p, k);
  // Npr 7 carries slots 41 and 42 at the end of its asymmetry row. Other profiles get six columns
  // here, and those with Npr 4 or above 7 write the same two slots later in write_extra_shape, so
  // no profile writes them twice.
  if (php(p, k).Npr == 7) {
    out.put("(a)", "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L");
    slot_pair(out, p, k, {12, 13, 14, 35, 36, 37, 41, 42}, "(8f9.5)", "(8f9.2)");
  } else {
    out.put("(a)", "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4  ");
    slot_pair(out, p, k, {12, 13, 14, 35, 36, 37}, "(6f9.5)", "(6f9.2)");
  }
}

void write_phase_shifts(PcrOutput& out, int32_t p, int32_t k) {
  out.put("(a)", "!      Zero_ph      SyCos_ph      SySin_ph ");
  slot_pair(out, p, k, {95, 96, 97}, "(3f14.6)", "(3f14.6)");
}

void write_lambda2_widths(PcrOutput& out, int32_t p, int32_t k) {
  out.put("(a)", "!Additional U,V,W parameters for Lambda2");
  out.put("(3f11.6,a,/,3f11.6)", value(p, 43, k), value(p, 44, k), value(p, 45, k), "   <--  U2,V2,W2 for lambda(2) ",
          code(p, 43, k), code(p, 44, k), code(p, 45, k));
}

void write_extra_shape(PcrOutput& out, int32_t p, int32_t k) {
  // Job -1 takes precedence over Npr: it changes the heading and the trailing label, but slots 41
  // and 42 are written either way. Here each value is followed by its own code on one line, not by
  // a code row below.
  const bool absorption = pat(k).Job == -1;
  if (absorption) out.put("(a)", "!Absorption correction parameters");
  else if (php(p, k).Npr == 12) out.put("(a)", "!Additional asymmetry parameters (S_L, D_L)");
  else out.put("(a)", "!Additional shape parameters");
  out.put("(2(f10.5,f8.2),a)", value(p, 41, k), code(p, 41, k), value(p, 42, k), code(p, 42, k),
          absorption ? "            ABS: ABSCOR1  ABSCOR2" : "            Shape: Shp1 CShp1 & Shp2 CShp2");
}

// The scale, width and cell lines of the pattern's layout. False
// when the run goes on at the second-wavelength line (integrated intensities).
bool write_profile_and_cell(PcrOutput& out, int32_t p, int32_t k, const PreparedColumns& pc) {
  // The integrated layout is tested before Uni, so it wins whatever the pattern's unit is.
  // Returning false makes the caller skip the phase shifts and orientation axes.
  if (integrated(p, k)) {
    Write_Integrated_Scale_Lines(out, p, k);
    Write_Integrated_Cell_Lines(out, p, k);
    return false;
  }
  out.put("(a,i3)", "!-------> Profile Parameters for Pattern #", k);
  if (pat(k).Uni == 1) {
    Write_Tof_Width_Lines(out, p, k);
    Write_Tof_Cell_Lines(out, p, k);
  } else {
    write_cw_scale_and_widths(out, p, k, pc);
    write_cw_cell_lines(out, p, k);
  }
  return true;
}

void write_pattern_run(PcrOutput& out, int32_t p, int32_t k) {
  const Phase_Controls& f = ph(p);
  const Phase_Pattern_Controls& c = php(p, k);
  const PreparedColumns pc = prepared_columns(p, k);
  if (write_profile_and_cell(out, p, k, pc)) {
    if (c.Ph_Shift != 0) write_phase_shifts(out, p, k);
    if (pat(k).Nor >= 2) Write_Orientation_Axes(out, p, k);
  }
  // From here on the lines are common to all layouts, the integrated one included. Each depends on
  // its own flag, and their order is part of the file layout, so a new line cannot be slipped in
  // freely.
  if (pat(k).Ratio_Negative_Flag == 1) write_lambda2_widths(out, p, k);
  if (c.Npr == 4 || c.Npr > 7) write_extra_shape(out, p, k);
  if (f.Sol != 0) Write_Shift_Lines(out, p, k);
  write_size_lines(out, p, k);
  write_strain_lines(out, p, k);
  // TLS lines need both a nonzero Furth and a Jbt of 4 or -4.
  if (f.Furth != 0 && abs_jbt(p) == 4) write_tls_lines(out, p, k);
  if (c.Nsp_Ref != 0) Write_Special_Reflections(out, p, k);
}

}  // namespace

// Patterns with Contrib 0 get no lines at all. The tail is written once after the loop, even when
// no pattern contributes.
void Write_Phase_Pattern_Blocks(PcrOutput& out, int32_t p) {
  for (int32_t k = 1; k <= dims().npatt; ++k)
    if (php(p, k).Contrib != 0) write_pattern_run(out, p, k);
  Write_Phase_Tail_Lines(out, p);
}

// ---- orientation axes, shifts, special reflections ----------------------------------------------

void Write_Orientation_Axes(PcrOutput& out, int32_t p, int32_t k) {
  const Phase_Pattern_Controls& c = php(p, k);
  const int32_t nor = pat(k).Nor;
  if (nor == 2) {
    out.put("(a)", "!  March-Dollase multi-axial model for preferred orientation (naxes)");
    out.put("(i6)", c.naxes);
  } else if (nor == 3) {
    out.put("(a)", "!  March-Dollase-Wright multi-axial model for preferred orientation (naxes, N_Int_steps)");
    out.put("(2i6)", c.naxes, c.N_Int_steps);
  }
  // Each axis owns two consecutive slots, the March-Dollase value and then its fraction. Axis 1
  // uses 85 and 86, axis 5 uses 93 and 94, just below the phase-shift slots that start at 95.
  out.put("(a)", "!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)");
  for (int32_t j = 1; j <= c.naxes; ++j)
    out.put("(3f6.2,2(f12.4,f9.3))", c.PO_Axes(1, j), c.PO_Axes(2, j), c.PO_Axes(3, j), value(p, 83 + 2 * j, k),
            code(p, 83 + 2 * j, k), value(p, 84 + 2 * j, k), code(p, 84 + 2 * j, k));
}

void Write_Shift_Lines(PcrOutput& out, int32_t p, int32_t k) {
  const Phase_Controls& f = ph(p);
  const int32_t m = f.ModS;
  out.put("(a)", "!   Shift1    Shift2    Shift3    ModS");
  out.put("(3f10.5,i8,/,3f10.2)", value(p, 38, k), value(p, 39, k), value(p, 40, k), m, code(p, 38, k), code(p, 39, k),
          code(p, 40, k));
  // ModS selects what follows the three shifts: 1 or -1 gives one axis line, and other negative
  // values give a list whose length is -ModS. The value -102 is kept out of that list because it
  // selects the coefficient lines instead.
  if (m == 1 || m == -1) {
    out.put("(3f8.4,12x,a)", f.Shift_Axis(1), f.Shift_Axis(2), f.Shift_Axis(3), " Shift-cos(1) or Shift-sin(-1) axis");
  } else if (m < -1 && m != -102) {
    out.put("(a)", "! Shift integers (n1.h + n2.k + n3.l = n4.n + n5)   Shift-par    Code ");
    // With ModS -3 three conditions are written, their parameters in slots 64, 65 and 66.
    for (int32_t j = 1; j <= -m; ++j)
      out.put("(13x,5i7,f12.5,f10.3)", f.Shift_Cond(1, j), f.Shift_Cond(2, j), f.Shift_Cond(3, j), f.Shift_Cond(4, j),
              f.Shift_Cond(5, j), value(p, 63 + j, k), code(p, 63 + j, k));
  } else if (m == -102 || (m >= 101 && m <= 114)) {
    write_shift_coefficients(out, p, k);
  }
}

void Write_Special_Reflections(PcrOutput& out, int32_t p, int32_t k) {
  int32_t m0 = 0;
  // Special-reflection slots are numbered across phases, so the counts of the earlier phases in
  // this pattern give the offset. Negative counts are taken as zero so that they cannot pull the
  // offset back.
  for (int32_t q = 1; q < p; ++q) m0 += std::max(php(q, k).Nsp_Ref, 0);
  const std::string_view fmt =
      pat(k).Uni == 1 ? "(3i4,i5,2f12.3,2(f12.5,f12.3))" : "(3i4,i5,g13.5,f12.3,2(f12.5,f12.3))";
  out.put("(a)", "! Special reflections: ");
  out.put("(a)", "!  h   k   l  nvk       D-HG^2  Cod_D-HG^2      D-HL      Cod_D-HL      Shift    Cod_Shift");
  const auto& t = model().Spec_Ref_Hkl;
  const int32_t S = params().Last_Slot(p);
  for (int32_t i = 1; i <= php(p, k).Nsp_Ref; ++i) {
    // Each reflection has three slots after Last_Slot, and s is the last of its three. With m0 = 2
    // and i = 1, s is S + 9, so the row uses S + 7, S + 8 and S + 9.
    const int32_t s = S + 3 * (m0 + i);
    out.put(fmt, t(1, i, p, k), t(2, i, p, k), t(3, i, p, k), t(4, i, p, k), value(p, s - 2, k), code(p, s - 2, k),
            value(p, s - 1, k), code(p, s - 1, k), value(p, s, k), code(p, s, k));
  }
}

}  // namespace kv
