// The form-factor cache of a searched phase and the nuclear kernels that read it. A search
// evaluates thousands of configurations of the same reflections, atoms and species, so the
// form factors (and the extinction corrections) are computed once per phase; the kernels then
// sum over atoms and operators without forming any derivative. Single precision throughout,
// with 2 pi as the float 6.2831855.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "refinement/kernels/kv_aspherical.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/kernels/kv_rigid_bodies.h"
#include "refinement/kernels/kv_search_kernels.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_search.h"
#include "runtime/format.h"
#include "runtime/state_registry.h"

namespace kv {

namespace {

constexpr float two_pi = 6.2831855f;
constexpr int32_t max_ops = 192;  // operators of the largest reduced set

// The scattering vector of reflection Iref: its indices, plus the phase's propagation vector
// when the reflection has one.
HklReal3 scattering_vector(int32_t Ipat, int32_t Iref, int32_t Iph) {
  const Refinement_Arrays& ra = arrays();
  const std::array<int32_t, 3> hkl = irefs_hkl(ra.IREFS(Iref, Ipat));
  HklReal3 h{float(hkl[0]), float(hkl[1]), float(hkl[2])};
  const int32_t n = ra.IHKL(Iref, Ipat);
  if (n != 0) {
    const Param_State& p = params();
    for (int32_t c = 0; c < 3; ++c) h[std::size_t(c)] = h[std::size_t(c)] + p.Kvec_Values(Iph, std::abs(n), c + 1);
  }
  return h;
}

// s^2 = h G* h / 4.
float stl2_of(const HklReal3& h, const fio::Mat3f& g) {
  float s = 0;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) s += h[std::size_t(i - 1)] * g(i, j) * h[std::size_t(j - 1)];
  return s / 4.0f;
}

// The nuclear (X-ray, electron) value of species q of pattern Ipat at s^2, as the cache holds
// it: 0 for no species; the user table when the pattern's first |Nsc| species are tabulated
// and this one has points; else the exponential sum, converted by Mott-Bethe for electrons.
float nuclear_factor(int32_t Ipat, int32_t Iph, int32_t q, float stl2) {
  if (q < 1) return 0.0f;
  const SpeciesTable& s = model().Species;
  const int32_t nsc = pat(Ipat).Nsc;
  if (nsc < 0 && q <= -nsc && s.Sp_TabN(q, Ipat) >= 1) {
    float f = 0.0f;
    Interpol_Form_Factor(Ipat, 2000.0f * std::sqrt(stl2), q, f);
    return f + s.Sp_Dfp(q, Ipat);
  }
  const float* c = &s.Sp_Coef(1, q, Ipat);
  float f = c[0] * std::exp(-c[1] * stl2) + c[2] * std::exp(-c[3] * stl2) + c[4] * std::exp(-c[5] * stl2) +
            c[6] * std::exp(-c[7] * stl2) + c[8] + s.Sp_Dfp(q, Ipat);
  const int32_t jtyp = php(Iph, Ipat).Jtyp;
  if (jtyp == 4 || jtyp == -4) {
    // Z is the eleventh coefficient. The origin is never a reflection; 0 there, not a division
    // by zero.
    f = stl2 > 0.0f ? (c[10] - f) * 0.023934f / stl2 : 0.0f;
  }
  return f;
}

// The magnetic value of magnetic species w (its magnitude; 0 is none).
float magnetic_factor(int32_t Ipat, int32_t w, float stl2) {
  const SpeciesTable& s = model().Species;
  const int32_t nsc = pat(Ipat).Nsc;
  if (nsc < 0 && w <= -nsc) {
    float g = 0.0f;
    Interpol_Form_Factor(Ipat, 2000.0f * std::sqrt(stl2), w, g);
    return g;
  }
  const float* c = &s.Sp_Coef(1, w, Ipat);
  return c[0] * std::exp(-c[1] * stl2) + c[2] * std::exp(-c[3] * stl2) + c[4] * std::exp(-c[5] * stl2) + c[6];
}

// The sums of both nuclear kernels over the phase's atoms, with the positions given per atom.
template <class Position>
void nuclear_sum(const KernelCall& call, int32_t refl_high, float& F2, Position&& position) {
  const auto& [Ipat, Iref, Iph, Nsym, Nat, Iat0, Cen, H, Stl2] = call;
  const Phase_Controls& phase = ph(Iph);
  const murv::Space_Group& group = phase.Phase_SpaceGroup;
  const Param_State& prm = params();
  Refinement_Arrays& ra = arrays();
  const SpeciesTable& sp = model().Species;
  const int32_t nops = std::clamp(Nsym, 0, std::min(int32_t(group.ops.size()), max_ops));
  // h' = h R and h . t of every operator, the same for all atoms of the reflection.
  float hr[max_ops][3], ht[max_ops];
  for (int32_t j = 1; j <= nops; ++j) {
    const murv::Sym_Op& op = group.ops[std::size_t(j - 1)];
    for (int c = 1; c <= 3; ++c)
      hr[j - 1][c - 1] = H[0] * float(op.rotation(1, c)) + H[1] * float(op.rotation(2, c)) + H[2] * float(op.rotation(3, c));
    ht[j - 1] = H[0] * op.translation[0] + H[1] * op.translation[1] + H[2] * op.translation[2];
  }
  float A = 0, B = 0, A2 = 0, B2 = 0;
  // The atoms' slots are columns of the atom table (atom index fastest), and the cache holds a
  // reflection's atoms one after the other: read them through pointers from the first atom.
  const int32_t a0 = Nat > 0 ? Iat0 + 1 : 1;
  const std::size_t stride = std::size_t(prm.Atom_Values.extent(1));
  const float* const v0 = &prm.Atom_Values(a0, 1);
  auto col = [&](int32_t slot) { return v0 + std::size_t(slot - 1) * stride; };
  const float *c_occ = col(AS_Occ), *c_b = col(AS_Biso), *c11 = col(AS_Beta11), *c22 = col(AS_Beta22),
              *c33 = col(AS_Beta33), *c12 = col(AS_Beta12), *c13 = col(AS_Beta13), *c23 = col(AS_Beta23);
  const int32_t* const species = &Atom_Species(a0, Ipat);
  const float* const cache = Nat > 0 ? &ra.VAR(cache_entry(Nat, refl_high, Iref, 1), 1) : nullptr;
  for (int32_t i = 1; i <= Nat; ++i) {
    const int32_t a = Iat0 + i;
    const std::size_t k = std::size_t(i - 1);
    const float occ = c_occ[k], biso = c_b[k];
    const float t = occ * std::exp(-biso * Stl2);
    const float f = cache[k];
    const int32_t q = std::abs(species[k]);
    const float fpp = q >= 1 && q <= N_SPE ? sp.Sp_Dfpp(q, Ipat) : 0.0f;
    const std::array<float, 3> x = position(i, a);
    const float b11 = c11[k], b22 = c22[k], b33 = c33[k], b12 = c12[k], b13 = c13[k], b23 = c23[k];
    // Without anisotropic terms every D is exp(-0) = 1 exactly.
    const bool aniso = b11 != 0.0f || b22 != 0.0f || b33 != 0.0f || b12 != 0.0f || b13 != 0.0f || b23 != 0.0f;
    // The atom's sums as the last evaluation of this reflection left them, when they were made
    // from the same bits.
    SearchState::AtomTerm* memo = nullptr;
    const std::array<float, 13> from{H[0], H[1], H[2], x[0], x[1], x[2], b11, b22, b33, b12, b13, b23, float(Cen)};
    if (Nat > 0) {
      const std::size_t e = std::size_t(cache_entry(Nat, refl_high, Iref, i));
      std::vector<SearchState::AtomTerm>& terms = search().SA_Atom_Terms;
      if (terms.size() <= e) terms.resize(std::max(e + 1, std::size_t(dims().MaxPOINT) + 1));
      memo = &terms[e];
      if (memo->phase == Iph && memo->nops == nops && std::memcmp(memo->from.data(), from.data(), sizeof from) == 0) {
        A += f * t * memo->C;
        B += f * t * memo->S;
        A2 += fpp * t * memo->C;
        B2 += fpp * t * memo->S;
        continue;
      }
    }
    float C = 0, S = 0;
    for (int32_t j = 0; j < nops; ++j) {
      const float* h = hr[j];
      const float d = aniso ? std::exp(-(b11 * h[0] * h[0] + b22 * h[1] * h[1] + b33 * h[2] * h[2] +
                                         2.0f * b12 * h[0] * h[1] + 2.0f * b13 * h[0] * h[2] +
                                         2.0f * b23 * h[1] * h[2]))
                            : 1.0f;
      const float phi = two_pi * (h[0] * x[0] + h[1] * x[1] + h[2] * x[2] + ht[j]);
      C += d * std::cos(phi);
      if (Cen == 1) S += d * std::sin(phi);
    }
    if (memo != nullptr) *memo = {from, Iph, nops, C, S};
    A += f * t * C;
    B += f * t * S;
    A2 += fpp * t * C;
    B2 += fpp * t * S;
  }
  const Phase_Pattern_Controls& pp = php(Iph, Ipat);
  if (pp.Irf == 3 || pp.Irf == -4) {
    A += ra.ASFA(Iref, Ipat);
    B += ra.BSFA(Iref, Ipat);
  } else {
    ra.ASFA(Iref, Ipat) = A - B2;
    ra.BSFA(Iref, Ipat) = B + A2;
  }
  float f2 = A * A + B * B + A2 * A2 + B2 * B2;
  if ((pp.Irf == 4 || pp.Irf == -4) && std::abs(pp.iPow) < 2) f2 += 2.0f * (B * A2 - B2 * A);
  F2 = float(phase.CenMult2) * f2;
}

}  // namespace

void Check_Natm_Nref(int32_t Ipat, int32_t Iph, int32_t Iat0, int32_t refl_high, int32_t refl_low,
                     const fio::Mat3f& Gst) {
  const int32_t nat = ph(Iph).Nat;
  const int64_t entries = int64_t(refl_high - refl_low + 1) * int64_t(nat);
  if (int64_t(dims().MaxPOINT) < entries) {
    const int32_t shown = int32_t(std::clamp<int64_t>(entries, INT32_MIN, INT32_MAX));
    Write_Message_Value("W A R N I N G: Number of atoms x Reflections too big!: NATM x NREF =", shown, 0.0f, 1);
    Stop_Warning_Box(" To overcome this problem increase MaxPOINT above NATM x NREF in korvalin.dim", 1);
    return;
  }
  // A new cache: the atoms' sums of an earlier structure or phase are not taken again.
  search().SA_Atom_Terms.clear();
  if (refl_high < refl_low) return;
  Refinement_Arrays& ra = arrays();
  const Phase_Pattern_Controls& pp = php(Iph, Ipat);
  const ExtinctionRoutine extinction = search_services().Extinction_Correction;
  for (int32_t o = refl_high; o >= refl_low; --o) {
    const HklReal3 h = scattering_vector(Ipat, o, Iph);
    const float s2 = stl2_of(h, Gst);
    const float lambda = pp.Jtyp == -1 ? ra.REFS(o, 5, Ipat) : pp.Lambda;
    if (extinction != nullptr) {
      extinction(Ipat, o, Iph, h, s2, lambda);
    } else {
      ra.CORR(o, Ipat) = 1.0f;
    }
    for (int32_t i = 1; i <= nat; ++i) {
      const int32_t a = Iat0 + i;
      const int32_t e = cache_entry(nat, refl_high, o, i);
      ra.VAR(e, 1) = nuclear_factor(Ipat, Iph, Atom_Species(a, Ipat), s2);
      // A negative magnetic species number counts by its magnitude.
      const int32_t w = std::abs(Atom_Mag_Species(a, Ipat));
      if (w != 0) ra.VAR(e, 2) = magnetic_factor(Ipat, w, s2);
    }
  }
}

void Sfac_Nuclear_SA(const KernelCall& call, int32_t refl_high, float& F2) {
  const Param_State& prm = params();
  nuclear_sum(call, refl_high, F2, [&](int32_t, int32_t a) {
    return std::array<float, 3>{prm.Atom_Values(a, AS_X), prm.Atom_Values(a, AS_Y), prm.Atom_Values(a, AS_Z)};
  });
}

void Sfac_Modes_SA(const KernelCall& call, int32_t refl_high, float& F2) {
  const int32_t Iph = call.phase, Nat = call.nat, Iat0 = call.atom_offset;
  SearchState& st = search();
  if (sfac().Mode_Pos_Ready(Iph) == 0 || int32_t(st.SA_Mode_Pos.size()) < Nat) {
    const Param_State& prm = params();
    Model& m = model();
    st.SA_Mode_Pos.assign(std::size_t(std::max(Nat, 0)), {0.0f, 0.0f, 0.0f});
    const int32_t nmodes = m.Mode_Vectors.empty() ? 0 : m.N_vector_modes(Iph);
    for (int32_t i = 1; i <= Nat; ++i) {
      const int32_t a = Iat0 + i;
      std::array<float, 3> x{prm.Atom_Values(a, AS_X), prm.Atom_Values(a, AS_Y), prm.Atom_Values(a, AS_Z)};
      for (int32_t k = 1; k <= nmodes; ++k) {
        const Symmetry_Mode_Vector& v = mode_vector(k, Iph);
        if (!(v.Atm == atom(a).Atom_Label)) continue;
        const float amp = v.Nm >= 1 && v.Nm <= N_MODE_AMPLITUDES ? Mode_Amp(Iph, v.Nm) : 0.0f;
        x[0] = x[0] + v.Coeff * v.Vx * amp;
        x[1] = x[1] + v.Coeff * v.Vy * amp;
        x[2] = x[2] + v.Coeff * v.Vz * amp;
      }
      st.SA_Mode_Pos[std::size_t(i - 1)] = x;
    }
    sfac().Mode_Pos_Ready(Iph) = 1;
  }
  nuclear_sum(call, refl_high, F2, [&](int32_t i, int32_t) { return st.SA_Mode_Pos[std::size_t(i - 1)]; });
}

}  // namespace kv
