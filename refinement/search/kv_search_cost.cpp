// The cost of a configuration in the global searches: the calculated value of each selected
// reflection of the phase by the kernels without derivatives (chosen by the phase's job), then
// an R factor or a reduced chi-square against the profile points of a profile-intensity file
// or against integrated intensities, with the optional scale refit and the live-plot arrays.
#include <cmath>
#include <cstdlib>

#include "refinement/control_file/kv_spr_file.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/integrated/kv_sxtal.h"
#include "refinement/search/kv_searches.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/state/kv_setup.h"

namespace kv {

namespace {

// The cost of a configuration that cannot be rated (a zero or negative denominator).
constexpr float unrated_cost = 9.9999e34f;

// One evaluation of a phase: its constants and the option letter, which a domain set with its
// option flag turns to T for the rest of the evaluation.
struct Evaluation {
  int32_t Ipat, Iph, Iat0, refl_high, refl_low;
  const Phase_Controls& phase;
  char option = 'N';

  KernelCall call(int32_t Iref, const HklReal3& h, float s2) const {
    return {Ipat, Iref, Iph, phase.Nsym, phase.Nat, Iat0, phase.Cen, h, s2};
  }

  float kernel(SfacKernel k, int32_t Iref, const HklReal3& h, float s2, SfacOptions o) const {
    if (k == nullptr) return 0.0f;
    float f2 = 0.0f;
    k(call(Iref, h, s2), f2, o);
    return f2;
  }

  // The magnetic value of reflection Iref: the helix kernel (M only) when Hel is 2, the
  // basis-function kernel when Isy is -2, else the moment kernel; summed over the domains of
  // the phase's domain set, or mixed by the chiral fraction.
  float magnetic(int32_t Iref, const HklReal3& h, float s2, bool m0) {
    const SearchServices& sv = search_services();
    SfacKernel k = sv.Sfac_Magnetic_Opt;
    bool cache = true;
    if (!m0 && phase.Hel == 2) {
      k = kernel_table().Sfac_Magnetic_Helix;
      cache = false;
    } else if (phase.Isy == -2) {
      k = sv.Sfac_Magnetic_Basis_Opt;
    }
    SfacOptions base;
    if (cache) base.First_Reflection = refl_high;
    const int32_t set = phase.Mag_Dom_Set;
    if (set >= 1 && set <= N_DOMAIN_SETS) {
      const Magnetic_Domain_Set& s = model().Domain_Sets(set);
      if (s.Twin_Dom) option = 'T';
      float m = 0.0f;
      for (int32_t i = 1; i <= std::min(s.Num_Dom, N_DOMAINS); ++i) {
        SfacOptions o = base;
        std::array<std::array<int32_t, 3>, 3> d{};
        for (int32_t r = 0; r < 3; ++r)
          for (int32_t c = 0; c < 3; ++c) d[std::size_t(r)][std::size_t(c)] = s.Dom_Matrix(r + 1, c + 1, i);
        o.D = d;
        if (s.Trans_Dom) o.t = std::array<float, 3>{s.Dom_Trans(1, i), s.Dom_Trans(2, i), s.Dom_Trans(3, i)};
        o.Option = option;
        m += kernel(k, Iref, h, s2, o) * s.Dom_Pop(1, i);
        if (!m0 && s.Chiral_Dom) {
          o.Chirality = true;
          m += kernel(k, Iref, h, s2, o) * s.Dom_Pop(2, i);
        }
      }
      return m;
    }
    if (!m0 && phase.CHIRAL_FLAG) {
      const float phi = params().Phase_Values(Iph, PS_Shift2, Ipat);
      const float plus = kernel(k, Iref, h, s2, base);
      SfacOptions o = base;
      o.Chirality = true;
      const float minus = kernel(k, Iref, h, s2, o);
      return (1.0f - phi) * plus + phi * minus;
    }
    return kernel(k, Iref, h, s2, base);
  }

  float nuclear(int32_t Iref, const HklReal3& h, float s2, bool modes) const {
    float f2 = 0.0f;
    if (modes) {
      Sfac_Modes_SA(call(Iref, h, s2), refl_high, f2);
    } else {
      Sfac_Nuclear_SA(call(Iref, h, s2), refl_high, f2);
    }
    return f2;
  }

  // The value of reflection Iref by the phase's job; magnetic parts also go to the store in
  // the background's tail.
  float value(int32_t Iref) {
    const Refinement_Arrays& ra = arrays();
    const int32_t code = ra.IREFS(Iref, Ipat);
    const std::array<int32_t, 3> hkl = irefs_hkl(code);
    HklReal3 h{float(hkl[0]), float(hkl[1]), float(hkl[2])};
    const int32_t kv = ra.IHKL(Iref, Ipat);
    if (kv != 0)
      for (int32_t c = 0; c < 3; ++c)
        h[std::size_t(c)] = h[std::size_t(c)] + params().Kvec_Values(Iph, std::abs(kv), c + 1);
    const float s = ra.REFS(Iref, 4, Ipat);
    const float s2 = s * s;
    switch (std::abs(phase.Jbt)) {
      case 0:
        return nuclear(Iref, h, s2, false);
      case 4:
        if (phase.Jbt != 4) break;
        return kernel(search_services().Sfac_Rigid_Body_SA, Iref, h, s2, {});
      case 1: {
        const float m = magnetic(Iref, h, s2, false);
        stored_magnetic_part(Iref, Ipat) = m;
        return m;
      }
      case 5: {
        SfacOptions o;
        o.Hkl_Int = hkl;
        const float m = kernel(kernel_table().Sfac_Magnetic_Job5, Iref, h, s2, o);
        stored_magnetic_part(Iref, Ipat) = m;
        return m;
      }
      case 6:
        return nuclear(Iref, h, s2, true);
      case 10: {
        if (php(Iph, Ipat).Itypdata == 2) return kernel(search_services().Aspherical_Sfac, Iref, h, s2, {});
        if (kv != 0) {
          const float m = magnetic(Iref, h, s2, false);
          stored_magnetic_part(Iref, Ipat) = m;
          return m;
        }
        const float n = nuclear(Iref, h, s2, false);
        if ((phase.MagMat > 0 && phase.Nvk == 0) || phase.MAG_SYMMETRY_FLAG == 1) {
          const float m0 = magnetic(Iref, h, s2, true);
          stored_magnetic_part(Iref, Ipat) = m0;
          return n + m0;
        }
        return n;
      }
      default:
        break;
    }
    // A job without a kernel here (a profile-matching job) has no calculated value.
    return 0.0f;
  }
};

// The weight denominators of the chi-square for scheme Iwg, with the record's coefficients.
float profile_variance(int32_t iwg, const WeightingRecord& w, float yobs, float ycal, float var, float mean_var) {
  switch (iwg) {
    case 1:
      return mean_var;
    case 2: {
      const float m = (yobs + 2.0f * ycal) / 3.0f;
      return var + 0.04f * (m * m);
    }
    case 3: {
      const float p = w.f * yobs + (1.0f - w.f) * ycal;
      return (w.a * p) * (w.a * p) + var + w.d + w.b * p;
    }
    default:
      return var;
  }
}

void profile_cost(Evaluation& ev, float& cost, bool plot) {
  SprState& sp = spr();
  Param_State& prm = params();
  const Run_Controls& run = runc();
  float& scale = prm.Phase_Values(ev.Iph, PS_Scale, ev.Ipat);
  const int32_t npoi = std::min<int32_t>(sp.Spr_Npoi, int32_t(sp.Spr_Points.size()));
  const Refinement_Arrays& ra = arrays();
  // The reflections of point j paired with its coefficients in reverse order.
  auto point_sum = [&](const Spr_Point& p) {
    float y = 0.0f;
    for (int32_t k = 0; k < p.n; ++k) y += p.contrib[std::size_t(p.n - k - 1)] * ra.FF(p.ref_first + k, ev.Ipat);
    return y;
  };
  if (run.Nscalef != 0) {
    float total = 0.0f;
    for (int32_t j = 0; j < npoi; ++j) total += scale * point_sum(sp.Spr_Points[std::size_t(j)]);
    // A zero calculated sum keeps the scale.
    if (total > 0.0f || total < 0.0f) scale = scale * sp.Spr_Sum_Yobs / total;
  }
  const WeightingRecord w = ra.WGHT.allocated() && ra.WGHT.extent(1) >= ev.Ipat ? ra.WGHT(ev.Ipat) : WeightingRecord{};
  const int32_t iwg = pat(ev.Ipat).Iwg;
  float sum = 0.0f;
  bool bad_weight = false;
  for (int32_t j = 0; j < npoi; ++j) {
    Spr_Point& p = sp.Spr_Points[std::size_t(j)];
    p.ycal = scale * point_sum(p);
    const float d = p.yobs - p.ycal;
    if (run.use_chi2) {
      const float v = profile_variance(iwg, w, p.yobs, p.ycal, p.sigma2, sp.Spr_Mean_Sigma2);
      if (!(v > 0.0f)) bad_weight = true;
      sum += d * d / v;
    } else {
      sum += std::abs(d);
    }
  }
  if (npoi == 0) {
    cost = 0.0f;
  } else if (run.use_chi2) {
    const int32_t dof = npoi - run.Nre;
    cost = dof > 0 && !bad_weight ? sum / float(dof) : unrated_cost;
  } else {
    cost = sp.Spr_Sum_Yobs > 0.0f ? 100.0f * sum / sp.Spr_Sum_Yobs : unrated_cost;
  }
  if (plot) {
    Refinement_Arrays& rw = arrays();
    for (int32_t j = 1; j <= npoi; ++j) {
      const Spr_Point& p = sp.Spr_Points[std::size_t(j - 1)];
      rw.Y(j, ev.Ipat) = p.yobs;
      rw.YC(j, ev.Ipat) = p.ycal;
      rw.TXV(j, ev.Ipat) = p.x;
    }
    data().NPTS(ev.Ipat) = npoi;
  }
}

void reflection_cost(Evaluation& ev, float observed_total, float& cost, bool plot) {
  Refinement_Arrays& ra = arrays();
  Param_State& prm = params();
  const Run_Controls& run = runc();
  const int32_t t = ev.Ipat, h = ev.Iph;
  auto contribution = [&](int32_t o) {
    const int32_t slot = Scale_Slot(std::abs(ra.ICOD(o, t)));
    const float s = slot > 0 ? prm.Phase_Values(h, slot, t) : 0.0f;
    return s * ra.CORR(o, t) * ra.FF(o, t);
  };
  if (run.Nscalef != 0) {
    float total = 0.0f;
    for (int32_t o = ev.refl_high; o >= ev.refl_low; --o)
      if (ra.ICOD(o, t) != 0) total += contribution(o);
    // A zero calculated sum keeps the scales.
    if (total > 0.0f || total < 0.0f) {
      const float r = observed_total / total;
      for (int32_t sel = 1; sel <= 24; ++sel) {
        float& s = prm.Phase_Values(h, Scale_Slot(sel), t);
        s = s * r;
      }
    }
  }
  const WeightingRecord w = ra.WGHT.allocated() && ra.WGHT.extent(1) >= t ? ra.WGHT(t) : WeightingRecord{};
  const int32_t iwg = pat(t).Iwg;
  float sum = 0.0f, fcalc = 0.0f;
  int32_t groups = 0;
  bool bad_weight = false;
  for (int32_t o = ev.refl_high; o >= ev.refl_low; --o) {
    if (ra.ICOD(o, t) == 0) continue;
    fcalc += contribution(o);
    const float fobs = ra.FOBS(o, t);
    if (!(fobs >= 0.0f)) continue;
    ++groups;
    const float d = fobs - fcalc;
    if (run.use_chi2) {
      const float sig = ra.SIGM(o, t);
      const float s = ra.REFS(o, 4, t);
      float v = sig * sig, q = 1.0f;
      if (iwg == 1) {
        v = MeanVariance(h, t);
      } else if (iwg == 2) {
        const float m = (fobs + 2.0f * fcalc) / 3.0f;
        v = sig * sig + 0.04f * (m * m);
      } else if (iwg == 3) {
        const float p = w.f * fobs + (1.0f - w.f) * fcalc;
        v = w.e * s + w.d + (w.a * p) * (w.a * p) + w.b * p + sig * sig;
        if (w.c > 1e-4f) {
          q = std::exp(w.c * (s * s));
        } else if (w.c < -1e-4f) {
          q = 1.0f - std::exp(w.c * (s * s));
        }
      }
      if (!(v > 0.0f)) bad_weight = true;
      sum += q * (d * d) / v;
    } else {
      sum += std::abs(d);
    }
    if (plot) {
      ra.Y(groups, t) = fobs;
      ra.YC(groups, t) = fcalc;
      ra.TXV(groups, t) = ra.REFS(o, 4, t);
    }
    fcalc = 0.0f;
  }
  if (groups == 0) {
    cost = 0.0f;
  } else if (run.use_chi2) {
    const int32_t dof = Nobserv(h, t) - setup().NPAR_PHASE(h);
    cost = dof > 0 && !bad_weight ? sum / float(dof) : unrated_cost;
  } else {
    cost = observed_total > 0.0f ? 100.0f * sum / observed_total : unrated_cost;
  }
  if (plot) data().NPTS(t) = groups;
}

}  // namespace

int32_t Scale_Slot(int32_t selector) {
  return selector >= 1 && selector <= 24 ? SCALE_SLOT[std::size_t(selector)] : 0;
}

void Anneal_Cost(int32_t Ipat, int32_t Iph, int32_t Iat0, int32_t refl_high, int32_t refl_low, float observed_total,
                 float& cost, std::optional<std::string_view> plot) {
  // Each evaluation starts from the current parameters: both prepared marks are cleared.
  sfac().Mode_Pos_Ready(Iph) = 0;
  Mag_Setup_Done(Iph) = 0;
  Evaluation ev{Ipat, Iph, Iat0, refl_high, refl_low, ph(Iph)};
  Refinement_Arrays& ra = arrays();
  for (int32_t o = refl_high; o >= refl_low; --o) ra.FF(o, Ipat) = ev.value(o);
  const int32_t ipr = pat(Ipat).Ipr;
  if (ipr == -1 || ipr == -2) {
    profile_cost(ev, cost, plot.has_value());
  } else {
    reflection_cost(ev, observed_total, cost, plot.has_value());
  }
}

}  // namespace kv
