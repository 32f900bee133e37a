// The checker's program driven headless by scripts: the command line and its control file,
// dialog 102 filled from it, the file selector's pre-read of CIF and powder files, the
// enabling by format, Run with its checks, the runs that go on after a failure, Exit and the
// close request, and the help file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "murvlib/murv_messages.h"
#include "murvlib/tests/scratch_support.h"
#include "symmetry_tools/zentova.h"

// The platform's font and display libraries keep what they allocate until the process ends.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace fs = std::filesystem;
namespace res = kit::res;
namespace ctl = zentova::ctl;
using zentova::settings;

// What the dialog shows.
struct Shown {
  std::string code, title, cell, lambda, file, threshold;
  int32_t system = 0, format = 0;
  bool centred = false, n_sigma_on = false, powder_fields_on = false;
};

Shown shown() {
  Shown s;
  s.code = res::get_text(ctl::code);
  s.title = res::get_text(ctl::title);
  s.cell = res::get_text(ctl::cell);
  s.lambda = res::get_text(ctl::lambda);
  s.file = res::get_text(ctl::file);
  s.threshold = res::get_text(ctl::threshold);
  s.system = res::get_option(ctl::system);
  s.format = res::get_option(ctl::format);
  s.centred = res::get_check(ctl::centred);
  s.n_sigma_on = res::get_state(ctl::n_sigma) == kit::FieldState::Enabled &&
                 res::get_state(ctl::n_sigma_label) == kit::FieldState::Enabled;
  s.powder_fields_on = res::get_state(ctl::max_angle) == kit::FieldState::Enabled &&
                       res::get_state(ctl::dfw) == kit::FieldState::Enabled;
  return s;
}

class Zentova_Program : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("KORVALIN");
    murv::messages_state.reset();
    scratch_ = std::make_unique<murv_test::ScratchDir>("zentova_dialog", true);
    res::start(zentova::zentova_resources());
  }
  void TearDown() override {
    zentova::dialog_probe() = nullptr;
    res::finish();
    unsetenv("KORVALIN");
    scratch_.reset();
  }

  // The program under the script; `look` sees every message with the dialog loaded.
  int run(const std::vector<std::string>& args, const std::string& script,
          const std::function<void(const kit::Message&)>& look = {}) {
    zentova::dialog_probe() = look;
    res::play_script(script);
    const int status = zentova::Zentova_Main(args);
    EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
    return status;
  }
  // What the dialog shows after each press of the button.
  std::vector<Shown> after_each(int32_t button, const std::vector<std::string>& args, const std::string& script) {
    std::vector<Shown> out;
    EXPECT_EQ(run(args, script, [&](const kit::Message& m) {
                if (m.kind == kit::MsgKind::PushButton && m.value1 == button) out.push_back(shown());
              }),
              0);
    return out;
  }
  // A data file copied into the working folder; its absolute path.
  std::string copy(const std::string& name) {
    fs::copy_file(fs::path(KV_TEST_DATA) / name, fs::current_path() / name, fs::copy_options::overwrite_existing);
    return (fs::current_path() / name).string();
  }
  static std::vector<std::string> boxes() { return res::log().of("box"); }
  static std::string info_window() {
    return murv::messages_state.info_open ? res::child_contents(murv::messages_state.info_handle) : "";
  }

  std::unique_ptr<murv_test::ScratchDir> scratch_;
};

TEST_F(Zentova_Program, CommandLineDirectoryAndControlFile) {
  scratch_->file("d/", "");
  scratch_->file("d/job.cfl",
                 "TITL Zircon\nSYST o\nCENT N\nFILE /elsewhere/zr.hkl\nCELL 6.6 6.6 5.98 90 90 90\nLAMB 1.5406\n"
                 "THRE 2.5\nPOWD\nHKL_ 3\nANGM 120\nDFWH 0.8\n");
  const fs::path start = fs::current_path();
  const std::vector<Shown> s = after_each(ctl::browse, {"d/job"}, "click 1003\nanswer 0\nclick 1029\n");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(fs::current_path(), start / "d");
  EXPECT_EQ(s[0].code, "job");
  EXPECT_EQ(s[0].title, "Zircon");
  EXPECT_EQ(s[0].cell, "  6.6000  6.6000  5.9800  90.000  90.000  90.000");
  EXPECT_EQ(s[0].lambda, "1.5406");
  EXPECT_EQ(s[0].system, 2);
  EXPECT_FALSE(s[0].centred);
  EXPECT_EQ(s[0].file, "zr.hkl");
  EXPECT_EQ(s[0].format, 4);  // POWD with HKL_ 3
  EXPECT_TRUE(s[0].powder_fields_on);
  EXPECT_FALSE(s[0].n_sigma_on);
  EXPECT_EQ(s[0].threshold, "2.50");
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(info_window(), "");  // Exit before any run writes nothing
}

TEST_F(Zentova_Program, ControlFileFailuresEndTheProgram) {
  struct Case {
    const char* text;  // nullptr: no file
    std::string box;
  };
  const Case cases[] = {
      {"TITL t\n", " | Crystallographic system was undefined!"},
      {"SYST Q\n", " | Illegal crystal system: Q"},
      {nullptr, "Error Message | Error opening the file: job.cfl (No such file or directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    res::finish();
    res::start(zentova::zentova_resources());
    fs::remove("job.cfl");
    if (c.text) scratch_->file("job.cfl", c.text);
    EXPECT_EQ(run({"job"}, "answer 1\n"), 1);
    EXPECT_EQ(boxes(), std::vector<std::string>{c.box});
  }
}

TEST_F(Zentova_Program, PreReadOfTheChosenFile) {
  const std::string cif = copy("zen_i41amd.cif"), r3c = copy("zen_r3c.cif"), powder = copy("zen_powder.hkl"),
                    pbso4 = copy("pbso4_pmmm1.hkl"), shelx = copy("zen_p21c.hkl");
  scratch_->file("late.hkl", "Pattern CELL: 1 2 3 90 90 90 Lambda: 1.54 CELL: 4 5 6 90 90 90\n 5  SPGr: F m -3 m <-\n");
  scratch_->file("early.hkl", "Pattern CELL: 1 2 3 90 90 90 Lambda: 1.54\n 5  SPGr: \n");
  std::vector<bool> cif_flags;
  std::vector<Shown> s;
  ASSERT_EQ(run({},
                "click 1003\nanswer 1 \"" + cif + "\"\nclick 1003\nanswer 1 \"" + r3c + "\"\n" +
                    "click 1003\nanswer 1 \"" + powder + "\"\nclick 1003\nanswer 1 \"" + pbso4 + "\"\n" +
                    "type 1020 \"\"\nclick 1003\nanswer 1 \"" + fs::absolute("late.hkl").string() + "\"\n" +
                    "type 1020 \"\"\nclick 1003\nanswer 1 \"" + fs::absolute("early.hkl").string() + "\"\n" +
                    "click 1003\nanswer 1 \"" + shelx + "\"\nclick 1029\n",
                [&](const kit::Message& m) {
                  if (m.kind != kit::MsgKind::PushButton || m.value1 != ctl::browse) return;
                  s.push_back(shown());
                  cif_flags.push_back(settings().cif_input);
                }),
            0);
  ASSERT_EQ(s.size(), 7u);
  // CIF: item 3, the cell from the file, the system from the group, the wavelength (f12.5).
  EXPECT_EQ(s[0].format, 3);
  EXPECT_EQ(s[0].cell, "          6.50000          6.50000         14.10000   90.0000   90.0000   90.0000");
  EXPECT_EQ(s[0].system, 3);
  EXPECT_EQ(s[0].lambda, "0.71073");
  EXPECT_EQ(s[0].code, "zen_i41amd");  // the code field was blank
  EXPECT_EQ(s[0].file, cif);
  // A wavelength of a one-row loop; a trigonal group is item 4.
  EXPECT_EQ(s[1].lambda, "1.54056");
  EXPECT_EQ(s[1].system, 4);
  EXPECT_EQ(s[1].code, "zen_i41amd");  // kept once given
  // The refinement program's per-phase files: powder, "Lambda:", "CELL:" after it, "SPGr:".
  EXPECT_EQ(s[2].format, 4);
  EXPECT_TRUE(s[2].powder_fields_on);
  EXPECT_FALSE(s[2].n_sigma_on);
  EXPECT_EQ(s[2].lambda, "1.5406");
  EXPECT_EQ(s[2].cell, "6.5000    6.5000   14.1000   90.0000   90.0000   90.0000");
  EXPECT_EQ(s[2].system, 3);
  EXPECT_EQ(s[3].lambda, "1.9090");
  EXPECT_EQ(s[3].system, 2);  // "P m m m" cut before "<--"
  // Only a "CELL:" after "Lambda:" is seen.
  EXPECT_EQ(s[4].cell, "4 5 6 90 90 90");
  EXPECT_EQ(s[4].system, 6);
  EXPECT_EQ(s[5].cell, "");
  EXPECT_EQ(s[5].system, 6);  // a blank symbol leaves the list
  // A list without "Pattern": SHELX, n sigma enabled.
  EXPECT_EQ(s[6].format, 1);
  EXPECT_TRUE(s[6].n_sigma_on);
  EXPECT_FALSE(s[6].powder_fields_on);
  // Every choice says again whether the file is a CIF.
  EXPECT_EQ(cif_flags, (std::vector<bool>{true, true, false, false, false, false, false}));
  EXPECT_EQ(res::log().of("file").front(), "Load Reflections File | Reflections File|*.hkl;*.cif| | 12");
}

TEST_F(Zentova_Program, FormatItemsEnableTheirFields) {
  std::vector<Shown> s;
  ASSERT_EQ(run({}, "select 1024 4\nselect 1024 2\nselect 1024 4\nselect 1024 3\nclick 1029\n",
                [&](const kit::Message& m) {
                  if (m.kind == kit::MsgKind::FieldChanged && m.value1 == ctl::format) s.push_back(shown());
                }),
            0);
  ASSERT_EQ(s.size(), 4u);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool powder = i % 2 == 0;
    EXPECT_EQ(s[i].powder_fields_on, powder) << i;
    EXPECT_EQ(s[i].n_sigma_on, !powder) << i;
  }
  EXPECT_EQ(settings().hkl_format, 2);
  EXPECT_FALSE(settings().powder);
}

TEST_F(Zentova_Program, RunChecksTheDialogAndRunsAgain) {
  copy("zen_i2b11.hkl");
  std::vector<std::string> reports;
  const int status = run(
      {},
      "type 1008 \"i2b\"\ntype 1020 \"5 6 7 90 100\"\nclick 1028\nanswer 1\n"            // five numbers
      "type 1020 \"5 6 7 90 100 90\"\nclick 1028\nanswer 1\n"                            // blank file
      "type 1002 \"zen_i2b11\"\ncheck 1006\nclick 1028\n"                                  // ".hkl" added
      "check 1006\nclick 1028\n"
      "click 1029\n",
      [&](const kit::Message& m) {
        if (m.kind == kit::MsgKind::PushButton && m.value1 == ctl::run) reports.push_back(murv_test::slurp("i2b.spg"));
      });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(boxes(), (std::vector<std::string>{
                         "Error Message | Bad Cell Parameters!",
                         "Warning Message | Please, Check your Input Information. Try again!"}));
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports[0], "");
  EXPECT_EQ(reports[1], "");
  // Centred settings: tested in the last run only.
  EXPECT_EQ(reports[2].find("I 2/c 1 1"), std::string::npos);
  EXPECT_NE(reports[2].find("Check centred cells?: N"), std::string::npos);
  EXPECT_NE(reports[3].find("I 2/c 1 1"), std::string::npos);
  EXPECT_NE(reports[3].find("Check centred cells?: Y"), std::string::npos);
  // Exit closes the information window's text with three lines (the window shows its line
  // ends as LF).
  const std::string window = info_window();
  ASSERT_GT(window.size(), 24u);
  EXPECT_EQ(window.substr(window.size() - 25), "\n\n Program finished OK!\n\n");
}

// Too few good reflections: the question-style box, then the program ends (status 1) with
// the report of the list read and without the closing lines; no message reaches the dialog.
TEST_F(Zentova_Program, TooFewGoodReflectionsEndTheProgram) {
  scratch_->file("few.hkl",
                 "   1   0   0  100.00    1.00\n   0   1   0  100.00    1.00\n   1   1   1    1.00    1.00\n");
  int probes_after_run = 0;
  const int status = run({},
                         "type 1008 \"few\"\ntype 1020 \"5 6 7 90 100 90\"\ntype 1002 \"few.hkl\"\nclick 1028\nanswer 1\n",
                         [&](const kit::Message& m) {
                           if (m.kind == kit::MsgKind::PushButton && m.value1 == ctl::run) ++probes_after_run;
                         });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(probes_after_run, 0);
  EXPECT_EQ(boxes(), std::vector<std::string>{" | Too few GOOD reflections! \r\nHumm..., re-measure your crystal!"});
  const std::string report = murv_test::slurp("few.spg");
  EXPECT_NE(report.find(" => List of read reflections:"), std::string::npos);
  EXPECT_EQ(report.find("LIST OF POSSIBLE"), std::string::npos);
  EXPECT_EQ(info_window().find("Program finished OK!"), std::string::npos);
}

TEST_F(Zentova_Program, CloseRequestLeavesWithoutTheClosingLines) {
  copy("zen_p21c.hkl");
  ASSERT_EQ(run({}, "type 1020 \"5 6 7 90 100 90\"\ntype 1002 \"zen_p21c.hkl\"\ntype 1008 \"p\"\nclick 1028\nclose\n"), 0);
  const std::string window = info_window();
  EXPECT_NE(window.find("LIST OF POSSIBLE SPACE GROUPS"), std::string::npos);
  EXPECT_EQ(window.find("Program finished OK!"), std::string::npos);
}

TEST_F(Zentova_Program, HelpFileFromTheSuiteDirectory) {
  // Without KORVALIN (or with a blank one) there is no suite folder: Help does nothing, and
  // no page is looked for beside the program.
  for (const char* korvalin : {static_cast<const char*>(nullptr), "   "}) {
    SCOPED_TRACE(korvalin ? "KORVALIN blank" : "KORVALIN unset");
    if (korvalin) setenv("KORVALIN", korvalin, 1);
    else unsetenv("KORVALIN");
    ASSERT_EQ(run({}, "click 9\nclick 1029\n"), 0);
    EXPECT_TRUE(res::log().of("help").empty());
    EXPECT_TRUE(boxes().empty());
    res::finish();
    res::start(zentova::zentova_resources());
  }
  res::start(zentova::zentova_resources());
  // A suite folder deeper than a typed file name's 150 characters is kept whole.
  const std::string suite = "/opt/" + std::string(200, 'k');
  setenv("KORVALIN", suite.c_str(), 1);
  // No such file on this machine: the kit's box says so (and is answered).
  ASSERT_EQ(run({}, "click 9\nanswer 1\nclick 1029\n"), 0);
  EXPECT_EQ(res::log().of("help"), std::vector<std::string>{suite + "/Html/zentova.html"});
}

// A whole session as a user makes it (also run on a real X server): a control file, a run,
// the report.
TEST_F(Zentova_Program, SmokeSession) {
  copy("zen_powder.hkl");
  scratch_->file("tet.cfl",
                 "TITL powder\nSYST T\nFILE zen_powder.hkl\nCELL 6.5 6.5 14.1 90 90 90\nLAMB 1.5406\nPOWD\nHKL_ 3\n"
                 "ANGM 70\nDFWH 0.3\n");
  ASSERT_EQ(run({"tet.cfl"}, "click 1028\nclick 1029\n"), 0);
  EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  EXPECT_EQ(murv_test::slurp("tet.spg"), murv_test::slurp(fs::path(KV_TEST_DATA) / "golden_powder.spg"));
}

}  // namespace
