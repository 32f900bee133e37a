// The search of the reflections under the cursor: the tolerances of each source, the tick band
// and the top of a generated mark, the limit of 28, and the decision to draw or erase the box.
#include <gtest/gtest.h>

#include "plot/graphics/pelv_mousebehavior.h"
#include "plot/state/pelv_calculations_state.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_hklgen_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "runtime/errors.h"
#include "runtime/state_registry.h"

namespace {

using namespace pelv;

class Search_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    fio::reset_states(fio::State_Scope::Program);
    Graphics_State& s = graphics_state;
    s.PlotXmin = 20, s.PlotXmax = 120, s.PlotYmin = -30, s.PlotYmax = 1000;
    s.DiffOffset = 0, s.PRFPhases = 1, s.ReflTickTop(1) = -10, s.ReflTickBottom(1) = -20;
  }
  void TearDown() override { fio::reset_states(fio::State_Scope::Program); }

  // A .prf slot with reflections at the given positions.
  static void prf(const std::vector<float>& positions) {
    profile_slots.nperfiles = 1;
    profile_slots.ProfilePRFactive = 1;
    Profile_Info& info = profile_slots.Profiles_Info(1);
    const int32_t n = int32_t(positions.size());
    info.nrefl = n;
    info.ref_pos.allocate({fio::Bounds{1, n}});
    info.ref_label.allocate({fio::Bounds{1, n}});
    for (int32_t r = 1; r <= n; ++r) info.ref_pos(r) = positions[std::size_t(r - 1)];
  }
  struct Result {
    bool changed = false, cleared = false;
    int32_t count = -1;
    Found_List found;
  };
  static Result prf_at(float x, float y) {
    Result r;
    Search_PRF_Refl(x, y, r.changed, r.cleared, r.count, r.found);
    return r;
  }
  static Result hkl_at(float x, float y) {
    Result r;
    Search_HKLGen_Refl(x, y, r.changed, r.cleared, r.count, r.found);
    return r;
  }
};

TEST_F(Search_Test, ToleranceBoundsAreExcludedAndTheCursorMustBeInTheBand) {
  prf({50});
  calc_lists.hklgen = {{50, 100}};
  hklgen.hklgen_nref = 1;
  struct Case {
    float x, y;
    int32_t prf, hkl;
  };
  const Case cases[] = {
      {48.5f, -15, 1, 0},  // 2 % of the window is 2, 1 % is 1
      {48.0f, -15, 0, 0},  // the bound itself is out
      {49.2f, -15, 1, 1},  {51.9f, -10, 1, 0}, {50, -9, 0, 1},  // above the tick band
      {50, -21, 0, 1},     {50, 99, 0, 1},      {50, 100, 0, 0},   // a mark only below its top
      {10, -15, 0, 0},     // outside the window
  };
  for (const Case& c : cases) {
    EXPECT_EQ(prf_at(c.x, c.y).count, c.prf) << c.x << " " << c.y;
    EXPECT_EQ(hkl_at(c.x, c.y).count, c.hkl) << c.x << " " << c.y;
  }
}

TEST_F(Search_Test, ThirtyCandidatesListTheFirstTwentyEight) {
  std::vector<float> pos;
  for (int32_t i = 0; i < 30; ++i) pos.push_back(50 + 0.01f * float(i));
  prf(pos);
  const Result r = prf_at(50, -15);
  EXPECT_EQ(r.count, 28);
  EXPECT_EQ(r.found(1), 1);
  EXPECT_EQ(r.found(28), 28);
  EXPECT_EQ(hklgen.prf_last_count, 28);
}

TEST_F(Search_Test, TheBoxIsDrawnOnAChangeOnlyAndErasedWhenNothingIsFound) {
  prf({50, 50.5f, 51, 60});
  Result r = prf_at(50.5f, -15);  // 50, 50.5 and 51
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(r.count, 3);
  r = prf_at(50.6f, -15);  // the same three: nothing to draw
  EXPECT_FALSE(r.changed);
  EXPECT_FALSE(r.cleared);
  r = prf_at(48.6f, -15);  // only the first two, the beginning of the shown list, is a change
  EXPECT_EQ(r.count, 2);
  EXPECT_TRUE(r.changed);
  r = prf_at(60, -15);  // another group
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(r.found(1), 4);
  r = prf_at(60, 5);  // out of the tick band: the box goes
  EXPECT_TRUE(r.cleared);
  EXPECT_FALSE(hklgen.prf_labels_shown);
  EXPECT_EQ(hklgen.prf_shown(1), 0);
  r = prf_at(60, 5);  // nothing shown, nothing to erase
  EXPECT_FALSE(r.cleared);
  EXPECT_FALSE(r.changed);
}

TEST_F(Search_Test, ABrokenPrfSlotStopsTheProgram) {
  prf({50});
  for (const auto& [slot, text] : {std::pair{0, "Fault: /pelv_win_root/ ProfilePRFactive=0"},
                                   std::pair{2, "Fault: /pelv_win_root/ ProfilePRFactive>nperfiles"}}) {
    profile_slots.ProfilePRFactive = slot;
    try {
      prf_at(50, -15);
      ADD_FAILURE() << slot;
    } catch (const fio::ProgramStop& e) {
      EXPECT_STREQ(e.what(), text);
    }
  }
}

}  // namespace
