// The data-reduction front end driven headless by scripts: the command line and the status
// bar, the check of the dialog, the job file as written (layouts from gfortran) and as read,
// pilvore's own reader on the files written, a real run of pilvore of the build tree, the
// viewers, Print and the failures of Open and Save.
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

#include "data_reduction/pilvore.h"
#include "front_ends/gpilvore.h"
#include "kit/core/os.h"
#include "kit/core/writers.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "murvlib/murv_messages.h"
#include "murvlib/tests/long_job_folder.h"
#include "murvlib/tests/scratch_support.h"
#include "runtime/clock.h"
#include "runtime/line_reader.h"
#include "runtime/process.h"
#include "runtime/suite_paths.h"
#include "kit/tests/stand_in_spooler.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace fs = std::filesystem;
namespace res = kit::res;
namespace ctl = gpilvore::ctl;
using gpilvore::front;
using gpilvore::job;

std::vector<std::string> file_lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}
void write_file(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

// A job with every line the writer knows.
gpilvore::Data_Reduction_Gui_Job full_job() {
  gpilvore::Data_Reduction_Gui_Job j;
  j.job_code = "abc.d1";
  j.title = "Mixed twin job";
  j.input_file = "data.hkl";
  j.output_code = "other";
  j.cell_given = true;
  j.cell = {5.4312f, 7.1f, 12.25f, 90.0f, 104.33f, 120.5f};
  j.space_group = "P 21/c";
  j.wave_given = true;
  j.wave = 0.84f;
  j.format_code = 4;
  j.trans_given = true;
  j.trans = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  j.friedel = false;
  j.scale_given = true;
  j.scale = 1.5f;
  j.powder = true;
  j.epsil_given = true;
  j.epsil = 0.05f;
  j.kvec_given = true;
  j.kvec = {0.5f, 0.0f, -0.25f};
  j.domains_average = true;
  j.twin_given = true;
  j.twin_name = "two domains";
  j.twin_type = 2;
  j.twin_trf_given = true;
  j.twin_trf = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  j.domain_count = 2;
  j.domains[0] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  j.domains[1] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  j.ub_given = true;
  j.ub = {0.1f, 0, 0, 0, 0.2f, 0, 0, 0, 0.3f};
  j.twin_mac = "D9";
  j.twin_spg_given = true;
  j.twin_spg = "P 1";
  j.other_lines = {"WARN 3.0", "STATISTICS"};
  return j;
}

// The lines of full_job(); the numbers as gfortran writes them (tools/gpilvore_red_layouts.f90).
const std::vector<std::string> full_lines = {
    "TITLE Mixed twin job",
    "INPFIL data.hkl",
    "OUTFIL abc.d1",
    "CELL     5.431200    7.100000   12.250000     90.0000    104.3300    120.5000",
    "SPGR P 21/c",
    "WAVE      0.84000",
    "HKL_T    4",
    "TRANSF       0.0000      1.0000      0.0000     -1.0000      0.0000      0.0000      0.0000      0.0000      1.0000",
    "NFRDL ",
    "SCALE   0.1500E+01",
    "POWDER ",
    "EPSIL       0.0500",
    "KVEC       0.5000      0.0000     -0.2500",
    "DOMAIN ",
    "TWIN ",
    "TWIN_nam two domains",
    "TWIN_typ    2",
    "TWIN_trf       1.0000      0.0000      0.0000      0.0000      1.0000      0.0000      0.0000      0.0000      1.0000",
    "TWIN_mat       1.0000      0.0000      0.0000      0.0000      1.0000      0.0000      0.0000      0.0000      1.0000",
    "TWIN_mat       0.0000      1.0000      0.0000     -1.0000      0.0000      0.0000      0.0000      0.0000      1.0000",
    "TWIN_ubm       0.1000      0.0000      0.0000      0.0000      0.2000      0.0000      0.0000      0.0000      0.3000",
    "TWIN_mac D9",
    "TWIN_spg P 1",
    "TWIN_end ",
    "WARN 3.0",
    "STATISTICS",
};

class Gpilvore : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("KORVALIN");
    murv::messages_state.reset();
    gpilvore::Reset_Red_Job();
    scratch_ = std::make_unique<murv_test::ScratchDir>("gpilvore", true);
    res::start(gpilvore::gpilvore_resources());
  }
  void TearDown() override {
    gpilvore::loop_probe() = nullptr;
    res::finish();
    scratch_.reset();
  }
  void restart() {
    res::finish();
    murv::messages_state.reset();
    gpilvore::Reset_Red_Job();
    res::start(gpilvore::gpilvore_resources());
  }
  // The program under the script; `look` sees each message after it was handled.
  void run(const std::vector<std::string>& args, const std::string& script,
           const std::function<void(const kit::Message&)>& look = {}) {
    gpilvore::loop_probe() = [&](const kit::Message& m) {
      if (look) look(m);
    };
    res::play_script(script);
    EXPECT_EQ(gpilvore::Data_Reduction_Gui_Main(args), 0);
    EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
  }
  static std::vector<std::string> boxes() { return res::log().of("box"); }
  std::string dir() const { return scratch_->dir().string(); }

  fio::FixedClock clock_{fio::DateTime{2026, 3, 5, 10, 20, 30}};
  std::unique_ptr<murv_test::ScratchDir> scratch_;
};

TEST_F(Gpilvore, StartUpSplitsThePathAndGreysTheJobCommands) {
  fs::create_directories(scratch_->dir() / "jobs");
  write_file(scratch_->dir() / "jobs/abc.d1.red", "TITLE from the file\nINPFIL    data.hkl\nOUTFIL xyz\nHKL_T 4\n");
  struct Case {
    std::vector<std::string> args;
    std::string work_dir, file, code, title;
    bool actions;
    std::vector<std::string> boxes;
  };
  const std::string jobs = dir() + "/jobs/";
  const std::vector<Case> cases = {
      {{jobs + "abc.d1.red"}, jobs, "abc.d1.red", "abc.d1", "from the file", true, {}},
      {{}, "", "", "", "", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    restart();
    std::vector<std::string> status;
    bool save = false, print = false, run_on = false;
    std::string script = c.boxes.empty() ? "" : "answer 1\n";
    run(c.args, script + "menu 40007\n", [&](const kit::Message& m) {
      if (m.kind != kit::MsgKind::None) return;
      for (int32_t i = 1; i <= 6; ++i) status.push_back(res::status_bar_contents(i));
      save = res::menu_is_enabled(40005), print = res::menu_is_enabled(40006), run_on = res::menu_is_enabled(40008);
    });
    if (!c.work_dir.empty()) {
      EXPECT_EQ(front().work_dir, c.work_dir);
    }
    EXPECT_EQ(front().job_file, c.file);
    EXPECT_EQ(job().job_code, c.code);
    EXPECT_EQ(job().title, c.title);
    EXPECT_EQ(save, c.actions);
    EXPECT_EQ(print, c.actions);
    EXPECT_EQ(run_on, c.actions);
    EXPECT_EQ(boxes(), c.boxes);
    ASSERT_EQ(status.size(), 6u);
    EXPECT_EQ(status[0], "Work Directory:");
    EXPECT_EQ(status[2], "Code File:");
    EXPECT_EQ(status[3], c.code);
    EXPECT_EQ(status[4], "Date:");
    EXPECT_EQ(status[5], "05/03/2026");
  }
  // A job file named on the command line that cannot be found: its box, then the end.
  restart();
  res::play_script("answer 1\n");
  EXPECT_EQ(gpilvore::Data_Reduction_Gui_Main({jobs + "none.red"}), 1);
  EXPECT_TRUE(res::script_finished());
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | Cannot Found the Input Pilvore File!"});
  // A job file that stands but cannot be read is not "not found": the box says the open's reason.
  const std::pair<std::string, std::function<void(const fs::path&)>> unreadable[] = {
      {"is a folder", [](const fs::path& p) { fs::create_directories(p); }},
      {"Too many levels of symbolic links", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }},
  };
  for (const auto& [reason, make] : unreadable) {
    SCOPED_TRACE(reason);
    restart();
    make(fs::path(jobs) / "job.red");
    res::play_script("answer 1\n");
    EXPECT_EQ(gpilvore::Data_Reduction_Gui_Main({jobs + "job.red"}), 1);
    EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | Open procedure was impossible for the Input Pilvore File! (" +
                                                 reason + ")"});
    fs::remove(fs::path(jobs) / "job.red");
  }
  // The job read from the file: reflection file without its blanks, OUTFIL kept apart.
  restart();
  run({jobs + "abc.d1.red"}, "menu 40007\n");
  EXPECT_EQ(job().input_file, "data.hkl");
  EXPECT_EQ(job().output_code, "xyz");
}

TEST_F(Gpilvore, CheckRefusesBadFieldsAndTakesTheGoodOnes) {
  const std::string good = "type 1006 \"5 6 7 90 90 90\"\n";
  static const std::string long_name = "/a/deep/folder/" + std::string(200, 'r') + ".hkl";
  static const std::string too_long = "/a/deep/folder/" + std::string(250, 'r') + ".hkl";
  struct Case {
    std::string name, script, box;  // box: "" when the check passes
    std::function<void()> expect;
  };
  const std::vector<Case> cases = {
      {"five numbers", "type 1006 \"5 6 7 90 90\"\n", "Bad Cell Parameters were introduced!", [] { EXPECT_FALSE(job().cell_given); }},
      {"blank cell", "", "Bad Cell Parameters were introduced!", [] { EXPECT_FALSE(job().cell_given); }},
      // Six numbers whose volume (1e38) or square (1e20) single precision cannot hold.
      {"an edge of 1e38", "type 1006 \"1e38 6 7 90 90 90\"\n", "Bad Cell Parameters were introduced!",
       [] { EXPECT_FALSE(job().cell_given); }},
      {"an edge of 1e20", "type 1006 \"5 1e20 7 90 90 90\"\n", "Bad Cell Parameters were introduced!",
       [] { EXPECT_FALSE(job().cell_given); }},
      {"identity", good + "type 1019 \"1 0 0 0 1 0 0 0 1\"\n", "",
       [] {
         EXPECT_TRUE(job().trans_given);
         EXPECT_EQ(job().trans, (gpilvore::Matrix{1, 0, 0, 0, 1, 0, 0, 0, 1}));
       }},
      {"eight numbers", good + "type 1019 \"1 0 0 0 1 0 0 0\"\n", "Incorrect Transformation Matrix!",
       [] { EXPECT_FALSE(job().trans_given); }},
      {"k two numbers", good + "type 1021 \"0.5 0\"\n", "Incorrect Propagation Vector!", [] { EXPECT_FALSE(job().kvec_given); }},
      {"twin matrix", good + "check 1025 1\nspin 1037 1\ncell 1038 1,1 \"1 0 0\"\n", "Bad TWIN Matrix parameters!", [] {}},
      {"ub", good + "check 1025 1\ntype 1042 \"1 2\"\n", "Bad UB Matrix parameters!", [] {}},
      {"ub transformation", good + "check 1025 1\ntype 1043 \"1 2 3\"\n", "Bad UB-Tranf Vector parameters!", [] {}},
      {"bad reals are not given", good + "type 1016 \"abc\"\ntype 1045 \"x\"\n", "",
       [] {
         EXPECT_FALSE(job().wave_given);
         EXPECT_FALSE(job().scale_given);
         EXPECT_EQ(job().cell, (std::array<float, 6>{5, 6, 7, 90, 90, 90}));
       }},
      {"twin with a blank domain", good + "check 1025 1\nspin 1037 1\nspin 1037 2\ncell 1038 1,2 \"0 1 0 1 0 0 0 0 1\"\n"
                                          "type 1042 \"1 0 0 0 1 0 0 0 1\"\n", "",
       [] {
         EXPECT_TRUE(job().twin_given);
         EXPECT_EQ(job().domain_count, 2);
         EXPECT_EQ(job().domains[0], gpilvore::Matrix{});
         EXPECT_TRUE(job().ub_given);
         EXPECT_FALSE(job().twin_trf_given);
       }},
      // The names are taken whole; pilvore reads them from a field of 256 characters.
      {"a long reflection file name", good + "type 1011 \"" + long_name + "\"\n", "",
       [] { EXPECT_EQ(job().input_file, long_name); }},
      {"a reflection file name beyond the job file's field", good + "type 1011 \"" + too_long + "\"\n",
       "The name " + too_long + " is longer than the 256 characters a Pilvore job file holds", [] {}},
      {"a code beyond the job file's field", good + "type 1004 \"" + too_long + "\"\n",
       "The name " + too_long + " is longer than the 256 characters a Pilvore job file holds", [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    // Save: an error box ends it; a passing check reaches the file selector, cancelled here.
    // The last field left enables Save.
    run({}, "type 1008 \"P 1\"\n" + c.script + "type 1002 \"t\"\nmenu 40005\nanswer " + (c.box.empty() ? "0" : "1") + "\nmenu 40007\n");
    EXPECT_EQ(boxes(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{"Error Message | " + c.box});
    c.expect();
  }
}

TEST_F(Gpilvore, DialogFollowsTheKVectorAndTheDomainCount) {
  bool average_on = true;
  run({}, "check 1022 1\ntype 1021 \"0.5 0 0\"\ntype 1002 \"t\"\ncheck 1022 1\ncheck 1025 1\nspin 1037 1\nspin 1037 2\n"
          "spin 1037 3\nspin 1037 4\nmenu 40007\n",
      [&](const kit::Message& m) {
        if (m.kind == kit::MsgKind::FieldChanged && m.value1 == ctl::domains_average && m.value2 == ctl::domains_average &&
            !job().kvec_given)
          average_on = res::get_check(ctl::domains_average);
      });
  EXPECT_FALSE(average_on);  // without three numbers the box does not stay on
  EXPECT_EQ(res::log().of("box").size(), 0u);
  EXPECT_TRUE(job().kvec_given);
  EXPECT_EQ(job().domain_count, 4);

  // 3 -> 4 adds "Domain 4"; 2 -> 1 blanks row 2 while three rows stay.
  restart();
  struct Seen {
    int32_t rows = 0;
    std::vector<std::string> labels;
    bool cell2 = true;
  } at4, at1;
  run({}, "check 1025 1\nspin 1037 1\nspin 1037 2\nspin 1037 3\nspin 1037 4\nspin 1037 3\nspin 1037 2\nspin 1037 1\nmenu 40007\n",
      [&](const kit::Message& m) {
        if (m.kind != kit::MsgKind::FieldChanged || m.value1 != ctl::domain_count) return;
        Seen s;
        s.rows = res::grid_row_count(ctl::domain_grid);
        for (int32_t r = 1; r <= s.rows; ++r) s.labels.push_back(res::get_grid_row_label(ctl::domain_grid, r));
        s.cell2 = res::get_cell_state(ctl::domain_grid, 1, 2) == kit::FieldState::Enabled;
        if (job().domain_count == 4) at4 = s;
        if (job().domain_count == 1) at1 = s;
      });
  EXPECT_EQ(at4.rows, 4);
  EXPECT_EQ(at4.labels, (std::vector<std::string>{"Domain 1", "Domain 2", "Domain 3", "Domain 4"}));
  EXPECT_EQ(at1.rows, 3);
  EXPECT_EQ(at1.labels, (std::vector<std::string>{"Domain 1", "", ""}));
  EXPECT_FALSE(at1.cell2);
}

TEST(GpilvoreFile, WriterLayoutsAndReaderRoundTrip) {
  EXPECT_EQ(gpilvore::red_file_lines(full_job()), full_lines);
  gpilvore::Data_Reduction_Gui_Job back;
  EXPECT_EQ(gpilvore::read_red_lines(full_lines, back), "");
  back.job_code = "abc.d1";
  back.output_code = "other";
  EXPECT_EQ(gpilvore::red_file_lines(back), full_lines);  // epsilon, other lines and matrices kept
  EXPECT_EQ(back.epsil, 0.05f);

  // A job not given: only the three first lines and the data kind.
  gpilvore::Data_Reduction_Gui_Job empty;
  EXPECT_EQ(gpilvore::red_file_lines(empty), (std::vector<std::string>{"TITLE ", "INPFIL ", "OUTFIL ", "HKL_T    0"}));
}

TEST(GpilvoreFile, ReaderCases) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    std::string fault;
    std::function<void(const gpilvore::Data_Reduction_Gui_Job&)> expect;
  };
  const std::vector<Case> cases = {
      {"inpfil with blanks, outfil", {"INPFIL    data.hkl  ", "  outfil xyz", "HKL_T 9"}, "",
       [](const auto& j) {
         EXPECT_EQ(j.input_file, "data.hkl");
         EXPECT_EQ(j.output_code, "xyz");
         EXPECT_EQ(j.format_code, 9);  // kept though the list cannot show it
       }},
      {"twin block to the end of the file", {"TWIN", "# a comment", "TWIN_mat 1 0 0 0 1 0 0 0 1 ! first", "TWIN_mac D19 ! here"}, "",
       [](const auto& j) {
         EXPECT_TRUE(j.twin_given);
         EXPECT_EQ(j.domain_count, 1);
         EXPECT_EQ(j.twin_mac, "D19");
       }},
      {"# outside the block is a line of its own", {"# note", "   ! skipped", "", "SPGR P 1"}, "",
       [](const auto& j) {
         EXPECT_EQ(j.other_lines, std::vector<std::string>{"# note"});
         EXPECT_EQ(j.space_group, "P 1");
       }},
      {"type 4", {"TWIN ", "TWIN_typ 4", "TWIN_end"}, "Illegal TWIN_typ: It should be 1,2 or 3!", [](const auto&) {}},
      {"bad matrix", {"TWIN ", "TWIN_ubm 1 0 x", "TWIN_end"}, "Error reading the TWIN law file, item: TWIN_ubm",
       [](const auto& j) { EXPECT_TRUE(j.ub_given); }},
      {"bad k", {"TITLE kept", "KVEC 0.5 a 0", "CELL 1 2 3 90 90 90"}, "Error reading the propagation vector!",
       [](const auto& j) {
         EXPECT_EQ(j.title, "kept");
         EXPECT_FALSE(j.cell_given);  // reading ended at the fault
       }},
      {"Inf in the cell", {"TITLE kept", "CELL   Inf 9.1 10.4 90 104.5 90", "WAVE 0.71"},
       "line 2: CELL   Inf 9.1 10.4 90 104.5 90", [](const auto& j) { EXPECT_FALSE(j.wave_given); }},
      {"1e40 beyond single precision", {"WAVE   1e40"}, "line 1: WAVE   1e40", [](const auto&) {}},
      {"NaN in a twin matrix", {"TWIN", "TWIN_mat 1 0 0 0 NaN 0 0 0 1", "TWIN_end"}, "line 2: TWIN_mat 1 0 0 0 NaN 0 0 0 1",
       [](const auto&) {}},
      {"lines after the block", {"TWIN", "TWIN_typ 3", "TWIN_spg  F m -3 m", "TWIN_end", "WAVE 0.71", "EPSIL 0.01", "NFRDL"}, "",
       [](const auto& j) {
         EXPECT_EQ(j.twin_type, 3);
         EXPECT_EQ(j.twin_spg, "F m -3 m");
         EXPECT_TRUE(j.wave_given);
         EXPECT_FLOAT_EQ(j.epsil, 0.01f);
         EXPECT_FALSE(j.friedel);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gpilvore::Data_Reduction_Gui_Job j;
    EXPECT_EQ(gpilvore::read_red_lines(c.lines, j), c.fault);
    c.expect(j);
  }
}

// What the front end writes is what pilvore's own reader takes.
TEST(GpilvoreFile, PilvoreReadsTheWrittenJob) {
  gpilvore::Data_Reduction_Gui_Job j = full_job();
  j.other_lines.clear();
  std::vector<std::string> lines = gpilvore::red_file_lines(j);
  std::ostringstream con;
  fio::LineReader console;
  pilvore::Run run(con, console);
  run.job.title = lines[0];
  fio::LineReader file(std::vector<std::string>(lines.begin() + 1, lines.end()), "abc.d1.red");
  pilvore::read_job_file(run, file);
  const pilvore::Data_Reduction_Job& p = run.job;
  EXPECT_EQ(p.input_file, "data.hkl");
  EXPECT_EQ(p.output_code, "abc.d1");
  EXPECT_TRUE(p.cell_given);
  EXPECT_TRUE(p.wavelength_given);
  EXPECT_FLOAT_EQ(p.wavelength, 0.84f);
  EXPECT_EQ(p.data_kind, 4);
  EXPECT_TRUE(p.trans_given);
  EXPECT_FALSE(p.friedel);
  EXPECT_TRUE(p.scale_given);
  EXPECT_FLOAT_EQ(p.scale, 1.5f);
  EXPECT_TRUE(p.powder);
  EXPECT_TRUE(p.epsilon_given);
  EXPECT_TRUE(p.kvec_given);
  EXPECT_FLOAT_EQ(p.kvec[2], -0.25f);
  EXPECT_TRUE(p.domain);
  EXPECT_TRUE(p.twin);
  EXPECT_EQ(run.twin.n_domains, 2);
  EXPECT_EQ(run.twin.law_type, 2);
  EXPECT_TRUE(run.twin.ub_given);
  EXPECT_TRUE(run.twin.spg_given);
}

TEST_F(Gpilvore, SaveWritesTheJobAndFailuresKeepItShown) {
  const std::string red = dir() + "/abc.d1.red";
  write_file(red, "TITLE first\nINPFIL d.hkl\nOUTFIL xyz\nCELL 5 5 5 90 90 90\nHKL_T 1\nWARN 2.0\n");
  // Save under the proposed name: OUTFIL is the code and the viewers follow it.
  run({red}, "menu 40005\nanswer 1 \"" + red + "\"\nmenu 40007\n");
  EXPECT_EQ(boxes(), std::vector<std::string>{});
  const std::vector<std::string> l = file_lines(red);
  ASSERT_GE(l.size(), 6u);
  EXPECT_EQ(l[2], "OUTFIL abc.d1");
  EXPECT_EQ(l.back(), "WARN 2.0");
  EXPECT_EQ(job().output_code, "abc.d1");

  // The same job saved in a folder of more than 300 characters: written there, whole.
  restart();
  const fs::path deep = murv_test::make_long_job_folder(scratch_->dir() / "jobs");
  const std::string deep_red = (deep / "abc.d1.red").string();
  fs::copy_file(red, deep_red);
  run({deep_red}, "menu 40005\nanswer 1 \"" + deep_red + "\"\nmenu 40007\n");
  EXPECT_EQ(boxes(), std::vector<std::string>{});
  const std::vector<std::string> d = file_lines(deep_red);
  ASSERT_GE(d.size(), 6u);
  EXPECT_EQ(d[2], "OUTFIL abc.d1");
  EXPECT_EQ(front().job_file, "abc.d1.red");
  EXPECT_TRUE(fs::equivalent(front().work_dir, deep)) << front().work_dir;

  // A file that cannot be written: the message, the old file whole, the program goes on.
  restart();
  // A directory of the chosen name can be written by no one, root included.
  const std::string locked = dir() + "/locked.red";
  fs::create_directories(locked);
  run({red}, "menu 40005\nanswer 1 \"" + locked + "\"\nanswer 1\ntype 1002 \"still here\"\nmenu 40007\n");
  EXPECT_TRUE(fs::is_directory(locked));
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | Save procedure was impossible for the Input Pilvore "
                                              "File! The file locked.red cannot be written: Is a directory"});
  EXPECT_EQ(front().job_file, "abc.d1.red");  // the script went on after the failure

  // A damaged file chosen by Open: the message, the job shown before stays.
  restart();
  const std::string bad = dir() + "/bad.red";
  write_file(bad, "TITLE bad\nTWIN\nTWIN_typ 7\n");
  run({red}, "menu 40003\nanswer 1 \"" + bad + "\"\nanswer 1\nmenu 40007\n");
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | Illegal TWIN_typ: It should be 1,2 or 3!"});
  EXPECT_EQ(job().job_code, "abc.d1");
  EXPECT_EQ(job().title, "first");
}

// The kit's writes on the program's behalf (a picture, a page saved to a file) never replace
// the job file or the reflection file it reads, while the job's own Save writes the job.
TEST_F(Gpilvore, NoWriteOfTheKitReplacesTheJobOrItsData) {
  const std::string red = dir() + "/abc.red", hkl = dir() + "/d.hkl";
  write_file(red, "TITLE first\nINPFIL d.hkl\nOUTFIL xyz\nCELL 5 5 5 90 90 90\nHKL_T 1\nWARN 2.0\n");
  write_file(hkl, "reflections\n");
  std::vector<bool> written;
  run({red}, "answer 1\nanswer 1\nmenu 40005\nanswer 1 \"" + red + "\"\nmenu 40007\n", [&](const kit::Message& m) {
    if (m.kind != kit::MsgKind::None || !written.empty()) return;
    for (const std::string& f : {red, hkl}) written.push_back(kit::gfx::save_file(f, "a picture\n"));
  });
  EXPECT_EQ(written, (std::vector<bool>{false, false}));
  auto refusal = [](const std::string& output, const std::string& input) {
    return "Error Message | Cannot open file '" + output + "': it would replace the input file '" + input +
           "' of this run, which is left as it was";
  };
  EXPECT_EQ(boxes(), (std::vector<std::string>{refusal(red, "abc.red"), refusal(hkl, "d.hkl")}));
  EXPECT_EQ(file_lines(hkl), std::vector<std::string>{"reflections"});
  const std::vector<std::string> saved = file_lines(red);
  ASSERT_GE(saved.size(), 3u);
  EXPECT_EQ(saved[2], "OUTFIL abc");
}

// Browse puts the chosen reflection file into the dialog and enables Save and Run; a data
// kind the list cannot show survives a save until another item is picked.
TEST_F(Gpilvore, BrowseAndAKindOutsideTheList) {
  const std::string red = dir() + "/k9.red";
  write_file(red, "TITLE t\nINPFIL r.hkl\nOUTFIL k9\nCELL 5 5 5 90 90 90\nHKL_T 9\n");
  run({red}, "click 1012\nanswer 1 \"" + dir() + "/new.hkl\"\nmenu 40005\nanswer 1 \"" + red + "\"\nmenu 40007\n");
  std::vector<std::string> l = file_lines(red);
  ASSERT_GE(l.size(), 6u);
  EXPECT_EQ(l[1], "INPFIL " + dir() + "/new.hkl");
  EXPECT_EQ(l[4], "WAVE      1.00000");  // the 1.0 the dialog shows for a wavelength not given
  EXPECT_EQ(l[5], "HKL_T    9");
  restart();
  run({red}, "select 1014 3\nmenu 40005\nanswer 1 \"" + red + "\"\nmenu 40007\n");
  l = file_lines(red);
  ASSERT_GE(l.size(), 6u);
  EXPECT_EQ(l[5], "HKL_T    2");
}

TEST_F(Gpilvore, RunViewersAndPrint) {
  kit_test::StandInSpooler spooler;
  // A blank code: the box, nothing started.
  run({}, "type 1002 \"t\"\ntype 1006 \"x\"\nmenu 40008\nanswer 1\nmenu 40007\n");
  EXPECT_EQ(boxes(), std::vector<std::string>{"Information Message | The input file passed to Pilvore program was empty!"});
  EXPECT_TRUE(res::log().of("run").empty());

  // The four viewers name output_code's or job_code's files; a missing one is reported.
  restart();
  const std::string red = dir() + "/job.red";
  write_file(red, "TITLE t\nINPFIL r.hkl\nOUTFIL xyz\nHKL_T 4\n");
  write_file(dir() + "/xyz.out", "listing\n");
  run({red}, "menu 40012\nclose 1\nmenu 40013\nclose 2\nmenu 40014\nanswer 1\nmenu 40015\nanswer 1\nmenu 40006\nmenu 40007\n");
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Information Message | The file xyz.rej does not exist!",
                                               "Information Message | The file xyz.int does not exist!"}));
  const std::string log = testing::PrintToString(res::log().lines());
  EXPECT_NE(log.find("xyz.out"), std::string::npos) << log;
  EXPECT_NE(log.find("job.red"), std::string::npos) << log;
  EXPECT_NE(log.find("Pilvore Text Editor"), std::string::npos) << log;
  EXPECT_EQ(res::log().of("print"), std::vector<std::string>{"job.red"});
  EXPECT_EQ(spooler.jobs().size(), 1u);
  // The manual with KORVALIN unset does nothing; with it, the html page of the suite.
  restart();
  run({}, "menu 40010\nmenu 40007\n");
  EXPECT_TRUE(res::log().of("help").empty());
  restart();
  setenv("KORVALIN", "/opt/korvalin", 1);
  run({}, "menu 40010\nanswer 1\nmenu 40007\n");  // the kit's box for a page not installed
  unsetenv("KORVALIN");
  EXPECT_EQ(res::log().of("help"), std::vector<std::string>{"/opt/korvalin/Html/pilvore.html"});
}

// pilvore of the build tree on a job written by the front end: code.out shown in the editor.
// Without a terminal on PATH nothing starts and the box names the terminal looked for and only
// the help there is (the front end keeps no prefix setting, so none is offered); the
// terminal is then a stand-in named xterm that runs the command it is given (the real xterm
// runs in windowed_programs_start_in_xterm_xcb).
TEST_F(Gpilvore, RealRunOfPilvore) {
  fs::copy_file(std::string(KV_PILVORE_DATA) + "/pilvore_golden.col", scratch_->dir() / "g.col");
  const std::string red = dir() + "/g.red";
  write_file(red, "TITLE golden listing\nINPFIL g.col\nOUTFIL g\nSPGR P -1\nHKL_T 4\n");
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", KV_PILVORE_DIR, 1);
  run({red}, "menu 40008\nanswer 1\nmenu 40007\n");
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0],
            "Error Message | No terminal program was found to run pilvore in: looked for xterm beside this program and "
            "on PATH. Install xterm (scripts/install-deps does).");
  EXPECT_FALSE(fs::exists(scratch_->dir() / "g.out"));
  restart();
  const fs::path bin = scratch_->dir() / "bin";
  fs::create_directories(bin);
  // A terminal that runs what follows its -e.
  write_file(bin / "xterm", "#!/bin/sh\nwhile [ \"$1\" != -e ]; do shift; done\nshift\nexec \"$@\"\n");
  fs::permissions(bin / "xterm", fs::perms::owner_all);
  setenv("PATH", (bin.string() + ":" + KV_PILVORE_DIR + ":" + path).c_str(), 1);
  run({red}, "menu 40008\nclose 1\nmenu 40007\n");
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(boxes(), std::vector<std::string>{});
  EXPECT_TRUE(fs::exists(scratch_->dir() / "g.out"));
  EXPECT_EQ(res::log().of("editor"), std::vector<std::string>{"g.out"});
}

// Run starts {terminal prefix, "pilvore", code} (an xterm with the geometry that puts its
// window within the screen) with an empty standard input in the working
// directory; pictures of the main window with a twin job, of the viewer and of About.
TEST_F(Gpilvore, RunCommandAndScreens) {
  const std::string red = dir() + "/abc.d1.red";
  std::vector<std::string> lines = full_lines;
  write_file(red, "");
  {
    std::ofstream out(red);
    for (const std::string& l : lines) out << l << "\n";
  }
  write_file(dir() + "/abc.d1.out", "listing of abc.d1\n");
  fio::ProcessRecorder rec;
  run({red}, "shot gpilvore_main\nmenu 40008\nshot gpilvore_viewer\nclose 1\nmenu 40011\nshot gpilvore_about\nclick 1\nmenu 40007\n");
  ASSERT_EQ(rec.calls().size(), 1u);
  std::vector<std::string> want = kit::os::terminal_prefix();
  // An xterm's window is put within the screen.
  const auto [sw, sh] = res::screen_size();
  if (fs::path(want.front()).filename() == "xterm")
    want.insert(want.begin() + 1, {"-geometry", kit::os::terminal_geometry(sw, sh)});
  want.push_back("pilvore");
  want.push_back("abc.d1");
  EXPECT_EQ(rec.calls()[0].argv, want);
  EXPECT_TRUE(rec.calls()[0].options.empty_stdin);
  EXPECT_EQ(rec.calls()[0].directory, dir());
  // OUTFIL abc.d1 was read, so the listing shown is abc.d1.out.
  EXPECT_EQ(res::log().of("editor"), std::vector<std::string>{"abc.d1.out"});
  EXPECT_EQ(boxes(), std::vector<std::string>{});
}

}  // namespace
