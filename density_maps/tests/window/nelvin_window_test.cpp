// nelvin's window driven headless by scripts: the start-up (menu and status bar, palette,
// start directory, the title screen's drawing list), New, Open of each kind with the menu
// states after it, the run sequence with a recorded and with the real orvast, the exit
// questions, the viewer, help and Print; the plot window's entry, commands and exit; the
// isosurface view, the pointer and the exports; the executable itself run on a control file;
// and pictures of the windows and each dialog.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "density_maps/nelvin_plot.h"
#include "density_maps/nelvin_window.h"
#include "kit/core/writers.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_density_maps.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_symmetry_tables.h"
#include "kit/tests/core/render_check.h"
#include "murvlib/tests/scratch_support.h"
#include "runtime/clock.h"
#include "runtime/edit.h"
#include "runtime/process.h"
#include "kit/tests/stand_in_spooler.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace fs = std::filesystem;
namespace res = kit::res;
using nelvin::program;
namespace cmd = nelvin::cmd;

std::string data_file(const std::string& name) {
  return murv_test::slurp(fs::path(KV_SOURCE_DIR) / "density_maps/tests/data" / name);
}

// A small job orvast runs in a moment: the reflections of orvast_small.fou.
nelvin::Fourier_Job small_job() {
  nelvin::Fourier_Job job;
  job.title = "Small run";
  job.cell_lengths = {3.0f, 3.5f, 4.0f};
  job.cell_angles = {90, 90, 90};
  job.spg_symbol = "P 21 21 21";
  job.synthesis = 1;
  job.reflection_file = "small.fou";
  job.columns = {1, 2, 3, 4, 5, 7, 6, 8, 9};
  job.peaks = 4;
  return job;
}

// A map as orvast writes it for the control file `input` (2 x 2 x 2 nodes over the cell).
void write_map(const std::string& path, const std::string& input, const murv::Atom_Site_List* atoms = nullptr) {
  fourier::Fourier_Bin_Header h;
  h.title = "Map of " + input;
  murv::set_crystal_cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, h.cell);
  h.spg_symbol = "P 1";
  murv::Set_SpaceGroup("P 1", h.spg);
  h.input_file = input;
  h.ngrid = {2, 2, 2};
  h.limits = {0, 1, 0, 1, 0, 1};
  h.steps = {0.5f, 0.5f, 0.5f};
  fio::Array<float, 3> rho({fio::Bounds{1, 2}, fio::Bounds{1, 2}, fio::Bounds{1, 2}});
  for (int32_t k = 1; k <= 2; ++k)
    for (int32_t j = 1; j <= 2; ++j)
      for (int32_t i = 1; i <= 2; ++i) rho(i, j, k) = float(i + 2 * j + 4 * k);
  murv::Atom_Site_List none;
  ASSERT_TRUE(fourier::Write_Fourier_Bin_File(path, h, atoms ? *atoms : none, rho, nullptr).ok());
}

class NelvinWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<murv_test::ScratchDir>("nelvin_window", true);
    old_home_ = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", scratch_->dir().c_str(), 1);
    unsetenv("KORVALIN");
    unsetenv("NELVIN");
    murv::messages_state.reset();
    res::start(nelvin::nelvin_resources());
  }
  void TearDown() override {
    nelvin::loop_probe() = nullptr;
    nelvin::page_probe() = nullptr;
    res::finish();
    setenv("HOME", old_home_.c_str(), 1);
    if (shots_here_) unsetenv("KIT_SHOT_DIR");
    scratch_.reset();
  }
  // The pictures go to KIT_SHOT_DIR when the run gives one (the screens run on Xvfb), else to
  // this test's scratch folder, for this test alone: the folder goes with the test.
  void shots_here() {
    if (std::getenv("KIT_SHOT_DIR")) return;
    setenv("KIT_SHOT_DIR", dir().c_str(), 1);
    shots_here_ = true;
  }
  void restart() {
    res::finish();
    murv::messages_state.reset();
    res::start(nelvin::nelvin_resources());
  }
  // The program under the script; `look` sees each message after it was handled (first an
  // empty one before the loop).
  void run(const std::vector<std::string>& args, const std::string& script,
           const std::function<void(const kit::Message&)>& look = {}) {
    nelvin::loop_probe() = look;
    res::play_script(script);
    EXPECT_EQ(nelvin::Fourier_Gui_Main(args), 0);
    EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
  }
  static std::vector<std::string> boxes() { return res::log().of("box"); }
  static std::vector<std::string> choosers() {
    std::vector<std::string> titles;
    for (const std::string& f : res::log().of("file")) titles.push_back(f.substr(0, f.find(" | ")));
    return titles;
  }
  std::string dir() const { return scratch_->dir().string(); }
  std::string path(const std::string& name) const { return scratch_->path(name); }

  fio::FixedClock clock_{fio::DateTime{2026, 3, 5, 10, 20, 30}};
  std::unique_ptr<murv_test::ScratchDir> scratch_;
  std::string old_home_;
  bool shots_here_ = false;
};

// Commands greyed at start-up and those the menu leaves on.
const std::vector<int32_t> greyed = {cmd::plot, cmd::save, cmd::orvast, cmd::output};
const std::vector<int32_t> on_at_start = {cmd::new_job, cmd::open, cmd::print, cmd::exit, cmd::help, cmd::quit};

TEST_F(NelvinWindow, StartUpWindowStartDirectoryAndTitleScreen) {
  // tkv.set's LastDirectory, its leading blank removed, is where the program starts.
  const std::string jobs = scratch_->file("jobs/", "");
  scratch_->file(".kvh/", "");
  // Settings of level set 2 with a white background and a red foreground.
  std::string set = "!---- Background /Foreground ----!\n            16777215                 255\n!---- Levels ----!\n  2\n";
  for (int k = 0; k < 20; ++k) set += "    1    2\n";
  scratch_->file(".kvh/nelvin.set", set);
  scratch_->file(".kvh/tkv.set", "! Last Working Directory\n  LastDirectory = " + fs::path(jobs).string() + "\n");
  struct Seen {
    std::string title, date;
    std::vector<bool> greyed_on, start_on;
    int32_t toolbar = 0, level1 = 0, background = 0, foreground = 0;
    std::string dump;
    int32_t colour_after = -1;
  } seen;
  run({}, "menu 40024\n", [&](const kit::Message& m) {
    if (m.kind != kit::MsgKind::None) return;
    seen.title = res::main_window_title();
    seen.date = res::status_bar_contents(3);
    for (int32_t c : greyed) seen.greyed_on.push_back(res::command_is_enabled(0, c));
    for (int32_t c : on_at_start) seen.start_on.push_back(res::command_is_enabled(0, c));
    seen.toolbar = res::toolbar_at(0, 1);
    seen.level1 = res::graphics().palette(197);
    seen.background = res::graphics().palette(0);
    seen.foreground = res::graphics().palette(120);
    // The title screen's commands, and the colour and font later drawing expects.
    res::select_window(0);
    res::graphics().current().list.clear();
    nelvin::draw_fourier_title_picture();
    seen.dump = res::graphics().current().list.dump();
    seen.colour_after = res::graphics().colour();
  });
  EXPECT_EQ(seen.title, "Nelvin Program");
  EXPECT_EQ(seen.date, "Date:  5- 3-2026");
  EXPECT_EQ(seen.greyed_on, std::vector<bool>(greyed.size(), false));
  EXPECT_EQ(seen.start_on, std::vector<bool>(on_at_start.size(), true));
  EXPECT_EQ(seen.toolbar, nelvin::ctl::toolbar);
  EXPECT_EQ(seen.level1, nelvin::rgb_value(nelvin::level_colours_set2[0]));
  EXPECT_EQ(seen.background, 0xFFFFFF);
  EXPECT_EQ(seen.foreground, 0x0000FF);
  EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(jobs));
  EXPECT_EQ(boxes(), std::vector<std::string>{});  // nothing modified: Quit asks nothing
  // Exit writes the directory the program is in.
  EXPECT_EQ(scratch_->read(".nelvin_dir"), fs::current_path().string() + "\n");

  // The whole window cleared, then the three texts centred at x = 0.5 in blue.
  EXPECT_EQ(seen.dump,
            "clear c=FFFFFF\n"
            "text c=FF0000 h=0.1000 cw=0.0400 j=1 r=0.0000 \"Nelvin Program 04.06\" 0.5000,0.6000\n"
            "text c=FF0000 h=0.0500 cw=0.0180 j=1 r=0.0000 \"A graphical tool for Fourier Maps\" 0.5000,0.5000\n"
            "text c=FF0000 h=0.0500 cw=0.0180 j=1 r=0.0000 \"(X-ray & Neutron Data)\" 0.5000,0.4500\n");
  EXPECT_EQ(seen.colour_after, 0);
}

TEST_F(NelvinWindow, NewWritesTheControlFileThenOrvastIsOn) {
  const std::string inp = path("new.inp");
  bool orvast_on = false;
  std::string file_status;
  // Every tab of a new job starts empty; the user fills what OK needs, the reflection file by
  // Browse, which opens the tab's columns and limits.
  const std::string fill = "type 1147 \"A new job\"\ntype 1028 \"new\"\ntab 1002 2\ntype 1008 \"5\"\ntype 1009 \"6\"\n"
                           "type 1010 \"7\"\ntype 1011 \"90\"\ntype 1012 \"100\"\ntype 1013 \"90\"\ntab 1002 3\n"
                           "spin 1020 14\ntab 1002 4\ntype 1014 \"0\"\ntype 1015 \"1\"\ntab 1002 6\nclick 1271\n"
                           "answer 1 \"" + path("r.fou") + "\"\ntype 1077 \"0\"\ntype 1149 \"0.6\"\ntype 1150 \"0\"\n";
  run({}, "menu 40025\n" + fill + "click 1\nanswer 1 \"" + inp + "\"\nmenu 40024\n",
      [&](const kit::Message& m) {
        if (m.kind != kit::MsgKind::MenuSelect || m.value1 != cmd::new_job) return;
        orvast_on = res::command_is_enabled(0, cmd::orvast);
        file_status = res::status_bar_contents(2);
      });
  EXPECT_EQ(choosers(), (std::vector<std::string>{"Load Reflections File", "Save Input Data"}));
  const std::string text = scratch_->read("new.inp");
  EXPECT_NE(text.find("Spgr P 1 21/C 1"), std::string::npos) << text;  // the first setting of number 14
  EXPECT_NE(text.find("Title  A new job"), std::string::npos) << text;
  EXPECT_NE(text.find("r.fou"), std::string::npos) << text;
  EXPECT_TRUE(orvast_on);
  EXPECT_EQ(file_status, "File: " + inp);

  // Cancelled: no chooser, nothing written, Orvast Program stays greyed.
  restart();
  fs::remove(inp);
  run({}, "menu 40025\nclick 2\nmenu 40024\n", [&](const kit::Message& m) {
    if (m.kind == kit::MsgKind::MenuSelect && m.value1 == cmd::new_job) orvast_on = res::command_is_enabled(0, cmd::orvast);
  });
  EXPECT_EQ(choosers(), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(inp));
  EXPECT_FALSE(orvast_on);
}

// The run sequence: {"orvast", control file} in the working directory with empty input; the
// three outcomes of the start as the user sees them.
TEST_F(NelvinWindow, RunSequenceOutcomes) {
  scratch_->file("small.inp", nelvin::fourier_input_text(small_job()));
  struct Case {
    std::string name;
    int32_t exit_code;
    bool start_fails;
    std::vector<std::string> boxes;
  };
  const std::vector<Case> cases = {
      {"started, no map written", 0, false,
       {"Error Message | Error opening the binary file (No such file or directory)"}},
      {"non-zero status", 3, false,
       {"Error Message | Error executing Fourier Calculations: orvast ended with exit status 3"}},
      {"not started", 0, true,
       {"Error Message | Error executing Fourier Calculations: Cannot start program orvast: No such file or directory"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    fio::ProcessRecorder rec;
    rec.set_exit_code(c.exit_code);
    rec.set_start_failure(c.start_fails);
    std::vector<bool> plot_on;
    std::string status1;
    run({}, "menu 40026\nanswer 1 \"" + path("small.inp") + "\"\nmenu 40005\nanswer 1\nmenu 40005\nmenu 40024\n",
        [&](const kit::Message& m) {
          if (m.kind != kit::MsgKind::MenuSelect || m.value1 != cmd::orvast) return;
          plot_on.push_back(res::command_is_enabled(0, cmd::plot));
          status1 = res::status_bar_contents(1);
        });
    // The second Orvast Program after a failure does nothing at all: the error mark stands.
    ASSERT_EQ(rec.calls().size(), 1u);
    EXPECT_EQ(rec.calls()[0].argv, (std::vector<std::string>{"orvast", "small.inp"}));
    EXPECT_TRUE(rec.calls()[0].options.empty_stdin);
    EXPECT_EQ(fs::canonical(rec.calls()[0].directory), fs::canonical(dir()));
    EXPECT_EQ(boxes(), c.boxes);
    // Plot is on only after a start that succeeded.
    EXPECT_EQ(plot_on, (std::vector<bool>{c.boxes[0].find("binary") != std::string::npos,
                                          c.boxes[0].find("binary") != std::string::npos}));
    EXPECT_EQ(status1, " ");
  }
}

// The built orvast on a control file given on the command line: run at once, its map loaded,
// the plot window opened on it; then Output Fourier shows the listing in the viewer.
TEST_F(NelvinWindow, CommandLineControlFileRunsTheRealOrvast) {
  scratch_->file("small.fou", data_file("orvast_small.fou"));
  scratch_->file("small.inp", nelvin::fourier_input_text(small_job()));
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (std::string(ORVAST_DIR) + ":" + old_path).c_str(), 1);
  std::string viewer_text;
  run({path("small.inp")}, "menu 40033\nmenu 40008\nmenu 40024\n", [&](const kit::Message& m) {
    if (m.kind == kit::MsgKind::MenuSelect && m.value1 == cmd::output && program().gs.viewer > 0)
      viewer_text = res::child_contents(program().gs.viewer);
  });
  setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(boxes(), std::vector<std::string>{}) << scratch_->read("small.fout");
  const nelvin::Fourier_Map_Data& map = program().map;
  EXPECT_EQ(map.header.ngrid, (std::array<int32_t, 3>{16, 16, 16}));
  EXPECT_EQ(program().gs.bin_file.trimmed(), "small.bin");
  // The job is the control file's, in the user's spelling; the map keeps orvast's grid.
  EXPECT_EQ(program().job.title.trimmed(), "Small run");
  EXPECT_EQ(program().job.grid, (std::array<int32_t, 3>{}));
  EXPECT_EQ(res::log().of("toolbar").at(2), "0 1 30102");
  EXPECT_NE(viewer_text.find("Orvast Program finished OK"), std::string::npos);
  EXPECT_EQ(viewer_text, scratch_->read("small.fout"));
}

// The kit's writes on the program's behalf (a picture, a page saved to a file) never replace
// the control file or the reflection file of the job shown.
TEST_F(NelvinWindow, NoWriteOfTheKitReplacesTheJobsFiles) {
  scratch_->file("small.fou", data_file("orvast_small.fou"));
  scratch_->file("small.inp", nelvin::fourier_input_text(small_job()));
  const std::string control = scratch_->read("small.inp"), reflections = scratch_->read("small.fou");
  std::vector<bool> written;
  run({path("small.inp")}, "menu 40033\nanswer 1\nanswer 1\nmenu 40024\n", [&](const kit::Message& m) {
    if (m.kind != kit::MsgKind::MenuSelect || !written.empty()) return;
    for (const char* f : {"small.inp", "small.fou"}) written.push_back(kit::gfx::save_file(path(f), "a picture\n"));
  });
  EXPECT_EQ(written, (std::vector<bool>{false, false}));
  const std::vector<std::string> shown = boxes();
  ASSERT_EQ(shown.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k)
    EXPECT_EQ(shown[k].rfind("Error Message | Cannot open file '" + path(k == 0 ? "small.inp" : "small.fou") +
                                  "': it would replace the input file '",
                              0),
              0u)
        << shown[k];
  EXPECT_EQ(scratch_->read("small.inp"), control);
  EXPECT_EQ(scratch_->read("small.fou"), reflections);
}

// A command-line file that does not exist: the message, then the main window as usual.
TEST_F(NelvinWindow, CommandLineFileNotFound) {
  run({path("none")}, "answer 1\nmenu 40024\n");
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | Input Control File Not Found"});
  EXPECT_EQ(program().gs.input_file.trimmed(), "");
  EXPECT_EQ(fs::canonical(std::string(program().gs.working_directory.trimmed())), fs::canonical(dir()));
}

TEST_F(NelvinWindow, OpenEachKindThenTheMenuStates) {
  scratch_->file("j.inp", nelvin::fourier_input_text(small_job()));
  scratch_->file("g.map", "any\nGrid\n 4 5 6 90 90 90\n 2 1 1 0 0 0 0 0 0\n 1.5 2.5\n");
  struct Case {
    std::string file;
    bool orvast, plot, plot_window;
    std::vector<std::string> boxes;
  };
  const std::vector<Case> cases = {
      {"j.inp", true, false, false, {}},
      {"g.map", false, true, true, {}},
      {"g.bin", false, true, true, {}},  // written by the conversion of g.map
      {"g.asc", false, true, true, {}},  // shows g.bin
      {"none.inp", false, false, false, {"Error Message | Input Control File Not Found"}},
      {"t.xyz", false, false, false, {"Error Message | Input file type is unknown"}},
  };
  scratch_->file("g.asc", "not read\n");
  scratch_->file("t.xyz", "x\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    restart();
    bool orvast = false, plot = false;
    std::string status;
    run({}, "menu 40026\nanswer 1 \"" + path(c.file) + "\"\n" + (c.boxes.empty() ? "" : "answer 1\n") +
                (c.plot_window ? "menu 40033\n" : "") + "menu 40024\n",
        [&](const kit::Message& m) {
          if (m.kind != kit::MsgKind::MenuSelect || m.value1 != cmd::open) return;
          orvast = res::command_is_enabled(0, cmd::orvast);
          plot = res::command_is_enabled(0, cmd::plot);
          status = res::status_bar_contents(2);
        });
    EXPECT_EQ(boxes(), c.boxes);
    const auto toolbars = res::log().of("toolbar");
    EXPECT_EQ(std::count(toolbars.begin(), toolbars.end(), "0 1 30102"), c.plot_window ? 1 : 0);
    // The plot window gives the menu's states back as they were.
    EXPECT_EQ(orvast, c.orvast);
    EXPECT_EQ(plot, c.plot);
    if (c.boxes.empty()) {
      EXPECT_EQ(status, "File: " + c.file);
    }
    fs::current_path(dir());
  }
  // Cancelled: the working directory blanked, the title screen drawn again, no plot window.
  restart();
  run({}, "menu 40026\nanswer 0\nmenu 40024\n");
  EXPECT_TRUE(nelvin::is_set(program().gs.cancel));
  EXPECT_EQ(program().gs.working_directory.trimmed(), "");
}

// Quit asks first about the edits, then about the settings (only when they changed); No
// skips a save, Yes saves.
TEST_F(NelvinWindow, ExitQuestionsInOrder) {
  scratch_->file("j.inp", nelvin::fourier_input_text(small_job()));
  const std::string open = "menu 40026\nanswer 1 \"" + path("j.inp") + "\"\n";
  struct Case {
    std::string name, script;
    bool settings_changed;
    std::vector<std::string> boxes;
    bool inp_saved, settings_saved;
  };
  const std::string q1 = " | Do you want to save the last modifications?";  // a question without a title
  const std::string q2 = " | Do you want to save the present settings?";
  const std::vector<Case> cases = {
      {"edits, no", open + "menu 40010\nclick 1\nmenu 40024\nanswer 2\n", false, {q1}, false, false},
      {"edits, yes", open + "menu 40010\ntype 1147 \"Saved\"\nclick 1\nmenu 40024\nanswer 1\nanswer 1 \"" + path("j.inp") + "\"\n",
       false, {q1}, true, false},
      {"both, yes to the settings", open + "menu 40010\nclick 1\nmenu 40007\nanswer 2\nanswer 1\n", true, {q1, q2}, false, true},
      {"the close box", open + "menu 40010\nclick 1\nclose 0\nanswer 2\nanswer 2\n", true, {q1, q2}, false, false},
      {"a cancelled edit asks nothing", open + "menu 40010\nclick 2\nmenu 40024\n", false, {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    fs::remove_all(scratch_->dir() / ".kvh");
    const std::string before = scratch_->read("j.inp");
    run({}, c.script, [&](const kit::Message& m) {
      if (c.settings_changed && m.kind == kit::MsgKind::MenuSelect && m.value1 == cmd::title)
        program().gs.settings_changed = nelvin::mark_true;
    });
    EXPECT_EQ(boxes(), c.boxes);
    EXPECT_EQ(scratch_->read("j.inp") != before, c.inp_saved);
    EXPECT_EQ(scratch_->has(".kvh/nelvin.set"), c.settings_saved);
    fs::current_path(dir());
  }
}

TEST_F(NelvinWindow, ViewerHelpAndPrint) {
  // Output Fourier comes on with the plot window: maps of j.inp and of k.inp are opened.
  write_map(path("j.bin"), "j.inp");
  write_map(path("k.bin"), "k.inp");
  scratch_->file("j.out", "the old listing\n");
  const std::string open_j = "menu 40026\nanswer 1 \"" + path("j.bin") + "\"\nmenu 40033\n";
  // .out when no .fout exists; closing the viewer and asking again opens a new one.
  std::vector<std::string> shown;
  std::vector<int32_t> viewers;
  run({}, open_j + "menu 40008\nclose 1\nmenu 40008\nmenu 40024\n", [&](const kit::Message& m) {
    if (m.kind == kit::MsgKind::CloseRequest) viewers.push_back(program().gs.viewer);
    if (m.kind != kit::MsgKind::MenuSelect || m.value1 != cmd::output) return;
    viewers.push_back(program().gs.viewer);
    shown.push_back(res::child_contents(program().gs.viewer));
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"the old listing\n", "the old listing\n"}));
  ASSERT_EQ(viewers.size(), 3u);
  EXPECT_GT(viewers[0], 0);
  EXPECT_EQ(viewers[1], -1);
  EXPECT_GT(viewers[2], 0);
  // .fout first; a map without a listing asks for one (cancelled here), the viewer stays.
  restart();
  scratch_->file("j.fout", "the listing\n");
  shown.clear();
  run({}, open_j + "menu 40008\nmenu 40026\nanswer 1 \"" + path("k.bin") + "\"\nmenu 40033\nmenu 40008\nanswer 0\nmenu 40024\n",
      [&](const kit::Message& m) {
        if (m.kind == kit::MsgKind::MenuSelect && m.value1 == cmd::output && program().gs.viewer > 0)
          shown.push_back(res::child_contents(program().gs.viewer));
      });
  EXPECT_EQ(shown, (std::vector<std::string>{"the listing\n", "the listing\n"}));
  EXPECT_EQ(choosers(), (std::vector<std::string>{"Load Input File", "Load Input File", "Load Output Fourier File"}));

  // Help: nothing without KORVALIN; with it the html page of the suite, however deep the
  // suite's folder lies.
  restart();
  run({}, "menu 40029\nmenu 40024\n");
  EXPECT_TRUE(res::log().of("help").empty());
  restart();
  const std::string suite = "/opt/" + std::string(600, 'k');
  setenv("KORVALIN", suite.c_str(), 1);
  run({}, "menu 40029\nanswer 1\nmenu 40024\n");  // the kit's box for a page not installed
  unsetenv("KORVALIN");
  EXPECT_EQ(res::log().of("help"), std::vector<std::string>{suite + "/Html/orvast.html"});

  // Print: the chooser, the options, the printer; a picture driver is refused.
  kit_test::StandInSpooler spooler;
  restart();
  scratch_->file("j.inp", nelvin::fourier_input_text(small_job()));
  run({}, "menu 40028\nanswer 1 \"" + path("j.inp") + "\"\nanswer 1 printer \"\" a4 portrait\nmenu 40028\nanswer 1 \"" +
              path("j.inp") + "\"\nanswer 1 pdf \"x.pdf\" a4 portrait\nanswer 1\nmenu 40028\nanswer 0\nmenu 40024\n");
  EXPECT_EQ(res::log().of("print"), std::vector<std::string>{path("j.inp")});
  EXPECT_EQ(spooler.jobs().size(), 1u);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | A text file is printed on the printer only"});
  EXPECT_EQ(choosers(), (std::vector<std::string>{"Print Fourier Files", "Print Fourier Files", "Print Fourier Files"}));
}

// A map of nx x ny x nz nodes over a cell of a x b x c, an analytic density, sigma 1 about a
// mean of 0, in P 1 with the given atoms.
void write_map_cell(const std::string& path, const std::string& input, std::array<int32_t, 3> n,
                    std::array<float, 3> cell, std::array<float, 3> angles, const murv::Atom_Site_List* atoms = nullptr) {
  fourier::Fourier_Bin_Header h;
  h.title = "Map of " + input;
  murv::set_crystal_cell(cell, angles, h.cell);
  h.spg_symbol = "P 1";
  murv::Set_SpaceGroup("P 1", h.spg);
  h.input_file = input;
  h.hkl_file = "small.fou";
  h.ngrid = n;
  h.limits = {0, 1, 0, 1, 0, 1};
  h.steps = {1.0f / float(n[0]), 1.0f / float(n[1]), 1.0f / float(n[2])};
  h.rho_sigma = 1.0f;
  h.rho_average = 0.0f;
  fio::Array<float, 3> rho({fio::Bounds{1, n[0]}, fio::Bounds{1, n[1]}, fio::Bounds{1, n[2]}});
  for (int32_t k = 1; k <= n[2]; ++k)
    for (int32_t j = 1; j <= n[1]; ++j)
      for (int32_t i = 1; i <= n[0]; ++i)
        rho(i, j, k) = float(std::cos(6.2832 * (i - 1) / n[0]) + std::sin(6.2832 * (j - 1) / n[1]) + 0.1 * k);
  murv::Atom_Site_List none;
  ASSERT_TRUE(fourier::Write_Fourier_Bin_File(path, h, atoms ? *atoms : none, rho, nullptr).ok());
}

// The same over the 4 x 5 x 6 orthogonal cell.
void write_map_n(const std::string& path, const std::string& input, std::array<int32_t, 3> n) {
  write_map_cell(path, input, n, {4, 5, 6}, {90, 90, 90});
}

// The plot window as a user walks through it: its entry, the layer and view commands, the
// simulation show, the drawing modes, a colour, the legend, plane mode, and the close box
// as its exit with the main window's states given back.
TEST_F(NelvinWindow, PlotWindowEntryCommandsAndExit) {
  write_map_n(path("j.bin"), "j.inp", {6, 5, 8});
  nelvin::NelvinProgram& p = program();
  nelvin::Fourier_Plot_State& ps = p.plot;
  std::vector<std::string> failures;
  auto expect = [&](bool ok, const std::string& what) {
    if (!ok) failures.push_back(what);
  };
  int32_t step = 0, redraws_before = 0;
  run({}, "menu 40026\nanswer 1 \"" + path("j.bin") +
              "\"\nmenu 40037\nmenu 40004\nmenu 40036\nmenu 40072\nmenu 40034\nmenu 40034\nmenu 40034\n"
              "menu 40002\nanswer 1 255\nmenu 40075\nmenu 40049\nmenu 40072\nmenu 40036\nmenu 40074\nclose 0\n"
              "menu 40024\nanswer 2\n",
      [&](const kit::Message& m) {
        if (m.kind == kit::MsgKind::None) return;
        if (m.kind == kit::MsgKind::MenuSelect && m.value1 == cmd::open) {
          expect(res::main_window_title() == "Nelvin Program", "title after the exit");
          expect(res::toolbar_at(0, 1) == nelvin::ctl::toolbar && res::toolbar_at(0, 2) == 0, "main tool bar back");
          expect(!res::command_is_enabled(0, cmd::orvast), "Orvast Program greyed as it was for a map");
          expect(res::command_is_enabled(0, cmd::output), "Output Fourier on after the plot window");
          expect(res::status_bar_contents(1) == std::string(14, ' '), "status part 1 blanked");
          expect(res::main_menu() == nelvin::ctl::menu, "the main menu back");
          res::command_enable(0, cmd::orvast, true);
          expect(res::toolbar_contents(0, 1).find("#40005 Fourier Calculations\n") != std::string::npos,
                 "the tool bar's buttons share the menu's states again");
          res::command_enable(0, cmd::orvast, false);
          return;
        }
        if (m.kind != kit::MsgKind::MenuSelect) return;
        const int32_t redraws = nelvin::plot_redraws() - redraws_before;
        redraws_before = nelvin::plot_redraws();
        switch (++step) {
          case 1:  // layer -1 at the first layer
            expect(res::main_window_title() == "Nelvin Program: Map of j.inp", "title on entry");
            expect(res::toolbar_at(0, 1) == nelvin::ctl::plot_top && res::toolbar_at(0, 2) == nelvin::ctl::plot_side,
                   "plot tool bars");
            expect(res::command_is_checked(0, cmd::contour_2d) && !res::command_is_checked(0, cmd::fill_2d),
                   "mode 1 checked");
            expect(!res::command_is_enabled(0, cmd::perspective_3d), "40006 greyed");
            expect(res::main_menu() == 0 && res::log().of("main_menu") == std::vector<std::string>{"0"},
                   "the main menu taken away");
            expect(res::graphics().palette(0) == 0 && res::graphics().palette(120) == 0xFFFFFF, "black and white");
            // The first picture comes at entry (and again with each expose), then one for the command.
            expect(ps.layer[2] == 1 && redraws >= 2, "layer -1 stays at 1");
            expect(res::status_bar_contents(1) == " Layer Z:   1/  9           Z:  0.0000", "status of layer 1");
            break;
          case 2:
            expect(redraws == 9 && ps.layer[2] == 9, "the show draws nz + 1 pictures and stays at the last");
            break;
          case 3: expect(ps.layer[2] == 9, "layer +1 stays at n + 1"); break;
          case 4:
            expect(redraws == 0, "Contour 2D in mode 1 draws nothing");
            ps.summing = true;
            ps.plane = true;
            ps.sign = nelvin::SignFilter::SumNegative;
            break;
          case 5:
            expect(ps.view == 2 && !ps.summing && !ps.plane && ps.sign == nelvin::SignFilter::SumAll,
                   "perspective resets summing, plane and filter");
            break;
          case 6: expect(ps.view == 3, "view 3"); break;
          case 7: expect(ps.view == 1 && redraws == 1, "view 3 returns to 1"); break;
          case 8:
            expect(nelvin::is_set(p.gs.settings_changed) && res::graphics().palette(0) == 255 && redraws == 1,
                   "background colour");
            break;
          case 9:
            expect(ps.mode == 3 && res::command_is_checked(0, cmd::contour_3d) &&
                       !res::command_is_enabled(0, cmd::pointer),
                   "Contour 3D");
            break;
          case 10:
            expect(ps.legend && res::command_is_checked(0, cmd::legend), "legend on");
            // The isosurface view, entered elsewhere, with its commands greyed.
            ps.mode = nelvin::draw_mode::isosurface;
            ps.isosurface = true;
            for (int32_t c : {cmd::xyz, cmd::layer_up, cmd::layer_down, cmd::add_layers, cmd::show, cmd::atoms_shown,
                              cmd::ascii, cmd::legend, cmd::foreground})
              res::command_enable(0, c, false);
            break;
          case 11:
            expect(ps.mode == 1 && !ps.isosurface && res::command_is_enabled(0, cmd::ascii) &&
                       res::command_is_enabled(0, cmd::foreground) && res::command_is_enabled(0, cmd::pointer),
                   "leaving the isosurface view");
            ps.plane = true;
            ps.plane_frame = {0, 0, 0, 4, 0, 5, {0, 0, 1}};
            break;
          case 12:
            expect(std::abs(ps.plane_height - 0.1f) < 1e-6f && ps.layer[2] == 9, "plane mode moves the height");
            break;
          case 13: expect(p.section.n1 == 50 && p.section.n2 == 50, "plane section grid"); break;
          default: break;
        }
      });
  EXPECT_EQ(step, 13);
  EXPECT_EQ(failures, std::vector<std::string>{});
}

// The atoms near a section of a 4 x 4 x 8 cell in P 1 (layer 3 at z = 0.25, steps of 1/8),
// as the drawing list shows them: each label with its disc's colour number and place. An
// atom at x = 0 is drawn at 0 and 1; one step below or above takes 128 or 192, two steps
// away nothing; an upper bound passed by less than 1e-4 still draws, a lower one never;
// peaks (PK or Pk) only on request; summing draws the whole range; a plane the atoms
// within 0.1 angstrom of it.
TEST(Nelvin_Atoms, SectionAtomsByLayerWindowSummingAndPlane) {
  nelvin::Fourier_Map_Data map;
  murv::set_crystal_cell({4.0f, 4.0f, 8.0f}, {90.0f, 90.0f, 90.0f}, map.header.cell);
  murv::Set_SpaceGroup("P 1", map.header.spg);
  map.header.ngrid = {4, 4, 8};
  map.header.limits = {0, 1, 0, 1, 0, 1};
  const std::vector<std::pair<std::string, murv::Vec3f>> sites = {
      {"O1", {0.0f, 0.5f, 0.25f}},    {"C1", {0.5f, 0.5f, 0.125f}},   {"C2", {0.25f, 0.25f, 0.375f}},
      {"N1", {0.5f, 0.25f, 0.5f}},    {"Pk1", {0.75f, 0.75f, 0.25f}}, {"H1", {0.5f, 0.00005f, 0.25f}},
      {"H2", {0.25f, 0.99995f, 0.25f}}};
  murv::Alloc_Atom_List(int32_t(sites.size()), map.atoms);
  for (std::size_t k = 0; k < sites.size(); ++k) {
    murv::Atom_Site& a = map.atoms.atom(int32_t(k) + 1);
    a.label = sites[k].first;
    a.x = sites[k].second;
    a.occ = 1.0f;
  }
  // The labels drawn, with the colour number of their disc and its centre in plot units.
  auto drawn = [&](nelvin::Fourier_Plot_State& ps) {
    kit::gfx::Graphics g;
    g.select(kit::gfx::TargetKind::Bitmap, 1, 400, 400);
    for (int32_t k : {16, 128, 192}) g.set_palette(k, k);
    g.set_palette(120, 0xFFFFFF);
    // The section has left another area selected: the atoms go to the frame's own.
    g.area(0.3, 0.3, 0.7, 0.7);
    ps.frame.area = {0.1, 0.1, 0.9, 0.9};
    ps.frame.units = ps.plane ? std::array<double, 4>{ps.plane_frame.p0, ps.plane_frame.q0, ps.plane_frame.p1,
                                                      ps.plane_frame.q1}
                              : std::array<double, 4>{0, 0, 1, 1};
    nelvin::draw_section_atoms(map, ps, g, 400);
    std::vector<std::string> out;
    int32_t colour = -1;
    double width = 0;
    for (const kit::gfx::Command& c : g.current().list.commands) {
      if (c.kind == kit::gfx::CmdKind::Polygon) {
        colour = c.style.colour;
        const auto [lo, hi] = std::minmax_element(c.pts.begin(), c.pts.end(),
                                                  [](const auto& a, const auto& b) { return a.x < b.x; });
        width = hi->x - lo->x;
      }
      if (c.kind != kit::gfx::CmdKind::Text) continue;
      EXPECT_NEAR(width, 30.0 / 400.0, 1e-3) << c.text;  // a disc 15 pixels across its radius
      const auto& a = ps.frame.area;
      const auto& un = ps.frame.units;
      const kit::gfx::Pt u{un[0] + (c.pts[0].x - a[0]) / (a[2] - a[0]) * (un[2] - un[0]),
                           un[1] + (c.pts[0].y - a[1]) / (a[3] - a[1]) * (un[3] - un[1])};
      out.push_back(c.text + " " + std::to_string(colour) + " " + fio::edit_f(u.x, 7, 4) + fio::edit_f(u.y, 7, 4));
    }
    return out;
  };
  nelvin::Fourier_Plot_State ps;
  ps.layer[2] = 3;
  nelvin::fourier_section_frame(map, ps);
  EXPECT_EQ(drawn(ps), (std::vector<std::string>{"O1 16  0.0000 0.5000", "O1 16  1.0000 0.5000", "C1 128  0.5000 0.5000",
                                                 "C2 192  0.2500 0.2500", "H1 16  0.5000 0.0000", "H1 16  0.5000 1.0000",
                                                 "H2 16  0.2500 1.0000"}));
  EXPECT_TRUE(ps.expanded_built);
  ps.peaks = true;
  ps.summing = true;
  ps.sum_from = 0.4f;
  ps.sum_to = 0.6f;
  EXPECT_EQ(drawn(ps), (std::vector<std::string>{"N1 192  0.5000 0.2500"}));
  ps.summing = false;
  const auto with_peaks = drawn(ps);
  EXPECT_NE(std::find(with_peaks.begin(), with_peaks.end(), "Pk1 16  0.7500 0.7500"), with_peaks.end());
  // The x-z plane through y = 0.5 (square u -9..1, v -3..7): O1 and C1 on it, at their
  // in-plane (-Z, X), translated by -1, 0 and 1 cells; C2 and H1 lie farther than 0.1.
  ASSERT_EQ(nelvin::define_fourier_plane(map, ps, {{{0, 0.5f, 0}, {1, 0.5f, 0}, {0, 0.5f, 1}}}, 5.0f), 0);
  EXPECT_EQ(drawn(ps), (std::vector<std::string>{"O1 16 -2.0000 0.0000", "O1 16 -2.0000 4.0000", "C1 16 -1.0000-2.0000",
                                                 "C1 16 -9.0000-2.0000", "C1 16 -1.0000 2.0000", "C1 16 -9.0000 2.0000",
                                                 "C1 16 -1.0000 6.0000", "C1 16 -9.0000 6.0000"}));
}

// "Active the Atoms Representation" on with the peaks refused, off, and on with them: the
// question each time it comes on, its check mark, and Contour 3D greyed only while on.
TEST_F(NelvinWindow, AtomsCommandAsksForPeaks) {
  write_map_n(path("j.bin"), "j.inp", {6, 5, 8});
  nelvin::Fourier_Plot_State& ps = program().plot;
  std::vector<std::string> seen;
  run({}, "menu 40026\nanswer 1 \"" + path("j.bin") +
              "\"\nmenu 40032\nanswer 2\nmenu 40032\nmenu 40032\nanswer 1\nmenu 40033\nmenu 40024\n",
      [&](const kit::Message& m) {
        if (m.kind != kit::MsgKind::MenuSelect || m.value1 != cmd::atoms_shown) return;
        seen.push_back(std::string(ps.atoms ? "on" : "off") + (ps.peaks ? " peaks" : "") +
                       (res::command_is_checked(0, cmd::atoms_shown) ? " [x]" : "") +
                       (res::command_is_enabled(0, cmd::contour_3d) ? " 3D" : ""));
      });
  EXPECT_EQ(seen, (std::vector<std::string>{"on [x]", "off 3D", "on peaks [x]"}));
  EXPECT_EQ(boxes(), std::vector<std::string>(2, "Showing Peaks | Do you want plot also Peaks? "));
  EXPECT_FALSE(ps.expanded_built);  // the plot window's exit releases the expanded list
}

// The summing ranges of a From/To interval, crossing the cell's edge or not, and the two
// intervals refused (summing off with one range, as after Cancel).
TEST(Nelvin_Layers, SummingRangesOfAnInterval) {
  struct Case {
    float a, b;
    std::string fault;
    int32_t nranges;
    std::array<std::array<float, 2>, 2> ranges;
  };
  const std::vector<Case> cases = {
      {0.7f, 1.3f, "", 2, {{{0.7f, 1.0f}, {0.0f, 0.3f}}}},
      {1.3f, 0.7f, "", 2, {{{0.7f, 1.0f}, {0.0f, 0.3f}}}},
      {1.2f, 1.5f, "", 1, {{{0.2f, 0.5f}, {0, 0}}}},
      {0.2f, 0.6f, "", 1, {{{0.2f, 0.6f}, {0, 0}}}},
      {-0.4f, -0.1f, "", 1, {{{0.6f, 0.9f}, {0, 0}}}},
      {-0.5f, 0.5f, "", 2, {{{0.0f, 0.5f}, {0.5f, 1.0f}}}},
      {-0.9f, 1.2f, "Interval exceedes 2 units", 1, {}},
      {-0.5f, 1.2f, "Upper conditions exceedes the unit", 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
    nelvin::Fourier_Plot_State ps;
    ps.nranges = 2;
    EXPECT_EQ(nelvin::set_summing_ranges(ps, c.a, c.b), c.fault);
    EXPECT_EQ(ps.summing, c.fault.empty());
    EXPECT_EQ(ps.nranges, c.nranges);
    if (!c.fault.empty()) continue;
    for (std::size_t r = 0; r < 2; ++r)
      for (std::size_t e = 0; e < 2; ++e) EXPECT_NEAR(ps.ranges[r][e], c.ranges[r][e], 1e-6) << r << " " << e;
  }
}

// The layers, limits and initialise commands as a user drives them: a sum across the edge
// with the positive filter, a refused interval (its box, summing off, no redraw, the filter
// of its radio), Cancel;
// limits x 0..0.5 rebuilding the working grid; Initialize bringing the unit cell back with
// summing, legend and filter reset.
TEST_F(NelvinWindow, LayersLimitsAndInitialize) {
  write_map_n(path("j.bin"), "j.inp", {6, 5, 8});
  nelvin::NelvinProgram& p = program();
  nelvin::Fourier_Plot_State& ps = p.plot;
  std::vector<std::string> seen;
  int32_t redraws = 0;
  run({}, "menu 40026\nanswer 1 \"" + path("j.bin") +
              "\"\nmenu 40048\ntype 1115 \"0.7\"\ntype 1173 \"1.3\"\nclick 1099\nclick 1\n"
              "menu 40048\ntype 1115 \"-0.9\"\ntype 1173 \"1.2\"\nclick 1\nanswer 1\n"
              "menu 40048\nclick 2\n"
              "menu 40049\nmenu 40035\ntype 1074 \"0.5\"\nclick 1\n"
              "menu 40044\nmenu 40033\nmenu 40024\n",
      [&](const kit::Message& m) {
        if (m.kind != kit::MsgKind::MenuSelect) return;
        const int32_t drawn = nelvin::plot_redraws() - redraws;
        redraws = nelvin::plot_redraws();
        const auto& lim = p.map.header.limits;
        const std::string sign = ps.sign == nelvin::SignFilter::SumPositive ? " positive"
                                 : ps.sign == nelvin::SignFilter::SumNegative ? " negative" : "";
        switch (m.value1) {
          case cmd::add_layers:
            seen.push_back("layers " + std::string(ps.summing ? "summing " : "") + std::to_string(ps.nranges) + sign +
                           (drawn > 0 ? " drawn" : ""));
            break;
          case cmd::limits:
            // The working grid's last x node now lies at x = 0.5, the map's node 4.
            seen.push_back("limits " + fio::edit_f(lim[1], 4, 2) + " grid " + std::to_string(p.map.work.extent(1)) +
                           fio::edit_f(p.map.header.steps[0], 8, 4) +
                           (p.map.work(7, 2, 1) == p.map.rho(4, 2, 1) ? " rebuilt" : ""));
            break;
          case cmd::initialize:
            seen.push_back("initialize " + fio::edit_f(lim[1], 4, 2) + " grid " + std::to_string(p.map.work.extent(1)) +
                           (p.map.work(7, 2, 1) == p.map.rho(1, 2, 1) ? " rebuilt" : "") +
                           (ps.legend ? " legend" : "") + (ps.summing ? " summing" : "") + sign);
            break;
          default: break;
        }
      });
  EXPECT_EQ(seen, (std::vector<std::string>{"layers summing 2 positive drawn", "layers 1", "layers 1",
                                            "limits 0.50 grid 7  0.0833 rebuilt", "initialize 1.00 grid 7 rebuilt"}));
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message | Interval exceedes 2 units"}));
}

// The levels dialog as a user drives it (the map's sigma 2): a range in sigma units 1..3
// kept as 2..6 (the radio first: moving to it shows the stored settings in its unit); Cancel giving the level settings back; Set #2 through the colours dialog;
// a user colour edited; OK for level 3 then Finish for level 5 in the style dialog.
TEST_F(NelvinWindow, LevelsColoursAndStyles) {
  write_map_n(path("j.bin"), "j.inp", {6, 5, 8});
  nelvin::NelvinProgram& p = program();
  nelvin::Fourier_Plot_State& ps = p.plot;
  std::vector<std::string> seen;
  int32_t levels_seen = 0;
  run({}, "menu 40026\nanswer 1 \"" + path("j.bin") +
              "\"\nmenu 40036\n"
              "menu 40047\nclick 1180\nspin 1088 4\ntype 1089 \"1\"\ntype 1090 \"3\"\nclick 1\n"
              "menu 40047\nspin 1088 7\nclick 1179\ntype 1089 \"5\"\nclick 2\n"
              "menu 40047\nclick 1243\nclick 1221\nclick 1\nclick 1\n"
              "menu 40047\nclick 1243\nclick 1242\nclick 1225\nanswer 1 255\nclick 1\nclick 1\n"
              "menu 40047\nclick 1244\nspin 1246 3\nspin 1245 4\nclick 1249\nclick 1\nspin 1246 5\nspin 1245 2\n"
              "click 1248\nclick 1254\nclick 1\nmenu 40033\nmenu 40024\nanswer 2\n",
      [&](const kit::Message& m) {
        if (m.kind != kit::MsgKind::MenuSelect) return;
        if (m.value1 == cmd::layer_up) p.map.header.rho_sigma = 2.0f;
        if (m.value1 != cmd::plot_levels) return;
        char line[160];
        std::snprintf(line, sizeof line, "%d %s%s %.3f %.3f set %d %06X %06X%s", ps.nlevels, ps.sigma ? "sigma" : "density",
                      ps.user_range ? " user" : "", double(ps.sigma ? ps.sig_min : ps.dens_min),
                      double(ps.sigma ? ps.sig_max : ps.dens_max), p.settings.level_set,
                      unsigned(res::graphics().palette(197)), unsigned(res::graphics().palette(200)),
                      nelvin::is_set(p.gs.settings_changed) ? " changed" : "");
        seen.push_back(line);
        if (++levels_seen == 5)
          seen.push_back("styles " + std::to_string(p.settings.styles[2].type) + std::to_string(p.settings.styles[2].width) +
                         " " + std::to_string(p.settings.styles[4].type) + std::to_string(p.settings.styles[4].width) +
                         " " + std::to_string(p.settings.styles[3].type) + std::to_string(p.settings.styles[3].width));
      });
  const std::string set1 = "FFFF80", set2_1 = "397844";  // level 1 of each set, 0xBBGGRR
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "4 sigma user 2.000 6.000 set 1 " + set1 + " FFDAB5",
                      "4 sigma user 2.000 6.000 set 1 " + set1 + " FFDAB5",
                      "4 sigma user 2.000 6.000 set 2 " + set2_1 + " 03FC2C",
                      "4 sigma user 2.000 6.000 set 3 000000 0000FF changed",
                      "4 sigma user 2.000 6.000 set 3 000000 0000FF changed",
                      "styles 34 22 01",
                  }));
}

// The plane through three points in the 4 x 5 x 6 cell, one run a case: the two refusals
// (nothing changed), the x-z plane with its angles, square, height and rebuilt texts, a
// point that is not three numbers taken as the origin, and Cancel, which leaves plane mode
// off or a defined plane as it was.
TEST_F(NelvinWindow, PlaneThroughThreePoints) {
  write_map_n(path("j.bin"), "j.inp", {6, 5, 8});
  const std::string open = "menu 40026\nanswer 1 \"" + path("j.bin") + "\"\n";
  auto dialog = [](const std::string& a, const std::string& b, const std::string& c, const std::string& r) {
    return "menu 40038\ntype 1095 \"" + a + "\"\ntype 1096 \"" + b + "\"\ntype 1097 \"" + c + "\"\ntype 1059 \"" + r +
           "\"\nclick 1\n";
  };
  const std::string xz = dialog("0 0 0", "1 0 0", "0 0 1", "5");
  struct Case {
    std::string name, steps;
    std::vector<std::string> boxes;
    bool plane;
    float theta, phi;
  };
  const std::vector<Case> cases = {
      {"x-y plane", dialog("0 0 0", "1 0 0", "0 1 0", "5") + "answer 1\n",
       {"Information Message | For these points you don't need define a plane"}, false, 0, 0},
      {"one line", dialog("0 0 0", "0.5 0.5 0.5", "1 1 1", "5") + "answer 1\n",
       {"Information Message | The points aren't defining a plane"}, false, 0, 0},
      {"x-z plane", xz, {}, true, 90, 270},
      {"four numbers: the origin", dialog("0 0 0 7", "1 0 0", "0 0 1", "5"), {}, true, 90, 270},
      {"Cancel", "menu 40038\ntype 1095 \"0 0 0\"\ntype 1096 \"1 0 0\"\ntype 1097 \"0 0 1\"\nclick 2\n", {}, false, 0, 0},
      {"Cancel after a plane", xz + "menu 40038\nclick 2\n", {}, true, 90, 270},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    nelvin::Fourier_Plot_State& ps = program().plot;
    std::string status;
    run({}, open + c.steps + "menu 40033\nmenu 40024\n", [&](const kit::Message& m) {
      if (m.kind == kit::MsgKind::MenuSelect && m.value1 == cmd::plane) status = res::status_bar_contents(1);
      if (m.kind != kit::MsgKind::MenuSelect || m.value1 != cmd::plot_exit) return;
      EXPECT_EQ(ps.plane, c.plane);
      EXPECT_NEAR(ps.plane_frame.u, c.theta, 1e-4);
      EXPECT_NEAR(ps.plane_frame.v, c.phi, 1e-4);
      if (!c.plane) return;
      // Frame (u, v, w) = (-Z, X, -Y): u of the points 0, 0, -6 and v 0, 4, 0, radius 5.
      EXPECT_NEAR(ps.plane_frame.p0, -8.0f, 1e-4);
      EXPECT_NEAR(ps.plane_frame.p1, 2.0f, 1e-4);
      EXPECT_NEAR(ps.plane_frame.q0, -3.0f, 1e-4);
      EXPECT_NEAR(ps.plane_frame.q1, 7.0f, 1e-4);
      EXPECT_NEAR(ps.plane_height, 0.0f, 1e-4);
      EXPECT_EQ(ps.plane_points, (std::array<std::string, 3>{"0.0000   0.0000   0.0000", "1.0000   0.0000   0.0000",
                                                            "0.0000   0.0000   1.0000"}));
      EXPECT_EQ(status.substr(0, 6), "Plane ");
    });
    EXPECT_EQ(boxes(), c.boxes);
  }
}

// The edit pages as a user meets them, one run a case: each tab's message on OK with a field
// left empty (the dialog kept open, later tabs not read), the space-group tab over the table
// of settings, the peaks file shown, the reflection fields waiting for Browse, the atoms grid,
// and the menu after the Edit commands.
TEST_F(NelvinWindow, EditPagesPerTabAndAction) {
  scratch_->file("j.inp", nelvin::fourier_input_text(small_job()));
  nelvin::Fourier_Job odd = small_job();
  odd.spg_symbol = "Q 9";
  scratch_->file("q.inp", nelvin::fourier_input_text(odd));
  const std::string open = "menu 40026\nanswer 1 \"" + path("j.inp") + "\"\n";
  const std::string q1 = " | Do you want to save the last modifications?";
  const std::string quit_saving_nothing = "menu 40024\nanswer 2\n";
  auto err = [](const std::string& text) { return "Error Message | " + text; };
  nelvin::NelvinProgram& p = program();
  std::vector<std::string> seen;    // what the page probe noted, case by case
  std::vector<std::string> opened;  // the title and the tab the dialog showed first
  struct Case {
    std::string name, script;
    std::vector<std::string> boxes;
    std::function<void()> check;
  };
  // Two atoms typed into the grid.
  std::string atoms = "menu 40009\ncheck 1005 1\nspin 1268 2\n";
  for (int r = 1; r <= 2; ++r) {
    atoms += "cell 1007 1," + std::to_string(r) + " \"O" + std::to_string(r) + "\"\n";
    for (int c = 2; c <= 6; ++c)
      atoms += "cell 1007 " + std::to_string(c) + "," + std::to_string(r) + " \"0." + std::to_string(c) + "\"\n";
  }
  const std::vector<Case> cases = {
      {"an empty code stops at the first tab", open + "menu 40017\ntype 1028 \"\"\ntab 1002 2\ntype 1008 \"\"\nclick 1\nanswer 1\nclick 2\nmenu 40024\n",
       {err("Some fields are undefined on Data File Dialog")},
       [&] { EXPECT_EQ(p.job.cell_lengths[0], 3.0f); }},
      {"Title shows the title at the first tab", open + "menu 40010\nclick 2\nmenu 40013\nclick 2\nmenu 40024\n", {},
       [&] { EXPECT_EQ(opened, (std::vector<std::string>{"Small run at 1", "Small run at 2"})); }},
      {"cell", open + "menu 40013\ntype 1010 \"500\"\nclick 1\nanswer 1\nclick 2\nmenu 40024\n",
       {err("Some fields are undefined on Cell parameters")}, [] {}},
      {"synthesis", open + "menu 40015\ntype 1015 \"\"\nclick 1\nanswer 1\nclick 2\nmenu 40024\n",
       {err("Some fields on Fourier FFT are undefined")}, [] {}},
      {"reflections", open + "menu 40012\ntype 1050 \"\"\nclick 1\nanswer 1\nclick 2\nmenu 40024\n",
       {err("You need select a reflection file")}, [] {}},
      {"listing", open + "menu 40019\ncheck 1118 1\nclick 1\nanswer 1\nclick 2\nmenu 40024\n",
       {err("Some fields are undefined on List Information")}, [] {}},
      {"a number with several settings takes the first", open + "menu 40014\ncheck 1021 1\nspin 1020 14\nclick 1\n" + quit_saving_nothing,
       {q1}, [&] { EXPECT_EQ(p.job.spg_symbol.trimmed(), "P 1 21/C 1"); }},
      {"a symbol found by write and read back", open + "menu 40014\nclick 1\n" + quit_saving_nothing, {q1},
       [&] {
         EXPECT_EQ(p.job.spg_symbol.trimmed(), "P 21 21 21");
         EXPECT_FALSE(murv::spgr_info_present());
       }},
      {"a symbol not in the table", "menu 40026\nanswer 1 \"" + path("q.inp") + "\"\nmenu 40014\nanswer 1\nclick 1\nanswer 1\nclick 2\nmenu 40024\n",
       {err("Space Group undetermined"), err("The SpaceGroup Information is undefined")}, [] {}},
      {"peaks file", open + "menu 40020\ncheck 1031 0\ncheck 1031 1\ntype 1030 \"6\"\nclick 1\nmenu 40020\ntab 1002 7\nclick 2\n" +
                         quit_saving_nothing,
       {q1},
       [&] {
         EXPECT_EQ(p.job.peaks, 6);
         ASSERT_GE(seen.size(), 3u);
         EXPECT_NE(std::find(seen.begin(), seen.end(), "pks codefil.pks"), seen.end());
         EXPECT_EQ(seen.back(), "pks j.pks");
       }},
      {"reflection fields wait for Browse", "menu 40025\ntab 1002 6\nclick 1271\nanswer 1 \"" + path("r.fou") +
                                               "\"\nclick 2\nmenu 40024\n",
       {}, [&] { EXPECT_EQ(seen, (std::vector<std::string>{"columns off", "columns on"})); }},
      {"atoms grid", open + atoms + "click 1\n" + quit_saving_nothing, {q1},
       [&] {
         ASSERT_EQ(p.job.atoms.natoms, 2);
         EXPECT_EQ(p.job.atoms.atom(2).label.trimmed(), "O2");
         EXPECT_FLOAT_EQ(p.job.atoms.atom(2).x[1], 0.3f);
         EXPECT_FLOAT_EQ(p.job.atoms.atom(1).biso, 0.6f);
         EXPECT_NE(std::find(seen.begin(), seen.end(), "rows 3 Atom 2 locked"), seen.end());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    seen.clear();
    opened.clear();
    nelvin::page_probe() = [&](const kit::Message& m) {
      if (m.kind == kit::MsgKind::Expose)
        opened.push_back(res::get_text(nelvin::ctl::title_field) + " at " + std::to_string(res::current_tab(1002)));
      if (res::current_tab(1002) == 7) {
        res::select_dialog(109);
        seen.push_back("pks " + res::get_text(1123));
      } else if (res::current_tab(1002) == 6 && (m.kind == kit::MsgKind::TabChanged || m.value1 == 1271)) {
        res::select_dialog(115);
        seen.push_back(res::get_state(1130) == kit::FieldState::Disabled ? "columns off" : "columns on");
      } else if (res::current_tab(1002) == 5 && m.kind == kit::MsgKind::FieldChanged && m.value1 == 1268) {
        res::select_dialog(118);
        if (res::grid_row_count(1007) == 3)
          seen.push_back("rows 3 " + res::get_grid_row_label(1007, 2) +
                         (res::get_cell_state(1007, 1, 3) == kit::FieldState::ReadOnly ? " locked" : " open"));
      }
      res::select_dialog(nelvin::ctl::input_data);
    };
    run({}, c.script);
    EXPECT_EQ(boxes(), c.boxes);
    c.check();
  }

  // The menu after the Edit commands: Title keeps Plot, the others grey it.
  restart();
  nelvin::page_probe() = nullptr;
  write_map_n(path("m.bin"), "m.inp", {4, 4, 4});
  std::vector<bool> plot_on;
  run({}, "menu 40026\nanswer 1 \"" + path("m.bin") + "\"\nmenu 40033\nmenu 40010\nclick 1\nmenu 40013\nclick 1\n" +
              quit_saving_nothing,
      [&](const kit::Message& m) {
        if (m.kind != kit::MsgKind::MenuSelect || (m.value1 != cmd::title && m.value1 != cmd::cell)) return;
        plot_on.push_back(res::command_is_enabled(0, cmd::plot));
        for (int32_t c : {cmd::orvast, cmd::save, cmd::print}) EXPECT_TRUE(res::command_is_enabled(0, c)) << c;
      });
  EXPECT_EQ(boxes(), std::vector<std::string>{q1});
  EXPECT_EQ(plot_on, (std::vector<bool>{true, false}));
  EXPECT_EQ(p.job.title.trimmed(), "Map of m.inp");
}

// The executable as a user starts it on a control file: orvast runs at once and the map is
// loaded into the plot window, where the program waits for its user.
TEST(Nelvin_Executable, RunsOrvastOnTheControlFileAtStart) {
  murv_test::ScratchDir scratch("nelvin_exe");
  scratch.file("small.fou", data_file("orvast_small.fou"));
  scratch.file("small.inp", nelvin::fourier_input_text(small_job()));
  fio::ProcessOptions options;
  options.wait = false;
  options.working_directory = scratch.dir().string();
  options.empty_stdin = true;
  options.stdout_path = scratch.path("console.txt");
  options.stderr_to_stdout = true;
  const std::string home = "HOME=" + scratch.dir().string();
  const std::string path = std::string("PATH=") + ORVAST_DIR + ":/usr/bin:/bin";
  const fio::ProcessResult started = fio::start_process(
      {"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", home, path, NELVIN_PATH, scratch.path("small.inp")}, options);
  ASSERT_TRUE(started.status.ok()) << started.status.message;
  // The program stays in its event loop: wait (a guard, not a timing) for the plot window.
  bool reached = false;
  fio::ProcessResult now;
  for (int i = 0; i < 1200 && !reached; ++i) {
    now = fio::poll_process(started.pid);
    if (now.finished) break;
    // The map written and orvast's listing closed (it ends after the map): the program stays
    // up in its plot window.
    reached = fs::exists(scratch.path("small.bin")) && fs::file_size(scratch.path("small.bin")) > 16u * 16u * 16u * 4u &&
              fs::exists(scratch.path("small.fout")) &&
              scratch.read("small.fout").find("Orvast Program finished OK") != std::string::npos;
    if (!reached) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!now.finished) {
    kill(started.pid, SIGTERM);
    fio::wait_process(started.pid);
  }
  EXPECT_TRUE(reached) << scratch.read("console.txt");
  EXPECT_FALSE(now.finished) << "nelvin ended before its plot window: " << scratch.read("console.txt");
  EXPECT_NE(scratch.read("small.fout").find("Orvast Program finished OK"), std::string::npos);
  EXPECT_GT(fs::file_size(scratch.path("small.bin")), 16u * 16u * 16u * 4u);
}

// ==== Bond overlay, isosurface, pointer, exports ==============================================

murv::Atom_Site_List three_atoms() {
  murv::Atom_Site_List atoms;
  murv::Alloc_Atom_List(3, atoms);
  const std::array<murv::Vec3f, 3> x{{{0.1f, 0.2f, 0.3f}, {0.3f, 0.2f, 0.3f}, {0.2f, 0.5f, 0.3f}}};
  for (int32_t k = 1; k <= 3; ++k) {
    atoms.atom(k).label = "A" + std::to_string(k);
    atoms.atom(k).x = x[std::size_t(k - 1)];
    atoms.atom(k).occ = 1.0f;
  }
  return atoms;
}

// The overlay of a comment and three entries in P -1 (the third atom through the inversion):
// its positions about their centre, the window 20 % beyond them; a file without its comment
// line keeps to its room, neighbours beyond ten are ignored; a one-line file changes nothing;
// each number out of its range, or a word that is no number, refuses the file with the file
// and the line named and leaves the overlay unloaded.
TEST(Nelvin_Bond_Overlay, ReadCentredAndRefused) {
  murv_test::ScratchDir scratch("nelvin_overlay");
  nelvin::Fourier_Map_Data map;
  murv::set_crystal_cell({10.0f, 10.0f, 10.0f}, {90.0f, 90.0f, 90.0f}, map.header.cell);
  murv::Set_SpaceGroup("P -1", map.header.spg);
  map.atoms = three_atoms();
  nelvin::BondOverlay ov;
  nelvin::Isosurface_List iso;
  const std::string path = scratch.file("j.enl", "! fragment\n1 1 2 2 3\n2 1 1 1\n3 2 1 1\n");
  ASSERT_EQ(nelvin::read_bond_overlay_file(path, map, ov, iso), "");
  ASSERT_TRUE(ov.loaded);
  ASSERT_EQ(ov.n, 3);
  EXPECT_EQ((std::array<int32_t, 4>{ov.entries[0][0], ov.entries[0][1], ov.entries[0][2], ov.entries[0][3]}),
            (std::array<int32_t, 4>{1, 2, 2, 3}));
  // Cartesian (1, 2, 3), (3, 2, 3), (-2, -5, -3): centre (2/3, -1/3, 1).
  EXPECT_NEAR(ov.centre[0], 2.0f / 3, 1e-5);
  EXPECT_NEAR(ov.centre[1], -1.0f / 3, 1e-5);
  EXPECT_NEAR(ov.centre[2], 1.0f, 1e-5);
  EXPECT_NEAR(ov.cart[2][0], -2.0f - 2.0f / 3, 1e-5);
  EXPECT_NEAR(ov.cart[2][2], -4.0f, 1e-5);
  const std::array<float, 4> window{-2.0f - 2.0f / 3 - 1.0f, 3.0f - 2.0f / 3 + 1.0f, -5.0f + 1.0f / 3 - 1.4f,
                                    2.0f + 1.0f / 3 + 1.4f};
  for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(iso.window[k], window[k], 1e-5) << k;

  // Its room: one entry (the file has no comment line), ten neighbours of the eleven.
  ASSERT_EQ(nelvin::read_bond_overlay_file(scratch.file("room.enl", "1 1 11 1 1 1 1 1 1 1 1 1 1 1\n2 1 0\n"), map, ov, iso), "");
  EXPECT_EQ(ov.n, 1);
  EXPECT_EQ(ov.entries[0][1], 10);
  // One line: nothing read, nothing changed.
  ASSERT_EQ(nelvin::read_bond_overlay_file(scratch.file("one.enl", "! only\n"), map, ov, iso), "");
  EXPECT_EQ(ov.n, 1);

  const std::vector<std::pair<std::string, std::string>> refused = {
      {"! c\n1 1 0\n5 1 0\n", "no atom 5 in the map"},
      {"! c\n1 3 0\n", "no symmetry operator 3"},
      {"! c\n1 1 1 4\n", "no entry 4 to bond to"},
      {"! c\n1 1 2 1\n", "fewer neighbours than their count"},
      {"! c\n1 one 0\n", "not a list of whole numbers"},
      {"! c\n1 1\n", "an atom, an operator and a neighbour count are needed"},
  };
  for (const auto& [text, why] : refused) {
    const std::string bad = scratch.file("bad.enl", text);
    const std::size_t line = std::count(text.begin(), text.end(), '\n');
    ASSERT_TRUE(ov.loaded);
    EXPECT_EQ(nelvin::read_bond_overlay_file(bad, map, ov, iso),
              "Error in the bond file " + bad + " at line " + std::to_string(line) + ": " + why);
    EXPECT_FALSE(ov.loaded) << text;
    ov.loaded = true;
  }
}

// The list drawn by its codes on a fixture: each group's shape (1 to 6 as the table, any
// other code one point and nothing; a code of 2.2 the quadrilateral), its colour from its
// first point's depth on the ramp 83 (deepest z) .. 95, the line of codes 5 and 6 to their
// last point; the overlay's bonds drawn from the shallower end, twice at equal depth; one
// depth everywhere gives colour 95.
TEST(Nelvin_Isosurface, ShapesColoursAndBonds) {
  nelvin::Isosurface_List iso;
  iso.window = {0, 10, 0, 10};
  auto group = [&](float code, int32_t count, float z) {
    for (int32_t k = 0; k < count; ++k) iso.points.push_back({float(k), float(k % 2), z, k == 0 ? code : 0.0f});
  };
  group(1, 3, 0);
  group(2.2f, 4, 6);
  group(3, 7, 3);
  group(4, 10, 1.5f);
  group(5, 4, 4.5f);
  group(6, 7, 4.5f);
  group(9, 1, 0);
  group(1, 3, 6);
  nelvin::BondOverlay ov;
  ov.loaded = true;
  ov.n = 3;
  ov.cart = {{1, 1, 0}, {2, 2, 1}, {3, 1, 0}};
  ov.entries = {{1, 2, 2, 3}, {2, 1, 1}, {3, 1, 1}};
  auto drawn = [](const nelvin::Isosurface_List& list, const nelvin::BondOverlay& o) {
    kit::gfx::Graphics g;
    g.select(kit::gfx::TargetKind::Bitmap, 1, 400, 400);
    for (int32_t k = 80; k <= 120; ++k) g.set_palette(k, k);
    nelvin::draw_isosurface_picture(g, list, o);
    std::vector<std::string> out;
    for (const kit::gfx::Command& c : g.current().list.commands) {
      if (c.kind != kit::gfx::CmdKind::Polyline) continue;
      const kit::gfx::Pt last = g.to_user(c.pts.back());
      out.push_back(std::to_string(c.style.colour) + " " + std::to_string(c.pts.size()) + " " +
                    fio::edit_f(last.x, 4, 1) + "," + fio::edit_f(last.y, 4, 1));
    }
    return out;
  };
  EXPECT_EQ(drawn(iso, ov), (std::vector<std::string>{
                                // bonds: 1-2, 1-3 and 3-1; not 2-1 (2 is deeper)
                                "120 2  2.0, 2.0", "120 2  3.0, 1.0", "120 2  1.0, 1.0",
                                "95 4  0.0, 0.0",                       // 1: a triangle
                                "83 5  0.0, 0.0",                       // 2.2: a quadrilateral
                                "89 4  0.0, 0.0", "89 5  3.0, 1.0",     // 3: triangle, quadrilateral
                                "92 4  0.0, 0.0", "92 4  3.0, 1.0", "92 5  6.0, 0.0",  // 4
                                "86 4  0.0, 0.0", "86 2  3.0, 1.0",     // 5: triangle, line to point 4
                                "86 4  0.0, 0.0", "86 4  3.0, 1.0", "86 2  6.0, 0.0",  // 6
                                "83 4  0.0, 0.0",                       // after code 9's one point
                            }));
  for (auto& q : iso.points) q[2] = 2;
  ov.loaded = false;
  for (const std::string& line : drawn(iso, ov)) EXPECT_EQ(line.substr(0, 3), "95 ") << line;
}

// The surface of two blobs in an oblique cell drawn as the view draws it: every line lies
// within one cube of the grid (no segment longer than a cube's diagonal joins blobs across
// the cell), and the lines are drawn in colours at least half as bright as the foreground.
TEST(Nelvin_Isosurface, SegmentsStayInTheirCubesAndTheWireframeIsBright) {
  nelvin::Fourier_Map_Data map;
  fourier::Fourier_Bin_Header& h = map.header;
  const std::array<float, 3> len{6.0f, 7.0f, 8.0f};
  murv::set_crystal_cell({len[0], len[1], len[2]}, {90.0f, 100.0f, 90.0f}, h.cell);
  const int32_t n = 12;
  h.ngrid = {n, n, n};
  map.rho.allocate({fio::Bounds{1, n}, fio::Bounds{1, n}, fio::Bounds{1, n}});
  const std::array<std::array<float, 3>, 2> centres{{{0.25f, 0.25f, 0.3f}, {0.7f, 0.65f, 0.75f}}};
  for (int32_t k = 1; k <= n; ++k)
    for (int32_t j = 1; j <= n; ++j)
      for (int32_t i = 1; i <= n; ++i) {
        float v = 0;
        for (const auto& c : centres) {
          float d2 = 0;
          const float x[3] = {float(i - 1) / n, float(j - 1) / n, float(k - 1) / n};
          for (int a = 0; a < 3; ++a) {
            float d = std::abs(x[a] - c[std::size_t(a)]);
            d = std::min(d, 1 - d) * len[std::size_t(a)];
            d2 += d * d;
          }
          v += 10.0f * std::exp(-d2 / 1.5f);
        }
        map.rho(i, j, k) = v;
      }
  murv::Calc_Rho_Statistics(map.rho, h.rho_max, h.rho_min, h.rho_average, h.rho_sigma);
  nelvin::Isosurface_List iso;
  nelvin::compute_fourier_isosurface(map, 1.0f, nelvin::BondOverlay{}, iso);
  ASSERT_GT(iso.points.size(), 300u);
  int32_t extra_lines = 0;  // groups of codes 5 and 6
  for (const auto& q : iso.points) extra_lines += q[3] == 5.0f || q[3] == 6.0f;
  EXPECT_GT(extra_lines, 0);

  kit::gfx::Graphics g;
  g.select(kit::gfx::TargetKind::Bitmap, 1, 600, 600);
  g.set_palette(0, 0x000000);
  g.set_palette(120, 0xFFFFFF);
  nelvin::set_isosurface_ramp(g);
  nelvin::draw_isosurface_picture(g, iso, nelvin::BondOverlay{});
  // A cube's diagonal in the cell, the longest line a vertex pair of one cube can make.
  const std::array<float, 3> d = nelvin::Frac_To_Cart(map, {1.0f / n, 1.0f / n, 1.0f / n});
  const double dx = d[0], dy = d[1], dz = d[2];
  const double diagonal = std::sqrt(dx * dx + dy * dy + dz * dz) * 1.05;
  double longest = 0;
  std::size_t drawn = 0;
  for (const kit::gfx::Command& c : g.current().list.commands) {
    if (c.kind != kit::gfx::CmdKind::Polyline && c.kind != kit::gfx::CmdKind::Polygon) continue;
    ++drawn;
    const nelvin::Rgb colour = nelvin::rgb_split(c.style.colour);
    EXPECT_GE(colour[0] + colour[1] + colour[2], 3 * 255 / 2) << std::hex << c.style.colour;
    for (std::size_t i = 1; i < c.pts.size(); ++i) {
      const kit::gfx::Pt a = g.to_user(c.pts[i - 1]), b = g.to_user(c.pts[i]);
      longest = std::max(longest, std::hypot(b.x - a.x, b.y - a.y));
    }
  }
  EXPECT_GT(drawn, 100u);
  EXPECT_LE(longest, diagonal);
}

// A rotation matrix as the mouse applies it to points: about X, Y or Z by t degrees.
fio::Mat3f turn(char axis, float t) {
  const float c = std::cos(t * 3.14159265f / 180), s = std::sin(t * 3.14159265f / 180);
  if (axis == 'X') return fio::Mat3f::from_rows({{{1, 0, 0}, {0, c, s}, {0, -s, c}}});
  if (axis == 'Y') return fio::Mat3f::from_rows({{{c, 0, -s}, {0, 1, 0}, {s, 0, c}}});
  return fio::Mat3f::from_rows({{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}});
}

fio::Mat3f times(const fio::Mat3f& a, const fio::Mat3f& b) {
  fio::Mat3f m;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = a(i, 1) * b(1, j) + a(i, 2) * b(2, j) + a(i, 3) * b(3, j);
  return m;
}

// The isosurface view as a user drives it over the 4 x 5 x 6 cell: its entry (menu states,
// the whole-cell surface, the identity rotation); drags (left button:
// 80 pixels right, about Y; 60 up, about X the other way; with the right button 80 back,
// about Z) turning the list and the stored rotation alike; a level above the map's
// maximum (an empty list), a change below 1e-4 (nothing drawn); the box of centre 0.5 and
// range 3 angstrom; Initialize dropping the box; and Contour 3D, whose drags turn the azimuth
// by 1 (modulo 360, keeping the sign) and the elevation by 0.75 up to 45.
TEST_F(NelvinWindow, IsosurfaceViewDragsLevelsAndBox) {
  write_map_cell(path("j.bin"), "j.inp", {6, 5, 8}, {4, 5, 6}, {90, 90, 90});
  nelvin::NelvinProgram& p = program();
  nelvin::Fourier_Plot_State& ps = p.plot;
  std::vector<std::string> seen;
  std::array<float, 4> first{};
  int32_t redraws = 0;
  const std::string level = "menu 40047\ntype 1256 \"";
  const std::string s =
      "menu 40026\nanswer 1 \"" + path("j.bin") + "\"\nmenu 40076\npress 1 100,300\nmove 180,300\nmove 180,240\n"
      "release 1 180,240\npress 3 180,240\nmove 100,240\nrelease 3 100,240\n" +
      level + "9.0\"\nclick 1\n" + level + "9.00004\"\nclick 1\n" + level + "1.5\"\nclick 1\n" +
      "menu 40035\ntype 1261 \"0.5\"\ntype 1262 \"0.5\"\ntype 1263 \"0.5\"\ntype 1260 \"3\"\nclick 1\nmenu 40044\n"
      "menu 40075\npress 1 100,300\nmove 100,300\nmove 101,299\nmove 102,298\nrelease 1 102,298\nmenu 40033\nmenu 40024\n";
  fio::Mat3f expected = nelvin::identity3();
  auto near = [](const fio::Mat3f& a, const fio::Mat3f& b) {
    for (std::size_t k = 0; k < 9; ++k)
      if (std::abs(a.a[k] - b.a[k]) > 1e-5f) return false;
    return true;
  };
  int32_t moves = 0;
  run({}, s, [&](const kit::Message& m) {
    const int32_t drawn = nelvin::plot_redraws() - redraws;
    redraws = nelvin::plot_redraws();
    if (m.kind == kit::MsgKind::MenuSelect && m.value1 == cmd::isosurface) {
      bool off = true;
      for (int32_t c : {cmd::xyz, cmd::layer_up, cmd::layer_down, cmd::add_layers, cmd::show, cmd::pointer,
                        cmd::atoms_shown, cmd::ascii, cmd::legend, cmd::plane, cmd::foreground})
        off = off && !res::command_is_enabled(0, c);
      seen.push_back("iso " + std::to_string(ps.mode) + (res::command_is_checked(0, cmd::isosurface) ? " checked" : "") +
                     (off ? " flat off" : "") + (p.iso.points.empty() ? " empty" : " points") +
                     (near(ps.view_rotation, expected) ? " identity" : ""));
      first = p.iso.points.at(0);
    }
    if (ps.mode == nelvin::draw_mode::isosurface && m.kind == kit::MsgKind::MouseMove) {
      ++moves;
      // Across the whole picture the view turns by 45 degrees.
      const auto [w, h] = res::window_drawing_size(0);
      const float alpha = 80.0f * 45.0f / float(w), beta = 60.0f * 45.0f / float(h);
      expected = moves == 1 ? times(turn('Y', alpha), expected)
               : moves == 2 ? times(turn('X', -beta), expected)
                            : times(turn('Z', alpha), expected);
      // The first point turned as the stored rotation says.
      const auto& q = p.iso.points.at(0);
      bool same = true;
      for (int i = 1; i <= 3; ++i)
        same = same && std::abs(q[std::size_t(i - 1)] - (expected(i, 1) * first[0] + expected(i, 2) * first[1] +
                                                           expected(i, 3) * first[2])) < 1e-4f;
      seen.push_back("drag " + std::to_string(moves) + (near(ps.view_rotation, expected) ? " rotation" : "") +
                     (same ? " list" : "") + (drawn > 0 ? " drawn" : ""));
    }
    if (m.kind == kit::MsgKind::MenuSelect && m.value1 == cmd::plot_levels)
      seen.push_back("level " + fio::edit_f(ps.iso_sigma, 4, 1) + (p.iso.points.empty() ? " empty" : " points") +
                     (drawn > 0 ? " drawn" : ""));
    if (m.kind == kit::MsgKind::MenuSelect && m.value1 == cmd::limits) {
      std::string box;
      for (float b : p.iso.box) box += fio::edit_f(b, 6, 3);
      float x0 = 1e9f, x1 = -1e9f;
      for (const auto& q : p.iso.points) x0 = std::min(x0, q[0]), x1 = std::max(x1, q[0]);
      seen.push_back("box" + box + (p.iso.user_box ? " user" : "") +
                     (p.iso.window[0] == x0 && p.iso.window[1] == x1 ? " no margins" : ""));
    }
    if (m.kind == kit::MsgKind::MenuSelect && m.value1 == cmd::initialize)
      seen.push_back(std::string("initialize") + (p.iso.user_box ? " user" : "") + (drawn > 0 ? " drawn" : ""));
    if (m.kind == kit::MsgKind::MenuSelect && m.value1 == cmd::contour_3d)
      seen.push_back(std::string("surface") + (res::command_is_enabled(0, cmd::plane) ? " plane on" : ""));
    if (ps.mode == nelvin::draw_mode::surface && m.kind == kit::MsgKind::MouseButDown) {
      ps.azimuth = -359.5f;
      ps.elevation = 44.8f;
    }
    if (ps.mode == nelvin::draw_mode::surface && m.kind == kit::MsgKind::MouseMove)
      seen.push_back("angles " + fio::edit_f(ps.azimuth, 7, 2) + fio::edit_f(ps.elevation, 7, 2));
  });
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "iso 4 checked flat off points identity",
                      "drag 1 rotation list drawn", "drag 2 rotation list drawn", "drag 3 rotation list drawn",
                      "level  9.0 empty drawn", "level  9.0 empty", "level  1.5 points drawn",
                      "box 0.125 0.875 0.200 0.800 0.250 0.750 user no margins",
                      "initialize drawn",
                      "surface plane on",
                      "angles   -0.50  44.05", "angles    0.50  44.80", "angles    1.50  45.00",
                  }));
}

// The pointer's read-out over an orthogonal, an oblique and a plane section, one run each:
// the text byte for byte at a node (the oblique section's in fractions of the cell, not its
// Cartesian plot units), the ordinary status line off the section, a pixel of the window
// read through the same path; and Contour 3D greyed while the pointer or the atoms are on.
TEST_F(NelvinWindow, PointerReadOutsAndContour3dState) {
  struct Case {
    std::string name;
    std::array<float, 3> angles;
    std::string steps;
  };
  const std::vector<Case> cases = {
      {"orthogonal", {90, 90, 90}, "menu 40036\nmenu 40030\nmenu 40032\nanswer 2\nmenu 40030\nmenu 40032\nmenu 40034\n"},
      {"oblique", {90, 90, 120}, "menu 40030\n"},
      {"plane", {90, 90, 90},
       "menu 40038\ntype 1095 \"0 0 0\"\ntype 1096 \"1 0 0\"\ntype 1097 \"0 0 1\"\ntype 1059 \"5\"\nclick 1\nmenu 40030\n"},
  };
  nelvin::NelvinProgram& p = program();
  nelvin::Fourier_Plot_State& ps = p.plot;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    write_map_cell(path("j.bin"), "j.inp", {6, 5, 8}, {4, 5, 6}, c.angles);
    std::vector<std::string> seen;
    int32_t pointer_commands = 0;
    run({}, "menu 40026\nanswer 1 \"" + path("j.bin") + "\"\n" + c.steps + "menu 40033\nmenu 40024\n",
        [&](const kit::Message& m) {
          if (m.kind != kit::MsgKind::MenuSelect) return;
          const std::string c3d = res::command_is_enabled(0, cmd::contour_3d) ? " c3d on" : " c3d off";
          if (m.value1 == cmd::atoms_shown) seen.push_back(std::string("atoms") + (ps.atoms ? " on" : " off") + c3d);
          if (m.value1 == cmd::xyz) seen.push_back(nelvin::fourier_pointer_text(p, 0.4f, 0.25f));
          if (m.value1 != cmd::pointer) return;
          seen.push_back(std::string("pointer") + (ps.pointer ? " on" : " off") + c3d +
                         (res::command_is_checked(0, cmd::pointer) ? " checked" : "") +
                         (res::cursor_shape(0) == res::CursorShape::Cross ? " cross" : ""));
          if (++pointer_commands > 1) return;
          float P = 0.5f, Q = 0.4f;
          if (ps.plane) {
            P = (ps.plane_frame.p0 + ps.plane_frame.p1) / 2;
            Q = (ps.plane_frame.q0 + ps.plane_frame.q1) / 2;
          } else if (ps.frame.oblique) {
            const nelvin::Point3 x = nelvin::Frac_To_Cart(p.map, {0.5f, 0.4f, 0.0f});
            P = x[0], Q = x[1];
          }
          // Over the oblique and the plane sections the density is the resampled grid's.
          const std::string exact = nelvin::fourier_pointer_text(p, P, Q);
          std::string text = exact;
          if (ps.plane || ps.frame.oblique)
            text = text.substr(0, 44) + (fio::edit_f(nelvin::Section_Value_At(ps, p.section, P, Q), 9, 3) ==
                                                 text.substr(44) ? "grid" : "not the grid's");
          seen.push_back(text);
          seen.push_back(nelvin::fourier_pointer_text(p, 50.0f, Q) == nelvin::Show_Fourier_Status(p.map, ps)
                             ? "off the section: status"
                             : "off the section: " + nelvin::fourier_pointer_text(p, 50.0f, Q));
          // The pixel of (P, Q) and back through the mouse.
          const auto [w, h] = res::window_drawing_size(0);
          const auto& a = ps.frame.area;
          const auto& u = ps.frame.units;
          kit::Message move;
          move.kind = kit::MsgKind::MouseMove;
          move.x = int32_t(std::lround((a[0] + (double(P) - u[0]) / (u[2] - u[0]) * (a[2] - a[0])) * w));
          move.y = int32_t(std::lround((1 - (a[1] + (double(Q) - u[1]) / (u[3] - u[1]) * (a[3] - a[1]))) * h));
          nelvin::Fourier_Plot_Mouse(move);
          const std::string shown = res::status_bar_contents(1);
          seen.push_back(shown.size() == exact.size() && std::abs(std::stof(shown.substr(2, 7)) - std::stof(exact.substr(2, 7))) < 0.01f
                             ? "mouse near"
                             : "mouse " + shown);
        });
    std::vector<std::string> expected;
    if (c.name == "orthogonal")
      expected = {"pointer on c3d off checked cross", "X:  0.500   Y:  0.400   Z:  0.125   Density:   -0.212",
                  "off the section: status", "mouse near", "atoms on c3d off", "pointer off c3d off",
                  "atoms off c3d on", "X:  0.000   Y:  0.400   Z:  0.250   Density:    1.888"};
    else if (c.name == "oblique")
      expected = {"pointer on c3d off checked cross", "X:  0.500   Y:  0.400   Z:  0.000   Density:grid",
                  "off the section: status", "mouse near"};
    else
      expected = {"pointer on c3d off checked cross", "X:  0.500   Y:  0.000   Z:  0.500   Density:grid",
                  "off the section: status", "mouse near"};
    EXPECT_EQ(seen, expected);
  }
}

TEST(Nelvin_Export, NamesAndHardCopySizes) {
  const std::vector<std::array<std::string, 3>> names = {
      {"map.old.eps", "ps", "map.ps"},          {"picture", "ps", "picture.ps"},
      {"/w/a.d/pic", "wmf", "/w/a.d/pic.wmf"}, {"/w/a.d/pic.x.y  ", "asc", "/w/a.d/pic.asc"},
  };
  for (const auto& [chosen, ext, name] : names) EXPECT_EQ(nelvin::fourier_export_name(chosen, ext), name) << chosen;
  using Size = std::pair<int32_t, int32_t>;
  EXPECT_EQ(nelvin::fourier_hard_copy_size(1600, 1200, 800, 400, false), Size(1600, 800));  // the width limits
  EXPECT_EQ(nelvin::fourier_hard_copy_size(1600, 1200, 400, 800, false), Size(600, 1200));  // the height
  // The printer: a square of the page's smaller side, 297.5 rounded up.
  EXPECT_EQ(nelvin::fourier_hard_copy_size(842, 595, 800, 400, true), Size(595, 298));
}

// The exports and the print as a user makes them: the PostScript, metafile and .asc names
// proposed from the code (then "nelvin" without one) and cut at the chosen name's first
// point; the PostScript rendered by Ghostscript and the metafile read by wmf2svg; the
// print recorded at the page's size; a cancelled chooser writing nothing; an unwritable
// name its message; the isosurface view exported as well.
TEST_F(NelvinWindow, ExportsAndPrint) {
  for (const char* prog : {"gs", "wmf2svg"})
    if (!kit::test::installed(prog)) GTEST_SKIP() << prog << " is not installed (scripts/install-deps installs it)";
  write_map_cell(path("j.bin"), "j.inp", {6, 5, 8}, {4, 5, 6}, {90, 90, 90});
  nelvin::NelvinProgram& p = program();
  kit_test::StandInSpooler spooler;
  std::string print_size;
  run({}, "menu 40026\nanswer 1 \"" + path("j.bin") + "\"\nmenu 40042\nanswer 1 \"" + path("map.old.eps") +
              "\"\nmenu 40041\nanswer 1 \"" + path("picture") + "\"\nmenu 40043\nanswer 1 \"" + path("sec.asc") +
              "\"\nmenu 40040\nmenu 40042\nanswer 0\nmenu 40042\nanswer 1 \"" + path("none/x.ps") +
              "\"\nanswer 1\nmenu 40076\nmenu 40042\nanswer 1 \"" + path("iso.ps") + "\"\nmenu 40033\nmenu 40024\n",
      [&](const kit::Message& m) {
        if (m.kind != kit::MsgKind::MenuSelect) return;
        if (m.value1 == cmd::metafile) p.gs.code = "";
        if (m.value1 == cmd::print_view) {
          const auto [w, h] = res::window_drawing_size(0);
          const auto [pw, ph] = nelvin::fourier_hard_copy_size(842, 595, w, h, true);
          print_size = "picture " + std::to_string(pw) + " x " + std::to_string(ph);
        }
      });
  std::vector<std::string> starts;
  for (const std::string& f : res::log().of("file"))
    if (f.rfind("Graphics File", 0) == 0) starts.push_back(f.substr(f.rfind(" | ") + 3));
  EXPECT_EQ(starts, (std::vector<std::string>{"j.ps", "j.wmf", "nelvin.asc", "nelvin.ps", "nelvin.ps", "nelvin.ps"}));
  EXPECT_EQ(res::log().of("print"), std::vector<std::string>{print_size});
  ASSERT_EQ(spooler.jobs().size(), 1u);
  EXPECT_TRUE(kit_test::ghostscript_reads(spooler.jobs()[0]));
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | The file " + path("none/x.ps") +
                                              " could not be written: No such file or directory"});
  const std::string asc = murv_test::slurp(path("sec.asc"));
  EXPECT_EQ(asc.substr(0, 12), "Map of j.inp");
  EXPECT_NE(asc.find("\nCELL "), std::string::npos);
  for (const char* ps : {"map.ps", "iso.ps"}) {
    const std::string ppm = std::string(ps) + ".ppm";
    ASSERT_EQ(kit::test::run_program({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ppmraw", "-r30",
                                      "-sOutputFile=" + ppm, ps}),
              0);
    const kit::gfx::Rgba picture = kit::test::read_ppm(ppm);
    ASSERT_GT(picture.width, 0) << ps;
    // The window's black background, and something drawn on it.
    std::size_t dark = 0, lit = 0;
    for (std::size_t i = 0; i < picture.pixels.size(); i += 4)
      (picture.pixels[i] + picture.pixels[i + 1] + picture.pixels[i + 2] < 60 ? dark : lit) += 1;
    EXPECT_GT(dark, 100u) << ps;
    EXPECT_GT(lit, 100u) << ps;
  }
  ASSERT_EQ(kit::test::run_program({"/bin/sh", "-c", "wmf2svg picture.wmf > picture.svg"}), 0);
  const std::string svg = murv_test::slurp(path("picture.svg"));
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = svg.find("<polyline", at)) != std::string::npos; ++at) ++lines;
  EXPECT_GT(lines, 20u);
  EXPECT_FALSE(fs::exists(path("none")));
}

// Pictures of the isosurface view for a person to look at: the surface of a finer map with
// a fragment's bonds over it, turned by a drag, and its level and limits dialogs.
TEST_F(NelvinWindow, IsosurfaceScreens) {
  shots_here();
  const murv::Atom_Site_List atoms = three_atoms();
  write_map_cell(path("j.bin"), "j.inp", {12, 12, 12}, {6, 6, 6}, {90, 90, 90}, &atoms);
  scratch_->file("j.enl", "! fragment\n1 1 2 2 3\n2 1 1 1\n3 1 1 1\n");
  nelvin::NelvinProgram& p = program();
  std::array<float, 3> before{};
  bool turned = false;
  run({}, "menu 40026\nanswer 1 \"" + path("j.bin") + "\"\nmenu 40076\nshot nelvin_plot_isosurface\n"
          "press 1 200,200\nmove 260,160\nrelease 1 260,160\nshot nelvin_plot_isosurface_turned\n"
          "menu 40047\nshot nelvin_iso_level\nclick 2\nmenu 40035\nshot nelvin_iso_limits\nclick 2\n"
          "menu 40033\nmenu 40024\n",
      [&](const kit::Message& m) {
        if (m.kind == kit::MsgKind::MenuSelect && m.value1 == cmd::isosurface) before = p.overlay.cart.at(0);
        if (m.kind != kit::MsgKind::MouseMove) return;
        // The overlay turns with the stored rotation.
        const fio::Mat3f& v = p.plot.view_rotation;
        turned = v(1, 1) < 0.9999f;
        for (int i = 1; i <= 3; ++i)
          turned = turned && std::abs(p.overlay.cart[0][std::size_t(i - 1)] -
                                      (v(i, 1) * before[0] + v(i, 2) * before[1] + v(i, 3) * before[2])) < 1e-4f;
      });
  EXPECT_TRUE(p.overlay.loaded);
  EXPECT_TRUE(turned);
  const std::vector<std::string> shots = res::log().of("shot");
  EXPECT_EQ(shots.size(), 4u);
  for (const std::string& s : shots) EXPECT_GT(fs::file_size(s), 1000u) << s;
}

// Pictures for a person to look at: the main window at its title screen, the Input Data
// dialog at each of its tabs, About, the plot window in its three drawing modes (the legend on in the last two),
// the atoms and peaks over a section, the plane dialog and a plane section, the layers and
// limits dialogs, the levels dialog with its colours and style dialogs, the running and loading boxes, and the viewer.
TEST_F(NelvinWindow, Screens) {
  shots_here();
  murv::Atom_Site_List atoms;
  murv::Alloc_Atom_List(3, atoms);
  for (int32_t k = 1; k <= 3; ++k) {
    atoms.atom(k).label = k == 1 ? "Ti1" : k == 2 ? "O1" : "Pk1";
    atoms.atom(k).x = k == 1 ? murv::Vec3f{0, 0, 0} : k == 2 ? murv::Vec3f{0.3f, 0.6f, 0.1f} : murv::Vec3f{0.5f, 0.5f, 0};
    atoms.atom(k).occ = 1.0f;
  }
  write_map(path("j.bin"), "j.inp", &atoms);
  scratch_->file("j.fout", data_file("nelvin_job_a.inp"));
  bool boxes_shown = false;
  run({}, "shot nelvin_main\nmenu 40025\nshot nelvin_input_data\ntab 1002 2\nshot nelvin_page_cell\ntab 1002 3\nshot nelvin_page_space_group\ntab 1002 4\nshot nelvin_page_synthesis\ntab 1002 5\nshot nelvin_page_atoms\ntab 1002 6\nshot nelvin_page_reflections\ntab 1002 7\nshot nelvin_page_peaks\ntab 1002 8\nshot nelvin_page_listing\nclick 2\nmenu 40016\nshot nelvin_about\nclick 1\n"
          "menu 40026\nanswer 1 \"" + path("j.bin") + "\"\nshot nelvin_plot_contour\nmenu 40049\nmenu 40074\n"
          "shot nelvin_plot_filled_legend\nmenu 40032\nanswer 1\nshot nelvin_plot_atoms\nmenu 40032\nmenu 40075\nshot nelvin_plot_surface\nmenu 40072\nmenu 40038\n"
          "type 1095 \"0 0 0\"\ntype 1096 \"1 0 0\"\ntype 1097 \"0.5 0.5 1\"\nshot nelvin_plane_dialog\nclick 1\n"
          "shot nelvin_plot_plane\nmenu 40048\nshot nelvin_layers\nclick 2\nmenu 40035\nshot nelvin_limits\nclick 2\n"
          "menu 40047\nshot nelvin_levels\nclick 1243\nshot nelvin_level_colours\nclick 2\nclick 1244\n"
          "shot nelvin_level_style\nclick 2\nclick 2\n"
          "menu 40033\nmenu 40008\nshot nelvin_viewer\nclose 1\nmenu 40020\nclick 2\n"
          "shot nelvin_running\nclose 99\nshot nelvin_loading\nclose 99\nmenu 40024\n",
      [&](const kit::Message& m) {
        // The two boxes that a run and a load show only while they work, put up here so the
        // script can photograph them.
        if (m.kind != kit::MsgKind::MenuSelect || m.value1 != cmd::peaks || boxes_shown) return;
        boxes_shown = true;
        const auto until_close = [] {
          while (res::wait_message().kind != kit::MsgKind::CloseRequest) {
          }
        };
        nelvin::window_ui().running_box(true);
        until_close();
        nelvin::window_ui().running_box(false);
        nelvin::window_ui().progress_box(true);
        nelvin::window_ui().progress_value(64);
        until_close();
        nelvin::window_ui().progress_box(false);
      });
  const std::vector<std::string> shots = res::log().of("shot");
  EXPECT_EQ(shots.size(), 24u);
  for (const std::string& s : shots) EXPECT_GT(fs::file_size(s), 1000u) << s;
}

}  // namespace
