// The editor's shell driven headless: the program started with and without a job under a
// fixed clock, the settings file, the engine's control files opened and saved twice, the
// change watch, the new-job defaults, the question about unsaved edits, the unsaved view and
// every bad input (a box, the editor alive, the file on disk unchanged).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_state.h"
#include "kit/core/os.h"
#include "kit/core/writers.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/window_messages.h"
#include "refinement/codes/kv_codewords.h"
#include "refinement/state/kv_data.h"
#include "kit/qt/backend.h"
#include "murvlib/murv_string_utilities.h"
#include "murvlib/tests/scratch_support.h"
#include "refinement/control_file/kv_pcr_lines.h"
#include "refinement/control_file/kv_pcr_output.h"
#include "refinement/control_file/kv_pcr_reader.h"
#include "refinement/control_file/kv_pcr_writer.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/process.h"
#include "kit/tests/stand_in_spooler.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace fs = std::filesystem;
namespace res = kit::res;
using kedlo::editor;

// The normal forms of the engine's control-file round trips.
const char* const Fixtures[] = {"phases_nuclear", "phases_magnetic", "phases_integrated", "tof_energy",
                                "laue",           "single_search",   "integrated",        "single_profile",
                                "anneal_basis",   "single_crystal",  "magnetic_centred",  "profile_models"};

std::string fixture(const std::string& name) {
  return murv_test::slurp(fs::path(KV_SOURCE_DIR) / "refinement/tests/data/pcr" / name);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The file with automatic numbering of its codes switched on (the Aut column), as every job
// the editor writes has it.
std::string with_aut(std::string text) {
  const auto head = text.find("Opt Aut\n");
  EXPECT_NE(head, std::string::npos);
  if (head == std::string::npos) return text;
  const auto start = head + 8, end = text.find('\n', start);
  const auto last = text.find_last_not_of(' ', end - 1);
  const int32_t aut = text[last] - '0';
  text[last] = char('0' + (aut | 1));
  return text;
}

void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The lines of a text as a text window shows them: the last one too, empty after a final line end.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') lines.emplace_back();
    else if (c != '\r') lines.back() += c;
  }
  return lines;
}

void set_mtime(const fs::path& p, std::time_t t) {
  struct utimbuf times {t, t};
  ASSERT_EQ(::utime(p.c_str(), &times), 0);
}

class Kedlo : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<murv_test::ScratchDir>("kedlo", true);
    home_ = scratch_->dir() / "home";
    fs::create_directories(home_);
    if (const char* h = std::getenv("HOME")) old_home_ = h;
    setenv("HOME", home_.c_str(), 1);
    unsetenv("KORVALIN");
    kv::reset_program_state();
    murv::string_utilities_state.reset();
    editor().reset();
    kedlo::editor_dialogs() = {};
    res::start(kedlo::kedlo_resources());
    res::bind_window_messages();
    kedlo::bind_editor_engine();
    res::play_script("");  // a box nobody expected fails the test at once
    clock_ = std::make_unique<fio::FixedClock>(fio::DateTime{2026, 3, 5, 9, 5, 7});
    // The files the fixtures name.
    for (const char* n : {"cw.dat", "p1.dat", "p2.dat", "tof.dat", "ed.xy", "tof.irf", "ed.irf", "lx.int", "lx1.int",
                          "lx2.int", "spec.his", "sx1.int", "job.dat", "an.dat", "sx.int"})
      write(n, "x\n");
    write("a.hkl", "reflections of a phase\n CELL: 9.5 6.0 7.0 90.0 100.0 90.0\n");
  }
  void TearDown() override {
    res::finish();
    kv::pcr_reading_defaults() = nullptr;
    kv::pattern_irf_reader() = nullptr;
    kv::reset_program_state();
    clock_.reset();
    if (old_home_.empty()) unsetenv("HOME");
    else setenv("HOME", old_home_.c_str(), 1);
    scratch_.reset();
  }

  // The program run to its exit under a script.
  int run(const std::vector<std::string>& args, const std::string& script) {
    res::play_script(script);
    std::vector<std::string> words{"kedlo"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return kedlo::Editor_Main(static_cast<int>(words.size()), argv.data());
  }

  // The main window open as at start-up, for the commands called one by one.
  void open_window() {
    kedlo::Read_Editor_Settings();
    kedlo::Open_Main_Window();
    kedlo::Set_File_Menu_State(false);
    kedlo::Set_Main_Buttons_State(false);
    res::select_dialog(kedlo::Main_Dialog);
  }

  // What the plain engine writes of the file as the editor's reading leaves the model, under
  // the editor's rules for every file it writes: Pcr 1, the codes numbered.
  static std::string engine_text(const std::string& code) {
    kedlo::Set_Editor_Defaults();
    kedlo::set_job_code(code);
    EXPECT_TRUE(kv::front().Units.open(kv::Unit_Pcr, code + ".pcr", fio::OpenMode::Old).ok());
    kv::Read_Pcr_File(0);
    kv::front().Units.close(kv::Unit_Pcr);
    EXPECT_EQ(murv::findfmt_error_code, 0) << murv::findfmt_messages.txt[0].view();
    kv::runc().Pcr = 1;
    kv::Set_Codewords();
    kv::PcrOutput out;
    kv::write_pcr_text(out, 0, 0);
    EXPECT_FALSE(out.failed());
    return out.text();
  }

  static std::vector<std::string> boxes() { return res::log().of("box"); }
  static bool enabled(int32_t command) { return res::menu_is_enabled(command); }
  static std::vector<bool> buttons() {
    res::select_dialog(kedlo::Main_Dialog);
    std::vector<bool> out;
    for (int32_t id : {1002, 1004, 1005, 1030, 1457, 1006, 1008}) out.push_back(
        res::get_state(id) == kit::FieldState::Enabled);
    return out;
  }
  static std::vector<std::string> status() {
    std::vector<std::string> out;
    for (int32_t p = 1; p <= 5; ++p) out.push_back(res::status_bar_contents(p));
    return out;
  }

  std::unique_ptr<murv_test::ScratchDir> scratch_;
  fs::path home_;
  std::string old_home_;
  std::unique_ptr<fio::FixedClock> clock_;
};

const std::vector<int32_t> File_Entries = {40041, 40008, 40009, 40036, 40022, 40023, 40025, 40013};

// ---- start-up ------------------------------------------------------------------------------------

TEST_F(Kedlo, StartWithoutAJobGreysTheJobCommands) {
  std::vector<bool> seen_buttons, seen_entries;
  std::vector<std::string> seen_status;
  kedlo::editor_dialogs().Dialog_IRF_Editor = [&] {
    seen_buttons = buttons();
    for (int32_t id : File_Entries) seen_entries.push_back(enabled(id));
    seen_entries.push_back(enabled(40006));
    seen_entries.push_back(enabled(40007));
    seen_status = status();
  };
  EXPECT_EQ(run({}, "menu 40045\nmenu 40005\n"), 0);
  EXPECT_EQ(seen_buttons, std::vector<bool>(7, false));
  std::vector<bool> entries(File_Entries.size(), false);
  entries.push_back(true);
  entries.push_back(true);
  EXPECT_EQ(seen_entries, entries);
  EXPECT_EQ(seen_status, (std::vector<std::string>{" ", "Profiles:  1", "Phases:  0", " 5/ 3/2026", "09:05:07"}));
  EXPECT_TRUE(boxes().empty());
  // The settings written at exit: the default program, the directory worked in.
  EXPECT_EQ(murv_test::slurp(home_ / ".kvh/kedlo.set").find("  Korvalin = kv2k\n") != std::string::npos, true);
}

TEST_F(Kedlo, StartWithAFileElsewhereWorksInItsDirectory) {
  fs::create_directories("jobs");
  write("jobs/abc.old.pcr", fixture("rt_phases_magnetic.pcr"));
  for (const char* n : {"cw.dat", "p1.dat", "p2.dat"}) write(fs::path("jobs") / n, "x\n");
  write("jobs/abc.old.png", "");  // a picture that does not read leaves the resource bitmap
  std::vector<std::string> seen_status;
  std::vector<bool> seen_buttons;
  std::string cwd, picture;
  kedlo::editor_dialogs().Dialog_IRF_Editor = [&] {
    seen_status = status();
    seen_buttons = buttons();
    cwd = fs::current_path().string();
    picture = res::picture_file(kedlo::Picture_Field);
  };
  const fs::path jobs = fs::absolute("jobs");
  EXPECT_EQ(run({(jobs / "abc.old.pcr").string()}, "menu 40045\nmenu 40012\n"), 0);
  EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  EXPECT_EQ(cwd, jobs.string());
  EXPECT_EQ(seen_status, (std::vector<std::string>{"abc.old", "Profiles:  1", "Phases:  5", " 5/ 3/2026", "09:05:07"}));
  EXPECT_EQ(seen_buttons, std::vector<bool>(7, true));
  EXPECT_EQ(picture, "");
  EXPECT_EQ(editor().Picture_File, "abc.old.png");
}

// The user tools of kedlo.set in the Tools menu: none greys "Empty"; the first takes its
// place, the others follow as 40145, 40146, ...; tools after the tenth are ignored.
TEST_F(Kedlo, UserToolsFillTheUserDefinedMenu) {
  auto& be = kit::qt::Backend::instance();
  for (int32_t n : {0, 1, 5, 12}) {
    SCOPED_TRACE(n);
    std::string set = "! External Programs\n";
    for (int32_t i = 1; i <= n; ++i)
      set += "  Tools Defined = tool" + std::to_string(i) + " -x Text= Tool " + std::to_string(i) + "\n";
    fs::create_directories(home_ / ".kvh");
    write(home_ / ".kvh/kedlo.set", set);
    std::vector<std::string> texts;
    bool first_enabled = false, beyond = false;
    kedlo::editor_dialogs().Dialog_IRF_Editor = [&] {
      first_enabled = enabled(40043);
      texts.push_back(be.menu_text(40043));
      for (int32_t id = 40145; id < 40145 + 12; ++id) {
        try {
          texts.push_back(be.menu_text(id));
        } catch (const fio::ProgramStop&) {
          beyond = true;
          break;
        }
      }
    };
    fio::ProcessRecorder rec;
    EXPECT_EQ(run({}, n >= 5 ? "menu 40045\nmenu 40043\nmenu 40148\nmenu 40005\n" : "menu 40045\nmenu 40005\n"), 0);
    EXPECT_EQ(first_enabled, n > 0);
    const int32_t shown = std::min(n, 10);
    ASSERT_EQ(static_cast<int32_t>(texts.size()), std::max(shown, 1));
    EXPECT_EQ(texts[0], n == 0 ? "Empty" : "Tool 1");
    if (shown > 1) {
      EXPECT_EQ(texts.back(), "Tool " + std::to_string(shown));
    }
    EXPECT_TRUE(beyond);
    if (n >= 5) {
      ASSERT_EQ(rec.calls().size(), 2u);
      EXPECT_EQ(rec.calls()[0].line(), "tool1 -x");
      EXPECT_EQ(rec.calls()[1].line(), "tool5 -x");
    }
    res::finish();
    res::start(kedlo::kedlo_resources());
    res::play_script("");
    editor().reset();
  }
}

// ---- settings --------------------------------------------------------------------------------------

TEST_F(Kedlo, SettingsWriterLines) {
  editor().Editor_OS_Word = "UNIX";
  editor().Path_Separator = '/';
  editor().Editor_Path = "  gedit ";
  editor().Korvalin_Program = "";  // a file without a Korvalin line: wkv2k is written back
  editor().Browser_Path = "firefox";
  editor().N_Tools = 2;
  editor().User_Tool[0] = {40043, "Top", "xterm -e top"};
  editor().User_Tool[1] = {40145, "Plot", "gnuplot"};
  ASSERT_TRUE(kedlo::Write_Editor_Settings());
  EXPECT_EQ(murv_test::slurp(home_ / ".kvh/kedlo.set"),
            "! External ASCII Editor for Kedlo\n  Editor = gedit\n \n! Executable Korvalin program\n  Korvalin = "
            "wkv2k\n\n"
            "! Browser for Linux version\n  Browser = firefox\n\n! Last Directory Worked\n  LastDirectory = " +
                fs::current_path().string() +
                "\n\n! External Programs\n  Tools Defined = xterm -e top Text= Top\n  Tools Defined = gnuplot Text= "
                "Plot\n\n");
  // Written again and read back, the values are the same.
  kedlo::Read_Editor_Settings();
  EXPECT_EQ(editor().Editor_Path, "gedit");
  EXPECT_EQ(editor().N_Tools, 2);
  EXPECT_EQ(editor().User_Tool[0].Command_Line, "xterm -e top");
  EXPECT_EQ(editor().Manual_Dir, "/kedlo_htman/");
}

// A settings file without a Korvalin line names no refinement program: the Korvalin entry
// starts wkv2k on the job, never the job's code as a program, and the exit writes wkv2k back,
// the file's other lines kept.
TEST_F(Kedlo, SettingsWithoutAProgramStartAndKeepWkv2k) {
  fs::create_directories(home_ / ".kvh");
  write(home_ / ".kvh/kedlo.set", "  Editor = vi\n");
  write("job.pcr", fixture("rt_single_profile.pcr"));
  kedlo::bind_program_starts();  // as the program's main binds them
  fio::ProcessRecorder rec;
  EXPECT_EQ(run({"job.pcr"}, "menu 40013\nanswer 2\nmenu 40005\n"), 0);
  ASSERT_EQ(rec.calls().size(), 1u) << testing::PrintToString(res::log().lines());
  std::vector<std::string> argv = kit::os::terminal_prefix();
  argv.insert(argv.end(), {"wkv2k", "job"});
  EXPECT_EQ(rec.calls()[0].argv, argv) << rec.calls()[0].line();
  const std::string set = murv_test::slurp(home_ / ".kvh/kedlo.set");
  EXPECT_NE(set.find("  Editor = vi\n"), std::string::npos) << set;
  EXPECT_NE(set.find("  Korvalin = wkv2k\n"), std::string::npos) << set;
}

TEST_F(Kedlo, SettingsReader) {
  const std::string long_dir = "/data/" + std::string(90, 'd');
  std::string twelve;
  for (int32_t i = 1; i <= 12; ++i) twelve += "Tools Defined = t" + std::to_string(i) + "\n";
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
    std::string editor_path, program, last_dir;
    int32_t tools;
    std::string tool_line, tool_text;
  };
  const std::vector<Case> cases = {
      {"no file", nullptr, "", "kv2k", "", 0, "", ""},
      {"no Korvalin key", "  Editor = vi\n", "vi", "", "", 0, "", ""},
      {"keys in another case are not keys", "  editor = vi\n  KORVALIN = x\n  Korvalin = kv2k -q\n", "", "kv2k -q", "",
       0,
       "", ""},
      {"leading blanks before a key or a comment", "      Editor = emacs -nw\n    ! Korvalin = no\n", "emacs -nw", "",
       "",
       0, "", ""},
      {"a line without '=' is its own value", "LastDirectory\n", "", "", "LastDirectory", 0, "", ""},
      {"a long directory comes back whole", nullptr, "", "", "", 0, "", ""},
      {"Text= parts command and menu text", "Tools Defined =  xterm -e top   Text=   Top of the machine list\n", "", "",
       "", 1, "xterm -e top", "Top of the machine li"},
      {"without Text= both are the command", "Tools Defined = /usr/bin/gnuplot-x11-qt\n", "", "", "", 1,
       "/usr/bin/gnuplot-x11-qt", "/usr/bin/gnuplot-x11"},
      {"a Tools line without '=' is skipped", "Tools Defined gnuplot\n", "", "", "", 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home_ / ".kvh");
    std::string text = c.text ? c.text : "";
    if (std::string(c.name) == "a long directory comes back whole") text = "  LastDirectory = " + long_dir + "\n";
    if (!text.empty()) {
      fs::create_directories(home_ / ".kvh");
      write(home_ / ".kvh/kedlo.set", text);
    }
    kedlo::Read_Editor_Settings();
    EXPECT_EQ(editor().Editor_Path, c.editor_path);
    if (std::string(c.name) != "a long directory comes back whole") {
      EXPECT_EQ(editor().Korvalin_Program, c.program);
      EXPECT_EQ(editor().Last_Directory, c.last_dir);
    } else {
      EXPECT_EQ(editor().Last_Directory, long_dir);
    }
    EXPECT_EQ(editor().N_Tools, c.tools);
    if (c.tools > 0) {
      EXPECT_EQ(editor().User_Tool[0].Command_Line, c.tool_line);
      EXPECT_EQ(editor().User_Tool[0].Text, c.tool_text.substr(0, 20));
    }
  }
  // More than ten tools: the first ten, and the eleventh ends the reading, keys after it too.
  write(home_ / ".kvh/kedlo.set", twelve + "LastDirectory = /after\n");
  kedlo::Read_Editor_Settings();
  EXPECT_EQ(editor().N_Tools, 10);
  EXPECT_EQ(editor().User_Tool[9].Command_Line, "t10");
  EXPECT_EQ(editor().Last_Directory, "");
}

// ---- job files ----------------------------------------------------------------------------------

// Open and Save give the file back byte for byte, twice, for every control file the engine's
// writer round-trips, with and without automatic numbering of its codes (Aut), and for the
// shipped example (whose Aut 0, Ls2 0 and range line the editor's reading normalises): the
// signed background count and vectors given in pairs come back as the file had them, and the
// dialogs see the signed count. One edit of a value changes only the line that holds it.
TEST_F(Kedlo, SaveKeepsTheUsersFile) {
  open_window();
  const std::string example = murv_test::slurp(fs::path(KV_SOURCE_DIR) / "examples/pbso4/pbso4.pcr");
  std::vector<std::pair<std::string, std::string>> files;
  for (const char* name : Fixtures) {
    files.emplace_back(name, fixture("rt_" + std::string(name) + ".pcr"));
    files.emplace_back(std::string(name) + " with Aut", with_aut(fixture("rt_" + std::string(name) + ".pcr")));
  }
  // Phase 1 of the magnetic fixture with its vector given as a pair (k, -k).
  files.emplace_back("pairs",
                     replaced(with_aut(fixture("rt_phases_magnetic.pcr")), "0.0000   1   0\n", "0.0000  -1   0\n"));
  files.emplace_back("large", fixture("rt_large.pcr"));
  files.emplace_back("pbso4", example);
  write("xr.dat", "x\n");
  write("pbso4n.dat", "x\n");
  for (const auto& [name, text] : files) {
    SCOPED_TRACE(name);
    write("job.pcr", text);
    kedlo::set_job_code("job");
    kedlo::Open_PCR_File();
    ASSERT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
    if (name.rfind("phases_magnetic", 0) == 0) {
      EXPECT_EQ(kv::pat(1).Nba, -3);  // the dialogs see the signed count
    }
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE(round);
      ASSERT_TRUE(kedlo::Save_PCR_File());
      EXPECT_EQ(murv_test::slurp("job.pcr"), text);
      EXPECT_TRUE(editor().Pcr_Saved);
    }
    if (name.rfind("phases_magnetic", 0) == 0) {
      EXPECT_EQ(kv::pat(1).Nba, -3);
    }
  }
  // The B of the first atom: that line alone differs.
  write("job.pcr", example);
  kedlo::set_job_code("job");
  kedlo::Open_PCR_File();
  kv::params().Atom_Values(1, kv::AS_Biso) = 1.5f;
  kedlo::mark_edited();
  ASSERT_TRUE(kedlo::Save_PCR_File());
  EXPECT_EQ(murv_test::slurp("job.pcr"),
            replaced(example, "Pb     PB      0.19000  0.25000  0.17000  1.00000",
                     "Pb     PB      0.19000  0.25000  0.17000  1.50000"));
}

// The same through the program: started on the example, Save, Exit.
TEST_F(Kedlo, SaveFromTheMenuKeepsTheExample) {
  const std::string example = murv_test::slurp(fs::path(KV_SOURCE_DIR) / "examples/pbso4/pbso4.pcr");
  write("pbso4.pcr", example);
  write("pbso4n.dat", "x\n");
  EXPECT_EQ(run({"pbso4.pcr"}, "menu 40008\nmenu 40005\n"), 0);
  EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  EXPECT_EQ(murv_test::slurp("pbso4.pcr"), example);
}

// The kit's writes on the program's behalf (a picture, a page saved to a file) never replace
// the control file of the job open, while its own Save writes it.
TEST_F(Kedlo, NoWriteOfTheKitReplacesTheJobsControlFile) {
  const std::string example = murv_test::slurp(fs::path(KV_SOURCE_DIR) / "examples/pbso4/pbso4.pcr");
  write("pbso4.pcr", example);
  write("pbso4n.dat", "x\n");
  bool written = true;
  kedlo::editor_dialogs().Dialog_IRF_Editor = [&] { written = kit::gfx::save_file("pbso4.pcr", "a picture\n"); };
  EXPECT_EQ(run({"pbso4.pcr"}, "menu 40045\nanswer 1\nmenu 40008\nmenu 40005\n"), 0);
  kedlo::editor_dialogs().Dialog_IRF_Editor = nullptr;
  EXPECT_FALSE(written);
  EXPECT_EQ(
      boxes(), std::vector<std::string>{"Error Message | Cannot open file 'pbso4.pcr': it would replace the input "
                                              "file 'pbso4.pcr' of this run, which is left as it was"});
  EXPECT_EQ(murv_test::slurp("pbso4.pcr"), example);
}

// What a person sees on the screen: the status bar's first part names the job again once a
// menu whose entry showed its help there has closed, the title bar names none; Help >
// Manual without an installed manual says which file it looked for; the control-file viewer
// keeps the columns (fixed pitch, lines not wrapped).
TEST_F(Kedlo, ScreenShowsTheJob) {
  write("job.pcr", fixture("rt_single_profile.pcr"));
  std::string seen_status, seen_title;
  kedlo::editor_dialogs().Dialog_IRF_Editor = [&] {
    seen_status = res::status_bar_contents(1);
    seen_title = res::main_window_title();
  };
  EXPECT_EQ(run({"job.pcr"}, "hover 40008\nmenu 40045\nmenu 40020\nanswer 1\nmenu 40005\n"), 0);
  EXPECT_EQ(seen_status, "job");
  EXPECT_EQ(seen_title, "Editor of PCR Files");
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].rfind("Help | No help is installed here: the help file ", 0), 0u) << boxes()[0];
  EXPECT_NE(boxes()[0].find("kedlo_htman/index.htm was not found"), std::string::npos) << boxes()[0];

  auto& be = kit::qt::Backend::instance();
  const int32_t viewer = be.open_editor_window("job.pcr", "View PCR file");
  EXPECT_TRUE(be.child_shows_columns(viewer));
  be.close_child(viewer);
}

// The watch on the control file after a message: a newer file, or one of the same time and
// another size, asks once; an older copy, a vanished file or nothing recorded does not. The
// new stamp is recorded whatever the answer.
TEST_F(Kedlo, ChangeWatch) {
  open_window();
  const std::time_t t0 = std::time(nullptr) - 3600;
  struct Case {
    const char* name;
    bool record;
    std::function<void()> change;
    bool asks;
  };
  const std::string text = fixture("rt_single_profile.pcr");
  const std::vector<Case> cases = {
      {"newer", true, [&] { set_mtime("job.pcr", t0 + 60); }, true},
      {"same time, other size", true, [&] { write("job.pcr", text + "\n"); set_mtime("job.pcr", t0); }, true},
      {"older", true, [&] { set_mtime("job.pcr", t0 - 60); }, false},
      {"vanished", true, [&] { fs::remove("job.pcr"); }, false},
      {"nothing recorded", false, [&] { set_mtime("job.pcr", t0 + 60); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("job.pcr", text);
    set_mtime("job.pcr", t0);
    kedlo::set_job_code("job");
    editor().Pcr_File_Stamp = c.record ? kedlo::file_stamp("job.pcr") : std::array<int32_t, 7>{};
    const auto before = editor().Pcr_File_Stamp;
    c.change();
    res::log().lines();
    kit::qt::Backend::instance().log().clear();
    if (c.asks) res::play_script("answer 2\n");
    kedlo::Check_PCR_Modified();
    EXPECT_EQ(boxes().size(), c.asks ? 1u : 0u);
    if (c.asks) {
      EXPECT_EQ(boxes()[0], " | The PCR File was modified by external program\r\nRe-load PCR File?");
      EXPECT_EQ(editor().Pcr_File_Stamp, kedlo::file_stamp("job.pcr"));
      kedlo::Check_PCR_Modified();  // recorded: no second question
      EXPECT_EQ(boxes().size(), 1u);
    } else {
      EXPECT_EQ(editor().Pcr_File_Stamp, before);
    }
  }
  // Yes reads the file again.
  write("job.pcr", text);
  set_mtime("job.pcr", t0);
  editor().Pcr_File_Stamp = kedlo::file_stamp("job.pcr");
  set_mtime("job.pcr", t0 + 120);
  kv::runc().Nph = 9;
  res::play_script("answer 1\n");
  kedlo::Check_PCR_Modified();
  EXPECT_EQ(kv::runc().Nph, 2);
  EXPECT_EQ(editor().Pcr_File_Stamp, kedlo::file_stamp("job.pcr"));
}

// New gives the editor's values of an empty job; a pattern or phase slot beyond the counts
// has them too.
TEST_F(Kedlo, NewJobDefaults) {
  open_window();
  kedlo::New_PCR_File();
  struct Value {
    const char* name;
    double got, want;
  };
  const kv::Run_Controls& r = kv::runc();
  const std::vector<Value> values = {
      {"NPATT", double(kv::dims().npatt), 0}, {"Nph", double(r.Nph), 0},       {"NCY", double(r.NCY), 1},
      {"Eps", r.Eps, 0.1f},                   {"R_at", r.R_at, 1},             {"R_an", r.R_an, 1},
      {"R_pr", r.R_pr, 1},                    {"R_gl", r.R_gl, 1},             {"Pcr", double(r.Pcr), 1},
      {"Job 1", double(kv::pat(1).Job), 2},   {"Job 50", double(kv::pat(50).Job), 2},
      {"Npr 2", double(kv::pat(2).Npr), 7},   {"Ioc 2", double(kv::pat(2).Ioc), 1},
      {"Prf 2", double(kv::pat(2).Prf), 1},   {"Iabscor 2", double(kv::pat(2).Iabscor), 2},
      {"Thmin 2", kv::pat(2).Thmin, 1},       {"Step 2", kv::pat(2).Step, 0.02f},
      {"Thmax 2", kv::pat(2).Thmax, 150},     {"Bkpos 2", kv::pat(2).Bkpos, 40},
      {"Wdt 2", kv::pat(2).Wdt, 8},           {"Cthm 2", kv::pat(2).Cthm, 0.91f},
      {"Lambda1 1", kv::pat(1).Lambda_Pair(1), 1.54056f}, {"Lambda2 1", kv::pat(1).Lambda_Pair(2), 1.54439f},
      {"Ratio 1", kv::pat(1).Lambda_Weight(2), 0.5f},     {"Ratio companion 1", kv::pat(1).Lambda_Weight(1), 1},
      {"Lambda1 2", kv::pat(2).Lambda_Pair(1), 0},        {"Ratio 2", kv::pat(2).Lambda_Weight(2), 0},
      {"Max_dst 1", kv::ph(1).Max_dst_dist, 2.5f},        {"Max_dst 16", kv::ph(16).Max_dst_dist, 2.5f},
      {"Nba 1", double(kv::pat(1).Nba), 0},               {"Nat 1", double(kv::ph(1).Nat), 0},
  };
  for (const Value& v : values) EXPECT_EQ(v.got, v.want) << v.name;
  EXPECT_EQ(kv::runc().Pcr_Title.trimmed(), "COMM");
  EXPECT_TRUE(kv::runc().Old_Format_Flag);
  EXPECT_TRUE(kv::codes().Aut);
  EXPECT_TRUE(editor().New_Job);
  EXPECT_EQ(buttons(), std::vector<bool>(7, true));
  EXPECT_TRUE(enabled(40008));
  EXPECT_EQ(res::status_bar_contents(2), "Profiles:  0");

  // A file that leaves a value to the defaults shows the editor's: phases without the
  // distance line get 2.5 (the refinement program's reading leaves 0); a value on file stays.
  write("job.pcr", fixture("rt_phases_nuclear.pcr"));
  kedlo::set_job_code("job");
  kedlo::Open_PCR_File();
  ASSERT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  EXPECT_EQ(kv::ph(1).Max_dst_dist, 2.5f);
  EXPECT_EQ(kv::ph(2).Max_dst_dist, 3.2f);
  EXPECT_EQ(kv::ph(3).Max_dst_dist, 2.5f);
  kv::pcr_reading_defaults() = nullptr;
  engine_text("job");
  EXPECT_EQ(kv::ph(1).Max_dst_dist, 0.0f);
}

// Save of a job without a code asks for a name (cut at its last "."); Save As with Cancel
// writes nothing; the Editor menu counts code*.ext.
TEST_F(Kedlo, SaveAsksForANameAndSaveAsCancelWritesNothing) {
  open_window();
  write("run.b.pcr", fixture("rt_single_profile.pcr"));
  kedlo::set_job_code("run.b");
  kedlo::Open_PCR_File();
  ASSERT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  const std::string before = murv_test::slurp("run.b.pcr");
  res::play_script("answer 2\n");
  kedlo::Save_PCR_As();
  EXPECT_EQ(murv_test::slurp("run.b.pcr"), before);
  EXPECT_FALSE(editor().Pcr_Saved);
  write("run.b_1.out", "x\n");
  write("run.bx.sum", "x\n");
  kedlo::Set_Editor_Menus();
  EXPECT_TRUE(enabled(40023));
  EXPECT_TRUE(enabled(40025));
  EXPECT_TRUE(enabled(40024));
  EXPECT_FALSE(enabled(40028));

  kedlo::New_PCR_File();
  fs::create_directories("new");
  // A new job without patterns is no control file yet: the write is refused and named.
  res::play_script("answer 1 \"new/first.job.pcr\"\nanswer 1\n");
  EXPECT_FALSE(kedlo::Save_PCR_File());
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("first.job.pcr was not written:\r=> Number of patterns out of range: 0"), std::string::npos)
      << boxes()[0];
  EXPECT_FALSE(fs::exists("first.job.pcr"));
  EXPECT_FALSE(editor().Pcr_Saved);
  // With the pattern the Patterns dialog adds, it is written under the chosen name.
  kv::dims().npatt = 1;
  kv::front().File_Code(1) = "si";
  const bool saved = kedlo::Save_PCR_File();
  ASSERT_TRUE(saved) << testing::PrintToString(boxes());
  EXPECT_EQ(fs::current_path(), fs::absolute("../new").lexically_normal().parent_path() / "new");
  EXPECT_EQ(kit::os::split_start_name(kedlo::job_code()).second, "first.job");
  EXPECT_TRUE(fs::exists("first.job.pcr"));
  EXPECT_TRUE(editor().Pcr_Saved);
  // Save dialogs: save, ask before replacing, follow the file's directory.
  EXPECT_EQ(res::log().of("file").at(0), "Korvalin Files (PCR) | Korvalin Input File|*.pcr| | 11");
}

// The question before a command would drop an edited job.
TEST_F(Kedlo, UnsavedEditsAreAskedAbout) {
  open_window();
  const std::string text = fixture("rt_single_profile.pcr");
  struct Case {
    const char* name;
    std::function<void()> command;
    std::string script;
    bool job_kept;   // the command was cancelled
    bool written;    // the edited job was saved
  };
  const std::vector<Case> cases = {
      {"New, No: the edits go", kedlo::New_PCR_File, "answer 2\n", false, false},
      {"Close, Yes: saved, then closed", kedlo::Close_PCR_File, "answer 1\n", false, true},
      {"Open, Yes: saved, then the dialog", kedlo::Select_PCR_File, "answer 1\nanswer 2\n", true, true},
      {"Close of an unedited job: no question, nothing written", [] {
         editor().Edited = false;
         kedlo::Close_PCR_File();
       }, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("job.pcr", text);
    kedlo::set_job_code("job");
    kedlo::Open_PCR_File();
    kv::runc().NCY = 17;  // a dialog's store
    kedlo::mark_edited();
    kit::qt::Backend::instance().log().clear();
    res::play_script(c.script);
    c.command();
    EXPECT_TRUE(res::script_finished());
    const bool asked = !c.script.empty();
    EXPECT_EQ(boxes().size(), asked ? 1u : 0u);
    if (asked) {
      EXPECT_EQ(boxes()[0], " | The current job has unsaved changes. Save it first?");
    }
    EXPECT_EQ(murv_test::slurp("job.pcr") != text, c.written);
    EXPECT_EQ(kedlo::job_code() == "job", c.job_kept);
  }
  // A new job never saved: Yes opens the save dialog, and its Cancel cancels the Close.
  kedlo::New_PCR_File();
  kedlo::mark_edited();
  res::play_script("answer 1\nanswer 2\n");
  kedlo::Close_PCR_File();
  EXPECT_TRUE(editor().New_Job);
  EXPECT_TRUE(editor().Job_Open);
}

// A job counts as changed only when a value a save would write differs from the one read:
// dialogs that stored what they showed, or a value changed and put back, leave no question;
// after a save the saved job is the one compared with.
TEST_F(Kedlo, StoresOfUnchangedValuesAreNoEdit) {
  open_window();
  write("job.pcr", fixture("rt_single_profile.pcr"));
  kedlo::set_job_code("job");
  kedlo::Open_PCR_File();
  ASSERT_GE(kv::runc().Nph, 1);
  // Phases > Contribution to Patterns > Cancel, then Phases > Cancel; and both with OK.
  res::play_script("click 1283\nclick 2\nclick 2\nclick 1283\nclick 1\nclick 1\n");
  kedlo::Dialog_Phases();
  kedlo::Dialog_Phases();
  EXPECT_TRUE(res::script_finished());
  EXPECT_FALSE(editor().Edited);
  EXPECT_FALSE(kedlo::job_changed());
  const int32_t ncy = kv::runc().NCY;
  kv::runc().NCY = ncy + 5;
  kedlo::mark_edited();
  EXPECT_TRUE(kedlo::job_changed());
  kv::runc().NCY = ncy;
  EXPECT_FALSE(kedlo::job_changed());
  kv::runc().NCY = ncy + 5;
  ASSERT_TRUE(kedlo::Save_PCR_File());
  kv::runc().NCY = ncy + 5;
  kedlo::mark_edited();
  EXPECT_FALSE(kedlo::job_changed());
  kit::qt::Backend::instance().log().clear();
  kedlo::Close_PCR_File();  // no question
  EXPECT_TRUE(boxes().empty());
  EXPECT_TRUE(kedlo::job_code().empty());
}

// Exit asks about edits too; No ends the program without saving.
TEST_F(Kedlo, ExitAsksAboutEdits) {
  write("job.pcr", fixture("rt_single_profile.pcr"));
  const std::string before = murv_test::slurp("job.pcr");
  kedlo::editor_dialogs().Dialog_Refinement = [] {
    kv::runc().NCY = 3;
    kedlo::mark_edited();
  };
  EXPECT_EQ(run({"job.pcr"}, "click 1030\nclose 0\nanswer 2\n"), 0);
  EXPECT_EQ(boxes(), (std::vector<std::string>{" | The current job has unsaved changes. Save it first?"}));
  EXPECT_EQ(murv_test::slurp("job.pcr"), before);
  EXPECT_TRUE(fs::exists(home_ / ".kvh/kedlo.set"));
}

// The unsaved view: written in a folder of the editor's own and shown read-only, titled as the
// text editor, until it is closed: typing changes nothing and no Save is offered (Ctrl+S saves
// nothing), since the file is removed afterwards. Or shown in the outside editor, and removed
// afterwards as well. A user's Unsaved.pcr is never touched.
TEST_F(Kedlo, UnsavedViewLeavesNothingBehind) {
  open_window();
  write("job.pcr", fixture("rt_single_profile.pcr"));
  write("Unsaved.pcr", "the user's own file\n");
  kedlo::set_job_code("job");
  kedlo::Open_PCR_File();
  const std::string title = "External Kedlo Text Editor";
  res::play_script("keys 1 \"typed\"\nkey 1 ctrl+s\nwindows\nclose 1\n");
  kedlo::Show_Unsaved_PCR();
  EXPECT_EQ(res::log().of("window"), (std::vector<std::string>{"open " + title, "close " + title}));
  EXPECT_TRUE(res::log().of("editor").empty());  // no editor on the file: nothing saved, nothing asked
  EXPECT_TRUE(res::log().of("box").empty());
  EXPECT_FALSE(fs::exists(fs::temp_directory_path() / ("kedlo-" + std::to_string(::getpid()))));
  const std::vector<std::string> shown = res::log().of("shows");
  editor().Editor_Path = "my editor";
  fio::ProcessRecorder rec;
  kedlo::Show_Unsaved_PCR();
  ASSERT_EQ(rec.calls().size(), 1u);
  EXPECT_EQ(rec.calls()[0].argv.at(0), "my editor");
  EXPECT_EQ(fs::path(rec.calls()[0].argv.at(1)).filename(), "Unsaved.pcr");
  EXPECT_FALSE(fs::exists(rec.calls()[0].argv.at(1)));
  EXPECT_EQ(murv_test::slurp("Unsaved.pcr"), "the user's own file\n");
  EXPECT_FALSE(editor().Pcr_Saved);
  // The view showed the job as a save writes it.
  ASSERT_TRUE(kedlo::Save_PCR_File());
  std::vector<std::string> written;
  for (const std::string& line : split_lines(murv_test::slurp("job.pcr"))) written.push_back(title + " | " + line);
  EXPECT_EQ(shown, written);
}

// Bad input: a box, the editor alive, no job left half-read, the file on disk unchanged.
TEST_F(Kedlo, BadInputShowsABoxAndLeavesTheFile) {
  open_window();
  const std::string good = fixture("rt_single_profile.pcr");
  struct Case {
    const char* name;
    std::string text;  // empty: no file
    std::function<void()> bind;
    std::vector<std::string> boxes;
  };
  const std::string broken = replaced(good, "   0   0   0 0.0 0.0 1.0   2   2", "   x   0   0 0.0 0.0 1.0   2   2");
  const std::vector<Case> cases = {
      {"missing file", "", {}, {"Error Message | The required input file wasn't found: job.pcr"}},
      {"reader error", broken, {}, {}},
      {"fatal error", good,
       [] {
         kv::pcr_phase_readers().Read_Phase_Commands = [](int32_t) {
           kedlo::Stop_If_Fatal("Fatal error in the phase block", true);
         };
       },
       {"Stop/Warning Box | Fatal error in the phase block", "Error Message | The reading of job.pcr was abandoned"}},
  };
  const kv::PcrPhaseReaders readers = kv::pcr_phase_readers();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove("job.pcr");
    if (!c.text.empty()) write("job.pcr", c.text);
    if (c.bind) c.bind();
    kit::qt::Backend::instance().log().clear();
    res::play_script(c.text.empty() || c.boxes.size() == 1 || c.boxes.empty() ? "answer 1\n" : "answer 1\nanswer 1\n");
    kedlo::set_job_code("job");
    kedlo::Open_PCR_File();
    kv::pcr_phase_readers() = readers;
    EXPECT_TRUE(res::script_finished());
    if (!c.boxes.empty()) {
      EXPECT_EQ(boxes(), c.boxes);
    }
    ASSERT_EQ(boxes().size(), c.boxes.empty() ? 1u : c.boxes.size());
    EXPECT_EQ(boxes().back().rfind("Error Message | ", 0), 0u) << boxes().back();
    EXPECT_EQ(kedlo::job_code(), "");
    EXPECT_EQ(buttons(), std::vector<bool>(7, false));
    EXPECT_FALSE(enabled(40008));
    if (!c.text.empty()) {
      EXPECT_EQ(murv_test::slurp("job.pcr"), c.text);
    }
  }
  // The format checker's lines joined: each trimmed, a carriage return between, 800 at most.
  murv::findfmt_messages.nlines = 5;
  for (int32_t i = 0; i < 5; ++i) murv::findfmt_messages.txt[i] = "  " + std::string(120, char('a' + i)) + "   ";
  murv::findfmt_error_code = 1;
  const std::string joined = kedlo::format_error_message();
  EXPECT_EQ(joined.size(), 604u);
  EXPECT_EQ(joined.substr(118, 4), "aa\rb");
  for (int32_t i = 0; i < 5; ++i) murv::findfmt_messages.txt[i] = std::string(132, char('a' + i));
  EXPECT_EQ(kedlo::format_error_message().size(), 664u);  // five full lines stay within 800
  murv::string_utilities_state.reset();

  // A target that cannot be written: the box names it, nothing is marked saved.
  write("job.pcr", good);
  kedlo::set_job_code("job");
  kedlo::Open_PCR_File();
  fs::create_directories("taken.pcr");
  kit::qt::Backend::instance().log().clear();
  res::play_script("answer 1 \"taken.pcr\"\nanswer 1\n");
  kedlo::Save_PCR_As();
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("taken.pcr could not be written"), std::string::npos) << boxes()[0];
  EXPECT_TRUE(fs::is_directory("taken.pcr"));
  EXPECT_FALSE(editor().Pcr_Saved);
  // A value the writer refuses: the file stays as it was.
  kedlo::set_job_code("job");
  kv::params().Global_Values(kv::GS_Zero, 1) = 12345.0f;
  kit::qt::Backend::instance().log().clear();
  res::play_script("answer 1\n");
  EXPECT_FALSE(kedlo::Save_PCR_File());
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("The file job.pcr was not written:\r=> Value too wide"), std::string::npos) << boxes()[0];
  EXPECT_EQ(murv_test::slurp("job.pcr"), good);
  EXPECT_FALSE(editor().Pcr_Saved);
}

// Reload reads the file again over an edited model (the file entries stay enabled); a file
// broken since shows the reader's message and leaves no job.
TEST_F(Kedlo, ReloadReadsAgainOrLeavesNoJob) {
  open_window();
  const std::string text = fixture("rt_single_profile.pcr");
  write("job.pcr", text);
  kedlo::set_job_code("job");
  kedlo::Open_PCR_File();
  kv::runc().NCY = 17;
  kedlo::mark_edited();
  kedlo::Reload_PCR_File();
  EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  EXPECT_NE(kv::runc().NCY, 17);
  EXPECT_FALSE(editor().Edited);
  EXPECT_TRUE(enabled(40008));
  // The hint on how to begin goes while a job is open and comes back when none is left.
  const std::string hint = "Open a control file (.pcr) or start a new job from the File menu.";
  res::select_dialog(kedlo::Main_Dialog);
  EXPECT_EQ(res::get_text(1389), "");
  write("job.pcr", replaced(text, "   0   0   0 0.0 0.0 1.0   2   2", "   x   0   0 0.0 0.0 1.0   2   2"));
  const std::string broken = murv_test::slurp("job.pcr");
  res::play_script("answer 1\n");
  kedlo::Reload_PCR_File();
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].rfind("Error Message | ", 0), 0u);
  EXPECT_EQ(kedlo::job_code(), "");
  EXPECT_FALSE(enabled(40008));
  EXPECT_EQ(murv_test::slurp("job.pcr"), broken);
  res::select_dialog(kedlo::Main_Dialog);
  EXPECT_EQ(res::get_text(1389), hint);
}

// The block buttons run their dialogs (a stand-in until each is built), Print hard-copies the
// chosen file, About shows its texts.
TEST_F(Kedlo, ButtonsPrintAndAbout) {
  kit_test::StandInSpooler spooler;
  write("job.pcr", fixture("rt_single_profile.pcr"));
  int32_t refinement_runs = 0;
  kedlo::editor_dialogs().Dialog_Refinement = [&] { ++refinement_runs; };
  EXPECT_EQ(run({"job.pcr"}, "click 1030\nclick 1002\nanswer 1\nmenu 40022\nanswer 1 \"job.pcr\"\nmenu 40021\nclick 1\n"
                             "menu 40005\n"),
            0);
  EXPECT_EQ(refinement_runs, 1);
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Information Message | Sorry! This option is under construction!"}));
  EXPECT_EQ(res::log().of("print"), (std::vector<std::string>{"job.pcr"}));
  EXPECT_EQ(spooler.jobs().size(), 1u);
  EXPECT_EQ(res::log().of("file"),
            (std::vector<std::string>{"Print Korvalin Files | Korvalin Files|*.pcr;*.out| | 4"}));
}

}  // namespace
