// Fractions, translation texts, coefficients from fraction texts and matrix symbols, and
// values with standard deviations as text, and texts as CIF values (read back by gemmi).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "murvlib/murv_math_general.h"
#include "murvlib/murv_string_utilities.h"
#include "murvlib/tests/gemmi_reader.h"

using namespace murv;

namespace {

// Checks exact texts and values from the fraction, symbol, deviation and CIF writers and readers,
// mostly through tables of cases run in one loop. The converters report failure through the shared
// string_error, which stays set until cleared, so a test that goes on after an expected failure
// calls init_err_string first. The fixture resets that state and the math state around each of its
// tests. The small helpers turn calls that fill a caller's buffer into returned strings. The CIF
// test stands outside the fixture and depends on an external gemmi program.
class Values : public ::testing::Test {
 protected:
  void SetUp() override {
    string_utilities_state.reset();
    math_general_state.reset();
  }
  // Resetting afterwards as well keeps a changed tolerance or a set error flag from reaching tests
  // in the same process that don't use this fixture.
  void TearDown() override {
    string_utilities_state.reset();
    math_general_state.reset();
  }
};

// The buffer starts full of '?' and is returned untrimmed, so a position the function fails to
// write, or a wrong trailing blank, shows up in the comparison.
std::string frac1(float v, std::size_t width = 4) {
  std::string s(width, '?');
  get_fraction_1dig(v, s);
  return s;
}
std::string frac2(float v, std::size_t width = 6) {
  std::string s(width, '?');
  get_fraction_2dig(v, s);
  return s;
}
// Only the padding at the end is dropped; the leading column stays, since it holds the minus sign
// or a blank and the expected texts include it.
std::string num_std(float v, float s, std::size_t width = 30) {
  std::string t(width, '?');
  setnum_std(v, s, t);
  return fio::trim(t);
}

}  // namespace

TEST_F(Values, FractionOneDigit) {
  struct Case {
    float v;
    const char* text;
  };
  // One column for the sign, then digit, slash, digit. Stars mark what can't be shown: 0.1 has no
  // one-digit denominator, and 10 has no room for its second digit. Values within the tolerance
  // snap, so 2.000004 gives "+2" and -4e-6 gives an unsigned 0.
  const Case cases[] = {{0.333333f, "+1/3"}, {0.1f, "**/*"},  {-2.0f, "-2  "},  {3.0f, "+3  "},  {0.0f, " 0  "},
                        {0.5f, "+1/2"},      {0.75f, "+3/4"}, {1.5f, "+3/2"},   {-0.25f, "-1/4"}, {0.6666667f, "+2/3"},
                        {-1.125f, "-9/8"}, {0.123456f, "**/*"},   {9.0f, "+9  "},  {10.0f, "+*  "},  {-10.0f, "**  "},
                        {1.0f / 0.0f, "**/*"},
                        {2.000004f, "+2  "}, {0.8888889f, "+8/9"}, {-9.0f, "-9  "},   {4e-6f, " 0  "},
                        {-4e-6f, " 0  "}};
  for (const auto& c : cases) EXPECT_EQ(frac1(c.v), c.text) << c.v;
  // The caller's width cuts or pads.
  EXPECT_EQ(frac1(0.5f, 2), "+1");
  EXPECT_EQ(frac1(0.5f, 8), "+1/2    ");
}

TEST_F(Values, FractionTwoDigits) {
  struct Case {
    float v;
    const char* text;
  };
  // 23/24 is found but 1/25 is not, although 25 has two digits. The numerator may exceed the
  // denominator, as in -7/6.
  const Case cases[] = {{0.9583333f, "+23/24"}, {-12.0f, "-12   "}, {1.0f / 25.0f, "***/**"}, {12.0f, "+12   "},
                        {5.0f, "+5    "},       {-5.0f, "-5    "},  {0.0f, " 0    "},       {-0.0416667f, "-1/24 "},
                        {1.5f, "+3/2    "},     {99.0f, "+99   "},  {100.0f, "+**   "},     {-100.0f, "***   "},
                        {-99.0f, "-99   "},     {0.4545454f, "+5/11 "}, {0.7f, "+7/10 "}, {0.4142f, "***/**"},
                        {-0.987f, "***/**"},
                        {1.0f / 12.0f, "+1/12 "}, {-7.0f / 6.0f, "-7/6  "}};
  // The buffer is as wide as the expected text, which is why the 1.5 case, with its longer
  // padding, is compared at width 8 and the others at 6.
  for (const auto& c : cases) EXPECT_EQ(frac2(c.v, std::string_view(c.text).size()), c.text) << c.v;
  // A wider tolerance finds coarser fractions.
  set_epsg(0.01f);
  EXPECT_EQ(frac2(0.3333f), "+1/3  ");
}

TEST_F(Values, TranslationTexts) {
  EXPECT_EQ(frac_trans_1dig(std::array<float, 3>{0.5f, 0.0f, -0.25f}).view(), "( 1/2, 0  ,-1/4)");
  EXPECT_EQ(frac_trans_1dig(std::array<float, 3>{0.0f, 0.0f, 0.0f}).view(), "( 0  , 0  , 0  )");
  EXPECT_EQ(frac_trans_1dig(std::array<float, 3>{0.1f, 1.0f, -1.0f}).view(), "(**/*, 1  ,-1  )");
  // The one-digit form keeps fixed columns with a blank for plus; this one closes up the parts and
  // pads after the bracket, so view() checks the padding and trimmed() below ignores it.
  EXPECT_EQ(frac_trans_2dig(std::array<float, 3>{0.5f, 0.0f, -0.25f}).view(), "(1/2,0,-1/4)          ");
  EXPECT_EQ(frac_trans_2dig(std::array<float, 3>{1.0f / 3, 2.0f / 3, 0.5f}).trimmed(), "(1/3,2/3,1/2)");
  EXPECT_EQ(frac_trans_2dig(std::array<float, 3>{0.04f, 23.0f / 24, 12.0f}).trimmed(), "(***/**,23/24,12)");
}

TEST_F(Values, ReadFract) {
  struct Case {
    const char* text;
    float value;
  };
  // An empty text or a lone sign counts as 1 or -1, which is what the coefficient in "a" or "-b"
  // needs. Numerator and denominator are read separately, so "1.5/3" is valid.
  const Case good[] = {{"", 1.0f},     {"   ", 1.0f}, {"+", 1.0f},    {"-", -1.0f},      {"1/2", 0.5f},
                       {"-2/3", -2.0f / 3.0f},        {"2", 2.0f},    {"-0.5", -0.5f},   {"3/4 ", 0.75f},
                       {"1.5/3", 0.5f}, {"+1/4", 0.25f}};
  for (const auto& c : good) {
    float v = -99;
    read_fract(c.text, v);
    EXPECT_FLOAT_EQ(v, c.value) << "'" << c.text << "'";
    EXPECT_FALSE(string_error.failed) << c.text;
  }
  struct Bad {
    const char* text;
    const char* message;
  };
  // The message names the piece that failed, not the whole text: "a/2" reports a, "1/b" reports b.
  // The empty denominator of "3/" is an error, unlike an empty text.
  const Bad bad[] = {{"3/", " The provided symbol is illegal:"},
                     {"x", " The provided symbol is illegal: x"},
                     {"a/2", " The provided symbol is illegal: a"},
                     {"1/b", " The provided symbol is illegal: b"},
                     {"1/0", " The provided symbol is illegal: 0"},
                     {"1..5", " The provided symbol is illegal: 1..5"}};
  for (const auto& c : bad) {
    init_err_string();
    float v = -99;
    read_fract(c.text, v);
    EXPECT_EQ(v, 0.0f) << c.text;
    EXPECT_TRUE(string_error.failed) << c.text;
    EXPECT_EQ(string_error.message.trimmed(), c.message) << c.text;
  }
}

// The flag and the first message survive a later good read, while that read still delivers its
// value. A caller can therefore check once after several reads, but must clear the state before
// starting afresh.
TEST_F(Values, FailuresAreKeptUntilCleared) {
  float v = 0;
  read_fract("x", v);
  ASSERT_TRUE(string_error.failed);
  read_fract("1/2", v);  // a good read does not clear the state
  EXPECT_EQ(v, 0.5f);
  EXPECT_TRUE(string_error.failed);
  EXPECT_EQ(string_error.message.trimmed(), " The provided symbol is illegal: x");
}

TEST_F(Values, NumString) {
  struct Case {
    const char* text;
    const char* code;
    std::array<float, 3> v;
  };
  // Each letter takes the text before it as its coefficient: "2a-b+1/2c" splits into "2", "-" and
  // "+1/2". Results follow the order of the code letters, so "c-a" gives -1, 0, 1. A number with
  // no letter after it, as in "a+1/2", adds nothing.
  const Case cases[] = {{"2a-b+1/2c", "abc", {2, -1, 0.5f}}, {"-a", "abc", {-1, 0, 0}},       {"b", "abc", {0, 1, 0}},
                        {"2", "abc", {0, 0, 0}},           {"a+1/2", "abc", {1, 0, 0}},     {"c-a", "abc", {-1, 0, 1}},
                        {"x-y", "xyz", {1, -1, 0}},        {"-1/3z+2x", "xyz", {2, 0, -1.0f / 3}},
                        {"", "abc", {0, 0, 0}},            {"0.5b+c", "abc", {0, 0.5f, 1}}};
  for (const auto& c : cases) {
    std::array<float, 3> v{-9, -9, -9};
    get_num_string(c.text, v, c.code);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(v[std::size_t(k)], c.v[std::size_t(k)]) << c.text << " " << k;
    EXPECT_FALSE(string_error.failed) << c.text;
  }
  std::array<float, 3> v{};
  // A code with a repeated letter is refused, and the message then carries the whole symbol.
  get_num_string("a-b", v, "aab");
  EXPECT_TRUE(string_error.failed);
  EXPECT_EQ(string_error.message.trimmed(), " The provided symbol is illegal: a-b");
  init_err_string();
  get_num_string("2a-qb", v, "abc");
  EXPECT_TRUE(string_error.failed);
  EXPECT_EQ(string_error.message.trimmed(), " The provided symbol is illegal: -q");
  // The coefficient read before the failing "-q" is kept, so outputs may be partly filled after an
  // error.
  EXPECT_EQ(v[0], 2.0f);
  EXPECT_EQ(v[1], 0.0f);
}

TEST_F(Values, MatrixFromSymbol) {
  struct Case {
    const char* symb;
    std::array<std::array<float, 3>, 3> rows;
  };
  const Case cases[] = {{"a, b, c", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
                        {"-b,a-b,c", {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}},
                        {"a-b,a+b,c", {{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}}},
                        {" 1/2a + 1/2 b , -a+b , 2c ", {{{0.5f, 0.5f, 0}, {-1, 1, 0}, {0, 0, 2}}}}};
  for (const auto& c : cases) {
    fio::Mat3f m;
    get_mat_from_symb(c.symb, m, "abc");
    EXPECT_EQ(m, fio::Mat3f::from_rows(c.rows)) << c.symb;
    EXPECT_FALSE(string_error.failed) << c.symb;
  }
  fio::Mat3f m;
  get_mat_from_symb("x,y,z+1/x", m, "xyz");  // "1/" before the second x is read, "+1/" fails
  EXPECT_TRUE(string_error.failed);
  init_err_string();
  // Fewer than three parts is reported rather than giving zero rows.
  get_mat_from_symb("a-b,a+b c", m, "abc");
  EXPECT_TRUE(string_error.failed);
  EXPECT_EQ(string_error.message.trimmed(), " The provided symbol is illegal: a-b,a+b c");
  // With a single comma, the text before it fills the first row and the remainder fills the third:
  // "a+b c" reads as 1, 1, 1 once blanks are ignored. The second row stays zero.
  EXPECT_EQ(m, fio::Mat3f::from_rows({{{1, -1, 0}, {0, 0, 0}, {1, 1, 1}}}));
}

TEST_F(Values, ValueWithStandardDeviation) {
  struct Case {
    float v, s;
    const char* text;
  };
  // A deviation whose leading digit is 1 keeps two digits, otherwise one: 0.0012 gives (12), while
  // 0.25 rounds to (3). The value is rounded to the same decimal, so 7.5 with 2 becomes 8(2). From
  // 10 upwards whole units are written, as in 123(25). A zero or negligible deviation gives the
  // plain number without brackets.
  const Case cases[] = {{1.23456f, 0.0012f, " 1.2346(12)"}, {5.0f, 0.5f, " 5.0(5)"},     {10.0f, 3.0f, " 10(3)"},
                        {-0.25f, 0.05f, "-0.25(5)"},        {2.0f, 0.0f, " 2.00000"},     {7.5f, 2.0f, " 8(2)"},
                        {1.0f, 0.15f, " 1.00(15)"},         {1.0f, 0.25f, " 1.0(3)"},
                        {-12.3456f, 0.0f, "-12.34560"},
                        {123.4f, 25.0f, " 123(25)"},        {0.5f, 1e-8f, " 0.50000"},
                        {3.14159f, 0.00019f, " 3.14159(19)"},
                        {0.0f, 0.1f, " 0.00(10)"},          {-0.04f, 0.1f, "-0.04(10)"}, {-0.04f, 0.3f, "-0.0(3)"},
                        {999999.0f, 0.0f, " 999999.00000"},
                        {1234567.0f, 0.0f, " 1234567.00"},  {2.5f, 0.2f, " 2.5(2)"}};
  for (const auto& c : cases) EXPECT_EQ(num_std(c.v, c.s), c.text) << c.v << " " << c.s;
  // A negative deviation is taken by its magnitude instead of scaling without end.
  EXPECT_EQ(num_std(1.23456f, -0.0012f), " 1.2346(12)");
  EXPECT_EQ(num_std(1.0f, 1.0f / 0.0f), " 1(*)");
  // No room for the digits: the text closes with "*)".
  EXPECT_EQ(num_std(1.23456f, 0.0012f, 10), " 1.2346(*)");
  // The full text takes 11 characters including the sign column, so 11 is the narrowest width that
  // holds it.
  EXPECT_EQ(num_std(1.23456f, 0.0012f, 11), " 1.2346(12)");
}

// Each text written as a CIF value reads back whole in gemmi: names that begin with a
// character or a reserved word a bare value may not begin with, blanks, quotes followed by a
// blank (which end a quoted value), the null words, text outside ASCII.
TEST(CifValue, EveryTextReadsBackWholeInACifReader) {
  if (murv_test::gemmi_program().empty()) GTEST_SKIP() << murv_test::gemmi_missing();
  // In a' "b the apostrophe before the blank would end a single-quoted value, but the double quote
  // before b would not end a double-quoted one, so the choice of quote matters.
  const std::vector<std::string> texts = {
      "O1",     "./x",     "a'b",     "_scan",   "über", "$x",      "'q",       "#h",     "[a",
      "]a",     ";a",      "\"a",     "?",       ".",            "loop_",   "LOOP_/x",  "data_x", "Save_y/p",
      "global_", "stop_/p", "sub b/p", "q' r/p", "a' \"b",        "a'",      "",         "x\" y",  "αβ/p",
      "_under/été q' \"r",
  };
  murv_test::ScratchDir d("cif_value");
  std::string cif = "data_values\n";
  // The index in the tag ties each value to its text when it is read back below.
  for (std::size_t i = 0; i < texts.size(); ++i) cif += "_v" + std::to_string(i) + " " + cif_value(texts[i]) + "\n";
  const murv_test::GemmiRead g = murv_test::gemmi_read(d.file("values.cif", cif), d.dir());
  ASSERT_TRUE(g.read) << g.said << cif;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::vector<std::string> v = murv_test::gemmi_values(g.json, "_v" + std::to_string(i));
    // Comparing with a one-element list also catches a text that was split into several values or
    // lost.
    EXPECT_EQ(v, std::vector<std::string>{texts[i]}) << cif_value(texts[i]);
  }
  // A text that reads bare is written as it stands, so that loops of ordinary labels keep
  // their columns.
  for (const char* bare : {"O1", "Pb2+", "./x", "a'b"}) EXPECT_EQ(cif_value(bare), bare);
}
