// F2 of one reflection for the Laue intensity routines: the kernel that the phase's job
// chooses, summed over the magnetic domains of the phase's domain set (or mixed by its chiral
// fraction), the derivatives of the populations and of the chiral fraction, and the magnetic
// part that the statistics list.
//
// The kernels add the derivatives of the F2 of their own call to DERIV. A value that is a sum
// w_1 F_1 + w_2 F_2 + ... of several calls needs sum w_j dF_j, so every weighted call is made
// on a cleared DERIV and its derivatives are added back times its weight.
#include <algorithm>
#include <cmath>
#include <vector>

#include "refinement/integrated/kv_laue.h"
#include "refinement/integrated/kv_sxtal.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/run/kv_listing_line.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "runtime/errors.h"
#include "runtime/format.h"
#include "runtime/state_registry.h"
#include "runtime/units.h"

namespace kv {

namespace {

constexpr int32_t Domain_Unit = 30;  // the magnetic-domain listing

// The built-in routine: the single-crystal extinction correction. The merges of equivalent
// reflections (kv_sxtal_merge.cpp) are bound at start-up by the composition root
// (setup/kv_build_stages.cpp).
LaueServices built_in_services() {
  LaueServices s;
  s.Extinction_Correction = [](int32_t p, int32_t r, int32_t k, const HklReal3& H, float Stl2, float lambda) {
    Extinction_Correction(p, r, k, H, Stl2, lambda);
  };
  return s;
}
LaueServices& the_services() {
  static LaueServices s = built_in_services();
  return s;
}
const fio::Registered_State registrations[] = {
    {"kv::laue_services", fio::State_Scope::Program, [] { the_services() = built_in_services(); }},
};

LaueDomainValues domain_values;

[[noreturn]] void no_kernel(int32_t k, int32_t jbt) {
  const std::string line =
      fio::line("(a,i2,a,i3,a)", " => Phase #", k, ": no structure-factor kernel for phase job ", jbt, " in this program");
  listing_line(line);
  Write_Message_Line(line);
  Stop_Warning_Box(line, 1);
  throw fio::ProgramStop("", 1);  // not reached: the box stops the program
}

// One dispatch: the arguments every kernel call shares and the DERIV it adds to.
struct Call {
  const KernelCall& kc;
  int32_t npar;  // DERIV(1 .. npar)
  float* deriv;  // &DERIV(1), or null without DERIV

  // The kernel's F2; its derivatives are added to DERIV unweighted.
  float plain(SfacKernel kernel, const SfacOptions& o) const {
    if (!kernel) no_kernel(kc.phase, ph(kc.phase).Jbt);
    float v = 0.0f;
    kernel(kc, v, o);
    return v;
  }
  // The kernel's F2 with its derivatives added to DERIV times weight.
  float weighted(SfacKernel kernel, const SfacOptions& o, float weight) const {
    if (!deriv || npar <= 0) return plain(kernel, o);
    thread_local std::vector<float> saved;
    saved.assign(deriv, deriv + npar);
    std::fill(deriv, deriv + npar, 0.0f);
    const float v = plain(kernel, o);
    for (int32_t i = 0; i < npar; ++i) deriv[i] = saved[std::size_t(i)] + weight * deriv[i];
    return v;
  }
  void add_deriv(int32_t number, float value) const {
    if (deriv && number >= 1 && number <= npar) deriv[number - 1] += value;
  }
};

SfacKernel moment_kernel(const Phase_Controls& f) {
  const KernelTable& t = kernel_table();
  if (f.Hel == 2) return t.Sfac_Magnetic_Helix;
  if (f.Isy == -2) return t.Sfac_Magnetic_Basis;
  return t.Sfac_Magnetic;
}

// The options of domain j of set s: its matrix, its vector when the set carries vectors and the
// kernel takes one, the option character, one-domain mode.
SfacOptions domain_options(const Magnetic_Domain_Set& s, int32_t j, bool with_vector, char option, int32_t t) {
  SfacOptions o;
  std::array<std::array<int32_t, 3>, 3> d{};
  for (int32_t a = 0; a < 3; ++a)
    for (int32_t b = 0; b < 3; ++b) d[std::size_t(a)][std::size_t(b)] = s.Dom_Matrix(a + 1, b + 1, j);
  o.D = d;
  if (with_vector && s.Trans_Dom) o.t = std::array<float, 3>{s.Dom_Trans(1, j), s.Dom_Trans(2, j), s.Dom_Trans(3, j)};
  o.Option = option;
  o.Kvec = t;
  o.Mode = 1;
  return o;
}

// The magnetic part of the +-1 / +-10 families. chiral_partners and derivatives are false for
// the magnetic part on a nuclear position.
float magnetic_part(const Call& c, SfacKernel kernel, int32_t t, bool full) {
  const Phase_Controls& f = ph(c.kc.phase);
  const int32_t set = f.Mag_Dom_Set;
  SfacOptions plain;
  plain.Option = 'N';
  plain.Kvec = t;
  plain.Mode = 0;
  if (set >= 1 && set <= N_DOMAIN_SETS) {
    const Magnetic_Domain_Set& s = model().Domain_Sets(set);
    const int32_t n = std::clamp(s.Num_Dom, 0, N_DOMAINS);
    const char option = s.Twin_Dom ? 'T' : 'N';
    const bool with_vector = kernel == kernel_table().Sfac_Magnetic;
    const bool chiral = full && s.Chiral_Dom;
    domain_values.n = n;
    domain_values.chiral = chiral;
    float M = 0.0f;
    for (int32_t j = 1; j <= n; ++j) {
      SfacOptions o = domain_options(s, j, with_vector, option, t);
      const float Fj = c.weighted(kernel, o, s.Dom_Pop(1, j));
      domain_values.F[std::size_t(j - 1)] = Fj;
      M += s.Dom_Pop(1, j) * Fj;
      if (chiral) {
        o.Chirality = true;
        const float Fc = c.weighted(kernel, o, s.Dom_Pop(2, j));
        domain_values.F_chiral[std::size_t(j - 1)] = Fc;
        M += s.Dom_Pop(2, j) * Fc;
      }
    }
    if (full && n >= 1) {
      // The populations sum to one: the last one is the dependent one.
      if (chiral) {
        const float ref = domain_values.F_chiral[std::size_t(n - 1)];
        for (int32_t j = 1; j <= n; ++j) {
          c.add_deriv(s.Dom_Par(1, j), s.Dom_Code(1, j) * (domain_values.F[std::size_t(j - 1)] - ref));
          c.add_deriv(s.Dom_Par(2, j), s.Dom_Code(2, j) * (domain_values.F_chiral[std::size_t(j - 1)] - ref));
        }
      } else {
        const float ref = domain_values.F[std::size_t(n - 1)];
        for (int32_t j = 1; j < n; ++j)
          c.add_deriv(s.Dom_Par(1, j), s.Dom_Code(1, j) * (domain_values.F[std::size_t(j - 1)] - ref));
      }
    }
    return M;
  }
  if (full && f.CHIRAL_FLAG) {
    Param_State& prm = params();
    const float fr = prm.Phase_Values(c.kc.phase, PS_Shift2, c.kc.pattern);
    const float Fp = c.weighted(kernel, plain, 1.0f - fr);
    SfacOptions o = plain;
    o.Chirality = true;
    const float Fm = c.weighted(kernel, o, fr);
    c.add_deriv(prm.Phase_Numbers(c.kc.phase, PS_Shift2, c.kc.pattern),
                prm.Phase_Codes(c.kc.phase, PS_Shift2, c.kc.pattern) * (Fm - Fp));
    return (1.0f - fr) * Fp + fr * Fm;
  }
  return c.plain(kernel, plain);
}

void domain_record(const Call& c, float F2) {
  if (pat(c.kc.pattern).Hkl != 10 || cycle().Icyc != 1) return;
  fio::Unit* u = run_unit(Domain_Unit);
  if (!u) return;
  std::vector<float> v{c.kc.hkl[0], c.kc.hkl[1], c.kc.hkl[2], F2};
  const int32_t n = domain_values.n;
  for (int32_t j = 0; j < n; ++j) v.push_back(domain_values.F[std::size_t(j)]);
  if (domain_values.chiral)
    for (int32_t j = 0; j < n; ++j) v.push_back(domain_values.F_chiral[std::size_t(j)]);
  std::string text = fio::line("(3f7.2)", v[0], v[1], v[2]);
  // At most 48 values of F10.4 on a line, the rest on the lines after it.
  for (std::size_t i = 3; i < v.size(); ++i) {
    if (i > 3 && (i - 3) % 48 == 0) {
      u->out() << text << '\n';
      text.clear();
    }
    text += fio::line("(f10.4)", v[i]);
  }
  u->out() << text << '\n';
}

}  // namespace

LaueServices& laue_services() { return the_services(); }
const LaueDomainValues& laue_domain_values() { return domain_values; }

void Sfac_Dispatch_Int(const KernelCall& call, const std::array<int32_t, 3>& hkl, float& F2, int32_t t,
                       float* magnetic) {
  const int32_t p = call.pattern, r = call.row;
  const Phase_Controls& f = ph(call.phase);
  Refinement_Arrays& a = arrays();
  const int32_t npar = a.DERIV.allocated() ? a.DERIV.ubound(1) : 0;
  const Call c{call, npar, npar > 0 ? &a.DERIV(1) : nullptr};
  const KernelTable& tab = kernel_table();
  domain_values.n = 0;
  domain_values.chiral = false;
  bool has_magnetic = false;
  float M = 0.0f;
  switch (f.Jbt) {
    case 0: F2 = c.plain(tab.Sfac_Nuclear, {}); break;
    case 4: F2 = c.plain(tab.Sfac_Rigid_Body, {}); break;
    case 6: case -6: F2 = c.plain(tab.Sfac_Job6, {}); break;
    case 5: case -5: {
      SfacOptions o;
      o.Hkl_Int = hkl;
      o.Kvec = t;
      F2 = c.plain(tab.Sfac_Magnetic_Job5, o);
      M = F2;
      has_magnetic = true;
      break;
    }
    case 1: case -1:
      M = magnetic_part(c, moment_kernel(f), t, true);
      F2 = M;
      has_magnetic = true;
      break;
    case 10: case -10:
      if (t != 0) {
        M = magnetic_part(c, moment_kernel(f), t, true);
        F2 = M;
        has_magnetic = true;
      } else {
        const float FN = c.plain(tab.Sfac_Nuclear, {});
        if ((f.MagMat > 0 && f.Nvk == 0) || f.MAG_SYMMETRY_FLAG == 1) {
          // The helix kernel never serves a nuclear position; no chiral partners there.
          M = magnetic_part(c, f.Isy == -2 ? tab.Sfac_Magnetic_Basis : tab.Sfac_Magnetic, t, false);
          has_magnetic = true;
          F2 = FN + M;
        } else {
          F2 = FN;
        }
      }
      break;
    default: break;  // profile matching, -4, +-15 and unknown jobs: no F2 here
  }
  if (magnetic) {
    *magnetic = has_magnetic ? M : 0.0f;
  } else if (has_magnetic) {
    const Dimensions& d = dims();
    const int32_t slot = d.MaxPOINT - d.MaxREFLX + r;
    if (slot >= 1 && slot <= a.BK.ubound(1)) a.BK(slot, p) = M;
  }
  if (f.Mag_Dom_Set != 0) domain_record(c, F2);
}

}  // namespace kv
