// The calculated intensities of a Laue pattern in one refinement cycle and their share of the
// normal equations: Icalc = CORR scale F2 per observed reflection, summed over the harmonic
// groups (a run of rows with negative Iobs closed by the next row with Iobs >= 0) and fitted
// to the group's observed value with the pattern's weights. Two forms: the tables form, which
// computes F2 once per observed generated reflection and gives each observed row the stored
// derivatives divided by F2; the domain form, which computes every row on its own with the
// single-crystal extinction correction and the domain fraction its code selects. Also the
// first estimate of a phase's scale factor.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "refinement/cycle/kv_cycles.h"
#include "refinement/integrated/kv_laue.h"
#include "refinement/integrated/kv_laue_detail.h"
#include "refinement/integrated/kv_sxtal.h"  // SCALE_SLOT
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/run/kv_listing_line.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "runtime/errors.h"
#include "runtime/format.h"
#include "runtime/units.h"

namespace kv {

namespace laue_detail {

int32_t block_base(int32_t ph, int32_t p) {
  int32_t sum = 0;
  for (int32_t j = 1; j <= ph; ++j) sum += NREF_Int(j, p);
  return std::max(dims().MaxREFLX - sum, 0);
}

ObservationWeight observation_weight(int32_t p, int32_t k, float Iobs, float sigma, float G, float s, float p2,
                                      float chi2_floor) {
  ObservationWeight w;
  const float s2 = sigma * sigma;
  switch (pat(p).Iwg) {
    case 1: w.V = integrated().MEAN_VARIANCE(k, p); break;
    case 2: {
      const float P = (2.0f * G + Iobs) / 3.0f;
      w.V = s2 + p2 * P * P;
      break;
    }
    case 3: {
      const WeightingRecord& c = arrays().WGHT(p);
      if (c.c < -1.0e-4f) w.q = 1.0f - std::exp(c.c * s * s);
      else if (c.c > 1.0e-4f) w.q = std::exp(c.c * s * s);
      const float P = c.f * Iobs + (1.0f - c.f) * G;
      const float aP = c.a * P;
      w.V = s2 + c.d + c.e * s + aP * aP + c.b * P;
      break;
    }
    default: w.V = s2; break;
  }
  const float chi2 = integrated().CHI2_PHASE(k, p);
  if (php(k, p).Rmuc > 0.9f && chi2 > chi2_floor) w.V = w.V * chi2;
  return w;
}

}  // namespace laue_detail

namespace {

using laue_detail::block_base;
using laue_detail::observation_weight;

constexpr float Small_F2 = 1.0e-10f, Small_Scale = 1.0e-15f, Small_Variance = 1.0e-10f;
// Chi2 of the last statistics scales the variances (Rmuc > 0.9) whatever its value here.
constexpr float No_Chi2_Floor = -3.0e38f;

int32_t abs32(int32_t v) { return v < 0 ? -v : v; }

int32_t atoms_before(int32_t k) {
  int32_t n = 0;
  for (int32_t j = 1; j < k; ++j) n += ph(j).Nat;
  return n;
}

// The indices plus propagation vector t of phase k (none for t = 0).
HklReal3 scattering_vector(int32_t k, const std::array<int32_t, 3>& hkl, int32_t t) {
  HklReal3 H{float(hkl[0]), float(hkl[1]), float(hkl[2])};
  if (t != 0) {
    const int32_t v = std::clamp(abs32(t), 1, N_EQ);
    for (int32_t c = 0; c < 3; ++c) H[std::size_t(c)] = H[std::size_t(c)] + params().Kvec_Values(k, v, c + 1);
  }
  return H;
}

void write_extinction_warning() {
  if (run().Extinction_Warning_Set) Write_Message_Line(run().Extinction_Warning.trimmed());
}

// The magnetic part of observed row r of phase k, where the statistics read it; only phases
// whose job has one use the background column's tail.
void store_magnetic_part(int32_t r, int32_t p, int32_t k, float value) {
  const int32_t j = abs32(ph(k).Jbt);
  if (j != 1 && j != 5 && j != 10) return;
  const Dimensions& d = dims();
  Refinement_Arrays& a = arrays();
  const int32_t slot = d.MaxPOINT - d.MaxREFLX + r;
  if (slot >= 1 && slot <= a.BK.ubound(1)) a.BK(slot, p) = value;
}

// Correction records for a block of n rows (the tables' set-up sizes them for the largest
// block of the run; a larger one grows them with neutral records).
void hold_records(int32_t n) {
  Integrated_State& s = integrated();
  if (s.COR_FLUX.allocated() && s.COR_FLUX.ubound(1) >= n) return;
  const int32_t old = s.COR_FLUX.allocated() ? s.COR_FLUX.ubound(1) : 0;
  for (fio::Array<float, 1>* a : {&s.COR_LAMBDA, &s.COR_FLUX, &s.COR_ABS, &s.COR_EFF, &s.COR_EXT}) {
    fio::Array<float, 1> grown;
    grown.allocate_extents({n});
    grown.fill(a == &s.COR_LAMBDA ? 0.0f : 1.0f);
    for (int32_t i = 1; i <= old; ++i) grown(i) = (*a)(i);
    *a = std::move(grown);
  }
  fio::Array<int32_t, 2> hkl;
  hkl.allocate_extents({3, n});
  hkl.fill(0);
  for (int32_t i = 1; i <= old; ++i)
    for (int32_t q = 1; q <= 3; ++q) hkl(q, i) = s.COR_HKL(q, i);
  s.COR_HKL = std::move(hkl);
}

// The group being summed: D(i) = dT/dp_i and the total T of the calculated intensities.
class Group {
 public:
  explicit Group(int32_t npar) : D_(std::size_t(std::max(npar, 0)), 0.0f), npar_(std::max(npar, 0)) {}
  void clear() {
    std::fill(D_.begin(), D_.end(), 0.0f);
    T_ = 0.0f;
  }
  // Icalc with the logarithmic derivatives in deriv: D += Icalc deriv.
  void add_log(float Icalc, const float* deriv) {
    for (int32_t i = 0; i < npar_; ++i) D_[std::size_t(i)] += Icalc * deriv[i];
    T_ += Icalc;
  }
  // Icalc with D += c deriv.
  void add_scaled(float Icalc, float c, const float* deriv) {
    for (int32_t i = 0; i < npar_; ++i) D_[std::size_t(i)] += c * deriv[i];
    T_ += Icalc;
  }
  float total() const { return T_; }
  // The closed group with weight factor g: one rank-one update of the upper triangle.
  void add_to_normal_equations(float Iobs, float g) {
    if (npar_ == 0) return;
    Refinement_Arrays& a = arrays();
    float* vx = &a.VX(1);
    float* rjac = &a.RJAC(1, 1);
    const std::size_t ld = std::size_t(a.RJAC.extent(1));
    const float diff = Iobs - T_;
    u_.resize(std::size_t(npar_));
    for (int32_t i = 0; i < npar_; ++i) {
      u_[std::size_t(i)] = D_[std::size_t(i)] * g;
      vx[i] += diff * u_[std::size_t(i)];
    }
    // RJAC(i, j) += D(j) u(i) for i <= j, column by column (rows 1 .. j lie together); a zero
    // D(j) adds +-0 and is passed over.
    for (int32_t j = 0; j < npar_; ++j) {
      const float dj = D_[std::size_t(j)];
      if (dj == 0.0f) continue;
      float* col = rjac + std::size_t(j) * ld;
      for (int32_t i = 0; i <= j; ++i) col[i] += dj * u_[std::size_t(i)];
    }
  }

 private:
  std::vector<float> D_, u_;
  int32_t npar_;
  float T_ = 0.0f;
};

// Row r closes, drops or continues the group by its observed value.
void observation(Group& grp, int32_t r, int32_t p, int32_t k) {
  const Refinement_Arrays& a = arrays();
  const float Iobs = a.FOBS(r, p), sigma = a.SIGM(r, p);
  if (Iobs < 0.0f) return;  // a member: the group goes on with the next row
  const Phase_Pattern_Controls& c = php(k, p);
  if (Iobs >= c.Rmub * sigma) {
    const laue_detail::ObservationWeight w =
        observation_weight(p, k, Iobs, sigma, grp.total(), a.REFS(r, 4, p), 0.01f, No_Chi2_Floor);
    const float g = w.q * c.Rmua * pat(p).W_PAT / std::max(w.V, Small_Variance);
    grp.add_to_normal_equations(Iobs, g);
  }
  grp.clear();
}

int32_t derivative_count(int32_t npar) {
  const Refinement_Arrays& a = arrays();
  return std::clamp(npar, 0, a.DERIV.allocated() ? a.DERIV.ubound(1) : 0);
}

[[noreturn]] void refuse(const std::string& line) {
  listing_line(line);
  Write_Message_Line(line);
  Stop_Warning_Box(line, 1);
  throw fio::ProgramStop("", 1);  // not reached: the box stops the program
}

const LaueServices& services_with_extinction() {
  const LaueServices& s = laue_services();
  if (!s.Extinction_Correction)
    refuse(" => Laue intensities with domains: no extinction correction (Extinction_Correction) in this program");
  return s;
}

// The stored derivative rows of the generated reflections of one phase, row a at (a - 1) npar:
// the work array of this routine (DERSTO belongs to the profile paths).
std::vector<float>& derivative_rows() {
  static std::vector<float> rows;
  return rows;
}

// The domain fractions of a phase with N_Domains > 0: pop(1 .. N) with the last one dependent,
// their parameter numbers and multipliers (entries beyond N are 0).
struct Fractions {
  int32_t N = 0;
  std::array<float, N_DOMAINS + 1> pop{};
  std::array<int32_t, N_DOMAINS + 1> number{};
  std::array<float, N_DOMAINS + 1> mult{};
};
Fractions domain_fractions(int32_t k, int32_t p) {
  Fractions f;
  f.N = std::clamp(ph(k).N_Domains, 0, N_DOMAINS);
  if (f.N == 0) return f;
  const Param_State& prm = params();
  float sum = 0.0f;
  for (int32_t j = 1; j < f.N; ++j) {
    const int32_t slot = SCALE_SLOT[std::size_t(j + 1)];
    f.pop[std::size_t(j)] = prm.Phase_Values(k, slot, p);
    f.number[std::size_t(j)] = prm.Phase_Numbers(k, slot, p);
    f.mult[std::size_t(j)] = prm.Phase_Codes(k, slot, p);
    sum += f.pop[std::size_t(j)];
  }
  f.pop[std::size_t(f.N)] = 1.0f - sum;
  return f;
}

bool treated_phase(int32_t k, int32_t p) { return abs32(php(k, p).Irf) == 4 || runc().Cry == 4; }

// The indices of observed row r and its propagation vector t: the satellite's vector number, 0
// for a fundamental row of a +-10 phase (its nuclear part counts), else 1.
struct RowReflection {
  std::array<int32_t, 3> hkl;
  int32_t t;
  HklReal3 H;
  float Stl2;
};
RowReflection row_reflection(int32_t r, int32_t p, int32_t k) {
  const Refinement_Arrays& a = arrays();
  RowReflection x;
  x.hkl = irefs_hkl(a.IREFS(r, p));
  const int32_t ivk = a.IHKL(r, p);
  const int32_t jbt = abs32(ph(k).Jbt);
  x.t = ivk != 0 ? ivk : (jbt == 10 ? 0 : 1);
  x.H = scattering_vector(k, x.hkl, ivk);
  const Param_State& prm = params();
  const float cA = prm.Phase_Values(k, PS_Cell_A, p), cB = prm.Phase_Values(k, PS_Cell_B, p),
              cC = prm.Phase_Values(k, PS_Cell_C, p), cD = prm.Phase_Values(k, PS_Cell_D, p),
              cE = prm.Phase_Values(k, PS_Cell_E, p), cF = prm.Phase_Values(k, PS_Cell_F, p);
  const float h1 = x.H[0], h2 = x.H[1], h3 = x.H[2];
  x.Stl2 = (cA * h1 * h1 + cB * h2 * h2 + cC * h3 * h3 + cD * h2 * h3 + cE * h1 * h3 + cF * h1 * h2) / 4.0f;
  return x;
}

// The wavelength of row r for the extinction correction: the row's own for Jtyp -1, else the
// phase's in the pattern (the row's when the phase has none).
float row_wavelength(int32_t r, int32_t p, int32_t k) {
  const float own = arrays().REFS(r, 5, p);
  if (php(k, p).Jtyp == -1) return own;
  const float l = php(k, p).Lambda;
  return l > 0.0f ? l : own;
}

}  // namespace

void Laue_Intensities_Lsq(int32_t p, int32_t npar) {
  Refinement_Arrays& a = arrays();
  Integrated_State& s = integrated();
  const Dimensions& dm = dims();
  npar = derivative_count(npar);
  for (int32_t r = 1; r <= dm.MaxREFLX; ++r) a.FF(r, p) = 0.0f;
  float* deriv = npar > 0 ? &a.DERIV(1) : nullptr;
  Group grp(npar);
  std::vector<float>& rows = derivative_rows();
  const int32_t nph = std::clamp(runc().Nph, 0, NPHT);
  for (int32_t k = 1; k <= nph; ++k) {
    const int32_t ngen = s.LAUE_NREF(k);
    const int32_t lph = laue_column(k);
    if (php(k, p).Contrib == 0 || ngen == 0 || lph == 0) continue;
    const Phase_Controls& f = ph(k);
    const int32_t iat0 = atoms_before(k);
    // F2 and its derivative row once per generated reflection that some observation uses;
    // the observed rows below share them.
    rows.assign(std::size_t(ngen) * std::size_t(npar), 0.0f);
    for (int32_t g = 1; g <= ngen; ++g) {
      if (!s.LAUE_USED(g, lph)) continue;
      const std::array<int32_t, 3> hkl{s.LAUE_HKL(1, g, lph), s.LAUE_HKL(2, g, lph), s.LAUE_HKL(3, g, lph)};
      const int32_t t = s.LAUE_IVK(g, lph);
      const HklReal3 H = scattering_vector(k, hkl, t);
      if (deriv) std::fill(deriv, deriv + npar, 0.0f);
      const float stl = s.LAUE_STL(g, lph);
      float F2 = 0.0f, mag = 0.0f;
      Sfac_Dispatch_Int({p, g, k, f.Nsym, f.Nat, iat0, f.Cen, H, stl * stl}, hkl, F2, t, &mag);
      if (deriv) std::copy(deriv, deriv + npar, rows.begin() + std::ptrdiff_t(g - 1) * npar);
      s.LAUE_F2(g, lph) = F2;
      s.LAUE_F2MAG(g, lph) = mag;
    }
    // The observed rows in file order, grouped and accumulated into the normal equations.
    const int32_t base = block_base(k, p);
    hold_records(NREF_Int(k, p));
    grp.clear();
    int32_t n = 0;
    for (int32_t r = base + NREF_Int(k, p); r >= base + 1; --r) {
      const int32_t g = a.KR(r, p);
      if (g <= 0 || g > ngen) continue;
      const int32_t icod = a.ICOD(r, p);
      const int32_t sel = abs32(icod);
      if (icod == 0 || sel > 24) {
        a.FF(r, p) = 0.0f;
        a.CORR(r, p) = 1.0f;
        store_magnetic_part(r, p, k, 0.0f);
      } else {
        ++n;
        const int32_t slot = SCALE_SLOT[std::size_t(sel)];
        const float scale = params().Phase_Values(k, slot, p);
        s.COR_LAMBDA(n) = a.REFS(r, 5, p);
        const std::array<int32_t, 3> hkl{s.LAUE_HKL(1, g, lph), s.LAUE_HKL(2, g, lph), s.LAUE_HKL(3, g, lph)};
        const HklReal3 H = scattering_vector(k, hkl, s.LAUE_IVK(g, lph));
        const float stl = s.LAUE_STL(g, lph);
        const float F2 = s.LAUE_F2(g, lph);
        if (deriv) {
          if (F2 < Small_F2) {
            std::fill(deriv, deriv + npar, 0.0f);
          } else {
            const float* row = rows.data() + std::ptrdiff_t(g - 1) * npar;
            for (int32_t i = 0; i < npar; ++i) deriv[i] = row[i] / F2;
          }
        }
        Laue_Corrections(p, r, k, murv::Vec3f{H[0], H[1], H[2]}, stl, a.REFS(r, 5, p), F2, n);
        const float Icalc = a.CORR(r, p) * scale * F2;
        const int32_t number = params().Phase_Numbers(k, slot, p);
        if (number >= 1 && number <= npar)
          deriv[number - 1] = (scale >= Small_Scale ? 1.0f / scale : 0.0f) * params().Phase_Codes(k, slot, p);
        if (deriv) grp.add_log(Icalc, deriv);
        else grp.add_log(Icalc, nullptr);
        a.FF(r, p) = F2;
        store_magnetic_part(r, p, k, s.LAUE_F2MAG(g, lph));
      }
      observation(grp, r, p, k);
    }
    s.LAUE_NCOR = n;
  }
  write_extinction_warning();
}

void Laue_Intensities_Lsq_Dom(int32_t p, int32_t npar) {
  Refinement_Arrays& a = arrays();
  const LaueServices& sv = services_with_extinction();
  npar = derivative_count(npar);
  float* deriv = npar > 0 ? &a.DERIV(1) : nullptr;
  Group grp(npar);
  const int32_t nph = std::clamp(runc().Nph, 0, NPHT);
  for (int32_t k = 1; k <= nph; ++k) {
    if (!treated_phase(k, p)) continue;
    const Phase_Controls& f = ph(k);
    const int32_t iat0 = atoms_before(k);
    const Param_State& prm = params();
    const float scale = prm.Phase_Values(k, PS_Scale, p);
    const int32_t scale_number = prm.Phase_Numbers(k, PS_Scale, p);
    const float scale_mult = prm.Phase_Codes(k, PS_Scale, p);
    const Fractions fr = domain_fractions(k, p);
    const int32_t base = block_base(k, p);
    grp.clear();
    for (int32_t r = base + NREF_Int(k, p); r >= base + 1; --r) {
      const RowReflection x = row_reflection(r, p, k);
      if (deriv) std::fill(deriv, deriv + npar, 0.0f);
      const int32_t icod = a.ICOD(r, p);
      const int32_t m = abs32(icod);
      if (icod == 0 || m > 24) {
        a.FF(r, p) = 0.0f;
        a.CORR(r, p) = 1.0f;
      } else {
        float F2 = 0.0f;
        Sfac_Dispatch_Int({p, r, k, f.Nsym, f.Nat, iat0, f.Cen, x.H, x.Stl2}, x.hkl, F2, x.t);
        a.FF(r, p) = F2;
        sv.Extinction_Correction(p, r, k, x.H, x.Stl2, row_wavelength(r, p, k));
        auto set = [&](int32_t number, float value, bool add) {
          if (number < 1 || number > npar) return;
          deriv[number - 1] = add ? deriv[number - 1] + value : value;
        };
        float w;
        if (fr.N > 0) {
          const float pop = m <= fr.N ? fr.pop[std::size_t(m)] : 0.0f;
          w = scale * pop;
          if (deriv) {
            for (int32_t i = 0; i < npar; ++i) deriv[i] = deriv[i] * w;
            set(scale_number, pop * F2 * scale_mult, false);
            if (m < fr.N) {
              set(fr.number[std::size_t(m)], scale * F2 * fr.mult[std::size_t(m)], true);
            } else if (m == fr.N && fr.N >= 2) {
              for (int32_t j = 1; j < fr.N; ++j)
                set(fr.number[std::size_t(j)], -(scale * F2 * fr.mult[std::size_t(j)]), true);
            }
          }
        } else {
          // Without domain fractions the scale factor is the one the code selects.
          const int32_t slot = SCALE_SLOT[std::size_t(m)];
          w = prm.Phase_Values(k, slot, p);
          if (deriv) {
            for (int32_t i = 0; i < npar; ++i) deriv[i] = deriv[i] * w;
            set(prm.Phase_Numbers(k, slot, p), F2 * prm.Phase_Codes(k, slot, p), false);
          }
        }
        const float Icalc = w * F2 * a.CORR(r, p);
        grp.add_scaled(Icalc, a.CORR(r, p), deriv);
      }
      observation(grp, r, p, k);
    }
  }
  write_extinction_warning();
}

void Estimate_Phase_Scale(int32_t p, std::span<float> R) {
  Refinement_Arrays& a = arrays();
  const LaueServices& sv = services_with_extinction();
  const int32_t nph = std::clamp(runc().Nph, 0, NPHT);
  const int32_t npar = derivative_count(a.DERIV.allocated() ? a.DERIV.ubound(1) : 0);
  for (int32_t k = 1; k <= nph && k <= int32_t(R.size()); ++k) {
    if (!treated_phase(k, p)) continue;
    const Phase_Controls& f = ph(k);
    const int32_t iat0 = atoms_before(k);
    const int32_t base = block_base(k, p);
    float obs_sum = 0.0f, calc_sum = 0.0f, group = 0.0f;
    for (int32_t r = base + NREF_Int(k, p); r >= base + 1; --r) {
      const int32_t icod = a.ICOD(r, p);
      const int32_t m = abs32(icod);
      float Icalc = 0.0f;
      if (icod != 0 && m <= 24) {
        const RowReflection x = row_reflection(r, p, k);
        if (npar > 0) std::fill(&a.DERIV(1), &a.DERIV(1) + npar, 0.0f);
        float F2 = 0.0f;
        Sfac_Dispatch_Int({p, r, k, f.Nsym, f.Nat, iat0, f.Cen, x.H, x.Stl2}, x.hkl, F2, x.t);
        a.FF(r, p) = F2;
        sv.Extinction_Correction(p, r, k, x.H, x.Stl2, a.REFS(r, 5, p));
        Icalc = params().Phase_Values(k, SCALE_SLOT[std::size_t(m)], p) * F2 * a.CORR(r, p);
      }
      group += Icalc;
      const float Iobs = a.FOBS(r, p);
      if (Iobs < 0.0f) continue;
      if (Iobs >= php(k, p).Rmub * a.SIGM(r, p)) {
        obs_sum += Iobs;
        calc_sum += group;
      }
      group = 0.0f;
    }
    R[std::size_t(k - 1)] = calc_sum > 0.0f ? obs_sum / calc_sum : 0.0f;
  }
  write_extinction_warning();
}

}  // namespace kv
