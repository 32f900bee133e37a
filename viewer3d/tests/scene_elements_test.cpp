// Element defaults: every row of the table against a copy of the published one, and the
// lookup rule's written forms.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>

#include "viewer3d/scene_lists.h"

namespace {

using namespace kvs;

// Looks symbols up through Element_Colour and Element_Radius and compares the results with exact
// floats. The first test walks a data file under KV_TEST_DATA, the second runs a fixed list of
// spellings, and the third writes into part of a larger array. In the file test z must equal the
// running row count, so rows have to be consecutive from 1. The final count catches a file that
// ends early or a row that does not parse, since either one ends the loop.
TEST(Element_Table, EveryRowAgreesWithTheReferenceCopy) {
  std::ifstream in(std::string(KV_TEST_DATA) + "/element_defaults.txt");
  ASSERT_TRUE(in);
  int z, rows = 0;
  std::string symbol;
  float r, g, b, radius;
  while (in >> z >> symbol >> r >> g >> b >> radius) {
    ++rows;
    EXPECT_EQ(z, rows);
    std::array<float, 4> c{};
    // A one-letter symbol is tried blank-padded and bare ("O ", "O"); the next line replaces the
    // second form for two letters, giving "Fe" and "FE".
    std::string forms[] = {symbol.size() == 1 ? symbol + " " : symbol, symbol};
    if (symbol.size() == 2) forms[1] = std::string{symbol[0], char(std::toupper(symbol[1]))};
    for (const std::string& f : forms) {
      Element_Colour(c, f);
      EXPECT_EQ(c, (std::array<float, 4>{r, g, b, 1.0f})) << f;
      EXPECT_EQ(Element_Radius(f), radius) << f;
    }
  }
  EXPECT_EQ(rows, 86);
}

TEST(Element_Table, WrittenFormsThatMatchAndThatDoNot) {
  struct Case {
    std::string_view species;
    std::array<float, 4> colour;
    float radius;
  };
  const std::array<float, 4> grey{0.5f, 0.5f, 0.5f, 1.0f};
  // Grey with radius 1 is the answer for no match. Ne and Ar are grey too but have their own
  // radius, so the colour alone does not show a failed lookup.
  for (const Case& k : {Case{"Fe", {0.62f, 0.31f, 0.01f, 1}, 0.75f}, Case{"FE", {0.62f, 0.31f, 0.01f, 1}, 0.75f},
                        Case{"fe", grey, 1.0f}, Case{"fE", grey, 1.0f}, Case{"Rb", {0.55f, 0.05f, 0.59f, 1}, 1.7f},
                        Case{"RB", {0.55f, 0.05f, 0.59f, 1}, 1.7f}, Case{"O ", {0.8f, 0.1f, 0.1f, 1}, 1.26f},
                        Case{"O", {0.8f, 0.1f, 0.1f, 1}, 1.26f}, Case{" O", grey, 1.0f}, Case{"h ", grey, 1.0f},
                        Case{"D ", grey, 1.0f}, Case{"Xx", grey, 1.0f}, Case{"", grey, 1.0f},
                        Case{"Ne", grey, 0.38f}, Case{"Ar", grey, 0.71f}}) {
    // Zeroed first: every expected colour has alpha 1, so a call that wrote nothing would fail
    // here.
    std::array<float, 4> c{};
    Element_Colour(c, k.species);
    EXPECT_EQ(c, k.colour) << "'" << k.species << "'";
    EXPECT_EQ(Element_Radius(k.species), k.radius) << "'" << k.species << "'";
  }
}

TEST(Element_Table, ColourIntoOneColumnOfAFourByNArray) {
  std::array<float, 12> columns;  // 4 × 3, column-major
  columns.fill(-1.0f);
  // Column 1 of the 4 × 3 array starts at element 4, so elements 4 to 7 are written and the -1
  // marks on both sides must survive.
  Element_Colour(std::span<float>(columns).subspan(4), "Cu");
  EXPECT_EQ((std::array<float, 4>{columns[4], columns[5], columns[6], columns[7]}),
            (std::array<float, 4>{0.05f, 0.05f, 0.59f, 1.0f}));
  for (int i : {0, 1, 2, 3, 8, 9, 10, 11}) EXPECT_EQ(columns[i], -1.0f) << i;
  // A row of a 3 × 4 array (row-major): stride 3.
  std::array<float, 12> rows;
  rows.fill(-1.0f);
  // Offset 1 with stride 3 reaches elements 1, 4, 7 and 10, the last still inside the 12.
  Element_Colour(std::span<float>(rows).subspan(1), "S ", 3);
  EXPECT_EQ((std::array<float, 4>{rows[1], rows[4], rows[7], rows[10]}),
            (std::array<float, 4>{0.9f, 0.9f, 0.05f, 1.0f}));
  EXPECT_EQ(rows[0], -1.0f);
  EXPECT_EQ(rows[2], -1.0f);
}

}  // namespace
