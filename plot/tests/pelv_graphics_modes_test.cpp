// The graphic modes: toolbars, status bar, cursor, mouse messages and every menu and toolbar
// item state each setter leaves, checked on the kit's own state of the main window.
#include <functional>
#include <map>

#include "kit/front_res/front_windows.h"
#include "pelv_window_test_support.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_peak_fit_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_xspace_state.h"

namespace {

using namespace pelv;
namespace res = kit::res;

// Expected states, a character per mode: none, single, multi, contour, 3-D, surface, then
// calculation 0 to 4. E enabled, D greyed, - as before, P enabled only with a .prf profile.
const std::map<int32_t, std::string> expected_states = {
    {40014, "EEEDDDDDDDD"}, {40016, "EEEDDDDDDDD"}, {40015, "EEEDDDDDDDD"}, {40157, "EEEDDDDDDDD"},
    {40006, "EEEDDDDDDDD"}, {40009, "DEEEEEEEEEE"}, {40044, "DEEEEEEEEEE"}, {40122, "DEEEEEEEEEE"},
    {40021, "DEEDDDEEEEE"}, {40020, "DEEDDDDDDDD"}, {40023, "DEEDDDDDDDD"}, {40025, "DEEDDDDDDDD"},
    {40034, "DEEDDDDDDDD"}, {40037, "DEEDDDDDDDD"}, {40102, "DEEDDDDDDDD"}, {40110, "DEEDDDDDDDD"},
    {40115, "DEEDDDDDDDD"}, {40124, "DEEDDDDDDDD"}, {40149, "DEEDDDDDDDD"}, {40151, "DEEDDDDDDDD"},
    {40154, "DEEDDDDDDDD"}, {40162, "DEEDDDDDDDD"}, {40163, "DEEDDDDDDDD"}, {40035, "DEEDDDDDDDD"},
    {40105, "DEEDDDDDDDD"}, {40026, "DDEDDDDDDDD"}, {40100, "DDEDDDDDDDD"}, {40101, "DDEDDDDDDDD"},
    {40123, "DDEDDDDDDDD"}, {40141, "DDEDDDDDDDD"}, {40158, "DDEDDDDDDDD"}, {40027, "DDDEEEDDDDD"},
    {40028, "DDEEDEDDDDD"}, {40031, "DDEDEEDDDDD"}, {40125, "DDEEEDDDDDD"}, {40022, "DDEEEEDDDDD"},
    {40113, "DDDDDDDDDDD"}, {40024, "DEDDDD-----"}, {40091, "DEDDDDE----"}, {40120, "DEDDDDE----"},
    {40095, "E-DDDDEDDDD"}, {40096, "E-----EDDDD"}, {40138, "E-----EDDDD"}, {40099, "D-DDDDDEDDD"},
    {40150, "D-DDDDDEDDD"}, {40194, "D-----DEDDD"}, {40146, "D-----DEDDD"}, {40097, "D-----DDEDD"},
    {40092, "D-----DDEDD"}, {40147, "D-----DDEDD"}, {40093, "D-----DDEDD"}, {40094, "D-----DDEDD"},
    {40008, "D-----DDEDD"}, {40180, "D-----DDPDD"}, {40139, "D-----DDDED"}, {40159, "D-----DDDED"},
    {40148, "D-----DDDED"}, {40144, "D-----DDDED"}, {40145, "D-----DDDED"}, {40002, "D-----DDDED"},
    {40042, "D----------"}, {40043, "D----------"}, {40017, "D----------"}, {40089, "D----------"},
    {40081, "D----------"}, {40087, "D----------"}, {40088, "D----------"},
};

// A case belongs to the column of expected_states with the same position, so the list of cases and
// the characters of each state string must keep the same order and length. A new mode needs one
// entry here and one more character in each string.
struct Mode_Case {
  const char* name;
  std::function<void()> set;
  std::string word;
  int32_t row1, row4;  // toolbars expected at positions 1 and 4; -1 unchanged
  // Expected for both MouseMove and MouseButDown; MouseButUp is expected off in each mode and so
  // has no field.
  bool mouse;
  const char* checks;  // check marks of 40024, 40091, 40120: 1 on, 0 off, - unchanged
};

// The list is built at the first call and lives until the program ends, so the reference a test
// holds to one entry stays valid.
const std::vector<Mode_Case>& mode_cases() {
  static const std::vector<Mode_Case> cases = {
      {"none", Set_Mode_None, "none", 30101, 0, false, "000"},
      {"single", Set_Mode_Single, "single", 30102, 30104, true, "---"},
      {"multi", Set_Mode_Multi, "multi", 30103, 30104, true, "---"},
      {"contour", Set_Mode_Graph2DContour, "graph2dcontour", 30103, 0, true, "---"},
      {"3-D", Set_Mode_Graph3D, "graph3d", 30103, 0, true, "---"},
      {"surface", Set_Mode_Graph3DSurf, "graph3dsurf", 30103, 0, true, "---"},
      {"calc 0", [] { Set_Mode_Calculation(0); }, "calculation", -1, -1, true, "000"},
      {"calc 1", [] { Set_Mode_Calculation(1); }, "calculation", -1, -1, true, "100"},
      {"calc 2", [] { Set_Mode_Calculation(2); }, "calculation", -1, -1, true, "010"},
      {"calc 3", [] { Set_Mode_Calculation(3); }, "calculation", -1, -1, true, "001"},
      {"calc 4", [] { Set_Mode_Calculation(4); }, "calculation", -1, -1, true, "000"},
  };
  return cases;
}

// Adds to the main window fixture a common starting state, from which a setter's own writes can be
// told from states it merely left alone.
class Graphic_Modes_Test : public pelv_test::Root_Window_Test {
 protected:
  // Shows every toolbar once, so that the buttons without a menu entry exist, then gives
  // every item and check mark the same state.
  static void set_all(bool on) {
    // Multi mode already has 30104 at position 4, so this call does not disturb the toolbars noted
    // before set_all runs.
    res::put_toolbar(0, 4, 30104);
    for (const auto& [item, states] : expected_states) res::command_enable(0, item, on);
    for (int32_t sub : {40024, 40091, 40120}) res::command_check(0, sub, on);
  }
};

// Each setter, from items all enabled and then all greyed, leaves exactly the states of its
// column: the "-" entries keep the state they had.
TEST_F(Graphic_Modes_Test, EachSetterLeavesTheStatesOfItsMode) {
  // The flag matters to a single entry, 40180 in the column of calculation 2; the second round
  // also shows that a loaded profile changes no other item.
  for (bool prf : {false, true}) {
    for (std::size_t col = 0; col < mode_cases().size(); ++col) {
      const Mode_Case& mc = mode_cases()[col];
      // One starting state could not tell "left alone" from "set to that same value". An item
      // marked "-" must come out enabled in one pass and greyed in the other.
      for (bool before : {true, false}) {
        SCOPED_TRACE(std::string(mc.name) + (before ? " from enabled" : " from greyed") + (prf ? " with prf" : ""));
        // Gives each pass the same mode and toolbars to start from. In the multi case the tested
        // setter then runs from multi to multi, and it must still write its whole column.
        Set_Mode_Multi();
        const int32_t row1_before = res::toolbar_at(0, 1), row4_before = res::toolbar_at(0, 4);
        set_all(before);
        // Any value but 0 will do, so that the 0 expected below has to come from the setter.
        graphics_state.MoveMode = 3;
        // Must be set in each pass and just before the setter, because Set_Mode_None clears the
        // flag and would otherwise change the passes after it.
        profile_slots.ProfilePRFloaded = prf;
        mc.set();
        EXPECT_EQ(Graphic_Mode(), mc.word);
        EXPECT_EQ(graphics_state.MoveMode, 0);
        EXPECT_EQ(res::status_bar_contents(5), mc.word);
        EXPECT_EQ(res::cursor_shape(0), res::CursorShape::Arrow);
        // Calculation modes carry -1 and are compared with the toolbars noted after
        // Set_Mode_Multi, that is 30103 and 30104.
        EXPECT_EQ(res::toolbar_at(0, 1), mc.row1 < 0 ? row1_before : mc.row1);
        EXPECT_EQ(res::toolbar_at(0, 4), mc.row4 < 0 ? row4_before : mc.row4);
        auto& queue = kit::qt::Backend::instance().queue();
        EXPECT_EQ(queue.enabled(kit::MsgKind::MouseMove), mc.mouse);
        EXPECT_EQ(queue.enabled(kit::MsgKind::MouseButDown), mc.mouse);
        EXPECT_FALSE(queue.enabled(kit::MsgKind::MouseButUp));
        for (const auto& [item, states] : expected_states) {
          const char c = states[col];
          // For 40180, "D-----DDPDD", column 1 is "-" and gives the starting state, while column 8
          // is P and gives true only in the round with prf.
          const bool want = c == '-' ? before : c == 'E' || (c == 'P' && prf);
          EXPECT_EQ(res::command_is_enabled(0, item), want) << "item " << item;
        }
        const int32_t subs[] = {40024, 40091, 40120};
        // The marks exclude each other: with "100", calculation 1 must set 40024 and also clear
        // 40091 and 40120 when all three began checked.
        for (int i = 0; i < 3; ++i) {
          const char c = mc.checks[i];
          EXPECT_EQ(res::command_is_checked(0, subs[i]), c == '-' ? before : c == '1') << "check " << subs[i];
        }
      }
    }
  }
}

// Emptying the fit list must not depend on a change of mode, whereas loading toolbars must.
TEST_F(Graphic_Modes_Test, SingleAgainKeepsTheToolbarsButEmptiesTheFitList) {
  Set_Mode_Single();
  play("");
  fit_state.n_fit_peaks = 2;
  fit_state.fit_peaks(1).pos = 12.5f;
  fit_state.fit_cycles = 7;
  Set_Mode_Single();
  EXPECT_TRUE(kit::res::log().of("toolbar").empty());
  // The whole state is compared, so a field that Set_Mode_Single failed to reset would show up
  // even if this test never wrote it.
  EXPECT_EQ(fit_state, Fit_State{});
  // Multi to multi reloads nothing either; a change of mode does.
  Set_Mode_Multi();
  play("");
  Set_Mode_Multi();
  EXPECT_TRUE(kit::res::log().of("toolbar").empty());
  Set_Mode_Single();
  // Both positions are loaded again although multi already had 30104 at position 4: the change of
  // mode decides, not a comparison of toolbars. An entry reads window, position, toolbar.
  EXPECT_EQ(kit::res::log().of("toolbar"), (std::vector<std::string>{"0 1 30102", "0 4 30104"}));
}

TEST_F(Graphic_Modes_Test, ClearPeakListsZeroesEveryFieldAndSetsThirtyCycles) {
  // The test does not raise n_fit_peaks, so clearing has to reach peak 100 whatever the count
  // says.
  fit_state.fit_peaks(100).label = "P100";
  fit_state.fit_peaks(100).ref = {1, 1, 1, 1, 1, 1};
  fit_state.bck_line(2).selected = true;
  fit_state.glb_ref = {1, 0, 1, 0, 1, 0};
  fit_state.fit_cycles = 3;
  Clear_Peak_Lists();
  // The one field that gets a working value instead of zero; starting from 3 shows that it is
  // written.
  EXPECT_EQ(fit_state.fit_cycles, 30);
  EXPECT_EQ(fit_state.fit_peaks(100), Fit_Peak{});
  EXPECT_FALSE(fit_state.bck_line(2).selected);
  EXPECT_EQ(fit_state.glb_ref, (std::array<int32_t, 6>{}));
}

TEST_F(Graphic_Modes_Test, CalculationKeepsItsSubModeAndNoneForgetsTheProfiles) {
  Set_Mode_Calculation(7);  // acts as 4: no tool item enabled, no check mark
  // The number is stored as given, not cut to 4, although the item states are those of calculation
  // 4.
  EXPECT_EQ(graphics_state.CalcMode, 7);
  for (int32_t item : {40095, 40096, 40138, 40099, 40097, 40139, 40154}) EXPECT_FALSE(res::command_is_enabled(0, item));
  Set_Mode_Calculation(2);
  Set_Mode_Multi();
  // Leaving for multi keeps the number, so a CalcMode other than 0 does not prove that a
  // calculation is running; Graphic_Mode() has to be asked as well.
  EXPECT_EQ(graphics_state.CalcMode, 2);

  profile_slots.nperfiles = 3;
  profile_slots.ProfilePRFactive = 2;
  profile_slots.ProfilePRFloaded = true;
  xspace.PresentXspace = "2theta";
  // The text has 16 characters and the padding 14, which makes the fixed width of 30 that the
  // blank title below keeps too.
  xspace.XAxisTitle = "2Theta (degrees)" + std::string(14, ' ');
  xspace.MixedXspace = true;
  Set_Mode_None();
  EXPECT_EQ(graphics_state.CalcMode, 0);
  EXPECT_EQ(profile_slots.nperfiles, 0);
  EXPECT_EQ(profile_slots.ProfilePRFactive, 0);
  EXPECT_FALSE(profile_slots.ProfilePRFloaded);
  EXPECT_EQ(xspace.PresentXspace, "----");
  EXPECT_EQ(xspace.XAxisTitle, std::string(30, ' '));
  EXPECT_FALSE(xspace.MixedXspace);
  for (int32_t item : {40095, 40096, 40138}) EXPECT_TRUE(res::command_is_enabled(0, item));
}

// Without the main window the setters keep the state and touch no window.
TEST(Graphic_Modes_Headless, SettersWithoutTheWindowOnlySetTheState) {
  // This test has no fixture to prepare the state, which is shared by the whole program, so it
  // resets before and after itself to stay independent of its neighbours.
  fio::reset_states(fio::State_Scope::Program);
  Set_Mode_Multi();
  Set_Mode_Calculation(3);
  EXPECT_EQ(Graphic_Mode(), "calculation");
  EXPECT_EQ(graphics_state.CalcMode, 3);
  Set_Mode_None();
  EXPECT_EQ(Graphic_Mode(), "none");
  fio::reset_states(fio::State_Scope::Program);
}

}  // namespace
