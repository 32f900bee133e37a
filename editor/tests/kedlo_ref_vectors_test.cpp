// "Propagation vectors" under scripts: the vectors given with and without their opposites, the
// count raised over empty rows, set to 0, and past the 24 vectors that -k allows, the boxes,
// a page's OK kept by a Cancel of the refinement dialog, and the round-trip files.
#include "editor/tests/kedlo_ref_support.h"
#include "refinement/state/kv_params.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace res = kit::res;
using kit::FieldState;

constexpr int32_t D = 170, Grid = 1349;

// rt_phases_magnetic: phase 4 has four vectors without -k, phase 5 one given with -k (held as
// two).
class KedloRefVectors : public kedlo_test::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    open_fixture("phases_magnetic");
  }
  void run(int32_t phase, const std::string& script, const std::function<void()>& look = {}) {
    run_page(D, script, [phase] { kedlo::Dialog_RefPhaPropVec(phase); }, look);
  }
  static float& v(int32_t f, int32_t i, int32_t c) { return kv::params().Kvec_Values(f, i, c); }
  static float& code(int32_t f, int32_t i, int32_t c) { return kv::params().Kvec_Codes(f, i, c); }
};

TEST_F(KedloRefVectors, VectorsWithTheirOppositesShowHalfTheCount) {
  ASSERT_EQ(kv::ph(5).Nvk, 2);
  run(5, "click 1\n", [] {
    EXPECT_EQ(res::get_dialog_title(), "Propagation vectors: Phase 5");
    EXPECT_EQ(res::get_integer(1347), 1);
    EXPECT_TRUE(res::get_check(1348));
    ASSERT_EQ(res::grid_row_count(Grid), 1);
    EXPECT_EQ(res::get_grid_row_label(Grid, 1), "Vec #1");
  });
  EXPECT_EQ(kv::ph(5).Nvk, 2);
  EXPECT_EQ(kv::ph(5).Minus_K_Added.trimmed(), "Y");
  // Four held with -k: two rows, kept as four.
  kv::ph(4).Minus_K_Added = "Y";
  run(4, "click 1\n", [] {
    EXPECT_EQ(res::get_integer(1347), 2);
    EXPECT_EQ(res::grid_row_count(Grid), 2);
    EXPECT_EQ(res::get_cell_text(Grid, 1, 1), "0.50000");
  });
  EXPECT_EQ(kv::ph(4).Nvk, 4);
  EXPECT_EQ(kv::ph(4).Minus_K_Added.trimmed(), "Y");
  EXPECT_TRUE(boxes().empty());
}

TEST_F(KedloRefVectors, CountsTheRowsCannotHold) {
  // Raised over empty rows: refused, the page stays open with the count stored.
  run(4, "spin 1347 6\ncell 1349 1,1 \"0.25\"\nclick 1\nanswer 1\nclick 2\n", [] {});
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message | Some fields are undefined"}));
  EXPECT_EQ(kv::ph(4).Nvk, 6);
  EXPECT_FLOAT_EQ(v(4, 1, 1), 0.25f);
  // More than 24 with -k: nothing stored.
  run(4, "spin 1347 25\ncheck 1348 1\nclick 1\nanswer 1\nclick 2\n");
  EXPECT_EQ(boxes().back(), "Error Message | At most 24 vectors with -k");
  EXPECT_EQ(kv::ph(4).Nvk, 6);
  EXPECT_EQ(kv::ph(4).Minus_K_Added.trimmed(), "N");
  // The labels of rows added.
  bool looked = false;
  kedlo::dialog_probe() = [&](int32_t d, const kit::Message* m) {
    if (d != D || !m || m->kind != kit::MsgKind::FieldChanged || looked) return;
    looked = true;
    res::select_dialog(D);
    EXPECT_EQ(res::grid_row_count(Grid), 8);
    EXPECT_EQ(res::get_grid_row_label(Grid, 8), "Vec #8");
    EXPECT_EQ(res::get_cell_text(Grid, 1, 8), "");
  };
  res::play_script("spin 1347 8\nclick 2\n");
  kedlo::Dialog_RefPhaPropVec(4);
  kedlo::dialog_probe() = nullptr;
  EXPECT_TRUE(looked);
}

TEST_F(KedloRefVectors, CountZeroDisablesTheGridAndTheBox) {
  bool looked = false;
  kedlo::dialog_probe() = [&](int32_t d, const kit::Message* m) {
    if (d != D || !m || m->kind != kit::MsgKind::FieldChanged || looked) return;
    looked = true;
    res::select_dialog(D);
    EXPECT_EQ(res::get_state(Grid), FieldState::Disabled);
    EXPECT_EQ(res::get_state(1348), FieldState::Disabled);
  };
  res::play_script("spin 1347 0\nclick 1\n");
  kedlo::Dialog_RefPhaPropVec(5);
  kedlo::dialog_probe() = nullptr;
  EXPECT_TRUE(looked);
  EXPECT_EQ(kv::ph(5).Nvk, 0);
  EXPECT_EQ(kv::ph(5).Minus_K_Added.trimmed(), "Y");  // the box, ticked and disabled
  run(5, "click 2\n", [] {
    EXPECT_EQ(res::get_state(Grid), FieldState::Disabled);
    EXPECT_EQ(res::get_state(1348), FieldState::Disabled);
  });
}

TEST_F(KedloRefVectors, BoxesAndRefineAllGiveTheCodes) {
  code(4, 2, 2) = 71.0f;
  run(4, "click 1342\nclick 1349 2,1\nclick 1\n");
  EXPECT_EQ(code(4, 1, 1), 0.0f);   // refined by the button, unticked again
  EXPECT_EQ(code(4, 1, 2), 1.0f);
  EXPECT_EQ(code(4, 2, 2), 71.0f);  // its number kept
  EXPECT_EQ(code(4, 4, 3), 1.0f);
  run(4, "click 1343\nclick 1\n");
  EXPECT_EQ(code(4, 2, 2), 0.0f);
}

// A page stored by its OK stays stored when the refinement dialog is cancelled.
TEST_F(KedloRefVectors, PageOkSurvivesCancelOfTheDialog) {
  res::play_script("tab 1093 4\nclick 1273\ncell 1349 1,1 \"0.125\"\nclick 1349 2,1\nclick 1\nclick 2\n");
  kedlo::Dialog_Refinement();
  EXPECT_TRUE(res::script_finished());
  EXPECT_EQ(opened_, (std::vector<std::string>{"Dialog_RefPhaPropVec 4"}));
  EXPECT_FLOAT_EQ(v(4, 1, 1), 0.125f);
  EXPECT_EQ(code(4, 1, 1), 1.0f);
  EXPECT_TRUE(kedlo::editor().Edited);
}

TEST_F(KedloRefVectors, RoundTripFilesConfirmedUnchanged) {
  expect_round_trips([&](const std::string&) {
    for (int32_t p = 1; p <= std::min(kv::runc().Nph, 8); ++p) run(p, "click 1\n");
  });
}

}  // namespace
