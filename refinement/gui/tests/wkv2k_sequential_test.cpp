// Load in normal mode, the sequential mode (command-line and dialog forms, its log, the kept
// outputs) and the stop and finish requests of the status file, driven headless. The run's
// stages are stand-ins; the end-of-run stand-in leaves the files a run writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "murvlib/tests/scratch_support.h"
#include "refinement/gui/tests/wkv2k_test_support.h"
#include "refinement/gui/wkv2k_state.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "refinement/run/kv_series.h"
#include "runtime/clock.h"
#include "runtime/errors.h"

namespace {

namespace fs = std::filesystem;
namespace res = kit::res;
using wkv2k::gui;
using wkv2k_test::GuiFixture;
using wkv2k_test::stand_ins;

const std::string Job_0 = "title\n!Job Npr Nba\n   0   5   0\n";

class GuiParts : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    start();
  }
  // The program's parts bound as at start-up, with the boxes through the kit.
  void start() {
    wkv2k::bind_window_sink();
    wkv2k::bind_gui_parts();
    kv::front().Path_Sep = "/";
  }
  void fresh() {
    fresh_directory();
    start();
  }
  static std::string read(const std::string& name) { return murv_test::slurp(name); }
  static bool has(const std::string& name) { return fs::exists(name); }
};

// ---- Load ---------------------------------------------------------------------------------------

TEST_F(GuiParts, LoadTable) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string script;
    bool cancelled;
    const char* job, *data, *ext;
    std::vector<std::string> boxes;
    int32_t dialogs;  // file dialogs shown
  };
  const std::string npatt = "title\n! comment\nNPATT 1 1\nW_PAT 1.0\n   0   5\n";
  const std::string job_m2 = "title\n!Job Npr\n  -2   5\n";
  const std::string job_2 = "title\n!Job Npr\n   2   5\n";
  const Case cases[] = {
      {"job.dat beside it", {{"job.pcr", Job_0}, {"job.dat", "x"}}, "answer 1 \"job.pcr\"\n", false, "job", "job",
       ".dat", {}, 1},
      {"NPATT before the job line", {{"m.pcr", npatt}}, "answer 1 \"m.pcr\"\n", false, "m", "m", "", {}, 1},
      {"Job 2 needs no data", {{"c.pcr", job_2}}, "answer 1 \"c.pcr\"\n", false, "c", "c", "", {}, 1},
      {"Job -2 seeks its data", {{"c.pcr", job_m2}, {"c1.int", "x"}}, "answer 1 \"c.pcr\"\n", false, "c", "c", ".int",
       {}, 1},
      {"data dialog cancelled", {{"job.pcr", Job_0}}, "answer 1 \"job.pcr\"\nanswer 0\n", true, "job", "", "", {}, 2},
      {"first dialog cancelled", {{"job.pcr", Job_0}}, "answer 0\n", true, "", "", "", {}, 1},
      {"cannot be opened", {}, "answer 1 \"ghost.pcr\"\nanswer 1\nanswer 0\n", true, "ghost", "", "",
       {"Error Message | ! error opening the ghost.pcr file !"}, 2},
      {"empty file", {{"e.pcr", ""}}, "answer 1 \"e.pcr\"\nanswer 1\nanswer 0\n", true, "e", "", "",
       {"Error Message | ! Error reading the e.pcr file !"}, 2},
      {"job line without a number", {{"b.pcr", "title\n!Job\n  abc\n"}}, "answer 1 \"b.pcr\"\nanswer 1\nanswer 0\n",
       true, "b", "", "", {"Error Message | ! Error reading the b.pcr file !"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    for (const auto& [n, text] : c.files) write(n, text);
    res::play_script(c.script);
    EXPECT_EQ(wkv2k::Select_Pcr_And_Data_Files(), c.cancelled);
    EXPECT_TRUE(res::script_finished());
    EXPECT_EQ(kv::front().File_Code(0).trim(), c.job);
    EXPECT_EQ(kv::front().File_Code(1).trim(), c.data);
    EXPECT_EQ(kv::front().Data_File_Ext(1).trim(), c.ext);
    EXPECT_EQ(boxes(), c.boxes);
    const std::vector<std::string> dialogs = res::log().of("file");
    ASSERT_EQ(int32_t(dialogs.size()), c.dialogs);
    EXPECT_EQ(dialogs[0], "Select input PCR file | PCR files|*.pcr;*.new| | 12");
  }
}

TEST_F(GuiParts, LoadOfANewFile) {
  // job.new replaces job.pcr before anything is read.
  write("job.pcr", "old\n");
  write("job.new", Job_0);
  write("job.dat", "x");
  res::play_script("answer 1 \"job.new\"\n");
  EXPECT_FALSE(wkv2k::Select_Pcr_And_Data_Files());
  EXPECT_EQ(read("job.pcr"), Job_0);
  EXPECT_EQ(kv::front().File_Code(0).trim(), "job");
  EXPECT_EQ(kv::front().Working_Dir.trim(), work_.string() + "/");
  // job.New is read as it is: no copy, the code cut at its dot.
  fresh();
  write("job.pcr", "old\n");
  write("job.New", "title\nNPATT 1\n 0\n");
  res::play_script("answer 1 \"job.New\"\n");
  EXPECT_FALSE(wkv2k::Select_Pcr_And_Data_Files());
  EXPECT_EQ(read("job.pcr"), "old\n");
  EXPECT_EQ(kv::front().File_Code(0).trim(), "job");
  EXPECT_EQ(kv::front().File_Code(1).trim(), "job");  // NPATT: no data file asked for
  // A copy that fails keeps job.pcr whole, shows its box and cancels the load.
  fresh();
  write("job.pcr", "old\n");
  fs::create_directory("job.new");  // a directory: it cannot be read
  res::play_script("answer 1 \"job.new\"\nanswer 1\n");
  EXPECT_TRUE(wkv2k::Select_Pcr_And_Data_Files());
  EXPECT_EQ(read("job.pcr"), "old\n");
  EXPECT_EQ(
      boxes(),
      (std::vector<std::string>{"Error Message | ! Error copying the job.new file to job.pcr ! (Cannot read file '" +
                                                (fs::current_path() / "job.new").string() + "': Is a directory)"}));
}

TEST_F(GuiParts, LoadOfADataFileElsewhere) {
  write("job.pcr", Job_0);
  const fs::path other = scratch_->dir() / "data";
  fs::create_directories(other);
  res::play_script("answer 1 \"job.pcr\"\nanswer 1 \"" + (other / "scan.xye").string() + "\"\n");
  EXPECT_FALSE(wkv2k::Select_Pcr_And_Data_Files());
  EXPECT_EQ(kv::front().Working_Dir.trim(), other.string() + "/");
  EXPECT_EQ(kv::front().File_Code(1).trim(), "scan");
  EXPECT_EQ(kv::front().Data_File_Ext(1).trim(), ".xye");
  EXPECT_EQ(fs::current_path(), work_);
}

// ---- sequential mode ---------------------------------------------------------------------------

// Stand-ins for a run of the series: two phases, a Chi2, and the files the end of a run
// leaves (listing and summary come from the run itself).
void series_stand_ins(float chi2 = 1.5f) {
  wkv2k_test::stand_ins().on_read = [] { kv::runc().Nph = 2; };
  wkv2k_test::stand_ins().on_cycles = [chi2] { kv::cycle().Chi2_Global = chi2; };
  // The outputs named after the job, where its code points.
  kv::stages().End_Of_Run_Output = [](int32_t) {
    const std::string code = kv::front().File_Code(0).trim();
    for (const char* tail : {".prf", "1.hkl", "2.hkl", "1.mic", "_strain_1.str", "_size_2.siz", "_1.dis"})
      std::ofstream(code + tail) << code + tail << " of " << kv::front().File_Code(1).trim() << '\n';
  };
}

std::vector<std::string> data_of_runs(const std::vector<wkv2k_test::RunSeen>& runs) {
  std::vector<std::string> out;
  for (const auto& r : runs) out.push_back(r.data + r.ext);
  return out;
}

TEST_F(GuiParts, SeriesTable) {
  struct Case {
    const char* name;
    std::vector<std::string> data;  // data files present
    std::string command;
    std::vector<std::string> runs;
    int32_t numfile, width;
  };
  const Case cases[] = {
      {"three plain", {"data1.dat", "data2.dat", "data3.dat"}, "job data.dat 1 3 nnnnn",
       {"data1.dat", "data2.dat", "data3.dat"}, 3, 0},
      {"zero-padded width 3",
       {"d001.xy", "d002.xy", "d003.xy", "d004.xy", "d005.xy", "d006.xy", "d007.xy", "d008.xy", "d009.xy", "d010.xy"},
       "job d.xy 1 10",
       {"d001.xy", "d002.xy", "d003.xy", "d004.xy", "d005.xy", "d006.xy", "d007.xy", "d008.xy", "d009.xy", "d010.xy"},
       10, 3},
      {"downwards", {"s1.dat", "s2.dat", "s3.dat"}, "job s.dat 3 1", {"s3.dat", "s2.dat", "s1.dat"}, 3, 0},
      {"a missing number", {"m1.dat", "m2.dat", "m3.dat", "m4.dat", "m6.dat", "m7.dat", "m8.dat", "m9.dat", "m10.dat"},
       "job m.dat 1 10", {"m1.dat", "m2.dat", "m3.dat", "m4.dat", "m6.dat", "m7.dat", "m8.dat", "m9.dat", "m10.dat"},
       9, 0},
      {"a starting count", {"c1.dat", "c2.dat"}, "job c.dat 1 2 n n n n n 100", {"c1.dat", "c2.dat"}, 102, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    series_stand_ins();
    write("job.pcr", Job_0);
    for (const std::string& d : c.data) write(d, "x\n");
    wkv2k::Sequential_Mode_Gui(c.command);
    EXPECT_EQ(data_of_runs(runs()), c.runs);
    EXPECT_EQ(kv::front().Numfile, c.numfile);
    EXPECT_EQ(kv::front().Seq_Width, c.width);
    EXPECT_EQ(kv::front().Message_Unit, 6);
    EXPECT_TRUE(boxes().empty());
    EXPECT_FALSE(has("job.out") || has("job.sum"));  // removed after each run
    EXPECT_EQ(read("job_init_save.pcr"), Job_0);
    EXPECT_NE(gui().Text_Area.find(" => Number of processed files:" + fio::line("(i8)", c.numfile) + "\r\n"),
              std::string::npos);
  }
}

TEST_F(GuiParts, SeriesKeepsTheOutputsAskedFor) {
  series_stand_ins();
  write("job.pcr", Job_0);
  for (const char* d : {"data1.dat", "data2.dat"}) write(d, "x\n");
  kv::front().Seq_Keep(2) = false;
  fs::create_directory("data2_1.dis");  // a copy that cannot be made: named in the log
  wkv2k::Sequential_Mode_Gui("job data.dat 1 2 y n y y y");
  for (const char* kept : {"data1.prf", "data2.prf", "data1_1.mic", "data1_strain_1.str", "data2_size_2.siz",
                           "data1_1.dis"})
    EXPECT_TRUE(has(kept)) << kept;
  EXPECT_NE(read("job.log").find("\n => The file job_1.dis could not be copied to data2_1.dis: Is a directory\n"),
            std::string::npos);
  EXPECT_EQ(runs().size(), 2u);
  EXPECT_FALSE(has("data1_1.hkl"));
  EXPECT_EQ(read("data2.prf"), "job.prf of data2\n");
  EXPECT_TRUE(kv::front().Calc_File_Switch);
  // The command line only sets flags: HKL set now, the others kept from before.
  wkv2k::Sequential_Mode_Gui("job data.dat 1 1 ny");
  EXPECT_TRUE(has("data1_2.hkl"));
  for (int32_t k = 1; k <= 5; ++k) EXPECT_TRUE(kv::front().Seq_Keep(k)) << k;
  // Run in sequential mode repeats the series of the last arguments.
  stand_ins().runs.clear();
  gui().Seq_Command_Line = "job data.dat 2 2";
  kv::front().Sequential_Flag = 1;
  kv::Write_Banner_And_Run();
  EXPECT_EQ(data_of_runs(runs()), (std::vector<std::string>{"data2.dat"}));
  // The dialog form sets every flag from its boxes; the CALC switch, once set, stays.
  stand_ins().runs.clear();
  fs::remove("job_init_save.pcr");
  res::play_script("type 1007 \"job\"\ntype 1009 \"data\"\ntype 1011 \"dat\"\nspin 1014 1\nspin 1015 2\n"
                   "check 1017\nclick 1\n");
  wkv2k::Sequential_Mode_Gui("");
  EXPECT_EQ(data_of_runs(runs()), (std::vector<std::string>{"data1.dat", "data2.dat"}));
  EXPECT_EQ(kv::front().Data_File_Ext(1).trim(), ".dat");
  EXPECT_TRUE(kv::front().Seq_Keep(1));
  for (int32_t k = 2; k <= 5; ++k) EXPECT_FALSE(kv::front().Seq_Keep(k)) << k;
  EXPECT_TRUE(kv::front().Calc_File_Switch);
  EXPECT_TRUE(has("job_init_save.pcr"));  // the dialog form saves the starting file too
}

// A series of a job in another folder changes no folder, from its dialog as from the command
// line (a folder's dot is no extension): it takes the job's code and the data code as typed,
// writes its log and the starting control file's copy beside the job and keeps each output
// beside its data file, in the job's folder or in the folder typed in; the working directory
// stays as it was.
TEST_F(GuiParts, SeriesOfAJobInAnotherFolderChangesNoFolder) {
  const struct Row {
    const char* what;
    const char* command;  // "" for the dialog
    const char* data;     // the series' data code, as typed
  } rows[] = {{"the dialog", "", "sub.d/data"},
              {"the command line", "sub.d/job sub.d/data 1 2 y", "sub.d/data"},
              {"the data in the folder typed in", "sub.d/job data 1 2 y", "data"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    fresh();
    series_stand_ins();
    const fs::path start = fs::current_path();
    kv::front().Working_Dir = start.string() + "/";
    fs::create_directory("sub.d");
    write("sub.d/job.pcr", Job_0);
    const std::string data = r.data;
    for (const std::string& d : {data + "1.dat", data + "2.dat"}) write(d, "x\n");
    if (!*r.command)
      res::play_script("type 1007 \"sub.d/job\"\ntype 1009 \"sub.d/data\"\ntype 1011 \"dat\"\nspin 1014 1\n"
                       "spin 1015 2\ncheck 1017\nclick 1\n");
    wkv2k::Sequential_Mode_Gui(r.command);
    EXPECT_EQ(data_of_runs(runs()), (std::vector<std::string>{data + "1.dat", data + "2.dat"}));
    for (const wkv2k_test::RunSeen& run : runs()) EXPECT_EQ(run.job, "sub.d/job");
    EXPECT_EQ(fs::current_path(), start);
    EXPECT_EQ(kv::front().Working_Dir.trim(), start.string() + "/");
    const std::string written[] = {"sub.d/job.log", "sub.d/job_init_save.pcr", data + "1.prf", data + "2.prf"};
    for (const std::string& f : written)
      EXPECT_TRUE(fs::exists(start / f)) << f;
    EXPECT_EQ(read(data + "2.prf"), "sub.d/job.prf of " + data + "2\n");
    for (const fs::directory_entry& e : fs::directory_iterator(start))
      if (e.path().filename() != "sub.d" && !e.path().filename().string().starts_with("data"))
        ADD_FAILURE() << e.path() << " was written in the folder typed in";
  }
}

TEST_F(GuiParts, SeriesThatDoNotStart) {
  // Too few words, or numbers that do not read: the message, the stopping box, the end.
  for (const char* command : {"job", "job data.dat", "job data.dat one 3", "job data.dat 1"}) {
    SCOPED_TRACE(command);
    fresh();
    write("job.pcr", Job_0);
    res::play_script("answer 1\n");
    EXPECT_THROW(wkv2k::Sequential_Mode_Gui(command), fio::ProgramStop);
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Stop/Warning Box | Korvalin stopped!"}));
    EXPECT_NE(gui().Text_Area.find("  ==> Error in command line! cmd_line=" + std::string(command) + "\r\n"),
              std::string::npos);
    EXPECT_TRUE(runs().empty());
  }
  // Codes typed with a blank in them: the words split at blanks do not read, and the message
  // says that the blank is why; the same words without one say nothing more.
  const struct {
    std::vector<std::string> args;
    std::string rest;
    bool blank;
  } typed[] = {
      {{"seq", "sub b/pbso4", "sub b/scan", "1", "2", "nnnnn"}, "sub b/pbso4 sub b/scan 1 2 nnnnn", true},
      {{"seq", "job", "data.dat", "one", "3"}, "job data.dat one 3", false},
  };
  for (const auto& t : typed) {
    SCOPED_TRACE(t.rest);
    fresh();
    EXPECT_THROW(run(t.args, "answer 1\n"), fio::ProgramStop);
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Stop/Warning Box | Korvalin stopped!"}));
    const std::string& area = gui().Text_Area;
    const std::size_t error = area.find("  ==> Error in command line! cmd_line=" + t.rest + "\r\n");
    const std::size_t reason = area.find(std::string(kv::Series_Blank_Reason) + "\r\n");
    ASSERT_NE(error, std::string::npos) << area;
    if (t.blank) EXPECT_TRUE(reason != std::string::npos && reason > error) << area;
    else EXPECT_EQ(reason, std::string::npos) << area;
    EXPECT_TRUE(runs().empty());
  }
  // No data file with the first number, plain or padded: the lines, the box naming the last
  // name tried, and back to the window; the log keeps its header.
  fresh();
  write("job.pcr", Job_0);
  res::play_script("answer 1\n");
  wkv2k::Sequential_Mode_Gui("job none.dat 7 9");
  EXPECT_EQ(
      boxes(),
      (std::vector<std::string>{"Error Message | Abnormal end... Illegal format of data files' names!: none07"}));
  EXPECT_NE(gui().Text_Area.find(" =>  Command line: job none.dat 7 9\r\n =>  Initial file name: none7.dat\r\n"),
            std::string::npos);
  EXPECT_TRUE(runs().empty());
  EXPECT_NE(read("job.log").find(" => The code of the starting *.pcr file is:job\n"), std::string::npos);
  // A log that is one of the data files (the series x over x1.log of the code x1) is refused
  // before it is made: the reason, the box, and the data file as it was.
  fresh();
  write("x1.pcr", Job_0);
  write("x1.log", "data\n");
  res::play_script("answer 1\n");
  wkv2k::Sequential_Mode_Gui("x1 x.log 1 1");
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message | ! Error opening the x1.log file !"}));
  EXPECT_NE(gui().Text_Area.find("Cannot open file 'x1.log': it would replace the input file 'x1.log' of this run"),
            std::string::npos);
  EXPECT_EQ(read("x1.log"), "data\n");
  EXPECT_TRUE(runs().empty());
  // The dialog cancelled: nothing is run and no log is written.
  fresh();
  write("job.pcr", Job_0);
  res::play_script("type 1007 \"job\"\nclick 2\n");
  wkv2k::Sequential_Mode_Gui("");
  EXPECT_TRUE(runs().empty());
  EXPECT_FALSE(has("job.log"));
  EXPECT_FALSE(has("job_init_save.pcr"));
}

TEST_F(GuiParts, SeriesLogAndProgressLines) {
  const fio::FixedClock clock(fio::DateTime{2026, 3, 5, 9, 5, 7});
  series_stand_ins(2.25f);
  write("job.pcr", Job_0);
  const std::string stem = "a_data_file_with_a_name_long_enough_to_pass_column_sixty_";
  write(stem + "4.dat", "x\n");
  wkv2k::Sequential_Mode_Gui("job " + stem + ".dat 4 4");
  const std::string run_lines =
      "  \n"
      " => START Date:05/03/2026  Time => 09:05:07.000\n"
      " => Reading control file *.PCR ...\n"
      "  \n"
      "  \n"
      " =>              CPU Time:     0.000 seconds\n"
      " =>                            0.000 minutes\n"
      "  \n"
      " => END   Date:05/03/2026  Time => 09:05:07.000\n";
  const std::string log =
      "\n\n"
      "        **********************************************************\n"
      "        ** PROGRAM Korvalin.2k (Version 5.30 - Mar2012-KVR MKT) **\n"
      "        **********************************************************\n"
      "           Rietveld, Profile Matching & Integrated Intensity\n"
      "                Refinement of X-ray and/or Neutron Data\n"
      "             (Multi_Pattern: Windows-version - Sequential mode)\n"
      "\n"
      "                     L O G   F I L E\n"
      "\n\n"
      " => Analysis of data files of code: " + stem + "\n"
      "    between  numbers    4 and    4\n"
      " => The code of the starting *.pcr file is:job\n" +
      run_lines + std::string(80, '-') + "\n";
  EXPECT_EQ(read("job.log"), log);
  // The progress line: the name whole from column 6, ": Chi2 = " after it (past column 60).
  const std::string progress = " =>      ## Korvalin processing " + stem + "4.dat: Chi2 =    0.225E+01";
  const std::string area =
      "\r\n"
      " =>        **********************************************************\r\n"
      " =>        ** PROGRAM Korvalin.2k (Version 5.30 - Mar2012-KVR MKT) **\r\n"
      " =>        **********************************************************\r\n"
      " =>                       M U L T I -- P A T T E R N\r\n"
      " =>            Rietveld, Profile Matching & Integrated Intensity\r\n"
      " =>                 Refinement of X-ray and/or Neutron Data\r\n"
      " =>                           Sequential Mode\r\n"
      "\r\n"
      "\r\n"
      " =>    ----------------------------------------------------------------------------\r\n"
      " =>    -- Running Korvalin (Version 5.30 - Mar2012-KVR MKT) in sequential mode ...\r\n"
      " =>    ----------------------------------------------------------------------------\r\n"
      "\r\n"
      " =>  Command line: job " + stem + ".dat 4 4\r\n"
      "\r\n" + progress + "\r\n"
      " => Number of processed files:       1\r\n"
      " => Normal end...Details in job.log file\r\n";
  EXPECT_EQ(gui().Text_Area, area);
}

TEST(Fmt_Int_Width, DigitsWithoutLeadingBlanks) {
  const std::pair<int32_t, int32_t> cases[] = {{0, 9}, {1, 1}, {9, 1}, {10, 2}, {99999999, 8}, {100000000, 9}, {-5, 9}};
  for (const auto& [n, w] : cases) {
    SCOPED_TRACE(n);
    int32_t width = 0;
    EXPECT_EQ(wkv2k::Fmt_Int_Width(n, &width), "(a,i" + std::to_string(w) + ")");
    EXPECT_EQ(width, w);
  }
  EXPECT_EQ(fio::line(wkv2k::Fmt_Int_Width(4711), "data", 4711), "data4711");
}

// ---- stop and finish requests --------------------------------------------------------------------

TEST_F(GuiParts, StopAndFinishRequests) {
  struct Case {
    const char* name;
    const char* korvalin;  // nullptr: unset; "dir/": the directory with a separator
    const char* content;   // nullptr: no file
    int32_t cycle;         // after the check of cycle 3 with NCY 10
  };
  const Case cases[] = {
      {"no file", nullptr, nullptr, 3},
      {"empty first line", nullptr, "\nKORVALIN FINISH REQUIRED\n", 3},
      {"finish with blanks", nullptr, "  KORVALIN FINISH REQUIRED  \n", 11},
      {"finish written with CR LF", nullptr, "KORVALIN FINISH REQUIRED\r\n", 11},
      {"lower case", nullptr, "korvalin finish required\n", 3},
      {"a trailing word", nullptr, "KORVALIN FINISH REQUIRED now\n", 3},
      {"half written", nullptr, "KORVALIN FINI", 3},
      {"in KORVALIN", "dir", "KORVALIN FINISH REQUIRED\n", 11},
      {"KORVALIN ending with a separator", "dir/", "KORVALIN FINISH REQUIRED\n", 11},
  };
  const fs::path dir = scratch_->dir() / "suite";
  fs::create_directories(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(work_ / "korvalin.tmp");
    fs::remove(dir / "korvalin.tmp");
    if (c.korvalin) setenv("KORVALIN", (dir.string() + (std::string(c.korvalin) == "dir/" ? "/" : "")).c_str(), 1);
    else unsetenv("KORVALIN");
    if (c.content) write((c.korvalin ? dir : work_) / "korvalin.tmp", c.content);
    kv::runc().NCY = 10;
    int32_t cycle = 3;
    kv::Check_Stop_Request(cycle);  // the engine's call, through the window's sink
    EXPECT_EQ(cycle, c.cycle);
  }
  unsetenv("KORVALIN");
  EXPECT_TRUE(boxes().empty());
}

TEST_F(GuiParts, StopRequestEndsTheProgramKeepingTheListings) {
  write("job.pcr", Job_0);
  write("job.dat", "x\n");
  write("korvalin.tmp", "KORVALIN STOP REQUIRED\n");
  kv::front().File_Code(0) = "job";
  wkv2k_test::stand_ins().on_cycles = [] {
    kv::run_unit(kv::Unit_Listing)->out() << " => cycle 1 of the listing\n";
    int32_t cycle = 1;
    kv::Check_Stop_Request(cycle);
  };
  res::play_script("answer 1\n");
  try {
    kv::Run_One_Job(1);
    ADD_FAILURE() << "the stop request did not end the program";
  } catch (const fio::ProgramStop& s) {
    EXPECT_NE(s.status(), 0);
  }
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Stop/Warning Box | KORVALIN INTERRUPTED"}));
  EXPECT_NE(read("job.out").find(" => cycle 1 of the listing\n"), std::string::npos);
  EXPECT_NE(read("job.sum").find("** PROGRAM Korvalin.2k"), std::string::npos);
  EXPECT_EQ(read("korvalin.tmp"), "KORVALIN STOP REQUIRED\n");  // never written
}

}  // namespace
