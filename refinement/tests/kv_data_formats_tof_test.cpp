// Multi-bank time-of-flight files (Ins 14, -14): the header read once an opening, banks taken
// in order by consecutive patterns, RALF banks turned into intensities a microsecond, the
// intensity factor, the range cut and the notes of the listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "kv_data_test_support.h"
#include "refinement/data/kv_pattern_formats.h"

namespace {

using kv_test::write_text;

class TofBanks : public kv_test::DataTest {
 protected:
  // Patterns 1 .. npatt read the one file; nullopt, or the box of the first that stops.
  std::optional<std::string> read_banks(const std::string& text, int32_t npatt = 1, int32_t ins = 14) {
    restart();
    start_run(npatt);
    for (int32_t n = 1; n <= npatt; ++n) pattern(n, "tof", ".dat", ins);
    write_text("tof.dat", text);
    for (int32_t n = 1; n <= npatt; ++n)
      if (std::optional<std::string> box = read(n)) return box;
    return std::nullopt;
  }
  std::vector<std::string> out() { return listing(); }
  static bool has(const std::vector<std::string>& lines, const std::string& want) {
    return std::find(lines.begin(), lines.end(), want) != lines.end();
  }
};

TEST_F(TofBanks, HeaderAndPlainBank) {
  const std::string text =
      "GEM run title\nInstrument: GEM\nRun number : GEM73987\nTEMP2 295.5\nBANK 1 3\n"
      "1000 0.010 0.001\n1010 0.020 0.002\n! skipped\n1030 0.030 0.003\n";
  ASSERT_EQ(read_banks(text), std::nullopt);
  EXPECT_EQ(npts(), 3);
  EXPECT_EQ(kv::data().CONST_STEP(1), 0);
  EXPECT_EQ(kv::data().Numor(1), 73987);
  EXPECT_FLOAT_EQ(kv::data().Tsample(1), 295.5f);
  EXPECT_FLOAT_EQ(y(1), 10.0f);  // fac_y 1000
  EXPECT_FLOAT_EQ(var(2), 4.0f);
  EXPECT_EQ(iww(1), 10);
  EXPECT_EQ(iww(3), 3);  // 30 / 9, rounded
  EXPECT_FLOAT_EQ(kv::pat(1).Step, 15.0f);
  EXPECT_FLOAT_EQ(kv::pat(1).Thmax, 1030.0f);
  const std::vector<std::string> l = out();
  EXPECT_TRUE(has(l, " -> Format ISIS multi-bank "));
  EXPECT_TRUE(has(l, " -> Title: GEM run title"));
  EXPECT_TRUE(has(l, " -> COMMENT: Instrument: GEM"));
  EXPECT_TRUE(has(l, "    Sum of variances:   0.140000E+02"));
  EXPECT_TRUE(has(l, "    Maximum R-expected:      10.0000"));
}

TEST_F(TofBanks, RalfBanksAndTheFactor) {
  // RALF: channels 1000, 1010, 1030 with counts 10, 20, 30 (sigma 1): two points of 1000.
  const std::string ralf = "title\nBANK 1 3 RALF\n1000 10 1\n1010 20 1\n1030 30 1\n";
  ASSERT_EQ(read_banks(ralf), std::nullopt);
  EXPECT_EQ(npts(), 2);
  EXPECT_FLOAT_EQ(y(1), 1000.0f);
  EXPECT_FLOAT_EQ(y(2), 1000.0f);
  EXPECT_FLOAT_EQ(var(1), 10000.0f);
  EXPECT_FLOAT_EQ(var(2), 2500.0f);
  EXPECT_TRUE(has(out(), "          Ycorr(i)=fac_y*Yread(i)/(TOF(i+1)-TOF(i))"));
  // fac_y 1.0 keeps the raw counts.
  ASSERT_EQ(read_banks("title\nfac_y 1.0\nBANK 1 3\n1000 10 1\n1010 20 1\n1030 30 1\n"), std::nullopt);
  EXPECT_FLOAT_EQ(y(2), 20.0f);
  EXPECT_FLOAT_EQ(var(2), 1.0f);
  // No sigma: variances become the intensities.
  ASSERT_EQ(read_banks("title\nBANK 1 3\n1000 1 0\n1010 2 0\n1030 3 0\n"), std::nullopt);
  EXPECT_FLOAT_EQ(var(3), 3000.0f);
  EXPECT_TRUE(has(out(), "    Warning! Problem reading variances! => Variance assumed to be equal to Intensity "));
}

TEST_F(TofBanks, TwoBanksOfOneFile) {
  // Bank 1 is RALF, bank 2 is not: each bank's own BANK line decides.
  const std::string text = "title\nBANK 1 3 RALF\n1000 10 1\n1010 20 1\n1030 30 1\n"
                           "BANK 2 3\n2000 1 0.1\n2010 2 0.1\n2030 3 0.1\n";
  ASSERT_EQ(read_banks(text, 2), std::nullopt);
  EXPECT_EQ(npts(1), 2);
  EXPECT_EQ(npts(2), 3);
  EXPECT_FLOAT_EQ(txv(1, 2), 2000.0f);
  EXPECT_FLOAT_EQ(y(3, 2), 3000.0f);
  EXPECT_FLOAT_EQ(var(3, 2), 10000.0f);
  // The other way round, with -14, and the header notes once.
  const std::string other = "title\nBANK 1 3\n1000 10 1\n1010 20 1\n1030 30 1\n"
                            "BANK 2 3 RALF\n2000 10 1\n2010 20 1\n2030 30 1\n";
  ASSERT_EQ(read_banks(other, 2, -14), std::nullopt);
  EXPECT_EQ(npts(1), 3);
  EXPECT_EQ(npts(2), 2);
  EXPECT_FLOAT_EQ(y(1, 2), 1000.0f);
  const std::vector<std::string> l = out();
  EXPECT_EQ(std::count(l.begin(), l.end(), " -> Format ISIS multi-bank "), 1);
  // A later opening starts with the mode off again.
  ASSERT_EQ(read_banks("title\nBANK 1 3\n1000 10 1\n1010 20 1\n1030 30 1\n"), std::nullopt);
  EXPECT_EQ(npts(), 3);
}

TEST_F(TofBanks, RangeCutEndLineAndFailures) {
  restart();
  start_run(1);
  pattern(1, "cut", ".dat", 14);
  kv::data().Tof_Min(1) = 1005;
  kv::data().Tof_Max(1) = 1035;
  write_text("cut.dat", "t\nBANK 1\n1000 1 1\n1010 2 1\n1020 3 1\n1030 4 1\n1040 5 1\n0 0 0\n1050 6 1\n");
  ASSERT_EQ(read(1), std::nullopt);
  EXPECT_EQ(npts(), 3);
  EXPECT_FLOAT_EQ(kv::pat(1).Thmin, 1010.0f);
  EXPECT_FLOAT_EQ(kv::pat(1).Thmax, 1030.0f);
  // The end line ends the data.
  ASSERT_EQ(read_banks("t\nBANK 1\n1000 1 1\n1010 2 1\n0 0 0\n1020 3 1\n"), std::nullopt);
  EXPECT_EQ(npts(), 2);
  EXPECT_EQ(read_banks("t\nBANK 1\n1000 1 1\n1010 x 1\n"), " Program interrupted");
  EXPECT_EQ(read_banks("t\nno bank\n"), " Program interrupted");
  EXPECT_EQ(read_banks("t\nBANK 1\n1000 1 1\n"), " => Too few points in data file: tof.dat");
}

}  // namespace
