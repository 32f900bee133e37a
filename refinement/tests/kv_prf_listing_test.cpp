// The profile blocks of the main listing against the blocks that
// tools/gen_prf_listing_goldens.py wrote with gfortran: full pages and remainders of the
// table for 2theta, time of flight and energy, and the character plot with its marks.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/tests/test_support.h"
#include "refinement/exports/kv_profile_files.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/tests/kv_cycle_support.h"
#include "refinement/tests/kv_test_support.h"

namespace {

struct ListingCase {
  int32_t scale_y = 0, scale_d = 0;
};

ListingCase load_case(const std::string& name) {
  kv::reset_program_state();
  std::ifstream in(murv_test::data_path("prf/" + name + ".fix"));
  EXPECT_TRUE(in.good()) << name;
  ListingCase c;
  std::vector<std::array<float, 4>> pts;
  for (std::string l; std::getline(in, l);) {
    std::istringstream s(l);
    std::string key;
    s >> key;
    if (key == "uni") s >> kv::pat(1).Uni;
    else if (key == "scales") s >> c.scale_y >> c.scale_d;
    else if (key == "title") kv::runc().Pcr_Title = l.substr(6);
    else if (key == "point") {
      std::array<float, 4> p{};
      s >> p[0] >> p[1] >> p[2] >> p[3];
      pts.push_back(p);
    }
  }
  const int32_t n = int32_t(pts.size());
  kv_test::allocate_small_arrays(n, 8, 10, 10);
  kv::data().NPTS(1) = n;
  kv::Refinement_Arrays& a = kv::arrays();
  for (int32_t i = 1; i <= n; ++i) {
    const auto& p = pts[std::size_t(i - 1)];
    a.TXV(i, 1) = p[0], a.Y(i, 1) = p[1], a.YC(i, 1) = p[2], a.VAR(i, 1) = p[3];
  }
  return c;
}

std::vector<std::string> golden(const std::string& name) {
  return kv_test::split_lines(kv_test::read_text(murv_test::data_path("prf/" + name + ".lst")));
}

class PrfListingTest : public kv_test::EngineTest {};

// 500 points: two pages and 20 rows of one group; 360 (time of flight): a page and 60 rows
// of two groups; 100 (energy): the empty page block, then 40 rows of two groups and 20 of one.
TEST_F(PrfListingTest, Column_Table_Matches_The_Reference) {
  for (const char* name : {"listing_500", "listing_360", "listing_100"}) {
    SCOPED_TRACE(name);
    load_case(name);
    std::ostringstream out;
    kv::Write_Prf_Columns(out, 1);
    EXPECT_EQ(kv_test::split_lines(out.str()), golden(name));
  }
  const std::vector<std::string> v = golden("listing_100");
  EXPECT_EQ(v[1], " ");  // the page block without a full page
  EXPECT_EQ(v[3].substr(0, 8), "1 Energy");
}

TEST_F(PrfListingTest, Character_Plot_Matches_The_Reference) {
  for (const char* name : {"listing_plot", "listing_plot_scaled"}) {
    SCOPED_TRACE(name);
    ListingCase c = load_case(name);
    const int32_t sy = c.scale_y, sd = c.scale_d;
    std::ostringstream out;
    kv::Line_Printer_Plot(out, 1, c.scale_y, c.scale_d);
    EXPECT_EQ(kv_test::split_lines(out.str()), golden(name));
    // A zero scale becomes 50 for the caller too; others are left alone.
    EXPECT_EQ(c.scale_y, sy == 0 ? 50 : sy);
    EXPECT_EQ(c.scale_d, sd == 0 ? 50 : sd);
  }
  const std::vector<std::string> v = golden("listing_plot");
  // Point 1: Y = YC = 0 gives "0+0" overwritten by "-" at 2 and "*" at 61, abscissa at the end.
  EXPECT_EQ(v[4].substr(1, 3), "0-0");
  EXPECT_EQ(v[4][61], '*');
  EXPECT_EQ(v[4].substr(114), "  5.00.");
  // Point 2: 6000 counts clamp "+" to 120 with no third character.
  EXPECT_EQ(v[5].substr(119), "0+");
}

TEST_F(PrfListingTest, Writers_Use_The_Main_Listing) {
  kv_test::Temp_Dir dir;
  load_case("listing_100");
  ASSERT_TRUE(kv::front().Units.open(kv::Unit_Listing, "x.out", fio::OpenMode::Replace).ok());
  kv::Write_Prf_Columns(1);
  kv::front().Units.close(kv::Unit_Listing);
  EXPECT_EQ(kv_test::split_lines(kv_test::read_text("x.out")), golden("listing_100"));
}

}  // namespace
