// The bond-valence front end driven headless by scripts: the command line, New and the grids
// that follow the counts, the check, the job file as written and as read (with what it keeps
// of lines it does not edit), quendale of the build tree on the files written, the CIF
// import, the run and the viewer, the help files and the failures.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "front_ends/tervosin.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "murvlib/murv_messages.h"
#include "murvlib/tests/long_job_folder.h"
#include "murvlib/tests/scratch_support.h"
#include "runtime/process.h"

// The platform's font and display libraries keep what they allocate until the process ends.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace fs = std::filesystem;
namespace res = kit::res;
namespace ctl = tervosin::ctl;
using tervosin::front;
using tervosin::job;

std::vector<std::string> file_lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}
std::string data(const std::string& name) { return (fs::path(KV_TEST_DATA) / name).string(); }

class Tervosin : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("KORVALIN");
    murv::messages_state.reset();
    tervosin::Bond_Valence_Defaults();
    scratch_ = std::make_unique<murv_test::ScratchDir>("tervosin", true);
    res::start(tervosin::tervosin_resources());
  }
  void TearDown() override {
    tervosin::loop_probe() = nullptr;
    tervosin::run_probe() = nullptr;
    res::finish();
    unsetenv("KORVALIN");
    scratch_.reset();
  }
  void restart() {
    res::finish();
    res::start(tervosin::tervosin_resources());
  }
  // The program under the script; `look` sees every message handled. `shown` is what the
  // dialog showed after the last message before the end.
  void run(const std::vector<std::string>& args, const std::string& script,
           const std::function<void(const kit::Message&)>& look = {}) {
    tervosin::loop_probe() = [&](const kit::Message& m) {
      shown = take_shown();
      if (look) look(m);
    };
    res::play_script(script);
    EXPECT_EQ(tervosin::Bond_Valence_Gui_Main(args), 0);
    EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
  }
  // Runs, looking at the dialog after the message that `when` picks.
  void run_at(const std::vector<std::string>& args, const std::string& script,
              const std::function<bool(const kit::Message&)>& when, const std::function<void()>& look) {
    int seen = 0;
    run(args, script, [&](const kit::Message& m) {
      if (when(m)) ++seen, look();
    });
    EXPECT_GT(seen, 0);
  }
  std::string copy(const std::string& name) {
    fs::copy_file(data(name), fs::current_path() / name, fs::copy_options::overwrite_existing);
    return (fs::current_path() / name).string();
  }
  static std::vector<std::string> boxes() { return res::log().of("box"); }
  static bool is_menu(const kit::Message& m, int32_t c) { return m.kind == kit::MsgKind::MenuSelect && m.value1 == c; }

  struct Grid {
    int32_t rows = 0;
    bool enabled = false;
    std::vector<std::string> labels, texts;
  };
  struct Shown {
    std::string code, work_dir, title, dmax, tol;
    int32_t atom_count = 0, bv_count = 0;
    bool distances = false, restraints = false, bvs_map = false;
    Grid atoms, params;
  };
  static Grid take_grid(int32_t field) {
    Grid g;
    g.rows = res::grid_row_count(field);
    g.enabled = res::get_state(field) == kit::FieldState::Enabled;
    for (int32_t i = 1; i <= g.rows; ++i) {
      g.labels.push_back(res::get_grid_row_label(field, i));
      g.texts.push_back(res::get_cell_text(field, 1, i));
    }
    return g;
  }
  static Shown take_shown() {
    Shown s;
    s.code = res::get_text(ctl::code);
    s.work_dir = res::get_text(ctl::work_dir);
    s.title = res::get_text(ctl::title);
    s.dmax = res::get_text(ctl::dmax);
    s.tol = res::get_text(ctl::tol);
    s.atom_count = res::get_integer(ctl::atom_count);
    s.bv_count = res::get_integer(ctl::bv_count);
    s.distances = res::get_check(ctl::distances);
    s.restraints = res::get_check(ctl::restraints);
    s.bvs_map = res::get_check(ctl::bvs_map);
    s.atoms = take_grid(ctl::atoms);
    s.params = take_grid(ctl::bv_grid);
    return s;
  }

  Shown shown;
  std::unique_ptr<murv_test::ScratchDir> scratch_;
};

TEST_F(Tervosin, CommandLineNamesTheJob) {
  struct Case {
    std::string arg;  // "@" stands for the scratch folder
    std::string path, code, title;
    std::vector<std::string> boxes;
  };
  scratch_->file("jobs.v2/", "");
  fs::copy_file(data("nacl.cfl"), scratch_->path("jobs.v2/nacl.cfl"));
  const std::string dir = scratch_->dir().string();
  const std::vector<Case> cases = {
      {"@/jobs.v2/nacl.cfl", "@/jobs.v2/nacl", "nacl", "NaCl rock salt", {}},  // a "." in the directory
      {"nacl", "", "", "", {}},
      {"@/jobs.v2/none.cfl", "@/jobs.v2/none", "none", "", {"Error Message | Operation Cancelled: File does not exist"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    auto at = [&](std::string s) {
      if (!s.empty() && s[0] == '@') s = dir + s.substr(1);
      return s;
    };
    restart();
    std::string script;
    for (std::size_t i = 0; i < c.boxes.size(); ++i) script += "answer 1\n";
    run({at(c.arg)}, script + "menu 40004\n");
    EXPECT_EQ(front().job_path, at(c.path));
    EXPECT_EQ(front().job_code, c.code);
    EXPECT_EQ(job().title, c.title);
    EXPECT_EQ(boxes(), c.boxes);
    if (c.code.empty()) {
      EXPECT_EQ(shown.dmax, "");  // the resource's empty dialog
    }
  }
}

TEST_F(Tervosin, NewShowsTheNewValuesAndTheGridsFollowTheCounts) {
  copy("quartz.cfl");
  run_at({"quartz.cfl"}, "menu 40005\ntoolbar 40012\nanswer 1\nmenu 40004\n", [](const kit::Message& m) { return is_menu(m, 40005); },
         [] {
           for (int32_t f : {ctl::title, ctl::space_group, ctl::cell, ctl::map, ctl::code})
             EXPECT_EQ(res::get_text(f), "") << f;
           EXPECT_EQ(res::get_integer(ctl::atom_count), 0);
           EXPECT_EQ(res::get_integer(ctl::bv_count), 0);
           EXPECT_EQ(res::get_state(ctl::atoms), kit::FieldState::Disabled);
           EXPECT_EQ(res::get_state(ctl::bv_grid), kit::FieldState::Disabled);
           EXPECT_EQ(res::get_cell_text(ctl::atoms, 1, 1), "Si1 Si+4 0.4697 0.0000 0.0000 0.50 0.5");  // greyed, kept
           for (int32_t f : {ctl::distances, ctl::restraints, ctl::bvs_map}) EXPECT_FALSE(res::get_check(f)) << f;
           EXPECT_EQ(res::get_text(ctl::dmax), "  3.200  0.000");
           EXPECT_EQ(res::get_text(ctl::tol), "   20.00");
         });
  // With New the code is blank: the results viewer finds nothing.
  EXPECT_EQ(boxes(), std::vector<std::string>{"Information Message | The file .bvs does not exist!"});

  struct Step {
    std::string script;
    int32_t grid, rows;
    bool enabled;
    std::string label_last;
    std::vector<std::string> texts;  // the first rows' texts
  };
  const std::vector<Step> steps = {
      {"spin 1020 4\ncell 1013 1,1 \"A1\"\ncell 1013 1,4 \"A4\"\nspin 1020 6\n", ctl::atoms, 6, true, "Atom #6",
       {"A1", "", "", "A4", "", ""}},
      {"spin 1020 0\n", ctl::atoms, 3, false, "Atom #3", {"A1", "", ""}},
      {"spin 1025 3\ncell 1015 1,2 \"O-2\"\nspin 1025 1\n", ctl::bv_grid, 1, true, "BVSpar #1", {""}},
      {"spin 1025 0\n", ctl::bv_grid, 2, false, "BVSpar #2", {"", ""}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.script);
    restart();
    std::string all;
    for (const Step& p : steps) {
      all += p.script;
      if (&p == &s) break;
    }
    run({}, "menu 40005\n" + all + "menu 40004\n");
    const Grid& g = s.grid == ctl::atoms ? shown.atoms : shown.params;
    EXPECT_EQ(g.rows, s.rows);
    EXPECT_EQ(g.enabled, s.enabled);
    ASSERT_EQ(g.labels.size(), std::size_t(s.rows));
    EXPECT_EQ(g.labels.back(), s.label_last);
    EXPECT_EQ(g.labels.front(), s.grid == ctl::atoms ? "Atom #1" : "BVSpar #1");
    for (std::size_t i = 0; i < s.texts.size(); ++i) EXPECT_EQ(g.texts[i], s.texts[i]);
  }
}

TEST_F(Tervosin, CheckReportsEveryFaultAndAFailedCheckDoesNothing) {
  struct Case {
    std::string script;
    std::vector<std::string> boxes;
  };
  const std::string atoms_fault = "Error Message | Maybe some cells on Atoms information are not defined";
  const std::string bv_fault = "Error Message | Maybe some cells on BVS parameters are not defined";
  const std::vector<Case> cases = {
      {"type 1002 \"\"\n", {"Error Message | Codefil is not defined"}},
      {"type 1006 \"\"\ncell 1013 1,2 \"\"\n", {"Error Message | Space Group is not defined", atoms_fault}},
      {"spin 1025 2\ncell 1015 1,1 \"FE+3 O-2 1.759 0.37\"\n", {bv_fault}},
      {"spin 1025 16\ncell 1015 1,1 \"A\"\n", {bv_fault}},  // one more than the grid holds
      {"type 1002 \"\"\ntype 1006 \"\"\nspin 1020 3\nspin 1025 1\n",
       {"Error Message | Codefil is not defined", "Error Message | Space Group is not defined", atoms_fault, bv_fault}},
  };
  for (const Case& c : cases) {
    for (const char* command : {"menu 40002\n", "menu 40008\n", "menu 40009\n"}) {
      SCOPED_TRACE(c.script + command);
      res::finish();
      res::start(tervosin::tervosin_resources());
      fs::remove_all(scratch_->dir() / "nacl.cfl");
      copy("nacl.cfl");
      const auto before = fs::last_write_time(scratch_->dir() / "nacl.cfl");
      fio::ProcessRecorder rec;
      std::string answers;
      for (std::size_t i = 0; i < c.boxes.size(); ++i) answers += "answer 1\n";
      run({"nacl.cfl"}, c.script + command + answers + "menu 40004\n");
      EXPECT_EQ(boxes(), c.boxes);
      EXPECT_TRUE(rec.calls().empty());
      EXPECT_EQ(fs::last_write_time(scratch_->dir() / "nacl.cfl"), before);
      EXPECT_EQ(file_lines(scratch_->dir() / "nacl.cfl"), file_lines(data("nacl.cfl")));
    }
  }
}

TEST_F(Tervosin, WorkingDirectoryFieldIsEnteredAtSave) {
  copy("nacl.cfl");
  scratch_->file("elsewhere/", "");
  const fs::path where = scratch_->dir() / "elsewhere";
  run({"nacl.cfl"}, "type 1022 \"" + where.string() + "\"\nmenu 40008\nmenu 40004\n");
  EXPECT_EQ(fs::current_path(), where);
  EXPECT_TRUE(fs::exists(where / "nacl.cfl"));
  // The browse button puts the chosen directory into the field and enters it at once.
  restart();
  run({}, "click 1023\nanswer 1 \"" + scratch_->dir().string() + "\"\nmenu 40004\n");
  EXPECT_EQ(fs::current_path(), scratch_->dir());
  EXPECT_EQ(shown.work_dir, scratch_->dir().string());
}

TEST_F(Tervosin, JobFileAsWritten) {
  tervosin::Bond_Valence_Gui_Job j;
  j.title = "Quartz at 300 K";
  j.space_group = "P 32 2 1";
  j.cell_text = "4.9134 4.9134 5.4052 90 90 120";
  j.atom_count = 2;
  j.atom_lines = {"Si1 Si+4 0.4697 0 0 0.5 0.5   ", "O1 O-2 0.4135 0.2669 0.1191 0.6 1"};
  j.bv_count = 1;
  j.bv_lines = {"SI+4 O-2 1.624 0.37"};
  j.write_bv_lines = true;
  j.distances = j.restraints = j.bvs_map = true;
  j.map_text = "10 10 10 O-2 3.0";
  j.dmax_text = "  3.200  0.000";
  j.tol_text = "   20.00";
  EXPECT_EQ(tervosin::job_file_lines(j), file_lines(data("written_quartz.cfl")));
  // Without atoms, options or parameter lines only the fixed lines remain.
  tervosin::Bond_Valence_Gui_Job bare;
  bare.bv_count = 2;
  bare.bv_lines = {"A", "B"};  // not written while write_bv_lines is false
  const std::vector<std::string> lines = tervosin::job_file_lines(bare);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[5], "!   Quendale instructions ");
  EXPECT_EQ(lines[6], "DMAX " + std::string(130, ' '));
  EXPECT_EQ(lines[7], "TOL  " + std::string(130, ' '));
}

TEST_F(Tervosin, JobFileKeywordsAsRead) {
  struct Case {
    std::string line;
    std::function<void(const tervosin::Bond_Valence_Gui_Job&)> expect;
  };
  using J = tervosin::Bond_Valence_Gui_Job;
  const std::vector<Case> cases = {
      {"dmax 2.8", [](const J& j) { EXPECT_EQ(j.dmax_text, " 3.200 0.000"); }},
      {"DMAX   3.200  0.000", [](const J& j) { EXPECT_EQ(j.dmax_text, " 3.200 0.000"); }},
      {"DMAX 3.1,2.25", [](const J& j) { EXPECT_EQ(j.dmax_text, " 3.100 2.250"); }},
      {"DMAX x 2", [](const J& j) { EXPECT_EQ(j.dmax_text, " 3.200 0.000"); }},
      {"TOL 15", [](const J& j) { EXPECT_EQ(j.tol_text, "  15.000"); }},
      {"tol  abc", [](const J& j) { EXPECT_EQ(j.tol_text, "  20.000"); }},
      {"TOLERANCE 15", [](const J& j) { EXPECT_EQ(j.tol_text, "keep"); }},  // "TOL" must be followed by a blank
      {"  ATOM Fe Fe+3 0 0 0 0.5 1", [](const J& j) { EXPECT_EQ(j.atom_lines[0], ""); }},
      {"Atom   Fe  Fe+3 0 0 0 0.5 1", [](const J& j) { EXPECT_EQ(j.atom_lines[0], "Fe  Fe+3 0 0 0 0.5 1"); }},
      {"Bvparm Fe+3 O-2 1.759 0.37", [](const J& j) { EXPECT_EQ(j.bv_lines, std::vector<std::string>{"FE+3 O-2 1.759 0.37"}); }},
      {"title  Haematite", [](const J& j) { EXPECT_EQ(j.title, "Haematite"); }},
      {"cell 5.03 5.03 13.7 90 90 120", [](const J& j) { EXPECT_EQ(j.cell_text, "5.03 5.03 13.7 90 90 120"); }},
      {"Spgr R -3 c", [](const J& j) { EXPECT_EQ(j.space_group, "R -3 c"); }},
      {"Map 8 8 8 O-2 3.0", [](const J& j) { EXPECT_TRUE(j.bvs_map); EXPECT_EQ(j.map_text, "8 8 8 O-2 3.0"); }},
      {"MAPS 8", [](const J& j) { EXPECT_FALSE(j.bvs_map); }},
      {"distance", [](const J& j) { EXPECT_TRUE(j.distances); }},
      {"REST", [](const J& j) { EXPECT_TRUE(j.restraints); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    J j;
    j.tol_text = "keep";
    tervosin::apply_job_file_lines({c.line}, 1, j);
    c.expect(j);
  }
  // The reader sets only what the file names: options stay true across reads.
  J j;
  tervosin::apply_job_file_lines({"DISTANCE", "RESTRAINTS", "MAP 4 4 4 O 2"}, 0, j);
  tervosin::apply_job_file_lines({"TITLE other"}, 0, j);
  EXPECT_TRUE(j.distances && j.restraints && j.bvs_map);
}

TEST_F(Tervosin, WritingAgainKeepsWhatTheFrontEndDoesNotEdit) {
  // The file read, saved unchanged and read again: the anisotropic line stays behind its
  // atom, VDIST and the comment come after TOL, and the front end's own comments are not
  // doubled; Bvparm is written as BVPARM, TOL as F8.3.
  copy("quartz.cfl");
  run({"quartz.cfl"}, "menu 40008\nmenu 40004\n");
  restart();
  run({"quartz.cfl"}, "menu 40008\nmenu 40004\n");
  EXPECT_EQ(boxes(), std::vector<std::string>{});
  EXPECT_EQ(file_lines(scratch_->dir() / "quartz.cfl"), file_lines(data("quartz_saved.cfl")));
  // Fewer atom rows drop the lines of the atoms gone.
  restart();
  run({"quartz.cfl"}, "spin 1020 1\ncell 1013 1,1 \"Si1 Si+4 0.4697 0 0 0.5 0.5\"\nmenu 40008\nmenu 40004\n");
  const std::vector<std::string> lines = file_lines(scratch_->dir() / "quartz.cfl");
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("u_ij", 0) == 0; }), 0);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Atom", 0) == 0; }), 1);
}

TEST_F(Tervosin, QuendaleReadsEveryFileTheFrontEndWrites) {
  // The jobs saved by the front end, then quendale of the build tree on each: status 0 and a
  // listing. One run through the Run command with the real program as well.
  const std::string quendale = std::string(KV_QUENDALE_DIR) + "/quendale";
  for (const std::string code : {"nacl", "quartz"}) {
    SCOPED_TRACE(code);
    copy(code + ".cfl");
    restart();
    run({code + ".cfl"}, "menu 40008\nmenu 40004\n");
    fio::ProcessOptions o;
    o.empty_stdin = true;
    o.stdout_path = "console.txt";
    const fio::ProcessResult r = fio::start_process({quendale, code}, o);
    EXPECT_TRUE(r.ok()) << r.status.message << " " << r.exit_code;
    EXPECT_TRUE(fs::exists(code + ".bvs"));
  }
  EXPECT_TRUE(fs::exists("MURV_Restraints.tpcr"));
  EXPECT_TRUE(fs::exists("quartz.map"));

  fs::remove("nacl.bvs");
  const std::string path = std::string(std::getenv("PATH") ? std::getenv("PATH") : "");
  setenv("PATH", (std::string(KV_QUENDALE_DIR) + ":" + path).c_str(), 1);
  restart();
  run({"nacl.cfl"}, "menu 40002\nclose 1\nmenu 40004\n");
  setenv("PATH", path.c_str(), 1);
  EXPECT_TRUE(fs::exists("nacl.bvs"));
  EXPECT_EQ(res::log().of("editor"), std::vector<std::string>{"nacl.bvs"});
}

TEST_F(Tervosin, CifImportWritesAJobFileAndShowsIt) {
  const std::string cif = copy("catio3.cif");
  run({}, "menu 40013\nanswer 1 \"" + cif + "\"\nmenu 40004\n");
  EXPECT_EQ(boxes(), std::vector<std::string>{});
  const std::vector<std::string> lines = file_lines(scratch_->dir() / "catio3_cfl.cfl");
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines.front(), "Title   CFL-file imported from CIF-file:catio3.cif");
  EXPECT_EQ(lines[1], "!  Automatically generated CFL file (Write_CFL)");
  EXPECT_EQ(lines[lines.size() - 2], "DISTANCE");
  EXPECT_EQ(lines.back(), "DMAX   3.200  0.000");
  EXPECT_EQ(front().job_code, "catio3_cfl");
  EXPECT_EQ(shown.code, "catio3_cfl");
  EXPECT_TRUE(shown.distances);
  EXPECT_FALSE(shown.restraints);
  EXPECT_EQ(shown.dmax, " 3.200 0.000");
  EXPECT_EQ(shown.atom_count, job().atom_count);
  EXPECT_GT(job().atom_count, 0);
  // quendale takes the imported job.
  fio::ProcessOptions o;
  o.empty_stdin = true;
  o.stdout_path = "console.txt";
  EXPECT_TRUE(fio::start_process({std::string(KV_QUENDALE_DIR) + "/quendale", "catio3_cfl"}, o).ok());
  EXPECT_TRUE(fs::exists("catio3_cfl.bvs"));

  // A CIF without atoms writes nothing and reads nothing.
  const std::string empty = copy("empty.cif");
  restart();
  run({}, "menu 40013\nanswer 1 \"" + empty + "\"\nanswer 1\nmenu 40004\n");
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message |  Error reading atoms"});  // the library's message
  EXPECT_FALSE(fs::exists("empty_cfl.cfl"));
  EXPECT_EQ(front().job_code, "");
}

TEST_F(Tervosin, CifImportAndRunInADeepFolder) {
  // The CIF chosen in a folder of more than 300 characters: the folder and the code are taken
  // whole, the job file is written there and quendale runs there on it.
  const fs::path deep = murv_test::make_long_job_folder(scratch_->dir() / "jobs");
  fs::copy_file(data("catio3.cif"), deep / "catio3.cif");
  std::ofstream(deep / "catio3_cfl.bvs") << "listing\n";
  {
    fio::ProcessRecorder rec;
    run({}, "menu 40013\nanswer 1 \"" + (deep / "catio3.cif").string() + "\"\nmenu 40002\nclose 1\nmenu 40004\n");
    ASSERT_EQ(rec.calls().size(), 1u);
    EXPECT_EQ(rec.calls()[0].argv, (std::vector<std::string>{"quendale", "catio3_cfl"}));
    EXPECT_EQ(rec.calls()[0].directory, deep.string());
  }
  EXPECT_EQ(boxes(), std::vector<std::string>{});
  ASSERT_TRUE(fs::exists(deep / "catio3_cfl.cfl"));
  EXPECT_EQ(shown.work_dir, deep.string());
  EXPECT_EQ(murv_test::files_under(scratch_->dir()).size(), 3u);  // the CIF, the job file, the listing
  // quendale of the build tree takes the job there.
  fio::ProcessOptions o;
  o.empty_stdin = true;
  o.stdout_path = (scratch_->dir() / "console.txt").string();
  o.working_directory = deep.string();
  fs::remove(deep / "catio3_cfl.bvs");
  EXPECT_TRUE(fio::start_process({std::string(KV_QUENDALE_DIR) + "/quendale", "catio3_cfl"}, o).ok());
  EXPECT_TRUE(fs::exists(deep / "catio3_cfl.bvs"));
}

TEST_F(Tervosin, RunStartsQuendaleHiddenInTheWorkingDirectoryThenShowsAndRereads) {
  copy("nacl.cfl");
  scratch_->file("nacl.bvs", "listing\n");
  fio::ProcessRecorder rec;
  bool probed = false;
  tervosin::run_probe() = [&] {
    probed = true;
    EXPECT_TRUE(res::dialog_loaded(ctl::running_dialog));
    EXPECT_EQ(res::status_bar_contents(1), "Quendale Program is running...");
    EXPECT_EQ(res::cursor_shape(0), res::CursorShape::Busy);
    std::ofstream("nacl.cfl", std::ios::app) << "RESTRAINTS\n";  // as if quendale's job changed
  };
  // While the viewer is open the menu command and the field change do nothing.
  bool after = false;
  run({"nacl.cfl"}, "menu 40002\nmenu 40005\nspin 1020 9\nclose 1\nmenu 40004\n", [&](const kit::Message& m) {
    if (!is_menu(m, 40002)) return;
    after = true;
    EXPECT_FALSE(res::dialog_loaded(ctl::running_dialog));
    EXPECT_EQ(res::status_bar_contents(1), "");
    EXPECT_EQ(res::cursor_shape(0), res::CursorShape::Arrow);
  });
  EXPECT_TRUE(probed);
  EXPECT_TRUE(after);
  ASSERT_EQ(rec.calls().size(), 1u);
  EXPECT_EQ(rec.calls()[0].argv, (std::vector<std::string>{"quendale", "nacl"}));
  EXPECT_TRUE(rec.calls()[0].options.empty_stdin);
  EXPECT_EQ(rec.calls()[0].directory, scratch_->dir().string());
  EXPECT_EQ(res::log().of("editor"), std::vector<std::string>{"nacl.bvs"});
  EXPECT_EQ(shown.code, "nacl");     // not New: the viewer took it
  EXPECT_EQ(shown.atom_count, 2);    // nor the field change
  EXPECT_TRUE(shown.restraints);     // the job file was read again

  // A program that cannot start is named in an error box.
  rec.set_start_failure(true);
  restart();
  tervosin::run_probe() = nullptr;
  run({"nacl.cfl"}, "menu 40002\nanswer 1\nclose 1\nmenu 40004\n");
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | The program quendale cannot be started"});
}

TEST_F(Tervosin, ResultCommandsShowTheirFiles) {
  copy("nacl.cfl");
  struct Case {
    std::string step;
    std::string file;
  };
  const std::vector<Case> cases = {{"menu 40014", "nacl_sum.bvs"},
                                   {"menu 40010", "MURV_Restraints.tpcr"},
                                   {"toolbar 40102", "nacl.cfl"},
                                   {"menu 40007", "nacl.bvs"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    if (c.file != "nacl.cfl") {
      restart();
      run({"nacl.cfl"}, c.step + "\nanswer 1\nmenu 40004\n");
      EXPECT_EQ(boxes(), std::vector<std::string>{"Information Message | The file " + c.file + " does not exist!"});
      scratch_->file(c.file, "text\n");
    }
    restart();
    run({"nacl.cfl"}, c.step + "\nclose 1\nmenu 40004\n");
    EXPECT_EQ(res::log().of("editor"), std::vector<std::string>{c.file});
  }
}

TEST_F(Tervosin, OpenAndSaveAsNameTheJob) {
  copy("nacl.cfl");
  copy("quartz.cfl");
  scratch_->file("new/", "");
  const std::string dir = scratch_->dir().string();
  // Open: the chosen job is read; a cancelled Open keeps what the dialog shows.
  run({"nacl.cfl"}, "menu 40006\nanswer 1 \"" + dir + "/quartz.cfl\"\nmenu 40006\nanswer 0\nmenu 40004\n");
  EXPECT_EQ(shown.title, "alpha-quartz");
  EXPECT_EQ(shown.code, "quartz");
  EXPECT_EQ(res::log().of("file").front(), "Quendale GU-Interface | Quendale Input File|*.cfl| | " + std::to_string(4 | 8));
  // Save as: the job under the chosen name with ".cfl" whatever was typed, in the chosen
  // folder; a cancelled one writes nothing.
  restart();
  run({"nacl.cfl"}, "menu 40009\nanswer 0\nmenu 40009\nanswer 1 \"" + dir + "/new/test.txt\"\nmenu 40004\n");
  EXPECT_TRUE(fs::exists(scratch_->dir() / "new" / "test.cfl"));
  EXPECT_FALSE(fs::exists(scratch_->dir() / "new" / "test.txt"));
  EXPECT_EQ(shown.code, "test");
  EXPECT_EQ(shown.work_dir, (scratch_->dir() / "new").string());
  EXPECT_EQ(file_lines(scratch_->dir() / "new" / "test.cfl")[0], "Title NaCl rock salt");
}

TEST_F(Tervosin, MenuHelpTextsAndToolbarTips) {
  std::string status, toolbar;
  run({}, "hover 40002\ntype 1004 \"x\"\nmenu 40004\n", [&](const kit::Message& m) {
    if (m.kind == kit::MsgKind::None) toolbar = res::toolbar_contents(0, 1);
    if (m.kind == kit::MsgKind::FieldChanged && status.empty()) status = res::status_bar_contents(1);
  });
  EXPECT_EQ(status, "Run Calculations");
  for (const char* tip : {"#40002 Run Quendale program", "#40012 View results of Quendale calculations",
                          "#40102 Edit current input file", "#40004 Quit of program"})
    EXPECT_NE(toolbar.find(tip), std::string::npos) << tip << "\n" << toolbar;
}

TEST_F(Tervosin, HelpFilesUnderTheSuiteDirectory) {
  run({}, "menu 40003\nmenu 40004\n");
  EXPECT_TRUE(res::log().of("help").empty());
  setenv("KORVALIN", "/opt/korvalin", 1);
  restart();
  run({}, "menu 40003\nanswer 1\nmenu 40004\n");  // the kit's box for a help file not installed
  EXPECT_EQ(res::log().of("help"), std::vector<std::string>{"/opt/korvalin/Html/Quendale.html"});
  // The kit's help button (9) of a dialog names the file in lower case.
  restart();
  res::open_main_window("t", ctl::menu, 0, 0, ctl::dialog);
  res::play_script("answer 1\n");
  kit::Message help;
  help.kind = kit::MsgKind::PushButton;
  help.value1 = 9;
  tervosin::Dispatch_Bond_Valence_Event(help);
  EXPECT_EQ(res::log().of("help"), std::vector<std::string>{"/opt/korvalin/Html/quendale.html"});
  res::close_main_window();
}

TEST_F(Tervosin, BadInputIsReportedAndKeepsWhatThereIs) {
  // An unreadable structure: the library's message, the record as it was, the dialog shown.
  scratch_->file("bad.cfl", "TITLE bad\nCELL 5.0 5.0\nSPGR P 1\nATOM A A 0 0 0 0.5 1\n");
  copy("nacl.cfl");
  run({"nacl.cfl"}, "type 1022 \"" + scratch_->dir().string() + "\"\nmenu 40004\n");
  const std::string title = job().title;
  front().job_path = "bad";
  restart();
  res::play_script("answer 1\n");
  res::open_main_window("t", ctl::menu, 0, 0, ctl::dialog);
  tervosin::Read_Bond_Valence_Cfl();
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("Error Message | "), std::string::npos);
  EXPECT_EQ(job().title, title);
  EXPECT_EQ(res::get_text(ctl::title), title);
  // A structure without atoms.
  scratch_->file("noat.cfl", "TITLE no atoms\nCELL 5 5 5 90 90 90\nSPGR P 1\n");
  front().job_path = "noat";
  res::play_script("answer 1\n");
  tervosin::Read_Bond_Valence_Cfl();
  EXPECT_EQ(boxes().back(), "Error Message | The number of atoms is zero!, Check the CIF file ");
  EXPECT_EQ(job().title, title);
  res::close_main_window();

  // A job file that cannot be replaced (here a folder of that name): an error box naming it,
  // and what was there stays.
  restart();
  scratch_->file("locked.cfl/", "");
  scratch_->file("locked.cfl/keep", "x");
  run({"nacl.cfl"}, "type 1002 \"locked\"\nmenu 40008\nanswer 1\nmenu 40004\n");
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | The file locked.cfl cannot be written: Is a directory"});
  EXPECT_TRUE(fs::exists("locked.cfl/keep"));
  EXPECT_FALSE(fs::exists("locked.cfl.front-end-new"));
}

TEST_F(Tervosin, SmokeScreens) {
  // Pictures of the main window with a job, of dialog 105 and of the viewer.
  copy("quartz.cfl");
  scratch_->file("quartz.bvs", "listing of quartz\n");
  fio::ProcessRecorder rec;
  run({"quartz.cfl"}, "shot tervosin_main\nmenu 40002\nshot tervosin_viewer\nclose 1\nmenu 40004\n");
  EXPECT_EQ(rec.calls().size(), 1u);
  restart();
  res::open_main_window("Quendale GU-Interface", ctl::menu, 0, 0, ctl::dialog);
  res::load_dialog(ctl::running_dialog);
  res::show_dialog(res::Show::Modeless);
  res::play_script("shot tervosin_running\nclose 0\n");
  while (res::wait_message().kind != kit::MsgKind::CloseRequest) {
  }
  res::unload_dialog();
  res::close_main_window();
}

}  // namespace
