// What the two halves of the constant-wavelength path share: the phase rows, the derivative
// classes and their tables, the per-reflection entries the profile of a point reuses, the ring
// slots' derivative lists, and the small helpers of both (parameter values, derivative
// accumulation, the reflection's indices, the negative-width lines).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "refinement/cycle/kv_cycle_detail.h"
#include "refinement/cycle/kv_cycles.h"
#include "refinement/cycle/kv_microstructure.h"
#include "refinement/cycle/kv_profiles.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/reflections/kv_reflection_lists.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"
#include "runtime/format.h"
#include "runtime/state_registry.h"

namespace kv::cw_detail {

inline constexpr float rad_deg = 57.29578f;
inline constexpr float rad2_deg = 114.59155f;

// Phase rows of the constant-wavelength path.
inline constexpr int32_t R_Scale = 1, R_U = 3, R_V = 4, R_W = 5, R_Asy1 = 14, R_X = 15, R_Y = 16, R_Shape = 17,
                  R_Strain1 = 18, R_Strain15 = 32, R_Xi = 33, R_IG = 34, R_Asy2 = 35, R_Asy3 = 36, R_Asy4 = 37,
                  R_Shift1 = 38, R_Shift3 = 40, R_41 = 41, R_42 = 42, R_U2 = 43, R_V2 = 44, R_W2 = 45, R_Ur = 46,
                  R_Vr = 47, R_Wr = 48, R_EtaR = 49, R_XR = 50, R_Size1 = 51, R_Size9 = 59, R_Shift64 = 64,
                  R_Shift84 = 84, R_Zero_ph = 95, R_SyCos_ph = 96, R_SySin_ph = 97;

// The quantity a parameter acts on at a point (the class of its stored derivative).
enum Cls : uint8_t {
  C_Int = 0,    // intensity: everything not listed
  C_HG2,        // squared (left) Gaussian width: U, V, W (also of lambda 2), special dHG2
  C_HR2,        // squared right width of the split pseudo-Voigt: U, V, W right
  C_IG,         // Gaussian size term
  C_Strain,     // strain parameters
  C_Xi,         // Lorentzian strain mixing
  C_X, C_Y,     // X and Y (Lorentzian width of Npr 7, shape of the others)
  C_Shape,      // the shape value eta0 or m0
  C_EtaR,       // eta0 and X of the right side (Npr 11)
  C_Size,       // size parameters
  C_41, C_42,   // the second shape values
  C_Cell,       // metric coefficients and propagation-vector components (stored twice the position)
  C_Pos,        // position at the point: zero and displacement terms
  C_PosR,       // the reflection's own position (hkl and special shifts, wavelength), which also
                // moves the shapes that depend on the angle
  C_SpecHL,     // special reflection: its Lorentzian width
  C_Fa, C_Fb,   // asymmetry Asy1 and Asy3; Asy2 and Asy4
  C_Count
};

// What the profile of a point takes from reflection k alone, made at the first point the
// reflection reaches after its parameters were computed, for the points after it: the shape
// value, the Xi row and the corrected peak position (its trigonometry) and the axial terms.
// The width and position the entry was made from are kept, so an entry whose reflection row
// changed since is made afresh.
struct PeakEntry {
  bool valid = false;
  float H = 0, tthk = 0;
  float P33 = 0, eta = 0, etar = 0, x_peak = 0, s_l = 0, d_l = 0;
};
// The refined parameters whose stored derivative in a ring slot is not zero, with their
// classes, listed when the reflection's parameters store the slot; the reflection and pattern
// they belong to. Runs of consecutive parameters of one class (the coordinates of a large
// structure) are kept as runs, the others one by one.
struct SlotEntry {
  int32_t j = 0, cls = 0;  // parameter index from 0, its class
};
struct SlotRun {
  int32_t first = 0, count = 0, cls = 0;
};
struct SlotList {
  int32_t k = 0, p = 0;
  std::vector<SlotEntry> entries;
  std::vector<SlotRun> runs;
};
inline constexpr int32_t Shortest_Run = 8;
struct CwCache {
  ClassTables classes;
  std::vector<uint8_t> beyond;            // (k, p): the reflection lies beyond the sphere
  std::vector<PeakEntry> peaks;          // (k, p)
  std::vector<SlotList> slots;           // ring slot - 1
  void reset() { reset_record(*this); }
};
inline CwCache& cache() {
  static CwCache c;
  return c;
}
// The geometric factor (Lorentz, polarisation, absorption) that REFS(k, 3) of each reflection
// holds, the REFS(k, 3) value it was last written as and the pass of that write; keyed by
// pattern, code word and vector number, so a sort of the list keeps the link and a row made
// afresh is noticed. The pass counts the cycle driver's passes over the patterns.
struct LpEntry {
  float lp = 0, refs3 = 0;
  int64_t pass = 0;
};
struct LpTrack {
  std::array<std::unordered_map<uint64_t, LpEntry>, NPATT> rows;
  int64_t pass = 0;
  void reset() { reset_record(*this); }
};
inline LpTrack& lp_track() {
  static LpTrack t;
  return t;
}

[[gnu::always_inline]] inline float pv(int32_t ph, int32_t row, int32_t p) {
  return params().Phase_Values(ph, row, p);
}
[[gnu::always_inline]] inline float gv(int32_t slot, int32_t p) { return params().Global_Values(slot, p); }

// The multiplier of a parameter's word while the codes are decoded (DERIV carries it).
inline float phase_mult(int32_t ph, int32_t row, int32_t p) {
  return program().Codes_Decoded ? params().Phase_Codes(ph, row, p) : 1.0f;
}
inline float global_mult(int32_t slot, int32_t p) { return program().Codes_Decoded ? params().Global_Codes(slot, p) : 1.0f; }

inline void add_phase(int32_t ph, int32_t row, int32_t p, float value) {
  const int32_t n = params().Phase_Numbers(ph, row, p);
  if (n > 0) arrays().DERIV(n) += phase_mult(ph, row, p) * value;
}
inline void add_global(int32_t slot, int32_t p, float value) {
  const int32_t n = params().Global_Numbers(slot, p);
  if (n > 0) arrays().DERIV(n) += global_mult(slot, p) * value;
}

// Propagation vectors of a phase whose components may be refined.
inline int32_t ph_k_count(int32_t ph) {
  const int32_t n = std::abs(kv::ph(ph).Nvk);
  return params().Kvec_Numbers.allocated() ? std::min(n, params().Kvec_Numbers.ubound(2)) : 0;
}

// Reflections beyond the limiting sphere in this cycle, by (reflection, pattern).
[[gnu::always_inline]] inline uint8_t& beyond_sphere(int32_t k, int32_t p) {
  CwCache& c = cache();
  const std::size_t R = std::size_t(dims().MaxREFLX);
  const std::size_t need = R * std::size_t(dims().npatt);
  if (c.beyond.size() != need) c.beyond.assign(need, 0);
  return c.beyond[std::size_t(k - 1) + R * std::size_t(p - 1)];
}

[[gnu::always_inline]] inline PeakEntry& peak_entry(int32_t k, int32_t p) {
  CwCache& c = cache();
  const std::size_t R = std::size_t(dims().MaxREFLX);
  const std::size_t need = R * std::size_t(dims().npatt);
  if (c.peaks.size() != need) c.peaks.assign(need, PeakEntry{});
  return c.peaks[std::size_t(k - 1) + R * std::size_t(p - 1)];
}

[[gnu::always_inline]] inline SlotList& slot_list(int32_t s) {
  CwCache& c = cache();
  const std::size_t O = std::size_t(dims().MaxOVERL);
  if (c.slots.size() != O) c.slots.assign(O, SlotList{});
  return c.slots[std::size_t(s - 1)];
}

// The class table of phase ph in pattern p (rows in the order of the table; the first class
// given to a parameter number stays).
inline const std::vector<uint8_t>& class_table(int32_t ph, int32_t p) {
  return cache().classes.get(ph, p, C_Int, [&](auto& mark) {
    const auto& num = params().Phase_Numbers;
    auto row = [&](int32_t r, Cls k) { mark(num(ph, r, p), k); };
    for (int32_t r : {R_U, R_V, R_W, R_U2, R_V2, R_W2}) row(r, C_HG2);
    for (int32_t r : {R_Ur, R_Vr, R_Wr}) row(r, C_HR2);
    row(R_IG, C_IG);
    for (int32_t r = R_Strain1; r <= R_Strain15; ++r) row(r, C_Strain);
    row(R_Xi, C_Xi);
    row(R_X, C_X);
    row(R_Y, C_Y);
    row(R_Shape, C_Shape);
    row(R_EtaR, C_EtaR);
    row(R_XR, C_EtaR);
    for (int32_t r = R_Size1; r <= R_Size9; ++r) row(r, C_Size);
    row(R_41, C_41);
    row(R_42, C_42);
    for (int32_t r = PS_Cell_A; r <= PS_Cell_F; ++r) row(r, C_Cell);
    for (int32_t j = 1; j <= ph_k_count(ph); ++j)
      for (int32_t i = 1; i <= 3; ++i) mark(params().Kvec_Numbers(ph, j, i), C_Cell);
    for (int32_t s : {GS_Zero, GS_SyCos, GS_SySin}) mark(params().Global_Numbers(s, p), C_Pos);
    mark(params().Global_Numbers(GS_Lambda, p), C_PosR);
    for (int32_t r : {R_Zero_ph, R_SyCos_ph, R_SySin_ph}) row(r, C_Pos);
    for (int32_t r = R_Shift1; r <= R_Shift3; ++r) row(r, C_PosR);
    if (kv::ph(ph).ModS != 0)
      for (int32_t r = R_Shift64; r <= R_Shift84; ++r) row(r, C_PosR);
    int32_t before = 0;
    for (int32_t k = 1; k < ph; ++k) before += php(k, p).Nsp_Ref;
    for (int32_t j = 1; j <= php(ph, p).Nsp_Ref; ++j) {
      const int32_t base = 3 * (before + j - 1) + params().Last_Slot(ph) + 1;
      if (base + 2 > params().Phase_Numbers.ubound(2)) break;
      row(base, C_HG2);
      row(base + 1, C_SpecHL);
      row(base + 2, C_PosR);
    }
    for (int32_t r : {R_Asy1, R_Asy3}) row(r, C_Fa);
    for (int32_t r : {R_Asy2, R_Asy4}) row(r, C_Fb);
  });
}

// The indices of reflection k (satellites: plus the propagation vector of the phase).
inline murv::Vec3f reflection_vector(int32_t k, int32_t p, int32_t ph, int32_t& ivk) {
  const Refinement_Arrays& a = arrays();
  const std::array<int32_t, 3> hkl = irefs_hkl(a.IREFS(k, p));
  murv::Vec3f v{float(hkl[0]), float(hkl[1]), float(hkl[2])};
  ivk = a.IHKL(k, p);
  if (ivk > 0 && ivk <= params().Kvec_Values.ubound(2))
    for (int32_t i = 0; i < 3; ++i) v[std::size_t(i)] += params().Kvec_Values(ph, ivk, i + 1);
  return v;
}

// The three constant-wavelength paths share their computation: the fast and pseudo-Voigt
// paths are the general one for the phases their calculation modes admit, with their own
// listing lines and, for the fast path, its three profile functions.
enum class PathKind { General, Fast, Pv };

// The listing line of a fixed negative width: which 0 the Gaussian, 1 the Lorentzian width.
inline void negative_width_line(PathKind kind, int32_t which, float pos, int32_t ph) {
  fio::Unit* u = run_unit(Unit_Listing);
  if (!u) return;
  const char* what = which == 0 ? " => Square of FWHM(G) < 0 at 2theta: "
                     : kind == PathKind::Fast ? " => Lorentzian FWHM <0 at 2theta: "
                                               : " => Lorentzian FWHM < 0 at 2theta: ";
  const char* fix = kind == PathKind::Fast ? (which == 0 ? "  Fixing to HG=1.0e-10" : "  Fixing to HL=1.0e-10")
                                            : (which == 0 ? " -> Fixing to HG=1.0e-10" : " -> Fixing to HL=1.0e-10");
  if (kind == PathKind::General) fio::write(u->out(), "(a,f10.4,a,i3,a)", what, pos, " for phase no. ", ph, fix);
  else fio::write(u->out(), "(a,f8.3,a,i4,a)", what, pos, " for phase no. ", ph, fix);
}

// sin^2 of the Bragg angle of reflection k (phase ph) from the metric coefficients and the
// wavelength of its component; v the indices (with the propagation vector), Q = 1/d^2.
inline float bragg_sin2(int32_t k, int32_t p, int32_t ph, murv::Vec3f& v, int32_t& ivk, float& Q) {
  v = reflection_vector(k, p, ph, ivk);
  const float A_ = pv(ph, PS_Cell_A, p), B_ = pv(ph, PS_Cell_B, p), C_ = pv(ph, PS_Cell_C, p);
  const float D_ = pv(ph, PS_Cell_D, p), E_ = pv(ph, PS_Cell_E, p), F_ = pv(ph, PS_Cell_F, p);
  const float h = v[0], kk = v[1], l = v[2];
  Q = A_ * h * h + B_ * kk * kk + C_ * l * l + D_ * kk * l + E_ * h * l + F_ * h * kk;
  const float lambda = pat(p).Lambda_Pair(irefs_wave(arrays().IREFS(k, p)) == 2 ? 2 : 1);
  return Q * lambda * lambda / 4.0f;
}

// tan(theta) and tan(2 theta) of the ring slot s, which the asymmetry correction reads.
inline void set_tangents(int32_t s, float sin2) {
  Refinement_Arrays& a = arrays();
  const float cos2 = 1.0f - sin2, tanth = std::sqrt(sin2 / cos2);
  a.TANN(s) = tanth;
  const float tth = 2.0f * std::atan(tanth);
  a.TANN2(s) = std::sin(tth) / std::cos(tth);
}

}  // namespace kv::cw_detail
