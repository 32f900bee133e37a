// Operator inverses, groups transformed to a new basis and origin (compared with cctbx's
// change_basis, data/setting_transformed_cctbx.txt from tools/gen_setting_fixtures.py), changes
// between the tabulated settings, and the algebra of the setting-equivalence table.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_symmetry_tables.h"
#include "murvlib/tests/test_support.h"

using namespace murv;

namespace {

using OpKey = std::array<int32_t, 12>;  // rotation by rows, translation in 24ths 0..23

OpKey key_of(const Sym_Op& op) {
  OpKey k{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) k[std::size_t(3 * (i - 1) + j - 1)] = op.rotation(i, j);
  for (std::size_t i = 0; i < 3; ++i) k[9 + i] = fio::modulo(fio::nint(24.0f * op.translation[i]), 24);
  return k;
}

std::set<OpKey> ops_of(const Space_Group& g) {
  std::set<OpKey> s;
  for (int32_t k = 0; k < g.multiplicity; ++k) s.insert(key_of(g.ops[std::size_t(k)]));
  return s;
}

Space_Group built(std::string_view symbol) {
  Space_Group g;
  Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(symmetry_error.failed) << symbol << ": " << symmetry_error.message.trimmed();
  return g;
}

// The group of number n in the standard setting of the tables (origin at an inversion
// centre, hexagonal axes), from the generators of its short symbol; a number alone names the
// default setting, origin choice 1 where there are two.
Space_Group standard(int32_t n) {
  Space_Group g;
  set_it_gen();
  const std::string symbol = fio::trim(symmetry_tables_state.it_generator_table[std::size_t(n - 1)].sub_view(1, 10));
  Set_SpaceGroup(symbol, g, std::nullopt, std::nullopt, std::string_view("ITC"));
  EXPECT_FALSE(symmetry_error.failed) << n << ": " << symmetry_error.message.trimmed();
  return g;
}

// Every product of two operators is an operator of the list (translations modulo 1).
bool closed(const Space_Group& g) {
  const std::set<OpKey> all = ops_of(g);
  for (int32_t a = 0; a < g.multiplicity; ++a)
    for (int32_t b = 0; b < g.multiplicity; ++b)
      if (!all.count(key_of(sym_prod(g.ops[std::size_t(a)], g.ops[std::size_t(b)])))) return false;
  return true;
}

float fraction(const std::string& s) {
  const std::size_t slash = s.find('/');
  if (slash == std::string::npos) return std::stof(s);
  return std::stof(s.substr(0, slash)) / std::stof(s.substr(slash + 1));
}

struct CctbxCase {
  std::string symbol;
  fio::Mat3f mat;
  Vec3f origin{};
  int32_t order = 0;
  std::set<OpKey> ops;
};

std::map<std::string, CctbxCase> cctbx_cases() {
  std::map<std::string, CctbxCase> cases;
  for (const std::vector<std::string>& cols :
       murv_test::read_tsv_file(murv_test::data_path("setting_transformed_cctbx.txt"))) {
    CctbxCase cc;
    cc.symbol = cols[1].substr(0, cols[1].find(" :"));
    std::stringstream ms(cols[2]);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        std::string v;
        ms >> v;
        cc.mat(i, j) = fraction(v);
      }
    std::stringstream os(cols[3]);
    for (float& v : cc.origin) {
      std::string t;
      os >> t;
      v = fraction(t);
    }
    cc.order = std::stoi(cols[4]);
    std::stringstream ops(cols[5]);
    std::string op;
    while (std::getline(ops, op, ';')) {
      std::stringstream vs(op);
      OpKey k{};
      for (int32_t& v : k) vs >> v;
      cc.ops.insert(k);
    }
    cases[cols[0]] = cc;
  }
  return cases;
}

}  // namespace

TEST(InverseOperator, InvertsAndRefusesSingular) {
  const fio::Mat3i r = fio::Mat3i::from_rows({{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}});
  const Vec3f t{0.0f, 0.5f, 1.0f / 3.0f};
  fio::Mat3i ri;
  Vec3f ti{};
  inverse_symm(r, t, ri, ti);
  ASSERT_FALSE(symmetry_error.failed);
  // (R, t)·(R⁻¹, t⁻¹) = identity.
  for (int i = 1; i <= 3; ++i) {
    float s = t[std::size_t(i - 1)];
    for (int j = 1; j <= 3; ++j) {
      int32_t e = 0;
      for (int k = 1; k <= 3; ++k) e += r(i, k) * ri(k, j);
      EXPECT_EQ(e, i == j ? 1 : 0);
      s += float(r(i, j)) * ti[std::size_t(j - 1)];
    }
    EXPECT_NEAR(s, 0.0f, 1e-6f);
  }

  fio::Mat3i singular = fio::Mat3i::from_rows({{{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}});
  inverse_symm(singular, t, ri, ti);
  EXPECT_TRUE(symmetry_error.failed);
  EXPECT_EQ(symmetry_error.message.trimmed(), "Inversion Matrix Failed");
  EXPECT_EQ(ri, fio::Mat3i{});
  EXPECT_EQ(ti, (Vec3f{0.0f, 0.0f, 0.0f}));
}

// Where the transformation keeps the whole group, the result is cctbx's group; where the
// generator selection would lose operators (a lattice translation without a letter, windows
// or axis forms that refuse an operator), it is an error and new_group stays as it was.
TEST(TransformedGroup, CctbxChangeOfBasisOrError) {
  const auto cases = cctbx_cases();
  ASSERT_EQ(cases.size(), 12u);
  const std::map<std::string, bool> succeeds{
      {"p21c_identity", true},   {"p21c_origin", true},    {"p21c_to_p21n", true},
      {"p4mmm_to_c", true},      {"fm3m_primitive", true}, {"c2m_primitive", false},
      {"pmmm_double_c", false},  {"p21c_quarter_shift", false}, {"r3m_rhombohedral", false},
      {"pm3m_to_i", true},       {"immm_origin_quarter", true}, {"p21c_det_minus", true},
  };
  for (const auto& [name, c] : cases) {
    SCOPED_TRACE(name);
    const Space_Group old = built(c.symbol);
    Space_Group result;
    result.number = -7;  // marks an untouched record
    similar_transf_sg(c.mat, c.origin, old, result);
    if (succeeds.at(name)) {
      ASSERT_FALSE(symmetry_error.failed) << symmetry_error.message.trimmed();
      EXPECT_EQ(result.multiplicity, c.order);
      EXPECT_EQ(ops_of(result), c.ops);
    } else {
      EXPECT_TRUE(symmetry_error.failed);
      EXPECT_EQ(result.number, -7);
    }
  }
}

TEST(TransformedGroup, SymbolSettingTextAndConventions) {
  const Space_Group old = built("P 1 21/c 1");
  Space_Group g;
  similar_transf_sg(fio::Mat3f::identity(), Vec3f{}, old, g);
  ASSERT_FALSE(symmetry_error.failed);
  EXPECT_EQ(g.hm_symbol, "From(P121/c1)");
  EXPECT_EQ(fio::trim_view(fio::adjustl(g.hall_symbol.view())), "-P 2ybc");
  EXPECT_EQ(g.setting_note.trimmed().substr(0, 16), "a'=a, b'=b, c'=c");
  EXPECT_EQ(ops_of(g), ops_of(old));

  // The same new basis c' = a + c given by rows and, transposed, by columns ("it"); a mixed
  // case "It" reads the transposed matrix by rows, another basis.
  const auto cases = cctbx_cases();
  const CctbxCase& n = cases.at("p21c_to_p21n");
  const fio::Mat3f cols = fio::transposed(n.mat);
  Space_Group by_rows, by_cols, mixed;
  similar_transf_sg(n.mat, Vec3f{}, old, by_rows);
  similar_transf_sg(cols, Vec3f{}, old, by_cols, std::string_view("IT"));
  ASSERT_FALSE(symmetry_error.failed);
  EXPECT_EQ(ops_of(by_cols), ops_of(by_rows));
  EXPECT_EQ(by_cols.setting_note, by_rows.setting_note);
  similar_transf_sg(cols, Vec3f{}, old, mixed, std::string_view("It"));
  EXPECT_TRUE(symmetry_error.failed || ops_of(mixed) != ops_of(by_rows));

  // A lattice letter given by the caller: upper case adds its centring, lower case none.
  const Space_Group p4 = built("P 4/m m m");
  const CctbxCase& c4 = cases.at("p4mmm_to_c");
  Space_Group lettered;
  similar_transf_sg(c4.mat, Vec3f{}, p4, lettered, std::nullopt, std::string_view("C"));
  ASSERT_FALSE(symmetry_error.failed) << symmetry_error.message.trimmed();
  EXPECT_EQ(ops_of(lettered), c4.ops);
  EXPECT_EQ(lettered.hm_symbol, "From(P4/mmm) Lat:C");
  similar_transf_sg(c4.mat, Vec3f{}, p4, lettered, std::nullopt, std::string_view("c"));
  EXPECT_TRUE(symmetry_error.failed);  // the centring of the larger cell is lost: refused
}

TEST(TransformedGroup, SingularMatrixLeavesNewGroup) {
  const Space_Group old = built("P 1 21/c 1");
  Space_Group g;
  g.number = 99;
  fio::Mat3f m = fio::Mat3f::identity();
  m(3, 3) = 0.0f;
  similar_transf_sg(m, Vec3f{}, old, g);
  EXPECT_TRUE(symmetry_error.failed);
  EXPECT_EQ(symmetry_error.message.trimmed(), "Inversion Matrix Failed on: similar_SG");
  EXPECT_EQ(g.number, 99);

  // Not-a-number entries and cells too large for the list of 48 translations are refused.
  m = fio::Mat3f::identity();
  m(2, 2) = std::nanf("");
  similar_transf_sg(m, Vec3f{}, old, g);
  EXPECT_TRUE(symmetry_error.failed);
  m = fio::Mat3f::identity();
  m(3, 3) = 50.0f;
  similar_transf_sg(m, Vec3f{}, old, g);
  EXPECT_TRUE(symmetry_error.failed);
  similar_transf_sg(fio::Mat3f::identity(), Vec3f{0.0f, std::numeric_limits<float>::infinity(), 0.0f}, old, g);
  EXPECT_TRUE(symmetry_error.failed);
  EXPECT_EQ(g.number, 99);
}

// ---- changes between tabulated settings ------------------------------------------------------

TEST(SettingChange, RefusesBadInput) {
  Space_Group g = built("P 1 21/c 1");
  const std::set<OpKey> before = ops_of(g);
  fio::FStr<35> tt("junk"), ot("junk");
  struct Case {
    const char* from;
    const char* to;
    int32_t number;
    const char* message;
  };
  const Case cases[] = {
      {"  ", "ML", 14, " Blank Option"},
      {"IT", "", 14, " Blank Option"},
      {"IT", "ML", 0, " Space Group Not Defined..."},
      {"IT", "ML", 231, " Space Group Not Defined..."},
      {"IT", "QQ", 14, " Unknown setting code: QQ"},
      {"QQ", "IT", 14, " Unknown setting code: QQ"},
      {"ML", "qq", 14, " Unknown setting code: QQ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + "->" + c.to);
    Space_Group h = g;
    h.number = c.number;
    setting_change(c.from, c.to, h, tt, ot);
    EXPECT_TRUE(symmetry_error.failed);
    EXPECT_EQ(symmetry_error.message.trimmed(), std::string_view(c.message));
    EXPECT_EQ(ops_of(h), before);
    EXPECT_EQ(h.setting_note, g.setting_note);
    EXPECT_TRUE(tt.blank() && ot.blank());
  }
}

TEST(SettingChange, SameCodeAndTexts) {
  Space_Group g = built("P 1 21/c 1");
  const std::set<OpKey> before = ops_of(g);
  fio::FStr<35> tt, ot;
  setting_change("ko", "KO", g, tt, ot);
  EXPECT_FALSE(symmetry_error.failed);
  EXPECT_EQ(g.setting_note, "Changed from KO to KO");
  EXPECT_EQ(ops_of(g), before);

  setting_change("it", "ml", g, tt, ot);
  ASSERT_FALSE(symmetry_error.failed) << symmetry_error.message.trimmed();
  EXPECT_EQ(g.setting_note, "Changed from IT to ML");
  EXPECT_EQ(tt.view(), std::string("z,x,y") + std::string(30, ' '));
  EXPECT_EQ(ot, "x,y,z");
  // z,x,y takes the unique axis b to c: the 2-fold screw reads x... on the new axes.
  EXPECT_EQ(g.op_symbols[1].trimmed(), "-x+1/2,-y,z+1/2");
  EXPECT_EQ(g.hm_symbol, "unknown");
  EXPECT_EQ(g.lattice_letter, "P");

  // An identity row ("x,y,z") keeps operators and symbols.
  Space_Group p1 = standard(2);
  const Space_Group before2 = p1;
  setting_change("IT", "ML", p1, tt, ot);
  ASSERT_FALSE(symmetry_error.failed);
  EXPECT_EQ(ops_of(p1), ops_of(before2));
  EXPECT_EQ(p1.hm_symbol, before2.hm_symbol);
  EXPECT_EQ(p1.hall_symbol, before2.hall_symbol);
  EXPECT_EQ(p1.setting_note, "Changed from IT to ML");
}

// IT -> S -> IT gives back every operator for every group and setting code; every record in
// between is a whole group with its centring vectors; a centred group's BC setting is primitive.
TEST(SettingChange, RoundTripsAndPrimitiveBcCells) {
  int changed = 0;
  for (int32_t n = 1; n <= 230; ++n) {
    const Space_Group g = standard(n);
    SCOPED_TRACE(n);
    for (const char* code : {"ML", "KO", "BC", "ZA"}) {
      SCOPED_TRACE(code);
      Space_Group h = g;
      fio::FStr<35> tt, ot;
      setting_change("IT", code, h, tt, ot);
      if (symmetry_error.failed) {
        // Only the det-3 KO and ZA cells of the rhombohedral groups are not cells of the lattice.
        EXPECT_NE(std::string_view(code), "BC");
        EXPECT_NE(std::string_view(code), "ML");
        EXPECT_EQ(g.lattice_letter, "R") << symmetry_error.message.trimmed();
        continue;
      }
      ++changed;
      const int32_t det_ratio = int32_t(g.multiplicity / h.multiplicity);
      if (std::string_view(code) == "BC") {
        EXPECT_EQ(h.lattice_points, 1);
        EXPECT_EQ(h.lattice_letter, "P");
        EXPECT_EQ(det_ratio, g.lattice_points);
      } else {
        EXPECT_EQ(h.lattice_points, g.lattice_points);
        EXPECT_EQ(h.multiplicity, g.multiplicity);
      }
      for (int32_t k = 0; k < h.multiplicity; ++k)
        for (float t : h.ops[std::size_t(k)].translation) EXPECT_TRUE(t >= 0.0f && t < 1.0f);
      EXPECT_TRUE(h.ops[0].rotation == fio::Mat3i::identity());
      if (h.multiplicity <= 48) {
        EXPECT_TRUE(closed(h));
      }
      setting_change(code, "IT", h, tt, ot);
      ASSERT_FALSE(symmetry_error.failed) << symmetry_error.message.trimmed();
      EXPECT_EQ(ops_of(h), ops_of(g));
      EXPECT_EQ(h.lattice_points, g.lattice_points);
      EXPECT_EQ(h.lattice_letter, g.lattice_letter);
      EXPECT_EQ(h.centre_code, g.centre_code);
    }
  }
  EXPECT_GT(changed, 900);
}

// Special positions move with the operators and come back after the way back.
TEST(SettingChange, WyckoffTextsFollowTheOperators) {
  const Space_Group g = standard(227);
  ASSERT_GT(g.wyckoff.count, 0);
  Space_Group h = g;
  fio::FStr<35> tt, ot;
  setting_change("IT", "KO", h, tt, ot);  // origin shift by (1/8, 1/8, 1/8)
  ASSERT_FALSE(symmetry_error.failed) << symmetry_error.message.trimmed();
  ASSERT_EQ(h.wyckoff.count, g.wyckoff.count);
  ASSERT_EQ(g.centre_code, 2);  // origin choice 2: the inversion at the origin
  EXPECT_EQ(h.centre_code, 0);
  EXPECT_EQ(h.centre_text, "Centric (-1 not at origin)");
  for (float c : h.centre_coords) EXPECT_NEAR(c, 0.125f, 1e-6f);
  auto site = [](const fio::FStr<40>& text) {
    Sym_Op s;
    read_xsym(text.view(), 1, s.rotation, s.translation, false);
    return s;
  };
  const Sym_Op first = site(g.wyckoff.positions[0].points[0]);
  const Sym_Op moved = site(h.wyckoff.positions[0].points[0]);
  EXPECT_EQ(moved.rotation, first.rotation);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_NEAR(std::fmod(moved.translation[i] - first.translation[i] + 2.0f, 1.0f), 0.125f, 1e-5f);
  setting_change("KO", "IT", h, tt, ot);
  ASSERT_FALSE(symmetry_error.failed);
  EXPECT_EQ(h.centre_code, 2);
  for (int32_t p = 0; p < g.wyckoff.count; ++p)
    for (int32_t k = 0; k < g.wyckoff.positions[std::size_t(p)].point_count; ++k) {
      const Sym_Op a = site(g.wyckoff.positions[std::size_t(p)].points[std::size_t(k)]);
      const Sym_Op b = site(h.wyckoff.positions[std::size_t(p)].points[std::size_t(k)]);
      EXPECT_EQ(key_of(a), key_of(b)) << p << " " << k;
    }
  // A primitive BC cell has other positions per cell: the old ones are dropped.
  Space_Group bc = g;
  setting_change("IT", "BC", bc, tt, ot);
  ASSERT_FALSE(symmetry_error.failed);
  EXPECT_EQ(bc.wyckoff.count, 0);
  EXPECT_EQ(bc.multiplicity, 48);
}

TEST(SettingChange, TwoStepsEqualTheWayThroughIt) {
  for (int32_t n : {14, 43, 70, 142, 227}) {
    SCOPED_TRACE(n);
    const Space_Group g = standard(n);
    fio::FStr<35> tt, ot;
    Space_Group direct = g, via = g;
    setting_change("IT", "ML", direct, tt, ot);
    setting_change("ML", "ZA", direct, tt, ot);
    ASSERT_FALSE(symmetry_error.failed) << symmetry_error.message.trimmed();
    EXPECT_EQ(tt.trimmed(), fio::trim_view(setting_equiv_table(n).za_transform.view()));
    setting_change("IT", "ZA", via, tt, ot);
    ASSERT_FALSE(symmetry_error.failed);
    EXPECT_EQ(ops_of(direct), ops_of(via));
    EXPECT_TRUE(direct.ops[0].rotation == fio::Mat3i::identity());
  }
}

// ---- the algebra of the setting-equivalence table --------------------------------------------

TEST(SettingEquivalenceTable, DeterminantsAndPrimitiveCells) {
  set_system_equiv();
  std::map<std::string, int> bc_dets;
  for (int32_t n = 1; n <= 230; ++n) {
    SCOPED_TRACE(n);
    const Setting_Equivalence_Entry& e = setting_equiv_table(n);
    const Space_Group g = standard(n);
    const char letter = g.lattice_letter.view()[0];
    const bool rhombohedral = letter == 'R';
    auto matrix = [](std::string_view text, Vec3f& t) {
      fio::Mat3i r;
      t = {};
      read_xsym(text, 1, r, t);
      EXPECT_FALSE(symmetry_error.failed) << text;
      return r;
    };
    auto det = [](const fio::Mat3i& a) {
      return a(1, 1) * (a(2, 2) * a(3, 3) - a(2, 3) * a(3, 2)) - a(1, 2) * (a(2, 1) * a(3, 3) - a(2, 3) * a(3, 1)) +
             a(1, 3) * (a(2, 1) * a(3, 2) - a(2, 2) * a(3, 1));
    };
    Vec3f t{};
    EXPECT_EQ(det(matrix(e.ml_transform.view(), t)), 1);
    const int ko = det(matrix(e.ko_transform.view(), t));
    const bool swap = n == 26 || n == 30 || n == 62 || n == 63 || n == 64;
    EXPECT_EQ(ko, rhombohedral ? 3 : swap ? -1 : 1);
    EXPECT_EQ(det(matrix(e.za_transform.view(), t)), rhombohedral ? 3 : 1);
    const fio::Mat3i bc = matrix(e.bc_transform.view(), t);
    const int expected = letter == 'F' ? 4 : rhombohedral ? 3 : (letter == 'A' || letter == 'C' || letter == 'I') ? 2 : 1;
    EXPECT_EQ(det(bc), expected);
    ++bc_dets[std::string(1, letter) + std::to_string(det(bc))];
    for (int32_t k = 1; k < g.lattice_points; ++k) {
      const Vec3f v = bc * g.lattice_translations[std::size_t(k)];
      for (const float x : v) EXPECT_NEAR(x, std::round(x), 1e-4f) << "centring " << k;
    }
  }
  EXPECT_EQ(bc_dets["F4"], 16);
  EXPECT_EQ(bc_dets["R3"], 7);
  EXPECT_EQ(bc_dets["A2"] + bc_dets["C2"] + bc_dets["I2"], 58);
}
