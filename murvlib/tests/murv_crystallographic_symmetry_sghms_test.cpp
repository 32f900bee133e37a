// The Hermann-Mauguin builder on its own: the operators of a symbol in each crystal family,
// crystal systems, counts and Bravais symbols, the syntax checks and their messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"

using namespace murv;

namespace {

// The -9 defaults are sentinels. None of the codes or counts expected in these tests is negative,
// so a field still at -9 after a call was never written by the builder.
struct HmResult {
  int32_t system = -9, centre = -9, lattice = -9, n = -9;
  std::array<fio::Mat3i, 24> rot{};
  std::array<Vec3f, 24> tra{};
  fio::FStr<2> bravais{"??"};
  // The index counts from 1 to match the operator numbers in the case tables. Passing 0 would wrap
  // to a huge array index, so callers check the range against n first. The text buffer is
  // blank-padded to 40 characters, hence the trim.
  std::string op(int k) const {  // operator k (from 1) as text
    fio::FStr<40> t;
    get_symsymbi(rot[std::size_t(k - 1)], tra[std::size_t(k - 1)], t);
    return t.trim();
  }
};

// Only the numeric results are returned here. Success or failure stays in the global
// symmetry_error, so it has to be examined before the next builder call replaces it.
HmResult hms(std::string_view symbol) {
  HmResult r;
  get_so_from_hms(symbol, r.system, r.centre, r.lattice, r.n, r.rot, r.tra, r.bravais);
  return r;
}

// The index is a position in the builder's output, so these cases fix the order of the operators
// as well as their content. For "P m m 2" the mirror -x,y,z must come second and the twofold axis
// -x,-y,z fourth; the same group in another order would fail.
struct OpCase {
  const char* symbol;
  int index;
  const char* text;
};

TEST(GetSoFromHms, OperatorsOfDocumentedSymbols) {
  const std::vector<OpCase> cases = {
      {"P 21/c", 2, "-x,y+1/2,-z+1/2"},   {"p 21/c", 2, "-x,y+1/2,-z+1/2"},
      {"P21/c", 2, "-x,y+1/2,-z+1/2"},    {"P c", 2, "x,-y,z+1/2"},
      {"P 1 1 21/b", 2, "-x,-y+1/2,z+1/2"},
      {"P m m 2", 2, "-x,y,z"},           {"P m m 2", 3, "x,-y,z"},           {"P m m 2", 4, "-x,-y,z"},
      {"P m m m", 2, "x,-y,-z"},          {"P m m m", 3, "-x,y,-z"},          {"P m m m", 4, "-x,-y,z"},
      {"P 21 21 21", 2, "x+1/2,-y+1/2,-z"}, {"P 21 21 21", 3, "-x,y+1/2,-z+1/2"},
      {"P 21 21 21", 4, "-x+1/2,-y,z+1/2"},
      {"C m c a", 2, "x+1/2,-y+1/2,-z"},  {"C m c a", 3, "-x+1/2,y,-z+1/2"},  {"C m c a", 4, "-x,-y+1/2,z+1/2"},
      {"I m m a", 2, "x+1/2,-y+1/2,-z+1/2"}, {"I m m a", 3, "-x+1/2,y,-z+1/2"}, {"I m m a", 4, "-x,-y+1/2,z"},
      {"F d d d", 2, "x,-y+1/4,-z+1/4"},  {"F d d d", 3, "-x+1/4,y,-z+1/4"},  {"F d d d", 4, "-x+1/4,-y+1/4,z"},
      {"I 41/a", 2, "-y+3/4,x+1/4,z+1/4"},
      {"I 41/a m d", 2, "-y+1/4,x+3/4,z+1/4"}, {"I 41/a m d", 5, "-x,y,z"},
      {"P 42/n", 2, "-y,x+1/2,z+1/2"},
      {"P 42/n b c", 2, "-y+1/2,x,z+1/2"}, {"P 42/n b c", 5, "-x,y+1/2,z"},
      {"P 41 2 2", 5, "y,x,-z+3/4"},      {"I -4 2 d", 2, "y,-x,-z"},         {"I -4 2 d", 5, "x,-y+1/2,-z+1/4"},
      {"P 6", 2, "x-y,x,z"},              {"P 6", 3, "-y,x-y,z"},             {"P 6", 4, "-x,-y,z"},
      {"P 6", 5, "-x+y,-x,z"},            {"P 6", 6, "y,-x+y,z"},
      {"P -6 c 2", 4, "x,y,-z+1/2"},      {"P 31 1 2", 4, "-y,-x,-z+2/3"},
      {"P 61 2 2", 7, "y,x,-z+1/3"},      {"P 31 2 1", 4, "y,x,-z"},          {"P 3 c 1", 4, "-y,-x,z+1/2"},
      {"P 21 3", 2, "x+1/2,-y+1/2,-z"},   {"P 21 3", 3, "-x,y+1/2,-z+1/2"},   {"P 21 3", 4, "-x+1/2,-y,z+1/2"},
      {"P 41 3 2", 13, "y+3/4,x+1/4,-z+1/4"}, {"I 41 3 2", 13, "y+1/4,x+3/4,-z+3/4"},
      {"F 41 3 2", 13, "y+1/4,x+1/4,-z+1/4"}, {"P m -3 n", 13, "y+1/2,x+1/2,z+1/2"},
      {"F m -3 c", 13, "y,x,z+1/2"},
  };
  for (const OpCase& c : cases) {
    const HmResult r = hms(c.symbol);
    SCOPED_TRACE(std::string(c.symbol) + " operator " + std::to_string(c.index));
    ASSERT_FALSE(symmetry_error.failed) << symmetry_error.text();
    // This stops the test before op() reads a slot that the builder did not fill. The arrays hold
    // 24 entries, but only the first n belong to the symbol.
    ASSERT_GE(r.n, c.index);
    EXPECT_EQ(r.op(1), "x,y,z");
    EXPECT_EQ(r.op(c.index), c.text);
  }
}

// Here n leaves out both the inversion centre and the lattice centring. "F d -3 m" has n = 24 with
// centre code 2 and lattice code 7 (F), so the full group has 24 x 2 x 4 = 192 operators.
struct ShapeCase {
  const char* symbol;
  int32_t system, centre, lattice, n;
  const char* bravais;
};

TEST(GetSoFromHms, SystemsCountsCentresAndBravaisSymbols) {
  const std::vector<ShapeCase> cases = {
      {"P 1", 1, 1, 1, 1, "aP"},        {"P -1", 1, 2, 1, 1, "aP"},       {"P 21/c", 2, 2, 1, 2, "mP"},
      {"B 1 1 2/b", 2, 2, 3, 2, "mB"},  {"C 2/c", 2, 2, 4, 2, "mC"},      {"P m m 2", 3, 1, 1, 4, "oP"},
      {"P m m m", 3, 2, 1, 4, "oP"},    {"F d d d", 3, 2, 7, 4, "oF"},    {"P 4", 4, 1, 1, 4, "tP"},
      {"I 41/a m d", 4, 2, 5, 8, "tI"}, {"P 4 -3", 4, 1, 1, 4, "tP"},     {"P 3", 5, 1, 1, 3, "hP"},
      {"R -3 c", 5, 2, 6, 6, "hR"},     {"P 6", 6, 1, 1, 6, "hP"},        {"P -6", 6, 1, 1, 6, "hP"},
      {"P 63/m m c", 6, 2, 1, 12, "hP"}, {"P m -3", 7, 2, 1, 12, "cP"},   {"P m -3 m", 7, 2, 1, 24, "cP"},
      {"F d -3 m", 7, 2, 7, 24, "cF"},  {"I a -3 d", 7, 2, 5, 24, "cI"},  {"P 21 3", 7, 1, 1, 12, "cP"},
  };
  for (const ShapeCase& c : cases) {
    const HmResult r = hms(c.symbol);
    SCOPED_TRACE(c.symbol);
    EXPECT_FALSE(symmetry_error.failed) << symmetry_error.text();
    EXPECT_EQ(r.system, c.system);
    EXPECT_EQ(r.centre, c.centre);
    EXPECT_EQ(r.lattice, c.lattice);
    EXPECT_EQ(r.n, c.n);
    EXPECT_EQ(r.bravais.trim(), c.bravais);
  }
}

// Adding ten before taking the fraction costs low bits, and the test wants exactly that result.
// Floats near 10 are 2^-20 apart, so 1/3 comes back as about 0.33333302 rather than 0.33333334.
// The comparison is exact, so computing the thirds directly would fail even though the value is
// closer.
TEST(GetSoFromHms, ThirdsAreReducedAfterAddingTen) {
  const HmResult r = hms("P 31");
  ASSERT_EQ(r.n, 3);
  const float one = (10.0f + 1.0f / 3.0f) - 10.0f;
  const float two = (10.0f + 2.0f / 3.0f) - 10.0f;
  EXPECT_EQ(r.tra[1][2], one);
  EXPECT_EQ(r.tra[2][2], two);
}

// The lattice column shows how far parsing got. A fault found after the lattice letter leaves that
// letter's number, such as 4 for "C m c e", while an unknown letter leaves 0.
struct ErrorCase {
  const char* symbol;
  const char* message;
  int32_t lattice;  // lattice number left behind
};

TEST(GetSoFromHms, SyntaxErrors) {
  const std::vector<ErrorCase> cases = {
      {"C m c e", " The symbol: E is not allowed", 4},
      {"P 5", " The fivefold axis is not allowed", 1},
      {"P 24", " Screw axis: 2 4 not allowed", 1},
      {"P mm", " The symbol: M has been repeated within the same symmetry direction", 1},
      {"P 2m", " A rotation axis cannot be immediately followed by a plane\r within the same symmetry direction", 1},
      {"P m2 m m", " A mirror plane cannot be immediately followed by a rotation axis\r within the same symmetry direction", 1},
      {"P 2/mc", " There is more than one plane within the same symmetry direction", 1},
      {"R 3 2:h", " The symbol: : is not allowed", 6},
      {"X 1", " Wrong space-group symbol: X 1", 0},
  };
  for (const ErrorCase& c : cases) {
    const HmResult r = hms(c.symbol);
    SCOPED_TRACE(c.symbol);
    EXPECT_TRUE(symmetry_error.failed);
    // The whole text is compared, including the leading blank, the upper-cased symbol and the
    // embedded carriage return in the longer messages.
    EXPECT_EQ(symmetry_error.text(), c.message);
    EXPECT_EQ(r.lattice, c.lattice);
    // After an error the operator count is 1, not 0 and not the -9 it started with.
    EXPECT_EQ(r.n, 1);
  }
  // A blank symbol is refused the same way.
  const HmResult blank = hms("   ");
  EXPECT_TRUE(symmetry_error.failed);
  EXPECT_EQ(blank.lattice, 0);
  // The unrecognised letter writes neither the system nor the centre code.
  const HmResult x = hms("X 1");
  EXPECT_EQ(x.system, -9);
  EXPECT_EQ(x.centre, -9);
}

// "P m -3 m" needs 24 operators but the arrays offer 8, so the builder must report an error
// instead of writing past the end.
TEST(GetSoFromHms, TooSmallArraysAreRefused) {
  std::array<fio::Mat3i, 8> rot{};
  std::array<Vec3f, 8> tra{};
  int32_t s = 0, c = 0, l = 0, n = 0;
  fio::FStr<2> b;
  get_so_from_hms("P m -3 m", s, c, l, n, rot, tra, b);
  EXPECT_TRUE(symmetry_error.failed);
}

TEST(CheckSymbolHm, ScrewOrderAndAllowedWords) {
  // Builds the direction table by hand so the check runs without the symbol parser. Each of the
  // three directions has four character slots, filled up with blanks; "21" becomes '2', '1', ' ',
  // ' '.
  auto table = [](std::string_view a, std::string_view b, std::string_view c) {
    Hm_Directions d{};
    const std::string_view w[3] = {a, b, c};
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t p = 0; p < 4; ++p) d[i][p] = p < w[i].size() ? w[i][p] : ' ';
    return d;
  };
  // A screw subscript has to be smaller than the axis order: 42 and 65 pass because 2 < 4 and 5 <
  // 6. The letters are upper case because the table is passed directly.
  for (const char* ok : {"42", "21", "65", "-3", "4/M", "63/M"}) {
    check_symbol_hm(table(ok, "M", "C"));
    EXPECT_FALSE(symmetry_error.failed) << ok << ": " << symmetry_error.text();
  }
  // The bad axis stands in the third direction, behind two valid ones, so a check that looked at
  // the first direction alone would miss it. 24 is refused because 4 is not below 2.
  check_symbol_hm(table("M", "M", "24"));
  EXPECT_EQ(symmetry_error.text(), " Screw axis: 2 4 not allowed");
}

}  // namespace
