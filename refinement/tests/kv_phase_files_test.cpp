// Whole control files read end to end with the phase readers: hand-made files of every
// symmetry form, of magnetic phases with their commands and reflection files, and of two
// patterns with models, special reflections, integrated phases, vectors and restraints; the
// model compared field by field with hand-written values. Two files read in one process share
// no table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kv_pcr_test_support.h"
#include "refinement/state/kv_codes.h"
#include "refinement/control_file/kv_phase_reader.h"

namespace {

using kv::ph;
using kv::php;
using kv::runc;
using kv_test::error_lines;

class PhaseFiles : public kv_test::PcrTest {
 protected:
  void SetUp() override {
    PcrTest::SetUp();
    kv::bind_phase_readers(kv::pcr_phase_readers());
  }
  bool read_fixture(const std::string& name) {
    const bool ok = read(kv_test::fixture(name));
    EXPECT_TRUE(ok) << (error_lines().empty() ? std::string("resolution") : error_lines().front());
    return ok;
  }
  static float value(int32_t p, int32_t slot, int32_t n = 1) { return kv::params().Phase_Values(p, slot, n); }
  static float code(int32_t p, int32_t slot, int32_t n = 1) { return kv::params().Phase_Codes(p, slot, n); }
  static std::vector<int32_t> rotation_codes(int32_t p) {
    std::vector<int32_t> v;
    for (int32_t k = 1; k <= ph(p).Nsym; ++k) v.push_back(ph(p).Msym_Int_A(k));
    return v;
  }
  static std::vector<int32_t> magnetic_codes(int32_t p) {
    std::vector<int32_t> v;
    for (int32_t k = 1; k <= ph(p).Nsym; ++k) v.push_back(ph(p).Mag_Rot_Code(1, k));
    return v;
  }
};

TEST_F(PhaseFiles, EverySymmetryForm) {
  ASSERT_TRUE(read_fixture("phase_symmetry.pcr"));
  ASSERT_EQ(runc().Nph, 4);
  // Phase 1: a named group with its centre at the origin.
  EXPECT_EQ(ph(1).Phase_Name.trimmed(), "A monoclinic phase, centre at the origin");
  EXPECT_EQ(ph(1).Spg_Symbol, "P 21/c");
  EXPECT_EQ(ph(1).Nat, 1);
  EXPECT_EQ(kv::atom(1).Atom_Label, "Fe1");
  EXPECT_EQ(rotation_codes(1), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(ph(1).Cell_Info.trimmed(), "# monoclinic test");
  // The monoclinic cell keeps beta; alpha and gamma become 90 with their codes cleared.
  EXPECT_EQ(php(1, 1).Cell_Patt(4), 90.0f);
  EXPECT_EQ(php(1, 1).Cell_Patt(5), 100.0f);
  EXPECT_EQ(code(1, kv::PS_Cell_D), 0.0f);
  EXPECT_EQ(code(1, kv::PS_Cell_E), 81.0f);
  EXPECT_EQ(php(1, 1).Pref_Dir(3, 1), 1.0f);
  // Phase 2: a Hall symbol, centre off the origin; job 2 sets Ias and Dum.
  EXPECT_EQ(ph(2).Spg_Symbol_Kind, 1);
  EXPECT_EQ(ph(2).Spg_Symbol, "P 2 2 -1n");
  EXPECT_EQ(ph(2).Nsym, 8);
  EXPECT_EQ(runc().Ias, 1);
  EXPECT_EQ(runc().Dum, 1);
  // Phase 3: matrices; phase 4: generators.
  EXPECT_EQ(ph(3).Spg_Symbol_Kind, 2);
  EXPECT_EQ(rotation_codes(3), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(ph(3).Op_Text(2).trimmed(), "-x,y+1/2,-z");
  EXPECT_EQ(ph(3).Phase_SpaceGroup.multiplicity, 2);
  EXPECT_EQ(ph(4).Nsym, 2);
  EXPECT_EQ(ph(4).Phase_SpaceGroup.multiplicity, 4);
  EXPECT_EQ(ph(4).N_Sym_Lines, 2);
  EXPECT_EQ(value(4, kv::PS_Scale), 4.0f);
}

TEST_F(PhaseFiles, MagneticPhasesCommandsAndReflectionFiles) {
  kv_test::write_text("a.hkl", "reflections of phase 7\n CELL: 9.5 6.0 7.0 90.0 100.0 90.0\n");
  kv_test::write_text("b.hkl", "reflections of phase 8\n Group: P 2/m ; more\n");
  ASSERT_TRUE(read_fixture("phase_magnetic.pcr"));
  // Phase 1: commands, the first domain set, a centred magnetic group keeping 4 of 8.
  const kv::Phase_Controls& f1 = ph(1);
  EXPECT_EQ(f1.N_Commands, 7);
  ASSERT_EQ(runc().N_Content, 2);
  EXPECT_EQ(runc().Content(1).Symbol, "Fe");
  EXPECT_EQ(runc().Content(2).Count, 6);
  EXPECT_EQ(f1.Layer_Axis, 2);
  EXPECT_EQ(f1.Layer_Order, 3);
  EXPECT_TRUE(f1.MAG_MERGE && f1.Eff_Moment && f1.SAVE_MAG_STRF);
  EXPECT_EQ(f1.Mag_Dom_Set, 1);
  EXPECT_EQ(kv::model().Domain_Sets(1).Num_Dom, 2);
  EXPECT_TRUE(kv::model().Domain_Sets(1).Twin_Dom);
  EXPECT_EQ(rotation_codes(1), (std::vector<int32_t>{1, 3, -1, -3}));
  EXPECT_EQ(magnetic_codes(1), (std::vector<int32_t>{1, 3, 1, 3}));
  EXPECT_EQ(f1.CenMult, 2.0f);
  EXPECT_TRUE(runc().Magnetic_Domains_Present == false);  // N_Domains is a header column
  // Phase 2: without magnetic matrices every operator stays.
  EXPECT_EQ(ph(2).Nsym, 8);
  // Phases 3 and 4: time reversal of 4 and 5 values; MAGDOMT and a chiral MAGDOM set.
  EXPECT_EQ(magnetic_codes(3), (std::vector<int32_t>{1, -4, 3, -2}));
  EXPECT_EQ(ph(4).Time_Rev(5), -1);
  EXPECT_EQ(ph(3).Mag_Dom_Set, 2);
  EXPECT_TRUE(kv::model().Domain_Sets(2).Trans_Dom);
  EXPECT_EQ(kv::model().Domain_Sets(2).Dom_Trans(2, 1), 0.5f);
  EXPECT_EQ(ph(4).Mag_Dom_Set, 3);
  EXPECT_TRUE(kv::model().Domain_Sets(3).Chiral_Dom);
  EXPECT_EQ(kv::model().Domain_Sets(3).Dom_Code(2, 1), 41.0f);
  // Phase 5: basis functions (Jbt -1 with Isy -2 runs as 1).
  EXPECT_EQ(ph(5).Jbt, 1);
  EXPECT_EQ(ph(5).MagMat, -2);
  EXPECT_EQ(runc().Total_Ireps, 2);
  EXPECT_EQ(kv::model().Basis_Imag(3, 3, 2, 1), 3.0f);
  EXPECT_EQ(kv::model().Basis_Real(1, 1, 2, 2), 5.0f);
  // Phase 6: displacement matrices.
  EXPECT_EQ(ph(6).DepMat_Code(1, 2), 3);
  EXPECT_EQ(ph(6).DepMat_Phase(1, 2), 0.5f);
  EXPECT_EQ(ph(6).Sym_Text(5).trimmed(), "! displacement of the second operator");
  // Phases 7 and 8: reflection files with and without the pattern number; the file's cell
  // (4.5 A away) replaces the control file's, the file's symbol the line's.
  EXPECT_EQ(php(7, 1).Hkl_File_Name.trimmed(), "a.hkl");
  EXPECT_EQ(php(7, 1).Cell_Patt(1), 9.5f);
  EXPECT_EQ(php(8, 1).Hkl_File_Name.trimmed(), "b.hkl");
  EXPECT_EQ(ph(8).Spg_Symbol, "P 2/m");
}

TEST_F(PhaseFiles, TwoPatternsWithModelsSpecialReflectionsIntegratedPhasesVectorsAndRestraints) {
  make_files({"p1.dat", "p2.dat"});
  ASSERT_TRUE(read_fixture("phase_models.pcr"));
  ASSERT_EQ(kv::dims().npatt, 2);
  // Phase 1, pattern 1: Nor 2, Str 3 with Size-Model 30 reads the quadratic form twice.
  EXPECT_EQ(php(1, 1).naxes, 2);
  EXPECT_EQ(php(1, 1).N_Int_steps, 0);
  EXPECT_EQ(value(1, 85), 0.9f);
  EXPECT_EQ(code(1, 88), 0.0f);
  EXPECT_EQ(value(1, 51), 7.0f);
  EXPECT_EQ(value(1, 56), 12.0f);
  EXPECT_EQ(value(1, 32), 1.2f);
  // Pattern 2: Nor 3 gives 20 steps; the phase shift; the Lorentzian strain of Npr 7.
  EXPECT_EQ(php(1, 2).N_Int_steps, 20);
  EXPECT_EQ(value(1, 97, 2), 0.03f);
  EXPECT_EQ(value(1, 33, 2), 0.05f);
  EXPECT_EQ(ph(1).Strain_Model, 2);  // the last pattern read wins
  EXPECT_EQ(ph(1).Size_Model, 0);
  EXPECT_EQ(php(1, 1).Cell_Patt(2), 4.0f);  // cubic: b = c = a
  // Special reflections: phase 1's three, then phase 2's two after them.
  EXPECT_EQ(value(1, 98), 0.1f);
  EXPECT_EQ(value(1, 106), 0.9f);
  EXPECT_EQ(value(2, 107), 1.1f);
  EXPECT_EQ(value(2, 112), 1.6f);
  EXPECT_EQ(kv::model().Spec_Ref_Hkl(2, 2, 2, 1), 2);
  // Restraints of phase 2 matched to run-wide atoms: O3 is atom 8, the first Fe atom 7.
  EXPECT_EQ(ph(2).Dist_Restraints(1).Dist_Atom_Num(1), 8);
  EXPECT_EQ(ph(2).Dist_Restraints(1).Dist_Atom_Num(2), 7);
  EXPECT_EQ(ph(2).Dist_Restraints(1).Dist_Sigma, 1.0e-5f);
  EXPECT_EQ(ph(2).Angle_Restraints(1).Angle_Atom_Num(1), 6);
  EXPECT_TRUE(runc().Restraints_Present);
  // Phase 3: integrated with eight domains, a vector not equivalent to -k and its fractions.
  EXPECT_TRUE(runc().Magnetic_Domains_Present);
  EXPECT_TRUE(runc().Integrated_Data_Present);
  EXPECT_EQ(value(3, 12, 2), 6.0f);
  EXPECT_EQ(value(3, 25, 2), 12.0f);
  EXPECT_EQ(code(3, kv::PS_Cell_A, 2), 0.0f);
  EXPECT_TRUE(ph(3).CHIRAL_FLAG);
  EXPECT_EQ(value(3, kv::PS_Shift2, 1), 0.25f);
  EXPECT_EQ(value(3, kv::PS_Shift2, 2), 0.75f);
  EXPECT_EQ(php(3, 1).Irf, -1);
  // Phase 4: twenty scale factors; k = (0, 0, 1/2) is its own opposite, no chirality line.
  EXPECT_EQ(php(4, 1).Num_ScaleFact, 20);
  EXPECT_EQ(value(4, 34), 21.0f);
  EXPECT_EQ(ph(4).Ext_Model, 1);
  EXPECT_FALSE(ph(4).CHIRAL_FLAG);
  EXPECT_EQ(kv::params().Kvec_Values(4, 1, 3), 0.5f);
}

TEST_F(PhaseFiles, ASecondFileInTheProcessStartsFromCleanTables) {
  make_files({"p1.dat", "p2.dat"});
  ASSERT_TRUE(read_fixture("phase_models.pcr"));
  ASSERT_TRUE(read_fixture("phase_symmetry.pcr"));
  EXPECT_FALSE(kv::model().Spec_Ref_Hkl.allocated());
  EXPECT_FALSE(runc().Restraints_Present);
  EXPECT_EQ(runc().Total_Ireps, 0);
  EXPECT_EQ(ph(2).Dist_Restraints(1).Dist_Atom_Num(1), 0);
  EXPECT_EQ(kv::model().Domain_Sets(1).Num_Dom, 0);
  EXPECT_FALSE(ph(3).CHIRAL_FLAG);
}

TEST_F(PhaseFiles, AnErrorInAPhaseBlockNamesItsLineOfTheFile) {
  std::string text = kv_test::fixture("phase_magnetic.pcr");
  const std::string counts = "   8     1     2     1\n";
  const std::size_t at = text.find(counts);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, counts.size(), "   8     1     2     9\n");
  const auto line = int32_t(std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '\n') + 1);
  EXPECT_FALSE(read(text));
  EXPECT_EQ(error_lines(), (std::vector<std::string>{" Too many magnetic rotation matrices in phase  1",
                                                      fio::trim(kv::pcr_check_line(line))}));
}

}  // namespace
