// Reader and writer as each other's oracle on hand-made control files in normal form
// (tools/gen_pcr_writer_fixtures.py): M1 = read(F0), F1 = write(M1) = F0, M2 = read(F1) = M1,
// F2 = write(M2) = F1; decoded codes write the same bytes; the writer's normalisations, one
// case each; the destination, its replacement and its failures.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kv_pcr_model_support.h"
#include "refinement/codes/kv_codewords.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/control_file/kv_pcr_output.h"
#include "refinement/control_file/kv_pcr_writer.h"
#include "refinement/state/kv_state.h"

namespace {

using kv::pat;
using kv::runc;

using kv_test::split_lines;

// What the stand-in phase readers of kv_pcr_test_support.h read.
void write_phase_stand_in(kv::PcrOutput& out, int32_t k) {
  const kv::Phase_Controls& f = kv::ph(k);
  out.put("(a,a)", "!", std::string(79, '-'));
  out.put("(a)", f.Phase_Name.trimmed());
  out.put("(4i4)", f.Nat, f.Jbt, kv::php(k, 1).Irf, f.Isy);
  int32_t first = 0;
  for (int32_t q = 1; q < k; ++q) first += kv::ph(q).Nat;
  for (int32_t i = first + 1; i <= first + f.Nat; ++i)
    out.put("(a4,3f10.5)", kv::atom(i).Atom_Label.view(), kv::params().Atom_Values(i, 1),
            kv::params().Atom_Values(i, 2), kv::params().Atom_Values(i, 3));
  out.put("(2f10.4)", kv::params().Phase_Values(k, 1, 1),
          kv::code_word(kv::params().Phase_Codes(k, 1, 1), kv::params().Phase_Numbers(k, 1, 1)));
}

class PcrRoundTrip : public kv_test::PcrRoundTripTest {
 protected:
  void SetUp() override {
    PcrRoundTripTest::SetUp();
    bound_ = kv::pcr_phase_block_writer();
    kv::pcr_phase_block_writer() = write_phase_stand_in;
    make_files({"cw.dat", "tof.dat", "ed.xy", "tof.irf", "an.dat", "sx.int", "sx1.int"});
    kv_test::IrfStandIn& tof = irf_[2];
    tof.dtt1 = 6200.0f;
    tof.dtt2 = -2.0f;
    tof.two_theta = 145.0f;
  }
  void TearDown() override {
    kv::pcr_phase_block_writer() = bound_;
    PcrRoundTripTest::TearDown();
  }
  std::function<void(kv::PcrOutput&, int32_t)> bound_;
};

TEST_F(PcrRoundTrip, NormalFormFilesComeBackByteForByte) {
  for (const char* name : {"rt_single_comm.pcr", "rt_multi.pcr", "rt_anneal.pcr", "rt_sxtal.pcr"}) {
    SCOPED_TRACE(name);
    const std::string f0 = kv_test::fixture(name);
    EXPECT_EQ(split_lines(round_trip(f0)), split_lines(f0));
  }
}

// The integrated-intensity reader of time-of-flight clusters holds 2 sin(theta_B) in the
// pattern's bank angle for the run; the writer puts back the angle the control file gave.
TEST_F(PcrRoundTrip, BankAngleHeldForTheRunIsWrittenBack) {
  const std::string f0 = kv_test::fixture("rt_multi.pcr");
  ASSERT_TRUE(read(f0)) << testing::PrintToString(kv_test::error_lines());
  kv::Integrated_State& s = kv::integrated();
  s.TwoTheta_Bank_Saved(2) = pat(2).Two_Theta_Bank;
  s.TwoTheta_Bank_Held(2) = 1;
  pat(2).Two_Theta_Bank = 2.0f * std::sin(72.5f * 0.017453293f);
  EXPECT_EQ(split_lines(write_text()), split_lines(f0));
  s.TwoTheta_Bank_Held(2) = 0;  // the run's value itself would not be the user's
  EXPECT_NE(split_lines(write_text()), split_lines(f0));
}

TEST_F(PcrRoundTrip, DecodedCodesWriteTheSameBytes) {
  ASSERT_TRUE(read(kv_test::fixture("rt_multi.pcr"))) << testing::PrintToString(kv_test::error_lines());
  const std::string encoded = write_text();
  const kv::Code_State before = kv::codes();
  kv::Set_Codewords();
  ASSERT_TRUE(kv::program().Codes_Decoded);
  // The set-up's own switches (an excluded pattern turns numbering on), not codes.
  kv::codes().Refined_Count = before.Refined_Count;
  kv::codes().Aut = before.Aut;
  const std::vector<std::string> a = split_lines(write_text()), b = split_lines(encoded);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "line " << i + 1;
}

// Each normalisation the writer makes on purpose: the changed line, and the written file
// reads back.
TEST_F(PcrRoundTrip, Normalisations) {
  struct Case {
    const char* name;
    std::string from, to;
    std::size_t line;  // 0-based line of F1
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"a single-layout file whose title does not begin COMM comes back in the multi layout",
       "COMM single-pattern", "Comm single-pattern", 2,
       "NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)"},
      {"Aut 0 (and no refined count) with a profile-matching phase at Irf 0", "   1   0   0   0\nFe",
       "   1   2   0   0\nFe", 4, "   0   5   1   2   1  -1   0   0   3   0   0   0   0   0   0   0   0   1   0"},
      {"Rpa -3 as -2", "   0   0   0   0   1   0   4   0   1   0   0   0   0",
       "   0   0   0   0   1   0   4   0   1   0   0  -3   0", 8,
       "   0   0   0   0   1   0   4   0   1   0   0  -2   0   0   0   0   0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(read(kv_test::edited(kv_test::fixture("rt_single_comm.pcr"), {{c.from, c.to}}))) <<
        testing::PrintToString(kv_test::error_lines());
    const std::string text = write_text();
    const std::vector<std::string> f1 = split_lines(text);
    ASSERT_GT(f1.size(), c.line);
    EXPECT_EQ(f1[c.line], c.expected);
    make_files({"job.dat"});  // the single layout's data file, named in the multi layout
    EXPECT_TRUE(read(text)) << testing::PrintToString(kv_test::error_lines());
  }
  // The refined count of the Aut case.
  ASSERT_TRUE(read(kv_test::edited(kv_test::fixture("rt_single_comm.pcr"), {{cases[1].from, cases[1].to}})));
  EXPECT_NE(write_text().find("       0    !Number of refined parameters"), std::string::npos);
  EXPECT_EQ(kv::codes().Refined_Count, 3);
}

class PcrDestination : public PcrRoundTrip {};

TEST_F(PcrDestination, Pcr1ReplacesTheControlFileWhole) {
  const std::string f0 = kv_test::fixture("rt_single_comm.pcr");
  ASSERT_TRUE(read(f0 + "! an old line past the end\n 1 2 3\n"));
  ASSERT_EQ(runc().Pcr, 1);
  EXPECT_TRUE(kv::Write_New_Pcr(5, 1));
  EXPECT_EQ(kv_test::read_text("job.pcr"), f0);
  EXPECT_FALSE(std::filesystem::exists("job.new"));
}

TEST_F(PcrDestination, OtherPcrWritesTheNewFileAndLeavesTheControlFile) {
  const std::string f0 = kv_test::fixture("rt_multi.pcr");
  ASSERT_TRUE(read(f0));
  ASSERT_EQ(runc().Pcr, 2);
  kv_test::write_text("job.pcr", "old content\n");
  EXPECT_TRUE(kv::Write_New_Pcr(5, 1));
  EXPECT_EQ(kv_test::read_text("job.new"), f0);
  EXPECT_EQ(kv_test::read_text("job.pcr"), "old content\n");
}

TEST_F(PcrDestination, FailuresLeaveTheOldFileAndNameTheFileAndTheReason) {
  ASSERT_TRUE(read(kv_test::fixture("rt_multi.pcr")));
  // The target is a directory.
  std::filesystem::create_directory("job.new");
  kv_test::write_text("job.new/keep", "kept\n");
  EXPECT_FALSE(kv::Write_New_Pcr(5, 1));
  EXPECT_EQ(murv::findfmt_error_code, 100);
  EXPECT_EQ(kv_test::error_lines(), std::vector<std::string>{"Error opening file: job.new (Is a directory)"});
  EXPECT_EQ(kv_test::read_text("job.new/keep"), "kept\n");
  // The directory of the job code does not exist: the opening fails.
  kv::front().File_Code(0) = "no_such_dir/job";
  EXPECT_FALSE(kv::Write_New_Pcr(5, 1));
  EXPECT_EQ(kv_test::error_lines(),
            std::vector<std::string>{"Error opening file: no_such_dir/job.new (No such file or directory)"});
  // A refused number writes nothing at all.
  kv::front().File_Code(0) = "job";
  std::filesystem::remove_all("job.new");
  kv::params().Global_Values(kv::GS_Zero, 1) = 12345.0f;  // f9.5
  EXPECT_FALSE(kv::Write_New_Pcr(5, 1));
  EXPECT_FALSE(std::filesystem::exists("job.new"));
  EXPECT_EQ(kv_test::error_lines()[0].substr(0, 39), " => Value too wide for its field at lin");
}

}  // namespace
