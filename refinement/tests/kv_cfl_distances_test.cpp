// The CFL export of a phase with the distance, CIF, restraints and bond-valence files made
// from it through the library.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "murvlib/murv_math_general.h"
#include "murvlib/murv_structure_files.h"
#include "refinement/exports/kv_scene_files.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/tests/kv_scene_support.h"

namespace {

using kv_test::add_atom;
using kv_test::set_phase;
using kv_test::split_lines;
namespace fs = std::filesystem;

// The tests look for output by name: the stem "abc" set in SetUp, then the phase number, then the
// suffix of each kind of file.
class CflTest : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    kv::front().File_Code(0) = "abc";
  }
  // Rutile TiO2 as phase p, with the bond-valence block.
  void rutile(int32_t p, int32_t jdi) {
    // Phases below p are filled with an atom-free P 1 cell, so p = 12 puts eleven fillers in front
    // and the two atoms belong to phase 12.
    for (int32_t q = 1; q < p; ++q) set_phase(q, {"filler", "P 1", {5, 5, 5, 90, 90, 90}, ""});
    set_phase(p, {"Rutile TiO2", "P 42/m n m", {4.5937f, 4.5937f, 2.9587f, 90, 90, 90}, ""});
    kv::Phase_Controls& f = kv::ph(p);
    f.Jdi = jdi;
    // The two limits come out on the DMAX line, distance first, and Tolerance comes out on the TOL
    // line.
    f.Max_dst_dist = 3.0f;
    f.Max_dst_angles = 2.2f;
    f.Bvs_Flag = "BVS";
    f.N_cations = 1;
    f.N_anions = 1;
    f.Bvs_Names_A(1) = "TI+4";
    f.Bvs_Names_B(1) = "O-2";
    f.Tolerance = 20.0f;
    // The pairs at the end are value slots: 4 is written to the CFL file as Biso and 5 as the
    // occupancy. The returned atom index is needed below for the species and the parameter
    // numbers.
    const int32_t ti = add_atom(p, {"Ti", "TI", {0, 0, 0}, "", 0, 0, 0, {{4, 0.42f}, {5, 0.125f}}});
    const int32_t o = add_atom(p, {"O", "O", {0.30479f, 0.30479f, 0}, "", 0, 0, 0, {{4, 0.6f}, {5, 0.25f}}});
    kv::atom(ti).Spc = 1;
    kv::atom(o).Spc = 2;
    // x of O refined as parameter 1 with sigma 0.00012.
    kv::Refinement_Arrays& a = kv::arrays();
    a.SVALX.allocate({fio::Bounds{0, 10}});
    a.SVALX(1) = 0.00012f;
    // x and y carry the same parameter number because this oxygen lies on x, x, 0. Both therefore
    // take their sigma from SVALX(1), and 0.00012 at five decimals prints as (12) on each
    // coordinate.
    kv::params().Atom_Numbers(o, 1) = 1;
    kv::params().Atom_Numbers(o, 2) = 1;
  }
  kv_test::Temp_Dir dir_;
};

TEST_F(CflTest, Cfl_File_Reads_Back_Through_The_Library) {
  rutile(1, 4);
  kv::ph(1).Bvs_Flag = "bvs";  // not exactly "BVS": the types go in the species column
  kv::Write_Cfl_And_Distances(1);
  const std::vector<std::string> v = split_lines(kv_test::read_text("abc_1.cfl"));
  const std::vector<std::string> want{
      "!",
      "Title  CFL-file generated from Korvalin for phase: Rutile TiO2",
      "!",
      "Cell    4.59370  4.59370  2.95870  90.00000  90.00000  90.00000",
      "!",
      "SpGR  P 42/m n m",
      "!",
      "!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]",
      "Atom Ti     TI     0.00000       0.00000       0.00000       0.42000       0.12500",
      "Atom O      O      0.30479(12)   0.30479(12)   0.00000       0.60000       0.25000",
      "!",
      "!   Quendale instructions ",
      "DMAX   3.0000  2.2000",
      "TOL   20.0000",
  };
  // The whole file is compared, so a changed blank, column width or line order fails here, before
  // the read back.
  EXPECT_EQ(v, want);
  murv::Crystal_Cell cell;
  murv::Space_Group g;
  murv::Atom_Site_List atoms;
  // The file is read by the library itself, which shows that a coordinate with its sigma, such as
  // 0.30479(12), is accepted and gives the plain value 0.30479.
  murv::Read_Structure_File("abc_1.cfl", cell, g, atoms, "CFL");
  ASSERT_FALSE(murv::err_strfile.failed) << murv::err_strfile.text();
  EXPECT_EQ(g.multiplicity, kv::ph(1).Phase_SpaceGroup.multiplicity);
  EXPECT_EQ(g.hall_symbol, kv::ph(1).Phase_SpaceGroup.hall_symbol);
  EXPECT_NEAR(cell.cell_len[2], 2.9587f, 1e-5f);
  ASSERT_EQ(atoms.natoms, 2);
  EXPECT_EQ(atoms.atom(2).label.trimmed(), "O");
  EXPECT_NEAR(atoms.atom(2).x[0], 0.30479f, 1e-6f);
  // Jdi 4 without bond valence: no restraints, no listing, no CIF (Rpa 0).
  EXPECT_TRUE(fs::exists("abc_1.dis"));
  EXPECT_FALSE(fs::exists("MURV_Restraints_1.tpcr"));
  EXPECT_FALSE(fs::exists("abc_1_dis.cif"));
  EXPECT_FALSE(fs::exists("abc_1_sum.bvs"));
  EXPECT_EQ(kv_test::read_text("abc_1.dis").find("Distances less than"), std::string::npos);
}

TEST_F(CflTest, Distance_Files_Under_Their_Conditions) {
  // Jdi 3 brings the restraints file and the distance listing, Rpa -1 brings the CIF. Phase 12
  // also checks a two-digit number in the names.
  const struct {
    int32_t phase, jdi, rpa;
    bool tpcr, cif, listing;
  } cases[] = {
      {1, 3, -1, true, true, true},
      {12, 3, 0, true, false, true},
      {3, 4, -1, false, true, false},
  };
  for (const auto& c : cases) {
    // The reset runs inside the loop, so the file code given in SetUp has to be set again. Output
    // of earlier cases stays in the directory; each case needs its own phase number, or the checks
    // for absent files would find the old ones.
    kv::reset_program_state();
    kv::front().File_Code(0) = "abc";
    kv::runc().Rpa = c.rpa;
    rutile(c.phase, c.jdi);
    kv::Write_Cfl_And_Distances(c.phase);
    const std::string n = std::to_string(c.phase);
    EXPECT_EQ(fs::exists("MURV_Restraints_" + n + ".tpcr"), c.tpcr) << n;
    EXPECT_EQ(fs::exists("abc_" + n + "_dis.cif"), c.cif) << n;
    // Expected in all three cases, because rutile() sets the flag to exactly "BVS".
    EXPECT_TRUE(fs::exists("abc_" + n + "_sum.bvs")) << n;
    const std::string dis = kv_test::read_text("abc_" + n + ".dis");
    EXPECT_EQ(dis.find("Distances less than") != std::string::npos, c.listing) << n;
    EXPECT_NE(dis.find("====== PROGRAM QUENDALE ======"), std::string::npos);
    EXPECT_NE(dis.find("         SpGR  P 42/m n m"), std::string::npos);
    EXPECT_NE(dis.find(" => PARVAL (Numfile/Temperature):         1     0.000"), std::string::npos);
    EXPECT_NE(dis.find("Old Global Instability Index"), std::string::npos) << "bond-valence sums";
    EXPECT_EQ(dis.find("QUENDALE finished in error"), std::string::npos);
    if (c.cif && c.jdi == 4) {
      // With Jdi 4 the CIF is created but stays at zero bytes, so its existence alone does not
      // mean that it holds distances.
      EXPECT_EQ(fs::file_size("abc_" + n + "_dis.cif"), 0u);
    }
    // This tolerance is global library state. It must stand at 1e-5 after the export, or later
    // symmetry and distance work would run with another value.
    EXPECT_FLOAT_EQ(murv::math_general_state.epsg, 1e-5f);
  }
}

// The distance CIF of rutile: the committed copy is the one gemmi and PyCifRW parse
// (tools/gen_dis_cif_fixtures.py), and its bonds are those cctbx's pair table finds.
TEST_F(CflTest, Distance_Cif_Against_Cctbx) {
  // Rpa -1 together with Jdi 3 is the combination that gives a CIF with bonds in it.
  kv::runc().Rpa = -1;
  rutile(1, 3);
  kv::Write_Cfl_And_Distances(1);
  const std::string cif = kv_test::read_text("abc_1_dis.cif");
  // With the variable set, the new text is also written to that directory to renew the committed
  // copy. The comparison below still runs against the old copy and fails if the text changed.
  if (const char* out = std::getenv("KV_SCENE_GOLDEN_OUT")) std::ofstream(std::string(out) + "/rutile_dis.cif") << cif;
  EXPECT_EQ(cif, murv_test::slurp(murv_test::data_path("scene/rutile_dis.cif")));
  // The bond loop: label, label, distance(sigma), and the symmetry code.
  std::multiset<std::string> got, want;
  // The flag is raised by the last tag of the bond loop, so rows are taken from the next line on,
  // and a blank line or a new loop_ ends them.
  bool in_bonds = false;
  for (const std::string& line : split_lines(cif)) {
    // A blank line has no first non-blank character, and find_first_not_of then returns npos.
    // Taking the minimum with the size gives an empty string, where substr(npos) would throw.
    const std::string t = fio::trim(line.substr(std::min(line.find_first_not_of(' '), line.size())));
    if (t == "_geom_bond_publ_flag") in_bonds = true;
    else if (t.empty() || t == "loop_") in_bonds = false;
    else if (in_bonds) {
      std::istringstream in(line);
      std::string a, b, d;
      in >> a >> b >> d;
      // The sigma is cut off at the bracket and the distance is formatted to four decimals, so
      // both sides compare as text. The multiset keeps repeats: a bond listed twice must also
      // appear twice in the reference.
      got.insert(a + " " + b + " " + fio::line("(f7.4)", std::stof(d.substr(0, d.find('(')))));
    }
  }
  for (const std::string& line : split_lines(murv_test::slurp(murv_test::data_path("scene/rutile_bonds_cctbx.txt")))) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string a, b;
    float d;
    in >> a >> b >> d;
    want.insert(a + " " + b + " " + fio::line("(f7.4)", d));
  }
  EXPECT_EQ(got, want);
}

TEST_F(CflTest, Species_Without_Charge_Ends_In_Error) {
  rutile(1, 3);
  // Without a charge the species name is not accepted. The .dis file is still written but ends
  // with the error message and has no distance listing, although Jdi is 3.
  kv::ph(1).Bvs_Names_A(1) = "TI";
  kv::Write_Cfl_And_Distances(1);
  const std::string dis = kv_test::read_text("abc_1.dis");
  EXPECT_NE(dis.find(" => PROGRAM QUENDALE finished in error!"), std::string::npos);
  EXPECT_EQ(dis.find("Distances less than"), std::string::npos);
  // The tolerance must be back at 1e-5 on the error path too.
  EXPECT_FLOAT_EQ(murv::math_general_state.epsg, 1e-5f);
}

TEST_F(CflTest, Mode_Phase_Reads_The_File_It_Finds) {
  rutile(1, 3);
  // For this kind of phase no CFL file is written; an existing one is looked for. There is none in
  // the directory, so the run ends with a message and creates neither file.
  kv::ph(1).Jbt = 6;
  kv::Write_Cfl_And_Distances(1);
  EXPECT_FALSE(fs::exists("abc_1.cfl"));
  EXPECT_FALSE(fs::exists("abc_1.dis"));
  const auto l = lines();
  ASSERT_FALSE(l.empty());
  EXPECT_NE(l.back().find("The file abc_1.cfl contains nothing"), std::string::npos) << l.back();
}

TEST_F(CflTest, Unknown_Group_Ends_With_The_Cfl_File) {
  rutile(1, 3);
  // Set after rutile(), which fills in a valid group. The message takes the place of the SpGR
  // line, at index 5, and the file stops soon after it.
  kv::ph(1).Phase_SpaceGroup.hm_symbol = "unknown";
  kv::Write_Cfl_And_Distances(1);
  const std::vector<std::string> v = split_lines(kv_test::read_text("abc_1.cfl"));
  ASSERT_EQ(v.size(), 7u);
  EXPECT_EQ(v[5], " Space group unknown! Calculation impossible!");
  EXPECT_FALSE(fs::exists("abc_1.dis"));
}

}  // namespace
