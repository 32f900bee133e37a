// The representation-analysis front end driven headless by scripts: the command line and the
// atoms grid, the check and its messages, the job file as written (layouts from gfortran) and
// as read, vandrosk of the build tree on the files written, the viewers and the failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "front_ends/gvandrosk.h"
#include "kit/core/picture_compare.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "murvlib/murv_messages.h"
#include "murvlib/tests/long_job_folder.h"
#include "murvlib/tests/scratch_support.h"
#include "runtime/process.h"

// Drives the front end by playing scripts through Repr_Analysis_Gui_Main, then compares the
// recorded log, the shared job() and front() and the files on disk with expected values. The
// GvandroskFile tests need no window: they pass jobs and lines straight to smb_file_lines and
// apply_smb_lines. Window tests share process-wide state, so the fixture prepares it for each
// test, and a test that plays several sessions calls restart() between them. A session's fields
// are read by a probe while its loop runs, and the rest is checked after run() returns. The
// function here keeps LeakSanitizer quiet about leaks whose stacks pass through the listed system
// libraries.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace fs = std::filesystem;
namespace res = kit::res;
namespace ctl = gvandrosk::ctl;
using gvandrosk::front;
using gvandrosk::job;

// A file that cannot be opened gives an empty vector, not an error, so a caller must check the
// size before indexing. Trailing blanks stay in the lines, which matters for fixed-width layouts.
std::vector<std::string> file_lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}
// The temporary stream closes at the end of the statement, so the text is on disk before the next
// step reads it. The parent folder must exist already, and a failed write goes unreported.
void write_file(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

// The labels must fit the job's fixed atom table, as the loop has no bound of its own. All atoms
// get the same position, and the negative numbers make the writer show its sign column.
gvandrosk::Repr_Analysis_Job atoms_job(const std::vector<std::string>& labels, bool sublattices) {
  gvandrosk::Repr_Analysis_Job j;
  j.title = "mn job";
  j.symmetry = "P 21/c";
  j.k_vector = {0.5f, 0.0f, -0.25f};
  j.bz_label = "Y";
  j.explicit_sublattices = sublattices;
  j.atom_count = int32_t(labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i) j.atoms[i] = {labels[i], 0.125f, 0.5f, -0.33333f};
  return j;
}
// Stops at atom_count, so entries left in the table beyond the count never enter a comparison.
std::vector<std::string> labels_of(const gvandrosk::Repr_Analysis_Job& j) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < j.atom_count; ++i) out.push_back(j.atoms[std::size_t(i)].label);
  return out;
}

class Gvandrosk : public ::testing::Test {
 protected:
  // KORVALIN is cleared first because the Help check in OpenBrowseAndHelp holds only without it,
  // and a developer's shell may have it set.
  void SetUp() override {
    unsetenv("KORVALIN");
    murv::messages_state.reset();
    gvandrosk::Smb_Job_Defaults();
    scratch_ = std::make_unique<murv_test::ScratchDir>("gvandrosk", true);
    res::start(gvandrosk::gvandrosk_resources());
  }
  // The probe goes first: it holds references to locals and arguments of a run() that has already
  // returned, so no later message may reach it.
  void TearDown() override {
    gvandrosk::loop_probe() = nullptr;
    res::finish();
    scratch_.reset();
  }
  // Gives the next session of the same test a blank job and no pending messages. The scratch
  // folder and its files stay, and front() is not assigned here, so a test that depends on the
  // folder or code must set them in its script.
  void restart() {
    res::finish();
    murv::messages_state.reset();
    job() = gvandrosk::Repr_Analysis_Job{};
    res::start(gvandrosk::gvandrosk_resources());
  }
  // Plays one whole session. Each script ends with menu 40004, which leaves the program; without
  // it the main function would have no scripted way to return. The optional look sees each message
  // the loop probe gets.
  void run(const std::vector<std::string>& args, const std::string& script,
           const std::function<void(const kit::Message&)>& look = {}) {
    gvandrosk::loop_probe() = [&](const kit::Message& m) {
      if (look) look(m);
    };
    // Must come before the main function, which does not return until the session is over.
    res::play_script(script);
    EXPECT_EQ(gvandrosk::Repr_Analysis_Gui_Main(args), 0);
    // Catches a session that ended with steps still unplayed, for instance because an expected box
    // never asked for its answer; the log is printed to show how far it got.
    EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
  }
  // Each entry reads "title | text", in the order the boxes appeared.
  static std::vector<std::string> boxes() { return res::log().of("box"); }
  std::string dir() const { return scratch_->dir().string(); }
  std::unique_ptr<murv_test::ScratchDir> scratch_;
};

TEST_F(Gvandrosk, CommandLineAndTheAtomsGrid) {
  fs::create_directories(scratch_->dir() / "data");
  write_file(scratch_->dir() / "data/mn.smb", "TITLE mn oxide\nSPGR  P 1\nKVEC   0.0000  0.0000  0.0000 GM\nBASIR\n");
  struct Case {
    std::string arg, code, title;
  };
  // A path ending in .smb loads the job and takes the code from the file name, so data/mn.smb
  // gives "mn". The bare word "mn" leaves code and title empty and raises no box.
  for (const Case& c : std::vector<Case>{{dir() + "/data/mn.smb", "mn", "mn oxide"}, {"mn", "", ""}}) {
    SCOPED_TRACE(c.arg);
    restart();
    std::string code_field;
    // The field is copied at every message, so what remains after the run is its last value while
    // the window was up.
    run({c.arg}, "menu 40004\n", [&](const kit::Message&) { code_field = res::get_text(ctl::code); });
    EXPECT_EQ(front().job_code, c.code);
    EXPECT_EQ(code_field, c.code);
    EXPECT_EQ(job().title, c.title);
    EXPECT_EQ(boxes(), std::vector<std::string>{});
  }
  // 3 gives three enabled rows "Atom #1".."Atom #3"; 0 three disabled rows not relabelled.
  restart();
  // The state of the atoms grid at one change of the atom count.
  struct Seen {
    int32_t rows = 0;
    bool enabled = false;
    std::vector<std::string> labels;
  };
  std::vector<Seen> seen;
  // Going to 5 first makes the step to 3 a shrinking one, so rows 4 and 5 must disappear.
  run({}, "spin 1020 5\nspin 1020 3\nspin 1020 0\ntype 1002 \"x\"\nmenu 40004\n", [&](const kit::Message& m) {
    if (m.kind != kit::MsgKind::FieldChanged || m.value2 != ctl::atom_count) return;
    Seen s;
    s.rows = res::grid_row_count(ctl::atoms);
    s.enabled = res::get_state(ctl::atoms) == kit::FieldState::Enabled;
    for (int32_t r = 1; r <= s.rows; ++r) s.labels.push_back(res::get_grid_row_label(ctl::atoms, r));
    seen.push_back(s);
  });
  // Samples are counted from the back, so earlier notifications do not matter: the last belongs to
  // the 0 and the one before it to the 3.
  ASSERT_GE(seen.size(), 2u);
  const Seen& three = seen[seen.size() - 2];
  EXPECT_EQ(three.rows, 3);
  EXPECT_TRUE(three.enabled);
  EXPECT_EQ(three.labels, (std::vector<std::string>{"Atom #1", "Atom #2", "Atom #3"}));
  EXPECT_EQ(seen.back().rows, 3);
  EXPECT_FALSE(seen.back().enabled);
}

TEST(GvandroskFile, WriterLayouts) {
  // The numbers as gfortran writes them (tools/gvandrosk_smb_layouts.f90).
  gvandrosk::Repr_Analysis_Job j = atoms_job({"Fe_1"}, false);
  // Clearing polar adds AXIAL and setting whole_cell adds CEL. The second job below leaves both at
  // their defaults and gets a bare BASIR.
  j.polar = false;
  j.whole_cell = true;
  EXPECT_EQ(gvandrosk::smb_file_lines(j),
            (std::vector<std::string>{"TITLE mn job", "SPGR  P 21/c", "KVEC   0.5000  0.0000 -0.2500 Y ",
                                      "BASIR AXIAL CEL", "ATOM Fe_1 Fe_1  0.12500  0.50000 -0.33333"}));
  // With explicit sublattices, atoms are grouped by the label part before the underscore: Fe_1 and
  // Fe_2 go under one SUBL line with count 2, O_1 under its own with count 1.
  j = atoms_job({"Fe_1", "Fe_2", "O_1"}, true);
  // A list of operators in place of a space group symbol turns the SPGR line into a GEN line.
  j.symmetry = "x,y,z;-x,y+1/2,-z";
  // Only the second atom moves, so its At line shows that positions keep the order of the atoms
  // within a group.
  j.atoms[1].x = 0.0f, j.atoms[1].y = 0.25f, j.atoms[1].z = 1.0f;
  EXPECT_EQ(gvandrosk::smb_file_lines(j),
            (std::vector<std::string>{"TITLE mn job", "GEN  x,y,z;-x,y+1/2,-z", "KVEC   0.5000  0.0000 -0.2500 Y ", "BASIR",
                                      "SUBL Fe       2", "At     0.12500  0.50000 -0.33333", "At     0.00000  0.25000  1.00000",
                                      "SUBL O        1", "At     0.12500  0.50000 -0.33333"}));
}

// The file holds only a group's name and count, so the reader rebuilds each label from the name
// and the position in the group. Labels therefore do not always survive the round trip.
TEST(GvandroskFile, SublatticesReadBack) {
  struct Case {
    std::vector<std::string> labels, groups, back;
  };
  // Only neighbours are grouped. Fe_1, O_1, Fe_2 gives three groups, and the last atom comes back
  // as Fe_1 because it is first in its own group. Labels without an underscore have an empty group
  // name, so Fe and Mn merge into one blank group of 2 and return as _1 and _2.
  const std::vector<Case> cases = {
      {{"Fe_1", "Fe_2", "O_1"}, {"SUBL Fe       2", "SUBL O        1"}, {"Fe_1", "Fe_2", "O_1"}},
      {{"Fe_1", "O_1", "Fe_2"}, {"SUBL Fe       1", "SUBL O        1", "SUBL Fe       1"}, {"Fe_1", "O_1", "Fe_1"}},
      {{"Fe", "Mn"}, {"SUBL          2"}, {"_1", "_2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labels.front());
    const std::vector<std::string> lines = gvandrosk::smb_file_lines(atoms_job(c.labels, true));
    std::vector<std::string> groups;
    for (const std::string& l : lines)
      if (l.rfind("SUBL", 0) == 0) groups.push_back(l);
    EXPECT_EQ(groups, c.groups);
    gvandrosk::Repr_Analysis_Job back;
    // False means that every atom fitted the table; ReaderCases shows the true result.
    EXPECT_FALSE(gvandrosk::apply_smb_lines(lines, back));
    EXPECT_EQ(labels_of(back), c.back);
    EXPECT_TRUE(back.explicit_sublattices);
    EXPECT_FLOAT_EQ(back.atoms[0].z, -0.33333f);
  }
}

TEST(GvandroskFile, ReaderCases) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    std::function<void(const gvandrosk::Repr_Analysis_Job&)> expect;
  };
  // Beyond the KVEC cases: an ATOM line with four numbers is dropped while the next one is still
  // read, TITL and Title both work as keywords, a later GEN replaces an earlier GENERATORS, and a
  // lower-case axial does not switch polar off.
  const std::vector<Case> cases = {
      {"kvec without a label", {"KVEC 0.5 0.0 0.25"},
       [](const auto& j) {
         // Without a label the start of a number is taken for one, and the vector set beforehand
         // stays whole, not partly overwritten.
         EXPECT_EQ(j.k_vector, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));  // kept
         EXPECT_EQ(j.bz_label, "0.");
       }},
      {"kvec with its label", {"  kvec 0.5 0.0 0.25  Z"},
       [](const auto& j) {
         // Leading blanks and a lower-case keyword are accepted, and with the label present all
         // three numbers are taken.
         EXPECT_EQ(j.k_vector, (std::array<float, 3>{0.5f, 0.0f, 0.25f}));
         EXPECT_EQ(j.bz_label, "Z");
       }},
      {"atom with four numbers", {"ATOM Fe1 Fe 0 0 0 1.0", "ATOM O1 O 0.5 0.5 0.5"},
       [](const auto& j) { EXPECT_EQ(labels_of(j), std::vector<std::string>{"O1"}); }},
      {"titles", {"TITL one"}, [](const auto& j) { EXPECT_EQ(j.title, "one"); }},
      {"Title", {"Title two words"}, [](const auto& j) { EXPECT_EQ(j.title, "two words"); }},
      {"generators words", {"GENERATORS x,y,z", "GEN x,-y,z"}, [](const auto& j) { EXPECT_EQ(j.symmetry, "x,-y,z"); }},
      {"axial lower case", {"BASIR axial"}, [](const auto& j) { EXPECT_TRUE(j.polar); }},
      {"axial and cell", {"BASIR AXIAL CEL"},
       [](const auto& j) {
         EXPECT_FALSE(j.polar);
         EXPECT_TRUE(j.whole_cell);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gvandrosk::Repr_Analysis_Job j;
    // Values that no case contains, so a vector left alone can be told from one that was read or
    // zeroed.
    j.k_vector = {0.1f, 0.2f, 0.3f};
    gvandrosk::apply_smb_lines(c.lines, j);
    c.expect(j);
  }
  // More atoms than the table: the first 10 are read, and the reader says so.
  std::vector<std::string> many;
  // Twelve atoms against a table of ten: A11 and A12 are left out, and the count stops at 10
  // instead of running past the table.
  for (int i = 1; i <= 12; ++i) many.push_back("ATOM A" + std::to_string(i) + " A 0 0 0");
  gvandrosk::Repr_Analysis_Job j;
  EXPECT_TRUE(gvandrosk::apply_smb_lines(many, j));
  EXPECT_EQ(j.atom_count, 10);
}

TEST_F(Gvandrosk, CheckInOrderAndSaveAs) {
  // Every fault once, in order; three faults give three boxes and nothing is written.
  run({}, "type 1002 \"\"\nspin 1020 2\ncell 1013 2,1 \"0.1\"\nmenu 40008\nanswer 1\nanswer 1\nanswer 1\nanswer 1\nanswer 1\nmenu 40004\n");
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message | Codefil isn't defined", "Error Message | Space Group isn't defined",
                                               "Error Message | K-Vector isn't defined",
                                               "Error Message | Brillouin zone isn't defined",
                                               "Error Message | Maybe some cells on Atoms informations aren't defined"}));
  restart();
  // Zeros count as defined, so the k-vector raises no box here. Cells are addressed as column,row:
  // the atom has its label, x and y but no cell 4,1, which is enough for the atoms message.
  run({}, "type 1002 \"\"\ntype 1006 \"\"\ncell 1007 1,1 \"0\"\ncell 1007 2,1 \"0\"\ncell 1007 3,1 \"0\"\ntype 1012 \"GM\"\n"
          "spin 1020 1\ncell 1013 1,1 \"Fe\"\ncell 1013 2,1 \"0\"\ncell 1013 3,1 \"0\"\nmenu 40002\nanswer 1\nanswer 1\nanswer 1\nmenu 40004\n");
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message | Codefil isn't defined", "Error Message | Space Group isn't defined",
                                               "Error Message | Maybe some cells on Atoms informations aren't defined"}));
  // No command was logged, so a failed check also stops menu 40002 from starting vandrosk.
  EXPECT_TRUE(res::log().of("command").empty());

  // Save as writes where chosen; the code and folder fields then name that file, so that the
  // next Save writes it again.
  restart();
  fs::create_directories(scratch_->dir() / "other");
  std::string code_field;
  // No atoms are entered, and the check still passes. The code typed as "mn" must give way to
  // "new", the name chosen in the dialog.
  run({}, "type 1002 \"mn\"\ntype 1006 \"P 1\"\ncell 1007 1,1 \"0\"\ncell 1007 2,1 \"0\"\ncell 1007 3,1 \"0\"\ntype 1012 \"GM\"\n"
          "menu 40009\nanswer 1 \"" + dir() + "/other/new.smb\"\nmenu 40004\n",
      [&](const kit::Message&) { code_field = res::get_text(ctl::code); });
  EXPECT_TRUE(fs::exists(scratch_->dir() / "other/new.smb"));
  EXPECT_EQ(code_field, "new");
  EXPECT_EQ(boxes(), std::vector<std::string>{});
}

TEST_F(Gvandrosk, BadFilesKeepTheJob) {
  // A missing file: its box, nothing read; a file that cannot be written: its box, the program goes on.
  run({dir() + "/none.smb"}, "answer 1\nmenu 40004\n");
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | File not exists"});
  // A file that stands but cannot be read: the reason of the failed open or read (a folder and
  // a device are refused; /proc/self/mem opens and no process reads its start).
  const std::pair<std::string, std::function<void(const fs::path&)>> unreadable[] = {
      {"is a folder", [](const fs::path& p) { fs::create_directories(p); }},
      {"Input/output error", [](const fs::path& p) { fs::create_symlink("/proc/self/mem", p); }},
      {"Too many levels of symbolic links", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }},
      {"is not a regular file", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }},
  };
  // Each maker puts something under the same name that exists but cannot be read as a file. The
  // third links bad.smb to its own name, which never resolves.
  for (const auto& [reason, make] : unreadable) {
    SCOPED_TRACE(reason);
    restart();
    make(scratch_->dir() / "bad.smb");
    run({dir() + "/bad.smb"}, "answer 1\nmenu 40004\n");
    EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | The file " + dir() + "/bad.smb cannot be read (" +
                                                 reason + ")"});
    // Frees the name for the next maker, since creating a link over an existing entry fails. For a
    // link, remove deletes the link itself and not its target.
    fs::remove(scratch_->dir() / "bad.smb");
  }
  restart();
  write_file(scratch_->dir() / "mn.smb", "TITLE kept\nSPGR  P 1\nKVEC   0.0000  0.0000  0.0000 GM\nBASIR\n");
  // A folder under the target name makes opening it for writing fail whatever the user's
  // permissions.
  fs::create_directories(scratch_->dir() / "locked.smb");
  run({dir() + "/mn.smb"}, "type 1002 \"locked\"\nmenu 40008\nanswer 1\nmenu 40004\n");
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | The file locked.smb cannot be written: Is a directory"});
  // The failed save leaves the loaded job in memory, and the folder in its way is untouched.
  EXPECT_EQ(job().title, "kept");
  EXPECT_TRUE(fs::is_directory(scratch_->dir() / "locked.smb"));

  // A damaged file: the job shown as read, and a box naming the file and its first bad line.
  const std::pair<std::string, std::string> damaged[] = {
      {"TITLE odd\nSPGR Q 9 9\nKVEC a b\nBASIR\n", "line 2: SPGR Q 9 9"},
      {"TITLE odd\nSPGR P 21/c\nKVEC a b\nBASIR\n", "line 3: KVEC a b"},
      {"TITLE odd\nSPGR P 21/c\nKVEC 0.5 0 0 Y\nATOM Mn1 Mn 0.1 y\n", "line 4: ATOM Mn1 Mn 0.1 y"},
  };
  for (const auto& [text, line] : damaged) {
    SCOPED_TRACE(line);
    restart();
    write_file(scratch_->dir() / "odd.smb", text);
    run({dir() + "/odd.smb"}, "answer 1\nmenu 40004\n");
    EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | The file " + dir() + "/odd.smb cannot be read at " + line});
    EXPECT_EQ(job().title, "odd");
  }
}

// vandrosk of the build tree on the jobs the front end writes: code.bsr and code.kv, the
// listing shown in the editor. A stale code.cfl does not stand in for the job.
TEST_F(Gvandrosk, VandroskRunsTheWrittenJobs) {
  // Copied into a string because setenv may invalidate the pointer that getenv returned, and the
  // value is needed again for restoring.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The build folder goes in front, so its vandrosk is found before any installed one.
  setenv("PATH", (std::string(KV_VANDROSK_DIR) + ":" + path).c_str(), 1);
  struct Case {
    std::string code, symmetry, k, bz;
    fs::path folder;
  };
  // The last job sits in a folder of more than 300 characters: its files are written there,
  // under their whole names.
  const fs::path deep = murv_test::make_long_job_folder(scratch_->dir() / "jobs");
  for (const Case& c : std::vector<Case>{{"p1k0", "P 1", "0", "GM", scratch_->dir()},
                                         {"p21c", "P 21/c", "0.5", "Y", scratch_->dir()},
                                         {"p1deep", "P 1", "0", "GM", deep}}) {
    SCOPED_TRACE(c.code);
    restart();
    // A session can move the working folder of the process, as OpenBrowseAndHelp checks, so each
    // case starts again from the same place.
    fs::current_path(scratch_->dir());
    write_file(c.folder / (c.code + ".cfl"), "stale\n");
    // The folder is typed before the code, then the fields the check asks for. Menu 40002 writes
    // the job, runs vandrosk and opens the listing, which close 1 shuts before the program is
    // left.
    run({}, "type 1022 \"" + c.folder.string() + "\"\ntype 1002 \"" + c.code + "\"\ntype 1006 \"" + c.symmetry + "\"\ncell 1007 1,1 \"" + c.k +
                "\"\ncell 1007 2,1 \"0\"\ncell 1007 3,1 \"0\"\ntype 1012 \"" + c.bz + "\"\nspin 1020 1\ncell 1013 1,1 \"Mn\"\n"
                "cell 1013 2,1 \"0.1\"\ncell 1013 3,1 \"0.2\"\ncell 1013 4,1 \"0.3\"\nmenu 40002\nclose 1\nmenu 40004\n");
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(c.folder / (c.code + ".smb")));
    EXPECT_TRUE(fs::exists(c.folder / (c.code + ".bsr")));
    EXPECT_TRUE(fs::exists(c.folder / (c.code + ".kv")));
    // The editor is logged with the bare file name, for the deep folder as well.
    EXPECT_EQ(res::log().of("editor"), std::vector<std::string>{c.code + ".bsr"});
  }
  // Reached even after failed checks, since EXPECT does not leave the test; an ASSERT above this
  // line could skip it and leave the changed PATH to later tests.
  setenv("PATH", path.c_str(), 1);
  const std::vector<std::string> l = file_lines(scratch_->dir() / "p21c.smb");
  // Guards the indexing below, as a missing file would give no lines at all.
  ASSERT_GE(l.size(), 5u);
  EXPECT_EQ(l[3], "BASIR");  // the polar radio as the resource selects it
  // Without explicit sublattices the one typed label fills both name columns.
  EXPECT_EQ(l[4], "ATOM Mn   Mn    0.10000  0.20000  0.30000");
}

TEST_F(Gvandrosk, OpenBrowseAndHelp) {
  // Dots in both the folder and the file name show that only the last one of the name is cut:
  // v.2/mn.o.smb gives mn.o.
  fs::create_directories(scratch_->dir() / "v.2");
  write_file(scratch_->dir() / "v.2/mn.o.smb", "TITLE opened\nSPGR  P 1\nKVEC   0.0000  0.0000  0.0000 GM\nBASIR AXIAL\n");
  std::string code_field;
  bool axial = false;
  // Open cuts at the last "." of the name; a cancelled Open reads nothing.
  run({}, "menu 40006\nanswer 1 \"" + dir() + "/v.2/mn.o.smb\"\nmenu 40006\nanswer 0\nclick 1023\nanswer 1 \"" + dir() +
              "/v.2\"\nmenu 40003\nmenu 40004\n",
      [&](const kit::Message& m) {
        // Keeps the first non-empty code seen at a menu message. That is the state after the first
        // Open, which the cancelled second Open would otherwise replace with its reset values.
        if (m.kind != kit::MsgKind::MenuSelect || code_field.size()) return;
        code_field = res::get_text(ctl::code);
        axial = res::get_radio(ctl::polar) == ctl::axial;
      });
  EXPECT_EQ(code_field, "mn.o");
  EXPECT_TRUE(axial);
  EXPECT_EQ(front().job_path, "");  // the cancelled Open left the New values
  // The folder comes from the browse button, click 1023, and the process moves there too.
  EXPECT_EQ(front().work_dir, dir() + "/v.2");
  EXPECT_EQ(fs::current_path(), scratch_->dir() / "v.2");
  EXPECT_TRUE(res::log().of("help").empty());  // KORVALIN unset: Help does nothing
  EXPECT_EQ(boxes(), std::vector<std::string>{});
}

// The program's picture heads the main window: the dialog's first control shows bitmap 1024, a
// PNG the resource compiler embedded, as wide as the dialog's fields and one band high.
TEST(GvandroskResources, PictureAcrossTheTop) {
  const kit::ResourceSet& set = gvandrosk::gvandrosk_resources();
  const kit::DialogRes& main = set.dialogs.at(101);
  // An ASSERT, because front() on an empty list is undefined.
  ASSERT_FALSE(main.controls.empty());
  EXPECT_EQ(main.controls.front().kind, kit::ControlKind::Picture);
  EXPECT_EQ(main.controls.front().id, 1024);
  EXPECT_EQ(main.controls.front().image, 1024);
  // Stops here with a clear failure; at() below would throw on a missing bitmap.
  ASSERT_EQ(set.bitmaps.count(1024), 1u);
  const kit::gfx::Rgba banner = kit::gfx::read_png(set.bitmaps.at(1024).bytes);
  EXPECT_EQ(banner.width, 690);
  EXPECT_EQ(banner.height, 40);
}

TEST_F(Gvandrosk, ViewersAndScreens) {
  write_file(scratch_->dir() / "mn.smb", "TITLE mn\nSPGR  P 21/c\nKVEC   0.5000  0.0000  0.0000 Y \nBASIR\nATOM Mn1  Mn1   0.10000  0.20000  0.30000\n");
  // The listing is supplied by hand, so nothing has to run, while mn.kv is left out on purpose for
  // menu 40010.
  write_file(scratch_->dir() / "mn.bsr", "listing\n");
  // Toolbar 40012 and menu 40007 both open the listing, menu 40010 asks for the absent mn.kv and
  // gets a box to answer, and toolbar 40102 opens the job file. The failed request takes no window
  // number, so the third editor is closed as 3.
  run({dir() + "/mn.smb"}, "shot gvandrosk_main\ntoolbar 40012\nshot gvandrosk_viewer\nclose 1\nmenu 40007\nclose 2\nmenu 40010\n"
                           "answer 1\ntoolbar 40102\nclose 3\nmenu 40004\n");
  // The missing mn.kv opens nothing; no message of the front end's own, only the editor's
  // reason.
  EXPECT_EQ(res::log().of("editor"), (std::vector<std::string>{"mn.bsr", "mn.bsr", "mn.smb"}));
  EXPECT_EQ(boxes(), std::vector<std::string>{
                         "Vandrosk Text Editor | The file mn.kv cannot be read: No such file or directory"});
}

}  // namespace
