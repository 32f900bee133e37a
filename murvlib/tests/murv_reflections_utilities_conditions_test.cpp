// Reflection conditions: the catalogue texts, the reports of the extinction search for groups
// whose conditions are known, and the layout of the report lines.
#include <gtest/gtest.h>

#include <sstream>

#include "murvlib/murv_reflections_utilities.h"
#include "murvlib/tests/reflections_test_support.h"
#include "murvlib/tests/test_support.h"

using namespace murv;
using murv_test::hall_group;

namespace {

// Checks the extinction search by comparing whole reports with ones rebuilt from the catalogue
// text file. search_lines runs the search into a line array and returns the lines it counted,
// while report builds the expected lines from catalogue row numbers, so a case only has to name
// its rows. The catalogue itself is compared first with the library's texts, which init_ref_cond
// must have filled. The last two tests cover the stream output and a line array too short for the
// report.
std::vector<std::string> catalogue() { return murv_test::split(
    murv_test::read_test_data("reflection_conditions_catalogue.txt"), '\n'); }

TEST(ReflectionConditions, CatalogueTextsAreExact) {
  const std::vector<std::string> expected = catalogue();
  // A wrong row count stops the test here, because the loop below takes its bound from the file.
  ASSERT_EQ(expected.size(), 58u);
  init_ref_cond();
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(reflections_utilities_state.ref_cond_text[i].view(), expected[i]) << "row " << i + 1;
}

std::vector<std::string> search_lines(const Space_Group& g, std::size_t room = 80) {
  // Every line starts as "stale", so the blank check on the lines beyond n shows that the search
  // clears the unused part of the array.
  std::vector<fio::FStr<100>> store(room, fio::FStr<100>("stale"));
  std::vector<fio::CharSpan> lines;
  for (auto& s : store) lines.push_back(s.span());
  // If the search never set n, both loops below would be skipped and the empty result would fail
  // the comparison in the caller.
  int32_t n = -1;
  search_extinctions_file(g, n, lines);
  std::vector<std::string> out;
  for (int32_t i = 0; i < n; ++i) out.push_back(store[std::size_t(i)].trim());
  for (std::size_t i = std::size_t(n); i < room; ++i) EXPECT_TRUE(store[i].blank()) << "line " << i + 1;
  return out;
}

const char* const integral_title = "  >>> Integral reflections conditions for centred lattices:";
const char* const zonal_title = "  >>> Zonal reflections conditions for glide planes:";
const char* const serial_title = "  >>> Serial reflections conditions for screw axes:";

TEST(ReflectionConditions, PrimitiveGroupHasOnlyClosingLines) {
  // Each family takes five lines when it has no condition: empty, title, rule, empty and the
  // closing line, 15 in all.
  const std::vector<std::string> expected = {
      "", integral_title, " " + std::string(58, '-'), "", "      =====>>> no general reflection condition",
      "", zonal_title,    " " + std::string(51, '-'), "", "      =====>>> no zonal reflection condition",
      "", serial_title,   " " + std::string(51, '-'), "", "      =====>>> no serial reflection condition"};
  EXPECT_EQ(search_lines(hall_group("P 1")), expected);
}

// The report of a group whose conditions are the rows given, family by family.
std::vector<std::string> report(const std::vector<int>& integral, const std::vector<int>& zonal,
                                const std::vector<int>& serial) {
  const std::vector<std::string> texts = catalogue();
  std::vector<std::string> out;
  auto family = [&](const char* title, int rule, const std::vector<int>& rows, const char* none) {
    out.insert(out.end(), {"", title, " " + std::string(std::size_t(rule), '-'), ""});
    for (int r : rows) {
      char head[16];
      // Rows count from 1, hence the r - 1 below. The head is 10 characters for one or two digits,
      // so row 4 gives "# 4: " and row 40 gives "#40: " after five blanks.
      std::snprintf(head, sizeof head, "     #%2d: ", r);
      out.push_back(fio::trim(head + texts[std::size_t(r - 1)]));
    }
    if (rows.empty()) out.push_back(none);
  };
  family(integral_title, 58, integral, "      =====>>> no general reflection condition");
  family(zonal_title, 51, zonal, "      =====>>> no zonal reflection condition");
  family(serial_title, 51, serial, "      =====>>> no serial reflection condition");
  return out;
}

// The three lists hold catalogue rows in the order in which the report prints them. An empty list
// expects the closing line of its family instead.
struct ConditionCase {
  const char* name;
  const char* hall;
  std::vector<int> integral, zonal, serial;
};

TEST(ReflectionConditions, ReportsListEveryConditionThatHolds) {
  const ConditionCase cases[] = {
      {"I m m m", "-I 2 2", {4}, {9, 13, 17, 25, 26, 27}, {40, 44, 48}},
      {"P 1 21/c 1", "-P 2ybc", {}, {12}, {44, 48}},
      {"P 61", "P 61", {}, {}, {52, 53, 54, 55, 56, 57, 58}},
      {"P 31", "P 31", {}, {}, {53, 54}},
      {"F m -3 m", "-F 4 2 3", {1, 2, 3, 5}, {7, 8, 9, 11, 12, 13, 15, 16, 17}, {40, 41, 44, 45, 48, 49}},
      // Tetragonal: no d-glide test in the hk0 zone (row 18) and no two-fold row along c (48).
      {"I 41/a m d", "-I 4bd 2", {4}, {9, 13, 15, 16, 17, 25, 26, 27, 28, 29, 30, 31}, {40, 44, 49, 50, 51}},
  };
  for (const ConditionCase& c : cases)
    EXPECT_EQ(search_lines(hall_group(c.hall)), report(c.integral, c.zonal, c.serial)) << c.name;
}

TEST(ReflectionConditions, LineLayoutAndFamiliesWithoutAUnit) {
  const Space_Group g = hall_group("-I 2 2");
  std::ostringstream os;
  search_extinctions_iunit(g, os);
  const std::string text = os.str();
  // The blanks are part of the check: 10 characters of head, 36 of text and 44 blanks make a line
  // of 90 characters.
  EXPECT_NE(text.find("\n     # 4: (h k l)  h+k+l=2n : body centred (I)" + std::string(44, ' ') + "\n"),
            std::string::npos);
  EXPECT_NE(text.find("\n     #40: (h 0 0)"), std::string::npos);
  // Without a unit nothing reaches the console.
  std::ostringstream console;
  // The console goes to a local stream, so stray output would show up as text. It must be detached
  // again before that stream goes out of scope.
  fio::set_console(console.rdbuf());
  integral_conditions(g);
  glide_planes_conditions(g);
  screw_axis_conditions(g);
  fio::set_console(nullptr);
  EXPECT_EQ(console.str(), "");
}

TEST(ReflectionConditions, ShortLineArrayKeepsTheFirstLinesAndSaysSo) {
  init_err_refl();
  // The full report for P 1 has 15 lines, so room for 4 leaves out the 11 named in the message,
  // and n counts the lines kept.
  const std::vector<std::string> lines = search_lines(hall_group("P 1"), 4);
  EXPECT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], integral_title);
  EXPECT_TRUE(err_refl.failed);
  EXPECT_EQ(err_refl.text(), "The line array is too short: 11 lines of the extinction report are left out");
}

}  // namespace
