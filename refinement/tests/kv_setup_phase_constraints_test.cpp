// The close of a phase's profile blocks and what follows the pattern loop: the Laue-class line
// of every listed pattern, the cell and the local frames of multipolar atoms once per phase,
// the copies of the cell matrices, the local axes from four atom names against numpy
// (tools/gen_setup_frame_fixtures.py), the propagation vectors with the k = -k marks by lattice,
// and the listing of distance, angle and moment restraints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "kv_setup_phase_support.h"
#include "murvlib/murv_crystal_metrics.h"
#include "refinement/setup/kv_profile_setup.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_setup.h"

namespace kv_test {
namespace {

using kv::ph;
using kv::php;

// The base SetUp runs first and the base TearDown last, so both resets happen while the
// surroundings built by PhaseSetupTest exist. Resetting on both sides keeps profile-setup state
// from passing between these tests and others in the same program.
class PhaseConstraintsTest : public PhaseSetupTest {
 protected:
  void SetUp() override {
    PhaseSetupTest::SetUp();
    kv::reset_profile_setup_services();
  }
  void TearDown() override {
    kv::reset_profile_setup_services();
    PhaseSetupTest::TearDown();
  }
  // Counts lines that begin with the prefix: rfind with position 0 can match only at the start, so
  // the same words further along a line are not counted.
  static int32_t count(const std::vector<std::string>& l, const std::string& prefix) {
    return int32_t(std::count_if(l.begin(), l.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
  }
};

// One expected result of the fixture file. The text in line goes to Local_Axes_From_Atoms as it
// stands. With unit set the identity is expected and R and det are not looked at; otherwise R
// holds nine numbers row by row.
struct FrameCase {
  std::string name, line;
  bool unit = false;
  std::array<float, 9> R{};  // rows
  float det = 0;
};

TEST_F(PhaseConstraintsTest, LocalAxesFromAtomNamesAgreeWithNumpy) {
  std::ifstream in(murv_test::data_path("setup_local_frames.txt"));
  std::string line;
  fio::Mat3f M;
  std::vector<FrameCase> cases;
  int32_t nat = 0;
  // The first word of a line says how to read the rest. A "case" line opens a record and the
  // "line", "R" and "det" lines fill the latest one, so "case" has to come before them.
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "M") {
      for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) s >> M(i, j);
    } else if (key == "atom") {
      std::string label;
      float x = 0, y = 0, z = 0;
      s >> label >> x >> y >> z;
      // Atoms are numbered from 1 in file order, and the final value of nat becomes the phase's
      // atom count below.
      atom(++nat, label, "O", x, y, z);
    } else if (key == "case") {
      cases.emplace_back();
      s >> cases.back().name;
    } else if (key == "line") {
      // Five characters are dropped, the word "line" and one blank. The rest keeps its own
      // spacing, because the warning checked further down quotes the input line in full.
      cases.back().line = line.substr(5);
    } else if (key == "R") {
      // The first entry is read as text since it is either the word "unit" or the first of nine
      // numbers. In the second case it is converted and the other eight follow.
      std::string first;
      s >> first;
      if (first == "unit") {
        cases.back().unit = true;
      } else {
        cases.back().R[0] = std::stof(first);
        for (int32_t k = 1; k < 9; ++k) s >> cases.back().R[std::size_t(k)];
      }
    } else if (key == "det") {
      s >> cases.back().det;
    }
  }
  // An assertion that ends the test: if the file could not be opened or were cut short, the loop
  // below would run over too few cases and pass without checking much.
  ASSERT_EQ(cases.size(), 13u);
  // Local_Axes_From_Atoms gets only a phase number and the text, so atoms, atom count and cell
  // matrix must be in the phase before the loop.
  ph(1).Nat = nat;
  ph(1).Phase_Cell.Cr_Orth_cel = M;
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    fio::Mat3f R;
    R(2, 1) = 9.0f;  // anything left from before is replaced
    kv::Local_Axes_From_Atoms(0, 1, c.line, R);
    if (c.unit) {
      EXPECT_EQ(R, fio::Mat3f::identity());
      continue;
    }
    // The one-based pair (i, j) maps to the zero-based row-wise array: R(2, 3) is compared with
    // element 3 * 1 + 2 = 5.
    for (int32_t i = 1; i <= 3; ++i)
      for (int32_t j = 1; j <= 3; ++j) EXPECT_NEAR(R(i, j), c.R[std::size_t(3 * (i - 1) + j - 1)], 2e-6f) << i << j;
    const fio::Vec3<float> e1 = R.column(1), e2 = R.column(2), e3 = R.column(3);
    // The triple product of the columns is the determinant, so its sign tells a right-handed frame
    // from a left-handed one.
    EXPECT_NEAR(dot(cross(e1, e2), e3), c.det, 1e-5f);
  }
  // Each unusable line gave the warning and its text; the usable ones none.
  const std::vector<std::string> l = listing();
  EXPECT_EQ(count(l, "  => WARNING! The given atom information cannot be used for calculating the rotation matrix"), 8);
  // The two lines differ in one name, O9 against O2. The first must fall back to the unit matrix
  // and the second must not, which ties the refusal to that name.
  EXPECT_TRUE(
      contains(l, "     The input line is:1 2 O1 O9 O1 O3 -> The rotation matrix is fixed to be the unit matrix"));
  EXPECT_FALSE(
      contains(l, "     The input line is:1 2 O1 O2 O1 O3 -> The rotation matrix is fixed to be the unit matrix"));
}

// Orthonormal_Frame works in place: a and b are replaced by unit vectors and e3 receives the
// third. A zero vector cannot be normalised, and (2, 0, 0) with (-4, 0, 0) spans no plane, so both
// set fail to 1.
TEST_F(PhaseConstraintsTest, OrthonormalFrameFailures) {
  std::array<float, 3> a{0, 0, 0}, b{1, 0, 0}, e3{7, 7, 7};
  int32_t fail = 0;
  kv::Orthonormal_Frame(a, b, e3, fail);
  EXPECT_EQ(fail, 1);
  a = {2, 0, 0}, b = {-4, 0, 0};
  kv::Orthonormal_Frame(a, b, e3, fail);
  EXPECT_EQ(fail, 1);
  // Traced by hand: a becomes (0, 1, 0); b = (1, 1, 0) loses its part along a and leaves (1, 0,
  // 0); e3 is a x b = (0, 0, -1).
  a = {0, 3, 0}, b = {1, 1, 0};
  kv::Orthonormal_Frame(a, b, e3, fail);
  // The variable still holds 1 from the call before, so this also shows that a good call writes 0.
  EXPECT_EQ(fail, 0);
  EXPECT_EQ(a, (std::array<float, 3>{0, 1, 0}));
  EXPECT_EQ(b, (std::array<float, 3>{1, 0, 0}));
  EXPECT_EQ(e3, (std::array<float, 3>{0, 0, -1}));
}

// Blocks are written for three patterns while the phase is made to contribute to 2 and 3. The
// counts then tell the kinds of output apart: two Laue lines, one per contributing pattern, but
// one metric block and one matrix for each of two atoms.
TEST_F(PhaseConstraintsTest, CellAndFramesOncePerPhaseLaueLinePerPattern) {
  restart();
  start(3);
  group_phase(1, "P m m m");
  const float a = 4.0f, b = 5.0f, c = 6.0f;
  for (int32_t p = 2; p <= 3; ++p) {
    contributes(1, p);
    // Elements 1 to 3 of the pattern's cell are the lengths and 4 to 6 the angles. They repeat the
    // values given to the phase cell below.
    for (int32_t i = 1; i <= 3; ++i) php(1, p).Cell_Patt(i) = std::array<float, 3>{a, b, c}[std::size_t(i - 1)];
    for (int32_t i = 4; i <= 6; ++i) php(1, p).Cell_Patt(i) = 90.0f;
  }
  murv::set_crystal_cell({a, b, c}, {90, 90, 90}, ph(1).Phase_Cell);
  // A multipolar atom with an angle and axis, one with atom names, and an MPOL atom.
  ph(1).Nat = 4;
  atom(1, "Cu1", "MULT", 0, 0, 0);
  atom(2, "O1", "DIPO", 0.5, 0, 0);
  atom(3, "O2", "MPOL", 0, 0.5, 0);
  atom(4, "O3", "O", 0, 0, 0.5);
  kv::Model& m = kv::model();
  m.Local_Frame_Count = 2;
  // Spc counts frame records from 1 while Local_Frames is indexed from 0: Cu1 uses Local_Frames[0]
  // and O1 uses Local_Frames[1]. The zero of O2 refers to no record, and no matrix is expected for
  // it.
  kv::atom(1).Spc = 1, kv::atom(2).Spc = 2, kv::atom(3).Spc = 0;
  m.Local_Frames[0].Angle = 30.0f;
  m.Local_Frames[0].Axis(1) = 0, m.Local_Frames[0].Axis(2) = 0, m.Local_Frames[0].Axis(3) = 1;
  // From_Atoms makes the record use its text instead of an angle and axis. The text has the form
  // used in the numpy cases: two axis numbers, then two pairs of atom names.
  m.Local_Frames[1].From_Atoms = true;
  m.Local_Frames[1].Frame_Text = "1 2 Cu1 O1 Cu1 O2";
  for (int32_t p = 1; p <= 3; ++p) kv::write_profile_block(1, p);
  const std::vector<std::string> l = listing();
  EXPECT_EQ(count(l, " => Cell constraints according to Laue symmetry: mmm  "), 2);
  EXPECT_EQ(count(l, "        Metric information:"), 1);
  EXPECT_EQ(count(l, " => Rotation matrix to local cartesian axis for atom: "), 2);
  EXPECT_TRUE(contains(l, " => Rotation matrix to local cartesian axis for atom: Cu1     MULT"));
  EXPECT_FALSE(contains(l, " => Rotation matrix to local cartesian axis for atom: O2      MPOL"));
  // The rotation by minus the record's angle, printed column by column.
  const fio::Mat3f want = murv::rot_matrix({0, 0, 1}, -30.0f, &ph(1).Phase_Cell);
  const auto& stored = m.Local_Frames[0].Frame_Matrix;
  for (int32_t i = 1; i <= 3; ++i)
    for (int32_t j = 1; j <= 3; ++j) EXPECT_FLOAT_EQ(stored(i, j), want(i, j));
  // rows[0] is the heading and the next three lines are the matrix. With -30 degrees about z, the
  // first of them holds cos 30 = 0.8660, -0.5000 and 0.0000, which is column 1 and not row 1.
  const std::vector<std::string> rows = section(l, " => Rotation matrix to local cartesian axis for atom: Cu1", " => ");
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[1], fio::line("(3f12.4)", want(1, 1), want(2, 1), want(3, 1)));
  EXPECT_NEAR(want(2, 1), -0.5f, 1e-6f);  // the first printed column is the image of x
  // The frame from atoms: x along Cu1->O1 (a), y towards O2 (b).
  const auto& f2 = m.Local_Frames[1].Frame_Matrix;
  EXPECT_NEAR(f2(1, 1), 1.0f, 1e-6f);
  EXPECT_NEAR(f2(2, 2), 1.0f, 1e-6f);
  EXPECT_NEAR(f2(3, 3), 1.0f, 1e-6f);
  // The three matrices of the cell.
  const kv::Setup_State& u = kv::setup();
  const murv::Crystal_Cell& cl = ph(1).Phase_Cell;
  // Each copy holds nine elements per phase, the second index being the phase. In Orth_Cr_Rows
  // element 4 is (2, 1), so it runs along rows. Element 9 of Cr_Orth_Copy is (3, 3), here c = 6,
  // and Cart_To_Frac(1)[0] is 1/a = 1/4.
  EXPECT_FLOAT_EQ(u.Cr_Orth_Copy(1, 1), cl.Cr_Orth_cel(1, 1));
  EXPECT_FLOAT_EQ(u.Orth_Cr_Copy(5, 1), cl.Orth_Cr_cel(2, 2));
  EXPECT_FLOAT_EQ(u.Orth_Cr_Rows(4, 1), cl.Orth_Cr_cel(2, 1));
  EXPECT_FLOAT_EQ(u.Cr_Orth_Copy(9, 1), 6.0f);
  EXPECT_FLOAT_EQ(kv::Cart_To_Frac(1)[0], 0.25f);
}

TEST_F(PhaseConstraintsTest, PropagationVectorsAugmentedWithMinusK) {
  // Vectors 4 to 6 are the opposites of 1 to 3 in the same order, so vector i + 3 is the partner
  // of vector i.
  const float k[6][3] = {{0.1f, 0, 0}, {0, 0, 0.5f}, {0.5f, 0.5f, 0}, {-0.1f, 0, 0}, {0, 0, -0.5f}, {-0.5f, -0.5f, 0}};
  // Whether (0, 0, 1/2) and (1/2, 1/2, 0) are equivalent to their opposites, by lattice: 2k,
  // (0, 0, 1) or (1, 1, 0), must be a reciprocal-lattice vector.
  struct Lattice {
    std::string letter;
    bool c_half, equivalent;
  };
  const std::vector<Lattice> lattices = {{"P", true, true},  {"A", false, false}, {"B", false, false},
                                         {"C", true, true},  {"I", false, true},  {"R", false, true},
                                         {"F", false, false}};
  for (const auto& [letter, c_half, equivalent] : lattices) {
    SCOPED_TRACE(letter);
    restart();
    start(1);
    group_phase(1, "P 1");
    // The group stays P 1 and just the letter is replaced, so the centring is the one thing that
    // differs between the rounds.
    ph(1).Phase_SpaceGroup.lattice_letter = letter;
    // Nvk counts both halves, here 3 + 3, and "Y" says that the second half was added as
    // opposites.
    ph(1).Nvk = 6;
    ph(1).Minus_K_Added = "Y";
    for (int32_t i = 1; i <= 6; ++i)
      for (int32_t j = 1; j <= 3; ++j) {
        kv::params().Kvec_Values(1, i, j) = k[i - 1][j - 1];
        kv::params().Kvec_Codes(1, i, j) = i == 1 && j == 1 ? 11.0f : 0.0f;
      }
    kv::write_phase_constraints(1);
    const std::vector<std::string> l = listing();
    const std::string not_used = " -> Not used (eq. to a previous k-vector)";
    const std::vector<std::string> want_head = {
        "", " => The list of [K] vectors has been augmented with [-K]", "", "",
        " => Number of propagation vectors [K]+[-K] =   6 -> The effective number may be lower if some Ks are "
        "equivalent to -K"};
    EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + 5), want_head);
    // From here each vector takes two lines, values and codes, so vector n is at l[5 + 2 * (n -
    // 1)]: vector 4 at l[11], 5 at l[13] and 6 at l[15].
    EXPECT_EQ(l[5], " => Vector [K]:   1  0.1000  0.0000  0.0000");
    EXPECT_EQ(l[6], "          Code:   1   11.00    0.00    0.00");
    EXPECT_EQ(l[7], " => Vector [K]:   2  0.0000  0.0000  0.5000");  // among the first half: used
    EXPECT_EQ(l[11], " => Vector [K]:   4 -0.1000  0.0000  0.0000");
    EXPECT_EQ(l[13], " => Vector [K]:   5  0.0000  0.0000 -0.5000" + (c_half ? not_used : std::string()));
    EXPECT_EQ(l[15], " => Vector [K]:   6 -0.5000 -0.5000  0.0000" + (equivalent ? not_used : std::string()));
    const kv::Setup_State& u = kv::setup();
    // Twice (0.1, 0, 0) is no reciprocal-lattice vector, so this mark stays 0 for each letter. The
    // marks go to both partners, 3 and 6 alike, whereas the listing adds its remark to the second
    // one alone.
    EXPECT_EQ(u.K_Equiv_Minus_K(1, 1), 0);
    EXPECT_EQ(u.K_Equiv_Minus_K(1, 2), c_half ? 1 : 0);
    EXPECT_EQ(u.K_Equiv_Minus_K(1, 3), equivalent ? 1 : 0);
    EXPECT_EQ(u.K_Equiv_Minus_K(1, 6), equivalent ? 1 : 0);
  }
  // Given as positive: the plain count; none: nothing.
  restart();
  start(1);
  group_phase(1, "P 1");
  ph(1).Nvk = 1;
  ph(1).Minus_K_Added = "N";
  kv::write_phase_constraints(1);
  EXPECT_EQ(listing(), (std::vector<std::string>{"", " => Number of propagation vectors [K] =   1",
                                                 " => Vector [K]:   1  0.0000  0.0000  0.0000",
                                                 "          Code:   1    0.00    0.00    0.00"}));
  restart();
  start(1);
  group_phase(1, "P 1");
  kv::write_phase_constraints(1);
  // With no vectors nothing is written, not even the blank line that comes before a count.
  EXPECT_TRUE(listing().empty());
  // More vectors than the per-cycle listing keeps: refused before any cycle.
  restart();
  start(1);
  group_phase(1, "P 1");
  ph(1).Nvk = 25;
  ph(1).Minus_K_Added = "N";
  // 25 is one above the limit. The message reaches the listing before the stop is thrown, and it
  // is the only line there.
  EXPECT_THROW(kv::write_phase_constraints(1), fio::ProgramStop);
  EXPECT_EQ(listing(), std::vector<std::string>{" => Too many propagation vectors in phase 1: 25 (at most 24)"});
}

// A negative operation adds the inversion. The expected numbers follow from the code: 1 prints as
// 1 and -1 as 1 + 24 = 25, while 30 prints as 30 - 24 = 6 and -30 as 6 + 12 = 18.
TEST_F(PhaseConstraintsTest, OperatorLinesOfRestraints) {
  struct Case {
    int32_t op;
    std::string text;
  };
  const std::vector<Case> cases = {
      {1, "     ( 1)     ( x, y, z) + {  0.0000  0.5000 -0.2500}"},
      {-1, "     (25)     (-x,-y,-z) + {  0.0000  0.5000 -0.2500}"},
      {30, "     ( 6) ( x-y, x  , z) + {  0.0000  0.5000 -0.2500}"},
      {-30, "     (18) (-x+y,-x  ,-z) + {  0.0000  0.5000 -0.2500}"},
  };
  for (const Case& c : cases) EXPECT_EQ(kv::restraint_operator_line(c.op, {0.0f, 0.5f, -0.25f}), c.text) << c.op;
}

TEST_F(PhaseConstraintsTest, RestraintListings) {
  kv::Phase_Controls& f = ph(1);
  f.Dis = 1, f.Ang = 1, f.Mom = 1;
  kv::DistanceRestraint& d = f.Dist_Restraints(1);
  d.Dist_Atoms(1) = "Fe1", d.Dist_Atoms(2) = "O2", d.Dist_Int = -30, d.Dist_Value = 2.05f, d.Dist_Sigma = 0.01f;
  kv::AngleRestraint& a = f.Angle_Restraints(1);
  a.Angle_Atoms(1) = "O1", a.Angle_Atoms(2) = "Fe1", a.Angle_Atoms(3) = "O2";
  // Angle_Int(1) acts on the second atom and Angle_Int(2) on the third; 26 prints as ( 2).
  // Angle_Trans takes the component first and the operation second, so the 1.0 appears as x of the
  // second operation line.
  a.Angle_Int(1) = 2, a.Angle_Int(2) = 26, a.Angle_Trans(1, 2) = 1.0f;
  a.Angle_Value = 109.5f, a.Angle_Sigma = 0.5f;
  f.Moment_Restraints(1).Mom_Restr_Atom = "Fe", f.Moment_Restraints(1).Mom_Restr_Value = 4.5f,
  f.Moment_Restraints(1).Mom_Restr_Sigma = 0.1f;
  kv::write_soft_restraints(1);
  const std::vector<std::string> want7 = {
      "",
      " => Constraints on distances for phase  1",
      "",
      "    Distance between Fe1  and O2   is   2.05000 with standard error:   0.01000",
      " -> The following operation will be applied to the second atom:",
      "    ITnum  Rotation part       Associated Translation",
      "     (18) (-x+y,-x  ,-z) + {  0.0000  0.0000  0.0000}",
      "",
      " => Constraints on angles for phase  1",
      "",
      "    Angle between atoms O1  , Fe1  and O2   is 109.50000 with standard error:   0.50000",
      " -> The following operation will be applied to the second and third atoms:",
      "    ITnum  Rotation part       Associated Translation",
      "     ( 2)     (-x,-y, z) + {  0.0000  0.0000  0.0000}",
      "     ( 2) (  -y, x-y, z) + {  1.0000  0.0000  0.0000}",
      "",
      " => Constraints on magnetic moments for phase  1",
      "",
      "    Moment of Fe is    4.500 with standard error:  0.10000",
      ""};
  EXPECT_EQ(listing(), want7);
  // The summary keeps headings and values but replaces the operation lines by a pointer to the
  // listing. Moments have no operation, so their line is the same in both.
  const std::vector<std::string> want8 = {
      " => Constraints on distances for phase  1",
      "    Distance between Fe1  and O2   is   2.05000 with standard error:   0.01000",
      "    (See output file *.OUT for symmetry details)",
      " => Constraints on angles for phase  1",
      "    Angle between atoms O1  , Fe1  and O2   is 109.50000 with standard error:   0.50000",
      "    (See output file *.OUT for symmetry details)",
      " => Constraints on magnetic moments for phase  1",
      "    Moment of Fe is    4.500 with standard error:  0.10000",
      ""};
  EXPECT_EQ(summary(), want8);
  // Distances alone: only their blocks.
  restart();
  start(1);
  ph(1).Dis = 1;
  ph(1).Dist_Restraints(1).Dist_Int = 1;
  kv::write_soft_restraints(1);
  const std::vector<std::string> l = listing();
  // Seven is the length of the distance block alone, ending with its operation line. The blank
  // after it in the full listing belongs to the next block.
  EXPECT_EQ(l.size(), 7u);
  EXPECT_FALSE(contains(l, " => Constraints on angles for phase  1"));
}

}  // namespace
}  // namespace kv_test
