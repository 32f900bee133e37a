// The calculated intensities of integrated data with their normal equations, and the
// flipping-ratio simulation that shares their walk: per phase, from the highest row of its
// block down, FF by the dispatch, CORR by the extinction correction, the scale of the
// reflection's group (or Scale1 times its domain fraction), the half-wavelength companion,
// the observations formed by groups of negative lines, and the weighted observation added to
// VX and RJAC.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "refinement/cycle/kv_cycles.h"
#include "refinement/integrated/kv_integrated_output.h"
#include "refinement/integrated/kv_sxtal.h"
#include "refinement/integrated/kv_sxtal_detail.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"

namespace kv {

namespace {

using namespace sxtal_detail;

enum class WalkKind { Lsq, Lsq_Dom, Flipping_Simulation };

// The scale of a reflection's group and where its derivatives go.
class PhaseScale {
 public:
  PhaseScale(int32_t ipatt, int32_t iph, bool domain_variant)
      : ipatt_(ipatt), iph_(iph), domains_(domain_variant && ph(iph).N_Domains >= 1) {
    if (domains_) {
      fr_ = domain_fractions_of(ipatt, iph);
      scale1_ = phase_slot_parameter(iph, PS_Scale, ipatt);
    }
  }
  float t(int32_t code) const {
    const int32_t d = std::abs(code);
    if (!domains_) return params().Phase_Values(iph_, SCALE_SLOT[std::size_t(std::min(d, 24))], ipatt_);
    return scale1_.value * (d >= 1 && d <= 24 ? fr_.f[std::size_t(d)].value : 0.0f);
  }
  // The derivatives of t v for the group of code (DERIV already holds t times those of v).
  void derivatives(int32_t code, float v, int32_t npar) const {
    Refinement_Arrays& a = arrays();
    auto put = [&](int32_t n, float value, bool add) {
      if (n < 1 || n > npar) return;
      a.DERIV(n) = add ? a.DERIV(n) + value : value;
    };
    const int32_t d = std::min(std::abs(code), 24);
    if (!domains_) {
      const SlotParameter q = phase_slot_parameter(iph_, SCALE_SLOT[std::size_t(d)], ipatt_);
      put(q.number, q.mult * v, false);
      return;
    }
    const float frac = d >= 1 ? fr_.f[std::size_t(d)].value : 0.0f;
    put(scale1_.number, scale1_.mult * (frac * v), false);
    if (d == fr_.N) {
      for (int32_t i = 1; i < fr_.N; ++i)
        put(fr_.f[std::size_t(i)].number, -(fr_.f[std::size_t(i)].mult * (scale1_.value * v)), true);
    } else if (d >= 1) {
      put(fr_.f[std::size_t(d)].number, fr_.f[std::size_t(d)].mult * (scale1_.value * v), true);
    }
  }

 private:
  int32_t ipatt_, iph_;
  bool domains_;
  DomainFractions fr_;
  SlotParameter scale1_;
};

// The variance of an observation by the pattern's scheme, and the numerator factor w.
float lsq_variance(int32_t ipatt, int32_t iph, int32_t X, float F, float sig, float calc, float& w) {
  const Refinement_Arrays& a = arrays();
  w = 1.0f;
  float V = sig * sig;
  switch (pat(ipatt).Iwg) {
    case 1: V = MeanVariance(iph, ipatt); break;
    case 2: {
      const float m = (2.0f * calc + F) / 3.0f;
      V = sig * sig + 0.01f * (m * m);
      break;
    }
    case 3: {
      const WeightingRecord c = a.WGHT(ipatt);
      const float s = a.REFS(X, 4, ipatt);
      if (c.c < -1.0e-4f) w = 1.0f - std::exp(c.c * (s * s));
      else if (c.c > 1.0e-4f) w = std::exp(c.c * (s * s));
      const float P = c.f * F + (1.0f - c.f) * calc;
      V = sig * sig + (c.a * P) * (c.a * P) + c.b * P + c.d + c.e * s;
      break;
    }
    default: break;
  }
  // The previous Chi2 rescales the variances only when it was computed (0 before the first
  // statistics, which would turn every variance to 1e-10).
  if (php(iph, ipatt).Rmuc > 0.9f && Chi2_Intens(iph, ipatt) > 0.1f) V = V * Chi2_Intens(iph, ipatt);
  return std::max(V, 1.0e-10f);
}

class PhaseWalk {
 public:
  PhaseWalk(int32_t ipatt, int32_t iph, int32_t npar, WalkKind kind)
      : ipatt_(ipatt), iph_(iph), npar_(std::max(npar, 0)), kind_(kind), f_(ph(iph)), pp_(php(iph, ipatt)),
        scale_(ipatt, iph, kind == WalkKind::Lsq_Dom), derivs_(kind != WalkKind::Flipping_Simulation && npar_ > 0),
        acc_(std::size_t(npar_), 0.0f) {}

  // Walks the block; companions continue the pattern's counter c.
  void run(int32_t S, int32_t& c) {
    const Block b = PhaseBlock(ipatt_, iph_);
    lambda_ = pp_.Lambda;
    half_ = half_lambda_active(ipatt_, iph_);
    const SlotParameter hl = phase_slot_parameter(iph_, PS_Half_Lambda, ipatt_);
    for (int32_t X = b.last; X >= b.first; --X) reflection(X, S, c, hl);
  }
  float observed_sum = 0.0f, calculated_sum = 0.0f;

 private:
  void clear_deriv() {
    if (npar_ > 0) std::fill_n(&arrays().DERIV(1), npar_, 0.0f);
  }
  void add_acc(float factor) {
    if (!derivs_) return;
    const float* d = &arrays().DERIV(1);
    for (int32_t j = 0; j < npar_; ++j) acc_[std::size_t(j)] += d[j] * factor;
  }
  void scale_deriv(float t) {
    if (!derivs_) return;
    float* d = &arrays().DERIV(1);
    for (int32_t j = 0; j < npar_; ++j) d[j] = d[j] * t;
  }

  void reflection(int32_t X, int32_t S, int32_t& c, const SlotParameter& hl) {
    Refinement_Arrays& a = arrays();
    const RowIndices ix = indices_of_row(ipatt_, iph_, X);
    clear_deriv();
    const int32_t code = a.ICOD(X, ipatt_);
    bool flipping = false;
    float t = 0.0f;
    if (code == 0) {
      a.FF(X, ipatt_) = 0.0f;
      a.CORR(X, ipatt_) = 1.0f;
      if (half_) t = scale_.t(a.IWW(X, ipatt_));
    } else {
      float v = 0.0f;
      Sfac_Dispatch_Sxtal({ipatt_, X, iph_, f_.Nsym, f_.Nat, atom_list_offset(iph_), f_.Cen, ix.hkl, ix.s2}, ix.hkl_int, v);
      a.FF(X, ipatt_) = v;
      flipping = std::abs(f_.Jbt) == 10 && pp_.Itypdata == 2;
      if (flipping) {
        a.CORR(X, ipatt_) = 1.0f;
        t = 1.0f;
        if (runc().Cry == 4 && kind_ == WalkKind::Flipping_Simulation) a.FOBS(X, ipatt_) = v;
      } else {
        t = scale_.t(code);
        if (pp_.Jtyp == -1) lambda_ = a.REFS(X, 5, ipatt_);
        Extinction_Correction(ipatt_, X, iph_, ix.hkl, ix.s2, lambda_);
        if (derivs_) {
          scale_deriv(t);
          scale_.derivatives(code, a.FF(X, ipatt_), npar_);
        }
      }
      add_acc(a.CORR(X, ipatt_));
    }
    float P = 0.0f;
    if (half_ && a.IWW(X, ipatt_) != 0) P = companion(X, S, ++c, ix, t, flipping, hl);
    sigma_ += t * (P + a.FF(X, ipatt_) * a.CORR(X, ipatt_));
    observation(X);
  }

  // The half-wavelength companion of row X at its slot: its FF, CORR, derivatives and term.
  float companion(int32_t X, int32_t S, int32_t c, const RowIndices& ix, float t, bool flipping,
                  const SlotParameter& hl) {
    Refinement_Arrays& a = arrays();
    const int32_t Y = companion_slot(ipatt_, S, c);
    const std::array<int32_t, 3> h2{2 * ix.hkl_int[0], 2 * ix.hkl_int[1], 2 * ix.hkl_int[2]};
    const HklReal3 hkl2{2.0f * ix.hkl[0], 2.0f * ix.hkl[1], 2.0f * ix.hkl[2]};
    const float s2 = reflection_stl2(ipatt_, iph_, hkl2);
    clear_deriv();
    float v = 0.0f;
    Sfac_Dispatch_Sxtal({ipatt_, X, iph_, f_.Nsym, f_.Nat, atom_list_offset(iph_), f_.Cen, hkl2, s2}, h2, v);
    a.FF(Y, ipatt_) = v;
    Extinction_Correction(ipatt_, Y, iph_, hkl2, s2, lambda_ / 2.0f);
    const float corr = a.CORR(Y, ipatt_), f = hl.value;
    if (derivs_) {
      scale_deriv(t);
      // A flipping ratio has no scale.
      if (!flipping) scale_.derivatives(a.ICOD(X, ipatt_) != 0 ? a.ICOD(X, ipatt_) : a.IWW(X, ipatt_), v, npar_);
      add_acc(corr * f);
      if (hl.number >= 1 && hl.number <= npar_) acc_[std::size_t(hl.number - 1)] += hl.mult * (v * t * corr);
    }
    return f * v * corr;
  }

  // Closes the observation of row X, or carries its values into the next row. A line of
  // code 0 (excluded) closes its group without being an observation, as in the statistics.
  void observation(int32_t X) {
    const Refinement_Arrays& a = arrays();
    const float F = a.FOBS(X, ipatt_), sig = a.SIGM(X, ipatt_);
    if (F >= pp_.Rmub * sig && a.ICOD(X, ipatt_) != 0) {
      if (kind_ == WalkKind::Flipping_Simulation) {
        observed_sum += F;
        calculated_sum += sigma_;
      } else {
        use(X, F, sig);
      }
    } else if (F < 0.0f && F < pp_.Rmub * sig && pp_.iPow != 0) {
      return;  // a member of a group of overlapping reflections: carried into the next row
    }
    sigma_ = 0.0f;
    if (derivs_) std::fill(acc_.begin(), acc_.end(), 0.0f);
  }

  void use(int32_t X, float F, float sig) {
    float w = 1.0f;
    const float V = lsq_variance(ipatt_, iph_, X, F, sig, sigma_, w);
    if (npar_ < 1) return;
    const float g = w * pp_.Rmua * pat(ipatt_).W_PAT / V;
    accumulate_observation(npar_, acc_.data(), g, 1.0f, F - sigma_);
  }

  int32_t ipatt_, iph_, npar_;
  WalkKind kind_;
  const Phase_Controls& f_;
  const Phase_Pattern_Controls& pp_;
  PhaseScale scale_;
  bool derivs_;
  std::vector<float> acc_;
  float sigma_ = 0.0f, lambda_ = 0.0f;
  bool half_ = false;
};

void extinction_message() {
  if (run().Extinction_Warning_Set) Write_Message_Line(run().Extinction_Warning.trimmed());
}

void walk_pattern(int32_t ipatt, int32_t npar, WalkKind kind, std::array<float, 16>* ratio) {
  const int32_t S = integrated_rows(ipatt);
  int32_t c = 0;
  for (int32_t p = 1; p <= std::min(runc().Nph, NPHT); ++p) {
    if (!integrated_phase(ipatt, p)) continue;
    PhaseWalk w(ipatt, p, npar, kind);
    w.run(S, c);
    if (ratio) (*ratio)[std::size_t(p - 1)] = w.calculated_sum > 0.0f ? w.observed_sum / w.calculated_sum : 0.0f;
  }
  extinction_message();
}

}  // namespace

void Sxtal_Intensities_Lsq(int32_t ipatt, int32_t NPAR) { walk_pattern(ipatt, NPAR, WalkKind::Lsq, nullptr); }

void Sxtal_Intensities_Lsq_Dom(int32_t ipatt, int32_t NPAR) {
  walk_pattern(ipatt, NPAR, WalkKind::Lsq_Dom, nullptr);
}

void Simulate_Flipping_Ratios(int32_t ipatt, std::array<float, 16>& ratio) {
  ratio.fill(0.0f);
  walk_pattern(ipatt, codes().Refined_Count, WalkKind::Flipping_Simulation, &ratio);
}

}  // namespace kv

// ---- the cycle driver's links ------------------------------------------------------------------

namespace kv {

}  // namespace kv
