// nelvin's run of orvast (the argument vector and options it starts, the messages and marks
// of each outcome, one real run of the built orvast with its map loaded), the command-line
// file and the choice of the listing to show.
#include <gtest/gtest.h>

#include "density_maps/nelvin.h"
#include "density_maps/tests/orvast_test_support.h"
#include "murvlib/murv_library.h"

namespace {

using namespace orvast_test;

// Everything the window would show, in order.
struct RecordUi : nelvin::NelvinUi {
  // One line goes in per call, so comparing the whole vector checks order, wording and missing or
  // extra calls together. The progress calls are not overridden here, so loading a map adds no
  // line for them.
  std::vector<std::string> log;
  // Consumed from the front, one per file chooser. A nullopt entry and an empty queue both act as
  // a cancelled dialog.
  std::deque<std::optional<std::string>> answers;
  // Logs the title alone; the flags and the offered name are ignored here and are checked by the
  // save dialog tests of the job.
  std::optional<std::string> select_file(std::string_view, std::string_view title, int, std::string_view) override {
    log.push_back("select " + std::string(title));
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
  void error_box(std::string_view text) override { log.push_back("error " + std::string(text)); }
  // The field number is joined to the word, so field 1 logs as "status1 ..." and field 2 as
  // "status2 ...".
  void status_text(int field, std::string_view text) override {
    log.push_back("status" + std::to_string(field) + " " + std::string(text));
  }
  void running_box(bool shown) override { log.push_back(shown ? "box 107" : "box down"); }
  void menu_state(int c, bool on) override { log.push_back("menu " + std::to_string(c) + (on ? " on" : " off")); }
};

// A process starter that records its calls and answers with the given result, writing the
// given console text where the program's output is sent.
struct Recorder {
  fio::ProcessResult result;
  std::string console;
  // Grows by one per start, so its size tells how often the program was started; options grows in
  // step with it under the same index.
  std::vector<std::vector<std::string>> argvs;
  std::vector<fio::ProcessOptions> options;
  // The returned function holds a pointer to this Recorder, which must therefore outlive the
  // runner and stay where it is.
  nelvin::ProcessRunner runner() {
    return [this](const std::vector<std::string>& a, const fio::ProcessOptions& o) {
      argvs.push_back(a);
      options.push_back(o);
      // The temporary stream is closed at the end of the statement, so the text is on disk before
      // the caller gets the result and reads the file. With no stdout path nothing is written.
      if (!o.stdout_path.empty()) std::ofstream(o.stdout_path, std::ios::binary) << console;
      return result;
    };
  }
};

// Builds a run that did start: the status keeps its default, and a signal other than 0 stands for
// a run that was ended by it.
fio::ProcessResult finished(int32_t code, int32_t signal = 0) {
  fio::ProcessResult r;
  r.finished = true;
  r.exit_code = code;
  r.signal = signal;
  return r;
}

// Each row pairs a process result and console text with the error box they must give; the loop
// then checks the whole sequence of window calls, the options of the start and the marks left in
// the state.
TEST(NelvinRun, ArgumentVectorMarksAndMessages) {
  struct Case {
    fio::ProcessResult result;
    std::string console;  // what orvast wrote on its console
    std::string box;      // empty: the run succeeded
  };
  // Only the status is set, so the message has to come from there and not from an exit code or
  // signal.
  fio::ProcessResult not_started;
  not_started.status = fio::Status::error(2, "cannot start orvast");
  const std::string failed = "Error executing Fourier Calculations: ";
  const std::string refused =
      "Cannot open file 'small.fout': it would replace the input file 'small.fout' of this run, which is left as it was";
  // The third row has two "Message Error" lines: the first must be dropped, the second kept
  // together with its continuation line. The " => " prefixes and carriage returns are stripped,
  // and the blank line ends the message, so the "Normal lines" text stays out of the box.
  const std::vector<Case> cases{
      {finished(0), " Orvast Program finished OK\n", ""},
      // orvast's last error on its console, with the lines that follow it, whatever came before.
      {finished(1), " listing text\n => Message Error: " + refused + "\n\n       Orvast Program finished in Error\n",
       failed + refused},
      {finished(1),
       " => Message Error: first\r\n => Message Error: Opening the Peaks Information File: x.pks\r\n"
       " => Cannot open file 'x.pks': Is a directory\r\n\r\n => Normal lines after a blank\r\n",
       failed + "Opening the Peaks Information File: x.pks\nCannot open file 'x.pks': Is a directory"},
      // Without an error on its console, the status says how it ended.
      {finished(1), "       Orvast Program finished in Error\n", failed + "orvast ended with exit status 1"},
      {finished(0, 9), "", failed + "orvast was ended by signal 9"},
      {not_started, "", failed + "cannot start orvast"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    nelvin::Fourier_Gui_State gs;
    // A name with a space and quotes shows that it reaches orvast as a single argument, with no
    // quoting or splitting on the way.
    gs.input_file = "my job \"x\".inp";
    gs.working_directory = "/data/maps";
    // Set before the run so that the check at the end of the loop body can tell "left alone" from
    // "never set".
    gs.modified = nelvin::mark_true;
    RecordUi ui;
    Recorder rec;
    rec.result = c.result;
    rec.console = c.console;
    nelvin::Run_Fourier_Console(gs, ui, rec.runner());
    const bool ok = c.box.empty();
    // Fatal on failure, because argvs[0] and options[0] are indexed below.
    ASSERT_EQ(rec.argvs.size(), 1u);
    EXPECT_EQ(rec.argvs[0], (std::vector<std::string>{"orvast", "my job \"x\".inp"}));
    EXPECT_EQ(rec.options[0].working_directory, "/data/maps");
    EXPECT_TRUE(rec.options[0].empty_stdin);
    EXPECT_TRUE(rec.options[0].wait);
    // The running box must be down and the status field blanked before the outcome is shown. The
    // outcome itself is either the menu entry switched on or the error box, and the file name is
    // shown again in both cases.
    std::vector<std::string> want{"status1 Orvast Program is running...", "box 107", "box down", "status1  "};
    want.push_back(ok ? "menu 40022 on" : "error " + c.box);
    want.push_back("status2 File: my job \"x\".inp");
    EXPECT_EQ(ui.log, want);
    // The two marks are opposites after a run: a success sets run_done and leaves err clear, a
    // failure does the reverse.
    EXPECT_EQ(nelvin::is_set(gs.run_done), ok);
    EXPECT_EQ(nelvin::is_set(gs.err), !ok);
    // The console text is caught in a file of its own, gone after the run.
    ASSERT_FALSE(rec.options[0].stdout_path.empty());
    EXPECT_TRUE(rec.options[0].stderr_to_stdout);
    EXPECT_FALSE(std::filesystem::exists(rec.options[0].stdout_path));
    EXPECT_TRUE(nelvin::is_set(gs.modified));  // the run does not save the job
  }
  // A set error or cancel mark: nothing at all.
  for (int which = 0; which < 2; ++which) {
    nelvin::Fourier_Gui_State gs;
    (which == 0 ? gs.err : gs.cancel) = nelvin::mark_true;
    // Set beforehand, so a zero afterwards proves that the mark of an earlier run is cleared even
    // when no new run is started.
    gs.run_done = nelvin::mark_true;
    RecordUi ui;
    Recorder rec;
    nelvin::Run_Fourier_Console(gs, ui, rec.runner());
    EXPECT_TRUE(rec.argvs.empty());
    EXPECT_TRUE(ui.log.empty());
    EXPECT_EQ(gs.run_done, 0);
  }
}

// Goes the whole way with the real program: the job is written as a control file, orvast computes
// the map from it, and the map is loaded with its peaks.
TEST(NelvinRun, RealRunOfOrvastThenItsMapLoads) {
  Scratch dir;
  // The job names its reflection file without a folder, so a copy must lie in the working
  // directory given to the run.
  dir.file("small.fou", slurp(data_path("orvast_small.fou")));
  nelvin::Fourier_Gui_State gs;
  nelvin::Fourier_Job job;
  job.title = "Small run";
  job.cell_lengths = {3.0f, 3.5f, 4.0f};
  job.cell_angles = {90, 90, 90};
  job.spg_symbol = "P 21 21 21";
  job.synthesis = 1;
  job.reflection_file = "small.fou";
  // Entry n is the column in which item n of h k l fo fc si ph a b stands. The 7 and 6 therefore
  // say that the phase is in column 6 and sigma in column 7 of this reflection file.
  job.columns = {1, 2, 3, 4, 5, 7, 6, 8, 9};
  job.peaks = 4;
  gs.working_directory = dir.path("");
  RecordUi ui;
  // One answer is enough: it names the control file, and since the job already has a reflection
  // file the second chooser does not open.
  ui.answers = {"small.inp"};
  nelvin::Write_Fourier_Input(gs, job, ui);
  ASSERT_EQ(gs.err, 0);
  nelvin::Fourier_Map_Data map;
  // The callback is where Read_Fourier_Bin gets the map made. No runner is passed to
  // Run_Fourier_Console, so a real process is started rather than a Recorder.
  nelvin::Read_Fourier_Bin(gs, job, map, ui, [&](nelvin::Fourier_Gui_State& g, nelvin::Fourier_Job&) {
    nelvin::Run_Fourier_Console(g, ui);
  });
  // A failure prints the window log and orvast's listing, which would otherwise vanish with the
  // scratch folder.
  ASSERT_EQ(gs.err, 0) << ::testing::PrintToString(ui.log) << dir.read("small.fout");
  EXPECT_TRUE(nelvin::is_set(gs.run_done));
  EXPECT_EQ(gs.bin_file.trimmed(), "small.bin");
  // The job gives no grid, so these sizes were chosen in the run.
  EXPECT_EQ(map.header.ngrid, (std::array<int32_t, 3>{16, 16, 16}));
  EXPECT_GT(map.atoms.natoms, 0);  // the peaks
  // The working grid has one node more than the map on each axis. Over a whole cell, node 17 of 16
  // is the first node of the next cell and repeats node 1.
  EXPECT_EQ(map.work(17, 17, 17), map.rho(1, 1, 1));
  EXPECT_NE(dir.read("small.fout").find("Orvast Program finished OK"), std::string::npos);
}

TEST(NelvinOpen, CommandLineFileAndListing) {
  Scratch dir;
  dir.file("a.inp", "x\n");
  dir.file("m.bin", "x\n");
  dir.file("m.v2.bin", "x\n");
  dir.file("s.map", "x\n");
  dir.file("t.xyz", "x\n");
  struct Case {
    std::string arg;
    // The complete log line expected, or empty when nothing may be shown.
    std::string error;
    // Compared only for rows without an error; the 0 in the failing rows is a filler.
    int32_t kind;
    std::string input, code;
  };
  // "a" has no extension and still finds a.inp. "m.v2.bin" exists, but the text after its first
  // dot is not a known type. An unknown type still leaves the stem in code, while a file that is
  // not found leaves code blank.
  const std::vector<Case> cases{
      {"a", "", nelvin::file_kind::control, "a.inp", "a"},
      {"a.inp", "", nelvin::file_kind::control, "a.inp", "a"},
      {"m.bin", "", nelvin::file_kind::binary_map, "", "m"},
      {"m.v2.bin", "error Input file type is unknown", 0, "", "m"},  // the kind follows the first "."
      {"s.map", "", nelvin::file_kind::map_grid, "", "s"},
      {"t.xyz", "error Input file type is unknown", 0, "", "t"},
      {"none", "error Input Control File Not Found", 0, "", ""},
  };
  // Opening a file changes the folder of the whole process, so the starting folder is kept here
  // and set again after each row.
  const std::filesystem::path here = std::filesystem::current_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    nelvin::Fourier_Gui_State gs;
    // code carries the command-line argument in and comes back holding the bare name up to the
    // first dot.
    gs.code = dir.path(c.arg);
    RecordUi ui;
    nelvin::Open_Fourier_Argument(gs, ui);
    EXPECT_EQ(ui.log, c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
    EXPECT_EQ(nelvin::is_set(gs.err), !c.error.empty());
    EXPECT_EQ(gs.input_file.trimmed(), c.input);
    EXPECT_EQ(gs.code.trimmed(), c.code);
    if (c.error.empty()) {
      EXPECT_EQ(gs.kind, c.kind);
      // Compared in canonical form because the current path is reported with symbolic links
      // resolved, and a temporary folder may be reached through one.
      EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir.path("")));
    }
    if (c.kind == nelvin::file_kind::binary_map) {
      EXPECT_EQ(gs.bin_file.trimmed(), "m.bin");
    }
    if (c.kind == nelvin::file_kind::map_grid) {
      EXPECT_EQ(gs.asc_file.trimmed(), "s.map");
    }
    std::filesystem::current_path(here);
  }

  // The listing: .fout first, then .out, then the user's choice.
  nelvin::Fourier_Gui_State gs;
  gs.input_file = "a.inp";
  // dir.path("") ends in a separator, and parent_path() removes just that. The folder is thus
  // given without one, and the listing's path must still be joined correctly.
  gs.working_directory = std::filesystem::path(dir.path("")).parent_path().string();
  RecordUi ui;
  // With a.out alone in the folder the second choice is taken; once a.fout exists beside it, the
  // same call must prefer that.
  dir.file("a.out", "o");
  EXPECT_EQ(nelvin::fourier_listing_file(gs, ui), dir.path("a.out"));
  dir.file("a.fout", "f");
  EXPECT_EQ(nelvin::fourier_listing_file(gs, ui), dir.path("a.fout"));
  // The state keeps the bare name, while the function returns the full path.
  EXPECT_EQ(gs.listing_file.trimmed(), "a.fout");
  gs.input_file = "b.inp";
  // No listing exists for b.inp, so the user is asked and the answer is returned as given. The
  // second call finds the queue empty, which counts as a cancel and gives an empty name.
  ui.answers = {"/x/other.out"};
  EXPECT_EQ(nelvin::fourier_listing_file(gs, ui), "/x/other.out");
  EXPECT_EQ(nelvin::fourier_listing_file(gs, ui), "");
  EXPECT_EQ(ui.log, (std::vector<std::string>{"select Load Output Fourier File", "select Load Output Fourier File"}));
}

TEST(NelvinOpen, OpenEachKindWithTheMenuStatesAfter) {
  Scratch dir;
  nelvin::Fourier_Job written;
  written.title = "Opened";
  written.grid = {8, 8, 8};
  written.reflection_file = "r.fou";
  // The control file is made by nelvin's own writer, so title and grid have to survive writing and
  // reading.
  dir.file("j.inp", nelvin::fourier_input_text(written));
  dir.file("g.map", "any\nGrid\n 4 5 6 90 90 90\n 2 1 1 0 0 0 0 0 0\n 1.5 2.5\n");
  const std::filesystem::path here = std::filesystem::current_path();
  struct Case {
    std::string file;
    std::vector<std::string> log;  // after the chooser
  };
  // The order of the rows matters: g.bin does not exist until the g.map row has been converted.
  // Both maps end with the same menu states, and a missing file changes no menu and no status
  // text.
  const std::vector<Case> cases{
      {"j.inp", {"menu 40005 on", "menu 40022 off", "status2 File: j.inp"}},
      {"g.map",
       {"menu 40005 on", "menu 40022 on", "menu 40021 on", "menu 40011 on", "menu 40027 on", "menu 40028 on",
        "menu 40005 off", "menu 40022 on", "status2 File: g.map"}},
      {"g.bin",  // written by the conversion above
       {"menu 40005 on", "menu 40022 on", "menu 40021 on", "menu 40011 on", "menu 40027 on", "menu 40028 on",
        "menu 40005 off", "menu 40022 on", "status2 File: g.bin"}},
      {"missing.inp", {"error Input Control File Not Found"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    nelvin::Fourier_Gui_State gs;
    nelvin::Fourier_Job job;
    job.peaks = 9;  // reset by Open
    nelvin::Fourier_Map_Data map;
    RecordUi ui;
    // The two leading spaces must be dropped before the name is used.
    ui.answers = {"  " + dir.path(c.file)};
    nelvin::Load_Fourier_File(gs, job, map, ui, {});
    std::vector<std::string> want{"select Load Input File"};
    want.insert(want.end(), c.log.begin(), c.log.end());
    EXPECT_EQ(ui.log, want);
    // Holds for the missing file too: the old job is cleared even when nothing can be opened in
    // its place.
    EXPECT_EQ(job.peaks, 0);
    if (c.file == "j.inp") {
      EXPECT_EQ(job.title.trimmed(), "Opened");
      EXPECT_EQ(job.grid, written.grid);
    }
    // g.map and the g.bin made from it must give the same map: 2 x 1 x 1 nodes, titled by the
    // second line of the text file.
    if (c.file != "j.inp" && c.file != "missing.inp") {
      EXPECT_EQ(map.header.ngrid, (std::array<int32_t, 3>{2, 1, 1}));
      EXPECT_EQ(job.title.trimmed(), "Grid");
    }
    std::filesystem::current_path(here);
  }
  // Cancelled: the working directory is blanked.
  nelvin::Fourier_Gui_State gs;
  gs.working_directory = "/somewhere";
  nelvin::Fourier_Job job;
  nelvin::Fourier_Map_Data map;
  RecordUi ui;
  // No answers were queued, so the chooser returns nullopt, as if the user had cancelled.
  nelvin::Load_Fourier_File(gs, job, map, ui, {});
  EXPECT_TRUE(nelvin::is_set(gs.cancel));
  EXPECT_EQ(gs.working_directory.trimmed(), "");
}

}  // namespace
