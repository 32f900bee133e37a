// Keyword readers and the loading of text files into line arrays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "murvlib/murv_string_utilities.h"
#include "murvlib/tests/test_support.h"

using namespace murv;

namespace {

class Keywords : public ::testing::Test {
 protected:
  void SetUp() override { string_utilities_state.reset(); }
};

std::vector<fio::FStr<40>> lines_of(std::initializer_list<const char*> l) {
  std::vector<fio::FStr<40>> v;
  for (const char* s : l) v.emplace_back(s);
  return v;
}

TEST_F(Keywords, CommentRulesDifferBetweenReaders) {
  const auto lines = lines_of({"! cell 1 2 3", "Cell 5.0 6.0 7.0  90 90 90"});
  float r[8];
  int32_t iv[8], n = -1, first = 1;
  read_key_value(lines, first, 2, "cell", r, iv, n);
  EXPECT_FALSE(string_error.failed);
  EXPECT_EQ(first, 2);
  ASSERT_EQ(n, 6);
  EXPECT_EQ(r[0], 5.0f);
  EXPECT_EQ(r[5], 90.0f);

  fio::FStr<20> word;
  first = 1;
  read_key_strval(lines, first, 2, "cell", word, r, iv, n);
  EXPECT_EQ(first, 1);  // "!" lines are searched by this reader
  EXPECT_EQ(word, "1");
  ASSERT_EQ(n, 2);
  EXPECT_EQ(r[0], 2.0f);
  EXPECT_EQ(iv[1], 3);

  first = 1;
  read_key_strval(lines, first, 2, "cell", word, r, iv, n, '!');
  EXPECT_EQ(first, 2);
  EXPECT_EQ(word, "5.0");
  EXPECT_EQ(n, 5);

  const auto hashed = lines_of({"  # cell 9", "cell 4"});
  first = 1;
  read_key_value(hashed, first, 2, "cell", r, iv, n, '#');
  EXPECT_EQ(first, 2);
  EXPECT_EQ(r[0], 4.0f);
}

// Which line each reader finds: read_key_strval skips only lines opened by the comment
// character, the other readers also "!" lines.
TEST_F(Keywords, CommentLinesSkippedByEachReader) {
  const auto lines = lines_of({"! biso 9", "  # biso 8", "biso 1.5"});
  struct Case {
    char comment;
    int32_t str, strval, value, valuestd;
  };
  for (const Case c : {Case{' ', 2, 1, 2, 2}, Case{'#', 3, 1, 3, 3}, Case{'!', 2, 2, 2, 2}}) {
    const float found[] = {9.0f, 8.0f, 1.5f};
    fio::FStr<10> text;
    float r[2], s[2];
    int32_t iv[2], n = 0;
    int32_t first = 1;
    read_key_str(lines, first, 3, "biso", text, c.comment);
    EXPECT_EQ(first, c.str) << c.comment;
    EXPECT_EQ(text.trim(), c.str == 3 ? "1.5" : "8") << c.comment;
    first = 1;
    read_key_strval(lines, first, 3, "biso", text, c.comment);
    EXPECT_EQ(first, c.strval) << c.comment;
    first = 1;
    read_key_value(lines, first, 3, "biso", r, iv, n, c.comment);
    EXPECT_EQ(first, c.value) << c.comment;
    EXPECT_EQ(r[0], found[c.value - 1]) << c.comment;
    first = 1;
    read_key_valuestd(lines, first, 3, "biso", r, s, n, c.comment);
    EXPECT_EQ(first, c.valuestd) << c.comment;
    EXPECT_EQ(r[0], found[c.valuestd - 1]) << c.comment;
    EXPECT_FALSE(string_error.failed) << c.comment;
  }
}

TEST_F(Keywords, KeywordInsideLongerWordAndTextAfterIt) {
  const auto lines = lines_of({"   Spgr P 1 21 1", "TITLE  My sample  2"});
  fio::FStr<20> text;
  int32_t first = 1;
  read_key_str(lines, first, 2, "spg", text);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(text, "P 1 21 1");

  first = 1;
  read_key_strval(lines, first, 2, "title", text);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(text, "My sample  2");  // as written

  float r[4] = {9, 9, 9, 9};
  int32_t iv[4], n = -1;
  first = 1;
  read_key_strval(lines, first, 2, "title", text, r, iv, n);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(text, "My");
  EXPECT_EQ(n, 0);
  EXPECT_EQ(r[0], 0.0f);
  EXPECT_TRUE(string_error.failed);
  EXPECT_EQ(string_error.text(), "The variable cannot be computed as a number in GETNUM");

  // A trailing blank of the keyword must be matched by a blank in the line.
  first = 1;
  read_key_str(lines_of({"spgroup x", "spg y"}), first, 2, "spg ", text);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(text, "y");
}

TEST_F(Keywords, ValueReadersLeaveTheLineUnsetOnFailure) {
  const auto lines = lines_of({"Biso 0.52(3)", "Occ 1.0(", "Uiso abc"});
  float v[4], s[4];
  int32_t n = -1, first = 1;
  read_key_valuestd(lines, first, 3, "biso", v, s, n);
  EXPECT_FALSE(string_error.failed);
  EXPECT_EQ(first, 1);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(v[0], 0.52f);
  EXPECT_FLOAT_EQ(s[0], 0.03f);

  first = 1;
  read_key_valuestd(lines, first, 3, "occ", v, s, n);
  EXPECT_TRUE(string_error.failed);
  EXPECT_EQ(string_error.text(), "Wrong format using Standard values");
  EXPECT_EQ(first, 1);

  first = 1;
  read_key_valuestd(lines_of({"occ"}), first, 1, "occ", v, s, n);
  EXPECT_EQ(string_error.text(), "Blank line");

  float r[4];
  int32_t iv[4];
  first = 1;
  read_key_value(lines, first, 3, "uiso", r, iv, n);
  EXPECT_TRUE(string_error.failed);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(n, 0);
}

TEST_F(Keywords, RangesThatFindNothingChangeNothing) {
  const auto lines = lines_of({"cell 1", "cell 2"});
  float r[2] = {7, 7};
  int32_t iv[2], n = -1;
  struct Range {
    int32_t first, last;
  };
  for (Range g : {Range{3, 2}, Range{3, 10}, Range{5, 9}, Range{1, 0}, Range{-4, 0}}) {
    int32_t first = g.first;
    read_key_value(lines, first, g.last, "cell", r, iv, n);
    EXPECT_EQ(first, g.first);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(r[0], 0.0f);
    EXPECT_FALSE(string_error.failed);
  }
  int32_t first = 2;  // the range starts at the given line
  read_key_value(lines, first, 99, "cell", r, iv, n);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(r[0], 2.0f);

  fio::FStr<8> text("old");
  first = 1;
  read_key_str(lines, first, 2, "spgr", text);
  EXPECT_TRUE(text.blank());
  EXPECT_EQ(first, 1);
}

TEST_F(Keywords, LinesOfAFile) {
  const auto dir = murv_test::scratch_path("kv_keywords_test");
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "job.cfl").string();
  {
    std::ofstream f(path, std::ios::binary);
    f << "Title  test\r\n\r\nCell 1 2 3 90 90 90\nSpgr P -1";  // no final line end
  }
  int32_t n = -1;
  number_lines(path, n);
  EXPECT_EQ(n, 4);

  std::vector<fio::FStr<10>> lines(6, fio::FStr<10>("x"));
  reading_lines(path, 5, lines);
  EXPECT_FALSE(string_error.failed);
  EXPECT_EQ(lines[0].view(), "Title  tes");  // cut to the element width, CR dropped
  EXPECT_TRUE(lines[1].blank());
  EXPECT_EQ(lines[3], "Spgr P -1");
  EXPECT_TRUE(lines[4].blank());  // beyond the end of the file
  EXPECT_EQ(lines[5], "x");       // not asked for

  std::vector<fio::FStr<10>> two(2);
  reading_lines(path, 4, two);  // never beyond the array
  EXPECT_EQ(two[1], "");

  // A file connected to a unit is read through it, and the unit is left rewound.
  fio::UnitTable units;
  ASSERT_TRUE(units.open(4, path, fio::OpenMode::Old).ok());
  std::string rec;
  units.find(4)->in().next(rec);
  units.find(4)->in().next(rec);
  number_lines(path, n, &units);
  EXPECT_EQ(n, 4);
  std::vector<fio::FStr<10>> first(1);
  reading_lines(path, 1, first, &units);
  EXPECT_EQ(first[0], "Title  tes");
  units.find(4)->in().next(rec);
  EXPECT_EQ(rec, "Title  test");
  units.close_all();

  number_lines((dir / "missing.cfl").string(), n);
  EXPECT_EQ(n, 0);
  reading_lines((dir / "missing.cfl").string(), 3, lines);
  EXPECT_TRUE(string_error.failed);
  EXPECT_EQ(string_error.text(), "Not exist the file");
  number_lines(dir.string(), n);  // a directory is not a file of lines
  EXPECT_EQ(n, 0);
  std::filesystem::remove_all(dir);
}

TEST_F(Keywords, ReadsLinesKeptAsStrings) {
  const std::vector<std::string> lines{"atom O1 O 0.1 0.2 0.3"};
  float r[6];
  int32_t iv[6], n, first = 1;
  fio::FStr<6> label;
  read_key_strval(lines, first, 1, "ATOM", label, r, iv, n);
  EXPECT_EQ(label, "O1");
  EXPECT_EQ(n, 0);  // "O" is not a number
}

// A keyword is found anywhere in a line, also inside a longer word: a title holding the
// letters is taken for the keyword's line (the structure readers look for CELL lines by
// their first word themselves).
TEST_F(Keywords, KeywordAnywhereInALine) {
  const auto lines = lines_of({"TITLE  Fe3O4 supercell", "  CELL 8.39 8.39 8.39 90 90 90"});
  float r[8];
  int32_t iv[8], n = -1, first = 1;
  read_key_value(lines, first, 2, "cell", r, iv, n);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(n, 0);
  fio::FStr<20> text;
  first = 1;
  read_key_str(lines_of({"TITLE a spgr in a title", "SPGR F d -3 m"}), first, 2, "spgr", text);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(text, "in a title");
}

}  // namespace
