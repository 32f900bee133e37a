// The SHELX .ins writer: the layout of its lines, the lattice code of each kind of group,
// the job lines, a group it cannot express (reported, nothing written), and a file written and
// read back by the SHELX reader to the same cell, group and atoms; files committed as written
// and read by cctbx to the structure they were written from.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_structure_files.h"
#include "murv_pattern_files_support.h"
#include "test_support.h"

namespace {

using namespace murv;

// Holds what the writer takes as input and also what the reader returns, so that the two can be
// compared field by field.
struct Structure {
  Crystal_Cell cell;
  Space_Group group;
  Atom_Site_List atoms;
};

// The second atom has a label longer than the four characters a SHELX name may have, and it sits
// on an inversion centre with half occupancy. The standard deviations are set because they appear
// on the ZERR line.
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
  // Job 2 selects the least-squares lines. The title is passed with trailing blanks, which must
  // not reach the TITL line.
  ASSERT_TRUE(Shx_Put_Ins_Template(path, 2, "A test  ", 0.71073f, 4, s.cell, s.group, s.atoms).ok());
  EXPECT_FALSE(err_strfile.failed);
  // The positive LATT number stands for the inversion, so of the four operators only one needs a
  // SYMM line: the identity is implied as well. Occupancies are written with 10 added to hold them
  // fixed, 0.5 as 10.50000. SFAC and UNIT stay blank, and the species column is 0.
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
  // The digit of LATT gives the centring and a minus sign says there is no inversion at the
  // origin. SYMM lines leave out the identity and whatever LATT implies: F -4 3 m has 96
  // operators, 96 / 4 - 1 = 23 lines, and C 1 2/c 1 has 8, 8 / 2 / 2 - 1 = 1 line.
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
    // With no atoms, HKLF directly follows the job lines. That is why HKLF 4 is the line expected
    // after UNIT when the job writes nothing.
    Free_Atom_List(s.atoms);
    s.atoms.natoms = 0;
    const std::string path = dir.path("g.ins");
    ASSERT_TRUE(Shx_Put_Ins_Template(path, c.job, "t", 1.5406f, 2, s.cell, s.group, s.atoms).ok()) << c.group;
    std::istringstream in(pattern_test::slurp(path));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_GT(lines.size(), 4u);
    // TITL, CELL and ZERR take indices 0 to 2, so the lattice line is at 3.
    EXPECT_EQ(lines[3], c.latt) << c.group;
    int symm = 0;
    for (const auto& l : lines) symm += l.rfind("SYMM ", 0) == 0;
    EXPECT_EQ(symm, c.symm_lines) << c.group;
    // SFAC and UNIT follow the SYMM lines, so the first job line is at 4 + symm + 2; for P 21 21
    // 21 with three SYMM lines that is index 9.
    const std::string after_unit = lines[4 + static_cast<std::size_t>(symm) + 2];
    EXPECT_EQ(after_unit, *c.job_line ? c.job_line : "HKLF 4") << c.group;
  }
}

TEST(ShelxWriter, GroupWithInversionOffTheOriginIsRefused) {
  Structure s = p21c();
  Set_SpaceGroup("P 4/n:1", s.group);
  // Precondition of the test: this setting has its inversion away from the origin. A positive LATT
  // number can only state an inversion at the origin.
  ASSERT_EQ(s.group.centre_code, 0);
  pattern_test::TempDir dir;
  // The target exists beforehand, so the test can tell a refusal that leaves it alone from one
  // that truncates it.
  const std::string path = dir.file("old.ins", "kept\n");
  Init_Err_StrFile();
  fio::Status st = Shx_Put_Ins_Template(path, 2, "t", 0.71f, 2, s.cell, s.group, s.atoms);
  EXPECT_FALSE(st.ok());
  EXPECT_TRUE(err_strfile.failed);
  EXPECT_EQ(pattern_test::slurp(path), "kept\n");  // no half-written file, no error line inside it
  // A path whose directory does not exist must come back as a failed status too.
  EXPECT_FALSE(Shx_Put_Ins_Template(dir.path("no/such/dir/x.ins"), 2, "t", 0.71f, 2, p21c().cell, p21c().group,
                                    p21c().atoms)
                   .ok());
}

TEST(ShelxWriter, WrittenFileReadsBack) {
  // All groups share the monoclinic cell of p21c(), even the cubic one. The round trip therefore
  // also needs the writer and reader to pass 104.5 degrees through without fitting the cell to the
  // group.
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
    // The written atom lines carry species number 0 and SFAC is blank. The reader has to accept
    // that, although it reports a number beyond the SFAC list as an error.
    Shx_Get_Structure(Const_Text_List(f.line.flat()), f.nlines, r.cell, r.group, r.atoms);
    ASSERT_FALSE(err_strfile.failed) << g << err_strfile.text();
    EXPECT_EQ(r.group.multiplicity, s.group.multiplicity) << g;
    EXPECT_EQ(r.group.centre_code, s.group.centre_code) << g;
    EXPECT_NEAR(r.cell.cell_ang[1], 104.5f, 1e-4) << g;
    ASSERT_EQ(r.atoms.natoms, 2) << g;
    // The label does not survive in full: Fe1_long_9 was cut to four characters on writing.
    EXPECT_EQ(r.atoms.atom(2).label.trimmed(), "Fe1_");
    EXPECT_EQ(r.atoms.atom(2).x, (Vec3f{0, 0.5f, 0}));
    EXPECT_FLOAT_EQ(r.atoms.atom(2).occ, 0.5f);
  }
}

// Three structures written as committed data files (shelx_written_*.ins); the references beside
// them are cctbx's reading of those files (tools/gen_shelx_fixtures.py): its cell, every
// operator of its group and its atom records.
struct Written_Case {
  const char* name;
  const char* group;
  std::array<float, 6> cell;
  std::vector<std::pair<const char*, std::array<float, 4>>> atoms;  // label, x y z occ
};

Structure written_structure(const Written_Case& c) {
  Structure s;
  // These deviations are shared by all cases and end up on the ZERR line, so they too are part of
  // the committed text.
  set_crystal_cell({c.cell[0], c.cell[1], c.cell[2]}, {c.cell[3], c.cell[4], c.cell[5]}, s.cell, "A",
                   Vec3f{0.0005f, 0.0006f, 0.0007f}, Vec3f{0, 0.03f, 0});
  Set_SpaceGroup(c.group, s.group);
  Alloc_Atom_List(static_cast<int32_t>(c.atoms.size()), s.atoms);
  for (std::size_t i = 0; i < c.atoms.size(); ++i) {
    Atom_Site& a = s.atoms.atom(static_cast<int32_t>(i + 1));
    a.label = c.atoms[i].first;
    a.x = {c.atoms[i].second[0], c.atoms[i].second[1], c.atoms[i].second[2]};
    a.occ = c.atoms[i].second[3];
  }
  return s;
}

// Rotations must agree exactly, translations only up to whole cells: 0.75 against -0.25 differs by
// 1, which rounding removes. The index 3 * i + j - 4 maps the 1-based pair (1,1) to 0 and (3,3) to
// 8 in row order.
bool same_operator(const Sym_Op& op, const std::array<int, 9>& r, const std::array<double, 3>& t) {
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j)
      if (op.rotation(i, j) != r[static_cast<std::size_t>(3 * i + j - 4)]) return false;
    const double d = double(op.translation[static_cast<std::size_t>(i - 1)]) - t[static_cast<std::size_t>(i - 1)];
    if (std::abs(d - std::round(d)) > 1e-5) return false;
  }
  return true;
}

TEST(ShelxWriter, CommittedFilesReadByCctbxToTheirStructure) {
  const std::vector<Written_Case> cases = {
      {"shelx_written_p21c", "P 1 21/c 1", {5.4321f, 7.1234f, 9.876f, 90, 104.5f, 90},
       {{"C1", {0.1f, 0.2f, 0.3f, 1}}, {"Fe1_long", {0, 0.5f, 0, 0.5f}}}},
      {"shelx_written_p212121", "P 21 21 21", {6.1f, 7.2f, 8.3f, 90, 90, 90},
       {{"N1", {0.11f, 0.22f, 0.33f, 1}}, {"O12", {0.7f, 0.05f, 0.9f, 0.75f}}}},
      {"shelx_written_i42d", "I -4 2 d", {5.34f, 5.34f, 10.42f, 90, 90, 90},
       {{"Cu1", {0, 0, 0, 0.25f}}, {"S1", {0.257f, 0.25f, 0.125f, 0.5f}}}},
  };
  pattern_test::TempDir dir;
  for (const Written_Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Structure s = written_structure(c);
    const std::string path = dir.path(std::string(c.name) + ".ins");
    ASSERT_TRUE(Shx_Put_Ins_Template(path, 2, c.group, 0.71073f, 4, s.cell, s.group, s.atoms).ok());
    EXPECT_EQ(pattern_test::slurp(path), murv_test::read_test_data(std::string(c.name) + ".ins"));

    // "cell a b c al be ga", "ops n" and n lines "op r11 .. r33 t1 t2 t3", "atom label x y z occ".
    std::istringstream ref(murv_test::read_test_data(std::string(c.name) + ".ref"));
    std::string tag;
    std::array<double, 6> cell{};
    int nops = 0;
    ref >> tag >> cell[0] >> cell[1] >> cell[2] >> cell[3] >> cell[4] >> cell[5] >> tag >> nops;
    for (std::size_t k = 0; k < 3; ++k) {
      // The tolerances are half a unit of the last digit written: lengths have four decimals and
      // angles three.
      EXPECT_NEAR(s.cell.cell_len[k], cell[k], 5e-5);
      EXPECT_NEAR(s.cell.cell_ang[k], cell[k + 3], 5e-4);
    }
    // Equal counts let the search below run in one direction: if each distinct reference operator
    // is found among ours, none of ours is left over.
    ASSERT_EQ(s.group.multiplicity, nops);
    for (int i = 0; i < nops; ++i) {
      std::array<int, 9> r{};
      std::array<double, 3> t{};
      ref >> tag;
      for (int& v : r) ref >> v;
      for (double& v : t) ref >> v;
      // The search ends after multiplicity entries, so any storage behind them is not taken for
      // operators.
      const auto* end = s.group.ops.begin() + s.group.multiplicity;
      EXPECT_NE(std::find_if(s.group.ops.begin(), end, [&](const Sym_Op& op) { return same_operator(op, r, t); }),
                end)
          << "operator " << i + 1 << " of cctbx's group is not in ours";
    }
    for (int32_t i = 1; i <= s.atoms.natoms; ++i) {
      const Atom_Site& a = s.atoms.atom(i);
      std::string label;
      std::array<double, 4> v{};
      ASSERT_TRUE(ref >> tag >> label >> v[0] >> v[1] >> v[2] >> v[3]) << "atom " << i;
      // The reference has the name in upper case, so Fe1_long is compared as FE1_.
      EXPECT_EQ(label, u_case(fio::trim(a.label.view().substr(0, 4))));
      for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(a.x[k], v[k], 1e-5);
      EXPECT_NEAR(a.occ, v[3], 1e-5);
    }
    EXPECT_FALSE(ref >> tag) << "cctbx read more atoms than were written";
  }
}

}  // namespace
