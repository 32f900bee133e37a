// The pattern pages of the Refinement Information dialog driven headless: background points
// with the .bgr import, background coefficients by kind, instrumental parameters by scattering
// variable and micro-absorption, asserting what each shows and what its OK stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor/tests/kedlo_ref_pages_support.h"
#include "editor/kedlo_ref_page_tools.h"
#include "editor/kedlo_refine.h"
#include "refinement/state/kv_params.h"

// The sanitizer runtime calls this function by name, and needs C linkage to find it. A leak is
// ignored when its stack contains one of these desktop libraries; leaks made by the pages or the
// tests remain visible.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace fs = std::filesystem;
namespace res = kit::res;
using kit::FieldState;

// Both helpers return references into the model for pattern 1, so tests can set a parameter or its
// refinement code as well as read it. Value and code share a slot number: here background heights
// and coefficients start at slot 14, and micro-absorption at slot 10.
float& gv(int32_t slot) { return kv::params().Global_Values(slot, 1); }
float& gc(int32_t slot) { return kv::params().Global_Codes(slot, 1); }

// Red sits in the low byte and blue in the high one. The cells use black for a fixed value (code
// 0), blue for one refined on its own (code 1) and red for a number shared with other parameters,
// such as 21.
constexpr int32_t Blue = 0xFF0000, Red = 0x0000FF, Black = 0x000000;

// Each test starts from a freshly opened job, but cases inside one test share the model and must
// reset what they change.
class PatternPages : public kedlo_test::RefPageTest {
 protected:
  void SetUp() override {
    RefPageTest::SetUp();
    open_fixture("single_profile");  // one pattern, background points with codes 0, 21, 0
  }

  // The file is written under a name relative to the working directory; the absolute path returned
  // is what a script can type into the file dialog.
  std::string bgr(const std::string& name, const std::string& text) {
    kedlo_test::write(name, text);
    return (fs::current_path() / name).string();
  }
};

// ---- background points --------------------------------------------------------------------------

TEST_F(PatternPages, PointsOpenInTheModeOfTheirSign) {
  struct Case {
    int32_t nba;
    const char* title;
    int32_t radio;
    FieldState boxes;
    bool buttons;
  } cases[] = {
      {3, "Linear interpolation between a set of Background Points: Pattern 1", 1198, FieldState::Enabled, true},
      {-6, "Interpolation by Cubic splines between a set of Background Points: Pattern 1", 1199, FieldState::ReadOnly,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nba);
    // The sign of the number carries the mode and its size the count: 3 means three points joined
    // by lines, -6 six points for splines.
    kedlo::set_signed_nba(1, c.nba);
    // The job has only three points, so points 4 to 6 are made up for the spline case. Point i
    // keeps its height in slot 13 + i, which puts point 6 at position 60 with height 96 in slot
    // 19.
    for (int32_t i = 4; i <= 6; ++i) kv::pat(1).Bkg_Position(i) = 10.0f * i, gv(13 + i) = 90.0f + i;
    run(127, "click 2\n", [] { kedlo::Dialog_RefPatBackground(1); }, [&] {
      EXPECT_EQ(res::get_dialog_title(), c.title);
      EXPECT_EQ(res::get_radio(1198), c.radio);
      EXPECT_EQ(res::get_integer(1200), std::abs(c.nba));
      ASSERT_EQ(res::grid_row_count(1201), std::abs(c.nba));
      EXPECT_EQ(res::get_grid_row_label(1201, 2), "  2");
      EXPECT_EQ(cell(1201, 1, 2), "60.000");
      EXPECT_EQ(cell(1201, 2, 1), "120.500");
      EXPECT_EQ(res::get_column_state(1201, 3), c.boxes);
      EXPECT_EQ(on(1342), c.buttons);
      EXPECT_EQ(on(1343), c.buttons);
      // Linear heights show their codes (21 is shared in this job); spline heights are never
      // refined.
      EXPECT_EQ(res::get_cell_check(1201, 3, 2), c.nba > 0);
      EXPECT_EQ(res::get_cell_colour(1201, 2, 2), c.nba > 0 ? Red : kit::no_colour);
      EXPECT_EQ(res::get_cell_colour(1201, 2, 1), c.nba > 0 ? Black : kit::no_colour);
    });
  }
}

TEST_F(PatternPages, PointsOkKeepsSharedCodesAndCountsTheMinimum) {
  // Untouched: the shared code 21 stays (it was 1 on the points page alone); a new tick is 1.
  gc(15) = 21.0f;
  // Rows 1 and 3 are ticked and go from code 0 to 1. Row 2 is left alone and must keep its 21,
  // since writing 1 there would cut its tie to the other parameters sharing that number.
  run(127, "click 1201 3,1\nclick 1201 3,3\nclick 1\n", [] { kedlo::Dialog_RefPatBackground(1); });
  EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  EXPECT_EQ(kedlo::signed_nba_of(1), 3);
  EXPECT_FLOAT_EQ(gc(14), 1.0f);
  EXPECT_FLOAT_EQ(gc(15), 21.0f);
  EXPECT_FLOAT_EQ(gc(16), 1.0f);
  EXPECT_FLOAT_EQ(gv(14), 120.5f);

  // Three points cannot be splines; one point cannot be a line. Each refusal keeps the page.
  run(127,
      "click 1199\nanswer 1\nspin 1200 1\nclick 1\nanswer 1\nspin 1200 3\nclick 2\n",
      [] { kedlo::Dialog_RefPatBackground(1); });
  // The spline button is refused at once with three points, whereas a count of 1 is refused only
  // at OK. The count then goes back to 3 and the page is cancelled, so the model must still hold
  // 3.
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message | You need 6 points as minimum",
                                               "Error Message | You need 2 points as minimum"}));
  EXPECT_EQ(kedlo::signed_nba_of(1), 3);

  // Six spline points are enough; an empty new row is refused until it is filled; spline
  // heights keep their codes.
  run(127,
      "spin 1200 6\ncell 1201 1,4 \"70\"\ncell 1201 2,4 \"80\"\ncell 1201 1,5 \"80\"\ncell 1201 2,5 \"70\"\n"
      "click 1199\nclick 1\nanswer 1\ncell 1201 1,6 \"90\"\ncell 1201 2,6 \"60\"\nclick 1\n",
      [] { kedlo::Dialog_RefPatBackground(1); });
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message | Some fields are undefined"}));
  // Rows 4 and 5 are filled before the switch to splines, which needs only the count of 6. OK then
  // stops at the empty row 6 and succeeds once it holds 90 and 60.
  EXPECT_EQ(kedlo::signed_nba_of(1), -6);
  EXPECT_FLOAT_EQ(kv::pat(1).Bkg_Position(6), 90.0f);
  EXPECT_FLOAT_EQ(gv(19), 60.0f);
  EXPECT_FLOAT_EQ(gc(15), 21.0f);
}

// "Refine All" and "Fix All" tick and untick every height; OK stores what they show.
TEST_F(PatternPages, PointsRefineAndFixAll) {
  std::vector<bool> ticks;
  // The look runs at every wait and overwrites ticks each time, so what remains is the state seen
  // last, after "Refine All" and before the page closes.
  run(127, "click 1342\nclick 1\n", [] { kedlo::Dialog_RefPatBackground(1); },
      [&] { ticks = {res::get_cell_check(1201, 3, 1), res::get_cell_check(1201, 3, 3)}; }, true);
  EXPECT_EQ(ticks, (std::vector<bool>{true, true}));
  EXPECT_FLOAT_EQ(gc(14), 1.0f);
  // Ticking a height that already has a shared code keeps that code; only the heights at 0 become
  // 1.
  EXPECT_FLOAT_EQ(gc(15), 21.0f);
  EXPECT_FLOAT_EQ(gc(16), 1.0f);
  // Fixing clears every code, the shared 21 included.
  run(127, "click 1343\nclick 1\n", [] { kedlo::Dialog_RefPatBackground(1); });
  for (int32_t s = 14; s <= 16; ++s) { EXPECT_FLOAT_EQ(gc(s), 0.0f) << s; }
}

// A line counts as a point when it holds two or three numbers, and others are skipped. A third
// number on any line selects splines. No points at all, from an empty or missing file, leaves the
// page at count 0 in spline mode and the model as it was.
TEST_F(PatternPages, ImportReadsBackgroundFilesAsOneTable) {
  std::string many;
  // One line more than the IBACP points the model can hold, to bring up the refusal.
  for (int32_t i = 1; i <= kv::IBACP + 1; ++i) many += std::to_string(i) + " 100\n";
  struct Case {
    const char* name;
    std::string text;  // "" with missing: no file
    bool missing;
    int32_t count;
    int32_t radio;
    std::vector<std::string> boxes;
  } cases[] = {
      {"two numbers a line", "10.0 100\n  20.0 200.5\n", false, 2, 1198, {}},
      {"a third number chooses splines", "10 100\n20 200 1\n30 150\n", false, 3, 1199, {}},
      {"comments and other counts skipped", "! header\n\n  !x y\n10 100\n1 2 3 4\n7\n20 200\n", false, 2, 1198, {}},
      {"an empty file", "", false, 0, 1199, {}},
      {"a missing file", "", true, 0, 1199, {}},
      {"more points than the model holds", many, false, 3, 1198, {"Error Message |  Too many background points "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An import writes heights, codes and positions to the model even if the page is cancelled, so
    // the values checked below are set again for each case.
    kedlo::set_signed_nba(1, 3);
    gv(14) = 120.5f;
    gc(15) = 21.0f;
    const std::string path = c.missing ? (fs::current_path() / "none.bgr").string() : bgr("b.bgr", c.text);
    int32_t count = -1, radio = 0, rows = -1;
    FieldState col3 = FieldState::Disabled;
    // The first answer gives the path to the file dialog. Only the case that expects an error box
    // needs a second answer to close it.
    run(127, "click 1506\nanswer 1 \"" + path + "\"\n" + (c.boxes.empty() ? "" : "answer 1\n") + "click 2\n",
        [] { kedlo::Dialog_RefPatBackground(1); },
        [&] {
          count = res::get_integer(1200), radio = res::get_radio(1198), rows = res::grid_row_count(1201);
          col3 = res::get_column_state(1201, 3);
        },
        true);
    // The page before Cancel shows what the import left.
    EXPECT_EQ(boxes(), c.boxes);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(rows, c.count);
    EXPECT_EQ(radio, c.radio);
    EXPECT_EQ(col3, c.radio == 1199 ? FieldState::ReadOnly : FieldState::Enabled);
    // Cancel does not undo an import, and the kind changes only at OK.
    EXPECT_EQ(kedlo::signed_nba_of(1), 3);
    if (c.count >= 2 && c.boxes.empty()) {
      EXPECT_FLOAT_EQ(kv::pat(1).Bkg_Position(2), 20.0f);
      // The only case whose name begins with "t" has 200.5 as its second height; the others have
      // 200.
      EXPECT_FLOAT_EQ(gv(15), 200.0f + (c.radio == 1198 && c.name[0] == 't' ? 0.5f : 0.0f));
      // The third number of a line becomes the code of its height, so "20 200 1" gives code 1.
      // Lines with two numbers give 0.
      EXPECT_FLOAT_EQ(gc(15), c.radio == 1199 ? 1.0f : 0.0f);
    } else {
      EXPECT_FLOAT_EQ(gv(14), 120.5f);  // nothing imported
      EXPECT_FLOAT_EQ(gc(15), 21.0f);
    }
  }
  // The list the import gives is the one OK stores, in the mode it chose.
  const std::string path = bgr("s.bgr", "1 10\n2 20\n3 30\n4 40\n5 50\n6 60 1\n");
  // The 1 on the last line alone turns all six points into splines. Six is also the least number
  // OK accepts for them, and the stored kind becomes -6.
  run(127, "click 1506\nanswer 1 \"" + path + "\"\nclick 1\n", [] { kedlo::Dialog_RefPatBackground(1); });
  EXPECT_EQ(kedlo::signed_nba_of(1), -6);
  EXPECT_FLOAT_EQ(gv(19), 60.0f);
  // Reading the file directly shows that a third number is kept as it stands, here 11, and that
  // the line without one gets code 0.
  const kedlo::BgrImport b = kedlo::read_bgr_file(bgr("t.bgr", "1 10\n2 20 11\n"));
  EXPECT_TRUE(b.spline);
  EXPECT_EQ(b.code, (std::vector<float>{0.0f, 11.0f}));
}

// ---- background coefficients ------------------------------------------------------------------------

TEST_F(PatternPages, CoefficientLayoutsByKind) {
  // The same two grids 1106 and 1197 start at different elements by kind: 26 and 32 when the
  // polynomial grid 1042 is also in use, 14 and 20 when it is not.
  struct Case {
    int32_t nba;
    const char* title;
    bool poly, debye;
    std::string poly_group, debye_group;
    std::vector<int32_t> first;  // element shown first in 1042, 1106, 1197 (0 none)
  } cases[] = {
      {0, "6 Coefficients Polynomial Background: Pattern 1", true, false, "Background Polynomial", " ", {14, 0, 0}},
      {1, "Background read from file and transformed by 4 coefficients expression: Pattern 1", true, false, " ",
       "Debye Polynomial", {14, 0, 0}},
      {-1, "Debye-like (12 Coeff.) + Polynomial Function: Pattern 1", true, true, "Background Polynomial",
       "Debye Polynomial", {14, 26, 32}},
      {-3, "12 Coefficients Polynomial Background: Pattern 1", false, true, " ", "Background Polynomial", {0, 14, 20}},
      {-4, "12 Coefficients Fourier-Cosine series background: Pattern 1", false, true, " ", "Background Polynomial",
       {0, 14, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nba);
    kedlo::set_signed_nba(1, c.nba);
    // Each element holds its own number, so the text of a first cell tells which element the grid
    // begins with: "26.000" means element 26. Element 20 alone is refined, to test its colour
    // where it comes first.
    for (int32_t e = 14; e <= 37; ++e) gv(e) = static_cast<float>(e), gc(e) = e == 20 ? 1.0f : 0.0f;
    run(128, "click 1\n", [] { kedlo::Dialog_RefPatBackgroundCoef(1); }, [&] {
      EXPECT_EQ(res::get_dialog_title(), c.title);
      EXPECT_EQ(on(1042), c.poly);
      EXPECT_EQ(on(1106), c.debye);
      EXPECT_EQ(on(1197), c.debye);
      EXPECT_EQ(res::get_text(1203), c.poly_group);
      EXPECT_EQ(res::get_text(1202), c.debye_group);
      EXPECT_EQ(res::get_grid_row_label(1106, 1), "Coefficents");
      const int32_t grids[3] = {1042, 1106, 1197};
      for (int32_t g = 0; g < 3; ++g)
        if (c.first[g] != 0) { EXPECT_EQ(cell(grids[g], 1), std::to_string(c.first[g]) + ".000") << grids[g]; }
      // Four coefficients fill eight columns, each a value followed by its box. The columns from 9
      // on have nothing to show and take no input.
      if (c.nba == 1) {
        EXPECT_EQ(res::get_column_state(1042, 8), FieldState::Enabled);
        EXPECT_EQ(res::get_column_state(1042, 9), FieldState::ReadOnly);
        EXPECT_EQ(cell(1042, 9), "");
      }
      if (c.nba == -3) { EXPECT_EQ(res::get_cell_colour(1197, 1, 1), Blue); }  // element 20
    });
    EXPECT_TRUE(boxes().empty());
  }
  // Kind 1 stores elements 14-17 alone; "Fix All" shows the model again, unticked.
  kedlo::set_signed_nba(1, 1);
  // Element 18 lies just past the four coefficients of kind 1, so a change to its 5 would mean
  // that OK stored too many.
  gv(18) = 5.0f, gc(14) = 0.0f;
  // The 9 and the tick on the first coefficient are undone by "Fix All", which brings back 14 and
  // code 0. Column 8 is ticked after it and is the box of the fourth coefficient, so OK stores
  // code 1 in slot 17.
  run(128, "cell 1042 1,1 \"9\"\nclick 1042 2,1\nclick 1343\nclick 1042 8,1\nclick 1\n",
      [] { kedlo::Dialog_RefPatBackgroundCoef(1); });
  EXPECT_FLOAT_EQ(gv(14), 14.0f);
  EXPECT_FLOAT_EQ(gc(14), 0.0f);
  EXPECT_FLOAT_EQ(gc(17), 1.0f);
  EXPECT_FLOAT_EQ(gv(18), 5.0f);
}

// ---- instrument --------------------------------------------------------------------------------------

TEST_F(PatternPages, InstrumentLayoutsByScatteringVariable) {
  // The scattering variable Uni, and for Uni 1 also Npr, decide the headings, the number of
  // decimals and whether the lower grid appears.
  struct Case {
    int32_t uni, npr;
    const char* group;
    std::vector<std::string> heads;
    const char* zero;  // slot 1 = 0.0123456 as shown
    bool lower;
  } cases[] = {
      {0, 5, "2_Theta", {"Zero", "Displacement", "Transparency", "Wavelength"}, "0.012346", false},
      {1, 9, "T.O.F. (TOF vs D_Spacing -> quadratic)", {"Zero", "Dtt1", "Dtt2", "2Theta(\u00BA)"}, "0.0123", false},
      {1, 10, "T.O.F. (epithermal and thermal parts joined at a crossover)",
       {"Zero-epithermal", "Dtt1-epithermal", "Dtt2 (not used)", "2Theta(\u00BA)"}, "0.0123", true},
      {2, 0, "Energy", {"Zero", "Energy Pos.1", "Energy Pos.2", "2Theta(\u00BA)"}, "0.0123", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.uni) + " " + std::to_string(c.npr));
    kv::pat(1).Uni = c.uni, kv::pat(1).Npr = c.npr, kv::pat(1).Two_Theta_Bank = 150.0f;
    // Codes are cleared for each case because "Refine All" in the one before has set them. Slot 4
    // feeds the first cell of the lower grid, which only the case with Npr 10 shows.
    gv(1) = 0.0123456f, gc(1) = 0.0f, gc(9) = 0.0f, gv(4) = 1.5f, gc(4) = 0.0f;
    run(131, "click 1342\nclick 1\n", [] { kedlo::Dialog_RefPatInstrum(1); }, [&] {
      EXPECT_EQ(res::get_dialog_title(), "Instrumental Parameters Refinement: Pattern 1");
      EXPECT_EQ(res::get_text(1345), c.group);
      // Titles stand over the value columns 1, 3, 5 and 7; the columns between them hold the
      // boxes.
      for (int32_t k = 0; k < 4; ++k) { EXPECT_EQ(res::get_grid_column_title(1415, 2 * k + 1), c.heads[k]); }
      // The value 0.0123456 is shown with six decimals for 2_Theta, as 0.012346, and with four for
      // the other variables, as 0.0123.
      EXPECT_EQ(cell(1415, 1), c.zero);
      EXPECT_EQ(res::get_visible(1050), c.lower);
      // The fourth term is a wavelength, which can be refined, only for Uni 0. For the others it
      // is the detector angle, taken from Two_Theta_Bank, and its box is locked.
      EXPECT_EQ(res::get_cell_state(1415, 8, 1), c.uni == 0 ? FieldState::Enabled : FieldState::ReadOnly);
      if (c.uni != 0) { EXPECT_EQ(cell(1415, 7), "150.0000"); }
      if (c.lower) { EXPECT_EQ(cell(1416, 1), "1.500000"); }
    });
    EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
    // Refine All ticks the shown terms; the detector angle is never refined.
    EXPECT_FLOAT_EQ(gc(1), 1.0f);
    EXPECT_FLOAT_EQ(gc(9), c.uni == 0 ? 1.0f : 0.0f);
    // Slot 4 must stay at 0 while the lower grid is hidden: "Refine All" reaches only terms the
    // user can see.
    EXPECT_FLOAT_EQ(gc(4), c.lower ? 1.0f : 0.0f);
    EXPECT_FLOAT_EQ(kv::pat(1).Two_Theta_Bank, 150.0f);
  }
  // Another scattering variable: an empty page that stores nothing.
  kv::pat(1).Uni = 3;
  // The last case above left code 1 in this slot, so it is cleared before the page for an unknown
  // variable is opened.
  gc(1) = 0.0f;
  run(131, "click 1\n", [] { kedlo::Dialog_RefPatInstrum(1); }, [] { EXPECT_FALSE(on(1415)); });
  EXPECT_FLOAT_EQ(gc(1), 0.0f);
}

// ---- micro-absorption ---------------------------------------------------------------------------------

TEST_F(PatternPages, MicroAbsorptionSwitchesItsPartOfMore) {
  // Micro-absorption is on for MORE 1 and 3. The box adds or takes away 1 and leaves the other
  // part, 2, in place: unticking turns 3 into 2, ticking turns 2 into 3. Ticking it with the
  // values left empty is refused at OK and stores nothing.
  struct Case {
    int32_t more;
    std::string script;
    int32_t stored;
    std::vector<std::string> boxes;
  } cases[] = {
      {1, "check 1344\nclick 1\n", 0, {}},
      {3, "check 1344\nclick 1\n", 2, {}},
      {1, "click 1\n", 1, {}},
      {2, "check 1344\ncell 1103 1,1 \"0.5\"\ncell 1103 3,1 \"0.25\"\ncell 1103 5,1 \"1\"\nclick 1\n", 3, {}},
      {0, "check 1344\nclick 1\nanswer 1\nclick 2\n", 0, {"Error Message | Some fields are undefined"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.more);
    kv::pat(1).MORE = c.more;
    // The value is set even where micro-absorption is off, to show that the page then leaves the
    // cell blank and does not display what the model holds.
    gv(10) = 0.75f;
    run(132, c.script, [] { kedlo::Dialog_RefPatMicroAbs(1); }, [&] {
      EXPECT_EQ(res::get_dialog_title(), "Micro-absorption parameters: Pattern 1");
      EXPECT_EQ(res::get_check(1344), c.more == 1 || c.more == 3);
      EXPECT_EQ(on(1103), c.more == 1 || c.more == 3);
      EXPECT_EQ(cell(1103, 1), c.more == 1 || c.more == 3 ? "0.75000" : "");
    });
    EXPECT_EQ(boxes(), c.boxes);
    EXPECT_EQ(kv::pat(1).MORE, c.stored);
    // The 0.5 typed on the page has replaced the 0.75 set before it opened.
    if (c.stored == 3) { EXPECT_FLOAT_EQ(gv(10), 0.5f); }
  }
  // The page fills in its own format; a click rewrites the value in the click format.
  kv::pat(1).MORE = 1;
  gv(11) = 12.3456f;
  std::vector<std::string> shown;
  // The click lands on the box in column 4, beside the value in column 3. The first look sees the
  // value as filled, the last one as rewritten after the click.
  run(132, "click 1103 4,1\nclick 2\n", [] { kedlo::Dialog_RefPatMicroAbs(1); },
      [&] { shown.push_back(cell(1103, 3)); }, true);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), "12.34560");
  EXPECT_EQ(shown.back(), "12.346");
}

// ---- every page of every round-trip file confirmed unchanged ---------------------------------------

// Each pattern page the dialog would open, then each page of a phase in a pattern it
// contributes to, confirmed with OK: Save writes the file as read.
TEST_F(PatternPages, RoundTripFilesConfirmedThroughEveryPage) {
  expect_round_trips([&](const std::string&) {
    // The limits match the seven pattern tabs and eight phase tabs of the dialog; later patterns
    // and phases have no page to open.
    const int32_t npatt = std::min(kv::dims().npatt, 7), nph = std::min(kv::runc().Nph, 8);
    // With Cry other than 0 no pattern page is opened, as the dialog disables the pattern buttons
    // for Cry 1.
    for (int32_t p = 1; p <= npatt && kv::runc().Cry == 0; ++p) {
      SCOPED_TRACE("pattern " + std::to_string(p));
      const int32_t nba = kedlo::signed_nba_of(p);
      // Kinds of 2 and more or -6 and less have points, for example 3 or -6. Kinds -2 and -5 have
      // no background page, and the rest, such as 0 or -3, have coefficients.
      if (nba >= 2 || nba <= -6) run(127, "click 1\n", [p] { kedlo::Dialog_RefPatBackground(p); });
      else if (nba != -2 && nba != -5) run(128, "click 1\n", [p] { kedlo::Dialog_RefPatBackgroundCoef(p); });
      run(131, "click 1\n", [p] { kedlo::Dialog_RefPatInstrum(p); });
      const kv::Pattern_Controls& c = kv::pat(p);
      // These are the conditions under which the dialog enables its micro-absorption button.
      if ((c.Job == 0 || c.Job == 2) && c.Ilo == 0) run(132, "click 1\n", [p] { kedlo::Dialog_RefPatMicroAbs(p); });
    }
    for (int32_t f = 1; f <= nph; ++f)
      for (int32_t p = 1; p <= npatt; ++p) {
        if (kv::php(f, p).Contrib == 0) continue;
        SCOPED_TRACE("phase " + std::to_string(f) + " pattern " + std::to_string(p));
        // An Irf of 4 or -4 has the page of intensities in place of the profile one, and its
        // micro-structure button is disabled, so that page is opened only for the other values.
        if (std::abs(kv::php(f, p).Irf) == 4) {
          run(194, "click 1\n", [f, p] { kedlo::Dialog_RefPhaPatIntensities(f, p); });
        } else {
          run(198, "click 1\n", [f, p] { kedlo::Dialog_RefPhaPatMicrostruct(f, p); });
        }
        run(199, "click 1\n", [f, p] { kedlo::Dialog_RefPhaPatShifts(f, p); });
        run(172, "click 1\n", [f, p] { kedlo::Dialog_RefPhaPatFurther(f, p); });
      }
    EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  });
}

}  // namespace
