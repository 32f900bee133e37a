// Magnetic atom lines written: the ordinary form (four lines per atom), the mixed form of
// |Jbt| 10 with its moment, betas and form-factor lines by N_type, and the multi-vector form
// of |Jbt| 15 with its dependent waves.
#include <cstdlib>

#include "refinement/control_file/kv_atom_lines_detail.h"

namespace kv::atom_lines {

namespace {

// Left half of the first heading line; the ordinary headings append their own column titles to it.
constexpr const char* Atom_Head = "!Atom   Typ  Mag Vek    X      Y      Z    ";

// ---- ordinary form ------------------------------------------------------------------------------

void write_ordinary_heading(PcrOutput& out, const Phase_Controls& f) {
  // The narrower test on Isy must come before the plain Jbt 1 test, or it would never be reached;
  // the same holds for Hel 2 under Jbt -1. The branches change the titles alone, since
  // write_ordinary_atom prints the same slots for all of them.
  if (f.Jbt == 1 && f.Isy == -2) {
    out.put("(2a)", Atom_Head, "   Biso    Occ      C1      C2      C3");
    out.put("(a)", "!     C4     C5     C6      C7      C8      C9      MagPh");
  } else if (f.Jbt == 1) {
    out.put("(2a)", Atom_Head, "   Biso    Occ      Rx      Ry      Rz");
    out.put("(2a)", "!     Ix     Iy     Iz    beta11  beta22  ", "beta33    MagPh");
  } else if (f.Jbt == -1 && f.Hel == 2) {
    out.put("(2a)", Atom_Head, "   Biso    Occ      Mr       Mi     Chi");
    out.put("(a)", "!   Phi    Theta  unused  beta11  beta22  beta33    MagPh");
  } else if (f.Jbt == -1) {
    out.put("(2a)", Atom_Head, "   Biso    Occ      Rm      Rphi  Rtheta");
    out.put("(a)", "!     Im   Iphi   Itheta  beta11  beta22  beta33    MagPh");
  } else {
    out.put("(2a)", Atom_Head, "   Biso    Occ      Mom     Phic   Phase");
    out.put("(a)", "!   Phi & Theta  of Cone-axis + unused params");
  }
}

void write_ordinary_atom(PcrOutput& out, int32_t phase, int32_t a) {
  const Atom_Record& r = atom(a);
  // The layer factors scale the printed x, y and z, while the stored values and the codes stay as
  // they are.
  out.put("(a6,1x,a4,i3,1x,i2,1x,4f8.5,f9.5,3f8.3,2x,a)", r.Atom_Label, r.Typ, r.Mag, r.Vek,
          xl(a, 1) * layer_factor(phase, 1), xl(a, 2) * layer_factor(phase, 2), xl(a, 3) * layer_factor(phase, 3),
          xl(a, 4), xl(a, 5), xl(a, 6), xl(a, 7), xl(a, 8), comment_text(a));
  // The 18 blanks span what precedes x on the line above: 6 + 1 + 4 + 3 + 1 + 2 + 1 columns for
  // label, type, Mag, Vek and gaps.
  out.put("(18x,4f8.2,f9.2,3f8.2)", code_of(a, 1), code_of(a, 2), code_of(a, 3), code_of(a, 4), code_of(a, 5),
          code_of(a, 6), code_of(a, 7), code_of(a, 8));
  // Slot 12 is printed after slots 13 to 15 because it belongs in the last column, which the
  // headings with a phase title call MagPh. The code line must keep this same order.
  out.put("(2x,6f8.3,f9.5)", xl(a, 9), xl(a, 10), xl(a, 11), xl(a, 13), xl(a, 14), xl(a, 15), xl(a, 12));
  out.put("(2x,6f8.2,f9.2)", code_of(a, 9), code_of(a, 10), code_of(a, 11), code_of(a, 13), code_of(a, 14),
          code_of(a, 15), code_of(a, 12));
}

// ---- mixed and multi-vector forms ------------------------------------------------------------------

constexpr const char* Wide_Head = "!Atom   Typ    Mag Vek      X         Y    ";
constexpr const char* Betas_Head = "!      beta11   beta22   beta33   beta12";

// Isy matters when Jbt is positive and Hel when it is negative. The headings describe the possible
// lines, so they appear even if no atom's N_t calls for the moment or beta lines.
void write_mixed_heading(PcrOutput& out, const Phase_Controls& f) {
  out.put("(2a)", Wide_Head, "     Z       Biso      Occ    N_type  Spc/Fftype /Line below:Codes");
  if (f.Jbt >= 0 && f.Isy != -2)
    out.put("(2a)", "!       Rx       Ry        Rz        Ix   ", "     Iy        Iz      MagPh  / Line below:Codes");
  else if (f.Jbt >= 0)
    out.put("(2a)", "!       C1       C2        C3        C4   ", "     C5        C6      MagPh  / Line below:Codes");
  else if (f.Hel != 2)
    out.put("(2a)", "!       Rm      Rphi   Rtheta        Im   ", "    Rphi     Rtheta      MagPh  / Line below:Codes");
  else
    out.put("(2a)", "!       Mr       Mi        Chi        Phi   ", "   Theta   unused      MagPh  / Line below:Codes");
  out.put("(2a)", Betas_Head, "   beta13   beta23  / Line below:Codes");
}

// Here the sign of Jbt alone selects the titles; Isy and Hel play no part. Dep and Dvek head the
// two integers that end a dependent wave's value line.
void write_multi_heading(PcrOutput& out, const Phase_Controls& f) {
  out.put("(3a)", Wide_Head, "     Z       Biso      Occ    N_type", " Nki");
  out.put("(a)", "!Line below:Codes");
  if (f.Jbt >= 0) {
    out.put("(3a)", "!       Rx       Ry        Rz        Ix   ", "     Iy        Iz      MagPh", "  Dep  Dvek");
    out.put("(a)", "!Line below:Codes ");
  } else {
    out.put("(3a)", "!       Rm      Rphi   Rtheta        Im   ", "    Rphi     Rtheta      MagPh", "  Dep  Dvek");
    out.put("(a)", "!Line below:Codes");
  }
  out.put("(2a)", Betas_Head, "   beta13   beta23  /Line below:Codes");
}

// The values line and the codes line of both forms; the last integer is Spc or Nki.
void write_wide_first_lines(PcrOutput& out, int32_t a, int32_t last) {
  // The coordinates go out as held, without the layer factors of the ordinary form. The 22 blanks
  // of the code line match 6 + 1 + 4 + 3 + 4 + 1 + 2 + 1 columns before x.
  const Atom_Record& r = atom(a);
  out.put("(a6,1x,a4,3x,i4,1x,i2,1x,5f10.5,i5,i5,2x,a)", r.Atom_Label, r.Typ, r.Mag, r.Vek, xl(a, 1), xl(a, 2),
          xl(a, 3), xl(a, 4), xl(a, 5), r.N_t, last, comment_text(a));
  out.put("(22x,5f10.2)", code_of(a, 1), code_of(a, 2), code_of(a, 3), code_of(a, 4), code_of(a, 5));
}

// Seven values lo..lo+6 with a trailing mark, then their codes; indent is "2x," or "".
void write_seven(PcrOutput& out, int32_t a, int32_t lo, bool indent, std::string_view mark) {
  // Both value layouts end in "a", so a mark is handed over in either case; the indent flag must
  // choose the same shift for values and codes.
  out.put(indent ? "(2x,7f10.5,a)" : "(7f10.5,a)", xl(a, lo), xl(a, lo + 1), xl(a, lo + 2), xl(a, lo + 3),
          xl(a, lo + 4), xl(a, lo + 5), xl(a, lo + 6), mark);
  out.put(indent ? "(2x,7f10.2)" : "(7f10.2)", code_of(a, lo), code_of(a, lo + 1), code_of(a, lo + 2),
          code_of(a, lo + 3), code_of(a, lo + 4), code_of(a, lo + 5), code_of(a, lo + 6));
}

void write_six_betas(PcrOutput& out, int32_t a, bool indent) {
  out.put(indent ? "(2x,6f10.5,a)" : "(6f10.5,a)", xl(a, 13), xl(a, 14), xl(a, 15), xl(a, 16), xl(a, 17), xl(a, 18),
          " <-Betas");
  out.put(indent ? "(2x,6f10.2)" : "(6f10.2)", code_of(a, 13), code_of(a, 14), code_of(a, 15), code_of(a, 16),
          code_of(a, 17), code_of(a, 18));
}

// N_t selects the lines after the first two: 1 the moment slots 6 to 12, 2 the betas, 3 both in
// that order. For 5 the betas come from write_form_factor_lines, so adding 5 to the beta test here
// would write them twice.
void write_mixed_atom(PcrOutput& out, int32_t a) {
  const int32_t nt = atom(a).N_t;
  write_wide_first_lines(out, a, atom(a).Spc);
  if (nt == 1 || nt == 3) write_seven(out, a, 6, true, " <-MagPar");
  if (nt == 2 || nt == 3) write_six_betas(out, a, true);
  if (nt == 4 || nt == 5) write_form_factor_lines(out, a, FfForm::Mixed);
}

void write_dependent_wave(PcrOutput& out, int32_t a, int32_t j) {
  // Waves occupy consecutive blocks of seven slots: j = 1 gives 19 to 25, j = 2 gives 26 to 32.
  // These are the slots the form-factor pairs use, so one atom cannot hold both independently.
  const int32_t lo = 7 * j + 12;
  out.put("(7f10.5,2i5,a)", xl(a, lo), xl(a, lo + 1), xl(a, lo + 2), xl(a, lo + 3), xl(a, lo + 4), xl(a, lo + 5),
          xl(a, lo + 6), atom(a).Dep(j), atom(a).Dvek(j), " <-DepPar");
  // Dep and Dvek are integers without codes, so this line stops after seven fields.
  out.put("(7f10.2)", code_of(a, lo), code_of(a, lo + 1), code_of(a, lo + 2), code_of(a, lo + 3), code_of(a, lo + 4),
          code_of(a, lo + 5), code_of(a, lo + 6));
}

// An atom of line kind 4 or 5 carries its form-factor pairs (and for 5 its betas), as the
// reader expects them; the reader refuses such an atom with dependent waves.
void write_multi_atom(PcrOutput& out, int32_t a) {
  const Atom_Record& r = atom(a);
  write_wide_first_lines(out, a, r.Nki);
  if (r.N_t == 4 || r.N_t == 5) {
    write_form_factor_lines(out, a, FfForm::Multi_Vector);
  } else {
    // Unlike the mixed form, this test names the kinds without a moment line: 0 and 2 skip it, and
    // a kind outside 0 to 5 still gets one.
    if (r.N_t != 0 && r.N_t != 2) write_seven(out, a, 6, false, " <-MagPar");
    if (r.N_t == 2 || r.N_t == 3) write_six_betas(out, a, false);
  }
  // With Nki at 0 the loop writes nothing; the waves come after the atom's other lines whatever
  // its kind.
  for (int32_t j = 1; j <= r.Nki && j <= N_DEP_WAVES; ++j) write_dependent_wave(out, a, j);
}

}  // namespace

void write_magnetic_atoms(PcrOutput& out, int32_t phase, int32_t first, int32_t nat) {
  const Phase_Controls& f = ph(phase);
  // The sign of Jbt is dropped for choosing the form, but the heading writers still read it from
  // the phase controls to pick their titles.
  const int32_t jbt = std::abs(f.Jbt);
  if (jbt == 10) write_mixed_heading(out, f);
  else if (jbt == 15) write_multi_heading(out, f);
  else write_ordinary_heading(out, f);
  // first is the index just before the phase's first atom, so first 10 with nat 3 writes atoms 11,
  // 12 and 13. The tests on jbt must mirror those for the heading, or titles and columns would
  // disagree.
  for (int32_t i = 1; i <= nat; ++i) {
    if (jbt == 10) write_mixed_atom(out, first + i);
    else if (jbt == 15) write_multi_atom(out, first + i);
    else write_ordinary_atom(out, phase, first + i);
  }
}

}  // namespace kv::atom_lines
