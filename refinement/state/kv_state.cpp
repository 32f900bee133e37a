// The single instances of the engine's state structs and their resets.
#include "refinement/kv_state.h"

#include <algorithm>

#include "refinement/kv_arrays.h"
#include "refinement/kv_codes.h"
#include "refinement/kv_data.h"
#include "refinement/kv_model.h"
#include "refinement/kv_param_names.h"
#include "refinement/kv_params.h"
#include "refinement/kv_run.h"
#include "refinement/kv_setup.h"
#include "refinement/kv_spr_file.h"

namespace kv {

namespace {

// A record in its cleared state, made once on the heap (some records are large).
template <class T>
const T& blank() {
  static const T* b = new T();
  return *b;
}

}  // namespace

Dimensions& dims() {
  static Dimensions d;
  return d;
}
Front_State& front() {
  static Front_State s;
  return s;
}
Run_State& run() {
  static Run_State* s = new Run_State();
  return *s;
}
Code_State& codes() {
  static Code_State s;
  return s;
}
Setup_State& setup() {
  static Setup_State s;
  return s;
}
Param_State& params() {
  static Param_State* s = new Param_State();
  return *s;
}
Model& model() {
  static Model* m = new Model();
  return *m;
}
Refinement_Arrays& arrays() {
  static Refinement_Arrays* a = new Refinement_Arrays();
  return *a;
}
Program_State& program() {
  static Program_State s;
  return s;
}

void Front_State::reset() {
  File_Code.fill(fio::FStr<512>());
  Data_File_Ext.fill(fio::FStr<6>());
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

void Run_State::reset() { *this = blank<Run_State>(); }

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

void Param_State::reset() {
  for (auto* a : {&Atom_Values, &Atom_Codes, &Global_Values, &Global_Codes}) a->fill(0.0f);
  for (auto* a : {&Atom_Numbers, &Global_Numbers}) a->fill(0);
  for (auto* a : {&Kvec_Values, &Kvec_Codes, &Phase_Values, &Phase_Codes}) a->fill(0.0f);
  for (auto* a : {&Kvec_Numbers, &Phase_Numbers}) a->fill(0);
  Last_Slot.fill(0);
}

Species_Table::Species_Table() {
  Sp_Coef.allocate_extents({N_FORM, N_SPE, NPATT});
  Sp_TabX.allocate_extents({N_FORM, N_SPE, NPATT});
  Scatt_Pair_S.allocate_extents({N_FORM, NPATT});
  Scatt_Pair_F.allocate_extents({N_FORM, NPATT});
}

void Species_Table::reset() {
  Sp_Name.fill(fio::FStr<4>());
  Sp_Kind.fill(0);
  Sp_Dfp.fill(0);
  Sp_Dfpp.fill(0);
  Sp_Coef.fill(0);
  Sp_TabX.fill(0);
  Sp_TabN.fill(0);
  Sp_Count.fill(0);
  Scatt_Pair_S.fill(0);
  Scatt_Pair_F.fill(0);
}

Model::Model()
    : Patterns(NPATT), Phases(NPHT), Phase_Patterns(std::size_t(NPHT * NPATT)), Atoms(NATS),
      Harm_Sets(N_FF_OBJECTS), Local_Frames(N_FF_OBJECTS) {
  Basis_Real.allocate_extents({3, NBASIS, 9, N_EQ});
  Basis_Imag.allocate_extents({3, NBASIS, 9, N_EQ});
}

void Model::reset() {
  Run = Run_Controls{};
  std::fill(Patterns.begin(), Patterns.end(), blank<Pattern_Controls>());
  std::fill(Phases.begin(), Phases.end(), blank<Phase_Controls>());
  std::fill(Phase_Patterns.begin(), Phase_Patterns.end(), blank<Phase_Pattern_Controls>());
  std::fill(Atoms.begin(), Atoms.end(), blank<Atom_Record>());
  Domain_Sets = blank<Vec<Magnetic_Domain_Set, N_DOMAIN_SETS>>();
  N_vector_modes.fill(0);
  Mode_Vectors.clear();
  FF_Object_Count = 0;
  std::fill(Harm_Sets.begin(), Harm_Sets.end(), Harm_Set{});
  Local_Frame_Count = 0;
  std::fill(Local_Frames.begin(), Local_Frames.end(), Local_Frame_Record{});
  Basis_Real.fill(0);
  Basis_Imag.fill(0);
  Spec_Ref_Hkl.deallocate();
  Species.reset();
}

void Refinement_Arrays::reset() {
  Deallocate_Refinement_Arrays();
  Allocated_Memory = Static_Memory;
}

void Program_State::reset() {
  Codes_Decoded = false;
  Laue_File_Name.deallocate();
}

void reset_run_state() {
  run().reset();
  codes().reset();
  setup().reset();
  params().reset();
  model().reset();
  dims().reset();
  arrays().reset();
  data().reset();
  spr().reset();
  name_list().reset();
}

void reset_program_state() {
  reset_run_state();
  front().reset();
  program().reset();
}

}  // namespace kv
