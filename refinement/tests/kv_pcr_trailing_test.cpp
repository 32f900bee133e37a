// The blocks after the phases: limit lines, the Monte Carlo, annealing and single-crystal
// settings, the linear restraints, and the profile-intensity file an annealing run reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kv_pcr_test_support.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/control_file/kv_spr_file.h"

namespace {

using kv::runc;
using kv_test::error_lines;
using kv_test::SingleFile;

// A search or single-crystal run: no wavelength, background or instrument lines.
SingleFile run_of_mode(int32_t cry) {
  SingleFile f;
  f.set("Cry", cry);
  f.wavelength = f.points = f.instrument = f.background = "";
  return f;
}

// Contribution lines: 24 columns skipped, then eight values of 12 columns.
std::string contributions(int n, float first) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    // A new line with its 24 skipped columns starts at values 0, 8, 16 and so on, so 17 values
    // take three lines. The last line gets no line break; callers add it.
    if (i % 8 == 0) s += (i ? "\n" : "") + std::string(24, ' ');
    s += fio::line("(f12.4)", first + float(i));
  }
  return s;
}

const std::string Spr_Head = "! Npoi  Neff x-unit\n     3   150     0\n! N i Nref1 Nref2\n! contributions\n";

class PcrTrailing : public kv_test::PcrTest {
 protected:
  bool read_file(const SingleFile& f) { return read(f.text()); }
};

TEST_F(PcrTrailing, MonteCarloRefinedCountIsTheHighestLimitedParameter) {
  SingleFile f = run_of_mode(2);
  f.set("Nre", 3);
  // Three limit lines, to match Nre, then the Monte Carlo line. The highest number, 17, stands in
  // the middle, so neither the number of lines (3) nor the last number read (9) would pass for the
  // expected count.
  f.trailing = " 3 0 1 0.1 0 A\n 17 0 1 0.1 0 B\n 9 0 1 0.1 0 C\n 100 5 150 2";
  ASSERT_TRUE(read_file(f)) << testing::PrintToString(error_lines());
  EXPECT_EQ(kv::codes().Refined_Count, 17);
  EXPECT_EQ(runc().Nconfg, 100);
  EXPECT_EQ(runc().Num_Ref, 150);
  EXPECT_EQ(kv::arrays().NAMPAR(17).trimmed(), "B");
  EXPECT_EQ(kv::arrays().NUMPAR(9), 1);
}

TEST_F(PcrTrailing, AnnealingSettingsWithSwitchesAndTheProfileFile) {
  SingleFile f = run_of_mode(3);
  f.set("Ipr", -1);
  f.phase = "Phase\n 0 3 0 -2\n 1 0";
  // The negative third value carries two settings: its size becomes Accept (0.2) and its sign
  // turns on use_chi2. The 3 on the third line goes to Var_Real_Imag, and the switches follow on a
  // line of their own.
  f.trailing = " 5.0 0.9 -0.2 100 10 1 12345\n 10 3 0 1 0\n 0 3\n 1 0 1 0 0 0 1 1";
  // The third and fourth columns are the first and last reflection of a point: 1 to 17 needs 17
  // contributions, 5 to 5 needs one. The third point reaches 200, past the 150 of the head, so it
  // has no contribution lines and must not be counted.
  const std::string points = "     1     1     1    17  100.000  10.000  90.000  5.000  10.000\n" +
                             contributions(17, 1.0f) + "\n" +
                             "     2     2     5     5  200.000  20.000 180.000  6.000  10.100\n" +
                             contributions(1, 0.5f) + "\n" +
                             "     3     3     7   200  300.000  30.000 280.000  7.000  10.200\n";
  kv_test::write_text("job.spr", Spr_Head + points);
  ASSERT_TRUE(read_file(f)) << testing::PrintToString(error_lines());
  const kv::Run_Controls& r = runc();
  EXPECT_FLOAT_EQ(r.Accept, 0.2f);
  EXPECT_TRUE(r.use_chi2);
  EXPECT_EQ(r.Seed_Random(8), 12345);
  EXPECT_EQ(r.Var_Real_Imag, 3);
  EXPECT_EQ(std::vector<int32_t>({r.Real_Imag_Switch(1), r.Real_Imag_Switch(2), r.Real_Imag_Switch(3),
                                  r.Real_Imag_Switch(4)}),
            std::vector<int32_t>({1, 0, 1, 0}));
  EXPECT_TRUE(kv::arrays().Y.allocated());
  // The profile-intensity file: Num_Ref from the file, the point past Num_Ref ends it.
  EXPECT_EQ(r.Num_Ref, 150);
  const kv::SprState& s = kv::spr();
  EXPECT_EQ(s.Spr_Neff, 150);
  ASSERT_EQ(s.Spr_Npoi, 2);
  // Sums over the two kept points: 100 + 200 observed, and (10 + 20) / 2 for the mean of the
  // squared sigmas. Counting the third point would give 600 and 20.
  EXPECT_FLOAT_EQ(s.Spr_Sum_Yobs, 300.0f);
  EXPECT_FLOAT_EQ(s.Spr_Mean_Sigma2, 15.0f);
  const kv::Spr_Point& p = s.Spr_Points[0];
  EXPECT_EQ(p.n, 17);
  EXPECT_FLOAT_EQ(p.contrib[16], 17.0f);
  EXPECT_FLOAT_EQ(p.ycal, 90.0f);
  EXPECT_FLOAT_EQ(p.backg, 5.0f);
  // Reflections are stored in reverse, number k at MaxREFLX + 1 - k. Numbers 1 to 17 therefore
  // become MaxREFLX - 16 to MaxREFLX, with the first and last changing places.
  EXPECT_EQ(p.ref_first, kv::dims().MaxREFLX - 16);
  EXPECT_EQ(p.ref_last, kv::dims().MaxREFLX);
  EXPECT_FLOAT_EQ(s.Spr_Points[1].contrib[0], 0.5f);
}

TEST_F(PcrTrailing, ProfileFileNamesAndFailures) {
  struct Name {
    const char* given;
    const char* opened;
  };
  // The extension is added when the last path component has no dot; the dot in the directory run.1
  // does not count. Trailing blanks are dropped.
  for (const Name n : {Name{"abc", "abc.spr"}, Name{"abc.xyz", "abc.xyz"}, Name{"../run.1/abc", "../run.1/abc.spr"},
                       Name{"dir/abc.d  ", "dir/abc.d"}})
    EXPECT_EQ(kv::spr_file_path(n.given), n.opened);

  struct Case {
    std::string content;  // empty: no file
    std::vector<std::string> lines;
  };
  const std::string first = "     1     1     1    17  100.000  10.000  90.000  5.000  10.000\n";
  const std::vector<Case> cases = {
      {"", {" Error reading the profile intensity file: job.spr"}},
      {"! only\n", {" Error reading the profile intensity file: job.spr",
                    " => The profile intensity file ends or cannot be read at its line:      2"}},
      {Spr_Head + first + contributions(9, 1.0f) + "\n",
       {" Error reading the profile intensity file: job.spr",
        " => The profile intensity file ends or cannot be read at its line:      8"}},
      {"!\n 99999999 1\n", {" => Limit exceeded: points of the profile intensity file job.spr, maximum 70000"}},
      // Values that are not finite numbers, on a point's line and among its contributions.
      {Spr_Head + "     1     1     1    17  NaN  10.000  90.000  5.000  10.000\n",
       {" Error reading the profile intensity file: job.spr",
        " => The profile intensity file holds a value that is not a finite number at its line:      5"}},
      {Spr_Head + "     1     1     1     1  100.000  10.000  90.000  5.000  10.000\n" + std::string(24, ' ') +
           "    Infinity\n",
       {" Error reading the profile intensity file: job.spr",
        " => The profile intensity file holds a value that is not a finite number at its line:      6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    // The file of the previous case would otherwise still be there for a case that needs it
    // missing.
    std::remove("job.spr");
    if (!c.content.empty()) kv_test::write_text("job.spr", c.content);
    SingleFile f = run_of_mode(3);
    f.set("Ipr", -1);
    f.trailing = " 5.0 0.9 0.2 100 10 1 12345\n 10 3 0 1 0\n 0 0";
    EXPECT_FALSE(read_file(f));
    EXPECT_EQ(murv::findfmt_error_code, 100);
    std::vector<std::string> want = c.lines;
    want.push_back(" => Please check your input file at line:     11 !");
    EXPECT_EQ(error_lines(), want);
    // A failed read leaves no points behind, even when some lines before the fault were good.
    EXPECT_EQ(kv::spr().Spr_Npoi, 0);
  }
}

// A whole annealing file with the atom reader's nuclear lines and its profile-intensity file.
TEST_F(PcrTrailing, AnnealingFileWithAtoms) {
  kv::pcr_phase_readers().Read_Atom_Lines = saved_readers_.Read_Atom_Lines;
  kv_test::write_text("anneal.spr", kv_test::fixture("anneal.spr"));
  ASSERT_TRUE(read(kv_test::fixture("anneal.pcr"))) << testing::PrintToString(error_lines());
  const kv::Run_Controls& r = runc();
  EXPECT_EQ(r.Cry, 3);
  EXPECT_EQ(kv::codes().Refined_Count, 2);
  EXPECT_EQ(kv::arrays().NAMPAR(2).trimmed(), "y_O1");
  EXPECT_EQ(r.Nconfg, 10);
  EXPECT_EQ(r.Seed_Random(3), 12345);
  EXPECT_EQ(r.Real_Imag_Switch(1), 1);
  EXPECT_EQ(r.Num_Ref, 9);
  EXPECT_EQ(kv::pat(1).Spr_File_Name.trimmed(), "anneal");
  EXPECT_EQ(kv::spr().Spr_Npoi, 2);
  // The ninth contribution is the first value of a second line, so this also checks the step from
  // one line of eight to the next.
  EXPECT_FLOAT_EQ(kv::spr().Spr_Points[0].contrib[8], 9.0f);
  EXPECT_FLOAT_EQ(kv::spr().Spr_Points[1].contrib[1], 0.25f);
  EXPECT_FLOAT_EQ(kv::spr().Spr_Mean_Sigma2, 15.0f);
  EXPECT_EQ(kv::atom(2).Atom_Label.trimmed(), "Fe1");
  EXPECT_EQ(r.Linear_Restraints(1).LR_ParNum(2), 2);
}

TEST_F(PcrTrailing, SingleCrystalUbMatrix) {
  SingleFile f = run_of_mode(4);
  f.trailing = " 0.84 1 2 0.9 0.1 1\n 0.1 0.2 0.3\n 0.4 0.5 0.6\n 0.7 0.8 0.9";
  ASSERT_TRUE(read_file(f)) << testing::PrintToString(error_lines());
  const kv::Run_Controls& r = runc();
  EXPECT_TRUE(r.UB_Given);
  // Elements off the diagonal show that the matrix is read row by row: read by columns, (2,3)
  // would be 0.8 and (3,1) would be 0.3.
  EXPECT_FLOAT_EQ(r.UB_mat(2, 3), 0.6f);
  EXPECT_FLOAT_EQ(r.UB_mat(3, 1), 0.7f);
  EXPECT_EQ(r.ipow, 2);
  EXPECT_FLOAT_EQ(r.Polarm, 0.1f);
}

TEST_F(PcrTrailing, BrokenBlocksAreErrorsNamingTheirLines) {
  struct Case {
    int32_t nre, nli;
    std::string trailing;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {0, 2, "Lin1 1 1.0 0.1\n 1.0 1", {" => Non FATAL End of file !,  logical unit:    1",
                                        " => Please check your input file at line:     15 !"}},
      {0, 1, "Lin1 11 1.0 0.1\n 1.0 1", {" => Limit exceeded: terms of the linear restraint Lin1, maximum 10",
                                         " => Please check your input file at line:     13 !"}},
      {1, 0, " 0 0 1 0.1 0 A", {" => Limit exceeded: parameter number of a limit line, maximum 500",
                                " => Please check your input file at line:     13 !"}},
      {1, 0, " 501 0 1 0.1 0 A", {" => Limit exceeded: parameter number of a limit line, maximum 500",
                                  " => Please check your input file at line:     13 !"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trailing);
    SingleFile f;
    f.set("Nre", c.nre).set("NLI", c.nli);
    f.trailing = c.trailing;
    EXPECT_FALSE(read_file(f));
    EXPECT_EQ(error_lines(), c.lines);
    // The count stays at zero even in the first case, where one restraint was complete before the
    // file ended.
    EXPECT_EQ(runc().N_Linear_Restraints, 0);
  }
}

}  // namespace
