// Start-up of the plot program in a scratch HOME and suite folder, with KORVALIN set and
// unset, for each operating-system word: the tables of init_configure, the search of the
// suite and settings directories, the tkv.set and tavimore.dir rules for the last working
// directory, how korvalin.dir gives the last job, and the boxes of files that cannot be
// opened.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/front_res/window_messages.h"
#include "kit/qt/backend.h"
#include "murvlib/tests/scratch_support.h"
#include "plot/initialize/pelv_initialize.h"
#include "plot/state/pelv_initialize_state.h"
#include "runtime/errors.h"

// Runs the start-up routines of the plot program against a throw-away folder tree and compares the
// shared `startup` state, the logged boxes and the working directory with expected values. The
// fixture points HOME into that tree, and its start() sets the operating-system word, KORVALIN and
// the box script before it calls init_configure and then Init_Environment. Environment, program
// state and working directory belong to the whole process, so cases that run in a loop reset the
// state before each pass. The list returned here keeps LeakSanitizer quiet about leaks inside the
// named system libraries.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace fs = std::filesystem;
namespace res = kit::res;
using pelv::startup;

// The parent folder must exist, as an ofstream makes none. The temporary stream closes at the end
// of the statement, so the text is on disk before start-up looks for it; an existing file is
// replaced.
void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

class TavimoreStartup : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<murv_test::ScratchDir>("tavimore_start", true);
    // Symbolic links are resolved here because later checks compare these paths, as text, with
    // fs::current_path().
    root_ = fs::canonical(scratch_->dir());
    home_ = root_ / "home";
    suite_ = root_ / "suite";
    fs::create_directories(home_);
    fs::create_directories(suite_);
    // Copied into a string at once: the setenv that follows may invalidate the pointer from
    // getenv.
    if (const char* h = std::getenv("HOME")) old_home_ = h;
    setenv("HOME", home_.c_str(), 1);
    unsetenv("KORVALIN");
    fio::reset_states(fio::State_Scope::Program);
    res::start(pelv::tavimore_resources());
    res::bind_window_messages();
    res::play_script("");  // a box nobody expected fails the test at once
  }
  void TearDown() override {
    res::finish();
    // The override is a string held outside the fixture, so a word left in it would carry over to
    // the next test.
    pelv::os_word_override().clear();
    fio::reset_states(fio::State_Scope::Program);
    if (old_home_.empty()) unsetenv("HOME");
    else setenv("HOME", old_home_.c_str(), 1);
    // The folder goes last, once HOME no longer points into it.
    scratch_.reset();
  }

  // init_configure and Init_Environment as the program calls them, with the boxes answered.
  // Without `korvalin` the variable is `other` (nullptr: unset).
  void start(const std::string& os, bool korvalin, int boxes = 0, const char* other = nullptr) {
    pelv::os_word_override() = os;
    // With the separator at its end where this system's separator is the platform's.
    if (korvalin) setenv("KORVALIN", (suite_.string() + (os == "WIND" ? "" : "/")).c_str(), 1);
    else if (other) setenv("KORVALIN", other, 1);
    else unsetenv("KORVALIN");
    // One "answer 1" line per expected box; with boxes = 0 the script stays empty and a first box
    // already fails.
    std::string script;
    for (int i = 0; i < boxes; ++i) script += "answer 1\n";
    res::play_script(script);
    // Callers compare boxes() with the exact list for one run, so entries of an earlier start in
    // the same test must not remain.
    kit::qt::Backend::instance().log().clear();
    pelv::init_configure();
    pelv::Init_Environment();
    // Catches a box that never appeared; a surplus one is caught by the script itself.
    EXPECT_TRUE(res::script_finished()) << "fewer boxes than expected";
  }
  static std::vector<std::string> boxes() { return res::log().of("box"); }
  fs::path kvh() const { return home_ / ".kvh"; }
  // Makes the folder as well as naming it, since a last directory has to exist before the program
  // can move into it.
  fs::path dir(const std::string& name) const {
    fs::create_directories(root_ / name);
    return root_ / name;
  }

  std::unique_ptr<murv_test::ScratchDir> scratch_;
  fs::path root_, home_, suite_;
  std::string old_home_;
};

TEST_F(TavimoreStartup, ConfigurationTablesOfEachSystem) {
  struct Case {
    const char* os;
    const char* sep;
    std::vector<std::string> tools;     // explorer, browser, PDF, command, editor, compress, prefix
    std::vector<std::string> programs;  // the ten suite and outside programs
  };
  const std::vector<Case> cases = {
      {"WIND",
       "\\",
       {"explorer.exe", "C:\\Program Files\\Internet Explorer\\iexplore.exe", "", "cmd.exe", "notepad.exe", "7zFM",
        "cmd /t:0e /c"},
       {"wkv2k.exe", "kedlo.exe", "kv_studio.exe", "tervosin.exe", "gvandrosk.exe", "nelvin.exe", "wdicvol06.exe",
        "hoskarin.exe", "wtreor90.exe", "wito15.exe"}},
      {"LINU",
       "/",
       {"konqueror", "firefox", "acroread", "xterm", "gedit", "gzip -d", "xterm -e"},
       {"wkv2k", "kedlo", "kv_studio", "tervosin", "gvandrosk", "nelvin", "dicvol06", "hoskarin", "treor90", "ito15"}},
      {"MACO",
       "/",
       {"open .", "open -a firefox", "open -a acroread", "xterm", "bbedit", "", "xterm"},
       {"wkv2k", "kedlo", "kv_studio", "tervosin", "gvandrosk", "nelvin", "dicvol06", "hoskarin", "treor90", "ito15"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.os);
    // Without the reset, values filled for the previous system could hide a field that this one
    // fails to set.
    fio::reset_states(fio::State_Scope::Program);
    pelv::os_word_override() = c.os;
    pelv::init_configure();
    const pelv::Startup_Configuration& s = startup;
    EXPECT_EQ(s.OS_Word, c.os);
    EXPECT_EQ(s.Path_Sep, c.sep);
    // Carriage return and line feed are expected for all three systems, not just WIND.
    EXPECT_EQ(s.Line_End.view(), "\r\n");
    const std::vector<std::string> tools = {s.Explorer_Prog.trim(), s.Browser_Prog.trim(), s.PDF_Viewer_Prog.trim(),
                                            s.Command_Prog.trim(),  s.Editor_Prog.trim(),  s.Compress_Prog.trim(),
                                            s.Console_Prefix.trim()};
    EXPECT_EQ(tools, c.tools);
    EXPECT_TRUE(s.CIF_Viewer_Prog.blank() && s.PS_Viewer_Prog.blank());
    const std::vector<std::string> programs = {
        s.Prog_Refinement.trim(), s.Prog_PCR_Editor.trim(),  s.Prog_Studio.trim(), s.Prog_Bond_Valence.trim(),
        s.Prog_Irreps.trim(),     s.Prog_Fourier.trim(),     s.Prog_Dicvol.trim(), s.Prog_Propagation.trim(),
        s.Prog_Treor.trim(),      s.Prog_Ito.trim()};
    EXPECT_EQ(programs, c.programs);
    EXPECT_EQ(s.Pref_File_Name, "tvplot050.set");
    EXPECT_EQ(s.Recent_File_Name, "tavimore.mlf");
    // The list counts from 1, and "-" marks an entry with no file.
    for (int i = 1; i <= pelv::Max_Recent_Files; ++i) EXPECT_EQ(s.Recent_Files(i), "-");
    EXPECT_EQ(s.Program_Name, "Tavimore-2006");
    EXPECT_EQ(s.Program_Version, "Version: 0.50");
    EXPECT_EQ(s.Main_Width, 800);
    EXPECT_EQ(s.Main_Height, 500);
    // One byte per component: 130 + 51200 + 8519680 = 8570010. The text colour below has only its
    // top byte filled, 16711680.
    EXPECT_EQ(s.Main_Back_Colour, 130 + 256 * 200 + 65536 * 130);
    EXPECT_EQ(s.Main_Text_Colour, 65536 * 255);
    EXPECT_TRUE(s.Confirm_Exit);
    EXPECT_EQ(s.Startup_Dir.trim(), root_.string());
    // Init_Environment has not run in this test, so the fields it finds from folders and files
    // must still be blank.
    EXPECT_TRUE(s.Suite_Dir.blank() && s.Last_Dir.blank() && s.Last_Job.blank());
  }
}

// The stop arrives as an exception, which lets the test go on to check the box. init_configure is
// called directly because start() would pass the exception on before its own checks. The blank at
// the end of the box text is part of the expected message.
TEST_F(TavimoreStartup, UnknownSystemEndsTheProgramAfterItsBox) {
  pelv::os_word_override() = "SOLA";
  res::play_script("answer 1\n");
  EXPECT_THROW(pelv::init_configure(), fio::ProgramStop);
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message | Fault: Unknown Operating System "}));
}

TEST_F(TavimoreStartup, SuiteAndSettingsDirectories) {
  // A tkv.set that must not be read when no suite directory is found.
  fs::create_directories(kvh());
  // The folder named here exists, so reading the file by mistake would move the process and fail
  // the current_path check.
  write(kvh() / "tkv.set", "  LastDirectory = " + dir("last").string() + "\n");
  write(home_ / ".korvalin_dir", "/runs/\njob\n");
  // KORVALIN unset, blank, or naming no folder: the warning and a blank suite folder (the
  // program's own folder is not taken for it).
  const std::string missing = (root_ / "missing").string();
  for (const char* os : {"WIND", "LINU", "MACO"}) {
    const bool windows = std::string(os) == "WIND";
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // compile. Inside start() the null pointer leaves KORVALIN unset, while the other two values
    // are set as they stand.
    for (const char* korvalin : {static_cast<const char*>(nullptr), "  ", missing.c_str()}) {
      SCOPED_TRACE(std::string(os) + ", KORVALIN " + (korvalin ? "\"" + std::string(korvalin) + "\"" : "unset"));
      fio::reset_states(fio::State_Scope::Program);
      // The successful start at the end of the LINU pass reads tkv.set and moves the process into
      // "last", so MACO would begin in the wrong folder without this.
      fs::current_path(root_);
      start(os, false, 1, korvalin);
      EXPECT_EQ(boxes(), (std::vector<std::string>{"Warning | Korvalin path not found..."}));
      EXPECT_TRUE(startup.Suite_Dir.blank());
      EXPECT_TRUE(startup.Last_Dir.blank());
      EXPECT_TRUE(startup.Last_Job.blank());
      EXPECT_EQ(fs::current_path(), root_) << "no settings file is read";
      // WIND keeps its settings in the suite folder and has none when that is missing; the other
      // two use HOME/.kvh either way.
      EXPECT_EQ(startup.Settings_Dir.trim(), windows ? "" : kvh().string());
    }

    fio::reset_states(fio::State_Scope::Program);
    start(os, true);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(startup.Suite_Dir.trim(), suite_.string()) << "one trailing separator removed";
    EXPECT_EQ(startup.Settings_Dir.trim(), windows ? suite_.string() : kvh().string());
  }
  // The per-user directory is made on the first run.
  fs::remove_all(kvh());
  fio::reset_states(fio::State_Scope::Program);
  start("LINU", true);
  EXPECT_TRUE(fs::is_directory(kvh()));
  // A suite directory stored before is kept when it exists, whatever KORVALIN says.
  fio::reset_states(fio::State_Scope::Program);
  pelv::os_word_override() = "LINU";
  pelv::init_configure();
  // Set between the two calls, because init_configure is expected to leave the field blank and
  // Init_Environment to look at it.
  startup.Suite_Dir = dir("stored").string();
  // KORVALIN names a different folder that also exists, so a wrong choice between the two would
  // show.
  setenv("KORVALIN", suite_.c_str(), 1);
  pelv::Init_Environment();
  EXPECT_EQ(startup.Suite_Dir.trim(), (root_ / "stored").string());
}

TEST_F(TavimoreStartup, LastWorkingDirectoryFromTheToolbarOrOwnFile) {
  const std::string a = dir("dir a").string(), b = dir("b").string(), own = dir("own").string();
  struct Case {
    const char* what;
    const char* tkv;       // nullptr: no tkv.set
    const char* own_file;  // nullptr: no tavimore.dir
    std::string last_dir;
    std::string cwd;       // "" for unchanged
  };
  // These strings must outlive the table below, which keeps only their c_str() pointers.
  const std::string tkv_a = "! Last Working Directory\n  LastDirectory = " + a + "\n  LastDirectory = " + b + "\n";
  // The commented key names b and must be skipped. The real key shares just its first five letters
  // with LastDirectory, in lower case; the blanks around the value go, but the one inside "dir a"
  // stays.
  const std::string tkv_lower = "! LastDirectory = " + b + "\n\n   lastdir_of_toolbar =    " + a + "   \n";
  // The second line holds a usable folder, so a search that went on past the blank value would
  // return b instead of nothing.
  const std::string tkv_blank = "  LASTDIRECTORY =   \n  LastDirectory = " + b + "\n";
  const std::string tkv_none = "! only a comment\n  Editor = gedit\n";
  const std::string own_line = own + "\n";
  const std::vector<Case> cases = {
      {"the first LASTD line", tkv_a.c_str(), own_line.c_str(), a, a},
      {"a comment line, then a lower-case key", tkv_lower.c_str(), nullptr, a, a},
      {"a blank value stops the search", tkv_blank.c_str(), nullptr, "", ""},
      {"tkv.set without the key: tavimore.dir is not read", tkv_none.c_str(), own_line.c_str(), "", ""},
      {"tavimore.dir when there is no tkv.set", nullptr, own_line.c_str(), own, own},
      {"an empty tavimore.dir", nullptr, "", "", ""},
  };
  for (const char* os : {"LINU", "MACO"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(os) + ": " + c.what);
      // Whether tkv.set exists decides if tavimore.dir is read, so no file of the previous case
      // may remain.
      fs::remove_all(kvh());
      fs::create_directories(kvh());
      if (c.tkv) write(kvh() / "tkv.set", c.tkv);
      if (c.own_file) write(kvh() / "tavimore.dir", c.own_file);
      // An earlier case may have left the process in a or own, and the cases with no last
      // directory expect to stay in root_.
      fs::current_path(root_);
      fio::reset_states(fio::State_Scope::Program);
      start(os, true);
      EXPECT_TRUE(boxes().empty());
      EXPECT_EQ(startup.Last_Dir.trim(), c.last_dir);
      EXPECT_EQ(fs::current_path().string(), c.cwd.empty() ? root_.string() : c.cwd);
    }
  }
}

TEST_F(TavimoreStartup, LastJobFromTheRefinementDirectoryFile) {
  struct Case {
    const char* what;
    const char* text;
    const char* last_job;
  };
  const Case cases[] = {
      {"directory and job code joined", "/runs/pbso4/\npbso4\n", "/runs/pbso4/pbso4"},
      {"no separator is inserted", "/runs/pbso4\npbso4  \n", "/runs/pbso4pbso4"},
      {"a second line with a separator is a whole path", "/runs/a/\n/other/b/job\n", "/other/b/job"},
      {"a one-line file", "/runs/a/\n", ""},
      {"a blank second line", "/runs/a/\n   \n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(kvh());
    write(home_ / ".korvalin_dir", c.text);
    fio::reset_states(fio::State_Scope::Program);
    start("LINU", true);
    EXPECT_EQ(startup.Last_Job.trim(), c.last_job);
  }
  // The file is read where the refinement program writes it, HOME/.korvalin_dir on Linux, and
  // its folder line is taken whole however long; a korvalin.dir in HOME/.kvh is not that file.
  const std::string deep = "/runs/" + std::string(300, 'd') + "/";
  // The folder line has 6 + 300 + 1 = 307 characters, and the joined path 310; a shorter
  // fixed-length buffer would cut it.
  write(home_ / ".korvalin_dir", deep + "\njob\n");
  write(kvh() / "korvalin.dir", "/elsewhere/\nother\n");
  fio::reset_states(fio::State_Scope::Program);
  start("LINU", true);
  EXPECT_EQ(startup.Last_Job.trim(), deep + "job");
}

TEST_F(TavimoreStartup, SettingsFilesThatCannotBeOpened) {
  const std::string last = dir("last").string();
  struct Case {
    const char* broken;  // made unreadable
    const char* box;
    // True only for .korvalin_dir, which is read after the last directory has been found; the
    // other two failures come before that.
    bool last_dir_read;
  };
  const Case cases[] = {
      {"tkv.set", "Error Message | The file: tkv.set, cannot be opened! (is a folder)", false},
      {"tavimore.dir", "Error Message | The file: tavimore.dir, cannot be opened! (is a folder)", false},
      {".korvalin_dir", "Error Message | The file: korvalin.dir, cannot be opened!", true},
  };
  // As root every file reads whatever its rights: a folder in its place cannot be read either.
  for (const bool folder : {true, false}) {
    if (!folder && ::geteuid() == 0) continue;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.broken) + (folder ? " (a folder)" : " (no read permission)"));
      fs::remove_all(kvh());
      fs::remove_all(home_ / ".korvalin_dir");
      fs::create_directories(kvh());
      // Gives the .korvalin_dir case a last directory to find before it fails. No tkv.set is
      // written there, as its presence alone would keep tavimore.dir from being read.
      if (std::string(c.broken) != "tkv.set") write(kvh() / "tavimore.dir", last + "\n");
      write(home_ / ".korvalin_dir", "/runs/a/\njob\n");
      // A leading point marks the file that lies in HOME itself; the other two lie in HOME/.kvh.
      const fs::path broken = (c.broken[0] == '.' ? home_ : kvh()) / c.broken;
      // The readable file just written has to go first, since create_directories cannot make a
      // folder where a regular file stands.
      fs::remove(broken);
      if (folder) {
        fs::create_directories(broken);
      } else {
        write(broken, "x\n");
        fs::permissions(broken, fs::perms::none);
      }
      fs::current_path(root_);
      fio::reset_states(fio::State_Scope::Program);
      start("LINU", true, 1);
      EXPECT_EQ(boxes(), (std::vector<std::string>{c.box}));
      EXPECT_EQ(startup.Last_Dir.trim(), c.last_dir_read ? last : "");
      EXPECT_TRUE(startup.Last_Job.blank()) << "the steps after the failure are skipped";
      fs::permissions(broken, fs::perms::owner_all);
    }
  }
}

TEST_F(TavimoreStartup, DirectoryFileIsWrittenTrimmedAndReadBack) {
  const std::string last = dir("the last one").string();
  pelv::os_word_override() = "LINU";
  fs::create_directories(kvh());
  start("LINU", true);
  // The three blanks at the end must be dropped on writing, while those inside "the last one" must
  // survive.
  startup.Last_Dir = last + "   ";
  pelv::write_directory_file();
  EXPECT_EQ(murv_test::slurp(kvh() / "tavimore.dir"), last + "\n");
  fs::current_path(root_);
  // Clears Last_Dir from memory, so the value checked below can only have come from the file.
  fio::reset_states(fio::State_Scope::Program);
  start("LINU", true);
  EXPECT_EQ(startup.Last_Dir.trim(), last);
  EXPECT_EQ(fs::current_path().string(), last);
}

}  // namespace
