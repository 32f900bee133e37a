// The general and pattern dialogs driven headless: what each shows for the model's values,
// what OK, Cancel and the pages store, Add and Delete against the pattern store, and every
// fixture of the engine's round trips confirmed through every dialog unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_pattern_tables.h"
#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/window_messages.h"
#include "kit/qt/backend.h"
#include "murvlib/murv_string_utilities.h"
#include "murvlib/tests/scratch_support.h"
#include "murvlib/tests/test_support.h"
#include "refinement/control_file/kv_pcr_reader.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"
#include "refinement/store/kv_store.h"

// The LeakSanitizer runtime calls this hook by name at start-up, so nothing in the program refers
// to it. Each "leak:" line drops the reports whose stack passes through a matching module; here
// these are the font, X11, D-Bus and GLib libraries behind the window kit. Leaks in the editor's
// own code are still reported.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace fs = std::filesystem;
namespace res = kit::res;
using kedlo::editor;

// The path starts from KV_SOURCE_DIR, given by the build, so the file is found whatever the
// working directory is; the tests themselves read and write by relative names.
std::string fixture(const std::string& name) {
  return murv_test::slurp(fs::path(KV_SOURCE_DIR) / "refinement/tests/data/pcr" / name);
}

// Binary mode keeps the line ends as given, which matters where saved text is compared byte for
// byte. The stream is a temporary, so the file is flushed and closed when the statement ends and
// can be read on the next line. An earlier file of that name is replaced.
void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Cuts blanks at both ends, not tabs. For a text of blanks alone the first search gives npos, and
// npos + 1 wraps to 0, so everything is erased; the min() then keeps the second erase within the
// empty string.
std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  return s;
}

// The first line where two texts differ, for a short failure message.
std::string first_difference(const std::string& a, const std::string& b) {
  // For "ab\ncd\n" against "ab\nce\n" the walk stops at i = 4, the line start found is 3, and the
  // result shows "cd" against "ce". If one text is the beginning of the other, i ends at the
  // length of the shorter one.
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  // The search goes back from i - 1, not i: when the texts part exactly at a line end of the
  // first, a search from i would find that line end and skip the line that is to be shown.
  const std::size_t start = a.rfind('\n', i == 0 ? 0 : i - 1);
  const std::size_t from = start == std::string::npos ? 0 : start + 1;
  // A last line without a line end gives npos here; the difference is then a very large count,
  // which substr cuts to the end of the text. The start is valid in both texts because they agree
  // up to i.
  return "got: " + a.substr(from, a.find('\n', i) - from) + "\nwant: " + b.substr(from, b.find('\n', i) - from);
}

// Any state but Disabled counts as on. The field is looked up in the dialog or tab page selected
// at that moment, so a probe that asks about a field on a tab page calls select_dialog for that
// page first.
bool on(int32_t field) { return res::get_state(field) != kit::FieldState::Disabled; }

// Gives each test a fresh model, a freshly started kit, and a scratch directory with its own HOME.
// The model, the editor state and the message log are program-wide, which is why the helpers can
// be static, and why a test that loops over cases calls new_job again for each case that must
// start clean.
class Dialogs : public ::testing::Test {
 protected:
  // The order matters: the scratch directory comes before the files written by relative names,
  // HOME is redirected before the editor settings are read, and the state is reset before the kit
  // starts and the main window opens.
  void SetUp() override {
    scratch_ = std::make_unique<murv_test::ScratchDir>("kedlo_dialogs", true);
    fs::create_directories(scratch_->dir() / "home");
    // Copied into a string at once, because the setenv below may overwrite or free the text that
    // getenv points to.
    if (const char* h = std::getenv("HOME")) old_home_ = h;
    setenv("HOME", (scratch_->dir() / "home").c_str(), 1);
    kv::reset_program_state();
    murv::string_utilities_state.reset();
    editor().reset();
    kedlo::editor_dialogs() = {};
    kedlo::dialog_probe() = nullptr;
    res::start(kedlo::kedlo_resources());
    res::bind_window_messages();
    kedlo::bind_editor_engine();
    res::play_script("");
    for (const char* n : {"cw.dat", "p1.dat", "p2.dat", "tof.dat", "ed.xy", "tof.irf", "ed.irf", "lx.int", "lx1.int",
                          "lx2.int", "spec.his", "sx1.int", "job.dat", "an.dat", "sx.int"})
      write(n, "x\n");
    write("a.hkl", "reflections of a phase\n CELL: 9.5 6.0 7.0 90.0 100.0 90.0\n");
    kedlo::Read_Editor_Settings();
    kedlo::Open_Main_Window();
  }
  // Undoes SetUp in an order that leaves nothing dangling: the probe goes first since it may hold
  // references to locals of the finished test, the two reader hooks are set to null before the
  // model is reset, and the scratch directory goes last.
  void TearDown() override {
    kedlo::dialog_probe() = nullptr;
    res::finish();
    kv::pcr_reading_defaults() = nullptr;
    kv::pattern_irf_reader() = nullptr;
    kv::reset_program_state();
    // An empty old_home_ means that HOME was not set before the test, or was set to nothing; in
    // both cases the variable is removed.
    if (old_home_.empty()) unsetenv("HOME");
    else setenv("HOME", old_home_.c_str(), 1);
    scratch_.reset();
  }

  // A new job with n patterns (the store grown with them).
  static void new_job(int32_t n) {
    // The Edited flag is cleared before New_PCR_File so that the new job does not start from one
    // with unsaved changes, which the short scripts of these tests do not provide for.
    res::play_script("");
    editor().Edited = false;
    kedlo::New_PCR_File();
    for (int32_t i = 0; i < n; ++i) {
      // The second extent of FF is the number of patterns the store has room for. It must be grown
      // before npatt is raised, so that the count does not run ahead of the arrays. With room for
      // one pattern, the first pass skips the growth and the second calls Increase_Patterns.
      if (kv::dims().npatt + 1 > kv::arrays().FF.extent(2)) {
        ASSERT_TRUE(kv::Increase_Patterns());
      }
      ++kv::dims().npatt;
    }
    kv::runc().Nph = 1;
  }

  // Goes through the editor's own opening: the text is written as job.pcr, and the job code "job"
  // makes Open_PCR_File pick that file. A message box during the opening fails the test. The
  // ASSERT leaves just this helper, not the test that called it.
  static void open_file(const std::string& text) {
    write("job.pcr", text);
    kedlo::set_job_code("job");
    kedlo::Open_PCR_File();
    ASSERT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  }

  // Runs `dialog` under `script`; `seen` is called at the dialog's opening (m null) and after
  // each message it handled.
  static void play(const std::function<void()>& dialog, const std::string& script,
                   std::function<void(int32_t, const kit::Message*)> seen = nullptr) {
    // The log is emptied first, so that boxes() after a call lists the message boxes of this run
    // alone. A test that needs the boxes of an earlier run has to read them before it calls play
    // again.
    kit::qt::Backend::instance().log().clear();
    kedlo::dialog_probe() = std::move(seen);
    res::play_script(script);
    try {
      // Blocks until the dialog closes, taking its input from the script. If the script runs out
      // while the dialog or a box still waits, the kit throws; the handler turns that into a
      // failure that lists the boxes shown, which usually names the answer the script lacks.
      dialog();
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what() << "\n" << testing::PrintToString(res::log().of("box"));
    }
    // The probe is dropped before the caller's locals, which it captured by reference, can go
    // away. The check after it catches the opposite mistake to a short script: commands left over
    // because the dialog closed sooner than the script expected.
    kedlo::dialog_probe() = nullptr;
    EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
  }

  // Each entry reads "title | text", as in "Error Message | Format is incompatible", so one
  // comparison checks the kind of box and its wording.
  static std::vector<std::string> boxes() { return res::log().of("box"); }

  std::unique_ptr<murv_test::ScratchDir> scratch_;
  std::string old_home_;
};

// ---- general dialog and annealing options ------------------------------------------------------

// On a screen: a dialog stays above the main window it was opened from (a click there never
// hides it), opens as large as its content asks within the screen (Output's three tabs shown
// whole), and Help without an installed manual says which file it looked for.
TEST_F(Dialogs, OnTheScreen) {
  new_job(1);
  auto& be = kit::qt::Backend::instance();
  struct Case {
    const char* name;
    std::function<void()> dialog;
    int32_t id, widest;  // the field that needs the most room
    std::size_t helps;   // the help pages its Help button opens
  };
  // The last number is how many boxes one press of Help (button 9) raises. The script needs
  // exactly that many answers before button 2 can cancel: one for General, two for Output.
  const Case cases[] = {{"General", kedlo::Dialog_General, 103, 1079, 1},
                        {"Output", kedlo::Dialog_Output, 326, 1550, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool looked = false;
    std::string answers;
    for (std::size_t k = 0; k < c.helps; ++k) answers += "answer 1\n";
    play(c.dialog, "click 9\n" + answers + "click 2\n", [&](int32_t d, const kit::Message* m) {
      if (d != c.id || m || looked) return;
      looked = true;
      EXPECT_EQ(be.dialog_parent(c.id), 0);
      const auto [w, h] = be.dialog_size(c.id);
      const auto field = be.field_look(c.id, c.widest);
      // A field must get the width it wants, or the screen width less 64 if that is smaller. On a
      // screen 800 wide, a field that wants 900 passes with 736.
      EXPECT_GE(field.width, std::min(field.wanted_width, be.screen_width() - 64));
      EXPECT_LE(w, be.screen_width());
      EXPECT_LE(h, be.screen_height());
    });
    // Without this check a probe that did not run at the opening would let all the expectations
    // inside it pass unseen.
    EXPECT_TRUE(looked);
    ASSERT_EQ(boxes().size(), c.helps);
    EXPECT_NE(boxes()[0].find("Help | No help is installed here: the help file "), std::string::npos) << boxes()[0];
    EXPECT_NE(boxes()[0].find("kedlo_htman/dialog_"), std::string::npos) << boxes()[0];
  }
  // The Fourier filter's count of points, in steps of half a point: "12.5", not "12.500000".
  kv::pat(1).Nba = -2;
  // The page is read through the backend's shown_text, which gives what the user sees, not the
  // number kept behind the field. The first "click 2" cancels the background page, the second the
  // patterns dialog.
  kv::pat(1).Fourier_Window = 12.5f;
  std::string count;
  play(kedlo::Dialog_Patterns, "click 1133\nclick 2\nclick 2\n", [&](int32_t d, const kit::Message* m) {
    if (d == 118 && !m) count = be.shown_text(118, 1112);
  });
  EXPECT_EQ(count, "12.5");
}

TEST_F(Dialogs, GeneralTitleRules) {
  // A title must not be rebuilt from the field unless it was typed. The field shows 80 of these
  // 100 letters, yet the untouched title keeps all 100, as well as the blanks after COMM. A typed
  // title is cut to 80, and with Old_Format_Flag set it gets "COMM " in front, which does not
  // count towards the 80.
  const std::string long_title(100, 'x');
  struct Case {
    const char* name;
    std::string line;
    bool single;
    std::string typed;  // "" leaves the field
    std::string shown, stored;
  } cases[] = {
      {"COMM with blanks, untouched", "  COMM   Iron oxide", true, "", "Iron oxide", "COMM   Iron oxide"},
      {"typed, one-pattern layout", "  COMM   Iron oxide", true, "Iron oxides", "Iron oxide", "COMM Iron oxides"},
      {"typed, NPATT layout", "COMM Iron oxide", false, "Iron oxides", "Iron oxide", "Iron oxides"},
      {"longer than 80, untouched", "COMM " + long_title, true, "", std::string(80, 'x'), "COMM " + long_title},
      {"longer than 80, typed", "COMM x", true, long_title, "x", "COMM " + std::string(80, 'x')},
      {"COMMON is cut as COMM", "COMMON phase", false, "", "ON phase", "COMMON phase"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    new_job(1);
    kv::runc().Pcr_Title = c.line;
    kv::runc().Old_Format_Flag = c.single;
    std::string shown;
    play(kedlo::Dialog_General, (c.typed.empty() ? "" : "type 1023 \"" + c.typed + "\"\n") + "click 1\n",
         [&](int32_t d, const kit::Message* m) {
           if (d == 103 && !m) shown = res::get_text(1023);
         });
    EXPECT_EQ(shown, c.shown);
    // Both ends are trimmed before comparing, so the test says nothing about the leading blanks of
    // the stored line; the blanks inside it are compared.
    EXPECT_EQ(trimmed(std::string(kv::runc().Pcr_Title.view())), c.stored);
  }
}

TEST_F(Dialogs, GeneralRunModes) {
  // The radios 1001, 1002 and 1003 stand for Cry 0, 1 and 3. The values 2 and 4 have no radio: the
  // dialog shows 1001, but OK must not store 0 for them, so both come back as they were. With Cry
  // 2, choosing 1002 does store 1. Cry 2 alone raises the information box, hence the extra answer
  // in its scripts.
  struct Case {
    int32_t cry;
    std::string script;
    bool info_box, sa_enabled;
    int32_t radio, stored;
  } cases[] = {
      {0, "click 1\n", false, false, 1001, 0},
      {1, "click 1\n", false, false, 1002, 1},
      {3, "click 1\n", false, true, 1003, 3},
      {2, "answer 1\nclick 2\n", true, false, 1001, 2},
      {2, "answer 1\nclick 1\n", true, false, 1001, 2},     // no radio chosen: kept
      {2, "answer 1\nclick 1002\nclick 1\n", true, false, 1001, 1},
      {4, "click 1\n", false, false, 1001, 4},
      {0, "click 1003\nclick 1\n", false, false, 1001, 3},
      {3, "click 1001\nclick 1\n", false, true, 1003, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cry) + ": " + c.script);
    new_job(1);
    kv::runc().Cry = c.cry;
    int32_t radio = 0;
    bool sa = false;
    std::vector<bool> sa_after;
    play(kedlo::Dialog_General, c.script, [&](int32_t d, const kit::Message* m) {
      if (d != 103) return;
      if (!m) {
        radio = res::get_radio(1001);
        sa = on(1040);
      } else if (m->kind == kit::MsgKind::FieldChanged) {
        // One entry is added for each field change, so a script that clicks 1003 must leave
        // exactly one entry, with the options button already on before OK is pressed.
        sa_after.push_back(on(1040));
      }
    });
    EXPECT_EQ(boxes(), c.info_box ? std::vector<std::string>{"Information Message | Option not available in Kedlo"}
                                  : std::vector<std::string>{});
    EXPECT_EQ(radio, c.radio);
    EXPECT_EQ(sa, c.sa_enabled);
    EXPECT_EQ(kv::runc().Cry, c.stored);
    if (c.script.rfind("click 1003", 0) == 0) {
      EXPECT_EQ(sa_after, std::vector<bool>{true});  // enabled at once
    }
  }
}

TEST_F(Dialogs, AnnealingOptionsShowAndStore) {
  new_job(1);
  kv::Run_Controls& r = kv::runc();
  // Button 1040, which opens the annealing options, is enabled on opening only for Cry 3, so
  // without this line the script could not reach dialog 146.
  r.Cry = 3;
  // List positions differ from the stored values: NAlgor 2 shows as entry 1, and choosing entry 2
  // stores 0. In the same way InitConf 0 shows as entry 2, and entry 1 stores 1. The expectations
  // below check the two directions separately.
  r.NAlgor = 2;
  r.InitConf = 0;
  r.ISwap = 0;
  r.Nsolu = 3;
  r.Num_Ref = 200;
  r.Nscalef = 1;
  r.T_ini = 12.5f;
  r.Anneal = 0.85f;
  r.Accept = 0.1f;
  r.NumTemps = 30;
  r.Nconfg = 100;
  r.NumThCyc = 4;
  r.Seed_Random.fill(0);
  r.Var_Real_Imag = 3;
  // The flags 1, 0, 1 become the rows "x-x". The script later sets the count to 0 and confirms,
  // which makes these three values the ones that must survive.
  r.Real_Imag_Switch(1) = 1;
  r.Real_Imag_Switch(2) = 0;
  r.Real_Imag_Switch(3) = 1;
  std::map<std::string, std::string> seen;
  play(kedlo::Dialog_General,
       "click 1040\nselect 1220 2\ncheck 1228\nspin 1229 7\nspin 1230 0\nselect 1223 1\ntype 1221 \"20.0\"\nclick 1\n"
       "click 2\n",
       [&](int32_t d, const kit::Message* m) {
         if (d != 146) return;
         if (!m) {
           seen["label"] = res::get_text(1009);
           seen["algorithm"] = std::to_string(res::get_option(1220));
           seen["init"] = std::to_string(res::get_option(1223));
           seen["T"] = res::get_text(1221);
           seen["seed"] = std::to_string(res::get_integer(1029));
           seen["swap"] = on(1229) ? "on" : "off";
           std::string rows;
           for (int32_t i = 1; i <= 3; ++i)
             rows += std::string(res::get_cell_check(1231, 1, i) ? "x" : "-");
           seen["rows"] = rows;
           seen["grid"] = on(1231) ? "on" : "off";
         } else if (m->kind == kit::MsgKind::FieldChanged && m->value1 == 1220) {
           seen["label after"] = res::get_text(1009);
         } else if (m->kind == kit::MsgKind::FieldChanged && m->value1 == 1228) {
           seen["swap after"] = on(1229) ? "on" : "off";
         }
       });
  EXPECT_EQ(seen["label"], "Percentage of accepted configurations for convergence:");
  EXPECT_EQ(seen["label after"], "Lowest admissible average step for convergence:");
  EXPECT_EQ(seen["algorithm"], "1");
  EXPECT_EQ(seen["init"], "2");
  EXPECT_EQ(seen["T"], "12.500");
  EXPECT_EQ(seen["seed"], "0");
  EXPECT_EQ(seen["swap"], "off");
  EXPECT_EQ(seen["swap after"], "on");
  EXPECT_EQ(seen["rows"], "x-x");
  EXPECT_EQ(seen["grid"], "on");
  // Stored by 146's OK and kept by 103's Cancel.
  EXPECT_EQ(r.NAlgor, 0);
  EXPECT_EQ(r.InitConf, 1);
  EXPECT_EQ(r.ISwap, 7);
  EXPECT_FLOAT_EQ(r.T_ini, 20.0f);
  EXPECT_EQ(r.Var_Real_Imag, 3);  // a count of 0 keeps the count and the flags
  EXPECT_EQ(r.Real_Imag_Switch(1), 1);
  EXPECT_EQ(r.Real_Imag_Switch(2), 0);
  EXPECT_EQ(r.Real_Imag_Switch(3), 1);
  EXPECT_EQ(r.Seed_Random(1), 0);
  EXPECT_EQ(r.Cry, 3);
}

TEST_F(Dialogs, AnnealingRowLabelsSeedsAndCancel) {
  // A negative seed is shown, and stored on OK, as 0; others pass unchanged. In the last two cases
  // 99 is entered over 77: Cancel keeps 77, OK stores 99. The "click 1" that the loop appends
  // confirms the general dialog underneath, so Cancel is tested on the options dialog alone.
  struct Case {
    int32_t seed;
    std::string script;
    int32_t shown, stored;
  } cases[] = {
      {0, "click 1\n", 0, 0}, {-5, "click 1\n", 0, 0}, {1234, "click 1\n", 1234, 1234},
      {77, "spin 1029 99\nclick 2\n", 77, 77}, {77, "spin 1029 99\nclick 1\n", 77, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    new_job(1);
    kv::runc().Cry = 3;
    kv::runc().Seed_Random.fill(c.seed);
    kv::runc().Var_Real_Imag = 0;
    // Starts at -1, a value no case expects, so a probe that misses the options dialog fails the
    // comparison instead of passing on a zero.
    int32_t shown = -1;
    play(kedlo::Dialog_General, "click 1040\n" + c.script + "click 1\n", [&](int32_t d, const kit::Message* m) {
      if (d == 146 && !m) shown = res::get_integer(1029);
    });
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(kv::runc().Seed_Random(1), c.stored);
  }
  // The grid follows the count: off at 0, on with a count.
  new_job(1);
  kv::runc().Cry = 3;
  std::vector<bool> grid;
  play(kedlo::Dialog_General, "click 1040\nspin 1230 12\nspin 1230 0\nclick 2\nclick 2\n",
       [&](int32_t d, const kit::Message* m) {
         if (d == 146 && (!m || (m->kind == kit::MsgKind::FieldChanged && m->value1 == 1230))) grid.push_back(on(1231));
       });
  EXPECT_EQ(grid, (std::vector<bool>{false, true, false, false}));  // the last as the count is left
  // Row labels with one and two digits, as many rows as the count.
  std::vector<std::string> labels;
  play(kedlo::Dialog_General, "click 1040\nspin 1230 12\nclick 2\nclick 2\n", [&](int32_t d, const kit::Message* m) {
    // The test for empty labels keeps the first reading, because the spin field reports again when
    // the script moves on from it.
    if (d == 146 && m && m->kind == kit::MsgKind::FieldChanged && m->value1 == 1230 && labels.empty())
      labels = {std::to_string(res::grid_row_count(1231)), res::get_grid_row_label(1231, 1),
                res::get_grid_row_label(1231, 9), res::get_grid_row_label(1231, 12)};
  });
  EXPECT_EQ(labels, (std::vector<std::string>{"12", "Coefficient #1", "Coefficient #9", "Coefficient #12"}));
  EXPECT_EQ(kv::runc().Var_Real_Imag, 0);  // cancelled
}

// ---- patterns dialog ------------------------------------------------------------------------------

struct Nav {
  // What the navigation part of the patterns dialog shows at one moment. The flags are positional:
  // a test that reads states[4] means Next, so a new field belongs at the end or every expected
  // list has to change with it.
  std::string counter, weight;
  std::vector<bool> states;  // First, Previous, Add, Delete, Next, Last, the five pages, weight
};

// To be called from a probe while dialog 107 is the selected one, since the texts and states are
// read from the current dialog.
Nav nav() {
  Nav n;
  n.counter = res::get_text(1035);
  n.weight = res::get_text(1132);
  for (int32_t id : {1136, 1137, 1138, 1139, 1140, 1141, 1022, 1133, 1134, 1039, 1129, 1132}) n.states.push_back(
      on(id));
  return n;
}

TEST_F(Dialogs, PatternsAddAndNavigate) {
  new_job(0);
  std::vector<Nav> seen;
  // Records the opening and each button handled while the dialog stays open. The OK that closes it
  // is not reported, so Add followed by OK gives two entries: the empty job and the job with one
  // pattern.
  auto record = [&](int32_t d, const kit::Message* m) {
    if (d == 107 && (!m || m->kind == kit::MsgKind::PushButton)) seen.push_back(nav());
  };
  play(kedlo::Dialog_Patterns, "click 1138\nclick 1\n", record);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].counter, "Pattern: 0/0");
  EXPECT_EQ(seen[0].states, (std::vector<bool>{false, false, true, false, false, false, false, false, false, false,
                                               false, false}));
  EXPECT_EQ(seen[1].counter, "Pattern: 1/1");
  EXPECT_EQ(seen[1].weight, "1.0000");
  EXPECT_EQ(seen[1].states,
            (std::vector<bool>{false, false, true, true, false, false, true, true, true, true, true, true}));
  EXPECT_EQ(kv::dims().npatt, 1);
  EXPECT_EQ(kv::pat(1).Job, 2);  // the new-job values of the slot
  EXPECT_TRUE(kv::runc().Old_Format_Flag);  // one pattern: the layout stays

  // Twelve patterns: Last shows 12/12; the weight goes with Next and OK, not with Cancel.
  new_job(12);
  for (int32_t p = 1; p <= 12; ++p) kv::pat(p).W_PAT = 1.0f;
  seen.clear();
  // The steps are Last, First, Next to pattern 2, 0.25 typed, Next (which stores it) to pattern 3,
  // Previous back to 2, 0.5 typed, OK. The value left in pattern 2 is therefore 0.5, and seen[1]
  // is the state right after Last.
  play(kedlo::Dialog_Patterns, "click 1141\nclick 1136\nclick 1140\ntype 1132 \"0.25\"\nclick 1140\nclick 1137\n"
                               "type 1132 \"0.5\"\nclick 1\n", record);
  EXPECT_EQ(seen[1].counter, "Pattern: 12/12");
  EXPECT_EQ(seen[1].states[4], false);
  EXPECT_FLOAT_EQ(kv::pat(2).W_PAT, 0.5f);
  EXPECT_FALSE(kv::runc().Old_Format_Flag);
  play(kedlo::Dialog_Patterns, "click 1140\ntype 1132 \"0.75\"\nclick 2\n");
  EXPECT_FLOAT_EQ(kv::pat(2).W_PAT, 0.5f);
  // A weight that does not read: a box, nothing moves.
  play(kedlo::Dialog_Patterns, "type 1132 \"abc\"\nclick 1140\nanswer 1\nclick 2\n", record);
  EXPECT_EQ(boxes().size(), 1u);
  EXPECT_FLOAT_EQ(kv::pat(1).W_PAT, 1.0f);
  // At 50 patterns Add changes nothing.
  new_job(50);
  // An unusual weight in the last slot shows that Add at the limit neither raises the count nor
  // refills slot 50 with the values of a new pattern.
  kv::pat(50).W_PAT = 0.3f;
  play(kedlo::Dialog_Patterns, "click 1141\nclick 1138\nclick 1\n");
  EXPECT_EQ(kv::dims().npatt, 50);
  EXPECT_FLOAT_EQ(kv::pat(50).W_PAT, 0.3f);
}

TEST_F(Dialogs, PatternsDeleteMovesTheStore) {
  // In both cases with three patterns the dialog ends on the last pattern left, "2/2". After the
  // middle one is deleted, slot 2 holds what was pattern 3, which its weight of 0.3 shows.
  struct Case {
    const char* name;
    int32_t patterns;
    std::string script;
    int32_t left;
    std::vector<float> weights;  // of the patterns left
    std::string counter;
  } cases[] = {
      {"middle of three", 3, "click 1140\nclick 1139\nclick 1\n", 2, {0.1f, 0.3f}, "Pattern: 2/2"},
      {"last of three", 3, "click 1141\nclick 1139\nclick 1\n", 2, {0.1f, 0.2f}, "Pattern: 2/2"},
      {"the only one", 1, "click 1139\nclick 1\n", 0, {}, "Pattern: 0/0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    new_job(c.patterns);
    for (int32_t p = 1; p <= c.patterns; ++p) {
      // Each pattern p carries its number in four places: weight p/10, Thmin p, Job p and a scale
      // of 10p. A delete that moved one table but not another would leave a slot with values of
      // two patterns.
      kv::pat(p).W_PAT = 0.1f * float(p);
      kv::pat(p).Thmin = float(p);
      kv::pat(p).Job = p;
      kv::params().Phase_Values(1, kv::PS_Scale, p) = 10.0f * float(p);
    }
    const int32_t columns = kv::arrays().FF.extent(2);
    Nav last;
    play(kedlo::Dialog_Patterns, c.script, [&](int32_t d, const kit::Message* m) {
      if (d == 107 && m && m->value1 == 1139) last = nav();
    });
    EXPECT_EQ(kv::dims().npatt, c.left);
    EXPECT_EQ(last.counter, c.counter);
    for (int32_t p = 1; p <= c.left; ++p) {
      EXPECT_FLOAT_EQ(kv::pat(p).W_PAT, c.weights[std::size_t(p - 1)]) << p;
      // The old number is recovered from the weight: the slot with 0.3 must also hold Thmin 3 and
      // scale 30, as these belonged to the old pattern 3.
      const float moved = c.weights[std::size_t(p - 1)] * 10.0f;
      EXPECT_FLOAT_EQ(kv::pat(p).Thmin, moved) << p;
      EXPECT_FLOAT_EQ(kv::params().Phase_Values(1, kv::PS_Scale, p), 100.0f * c.weights[std::size_t(p - 1)]) << p;
    }
    if (c.left > 0) {
      EXPECT_EQ(kv::arrays().FF.extent(2), columns - 1);  // the store shrank with the job
      // The freed slot as a new job has it.
      EXPECT_EQ(kv::pat(c.patterns).Job, 2);
      EXPECT_FLOAT_EQ(kv::pat(c.patterns).Thmin, 1.0f);
      EXPECT_FLOAT_EQ(kv::pat(c.patterns).Step, 0.02f);
    } else {
      EXPECT_EQ(kv::arrays().FF.extent(2), columns);  // one pattern's arrays are kept
      EXPECT_EQ(last.states, (std::vector<bool>{false, false, true, false, false, false, false, false, false, false,
                                                false, false}));
    }
  }
  // Add after deleting grows the store again.
  new_job(2);
  // Starts with two patterns: the delete leaves one and shrinks the arrays, then two Adds make
  // three. FF must end with exactly three columns, so Add has to grow what Delete gave back.
  play(kedlo::Dialog_Patterns, "click 1139\nclick 1138\nclick 1138\nclick 1\n");
  EXPECT_EQ(kv::dims().npatt, 3);
  EXPECT_EQ(kv::arrays().FF.extent(2), 3);
}

TEST_F(Dialogs, BackgroundKindsBothWays) {
  // A count met in the file stays as it is while its radio is left alone: 7 and -8 come back
  // unchanged. Picking the radio afresh gives 10 or -10 instead. The value -5 has no radio and
  // shows 1171, whose own value is 0, yet OK keeps -5, so the radio shown cannot simply be written
  // back.
  struct Case {
    int32_t nba;
    int32_t shown;  // 0: the resource's preselection (no radio of its own)
    std::string pick;
    int32_t stored;
  } cases[] = {
      {0, 1171, "", 0},       {-3, 1176, "", -3},     {-1, 1177, "", -1},     {-4, 1181, "", -4},
      {-2, 1174, "", -2},     {1, 1172, "", 1},       {7, 1173, "", 7},       {-8, 1175, "", -8},
      {0, 1171, "1173", 10},  {-4, 1181, "1175", -10}, {-5, 1171, "", -5},    {-5, 1171, "1175", -10},
      {7, 1173, "1171", 0},   {0, 1171, "1176", -3},  {0, 1171, "1177", -1},  {0, 1171, "1181", -4},
      {0, 1171, "1172", 1},   {-2, 1174, "1173", 10}, {-10, 1175, "1174", -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.nba) + " " + c.pick);
    new_job(1);
    kv::pat(1).Nba = c.nba;
    kv::pat(1).Fourier_Window = 12.5f;
    int32_t shown = 0;
    std::vector<bool> states;
    play(kedlo::Dialog_Patterns, "click 1133\n" + (c.pick.empty() ? "" : "click " + c.pick + "\n") +
         "click 1\nclick 1\n",
         [&](int32_t d, const kit::Message* m) {
           if (d == 118 && !m) {
             shown = res::get_radio(1171);
             states = {on(1112), on(1178), on(1105)};
           }
         });
    EXPECT_EQ(shown, c.shown);
    // The window field 1112 belongs to Nba -2, and the file name 1178 with its Browse button 1105
    // to Nba 1; for every other kind in the table they are off.
    EXPECT_EQ(states, (std::vector<bool>{c.nba == -2, c.nba == 1, c.nba == 1}));
    EXPECT_EQ(kv::pat(1).Nba, c.stored);
  }
  // Browse adds ".bac" to a name without one; Cry not 0 disables the page's button.
  new_job(1);
  std::string name;
  play(kedlo::Dialog_Patterns, "click 1133\nclick 1172\nclick 1105\nanswer 1 \"mybkg\"\nclick 2\nclick 2\n",
       [&](int32_t d, const kit::Message* m) {
         if (d == 118 && m && m->value1 == 1105) name = res::get_text(1178);
       });
  EXPECT_EQ(name, "mybkg.bac");
  kv::runc().Cry = 1;
  // Starts as true, so the test fails if the probe does not see the dialog open.
  bool background = true;
  play(kedlo::Dialog_Patterns, "click 2\n", [&](int32_t d, const kit::Message* m) {
    if (d == 107 && !m) background = on(1133);
  });
  EXPECT_FALSE(background);
}

TEST_F(Dialogs, ExcludedRegions) {
  new_job(1);
  // Grid cells are addressed column first: column 1 holds the lower limit and column 2 the upper
  // one, so cell (2,2) is the 180 of region 2.
  kv::pat(1).Nex = 2;
  kv::pat(1).Excl_Low(1) = 0.0f;
  kv::pat(1).Excl_High(1) = 5.0f;
  kv::pat(1).Excl_Low(2) = 100.0f;
  kv::pat(1).Excl_High(2) = 180.0f;
  std::string title, cell;
  // The third row left empty: refused with the box, nothing stored, then cancelled.
  play(kedlo::Dialog_Patterns, "click 1134\nspin 1181 3\nclick 1\nanswer 1\nclick 2\nclick 2\n",
       [&](int32_t d, const kit::Message* m) {
         if (d == 119 && !m) {
           title = res::get_dialog_title();
           // Field numbers are unique within a dialog, not across them: 1181 is the count of
           // regions here and a radio on the background page. That is why the probes test the
           // dialog number as well.
           cell = res::get_cell_text(1182, 2, 2);
         } else if (d == 119 && m && m->value1 == 1181 && m->kind == kit::MsgKind::FieldChanged) {
           // Appended instead of assigned because the count field may report more than once; the
           // checks below therefore cut the title at the first bar and search for the row text.
           title += " | " + std::to_string(res::grid_row_count(1182)) + " " + res::get_grid_row_label(1182, 3);
         }
       });
  EXPECT_EQ(title.substr(0, title.find(" | ")), "Exclude Regions: Pattern 1");
  EXPECT_NE(title.find(" | 3 Region 3"), std::string::npos) << title;
  EXPECT_EQ(cell, "180.00");
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | Cells are undefined. Please check it!"});
  EXPECT_EQ(kv::pat(1).Nex, 2);
  // Filled: stored with both columns.
  play(kedlo::Dialog_Patterns,
       "click 1134\nspin 1181 3\ncell 1182 1,3 \"60\"\ncell 1182 2,3 \"70.5\"\nclick 1\nclick 1\n");
  EXPECT_EQ(kv::pat(1).Nex, 3);
  EXPECT_FLOAT_EQ(kv::pat(1).Excl_Low(3), 60.0f);
  EXPECT_FLOAT_EQ(kv::pat(1).Excl_High(3), 70.5f);
  EXPECT_FLOAT_EQ(kv::pat(1).Excl_High(2), 180.0f);
  // A cell that does not read refuses too.
  play(kedlo::Dialog_Patterns, "click 1134\ncell 1182 1,1 \"x1\"\nclick 1\nanswer 1\nclick 2\nclick 2\n");
  EXPECT_EQ(boxes().size(), 1u);
  EXPECT_FLOAT_EQ(kv::pat(1).Excl_Low(1), 0.0f);
}

// ---- profile data ---------------------------------------------------------------------------------

TEST_F(Dialogs, ProfileDataFileNames) {
  // With the one-pattern layout the field shows the job code with the extension found on disk,
  // ".dat" winning over ".csv"; otherwise it shows the stored name and extension. A typed name is
  // split at its last dot if that comes after the last slash: "scan.v2.xy" gives "scan.v2" and
  // ".xy", while "run.1/scan" has no extension and keeps ".old".
  struct Case {
    const char* name;
    std::vector<std::string> files;  // of the job code
    bool single;
    std::string typed;  // "-" leaves the field
    std::string shown, name_stored, ext_stored;
  } cases[] = {
      {"xrdml only", {".xrdml"}, true, "-", "job.xrdml", "keep", ".old"},
      {"dat before csv", {".csv", ".dat"}, true, "job.csv", "job.dat", "job", ".csv"},
      {"last dot", {}, false, "scan.v2.xy", "keep.old", "scan.v2", ".xy"},
      {"no dot keeps the extension", {}, false, "scan", "keep.old", "scan", ".old"},
      {"a dot of a directory", {}, false, "run.1/scan", "keep.old", "run.1/scan", ".old"},
      {"blank", {}, false, " ", "keep.old", "", ".old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp creates job.dat, and earlier cases leave their own files. All three have to go, or the
    // probe for an extension would find a file the case did not list.
    for (const char* e : {".dat", ".csv", ".xrdml"}) fs::remove(std::string("job") + e);
    new_job(1);
    kedlo::set_job_code("job");
    for (const std::string& e : c.files) write("job" + e, "x\n");
    kv::runc().Old_Format_Flag = c.single;
    kv::front().File_Code(1) = "keep";
    kv::front().Data_File_Ext(1) = ".old";
    std::string shown;
    play([] { kedlo::Dialog_PatDataFile(1); },
         (c.typed == "-" ? std::string() : "type 1099 \"" + c.typed + "\"\n") + "click 1\n",
         [&](int32_t d, const kit::Message* m) {
           if (d == 300 && !m) {
             // Fields on a tab page are reached through the page's own dialog number, here 304,
             // and not through 300, the dialog that frames the pages.
             res::select_dialog(304);
             shown = res::get_text(1099);
           }
         });
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(kv::front().File_Code(1).trimmed(), c.name_stored);
    EXPECT_EQ(kv::front().Data_File_Ext(1).trimmed(), c.ext_stored);
  }
  // Browse on a name without extension appends the probed one.
  write("job.dat", "x\n");
  std::string browsed;
  play([] { kedlo::Dialog_PatDataFile(1); }, "click 1105\nanswer 1 \"scan\"\nclick 2\n",
       [&](int32_t d, const kit::Message* m) {
         if (d == 300 && m && m->value1 == 1105) {
           res::select_dialog(304);
           browsed = res::get_text(1099);
         }
       });
  EXPECT_EQ(browsed, "scan.dat");
}

TEST_F(Dialogs, ProfileDataWavelengthsAndAnodes) {
  // The anode table, as the list shows it.
  const std::vector<std::pair<std::string, std::pair<float, float>>> anodes = {
      {"Cr", {2.28988f, 2.29428f}}, {"Fe", {1.93631f, 1.94043f}}, {"Cu", {1.54059f, 1.54431f}},
      {"Mo", {0.70932f, 0.71360f}}, {"Ag", {0.55942f, 0.56380f}}, {"Co", {1.78919f, 1.79321f}},
      {"Ni", {1.65805f, 1.66199f}}};
  for (std::size_t i = 0; i < anodes.size(); ++i) {
    EXPECT_EQ(kedlo::Anodes[i].name, anodes[i].first);
    EXPECT_EQ(kedlo::Anodes[i].lambda1, anodes[i].second.first);
    EXPECT_EQ(kedlo::Anodes[i].lambda2, anodes[i].second.second);
    // The list has one entry more than the table: entry 1 is the user's own wavelength, so table
    // index i is entry i + 2. Cu, at index 2, is entry 4.
    EXPECT_EQ(kedlo::anode_option(anodes[i].second.first), int32_t(i) + 2);
  }
  // Against xraylib's K-alpha lines (tools/gen_anode_fixture.py): a transcription check.
  std::istringstream lines(murv_test::slurp(murv_test::data_path("anode_lines_xraylib.txt")));
  std::size_t n = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    std::string sym;
    double l1 = 0, l2 = 0;
    w >> sym >> l1 >> l2;
    // Checked before the table is indexed, so that a file with more lines than anodes stops the
    // test here. The count after the loop catches a file with fewer.
    ASSERT_LT(n, anodes.size());
    EXPECT_EQ(kedlo::Anodes[n].name, sym);
    EXPECT_NEAR(kedlo::Anodes[n].lambda1, l1, 7e-4) << sym;
    EXPECT_NEAR(kedlo::Anodes[n].lambda2, l2, 7e-4) << sym;
    ++n;
  }
  EXPECT_EQ(n, anodes.size());
  // 1.54060 differs from the table's 1.54059 by 0.00001, inside the tolerance; 1.5420 differs by
  // about 0.0014 and counts as the user's own.
  EXPECT_EQ(kedlo::anode_option(1.54060f), 4);  // Cu within 0.0001
  EXPECT_EQ(kedlo::anode_option(1.5420f), 1);   // user defined
  new_job(1);
  kv::pat(1).Lambda_Pair(1) = 1.54060f;
  // The weight is shown, and stored on OK, without its sign: -0.5 becomes 0.5000. The first entry
  // of the list below also shows that a recognised anode does not replace the job's own 1.540600;
  // the table's pair is filled in when an entry is selected.
  kv::pat(1).Lambda_Weight(2) = -0.5f;
  std::vector<std::string> seen;
  play([] { kedlo::Dialog_PatDataFile(1); }, "tab 1441 2\nselect 1207 5\nclick 1\n",
       [&](int32_t d, const kit::Message* m) {
         if (d != 300 || (m && m->kind != kit::MsgKind::FieldChanged)) return;
         res::select_dialog(303);
         seen.push_back(std::to_string(res::get_option(1207)) + " " + res::get_text(1159) + " " + res::get_text(1160) +
                        " " + res::get_text(1161));
       });
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.front(), "4 1.540600 1.544390 0.5000");
  EXPECT_EQ(seen.back(), "5 0.709320 0.713600 0.5000");
  EXPECT_FLOAT_EQ(kv::pat(1).Lambda_Pair(1), 0.70932f);
  EXPECT_FLOAT_EQ(kv::pat(1).Lambda_Weight(2), 0.5f);
  // Not a 2theta profile job: the wavelengths are off and kept.
  new_job(1);
  kv::runc().Cry = 1;
  bool wave_on = true;
  play([] { kedlo::Dialog_PatDataFile(1); }, "click 1\n", [&](int32_t d, const kit::Message* m) {
    if (d != 300 || m) return;
    res::select_dialog(303);
    wave_on = on(1159) || on(1207);
    res::select_dialog(109);
    wave_on = wave_on || on(1168);
  });
  EXPECT_FALSE(wave_on);
  EXPECT_FLOAT_EQ(kv::pat(1).Wdt, 8.0f);  // the disabled width stores nothing
  EXPECT_FLOAT_EQ(kv::pat(1).Lambda_Pair(1), 1.54056f);
}

TEST_F(Dialogs, ProfileDataPeakShapesAndVariables) {
  // Maps the position in the list of peak shapes to Npr, which follows no formula: entry 1 is Npr
  // 1, entry 2 is Npr 0 and entry 5 is Npr 8. Each pair is tested for showing and for storing.
  const int32_t npr_of_option[] = {1, 0, 2, 3, 8, 6, 5, 12, 11, 7, 4, 9, 10, 13};
  for (int32_t option = 1; option <= 14; ++option) {
    SCOPED_TRACE(option);
    const int32_t npr = npr_of_option[option - 1];
    new_job(1);
    kv::pat(1).Npr = npr;
    int32_t shown = 0;
    bool shapes = false;
    play([] { kedlo::Dialog_PatDataFile(1); }, "click 1\n", [&](int32_t d, const kit::Message* m) {
      if (d != 300 || m) return;
      res::select_dialog(109);
      shown = res::get_option(1107);
      shapes = on(1286) && on(1288);
    });
    EXPECT_EQ(shown, option);
    EXPECT_EQ(shapes, npr == 8);
    new_job(1);
    // Starts from a different shape each time, 7 or, when 7 is the target, 5, so that the
    // selection is a real change and a dialog that stores nothing would fail.
    kv::pat(1).Npr = npr == 7 ? 5 : 7;
    play([] { kedlo::Dialog_PatDataFile(1); }, "tab 1441 3\nselect 1107 " + std::to_string(option) + "\nclick 1\n");
    EXPECT_EQ(kv::pat(1).Npr, npr);
  }
  // Time of flight and energy relabel the range and lift its limit; 2theta brings 0-360 back.
  struct Case {
    int32_t uni;
    std::string min_label, max_label;
    bool psd;
  } cases[] = {{0, "Theta_min:", "Theta_max:", true}, {1, "TOF_min:", "TOF_max:", false},
               {2, "E_min:", "E_max:", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uni);
    new_job(1);
    kv::pat(1).Uni = c.uni;
    std::string labels;
    bool psd = false;
    // For Uni 0 the 20000 is above 360, so OK raises a box, and the script has to answer it and
    // cancel, which leaves Thmax at its 150. For the other two kinds the same OK stores 20000 and
    // closes.
    play([] { kedlo::Dialog_PatDataFile(1); }, "tab 1441 3\ntype 1166 \"20000\"\nclick 1\n" +
                                                    std::string(c.uni == 0 ? "answer 1\nclick 2\n" : ""),
         [&](int32_t d, const kit::Message* m) {
           if (d != 300 || m) return;
           res::select_dialog(109);
           labels = res::get_text(1098) + " " + res::get_text(1130);
           psd = on(1169);
         });
    EXPECT_EQ(labels, c.min_label + " " + c.max_label);
    EXPECT_EQ(psd, c.psd);
    EXPECT_FLOAT_EQ(kv::pat(1).Thmax, c.uni == 0 ? 150.0f : 20000.0f);  // above 360 only off 2theta
  }
  new_job(1);
  kv::pat(1).Uni = 1;
  play([] { kedlo::Dialog_PatDataFile(1); }, "tab 1441 3\nclick 1162\nclick 1\n");
  EXPECT_EQ(kv::pat(1).Uni, 0);
}

// ---- geometry and resolution ---------------------------------------------------------------------------

TEST_F(Dialogs, GeometryReadsTheResolutionFileOfANewJob) {
  write("inst.irf", "instrument\nWAVE 1.2000 1.2100 0.4\n");
  for (bool new_one : {true, false}) {
    SCOPED_TRACE(new_one);
    new_job(1);
    editor().New_Job = new_one;
    // Every slot of every phase starts at 1, although the job has one phase. This shows that the
    // reading clears the listed slots for all phases and touches no other slot.
    for (int32_t k = 1; k <= kv::NPHT; ++k)
      for (int32_t slot = 1; slot <= 70; ++slot) kv::params().Phase_Values(k, slot, 1) = 1.0f;
    play([] { kedlo::Dialog_PatGeometry(1); }, "click 1296\ntype 1185 \"inst.irf\"\nclick 1\n");
    EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
    EXPECT_EQ(kv::pat(1).Res, 3);
    EXPECT_EQ(kv::run().Irf_File_Name(1).trimmed(), "inst.irf");
    // The instrument file is read into the model for a new job alone: its 1.2 replaces the
    // wavelength there, while an opened job keeps 1.54056. The file name and Res 3 are stored
    // either way.
    EXPECT_FLOAT_EQ(kv::pat(1).Lambda_Pair(1), new_one ? 1.2f : 1.54056f);
    for (int32_t k = 1; k <= kv::NPHT; ++k)
      for (int32_t slot = 1; slot <= 70; ++slot) {
        bool listed = false;
        for (int32_t z : kedlo::Irf_Profile_Slots) listed = listed || z == slot;
        EXPECT_EQ(kv::params().Phase_Values(k, slot, 1), new_one && listed ? 0.0f : 1.0f) << k << " " << slot;
      }
  }
  // The loop above takes its expectation from the same list the editor uses, so a slot dropped
  // from the list would go unnoticed there. The fixed count catches that.
  EXPECT_EQ(std::size(kedlo::Irf_Profile_Slots), 22u);
  // A kind without a file name is refused; the dialog stays open.
  new_job(1);
  play([] { kedlo::Dialog_PatGeometry(1); }, "click 1296\nclick 1\nanswer 1\nclick 2\n");
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | Filename for IRF is neccessary"});
  // A file the reader cannot read: its message in a box, the corrections stored.
  new_job(1);
  editor().New_Job = true;
  // OK stores what it can before it reports the file: the 0.5 typed on the second tab arrives in
  // the model although the reader fails. The script ends with the answer to the box, so the dialog
  // must close by itself afterwards.
  play([] { kedlo::Dialog_PatGeometry(1); },
       "click 1296\ntype 1185 \"missing.irf\"\ntab 1487 2\ntype 1036 \"0.5\"\nclick 1\nanswer 1\n");
  EXPECT_EQ(boxes().size(), 1u);
  EXPECT_FLOAT_EQ(kv::pat(1).MuR_Pair(1), 0.5f);
}

TEST_F(Dialogs, GeometryListsAndCorrections) {
  new_job(1);
  kv::pat(1).Res = 4;
  kv::run().Irf_File_Name(1) = "table.irf";
  std::string name;
  std::vector<bool> states;
  play([] { kedlo::Dialog_PatGeometry(1); }, "select 1114 5\nclick 1108\nclick 2\n",
       [&](int32_t d, const kit::Message* m) {
         if (d != 302) return;
         // Selected ahead of every reading, since the name field, the radios and the Browse button
         // are all on page 121 and another page may be current when the probe runs.
         res::select_dialog(121);
         if (!m) {
           name = res::get_text(1185);
           states = {res::get_radio(1108) == 20002, on(1298), on(1299)};
         } else if (m->value1 == 1108) {
           states.push_back(on(1185) || on(1105));
         }
       });
  EXPECT_EQ(name, "table.irf");
  EXPECT_EQ(states, (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(kv::pat(1).Ilo, 3);  // stored at once, kept on Cancel
  EXPECT_EQ(kv::pat(1).Res, 4);
  // Iabscor of a time-of-flight pattern both ways; Cry not 0 keeps the absorption values.
  new_job(1);
  kv::pat(1).Uni = 1;
  kv::pat(1).Iabscor = 4;
  int32_t shown = 0;
  // The list counts from 1 and Iabscor from 0 here: 4 shows as entry 5, and entry 2 stores 1.
  play([] { kedlo::Dialog_PatGeometry(1); }, "tab 1487 2\nselect 1109 2\nclick 1\n",
       [&](int32_t d, const kit::Message* m) {
         if (d == 302 && !m) {
           res::select_dialog(301);
           shown = res::get_option(1109);
         }
       });
  EXPECT_EQ(shown, 5);
  EXPECT_EQ(kv::pat(1).Iabscor, 1);
  new_job(1);
  kv::runc().Cry = 1;
  // With the four fields off, OK must skip them; writing back would replace this 0.3 by whatever a
  // disabled field holds.
  kv::pat(1).MuR_Pair(1) = 0.3f;
  bool off = false;
  play([] { kedlo::Dialog_PatGeometry(1); }, "click 1\n", [&](int32_t d, const kit::Message* m) {
    if (d == 302 && !m) {
      res::select_dialog(301);
      off = !on(1095) && !on(1096) && !on(1036) && !on(1037);
    }
  });
  EXPECT_TRUE(off);
  EXPECT_FLOAT_EQ(kv::pat(1).MuR_Pair(1), 0.3f);
}

// ---- user scattering sets ---------------------------------------------------------------------------

TEST_F(Dialogs, ScatteringSetsRoundTrip) {
  // One case for each form a set can have. A positive Nsc counts sets given by coefficients, a
  // negative one says that tabulated sets are among them, so the sign has to survive along with
  // the number.
  struct Case {
    const char* name;
    int32_t job, kind, nsc;
    std::vector<float> values;  // coefficients, or table values
    std::vector<float> xs;      // table abscissae
  } cases[] = {
      {"neutron b", 1, 0, 1, {}, {}},
      {"9 coefficients", 0, 0, 1, {11.8f, 3.3f, 7.8f, 0.2f, 4.3f, 11.8f, 2.2f, 26.8f, 1.5f}, {}},
      {"7 coefficients", 0, 1, 1, {0.1f, 12.0f, 0.5f, 5.0f, 0.4f, 1.0f, 0.01f}, {}},
      {"Df only", 0, 2, 1, {}, {}},
      {"tabulated", 0, 0, -1, {1.0f, 0.9f, 0.75f}, {0.0f, 0.1f, 0.2f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    new_job(1);
    kv::SpeciesTable& s = kv::model().Species;
    kv::pat(1).Job = c.job;
    kv::pat(1).Nsc = c.nsc;
    s.Sp_Name(1, 1) = "Fe3";
    s.Sp_Dfp(1, 1) = 0.25f;
    s.Sp_Dfpp(1, 1) = c.job == 1 ? 0.0f : 1.5f;
    s.Sp_Kind(1, 1) = c.kind;
    for (std::size_t i = 0; i < c.values.size(); ++i) s.Sp_Coef(int32_t(i) + 1, 1, 1) = c.values[i];
    for (std::size_t i = 0; i < c.xs.size(); ++i) s.Sp_TabX(int32_t(i) + 1, 1, 1) = c.xs[i];
    s.Sp_TabN(1, 1) = int32_t(c.xs.size());
    // A copy of the whole table, not a reference. The comparisons below are exact and run over all
    // N_FORM places, so a value changed by its trip through the cell text is caught, and so is one
    // written behind the last coefficient in use.
    const kv::SpeciesTable before = s;
    play([] { kedlo::Dialog_PatScatterForm(1); }, "click 1\n");
    EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
    EXPECT_EQ(kv::pat(1).Nsc, c.nsc);
    EXPECT_EQ(s.Sp_Name(1, 1).trimmed(), "Fe3");
    EXPECT_EQ(s.Sp_Kind(1, 1), c.kind);
    EXPECT_EQ(s.Sp_Dfp(1, 1), before.Sp_Dfp(1, 1));
    EXPECT_EQ(s.Sp_Dfpp(1, 1), before.Sp_Dfpp(1, 1));
    EXPECT_EQ(s.Sp_TabN(1, 1), before.Sp_TabN(1, 1));
    for (int32_t i = 1; i <= kv::N_FORM; ++i) {
      EXPECT_EQ(s.Sp_Coef(i, 1, 1), before.Sp_Coef(i, 1, 1)) << i;
      EXPECT_EQ(s.Sp_TabX(i, 1, 1), before.Sp_TabX(i, 1, 1)) << i;
    }
  }
}

TEST_F(Dialogs, ScatteringSetsBadInput) {
  new_job(1);
  kv::SpeciesTable& s = kv::model().Species;
  kv::pat(1).Nsc = 1;
  s.Sp_Name(1, 1) = "Ni";
  s.Sp_Kind(1, 1) = 2;
  s.Sp_Dfp(1, 1) = 0.5f;
  // Five filled cells: the set is left as it was.
  play([] { kedlo::Dialog_PatScatterForm(1); }, "cell 1193 4,1 \"1.0\"\ncell 1193 5,1 \"2.0\"\nclick 1\nanswer 1\n");
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | Format is incompatible"});
  EXPECT_EQ(s.Sp_Kind(1, 1), 2);
  EXPECT_EQ(kv::pat(1).Nsc, 1);
  // More than 16 sets, a cell that does not read, a table without points: a box, the
  // dialog open, nothing stored.
  for (const std::string& script :
       {std::string("spin 1186 10\ncheck 1192\nspin 1297 7\nclick 1\nanswer 1\nclick 2\n"),
        std::string("cell 1193 2,1 \"x\"\nclick 1\nanswer 1\nclick 2\n"),
        std::string("check 1192\nspin 1297 1\ncell 1194 1,1 \"O\"\ncell 1194 2,1 \"0\"\ncell 1194 3,1 \"0\"\nclick 1\n"
                    "answer 1\nclick 2\n")}) {
    SCOPED_TRACE(script);
    play([] { kedlo::Dialog_PatScatterForm(1); }, script);
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_EQ(kv::pat(1).Nsc, 1);
    EXPECT_EQ(s.Sp_Dfp(1, 1), 0.5f);
  }
  // A neutron length beside a tabulated set: the table is stored behind it.
  play([] { kedlo::Dialog_PatScatterForm(1); },
       "check 1192\nspin 1297 1\ncell 1194 1,1 \"O\"\ncell 1194 2,1 \"0\"\ncell 1194 3,1 \"0\"\ncell 1194 4,1 \"0.1\"\n"
       "cell 1194 5,1 \"7.5\"\ncell 1194 4,2 \"-100.0\"\ncell 1194 5,2 \"0\"\nclick 1\n");
  EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  EXPECT_EQ(kv::pat(1).Nsc, -2);
  EXPECT_EQ(s.Sp_Name(2, 1).trimmed(), "O");
  EXPECT_EQ(s.Sp_TabN(2, 1), 1);
  EXPECT_FLOAT_EQ(s.Sp_Coef(1, 2, 1), 7.5f);
  EXPECT_EQ(s.Sp_Kind(1, 1), 2);
}

// ---- phases and their contributions -------------------------------------------------------------------

// A job of n phases named P1, P2, ... with one atom each (A1, A2, ...) and one pattern.
void phases_job(int32_t n) {
  // Each phase has one atom, so atom k belongs to phase k and the labels tell whether the atoms
  // moved with their phases. A test that needs other counts changes Nat afterwards.
  kv::runc().Nph = n;
  for (int32_t k = 1; k <= n; ++k) {
    kv::ph(k).Phase_Name = "P" + std::to_string(k);
    kv::ph(k).Nat = 1;
    kv::ph(k).ATZ = float(k);
    kv::atom(k).Atom_Label = "A" + std::to_string(k);
    kv::php(k, 1).Contrib = 1;
  }
}

// Joins the name of phase k with the label of atom k, which is right as long as each phase has a
// single atom, as phases_job sets it up. "P3/A3" in second place thus shows that phase and atom
// moved together.
std::vector<std::string> phase_names() {
  std::vector<std::string> out;
  for (int32_t k = 1; k <= kv::runc().Nph; ++k)
    out.push_back(std::string(kv::ph(k).Phase_Name.trimmed()) + "/" + std::string(kv::atom(k).Atom_Label.trimmed()));
  return out;
}

TEST_F(Dialogs, PhasesAddDeleteAndNavigate) {
  struct Case {
    const char* name;
    int32_t phases;
    std::string script;
    std::vector<std::string> left;
    std::string title;  // after the Delete
  } cases[] = {
      {"phase 2 of 4", 4, "click 1140\nclick 1139\nclick 1\n", {"P1/A1", "P3/A3", "P4/A4"},
       "Phase Information: Phase 3"},
      {"the last", 4, "click 1141\nclick 1139\nclick 1\n", {"P1/A1", "P2/A2", "P3/A3"}, "Phase Information: Phase 3"},
      {"the only one", 1, "click 1139\nclick 1\n", {}, "Phase Information: Phase 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    new_job(1);
    phases_job(c.phases);
    std::string title;
    std::vector<bool> states;
    play(kedlo::Dialog_Phases, c.script, [&](int32_t d, const kit::Message* m) {
      if (d == 101 && m && m->value1 == 1139) {
        title = res::get_dialog_title();
        // The order is First, Previous, Delete, Next, Last, then the contribution button and the
        // phase's own fields. After a delete from four phases, Next and Last are off because the
        // dialog has moved to the last phase left, even when phase 2 was the one deleted.
        for (int32_t id : {1136, 1137, 1139, 1140, 1141, 1283, 1232, 1239, 1270}) states.push_back(on(id));
      }
    });
    EXPECT_EQ(phase_names(), c.left);
    EXPECT_EQ(title, c.title);
    if (c.left.empty()) {
      EXPECT_EQ(states, std::vector<bool>(9, false));
    } else {
      EXPECT_EQ(states, (std::vector<bool>{true, true, true, false, false, true, true, true, true}));
    }
  }
  // Add brings the controls back; at 16 phases it keeps 16 and shows phase 16.
  new_job(1);
  phases_job(0);
  std::vector<bool> after_add;
  play(kedlo::Dialog_Phases, "click 1138\nclick 1\n", [&](int32_t d, const kit::Message* m) {
    if (d == 101 && m && m->value1 == 1138)
      for (int32_t id : {1283, 1232, 1239, 1270, 1139}) after_add.push_back(on(id));
  });
  EXPECT_EQ(after_add, std::vector<bool>(5, true));
  EXPECT_EQ(kv::runc().Nph, 1);
  EXPECT_EQ(kv::php(1, 1).Contrib, 1);  // one phase, one pattern
  new_job(1);
  phases_job(16);
  std::string title;
  play(kedlo::Dialog_Phases, "click 1138\nclick 2\n", [&](int32_t d, const kit::Message* m) {
    if (d == 101 && m && m->value1 == 1138) title = res::get_dialog_title();
  });
  EXPECT_EQ(kv::runc().Nph, 16);
  EXPECT_EQ(title, "Phase Information: Phase 16");
}

TEST_F(Dialogs, PhasesKindsAndCoefficients) {
  // Position in the list against Jbt, with no formula behind it: entry 3 is -1, entry 10 is 10 and
  // entry 13 is -15. The first half of the loop checks what is shown, the second what a selection
  // stores.
  const int32_t jbt_of_entry[] = {0, 1, -1, 2, -2, 3, -3, 4, 5, 10, -10, 15, -15};
  for (int32_t entry = 1; entry <= 13; ++entry) {
    SCOPED_TRACE(entry);
    new_job(1);
    phases_job(1);
    kv::ph(1).Jbt = jbt_of_entry[entry - 1];
    int32_t shown = 0;
    play(kedlo::Dialog_Phases, "click 1\n", [&](int32_t d, const kit::Message* m) {
      if (d == 101 && !m) shown = res::get_option(1270);
    });
    EXPECT_EQ(shown, entry);
    EXPECT_EQ(kv::ph(1).Jbt, jbt_of_entry[entry - 1]);
    // The start value differs from the target: entry 1 stores 0 and so starts from 1, the others
    // start from 0. Otherwise a selection that stored nothing could pass.
    kv::ph(1).Jbt = entry == 1 ? 1 : 0;
    play(kedlo::Dialog_Phases, "select 1270 " + std::to_string(entry) + "\nclick 1\n");
    EXPECT_EQ(kv::ph(1).Jbt, jbt_of_entry[entry - 1]);
  }
  // Jbt 6 has no entry: kept unless the user picks one.
  new_job(1);
  phases_job(1);
  kv::ph(1).Jbt = 6;
  play(kedlo::Dialog_Phases, "click 1\n");
  EXPECT_EQ(kv::ph(1).Jbt, 6);
  // The coefficient pair follows each phase: 0.0005 is automatic (stored 0), 2.5 the user's.
  new_job(1);
  phases_job(2);
  kv::ph(1).ATZ = 0.0005f;
  kv::ph(2).ATZ = 2.5f;
  std::vector<std::string> seen;
  play(kedlo::Dialog_Phases, "type 1239 \"Renamed\"\nclick 1140\nclick 1\n", [&](int32_t d, const kit::Message* m) {
    if (d == 101 && (!m || m->kind == kit::MsgKind::PushButton))
      seen.push_back(std::to_string(res::get_radio(1205)) + " " + res::get_text(1268) + (on(1268) ? " on" : " off"));
  });
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0], "1205 0.00 off");
  EXPECT_EQ(seen[1], "1206 2.50 on");
  EXPECT_EQ(kv::ph(1).ATZ, 0.0f);
  EXPECT_EQ(kv::ph(2).ATZ, 2.5f);
  EXPECT_EQ(kv::ph(1).Phase_Name.trimmed(), "Renamed");  // kept when moving on
  // Cancel keeps the current phase's fields out of the model.
  play(kedlo::Dialog_Phases, "type 1239 \"Lost\"\nclick 2\n");
  EXPECT_EQ(kv::ph(1).Phase_Name.trimmed(), "Renamed");
}

TEST_F(Dialogs, ContributionPages) {
  // Nine patterns are more than the dialog has pages for: it offers seven. Pattern 8 gets values
  // of its own so that the end of the test can show that OK leaves it alone.
  new_job(9);
  phases_job(1);
  kv::Phase_Pattern_Controls& a = kv::php(1, 1);
  kv::Phase_Pattern_Controls& b = kv::php(1, 2);
  for (kv::Phase_Pattern_Controls* pp : {&a, &b}) {
    pp->Contrib = 1;
    pp->Jtyp = 1;
    pp->Npr = 13;
    pp->Irf = -4;
    pp->Brind = 1.0f;
    pp->Rmua = 0.5f;
    pp->Rmub = 2.0f;
    pp->Rmuc = 1.0f;
  }
  kv::ph(1).More = 1;
  kv::ph(1).Jvi = 11;
  kv::ph(1).Jbt = -2;
  kv::php(1, 8).Contrib = 1;
  kv::php(1, 8).Npr = 11;
  std::vector<std::string> log;
  std::string title, labels;
  std::vector<bool> tabs;
  // The steps are: go to pattern 2 and untick its contribution, return to pattern 1, untick 1568,
  // answer the box this raises, and confirm.
  play([] { kedlo::Dialog_PhaContribution(1); },
       "tab 1170 2\ncheck 1300 0\ntab 1170 1\ncheck 1568 0\nanswer 1\nclick 1\n",
       [&](int32_t d, const kit::Message* m) {
         if (d != 168) return;
         if (!m) {
           title = res::get_dialog_title();
           for (int32_t i = 1; i <= 7; ++i) tabs.push_back(res::tab_page_enabled(1170, i));
           res::select_dialog(216);
           labels = res::get_text(1317) + "|" + std::to_string(res::get_option(1307)) + "|" +
                    std::to_string(res::get_option(1308));
         } else if (m->kind == kit::MsgKind::TabChanged) {
           log.push_back("tab " + std::to_string(m->page_left) + "->" + std::to_string(m->page_entered) +
                         " contrib 2 = " + std::to_string(kv::php(1, 2).Contrib));
         }
       });
  EXPECT_EQ(title, "Pattern Contribution Information for Phase   1");
  EXPECT_EQ(tabs, std::vector<bool>(7, true));
  EXPECT_EQ(labels, " Reflections on same cluster: Condition I|14|6");
  // The page left is stored at the tab change (pattern 2 unticked), the page entered filled.
  EXPECT_EQ(log, (std::vector<std::string>{"tab 216->217 contrib 2 = 1", "tab 217->216 contrib 2 = 0"}));
  EXPECT_EQ(boxes(), std::vector<std::string>{
                         "Information Message | Disabling this option could be affect other options. See the manual"});
  EXPECT_EQ(b.Contrib, 0);
  EXPECT_EQ(b.Jtyp, 1);
  // Unticking the contribution of pattern 2 clears Contrib and nothing else; its peak shape stays
  // in the model for the day the box is ticked again.
  EXPECT_EQ(b.Npr, 13);
  EXPECT_EQ(a.Contrib, 1);
  EXPECT_EQ(a.Irf, -4);  // left on its entry
  EXPECT_EQ(a.Npr, 13);  // Ikeda-Carpenter
  EXPECT_EQ(kv::ph(1).More, 0);
  EXPECT_FLOAT_EQ(a.Brind, 1.0f);
  EXPECT_FLOAT_EQ(a.Rmub, 2.0f);
  EXPECT_EQ(kv::php(1, 8).Npr, 11);  // no page: untouched
  // Choosing the entries stores their codes.
  play([] { kedlo::Dialog_PhaContribution(1); }, "select 1308 1\nselect 1308 6\nselect 1307 2\nclick 1302\nclick 1\n");
  EXPECT_EQ(a.Irf, 4);
  EXPECT_EQ(a.Npr, 0);
  EXPECT_EQ(a.Jtyp, 1);
}

// ---- output dialog ----------------------------------------------------------------------------------

TEST_F(Dialogs, OutputGeneralPage) {
  new_job(2);
  // Rows 5 and 6 of the grid share the one field Ioc: the value 2 ticks both, and clearing row 5
  // clears row 6 with it, so OK stores 0. The other pattern's column must keep its own value.
  kv::pat(1).Ioc = 2;
  kv::pat(2).Job = 0;
  kv::runc().Dum = 0;
  kv::runc().Pcr = 0;
  kv::runc().Pcr_Title = "COMM Two patterns";
  std::vector<bool> rows;
  bool layout_box = true;
  play(kedlo::Dialog_Output, "click 1514 1,5\nclick 1019\nclick 1020\nclick 1\n",
       [&](int32_t d, const kit::Message* m) {
    if (d != 326) return;
    if (!m) {
      layout_box = on(1299);
      res::select_dialog(332);
      rows = {res::get_cell_check(1514, 1, 5), res::get_cell_check(1514, 1, 6)};
    } else if (m->kind == kit::MsgKind::FieldChanged && m->value1 == 1514) {
      res::select_dialog(332);
      rows.push_back(res::get_cell_check(1514, 1, 6));
    } else if (m->kind == kit::MsgKind::FieldChanged && m->value1 == 1020) {
      // Check 1019 was set one step earlier and is found clear after 1020 is clicked: the two
      // exclude each other. 1020 gives Rpa -1 and also switches off page 6 of the pattern tabs.
      rows.push_back(res::get_check(1019));
      res::select_dialog(327);
      rows.push_back(res::tab_page_enabled(1552, 6));
    }
  });
  EXPECT_EQ(rows, (std::vector<bool>{true, true, false, false, false}));
  EXPECT_FALSE(layout_box);
  EXPECT_EQ(kv::pat(1).Ioc, 0);
  EXPECT_EQ(kv::pat(2).Ioc, 1);  // its column untouched
  EXPECT_EQ(kv::runc().Rpa, -1);
  EXPECT_EQ(kv::runc().Pcr, 2);
  EXPECT_EQ(kv::runc().Dum, 0);
  EXPECT_EQ(trimmed(std::string(kv::runc().Pcr_Title.view())), "Two patterns");  // the clear box's rule
  EXPECT_FALSE(kv::runc().Old_Format_Flag);
  // Cancel after changes leaves everything.
  play(kedlo::Dialog_Output, "click 1018\nclick 1514 2,1\nclick 2\n");
  EXPECT_EQ(kv::runc().Sym, 0);
  EXPECT_EQ(kv::pat(2).Ls1, 0);
  // One pattern: only a leading "COMM" marks the classic layout.
  new_job(1);
  kv::runc().Old_Format_Flag = false;
  // "COMM" stands inside this title but not at its start, so the title must not be taken for the
  // classic layout. The first run puts "COMM " in front; the second, with the same command, takes
  // it off again.
  kv::runc().Pcr_Title = "Sample COMMON phase";
  play(kedlo::Dialog_Output, "check 1299\nclick 1\n");
  EXPECT_EQ(trimmed(std::string(kv::runc().Pcr_Title.view())), "COMM Sample COMMON phase");
  EXPECT_TRUE(kv::runc().Old_Format_Flag);
  play(kedlo::Dialog_Output, "check 1299\nclick 1\n");
  EXPECT_EQ(trimmed(std::string(kv::runc().Pcr_Title.view())), "Sample COMMON phase");
  EXPECT_FALSE(kv::runc().Old_Format_Flag);
}

TEST_F(Dialogs, OutputPatternPage) {
  new_job(2);
  // Prf -3 ticks the same row as Prf 1, so the ticks alone cannot tell which code was read. A
  // column without a click must therefore keep its code and not be worked out again from the
  // ticks; Hkl -2, shown in row 2, is the same case.
  kv::pat(1).Prf = -3;
  kv::pat(1).Hkl = -2;
  kv::pat(2).Prf = 1;
  kv::pat(1).Ls2 = 1;
  kv::pat(1).Range_Low = 10.0f;
  kv::pat(1).Range_High = 20.0f;
  kv::pat(2).Range_Low = 30.0f;
  kv::pat(2).Range_High = 40.0f;
  std::vector<bool> seen;
  play(kedlo::Dialog_Output, "tab 1550 2\ntab 1552 6\nclick 1525 1,1\nclick 1\n",
       [&](int32_t d, const kit::Message* m) {
    if (d != 326) return;
    if (!m) {
      res::select_dialog(141);
      seen = {res::get_cell_check(1520, 1, 1), res::get_cell_check(1520, 2, 1)};
      res::select_dialog(157);
      seen.push_back(res::get_cell_check(1519, 1, 2));
    } else if (m->kind == kit::MsgKind::FieldChanged && m->value1 == 1525) {
      res::select_dialog(315);
      seen.push_back(res::get_cell_check(1525, 1, 2));
    }
  });
  EXPECT_EQ(seen, (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(kv::pat(1).Prf, -3);  // columns left alone keep their codes
  EXPECT_EQ(kv::pat(1).Hkl, -2);
  EXPECT_EQ(kv::runc().Rpa, 2);
  EXPECT_FLOAT_EQ(kv::pat(2).Range_High, 40.0f);
  EXPECT_EQ(kv::pat(1).Ls2, 1);  // no plot row checked
  // Checking a row clears the others of the column; the plot row gives Ls2 4 with its range.
  play(kedlo::Dialog_Output,
       "tab 1550 2\ntab 1552 4\nclick 1520 1,2\ntab 1552 7\nclick 1526 1,1\ncell 1526 2,1 \"12.5\"\nclick 1\n");
  EXPECT_EQ(kv::pat(1).Prf, 2);
  EXPECT_EQ(kv::pat(1).Ls2, 4);
  EXPECT_FLOAT_EQ(kv::pat(1).Range_Low, 12.5f);
  EXPECT_EQ(kv::runc().Rpa, 2);  // the list file's rows are still checked
  // The plot given up: the general page decides again.
  play(kedlo::Dialog_Output, "tab 1550 2\ntab 1552 7\nclick 1526 1,1\nclick 1\n");
  EXPECT_EQ(kv::pat(1).Ls2, 0);
}

TEST_F(Dialogs, OutputPhasePage) {
  new_job(1);
  phases_job(2);
  kv::Phase_Controls& p1 = kv::ph(1);
  kv::Phase_Controls& p2 = kv::ph(2);
  p1.Jdi = 3;
  p1.Bvs_Flag = "BVS";
  p1.N_cations = 2;
  p1.N_anions = 1;
  p1.Bvs_Names_A(1) = "FE+3";
  p1.Bvs_Names_A(2) = "C+4";
  p1.Bvs_Names_B(1) = "O-2";
  p1.Max_dst_dist = 3.2f;
  p1.Tolerance = 5.0f;
  p2.Jdi = 4;
  p2.Bvs_Flag = "BVS";
  p2.N_cations = 1;
  p2.Bvs_Names_A(1) = "MN+2";
  std::vector<std::string> seen;
  // The ion names start at column 8: first as many columns as the largest cation count, then those
  // for the anions. With 2 cations and 1 anion that makes 7 + 2 + 1 = 10 columns. Raising phase 2
  // to 3 cations makes 11, and the O-2 of phase 1 has to move from column 10 to 11.
  play(kedlo::Dialog_Output,
       "tab 1550 3\ntab 1553 3\ncell 1524 5,2 \"3\"\ncell 1524 2,1 \"-1.5\"\nclick 1524 1,2\nclick 1\n",
       [&](int32_t d, const kit::Message* m) {
         if (d != 326) return;
         res::select_dialog(318);
         if (!m) {
           seen.push_back(std::to_string(res::grid_column_count(1524)) + " " + res::get_cell_text(1524, 10, 1));
         } else if (m->kind == kit::MsgKind::FieldChanged && m->value1 == 1524 && m->col_left == 5) {
           seen.push_back(std::to_string(res::grid_column_count(1524)) + " " + res::get_cell_text(1524, 11, 1) + " " +
                          res::get_cell_text(1524, 8, 1));
         }
       });
  EXPECT_EQ(seen, (std::vector<std::string>{"10 O-2", "11 O-2 FE+3"}));
  EXPECT_EQ(p1.Jdi, 3);
  EXPECT_EQ(p1.Bvs_Flag.trimmed(), "BVS");
  EXPECT_EQ(p1.Max_dst_dist, 0.0f);  // negative: 0
  EXPECT_EQ(p1.Bvs_Names_B(1).trimmed(), "O-2");
  // Phase 2 starts with Jdi 4, the valence sums alone. The click on column 1 of its row adds the
  // other output, which turns the pair into 3 while the BVS mark stays.
  EXPECT_EQ(p2.Jdi, 3);  // GC and BVS: 3 with the mark
  EXPECT_EQ(p2.Bvs_Flag.trimmed(), "BVS");
  EXPECT_EQ(p2.N_cations, 3);
  EXPECT_EQ(p1.More, 1);
  // BVS alone gives 4; a count above 16 is refused with a box and nothing stored.
  play(kedlo::Dialog_Output, "tab 1550 3\ntab 1553 3\nclick 1524 1,1\nclick 1\n");
  EXPECT_EQ(p1.Jdi, 4);
  play(kedlo::Dialog_Output, "tab 1550 3\ntab 1553 3\ncell 1524 6,1 \"20\"\nclick 1\nanswer 1\nclick 2\n");
  EXPECT_EQ(boxes().size(), 1u);
  EXPECT_EQ(p1.N_anions, 1);
  // No atoms: the two atom tabs are off and the distances stay.
  new_job(1);
  phases_job(1);
  kv::ph(1).Nat = 0;
  kv::ph(1).Jdi = 3;
  std::vector<bool> tabs;
  play(kedlo::Dialog_Output, "click 1\n", [&](int32_t d, const kit::Message* m) {
    if (d != 326 || m) return;
    res::select_dialog(328);
    for (int32_t i = 1; i <= 4; ++i) tabs.push_back(res::tab_page_enabled(1553, i));
  });
  EXPECT_EQ(tabs, (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(kv::ph(1).Jdi, 3);
}

// Every check-box code of the three output tabs both ways: the model's value ticks its cell,
// and ticking the cell from 0 stores the value.
TEST_F(Dialogs, OutputFlagsBothWays) {
  using Set = std::function<void(int32_t)>;
  using Get = std::function<int32_t()>;
  // The numbers lead the script to one cell: the main tab, the inner tab control with its page,
  // and the grid with its row. The page number serves the probe, which has to select that page
  // before it reads the cell.
  struct Case {
    const char* name;
    int32_t tab, sub_tab, sub_page, page, grid, row, value;
    Set set;
    Get get;
  };
  // Makes the setter and getter for one field of pattern 1. The pattern is looked up at each call
  // and not captured, so the pair still reaches the right place after new_job has reset the model.
  auto pattern = [](int32_t kv::Pattern_Controls::*field) {
    return std::pair<Set, Get>{[field](int32_t v) { kv::pat(1).*field = v; }, [field] { return kv::pat(1).*field; }};
  };
  auto phase = [](int32_t kv::Phase_Controls::*field) {
    return std::pair<Set, Get>{[field](int32_t v) { kv::ph(1).*field = v; }, [field] { return kv::ph(1).*field; }};
  };
  std::vector<Case> cases;
  auto add = [&](const char* name, int32_t tab, int32_t sub_tab, int32_t sub_page, int32_t page, int32_t grid,
                 int32_t row,
                 int32_t value, std::pair<Set, Get> access) {
    cases.push_back({name, tab, sub_tab, sub_page, page, grid, row, value, access.first, access.second});
  };
  using P = kv::Pattern_Controls;
  using H = kv::Phase_Controls;
  add("Ls1", 1, 1551, 1, 332, 1514, 1, 1, pattern(&P::Ls1));
  add("Ls2", 1, 1551, 1, 332, 1514, 2, 1, pattern(&P::Ls2));
  add("Ls3", 1, 1551, 1, 332, 1514, 3, 1, pattern(&P::Ls3));
  // Several rows write the same field, even from different tabs: Ipr 1 is on the general tab, 2
  // and 3 on the pattern tab. A row's position need not be its code, as with row 1 of grid 1517,
  // which stands for Ppl 2.
  add("Ipr 1", 1, 1551, 1, 332, 1514, 4, 1, pattern(&P::Ipr));
  add("Ioc 1", 1, 1551, 1, 332, 1514, 5, 1, pattern(&P::Ioc));
  add("Ioc 2", 1, 1551, 1, 332, 1514, 6, 2, pattern(&P::Ioc));
  add("Ana", 1, 1551, 3, 335, 1516, 1, 1, pattern(&P::Ana));
  add("Ppl 2", 2, 1552, 1, 156, 1517, 1, 2, pattern(&P::Ppl));
  add("Ppl 3", 2, 1552, 1, 156, 1517, 2, 3, pattern(&P::Ppl));
  for (int32_t r = 1; r <= 4; ++r) add("Fou", 2, 1552, 2, 288, 1518, r, r, pattern(&P::Fou));
  for (int32_t r = 1; r <= 5; ++r) add("Hkl", 2, 1552, 3, 157, 1519, r, r, pattern(&P::Hkl));
  for (int32_t r = 1; r <= 5; ++r) add("Prf", 2, 1552, 4, 141, 1520, r, r, pattern(&P::Prf));
  add("Ipr 2", 2, 1552, 5, 155, 1521, 1, 2, pattern(&P::Ipr));
  add("Ipr 3", 2, 1552, 5, 155, 1521, 2, 3, pattern(&P::Ipr));
  add("Jvi 1", 3, 1553, 1, 350, 1523, 1, 1, phase(&H::Jvi));
  add("Jvi 2", 3, 1553, 1, 350, 1523, 2, 2, phase(&H::Jvi));
  add("Jvi 11", 3, 1553, 2, 250, 1513, 1, 11, phase(&H::Jvi));
  add("Jdi 1", 3, 1553, 4, 317, 1522, 1, 1, phase(&H::Jdi));
  add("Jdi -1", 3, 1553, 4, 317, 1522, 2, -1, phase(&H::Jdi));
  add("Jdi 2", 3, 1553, 4, 317, 1522, 3, 2, phase(&H::Jdi));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " row " + std::to_string(c.row));
    new_job(1);
    phases_job(1);
    kv::pat(1).Job = 2;
    kv::ph(1).Jbt = 2;
    c.set(c.value);
    bool shown = false;
    play(kedlo::Dialog_Output, "click 2\n", [&](int32_t d, const kit::Message* m) {
      if (d == 326 && !m) {
        res::select_dialog(c.page);
        shown = res::get_cell_check(c.grid, 1, c.row);
      }
    });
    EXPECT_TRUE(shown);
    // Back to 0 before the second run, so that the click ticks the cell. Had the value stayed, the
    // same click would clear it.
    c.set(0);
    play(kedlo::Dialog_Output, "tab 1550 " + std::to_string(c.tab) + "\ntab " + std::to_string(c.sub_tab) + " " +
                                   std::to_string(c.sub_page) + "\nclick " + std::to_string(c.grid) + " 1," +
                                   std::to_string(c.row) + "\nclick 1\n");
    EXPECT_EQ(c.get(), c.value);
  }
}

// ---- every dialog confirmed unchanged --------------------------------------------------------------

// The script that confirms the general dialog, the annealing options and every page of every
// pattern without a change.
std::string confirm_everything() {
  // The script depends on the job that is loaded, so it has to be built after open_file. Cry 2
  // raises a box that needs an answer first, and Cry 3 enables the annealing options, which are
  // opened and confirmed on the way.
  const kv::Run_Controls& r = kv::runc();
  std::string s;
  if (r.Cry == 2) s += "answer 1\n";
  if (r.Cry == 3) s += "click 1040\nclick 1\n";
  s += "click 1\n";
  return s;
}

std::string confirm_patterns() {
  std::string s;
  for (int32_t p = 1; p <= kv::dims().npatt; ++p) {
    s += "click 1022\nclick 1\nclick 1134\nclick 1\nclick 1039\nclick 1\nclick 1129\nclick 1\n";
    // The background button is off unless Cry is 0, so the script must not click it for the other
    // kinds of job. Next is left out after the last pattern for the same reason.
    if (kv::runc().Cry == 0) s += "click 1133\nclick 1\n";
    if (p < kv::dims().npatt) s += "click 1140\n";
  }
  return s + "click 1\n";
}

std::string confirm_phases() {
  std::string s;
  for (int32_t k = 1; k <= kv::runc().Nph; ++k) {
    s += "click 1283\n";
    // Starts at 2 because the dialog opens on page 1, and stops at 7 because there are no pages
    // beyond. Moving through the tabs matters: leaving a page stores it, so each page is written
    // back and not just looked at.
    for (int32_t i = 2; i <= std::min(kv::dims().npatt, 7); ++i) s += "tab 1170 " + std::to_string(i) + "\n";
    s += "click 1\n";
    if (k < kv::runc().Nph) s += "click 1140\n";
  }
  return s + "click 1\n";
}

// Every page of the output dialog entered, then OK.
std::string confirm_output() {
  // The first page of each inner tab control is not entered by name, as it is the one shown to
  // begin with. Page 6 of 1552 is skipped when Rpa is 1 or -1, since it is switched off then.
  std::string s = "tab 1550 1\ntab 1551 2\ntab 1551 3\ntab 1550 2\n";
  for (int32_t i = 2; i <= 7; ++i)
    if (i != 6 || std::abs(kv::runc().Rpa) != 1) s += "tab 1552 " + std::to_string(i) + "\n";
  return s + "tab 1550 3\nclick 1\n";
}

TEST_F(Dialogs, FixturesConfirmedUnchangedSaveTheSameText) {
  const char* const fixtures[] = {"phases_nuclear", "phases_magnetic", "phases_integrated", "tof_energy",
                                  "laue",           "single_search",   "integrated",        "single_profile",
                                  "anneal_basis",   "single_crystal",  "magnetic_centred",  "profile_models"};
  for (const char* name : fixtures) {
    SCOPED_TRACE(name);
    open_file(fixture("rt_" + std::string(name) + ".pcr"));
    // The text to compare with is the editor's own save made before any dialog, not the fixture as
    // read. A difference can then come only from confirming the dialogs, not from how the writer
    // lays out a file.
    ASSERT_TRUE(kedlo::Save_PCR_File());
    const std::string expected = murv_test::slurp("job.pcr");
    // Each script is built just before its dialog runs, from the model as the dialogs before it
    // left it. A dialog that changed a count, such as the number of patterns, would also upset the
    // scripts that follow.
    play(kedlo::Dialog_General, confirm_everything());
    play(kedlo::Dialog_Patterns, confirm_patterns());
    play(kedlo::Dialog_Phases, confirm_phases());
    play(kedlo::Dialog_Output, confirm_output());
    EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
    // Supplies one answer in case the second save asks before it writes. Nothing checks that it
    // was used.
    res::play_script("answer 1\n");
    ASSERT_TRUE(kedlo::Save_PCR_File()) << testing::PrintToString(res::log().of("box"));
    res::play_script("");
    const std::string got = murv_test::slurp("job.pcr");
    // Compared inside EXPECT_TRUE so that a failure prints the one line that differs and not two
    // whole files.
    EXPECT_TRUE(got == expected) << first_difference(got, expected);
  }
}

}  // namespace
