// Words, numbers and text helpers of the string utilities: cutting and splitting lines,
// the number reader (nearest float), values with standard deviations, separator positions.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "murvlib/murv_string_utilities.h"
#include "murvlib/tests/test_support.h"

using namespace murv;

namespace {

class Words : public ::testing::Test {
 protected:
  void SetUp() override { string_utilities_state.reset(); }
};

uint32_t bits(float x) { return std::bit_cast<uint32_t>(x); }

TEST_F(Words, CutstShiftsTheLineAndReportsLengths) {
  struct Case {
    std::string line;
    std::string rest, word;
    int32_t rest_len, word_len;
  };
  const Case cases[] = {
      {"   abc  def", "def", "abc", 3, 3},
      {"abc", "", "abc", 0, 3},
      {"           ", "", "", 0, 0},
      {"x", "", "x", 0, 1},                      // one-character field
      {"abcdefghij", "", "abcdefghij", 0, 10},   // the word fills the field
      {"  longword tail", "tail", "long", 4, 8}, // word cut to its field; length in the line
  };
  for (const auto& c : cases) {
    std::string line = c.line;
    fio::FStr<4> small;
    fio::FStr<20> word("garbage");
    int32_t rest = -1, wl = -1;
    if (c.word_len == 8) {
      cutst(fio::CharSpan(line), &rest, small, &wl);
      EXPECT_EQ(small, c.word) << c.line;
    } else {
      cutst(fio::CharSpan(line), &rest, word, &wl);
      EXPECT_EQ(word, c.word) << c.line;
    }
    EXPECT_EQ(fio::trim(line), c.rest) << c.line;
    EXPECT_EQ(line.size(), c.line.size());
    EXPECT_EQ(rest, c.rest_len) << c.line;
    EXPECT_EQ(wl, c.word_len) << c.line;
  }
  // Optional outputs may be left out.
  std::string line = "one two";
  cutst(fio::CharSpan(line));
  EXPECT_EQ(fio::trim(line), "two");
}

TEST_F(Words, GetwordSplitsPlainAndQuotedWords) {
  std::array<fio::FStr<8>, 5> w;
  int32_t n = 0;
  getword("a \"b c\" d", w, n);
  EXPECT_FALSE(string_error.failed);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(w[0], "a");
  EXPECT_EQ(w[1], "b c");
  EXPECT_EQ(w[2], "d");

  getword("x\"  lead\"y", w, n);  // a quote inside a word opens no quoted run
  ASSERT_EQ(n, 2);
  EXPECT_EQ(w[0], "x\"");
  EXPECT_EQ(w[1], "lead\"y");

  getword("\"  lead\" toolongword", w, n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(w[0].view(), "  lead  ");
  EXPECT_EQ(w[1].view(), "toolongw");

  getword("", w, n);
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(string_error.failed);

  fio::Array<fio::FStr<3>, 1> dire({fio::Bounds{0, 1}});  // any array of fixed-width texts
  getword("uv wxyz", dire, n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(dire(0), "uv");
  EXPECT_EQ(dire(1), "wxy");
}

TEST_F(Words, GetwordKeepsTheWordsAfterAnEmptyQuotedWord) {
  std::array<fio::FStr<8>, 5> w;
  int32_t n = 0;
  getword("a \"\" b \"   \" c", w, n);
  EXPECT_FALSE(string_error.failed);
  ASSERT_EQ(n, 5);
  EXPECT_EQ(w[0], "a");
  EXPECT_TRUE(w[1].blank());
  EXPECT_EQ(w[2], "b");
  EXPECT_TRUE(w[3].blank());
  EXPECT_EQ(w[4], "c");
}

TEST_F(Words, GetwordFailures) {
  std::array<fio::FStr<8>, 2> w;
  int32_t n = 0;
  getword("a \"open", w, n);
  EXPECT_TRUE(string_error.failed);
  EXPECT_EQ(string_error.text(), "Non balanced quotes!");
  EXPECT_EQ(n, 1);

  getword("p q r s", w, n);  // never writes past the two elements
  EXPECT_TRUE(string_error.failed);
  EXPECT_EQ(string_error.text(), "Dimension of DIRE exceeded");
  EXPECT_EQ(n, 3);
  EXPECT_EQ(w[0], "p");
  EXPECT_EQ(w[1], "q");

  getword("ok", w, n);  // cleared on entry
  EXPECT_FALSE(string_error.failed);
  EXPECT_TRUE(string_error.message.blank());
}

TEST_F(Words, GetnumReadsWordsAsNumbers) {
  struct Case {
    const char* line;
    std::vector<float> r;
    std::vector<int32_t> i;
  };
  const Case cases[] = {
      {"1 -2.5 3E2", {1.0f, -2.5f, 300.0f}, {1, -2, 3}},
      {"2.5e-1", {0.25f}, {2}},
      {"1.0E+02", {100.0f}, {1}},
      {"1.2.3", {1.23f}, {1}},
      {".5  12", {0.5f, 12.0f}, {0, 12}},
      {"1E-3 1.5E2", {0.001f}, {1}},  // second word checked below
      {"-3.7", {-3.7f}, {-3}},
      {"E5 - 7E", {0.0f, -0.0f, 7.0f}, {0, 0, 7}},
      {"0E99 1E-99", {0.0f, 0.0f}, {0, 1}},  // zero never becomes NaN through its exponent
      {"", {}, {}},
      // Words far apart and after them the blanks of a fixed-width line.
      {"  7                         -8.25                                              ", {7.0f, -8.25f}, {7, -8}},
  };
  for (const auto& c : cases) {
    float r[4];
    int32_t iv[4];
    int32_t n = -1;
    GETNUM(c.line, r, iv, n);
    EXPECT_FALSE(string_error.failed) << c.line << ": " << string_error.text();
    ASSERT_GE(n, static_cast<int32_t>(c.r.size())) << c.line;
    for (std::size_t k = 0; k < c.r.size(); ++k) {
      EXPECT_EQ(r[k], c.r[k]) << c.line << " #" << k;
      EXPECT_EQ(iv[k], c.i[k]) << c.line << " #" << k;
    }
    for (int32_t k = n; k < 4; ++k) EXPECT_EQ(r[k], 0.0f);  // the rest cleared
  }
  float r[2];
  int32_t iv[2], n;
  GETNUM("1E-3 1.5E2", r, iv, n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(r[1], 150.0f);
  EXPECT_EQ(iv[1], 1);
}

TEST_F(Words, GetnumGivesTheNearestFloat) {
  // The nearest float to the decimal value, as the list-directed reader (and strtof) gives
  // it; a sum of the digits in single precision was one step off for most of these (3.905 one
  // step above, so a structure read from its file and typed in a dialog differed).
  for (const char* word : {"1.2345", "3.14159", "6.02E23", "1.6E-19", "9.87654321", "0.1", "3.905", "-0.375E+2",
                           "123456789012", "1.17549435E-38",
                           // longer than any number is written: read digit by digit
                           "0.0000000000000000000000000000000000000000000000000000000000000012345E61"}) {
    float r[1];
    int32_t iv[1], n;
    GETNUM(word, r, iv, n);
    ASSERT_EQ(n, 1) << word;
    EXPECT_EQ(bits(r[0]), bits(std::strtof(word, nullptr))) << word;
  }
  // Beyond the range of a float: infinite, or zero.
  float r[2];
  int32_t iv[2], n;
  GETNUM("1E50 1E-60", r, iv, n);
  ASSERT_EQ(n, 2);
  EXPECT_TRUE(std::isinf(r[0]));
  EXPECT_EQ(r[1], 0.0f);
}

TEST_F(Words, GetnumShortAndLongWordsAgreeWithStrtof) {
  // Words on both sides of the limits of the quick reading of short decimals (2^24 as the
  // digits' integer, powers of ten within +-10), with and without a point, sign and
  // exponent, alone on the line and followed by another word: the nearest float every time.
  const char* digits[] = {"0", "5", "12345", "9999999", "16777215", "16777216", "16777217", "123456789"};
  const char* exponents[] = {"", "E3", "e-7", "E+10", "E-10", "E11", "E-11"};
  int checked = 0;
  for (const char* d : digits) {
    const std::string ds(d);
    for (std::size_t point = 0; point <= ds.size() + 1; ++point) {
      // point 0: no point; point k: a point after k - 1 digits (1: a leading point).
      const std::string mantissa = point == 0 ? ds : ds.substr(0, point - 1) + "." +
          ds.substr(std::min(point - 1, ds.size()));
      for (const char* e : exponents)
        for (const char* sign : {"", "-"}) {
          const std::string word = sign + mantissa + e;
          const std::string whole = point == 0 ? ds : ds.substr(0, point - 1);
          const int32_t integer = (whole.empty() ? 0 : std::stoi(whole)) * (*sign ? -1 : 1);
          for (const std::string& line : {word, "  " + word + " 7  "}) {
            float r[3];
            int32_t iv[3], n = 0;
            GETNUM(line, r, iv, n);
            ASSERT_FALSE(string_error.failed) << line << ": " << string_error.text();
            ASSERT_EQ(n, line == word ? 1 : 2) << line;
            EXPECT_EQ(bits(r[0]), bits(std::strtof(word.c_str(), nullptr))) << line;
            EXPECT_EQ(iv[0], integer) << line;
            if (n == 2) {
              EXPECT_EQ(r[1], 7.0f) << line;
            }
            ++checked;
          }
        }
    }
  }
  EXPECT_GT(checked, 1000);
}

TEST_F(Words, GetnumFailures) {
  struct Case {
    const char* line;
    const char* message;
    int32_t count;
  };
  const Case cases[] = {
      {"+1", "The variable cannot be computed as a number in GETNUM", 0},
      {"1 2D3", "The variable cannot be computed as a number in GETNUM", 1},
      {"1,2", "The variable cannot be computed as a number in GETNUM", 0},
      {"4 abc", "The variable cannot be computed as a number in GETNUM", 1},
      {"1E2+", "The variable cannot be computed as a number in GETNUM", 0},
      {"1-2", "Limits of digit variable exceeded in GETNUM", 0},
      {"1E2.5", "Limits of digit variable exceeded in GETNUM", 0},
      {"1E--2", "Limits of digit variable exceeded in GETNUM", 0},
      {"1E2E3", "Limits of digit variable exceeded in GETNUM", 0},
      {"INF", "The variable cannot be computed as a number in GETNUM", 0},
      {"2 NAN", "The variable cannot be computed as a number in GETNUM", 1},
      {"1\t2", "The variable cannot be computed as a number in GETNUM", 0},  // a tab is no blank
      {"1 2 3 4", "Dimension of arrays exceeded in GETNUM", 3},
  };
  for (const auto& c : cases) {
    float r[3];
    int32_t iv[3], n = -1;
    GETNUM(c.line, r, iv, n);
    EXPECT_TRUE(string_error.failed) << c.line;
    EXPECT_EQ(string_error.text(), c.message) << c.line;
    EXPECT_EQ(n, c.count) << c.line;
    if (c.count > 0) {
      EXPECT_EQ(r[0], c.line[0] - '0');
    }
  }
}

TEST_F(Words, GetnumStdReadsValuesAndDeviations) {
  float v[4], s[4];
  int32_t n = 0;
  getnum_std("1.234(5) 7 3.0(12)", v, s, n);
  EXPECT_FALSE(string_error.failed);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(v[0], 1.234f);
  EXPECT_FLOAT_EQ(s[0], 0.005f);
  EXPECT_EQ(v[1], 7.0f);
  EXPECT_EQ(s[1], 0.0f);
  EXPECT_EQ(v[2], 3.0f);
  EXPECT_FLOAT_EQ(s[2], 1.2f);
  EXPECT_EQ(s[3], 0.0f);

  getnum_std("1.2345(12) 12(3) 0.50(5) -2.5(1)x", v, s, n);
  EXPECT_FALSE(string_error.failed);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(v[0], 1.2345f);  // the nearest float
  EXPECT_EQ(s[0], 12.0f / 10000.0f);
  EXPECT_EQ(v[1], 12.0f);
  EXPECT_EQ(s[1], 3.0f);
  EXPECT_FLOAT_EQ(s[2], 0.05f);
  EXPECT_EQ(v[3], -2.5f);
  EXPECT_FLOAT_EQ(s[3], 0.1f);  // what follows ")" is ignored
}

TEST_F(Words, GetnumStdFailures) {
  struct Case {
    const char* line;
    const char* message;
    int32_t count;
  };
  const Case cases[] = {
      {"   ", "Blank line", 0},
      {"1.2(3", "Wrong format using Standard values", 0},
      {"1 2)3(", "Wrong format using Standard values", 1},
      {"(3)", "Bad format", 0},
      {"abc", "Bad format", 0},
      {"2 1.5(x)", "Bad format", 2},  // the value is stored before its deviation fails
      {"1 2 3", "Dimension of arrays exceeded in getnum_std", 2},
  };
  for (const auto& c : cases) {
    float v[2], s[2];
    int32_t n = -1;
    getnum_std(c.line, v, s, n);
    EXPECT_TRUE(string_error.failed) << c.line;
    EXPECT_EQ(string_error.text(), c.message) << c.line;
    EXPECT_EQ(n, c.count) << c.line;
  }
  float v[2], s[2];
  int32_t n;
  getnum_std("2 1.5(x)", v, s, n);
  EXPECT_EQ(v[1], 1.5f);
  EXPECT_EQ(s[1], 0.0f);
}

TEST_F(Words, SeparatorPositionsSkipQuotedRuns) {
  int32_t pos[8], n = -1;
  get_separator_pos("  a,\"b,c\",d, ", ',', pos, n);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(pos[0], 4);
  EXPECT_EQ(pos[1], 10);
  EXPECT_EQ(pos[2], 12);

  get_separator_pos("x \"q\" \"r", '"', pos, n);  // closing quote counts; unclosed skips to end
  ASSERT_EQ(n, 1);
  EXPECT_EQ(pos[0], 5);

  int32_t two[2];
  get_separator_pos("a,b,c,d", ',', two, n);
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(string_error.failed);
  EXPECT_EQ(string_error.text(), "Dimension of POS exceeded in get_separator_pos");
}

TEST_F(Words, TextHelpers) {
  EXPECT_EQ(u_case("abC z1\xE9"), "ABC Z1\xE9");
  EXPECT_EQ(l_case("ABc Z"), "abc z");
  std::string t = "Mixed Case  ";
  ucase(fio::CharSpan(t));
  EXPECT_EQ(t, "MIXED CASE  ");
  lcase(fio::CharSpan(t));
  EXPECT_EQ(t, "mixed case  ");

  EXPECT_EQ(pack_string(" a b  c "), "abc    ");
  EXPECT_EQ(strip_string("name.ext.bak  ", ".bak"), "name.ext    ");
  EXPECT_EQ(strip_string("abcabc", "bc "), "abca  ");
  EXPECT_EQ(strip_string("abc ", "x"), "abc");

  EXPECT_EQ(get_extension("data.file.dat"), ".dat");
  EXPECT_EQ(get_extension("data.file.dat", false), "dat");
  EXPECT_EQ(get_extension("noext"), "");
  EXPECT_EQ(get_dirname("c:\\work\\job.pcr"), "c:\\work");
  EXPECT_EQ(get_dirname("job.pcr"), "job.pcr");
  EXPECT_EQ(get_basename("c:\\work\\job.pcr", "\\"), "job.pcr");
  EXPECT_EQ(get_basename("a::b::c", "::"), ":c");
  EXPECT_EQ(get_basename("plain", "/"), "plain");
}

TEST_F(Words, EqualSetsText) {
  std::array<fio::FStr<4>, 2> xy{fio::FStr<4>("x"), fio::FStr<4>("y")};
  std::array<fio::FStr<4>, 2> yx{fio::FStr<4>("y"), fio::FStr<4>("x")};
  std::array<fio::FStr<4>, 2> xx{fio::FStr<4>("x"), fio::FStr<4>("x")};
  std::array<fio::FStr<4>, 1> x{fio::FStr<4>("x")};
  std::array<fio::FStr<5>, 2> xy5{fio::FStr<5>("x"), fio::FStr<5>("y")};
  EXPECT_TRUE(equal_sets_text(xy, 2, yx, 2));
  EXPECT_FALSE(equal_sets_text(x, 1, xy, 2));
  EXPECT_TRUE(equal_sets_text(xx, 2, xy, 2));  // repeated texts are not counted
  EXPECT_FALSE(equal_sets_text(xy, 2, xx, 2));
  EXPECT_FALSE(equal_sets_text(xy, 2, xy5, 2));  // element widths differ
  EXPECT_TRUE(equal_sets_text(xy, 0, yx, 0));
  const std::vector<std::string> yx_strings{"y", "xx"};
  EXPECT_FALSE(equal_sets_text(xy, 2, yx_strings, 2));
  EXPECT_FALSE(equal_sets_text(std::vector<std::string>{"x", "y"}, 2, yx_strings, 2));
  EXPECT_TRUE(equal_sets_text(std::vector<std::string>{"xx ", "y"}, 2, yx_strings, 2));
}

TEST_F(Words, FreeUnit) {
  fio::UnitTable units;  // 0, 5 and 6 are connected from the start
  int32_t u = 0;
  get_logunit(u, units);
  EXPECT_EQ(u, 1);
  const auto dir = murv_test::scratch_path("kv_words_units");
  std::filesystem::create_directories(dir);
  for (int n = 1; n <= 4; ++n)
    ASSERT_TRUE(units.open(n, (dir / ("f" + std::to_string(n))).string(), fio::OpenMode::Replace).ok());
  get_logunit(u, units);
  EXPECT_EQ(u, 7);
  units.close(2, true);
  get_logunit(u, units);
  EXPECT_EQ(u, 2);
  units.close_all();
  std::filesystem::remove_all(dir);
}

}  // namespace
