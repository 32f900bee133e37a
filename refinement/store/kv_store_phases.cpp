// The phase store: a phase copied behind the last one or deleted, in every per-phase table of
// the run state, with its atoms in the atom pool and its special-reflection parameters.
#include <cstdlib>
#include <string>
#include <utility>
#include <type_traits>
#include <vector>

#include "refinement/control_file/kv_atom_lines_detail.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/control_file/kv_phase_reader.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"
#include "refinement/state/kv_used_slots.h"
#include "refinement/store/kv_store.h"
#include "refinement/store/kv_store_detail.h"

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
using SpecialOffsets = Mat<int32_t, NPHT + 1, NPATT>;
SpecialOffsets spec_offsets() {
  SpecialOffsets s;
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
  for (DistanceRestraint& d : f.Dist_Restraints)
    for (int32_t& a : d.Dist_Atom_Num) shift(a);
  for (AngleRestraint& d : f.Angle_Restraints)
    for (int32_t& a : d.Angle_Atom_Num) shift(a);
}

// Representations of phase k among the run's basis functions: those of a magnetic phase whose
// symmetry block gives basis functions (Isy -2), as the symmetry reader counts them.
int32_t reps_of(int32_t k) {
  const Phase_Controls& f = ph(k);
  const int32_t j = std::abs(f.Jbt);
  const bool magnetic = j == 1 || j == 5 || j == 10 || j == 15;
  return f.Isy == -2 && magnetic ? std::abs(f.MagMat) : 0;
}

int32_t reps_before(int32_t ip) {
  int32_t s = 0;
  for (int32_t k = 1; k < ip; ++k) s += reps_of(k);
  return s;
}

// The basis functions of the run, representation as the moving index (a phase's sets follow
// the earlier phases').
template <class F>
void visit_basis_tables(F&& f) {
  f(slots(model().Basis_Real, 3)), f(slots(model().Basis_Imag, 3));
}

// The domain sets numbered again in phase order over phases 1..nph, as the reader numbers them
// (each owning phase one after the earlier owners); sets no phase owns are cleared.
void pack_domain_sets(int32_t nph) {
  Model& m = model();
  Vec<Magnetic_Domain_Set, N_DOMAIN_SETS> packed{};
  int32_t next = 0;
  for (int32_t k = 1; k <= nph; ++k) {
    int32_t& s = ph(k).Mag_Dom_Set;
    if (s < 1 || s > N_DOMAIN_SETS) continue;
    packed(++next) = m.Domain_Sets(s);
    s = next;
  }
  m.Domain_Sets = packed;
}

int32_t domain_sets_owned(int32_t nph) {
  int32_t n = 0;
  for (int32_t k = 1; k <= nph; ++k) n += ph(k).Mag_Dom_Set >= 1 && ph(k).Mag_Dom_Set <= N_DOMAIN_SETS;
  return n;
}

// The form-factor records of phases 1..nph of a kind (SASH records or local frames), or of
// phase ip alone when ip is given.
int32_t form_factor_records(atom_lines::FfRecord kind, int32_t nph, int32_t ip = 0) {
  int32_t n = 0;
  for (int32_t k = ip ? ip : 1, a = atoms_before(k); k <= (ip ? ip : nph); ++k)
    for (int32_t i = 1; i <= ph(k).Nat; ++i) n += atom_lines::form_factor_record(k, ++a) == kind;
  return n;
}

// The SASH records and local frames numbered again in atom order over phases 1..nph, as the
// reader numbers them: each record goes with the atom whose Spc names it (a copied atom gets a
// record of its own), the records no atom names are cleared.
void pack_form_factor_records(int32_t nph) {
  using atom_lines::FfRecord;
  Model& m = model();
  std::vector<Harm_Set> sets(m.Harm_Sets.size());
  std::vector<Local_Frame_Record> frames(m.Local_Frames.size());
  int32_t ns = 0, nf = 0;
  auto take = [](auto& to, int32_t& n, const auto& from, int32_t& spc) {
    if (std::size_t(n) >= to.size()) return;
    if (spc >= 1 && std::size_t(spc) <= from.size()) to[std::size_t(n)] = from[std::size_t(spc - 1)];
    spc = ++n;
  };
  for (int32_t k = 1, a = 0; k <= nph; ++k)
    for (int32_t i = 1; i <= ph(k).Nat; ++i) {
      const FfRecord kind = atom_lines::form_factor_record(k, ++a);
      if (kind == FfRecord::Sash) take(sets, ns, m.Harm_Sets, atom(a).Spc);
      if (kind == FfRecord::Frame) take(frames, nf, m.Local_Frames, atom(a).Spc);
    }
  m.Harm_Sets = std::move(sets), m.Local_Frames = std::move(frames);
  m.FF_Object_Count = ns, m.Local_Frame_Count = nf;
}

// Whatever would stop phase ip from being copied behind phase nph, as its message (empty: it
// fits): its special reflections, representations, domain set and SASH or multipolar records.
std::string copy_refusal(int32_t ip, int32_t nph) {
  const SpecialOffsets before = spec_offsets();
  for (int32_t n = 1; n <= NPATT; ++n)
    if (params().Last_Slot(ip) + before(nph + 1, n) + 3 * php(ip, n).Nsp_Ref > MPAR)
      return " => Error copying the Phase. Its special reflections would pass the last phase parameter!";
  if (reps_before(nph + 1) + reps_of(ip) > NIREPS)
    return " => Error copying the Phase. Its representations would pass the " + std::to_string(NIREPS) +
           " allowed in a run!";
  const int32_t s = ph(ip).Mag_Dom_Set;
  if (s >= 1 && s <= N_DOMAIN_SETS && domain_sets_owned(nph) >= N_DOMAIN_SETS)
    return " => Error copying the Phase. Its magnetic domains would need more than " + std::to_string(N_DOMAIN_SETS) +
           " domain sets!";
  using atom_lines::FfRecord;
  for (const auto& [kind, what] : {std::pair{FfRecord::Sash, "SASH"}, std::pair{FfRecord::Frame, "multipolar"}})
    if (form_factor_records(kind, nph) + form_factor_records(kind, nph, ip) > N_FF_OBJECTS)
      return " => Error copying the Phase. Its " + std::string(what) + " atoms would pass the " +
             std::to_string(N_FF_OBJECTS) + " records allowed!";
  return {};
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
  if (const std::string refusal = copy_refusal(ip, nph); !refusal.empty()) {
    Write_Message_Line(refusal);
    return false;
  }
  const SpecialOffsets before = spec_offsets();
  const int32_t first = atoms_before(ip), nat = ph(ip).Nat;
  const int32_t reps_first = reps_before(ip), reps = reps_of(ip), reps_total = reps_before(nph + 1);
  // The caller may lower Nph again: the slots written are noted for the next clearing.
  note_used_slots(nph + 1, total + nat);
  visit_phase_tables([&](const auto& s) { s.copy(ip, nph + 1); });
  visit_atom_tables([&](const auto& s) { s.move_range(first + 1, total + 1, nat); });
  visit_basis_tables([&](const auto& s) { s.move_range(reps_first + 1, reps_total + 1, reps); });
  for (int32_t n = 1; n <= NPATT; ++n) move_spec_params(nph + 1, n, before(ip, n), before(nph + 1, n));
  shift_restraint_atoms(nph + 1, total - first);
  // The copy owns a domain set of its own, behind the earlier owners' (the codewords of a set
  // are decoded once per owner).
  if (ph(ip).Mag_Dom_Set >= 1 && ph(ip).Mag_Dom_Set <= N_DOMAIN_SETS) {
    pack_domain_sets(nph);
    const int32_t own = domain_sets_owned(nph) + 1;
    model().Domain_Sets(own) = model().Domain_Sets(ph(ip).Mag_Dom_Set);
    ph(nph + 1).Mag_Dom_Set = own;
  }
  pack_form_factor_records(nph + 1);
  set_phase_run_flags(nph + 1, dims().npatt);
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
  const SpecialOffsets before = spec_offsets();
  const int32_t first = atoms_before(ip), nat = ph(ip).Nat, last = first + nat;
  const int32_t reps_first = reps_before(ip), reps = reps_of(ip), reps_total = reps_before(nph + 1);
  visit_basis_tables([&](const auto& s) {
    s.move_range(reps_first + reps + 1, reps_first + 1, reps_total - reps_first - reps);
    s.clear_range(reps_total - reps + 1, reps);
  });
  visit_phase_tables([&](const auto& s) { s.remove(ip, nph); });
  visit_atom_tables([&](const auto& s) {
    s.move_range(last + 1, first + 1, NATS - last);
    s.clear_range(NATS - nat + 1, nat);
  });
  // Phase k (the former k + 1) now follows one phase fewer in every pattern.
  for (int32_t n = 1; n <= NPATT; ++n)
    for (int32_t k = ip; k < nph; ++k) move_spec_params(k, n, before(k + 1, n), before(k + 1, n) - (before(ip + 1, n) - before(ip, n)));
  for (int32_t k = ip; k < nph; ++k) shift_restraint_atoms(k, -nat);
  pack_domain_sets(nph - 1);
  pack_form_factor_records(nph - 1);
  set_phase_run_flags(nph - 1, dims().npatt);
  return true;
}

void set_phase_run_flags(int32_t nph, int32_t npatt) {
  Run_Controls& r = runc();
  r.Restraints_Present = r.Magnetic_Domains_Present = r.Has_Mode_Phase = false;
  for (int32_t k = 1; k <= nph; ++k) {
    const Phase_Controls& f = ph(k);
    if (f.Dis != 0 || f.Ang != 0 || f.Mom != 0) r.Restraints_Present = true;
    if (f.N_Domains != 0) r.Magnetic_Domains_Present = true;
    if (std::abs(f.Jbt) == 6) r.Has_Mode_Phase = true;
  }
  set_integrated_data_flag(nph, npatt);
  r.Total_Ireps = reps_before(nph + 1);
  take_phase_contents(nph);
}

}  // namespace kv
