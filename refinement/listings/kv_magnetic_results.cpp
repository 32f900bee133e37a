// The magnetic results of a cycle for one magnetic phase: applies the cycle's shifts to the
// magnetic-domain populations and to the moment parameters of every magnetic atom (keeping the
// last population, angle ranges, the magnetic phase and a perpendicular helix consistent),
// records value, shift and sigma of each refined parameter, and writes the magnetic block of
// the main listing, the summary and the refined-parameters file in the layout of the phase's
// moment description: Cartesian, spherical, multi-helix, basis functions or user-defined.
// Also the derived moment quantities: the modulus of a crystallographic moment and the
// crystallographic components of a spherical one, with their standard deviations.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "refinement/listings/kv_listing_detail.h"
#include "refinement/listings/kv_listing_state.h"
#include "refinement/listings/kv_magnetic_moments.h"
#include "refinement/listings/kv_results.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_setup.h"

namespace kv {

using namespace listing_detail;

namespace {

// Cell angles and moment angles are held in degrees, so this factor is applied before the
// trigonometric calls and again in derivatives that are taken per degree.
constexpr float Rad = 0.017453292f;  // pi / 180 in single precision

// Returns a reference into the parameter table, so assigning through it, as the helix constraint
// and the linked positions do, changes the atom's stored parameter.
float& slot(int32_t K, int32_t s) { return params().Atom_Values(K, s); }
// The number indexes the normal matrix and the recorded parameters. Zero marks a slot that is not
// refined, so it has to be tested before it is used as an index.
int32_t number(int32_t K, int32_t s) { return params().Atom_Numbers(K, s); }
float mult(int32_t K, int32_t s) { return params().Atom_Codes(K, s); }

// The covariance of two slots of an atom from the inverted normal matrix.
float covariance(int32_t K, int32_t k, int32_t l) {
  // The zero test must come before the matrix access, because a fixed slot has no row there. Both
  // multipliers scale the element: with multipliers 1 and 0.5 and an element of 0.04 the
  // covariance is 1 * 0.5 * 0.04 = 0.02.
  const int32_t pk = number(K, k), pl = number(K, l);
  if (pk == 0 || pl == 0) return 0.0f;
  return mult(K, k) * mult(K, l) * arrays().RJAC(pk, pl);
}

// std::fmod keeps the sign of its argument, so the result lies strictly between -360 and 360: 370
// becomes 10, while -370 becomes -10 and not 350.
float reduce_360(float v) { return std::fmod(v, 360.0f); }

}  // namespace

// ---- moment conversions ----------------------------------------------------------------------

MomentCosines magnetic_cell_cosines(int32_t phase) {
  for (int32_t p = 1; p <= dims().npatt; ++p)
    if (pat(p).Pattern_Refine_Flag != 0 && php(phase, p).Contrib != 0) {
      // Elements 4 to 6 of this one-based vector are the angles, whereas cell_ang of the fallback
      // cell is indexed from zero.
      const Vec<float, 6>& c = php(phase, p).Cell_Patt;
      return {std::cos(c(4) * Rad), std::cos(c(5) * Rad), std::cos(c(6) * Rad)};
    }
  // A phase that contributes to no pattern in use: the angles of its own cell.
  const murv::Crystal_Cell& cell = ph(phase).Phase_Cell;
  return {std::cos(cell.cell_ang[0] * Rad), std::cos(cell.cell_ang[1] * Rad), std::cos(cell.cell_ang[2] * Rad)};
}

// The modulus comes from the orthogonalised vector, and its sigma from propagating the covariances
// of the three slots through the gradient. The modulus uses the phase's own cell while the
// gradient uses cs, so cs has to belong to the same phase.
MomentModulus magnetic_moment_modulus(int32_t phase, int32_t K, int32_t first_slot, const MomentCosines& cs,
                                       bool real_part) {
  const murv::Crystal_Cell& cell = ph(phase).Phase_Cell;
  const std::array<float, 3> R{slot(K, first_slot), slot(K, first_slot + 1), slot(K, first_slot + 2)};
  // The components refer to unit vectors along the axes, so each is divided by its cell length
  // before the orthogonalising matrix, which works on fractions of the axes, is applied.
  const std::array<float, 3> r{R[0] / cell.cell_len[0], R[1] / cell.cell_len[1], R[2] / cell.cell_len[2]};
  float m2 = 0.0f;
  for (int i = 1; i <= 3; ++i) {
    float mc = 0.0f;
    for (int j = 1; j <= 3; ++j) mc += cell.Cr_Orth_cel(i, j) * r[std::size_t(j - 1)];
    m2 += mc * mc;
  }
  MomentModulus out;
  out.M = std::sqrt(m2);
  // g is half the gradient of M squared, so dM/dR = g / M and the sigma is sqrt(w) / M. With right
  // angles and R = (3, 0, 4), M is 5 and g equals R; a lone variance of 0.01 on the first slot
  // gives w = 9 * 0.01 = 0.09 and a sigma of 0.3 / 5 = 0.06.
  const std::array<float, 3> g{R[0] + R[1] * cs.gamma + R[2] * cs.beta, R[0] * cs.gamma + R[1] + R[2] * cs.alpha,
                               R[0] * cs.beta + R[1] * cs.alpha + R[2]};
  float w = 0.0f;
  for (int32_t k = 0; k < 3; ++k)
    for (int32_t l = 0; l < 3; ++l)
      w += g[std::size_t(k)] * g[std::size_t(l)] * covariance(K, first_slot + k, first_slot + l);
  if (real_part) {
    if (w < 0.0f) {
      Write_Message_Line(" Something is going wrong in magnetic moment!");
      w = std::fabs(w);
    }
    // A vanishing real modulus is kept as computed and just its sigma is zeroed, which avoids the
    // division; the imaginary branch below clears both.
    out.Sigma = out.M < 1.0e-12f ? 0.0f : std::sqrt(w) / out.M;
  } else if (out.M < 1.0e-12f) {
    out.M = out.Sigma = 0.0f;
  } else {
    out.Sigma = std::sqrt(std::fabs(w)) / out.M;
  }
  return out;
}

MomentComponents spherical_moment_components(int32_t phase, int32_t K, int32_t first_slot) {
  const murv::Crystal_Cell& cell = ph(phase).Phase_Cell;
  const float M = slot(K, first_slot), phi = slot(K, first_slot + 1) * Rad, theta = slot(K, first_slot + 2) * Rad;
  const float st = std::sin(theta), ct = std::cos(theta), sp = std::sin(phi), cp = std::cos(phi);
  const std::array<float, 3> mc{M * st * cp, M * st * sp, M * ct};
  // The trailing Rad makes these derivatives per degree, matching covariances of angles stored in
  // degrees. Without it the angular contributions to the sigmas would be about 57 times too large.
  const std::array<float, 3> dphi{-M * st * sp * Rad, M * st * cp * Rad, 0.0f};
  const std::array<float, 3> dtheta{M * ct * cp * Rad, M * ct * sp * Rad, -M * st * Rad};
  MomentComponents out;
  for (int i = 1; i <= 3; ++i) {
    const float L = cell.cell_len[std::size_t(i - 1)];
    float m = 0.0f, jp = 0.0f, jt = 0.0f;
    for (int j = 1; j <= 3; ++j) {
      const float u = cell.Orth_Cr_cel(i, j);
      m += u * mc[std::size_t(j - 1)];
      jp += u * dphi[std::size_t(j - 1)];
      jt += u * dtheta[std::size_t(j - 1)];
    }
    // The matrix yields a fraction of the cell axis, and the axis length turns it into a component
    // along the unit axis. This has to precede the Jacobian, where m / M serves as the derivative
    // with respect to the modulus because m is proportional to M.
    m *= L;
    const std::array<float, 3> J{std::fabs(M) < 1.0e-12f ? 0.0f : m / M, L * jp, L * jt};
    float var = 0.0f;
    for (int32_t k = 0; k < 3; ++k)
      for (int32_t l = 0; l < 3; ++l)
        var += J[std::size_t(k)] * covariance(K, first_slot + k, first_slot + l) * J[std::size_t(l)];
    out.m[std::size_t(i - 1)] = m;
    // The absolute value keeps a quadratic form that rounding has pushed slightly below zero from
    // producing a NaN sigma.
    out.sigma[std::size_t(i - 1)] = std::sqrt(std::fabs(var));
  }
  return out;
}

namespace {

void helix_not_applied(int32_t phase, int32_t K, std::string_view why) {
  Write_Message_Line(fio::line("(a,i2,a,a,a,a)", " Helix constraint not applied for phase ", phase, ", atom ",
                               atom(K).Atom_Label.trimmed(), ": ", why));
}

}  // namespace

// Both branches solve the condition that the scalar product of the real and imaginary parts is
// zero, the first in components along the cell axes and the second in spherical angles. Other
// values of Jbt change nothing.
void apply_helix_constraint(int32_t phase, int32_t K, const MomentCosines& cs) {
  const int32_t jbt = ph(phase).Jbt;
  if (jbt == 1) {
    if (number(K, 8) == 0) return;
    const float rx = slot(K, 6), ry = slot(K, 7), rz = slot(K, 8), ix = slot(K, 9), iy = slot(K, 10);
    // den is the factor of Iz in the scalar product written with the cell cosines; the remaining
    // terms move to the other side. With right angles, R = (1, 0, 2), Ix = 4 and Iy = 0, den is 2
    // and Iz becomes -4 / 2 = -2, and indeed 1 * 4 + 2 * (-2) = 0.
    const float den = rx * cs.beta + ry * cs.alpha + rz;
    if (den == 0.0f || !std::isfinite(den)) return helix_not_applied(phase, K, "zero denominator");
    slot(K, 11) = -(rx * ix + ry * iy + (rx * iy + ry * ix) * cs.gamma + (ix * cs.beta + iy * cs.alpha) * rz) / den;
  } else if (jbt == -1) {
    if (number(K, 7) == 0) return;
    const float rt = slot(K, 8), it = slot(K, 11);
    // For polar angles more than 90 degrees apart no difference in phi makes the directions
    // perpendicular, so the imaginary part takes the real phi and a theta 90 degrees further on.
    // With rt = 30 and it = 130, slot 11 becomes 120.
    if (std::fabs(rt - it) > 90.0f) {
      slot(K, 10) = slot(K, 7);
      slot(K, 11) = rt + 90.0f;
      return;
    }
    const float sr = std::sin(rt * Rad), si = std::sin(it * Rad);
    if (sr == 0.0f || si == 0.0f) return helix_not_applied(phase, K, "zero denominator");
    // Perpendicular directions satisfy cos(dphi) = -cot(rt) * cot(it). With both thetas at 60
    // degrees the argument is about -0.333, so the imaginary phi is set about 109.5 degrees beyond
    // the real one.
    const float arg = -(std::cos(rt * Rad) / sr) * (std::cos(it * Rad) / si);
    // Writing the range test in negated form also rejects a NaN, for which both comparisons are
    // false.
    if (!(arg >= -1.0f && arg <= 1.0f)) return helix_not_applied(phase, K, "arccosine argument outside [-1, 1]");
    slot(K, 10) = slot(K, 7) + std::acos(arg) / Rad;
  }
}

// ---- the listing ------------------------------------------------------------------------------

namespace {

enum class Layout { User, Helix, Basis, Spherical, Cartesian };

// Shift and sigma of the slots 6..15 of the atom being listed.
struct AtomWork {
  // Indexed directly by slot number, so elements 0 to 5 are not used and 16 elements are needed to
  // reach slot 15.
  std::array<float, 16> d{}, s{};
};

// The shifts are applied even when both output flags are off, since the populations must advance
// in every cycle. A set number outside 1 to N_DOMAIN_SETS means the phase has no domain block, and
// nothing happens.
void domain_block(int32_t iph, bool out_on, bool final) {
  const int32_t set = ph(iph).Mag_Dom_Set;
  if (set < 1 || set > N_DOMAIN_SETS) return;
  Magnetic_Domain_Set& ds = model().Domain_Sets(set);
  const int32_t n = std::clamp(ds.Num_Dom, 0, N_DOMAINS);
  Mat<float, 2, N_DOMAINS> shift, sigma;
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= 2; ++j)
      update_quantity_into(ds.Dom_Pop(j, i), ds.Dom_Par(j, i), ds.Dom_Code(j, i), runc().R_pr, shift(j, i),
                           sigma(j, i), false);
  if (n >= 1) {
    // The last population is whatever the others leave of 1, replacing the value just updated, so
    // that the sum stays 1. With three domains at 0.5 and 0.3 the third becomes 0.2.
    float s = 1.0f;
    if (!ds.Chiral_Dom) {
      for (int32_t i = 1; i < n; ++i) s -= ds.Dom_Pop(1, i);
      ds.Dom_Pop(1, n) = s;
    } else {
      // With chiral domains both rows share the total of 1, so the dependent entry is the last one
      // of the second row. For n = 2 with a first row of 0.4 and 0.3 and a first chiral entry of
      // 0.2, the remaining one becomes 0.1.
      for (int32_t i = 1; i <= n; ++i) s -= ds.Dom_Pop(1, i);
      for (int32_t i = 1; i < n; ++i) s -= ds.Dom_Pop(2, i);
      ds.Dom_Pop(2, n) = s;
    }
  }
  if (out_on) {
    out("(/,/,a,/)", " ==>  MAGNETIC DOMAIN POPULATIONS (value, shift, sigma): ");
    for (int32_t i = 1; i <= n; ++i) {
      out("(a,i2,a,3f12.5)", "      Domain #", i, " Pop:", ds.Dom_Pop(1, i), shift(1, i), sigma(1, i));
      if (ds.Chiral_Dom)
        out("(a,i2,a,3f12.5)", " Chir-Domain #", i, " Pop:", ds.Dom_Pop(2, i), shift(2, i), sigma(2, i));
    }
    out("(a)", " ");
  }
  if (final) {
    sum("(/,/,a,/)", " ==>  MAGNETIC DOMAIN POPULATIONS (value, sigma): ");
    for (int32_t i = 1; i <= n; ++i) {
      sum("(a,i2,a,2f12.5)", "      Domain #", i, " Pop:", ds.Dom_Pop(1, i), sigma(1, i));
      if (ds.Chiral_Dom) sum("(a,i2,a,2f12.5)", " Chir-Domain #", i, " Pop:", ds.Dom_Pop(2, i), sigma(2, i));
    }
    sum("(a)", " ");
  }
}

// Titles are written once per phase, before the loop over atoms. Their columns follow the slot
// order and field widths of the list_ functions, so a change in a row format needs the same change
// here.
void headers(int32_t iph, bool spher, bool out_on, bool final) {
  const Phase_Controls& c = ph(iph);
  if (std::abs(c.Jbt) == 5) {
    if (out_on)
      out("(/,5(a,/))", " =>   User-defined Magnetic Parameters :",
          " Atom          P6       dP6       sp6        P7       dP7       sp7        P8       dP8       sp8",
          "               P9       dP9       sp9       P10      dP10      sP10       P11      dP11      sP11",
          "              P12      dP12      sP12       P13      dP13      sP13       P14      dP14      sP14",
          "              P15      dP15      sP15");
    if (final)
      sum("(/,a,/,/,4(a,/))", " ==>  User-defined Magnetic Parameters",
          " Name       P6       P7        P8        P9       P10       P11",
          "           sP6      sP7       sP8       sP9      sP10      sP11",
          "           P12      P13       P14       P15                    ",
          "          sP12     sP13      sP14      sP15     ");
  } else if (!spher && c.Isy == -2) {
    if (out_on)
      out("(/,5(a,/))", " =>   Coefficients of basis vectors, shifts, and standard deviations:",
          " Atom        C1       dC1       sC1       C2       dC2       sC2        C3       dC3       sC3",
          "             C4       dC4       sC4       C5       dC5       sC5        C6       dC6       sC6",
          "             C7       dC7       sC7       C8       dC8       sC8        C9       dC9       sC9",
          "          MPhas     dMPhas   sMPhas");
    if (final) {
      sum("(/,/,a,/)", " ==>  COEFFICIENTS OF BASIS VECTORS: ");
      sum("(a)", "  =>  Real(0)-Imaginary(1) indicators of basis functions coefficients");
      fio::Items it;
      for (int32_t i = 1; i <= std::clamp(c.N_Bas, 0, NBASIS); ++i) it << "  C" << i << ":" << c.Ci_Indicator(i) << "  ";
      sum("(6x,9(a,i1,a,i1,a))", it);
      sum("(a)", " ");
    }
  } else if (!spher) {
    if (out_on)
      out("(2(/,/,a))", " => Magnetic moment parameters, shifts, and standard deviations",
          " Atom        Mx     dMx    sMx     My     dMy    sMy     Mz     dMz    sMz      M         sM   MPhas dMPhas sMPhas");
    if (final)
      sum("(/,a,/,/,a,/)", " ==> MAGNETIC MOMENT PARAMETERS:",
          "  Name     Mx   sMx    My    sMy    Mz    sMz       M    sM     MPhas   sMPhas");
  } else if (c.Hel == 2) {
    if (out_on)
      out("(/,/,a,/,a,/,a)", " => Magnetic moment parameters, shifts, and standard deviations",
          "  Atom     Mr       dMr       sMr        Mi       dMi       sMi       Chi      dChi      sChi",
          "          Phi      dPhi      sPhi      Theta     dThet    sTheta      Phas    dPhas     sPhas");
    if (final)
      sum("(/,/,a,/,a,/,a)", " => Magnetic moment parameters and standard deviations",
          "   Atom       Mr        Mi       Chi       Phi     Theta      Phas",
          "             sMr       sMi      sChi      sPhi    sTheta     sPhas");
  } else {
    if (out_on)
      out("(/,/,a,/,/,a)", " => Magnetic moment parameters, shifts, and standard deviations",
          " Atom         Mom     dMo     sMo      Ph      dPh     sPh     Tet      dTe     sTe   MPhas dMPhas sMPhas ");
    if (final)
      sum("(/,a,/,/,a,/,a,/)", " ==> MAGNETIC MOMENT PARAMETERS:",
          "  Name        Mom     sMo     Phi     sPhi     Tet     sTet     MPhas   sMPhas",
          "          Mx      sMx      My      sMy      Mz      sMz");
  }
}

// The key "magph" + the phase number in seven characters (I1 and a blank below 10, I2 above).
std::string link_key(int32_t phase) {
  std::string k = "magph" + std::to_string(phase);
  // The added blank keeps phase 1 from matching a name that carries the key of phase 12: "magph1 "
  // is not contained in "magph12".
  if (phase < 10) k += ' ';
  return k.substr(0, 7);
}

// The two vectors run in parallel, entry t of each describing the same atom. Both stay empty when
// no phase is linked, which makes the label search in the atom loop a no-op.
struct LinkedPhase {
  std::vector<std::array<float, 3>> pos;
  std::vector<std::string> label;
};

// Positions of the atoms of the earlier symmetry-mode phase whose name carries the key of this
// phase, with the displacements of its vector modes.
LinkedPhase find_link(int32_t iph) {
  LinkedPhase l;
  if (!runc().Has_Mode_Phase || iph <= 1) return l;
  const std::string key = link_key(iph);
  // Atoms of all phases share one table, so offset accumulates the atom counts of the phases
  // passed over and offset + t is the global index of atom t.
  int32_t offset = 0;
  for (int32_t i = 1; i < iph; ++i) {
    const Phase_Controls& c = ph(i);
    if (std::abs(c.Jbt) == 6 && c.Phase_Name.view().find(key) != std::string_view::npos) {
      for (int32_t t = 1; t <= c.Nat; ++t) {
        const int32_t a = offset + t;
        std::array<float, 3> x{slot(a, 1), slot(a, 2), slot(a, 3)};
        const std::string_view lab = atom(a).Atom_Label.view();
        // Mode vectors refer to atoms by label, and each matching one adds coefficient times
        // vector times mode amplitude, so an atom moved by several modes receives the sum of their
        // displacements.
        for (int32_t m = 1; m <= model().N_vector_modes(i); ++m) {
          const Symmetry_Mode_Vector& v = mode_vector(m, i);
          if (v.Atm.view() != lab) continue;
          const float A = Mode_Amp(i, v.Nm);
          x[0] += v.Coeff * v.Vx * A;
          x[1] += v.Coeff * v.Vy * A;
          x[2] += v.Coeff * v.Vz * A;
        }
        l.pos.push_back(x);
        l.label.emplace_back(lab);
      }
      // The first phase with the key wins; a later phase carrying the same key is not looked at.
      break;
    }
    offset += c.Nat;
  }
  return l;
}

// Keeps a refined slot of the atom within its range right after its update.
void hold_down(int32_t iph, int32_t K, int32_t s, bool spher) {
  const Phase_Controls& c = ph(iph);
  float& v = slot(K, s);
  if (c.Hel == 2) {
    // Both moduli are raised to a small positive value on each refined slot's update, even if the
    // slot being updated is another one. A tiny negative value such as -0.00005 also becomes
    // +0.0001.
    if (std::fabs(slot(K, 6)) < 1.0e-4f) slot(K, 6) = 1.0e-4f;
    if (std::fabs(slot(K, 7)) < 1.0e-4f) slot(K, 7) = 1.0e-4f;
    if (s == 8 || s == 9 || s == 10) v = reduce_360(v);
    return;
  }
  // In the spherical layout slots 6 and 9 are moduli and slot 12 is the phase, so the reduction is
  // left to the angle slots 7, 8, 10 and 11.
  if (spher && s > 6 && s != 9 && s != 12) v = reduce_360(v);
  if (c.Jbt < 0 && std::fabs(slot(K, 6)) < 0.001f) slot(K, 6) = 0.001f;
  if (c.Jbt == 5) {
    if (s == 7 || s >= 9) v = reduce_360(v);
  } else if (s == 12) {
    // Keeps the fractional part of the phase, which is counted in turns, with its sign: 1.25
    // becomes 0.25 and -1.25 becomes -0.25.
    v = v - std::trunc(v);
  }
}

// The cycle's update of slot s of atom K: shift, limits, the range rules, then the record of
// value, shift and sigma (the first slot with a positive multiplier records a parameter).
void update_slot(int32_t iph, int32_t K, int32_t s, bool spher, AtomWork& w) {
  ListingState& ls = listing();
  const int32_t p = number(K, s);
  if (p == 0) {
    // A fixed slot shows zero shift and sigma in the listing, and its value is left alone.
    w.d[std::size_t(s)] = w.s[std::size_t(s)] = 0.0f;
    return;
  }
  // The flag is read before the update so that the end of the function can tell whether this very
  // call recorded the parameter. If it did, VALX is rewritten with the value left by hold_down;
  // otherwise the record would keep the value from before the range rules.
  const bool stored = ls.Par_Stored(p) != 0;
  float& v = slot(K, s);
  update_quantity_into(v, p, mult(K, s), runc().R_at, w.d[std::size_t(s)], w.s[std::size_t(s)], false);
  hold_down(iph, K, s, spher);
  if (!stored && ls.Par_Stored(p) != 0) arrays().VALX(p) = v;
}

void list_user(int32_t K, const AtomWork& w, bool out_on, bool final) {
  const auto& lab = atom(K).Atom_Label;
  if (out_on) {
    fio::Items it;
    it << lab;
    // Ten slots with three numbers each make 30 values, which the format spreads over lines of 9,
    // 9, 9 and 3.
    for (int32_t s = 6; s <= 15; ++s) it << slot(K, s) << w.d[std::size_t(s)] << w.s[std::size_t(s)];
    out("(1x,a,9f10.6,/,9x,9f10.6,/,9x,9f10.6,/,9x,9f10.6)", it);
  }
  if (final) {
    fio::Items it;
    it << lab;
    // Values and sigmas alternate in blocks of six and then four, in the order of the four lines
    // of the format; swapping two loops would put sigmas under value columns.
    for (int32_t s = 6; s <= 11; ++s) it << slot(K, s);
    for (int32_t s = 6; s <= 11; ++s) it << w.s[std::size_t(s)];
    for (int32_t s = 12; s <= 15; ++s) it << slot(K, s);
    for (int32_t s = 12; s <= 15; ++s) it << w.s[std::size_t(s)];
    sum("(1x,a,6(1x,f9.4),/,9x,6(1x,f9.4),/,9x,4(1x,f9.4),/,9x,4(1x,f9.4))", it);
  }
}

void list_helix(int32_t K, const AtomWork& w, bool out_on, bool final) {
  // Slot 11 is left out because this layout has five moment parameters, in slots 6 to 10, followed
  // by the phase in slot 12.
  static constexpr std::array<int32_t, 6> Slots{6, 7, 8, 9, 10, 12};
  const auto& lab = atom(K).Atom_Label;
  if (out_on) {
    fio::Items it;
    it << lab;
    for (int32_t s : Slots) it << slot(K, s) << w.d[std::size_t(s)] << w.s[std::size_t(s)];
    out("(1x,a,9f10.6,/,9x,9f10.6,/,9x,9f10.6,/,9x,9f10.6)", it);
  }
  if (final) {
    fio::Items it;
    it << lab;
    for (int32_t s : Slots) it << slot(K, s);
    for (int32_t s : Slots) it << w.s[std::size_t(s)];
    sum("(1x,a,6(1x,f9.4),/,9x,6(1x,f9.4))", it);
  }
}

void list_basis(int32_t K, const AtomWork& w, bool out_on, bool final) {
  // The nine coefficients occupy slots 6 to 11 and 13 to 15, since slot 12 holds the phase.
  // Listing 12 last makes C7 come from slot 13 and puts the phase at the end of the row.
  static constexpr std::array<int32_t, 10> Slots{6, 7, 8, 9, 10, 11, 13, 14, 15, 12};
  const auto& lab = atom(K).Atom_Label;
  if (out_on) {
    fio::Items it;
    it << lab;
    for (int32_t s : Slots) it << slot(K, s) << w.d[std::size_t(s)] << w.s[std::size_t(s)];
    out("(3x,a,9f10.6,/,9x,9f10.6,/,9x,9f10.6,/,9x,9f10.6)", it);
  }
  if (final) {
    fio::Items it;
    it << lab;
    for (int32_t n = 1; n <= 9; ++n) {
      const int32_t s = Slots[std::size_t(n - 1)];
      // The sigma is given in units of the fourth decimal to match f9.4: a sigma of 0.0123 prints
      // as (123).
      it << "C" << n << "=" << slot(K, s) << "(" << int32_t(std::lround(10000.0f * w.s[std::size_t(s)])) << ")";
    }
    it << "Phase/2pi=" << slot(K, 12) << "(" << int32_t(std::lround(10000.0f * w.s[12])) << ")";
    sum("(3x,a,3(1x,a,i1,a,f9.4,a,i4,a),/,9x,3(1x,a,i1,a,f9.4,a,i4,a),/,9x,3(1x,a,i1,a,f9.4,a,i4,a),/,10x,a,f9.4,a,"
        "i4,a)",
        it);
  }
}

void list_spherical(int32_t iph, int32_t K, const AtomWork& w, bool imag, bool out_on, bool final, bool rpa_on) {
  const auto& lab = atom(K).Atom_Label;
  auto v = [&](int32_t s) { return slot(K, s); };
  auto d = [&](int32_t s) { return w.d[std::size_t(s)]; };
  auto sd = [&](int32_t s) { return w.s[std::size_t(s)]; };
  if (out_on) {
    out("(1x,a,2x,3(3f8.3,1x),3f7.4)", lab, v(6), d(6), sd(6), v(7), d(7), sd(7), v(8), d(8), sd(8), v(12), d(12),
        sd(12));
    if (imag)
      out("(9x,3(3f8.3,1x),a)", v(9), d(9), sd(9), v(10), d(10), sd(10), v(11), d(11), sd(11),
          "-> Imaginary components");
  }
  if (!final) return;
  // The derived components are needed just for the summary, so they are computed after the early
  // return. They read the slots as updated and, where it applies, as constrained.
  const MomentComponents re = spherical_moment_components(iph, K, 6);
  sum("(1x,a,1x,3(f8.3,'(',f6.3,')',1x),2x,f7.4,'(',i4,')')", lab, v(6), sd(6), v(7), sd(7), v(8), sd(8), v(12),
      sigma_int(10000.0f * sd(12)));
  sum("(1x,a,1x,3(f8.3,'(',f6.3,')',1x))", "    ", re.m[0], re.sigma[0], re.m[1], re.sigma[1], re.m[2], re.sigma[2]);
  if (rpa_on) {
    rpa("(a,a,4f10.5)", "SPHR ", lab, v(6), v(7), v(8), v(12));
    rpa("(a,4f10.5)", "SIGM     ", sd(6), sd(7), sd(8), sd(12));
  }
  if (!imag) return;
  const MomentComponents im = spherical_moment_components(iph, K, 9);
  sum("(8x,3(f8.3,'(',f6.3,')',1x),'-> Imag. components')", v(9), sd(9), v(10), sd(10), v(11), sd(11));
  sum("(6x,3(f8.3,'(',f6.3,')',1x),'-> Imag. components',/)", im.m[0], im.sigma[0], im.m[1], im.sigma[1], im.m[2],
      im.sigma[2]);
  if (rpa_on) {
    rpa("(a,a,3f10.5)", "SPHI ", lab, v(9), v(10), v(11));
    rpa("(a,3f10.5)", "SIGM     ", sd(9), sd(10), sd(11));
  }
}

void list_cartesian(int32_t iph, int32_t K, const AtomWork& w, const MomentCosines& cs, bool imag, bool out_on,
                    bool final, bool rpa_on) {
  const auto& lab = atom(K).Atom_Label;
  auto v = [&](int32_t s) { return slot(K, s); };
  auto d = [&](int32_t s) { return w.d[std::size_t(s)]; };
  auto sd = [&](int32_t s) { return w.s[std::size_t(s)]; };
  // The moduli are computed ahead of the output tests because the main listing and the summary
  // both print them. Without an imaginary part the second result stays at zero and is not printed.
  const MomentModulus re = magnetic_moment_modulus(iph, K, 6, cs, true);
  const MomentModulus im = imag ? magnetic_moment_modulus(iph, K, 9, cs, false) : MomentModulus{};
  if (out_on) {
    out("(1x,a,2x,3(3f7.3,1x),2(f8.4,1x),3f7.4)", lab, v(6), d(6), sd(6), v(7), d(7), sd(7), v(8), d(8), sd(8), re.M,
        re.Sigma, v(12), d(12), sd(12));
    if (imag)
      out("(9x,3(3f7.3,1x),2(f8.4,1x),3f7.4,a)", v(9), d(9), sd(9), v(10), d(10), sd(10), v(11), d(11), sd(11), im.M,
          im.Sigma, v(12), d(12), sd(12), "-> Imaginary components");
  }
  if (!final) return;
  // Each sigma is scaled to the last decimal of its value: 1000 for the f7.3 components and 10000
  // for the f7.4 modulus and phase, so a sigma of 0.012 on the modulus prints as 120.
  sum("(1x,a,1x,3(f7.3,'(',i3,')',1x),2x,2(f7.4,'(',i4,')',3x))", lab, v(6), sigma_int(1000.0f * sd(6)), v(7),
      sigma_int(1000.0f * sd(7)), v(8), sigma_int(1000.0f * sd(8)), re.M, sigma_int(10000.0f * re.Sigma), v(12),
      sigma_int(10000.0f * sd(12)));
  if (rpa_on) {
    rpa("(a,a,5f10.5)", "MOMR ", lab, v(6), v(7), v(8), re.M, v(12));
    rpa("(a,5f10.5)", "SIGM     ", sd(6), sd(7), sd(8), re.Sigma, sd(12));
  }
  if (!imag) return;
  sum("(6x,3(f7.3,'(',i3,')',1x),2x,f7.4,'(',i4,')',a)", v(9), sigma_int(1000.0f * sd(9)), v(10),
      sigma_int(1000.0f * sd(10)), v(11), sigma_int(1000.0f * sd(11)), im.M, sigma_int(10000.0f * im.Sigma),
      "-> Imag. components");
  if (rpa_on) {
    rpa("(a,a,4f10.5)", "MOMI ", lab, v(9), v(10), v(11), im.M);
    rpa("(a,4f10.5)", "SIGM     ", sd(9), sd(10), sd(11), im.Sigma);
  }
}

void restraint_block(int32_t iph, bool out_on, bool final) {
  const Cycle_State& cs = cycle();
  const int32_t n = cs.Mag_Restr_N(iph);
  const float S = cs.Mag_Restr_Sum(iph);
  // S is printed as the sum divided by n, so multiplying by n restores the sum before it is
  // weighted with the global chi-square. With n = 4, chi-square 2 and S = 0.5, sm is 4, and an
  // S2_Sum of 40 gives a ratio of 0.1. A zero S2_Sum yields a ratio of 0.
  const float sm = float(n) * cs.Chi2_Global * S;
  const float ratio = cs.S2_Sum != 0.0f ? sm / cs.S2_Sum : 0.0f;
  auto write = [&](int32_t unit) {
    put(unit, "(/,a,/,a,i2,a,g12.3,4x,a,f12.5,/,a,g12.3,/,a,g12.3)", " => Restraints(mag):",
        "         Sum{W(Mobs-Mcal)**2}/", n, " =", S, " SM/S2 =", ratio, "    SM=Chi2*Sum{W(Mobs-Mcal)**2} =", sm,
        "    S2=     Sum{w(yobs-ycal)**2} =", cs.S2_Sum);
    put(unit, "(a,i2,a,f10.4)", "   Rms=Sqrt{Sum[Mobs-Mcal]**2/", n, "}=", cs.Mag_Restr_Rms(iph));
  };
  if (out_on) write(Unit_Listing);
  if (final) write(Unit_Summary);
}

}  // namespace

void Write_Magnetic_Results(int32_t nat, int32_t iph, int32_t iat0, int32_t& limit_count, int32_t spher_flag,
                            bool out_on, bool final, fio::Array<Logical1, 1>& par_stored) {
  (void)limit_count;  // the update step counts into the listing's own count, which the caller passes
  (void)par_stored;   // likewise the listing's Par_Stored
  const Phase_Controls& c = ph(iph);
  const bool spher = spher_flag == 1;
  const bool rpa_on = runc().Rpa > 0 && final;
  domain_block(iph, out_on, final);
  headers(iph, spher, out_on, final);
  const LinkedPhase link = find_link(iph);
  // Slots 13 to 15 carry parameters just for the user-defined and basis-function descriptions, so
  // elsewhere the update stops at the phase in slot 12.
  const int32_t last_slot = (std::abs(c.Jbt) == 5 || (c.Isy == -2 && !spher)) ? 15 : 12;
  for (int32_t w = 1; w <= nat; ++w) {
    const int32_t K = iat0 + w;
    const Atom_Record& a = atom(K);
    if (a.N_t == 0 || a.N_t == 2) continue;
    int32_t k = a.Vek;
    // A negative Vek stands for the opposite vector and is mapped to its position in the vector
    // list. If the -k vectors were added and Nvk is 4, Vek = -1 gives 1 + 2 = 3; without them it
    // gives 1 + 1 = 2.
    if (k < 0) k = std::abs(k) + (c.Minus_K_Added.view() == "Y" ? c.Nvk / 2 : 1);
    // The range test guards the table access, since k may be 0 or exceed N_EQ; such an atom counts
    // as not equivalent.
    const bool equiv = k >= 1 && k <= N_EQ && setup().K_Equiv_Minus_K(iph, k) == 1;
    for (std::size_t t = 0; t < link.label.size(); ++t)
      if (link.label[t] == a.Atom_Label.view()) {
        // Copies the displaced position of the linked atom with the same label into the magnetic
        // atom, so both phases describe the same site. The first matching label is used.
        for (int32_t j = 0; j < 3; ++j) slot(K, j + 1) = link.pos[t][std::size_t(j)];
        break;
      }
    AtomWork work;
    // The slots are updated before anything is listed, because the constraint and the derived
    // moments below combine several slots and need the new values of them together.
    for (int32_t s = 6; s <= last_slot; ++s) update_slot(iph, K, s, spher, work);
    const Layout layout = std::abs(c.Jbt) == 5                    ? Layout::User
                          : c.Hel == 2                            ? Layout::Helix
                          : (std::abs(c.Jbt) == 1 && c.Isy == -2) ? Layout::Basis
                          : spher                                 ? Layout::Spherical
                                                                  : Layout::Cartesian;
    // Imaginary components are listed when the phase's class is 2 and the atom's vector is not
    // equivalent to its opposite.
    const bool imag = codes().Aniso_Class(iph) == 2 && !equiv;
    switch (layout) {
      case Layout::User: list_user(K, work, out_on, final); break;
      case Layout::Helix: list_helix(K, work, out_on, final); break;
      case Layout::Basis: list_basis(K, work, out_on, final); break;
      case Layout::Spherical:
      case Layout::Cartesian: {
        const MomentCosines cs = magnetic_cell_cosines(iph);
        // The constraint runs after the update, which would otherwise overwrite it, and before the
        // row is written, so that the listed components and moduli are those of the perpendicular
        // helix.
        if (std::abs(c.Jbt) == 1 && c.Hel == 1 && c.Isy != -2) apply_helix_constraint(iph, K, cs);
        if (layout == Layout::Spherical) list_spherical(iph, K, work, imag, out_on, final, rpa_on);
        else list_cartesian(iph, K, work, cs, imag, out_on, final, rpa_on);
        break;
      }
    }
  }
  if (c.Mom != 0) restraint_block(iph, out_on, final);
}

}  // namespace kv
