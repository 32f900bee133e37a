// The conical magnetic kernel of job +-5: every atom of the magnetic cell listed with a
// moment Mom at the half-angle Phic from one cone axis (the first atom's Phi, Theta) and a
// phase. The axial component Mom cos Phic scatters into the reflections without propagation
// vector with the factor sin^2 of the angle between the scattering vector and the axis; the
// turning component Mom sin Phic into the satellites with (1 + cos^2) / 4.
#include <cmath>
#include <vector>

#include "refinement/kernels/kv_kernels.h"
#include "refinement/kernels/kv_sfac_magnetic_detail.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/run/kv_listing_line.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"

namespace kv {

using namespace mag;

namespace {

void warn(std::string_view line) {
  listing_line(line);
}

// The cone axis N = Orth_Cr_cel n of the first atom's angles, and its derivatives per degree.
void set_cone_axis(int32_t Iph, int32_t first) {
  const auto& val = params().Atom_Values;
  const fio::Mat3f& O = ph(Iph).Phase_Cell.Orth_Cr_cel;
  const float fi = val(first, 9) * deg, th = val(first, 10) * deg;
  const float sf = std::sin(fi), cf = std::cos(fi), st = std::sin(th), ct = std::cos(th);
  // Unit vector at polar angle Theta and azimuth Phi: Phi 0, Theta 90 gives (1, 0, 0).
  const V3 n{st * cf, st * sf, ct};
  const V3 dphi{-sf * st, cf * st, 0.0f}, dth{cf * ct, sf * ct, -st};
  // Rows 1-3 of Cone_Axis hold N, rows 4-6 dN/dPhi and rows 7-9 dN/dTheta; the derivative pass
  // picks its block by these offsets. The factor deg turns the derivatives per radian into
  // derivatives per degree, the unit of the stored angles.
  auto& axis = sfac().Cone_Axis;
  for (int i = 0; i < 3; ++i) {
    const float* row[3] = {&O(i + 1, 1), &O(i + 1, 2), &O(i + 1, 3)};
    axis(1 + i, Iph) = *row[0] * n[0] + *row[1] * n[1] + *row[2] * n[2];
    axis(4 + i, Iph) = (*row[0] * dphi[0] + *row[1] * dphi[1] + *row[2] * dphi[2]) * deg;
    axis(7 + i, Iph) = (*row[0] * dth[0] + *row[1] * dth[1] + *row[2] * dth[2]) * deg;
  }
}

// Filled by the summing loop and read back by the derivative loop of the same call.
struct ConeAtom {
  float w, cs, sn, m, t, dt;  // weight, cos a, sin a, moment term, cos/sin Phic and its derivative
};

}  // namespace

// Sums A + iB over the atoms and sets F2 = g (A^2 + B^2), where g depends only on the angle to the
// axis. A second loop then adds the derivatives, reusing each atom's stored terms.
void Sfac_Magnetic_Job5(const KernelCall& call, float& F2, const SfacOptions& o) {
  const auto& [Ipat, Iref, Iph, Nsym, Nat, Iat0, Cen, Hkl_Real, Stl2] = call;
  Param_State& prm = params();
  const auto& val = prm.Atom_Values;
  Refinement_Arrays& ra = arrays();
  // Without an explicit Kvec and with Iref outside the IHKL column, k stays 0 and the reflection
  // counts as fundamental.
  int32_t k = 0;
  if (o.Kvec) {
    k = *o.Kvec;
  } else if (Iref >= 1 && Iref <= ra.IHKL.extent(1)) {
    k = ra.IHKL(Iref, Ipat);
  }
  const float sigma = phase_sign(Iph, k);
  const int32_t first = Iat0 + 1;
  if (magnetic_phase_setup(Iph, Iat0, std::max(Nat, 0), 8)) {
    // The sums below use neither a centre nor symmetry operators, so other values only bring a
    // warning and leave F2 unchanged.
    if (Cen != 1) warn(" Warning! ICENT should be equal to 1");
    if (Nsym != 0) warn(" Warning! NSYM should be equal to 0");
    if (Nat >= 1) set_cone_axis(Iph, first);
  }
  const float s = std::sqrt(Stl2);
  const auto& axis = sfac().Cone_Axis;
  const float N[3] = {axis(1, Iph), axis(2, Iph), axis(3, Iph)};
  const float c = (N[0] * Hkl_Real[0] + N[1] * Hkl_Real[1] + N[2] * Hkl_Real[2]) / (2.0f * s);
  const bool fundamental = k == 0;
  // The abs keeps g from going negative when rounding lifts c^2 just above 1. For c = 0.5, g is
  // 0.75 for a fundamental reflection and 0.3125 for a satellite.
  const float g = fundamental ? std::abs(1.0f - c * c) : (1.0f + c * c) * 0.25f;
  std::array<int32_t, 3> H{};
  if (o.Hkl_Int) {
    H = *o.Hkl_Int;
  } else {
    // Integer indices enter the phases, while the real ones give the direction. Rounding takes the
    // nearest integer, so 1.2 becomes 1 but 1.7 becomes 2.
    for (int i = 0; i < 3; ++i) H[std::size_t(i)] = int32_t(std::lround(Hkl_Real[std::size_t(i)]));
  }

  // Kept between calls and only ever grown, so entries past Nat may be left over from a larger
  // phase.
  static std::vector<ConeAtom> atoms;
  if (atoms.size() < std::size_t(std::max(Nat, 0))) atoms.resize(std::size_t(Nat));
  float A = 0, B = 0;
  for (int32_t j = 0; j < Nat; ++j) {
    const int32_t i = Iat0 + j + 1;
    ConeAtom& ca = atoms[std::size_t(j)];
    const float phic = val(i, 7) * deg;
    ca.t = fundamental ? std::cos(phic) : std::sin(phic);
    ca.dt = (fundamental ? -std::sin(phic) : std::cos(phic)) * deg;
    ca.m = val(i, 6) * ca.t;
    // Slot 8 is in cycles: 0.25 shifts the angle a by a quarter turn. It does not enter the
    // fundamental reflections.
    const float rho = fundamental ? 0.0f : sigma * val(i, 8);
    const float a = two_pi * (float(H[0]) * val(i, 1) + float(H[1]) * val(i, 2) + float(H[2]) * val(i, 3) + rho);
    ::sincosf(a, &ca.sn, &ca.cs);
    const float f = magnetic_form_factor(Ipat, Atom_Mag_Species(i, Ipat), Stl2);
    // The moment stays out of w, so its derivative needs no division by Mom.
    ca.w = val(i, AS_Occ) * 0.2696f * f * std::exp(-Stl2 * val(i, AS_Biso));
    A += ca.w * ca.m * ca.cs;
    B += ca.w * ca.m * ca.sn;
  }
  const float m2 = A * A + B * B;
  F2 = g * m2;

  if (codes().Refined_Count == 0 || std::abs(runc().Cry) >= 2 || codes().No_Atom_Refinement(Iph)) return;
  float* deriv = ra.DERIV.data();
  const int32_t nderiv = ra.DERIV.extent(1);
  const float dg_dc = fundamental ? -2.0f * c : 0.5f * c;
  for (int32_t j = 0; j < Nat; ++j) {
    const int32_t i = Iat0 + j + 1;
    const ConeAtom& ca = atoms[std::size_t(j)];
    const float Cj = ca.w * ca.m * ca.cs, Sj = ca.w * ca.m * ca.sn;
    for (int32_t slot = 1; slot <= 10; ++slot) {
      // Phi and Theta count only for the first atom, which defines the axis for the whole phase.
      if (slot >= 9 && j > 0) break;
      const int32_t n = prm.Atom_Numbers(i, slot);
      if (n < 1 || n > nderiv) continue;
      float d = 0;
      if (slot <= 3) {
        // From dA/dx = -2 pi H Sj and dB/dx = 2 pi H Cj, put into 2 g (A dA + B dB).
        d = 2.0f * g * two_pi * float(H[std::size_t(slot - 1)]) * (B * Cj - A * Sj);
      } else if (slot == AS_Biso) {
        d = -2.0f * g * Stl2 * (A * Cj + B * Sj);
      } else if (slot == AS_Occ) {
        // The weight is formed again without the occupancy, since dividing w by it would fail at
        // zero occupancy.
        const float wo = 0.2696f * magnetic_form_factor(Ipat, Atom_Mag_Species(i, Ipat), Stl2) *
                         std::exp(-Stl2 * val(i, AS_Biso));
        d = 2.0f * g * wo * ca.m * (A * ca.cs + B * ca.sn);
      } else if (slot == 6) {
        d = 2.0f * g * ca.w * ca.t * (A * ca.cs + B * ca.sn);
      } else if (slot == 7) {
        d = 2.0f * g * ca.w * val(i, 6) * (A * ca.cs + B * ca.sn) * ca.dt;
      } else if (slot == 8) {
        d = fundamental ? 0.0f : 2.0f * g * two_pi * sigma * (B * Cj - A * Sj);
      } else {
        const int32_t b = slot == 9 ? 4 : 7;
        // The axis angles act on F2 only through c, so m2 stays fixed and the chain rule runs
        // through dg/dc.
        const float dc =
            (axis(b, Iph) * Hkl_Real[0] + axis(b + 1, Iph) * Hkl_Real[1] + axis(b + 2, Iph) * Hkl_Real[2]) / (2.0f * s);
        d = m2 * dg_dc * dc;
      }
      // Added rather than assigned, so atoms sharing a parameter number each contribute, scaled by
      // their own multiplier.
      deriv[n - 1] += prm.Atom_Codes(i, slot) * d;
    }
  }
}

}  // namespace kv
