// The magnetic kernels of moment vectors: a complex Fourier component R + iI per atom, turned
// by the magnetic matrix of every operator of the reduced set and phased by the operator's
// magnetic phase and the atom's MagPh. The moment-component kernel (positive job: components
// along the cell axes; negative job: modulus and angles) and the helix kernel (Mr, Mi normal
// to an axis) differ only in how R and I are formed and weighted, so they share one sum: the
// squared magnetic interaction vector, the structure-factor vector kept in Mhv and the
// derivatives of atom slots 1..12.
#include <algorithm>
#include <cmath>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/kernels/kv_sfac_magnetic_detail.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_setup.h"

namespace kv {

// ---- shared pieces ----------------------------------------------------------------------------

namespace mag {

// The sign of the code becomes the sign of the matrix: code -3 gives the third reference rotation
// times -1. Code 0 or one past the table gives the zero matrix, so that operator adds nothing to
// the sum.
M3 rotation_of_code(int32_t code) {
  M3 m{};
  const int32_t k = code < 0 ? -code : code;
  if (k < 1 || k > int32_t(murv::Reference_Rotations.size())) return m;
  const fio::Mat3i& r = murv::Reference_Rotations[std::size_t(k - 1)];
  const float sg = code < 0 ? -1.0f : 1.0f;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) m[std::size_t(a)][std::size_t(b)] = sg * float(r(a + 1, b + 1));
  return m;
}

// Without a matrix D only the indices are copied, and a translation t is then ignored too. With D,
// option 'T' turns the indices and leaves the moments alone; any other option, or none, leaves the
// indices and turns the moments.
Domain domain_of(const SfacOptions& o, const HklReal3& h) {
  Domain d;
  d.h = {h[0], h[1], h[2]};
  if (!o.D) return d;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) d.D[std::size_t(r)][std::size_t(c)] = float((*o.D)[std::size_t(r)][std::size_t(c)]);
  const char opt = o.Option ? *o.Option : 'N';
  if (opt == 'T') {
    d.h = mul_t(d.D, d.h);  // h'_i = sum_l h_l D(l, i)
  } else {
    d.on_moments = true;
  }
  if (o.t) {
    d.shift = true;
    d.t = {(*o.t)[0], (*o.t)[1], (*o.t)[2]};
  }
  return d;
}

// Vectors in the upper half of the list that are not equivalent to their own negative get +1, the
// rest -1. With Nvk = 4 and no equivalence, k = 3 gives +1 and k = 1 gives -1; k = 0 gives -1.
float phase_sign(int32_t Iph, int32_t k) {
  const int32_t equiv = k >= 1 && k <= N_EQ ? setup().K_Equiv_Minus_K(Iph, k) : 0;
  return k > ph(Iph).Nvk / 2 && equiv == 0 ? 1.0f : -1.0f;
}

// Vek 0 joins every reflection, a positive Vek only its own vector, a negative one its vector and
// a partner. With Nvk = 4, Vek = -1 takes k = 1 and 3 when Minus_K_Added is "Y", otherwise k = 1
// and 2.
bool takes_part(const Phase_Controls& f, const Atom_Record& a, int32_t k) {
  if (a.N_t == 0 || a.N_t == 2) return false;
  const int32_t v = a.Vek;
  if (v == 0) return true;
  const int32_t av = v < 0 ? -v : v;
  if (av == k) return true;
  if (v > 0) return false;
  const int32_t partner = f.Minus_K_Added.view() == "Y" ? f.Nvk / 2 + av : av + 1;
  return partner == k;
}

// Cell_Patt holds the lengths in 1..3 and the angles in degrees in 4..6. The cosines are named by
// the pair of axes they join, so G23 comes from angle 4 and G12 from angle 6.
Axes axes_of(int32_t Iph, int32_t Ipat) {
  const Vec<float, 6>& c = php(Iph, Ipat).Cell_Patt;
  Axes x{};
  x.L[0] = c(1), x.L[1] = c(2), x.L[2] = c(3);
  x.G23 = std::cos(c(4) * deg), x.G13 = std::cos(c(5) * deg), x.G12 = std::cos(c(6) * deg);
  return x;
}

// Returns |M|^2 - (h.M)^2 / |h|^2 summed over the real and imaginary vectors, with 4 s2 standing
// for |h|^2, so s2 must not be zero. For a cubic cell of edge 4 and h = (1,0,0), s2 is 1/64 and c
// is 16: M = (2,0,0) gives 4 - 0.25 * 16 = 0, while M = (0,2,0) gives 4.
float interaction(const Axes& x, const V3& h, float s2, const V3& re, const V3& im, V3* gr, V3* gi) {
  // The moments are components along unit vectors of the axes, so each index is divided by its
  // axis length to make dot(q, M) the product h.M.
  const V3 q{h[0] / x.L[0], h[1] / x.L[1], h[2] / x.L[2]};
  auto metric = [&](const V3& v) {
    return V3{v[0] + x.G12 * v[1] + x.G13 * v[2], x.G12 * v[0] + v[1] + x.G23 * v[2],
              x.G13 * v[0] + x.G23 * v[1] + v[2]};
  };
  // The axes need not be at right angles, so lengths go through the matrix of cosines: |M|^2 is
  // dot(M, metric(M)). The same products serve the gradients below.
  const V3 gre = metric(re), gim = metric(im);
  const float qr = dot(q, re), qi = dot(q, im);
  const float c = 0.25f / s2;
  // The gradients with respect to re and im are what moment_derivatives needs to chain from F2 to
  // the atom slots; either pointer may be null.
  if (gr)
    for (int i = 0; i < 3; ++i) (*gr)[std::size_t(i)] = 2.0f * (gre[std::size_t(i)] - q[std::size_t(i)] * qr * c);
  if (gi)
    for (int i = 0; i < 3; ++i) (*gi)[std::size_t(i)] = 2.0f * (gim[std::size_t(i)] - q[std::size_t(i)] * qi * c);
  return dot(re, gre) + dot(im, gim) - (qr * qr + qi * qi) * c;
}

}  // namespace mag

using namespace mag;

float magnetic_form_factor(int32_t Ipat, int32_t n, float Stl2) {
  const int32_t nsc = pat(Ipat).Nsc;
  // A negative Nsc marks the first -Nsc species as tabulated, and these are interpolated. The
  // other species use the analytic form below.
  if (nsc < 0 && n <= -nsc) {
    float f = 1.0f;
    Interpol_Form_Factor(Ipat, 2000.0f * std::sqrt(Stl2), n, f);
    return f;
  }
  if (n < 1 || n > N_SPE) return 0.0f;
  // Seven consecutive coefficients of the species: three Gaussians in Stl2 and a constant, so the
  // value at Stl2 = 0 is c[0] + c[2] + c[4] + c[6].
  const float* c = &model().Species.Sp_Coef(1, n, Ipat);
  return c[0] * std::exp(-c[1] * Stl2) + c[2] * std::exp(-c[3] * Stl2) + c[4] * std::exp(-c[5] * Stl2) + c[6];
}

// Does its work once per phase until Mag_Setup_Done is cleared elsewhere, and returns true only on
// the call that did it. It must run before the moment cache is consulted, since it clears the
// marks of that cache.
bool magnetic_phase_setup(int32_t Iph, int32_t Iat0, int32_t Nat, int32_t phase_slot) {
  if (Mag_Setup_Done(Iph)) return false;
  Param_State& prm = params();
  for (int32_t j = 1; j <= Nat; ++j) {
    const int32_t i = Iat0 + j;
    // Refined phases are in turns, so whole turns can be dropped without changing the sum. The
    // truncation is towards zero and keeps the sign: 1.25 becomes 0.25 and -1.25 becomes -0.25.
    // Phases without a parameter number stay as given.
    if (prm.Atom_Numbers(i, phase_slot) != 0) prm.Atom_Values(i, phase_slot) -= std::trunc(prm.Atom_Values(i, phase_slot));
  }
  for (int32_t p = 1; p <= NPATT; ++p) sfac().Mag_Vectors_Ready(Iph, p) = 0;
  Mag_Setup_Done(Iph) = 1;
  return true;
}

namespace {

// L (O v): a Cartesian vector as components along the unit vectors of the cell axes.
V3 axis_components(const fio::Mat3f& O, const float L[3], const V3& v) {
  V3 r{};
  for (int i = 0; i < 3; ++i)
    r[std::size_t(i)] = L[i] * (O(i + 1, 1) * v[0] + O(i + 1, 2) * v[1] + O(i + 1, 3) * v[2]);
  return r;
}
V3 scaled(const V3& v, float s) { return {v[0] * s, v[1] * s, v[2] * s}; }

// The moments of a moment-component phase, as the phase's set-up prepares them.
void prepare_components(int32_t Ipat, int32_t Iph, int32_t Iat0, int32_t Nat, std::vector<MomentVectors>& mv) {
  const auto& val = params().Atom_Values;
  const bool spherical = ph(Iph).Jbt < 0;
  const fio::Mat3f& O = ph(Iph).Phase_Cell.Orth_Cr_cel;
  const Axes x = axes_of(Iph, Ipat);
  for (int32_t j = 1; j <= Nat; ++j) {
    const int32_t i = Iat0 + j;
    MomentVectors& m = mv[std::size_t(i - 1)];
    // Row s - 6 of dR and dI holds the derivative by slot s. Clearing the entry first leaves zeros
    // in the rows a slot does not reach, so moment_derivatives can add both terms for any slot.
    m = MomentVectors{};
    if (!spherical) {
      for (int c = 0; c < 3; ++c) {
        m.R[std::size_t(c)] = val(i, 6 + c);
        m.I[std::size_t(c)] = val(i, 9 + c);
        // The components are the parameters themselves, so the derivatives are unit vectors: slots
        // 6..8 move only R (rows 0..2) and slots 9..11 only I (rows 3..5).
        m.dR[std::size_t(c)][std::size_t(c)] = 1.0f;
        m.dI[std::size_t(3 + c)][std::size_t(c)] = 1.0f;
      }
      continue;
    }
    // Modulus and angles: R from slots 6-8, I from slots 9-11.
    for (int part = 0; part < 2; ++part) {
      const int32_t s0 = 6 + 3 * part;
      const float mod = val(i, s0), fi = val(i, s0 + 1) * deg, th = val(i, s0 + 2) * deg;
      const float sf = std::sin(fi), cf = std::cos(fi), st = std::sin(th), ct = std::cos(th);
      const V3 unit = axis_components(O, x.L, {st * cf, st * sf, ct});
      // The angles are stored in degrees, so their derivatives carry the factor deg. They also
      // carry the modulus, so an atom with modulus zero gives no derivative for its angles.
      const V3 d_phi = axis_components(O, x.L, {-st * sf * mod * deg, st * cf * mod * deg, 0.0f});
      const V3 d_theta = axis_components(O, x.L, {ct * cf * mod * deg, ct * sf * mod * deg, -st * mod * deg});
      auto& d = part == 0 ? m.dR : m.dI;
      (part == 0 ? m.R : m.I) = scaled(unit, mod);
      d[std::size_t(s0 - 6)] = unit;
      d[std::size_t(s0 - 5)] = d_phi;
      d[std::size_t(s0 - 4)] = d_theta;
    }
  }
}

// The Fourier components of a helix phase, as its set-up forms them, with K = diag(a, b, c) Orth_Cr_cel.
void prepare_helices(int32_t Ipat, int32_t Iph, int32_t Iat0, int32_t Nat, std::vector<MomentVectors>& mv) {
  const auto& val = params().Atom_Values;
  const fio::Mat3f& O = ph(Iph).Phase_Cell.Orth_Cr_cel;
  const Axes x = axes_of(Iph, Ipat);
  for (int32_t j = 1; j <= Nat; ++j) {
    const int32_t i = Iat0 + j;
    MomentVectors& m = mv[std::size_t(i - 1)];
    m = MomentVectors{};
    const float mr = val(i, 6), mi = val(i, 7);
    const float psi = val(i, 8) * deg, fi = val(i, 9) * deg, th = val(i, 10) * deg;
    const float sf = std::sin(fi), cf = std::cos(fi), st = std::sin(th), ct = std::cos(th);
    const float sp = std::sin(psi), cp = std::cos(psi);
    // e1 and e2 are unit vectors at right angles to each other and to the helix axis (st cf, st
    // sf, ct). With both angles zero the axis is z, e1 is x and e2 is y.
    const V3 e1{cf * ct, sf * ct, -st}, e2{-sf, cf, 0.0f};
    const V3 u{cp * e1[0] + sp * e2[0], cp * e1[1] + sp * e2[1], cp * e1[2] + sp * e2[2]};
    const V3 v{-sp * e1[0] + cp * e2[0], -sp * e1[1] + cp * e2[1], -sp * e1[2] + cp * e2[2]};
    const V3 Ku = axis_components(O, x.L, u), Kv = axis_components(O, x.L, v);
    m.R = scaled(Ku, mr);
    m.I = scaled(Kv, mi);
    m.dR[0] = Ku;                          // Mr
    m.dI[1] = Kv;                          // Mi
    m.dR[2] = scaled(Kv, mr * deg);        // Chi
    m.dI[2] = scaled(Ku, -mi * deg);
    // The azimuth turns the whole frame about z, so the derivative of a vector (x, y, z) is (-y,
    // x, 0).
    m.dR[3] = axis_components(O, x.L, {-u[1] * mr * deg, u[0] * mr * deg, 0.0f});  // Phi
    m.dI[3] = axis_components(O, x.L, {-v[1] * mi * deg, v[0] * mi * deg, 0.0f});
    const float a = mr * deg, b = mi * deg;  // Theta
    // Only e1 depends on theta, so the cp share of u and the -sp share of v remain.
    m.dR[4] = axis_components(O, x.L, {-cf * st * cp * a, -sf * st * cp * a, -ct * cp * a});
    m.dI[4] = axis_components(O, x.L, {cf * st * sp * b, sf * st * sp * b, ct * sp * b});
  }
}

// The prepared moments of the phase's atoms in pattern Ipat.
const std::vector<MomentVectors>& moments(int32_t Ipat, int32_t Iph, int32_t Iat0, int32_t Nat, bool helix) {
  SfacState& sf = sfac();
  // Has to come before the mark is tested: on the first call for a phase it clears the marks,
  // which forces the vectors to be formed from the wrapped values.
  magnetic_phase_setup(Iph, Iat0, Nat, 12);
  std::vector<MomentVectors>& mv = sf.Moments(Ipat);
  // Entries are indexed by the global atom number, so the phases of a pattern share this vector,
  // each filling only its own range.
  if (mv.size() < std::size_t(NATS)) mv.resize(std::size_t(NATS));
  // The mark holds the kind prepared (1 moment components, 2 helices): a phase whose
  // fundamentals and satellites take different kernels never reads the other's vectors.
  const int32_t kind = helix ? 2 : 1;
  if (sf.Mag_Vectors_Ready(Iph, Ipat) != kind) {
    if (helix) {
      prepare_helices(Ipat, Iph, Iat0, Nat, mv);
    } else {
      prepare_components(Ipat, Iph, Iat0, Nat, mv);
    }
    sf.Mag_Vectors_Ready(Iph, Ipat) = kind;
  }
  return mv;
}

// One call of the shared sum.
struct MomentSum {
  int32_t Ipat, Iref, Iph, Nsym, Nat, Iat0;
  float Stl2;
  int32_t k;
  float kappa, kappa_i;  // weights of R and of I
  // The sign of the vector's phases, +1 or -1; it multiplies both MagPh and the operator's
  // magnetic phase.
  float sigma;
  // 1 keeps cosine and sine sums; 2 doubles the cosine sums and drops the sine sums.
  int32_t Cen_e;
  float b0;
  bool derivs;
  const float* ff_cache;  // the phase's first atom's entry of VAR column 2, or null
  bool helix;
};

struct Op {
  V3 g;       // h' R
  float tau;  // h' . t
  float b[6]; // the anisotropic terms
};

// Scratch space reused from call to call. Rows of c and d are max_ops long and follow the position
// in `used`, not the atom number; moment_atom and moment_derivatives must agree on this layout.
struct Work {
  std::vector<float> c, d;     // T cos, T sin per (atom, operator)
  std::vector<float> w, w_occ; // atom weights, and the same without Occ
  std::vector<int32_t> used;   // atoms taking part (within the phase, 0-based)
  std::vector<V3> x;           // their positions (after the domain shift)
  Op ops[max_ops];
  M3 mats[max_ops][NMAGM];
};
// There is a single static instance, so the derivatives must be formed before the next sum starts
// and overwrites it.
Work& work() {
  static Work w;
  return w;
}

// The operators' rotated indices, phase shifts, anisotropic terms and magnetic matrices (with
// the domain's on the moments).
void operator_terms(Work& wk, const Phase_Controls& f, const Domain& dom, int32_t nops, int32_t nsets) {
  const murv::Space_Group& g = f.Phase_SpaceGroup;
  const V3& h = dom.h;
  for (int32_t o = 1; o <= nops; ++o) {
    Op& op = wk.ops[o - 1];
    // The first operator is taken as the identity for indices and translation, without reading the
    // list; its magnetic matrix still comes from the codes below.
    if (o == 1) {
      op.g = h;
      op.tau = 0.0f;
    } else {
      const murv::Sym_Op& so = g.ops[std::size_t(o - 1)];
      for (int c = 1; c <= 3; ++c)
        op.g[std::size_t(c - 1)] = h[0] * float(so.rotation(1, c)) + h[1] * float(so.rotation(2, c)) +
                                   h[2] * float(so.rotation(3, c));
      op.tau = h[0] * so.translation[0] + h[1] * so.translation[1] + h[2] * so.translation[2];
    }
    // Because h.(R x + t) = (h R).x + h.t, turning the indices once per operator saves turning
    // each atom's position. The products in b follow the order 11, 22, 33, 12, 13, 23, with the
    // mixed ones doubled to match the beta slots 13..18.
    const V3& q = op.g;
    op.b[0] = q[0] * q[0], op.b[1] = q[1] * q[1], op.b[2] = q[2] * q[2];
    op.b[3] = 2.0f * (q[0] * q[1]), op.b[4] = 2.0f * (q[0] * q[2]), op.b[5] = 2.0f * (q[1] * q[2]);
    for (int32_t s = 1; s <= nsets; ++s) {
      M3 M = rotation_of_code(f.Mag_Rot_Code(s, o));
      // D stands on the right, so it acts on the moment before the operator does.
      if (dom.on_moments) M = mul(M, dom.D);
      wk.mats[o - 1][s - 1] = M;
    }
  }
}

// Atom i (j within the phase, its magnetic set `set`) summed over the operators: its T cos and
// T sin per operator kept for the derivatives, its share of the structure-factor vector
// re + i im.
void moment_atom(Work& wk, const MomentSum& m, const Domain& dom, const Phase_Controls& f,
                 const std::vector<MomentVectors>& mv, int32_t nops, int32_t j, int32_t set, V3& re, V3& im) {
  const auto& val = params().Atom_Values;
  const int32_t i = m.Iat0 + j + 1;
  const float Ce = float(m.Cen_e);
  const bool acentric = m.Cen_e == 1;
  V3 x{val(i, 1), val(i, 2), val(i, 3)};
  if (dom.shift) {
    const V3 y = mul(dom.D, x);
    x = {y[0] + dom.t[0], y[1] + dom.t[1], y[2] + dom.t[2]};
  }
  const float ph_atom = val(i, 12);
  float beta[6];
  for (int b = 0; b < 6; ++b) beta[b] = val(i, 13 + b);
  const bool aniso = beta[0] != 0 || beta[1] != 0 || beta[2] != 0 || beta[3] != 0 || beta[4] != 0 || beta[5] != 0;
  const std::size_t n_used = wk.used.size();
  // The row of this atom is the current length of `used`, so the push_back calls must stay after
  // the loop that fills it.
  float* cj = wk.c.data() + n_used * max_ops;
  float* dj = wk.d.data() + n_used * max_ops;
  M3 A{}, S{};
  for (int32_t o = 0; o < nops; ++o) {
    const Op& op = wk.ops[o];
    const float phi =
        two_pi * (op.g[0] * x[0] + op.g[1] * x[1] + op.g[2] * x[2] + op.tau + m.sigma * (ph_atom + f.Mag_Phase(set, o + 1)));
    float sn, cs;
    ::sincosf(phi, &sn, &cs);
    const float t = aniso ? std::exp(-(beta[0] * op.b[0] + beta[1] * op.b[1] + beta[2] * op.b[2] + beta[3] * op.b[3] +
                                       beta[4] * op.b[4] + beta[5] * op.b[5]))
                          : 1.0f;
    const float c = t * cs, d = t * sn;
    // Kept without the factor Ce and without the atom's weight; moment_derivatives applies both
    // itself.
    cj[o] = c, dj[o] = d;
    const M3& M = wk.mats[o][set - 1];
    for (int r = 0; r < 3; ++r)
      for (int q = 0; q < 3; ++q) {
        A[std::size_t(r)][std::size_t(q)] += c * M[std::size_t(r)][std::size_t(q)];
        // For Cen_e 2 the matrix S stays zero, which also removes the SI term from the real part
        // below.
        if (acentric) S[std::size_t(r)][std::size_t(q)] += d * M[std::size_t(r)][std::size_t(q)];
      }
  }
  for (auto& row : A)
    for (float& e : row) e *= Ce;
  const float fm = m.ff_cache ? m.ff_cache[j] : magnetic_form_factor(m.Ipat, Atom_Mag_Species(i, m.Ipat), m.Stl2);
  // The weight without Occ is kept apart so that the occupancy derivative needs no division and
  // still exists when Occ is zero.
  const float w_occ = std::exp(-val(i, AS_Biso) * m.Stl2) * m.b0 * fm;
  const float w = w_occ * val(i, AS_Occ);
  const MomentVectors& v = mv[std::size_t(i - 1)];
  const V3 AR = mul(A, v.R), AI = mul(A, v.I), SR = mul(S, v.R), SI = mul(S, v.I);
  for (int r = 0; r < 3; ++r) {
    // These are the real and imaginary parts of (kappa R - i kappa_i I) exp(i phi), summed over
    // the operators with their matrices.
    re[std::size_t(r)] += w * (m.kappa * AR[std::size_t(r)] + m.kappa_i * SI[std::size_t(r)]);
    if (acentric) im[std::size_t(r)] += w * (m.kappa * SR[std::size_t(r)] - m.kappa_i * AI[std::size_t(r)]);
  }
  wk.used.push_back(j);
  wk.x.push_back(x);
  wk.w.push_back(w);
  wk.w_occ.push_back(w_occ);
}

// d F2 = lat2 (gr . d ReM + gi . d ImM); each atom's share is linear in its C and S sums.
void moment_derivatives(const Work& wk, const MomentSum& m, const Domain& dom, const std::vector<MomentVectors>& mv,
                        int32_t nops, const V3& gr, const V3& gi, float lat2, Refinement_Arrays& ra) {
  const float Ce = float(m.Cen_e);
  const float gam = m.Cen_e == 1 ? 1.0f : 0.0f;
  const Param_State& prm = params();
  float* deriv = ra.DERIV.data();
  const int32_t nderiv = ra.DERIV.extent(1);
  for (std::size_t u = 0; u < wk.used.size(); ++u) {
    const int32_t j = wk.used[u];
    const int32_t i = m.Iat0 + j + 1;
    bool any = false;
    // Atoms with no parameter number in slots 1..12 skip the operator loop altogether.
    for (int32_t s = 1; s <= 12 && !any; ++s) any = prm.Atom_Numbers(i, s) != 0;
    if (!any) continue;
    const Atom_Record& a = atom(i);
    const MomentVectors& v = mv[std::size_t(i - 1)];
    const float* cj = wk.c.data() + u * max_ops;
    const float* dj = wk.d.data() + u * max_ops;
    float E = 0, dph = 0;
    V3 acc_r{}, acc_i{}, dpos{};
    for (int32_t o = 0; o < nops; ++o) {
      const M3& M = wk.mats[o][a.Mag - 1];
      const V3 mr = mul_t(M, gr), mi = mul_t(M, gi);
      // uo goes with the cosine and vo with the sine of the operator's phase. For Cen_e 2 the
      // imaginary vector is zero, so gi and therefore mi vanish and the terms with mi need no
      // test.
      const float uo = m.kappa * dot(mr, v.R) - m.kappa_i * dot(mi, v.I);
      const float vo = m.kappa_i * dot(mr, v.I) + m.kappa * dot(mi, v.R);
      const float c = cj[o], d = dj[o];
      // E is the atom's share of the gradient product before its weight; the Biso and Occ
      // derivatives are simple multiples of it.
      E += Ce * c * uo + gam * d * vo;
      // Differentiating by the phase turns cos into -sin and sin into cos, so c and d change
      // places. Position and MagPh derivatives both start from this number.
      const float dphi = -Ce * d * uo + gam * c * vo;  // d (share) / d phi of this operator
      dph += dphi;
      for (int q = 0; q < 3; ++q) {
        dpos[std::size_t(q)] += wk.ops[o].g[std::size_t(q)] * dphi;
        acc_r[std::size_t(q)] += Ce * c * mr[std::size_t(q)] + gam * d * mi[std::size_t(q)];
        acc_i[std::size_t(q)] += -Ce * c * mi[std::size_t(q)] + gam * d * mr[std::size_t(q)];
      }
    }
    const float w = wk.w[u];
    // The sum used D x + t, so the chain rule brings the gradient back through the transpose of D;
    // t drops out.
    if (dom.shift) dpos = mul_t(dom.D, dpos);  // with respect to the stored coordinates
    const float w_occ = wk.w_occ[u];
    for (int32_t s = 1; s <= 12; ++s) {
      const int32_t n = prm.Atom_Numbers(i, s);
      // Number 0 means the slot is not refined, and numbers beyond DERIV are passed over.
      if (n < 1 || n > nderiv) continue;
      float dv = 0;
      if (s <= 3) {
        dv = w * two_pi * dpos[std::size_t(s - 1)];
      } else if (s == AS_Biso) {
        dv = -m.Stl2 * w * E;
      } else if (s == AS_Occ) {
        dv = w_occ * E;
      } else if (s <= 11) {
        // Slots 6..11 use row s - 6. Slot 8 reads row 2, which is the third component, the polar
        // angle or psi, depending on how the moments were prepared.
        dv = w * (m.kappa * dot(acc_r, v.dR[std::size_t(s - 6)]) + m.kappa_i * dot(acc_i, v.dI[std::size_t(s - 6)]));
      } else {
        dv = w * two_pi * m.sigma * dph;
      }
      // Added rather than assigned, since several slots and atoms may share a parameter;
      // Atom_Codes is the factor that ties the slot to it.
      deriv[n - 1] += prm.Atom_Codes(i, s) * lat2 * dv;
    }
  }
}

// Runs in a fixed order: prepared moments, operator terms, sum over the atoms, F2 with its
// gradients, and last the derivatives, which need those gradients and the per-atom scratch.
void moment_sum(const MomentSum& m, const Domain& dom, float& F2) {
  Work& wk = work();
  const Phase_Controls& f = ph(m.Iph);
  // The limits keep the operators and matrix sets within the fixed arrays of Work; atoms naming a
  // set above nsets are left out of the sum.
  const int32_t nops = std::clamp(m.Nsym, 0, max_ops);
  const int32_t nsets = std::clamp(f.MagMat, 0, NMAGM);
  const std::vector<MomentVectors>& mv = moments(m.Ipat, m.Iph, m.Iat0, std::max(m.Nat, 0), m.helix);
  operator_terms(wk, f, dom, nops, nsets);

  wk.used.clear();
  wk.x.clear();
  wk.w.clear();
  wk.w_occ.clear();
  // The buffers only grow, so a small phase after a large one reuses the space.
  if (wk.c.size() < std::size_t(std::max(m.Nat, 0) * max_ops)) {
    wk.c.resize(std::size_t(std::max(m.Nat, 0) * max_ops));
    wk.d.resize(wk.c.size());
  }
  V3 re{}, im{};
  for (int32_t j = 0; j < m.Nat; ++j) {
    const Atom_Record& a = atom(m.Iat0 + j + 1);
    if (!takes_part(f, a, m.k)) continue;
    if (a.Mag < 1 || a.Mag > nsets) continue;  // refused at set-up
    moment_atom(wk, m, dom, f, mv, nops, j, a.Mag, re, im);
  }

  const Axes ax = axes_of(m.Iph, m.Ipat);
  V3 gr{}, gi{};
  const float lat2 = float(f.CenMult2);
  F2 = lat2 * interaction(ax, dom.h, m.Stl2, re, im, &gr, &gi);
  Refinement_Arrays& ra = arrays();
  // The vector is stored with CenMult while F2 uses CenMult2. A reflection number outside Mhv
  // still gets its F2, but no stored vector.
  if (m.Iref >= 1 && m.Iref <= ra.Mhv.extent(2))
    for (int r = 0; r < 3; ++r)
      ra.Mhv(r + 1, m.Iref) = f.CenMult * std::complex<float>(re[std::size_t(r)], im[std::size_t(r)]);
  if (!m.derivs) return;
  moment_derivatives(wk, m, dom, mv, nops, gr, gi, lat2, ra);
}

bool derivatives_wanted(int32_t Iph) {
  return codes().Refined_Count != 0 && std::abs(runc().Cry) < 2 && !codes().No_Atom_Refinement(Iph);
}

// An explicit vector number wins over the one stored with the reflection. Without either the
// result is 0, which takes_part accepts only for atoms with Vek 0.
int32_t reflection_vector(int32_t Ipat, int32_t Iref, const std::optional<int32_t>& k) {
  if (k) return *k;
  const Refinement_Arrays& ra = arrays();
  return Iref >= 1 && Iref <= ra.IHKL.extent(1) ? ra.IHKL(Iref, Ipat) : 0;
}

// The column holds one block of Nat values per reflection, counted down from First_Reflection.
// With Nat = 5 and First_Reflection = 10, reflection 10 starts at entry 1 and reflection 8 at
// entry 11. Null makes moment_atom work out each form factor.
const float* form_factor_cache(int32_t Nat, int32_t Iref, const SfacOptions& o) {
  if (!o.First_Reflection || Nat < 1) return nullptr;
  return &arrays().VAR(Nat * (*o.First_Reflection - Iref) + 1, 2);
}

// Sfac_Magnetic and its variant.
void components(const KernelCall& call, float& F2, const SfacOptions& o, bool opt) {
  const auto& [Ipat, Iref, Iph, Nsym, Nat, Iat0, Cen, Hkl_Real, Stl2] = call;
  const Phase_Controls& f = ph(Iph);
  const Domain dom = domain_of(o, Hkl_Real);
  const int32_t ajbt = f.Jbt < 0 ? -f.Jbt : f.Jbt;
  int32_t Cen_e = Cen;
  // A -1 in the entry after the Nsym operators forces the acentric treatment for these jobs, so a
  // phase passed with Cen 2 still keeps its sine sums.
  if ((ajbt == 10 || ajbt == 15) && f.Time_Rev(std::clamp(Nsym + 1, 1, N_EQ + 1)) == -1) Cen_e = 1;
  const int32_t k = reflection_vector(Ipat, Iref, opt ? std::nullopt : o.Kvec);
  // The phase is prepared first, so that kappa at k = 0 reads the prepared mark (entry 0).
  magnetic_phase_setup(Iph, Iat0, std::max(Nat, 0), 12);
  MomentSum m{};
  m.Ipat = Ipat, m.Iref = Iref, m.Iph = Iph, m.Nsym = Nsym, m.Nat = Nat, m.Iat0 = Iat0, m.Stl2 = Stl2, m.k = k;
  m.sigma = phase_sign(Iph, k);
  const int32_t equiv = k >= 0 && k <= N_EQ ? setup().K_Equiv_Minus_K(Iph, k) : 0;
  // Half weight applies when the phase has propagation vectors and either Hel is 1 or k is not
  // equivalent to -k; otherwise the weight is 1. A k outside the table counts as not equivalent.
  m.kappa = f.Nvk == 0 ? 1.0f : (f.Hel == 1 || equiv == 0 ? 0.5f : 1.0f);
  m.kappa_i = m.sigma * (o.Chirality ? -1.0f : 1.0f) * m.kappa;
  m.Cen_e = Cen_e;
  // The halved constant offsets the doubling by Cen_e: 2 * 0.1348 equals 0.2696.
  m.b0 = (ajbt == 10 || ajbt == 15) && Cen_e == 2 ? 0.1348f : 0.2696f;
  m.derivs = !opt && derivatives_wanted(Iph);
  m.ff_cache = opt ? form_factor_cache(Nat, Iref, o) : nullptr;
  m.helix = false;
  moment_sum(m, dom, F2);
}

}  // namespace

void Sfac_Magnetic(const KernelCall& call, float& F2, const SfacOptions& options) {
  components(call, F2, options, false);
}

// Ignores Kvec in favour of the stored vector number, leaves DERIV untouched, and reads form
// factors from VAR when First_Reflection is given.
void Sfac_Magnetic_Opt(const KernelCall& call, float& F2, const SfacOptions& options) {
  components(call, F2, options, true);
}

void Sfac_Magnetic_Helix(const KernelCall& call, float& F2, const SfacOptions& o) {
  const auto& [Ipat, Iref, Iph, Nsym, Nat, Iat0, Cen, Hkl_Real, Stl2] = call;
  const Phase_Controls& f = ph(Iph);
  const Domain dom = domain_of(o, Hkl_Real);
  const int32_t ajbt = f.Jbt < 0 ? -f.Jbt : f.Jbt;
  int32_t C = Cen;
  if (ajbt == 10 && f.Time_Rev(std::clamp(Nsym + 1, 1, N_EQ + 1)) == -1) C = 1;
  MomentSum m{};
  m.Ipat = Ipat, m.Iref = Iref, m.Iph = Iph, m.Nsym = Nsym, m.Nat = Nat, m.Iat0 = Iat0, m.Stl2 = Stl2;
  m.k = reflection_vector(Ipat, Iref, o.Kvec);
  m.sigma = phase_sign(Iph, m.k);
  m.kappa = 0.5f;
  m.kappa_i = 0.5f * m.sigma * (o.Chirality ? -1.0f : 1.0f);
  m.Cen_e = C;
  m.b0 = ajbt == 10 && C == 2 ? 0.1348f : 0.2696f;
  m.derivs = derivatives_wanted(Iph);
  m.ff_cache = nullptr;
  // Selects prepare_helices, so slots 6..10 are read as two moduli and three angles; slot 11 has
  // no derivative row filled and contributes zero.
  m.helix = true;
  moment_sum(m, dom, F2);
}

}  // namespace kv
