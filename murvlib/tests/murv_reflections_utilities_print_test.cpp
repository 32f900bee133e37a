// Printouts of the asymmetric unit and of reflection lists, byte for byte against layouts
// written by data/reflections_golden.f90 (gfortran, the layouts' own edit descriptors).
#include <gtest/gtest.h>

#include <sstream>

#include "murvlib/murv_reflections_utilities.h"
#include "murvlib/tests/reflections_test_support.h"
#include "murvlib/tests/test_support.h"

using namespace murv;
using murv_test::hall_group;
using murv_test::read_test_data;

namespace {

std::string asu_text(const Space_Group& g) {
  std::ostringstream os;
  write_asu(g, &os);
  return os.str();
}

TEST(ReflectionPrint, AsymmetricUnitLine) {
  EXPECT_EQ(asu_text(hall_group("-P 2ybc")), read_test_data("reflections_asu_p21c.txt"));
  // Trigonal numbers split by their point group: 150 (P 3 2 1) hhl, 149 (P 3 1 2) h0l.
  EXPECT_NE(asu_text(hall_group("P 3 2\"")).find("[-3m1 ]  hkl: h >=0  h >=k  and   hhl: h >=0, l >=0"),
            std::string::npos);
  EXPECT_NE(asu_text(hall_group("P 3 2")).find("[-31m ]  hkl: h >=0, h >=k >0   and  h0l: h >=0, l >=0"),
            std::string::npos);
}

TEST(ReflectionPrint, AsymmetricUnitOfAnUnnumberedGroupByLaueClass) {
  Space_Group g = hall_group("-P 6 2");
  g.number = 0;
  EXPECT_NE(asu_text(g).find("[6/mmm]  hkl: h >=0, k >=0, l >=0 with h >=k"), std::string::npos);
  g.laue_class = "-3m1";
  init_err_refl();
  EXPECT_EQ(asu_text(g), "");
  EXPECT_TRUE(err_refl.failed);
  EXPECT_EQ(err_refl.message.view().substr(0, 22), " SpaceGroup Laue Wrong");
}

std::string list_text(const Hkl_Reflection_List& list, std::optional<std::string_view> mode = std::nullopt) {
  std::ostringstream os;
  write_reflist_info(list, &os, mode);
  return os.str();
}

TEST(ReflectionPrint, ReflectionLists) {
  Hkl_Reflection_List list;
  EXPECT_EQ(list_text(list), read_test_data("reflections_list_empty.txt"));

  init_reflist(list, 3);
  auto set = [&](int32_t i, Vec3i h, int32_t m, float s, float fo, float sf, float fc) {
    Hkl_Reflection& r = list.ref(i);
    r.h = h;
    r.mult = m;
    r.s = s;
    r.fobs = fo;
    r.sfobs = sf;
    r.fcalc = fc;
  };
  set(1, {1, 0, 0}, 6, 0.125f, 12.5f, 0.5f, 10.25f);
  set(2, {-2, 3, -11111}, 24, 0.3789012f, 0.0f, 0.0f, 3.333333f);
  set(3, {12, -4, 5}, 2, 0.75f, 1234.56789f, 2.25f, 1000.0f);
  const std::string nuclear = read_test_data("reflections_list_nuclear.txt");
  EXPECT_EQ(list_text(list, "nuclear"), nuclear);
  // "Nuclear" does not match "NUC" or "nuc": the X-ray title, after the two empty lines.
  std::string xray = nuclear;
  xray.replace(xray.find("(NEUTRONS)"), 10, "(X-RAYS)");
  xray.replace(xray.find(std::string(51, '=')), 51, std::string(49, '='));
  EXPECT_EQ(list_text(list, "Nuclear"), xray);
}

}  // namespace
