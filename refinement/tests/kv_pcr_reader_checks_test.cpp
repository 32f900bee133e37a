// What the reader refuses on whole control files, and how: each refusal names what was
// expected and the line at fault (a tab-indented line, a blank line where the space group
// should stand, a COMMANDS block without its END COMMANDS, Nat out of range, an unknown Uni,
// Nre below 0, a number its field cannot hold, a pattern flag, a non-finite weighting
// coefficient); the weighting lines of several patterns with scheme 3, read and written in
// pattern order; the data-file name written as read and read back; no blank entry in the full name list.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kv_pcr_model_support.h"
#include "refinement/control_file/kv_pcr_output.h"
#include "refinement/control_file/kv_pcr_writer.h"
#include "refinement/control_file/kv_phase_reader.h"
#include "refinement/names/kv_param_names.h"
#include "refinement/state/kv_arrays.h"

namespace {

using kv_test::split_lines;
using kv_test::WholeModel;

class ReaderChecks : public kv_test::PcrRoundTripTest {
 protected:
  void SetUp() override {
    PcrRoundTripTest::SetUp();
    kv::bind_phase_readers(kv::pcr_phase_readers());
    kv_test::write_text("a.hkl", "reflections of a phase\n CELL: 9.5 6.0 7.0 90.0 100.0 90.0\n");
    make_files({"cw.dat", "p1.dat", "p2.dat", "tof.dat", "ed.xy", "tof.irf", "ed.irf", "job.dat"});
  }
  bool read_file(const std::string& text) {
    kv::front().File_Code(1) = "";
    return read(text);
  }
  bool read_first(const std::string& text) override { return read_file(text); }
};

// The number of the first line of text that equals line (1-based), or 0.
int line_number(const std::string& text, const std::string& line) {
  const std::vector<std::string> lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == line) return int(i + 1);
  return 0;
}

TEST_F(ReaderChecks, RefusalsSayWhatWasExpectedAndNameTheLine) {
  const std::string header = "   1   0   0 0.0 0.0 1.0   0   0   0   0   0          0.000   0   5   0";
  struct Case {
    const char* name;
    const char* fixture;
    kv_test::TextEdits edits;
    std::string message;  // the first message line
    std::string at;       // the line at fault, as it stands in the edited file ("" the line after the last)
  };
  const std::vector<Case> cases = {
      {"a line indented by a tab", "single_profile", {{header, "\t" + header.substr(3)}},
       " => The line begins with a tab: the control file takes blanks between its values", "\t" + header.substr(3)},
      {"a blank line where the space group should stand", "single_profile",
       {{"F m -3 m                 <--Space group symbol", "\nF m -3 m                 <--Space group symbol"}},
       "  Error reading the space group symbol of phase  1: the line is blank", ""},
      {"a COMMANDS block without END COMMANDS", "phases_magnetic", {{"END COMMANDS\n", ""}},
       " => END COMMANDS is missing: the COMMANDS block of phase  1 reaches a line of numbers",
       "   2   0   1   1   1   0   0          0.0000   1   0"},
      {"Nat below 0", "single_profile", {{header, "  -1" + header.substr(4)}},
       " => Nat of phase  1 is   -1: the number of atoms cannot be negative", "  -1" + header.substr(4)},
      {"Nat beyond the atom store", "single_profile", {{header, " 900" + header.substr(4)}},
       " => Limit exceeded: atoms of all phases, maximum 830", " 900" + header.substr(4)},
      {"Uni 3", "single_profile",
       {{"   0   5   2   3   1   0   0   1   0   0   1   0   0   0   0   0   0   0   1",
         "   0   5   2   3   1   0   0   1   0   0   1   0   0   0   0   3   0   0   1"}},
       " => Uni of pattern  1 is   3: 0 (2theta), 1 (time of flight), 2 (energy) or 10 (Laue) expected",
       "   0   5   2   3   1   0   0   1   0   0   1   0   0   0   0   3   0   0   1"},
      {"a number too wide for its field", "single_profile",
       {{"  0.00000   11.0  0.00000    0.0", "  99999.9   11.0  0.00000    0.0"}},
       " => Number 1 of the line, 99999.8984 does not fit its field (f9), field Zero",
       "  99999.9   11.0  0.00000    0.0  0.00000    0.0 1.540560    0.00   0"},
      {"an integer too wide for its field", "single_profile",
       {{"  5  0.10  1.00  1.00  1.00  1.00", "  123456  0.10  1.00  1.00  1.00  1.00"}},
       " => Number 1 of the line, 123456 does not fit its field (i3), field NCY",
       "  123456  0.10  1.00  1.00  1.00  1.00     10.0000   0.050000   120.0000   0.000   0.000"},
      {"Nre below 0", "single_profile",
       {{"   0   5   2   3   1   0   0   1   0   0   1   0   0   0   0   0   0   0   1",
         "   0   5   2   3   1   0   0   1   0   0   1   0   0  -1   0   0   0   0   1"}},
       " => The number of limit lines (Nre) cannot be negative",
       "   0   5   2   3   1   0   0   1   0   0   1   0   0  -1   0   0   0   0   1"},
      {"a size model the writer cannot write back", "profile_models",
       {{"   0.010000   0.000000   0.000000   0.000000   0.000000   0.000000   0.000000   -2",
         "   0.010000   0.000000   0.000000   0.000000   0.000000   0.000000   0.000000   99"}},
       " => Size-Model of phase  1 is  99: -22 to 22 or 30 expected",
       "   0.010000   0.000000   0.000000   0.000000   0.000000   0.000000   0.000000   99"},
      {"a pattern flag beyond its two columns", "phases_integrated",
       {{"NPATT      2       1 1", "NPATT      2       1 100"}},
       " => The flag of pattern  2 on the NPATT line does not fit its field (i2): 0 excludes, 1 refines",
       "NPATT      2       1 100 <- Flags for patterns (1:refined, 0: excluded)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = kv_test::edited(kv_test::fixture("rt_" + std::string(c.fixture) + ".pcr"), c.edits);
    ASSERT_FALSE(read_file(text));
    const std::vector<std::string> e = kv_test::error_lines();
    ASSERT_GE(e.size(), 2u);
    EXPECT_EQ(e.front(), c.message) << testing::PrintToString(e);
    const int at = c.at.empty() ? 0 : line_number(text, c.at);
    if (!c.at.empty()) {
      ASSERT_GT(at, 0);
      EXPECT_EQ(e.back(), kv::pcr_check_line(at));
    } else {
      EXPECT_EQ(e.back().rfind(" => Please check your input file at line: ", 0), 0u) << e.back();
    }
  }
}

// Two patterns with weighting scheme 3: each WGHT line goes to its pattern, field by field, and
// the file comes back byte for byte; more lines than patterns keep the last ones, fewer give the
// default record; a coefficient that is not finite is refused on its line.
TEST_F(ReaderChecks, WeightingLinesOfSeveralPatternsInPatternOrder) {
  const kv_test::TextEdits scheme_3 = {
      {"   0   5  -5   0   0   2   0   0", "   0   5  -5   0   0   2   3   0"},
      {"   0   7  -7   1   0   3   0   0", "   0   7  -7   1   0   3   3   0"}};
  const std::string lines = "WGHT    0.1000   0.2000   0.0000   0.0500   0.0000   0.3333  refine\n"
                            "WGHT    0.4000   0.0000   1.5000   0.0000   2.0000   0.5000  fixed\n";
  const std::string base = kv_test::edited(kv_test::fixture("rt_phases_integrated.pcr"), scheme_3);
  const std::string f0 = kv_test::edited(base, {{"!\n!File names", "!\n" + lines + "!File names"}});
  kv_test::expect_same_lines(round_trip(f0), f0, "F1 against F0");
  const kv::WeightingRecord &w1 = kv::arrays().WGHT(1), &w2 = kv::arrays().WGHT(2);
  EXPECT_TRUE(w1.Refine);
  EXPECT_FALSE(w2.Refine);
  EXPECT_EQ(std::vector<float>({w1.a, w1.b, w1.c, w1.d, w1.e, w1.f}),
            std::vector<float>({0.1f, 0.2f, 0.0f, 0.05f, 0.0f, 0.3333f}));
  EXPECT_EQ(std::vector<float>({w2.a, w2.b, w2.c, w2.d, w2.e, w2.f}),
            std::vector<float>({0.4f, 0.0f, 1.5f, 0.0f, 2.0f, 0.5f}));

  // Three lines for two patterns: the first is overwritten.
  ASSERT_TRUE(read_file(kv_test::edited(
      base, {{"!\n!File names", "!\nWGHT 9.0 9.0 9.0 9.0 9.0 9.0 fixed\n" + lines + "!File names"}})));
  EXPECT_EQ(kv::arrays().WGHT(1).a, 0.1f);
  EXPECT_EQ(kv::arrays().WGHT(2).a, 0.4f);
  // One line for two patterns: the second pattern gets the default record.
  ASSERT_TRUE(read_file(kv_test::edited(base, {{"!\n!File names", "!\n" + lines.substr(0, 68) + "!File names"}})));
  EXPECT_EQ(kv::arrays().WGHT(1).a, 0.1f);
  EXPECT_EQ(kv::arrays().WGHT(2).a, 0.2f);
  EXPECT_EQ(kv::arrays().WGHT(2).f, 1.0f / 3.0f);

  const std::string bad = "WGHT    0.1000   NaN   0.0000   0.0500   0.0000   0.3333  refine";
  const std::string text = kv_test::edited(base, {{"!\n!File names", "!\n" + bad + "\n!File names"}});
  ASSERT_FALSE(read_file(text));
  EXPECT_EQ(kv_test::error_lines(),
            (std::vector<std::string>{" => The coefficients of a WGHT line must be finite numbers",
                                      kv::pcr_check_line(line_number(text, bad))}));
}

// A single-layout file whose title does not begin "COMM" is written in the multi layout: its
// data file, the job code read without an extension, is written as it was read. Read back, a
// name without a dot takes ".dat" when that file exists, else ".int", and the file must exist:
// a computed pattern (Job 2), which reads no data file, keeps the name as it was written.
TEST_F(ReaderChecks, DataFileNameWrittenAsRead) {
  const std::string single = kv_test::edited(kv_test::fixture("rt_single_profile.pcr"), {{"COMM Profile", "Comm Profile"}});
  const std::string job_line = "   0   5   2   3   1";
  for (const char* job : {"0", "2"}) {
    SCOPED_TRACE(std::string("Job ") + job);
    std::filesystem::remove("job.dat");
    const std::string f0 = kv_test::edited(single, {{job_line, "   " + std::string(job) + job_line.substr(4)}});
    ASSERT_TRUE(read_file(f0)) << testing::PrintToString(kv_test::error_lines());
    const std::string f1 = write_text();
    const std::vector<std::string> l = split_lines(f1);
    ASSERT_NE(std::find(l.begin(), l.end(), "job"), l.end());
    if (*job == '0') {
      EXPECT_FALSE(read(f1));
      EXPECT_EQ(kv_test::error_lines(),
                (std::vector<std::string>{" The data file: job.int does not exist! -> Pattern#  1",
                                          kv::pcr_check_line(line_number(f1, "job"))}));
    } else {
      ASSERT_TRUE(read(f1)) << testing::PrintToString(kv_test::error_lines());
      EXPECT_EQ(kv::front().File_Code(1).trimmed(), "job");
      EXPECT_EQ(kv::front().Data_File_Ext(1).trimmed(), "");
      kv_test::expect_same_lines(write_text(), f1, "F2 against F1");
    }
    // With job.dat there, the name reads as job.dat.
    make_files({"job.dat"});
    ASSERT_TRUE(read(f1)) << testing::PrintToString(kv_test::error_lines());
    EXPECT_EQ(kv::front().Data_File_Ext(1).trimmed(), ".dat");
  }
}

// The full name list of every whole-file fixture holds no blank entry.
TEST_F(ReaderChecks, FullNameListHoldsNoBlankEntry) {
  make_files({"lx.int", "lx1.int", "lx2.int", "spec.his", "sx1.int", "an.dat", "sx.int"});
  for (const char* name : {"phases_nuclear", "phases_magnetic", "phases_integrated", "tof_energy", "laue",
                           "single_search", "integrated", "single_profile", "anneal_basis", "single_crystal",
                           "magnetic_centred", "profile_models"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(read_file(kv_test::fixture("rt_" + std::string(name) + ".pcr")))
        << testing::PrintToString(kv_test::error_lines());
    const int32_t count = kv::List_All_Parameter_Names();
    EXPECT_GT(count, 0);
    const auto& list = kv::name_list().Parameter_Name_List;
    for (int32_t i = 0; i < count; ++i) EXPECT_FALSE(list[std::size_t(i)].blank()) << "entry " << i + 1;
  }
}

}  // namespace
