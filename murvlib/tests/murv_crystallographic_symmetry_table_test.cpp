// Every Hall symbol of the built-in settings table closes into a group whose crystal system,
// Laue class and point group are those of its row, and every operator of those groups reads
// back from its text.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/crystallographic_symmetry/murv_crystallographic_symmetry_detail.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/murv_symmetry_tables.h"
#include "murvlib/tests/symmetry_test_support.h"

using namespace murv;

namespace {

using Key = murv_test::TwelfthsKey;
Key key_of(const Sym_Op& o) { return murv_test::twelfths_key(o.rotation, o.translation); }

int system_of_row(int row) {
  for (int s = 0; s < 7; ++s)
    if (row >= spgr_system_rows[std::size_t(s)][0] && row <= spgr_system_rows[std::size_t(s)][1]) return s + 1;
  return 0;
}

}  // namespace

TEST(SettingsTable, HallSymbolsBuildTheirRowsGroups) {
  crystallographic_symmetry_state.reset();
  set_spgr_info();
  auto g = std::make_unique<Space_Group>();
  int texts = 0;
  for (int row = 1; row <= spgr_row_count; ++row) {
    const Space_Group_Setting& s = Spgr_Info(row);
    SCOPED_TRACE(std::to_string(row) + " " + s.hm_symbol.trim() + " / " + s.hall_symbol.trim());
    int32_t sys, centre, lat, n, ngen;
    std::vector<fio::Mat3i> rot(24);
    std::vector<Vec3f> tr(24);
    fio::FStr<2> bravais;
    Vec3f c{};
    get_so_from_hall(sys, centre, lat, n, rot, tr, bravais, c, ngen, s.hall_symbol.view());
    ASSERT_FALSE(symmetry_error.failed) << symmetry_error.text();
    EXPECT_EQ(sys, system_of_row(row));

    // The full list: inversion partners, then centring copies.
    std::vector<Sym_Op> ops = murv_test::with_inversion_partners(n, rot, tr, centre, c);
    const std::size_t m = ops.size();
    for (int32_t p = 2; p <= current_lattice.points; ++p)
      for (std::size_t k = 0; k < m; ++k) {
        Sym_Op o = ops[k];
        for (int i = 0; i < 3; ++i) o.translation[std::size_t(i)] += current_lattice.translations[std::size_t(p - 1)][std::size_t(i)];
        ops.push_back(o);
      }
    std::set<Key> set;
    for (Sym_Op& o : ops) {
      o.translation = modulo_lat(o.translation);
      set.insert(key_of(o));
    }
    EXPECT_EQ(set.size(), ops.size());  // no operator twice
    for (const Sym_Op& a : ops)
      for (const Sym_Op& b : ops) ASSERT_TRUE(set.count(key_of(sym_prod(a, b)))) << "not closed";

    // Texts read back to the same operator.
    for (const Sym_Op& o : ops) {
      fio::FStr<40> t;
      get_symsymbi(o.rotation, o.translation, t);
      Sym_Op back;
      read_xsym(t.view(), 1, back.rotation, back.translation);
      ASSERT_FALSE(symmetry_error.failed) << t.trim();
      EXPECT_TRUE(equal_symop(o, back)) << t.trim();
      ++texts;
    }

    // Laue class and point group as the row names them (-3m1 and the rhombohedral names are
    // spelled -3m by the operator classification, -3 R as -3).
    murv_test::hold_reduced_ops(*g, n, rot, tr, centre);
    fio::FStr<5> laue, pg;
    get_laue_pg(*g, laue, pg);
    std::string want = laue_class_names[std::size_t(s.laue_index - 1)].trim();
    if (want == "-3m1" || want == "-3m R") want = "-3m";
    if (want == "-3 R") want = "-3";
    EXPECT_EQ(laue.trim(), want);
    const std::string want_pg = point_group_names[std::size_t(s.point_group_index - 1)].trim();
    EXPECT_EQ(pg.trim(), murv_test::classified_point_group(s.hall_symbol.trim(), want_pg));
  }
  EXPECT_GT(texts, 9000);
}

// The name of every row describes the row's group: the Hermann-Mauguin builder reads the name
// into the operators of the Hall symbol (rows with a setting suffix are built from their Hall
// symbols, and so are the seven rows whose names that builder reads as other settings).
TEST(SettingsTable, NamesDescribeTheirRowsGroups) {
  set_spgr_info();
  constexpr std::array<int, 7> hall_built{211, 213, 215, 375, 429, 457, 463};
  int compared = 0;
  for (int row = 1; row <= spgr_row_count; ++row) {
    const Space_Group_Setting& s = Spgr_Info(row);
    if (s.hm_symbol.view().find(':') != std::string_view::npos) continue;
    if (std::find(hall_built.begin(), hall_built.end(), row) != hall_built.end()) continue;
    SCOPED_TRACE(std::to_string(row) + " " + s.hm_symbol.trim() + " / " + s.hall_symbol.trim());
    Space_Group by_name, by_hall;
    Set_SpaceGroup(s.hm_symbol.view(), by_name, std::nullopt, std::nullopt, "HMS");
    ASSERT_FALSE(symmetry_error.failed) << symmetry_error.text();
    EXPECT_EQ(by_name.setting_note.trim(), "IT (Generated from Hermann-Mauguin symbol)");
    Set_SpaceGroup(s.hall_symbol.view(), by_hall, std::nullopt, std::nullopt, "HAL");
    EXPECT_EQ(murv_test::group_key(by_name), murv_test::group_key(by_hall));
    ++compared;
  }
  EXPECT_GT(compared, 550);
}

// The builder keeps what it derives from an operator list: every row built again, by either
// symbol, gives a record identical byte for byte to the one built with nothing kept.
TEST(SettingsTable, RecordsBuiltAgainAreTheSame) {
  set_spgr_info();
  auto first = std::make_unique<Space_Group>();
  auto again = std::make_unique<Space_Group>();
  for (int row = 1; row <= spgr_row_count; ++row) {
    const Space_Group_Setting& s = Spgr_Info(row);
    for (const auto& [text, mode] : {std::pair{s.hm_symbol.trim(), std::string()}, std::pair{s.hall_symbol.trim(), std::string("HAL")}}) {
      SCOPED_TRACE(std::to_string(row) + " " + text);
      const auto build = [&](Space_Group& g) {
        if (mode.empty()) Set_SpaceGroup(text, g);
        else Set_SpaceGroup(text, g, std::nullopt, std::nullopt, mode);
      };
      symdetail::forget_builder_caches();
      build(*first);
      build(*again);
      EXPECT_EQ(space_group_to_image(*first).vector(), space_group_to_image(*again).vector());
    }
  }
}
