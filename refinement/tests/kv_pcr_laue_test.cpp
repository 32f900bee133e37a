// The Laue and single-crystal set lines of a pattern on small files: an integrated run of
// pattern 1 (Cry 1), the keyword counts clamped to their tables, the name table sized per
// reading, and the messages of the set lines with their lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kv_pcr_test_support.h"
#include "refinement/state/kv_state.h"

namespace {

using kv::pat;
using kv_test::error_lines;
using kv_test::SingleFile;

float code(int32_t j, int32_t p = 1) { return kv::params().Global_Codes(kv::coeff_slot(j), p); }

// A single-layout Laue file: Uni 10 turns the run into Cry 1; the set lines replace the
// wavelength line.
SingleFile laue_file(const std::string& set_lines) {
  SingleFile f;
  f.set("Uni", 10);
  f.wavelength = set_lines;
  f.points = f.instrument = f.background = "";
  return f;
}

class PcrLaue : public kv_test::PcrTest {
 protected:
  bool read_file(const SingleFile& f) { return read(f.text()); }
};

TEST_F(PcrLaue, IntegratedRunOfOnePattern) {
  make_files({"s1.int", "s2.int", "s3.int"});
  SingleFile f = laue_file("   3   0   0   0   0.0   0.7   0.02\ns1.int\ns2.int\ns3.int\nVARY abs_40 eff_3");
  ASSERT_TRUE(read_file(f)) << testing::PrintToString(error_lines());
  EXPECT_EQ(kv::runc().Cry, 1);
  EXPECT_TRUE(pat(1).Integrated_Flag);
  EXPECT_EQ(kv::program().Laue_File_Name.ubound(1), 3);
  EXPECT_EQ(kv::program().Laue_File_Name(3, 1).trimmed(), "s3.int");
  EXPECT_FLOAT_EQ(pat(1).Thmax, 0.7f);  // sin theta / lambda limit; the cycle line's range is ignored
  EXPECT_FLOAT_EQ(pat(1).Delta_SinT_Lamb, 0.02f);
  // abs_40 is clamped to the twelve terms of each absorption set.
  EXPECT_FLOAT_EQ(code(15), 1.0f);
  EXPECT_FLOAT_EQ(code(27), 1.0f);
  EXPECT_FLOAT_EQ(code(28), 0.0f);
  EXPECT_FLOAT_EQ(code(-10), 1.0f);
  EXPECT_FLOAT_EQ(code(-9), 0.0f);

  // A later reading with fewer sets gets a table of its own.
  SingleFile g = laue_file("   1   0   0   0   0.0   0.7   0.02\ns1.int");
  ASSERT_TRUE(read_file(g));
  EXPECT_EQ(kv::program().Laue_File_Name.ubound(1), 1);
}

// A set's file in a folder deeper than the old 80-character name field is named whole.
TEST_F(PcrLaue, ALongFileNameOfASetIsKeptWhole) {
  const std::string dir = "sets_" + std::string(150, 'd');
  std::filesystem::create_directory(dir);
  const std::string name = dir + "/s1.int";
  make_files({name.c_str()});
  ASSERT_TRUE(read_file(laue_file("   1   0   0   0   0.0   0.7   0.02\n" + name))) <<
      testing::PrintToString(error_lines());
  EXPECT_EQ(kv::program().Laue_File_Name(1, 1).trimmed(), name);
}

TEST_F(PcrLaue, SetLineMessagesNameTheirLines) {
  make_files({"s1.int", "h.his"});
  struct Case {
    std::string lines;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"   2   0   0   0   0.0   0.7   0.02\ns1.int\n! no second name",
       {" Error reading the names of Laue reflections files of pattern   1",
        " => Please check your input file at line:      7 !"}},
      {"   1   0   0   0   0.0   0.7   0.02\nnone.int",
       {" The LAUE reflection file: none.int does not exist! -> Pattern#  1",
        " => Please check your input file at line:      5 !"}},
      {"   0   2   0   0   0.0   0.7   0.02\n! nothing", 
       {" Error reading the name of Flux vs. wavelength histogram file of pattern   1",
        " => Please check your input file at line:      6 !"}},
      {"   0   2   0   0   0.0   0.7   0.02\nW_HISTOGRAM none.his",
       {" The F(L) histogram file: none.his does not exist! -> Pattern#  1",
        " => Please check your input file at line:      5 !"}},
      {"   0 261   0   0   0.0   0.7   0.02",
       {" => Limit exceeded: incident-spectrum points (Inc_Spect.) of pattern  1, maximum 260",
        " => Please check your input file at line:      4 !"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    SingleFile f = laue_file(c.lines);
    f.cycle = f.refined = f.phase = "";
    EXPECT_FALSE(read_file(f));
    EXPECT_EQ(murv::findfmt_error_code, 100);
    EXPECT_EQ(error_lines(), c.messages);
  }
}

}  // namespace
