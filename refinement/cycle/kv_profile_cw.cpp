// The general constant-wavelength path: the parameters of a reflection once per cycle
// (Bragg angle, widths, total FWHM and mixing, position, structure factor through the kernel
// of the phase's job, intensity correction, the trigonometry of the asymmetry correction and
// the stored derivatives of every refined parameter) and the profile of a point (the sum of
// its reflections with the derivatives of each parameter class, then the background, YC and
// the normal equations).
//
// Derivatives are formed in two stages: per reflection the derivative of the quantity a
// parameter acts on, times the intensity, is stored in the reflection's ring slot; per point
// it is multiplied by the relative derivative of the peak (profile value times asymmetry
// factor) with respect to that quantity. A table per phase and pattern, built once per cycle,
// maps each parameter number to the quantity (its class).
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
#include "refinement/state/kv_run.h"
#include "refinement/state/kv_state.h"
#include "runtime/format.h"
#include "runtime/state_registry.h"

namespace kv {

namespace {

constexpr float rad_deg = 57.29578f;
constexpr float rad2_deg = 114.59155f;

// Phase rows of the constant-wavelength path.
constexpr int32_t R_Scale = 1, R_U = 3, R_V = 4, R_W = 5, R_Asy1 = 14, R_X = 15, R_Y = 16, R_Shape = 17,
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
struct Peak_Entry {
  bool valid = false;
  float H = 0, tthk = 0;
  float P33 = 0, eta = 0, etar = 0, x_peak = 0, s_l = 0, d_l = 0;
};
// The refined parameters whose stored derivative in a ring slot is not zero, with their
// classes, listed when the reflection's parameters store the slot; the reflection and pattern
// they belong to. Runs of consecutive parameters of one class (the coordinates of a large
// structure) are kept as runs, the others one by one.
struct Slot_Entry {
  int32_t j = 0, cls = 0;  // parameter index from 0, its class
};
struct Slot_Run {
  int32_t first = 0, count = 0, cls = 0;
};
struct Slot_List {
  int32_t k = 0, p = 0;
  std::vector<Slot_Entry> entries;
  std::vector<Slot_Run> runs;
};
constexpr int32_t Shortest_Run = 8;
struct Cw_Cache {
  Class_Tables classes;
  std::vector<uint8_t> beyond;            // (k, p): the reflection lies beyond the sphere
  std::vector<Peak_Entry> peaks;          // (k, p)
  std::vector<Slot_List> slots;           // ring slot - 1
  void reset() { reset_record(*this); }
};
Cw_Cache& cache() {
  static Cw_Cache c;
  return c;
}
// The geometric factor (Lorentz, polarisation, absorption) that REFS(k, 3) of each reflection
// holds, the REFS(k, 3) value it was last written as and the pass of that write; keyed by
// pattern, code word and vector number, so a sort of the list keeps the link and a row made
// afresh is noticed. The pass counts the cycle driver's passes over the patterns.
struct Lp_Entry {
  float lp = 0, refs3 = 0;
  int64_t pass = 0;
};
struct Lp_Track {
  std::array<std::unordered_map<uint64_t, Lp_Entry>, NPATT> rows;
  int64_t pass = 0;
  void reset() { reset_record(*this); }
};
Lp_Track& lp_track() {
  static Lp_Track t;
  return t;
}
const fio::Registered_State registrations[] = {
    {"kv::cw_profile_cache", fio::State_Scope::Run, [] { cache().reset(); }},
    {"kv::intensity_factor_track", fio::State_Scope::Run, [] { lp_track().reset(); }},
};

[[gnu::always_inline]] inline float pv(int32_t ph, int32_t row, int32_t p) {
  return params().Phase_Values(ph, row, p);
}
[[gnu::always_inline]] inline float gv(int32_t slot, int32_t p) { return params().Global_Values(slot, p); }

// The multiplier of a parameter's word while the codes are decoded (DERIV carries it).
float phase_mult(int32_t ph, int32_t row, int32_t p) {
  return program().Codes_Decoded ? params().Phase_Codes(ph, row, p) : 1.0f;
}
float global_mult(int32_t slot, int32_t p) { return program().Codes_Decoded ? params().Global_Codes(slot, p) : 1.0f; }

void add_phase(int32_t ph, int32_t row, int32_t p, float value) {
  const int32_t n = params().Phase_Numbers(ph, row, p);
  if (n > 0) arrays().DERIV(n) += phase_mult(ph, row, p) * value;
}
void add_global(int32_t slot, int32_t p, float value) {
  const int32_t n = params().Global_Numbers(slot, p);
  if (n > 0) arrays().DERIV(n) += global_mult(slot, p) * value;
}

// Propagation vectors of a phase whose components may be refined.
int32_t ph_k_count(int32_t ph) {
  const int32_t n = std::abs(kv::ph(ph).Nvk);
  return params().Kvec_Numbers.allocated() ? std::min(n, params().Kvec_Numbers.ubound(2)) : 0;
}

// Reflections beyond the limiting sphere in this cycle, by (reflection, pattern).
[[gnu::always_inline]] inline uint8_t& beyond_sphere(int32_t k, int32_t p) {
  Cw_Cache& c = cache();
  const std::size_t R = std::size_t(dims().MaxREFLX);
  const std::size_t need = R * std::size_t(dims().npatt);
  if (c.beyond.size() != need) c.beyond.assign(need, 0);
  return c.beyond[std::size_t(k - 1) + R * std::size_t(p - 1)];
}

[[gnu::always_inline]] inline Peak_Entry& peak_entry(int32_t k, int32_t p) {
  Cw_Cache& c = cache();
  const std::size_t R = std::size_t(dims().MaxREFLX);
  const std::size_t need = R * std::size_t(dims().npatt);
  if (c.peaks.size() != need) c.peaks.assign(need, Peak_Entry{});
  return c.peaks[std::size_t(k - 1) + R * std::size_t(p - 1)];
}

[[gnu::always_inline]] inline Slot_List& slot_list(int32_t s) {
  Cw_Cache& c = cache();
  const std::size_t O = std::size_t(dims().MaxOVERL);
  if (c.slots.size() != O) c.slots.assign(O, Slot_List{});
  return c.slots[std::size_t(s - 1)];
}

// The class table of phase ph in pattern p (rows in the order of the table; the first class
// given to a parameter number stays).
const std::vector<uint8_t>& class_table(int32_t ph, int32_t p) {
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
murv::Vec3f reflection_vector(int32_t k, int32_t p, int32_t ph, int32_t& ivk) {
  const Refinement_Arrays& a = arrays();
  const std::array<int32_t, 3> hkl = Irefs_Hkl(a.IREFS(k, p));
  murv::Vec3f v{float(hkl[0]), float(hkl[1]), float(hkl[2])};
  ivk = a.IHKL(k, p);
  if (ivk > 0 && ivk <= params().Kvec_Values.ubound(2))
    for (int32_t i = 0; i < 3; ++i) v[std::size_t(i)] += params().Kvec_Values(ph, ivk, i + 1);
  return v;
}

// The three constant-wavelength paths share their computation: the fast and pseudo-Voigt
// paths are the general one for the phases their calculation modes admit, with their own
// listing lines and, for the fast path, its three profile functions.
enum class Path_Kind { General, Fast, Pv };

// The listing line of a fixed negative width: which 0 the Gaussian, 1 the Lorentzian width.
void negative_width_line(Path_Kind kind, int32_t which, float pos, int32_t ph) {
  fio::Unit* u = run_unit(Unit_Listing);
  if (!u) return;
  const char* what = which == 0 ? " => Square of FWHM(G) < 0 at 2theta: "
                     : kind == Path_Kind::Fast ? " => Lorentzian FWHM <0 at 2theta: "
                                               : " => Lorentzian FWHM < 0 at 2theta: ";
  const char* fix = kind == Path_Kind::Fast ? (which == 0 ? "  Fixing to HG=1.0e-10" : "  Fixing to HL=1.0e-10")
                                            : (which == 0 ? " -> Fixing to HG=1.0e-10" : " -> Fixing to HL=1.0e-10");
  if (kind == Path_Kind::General) fio::write(u->out(), "(a,f10.4,a,i3,a)", what, pos, " for phase no. ", ph, fix);
  else fio::write(u->out(), "(a,f8.3,a,i4,a)", what, pos, " for phase no. ", ph, fix);
}

void reflection_params(int32_t k, int32_t p, bool& neg_g, bool& neg_l, Path_Kind kind);
void calc_profile(int32_t& i, int32_t p, float x, Path_Kind kind);

}  // namespace

// ---- reflection parameters -------------------------------------------------------------------

void Reflection_Params_Cw(int32_t k, int32_t p, bool& neg_g, bool& neg_l) {
  reflection_params(k, p, neg_g, neg_l, Path_Kind::General);
}
void Reflection_Params_Cw_Fast(int32_t k, int32_t p, bool& neg_g, bool& neg_l) {
  reflection_params(k, p, neg_g, neg_l, Path_Kind::Fast);
}
void Reflection_Params_Pv(int32_t k, int32_t p, bool& neg_g, bool& neg_l) {
  reflection_params(k, p, neg_g, neg_l, Path_Kind::Pv);
}

void New_Intensity_Factor_Pass() { ++lp_track().pass; }

void Track_Intensity_Factor(int32_t k, int32_t p, float lp_now) {
  if (p < 1 || p > NPATT || lp_now == 0.0f || !std::isfinite(lp_now)) return;
  Refinement_Arrays& a = arrays();
  Lp_Track& t = lp_track();
  const uint64_t key = (uint64_t(uint32_t(a.IREFS(k, p))) << 32) | uint32_t(a.IHKL(k, p));
  auto [it, fresh] = t.rows[std::size_t(p - 1)].try_emplace(key);
  Lp_Entry& e = it->second;
  float& q = a.REFS(k, 3, p);
  if (!fresh && e.refs3 == q) {
    if (e.pass == t.pass) return;  // once per pass
    if (e.lp != 0.0f && lp_now != e.lp) q *= lp_now / e.lp;
  }
  e.lp = lp_now;
  e.refs3 = q;
  e.pass = t.pass;
}

void Sfac_Nuclear_Fast(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat, int32_t iat0,
                       int32_t cen, const Hkl_Real3& hkl, float stl2, float& F2, const Sfac_Options& options) {
  kernel_table().Sfac_Nuclear(pattern, reflection, phase, nsym, nat, iat0, cen, hkl, stl2, F2, options);
}

namespace {

// sin^2 of the Bragg angle of reflection k (phase ph) from the metric coefficients and the
// wavelength of its component; v the indices (with the propagation vector), Q = 1/d^2.
float bragg_sin2(int32_t k, int32_t p, int32_t ph, murv::Vec3f& v, int32_t& ivk, float& Q) {
  v = reflection_vector(k, p, ph, ivk);
  const float A_ = pv(ph, PS_Cell_A, p), B_ = pv(ph, PS_Cell_B, p), C_ = pv(ph, PS_Cell_C, p);
  const float D_ = pv(ph, PS_Cell_D, p), E_ = pv(ph, PS_Cell_E, p), F_ = pv(ph, PS_Cell_F, p);
  const float h = v[0], kk = v[1], l = v[2];
  Q = A_ * h * h + B_ * kk * kk + C_ * l * l + D_ * kk * l + E_ * h * l + F_ * h * kk;
  const float lambda = pat(p).Lambda_Pair(Irefs_Wave(arrays().IREFS(k, p)) == 2 ? 2 : 1);
  return Q * lambda * lambda / 4.0f;
}

// tan(theta) and tan(2 theta) of the ring slot s, which the asymmetry correction reads.
void set_tangents(int32_t s, float sin2) {
  Refinement_Arrays& a = arrays();
  const float cos2 = 1.0f - sin2, tanth = std::sqrt(sin2 / cos2);
  a.TANN(s) = tanth;
  const float tth = 2.0f * std::atan(tanth);
  a.TANN2(s) = std::sin(tth) / std::cos(tth);
}

// What the steps of one reflection's parameters share.
struct Cw_Reflection {
  int32_t ph, npr, wave, s;
  int32_t rU, rV, rW;  // the rows of U, V, W (those of the second wavelength when it has its own)
  float U, V, W, IG;
  int32_t spec = 0;  // the special reflection's first row
  float dHG2 = 0, dHL = 0, dShift = 0;
  int32_t ivk = 0;
  murv::Vec3f v;
  float Q = 0, lambda, sin2, h, kk, l;
  float A_, B_, C_, D_, E_, F_;  // the metric coefficients
  float cos2, tan2, tanth, costh, sinth, tth, sin2t, cos2t, d, Bd;
  float S = 0, Z = 0, sigma = 0;  // strain, size and shift
  float dS[Micro_Deriv_Count], dZ[Micro_Deriv_Count], dsig[Micro_Deriv_Count];
  float xi, Xp = 0, Yp = 0, Up;
  float pos, c_disp, xprime, H;
  bool use_asym;
};

// The Gaussian and Lorentzian widths and the total FWHM (a negative width is reported and
// held at 1.0e-10).
void cw_widths(int32_t k, int32_t p, Cw_Reflection& c, bool& neg_g, bool& neg_l, Path_Kind kind) {
  Refinement_Arrays& a = arrays();
  const Pattern_Controls& pc = pat(p);
  const int32_t ph = c.ph, npr = c.npr;
  const float tanth = c.tanth, costh = c.costh;
  float HG2 = c.W + a.GGI(k, p) + c.dHG2 + c.IG / c.cos2 + c.Bd * c.Bd + (c.V + c.Up * tanth) * tanth;
  c.c_disp = pc.Cos2T_Flag ? c.cos2t : costh;
  c.xprime = c.pos + gv(GS_SyCos, p) * c.c_disp + gv(GS_SySin, p) * c.sin2t;
  if (npr == 11 && c.xprime <= 90.0f) HG2 += pv(ph, R_41, p) / c.tan2;
  if (HG2 >= 0.0f) {
    a.HALFG(k, p) = std::sqrt(HG2);
  } else {
    a.HALFG(k, p) = 1.0e-10f;
    neg_g = true;
    negative_width_line(kind, 0, c.pos, ph);
  }
  if (npr == 7) {
    const float HL = c.dHL + a.CCI(k, p) + c.Xp * tanth + c.Yp / costh;
    if (HL < 0.0f) {
      a.HALFL(k, p) = 1.0e-10f;
      neg_l = true;
      negative_width_line(kind, 1, c.pos, ph);
    } else {
      a.HALFL(k, p) = HL;
    }
    float eta = 0;
    Pv_Fwhm_Eta(a.HALFG(k, p), a.HALFL(k, p), c.H, eta);
    a.GAM(k, p) = eta;
  } else {
    c.H = a.HALFG(k, p);
  }
  if (npr == 11) {
    float HR2 = c.IG / c.cos2 + tanth * ((c.S + pv(ph, R_Ur, p)) * tanth + pv(ph, R_Vr, p)) + pv(ph, R_Wr, p);
    if (c.xprime > 90.0f) HR2 += pv(ph, R_42, p) / c.tan2;
    a.HALFL(k, p) = HR2 < 0.0f ? 1.0e-10f : std::sqrt(HR2);
  }
  a.REFS(k, 1, p) = c.H;
}

// Stored derivatives of the scale, the widths' and shape parameters and the metric.
void cw_profile_derivatives(int32_t p, const Cw_Reflection& c, float T) {
  Refinement_Arrays& a = arrays();
  const int32_t ph = c.ph, npr = c.npr;
  const float tanth = c.tanth, tan2 = c.tan2, pos = c.pos;
  const float h = c.h, kk = c.kk, l = c.l;
  const float scale = pv(ph, R_Scale, p);
  if (scale != 0.0f) add_phase(ph, R_Scale, p, T / scale);
  add_phase(ph, c.rU, p, T * tan2);
  add_phase(ph, c.rV, p, T * tanth);
  add_phase(ph, c.rW, p, T);
  if (npr == 11) {
    add_phase(ph, R_Ur, p, T * tan2);
    add_phase(ph, R_Vr, p, T * tanth);
    add_phase(ph, R_Wr, p, T);
  }
  add_phase(ph, R_IG, p, T / c.cos2);
  if (npr == 7) add_phase(ph, R_Xi, p, tanth * T * std::fabs(a.HSS(c.s)));
  else add_phase(ph, R_Xi, p, T * c.H);
  switch (npr) {
    case 7:
      add_phase(ph, R_X, p, T);
      add_phase(ph, R_Y, p, T / c.costh);
      break;
    case 4:
      add_phase(ph, R_X, p, T);
      add_phase(ph, R_Y, p, T);
      break;
    case 5: case 12: case 11:
      add_phase(ph, R_X, p, T * pos);
      break;
    case 6:
      add_phase(ph, R_X, p, 100.0f * T / pos);
      add_phase(ph, R_Y, p, 10000.0f * T / (pos * pos));
      break;
    default: break;
  }
  if (npr == 4 || npr == 5 || npr == 6 || npr == 11 || npr == 12) add_phase(ph, R_Shape, p, T);
  if (npr == 11) {
    add_phase(ph, R_EtaR, p, T);
    add_phase(ph, R_XR, p, T * pos);
  }
  const float cf = (c.lambda * c.lambda / 4.0f) * rad2_deg * T / (c.sinth * c.costh);
  add_phase(ph, PS_Cell_A, p, cf * h * h);
  add_phase(ph, PS_Cell_B, p, cf * kk * kk);
  add_phase(ph, PS_Cell_C, p, cf * l * l);
  add_phase(ph, PS_Cell_D, p, cf * kk * l);
  add_phase(ph, PS_Cell_E, p, cf * h * l);
  add_phase(ph, PS_Cell_F, p, cf * h * kk);
  if (c.ivk > 0) {
    const float dq[3] = {2.0f * c.A_ * h + c.F_ * kk + c.E_ * l, 2.0f * c.B_ * kk + c.F_ * h + c.D_ * l,
                         2.0f * c.C_ * l + c.E_ * h + c.D_ * kk};
    for (int32_t i = 1; i <= 3; ++i) {
      const int32_t n = params().Kvec_Numbers(ph, c.ivk, i);
      if (n <= 0) continue;
      const float m = program().Codes_Decoded ? params().Kvec_Codes(ph, c.ivk, i) : 1.0f;
      a.DERIV(n) += m * cf * dq[i - 1];
    }
  }
}

// Stored derivatives of the strain (a term of U, or for Npr 7 of U and, through its root, of
// X), size (of Y, Npr 7) and shift (of the position) parameters, the position's and the
// asymmetry's.
void cw_position_derivatives(int32_t p, const Cw_Reflection& c, const Phase_Controls& pf, float T) {
  const Refinement_Arrays& a = arrays();
  const Pattern_Controls& pc = pat(p);
  const int32_t ph = c.ph, npr = c.npr;
  const float tanth = c.tanth, tan2 = c.tan2;
  const float strain_f = npr == 7 ? 0.5f * tanth * T : tan2 * T;
  for (int32_t i = 1; i <= R_Strain15 - R_Strain1 + 1; ++i)
    if (c.dS[i - 1] != 0.0f) add_phase(ph, R_Strain1 + i - 1, p, strain_f * c.dS[i - 1]);
  if (npr == 7 && (pf.Size_Model != 0 || pf.Str > 1))
    for (int32_t i = 1; i <= R_Size9 - R_Size1 + 1; ++i)
      if (c.dZ[i - 1] != 0.0f) add_phase(ph, R_Size1 + i - 1, p, c.dZ[i - 1] * T / c.costh);
  if (pf.ModS != 0)
    for (int32_t i = 1; i <= Micro_Deriv_Count; ++i) {
      const int32_t r = Hkl_Shift_Row(pf.ModS, i);
      if (r > 0 && c.dsig[i - 1] != 0.0f) add_phase(ph, r, p, T * c.dsig[i - 1]);
    }
  if (c.spec > 0) {
    add_phase(ph, c.spec, p, T);
    if (npr == 7) add_phase(ph, c.spec + 1, p, T);
    add_phase(ph, c.spec + 2, p, T);
  }
  add_global(GS_Zero, p, T);
  add_global(GS_SyCos, p, T * c.c_disp);
  add_global(GS_SySin, p, T * c.sin2t);
  add_global(GS_Lambda, p, rad2_deg * T * tanth / pc.Lambda_Pair(1));
  add_phase(ph, R_Zero_ph, p, T);
  add_phase(ph, R_SyCos_ph, p, T * c.c_disp);
  add_phase(ph, R_SySin_ph, p, T * c.sin2t);
  if (c.use_asym) {
    add_phase(ph, R_Asy1, p, -T / tanth);
    add_phase(ph, R_Asy2, p, -T / tanth);
    add_phase(ph, R_Asy3, p, -T / a.TANN2(c.s));
    add_phase(ph, R_Asy4, p, -T / a.TANN2(c.s));
  }
  if ((npr == 7 || npr == 12) && c.use_asym) {
    add_phase(ph, R_41, p, T);
    add_phase(ph, R_42, p, T);
  } else if (npr == 4) {
    add_phase(ph, R_41, p, T);
    add_phase(ph, R_42, p, T);
  } else if (npr == 11) {
    if (c.xprime <= 90.0f) add_phase(ph, R_41, p, T / tan2);
    else add_phase(ph, R_42, p, T / tan2);
  }
}

// The slot's non-zero derivatives, which are all the profile of a point adds.
void list_slot_derivatives(int32_t k, int32_t p, int32_t ph, int32_t s, int32_t npar) {
  Refinement_Arrays& a = arrays();
  Slot_List& list = slot_list(s);
  const std::vector<uint8_t>& cls = class_table(ph, p);
  list.k = k;
  list.p = p;
  list.entries.clear();
  list.runs.clear();
  const float* ds = &a.dersto(s, 1);
  // A run may hold zeros among its parameters of one class: g c 0 is a zero, and adding a
  // zero to a sum that began at +0 changes none of its bits (while g c is finite).
  for (int32_t j = 0; j < npar;) {
    if (ds[j] == 0.0f) {
      ++j;
      continue;
    }
    const uint8_t c = cls[std::size_t(j) + 1];
    int32_t e = j + 1, last = j, nonzero = 1;
    for (; e < npar; ++e) {
      if (ds[e] == 0.0f) continue;
      if (cls[std::size_t(e) + 1] != c) break;
      last = e;
      ++nonzero;
    }
    if (nonzero >= Shortest_Run) {
      list.runs.push_back({j, last + 1 - j, c});
    } else {
      for (int32_t m = j; m <= last; ++m)
        if (ds[m] != 0.0f) list.entries.push_back({m, c});
    }
    j = last + 1;
  }
}

// The axial (layer) broadening in degrees.
float layer_broadening(const Phase_Controls& pf, const Cw_Reflection& c) {
  float Yd = 0.0f;
  if (pf.Layer_Axis >= 1 && pf.Layer_Axis <= 3) {
    const std::size_t ax = std::size_t(pf.Layer_Axis - 1), o1 = (ax + 1) % 3, o2 = (ax + 2) % 3;
    if (fio::nint(c.v[o1]) != 0 || fio::nint(c.v[o2]) != 0) {
      const float rec = pf.Phase_Cell.rec_len[ax];
      Yd = c.d * c.v[ax] * rec * rec;
    }
  }
  return rad2_deg * c.lambda * Yd / c.costh;
}

// Strain, size and shift with their parameter derivatives (when parameters are refined), and
// the width terms they give.
void cw_microstructure(int32_t k, int32_t p, Cw_Reflection& c, bool micro_d) {
  Refinement_Arrays& a = arrays();
  const int32_t ph = c.ph;
  const fio::Mat3f Qf = Phase_Metric(ph, p);
  STRAIN(p, k, c.h, c.kk, c.l, ph, c.S, c.Q, Qf, micro_d ? c.dS : nullptr);
  Aniso_Size_Broadening(p, k, c.wave, c.h, c.kk, c.l, ph, c.Z, c.Q, Qf, micro_d ? c.dZ : nullptr);
  c.xi = pv(ph, R_Xi, p);
  const float xi = c.xi;
  if (c.npr == 7) {
    // sqrt|S| enters the Lorentzian width; HSS keeps the sign of S for the derivatives.
    a.HSS(c.s) = std::copysign(std::sqrt(std::fabs(c.S)), c.S);
    c.Xp = pv(ph, R_X, p) + xi * std::fabs(a.HSS(c.s));
    c.Yp = pv(ph, R_Y, p) + c.Z;
    c.Up = c.U + (1.0f - xi) * (1.0f - xi) * c.S;
  } else {
    c.Up = c.U + c.S;
  }
  Hkl_Peak_Shift(p, k, c.wave, c.h, c.kk, c.l, ph, c.tanth, c.sigma, c.Q, Qf, micro_d ? c.dsig : nullptr);
}

void reflection_params(int32_t k, int32_t p, bool& neg_g, bool& neg_l, Path_Kind kind) {
  Refinement_Arrays& a = arrays();
  const int32_t npar = codes().Refined_Count;
  if (npar > 0) std::fill_n(&a.DERIV(1), npar, 0.0f);
  peak_entry(k, p).valid = false;
  const int32_t code = a.IREFS(k, p);
  const int32_t ph = Irefs_Phase(code);
  if (php(ph, p).Contrib == 0) return;
  const Pattern_Controls& pc = pat(p);
  Cw_Reflection c;
  c.ph = ph;
  c.npr = php(ph, p).Npr;
  c.wave = Irefs_Wave(code);
  const bool lam2_uvw = c.wave == 2 && pc.Ratio_Negative_Flag != 0;
  c.rU = lam2_uvw ? R_U2 : R_U, c.rV = lam2_uvw ? R_V2 : R_V, c.rW = lam2_uvw ? R_W2 : R_W;
  c.U = pv(ph, c.rU, p), c.V = pv(ph, c.rV, p), c.W = pv(ph, c.rW, p), c.IG = pv(ph, R_IG, p);
  if (a.SPEC_REF(k, p) & 1) {
    c.spec = a.ICOD(k, p);
    c.dHG2 = pv(ph, c.spec, p);
    c.dHL = pv(ph, c.spec + 1, p);
    c.dShift = pv(ph, c.spec + 2, p);
  }
  c.lambda = pc.Lambda_Pair(c.wave == 2 ? 2 : 1);
  const float sin2 = c.sin2 = bragg_sin2(k, p, ph, c.v, c.ivk, c.Q);
  c.h = c.v[0], c.kk = c.v[1], c.l = c.v[2];
  c.A_ = pv(ph, PS_Cell_A, p), c.B_ = pv(ph, PS_Cell_B, p), c.C_ = pv(ph, PS_Cell_C, p);
  c.D_ = pv(ph, PS_Cell_D, p), c.E_ = pv(ph, PS_Cell_E, p), c.F_ = pv(ph, PS_Cell_F, p);
  // Beyond the limiting sphere: nothing this cycle, and the profile skips the reflection (its
  // values of an earlier cycle stay unused).
  beyond_sphere(k, p) = (sin2 <= 1.0f && sin2 > 0.0f) ? 0 : 1;
  if (beyond_sphere(k, p)) return;
  const int32_t s = c.s = (k % dims().MaxOVERL) + 1;
  c.cos2 = 1.0f - sin2, c.tan2 = sin2 / c.cos2;
  c.tanth = std::sqrt(c.tan2), c.costh = std::sqrt(c.cos2), c.sinth = std::sqrt(sin2);
  c.tth = 2.0f * std::atan(c.tanth);
  c.sin2t = std::sin(c.tth), c.cos2t = std::cos(c.tth);
  set_tangents(s, sin2);
  const Phase_Controls& pf = kv::ph(ph);
  c.d = 1.0f / std::sqrt(c.Q);
  c.Bd = layer_broadening(pf, c);
  cw_microstructure(k, p, c, npar > 0);
  a.REFS(k, 2, p) = c.dShift + c.sigma + c.tth * rad_deg;
  a.REFS(k, 4, p) = c.d;
  {
    // The Lorentz-polarisation-absorption factor follows the position as cell and zero refine.
    float lp = 0.0f;
    Lorentz_Polar_Absorption(ph, p, sin2, c.sinth, c.costh, c.sigma + c.tth * rad_deg, lp, c.wave);
    Track_Intensity_Factor(k, p, lp);
  }
  c.pos = a.REFS(k, 2, p);
  c.use_asym = c.pos <= pc.AsyLim;
  cw_widths(k, p, c, neg_g, neg_l, kind);
  // Structure factor and intensity correction.
  Sfac_Dispatch(p, k, ph, Hkl_Real3{c.v[0], c.v[1], c.v[2]}, c.Q / 4.0f);
  float T = a.FF(k, p);
  Pref_Orient_Cw(p, c.wave, k, ph, c.Q, c.Q / 4.0f, c.v, Phase_Metric(ph, p), sin2, T, npar > 0 ? 1 : 0);
  if (npar <= 0) return;
  // Stored derivatives.
  cw_profile_derivatives(p, c, T);
  cw_position_derivatives(p, c, pf, T);
  for (int32_t j = 1; j <= npar; ++j) a.dersto(s, j) = a.DERIV(j);
  list_slot_derivatives(k, p, ph, s, npar);
}

}  // namespace

// ---- the profile of a point --------------------------------------------------------------------

namespace {

// The asymmetry correction of a peak at reduced distance z: v = 1 - A (1.0e-4 when not
// positive), the functions Fa, Fb and the relative derivatives of v by the peak position and
// by the width (0 where v is held at its floor).
struct Asymmetry {
  float v = 1, A = 0, Fa = 0, Fb = 0, dpos = 0, dH = 0;
};
Asymmetry asymmetry(int32_t ph, int32_t p, int32_t s, float delta, float Hs) {
  Asymmetry r;
  const Refinement_Arrays& a = arrays();
  const float z = delta / Hs;
  const float e = std::exp(-z * z);
  r.Fa = 2.0f * z * e;
  r.Fb = r.Fa * (4.0f * z * z - 3.0f);
  const float t1 = a.TANN(s), t2 = a.TANN2(s);
  const float a1 = pv(ph, R_Asy1, p), a2 = pv(ph, R_Asy2, p), a3 = pv(ph, R_Asy3, p), a4 = pv(ph, R_Asy4, p);
  r.A = (a1 * r.Fa + a2 * r.Fb) / t1 + (a3 * r.Fa + a4 * r.Fb) / t2;
  r.v = 1.0f - r.A;
  if (r.v <= 0.0f) {
    r.v = 1.0e-4f;
    return r;
  }
  const float dFa = (2.0f - 4.0f * z * z) * e;
  const float dFb = dFa * (4.0f * z * z - 3.0f) + 8.0f * z * r.Fa;
  const float dA = (a1 * dFa + a2 * dFb) / t1 + (a3 * dFa + a4 * dFb) / t2;
  r.dpos = dA / (Hs * r.v);
  r.dH = dA * z / (Hs * r.v);
  return r;
}

// The Npr 7 class factors from the peak block (value the profile value, dlnv_* the
// asymmetry terms); y_only keeps the size class to Y.
void tch_factors(int32_t p, int32_t k, int32_t s, float value, float v_fa, float v_fb, float dlnv_pos,
                 float dlnv_H, bool y_only, float* g) {
  const Refinement_Arrays& a = arrays();
  const Peak_Block& b = cycle().Peak;
  std::fill_n(g, int(C_Count), 0.0f);
  g[C_Int] = 1.0f;
  if (value <= 1.0e-10f) return;
  const int32_t ph = b.Iph;
  const float HG = a.HALFG(k, p), HL = a.HALFL(k, p), H = a.REFS(k, 1, p);
  float dHdG, dHdL, dEdG, dEdL;
  Pv_Fwhm_Eta_Deriv(HG, HL, H, dHdG, dHdL, dEdG, dEdL);
  const float aG = HG > 0.0f ? ((b.dPdE * dEdG + b.dPdG * dHdG) / value + dlnv_H * dHdG) / HG : 0.0f;
  const float f = (b.dPdE * dEdL + b.dPdG * dHdL) / value + dlnv_H * dHdL;
  // HSS is sqrt|S| with the sign of S: d sqrt|S| / dS = sign(S) / (2 sqrt|S|) on the
  // Lorentzian side, and the Gaussian side of the mixing takes S itself.
  const float hss = a.HSS(s), tanth = a.TANN(s);
  const float aL = hss != 0.0f ? f / hss : 0.0f;
  const float xi = pv(ph, R_Xi, p);
  g[C_HG2] = g[C_IG] = 0.5f * aG;
  g[C_Strain] = xi * aL + aG * tanth * (1.0f - xi) * (1.0f - xi);
  g[C_Xi] = (xi - 1.0f) * hss * aG * tanth + f;
  g[C_X] = f * tanth;
  g[C_Y] = f;
  g[C_Size] = y_only ? 0.0f : f;
  g[C_SpecHL] = f;
  g[C_Pos] = g[C_PosR] = b.dPdT / value + dlnv_pos;
  g[C_Cell] = 0.5f * g[C_Pos];
  g[C_41] = b.dPdS / value;
  g[C_42] = b.dPdD / value;
  g[C_Fa] = v_fa;
  g[C_Fb] = v_fb;
}

// The Npr 12 class factors.
void axial_factors(int32_t p, int32_t k, float value, float v_fa, float v_fb, float dlnv_pos, float dlnv_H,
                   float* g) {
  const Peak_Block& b = cycle().Peak;
  std::fill_n(g, int(C_Count), 0.0f);
  g[C_Int] = 1.0f;
  if (value <= 1.0e-10f) return;
  const float H = arrays().REFS(k, 1, p);
  const float gE = b.dPdE / value;
  const float rG = (b.dPdG / value + dlnv_H + gE * pv(b.Iph, R_Xi, p)) / (2.0f * H);
  g[C_HG2] = g[C_IG] = g[C_Strain] = rG;
  g[C_Pos] = b.dPdT / value + dlnv_pos;
  // eta = eta0 + X 2theta + xi H follows the reflection's own position.
  g[C_PosR] = g[C_Pos] + gE * pv(b.Iph, R_X, p);
  g[C_Cell] = 0.5f * g[C_PosR];
  g[C_41] = b.dPdS / value;
  g[C_42] = b.dPdD / value;
  g[C_Shape] = g[C_X] = g[C_Xi] = gE;
  g[C_Fa] = v_fa;
  g[C_Fb] = v_fb;
}

// A run of derivatives: each element gets its one product added, so the result is the same at
// any vector width; the loop is also built for the wider vector unit, used where the processor
// has it.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target_clones("avx2", "default")))
#endif
void add_run(float* __restrict dv, const float* __restrict sv, float f, int32_t count) {
  for (int32_t m = 0; m < count; ++m) dv[m] += f * sv[m];
}

// DERIV(j) += g(class of j) c DERSTO(slot, j) over the refined parameters whose stored
// derivative is not zero (adding g c 0 would change nothing). The slot's list of them serves
// when reflection k of pattern p stored it; otherwise the row is scanned.
void distribute(int32_t k, int32_t ph, int32_t p, int32_t s, float c, const float* g) {
  Refinement_Arrays& a = arrays();
  float gc[C_Count];
  for (int32_t i = 0; i < int32_t(C_Count); ++i) gc[i] = g[i] * c;
  float* deriv = &a.DERIV(1);
  const float* ds = &a.dersto(s, 1);
  const Slot_List& list = slot_list(s);
  if (list.k == k && list.p == p) {
    for (const Slot_Entry& e : list.entries) deriv[e.j] += gc[e.cls] * ds[e.j];
    for (const Slot_Run& r : list.runs) {
      const float f = gc[r.cls];
      if (std::isfinite(f)) {
        add_run(deriv + r.first, ds + r.first, f, r.count);
      } else {
        for (int32_t j = r.first; j < r.first + r.count; ++j)
          if (ds[j] != 0.0f) deriv[j] += f * ds[j];
      }
    }
    return;
  }
  const std::vector<uint8_t>& cls = class_table(ph, p);
  const int32_t npar = codes().Refined_Count;
  const uint8_t* cl = cls.data() + 1;
  for (int32_t j = 0; j < npar; ++j) {
    const float d = ds[j];
    if (d != 0.0f) deriv[j] += gc[cl[j]] * d;
  }
}

}  // namespace

float Tripled_Pv_Deriv(int32_t p, int32_t which) {
  const Peak_Block& b = cycle().Peak;
  const float eta = cycle().Shape_Now(b.Iph, p);
  const float H = b.Hw;
  const float u = b.Delta / H, up = (b.Delta + b.Dsplit) / H, um = (b.Delta - b.Dsplit) / H;
  const float t = u * u, tp = up * up, tm = um * um;
  switch (which) {
    case 1:
      return b.Wx * Pv_Profile_Eta_Deriv(tp) + (1.0f - b.Wx - b.Wy) * Pv_Profile_Eta_Deriv(t) +
             b.Wy * Pv_Profile_Eta_Deriv(tm);
    case 2: return Pv_Profile_Value(eta, tp) - Pv_Profile_Value(eta, t);
    case 3: return Pv_Profile_Value(eta, tm) - Pv_Profile_Value(eta, t);
    case 4: return (-b.Wx * up * Pv_Profile_Slope(eta, tp) + b.Wy * um * Pv_Profile_Slope(eta, tm)) * 2.0f / H;
    default: return 0.0f;
  }
}

void Add_Tch_Derivatives(int32_t p, int32_t k, int32_t slot, int32_t /*spec_pos*/, float c, float value, float fa,
                         float fb, float v, bool y_only) {
  float g[C_Count];
  tch_factors(p, k, slot, value, fa / v, fb / v, 0.0f, 0.0f, y_only, g);
  distribute(k, cycle().Peak.Iph, p, slot, c, g);
}

void Add_Axial_Pv_Derivatives(int32_t p, int32_t k, int32_t slot, float c, float value, float fa, float fb, float A,
                              float v) {
  float g[C_Count];
  const Peak_Block& b = cycle().Peak;
  // The asymmetry's position term of the fast path: 2 Delta A / v.
  const float dpos = b.Use_Asym ? 2.0f * b.Delta * A / v : 0.0f;
  axial_factors(p, k, value, fa / v, fb / v, dpos, 0.0f, g);
  distribute(k, b.Iph, p, slot, c, g);
}

void Calc_Profile_Cw(int32_t& i, int32_t p, float x) { calc_profile(i, p, x, Path_Kind::General); }
void Calc_Profile_Cw_Fast(int32_t& i, int32_t p, float x) { calc_profile(i, p, x, Path_Kind::Fast); }
void Calc_Profile_Pv(int32_t& i, int32_t p, float x) { calc_profile(i, p, x, Path_Kind::Pv); }

const std::array<std::string_view, 19>& Calc_Mode_Names() {
  static const std::array<std::string_view, 19> names = {
      "CM_GENERAL",      "CM_NEUTRONS_N",   "CM_NEUTRONS_NM", "CM_NEUTRONS_MIC", "CM_NEUTRONS_RB",
      "CM_XRAYS",        "CM_XRAYS_MIC",    "CM_XRAYS_RB",    "CM_PROFILEMATCH", "CM_GENERAL",
      "CM_PSEUDO_VOIGT", "PV_NEUTRONS_N",   "PV_NEUTRONS_NM", "PV_NEUTRONS_MIC", "PV_NEUTRONS_RB",
      "PV_XRAYS",        "PV_XRAYS_MIC",    "PV_XRAYS_RB",    "PV_PROFILEMATCH"};
  return names;
}

namespace {

// The peak of reflection k at x as the point loop forms it: the phase's shape values of the
// reflection (eta, the Pearson VII constants, the axial-divergence and split-profile values),
// the peak position, the width of the side of x, the asymmetry correction and the profile
// value. False when the reflection adds nothing at x: its phase does not contribute, it lies
// beyond the limiting sphere, or x is further than wdt2 (squared widths) from the peak.
struct Cw_Peak {
  int32_t ph = 0, npr = 0, s = 0;
  float H = 0, tthk = 0, P33 = 0, delta = 0, Hs = 0, n4 = 0, es = 0, Ho = 0, eo = 0, t = 0, omega = 0;
  float eta_d = 0;  // profile 5: H times the derivative of the profile value by eta
  Asymmetry asy;
};

// The values of reflection k's peak that do not depend on the point.
void make_peak_entry(Peak_Entry& e, int32_t k, int32_t p, int32_t ph, int32_t npr, float H, float tthk) {
  const Refinement_Arrays& a = arrays();
  const Pattern_Controls& pc = pat(p);
  const float zero = gv(GS_Zero, p), sycos = gv(GS_SyCos, p), sysin = gv(GS_SySin, p);
  e.valid = true;
  e.H = H;
  e.tthk = tthk;
  e.P33 = pv(ph, R_Xi, p);
  e.eta = e.etar = 0;
  switch (npr) {
    case 5: case 11: case 12:
      e.eta = pv(ph, R_Shape, p) + pv(ph, R_X, p) * tthk + e.P33 * H;
      if (npr == 11) e.etar = pv(ph, R_EtaR, p) + pv(ph, R_XR, p) * tthk;
      break;
    case 6:
      e.eta = pv(ph, R_Shape, p) + 100.0f * pv(ph, R_X, p) / tthk + 10000.0f * pv(ph, R_Y, p) / (tthk * tthk);
      break;
    case 7: e.eta = a.GAM(k, p); break;
    default: break;
  }
  const float th_r = tthk / rad2_deg, tth_r = tthk / rad_deg;
  const float c_disp = pc.Cos2T_Flag ? std::cos(tth_r) : std::cos(th_r);
  e.x_peak = tthk + zero + pv(ph, R_Zero_ph, p) + (sysin + pv(ph, R_SySin_ph, p)) * std::sin(tth_r) +
             (sycos + pv(ph, R_SyCos_ph, p)) * c_disp;
  if (npr == 7 || npr == 12) {
    e.s_l = a.SL_I(k, p) + pv(ph, R_41, p);
    e.d_l = a.DL_I(k, p) + pv(ph, R_42, p);
  }
}

// cached: the reflection's point-independent values come from its entry (the profile of the
// cycle's points); otherwise they are computed afresh and not kept.
bool prepare_peak(int32_t k, int32_t p, float x, float wdt2, Path_Kind kind, Cw_Peak& q, bool cached = true) {
  Refinement_Arrays& a = arrays();
  Cycle_State& cs = cycle();
  Peak_Block& b = cs.Peak;
  const Pattern_Controls& pc = pat(p);
  const int32_t O = dims().MaxOVERL;
  const int32_t ph = Irefs_Phase(a.IREFS(k, p));
  if (php(ph, p).Contrib == 0 || beyond_sphere(k, p)) return false;
  const int32_t npr = php(ph, p).Npr;
  // The fast path knows three profile functions.
  if (kind == Path_Kind::Fast && npr != 5 && npr != 7 && npr != 12) Stop_Run(" Illegal profile function request");
  b.Iph = ph;
  b.X_Point = x;
  const float H = a.REFS(k, 1, p), tthk = a.REFS(k, 2, p);
  Peak_Entry fresh;
  Peak_Entry& e = cached ? peak_entry(k, p) : fresh;
  if (!e.valid || std::bit_cast<uint32_t>(e.H) != std::bit_cast<uint32_t>(H) ||
      std::bit_cast<uint32_t>(e.tthk) != std::bit_cast<uint32_t>(tthk))
    make_peak_entry(e, k, p, ph, npr, H, tthk);
  const float P33 = e.P33, eta = e.eta, etar = e.etar;
  switch (npr) {
    case 5: case 11: case 12:
      cs.Shape_Now(ph, p) = eta;
      if (npr == 11) cs.Shape_Now_R(ph, p) = etar;
      break;
    case 6:
      cs.Shape_Now(ph, p) = eta;
      Pearson_VII_Constants(ph, p, eta);
      break;
    case 7: cs.Shape_Now(ph, p) = eta; break;
    default: break;
  }
  const int32_t s = (k % O) + 1;
  b.Use_Asym = tthk <= pc.AsyLim;
  b.Hw = H;
  b.X_Peak = e.x_peak;
  const float delta = x - b.X_Peak;
  b.Delta = delta;
  float Hs = H, n4 = 0, es = eta, Ho = 0, eo = 0;
  if (npr == 7 || npr == 12) {
    b.S_L = e.s_l;
    b.D_L = e.d_l;
  } else if (npr == 11) {
    b.Hw_R = a.HALFL(k, p);
    n4 = 0.25f * ((1.0126586f * eta + 2.128934f) * H + (1.0126586f * etar + 2.128934f) * b.Hw_R);
    Ho = b.Hw_R;
    eo = etar;
    if (delta > 0.0f) {
      std::swap(Hs, Ho);
      std::swap(es, eo);
    }
  }
  const float t = delta * delta / (Hs * Hs);
  if (t > wdt2) return false;
  if (npr == 4) {
    cs.Shape_Now(ph, p) = pv(ph, R_Shape, p);
    b.Dsplit = pv(ph, R_41, p) * rad_deg * a.TANN(s);
    b.Wx = pv(ph, R_X, p);
    b.Wy = pv(ph, R_Y, p) + pv(ph, R_42, p) * a.TANN(s);
  }
  Asymmetry asy;
  if (b.Use_Asym) asy = asymmetry(ph, p, s, delta, Hs);
  float eta_d = 0;
  float omega;
  if (npr == 5) {
    // Profile 5 as the profile function gives it, with its derivative by eta from the same
    // exponential.
    b.Dfac = 0.0f;
    omega = Pv_Unit_Profile(cs.Shape_Now(ph, p), t, H, b.Dfac, eta_d);
  } else {
    omega = Profile_Function(p, npr, t, b.X_Peak);
  }
  q = Cw_Peak{ph, npr, s, H, tthk, P33, delta, Hs, n4, es, Ho, eo, t, omega, eta_d, asy};
  return true;
}

void calc_profile(int32_t& i, int32_t p, float x, Path_Kind kind) {
  Refinement_Arrays& a = arrays();
  Cycle_State& cs = cycle();
  Peak_Block& b = cs.Peak;
  const Pattern_Controls& pc = pat(p);
  const int32_t npar = codes().Refined_Count;
  if (npar > 0) std::fill_n(&a.DERIV(1), npar, 0.0f);
  float yc = 0.0f;
  b.X_Point = x;
  const int32_t first = cs.Cur_First(p), last = cs.Cur_Last(p);
  const bool derivs = std::abs(pc.Job) <= 1 && npar > 0;
  const float wdt2 = pc.Wdt * pc.Wdt;
  for (int32_t k = first; first != 0 && k <= last; ++k) {
    Cw_Peak q;
    if (!prepare_peak(k, p, x, wdt2, kind, q)) continue;
    const int32_t ph = q.ph, npr = q.npr, s = q.s;
    const float H = q.H, tthk = q.tthk, P33 = q.P33, delta = q.delta, Hs = q.Hs, n4 = q.n4, es = q.es, Ho = q.Ho,
                eo = q.eo, t = q.t, omega = q.omega;
    const Asymmetry& asy = q.asy;
    const float ck = omega * a.REFS(k, 3, p) * asy.v * pv(ph, R_Scale, p);
    yc += a.FF(k, p) * a.CORR(k, p) * ck;
    if (!derivs) continue;
    float g[C_Count];
    const float vfa = b.Use_Asym ? asy.Fa / asy.v : 0.0f, vfb = b.Use_Asym ? asy.Fb / asy.v : 0.0f;
    if (npr == 7) {
      tch_factors(p, k, s, omega, vfa, vfb, asy.dpos, asy.dH, false, g);
    } else if (npr == 12) {
      axial_factors(p, k, omega, vfa, vfb, asy.dpos, asy.dH, g);
    } else {
      std::fill_n(g, int(C_Count), 0.0f);
      g[C_Int] = 1.0f;
      if (omega > 1.0e-10f) {
        const float D = b.Dfac, W = Hs * Hs;
        g[C_Pos] = 2.0f * delta * D / W + asy.dpos;
        g[C_Fa] = vfa;
        float slope = 0.0f;  // d ln(profile) / d(the reflection's 2theta) through its shape
        g[C_Fb] = vfb;
        const float gw = (2.0f * D * t - 1.0f) / (2.0f * W) + asy.dH / (2.0f * Hs);
        const float HR = H * omega;  // H times the profile value
        switch (npr) {
          case 5: {
            const float gE = q.eta_d / HR;
            g[C_Shape] = g[C_X] = g[C_Xi] = gE;
            g[C_HG2] = g[C_IG] = g[C_Strain] = gw + gE * P33 / (2.0f * H);
            slope = gE * pv(ph, R_X, p);
            break;
          }
          case 6: {
            const float aa = cs.Pvii_Const(2, ph, p), at = 1.0f + aa * t;
            const float gM = t * cs.Pvii_Const(7, ph, p) / at + cs.Pvii_Const(5, ph, p) - std::log(at);
            g[C_Shape] = g[C_X] = g[C_Y] = gM;
            g[C_HG2] = g[C_IG] = g[C_Strain] = gw;
            slope = -gM * (100.0f * pv(ph, R_X, p) + 20000.0f * pv(ph, R_Y, p) / tthk) / (tthk * tthk);
            break;
          }
          case 4: {
            const float tanth = a.TANN(s);
            g[C_Shape] = Tripled_Pv_Deriv(p, 1) / HR;
            g[C_X] = Tripled_Pv_Deriv(p, 2) / HR;
            const float d3 = Tripled_Pv_Deriv(p, 3) / HR;
            g[C_Y] = d3;
            g[C_41] = Tripled_Pv_Deriv(p, 4) * rad_deg * tanth / HR;
            g[C_42] = d3 * tanth;
            g[C_HG2] = g[C_IG] = g[C_Strain] = gw;
            break;
          }
          case 11: {
            // Own side: the shape and its share of the normalisation; other side: its share only.
            const float own_w = (2.0f * D * t - 0.25f * Hs * (1.0126586f * es + 2.128934f) / n4) / (2.0f * W) +
                                asy.dH / (2.0f * Hs);
            const float other_w = -0.25f * (1.0126586f * eo + 2.128934f) / (2.0f * Ho * n4);
            const float sval = omega * n4;  // eta L + (1 - eta) G of the side
            const float own_e = Pv_Peak_Eta_Deriv(t) / sval - 0.2531646f * Hs / n4;
            const float other_e = -0.2531646f * Ho / n4;
            const bool left = delta <= 0.0f;
            const float gEL = left ? own_e : other_e, gER = left ? other_e : own_e;
            const float gL = (left ? own_w : other_w) + gEL * P33 / (2.0f * H);
            const float gR = left ? other_w : own_w;
            g[C_Shape] = g[C_X] = g[C_Xi] = gEL;
            g[C_EtaR] = gER;
            g[C_HG2] = g[C_41] = gL;
            g[C_HR2] = g[C_42] = gR;
            g[C_IG] = g[C_Strain] = gL + gR;
            slope = gEL * pv(ph, R_X, p) + gER * pv(ph, R_XR, p);
            break;
          }
          default:
            g[C_HG2] = g[C_IG] = g[C_Strain] = gw;
            break;
        }
        g[C_PosR] = g[C_Pos] + slope;
        g[C_Cell] = 0.5f * g[C_PosR];
      }
    }
    distribute(k, ph, p, s, ck, g);
  }
  Point_Background_And_Lsq(i, p, x, yc);
}

}  // namespace

Peak_Contribution Cw_Peak_Contribution(int32_t k, int32_t p, float x, bool cutoff) {
  Peak_Contribution r;
  const float w = pat(p).Wdt;
  // The ring slot of k may hold a later reflection's tangents by now; the asymmetry
  // correction and the tripled pseudo-Voigt read them.
  const int32_t ph = Irefs_Phase(arrays().IREFS(k, p));
  if (php(ph, p).Contrib == 0 || beyond_sphere(k, p)) return r;
  if (php(ph, p).Npr == 4 || arrays().REFS(k, 2, p) <= pat(p).AsyLim) {
    murv::Vec3f v;
    int32_t ivk = 0;
    float Q = 0;
    set_tangents((k % dims().MaxOVERL) + 1, bragg_sin2(k, p, ph, v, ivk, Q));
  }
  Cw_Peak q;
  if (!prepare_peak(k, p, x, cutoff ? w * w : HUGE_VALF, Path_Kind::General, q, false)) return r;
  const Refinement_Arrays& a = arrays();
  r.reached = true;
  r.omega = q.omega;
  r.asym = q.asy.v;
  r.jlpc = q.omega * q.asy.v * a.REFS(k, 3, p) * a.CORR(k, p);
  r.value = pv(q.ph, R_Scale, p) * a.FF(k, p) * r.jlpc;
  return r;
}

}  // namespace kv
