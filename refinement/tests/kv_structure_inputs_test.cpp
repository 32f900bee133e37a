// The SHELX instruction file and the Fourier-program template of phase 1: full files of a
// small structure, the lattice numbers, label cutting, species contents, occupancy scales and
// the refusal of a first atom without occupancy.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "murvlib/tests/test_support.h"
#include "refinement/exports/kv_structure_inputs.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_sfac.h"
#include "refinement/tests/kv_scene_support.h"

namespace {

using kv_test::add_atom;
using kv_test::set_phase;
using kv_test::split_lines;

class StructureInputsTest : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    kv::front().File_Code(0) = "abc";
    kv::runc().Pcr_Title = "COMM  Test";
    kv::pat(1).Lambda_Pair(1) = 1.5406f;
    kv::model().Species.Sp_Name(1, 1) = "O";
    kv::model().Species.Sp_Name(2, 1) = "FE3+";
  }
  int32_t atom(const kv_test::Scene_Atom& s, int32_t species, int32_t mult, float occ, float biso = 0.5f) {
    const int32_t a = add_atom(1, s);
    kv::atom(a).Mult = mult;
    kv::params().Atom_Values(a, kv::AS_Occ) = occ;
    kv::params().Atom_Values(a, kv::AS_Biso) = biso;
    kv::Atom_Species(a, 1) = species;
    return a;
  }
  // Pnma with O on a mirror (4c, occupancy 0.5 of the general 8), two Fe of which one is
  // anisotropic and both have labels longer than SHELX allows.
  void pnma() {
    set_phase(1, {"n", "P n m a", {5.4f, 7.6f, 5.3f, 90, 90, 90}, ""});
    atom({"O1", "O", {0.1f, 0.25f, 0.3f}}, 1, 4, 0.5f, 0.8f);
    const int32_t fe = atom({"Fe1abc", "FE3+", {0.2f, 0.1f, 0.4f}, "", 2}, -2, 8, 0.99999f);
    for (auto [slot, beta] : {std::pair{kv::AS_Beta11, 0.01f}, {kv::AS_Beta22, 0.004f}, {kv::AS_Beta33, 0.008f},
                              {kv::AS_Beta13, 0.001f}})
      kv::params().Atom_Values(fe, slot) = beta;
    atom({"Fe1abd", "FE3+", {0.3f, 0.2f, 0.1f}}, 2, 8, 1.0f);
  }
  std::vector<std::string> shelx(int32_t n = 1) {
    std::ostringstream out;
    EXPECT_TRUE(kv::Write_Shelx_Ins(out, n));
    return split_lines(out.str());
  }
  kv_test::Temp_Dir dir_;
};

// The whole file of the Pnma phase; tools/check_shelx_ins.py reads the same text with cctbx
// (cell, the full group, every atom with position, occupancy and U).
TEST_F(StructureInputsTest, Shelx_File_Of_A_Centrosymmetric_Phase) {
  pnma();
  EXPECT_EQ(kv::ph(1).Nsym, 4);
  // UNIT: 8 x 0.5 for O, and 8 x (0.99999 + 1) cut towards zero for Fe.
  EXPECT_EQ(shelx(), split_lines(kv_test::read_text(murv_test::data_path("shelx_pnma.ins"))));
}

TEST_F(StructureInputsTest, Shelx_Lattice_Symmetry_And_Scale) {
  struct Case {
    const char* group;
    const char* latt;
    int32_t symm;
  };
  for (const Case& c : {Case{"P 1", "LATT  -1", 0}, Case{"C 2", "LATT  -7", 1}, Case{"F m -3 m", "LATT   4", 23},
                        Case{"I 4/m m m", "LATT   2", 7}}) {
    SCOPED_TRACE(c.group);
    kv::model().Phases.assign(kv::model().Phases.size(), kv::Phase_Controls{});
    set_phase(1, {"n", c.group, {6, 6, 6, 90, 90, 90}, ""});
    // A first atom at half its full site: every occupancy is scaled so that it gets m1/M.
    atom({"O", "O", {0.1f, 0.2f, 0.3f}}, 1, kv::ph(1).Phase_SpaceGroup.multiplicity, 0.5f);
    const std::vector<std::string> v = shelx();
    EXPECT_EQ(v[3], c.latt);
    int32_t symm = 0;
    for (const std::string& l : v) symm += l.rfind("SYMM ", 0) == 0;
    EXPECT_EQ(symm, c.symm);
    EXPECT_EQ(v[v.size() - 3].substr(46, 12), "    11.00000");
  }
}

TEST_F(StructureInputsTest, Shelx_Wavelength_Rigid_Phase_And_Run_File) {
  pnma();
  kv::php(1, 1).Lambda = 0.7107f;
  kv::php(1, 1).Irf = -4;
  kv::ph(1).Jbt = -4;  // rigid body: the anisotropic atom is written isotropic
  kv::Write_Shelx_Ins(1);
  const std::vector<std::string> v = split_lines(kv_test::read_text("abc.ins"));
  EXPECT_EQ(v[1].substr(0, 13), "CELL   0.7107");
  EXPECT_EQ(v.size(), 20u);
  EXPECT_EQ(v[16], "Fe1a    2      0.20000     0.10000     0.40000    10.99999     0.00633");
}

TEST_F(StructureInputsTest, First_Atom_Without_Occupancy_Is_Refused) {
  pnma();
  kv::params().Atom_Values(1, kv::AS_Occ) = 0;
  std::ostringstream out;
  EXPECT_FALSE(kv::Write_Shelx_Ins(out, 1));
  EXPECT_FALSE(kv::Write_Fourier_Template(out, 1));
  EXPECT_EQ(out.str(), "");
  kv::Write_Shelx_Ins(1);
  kv::Write_Fourier_Template(1);
  EXPECT_FALSE(std::filesystem::exists("abc.ins"));
  EXPECT_FALSE(std::filesystem::exists("abc.inp"));
}

TEST_F(StructureInputsTest, Fourier_Template_Of_A_Mixed_Site) {
  set_phase(1, {"n", "P n m a", {5.4f, 7.6f, 5.3f, 90, 90, 90}, ""});
  // Two atoms sharing a mirror site (4 of 8) at 0.7 and 0.3, and one full general atom.
  atom({"Fe1", "FE3+", {0.1f, 0.25f, 0.3f}}, 2, 4, 0.35f);
  atom({"Mn1", "FE3+", {0.1f, 0.25f, 0.3f}}, 2, 4, 0.15f);
  atom({"O1", "O", {0.2f, 0.1f, 0.4f}}, 1, 8, 1.0f);
  kv::dims().npatt = 3;
  kv::pat(3).Fou = -5;
  std::ostringstream out;
  ASSERT_TRUE(kv::Write_Fourier_Template(out, 3));
  const std::vector<std::string> expected = {
      "  ! Template file to be used with the program ORVAST",
      "  ! Title of the job",
      "Titl    Test",
      "",
      "  ! Cell parameters",
      "Cell      5.4000    7.6000    5.3000   90.0000   90.0000   90.0000",
      "",
      "  ! Atoms in the asymmetric unit ",
      "Atom  Fe1      0.10000   0.25000   0.30000   0.70000",
      "Atom  Mn1      0.10000   0.25000   0.30000   0.30000",
      "Atom  O1       0.20000   0.10000   0.40000   1.00000",
      "",
      "  ! Space group symbol",
      "Spgr P n m a             ",
      "",
      "  ! Type of Fourier synthesis ",
      "Fourier Fobs ",
      "",
      "  ! Name of the Fourier-reflection file",
      "File  fou abc_3.fou",
      "",
      "  ! Format of the Fourier-reflection file",
      "  ! List distances",
      "List   dist  0.6  2.6",
      "",
      "  ! Standard output binary file",
      "File   bin",
      "",
      "  ! Peak search ",
      "Scan   5",
      "",
      "  ! End of file",
      "End ",
  };
  EXPECT_EQ(split_lines(out.str()), expected);
}

TEST_F(StructureInputsTest, Fourier_Template_Forms_Synthesis_And_Run_File) {
  struct Case {
    int32_t fou, jbt;
    const char* form;
    const char* synthesis;
  };
  for (const Case& c : {Case{3, 0, "Form    h k l   A  B  fo ", "Fourier Fobs "},
                        Case{-4, 2, "Form    h k l fo fc phase", "Fourier Patt FOSQ"},
                        Case{4, -3, "Form    h k l fo fc phase", "Fourier Patt FOSQ"}}) {
    kv::model().Phases.assign(kv::model().Phases.size(), kv::Phase_Controls{});
    set_phase(1, {"n", "P 1", {5, 6, 7, 90, 100, 90}, "", c.jbt});
    kv::pat(1).Fou = c.fou;
    kv::Write_Fourier_Template(1);
    const std::vector<std::string> v = split_lines(kv_test::read_text("abc.inp"));
    ASSERT_EQ(v.size(), 31u);
    EXPECT_EQ(v[7], "");  // no atoms: no atom comment, still the empty line
    EXPECT_EQ(v[8], "  ! Space group symbol");
    EXPECT_EQ(v[12], c.synthesis);
    EXPECT_EQ(v[15], "File  fou abc.fou");
    EXPECT_EQ(v[18], c.form);
  }
}

}  // namespace
