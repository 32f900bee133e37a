// The magnetic frames of the annealing's .snl film: for every frame of a magnetic phase, its
// atoms that carry a moment at all their symmetry-equivalent positions in the cell, each with
// the real and imaginary vector of its moment and a phase. The operator list comes with the
// phase's header, written once per run before its first frame.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/murv_math_general_cells.h"
#include "refinement/exports/kv_scene_files.h"
#include "refinement/search/kv_searches.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"
#include "runtime/registered_record.h"
#include "runtime/units.h"

namespace kv {

namespace {

// The frames file's header marks and the operator list of the last header written: kept for
// the run, so every frame of a phase uses its header's list.
struct FrameState {
  std::array<bool, NPHT + 1> header_written{};
  std::vector<murv::Sym_Op> ops;
  // The signed rotation number and the phase shift of every listed operator, per matrix set.
  std::vector<std::array<int32_t, NMAGM>> rot;
  std::vector<std::array<float, NMAGM>> shift;
};
const fio::Registered_Record<FrameState> frame_state_record{"kv::anneal_frame_state", fio::State_Scope::Run};

FrameState& frames() { return frame_state_record(); }

using V3 = murv::Vec3f;

// Brings x into [0, 0.99999) by whole cell steps, adding the steps taken to t.
void into_cell(V3& x, V3& t) {
  for (int c = 0; c < 3; ++c) t[c] += murv::whole_steps_into_cell(x[c], 0.99999f);
}

// (sign m) v, the sign taken into the integer matrix first so that a zero row gives +0.
V3 times(const fio::Mat3i& m, int32_t sign, const V3& v) {
  V3 r{};
  for (int i = 0; i < 3; ++i)
    r[i] = float(sign * m(i + 1, 1)) * v[0] + float(sign * m(i + 1, 2)) * v[1] + float(sign * m(i + 1, 3)) * v[2];
  return r;
}

// An atom carries a moment in the frames: every atom of a magnetic phase, and in a
// nuclear-and-magnetic phase those whose kind N_t is 1 or 3.
bool carries_moment(const Phase_Controls& f, const Atom_Record& a) {
  const int32_t jbt = std::abs(f.Jbt);
  if (jbt == 10 || jbt == 15) return a.N_t == 1 || a.N_t == 3;
  return true;
}

void frames_header(const Phase_Controls& f, int32_t Iph, std::ostream& out) {
  FrameState& st = frames();
  const murv::Space_Group& g = f.Phase_SpaceGroup;
  const int32_t mg = g.multiplicity;
  st.ops.assign(g.ops.begin(), g.ops.begin() + std::clamp(mg, 0, int32_t(g.ops.size())));
  st.rot.assign(st.ops.size(), {});
  st.shift.assign(st.ops.size(), {});
  // The model keeps the matrices of the first N_EQ operators; the others have none.
  for (std::size_t i = 0; i < st.ops.size() && i < std::size_t(N_EQ); ++i)
    for (int32_t c = 1; c <= NMAGM; ++c) {
      st.rot[i][std::size_t(c - 1)] = f.Mag_Rot_Code(c, int32_t(i) + 1);
      st.shift[i][std::size_t(c - 1)] = f.Mag_Phase(c, int32_t(i) + 1);
    }
  if (f.Cen == 2)
    for (std::size_t j = 0, n = st.ops.size(); j < n; ++j) {
      murv::Sym_Op inv = st.ops[j];
      inv.rotation = inv.rotation * -1;
      for (int c = 0; c < 3; ++c) inv.translation[c] = -inv.translation[c];
      st.ops.push_back(inv);
      st.rot.push_back(st.rot[j]);
      st.shift.push_back(st.shift[j]);
    }
  if (f.Jbt == 5 || st.ops.empty()) {
    murv::Sym_Op identity;
    identity.rotation = fio::Mat3i::identity();
    st.ops.assign(1, identity);
    st.rot.assign(1, st.rot.empty() ? std::array<int32_t, NMAGM>{} : st.rot[0]);
    st.shift.assign(1, st.shift.empty() ? std::array<float, NMAGM>{} : st.shift[0]);
  }
  fio::write(out, "(a,2i3)", "MULT ", int32_t(st.ops.size()), mg);
  for (int32_t j = 1; j <= mg && j <= int32_t(g.op_symbols.size()); ++j)
    fio::write(out, "(a,a)", "SYMM ", g.op_symbols[std::size_t(j - 1)]);
  st.header_written[std::size_t(Iph)] = true;
}

}  // namespace

void Write_Anneal_Atoms(int32_t Iph, int32_t Iat0, int32_t unit) {
  fio::Unit* u = front().Units.find(unit);
  if (u == nullptr || !u->writable() || Iph < 1 || Iph > NPHT) return;
  std::ostream& out = u->out();
  const Phase_Controls& f = ph(Iph);
  FrameState& st = frames();
  if (!st.header_written[std::size_t(Iph)]) frames_header(f, Iph, out);
  const int32_t n_ops = int32_t(st.ops.size());
  fio::write(out, "(a,i3)", "   ", n_ops);

  const Param_State& prm = params();
  const auto& v = prm.Atom_Values;
  const murv::Crystal_Cell& cell = f.Phase_Cell;
  const bool job5 = std::abs(f.Jbt) == 5;
  const int32_t irf = php(Iph, 1).Irf;
  auto kvec = [&](int32_t n) { return V3{prm.Kvec_Values(Iph, n, 1), prm.Kvec_Values(Iph, n, 2), prm.Kvec_Values(Iph, n, 3)}; };

  // The cone axis of a job +-5 phase: the angles of its first atom.
  V3 axis{};
  if (job5 && f.Nat > 0) Spherical_To_Components(1.0f, v(Iat0 + 1, 9), v(Iat0 + 1, 10), cell.cell_ang[2], axis);
  for (int32_t j = 1; j <= f.Nat; ++j) {
    const int32_t i = Iat0 + j;
    const Atom_Record& a = atom(i);
    if (!carries_moment(f, a)) continue;
    V3 x{v(i, 1), v(i, 2), v(i, 3)};
    V3 R{}, I{}, A{}, k{};
    bool axial = false;
    float magph = v(i, 12);
    if (job5) {
      const float mom = v(i, 6), phic = v(i, 7);
      const float phi = v(Iat0 + 1, 9), theta = v(Iat0 + 1, 10), gamma = cell.cell_ang[2];
      Spherical_To_Components(mom, phi + 180.0f, 90.0f - theta, gamma, R);
      Spherical_To_Components(mom, phi - 90.0f, 90.0f, gamma, I);
      if (irf == 0) {
        axial = true;
        const float cm = murv::cosd_sp(phic) * mom;
        for (int c = 0; c < 3; ++c) A[c] = cm * axis[c];
      }
      if (f.Nvk != 0) k = kvec(1);
    } else {
      R = {v(i, 6), v(i, 7), v(i, 8)};
      I = {v(i, 9), v(i, 10), v(i, 11)};
      if (f.Jbt == -1 || f.Jbt == -10 || f.Jbt == -15) {
        Spherical_To_Cartesian_Moment(v(i, 6), v(i, 7), v(i, 8), cell.Orth_Cr_cel, cell.cell_len, R);
        Spherical_To_Cartesian_Moment(v(i, 9), v(i, 10), v(i, 11), cell.Orth_Cr_cel, cell.cell_len, I);
      }
      V3 t{};
      into_cell(x, t);
      int32_t n = a.Vek == 0 ? 1 : a.Vek;
      if (n < 0) n = f.Minus_K_Added == "Y" ? -n + f.Nvk / 2 : -n + 1;
      if (n > std::min(N_EQ, 48)) n = 1;
      k = kvec(n);
      // The lattice step moves only the written phase; the model's MagPh stays as it is.
      magph += dot(k, t);
    }
    std::vector<V3> seen;
    for (int32_t op = 1; op <= n_ops; ++op) {
      const murv::Sym_Op& s = st.ops[std::size_t(op - 1)];
      V3 r = job5 ? x : s.apply(x);
      V3 L{};
      into_cell(r, L);
      bool dup = false;
      for (const V3& q : seen)
        if (std::abs(q[0] - r[0]) + std::abs(q[1] - r[1]) + std::abs(q[2] - r[2]) < 3e-4f) dup = true;
      if (op > 1 && dup) continue;
      seen.push_back(r);
      float psi = f.Nvk != 0 ? dot(k, L) : 0.0f;
      psi += magph;
      V3 MR = R, MI = I;
      if (job5) {
        psi = v(i, 8) + psi - dot(k, r);
      } else if (a.Mag != 0 && a.Mag <= NMAGM) {
        const int32_t b = st.rot[std::size_t(op - 1)][std::size_t(a.Mag - 1)];
        const int32_t sign = b < 0 ? -1 : 1, nb = std::abs(b);
        const fio::Mat3i m = nb >= 1 && nb <= 36 ? murv::Reference_Rotations[std::size_t(nb - 1)] : fio::Mat3i{};
        MR = times(m, sign, R);
        MI = times(m, sign, I);
        psi += st.shift[std::size_t(op - 1)][std::size_t(a.Mag - 1)];
      }
      const bool atom_line = job5 || std::abs(a.Vek) < 2;
      if (atom_line) fio::write(out, "(a,a,a,3f12.5,5x,a)", "ATOM ", a.Atom_Label, " ", r[0], r[1], r[2], a.Typ);
      if (axial)
        fio::write(out, "(a,5x,6f12.5,f9.5)", "Sk_j ", A[0], A[1], A[2], 0.0f, 0.0f, 0.0f, 0.0f);
      fio::write(out, "(a,5x,6f12.5,f9.5)", "Sk_j ", MR[0], MR[1], MR[2], MI[0], MI[1], MI[2], psi);
    }
  }
}

}  // namespace kv
