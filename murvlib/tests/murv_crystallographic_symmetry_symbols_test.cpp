// Rotation orders and the reference rotations, lattice tests and letters, crystal systems,
// Laue classes and point groups of operator lists, and the symbols of symmetry elements.
#include <gtest/gtest.h>

#include "murvlib/murv_crystallographic_symmetry.h"

using namespace murv;

namespace {

// Only the rotation part is kept; a constant in the text, as in "x,y,-z+0" further down, is
// accepted and has no effect on the matrix.
fio::Mat3i rot(std::string_view text) {
  fio::Mat3i r;
  read_xsym(text, 1, r, false);
  return r;
}

class Symbols : public ::testing::Test {
 protected:
  // The library keeps values between calls: the last error, the axes flag and the lattice loaded
  // by latsym. The tests below change them, so each one has to start from a reset state.
  void SetUp() override { crystallographic_symmetry_state.reset(); }
};

// A group record holding the given reduced operators.
std::unique_ptr<Space_Group> group_of(std::vector<std::string_view> ops, int32_t centre_code, bool hexagonal) {
  // Only the fields that the Laue and point group classification is tested on are filled in.
  // Judging by the cases below, centre_code 1 means that any inversion must be in the list itself,
  // and 2 that the listed operators are doubled by an inversion at the origin.
  auto g = std::make_unique<Space_Group>();
  g->reduced_op_count = int32_t(ops.size());
  g->centre_code = centre_code;
  g->hexagonal_axes = hexagonal;
  for (std::size_t k = 0; k < ops.size(); ++k)
    read_xsym(ops[k], 1, g->ops[k].rotation, g->ops[k].translation, false);
  return g;
}

std::pair<std::string, std::string> laue_pg(const Space_Group& g) {
  // Both texts start as "old" so that a blank answer proves something: the {"", ""} expectations
  // hold only if get_laue_pg overwrites its outputs, also when it reports an error.
  fio::FStr<5> l("old"), p("old");
  get_laue_pg(g, l, p);
  return {l.trim(), p.trim()};
}

}  // namespace

// Rows 1 to 24 form the cubic half and 25 to 36 the hexagonal half. Four rotations occur in both:
// rows 1 and 25, 2 and 28, 13 and 31, 14 and 34.
TEST_F(Symbols, ReferenceRotationsOrdersAndSearch) {
  // The 36 rows with their orders, as the table lists them.
  const std::array<std::pair<std::string_view, int32_t>, 36> table = {{
      {"x,y,z", 1},     {"-x,-y,z", 2},   {"-x,y,-z", 2},   {"x,-y,-z", 2},    {"z,x,y", 3},      {"z,-x,-y", 3},
      {"-z,-x,y", 3},   {"-z,x,-y", 3},   {"y,z,x", 3},     {"-y,z,-x", 3},    {"y,-z,-x", 3},    {"-y,-z,x", 3},
      {"y,x,-z", 2},    {"-y,-x,-z", 2},  {"y,-x,z", 4},    {"-y,x,z", 4},     {"x,z,-y", 4},     {"-x,z,y", 2},
      {"-x,-z,-y", 2},  {"x,-z,y", 4},    {"z,y,-x", 4},    {"z,-y,x", 2},     {"-z,y,x", 4},     {"-z,-y,-x", 2},
      {"x,y,z", 1},     {"-y,x-y,z", 3},  {"-x+y,-x,z", 3}, {"-x,-y,z", 2},    {"y,-x+y,z", 6},   {"x-y,x,z", 6},
      {"y,x,-z", 2},    {"x-y,-y,-z", 2}, {"-x,-x+y,-z", 2}, {"-y,-x,-z", 2},  {"-x+y,y,-z", 2},  {"x,x-y,-z", 2},
  }};
  for (std::size_t j = 0; j < table.size(); ++j) {
    const fio::Mat3i r = rot(table[j].first);
    EXPECT_EQ(Reference_Rotations[j], r) << j + 1;
    EXPECT_EQ(axes_rotation(r), table[j].second) << table[j].first;
    // Each row is found at its own index in its half (the repeats of the hexagonal half are
    // found in the cubic half first over the whole table).
    int32_t idx = 0;
    // The bounds given to searchop are 1-based and inclusive. Searching one half at a time is what
    // lets row 28 be found as 28, not as its twin in row 2.
    const int32_t first = j < 24 ? 1 : 25, last = j < 24 ? 24 : 36;
    searchop(r, first, last, idx);
    EXPECT_EQ(idx, int32_t(j + 1)) << table[j].first;
    fio::Mat3i m = r;
    // Negating a proper rotation gives its product with the inversion. searchop reports such a
    // matrix as the negative index of the proper row, so -x,-y,z gives 2 and x,y,-z gives -2.
    for (auto& e : m.a) e = -e;
    searchop(m, first, last, idx);
    EXPECT_EQ(idx, -int32_t(j + 1)) << table[j].first;
  }
  // The order follows from trace and determinant. With determinant -1 the traces -3, 1, 0, -1 and
  // -2 give -1, -2, -3, -4 and -6; y,-x,-z, for example, has trace -1 and so is -4.
  const std::pair<std::string_view, int32_t> improper[] = {
      {"-x,-y,-z", -1}, {"x,y,-z", -2}, {"y,-x,-z", -4}, {"-y,x-y,-z", -6}, {"-z,-x,-y", -3}};
  for (const auto& [t, o] : improper) EXPECT_EQ(axes_rotation(rot(t)), o) << t;
  EXPECT_EQ(axes_rotation(fio::Mat3i::from_rows({{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}})), -2);
  // Zero is the answer for a matrix whose trace and determinant belong to no crystallographic
  // rotation.
  EXPECT_EQ(axes_rotation(fio::Mat3i::from_rows({{{2, 0, 0}, {0, 1, 0}, {0, 0, -1}}})), 0);  // trace 2, det -2
  EXPECT_EQ(axes_rotation(fio::Mat3i::from_rows({{{1, 1, 0}, {0, 1, 0}, {0, 0, -1}}})), -2);  // only trace and det count
  EXPECT_EQ(axes_rotation(fio::Mat3i::from_rows({{{-1, 0, 0}, {0, 1, 0}, {0, 0, 2}}})), 0);  // det -2

  int32_t idx = 99;
  // The identity stands in rows 1 and 25, and the lowest index inside the range wins: 1 over the
  // whole table, 25 over the hexagonal half.
  searchop(rot("x,y,z"), 1, 36, idx);
  EXPECT_EQ(idx, 1);
  searchop(rot("x,y,z"), 25, 36, idx);
  EXPECT_EQ(idx, 25);
  searchop(rot("-x,-y,-z"), 1, 24, idx);
  EXPECT_EQ(idx, -1);
  searchop(rot("-y,-x,z"), 1, 24, idx);  // improper: the negative of row 13
  EXPECT_EQ(idx, -13);

  const std::string prefix = " Try to re-write your S.O. using a rotational part";
  // An error left from before must not survive: the failing search below replaces this text, it
  // does not append to it.
  symmetry_error.set(" earlier");
  // This is row 26, outside the range 1 to 24, so the index becomes 0. The message names a space
  // group by the range searched: 1 to 24, 25 to 36, or both groups for other bounds such as 1 to
  // 12.
  searchop(rot("-y,x-y,z"), 1, 24, idx);
  EXPECT_EQ(idx, 0);
  EXPECT_EQ(symmetry_error.text(), prefix + " identical to a S.O. of the space group P m -3 m");
  searchop(rot("z,x,y"), 25, 36, idx);
  EXPECT_EQ(symmetry_error.text(), prefix + " identical to a S.O. of the space group P 6/m m m");
  searchop(rot("y,x,-z"), 1, 12, idx);
  EXPECT_EQ(symmetry_error.text(), prefix + " identical to a S.O. of the space group P m -3 m or P 6/m m m");
  // The wider range reaches row 13, and a successful search clears the error of the call before.
  searchop(rot("y,x,-z"), 1, 36, idx);
  EXPECT_FALSE(symmetry_error.failed);
}

TEST_F(Symbols, LatticeTestsAndLetters) {
  // Whole-number components, negative ones included, are lattice translations of a primitive cell.
  // The letter may be lower case or followed by a blank, as the later calls show.
  EXPECT_TRUE(lattice_trans({1, 0, -2}, "P"));
  EXPECT_FALSE(lattice_trans({0.5f, 0.5f, 0}, "P"));
  EXPECT_TRUE(lattice_trans({0.5f, 0.5f, 1}, "c"));
  EXPECT_TRUE(lattice_trans({0, 0.5f, 0.5f}, "F"));
  EXPECT_TRUE(lattice_trans({2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f}, "R"));
  // Adding 1 to the first two components gives (1/3, 2/3, 2/3), the second centring vector of R.
  EXPECT_TRUE(lattice_trans({-2.0f / 3.0f, -1.0f / 3.0f, 2.0f / 3.0f}, "R"));
  EXPECT_FALSE(lattice_trans({0.5f, 0.5f, 0}, "A"));
  EXPECT_TRUE(lattice_trans({0.5f, 0.5f, 0.5f}, "I "));
  EXPECT_FALSE(lattice_trans({0.5f, 0.5f, 0}, "z"));
  // The letter Z has no fixed vectors: lattice_trans compares with the lattice that latsym last
  // loaded. After P nothing matches (1/2, 1/2, 0); after the two vectors below, (2/3, 1, 0)
  // matches the second one modulo 1.
  latsym("P");
  EXPECT_FALSE(lattice_trans({0.5f, 0.5f, 0}, "Z"));
  const std::vector<Vec3f> v = {{1.0f / 3.0f, 0, 0}, {2.0f / 3.0f, 0, 0}};
  latsym("Z", 2, v);
  EXPECT_TRUE(lattice_trans({2.0f / 3.0f, 1, 0}, "Z"));
  EXPECT_FALSE(lattice_trans({0.5f, 0, 0}, "Z"));

  // The expected letters of the two functions: max_conv for max_conv_lattice_type, which falls
  // back to P, and type for get_lattice_type, which answers Z when the vectors are no conventional
  // set.
  struct Case {
    std::vector<Vec3f> v;
    std::string max_conv, type;
  };
  // The functions part where no letter fits exactly. (1/2, 0, 0) gives P and Z; the three F
  // vectors plus the body centring give F and Z. The match has a tolerance, as 0.499 passes for
  // 1/2, but components are not reduced modulo 1, so (-1/2, 1/2, 1/2) is not read as I.
  const Case cases[] = {
      {{{0.5f, 0.5f, 0}, {0, 0.5f, 0.5f}}, "F", "F"},
      {{{0.5f, 0.5f, 0.5f}}, "I", "I"},
      {{{2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f}, {1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f}}, "R", "R"},
      {{{0.5f, 0, 0}}, "P", "Z"},
      {{{0.499f, 0.5f, 0}}, "C", "C"},
      {{{0.5f, 0.5f, 0}}, "C", "C"},
      {{{0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}}, "F", "F"},
      {{{-0.5f, 0.5f, 0.5f}}, "P", "Z"},
      {{{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0}}, "I", "I"},
      {{{0.5f, 0.5f, 0}, {0.5f, 0, 0.5f}, {0, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}}, "F", "Z"},
  };
  for (const Case& c : cases) {
    fio::FStr<1> a, b;
    max_conv_lattice_type(int32_t(c.v.size()), c.v, a);
    get_lattice_type(int32_t(c.v.size()), c.v, b);
    EXPECT_EQ(a.view(), c.max_conv) << c.v[0][0] << " " << c.v.size();
    EXPECT_EQ(b.view(), c.type) << c.v[0][0] << " " << c.v.size();
  }
  fio::FStr<1> a;
  // A count of zero or below means no centring vectors, hence P.
  max_conv_lattice_type(0, {}, a);
  EXPECT_EQ(a.view(), "P");
  max_conv_lattice_type(-3, {}, a);
  EXPECT_EQ(a.view(), "P");
}

TEST_F(Symbols, CrystalSystems) {
  // Joins the system number and the family letter. The number is needed because trigonal and
  // hexagonal share the letter h: they come out as 5h and 6h.
  auto system = [](std::vector<std::string_view> texts) {
    int32_t s = -1;
    fio::FStr<1> f;
    get_crystal_system_r_st(int32_t(texts.size()), texts, s, f);
    return std::to_string(s) + f.str();
  };
  EXPECT_EQ(system({"x,y,z", "-x,-y,z", "-y,x,z", "y,-x,z"}), "4t");
  EXPECT_EQ(system({"x,y,z", "-x,-y,-z"}), "1a");
  EXPECT_EQ(system({"x,y,z", "x,-y,z"}), "2m");
  EXPECT_EQ(system({"x,y,z", "-x,-y,z", "x,-y,-z", "-x,y,-z"}), "3o");
  EXPECT_EQ(system({"x,y,z", "-y,x-y,z", "-x+y,-x,z"}), "5h");
  EXPECT_EQ(system({"x,y,z", "x-y,x,z", "-y,x-y,z", "-x,-y,z", "-x+y,-x,z", "y,-x+y,z"}), "6h");
  // An empty operator list counts as triclinic and is not an error.
  EXPECT_EQ(system({}), "1a");

  // The start values 42 and "q" show that a failed call leaves both outputs alone. The second
  // matrix has trace 2 and determinant 0, which is no rotation order.
  int32_t s = 42;
  fio::FStr<1> f("q");
  const std::vector<fio::Mat3i> bad = {fio::Mat3i::identity(), fio::Mat3i::from_rows({{{2, 0, 0}, {0, 0, 0}, {0, 0, 0}}})};
  get_crystal_system_r_op(2, bad, s, f);
  EXPECT_TRUE(symmetry_error.failed);
  EXPECT_EQ(symmetry_error.text(), " Axes rotation wrong");
  EXPECT_EQ(s, 42);
  EXPECT_EQ(f.view(), "q");
}

TEST_F(Symbols, LaueClassAndPointGroupOrientations) {
  using P = std::pair<std::string, std::string>;
  EXPECT_EQ(laue_pg(*group_of({"x,y,z", "-x,-y,z", "-y,x,z", "y,-x,z", "-x,y,-z", "x,-y,-z", "y,x,-z", "-y,-x,-z"}, 2, false)),
            (P{"4/mmm", "4/mmm"}));
  // P -4 m 2 with -x,y,z before x,-y,z, then after it; P -4 2 m.
  EXPECT_EQ(laue_pg(*group_of({"x,y,z", "-x,-y,z", "y,-x,-z", "-y,x,-z", "-x,y,z", "x,-y,z", "-y,-x,-z", "y,x,-z"}, 1, false)),
            (P{"4/mmm", "-4m2"}));
  EXPECT_EQ(laue_pg(*group_of({"x,y,z", "-x,-y,z", "y,-x,-z", "-y,x,-z", "x,-y,z", "-x,y,z", "-y,-x,-z", "y,x,-z"}, 1, false)),
            (P{"4/mmm", "-42m"}));
  EXPECT_EQ(laue_pg(*group_of({"x,y,z", "-x,-y,z", "y,-x,-z", "-y,x,-z", "x,-y,-z", "-x,y,-z", "-y,-x,z", "y,x,z"}, 1, false)),
            (P{"4/mmm", "-42m"}));
  EXPECT_EQ(laue_pg(*group_of({"x,y,z", "-x,y,-z"}, 1, false)), (P{"2/m", "2"}));
  EXPECT_EQ(laue_pg(*group_of({"x,y,z", "x,-y,z"}, 1, false)), (P{"2/m", "m"}));
  // The next three cases hold one two-fold axis and two mirrors, with the axis along z, x and y in
  // turn. The name puts the 2 in the place of that axis: mm2, 2mm, m2m.
  EXPECT_EQ(laue_pg(*group_of({"x,y,z", "-x,-y,z", "x,-y,z", "-x,y,z"}, 1, false)), (P{"mmm", "mm2"}));
  EXPECT_EQ(laue_pg(*group_of({"x,y,z", "x,-y,-z", "x,-y,z", "x,y,-z"}, 1, false)), (P{"mmm", "2mm"}));
  EXPECT_EQ(laue_pg(*group_of({"x,y,z", "-x,y,-z", "x,y,-z", "-x,y,z"}, 1, false)), (P{"mmm", "m2m"}));
  // On hexagonal axes the direction of the two-folds sets the orientation: -y,-x,-z lies along
  // [1-10] and gives 312, while y,x,-z in the next case lies along [110] and gives 32.
  EXPECT_EQ(laue_pg(*group_of({"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"}, 1, true)),
            (P{"-31m", "312"}));
  EXPECT_EQ(laue_pg(*group_of({"x,y,z", "-y,x-y,z", "-x+y,-x,z", "y,x,-z", "x-y,-y,-z", "-x,-x+y,-z"}, 1, true)),
            (P{"-3m", "32"}));
  // A mirror is judged by its normal: y,x,z is the inverse of the two-fold -y,-x,-z, so this group
  // falls into -31m like 312.
  EXPECT_EQ(laue_pg(*group_of({"x,y,z", "-y,x-y,z", "-x+y,-x,z", "y,x,z", "x-y,-y,z", "-x,-x+y,z"}, 1, true)),
            (P{"-31m", "31m"}));
  // These are rhombohedral axes with the three-fold along [111]. The two-fold -y,-x,-z, which
  // means -31m on hexagonal axes, belongs to -3m here, so the hexagonal flag must be right.
  EXPECT_EQ(laue_pg(*group_of({"x,y,z", "z,x,y", "y,z,x", "-y,-x,-z", "-x,-z,-y", "-z,-y,-x"}, 2, false)),
            (P{"-3m", "-3m"}));
  // A centric trigonal group whose reduced list holds proper rotations only (as built from
  // generators): the two-fold decides the orientation.
  EXPECT_EQ(laue_pg(*group_of({"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"}, 2, true)),
            (P{"-31m", "-31m"}));
  EXPECT_EQ(laue_pg(*group_of({"x,y,z", "-y,x-y,z", "-x+y,-x,z", "y,x,-z", "x-y,-y,-z", "-x,-x+y,-z"}, 2, true)),
            (P{"-3m", "-3m"}));
  EXPECT_EQ(laue_pg(*group_of({"x,y,z", "-x,-y,-z"}, 1, false)), (P{"", ""}));  // T2 = 0, N = 2: no row
  // With the inversion held in centre_code and not in the list, the group of the case above is
  // recognised.
  EXPECT_EQ(laue_pg(*group_of({"x,y,z"}, 2, false)), (P{"-1", "-1"}));
  // Five operators with two three-folds fit no row: blank texts without an error.
  EXPECT_EQ(laue_pg(*group_of({"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-x,-y,z", "x,y,-z"}, 1, true)), (P{"", ""}));
  EXPECT_FALSE(symmetry_error.failed);

  // An empty list also gives blank texts, but unlike the unmatched lists above it sets an error.
  EXPECT_EQ(laue_pg(*group_of({}, 1, false)), (P{"", ""}));
  EXPECT_EQ(symmetry_error.text(), " No symmetry operators are given");
  auto g = group_of({"x,y,z"}, 1, false);
  // The count is raised by hand because this matrix has no operator text that group_of could be
  // given as a rotation. Trace 2 with determinant 0 stops the classification.
  g->reduced_op_count = 2;
  g->ops[1].rotation = fio::Mat3i::from_rows({{{2, 0, 0}, {0, 0, 0}, {0, 0, 0}}});
  EXPECT_EQ(laue_pg(*g), (P{"", ""}));
  EXPECT_EQ(symmetry_error.text(), " Rotation Not Determined");
}

TEST_F(Symbols, ElementSeitzAndShubnikovSymbols) {
  fio::FStr<30> s;
  get_symel(rot("-x,-y,z"), s);
  EXPECT_EQ(s.trim(), "  2 ( 0, 0, z)");
  get_symel(rot("-x,-y,-z"), s);
  EXPECT_EQ(s.trim(), " -1");
  // With the flag set, symbols are looked up in the hexagonal half of the reference table. That is
  // why z,x,y, a cubic row, fails below with the message for P 6/m m m.
  current_hexagonal_axes = true;
  get_symel(rot("-x,-y,z"), s);
  EXPECT_EQ(s.trim(), "  2 ( 0, 0, z)");
  get_symel(rot("x,y,-z+0"), s);
  EXPECT_EQ(s.trim(), "  m ( x, y, 0)");
  get_symel(rot("z,x,y"), s);
  EXPECT_TRUE(symmetry_error.failed);
  EXPECT_EQ(symmetry_error.text(),
            " Try to re-write your S.O. using a rotational part identical to a S.O. of the space group P 6/m m m");

  fio::FStr<21> k;
  // The lookup succeeds and so clears the error that get_symel left. The comparison uses view(),
  // not trim(), so the column layout over all 21 characters is part of the test.
  get_symkov(rot("x,y,z"), k);
  EXPECT_FALSE(symmetry_error.failed);
  EXPECT_EQ(k.view(), "  1            ->  h1");
  current_hexagonal_axes = false;
  get_symkov(rot("-x,-y,z"), k);
  EXPECT_EQ(k.view(), "  2 ( 0, 0, z) ->  h4");
  get_symkov(rot("y,-x,-z"), k);
  EXPECT_EQ(k.view(), "-4+ ( 0, 0, z) -> h38");

  fio::FStr<19> m;
  // The text is the matrix applied to Mx, My, Mz as it stands: row -x+y becomes -Mx+My, and the
  // inversion turns all three signs.
  decodmatmag(rot("-x,-y,-z"), m);
  EXPECT_EQ(m.view(), "(-Mx,-My,-Mz)      ");
  current_hexagonal_axes = true;
  decodmatmag(rot("-y,x-y,z"), m);
  EXPECT_EQ(m.view(), "(   -My, Mx-My, Mz)");
  decodmatmag(rot("-x+y,-x,-z"), m);
  EXPECT_EQ(m.view(), "(-Mx+My,-Mx   ,-Mz)");
  current_hexagonal_axes = false;
  decodmatmag(rot("-y,x-y,z"), m);  // hexagonal rows keep their own texts without the flag
  EXPECT_EQ(m.view(), "(   -My, Mx-My, Mz)");
  // A shear is in neither half of the table, so the message names both space groups.
  decodmatmag(fio::Mat3i::from_rows({{{1, 1, 0}, {0, 1, 0}, {0, 0, 1}}}), m);
  EXPECT_EQ(symmetry_error.text(), " Try to re-write your S.O. using a rotational part identical to a S.O. of the "
                                   "space group P m -3 m or P 6/m m m");

  // The fill of # shows how far get_seitz writes. The first call sets 23 characters and leaves the
  // last seven as they were.
  fio::FStr<30> z("##############################");
  get_seitz(2, {0, 0, 0.5f}, z);
  EXPECT_EQ(z.view(), "{-x,-y, z|  0   0  1/2}#######");
  get_seitz(2, {0.1f, 0, -0.5f}, z);
  EXPECT_EQ(z.view(), "{-x,-y, z|  0 -1/2}1/2}#######");
  get_seitz(49, {0, 0, 0}, z);
  EXPECT_TRUE(symmetry_error.failed);
  // The number depends on the axes flag: 2 was -x,-y,z above and is -y,x-y,z from here on. The
  // hexagonal rotation texts are wider, so 27 characters are written, not 23.
  current_hexagonal_axes = true;
  get_seitz(2, {0, 0, 1.0f / 6.0f}, z);  // -y,x-y,z
  EXPECT_EQ(z.view(), "{  -y, x-y, z|  0   0  1/6}###");
  get_seitz(6, {0, 0, 0}, z);  // x-y,x,z
  EXPECT_EQ(z.view().substr(0, 27), "{ x-y, x  , z|  0   0   0 }");
  current_hexagonal_axes = false;

  fio::FStr<30> c;
  get_seitz_symbol(2, 1, {0.5f, 0, 0}, c);
  EXPECT_EQ(c.trim(), "(4x|1/2,0,0)");
  // The second argument is the time reversal sign; -1 adds the prime after the bracket.
  get_seitz_symbol(2, -1, {0.5f, 0, 0}, c);
  EXPECT_EQ(c.trim(), "(4x|1/2,0,0)'");
  get_seitz_symbol(34, 1, {0, 0, -0.25f}, c);
  EXPECT_EQ(c.trim(), "(mz|0,0,-1/4)");
  current_hexagonal_axes = true;
  get_seitz_symbol(24, 1, {0, 0, 0}, c);
  EXPECT_EQ(c.trim(), "(m3|0,0,0)");
  current_hexagonal_axes = false;

  fio::FStr<40> sh;
  get_shubnikov_operator_symbol(fio::Mat3i::identity(), rot("-x,-y,-z"), {0, 0, 0}, sh);
  EXPECT_EQ(sh.trim(), "(x,y,z;-u,-v,-w)");
  // The translation enters only the position half, as y+1/2. The moment half comes from the second
  // matrix alone, and a zero row in it is written as 0, as the last case shows.
  get_shubnikov_operator_symbol(rot("-x,y,-z"), rot("x,y,z"), {0, 0.5f, 0}, sh);
  EXPECT_EQ(sh.trim(), "(-x,y+1/2,-z;u,v,w)");
  get_shubnikov_operator_symbol(fio::Mat3i::identity(), fio::Mat3i::from_rows({{{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}}),
                                {0, 0, 0}, sh);
  EXPECT_EQ(sh.trim(), "(x,y,z;0,v,0)");
}
