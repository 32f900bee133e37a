// The setting-equivalence table: rows as fixed, text layout rules of its columns and the
// fill/release cycle. The transformations' algebraic properties are checked with the
// operator reader in the setting-change tests.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "murvlib/murv_symmetry_tables.h"

using namespace murv;

namespace {

// Each test using this fixture gets a newly filled table. The removal before the fill matters
// because filling a table that is present reuses its storage, and the removal at the end keeps the
// table from reaching later tests.
struct EquivTable : ::testing::Test {
  void SetUp() override {
    remove_system_equiv();
    set_system_equiv();
  }
  void TearDown() override { remove_system_equiv(); }
};

// Resizing also cuts a text longer than its column, so the row length stays constant whatever is
// passed in.
std::string pad(std::string s, std::size_t w) {
  s.resize(w, ' ');
  return s;
}
// The widths add up to 6 + 17 + 18 + 32 + 18 = 91, the row size checked in RowsAsFixed.
std::string row(const char* s, const char* ml, const char* ko, const char* bc, const char* za) {
  return pad(s, 6) + pad(ml, 17) + pad(ko, 18) + pad(bc, 32) + pad(za, 18);
}

}  // namespace

TEST_F(EquivTable, RowsAsFixed) {
  struct Case {
    int n;
    std::string text;
  };
  // Leading blanks in these texts belong to the data and are compared as they stand, so do not
  // tidy them.
  const Case cases[] = {
      {1, row("C1_1", "x,y,z", " x,y,z", " x,y,z", " x,y,z")},
      {14, row("C5_2h", "z,x,y", "-z+1/4,x,-y+1/4", " z-1/4,-x,-y+1/4", "-x,z,y")},
      {43, row("C19_2v", "x,y,z", " x-1/8,y-1/8,z", " x+y+z+1/2,-x-y+z-1/2,x-y-z-1/4", " x,y,z")},
      {57, row("D11_2h", "x,y,z", " -z,-y-1/4,-x", "-z,y+1/4,x", " x,y,z")},
      {70, row("D24_2h", "x-7/8,y-7/8,z-7/8", " x-7/8,y-7/8,z-7/8", " x+y+z-15/8,-x-y+z+5/8,x-y-z+5/8",
               " x-7/8,y-7/8,z-7/8")},
      {142, row("D20_4h", "x,y-1/4,z-7/8", " x,y-1/4,z-9/8", " y+z,x+z-1/2,x+y+1/2", " x,y,z")},
      {146, row("C4_3", "y,-x+y,z", "-2x+y,-x-y,z", " x+z,-x+y+z,-y+z", " y,-x+y,3z")},
      {174, row("C1_3h", "x,y,z", " x,y,z", " x,y,z", " x,y,z")},
      {227, row("O7_h", "x,y,z", " x+1/8,y+1/8,z+1/8", "-x+y+z+1/8,x-y+z+1/8,x+y-z+1/8",
                " x+1/8,y+1/8,z+1/8")},
      {230, row("O10_h", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    std::string got = setting_equiv_row_text(setting_equiv_table(c.n));
    ASSERT_EQ(got.size(), 91u);
    EXPECT_EQ(got, c.text);
  }
  // The running number follows from the group number: 131 gives D9_4h and 142 gives D20_4h.
  for (int n = 131; n <= 142; ++n)
    EXPECT_EQ(setting_equiv_table(n).schoenflies, "D" + std::to_string(n - 122) + "_4h");
}

// Identity texts, leading blanks and the number of rows that carry a transformation in each
// column: a row lost or shifted shows here.
TEST_F(EquivTable, ColumnLayoutRules) {
  // Counters in column order: ml, ko, bc, za.
  int changed[4] = {0, 0, 0, 0};
  for (int n = 1; n <= setting_equiv_row_count; ++n) {
    SCOPED_TRACE(n);
    const Setting_Equivalence_Entry& e = setting_equiv_table(n);
    EXPECT_NE(e.schoenflies.view()[0], ' ');
    EXPECT_NE(e.ml_transform.view()[0], ' ');
    if (!(e.ml_transform == "x,y,z")) ++changed[0];
    const std::string_view others[3] = {e.ko_transform.view(), e.bc_transform.view(), e.za_transform.view()};
    for (int k = 0; k < 3; ++k) {
      std::string_view t = others[k];
      // The identity has a leading blank in these three columns but none in the ml column. The
      // trimmed text must therefore keep its leading blank, or every identity row would count as
      // changed.
      if (!(fio::trim_view(t) == " x,y,z")) ++changed[k + 1];
      // Normally a minus sign takes the place of the leading blank. In the ko column, rows 38 to
      // 41 and 57 have both, as in " -z,-y-1/4,-x" of row 57.
      bool exception = k == 0 && ((n >= 38 && n <= 41) || n == 57);
      if (exception)
        EXPECT_EQ(t.substr(0, 2), " -");
      else
        EXPECT_TRUE(t[0] == '-' || (t[0] == ' ' && t[1] != ' ' && t[1] != '-')) << t;
    }
  }
  // The totals are out of 230 rows. They must be updated together with any deliberate change that
  // turns a transformation into the identity or back.
  EXPECT_EQ(changed[0], 49);
  EXPECT_EQ(changed[1], 100);
  EXPECT_EQ(changed[2], 155);
  EXPECT_EQ(changed[3], 47);
}

TEST(EquivTableLifecycle, FillReleaseAndBounds) {
  remove_system_equiv();
  remove_system_equiv();  // releasing an absent table does nothing
  EXPECT_FALSE(system_equiv_present());
  EXPECT_THROW(setting_equiv_table(1), std::logic_error);

  set_system_equiv();
  // The address is kept to show that a second fill does not move the table, so references taken
  // earlier still point at its rows.
  const Setting_Equivalence_Entry* first = &setting_equiv_table(1);
  Setting_Equivalence_Entry& scribbled = const_cast<Setting_Equivalence_Entry&>(setting_equiv_table(5));
  // Spoils one row, so that the second fill is seen to rewrite a table that is already there and
  // not to skip it.
  scribbled.bc_transform = "garbage";
  set_system_equiv();  // same storage, every row rewritten
  EXPECT_EQ(&setting_equiv_table(1), first);
  EXPECT_EQ(setting_equiv_table(5).bc_transform, " z,-x+y,-x-y");

  // Valid numbers run from 1 to 230, and both neighbours must throw while the table is present,
  // unlike the earlier throw caused by its absence.
  EXPECT_THROW(setting_equiv_table(0), std::logic_error);
  EXPECT_THROW(setting_equiv_table(231), std::logic_error);
  remove_system_equiv();
  EXPECT_FALSE(system_equiv_present());
}
