// The opening of a phase block written: separators with the R_Bragg lines, name, COMMANDS with
// the magnetic-domain values, header lines in both layouts, bond-valence lines, space-group
// line, symmetry block and time-reversal line; the count checks and the whole phase block.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "refinement/codes/kv_codewords.h"
#include "refinement/control_file/kv_atom_lines.h"
#include "refinement/codes/kv_code_families.h"
#include "refinement/control_file/kv_pcr_lines.h"
#include "refinement/control_file/kv_phase_writer.h"
#include "refinement/control_file/kv_phase_writer_detail.h"
#include "runtime/fstr.h"

namespace kv {

using phase_write::abs_jbt;
using phase_write::single_layout;

namespace {

// Upper bound of a matrix code's absolute value; write_matrix uses that value minus 1 as an index
// into murv::Reference_Rotations.
constexpr int32_t Reference_Rotation_Count = 36;
constexpr int32_t Max_Pref_Axes = 5;
constexpr int32_t Max_Shift_Conditions = N_SIZE_CONDITIONS;

// Eighty columns with the leading "!". It is built on first use and kept, so the reference stays
// valid.
const std::string& separator() {
  static const std::string s = "!" + std::string(79, '-');
  return s;
}

// ---- count checks ---------------------------------------------------------------------------------

bool fits(PcrOutput& out, int32_t p, int32_t count, int32_t limit, std::string_view item) {
  // Zero and the limit itself pass; a negative count is refused like one that is too large.
  // Callers for which a negative number has another meaning clamp it or take its absolute value
  // first.
  if (count >= 0 && count <= limit) return true;
  out.refuse(" => Limit exceeded: " + std::string(item) + " =" + std::to_string(count) + " of phase" +
             pcr_int(p, 3) + ", maximum " + std::to_string(limit));
  return false;
}

// Checks the codes before write_matrix turns them into indices. Operators are written from the
// tables for positive Isy, so other phases pass untested.
bool rotation_codes_fit(PcrOutput& out, int32_t p) {
  const Phase_Controls& f = ph(p);
  if (f.Isy <= 0) return true;
  // The same Jbt cases for which write_operators writes dependent and magnetic matrices. The two
  // places have to be changed together, or a code could be used as an index without having been
  // checked.
  const bool dep = abs_jbt(p) == 15, mag = dep || abs_jbt(p) == 1 || abs_jbt(p) == 5 || abs_jbt(p) == 10;
  // All slots of the table are tested, not just those the listed operators point to.
  for (int32_t n = 1; n <= f.Nsym; ++n) {
    // The sign of a code is the sign of the matrix, so its absolute value is tested. Code 0 passes
    // and is written as a zero matrix.
    for (int32_t j = 1; dep && j <= f.DepMat; ++j)
      if (!fits(out, p, std::abs(f.DepMat_Code(j, n)), Reference_Rotation_Count, "dependent-matrix code")) return false;
    for (int32_t j = 1; mag && j <= f.MagMat; ++j)
      if (!fits(out, p, std::abs(f.Mag_Rot_Code(j, n)), Reference_Rotation_Count, "magnetic-matrix code")) return false;
  }
  return true;
}

// Each listed operator stands for a slot of the operator table, whose matrices it is written with.
bool listed_slots_fit(PcrOutput& out, int32_t p) {
  const Phase_Controls& f = ph(p);
  if (f.Isy <= 0) return true;
  for (int32_t n = 1; n <= f.Nsym_Listed; ++n) {
    const int32_t s = f.Listed_Slot(n);
    // write_operators uses this slot to index the matrix codes and phases, so it must lie within
    // the Nsym entries that rotation_codes_fit examines.
    if (s >= 1 && s <= f.Nsym) continue;
    out.refuse(" => Listed operator" + pcr_int(n, 3) + " of phase" + pcr_int(p, 3) +
               " stands for no slot of the operator table");
    return false;
  }
  return true;
}

// Goes through the patterns the phase contributes to and checks what depends on the pattern:
// preferred-orientation axes where Nor is 2 or more, then special reflections.
bool pattern_counts_fit(PcrOutput& out, int32_t p) {
  int32_t m = 0;  // special reflections of the phase and the earlier ones in a pattern
  for (int32_t k = 1; k <= dims().npatt; ++k) {
    const Phase_Pattern_Controls& c = php(p, k);
    if (c.Contrib == 0) continue;
    if (pat(k).Nor >= 2 && !fits(out, p, c.naxes, Max_Pref_Axes, "preferred-orientation axes")) return false;
    if (c.Nsp_Ref == 0) continue;
    // The total starts afresh for each pattern, as the special reflections are counted pattern by
    // pattern.
    m = 0;
    // With 4, 0 and 3 special reflections in phases 1 to 3, phase 3 gets m = 7 and needs 21 slots
    // beyond Last_Slot. A negative count adds nothing to the sum.
    for (int32_t q = 1; q <= p; ++q) m += std::max(php(q, k).Nsp_Ref, 0);
    const auto& t = model().Spec_Ref_Hkl;
    // An unallocated table counts as having no rows, so a positive number of special reflections
    // is then refused.
    const int32_t rows = t.allocated() ? t.extent(2) : 0;
    if (!fits(out, p, c.Nsp_Ref, rows, "special reflections")) return false;
    // Three slots are counted for each special reflection, including those of the earlier phases.
    if (!fits(out, p, params().Last_Slot(p) + 3 * m, MPAR, "special-reflection slots")) return false;
  }
  return true;
}

bool tail_counts_fit(PcrOutput& out, int32_t p) {
  const Phase_Controls& f = ph(p);
  // The condition under which Write_Bond_Valence_Lines goes through the ion names; otherwise
  // N_cations and N_anions are not used as loop limits and are not checked.
  const bool bvs = (f.Jdi == 3 || f.Jdi == 4) && f.Bvs_Flag == "BVS";
  // Dis, Ang and Mom are clamped at 0, so a negative value counts as no constraints. Nvk is not
  // clamped, and a negative one is refused.
  return fits(out, p, f.Nvk, N_EQ, "propagation vectors") &&
         fits(out, p, std::max(f.Dis, 0), NCONST, "distance constraints") &&
         fits(out, p, std::max(f.Ang, 0), NCONST, "angle constraints") &&
         fits(out, p, std::max(f.Mom, 0), NCONST, "moment constraints") &&
         (!bvs || (fits(out, p, f.N_cations, N_BV_IONS, "bond-valence cations") &&
                   fits(out, p, f.N_anions, N_BV_IONS, "bond-valence anions")));
}

// ---- COMMANDS -------------------------------------------------------------------------------------

// The command lines as written: the MAGDOM lines take the current values after their first
// ":", with the last domain's population code (its second one for pairs) written as 0. The
// model is left as it is (the writer writes a copy).
void write_commands(PcrOutput& out, int32_t p) {
  const Phase_Controls& f = ph(p);
  // Without command lines the COMMANDS and END COMMANDS lines are left out as well.
  if (f.N_Commands < 1) return;
  const Magnetic_Domain_Set* set = domain_set(p);
  std::optional<Magnetic_Domain_Set> d;
  // The set is copied only when its domain count is positive and within N_DOMAINS. Otherwise d
  // stays empty and each command line goes out as stored.
  if (set && set->Num_Dom >= 1 && set->Num_Dom <= N_DOMAINS) {
    d = *set;
    // With Num_Dom 3, the cleared entry is (1, 3) for single domains and (2, 3) for chiral pairs.
    // The change is made in the copy d.
    const int32_t last = d->Num_Dom, j = d->Chiral_Dom ? 2 : 1;
    d->Dom_Code(j, last) = 0;
    d->Dom_Par(j, last) = 0;
  }
  out.put("(a)", "COMMANDS");
  int32_t m = 0;
  for (int32_t i = 1; i <= f.N_Commands; ++i) {
    const std::string text(f.Commands_Text(i).trimmed());
    const std::size_t colon = text.find(':');
    // The match ignores case and needs a colon. Once Num_Dom lines have been filled in, further
    // MAGDOM lines are copied unchanged, which also keeps m within the set's domains.
    const bool domain_line = d && m < d->Num_Dom && colon != std::string::npos &&
                             fio::upper(text).find("MAGDOM") != std::string::npos;
    if (!domain_line) {
      out.put("(a)", text);
      continue;
    }
    // The values go through the line writer, so a population or code too wide for its field
    // fails the write as any other number does.
    ++m;
    // The text up to and including the colon is kept in its own spelling, and what followed it is
    // replaced: "magdom_1: 0.3 0.0" keeps "magdom_1:" and takes the current numbers.
    const std::string head = text.substr(0, colon + 1);
    // The old end of the line is dropped with the old numbers, so the TWIN word has to be written
    // again from the flag.
    const bool twin = d->Twin_Dom;
    // code_word joins the code and its companion Dom_Par into the one number the line holds. Both
    // were set to 0 above for the last domain.
    const float c1 = code_word(d->Dom_Code(1, m), d->Dom_Par(1, m));
    if (d->Chiral_Dom) {
      const float c2 = code_word(d->Dom_Code(2, m), d->Dom_Par(2, m));
      if (twin) out.put("(a,2f10.5,2f8.2,4x,a)", head, d->Dom_Pop(1, m), d->Dom_Pop(2, m), c1, c2, "TWIN");
      else out.put("(a,2f10.5,2f8.2)", head, d->Dom_Pop(1, m), d->Dom_Pop(2, m), c1, c2);
    } else if (twin) {
      out.put("(a,f10.5,f8.2,4x,a)", head, d->Dom_Pop(1, m), c1, "TWIN");
    } else {
      out.put("(a,f10.5,f8.2)", head, d->Dom_Pop(1, m), c1);
    }
  }
  out.put("(a)", "END COMMANDS");
}

// ---- header lines -----------------------------------------------------------------------------------

int32_t third_column(const Phase_Controls& f) { return (std::abs(f.Jbt) == 1 || std::abs(f.Jbt) == 5) ? f.Mom : f.Ang; }
// With Minus_K_Added set, the column holds minus half the stored count: Nvk 4 is written as -2.
// Otherwise the count stands as it is.
int32_t nvk_column(const Phase_Controls& f) { return f.Minus_K_Added == "Y" ? -(f.Nvk / 2) : f.Nvk; }
// Must test the same Jbt values as third_column, or the heading would name a different count from
// the one below it.
std::string_view third_name(const Phase_Controls& f) {
  return (std::abs(f.Jbt) == 1 || std::abs(f.Jbt) == 5) ? "Mom" : "Ang";
}

// Phase-wide values come first, then the contribution flags, then a pair of lines for each
// contributing pattern. The second phase-wide line, N_Domains included, appears only when More is
// not 0.
void write_multi_header(PcrOutput& out, int32_t p) {
  const Phase_Controls& f = ph(p);
  const int32_t npatt = dims().npatt;
  out.put("(3a)", "!Nat Dis ", third_name(f), " Jbt Isy Str Furth        ATZ     Nvk More");
  out.put("(7i4,f16.4,2i4)", f.Nat, f.Dis, third_column(f), f.Jbt, f.Isy, f.Str, f.Furth, f.ATZ, nvk_column(f), f.More);
  if (f.More != 0) {
    out.put("(a)", "!Jvi Jdi Hel Sol Mom Ter  N_Domains");
    out.put("(6i4,i7)", f.Jvi, f.Jdi, f.Hel, f.Sol, f.Mom2, f.Ter, f.N_Domains);
  }
  out.put("(a,i3,a)", "!Contributions (0/1) of this phase to the", npatt, " patterns");
  fio::Items contrib;
  // Every pattern has a flag here, also those that are 0 and get no lines of their own below.
  for (int32_t q = 1; q <= npatt; ++q) contrib << php(p, q).Contrib;
  // At most 50 flags go on a line; a fifty-first starts a new one.
  out.put("(50i2)", contrib);
  for (int32_t q = 1; q <= npatt; ++q) {
    const Phase_Pattern_Controls& c = php(p, q);
    if (c.Contrib == 0) continue;
    // A profile-matching phase is written with Irf 2 in the multi layout (the stored value is
    // left as it is).
    const int32_t irf = abs_jbt(p) == 2 ? 2 : c.Irf;
    out.put("(a,i3)", "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#", q);
    out.put("(2i4,i5,2i7)", irf, c.Npr, c.Jtyp, c.Nsp_Ref, c.Ph_Shift);
    out.put("(a,i3)", "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#", q);
    // Just the first preferred direction is written here, even if the pattern has more axes.
    out.put("(7f7.3)", c.Pref_Dir(1, 1), c.Pref_Dir(2, 1), c.Pref_Dir(3, 1), c.Brind, c.Rmua, c.Rmub, c.Rmuc);
  }
  out.put("(a)", "!");
}

// There is one pattern, so its Irf, Npr and preferred direction share the line with the phase-wide
// values. Irf goes out as stored, without the replacement made in the multi layout.
void write_single_header(PcrOutput& out, int32_t p) {
  const Phase_Controls& f = ph(p);
  const Phase_Pattern_Controls& c = php(p, 1);
  out.put("(4a)", "!Nat Dis ", third_name(f), " Pr1 Pr2 Pr3 Jbt", " Irf Isy Str Furth       ATZ    Nvk Npr More");
  out.put("(3i4,3f4.1,5i4,f15.3,3i4)", f.Nat, f.Dis, third_column(f), c.Pref_Dir(1, 1), c.Pref_Dir(2, 1),
          c.Pref_Dir(3, 1), f.Jbt, c.Irf, f.Isy, f.Str, f.Furth, f.ATZ, nvk_column(f), c.Npr, f.More);
  out.put("(a)", "!");
  // With More 0 the phase has a single header line, and the absorption values, Jtyp, Nsp_Ref,
  // Ph_Shift and N_Domains do not appear.
  if (f.More == 0) return;
  out.put("(2a)", "!Jvi Jdi Hel Sol Mom Ter  Brind", "   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains");
  out.put("(6i4,4f8.4,i5,3i7)", f.Jvi, f.Jdi, f.Hel, f.Sol, f.Mom2, f.Ter, c.Brind, c.Rmua, c.Rmub, c.Rmuc, c.Jtyp,
          c.Nsp_Ref, c.Ph_Shift, f.N_Domains);
  out.put("(a)", "!");
}

// ---- space group and symmetry ---------------------------------------------------------------------

void write_space_group_line(PcrOutput& out, int32_t p) {
  const Phase_Controls& f = ph(p);
  // The tests run in order of priority: magnetic symmetry hides a Hall symbol, and a Hall symbol
  // hides the note about hkl generation.
  if (f.MAG_SYMMETRY_FLAG != 0) out.put("(a20,a)", f.Spg_Symbol, " Magnetic symmetry below");
  else if (f.Spg_Symbol_Kind == 1) out.put("(a,a20)", "HALL ", f.Spg_Symbol);
  else if (abs_jbt(p) == 1 || abs_jbt(p) == 5) out.put("(a20,a)", f.Spg_Symbol, "     <--Space group symbol for hkl generation");
  else out.put("(a20,a)", f.Spg_Symbol, "     <--Space group symbol");
}

// One matrix line: sign(code) x reference rotation |code|, row by row, then the phase.
void write_matrix(PcrOutput& out, int32_t code, float phase) {
  fio::Items items;
  // Code -3 gives each element of Reference_Rotations[2] with its sign turned. Code 0 has no
  // reference matrix and writes nine zeros, which is why the index is tested before the lookup.
  // The upper bound is not tested here but in rotation_codes_fit.
  const int32_t sign = code < 0 ? -1 : 1, index = std::abs(code);
  for (int32_t i = 1; i <= 3; ++i)
    for (int32_t j = 1; j <= 3; ++j) items << (index == 0 ? 0 : sign * murv::Reference_Rotations[std::size_t(index - 1)](i, j));
  items << phase;
  out.put("(9i4,f12.6)", items);
}

// Relies on phase_counts_fit having passed: the listed slots and matrix codes are used as indices
// here without a further test.
void write_operators(PcrOutput& out, int32_t p) {
  const Phase_Controls& f = ph(p);
  const int32_t jbt = abs_jbt(p);
  out.put("(2a)", "!S11 S12 S13     T1        S21 S22 S23     T2", "    S31 S32 S33       T3");
  if (f.MagMat != 0) out.put("(a)", "!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph");
  if (f.DepMat != 0) out.put("(a)", "!D11 D12 D13  D21 D22 D23  D31 D32 D33     Ph");
  // Every listed operator of the group (built from the list in its order), centring copies
  // included, each with the matrices of the table slot it stands for.
  for (int32_t n = 1; n <= f.Nsym_Listed; ++n) {
    // The group's operators count from 0 while the list counts from 1, so listed operator n is
    // ops[n - 1].
    const murv::Sym_Op& op = f.Phase_SpaceGroup.ops[std::size_t(n - 1)];
    fio::Items items;
    for (int32_t i = 1; i <= 3; ++i) {
      // Three rotation elements and then the translation of the same row, twelve items for one
      // line of 72 columns.
      for (int32_t j = 1; j <= 3; ++j) items << op.rotation(i, j);
      items << op.translation[std::size_t(i - 1)];
    }
    out.put("(3(3i4,f12.6))", items);
    // The rotation and translation come from the listed position n, the matrices from its slot s;
    // mixing the two would attach the matrices of another operator.
    const int32_t s = f.Listed_Slot(n);
    for (int32_t j = 1; jbt == 15 && j <= f.DepMat; ++j) write_matrix(out, f.DepMat_Code(j, s), f.DepMat_Phase(j, s));
    if (jbt == 1 || jbt == 5 || jbt == 10 || jbt == 15)
      for (int32_t j = 1; j <= f.MagMat; ++j) write_matrix(out, f.Mag_Rot_Code(j, s), f.Mag_Phase(j, s));
  }
}

// The count line gives the operators the block lists, centring copies included (the stored
// lines or the listed operators follow), not the distinct ones the table keeps.
void write_symmetry_block(PcrOutput& out, int32_t p) {
  // Called for nonzero Isy. Jbt 15 takes its own count line even with Isy -2, and phase_counts_fit
  // leaves the N_Bas check out in the same case.
  const Phase_Controls& f = ph(p);
  const int32_t laue = codes().Laue(p), nsym = f.Nsym_Listed;
  if (abs_jbt(p) == 15) {
    out.put("(a)", "!Nsym Cen Laue DepMat MagMat");
    out.put("(5i4)", nsym, f.Cen, laue, f.DepMat, f.MagMat);
  } else if (f.Isy == -2) {
    out.put("(a)", "! Nsym   Cen  Laue Ireps N_Bas");
    // The column headed Ireps is filled from MagMat.
    out.put("(5i6)", nsym, f.Cen, laue, f.MagMat, f.N_Bas);
    out.put("(a)", "! Real(0)-Imaginary(1) indicator for Ci");
    fio::Items ind;
    for (int32_t i = 1; i <= f.N_Bas; ++i) ind << f.Ci_Indicator(i);
    out.put("(12i3)", ind);
  } else {
    out.put("(a)", "!Nsym Cen Laue MagMat");
    out.put("(4i4)", nsym, f.Cen, laue, f.MagMat);
  }
  // Negative Isy has its symmetry as stored text lines, written back between two "!" lines.
  // Positive Isy has it as operators, and a count of 0 writes none.
  if (f.Isy < 0) {
    out.put("(a)", "!");
    for (int32_t i = 1; i <= f.N_Sym_Lines; ++i) out.put("(a)", f.Sym_Text(i).trimmed());
    out.put("(a)", "!");
  } else if (nsym != 0) {
    write_operators(out, p);
  }
}

void write_time_reversal(PcrOutput& out, int32_t p) {
  const Phase_Controls& f = ph(p);
  out.put("(a)", "! Time Reversal Operations on Crystal Space Group");
  fio::Items items;
  // One value more than there are operators unless Cen is 1: Nsym 4 gives five values when Cen is
  // 2.
  const int32_t n = f.Cen != 1 ? f.Nsym + 1 : f.Nsym;
  for (int32_t i = 1; i <= n; ++i) items << f.Time_Rev(i);
  out.put("(25i3)", items);
}

}  // namespace

// The chain stops at the first failure, so one refusal is reported. The order matters: the
// operator and matrix counts are checked before rotation_codes_fit loops over them, and
// Nsym_Listed before listed_slots_fit.
bool phase_counts_fit(PcrOutput& out, int32_t p) {
  const Phase_Controls& f = ph(p);
  const Magnetic_Domain_Set* d = domain_set(p);
  // The two cases in which operators are counted from the table: write_operators for positive Isy,
  // and write_time_reversal for Isy 0, whose condition in write_phase_opening must match this one.
  const bool listed = f.Isy > 0 || (f.Isy == 0 && (abs_jbt(p) == 10 || abs_jbt(p) == 15) && f.MAG_SYMMETRY_FLAG != 0);
  // A ModS below -1 is taken as a count of shift conditions, so -5 is checked as 5. The value -102
  // is left out because it names a Laue class, and with Sol 0 the check does not apply.
  return fits(out, p, f.N_Commands, N_COMMAND_LINES, "command lines") &&
         (!d || fits(out, p, d->Num_Dom, N_DOMAINS, "magnetic domains")) &&
         (!listed || fits(out, p, f.Nsym, N_EQ, "symmetry operators")) &&
         (f.Isy <= 0 || (fits(out, p, f.Nsym_Listed, N_EQ, "symmetry operators") && listed_slots_fit(out, p))) &&
         (f.Isy <= 0 || (fits(out, p, f.MagMat, NMAGM, "magnetic matrices") &&
                         fits(out, p, f.DepMat, NMAGM, "dependent matrices"))) &&
         (f.Isy != -2 || abs_jbt(p) == 15 || fits(out, p, f.N_Bas, NBASIS, "basis-function indicators")) &&
         (f.Isy >= 0 || fits(out, p, f.N_Sym_Lines, N_SYM_LINES, "symmetry lines")) && rotation_codes_fit(out, p) &&
         fits(out, p, f.N_Domains, N_DOMAINS, "domains") &&
         fits(out, p, std::abs(f.Furth), MPAR - PS_Further, "further parameters") &&
         (f.Sol == 0 || f.ModS >= -1 || f.ModS == -102 ||
          fits(out, p, -f.ModS, Max_Shift_Conditions, "shift conditions")) &&
         pattern_counts_fit(out, p) && tail_counts_fit(out, p);
}

void Write_Bond_Valence_Lines(PcrOutput& out, int32_t p) {
  const Phase_Controls& f = ph(p);
  out.put("(a)", "! Max_dst(dist) (angles)  Bond-Valence Calc.");
  out.put("(2f12.4,8x,a3)", f.Max_dst_dist, f.Max_dst_angles, f.Bvs_Flag);
  // Without the BVS flag the block ends after the distance line, and the closing "!" is left out
  // too.
  if (!(f.Bvs_Flag == "BVS")) return;
  out.put("(a)", "!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions");
  out.put("(2(i8,4x),8x,f8.2)", f.N_cations, f.N_anions, f.Tolerance);
  fio::Items cations, anions;
  for (int32_t i = 1; i <= f.N_cations; ++i) cations << f.Bvs_Names_A(i);
  for (int32_t i = 1; i <= f.N_anions; ++i) anions << f.Bvs_Names_B(i);
  // Sixteen names fit on a line; seventeen cations take two. The anions start on a line of their
  // own.
  out.put("(16(a,1x))", cations);
  out.put("(16(a,1x))", anions);
  out.put("(a)", "!");
}

void write_phase_opening(PcrOutput& out, int32_t p) {
  const Phase_Controls& f = ph(p);
  out.put("(a)", separator());
  // An R_Bragg line needs both a pattern that is refined and a contribution of the phase to it, so
  // there may be none between the two separators.
  for (int32_t q = 1; q <= dims().npatt; ++q)
    if (pat(q).Pattern_Refine_Flag != 0 && php(p, q).Contrib != 0)
      out.put("(a,i3,a,i3,a,f8.2)", "!  Data for PHASE number: ", p, "  ==> Current R_Bragg for Pattern#", q, ": ",
              php(p, q).R_BRAGG_PHASE);
  out.put("(a)", separator());
  out.put("(a)", f.Phase_Name.trimmed());
  out.put("(a)", "!");
  write_commands(out, p);
  if (single_layout()) write_single_header(out, p);
  else write_multi_header(out, p);
  if (f.Jdi == 3 || f.Jdi == 4) Write_Bond_Valence_Lines(out, p);
  write_space_group_line(out, p);
  // The symmetry block needs nonzero Isy and the time-reversal line below needs 0, so a phase gets
  // at most one of them.
  if (f.Isy != 0) write_symmetry_block(out, p);
  if (f.Isy == 0 && (abs_jbt(p) == 10 || abs_jbt(p) == 15) && f.MAG_SYMMETRY_FLAG != 0) write_time_reversal(out, p);
}

void write_phase_block(PcrOutput& out, int32_t p) {
  // The counts are checked before the first line goes out, so a refused phase leaves no partly
  // written block behind. An output that has already failed skips the checks as well.
  if (out.failed() || !phase_counts_fit(out, p)) return;
  write_phase_opening(out, p);
  write_atom_lines(out, p);
  Write_Phase_Pattern_Blocks(out, p);
}

}  // namespace kv
