// The correction factor of one observed Laue reflection: Lorentz factor, extinction (isotropic
// or anisotropic), incident flux (Chebychev model, fixed histogram or refined table) and
// detector efficiency (1/cos beta or a Chebychev model), with the logarithmic derivatives of
// the factor with respect to the refined correction parameters and the correction record of
// the reflection.
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "murvlib/murv_math_general.h"  // locate_r
#include "refinement/integrated/kv_laue.h"
#include "refinement/integrated/kv_laue_detail.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"
#include "runtime/format.h"
#include "runtime/units.h"

namespace kv {

namespace {

using laue_detail::Spectrum_Slot0;

constexpr int32_t PS_Ext1 = 13;             // Ext1 .. Ext6 in phase slots 13 .. 18
constexpr int32_t Max_Chebychev_Flux = 60;  // coefficients of the Chebychev flux model
constexpr int32_t Efficiency_Terms = 12;    // coefficients of the Chebychev efficiency model
constexpr int32_t Ext_Isotropic = 1, Ext_Anisotropic = 4;
constexpr int32_t Flux_Chebychev = 1, Flux_Histogram = 2, Flux_Table = 3;
constexpr int32_t Eff_Cosine = 0, Eff_Chebychev = 1;
constexpr float Small = 1.0e-10f;
constexpr float Deg_To_Rad = 0.017453292f;

// The derivatives of one call: every refined correction parameter the models in force use is
// written (0 where the model gives none), parameters that share a number add up, and every
// entry carries its code's multiplier.
class Derivatives {
 public:
  Derivatives() { terms_.clear(); }
  void add(int32_t number, float multiplier, float value) {
    if (number > 0) terms_.push_back({number, multiplier * value});
  }
  void write() const {
    fio::Array<float, 1>& D = arrays().DERIV;
    if (!D.allocated()) return;
    const int32_t top = D.ubound(1);
    for (const Term& t : terms_)
      if (t.number <= top) D(t.number) = 0.0f;
    for (const Term& t : terms_)
      if (t.number <= top) D(t.number) += t.value;
  }

 private:
  struct Term {
    int32_t number;
    float value;
  };
  static inline std::vector<Term> terms_;  // kept from call to call: no allocation per reflection
};

// Phase slot and global slot of a parameter: value, number, multiplier.
struct Parameter {
  float& value;
  int32_t number;
  float multiplier;
};
Parameter phase_parameter(int32_t k, int32_t slot, int32_t p) {
  Param_State& s = params();
  return {s.Phase_Values(k, slot, p), s.Phase_Numbers(k, slot, p), s.Phase_Codes(k, slot, p)};
}
// The global slots 1 .. NGL of pattern p, each family's column reached once per reflection.
class PatternParameters {
 public:
  explicit PatternParameters(int32_t p)
      : value_(&params().Global_Values(1, p)), number_(&params().Global_Numbers(1, p)),
        mult_(&params().Global_Codes(1, p)) {}
  Parameter operator()(int32_t slot) const {
    const std::size_t i = std::size_t(std::clamp(slot, 1, NGL) - 1);
    return {value_[i], number_[i], mult_[i]};
  }

 private:
  float* value_;
  const int32_t* number_;
  const float* mult_;
};

void extinction_warning(const murv::Vec3f& H) {
  Run_State& r = run();
  r.Extinction_Warning_Set = true;
  r.Extinction_Warning = " ----> WARNING!: Extinction correction fixed to 1.0 for reflection: " +
                         fio::line("(3f8.2)", H[0], H[1], H[2]) + "  Check cell parameters !!!";
}

// sin 2theta of sin theta = lambda s; 0 when it is undefined (|sin theta| >= 1) or vanishes.
float sin_two_theta(float lambda, float s) {
  const float st = lambda * s;
  if (!(std::fabs(st) < 1.0f)) return 0.0f;
  return 2.0f * st * std::sqrt(1.0f - st * st);
}

// The extinction factor y of phase k's model, its derivatives and the record's COR_EXT. An
// undefined argument (a reflection beyond the wavelength's reach, or a negative anisotropic
// sum) fixes y to 1 with zero derivatives and raises the run's warning.
float extinction(int32_t p, int32_t k, const murv::Vec3f& H, float s, float lambda, float F2, float* record,
                 Derivatives& d) {
  const int32_t model = ph(k).Ext_Model;
  if (model != Ext_Isotropic && model != Ext_Anisotropic) return 1.0f;
  const int32_t used = model == Ext_Isotropic ? 1 : 6;
  const float s2t = sin_two_theta(lambda, s);
  float y = 1.0f;
  bool fixed = true;
  if (s2t > 0.0f) {
    const float l3F2 = lambda * lambda * lambda * F2;
    float products[6] = {1.0f, 0, 0, 0, 0, 0};
    float E, q;
    if (model == Ext_Isotropic) {
      Parameter e1 = phase_parameter(k, PS_Ext1, p);
      if (e1.value < 0.0f) e1.value = 1.0e-5f;  // the refined value itself is replaced
      E = 0.001f * l3F2 / s2t;
      q = 1.0f + e1.value * E;
    } else {
      const float fJ = (php(k, p).Jtyp == 0 || php(k, p).Jtyp == 2) ? 1.0e-6f : 0.001f;
      const float h1 = H[0], h2 = H[1], h3 = H[2];
      const float pr[6] = {h1 * h1, h2 * h2, h3 * h3, h1 * h2, h1 * h3, h2 * h3};
      std::copy(pr, pr + 6, products);
      E = fJ * l3F2 / (4.0f * s * s * s2t);
      float Q = 0.0f;
      for (int32_t j = 0; j < 6; ++j) Q += phase_parameter(k, PS_Ext1 + j, p).value * products[j];
      q = 1.0f + E * Q;
    }
    if (q > 0.0f && std::isfinite(q)) {
      fixed = false;
      y = 1.0f / std::sqrt(q);
      for (int32_t j = 0; j < used; ++j) {
        const Parameter e = phase_parameter(k, PS_Ext1 + j, p);
        d.add(e.number, e.multiplier, y < Small ? 0.0f : -0.5f * E * y * y * products[j]);
      }
    }
  }
  if (fixed) {
    extinction_warning(H);
    for (int32_t j = 0; j < used; ++j) {
      const Parameter e = phase_parameter(k, PS_Ext1 + j, p);
      d.add(e.number, e.multiplier, 0.0f);
    }
  }
  if (record) *record = y;
  return y;
}

// The Chebychev flux model: Phi = exp(-sum c_i T_i) over the leading non-zero coefficients.
float flux_chebychev(int32_t p, float lambda, Derivatives& d) {
  const PatternParameters g(p);
  int32_t N = 0;
  while (N < Max_Chebychev_Flux && std::fabs(g(Spectrum_Slot0 + N + 1).value) > Small) ++N;
  integrated().Laue_Cheb_Count = N;
  float T[Max_Chebychev_Flux];
  laue_chebychev_terms(p, lambda, N, Strided<float>(T));
  float sum = 0.0f;
  for (int32_t i = 1; i <= N; ++i) sum += g(Spectrum_Slot0 + i).value * T[i - 1];
  const float Phi = N == 0 ? 1.0f : std::exp(-sum);
  for (int32_t i = 1; i <= Max_Chebychev_Flux; ++i) {
    const Parameter c = g(Spectrum_Slot0 + i);
    d.add(c.number, c.multiplier, i <= N && Phi >= Small ? -T[i - 1] : 0.0f);
  }
  return Phi;
}

// The fixed histogram of the W_HISTOGRAM file (wavelengths in HIST_LAMBDA, fluxes in BK),
// interpolated; at or past its last point the last flux.
float flux_histogram(int32_t p, float lambda) {
  const int32_t npts = pat(p).HIST_NPTS;
  const fio::Array<float, 2>& L = setup().HIST_LAMBDA;
  const fio::Array<float, 2>& BK = arrays().BK;
  if (npts < 1 || !L.allocated() || p > L.ubound(2) || npts > L.ubound(1) || !BK.allocated() ||
      npts > BK.ubound(1) || p > BK.ubound(2))
    return 1.0f;
  const std::span<const float> w(&L(1, p), std::size_t(npts));
  const int32_t j = murv::locate_r(w, npts, lambda);
  if (j >= npts) return BK(npts, p);
  const float dx = L(j + 1, p) - L(j, p);
  if (dx == 0.0f) return BK(j, p);
  return BK(j, p) + (lambda - L(j, p)) * (BK(j + 1, p) - BK(j, p)) / dx;
}

// The refined table of m = Inc_Spect. points, interpolated by Incident_Spectrum_Interpolate;
// outside it Phi = 1 with a console line. d ln Phi goes to the two neighbouring points.
float flux_table(int32_t p, float lambda, Derivatives& d) {
  const Pattern_Controls& c = pat(p);
  const PatternParameters g(p);
  const int32_t m = laue_detail::spectrum_points(c);
  float Phi = 1.0f, w1 = 0.0f, w2 = 0.0f;
  int32_t k1 = 0, k2 = 0;
  bool ok = false;
  Incident_Spectrum_Interpolate(p, lambda, Phi, k1, w1, k2, w2, ok);
  int32_t j = 0;
  if (!ok) fio::console() << "  Error in Incident_Spectrum_Interpolate\n";
  else j = laue_detail::spectrum_table_point(c, lambda)->j;
  const bool small = !(Phi >= Small);
  for (int32_t i = 1; i <= m; ++i) {
    const Parameter ci = g(Spectrum_Slot0 + i);
    float v = 0.0f;
    if (!small && i == j) v = w1 / Phi;
    else if (!small && i == j + 1) v = w2 / Phi;
    d.add(ci.number, ci.multiplier, v);
  }
  return Phi;
}

// The detector efficiency: 1/cos beta, or 1 + sum e_i T_i / cos beta.
float efficiency(int32_t p, float lambda, float cos_beta, Derivatives& d) {
  const int32_t model = pat(p).Det_Eff;
  if (model == Eff_Cosine) return 1.0f / cos_beta;
  if (model != Eff_Chebychev) return 1.0f;
  const PatternParameters g(p);
  // sum e_i T_i, and the terms T_i themselves as its derivatives.
  float T[Efficiency_Terms];
  float sum = 0.0f;
  Laue_Chebychev_Sum(p, lambda, Efficiency_Terms, Strided<const float>(&params().Global_Values(1, p)), sum,
                     Strided<float>(T));
  const float eps = 1.0f + sum / cos_beta;
  for (int32_t i = 1; i <= Efficiency_Terms; ++i) {
    const Parameter e = g(i);
    d.add(e.number, e.multiplier, eps < Small ? 0.0f : (T[i - 1] / cos_beta) / eps);
  }
  return eps;
}

}  // namespace

void Laue_Corrections(int32_t p, int32_t r, int32_t k, const murv::Vec3f& H, float s, float lambda, float F2,
                      int32_t n) {
  Refinement_Arrays& A = arrays();
  const Pattern_Controls& c = pat(p);
  const Phase_Controls& f = ph(k);
  const bool corrected = c.Inc_Spect != 0 || c.Abs_Model != 0 || c.Det_Eff != 0;
  float L = corrected ? A.REFS(r, 3, p) : 1.0f;
  if (f.Minus_K_Added == "Y" && f.Eff_Moment && A.IHKL(r, p) != 0) L *= float(f.Nvk);
  const float cos_beta = std::cos(A.BETI(r, p) * Deg_To_Rad);
  if (std::fabs(H[0]) + std::fabs(H[1]) + std::fabs(H[2]) <= 1.0e-5f) {
    A.CORR(r, p) = L;
    return;
  }
  Integrated_State& st = integrated();
  const bool record = n >= 1 && st.COR_FLUX.allocated() && n <= st.COR_FLUX.ubound(1);
  Derivatives d;
  const float y = extinction(p, k, H, s, lambda, F2, record ? &st.COR_EXT(n) : nullptr, d);
  if (!corrected) {
    A.CORR(r, p) = L * y;
    d.write();
    return;
  }
  float Phi = 1.0f;
  if (c.Inc_Spect == Flux_Chebychev) Phi = flux_chebychev(p, lambda, d);
  else if (c.Inc_Spect == Flux_Histogram) Phi = flux_histogram(p, lambda);
  else if (c.Inc_Spect >= Flux_Table) Phi = flux_table(p, lambda, d);
  const float eps = efficiency(p, lambda, cos_beta, d);
  if (record) {
    st.COR_FLUX(n) = Phi;
    st.COR_EFF(n) = eps;
    for (int32_t i = 1; i <= 3; ++i) st.COR_HKL(i, n) = int32_t(std::lround(H[std::size_t(i - 1)]));
  }
  A.CORR(r, p) = L * y * Phi * eps;
  d.write();
}

}  // namespace kv
