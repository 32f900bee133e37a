// The kernel of a displacively modulated phase (job +-15): atoms displaced by waves whose
// propagation vectors are commensurate with the lattice. The structure factor is summed exactly
// over the commensurate block of L1 x L2 x L3 lattice cells (the displacements in the phase
// factor) and given per cell, with the nuclear kernel's anomalous scattering, fixed
// contributions, phase angle and derivatives. Also the multipliers of the commensurate cell
// and the displacement of one atom image, which the atom-coordinates file uses.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_math_general.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/run/kv_listing_line.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"
#include "runtime/errors.h"
#include "runtime/format.h"

namespace kv {

namespace {

constexpr float two_pi = 6.2831855f;
constexpr int32_t first_ff_slot = 19, n_ff_slots = NAT_P - first_ff_slot + 1;

// The signed rotation of a displacement-matrix code, as rows: M[r][c] is element (r+1, c+1).
// A code outside the table (a matrix the reader could not place) moves nothing.
std::array<std::array<int32_t, 3>, 3> code_matrix(int32_t code) {
  std::array<std::array<int32_t, 3>, 3> m{};
  const int32_t k = code < 0 ? -code : code;
  if (k < 1 || k > int32_t(murv::Reference_Rotations.size())) return m;
  const fio::Mat3i& r = murv::Reference_Rotations[std::size_t(k - 1)];
  const int32_t sg = code < 0 ? -1 : 1;
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 3; ++b) m[std::size_t(a - 1)][std::size_t(b - 1)] = sg * r(a, b);
  return m;
}

// The valid waves of an atom: its displacement-matrix set within 1..DepMat and a vector number
// within 1..48 (a wave without them is not applied).
bool wave_usable(const Phase_Controls& f, const Atom_Record& a, int32_t h) {
  const int32_t d = a.Dep(h), w = a.Dvek(h);
  return d >= 1 && d <= f.DepMat && d <= NMAGM && w >= 1 && w <= N_EQ;
}

// One wave of an atom for the current reflection.
struct Wave {
  int32_t slot0;     // slot of its first value (7h + 12)
  int32_t d;         // displacement-matrix set
  float k[3];        // propagation vector
  float re[3], im[3], phase;
  float ksum;        // k1 + k2 + k3 (the companion's phase shift)
  // Per cell: cos and sin of 2 pi (k.j + phi) and of the companion's angle, for the operator
  // phase phi_op they were formed with.
  float phi_op = 0;
  bool ready = false;
};

// What one atom leaves for the derivative pass.
struct AtomResult {
  float P, O, C, S, f, fpp, D, occ;
};
// A refined slot of an atom with the derivatives of the atom's C, S (and O through fo'').
struct SlotD {
  int32_t atom, slot, number;
  float mult, dC, dS, dO;
};

struct Work {
  std::vector<AtomResult> res;
  std::vector<SlotD> sd;
  std::vector<float> cell_hj;          // h.j of each cell, its integer part removed
  std::vector<std::array<int32_t, 3>> cells;
  std::vector<Wave> waves;
  std::vector<float> cs, sn, cs2, sn2;  // per wave and cell
};
Work& work() {
  static Work w;
  return w;
}

// The derivative of F2 from the derivatives of an atom's weights (dP, dO) and sums (dC, dS).
struct PhaseSums {
  float A1, A2, B1, B2, A, B;
  bool single;
  float d_f2(float P, float O, float C, float S, float dP, float dO, float dC, float dS) const {
    const float dA1 = dP * C + P * dC, dA2 = dO * C + O * dC, dB1 = dP * S + P * dS, dB2 = dO * S + O * dS;
    if (single) return 2.0f * (A * (dA1 - dB2) + B * (dA2 + dB1));
    return 2.0f * (A1 * dA1 + A2 * dA2 + B1 * dB1 + B2 * dB2);
  }
};

[[noreturn]] void refuse(const std::string& line) {
  listing_line(line);
  Write_Message_Line(line);
  Stop_Warning_Box(line, 1);
  throw fio::ProgramStop("", 1);  // not reached: the box stops the program
}

}  // namespace

// ---- the commensurate cell --------------------------------------------------------------------

int32_t kvec_denominator(float x) {
  if (murv::zbelongn(x)) return 1;
  const float ax = std::abs(x);
  // For each numerator the fractions n/m within 0.001 of |x| form one run of m (n/m falls with
  // m): the search starts a little before the run and stops after it, which finds the same
  // first pair as trying every m from 2.
  for (int32_t n = 1; n <= 500; ++n) {
    const float fn = float(n);
    int32_t m0 = int32_t(std::floor(fn / (ax + 0.001f))) - 1;
    m0 = std::max(m0, 2);
    for (int32_t m = m0; m <= 1000; ++m) {
      const float q = fn / float(m);
      if (std::abs(q - ax) < 0.001f) return m;
      if (q < ax - 0.001f) break;
    }
  }
  return 1;
}

void Magnetic_Cell_Multipliers(int32_t Iph, int32_t Nk_Count, std::array<int32_t, 3>& Mcel) {
  Mcel = {1, 1, 1};
  const Phase_Controls& f = ph(Iph);
  const auto& k = params().Kvec_Values;
  for (int32_t w = 1; w <= std::min(Nk_Count, N_EQ); ++w)
    for (int32_t c = 1; c <= 3; ++c) {
      const int32_t q = f.Vek_Used(w) != 0 ? 1 : kvec_denominator(k(Iph, w, c));
      Mcel[std::size_t(c - 1)] = murv::ppcm(Mcel[std::size_t(c - 1)], q);
    }
}

void Moment_Components_Atom(std::array<float, 3>& Mvec, int32_t Iph, int32_t K, int32_t Isym, int32_t N1, int32_t N2,
                            int32_t N3) {
  Mvec = {0.0f, 0.0f, 0.0f};
  const Atom_Record& a = atom(K);
  const Phase_Controls& f = ph(Iph);
  const Vec<float, 6>& cell = php(Iph, 1).Cell_Patt;
  const auto& v = params().Atom_Values;
  const auto& kvec = params().Kvec_Values;
  if (Isym < 1 || Isym > N_EQ) return;
  for (int32_t h = 1; h <= std::min(a.Nki, N_DEP_WAVES); ++h) {
    const int32_t d = a.Dep(h), w = a.Dvek(h);
    if (d < 1 || d > NMAGM || w < 1 || w > N_EQ) continue;
    const auto R = code_matrix(f.DepMat_Code(d, Isym));
    const int32_t s = 7 * h + 12;
    float re[3], im[3];
    for (int c = 0; c < 3; ++c) {
      re[c] = v(K, s + c) / cell(c + 1);
      im[c] = v(K, s + 3 + c) / cell(c + 1);
    }
    const float phi = two_pi * (kvec(Iph, w, 1) * float(N1) + kvec(Iph, w, 2) * float(N2) + kvec(Iph, w, 3) * float(N3) +
                                f.DepMat_Phase(d, Isym) + v(K, s + 6));
    const float cp = std::cos(phi), sp = std::sin(phi);
    for (int r = 0; r < 3; ++r) {
      float rr = 0, ii = 0;
      for (int c = 0; c < 3; ++c) {
        rr += float(R[std::size_t(r)][std::size_t(c)]) * re[c];
        ii += float(R[std::size_t(r)][std::size_t(c)]) * im[c];
      }
      Mvec[std::size_t(r)] += rr * cp + ii * sp;
    }
  }
}

// ---- set-up checks ----------------------------------------------------------------------------

void check_structure_models() {
  const int32_t nph = runc().Nph;
  int32_t iat0 = 0;
  for (int32_t n = 1; n <= nph; iat0 += ph(n).Nat, ++n) {
    const Phase_Controls& f = ph(n);
    const int32_t jbt = f.Jbt < 0 ? -f.Jbt : f.Jbt;
    if (jbt == 6) {
      for (int32_t r = 1; r <= model().N_vector_modes(n); ++r) {
        const Symmetry_Mode_Vector& mv = mode_vector(r, n);
        if (mv.Nm >= 1 && mv.Nm <= f.Furth) continue;
        refuse(fio::line("(a,i2,a,i4,a,i6,a,i4)", " => Phase #", n, ": polarisation vector #", r,
                         " refers to mode amplitude ", mv.Nm, ", outside 1 .. A_MODES =", f.Furth));
      }
    }
    if (jbt == 15) {
      for (int32_t j = 1; j <= f.Nat; ++j) {
        const Atom_Record& a = atom(iat0 + j);
        if (a.Nki > 0 && (a.N_t == 2 || a.N_t == 3))
          refuse(fio::line("(a,i2,3a,i2,a)", " => Phase #", n, ", atom ", a.Atom_Label.trimmed(),
                           ": displacement waves (Nki > 0) with N_t =", a.N_t,
                           ": slots 19.. cannot hold both waves and form-factor parameters"));
      }
    }
  }
}

// ---- the kernel -------------------------------------------------------------------------------

namespace {

// What the sums of one reflection read: the cell block, and per operator its rotated indices,
// h . t, the anisotropic terms and (h D) / a of each displacement-matrix set.
struct Job15Reflection {
  int32_t Ipat, Iph;
  Phase_Controls* f;
  float h[3];
  float s2;
  int32_t ncell;
  bool centric;
  float norm;
  int32_t nops;
  float gop[N_EQ][3], tau[N_EQ], gg[N_EQ][6];
  float ea[N_EQ][NMAGM][3];
};

// The block of cells that every own propagation vector fits, with h.j of each cell.
void cell_block(Work& wk, Job15Reflection& rf, int32_t Cen) {
  const Phase_Controls& f = *rf.f;
  const float* h = rf.h;
  int32_t V = f.Nvk < 0 ? -f.Nvk : f.Nvk;
  if (f.Minus_K_Added.view() == "Y") V /= 2;
  if (f.Nvk == 0) V = 1;
  std::array<int32_t, 3> L{};
  Magnetic_Cell_Multipliers(rf.Iph, V, L);
  rf.ncell = L[0] * L[1] * L[2];
  wk.cells.clear();
  wk.cell_hj.clear();
  for (int32_t j3 = 0; j3 < L[2]; ++j3)
    for (int32_t j2 = 0; j2 < L[1]; ++j2)
      for (int32_t j1 = 0; j1 < L[0]; ++j1) {
        wk.cells.push_back({j1, j2, j3});
        const float t = h[0] * float(j1) + h[1] * float(j2) + h[2] * float(j3);
        wk.cell_hj.push_back(t - std::nearbyint(t));
      }
  rf.centric = Cen == 2;
  rf.norm = 1.0f / (float(rf.ncell) * float(rf.centric ? 2 : 1));
}

// The operators and their displacement matrices.
void operator_terms(Job15Reflection& rf, int32_t Nsym) {
  const Phase_Controls& f = *rf.f;
  const float* h = rf.h;
  const murv::Space_Group& g = f.Phase_SpaceGroup;
  rf.nops = std::clamp(Nsym, 0, N_EQ);
  const Vec<float, 6>& cell = php(rf.Iph, rf.Ipat).Cell_Patt;
  const float a_len[3] = {cell(1), cell(2), cell(3)};
  for (int32_t o = 1; o <= rf.nops; ++o) {
    const murv::Sym_Op& op = g.ops[std::size_t(o - 1)];
    float* go = rf.gop[o - 1];
    if (o == 1) {
      go[0] = h[0], go[1] = h[1], go[2] = h[2];
      rf.tau[0] = 0.0f;
    } else {
      for (int c = 1; c <= 3; ++c)
        go[c - 1] = h[0] * float(op.rotation(1, c)) + h[1] * float(op.rotation(2, c)) + h[2] * float(op.rotation(3, c));
      rf.tau[o - 1] = op.translation[0] * h[0] + op.translation[1] * h[1] + op.translation[2] * h[2];
    }
    float* q = rf.gg[o - 1];
    q[0] = go[0] * go[0], q[1] = go[1] * go[1], q[2] = go[2] * go[2];
    q[3] = 2.0f * (go[0] * go[1]), q[4] = 2.0f * (go[0] * go[2]), q[5] = 2.0f * (go[1] * go[2]);
    for (int32_t d = 1; d <= std::min(f.DepMat, NMAGM); ++d) {
      float e[3] = {h[0], h[1], h[2]};
      if (o > 1) {
        const auto D = code_matrix(f.DepMat_Code(d, o));
        for (int c = 0; c < 3; ++c)
          e[c] = h[0] * float(D[0][std::size_t(c)]) + h[1] * float(D[1][std::size_t(c)]) +
                 h[2] * float(D[2][std::size_t(c)]);
      }
      for (int c = 0; c < 3; ++c) rf.ea[o - 1][d - 1][c] = e[c] / a_len[c];
    }
  }
}

// What the operator sums of one atom read and leave.
struct Job15Atom {
  int32_t i, j, n;
  float x[3];
  float beta[6];
  bool aniso;
  ComplexFormFactor fo_routine;
  std::size_t sd0;
  bool any = false;
  int32_t slot_at[NAT_P + 1];  // its entry in the refined slots by slot, -1 when not refined
  float dfo_re[NAT_P], dfo_im[NAT_P];
  float fo_im_last = 0;
  float dfo_im_last[NAT_P] = {};
  float C = 0, S = 0;
};

// The waves of the atom, with room for their angles in every cell.
void atom_waves(Work& wk, const Job15Reflection& rf, const Atom_Record& a, int32_t i) {
  const Phase_Controls& f = *rf.f;
  const auto& val = params().Atom_Values;
  wk.waves.clear();
  for (int32_t hw = 1; hw <= std::min(a.Nki, N_DEP_WAVES); ++hw) {
    if (!wave_usable(f, a, hw)) continue;
    Wave w;
    w.slot0 = 7 * hw + 12;
    w.d = a.Dep(hw);
    for (int c = 0; c < 3; ++c) {
      w.k[c] = params().Kvec_Values(rf.Iph, a.Dvek(hw), c + 1);
      w.re[c] = val(i, w.slot0 + c);
      w.im[c] = val(i, w.slot0 + 3 + c);
    }
    w.phase = val(i, w.slot0 + 6);
    w.ksum = w.k[0] + w.k[1] + w.k[2];
    wk.waves.push_back(w);
  }
  const std::size_t per_wave = std::size_t(rf.ncell);
  const std::size_t nw = wk.waves.size();
  if (wk.cs.size() < per_wave * nw) {
    const std::size_t sz = per_wave * nw * 2;
    wk.cs.resize(sz), wk.sn.resize(sz), wk.cs2.resize(sz), wk.sn2.resize(sz);
  }
}

// The refined slots of the atom: positions, Biso, Occ, the waves, and slots 13-64 for N_t 2, 3.
void note_refined_slots(Work& wk, const Atom_Record& a, Job15Atom& at) {
  const Param_State& prm = params();
  std::vector<SlotD>& sd = wk.sd;
  at.sd0 = sd.size();
  auto note = [&](int32_t slot) {
    const int32_t p = prm.Atom_Numbers(at.i, slot);
    if (p == 0) return;
    sd.push_back({at.j, slot, p, prm.Atom_Codes(at.i, slot), 0.0f, 0.0f, 0.0f});
    at.any = true;
  };
  for (int32_t s = 1; s <= 5; ++s) note(s);
  for (const Wave& w : wk.waves)
    for (int32_t m = 0; m < 7; ++m) note(w.slot0 + m);
  if (a.N_t == 2 || a.N_t == 3) {
    for (int32_t s = 13; s <= 18; ++s) note(s);
    if (at.n < 0)
      for (int32_t s = first_ff_slot; s <= NAT_P; ++s) note(s);
  }
}

// The wave angles of operator o, formed again only when its phase differs.
void wave_angles(Work& wk, const Job15Reflection& rf, int32_t o) {
  const std::size_t per_wave = std::size_t(rf.ncell);
  for (std::size_t hw = 0; hw < wk.waves.size(); ++hw) {
    Wave& wv = wk.waves[hw];
    const float phi_op = rf.f->DepMat_Phase(wv.d, o);
    if (wv.ready && phi_op == wv.phi_op) continue;
    wv.ready = true;
    wv.phi_op = phi_op;
    const float ph_h = wv.phase + phi_op;
    for (int32_t jc = 0; jc < rf.ncell; ++jc) {
      const auto& cj = wk.cells[std::size_t(jc)];
      const float kj = wv.k[0] * float(cj[0]) + wv.k[1] * float(cj[1]) + wv.k[2] * float(cj[2]);
      const std::size_t at = hw * per_wave + std::size_t(jc);
      ::sincosf(two_pi * (kj + ph_h), &wk.sn[at], &wk.cs[at]);
      if (rf.centric) ::sincosf(two_pi * (kj + ph_h - wv.ksum), &wk.sn2[at], &wk.cs2[at]);
    }
  }
}

// The sums of one operator over the cells: cos and sin of Phi and of the companion's Phi', and
// per wave sum sinPhi cos psi, cosPhi cos psi, sinPhi sin psi, cosPhi sin psi and the
// companion's (only when the atom has refined slots).
struct CellSums {
  float sc = 0, ss = 0, sc2 = 0, ss2 = 0;
  float wsum[N_DEP_WAVES][8] = {};
};

void cell_sums(const Work& wk, const Job15Reflection& rf, int32_t o, float base, bool any, CellSums& cs) {
  const int32_t nw = int32_t(wk.waves.size());
  const std::size_t per_wave = std::size_t(rf.ncell);
  const bool centric = rf.centric;
  for (int32_t jc = 0; jc < rf.ncell; ++jc) {
    float delta = 0, delta2 = 0;
    for (int32_t hw = 0; hw < nw; ++hw) {
      const Wave& wv = wk.waves[std::size_t(hw)];
      const float* e = rf.ea[o - 1][wv.d - 1];
      const std::size_t at = std::size_t(hw) * per_wave + std::size_t(jc);
      const float cp = wk.cs[at], sp = wk.sn[at];
      delta += e[0] * (wv.re[0] * cp + wv.im[0] * sp) + e[1] * (wv.re[1] * cp + wv.im[1] * sp) +
               e[2] * (wv.re[2] * cp + wv.im[2] * sp);
      if (centric) {
        const float cq = wk.cs2[at], sq = wk.sn2[at];
        delta2 -= e[0] * (wv.re[0] * cq + wv.im[0] * sq) + e[1] * (wv.re[1] * cq + wv.im[1] * sq) +
                  e[2] * (wv.re[2] * cq + wv.im[2] * sq);
      }
    }
    const float hj = wk.cell_hj[std::size_t(jc)];
    float sP, cP;
    ::sincosf(two_pi * (base + hj) + two_pi * delta, &sP, &cP);
    cs.sc += cP;
    cs.ss += sP;
    float sQ = 0, cQ = 0;
    if (centric) {
      ::sincosf(two_pi * (hj - base) + two_pi * delta2, &sQ, &cQ);
      cs.sc2 += cQ;
      cs.ss2 += sQ;
    }
    if (!any) continue;
    for (int32_t hw = 0; hw < nw; ++hw) {
      const std::size_t at = std::size_t(hw) * per_wave + std::size_t(jc);
      float* ws = cs.wsum[hw];
      const float cp = wk.cs[at], sp = wk.sn[at];
      ws[0] += sP * cp, ws[1] += cP * cp, ws[2] += sP * sp, ws[3] += cP * sp;
      if (centric) {
        const float cq = wk.cs2[at], sq = wk.sn2[at];
        ws[4] += sQ * cq, ws[5] += cQ * cq, ws[6] += sQ * sq, ws[7] += cQ * sq;
      }
    }
  }
}

// Adds operator o's derivatives of C and S (before the factor 1 / (L Cen)) by slot; w is the
// operator's weight T fo.
void add_operator_derivatives(Work& wk, const Job15Reflection& rf, int32_t o, float T, float w, const CellSums& cs,
                              const Job15Atom& at) {
  std::vector<SlotD>& sd = wk.sd;
  auto add = [&](int32_t slot, float dc, float ds) {
    const int32_t q2 = slot >= 1 && slot <= NAT_P ? at.slot_at[slot] : -1;
    if (q2 < 0) return;
    sd[std::size_t(q2)].dC += dc;
    sd[std::size_t(q2)].dS += ds;
  };
  const float* go = rf.gop[o - 1];
  const float* q = rf.gg[o - 1];
  const float sc = cs.sc, ss = cs.ss, sc2 = cs.sc2, ss2 = cs.ss2;
  for (int c = 0; c < 3; ++c) {
    // d Phi / d x_c = 2 pi g_c, d Phi' / d x_c = -2 pi g_c.
    const float k2 = two_pi * go[c] * w;
    add(c + 1, -k2 * (ss - ss2), k2 * (sc - sc2));
  }
  for (int m = 0; m < 6; ++m) add(13 + m, -q[m] * w * (sc + sc2), -q[m] * w * (ss + ss2));
  if (at.fo_routine) {
    for (int32_t s = first_ff_slot; s <= NAT_P; ++s)
      if (at.slot_at[s] >= 0 && at.dfo_re[s - 1] != 0.0f)
        add(s, T * at.dfo_re[s - 1] * (sc + sc2), T * at.dfo_re[s - 1] * (ss + ss2));
  }
  for (std::size_t hw = 0; hw < wk.waves.size(); ++hw) {
    const Wave& wv = wk.waves[hw];
    const float* e = rf.ea[o - 1][wv.d - 1];
    const float* ws = cs.wsum[hw];
    for (int c = 0; c < 3; ++c) {
      // d Phi / d Dre_c = 2 pi e_c cos psi / a_c, d Phi / d Dim_c = 2 pi e_c sin psi / a_c; the
      // companion's with -a_c.
      const float k2 = two_pi * e[c] * w;
      add(wv.slot0 + c, -k2 * (ws[0] - ws[4]), k2 * (ws[1] - ws[5]));
      add(wv.slot0 + 3 + c, -k2 * (ws[2] - ws[6]), k2 * (ws[3] - ws[7]));
    }
    // d Phi / d DPhas = 4 pi^2 sum_c e_c (Dim_c cos psi - Dre_c sin psi) / a_c.
    const float ar = e[0] * wv.re[0] + e[1] * wv.re[1] + e[2] * wv.re[2];
    const float ai = e[0] * wv.im[0] + e[1] * wv.im[1] + e[2] * wv.im[2];
    const float k4 = two_pi * two_pi * w;
    const float dc = -k4 * (ai * (ws[0] - ws[4]) - ar * (ws[2] - ws[6]));
    const float ds = k4 * (ai * (ws[1] - ws[5]) - ar * (ws[3] - ws[7]));
    add(wv.slot0 + 6, dc, ds);
  }
}

// Sums the atom's C and S over the operators and cells, with their derivatives.
void sum_operators(Work& wk, const Job15Reflection& rf, Job15Atom& at) {
  for (int32_t o = 1; o <= rf.nops; ++o) {
    const float* go = rf.gop[o - 1];
    float fo = 1.0f;
    if (at.fo_routine) {
      float fi = 0.0f;
      at.fo_routine(rf.Ipat, rf.Iph, at.n, at.i, rf.s2, {go[0], go[1], go[2]}, fo, fi, at.dfo_re, at.dfo_im);
      at.fo_im_last = fi;
      if (at.any) std::copy(at.dfo_im, at.dfo_im + NAT_P, at.dfo_im_last);
    }
    const float* q = rf.gg[o - 1];
    const float* beta = at.beta;
    const float T = at.aniso ? std::exp(-(beta[0] * q[0] + beta[1] * q[1] + beta[2] * q[2] + beta[3] * q[3] +
                                          beta[4] * q[4] + beta[5] * q[5]))
                             : 1.0f;
    const float w = T * fo;
    const float base = go[0] * at.x[0] + go[1] * at.x[1] + go[2] * at.x[2] + rf.tau[o - 1];
    wave_angles(wk, rf, o);
    CellSums cs;
    cell_sums(wk, rf, o, base, at.any, cs);
    at.C += w * (cs.sc + cs.sc2);
    at.S += w * (cs.ss + cs.ss2);
    if (at.any) add_operator_derivatives(wk, rf, o, T, w, cs, at);
  }
  for (Wave& wv : wk.waves) wv.ready = false;
}

// One atom of the phase: its weights and sums into r, its derivatives of C, S and O into the
// refined slots, and its share of the four sums.
void sum_atom(Work& wk, const Job15Reflection& rf, int32_t Iat0, int32_t j, bool derivs, float& A1, float& A2,
              float& B1, float& B2) {
  const auto& val = params().Atom_Values;
  const int32_t i = Iat0 + j;
  const Atom_Record& a = atom(i);
  AtomResult& r = wk.res[std::size_t(j - 1)];
  Job15Atom at;
  at.i = i, at.j = j;
  at.x[0] = val(i, 1), at.x[1] = val(i, 2), at.x[2] = val(i, 3);
  r.D = std::exp(-rf.s2 * val(i, AS_Biso));
  r.occ = val(i, AS_Occ);
  at.n = Atom_Species(i, rf.Ipat);
  r.f = 1.0f, r.fpp = 0.0f;
  if (at.n >= 1) species_scattering_factor(rf.Ipat, rf.Iph, at.n, rf.s2, r.f, r.fpp);
  at.fo_routine =
      at.n < 0 ? (a.Typ.view() == "SASH" ? &Sash_Form_Factor : form_factor_services().Object_Form_Factor) : nullptr;
  float* beta = at.beta;
  for (int m = 0; m < 6; ++m) beta[m] = val(i, 13 + m);
  at.aniso = beta[0] != 0 || beta[1] != 0 || beta[2] != 0 || beta[3] != 0 || beta[4] != 0 || beta[5] != 0;

  atom_waves(wk, rf, a, i);
  at.sd0 = wk.sd.size();
  if (derivs) note_refined_slots(wk, a, at);
  std::vector<SlotD>& sd = wk.sd;
  std::fill(at.slot_at, at.slot_at + NAT_P + 1, -1);
  for (std::size_t q = at.sd0; q < sd.size(); ++q) at.slot_at[sd[q].slot] = int32_t(q);

  sum_operators(wk, rf, at);
  at.C *= rf.norm;
  at.S *= rf.norm;
  for (std::size_t q = at.sd0; q < sd.size(); ++q) {
    sd[q].dC *= rf.norm;
    sd[q].dS *= rf.norm;
    if (at.fo_routine && sd[q].slot >= first_ff_slot) sd[q].dO = at.dfo_im_last[sd[q].slot - 1] * r.occ * r.D;
  }
  // An object's imaginary part (of the last operator) replaces f'', f staying 1.
  if (at.fo_routine) r.f = 1.0f, r.fpp = at.fo_im_last;
  r.C = at.C, r.S = at.S;
  r.P = r.f * r.occ * r.D;
  r.O = r.fpp * r.occ * r.D;
  A1 += r.P * at.C;
  A2 += r.O * at.C;
  B1 += r.P * at.S;
  B2 += r.O * at.S;
}

// The phase angle of F(h) = A + iB.
void store_phase(int32_t Ipat, int32_t Iref, float A, float B, Refinement_Arrays& ra) {
  const float m2 = A * A + B * B;
  float psi = 0.0f;
  if (m2 >= 1.0e-5f) {
    const float sp = std::min(1.0f, std::max(-1.0f, B / std::sqrt(m2)));
    const float psi0 = std::asin(sp);
    psi = A >= 0.0f ? psi0 : 3.1415927f - psi0;
    if (psi < 0.0f) psi += two_pi;
  }
  ra.FHASEN(Iref, Ipat) = psi;
}

// The derivatives, each times its multiplier.
void add_derivatives(const Work& wk, const PhaseSums& ps, float s2, Refinement_Arrays& ra) {
  const int32_t nderiv = ra.DERIV.extent(1);
  float* deriv = ra.DERIV.data();
  for (const SlotD& q : wk.sd) {
    if (q.number < 1 || q.number > nderiv) continue;
    const AtomResult& r = wk.res[std::size_t(q.atom - 1)];
    float d;
    if (q.slot == AS_Biso) {
      d = ps.d_f2(r.P, r.O, r.C, r.S, -s2 * r.P, -s2 * r.O, 0.0f, 0.0f);
    } else if (q.slot == AS_Occ) {
      d = ps.d_f2(r.P, r.O, r.C, r.S, r.f * r.D, r.fpp * r.D, 0.0f, 0.0f);
    } else {
      d = ps.d_f2(r.P, r.O, r.C, r.S, 0.0f, q.dO, q.dC, q.dS);
    }
    deriv[q.number - 1] += q.mult * d;
  }
}

}  // namespace

void Sfac_Job15(const KernelCall& call, float& F2, const SfacOptions&) {
  const auto& [Ipat, Iref, Iph, Nsym, Nat, Iat0, Cen, Hkl_Real, Stl2] = call;
  Work& wk = work();
  Refinement_Arrays& ra = arrays();
  Job15Reflection rf;
  rf.Ipat = Ipat, rf.Iph = Iph, rf.f = &ph(Iph);
  rf.h[0] = Hkl_Real[0], rf.h[1] = Hkl_Real[1], rf.h[2] = Hkl_Real[2];
  rf.s2 = Stl2;
  cell_block(wk, rf, Cen);

  // The per-phase set-up: the refined moment phases reduced to (-1, 1).
  const int32_t Nat_all = std::max(Nat, 0);
  magnetic_phase_setup(Iph, Iat0, Nat_all, 12);
  operator_terms(rf, Nsym);

  const bool derivs = codes().Refined_Count != 0 && std::abs(runc().Cry) < 2 && !codes().No_Atom_Refinement(Iph);
  if (wk.res.size() < std::size_t(Nat_all)) wk.res.resize(std::size_t(Nat_all));
  wk.sd.clear();
  float A1 = 0, A2 = 0, B1 = 0, B2 = 0;
  for (int32_t j = 1; j <= Nat_all; ++j) sum_atom(wk, rf, Iat0, j, derivs, A1, A2, B1, B2);

  // The fixed contribution, added undivided, or the stored parts.
  const int32_t irf = php(Iph, Ipat).Irf;
  if (irf == 3 || irf == -4) {
    A1 += ra.ASFA(Iref, Ipat);
    B1 += ra.BSFA(Iref, Ipat);
  } else {
    ra.ASFA(Iref, Ipat) = A1 - B2;
    ra.BSFA(Iref, Ipat) = A2 + B1;
  }
  // The Friedel mean, or |F(h)|^2 for single-crystal data.
  const int32_t ipow = php(Iph, Ipat).iPow;
  const bool single = (irf == 4 || irf == -4) && std::abs(ipow) <= 1;
  const float A = A1 - B2, B = A2 + B1;
  float f2 = A1 * A1 + A2 * A2 + B1 * B1 + B2 * B2;
  if (single) f2 += 2.0f * (A2 * B1 - B2 * A1);
  F2 = f2;
  if (pat(Ipat).Fou != 0) store_phase(Ipat, Iref, A, B, ra);
  if (wk.sd.empty()) return;
  add_derivatives(wk, PhaseSums{A1, A2, B1, B2, A, B, single}, Stl2, ra);
}

}  // namespace kv
