// The direct-methods job: the parameter table against its description, reset and presets,
// the job-file writer against gfortran-written files, the reader's rules on small files,
// groups rebuilt from operator lines against cctbx, the round trip, and the settings file
// with the command-line job.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "direct_methods_editor/sabrot_job.h"
#include "kit/core/selvora_os.h"
#include "murvlib/murv_library.h"
#include "murvlib/murv_messages.h"
#include "murvlib/tests/scratch_support.h"
#include "murvlib/tests/test_support.h"

namespace {

using namespace sabrot;
using murv_test::ScratchDir;

// The job, the library's symmetry state and the detected system outlive a single test, so the
// fixture puts them back each time and the tests can run in any order.
class SabrotJob : public ::testing::Test {
 protected:
  void SetUp() override {
    murv::reset_all();
    sabrot_state().reset();
    // The reset comes before the forced kind, and detection runs last so that it works from the
    // forced kind. The tests then expect "/" in paths whatever machine they run on.
    selvora::os_detection_state().reset();
    selvora::os_detection_state().forced_kind = kit::os::SystemKind::Linux;
    selvora::Detect_Operating_System();
  }
  // Stands in for the message display: a test counts and reads what would have been shown. It is
  // declared before the binding, so it is built first and destroyed last, and the binding never
  // refers to a dead recorder.
  murv::RecordingMessages boxes;
  murv::ScopedMessageBinding binding{boxes};
};

// The identity alone as the reduced set of operators.
void identity_group(Direct_Methods_Job& job) {
  murv::Set_SpaceGroup("P 1", job.space_group);
  // A fatal assertion in a helper leaves only the helper, so the calling test still goes on after
  // a failure here.
  ASSERT_FALSE(murv::symmetry_error.failed);
}

// The example job of the description: Test, a 10 A cube, lattice 1, 20 carbon atoms.
void example_job(Direct_Methods_Job& job) {
  // Sets only what the example needs. The count of non-hydrogen atoms, the control values and the
  // known-information counts stay as the job had them, so the caller starts from a reset job.
  job.title = "Test";
  job.cell = {10, 10, 10, 90, 90, 90};
  identity_group(job);
  job.content[0] = {"C", 6, 20};
  job.content_count = 1;
}

// ---- table, reset and presets ---------------------------------------------------------------

TEST_F(SabrotJob, ParameterTableMatchesItsDescriptionRowByRow) {
  const auto rows = murv_test::read_tsv_file(murv_test::data_path("control_parameters.tsv"));
  // Fatal, because the loop below indexes the rows by parameter number.
  ASSERT_EQ(rows.size(), 1u + control_count);  // the header line and 38 rows
  for (int32_t i = 0; i < control_count; ++i) {
    // The table in the code and the file are matched by position; the +1 steps over the header
    // line.
    const auto& r = rows[static_cast<std::size_t>(i) + 1];
    const Control_Row& c = control_rows[static_cast<std::size_t>(i)];
    SCOPED_TRACE(r[0]);
    EXPECT_EQ(c.key, r[0]);
    const std::string kind = c.kind == Param_Kind::Integer ? "integer" : c.kind == Param_Kind::Real ? "real" : "seed";
    EXPECT_EQ(kind, r[1]);
    EXPECT_FLOAT_EQ(c.reset_default, std::stof(r[2]));
    // The description numbers the parameters from 1, the code from 0.
    EXPECT_EQ(i + 1, std::stoi(r[3]));
    const std::string field = c.kind == Param_Kind::Real ? "F8." + std::to_string(c.decimals) : "I" +
        std::to_string(c.width);
    EXPECT_EQ(field, r[4]);
    EXPECT_EQ(c.page, std::stoi(r[5]));
    EXPECT_EQ(c.field, std::stoi(r[6]));
  }
  // A reset leaves every value at its default, so a job saved at once has no control key.
  Direct_Methods_Job& job = dm_job();
  // One integer and one real are moved away first, so the reset has something to undo.
  job.ival(NSET) = 99;
  job.rval(ELIM) = 2.0f;
  Reset_Direct_Methods_Job();
  // Both pairs are checked for every parameter, whatever its kind, because the writer decides by
  // comparing a value with the default stored beside it.
  for (const Control_Value& p : job.control) {
    EXPECT_EQ(p.ivalue, p.idefault);
    EXPECT_EQ(p.value, p.deflt);
  }
  // With no key to write, the line is the bare word without a closing "/".
  EXPECT_EQ(Control_Line(job), "&CONTROL");
}

// A preset changes the stored default along with the value. If only the value moved, all the
// preset's numbers would appear on the control line as if the user had chosen them.
TEST_F(SabrotJob, PresetsMoveValueAndDefaultTogether) {
  Direct_Methods_Job& job = dm_job();
  job.model_count = 2;
  Set_Powder_Defaults();
  EXPECT_FLOAT_EQ(job.rval(ELIM), 1.15f);
  EXPECT_FLOAT_EQ(job.rval(ERATIO), 1.05f);
  EXPECT_EQ(job.ival(NITER), 1);
  EXPECT_FLOAT_EQ(job.rval(EXFAC), 1.0f);
  EXPECT_EQ(job.ival(NSET), 50);
  EXPECT_EQ(Control_Line(job), "&CONTROL");  // none of the five is written
  Set_Single_Crystal_Defaults();
  EXPECT_FLOAT_EQ(job.rval(EXFAC), 1.0f);    // not the reset's 1.2
  EXPECT_EQ(job.ival(NSET), 25);
  EXPECT_EQ(Control_Line(job), "&CONTROL");
  // This count survives the reset on the next line as well, which is why the effective default can
  // still be worked out from 40.
  job.non_hydrogen_atoms = 40;
  Reset_Direct_Methods_Job();
  EXPECT_EQ(Effective_Ilast_Default(job), 48);  // nint(1.2 x 40)
  EXPECT_EQ(job.model_count, 2);                // the model list survives a reset
}

// ---- writer ---------------------------------------------------------------------------------

TEST_F(SabrotJob, WriterGivesTheGfortranLayouts) {
  Direct_Methods_Job& job = dm_job();
  example_job(job);
  EXPECT_EQ(Cdr_File_Text(job), murv_test::read_test_data("cdr_example.golden"));

  Reset_Direct_Methods_Job();
  job.title = "Benzoic acid, known fragment";
  job.cell = {5.502f, 5.147f, 21.954f, 90, 97, 90};
  // The sign carries the inversion, as the reader tests show for -5, so a negative number suits
  // this centrosymmetric group.
  job.lattice_number = -4;
  job.symmetry_text = "";
  murv::Set_SpaceGroup("C 1 2/c 1", job.space_group);
  job.content[0] = {"C", 6, 56};
  job.content[1] = {"O", 8, 16};
  job.content[2] = {"H", 1, 48};
  job.content_count = 3;
  // 56 C + 16 O, without the 48 H. It is set by hand because no reader runs here. The ILAST
  // default becomes nint(1.2 x 72) = 86, so the 30 set below differs from it and is written.
  job.non_hydrogen_atoms = 72;
  job.ival(IPOW) = 1;
  job.rval(FACDF) = 3.0f;
  job.ival(NSHELL) = 7;
  job.rval(ELIM) = 1.2f;
  job.rval(ERATIO) = 1.05f;
  job.ival(NSET) = 120;
  job.rval(BINIT) = 98765.0f;
  job.rval(GRID) = 0.4f;
  job.ival(IPICUP) = 3;
  job.ival(ILAST) = 30;
  // KARLE has to be 1 for the model atoms and fixed phases below to reach the file.
  job.ival(KARLE) = 1;
  job.model_count = 2;
  job.model_atoms[0] = {1, 0.1234f, 0.5f, -0.25f, 1.0f};
  job.model_atoms[1] = {2, 0.3333f, 0.6667f, 0.125f, 0.5f};
  job.fixed_count = 3;
  job.fixed_phases[0] = {1, 0, 2, 123.456f, 180.0f};
  job.fixed_phases[1] = {-2, 1, 0, 45.5f, 0.0f};
  job.fixed_phases[2] = {0, 0, 4, 7.25f, -90.0f};
  EXPECT_EQ(Cdr_File_Text(job), murv_test::read_test_data("cdr_known.golden"));
}

// Each case starts from a reset job, changes it through a lambda without captures, which converts
// to the plain function pointer, and compares the whole line.
TEST_F(SabrotJob, ControlLineRules) {
  struct Case {
    const char* what;
    void (*change)(Direct_Methods_Job&);
    const char* line;
  };
  // ERATIO defaults to -1. A value of -0.9995 is 0.0005 away and counts as unchanged, while -0.998
  // is 0.002 away and is written, although two decimals round it back to -1.00.
  const Case cases[] = {
      {"IPOW 1", [](Direct_Methods_Job& j) { j.ival(IPOW) = 1; }, "&CONTROL IPOW=1/"},
      {"ERATIO within 0.001", [](Direct_Methods_Job& j) { j.rval(ERATIO) = -0.9995f; }, "&CONTROL"},
      {"ERATIO beyond 0.001", [](Direct_Methods_Job& j) { j.rval(ERATIO) = -0.998f; }, "&CONTROL ERATIO=-1.00/"},
      {"BINIT whole", [](Direct_Methods_Job& j) { j.rval(BINIT) = 12345.0f; }, "&CONTROL BINIT=12345/"},
      {"ILAST at its default",
       [](Direct_Methods_Job& j) {
         // The default to compare with is nint(1.2 x 40) = 48, not the 0 a reset stores, so 48 is
         // left out here and 47 is written in the case further down.
         j.non_hydrogen_atoms = 40;
         j.ival(ILAST) = 48;
       },
       "&CONTROL"},
      {"ILAST 0 never", [](Direct_Methods_Job& j) { j.non_hydrogen_atoms = 40; }, "&CONTROL"},
      {"ILAST elsewhere",
       [](Direct_Methods_Job& j) {
         j.non_hydrogen_atoms = 40;
         j.ival(ILAST) = 47;
       },
       "&CONTROL ILAST=47/"},
      {"table order, not change order",
       [](Direct_Methods_Job& j) {
         j.rval(DSMSK) = 0.5f;
         j.ival(IPOW) = 1;
       },
       "&CONTROL IPOW=1, DSMSK=0.50/"},
      // A value wider than its field is written whole rather than as asterisks.
      {"NSET wider than I4", [](Direct_Methods_Job& j) { j.ival(NSET) = 123456; }, "&CONTROL NSET=123456/"},
      {"RVMIN wider than F8.1", [](Direct_Methods_Job& j) { j.rval(RVMIN) = 12345678.0f; },
       "&CONTROL RVMIN=12345678.0/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset_Direct_Methods_Job();
    // The reset keeps this count, so without the line the 40 of one ILAST case would carry over
    // into the cases after it.
    dm_job().non_hydrogen_atoms = 0;
    c.change(dm_job());
    EXPECT_EQ(Control_Line(dm_job()), c.line);
  }
}

TEST_F(SabrotJob, WriterBlocksAndTypedOperators) {
  Direct_Methods_Job& job = dm_job();
  example_job(job);
  // Five atoms are announced while KARLE is still 0: the count alone must not bring out the block.
  job.model_count = 5;
  EXPECT_EQ(Cdr_File_Text(job).find("MODEL"), std::string::npos);  // KARLE 0
  job.ival(KARLE) = 1;
  // The opposite case: KARLE is 1 but there are no atoms, so the heading is left out too, while
  // the fixed phases are still written.
  job.model_count = 0;
  job.fixed_count = 3;
  const std::string text = Cdr_File_Text(job);
  EXPECT_EQ(text.find("MODEL"), std::string::npos);
  // The count stands right-aligned in four columns under its heading.
  EXPECT_NE(text.find("FIXED\n   3\n"), std::string::npos);

  // Typed text takes the place of the group's own operators. Its CR LF endings must not reach the
  // file as stray characters, and the last one must not give an empty line before CONTENT.
  job.symmetry_text = "x,y,z\r\n-x,y+1/2,-z\r\n";
  const auto lines = murv_test::lines(Cdr_File_Text(job));
  ASSERT_GE(lines.size(), 9u);
  // Six lines come first: title, CELL and its numbers, LATTICE and its number, SYMMETRY. The
  // operators therefore start at index 6.
  EXPECT_EQ(lines[6], "x,y,z");
  EXPECT_EQ(lines[7], "-x,y+1/2,-z");
  EXPECT_EQ(lines[8], "CONTENT");
}

TEST_F(SabrotJob, UnwritableJobFileIsReported) {
  ScratchDir dir("sabrot_write", true);
  example_job(dm_job());
  // A folder that does not exist, and a folder standing where the file would go.
  dir.file("taken.cdr/", "");
  for (const std::string code : {"nowhere/quartz", "taken"}) {
    SCOPED_TRACE(code);
    // Cleared for each code, so the count of one below belongs to this write alone.
    boxes.clear();
    dm_job().job_code = code;
    Write_Cdr_File();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "Error Message");
    EXPECT_NE(boxes.boxes[0].message.find(code + ".cdr"), std::string::npos);
  }
  // The failed write must leave the folder in its place.
  EXPECT_TRUE(std::filesystem::is_directory(dir.path("taken.cdr")));
}

// ---- reader ---------------------------------------------------------------------------------

// Reads the text as job file t.cdr in a scratch folder; the message of a failure, "" on success.
std::string read_text(const std::string& text) {
  // The scratch folder is made the working directory, so the bare job code is found there.
  ScratchDir dir("sabrot_read", true);
  dir.file("t.cdr", text);
  Reset_Direct_Methods_Job();
  dm_job().job_code = "t";
  // Cleared by hand, so that a 1 left by an earlier failing text is not taken for the result of
  // this one.
  dm_job().read_failed = 0;
  // A recorder of its own keeps the messages of this read apart from those of the fixture, which a
  // free function cannot reach.
  murv::RecordingMessages boxes;
  murv::ScopedMessageBinding binding(boxes);
  Read_Cdr_File();
  if (boxes.boxes.empty()) {
    EXPECT_EQ(dm_job().read_failed, 0);
    return "";
  }
  EXPECT_EQ(dm_job().read_failed, 1);
  EXPECT_EQ(boxes.boxes[0].title, "Error Message");
  // Only the first message is returned; a test that needs the number of messages has to use the
  // fixture's recorder.
  return boxes.boxes[0].message;
}

// A job file around a control line and what follows it.
std::string job_with(const std::string& control, const std::string& after = "",
                     const std::string& lattice = " 1", const std::string& contents = "  6     20\n") {
  // The contents are followed directly by the control line, so they must bring their own line end,
  // while the lattice and control texts must not. Known-information blocks go in last, after the
  // control line.
  return "Title\nCELL\n   10.0000   10.0000   10.0000     90.00     90.00     90.00\nLATTICE\n" + lattice +
         "\nSYMMETRY\nX,Y,Z\nCONTENT\n" + contents + control + "\n" + after;
}

TEST_F(SabrotJob, ReaderControlItems) {
  struct Case {
    std::string control;
    std::string message;  // "" when read
    Control key;
    float value;
  };
  // Some names share one value: BOX sets BO, and DSFX sets DSMSK. SEPMID is accepted without a
  // message and the key after it is still read. A line with keys needs its closing "/", or the
  // last key is refused.
  const Case cases[] = {
      {"&CONTROL", "", IPOW, 0},
      {"&CONTROL IPOW=1/", "", IPOW, 1},
      {"&control  ipow = 1 , nset=40 /", "", NSET, 40},
      {"&CONTROL NSET=40", "Keyword for Control unknown", NSET, 25},
      {"&CONTROL ISK =0/", "Keyword for Control unknown", ISK, 1},
      {"&CONTROL BOX=2.5/", "", BO, 2.5f},
      {"&CONTROL SEPMID=1, IPOW=1/", "", IPOW, 1},
      {"&CONTROL ROCUTX=1/", "Problems reading the Keyword ROCUTL/ROCUTH Control", ROCUTL, 0.5f},
      {"&CONTROL ROCUTH=9.5/", "", ROCUTH, 9.5f},
      {"&CONTROL NITER=ten/", "Problems reading the Keyword NITER Control", NITER, 10},
      {"&CONTROL BINIT=12345/", "", BINIT, 12345.0f},
      {"&CONTROL DSFX=0.4/", "", DSMSK, 0.4f},
      {"&CONTROL DSMSK=x/", "Problems reading the Keyword DSMSK/DSFX Control", DSMSK, 0.25f},
      {"&CONTROL IPOW=1 /", "", IPOW, 1},
      {"&CONTROL IPOW=1, RVMIN=1 /", "", RVMIN, 1},
      {"&CONTROL FOO=1/", "Keyword for Control unknown", IPOW, 0},
      {"&CONTROL", "", NITER, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    EXPECT_EQ(read_text(job_with(c.control)), c.message);
    const Control_Row& row = control_rows[c.key];
    const float got = row.kind == Param_Kind::Integer ? static_cast<float>(dm_job().ival(c.key)) : dm_job().rval(c.key);
    // The value is compared only after a successful read; for a refused line the message is the
    // whole result.
    if (c.message.empty()) {
      EXPECT_FLOAT_EQ(got, c.value);
    }
  }
  // IPOW=1 applies no data-type preset, and the defaults keep their reset values.
  EXPECT_EQ(read_text(job_with("&CONTROL IPOW=1/")), "");
  // The powder preset would have given ELIM 1.15, EXFAC 1.0 and NSET 50.
  EXPECT_FLOAT_EQ(dm_job().rval(ELIM), 1.35f);
  EXPECT_FLOAT_EQ(dm_job().rval(EXFAC), 1.2f);
  EXPECT_EQ(dm_job().ival(NSET), 25);
  // The default stays 0 while the value is 1, so a later write puts IPOW=1 on the line again.
  EXPECT_EQ(dm_job().control[IPOW].idefault, 0);
}

TEST_F(SabrotJob, ReaderSectionsContentsAndKnownInformation) {
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  const std::string karle = "&CONTROL KARLE=1/";
  // Sections may be missing or change places, so each text breaks one rule and names its section
  // in the message. The limits are seven content entries, 100 model atoms and 100 phases. Seven
  // entries in one section and an eighth in a second are an error, unlike eight in one section,
  // tested below.
  const Case cases[] = {
      {"empty file", "", "Problems reading the input file t.cdr"},
      {"five cell numbers", "T\nCELL\n 1 2 3 90 90\nLATTICE\n 1\nSYMMETRY\nX,Y,Z\nCONTENT\n 6 1\n&CONTROL\n",
       "Problems reading cell parameters"},
      {"lattice word", "T\nLATTICE\n P\nSYMMETRY\nX,Y,Z\nCONTENT\n 6 1\n&CONTROL\n", "Problems reading Lattice number"},
      {"no symmetry", "T\nCELL\n 1 2 3 90 90 90\nCONTENT\n 6 1\n&CONTROL\n", "Problems reading Symmetry information"},
      {"symmetry to the end", "T\nCONTENT\n 6 1\nSYMMETRY\nX,Y,Z\n-X,-Y,-Z\n", "Problems reading Symmetry information"},
      {"operator the builder refuses", job_with("&CONTROL").replace(job_with("&CONTROL").find("X,Y,Z"), 5, "X,Y,Q"),
       "Problems reading Symmetry information"},
      {"no contents", "T\nSYMMETRY\nX,Y,Z\nCONTENT\n&CONTROL\n", "Problems reading the Contents information"},
      {"eight entries over two sections",
       job_with("&CONTROL", "", " 1", " 1 1\n 6 1\n 7 1\n 8 1\n 9 1\n16 1\n17 1\nCONTENT\n26 1\n"),
       "Problems reading the Contents information"},
      {"model count missing", job_with(karle, "MODEL\n\n"), "Problems reading MODEL Information"},
      {"model above 100", job_with(karle, "MODEL\n 101\n"), "Problems reading MODEL Information"},
      {"model of three with two lines", job_with(karle, "MODEL\n   3\n 1 0 0 0 1\n 2 .5 .5 .5 1\n"),
       "Problems reading Atom Information in MODEL"},
      {"fixed above 100", job_with(karle, "FIXED\n 200\n"), "Problems reading MASK/FIXED Information"},
      {"fixed phase of four numbers", job_with(karle, "MASK\n 1\n 1 0 0 12.5\n"),
       "Problems reading Phase Information in MASK"},
      {"blocks ignored without KARLE", job_with("&CONTROL", "MODEL\n 3\n"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read_text(c.text), c.message);
  }

  // Contents: symbols from the element table, remarks after the numbers, the eighth line of
  // one section ignored.
  EXPECT_EQ(read_text(job_with("&CONTROL", "", " 1", "  1     24\n  6     12 <-- carbon atoms\n")), "");
  EXPECT_EQ(dm_job().content_count, 2);
  EXPECT_EQ(dm_job().content[0].element_symbol, "H");
  EXPECT_EQ(dm_job().content[1].element_symbol, "C");
  // The 24 hydrogen atoms are left out of the count.
  EXPECT_EQ(dm_job().non_hydrogen_atoms, 12);
  EXPECT_EQ(read_text(job_with("&CONTROL", "", " 1", " 1 1\n 6 1\n 7 1\n 8 1\n 9 1\n16 1\n17 1\n26 1\n")), "");
  EXPECT_EQ(dm_job().content_count, 7);

  // Two SYMMETRY sections: the second decides. A CONTENT line right after SYMMETRY is an
  // operator line, and the block ends at the next section word.
  EXPECT_EQ(
      read_text(
          "T\nSYMMETRY\nX,Y,Z\nCELL\n 5 5 5 90 90 90\nSYMMETRY\nX,Y,Z\n-X,-Y,Z\nLATTICE\n 1\nCONTENT\n 6 4\n&CONTROL\n"), "");
  // The first section alone would give 1 and both added together would hold the identity twice; 2
  // comes from the second section's X,Y,Z and -X,-Y,Z.
  EXPECT_EQ(dm_job().space_group.multiplicity, 2);
  EXPECT_EQ(read_text("T\nSYMMETRY\nCONTENT\n 6 4\nCONTENT\n 6 4\n&CONTROL\n"),
            "Problems reading Symmetry information");

  // Known information with KARLE 1.
  EXPECT_EQ(read_text(job_with(karle,
                               "MODEL\n 2\n 1 0.1 0.2 0.3 1.0 9\n 2 .5 .5 .5 .5\nFIXED\n 1\n 1 0 2 123.456 180\n")),
                               "");
  // The sixth number on the first atom line is passed over, and reals may start with the decimal
  // point.
  EXPECT_EQ(dm_job().model_count, 2);
  EXPECT_FLOAT_EQ(dm_job().model_atoms[0].z, 0.3f);
  EXPECT_EQ(dm_job().fixed_count, 1);
  EXPECT_EQ(dm_job().fixed_phases[0].l, 2);
  // The phase is the fifth number, after the three indices and the 123.456.
  EXPECT_FLOAT_EQ(dm_job().fixed_phases[0].phase, 180.0f);
}

// The template the refinement program writes beside extracted intensities (a file of its
// own writer, committed as it wrote it): remarks after the content numbers, a blank before
// the closing "/".
TEST_F(SabrotJob, ReadsTheRefinementProgramsTemplate) {
  EXPECT_EQ(read_text(murv_test::read_test_data("engine_template.cdr")), "");
  const Direct_Methods_Job& job = dm_job();
  EXPECT_EQ(job.ival(IPOW), 1);
  EXPECT_FLOAT_EQ(job.rval(RVMIN), 1.0f);
  ASSERT_EQ(job.content_count, 3);
  EXPECT_EQ(job.content[0].element_symbol, "N");
  EXPECT_EQ(job.content[2].atom_count, 100);
  // The third entry alone has 100 atoms, so 66 shows that it is not counted here.
  EXPECT_EQ(job.non_hydrogen_atoms, 66);
  EXPECT_EQ(job.space_group.multiplicity, 1);
}

TEST_F(SabrotJob, LatticeNumbersAddCentringsAndInversion) {
  EXPECT_EQ(read_text(job_with("&CONTROL", "", "-5")), "");
  // Four lattice points times two for the inversion, on a single operator.
  EXPECT_EQ(dm_job().space_group.multiplicity, 8);  // F centring and the inversion on P 1
  EXPECT_EQ(dm_job().space_group.lattice_letter, "F");
  EXPECT_EQ(read_text(job_with("&CONTROL", "", " 2")), "");
  EXPECT_EQ(dm_job().space_group.multiplicity, 2);  // "X,Y+1/2,Z+1/2" only
  EXPECT_EQ(dm_job().space_group.lattice_letter, "A");
  // Operators that were read end up in the group and not in the typed text, so the next write
  // takes them from the group.
  EXPECT_TRUE(dm_job().symmetry_text.blank());
}

TEST_F(SabrotJob, GroupsRebuiltFromOperatorsAgreeWithCctbx) {
  const auto rows = murv_test::read_tsv_file(murv_test::data_path("cdr_groups.tsv"));
  ASSERT_EQ(rows.size(), 5u);
  // The columns are the file name without its ending, the symbol, the group number and the
  // multiplicity. There is no header line to skip.
  for (const auto& r : rows) {
    SCOPED_TRACE(r[0]);
    EXPECT_EQ(read_text(murv_test::read_test_data(r[0] + ".cdr")), "");
    const murv::Space_Group& g = dm_job().space_group;
    // Compared in upper case, because the two sides may spell the same symbol with different
    // letter cases.
    EXPECT_EQ(murv::u_case(dm_job().space_group_symbol.trimmed()), murv::u_case(r[1]));
    EXPECT_EQ(g.number, std::stoi(r[2]));
    EXPECT_EQ(g.multiplicity, std::stoi(r[3]));
  }
}

TEST_F(SabrotJob, RoundTripIsStable) {
  ScratchDir dir("sabrot_round", true);
  dir.file("known.cdr", murv_test::read_test_data("cdr_known.golden"));
  Reset_Direct_Methods_Job();
  dm_job().job_code = "known";
  Read_Cdr_File();
  ASSERT_EQ(dm_job().read_failed, 0);
  ASSERT_TRUE(boxes.boxes.empty());
  // A copy, since dm_job() gives access to the one shared job, which the next reset and read
  // overwrite.
  const Direct_Methods_Job first = dm_job();
  // The name given here decides the file, so known.cdr stays as it was.
  Write_Cdr_File("again");
  // The group's own operators are written back; the control line, contents, model and
  // phases come back as the gfortran file has them.
  const std::string written = dir.read("again.cdr");
  const auto want = murv_test::lines(murv_test::read_test_data("cdr_known.golden"));
  const auto got = murv_test::lines(written);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    // Indexes 6 and 7 are the two operator lines, whose spelling may differ from the original; the
    // second is checked by its content after the loop.
    if (i < 6 || i > 7) {
      EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
    }
  }
  EXPECT_EQ(murv::u_case(fio::trim(got[7])), "-X,Y,-Z+1/2");

  Reset_Direct_Methods_Job();
  dm_job().job_code = "again";
  Read_Cdr_File();
  ASSERT_EQ(dm_job().read_failed, 0);
  Write_Cdr_File("third");
  // The comparison is with the first written file, not the golden one: after one pass through the
  // reader the text must no longer change.
  EXPECT_EQ(dir.read("third.cdr"), written);
  EXPECT_EQ(dm_job().space_group.multiplicity, first.space_group.multiplicity);

  // What a write and read loses: reals beyond their field's decimals, values the writer
  // leaves out (at their default), the typed operator text.
  Reset_Direct_Methods_Job();
  example_job(dm_job());
  // Cell lengths are written with four decimals, so 10.12345 comes back as 10.1235.
  dm_job().cell[0] = 10.12345f;
  dm_job().rval(GRID) = 0.456f;
  // Within 0.001 of the default and therefore not written; reading then finds the reset's -1.
  dm_job().rval(ERATIO) = -0.9995f;
  dm_job().symmetry_text = "x,y,z";
  dm_job().job_code = "loss";
  Write_Cdr_File();
  Reset_Direct_Methods_Job();
  // The job code is not set again: it survives the reset, so this reads loss.cdr.
  Read_Cdr_File();
  EXPECT_FLOAT_EQ(dm_job().cell[0], 10.1235f);
  EXPECT_FLOAT_EQ(dm_job().rval(GRID), 0.46f);
  EXPECT_FLOAT_EQ(dm_job().rval(ERATIO), -1.0f);
  EXPECT_TRUE(dm_job().symmetry_text.blank());
}

TEST_F(SabrotJob, LongControlLineReadsBackWhole) {
  ScratchDir dir("sabrot_long", true);
  example_job(dm_job());
  // Moves every parameter off its reset value, so that every key has to appear on the line. The
  // seed is held as a real and goes through the second branch.
  for (int32_t i = 0; i < control_count; ++i) {
    const Control c = static_cast<Control>(i);
    if (control_rows[c].kind == Param_Kind::Integer) {
      dm_job().ival(c) += 3;
    } else {
      dm_job().rval(c) += 2.0f;
    }
  }
  const Direct_Methods_Job changed = dm_job();
  // Makes sure the test really covers a line of more than 255 characters.
  ASSERT_GT(Control_Line(changed).size(), 255u);
  dm_job().job_code = "long";
  Write_Cdr_File();
  Reset_Direct_Methods_Job();
  dm_job().job_code = "long";
  Read_Cdr_File();
  for (int32_t i = 0; i < control_count; ++i) {
    const Control c = static_cast<Control>(i);
    SCOPED_TRACE(control_rows[c].key);
    if (c == KARLE) continue;  // KARLE 3 is not 1: no blocks, and stored as read
    if (control_rows[c].kind == Param_Kind::Integer) {
      EXPECT_EQ(dm_job().ival(c), changed.ival(c));
    } else {
      // A field with one decimal can be off by 0.05 after rounding; the extra 0.001 covers float
      // error.
      EXPECT_NEAR(dm_job().rval(c), changed.rval(c), 0.051f);
    }
  }
}

// ---- settings and start-up ------------------------------------------------------------------

class SabrotSettings : public SabrotJob {
 protected:
  void SetUp() override {
    // The override hides the base version, so the common reset has to be called explicitly, before
    // anything here relies on it.
    SabrotJob::SetUp();
    // The current directory and the environment belong to the whole process, so they are saved
    // here and put back in TearDown.
    start = std::filesystem::current_path();
    // HOME points to this folder during the test, which keeps the user's own .kvh directory out of
    // it.
    home = std::make_unique<ScratchDir>("sabrot_home");
    saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* k = std::getenv("KORVALIN");
    // The optional keeps a variable that was not set apart from one set to nothing.
    saved_korvalin = k ? std::optional<std::string>(k) : std::nullopt;
    ::setenv("HOME", home->dir().c_str(), 1);
    ::unsetenv("KORVALIN");
  }
  void TearDown() override {
    std::filesystem::current_path(start);
    ::setenv("HOME", saved_home.c_str(), 1);
    if (saved_korvalin) ::setenv("KORVALIN", saved_korvalin->c_str(), 1);
  }
  std::filesystem::path start;
  std::unique_ptr<ScratchDir> home;
  std::string saved_home;
  std::optional<std::string> saved_korvalin;
};

TEST_F(SabrotSettings, LastDirectoryIsReadWrittenAndMadeCurrent) {
  ScratchDir work("sabrot_work");
  // Has no closing "/". The settings file stores the directory in this form, and reading adds the
  // slash.
  const std::string wd = work.dir().string();
  // No .kvh yet: the first write makes it.
  std::filesystem::current_path(wd);
  Write_Direct_Methods_Settings();
  EXPECT_EQ(home->read(".kvh/sabrot.set"), "! Last Directory Worked\n  LastDirectory = " + wd + "\n");

  struct Case {
    const char* what;
    std::string file;
    std::string last;  // expected last_directory
  };
  // The key is matched without regard to case, may be shortened to lastdir but not to LAST, and
  // needs no blanks around "=". A slash already at the end is not doubled.
  const Case cases[] = {
      {"comment and the key", "! Last Directory Worked\n  LastDirectory = " + wd + "\n", wd + "/"},
      {"lower case, no blanks", "lastdir=" + wd + "\n", wd + "/"},
      {"LAST is not the key", "LAST=" + wd + "\n", ""},
      {"the last line wins", "LastDirectory = /nowhere\nLastDirectory = " + wd + "/\n", wd + "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Back to the start before each read, so that the directory found afterwards is the work of
    // the read and not of the case before.
    std::filesystem::current_path(start);
    home->file(".kvh/sabrot.set", c.file);
    Read_Direct_Methods_Settings();
    EXPECT_EQ(sabrot_state().settings.last_directory.trim(), c.last);
    EXPECT_EQ(sabrot_state().settings.console_prefix.trim(), "cmd /t:0e /c");
    if (!c.last.empty()) {
      EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(wd));
      // The directory read from the file goes to the job as well as to the process; without the
      // key the job takes the current directory.
      EXPECT_EQ(dm_job().working_directory.trim(), c.last);
    } else {
      EXPECT_EQ(dm_job().working_directory.trim(), std::filesystem::current_path().string() + "/");
    }
  }
  // KORVALIN unset on Windows: the file is the start directory's sabrot.set.
  selvora::os_detection_state().forced_kind = kit::os::SystemKind::Windows;
  // Detection has to run again for the newly forced kind to take effect.
  selvora::Detect_Operating_System();
  Read_Direct_Methods_Settings();
  EXPECT_EQ(Settings_File_Path(), "sabrot.set");
  ::setenv("KORVALIN", "C:\\suite", 1);
  Read_Direct_Methods_Settings();
  // The closing backslash is added on reading, and the file path is built from this value, so the
  // settings must be read before the path is asked for.
  EXPECT_EQ(sabrot_state().settings.suite_directory, "C:\\suite\\");
  EXPECT_EQ(Settings_File_Path(), "C:\\suite\\sabrot.set");
}

TEST_F(SabrotSettings, CommandLineJob) {
  ScratchDir data("sabrot_data");
  const std::string d = data.dir().string() + "/";
  struct Case {
    std::vector<std::string> args;
    std::string code;
    std::string dir;  // "" for the current directory
  };
  // The arguments come without the program name. Only the last ending is cut, so my.job.cdr gives
  // my.job, to which the reader adds .cdr again.
  const Case cases[] = {
      {{d + "quartz.cdr"}, "quartz", d},
      {{"quartz"}, "quartz", ""},
      {{"my.job.cdr"}, "my.job", ""},  // up to the last full stop: the file named is read
      {{}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "no argument" : c.args[0]);
    std::filesystem::current_path(start);
    Read_Command_Line_Job(c.args);
    EXPECT_EQ(dm_job().job_code.trim(), c.code);
    const std::string dir = c.dir.empty() ? start.string() + "/" : c.dir;
    EXPECT_EQ(dm_job().working_directory.trim(), dir);
    if (!c.dir.empty()) {
      // A folder in the argument becomes the current directory too, so the job's files are then
      // found by their bare names.
      EXPECT_EQ(std::filesystem::current_path().string() + "/", c.dir);
    }
  }
}

TEST_F(SabrotSettings, MissingFileAndMissingJobFile) {
  Read_Direct_Methods_Settings();  // no sabrot.set: defaults
  EXPECT_TRUE(sabrot_state().settings.last_directory.blank());
  ScratchDir dir("sabrot_missing", true);
  Reset_Direct_Methods_Job();
  dm_job().job_code = "quartz";
  Read_Cdr_File();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  // A missing file gives the same message as an empty one, and gives it once.
  EXPECT_EQ(boxes.boxes[0].message, "Problems reading the input file quartz.cdr");
  EXPECT_EQ(dm_job().read_failed, 1);
}

}  // namespace
