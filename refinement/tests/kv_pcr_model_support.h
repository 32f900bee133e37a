// Comparisons of the control-file model for the tests that read, change and write control files:
// a snapshot of the run-wide values, the patterns in use and the parameter families compared
// array by array, and each phase with its atoms and the per-phase records kept outside it
// (domain set, basis functions, mode vectors, SASH records) as text, field by field.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "refinement/kv_arrays.h"
#include "refinement/kv_codes.h"
#include "refinement/kv_model.h"
#include "refinement/kv_params.h"
#include "refinement/kv_run.h"

namespace kv_test {

// The run-wide controls, the patterns in use with their file names, the Irf of every phase in
// pattern 1 and the parameter families.
struct Model_Snapshot {
  kv::Run_Controls run;
  std::vector<kv::Pattern_Controls> patterns;
  std::vector<std::string> files;
  std::vector<int32_t> irf;
  kv::Param_State params;
  int32_t npatt = 0, refined = 0;
  bool aut = false;
  static Model_Snapshot take() {
    Model_Snapshot s{kv::runc(), {}, {}, {}, kv::params(), kv::dims().npatt, kv::codes().Refined_Count,
                     kv::codes().Aut};
    for (int32_t p = 1; p <= s.npatt; ++p) {
      s.patterns.push_back(kv::pat(p));
      s.files.push_back(kv::front().File_Code(p).trim() + "|" + kv::front().Data_File_Ext(p).trim() + "|" +
                        kv::run().Irf_File_Name(p).trim());
    }
    for (int32_t k = 1; k <= kv::NPHT; ++k) s.irf.push_back(kv::php(k, 1).Irf);
    return s;
  }
};

template <class A>
void expect_same_array(const A& a, const A& b, const char* name) {
  const auto fa = a.flat();
  const auto fb = b.flat();
  ASSERT_EQ(fa.size(), fb.size()) << name;
  for (std::size_t i = 0; i < fa.size(); ++i)
    if (!(fa[i] == fb[i])) {
      ADD_FAILURE() << name << " differs at flat index " << i << ": " << fa[i] << " against " << fb[i];
      return;
    }
}

inline void expect_same_model(const Model_Snapshot& a, const Model_Snapshot& b) {
  EXPECT_EQ(a.npatt, b.npatt);
  EXPECT_EQ(a.refined, b.refined) << "Refined_Count";
  EXPECT_EQ(a.aut, b.aut) << "Aut";
  EXPECT_TRUE(a.run == b.run) << "Run_Controls";
  for (std::size_t p = 0; p < a.patterns.size() && p < b.patterns.size(); ++p)
    EXPECT_TRUE(a.patterns[p] == b.patterns[p]) << "Pattern_Controls of pattern " << p + 1;
  EXPECT_EQ(a.files, b.files) << "file names";
  EXPECT_EQ(a.irf, b.irf) << "Irf of the phases";
  expect_same_array(a.params.Global_Values, b.params.Global_Values, "Global_Values");
  expect_same_array(a.params.Global_Codes, b.params.Global_Codes, "Global_Codes");
  expect_same_array(a.params.Atom_Values, b.params.Atom_Values, "Atom_Values");
  expect_same_array(a.params.Phase_Values, b.params.Phase_Values, "Phase_Values");
  expect_same_array(a.params.Phase_Codes, b.params.Phase_Codes, "Phase_Codes");
}

inline std::string hex(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%a ", double(v));
  return b;
}

// The representations with basis functions of the phases before phase k (an Isy -2 magnetic
// phase has |MagMat| of them).
inline int32_t reps_before(int32_t k) {
  int32_t s = 0;
  for (int32_t q = 1; q < k; ++q) {
    const kv::Phase_Controls& f = kv::ph(q);
    const int32_t j = std::abs(f.Jbt);
    if (f.Isy == -2 && (j == 1 || j == 5 || j == 10 || j == 15)) s += std::abs(f.MagMat);
  }
  return s;
}

// The phase's domain set, basis functions and mode vectors as text.
inline std::string dump_phase_records(int32_t k) {
  const kv::Phase_Controls& f = kv::ph(k);
  std::string s;
  if (f.Mag_Dom_Set >= 1 && f.Mag_Dom_Set <= kv::N_DOMAIN_SETS) {
    const kv::Magnetic_Domain_Set& d = kv::model().Domain_Sets(f.Mag_Dom_Set);
    s += "\ndomains " + std::to_string(d.Num_Dom) + " " + std::to_string(d.Chiral_Dom) + std::to_string(d.Twin_Dom) +
         std::to_string(d.Trans_Dom);
    for (int32_t m = 1; m <= d.Num_Dom && m <= kv::N_DOMAINS; ++m) {
      s += "\n ";
      for (int32_t j = 1; j <= 2; ++j) s += hex(d.Dom_Pop(j, m)) + hex(d.Dom_Code(j, m));
      for (int32_t i = 1; i <= 3; ++i) {
        s += hex(d.Dom_Trans(i, m));
        for (int32_t j = 1; j <= 3; ++j) s += std::to_string(d.Dom_Matrix(i, j, m)) + " ";
      }
    }
  }
  const int32_t first = reps_before(k), reps = reps_before(k + 1) - first;
  for (int32_t r = first + 1; r <= first + reps; ++r) {
    s += "\nbasis";
    for (int32_t op = 1; op <= kv::N_EQ; ++op)
      for (int32_t j = 1; j <= kv::NBASIS; ++j)
        for (int32_t c = 1; c <= 3; ++c)
          if (kv::model().Basis_Real(c, j, r, op) != 0 || kv::model().Basis_Imag(c, j, r, op) != 0)
            s += " " + std::to_string(op) + ":" + hex(kv::model().Basis_Real(c, j, r, op)) +
                 hex(kv::model().Basis_Imag(c, j, r, op));
  }
  for (int32_t m = 1; m <= kv::model().N_vector_modes(k); ++m) {
    const kv::Symmetry_Mode_Vector& v = kv::mode_vector(m, k);
    s += "\nmode " + std::to_string(v.Nm) + v.Atm.trim() + v.Irrep.trim() + hex(v.Coeff) + hex(v.Vx) + hex(v.Vy) +
         hex(v.Vz);
  }
  return s;
}

// The atom's SASH record, reached through its Spc, as text.
inline std::string dump_sash(const kv::Atom_Record& a) {
  if (!(a.Typ == "SASH") || a.Spc < 1 || a.Spc > kv::N_FF_OBJECTS) return {};
  const kv::Harm_Set& h = kv::model().Harm_Sets.at(std::size_t(a.Spc - 1));
  std::string s = " sash " + h.Kind.trim() + std::to_string(h.N);
  for (int32_t j = 1; j <= h.N && j <= 12; ++j)
    for (int32_t i = 1; i <= 3; ++i) s += " " + std::to_string(h.Terms(i, j));
  for (int32_t i = 1; i <= 3; ++i)
    for (int32_t j = 1; j <= 3; ++j) s += hex(h.Matrix(i, j));
  return s;
}

// Everything the phase slot k and its atoms hold that a reading sets, as text.
inline std::string dump_phase(int32_t k) {
  const kv::Phase_Controls& f = kv::ph(k);
  std::string s = f.Phase_Name.trim() + "|" + f.Spg_Symbol.trim() + "|";
  for (int32_t v : {f.Nat, f.Dis, f.Ang, f.Mom, f.Jbt, f.Isy, f.Str, f.Furth, f.Nvk, f.More, f.N_Domains, f.Nsym,
                    f.Cen, f.MagMat, f.N_Bas, f.Mag_Dom_Set, f.Strain_Model, f.Size_Model, f.Ext_Model,
                    int32_t(f.CHIRAL_FLAG)})
    s += std::to_string(v) + " ";
  for (int32_t j = 1; j <= f.N_Commands; ++j) s += "\ncommand " + f.Commands_Text(j).trim();
  for (int32_t j = 1; j <= f.N_Sym_Lines; ++j) s += "\nsymmetry " + f.Sym_Text(j).trim();
  s += "\nlisted " + std::to_string(f.Nsym_Listed) + ":";
  for (int32_t j = 1; j <= f.Nsym_Listed && j <= kv::N_EQ; ++j) s += " " + std::to_string(f.Listed_Slot(j));
  for (int32_t j = 1; j <= f.Furth && j <= kv::N_MODE_AMPLITUDES; ++j)
    s += "\nfurther " + f.Furth_Name(j).trim() + " " + std::to_string(f.Amplitude_Flags(j));
  for (int32_t j = 1; j <= f.Dis; ++j) {
    const kv::Distance_Restraint& d = f.Dist_Restraints(j);
    s += "\ndist " + d.Dist_Atoms(1).trim() + d.Dist_Atoms(2).trim() + hex(d.Dist_Value) +
         std::to_string(d.Dist_Atom_Num(1)) + " " + std::to_string(d.Dist_Atom_Num(2));
  }
  for (int32_t j = 1; j <= f.Ang; ++j) {
    const kv::Angle_Restraint& d = f.Angle_Restraints(j);
    s += "\nangle " + hex(d.Angle_Value);
    for (int32_t e = 1; e <= 3; ++e) s += std::to_string(d.Angle_Atom_Num(e)) + " ";
  }
  s += dump_phase_records(k);
  const kv::Param_State& m = kv::params();
  s += "\nlast " + std::to_string(m.Last_Slot(k));
  for (int32_t p = 1; p <= kv::dims().npatt; ++p) {
    const kv::Phase_Pattern_Controls& q = kv::php(k, p);
    s += "\npattern " + std::to_string(p) + ": ";
    for (int32_t v : {q.Contrib, q.Irf, q.Npr, q.Jtyp, q.Nsp_Ref, q.Ph_Shift, q.naxes, q.N_Int_steps, q.Num_ScaleFact})
      s += std::to_string(v) + " ";
    for (int32_t c = 1; c <= 6; ++c) s += hex(q.Cell_Patt(c));
    s += hex(q.Pref_Dir(3, 1)) + hex(q.Brind) + hex(q.Rmua) + q.Hkl_File_Name.trim();
    for (int32_t j = 1; j <= q.Nsp_Ref; ++j)
      for (int32_t c = 1; c <= 4; ++c) s += std::to_string(kv::model().Spec_Ref_Hkl(c, j, k, p)) + " ";
    s += "\nslots";
    for (int32_t slot = 1; slot <= kv::MPAR; ++slot)
      if (m.Phase_Values(k, slot, p) != 0 || m.Phase_Codes(k, slot, p) != 0)
        s += " " + std::to_string(slot) + ":" + hex(m.Phase_Values(k, slot, p)) + hex(m.Phase_Codes(k, slot, p));
  }
  for (int32_t v = 1; v <= f.Nvk; ++v)
    for (int32_t c = 1; c <= 3; ++c) s += hex(m.Kvec_Values(k, v, c));
  int32_t first = 0;
  for (int32_t q = 1; q < k; ++q) first += kv::ph(q).Nat;
  for (int32_t i = first + 1; i <= first + f.Nat; ++i) {
    const kv::Atom_Record& a = kv::atom(i);
    s += "\natom " + a.Atom_Label.trim() + " " + a.Typ.trim() + " " + std::to_string(a.N_t) + " " +
         std::to_string(a.Spc) + dump_sash(a) + " ";
    for (int32_t slot = 1; slot <= kv::NAT_P; ++slot) s += hex(m.Atom_Values(i, slot)) + hex(m.Atom_Codes(i, slot));
  }
  return s;
}

inline std::vector<std::string> dump_phases() {
  std::vector<std::string> v;
  for (int32_t k = 1; k <= kv::runc().Nph; ++k) v.push_back(dump_phase(k));
  return v;
}

}  // namespace kv_test
