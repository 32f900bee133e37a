// The control-file model taken whole and compared field by field, for the tests that read,
// change and write control files: the run-wide and per-pattern controls with the file names of
// every pattern, every phase with its per-pattern records, the atoms, the domain sets, symmetry
// modes, form-factor records, basis functions, special reflections, the species of every
// pattern, the Laue file names, every parameter family, the limits rows and the weighting
// records. A difference names the field and the phase, pattern, atom or record it belongs to;
// real values are compared by their bits, so a sign of zero that changes is a difference.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "kv_pcr_test_support.h"
#include "kv_test_support.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/control_file/kv_pcr_output.h"
#include "refinement/control_file/kv_pcr_writer.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"

namespace kv_test {

// Two values alike: reals bit for bit, ranges and allocatable arrays element by element, any
// other value by its ==.
template <class T>
bool same_value(const T& a, const T& b) {
  // With == a 0.0 and a -0.0 would pass as alike, and a NaN would differ from itself. On the bits
  // the zeros differ and two NaNs of the same pattern agree.
  if constexpr (std::is_same_v<T, float>) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
  } else if constexpr (std::is_same_v<T, double>) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
  } else if constexpr (requires { a.allocated(); a.flat(); }) {
    // Two unallocated arrays are alike and one against an allocated one is not; both cases are
    // settled before flat() is called. This branch stands before the range branch, so a type that
    // offers both interfaces is compared through flat().
    if (a.allocated() != b.allocated()) return false;
    if (!a.allocated()) return true;
    return same_value(a.flat(), b.flat());
  } else if constexpr (requires { a.begin(); a.end(); b.size(); }) {
    // The loop tests only the end of a, so equal sizes must be settled before j may step along
    // with i. The elements go through same_value again, which carries the comparison by bits down
    // into nested vectors such as the weights.
    if (a.size() != b.size()) return false;
    auto j = b.begin();
    for (auto i = a.begin(); i != a.end(); ++i, ++j)
      if (!same_value(*i, *j)) return false;
    return true;
  } else {
    // Integers, flags and records without a range interface end here; reals inside such a record
    // are compared as its own == does it, not by bits.
    return a == b;
  }
}

// A snapshot of the engine's global model. A test takes one, lets the engine read, write or edit,
// takes a second and hands both to expect_same_whole_model, which names what changed. A field
// added here has to be filled in one of the take_ methods and compared in one of the expect_same_
// functions, or a change in it goes unnoticed.
struct WholeModel {
  kv::Run_Controls run;
  std::vector<kv::Pattern_Controls> patterns;
  // The three trimmed names are joined with "|", so that a character moving from one name to its
  // neighbour still shows: "ab|c|" is not "a|bc|".
  std::vector<std::string> files;  // per pattern: data file code and extension, resolution file
  std::vector<kv::Phase_Controls> phases;
  // Both indices start at 0 where the engine counts from 1: phase 1 in pattern 2 is [0][1].
  std::vector<std::vector<kv::Phase_Pattern_Controls>> phase_patterns;  // [phase][pattern]
  std::vector<int32_t> spare_irf;  // Irf in pattern 1 of the phase slots past Nph
  std::vector<kv::Atom_Record> atoms;
  kv::Vec<kv::Magnetic_Domain_Set, kv::N_DOMAIN_SETS> domains;
  kv::Vec<int32_t, kv::NPHT> n_modes;
  std::vector<kv::Symmetry_Mode_Vector> modes;
  // These counts also set the lengths of harm and frames, so they have to be compared before the
  // vectors are indexed.
  int32_t n_harm = 0, n_frames = 0;
  std::vector<kv::Harm_Set> harm;
  std::vector<kv::Local_Frame_Record> frames;
  fio::Array<float, 4> basis_real, basis_imag;
  fio::Array<int32_t, 4> spec_ref;
  kv::SpeciesTable species;
  fio::Array<fio::PathText, 2> laue_files;
  kv::Param_State params;
  // The limits rows (parameter, step, boundary; limits and name of the parameter) and the
  // weighting records of the patterns.
  struct LimitRow {
    // ili is the parameter number that the row refers to; low, high and name are looked up with it
    // and stay 0 and empty when it lies outside the limits table.
    int32_t ili = 0, jpout = 0;
    float dvx = 0, vx = 0, low = 0, high = 0;
    std::string name;
    // The reals go through same_value, so a limits row is as strict about the sign of zero as the
    // rest of the model.
    bool operator==(const LimitRow& o) const {
      return ili == o.ili && jpout == o.jpout && same_value(dvx, o.dvx) && same_value(vx, o.vx) &&
             same_value(low, o.low) && same_value(high, o.high) && name == o.name;
    }
  };
  std::vector<LimitRow> limits;
  // Seven values for each pattern: the Refine flag as 1 or 0, then a to f. Empty when the
  // weighting array is not allocated.
  std::vector<std::vector<float>> weights;
  int32_t npatt = 0, refined = 0;
  bool aut = false;

  // take_controls has to come before take_arrays, which uses the run and npatt it stores to bound
  // its loops.
  static WholeModel take() {
    WholeModel s;
    s.take_controls();
    s.take_records();
    s.take_arrays();
    return s;
  }

 private:
  // Copies the counted patterns and phases and adds up the atoms of the phases on the way. Only
  // counted slots are taken, except for the Irf values of the spare phase slots.
  void take_controls() {
    const kv::Model& m = kv::model();
    run = m.Run;
    npatt = kv::dims().npatt;
    refined = kv::codes().Refined_Count;
    aut = kv::codes().Aut;
    for (int32_t p = 1; p <= npatt; ++p) {
      patterns.push_back(kv::pat(p));
      files.push_back(kv::front().File_Code(p).trim() + "|" + kv::front().Data_File_Ext(p).trim() + "|" +
                      kv::run().Irf_File_Name(p).trim());
    }
    int32_t nat = 0;
    for (int32_t k = 1; k <= m.Run.Nph; ++k) {
      phases.push_back(kv::ph(k));
      phase_patterns.emplace_back();
      for (int32_t p = 1; p <= npatt; ++p) phase_patterns.back().push_back(kv::php(k, p));
      nat += kv::ph(k).Nat;
    }
    // The slots after the last phase are kept for this one field; with Nph equal to NPHT the list
    // is empty.
    for (int32_t k = m.Run.Nph + 1; k <= kv::NPHT; ++k) spare_irf.push_back(kv::php(k, 1).Irf);
    // The atoms of all phases lie one after another in a single list from 1, so the sum of the Nat
    // is the last index: phases of 3 and 5 atoms give atoms 1 to 8.
    for (int32_t i = 1; i <= nat; ++i) atoms.push_back(kv::atom(i));
  }
  void take_records() {
    const kv::Model& m = kv::model();
    domains = m.Domain_Sets;
    n_modes = m.N_vector_modes;
    modes = m.Mode_Vectors;
    n_harm = m.FF_Object_Count;
    n_frames = m.Local_Frame_Count;
    // Only the records in use are copied, here and for the local frames, so whatever the tables
    // hold past their counts cannot make two models differ.
    harm.assign(m.Harm_Sets.begin(), m.Harm_Sets.begin() + n_harm);
    frames.assign(m.Local_Frames.begin(), m.Local_Frames.begin() + n_frames);
    basis_real = m.Basis_Real;
    basis_imag = m.Basis_Imag;
    spec_ref = m.Spec_Ref_Hkl;
    species = m.Species;
    laue_files = kv::program().Laue_File_Name;
  }
  void take_arrays() {
    params = kv::params();
    const kv::Refinement_Arrays& r = kv::arrays();
    // allocated() is tested before ubound() in the condition, so a model without limits arrays
    // gives no rows. The loop ends at Nre or at the end of ILI, whichever comes first.
    for (int32_t k = 1; k <= run.Nre && r.ILI.allocated() && k <= r.ILI.ubound(1); ++k) {
      const int32_t n = r.ILI(k);
      // The number read from the row serves as an index into VLIM1, VLIM2 and NAMPAR. One outside
      // 1 to the size of VLIM1 is kept in the row, but nothing is looked up with it.
      const bool in = n >= 1 && n <= r.VLIM1.ubound(1);
      limits.push_back({n, r.JPOUT(k), r.DVX(k), r.VX(k), in ? r.VLIM1(n) : 0.0f, in ? r.VLIM2(n) : 0.0f,
                        in ? std::string(r.NAMPAR(n).view()) : std::string()});
    }
    // An unallocated WGHT leaves weights empty; against a model that has weighting records this
    // shows as a difference in size.
    for (int32_t p = 1; p <= npatt && r.WGHT.allocated(); ++p) {
      const kv::WeightingRecord& w = r.WGHT(p);
      weights.push_back({w.Refine ? 1.0f : 0.0f, w.a, w.b, w.c, w.d, w.e, w.f});
    }
  }
};

// An allocatable array against another: the first element that differs is named by its flat
// index.
template <class A>
void expect_same_flat(const A& a, const A& b, const std::string& name) {
  // A failed ASSERT returns from this function only, so the caller goes on to the next array. The
  // allocation and size checks come first because the loop indexes both arrays with the size of
  // the first.
  ASSERT_EQ(a.allocated(), b.allocated()) << name << " allocated";
  if (!a.allocated()) return;
  const auto fa = a.flat();
  const auto fb = b.flat();
  ASSERT_EQ(fa.size(), fb.size()) << name;
  for (std::size_t i = 0; i < fa.size(); ++i)
    if (!same_value(fa[i], fb[i])) {
      // One report for each array is enough: a shifted array would otherwise give a failure for
      // nearly each element. The index counts from 0 over the flat storage, not in the array's own
      // subscripts.
      ADD_FAILURE() << name << " differs at flat index " << i << ": " << testing::PrintToString(fa[i]) << " against "
                    << testing::PrintToString(fb[i]);
      return;
    }
}

// Expects a, b and where in the scope of its use, which is why the functions below bind references
// of these names. It is an EXPECT, so one run lists all the differing fields of a record. The
// field's own text serves as its name in the message, and the macro is undefined after its last
// use.
#define KV_SAME(f)                                                                               \
  EXPECT_TRUE(same_value(a.f, b.f)) << where << #f << ": " << testing::PrintToString(a.f) << " against " \
                                    << testing::PrintToString(b.f)

// The fields are compared one by one to get a name for each difference; the closing == on the
// whole record is a second check that can also catch a field absent from the list, though without
// naming it.
inline void expect_same_run(const kv::Run_Controls& a, const kv::Run_Controls& b) {
  const std::string where = "run ";
  KV_SAME(Pcr_Title); KV_SAME(Current_Global_Chi2); KV_SAME(Old_Format_Flag); KV_SAME(Nph); KV_SAME(Dum);
  KV_SAME(Ias); KV_SAME(Nre); KV_SAME(Cry); KV_SAME(Opt); KV_SAME(Mat); KV_SAME(Pcr); KV_SAME(NLI); KV_SAME(Rpa);
  KV_SAME(Sym); KV_SAME(Sho); KV_SAME(NCY); KV_SAME(Eps); KV_SAME(R_at); KV_SAME(R_an); KV_SAME(R_pr);
  KV_SAME(R_gl); KV_SAME(Range_Pattern); KV_SAME(Restraints_Present); KV_SAME(Magnetic_Domains_Present);
  KV_SAME(Integrated_Data_Present); KV_SAME(Has_Mode_Phase); KV_SAME(Shp_Profile); KV_SAME(N_Content);
  KV_SAME(Content); KV_SAME(Total_Ireps); KV_SAME(max_sa_param); KV_SAME(Nconfg); KV_SAME(Nsolu);
  KV_SAME(Num_Ref); KV_SAME(Nscalef); KV_SAME(NAlgor); KV_SAME(ISwap); KV_SAME(Var_Real_Imag);
  KV_SAME(Real_Imag_Switch); KV_SAME(T_ini); KV_SAME(Anneal); KV_SAME(Accept); KV_SAME(NumTemps);
  KV_SAME(NumThCyc); KV_SAME(InitConf); KV_SAME(Seed_Random); KV_SAME(use_chi2); KV_SAME(Lambda); KV_SAME(itypd);
  KV_SAME(ipow); KV_SAME(Polarp); KV_SAME(Polarm); KV_SAME(UB_mat); KV_SAME(UB_Given);
  KV_SAME(N_Linear_Restraints); KV_SAME(Linear_Restraints);
  EXPECT_TRUE(a == b) << "Run_Controls";
}

// The text in where comes from the caller, because the same comparison serves one pattern in two
// models and two patterns of one model. As for the run, a closing == backs up the list of fields.
inline void expect_same_pattern(const kv::Pattern_Controls& a, const kv::Pattern_Controls& b,
                                const std::string& where) {
  KV_SAME(Pattern_Refine_Flag); KV_SAME(W_PAT); KV_SAME(Job); KV_SAME(Npr); KV_SAME(Nba); KV_SAME(Nex);
  KV_SAME(Nsc); KV_SAME(Nor); KV_SAME(Iwg); KV_SAME(Ilo); KV_SAME(Res); KV_SAME(Ste); KV_SAME(Uni); KV_SAME(Cor);
  KV_SAME(Anm); KV_SAME(Integrated_Flag); KV_SAME(Bkg_Sign); KV_SAME(Ipr); KV_SAME(Ppl); KV_SAME(Ioc);
  KV_SAME(Ls1); KV_SAME(Ls2); KV_SAME(Ls3); KV_SAME(Prf); KV_SAME(Ins); KV_SAME(Hkl); KV_SAME(Fou); KV_SAME(Ana);
  KV_SAME(Cos2T_Flag); KV_SAME(Excl_Edge_Factor); KV_SAME(Spr_File_Name); KV_SAME(Range_Low);
  KV_SAME(Range_High); KV_SAME(Vary_Line); KV_SAME(Vary_Flag); KV_SAME(Fix_Line); KV_SAME(Fix_Flag);
  KV_SAME(Lambda_Pair); KV_SAME(Lambda_Weight); KV_SAME(Ratio_Negative_Flag); KV_SAME(Bkpos); KV_SAME(Wdt);
  KV_SAME(Cthm); KV_SAME(AsyLim); KV_SAME(Rpolarz); KV_SAME(MuR_Pair); KV_SAME(Iabscor); KV_SAME(Thmin);
  KV_SAME(Step); KV_SAME(Thmax); KV_SAME(PSD); KV_SAME(Sent0); KV_SAME(Excl_Low); KV_SAME(Excl_High);
  KV_SAME(Bkg_Position); KV_SAME(Bkg_Refined_Flag); KV_SAME(Bkg_File_Flag); KV_SAME(MORE);
  KV_SAME(Two_Theta_Bank); KV_SAME(Dtt1_Total); KV_SAME(Dtt2_Total); KV_SAME(Dtt1t_Total); KV_SAME(Dtt2t_Total);
  KV_SAME(Fourier_Window); KV_SAME(Extra_Bkg_Count); KV_SAME(Extra_Bkg_Code); KV_SAME(Laue_Sets);
  KV_SAME(Inc_Spect); KV_SAME(Abs_Model); KV_SAME(Det_Eff); KV_SAME(Delta_SinT_Lamb); KV_SAME(Lambda_min);
  KV_SAME(Lambda_max); KV_SAME(Lambda_norm); KV_SAME(Histogram_File_Name); KV_SAME(Multiphase_Flag);
  EXPECT_TRUE(a == b) << where << "Pattern_Controls";
}

// All NCONST slots are compared, not just the number of restraints the phase declares, so a
// leftover in an unused slot is a difference too.
inline void expect_same_restraints(const kv::Phase_Controls& x, const kv::Phase_Controls& y, const std::string& w) {
  for (int32_t j = 1; j <= kv::NCONST; ++j) {
    const std::string where = w + "restraint " + std::to_string(j) + " ";
    {
      // Each block binds its own a and b to one kind of restraint, so that KV_SAME can be used on
      // three record types within one loop step.
      const kv::DistanceRestraint &a = x.Dist_Restraints(j), &b = y.Dist_Restraints(j);
      KV_SAME(Dist_Atoms); KV_SAME(Dist_Int); KV_SAME(Dist_Trans); KV_SAME(Dist_Value); KV_SAME(Dist_Sigma);
      KV_SAME(Dist_Atom_Num);
    }
    {
      const kv::AngleRestraint &a = x.Angle_Restraints(j), &b = y.Angle_Restraints(j);
      KV_SAME(Angle_Atoms); KV_SAME(Angle_Int); KV_SAME(Angle_Trans); KV_SAME(Angle_Value); KV_SAME(Angle_Sigma);
      KV_SAME(Angle_Atom_Num);
    }
    {
      const kv::MomentRestraint &a = x.Moment_Restraints(j), &b = y.Moment_Restraints(j);
      KV_SAME(Mom_Restr_Atom); KV_SAME(Mom_Restr_Value); KV_SAME(Mom_Restr_Sigma);
    }
  }
}

// No == on the whole record follows here, so a field added to Phase_Controls is compared only once
// it is listed. The restraints have a function of their own, called at the end with the same
// prefix.
inline void expect_same_phase(const kv::Phase_Controls& a, const kv::Phase_Controls& b, const std::string& where) {
  KV_SAME(Phase_Name); KV_SAME(Nat); KV_SAME(Dis); KV_SAME(Ang); KV_SAME(Mom); KV_SAME(Jbt); KV_SAME(Isy);
  KV_SAME(Str); KV_SAME(Furth); KV_SAME(ATZ); KV_SAME(Nvk); KV_SAME(More); KV_SAME(Jvi); KV_SAME(Jdi);
  KV_SAME(Hel); KV_SAME(Sol); KV_SAME(Mom2); KV_SAME(Ter); KV_SAME(N_Domains); KV_SAME(Minus_K_Added);
  KV_SAME(Max_dst_dist); KV_SAME(Max_dst_angles); KV_SAME(Bvs_Flag); KV_SAME(N_cations); KV_SAME(N_anions);
  KV_SAME(Tolerance); KV_SAME(Bvs_Names_A); KV_SAME(Bvs_Names_B); KV_SAME(N_Commands); KV_SAME(Commands_Text);
  KV_SAME(Layer_Axis); KV_SAME(Layer_Order); KV_SAME(Run_Units_Set); KV_SAME(Eff_Moment); KV_SAME(MAG_MERGE);
  KV_SAME(SAVE_MAG_STRF); KV_SAME(Content_Flag); KV_SAME(Mag_Dom_Set); KV_SAME(Spg_Symbol); KV_SAME(Spg_Tail);
  KV_SAME(Spg_Symbol_Kind); KV_SAME(MAG_SYMMETRY_FLAG); KV_SAME(Nsym); KV_SAME(Cen); KV_SAME(MagMat);
  KV_SAME(N_Bas); KV_SAME(DepMat); KV_SAME(CenMult); KV_SAME(CenMult2); KV_SAME(Msym_Int_A); KV_SAME(Msym_Trans);
  KV_SAME(Mag_Rot_Code); KV_SAME(DepMat_Code); KV_SAME(Mag_Phase); KV_SAME(DepMat_Phase); KV_SAME(Time_Rev);
  KV_SAME(Ci_Indicator); KV_SAME(N_Sym_Lines); KV_SAME(Sym_Text); KV_SAME(Op_Text); KV_SAME(Nsym_Listed);
  KV_SAME(Listed_Slot); KV_SAME(Cell_Info);
  KV_SAME(Strain_Model); KV_SAME(Size_Model); KV_SAME(Ext_Model); KV_SAME(ModS); KV_SAME(Shift_Axis);
  KV_SAME(Size_Axis); KV_SAME(Strain_Axis); KV_SAME(Shift_Cond); KV_SAME(Size_Cond); KV_SAME(Cond_Par);
  KV_SAME(N_Shift_Free); KV_SAME(N_Size_Free); KV_SAME(Furth_Name); KV_SAME(CHIRAL_FLAG); KV_SAME(Vek_Used);
  KV_SAME(Dvek_Used); KV_SAME(Trans_Matrix); KV_SAME(Trans_Origin); KV_SAME(Amplitude_Flags);
  KV_SAME(Max_Amplitude); KV_SAME(Max_Amplitude_Set);
  // The space group is compared through these five members only, and each of them is named on its
  // own.
  KV_SAME(Phase_SpaceGroup.hall_symbol); KV_SAME(Phase_SpaceGroup.multiplicity);
  KV_SAME(Phase_SpaceGroup.lattice_letter); KV_SAME(Phase_SpaceGroup.lattice_points);
  KV_SAME(Phase_SpaceGroup.centre_code);
  expect_same_restraints(a, b, where);
}

// As for the phases, this list is the whole comparison: a new per-pattern field has to be added to
// it.
inline void expect_same_phase_pattern(const kv::Phase_Pattern_Controls& a, const kv::Phase_Pattern_Controls& b,
                                      const std::string& where) {
  KV_SAME(Contrib); KV_SAME(Irf); KV_SAME(Npr); KV_SAME(Jtyp); KV_SAME(Nsp_Ref); KV_SAME(Ph_Shift);
  KV_SAME(Pref_Dir); KV_SAME(PO_Axes); KV_SAME(Brind); KV_SAME(Rmua); KV_SAME(Rmub); KV_SAME(Rmuc);
  KV_SAME(naxes); KV_SAME(N_Int_steps); KV_SAME(Num_ScaleFact); KV_SAME(Cell_Patt); KV_SAME(R_BRAGG_PHASE);
  KV_SAME(Hkl_File_Name); KV_SAME(Lambda); KV_SAME(Itypdata); KV_SAME(iPow); KV_SAME(UB_Matrix); KV_SAME(UB_Given);
}

// Covers the atom's record only; its values, codes and numbers are kept in the parameter families
// and compared in expect_same_params.
inline void expect_same_atom(const kv::Atom_Record& a, const kv::Atom_Record& b, const std::string& where) {
  KV_SAME(Atom_Label); KV_SAME(Typ); KV_SAME(In); KV_SAME(Fin); KV_SAME(N_t); KV_SAME(Spc); KV_SAME(Mag);
  KV_SAME(Vek); KV_SAME(Nki); KV_SAME(Dep); KV_SAME(Dvek); KV_SAME(Atom_Info);
}

// Compares what the model keeps outside the phase and atom records. The size checks are ASSERTs,
// so a differing count of modes, SASH records or local frames ends this function, and the records
// after it are not compared in that run.
inline void expect_same_records(const WholeModel& x, const WholeModel& y) {
  for (int32_t d = 1; d <= kv::N_DOMAIN_SETS; ++d) {
    const kv::Magnetic_Domain_Set &a = x.domains(d), &b = y.domains(d);
    const std::string where = "domain set " + std::to_string(d) + " ";
    KV_SAME(Num_Dom); KV_SAME(Chiral_Dom); KV_SAME(Twin_Dom); KV_SAME(Trans_Dom); KV_SAME(Dom_Matrix);
    KV_SAME(Dom_Trans); KV_SAME(Dom_Pop); KV_SAME(Dom_Code);
  }
  EXPECT_TRUE(x.n_modes == y.n_modes) << "N_vector_modes";
  ASSERT_EQ(x.modes.size(), y.modes.size()) << "Mode_Vectors";
  for (std::size_t i = 0; i < x.modes.size(); ++i) {
    const kv::Symmetry_Mode_Vector &a = x.modes[i], &b = y.modes[i];
    // Mode vectors are named from 0 in the messages, whereas domain sets, SASH records and local
    // frames are named from 1.
    const std::string where = "mode vector " + std::to_string(i) + " ";
    KV_SAME(Nm); KV_SAME(Atm); KV_SAME(Irrep); KV_SAME(Coeff); KV_SAME(Vx); KV_SAME(Vy); KV_SAME(Vz);
  }
  ASSERT_EQ(x.n_harm, y.n_harm) << "FF_Object_Count";
  // One count bounds the access to both vectors: it was just found equal, and take_records cut
  // each vector to its own count.
  for (int32_t i = 0; i < x.n_harm; ++i) {
    const kv::Harm_Set &a = x.harm[std::size_t(i)], &b = y.harm[std::size_t(i)];
    const std::string where = "SASH record " + std::to_string(i + 1) + " ";
    KV_SAME(Kind); KV_SAME(N); KV_SAME(Terms); KV_SAME(Matrix);
  }
  ASSERT_EQ(x.n_frames, y.n_frames) << "Local_Frame_Count";
  for (int32_t i = 0; i < x.n_frames; ++i) {
    const kv::Local_Frame_Record &a = x.frames[std::size_t(i)], &b = y.frames[std::size_t(i)];
    const std::string where = "local frame " + std::to_string(i + 1) + " ";
    KV_SAME(From_Atoms); KV_SAME(Frame_Text); KV_SAME(Exponents); KV_SAME(Angle); KV_SAME(Axis);
  }
  // Declared after the loops, whose own a, b and where have gone out of scope, so the names can
  // serve again for the species table. Its two allocatable arrays go through expect_same_flat,
  // which reports an index instead of printing whole arrays.
  const kv::SpeciesTable &a = x.species, &b = y.species;
  const std::string where = "species ";
  KV_SAME(Sp_Name); KV_SAME(Sp_Kind); KV_SAME(Sp_Dfp); KV_SAME(Sp_Dfpp); KV_SAME(Sp_TabN); KV_SAME(Sp_Count);
  expect_same_flat(a.Sp_Coef, b.Sp_Coef, "Sp_Coef");
  expect_same_flat(a.Sp_TabX, b.Sp_TabX, "Sp_TabX");
  expect_same_flat(x.basis_real, y.basis_real, "Basis_Real");
  expect_same_flat(x.basis_imag, y.basis_imag, "Basis_Imag");
  expect_same_flat(x.spec_ref, y.spec_ref, "Spec_Ref_Hkl");
  expect_same_flat(x.laue_files, y.laue_files, "Laue_File_Name");
}

#undef KV_SAME

// Each family has three arrays: values, codes and parameter numbers. A value that survives a round
// trip while its code or number changes is therefore still found.
inline void expect_same_params(const kv::Param_State& a, const kv::Param_State& b) {
  expect_same_flat(a.Global_Values, b.Global_Values, "Global_Values");
  expect_same_flat(a.Global_Codes, b.Global_Codes, "Global_Codes");
  expect_same_flat(a.Global_Numbers, b.Global_Numbers, "Global_Numbers");
  expect_same_flat(a.Atom_Values, b.Atom_Values, "Atom_Values");
  expect_same_flat(a.Atom_Codes, b.Atom_Codes, "Atom_Codes");
  expect_same_flat(a.Atom_Numbers, b.Atom_Numbers, "Atom_Numbers");
  expect_same_flat(a.Phase_Values, b.Phase_Values, "Phase_Values");
  expect_same_flat(a.Phase_Codes, b.Phase_Codes, "Phase_Codes");
  expect_same_flat(a.Phase_Numbers, b.Phase_Numbers, "Phase_Numbers");
  expect_same_flat(a.Kvec_Values, b.Kvec_Values, "Kvec_Values");
  expect_same_flat(a.Kvec_Codes, b.Kvec_Codes, "Kvec_Codes");
  expect_same_flat(a.Kvec_Numbers, b.Kvec_Numbers, "Kvec_Numbers");
  // Runs over all phase slots, used or not. A slot freed by the store holds 0 here where a fresh
  // reading has the start value; with_freed_phase_slot adjusts the expected model for that.
  for (int32_t k = 1; k <= kv::NPHT; ++k) EXPECT_EQ(a.Last_Slot(k), b.Last_Slot(k)) << "Last_Slot of phase slot " << k;
}

// What the phases hold: their records and those of their patterns, the atoms, the records kept
// outside the phases (domain sets, modes, SASH and local-frame records, basis functions, special
// reflections) and the parameter families.
inline void expect_same_phases(const WholeModel& a, const WholeModel& b) {
  // Fatal, because the loop below takes its length from a and indexes b with it; with differing
  // phase counts nothing else in this function is compared.
  ASSERT_EQ(a.phases.size(), b.phases.size()) << "Nph";
  for (std::size_t k = 0; k < a.phases.size(); ++k) {
    const std::string phase = "phase " + std::to_string(k + 1) + " ";
    expect_same_phase(a.phases[k], b.phases[k], phase);
    // The same guard for the inner loop. It is checked for each phase, since every phase has a
    // vector of its own.
    ASSERT_EQ(a.phase_patterns[k].size(), b.phase_patterns[k].size()) << phase << "patterns";
    for (std::size_t p = 0; p < a.phase_patterns[k].size(); ++p)
      expect_same_phase_pattern(a.phase_patterns[k][p], b.phase_patterns[k][p],
                                phase + "pattern " + std::to_string(p + 1) + " ");
  }
  EXPECT_EQ(a.spare_irf, b.spare_irf) << "Irf of the phase slots past Nph";
  // The atom loop is bounded by the atoms of a, so an unequal count has to stop here.
  ASSERT_EQ(a.atoms.size(), b.atoms.size()) << "atoms";
  for (std::size_t i = 0; i < a.atoms.size(); ++i)
    expect_same_atom(a.atoms[i], b.atoms[i], "atom " + std::to_string(i + 1) + " ");
  expect_same_records(a, b);
  expect_same_params(a.params, b.params);
}

// Every part of the model, each difference named.
inline void expect_same_whole_model(const WholeModel& a, const WholeModel& b) {
  // The vectors of patterns and file names have npatt entries in each model, so this check makes
  // the indexing in the pattern loop valid. When it fails nothing else is compared.
  ASSERT_EQ(a.npatt, b.npatt) << "npatt";
  EXPECT_EQ(a.refined, b.refined) << "Refined_Count";
  EXPECT_EQ(a.aut, b.aut) << "Aut";
  expect_same_run(a.run, b.run);
  for (std::size_t p = 0; p < a.patterns.size(); ++p) {
    const std::string pattern = "pattern " + std::to_string(p + 1) + " ";
    expect_same_pattern(a.patterns[p], b.patterns[p], pattern);
    EXPECT_EQ(a.files[p], b.files[p]) << pattern << "file names";
  }
  expect_same_phases(a, b);
  // A fatal failure inside expect_same_phases returns from that function only, so the limits rows
  // are reached and compared even then.
  ASSERT_EQ(a.limits.size(), b.limits.size()) << "limits rows";
  for (std::size_t k = 0; k < a.limits.size(); ++k)
    EXPECT_TRUE(a.limits[k] == b.limits[k]) << "limits row " << k + 1;
  // same_value goes through both levels of vectors and compares the weights by bits; on a
  // difference both sets are printed whole.
  EXPECT_TRUE(same_value(a.weights, b.weights))
      << "WGHT: " << testing::PrintToString(a.weights) << " against " << testing::PrintToString(b.weights);
}

// The weights of the counted patterns normalised again, as the reader leaves them (after the
// store copied or deleted a pattern).
inline void renormalise_weights() {
  // The sum has to be complete before the first division, because the division overwrites the
  // weights being summed. Left with 0.5 and 0.25 after a deletion, s is 0.75 and the weights
  // become 2/3 and 1/3. It changes the live model, not a snapshot, and needs a sum other than
  // zero.
  float s = 0;
  for (int32_t p = 1; p <= kv::dims().npatt; ++p) s += kv::pat(p).W_PAT;
  for (int32_t p = 1; p <= kv::dims().npatt; ++p) kv::pat(p).W_PAT /= s;
}

// The model with phase slot k as the store leaves a slot it frees: Last_Slot 0, where a reading
// leaves the slots past Nph at the start value.
inline WholeModel with_freed_phase_slot(WholeModel m, int32_t k) {
  // m is a copy passed by value, so the caller's snapshot keeps its own Last_Slot. k counts from 1
  // like the engine's phase slots.
  m.params.Last_Slot(k) = 0;
  return m;
}

// Pattern p of a model against its pattern q (a copy against its source): the controls, the
// file names, the records of every phase in the pattern, the global and phase slots with their
// codes and numbers, and the special reflections.
inline void expect_same_pattern_of(const WholeModel& m, int32_t p, int32_t q) {
  // p and q count from 1 as in the engine, the vectors of the snapshot from 0. at() throws for a
  // pattern that the model does not have.
  const std::size_t i = std::size_t(p - 1), j = std::size_t(q - 1);
  const std::string where = "pattern " + std::to_string(p) + " against " + std::to_string(q) + " ";
  expect_same_pattern(m.patterns.at(i), m.patterns.at(j), where);
  EXPECT_EQ(m.files.at(i), m.files.at(j)) << where << "file names";
  for (std::size_t k = 0; k < m.phases.size(); ++k)
    expect_same_phase_pattern(m.phase_patterns[k].at(i), m.phase_patterns[k].at(j),
                              where + "phase " + std::to_string(k + 1) + " ");
  const kv::Param_State& s = m.params;
  // Goes over every global slot, used or not. The parameter arrays keep the engine's subscripts
  // from 1, so p and q are used here instead of i and j.
  for (int32_t g = 1; g <= s.Global_Values.ubound(1); ++g)
    EXPECT_TRUE(same_value(s.Global_Values(g, p), s.Global_Values(g, q)) &&
                same_value(s.Global_Codes(g, p), s.Global_Codes(g, q)) &&
                    s.Global_Numbers(g, p) == s.Global_Numbers(g, q))
        << where << "global slot " << g;
  // The subscripts are phase, slot and pattern. Only the phases in use are visited, but all slots
  // of each.
  for (int32_t k = 1; k <= int32_t(m.phases.size()); ++k)
    for (int32_t slot = 1; slot <= s.Phase_Values.ubound(2); ++slot)
      EXPECT_TRUE(same_value(s.Phase_Values(k, slot, p), s.Phase_Values(k, slot, q)) &&
                  same_value(s.Phase_Codes(k, slot, p), s.Phase_Codes(k, slot, q)) &&
                  s.Phase_Numbers(k, slot, p) == s.Phase_Numbers(k, slot, q))
          << where << "phase " << k << " slot " << slot;
  // Without special reflections there is nothing left to compare. This return ends the whole
  // function, so any comparison added later belongs above it.
  if (!m.spec_ref.allocated()) return;
  // The subscripts are index, reflection, phase and pattern. The third bound is tested as well as
  // the phase count, so the loop stays inside an array sized for fewer phases.
  for (int32_t k = 1; k <= int32_t(m.phases.size()) && k <= m.spec_ref.ubound(3); ++k)
    for (int32_t r = 1; r <= m.spec_ref.ubound(2); ++r)
      for (int32_t c = 1; c <= m.spec_ref.ubound(1); ++c)
        EXPECT_EQ(m.spec_ref(c, r, k, p), m.spec_ref(c, r, k, q))
            << where << "phase " << k << " special reflection " << r << " index " << c;
}

// Two texts line by line: the first differing line is named with its number and both forms.
inline void expect_same_lines(const std::string& actual, const std::string& expected, const std::string& what) {
  // Only the lines present in both texts are compared at first. The count of lines is checked when
  // all of these agree, so a text that merely stops early is reported by its length, and an
  // inserted line by the first place where the texts part.
  const std::vector<std::string> a = split_lines(actual), b = split_lines(expected);
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) {
      ADD_FAILURE() << what << ", line " << i + 1 << ":\n  " << a[i] << "\nagainst\n  " << b[i];
      return;
    }
  EXPECT_EQ(a.size(), b.size()) << what << ": number of lines";
}

// The round trip of a control file: M1 = read(F0), F1 = write(M1) with M1 untouched by the
// writing, M2 = read(F1) = M1 and F2 = write(M2) = F1. read_first reads F0 (a fixture that
// must start as a fresh job overrides it).
class PcrRoundTripTest : public PcrTest {
 protected:
  // Only the first reading goes through this hook; the written text F1 is read back with read() in
  // any case.
  virtual bool read_first(const std::string& text) { return read(text); }
  // The control file as the writer writes it; the write must not fail.
  std::string write_text() {
    // Writes into a PcrOutput and returns its text, so the round trip can write twice and compare
    // strings. A failed write is recorded as a test failure, but the text is still returned.
    kv::PcrOutput out;
    kv::write_pcr_text(out, 5, 1);
    EXPECT_FALSE(out.failed()) << testing::PrintToString(error_lines());
    return out.text();
  }
  // The round trip of f0; returns F1.
  std::string round_trip(const std::string& f0) {
    // The checks are EXPECTs, so after a failed reading the later steps still run and add their
    // own differences. F1 is not compared with F0 here; it is returned so that a test can do that
    // where the two should match.
    EXPECT_TRUE(read_first(f0)) << testing::PrintToString(error_lines());
    // Taken before the writing, so that a writer that alters the model is caught by the comparison
    // right after it and not confused with a reading that differs.
    const WholeModel m1 = WholeModel::take();
    const std::string f1 = write_text();
    {
      // The trace lasts to the end of its block, so each of the two model comparisons carries only
      // its own heading in the messages.
      SCOPED_TRACE("the model after writing");
      expect_same_whole_model(m1, WholeModel::take());
    }
    // Replaces the engine's model by the one read from F1; the snapshot m1 is then the only record
    // of the first reading.
    EXPECT_TRUE(read(f1)) << testing::PrintToString(error_lines());
    {
      SCOPED_TRACE("M2 against M1");
      expect_same_whole_model(m1, WholeModel::take());
    }
    // Written from the second model. This finds text that changes from one writing to the next
    // even though the two models compare as equal.
    expect_same_lines(write_text(), f1, "F2 against F1");
    return f1;
  }
};

}  // namespace kv_test
