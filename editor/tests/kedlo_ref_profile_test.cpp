// "Profile Parameters" under scripts: the width, shape and asymmetry layouts by scattering
// variable and profile function, the preferred-orientation page without and with axes, the
// five steps of OK with what each leaves stored, values rewritten by a click or "Refine All"
// in the page's own format, and the round-trip files confirmed unchanged.
#include "editor/tests/kedlo_ref_support.h"
#include "refinement/state/kv_params.h"

// LeakSanitizer looks this hook up by its plain C name, so it stands outside the unnamed namespace
// with C linkage. Each "leak:" pattern drops reports whose allocation stack passes through a
// matching module; leaks with none of these libraries in their stack still fail the run.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace res = kit::res;
using kit::FieldState;

// D is the page's own dialog; the others are controls on its tab sheets: Width, Shape and Second
// on dialog 143, Asym, Thermal and SlDl on 266, and Axes on 287. A control is found only while its
// sheet's dialog is selected.
constexpr int32_t D = 200, Width = 1381, Shape = 1380, Second = 1222, Asym = 1382, Thermal = 1384, SlDl = 1383;
constexpr int32_t Axes = 1069;

// The helpers that look into a tab sheet select its dialog and then put D back, so checks can
// follow one another in any order. Code that reads a sheet through res directly must select it
// again after calling one of them.
class KedloRefProfile : public kedlo_test::PageTest {
 protected:
  void run(int32_t f, int32_t p, const std::string& script, const std::function<void()>& look = {}) {
    run_page(D, script, [f, p] { kedlo::Dialog_RefPhaPatProfile(f, p); }, look);
  }
  // A reference into the live parameters, so tests both seed a slot before the page opens and
  // check it after OK.
  static float& value(int32_t f, int32_t slot, int32_t p = 1) { return kv::params().Phase_Values(f, slot, p); }
  static float& code(int32_t f, int32_t slot, int32_t p = 1) { return kv::params().Phase_Codes(f, slot, p); }
  // Grid columns come in pairs, a value then its refine box, and the title sits on the value
  // column. n counts columns, not titles: 8 reads columns 1, 3, 5 and 7 and gives four titles.
  static std::vector<std::string> titles(int32_t page, int32_t grid, int32_t n) {
    res::select_dialog(page);
    std::vector<std::string> v;
    for (int32_t c = 1; c <= n; c += 2) v.push_back(res::get_grid_column_title(grid, c));
    res::select_dialog(D);
    return v;
  }
  // Looks at row 1 only and gives the column numbers in ascending order, value and box columns
  // alike.
  static std::vector<int32_t> read_only(int32_t page, int32_t grid) {
    res::select_dialog(page);
    std::vector<int32_t> v;
    for (int32_t c = 1; c <= res::grid_column_count(grid); ++c)
      if (res::get_cell_state(grid, c, 1) == FieldState::ReadOnly) v.push_back(c);
    res::select_dialog(D);
    return v;
  }
  static FieldState state(int32_t page, int32_t field) {
    res::select_dialog(page);
    const FieldState s = res::get_state(field);
    res::select_dialog(D);
    return s;
  }
};

// Phase 1 of rt_profile_models (a 2-theta pattern), laid out for other variables and functions.
TEST_F(KedloRefProfile, LayoutsByVariableAndFunction) {
  // width_columns is twice the number of width titles: ten titles need 20 columns. A shape title
  // of " " marks an unused pair, and both of its columns must then be in shape_read_only: blanks
  // in the third and fourth places give 5, 6, 7, 8.
  struct Case {
    int32_t uni, npr;
    int32_t width_columns;
    std::vector<std::string> width, shape;
    std::vector<int32_t> shape_read_only;
    std::vector<std::string> asym;
    bool thermal, sl_dl, second;
  };
  const std::vector<Case> cases = {
      {0, 7, 8, {"U", "V", "W", "IG"}, {"X", "Y", "SZ", " "}, {7, 8}, {"Asym1", "Asym2", "Asym3", "Asym4"}, false,
       true, true},
      {1, 10, 20, {"Sig_2", "Sig_1", "Sig_0", "Z1", "Gam_2", "Gam_1", "Gam_0", "Gam_2", "LStr", "LSiz"},
       {"Extinc", "Abs1", "Abs2", " "}, {7, 8}, {"Alph0", "Beta0", "Alph1", "Beta1"}, true, false, false},
      {2, 13, 20, {"Sig_2", "Sig_1", "Sig_0", "Z1", "Gam_2", "Gam_1", "Gam_0", "Gam_2", "LStr", "LSiz"},
       {"Extinc", "Abs1", "Abs2", " "}, {7, 8}, {"Alph0", "Beta0", "Alph1", "kappa"}, false, false, false},
      {0, 11, 18, {"Ul", "Vl", "Wl", "IG", "U_r", "V_r", "W_r", "Shp1", "Shp2"}, {"Eta_0l", "X_l", "Eta_0r", "X_r "},
       {},
       {"Asym1", "Asym2", "Asym3", "Asym4"}, false, false, true},
      {0, 2, 8, {"U", "V", "W", "IG"}, {" ", " ", " ", " "}, {1, 2, 3, 4, 5, 6, 7, 8},
       {"Asym1", "Asym2", "Asym3", "Asym4"},
       false, false, true},
      {0, 5, 8, {"U", "V", "W", "IG"}, {"Eta_0", "X", " ", " "}, {5, 6, 7, 8}, {"Asym1", "Asym2", "Asym3", "Asym4"},
       false,
       false, true},
      {0, 4, 8, {"U", "V", "W", "IG"}, {"Eta_0", "X", "Y", "Shp1"}, {}, {"Asym1", "Asym2", "Asym3", "Asym4"}, false,
       false,
       true},
      {0, 6, 8, {"U", "V", "W", "IG"}, {"m_0", "X", "Y", " "}, {7, 8}, {"Asym1", "Asym2", "Asym3", "Asym4"}, false,
       false,
       true},
      {0, 9, 8, {"U", "V", "W", "IG"}, {"Shp1", "Shp2", " ", " "}, {5, 6, 7, 8}, {"Asym1", "Asym2", "Asym3", "Asym4"},
       false,
       false, true},
      {0, 12, 8, {"U", "V", "W", "IG"}, {"Eta_0", "X", " ", " "}, {5, 6, 7, 8}, {"Asym1", "Asym2", "Asym3", "Asym4"},
       false,
       true, true},
      // Time of flight with Abs1 and Abs2; the S_L and D_L slots are the shape grid's then.
      {1, 12, 20, {"Sig_2", "Sig_1", "Sig_0", "Z1", "Gam_2", "Gam_1", "Gam_0", "Gam_2", "LStr", "LSiz"},
       {"Extinc", "Abs1", "Abs2", " "}, {7, 8}, {"Alph0", "Beta0", "Alph1", "Beta1"}, false, false, false},
  };
  // The job is opened once for all cases. Each case overwrites only Uni and Npr and leaves by
  // button 2, which stores nothing, so no case sees edits of the one before.
  open_fixture("profile_models");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.uni) + "/" + std::to_string(c.npr));
    kv::pat(1).Uni = c.uni;
    kv::php(1, 1).Npr = c.npr;
    run(1, 1, "click 2\n", [&] {
      EXPECT_EQ(res::get_dialog_title(), "Profile Parameters: Phase 1 Pattern 1");
      res::select_dialog(143);
      EXPECT_EQ(res::grid_column_count(Width), c.width_columns);
      res::select_dialog(D);
      EXPECT_EQ(titles(143, Width, c.width_columns), c.width);
      EXPECT_EQ(titles(143, Shape, 8), c.shape);
      EXPECT_EQ(read_only(143, Shape), c.shape_read_only);
      EXPECT_EQ(titles(266, Asym, 8), c.asym);
      // Sheet 2 changes its title with Uni alone: 0 gives the asymmetry wording, 1 and 2 the decay
      // one.
      EXPECT_EQ(res::tab_page_title(1441, 2), c.uni ? "Exponential Decay Parameters" : "Asymmetry Parameters");
      // Compared with Disabled rather than Enabled, so a grid that is merely read-only still
      // counts as present.
      EXPECT_EQ(state(266, Thermal) != FieldState::Disabled, c.thermal);
      if (c.thermal) {
        EXPECT_EQ(titles(266, Thermal, 8), (std::vector<std::string>{"Alph0T", "Beta0T", "Alph1T", "Beta1T"}));
      }
      EXPECT_EQ(state(266, SlDl) != FieldState::Disabled, c.sl_dl);
      EXPECT_EQ(state(143, 1104) != FieldState::Disabled, c.uni == 0);
      EXPECT_EQ(state(143, Second) != FieldState::Disabled, c.second);
    });
  }
}

TEST_F(KedloRefProfile, OneDirectionWithoutAxes) {
  open_fixture("profile_models");
  run(1, 1, "tab 1441 3\ncell 1069 1,1 \"0.5\"\nclick 1\n", [] {
    res::select_dialog(287);
    EXPECT_EQ(res::get_integer(1511), 1);
    res::select_dialog(D);
    EXPECT_EQ(state(287, 1511), FieldState::Disabled);
    EXPECT_EQ(state(287, 1512), FieldState::Disabled);
    // The two calls of state() left D selected, so the sheet has to be selected again before its
    // cells are read.
    res::select_dialog(287);
    EXPECT_EQ(res::get_cell_text(Axes, 3, 1), "1.000000");
    EXPECT_EQ(res::get_cell_state(Axes, 4, 1), FieldState::ReadOnly);
    EXPECT_EQ(res::get_cell_state(Axes, 1, 2), FieldState::ReadOnly);
  });
  // The first index is the component and the second the axis: column 1 of row 1 took the typed
  // 0.5, while column 3 was not touched and comes back as the 1 it showed.
  EXPECT_FLOAT_EQ(kv::php(1, 1).Pref_Dir(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(kv::php(1, 1).Pref_Dir(3, 1), 1.0f);
}

// Phase 1 of rt_phases_integrated in pattern 1 has two axes (MD-r and Fraction coded 41, 51);
// the pattern is made a March-Dollase-Wright one.
TEST_F(KedloRefProfile, TwoAxesWithIntegrationSteps) {
  open_fixture("phases_integrated");
  kv::pat(1).Nor = 3;
  kv::php(1, 1).N_Int_steps = 15;
  ASSERT_EQ(kv::php(1, 1).naxes, 2);
  // The look happens at the first wait, before the script's edits, so it sees 15 steps; the 25 set
  // by the spin shows only in what OK stores.
  run(1, 1, "tab 1441 3\nspin 1512 25\nclick 1\n", [] {
    res::select_dialog(287);
    EXPECT_EQ(res::get_integer(1511), 2);
    EXPECT_EQ(res::get_integer(1512), 15);
    EXPECT_EQ(res::get_cell_text(Axes, 6, 1), "0.600000");
    EXPECT_EQ(res::get_cell_text(Axes, 6, 2), "0.400000");
    EXPECT_EQ(res::get_cell_state(Axes, 7, 1), FieldState::Enabled);
    // The box of the last axis's fraction is closed. With two axes that is row 2; with three, row
    // 2 opens and row 3 is closed instead.
    EXPECT_EQ(res::get_cell_state(Axes, 7, 2), FieldState::ReadOnly);
    EXPECT_EQ(res::get_cell_state(Axes, 1, 3), FieldState::ReadOnly);
    EXPECT_TRUE(res::get_cell_check(Axes, 5, 1));
  });
  EXPECT_EQ(kv::php(1, 1).naxes, 2);
  EXPECT_EQ(kv::php(1, 1).N_Int_steps, 25);
  // A box left ticked keeps its own code number: 41 is not replaced by the plain 1 that a newly
  // ticked box gets.
  EXPECT_EQ(code(1, 85), 41.0f);
  EXPECT_FLOAT_EQ(value(1, 88), 0.4f);
  // A third axis: its row opens, the second's fraction box with it.
  std::vector<FieldState> states;
  // run() looks only at the first wait, which is too early here, so the test sets its own probe
  // and reads the cells after the spin's change. The probe holds references to locals and must be
  // cleared before they go out of scope.
  kedlo::dialog_probe() = [&](int32_t d, const kit::Message* m) {
    if (d != D || !m || m->kind != kit::MsgKind::FieldChanged) return;
    res::select_dialog(287);
    states = {res::get_cell_state(Axes, 7, 2), res::get_cell_state(Axes, 1, 3), res::get_cell_state(Axes, 7, 3)};
  };
  res::play_script("tab 1441 3\nspin 1511 3\nclick 2\n");
  kedlo::Dialog_RefPhaPatProfile(1, 1);
  kedlo::dialog_probe() = nullptr;
  EXPECT_EQ(states, (std::vector<FieldState>{FieldState::Enabled, FieldState::Enabled, FieldState::ReadOnly}));
}

// Each step of OK with one unreadable cell: its message, the earlier steps and the cells of its
// own that read stored, the later steps not. Phase 1 of rt_profile_models (Npr 7).
class KedloRefProfileOk : public KedloRefProfile, public ::testing::WithParamInterface<int32_t> {};

// Traced for k = 2: the empty cell in grid 1222 stops OK at the third step. Scale 2.5, cell 3.25,
// U 0.5 and the ticked flag are stored, while 0.125 and 0.75 are not.
TEST_P(KedloRefProfileOk, StepsStoreUpToTheFailingOne) {
  struct Step {
    const char* breaks;
    const char* message;
  };
  // The emptied cell is never the edited one. In the last two steps it comes before the edited
  // cell in the same row, which shows that reading goes on past a failure.
  const Step steps[5] = {
      {"cell 1266 3,1 \"\"\n", "Undefine Scale or Overall Displacement parameters"},
      {"cell 1378 3,1 \"\"\n", "Undefine Cell parameters"},
      {"tab 1441 1\ncell 1222 1,1 \"\"\n", "Some fields are undefined (1)"},
      {"tab 1441 2\ncell 1382 1,1 \"\"\n", "Some fields are undefined (2)"},
      {"tab 1441 3\ncell 1068 1,1 \"\"\n", "Some fields are undefined (3)"},
  };
  const int32_t k = GetParam();
  open_fixture("profile_models");
  // Starts from 0 so that the tick on 1104 is a visible change.
  kv::pat(1).Ratio_Negative_Flag = 0;
  // Every step changes one value; step k + 1 also holds an empty cell.
  const std::string edits = std::string("cell 1266 1,1 \"2.5\"\ncell 1378 1,1 \"3.25\"\ntab 1441 1\ncheck 1104 1\n") +
                            "cell 1381 1,1 \"0.5\"\ntab 1441 2\ncell 1382 3,1 \"0.125\"\ntab 1441 3\n" +
                            "cell 1068 3,1 \"0.75\"\n" + steps[k].breaks + "click 1\nanswer 1\nclick 2\n";
  run(1, 1, edits);
  EXPECT_EQ(boxes(), (std::vector<std::string>{std::string("Error Message | ") + steps[k].message}));
  // Each step reads all its cells: the value changed in step j is stored when j <= k.
  EXPECT_EQ(value(1, 1), 2.5f);
  // Comparing two booleans checks both directions in one line: stored when the step was reached,
  // and not stored when it was not. The edited values are exact in binary, so == is reliable.
  EXPECT_EQ(kv::php(1, 1).Cell_Patt(1) == 3.25f, k >= 1);
  EXPECT_EQ(value(1, 3) == 0.5f, k >= 2);
  EXPECT_EQ(kv::pat(1).Ratio_Negative_Flag == 1, k >= 2);
  EXPECT_EQ(value(1, 35) == 0.125f, k >= 3);
  EXPECT_EQ(value(1, 13) == 0.75f, k >= 4);
}

// The end of Range is exclusive: k runs from 0 to 4, the indexes of steps.
INSTANTIATE_TEST_SUITE_P(EachStep, KedloRefProfileOk, ::testing::Range(0, 5));

// A click on a refine box and "Refine All" rewrite values in the page's own format: a U of
// 0.012345 stays 0.012345, and OK stores it unrounded.
TEST_F(KedloRefProfile, ClicksAndRefineAllKeepTheFillFormat) {
  open_fixture("profile_models");
  value(1, 3) = 0.012345f;
  code(1, 3) = 31.0f;
  std::vector<std::string> shown;
  std::vector<int32_t> colours;
  // The text is taken after every message but the colour only after a field change, so colours
  // gets one entry for each click on the box and none for button 1342.
  kedlo::dialog_probe() = [&](int32_t d, const kit::Message* m) {
    if (d != D || !m) return;
    res::select_dialog(143);
    shown.push_back(res::get_cell_text(Width, 1, 1));
    if (m->kind == kit::MsgKind::FieldChanged) colours.push_back(res::get_cell_colour(Width, 1, 1));
  };
  res::play_script("click 1381 2,1\nclick 1381 2,1\nclick 1342\nclick 1\n");
  kedlo::Dialog_RefPhaPatProfile(1, 1);
  kedlo::dialog_probe() = nullptr;
  // Without this an empty list would let the loop below pass with nothing checked.
  ASSERT_FALSE(shown.empty());
  for (const std::string& s : shown) EXPECT_EQ(s, "0.012345");
  EXPECT_EQ(colours, (std::vector<int32_t>{0x000000, 0xFF0000}));  // unticked, ticked again
  EXPECT_EQ(value(1, 3), 0.012345f);
  // The number 31 survives unticking and ticking again within one visit to the page.
  EXPECT_EQ(code(1, 3), 31.0f);
  EXPECT_EQ(code(1, 1), 1.0f);  // "Refine All" reached the factors
}

TEST_F(KedloRefProfile, RefineAllOnTheAsymmetryTabStoresNothingUntilOk) {
  open_fixture("profile_models");
  run(1, 1, "tab 1441 2\nclick 1342\nclick 2\n", {});
  EXPECT_EQ(code(1, 1), 0.0f);
  EXPECT_EQ(code(1, 14), 0.0f);
  bool looked = false;
  // The script pushes two buttons, 1342 and then OK; looked keeps the checks to the first push,
  // when the ticks exist only on the page.
  kedlo::dialog_probe() = [&](int32_t d, const kit::Message* m) {
    if (d != D || !m || m->kind != kit::MsgKind::PushButton || looked) return;
    looked = true;
    res::select_dialog(D);
    EXPECT_TRUE(res::get_cell_check(1266, 2, 1));
    EXPECT_TRUE(res::get_cell_check(1378, 12, 1));
    res::select_dialog(266);
    EXPECT_TRUE(res::get_cell_check(Asym, 2, 1));
    EXPECT_TRUE(res::get_cell_check(SlDl, 4, 1));
    res::select_dialog(143);
    // "Refine All" covers the grids of the main dialog and of the open tab, not the other tabs:
    // the widths stay unticked, and their code is still 0 after OK.
    EXPECT_FALSE(res::get_cell_check(Width, 2, 1));
  };
  res::play_script("tab 1441 2\nclick 1342\nclick 1\n");
  kedlo::Dialog_RefPhaPatProfile(1, 1);
  kedlo::dialog_probe() = nullptr;
  EXPECT_TRUE(looked);
  EXPECT_EQ(code(1, 14), 1.0f);
  EXPECT_EQ(code(1, 3), 0.0f);
}

TEST_F(KedloRefProfile, RoundTripFilesConfirmedUnchanged) {
  expect_round_trips([&](const std::string&) {
    // The page is confirmed for each phase that contributes to a pattern, within the first 8
    // phases and 7 patterns; phases with Irf 4 or -4 are passed over. The file is saved and
    // compared once, after all of these pages.
    for (int32_t f = 1; f <= std::min(kv::runc().Nph, 8); ++f)
      for (int32_t p = 1; p <= std::min(kv::dims().npatt, 7); ++p)
        if (kv::php(f, p).Contrib == 1 && std::abs(kv::php(f, p).Irf) != 4) run(f, p, "click 1\n");
  });
}

}  // namespace
