// The per-phase lines after the last pattern: propagation vectors, chiral fractions and the
// soft distance, angle and moment constraints.
#include <cstdlib>

#include "refinement/codes/kv_codewords.h"
#include "refinement/control_file/kv_phase_writer.h"
#include "refinement/control_file/kv_phase_writer_detail.h"

namespace kv {

using namespace phase_write;

namespace {

// Writes the lines that belong to the phase as a whole, after its pattern runs.
// Write_Phase_Tail_Lines tests a count or flag for each group and calls its writer, so an absent
// group leaves neither heading nor rows. Propagation vectors and chiral fractions carry refinement
// codes, while the soft constraints are plain rows of target value and sigma.
void write_propagation_vectors(PcrOutput& out, int32_t p) {
  const Phase_Controls& f = ph(p);
  out.put("(a)", "! Propagation vectors: ");
  // With the opposites added by the set-up only the first half is listed.
  const int32_t n = f.Minus_K_Added == "Y" ? std::abs(f.Nvk / 2) : std::abs(f.Nvk);
  const Param_State& s = params();
  // Nvk may be negative, so its magnitude sets the count. An Nvk of -4 lists four vectors, or two
  // when Minus_K_Added is "Y".
  for (int32_t i = 1; i <= n; ++i) {
    out.put("(3f12.7,10x,a,i2)", s.Kvec_Values(p, i, 1), s.Kvec_Values(p, i, 2), s.Kvec_Values(p, i, 3),
            "Propagation Vector ", i);
    // Vector codes are kept in their own tables, apart from the phase slots, so code_word is
    // called directly here instead of through code().
    out.put("(3f12.6)", code_word(s.Kvec_Codes(p, i, 1), s.Kvec_Numbers(p, i, 1)),
            code_word(s.Kvec_Codes(p, i, 2), s.Kvec_Numbers(p, i, 2)),
            code_word(s.Kvec_Codes(p, i, 3), s.Kvec_Numbers(p, i, 3)));
  }
}

// Every pattern gets its heading and line, also those with Contrib 0 that were skipped in the
// pattern runs. The value and its code share one line.
void write_chiral_fractions(PcrOutput& out, int32_t p) {
  for (int32_t k = 1; k <= dims().npatt; ++k) {
    out.put("(a)", "! Chiral fraction + code");
    out.put("(2f14.5)", value(p, PS_Shift2, k), code(p, PS_Shift2, k));
  }
}

void write_distance_constraints(PcrOutput& out, int32_t p) {
  const Phase_Controls& f = ph(p);
  out.put("(a)", "! Soft distance constraints:");
  for (int32_t j = 1; j <= f.Dis; ++j) {
    const DistanceRestraint& d = f.Dist_Restraints(j);
    out.put("(2(a,1x),i3,5(1x,f10.5))", d.Dist_Atoms(1), d.Dist_Atoms(2), d.Dist_Int, d.Dist_Trans(1), d.Dist_Trans(2),
            d.Dist_Trans(3), d.Dist_Value, d.Dist_Sigma);
  }
}

void write_angle_constraints(PcrOutput& out, int32_t p) {
  const Phase_Controls& f = ph(p);
  out.put("(a)", "! Soft angle constraints:");
  for (int32_t j = 1; j <= f.Ang; ++j) {
    const AngleRestraint& a = f.Angle_Restraints(j);
    const auto& t = a.Angle_Trans;
    // The second index of t selects the translation: the first triple printed is column 1 and the
    // second is column 2. Both follow the two Angle_Int numbers, in the same order.
    out.put("(3(a,1x),i3,i4,2(1x,3f7.4),f7.2,f5.2)", a.Angle_Atoms(1), a.Angle_Atoms(2), a.Angle_Atoms(3),
            a.Angle_Int(1), a.Angle_Int(2), t(1, 1), t(2, 1), t(3, 1), t(1, 2), t(2, 2), t(3, 2), a.Angle_Value,
            a.Angle_Sigma);
  }
}

void write_moment_constraints(PcrOutput& out, int32_t p) {
  const Phase_Controls& f = ph(p);
  out.put("(a)", "! Soft moment constraints:");
  for (int32_t j = 1; j <= f.Mom; ++j) {
    const MomentRestraint& m = f.Moment_Restraints(j);
    out.put("(a2,f8.3,f8.5)", m.Mom_Restr_Atom, m.Mom_Restr_Value, m.Mom_Restr_Sigma);
  }
}

}  // namespace

// The order of these calls is the order of the groups in the file.
void Write_Phase_Tail_Lines(PcrOutput& out, int32_t p) {
  const Phase_Controls& f = ph(p);
  if (f.Nvk != 0) write_propagation_vectors(out, p);
  if (f.CHIRAL_FLAG) write_chiral_fractions(out, p);
  if (f.Dis != 0) write_distance_constraints(out, p);
  // Angle constraints are written whenever counted, also under a header that shows Mom.
  if (f.Ang != 0) write_angle_constraints(out, p);
  if (f.Mom != 0) write_moment_constraints(out, p);
}

}  // namespace kv
