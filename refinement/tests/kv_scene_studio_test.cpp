// The scene file of a phase: helpers, display keywords and colours, the four modes, the
// magnetic block in each moment description, file choice per phase, and golden files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "refinement/exports/kv_scene_files.h"
#include "refinement/tests/kv_scene_support.h"
#include "runtime/fstr.h"

namespace {

using kv_test::add_atom;
using kv_test::Scene_Atom;
using kv_test::ScenePhase;
using kv_test::scene_records;
using kv_test::set_phase;
using kv_test::set_vectors;
using kv_test::split_lines;
using murv::Vec3f;

// Three lengths and three angles. In Ortho the components along the axes equal the Cartesian ones,
// so expected moments can be written down directly; the 120 degrees of Hexa make the two differ.
constexpr std::array<float, 6> Ortho{8.48f, 5.39f, 6.95f, 90.0f, 90.0f, 90.0f};
constexpr std::array<float, 6> Hexa{5.1f, 5.1f, 13.2f, 90.0f, 90.0f, 120.0f};

// Scenes are mostly written to a string stream and checked as text. Tests of file names and of the
// choice of file use the temporary folder instead, with abc as the stem of the names.
class SceneTest : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    kv::front().File_Code(0) = "abc";
  }
  // The file of phase p written in mode m on a stream.
  std::string scene(int32_t p, int32_t mode) {
    // The writer needs the number of atoms that belong to the earlier phases: with 2 atoms in
    // phase 1 and 3 in phase 2, phase 3 starts at offset 5.
    int32_t offset = 0;
    for (int32_t q = 1; q < p; ++q) offset += kv::ph(q).Nat;
    std::ostringstream out;
    kv::Write_Studio_File(p, offset, out, mode);
    return out.str();
  }
  std::vector<std::string> scene_lines(int32_t p, int32_t mode) { return split_lines(scene(p, mode)); }
  kv_test::Temp_Dir dir_;
};

// The golden file of a case, or, when KV_SCENE_GOLDEN_OUT names a folder, a fresh one written there.
void expect_golden(const std::string& name, const std::string& text) {
  // The fresh file is written in addition to the comparison, not instead of it, so a run that
  // regenerates the files still fails wherever the text has changed. The stream is a temporary and
  // is closed at the end of this statement.
  if (const char* out = std::getenv("KV_SCENE_GOLDEN_OUT")) std::ofstream(std::string(out) + "/" + name) << text;
  EXPECT_EQ(text, murv_test::slurp(murv_test::data_path("scene/" + name))) << name;
}

// The whole line must match, including trailing blanks, so an expected record has to be spelled
// with its full padding.
bool has_line(const std::vector<std::string>& v, std::string_view s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// ---- helpers ---------------------------------------------------------------------------

TEST(Moment_Helpers, Edge_Cases) {
  Vec3f out;
  // The arguments are the moment, the two angles and the cell angle between a and b. At 0 and 90
  // degrees the moment lies along a, so the cell angle has no effect.
  kv::Spherical_To_Components(1, 0, 90, 120, out);
  EXPECT_NEAR(out[0], 1.0f, 1e-6f);
  EXPECT_NEAR(out[1], 0.0f, 1e-6f);
  kv::Spherical_To_Components(1, 90, 90, 120, out);
  // Here the moment is at right angles to a, with b at 120 degrees. The part along b must be 1 /
  // sin 120 = 1.1547, and half of it, 0.57735, is needed along a to cancel the slant of b.
  EXPECT_NEAR(out[0], 0.57735f, 1e-5f);
  EXPECT_NEAR(out[1], 1.15470f, 1e-5f);
  EXPECT_NEAR(out[2], 0.0f, 1e-6f);

  const fio::Mat3f diag = fio::Mat3f::from_rows({{{1 / 4.0f, 0, 0}, {0, 1 / 5.0f, 0}, {0, 0, 1 / 6.0f}}});
  // The matrix divides by the cell lengths and the lengths multiply again: 2 / 4 * 4 = 2 along a.
  // The result is thus a moment along the axes and not a fraction of the cell.
  kv::Spherical_To_Cartesian_Moment(2, 0, 90, diag, {4, 5, 6}, out);
  EXPECT_NEAR(out[0], 2.0f, 1e-6f);
  EXPECT_NEAR(out[1], 0.0f, 1e-6f);
  EXPECT_NEAR(out[2], 0.0f, 1e-6f);

  // A matrix that is not symmetric shows which product each routine forms.
  const fio::Mat3f M = fio::Mat3f::from_rows({{{1, 2, 3}, {4, 5, 6}, {7, 8, 10}}});
  kv::Apply_Rot_Trans(M, {1, 0, 0}, out, {0.5f, 1, -1}, 2);
  EXPECT_EQ(out, (Vec3f{1 + 1.0f, 4 + 2.0f, 7 - 2.0f}));  // column 1 plus twice t
  // A factor of 0 drops the translation entirely, so the nines leave no trace and column 2 of the
  // matrix remains.
  kv::Apply_Rot_Trans(M, {0, 1, 0}, out, {9, 9, 9}, 0);
  EXPECT_EQ(out, (Vec3f{2, 5, 8}));
  Vec3f v{2, 1, 1};
  kv::Transform_Difference(M, {1, 1, 1}, v);  // d = (1, 0, 0): row 1 of M, the transpose's column
  EXPECT_EQ(v, (Vec3f{1, 2, 3}));
}

TEST(Moment_Helpers, Operator_Symbols) {
  const fio::Mat3i id = fio::Mat3i::identity();
  const fio::Mat3i inv = fio::Mat3i::from_rows({{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}});
  const fio::Mat3i two_z = fio::Mat3i::from_rows({{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}});
  const fio::Mat3i mirror_x = fio::Mat3i::from_rows({{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
  const fio::Mat3i six = fio::Mat3i::from_rows({{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}});
  // A moment is an axial vector, so the symbol is that of the matrix times its determinant times
  // tr. The inversion has determinant -1, which gives u,v,w with tr 1 and -u,-v,-w with tr -1. The
  // mirror gives -1 * (-u,v,w) = u,-v,-w.
  const struct {
    fio::Mat3i r;
    int32_t tr;
    std::string_view text;
  } cases[] = {
      {id, 1, "u,v,w"},          {inv, 1, "u,v,w"},     {inv, -1, "-u,-v,-w"},
      {two_z, -1, "u,v,-w"},     {mirror_x, 1, "u,-v,-w"}, {six, 1, "u-v,u,w"},
  };
  for (const auto& c : cases) {
    fio::FStr<20> text;
    kv::Magnetic_Operator_Symbol(c.r, c.tr, text);
    EXPECT_EQ(text.trimmed(), c.text);
  }
}

// Moments in two oblique cells against numpy on cctbx's cell matrices: the components helper
// directly, the spherical, helix and cone descriptions through the records of the magnetic block.
TEST_F(SceneTest, Moments_Match_Numpy_On_Cctbx_Cells) {
  // Counts the lines that were really compared, so that an empty or shortened data file cannot let
  // the test pass.
  int32_t checked = 0;
  for (const std::string& line : split_lines(murv_test::slurp(murv_test::data_path("scene_moments_cctbx.txt")))) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string kind, bar;
    std::array<float, 6> cell;
    in >> kind;
    // A line holds the kind, six cell values, the arguments, a bar and the expected values.
    for (float& c : cell) in >> c;
    std::vector<float> args, want;
    // The arguments are read as words because their number depends on the kind; the bar ends them,
    // and the rest of the line is the expected result.
    for (std::string w; in >> w && w != "|";) args.push_back(std::stof(w));
    for (float w; in >> w;) want.push_back(w);
    // Atoms are added to the program state, so each line starts from an empty one; the file code
    // is lost with it and has to be set again.
    kv::reset_program_state();
    kv::front().File_Code(0) = "abc";
    set_phase(1, {"moments", "P 1", cell, "", 1});
    std::vector<float> got;
    if (kind == "components") {
      Vec3f out;
      kv::Spherical_To_Components(args[0], args[1], args[2], args[3], out);
      got.assign(out.begin(), out.end());
    } else {
      Scene_Atom a{"Fe1", "MFE3", {0.1f, 0.2f, 0.3f}, "", 1, 1, 1};
      // The slots follow the order of the arguments in the data file, not their numbers: for the
      // helix the fifth argument goes to slot 8, after 9 and 10.
      if (kind == "spherical") {
        kv::ph(1).Jbt = -1;
        a.slots = {{6, args[0]}, {7, args[1]}, {8, args[2]}};
      } else if (kind == "helix") {
        kv::ph(1).Hel = 2;
        a.slots = {{6, args[0]}, {7, args[1]}, {9, args[2]}, {10, args[3]}, {8, args[4]}};
      } else {
        kv::ph(1).Jbt = 5;
        a.slots = {{6, args[0]}, {7, args[1]}, {9, args[2]}, {10, args[3]}};
      }
      add_atom(1, a);
      set_vectors(1, {{0.5f, 0, 0}});
      // A record begins with the numbers of the vector and the set, so the real part stands at 2
      // to 4 and the imaginary part at 5 to 7.
      for (const auto& r : scene_records(scene(1, -1), "SKP")) {
        got.insert(got.end(), r.numbers.begin() + 2, r.numbers.begin() + 5);
        // For the cone, the imaginary part is taken from the record on vector 2, the rotating
        // part. The static part on vector 1 adds just its three real components.
        if (kind == "helix" || (kind == "cone" && r.numbers[0] == 2))
          got.insert(got.end(), r.numbers.begin() + 5, r.numbers.begin() + 8);
      }
      // The records give S, R, I, nine numbers in all; turning them left by three gives R, I, S,
      // the order of the expected values.
      if (kind == "cone") std::rotate(got.begin(), got.begin() + 3, got.end());  // S first in the file
    }
    // The sizes must agree before the loop below indexes both vectors.
    ASSERT_EQ(got.size(), want.size()) << line;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 2e-5f) << line << " [" << i << "]";
    ++checked;
  }
  EXPECT_GE(checked, 20);
}

// ---- display keywords and colours ----------------------------------------------------------

TEST_F(SceneTest, Display_Cases) {
  // Letter case matters in one place and not in the other: bkg in lower case is recognised in the
  // phase name, while a lower-case box after # stays on the CELL record and the BOX record keeps
  // its default limits.
  const struct {
    std::string_view what, name, cell_info, atom_info;
    // For DARKGREEN the expected green part is 0.39. If the shorter name GREEN were found inside
    // it first, the record would show 1.00.
    std::vector<std::string_view> want;  // records that must be present
    std::vector<std::string_view> absent;
  } cases[] = {
      {"view and white background", "Pbnm phase VIEW 1 0 0 BKG WHITE", "", "",
       {"VIEW 1 0 0", "BKG  1.00 1.00 1.00 1.00"}, {}},
      {"background alone, from the upper-case name", "pbnm bkg yellow", "", "", {"BKG  1.00 1.00 0.00 1.00"}, {}},
      {"background before the view keyword is not seen", "x BKG RED ROTAX 1 2", "", "", {"ROTAX 1 2"},
       {"BKG  1.00 0.00 0.00 1.00"}},
      {"the last view keyword wins", "a VIEW 1 SVIEW 2 3", "", "", {"SVIEW 2 3"}, {}},
      {"lower-case box after #", "p", "# box -0.2 1.2 -0.2 1.2 -0.2 1.2", "",
       {"CELL     8.480000    5.390000    6.950000  90.0000  90.0000  90.0000   box -0.2 1.2 -0.2 1.2 -0.2 1.2",
        "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 "},
       {}},
      {"upper-case box", "p", "# MULTIPLE BOX 0 1 0 1 0 1", "",
       {"CELL     8.480000    5.390000    6.950000  90.0000  90.0000  90.0000   MULTIPLE", "BOX 0 1 0 1 0 1"}, {}},
      {"no #", "p", "", "",
       {"CELL     8.480000    5.390000    6.950000  90.0000  90.0000  90.0000   DISPLAY MULTIPLE"}, {}},
      {"COLOR BLUE then BOND", "p", "", "#COLOR BLUE  BOND Pb O 2.0 3.1",
       {"ATOM Pb1     PB      0.18800  0.25000  0.16700  COLOR  0.00 0.00 1.00 1.00", "BOND Pb O 2.0 3.1"}, {}},
      {"RED, one blank and a number is not recognised", "p", "", "#COLOR RED 0.3",
       {"ATOM Pb1     PB      0.18800  0.25000  0.16700  COLOR RED 0.3"}, {}},
      {"DARKGREEN before GREEN", "p", "", "#COLOR DARKGREEN",
       {"ATOM Pb1     PB      0.18800  0.25000  0.16700  COLOR  0.00 0.39 0.00 1.00"}, {}},
      {"keyword before #: no display text", "p", "", "CONN Pb O # RADIUS 1",
       {"ATOM Pb1     PB      0.18800  0.25000  0.16700  ", "CONN Pb O # RADIUS 1"}, {}},
      {"BOND carries a later POLY, which also gets a record", "p", "", "# X BOND Pb O 3 POLY Pb",
       {"BOND Pb O 3 POLY Pb", "POLY Pb"}, {}},
  };
  // Every case starts from a cleared state with the same cell and the same single atom, so the
  // differences in the records come from the three texts alone.
  for (const auto& c : cases) {
    kv::reset_program_state();
    kv::front().File_Code(0) = "abc";
    set_phase(1, {std::string(c.name), "P n m a", Ortho, std::string(c.cell_info)});
    add_atom(1, {"Pb1", "PB", {0.188f, 0.25f, 0.167f}, std::string(c.atom_info)});
    const std::vector<std::string> v = scene_lines(1, 0);
    for (auto w : c.want) EXPECT_TRUE(has_line(v, w)) << c.what << ": " << w;
    for (auto w : c.absent) EXPECT_FALSE(has_line(v, w)) << c.what << ": " << w;
  }
}

// An ENVELOP text, with the colour that follows it, is kept and used for later atoms until another
// atom brings its own: Fe2 repeats the text of Fe1, and Fe4 that of Fe3. The green of Fe2 does not
// replace the red on its MATOM record but goes to its SKP record.
TEST_F(SceneTest, Envelope_Repeats_Over_The_Following_Atoms) {
  set_phase(1, {"m", "P 1", Ortho, "", 1});
  add_atom(1, {"Fe1", "MFE3", {0, 0, 0}, "# ENVELOP 1.0 0.5 COLOR RED", 1, 1, 1, {{6, 1}}});
  add_atom(1, {"Fe2", "MFE3", {0.5f, 0, 0}, "# COLOR GREEN", 1, 1, 1, {{6, 1}}});
  add_atom(1, {"Fe3", "MFE2", {0, 0.5f, 0}, "# ENVELOP 2", 1, 1, 1, {{6, 1}}});
  add_atom(1, {"Fe4", "MFE2", {0, 0, 0.5f}, "", 1, 1, 1, {{6, 1}}});
  const auto m = scene_records(scene(1, -1), "MATOM");
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].text, "MATOM Fe1     FE      0.00000  0.00000  0.00000  SCALE 1.0 GROUP ENVELOP 1.0 0.5 COLOR RED");
  EXPECT_EQ(m[1].text, "MATOM Fe2     FE      0.50000  0.00000  0.00000  SCALE 1.0 GROUP ENVELOP 1.0 0.5 COLOR RED");
  EXPECT_EQ(m[3].text, "MATOM Fe4     FE      0.00000  0.00000  0.50000  SCALE 1.0 GROUP ENVELOP 2");
  const auto s = scene_records(scene(1, -1), "SKP");
  // The fixed columns of an SKP record take 87 characters, so a display text, if there is one,
  // begins at index 87.
  EXPECT_EQ(s[0].text.size(), 87u);  // the envelope atom has no display text
  EXPECT_EQ(s[1].text.substr(87), " COLOR  0.00 1.00 0.00 1.00");
}

// ---- the magnetic block -----------------------------------------------------------------

TEST_F(SceneTest, Magnetic_Block_Cases) {
  set_phase(1, {"m", "P 1", Ortho, "", 1});
  // No vector: the zero record.
  add_atom(1, {"Fe1", "MFE3", {0, 0, 0}, "", 1, 1, 0, {{6, 1}}});
  EXPECT_TRUE(has_line(scene_lines(1, -1), "K     0.00000   0.00000   0.00000"));
  // A negative Nvk: the opposite vector appended is not written.
  set_vectors(1, {{0.5f, 0, 0.25f}, {-0.5f, 0, -0.25f}});
  // The two stored vectors are k and -k. With this flag set, the second counts as appended by the
  // program, so one K record is expected.
  kv::ph(1).Minus_K_Added = "Y";
  EXPECT_EQ(scene_records(scene(1, -1), "K").size(), 1u);
  // Two atoms at one position with different vectors: one MATOM, two SKP (Vek 0 counts as 1).
  add_atom(1, {"Fe1b", "MFE3", {0.0005f, 0, 0}, "", 1, 1, 2, {{6, 2}}});
  const std::string s = scene(1, -1);
  // The atoms are 0.0005 apart along a, which the writer treats as one position. The second atom
  // therefore adds a moment record but no atom record.
  EXPECT_EQ(scene_records(s, "MATOM").size(), 1u);
  const auto skp = scene_records(s, "SKP");
  ASSERT_EQ(skp.size(), 2u);
  EXPECT_EQ(skp[0].numbers[0], 1);
  EXPECT_EQ(skp[1].numbers[0], 2);
  // Index 2 is the first moment component, here the 2 put in slot 6 of the second atom. It shows
  // that the two moments have not been mixed.
  EXPECT_EQ(skp[1].numbers[2], 2);
  // Mode q writes only the block.
  const std::vector<std::string> q = scene_lines(1, 3);
  // The block begins with a line of one blank and its opening brace, with no cell or space group
  // records ahead of it.
  EXPECT_EQ(q.front(), " ");
  EXPECT_EQ(q[1], "{");
  EXPECT_EQ(q.back(), "}");
}

TEST_F(SceneTest, Spherical_Moment_In_An_Orthogonal_Cell) {
  set_phase(1, {"m", "P 1", Ortho, "", -1});
  add_atom(1, {"Mn1", "MMN2", {0.1f, 0.2f, 0.3f}, "", 1, 1, 1, {{6, 2}, {7, 0}, {8, 90}}});
  const auto skp = scene_records(scene(1, -1), "SKP");
  ASSERT_EQ(skp.size(), 1u);
  // Vector 1, set 1, then the moment: size 2 at angles 0 and 90 points along a, giving 2, 0, 0.
  // The imaginary part and the phase are zero. The comparison is approximate because the cosine of
  // 90 degrees is not exactly zero in floating point.
  const std::vector<float> want{1, 1, 2, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(skp[0].numbers.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(skp[0].numbers[i], want[i], 1e-5f);
}

TEST_F(SceneTest, Basis_Functions_Generate_One_Atom_Per_Operator) {
  set_phase(1, {"m", "P 2 2 2", Ortho, "", 1});
  kv::Phase_Controls& f = kv::ph(1);
  f.Isy = -2;
  f.MagMat = 1;
  f.N_Bas = 2;
  f.Ci_Indicator(2) = 1;  // the second coefficient is imaginary
  // The loops below fill the basis functions for four operators, so the test first makes sure that
  // the space group has produced that many.
  ASSERT_EQ(f.Nsym, 4);
  for (int32_t op = 1; op <= 4; ++op)
    for (int32_t c = 1; c <= 3; ++c) {
      // The first function grows with the operator and the component, for example 2, 4, 6 for
      // operator 2, so a mix-up of the two indices would change the result.
      kv::model().Basis_Real(c, 1, 1, op) = float(op * c);
      kv::model().Basis_Real(c, 2, 1, op) = c == 3 ? 1.0f : 0.0f;
      // The second function has an imaginary x part, and its coefficient is imaginary too. The
      // product of the two is real and negative: 2i * 0.5i = -1, taken from the 1.5 * 2 = 3 of the
      // first function.
      kv::model().Basis_Imag(c, 2, 1, op) = c == 1 ? 0.5f : 0.0f;
    }
  add_atom(1, {"Fe1", "MFE3", {0.1f, 0.2f, 0.3f}, "", 1, 1, 1, {{6, 1.5f}, {7, 2.0f}}});
  // The 0 marks an atom that is not magnetic. It gives no records in this mode, so the four MATOM
  // records all belong to Fe1.
  add_atom(1, {"O1", "O", {0.4f, 0.4f, 0.4f}, "", 0});
  const std::string s = scene(1, -1);
  const auto m = scene_records(s, "MATOM");
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].label, "Fe1_1");
  EXPECT_EQ(m[3].label, "Fe1_4");
  // The position is the operator applied to 0.1, 0.2, 0.3 and is not brought back into the cell,
  // so the negative values remain.
  EXPECT_EQ(m[1].text.substr(0, 51), "MATOM Fe1_2       FE      0.10000 -0.20000 -0.30000");  // x,-y,-z unreduced
  const auto k = scene_records(s, "SKP");
  ASSERT_EQ(k.size(), 4u);
  // Operator 2: R = 1.5 (2, 4, 6) + 2 (1 . (0, 0, 1) real part -> i (0.5, 0, 0) imaginary -> -1, 0, 0).
  EXPECT_EQ(std::vector<float>(k[1].numbers.begin() + 2, k[1].numbers.begin() + 8),
            (std::vector<float>{3.0f - 1.0f, 6.0f, 9.0f, 0.0f, 0.0f, 2.0f}));
}

// All four atoms give an ATOM record, but only those with magnetic codes 1 and 3 also give a MATOM
// record; the codes 0 and 2 do not. The form factor name MV3 is reduced to the element V.
TEST_F(SceneTest, Nuclear_And_Magnetic_Atoms) {
  set_phase(1, {"nm", "P 1", Ortho, "", 10});
  add_atom(1, {"V1", "MV3", {0, 0, 0}, "", 1, 1, 1, {{6, 1}}});
  add_atom(1, {"O1", "O", {0.5f, 0, 0}, "", 0});
  add_atom(1, {"O2", "O", {0, 0.5f, 0}, "", 2});
  add_atom(1, {"Fe1", "MFE3", {0, 0, 0.5f}, "", 3, 1, 1, {{6, 2}}});
  const std::string s = scene(1, -10);
  const auto a = scene_records(s, "ATOM");
  ASSERT_EQ(a.size(), 4u);
  EXPECT_EQ(a[0].element, "V");
  EXPECT_EQ(a[1].element, "O");
  EXPECT_EQ(a[3].element, "FE");
  const auto m = scene_records(s, "MATOM");
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].label, "V1");
  EXPECT_EQ(m[1].label, "Fe1");
}

TEST_F(SceneTest, Cone_With_Static_Component) {
  set_phase(1, {"c", "P 1", Ortho, "", 5});
  set_vectors(1, {{0.1f, 0.2f, 0.0f}});
  add_atom(1, {"Co1", "MCO2", {0.5f, 0.5f, 0}, "", 1, 1, 1, {{6, 2}, {7, 30}, {9, 0}, {10, 0}}});
  add_atom(1, {"Co2", "MCO2", {0, 0, 0.5f}, "", 1, 1, 1, {{6, 2}, {7, 30}}});
  const std::string s = scene(1, -1);
  const auto k = scene_records(s, "K");
  // The static part needs a vector of its own, so a zero vector is written ahead of the one given
  // vector. That is why the rotating part counts as vector 2.
  ASSERT_EQ(k.size(), 2u);
  EXPECT_EQ(k[0].numbers, (std::vector<float>{0, 0, 0}));
  const auto skp = scene_records(s, "SKP");
  ASSERT_EQ(skp.size(), 4u);
  // Static part mu cos psi along c, on vector 1; the rotating part on vector 2, phase k.x.
  EXPECT_NEAR(skp[0].numbers[4], 2 * std::cos(30 * M_PI / 180), 1e-5);
  EXPECT_EQ(skp[1].numbers[0], 2);
  // The phase comes from the position 0.5, 0.5, 0 and the vector 0.1, 0.2, 0: 0.05 + 0.10 = 0.15.
  EXPECT_NEAR(skp[1].numbers[8], 0.15f, 1e-6);
  // With this setting the two atoms give two SKP records instead of four, one for each atom.
  kv::php(1, 1).Irf = 1;
  EXPECT_EQ(scene_records(scene(1, -1), "SKP").size(), 2u);
}

// ---- files of the phases ---------------------------------------------------------------------

TEST_F(SceneTest, Magph_Key_And_File_Names) {
  set_phase(1, {"Nuclear part magph2", "P n m a", Ortho, ""});
  add_atom(1, {"Pb1", "PB", {0.188f, 0.25f, 0.167f}});
  set_phase(2, {"Magnetic part", "P n m a", Ortho, "", 1});
  add_atom(2, {"Fe1", "MFE3", {0, 0, 0}, "", 1, 1, 1, {{6, 4}}});
  // The mode of a linked magnetic phase is the number of the phase that receives its block, here
  // 1. Without the key, the same phase gives -1 and is written as a magnetic scene of its own.
  EXPECT_EQ(kv::scene_mode(2), 1);
  kv::ph(1).Phase_Name = "Nuclear part magph2x";  // magph2 followed by a letter is not the key
  EXPECT_EQ(kv::scene_mode(2), -1);
  kv::ph(1).Phase_Name = "Nuclear part magph2";
  // Phases 11 and 12 repeat the link with two digits: the key magph12 has to be read as 12, not as
  // 1 followed by another character.
  for (int32_t p = 3; p <= 12; ++p) set_phase(p, {p == 11 ? "holds magph12" : "n", "P 1", Ortho, "", p == 12 ? 5 : 0});
  EXPECT_EQ(kv::scene_mode(12), 11);
  EXPECT_EQ(kv::scene_file_name(12), "abc12.kvs");
  kv::write_scene_files(false);
  // The files stay open after the writing so that a linked phase can add its block; they have to
  // be closed before they are read below.
  kv::close_scene_files();
  // A linked phase leaves no file under its own number. The magnetic block of phase 2 is looked
  // for in abc1.kvs, where one ATOM and one MATOM record stand together.
  EXPECT_FALSE(std::filesystem::exists("abc2.kvs"));
  EXPECT_FALSE(std::filesystem::exists("abc12.kvs"));
  const std::string one = kv_test::read_text("abc1.kvs");
  EXPECT_EQ(scene_records(one, "ATOM").size(), 1u);
  EXPECT_EQ(scene_records(one, "MATOM").size(), 1u);
  EXPECT_EQ(split_lines(one).back(), "}");
  EXPECT_EQ(scene_records(kv_test::read_text("abc11.kvs"), "LATTICE").size(), 1u);
}

// The receiving phase left out at the end of the run: the magnetic phase gets its own file.
TEST_F(SceneTest, Receiving_Phase_Without_A_File) {
  set_phase(1, {"profile only magph2", "P n m a", Ortho, "", 2});
  set_phase(2, {"Magnetic part", "P n m a", Ortho, "", 1});
  add_atom(2, {"Fe1", "MFE3", {0, 0, 0}, "", 1, 1, 1, {{6, 4}}});
  // With true, phase 1, whose type is 2, gets no file. The link in its name then has nothing to
  // receive the block of phase 2.
  kv::write_scene_files(true);
  kv::close_scene_files();
  EXPECT_FALSE(std::filesystem::exists("abc1.kvs"));
  const std::vector<std::string> two = split_lines(kv_test::read_text("abc2.kvs"));
  ASSERT_FALSE(two.empty());
  // The heading shows that phase 2 was written as a complete scene and not merely as the block
  // that would have been added to phase 1.
  EXPECT_EQ(two[0], "!   FILE for Korvalin Studio: generated automatically by Korvalin ");
  EXPECT_EQ(two.back(), "}");
}

TEST_F(SceneTest, Phase_Without_Atoms_Gives_The_Head_Only) {
  set_phase(1, {"empty", "P n m a", Ortho, ""});
  const std::vector<std::string> v = scene_lines(1, 0);
  // With no atoms the scene ends at the BOX record. The name and cell texts hold no keywords, so
  // the limits are the default ones.
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(v[2], "SPACEG P n m a             ");
  EXPECT_EQ(v[4], "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ");
}

// ---- golden files ------------------------------------------------------------------------------

TEST_F(SceneTest, Golden_Files) {
  // Nuclear.
  set_phase(1, {"PbSO4 nuclear ROTAX 0 0 1 BKG GREY", "P n m a", Ortho, "# MULTIPLE BOX -0.1 1.1 -0.1 1.1 0 1"});
  add_atom(1, {"Pb", "PB", {0.1879f, 0.25f, 0.167f}, "# COLOR GREY  RADIUS 0.6 BOND Pb O 2.2 3.3"});
  add_atom(1, {"S", "S", {0.0654f, 0.25f, 0.6845f}, "# COLOR YELLOW POLY S O"});
  add_atom(1, {"O1", "O", {0.9083f, 0.25f, 0.5953f}, "# COLOR RED"});
  expect_golden("nuclear1.kvs", scene(1, 0));

  // Magnetic by components, spherical angles, helix; a repeat in each.
  const auto magnetic = [&](int32_t jbt, int32_t hel, const std::array<float, 6>& cell, const char* group) {
    // The three calls below share the same atoms. The arguments jbt and hel choose how the slots
    // are understood: 1 and 0 for components, -1 and 0 for spherical angles, 1 and 2 for a helix.
    // Seven slots are filled on Fe1 so that it can serve all three.
    kv::reset_program_state();
    kv::front().File_Code(0) = "abc";
    set_phase(1, {"magnetic VIEW 1 1 0", group, cell, "#", jbt});
    kv::ph(1).Hel = hel;
    set_vectors(1, {{0.5f, 0, 0.5f}, {0, 0.5f, 0}});
    add_atom(1, {"Fe1", "MFE3", {0.125f, 0.25f, 0.1f}, "# COLOR ORANGE", 1, 1, 1,
                 {{6, 3.1f}, {7, 40}, {8, 75}, {9, 0.5f}, {10, 20}, {11, 60}, {12, 0.25f}}});
    // Same position as Fe1 but on vector 2, so each golden file also covers a second moment on an
    // atom already written.
    add_atom(1, {"Fe1b", "MFE3", {0.125f, 0.25f, 0.1f}, "# BOND Fe Fe 3", 1, 1, 2,
                 {{6, 1.2f}, {7, 10}, {8, 110}, {9, 0}, {10, 0}, {11, 0}}});
    // Vector 0 stands for vector 1, and the negative value in slot 6 brings the sign of a moment
    // into all three descriptions.
    add_atom(1, {"Co2", "MCO2", {0.5f, 0.5f, 0.5f}, "", 1, 1, 0, {{6, -2.0f}, {7, 5}, {8, 30}}});
  };
  magnetic(1, 0, Ortho, "P n m a");
  expect_golden("components1.kvs", scene(1, -1));
  magnetic(-1, 0, Hexa, "P 6/m m m");
  expect_golden("spherical1.kvs", scene(1, -1));
  magnetic(1, 2, Hexa, "P 6/m m m");
  expect_golden("helix1.kvs", scene(1, -1));

  // Basis functions.
  kv::reset_program_state();
  kv::front().File_Code(0) = "abc";
  set_phase(1, {"basis", "P 21/c", {5.0f, 6.0f, 7.0f, 90.0f, 101.0f, 90.0f}, "", 1});
  kv::ph(1).Isy = -2;
  kv::ph(1).MagMat = -1;
  kv::ph(1).N_Bas = 3;
  kv::ph(1).Ci_Indicator(3) = 1;
  set_vectors(1, {{0.5f, 0, 0}});
  for (int32_t op = 1; op <= kv::ph(1).Nsym; ++op)
    for (int32_t b = 1; b <= 3; ++b)
      for (int32_t c = 1; c <= 3; ++c) {
        // Each basis function points along one axis and changes sign with the operator: +1 for odd
        // numbers, -1 for even ones.
        kv::model().Basis_Real(c, b, 1, op) = (b == c) ? (op % 2 ? 1.0f : -1.0f) : 0.0f;
        // Only the third function has an imaginary part, along x and growing with the operator:
        // 0.5 for the first, 1.0 for the second. Its coefficient is marked imaginary above, so
        // this part ends up in the real moment.
        kv::model().Basis_Imag(c, b, 1, op) = (b == 3 && c == 1) ? 0.5f * float(op) : 0.0f;
      }
  add_atom(1, {"Mn1", "MMN2", {0.21f, 0.33f, 0.41f}, "# COLOR PURPLE", 1, 1, 1, {{6, 2.5f}, {7, -1.0f}, {8, 0.8f}}});
  expect_golden("basis1.kvs", scene(1, -1));

  // Cone with its static part.
  kv::reset_program_state();
  kv::front().File_Code(0) = "abc";
  // The type is -5 here, while the cone test above uses 5, so the golden file covers the negative
  // sign as well.
  set_phase(1, {"cone", "P 1", Hexa, "", -5});
  set_vectors(1, {{0.1f, 0.1f, 0.0f}});
  add_atom(1, {"Co1", "MCO2", {0.5f, 0.5f, 0}, "", 1, 1, 1, {{6, 2.7f}, {7, 35}, {9, 15}, {10, 25}}});
  add_atom(1, {"Co2", "MCO2", {0.0f, 0.0f, 0.5f}, "", 1, 1, 1, {{6, 2.7f}, {7, 55}}});
  expect_golden("cone1.kvs", scene(1, -1));

  // Nuclear and magnetic, symmetry given as lines: GENR records and the stored lines.
  kv::reset_program_state();
  kv::front().File_Code(0) = "abc";
  set_phase(1, {"nuclear and magnetic", "I m m m", Ortho, "", -10});
  kv::Phase_Controls& f = kv::ph(1);
  f.Isy = -1;
  f.Cen = 2;
  // Each SYMM line is followed by the MSYM line that belongs to it. The counter is raised before
  // it is used because the lines are stored from 1, so it ends at 4.
  for (const char* l : {"SYMM -x,y,-z", "MSYM -u,v,-w,0.0", "SYMM x,-y,z", "MSYM u,-v,w,0.0"})
    f.Sym_Text(++f.N_Sym_Lines) = l;
  set_vectors(1, {{0, 0, 0}});
  add_atom(1, {"Fe1", "MFE3", {0, 0, 0}, "# COLOR RED", 1, 1, 1, {{6, 1}, {7, 2}, {8, 3}, {9, 45}, {10, 30}, {11, 0}}});
  add_atom(1, {"O1", "O", {0.25f, 0.25f, 0.25f}, "# POLY Fe O", 0});
  expect_golden("nuclear_magnetic1.kvs", scene(1, -10));

  // A linked pair: phase 1 ends its name with magph2, phase 2 is magnetic.
  kv::reset_program_state();
  kv::front().File_Code(0) = "abc";
  set_phase(1, {"LaMnO3 magph2", "P n m a", Ortho, ""});
  add_atom(1, {"La", "LA", {0.05f, 0.25f, 0.99f}, "# COLOR GREEN"});
  add_atom(1, {"Mn", "MN", {0.0f, 0.0f, 0.5f}, "# POLY Mn O"});
  set_phase(2, {"LaMnO3 magnetic", "P n m a", Ortho, "", 1});
  add_atom(2, {"Mn", "MMN3", {0.0f, 0.0f, 0.5f}, "# COLOR CYAN", 1, 1, 0, {{6, 3.87f}}});
  // The phases between are there so that the last one gets a number of two digits; their names
  // hold no key, so phase 12 is written to its own file.
  for (int32_t p = 3; p <= 12; ++p) set_phase(p, {p == 12 ? "phase twelve" : "n", "P 1", Hexa, ""});
  add_atom(12, {"C", "C", {0.1f, 0.2f, 0.3f}});
  // Both golden texts are read back from disk, unlike those above, so they also cover the adding
  // of the block of phase 2 to the file of phase 1.
  kv::write_scene_files(false);
  kv::close_scene_files();
  expect_golden("abc1.kvs", kv_test::read_text("abc1.kvs"));
  expect_golden("abc12.kvs", kv_test::read_text("abc12.kvs"));
}

}  // namespace
