// The pages of a phase in a pattern driven headless: further parameters (with the special
// reflections they push along), integrated intensities, hkl shifts by shift model and Laue
// class, and size/strain by formulation, strain model and size model, with the term tables
// checked against the invariant forms cctbx's rotations give.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "editor/kedlo_ref_page_tools.h"
#include "editor/kedlo_refine.h"
#include "editor/tests/kedlo_ref_pages_support.h"
#include "murvlib/tests/test_support.h"
#include "refinement/state/kv_params.h"

// LeakSanitizer finds this hook by its unmangled name, so it needs C linkage and must stay outside
// the unnamed namespace. Each newline-ended entry drops the leak reports whose stack passes
// through that library; leaks with no such frame still fail the run.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace res = kit::res;
using kit::FieldState;

// Returns a reference into the live parameter table, so the same call seeds a slot before a page
// runs and reads back what the page stored. Slots count from 1.
float& pv(int32_t s) { return kv::params().Phase_Values(1, s, 1); }
// The refinement code beside the value in the same slot. Zero shows as an unticked box. Ticking a
// box with code 0 stores 1, while a code already there, such as 351, has to survive OK unchanged.
float& pc(int32_t s) { return kv::params().Phase_Codes(1, s, 1); }

// Blue sits in the highest of the three bytes and red in the lowest, so reading these constants as
// RRGGBB swaps the two.
constexpr int32_t Blue = 0xFF0000, Red = 0x0000FF;
// The form in which boxes() reports a message box: the title, a bar, then the text. Expected lists
// must match it to the letter.
const std::string Undefined = "Error Message | Some fields are undefined";

// Each test seeds the shared model through kv::, plays a script against one page with run(), then
// checks the message boxes and the model. The model outlives a run, so later runs within a test
// start from what earlier ones stored unless the test seeds it again.
class PhasePages : public kedlo_test::RefPageTest {
 protected:
  // The base set-up comes first because the fixture load fills the model that the loop then
  // clears. Slots above 120 keep what the fixture gave them, so a test that looks further up, such
  // as at slot 197, must write the slot itself.
  void SetUp() override {
    RefPageTest::SetUp();
    open_fixture("single_profile");  // phase 1 contributes to pattern 1
    for (int32_t s = 1; s <= 120; ++s) pv(s) = 0.0f, pc(s) = 0.0f;
  }
  // The openers take no arguments and are static, so their names can be handed straight to run()
  // or kept in a std::function.
  static void further() { kedlo::Dialog_RefPhaPatFurther(1, 1); }
  static void intensities() { kedlo::Dialog_RefPhaPatIntensities(1, 1); }
  static void shifts() { kedlo::Dialog_RefPhaPatShifts(1, 1); }
  static void micro() { kedlo::Dialog_RefPhaPatMicrostruct(1, 1); }
};

// Builds one script line per entry, with columns counted from 1: fill_row(1350, 1, {"TX", "0.5"})
// gives cell 1350 1,1 "TX" and cell 1350 2,1 "0.5". Columns past the end of the list are not
// touched, so {""} blanks just the first cell of a row.
std::string fill_row(int32_t grid, int32_t row, const std::vector<std::string>& cells) {
  std::string s;
  for (std::size_t c = 0; c < cells.size(); ++c)
    s += "cell " + std::to_string(grid) + " " + std::to_string(c + 1) + "," + std::to_string(row) + " \"" + cells[c] +
         "\"\n";
  return s;
}

// ---- further parameters -----------------------------------------------------------------------------

TEST_F(PhasePages, FurtherCountNamesAndCodes) {
  kv::ph(1).Furth = 0;
  std::string label;
  bool grid_on = false;
  // The first OK comes while row 2 is still empty, so it must raise the message and leave the page
  // open. The script then answers the box, fills row 2 and confirms again. Without the answer line
  // the box would still be waiting when the next step runs.
  run(172,
      "spin 1274 2\n" + fill_row(1350, 1, {"TX", "0.5"}) + "click 1350 3,1\nclick 1\nanswer 1\n" +
          fill_row(1350, 2, {"TY", "1.5"}) + "click 1\n",
      further, [&] {
        // The look is called again as the script proceeds. An empty label marks the first call,
        // and the "-" set below keeps these opening checks from running against the changed page.
        if (label.empty()) {
          EXPECT_EQ(res::get_dialog_title(), "Futher Parameters: Phase 1 Pattern 1");
          EXPECT_FALSE(on(1350));
          EXPECT_EQ(res::get_integer(1274), 0);
        }
        if (res::grid_row_count(1350) >= 2) label = res::get_grid_row_label(1350, 2), grid_on = on(1350);
        else label = "-";
      },
      true);
  EXPECT_EQ(boxes(), std::vector<std::string>{Undefined});
  EXPECT_EQ(label, "Parameter #2");
  EXPECT_TRUE(grid_on);
  EXPECT_EQ(kv::ph(1).Furth, 2);
  EXPECT_EQ(kv::ph(1).Furth_Name(1).trimmed(), "TX");
  EXPECT_EQ(kv::ph(1).Furth_Name(2).trimmed(), "TY");
  // Further parameter k lives in slot 97 + k, so row 1 is slot 98 and row 2 is slot 99. Row 1 was
  // ticked and gets code 1; row 2 was not and keeps 0.
  EXPECT_FLOAT_EQ(pv(98), 0.5f);
  EXPECT_FLOAT_EQ(pc(98), 1.0f);
  EXPECT_FLOAT_EQ(pv(99), 1.5f);
  EXPECT_FLOAT_EQ(pc(99), 0.0f);

  // Five lowered to three: the two beyond stay in the model; a kept code stays, a new tick is 1.
  kv::ph(1).Furth = 5;
  // The last slot has to agree with the count: 97 + 5 = 102.
  kv::params().Last_Slot(1) = 102;
  for (int32_t k = 1; k <= 5; ++k) kv::ph(1).Furth_Name(k) = "P" + std::to_string(k), pv(97 + k) = float(k);
  pc(98) = 351.0f, pc(99) = 0.0f;
  run(172, "spin 1274 3\nclick 1350 3,2\nclick 1\n", further);
  EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  EXPECT_EQ(kv::ph(1).Furth, 3);
  EXPECT_FLOAT_EQ(pc(98), 351.0f);
  EXPECT_FLOAT_EQ(pc(99), 1.0f);
  // Slot 101 is the fourth parameter, beyond the new count of three. Its value is still 4, so
  // lowering the count does not wipe what lies past it.
  EXPECT_FLOAT_EQ(pv(101), 4.0f);
  EXPECT_EQ(kv::ph(1).Furth_Name(5).trimmed(), "P5");

  // A hundred: rows "Parameter #1" to "Parameter #100", the last from slot 197.
  kv::ph(1).Furth = 100;
  // 97 + 100 = 197. If count and last slot disagreed, the row labels could be right while the
  // values came from a model in an impossible state.
  kv::params().Last_Slot(1) = 197;
  pv(197) = 7.0f;
  run(172, "click 2\n", further, [] {
    ASSERT_EQ(res::grid_row_count(1350), 100);
    EXPECT_EQ(res::get_grid_row_label(1350, 100), "Parameter #100");
    EXPECT_EQ(cell(1350, 2, 100), "7.0000");
  });
}

TEST_F(PhasePages, FurtherCountMovesSpecialReflections) {
  kv::ph(1).Furth = 0;
  // With no further parameters the last slot is 97, and the special reflections begin right after
  // it at slot 98.
  kv::params().Last_Slot(1) = 97;
  kv::php(1, 1).Nsp_Ref = 2;
  // Two reflections of three slots each fill slots 98 to 103. Distinct values, and a code on the
  // third slot alone, show whether values and codes travel together.
  for (int32_t i = 1; i <= 6; ++i) pv(97 + i) = 10.0f + i, pc(97 + i) = i == 3 ? 41.0f : 0.0f;
  run(172, "spin 1274 2\n" + fill_row(1350, 1, {"A", "1"}) + fill_row(1350, 2, {"B", "2"}) + "click 1\n", further);
  // Two new parameters push the block up by two: slot 98 goes to 100 and slot 103 to 105. The code
  // 41 from slot 100 therefore turns up in slot 102, and slots 98 and 99 are free for the new
  // values. Writing those values before the move would overwrite the first reflection.
  EXPECT_EQ(kv::params().Last_Slot(1), 99);
  for (int32_t i = 1; i <= 6; ++i) { EXPECT_FLOAT_EQ(pv(99 + i), 10.0f + i) << i; }
  EXPECT_FLOAT_EQ(pc(102), 41.0f);
  EXPECT_FLOAT_EQ(pv(98), 1.0f);
  EXPECT_FLOAT_EQ(pv(99), 2.0f);

  // Slots 98 to 799 hold special reflections: one further parameter fits, two do not.
  kv::ph(1).Furth = 0;
  kv::params().Last_Slot(1) = 97;
  // 234 reflections of three slots take 702 slots, 98 to 799. A shift of one ends exactly at slot
  // 800, which is still allowed; a shift of two would need slot 801.
  kv::php(1, 1).Nsp_Ref = 234;
  run(172, "spin 1274 2\nclick 1\nanswer 1\nclick 2\n", further);
  EXPECT_EQ(boxes(), std::vector<std::string>{
                         "Error Message | The further parameters and special reflections of the phase would pass slot "
                         "800"});
  EXPECT_EQ(kv::ph(1).Furth, 0);
  // The refusal has to come before anything moves: count and last slot must both be as they were,
  // or the parameters and reflections would overlap.
  EXPECT_EQ(kv::params().Last_Slot(1), 97);
  // The mover is called directly to test the limit from the accepted side, since the page run
  // above covers just the refused one.
  EXPECT_TRUE(kedlo::move_special_reflections(1, 1));
  EXPECT_EQ(kv::params().Last_Slot(1), 98);
}

// ---- integrated intensities ---------------------------------------------------------------------------

TEST_F(PhasePages, IntensitiesCellScalesAndExtinction) {
  // Entries 1 to 3 are the cell lengths and 4 to 6 the angles; the page shows the lengths with
  // five decimals and the angles with two.
  auto& cellp = kv::php(1, 1).Cell_Patt;
  for (int32_t i = 1; i <= 3; ++i) cellp(i) = 5.4321f, cellp(i + 3) = 90.0f;
  // Each slot holds its own number, so a displayed value tells which slot the cell was read from.
  for (int32_t s = 1; s <= 19; ++s) pv(s) = float(s);
  // The sixth pair of grid 1359 reads slot 12, not slot 6. Slots 6 to 11 get marked values and
  // codes here so that an OK writing the scales into consecutive slots would be caught.
  for (int32_t s = 6; s <= 11; ++s) pv(s) = 0.25f, pc(s) = 21.0f;
  pc(12) = 1.0f, pc(15) = 31.0f;
  std::vector<int32_t> colours;
  // Grid 1369 lays out value and tick box in pairs from slot 13: column 2 is the box of slot 13,
  // and column 5 is the value of slot 15.
  run(194, "click 1369 2,1\ncell 1267 1,1 \"5.5\"\nclick 1\n", intensities,
      [&] {
        if (colours.empty()) {
          EXPECT_EQ(res::get_dialog_title(), "Integrate Intensities: Phase 1  Pattern 1");
          EXPECT_EQ(cell(1267, 1), "5.43210");
          EXPECT_EQ(cell(1267, 4), "90.00");
          EXPECT_EQ(cell(1359, 11), "12.000");  // Sc6 from slot 12
          // Slot 12 has code 1, and a value with a nonzero code is drawn in blue.
          EXPECT_EQ(res::get_cell_colour(1359, 11, 1), Blue);
          EXPECT_EQ(cell(1369, 5), "15.000");
        }
        // The colour is sampled at every look, so the last entry shows the cell after the click,
        // while the page is still open to be asked.
        colours.push_back(res::get_cell_colour(1369, 1, 1));
      },
      true);
  EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  EXPECT_EQ(colours.back(), Blue);  // the clicked box coloured its value
  EXPECT_FLOAT_EQ(cellp(1), 5.5f);
  EXPECT_FLOAT_EQ(cellp(2), 5.4321f);  // unchanged values are not rounded
  EXPECT_FLOAT_EQ(pc(13), 1.0f);
  EXPECT_FLOAT_EQ(pc(15), 31.0f);
  EXPECT_FLOAT_EQ(pc(12), 1.0f);
  for (int32_t s = 6; s <= 11; ++s) { EXPECT_FLOAT_EQ(pc(s), 21.0f) << s; }
  for (int32_t s = 6; s <= 11; ++s) { EXPECT_FLOAT_EQ(pv(s), 0.25f) << s; }

  // An empty extinction cell: the cell and scales are stored, the page stays open.
  run(194, "cell 1369 3,1 \"\"\ncell 1267 2,1 \"6\"\ncell 1359 1,1 \"2\"\nclick 1\nanswer 1\nclick 2\n", intensities);
  EXPECT_EQ(boxes(), std::vector<std::string>{Undefined});
  EXPECT_FLOAT_EQ(cellp(2), 6.0f);
  EXPECT_FLOAT_EQ(pv(1), 2.0f);
}

// ---- hkl shifts ----------------------------------------------------------------------------------------

TEST_F(PhasePages, ShiftsOffUntilTheBoxIsTicked) {
  kv::ph(1).Sol = 0, kv::ph(1).ModS = -4;
  pv(38) = 0.5f;
  bool grid = true, tabs = true;
  // Both flags start true to mark the first look, which expects the controls to be off and then
  // stores their real state. Later looks skip the checks and keep updating the flags, so after the
  // run they tell whether the tick switched the controls on.
  run(199, "check 1386\nclick 2\n", shifts, [&] {
    if (grid && tabs) {
      EXPECT_EQ(res::get_dialog_title(), "HKL Shifts: Phase 1 Pattern 1");
      EXPECT_FALSE(on(1259));
      EXPECT_FALSE(on(1204));
      // With the box unticked the first sub-page is in front although ModS is -4, a value that
      // brings the second one forward once Sol is 1.
      EXPECT_EQ(res::current_tab(1204), 1);
    }
    grid = on(1259), tabs = on(1204);
  }, true);
  EXPECT_TRUE(grid);
  EXPECT_TRUE(tabs);
  // Ticking and unticking before OK must amount to no change: Sol, ModS and the seeded slot 38 all
  // stay.
  run(199, "check 1386\ncheck 1386\nclick 1\n", shifts);
  EXPECT_EQ(kv::ph(1).Sol, 0);
  EXPECT_EQ(kv::ph(1).ModS, -4);
  EXPECT_FLOAT_EQ(pv(38), 0.5f);
}

TEST_F(PhasePages, ShiftModelsByTheSubPageInFront) {
  // ModS carries both the kind of model and its detail: 1 is the cosine axis, -1 the sine axis, -2
  // to -10 a set of that many rules, and 101 and up, or -102, a Laue class. Zero is no model.
  struct Case {
    const char* name;
    int32_t mods;
    std::string script;
    // The sub-page expected in front when the page opens: 1 for the axis, 2 for the rules, 3 for
    // the Laue class. OK stores the sub-page in front at that moment, which is how bringing tab 1
    // forward turns -4 into -1.
    int32_t front;
    int32_t stored;
    // In the one-rule case just row 2 loses its first cell. Rows 3 and 4 are still filled, but
    // counting stops at the first incomplete row, so a single rule is left and at least two are
    // needed.
    std::vector<std::string> boxes;
  } cases[] = {
      {"cosine axis stays cosine", 1, "click 1\n", 1, 1, {}},
      {"sine axis", -1, "click 1\n", 1, -1, {}},
      {"a new axis model is the sine axis", -4, "tab 1204 1\n" + fill_row(1260, 1, {"0", "0", "1"}) + "click 1\n", 2,
       -1, {}},
      {"no model: the tab control is off and the model kept", 0, "click 1\n", 1, 0, {}},
      {"a fifth rule", -4, fill_row(1277, 5, {"1", "0", "0", "2", "1", "0.5"}) + "click 1\n", 2, -5, {}},
      {"one rule", -4, fill_row(1277, 2, {""}) + "click 1\nanswer 1\nclick 2\n", 2, -4,
       {"Error Message | Insufficient number of relations"}},
      {"monoclinic b", 102, "click 1\n", 3, 102, {}},
      {"monoclinic c", -102, "click 1\n", 3, -102, {}},
      {"an empty term closes the page", 103, "cell 1412 3,1 \"\"\nclick 1\nanswer 1\n", 3, 103,
       {"Error Message | Some Cells are undefined"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Everything is seeded anew for each case, because the run before it may have stored another
    // model, axis or slot value.
    kv::ph(1).Sol = 1, kv::ph(1).ModS = c.mods;
    for (int32_t i = 1; i <= 3; ++i) kv::ph(1).Shift_Axis(i) = 0.5f * i;
    // Index i of rule r holds r + i, so the grid cell in column 5 of row 4 must read 9; swapped
    // indices or a row off by one would show in most cells.
    for (int32_t r = 1; r <= 4; ++r)
      for (int32_t i = 1; i <= 5; ++i) kv::ph(1).Shift_Cond(i, r) = r + i;
    for (int32_t s = 38; s <= 84; ++s) pv(s) = float(s);
    run(199, c.script, shifts, [&] {
      // Fields of the main page are read first. Each sub-page is a dialog of its own, and after
      // select_dialog the lookups go to that one.
      EXPECT_TRUE(res::get_check(1386));
      EXPECT_EQ(res::current_tab(1204), c.front);
      EXPECT_EQ(on(1204), c.mods != 0);
      EXPECT_EQ(cell(1259, 1), "38.00000");
      if (c.front == 1 && c.mods != 0) {
        res::select_dialog(130);
        EXPECT_EQ(cell(1260, 3), "1.5000");
      }
      if (c.front == 2) {
        res::select_dialog(207);
        EXPECT_EQ(res::get_grid_row_label(1277, 10), "#10");
        EXPECT_EQ(cell(1277, 5, 4), "9");
        // The value of rule r comes from slot 63 + r: row 4 shows slot 67, and the fifth rule
        // added by the script lands in slot 68.
        EXPECT_EQ(cell(1277, 6, 4), "67.00000");
        // Row 5 lies past the four rules that ModS -4 announces, so it must be blank rather than
        // show leftover conditions.
        EXPECT_EQ(cell(1277, 1, 5), "");
      }
    });
    EXPECT_EQ(boxes(), c.boxes);
    EXPECT_EQ(kv::ph(1).Sol, 1);
    EXPECT_EQ(kv::ph(1).ModS, c.stored);
    if (c.stored == -5) {
      EXPECT_EQ(kv::ph(1).Shift_Cond(4, 5), 2);
      EXPECT_FLOAT_EQ(pv(68), 0.5f);
      EXPECT_FLOAT_EQ(pv(67), 67.0f);
    }
    if (c.stored == -1 && c.mods == -4) { EXPECT_FLOAT_EQ(kv::ph(1).Shift_Axis(3), 1.0f); }
  }
}

TEST_F(PhasePages, ShiftRulesTwoToTen) {
  // Two and ten are the ends of the accepted range. Rule r is given the value r, so the last one
  // must appear in slot 63 + n, slot 73 for ten rules.
  for (int32_t n = 2; n <= 10; ++n) {
    SCOPED_TRACE(n);
    kv::ph(1).Sol = 1, kv::ph(1).ModS = -2;
    std::string script = "cell 1277 1,1 \"\"\n";  // the model's rules replaced from the first
    for (int32_t r = 1; r <= n; ++r) script += fill_row(1277, r, {"1", "1", "0", "2", "0", std::to_string(r)});
    run(199, script + "click 1\n", shifts);
    EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
    EXPECT_EQ(kv::ph(1).ModS, -n);
    EXPECT_FLOAT_EQ(pv(63 + n), float(n));
  }
}

// The general formulation: columns, headings and slots of every Laue class, and a class change.
TEST_F(PhasePages, ShiftTermsByLaueClass) {
  // The three arrays run in parallel, and position o is option o + 1 of list 1284. A grid has two
  // columns per term: triclinic has 6 D2 and 15 D4 terms, hence 42 columns. The last two classes
  // have 1 + 2 terms but still 8 columns, as the grid does not go below four pairs.
  const int32_t codes[15] = {101, 102, -102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114};
  const int32_t columns[15] = {42, 26, 26, 18, 12, 12, 12, 12, 10, 10, 10, 10, 10, 8, 8};
  const int32_t d2[15] = {6, 4, 4, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1};
  for (int32_t o = 0; o < 15; ++o) {
    SCOPED_TRACE(codes[o]);
    kv::ph(1).Sol = 1, kv::ph(1).ModS = codes[o];
    for (int32_t s = 64; s <= 84; ++s) pv(s) = float(s);
    run(199, "click 1\n", shifts, [&] {
      res::select_dialog(261);
      EXPECT_EQ(res::get_option(1284), o + 1);
      ASSERT_EQ(res::grid_column_count(1412), columns[o]);
      EXPECT_EQ(res::get_grid_column_title(1412, 1), "D2_200");
      // Term k stands in column 2k - 1. For triclinic the last D2 term is in column 11 and shows
      // slot 69; for cubic it is in column 1 and shows slot 64.
      EXPECT_EQ(cell(1412, 2 * d2[o] - 1), std::to_string(63 + d2[o]) + ".00000");  // last D2 term
      EXPECT_EQ(res::get_grid_column_title(1412, 2 * d2[o] + 1), "D4_400");
      // D4 terms start at slot 70 whatever the number of D2 terms. A class with fewer D2 terms
      // leaves a gap before slot 70 instead of moving the D4 values down.
      EXPECT_EQ(cell(1412, 2 * d2[o] + 1), "70.00000");  // first D4 term
    });
    EXPECT_EQ(kv::ph(1).ModS, codes[o]);
  }
  // Triclinic: the tenth D4 term; cubic: a blank read-only fourth pair.
  kv::ph(1).ModS = 101;
  run(199, "click 2\n", shifts, [] {
    res::select_dialog(261);
    // Column 31 is pair 16, and 16 less the six D2 pairs is D4 term 10. Column 41 is pair 21, the
    // fifteenth D4 term, which ends the block at slot 84.
    EXPECT_EQ(res::get_grid_column_title(1412, 31), "D4_310");
    EXPECT_EQ(cell(1412, 41), "84.00000");
  });
  kv::ph(1).ModS = 114;
  run(199, "click 2\n", shifts, [] {
    res::select_dialog(261);
    EXPECT_EQ(res::get_grid_column_title(1412, 7), " ");
    EXPECT_EQ(res::get_column_state(1412, 7), FieldState::ReadOnly);
    EXPECT_EQ(res::get_column_state(1412, 8), FieldState::ReadOnly);
    EXPECT_EQ(res::get_column_state(1412, 5), FieldState::Enabled);
  });
  // mmm to 4/mmm relabels the grid without moving the values; OK stores the class shown.
  kv::ph(1).ModS = 103;
  int32_t cols = 0;
  std::string head;
  run(199, "select 1284 6\nclick 1\n", shifts, [&] {
    res::select_dialog(261);
    // Overwritten at each look, so after the run both hold the grid as it was last seen, with the
    // new class. With two D2 terms the first D4 heading moves from column 7 to column 5.
    cols = res::grid_column_count(1412), head = res::get_grid_column_title(1412, 5);
  }, true);
  EXPECT_EQ(cols, 12);
  EXPECT_EQ(head, "D4_400");
  EXPECT_EQ(kv::ph(1).ModS, 105);
}

// ---- size and strain -------------------------------------------------------------------------------------

TEST_F(PhasePages, MicrostructureFormulationsAndModels) {
  // One row is a combination of the three stored codes, followed by what the opened page must
  // show: the chosen options, the sub-pages in front and the ones that are enabled.
  struct Case {
    int32_t str, sm, szm;
    int32_t model_option, strain_option, strain_front;
    std::vector<bool> strain_pages;  // 169, 244, 269 enabled
    int32_t extra_columns;           // grid 1398, 0 when not looked at
    // Size model 0 gives option 1, 1 gives option 2, a negative number is a count of rules and
    // gives option 3, and 15 to 22 are spherical classes under option 4.
    int32_t size_option, size_front;
    // The fourth page goes by Str, not by the size model: it is on for -1, 2 and 3 and off for 0
    // and 1. It can therefore be enabled together with one of the first three.
    std::vector<bool> size_pages;  // 205, 265, 280, 286
  } cases[] = {
      {0, 0, 0, 1, 1, 1, {false, false, false}, 0, 1, 1, {false, false, false, false}},
      {0, 7, 1, 1, 2, 1, {true, false, false}, 0, 2, 1, {true, false, false, false}},
      {0, 9, -3, 1, 3, 2, {false, true, false}, 10, 3, 2, {false, true, false, false}},
      {1, 0, 17, 2, 3, 2, {false, true, false}, 24, 4, 3, {false, false, true, false}},
      {1, 14, 0, 2, 4, 3, {false, false, true}, 0, 1, 1, {false, false, false, false}},
      {-1, 5, 0, 4, 4, 3, {false, false, true}, 0, 1, 1, {false, false, false, true}},
      {2, 3, 0, 3, 1, 1, {false, false, false}, 0, 1, 1, {false, false, false, true}},
      {3, 2, 22, 5, 3, 2, {false, false, false}, 24, 4, 3, {false, false, true, true}},
      {-1, 1, -2, 4, 4, 3, {false, false, true}, 0, 3, 2, {false, true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.str) + " " + std::to_string(c.sm) + " " + std::to_string(c.szm));
    kv::ph(1).Str = c.str, kv::ph(1).Strain_Model = c.sm, kv::ph(1).Size_Model = c.szm;
    for (int32_t s = 18; s <= 59; ++s) pv(s) = float(s);
    run(198, "click 1\n", micro, [&] {
      EXPECT_EQ(res::get_dialog_title(), "Size / Strain Information: Phase 1 Pattern 1");
      EXPECT_EQ(res::get_option(1413), c.model_option);
      res::select_dialog(210);
      EXPECT_EQ(res::get_option(1310), c.strain_option);
      EXPECT_EQ(res::current_tab(1410), c.strain_front);
      for (int32_t k = 1; k <= 3; ++k) { EXPECT_EQ(res::tab_page_enabled(1410, k), c.strain_pages[k - 1]) << k; }
      // Grid 1385 and the quartic terms both use the slots from 18 on. When those slots hold
      // quartic terms, the grid shows zeros instead of passing them off as its own parameters.
      const bool str_slots = c.str == 0 || c.str == 3 || (c.str == 1 && c.sm == 0);
      EXPECT_EQ(cell(1385, 1), str_slots ? "18.00000" : "0.00000");
      if (c.extra_columns != 0) {
        if (c.str != 0) { EXPECT_EQ(res::tab_page_title(1410, 2), "General Parameters"); }
        res::select_dialog(244);
        EXPECT_EQ(res::grid_column_count(1398), c.extra_columns);
        // Two layouts of the same grid: five pairs "Str4" to "Str8", or twelve pairs "Str1" to
        // "Str12". Both begin at slot 21, so the headings differ while the first value is the
        // same.
        EXPECT_EQ(res::get_grid_column_title(1398, 1), c.extra_columns == 10 ? "Str4" : "Str1");
        EXPECT_EQ(res::get_grid_column_title(1398, c.extra_columns - 1), c.extra_columns == 10 ? "Str8" : "Str12");
        EXPECT_EQ(cell(1398, 1), "21.00000");
      }
      res::select_dialog(134);
      EXPECT_EQ(res::get_option(1255), c.size_option);
      EXPECT_EQ(res::current_tab(1290), c.size_front);
      for (int32_t k = 1; k <= 4; ++k) { EXPECT_EQ(res::tab_page_enabled(1290, k), c.size_pages[k - 1]) << k; }
      if (c.size_pages[3]) {
        res::select_dialog(286);
        EXPECT_EQ(cell(1394, 11), "56.00000");
      }
      if (c.size_option == 3) {
        res::select_dialog(265);
        // The value of size rule r comes from slot 50 + r, so row 2 shows slot 52.
        EXPECT_EQ(cell(1387, 6, 2), "52.00000");
      }
    });
    // Confirmed unchanged, the codes stay (a strain model the formulation does not list too).
    EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
    EXPECT_EQ(kv::ph(1).Str, c.str);
    EXPECT_EQ(kv::ph(1).Strain_Model, c.sm);
    EXPECT_EQ(kv::ph(1).Size_Model, c.szm);
  }
}

TEST_F(PhasePages, MicrostructureMessages) {
  // Each script spoils a single input, so the one expected message also shows that no other check
  // spoke first. The three that just pick a strain or size model expect a refusal although slots
  // 18 to 59 hold numbers: a newly chosen model has to be filled in by hand.
  struct Case {
    const char* message;
    int32_t str, sm, szm;
    std::string script;
  } cases[] = {
      {"Undefine Values parameters", 0, 0, 0, "tab 1208 1\ncell 1385 1,1 \"\"\n"},
      {"Lorentzian Strain mixing is undefined", 0, 7, 0, "cell 1414 1,1 \"x\"\n"},
      {"Axial vector is undefined", 0, 0, 0, "select 1310 2\ncell 1247 2,1 \"\"\n"},
      {"Additional Strain Parameters are undefined", 0, 0, 0, "select 1310 3\n"},
      {"Broadening model was not completly fill", 1, 14, 0, "select 1392 16\n"},
      {"Platelets vector is undefined", 0, 0, 0, "tab 1208 2\nselect 1255 2\n"},
      {"Incorrect number of rules", 0, 0, -3, "tab 1208 2\ncell 1387 1,2 \"\"\n"},
      {"Broadening Spherical Model are undefined", 0, 0, 15, "tab 1208 2\ncell 1391 5,1 \"\"\n"},
      {"Generalized Size Parameters undefined", 2, 0, 0, "tab 1208 2\ntab 1290 4\ncell 1394 1,1 \"\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    kv::ph(1).Str = c.str, kv::ph(1).Strain_Model = c.sm, kv::ph(1).Size_Model = c.szm;
    // The Lorentzian mixing cell is switched off for a profile function of 6, so 7 is needed for
    // its message to be reachable.
    kv::php(1, 1).Npr = 7;
    for (int32_t s = 18; s <= 59; ++s) pv(s) = float(s);
    run(198, c.script + "click 1\nanswer 1\nclick 2\n", micro);
    EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | " + std::string(c.message)});
    // A refused set of rules leaves the size model as it was.
    if (c.szm == -3) { EXPECT_EQ(kv::ph(1).Size_Model, -3); }
  }
}

TEST_F(PhasePages, MicrostructureStoresByStep) {
  // Str1-Str3 through the held copies: a kept code stays, a new tick is 1; slot 33 only with
  // a profile function of 7 or more.
  kv::ph(1).Str = 0, kv::ph(1).Strain_Model = 0, kv::ph(1).Size_Model = 0;
  kv::php(1, 1).Npr = 6;
  pc(18) = 181.0f, pv(33) = 3.3f;
  // Column 4 is the tick box of the second pair, slot 19. Slot 18 has its code already and is not
  // clicked, which separates keeping a code from making one.
  run(198, "click 1385 4,1\nclick 1\n", micro, [] {
    res::select_dialog(210);
    EXPECT_FALSE(on(1414));
  });
  EXPECT_FLOAT_EQ(pc(18), 181.0f);
  EXPECT_FLOAT_EQ(pc(19), 1.0f);
  EXPECT_FLOAT_EQ(pv(33), 3.3f);

  // Str 1 with a quartic class: grid 1385 shows zeros and is not stored.
  kv::ph(1).Str = 1, kv::ph(1).Strain_Model = 14;
  // The class has two terms, in slots 18 and 19. Slot 20 belongs to neither, but it would be the
  // third pair of grid 1385, so its 7 would become 0 if the zeros shown there were stored.
  pv(18) = 1.5f, pv(19) = 2.5f, pv(20) = 7.0f;
  run(198, "click 1\n", micro, [] {
    res::select_dialog(269);
    EXPECT_EQ(res::get_option(1392), 15);
    EXPECT_EQ(res::grid_column_count(1402), 8);
    EXPECT_EQ(res::get_grid_column_title(1402, 3), "S_220");
    // Two terms fill four of the eight columns; the pairs from column 5 on are spare.
    EXPECT_EQ(res::get_grid_column_title(1402, 5), " ");
    EXPECT_EQ(res::get_column_state(1402, 8), FieldState::ReadOnly);
    EXPECT_EQ(cell(1402, 3), "2.50000");
  });
  EXPECT_FLOAT_EQ(pv(20), 7.0f);
  EXPECT_EQ(kv::ph(1).Strain_Model, 14);

  // Rules: complete rows from the first give the size model; nine is the most.
  for (int32_t n : {3, 9}) {
    kv::ph(1).Str = 0, kv::ph(1).Size_Model = 0;
    std::string script = "tab 1208 2\nselect 1255 3\n";
    // Nine rules use slots 51 to 59. Rule r has the value r and a 2 in its fourth cell, so the
    // checks below catch a wrong slot as well as a wrong condition index.
    for (int32_t r = 1; r <= n; ++r) script += fill_row(1387, r, {"1", "0", "0", "2", "0", std::to_string(r)});
    run(198, script + "click 1\n", micro);
    EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
    EXPECT_EQ(kv::ph(1).Size_Model, -n);
    EXPECT_FLOAT_EQ(pv(50 + n), float(n));
    EXPECT_EQ(kv::ph(1).Size_Cond(4, n), 2);
  }

  // Size-Model 17 opens as "m3"; "m3m" stores 17 again. The additional strain parameters of
  // Str 0 are stored as model 9 in slots 21-25.
  kv::ph(1).Str = 0, kv::ph(1).Strain_Model = 0, kv::ph(1).Size_Model = 17;
  // Five parameters end at slot 25. The marker in slot 26 shows that OK writes five values and not
  // the twelve of the other layout.
  pv(26) = 26.0f;
  int32_t shown = 0;
  std::string five = "select 1310 3\n";
  for (int32_t k = 1; k <= 5; ++k) five += "cell 1398 " + std::to_string(2 * k - 1) + ",1 \"0." + std::to_string(k) +
      "\"\n";
  run(198, five + "tab 1208 2\nselect 1393 5\nclick 1\n", micro, [&] {
    res::select_dialog(280);
    // Just the first look is kept, since the script later selects option 5 and the list would then
    // no longer show how 17 was opened.
    if (shown == 0) shown = res::get_option(1393);
  }, true);
  EXPECT_EQ(shown, 4);
  EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  EXPECT_EQ(kv::ph(1).Size_Model, 17);
  EXPECT_EQ(kv::ph(1).Strain_Model, 9);
  EXPECT_FLOAT_EQ(pv(21), 0.1f);
  EXPECT_FLOAT_EQ(pv(25), 0.5f);
  EXPECT_FLOAT_EQ(pv(26), 26.0f);

  // Turning the formulation to the general strain lays the additional parameters out as
  // twelve pairs "Str1".."Str12"; OK stores them in slots 21-32 with Strain-Model 0.
  kv::ph(1).Str = 0, kv::ph(1).Strain_Model = 9, kv::ph(1).Size_Model = 0;
  // The formulation is changed first because the grid has ten columns until then, and parameter 12
  // goes into column 23.
  std::string twelve = "select 1413 2\n";
  for (int32_t k = 1; k <= 12; ++k) twelve += "cell 1398 " + std::to_string(2 * k - 1) + ",1 \"" + std::to_string(k) +
      "\"\n";
  std::string last_head;
  run(198, twelve + "click 1\n", micro, [&] {
    res::select_dialog(244);
    last_head = res::get_grid_column_title(1398, res::grid_column_count(1398) - 1);
  }, true);
  EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  EXPECT_EQ(last_head, "Str12");
  EXPECT_EQ(kv::ph(1).Str, 1);
  EXPECT_EQ(kv::ph(1).Strain_Model, 0);
  EXPECT_FLOAT_EQ(pv(32), 12.0f);
}

TEST_F(PhasePages, MicrostructureClassChanges) {
  // Quartic "m3m" -> "4/m" -> "-1".
  kv::ph(1).Str = 1, kv::ph(1).Strain_Model = 14, kv::ph(1).Size_Model = 15;
  // The histories are checked at both ends. The middle class is searched for instead of indexed,
  // so the test does not depend on how many looks each script step gives.
  std::vector<int32_t> strain_cols, size_cols;
  std::vector<std::string> strain_heads, size_heads;
  run(198, "select 1392 5\nselect 1392 1\ntab 1208 2\nselect 1393 9\nclick 2\n", micro, [&] {
    res::select_dialog(269);
    strain_cols.push_back(res::grid_column_count(1402));
    strain_heads.push_back(res::get_grid_column_title(1402, strain_cols.back() - 1));
    res::select_dialog(280);
    size_cols.push_back(res::grid_column_count(1391));
    size_heads.push_back(res::get_grid_column_title(1391, size_cols.back() - 1));
  }, true);
  // First look, then after each of the steps.
  EXPECT_EQ(strain_cols.front(), 8);
  EXPECT_EQ(strain_heads.front(), " ");
  EXPECT_EQ(strain_cols.back(), 30);
  EXPECT_EQ(strain_heads.back(), "S_031");
  EXPECT_NE(std::find(strain_heads.begin(), strain_heads.end(), "S_202"), strain_heads.end());  // 4/m, 8 columns
  EXPECT_EQ(size_cols.front(), 18);
  EXPECT_EQ(size_heads.front(), "Y40");
  EXPECT_EQ(size_cols.back(), 10);
  EXPECT_EQ(size_heads.back(), "Y43-");
}

// Every row of both term tables as the page lays it out: the class's option, the column
// count and the first and last headings; spare pairs blank and read-only.
TEST_F(PhasePages, MicrostructureTermTablesOnThePage) {
  struct StrainRow {
    int32_t code, option, columns;
    const char* last;  // heading of the last term
  } strain[] = {{1, 1, 30, "S_031"}, {2, 2, 18, "S_103"}, {-2, 3, 18, "S_130"}, {3, 4, 12, "S_022"},
                {4, 5, 8, "S_202"},  {5, 6, 8, "S_202"},  {6, 7, 8, "S_211"},   {7, 8, 8, "S_211"},
                {8, 9, 8, "S_112"},  {9, 10, 8, "S_112"}, {10, 11, 8, "S_112"}, {11, 12, 8, "S_112"},
                {12, 13, 8, "S_112"}, {13, 14, 8, "S_220"}, {14, 15, 8, "S_220"}};
  for (const StrainRow& r : strain) {
    SCOPED_TRACE(r.code);
    kv::ph(1).Str = 1, kv::ph(1).Strain_Model = r.code, kv::ph(1).Size_Model = 0;
    run(198, "click 1\n", micro, [&] {
      res::select_dialog(269);
      EXPECT_EQ(res::get_option(1392), r.option);
      ASSERT_EQ(res::grid_column_count(1402), r.columns);
      // The expected spare pairs follow from the real number of terms. A class with three terms
      // has one spare pair and one with two has two; from four terms on the loop below does not
      // run.
      const auto n = static_cast<int32_t>(kedlo::strain_terms_of(r.code).size());
      EXPECT_EQ(res::get_grid_column_title(1402, 1), "S_400");
      EXPECT_EQ(res::get_grid_column_title(1402, 2 * n - 1), r.last);
      for (int32_t k = n + 1; k <= 4; ++k) {
        EXPECT_EQ(res::get_grid_column_title(1402, 2 * k - 1), " ");
        EXPECT_EQ(res::get_column_state(1402, 2 * k), FieldState::ReadOnly);
      }
      EXPECT_EQ(res::get_column_state(1402, 2 * n - 1), FieldState::Enabled);
    });
    EXPECT_EQ(kv::ph(1).Strain_Model, r.code);
  }
  // Option 5 has no row: it shares code 17 with option 4, and a stored 17 opens as option 4.
  struct SizeRow {
    int32_t code, option, columns;
    const char* last;
  } size[] = {{22, 1, 12, "Y22-"}, {15, 2, 18, "Y40"}, {16, 3, 14, "Y66+"}, {17, 4, 10, "K81"},
              {18, 6, 12, "Y44+"}, {19, 7, 12, "Y66-"}, {20, 9, 10, "Y43-"}, {21, 10, 16, "Y64-"}};
  for (const SizeRow& r : size) {
    SCOPED_TRACE(r.code);
    kv::ph(1).Str = 0, kv::ph(1).Strain_Model = 0, kv::ph(1).Size_Model = r.code;
    run(198, "click 1\n", micro, [&] {
      res::select_dialog(280);
      EXPECT_EQ(res::get_option(1393), r.option);
      ASSERT_EQ(res::grid_column_count(1391), r.columns);
      // Code 17 has headings that start with K, the others with Y.
      EXPECT_EQ(res::get_grid_column_title(1391, 1), r.code == 17 ? "K00" : "Y00");
      EXPECT_EQ(res::get_grid_column_title(1391, r.columns - 1), r.last);
    });
    EXPECT_EQ(kv::ph(1).Size_Model, r.code);
  }
  // The blank entry of the size list names no class: OK refuses it and stores nothing.
  kv::ph(1).Size_Model = 22;
  run(198, "tab 1208 2\nselect 1393 12\nclick 1\nanswer 1\nclick 2\n", micro);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | Broadening Spherical Model are undefined"});
  EXPECT_EQ(kv::ph(1).Size_Model, 22);
}

// Help on every page opens its topic in the manual directory (here a box says it is missing).
TEST_F(PhasePages, HelpTopicsOfEveryPage) {
  struct Case {
    int32_t dialog;
    std::function<void()> page;
    // The instrument page has two help topics and chooses by the pattern's Uni, so dialog 131 is
    // listed once for each value.
    int32_t uni;
    const char* topic;
  } cases[] = {
      {127, [] { kedlo::Dialog_RefPatBackground(1); }, 0, "dialog_refpatbackground.htm"},
      {128, [] { kedlo::Dialog_RefPatBackgroundCoef(1); }, 0, "dialog_refpatbackground.htm"},
      {131, [] { kedlo::Dialog_RefPatInstrum(1); }, 0, "dialog_refpatinstrum.htm"},
      {131, [] { kedlo::Dialog_RefPatInstrum(1); }, 1, "dialog_refpatinstrum2.htm"},
      {132, [] { kedlo::Dialog_RefPatMicroAbs(1); }, 0, "dialog_refpatmicroabs.htm"},
      {172, further, 0, "dialog_refphapatfurther.htm"},
      {194, intensities, 0, "dialog_refphapatintensities.htm"},
      {199, shifts, 0, "dialog_refphapatshifts.htm"},
      {198, micro, 0, "dialog_refphapatmicrostruct.htm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topic);
    kv::pat(1).Nba = c.dialog == 128 ? 0 : 3;
    kv::pat(1).Uni = c.uni;
    run(c.dialog, "click 9\nanswer 1\nclick 2\n", c.page);  // the box: no manual installed here
    // The log must hold exactly one help request, with the manual directory put directly before
    // the topic. The directory setting therefore has to end in its own separator.
    EXPECT_EQ(res::log().of("help"), std::vector<std::string>{kedlo::editor().Manual_Dir + c.topic});
  }
}

// The term tables against the invariant forms of each class (a convention noted for the
// classes whose table keeps the higher class's set).
TEST_F(PhasePages, TermTablesAgainstInvariantForms) {
  std::ifstream in(murv_test::data_path("laue_invariants.txt"));
  ASSERT_TRUE(in) << "laue_invariants.txt";
  std::map<std::string, std::pair<int32_t, int32_t>> inv;
  // A data line is a class name, its number of quadratic forms and its number of quartic forms;
  // blank lines and lines starting with # are skipped.
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    std::string name;
    int32_t two = 0, four = 0;
    w >> name >> two >> four;
    inv[name] = {two, four};
  }
  // The count also guards the parsing, since a repeated name would overwrite its earlier entry and
  // leave fewer than fifteen.
  ASSERT_EQ(inv.size(), 15u);
  // List 1392's classes with their codes; "-3" of the strain list is the hexagonal -3.
  const std::pair<const char*, int32_t> strain[15] = {
      {"-1", 1},   {"1_2/m_1", 2}, {"1_1_2/m", -2}, {"mmm", 3},  {"4/m", 4},   {"4/mmm", 5},  {"-3R", 6}, {"-3mR", 7},
      {"-3H", 8},  {"-3m1", 9},    {"-31m", 10},    {"6/m", 11}, {"6/mmm", 12}, {"m3", 13},   {"m3m", 14}};
  // The classes whose table takes the set of the higher class of the family (4/mmm, -3mR,
  // 6/m): the set spans the forms of that class, fewer than these classes admit.
  const std::map<std::string, int32_t> higher = {{"4/m", 4}, {"-3R", 4}, {"-3H", 3}, {"-3m1", 3}, {"-31m", 3}};
  for (const auto& [name, code] : strain) {
    SCOPED_TRACE(name);
    const auto n = static_cast<int32_t>(kedlo::strain_terms_of(code).size());
    const auto [two, four] = inv.at(name);
    // Five classes are held to a fixed number of terms instead of the file's. For 4/m the file
    // gives 5 quartic forms and the table has 4, and the strict comparison fails if such an
    // exception is no longer needed.
    if (auto h = higher.find(name); h != higher.end()) {
      EXPECT_EQ(n, h->second);
      EXPECT_GT(four, n);
    } else {
      EXPECT_EQ(n, four);
    }
    // The shift formulation's D4 terms follow the same table, its D2 terms the quadratic forms.
    const kedlo::ShiftTerms t = kedlo::shift_terms_of(kedlo::shift_code_of_option(kedlo::strain_option_of_code(code)));
    // The strain code is turned into a list position and that into a shift code: -2 is option 3,
    // which is shift code -102. This works because both lists have the classes in the same order;
    // reordering one of them would compare different classes here.
    EXPECT_EQ(static_cast<int32_t>(t.d4.size()), n);
    EXPECT_EQ(static_cast<int32_t>(t.d2.size()), two);
  }
  // Exact numbers for the five exceptions, as the loop asks just that the file's count be larger
  // than the table's.
  EXPECT_EQ(inv.at("4/m").second, 5);
  EXPECT_EQ(inv.at("-3R").second, 5);
  EXPECT_EQ(inv.at("-3H").second, 5);
  EXPECT_EQ(inv.at("-3m1").second, 4);
  EXPECT_EQ(inv.at("-31m").second, 4);
}

}  // namespace
