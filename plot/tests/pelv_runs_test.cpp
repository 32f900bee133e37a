// Refinement runs started from the plot program: the control-file tests that decide the data
// argument, the .new copy, the windowed and console command lines, the calculated profile
// read afterwards (by a stand-in refinement program on PATH that writes a .prf fixture), the
// root window's work around the run, and the sequential dialog's argument text.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "murvlib/tests/scratch_support.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/root_window/pelv_runs.h"
#include "plot/root_window/pelv_win_root.h"
#include "plot/tests/pelv_window_test_support.h"
#define PELV_TEST_LSAN_SUPPRESSIONS_GIVEN
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_main_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "plot/tests/pelv_program_test_support.h"
#include "runtime/process.h"

namespace {

namespace fs = std::filesystem;
namespace res = kit::res;
using pelv::detector_runs;
using pelv::profile_slots;
using pelv::startup;
using Argv = std::vector<std::string>;

const std::string Prf_Fixture = std::string(KV_TEST_DATA) + "/prf/cw2_b.prf";

class Refinement_Runs : public pelv_test::Root_Window_Test {
 protected:
  void SetUp() override {
    Root_Window_Test::SetUp();
    scratch_ = std::make_unique<murv_test::ScratchDir>("pelv_runs", true);
    startup.Path_Sep = "/";
    startup.Suite_Dir = "/suite";
    startup.Prog_Refinement = "wkv2k";
    startup.Console_Prefix = "xterm -e";
    // The stand-in refinement program: notes its arguments and writes the profile named by
    // STAND_IN_PRF (code + STAND_IN_SUFFIX) from STAND_IN_SOURCE.
    scratch_->file("bin/", "");
    const std::string program = scratch_->file("bin/wkv2k",
                                               "#!/bin/sh\n"
                                               "for a in \"$@\"; do echo \"$a\"; done > args.txt\n"
                                               "[ -n \"$STAND_IN_SUFFIX\" ] && cp \"$STAND_IN_SOURCE\" "
                                               "\"$1$STAND_IN_SUFFIX\"\n"
                                               "exit 0\n");
    fs::permissions(program, fs::perms::owner_all);
    old_path_ = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (scratch_->path("bin") + ":" + old_path_).c_str(), 1);
    setenv("STAND_IN_SOURCE", Prf_Fixture.c_str(), 1);
    setenv("STAND_IN_SUFFIX", ".prf", 1);
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    unsetenv("STAND_IN_SUFFIX");
    unsetenv("STAND_IN_SOURCE");
    scratch_.reset();
    Root_Window_Test::TearDown();
  }
  // Runs the single run with the script's answers; its status.
  static bool run(const std::string& script) {
    play(script);
    bool status = false;
    pelv::Run_Korvalin_Job(status);
    EXPECT_TRUE(res::script_finished());
    return status;
  }
  std::string pcr(const std::string& name, const std::string& text) { return scratch_->file(name, text); }
  Argv arguments() const {
    Argv out;
    std::istringstream in(scratch_->read("args.txt"));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  static std::vector<std::string> commands() { return res::log().of("command"); }
  std::unique_ptr<murv_test::ScratchDir> scratch_;
  std::string old_path_;
};

const char* Single_Pcr = "COMM job\n! Files => DAT-file: job\n!Job Npr Nph Nba\n   1   5   1   0\n";

TEST_F(Refinement_Runs, DataArgumentFromTheControlFile) {
  struct Case {
    const char* name;
    const char* text;
    const char* beside;  // a file beside the control file, or ""
    const char* script;  // after the control-file choice
    const char* line;
    Argv argv;
  };
  const Case cases[] = {
      // NPATT in line 4: the refinement program finds its data files itself.
      {"multi.pcr", "COMM multi\n!\n!\nNPATT 2 1 1\n", "", "", "wkv2k multi ", {"multi"}},
      // A pattern calculation needs no data.
      {"calc.pcr", "COMM calc\n!Job Npr\n  -3  5\n", "", "", "wkv2k calc ", {"calc"}},
      {"dat.pcr", Single_Pcr, "dat.dat", "", "wkv2k dat dat", {"dat", "dat"}},
      {"int.pcr", Single_Pcr, "int.int", "", "wkv2k int int", {"int", "int"}},
      // Neither .dat nor .int: the data chooser; its file goes without its directory.
      {"none.pcr", Single_Pcr, "", "answer 1 \"d/x.xrdml\"", "wkv2k none x.xrdml", {"none", "x.xrdml"}},
      // Shorter than the lines read: a single-pattern job without a job type.
      {"short.pcr", "COMM short\n", "short.dat", "", "wkv2k short short", {"short", "short"}},
      // Blanks: the code and the data argument quoted in the text, one argument each.
      {"my job.pcr", Single_Pcr, "my job.dat", "", "wkv2k \"my job\" \"my job\"", {"my job", "my job"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = pcr(c.name, c.text);
    if (*c.beside) scratch_->file(c.beside, "");
    EXPECT_FALSE(run("answer 1 \"" + path + "\"\n" + c.script));
    EXPECT_EQ(commands(), std::vector<std::string>{c.line});
    EXPECT_EQ(arguments(), c.argv);
    const std::string code = fs::path(c.name).stem().string();
    EXPECT_EQ(detector_runs.last_pcr_file.trim(), code + ".pcr");
    EXPECT_EQ(profile_slots.nperfiles, 1);
    EXPECT_EQ(profile_slots.Profiles_Info(1).file_name.trim(), code + ".prf");
    profile_slots.nperfiles = 0;
  }
  EXPECT_EQ(detector_runs.last_data_file.trim(), scratch_->path("my job.dat"));
  // The choosers propose the last files; cancelling either starts nothing.
  const std::string path = pcr("none.pcr", Single_Pcr);
  EXPECT_TRUE(run("answer 1 \"" + path + "\"\nanswer 0"));
  EXPECT_EQ(res::log().of("file").back(),
            "Korvalin Program | Input DAT INT Files|*.dat; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml| | 4 | " +
                scratch_->path("my job.dat"));
  EXPECT_TRUE(run("answer 0"));
  EXPECT_EQ(res::log().of("file"),
            std::vector<std::string>{"Korvalin Program | Input PCR File|*.pcr;*.new| | 12 | my job.pcr"});
  EXPECT_TRUE(commands().empty());
  EXPECT_EQ(profile_slots.nperfiles, 0);
}

TEST_F(Refinement_Runs, NewFileReplacesTheControlFileAndProfileFallsBack) {
  pcr("job.pcr", "old\n");
  scratch_->file("job.dat", "");
  const std::string chosen = pcr("job.new", Single_Pcr);
  // Only the first pattern's profile is written: code_1.prf is read.
  setenv("STAND_IN_SUFFIX", "_1.prf", 1);
  EXPECT_FALSE(run("answer 1 \"" + chosen + "\""));
  EXPECT_EQ(scratch_->read("job.pcr"), Single_Pcr);
  EXPECT_EQ(profile_slots.Profiles_Info(1).file_name.trim(), "job_1.prf");

  // A copy that cannot be made (job.pcr a folder): a box naming both files and the reason, and
  // nothing is run over the older control file.
  std::filesystem::remove(scratch_->path("job.pcr"));
  std::filesystem::create_directory(scratch_->path("job.pcr"));
  profile_slots.nperfiles = 0;
  EXPECT_TRUE(run("answer 1 \"" + chosen + "\"\nanswer 1"));
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_TRUE(boxes()[0].starts_with("Error Message | ! Error copying the " + chosen + " file to " +
                                     scratch_->path("job.pcr") + " ! (Cannot open file '"))
      << boxes()[0];
  EXPECT_EQ(profile_slots.nperfiles, 0);
}

TEST_F(Refinement_Runs, ProfileFailures) {
  const std::string path = pcr("job.pcr", "COMM\n!Job\n 2\n");
  // Nothing written.
  unsetenv("STAND_IN_SUFFIX");
  EXPECT_TRUE(run("answer 1 \"" + path + "\"\nanswer 1"));
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | PRF File not found: job.prf"});
  EXPECT_EQ(profile_slots.nperfiles, 0);
  // Something that is no calculated profile.
  const std::string bad = scratch_->file("bad.txt", "IGOR\n");
  setenv("STAND_IN_SOURCE", bad.c_str(), 1);
  setenv("STAND_IN_SUFFIX", ".prf", 1);
  EXPECT_TRUE(run("answer 1 \"" + path + "\"\nanswer 1"));
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | Unknown PRF Format: job.prf (ERROR: file type IGOR)"});
  EXPECT_EQ(profile_slots.nperfiles, 0);
}

TEST_F(Refinement_Runs, WindowedAndConsoleForms) {
  struct Case {
    const char* exe;
    const char* prefix;
    const char* line;
    Argv argv;
  };
  // The windowed build is told by the executable's file name, never by its directory.
  const Case cases[] = {
      {"wkv2k", "xterm -e", "wkv2k job job", {"wkv2k", "job", "job"}},
      {"/opt/k/wkv2k", "xterm -e", "/opt/k/wkv2k job job", {"/opt/k/wkv2k", "job", "job"}},
      {"kv2k", "xterm -e", "xterm -e kv2k job job lprompt", {"xterm", "-e", "kv2k", "job", "job", "lprompt"}},
      {"/opt/wk/kv2k", "", "/opt/wk/kv2k job job lprompt", {"/opt/wk/kv2k", "job", "job", "lprompt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exe);
    const pelv::Refinement_Command r = pelv::Refinement_Command_Line(c.exe, c.prefix, "job", "job");
    EXPECT_EQ(r.text, c.line);
    EXPECT_EQ(r.argv, c.argv);
  }
  // Without a data argument the console build would read "lprompt" as its data file: no wait.
  EXPECT_EQ(pelv::Refinement_Command_Line("kv2k", "xterm -e", "job", "").text, "xterm -e kv2k job ");
  // The run itself starts that form (recorded here, so no profile follows).
  startup.Prog_Refinement = "kv2k";
  const std::string path = pcr("job.pcr", "COMM\n!Job\n -2\n");
  fio::ProcessRecorder rec;
  EXPECT_TRUE(run("answer 1 \"" + path + "\"\nanswer 1"));
  ASSERT_EQ(rec.calls().size(), 1u);
  EXPECT_EQ(rec.calls()[0].argv, (Argv{"xterm", "-e", "kv2k", "job"}));
  EXPECT_TRUE(rec.calls()[0].options.empty_stdin);
}

TEST_F(Refinement_Runs, RootWindowAroundTheRun) {
  const std::string path = pcr("job.pcr", "COMM\n!Job\n 3\n");
  auto send = [](int32_t command) {
    pelv::main_loop.msg_record = {};
    pelv::main_loop.msg_record.kind = kit::MsgKind::MenuSelect;
    pelv::main_loop.msg_record.value1 = command;
    pelv::ihand_winroot();
  };
  // Any loaded profiles make way for the run's one.
  profile_slots.nperfiles = 3;
  play("answer 1 \"" + path + "\"");
  send(40135);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(profile_slots.nperfiles, 1);
  EXPECT_TRUE(profile_slots.ProfilePRFloaded);
  EXPECT_EQ(pelv::Graphic_Mode(), "single");
  // A cancelled choice ends with the caller's box and the empty window.
  play("answer 0\nanswer 1");
  send(40135);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | Error loading PRF file ... (no refinement was run)"});
  EXPECT_EQ(profile_slots.nperfiles, 0);
  EXPECT_EQ(pelv::Graphic_Mode(), "none");
}

#if defined(KV2K_PATH)
// The console refinement program itself on the PbSO4 example, with no console prefix: a
// multi-pattern job, so no data argument; its calculated profile is read into slot 1.
TEST_F(Refinement_Runs, ConsoleRefinementProgramOnTheExample) {
  for (const char* name : {"pbso4.pcr", "pbso4n.dat"})
    fs::copy_file(fs::path(KV_SOURCE_DIR) / "examples/pbso4" / name, scratch_->path(name));
  // The program is a setting the user types: a link in the scratch folder names it by a
  // path that stays short wherever the build lies.
  const std::string kv2k = scratch_->path("kv2k");
  fs::create_symlink(KV2K_PATH, kv2k);
  startup.Prog_Refinement = kv2k;
  startup.Console_Prefix = "";
  EXPECT_FALSE(run("answer 1 \"" + scratch_->path("pbso4.pcr") + "\""));
  EXPECT_EQ(commands(), std::vector<std::string>{kv2k + " pbso4 "});
  ASSERT_EQ(profile_slots.nperfiles, 1);
  EXPECT_EQ(profile_slots.Profiles_Info(1).file_name.trim(), "pbso4.prf");
  EXPECT_TRUE(profile_slots.Profiles_Info(1).is_prf());
  EXPECT_GT(profile_slots.Profiles(1).npts, 1000);
  EXPECT_GT(profile_slots.Profiles_Info(1).nrefl, 100);
}
#endif

TEST_F(Refinement_Runs, SequentialArguments) {
  std::string arguments;
  bool status = false;
  std::string message;
  play("type 1326 \"runs/job\"\ntype 1407 \"data.dat\"\nspin 1401 1\nspin 1402 25\ncheck 1403\nclick 1");
  pelv::Sequential_Run_Dialog(arguments, status, message);
  EXPECT_FALSE(status);
  EXPECT_EQ(arguments, "cyc runs/job data.dat      1     25 Y N N N");
  // "Select PCR file" puts the chosen name without its extension into the field.
  const std::string chosen = pcr("seq.pcr", "");
  play("click 1400\nanswer 1 \"" + chosen + "\"\ncheck 1404\ncheck 1405\ncheck 1406\nclick 1");
  pelv::Sequential_Run_Dialog(arguments, status, message);
  EXPECT_EQ(arguments, "cyc " + scratch_->path("seq") + "      1      2 N Y Y Y");
  EXPECT_EQ(res::log().of("file"), std::vector<std::string>{"Select PCR file | Input PCR File (*.pcr)|*.pcr| | 12"});
  play("click 2");
  pelv::Sequential_Run_Dialog(arguments, status, message);
  EXPECT_TRUE(status);
  EXPECT_EQ(message, "Cancelled");
  // The root window starts the suite's refinement program on them and shows no cancel.
  fio::ProcessRecorder rec;
  startup.Prog_Refinement = "wkv2k";
  play("type 1326 \"job\"\ntype 1407 \"d\"\nspin 1402 3\nclick 1");
  pelv::main_loop.msg_record = {};
  pelv::main_loop.msg_record.kind = kit::MsgKind::MenuSelect;
  pelv::main_loop.msg_record.value1 = 40161;
  pelv::ihand_winroot();
  EXPECT_EQ(commands(), std::vector<std::string>{"/suite/wkv2k cyc job d      1      3 N N N N"});
  ASSERT_EQ(rec.calls().size(), 1u);
  EXPECT_EQ(rec.calls()[0].argv, (Argv{"/suite/wkv2k", "cyc", "job", "d", "1", "3", "N", "N", "N", "N"}));
  play("click 2");
  pelv::ihand_winroot();
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(rec.calls().size(), 1u);
}

// The whole program as a user runs it: "Run Korvalin" on a job in the start-up folder, the
// stand-in refinement program found on PATH, its profile shown, then Exit.
class Refinement_Run_Program : public pelv_test::Program_Test {};

TEST_F(Refinement_Run_Program, RunKorvalinFromTheMenu) {
  const std::string program = (start_ / "bin" / "wkv2k").string();
  fs::create_directories(start_ / "bin");
  write(program, "#!/bin/sh\necho \"$@\" > args.txt\ncp \"" + Prf_Fixture + "\" \"$1.prf\"\n");
  fs::permissions(program, fs::perms::owner_all);
  const std::string old_path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", ((start_ / "bin").string() + ":" + old_path).c_str(), 1);
  write_preferences();
  write(start_ / "job.pcr", "COMM job\n!Job Npr\n   3   5\n");
  int32_t profiles = -1;
  std::string kind, mode;
  // Looked at when the exit command arrives, after the run.
  std::function<void()> look = [&] {
    const kit::Message& m = pelv::main_loop.msg_record;
    if (m.kind != kit::MsgKind::MenuSelect || m.value1 != pelv::Exit_Command) {
      watch = look;
      return;
    }
    profiles = profile_slots.nperfiles;
    kind = profile_slots.Profiles_Info(1).kind.trim();
    mode = pelv::Graphic_Mode();
  };
  watch = look;
  const int status = run({}, "menu 40135\nanswer 1 \"" + (start_ / "job.pcr").string() + "\"\n" + pelv_test::Exit_Yes);
  setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(status, 0) << stop_text_;
  EXPECT_TRUE(res::script_finished());
  EXPECT_EQ(murv_test::slurp(start_ / "args.txt"), "job\n");
  EXPECT_EQ(profiles, 1);
  EXPECT_EQ(kind, "PRF");
  EXPECT_EQ(mode, "single");
  EXPECT_EQ(boxes(), std::vector<std::string>{"Exit | Are you sure?"});
}

}  // namespace
