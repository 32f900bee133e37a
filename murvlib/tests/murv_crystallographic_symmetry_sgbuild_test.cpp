// The space-group builder: modes and rows, messages, complete operator
// lists, centrings of many points, failures that must not pass as success, orbits of special
// positions and the record's binary image (golden file from tools/gen_spacegroup_fixtures.py).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_symmetry_tables.h"
#include "murvlib/tests/symmetry_test_support.h"
#include "murvlib/tests/test_support.h"

using namespace murv;

namespace {

Space_Group build(std::string_view text, std::optional<std::string_view> mode = std::nullopt) {
  Space_Group g;
  Set_SpaceGroup(text, g, std::nullopt, std::nullopt, mode);
  return g;
}
Space_Group build_ops(const std::vector<std::string>& ops, std::string_view mode, std::string_view text = "") {
  Space_Group g;
  Set_SpaceGroup(text, g, ops, int32_t(ops.size()), mode);
  return g;
}

// A record as the builder leaves it when it stops before building anything.
void expect_defaults(const Space_Group& g) {
  EXPECT_EQ(g.number, 0);
  EXPECT_EQ(g.hm_symbol.trim(), "unknown");
  EXPECT_EQ(g.hall_symbol.trim(), "unknown");
  EXPECT_EQ(g.multiplicity, 0);
  EXPECT_EQ(g.centre_code, -1);
  EXPECT_EQ(g.op_symbols[0].trim(), "?");
  EXPECT_EQ(g.asym_unit[1], (Vec3f{1.0f, 1.0f, 1.0f}));
}

// ---- modes, rows and the fields they fill ---------------------------------------------------

TEST(SetSpaceGroupCases, ShortMonoclinicSymbol) {
  const Space_Group g = build("P 21/c");
  ASSERT_FALSE(symmetry_error.failed) << symmetry_error.text();
  EXPECT_EQ(g.number, 14);
  EXPECT_EQ(g.hm_symbol.trim(), "P 21/c");
  EXPECT_EQ(g.hall_symbol.trim(), "-P 2ybc");
  EXPECT_EQ(g.setting_note.trim(), "IT (Generated from Hermann-Mauguin symbol)");
  EXPECT_EQ(g.generator_count, 1);
  EXPECT_EQ(g.lattice_points, 1);
  EXPECT_EQ(g.multiplicity, 4);
  EXPECT_EQ(g.reduced_op_count, 2);
  EXPECT_EQ(g.crystal_system.trim(), "Monoclinic");
  EXPECT_EQ(g.laue_class.trim(), "2/m");
  EXPECT_EQ(g.point_group.trim(), "2/m");
  EXPECT_EQ(g.lattice_symbol.trim(), "mP");
  EXPECT_EQ(g.lattice_text.trim(), "  P: { 000 }");
  EXPECT_EQ(g.centre_text.trim(), "Centric (-1 at origin)");
  EXPECT_EQ(g.centre_code, 2);
  // Reduced operators, their inversion partners.
  const char* texts[] = {"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y+1/2,z+1/2"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(g.op_symbols[std::size_t(i)].trim(), texts[i]);
  EXPECT_EQ(g.op_symbols[4].trim(), "?");
  // The asymmetric unit is the row's box in 1/24.
  const Space_Group_Setting& row = Spgr_Info(126);
  EXPECT_EQ(g.asym_unit[1][0], float(row.asu_bounds[3]) / 24.0f);
  EXPECT_EQ(g.setting_choice, row.setting_choice);
}

TEST(SetSpaceGroupCases, NumberBuildsTheFirstRowFromItsHallSymbol) {
  const Space_Group g = build("227");
  ASSERT_FALSE(symmetry_error.failed) << symmetry_error.text();
  EXPECT_EQ(g.setting_note.trim(), "Generated from Hall symbol");
  EXPECT_EQ(g.number, 227);
  EXPECT_EQ(g.lattice_points, 4);
  EXPECT_EQ(g.multiplicity, 192);
  EXPECT_EQ(g.hm_symbol.trim(), "F d -3 m:1");
  EXPECT_EQ(g.lattice_text.trim(), "  F: { 000;  0  1/2 1/2; 1/2  0  1/2; 1/2 1/2  0 }+");
  // Origin choice 1: the inversion is away from the origin.
  EXPECT_EQ(g.centre_code, 0);
  EXPECT_EQ(g.centre_text.trim(), "Centric (-1 not at origin)  Gen(-1):" + g.op_symbols[std::size_t(g.reduced_op_count)].trim());
  EXPECT_EQ(g.op_symbols[191].trim().empty(), false);
  EXPECT_NE(g.op_symbols[191].trim(), "?");
}

TEST(SetSpaceGroupCases, SuffixedSymbols) {
  // In the table: built from the row's Hall symbol.
  Space_Group g = build("F D -3 M:1", "HMS");
  EXPECT_FALSE(symmetry_error.failed);
  EXPECT_EQ(g.setting_note.trim(), "Generated from Hall symbol");
  EXPECT_EQ(g.number, 227);
  // Not in the table: the Hermann-Mauguin builder reads the part before the colon and the
  // symbol keeps the whole text.
  g = build("P 21/c:9", "HMS");
  EXPECT_FALSE(symmetry_error.failed) << symmetry_error.text();
  EXPECT_EQ(g.number, 0);
  EXPECT_EQ(g.hm_symbol.trim(), "P 21/c:9");
  EXPECT_EQ(g.multiplicity, 4);
  EXPECT_EQ(g.generator_count, 0);
}

TEST(SetSpaceGroupCases, SettingsReadAsAnotherSettingAreBuiltFromTheirHallSymbol) {
  // P N M 21 is row 211; the Hermann-Mauguin builder would give another setting.
  for (const char* mode : {"", "HMS"}) {
    const Space_Group g = *mode ? build("P N M 21", mode) : build("P N M 21");
    EXPECT_EQ(g.setting_note.trim(), "Generated from Hall symbol") << mode;
    EXPECT_EQ(g.hall_symbol.trim(), "P 2bc -2bc");
    EXPECT_EQ(g.op_symbols[1].trim(), "-x,-y+1/2,z+1/2");
  }
}

TEST(SetSpaceGroupCases, HallWantedBuildsFromTheRowsHallSymbol) {
  Space_Group g;
  Set_SpaceGroup("P 21/c", g, std::nullopt, std::nullopt, std::nullopt, "yes");
  EXPECT_EQ(g.setting_note.trim(), "Generated from Hall symbol");
  EXPECT_EQ(g.number, 14);
  EXPECT_EQ(g.generator_count, 1);
}

TEST(SetSpaceGroupCases, InternationalTablesGeneratorsGiveTheStandardSettingsRow) {
  // Group 227 by its symbol: the generators have the inversion at the origin, which is the
  // second origin choice, row F D -3 M.
  Space_Group g = build("F d -3 m", "ITC");
  ASSERT_FALSE(symmetry_error.failed) << symmetry_error.text();
  EXPECT_EQ(g.hm_symbol.trim(), "F d -3 m");
  EXPECT_EQ(g.hall_symbol.trim(), "-F 4vw 2vw 3");
  EXPECT_EQ(g.centre_code, 2);
  EXPECT_EQ(g.multiplicity, 192);
  // By number, as a number alone everywhere: the default setting, origin choice 1, the
  // generators moved to that origin.
  g = build("227", "ITC");
  ASSERT_FALSE(symmetry_error.failed) << symmetry_error.text();
  EXPECT_EQ(g.hm_symbol.trim(), "F d -3 m:1");
  EXPECT_EQ(g.hall_symbol.trim(), "F 4d 2 3 -1d");
  EXPECT_EQ(g.centre_code, 0);
  EXPECT_EQ(g.multiplicity, 192);
  EXPECT_EQ(murv_test::group_key(g), murv_test::group_key(build("F 4d 2 3 -1d", "HAL")));
  g = build("14", "itc");
  EXPECT_EQ(g.hm_symbol.trim(), "P 1 21/c 1");
  g = build("P 99", "ITC");
  EXPECT_TRUE(symmetry_error.failed);
  EXPECT_EQ(symmetry_error.text(), " Problems in SpaceGroup: P 99 => the HM symbol or the number is incorrect");
  expect_defaults(g);
}

TEST(SetSpaceGroupCases, SymbolsOutsideTheTable) {
  // Tried as a Hall symbol: no number, the upper-cased text as Hall symbol.
  Space_Group g = build("p 2y (1 0 0)");
  EXPECT_FALSE(symmetry_error.failed) << symmetry_error.text();
  EXPECT_EQ(g.number, 0);
  EXPECT_EQ(g.hall_symbol.trim(), "P 2Y (1 0 0)");
  EXPECT_EQ(g.multiplicity, 2);
  EXPECT_EQ(g.laue_class.trim(), "2/m");
  EXPECT_EQ(g.asym_unit[0], (Vec3f{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(g.asym_unit[1], (Vec3f{1.0f, 1.0f, 1.0f}));
  // With generators present the same text builds from them.
  Set_SpaceGroup("p 2y (1 0 0)", g, std::vector<std::string>{"-x,y,-z"}, 1);
  EXPECT_FALSE(symmetry_error.failed) << symmetry_error.text();
  EXPECT_EQ(g.setting_note.trim(), "Non-Conventional (user-given operators)");
  EXPECT_EQ(g.multiplicity, 2);
}

struct LookupCase {
  const char* text;
  const char* mode;  // nullptr: no mode
  int row;           // the settings row found
  const char* note;
};

TEST(SetSpaceGroupCases, RowLookupsTakeTheFirstMatch) {
  const char* hall = "Generated from Hall symbol";
  const char* hms = "IT (Generated from Hermann-Mauguin symbol)";
  const std::vector<LookupCase> cases = {
      {"14", nullptr, 125, hall},
      {"p 21/c", nullptr, 126, hms},
      {"48", nullptr, 283, hall},
      {"P N N N", nullptr, 284, hms},
      {"146", nullptr, 498, hall},
      {"R 3:R", nullptr, 499, hall},  // a suffixed symbol of the table: from its Hall symbol
      {"I 1 2/C 1", nullptr, 113, hms},
      {"-I 2yc", nullptr, 113, hall},
      {"b a m b", nullptr, 375, hall},
      {"P M 3", nullptr, 560, hms},
      {"P M -3", nullptr, 559, hms},
      {"-P 2AC 2N", nullptr, 347, hall},
      {"-p 2ac 2n", "hal", 347, hall},
  };
  for (const LookupCase& c : cases) {
    Space_Group g;
    if (c.mode) Set_SpaceGroup(c.text, g, std::nullopt, std::nullopt, c.mode);
    else Set_SpaceGroup(c.text, g);
    SCOPED_TRACE(c.text);
    const Space_Group_Setting& r = Spgr_Info(c.row);
    EXPECT_EQ(g.number, r.number);
    std::string hm = r.hm_symbol.trim();
    for (std::size_t i = 1; i < hm.size(); ++i) hm[i] = fio::lower_char(hm[i]);
    EXPECT_EQ(g.hm_symbol.trim(), hm);
    EXPECT_EQ(g.hall_symbol, r.hall_symbol);
    EXPECT_EQ(g.setting_choice, r.setting_choice);
    if (c.note) {
      EXPECT_FALSE(symmetry_error.failed) << symmetry_error.text();
      EXPECT_EQ(g.setting_note.trim(), c.note);
    }
  }
  // A symbol is compared whole: a part after the row's 12 characters is not dropped.
  Space_Group g;
  Set_SpaceGroup("P 1 21/C 1   1", g, std::nullopt, std::nullopt, "HMS");
  EXPECT_EQ(symmetry_error.text(),
            " A monoclinic Hermann-Mauguin symbol has 1 or 3 parts after the lattice letter: P 1 21/C 1   1");
  // R 3:R: rhombohedral axes, Laue class of its row.
  EXPECT_EQ(build("R 3:R").laue_class.trim(), "-3 R");
  // P M 3 and P M -3 differ only in the symbol.
  Space_Group a = build("P M 3"), b = build("P M -3");
  a.hm_symbol = b.hm_symbol;
  EXPECT_EQ(space_group_to_image(a).vector(), space_group_to_image(b).vector());
}

struct MessageCase {
  const char* text;
  const char* mode;  // nullptr: no mode
  const char* message;
};

TEST(SetSpaceGroupCases, FailuresLeaveTheDefaults) {
  const std::vector<MessageCase> cases = {
      {"0", nullptr, " Number of Space Group out of limits"},
      {"231", nullptr, " Number of Space Group out of limits"},
      {"P 21/c", "abc", " Problems in SpaceGroup"},
      {"P 21/c", "gen", " Generators should be provided in GEN calling Set_SpaceGroup"},
      {"", "FIX", " Generators should be provided if FIX option is Used"},
  };
  for (const MessageCase& c : cases) {
    Space_Group g;
    if (c.mode) Set_SpaceGroup(c.text, g, std::nullopt, std::nullopt, c.mode);
    else Set_SpaceGroup(c.text, g);
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(symmetry_error.failed);
    EXPECT_EQ(symmetry_error.text(), c.message);
    expect_defaults(g);
  }
}

TEST(SetSpaceGroupCases, TextAfterATableSymbolIsReported) {
  // The first 12 characters spell row P 21/C; the rest is not part of a valid symbol, and the
  // symbol is read whole.
  const Space_Group g = build("P 21/C      E", "HMS");
  EXPECT_TRUE(symmetry_error.failed);
  EXPECT_EQ(symmetry_error.text(), " The symbol: E is not allowed");
  EXPECT_EQ(g.number, 0);
  EXPECT_EQ(g.multiplicity, 0);
}

// ---- complete operator lists and generators ------------------------------------------------

TEST(SetSpaceGroupCases, CompleteListOfACentredCentricGroup) {
  Space_Group g = build_ops({"x,y,z", "x+1/2,y+1/2,z", "-x+1/2,-y+1/2,-z", "-x,-y,-z"}, "FIX");
  ASSERT_FALSE(symmetry_error.failed) << symmetry_error.text();
  EXPECT_EQ(g.lattice_letter.trim(), "C");
  EXPECT_EQ(g.lattice_points, 2);
  EXPECT_EQ(g.centre_code, 2);
  EXPECT_EQ(g.reduced_op_count, 4);
  EXPECT_EQ(g.multiplicity, 4);
  EXPECT_EQ(g.generator_count, 3);
  EXPECT_EQ(g.number, 0);
  EXPECT_EQ(g.hm_symbol.trim(), "unknown");
  EXPECT_EQ(g.laue_class.trim(), "-1");
  EXPECT_EQ(g.point_group.trim(), "-1");
  EXPECT_EQ(g.crystal_system.trim(), "Triclinic");
  EXPECT_EQ(g.lattice_symbol.trim(), "aC");
  // The inversion at the origin is found whatever the order (the shifted one is the same
  // centre up to the centring).
  g = build_ops({"x,y,z", "x+1/2,y+1/2,z", "-x,-y,-z", "-x+1/2,-y+1/2,-z"}, "FIX");
  EXPECT_EQ(g.centre_code, 2);
  EXPECT_EQ(g.centre_coords, (Vec3f{0.0f, 0.0f, 0.0f}));
}

TEST(SetSpaceGroupCases, CompleteListWithTheCentreAwayFromTheOrigin) {
  const Space_Group g = build_ops({"x,y,z", "-x+1/2,-y,-z"}, "FIX");
  ASSERT_FALSE(symmetry_error.failed) << symmetry_error.text();
  EXPECT_EQ(g.centre_code, 0);
  EXPECT_EQ(g.centre_coords, (Vec3f{0.25f, 0.0f, 0.0f}));
  EXPECT_EQ(g.centre_text.trim(), "Centric (-1 not at origin)  Gen(-1):-x+1/2,-y,-z");
}

TEST(SetSpaceGroupCases, CompleteListsGetTheirCrystalSystem) {
  struct Case {
    std::vector<std::string> ops;
    const char* system;
  };
  const std::vector<Case> cases = {
      {{"x,y,z", "-x,y,-z", "-x,-y,-z", "x,-y,z"}, "Monoclinic"},
      {{"x,y,z", "-x,y,-z", "x+1/2,y+1/2,z", "-x+1/2,y+1/2,-z"}, "Monoclinic"},
      {{"x,y,z", "-y,x,z", "-x,-y,z", "y,-x,z", "-x,-y,-z", "y,-x,-z", "x,y,-z", "-y,x,-z"}, "Tetragonal"},
  };
  for (const Case& c : cases) {
    const Space_Group g = build_ops(c.ops, "FIX");
    EXPECT_FALSE(symmetry_error.failed) << symmetry_error.text();
    EXPECT_EQ(g.crystal_system.trim(), c.system);
  }
}

TEST(SetSpaceGroupCases, UnreadableOperatorTextsAreReported) {
  for (const char* mode : {"FIX", "GEN"}) {
    const Space_Group g = build_ops({"x,y,z", "-x,q,-z"}, mode);
    EXPECT_TRUE(symmetry_error.failed) << mode;
    EXPECT_NE(symmetry_error.text().find("operator 2"), std::string_view::npos) << symmetry_error.text();
    EXPECT_EQ(g.multiplicity, 0);
  }
}

TEST(SetSpaceGroupCases, OperatorCountsBeyondTheRecordAreRefused) {
  Space_Group g;
  const std::vector<std::string> two{"x,y,z", "-x,-y,-z"};
  Set_SpaceGroup("", g, two, 3, "FIX");
  EXPECT_TRUE(symmetry_error.failed);
  Set_SpaceGroup("", g, std::vector<std::string>(193, "x,y,z"), 193, "GEN");
  EXPECT_TRUE(symmetry_error.failed);
  EXPECT_EQ(symmetry_error.text(), " The number of operators must be 0 to 192");
  // Thirteen centring translations.
  std::vector<std::string> many{"x,y,z"};
  for (int k = 1; k <= 13; ++k) many.push_back("x+" + std::to_string(k) + "/14,y,z");
  g = build_ops(many, "FIX");
  EXPECT_TRUE(symmetry_error.failed);
  EXPECT_EQ(g.multiplicity, 0);
  // m-3m with five lattice points would need 240 operators.
  g = build_ops({"-x,-y,z", "-x,y,-z", "z,x,y", "y,x,-z", "-x,-y,-z", "x+1/5,y,z"}, "GEN");
  EXPECT_TRUE(symmetry_error.failed);
  EXPECT_EQ(symmetry_error.text(), " The group has more than 192 operators");
  EXPECT_EQ(g.multiplicity, 0);
}

TEST(SetSpaceGroupCases, EveryLatticePointIsApplied) {
  // A two-fold axis on a lattice of nine points (thirds along a and b).
  const Space_Group g = build_ops({"-x,-y,z", "x+1/3,y,z", "x,y+1/3,z"}, "GEN");
  ASSERT_FALSE(symmetry_error.failed) << symmetry_error.text();
  EXPECT_EQ(g.lattice_letter.trim(), "Z");
  EXPECT_EQ(g.lattice_points, 9);
  ASSERT_EQ(g.multiplicity, 18);
  std::set<std::string> texts;
  for (int i = 0; i < 18; ++i) texts.insert(g.op_symbols[std::size_t(i)].trim());
  EXPECT_EQ(texts.size(), 18u);
  EXPECT_EQ(texts.count("?"), 0u);
}

TEST(GetSoFromFix, CentringLetters) {
  struct Case {
    std::vector<Vec3f> centrings;
    char letter;
  };
  const float h = 0.5f, t = 1.0f / 3.0f;
  const std::vector<Case> cases = {
      {{{h, h, 0.0f}, {h, 0.0f, h}}, 'F'},
      {{{h, h, h}}, 'I'},
      {{{t, t, 0.0f}}, 'Z'},
      {{{h, h, 0.0f}, {t, t, 0.0f}}, 'Z'},
      {{{h, h, 1.0f}}, 'Z'},
      {{{2.0f * t, t, t}, {t, 2.0f * t, 2.0f * t}}, 'R'},
  };
  for (const Case& c : cases) {
    std::vector<fio::Mat3i> rot{fio::Mat3i::identity()};
    std::vector<Vec3f> tra{{0.0f, 0.0f, 0.0f}};
    for (const Vec3f& v : c.centrings) {
      rot.push_back(fio::Mat3i::identity());
      tra.push_back(v);
    }
    int32_t system = 0, centre = 0, lattice = 0;
    fio::FStr<2> ls;
    Vec3f cc{};
    fio::FStr<4> symbol;
    init_err_symm();
    get_so_from_fix(system, centre, lattice, int32_t(rot.size()), rot, tra, ls, cc, symbol);
    EXPECT_EQ(symbol(1), c.letter);
    EXPECT_EQ(lattice, int32_t(std::string_view("PABCIRFZ").find(c.letter) + 1));
    EXPECT_EQ(centre, 1);
    EXPECT_EQ(system, 1);
    EXPECT_EQ(ls(2), c.letter);
  }
}

// ---- special positions ------------------------------------------------------------------------

TEST(WyckoffOrbit, MirrorPositionOfP21m) {
  const Space_Group g = build("P 21/m");
  ASSERT_FALSE(symmetry_error.failed);
  std::array<fio::FStr<40>, 48> orbit;
  int32_t size = -1;
  wyckoff_orbit(g, "  x,1/4,z", size, orbit);
  ASSERT_EQ(size, 2);
  EXPECT_EQ(orbit[0].trim(), "x,1/4,z");
  EXPECT_EQ(orbit[1].trim(), "-x,3/4,-z");
  EXPECT_TRUE(orbit[2].blank());
  // The singular triplet leaves no error behind.
  EXPECT_FALSE(symmetry_error.failed);
  EXPECT_TRUE(symmetry_error.message.blank());
}

TEST(WyckoffOrbit, CentringImagesAndSmallGroups) {
  std::array<fio::FStr<40>, 48> orbit;
  int32_t size = -1;
  const Space_Group f = build("F m -3 m");
  wyckoff_orbit(f, "x,y,z", size, orbit);
  EXPECT_EQ(size, f.multiplicity / 4);
  wyckoff_orbit(f, "0,0,1/2", size, orbit);
  EXPECT_EQ(size, 1);  // 4b: one point up to the centring
  wyckoff_orbit(f, "1/4,1/4,1/4", size, orbit);
  EXPECT_EQ(size, 2);  // 8c
  const Space_Group p1 = build("P 1");
  wyckoff_orbit(p1, "x,y,z", size, orbit);
  EXPECT_EQ(size, 1);
  orbit[5] = "junk";
  wyckoff_orbit(p1, "   ", size, orbit);
  EXPECT_EQ(size, 0);
  for (const auto& o : orbit) EXPECT_TRUE(o.blank());
  // A list shorter than the orbit is not overrun.
  std::array<fio::FStr<40>, 3> small;
  wyckoff_orbit(f, "x,y,z", size, small);
  EXPECT_EQ(size, 3);
  EXPECT_TRUE(symmetry_error.failed);
}

TEST(SetSpaceGroupWyckoff, MirrorPositionOfP21m) {
  const Space_Group g = build("P 21/M");
  ASSERT_FALSE(symmetry_error.failed);
  EXPECT_TRUE(symmetry_error.message.blank());
  ASSERT_EQ(g.wyckoff.count, 5);
  const Wyckoff_Position& p = g.wyckoff.positions[4];
  EXPECT_EQ(p.point_count, 2);
  EXPECT_EQ(p.multiplicity, 2);
  EXPECT_EQ(p.points[0].trim(), "x,1/4,z");
  EXPECT_EQ(p.points[1].trim(), "-x,3/4,-z");
  EXPECT_EQ(g.wyckoff.positions[0].points[0].trim(), "0,0,0");
  EXPECT_EQ(g.hm_symbol.trim(), "P 21/m");
}

TEST(SetSpaceGroupWyckoff, OtherSymbolsOfATabulatedSettingShareItsPositions) {
  const Space_Group ref = build("P 21/c");
  ASSERT_EQ(ref.wyckoff.count, 4);
  const Space_Group full = build("P 1 21/c 1");
  const Space_Group by_number = build("14");
  const Space_Group by_hall = build("-P 2ybc");
  const Space_Group cubic = build("P M 3");  // the m-3 group written without the bar
  const Space_Group cubic_ref = build("P M -3");
  for (const Space_Group* g : {&full, &by_number, &by_hall}) {
    ASSERT_EQ(g->wyckoff.count, ref.wyckoff.count) << g->hm_symbol.trim();
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(g->wyckoff.positions[k].multiplicity, ref.wyckoff.positions[k].multiplicity);
      EXPECT_EQ(g->wyckoff.positions[k].points[1], ref.wyckoff.positions[k].points[1]);
    }
  }
  EXPECT_GT(cubic_ref.wyckoff.count, 0);
  EXPECT_EQ(cubic.wyckoff.count, cubic_ref.wyckoff.count);
}

TEST(SetSpaceGroupWyckoff, SettingsWithoutARowHaveNoPositions) {
  // Unique axis c, and a generated group.
  for (const Space_Group& g : {build("P 1 1 21/b"), build_ops({"-x,y+1/2,-z+1/2", "-x,-y,-z"}, "GEN")}) {
    EXPECT_FALSE(symmetry_error.failed) << symmetry_error.text();
    EXPECT_EQ(g.wyckoff.count, 0);
    EXPECT_EQ(g.wyckoff.positions[0].point_count, 0);
  }
}

// ---- binary image ----------------------------------------------------------------------------------

fio::Bytes read_file(const std::string& name) {
  const std::string bytes = murv_test::read_test_data(name);
  return fio::Bytes(bytes.begin(), bytes.end());
}

TEST(SpaceGroupImage, GoldenImageOfP212121) {
  const fio::Bytes golden = read_file("spacegroup_image_p212121.bin");
  ASSERT_EQ(golden.size(), space_group_image_size);
  const Space_Group g = build("P 21 21 21");
  ASSERT_FALSE(symmetry_error.failed);
  const fio::ByteImage img = space_group_to_image(g);
  ASSERT_EQ(img.size(), space_group_image_size);
  for (std::size_t i = 0; i < golden.size(); ++i)
    ASSERT_EQ(int(img.vector()[i]), int(golden[i])) << "byte " << i;
  // Read back, the record writes the same image.
  const Space_Group back = space_group_from_image(fio::ByteImage(golden));
  EXPECT_EQ(space_group_to_image(back).vector(), golden);
  EXPECT_EQ(back.hm_symbol.trim(), "P 21 21 21");
  EXPECT_EQ(back.ops[1].translation, (Vec3f{0.5f, 0.5f, 0.0f}));
}

TEST(SpaceGroupImage, RoundTripOfARichRecord) {
  // Hexagonal axes, a centring, the inversion away from the origin, special positions.
  Space_Group g = build("R -3 c");
  ASSERT_FALSE(symmetry_error.failed);
  g.wyckoff.count = 1;
  wyckoff_orbit(g, "0,0,1/4", g.wyckoff.positions[0].point_count, g.wyckoff.positions[0].points);
  g.wyckoff.positions[0].site = "a";
  g.centre_code = 0;
  g.centre_coords = {0.25f, 0.0f, 0.125f};
  const fio::ByteImage img = space_group_to_image(g);
  const Space_Group back = space_group_from_image(img);
  EXPECT_EQ(space_group_to_image(back).vector(), img.vector());
  EXPECT_TRUE(back.hexagonal_axes);
  EXPECT_EQ(back.lattice_points, 3);
  EXPECT_EQ(back.lattice_translations[2], g.lattice_translations[2]);
  EXPECT_EQ(back.wyckoff.positions[0].points[1], g.wyckoff.positions[0].points[1]);
  EXPECT_EQ(back.centre_coords, g.centre_coords);
  EXPECT_EQ(back.ops[35].rotation, g.ops[35].rotation);
  // A short image reads as zeros past its end and says so.
  fio::Bytes cut(img.vector().begin(), img.vector().begin() + 1000);
  const fio::ByteImage short_img(cut);
  const Space_Group part = space_group_from_image(short_img);
  EXPECT_TRUE(short_img.overrun());
  EXPECT_EQ(part.number, g.number);
  EXPECT_EQ(part.multiplicity, g.multiplicity);
  EXPECT_EQ(part.wyckoff.count, 0);
}

}  // namespace
