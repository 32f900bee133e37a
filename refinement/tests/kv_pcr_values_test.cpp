// Values the control file cannot hold: the reader refuses a number that is not a finite
// single-precision value (1e40 overflows to an infinity; "NaN" and "Infinity" read as numbers)
// and the integer -2147483648, naming its line; the writer refuses a model holding NaN or an
// infinity (a refinement that diverged) before it touches the file, naming the line and its
// column's heading, so the user's control file is never replaced by one that does not read.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kv_pcr_model_support.h"
#include "refinement/control_file/kv_pcr_writer.h"
#include "refinement/control_file/kv_phase_reader.h"
#include "refinement/state/kv_params.h"

namespace {

class PcrValues : public kv_test::PcrRoundTripTest {
 protected:
  void SetUp() override {
    PcrRoundTripTest::SetUp();
    kv::bind_phase_readers(kv::pcr_phase_readers());
    make_files({"job.dat"});
  }
  bool read_file(const std::string& text) {
    kv::front().File_Code(1) = "";
    return read(text);
  }
};

TEST_F(PcrValues, NumbersNoFieldCanHoldAreRefusedWithTheirLine) {
  struct Case {
    const char* what;
    const char* from;
    const char* to;
    int line;
    bool out_of_range;  // else the format finder refuses the text itself
  };
  const Case cases[] = {
      {"a wavelength beyond single precision", " 1.540560 1.544390", " 1e40 1.544390", 11, true},
      {"a wavelength given as NaN", " 1.540560 1.544390", " NaN 1.544390", 11, false},
      {"a wavelength given as -Infinity", " 1.540560 1.544390", " -Infinity 1.544390", 11, false},
      {"a cycle count of -2147483648", "  5  0.10  1.00", "  -2147483648  0.10  1.00", 14, true},
      {"a cell length beyond single precision", "   3.524000   3.524000   3.524000  90.000000",
       "   3.524000   1.0e39   3.524000  90.000000", 49, true},
  };
  const std::string f0 = kv_test::fixture("rt_single_profile.pcr");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(read_file(kv_test::edited(f0, {{c.from, c.to}})));
    const std::vector<std::string> e = kv_test::error_lines();
    ASSERT_FALSE(e.empty());
    if (c.out_of_range) {
      EXPECT_EQ(e.front().rfind(" => Number ", 0), 0u) << e.front();
      EXPECT_NE(e.front().find("out of range"), std::string::npos) << e.front();
    }
    EXPECT_EQ(e.back(), kv::pcr_check_line(c.line));
  }
  // The largest values that do fit still read.
  EXPECT_TRUE(read_file(kv_test::edited(f0, {{"  5  0.10  1.00", "  -2147483647  0.10  1.00"}})))
      << testing::PrintToString(kv_test::error_lines());
}

// The weights line of the multi layout is read as a list, which takes "NaN" and "Infinity".
TEST_F(PcrValues, WeightsMustBeFinite) {
  make_files({"p1.dat", "p2.dat"});
  kv_test::write_text("a.hkl", "reflections of a phase\n CELL: 9.5 6.0 7.0 90.0 100.0 90.0\n");
  const std::string f0 = kv_test::fixture("rt_phases_integrated.pcr");
  const std::vector<std::string> lines = kv_test::split_lines(f0);
  std::size_t at = 0;
  while (at < lines.size() && lines[at].rfind("W_PAT", 0) != 0) ++at;
  ASSERT_LT(at, lines.size());
  for (const char* bad : {"NaN", "Infinity", "-Inf"}) {
    SCOPED_TRACE(bad);
    const std::string w = "W_PAT   " + std::string(bad) + " 1.000";
    EXPECT_FALSE(read_file(kv_test::edited(f0, {{lines[at], w}})));
    const std::vector<std::string> e = kv_test::error_lines();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0], " => The weights of the patterns (W_PAT line) must be finite numbers");
    EXPECT_EQ(e[1], kv::pcr_check_line(int32_t(at) + 1));
  }
}

TEST_F(PcrValues, ANonFiniteModelIsNotWrittenAndTheFileStays) {
  const std::string f0 = kv_test::fixture("rt_single_profile.pcr");
  kv_test::write_text("job.pcr", f0);
  struct Case {
    const char* what;
    float* value;
    float bad;
    int line;
    const char* field;
  };
  ASSERT_TRUE(read_file(f0)) << testing::PrintToString(kv_test::error_lines());
  ASSERT_TRUE(kv::Write_New_Pcr(5, 1)) << testing::PrintToString(kv_test::error_lines());
  ASSERT_EQ(kv_test::read_text("job.pcr"), f0);
  const Case cases[] = {
      {"the scale of phase 1 diverged", &kv::params().Phase_Values(1, kv::PS_Scale, 1),
       std::numeric_limits<float>::quiet_NaN(), 43, "Scale"},
      {"the zero shift ran away", &kv::params().Global_Values(kv::GS_Zero, 1), std::numeric_limits<float>::infinity(),
       28, "Zero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(read_file(f0)) << testing::PrintToString(kv_test::error_lines());
    *c.value = c.bad;
    EXPECT_FALSE(kv::Write_New_Pcr(5, 1));
    EXPECT_EQ(kv_test::error_lines(),
              std::vector<std::string>{" => Value not finite (NaN or Infinity) at line " + std::to_string(c.line) +
                                       " of the new control file, field " + c.field});
    EXPECT_EQ(kv_test::read_text("job.pcr"), f0);
  }
}

}  // namespace
