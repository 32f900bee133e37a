// The listing of a job-4 phase's groups after each set-up: groups with a negative option in
// detail (message window and main listing), their TLS tensors with the eigen-analysis of T and
// L (also on the summary in the last cycle), satellite distances, free atoms with a negative
// P6; and the conversion of free atoms' Uij (A^2, Cartesian) into betas. Angles listed in
// radians, L in degrees^2, S in A degrees.
#include <cmath>
#include <string>

#include "murvlib/murv_math_3d.h"
#include "murvlib/murv_math_general.h"
#include "refinement/kernels/kv_rigid_detail.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"
#include "runtime/numeric.h"

namespace kv {

using namespace rigid_detail;
using V3 = fio::Vec3<float>;

namespace {

// L comes in as radians squared, so one factor serves its tensor components and its eigenvalues
// alike: 0.001 rad^2 lists as 3.28 degrees^2.
constexpr float deg2 = 3282.8064f;   // (180 / pi)^2
constexpr float deg1 = 57.29578f;    // 180 / pi

// Null when the run has no listing unit, so each caller tests the pointer before writing.
std::ostream* listing() {
  fio::Unit* u = run_unit(Unit_Listing);
  return u ? &u->out() : nullptr;
}

void both(const std::string& line) {
  Write_Message_Line(line);
  if (std::ostream* o = listing()) *o << line << '\n';
}

// The T, L, S table: rows T11 T12 T13 | L11 L12 L13 | S11 S12 S13, T22 T23 | L22 L23 | S21 S22
// S23, T33 | L33 | S31 S32 S33; L in degrees^2, S in A degrees.
void list_tls_table(const Rigid_Body_Group& g, const V3& com_frac) {
  // The six components of T and L are stored as 11, 22, 33, 12, 13, 23. S has nine, stored as 11,
  // 22, 33, 12, 13, 23, 21, 31, 32, because it is not symmetric. This is why the index jumps in
  // the argument lists: row 2 of S is S(6), S(1), S(5).
  const auto& t = g.t;
  const auto& l = g.l;
  const auto& s = g.s;
  auto L = [&](int i) { return l[std::size_t(i)] * deg2; };
  auto S = [&](int i) { return s[std::size_t(i)] * deg1; };
  if (std::ostream* o = listing()) {
    fio::write(*o, "(a,a,3f6.3)", " ==> TLS option: coord. ", "of centre of mass:", com_frac[0], com_frac[1],
               com_frac[2]);
    // One format covers all three rows, with '/' as the row break, so the arguments run across T,
    // L and S row by row (9, 7, then 5 values). A value moved out of place shifts every number
    // after it.
    fio::write(*o,
               "('    |',3(f6.4,' '),'|    |', 3(f6.2,' '),'|    |',3(f6.4,' '),'|',/, ' T= |       ',2(f6.4,' "
               "'),'| L= |       ',2(f6.2,' '),'| S= |', 3(f6.4,' '),'|'/ '    |              ',(f6.4,' '),'|    |   "
               "           ',(f6.2,' '),'|    |', 3(f6.4,' '),'|')",
               t[0], t[3], t[4], L(0), L(3), L(4), S(0), S(3), S(4), t[1], t[5], L(1), L(5), S(6), S(1), S(5), t[2],
               L(2), S(7), S(8), S(2));
  }
  Write_Message_Line(fio::line("(a,a,3f7.3)", " ==> TLS option: coord.", " of centre of mass:", com_frac[0],
                               com_frac[1], com_frac[2]));
  // The message window gets the same 21 values in the same order, one message per row. A change to
  // the listing format above has to be repeated here.
  Write_Message_Line(fio::line("(1X,2X,'|',3(f6.4,1X),'|',1X,2X,'|', 3(f6.2,1X),'|',1X,2X,'|',3(f6.4,1X),'|')", t[0],
                               t[3], t[4], L(0), L(3), L(4), S(0), S(3), S(4)));
  Write_Message_Line(fio::line("(1X,'T=|',7X,2(f6.4,1X),'|',1X,'L=|',7X,2(f6.2,1X),'|',1X,'S=|',3(f6.4,1X),'|')", t[1],
                               t[5], L(1), L(5), S(6), S(1), S(5)));
  Write_Message_Line(fio::line("(1X,2X,'|',14X,(f6.4,1X),'|',1X,2X,'|',14X,(f6.2,1X),'|',1X,2X,'|', 3(f6.4,1X),'|')",
                               t[2], L(2), S(7), S(8), S(2)));
}

// Rebuilds the full symmetric matrix from the six stored components and diagonalises it. Scaling
// before the diagonalisation multiplies the eigenvalues by the factor and leaves the eigenvector
// directions as they were.
void eigen_block(std::ostream& o, const std::string& title, const std::array<float, 6>& v, float scale) {
  const fio::Mat3f m = fio::Mat3f::from_rows({{{v[0] * scale, v[3] * scale, v[4] * scale},
                                               {v[3] * scale, v[1] * scale, v[5] * scale},
                                               {v[4] * scale, v[5] * scale, v[2] * scale}}});
  V3 ev{};
  fio::Mat3f vec;
  murv::matrix_diageigen(m, ev, vec);
  o << title << '\n';
  o << "    Eigen Value ---->    Eigen vector(Orth. syst.)\n";
  // The matrix is indexed from 1 and the eigenvalue array from 0; eigenvector i is column i,
  // printed as a row beside its value.
  for (int i = 1; i <= 3; ++i)
    fio::write(o, "(3X,F10.4,'   ----',3(1X,F10.5))", ev[std::size_t(i - 1)], vec(1, i), vec(2, i), vec(3, i));
}

void tl_blocks(std::ostream& o, int32_t g, std::string_view label, const std::array<float, 6>& t,
               const std::array<float, 6>& l) {
  // T is listed times 100, so 0.0123 A^2 shows as 1.23, which keeps small values readable in four
  // decimals.
  eigen_block(o, fio::line("(a,i2,a,a,a)", " => Diagonalization of T-tensor(100xAngstroms**2) of RBG no.", g, "(",
                           label, ")"),
              t, 100.0f);
  eigen_block(o, fio::line("(a,i2,a,a,a)", " => Diagonalization of L-tensor(degrees**2) of RBG no. ", g, "(", label,
                           ")"),
              l, deg2);
}

// The atom lines of a listed satellite group: distances to the reference atoms and the angle
// at the first one.
void list_satellite_atom(const Rigid_Body_Group& g, int32_t a, const fio::Mat3f& amat) {
  const RigidState& rs = rigid();
  const V3 x = position(a);
  // The positions are fractional; amat (the cell's Cr_Orth_cel) takes their difference to
  // Cartesian axes, so the lengths are in Angstroms.
  const float d1 = murv::veclength(amat, g.ref_pos1 - x);
  auto zero_line = [&](int32_t p, int32_t q) {
    both(" **** The distance (" + lab(p) + ")-(" + lab(q) + ") is zero ****");
  };
  // Coinciding atoms are reported but do not end the routine: the atom's line is still written,
  // with the angle left at 0 if it cannot be formed.
  if (d1 < 1.0e-6f) zero_line(a, g.ref_atom1);
  float angle = 0.0f;
  if (g.ref_atom2 != 0) {
    const float d2 = murv::veclength(amat, g.ref_pos1 - g.ref_pos2);
    if (d2 < 1.0e-6f) {
      both(" *** PB of distance in the main chain ***");
      zero_line(g.ref_atom1, g.ref_atom2);
    }
    const float d3 = murv::veclength(amat, x - g.ref_pos2);
    if (d3 < 1.0e-6f) zero_line(a, g.ref_atom2);
    // Law of cosines for the angle at ref_atom1, with d3 as the opposite side: d1 = d2 = 1 and d3
    // = 1.41421 give c = 0 and 90 degrees. Both adjacent sides are tested first because they form
    // the divisor.
    if (d1 >= 1.0e-6f && d2 >= 1.0e-6f) {
      float c = (d1 * d1 + d2 * d2 - d3 * d3) / (2.0f * d1 * d2);
      // For atoms on one line, rounding can push c slightly past 1 or -1, outside the domain of
      // the arc cosine.
      c = std::min(1.0f, std::max(-1.0f, c));
      angle = murv::acosd_sp(c);
    }
  }
  const float b = xl(a, 4);
  // The short form without an angle serves a group with one reference atom, an angle that could
  // not be formed, and an angle that is truly zero.
  if (g.ref_atom2 == 0 || std::abs(angle) < 1.0e-7f)
    both(fio::line("(1X,I2,3F6.3,F8.3,2(A,I2),2(A,F6.3))", rs.GRP_LABNUM(a), x[0], x[1], x[2], b, " D(", a, "-",
                   g.ref_atom1, ") :", d1, "                      RZ:", rs.RB_PHI(a)));
  else
    both(fio::line("(' ',i2,3f6.3,f8.3,' D(',i2,'-',i2,') :',f6.3,' (',i2,'-',i2,'-',i2,') :',f8.3,' RZ:',f6.3)",
                   rs.GRP_LABNUM(a), x[0], x[1], x[2], b, a, g.ref_atom1, d1, a, g.ref_atom1, g.ref_atom2, angle,
                   rs.RB_PHI(a)));
}

// Writes the heading of a group, by option: -2 names the reference atoms, -4 writes nothing at
// all, and the others are announced as rigid bodies. The caller invokes it at the group's first
// atom, so the heading precedes the atom lines.
void list_group_start(const Rigid_Body_Group& g, int32_t gn, const fio::Mat3f& nmat) {
  const std::string label(g.label.view());
  if (g.option == -2) {
    // With a single reference atom its label is printed twice, so the line keeps one layout.
    const std::string second = g.ref_atom2 != 0 ? lab(g.ref_atom2) : lab(g.ref_atom1);
    both(fio::line("(a,a2,a,i2,a,a,a,a,a,i2)", " ==> Satellite group ", label, " Nr ", gn, "  -> reference atoms : (",
                   lab(g.ref_atom1), ",", second, ") of group Nr ", g.ref_group));
  } else if (g.option != -4) {
    Write_Message_Line(fio::line("(a,a2,a,i2)", "==> Standard option : rigid-body group ", label, " Nr ", gn));
    if (std::ostream* o = listing())
      *o << '\n' << fio::line("(a,a2,a,i2)", " ==> Standard option : rigid-body group ", label, " Nr ", gn) << '\n';
    if (g.option == -3) both(" ==> Generating spherical coordinates");
  }
  if (g.option == -4) return;
  both(fio::line("(a,a2,a,3f6.3,a,f6.3,a,f6.3,a,f6.3)", " ", label, " :", g.centre[0], g.centre[1], g.centre[2],
                 "    Theta :", g.theta, "  Phi :", g.phi, "  Chi :", g.chi));
  if (g.tls == 1) {
    // The centre of mass is held as a Cartesian offset from the group centre; nmat turns it into
    // fractional axes before the two are added.
    list_tls_table(g, g.centre + nmat * g.com);
    std::ostream* sum = nullptr;
    if (fio::Unit* u = run_unit(Unit_Summary)) sum = &u->out();
    List_TL_Tensors(gn, label, g.t, g.l, listing(), sum, cycle().Icyc, runc().NCY);
  }
  // Satellite atoms have their own line layout, so these column titles do not apply to them.
  if (g.option != -2) both(" Nr   X     Y     Z     Biso      D     Alpha     Rz");
}

// Free atom a: its Uij become betas once (column 15 then 0); returns whether it converted.
bool convert_free_atom(int32_t a, const fio::Mat3f& nmat) {
  // Column 15 tells what columns 9 to 14 hold: 1 for Uij still to be converted, 0 for betas.
  // Resetting it at the end is what stops a later cycle from converting the same atom twice. An
  // atom whose six terms are practically zero returns early with column 15 unchanged.
  float sum = 0.0f;
  for (int32_t c = 9; c <= 14; ++c) sum += std::abs(xl(a, c));
  if (sum < 1.0e-7f) return false;
  const int32_t mode = fio::nint(xl(a, 15));
  bool converted = false;
  if (mode == 1) {
    // All six values are copied first, since each beta depends on several Uij and the results
    // overwrite the same columns.
    const std::array<float, 6> u{xl(a, 9), xl(a, 10), xl(a, 11), xl(a, 12), xl(a, 13), xl(a, 14)};
    const std::array<float, 6> b = beta_from_u_cart(u, nmat);
    for (int32_t c = 0; c < 6; ++c) xl(a, 9 + c) = b[std::size_t(c)];
    rigid().UIJ_CONVERTED = true;
    converted = true;
  } else if (mode != 0) {
    // Any rounded value other than 0 or 1 leaves the meaning of the six terms undefined, so the
    // run is stopped with the atom named.
    stop_run({fio::line("(a,a,a,f10.4)", " => Atom ", lab(a), ": xl(iat,15) =", xl(a, 15)),
              "Error in converting atomic temperature factors"},
             "Parameter xl(iat,15) is 1 (Uij)");
  }
  xl(a, 15) = 0.0f;
  return converted;
}

}  // namespace

// Either stream may be null and is then skipped. The listing gets the tensors at each call, the
// summary just when icycle equals ncycles.
void List_TL_Tensors(int32_t g, std::string_view label, const std::array<float, 6>& t, const std::array<float, 6>& l,
                     std::ostream* listing_out, std::ostream* summary, int32_t icycle, int32_t ncycles) {
  if (listing_out) tl_blocks(*listing_out, g, label, t, l);
  if (summary && icycle == ncycles) {
    *summary << " => TL-tensors of RBG defined for the refined phase(s) below:\n";
    tl_blocks(*summary, g, label, t, l);
  }
}

void list_rigid_body_groups(int32_t iph, int32_t nat, int32_t iat0, bool listed) {
  RigidState& rs = rigid();
  const murv::Crystal_Cell& cell = ph(iph).Phase_Cell;
  const fio::Mat3f& nmat = cell.Orth_Cr_cel;
  // NGR_PHASE holds the number of the phase's last group. Counting the atoms labelled 1, one per
  // group, gives the number of groups in the phase: a last group of 5 with two such atoms gives
  // first = 3, hence groups 4 and 5.
  const int32_t first = rs.NGR_PHASE(iph) - [&] {
    int32_t n = 0;
    for (int32_t k = 1; k <= nat; ++k)
      if (rs.GRP_LABNUM(iat0 + k) == 1) ++n;
    return n;
  }();
  // The flag governs just the phase heading; the group and atom output below, and the conversion
  // of free atoms, run either way.
  if (listed) {
    Write_Message_Line("");
    Write_Message_Line(fio::line("(a,i2)", "==========> Phase ", iph));
    if (std::ostream* o = listing()) *o << '\n' << fio::line("(a,i2)", " ==========> Phase ", iph) << '\n';
  }
  if (std::ostream* o = listing()) {
    for (int32_t gn = first + 1; gn <= rs.NGR_PHASE(iph); ++gn) {
      const Rigid_Body_Group& g = rb_group(gn);
      if (std::abs(g.option) != 3 || g.ipg != 1) continue;
      const V3 c = g.centre + nmat * g.com;
      *o << '\n';
      fio::write(*o, "(a,i2,a,f8.1,a)", " => Mass of RBG no.: ", gn, " is ", g.mass, " atomic units");
      fio::write(*o, "(a,3f9.4)", " => Fractional coordinates of the Center of Mass:", c[0], c[1], c[2]);
      *o << '\n';
    }
  }
  for (int32_t k = 1; k <= nat; ++k) {
    const int32_t a = iat0 + k;
    const int32_t gn = rs.RB_ATOM_GROUP(a);
    // Group 0 marks a free atom.
    if (gn == 0) {
      const bool show = xl(a, 6) < 0.0f;
      const V3 x = position(a);
      if (show)
        both(fio::line("(1X,A,3F6.3,A,F6.3)", atom(a).Atom_Label, x[0], x[1], x[2], "  Biso:", xl(a, 4)));
      bool nonzero = false;
      for (int32_t c = 9; c <= 14; ++c) nonzero |= xl(a, c) != 0.0f;
      // The conversion runs for every free atom, shown or not, because it changes the model and
      // not merely the output. It comes before the print so that the line labelled Betaij holds
      // betas.
      const bool converted = convert_free_atom(a, nmat);
      if (show && nonzero) {
        if (converted) both("==> Converting Uij factors into Betaij factors");
        both(fio::line("(a,6F10.5)", " Betaij: ", xl(a, 9), xl(a, 10), xl(a, 11), xl(a, 12), xl(a, 13), xl(a, 14)));
      }
      continue;
    }
    const Rigid_Body_Group& g = rb_group(gn);
    if (g.option >= 0) continue;
    // Relies on the atoms being walked in ascending order, with first_atom as the lowest of its
    // group.
    if (g.first_atom == a) list_group_start(g, gn, nmat);
    if (g.option == -2) {
      list_satellite_atom(g, a, cell.Cr_Orth_cel);
    } else if (g.option != -4) {
      const V3 x = position(a);
      both(fio::line("(1X,I2,3F6.3,4F8.3)", rs.GRP_LABNUM(a), x[0], x[1], x[2], xl(a, 4), rs.RB_R(a), rs.RB_THETA(a),
                     rs.RB_PHI(a)));
    }
  }
}

}  // namespace kv
