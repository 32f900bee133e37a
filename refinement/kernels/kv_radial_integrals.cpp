// Radial integrals <j_L>(k) = integral of rho(r) j_L(kr) r^2 dr of the orbital densities of
// the aspherical form factors: hydrogen-like and Slater densities, the s-p cross term of one
// hydrogen-like shell, and the Gaussian sums of a magnetic form-factor record. Every integral
// is a sum of closed-form Slater-Bessel integrals. Factorials are formed in double: the
// expansions need (2n+2)! and (n+l)! beyond the range of 32-bit integers.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "murvlib/murv_spherical_functions.h"
#include "refinement/kernels/kv_aspherical.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "runtime/errors.h"

namespace kv {

namespace {

double fact(int32_t n) {
  double f = 1.0;
  for (int32_t i = 2; i <= n; ++i) f *= double(i);
  return f;
}

void clear(std::span<float> a) { std::fill(a.begin(), a.end(), 0.0f); }

[[noreturn]] void stop(std::string_view text) {
  Stop_Warning_Box(text, 1);
  throw fio::ProgramStop("", 1);  // not reached: the box stops the run
}

// The closed-form Slater-Bessel integral in double: the expansions' terms cancel.
double sbi(int32_t n, int32_t l, double z, double k) { return murv::slater_bessel_integral_dp(n, l, z, k); }

}  // namespace

void Hydrogen_Radial_Integrals(int32_t n, int32_t l, int32_t Lmax, float Zeff, float k, std::span<float> J,
                               std::span<float> dJ) {
  clear(J);
  clear(dJ);
  const float e = 2.0f * Zeff / float(n) / Bohr_Radius;
  if (l >= n) stop(" Invalid n in hydrogen-like radial function");
  if (e <= 0.0f) stop("Zeff smaller or equal zero in hydrogen-like radial function");
  if (Lmax <= -2) return;
  // Orders above 2l are left 0: the density's angular part has none, and the closed form
  // would give only part of the terms there.
  const int32_t top = std::min({Lmax / 2, l, int32_t(std::min(J.size(), dJ.size())) - 1});
  const int32_t nr = n - l - 1;
  // R_nl^2 = N^2 ((n+l)!)^2 sum_i (-1)^i S_i rho^(2l+i) exp(-rho), rho = e r; N^2 ((n+l)!)^2 =
  // e^3 u, so each term integrates to u (-1)^i S_i e^(P+3) I(P, L, e, k), P = 2l + i.
  const double u = fact(n + l) * fact(nr) * 0.5 / double(n);
  std::vector<double> sj(std::size_t(top + 1), 0.0), sd(std::size_t(top + 1), 0.0);
  for (int32_t i = 0; i <= 2 * nr; ++i) {
    double S = 0.0;
    for (int32_t q = std::max(0, i - nr); q <= std::min(i, nr); ++q)
      S += 1.0 / (fact(i - q) * fact(q) * fact(2 * l + 1 + i - q) * fact(2 * l + 1 + q) * fact(nr - (i - q)) *
                  fact(nr - q));
    const double c = (i % 2 == 0 ? S : -S);
    const int32_t P = 2 * l + i;
    const double eP2 = std::pow(double(e), P + 2), eP3 = eP2 * double(e);
    for (int32_t m = 0; m <= top; ++m) {
      const double I0 = sbi(P, 2 * m, double(e), double(k)), I1 = sbi(P + 1, 2 * m, double(e), double(k));
      sj[std::size_t(m)] += c * eP3 * I0;
      sd[std::size_t(m)] += c * (double(P + 3) * eP2 * I0 - eP3 * I1);
    }
  }
  const double de = 2.0 / (double(n) * double(Bohr_Radius));  // d e / d Zeff
  for (int32_t m = 0; m <= top; ++m) {
    J[std::size_t(m)] = float(sj[std::size_t(m)] * u);
    dJ[std::size_t(m)] = float(sd[std::size_t(m)] * u * de);
  }
}

void Slater_Radial_Integrals(int32_t n, int32_t Lmax, float zeta, float k, std::span<float> J, std::span<float> dJ) {
  clear(J);
  clear(dJ);
  // A non-positive exponent has no normalisable density (and would divide by zero below).
  if (Lmax <= -2 || !(zeta > 0.0f)) return;
  const int32_t top = std::min<int32_t>(Lmax / 2, int32_t(std::min(J.size(), dJ.size())) - 1);
  const float z2 = 2.0f * zeta;
  const double c = std::pow(double(z2), 2 * n + 3) / fact(2 * n + 2);
  for (int32_t i = 0; i <= top; ++i) {
    // Orders above 2n + 1 have no closed form (0), and so no derivative either.
    if (2 * i > 2 * n + 1) break;
    const double j = c * sbi(2 * n, 2 * i, double(z2), double(k));
    J[std::size_t(i)] = float(j);
    dJ[std::size_t(i)] = float(double(2 * n + 3) / double(zeta) * j - 2.0 * c * sbi(2 * n + 1, 2 * i, double(z2), double(k)));
  }
}

void Hydrogen_Sp_Cross_Integrals(int32_t n, float Zp, float Zs, float k, std::span<float> J, std::span<float> dJ) {
  clear(J);
  clear(dJ);
  if (n < 2) stop(" Invalid n in hydrogen-like radial function ");
  const double na0 = double(n) * double(Bohr_Radius);
  const double zs = double(Zs) / na0, zp = double(Zp) / na0;
  if (zs <= 0.0 || zp <= 0.0) stop("Zeff smaller or equal zero in hydrogen-like radial function");
  // R_n0 = Ns exp(-zs r) sum_a cs_a (2 zs r)^a and R_n1 = Np (2 zp r) exp(-zp r) sum_b cp_b
  // (2 zp r)^b (associated Laguerre series of orders n-1, alpha 1 and n-2, alpha 3).
  const double es = 2.0 * zs, ep = 2.0 * zp;
  const double Ns = std::sqrt(es * es * es * fact(n - 1) / (2.0 * n * fact(n)));
  const double Np = std::sqrt(ep * ep * ep * fact(n - 2) / (2.0 * n * fact(n + 1)));
  const double z = zs + zp;
  double v = 0.0, dvp = 0.0, dvs = 0.0;
  for (int32_t a = 0; a <= n - 1; ++a) {
    const double cs = (a % 2 ? -1.0 : 1.0) * fact(n) / (fact(n - 1 - a) * fact(1 + a) * fact(a)) * std::pow(es, a);
    for (int32_t b = 0; b <= n - 2; ++b) {
      const double cp =
          (b % 2 ? -1.0 : 1.0) * fact(n + 1) / (fact(n - 2 - b) * fact(3 + b) * fact(b)) * std::pow(ep, b + 1);
      const double C = Ns * Np * cs * cp;
      const int32_t N = a + b + 1;
      const double I0 = sbi(N, 1, z, double(k)), I1 = sbi(N + 1, 1, z, double(k));
      v += C * I0;
      // Powers of zp: 3/2 from Np, b + 1 from the series; of zs: 3/2 and a. dI/dz = -I(N+1).
      dvp += C * ((double(b) + 2.5) / zp * I0 - I1);
      dvs += C * ((double(a) + 1.5) / zs * I0 - I1);
    }
  }
  if (!J.empty()) J[0] = float(v);
  if (dJ.size() >= 1) dJ[0] = float(dvp / na0);
  if (dJ.size() >= 2) dJ[1] = float(dvs / na0);
}

void Tabulated_Radial_Integrals(int32_t Ipat, int32_t record, float Stl2, std::span<float> J, std::span<float> dJ) {
  clear(J);
  clear(dJ);
  if (record < 1 || record > N_SPE) return;  // no form-factor record for the atom
  const SpeciesTable& s = model().Species;
  const std::size_t n = std::min<std::size_t>(J.size(), 4);
  for (std::size_t i = 0; i < n; ++i) {
    const float* c = &s.Sp_Coef(1 + 7 * int32_t(i), record, Ipat);
    J[i] = c[0] * std::exp(-c[1] * Stl2) + c[2] * std::exp(-c[3] * Stl2) + c[4] * std::exp(-c[5] * Stl2) + c[6];
    if (i > 0) J[i] *= Stl2;
  }
}

}  // namespace kv
