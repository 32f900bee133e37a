// The form factor of an aspherical atom whose density is expanded in symmetry-adapted
// spherical harmonics around it: the core factor of its species times the harmonics of the
// scattering direction in the atom's local axes, each with its spherical-Bessel radial term
// j_l(kappa Q), a factor i^l and a population; with the derivatives of kappa, the overall
// population and each harmonic population.
#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "murvlib/murv_reflections_utilities.h"
#include "murvlib/murv_spherical_functions.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"

namespace kv {

namespace {

constexpr float two_sqrt_pi = 3.5449078f;
constexpr int32_t max_terms = 12;

// i^l.
std::complex<float> i_power(int32_t l) {
  switch (((l % 4) + 4) % 4) {
    case 0: return {1.0f, 0.0f};
    case 1: return {0.0f, 1.0f};
    case 2: return {-1.0f, 0.0f};
    default: return {0.0f, -1.0f};
  }
}

// The Bessel work arrays, kept so that a call allocates nothing.
struct BesselWork {
  std::vector<double> sj, dj;
};
BesselWork& bessel_work() {
  static BesselWork w;
  return w;
}

}  // namespace

void Sash_Form_Factor(int32_t Ipat, int32_t Iph, int32_t n, int32_t i, float Stl2, const std::array<float, 3>& h,
                      float& fo_re, float& fo_im, float* dfo_re, float* dfo_im) {
  fo_re = 1.0f;
  fo_im = 0.0f;
  if (dfo_re) std::fill(dfo_re, dfo_re + NAT_P, 0.0f);
  if (dfo_im) std::fill(dfo_im, dfo_im + NAT_P, 0.0f);
  const int32_t sp = n < 0 ? -n : n;
  const SpeciesTable& s = model().Species;
  const auto& v = params().Atom_Values;
  const auto& num = params().Atom_Numbers;

  // The core factor of the species, f' added, turned into the electron factor on electron data.
  const float* c = &s.Sp_Coef(1, sp, Ipat);
  float f = c[0] * std::exp(-c[1] * Stl2) + c[2] * std::exp(-c[3] * Stl2) + c[4] * std::exp(-c[5] * Stl2) +
            c[6] * std::exp(-c[7] * Stl2) + c[8] + s.Sp_Dfp(sp, Ipat);
  const int32_t jtyp = php(Iph, Ipat).Jtyp;
  if (jtyp == 4 || jtyp == -4) f = Stl2 > 0.0f ? 0.023934f * (c[10] - f) / Stl2 : 0.0f;
  const float fpp = s.Sp_Dfpp(sp, Ipat);
  const float p0 = v(i, 20);
  const std::complex<float> ab(two_sqrt_pi * p0 * f, two_sqrt_pi * p0 * fpp);

  // The harmonic set of the atom; a missing one has no terms.
  const int32_t rec = atom(i).Spc;
  const Harm_Set* set = rec >= 1 && rec <= int32_t(model().Harm_Sets.size()) ? &model().Harm_Sets[std::size_t(rec - 1)]
                                                                           : nullptr;
  const int32_t nt = set ? std::clamp(set->N, 0, max_terms) : 0;

  const float Q = 12.566371f * std::sqrt(Stl2);
  const double x = double(v(i, 19)) * double(Q);
  float y[max_terms] = {};
  int32_t top = 0;
  if (nt > 0) {
    // The direction of h' in the phase's Cartesian frame, then in the atom's local axes.
    const murv::Vec3f u = murv::unit_cart_hklr({h[0], h[1], h[2]}, ph(Iph).Phase_Cell);
    std::array<float, 3> w{};
    for (int r = 1; r <= 3; ++r)
      w[std::size_t(r - 1)] = set->Matrix(r, 1) * u[0] + set->Matrix(r, 2) * u[1] + set->Matrix(r, 3) * u[2];
    const bool real_harmonics = set->Kind.view() == "ylmp";
    for (int32_t k = 1; k <= nt; ++k) {
      const int32_t l = set->Terms(1, k), m = set->Terms(2, k), p = set->Terms(3, k);
      y[k - 1] = real_harmonics ? murv::real_sph_harmonic_of_vector(l, m, p, w) : murv::cubic_harmonic_of_vector(l, m, w);
      top = std::max(top, l);
    }
  }
  // One downward recurrence for all orders up to the largest l.
  BesselWork& bw = bessel_work();
  int32_t nm = 0;
  if (nt > 0) murv::spherical_bessel_list(top, x, nm, bw.sj, bw.dj);
  std::complex<float> S(0.0f, 0.0f), dS(0.0f, 0.0f);
  std::complex<float> term[max_terms];
  for (int32_t k = 1; k <= nt; ++k) {
    const int32_t l = set->Terms(1, k);
    const float jl = l >= 0 ? float(bw.sj[std::size_t(l)]) : 0.0f;
    const float djl = l >= 0 ? float(bw.dj[std::size_t(l)]) : 0.0f;
    const std::complex<float> il = i_power(l);
    term[k - 1] = y[k - 1] * jl * il;
    const float pk = v(i, 20 + k);
    S += pk * term[k - 1];
    dS += pk * y[k - 1] * djl * il;
  }
  const std::complex<float> fo = S * ab;
  fo_re = fo.real();
  fo_im = fo.imag();

  if (!dfo_re || !dfo_im || codes().Refined_Count == 0 || std::abs(runc().Cry) >= 2 || codes().No_Atom_Refinement(Iph))
    return;
  auto put = [&](int32_t slot, std::complex<float> d) {
    if (num(i, slot) == 0) return;
    dfo_re[slot - 1] = d.real();
    dfo_im[slot - 1] = d.imag();
  };
  put(19, Q * dS * ab);
  put(20, S * std::complex<float>(two_sqrt_pi * f, two_sqrt_pi * fpp));
  for (int32_t k = 1; k <= nt && 20 + k <= NAT_P; ++k) put(20 + k, term[k - 1] * ab);
}

}  // namespace kv
