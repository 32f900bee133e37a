// nelvin's Fourier job: the control file it writes (against goldens from an independent
// gfortran writer, and read back by orvast's own reader), the save dialogs and their marks,
// and nelvin's reader with the losses and error rules it has.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "density_maps/nelvin.h"
#include "density_maps/tests/orvast_test_support.h"
#include "murvlib/tests/fixture_support.h"
#include "murvlib/murv_library.h"

namespace {

using namespace orvast_test;

// A user who answers the file choosers from a script and whose boxes are logged.
struct ScriptUi : nelvin::NelvinUi {
  // Taken from the front, one per chooser. A test that expects two dialogs queues two names;
  // running out counts as a cancel.
  std::deque<std::optional<std::string>> answers;
  std::vector<std::string> log;
  std::optional<std::string> select_file(std::string_view, std::string_view title, int flags,
                                         std::string_view start) override {
    // Logs title, flags and offered name, for example "select Save Input Data 11 [rut.inp]"; empty
    // brackets mean that no name was offered.
    log.push_back("select " + std::string(title) + " " + std::to_string(flags) + " [" + std::string(start) + "]");
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
  void error_box(std::string_view text) override { log.push_back("error " + std::string(text)); }
};

// Adds one atom at the end. The present atoms are copied aside, the list is allocated again one
// longer and they are put back, so nothing depends on the allocation keeping them. Atoms count
// from 1, hence the new one is old.natoms + 1; on an empty list the loop does nothing. The
// chemical symbol is not set here.
void add_atom(nelvin::Fourier_Job& job, std::string_view label, murv::Vec3f x, float occ, float biso = 0.0f) {
  murv::Atom_Site_List old;
  murv::Copy_Atom_List(job.atoms, old);
  murv::Alloc_Atom_List(old.natoms + 1, job.atoms);
  for (int32_t i = 1; i <= old.natoms; ++i) job.atoms.atom(i) = old.atom(i);
  murv::Atom_Site& a = job.atoms.atom(old.natoms + 1);
  a.label = label;
  a.x = x;
  a.occ = occ;
  a.biso = biso;
}

// An atom list, a difference synthesis with every optional line (the golden nelvin_job_a.inp).
nelvin::Fourier_Job job_a() {
  nelvin::Fourier_Job job;
  job.title = "Rutile difference map";
  job.cell_lengths = {4.59373f, 4.59365f, 2.95865f};
  // The angles have more decimals than the control file keeps: 119.995 is read back as 120.
  job.cell_angles = {90.0f, 90.005f, 119.995f};
  job.spg_symbol = "P 42/m n m";
  add_atom(job, "Ti1", {0, 0, 0}, 0.125f);
  add_atom(job, "O1", {0.30478f, 0.30478f, 0}, 0.25f);
  // This atom shows what is lost in the file: the label comes back as "Oxyg", 0.123456 as 0.1235
  // and the biso of 1.5 as 0.
  add_atom(job, "Oxygen12", {0.5f, 0.123456f, 0.987654f}, 0.0f, 1.5f);
  job.synthesis = 3;
  job.grid = {40, 40, 30};
  job.f000 = 12.34565f;
  job.smax = 0.75f;
  job.sigma_cut = 2.5f;
  job.reflection_file = "Rutile.fou";
  // Positions for h k l fo fc si ph a b, with 0 for an absent item. Here the phase is in column 4,
  // fo in 5 and sigma in 6, so the text written is "h k l ph fo si".
  job.columns = {1, 2, 3, 5, 0, 6, 4, 0, 0};
  job.listing_option = 3;
  job.distances = {1.0f, 3.2f, 2.8f};
  job.peaks = 25;
  return job;
}

// An atoms file, no grid, thresholds at or below 1e-4, the default column text (nelvin_job_b.inp).
nelvin::Fourier_Job job_b() {
  nelvin::Fourier_Job job;
  job.title = "Patterson";
  job.cell_lengths = {5.0f, 6.5f, 7.25f};
  job.cell_angles = {90.0f, 100.5f, 90.0f};
  job.spg_symbol = "P 21/c";
  job.atoms_file = "Atoms/Rutile.cfl";
  add_atom(job, "Ti1", {0, 0, 0}, 1.0f);  // not written: the atoms file stands instead
  job.synthesis = 4;
  // A zero in the middle is enough for the grid to count as not given, although the other two
  // sizes are set.
  job.grid = {40, 0, 30};
  job.scale = 2.5f;
  job.smin = 1.0e-5f;
  job.smax = 5.0e-5f;
  // Exactly at the threshold: a cut must be greater than 1e-4 to be written, so orvast reads this
  // one as 0.
  job.sigma_cut = 1.0e-4f;
  job.reflection_file = "P21c.fou";
  return job;
}

// orvast's own reader on a control file of the current folder.
orvast::Orvast_State& orvast_reads(const std::string& path) {
  // Static because a reference to it is returned and it holds pointers to the two streams below.
  // Every call resets this same object, so a result must be used up before the next call.
  static orvast::Orvast_State s;
  static std::ostringstream con;
  static std::istringstream in;
  // Both resets come before the set-up, so nothing of an earlier control file or of the library's
  // shared state shows in this reading.
  s.reset();
  murv::reset_all();
  orvast::Init_Fourier_Variables(s);
  s.con = &con;
  s.in = &in;
  const std::vector<std::string> args{path};
  // The path is handed over in this step alone; opening the files and reading the instructions
  // then work from what it left in the state, so the order is fixed.
  orvast::Read_Fourier_Command_Line(s, args);
  orvast::Open_Fourier_Files(s);
  orvast::Read_Fourier_Instructions(s);
  return s;
}

// The text is checked three ways: against the golden file, as the bytes on disk after a save, and
// by what orvast's reader makes of it.
TEST(NelvinControlFile, WritesTheGoldensAndOrvastReadsThemToTheJob) {
  murv_test::ScratchDir dir("nelvin", true);
  // The reflection and atoms files named by the two jobs are put in place before orvast reads the
  // control files.
  dir.file("Rutile.fou", "   1   0   0  10.0  1.0  0.0\n");
  dir.file("P21c.fou", "   1   0   0  10.0  1.0  0.0\n");
  // A name ending in "/" makes a folder, which must exist before the file inside it is written.
  dir.file("Atoms/", "");
  dir.file("Atoms/Rutile.cfl", "Cell 5 6.5 7.25 90 100.5 90\nSpgr P 21/c\nAtom Ti1 Ti 0 0 0 0.5 1\n");
  const std::vector<std::pair<nelvin::Fourier_Job, std::string>> cases{{job_a(), "nelvin_job_a.inp"},
                                                                        {job_b(), "nelvin_job_b.inp"}};
  for (const auto& [job0, golden] : cases) {
    SCOPED_TRACE(golden);
    // A copy, because the save takes a job it may change: it fills in the reflection file when
    // none is set.
    nelvin::Fourier_Job job = job0;
    const std::string want = slurp(data_path(golden));
    EXPECT_EQ(nelvin::fourier_input_text(job), want);

    nelvin::Fourier_Gui_State gs;
    gs.modified = nelvin::mark_true;
    ScriptUi ui;
    // The name is given without folder or extension. The save adds ".inp", and the file lands in
    // the scratch folder, which is the current one during this test.
    ui.answers = {"job"};
    nelvin::Write_Fourier_Input(gs, job, ui);
    EXPECT_EQ(gs.err, 0);
    // A successful save clears the unsaved mark; the cancelled and failed saves further down must
    // keep it.
    EXPECT_EQ(gs.modified, 0);
    EXPECT_EQ(gs.input_file.trimmed(), "job.inp");
    ASSERT_EQ(dir.read("job.inp"), want);

    const orvast::Orvast_State& s = orvast_reads(dir.path("job.inp"));
    ASSERT_EQ(s.err, 0);
    const orvast::Fourier_Instructions& ins = s.ins;
    // orvast's reader turns the title to small letters and the space group symbol to capitals, so
    // the expected texts are folded the same way.
    EXPECT_EQ(ins.Title.trimmed(), murv::l_case(job.title.trimmed()));
    EXPECT_EQ(ins.Spg_Symbol.trimmed(), murv::u_case(job.spg_symbol.trimmed()));
    EXPECT_EQ(ins.Synthesis_Type, job.synthesis);
    // The middle size decides: 40 in the first job, 0 in the second, where no grid may be seen.
    EXPECT_EQ(ins.given.grid, job.grid[1] > 0);
    EXPECT_NEAR(ins.F000, job.f000, 1e-4);
    EXPECT_EQ(ins.Scale, job.scale);
    // At or below 1e-4 no cut is written and orvast keeps 0; above it the value must come back
    // exactly.
    EXPECT_EQ(ins.Sigma_Cut, job.sigma_cut > 1e-4f ? job.sigma_cut : 0.0f);
    EXPECT_EQ(ins.Hkl_File.trimmed(), job.reflection_file.trimmed());
    EXPECT_EQ(ins.Atm_File.trimmed(), job.atoms_file.trimmed());
    EXPECT_EQ(ins.Npeaks, job.peaks);
    EXPECT_EQ(ins.List_Mode, job.listing_option);
    // Stands for "h k l fo fc phase", the text written when no column is chosen: item 6, sigma, is
    // absent, and item 7, the phase, is in column 6.
    const std::array<int32_t, 9> default_columns{1, 2, 3, 4, 5, 0, 6, 0, 0};
    EXPECT_EQ(ins.Column_Pos, (job.columns == std::array<int32_t, 9>{} ? default_columns : job.columns));
    // Reached by the first job alone, since the second names an atoms file and gives no atom
    // lines.
    if (job.atoms_file.len_trim() == 0) {
      ASSERT_EQ(ins.atoms_from_lines, 3);
      EXPECT_EQ(ins.Atoms.atom(3).label.trimmed(), "Oxyg");
      // 0.123456 was written with four decimals, so orvast sees 0.1235.
      EXPECT_NEAR(ins.Atoms.atom(3).x[1], 0.1235f, 1e-6);
      EXPECT_EQ(ins.grid_given, job.grid);
      EXPECT_NEAR(ins.Smax, 0.75f, 1e-6);
      EXPECT_NEAR(ins.Dmax, 3.2f, 1e-6);
      EXPECT_NEAR(ins.Dangl, 2.8f, 1e-6);
    }
  }
}

TEST(NelvinControlFile, SynthesisLinesAndColumnTexts) {
  // Kinds 1 to 7 each have their own line. 0 and 8 lie outside that range and must give no line at
  // all, not an error.
  const std::vector<std::pair<int32_t, std::string>> syntheses{
      {0, ""}, {1, " Fourier fobs\n"}, {2, " Fourier fcalc\n"}, {3, " Fourier difference\n"},
      {4, " Fourier patterson fosq\n"}, {5, " Fourier patterson fcsq\n"}, {6, " Fourier aabb\n"},
      {7, " Fourier user\n"}, {8, ""}};
  for (const auto& [kind, text] : syntheses) {
    nelvin::Fourier_Job job;
    job.synthesis = kind;
    const std::string all = nelvin::fourier_input_text(job);
    const std::string head = " !---- Fourier Calculations ----!\n";
    // The 6 is the length of " F000 ", so the check covers the synthesis line and also that the
    // F000 line follows it directly. For kinds 0 and 8 the F000 line must come right after the
    // heading.
    EXPECT_EQ(all.substr(all.find(head) + head.size(), text.size() + 6), text + " F000 ") << kind;
  }
  struct Columns {
    std::array<int32_t, 9> c;
    std::string text;
  };
  // The numbers are sorted into column order. In the third row h is in column 3, k in 2, l in 1, a
  // in 4 and b in 5, which gives "l k h a b". The last row has nothing but a number out of range,
  // so no item remains and the default text is used, as for an empty choice.
  const std::vector<Columns> columns{
      {{}, "h k l fo fc phase"},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9}, "h k l fo fc si ph a b"},
      {{3, 2, 1, 0, 0, 0, 0, 4, 5}, "l k h a b"},
      {{1, 2, 3, 10, -1, 0, 0, 0, 0}, "h k l"},    // numbers outside 1..9 are not written
      {{0, 0, 0, 12, 0, 0, 0, 0, 0}, "h k l fo fc phase"},
  };
  for (const auto& [c, text] : columns) {
    nelvin::Fourier_Job job;
    job.columns = c;
    EXPECT_EQ(nelvin::fourier_form_text(job), text);
  }
}

TEST(NelvinControlFile, SaveDialogsMarksAndFailures) {
  murv_test::ScratchDir dir("nelvin", true);
  {  // Cancel: nothing written, the edits stay marked as unsaved.
    nelvin::Fourier_Gui_State gs;
    gs.modified = nelvin::mark_true;
    nelvin::Fourier_Job job;
    ScriptUi ui;
    // With no answer queued the first chooser is cancelled. The log below has one entry, so the
    // reflection file is not asked for although the job has none.
    nelvin::Write_Fourier_Input(gs, job, ui);
    EXPECT_TRUE(nelvin::is_set(gs.cancel));
    EXPECT_TRUE(nelvin::is_set(gs.modified));
    EXPECT_EQ(ui.log, std::vector<std::string>{"select Save Input Data 11 []"});
  }
  {  // A binary map offers its name; without a reflection file the second chooser asks for one.
    nelvin::Fourier_Gui_State gs;
    gs.kind = nelvin::file_kind::binary_map;
    // The name offered is cut at the first dot, not the last: "rut.ile.bin" gives "rut.inp".
    gs.bin_file = "rut.ile.bin";
    gs.working_directory = dir.path("");
    nelvin::Fourier_Job job;
    ScriptUi ui;
    // The spaces around the first answer are dropped, and the second gets ".fou" because it has no
    // extension.
    ui.answers = {" sub.inp ", "data"};
    nelvin::Write_Fourier_Input(gs, job, ui);
    EXPECT_EQ(ui.log, (std::vector<std::string>{"select Save Input Data 11 [rut.inp]", "select Load Reflections File 10 []"}));
    // The answer is stored in the job before the text is made, which is why the file saved in the
    // same call already names data.fou.
    EXPECT_EQ(job.reflection_file.trimmed(), "data.fou");
    EXPECT_NE(dir.read("sub.inp").find(" File fou data.fou\n"), std::string::npos) << dir.read("sub.inp");
  }
  {  // In a folder whose name holds dots, the file's own name decides: the name offered, and the
     // extensions given to names chosen without one.
    dir.file("run.v2/", "");
    nelvin::Fourier_Gui_State gs;
    gs.kind = nelvin::file_kind::binary_map;
    // The dot in "run.v2" must not count: cutting the whole path at its first dot would offer
    // "run.inp", and "run.v2/sub" would seem to have an extension already.
    gs.bin_file = "run.v2/rut.ile.bin";
    gs.working_directory = dir.path("");
    nelvin::Fourier_Job job;
    ScriptUi ui;
    ui.answers = {"run.v2/sub", "run.v2/data"};
    nelvin::Write_Fourier_Input(gs, job, ui);
    EXPECT_EQ(ui.log, (std::vector<std::string>{"select Save Input Data 11 [run.v2/rut.inp]",
                                                "select Load Reflections File 10 []"}));
    EXPECT_EQ(gs.input_file.trimmed(), "run.v2/sub.inp");
    EXPECT_EQ(job.reflection_file.trimmed(), "run.v2/data.fou");
    EXPECT_TRUE(dir.has("run.v2/sub.inp"));
  }
  {  // A job folder of more than 300 characters: the file is written there, under its whole name.
    const std::filesystem::path deep = murv_test::deep_folder(dir);
    nelvin::Fourier_Gui_State gs;
    gs.working_directory = deep.string();
    nelvin::Fourier_Job job;
    // Set so that the second chooser stays closed and one answer is enough.
    job.reflection_file = "x.fou";
    ScriptUi ui;
    // The name has a dot before its extension and must be kept as it is, with nothing cut or
    // added.
    ui.answers = {(deep / "deep.job.inp").string()};
    nelvin::Write_Fourier_Input(gs, job, ui);
    EXPECT_EQ(gs.err, 0);
    EXPECT_EQ(gs.input_file.trimmed(), (deep / "deep.job.inp").string());
    EXPECT_NE(murv_test::slurp(deep / "deep.job.inp").find(" File fou x.fou\n"), std::string::npos);
  }
  {  // An unwritable control file: the message, the error mark, the old file untouched.
    dir.file("ro/", "");
    dir.file("ro/job.inp", "old\n");
    // The folder is closed to writing, not the file. An existing writable file could still be
    // rewritten in place there, so the refusal expected below shows that the save has to create a
    // name in the folder.
    std::filesystem::permissions(dir.path("ro"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    nelvin::Fourier_Gui_State gs;
    gs.modified = nelvin::mark_true;
    nelvin::Fourier_Job job;
    job.reflection_file = "x.fou";
    ScriptUi ui;
    ui.answers = {dir.path("ro/job.inp")};
    nelvin::Write_Fourier_Input(gs, job, ui);
    // Given back before any check, so the folder can be read and removed whatever the checks say.
    std::filesystem::permissions(dir.path("ro"), std::filesystem::perms::owner_all);
    if (::geteuid() != 0) {  // root writes anywhere
      EXPECT_TRUE(nelvin::is_set(gs.err));
      EXPECT_TRUE(nelvin::is_set(gs.modified));
      EXPECT_EQ(ui.log.back(), "error Cannot open the input file " + dir.path("ro/job.inp") + ": Permission denied");
      EXPECT_EQ(dir.read("ro/job.inp"), "old\n");
    }
    // A fresh state and log, because the first save may have left its error mark and message
    // behind. This call goes straight to the writing step, without a chooser.
    nelvin::Fourier_Gui_State gs2;
    ScriptUi ui2;
    dir.file("adir/", "");
    nelvin::write_fourier_input_file(gs2, job, dir.path("adir"), ui2);  // a folder in the way
    EXPECT_TRUE(nelvin::is_set(gs2.err));
    EXPECT_EQ(ui2.log, std::vector<std::string>{"error Cannot open the input file " + dir.path("adir") + ": Is a directory"});
  }
}

struct ReadResult {
  nelvin::Fourier_Gui_State gs;
  nelvin::Fourier_Job job;
};

// Reads control text into the given job, by default an empty one. Passing a filled job shows what
// the reader clears. The messages go to a local log that is dropped, so callers can check the
// marks but not the wording.
ReadResult read_text(const std::string& text, nelvin::Fourier_Job job = {}) {
  ReadResult r{{}, std::move(job)};
  fio::LineReader in = fio::LineReader::from_text(text);
  ScriptUi ui;
  nelvin::Read_Fourier_Input(r.gs, r.job, in, ui);
  return r;
}

TEST(NelvinReadInput, WrittenJobComesBackWithItsLosses) {
  nelvin::Fourier_Job job = job_a();
  // Kind 7 is written as "Fourier user", but nelvin's reader gives 6 for it, the same number as
  // "aabb".
  job.synthesis = 7;
  job.reflection_file = "Data/Rutile.FOU";
  const ReadResult r = read_text(nelvin::fourier_input_text(job));
  ASSERT_EQ(r.gs.err, 0);
  const nelvin::Fourier_Job& back = r.job;
  // The title and the labels keep the user's spelling; the symbol is read in capitals.
  EXPECT_EQ(back.title.trimmed(), "Rutile difference map");
  EXPECT_EQ(back.spg_symbol.trimmed(), "P 42/M N M");
  EXPECT_EQ(back.synthesis, 6);
  EXPECT_EQ(back.grid, job.grid);
  EXPECT_EQ(back.columns, job.columns);
  EXPECT_EQ(back.reflection_file.trimmed(), "Data/Rutile.FOU");
  EXPECT_EQ(back.binary_box, 1);
  EXPECT_EQ(back.listing_option, 3);
  EXPECT_EQ(back.peaks, 25);
  EXPECT_FLOAT_EQ(back.smax, 0.75f);
  EXPECT_FLOAT_EQ(back.sigma_cut, 2.5f);
  EXPECT_FLOAT_EQ(back.distances[2], 2.8f);
  // Written from 119.995, which the rounding in the file turns into 120.
  EXPECT_FLOAT_EQ(back.cell_angles[2], 120.0f);
  ASSERT_EQ(back.atoms.natoms, 3);
  const murv::Atom_Site& o = back.atoms.atom(3);
  EXPECT_EQ(o.label.trimmed(), "Oxyg");
  // add_atom never set a symbol, so this one was worked out by the reader from the label: "O1"
  // gives "O".
  EXPECT_EQ(back.atoms.atom(2).chem_symbol.trimmed(), "O");
  EXPECT_EQ(o.occ, 0.0f);
  // The job had 1.5 here; the control file does not carry it.
  EXPECT_EQ(o.biso, 0.0f);
  EXPECT_FLOAT_EQ(back.atoms.atom(1).occ, 0.125f);
  EXPECT_EQ(back.atoms.atom(1).chem_symbol.trimmed(), "Ti");

  // Long file names keep their whole length and their case.
  nelvin::Fourier_Job longer = job_b();
  // 140 characters in all, mostly capitals, so a shorter field or a change of case would show.
  const std::string name = "Atoms/" + std::string(130, 'X') + ".cfl";
  longer.atoms_file = name;
  // The first job, with its three atoms, is moved in as the starting state and must not be used
  // after this. The new text names an atoms file and has no atom lines, so any atom left would
  // come from the old job.
  const ReadResult r2 = read_text(nelvin::fourier_input_text(longer), std::move(job));
  EXPECT_EQ(r2.job.atoms_file.trimmed(), name);
  EXPECT_EQ(r2.job.atoms.natoms, 0);  // the earlier job's atoms are gone
  EXPECT_EQ(r2.job.synthesis, 4);
}

// Missing numbers are not treated alike: short "grid", "scan", "form", "refl sran" and "atom"
// lines set the error mark, while a "cell" line with five numbers is passed over without one.
TEST(NelvinReadInput, InstructionRules) {
  struct Case {
    // Control lines as a user might type them. Key words may be in either case, and the "scan"
    // after a matrix shows that the reader went on at the right line.
    std::string text;
    bool error;
    // Null where the error mark is all that matters.
    std::function<void(const ReadResult&)> check;
  };
  // Limits given in the wrong order are swapped: "sran 0.5 0.1" gives smin 0.1 and smax 0.5. "list
  // dist 3 1" becomes 1 and 3, and the third distance takes the larger, 3. A second "f000" line
  // with three numbers leaves the 5 and 2 of the first. An unknown word in "form" still takes up a
  // column, so after "x" h is in column 2. The symbol is cut to 20 characters, and nothing after
  // "end" is read.
  const std::vector<Case> cases{
      {"tran matr\n1 0 0\n0 1 0\n0 0 1\nscan 5\n", false, [](auto& r) { EXPECT_EQ(r.job.peaks, 5); }},
      {"tran matr 1 0 0\n0 1 0\n0 0 1\nscan 5\n", false, [](auto& r) { EXPECT_EQ(r.job.peaks, 5); }},
      {"tran matr 1 0 0 0 1 0 0 0 1\nscan 5\n", false, [](auto& r) { EXPECT_EQ(r.job.peaks, 5); }},
      {"tran matr\n1 0 0\n0 1 0\n", true, nullptr},
      {"tran matr\n1 0 0\n0 1\n0 0 1\n", true, nullptr},
      {"atom Fe1 0.1 0.2 0.3 0.5\natom ti1 0.1 0.2\ngrid 4 5 6\n", true,
       [](auto& r) {
         // The complete first atom stays, the short second one sets the error, and the grid line
         // after it is never reached: reading stops at the first error.
         ASSERT_EQ(r.job.atoms.natoms, 1);
         EXPECT_EQ(r.job.atoms.atom(1).chem_symbol.trimmed(), "Fe");
         EXPECT_FLOAT_EQ(r.job.atoms.atom(1).occ, 0.5f);
         EXPECT_EQ(r.job.grid[0], 0);
       }},
      {"atom 12 0 0 0\n", true, nullptr},
      {"atom cu1 0.1 0.2 0.3 1 2\n", false, [](auto& r) { EXPECT_EQ(r.job.atoms.atom(1).occ, 0.0f); }},
      {"refl sran 0.5 0.1\n", false,
       [](auto& r) { EXPECT_FLOAT_EQ(r.job.smin, 0.1f); EXPECT_FLOAT_EQ(r.job.smax, 0.5f); }},
      {"refl sran 0.5\n", true, nullptr},
      {"refl sigm 3\nrefl smin 0.05\n", false,
       [](auto& r) { EXPECT_FLOAT_EQ(r.job.sigma_cut, 3.0f); EXPECT_FLOAT_EQ(r.job.smin, 0.05f); }},
      {"list dist 1\n", true, nullptr},
      {"list dist\n", false, [](auto& r) { EXPECT_EQ(r.job.listing_option, 2); EXPECT_EQ(r.job.distances[1], 0.0f); }},
      {"list dist 3 1\n", false, [](auto& r) { EXPECT_EQ(r.job.distances, (std::array<float, 3>{1, 3, 3})); }},
      {"list dist 1 2 2.5\nlist atom\n", false, [](auto& r) { EXPECT_EQ(r.job.listing_option, 3); }},
      {"four patt fcsq\n", false, [](auto& r) { EXPECT_EQ(r.job.synthesis, 5); }},
      {"FOURIER Patterson FOSQ\n", false, [](auto& r) { EXPECT_EQ(r.job.synthesis, 4); }},
      {"four calc\n", false, [](auto& r) { EXPECT_EQ(r.job.synthesis, 1); }},
      {"f000 5\n", false, [](auto& r) { EXPECT_EQ(r.job.f000, 5.0f); EXPECT_EQ(r.job.scale, 1.0f); }},
      {"f000 5 2\nf000 1 2 3\n", false, [](auto& r) { EXPECT_EQ(r.job.f000, 5.0f); EXPECT_EQ(r.job.scale, 2.0f); }},
      {"cell 1 2 3 90 90\n", false, [](auto& r) { EXPECT_EQ(r.job.cell_lengths[0], 0.0f); }},
      {"title\n", false,
       [](auto& r) { EXPECT_EQ(r.job.title.trimmed(), " !****  Fourier Maps Calculations Program ****!"); }},
      {"  ! a comment\n\nspgr p 1 21/c 1 (unique axis b)\n", false,
       [](auto& r) { EXPECT_EQ(r.job.spg_symbol.view(), "P 1 21/C 1 (UNIQUE A"); }},
      {"file bin Map\nfile fou Data/HKL.fou\nfile what x\n", false,
       [](auto& r) {
         // "bin" adds the extension and keeps the case of the name; the unknown "what" line is
         // passed over without an error.
         EXPECT_EQ(r.gs.bin_file.trimmed(), "Map.bin");
         EXPECT_EQ(r.job.binary_box, 1);
         EXPECT_EQ(r.job.reflection_file.trimmed(), "Data/HKL.fou");
       }},
      {"form\n", true, nullptr},
      {"form x h k l fobs\n", false,
       [](auto& r) { EXPECT_EQ(r.job.columns, (std::array<int32_t, 9>{2, 3, 4, 5, 0, 0, 0, 0, 0})); }},
      {"grid 10 20\n", true, nullptr},
      {"scan\n", true, nullptr},
      {"end\nscan 4\n", false, [](auto& r) { EXPECT_EQ(r.job.peaks, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ReadResult r = read_text(c.text);
    EXPECT_EQ(nelvin::is_set(r.gs.err), c.error);
    if (c.check) c.check(r);
  }
}

}  // namespace
