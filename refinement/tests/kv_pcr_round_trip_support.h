// The model the whole-file round trip compares, taken whole after a reading (a fuller,
// field-named companion of kv_pcr_model_support.h): run-wide and
// per-pattern controls, every phase with its per-pattern records, the atoms, the domain sets,
// symmetry modes, form-factor records, basis functions, special reflections, the species of
// every pattern, the Laue file names and every parameter family. A difference names the field
// (and the phase, pattern or atom it belongs to).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kv_test_support.h"  // split_lines
#include "refinement/kv_arrays.h"
#include "refinement/kv_codes.h"
#include "refinement/kv_model.h"
#include "refinement/kv_params.h"
#include "refinement/kv_state.h"

namespace kv_test {

// Take one snapshot after the first reading and another after the second: the reader works on
// global state, which the next reading replaces. The vectors count from 0 while the model counts
// from 1, so pattern p is patterns[p - 1].
struct Whole_Model {
  kv::Run_Controls run;
  std::vector<kv::Pattern_Controls> patterns;
  std::vector<kv::Phase_Controls> phases;
  std::vector<std::vector<kv::Phase_Pattern_Controls>> phase_patterns;  // [phase][pattern]
  std::vector<kv::Atom_Record> atoms;
  kv::Vec<kv::Magnetic_Domain_Set, kv::N_DOMAIN_SETS> domains;
  kv::Vec<int32_t, kv::NPHT> n_modes;
  std::vector<kv::Symmetry_Mode_Vector> modes;
  int32_t n_harm = 0, n_frames = 0;
  std::vector<kv::Harm_Set> harm;
  std::vector<kv::Local_Frame_Record> frames;
  fio::Array<float, 4> basis_real, basis_imag;
  fio::Array<int32_t, 4> spec_ref;
  kv::Species_Table species;
  fio::Array<fio::FStr<80>, 2> laue_files;
  kv::Param_State params;
  // The limits rows (parameter, step, boundary; limits and name of the parameter) and the
  // weighting records of the patterns.
  struct Limit_Row {
    // The fields low, high and name are filled only when ili is a valid parameter number;
    // otherwise they keep 0 and the empty string. The defaulted comparison is exact, so a NaN in a
    // row makes it differ even from itself.
    int32_t ili = 0, jpout = 0;
    float dvx = 0, vx = 0, low = 0, high = 0;
    std::string name;
    bool operator==(const Limit_Row&) const = default;
  };
  std::vector<Limit_Row> limits;
  // One row of seven numbers per pattern: Refine as 1 or 0, then a to f. A refined record with a
  // 0.5, f 0.25 and zeros between becomes {1, 0.5, 0, 0, 0, 0, 0.25}.
  std::vector<std::vector<float>> weights;
  int32_t npatt = 0, refined = 0;
  bool aut = false;

  // Reads the global state and changes nothing in it. The counts are taken first because the loops
  // below depend on them: npatt for the per-pattern records and Run.Nph for the phases.
  static Whole_Model take() {
    Whole_Model s;
    const kv::Model& m = kv::model();
    s.run = m.Run;
    s.npatt = kv::dims().npatt;
    s.refined = kv::codes().Refined_Count;
    s.aut = kv::codes().Aut;
    for (int32_t p = 1; p <= s.npatt; ++p) s.patterns.push_back(kv::pat(p));
    // The atoms of the phases follow one another in a single store, so the sum of Nat is also the
    // number of the last atom: phases with 2 and 1 atoms give atoms 1 to 3.
    int32_t nat = 0;
    for (int32_t k = 1; k <= m.Run.Nph; ++k) {
      s.phases.push_back(kv::ph(k));
      // The row of the phase must exist before the inner loop, which appends to the last row.
      s.phase_patterns.emplace_back();
      for (int32_t p = 1; p <= s.npatt; ++p) s.phase_patterns.back().push_back(kv::php(k, p));
      nat += kv::ph(k).Nat;
    }
    for (int32_t i = 1; i <= nat; ++i) s.atoms.push_back(kv::atom(i));
    // The domain sets and mode vectors are taken whole, without regard to how many are in use, so
    // a leftover in an unused entry counts as a difference too.
    s.domains = m.Domain_Sets;
    s.n_modes = m.N_vector_modes;
    s.modes = m.Mode_Vectors;
    s.n_harm = m.FF_Object_Count;
    s.n_frames = m.Local_Frame_Count;
    // Only the counted records are copied, so whatever lies beyond the count is not compared. The
    // count must not exceed the size of the store.
    s.harm.assign(m.Harm_Sets.begin(), m.Harm_Sets.begin() + s.n_harm);
    s.frames.assign(m.Local_Frames.begin(), m.Local_Frames.begin() + s.n_frames);
    s.basis_real = m.Basis_Real;
    s.basis_imag = m.Basis_Imag;
    s.spec_ref = m.Spec_Ref_Hkl;
    s.species = m.Species;
    s.laue_files = kv::program().Laue_File_Name;
    s.params = kv::params();
    const kv::Refinement_Arrays& r = kv::arrays();
    // The order of the conditions matters: ubound is asked only once the array is known to be
    // allocated. The loop ends at the smaller of Nre and the length of ILI, so limits may hold
    // fewer rows than Nre.
    for (int32_t k = 1; k <= m.Run.Nre && r.ILI.allocated() && k <= r.ILI.ubound(1); ++k) {
      const int32_t n = r.ILI(k);
      // The parameter number n indexes VLIM1, VLIM2 and NAMPAR, so it is checked before any of
      // them is read. A row with n = 0 is still kept, with limits 0 and an empty name, so the row
      // count stays right. The length of VLIM1 stands for all three arrays.
      const bool in = n >= 1 && n <= r.VLIM1.ubound(1);
      s.limits.push_back({n, r.JPOUT(k), r.DVX(k), r.VX(k), in ? r.VLIM1(n) : 0.0f, in ? r.VLIM2(n) : 0.0f,
                          in ? std::string(r.NAMPAR(n).view()) : std::string()});
    }
    // Without an allocated WGHT array the list stays empty, so a snapshot with weighting records
    // differs from one without.
    for (int32_t p = 1; p <= s.npatt && r.WGHT.allocated(); ++p) {
      const kv::Weighting_Record& w = r.WGHT(p);
      s.weights.push_back({w.Refine ? 1.0f : 0.0f, w.a, w.b, w.c, w.d, w.e, w.f});
    }
    return s;
  }
};

// Works for any array type with allocated() and flat(). The assertions return from this function
// only, so the caller goes on to the next array.
template <class A>
void expect_same_flat(const A& a, const A& b, const std::string& name) {
  ASSERT_EQ(a.allocated(), b.allocated()) << name << " allocated";
  // Two unallocated arrays count as equal, and flat() is not called on them.
  if (!a.allocated()) return;
  const auto fa = a.flat();
  const auto fb = b.flat();
  ASSERT_EQ(fa.size(), fb.size()) << name;
  // The equal sizes asserted above make it valid to index fb with the bounds of fa. The test needs
  // only operator== of the element type, and for floats it is exact: a NaN is reported as a
  // difference.
  for (std::size_t i = 0; i < fa.size(); ++i)
    if (!(fa[i] == fb[i])) {
      ADD_FAILURE() << name << " differs at flat index " << i << ": " << testing::PrintToString(fa[i]) << " against "
                    << testing::PrintToString(fb[i]);
      // One message per array is enough; a shifted array would otherwise report nearly every
      // element.
      return;
    }
}

// Expects a, b and where to be in scope at the place of use. The field name becomes part of the
// message: KV_SAME(Nph) with where "run " prints "run Nph". It uses EXPECT, so one differing field
// does not hide the next.
#define KV_SAME(f) EXPECT_TRUE(a.f == b.f) << where << #f

// The field list gives a difference its name, and the comparison of the whole record at the end
// also catches a field that the list lacks. A listed field that differs therefore gives two
// failures.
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

// Built like the comparison of the run: named fields first, then the whole record. The caller
// passes where with its trailing blank, as in "pattern 2 ", because the field name is appended
// directly.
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

// Goes through the full NCONST slots of each kind rather than the number in use, so an unused slot
// must be equal too. A failure names the kind and the slot, as in "phase 1 restraint 3
// Dist_Restraints", but not the member.
inline void expect_same_restraints(const kv::Phase_Controls& a, const kv::Phase_Controls& b, const std::string& w) {
  for (int32_t j = 1; j <= kv::NCONST; ++j) {
    const std::string where = w + "restraint " + std::to_string(j) + " ";
    const kv::Distance_Restraint &d = a.Dist_Restraints(j), &e = b.Dist_Restraints(j);
    EXPECT_TRUE(d.Dist_Atoms == e.Dist_Atoms && d.Dist_Int == e.Dist_Int && d.Dist_Trans == e.Dist_Trans &&
                d.Dist_Value == e.Dist_Value && d.Dist_Sigma == e.Dist_Sigma && d.Dist_Atom_Num == e.Dist_Atom_Num)
        << where << "Dist_Restraints";
    const kv::Angle_Restraint &g = a.Angle_Restraints(j), &h = b.Angle_Restraints(j);
    EXPECT_TRUE(g.Angle_Atoms == h.Angle_Atoms && g.Angle_Int == h.Angle_Int && g.Angle_Trans == h.Angle_Trans &&
                g.Angle_Value == h.Angle_Value && g.Angle_Sigma == h.Angle_Sigma &&
                g.Angle_Atom_Num == h.Angle_Atom_Num)
        << where << "Angle_Restraints";
    const kv::Moment_Restraint &m = a.Moment_Restraints(j), &n = b.Moment_Restraints(j);
    EXPECT_TRUE(m.Mom_Restr_Atom == n.Mom_Restr_Atom && m.Mom_Restr_Value == n.Mom_Restr_Value &&
                m.Mom_Restr_Sigma == n.Mom_Restr_Sigma)
        << where << "Moment_Restraints";
  }
}

// There is no comparison of the whole record here, unlike for the run and the pattern, so a field
// added to Phase_Controls goes unchecked until it is listed.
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
  KV_SAME(Ci_Indicator); KV_SAME(N_Sym_Lines); KV_SAME(Sym_Text); KV_SAME(Op_Text); KV_SAME(Cell_Info);
  KV_SAME(Strain_Model); KV_SAME(Size_Model); KV_SAME(Ext_Model); KV_SAME(ModS); KV_SAME(Shift_Axis);
  KV_SAME(Size_Axis); KV_SAME(Strain_Axis); KV_SAME(Shift_Cond); KV_SAME(Size_Cond); KV_SAME(Cond_Par);
  KV_SAME(N_Shift_Free); KV_SAME(N_Size_Free); KV_SAME(Furth_Name); KV_SAME(CHIRAL_FLAG); KV_SAME(Vek_Used);
  KV_SAME(Dvek_Used); KV_SAME(Trans_Matrix); KV_SAME(Trans_Origin); KV_SAME(Amplitude_Flags);
  KV_SAME(Max_Amplitude); KV_SAME(Max_Amplitude_Set);
  // The space group is compared by these four members only. The macro accepts a nested member
  // because it just puts a. and b. before the text.
  KV_SAME(Phase_SpaceGroup.hall_symbol); KV_SAME(Phase_SpaceGroup.multiplicity);
  KV_SAME(Phase_SpaceGroup.lattice_letter); KV_SAME(Phase_SpaceGroup.centre_code);
  // The restraints are arrays of records, so they have their own function, which can name the
  // slot.
  expect_same_restraints(a, b, where);
}

// As for the phase, only the listed fields are compared. The caller puts both phase and pattern
// into where, as in "phase 1 pattern 2 ".
inline void expect_same_phase_pattern(const kv::Phase_Pattern_Controls& a, const kv::Phase_Pattern_Controls& b,
                                      const std::string& where) {
  KV_SAME(Contrib); KV_SAME(Irf); KV_SAME(Npr); KV_SAME(Jtyp); KV_SAME(Nsp_Ref); KV_SAME(Ph_Shift);
  KV_SAME(Pref_Dir); KV_SAME(PO_Axes); KV_SAME(Brind); KV_SAME(Rmua); KV_SAME(Rmub); KV_SAME(Rmuc);
  KV_SAME(naxes); KV_SAME(N_Int_steps); KV_SAME(Num_ScaleFact); KV_SAME(Cell_Patt); KV_SAME(R_BRAGG_PHASE);
  KV_SAME(Hkl_File_Name); KV_SAME(Lambda); KV_SAME(Itypdata); KV_SAME(iPow); KV_SAME(UB_Matrix); KV_SAME(UB_Given);
}

// Covers the descriptive part of an atom only; its numeric values and codes are in Atom_Values and
// Atom_Codes, which expect_same_params compares.
inline void expect_same_atom(const kv::Atom_Record& a, const kv::Atom_Record& b, const std::string& where) {
  KV_SAME(Atom_Label); KV_SAME(Typ); KV_SAME(In); KV_SAME(Fin); KV_SAME(N_t); KV_SAME(Spc); KV_SAME(Mag);
  KV_SAME(Vek); KV_SAME(Nki); KV_SAME(Dep); KV_SAME(Dvek); KV_SAME(Atom_Info);
}

// Takes whole snapshots and names the two records a and b anew in each block, since KV_SAME relies
// on those names. A failed size assertion leaves the function, so the parts after it are then not
// compared.
inline void expect_same_records(const Whole_Model& x, const Whole_Model& y) {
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
    // Mode vectors are numbered from 0 in the messages, while the records and frames below are
    // numbered from 1.
    const std::string where = "mode vector " + std::to_string(i) + " ";
    KV_SAME(Nm); KV_SAME(Atm); KV_SAME(Irrep); KV_SAME(Coeff); KV_SAME(Vx); KV_SAME(Vy); KV_SAME(Vz);
  }
  // Each snapshot holds as many records as its own count, so the counts must agree before y.harm
  // is indexed with the count of x.
  ASSERT_EQ(x.n_harm, y.n_harm) << "FF_Object_Count";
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
  // From here a and b are the species tables. The loops above declare theirs in an inner scope, so
  // the names do not clash.
  const kv::Species_Table &a = x.species, &b = y.species;
  const std::string where = "species ";
  KV_SAME(Sp_Name); KV_SAME(Sp_Kind); KV_SAME(Sp_Dfp); KV_SAME(Sp_Dfpp); KV_SAME(Sp_TabN); KV_SAME(Sp_Count);
  // The larger arrays go through expect_same_flat, which copes with an unallocated array and
  // prints the index and both values instead of a bare inequality.
  expect_same_flat(a.Sp_Coef, b.Sp_Coef, "Sp_Coef");
  expect_same_flat(a.Sp_TabX, b.Sp_TabX, "Sp_TabX");
  expect_same_flat(x.basis_real, y.basis_real, "Basis_Real");
  expect_same_flat(x.basis_imag, y.basis_imag, "Basis_Imag");
  expect_same_flat(x.spec_ref, y.spec_ref, "Spec_Ref_Hkl");
  expect_same_flat(x.laue_files, y.laue_files, "Laue_File_Name");
}

#undef KV_SAME

// Compares values and codes exactly, without a tolerance. A value that loses a digit on its way
// through the written file is therefore reported.
inline void expect_same_params(const kv::Param_State& a, const kv::Param_State& b) {
  expect_same_flat(a.Global_Values, b.Global_Values, "Global_Values");
  expect_same_flat(a.Global_Codes, b.Global_Codes, "Global_Codes");
  expect_same_flat(a.Atom_Values, b.Atom_Values, "Atom_Values");
  expect_same_flat(a.Atom_Codes, b.Atom_Codes, "Atom_Codes");
  expect_same_flat(a.Phase_Values, b.Phase_Values, "Phase_Values");
  expect_same_flat(a.Phase_Codes, b.Phase_Codes, "Phase_Codes");
  expect_same_flat(a.Kvec_Values, b.Kvec_Values, "Kvec_Values");
  expect_same_flat(a.Kvec_Codes, b.Kvec_Codes, "Kvec_Codes");
  EXPECT_TRUE(a.Last_Slot == b.Last_Slot) << "Last_Slot";
}

// M2 = M1: every part of the model, each difference named.
inline void expect_same_whole_model(const Whole_Model& a, const Whole_Model& b) {
  // This must come first: the patterns and the rows of phase_patterns have npatt entries, and the
  // loops below index b with the sizes of a. A mismatch ends the whole comparison.
  ASSERT_EQ(a.npatt, b.npatt) << "npatt";
  EXPECT_EQ(a.refined, b.refined) << "Refined_Count";
  EXPECT_EQ(a.aut, b.aut) << "Aut";
  // An assertion that fails inside one of the helpers ends that helper alone, so the remaining
  // parts are still compared and reported.
  expect_same_run(a.run, b.run);
  for (std::size_t p = 0; p < a.patterns.size(); ++p)
    expect_same_pattern(a.patterns[p], b.patterns[p], "pattern " + std::to_string(p + 1) + " ");
  // Guards the indexing of b.phases and b.phase_patterns in the loop below.
  ASSERT_EQ(a.phases.size(), b.phases.size()) << "Nph";
  for (std::size_t k = 0; k < a.phases.size(); ++k) {
    const std::string phase = "phase " + std::to_string(k + 1) + " ";
    expect_same_phase(a.phases[k], b.phases[k], phase);
    for (std::size_t p = 0; p < a.phase_patterns[k].size(); ++p)
      expect_same_phase_pattern(a.phase_patterns[k][p], b.phase_patterns[k][p],
                                phase + "pattern " + std::to_string(p + 1) + " ");
  }
  // The number of atoms is the sum of Nat over the phases, so a mismatch here comes with a failure
  // for Nat of some phase above.
  ASSERT_EQ(a.atoms.size(), b.atoms.size()) << "atoms";
  for (std::size_t i = 0; i < a.atoms.size(); ++i)
    expect_same_atom(a.atoms[i], b.atoms[i], "atom " + std::to_string(i + 1) + " ");
  expect_same_records(a, b);
  expect_same_params(a.params, b.params);
  ASSERT_EQ(a.limits.size(), b.limits.size()) << "limits rows";
  // The row is compared as a whole, so the message gives its number but not the field.
  for (std::size_t k = 0; k < a.limits.size(); ++k)
    EXPECT_TRUE(a.limits[k] == b.limits[k]) << "limits row " << k + 1;
  // Compares the number of patterns with a record as well as the numbers, and prints both lists on
  // failure.
  EXPECT_EQ(a.weights, b.weights) << "WGHT";
}


// Two texts line by line: the first differing line is named with its number and both forms.
inline void expect_same_lines(const std::string& actual, const std::string& expected, const std::string& what) {
  // Stops at the first difference, since one inserted line would make most later lines differ too.
  // The loop runs to the end of the shorter text only.
  const std::vector<std::string> a = split_lines(actual), b = split_lines(expected);
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) {
      ADD_FAILURE() << what << ", line " << i + 1 << ":\n  " << a[i] << "\nagainst\n  " << b[i];
      return;
    }
  // Reached only when the common part agrees, so it catches lines missing or added at the end: 10
  // lines against 12 with the same first 10 fail here.
  EXPECT_EQ(a.size(), b.size()) << what << ": number of lines";
}

}  // namespace kv_test
