// Magnetic form factors of aspherical atoms: one p, d or f orbital ("DIPO", "QUAD", "HXAP"),
// an sp hybrid ("DISP"), a multipole expansion with Slater radial functions ("MULT") and a
// weighted sum of <j_l> integrals ("MPOL"), with their derivatives with respect to the
// model's parameters (slots 19 ..), and the dispatcher that picks an atom's model.
//
// The transform of a density R(r)^2 sum P(L,M,t) y(L,M,t) is 4 pi sum i^L <j_L> P(L,M,t)
// y(L,M,t) at the direction of the scattering vector; the density coefficients P of an
// orbital follow from the Gaunt integrals of the library's real harmonics, computed once.
#include <algorithm>
#include <cmath>
#include <vector>

#include "murvlib/murv_math_general.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_spherical_functions.h"
#include "refinement/kernels/kv_aspherical.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "runtime/state_registry.h"

namespace kv {

namespace {

constexpr float four_pi = 12.566371f;
constexpr float deg = 0.017453292f;
constexpr float y00 = 0.28209478f;
constexpr int32_t first_ff = 19;

// ---- the zero-norm warning: once per atom and cycle ----------------------------------------

struct OrbitalState {
  std::vector<int32_t> Zero_Norm_Cycle;  // by global atom: the cycle of the last warning
  void reset() { Zero_Norm_Cycle.assign(std::size_t(NATS) + 1, -1); }
};
OrbitalState& orbital_state() {
  static OrbitalState s = [] {
    OrbitalState t;
    t.reset();
    return t;
  }();
  return s;
}
const fio::Registered_State orbital_registration{"kv::orbital_form_factors", fio::State_Scope::Run,
                                                 [] { orbital_state().reset(); }};

void zero_norm_warning(int32_t atom) {
  OrbitalState& s = orbital_state();
  const std::size_t a = std::size_t(std::clamp(atom, 0, NATS));
  if (s.Zero_Norm_Cycle[a] == cycle().Icyc) return;
  s.Zero_Norm_Cycle[a] = cycle().Icyc;
  fio::Unit* u = run_unit(Unit_Listing);
  murv::Show_Error_Box("Zero norm of an orbital, nothing is calculated", u ? &u->out() : nullptr);
}

// ---- model records ---------------------------------------------------------------------------

// The local-frame record of an atom (its Spc), null when it has none.
const Local_Frame_Record* frame_of(int32_t atom_index) {
  const int32_t k = atom(atom_index).Spc;
  const Model& m = model();
  if (k < 1 || k > int32_t(m.Local_Frames.size())) return nullptr;
  return &m.Local_Frames[std::size_t(k - 1)];
}
int32_t exponent(int32_t atom_index, int32_t j) {
  const Local_Frame_Record* r = frame_of(atom_index);
  return r ? r->Exponents(j) : 0;
}

float& slot(int32_t atom_index, int32_t s) { return params().Atom_Values(atom_index, s); }
int32_t number(int32_t atom_index, int32_t s) { return params().Atom_Numbers(atom_index, s); }

// A phase reduced modulo 360 with its sign kept, stored back.
float reduce_phase(int32_t atom_index, int32_t s) {
  float& p = slot(atom_index, s);
  p = std::fmod(p, 360.0f);
  return p;
}

// ---- Gaunt integrals of the library's real harmonics ----------------------------------------

struct Harmonic {
  int32_t l, m, t;  // t 1 cosine type, -1 sine type
};

// The 2l+1 harmonics of an orbital in the order of its parameters: (l, l, +), (l, l, -), (l,
// l-1, +), (l, l-1, -), ... (l, 1, -), (l, 0, +).
std::vector<Harmonic> orbital_harmonics(int32_t l) {
  std::vector<Harmonic> h;
  for (int32_t m = l; m >= 1; --m) {
    h.push_back({l, m, 1});
    h.push_back({l, m, -1});
  }
  h.push_back({l, 0, 1});
  return h;
}

// The density harmonics of orders 2, 4, .. 2l: for each L, (L, 0, +), then (L, M, +), (L, M, -).
std::vector<Harmonic> density_harmonics(int32_t l) {
  std::vector<Harmonic> h;
  for (int32_t L = 2; L <= 2 * l; L += 2) {
    h.push_back({L, 0, 1});
    for (int32_t M = 1; M <= L; ++M) {
      h.push_back({L, M, 1});
      h.push_back({L, M, -1});
    }
  }
  return h;
}

// Gauss-Legendre nodes and weights on [-1, 1] (n even).
void gauss_legendre(int32_t n, std::vector<double>& x, std::vector<double>& w) {
  x.clear();
  w.clear();
  for (int32_t k = 1; k <= n / 2; ++k) {
    double r = 0, v = 0;
    murv::legendre_root(n, k, r, v);
    x.insert(x.end(), {r, -r});
    w.insert(w.end(), {v, v});
  }
}

// The table of one orbital: G[(i * n + j) * nh + h] = integral of y_i y_j y_h over the sphere.
struct OrbitalTable {
  int32_t l = 0, n = 0, nh = 0;
  std::vector<Harmonic> orb, dens;
  std::vector<float> G;
};

OrbitalTable build_table(int32_t l) {
  OrbitalTable t;
  t.l = l;
  t.orb = orbital_harmonics(l);
  t.dens = density_harmonics(l);
  t.n = int32_t(t.orb.size());
  t.nh = int32_t(t.dens.size());
  std::vector<double> G(std::size_t(t.n * t.n * t.nh), 0.0);
  // Degree at most 4l in each variable: 4l + 2 nodes in cos(theta), 8l + 4 angles are exact.
  std::vector<double> xs, ws;
  const int32_t nt = 4 * l + 2, np = 8 * l + 4;
  gauss_legendre(nt, xs, ws);
  std::vector<double> yo(std::size_t(t.n)), yd(std::size_t(t.nh));
  for (int32_t a = 0; a < nt; ++a) {
    const double c = xs[std::size_t(a)], s = std::sqrt(std::max(0.0, 1.0 - c * c));
    for (int32_t b = 0; b < np; ++b) {
      const double phi = 2.0 * 3.14159265358979323846 * (b + 0.5) / np;
      const std::array<float, 3> v{float(s * std::cos(phi)), float(s * std::sin(phi)), float(c)};
      const double w = ws[std::size_t(a)] * 2.0 * 3.14159265358979323846 / np;
      for (int32_t i = 0; i < t.n; ++i)
        yo[std::size_t(i)] = murv::real_sph_harmonic_of_vector(t.orb[std::size_t(i)].l, t.orb[std::size_t(i)].m,
                                                               t.orb[std::size_t(i)].t, v);
      for (int32_t h = 0; h < t.nh; ++h)
        yd[std::size_t(h)] = murv::real_sph_harmonic_of_vector(t.dens[std::size_t(h)].l, t.dens[std::size_t(h)].m,
                                                               t.dens[std::size_t(h)].t, v);
      for (int32_t i = 0; i < t.n; ++i)
        for (int32_t j = 0; j < t.n; ++j) {
          const double p = w * yo[std::size_t(i)] * yo[std::size_t(j)];
          for (int32_t h = 0; h < t.nh; ++h) G[std::size_t((i * t.n + j) * t.nh + h)] += p * yd[std::size_t(h)];
        }
    }
  }
  t.G.resize(G.size());
  for (std::size_t k = 0; k < G.size(); ++k) t.G[k] = std::abs(G[k]) < 1e-9 ? 0.0f : float(G[k]);
  return t;
}

const OrbitalTable& orbital_table(int32_t l) {
  static const OrbitalTable tables[3] = {build_table(1), build_table(2), build_table(3)};
  return tables[l - 1];
}

// ---- one orbital ---------------------------------------------------------------------------------

void orbital_ff(int32_t l, int32_t Ipat, int32_t ai, float Stl2, const std::array<float, 3>& d, float& f_re,
                float& f_im, float* dRe, float* dIm) {
  const OrbitalTable& T = orbital_table(l);
  const int32_t n = T.n;
  const int32_t zeff_slot = first_ff + 2 * n;
  // Amplitude and phase slots of harmonic k: A(ll+) at 20 without a phase, then A at 19 + 2k and
  // its phase at 20 + 2k.
  auto a_slot = [](int32_t k) { return k == 0 ? 20 : 19 + 2 * k; };
  float A[7], phi[7];
  for (int32_t k = 0; k < n; ++k) {
    A[k] = slot(ai, a_slot(k));
    phi[k] = k == 0 ? 0.0f : reduce_phase(ai, 20 + 2 * k) * deg;
  }
  f_re = f_im = 0.0f;
  float N2 = 0.0f;
  for (int32_t k = 0; k < n; ++k) N2 += A[k] * A[k];
  const float N = std::sqrt(N2);
  if (N <= 1.0e-5f) {
    zero_norm_warning(ai);
    if (dRe) std::fill(dRe, dRe + NAT_P, 0.0f);
    if (dIm) std::fill(dIm, dIm + NAT_P, 0.0f);
    return;
  }
  float a[7];
  float sum_a2 = 0.0f;
  for (int32_t k = 0; k < n; ++k) {
    a[k] = A[k] / N;
    sum_a2 += a[k] * a[k];
  }
  const float occ = slot(ai, first_ff), zeff = slot(ai, zeff_slot);

  // Radial integrals <j_0>, <j_2>, .. <j_2l> by the radial model of the atom.
  const int32_t nr = exponent(ai, 2);
  const float Q = 2.0f * std::sqrt(Stl2) * 6.2831855f;
  float J[4] = {}, dJ[4] = {};
  const std::span<float> sj(J, std::size_t(l + 1)), sd(dJ, std::size_t(l + 1));
  if (nr < 0) Slater_Radial_Integrals(-nr, 2 * l, zeff, Q, sj, sd);
  else if (nr <= l) Tabulated_Radial_Integrals(Ipat, -Atom_Mag_Species(ai, Ipat), Stl2, sj, sd);
  else Hydrogen_Radial_Integrals(nr, l, 2 * l, zeff, Q, sj, sd);

  // W(i, j) = sum over L >= 2 of i^L J_L sum_h G(i, j, h) y_h, and the same with J'.
  float Y[27];
  for (int32_t h = 0; h < T.nh; ++h) {
    const Harmonic& y = T.dens[std::size_t(h)];
    Y[h] = murv::real_sph_harmonic_of_vector(y.l, y.m, y.t, d);
  }
  float W[49] = {}, Wd[49] = {};
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) {
      const float* g = &T.G[std::size_t((i * n + j) * T.nh)];
      float w = 0.0f, wd = 0.0f;
      for (int32_t h = 0; h < T.nh; ++h) {
        if (g[h] == 0.0f) continue;
        const int32_t L = T.dens[std::size_t(h)].l;
        const float sign = (L / 2) % 2 ? -1.0f : 1.0f;
        w += sign * J[L / 2] * g[h] * Y[h];
        wd += sign * dJ[L / 2] * g[h] * Y[h];
      }
      W[i * n + j] = w;
      Wd[i * n + j] = wd;
    }
  float c[49], s[49];
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) {
      c[i * n + j] = std::cos(phi[i] - phi[j]);
      s[i * n + j] = std::sin(phi[i] - phi[j]);
    }
  float bracket = J[0] * sum_a2 * y00 * y00, dbracket = dJ[0] * sum_a2 * y00 * y00;
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) {
      bracket += a[i] * a[j] * c[i * n + j] * W[i * n + j];
      dbracket += a[i] * a[j] * c[i * n + j] * Wd[i * n + j];
    }
  f_re = four_pi * occ * bracket;
  if (!dRe || !dIm) return;

  dRe[first_ff - 1] = four_pi * bracket;
  dRe[zeff_slot - 1] = four_pi * occ * dbracket;
  // d f / d a_j with the phases fixed, then the chain rule through the normalisation.
  float g[7], ga = 0.0f;
  for (int32_t j = 0; j < n; ++j) {
    float v = 0.0f;
    for (int32_t i = 0; i < n; ++i) v += a[i] * c[i * n + j] * W[i * n + j];
    g[j] = four_pi * occ * 2.0f * v;
    ga += g[j] * a[j];
  }
  for (int32_t k = 0; k < n; ++k) dRe[a_slot(k) - 1] = (g[k] - a[k] * ga) / N;
  // d f / d phi_k per degree: every pair that holds k.
  for (int32_t k = 1; k < n; ++k) {
    float v = 0.0f;
    for (int32_t i = 0; i < n; ++i) v += a[i] * s[i * n + k] * W[i * n + k];
    dRe[20 + 2 * k - 1] = four_pi * occ * 2.0f * a[k] * v * deg;
  }
}

// ---- Slater functions of the MULT model -------------------------------------------------------

double fact(int32_t n) {
  double f = 1.0;
  for (int32_t i = 2; i <= n; ++i) f *= double(i);
  return f;
}

// <j_l> of the normalised Slater density zeta^(n+3) / (n+2)! r^n exp(-zeta r) and its
// derivative with respect to zeta.
void slater_density_integral(int32_t n, int32_t l, float zeta, float k, float& j, float& dj) {
  const double c = std::pow(double(zeta), n + 3) / fact(n + 2);
  const double v = c * double(murv::slater_bessel_integral(n, l, zeta, k));
  j = float(v);
  dj = float(double(n + 3) / double(zeta) * v - c * double(murv::slater_bessel_integral(n + 1, l, zeta, k)));
}

}  // namespace

float orbital_gaunt(int32_t l, int32_t i, int32_t j, int32_t L, int32_t M, int32_t t) {
  if (l < 1 || l > 3) return 0.0f;
  const OrbitalTable& T = orbital_table(l);
  if (i < 0 || j < 0 || i >= T.n || j >= T.n) return 0.0f;
  for (int32_t h = 0; h < T.nh; ++h) {
    const Harmonic& y = T.dens[std::size_t(h)];
    if (y.l == L && y.m == M && y.t == t) return T.G[std::size_t((i * T.n + j) * T.nh + h)];
  }
  return 0.0f;
}

void P_Orbital_FF(int32_t Ipat, int32_t atom, float Stl2, const std::array<float, 3>& d, float& f_re, float& f_im,
                  float* dRe, float* dIm) {
  orbital_ff(1, Ipat, atom, Stl2, d, f_re, f_im, dRe, dIm);
}
void D_Orbital_FF(int32_t Ipat, int32_t atom, float Stl2, const std::array<float, 3>& d, float& f_re, float& f_im,
                  float* dRe, float* dIm) {
  orbital_ff(2, Ipat, atom, Stl2, d, f_re, f_im, dRe, dIm);
}
void F_Orbital_FF(int32_t Ipat, int32_t atom, float Stl2, const std::array<float, 3>& d, float& f_re, float& f_im,
                  float* dRe, float* dIm) {
  orbital_ff(3, Ipat, atom, Stl2, d, f_re, f_im, dRe, dIm);
}

void Sp_Hybrid_Form_Factor(int32_t ai, float Stl2, const std::array<float, 3>& d, float& f_re, float& f_im,
                           float* dRe, float* dIm) {
  const float k = 2.0f * std::sqrt(Stl2) * 6.2831855f;
  const float phy = reduce_phase(ai, 22) * deg, phz = reduce_phase(ai, 24) * deg, phs = reduce_phase(ai, 26) * deg;
  const float occ = slot(ai, 19);
  const float A[4] = {slot(ai, 20), slot(ai, 21), slot(ai, 23), slot(ai, 25)};  // x, y, z, s
  const int32_t a_slots[4] = {20, 21, 23, 25};
  f_re = f_im = 0.0f;
  const float g = std::sqrt(A[0] * A[0] + A[1] * A[1] + A[2] * A[2] + A[3] * A[3]);
  if (g <= 1.0e-5f) {
    zero_norm_warning(ai);
    if (dRe) std::fill(dRe, dRe + NAT_P, 0.0f);
    if (dIm) std::fill(dIm, dIm + NAT_P, 0.0f);
    return;
  }
  const float ax = A[0] / g, ay = A[1] / g, az = A[2] / g, as = A[3] / g;
  const int32_t np = std::abs(exponent(ai, 1)), ns = std::abs(exponent(ai, 2)), model_n = exponent(ai, 3);
  const float Zp = slot(ai, 27), Zs = slot(ai, 28);

  float Jp[2] = {}, dJp[2] = {}, Js[1] = {}, dJs[1] = {};
  float T = 0.0f, dTp = 0.0f, dTs = 0.0f;
  if (model_n < 0) {
    Slater_Radial_Integrals(np, 2, Zp, k, Jp, dJp);
    Slater_Radial_Integrals(ns, 0, Zs, k, Js, dJs);
    // The cross term of the two normalised Slater orbitals (2 zeta)^(n+3/2) / sqrt((2n+2)!)
    // r^n exp(-zeta r): 4 sqrt(pi) times the order-1 integral of their product.
    if (Zp > 0.0f && Zs > 0.0f) {
      const double pre = 7.0898154 * std::pow(2.0 * double(Zp), np + 1.5) * std::pow(2.0 * double(Zs), ns + 1.5) /
                         std::sqrt(fact(2 * np + 2) * fact(2 * ns + 2));
      const float z = Zp + Zs;
      const double I0 = murv::slater_bessel_integral(np + ns, 1, z, k);
      const double I1 = murv::slater_bessel_integral(np + ns + 1, 1, z, k);
      T = float(pre * I0);
      dTp = float(pre * ((np + 1.5) / double(Zp) * I0 - I1));
      dTs = float(pre * ((ns + 1.5) / double(Zs) * I0 - I1));
    }
  } else {
    Hydrogen_Radial_Integrals(np, 1, 2, Zp, k, Jp, dJp);
    Hydrogen_Radial_Integrals(ns, 0, 0, Zs, k, Js, dJs);
    float J[1] = {}, dJ[2] = {};
    Hydrogen_Sp_Cross_Integrals(ns, Zp, Zs, k, J, dJ);
    T = 7.0898154f * J[0];
    dTp = 7.0898154f * dJ[0];
    dTs = 7.0898154f * dJ[1];
  }

  const float y22m = murv::real_sph_harmonic_of_vector(2, 2, -1, d), y21m = murv::real_sph_harmonic_of_vector(2, 1, -1, d);
  const float y20 = murv::real_sph_harmonic_of_vector(2, 0, 1, d), y21p = murv::real_sph_harmonic_of_vector(2, 1, 1, d);
  const float y22p = murv::real_sph_harmonic_of_vector(2, 2, 1, d), y11m = murv::real_sph_harmonic_of_vector(1, 1, -1, d);
  const float y10 = murv::real_sph_harmonic_of_vector(1, 0, 1, d), y11p = murv::real_sph_harmonic_of_vector(1, 1, 1, d);
  const float cyz = std::cos(phy - phz), cz = std::cos(phz), cy = std::cos(phy);
  const float syz = std::sin(phy - phz), sz = std::sin(phz), sy = std::sin(phy);
  const float cs = std::cos(phs), cys = std::cos(phy - phs), czs = std::cos(phz - phs);
  const float ss = std::sin(phs), sys = std::sin(phy - phs), szs = std::sin(phz - phs);
  constexpr float c1 = 1.58533118f, c2 = 3.17066235f, c3 = 2.745874f, c4 = 5.491748f;

  const float p2 = ax * ax + ay * ay + az * az;
  const float Qa = y20 * (c1 * (ax * ax + ay * ay) - c2 * az * az) + c3 * y22p * (ay * ay - ax * ax) -
                   c4 * (y21m * ay * az * cyz + y21p * ax * az * cz + y22m * ax * ay * cy);
  const float re = Jp[0] * p2 + Js[0] * as * as + Jp[1] * Qa;
  const float B = y11p * ax * cs + y11m * ay * cys + y10 * az * czs;
  const float im = as * T * B;
  f_re = occ * re;
  f_im = occ * im;
  if (!dRe || !dIm) return;

  dRe[18] = re;
  dIm[18] = im;
  // With the phases fixed, by the normalised coefficients x, y, z, s.
  const float gr[4] = {
      occ * (2.0f * ax * Jp[0] + Jp[1] * (2.0f * c1 * ax * y20 - 2.0f * c3 * ax * y22p - c4 * (y21p * az * cz + y22m * ay * cy))),
      occ * (2.0f * ay * Jp[0] + Jp[1] * (2.0f * c1 * ay * y20 + 2.0f * c3 * ay * y22p - c4 * (y21m * az * cyz + y22m * ax * cy))),
      occ * (2.0f * az * Jp[0] + Jp[1] * (-2.0f * c2 * az * y20 - c4 * (y21m * ay * cyz + y21p * ax * cz))),
      occ * 2.0f * as * Js[0]};
  const float gi[4] = {occ * as * T * y11p * cs, occ * as * T * y11m * cys, occ * as * T * y10 * czs, occ * T * B};
  const float a[4] = {ax, ay, az, as};
  float sr = 0.0f, si = 0.0f;
  for (int32_t j = 0; j < 4; ++j) sr += gr[j] * a[j], si += gi[j] * a[j];
  for (int32_t j = 0; j < 4; ++j) {
    dRe[a_slots[j] - 1] = (gr[j] - a[j] * sr) / g;
    dIm[a_slots[j] - 1] = (gi[j] - a[j] * si) / g;
  }
  // Phases, per degree.
  dRe[21] = occ * Jp[1] * c4 * (y21m * ay * az * syz + y22m * ax * ay * sy) * deg;
  dRe[23] = occ * Jp[1] * c4 * (-y21m * ay * az * syz + y21p * ax * az * sz) * deg;
  dRe[25] = 0.0f;
  dIm[21] = -occ * as * T * y11m * ay * sys * deg;
  dIm[23] = -occ * as * T * y10 * az * szs * deg;
  dIm[25] = occ * as * T * (-y11p * ax * ss + y11m * ay * sys + y10 * az * szs) * deg;
  // Exponents.
  dRe[26] = occ * (dJp[0] * p2 + dJp[1] * Qa);
  dIm[26] = occ * as * dTp * B;
  dRe[27] = occ * dJs[0] * as * as;
  dIm[27] = occ * as * dTs * B;
}

void Multipole_Expansion_FF(int32_t ai, float Stl2, const std::array<float, 3>& d, float& f_re, float& f_im,
                            float* dRe, float* dIm) {
  const float k = 12.566371f * std::sqrt(Stl2);
  const bool derivs = dRe && dIm;
  f_re = f_im = 0.0f;
  // The monopoles: A(00+) with Zed(s1) (slots 19, 20, power ns1) and B(00+) with Zed(s2)
  // (21, 22, ns2).
  const float y0 = murv::density_harmonic_of_vector(0, 0, 1, d);
  for (int32_t q = 0; q < 2; ++q) {
    const int32_t sa = 19 + 2 * q, sz = 20 + 2 * q;
    const float zed = slot(ai, sz);
    if (!(zed > 0.0f)) continue;
    float j = 0, dj = 0;
    slater_density_integral(exponent(ai, 1 + q), 0, zed / Bohr_Radius, k, j, dj);
    const float A = slot(ai, sa);
    f_re += four_pi * A * j * y0;
    if (derivs) {
      dRe[sa - 1] = four_pi * j * y0;
      dRe[sz - 1] = four_pi * A * y0 * dj / Bohr_Radius;
    }
  }
  // Orders 1..4: the 2l+1 amplitudes from the sine type of m = l down to 1, then m = 0 and the
  // cosine type of m = 1..l; then Zed(l). Order l starts at slot 23, 26, 33, 40 (+ 1 for Zed).
  int32_t first = 23;
  for (int32_t l = 1; l <= 4; ++l) {
    const int32_t sz = first + 2 * l + 1;
    const float zed = slot(ai, sz);
    if (zed > 0.0f) {
      float j = 0, dj = 0;
      slater_density_integral(exponent(ai, 2 + l), l, zed / Bohr_Radius, k, j, dj);
      float sum = 0.0f;
      float y[9];
      for (int32_t q = 0; q <= 2 * l; ++q) {
        const int32_t m = q - l;  // -l .. l
        y[q] = murv::density_harmonic_of_vector(l, std::abs(m), m >= 0 ? 1 : 0, d);
        sum += slot(ai, first + q) * y[q];
      }
      // i^l: orders 1 and 3 to the imaginary part, signs +, -, -, + for l = 1..4.
      const float sign = (l == 1 || l == 4) ? 1.0f : -1.0f;
      float& part = (l % 2) ? f_im : f_re;
      part += sign * four_pi * j * sum;
      if (derivs) {
        float* dv = (l % 2) ? dIm : dRe;
        for (int32_t q = 0; q <= 2 * l; ++q) dv[first + q - 1] = sign * four_pi * j * y[q];
        dv[sz - 1] = sign * four_pi * dj / Bohr_Radius * sum;
      }
    }
    first = sz + 1;
  }
}

void Expsum_Form_Factor(int32_t Ipat, int32_t record, int32_t ai, float Stl2, float& f, float& f_im, float* dRe,
                        float* dIm) {
  float J[4] = {}, dJ[4] = {};
  Tabulated_Radial_Integrals(Ipat, record, Stl2, J, dJ);
  f = 0.0f;
  for (int32_t q = 0; q < 4; ++q) f += slot(ai, 19 + q) * J[q];
  f *= Magnetic_Amplitude;
  f_im = 0.0f;
  if (dRe) {
    std::fill(dRe, dRe + NAT_P, 0.0f);
    for (int32_t q = 0; q < 4; ++q)
      if (number(ai, 19 + q) != 0) dRe[18 + q] = Magnetic_Amplitude * J[q];
  }
  if (dIm) std::fill(dIm, dIm + NAT_P, 0.0f);
}

void Multipole_Terms(int32_t Ipat, int32_t ai, float Stl2, const std::array<float, 3>& d, float& f_re, float& f_im,
                     float* dRe, float* dIm) {
  if (dRe) std::fill(dRe, dRe + NAT_P, 0.0f);
  if (dIm) std::fill(dIm, dIm + NAT_P, 0.0f);
  float* r = dRe && dIm ? dRe : nullptr;
  float* i = dRe && dIm ? dIm : nullptr;
  const std::string_view typ = atom(ai).Typ.view();
  bool called = true;
  if (typ == "DIPO") P_Orbital_FF(Ipat, ai, Stl2, d, f_re, f_im, r, i);
  else if (typ == "QUAD") D_Orbital_FF(Ipat, ai, Stl2, d, f_re, f_im, r, i);
  else if (typ == "HXAP") F_Orbital_FF(Ipat, ai, Stl2, d, f_re, f_im, r, i);
  else if (typ == "DISP") Sp_Hybrid_Form_Factor(ai, Stl2, d, f_re, f_im, r, i);
  else if (typ == "MULT") Multipole_Expansion_FF(ai, Stl2, d, f_re, f_im, r, i);
  else called = false;
  if (called && r)
    for (int32_t n = 1; n <= 14; ++n)
      if (number(ai, 18 + n) == 0) r[17 + n] = i[17 + n] = 0.0f;
  f_re *= Magnetic_Amplitude;
  f_im *= Magnetic_Amplitude;
  if (r)
    for (int32_t e = 0; e < NAT_P; ++e) r[e] *= Magnetic_Amplitude, i[e] *= Magnetic_Amplitude;
}

void Multipole_Terms_Entry(int32_t Ipat, int32_t ai, float Stl2, const std::array<float, 3>& d, float& f_re,
                           float& f_im, float* dRe, float* dIm) {
  Multipole_Terms(Ipat, ai, Stl2, d, f_re, f_im, dRe, dIm);
}

}  // namespace kv
