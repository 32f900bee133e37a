// The single instances of the engine's state structs and their resets.
#include "refinement/state/kv_state.h"

#include <cstring>
#include <vector>

#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_run_state.h"
#include "refinement/state/kv_setup.h"
#include "refinement/state/kv_used_slots.h"
#include "runtime/state_registry.h"

namespace kv {

// One instance of each record, made on first use (so no record depends on the order in which
// the program's static objects are made) and destroyed at exit.
Front_State& front() {
  static Front_State s;
  return s;
}
Run_State& run() {
  static Run_State s;
  return s;
}
namespace {

// The records of this file in the registry, in the order they are reset. The records of the
// data input, the .spr reader and the parameter names register themselves where they are made.
const fio::Registered_State registrations[] = {
    {"kv::run", fio::State_Scope::Run, [] { run().reset(); }},
    {"kv::codes", fio::State_Scope::Run, [] { codes().reset(); }},
    {"kv::setup", fio::State_Scope::Run, [] { setup().reset(); }},
    {"kv::params", fio::State_Scope::Run, [] { params().reset(); }},
    {"kv::model", fio::State_Scope::Run, [] { model().reset(); }},
    {"kv::dims", fio::State_Scope::Run, [] { dims().reset(); }},
    {"kv::arrays", fio::State_Scope::Run, [] { arrays().reset(); }},
    {"kv::front", fio::State_Scope::Program, [] { front().reset(); }},
    {"kv::program", fio::State_Scope::Program, [] { program().reset(); }},
};

}  // namespace

// The front end's units and sink are resources: the units close their files, and the other
// fields return to their defaults.
void Front_State::reset() {
  File_Code.fill(fio::FStr<512>());
  Data_File_Ext.fill(fio::PathText());
  Sequential_Flag = 0;
  Numfile = 0;
  Calc_File_Switch = false;
  Seq_Keep.fill(false);
  Seq_Stem = "";
  Seq_First = Seq_Last = Seq_Step = Seq_Width = 0;
  Message_Unit = 6;
  OS_Code = "UNIX";
  OS_Short = "LIN";
  Path_Sep = "/";
  Settings_Dir = Working_Dir = Dir_File_Name = Dim_File_Name = "";
  Units.reset();
  Sink.reset();
}

void Run_State::reset() { reset_record(*this); }

Param_State::Param_State() {
  Atom_Values.allocate_extents({NATS, NAT_P});
  Atom_Codes.allocate_extents({NATS, NAT_P});
  Atom_Numbers.allocate_extents({NATS, NAT_P});
  Kvec_Values.allocate_extents({NPHT, N_EQ, 3});
  Kvec_Codes.allocate_extents({NPHT, N_EQ, 3});
  Kvec_Numbers.allocate_extents({NPHT, N_EQ, 3});
  Phase_Values.allocate_extents({NPHT, MPAR, NPATT});
  Phase_Codes.allocate_extents({NPHT, MPAR, NPATT});
  Phase_Numbers.allocate_extents({NPHT, MPAR, NPATT});
  Global_Values.allocate_extents({NGL, NPATT});
  Global_Codes.allocate_extents({NGL, NPATT});
  Global_Numbers.allocate_extents({NGL, NPATT});
}

// A fresh record: its arrays come from the system as zero pages (runtime/array.h), so the
// reset costs what the last run touched of them, not the copy of a blank record (8 MB).
void Param_State::reset() { *this = Param_State(); }

SpeciesTable::SpeciesTable() {
  Sp_Coef.allocate_extents({N_FORM, N_SPE, NPATT});
  Sp_TabX.allocate_extents({N_FORM, N_SPE, NPATT});
  Scatt_Pair_S.allocate_extents({N_FORM, NPATT});
  Scatt_Pair_F.allocate_extents({N_FORM, NPATT});
}

void SpeciesTable::reset() { *this = SpeciesTable(); }

Model::Model()
    : Patterns(NPATT), Phases(NPHT), Phase_Patterns(std::size_t(NPHT * NPATT)), Atoms(NATS),
      Harm_Sets(N_FF_OBJECTS), Local_Frames(N_FF_OBJECTS) {
  Basis_Real.allocate_extents({3, NBASIS, 9, N_EQ});
  Basis_Imag.allocate_extents({3, NBASIS, 9, N_EQ});
}

// The phase, phase-and-pattern and atom tables are cleared over the slots the run used
// (kv_used_slots.h); the rest of the record is copied from a blank made once without them.
void Model::reset() {
  static const Model* const blank = [] {
    auto* m = new Model();
    m->Phases = {};
    m->Phase_Patterns = {};
    m->Atoms = {};
    return m;
  }();
  static const Phase_Controls* const blank_phase = new Phase_Controls();
  static const Phase_Pattern_Controls blank_php{};
  static const Atom_Record blank_atom{};
  note_used_slots();
  UsedSlots used = used_slots();
  // What a test or a caller wrote by hand beyond the used slots is cleared too.
  if (!first_unnoted_slot(used).empty()) used = UsedSlots{NPHT, NATS};
  if (Phases.size() != std::size_t(NPHT) || Phase_Patterns.size() != std::size_t(NPHT * NPATT) ||
      Atoms.size() != std::size_t(NATS)) {
    reset_record(*this);  // tables of another size (never made so by the engine): copied whole
    note_slots_blank();
    return;
  }
  std::vector<Phase_Controls> phases;
  std::vector<Phase_Pattern_Controls> phase_patterns;
  std::vector<Atom_Record> atoms;
  phases.swap(Phases);
  phase_patterns.swap(Phase_Patterns);
  atoms.swap(Atoms);
  *this = *blank;
  Phases.swap(phases);
  Phase_Patterns.swap(phase_patterns);
  Atoms.swap(atoms);
  auto copy_blank = [](auto& rec, const auto& b) { std::memcpy(static_cast<void*>(&rec), &b, sizeof b); };
  for (int32_t k = 1; k <= NPHT; ++k) {
    if (k <= used.phases) copy_blank(ph(k), *blank_phase);
    else clear_phase_slot_defaults(ph(k));
    for (int32_t p = 1; p <= NPATT && k <= used.phases; ++p) copy_blank(php(k, p), blank_php);
  }
  for (int32_t i = 1; i <= used.atoms; ++i) copy_blank(atom(i), blank_atom);
  note_slots_blank();
}

void Program_State::reset() { reset_record(*this); }

void reset_run_state() {
  fio::reset_states(fio::State_Scope::Run);
  note_records_as_reset();
}

void reset_program_state() {
  reset_run_state();
  fio::reset_states(fio::State_Scope::Program);
}

}  // namespace kv
