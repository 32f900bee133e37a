// Space-group, Wyckoff and operator printouts. The golden listings in data/print_*.txt were
// written by data/print_golden.f90 (gfortran, the listing's own edit descriptors) from the
// same records that the fixtures below build.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/tests/test_support.h"

using namespace murv;

namespace {

using murv_test::read_test_data;

// Fills the operator list from the front and leaves the rest of the entries at their defaults. The
// number of texts is not stored, so each record has to set its multiplicity to match.
void set_ops(Space_Group& g, std::initializer_list<const char*> texts) {
  int32_t k = 0;
  for (const char* t : texts) g.op_symbols[std::size_t(k++)] = t;
}

// The records are filled by hand, not derived from the symbol, so the listings test the printing
// alone. Changing a field here means that the golden files have to be written again.
Space_Group p21c() {
  Space_Group g;
  g.number = 14;
  g.hm_symbol = "P 1 21/c 1";
  g.hall_symbol = "-P 2ybc";
  g.setting_choice = "b1";
  g.setting_note = "";
  g.crystal_system = "Monoclinic";
  g.laue_class = "2/m";
  g.point_group = "2/m";
  g.lattice_letter = "P";
  g.lattice_symbol = "mP";
  g.lattice_points = 1;
  g.centre_text = "Centric (-1 at origin)";
  g.centre_code = 2;
  g.reduced_op_count = 2;
  g.multiplicity = 4;
  g.generator_count = 1;
  set_ops(g, {"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y+1/2,z+1/2"});
  // Lower corner first, then upper corner: x and z run from 0 to 1 and y from 0 to 1/4.
  g.asym_unit = {Vec3f{0.0f, 0.0f, 0.0f}, Vec3f{1.0f, 0.25f, 1.0f}};
  g.wyckoff.count = 2;
  Wyckoff_Position& a = g.wyckoff.positions[0];
  a.multiplicity = 2;
  a.point_count = 2;
  a.points[0] = "0,0,0";
  a.points[1] = "0,1/2,1/2";
  Wyckoff_Position& b = g.wyckoff.positions[1];
  b.multiplicity = 2;
  b.point_count = 2;
  b.points[0] = "1/2,0,0";
  b.points[1] = "1/2,1/2,1/2";
  return g;
}

Space_Group immm() {
  Space_Group g;
  g.number = 71;
  g.hm_symbol = "I m m m";
  g.hall_symbol = "-I 2 2";
  g.setting_choice = "";
  g.setting_note = "a'=a, b'=b, c'=c -> Origin: (0,0,0)";
  g.crystal_system = "Orthorhombic";
  g.laue_class = "mmm";
  g.point_group = "mmm";
  g.lattice_letter = "I";
  g.lattice_symbol = "oI";
  g.lattice_points = 2;
  // Entry 0 stays at its default because it stands for the zero translation, which lattice_points
  // includes in its count of 2.
  g.lattice_translations[1] = {0.5f, 0.5f, 0.5f};
  g.centre_text = "Centric (-1 at origin)";
  g.centre_code = 2;
  g.reduced_op_count = 4;
  g.multiplicity = 16;
  g.generator_count = 2;
  // The order is the four reduced operators, the same four inverted, and then all eight again
  // shifted by (1/2,1/2,1/2).
  set_ops(g, {"x,y,z", "-x,-y,z", "-x,y,-z", "x,-y,-z", "-x,-y,-z", "x,y,-z", "x,-y,z", "-x,y,z",
              "x+1/2,y+1/2,z+1/2", "-x+1/2,-y+1/2,z+1/2", "-x+1/2,y+1/2,-z+1/2", "x+1/2,-y+1/2,-z+1/2",
              "-x+1/2,-y+1/2,-z+1/2", "x+1/2,y+1/2,-z+1/2", "x+1/2,-y+1/2,z+1/2", "-x+1/2,y+1/2,z+1/2"});
  g.asym_unit = {Vec3f{0.0f, 0.0f, 0.0f}, Vec3f{0.5f, 0.5f, 0.5f}};
  g.wyckoff.count = 0;
  return g;
}

// A non-conventional centring with the inversion centre away from the origin; operator 3 is
// stored with blanks, longer than the 35 columns before the symbol.
Space_Group zlattice() {
  Space_Group g;
  g.number = 0;
  g.hm_symbol = "Z -1";
  g.hall_symbol = "";
  g.setting_choice = "";
  g.setting_note = "a'=a, b'=b, c'=3c";
  g.crystal_system = "Triclinic";
  g.laue_class = "-1";
  g.point_group = "-1";
  g.lattice_letter = "Z";
  g.lattice_symbol = "aZ";
  g.lattice_points = 3;
  g.lattice_translations[1] = {1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f};
  g.lattice_translations[2] = {2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f};
  g.centre_text = "Centric (-1 not at origin)";
  g.centre_code = 0;
  // An inversion centre at c maps x to 2c-x, so 1/8 on every axis gives the 1/4 in the second
  // operator. The shifted copies follow from it: 1/4 + 1/3 = 7/12 and 1/4 + 2/3 = 11/12.
  g.centre_coords = {0.125f, 0.125f, 0.125f};
  g.reduced_op_count = 1;
  g.multiplicity = 6;
  g.generator_count = 1;
  set_ops(g, {"x,y,z", "-x+1/4,-y+1/4,-z+1/4", "x  +  1/3  ,  y  +  2/3  ,  z  +  2/3",
              "-x+7/12,-y+11/12,-z+11/12", "x+2/3,y+1/3,z+1/3", "-x+11/12,-y+7/12,-z+7/12"});
  g.asym_unit = {Vec3f{0.0f, 0.0f, 0.0f}, Vec3f{1.0f, 1.0f, 1.0f / 3.0f}};
  return g;
}

// The number of texts is smaller than the multiplicity in all three positions, so a printout that
// mixed up the two would not match. With three texts to a line, the four texts of the second
// position need a second line.
Wyckoff_Set three_positions() {
  Wyckoff_Set w;
  w.count = 3;
  auto fill = [&](int i, int32_t mult, std::initializer_list<const char*> texts) {
    Wyckoff_Position& p = w.positions[std::size_t(i)];
    p.multiplicity = mult;
    p.point_count = int32_t(texts.size());
    int k = 0;
    for (const char* t : texts) p.points[std::size_t(k++)] = t;
  };
  fill(0, 4, {"0,0,0", "1/2,1/2,1/2"});
  fill(1, 8, {"x,0,0", "-x,0,0", "0,x,0", "0,-x,0"});
  fill(2, 12, {"x+1/12,-x+1/12,-x+11/12", "-x+5/12,x+7/12,-x+11/12", "-x+7/12,-x+5/12,x+1/12"});
  return w;
}

}  // namespace

TEST(SpaceGroupPrintout, GoldenListings) {
  struct Case {
    const char* file;
    // A function and not a finished record, so that each case prints a freshly built group.
    Space_Group (*make)();
    bool full;
  };
  const Case cases[] = {
      {"print_p21c_compact.txt", p21c, false},     {"print_p21c_full.txt", p21c, true},
      {"print_immm_full.txt", immm, true},         {"print_zlattice_compact.txt", zlattice, false},
      {"print_zlattice_full.txt", zlattice, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::ostringstream out;
    write_spacegroup(c.make(), out, c.full);
    // The whole output is compared character by character, so trailing blanks and line ends count
    // as well.
    EXPECT_EQ(out.str(), read_test_data(c.file));
  }
}

TEST(SpaceGroupPrintout, WyckoffBlockWithAndWithoutSorting) {
  const Wyckoff_Set w = three_positions();
  std::ostringstream unsorted, sorted;
  write_wyckoff(w, "F d -3 m   ", unsorted);
  write_wyckoff(w, "F d -3 m   ", sorted, true);
  EXPECT_EQ(unsorted.str(), read_test_data("print_wyckoff_unsorted.txt"));
  EXPECT_EQ(sorted.str(), read_test_data("print_wyckoff_sorted.txt"));

  std::ostringstream none;
  // With no positions nothing at all is written, not even the title.
  write_wyckoff(Wyckoff_Set{}, "P 1", none);
  EXPECT_EQ(none.str(), "");
}

// A record holding more entries than the two-column page of 24 lines: every entry is printed,
// two to a line, and nothing is written past the record's 192 operators.
TEST(SpaceGroupPrintout, LongListsStayWithinBounds) {
  Space_Group g = immm();
  // These counts exceed what the record can hold, 500 operators against 192 entries and 40 vectors
  // against 12, so the printout has to limit them itself.
  g.reduced_op_count = 500;
  g.multiplicity = 500;
  g.lattice_letter = "Z";
  g.lattice_points = 40;
  // All 192 entries are filled, so every line of the list has a known text.
  for (int k = 0; k < 192; ++k) g.op_symbols[std::size_t(k)] = "x,y,z";
  std::ostringstream compact;
  write_spacegroup(g, compact);
  std::vector<std::string> l = murv_test::lines(compact.str());
  // 12 vectors at most: 11 entries on 6 lines after the title.
  std::size_t title = 0;
  while (title < l.size() && l[title].find("Non-conventional") == std::string::npos) ++title;
  // Stops the test before the lines after the title are indexed, in case the title is not found or
  // the listing is too short.
  ASSERT_LT(title + 7, l.size());
  // The title shows the stored count of 40, although only the vectors that fit are listed below
  // it.
  EXPECT_EQ(l[title], " => Non-conventional Centring vectors: 40");
  EXPECT_NE(l[title + 6].find("Latt(11)"), std::string::npos);
  EXPECT_EQ(l[title + 7], " => List of S.O. without inversion and lattice centring translations");
  EXPECT_EQ(l.size(), title + 8 + 96 + 1);  // 192 entries on 96 lines, then the empty line
  EXPECT_EQ(l[title + 8 + 50], " => SYMM(**): x,y,z                                => SYMM(**): x,y,z");

  std::ostringstream full;
  write_spacegroup(g, full, true);
  l = murv_test::lines(full.str());
  // The full form has three columns, so the number is readable. The list ends at 192 in spite of
  // the count of 500, and no Wyckoff block follows because this record has no positions.
  EXPECT_EQ(l.back().substr(0, 15), " => SYMM(192): ");
}

TEST(SpaceGroupPrintout, FaceCentredGroupFullListing) {
  Space_Group g;
  // This record comes from the symbol and not from a fixture, so a wrong listing can also be due
  // to the group's construction. The two checks that follow stop the test early in that case.
  Set_SpaceGroup("F d -3 m", g);
  ASSERT_FALSE(symmetry_error.failed) << symmetry_error.message.trimmed();
  ASSERT_EQ(g.multiplicity, 192);
  std::ostringstream out;
  write_spacegroup(g, out, true);
  std::vector<std::string> l = murv_test::lines(out.str());
  std::size_t t = 0;
  while (t < l.size() && l[t] != " => Centring vectors:  3") ++t;
  ASSERT_LT(t + 2, l.size());
  EXPECT_EQ(l[t + 1], std::string(" => Latt( 1): ( 1/2, 1/2, 0  )                     => Latt( 2): ( 1/2, 0  , 1/2)") +
                          std::string(20, ' '));
  // Two vectors share a line of 100 columns. The third stands alone, so its 30 characters are
  // followed by 70 blanks.
  EXPECT_EQ(l[t + 2], " => Latt( 3): ( 0  , 1/2, 1/2)" + std::string(70, ' '));
  int symm = 0;
  for (const std::string& s : l)
    if (s.rfind(" => SYMM(", 0) == 0) {
      ++symm;
      ASSERT_GE(s.size(), 57u) << s;
      // The operator text has 34 columns after the 15 of the prefix, which puts the symbol at
      // offset 49. Longer texts are cut to 34, and the comparison below cuts the expected text in
      // the same way.
      EXPECT_EQ(s.substr(49, 8), "Symbol: ") << s;
      EXPECT_EQ(s.substr(9, 3), fio::line("(i3)", symm));
      const std::string text = g.op_symbols[std::size_t(symm - 1)].trim();
      EXPECT_EQ(fio::trim(s.substr(15, 34)), text.substr(0, 34));
    }
  EXPECT_EQ(symm, 192);
  // The special positions close the listing: one title, then per position its lines of three
  // texts (109 columns) and a line holding one blank.
  ASSERT_GT(g.wyckoff.count, 0);
  const std::size_t w = out.str().find("\n => Special Wyckoff Positions for F d -3 m\n \n");
  ASSERT_NE(w, std::string::npos);
  std::size_t lines = 0;
  // The integer division rounds up to full lines of three, and the 1 is the blank line after each
  // position: four texts give (4+2)/3 + 1 = 3 lines.
  for (int32_t p = 0; p < g.wyckoff.count; ++p) lines += std::size_t((g.wyckoff.positions[std::size_t(p)].point_count + 2) / 3 + 1);
  // The text searched for begins with the line end before the title, so w + 1 makes the title the
  // first line of the tail.
  std::vector<std::string> tail = murv_test::lines(out.str().substr(w + 1));
  ASSERT_EQ(tail.size(), 3 + lines);
  for (std::size_t i = 3; i < tail.size(); ++i) EXPECT_TRUE(tail[i] == " " || tail[i].size() == 109u) << tail[i];
  // Three heading lines come first, so index 3 is the first position. The block starts with the
  // last letter in use: with three positions that would be c.
  EXPECT_EQ(tail[3].substr(0, 15), "     96       " + std::string(1, char('a' + g.wyckoff.count - 1)));
}

TEST(OperatorPrintout, CubicAndHexagonalLines) {
  // The flag is shared by the whole module and decides which set of rotation rows is searched.
  // Each test here sets it before printing and puts it back to false for the tests that run later.
  current_hexagonal_axes = false;
  std::ostringstream out;
  write_sym(out, 1, fio::Mat3i::identity(), Vec3f{}, 0.0f, true);
  EXPECT_FALSE(symmetry_error.failed);
  EXPECT_EQ(out.str(),
            "   1 ::   1 ::  h1 :: x,y,z :: { x, y, z|  0   0   0 }\n"
            "      ( 1): ( Mx, My, Mz) MPhas:       0.0000\n");

  // -x,-y,-z with translations -1/4 (kept with its sign), 0.1 (no fraction: nothing) and
  // 1/2 - 0.0001 (within the tolerance of 1/2).
  const fio::Mat3i minus = fio::Mat3i::from_rows({{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}});
  const Vec3f t{-0.25f, 0.1f, 0.4999f};
  fio::FStr<35> xyz;
  get_symsymbi(minus, t, xyz);
  // Empties the stream, since otherwise the next comparison would also see the lines already
  // printed.
  out.str("");
  write_sym(out, 25, minus, t, 0.5f, false);
  // With the last argument false only the first line is written. The middle translation has no
  // fraction and leaves nothing between -1/4 and 1/2, so the bracket shows two numbers for three
  // axes.
  EXPECT_EQ(out.str(), "  25 ::  -1 :: h25 :: " + xyz.trim() + " :: {-x,-y,-z|-1/4 1/2}\n");

  current_hexagonal_axes = true;
  const fio::Mat3i three = fio::Mat3i::from_rows({{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}});
  out.str("");
  // Operator number 2 is passed but h3 is printed: the h number belongs to the rotation found in
  // the rows, not to the position in the caller's list.
  write_sym(out, 2, three, Vec3f{0.0f, 0.0f, 1.0f / 3.0f}, -1.25f, true);
  EXPECT_EQ(out.str(),
            "   2 ::  3+ ( 0, 0, z) ::  h3 :: -y,x-y,z+1/3 :: {  -y, x-y, z|  0   0  1/3}\n"
            "      ( 2): (   -My, Mx-My, Mz) MPhas:      -1.2500\n");
  current_hexagonal_axes = false;
}

TEST(OperatorPrintout, RotationOutsideTheRowsIsReported) {
  current_hexagonal_axes = true;
  // The cyclic exchange of all three axes is a cubic rotation and has no row in the hexagonal set,
  // so the search has to fail.
  const fio::Mat3i zxy = fio::Mat3i::from_rows({{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}});
  std::ostringstream out;
  write_sym(out, 7, zxy, Vec3f{}, 0.0f, true);
  // Put back before the checks, because the ASSERT below leaves the test at once when it fails.
  current_hexagonal_axes = false;
  EXPECT_TRUE(symmetry_error.failed);
  const std::string msg = symmetry_error.message.trim();
  // The message ends with this text of 49 characters; only the end is compared, as the part before
  // it is not fixed here.
  EXPECT_EQ(msg.substr(msg.size() - 49), " identical to a S.O. of the space group P 6/m m m");
  std::vector<std::string> l = murv_test::lines(out.str());
  ASSERT_EQ(l.size(), 2u);
  // Both lines are still printed after the failure. Question marks replace the symbol and the h
  // number, and the operator texts come from the matrix itself.
  EXPECT_EQ(l[0], "   7 :: ? :: ? :: z,x,y :: {z,x,y|  0   0   0 }");
  EXPECT_EQ(l[1], "      ( 7): (Mz,Mx,My)          MPhas:       0.0000");
}

// Every row's rotation text must be the x,y,z form of the reference rotation it stands for,
// in both tables and for both signs: a row out of order shows in the Seitz symbol.
TEST(OperatorPrintout, RowsMatchTheReferenceRotations) {
  // Makes the padded table texts comparable with the plain operator text: blanks go, and for the
  // moment line the letter M too, so "   -My, Mx-My, Mz" becomes "-y,x-y,z".
  auto strip = [](std::string s, bool moment) {
    std::string r;
    for (char c : s)
      if (c != ' ' && !(moment && c == 'M')) r += c;
    return r;
  };
  for (int hex = 0; hex < 2; ++hex) {
    current_hexagonal_axes = hex == 1;
    // Rotation numbers count from 1: 1 to 24 are tried with the flag off and 25 to 36 with it on,
    // hence the n - 1 in the index below.
    const int first = hex ? 25 : 1, last = hex ? 36 : 24;
    for (int n = first; n <= last; ++n)
      for (int sign : {1, -1}) {
        fio::Mat3i r = Reference_Rotations[std::size_t(n - 1)];
        // Changing the sign of all nine elements gives the rotation combined with the inversion,
        // which covers the other half of each table.
        if (sign < 0)
          for (auto& e : r.a) e = -e;
        fio::FStr<35> xyz;
        get_symsymbi(r, Vec3f{}, xyz);
        std::ostringstream out;
        write_sym(out, 1, r, Vec3f{}, 0.0f, true);
        ASSERT_FALSE(symmetry_error.failed) << n;
        std::vector<std::string> l = murv_test::lines(out.str());
        const std::size_t open = l[0].find('{'), bar = l[0].find('|');
        SCOPED_TRACE(std::to_string(sign * n) + " " + xyz.trim());
        EXPECT_EQ(strip(l[0].substr(open + 1, bar - open - 1), false), xyz.trim());
        // The moment text starts after the four characters "): (" that close the operator number,
        // and the search for its closing bracket begins there so that the earlier one is not found
        // again.
        const std::size_t m0 = l[1].find("): (") + 4, m1 = l[1].find(')', m0);
        EXPECT_EQ(strip(l[1].substr(m0, m1 - m0), true), xyz.trim());
      }
  }
  current_hexagonal_axes = false;
}
