// Soft distance, angle and moment restraints of the phases and the general linear restraints:
// extra observations added to the normal equations once per cycle with the weight
// Chi2/sigma^2 (Chi2 the global Chi2 of the cycle), with the calculated values and the
// statistics that the results listing prints.
//
// A restraint adds its whole gradient block g g^T (the coordinates of every atom it names and
// the couplings between them; a parameter shared by several coordinates gets their sum). The
// angle, its target and its sigma are in degrees, and so is its derivative. A restraint whose
// geometry has no derivative (coincident atoms, an arm of zero length, a straight or null
// angle, a null moment) is skipped for the cycle with the warning of its kind.
//
// A moment restraint names a magnetic species by two characters ("Fe", "V"); it acts on every
// magnetic atom of its phase whose species code is that one, case aside. An atom's code is
// characters 2 and 3 of its magnetic form-factor type, the third blank when it is a digit
// ("MFE3" gives "FE", "MV3" gives "V"), the element that the species set-up takes from it.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"  // Reference_Rotations
#include "murvlib/murv_math_general.h"               // cosd_sp, acosd_sp
#include "refinement/cycle/kv_cycles.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"
#include "runtime/format.h"

namespace kv {

namespace {

using V3 = std::array<float, 3>;

// The gradient of one restrained quantity: (parameter number, derivative), one entry per
// parameter.
struct Gradient {
  std::vector<std::pair<int32_t, float>> g;
  void add(int32_t n, float v) {
    if (n <= 0 || n > codes().Refined_Count) return;
    for (auto& e : g)
      if (e.first == n) {
        e.second += v;
        return;
      }
    g.emplace_back(n, v);
  }
  // The three coordinates of atom iat with the derivative d (fractional).
  void add_atom(int32_t iat, const V3& d) {
    const Param_State& s = params();
    for (int32_t c = 0; c < 3; ++c) {
      const int32_t n = s.Atom_Numbers(iat, AS_X + c);
      if (n <= 0) continue;
      const float m = program().Codes_Decoded ? s.Atom_Codes(iat, AS_X + c) : 1.0f;
      add(n, d[std::size_t(c)] * m);
    }
  }
};

// VX += w delta g, RJAC (upper triangle) += w g g^T.
void accumulate(const Gradient& G, float w, float delta) {
  Refinement_Arrays& a = arrays();
  for (const auto& [p, gp] : G.g) {
    a.VX(p) += w * delta * gp;
    for (const auto& [q, gq] : G.g)
      if (q >= p) a.RJAC(p, q) += w * gp * gq;
  }
}

struct Cell_Metric {
  V3 len{};
  float ca = 0, cb = 0, cg = 0;  // cosines of alpha, beta, gamma
};
Cell_Metric cell_metric(int32_t phase) {
  const murv::Crystal_Cell& c = ph(phase).Phase_Cell;
  Cell_Metric m;
  for (std::size_t i = 0; i < 3; ++i) m.len[i] = c.cell_len[i];
  m.ca = murv::cosd_sp(c.cell_ang[0]);
  m.cb = murv::cosd_sp(c.cell_ang[1]);
  m.cg = murv::cosd_sp(c.cell_ang[2]);
  return m;
}
// G r for a vector of lengths (r1, r2, r3) in the cell's oblique frame.
V3 metric_times(const Cell_Metric& m, const V3& r) {
  return {r[0] + r[1] * m.cg + r[2] * m.cb, r[1] + r[0] * m.cg + r[2] * m.ca, r[2] + r[0] * m.cb + r[1] * m.ca};
}
float dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The position s R x + T of an atom under the signed operator k.
V3 moved(int32_t iat, int32_t k, const V3& T, fio::Mat3i& R, float& s) {
  const int32_t idx = std::clamp(std::abs(k), 1, 36);
  R = murv::Reference_Rotations[std::size_t(idx - 1)];
  s = k < 0 ? -1.0f : 1.0f;
  const Param_State& p = params();
  const V3 x{p.Atom_Values(iat, AS_X), p.Atom_Values(iat, AS_Y), p.Atom_Values(iat, AS_Z)};
  V3 y{};
  for (int32_t i = 1; i <= 3; ++i) {
    float v = 0.0f;
    for (int32_t j = 1; j <= 3; ++j) v += float(R(i, j)) * x[std::size_t(j - 1)];
    y[std::size_t(i - 1)] = s * v + T[std::size_t(i - 1)];
  }
  return y;
}
// s R^T d: the derivative by the atom's own coordinates of a quantity whose derivative by its
// moved position is d.
V3 back(const fio::Mat3i& R, float s, const V3& d) {
  V3 y{};
  for (int32_t j = 1; j <= 3; ++j) {
    float v = 0.0f;
    for (int32_t i = 1; i <= 3; ++i) v += float(R(i, j)) * d[std::size_t(i - 1)];
    y[std::size_t(j - 1)] = s * v;
  }
  return y;
}
V3 position(int32_t iat) {
  const Param_State& p = params();
  return {p.Atom_Values(iat, AS_X), p.Atom_Values(iat, AS_Y), p.Atom_Values(iat, AS_Z)};
}

void warning(const char* kind, int32_t j) {
  Write_Message_Line(fio::line("(a,a,i4,a)", " => Warning ", kind, j, " not applied!"));
}

struct Stats {
  int32_t n = 0;
  float wsum = 0, sum = 0;
  void add(float sigma, float delta) {
    ++n;
    wsum += delta * delta / (sigma * sigma);
    sum += delta * delta;
  }
  float mean() const { return n > 0 ? wsum / float(n) : 0.0f; }
  float rms() const { return n > 0 ? std::sqrt(sum / float(n)) : 0.0f; }
};

void distances(int32_t phase, float chi2) {
  Phase_Controls& f = ph(phase);
  const Cell_Metric m = cell_metric(phase);
  Stats st;
  for (int32_t j = 1; j <= std::min(f.Dis, NCONST); ++j) {
    DistanceRestraint& r = f.Dist_Restraints(j);
    const int32_t a1 = r.Dist_Atom_Num(1), a2 = r.Dist_Atom_Num(2);
    if (a1 <= 0 || a2 <= 0 || r.Dist_Sigma == 0.0f) {
      warning("distance constraint: ", j);
      continue;
    }
    fio::Mat3i R;
    float s = 1.0f;
    const V3 T{r.Dist_Trans(1), r.Dist_Trans(2), r.Dist_Trans(3)};
    const V3 x2 = moved(a2, r.Dist_Int, T, R, s), x1 = position(a1);
    V3 v{};
    for (std::size_t i = 0; i < 3; ++i) v[i] = (x1[i] - x2[i]) * m.len[i];
    const V3 Gv = metric_times(m, v);
    const float d2 = dot(v, Gv);
    if (!(d2 > 0.0f)) {
      warning("distance constraint: ", j);
      continue;
    }
    const float d = std::sqrt(d2);
    r.Dist_Real_C = d;
    const float w = chi2 / (r.Dist_Sigma * r.Dist_Sigma), delta = r.Dist_Value - d;
    st.add(r.Dist_Sigma, delta);
    V3 e{};
    for (std::size_t i = 0; i < 3; ++i) e[i] = m.len[i] * Gv[i] / d;
    Gradient G;
    G.add_atom(a1, e);
    const V3 minus_e{-e[0], -e[1], -e[2]};
    G.add_atom(a2, back(R, s, minus_e));
    accumulate(G, w, delta);
  }
  cycle().Dist_Restr_N(phase) = st.n;
  cycle().Dist_Restr_Mean(phase) = st.mean();
  cycle().Dist_Restr_Rms(phase) = st.rms();
}

void angles(int32_t phase, float chi2) {
  Phase_Controls& f = ph(phase);
  const Cell_Metric m = cell_metric(phase);
  constexpr float deg = 57.29578f;
  Stats st;
  for (int32_t j = 1; j <= std::min(f.Ang, NCONST); ++j) {
    AngleRestraint& r = f.Angle_Restraints(j);
    const int32_t a1 = r.Angle_Atom_Num(1), a2 = r.Angle_Atom_Num(2), a3 = r.Angle_Atom_Num(3);
    if (a1 <= 0 || a2 <= 0 || a3 <= 0 || r.Angle_Sigma == 0.0f) {
      warning("angle constraint: ", j);
      continue;
    }
    fio::Mat3i R2, R3;
    float s2 = 1.0f, s3 = 1.0f;
    const V3 T2{r.Angle_Trans(1, 1), r.Angle_Trans(2, 1), r.Angle_Trans(3, 1)};
    const V3 T3{r.Angle_Trans(1, 2), r.Angle_Trans(2, 2), r.Angle_Trans(3, 2)};
    const V3 x2 = moved(a2, r.Angle_Int(1), T2, R2, s2), x3 = moved(a3, r.Angle_Int(2), T3, R3, s3);
    const V3 x1 = position(a1);
    V3 u{}, t{};
    for (std::size_t i = 0; i < 3; ++i) {
      u[i] = (x1[i] - x2[i]) * m.len[i];
      t[i] = (x3[i] - x2[i]) * m.len[i];
    }
    const V3 Gu = metric_times(m, u), Gt = metric_times(m, t);
    const float uu = dot(u, Gu), tt = dot(t, Gt), ut = dot(u, Gt);
    if (!(uu > 0.0f) || !(tt > 0.0f)) {
      warning("angle constraint: ", j);
      continue;
    }
    const float nu = std::sqrt(uu), nt = std::sqrt(tt);
    const float C = ut / (nu * nt);
    if (!(std::fabs(C) < 1.0f)) {
      warning("angle constraint: ", j);
      continue;
    }
    const float angle = murv::acosd_sp(C);
    r.Angle_Real_C = angle;
    const float w = chi2 / (r.Angle_Sigma * r.Angle_Sigma), delta = r.Angle_Value - angle;
    st.add(r.Angle_Sigma, delta);
    // d angle / dC in degrees, then dC by the two arms (in lengths along the axes).
    const float dA = -deg / std::sqrt(1.0f - C * C);
    V3 du{}, dt{};
    for (std::size_t i = 0; i < 3; ++i) {
      du[i] = dA * (Gt[i] / (nu * nt) - C * Gu[i] / uu) * m.len[i];
      dt[i] = dA * (Gu[i] / (nu * nt) - C * Gt[i] / tt) * m.len[i];
    }
    const V3 d2{-du[0] - dt[0], -du[1] - dt[1], -du[2] - dt[2]};
    Gradient G;
    G.add_atom(a1, du);
    G.add_atom(a2, back(R2, s2, d2));
    G.add_atom(a3, back(R3, s3, dt));
    accumulate(G, w, delta);
  }
  cycle().Ang_Restr_N(phase) = st.n;
  cycle().Ang_Restr_Mean(phase) = st.mean();
  cycle().Ang_Restr_Rms(phase) = st.rms();
}

// The two characters of a species, upper case, a missing one blank.
std::array<char, 2> species_code(std::string_view s) {
  std::array<char, 2> c{' ', ' '};
  for (std::size_t i = 0; i < 2 && i < s.size(); ++i)
    c[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
  return c;
}
std::array<char, 2> atom_species_code(const Atom_Record& a) {
  const std::string_view t = a.Typ.view();
  std::array<char, 2> c = species_code(t.size() > 1 ? t.substr(1) : std::string_view{});
  if (c[1] >= '0' && c[1] <= '9') c[1] = ' ';
  return c;
}

void moments(int32_t phase, float chi2) {
  constexpr int32_t first_moment_slot = 6;  // Rx, Ry, Rz; or the moment M alone
  Phase_Controls& f = ph(phase);
  const Cell_Metric m = cell_metric(phase);
  const bool by_components = f.Jbt == 1 || f.Jbt == 10 || f.Jbt == 15;
  const Param_State& s = params();
  int32_t first = 0;
  for (int32_t k = 1; k < phase; ++k) first += ph(k).Nat;
  Stats st;
  for (int32_t iat = first + 1; iat <= first + f.Nat; ++iat) {
    const Atom_Record& a = atom(iat);
    if (a.N_t == 0 || a.N_t == 2) continue;
    const std::array<char, 2> code = atom_species_code(a);
    for (int32_t j = 1; j <= std::min(f.Mom, NCONST); ++j) {
      const MomentRestraint& r = f.Moment_Restraints(j);
      if (species_code(r.Mom_Restr_Atom.view()) != code || r.Mom_Restr_Sigma == 0.0f) continue;
      const float w = chi2 / (r.Mom_Restr_Sigma * r.Mom_Restr_Sigma);
      Gradient G;
      float size = 0.0f;
      if (by_components) {
        V3 M{};
        for (int32_t c = 0; c < 3; ++c) M[std::size_t(c)] = s.Atom_Values(iat, first_moment_slot + c);
        const V3 GM = metric_times(m, M);
        const float size2 = dot(M, GM);
        if (!(size2 > 0.0f)) {
          warning("moment constraint: ", j);
          continue;
        }
        size = std::sqrt(size2);
        for (int32_t c = 0; c < 3; ++c) {
          const int32_t n = s.Atom_Numbers(iat, first_moment_slot + c);
          const float mult = program().Codes_Decoded ? s.Atom_Codes(iat, first_moment_slot + c) : 1.0f;
          if (n > 0) G.add(n, GM[std::size_t(c)] / size * mult);
        }
      } else {
        size = s.Atom_Values(iat, first_moment_slot);
        const int32_t n = s.Atom_Numbers(iat, first_moment_slot);
        const float mult = program().Codes_Decoded ? s.Atom_Codes(iat, first_moment_slot) : 1.0f;
        if (n > 0) G.add(n, mult);
      }
      const float delta = r.Mom_Restr_Value - size;
      st.add(r.Mom_Restr_Sigma, delta);
      accumulate(G, w, delta);
    }
  }
  cycle().Mag_Restr_N(phase) = st.n;
  cycle().Mag_Restr_Sum(phase) = st.mean();
  cycle().Mag_Restr_Rms(phase) = st.rms();
}

}  // namespace

void Apply_Soft_Restraints(float chi2) {
  for (int32_t phase = 1; phase <= std::min(runc().Nph, NPHT); ++phase) {
    if (ph(phase).Dis > 0) distances(phase, chi2);
    if (ph(phase).Ang > 0) angles(phase, chi2);
    if (ph(phase).Mom > 0) moments(phase, chi2);
  }
}

void Apply_Linear_Restraints(float chi2) {
  Cycle_State& cs = cycle();
  Refinement_Arrays& a = arrays();
  cs.LR_Sum = 0.0f;
  const int32_t npar = codes().Refined_Count;
  const int32_t nli = std::min(runc().NLI, N_LINC);
  for (int32_t i = 1; i <= nli; ++i) {
    Linear_Restraint& r = runc().Linear_Restraints(i);
    const int32_t nt = std::clamp(r.LR_Nterm, 0, N_LR_TERMS);
    auto in_range = [&](int32_t p) { return p >= 1 && p <= npar; };
    float v = 0.0f;
    for (int32_t j = 1; j <= nt; ++j)
      if (in_range(r.LR_ParNum(j))) v += r.LR_Coef(j) * a.VALX(r.LR_ParNum(j));
    r.LR_Calc = v;
    if (r.LR_Sig == 0.0f) continue;
    const float delta = r.LR_Obs - v, w = chi2 / (r.LR_Sig * r.LR_Sig);
    for (int32_t j = 1; j <= nt; ++j) {
      const int32_t p = r.LR_ParNum(j);
      if (!in_range(p)) continue;
      a.VX(p) += w * delta * r.LR_Coef(j);
      for (int32_t l = 1; l <= nt; ++l) {
        const int32_t q = r.LR_ParNum(l);
        if (in_range(q) && q >= p) a.RJAC(p, q) += w * r.LR_Coef(j) * r.LR_Coef(l);
      }
    }
    cs.LR_Sum += w * delta * delta;
  }
}

}  // namespace kv
