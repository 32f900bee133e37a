// The SHELX .ins writer: the layout of its lines, the lattice code of each kind of group,
// the job lines, a group it cannot express (reported, nothing written), and a file written and
// read back by the SHELX reader to the same cell, group and atoms.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_structure_files.h"
#include "murv_pattern_files_support.h"

namespace {

using namespace murv;

struct Structure {
  Crystal_Cell cell;
  Space_Group group;
  Atom_Site_List atoms;
};

Structure p21c() {
  Structure s;
  set_crystal_cell({5.4321f, 7.1234f, 9.876f}, {90, 104.5f, 90}, s.cell, "A", Vec3f{0.0003f, 0.0004f, 0.001f},
                   Vec3f{0, 0.02f, 0});
  Set_SpaceGroup("P 1 21/c 1", s.group);
  Alloc_Atom_List(2, s.atoms);
  s.atoms.atom(1).label = "C1";
  s.atoms.atom(1).x = {0.1f, 0.2f, 0.3f};
  s.atoms.atom(1).occ = 1;
  s.atoms.atom(2).label = "Fe1_long_9";
  s.atoms.atom(2).x = {0, 0.5f, 0};
  s.atoms.atom(2).occ = 0.5f;
  return s;
}

TEST(ShelxWriter, LeastSquaresFileLayout) {
  Structure s = p21c();
  pattern_test::TempDir dir;
  const std::string path = dir.path("p21c.ins");
  Init_Err_StrFile();
  ASSERT_TRUE(Shx_Put_Ins_Template(path, 2, "A test  ", 0.71073f, 4, s.cell, s.group, s.atoms).ok());
  EXPECT_FALSE(err_strfile.failed);
  const std::string expected =
      "TITL A test\n"
      "CELL  0.71073  5.4321  7.1234  9.8760  90.000 104.500  90.000\n"
      "ZERR   4       0.0003  0.0004  0.0010  0.000  0.020  0.000\n"
      "LATT  1\n"
      "SYMM " + fio::line("(a40)", u_case(s.group.op_symbols[1].view())) + "\n"
      "SFAC \nUNIT \nL.S. 10\nFVAR 1.0\nWGHT 0.2\nFMAP 2\n"
      "C1    0    0.10000    0.20000    0.30000   11.00000\n"
      "Fe1_  0    0.00000    0.50000    0.00000   10.50000\n"
      "HKLF 4\nEND \n";
  EXPECT_EQ(pattern_test::slurp(path), expected);
}

TEST(ShelxWriter, LatticeCodesAndJobs) {
  struct Case {
    const char* group;
    int32_t job;
    const char* latt;
    int symm_lines;
    const char* job_line;  // "" when none
  } cases[] = {
      {"P 21 21 21", 0, "LATT -1", 3, "PATT "},
      {"C 1 2/c 1", 1, "LATT  7", 1, "TREF "},
      {"F -4 3 m", 3, "LATT -4", 23, ""},
      {"A m m 2", 2, "LATT -5", 3, "L.S. 10"},
  };
  pattern_test::TempDir dir;
  for (const Case& c : cases) {
    Structure s = p21c();
    Set_SpaceGroup(c.group, s.group);
    Free_Atom_List(s.atoms);
    s.atoms.natoms = 0;
    const std::string path = dir.path("g.ins");
    ASSERT_TRUE(Shx_Put_Ins_Template(path, c.job, "t", 1.5406f, 2, s.cell, s.group, s.atoms).ok()) << c.group;
    std::istringstream in(pattern_test::slurp(path));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[3], c.latt) << c.group;
    int symm = 0;
    for (const auto& l : lines) symm += l.rfind("SYMM ", 0) == 0;
    EXPECT_EQ(symm, c.symm_lines) << c.group;
    const std::string after_unit = lines[4 + static_cast<std::size_t>(symm) + 2];
    EXPECT_EQ(after_unit, *c.job_line ? c.job_line : "HKLF 4") << c.group;
  }
}

TEST(ShelxWriter, GroupWithInversionOffTheOriginIsRefused) {
  Structure s = p21c();
  Set_SpaceGroup("P 4/n:1", s.group);
  ASSERT_EQ(s.group.centre_code, 0);
  pattern_test::TempDir dir;
  const std::string path = dir.file("old.ins", "kept\n");
  Init_Err_StrFile();
  fio::Status st = Shx_Put_Ins_Template(path, 2, "t", 0.71f, 2, s.cell, s.group, s.atoms);
  EXPECT_FALSE(st.ok());
  EXPECT_TRUE(err_strfile.failed);
  EXPECT_EQ(pattern_test::slurp(path), "kept\n");  // no half-written file, no error line inside it
  EXPECT_FALSE(Shx_Put_Ins_Template(dir.path("no/such/dir/x.ins"), 2, "t", 0.71f, 2, p21c().cell, p21c().group,
                                    p21c().atoms)
                   .ok());
}

TEST(ShelxWriter, WrittenFileReadsBack) {
  for (const char* g : {"P 1 21/c 1", "C 1 2/c 1", "F -4 3 m", "P 21 21 21", "R -3 m"}) {
    Structure s = p21c();
    Set_SpaceGroup(g, s.group);
    pattern_test::TempDir dir;
    const std::string path = dir.path("rt.ins");
    ASSERT_TRUE(Shx_Put_Ins_Template(path, 2, "round trip", 0.71073f, 4, s.cell, s.group, s.atoms).ok()) << g;
    File_Lines f;
    Init_Err_StrFile();
    Load_File_Lines(path, f);
    Structure r;
    Shx_Get_Structure(Const_Text_List(f.line.flat()), f.nlines, r.cell, r.group, r.atoms);
    ASSERT_FALSE(err_strfile.failed) << g << err_strfile.text();
    EXPECT_EQ(r.group.multiplicity, s.group.multiplicity) << g;
    EXPECT_EQ(r.group.centre_code, s.group.centre_code) << g;
    EXPECT_NEAR(r.cell.cell_ang[1], 104.5f, 1e-4) << g;
    ASSERT_EQ(r.atoms.natoms, 2) << g;
    EXPECT_EQ(r.atoms.atom(2).label.trimmed(), "Fe1_");
    EXPECT_EQ(r.atoms.atom(2).x, (Vec3f{0, 0.5f, 0}));
    EXPECT_FLOAT_EQ(r.atoms.atom(2).occ, 0.5f);
  }
}

}  // namespace
