// Space-group input as users type it: every setting of an independent table (gemmi) by its
// Hall symbol, its full and compact Hermann-Mauguin symbols, and Hall symbols with origin
// shifts, each building that table's operator set or failing; symbols users type every day;
// damaged symbols that must never give a set of operators that is not a group.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_crystallographic_symmetry_input.h"
#include "murvlib/tests/symmetry_test_support.h"
#include "murvlib/tests/test_support.h"

using namespace murv;

namespace {

std::vector<std::vector<std::string>> fixture(const std::string& name) {
  const auto rows = murv_test::read_tsv_file(murv_test::data_path(name));
  EXPECT_FALSE(rows.empty()) << name;
  return rows;
}

// The outcome of one input: the key of the group built, or the failure.
struct Outcome {
  bool ok = false;
  std::string key;
  int32_t multiplicity = 0;
  std::string message;
};

Outcome build_text(const std::string& text, std::optional<std::string_view> mode = std::nullopt) {
  Space_Group g;
  Set_SpaceGroup(text, g, std::nullopt, std::nullopt, mode);
  Outcome o;
  o.ok = !symmetry_error.failed;
  o.message = symmetry_error.text();
  if (o.ok) {
    o.key = murv_test::group_key(g);
    o.multiplicity = g.multiplicity;
  }
  return o;
}

}  // namespace

// gemmi's Hall symbol (read as a Hall symbol), its full symbol with gemmi's suffix, and its
// compact symbol with that suffix: each builds gemmi's operators, or fails; the Hall symbols
// and the full names never fail.
TEST(SpaceGroupInput, EverySettingOfAnIndependentTableByEachOfItsSymbols) {
  int built = 0;
  for (const auto& r : fixture("gemmi_settings.tsv")) {
    ASSERT_EQ(r.size(), 7u);
    const std::string suffix = r[2].size() > r[3].size() ? r[2].substr(r[3].size()) : "";
    for (const std::string& text : {r[1], r[2], r[4] + suffix}) {
      const Outcome o = build_text(text, text == r[1] ? std::optional<std::string_view>("HAL") : std::nullopt);
      if (!o.ok) continue;
      ++built;
      EXPECT_EQ(o.multiplicity, std::stoi(r[5])) << text << " (" << r[2] << ")";
      EXPECT_EQ(o.key, r[6]) << text << " (" << r[2] << ")";
    }
    // gemmi's own Hall symbols and full names all build.
    EXPECT_TRUE(build_text(r[1], "HAL").ok) << r[1];
    const Outcome full = build_text(r[2]);
    EXPECT_TRUE(full.ok) << r[2] << ": " << full.message;
  }
  EXPECT_GT(built, 1600);
}

// Hall symbols with an origin shift, the inversion included, longer than the record's field.
TEST(SpaceGroupInput, HallSymbolsWithOriginShifts) {
  for (const auto& r : fixture("gemmi_shifted_hall.tsv")) {
    const Outcome o = build_text(r[0], "HAL");
    ASSERT_TRUE(o.ok) << r[0] << ": " << o.message;
    EXPECT_EQ(o.multiplicity, std::stoi(r[1])) << r[0];
    EXPECT_EQ(o.key, r[2]) << r[0];
  }
}

// Symbols as users type them: the group number and the record's symbol, or the error.
TEST(SpaceGroupInput, SymbolsUsersType) {
  struct Case {
    const char* text;
    const char* mode;    // nullptr: chosen from the text
    int32_t number;      // -1: an error is expected; 0: a group outside the table
    const char* result;  // the record's Hermann-Mauguin symbol, or the message
  };
  const Case cases[] = {
      {"Fm-3m", nullptr, 225, "F m -3 m"},
      {"Fd-3m", nullptr, 227, "F d -3 m"},
      {"Ia-3d", nullptr, 230, "I a -3 d"},
      {"Fm3m", nullptr, 225, "F m 3 m"},
      {"P21/c", nullptr, 14, "P 21/c"},
      {"R-3m", nullptr, 166, "R -3 m"},
      {"I41/amd", nullptr, 141, "I 41/a m d"},
      {"P63/mmc", nullptr, 194, "P 63/m m c"},
      {"Pnma", nullptr, 62, "P n m a"},
      {"C2/c", nullptr, 15, "C 2/c"},
      {"P212121", nullptr, 19, "P 21 21 21"},
      {"P121/n1", nullptr, 14, "P 1 21/n 1"},
      {"P 4/n:2", nullptr, 85, "P 4/n"},
      {"P 42/n:2", nullptr, 86, "P 42/n"},
      {"I 41/a:2", nullptr, 88, "I 41/a"},
      {"i41/a : 1", nullptr, 88, "I 41/a:1"},
      {"R -3:H", nullptr, 148, "R -3"},
      {"R 3 2:H", nullptr, 155, "R 3 2"},
      {"r 3 :r", nullptr, 146, "R 3:r"},
      {"R -3 m :R", "HMS", 166, "R -3 m:r"},
      {"Fd-3m:1", "HMS", 227, "F d -3 m:1"},
      {"15", nullptr, 15, "C 1 2/c 1"},
      {"15", "ITC", 15, "C 1 2/c 1"},
      {"227", nullptr, 227, "F d -3 m:1"},
      {"227", "ITC", 227, "F d -3 m:1"},
      {"F d -3 m", "ITC", 227, "F d -3 m"},
      {"P", "HMS", -1, " No symmetry direction in the Hermann-Mauguin symbol: P"},
      {"C -4 2 b", "HMS", 117, "C -4 2 b"},
      {"C -4 b 2", nullptr, 117, "C -4 2 b"},
      {"C 1 1 2", nullptr, 0, "C 1 1 2"},
      {"C 1 1 2", "HAL", -1, " The rotation part 1 is allowed only as the only one in the Hall symbol: C 1 1 2"},
      {"A b a m", "HMS", 64, "A c a m"},
      {"Cmce", "HMS", 64, "C m c a"},
      {"P 2_1/c", "HMS", 14, "P 21/c"},
      {"R -3 c H", nullptr, 167, "R -3 c"},
      {"C 2 2 2a", nullptr, 0, "C 2 2 2a"},
      // Hall symbols whose third part repeats the second axis: the group of the first two.
      {"C 4 2 2", nullptr, 0, "unknown"},
      {"F 4 2 2", nullptr, 0, "unknown"},
      {"P 21/c:1", "HMS", -1, " The setting :1 of P 21/c:1 is not in the table of settings"},
      // A number without a mode gives the group of its integer value (cut toward zero); an
      // exponent counts by its value; outside 1..230 the number is out of limits.
      {"136.5", nullptr, 136, "P 42/m n m"},
      {"230.9", nullptr, 230, "I a -3 d"},
      {"1.9", nullptr, 1, "P 1"},
      {"1e2", nullptr, 100, "P 4 b m"},
      {"1.36E+2", nullptr, 136, "P 42/m n m"},
      // A leading plus sign makes the text no number: it is sought as a symbol and refused as
      // one. Read in free format by the mode ITC, "+14" is 14.
      {"+14", nullptr, -1, " Read as a Hermann-Mauguin symbol, +14 is refused: wrong space-group symbol: + 1 4"},
      {"+136.5", nullptr, -1,
       " Read as a Hermann-Mauguin symbol, +136.5 is refused: wrong space-group symbol: + 1 3 6 . 5"},
      {"+14", "ITC", 14, "P 1 21/c 1"},
      {"0", nullptr, -1, " Number of Space Group out of limits"},
      {"0.5", nullptr, -1, " Number of Space Group out of limits"},
      {"231", nullptr, -1, " Number of Space Group out of limits"},
      {"-14", nullptr, -1, " Number of Space Group out of limits"},
      {"-14.5", nullptr, -1, " Number of Space Group out of limits"},
      {"1e9", nullptr, -1, " Number of Space Group out of limits"},
      {"4294967432", nullptr, -1, " Number of Space Group out of limits"},
      // With the mode ITC a number must read as an integer; else it is sought as a symbol.
      {"1e2", "ITC", -1, " Problems in SpaceGroup: 1E2 => the HM symbol or the number is incorrect"},
      {"14.5", "ITC", -1, " Problems in SpaceGroup: 14.5 => the HM symbol or the number is incorrect"},
      // Refusals name the form the text was read in and why.
      {"P21/c garbage", nullptr, -1, " Read as a Hermann-Mauguin symbol, P21/c garbage is refused: the symbol: G is not allowed"},
      {"C -4 2 x", nullptr, -1, " Read as a Hall symbol, C -4 2 x is refused: wrong rotation order 'X'"},
      {"P 4 4", nullptr, -1,
       " Read as a Hermann-Mauguin symbol, P 4 4 is refused: a tetragonal Hermann-Mauguin symbol has 1 or 3 parts after the lattice letter"},
      {"P 4 4", "HAL", -1, " A rotation of order 4 stands only as the first part of the Hall symbol: P 4 4"},
      {"P 4 4", "HMS", -1, " A tetragonal Hermann-Mauguin symbol has 1 or 3 parts after the lattice letter: P 4 4"},
      {"P 2 2 2 2", "HMS", -1, " An orthorhombic Hermann-Mauguin symbol has 3 parts after the lattice letter: P 2 2 2 2"},
      {"P 21/c 1 1 1", "HMS", -1, " A monoclinic Hermann-Mauguin symbol has 1 or 3 parts after the lattice letter: P 21/c 1 1 1"},
      {"P 21/c 1", "HMS", -1, " A monoclinic Hermann-Mauguin symbol has 1 or 3 parts after the lattice letter: P 21/c 1"},
      {"14 15", nullptr, -1, " Read as a space-group number, 14 15 is refused: the field holds more than one number"},
      {"14 15", "ITC", -1, " Read as a space-group number, 14 15 is refused: the field holds more than one number"},
      // Hall symbols with a change of basis written as an operator: the row of their group.
      {"-R 3 2\" (-y+z,x+z,-x+y+z)", nullptr, 166, "R -3 m:r"},
      {"-R 3 2\" (-y+z,x+z,-x+y+z)", "HAL", 166, "R -3 m:r"},
      {"-P 2ybc (z,x,y)", nullptr, 14, "P 1 1 21/a"},
      {"P 4 (x-y,x+y,z)", nullptr, -1, " Read as a Hall symbol, P 4 (x-y,x+y,z) is refused: change of basis (x-y,x+y,z) to a cell that is no cell of the group"},
      {"P 4 (x-y,x+y,z)", "HAL", -1, " Change of basis (x-y,x+y,z) to a cell that is no cell of the group of the Hall symbol: P 4 (x-y,x+y,z)"},
      {"P 2y (x,y,0)", nullptr, -1, " Read as a Hall symbol, P 2y (x,y,0) is refused: singular change of basis (x,y,0)"},
      {"P 4 (x,y,z", nullptr, -1, " Read as a Hall symbol, P 4 (x,y,z is refused: no closing parenthesis after the change of basis"},
      {"P 4q (x,y,z)", nullptr, -1, " Read as a Hall symbol, P 4q (x,y,z) is refused: wrong character 'Q'"},
  };
  for (const Case& c : cases) {
    Space_Group g;
    Set_SpaceGroup(c.text, g, std::nullopt, std::nullopt,
                   c.mode ? std::optional<std::string_view>(c.mode) : std::nullopt);
    SCOPED_TRACE(std::string(c.text) + (c.mode ? std::string(" mode ") + c.mode : ""));
    if (c.number < 0) {
      EXPECT_TRUE(symmetry_error.failed);
      EXPECT_EQ(symmetry_error.text(), c.result);
      EXPECT_EQ(g.multiplicity, 0);
      continue;
    }
    ASSERT_FALSE(symmetry_error.failed) << symmetry_error.text();
    EXPECT_EQ(g.number, c.number);
    EXPECT_EQ(g.hm_symbol.trim(), c.result);
    // The labels are those of the operators: the record's Hall symbol builds the same set.
    if (g.hall_symbol == "unknown") continue;  // built from a symbol outside the table
    Space_Group h;
    Set_SpaceGroup(g.hall_symbol.view(), h, std::nullopt, std::nullopt, "HAL");
    EXPECT_EQ(murv_test::group_key(g), murv_test::group_key(h)) << g.hall_symbol.trim();
  }
}

// Hall symbols whose change of basis is written as an operator, as cctbx writes them for the
// table's settings (and a few outside it): cctbx's operator set, by the Hall mode and by the
// form; a group of a table row is that row, its symbol, labels and special positions as the
// row's own Hermann-Mauguin symbol gives them; a group of no row keeps the whole transformed
// list. Refused where cctbx refuses the text and where the new cell is no cell of the group.
TEST(SpaceGroupInput, HallSymbolsWithAChangeOfBasis) {
  int in_table = 0, outside = 0, refused = 0;
  for (const auto& r : fixture("hall_change_of_basis.tsv")) {
    ASSERT_EQ(r.size(), 4u);
    SCOPED_TRACE(r[0]);
    for (const bool by_mode : {true, false}) {
      const Outcome o = build_text(r[0], by_mode ? std::optional<std::string_view>("HAL") : std::nullopt);
      if (r[1] == "refused") {
        EXPECT_FALSE(o.ok) << "built";
        if (!by_mode) {
          EXPECT_TRUE(o.message.starts_with(" Read as a Hall symbol, ")) << o.message;
        }
        continue;
      }
      ASSERT_TRUE(o.ok) << o.message;
      EXPECT_EQ(o.multiplicity, std::stoi(r[2]));
      EXPECT_EQ(o.key, r[1]);
    }
    if (r[1] == "refused") {
      ++refused;
      continue;
    }
    Space_Group g;
    Set_SpaceGroup(r[0], g);
    ASSERT_FALSE(symmetry_error.failed);
    if (r[3] == "none") {
      ++outside;
      EXPECT_EQ(g.hm_symbol.trim(), "unknown");
      EXPECT_EQ(g.setting_note.trim(), "Generated from Hall symbol");
      continue;
    }
    ++in_table;
    auto h = std::make_unique<Space_Group>();
    Set_SpaceGroup(r[3], *h);
    ASSERT_FALSE(symmetry_error.failed) << r[3];
    EXPECT_EQ(g.hm_symbol.trim(), h->hm_symbol.trim());
    EXPECT_EQ(g.hall_symbol.trim(), h->hall_symbol.trim());
    EXPECT_EQ(g.number, h->number);
    EXPECT_EQ(g.laue_class.trim(), h->laue_class.trim());
    EXPECT_EQ(g.point_group.trim(), h->point_group.trim());
    EXPECT_EQ(g.setting_choice.trim(), h->setting_choice.trim());
    ASSERT_EQ(g.wyckoff.count, h->wyckoff.count);
    for (int32_t k = 0; k < g.wyckoff.count; ++k) {
      const Wyckoff_Position& a = g.wyckoff.positions[std::size_t(k)];
      const Wyckoff_Position& b = h->wyckoff.positions[std::size_t(k)];
      EXPECT_EQ(a.multiplicity, b.multiplicity) << "position " << k + 1;
      EXPECT_EQ(a.points[0].trim(), b.points[0].trim()) << "position " << k + 1;
    }
  }
  EXPECT_EQ(in_table, 330);
  EXPECT_EQ(outside, 6);
  EXPECT_EQ(refused, 6);

  // Cut, doubled and swapped characters of these texts give a group or an error (operators
  // compared in 24ths, as the changes of basis shift origins by eighths). Seeded.
  std::vector<std::string> texts;
  for (const auto& r : fixture("hall_change_of_basis.tsv")) texts.push_back(r[0]);
  std::mt19937 rng(20261228u);
  auto key24 = [](const Sym_Op& o) {
    std::array<int32_t, 12> k{};
    for (std::size_t i = 0; i < 9; ++i) k[i] = o.rotation.a[i];
    for (std::size_t i = 0; i < 3; ++i) k[9 + i] = fio::modulo(fio::nint(24.0f * o.translation[i]), 24);
    return k;
  };
  int built = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    std::string s = texts[rng() % texts.size()];
    const std::size_t at = rng() % s.size();
    switch (rng() % 3) {
      case 0: s.erase(at, 1 + rng() % 3); break;
      case 1: s.insert(at, s.substr(at, 1 + rng() % 3)); break;
      default: std::swap(s[at], s[(at + 1) % s.size()]); break;
    }
    auto g = std::make_unique<Space_Group>();
    Set_SpaceGroup(s, *g);
    if (symmetry_error.failed) {
      EXPECT_EQ(g->multiplicity, 0) << s << ": " << symmetry_error.text();
      continue;
    }
    ++built;
    std::set<std::array<int32_t, 12>> all;
    for (int32_t k = 0; k < g->multiplicity; ++k) all.insert(key24(g->ops[std::size_t(k)]));
    ASSERT_EQ(int32_t(all.size()), g->multiplicity) << s << ": an operator twice";
    for (int32_t a = 0; a < g->multiplicity; ++a)
      for (int32_t b = 0; b < g->multiplicity; ++b)
        ASSERT_TRUE(all.count(key24(sym_prod(g->ops[std::size_t(a)], g->ops[std::size_t(b)])))) << s << ": not closed";
  }
  EXPECT_GT(built, 100);
}

// Symbols as users type them (e glides, underscores, other programs' names, setting words,
// too many parts), read by gemmi and cctbx: the group the fixture expects of the library
// (gemmi's, origin choice 2 for a bare symbol of a group with two origins), or a refusal
// where both programs refuse the text.
TEST(SpaceGroupInput, TypedSymbolsAsIndependentProgramsReadThem) {
  int accepted = 0, refused = 0;
  for (const auto& r : fixture("typed_symbols.tsv")) {
    ASSERT_EQ(r.size(), 5u);
    const Outcome o = build_text(r[0]);
    if (r[3] == "refused") {
      EXPECT_FALSE(o.ok) << r[0] << " built";
      ++refused;
      continue;
    }
    ASSERT_TRUE(o.ok) << r[0] << ": " << o.message;
    EXPECT_EQ(o.key, r[3]) << r[0];
    ++accepted;
  }
  EXPECT_GT(accepted, 70);
  EXPECT_GT(refused, 10);
}

// The normaliser that structure readers call gives the table's spelling of a typed symbol.
TEST(SpaceGroupInput, NormalisedSymbols) {
  const std::pair<const char*, const char*> cases[] = {
      {"P2_1/c", "P 21/C"},     {"p 6_3/m m c", "P 63/M M C"}, {"Cmce", "C M C A"},   {"Ccce", "C C C A"},
      {"Ccce:1", "C C C A:1"},  {"B b m b", "B A M B"},        {"A b a m", "A C A M"}, {"R -3 c H", "R -3 C"},
      {"R 3 R", "R 3:R"},       {"C -4 2 b", "C -4 2 B"},      {"C -4 b 2", "C -4 2 B"},
      {"P  4_2   x", "P 42 X"},  // no row: cleaned only
  };
  for (const auto& [typed, want] : cases) EXPECT_EQ(normalize_hm_symbol(typed), want) << typed;
}

// The form a text is read in when no mode names it.
TEST(SpaceGroupInput, FormsOfTexts) {
  const std::pair<const char*, Symbol_Form> cases[] = {
      {"14", Symbol_Form::number},           {" 14 15", Symbol_Form::number},
      {"-5", Symbol_Form::number},           {"-P 2ybc", Symbol_Form::hall},
      {"P 2c -2n", Symbol_Form::hall},       {"P 31 2 (0 0 1)", Symbol_Form::hall},
      {"P 3*", Symbol_Form::hall},           {"P21/c", Symbol_Form::hermann_mauguin},
      {"P 21 21 21", Symbol_Form::hermann_mauguin}, {"P n m a", Symbol_Form::hermann_mauguin},
      {"C 1 1 2", Symbol_Form::hermann_mauguin},    {"P 4 4", Symbol_Form::hermann_mauguin},
      {"R 3:H", Symbol_Form::hermann_mauguin},      {"P 2 2 2", Symbol_Form::either},
      {"C 4 2 2", Symbol_Form::either},
  };
  for (const auto& [text, form] : cases) EXPECT_EQ(spacegroup_symbol_form(text), form) << text;
}

// Hall symbols with an origin shift keep the whole text for the build; the record keeps 16
// characters of it.
TEST(SpaceGroupInput, LongHallSymbolsAreReadWhole) {
  Space_Group g;
  Set_SpaceGroup("P 4n 2 3 -1n (1 1 1)", g);
  ASSERT_FALSE(symmetry_error.failed) << symmetry_error.text();
  EXPECT_EQ(g.hall_symbol.view(), "P 4N 2 3 -1N (1 ");
  EXPECT_EQ(g.centre_code, 0);
  EXPECT_EQ(g.multiplicity, 48);
  Set_SpaceGroup("-P 1 (0 0 1)", g);
  EXPECT_EQ(g.centre_code, 0);
  EXPECT_EQ(g.op_symbols[1].trim(), "-x,-y,-z+1/6");
}

// Cut, doubled and swapped characters of valid symbols: each damaged text gives a group (its
// operators closed under products) or an error, never anything else. Seeded, so that a
// failure repeats.
TEST(SpaceGroupInput, DamagedSymbolsGiveAGroupOrAnError) {
  std::vector<std::string> symbols;
  for (const auto& r : fixture("gemmi_settings.tsv"))
    for (const std::string& s : {r[1], r[2], r[4]}) symbols.push_back(s);
  for (const auto& r : fixture("typed_symbols.tsv")) symbols.push_back(r[0]);
  std::mt19937 rng(20261227u);
  int checked = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    std::string s = symbols[rng() % symbols.size()];
    if (s.size() < 2) continue;
    const std::size_t at = rng() % s.size();
    switch (rng() % 3) {
      case 0: s.erase(at, 1 + rng() % 3); break;                       // cut
      case 1: s.insert(at, s.substr(at, 1 + rng() % 3)); break;        // doubled
      default: std::swap(s[at], s[(at + 1) % s.size()]); break;       // swapped
    }
    Space_Group g;
    Set_SpaceGroup(s, g);
    if (symmetry_error.failed) {
      EXPECT_EQ(g.multiplicity, 0) << s;
      continue;
    }
    ++checked;
    const int32_t m = g.multiplicity;
    ASSERT_GT(m, 0) << s;
    std::set<murv_test::TwelfthsKey> all;
    for (int32_t k = 0; k < m; ++k) all.insert(murv_test::twelfths_key(g.ops[std::size_t(k)].rotation, g.ops[std::size_t(k)].translation));
    ASSERT_EQ(int32_t(all.size()), m) << s << ": an operator twice";
    for (int32_t a = 0; a < m; ++a)
      for (int32_t b = 0; b < m; ++b) {
        const Sym_Op p = sym_prod(g.ops[std::size_t(a)], g.ops[std::size_t(b)]);
        ASSERT_TRUE(all.count(murv_test::twelfths_key(p.rotation, p.translation))) << s << ": not closed";
      }
  }
  EXPECT_GT(checked, 600);
}
