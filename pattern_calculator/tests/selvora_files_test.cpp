// The calculator's job files: the writer and the template against gfortran's rendering of
// their lines (tools/gen_selvora_job_goldens.py), a job read back with only the losses of the
// formats, the keyword lines as one table, the kind of file, and refused files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "murvlib/murv_messages.h"
#include "murvlib/murv_structure_files.h"
#include "murvlib/tests/scratch_support.h"
#include "murvlib/tests/test_support.h"
#include "pattern_calculator/selvora.h"
#include "runtime/state_registry.h"

namespace {

using namespace selvora;

// Gives a test a scratch folder and catches the message boxes in a list. The writers and the
// reader use bare names such as golden.cfl, which the tests then find through dir. The binding
// refers to boxes, so boxes has to be declared before it and is destroyed after it.
class SelvoraFiles : public ::testing::Test {
 protected:
  void SetUp() override { fio::reset_states(fio::State_Scope::Library); }
  murv_test::ScratchDir dir{"selvora_files", true};
  murv::RecordingMessages boxes;
  murv::ScopedMessageBinding binding{boxes};
};

// The job of the golden (the values of tools/gen_selvora_job_goldens.py).
Selvora_State golden_job() {
  Selvora_State st;
  st.job.Title = "SrTiO3 with a long title, Ti displaced";
  murv::set_crystal_cell({3.9051f, 3.9051f, 3.9187f}, {90, 90, 90}, st.Job_Cell);
  murv::Set_SpaceGroup("P 4 m m", st.Job_Group);
  st.job.Jobtype = jobtype::neutrons;
  st.job.Lambda = 1.5406f;
  st.job.U = 0.0123f, st.job.V = -0.0071f, st.job.W = 0.0452f, st.job.X = 0.0031f;
  // The step has one decimal more than the job file keeps: 0.025 comes back as 0.03 in the
  // read-back test.
  st.job.Thmin = 10.0f, st.job.Step = 0.025f, st.job.Thmax = 120.0f;
  st.Backgd = 25.5f;
  st.job.Ls = 1200.5f, st.job.Gs = 800.25f;
  st.List_Reflections = true;
  st.Supercell_On = true;
  st.Supercell_N = {2, 3, 4};
  st.List_Atoms = true;
  st.RandomB = 0.35f;
  struct A {
    const char *label, *chem;
    float x, y, z, b, occ;
  };
  // The first label has ten characters, more than the eight that survive the file, and one z is
  // negative, so that the sign goes through the format too.
  const A atoms[] = {{"Strontium1", "Sr", 0.0f, 0.0f, 0.0f, 0.52f, 1.0f},
                     {"Ti", "Ti", 0.5f, 0.5f, 0.5183f, 0.41f, 1.0f},
                     {"O1", "O", 0.5f, 0.5f, -0.0212f, 0.63f, 1.0f},
                     {"O2", "O", 0.5f, 0.0f, 0.4871f, 0.60f, 2.0f}};
  // The list needs its four places before atom(i) can be filled. Atoms count from 1 and the array
  // of values from 0, hence atoms[i - 1].
  murv::Alloc_Atom_List(4, st.Job_Atoms);
  for (int32_t i = 1; i <= 4; ++i) {
    murv::Atom_Site& a = st.Job_Atoms.atom(i);
    const A& s = atoms[i - 1];
    a.label = s.label;
    a.chem_symbol = s.chem;
    a.scatt_symbol = s.chem;
    a.x = {s.x, s.y, s.z};
    a.biso = s.b;
    a.occ = s.occ;
  }
  return st;
}

TEST_F(SelvoraFiles, WriterAndTemplateAsGfortranWritesThem) {
  Selvora_State st = golden_job();
  st.Job_Code = "golden";
  // With no path given, the file name is made from Job_Code, so golden becomes golden.cfl, and the
  // name is stored in the state.
  Write_Job_CFL(st);
  EXPECT_EQ(st.Job_File_Name, "golden.cfl");
  EXPECT_EQ(dir.read("golden.cfl"), murv_test::read_test_data("selvora_job.cfl"));

  // Writing the template also renames the job after the chosen path: the folder is dropped,
  // mytemplate becomes the job code and mytemplate_selvora.dat the output file.
  Write_Template_CFL(st, dir.path("mytemplate.cfl"));
  EXPECT_EQ(dir.read("mytemplate.cfl"), murv_test::read_test_data("selvora_template.cfl"));
  EXPECT_EQ(st.Job_File_Name, "mytemplate.cfl");
  EXPECT_EQ(st.Job_Code, "mytemplate");
  EXPECT_EQ(st.Output_Data_File, "mytemplate_selvora.dat");
  EXPECT_TRUE(boxes.boxes.empty());

  // A cancelled selector writes nothing and changes nothing.
  const Selvora_State before = st;
  // An absent path stands for the cancelled selector, unlike the call without that argument above,
  // which falls back on the job code.
  Write_Template_CFL(st, std::nullopt);
  st.Job_Code = "";
  Write_Job_CFL(st, std::nullopt);
  // Still mytemplate.cfl, the name left by the template written before the two cancelled calls.
  EXPECT_EQ(st.Job_File_Name, before.Job_File_Name);
  EXPECT_FALSE(dir.has(".cfl"));
}

// A job file that cannot be written (its folder does not stand): the box names the file and
// the system's reason, the command fails.
TEST_F(SelvoraFiles, AJobFileThatCannotBeWrittenSaysWhy) {
  const std::string path = dir.path("none/job.cfl");
  // The unary plus turns the two lambdas into plain function pointers of one type. As closures
  // they would have different types and the list in the loop could not be deduced.
  for (auto* writer : {+[](Selvora_State& st, const std::string& p) { Write_Job_CFL(st, p); },
                       +[](Selvora_State& st, const std::string& p) { Write_Template_CFL(st, p); }}) {
    Selvora_State st = golden_job();
    // The recorder keeps its boxes between rounds, so without this the second writer would be
    // charged with the box of the first.
    boxes.boxes.clear();
    writer(st, path);
    // An ASSERT, since boxes[0] is read next.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].message, "The job file " + path + " cannot be written: No such file or directory");
    EXPECT_EQ(st.Command_State, command_state::failed);
  }
}

// Read back: everything but the decimals the formats drop and the label beyond 8 characters.
TEST_F(SelvoraFiles, ReadBackLosesOnlyWhatTheFormatsDrop) {
  const Selvora_State written = golden_job();
  // The file read is the golden one and not the output of the writer, so an error made in the same
  // way by writer and reader cannot cancel out.
  dir.file("job.cfl", murv_test::read_test_data("selvora_job.cfl"));
  Selvora_State st;
  // The name is given without its extension. The reader finds job.cfl and stores the full name.
  st.Job_File_Name = "job";
  Read_Job_File(st);
  ASSERT_EQ(st.Command_State, command_state::ok) << (boxes.boxes.empty() ? "" : boxes.boxes[0].message);
  EXPECT_EQ(st.Job_File_Name, "job.cfl");
  EXPECT_EQ(st.job.Title, written.job.Title);
  EXPECT_EQ(st.job.Jobtype, jobtype::neutrons);
  // Compared exactly: the decimals in the file are enough to give back the same float.
  EXPECT_EQ(st.job.Lambda, written.job.Lambda);
  EXPECT_EQ(st.job.U, written.job.U);
  EXPECT_EQ(st.job.X, written.job.X);
  EXPECT_EQ(st.job.Thmin, 10.0f);
  EXPECT_EQ(st.job.Step, 0.03f);  // "0.03"
  EXPECT_EQ(st.job.Thmax, 120.0f);
  EXPECT_EQ(st.Backgd, 25.5f);
  EXPECT_EQ(st.job.Ls, 1200.5f);
  EXPECT_EQ(st.job.Gs, 800.25f);
  EXPECT_TRUE(st.List_Reflections);
  EXPECT_TRUE(st.Supercell_On);
  EXPECT_TRUE(st.List_Atoms);
  EXPECT_EQ(st.Supercell_N, (std::array<int32_t, 3>{2, 3, 4}));
  EXPECT_EQ(st.RandomB, 0.35f);
  EXPECT_EQ(st.Job_Group.hm_symbol, written.Job_Group.hm_symbol);
  EXPECT_EQ(st.Job_Cell.cell_len, written.Job_Cell.cell_len);
  ASSERT_EQ(st.Job_Atoms.natoms, 4);
  // The label written was Strontium1, cut to its first eight characters.
  EXPECT_EQ(st.Job_Atoms.atom(1).label, "Strontiu");
  EXPECT_EQ(st.Job_Atoms.atom(4).occ, 2.0f);
  EXPECT_EQ(st.Job_Atoms.atom(3).x, written.Job_Atoms.atom(3).x);
  // Reading the job also has to bring Smax into line with the wavelength and range just read.
  EXPECT_FLOAT_EQ(st.Smax, smax_of(st.job));

  // The template reads back as the strontium titanate job with its output file.
  Selvora_State t;
  // No file name is set on t by hand: writing the template leaves tpl.cfl in the state, and the
  // reader picks it up from there.
  Write_Template_CFL(t, dir.path("tpl.cfl"));
  Read_Job_File(t);
  ASSERT_EQ(t.Command_State, command_state::ok);
  EXPECT_EQ(t.job.Title, "Powder diffraction pattern calculation for SrTiO3");
  EXPECT_EQ(t.job.Jobtype, jobtype::neutrons);
  EXPECT_EQ(t.Output_Data_File, "tpl_selvora.dat");
  EXPECT_EQ(t.Job_Atoms.natoms, 3);
  // The template describes the cubic cell, where three atom lines suffice against the four of the
  // tetragonal golden job, and the occupancy of the last line is 3.
  EXPECT_EQ(t.Job_Atoms.atom(3).occ, 3.0f);
  EXPECT_EQ(t.Job_Group.number, 221);
}

// Keyword lines, each read into a job whose values are all set to markers first.
TEST_F(SelvoraFiles, KeywordLines) {
  struct Case {
    const char* line;
    void (*check)(const Selvora_State&);
  };
  // The lines show three outcomes. A readable value is stored; an unreadable or incomplete one
  // falls back to the default, as LAMBDA what gives 1.56 and UVWX with two numbers gives U 0.02
  // and X 0.0015; a keyword that is not recognised leaves the marker, as LAMBDAS leaves 9. SUPCEL
  // without its Y or N also leaves the markers.
  const Case cases[] = {
      {"title   Some Title", [](const Selvora_State& s) { EXPECT_EQ(s.job.Title, "Some Title"); }},
      {"JOBTYPE  xrays", [](const Selvora_State& s) { EXPECT_EQ(s.job.Jobtype, jobtype::xrays); }},
      {"Jobtype   n", [](const Selvora_State& s) { EXPECT_EQ(s.job.Jobtype, jobtype::neutrons); }},
      {"LAMBDA 2.5", [](const Selvora_State& s) { EXPECT_EQ(s.job.Lambda, 2.5f); }},
      {"LAMBDA what", [](const Selvora_State& s) { EXPECT_EQ(s.job.Lambda, 1.56f); }},
      // One blank after the keyword: the first seven characters hold the number's start.
      {"UVWX 0.1 0.2 0.3 0.4", [](const Selvora_State& s) { EXPECT_EQ(s.job.U, 9.0f); }},
      {"UVWX   0.1 0.2 0.3 0.4", [](const Selvora_State& s) { EXPECT_EQ(s.job.W, 0.3f); }},
      {"UVWX   0.1 0.2", [](const Selvora_State& s) { EXPECT_EQ(s.job.U, 0.02f); EXPECT_EQ(s.job.X, 0.0015f); }},
      {"PATTERN 5 0.1 50", [](const Selvora_State& s) { EXPECT_EQ(s.job.Step, 0.1f); EXPECT_EQ(s.job.Thmax, 50.0f); }},
      {"PATTERN x", [](const Selvora_State& s) { EXPECT_EQ(s.job.Thmin, 1.0f); EXPECT_EQ(s.job.Thmax, 140.0f); }},
      {"BACKGD 7", [](const Selvora_State& s) { EXPECT_EQ(s.Backgd, 7.0f); }},
      {"SIZE_LG 100 200", [](const Selvora_State& s) { EXPECT_EQ(s.job.Gs, 200.0f); }},
      {"SIZE_LG ?", [](const Selvora_State& s) { EXPECT_EQ(s.job.Ls, 4900.0f); }},
      {"REFLIST", [](const Selvora_State& s) { EXPECT_TRUE(s.List_Reflections); }},
      {"SUPCEL 2 2 2", [](const Selvora_State& s) { EXPECT_FALSE(s.Supercell_On); EXPECT_EQ(s.Supercell_N[0], 9); }},
      {"SupCel 2 3 1 y", [](const Selvora_State& s) {
         // The closing letter decides List_Atoms and is taken in either case: y turns the list on
         // here, while N in the next line leaves it off.
         EXPECT_TRUE(s.Supercell_On);
         EXPECT_TRUE(s.List_Atoms);
         EXPECT_EQ(s.Supercell_N[1], 3);
       }},
      {"SUPCEL 2 3 1 N", [](const Selvora_State& s) { EXPECT_TRUE(s.Supercell_On); EXPECT_FALSE(s.List_Atoms); }},
      {"RANDOMB 1.25", [](const Selvora_State& s) { EXPECT_EQ(s.RandomB, 1.25f); }},
      {"RANDOMB zz", [](const Selvora_State& s) { EXPECT_EQ(s.RandomB, 0.5f); }},
      {"POWfile My_Pattern.dat", [](const Selvora_State& s) { EXPECT_EQ(s.Output_Data_File, "My_Pattern.dat"); }},
      {"POWFILE", [](const Selvora_State& s) { EXPECT_EQ(s.Output_Data_File, "kw_selvora.dat"); }},
      {"LAMBDAS 2.5", [](const Selvora_State& s) { EXPECT_EQ(s.job.Lambda, 9.0f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The tested line stands before the atom line and LAMBDA 3.5 after it, so a wavelength of 3.5
    // would show that the reader had gone on too far.
    dir.file("kw.cfl", std::string("Cell 4 4 4 90 90 90\nSpgr P 1\n") + c.line +
                           "\nAtom O O 0 0 0 0.5 1\nLAMBDA 3.5\n");
    Selvora_State st;
    // The marker 9 differs from the defaults and from the values in the lines, so a result tells
    // whether a value was read, defaulted or left alone.
    st.job.Lambda = st.job.U = st.job.W = st.job.X = st.job.Step = st.job.Thmax = st.job.Thmin = 9.0f;
    st.job.Ls = st.job.Gs = st.Backgd = st.RandomB = 9.0f;
    st.job.Jobtype = 7;
    st.Supercell_N = {9, 9, 9};
    // A bare POWFILE builds its name from this code, giving kw_selvora.dat.
    st.Job_Code = "kw";
    st.Job_File_Name = "kw.cfl";
    Read_Job_File(st);
    ASSERT_EQ(st.Command_State, command_state::ok) << (boxes.boxes.empty() ? "" : boxes.boxes[0].message);
    c.check(st);
    // Keywords after the first atom line are not seen.
    if (std::string(c.line).rfind("LAMBDA", 0) != 0) {
      // Lines beginning with LAMBDA are left out because they may change the wavelength
      // themselves, and their own check has already looked at it.
      EXPECT_EQ(st.job.Lambda, 9.0f);
    }
  }
}

TEST_F(SelvoraFiles, KindOfFileAndRefusals) {
  const std::string cfl = "Title  from the cfl\nCell 4 4 4 90 90 90\nSpgr P 1\nAtom O O 0 0 0 0.5 1\n";
  const std::string cif = "data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 90\n"
                          "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 1'\n"
                          "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                          "Fe1 0.1 0.2 0.3\n";
  // The two files differ in cell length, 4 in the CFL and 5 in the CIF, so the cell read tells
  // which one was opened.
  dir.file("both.cfl", cfl);
  dir.file("both.cif", cif);
  dir.file("upper.CFL", cfl);
  Selvora_State st;
  // The CIF has no title to give, so this one must survive the first read and give way to the
  // title of upper.CFL in the second.
  st.job.Title = "kept";
  st.Job_File_Name = "both";  // both exist: the CIF, which sets no job keyword
  Read_Job_File(st);
  EXPECT_EQ(st.Command_State, command_state::ok);
  EXPECT_EQ(st.Job_File_Name, "both.cif");
  EXPECT_EQ(st.job.Title, "kept");
  EXPECT_EQ(st.Job_Cell.cell_len[0], 5.0f);
  // The extension is recognised in capitals too.
  st.Job_File_Name = "upper.CFL";
  Read_Job_File(st);
  EXPECT_EQ(st.Command_State, command_state::ok);
  EXPECT_EQ(st.job.Title, "from the cfl");

  struct Refusal {
    const char* name;
    const char* contents;  // nullptr: no such file
    // An empty text skips the comparison of the wording; that exactly one box appeared is checked
    // in any case.
    std::string message;
  };
  // A bare name for which neither file exists gets the same message as a foreign extension,
  // whereas a name ending in .cfl is accepted and then found to contain nothing. The last file
  // fails on its cell line, where a word stands in place of a number.
  const Refusal refusals[] = {
      {"job.txt", "x\n", "Extention file unknown!"},
      {"nothing", nullptr, "Extention file unknown!"},
      {"missing.cfl", nullptr, "The file missing.cfl contains nothing"},
      {"bad.cfl", "Cell 4 4 four 90 90 90\nSpgr P 1\nAtom O O 0 0 0\n", ""},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    if (r.contents) dir.file(r.name, r.contents);
    // Boxes of the refusal before would otherwise be counted in the check for exactly one.
    boxes.boxes.clear();
    Selvora_State job;
    job.job.Title = "unchanged";
    job.Job_File_Name = r.name;
    Read_Job_File(job);
    EXPECT_EQ(job.Command_State, command_state::failed);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    if (!r.message.empty()) {
      EXPECT_EQ(boxes.boxes[0].message, r.message);
    }
    // A refused file must leave the job as it was: the title stays, and no atom is taken over even
    // though bad.cfl has an atom line.
    EXPECT_EQ(job.job.Title, "unchanged");
    EXPECT_EQ(job.Job_Atoms.natoms, 0);
  }
}

// The library's CFL reader passes over every job keyword.
TEST_F(SelvoraFiles, LibraryReaderPassesOverTheJobKeywords) {
  // The atom lines follow the job keywords in this file, so finding all four shows that the reader
  // got past the keywords without an error.
  murv::Crystal_Cell cell;
  murv::Space_Group group;
  murv::Atom_Site_List atoms;
  murv::Read_Structure_File(murv_test::data_path("selvora_job.cfl"), cell, group, atoms, "CFL");
  EXPECT_FALSE(murv::err_strfile.failed) << murv::err_strfile.text();
  EXPECT_EQ(atoms.natoms, 4);
}

}  // namespace
