// The magnetic kernel of basis functions: the moment that an atom's image under operator s
// carries is sum_Q a_Q b_Q(s), the atom's mixing coefficients C1..C9 (real or imaginary by the
// phase's indicators) times the tabulated basis vectors of its set; the structure-factor
// vector, the squared magnetic interaction vector and the derivatives of slots 1..15.
#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/kernels/kv_sfac_magnetic_detail.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_setup.h"

namespace kv {

using namespace mag;

namespace {

using C3 = std::array<std::complex<float>, 3>;
constexpr int32_t max_coef = 9;

// The atom slot of coefficient Q (1..9): C1..C6 in slots 6-11, C7..C9 in 13-15.
constexpr int32_t coef_slot(int32_t Q) { return Q <= 6 ? 5 + Q : 6 + Q; }

// The basis-function sets of the phases before Iph.
int32_t sets_before(int32_t Iph) {
  int32_t n = 0;
  for (int32_t q = 1; q < Iph; ++q) {
    const Phase_Controls& f = ph(q);
    const int32_t j = f.Jbt < 0 ? -f.Jbt : f.Jbt;
    if (f.Isy == -2 && (j == 1 || j == 10)) n += std::abs(f.MagMat);
  }
  return n;
}

struct Work {
  std::vector<C3> z;            // v_s e^{i phi} per (used atom, operator)
  std::vector<int32_t> used;
  std::vector<float> w, w_occ;
};
Work& work() {
  static Work w;
  return w;
}

C3 rotate_basis(const M3& D, const C3& v) {
  C3 r{};
  for (int i = 0; i < 3; ++i)
    r[std::size_t(i)] = D[std::size_t(i)][0] * v[0] + D[std::size_t(i)][1] * v[1] + D[std::size_t(i)][2] * v[2];
  return r;
}

// What one reflection's sums read: the domain, the operators' rotated indices and phase
// shifts, and the signs and factors of the coefficients and basis vectors.
struct BasisReflection {
  const Phase_Controls* f;
  const Model* md;
  Domain dom;
  M3 De{};
  int32_t nops, Cen_e, k, nbas, offset;
  float sigma, kappa, eps, b0;
  V3 gop[max_ops];
  float tau[max_ops];

  // The basis vector b_Q(s) of set gs, with the chirality and sign of the imaginary parts.
  C3 bvec(int32_t Q, int32_t gs, int32_t s) const {
    C3 b{};
    for (int c = 0; c < 3; ++c)
      b[std::size_t(c)] = {md->Basis_Real(c + 1, Q, gs, s), -eps * sigma * md->Basis_Imag(c + 1, Q, gs, s)};
    return b;
  }
  std::complex<float> coefficient_unit(int32_t Q) const {
    const float ci = float(f->Ci_Indicator(Q));
    return std::complex<float>(kappa * (1.0f - ci), -sigma * ci * kappa);
  }
  // The atom's position in the domain.
  V3 position(int32_t i) const {
    const auto& val = params().Atom_Values;
    V3 x{val(i, 1), val(i, 2), val(i, 3)};
    if (dom.shift) {
      const V3 y = mul(dom.D, x);
      x = {y[0] + dom.t[0], y[1] + dom.t[1], y[2] + dom.t[2]};
    }
    return x;
  }
};

void basis_setup(BasisReflection& b, const KernelCall& call, const SfacOptions& o, bool opt) {
  const auto& [Ipat, Iref, Iph, Nsym, Nat, Iat0, Cen, Hkl_Real, Stl2] = call;
  const Phase_Controls& f = ph(Iph);
  b.f = &f;
  b.md = &model();
  b.dom = domain_of(o, Hkl_Real);
  for (int i = 0; i < 3; ++i) b.De[std::size_t(i)][std::size_t(i)] = 1.0f;
  if (b.dom.on_moments) b.De = b.dom.D;
  const int32_t ajbt = f.Jbt < 0 ? -f.Jbt : f.Jbt;
  b.nops = std::clamp(Nsym, 0, max_ops);
  b.Cen_e = Cen;
  if ((ajbt == 10 || ajbt == 15) && f.Time_Rev(std::clamp(Nsym + 1, 1, N_EQ + 1)) == -1) b.Cen_e = 1;
  const Refinement_Arrays& ra = arrays();
  b.k = 0;
  if (!opt && o.Kvec) {
    b.k = *o.Kvec;
  } else if (Iref >= 1 && Iref <= ra.IHKL.extent(1)) {
    b.k = ra.IHKL(Iref, Ipat);
  }
  magnetic_phase_setup(Iph, Iat0, std::max(Nat, 0), 12);
  b.sigma = phase_sign(Iph, b.k);
  const int32_t equiv = b.k >= 0 && b.k <= N_EQ ? setup().K_Equiv_Minus_K(Iph, b.k) : 0;
  b.kappa = f.Nvk == 0 ? 1.0f : (f.Hel == 1 || equiv == 0 ? 0.5f : 1.0f);
  b.eps = o.Chirality ? -1.0f : 1.0f;
  b.b0 = (ajbt == 10 || ajbt == 15) && b.Cen_e == 2 ? 0.1348f : 0.2696f;
  b.nbas = std::clamp(f.N_Bas, 0, max_coef);
  b.offset = sets_before(Iph);

  // Rotated indices and phase shifts of the operators.
  const murv::Space_Group& g = f.Phase_SpaceGroup;
  const V3& h = b.dom.h;
  for (int32_t s = 1; s <= b.nops; ++s) {
    if (s == 1) {
      b.gop[0] = h, b.tau[0] = 0.0f;
      continue;
    }
    const murv::Sym_Op& so = g.ops[std::size_t(s - 1)];
    for (int c = 1; c <= 3; ++c)
      b.gop[s - 1][std::size_t(c - 1)] =
          h[0] * float(so.rotation(1, c)) + h[1] * float(so.rotation(2, c)) + h[2] * float(so.rotation(3, c));
    b.tau[s - 1] = h[0] * so.translation[0] + h[1] * so.translation[1] + h[2] * so.translation[2];
  }
}

// The structure-factor vector re + i im of the atoms that take part, keeping each atom's
// v_s e^{i phi} per operator and its weights for the derivatives.
void basis_sums(Work& wk, const BasisReflection& b, int32_t Ipat, int32_t Nat, int32_t Iat0, float Stl2,
                const float* cache, V3& re, V3& im) {
  const auto& val = params().Atom_Values;
  const int32_t nops = b.nops;
  wk.used.clear(), wk.w.clear(), wk.w_occ.clear();
  if (wk.z.size() < std::size_t(std::max(Nat, 0) * max_ops)) wk.z.resize(std::size_t(std::max(Nat, 0) * max_ops));
  for (int32_t j = 0; j < Nat; ++j) {
    const int32_t i = Iat0 + j + 1;
    const Atom_Record& a = atom(i);
    if (!takes_part(*b.f, a, b.k)) continue;
    const int32_t gs = a.Mag + b.offset;
    if (a.Mag < 1 || a.Mag > std::abs(b.f->MagMat) || gs > b.md->Basis_Real.extent(3)) continue;  // refused at set-up
    const V3 x = b.position(i);
    const float fm = cache ? cache[j] : magnetic_form_factor(Ipat, Atom_Mag_Species(i, Ipat), Stl2);
    const float w_occ = b.b0 * fm * std::exp(-val(i, AS_Biso) * Stl2);
    const float w = w_occ * val(i, AS_Occ);
    std::complex<float> aq[max_coef];
    for (int32_t Q = 1; Q <= b.nbas; ++Q) aq[Q - 1] = val(i, coef_slot(Q)) * b.coefficient_unit(Q);
    C3* z = wk.z.data() + wk.used.size() * max_ops;
    for (int32_t s = 1; s <= nops; ++s) {
      C3 S{};
      for (int32_t Q = 1; Q <= b.nbas; ++Q) {
        const C3 bv = b.bvec(Q, gs, s);
        for (int c = 0; c < 3; ++c) S[std::size_t(c)] += aq[Q - 1] * bv[std::size_t(c)];
      }
      const C3 v = rotate_basis(b.De, S);
      const V3& gg = b.gop[s - 1];
      const float phi = two_pi * (gg[0] * x[0] + gg[1] * x[1] + gg[2] * x[2] + b.tau[s - 1] + b.sigma * val(i, 12));
      float sn, cs;
      ::sincosf(phi, &sn, &cs);
      const std::complex<float> e(cs, sn);
      for (int c = 0; c < 3; ++c) {
        const std::complex<float> zc = v[std::size_t(c)] * e;
        z[s - 1][std::size_t(c)] = zc;
        re[std::size_t(c)] += w * zc.real();
        im[std::size_t(c)] += w * zc.imag();
      }
    }
    wk.used.push_back(j);
    wk.w.push_back(w);
    wk.w_occ.push_back(w_occ);
  }
}

// The share of a vector z in the interaction's derivative, by the gradients gr, gi.
struct Share {
  V3 gr, gi;
  float operator()(const C3& z) const {
    return gr[0] * z[0].real() + gr[1] * z[1].real() + gr[2] * z[2].real() + gi[0] * z[0].imag() +
           gi[1] * z[1].imag() + gi[2] * z[2].imag();
  }
};

// The derivative of coefficient Q of atom i (set gs), before the weight.
float coefficient_derivative(const BasisReflection& b, const Share& share, int32_t i, int32_t gs, int32_t Q) {
  const auto& val = params().Atom_Values;
  const std::complex<float> unit = b.coefficient_unit(Q);
  const V3 xs = b.position(i);
  float dv = 0;
  for (int32_t s = 1; s <= b.nops; ++s) {
    const V3& gg = b.gop[s - 1];
    const float phi = two_pi * (gg[0] * xs[0] + gg[1] * xs[1] + gg[2] * xs[2] + b.tau[s - 1] + b.sigma * val(i, 12));
    float sn, cs;
    ::sincosf(phi, &sn, &cs);
    const std::complex<float> e = unit * std::complex<float>(cs, sn);
    C3 bv = rotate_basis(b.De, b.bvec(Q, gs, s));
    for (auto& c : bv) c *= e;
    dv += share(bv);
  }
  return dv;
}

// The derivatives of slots 1..15 of the atoms that take part.
void basis_derivatives(const Work& wk, const BasisReflection& b, const Share& share, int32_t Iat0, float Stl2,
                       float lat2, Refinement_Arrays& ra) {
  const Param_State& prm = params();
  float* deriv = ra.DERIV.data();
  const int32_t nderiv = ra.DERIV.extent(1);
  for (std::size_t u = 0; u < wk.used.size(); ++u) {
    const int32_t j = wk.used[u];
    const int32_t i = Iat0 + j + 1;
    const int32_t gs = atom(i).Mag + b.offset;
    const C3* z = wk.z.data() + u * max_ops;
    const float w = wk.w[u];
    float E = 0, dph = 0;
    V3 dpos{};
    for (int32_t s = 0; s < b.nops; ++s) {
      E += share(z[s]);
      // d z / d phi = i z.
      const C3 iz{std::complex<float>(-z[s][0].imag(), z[s][0].real()), std::complex<float>(-z[s][1].imag(), z[s][1].real()),
                  std::complex<float>(-z[s][2].imag(), z[s][2].real())};
      const float d = share(iz);
      dph += d;
      for (int c = 0; c < 3; ++c) dpos[std::size_t(c)] += b.gop[s][std::size_t(c)] * d;
    }
    if (b.dom.shift) dpos = mul_t(b.dom.D, dpos);
    for (int32_t slot = 1; slot <= 15; ++slot) {
      const int32_t n = prm.Atom_Numbers(i, slot);
      if (n < 1 || n > nderiv) continue;
      float dv = 0;
      if (slot <= 3) {
        dv = w * two_pi * dpos[std::size_t(slot - 1)];
      } else if (slot == AS_Biso) {
        dv = -Stl2 * w * E;
      } else if (slot == AS_Occ) {
        dv = wk.w_occ[u] * E;
      } else if (slot == 12) {
        dv = w * two_pi * b.sigma * dph;
      } else {
        const int32_t Q = slot <= 11 ? slot - 5 : slot - 6;
        if (Q > b.nbas) continue;
        dv = coefficient_derivative(b, share, i, gs, Q);
        dv *= w;
      }
      deriv[n - 1] += prm.Atom_Codes(i, slot) * lat2 * dv;
    }
  }
}

void basis(const KernelCall& call, float& F2, const SfacOptions& o, bool opt) {
  const auto& [Ipat, Iref, Iph, Nsym, Nat, Iat0, Cen, Hkl_Real, Stl2] = call;
  Work& wk = work();
  const Phase_Controls& f = ph(Iph);
  Refinement_Arrays& ra = arrays();
  BasisReflection b;
  basis_setup(b, call, o, opt);
  const float* cache = opt && o.First_Reflection && Nat > 0 ? &ra.VAR(Nat * (*o.First_Reflection - Iref) + 1, 2) : nullptr;
  const bool derivs = !opt && codes().Refined_Count != 0 && std::abs(runc().Cry) < 2 && !codes().No_Atom_Refinement(Iph);
  V3 re{}, im{};
  basis_sums(wk, b, Ipat, Nat, Iat0, Stl2, cache, re, im);

  const Axes ax = axes_of(Iph, Ipat);
  const V3 zero{};
  Share share{};
  const float lat2 = float(f.CenMult2);
  // The imaginary part enters the value only for an acentric set; Mhv keeps it always.
  F2 = lat2 * interaction(ax, b.dom.h, Stl2, re, b.Cen_e == 1 ? im : zero, &share.gr, &share.gi);
  if (Iref >= 1 && Iref <= ra.Mhv.extent(2))
    for (int r = 0; r < 3; ++r) ra.Mhv(r + 1, Iref) = f.CenMult * std::complex<float>(re[std::size_t(r)], im[std::size_t(r)]);
  if (!derivs) return;
  basis_derivatives(wk, b, share, Iat0, Stl2, lat2, ra);
}

}  // namespace

void Sfac_Magnetic_Basis(const KernelCall& call, float& F2, const SfacOptions& options) {
  basis(call, F2, options, false);
}

void Sfac_Magnetic_Basis_Opt(const KernelCall& call, float& F2, const SfacOptions& options) {
  basis(call, F2, options, true);
}

}  // namespace kv
