// The built-in Wyckoff-position table: rows, keys, the texts kept as fixed, the form of every
// text and the fill/release cycle.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_symmetry_tables.h"
#include "murvlib/tests/test_support.h"

using namespace murv;

namespace {

// Checks the table that set_wyckoff_info fills in symmetry_tables_state and that Wyckoff_Info
// reads by row numbers starting at 1. The fixture empties this shared state and fills the table
// before each of its tests, which compare it with two TSV files, look its keys up in the settings
// table and split its texts into components. The lifecycle test stands outside the fixture because
// it must start from an empty state and drive filling and release itself.
std::vector<std::vector<std::string>> read_tsv(const std::string& name) {
  return murv_test::read_tsv_file(std::string(KV_SOURCE_DIR) + "/tools/data/" + name);
}

// First row (1-based) whose key equals the first 12 characters of the symbol; 0 for none.
int find_row(std::string_view symbol) {
  fio::FStr<12> key = symbol;
  for (int i = 1; i <= wyckoff_row_count; ++i)
    if (Wyckoff_Info(i).hm_symbol.view() == key.view()) return i;
  return 0;
}

struct WyckoffTable : ::testing::Test {
  void SetUp() override {
    symmetry_tables_state.reset();
    set_wyckoff_info();
  }
};

}  // namespace

TEST_F(WyckoffTable, RowsAndFixedTexts) {
  auto rows = read_tsv("wyckoff_rows.tsv");
  ASSERT_EQ(rows.size(), 273u);
  int total = 0;
  std::set<std::string> keys;
  std::map<std::string, int> row_of;
  for (const auto& r : rows) {
    const Wyckoff_Table_Entry& e = Wyckoff_Info(std::stoi(r[0]));
    SCOPED_TRACE(r[1]);
    EXPECT_EQ(e.hm_symbol.trimmed(), r[1]);
    EXPECT_EQ(e.orbit_count, std::stoi(r[2]));
    total += e.orbit_count;
    keys.insert(r[1]);
    row_of[r[1]] = std::stoi(r[0]);
    // Slot k belongs to letter 'a' + k; slots past orbit_count must be blank, and a full row such
    // as 59 leaves none to check.
    for (int k = e.orbit_count; k < 26; ++k) EXPECT_TRUE(e.orbits[std::size_t(k)].blank());
  }
  // The set drops repeats, so 273 entries mean that no symbol heads two rows; find_row stops at
  // its first match and would not show a second.
  EXPECT_EQ(keys.size(), 273u);
  EXPECT_EQ(total, 1783);
  auto fixed = read_tsv("wyckoff_texts_fixed.tsv");
  EXPECT_GE(fixed.size(), 700u);
  for (const auto& t : fixed) {
    // at() throws for a symbol that the rows file lacks, so a disagreement between the two files
    // fails the test.
    const Wyckoff_Table_Entry& e = Wyckoff_Info(row_of.at(t[0]));
    int letter = t[1][0] - 'a';
    EXPECT_EQ(e.orbits[std::size_t(letter)].trimmed(), t[2]) << t[0] << " " << t[1];
  }
  EXPECT_EQ(Wyckoff_Info(1).hm_symbol, "P 1");
  EXPECT_EQ(Wyckoff_Info(59).orbit_count, 26);
  EXPECT_EQ(Wyckoff_Info(59).orbits[25], "x,y,1/2");
  EXPECT_EQ(Wyckoff_Info(273).hm_symbol, "I A -3 D");
  EXPECT_EQ(Wyckoff_Info(15).orbits[4], "x,1/4,z");  // "P 21/M", position e
}

TEST_F(WyckoffTable, KeysAreSettingsOfTheSettingsTable) {
  set_spgr_info();
  for (int i = 1; i <= wyckoff_row_count; ++i) {
    const auto& key = Wyckoff_Info(i).hm_symbol;
    int found = 0;
    // The count runs on after a hit, so a key that stands twice in the settings table fails just
    // as a missing one does.
    for (int r = 1; r <= spgr_row_count; ++r)
      if (Spgr_Info(r).hm_symbol.view() == key.view()) ++found;
    EXPECT_EQ(found, 1) << key.view();
  }
  // Origin choices and axes: the plain symbol selects origin choice 2 and hexagonal axes.
  EXPECT_EQ(find_row("P N N N:1"), 60);
  EXPECT_EQ(find_row("P N N N"), 61);
  // If both symbols were absent this would compare 0 with 1, so it also proves them present.
  EXPECT_EQ(find_row("R 3:R"), find_row("R 3") + 1);
  EXPECT_EQ(find_row("P 1 2 1"), 0);
  EXPECT_EQ(find_row("P 21/N"), 23);
  EXPECT_EQ(find_row("P 1 21/N 1"), 0);
  EXPECT_EQ(find_row("P 42/N B C:1 and more"), find_row("P 42/N B C:1"));  // 12 characters compared
  // The equality above would also hold as 0 == 0; this rules that out.
  EXPECT_GT(find_row("P 42/N B C:1"), 0);
  EXPECT_EQ(find_row("C M C E"), 0);
}

TEST_F(WyckoffTable, EveryTextInTheWritersForm) {
  const std::set<std::string> components{
      "0",   "1/2", "1/3", "2/3", "1/4", "3/4",   "1/6",   "5/6",    "1/8",   "3/8",   "5/8",    "7/8",   "x",
      "y",   "z",   "-x",  "-y",  "2x",  "x+1/2", "x+1/4", "-x+1/2", "y+1/2", "y+1/4", "-y+1/2", "-y+1/4"};
  for (int i = 1; i <= wyckoff_row_count; ++i) {
    const auto& e = Wyckoff_Info(i);
    for (int k = 0; k < e.orbit_count; ++k) {
      std::string t(e.orbits[std::size_t(k)].trimmed());
      SCOPED_TRACE(std::string(e.hm_symbol.trimmed()) + " " + t);
      EXPECT_LE(t.size(), 12u);
      EXPECT_EQ(t.find(' '), std::string::npos);
      std::stringstream ss(t);
      std::string c;
      int n = 0;
      // "x,,z" fails on its empty middle piece, while "x,y," fails on the count, since getline
      // gives no piece after a trailing comma.
      while (std::getline(ss, c, ',')) {
        EXPECT_TRUE(components.count(c)) << c;
        ++n;
      }
      EXPECT_EQ(n, 3);
    }
  }
}

TEST(WyckoffTableLifecycle, RefillAndRelease) {
  symmetry_tables_state.reset();
  EXPECT_FALSE(wyckoff_info_present());
  EXPECT_THROW(Wyckoff_Info(1), std::logic_error);
  set_wyckoff_info();
  const Wyckoff_Table_Entry* first = &Wyckoff_Info(1);
  std::vector<std::string> before;
  for (int i = 1; i <= wyckoff_row_count; ++i) before.push_back(Wyckoff_Info(i).orbits[0].str());
  // Filling a table that is already present must keep its storage, so that references to its rows
  // stay valid.
  set_wyckoff_info();
  EXPECT_EQ(&Wyckoff_Info(1), first);
  remove_wyckoff_info();
  remove_wyckoff_info();
  EXPECT_FALSE(wyckoff_info_present());
  set_wyckoff_info();
  for (int i = 1; i <= wyckoff_row_count; ++i) EXPECT_EQ(Wyckoff_Info(i).orbits[0].str(), before[std::size_t(i - 1)]);
  EXPECT_THROW(Wyckoff_Info(274), std::logic_error);
}
