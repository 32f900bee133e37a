// Systematic absences and the powder generator against cctbx over all 612 settings of the
// settings table, each group built from its Hall symbol. Fixtures from
// tools/gen_reflection_fixtures.py.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "murvlib/murv_reflections_utilities.h"
#include "murvlib/tests/test_support.h"

using namespace murv;

namespace {

// Every fixture row supplies a Hall symbol, from which group_of builds the space group that the
// library routines are then run on. One test walks a small sphere of indices and compares each
// absence with a bit of a hexadecimal string. The other generates a powder list and matches each
// reflection to a listed class through its symmetry orbit, counting hits so that missing and
// repeated classes both show up.
Space_Group group_of(const std::string& hall) {
  Space_Group g;
  Set_SpaceGroup(hall, g, std::nullopt, std::nullopt, "HAL");
  EXPECT_FALSE(symmetry_error.failed) << hall << ": " << symmetry_error.text();
  return g;
}

std::vector<std::vector<std::string>> rows_of(const std::string& name, std::size_t fields) {
  std::vector<std::vector<std::string>> rows = murv_test::read_tsv_file(murv_test::data_path(name));
  EXPECT_EQ(rows.size(), 612u) << name << " missing or incomplete";
  for (const auto& r : rows) EXPECT_EQ(r.size(), fields) << r[0];
  return rows;
}

TEST(ReflectionsCctbx, AbsencesAgreeOnASphereInEverySetting) {
  // The order of these loops is the bit order of the fixture strings; changing the range or the
  // nesting would pair reflections with the wrong bits.
  std::vector<Vec3i> tried;
  for (int h = -6; h <= 6; ++h)
    for (int k = -6; k <= 6; ++k)
      for (int l = -6; l <= 6; ++l)
        if (h * h + k * k + l * l <= 36) tried.push_back({h, k, l});
  for (const auto& row : rows_of("reflection_absences_cctbx.txt", 3)) {
    const Space_Group g = group_of(row[1]);
    const std::string& hex = row[2];
    // Four reflections share one digit, rounded up: 5 reflections would need 2 digits.
    ASSERT_EQ(hex.size(), (tried.size() + 3) / 4);
    int wrong = 0;
    for (std::size_t i = 0; i < tried.size(); ++i) {
      const int digit = std::stoi(hex.substr(i / 4, 1), nullptr, 16);
      // The first reflection of each four is the highest bit. For i = 5 this reads digit 1 and
      // shifts it by 2.
      const bool absent = (digit >> (3 - i % 4)) & 1;
      // Reports at most three mismatches per setting, so one bad group does not flood the output.
      if (hkl_absenti(tried[i], g) != absent && ++wrong <= 3)
        ADD_FAILURE() << "row " << row[0] << " " << row[1] << ": (" << tried[i][0] << " " << tried[i][1] << " "
                      << tried[i][2] << ") absent in cctbx: " << absent;
    }
  }
}

struct Class {
  int32_t mult = 0, mult_anomalous = 0;
  int32_t hits = 0;
};

std::map<Vec3i, Class> classes_of(const std::string& field) {
  std::map<Vec3i, Class> m;
  for (const std::string& c : murv_test::split(field, ';')) {
    std::istringstream in(c);
    Vec3i h;
    Class k;
    in >> h[0] >> h[1] >> h[2] >> k.mult >> k.mult_anomalous;
    m[h] = k;
  }
  return m;
}

// The fixture class of h: the one member of h's Laue orbit (images h·R and their negatives)
// that cctbx lists; nullptr when none or more than one is listed.
Class* class_of(const Vec3i& h, const Space_Group& g, std::map<Vec3i, Class>& classes) {
  // A set is needed because several operators can give the same image, which would otherwise count
  // as a second match.
  std::set<Vec3i> orbit;
  for (int32_t i = 1; i <= g.multiplicity; ++i) {
    const Vec3i r = hr_i(h, g.ops[std::size_t(i - 1)].rotation);
    orbit.insert(r);
    orbit.insert({-r[0], -r[1], -r[2]});
  }
  Class* found = nullptr;
  for (const Vec3i& r : orbit) {
    auto it = classes.find(r);
    if (it == classes.end()) continue;
    if (found) return nullptr;
    found = &it->second;
  }
  return found;
}

TEST(ReflectionsCctbx, PowderGeneratorGivesOneMemberPerClassInEverySetting) {
  for (const auto& row : rows_of("reflection_powder_cctbx.txt", 5)) {
    SCOPED_TRACE("row " + row[0] + " " + row[1]);
    const Space_Group g = group_of(row[1]);
    std::istringstream cp(row[2]);
    Vec3f len, ang;
    cp >> len[0] >> len[1] >> len[2] >> ang[0] >> ang[1] >> ang[2];
    Crystal_Cell cell;
    set_crystal_cell(len, ang, cell);
    const float smax = std::stof(row[3]);
    std::map<Vec3i, Class> classes = classes_of(row[4]);

    std::vector<Hkl_Reflect> out(2000);
    int32_t n = 0;
    hkl_uni_reflect(cell, g, true, 0.0f, smax, "s", n, out);
    EXPECT_FALSE(err_refl.failed);
    EXPECT_EQ(n, int32_t(classes.size()));
    for (int32_t i = 0; i < n; ++i) {
      const Hkl_Reflect& r = out[std::size_t(i)];
      // The generator may choose another member of a class than cctbx does, so the lookup goes
      // through the orbit and not through equal indices.
      Class* c = class_of(r.h, g, classes);
      if (!c) {
        ADD_FAILURE() << "(" << r.h[0] << " " << r.h[1] << " " << r.h[2] << ") is in no class of cctbx's";
        continue;
      }
      ++c->hits;
      EXPECT_EQ(r.mult, c->mult) << r.h[0] << " " << r.h[1] << " " << r.h[2];
      EXPECT_EQ(hkl_multi(r.h, g, false), c->mult_anomalous) << r.h[0] << " " << r.h[1] << " " << r.h[2];
    }
    // Together with the equal counts, one hit per class rules out a class listed twice while
    // another is left out.
    for (const auto& [h, c] : classes)
      EXPECT_EQ(c.hits, 1) << "class of (" << h[0] << " " << h[1] << " " << h[2] << ") generated " << c.hits <<
          " times";
  }
}

}  // namespace
