// The built-in settings and generator tables: order, invariants, the rows kept as fixed, the
// fill/release cycle and the generator lookup.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_symmetry_tables.h"
#include "murvlib/tests/test_support.h"

using namespace murv;

namespace murv {
// Writable row of the settings table, defined by the tables module for tests only.
Space_Group_Setting& Spgr_Info_mutable(int i);
}  // namespace murv

namespace {

struct Fresh : ::testing::Test {
  void SetUp() override {
    symmetry_tables_state.reset();
    set_spgr_info();
  }
};

std::vector<std::vector<std::string>> read_tsv(const std::string& name) {
  return murv_test::read_tsv_file(std::string(KV_SOURCE_DIR) + "/tools/data/" + name);
}

}  // namespace

using SettingsTable = Fresh;

TEST_F(SettingsTable, SymbolsAndCodesAsListed) {
  auto rows = read_tsv("space_group_settings.tsv");
  ASSERT_EQ(rows.size(), 612u);
  for (const auto& r : rows) {
    const Space_Group_Setting& s = Spgr_Info(std::stoi(r[0]));
    SCOPED_TRACE("row " + r[0]);
    EXPECT_EQ(s.number, std::stoi(r[1]));
    EXPECT_EQ(s.hm_symbol.trimmed(), r[2]);
    EXPECT_EQ(s.hall_symbol.trimmed(), r[3]);
    EXPECT_EQ(s.setting_choice.trimmed(), r.size() > 4 ? r[4] : "");
  }
}

TEST_F(SettingsTable, FixedIndicesAndBoxes) {
  auto rows = read_tsv("space_group_settings_fixed.tsv");
  ASSERT_EQ(rows.size(), 87u);
  for (const auto& r : rows) {
    const Space_Group_Setting& s = Spgr_Info(std::stoi(r[0]));
    SCOPED_TRACE("row " + r[0]);
    EXPECT_EQ(s.laue_index, std::stoi(r[4]));
    EXPECT_EQ(s.point_group_index, std::stoi(r[5]));
    if (r[6] != "-") {
      std::stringstream ss(r[6]);
      for (int k = 0; k < 6; ++k) {
        int v;
        ss >> v;
        EXPECT_EQ(s.asu_bounds[std::size_t(k)], v);
      }
    }
  }
  // The widest values fill their fields exactly.
  EXPECT_EQ(Spgr_Info(478).hm_symbol.view(), "P 42/N B C:1");
  EXPECT_EQ(Spgr_Info(507).hall_symbol.view(), "P 32 2c (0 0 -1)");
}

TEST_F(SettingsTable, OrderAndInvariants) {
  // Sorted by number, row 113 (No. 15) the one exception among the rows of No. 13.
  for (int i = 2; i <= 612; ++i) {
    if (i == 113 || i == 114) continue;
    EXPECT_LE(Spgr_Info(i - 1).number, Spgr_Info(i).number) << i;
  }
  EXPECT_EQ(Spgr_Info(113).number, 15);
  // Crystal systems in fixed row ranges, each starting a new number.
  const int first_numbers[7] = {1, 3, 16, 75, 143, 168, 195};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(Spgr_Info(spgr_system_rows[std::size_t(k)][0]).number, first_numbers[k]);
  EXPECT_EQ(Spgr_Info(612).number, 230);
  EXPECT_EQ(Spgr_Info(612).hm_symbol, "I A 3 D");
  // Laue index from the number; trigonal rows by axes.
  for (int i = 1; i <= 612; ++i) {
    const auto& s = Spgr_Info(i);
    int n = s.number, l = s.laue_index;
    bool rh = s.setting_choice == "R";
    int expect = n <= 2 ? 1 : n <= 15 ? 2 : n <= 74 ? 3 : n <= 88 ? 4 : n <= 142 ? 5
               : n <= 148 ? (rh ? 6 : 8) : n <= 167 ? (rh ? 7 : l) : n <= 176 ? 11 : n <= 194 ? 12
               : n <= 206 ? 13 : 14;
    if (n >= 149 && n <= 167 && !rh) {
      EXPECT_TRUE(l == 9 || l == 10) << i;
    }
    EXPECT_EQ(l, expect) << i;
    EXPECT_GE(s.point_group_index, 1);
    EXPECT_LE(s.point_group_index, 39);
    for (int k = 0; k < 3; ++k) EXPECT_LT(s.asu_bounds[std::size_t(k)], s.asu_bounds[std::size_t(k + 3)]) << i;
  }
  // Rows referred to by index.
  EXPECT_EQ(Spgr_Info(211).hm_symbol, "P N M 21");
  EXPECT_EQ(Spgr_Info(375).hm_symbol, "B A M B");
  EXPECT_EQ(Spgr_Info(429).hm_symbol, "C 4 2 21");
  EXPECT_EQ(Spgr_Info(463).hall_symbol, "F -4 -2cd");
  // The C and F cells of rows 457 and 463 turn the axes by 45 degrees: a carries the two-fold
  // of C -4 2 b and the mirror normal of F -4 d 2.
  EXPECT_EQ(Spgr_Info(457).hm_symbol, "C -4 2 B");
  EXPECT_EQ(point_group_names[std::size_t(Spgr_Info(457).point_group_index - 1)], "-42m");
  EXPECT_EQ(point_group_names[std::size_t(Spgr_Info(463).point_group_index - 1)], "-4m2");
  EXPECT_EQ(laue_class_names[std::size_t(Spgr_Info(499).laue_index - 1)], "-3 R");
}

TEST(SettingsTableLifecycle, FillReleaseFill) {
  symmetry_tables_state.reset();
  EXPECT_FALSE(spgr_info_present());
  EXPECT_THROW(Spgr_Info(1), std::logic_error);
  set_spgr_info();
  const Space_Group_Setting* first = &Spgr_Info(1);
  Spgr_Info_mutable(125).hm_symbol = "altered";
  set_spgr_info();  // restores the row, in the same storage
  EXPECT_EQ(&Spgr_Info(1), first);
  EXPECT_EQ(Spgr_Info(125).hm_symbol, "P 1 21/C 1");
  remove_spgr_info();
  remove_spgr_info();
  EXPECT_FALSE(spgr_info_present());
  set_spgr_info();
  EXPECT_EQ(Spgr_Info(612).number, 230);
  EXPECT_THROW(Spgr_Info(613), std::logic_error);
  remove_wyckoff_info();  // absent: nothing happens
}

TEST(GeneratorTable, Lookups) {
  symmetry_tables_state.reset();
  struct Case {
    const char* key;
    const char* generators;  // nullptr: the lookup fails
  };
  const Case cases[] = {
      {"14", " -x,y+1/2,-z+1/2; -x,-y,-z"},
      {"p 21/c", " -x,y+1/2,-z+1/2; -x,-y,-z"},
      {"  14  ", " -x,y+1/2,-z+1/2; -x,-y,-z"},
      {"+14", " -x,y+1/2,-z+1/2; -x,-y,-z"},
      {"14 P 21/c", " -x,y+1/2,-z+1/2; -x,-y,-z"},
      {"P 1", " x,y,z"},
      {"R 3", " x+1/3,y+2/3,z+2/3; -y,x-y,z"},
      {"C m c a", " x+1/2,y+1/2,z; -x,-y+1/2,z+1/2; -x,y+1/2,-z+1/2; -x,-y,-z"},
      {"P 21 21 21", " -x+1/2,-y,z+1/2; -x,y+1/2,-z+1/2"},
      {"230", " x+1/2,y+1/2,z+1/2; -x+1/2,-y,z+1/2; -x,y+1/2,-z+1/2; z,x,y; y+3/4,x+1/4,-z+1/4; -x,-y,-z"},
      {"C m c e", nullptr},
      {"P21/C", nullptr},
      {" P 21/C", nullptr},
      {"P 1 21/C 1", nullptr},
      {"0", nullptr},
      {"-3", nullptr},
      {"231", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    std::string out(130, '#');
    get_generators(c.key, fio::CharSpan(out));
    SCOPED_TRACE(c.key);
    if (c.generators) {
      EXPECT_FALSE(tables_error().failed);
      EXPECT_EQ(fio::trim(out), c.generators);
      EXPECT_EQ(out.size(), 130u);
    } else {
      EXPECT_TRUE(tables_error().failed);
      EXPECT_EQ(tables_error().text(), " Error in the symbol or number of the space group");
      EXPECT_EQ(out, std::string(130, '#'));  // untouched
    }
  }
  // After a failure a success clears the flag; the old message stays.
  std::string out(20, ' ');
  get_generators("P 42/m m c", fio::CharSpan(out));
  EXPECT_FALSE(tables_error().failed);
  EXPECT_EQ(tables_error().text(), " Error in the symbol or number of the space group");
  EXPECT_EQ(out.size(), 20u);  // a short output receives the first characters only
  EXPECT_EQ(out.substr(0, 1), " ");
}

TEST(GeneratorTable, RowLayoutAndLimits) {
  symmetry_tables_state.reset();
  set_it_gen();
  for (int n = 1; n <= 230; ++n) {
    const auto& row = symmetry_tables_state.it_generator_table[std::size_t(n - 1)];
    SCOPED_TRACE(n);
    EXPECT_EQ(row(11), ':');
    EXPECT_EQ(row(12), ' ');
    std::string gens(fio::trim_view(row.sub_view(12, 120)));
    EXPECT_LE(gens.size(), 103u);
    int count = 0;
    std::size_t start = 0;
    while (start <= gens.size()) {
      std::size_t e = gens.find(';', start);
      std::string g = gens.substr(start, e == std::string::npos ? std::string::npos : e - start);
      if (g.empty() || g[0] != ' ') g = " " + g;
      EXPECT_LE(g.size(), 20u) << g;
      EXPECT_EQ(g.find('.'), std::string::npos);
      ++count;
      if (e == std::string::npos) break;
      start = e + 1;
    }
    EXPECT_LE(count, 7);
  }
  EXPECT_EQ(symmetry_tables_state.it_generator_table[226].view().substr(0, 11), "F d -3 m  :");
}
