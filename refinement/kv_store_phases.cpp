// The phase store: a phase copied behind the last one or deleted, in every per-phase table of
// the run state, with its atoms in the atom pool and its special-reflection parameters.
#include <string>
#include <type_traits>
#include <vector>

#include "refinement/kv_codes.h"
#include "refinement/kv_model.h"
#include "refinement/kv_params.h"
#include "refinement/kv_run.h"
#include "refinement/kv_setup.h"
#include "refinement/kv_store.h"
#include "refinement/kv_store_detail.h"

namespace kv {

namespace {

using store::slots;

// Every per-phase table of the run state, phase as the moving index.
template <class F>
void visit_phase_tables(F&& f) {
  Model& m = model();
  f(slots(m.Phases));
  f(store::Slots<Phase_Pattern_Controls>{m.Phase_Patterns.data(), 1, NPHT, NPATT});
  f(slots(m.N_vector_modes, 1));
  // The polarisation vectors: a row per vector, a column per phase.
  f(slots(m.Mode_Vectors, m.Mode_Vectors.size() / NPHT));
  f(slots(m.Spec_Ref_Hkl, 3));
  Param_State& p = params();
  f(slots(p.Kvec_Values, 1)), f(slots(p.Kvec_Codes, 1)), f(slots(p.Kvec_Numbers, 1));
  f(slots(p.Phase_Values, 1)), f(slots(p.Phase_Codes, 1)), f(slots(p.Phase_Numbers, 1));
  f(slots(p.Last_Slot, 1));
  Code_State& c = codes();
  f(slots(c.Phase_Fixed, 1)), f(slots(c.Aniso_Class, 1)), f(slots(c.No_Atom_Refinement, 1));
  f(slots(c.Cell_Set, 1)), f(slots(c.Laue, 1));
  Setup_State& u = setup();
  f(slots(u.Refined_Atom_Count, 1)), f(slots(u.NPAR_PHASE, 1)), f(slots(u.Flip_Ratio, 1));
  f(slots(u.Cal_Mode_Phase, 1)), f(slots(u.First_Site_Occ, 1));
  f(slots(u.Orth_Cr_Copy, 2)), f(slots(u.Cr_Orth_Copy, 2)), f(slots(u.Orth_Cr_Rows, 2));
  f(slots(u.K_Equiv_Minus_K, 1));
}

// Every table of the atom pool, atom as the moving index.
template <class F>
void visit_atom_tables(F&& f) {
  f(slots(model().Atoms));
  Param_State& p = params();
  f(slots(p.Atom_Values, 1)), f(slots(p.Atom_Codes, 1)), f(slots(p.Atom_Numbers, 1));
}

int32_t atoms_before(int32_t ip) {
  int32_t s = 0;
  for (int32_t k = 1; k < ip; ++k) s += ph(k).Nat;
  return s;
}

// 3 x the special reflections of phases 1 .. k-1 in pattern n, for k = 1 .. NPHT + 1: where
// phase k's special-reflection parameters start behind its last ordinary slot.
using Spec_Offsets = Mat<int32_t, NPHT + 1, NPATT>;
Spec_Offsets spec_offsets() {
  Spec_Offsets s;
  for (int32_t n = 1; n <= NPATT; ++n)
    for (int32_t k = 1; k <= NPHT; ++k) s(k + 1, n) = s(k, n) + 3 * php(k, n).Nsp_Ref;
  return s;
}

// The special-reflection parameters of phase k in pattern n moved from offset `from` to `to`
// behind its last ordinary slot; the slots they leave are cleared.
void move_spec_params(int32_t k, int32_t n, int32_t from, int32_t to) {
  const int32_t cnt = 3 * php(k, n).Nsp_Ref, base = params().Last_Slot(k);
  if (cnt == 0 || from == to) return;
  Param_State& p = params();
  auto move = [&](auto& a) {
    std::vector<std::decay_t<decltype(a(1, 1, 1))>> tmp(static_cast<std::size_t>(cnt));
    for (int32_t j = 0; j < cnt; ++j) tmp[std::size_t(j)] = a(k, base + from + 1 + j, n);
    for (int32_t j = 0; j < cnt; ++j) a(k, base + from + 1 + j, n) = {};
    for (int32_t j = 0; j < cnt; ++j) a(k, base + to + 1 + j, n) = tmp[std::size_t(j)];
  };
  move(p.Phase_Values), move(p.Phase_Codes), move(p.Phase_Numbers);
}

// The run-wide atom numbers of phase k's restraint ends follow its atoms, moved by `delta`
// entries of the pool (0: a label that names no atom).
void shift_restraint_atoms(int32_t k, int32_t delta) {
  if (delta == 0) return;
  Phase_Controls& f = ph(k);
  auto shift = [delta](int32_t& a) {
    if (a != 0) a += delta;
  };
  for (Distance_Restraint& d : f.Dist_Restraints)
    for (int32_t& a : d.Dist_Atom_Num) shift(a);
  for (Angle_Restraint& d : f.Angle_Restraints)
    for (int32_t& a : d.Angle_Atom_Num) shift(a);
}

}  // namespace

bool Copy_Phase(int32_t ip) {
  const int32_t nph = runc().Nph;
  if (nph >= NPHT) {
    Write_Message_Line(" => Error copying the Phase. You already have the maximum number of phases allowed!");
    return false;
  }
  const int32_t total = atoms_before(nph + 1);
  if (ip >= 1 && ip <= nph && total + ph(ip).Nat > NATS) {
    Write_Message_Line(" => Error copying the Phase. The maximum number of atoms allowed was superada!");
    return false;
  }
  if (ip < 1 || ip > nph) {
    Write_Message_Line(" => Error copying the Phase. There is no Phase " + std::to_string(ip) + "!");
    return false;
  }
  const Spec_Offsets before = spec_offsets();
  bool fits = true;
  for (int32_t n = 1; n <= NPATT; ++n)
    fits = fits && params().Last_Slot(ip) + before(nph + 1, n) + 3 * php(ip, n).Nsp_Ref <= MPAR;
  if (!fits) {
    Write_Message_Line(" => Error copying the Phase. Its special reflections would pass the last phase parameter!");
    return false;
  }
  const int32_t first = atoms_before(ip), nat = ph(ip).Nat;
  visit_phase_tables([&](const auto& s) { s.copy(ip, nph + 1); });
  visit_atom_tables([&](const auto& s) { s.move_range(first + 1, total + 1, nat); });
  for (int32_t n = 1; n <= NPATT; ++n) move_spec_params(nph + 1, n, before(ip, n), before(nph + 1, n));
  shift_restraint_atoms(nph + 1, total - first);
  return true;
}

bool Delete_Phase(int32_t ip) {
  const int32_t nph = runc().Nph;
  if (nph <= 0) {
    Write_Message_Line(" => Error deleting Phase. None phase is defined at the moment!");
    return false;
  }
  if (ip < 1 || ip > nph) {
    Write_Message_Line(" => Error deleting Phase. There is no Phase " + std::to_string(ip) + "!");
    return false;
  }
  const Spec_Offsets before = spec_offsets();
  const int32_t first = atoms_before(ip), nat = ph(ip).Nat, last = first + nat;
  visit_phase_tables([&](const auto& s) { s.remove(ip, nph); });
  visit_atom_tables([&](const auto& s) {
    s.move_range(last + 1, first + 1, NATS - last);
    s.clear_range(NATS - nat + 1, nat);
  });
  // Phase k (the former k + 1) now follows one phase fewer in every pattern.
  for (int32_t n = 1; n <= NPATT; ++n)
    for (int32_t k = ip; k < nph; ++k) move_spec_params(k, n, before(k + 1, n), before(k + 1, n) - (before(ip + 1, n) - before(ip, n)));
  for (int32_t k = ip; k < nph; ++k) shift_restraint_atoms(k, -nat);
  return true;
}

}  // namespace kv
