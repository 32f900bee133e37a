// The refinement run from the plot program: the control file prepared, its scan, the data
// file found, the directory and history files, the run through an argument vector waited
// for with an empty standard input, the profile plotted, then the editors and the viewer.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "classic_plot/records/launch_state.h"
#include "classic_plot/utilities/launcher.h"
#include "classic_plot/launch/tvm_box5.h"
#include "classic_plot/launch/tvm_ext.h"
#include "classic_plot/launch/tvm_kv.h"
#include "classic_plot/shell/commands.h"
#include "classic_plot/records/menu_module.h"
#include "classic_plot/shell/menus.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "kit/core/os.h"
#include "murvlib/tests/scratch_support.h"
#include "runtime/process.h"

namespace {

using tvm_test::lines_of;
using tvm_test::slurp;
using tvm_test::Tavimore;
namespace it = kit::items;
using Lines = std::vector<std::string>;

class Launching : public Tavimore {
 protected:
  void SetUp() override {
    Tavimore::SetUp();
    p.MaxCourbes = 5, p.MaxPoints = 40, p.MaxRefl = 30;
    tvm::allocate_arrays();
    tvm::allocate_tmp_arrays();
    tvm::menu_definition();
    p.Korvalin = "/opt/kv/korvalin";
    p.num_korvalin = 1;
    p.version(1) = "Windows version";
    p.korvalin_getenv = true;
    p.korvalin_path_name = home();
    p.tavimore_file_setup = dir.path("tavimore.set");
    std::filesystem::create_directories(home());
    ::setenv("HOME", home().c_str(), 1);
    folder = dir.dir().string() + "/";
    p.data_directory = folder;
    tvm_test::clear_recorded_calls();
    it::play_script("");
  }
  std::string home() const { return dir.dir().string() + "/kv"; }
  // The refinement program's directory file, in HOME where that program writes it.
  std::string kv_dir() const { return home() + "/.korvalin_dir"; }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir.path(name), std::ios::binary) << text;
  }
  // A refinement profile of two phases and 12 points, as the refinement program writes it.
  static std::string profile_fixture() { return KV_TEST_DATA + "/../../../refinement/tests/data/prf/cw2_c.prf"; }
  void write_profile(const std::string& name) const { write(name, slurp(profile_fixture())); }
  // The profile read and plotted: its four curves of 12 points from `path`.
  void expect_profile_shown(const std::string& path) const {
    EXPECT_TRUE(p.Lecture_ok);
    EXPECT_EQ(p.current_file_name.trim(), path);
    EXPECT_EQ(p.Npat, 4);
    EXPECT_EQ(p.nombre_de_points(1), 12);
  }
  // The store's programs and options written to the settings file of the program's folder
  // (this one), which the reset before a run reads back as it reads a user's settings; the
  // reset finds the suite's folder (korvalin_path_name) again in KORVALIN.
  void keep_settings() const {
    ::setenv("TAVIMORE", dir.dir().c_str(), 1);
    if (p.korvalin_getenv) ::setenv("KORVALIN", p.korvalin_path_name.trim().c_str(), 1);
    auto program = [this](const char* key, const fio::PathText& path, int32_t position) {
      return path.blank() ? std::string() : std::string(key) + " = " + path.trim() + " ! program ! " + p.version(position).trim() + "\n";
    };
    const std::string text = std::string("LOG FILE\n ") + (p.log_file ? "Y" : "N") + "\n[RUN PROGRAMS]\n" +
                             program("Korvalin", p.Korvalin, p.num_korvalin) + program("Edit", p.my_editor, p.num_edit) +
                             "\n[AFTER KORVALIN RUN]\n " + (p.plot_prf ? "plot_prf" : "no_plot_prf") +
                             (p.edit_pcr ? " edit_pcr" : "") + (p.draw_kvs ? " draw_kvs" : "") + "\n";
    std::ofstream(p.tavimore_file_setup.trim(), std::ios::binary) << text;
  }
  // The run of command 917 choosing `chosen` in the data folder, the boxes answered.
  void run_choosing(const std::string& chosen, int32_t boxes_to_answer = 0) {
    std::string script = "answer 1 \"" + folder + chosen + "\"\n";
    for (int32_t i = 0; i < boxes_to_answer; ++i) script += "answer 1\n";
    it::play_script(script);
    keep_settings();
    tvm::rw_control(917, 0, 0, 0);
  }
  Lines box_texts() const {
    Lines out;
    for (const std::string& b : boxes()) out.push_back(b);
    return out;
  }

  tvm_test::Saved_environment home_env{{"HOME"}};
  murv_test::ScratchDir dir{"tvm_launch", true};
  tvm::Tavimore_params& p = tvm::tavimore_params();
  std::string folder;
};

const char* pcr_text = "COMM test\n! comment\n   0   7   1   0\n";

TEST_F(Launching, NewFileIsCopiedOverPcrAndTheWholeRunFollows) {
  fio::ProcessRecorder recorder;
  write("test.new", pcr_text);
  write("test.pcr", "COMM old\n 2 0\n");
  write("test.dat", "1 2\n");
  write("test.int", "1 2\n");  // .dat comes first
  write_profile("test.PRF");
  write("test1.kvs", "");
  std::ofstream(kv_dir()) << "/elsewhere/\nold\n";
  p.PCR_history = true;
  p.plot_prf = true;
  p.edit_pcr = true;
  p.draw_kvs = true;
  p.my_editor = "/usr/bin/my ed";
  p.num_edit = 2;
  p.version(2) = "Windows version";
  p.log_file = true;
  p.log_file_name = dir.path("tavimore.log");
  // korvalin.dir names the data folder of the last run, which the chooser starts in.
  std::ofstream(kv_dir()) << folder << "\nold\n";
  run_choosing("test.new", 1);

  EXPECT_EQ(slurp(dir.path("test.pcr")), pcr_text);
  EXPECT_EQ(boxes().back(),
            "Tavimore message: | Korvalin input file .NEW is copied to .PCR file before launching Korvalin | style 0");
  ASSERT_EQ(recorder.calls().size(), 3u);
  const auto& run = recorder.calls()[0];
  EXPECT_EQ(run.argv, (Lines{"/opt/kv/korvalin", "test", "test.dat"}));
  EXPECT_TRUE(run.options.wait);
  EXPECT_TRUE(run.options.empty_stdin);
  EXPECT_EQ(run.options.working_directory, folder);
  EXPECT_EQ(slurp(kv_dir()), folder + "\ntest\n");
  const std::string hashes = "!" + std::string(80, '#') + "\n";
  EXPECT_EQ(slurp(dir.path("test_pcr_history.lst")),
            hashes + "! Date: 05/03/2026     Time: 09:04:07\n" + hashes + "COMM test\n! comment\n   0   7   1   0\n" +
                hashes);
  // The profile of the run plotted, then the editor and the viewer started without waiting.
  expect_profile_shown(folder + "test.PRF");
  EXPECT_EQ(p.Num_file_format, 101);
  const Lines c = tvm_test::recorded_calls();
  EXPECT_NE(std::find(c.begin(), c.end(), "dessin()"), c.end());
  EXPECT_EQ(tvm::menu_item(703).options, 0);
  EXPECT_EQ(recorder.calls()[1].argv, (Lines{"/usr/bin/my ed", folder + "test.pcr"}));
  EXPECT_FALSE(recorder.calls()[1].options.wait);
  EXPECT_EQ(recorder.calls()[2].argv, (Lines{"kv_studio", folder + "test1.kvs"}));
  EXPECT_FALSE(recorder.calls()[2].options.wait);
}

TEST_F(Launching, DataArgumentFollowsTheJobThePatternsAndTheFilesPresent) {
  struct Case {
    const char* name;
    const char* job_lines;  // after the title
    Lines files;
    Lines tail;  // the argv after the program
    const char* profile;
  };
  const Case cases[] = {
      {"dat before int", "   0   7\n", {"c.int", "c.dat", "c.uxd"}, {"c", "c.dat"}, "c.PRF"},
      {"uxd before int", "   0   7\n", {"c.int", "c.uxd"}, {"c", "c.uxd"}, "c.PRF"},
      {"only code1.int: one blank", "0 7\n", {"c1.int"}, {"c", " "}, "c.PRF"},
      {"job 2: no data", "W_PAT 1\n 2 7\n", {"c.dat"}, {"c"}, "c.PRF"},
      {"job 3: no data", " 3\n", {"c.dat"}, {"c"}, "c.PRF"},
      {"job -3: no data", " -3\n", {"c.dat"}, {"c"}, "c.PRF"},
      {"two patterns", "NPATT 2 1 1\n! c\n 0 7\n", {"c.dat"}, {"c"}, "c_1.PRF"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (const auto& e : std::filesystem::directory_iterator(dir.dir()))
      if (e.is_regular_file()) std::filesystem::remove(e.path());
    p.multi_pattern = false, p.multi_NPAT = 0;  // what the reset before a run clears
    p.Npat = p.nb_pattern_to_plot = 0;
    fio::ProcessRecorder recorder;
    write("c.pcr", std::string("COMM c\n") + k.job_lines);
    for (const std::string& f : k.files) write(f, "");
    write_profile(k.profile);
    std::ofstream(kv_dir()) << folder << "\nc\n";
    p.plot_prf = true;
    run_choosing("c.pcr");
    ASSERT_EQ(recorder.calls().size(), 1u);
    Lines tail(recorder.calls()[0].argv.begin() + 1, recorder.calls()[0].argv.end());
    EXPECT_EQ(tail, k.tail);
    expect_profile_shown(folder + k.profile);
    EXPECT_EQ(p.multi_pattern, std::string(k.profile) == "c_1.PRF");
  }
}

TEST_F(Launching, JobCodeIsCutAtTheLastDotAndOddNamesAreNamed) {
  fio::ProcessRecorder recorder;
  write("my.job.pcr", "COMM\n 0 7\n");
  write("my.job.dat", "");
  // Without KORVALIN the directory file is left alone, with a message first.
  p.korvalin_getenv = false;
  it::play_script("answer 1\nanswer 1 \"" + folder + "my.job.pcr\"\n");
  keep_settings();
  tvm::rw_control(917, 0, 0, 0);
  EXPECT_EQ(boxes().back(), "Tavimore message: | No KORVALIN environment variable has been defined: | style 0");
  ASSERT_EQ(recorder.calls().size(), 1u);
  EXPECT_EQ(recorder.calls()[0].argv, (Lines{"/opt/kv/korvalin", "my.job", "my.job.dat"}));
  EXPECT_FALSE(std::filesystem::exists(kv_dir()));  // never created

  // A name ending neither pcr nor new: a message, and the run reads code.pcr.
  write("t.pcr", "COMM\n 0 7\n");
  write("t.dat", "");
  p.korvalin_getenv = true;
  p.korvalin_path_name = home();
  run_choosing("t.xyz", 1);
  EXPECT_EQ(boxes().back(),
            "Tavimore message: | Incorrect Korvalin input file: the corresponding t.PCR file will be used | style 0");
  ASSERT_EQ(recorder.calls().size(), 2u);
  EXPECT_EQ(recorder.calls()[1].argv, (Lines{"/opt/kv/korvalin", "t", "t.dat"}));
  EXPECT_FALSE(std::filesystem::exists(kv_dir()));
}

// Names keep their case: "Run.pcr" is read and run as it is (lower-cased it would name
// another file here), and a "Mixed.NEW" is copied to Mixed.pcr, the file the refinement
// program reads, before its run.
TEST_F(Launching, MixedCaseNamesKeepTheirCase) {
  fio::ProcessRecorder recorder;
  write("Run.pcr", "COMM\n 0 7\n");
  write("Run.dat", "");
  std::ofstream(kv_dir()) << folder << "\nold\n";
  run_choosing("Run.pcr");
  ASSERT_EQ(recorder.calls().size(), 1u);
  EXPECT_EQ(recorder.calls()[0].argv, (Lines{"/opt/kv/korvalin", "Run", "Run.dat"}));
  EXPECT_EQ(p.file_name.PCR.trim(), "Run.pcr");

  write("Mixed.NEW", pcr_text);
  write("Mixed.dat", "");
  run_choosing("Mixed.NEW", 1);
  EXPECT_EQ(slurp(dir.path("Mixed.pcr")), pcr_text);
  ASSERT_EQ(recorder.calls().size(), 2u);
  EXPECT_EQ(recorder.calls()[1].argv, (Lines{"/opt/kv/korvalin", "Mixed", "Mixed.dat"}));
}

TEST_F(Launching, BadControlFilesAndFailedCopiesRunNothing) {
  fio::ProcessRecorder recorder;
  // A first line after the title that is not a number.
  write("bad.pcr", "COMM\n! c\nhello 7\n");
  write("bad.dat", "");
  run_choosing("bad.pcr", 1);
  EXPECT_EQ(boxes().back(), "Tavimore message:bad.pcr | ! Problem ! | style 0");
  // A title and nothing else: the end of the file ends the run silently.
  write("short.pcr", "COMM\n");
  const std::size_t shown = boxes().size();
  run_choosing("short.pcr");
  EXPECT_EQ(boxes().size(), shown);
  // A .new that cannot be copied: its .pcr is a folder.
  write("cp.new", pcr_text);
  std::filesystem::create_directory(dir.path("cp.pcr"));
  write("cp.dat", "");
  run_choosing("cp.new", 1);
  EXPECT_EQ(boxes().back(),
            "Tavimore message: | Korvalin input file cp.new cannot be copied to cp.pcr: Korvalin is not launched | "
            "style 0");
  // Cancelling the chooser.
  it::play_script("answer 0\n");
  keep_settings();
  tvm::rw_control(917, 0, 0, 0);
  EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(Launching, NamesWithShellCharactersStayOneArgument) {
  fio::ProcessRecorder recorder;
  const std::string code = "a b&c%d|e^f;rm";
  write(code + ".pcr", "COMM\n 0 7\n");
  write(code + ".dat", "");
  run_choosing(code + ".pcr");
  ASSERT_EQ(recorder.calls().size(), 1u);
  EXPECT_EQ(recorder.calls()[0].argv, (Lines{"/opt/kv/korvalin", code, code + ".dat"}));
}

TEST_F(Launching, ConsoleRefinementBuildRunsBehindTheTerminalPrefix) {
  fio::ProcessRecorder recorder;
  p.version(1) = "DOS version (1)";
  write("c.pcr", "COMM\n 0 7\n");
  write("c.dat", "");
  // The console program's one file argument, chosen after the control file.
  p.nb_dos_arg(1) = 1;
  write("x y.sum", "");
  run_choosing("c.pcr\"\nanswer 1 \"" + folder + "x y.sum");
  EXPECT_TRUE(it::script_finished());
  ASSERT_EQ(recorder.calls().size(), 1u);
  Lines expected = kit::os::terminal_prefix();
  for (const char* a : {"/opt/kv/korvalin", "c", "c.dat", "x y.sum"}) expected.push_back(a);
  EXPECT_EQ(recorder.calls()[0].argv, expected);
  EXPECT_EQ(recorder.calls()[0].options.working_directory, folder);
}

TEST_F(Launching, ViewerStartsOnlyOnASceneFile) {
  fio::ProcessRecorder recorder;
  std::ofstream(kv_dir()) << folder << "\nj\n";
  tvm::launch_kv_studio("auto");
  EXPECT_TRUE(recorder.calls().empty());  // no j1.kvs: nothing, no message
  // From the tool bar without a scene file: the viewer alone.
  tvm::rw_control(2020, 0, 0, 0);
  ASSERT_EQ(recorder.calls().size(), 1u);
  EXPECT_EQ(recorder.calls()[0].argv, Lines{"kv_studio"});
  write("j1.kvs", "");
  it::play_script("answer 1 \"" + folder + "j1.kvs\"\n");
  tvm::rw_control(2020, 0, 0, 0);
  ASSERT_EQ(recorder.calls().size(), 2u);
  EXPECT_EQ(recorder.calls()[1].argv, (Lines{"kv_studio", folder + "j1.kvs"}));
}

// A real child: a stand-in refinement program that records its arguments, folder and
// standard input, then writes the profile that the plot program reads back.
TEST_F(Launching, RealChildIsWaitedForWithEmptyInputInTheDataFolder) {
  const std::string program = dir.path("fake_korvalin");
  {
    std::ofstream out(program);
    out << "#!/bin/sh\n"
           "for a in \"$@\"; do echo \"arg=$a\"; done > seen.txt\n"
           "echo \"pwd=$(pwd)\" >> seen.txt\n"
           "echo \"stdin=$(cat)\" >> seen.txt\n"
           "sleep 0.2\n"
           "cp \"" + profile_fixture() + "\" \"$1.PRF\"\n";
  }
  ::chmod(program.c_str(), 0755);
  p.Korvalin = program;
  write("r x.pcr", "COMM\n 0 7\n");
  write("r x.dat", "");
  std::ofstream(kv_dir()) << folder << "\nr x\n";
  p.plot_prf = true;
  run_choosing("r x.pcr");
  const std::string canonical = std::filesystem::canonical(dir.dir()).string();
  EXPECT_EQ(slurp(dir.path("seen.txt")), "arg=r x\narg=r x.dat\npwd=" + canonical + "\nstdin=\n");
  // Waited for: the profile existed when the plot program looked.
  expect_profile_shown(folder + "r x.PRF");
}

}  // namespace

// ---- the outside-program runner ---------------------------------------------------------

class Runner : public Launching {
 protected:
  void SetUp() override {
    Launching::SetUp();
    p.log_file = true;
    p.log_file_name = dir.path("tavimore.log");
  }
  // User program 1: its path, kind, argument count and name.
  void user(const std::string& path, const char* kind, int32_t args, const char* name = "prog") {
    p.nb_user_progr = 1;
    p.user_progr(1) = path;
    p.user_progr_name(1) = name;
    p.version(tvm::user_program_position(1)) = kind;
    p.nb_dos_arg(tvm::user_program_position(1)) = args;
  }
  static std::string choose(const std::string& path) { return "answer 1 \"" + path + "\"\n"; }
};

TEST_F(Runner, ConsoleUserProgramAsksItsFilesAndRunsInTheLastFolder) {
  fio::ProcessRecorder recorder;
  std::filesystem::create_directories(dir.path("sub"));
  write("a b.dat", "");
  write("sub/c&d.cal", "");
  user("/opt/bin/prog", "DOS version (2)", 2, "MYPROG");
  it::play_script(choose(folder + "a b.dat") + choose(folder + "sub/c&d.cal"));
  tvm::rw_control(930, 0, 0, 0);
  EXPECT_EQ(it::log().of("file"), (Lines{"Select argument 1 for \"/opt/bin/prog\":  |  | 4096 | dir " + folder,
                                         "Select argument 2 for \"/opt/bin/prog\":  |  | 4096 | dir " + folder}));
  ASSERT_EQ(recorder.calls().size(), 1u);
  Lines expected = kit::os::terminal_prefix();
  for (const char* a : {"/opt/bin/prog", "a b.dat", "c&d.cal"}) expected.push_back(a);
  EXPECT_EQ(recorder.calls()[0].argv, expected);
  EXPECT_EQ(recorder.calls()[0].options.working_directory, folder + "sub/");
  EXPECT_NE(slurp(dir.path("tavimore.log")).find("> Run 1st program defined by the user: MYPROG\n"),
            std::string::npos);
  // Cancelling a choice starts nothing.
  it::play_script("answer 0\n");
  tvm::rw_control(930, 0, 0, 0);
  EXPECT_EQ(recorder.calls().size(), 1u);
}

TEST_F(Runner, KnownProgramsLoadTheirResults) {
  struct Case {
    const char* what;
    const char* program;
    const char* kind;
    int32_t args;
    const char* name;
    Lines chosen;
    std::string sum_dat;  // written into TAVIMORE's folder when not empty
    Lines argv_tail;
    std::string loaded;  // relative to the data folder unless absolute, and its format
  };
  const Case cases[] = {
      {"inel", "/x/inel.exe", "DOS version (2)", 2, "INEL", {"r.dat", "r.cal"}, "", {"r", "r"}, "r.uxd as 9"},
      {"peacok", "/x/peacok", "Windows version", 1, "PK", {"s.v1.dat"}, "", {"s.v1.dat"}, "s.txt as 2"},
      {"peakoc spelling", "/x/peakoc", "Windows version", 1, "PK", {"t.dat"}, "", {"t.dat"}, "t.txt as 2"},
      {"mpdsumw", "mpdsumw", "Windows version", 0, "SUM", {}, "/d/sum.dat\n", {}, "/d/sum.dat as 7"},
      {"w_addet", "/x/w_addet", "Windows version", 0, "ADD", {}, "/d/w.dat\n 4\n", {}, "/d/w.dat as 4"},
  };
  const std::string tav = dir.path("tav");
  std::filesystem::create_directories(tav);
  ::setenv("TAVIMORE", tav.c_str(), 1);  // the reset before each load finds it again
  p.tavimore_path_name = tav;
  p.tavimore_getenv = true;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    fio::ProcessRecorder recorder;
    user(k.program, k.kind, k.args, k.name);
    std::string script;
    for (const std::string& f : k.chosen) {
      write(f, "");
      script += choose(folder + f);
    }
    if (!k.sum_dat.empty()) std::ofstream(tav + "/sum_dat.tmp") << k.sum_dat;
    // The recorder writes no result: the loader's box names the file it was given.
    it::play_script(script + "answer 1\n");
    tvm::run_progr(1);
    ASSERT_EQ(recorder.calls().size(), 1u);
    const auto& c = recorder.calls()[0];
    EXPECT_TRUE(c.options.wait);
    const Lines argv = c.argv;
    Lines tail;
    for (std::size_t i = 0; i < argv.size(); ++i)
      if (argv[i] == k.program) tail.assign(argv.begin() + static_cast<std::ptrdiff_t>(i) + 1, argv.end());
    EXPECT_EQ(tail, k.argv_tail);
    const std::size_t as = k.loaded.find(" as ");
    const std::string result = (k.loaded[0] == '/' ? "" : folder) + k.loaded.substr(0, as);
    EXPECT_EQ(boxes().back(),
              "Tavimore message: | ! ERROR OPENING THE " + result + " FILE ! (No such file or directory) | style 0");
    EXPECT_EQ(std::to_string(p.Num_file_format), k.loaded.substr(as + 4));
  }
}

TEST_F(Runner, RefinementBuildExpoAndMcMaille) {
  fio::ProcessRecorder recorder;
  // A console build of the refinement program: job.PRF of its first argument is shown.
  write("job.pcr", "");
  write_profile("job.PRF");
  user("/k/kv_console", "DOS version (1)", 1, "KVC");
  p.korvalin_progr(1) = true;
  it::play_script(choose(folder + "job.pcr"));
  tvm::run_progr(1);
  ASSERT_EQ(recorder.calls().size(), 1u);
  EXPECT_TRUE(recorder.calls()[0].options.wait);
  expect_profile_shown(folder + "job.PRF");
  p.korvalin_progr(1) = false;

  // EXPO without a drive letter: its settings rewritten, nothing started.
  std::filesystem::create_directories(dir.path("expo"));
  write("expo/sirware.cfg", "first\nold\nold.in\nold.out\nlast\n");
  user(folder + "expo/expo.exe", "Windows version", 0, "EXPO");
  tvm::run_progr(1);
  EXPECT_EQ(recorder.calls().size(), 1u);
  EXPECT_EQ(slurp(dir.path("expo/sirware.cfg")), "first\n" + folder + "\nexpo.in\nexpo.out\nlast\n");
  // One that cannot be rewritten (a symbolic link to another file): its box with the file and
  // the reason, and nothing started.
  std::filesystem::rename(dir.path("expo/sirware.cfg"), dir.path("expo/kept.cfg"));
  std::filesystem::create_symlink("kept.cfg", dir.path("expo/sirware.cfg"));
  user(folder + "expo/expo.exe", "Windows version", 0, "EXPO");
  it::play_script("answer 1\n");
  tvm::run_progr(1);
  EXPECT_EQ(recorder.calls().size(), 1u);
  ASSERT_FALSE(boxes().empty());
  EXPECT_NE(boxes().back().find("! Problem !\rThe file " + dir.path("expo/sirware.cfg") + " could not be saved: "),
            std::string::npos)
      << boxes().back();

  // McMaille with a reflection file missing: its message, nothing started.
  for (const char* f : {"cub.hkl", "hex.hkl", "mon.hkl"}) write(f, "");
  write("m.dat", "");
  user("/m/mcmaille", "DOS version (1)", 1, "MCMAILLE");
  it::play_script(choose(folder + "m.dat") + "answer 1\n");
  tvm::run_progr(1);
  EXPECT_EQ(recorder.calls().size(), 1u);
  EXPECT_EQ(boxes().back(), "Tavimore message: launching McMaille | ! ort.hkl file is missing in the current "
                            "directory! | style 0");
}

TEST_F(Runner, ChosenFilesAndIndexingProgramsStartWithTheirFile) {
  fio::ProcessRecorder recorder;
  write("run.cmd", "");
  it::play_script(choose(folder + "run.cmd"));
  tvm::rw_control(1003, 0, 0, 0);
  ASSERT_EQ(recorder.calls().size(), 1u);
  EXPECT_EQ(recorder.calls()[0].argv, (Lines{"tavimore", folder + "run.cmd"}));
  EXPECT_FALSE(recorder.calls()[0].options.wait);

  p.dicvol = "/i/dicvol06";
  p.ito = "/i/ito";
  write("a.dic", "");
  write("b.ito", "ITO input\n");
  it::play_script(choose(folder + "a.dic") + choose(folder + "b.ito"));
  tvm::rw_control(923, 0, 0, 0);
  tvm::rw_control(925, 0, 0, 0);
  ASSERT_EQ(recorder.calls().size(), 3u);
  EXPECT_EQ(recorder.calls()[1].argv, (Lines{"/i/dicvol06", folder + "a.dic"}));
  EXPECT_EQ(recorder.calls()[2].argv, Lines{"/i/ito"});
  EXPECT_EQ(slurp(dir.path("ito_inp.dat")), "ITO input\n");
  // A console indexing program: the file arguments it asks are handed back to the caller,
  // and it runs behind the terminal prefix in their folder.
  p.num_treor = 6;
  p.version(6) = "DOS version (1)";
  p.nb_dos_arg(6) = 1;
  std::filesystem::create_directories(dir.path("t"));
  write("t/in put.inp", "");
  it::play_script(choose(folder + "t/in put.inp"));
  std::array<std::string, 3> args{"stale", "stale", "stale"};
  tvm::execute(6, "/i/treor", "/i/treor", std::string("/i/x.inp"), &args);
  EXPECT_EQ(args, (std::array<std::string, 3>{"in put.inp", "", ""}));
  ASSERT_EQ(recorder.calls().size(), 4u);
  Lines expected = kit::os::terminal_prefix();
  for (const char* a : {"/i/treor", "/i/x.inp", "in put.inp"}) expected.push_back(a);
  EXPECT_EQ(recorder.calls()[3].argv, expected);
  EXPECT_EQ(recorder.calls()[3].options.working_directory, folder + "t/");
  EXPECT_FALSE(recorder.calls()[3].options.wait);
  const std::string log = slurp(dir.path("tavimore.log"));
  for (const char* l : {"> Run Tavimore command file", "> Selected and run Tavimore command file .CMD:",
                        "> Run DICVOL program", "> Run ITO program"})
    EXPECT_NE(log.find(l), std::string::npos) << l;
}

// ---- the status file and its boxes ------------------------------------------------------

class StatusFile : public Launching {
 protected:
  void SetUp() override {
    Launching::SetUp();
    tvm::launch_state() = {};
    tvm::launch_state().poll_ms = 10;
    tvm::launch_state().wait_limit_seconds = 5;
  }
  int32_t status() {
    int32_t st = 99;
    tvm::lecture_korvalin_tmp(st);
    return st;
  }
};

TEST_F(StatusFile, LinesReadAsTheirStatus) {
  ::setenv("KORVALIN", home().c_str(), 1);
  EXPECT_EQ(status(), 0);  // no file
  const std::pair<const char*, int32_t> lines[] = {
      {"WAITING COMMAND", 0},
      {"   WAITING COMMAND   ", 0},
      {"NORMAL END OF KORVALIN", 1},
      {"  NORMAL END OF KORVALIN  \r", 1},
      {"normal end of korvalin", -1},
      {"KORVALIN INTERRUPTED", -1},
      {"KORVALIN STOP REQUIRED", -1},
      {"Error on Intensity, check your instr parameter", -1},
      {"", 0},
  };
  for (const auto& [line, expected] : lines) {
    std::ofstream(home() + "/korvalin.tmp") << line << (line[0] ? "\n" : "");
    EXPECT_EQ(status(), expected) << '"' << line << '"';
  }
}

TEST_F(StatusFile, WithoutKorvalinTheFileIsInTheCurrentDirectory) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.dir());
  p.korvalin_getenv = false;
  p.korvalin_path_name = "";
  // Yes pressed while the question waits: the stop request written, the box closed.
  it::play_script("click 1\n");
  tvm::stop_refinement_dialog_box();
  const std::string written = slurp(dir.path("korvalin.tmp"));
  const int32_t st = status();
  std::filesystem::current_path(previous);
  EXPECT_EQ(written, "KORVALIN STOP REQUIRED\n");
  EXPECT_EQ(st, -1);
  EXPECT_FALSE(it::window_exists(tvm::launch_state().stop_question_box));
  // A stop request that cannot be written (the status file's name a folder): said, with the
  // file and the reason.
  std::filesystem::remove(dir.path("korvalin.tmp"));
  std::filesystem::create_directory(dir.path("korvalin.tmp"));
  std::filesystem::current_path(dir.dir());
  it::play_script("click 1\nanswer 1\n");
  tvm::stop_refinement_dialog_box();
  std::filesystem::current_path(previous);
  ASSERT_FALSE(boxes().empty());
  EXPECT_EQ(boxes().back(), "Tavimore message: | ! The file korvalin.tmp cannot be written ! (Is a directory) | style 0");
}

TEST_F(StatusFile, WaitEndsOnTheRunsEndOrItsLimit) {
  ::setenv("KORVALIN", home().c_str(), 1);
  p.korvalin_path_name = home();
  tvm::stop_dialog_box();
  EXPECT_EQ(slurp(home() + "/korvalin.tmp"), "WAITING COMMAND\n");
  EXPECT_TRUE(it::window_exists(tvm::launch_state().stop_box));
  // Still waiting: the limit ends the wait, and every box is closed.
  tvm::launch_state().wait_limit_seconds = 0.05;
  it::play_script("wait 1000\n");
  tvm::waiting_box();
  EXPECT_FALSE(it::window_exists(tvm::launch_state().stop_box));
  EXPECT_FALSE(it::window_exists(tvm::launch_state().wait_box));
  // The run's end ends it at once.
  std::ofstream(home() + "/korvalin.tmp") << "NORMAL END OF KORVALIN\n";
  tvm::launch_state().wait_limit_seconds = 0;
  tvm::waiting_box();
  EXPECT_EQ(status(), 1);
}

// ---- the dispatcher's cases -------------------------------------------------------------

// What a case did that the user sees: the file choosers it showed, the dialogs and windows it
// opened, the boxes, and the programs it started, one line each since `box_mark`, and so on.
struct Seen {
  std::size_t files, dialogs, boxes, runs;
};
Seen seen_now(const fio::ProcessRecorder& recorder) {
  return {it::log().of("file").size(), it::log().of("dialog").size(), it::log().of("box").size(), recorder.calls().size()};
}
Lines seen_since(const Seen& s, const fio::ProcessRecorder& recorder) {
  Lines out;
  const auto tail = [&](const char* kind, std::size_t from) {
    const Lines l = it::log().of(kind);
    for (std::size_t i = from; i < l.size(); ++i) out.push_back(std::string(kind) + ": " + l[i]);
  };
  tail("file", s.files);
  tail("dialog", s.dialogs);
  tail("box", s.boxes);
  for (std::size_t i = s.runs; i < recorder.calls().size(); ++i) {
    std::string line = "run:";
    for (const std::string& a : recorder.calls()[i].argv) line += " " + a;
    out.push_back(line);
  }
  return out;
}

TEST_F(Launching, CasesLogTheirLineAndDoTheirWork) {
  fio::ProcessRecorder recorder;
  p.log_file = true;
  p.log_file_name = dir.path("tavimore.log");
  p.user_file_extension(2) = "";
  p.user_file_name(2) = "";
  p.user_file_extension(3) = "*.abc";
  p.user_file_name(3) = "my files";
  p.scroll_name.cif = "old.cif";
  p.file_type.KVSEQ_SEQ = true;
  p.tavimore_file_setup = dir.file("tavimore.set", "[LOG FILE]\nN\n");
  p.my_editor = "/usr/bin/my ed";
  struct Case {
    int32_t command;
    const char* log;
    Lines calls;
    std::string script;
    Lines seen;
  };
  const Case cases[] = {
      {904, "> Select and edit a PCR file", {}, "answer 0\n",
       {"file: Select Korvalin input file to edit | PCR files|*.PCR;*.new| | 4096 | dir " + folder}},
      {909, "> Select and edit a SAT file", {}, "answer 0\n",
       {"file: Select Lomerine input file to edit | Lomerine input files|*.SAT; *.PIC| | 4096 | dir " + folder}},
      {911, "> Select and edit a  ", {}, "", {}},  // a user file kind without extension: nothing
      {912, "> Select and edit a *.abc my files", {}, "answer 0\n",
       {"file: Select a file to edit | my files|*.abc| | 0 | dir " + folder}},
      // The editor on the settings file, then the restart notice and the quit question (No).
      {914, "> Edit the Tavimore.set file", {}, "answer 1\nanswer 7\n",
       {"box: Tavimore message: |  Restart Tavimore to take into account changes in the " + dir.path("tavimore.set") +
            " file | style 0",
        "box: Tavimore message:  | Do you really want to quit Tavimore? | style 36",
        "run: /usr/bin/my ed " + dir.path("tavimore.set")}},
      {915, "> Edit the WDICVOL04.ini file", {}, "", {}},
      {943, "> Define applications for Tavimore.", {}, "close\n",
       {"dialog: open Define system applications:", "dialog: close Define system applications: | 2"}},
      {948, "> Run CIF viewer.", {}, "answer 1\n",
       {"box: Tavimore message:  |  Please define a CIF viewer in the Tavimore.set file! | style 0"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.command);
    tvm_test::clear_recorded_calls();
    std::filesystem::remove(dir.path("tavimore.log"));
    const Seen before = seen_now(recorder);
    it::play_script(k.script);
    EXPECT_EQ(tvm::rw_control(k.command, 0, 0, 0), 1);
    EXPECT_TRUE(it::script_finished());
    EXPECT_EQ(tvm_test::recorded_calls(), k.calls);
    EXPECT_EQ(seen_since(before, recorder), k.seen);
    EXPECT_EQ(slurp(dir.path("tavimore.log")), std::string(" \n ") + fio::trim(k.log) + "\n");
  }
  EXPECT_TRUE(p.scroll_name.cif.trim().empty());
  // The programs started on their own, never waited for.
  const std::size_t started = recorder.calls().size();
  p.tervosin = "/s/ter vosin";
  for (int32_t c : {928, 949, 2021, 2022}) tvm::rw_control(c, 0, 0, 0);
  ASSERT_EQ(recorder.calls().size(), started + 4);
  EXPECT_EQ(recorder.calls()[started].argv, Lines{"/s/ter vosin"});
  EXPECT_EQ(recorder.calls()[started + 1].argv, Lines{"calc.exe"});
  EXPECT_EQ(recorder.calls()[started + 3].argv, Lines{"zentova.exe"});
  for (const auto& c : recorder.calls()) EXPECT_FALSE(c.options.wait);
}

// The sequential refinement and its result files: each case asks for its file (cancelled).
TEST_F(Launching, SequentialCasesAskForTheirFile) {
  p.log_file = true;
  p.log_file_name = dir.path("tavimore.log");
  p.file_type.KVSEQ_SEQ = true;
  struct Case {
    int32_t command;
    const char* log;
    const char* chooser;
    bool resets;  // the store reset before the chooser
  };
  const Case cases[] = {
      {918, "> Run Korvalin (console version) in sequential mode",
       "Select Korvalin input file | PCR files|*.PCR;*.pcr|", true},
      {919, "> Display refined parameters after Korvalin sequential mode",
       "Select sequential seq file | SEQ files (Sequential Korvalin output)|*.SEQ;*.seq|", false},
      {922, "> Display microstructural parameters from sequential refinement with Korvalin",
       "Select sequential mic file | Sequential Korvalin .mic files|*_seq.mic|", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.command);
    tvm_test::clear_recorded_calls();
    std::filesystem::remove(dir.path("tavimore.log"));
    it::play_script("answer 0\n");
    p.file_type.KVSEQ_SEQ = true;  // sequential results on screen
    p.log_file = true;
    keep_settings();
    p.unit_cell.volume = 1;  // the reset sets it back to 1000
    EXPECT_EQ(tvm::rw_control(k.command, 0, 0, 0), 1);
    EXPECT_TRUE(it::script_finished());
    const Lines files = it::log().of("file");
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(files.back().rfind(k.chooser, 0), 0u) << files.back();
    EXPECT_TRUE(tvm_test::recorded_calls().empty());
    EXPECT_EQ(p.unit_cell.volume == 1000.0f, k.resets);
    // The log line before the file is asked (the window keeps it; a reset starts a new file).
    EXPECT_NE(it::text_window_contents(p.log_file_window).find(fio::trim(k.log)), std::string::npos);
    if (!k.resets) {
      EXPECT_EQ(slurp(dir.path("tavimore.log")).rfind(std::string(" \n ") + fio::trim(k.log) + "\n", 0), 0u);
    }
  }
}

TEST_F(Launching, HelpCasesOpenTheirDocument) {
  fio::ProcessRecorder recorder;
  p.log_file = true;
  p.log_file_name = dir.path("tavimore.log");
  p.web_site_address(2) = "https://example.org/x y ";
  p.system_browser = dir.file("browser", "");
  struct Case {
    int32_t command;
    std::string script;
    Lines seen;
  };
  const Case cases[] = {
      {1101, "answer 1\n", {"box: Tavimore message: | tavimore.ins does not exist | style 0"}},
      {1112, "answer 1\n", {"box: Tavimore message:  | " + home() + "/tutorials/Manual_Korvalin_Studio.pdf doesn't exist ! | style 0"}},
      {1121, "", {"run: " + dir.path("browser") + " https://korvalin.example.org/news/"}},
      {1132, "", {"run: " + dir.path("browser") + " https://www.iucr.org/iucr/commissions/powder-diffraction"}},
      {1134, "", {"run: " + dir.path("browser") + " https://example.org/x y"}},  // one argument
      {1138, "answer 1\n", {"box: About Tavimore: "}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.command);
    const Seen before = seen_now(recorder);
    it::play_script(k.script);
    EXPECT_EQ(tvm::rw_control(k.command, 0, 0, 0), 1);
    EXPECT_TRUE(it::script_finished());
    Lines seen = seen_since(before, recorder);
    if (k.command == 1138 && seen.size() == 1) seen[0] = seen[0].substr(0, 21);  // the box's long text
    EXPECT_EQ(seen, k.seen);
  }
  // The web pages write no log line; the guides do.
  const std::string log = slurp(dir.path("tavimore.log"));
  EXPECT_EQ(log.substr(0, log.find("Tavimore   [")),
            " \n > Edit Tavimore user's guide (Tavimore.ins file)\n"
            " \n > Edit Korvalin Studio user's guide (Manual_Korvalin_Studio.pdf file)\n"
            " \n > Display Korvalin news (KVH web site)\n \n" + std::string(31, ' '));
  // The help-window switch and its check mark.
  tvm::rw_control(1124, 0, 0, 0);
  EXPECT_TRUE(p.help_files);
  EXPECT_EQ(tvm::menu_item(1124).options, it::menu_flag::checked);
  tvm::rw_control(1124, 0, 0, 0);
  EXPECT_FALSE(p.help_files);
  EXPECT_EQ(tvm::menu_item(1124).options, it::menu_flag::enabled);
}
