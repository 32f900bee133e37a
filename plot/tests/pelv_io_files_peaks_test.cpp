// The peak and background files, the indexing-program inputs and the propagation-vector search
// input, with their dialogs answered by script: every layout byte for byte against the
// gfortran goldens (tools/gen_tavimore_export_goldens.py), the presets by peak type and
// scattering variable, the proposed names, the failures, and the search input read back by
// the search program's own reader.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console_tools/hoskarin.h"
#include "murvlib/tests/scratch_support.h"
#include "pelv_window_test_support.h"
#include "plot/io/pelv_io_files.h"
#include "plot/state/pelv_calculations_state.h"
#include "plot/state/pelv_detection_state.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "plot/state/pelv_xspace_state.h"
#include "runtime/clock.h"

namespace {

using namespace pelv;
namespace res = kit::res;
namespace fs = std::filesystem;

// Goldens are read from the source tree through this path, since the tests run inside a scratch
// folder where a relative name would not reach them.
std::string fixture(const std::string& name) { return std::string(KV_TEST_DATA) + "/export/" + name; }

using Peaks = std::vector<std::array<float, 3>>;
const Peaks Peaks2 = {{10.5f, 1000.0f, 50.0f}, {12.25f, 250.0f, 50.0f}};
const Peaks Peaks3 = {{21.37f, 812.5f, 40.25f}, {28.44f, 1234.75f, 38.5f}, {35.09f, 99.125f, 36.0f}};
// Positions for the "d-space" case, given as spacings and so in falling order, where the two lists
// above rise with the angle.
const Peaks D_Peaks = {{3.4567f, 120.5f, 10.0f}, {2.7712f, 88.25f, 9.5f}};

// The 30 peaks of the DICVOL06 golden: positions 1.37 apart from 10, rounded to 2 decimals.
Peaks thirty_peaks() {
  Peaks p;
  for (int k = 0; k < 30; ++k) {
    // The value goes through its F12.2 text and back, so the float is the one nearest the printed
    // decimal. For k = 1 the three numbers are 11.37, 974.50 and 50.50; for k = 29 they are 49.73,
    // 260.50 and 64.50.
    auto two = [](double v) { return std::stof(fio::trim(fio::adjustl(fio::line("(f12.2)", v)))); };
    p.push_back({two(10 + 1.37 * k), two(1000 - 25.5 * k), two(50 + 0.5 * k)});
  }
  return p;
}

// Slot 1 as the lists' profile.
struct First_Profile {
  // The tables below fill these fields by position, so changing their order would swap strings
  // without a compile error. A bare {} in a table means these defaults.
  std::string title = "three peaks", variable = "2theta", dir = "/data/runs", name = "run.xy";
  float lambda1 = 1.5406f;
};
// Fills slot 1 and sets the count to 1, so the code under test sees exactly one loaded profile.
// Call it after fresh(), whose reset of the program state would undo it.
void set_first(const First_Profile& f) {
  profile_slots.nperfiles = 1;
  murv::Diffraction_Pattern& p = profile_slots.Profiles(1);
  p.title = f.title;
  p.scattering_variable = f.variable;
  p.instrument = "XYSIGMA";
  p.lambda1 = f.lambda1;
  Profile_Info& info = profile_slots.Profiles_Info(1);
  info.file_dir = f.dir;
  info.file_name = f.name;
  info.kind = "DATA";
}

// Base for the file tests: the window is driven by a script from the base class, files land in a
// scratch folder, and fresh() lets one test run many table rows without one row seeing the state
// or files of another.
class PeakFiles : public pelv_test::Root_Window_Test {
 protected:
  void SetUp() override {
    Root_Window_Test::SetUp();
    // The scratch folder becomes the current directory, which is why the scripts can answer with
    // bare file names and the tests can open them the same way.
    dir_ = std::make_unique<murv_test::ScratchDir>("pelv_peak_files", true);
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: first the folder, then the window.
    dir_.reset();
    Root_Window_Test::TearDown();
  }
  // Returns the program to its start-up state and empties the current directory. The two fields
  // are set after the reset because it would otherwise wipe them. It deletes whatever the current
  // directory holds, so it may run only once SetUp has moved into the scratch folder.
  void fresh() {
    fio::reset_states(fio::State_Scope::Program);
    root_window.window_open = true;
    startup.Path_Sep = "/";
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());  // every case writes anew
  }
  std::unique_ptr<murv_test::ScratchDir> dir_;
  // Time stands still for the life of the fixture, so a date written into a file would still match
  // its golden on a later run.
  fio::FixedClock clock_{fio::DateTime{2026, 3, 5, 9, 7, 30}};
};

TEST_F(PeakFiles, LayoutsMatchTheGoldens) {
  // One row is one saved file. `golden` serves twice, as the name typed into the file selector and
  // as the fixture compared with; `script` holds the steps for the format's own dialog and is
  // empty for FreeFormat, which shows none.
  struct Case {
    std::string golden, word;
    First_Profile first;
    Peaks peaks;
    int32_t peak_type;
    std::string space, script;
  };
  First_Profile cell_title;
  // The words CELL: and SPGR: matter here: the search dialog takes its cell and lattice presets
  // from the title, as SearchFieldsFromTheTitle shows in detail.
  cell_title.title = "Ho2BaNiO5 CELL: 3.7589 5.7335 11.2570 90 90 90 SPGR: I";
  // For time of flight the lambda1 field carries 7400.5, which the search program later reads back
  // as dtt1 and not as a wavelength.
  First_Profile tof{"TOF bank 2", "TOF", "/data/runs", "bank2.gss", 7400.5f};
  First_Profile energy{"energy scan", "Energy", "/data/runs", "scan.dat", 0.0f};
  First_Profile thirty{"thirty peaks", "2theta", "/data/runs", "run.xy", 1.5406f};
  const std::vector<Case> cases = {
      {"peak.aps", "FreeFormat", {}, Peaks2, 1, "2theta", ""},
      {"run30.dic", "DicvolFormat", thirty, thirty_peaks(), 2, "2theta", "type 1384 \"20\"\nclick 1\n"},
      {"run.ito", "ItoFormat", {}, Peaks3, 1, "2theta", "click 1\n"},
      {"wave0.ito", "ItoFormat", {}, Peaks3, 1, "2theta",
       "type 1594 \"\"\ntype 1598 \"0\"\ntype 1602 \"0.125\"\nclick 1\n"},
      {"run.inp", "TreorFormat", {}, Peaks3, 3, "2theta", "click 1\n"},
      {"mono0.inp", "TreorFormat", {}, Peaks3, 1, "2theta",
       "type 1603 \"\"\nclick 1606\ntype 1609 \"0\"\ntype 1607 \"0\"\ntype 1608 \"800\"\ntype 1613 \"0\"\nclick 1\n"},
      {"cell_title.sat", "hoskarinFormat", cell_title, Peaks3, 1, "2theta", "click 1\n"},
      {"tof.sat", "hoskarinFormat", tof, D_Peaks, 1, "d-space", "click 1572\ncheck 1574\nclick 1\n"},
      {"energy.sat", "hoskarinFormat", energy, Peaks3, 1, "Energy", "click 1573\nclick 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    fresh();
    set_first(c.first);
    calc_lists.sel_peaks = c.peaks;
    detection_state.peak_type = c.peak_type;
    xspace.PresentXspace = c.space;
    // The file selector opens after the format's dialog has been accepted, so its answer has to be
    // the last step of the script.
    play(c.script + "answer 1 \"" + c.golden + "\"\n");
    bool error = false;
    // A starting value that no case expects, so the name check passes only if the call really
    // replaced it.
    std::string message, name = "previous";
    Save_Peaks_File(c.word, error, message, &name);
    // Steps left over would mean that a dialog the script was written for never appeared.
    EXPECT_TRUE(res::script_finished());
    EXPECT_FALSE(error) << message;
    // On success the message carries the name of the saved file, not an error text.
    EXPECT_EQ(message, c.golden);
    EXPECT_EQ(name, c.golden);
    EXPECT_EQ(murv_test::slurp(c.golden), murv_test::slurp(fixture(c.golden)));
  }

  fresh();
  set_first({"", "2theta", "", "run.xy", 0});  // no directory: the path starts with the separator
  calc_lists.bkg_points = {{10.0f, 50.5f}, {15.25f, 48.125f}, {20.0f, 47.0f}};
  play("answer 1 \"background.bgr\"\n");
  // Starts as true, so the writer has to clear it for the check to pass.
  bool error = true;
  std::string message;
  Write_BGR_File(error, message);
  EXPECT_FALSE(error) << message;
  EXPECT_EQ(message, "background.bgr");
  EXPECT_EQ(murv_test::slurp("background.bgr"), murv_test::slurp(fixture("background.bgr")));
  // The log entry joins title, filter, a blank, the filter index and the proposed name. That name
  // is the fixed background.bgr and owes nothing to the profile's run.xy.
  EXPECT_EQ(res::log().of("file"),
            (std::vector<std::string>{"Save Background Points Data File | Background points data file (*.bgr)|*.bgr| | "
                                      "1 | background.bgr"}));
}

// Line `line` (1-based) of a file.
std::string line_of(const std::string& path, int32_t line) {
  std::ifstream in(path);
  std::string s;
  // A failed read ends the loop early. A missing file gives an empty string, and so does a line
  // past the end of a file that closes with a newline.
  for (int32_t i = 0; i < line && std::getline(in, s); ++i) {
  }
  return s;
}

TEST_F(PeakFiles, WavelengthsProposedByPeakType) {
  // Expected texts, cut from the three written files at the places checked at the end of the loop.
  // Type 3 shows that the formats differ: DICVOL06 and TREOR90 get 0.70926, while Ito gets
  // 0.71354.
  struct Case {
    int32_t peak_type;
    const char *dicvol_wave, *dicvol_lines, *ito, *treor;
  };
  // Single peaks take the profile's lambda1 (1.7); the cobalt doublets of DICVOL06 and TREOR90
  // take the K-alpha1 line of the DICVOL06 wave line.
  const std::vector<Case> cases = {
      {1, "  1.70000", "! WAVE:   1.70000  1.70000  1.00000", "   1.70000", "  WAVE= 1.70000,"},
      {2, "  1.54060", "! WAVE:   1.54060  1.54439  0.50000", "   1.54060", "  WAVE= 1.54060,"},
      {3, "  0.70926", "! WAVE:   0.70926  0.71354  0.50000", "   0.71354", "  WAVE= 0.70926,"},
      {4, "  1.78892", "! WAVE:   1.78892  1.79285  0.50000", "   1.79278", "  WAVE= 1.78892,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.peak_type);
    fresh();
    set_first({"t", "2theta", "/d", "run.xy", 1.7f});
    calc_lists.sel_peaks = Peaks3;
    detection_state.peak_type = c.peak_type;
    // One script serves three saves, each using up one click and one answer, so the pairs must
    // stand in the same order as the words in the loop below.
    play("click 1\nanswer 1 \"a.dic\"\nclick 1\nanswer 1 \"a.ito\"\nclick 1\nanswer 1 \"a.inp\"\n");
    bool error = true;
    std::string message;
    for (const char* word : {"DicvolFormat", "ItoFormat", "TreorFormat"}) {
      Save_Peaks_File(word, error, message);
      EXPECT_FALSE(error) << word << ": " << message;
    }
    EXPECT_EQ(line_of("a.dic", 5), c.dicvol_lines);
    EXPECT_EQ(line_of("a.dic", 9).substr(0, 9), c.dicvol_wave);
    // Characters 21 to 30 of the line, since substr counts from 0; the expected text keeps its
    // leading blanks and so checks the column as well as the number.
    EXPECT_EQ(line_of("a.ito", 2).substr(20, 10), c.ito);
    EXPECT_EQ(line_of("a.inp", 7), c.treor);
  }
}

TEST_F(PeakFiles, DicvolSpacingByScatteringVariable) {
  // 2theta: "2-theta angle" (2); TOF: "Q specified" (4); otherwise the resource's "Theta Bragg".
  for (const auto& [variable, itype] : std::vector<std::pair<const char*, const char*>>{
           {"2theta", "   2"}, {"TOF", "   4"}, {"Energy", "   1"}}) {
    SCOPED_TRACE(variable);
    fresh();
    set_first({"t", variable, "/d", "run.xy", 1.7f});
    calc_lists.sel_peaks = Peaks3;
    play("click 1\nanswer 1 \"a.dic\"\n");
    bool error = true;
    std::string message;
    Save_Peaks_File("DicvolFormat", error, message);
    EXPECT_FALSE(error) << message;
    EXPECT_EQ(line_of("a.dic", 7).substr(0, 8), "   3" + std::string(itype));
  }
  // d-spacing, the third button in the dialog's order, though its number comes last.
  fresh();
  set_first({"t", "2theta", "/d", "run.xy", 1.7f});
  calc_lists.sel_peaks = Peaks3;
  // Control 1024 is chosen before the dialog is accepted, so the user's choice must win over the
  // code 2 that the 2theta profile would have proposed.
  play("click 1024\nclick 1\nanswer 1 \"a.dic\"\n");
  bool error = true;
  std::string message;
  Save_Peaks_File("DicvolFormat", error, message);
  EXPECT_EQ(line_of("a.dic", 7).substr(0, 8), "   3   3");
}

TEST_F(PeakFiles, NamesProposedFromTheFirstProfile) {
  struct Case {
    const char *file_name, *word, *dialog, *proposed;
  };
  // The indexing formats swap whatever follows the last dot of the file name for their own
  // extension: run.1.xy gives run.1.ito, and run, having no dot, just gains one. The search input
  // and the free format propose fixed names instead.
  const std::vector<Case> cases = {
      {"run.xy", "DicvolFormat", "click 1\n", "DicVol06 Data File | DicVol06 data file (*.dic)|*.dic;*.dic04;*.dic06|"
                                             " | 1 | run.dic"},
      {"run.xy", "ItoFormat", "click 1\n", "Ito15 Data File | Ito 15 data file (*.ito)|*.ito| | 1 | run.ito"},
      {"run.xy", "TreorFormat", "click 1\n", "Treor90 Data File | Treor90 data file (*.inp)|*.inp| | 1 | run.inp"},
      {"run", "DicvolFormat", "click 1\n", "DicVol06 Data File | DicVol06 data file (*.dic)|*.dic;*.dic04;*.dic06|"
                                          " | 1 | run.dic"},
      {"run.1.xy", "ItoFormat", "click 1\n", "Ito15 Data File | Ito 15 data file (*.ito)|*.ito| | 1 | run.1.ito"},
      // A numor's path: the dot of its folder is no extension.
      {"/d/run.v2/102577", "ItoFormat", "click 1\n",
       "Ito15 Data File | Ito 15 data file (*.ito)|*.ito| | 1 | /d/run.v2/102577.ito"},
      {"run.xy", "hoskarinFormat", "click 1\n",
       "Save Satellites Data File | hoskarin data file (*.sat)|*.sat| | 1 | hoskarin.sat"},
      {"run.xy", "FreeFormat", "", "Save Peaks Data File | Peaks data file (*.*)|*.*| | 1 | peak.aps"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.word) + " " + c.file_name);
    fresh();
    set_first({"t", "2theta", "/d", c.file_name, 1.7f});
    calc_lists.sel_peaks = Peaks3;
    // Answer 0 cancels the file selector. The proposed name is in the log by then, so nothing
    // needs to be written to check it.
    play(std::string(c.dialog) + "answer 0\n");
    bool error = false;
    std::string message, name = "previous";
    Save_Peaks_File(c.word, error, message, &name);
    EXPECT_TRUE(error);
    EXPECT_EQ(message, "Cancelled");
    // Cancelling leaves a single blank in the name, neither the previous value nor an empty
    // string.
    EXPECT_EQ(name, " ");
    // Comparing the whole list also proves that the selector was opened exactly once.
    EXPECT_EQ(res::log().of("file"), std::vector<std::string>{c.proposed});
  }
}

TEST_F(PeakFiles, FailuresWriteNothing) {
  // With `empty` set, both lists stay as fresh() left them. `message` is what the caller gets
  // back; `box` is what the user was shown on the way, empty when no message box is expected.
  struct Case {
    const char* what;
    std::string word;  // "" Write_BGR_File
    bool empty;
    std::string script, message, box;
  };
  const std::string ask = "Over Write this file? | The file exist,\rDo you want overwrite it?";
  // The tail of a failed save, joined with a carriage return to the writer's own first sentence.
  // The reason is the system's text for a folder that does not exist.
  auto not_saved = [](const std::string& file) {
    return "\rThe file " + file + " could not be saved: No such file or directory";
  };
  // The lower-case dicvolformat row shows that format words are matched with their exact case.
  // "answer 2" declines the overwrite question, which ends in the same "Cancelled" as closing the
  // dialog.
  const std::vector<Case> cases = {
      {"no peaks", "FreeFormat", true, "", "No peaks has been selected", ""},
      {"no peaks, indexing", "DicvolFormat", true, "", "No peaks has been selected", ""},
      {"no points", "", true, "", "No background points has been selected", ""},
      {"unknown word", "dicvolformat", false, "", "File format unknow!", ""},
      {"dialog cancelled", "TreorFormat", false, "click 2\n", "Cancelled", ""},
      {"dialog closed", "hoskarinFormat", false, "close 164\n", "Cancelled", ""},
      {"kept", "FreeFormat", false, "answer 1 \"old.txt\"\nanswer 2\n", "Cancelled", ask},
      {"kept, points", "", false, "answer 1 \"old.txt\"\nanswer 2\n", "Cancelled", ask},
      {"no folder", "ItoFormat", false, "click 1\nanswer 1 \"missing/a.ito\"\n",
       "Unable to write peaks data file!" + not_saved("missing/a.ito"), ""},
      {"no folder, search", "hoskarinFormat", false, "click 1\nanswer 1 \"missing/a.sat\"\n",
       "Unable to write Satellites data file!" + not_saved("missing/a.sat"), ""},
      {"no folder, points", "", false, "answer 1 \"missing/a.bgr\"\n",
       "Unable to write background points data file!" + not_saved("missing/a.bgr"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    // This file has two jobs: it is the target of the overwrite rows, and its unchanged text and
    // lone presence at the end prove that nothing was written.
    std::ofstream("old.txt") << "old\n";
    set_first({});
    if (!c.empty) {
      calc_lists.sel_peaks = Peaks3;
      calc_lists.bkg_points = {{1, 2}};
    }
    play(c.script);
    bool error = false;
    std::string message, name = "previous";
    if (c.word.empty()) Write_BGR_File(error, message);
    else Save_Peaks_File(c.word, error, message, &name);
    EXPECT_TRUE(res::script_finished());
    EXPECT_TRUE(error);
    EXPECT_EQ(message, c.message);
    if (!c.word.empty()) {
      EXPECT_EQ(name, " ");
    }
    // Errors come back through `message` without a box, so the overwrite question is the one box a
    // row may expect.
    EXPECT_EQ(boxes(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
    // Rows without a script must be refused before a dialog opens, so the log has to be empty.
    if (c.script.empty()) {
      EXPECT_TRUE(res::log().lines().empty()) << testing::PrintToString(res::log().lines());
    }
    EXPECT_EQ(murv_test::slurp("old.txt"), "old\n");
    // The single entry is old.txt; a half-written or empty output file would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator{}), 1);
  }
}

// A list aimed at a loaded pattern (under another spelling of its name) is refused before the
// overwrite question, naming both files; the pattern keeps its bytes.
TEST_F(PeakFiles, LoadedPatternIsNeverReplaced) {
  for (const std::string word : {"FreeFormat", ""}) {
    SCOPED_TRACE(word.empty() ? "background points" : word);
    fresh();
    std::ofstream("run.xy") << "10 1\n";
    set_first({});
    // The loaded name is absolute while the script answers ./run.xy, so comparing the two as plain
    // text would not find the clash.
    profile_slots.loaded_files = {fs::absolute("run.xy").string()};
    calc_lists.sel_peaks = Peaks3;
    calc_lists.bkg_points = {{1, 2}};
    // No reply to an overwrite question is supplied, because the refusal has to come first.
    play("answer 1 \"./run.xy\"\n");
    bool error = false;
    std::string message, name = "previous";
    if (word.empty()) Write_BGR_File(error, message);
    else Save_Peaks_File(word, error, message, &name);
    EXPECT_TRUE(res::script_finished());
    EXPECT_TRUE(error);
    EXPECT_EQ(message, "Cannot open file './run.xy': it would replace the input file '" +
                           fs::absolute("run.xy").string() + "' of this run, which is left as it was");
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(murv_test::slurp("run.xy"), "10 1\n");
  }
}

TEST_F(PeakFiles, SearchFieldsFromTheTitle) {
  const std::string no_cell = "   5.5000  5.5000  6.0000   90.0   90.0   90.0";
  struct Case {
    std::string title;
    Sat_Presets want;
  };
  // The title ends where CELL: begins, or stays whole without it; the lattice is the text after
  // SPGR:, else " P". The cell lies between the two words. Without SPGR: it is the 60 characters
  // after CELL:, here 15 of text and 45 blanks.
  const std::vector<Case> cases = {
      {"Ho2BaNiO5 CELL: 3.76 5.73 11.26 90 90 90 SPGR: I", {"Ho2BaNiO5 ", " I", " 3.76 5.73 11.26 90 90 90 "}},
      {"plain title", {"plain title", " P", no_cell}},
      {"name SPGR: C", {"name SPGR: C", " C", no_cell}},
      {"name CELL: 5 5 5 90 90 90", {"name ", " P", " 5 5 5 90 90 90" + std::string(45, ' ')}},
      // SPGR: before CELL: leaves the cell empty; the lattice runs on over the cell.
      {"name SPGR: F CELL: 4 4 4 90 90 90", {"name SPGR: F ", " F CELL: 4 4 4 90 90 90", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // The title is passed blank-padded to 180 characters, which is where the 45 trailing blanks of
    // the third-last expectation's cell come from.
    const Sat_Presets p = Sat_Title_Presets(fio::FStr<180>(c.title).view());
    EXPECT_EQ(p.title, c.want.title);
    EXPECT_EQ(p.lattice, c.want.lattice);
    EXPECT_EQ(p.cell, c.want.cell);
  }
}

// The search program reads the files the plot program writes (the goldens above are those
// files byte for byte).
TEST_F(PeakFiles, SearchInputReadBackBySearchProgram) {
  // `constant` is compared with dtt1 for time of flight and with lambda otherwise. The tof.sat row
  // differs in its switches because its script in LayoutsMatchTheGoldens changed controls 1572 and
  // 1574 before accepting.
  struct Case {
    std::string file;
    int32_t lattice, peaks;
    bool tof, commensurate;
    hoskarin::ListKind kind;
    hoskarin::OutputLevel output;
    float constant, tolerance;
  };
  const std::vector<Case> cases = {
      {"cell_title.sat", hoskarin::lattice_i, 3, false, false, hoskarin::ListKind::two_theta,
       hoskarin::OutputLevel::brief, 1.5406f, 0.3f},
      {"tof.sat", hoskarin::lattice_p, 2, true, true, hoskarin::ListKind::d, hoskarin::OutputLevel::full, 7400.5f,
       2000.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::ostringstream con, kup;
    std::istringstream in;
    hoskarin::Run run{con, in, kup, fixture(c.file), "out.kup"};
    hoskarin::K_Vector_Job job;
    // A result of 0 means the input was read. The test stops here otherwise, as the job's fields
    // would say nothing; the console text is shown as the reason.
    ASSERT_EQ(hoskarin::Read_K_Vector_Search_Input(run, job), 0) << con.str();
    EXPECT_EQ(job.lattice, c.lattice);
    EXPECT_EQ(int32_t(job.peaks.size()), c.peaks);
    EXPECT_EQ(job.time_of_flight, c.tof);
    EXPECT_EQ(job.commensurate, c.commensurate);
    EXPECT_EQ(job.list_kind, c.kind);
    EXPECT_EQ(job.output, c.output);
    EXPECT_EQ(c.tof ? job.dtt1 : job.lambda, c.constant);
    EXPECT_EQ(job.tolerance, c.tolerance);
    // The title "TOF bank 2" has no CELL:, so that file holds the default cell starting with 5.5,
    // while the other file holds the 3.7589 from its title.
    EXPECT_EQ(job.cell[0], c.tof ? 5.5f : 3.7589f);
    EXPECT_EQ(job.kmax[2], 0.5f);
    EXPECT_EQ(job.ndiv[1], 100);
  }
}

}  // namespace
