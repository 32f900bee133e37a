// Geometric symbols of operators: the printed forms, the glide letters, the location texts,
// and every operator of the 230 standard groups against cctbx's description of it (type,
// sense, screw or glide part, location of the element).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/tests/test_support.h"

using namespace murv;

namespace {

// Prints the geometric symbol of an operator and checks it, either against the exact text or by
// reading the text back into numbers. The helpers turn a location such as x,-x+1/2,0 into one
// coefficient and one constant per coordinate, from which they derive its dimension, its direction
// and whether a point lies on it. The last test splits a symbol into head, screw or glide vector
// and location, and compares each part with a table row. Printing leaves a point in
// crystallographic_symmetry_state, so the fixture clears that state before each test.
class Symbols : public ::testing::Test {
 protected:
  void SetUp() override {
    crystallographic_symmetry_state.reset();
    crystallographic_symmetry_state.reset();
  }
};

std::string symbol_of(std::string_view xyz, std::size_t width = 100) {
  // The field starts full of # so that a character the call leaves unwritten survives the trim and
  // breaks the comparison.
  std::string s(width, '#');
  symmetry_symbol_xyz(xyz, fio::CharSpan(s));
  return fio::trim(s);
}

// Empty text counts as 0, which is what remains after the letter in a plain x. Signs are read by
// stod, so +1/2 gives 0.5 and -1/4 gives -0.25.
double fraction(std::string_view s) {
  if (s.empty()) return 0.0;
  const std::size_t slash = s.find('/');
  if (slash == std::string_view::npos) return std::stod(std::string(s));
  return std::stod(std::string(s.substr(0, slash))) / std::stod(std::string(s.substr(slash + 1)));
}

// One coordinate of a location text: coefficient of the letter it uses (0 when constant) and
// constant part.
struct Coordinate {
  int letter = -1;  // 0 x, 1 y, 2 z
  double coefficient = 0.0;
  double constant = 0.0;
};

// Splits at commas, then at the letter: -x+1/2 has - before it, giving coefficient -1, and +1/2
// after it, giving constant 0.5. In 2x the coefficient is 2 and the constant 0. An item without a
// letter is all constant.
std::vector<Coordinate> parse_location(std::string_view text) {
  std::vector<Coordinate> out;
  std::stringstream ss{std::string(text)};
  std::string item;
  while (std::getline(ss, item, ',')) {
    Coordinate c;
    const std::size_t l = item.find_first_of("xyz");
    if (l == std::string::npos) {
      c.constant = fraction(item);
    } else {
      c.letter = item[l] - 'x';
      const std::string pre = item.substr(0, l);
      c.coefficient = pre.empty() ? 1.0 : pre == "-" ? -1.0 : fraction(pre);
      c.constant = fraction(item.substr(l + 1));
    }
    out.push_back(c);
  }
  return out;
}

// Counts distinct letters, not lettered coordinates: x,x,x is a line (1), x,-x+1/2,z a plane (2)
// and 0,0,0 a point (0).
int dimension(const std::vector<Coordinate>& loc) {
  std::set<int> letters;
  for (const Coordinate& c : loc)
    if (c.letter >= 0) letters.insert(c.letter);
  return int(letters.size());
}

// Whether the point lies on the location (for some values of its letters).
bool contains(const std::vector<Coordinate>& loc, const std::array<double, 3>& p) {
  std::array<double, 3> value{};
  std::array<bool, 3> known{};
  // The first coordinate that uses a letter fixes its value, and the second loop tests all three
  // coordinates with it. For x,-x+1/2,0 and the point (0.1, 0.4, 0), x becomes 0.1 and the second
  // coordinate gives -0.1 + 0.5 = 0.4, a match. Lettered coordinates need a non-zero coefficient.
  // Whole-cell shifts are not removed.
  for (std::size_t j = 0; j < 3; ++j) {
    const Coordinate& c = loc[j];
    if (c.letter >= 0 && !known[std::size_t(c.letter)]) {
      value[std::size_t(c.letter)] = (p[j] - c.constant) / c.coefficient;
      known[std::size_t(c.letter)] = true;
    }
  }
  for (std::size_t j = 0; j < 3; ++j) {
    const Coordinate& c = loc[j];
    const double v = c.letter >= 0 ? c.coefficient * value[std::size_t(c.letter)] + c.constant : c.constant;
    if (std::fabs(v - p[j]) > 2e-4) return false;
  }
  return true;
}

// Reads the coefficients as a vector, so x,-x+1/2,0 gives (1, -1, 0). This is an axis direction
// only when the location uses a single letter, which the caller asserts first.
std::array<double, 3> direction(const std::vector<Coordinate>& loc) {
  std::array<double, 3> d{};
  for (std::size_t j = 0; j < 3; ++j)
    if (loc[j].letter >= 0) d[j] = loc[j].coefficient;
  return d;
}

std::array<double, 3> read3(std::string_view text) {
  std::stringstream ss{std::string(text)};
  std::array<double, 3> v{};
  ss >> v[0] >> v[1] >> v[2];
  return v;
}

// Keeps the constants and drops any letters, so it suits centres and screw or glide vectors. The
// text must have three items.
std::array<double, 3> read_point(std::string_view text) {
  const std::vector<Coordinate> loc = parse_location(text);
  return {loc[0].constant, loc[1].constant, loc[2].constant};
}

bool same_mod_1(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  for (std::size_t i = 0; i < 3; ++i) {
    const double d = a[i] - b[i];
    if (std::fabs(d - std::round(d)) > 2e-4) return false;
  }
  return true;
}

using murv_test::split;

}  // namespace

TEST_F(Symbols, PrintedForms) {
  // Locations follow from the fixed points: -x+1/2 = x gives 1/4 for the inversion centre, and
  // -z+1/4 = z puts the d plane at 1/8. Shifts of 0.0001 or 0.0002 still print as the identity,
  // and 0.123, which has no fitting fraction, prints as stars.
  const std::vector<std::pair<std::string_view, std::string_view>> cases{
      {"x,y,z", "1"},
      {"x+0.0001,y+0.0002,z+0.0002", "1"},
      {"x+1/2,y+1/2,z", "t (1/2,1/2,0)"},
      {"-x,-y,-z", "-1 0,0,0"},
      {"-x+1/2,-y,-z+1/2", "-1 1/4,0,1/4"},
      {"-x,-y,z", "2 0,0,z"},
      {"-x,y+1/2,-z", "2 (0,1/2,0) 0,y,0"},
      {"-y,x,z", "4+ 0,0,z"},
      {"y,-x,z", "4- 0,0,z"},
      {"-y,x,z+1/4", "4+ (0,0,1/4) 0,0,z"},
      {"-y,x-y,z+1/3", "3+ (0,0,1/3) 0,0,z"},
      {"x,y,-z", "m x,y,0"},
      {"x,-y,z+1/2", "c x,0,z"},
      {"x+1/2,y,-z", "a x,y,0"},
      {"x+1/2,y+1/2,-z", "n (1/2,1/2,0) x,y,0"},
      {"x+1/4,y+1/4,-z+1/4", "d (1/4,1/4,0) x,y,1/8"},
      {"x,y,-z+1/2", "m x,y,1/4"},
      {"x+3/4,y+1/4,-z", "g (3/4,1/4,0) x,y,0"},
      {"y,-x,-z", "-4+ 0,0,z; 0,0,0"},
      {"-y,x,-z", "-4- 0,0,z; 0,0,0"},
      {"-y,x-y,-z", "-6- 0,0,z; 0,0,0"},
      {"z,x,y", "3+ x,x,x"},
      // The glide vector counts modulo whole translations: an a-glide, not a general glide.
      {"x-1/2,y,-z", "a x,y,0"},
      {"x+1/2,y-1/2,-z", "n (1/2,-1/2,0) x,y,0"},
      {"x+1/4,y-1/4,-z", "d (1/4,-1/4,0) x,y,0"},
      {"x+0.123,y,-z", "g (***/**,0,0) x,y,0"},
  };
  for (const auto& [xyz, expected] : cases) EXPECT_EQ(symbol_of(xyz), expected) << xyz;

  // Not a crystallographic rotation (trace 2, determinant -1): blank.
  std::string s(20, '#');
  symmetry_symbol_str(fio::Mat3i::from_rows({{{1, 0, 0}, {0, 1, 1}, {0, 1, 0}}}), {}, fio::CharSpan(s));
  EXPECT_EQ(fio::trim(s), "");

  // A 40-character field keeps the first 40 characters of a long symbol.
  const std::string longer = symbol_of("-z+1/4,-x+1/3,-y+1/5");
  // Makes sure that the 20-character field used next really cuts the text.
  ASSERT_GT(longer.size(), 20u);
  const std::string cut = symbol_of("-z+1/4,-x+1/3,-y+1/5", 20);
  EXPECT_EQ(cut, longer.substr(0, 20));

  // The operator form and the text form agree; a bad text leaves read_xsym's error.
  Sym_Op op{fio::Mat3i::from_rows({{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}), {0.0f, 0.0f, 0.25f}};
  std::string a(40, ' ');
  symmetry_symbol_op(op, fio::CharSpan(a));
  EXPECT_EQ(fio::trim(a), "4+ (0,0,1/4) 0,0,z");
  // Confirms that no error is pending, so the failure below belongs to the bad text.
  EXPECT_FALSE(symmetry_error.failed);
  symbol_of("x,y,q");
  EXPECT_TRUE(symmetry_error.failed);
}

TEST_F(Symbols, LocationTexts) {
  struct Case {
    Vec3f values, coefficients;
    Vec3i free;
    std::string_view text;
  };
  // The coefficients are scaled to the smallest one: 1 and 0.5 become 2x and x. A zero in free
  // prints the constant alone. An offset of 1e-7 disappears, while the constant 1 is printed and
  // not folded to 0.
  const std::vector<Case> cases{
      {{0.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 0.0f}, {1, 1, 0}, "2x,x,0"},
      {{0.25f, 0.0f, 0.5f}, {0.0f, 0.0f, 0.0f}, {0, 0, 0}, "1/4,0,1/2"},
      {{0.0f, 0.5f, -0.25f}, {1.0f, -1.0f, 0.0f}, {1, 1, 0}, "x,-x+1/2,-1/4"},
      {{0.0f, 1e-7f, 1.0f}, {1.0f, 2.0f, 0.0f}, {1, 1, 0}, "x,2x,1"},
  };
  for (const Case& c : cases) {
    fio::FStr<30> t;
    get_string_resolv(c.values, c.coefficients, c.free, t);
    EXPECT_EQ(t.trim(), c.text);
  }
}

// The sense construction keeps its auxiliary point between calls; reset() starts afresh.
TEST_F(Symbols, SensePointIsModuleState) {
  symbol_of("-y,x,z");
  EXPECT_EQ(crystallographic_symmetry_state.sense_point, (Vec3f{0.5f, 1.0f, 1.5f}));
  crystallographic_symmetry_state.reset();
  EXPECT_EQ(crystallographic_symmetry_state.sense_point, (Vec3f{}));
}

TEST_F(Symbols, EveryOperatorOfTheStandardGroupsAgreesWithCctbx) {
  const auto rows = murv_test::read_tsv_file(murv_test::data_path("group_analysis_symbols.txt"));
  ASSERT_FALSE(rows.empty()) << "missing fixture";
  int checked = 0;
  for (const std::vector<std::string>& f : rows) {
    ASSERT_EQ(f.size(), 6u) << f[0];
    const std::string& xyz = f[0];
    const int type = std::stoi(f[1]);
    const int sense = std::stoi(f[2]);
    // Columns 3 to 5 hold the axis direction, the screw or glide part, and a point on the symmetry
    // element.
    const std::array<double, 3> ev = read3(f[3]), intrinsic = read3(f[4]), origin = read3(f[5]);
    const std::string s = symbol_of(xyz);
    SCOPED_TRACE(xyz + " -> " + s);
    ++checked;
    if (type == 1) {
      // Searching backwards from position 0 makes rfind a prefix test: a pure translation needs
      // only to start with t and its bracket.
      EXPECT_TRUE(s == "1" || s.rfind("t (", 0) == 0);
      continue;
    }
    if (type == -1) {
      ASSERT_EQ(s.substr(0, 3), "-1 ");
      // An inversion centre may differ from the table's by whole cells.
      EXPECT_TRUE(same_mod_1(read_point(s.substr(3)), origin));
      continue;
    }
    const std::size_t blank = s.find(' ');
    ASSERT_NE(blank, std::string::npos);
    const std::string head = s.substr(0, blank);
    std::string rest = s.substr(blank + 1);
    if (type == -2) {
      std::array<double, 3> g{};
      const char letter = head[0];
      // The letters a, b and c imply their half-cell vector, and m leaves it at zero. Other glides
      // print the vector in brackets, which then replaces g.
      if (letter == 'a') g = {0.5, 0, 0};
      if (letter == 'b') g = {0, 0.5, 0};
      if (letter == 'c') g = {0, 0, 0.5};
      if (rest[0] == '(') {
        const std::size_t close = rest.find(')');
        g = read_point(rest.substr(1, close - 1));
        // Skips the bracket and the blank after it: in (1/2,1/2,0) x,y,0 the bracket closes at
        // index 10, so the location starts at 12.
        rest = rest.substr(close + 2);
      }
      EXPECT_NE(std::string("mabcndg").find(letter), std::string::npos) << "glide letter";
      // Glides of 1/2 and -1/2 along an axis are the same operation modulo the lattice.
      EXPECT_TRUE(same_mod_1(g, intrinsic));
      const std::vector<Coordinate> plane = parse_location(rest);
      EXPECT_EQ(dimension(plane), 2);
      EXPECT_TRUE(contains(plane, origin));
      continue;
    }
    // stoi stops at the trailing sign, so 4+ gives 4 and -4- gives -4. The sign is read separately
    // below, and a two-fold axis has none.
    const int order = std::stoi(head);
    EXPECT_EQ(order, type);
    const char our_sense = head.back() == '+' ? 1 : head.back() == '-' ? -1 : 0;
    std::vector<Coordinate> axis;
    if (type > 0) {
      std::array<double, 3> screw{};
      if (rest[0] == '(') {
        const std::size_t close = rest.find(')');
        screw = read_point(rest.substr(1, close - 1));
        rest = rest.substr(close + 2);
      }
      EXPECT_TRUE(same_mod_1(screw, intrinsic));
      axis = parse_location(rest);
      EXPECT_TRUE(contains(axis, origin));
    } else {
      // A rotoinversion prints its axis, a semicolon and its fixed point. That point is unique, so
      // it is compared without removing whole cells.
      const std::size_t semi = rest.find("; ");
      ASSERT_NE(semi, std::string::npos);
      axis = parse_location(rest.substr(0, semi));
      const std::array<double, 3> point = read_point(rest.substr(semi + 2));
      for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(point[i], origin[i], 2e-4);
      EXPECT_TRUE(contains(axis, point));
    }
    ASSERT_EQ(dimension(axis), 1);
    const std::array<double, 3> d = direction(axis);
    // A zero cross product accepts both parallel and opposite directions, because the printed axis
    // may run against the table's vector.
    const std::array<double, 3> cross{d[1] * ev[2] - d[2] * ev[1], d[2] * ev[0] - d[0] * ev[2], d[0] * ev[1] - d[1] * ev[0]};
    EXPECT_LT(std::fabs(cross[0]) + std::fabs(cross[1]) + std::fabs(cross[2]), 1e-4) << "axis direction";
    if (std::abs(type) != 2) {
      const double dot = d[0] * ev[0] + d[1] * ev[1] + d[2] * ev[2];
      // Reversing an axis reverses the sense of the same rotation: 4+ along 0,0,z agrees with
      // sense -1 about (0, 0, -1), where the dot product is -1.
      EXPECT_EQ(our_sense, dot > 0 ? sense : -sense) << "sense";
    }
  }
  // Fails when the fixture is cut short, so a nearly empty table cannot pass.
  EXPECT_GT(checked, 1000);
}
