// Default values of the refinement state. Each group brings its records to their cleared
// state and then sets its few non-zero values; what was read before the defaults (title,
// Chi2 comment, pattern count and flags, weights, file codes) and the values that outlive a
// reading (automatic numbering, annealing controls, the single-crystal and Laue set lines,
// the highest parameter number, fixed phases) are kept.
#include "refinement/state/kv_defaults.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_run_state.h"
#include "refinement/state/kv_used_slots.h"

namespace kv {

namespace {

constexpr int32_t Next_Phase_Slot = 97;  // first slot after the further parameters, 97 + Furth

// The run-wide values that a reading keeps.
void keep_run_controls(const Run_Controls& old, Run_Controls& r) {
  r.Pcr_Title = old.Pcr_Title;
  r.Current_Global_Chi2 = old.Current_Global_Chi2;
  r.Old_Format_Flag = old.Old_Format_Flag;
  r.Opt = old.Opt;
  r.T_ini = old.T_ini;
  r.Anneal = old.Anneal;
  r.Accept = old.Accept;
  r.NumTemps = old.NumTemps;
  r.NumThCyc = old.NumThCyc;
  r.InitConf = old.InitConf;
  r.NAlgor = old.NAlgor;
  r.Seed_Random = old.Seed_Random;
  r.itypd = old.itypd;
  r.Polarp = old.Polarp;
  r.Polarm = old.Polarm;
  r.UB_mat = old.UB_mat;
  r.UB_Given = old.UB_Given;
}

// The pattern values read before the defaults, those of the Laue set line, and the output
// columns that the job group owns.
void keep_pattern_controls(const Pattern_Controls& old, Pattern_Controls& c) {
  c.Pattern_Refine_Flag = old.Pattern_Refine_Flag;
  c.W_PAT = old.W_PAT;
  c.Laue_Sets = old.Laue_Sets;
  c.Inc_Spect = old.Inc_Spect;
  c.Abs_Model = old.Abs_Model;
  c.Det_Eff = old.Det_Eff;
  c.Delta_SinT_Lamb = old.Delta_SinT_Lamb;
  c.Lambda_min = old.Lambda_min;
  c.Lambda_max = old.Lambda_max;
  c.Lambda_norm = old.Lambda_norm;
  c.Ipr = old.Ipr;
  c.Ppl = old.Ppl;
  c.Ioc = old.Ioc;
  c.Anm = old.Anm;
  c.Ls1 = old.Ls1;
  c.Ls2 = old.Ls2;
  c.Ls3 = old.Ls3;
  c.Hkl = old.Hkl;
  c.Fou = old.Fou;
  c.Nsc = old.Nsc;
}

// A record cleared, apart from what keep copies back from its old content.
template <class T, class Keep>
void clear_keeping(T& rec, const T& cleared, Keep keep) {
  const T old = rec;
  rec = cleared;
  keep(old, rec);
}

void set_pattern_ranges(Pattern_Controls& c) {
  c.Job = 2;
  c.Npr = 7;
  c.Prf = 1;
  c.Iabscor = 2;
  c.Thmin = 1.0f;
  c.Step = 0.02f;
  c.Thmax = 150.0f;
  c.Cthm = 0.91f;
  c.Bkpos = 40.0f;
  c.Wdt = 8.0f;
}

// Phase 1 of pattern 1: scale, U, V, W and X.
void set_first_phase_profile() {
  Param_State& p = params();
  p.Phase_Values(1, PS_Scale, 1) = 0.001f;
  p.Phase_Values(1, PS_U, 1) = 0.004133f;
  p.Phase_Values(1, PS_V, 1) = -0.007618f;
  p.Phase_Values(1, PS_W, 1) = 0.006255f;
  p.Phase_Values(1, PS_X, 1) = 0.018961f;
}

// A record set to its blank byte for byte, so that a slot cleared and one never written stay
// alike to the check of the unused slots (kv_used_slots.h).
template <class T>
void copy_blank(T& rec, const T& blank) {
  static_assert(std::is_trivially_copyable_v<T>);
  std::memcpy(static_cast<void*>(&rec), &blank, sizeof(T));
}

template <class A, class V>
void fill_if_allocated(A& a, const V& v) {
  if (a.allocated()) a.fill(v);
}

// Fresh arrays hold their value-initialised contents, their defaults, already (the Laue phase
// codes read 1 and the texts of integrated reflections blanks from zero bytes).
void clear_refinement_arrays(ArraysContent content) {
  Refinement_Arrays& a = arrays();
  if (content == ArraysContent::Fresh) return;
  fill_if_allocated(a.NAMPAR, fio::FStr<20>());
  fill_if_allocated(a.extraSXinfo, ReflectionText());
  fill_if_allocated(a.Code_ph, PhaseCode(1));
  for (auto* x : {&a.ILI, &a.NUMPAR, &a.JPOUT, &a.IANA}) fill_if_allocated(*x, 0);
  for (auto* x : {&a.SHF, &a.VLIM1, &a.VLIM2, &a.DERIV, &a.VX, &a.DVX, &a.VALX, &a.SVALX, &a.TANN, &a.TANN2,
                  &a.HSS})
    fill_if_allocated(*x, 0.0f);
  fill_if_allocated(a.VL_Ch, Logical1(0));
  for (auto* x : {&a.RJAC, &a.DERSTO, &a.SOLUC, &a.FF, &a.FHASEN, &a.HALFL, &a.HALFG, &a.GAM, &a.GGI, &a.CCI,
                  &a.ALFI, &a.BETI, &a.SL_I, &a.DL_I, &a.ASFA, &a.BSFA, &a.FOBS, &a.SIGM, &a.CORR, &a.TXV, &a.Y,
                  &a.VAR, &a.YC, &a.BK})
    fill_if_allocated(*x, 0.0f);
  for (auto* x : {&a.IREFS, &a.MLT, &a.ICOD, &a.IHKL, &a.KR, &a.IWW}) fill_if_allocated(*x, 0);
  fill_if_allocated(a.REFS, 0.0f);
  fill_if_allocated(a.Mhv, std::complex<float>());
}

void blank_text_tables(const UsedSlots& used) {
  for (int32_t i = 1; i <= used.atoms; ++i) {
    atom(i).Atom_Label = "";
    atom(i).Typ = "";
  }
  for (int32_t k = 1; k <= used.phases; ++k) {
    Phase_Controls& p = ph(k);
    p.Phase_Name = "";
    p.Commands_Text.fill(fio::FStr<132>());
    p.Sym_Text.fill(fio::FStr<256>());
    p.Op_Text.fill(fio::FStr<80>());
  }
}

// Atom slots 1..atoms of an atom family (atom, slot) to zero; the atom index runs fastest.
template <class T>
void clear_atom_rows(fio::Array<T, 2>& a, int32_t atoms) {
  if (!a.allocated()) return;
  const int32_t rows = std::min(atoms, a.extent(1));
  if (rows <= 0) return;
  for (int32_t j = 1; j <= a.extent(2); ++j) std::fill_n(&a(1, j), rows, T{});
}

}  // namespace

void Default_Job_Values() {
  Run_Controls& r = runc();
  clear_keeping(r, Run_Controls{}, keep_run_controls);
  r.Nph = 1;
  r.Pcr = 1;
  r.NCY = 1;
  r.Mat = r.NLI = r.Rpa = r.Sym = r.Dum = r.Ias = r.Sho = r.Cry = 0;
  r.Nconfg = r.Nsolu = r.Num_Ref = r.Nscalef = r.ISwap = 0;
  r.Nre = 0;
  codes().Refined_Count = 0;
  for (Pattern_Controls& c : model().Patterns) {
    c.Ipr = c.Ppl = c.Anm = c.Ls1 = c.Ls2 = c.Ls3 = c.Hkl = c.Fou = c.Nsc = 0;
    c.Ioc = 1;
  }
  params().Last_Slot.fill(Next_Phase_Slot);
  run().Run_Error.clear();
  model().FF_Object_Count = 0;
  model().Local_Frame_Count = 0;
  std::fill(model().Harm_Sets.begin(), model().Harm_Sets.end(), Harm_Set{});
  std::fill(model().Local_Frames.begin(), model().Local_Frames.end(), Local_Frame_Record{});
}

void Default_Pattern_Values() {
  static const Pattern_Controls* cleared = new Pattern_Controls();
  for (Pattern_Controls& c : model().Patterns) {
    clear_keeping(c, *cleared, keep_pattern_controls);
    set_pattern_ranges(c);
  }
  Run_Controls& r = runc();
  r.Eps = 0.1f;
  r.Range_Pattern = 1;
  r.R_at = r.R_an = r.R_pr = r.R_gl = 1.0f;
  Pattern_Controls& first = pat(1);
  first.Lambda_Pair(1) = 1.54056f;
  first.Lambda_Pair(2) = 1.54439f;
  first.Lambda_Weight(1) = 1.0f;
  first.Lambda_Weight(2) = 0.5f;
}

namespace {

// The groups over the slots a clearing covers, found before the job group sets Nph to 1;
// as_reset: the parameter families, species and basis functions hold what the reset of the
// run state left in them (records_as_reset), and are not cleared again.
void phase_values(const UsedSlots& used, bool as_reset) {
  static const Phase_Controls* cleared = new Phase_Controls();
  static const Atom_Record blank_atom{};
  Model& m = model();
  for (int32_t k = 1; k <= NPHT; ++k) {
    Phase_Controls& p = ph(k);
    if (k <= used.phases) copy_blank(p, *cleared);
    p.Max_Amplitude = 2.0f;
  }
  for (int32_t i = 1; i <= used.atoms; ++i) copy_blank(atom(i), blank_atom);
  m.Domain_Sets = Vec<Magnetic_Domain_Set, N_DOMAIN_SETS>{};
  m.N_vector_modes.fill(0);
  m.Mode_Vectors.clear();
  if (!as_reset) {
    m.Basis_Real.fill(0);
    m.Basis_Imag.fill(0);
  }
  Code_State& c = codes();
  c.Laue.fill(0);
  c.Aniso_Class.fill(0);
  c.No_Atom_Refinement.fill(false);
  runc().ipow = 0;
  runc().Var_Real_Imag = 0;
  Param_State& pr = params();
  pr.Kvec_Values.fill(0);
  pr.Kvec_Codes.fill(0);
  pr.Kvec_Numbers.fill(0);
}

void phase_pattern_values(const UsedSlots& used, bool as_reset) {
  // Blanks of static storage: their padding is zero, as that of a cleared slot.
  static const Phase_Pattern_Controls blank_php{};
  static const DistanceRestraint blank_distance{};
  static const AngleRestraint blank_angle{};
  static const MomentRestraint blank_moment{};
  Model& m = model();
  for (int32_t p = 1; p <= NPATT; ++p)
    for (int32_t k = 1; k <= used.phases; ++k) copy_blank(php(k, p), blank_php);
  php(1, 1).Jtyp = 2;
  // The phase slots beyond the used ones hold blank values in all these fields.
  for (int32_t k = 1; k <= NPHT; ++k) {
    Phase_Controls& p = ph(k);
    p.Max_dst_angles = 2.5f;
    if (k > used.phases) continue;
    p.N_Domains = 0;
    p.ATZ = 0;
    p.Max_dst_dist = 0;
    p.Bvs_Flag = "";
    p.N_cations = p.N_anions = 0;
    p.Tolerance = 0;
    p.Bvs_Names_A.fill(fio::FStr<4>());
    p.Bvs_Names_B.fill(fio::FStr<4>());
    p.Dist_Restraints.fill(blank_distance);
    p.Angle_Restraints.fill(blank_angle);
    p.Moment_Restraints.fill(blank_moment);
  }
  for (Pattern_Controls& c : m.Patterns) {
    c.Intensity_Table_Mode1 = c.Intensity_Table_Mode2 = 1;
    c.Intensity_Table1.fill(1.0f);
    c.Intensity_Table2.fill(1.0f);
  }
  runc().Lambda = 0;
  if (!as_reset) m.Species.reset();
  if (m.Spec_Ref_Hkl.allocated()) m.Spec_Ref_Hkl.fill(0);
  fill_if_allocated(arrays().SPEC_REF, Logical1(0));
}

// The parameter group; the text tables are blanked unless the phase group has just set the
// used phases and atoms to their blanks, texts and all.
void parameter_values(ArraysContent arrays, bool blank_texts, const UsedSlots& used, bool as_reset) {
  Param_State& p = params();
  if (!as_reset) {
    for (auto* a : {&p.Global_Values, &p.Global_Codes}) a->fill(0.0f);
    p.Global_Numbers.fill(0);
    for (auto* a : {&p.Atom_Values, &p.Atom_Codes}) clear_atom_rows(*a, used.atoms);
    clear_atom_rows(p.Atom_Numbers, used.atoms);
    p.Phase_Numbers.fill(0);
    p.Phase_Values.fill(0.0f);
    p.Phase_Codes.fill(0.0f);
  }
  set_first_phase_profile();
  clear_refinement_arrays(arrays);
  if (blank_texts) blank_text_tables(used);
}

}  // namespace

void Default_Phase_Values() { phase_values(used_slots(), false); }

void Default_Phase_Pattern_Values() { phase_pattern_values(used_slots(), false); }

void Default_Parameter_Values(ArraysContent arrays) { parameter_values(arrays, true, used_slots(), false); }

void Default_Work_Values() {
  Code_State& c = codes();
  c.Work_Cell.fill(0);
  c.Cell_Metric.fill(0);
}

// The large tables are cleared over the slots the last reading (or whatever came since the
// last clearing) used: they are noted before the job group sets Nph to 1.
void Set_Default_Values(ArraysContent arrays) {
  note_used_slots();
  const UsedSlots used = used_slots();
  if (const std::string slot = first_unnoted_slot(used); !slot.empty())
    throw std::logic_error("kv: " + slot + " holds values beyond the used slots (note_used_slots was not called)");
  const bool as_reset = records_as_reset();
  if (const std::string record = as_reset ? first_record_not_as_reset() : std::string(); !record.empty())
    throw std::logic_error("kv: " + record + " holds values stored after the reset of the run state");
  Default_Job_Values();
  Default_Pattern_Values();
  phase_values(used, as_reset);
  phase_pattern_values(used, as_reset);
  parameter_values(arrays, false, used, as_reset);
  Default_Work_Values();
  forget_used_slots();
}

}  // namespace kv
