// The asymmetric unit of every Laue class and setting against cctbx's classes, and the powder
// lists without Friedel's law against cctbx's anomalous classes. Fixture from
// tools/gen_asu_fixtures.py.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "murvlib/murv_reflections_utilities.h"
#include "murvlib/tests/test_support.h"

using namespace murv;

namespace {

struct Row {
  std::string label, hall;
  Crystal_Cell cell;
  Space_Group group;
  float smax = 0;
  int32_t sphere = 0;
  std::vector<Vec3i> laue;
  std::map<Vec3i, int32_t> anomalous;  // class -> multiplicity; empty when not listed
};

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, sep);) out.push_back(part);
  return out;
}

std::vector<Row> rows() {
  std::vector<Row> out;
  for (const auto& f : murv_test::read_tsv_file(murv_test::data_path("reflection_asu_cctbx.txt"))) {
    EXPECT_EQ(f.size(), 7u);
    if (f.size() != 7) continue;
    Row r;
    r.label = f[0];
    r.hall = f[1];
    std::istringstream cp(f[2]);
    Vec3f len, ang;
    cp >> len[0] >> len[1] >> len[2] >> ang[0] >> ang[1] >> ang[2];
    set_crystal_cell(len, ang, r.cell);
    Set_SpaceGroup(r.hall, r.group, std::nullopt, std::nullopt, "HAL");
    EXPECT_FALSE(symmetry_error.failed) << r.hall;
    r.smax = std::stof(f[3]);
    r.sphere = std::stoi(f[4]);
    for (const std::string& c : split(f[5], ';')) {
      std::istringstream in(c);
      Vec3i h;
      in >> h[0] >> h[1] >> h[2];
      r.laue.push_back(h);
    }
    if (f[6] != "-")
      for (const std::string& c : split(f[6], ';')) {
        std::istringstream in(c);
        Vec3i h;
        int32_t m = 0;
        in >> h[0] >> h[1] >> h[2] >> m;
        r.anomalous[h] = m;
      }
    out.push_back(std::move(r));
  }
  EXPECT_EQ(out.size(), 27u);
  return out;
}

// Every non-absent reflection of the shell s <= smax, in a box that holds it.
std::vector<Vec3i> shell(const Row& r) {
  std::vector<Vec3i> out;
  Vec3i m;
  for (std::size_t i = 0; i < 3; ++i) m[i] = int32_t(2.0f * r.cell.cell_len[i] * r.smax + 2.0f);
  for (int32_t h = -m[0]; h <= m[0]; ++h)
    for (int32_t k = -m[1]; k <= m[1]; ++k)
      for (int32_t l = -m[2]; l <= m[2]; ++l) {
        const Vec3i v{h, k, l};
        if (v == Vec3i{0, 0, 0} || hs_i(v, r.cell) > r.smax || hkl_absenti(v, r.group)) continue;
        out.push_back(v);
      }
  return out;
}

// The members of the class of h: its images under the operators, with their negatives when
// laue is true.
std::set<Vec3i> orbit(const Vec3i& h, const Space_Group& g, bool laue) {
  std::set<Vec3i> o;
  for (int32_t i = 1; i <= g.multiplicity; ++i) {
    const Vec3i k = hr_i(h, g.ops[std::size_t(i - 1)].rotation);
    o.insert(k);
    if (laue) o.insert({-k[0], -k[1], -k[2]});
  }
  return o;
}

std::string text(const Vec3i& h) {
  return "(" + std::to_string(h[0]) + " " + std::to_string(h[1]) + " " + std::to_string(h[2]) + ")";
}

TEST(AsymmetricUnitCctbx, OneMemberOfEveryClassInEveryLaueClassAndSetting) {
  for (const Row& r : rows()) {
    SCOPED_TRACE(r.label + " " + r.hall);
    const std::vector<Vec3i> all = shell(r);
    ASSERT_EQ(int32_t(all.size()), r.sphere);
    // As many reflections inside the unit as cctbx has classes, and one in each class.
    int32_t inside = 0;
    for (const Vec3i& h : all) inside += asu_hkl(h, r.group) == h;
    EXPECT_EQ(inside, int32_t(r.laue.size()));
    int bad = 0;
    for (const Vec3i& c : r.laue) {
      int32_t members = 0;
      for (const Vec3i& h : orbit(c, r.group, true)) members += asu_hkl(h, r.group) == h;
      if (members != 1 && ++bad <= 3) ADD_FAILURE() << "the class of " << text(c) << " has " << members <<
          " members inside";
    }
    // Every member of a class maps to the reflection the powder generator lists for it.
    std::vector<Hkl_Reflect> out(4000);
    int32_t n = 0;
    hkl_uni_reflect(r.cell, r.group, true, 0.0f, r.smax, "s", n, out);
    ASSERT_EQ(n, int32_t(r.laue.size()));
    std::set<Vec3i> listed;
    for (int32_t i = 0; i < n; ++i) listed.insert(out[std::size_t(i)].h);
    int wrong = 0;
    for (const Vec3i& h : all) {
      const Vec3i e = get_hequiv_asu(h, r.group);
      if ((!listed.count(e) || !orbit(h, r.group, true).count(e)) && ++wrong <= 3)
        ADD_FAILURE() << text(h) << " maps to " << text(e) << ", which the generator does not list for it";
    }
  }
}

TEST(AnomalousListsCctbx, BothFriedelMatesWithTheirOwnMultiplicities) {
  int tested = 0;
  for (const Row& r : rows()) {
    if (r.anomalous.empty()) continue;
    ++tested;
    SCOPED_TRACE(r.label + " " + r.hall);
    std::vector<Hkl_Reflect> out(8000);
    int32_t n = 0;
    hkl_uni_reflect(r.cell, r.group, false, 0.0f, r.smax, "s", n, out);
    ASSERT_FALSE(err_refl.failed);
    // A centric group keeps Friedel's law whatever the flag: cctbx's anomalous classes are
    // then its Laue classes.
    EXPECT_EQ(n, int32_t(r.anomalous.size()));
    int32_t sum = 0;
    std::map<Vec3i, int32_t> hits;
    for (int32_t i = 0; i < n; ++i) {
      const Hkl_Reflect& x = out[std::size_t(i)];
      sum += x.mult;
      const bool centric = r.group.centre_code == 2;
      int found = 0;
      for (const Vec3i& m : orbit(x.h, r.group, centric)) {
        auto it = r.anomalous.find(m);
        if (it == r.anomalous.end()) continue;
        ++found;
        ++hits[m];
        EXPECT_EQ(x.mult, it->second) << text(x.h);
      }
      EXPECT_EQ(found, 1) << text(x.h) << " is in " << found << " of cctbx's anomalous classes";
    }
    EXPECT_EQ(sum, r.sphere);
    for (const auto& [h, m] : r.anomalous) EXPECT_EQ(hits[h], 1) << "class of " << text(h);
    // With the law the same groups list each Friedel pair once, with the doubled multiplicity.
    int32_t n_friedel = 0, sum_friedel = 0;
    hkl_uni_reflect(r.cell, r.group, true, 0.0f, r.smax, "s", n_friedel, out);
    for (int32_t i = 0; i < n_friedel; ++i) sum_friedel += out[std::size_t(i)].mult;
    EXPECT_EQ(sum_friedel, r.sphere);
  }
  EXPECT_EQ(tested, 6);
}

}  // namespace
