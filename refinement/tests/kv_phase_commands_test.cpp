// The opening of a phase block: name and comment lines, the COMMANDS block and its keywords
// (content, layers, magnetic flags, domain sets, reflection files), the header lines of both
// layouts with their checks, the bond-valence line, and the errors with their line numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kv_phase_test_support.h"

namespace {

using kv::ph;
using kv::php;
using kv::runc;
using kv_test::at_line;
using kv_test::error_lines;

// Feeds short hand-written control texts to the reader of a phase's opening and checks the values
// it leaves in the shared phase, pattern, run and domain state. A test binds its text, sets the
// pattern or run values that the reader consults, then reads and compares. Texts given to
// read_phase go on past the space-group symbol with profile_lines(); those given to
// Read_Phase_Commands end at the symbol or at the line that must fail. Tests that loop over cases
// call SetUp themselves, because GoogleTest runs it only once per test body.
class Phase_Commands : public kv_test::PhaseReaderTest {};

TEST_F(Phase_Commands, NameSkipsBangLinesAndCommentsBeforeTheHeaderAreSkipped) {
  // The name is the second line, because a "!" line may come before it, and its inner blanks are
  // kept. The fifteen numbers are the single-layout header: columns 4 to 6 are the Pr direction,
  // column 7 is the job and column 13 is Nvk.
  bind("! a remark\nMy phase   title\n! comment\n# hash\n  0 0 0 0 0 0 0 0 0 0 0 0.0 0 5 0\nP 21/c\n" +
       kv_test::profile_lines());
  ASSERT_TRUE(read_phase(1)) << error_lines().front();
  EXPECT_EQ(ph(1).Phase_Name.trimmed(), "My phase   title");
  EXPECT_EQ(ph(1).N_Commands, 0);
  // Pr 0,0,0 becomes 0,0,1; Jtyp always becomes the pattern's Job; Nvk 0 gives the mark "N".
  EXPECT_EQ(php(1, 1).Pref_Dir(3, 1), 1.0f);
  EXPECT_EQ(php(1, 1).Jtyp, kv::pat(1).Job);
  EXPECT_EQ(php(1, 1).Contrib, 1);
  EXPECT_EQ(ph(1).Minus_K_Added, "N");
  EXPECT_EQ(ph(1).Spg_Symbol, "P 21/c");
}

TEST_F(Phase_Commands, CommandsBlockKeepsItsLinesAndActsOnItsKeywords) {
  kv_test::Temp_Dir dir;
  const std::string block =
      "Phase\n"
      "commands\n"
      "content fe 4 o  6  mn 0 C 2\n"
      " LAYER_B 3 CONTENT\n"
      "MAG_MERGE MAGDOM -u,v,-w : 0.5 11.0\n"
      "EFF_MOMENT\n"
      "SAVE_MAG_STRF\n"
      "an unknown option\n"
      "END COMMANDS\n"
      " 0 0 0 0 0 0 0 0 0 0 0 0.0 0 5 0\nP 21/c\n" +
      kv_test::profile_lines();
  bind(block);
  ASSERT_TRUE(read_phase(1)) << error_lines().front();
  const kv::Phase_Controls& f = ph(1);
  // The six lines between "commands" and "END COMMANDS" all count, the unknown option included: a
  // line without a known keyword is kept as text and is no error.
  EXPECT_EQ(f.N_Commands, 6);
  EXPECT_EQ(f.Commands_Text(1).trimmed(), "content fe 4 o  6  mn 0 C 2");
  EXPECT_EQ(f.Commands_Text(6).trimmed(), "an unknown option");
  // The pairs come from column 8 of the raw line, so " LAYER_B 3 CONTENT" (the last CONTENT
  // line, which wins) gives one pair "B" 3.
  ASSERT_EQ(runc().N_Content, 1);
  EXPECT_EQ(runc().Content(1).Symbol, "B");
  EXPECT_EQ(runc().Content(1).Z, 5);
  EXPECT_TRUE(f.Content_Flag);
  // The letter after LAYER_ selects the axis, B being the second, and the number after it is the
  // order.
  EXPECT_EQ(f.Layer_Axis, 2);
  EXPECT_EQ(f.Layer_Order, 3);
  EXPECT_TRUE(f.MAG_MERGE);
  EXPECT_TRUE(f.Eff_Moment);
  EXPECT_TRUE(f.SAVE_MAG_STRF);
  EXPECT_EQ(f.Mag_Dom_Set, 0);  // MAG_MERGE came first on its line
  // The text above gives eleven lines and profile_lines() the rest, so this number changes with a
  // line added to either.
  EXPECT_EQ(murv::findfmt_line_number, 23);
}

TEST_F(Phase_Commands, ContentPairsAreNormalisedWithTheirAtomicNumbers) {
  bind("Phase\nCOMMANDS\nCONTENT fe 4 o  6  mn 0 C 2\nEND\n 0 0 0 0 0 0 0 0 0 0 0 0.0 0 5 0\nP 21/c\n" +
       kv_test::profile_lines());
  ASSERT_TRUE(read_phase(1)) << error_lines().front();
  // The zero count after "mn" ends the list: "C 2" behind it is not stored either, which leaves Fe
  // 4 and O 6.
  ASSERT_EQ(runc().N_Content, 2);
  EXPECT_EQ(runc().Content(1).Symbol, "Fe");
  EXPECT_EQ(runc().Content(1).Count, 4);
  EXPECT_EQ(runc().Content(1).Z, 26);
  EXPECT_EQ(runc().Content(2).Symbol, "O");
  EXPECT_EQ(runc().Content(2).Z, 8);
}

// Builds one complete phase with job 1 in column 7 of the header. The commands must end in a
// newline, since END is joined straight onto them.
std::string magnetic_phase(const std::string& name, const std::string& commands) {
  return name + "\nCOMMANDS\n" + commands + "END\n 0 0 0 0 0 0 1 0 0 0 0 0.0 0 5 0\nP -1\n" + kv_test::profile_lines();
}

TEST_F(Phase_Commands, DomainSetsGoInPhaseOrderAndAFourthPhaseIsIgnored) {
  // All four phases sit in one bound text, so they must be read in order, each reading starting
  // where the one before stopped.
  kv::runc().Nph = 4;
  std::string text;
  text += magnetic_phase("One", "MAGDOM u,v,w : 0.6 11.0\nMAGDOM -u,-v,-w TWIN : 0.4 21.0\n");
  text += magnetic_phase("Two", "MAGDOM -u,v,-w,0.25 : 0.3 0.7 31.0 41.0\nMAGDOMT -x,y+1/2,-z : 0.5 0.0 0.0 0.0\n");
  text += magnetic_phase("Three", "MAGDOM u,v,w : 1.0 0.0\n");
  text += magnetic_phase("Four", "MAGDOM u,v,w : 1.0 0.0\n");
  bind(text);
  for (int32_t p = 1; p <= 4; ++p) ASSERT_TRUE(read_phase(p)) << p << error_lines().front();
  EXPECT_EQ(ph(1).Mag_Dom_Set, 1);
  EXPECT_EQ(ph(2).Mag_Dom_Set, 2);
  EXPECT_EQ(ph(3).Mag_Dom_Set, 3);
  // Three sets are held. The fourth phase still reads without an error, but its MAGDOM line gets
  // no set and its number stays 0.
  EXPECT_EQ(ph(4).Mag_Dom_Set, 0);
  const auto& s1 = kv::model().Domain_Sets(1);
  EXPECT_EQ(s1.Num_Dom, 2);
  EXPECT_TRUE(s1.Twin_Dom);
  EXPECT_FALSE(s1.Chiral_Dom);
  EXPECT_EQ(s1.Dom_Matrix(1, 1, 2), -1);
  // Operators without a phase ("u,v,w", as the writer writes them) read as whole matrices:
  // the third row is not taken for the phase.
  for (int32_t i = 1; i <= 3; ++i)
    for (int32_t j = 1; j <= 3; ++j) {
      EXPECT_EQ(s1.Dom_Matrix(i, j, 1), i == j ? 1 : 0) << i << j;
      EXPECT_EQ(s1.Dom_Matrix(i, j, 2), i == j ? -1 : 0) << i << j;
    }
  // The first index is the member of a pair and the second the domain, so (1, 2) is the first
  // population of the TWIN line.
  EXPECT_EQ(s1.Dom_Pop(1, 2), 0.4f);
  EXPECT_EQ(s1.Dom_Code(1, 2), 21.0f);
  const auto& s2 = kv::model().Domain_Sets(2);
  EXPECT_EQ(s2.Num_Dom, 2);
  EXPECT_TRUE(s2.Chiral_Dom);
  EXPECT_TRUE(s2.Trans_Dom);
  // With four values on a line the two populations come first and the two codes after them: 0.3
  // 0.7 31.0 41.0 gives population 0.7 and code 41 for member 2.
  EXPECT_EQ(s2.Dom_Pop(2, 1), 0.7f);
  EXPECT_EQ(s2.Dom_Code(2, 1), 41.0f);
  // The 1/2 in "y+1/2" goes to the translation of axis 2 in domain 2, while the y itself stays in
  // the matrix as the 1 checked next.
  EXPECT_EQ(s2.Dom_Trans(2, 2), 0.5f);
  EXPECT_EQ(s2.Dom_Matrix(2, 2, 2), 1);
  // With the chirality flag set by the first line, every later line gives two pairs.
  EXPECT_EQ(s2.Dom_Pop(1, 2), 0.5f);
  EXPECT_EQ(s2.Dom_Pop(2, 2), 0.0f);
  EXPECT_EQ(kv::model().Domain_Sets(3).Num_Dom, 1);
}

TEST_F(Phase_Commands, ReflectionFilesOfJob3ComeFromFileHklLines) {
  kv_test::Temp_Dir dir;
  kv_test::write_text("a.hkl", "title\n no symbol here\n");
  kv_test::fs::create_directory("Dir");
  kv_test::write_text("Dir/B.HKL", "");
  patterns(2);
  bind("Phase\nCOMMANDS\nFILE_HKL a.hkl\nfile_hkl 2   Dir/B.HKL\nEND\n"
       " 0 0 0 3 0 0 0 0.0 0 0\n 1 1\n 0 0 0 0 0\n 0 0 1 0 0 0 0\n 0 0 0 0 0\n 0 0 1 0 0 0 0\nP 1\n");
  kv::Read_Phase_Commands(1);
  ASSERT_TRUE(kv::pcr_ok()) << error_lines().front();
  // A FILE_HKL line without a number belongs to pattern 1. The keyword is accepted in either case,
  // but the file name keeps its own.
  EXPECT_EQ(php(1, 1).Hkl_File_Name.trimmed(), "a.hkl");
  EXPECT_EQ(php(1, 2).Hkl_File_Name.trimmed(), "Dir/B.HKL");

  // A FILE_HKL line longer than a command's 132 characters is refused, not cut to another name.
  const std::string deep = "FILE_HKL 2   " + std::string(130, 'd') + "/B.HKL";
  // The line has 13 + 130 + 6 = 149 characters. Cut at 132 it would still be a plausible name, 119
  // letters d without "/B.HKL", so the reader must stop.
  bind("Phase\nCOMMANDS\n" + deep + "\nEND\n"
       " 0 0 0 3 0 0 0 0.0 0 0\n 1 1\n 0 0 0 0 0\n 0 0 1 0 0 0 0\n 0 0 0 0 0\n 0 0 1 0 0 0 0\nP 1\n");
  kv::Read_Phase_Commands(1);
  ASSERT_FALSE(kv::pcr_ok());
  EXPECT_EQ(error_lines().front(),
            " => The FILE_HKL line of phase  1 is longer than 132 characters, which the job cannot hold");
}

TEST_F(Phase_Commands, SingleLayoutHeaderStoresTheThirdColumnByJobAndMarksNegativeNvk) {
  struct Case {
    int32_t jbt, third, ang, mom;
  };
  // The third column counts distance-angle or moment restraints depending on the job: jobs 0 and 4
  // store it in Ang, jobs 5 and -1 in Mom, and the other field stays 0.
  for (const Case& c : {Case{0, 3, 3, 0}, Case{5, 3, 0, 3}, Case{-1, 2, 0, 2}, Case{4, 1, 1, 0}}) {
    SCOPED_TRACE(c.jbt);
    SetUp();
    bind("Ph\n 0 0 " + std::to_string(c.third) + " 0 0 0 " + std::to_string(c.jbt) +
         " 0 0 0 0 1.5 -2 5 1\n 0 0 0 0 0 0 0.0 0 0 0 7 0 0 0\nP -1\n");
    kv::Read_Phase_Commands(1);
    ASSERT_TRUE(kv::pcr_ok()) << error_lines().front();
    EXPECT_EQ(ph(1).Ang, c.ang);
    EXPECT_EQ(ph(1).Mom, c.mom);
    // Nvk is given as -2: the stored number loses its sign, which survives only as the "Y" mark.
    EXPECT_EQ(ph(1).Nvk, 2);
    EXPECT_EQ(ph(1).Minus_K_Added, "Y");
    EXPECT_EQ(ph(1).ATZ, 1.5f);
    EXPECT_EQ(php(1, 1).Jtyp, kv::pat(1).Job);  // the 7 of the second line never survives
    // Every column of the second line except the 7 is zero, so this 1 replaces a Brind given as 0.
    EXPECT_EQ(php(1, 1).Brind, 1.0f);
    EXPECT_TRUE(runc().Restraints_Present);
  }
}

TEST_F(Phase_Commands, MultiLayoutReadsOnlyTheContributingPatternsAndAppliesTheChecks) {
  patterns(3);
  kv::pat(2).Integrated_Flag = true;
  kv::pat(1).Job = 1;
  kv::pat(3).Job = 0;
  kv::pat(3).Npr = 7;
  // After the flags "1 0 1" come two lines for pattern 1 and two for pattern 3. Pattern 2 has
  // none, so a reader expecting some would take those of pattern 3 and shift everything after
  // them.
  bind("Ph\n 0 0 0 0 0 1 0 0.0 0 1\n 0 0 0 1 0 0 0\n 1 0 1\n"
       " 1 0 3 0 0\n 0 0 0 0.0 0.0 0 0\n"
       " 0 0 0 0 0\n 0.1 0.2 0.3 0.5 0.0 0 0\nP -1\n");
  kv::Read_Phase_Commands(1);
  ASSERT_TRUE(kv::pcr_ok()) << error_lines().front();
  EXPECT_EQ(php(1, 1).Contrib, 1);
  EXPECT_EQ(php(1, 2).Contrib, 0);
  EXPECT_EQ(php(1, 3).Contrib, 1);
  // The pattern line gives 3 for Jtyp, but the pattern's Job, 1, replaces it.
  EXPECT_EQ(php(1, 1).Jtyp, 1);
  EXPECT_EQ(php(1, 1).Pref_Dir(3, 1), 1.0f);
  EXPECT_EQ(php(1, 3).Pref_Dir(2, 1), 0.2f);
  EXPECT_EQ(php(1, 3).Brind, 0.5f);
  EXPECT_EQ(php(1, 2).Irf, 4);  // the pattern's Integrated_Flag
  EXPECT_TRUE(runc().Integrated_Data_Present);
  EXPECT_EQ(ph(1).Sol, 0);       // cleared by the integrated pattern
  EXPECT_EQ(php(1, 2).Rmua, 1.0f);
  EXPECT_EQ(php(1, 3).Npr, 7);   // taken from the pattern
  EXPECT_EQ(php(1, 1).Npr, 5);
}

TEST_F(Phase_Commands, AnyOtherRunModeThanZeroOrFourMakesEveryIrfFour) {
  for (int32_t cry : {1, 2, 3, 0, 4}) {
    SetUp();
    runc().Cry = cry;
    bind("Ph\n 0 0 0 0 0 0 0 0 0 0 0 0.0 0 5 0\nP -1\n");
    kv::Read_Phase_Commands(1);
    ASSERT_TRUE(kv::pcr_ok());
    EXPECT_EQ(php(1, 1).Irf, (cry == 0 || cry == 4) ? 0 : 4) << cry;
    // Modes 1 to 3 force Irf to 4 without raising this flag here, so after this call an Irf of 4
    // does not imply the flag.
    EXPECT_EQ(runc().Integrated_Data_Present, cry == 4) << cry;
  }
}

TEST_F(Phase_Commands, JobSixWritesFixXyzIntoTheName) {
  struct Case {
    const char* name;
    const char* result;
  };
  // The mark starts in column 32 when the name is short enough, after any "VARY xyz" is removed.
  // The second name has 37 characters, so the mark follows it after one blank. A name that already
  // holds the mark is left as it is, not realigned.
  const Case cases[] = {{"Short VARY xyz", "Short                          FIX xyz"},
                        {"A name that is longer than thirty-one", "A name that is longer than thirty-one FIX xyz"},
                        {"Kept FIX xyz", "Kept FIX xyz"}};
  for (const Case& c : cases) {
    SetUp();
    bind(std::string(c.name) + "\n 0 0 0 0 0 0 6 0 0 0 0 0.0 0 5 0\nP -1\n");
    kv::Read_Phase_Commands(1);
    ASSERT_TRUE(kv::pcr_ok());
    EXPECT_EQ(ph(1).Phase_Name.trimmed(), c.result);
  }
}

TEST_F(Phase_Commands, BondValenceLinesFollowTheSecondHeaderLineWhenJdiAsks) {
  // The 1 ending the first header line asks for the second, whose 3 in column 2 (Jdi) asks for the
  // bond-valence lines. There "2 1 5.0" announces two cations, one anion and the tolerance, and so
  // how many names follow.
  bind("Ph\n 0 0 0 0 0 0 0 0 0 0 0 0.0 0 5 1\n 0 3 0 0 0 0 0 0 0 0 0 0 0 0\n 3.2 2.8 bvs\n 2 1 5.0\n"
       " Fe+3 Ca+2\n O-2\nP -1\n");
  kv::Read_Phase_Commands(1);
  ASSERT_TRUE(kv::pcr_ok()) << error_lines().front();
  const kv::Phase_Controls& f = ph(1);
  EXPECT_EQ(f.Max_dst_dist, 3.2f);
  EXPECT_EQ(f.Max_dst_angles, 2.8f);
  EXPECT_EQ(f.Bvs_Flag, "BVS");
  EXPECT_EQ(f.N_cations, 2);
  EXPECT_EQ(f.Bvs_Names_A(2), "Ca+2");
  EXPECT_EQ(f.Bvs_Names_B(1), "O-2");
  EXPECT_EQ(f.Tolerance, 5.0f);
}

TEST_F(Phase_Commands, ErrorsAreByteExactAndNameTheirLine) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  std::string many = "Ph\nCOMMANDS\n";
  for (int i = 0; i < 21; ++i) many += "line\n";
  // A text that ends too early is not always reported alike: a missing name or header names the
  // last line present, but a missing END COMMANDS names the line after it, 4 for a text of three.
  const Case cases[] = {
      {"! only a remark\n", {" Error reading the phase name in PCR file. Phase:   1", at_line(1)}},
      {"Ph\n! c\n", {" Error reading the command lines of Phase:   1", at_line(2)}},
      {"Ph\nCOMMANDS\nCONTENT Fe 4\n",
       {" => END COMMANDS is missing: the COMMANDS block of phase  1 reaches the end of the file", at_line(4)}},
      {many.c_str(), {" Too many command lines for Phase:   1 # limited to:  20", at_line(23)}},
      {"Ph\nCOMMANDS\nLAYER_C x\n",
       {" Error reading the order of the supercell in layered structure. Phase:   1", at_line(3)}},
      {"Ph\nCOMMANDS\nMAGDOM u,v,w : 0.5\n", {" Error reading population of magnetic domains. Phase:   1", at_line(3)}},
      {"Ph\nCOMMANDS\nMAGDOM u,v,w 0.5 0.0\n",
       {" Error reading population of magnetic domains. Phase:   1", at_line(3)}},
      {"Ph\n 0 0 0 0 0 0 2 0 0 0 0 0.0 0 5 0\n",
       {"  ERROR: You are trying to perform a calculation of intensities without atoms for phase  1",
        "  Introduce atoms or, if you have experimental data, just do a Profile Matching refinement!!!", at_line(2)}},
      {"Ph\n 0 0 0 0 0 0 0 0 0 0 0 0.0 0 5 0\n! no symbol\n",
       {"  Error reading the space group symbol of phase  1", at_line(3)}},
      {"Ph\n 0 0 0 0 0 0 0 0 0 0 0 0.0 0 5 0\nQ 7 7\n", {"  Error building the space group of phase  1"}},
      {"Ph\n 0 501 0 0 0 0 0 0 0 0 0 0.0 0 5 0\n",
       {" => Limit exceeded: distance restraints of phase  1, maximum 500", at_line(2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    kv::pat(1).Job = 2;
    // Only the no-atoms case may keep Job 2, and it is recognised by its header text. A new case
    // with the same numbers would get Job 2 as well.
    if (std::string(c.text).find(" 0 0 0 0 0 0 2 0") == std::string::npos) kv::pat(1).Job = 0;
    bind(c.text);
    kv::Read_Phase_Commands(1);
    EXPECT_EQ(murv::findfmt_error_code, kv::Pcr_Reader_Error);
    const auto got = error_lines();
    // Only the leading messages are compared, so a case may leave out later ones.
    ASSERT_GE(got.size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(got[i], c.lines[i]);
  }
}

TEST_F(Phase_Commands, MultiLayoutNoAtomsErrorNamesThePattern) {
  patterns(2);
  kv::pat(2).Job = 2;
  bind("Ph\n 0 0 0 2 0 0 0 0.0 0 0\n 0 1\n 0 0 0 0 0\n");
  kv::Read_Phase_Commands(1);
  // The extra parentheses keep the macro from splitting the list at its commas. Comparing the
  // whole list also proves that no other message was written.
  EXPECT_EQ(error_lines(), (std::vector<std::string>{
                               "  ERROR: You are trying to perform a calculation of intensities without atoms for "
                               "phase  1 and pattern # 2",
                               "  Introduce atoms or, if you have experimental data, just do a Profile Matching "
                               "refinement!!!",
                               at_line(4)}));
}

}  // namespace
