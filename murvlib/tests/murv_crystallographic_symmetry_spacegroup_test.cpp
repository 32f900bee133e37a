// Space-group construction against cctbx: every row of the settings table built by its
// Hermann-Mauguin symbol, its Hall symbol, its number, its generators and its complete operator
// list; the 230 short symbols through the Hermann-Mauguin builder and the International Tables
// generators. Fixtures from tools/gen_spacegroup_fixtures.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_symmetry_tables.h"
#include "murvlib/tests/symmetry_test_support.h"
#include "murvlib/tests/test_support.h"

using namespace murv;

namespace {

using OpKey = std::array<int, 12>;  // rotation by rows, translation in twelfths (0..11)

using murv_test::split_fields;

// One fixture row. Both fixture files share this type, but row, gen_texts, all_texts, laue and
// point_group are read from the settings file alone; for the standard file they stay zero or
// empty.
struct Expected {
  int row = 0, number = 0;
  std::string hm, hall, system, laue, point_group;
  int centre_code = 0, order = 0;
  // Sets make the comparison independent of the order in which operators and centrings are listed.
  // They also swallow repeats, so same_group compares sizes separately.
  std::set<std::array<int, 3>> centrings;
  std::set<OpKey> ops;
  std::vector<std::string> gen_texts, all_texts;
};

// Operators are separated by semicolons, each with twelve integers: nine for the rotation by rows,
// then three translations in twelfths. This must remain the layout that key_of produces, or no
// group would match.
std::set<OpKey> parse_ops(const std::string& field) {
  std::set<OpKey> ops;
  for (const std::string& o : split_fields(field, ';')) {
    std::istringstream in(o);
    OpKey k{};
    for (int& v : k) in >> v;
    ops.insert(k);
  }
  return ops;
}
// Centring vectors are in twelfths as well, so a shift of 1/2 is stored as 6.
std::set<std::array<int, 3>> parse_centrings(const std::string& field) {
  std::set<std::array<int, 3>> c;
  for (const std::string& o : split_fields(field, ';')) {
    std::istringstream in(o);
    std::array<int, 3> v{};
    in >> v[0] >> v[1] >> v[2];
    c.insert(v);
  }
  return c;
}

// Columns are taken by position through the running index, so the order of these statements is the
// file format. A settings row has 13 columns and a standard row 8; a column added to a fixture
// needs its read at the same place here.
std::vector<Expected> load(const char* name, bool settings) {
  std::vector<Expected> rows;
  for (const std::vector<std::string>& f : murv_test::read_tsv_file(murv_test::data_path(name))) {
    Expected e;
    std::size_t i = 0;
    if (settings) e.row = std::stoi(f[i++]);
    e.number = std::stoi(f[i++]);
    e.hm = f[i++];
    e.hall = f[i++];
    e.system = f[i++];
    e.centre_code = std::stoi(f[i++]);
    e.order = std::stoi(f[i++]);
    e.centrings = parse_centrings(f[i++]);
    e.ops = parse_ops(f[i++]);
    if (settings) {
      e.gen_texts = split_fields(f[i++], ';');
      e.all_texts = split_fields(f[i++], ';');
      e.laue = f[i++];
      e.point_group = f[i++];
    }
    rows.push_back(std::move(e));
  }
  return rows;
}

const std::vector<Expected>& settings() {
  // Parsed on first use and kept until the program ends. The tests hold references and pointers
  // into this vector, so it must not be changed after loading.
  static const auto rows = load("spacegroup_settings.txt", true);
  return rows;
}
const std::vector<Expected>& standard() {
  static const auto rows = load("spacegroup_standard.txt", false);
  return rows;
}

// Rounding to whole twelfths absorbs float error, so a third that comes out as 0.33333302 still
// gives 4. The second step brings the value into 0..11, because % keeps the sign in C++: -1/4
// gives -3, then 9, and a full translation of 1 gives 0.
int twelfths(float t) {
  const int v = int(std::lround(12.0f * t));
  return ((v % 12) + 12) % 12;
}

// Rotation elements are addressed from 1 and translation components from 0, so the two loops use
// different bounds.
OpKey key_of(const Sym_Op& op) {
  OpKey k{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) k[std::size_t(3 * (i - 1) + (j - 1))] = op.rotation(i, j);
  for (int i = 0; i < 3; ++i) k[std::size_t(9 + i)] = twelfths(op.translation[std::size_t(i)]);
  return k;
}

// Compares the operators, centrings, centre code and crystal system of a group with cctbx's.
::testing::AssertionResult same_group(const Space_Group& g, const Expected& e) {
  // Differences are collected rather than returned at the first one, so a failing row reports
  // everything that disagrees; an empty text means the groups match.
  std::ostringstream why;
  if (symmetry_error.failed) why << "error: " << symmetry_error.text() << "; ";
  if (g.multiplicity != e.order) why << "multiplicity " << g.multiplicity << " vs " << e.order << "; ";
  std::set<OpKey> got;
  // 192 is the largest multiplicity a space group can have in a conventional cell (48 x 4 for
  // face-centred cubic). The cap keeps a wrong multiplicity from driving the loop beyond that.
  for (int i = 0; i < std::min(g.multiplicity, 192); ++i) got.insert(key_of(g.ops[std::size_t(i)]));
  // Two operators that differ by a whole lattice translation share a key, so a smaller set reveals
  // duplicates that the set comparison below cannot see.
  if (int(got.size()) != g.multiplicity) why << "repeated operators; ";
  if (got != e.ops) why << "operator sets differ; ";
  std::set<std::array<int, 3>> c;
  for (int j = 0; j < g.lattice_points; ++j) {
    const Vec3f& v = g.lattice_translations[std::size_t(j)];
    c.insert({twelfths(v[0]), twelfths(v[1]), twelfths(v[2])});
  }
  // The size check catches a centring stored twice, which would vanish in the set and leave it
  // equal to the expected one.
  if (c != e.centrings || int(c.size()) != g.lattice_points) why << "centrings differ; ";
  if (g.centre_code != e.centre_code) why << "centre code " << g.centre_code << " vs " << e.centre_code << "; ";
  if (!(g.crystal_system == e.system)) why << "system " << g.crystal_system.trim() << " vs " << e.system << "; ";
  if (why.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << why.str();
}

// Laue class and point group as the classification of the operators gives them.
::testing::AssertionResult same_classes(const Space_Group& g, const Expected& e) {
  // The expected point group goes through a helper that takes the Hall symbol too, so the name
  // compared with the group is not necessarily the one in the fixture.
  const std::string pg = murv_test::classified_point_group(e.hall, e.point_group);
  if (g.laue_class == e.laue && g.point_group == pg) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << g.laue_class.trim() << " " << g.point_group.trim() << " vs " << e.laue
                                       << " " << e.point_group;
}

// The lattice letter keeps its case and the rest is lowered, as in "P 21/C" to "P 21/c". Starting
// at 1 also makes an empty string harmless.
std::string lowered_after_first(std::string s) {
  for (std::size_t i = 1; i < s.size(); ++i) s[i] = fio::lower_char(s[i]);
  return s;
}

// The settings row that a lookup by symbol finds first.
const Expected& first_with_hm(const std::string& hm) {
  for (const Expected& e : settings())
    if (e.hm == hm) return e;
  // Throwing makes a missing symbol end the test with its name, since there is no row to return a
  // reference to.
  throw std::logic_error("no row " + hm);
}

// The other tests loop over these fixtures and would pass without checking anything if a file were
// empty; the fixed counts rule that out.
TEST(SpaceGroupFixtures, Complete) {
  ASSERT_EQ(settings().size(), 612u);
  ASSERT_EQ(standard().size(), 230u);
}

// ---- every row of the settings table ----------------------------------------------------------

TEST(SetSpaceGroup, EveryRowByHermannMauguinSymbol) {
  for (const char* mode : {"", "HMS"}) {
    for (const Expected& r : settings()) {
      // Several settings can share one Hermann-Mauguin symbol, and the lookup stops at the first.
      // The result is therefore compared with that first row, not with the row the symbol was
      // taken from.
      const Expected& e = first_with_hm(r.hm);
      Space_Group g;
      if (*mode) Set_SpaceGroup(r.hm, g, std::nullopt, std::nullopt, mode);
      else Set_SpaceGroup(r.hm, g);
      SCOPED_TRACE("row " + std::to_string(r.row) + " " + r.hm + " mode '" + mode + "'");
      EXPECT_TRUE(same_group(g, e));
      EXPECT_EQ(g.number, e.number);
      EXPECT_EQ(g.hm_symbol.trim(), lowered_after_first(e.hm));
      EXPECT_EQ(g.hall_symbol.trim(), e.hall);
    }
  }
}

TEST(SetSpaceGroup, EveryRowByHallSymbol) {
  for (const char* mode : {"", "HAL"}) {
    for (const Expected& r : settings()) {
      Space_Group g;
      if (*mode) Set_SpaceGroup(r.hall, g, std::nullopt, std::nullopt, mode);
      else Set_SpaceGroup(r.hall, g);
      SCOPED_TRACE("row " + std::to_string(r.row) + " " + r.hall + " mode '" + mode + "'");
      // Without a mode a Hall symbol that is also a Hermann-Mauguin symbol of the table (P 2,
      // I 4) is read as the latter.
      const Expected* e = &r;
      // The Hall symbol is upper-cased for this search because the table's Hermann-Mauguin symbols
      // are compared in capitals. The first match wins, as in the lookup, and the expected number
      // and operators then come from that row.
      if (!*mode)
        for (const Expected& h : settings())
          if (h.hm == fio::upper(r.hall)) {
            e = &h;
            break;
          }
      EXPECT_TRUE(same_group(g, *e));
      EXPECT_EQ(g.number, e->number);
      if (*mode) {
        EXPECT_EQ(g.setting_note.trim(), "Generated from Hall symbol");
        // Rows stand in blocks of crystal systems.
        int system = 0;
        // Each entry of spgr_system_rows is an inclusive pair of first and last row. The list of
        // names below has to stay in the same order as those blocks.
        for (int k = 0; k < 7; ++k)
          if (r.row >= spgr_system_rows[std::size_t(k)][0] && r.row <= spgr_system_rows[std::size_t(k)][1]) system = k;
        static const char* names[] = {"Triclinic", "Monoclinic", "Orthorhombic", "Tetragonal",
                                      "Trigonal", "Hexagonal", "Cubic"};
        EXPECT_EQ(g.crystal_system.trim(), names[system]);
      }
    }
  }
}

TEST(SetSpaceGroup, EveryNumberBuildsItsFirstRow) {
  const std::vector<Expected>& rows = settings();
  for (int n = 1; n <= 230; ++n) {
    // The first row of the number's own block (a row of No. 15 stands among those of No. 13).
    const Expected* e = nullptr;
    // A row counts only if its neighbours do not break the ascending order of numbers. The stray
    // row of No. 15 is followed by a No. 13, and 13 >= 15 is false, so the search goes on to the
    // real block.
    for (std::size_t i = 0; i < rows.size() && !e; ++i)
      if (rows[i].number == n && (i == 0 || rows[i - 1].number <= n) && (i + 1 == rows.size() || rows[i + 1].number >= n))
        e = &rows[i];
    // Has to be fatal, since the pointer is dereferenced below.
    ASSERT_NE(e, nullptr);
    Space_Group g;
    Set_SpaceGroup(std::to_string(n), g);
    SCOPED_TRACE("number " + std::to_string(n));
    EXPECT_TRUE(same_group(g, *e));
    EXPECT_EQ(g.number, n);
    EXPECT_EQ(g.hm_symbol.trim(), lowered_after_first(e->hm));
  }
}

TEST(SetSpaceGroup, EveryRowFromItsGeneratorsAndFromItsOperatorList) {
  for (const Expected& r : settings()) {
    SCOPED_TRACE("row " + std::to_string(r.row) + " " + r.hall);
    Space_Group g;
    // The symbol is empty because in this mode the operator texts define the group. The result is
    // compared with the row itself, not with the first of the same name, since the operators fix
    // the setting exactly. Without a table lookup the number stays 0.
    Set_SpaceGroup("", g, r.gen_texts, int32_t(r.gen_texts.size()), "GEN");
    EXPECT_TRUE(same_group(g, r));
    EXPECT_TRUE(same_classes(g, r));
    EXPECT_EQ(g.number, 0);
    EXPECT_EQ(g.setting_note.trim(), "Non-Conventional (user-given operators)");

    Space_Group f;
    // Here the complete list is supplied, and reduced_op_count must equal the full order: the
    // operators are not cut down by centring or inversion as they are in the symbol builder.
    Set_SpaceGroup("", f, r.all_texts, int32_t(r.all_texts.size()), "FIX");
    EXPECT_TRUE(same_group(f, r));
    EXPECT_TRUE(same_classes(f, r));
    EXPECT_EQ(f.reduced_op_count, r.order);
    EXPECT_EQ(f.hm_symbol.trim(), "unknown");
  }
}

// ---- the 230 short symbols ----------------------------------------------------------------------

TEST(SetSpaceGroup, ShortSymbolsThroughTheHermannMauguinBuilder) {
  // These are the short symbols of the standard fixture, so the expected row is the entry itself
  // and no search for a first match is needed.
  for (const Expected& e : standard()) {
    Space_Group g;
    Set_SpaceGroup(e.hm, g, std::nullopt, std::nullopt, "HMS");
    SCOPED_TRACE(e.hm);
    EXPECT_TRUE(same_group(g, e));
    EXPECT_EQ(g.number, e.number);
    EXPECT_EQ(g.setting_note.trim(), "IT (Generated from Hermann-Mauguin symbol)");
  }
}

TEST(SetSpaceGroup, InternationalTablesGeneratorsByNumberAndBySymbol) {
  for (const Expected& e : standard()) {
    for (const std::string& text : {std::to_string(e.number), e.hm}) {
      Space_Group g;
      Set_SpaceGroup(text, g, std::nullopt, std::nullopt, "ITC");
      SCOPED_TRACE(text);
      // The short symbol names the standard setting; a number alone names the default one,
      // which differs from it only in the origin of the groups with two origin choices.
      if (text == e.hm || g.hm_symbol.trimmed().find(':') == std::string_view::npos) {
        // Skipped just for a number whose default setting carries a ':' origin label. The number,
        // the note and the Hall symbol are still checked in that case.
        EXPECT_TRUE(same_group(g, e));
      }
      EXPECT_EQ(g.number, e.number);
      EXPECT_EQ(g.setting_note.trim(), "Generated from explicit IT generators");
      // The record's labels are those of the operators it holds.
      Space_Group h;
      // Rebuilding the group from its own Hall symbol shows that label and operators agree. It
      // also covers the groups whose comparison with the fixture was skipped above.
      Set_SpaceGroup(g.hall_symbol.view(), h, std::nullopt, std::nullopt, "HAL");
      EXPECT_EQ(murv_test::group_key(g), murv_test::group_key(h)) << g.hall_symbol.trim();
    }
  }
}

// ---- special positions ---------------------------------------------------------------------------

struct WyckoffExpected {
  std::string key, hall;
  std::vector<int> multiplicities;
};

std::vector<WyckoffExpected> load_wyckoff() {
  std::vector<WyckoffExpected> rows;
  for (const std::vector<std::string>& f : murv_test::read_tsv_file(murv_test::data_path("spacegroup_wyckoff.txt"))) {
    WyckoffExpected w{f[0], f[1], {}};
    // A row without a fourth column is read as having no special positions, and the count in the
    // third column must then be 0.
    std::istringstream m(f.size() > 3 ? f[3] : "");
    for (int v; m >> v;) w.multiplicities.push_back(v);
    // A fatal assertion cannot be used in a function that returns a value, so a mismatch is
    // recorded as a failure and loading goes on.
    EXPECT_EQ(int(w.multiplicities.size()), std::stoi(f[2]));
    rows.push_back(std::move(w));
  }
  return rows;
}

TEST(SetSpaceGroup, EveryWyckoffRowGivesCctbxMultiplicities) {
  const auto rows = load_wyckoff();
  ASSERT_EQ(rows.size(), 273u);
  for (const WyckoffExpected& w : rows) {
    SCOPED_TRACE(w.key);
    Space_Group g;
    Set_SpaceGroup(w.key, g);
    ASSERT_FALSE(symmetry_error.failed) << symmetry_error.text();
    // Beyond the failure flag, the message itself must be blank, so text left without setting the
    // flag is noticed too.
    EXPECT_TRUE(symmetry_error.message.blank()) << symmetry_error.text();
    EXPECT_EQ(g.hall_symbol.trim(), w.hall);
    // Fatal because the loop below indexes the expected multiplicities with this count.
    ASSERT_EQ(g.wyckoff.count, int32_t(w.multiplicities.size()));
    for (int32_t k = 0; k < g.wyckoff.count; ++k) {
      const Wyckoff_Position& p = g.wyckoff.positions[std::size_t(k)];
      EXPECT_EQ(p.multiplicity, w.multiplicities[std::size_t(k)]) << "position " << k + 1;
      // The stored points leave out the lattice centring, so the multiplicity is their number
      // times the lattice points: 48 points in a face-centred cell make 192.
      EXPECT_EQ(p.multiplicity, p.point_count * g.lattice_points);
      std::set<std::string> distinct;
      for (int32_t j = 0; j < p.point_count; ++j) distinct.insert(p.points[std::size_t(j)].trim());
      EXPECT_EQ(int32_t(distinct.size()), p.point_count);
      // Unused slots among the 48 must be blank, so text left over from a longer position would
      // show up.
      for (int32_t j = p.point_count; j < 48; ++j) EXPECT_TRUE(p.points[std::size_t(j)].blank());
      EXPECT_TRUE(p.site.blank());
      EXPECT_TRUE(p.representative.blank());
    }
  }
}

}  // namespace
