// Site-symmetry constraints on positions and betas against cctbx over every Wyckoff position
// of every setting (free parameters counted, the site kept by the stabiliser, betas invariant),
// the beta patterns no setting reaches on hand-made stabilisers, and the numbering rules.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "refinement/codes/kv_codewords.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_state.h"
#include "murvlib/tests/test_support.h"

namespace {

using murv::Vec3f;

// One data line of the reference file. The row number identifies the setting and serves as the key
// of the group cache in the test; n_site and n_adp are the numbers of free position and beta
// parameters that the codes must reproduce.
struct SiteRow {
  int row;
  std::string hall, letter;
  Vec3f x;
  int n_site, n_adp;
};

// A data line is cut at '|' into six fields, the fourth holding three coordinates separated by
// blanks. A file that cannot be opened gives an empty list, which the row count asserted by the
// caller turns into a failure.
std::vector<SiteRow> read_sites() {
  std::ifstream in(murv_test::data_path("site_constraints_cctbx.txt"));
  std::vector<SiteRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string part; std::getline(ss, part, '|');) f.push_back(part);
    SiteRow r;
    r.row = std::stoi(f[0]);
    r.hall = f[1];
    r.letter = f[2];
    std::istringstream xs(f[3]);
    xs >> r.x[0] >> r.x[1] >> r.x[2];
    r.n_site = std::stoi(f[4]);
    r.n_adp = std::stoi(f[5]);
    rows.push_back(r);
  }
  return rows;
}

// Deterministic values in (0.1, 1.1).
float next_value(uint32_t& s) {
  // The unsigned product wraps modulo 2^32 by design, and s is updated in place so that each call
  // continues the sequence. The upper 24 bits fit a float exactly.
  s = s * 1664525u + 1013904223u;
  return 0.1f + float(s >> 8) / float(1u << 24);
}

// Tells whether the operators of the stabiliser map p onto itself. Operator numbers count from 1,
// hence the -1 on both indices. The tolerance 2e-4 is far below the 0.01 by which the test moves a
// site, so a wrong tie shows: a coordinate that should change sign with its partner but does not
// is off by about 0.02.
bool keeps_point(const murv::Space_Group& g, const kv::SiteStabilizer& st, const Vec3f& p) {
  for (int32_t i = 1; i <= st.order; ++i) {
    const murv::Sym_Op& op = g.ops[std::size_t(st.operators[std::size_t(i - 1)] - 1)];
    const Vec3f q = murv::applyso(op, p);
    for (std::size_t j = 0; j < 3; ++j) {
      const float d = q[j] - p[j];  // modulo whole cells: the site may lie outside the cell
      // With p = 0.7 and q = -0.3, d is -1 and the remainder is 0, so the point counts as kept.
      if (std::fabs(d - std::round(d)) > 2e-4f) return false;
    }
  }
  return true;
}

// Checks R B R^T = B for the rotations of the stabiliser, with b in the order 11, 22, 33, 12, 13,
// 23. The loop starts at 2 because the first operator is taken to be the identity, so a stabiliser
// made by hand must list it first.
bool beta_invariant(const murv::Space_Group& g, const kv::SiteStabilizer& st, const std::array<float, 6>& b) {
  const double m[3][3] = {{b[0], b[3], b[4]}, {b[3], b[1], b[5]}, {b[4], b[5], b[2]}};
  for (int32_t k = 2; k <= st.order; ++k) {
    const auto& r = g.ops[std::size_t(st.operators[std::size_t(k - 1)] - 1)].rotation;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        double v = 0;
        // Element (i, j) of R B R^T. For R = diag(-1, -1, 1) the 13 term comes back as -b13, so it
        // passes only when b13 is 0 within the tolerance.
        for (int p = 1; p <= 3; ++p)
          for (int q = 1; q <= 3; ++q) v += r(i, p) * m[p - 1][q - 1] * r(j, q);
        if (std::fabs(v - m[i - 1][j - 1]) > 1e-5) return false;
      }
  }
  return true;
}

// Counts free parameters: tied codes share a number and count once, while a zero code is fixed and
// is skipped. {11, -11, 31} gives 2 and {11, 11, 0} gives 1.
int distinct_numbers(std::span<const float> codes) {
  std::set<int32_t> s;
  for (float c : codes)
    if (std::fabs(c) > 0.001f) s.insert(kv::split_code(c).number);
  return int(s.size());
}

TEST(SiteConstraints, EveryWyckoffPositionOfEverySettingAgainstCctbx) {
  const std::vector<SiteRow> rows = read_sites();
  // Without this an unreadable data file would leave the loop empty and the test would pass.
  ASSERT_GT(rows.size(), 3900u);
  std::map<int, murv::Space_Group> groups;
  // Faults are collected instead of asserted on the spot, so one run reports the total and the
  // first twelve of each kind.
  std::vector<std::string> pos_faults, beta_faults;
  std::map<std::string, int> pattern_use;
  uint32_t seed = 12345;
  for (const SiteRow& r : rows) {
    auto it = groups.find(r.row);
    // Rows of one setting share its group, which is built from the Hall symbol at the first of
    // them.
    if (it == groups.end()) {
      murv::Space_Group g;
      murv::Set_SpaceGroup(r.hall, g, std::nullopt, std::nullopt, "HAL");
      ASSERT_FALSE(murv::symmetry_error.failed) << r.hall;
      it = groups.emplace(r.row, g).first;
    }
    const murv::Space_Group& g = it->second;
    kv::SiteStabilizer st;
    murv::get_stabilizer(r.x, g, st.order, st.operators, st.shifts);
    const std::string where = std::to_string(r.row) + " " + r.hall + " " + r.letter;

    // Positions: the free parameters, and a shift along each tie keeps the site.
    int32_t max = 0;
    // Bare codes of 1 carry no parameter number yet; the call numbers them upwards from max.
    std::array<float, 3> pc{1.0f, 1.0f, 1.0f};
    kv::Get_atompos_ctr(r.x, g, max, pc);
    bool ok = distinct_numbers(pc) == r.n_site;
    // max can exceed the numbers still in use: at x, x, 0 it ends at 3 while the codes are 11, 11,
    // 0. For an unused number p stays at the site itself, which must pass as well.
    for (int32_t n = 1; n <= max && ok; ++n) {
      Vec3f p = r.x;
      for (std::size_t j = 0; j < 3; ++j) {
        const kv::Split_Code s = kv::split_code(pc[j]);
        // Coordinates with the same number move together, each by its own multiplier: at x, 2x, z
        // the step is 0.01 in x and 0.02 in y.
        if (s.number == n) p[j] += 0.01f * s.mult;
      }
      ok = keeps_point(g, st, p);
    }
    if (!ok) pos_faults.push_back(where);

    // Betas: the free parameters and the invariance of random free values.
    std::array<float, 6> b, bc{1, 1, 1, 1, 1, 1};
    // Six unrelated values break the symmetry in general, so the invariance tested below has to
    // come from the call, which rewrites b in place.
    for (float& v : b) v = next_value(seed);
    max = 0;
    kv::get_atombet_ctr(r.x, b, g, max, bc, &st);
    ++pattern_use[std::string(kv::beta_pattern_letters(g, st))];
    if (distinct_numbers(bc) != r.n_adp || !beta_invariant(g, st, b)) beta_faults.push_back(where);
  }
  auto first = [](const std::vector<std::string>& v) {
    std::string s;
    for (std::size_t i = 0; i < v.size() && i < 12; ++i) s += "\n  " + v[i];
    return s;
  };
  EXPECT_TRUE(pos_faults.empty()) << pos_faults.size() << " positions:" << first(pos_faults);
  EXPECT_TRUE(beta_faults.empty()) << beta_faults.size() << " beta sets:" << first(beta_faults);
  // These four patterns are exercised by PatternsOnHandMadeStabilisers instead.
  for (const char* never : {"aba0e0", "aba000", "abca0f", "abcaee"}) EXPECT_EQ(pattern_use.count(never), 0u) << never;
}

}  // namespace

namespace {

murv::Space_Group group_of(const char* symbol) {
  murv::Space_Group g;
  murv::Set_SpaceGroup(symbol, g);
  return g;
}

// A code is ten times the parameter number plus the multiplier. The bare 0.5 with max 7 becomes
// number 8, hence 80.5 and max 8; at x, 2x, z the second code takes number 1 with multiplier 2,
// hence 12. In the last row the zero code of x also fixes y, which is tied to it.
TEST(SiteConstraints, PositionCodes) {
  const struct {
    const char* group;
    Vec3f x;
    std::array<float, 3> in, out;
    int32_t max_in, max_out;
  } table[] = {
      {"P -1", {0, 0, 0}, {11, 21, 31}, {0, 0, 0}, 3, 3},                 // inversion centre
      {"P 1", {0.1f, 0.2f, 0.3f}, {0.5f, 0, 0}, {80.5f, 0, 0}, 7, 8},     // bare code numbered
      {"P 4/m m m", {0.3f, 0.3f, 0}, {1, 1, 1}, {11, 11, 0}, 0, 3},       // x, x, 0
      {"P 4/m m m", {0.3f, -0.3f, 0.2f}, {11, 21, 31}, {11, -11, 31}, 3, 3},  // x, -x, z
      {"P 6/m m m", {0.2f, 0.4f, 0.3f}, {11, 21, 31}, {11, 12, 31}, 3, 3},    // x, 2x, z
      {"P 6/m m m", {0.4f, 0.2f, 0.3f}, {11, 21, 31}, {11, 10.5f, 31}, 3, 3}, // 2x, x, z
      {"P 4/m m m", {0.3f, 0.3f, 0}, {0, 21, 31}, {0, 0, 0}, 3, 3},       // x fixed by the user
  };
  for (const auto& row : table) {
    SCOPED_TRACE(std::string(row.group) + " " + std::to_string(row.x[0]) + " " + std::to_string(row.x[1]));
    const murv::Space_Group g = group_of(row.group);
    int32_t max = row.max_in;
    std::array<float, 3> c = row.in;
    kv::Get_atompos_ctr(row.x, g, max, c);
    for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(c[j], row.out[j], 1e-5f) << j;
    EXPECT_EQ(max, row.max_out);
  }
}

// Each operator's text and symbol are kept once made: the second call on a site takes them
// from what the first kept, with the same codes, debug listing and library error record.
TEST(SiteConstraints, KeptOperatorTextsGiveWhatTheFirstCallGave) {
  kv::reset_program_state();  // nothing kept
  const struct {
    const char* group;
    Vec3f x;
  } sites[] = {{"F m -3 m", {0, 0, 0}}, {"P 6/m m m", {0.2f, 0.4f, 0.3f}}, {"P 4/m m m", {0.3f, -0.3f, 0.2f}}};
  for (const auto& site : sites) {
    SCOPED_TRACE(site.group);
    const murv::Space_Group g = group_of(site.group);
    std::string listing[2], error[2];
    std::array<float, 3> codes[2];
    int32_t max[2];
    // Pass 0 makes the operator texts and pass 1 finds them kept. The codes and max are set afresh
    // each time because the call changes them.
    for (int pass = 0; pass < 2; ++pass) {
      std::ostringstream os;
      max[pass] = 3;
      codes[pass] = {11, 21, 31};
      // Both passes start from the same filled error record, so a difference in how they leave it
      // shows in the comparison.
      murv::symmetry_error.set(" left by an earlier call");
      kv::Get_atompos_ctr(site.x, g, max[pass], codes[pass], nullptr, &os);
      listing[pass] = os.str();
      error[pass] = murv::symmetry_error.failed ? murv::symmetry_error.text() : "";
    }
    // Guards the next comparison, which two empty listings would also satisfy.
    EXPECT_NE(listing[0].find("Operator  2: "), std::string::npos) << listing[0];
    EXPECT_EQ(listing[1], listing[0]);
    EXPECT_EQ(error[1], error[0]);
    EXPECT_EQ(codes[1], codes[0]);
    EXPECT_EQ(max[1], max[0]);
  }
}

// A pattern has one letter per beta in the order 11, 22, 33, 12, 13, 23: equal letters are tied
// and 0 stands for a zero term. The letters do not show the multiplier: in aaca00 the fourth beta
// is half the first, hence code 10.5.
TEST(SiteConstraints, BetaCodesAndValues) {
  const struct {
    const char* group;
    Vec3f x;
    const char* pattern;
    std::array<float, 6> in, out;
    int32_t max_out;
  } table[] = {
      {"P 4/m m m", {0, 0, 0.3f}, "aac000", {11, 21, 31, 41, 51, 61}, {11, 11, 31, 0, 0, 0}, 0},
      {"P 6/m m m", {0, 0, 0.3f}, "aaca00", {11, 21, 31, 41, 51, 61}, {11, 11, 31, 10.5f, 0, 0}, 0},
      {"F m -3 m", {0.1f, 0.1f, 0.1f}, "aaaddd", {11, 21, 31, 41, 51, 61}, {11, 11, 11, 41, 41, 41}, 0},
      {"P m -3 m", {0, 0, 0}, "aaa000", {11, 21, 31, 41, 51, 61}, {11, 11, 11, 0, 0, 0}, 0},
      {"P m -3 m", {0, 0, 0}, "aaa000", {0, 1, 1, 1, 1, 1}, {0, 1, 1, 0, 0, 0}, 5},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(std::string(row.group) + " " + row.pattern + " " + std::to_string(row.in[0]));
    const murv::Space_Group g = group_of(row.group);
    int32_t max = 0;
    std::array<float, 6> c = row.in, b{0.02f, 0.03f, 0.04f, 0.005f, 0.006f, 0.007f};
    kv::get_atombet_ctr(row.x, b, g, max, c);
    for (std::size_t j = 0; j < 6; ++j) EXPECT_NEAR(c[j], row.out[j], 1e-5f) << j;
    EXPECT_EQ(max, row.max_out);
    kv::SiteStabilizer st;
    murv::get_stabilizer(row.x, g, st.order, st.operators, st.shifts);
    EXPECT_EQ(kv::beta_pattern_letters(g, st), row.pattern);
    EXPECT_TRUE(beta_invariant(g, st, b));
    // Half of the first beta, 0.02, replaces the starting 0.005.
    if (std::string(row.pattern) == "aaca00") {
      EXPECT_FLOAT_EQ(b[3], 0.01f);
    }
    // The second beta takes the value of the first, 0.02, and not the mean of 0.02 and 0.03.
    if (std::string(row.pattern) == "aac000") {
      EXPECT_FLOAT_EQ(b[1], 0.02f);
    }
  }
  // All six codes zero: nothing changes, the values are not symmetrised.
  const murv::Space_Group g = group_of("P 4/m m m");
  int32_t max = 0;
  std::array<float, 6> c{}, b{0.02f, 0.03f, 0.04f, 0.005f, 0.006f, 0.007f};
  const auto b0 = b;
  kv::get_atombet_ctr({0, 0, 0.3f}, b, g, max, c);
  EXPECT_EQ(b, b0);
  EXPECT_EQ(max, 0);
}

// Patterns that no tabulated setting reaches, on closed rotation groups made by hand.
TEST(SiteConstraints, PatternsOnHandMadeStabilisers) {
  using Rows = std::vector<std::array<std::array<int, 3>, 3>>;
  // free is the number of different letters in the pattern, zeros left out. For abcaee the second
  // rotation sends b12 to b11 - b12 and b23 to b13 - b23, so b12 = b11 / 2 and b23 = b13 / 2,
  // which leaves four free values.
  const struct {
    const char* pattern;
    Rows rotations;  // the identity first
    int free;
  } table[] = {
      {"aba0e0",  // two-fold axes along [101], b and [10-1]
       {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}},
        {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}}},
       3},
      {"aba000",
       {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {{{0, 0, -1}, {0, -1, 0}, {1, 0, 0}}},
        {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {{{0, 0, 1}, {0, -1, 0}, {-1, 0, 0}}}},
       2},
      {"abcaee", {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {{{-1, 0, 0}, {-1, 1, 0}, {0, 0, -1}}}}, 4},
      {"abca0f", {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {{{-1, 0, 0}, {-1, 1, 0}, {0, 0, 1}}}}, 4},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.pattern);
    murv::Space_Group g;
    kv::SiteStabilizer st;
    st.order = int32_t(row.rotations.size());
    for (std::size_t k = 0; k < row.rotations.size(); ++k) {
      g.ops[k].rotation = fio::Mat3i::from_rows(row.rotations[k]);
      // Operator numbers count from 1, so the matrix at index k is operator k + 1.
      st.operators[k] = int32_t(k + 1);
    }
    g.multiplicity = st.order;
    EXPECT_EQ(kv::beta_pattern_letters(g, st), row.pattern);
    std::array<float, 6> b{0.02f, 0.03f, 0.04f, 0.005f, 0.006f, 0.007f}, c{1, 1, 1, 1, 1, 1};
    int32_t max = 0;
    // The stabiliser is handed over, so the constraints follow from the rotations above.
    kv::get_atombet_ctr({0, 0, 0}, b, g, max, c, &st);
    EXPECT_EQ(distinct_numbers(c), row.free);
    EXPECT_TRUE(beta_invariant(g, st, b));
  }
}

}  // namespace
