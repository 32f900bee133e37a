// Hall symbols derived from generators: the symbols of the rules' examples, the failure on a
// fifth generator, and for every setting of the table, built from a small set of generators,
// a symbol that generates cctbx's group.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_symmetry_tables.h"  // set_spgr_info
#include "murvlib/tests/test_support.h"
#include "murvlib/tests/symmetry_test_support.h"

using namespace murv;

namespace {

class Hall : public ::testing::Test {
 protected:
  void SetUp() override { crystallographic_symmetry_state.reset(); }
};

using murv_test::split;
using murv_test::group_key;

Space_Group from_generators(const std::vector<std::string>& gens) {
  Space_Group g;
  Set_SpaceGroup("", g, Generator_List(gens), int32_t(gens.size()), "GEN");
  return g;
}

std::string derived(Space_Group& g) {
  fio::FStr<20> text;
  get_hallsymb_from_gener(g, text);
  return text.str();
}

}  // namespace

TEST_F(Hall, SymbolsOfTheRules) {
  struct Case {
    std::vector<std::string> generators;
    std::string_view symbol;  // the 20-character text, leading blank included
  };
  const std::vector<Case> cases{
      {{"x,y,z"}, " P 1"},
      {{"-x,-y,-z"}, "-P 1"},
      {{"-x,y+1/2,-z"}, " P 2yb"},
      {{"-x,y+1/2,-z+1/2", "-x,-y,-z"}, "-P 2ybc"},
      {{"-y,x,z+1/4"}, " P 4w"},
      {{"-y,x,z+3/4"}, " P 4cw"},
      {{"x-y,x,z+1/6"}, " P 61"},
      {{"x-y,x,z+1/2"}, " P 6c"},
      {{"-y,x,z", "x,-y,-z"}, " P 4 2"},
      {{"-y,x,z", "z,x,y"}, " P 4 2 3"},
      {{"-x,-y,z", "z,x,y"}, " P 2 2 3"},
      {{"x-y,x,z", "-y,-x,-z"}, " P 6 2"},
      {{"-y,x-y,z", "y,x,-z"}, " P 3 2\""},
      {{"-y,x-y,z", "-y,-x,-z"}, " P 3 2"},
      {{"z,x,y"}, " P 3*"},
      {{"-x+1/2,-y,z+1/2", "x+1/2,-y+1/2,-z"}, " P 2ac 2ab"},
      {{"-y,x,z", "x,-y,-z", "-x+1/2,-y+1/2,-z"}, " P 4 2 -1ab"},
      // An improper generator of a group centric at the origin gives no extra minus sign.
      {{"y,-x,-z", "x,-y,-z", "-x,-y,-z"}, "-P 4 2"},
      {{"-x,-y,-z", "-x+1/2,y,-z"}, "-P 2ya"},
      // A mirror of an acentric group keeps its sign.
      {{"-y,x,-z", "-x,y,z"}, " P -4 -2"},
      {{"-x,-y,z+1/2", "x+1/2,y+1/2,z"}, " C 2c"},
  };
  for (const Case& c : cases) {
    Space_Group g = from_generators(c.generators);
    ASSERT_FALSE(symmetry_error.failed) << symmetry_error.text();
    EXPECT_EQ(fio::trim(derived(g)), c.symbol) << c.generators[0];
    EXPECT_EQ(g.hall_symbol.view(), fio::FStr<16>(c.symbol).view());
    EXPECT_FALSE(symmetry_error.failed);
  }

  // Table fields of a match.
  Space_Group g = from_generators({"x,y,z"});
  get_hallsymb_from_gener(g);
  EXPECT_EQ(g.number, 1);
  EXPECT_EQ(g.hall_symbol.view(), " P 1            ");
  EXPECT_EQ(g.point_group, "1");
  g = from_generators({"-x,-y,-z", "-x,y+1/2,-z+1/2"});
  get_hallsymb_from_gener(g);
  EXPECT_EQ(g.number, 14);
  EXPECT_EQ(g.hall_symbol, "-P 2ybc");
  EXPECT_EQ(g.laue_class, "2/m");
  for (int i = 1; i <= spgr_row_count; ++i)
    if (Spgr_Info(i).hall_symbol == "-P 2ybc") {
      EXPECT_EQ(g.asym_unit[1][2], float(Spgr_Info(i).asu_bounds[5]) / 24.0f);
      break;
    }
}

// Records filled by hand, for the cases no closed group shows.
TEST_F(Hall, HandFilledOperatorLists) {
  set_spgr_info();
  auto record = [](std::string_view letter, int32_t centre, std::vector<std::string_view> ops) {
    Space_Group g;
    g.lattice_letter = letter;
    g.centre_code = centre;
    g.reduced_op_count = int32_t(ops.size());
    g.multiplicity = g.reduced_op_count;
    for (std::size_t k = 0; k < ops.size(); ++k) read_xsym(ops[k], 1, g.ops[k].rotation, g.ops[k].translation);
    return g;
  };
  // Eleven twelfths in every component: n, d and two twelfths no letter covers.
  Space_Group g = record("P", 1, {"x,y,z", "-x,-y,z"});
  g.ops[1].translation = {11.0f / 12.0f, 11.0f / 12.0f, 11.0f / 12.0f};
  EXPECT_EQ(fio::trim(derived(g)), " P 2nd");
  // Centring reductions: (6,0,0) on C stays, (6,6,0) on I becomes (0,0,6).
  g = record("C", 1, {"x,y,z", "-x+1/2,-y,z"});
  EXPECT_EQ(fio::trim(derived(g)), " C 2a");
  g = record("I", 1, {"x,y,z", "-x+1/2,-y+1/2,z"});
  EXPECT_EQ(fio::trim(derived(g)), " I 2c");
  // An inversion entry at the origin has no letters.
  g = record("P", 0, {"x,y,z", "-x,-y,z", "-x,-y,-z", "x,y,-z"});
  g.reduced_op_count = 2;
  EXPECT_EQ(fio::trim(derived(g)), " P 2 -1");

  // A fifth entry: failure, nothing changed.
  g = record("P", 1, {"x,y,z", "-y,x,z", "-y,x,z+1/2", "x,-y,-z", "x,-y,-z+1/2", "z,x,y"});
  g.hall_symbol = "before";
  fio::FStr<20> text("kept");
  get_hallsymb_from_gener(g, text);
  EXPECT_TRUE(symmetry_error.failed);
  EXPECT_EQ(symmetry_error.text(), " Error in generators");
  EXPECT_EQ(g.hall_symbol, "before");
  EXPECT_EQ(text, "kept");
}

// Every setting of the table built from a small generating set gets a symbol that generates
// cctbx's group of that setting; the symbols the rules cannot write correctly are taken
// from the table.
TEST_F(Hall, EverySettingGetsASymbolOfItsGroup) {
  const auto rows = murv_test::read_tsv_file(murv_test::data_path("group_analysis_settings.txt"));
  ASSERT_FALSE(rows.empty()) << "missing fixture";
  int checked = 0, matched = 0;
  std::vector<std::string> unmatched;
  for (const std::vector<std::string>& f : rows) {
    ASSERT_GE(f.size(), 4u);
    SCOPED_TRACE(f[0] + " " + f[1]);
    // A small generating set, and every representative operator.
    for (std::size_t column : {std::size_t(4), std::size_t(5)}) {
      std::vector<std::string> gens = f.size() > column ? split(f[column], ';') : std::vector<std::string>{};
      if (gens.empty()) gens.push_back("x,y,z");
      Space_Group g = from_generators(gens);
      ASSERT_FALSE(symmetry_error.failed) << symmetry_error.text();
      ASSERT_EQ(group_key(g), f[3]) << "the generated group";
      const std::string symbol = derived(g);
      ASSERT_FALSE(symmetry_error.failed) << symmetry_error.text();
      Space_Group back;
      Set_SpaceGroup(fio::trim(symbol), back, std::nullopt, std::nullopt, "HAL");
      ASSERT_FALSE(symmetry_error.failed) << symbol << ": " << symmetry_error.text();
      EXPECT_EQ(group_key(back), f[3]) << symbol;
      if (column == 5) continue;
      if (g.number != 0) ++matched;
      else unmatched.push_back(fio::trim(symbol));
    }
    ++checked;
  }
  EXPECT_EQ(checked, 612);
  // Two origin-choice settings whose inversion, combined with a centring, lies at the origin
  // get an equivalent symbol centric at the origin, which no row spells.
  EXPECT_EQ(matched, 610);
  EXPECT_EQ(unmatched, (std::vector<std::string>{"-B 2ab 2c", "-C 2bc 2c"}));
}
