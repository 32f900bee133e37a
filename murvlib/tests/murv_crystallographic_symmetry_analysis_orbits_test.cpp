// Orbits, multiplicities, site stabilisers, suborbits and translationengleiche subgroups:
// the rules' own cases, bad arguments, and many sites and groups against cctbx.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/tests/test_support.h"
#include "murvlib/tests/symmetry_test_support.h"

using namespace murv;

namespace {

// Builds space groups from their symbols and compares what the orbit, stabiliser, suborbit and
// subgroup calls return, first with fixed values and then with rows of data files. The caller owns
// the output buffers: their size is the capacity a call may fill, and the returned count tells how
// many leading entries belong to that call. Operator numbers start at 1, so code that indexes
// g.ops subtracts 1. Refused input shows in the shared symmetry_error, which is read after the
// call. The fixture resets crystallographic_symmetry_state before each test.
class Orbits : public ::testing::Test {
 protected:
  void SetUp() override { crystallographic_symmetry_state.reset(); }
};

using murv_test::split;
using murv_test::built;
using murv_test::group_key;

Vec3f read_vec(const std::string& s) {
  std::stringstream ss(s);
  Vec3f v{};
  ss >> v[0] >> v[1] >> v[2];
  return v;
}

// Reduces a coordinate to [0, 1). A value within 2e-5 below 1 becomes 0, so a rounding error such
// as -0.000001, which the floor step turns into 0.999999, does not land at the far side of the
// cell.
float frac(float v) {
  float r = v - std::floor(v);
  if (r > 1.0f - 2e-5f) r = 0.0f;
  return r;
}

// Rounding the difference, not the coordinates, keeps points on both sides of a cell edge equal:
// 0.99999 and 0 differ by 0.99999, which is 0.00001 from a whole number and passes.
bool same_point_mod_1(const Vec3f& a, const Vec3f& b) {
  for (std::size_t i = 0; i < 3; ++i) {
    const float d = a[i] - b[i];
    if (std::fabs(d - std::round(d)) > 2e-5f) return false;
  }
  return true;
}

// Number of the group's operator equal to the text modulo whole cells (0 when none).
int32_t operator_number(const Space_Group& g, std::string_view text) {
  fio::Mat3i r;
  Vec3f t{};
  read_xsym(text, 1, r, t);
  // The loop runs over the full multiplicity, so centred copies are found too. The result counts
  // from 1, which leaves 0 free to mean no match.
  for (int32_t k = 0; k < g.multiplicity; ++k) {
    const Sym_Op& o = g.ops[std::size_t(k)];
    const Vec3f d{o.translation[0] - t[0], o.translation[1] - t[1], o.translation[2] - t[2]};
    if (o.rotation == r && lattice_trans(d, "P")) return k + 1;
  }
  return 0;
}

// Counts how many of the first count points carry the same suborbit number, then drops the numbers
// and sorts the sizes. Numbers 1, 2, 2, 1, 2 give {2, 3}, whatever order the suborbits were
// numbered in. Entries past count are ignored because the callers' buffers are longer than the
// orbit.
std::vector<int32_t> suborbit_sizes(const std::vector<int32_t>& numbers, int32_t count) {
  std::map<int32_t, int32_t> n;
  for (int32_t i = 0; i < count; ++i) ++n[numbers[std::size_t(i)]];
  std::vector<int32_t> sizes;
  for (const auto& [k, v] : n) sizes.push_back(v);
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

}  // namespace

TEST_F(Orbits, MultiplicitiesAndOccupancies) {
  const Space_Group p21c = built("P 1 21/c 1");
  EXPECT_EQ(get_multip_pos({0.1f, 0.2f, 0.3f}, p21c), 4);
  EXPECT_EQ(get_occ_site({0.1f, 0.2f, 0.3f}, p21c), 1.0f);
  // The origin lies on an inversion centre, so the four operators give two distinct points, and
  // the occupancy is 2/4 = 0.5.
  EXPECT_EQ(get_multip_pos({0.0f, 0.0f, 0.0f}, p21c), 2);
  EXPECT_EQ(get_occ_site({0.0f, 0.0f, 0.0f}, p21c), 0.5f);
  EXPECT_EQ(get_multip_pos({0.1f, 0.2f, 0.3f}, built("I m m m")), 16);

  // A record without operators: no division by zero, an error instead.
  Space_Group empty;
  empty.lattice_points = 1;
  empty.lattice_letter = "P";
  EXPECT_EQ(get_multip_pos({0.1f, 0.2f, 0.3f}, empty), 1);
  // Checked between the two calls, so the failure seen further down can only come from
  // get_occ_site.
  EXPECT_FALSE(symmetry_error.failed);
  EXPECT_EQ(get_occ_site({0.1f, 0.2f, 0.3f}, empty), 0.0f);
  EXPECT_TRUE(symmetry_error.failed);
}

TEST_F(Orbits, OrbitOptions) {
  const Space_Group immm = built("I m m m");
  std::vector<Vec3f> orbit(16);
  std::vector<int32_t> ops(16);
  int32_t n = 0;
  get_orbit({0.1f, 0.2f, 0.3f}, immm, n, orbit, ops);
  EXPECT_EQ(n, 16);
  EXPECT_EQ(ops[0], 1);
  // The last argument leaves out the centring copies: 16 points become 8, and the operator numbers
  // stay in the first half of the list.
  get_orbit({0.1f, 0.2f, 0.3f}, immm, n, orbit, ops, true);
  EXPECT_EQ(n, 8);
  for (int32_t k = 0; k < n; ++k) EXPECT_LE(ops[std::size_t(k)], immm.multiplicity / 2);

  // Column 1 stays as given; centred moves components >= 0.5 down by one.
  const Space_Group pmmm = built("P m m m");
  get_orbit({1.25f, 0.2f, 0.3f}, pmmm, n, orbit);
  EXPECT_EQ(n, 8);
  EXPECT_EQ(orbit[0][0], 1.25f);
  for (int32_t k = 1; k < n; ++k) EXPECT_TRUE(orbit[std::size_t(k)][0] >= 0.0f && orbit[std::size_t(k)][0] < 1.0f);
  // Centring applies to the first point as well: 1.25 becomes 0.25. Its mirror image -1.25 reduces
  // to 0.75 and then moves down to -0.25. These values are exact in binary, so plain equality
  // works.
  get_orbit({1.25f, 0.2f, 0.3f}, pmmm, n, orbit, std::nullopt, false, true);
  EXPECT_EQ(orbit[0][0], 0.25f);
  bool minus_quarter = false;
  for (int32_t k = 0; k < n; ++k) minus_quarter = minus_quarter || orbit[std::size_t(k)][0] == -0.25f;
  EXPECT_TRUE(minus_quarter);

  // An orbit array too short: an error, no write past it.
  std::vector<Vec3f> small(3);
  get_orbit({0.1f, 0.2f, 0.3f}, pmmm, n, small);
  EXPECT_TRUE(symmetry_error.failed);
  // The count stops at the capacity of three, so it still bounds the valid entries after the
  // error.
  EXPECT_EQ(n, 3);
}

TEST_F(Orbits, Stabilisers) {
  const Space_Group pmmm = built("P m m m");
  std::vector<int32_t> ops(8);
  std::vector<Vec3f> shifts(8);
  int32_t order = 0;
  get_stabilizer({0.0f, 0.0f, 0.0f}, pmmm, order, ops, shifts);
  EXPECT_EQ(order, 8);
  EXPECT_EQ(ops, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  for (const Vec3f& s : shifts) EXPECT_EQ(s, (Vec3f{}));

  // The same point written outside the cell keeps its full site symmetry.
  get_stabilizer({1.0f, 1.0f, 1.0f}, pmmm, order, ops, shifts);
  EXPECT_EQ(order, 8);
  get_stabilizer({-2.0f, 3.0f, 1.0f}, pmmm, order, ops, shifts);
  EXPECT_EQ(order, 8);

  // (1/2,0,0): the operators keeping x first, then those needing the shift (1,0,0).
  get_stabilizer({0.5f, 0.0f, 0.0f}, pmmm, order, ops, shifts);
  ASSERT_EQ(order, 8);
  std::vector<int32_t> keep, flip;
  // An operator with R(1,1) = 1 leaves x = 1/2 in place, while one with -1 sends it to -1/2 and
  // needs the shift 1 to return. The stabiliser list is thus grouped by shift and need not be in
  // ascending operator order.
  for (int32_t k = 1; k <= 8; ++k) (pmmm.ops[std::size_t(k - 1)].rotation(1, 1) == 1 ? keep : flip).push_back(k);
  std::vector<int32_t> expected = keep;
  expected.insert(expected.end(), flip.begin(), flip.end());
  EXPECT_EQ(ops, expected);
  // Shifts run parallel to the operator list: entry k is the whole-cell vector that goes with
  // ops[k].
  for (std::size_t k = 0; k < 8; ++k)
    EXPECT_EQ(shifts[k], (k < keep.size() ? Vec3f{} : Vec3f{1.0f, 0.0f, 0.0f}));

  // Three slots cannot hold the eight operators that fix the origin.
  std::vector<int32_t> few(3);
  get_stabilizer({0.0f, 0.0f, 0.0f}, pmmm, order, few, shifts);
  EXPECT_TRUE(symmetry_error.failed);
}

TEST_F(Orbits, Suborbits) {
  const Space_Group pmmm = built("P m m m");
  std::vector<Vec3f> orbit(16);
  std::vector<int32_t> sub(16);
  int32_t n = 0;
  // The list names the operators that link points, here the first two, and a trailing 0 is
  // accepted as padding. Eight points therefore fall into four pairs.
  get_suborbits({0.1f, 0.2f, 0.3f}, pmmm, std::vector<int32_t>{1, 2, 0}, n, orbit, sub);
  EXPECT_EQ(n, 8);
  EXPECT_EQ(std::vector<int32_t>(sub.begin(), sub.begin() + 8), (std::vector<int32_t>{1, 1, 2, 2, 3, 3, 4, 4}));
  // Without operator 1 in the list, the point from which a pair starts keeps 0 and its image under
  // operator 2 alone carries the suborbit number.
  get_suborbits({0.1f, 0.2f, 0.3f}, pmmm, std::vector<int32_t>{2, 0}, n, orbit, sub);
  EXPECT_EQ(std::vector<int32_t>(sub.begin(), sub.begin() + 8), (std::vector<int32_t>{0, 1, 0, 2, 0, 3, 0, 4}));

  const Space_Group immm = built("I m m m");
  get_suborbits({0.1f, 0.2f, 0.3f}, immm, std::vector<int32_t>{1, 2, 0}, n, orbit, sub);
  EXPECT_EQ(n, 8);
  // The flag works the other way round from the one of get_orbit: here true adds the centring
  // copies, giving 16 points in 8 pairs, while the default call above stays at 8 points.
  get_suborbits({0.1f, 0.2f, 0.3f}, immm, std::vector<int32_t>{1, 2, 0}, n, orbit, sub, true);
  EXPECT_EQ(n, 16);
  EXPECT_EQ(*std::max_element(sub.begin(), sub.end()), 8);

  // An operator number outside the group is refused.
  get_suborbits({0.1f, 0.2f, 0.3f}, pmmm, std::vector<int32_t>{1, 9}, n, orbit, sub);
  EXPECT_TRUE(symmetry_error.failed);
}

TEST_F(Orbits, SubgroupsOfP2m) {
  const Space_Group g = built("P 1 2/m 1");
  std::vector<Space_Group> subs(8);
  int32_t count = 0;
  // The result includes the group itself, at index 1, but not P 1. The order of the four entries
  // is part of what is checked.
  get_t_subgroups(g, subs, count);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(subs[0].hall_symbol, " P 2y");
  EXPECT_EQ(subs[1].hall_symbol, "-P 2y");
  EXPECT_TRUE(spgr_equal(subs[1], g));
  EXPECT_EQ(subs[2].hall_symbol, "-P 1");
  EXPECT_EQ(subs[3].hall_symbol, " P -2y");
  EXPECT_EQ(subs[3].number, 6);

  // With room for one subgroup the count ends at 1, so a count equal to the capacity may mean a
  // shortened list.
  std::vector<Space_Group> one(1);
  get_t_subgroups(g, one, count);
  EXPECT_EQ(count, 1);

  EXPECT_TRUE(spgr_equal(g, g));
  Space_Group empty;
  // A record without operators is not equal even to itself, so spgr_equal cannot be used to
  // compare empty records.
  EXPECT_FALSE(spgr_equal(empty, empty));
}

// Multiplicities, orbits and site symmetries of sites of many groups, some given outside
// the cell.
TEST_F(Orbits, SitesAgreeWithCctbx) {
  const auto rows = murv_test::read_tsv_file(murv_test::data_path("group_analysis_sites.txt"));
  ASSERT_FALSE(rows.empty()) << "missing fixture";
  std::string last;
  Space_Group g;
  int checked = 0;
  // 192 is the largest general multiplicity of a space group in its conventional cell, reached by
  // F-centred cubic groups, so these buffers hold a full orbit or stabiliser.
  std::vector<Vec3f> orbit(192);
  std::vector<int32_t> ops(192);
  std::vector<Vec3f> shifts(192);
  for (const std::vector<std::string>& f : rows) {
    ASSERT_EQ(f.size(), 7u);
    // The group is rebuilt when the symbol changes, which saves work where neighbouring rows share
    // a group. Unsorted rows would cost time but give the same results.
    if (f[0] != last) {
      g = built(f[0]);
      last = f[0];
    }
    SCOPED_TRACE(f[0] + " at " + f[1]);
    const Vec3f x = read_vec(f[1]);
    const int32_t mult = std::stoi(f[2]);
    ASSERT_EQ(get_multip_pos(x, g), mult);
    int32_t n = 0;
    get_orbit(x, g, n, orbit);
    ASSERT_EQ(n, mult);
    // A dash means that the row lists no points, and then only their number is compared.
    if (f[5] != "-") {
      const std::vector<std::string> pts = split(f[5], ';');
      ASSERT_EQ(int32_t(pts.size()), n);
      for (const std::string& p : pts) {
        const Vec3f v = read_vec(p);
        bool found = false;
        // Comparison modulo whole cells is needed because the first orbit point keeps the
        // coordinates it was given, which may lie outside the cell.
        for (int32_t k = 0; k < n && !found; ++k) found = same_point_mod_1(orbit[std::size_t(k)], v);
        EXPECT_TRUE(found) << p;
      }
    }
    get_orbit(x, g, n, orbit, std::nullopt, true);
    EXPECT_EQ(n * g.lattice_points, mult);

    int32_t order = 0;
    get_stabilizer(x, g, order, ops, shifts);
    ASSERT_EQ(order, std::stoi(f[3]));
    std::vector<std::string> rots;
    // The shifts refer to the site moved into the cell. For x = 1 under an inversion with zero
    // shift, -1 is not 1, but the reduced site 0 maps onto itself.
    const Vec3f x0{frac(x[0]), frac(x[1]), frac(x[2])};
    for (int32_t k = 0; k < order; ++k) {
      const Sym_Op& o = g.ops[std::size_t(ops[std::size_t(k)] - 1)];
      std::string s;
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) s += (s.empty() ? "" : " ") + std::to_string(o.rotation(i, j));
      rots.push_back(s);
      // Applies R·x0 + t + shift row by row; the result must be x0 itself, not merely an
      // equivalent point.
      for (std::size_t i = 0; i < 3; ++i) {
        float v = o.translation[i] + shifts[std::size_t(k)][i];
        for (std::size_t j = 0; j < 3; ++j) v += float(o.rotation(int(i + 1), int(j + 1))) * x0[j];
        EXPECT_NEAR(v, x0[i], 4e-4f);
      }
    }
    std::sort(rots.begin(), rots.end());
    // Only our side is sorted, as text, so the fixture must list its rotations in the same
    // character order.
    EXPECT_EQ(rots, split(f[4], ';'));
    ++checked;
  }
  // Guards against a shortened fixture, which would otherwise pass with few sites tested.
  EXPECT_GT(checked, 3000);
}

TEST_F(Orbits, SuborbitsAgreeWithCctbx) {
  const auto rows = murv_test::read_tsv_file(murv_test::data_path("group_analysis_suborbits.txt"));
  ASSERT_FALSE(rows.empty()) << "missing fixture";
  std::string last;
  Space_Group g;
  int checked = 0;
  std::vector<Vec3f> orbit(192);
  std::vector<int32_t> sub(192);
  for (const std::vector<std::string>& f : rows) {
    ASSERT_EQ(f.size(), 5u);
    if (f[0] != last) {
      g = built(f[0]);
      last = f[0];
    }
    SCOPED_TRACE(f[0] + " at " + f[1]);
    std::vector<int32_t> list;
    for (const std::string& op : split(f[2], ';')) {
      // Operators are looked up by their text because the fixture does not depend on our
      // numbering; a missing one stops the test before a 0 can enter the list.
      const int32_t k = operator_number(g, op);
      ASSERT_GT(k, 0) << op;
      list.push_back(k);
    }
    auto sizes = [](const std::string& s) {
      std::vector<int32_t> v;
      for (const std::string& w : split(s, ' ')) v.push_back(std::stoi(w));
      return v;
    };
    int32_t n = 0;
    get_suborbits(read_vec(f[1]), g, list, n, orbit, sub);
    ASSERT_FALSE(symmetry_error.failed);
    // Sizes are compared instead of labels, since labels depend on the order in which points are
    // found. The fixture must give them in ascending order: column 3 without centring, column 4
    // with it.
    EXPECT_EQ(suborbit_sizes(sub, n), sizes(f[3]));
    get_suborbits(read_vec(f[1]), g, list, n, orbit, sub, true);
    EXPECT_EQ(suborbit_sizes(sub, n), sizes(f[4]));
    ++checked;
  }
  EXPECT_GT(checked, 300);
}

TEST_F(Orbits, SubgroupsAgreeWithCctbx) {
  const auto rows = murv_test::read_tsv_file(murv_test::data_path("group_analysis_tsubgroups.txt"));
  ASSERT_FALSE(rows.empty()) << "missing fixture";
  std::vector<Space_Group> subs(256);
  int checked = 0;
  for (const std::vector<std::string>& f : rows) {
    ASSERT_GE(f.size(), 2u);
    SCOPED_TRACE(f[0]);
    const Space_Group g = built(f[0]);
    int32_t count = 0;
    get_t_subgroups(g, subs, count);
    // A count that reaches the buffer size could hide a cut list, so it is rejected before the
    // comparison.
    ASSERT_LT(count, int32_t(subs.size()));
    std::vector<std::string> keys;
    for (int32_t k = 0; k < count; ++k) {
      keys.push_back(std::to_string(subs[std::size_t(k)].multiplicity) + ":" + group_key(subs[std::size_t(k)]));
      EXPECT_FALSE(subs[std::size_t(k)].hall_symbol.blank());
    }
    std::sort(keys.begin(), keys.end());
    // A row without a third column expects no subgroups at all.
    std::vector<std::string> expected = f.size() > 2 ? split(f[2], ' ') : std::vector<std::string>{};
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> missing, extra;
    // Both ranges must be sorted for set_difference. It also respects repeats: a subgroup returned
    // twice but expected once leaves one copy in extra, so duplicates fail the test.
    std::set_difference(expected.begin(), expected.end(), keys.begin(), keys.end(), std::back_inserter(missing));
    std::set_difference(keys.begin(), keys.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    EXPECT_TRUE(missing.empty() && extra.empty())
        << missing.size() << " missing (first " << (missing.empty() ? "" : missing[0]) << "), " << extra.size()
        << " extra (first " << (extra.empty() ? "" : extra[0]) << ")";
    ++checked;
  }
  EXPECT_GT(checked, 250);
}
