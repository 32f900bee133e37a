// The simple-calculation template under scripts: the blank job of an OK at once for each
// radiation, a resolution file of each kind read into pattern 1 with exactly the profile slots
// it supplies cleared, the structure shown and kept after an import (and a cancelled import
// counting for nothing), Browse, the magnetic rules, and the refusals that keep it open.
#include <filesystem>

#include "editor/tests/kedlo_job_support.h"
#include "kit/qt/backend.h"
#include "murvlib/tests/test_support.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_params.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace res = kit::res;
namespace fs = std::filesystem;

class KedloTemplate : public kedlo_test::JobTest {
 protected:
  // Runs the dialog under the script; `look` is called after each message with the dialog
  // still open (and once before the first, with no message).
  void run(const std::string& script, const std::function<void(const kit::Message*)>& look = {},
           const std::string& kind = "") {
    kit::qt::Backend::instance().log().clear();
    kedlo::dialog_probe() = [&](int32_t dialog, const kit::Message* m) {
      if (dialog == 213 && look) look(m);
    };
    res::play_script(script);
    kedlo::Dialog_Template(kind);
    kedlo::dialog_probe() = nullptr;
    EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
  }
  static bool on(int32_t dialog, int32_t id) {
    res::select_dialog(dialog);
    const bool e = res::get_state(id) != kit::FieldState::Disabled;
    res::select_dialog(213);
    return e;
  }
  static void copy_data(const std::string& from, const std::string& to) {
    fs::copy_file(murv_test::data_path(from), to, fs::copy_options::overwrite_existing);
  }
  static bool button(const kit::Message* m, int32_t id) {
    return m && m->kind == kit::MsgKind::PushButton && m->value1 == id;
  }
};

// OK at once makes the blank one-pattern, one-phase job of the chosen radiation, which the
// editor can save.
TEST_F(KedloTemplate, OkAtOnceGivesTheBlankJobOfEachRadiation) {
  struct Case {
    const char* script;
    int32_t job, uni;
  };
  const Case cases[] = {{"click 1\n", 2, 0}, {"check 1379\nclick 1\n", 3, 0}, {"check 1384\nclick 1\n", -3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    kv::reset_program_state();
    kedlo::editor().New_Job = false;
    run(c.script);
    EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
    EXPECT_TRUE(kv::arrays().Refinement_Arrays_Allocated);
    EXPECT_EQ(kv::dims().npatt, 1);
    EXPECT_EQ(kv::runc().Nph, 1);
    EXPECT_EQ(kv::php(1, 1).Contrib, 1);
    EXPECT_TRUE(kv::runc().Old_Format_Flag);
    EXPECT_EQ(kv::runc().Pcr, 1);
    EXPECT_EQ(std::string(kv::runc().Pcr_Title.trimmed()), "COMM");
    EXPECT_TRUE(kedlo::editor().New_Job);
    const kv::Pattern_Controls& p = kv::pat(1);
    EXPECT_EQ(p.Job, c.job);
    EXPECT_EQ(p.Uni, c.uni);
    EXPECT_EQ(p.Ls2, 4);
    EXPECT_EQ(p.Prf, 3);
    EXPECT_EQ(p.Res, 0);
    EXPECT_EQ(kedlo::write_sequence("blank.pcr"), "");
  }
}

// A resolution file of each kind: its kind in Res, its values read into pattern 1 by the
// engine's reader, exactly the 22 profile slots that the file supplies cleared (Xr and every
// other slot keep their values, but the shape a wavelength file gives), and Npr 9 or 10 for the time-of-flight kinds. A
// first line without the kind leaves the default resolution and reads nothing.
TEST_F(KedloTemplate, ResolutionFileOfEachKind) {
  struct Case {
    const char* golden;
    const char* radio;
    int32_t res, job, npr;
  };
  const Case cases[] = {{"irf/kind_5.irf", "check 1384\n", 5, -3, 9},
                        {"irf/kind_6.irf", "check 1384\n", 6, -3, 10},
                        {"irf/kind_1.irf", "check 1379\n", 1, 3, -1},
                        {"irf/kind_0.irf", "", 0, 2, -1}};
  copy_data("imports/cfl.cfl", "cfl.cfl");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    kedlo::editor().Edited = false;
    copy_data(c.golden, "inst.irf");
    const int32_t slots = kv::params().Phase_Values.extent(2);
    int32_t npr_before = 0;
    // The structure comes from the Ascii import; its profile slots are then all made non-zero.
    run(std::string("click 1456\nanswer 1 \"cfl.cfl\"\n") + c.radio + "check 1450\ntype 1370 \"inst.irf\"\nclick 1\n",
        [&](const kit::Message* m) {
          if (!button(m, 1456)) return;
          for (int32_t s = 1; s <= slots; ++s) kv::params().Phase_Values(1, s, 1) = 0.5f + float(s);
          kv::php(1, 1).Npr = -1;
          npr_before = kv::php(1, 1).Npr;
        });
    EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
    EXPECT_EQ(kv::ph(1).Nat, 4);
    EXPECT_EQ(kv::pat(1).Res, c.res);
    EXPECT_EQ(kv::pat(1).Job, c.job);
    EXPECT_EQ(kv::pat(1).Uni, c.job == -3 ? 1 : 0);
    EXPECT_EQ(kv::php(1, 1).Npr, c.res >= 5 ? c.npr : npr_before);
    EXPECT_EQ(std::string(kv::run().Irf_File_Name(1).trimmed()), "inst.irf");
    for (int32_t s = 1; s <= slots; ++s) {
      if (s == kv::PS_Shape1 && c.res >= 1 && c.res <= 3) continue;  // the file's profile shape
      bool cleared = false;
      for (int32_t z : kedlo::Irf_Profile_Slots) cleared = cleared || z == s;
      EXPECT_EQ(kv::params().Phase_Values(1, s, 1), c.res != 0 && cleared ? 0.0f : 0.5f + float(s)) << "slot " << s;
    }
    if (c.res == 5) {
      EXPECT_NEAR(kv::data().Dtt1_i(1), 7476.91f, 0.01f);
    }
  }
}

// The structure of an import in the display pages, and kept by OK; a cancelled import is
// none, so OK then replaces the open job by the blank one (after the unsaved-changes question).
TEST_F(KedloTemplate, ImportsShownAndKeptCancelledImportCountsForNothing) {
  copy_data("imports/cfl.cfl", "cfl.cfl");
  std::vector<std::string> cell, atom1;
  std::string symbol, label4;
  run("click 1456\nanswer 1 \"cfl.cfl\"\ncheck 1384\nclick 1\n", [&](const kit::Message* m) {
    if (!button(m, 1456)) return;
    res::select_dialog(252);
    for (int32_t k = 1; k <= 6; ++k) cell.push_back(res::get_cell_text(1372, k, 1));
    symbol = res::get_text(1373);
    res::select_dialog(259);
    for (int32_t k = 1; k <= 7; ++k) atom1.push_back(res::get_cell_text(1374, k, 1));
    label4 = res::grid_row_count(1374) == 4 ? res::get_grid_row_label(1374, 4) : "";
  });
  EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  EXPECT_EQ(cell, (std::vector<std::string>{"11.900000", "11.900000", "11.900000", "90.000", "90.000", "90.000"}));
  EXPECT_EQ(symbol.substr(0, symbol.find_last_not_of(' ') + 1), "I a -3 d");
  EXPECT_EQ(atom1, (std::vector<std::string>{"Ca1   ", "Ca  ", "0.12500", "0.00000", "0.25000", "0.50000", "0.25000"}));
  EXPECT_EQ(label4, "Atom #4");
  EXPECT_EQ(kv::ph(1).Nat, 4);
  EXPECT_EQ(std::string(kv::atom(4).Atom_Label.trimmed()), "O1");
  EXPECT_EQ(kv::pat(1).Job, -3);

  // The same structure, the dialog opened after a conversion command: shown at once, kept.
  std::string shown_at_open;
  run("click 1\n", [&](const kit::Message* m) {
    if (m) return;
    res::select_dialog(259);
    shown_at_open = res::get_cell_text(1374, 1, 2);
  }, "cif");
  EXPECT_EQ(shown_at_open, "Al1   ");
  EXPECT_EQ(kv::ph(1).Nat, 4);
  EXPECT_EQ(kv::pat(1).Job, 2);

  // Cif pressed and its file dialog cancelled: the edited job is asked about (by the picker and
  // before the blank job), then replaced.
  run("click 1452\nanswer 2\nanswer 2\nclick 1\nanswer 2\n");
  EXPECT_EQ(boxes().size(), 2u) << testing::PrintToString(boxes());
  EXPECT_EQ(kv::ph(1).Nat, 0);
  EXPECT_EQ(std::string(kv::runc().Pcr_Title.trimmed()), "COMM");
}

// Import buttons whose file is missing, empty or has no six-number cell: the import's box, and
// OK after it never fails on the model the failed import left (none, or the blank phase).
TEST_F(KedloTemplate, FailedImportsFromTheDialog) {
  kedlo_test::write("empty.cif", "");
  copy_data("imports/shortcell.cfl", "short.cfl");
  struct Case {
    const char* button;
    const char* file;
    const char* box;
  };
  const Case cases[] = {{"1452", "gone.cif", "The required input file wasn't found: "},
                        {"1451", "gone.ins", "The required input file wasn't found: "},
                        {"1452", "empty.cif", "No lines could be read"},
                        {"1456", "short.cfl", "Cannot read Cell parameters!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    kv::reset_program_state();
    kedlo::editor().Edited = false;
    run(std::string("click ") + c.button + "\nanswer 1 \"" + c.file + "\"\nanswer 1\nclick 1\n");
    // A file that is not there is named, as chosen.
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].rfind(std::string("Error Message | ") + c.box, 0), 0u) << boxes()[0];
    if (std::string(c.box).starts_with("The required")) {
      EXPECT_NE(boxes()[0].find(c.file), std::string::npos);
    }
    EXPECT_EQ(kv::dims().npatt, 1);
    EXPECT_EQ(kv::runc().Nph, 1);
    EXPECT_EQ(kv::ph(1).Nat, 0);
    EXPECT_EQ(kv::pat(1).Job, 2);
    // A file that is not there leaves no job code to save under.
    EXPECT_EQ(kedlo::job_code().empty(), std::string(c.box).starts_with("The required"));
  }
}

// A conversion command whose import was cancelled leaves no model: the template then starts
// the blank job instead of completing a job that is not there.
TEST_F(KedloTemplate, KindWithoutAModelStartsTheBlankJob) {
  ASSERT_FALSE(kv::arrays().Refinement_Arrays_Allocated);
  run("click 1\n", {}, "shelx");
  EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  EXPECT_EQ(kv::dims().npatt, 1);
  EXPECT_EQ(kv::runc().Nph, 1);
  EXPECT_EQ(kv::pat(1).Job, 2);
}

// The file name and Browse follow the resolution radio; Browse adds ".irf" to a name without
// an extension (a dot in a folder name is none) and keeps a typed one. The magnetic box and the
// operator count rule the operator grid, and the moment grid follows the box.
TEST_F(KedloTemplate, BrowseAndFieldRules) {
  struct Case {
    const char* chosen;
    const char* field;
  };
  const Case cases[] = {{"inst", "inst.irf"}, {"d2b.irf", "d2b.irf"}, {"runs.2/inst", "runs.2/inst.irf"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    std::string field;
    std::vector<bool> at_open;
    run(std::string("check 1450\nclick 1105\nanswer 1 \"") + c.chosen + "\"\nclick 2\n", [&](const kit::Message* m) {
      if (!m) at_open = {on(213, 1370), on(213, 1105), on(252, 1390), on(252, 1376)};
      if (button(m, 1105)) field = res::get_text(1370);
    });
    EXPECT_EQ(at_open, (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(field.substr(field.size() - std::string(c.field).size()), c.field);
    EXPECT_EQ(res::log().of("file").front(), "IRF Files | Name of Intrumental Resolution File|*.irf| | 0");
  }

  std::vector<std::vector<bool>> states;
  int32_t rows = 0;
  // The help button (9) marks each moment the states are taken.
  const auto look = [&](const kit::Message* m) {
    if (!button(m, 9)) return;
    states.push_back({on(213, 1370), on(252, 1390), on(252, 1376), on(259, 1395)});
    res::select_dialog(252);
    rows = res::grid_row_count(1376);
  };
  run("check 1450\ncheck 1375\nclick 9\nanswer 1\n"
      "check 1245\nspin 1390 3\ntab 1388 2\nclick 9\nanswer 1\n"
      "check 1450\ntab 1388 1\ncheck 1375\ntab 1388 2\nclick 9\nanswer 1\nclick 2\n",
      look);
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0], (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(states[1], (std::vector<bool>{false, true, true, true}));
  EXPECT_EQ(states[2], (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(res::log().of("help").back(), kedlo::editor().Manual_Dir + "dialog_template.htm");
  EXPECT_FALSE(kv::arrays().Refinement_Arrays_Allocated);  // Cancel changed nothing
}

// OK refused, the dialog left open: a blank file name, and a file the engine's reader refuses
// (its message shown, the name and kind of pattern 1 as before). The radiation set before the
// check stays.
TEST_F(KedloTemplate, RefusalsKeepTheDialogOpen) {
  kedlo_test::write("big.irf", "table ireso 4\n!   Points\n 500\n");
  run("check 1379\ncheck 1450\nclick 1\nanswer 1\ntype 1370 \"big.irf\"\nclick 1\nanswer 1\nclick 2\n");
  const std::vector<std::string> b = boxes();
  ASSERT_EQ(b.size(), 2u) << testing::PrintToString(b);
  EXPECT_EQ(b[0], "Error Message | Instrumental Resolution File is neccesary...");
  EXPECT_EQ(b[1].rfind("Error Message | Error reading Instrumental Resolution File: big.irf", 0), 0u) << b[1];
  EXPECT_EQ(kv::pat(1).Job, 3);
  EXPECT_EQ(kv::pat(1).Ls2, 4);
  EXPECT_EQ(kv::pat(1).Res, 0);
  EXPECT_TRUE(kv::run().Irf_File_Name(1).trimmed().empty());
}

}  // namespace
