// The structure-factor dispatch of integrated reflections: the kernel of a phase's job, the
// sum over magnetic domains (and their chirality domains) weighted by the populations, the
// chiral mixing of the two chiralities, the population and chiral-fraction derivatives, the
// magnetic part kept at the tail of BK and the domain lines of _mdom.hkl in the first cycle.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "refinement/integrated/kv_sxtal.h"
#include "refinement/integrated/kv_sxtal_detail.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/kernels/kv_search_kernels.h"  // value-only kernels and their cache
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_search.h"
#include "runtime/format.h"

namespace kv {

namespace {

constexpr int32_t Unit_Mdom = 30;
constexpr int32_t Hkl_Domain_File = 10;

// One reflection's call context: the kernels' arguments and the integer indices.
struct Call {
  KernelCall kc;
  std::array<int32_t, 3> hkl_int;
};

[[noreturn]] void no_kernel(int32_t iph, int32_t jbt) {
  sxtal_detail::stop_with_line(fio::line("(a,i2,a,i4,a)", " => Phase #", iph,
                                         ": no structure factor of integrated data for phase job ", jbt,
                                         " in this program"));
}

// The kernel calls of one reflection. A call with weight w adds w times the kernel's
// derivatives to DERIV (the chain rule of a weighted sum); a single call of weight 1 lets the
// kernel add to DERIV directly.
class KernelCalls {
 public:
  // base: the options every call starts from; values_only: the kernels form no derivatives.
  KernelCalls(const Call& c, const SfacOptions& base = {}, bool values_only = false)
      : c_(c), npar_(values_only ? 0 : codes().Refined_Count), base_options_(base), values_only_(values_only) {}
  const SfacOptions& base() const { return base_options_; }
  bool values_only() const { return values_only_; }

  float direct(SfacKernel k) const { return direct(k, base_options_); }
  float direct(SfacKernel k, const SfacOptions& o) const {
    if (!k) no_kernel(c_.kc.phase, ph(c_.kc.phase).Jbt);
    float v = 0.0f;
    k(c_.kc, v, o);
    return v;
  }
  float weighted(SfacKernel k, const SfacOptions& o, float w) {
    if (npar_ <= 0) return direct(k, o);
    float* d = &arrays().DERIV(1);
    if (!mixing_) {
      base_.assign(d, d + npar_);
      acc_.assign(std::size_t(npar_), 0.0f);
      mixing_ = true;
    }
    std::fill(d, d + npar_, 0.0f);
    const float v = direct(k, o);
    for (int32_t j = 0; j < npar_; ++j) acc_[std::size_t(j)] += w * d[j];
    return v;
  }
  // DERIV = what it held before the weighted calls + their weighted derivatives.
  void finish() {
    if (!mixing_) return;
    float* d = &arrays().DERIV(1);
    for (int32_t j = 0; j < npar_; ++j) d[j] = base_[std::size_t(j)] + acc_[std::size_t(j)];
    mixing_ = false;
  }
  void add(int32_t number, float value) const {
    if (number >= 1 && number <= npar_) arrays().DERIV(number) += value;
  }

 private:
  const Call& c_;
  int32_t npar_;
  SfacOptions base_options_;
  bool values_only_;
  bool mixing_ = false;
  std::vector<float> base_, acc_;
};

// Values of the domains (1) and chirality domains (2) of the current reflection.
struct DomainValues {
  std::array<std::array<float, 24>, 2> v{};
  int32_t n = 0;  // domains summed
  bool chiral = false;
};

const Magnetic_Domain_Set* domain_set(int32_t iph) {
  const int32_t s = ph(iph).Mag_Dom_Set;
  return s >= 1 && s <= N_DOMAIN_SETS ? &model().Domain_Sets(s) : nullptr;
}

SfacOptions domain_options(const SfacOptions& base, const Magnetic_Domain_Set& s, int32_t i, bool translation) {
  SfacOptions o = base;
  std::array<std::array<int32_t, 3>, 3> D{};
  for (int32_t r = 1; r <= 3; ++r)
    for (int32_t c = 1; c <= 3; ++c) D[std::size_t(r - 1)][std::size_t(c - 1)] = s.Dom_Matrix(r, c, i);
  o.D = D;
  if (translation && s.Trans_Dom) o.t = std::array<float, 3>{s.Dom_Trans(1, i), s.Dom_Trans(2, i), s.Dom_Trans(3, i)};
  o.Option = s.Twin_Dom ? 'T' : 'N';
  return o;
}

// M = sum of the domains' values times their populations (chirality domains when asked),
// with the population derivatives against the dependent last population.
float domain_sum(KernelCalls& k, SfacKernel kernel, const Magnetic_Domain_Set& s, bool with_chirality,
                 DomainValues& dv) {
  // The refinement passes the translations to the moment-component kernel only; the
  // simulation to whichever kernel it uses.
  const bool translation = k.values_only() || kernel == kernel_table().Sfac_Magnetic;
  dv.n = std::clamp(s.Num_Dom, 0, N_DOMAINS);
  dv.chiral = with_chirality && s.Chiral_Dom;
  float M = 0.0f;
  for (int32_t i = 1; i <= dv.n; ++i) {
    SfacOptions o = domain_options(k.base(), s, i, translation);
    float& v1 = dv.v[0][std::size_t(i - 1)];
    v1 = k.weighted(kernel, o, s.Dom_Pop(1, i));
    M += v1 * s.Dom_Pop(1, i);
    if (dv.chiral) {
      o.Chirality = true;
      float& v2 = dv.v[1][std::size_t(i - 1)];
      v2 = k.weighted(kernel, o, s.Dom_Pop(2, i));
      M += v2 * s.Dom_Pop(2, i);
    }
  }
  k.finish();
  if (dv.n < 1) return M;
  if (dv.chiral) {
    const float R = dv.v[1][std::size_t(dv.n - 1)];
    for (int32_t i = 1; i <= dv.n; ++i)
      for (int32_t j = 1; j <= 2; ++j)
        k.add(s.Dom_Par(j, i), s.Dom_Code(j, i) * (dv.v[std::size_t(j - 1)][std::size_t(i - 1)] - R));
  } else {
    const float R = dv.v[0][std::size_t(dv.n - 1)];
    for (int32_t i = 1; i < dv.n; ++i) k.add(s.Dom_Par(1, i), s.Dom_Code(1, i) * (dv.v[0][std::size_t(i - 1)] - R));
  }
  return M;
}

// eta V2 + (1 - eta) V1 with the chiral-fraction derivative V2 - V1.
float chiral_mix(KernelCalls& k, SfacKernel kernel, const Call& c) {
  const sxtal_detail::SlotParameter eta = sxtal_detail::phase_slot_parameter(c.kc.phase, PS_Chir_Frac, c.kc.pattern);
  const float V1 = k.weighted(kernel, k.base(), 1.0f - eta.value);
  SfacOptions o = k.base();
  o.Chirality = true;
  const float V2 = k.weighted(kernel, o, eta.value);
  k.finish();
  k.add(eta.number, eta.mult * (V2 - V1));
  return eta.value * V2 + (1.0f - eta.value) * V1;
}

SfacKernel magnetic_family(const Phase_Controls& f) {
  const KernelTable& t = kernel_table();
  if (f.Hel == 2) return t.Sfac_Magnetic_Helix;
  if (f.Isy == -2) return t.Sfac_Magnetic_Basis;
  return t.Sfac_Magnetic;
}

// The magnetic value of the family with domains, or chiral mixing, or one call.
float magnetic_value(KernelCalls& k, SfacKernel kernel, const Call& c, DomainValues& dv, bool chirality) {
  if (!kernel) no_kernel(c.kc.phase, ph(c.kc.phase).Jbt);
  if (const Magnetic_Domain_Set* s = domain_set(c.kc.phase)) return domain_sum(k, kernel, *s, chirality, dv);
  if (chirality && ph(c.kc.phase).CHIRAL_FLAG) return chiral_mix(k, kernel, c);
  return k.direct(kernel);
}

void domain_line(const Call& c, float M, const DomainValues& dv) {
  fio::Unit* u = run_unit(Unit_Mdom);
  if (!u) return;
  fio::OutItems items;
  for (float h : c.kc.hkl) fio::add_item(items, h);
  fio::add_item(items, M);
  for (int32_t i = 0; i < dv.n; ++i) fio::add_item(items, dv.v[0][std::size_t(i)]);
  if (dv.chiral)
    for (int32_t i = 0; i < dv.n; ++i) fio::add_item(items, dv.v[1][std::size_t(i)]);
  fio::write_items(u->out(), fio::format("(3f7.2,48f10.4)"), items);
}

}  // namespace

void Sfac_Dispatch_Sxtal(const KernelCall& call, const std::array<int32_t, 3>& hkl_int, float& value) {
  const int32_t ipatt = call.pattern, iref = call.row, iph = call.phase;
  const Call c{call, hkl_int};
  const Phase_Controls& f = ph(iph);
  const KernelTable& t = kernel_table();
  const Refinement_Arrays& a = arrays();
  KernelCalls k(c);
  DomainValues dv;
  float M = 0.0f;
  switch (f.Jbt) {
    case 0: value = k.direct(t.Sfac_Nuclear); break;
    case 4: value = k.direct(t.Sfac_Rigid_Body); break;
    case 1: case -1:
      M = magnetic_value(k, magnetic_family(f), c, dv, true);
      stored_magnetic_part(iref, ipatt) = M;
      value = M;
      break;
    case 5: case -5: {
      SfacOptions o;
      o.Hkl_Int = hkl_int;
      M = value = k.direct(t.Sfac_Magnetic_Job5, o);
      stored_magnetic_part(iref, ipatt) = M;
      break;
    }
    case 6: case -6: value = k.direct(t.Sfac_Job6); break;
    case 10: case -10:
      if (php(iph, ipatt).Itypdata == 2) {
        value = k.direct(search_services().Aspherical_Sfac);
      } else if (a.IHKL(iref, ipatt) != 0) {
        M = magnetic_value(k, magnetic_family(f), c, dv, true);
        stored_magnetic_part(iref, ipatt) = M;
        value = M;
      } else {
        const float N = (a.ICOD(iref, ipatt) > 0 || a.IWW(iref, ipatt) > 0) ? k.direct(t.Sfac_Nuclear) : 0.0f;
        value = N;
        if ((f.MagMat >= 1 && f.Nvk == 0) || f.MAG_SYMMETRY_FLAG == 1) {
          // The fundamental reflections: domains without chirality, no chiral mixing.
          M = magnetic_value(k, f.Isy == -2 ? t.Sfac_Magnetic_Basis : t.Sfac_Magnetic, c, dv, false);
          stored_magnetic_part(iref, ipatt) = M;
          value = N + M;
        }
      }
      break;
    case 15: case -15: {
      const int32_t kn = std::clamp(a.IHKL(iref, ipatt), 0, N_EQ);
      const float N = (kn == 0 || f.Dvek_Used(kn) == 1) ? k.direct(t.Sfac_Job15) : 0.0f;
      value = N;
      if (f.Vek_Used(kn) == 1 && f.MagMat >= 1) {
        const SfacKernel m = t.Sfac_Magnetic;
        if (!m) no_kernel(iph, f.Jbt);
        M = f.CHIRAL_FLAG ? chiral_mix(k, m, c) : k.direct(m);
        stored_magnetic_part(iref, ipatt) = M;
        value = N + M;
      }
      break;
    }
    default: no_kernel(iph, f.Jbt);
  }
  if (domain_set(iph) && pat(ipatt).Hkl == Hkl_Domain_File && cycle().Icyc == 1) domain_line(c, M, dv);
}

}  // namespace kv

// ---- the simulation of single-crystal intensities ------------------------------------------

namespace kv {

namespace {

using namespace sxtal_detail;

// The value of row X of phase iph from the value-only kernels of the searches.
float simulated_value(const Call& c, int32_t refl_high, DomainValues& dv, float& M) {
  const Phase_Controls& f = ph(c.kc.phase);
  const SearchServices& ss = search_services();
  const KernelTable& t = kernel_table();
  SfacOptions base;
  base.First_Reflection = refl_high;
  KernelCalls k(c, base, true);
  auto nuclear = [&] {
    float v = 0.0f;
    Sfac_Nuclear_SA(c.kc, refl_high, v);
    return v;
  };
  auto family = [&](const Phase_Controls& g) {
    if (g.Hel == 2) return t.Sfac_Magnetic_Helix;
    return g.Isy == -2 ? ss.Sfac_Magnetic_Basis_Opt : ss.Sfac_Magnetic_Opt;
  };
  M = 0.0f;
  switch (f.Jbt) {
    case 0: return nuclear();
    case 4: return k.direct(ss.Sfac_Rigid_Body_SA);
    case 1: case -1:
      M = magnetic_value(k, family(f), c, dv, true);
      stored_magnetic_part(c.kc.row, c.kc.pattern) = M;
      return M;
    case 5: case -5: {
      SfacOptions o = base;
      o.Hkl_Int = c.hkl_int;
      M = k.direct(t.Sfac_Magnetic_Job5, o);
      stored_magnetic_part(c.kc.row, c.kc.pattern) = M;
      return M;
    }
    case 6: case -6: {
      float v = 0.0f;
      Sfac_Modes_SA(c.kc, refl_high, v);
      return v;
    }
    case 10: case -10: {
      if (php(c.kc.phase, c.kc.pattern).Itypdata == 2) return k.direct(ss.Aspherical_Sfac);
      if (arrays().IHKL(c.kc.row, c.kc.pattern) != 0) {
        M = magnetic_value(k, family(f), c, dv, true);
        stored_magnetic_part(c.kc.row, c.kc.pattern) = M;
        return M;
      }
      const float N = nuclear();
      if (f.MagMat < 1 || f.Nvk != 0) return N;
      M = magnetic_value(k, f.Isy == -2 ? ss.Sfac_Magnetic_Basis_Opt : ss.Sfac_Magnetic_Opt, c, dv, false);
      stored_magnetic_part(c.kc.row, c.kc.pattern) = M;
      return N + M;
    }
    default: no_kernel(c.kc.phase, f.Jbt);
  }
}

}  // namespace

void Simulate_Sxtal_Intensities(int32_t ipatt) {
  Refinement_Arrays& a = arrays();
  const int32_t S = integrated_rows(ipatt);
  int32_t companions = 0;
  for (int32_t p = 1; p <= std::min(runc().Nph, NPHT); ++p) {
    if (!integrated_phase(ipatt, p)) continue;
    const Phase_Controls& f = ph(p);
    const Phase_Pattern_Controls& pp = php(p, ipatt);
    const Block b = PhaseBlock(ipatt, p);
    const int32_t iat0 = atom_list_offset(p);
    // The reciprocal metric tensor of the coefficients Cell_A .. Cell_F.
    const fio::Array<float, 3>& pv = params().Phase_Values;
    fio::Mat3f G;
    G(1, 1) = pv(p, PS_Cell_A, ipatt), G(2, 2) = pv(p, PS_Cell_B, ipatt), G(3, 3) = pv(p, PS_Cell_C, ipatt);
    G(2, 3) = G(3, 2) = 0.5f * pv(p, PS_Cell_D, ipatt);
    G(1, 3) = G(3, 1) = 0.5f * pv(p, PS_Cell_E, ipatt);
    G(1, 2) = G(2, 1) = 0.5f * pv(p, PS_Cell_F, ipatt);
    Check_Natm_Nref(ipatt, p, iat0, b.last, b.first, G);
    float lambda = pp.Lambda;
    const bool half = half_lambda_active(ipatt, p);
    for (int32_t X = b.last; X >= b.first; --X) {
      const RowIndices ix = indices_of_row(ipatt, p, X);
      const Call c{{ipatt, X, p, f.Nsym, f.Nat, iat0, f.Cen, ix.hkl, ix.s2}, ix.hkl_int};
      DomainValues dv;
      float M = 0.0f;
      a.FF(X, ipatt) = simulated_value(c, b.last, dv, M);
      if (std::abs(f.Jbt) == 10 && pp.Itypdata == 2) {
        a.CORR(X, ipatt) = 1.0f;
      } else {
        if (pp.Jtyp == -1) lambda = a.REFS(X, 5, ipatt);
        Extinction_Correction(ipatt, X, p, ix.hkl, ix.s2, lambda);
      }
      if (domain_set(p) && pat(ipatt).Hkl == Hkl_Domain_File && cycle().Icyc == 1) domain_line(c, M, dv);
      // The companion, where the statistics look for it.
      if (half && a.IWW(X, ipatt) != 0) {
        const int32_t Y = companion_slot(ipatt, S, ++companions);
        const std::array<int32_t, 3> h2{2 * ix.hkl_int[0], 2 * ix.hkl_int[1], 2 * ix.hkl_int[2]};
        const HklReal3 hkl2{2.0f * ix.hkl[0], 2.0f * ix.hkl[1], 2.0f * ix.hkl[2]};
        const float s2 = reflection_stl2(ipatt, p, hkl2);
        float v = 0.0f;
        Sfac_Dispatch_Sxtal({ipatt, X, p, f.Nsym, f.Nat, iat0, f.Cen, hkl2, s2}, h2, v);
        a.FF(Y, ipatt) = v;
        Extinction_Correction(ipatt, Y, p, hkl2, s2, lambda / 2.0f);
      }
    }
  }
  if (run().Extinction_Warning_Set) Write_Message_Line(run().Extinction_Warning.trimmed());
}

}  // namespace kv
