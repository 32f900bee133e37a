// The resolution-file editor under scripts: every golden file of the file module loaded into
// its page and saved again byte for byte, the enabling rules of the three pages, the kind
// spinner, and the refusals (no name, a radiation that does not suit the kind, no file).
#include <filesystem>

#include "editor/tests/kedlo_job_support.h"
#include "kit/qt/backend.h"
#include "murvlib/tests/test_support.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace res = kit::res;
namespace fs = std::filesystem;

class KedloIrfDialog : public kedlo_test::JobTest {
 protected:
  // Runs the dialog under the script; `look` is called after each message with the dialog
  // still open (and once before the first).
  void run(const std::string& script, const std::function<void(const kit::Message*)>& look = {}) {
    kit::qt::Backend::instance().log().clear();
    kedlo::dialog_probe() = [&](int32_t dialog, const kit::Message* m) {
      if (dialog == 305 && look) look(m);
    };
    res::play_script(script);
    kedlo::Dialog_IRF_Editor();
    kedlo::dialog_probe() = nullptr;
    EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
  }
  static bool on(int32_t page, int32_t id) {
    res::select_dialog(page);
    const bool e = res::get_state(id) != kit::FieldState::Disabled;
    res::select_dialog(305);
    return e;
  }
  static std::vector<bool> tabs() {
    res::select_dialog(305);
    return {res::tab_page_enabled(1131, 1), res::tab_page_enabled(1131, 2), res::tab_page_enabled(1131, 3)};
  }
};

// Each file the module writes, loaded and saved under another name, is the same file again:
// every section's check box and value goes through the page of its kind.
TEST_F(KedloIrfDialog, GoldenFilesLoadAndSaveUnchanged) {
  struct Case {
    const char* file;
    int32_t kind;
    std::vector<bool> tabs;
  };
  const Case cases[] = {{"kind_m1", -1, {true, false, false}}, {"kind_1", 1, {true, false, false}},
                        {"kind_2", 2, {true, false, false}},   {"kind_3", 3, {true, false, false}},
                        {"kind_4", 4, {false, false, true}},   {"kind_5", 5, {false, true, false}},
                        {"kind_6", 6, {false, true, false}},   {"kind_0", 0, {false, false, false}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::copy_file(murv_test::data_path(std::string("irf/") + c.file + ".irf"), "in.irf",
                  fs::copy_options::overwrite_existing);
    std::vector<bool> seen;
    int32_t kind = 99;
    run("type 1460 \"in\"\nclick 1459\ntype 1460 \"out\"\nclick 1458\nclick 1486\n", [&](const kit::Message* m) {
      if (m && m->kind == kit::MsgKind::PushButton && m->value1 == 1459) {
        seen = tabs();
        kind = res::get_integer(1488);
      }
    });
    EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(seen, c.tabs);
    EXPECT_EQ(murv_test::slurp("out.irf"), murv_test::slurp("in.irf"));
  }
}

// Opening: only the constant-wavelength page's check boxes; ticking enables a section's values,
// the profile of Thompson-Cox-Hastings greys the shapes, three geometries take a value; the
// kind spinner shows the page of its kind and refuses 0.
TEST_F(KedloIrfDialog, PageRulesAndTheKindSpinner) {
  std::vector<std::vector<bool>> states;
  const auto record = [&](const kit::Message* m) {
    if (!m || m->kind != kit::MsgKind::PushButton || m->value1 != 1105) return;
    states.push_back({on(310, 1470), on(310, 1461), on(310, 1499), on(310, 1500), on(310, 1485)});
  };
  // Button 1105 (Browse, answered with Cancel) marks the moments the states are taken.
  run("click 1105\nanswer 2\n"
      "spin 1488 2\ncheck 1467\ncheck 1496\nclick 1105\nanswer 2\n"
      "select 1470 10\nselect 1499 3\ncheck 1484\nclick 1105\nanswer 2\n"
      "select 1499 2\nclick 1105\nanswer 2\n"
      "spin 1488 0\nanswer 1\nclick 1486\n",
      record);
  ASSERT_EQ(states.size(), 4u);
  EXPECT_EQ(states[0], (std::vector<bool>{false, false, false, false, false}));
  EXPECT_EQ(states[1], (std::vector<bool>{true, true, true, false, false}));
  EXPECT_EQ(states[2], (std::vector<bool>{true, false, true, true, true}));
  EXPECT_EQ(states[3], (std::vector<bool>{true, false, true, false, true}));
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message | Zero value is not permitted"}));

  std::vector<bool> after_five;
  run("spin 1488 5\nclick 1105\nanswer 2\nclick 1486\n", [&](const kit::Message* m) {
    if (m && m->kind == kit::MsgKind::PushButton && m->value1 == 1105) after_five = tabs();
  });
  EXPECT_EQ(after_five, (std::vector<bool>{false, true, false}));
}

// Seven points: rows 1 to 4 of the table, the second half of row 4 and the rows after it
// disabled; saved as seven lines after the count and loaded back into the same cells.
TEST_F(KedloIrfDialog, SevenPointTable) {
  std::string script = "type 1463 \"table\"\nspin 1488 4\nspin 1493 7\n";
  for (int32_t k = 1; k <= 7; ++k) {
    const int32_t row = (k + 1) / 2, col = k % 2 ? 2 : 6;
    for (int32_t j = 0; j < 3; ++j)
      script += "cell 1489 " + std::to_string(col + j) + "," + std::to_string(row) + " \"" +
                std::to_string(10 * k + j) + "\"\n";
  }
  std::vector<kit::FieldState> states;
  script += "type 1460 \"t\"\nclick 1458\ntype 1463 \"other\"\nclick 1459\nclick 1486\n";
  std::string point7;
  run(script, [&](const kit::Message* m) {
    res::select_dialog(308);
    if (m && m->kind == kit::MsgKind::FieldChanged && m->win == 308 && m->value1 == 1493 && states.empty())
      states = {res::get_cell_state(1489, 4, 4), res::get_cell_state(1489, 5, 4), res::get_cell_state(1489, 1, 5)};
    if (m && m->kind == kit::MsgKind::PushButton && m->value1 == 1459) point7 = res::get_cell_text(1489, 2, 4);
    res::select_dialog(305);
  });
  EXPECT_EQ(states, (std::vector<kit::FieldState>{kit::FieldState::Enabled, kit::FieldState::Disabled,
                                                   kit::FieldState::Disabled}));
  const std::string text = murv_test::slurp("t.irf");
  EXPECT_NE(text.find("!   Points\n   7\n"), std::string::npos) << text;
  EXPECT_NE(text.find("        70.0000      71.000000      72.000000\n"), std::string::npos) << text;
  EXPECT_EQ(point7, "70.0000");
}

// No name on Save or Load, time of flight chosen for a wavelength kind (no file written), a
// file that is not there (the dialog unchanged), and the word IRESO in capitals (kind 0).
TEST_F(KedloIrfDialog, Refusals) {
  run("click 1458\nanswer 1\nclick 1459\nanswer 1\n"
      "spin 1488 1\ntype 1460 \"x\"\ncheck 1501\nselect 1465 5\nclick 1458\nanswer 1\n"
      "type 1460 \"none\"\nclick 1459\nanswer 1\nclick 1486\n");
  const std::vector<std::string> b = boxes();
  ASSERT_EQ(b.size(), 4u) << testing::PrintToString(b);
  EXPECT_EQ(b[0], "Error Message | You need introduce the name of the IRF file");
  EXPECT_EQ(b[1], b[0]);
  EXPECT_EQ(b[2], "Error Message | JOBT and IRESO are incompatibles!");
  EXPECT_EQ(b[3].rfind("Error Message | Error reading IRF File!", 0), 0u);
  EXPECT_FALSE(fs::exists("x.irf"));

  kedlo_test::write("caps.irf", "bank IRESO 5\n!\nTWOTH 90.0\n");
  int32_t kind = 99;
  std::string title;
  run("type 1460 \"caps\"\nclick 1459\nclick 1486\n", [&](const kit::Message* m) {
    if (m && m->kind == kit::MsgKind::PushButton && m->value1 == 1459) {
      kind = res::get_integer(1488);
      title = res::get_text(1463);
    }
  });
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(title, "bank IRESO 5");
  EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
}

}  // namespace
