// "Refinement Information" under scripts: the tab pages of jobs without patterns or phases and
// with more than seven patterns, the buttons the model disables, the page each button opens,
// the stop criterion through its two controls, values the controls cannot show, the refill
// of a tab brought back, and the round-trip files confirmed unchanged.
#include "editor/tests/kedlo_ref_support.h"
#include "refinement/state/kv_limits.h"

// LeakSanitizer looks this hook up by its C name at run time, hence the extern "C". Each
// newline-separated entry drops leaks whose call stack passes through the named library, so
// allocations kept by the font, X11, D-Bus and GLib libraries do not fail the run, while leaks
// elsewhere are still reported.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace res = kit::res;
using kit::FieldState;

// The frame dialog. Its tab pages are dialogs of their own: 124 and 125 for patterns 1 and 2, 263
// and 262 for phases 1 and 2, with the numbers running downwards for the phases.
constexpr int32_t D = 104;

// Field numbers repeat from one tab page to the next (1094 exists in both 124 and 125), so a
// reading means something only after the right dialog is selected.
class KedloRefFrame : public kedlo_test::PageTest {
 protected:
  void run(const std::string& script, const std::function<void()>& look = {}) {
    run_page(D, script, kedlo::Dialog_Refinement, look);
  }
  // Selecting a dialog changes state shared by all later reads, so D is selected again before
  // returning. Without that, a following tabs() call would look for its tab control in the child
  // page. A read-only field counts as enabled here; only Disabled gives false.
  static bool enabled(int32_t dialog, int32_t field) {
    res::select_dialog(dialog);
    const bool on = res::get_state(field) != FieldState::Disabled;
    res::select_dialog(D);
    return on;
  }
  static std::vector<bool> enabled(int32_t dialog, std::initializer_list<int32_t> fields) {
    std::vector<bool> v;
    for (int32_t f : fields) v.push_back(enabled(dialog, f));
    return v;
  }
  // Tab pages count from 1, and D must be the selected dialog.
  static std::vector<bool> tabs(int32_t tab, int32_t n) {
    std::vector<bool> v;
    for (int32_t t = 1; t <= n; ++t) v.push_back(res::tab_page_enabled(tab, t));
    return v;
  }
};

// Setting npatt to 0 leaves the record of pattern 1 in place, so its Ste can be read before and
// after to prove that OK wrote nothing into it.
TEST_F(KedloRefFrame, JobWithoutPatternsStoresTheGlobalControlsOnly) {
  open_fixture("phases_nuclear");
  kv::dims().npatt = 0;
  const int32_t ste = kv::pat(1).Ste;
  run("spin 1045 7\ntype 1049 \"0.25\"\nclick 1\n", [&] {
    // The first tab stays enabled even without a pattern; it is the fields on it that are switched
    // off.
    EXPECT_EQ(tabs(1051, 7), (std::vector<bool>{true, false, false, false, false, false, false}));
    EXPECT_EQ(enabled(124, {1125, 1127, 1126, 1094, 1209, 1210, 1211}), std::vector<bool>(7, false));
    // No pattern to choose: the phase page's pattern buttons are off, the atoms are not.
    EXPECT_EQ(enabled(263, {1034, 1273, 1271, 1346, 1383, 1396, 1190}),
              (std::vector<bool>{true, true, false, false, false, false, false}));
  });
  EXPECT_EQ(kv::runc().NCY, 7);
  EXPECT_FLOAT_EQ(kv::runc().Eps, 0.25f);
  EXPECT_EQ(kv::pat(1).Ste, ste);
  EXPECT_TRUE(kedlo::editor().Edited);
}

// As with the patterns, tab 1 remains enabled while its buttons are off. The pattern page must not
// be affected, which the check of its Background button 1125 confirms.
TEST_F(KedloRefFrame, JobWithoutPhasesDisablesThePhasePage) {
  open_fixture("phases_nuclear");
  kv::runc().Nph = 0;
  run("click 1\n", [&] {
    EXPECT_EQ(tabs(1093, 8), (std::vector<bool>{true, false, false, false, false, false, false, false}));
    EXPECT_EQ(enabled(263, {1034, 1273, 1271, 1346, 1383, 1396, 1190, 1193, 1196}), std::vector<bool>(9, false));
    EXPECT_TRUE(enabled(124, 1125));
  });
}

// With a single phase there is nothing to choose, so opening the dialog itself turns Contrib from
// 0 to 1. This is written straight to the model: the script leaves with Cancel and the 1 is still
// there afterwards.
TEST_F(KedloRefFrame, OnePatternAndOnePhaseContributeOnOpening) {
  open_fixture("phases_nuclear");
  kv::runc().Nph = 1;
  kv::php(1, 1).Contrib = 0;
  run("click 2\n", [&] {
    EXPECT_EQ(kv::php(1, 1).Contrib, 1);
    EXPECT_EQ(enabled(263, {1271, 1346, 1383, 1396, 1190, 1191}),
              (std::vector<bool>{true, true, true, true, true, false}));
  });
  EXPECT_EQ(kv::php(1, 1).Contrib, 1);
}

// Patterns 8 to 10 have no page; pattern 2, never brought to the front, keeps its weighting.
TEST_F(KedloRefFrame, TenPatternsStoreTheSevenPagesOnly) {
  open_fixture("phases_nuclear");
  kv::dims().npatt = 10;
  // Every extra pattern gets its own number as Ste, so a value stored into the wrong pattern would
  // show up at once.
  for (int32_t p = 2; p <= 10; ++p) {
    kv::pat(p).Iwg = 1;
    kv::pat(p).Ste = p;
  }
  kv::pat(9).Iwg = 2;
  // Page 1 gets Ste 4 and weighting button 1211, which stores Iwg 2; page 7 is then brought
  // forward and gets Ste 70. The look runs at opening, before these steps, and therefore still
  // finds tab 1 in front and pattern 2 showing its Ste of 2 and button 1210 for Iwg 1.
  run("spin 1094 4\nclick 1211\ntab 1051 7\nspin 1094 70\nclick 1\n", [&] {
    EXPECT_EQ(tabs(1051, 7), std::vector<bool>(7, true));
    EXPECT_EQ(res::current_tab(1051), 1);
    res::select_dialog(125);
    EXPECT_EQ(res::get_radio(1209), 1210);
    EXPECT_EQ(res::get_integer(1094), 2);
  });
  EXPECT_EQ(kv::pat(1).Ste, 4);
  EXPECT_EQ(kv::pat(1).Iwg, 2);
  EXPECT_EQ(kv::pat(2).Iwg, 1);
  EXPECT_EQ(kv::pat(7).Ste, 70);
  for (int32_t p = 8; p <= 10; ++p) EXPECT_EQ(kv::pat(p).Ste, p) << p;
  EXPECT_EQ(kv::pat(9).Iwg, 2);
}

// Nba -2 and -5 switch off the background button alone, Job 1 or a non-zero Ilo the
// micro-absorption button alone, and Cry 1 all three.
TEST_F(KedloRefFrame, PatternButtonsTheModelDisables) {
  struct Case {
    const char* what;
    std::function<void()> set;
    std::vector<bool> on;  // Background, Instrumental, Micro-Absorption
  };
  const std::vector<Case> cases = {
      {"plain", [] {}, {true, true, true}},
      {"Nba -2", [] { kv::pat(1).Nba = -2; }, {false, true, true}},
      {"Nba -5", [] { kv::pat(1).Nba = -5; }, {false, true, true}},
      {"Cry 1", [] { kv::runc().Cry = 1; }, {false, false, false}},
      {"Job 1", [] { kv::pat(1).Job = 1; }, {true, true, false}},
      {"Job 2", [] { kv::pat(1).Job = 2; }, {true, true, true}},
      {"Ilo 1", [] { kv::pat(1).Ilo = 1; }, {true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The file is opened anew for each case, because the settings would otherwise pile up: Cry 1
    // would keep every button off in the cases after it.
    open_fixture("phases_nuclear");
    c.set();
    run("click 2\n", [&] { EXPECT_EQ(enabled(124, {1125, 1127, 1126}), c.on); });
  }
}

// Which page each button opens, by the background kind, the phase's job and |Irf| of the
// pattern chosen on the phase page.
TEST_F(KedloRefFrame, ButtonsOpenThePagesTheModelAsksFor) {
  // The scripts below hold no input for the pages that the buttons open; the test reads their
  // names and arguments from opened_ instead.
  hold_pages_ = true;
  open_fixture("phases_nuclear");
  struct NbaCase {
    int32_t nba;
    const char* page;  // "" for none
  };
  // Kinds 2 and -6 lead to the page of points, the other five to the page of coefficients. Kinds
  // -2 and -5 are absent because their button is disabled.
  for (const NbaCase& c : {NbaCase{2, "Dialog_RefPatBackground 1"}, NbaCase{-6, "Dialog_RefPatBackground 1"},
                            NbaCase{1, "Dialog_RefPatBackgroundCoef 1"}, NbaCase{0, "Dialog_RefPatBackgroundCoef 1"},
                            NbaCase{-1, "Dialog_RefPatBackgroundCoef 1"}, NbaCase{-3, "Dialog_RefPatBackgroundCoef 1"},
                            NbaCase{-4, "Dialog_RefPatBackgroundCoef 1"}}) {
    opened_.clear();
    kv::pat(1).Nba = c.nba;
    run("click 1125\nclick 1127\nclick 1126\nclick 2\n");
    EXPECT_EQ(opened_, (std::vector<std::string>{c.page, "Dialog_RefPatInstrum 1", "Dialog_RefPatMicroAbs 1"})) <<
        c.nba;
  }
  struct JbtCase {
    int32_t jbt;
    const char* page;  // "" when the button opens nothing, "-" when it is disabled
  };
  // The sign of Jbt does not matter for 1 and -1, nor for 2 and -2. Jbt 7 differs from the
  // disabled kinds: its button can be clicked but opens no page.
  for (const JbtCase& c : {JbtCase{0, "Dialog_RefPhaAtm1"}, JbtCase{-1, "Dialog_RefPhaAtm2"},
                           JbtCase{1, "Dialog_RefPhaAtm2"},
                            JbtCase{4, "Dialog_RefPhaAtm3"}, JbtCase{-5, "Dialog_RefPhaAtm4"},
                            JbtCase{6, "Dialog_RefPhaAtmModes"},
                            JbtCase{10, "Dialog_RefPhaAtm5"}, JbtCase{-15, "Dialog_RefPhaAtm6"}, JbtCase{7, ""},
                            JbtCase{2, "-"}, JbtCase{-2, "-"}, JbtCase{3, "-"}}) {
    opened_.clear();
    kv::ph(2).Jbt = c.jbt;
    const bool off = std::string(c.page) == "-";
    bool looked = false;
    // The look waits for the tab change, so that it reads page 262 once phase 2 has been brought
    // to the front.
    kedlo::dialog_probe() = [&](int32_t d, const kit::Message* m) {
      if (d != D || !m || m->kind != kit::MsgKind::TabChanged) return;
      looked = true;
      EXPECT_EQ(enabled(262, 1034), !off) << c.jbt;
    };
    // A disabled button is not clicked at all; the probe has already checked its state.
    res::play_script(off ? "tab 1093 2\nclick 2\n" : "tab 1093 2\nclick 1034\nclick 2\n");
    kedlo::Dialog_Refinement();
    kedlo::dialog_probe() = nullptr;
    EXPECT_TRUE(looked);
    EXPECT_TRUE(res::script_finished());
    // The phase number follows the page name, so Jbt 4 expects "Dialog_RefPhaAtm3 2", while the
    // "-" and "" cases expect an empty list.
    const std::string want = off || !*c.page ? "" : std::string(c.page) + " 2";
    EXPECT_EQ(opened_, want.empty() ? std::vector<std::string>{} : std::vector<std::string>{want}) << c.jbt;
  }
  // The last case left Jbt at 3, which disables the atoms button; the phase is put back before the
  // other buttons are tried.
  kv::ph(2).Jbt = 0;
  // The phase-and-pattern pages with the pattern the radios choose; |Irf| 4 turns "Profile"
  // into "Intensities" and disables "Micro-Structure".
  opened_.clear();
  run("tab 1093 2\nclick 1273\nclick 1271\nclick 1346\nclick 1383\nclick 1396\nclick 2\n");
  EXPECT_EQ(opened_, (std::vector<std::string>{"Dialog_RefPhaPropVec 2", "Dialog_RefPhaPatProfile 2 1",
                                               "Dialog_RefPhaPatMicrostruct 2 1", "Dialog_RefPhaPatShifts 2 1",
                                               "Dialog_RefPhaPatFurther 2 1"}));
  opened_.clear();
  // The negative value shows that the page goes by the size of Irf and not its sign. Phase 1 keeps
  // its own Irf, so its page 263 must still say "Profile".
  kv::php(2, 1).Irf = -4;
  bool looked = false;
  kedlo::dialog_probe() = [&](int32_t d, const kit::Message* m) {
    if (d != D || !m || m->kind != kit::MsgKind::TabChanged || looked) return;
    looked = true;
    res::select_dialog(262);
    EXPECT_EQ(res::get_text(1271), "Intensities");
    EXPECT_EQ(res::get_state(1346), FieldState::Disabled);
    res::select_dialog(263);
    EXPECT_EQ(res::get_text(1271), "Profile");
  };
  res::play_script("tab 1093 2\nclick 1271\nclick 2\n");
  kedlo::Dialog_Refinement();
  kedlo::dialog_probe() = nullptr;
  EXPECT_TRUE(looked);
  EXPECT_EQ(opened_, (std::vector<std::string>{"Dialog_RefPhaPatIntensities 2 1"}));
}

// Dum 3 belongs to the box, which locks the list while ticked. Otherwise list item n stores n - 1,
// so item 3 gives 2 and item 2 gives 1. A value that neither control can show, such as 7, survives
// OK until the list is used.
TEST_F(KedloRefFrame, StopCriterionThroughTheListAndTheBox) {
  struct Case {
    int32_t dum;
    const char* script;
    int32_t stored;
    bool box, list_on;  // at opening
  };
  for (const Case& c : {Case{3, "check 1059 0\nselect 1041 3\nclick 1\n", 2, true, false},
                        Case{0, "check 1059 1\nclick 1\n", 3, false, true},
                        Case{1, "click 1\n", 1, false, true},
                        Case{7, "click 1\n", 7, false, true},
                        Case{7, "select 1041 2\nclick 1\n", 1, false, true}}) {
    open_fixture("phases_nuclear");
    kv::runc().Dum = c.dum;
    run(c.script, [&] {
      EXPECT_EQ(res::get_check(1059), c.box) << c.dum;
      EXPECT_EQ(res::get_state(1041) != FieldState::Disabled, c.list_on) << c.dum;
    });
    EXPECT_EQ(kv::runc().Dum, c.stored) << c.script;
  }
}

// Button 1212 stores 0 and button 1213 stores 1. An Ias of 5 matches neither and is written back
// as it was when no button is clicked.
TEST_F(KedloRefFrame, OrderingOutsideItsTwoChoicesIsKeptUnlessChosen) {
  for (auto [ias, script, stored] : {std::tuple{5, "click 1\n", 5}, std::tuple{5, "click 1213\nclick 1\n", 1},
                                     std::tuple{1, "click 1212\nclick 1\n", 0}}) {
    open_fixture("phases_nuclear");
    kv::runc().Ias = ias;
    run(script);
    EXPECT_EQ(kv::runc().Ias, stored) << script;
  }
}

// Ste is set to 9 on page 1, but leaving the tab does not store it: coming back refills the page
// with 3 from the model, and OK then stores that 3.
TEST_F(KedloRefFrame, TabBroughtBackShowsTheModelAndCancelStoresNothing) {
  open_fixture("phases_nuclear");
  kv::dims().npatt = 2;
  kv::pat(1).Ste = 3;
  bool seen = false;
  kedlo::dialog_probe() = [&](int32_t d, const kit::Message* m) {
    // value2 is the number of the tab brought forward, so the first change, to tab 2, is passed
    // over.
    if (d != D || !m || m->kind != kit::MsgKind::TabChanged || m->value2 != 1) return;
    seen = true;
    res::select_dialog(124);
    EXPECT_EQ(res::get_integer(1094), 3);
  };
  res::play_script("spin 1094 9\ntab 1051 2\ntab 1051 1\nclick 1\n");
  kedlo::Dialog_Refinement();
  kedlo::dialog_probe() = nullptr;
  EXPECT_TRUE(seen);
  EXPECT_EQ(kv::pat(1).Ste, 3);
  // The flag is cleared first so that the Cancel run alone decides its final value.
  kedlo::editor().Edited = false;
  run("spin 1045 99\nspin 1094 9\nclick 2\n");
  EXPECT_NE(kv::runc().NCY, 99);
  EXPECT_EQ(kv::pat(1).Ste, 3);
  EXPECT_FALSE(kedlo::editor().Edited);
}

TEST_F(KedloRefFrame, AFieldThatDoesNotReadKeepsTheDialogOpen) {
  open_fixture("phases_nuclear");
  const float eps = kv::runc().Eps;
  // The first answer closes the error message. The dialog is still open after it, which is why the
  // script needs a Cancel click to end.
  run("type 1053 \"x\"\nclick 1\nanswer 1\nclick 2\n");
  EXPECT_EQ(boxes().size(), 1u);
  EXPECT_FLOAT_EQ(kv::runc().Eps, eps);
}

TEST_F(KedloRefFrame, RoundTripFilesConfirmedUnchanged) {
  hold_pages_ = true;
  expect_round_trips([&](const std::string&) { run("click 1\n"); });
}

}  // namespace
