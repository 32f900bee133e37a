// The fixed-layout instrument formats of the observed-pattern reader: two-axis counter
// formats (Ins 1, 2, 3, 6), standard-deviation, scan, monitor and counting-time formats
// (Ins 4, -4, 5, 7, 8, 11), each from a small hand-made file, with the failures they stop with.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "kv_data_test_support.h"
#include "murvlib/tests/test_support.h"
#include "refinement/data/kv_pattern_formats.h"
#include "runtime/format.h"

namespace {

using kv_test::split_lines;
using kv_test::write_text;

// The box texts as shown, without trailing blanks.
const std::string Bad_File = " Error on Intensity file, check your instr parameter!";

class DataFormats : public kv_test::DataTest {
 protected:
  // Reads text as pattern 1 of format ins; the box text when it stops.
  std::optional<std::string> read_file(int32_t ins, const std::string& text, int32_t max_point = 8000) {
    restart();
    start_run(1, max_point);
    kv::runc().Rpa = 1;
    pattern(1, "fmt", ".dat", ins);
    write_text("fmt.dat", text);
    return read(1);
  }
  std::string rpa() { return closed_unit_text(2, "job.rpa"); }
  std::string summary() { return closed_unit_text(kv::Unit_Summary, "job.sum"); }
};

// n (counters, count) pairs in the layout 10(I2,F6.0): counters c, counts first, first + 1, ...
std::string pairs(int32_t n, int32_t c, int32_t first) {
  std::string out;
  for (int32_t i = 0; i < n; ++i)
    out += fio::line("(i2,f6.0)", c, float(first + i)) + (i % 10 == 9 || i == n - 1 ? "\n" : "");
  return out;
}

bool has_line(const std::vector<std::string>& lines, const std::string& want) {
  for (const std::string& l : lines)
    if (l == want) return true;
  return false;
}

// ---- two-axis counter formats ----

TEST_F(DataFormats, TwoAxisPairs) {
  // Ten pairs a line over two lines, a zero pair, a four-counter pair, a negative counter.
  std::string text = "10.0 0.1\n 11.1\n";
  // A blank pair, "0 0", 4 counters, -2 counters, a count with its point, then plain pairs.
  text += std::string(8, ' ') + " 0     0 4   100-2    50 1   7.5" + pairs(5, 1, 40);
  text += " 1   100 1   110\n";
  ASSERT_EQ(read_file(1, text), std::nullopt);
  EXPECT_EQ(npts(), 12);
  for (int32_t i : {1, 2}) {
    EXPECT_EQ(iww(i), 1);
    EXPECT_FLOAT_EQ(y(i), 1.0f);
    EXPECT_FLOAT_EQ(var(i), 1.0f);
  }
  EXPECT_EQ(iww(3), 4);
  EXPECT_FLOAT_EQ(var(3), 25.0f);
  EXPECT_EQ(iww(4), 1);  // -2 counters would give a negative variance
  EXPECT_FLOAT_EQ(var(4), 50.0f);
  EXPECT_FLOAT_EQ(y(5), 7.5f);
  EXPECT_FLOAT_EQ(y(12), 110.0f);
  EXPECT_FLOAT_EQ(y(10), 44.0f);
  EXPECT_FLOAT_EQ(txv(12), 11.1f);
  EXPECT_NE(rpa().find("DATT "), std::string::npos);
}

TEST_F(DataFormats, DatedNumorScan) {
  std::string text = "10-JAN-86\nNickel title\n 3000 4711\nhead one\nhead two\n";
  // Half the start angle 12.5, then 400 counts 1, 2, ...
  std::string first = fio::line("(f7.3)", 12.5f);
  for (int32_t i = 1; i <= 10; ++i) first += fio::line("(f6.0)", float(i));
  text += first + "\n";
  for (int32_t line = 2; line <= 40; ++line) {
    std::string l = fio::line("(f7.3)", float(10 * (line - 1) + 1));
    for (int32_t i = 2; i <= 10; ++i) l += fio::line("(f6.0)", float(10 * (line - 1) + i));
    text += l + "\n";
  }
  ASSERT_EQ(read_file(2, text), std::nullopt);
  EXPECT_EQ(npts(), 400);
  EXPECT_FLOAT_EQ(kv::pat(1).Thmin, 25.0f);
  EXPECT_FLOAT_EQ(kv::pat(1).Thmax, 104.8f);
  EXPECT_FLOAT_EQ(kv::pat(1).Step, 0.2f);
  EXPECT_FLOAT_EQ(y(1), 2.0f);  // end cells take their neighbours
  EXPECT_FLOAT_EQ(y(11), 11.0f);
  EXPECT_FLOAT_EQ(y(250), 250.0f);
  EXPECT_FLOAT_EQ(y(400), 399.0f);
  EXPECT_FLOAT_EQ(var(300), 300.0f);
  EXPECT_EQ(kv::data().Numor(1), 4711);
  EXPECT_FLOAT_EQ(kv::data().Tsample(1), 4711.0f);
  EXPECT_EQ(kv::data().Bank_No, 1);
  EXPECT_EQ(rpa(), "DATT     4711   1     4711.00\n");
  EXPECT_EQ(summary(), " -> Numor & Tsample:   4711 4711.00\n");
  const std::vector<std::string> out = listing();
  EXPECT_TRUE(has_line(out, "=> Date of experiment: 10-JAN-86"));
  EXPECT_TRUE(has_line(out, " => Numor:    4711 Title of experiment: Nickel title"));
  EXPECT_TRUE(has_line(out, "IO:  3000"));
}

// The set-and-numor file of npts points, in lines of ten (I2,F8.0) pairs.
std::string set_numor_file(int32_t npts, int32_t bank_line = 3) {
  std::string text = "    2\n 01-Feb-2001 10:11 12:00:00  Al2O3 room temperature\n 1 8123\n";
  text += fio::line("(f13.0,f9.0,1x,10(f8.3,1x))", 100000.0f, 60.0f, 5.0f, 2.0f, 3.0f, 4.0f, 5.5f, 6.0f, 0.05f, 8.0f,
                    9.0f, 295.25f) +
          "\n";
  text += fio::line("(i4)", npts) + " a comment\n";
  for (int32_t i = 0; i < npts; i += 10) {
    std::string l;
    for (int32_t k = i; k < std::min(npts, i + 10); ++k) l += fio::line("(i2,f8.0)", k == 0 ? -2 : 2, float(10 + k));
    text += l + "\n";
  }
  return text + fio::line("(i10)", bank_line) + "\n";
}

TEST_F(DataFormats, SetNumorScan) {
  ASSERT_EQ(read_file(3, set_numor_file(25)), std::nullopt);
  EXPECT_EQ(npts(), 25);  // three lines: no point stays unread
  EXPECT_FLOAT_EQ(kv::pat(1).Thmin, 5.0f);
  EXPECT_FLOAT_EQ(kv::pat(1).Step, 0.05f);
  EXPECT_FLOAT_EQ(kv::pat(1).Thmax, 6.2f);
  EXPECT_EQ(iww(1), 1);  // -2 counters
  EXPECT_FLOAT_EQ(var(1), 10.0f);
  EXPECT_FLOAT_EQ(var(25), 17.0f);
  EXPECT_EQ(kv::data().Bank_No, 3);
  EXPECT_EQ(kv::data().Numor(1), 8123);
  EXPECT_FLOAT_EQ(kv::data().Tsample(1), 295.25f);
  EXPECT_EQ(rpa(), "DATT     8123   1      295.25   8.000   9.000   2.000   3.000   4.000   5.500   6.000 a comment\n");
  EXPECT_EQ(summary(), " => Numor & Tsample:   8123  295.25\n");
  const std::vector<std::string> out = listing();
  EXPECT_TRUE(has_line(out, "     Nset:    2"));
  EXPECT_TRUE(has_line(out, " -> Numor & Tsample:   8123295.2500"));
  EXPECT_TRUE(has_line(out, " => Number of data lines:     3"));
  // A missing bank line stops.
  std::string cut = set_numor_file(20);
  cut.resize(cut.size() - 11);
  EXPECT_EQ(read_file(3, cut), Bad_File);
}

// A monitor-pairs file: title, step, start, monitors, data lines, end line.
std::string monitor_file(float step, const std::string& monitors, const std::string& data_lines) {
  return "Title line\n" + std::string(16, ' ') + fio::line("(f8.3)", step) + "\n" + fio::line("(f8.3)", 10.0f) + "\n" +
         monitors + "\n" + data_lines + "-1-1000.\n";
}

TEST_F(DataFormats, MonitorPairs) {
  // Two full lines and a last line of three pairs: 23 points, VAR scaled by M1/M2.
  ASSERT_EQ(read_file(6, monitor_file(0.1f, "   2000.   1000.", pairs(23, 2, 100))), std::nullopt);
  EXPECT_EQ(npts(), 23);
  EXPECT_FLOAT_EQ(kv::data().VAR_RATIO(1), 2.0f);
  EXPECT_FLOAT_EQ(var(1), 100.0f);  // 100 * 2 / 2
  EXPECT_FLOAT_EQ(y(23), 122.0f);
  EXPECT_FLOAT_EQ(kv::pat(1).Thmax, 12.2f);
  std::vector<std::string> out = listing();
  EXPECT_TRUE(has_line(out, "   ->    Step:  0.100"));
  EXPECT_TRUE(has_line(out, "   ->   Thmin:   10.000"));
  EXPECT_TRUE(has_line(out, "   -> Monitors:    2000.   1000."));
  // No second monitor: ratio 1, listed as M1, M1.
  ASSERT_EQ(read_file(6, monitor_file(0.1f, "   2000.      0.", pairs(10, 1, 5))), std::nullopt);
  EXPECT_EQ(npts(), 10);
  EXPECT_FLOAT_EQ(kv::data().VAR_RATIO(1), 1.0f);
  out = listing();
  EXPECT_TRUE(has_line(out, "   -> Monitors:    2000.   2000."));
  // The line limit nint(18 / step) = 2 ends the points without an end line.
  ASSERT_EQ(read_file(6, monitor_file(9.0f, "   1.   1.", pairs(30, 1, 5))), std::nullopt);
  EXPECT_EQ(npts(), 20);
  // A data line that would store points beyond MaxPOINT.
  EXPECT_EQ(read_file(6, monitor_file(0.1f, "   1.   1.", pairs(30, 1, 5)), 25), " Too many points");
  // The end of the file before the end line.
  EXPECT_EQ(read_file(6, "Title\n" + std::string(16, ' ') + "   0.100\n  10.000\n   1.   1.\n" + pairs(5, 1, 5)),
            Bad_File);
}

// ---- formats with standard deviations, scans, monitors and times ----

TEST_F(DataFormats, SigmaLines) {
  std::string text = "! comment\n   ! indented comment\n 10.0 0.5 15.5\n";
  // 12 points: two groups; point 5 has intensity 0 and takes point 4's.
  std::string ys, ss;
  for (int32_t i = 1; i <= 12; ++i) {
    ys += fio::line("(f8.0)", i == 5 ? 0.0f : float(100 * i));
    ss += fio::line("(f8.1)", i == 7 ? 0.0f : 2.0f);
    if (i % 10 == 0 || i == 12) {
      text += ys + "\n" + ss + "\n";
      ys.clear();
      ss.clear();
    }
  }
  ASSERT_EQ(read_file(4, text), std::nullopt);
  EXPECT_EQ(npts(), 12);
  EXPECT_FLOAT_EQ(y(5), 400.0f);
  EXPECT_FLOAT_EQ(var(5), 4.0f);
  EXPECT_FLOAT_EQ(var(7), 1.0f);  // a zero sigma becomes 1
  EXPECT_FLOAT_EQ(txv(12), 15.5f);
  float ratio = 0;
  for (int32_t i = 1; i <= 12; ++i) ratio += var(i) / y(i);
  EXPECT_FLOAT_EQ(kv::data().VAR_RATIO(1), ratio / 12.0f);
  // Implied decimal of F8.1: "      25" is 2.5.
  ASSERT_EQ(read_file(4, "1 1 2\n     100     100\n      25      30\n"), std::nullopt);
  EXPECT_FLOAT_EQ(var(1), 6.25f);
  EXPECT_FLOAT_EQ(var(2), 9.0f);
  EXPECT_EQ(read_file(4, "1 1 3\n     100     100\n"), Bad_File);
}

std::string dated_scan_file(const std::string& code, int32_t scans) {
  std::string text = fio::line("(a5,a56)", code, "Dated scans") + "\n" + fio::line("(i8,f8.0,f10.0)", scans, 1000.0f, 0.0f) + "\n";
  const bool late = code == "AUG86";
  for (int32_t k = 1; k <= scans; ++k) {
    const float x0 = 10.0f + 2.0f * float(k - 1);
    text += fio::line("(6f8.0)", x0, 1.0f, x0 + 2.0f, 10.0f, 0.0f, 0.0f) + "\n";
    const int32_t lines = k == 1 ? 3 : 3 + 2;
    for (int32_t j = 0; j < lines; ++j)
      text += (late ? std::string(51, ' ') + fio::line("(f10.0,1x,f10.0)", 500.0f, 1000.0f)
                    : std::string(24, ' ') + fio::line("(f7.0,1x,f7.0)", 500.0f, 1000.0f)) +
              "\n";
  }
  return text;
}

TEST_F(DataFormats, DatedScans) {
  for (const char* code : {"OCT85", "AUG86"}) {
    SCOPED_TRACE(code);
    // Scan 1: 3 points; scan 2: 3 lines read, then 2 points over the same lines.
    ASSERT_EQ(read_file(-4, dated_scan_file(code, 2)), std::nullopt);
    EXPECT_EQ(npts(), 5);
    EXPECT_FLOAT_EQ(kv::pat(1).Thmin, 10.0f);
    EXPECT_FLOAT_EQ(kv::pat(1).Thmax, 14.0f);
    // R = 50, D = 1 - tau R, Y = H R / D / M, VAR = c / (D t M / H)^2.
    const float d = 1.0f - 2.4621e-6f * 50.0f;
    EXPECT_FLOAT_EQ(y(1), 50.0f / d);
    EXPECT_FLOAT_EQ(var(4), 500.0f / (d * 10.0f * d * 10.0f));
    EXPECT_FLOAT_EQ(txv(5), 14.0f);
  }
  EXPECT_EQ(read_file(-4, dated_scan_file("MAY90", 1)), Bad_File);
  EXPECT_TRUE(has_line(listing(), "     When was this data taken. OCT85,FEB86 or AUG86 ?"));
  EXPECT_EQ(read_file(-4, dated_scan_file("OCT85", 0)), Bad_File);
}

TEST_F(DataFormats, MonitorHeading) {
  const std::string head = "h1\nh2\nh3\n! note\n";
  // F = 0 with monitors 2000 and 1000: VAR = 2 Y.
  ASSERT_EQ(read_file(5, head + "4 295.5 300.0 0 2000 1000\n10 1 13\n5 6 7 8\n"), std::nullopt);
  EXPECT_EQ(npts(), 4);
  EXPECT_FLOAT_EQ(kv::data().Tsample(1), 295.5f);
  EXPECT_FLOAT_EQ(var(2), 12.0f);
  EXPECT_FLOAT_EQ(kv::data().VAR_RATIO(1), 2.0f);
  std::vector<std::string> out = listing();
  EXPECT_TRUE(has_line(out, "   -> ! note"));
  EXPECT_TRUE(has_line(out, "   -> NPTS:     4 Temperature (Sample & Regul):   295.50  300.00"));
  EXPECT_TRUE(has_line(out, "   -> THMIN,STEP,THMAX,MONITs:     10.00000     1.00000    13.00000      2000.0      1000.0"));
  EXPECT_TRUE(has_line(out, "   -> Standard deviations of Yi assumed SQRT(Yi*Cnorm/Monitor) "));
  ASSERT_EQ(read_file(5, head + "4 295.5 300.0 0 2000 1\n10 1 13\n5 6 7 8\n"), std::nullopt);
  EXPECT_FLOAT_EQ(var(2), 6.0f);
  EXPECT_TRUE(has_line(listing(), "   -> Standard deviations of Yi assumed SQRT(Yi) "));
  // F = 1: standard deviations read; a zero one gives variance 1, a zero count 1e-4.
  ASSERT_EQ(read_file(5, head + "3 1 1 1 0 0\n10 1 12\n0 6 7\n2 0 3\n"), std::nullopt);
  EXPECT_FLOAT_EQ(y(1), 1.0e-4f);
  EXPECT_FLOAT_EQ(var(1), 4.0f);
  EXPECT_FLOAT_EQ(var(2), 1.0f);
  EXPECT_FLOAT_EQ(var(3), 9.0f);
  EXPECT_EQ(read_file(5, head + "3 1 1 1 0 0\n10 1 12\n0 6 7\n2 0\n"), Bad_File);
}

TEST_F(DataFormats, Triplets) {
  std::string text = fio::line("(i5,1x,f5.1,1x,a72)", 6, 4.2f, "triplets") + "\n";
  std::string l;
  for (int32_t i = 1; i <= 6; ++i) {
    l += fio::line("(f7.2,1x,f8.1,1x,f5.1,1x)", 10.0f + 0.25f * float(i * i), 100.0f * float(i), 10.0f);
    if (i % 5 == 0 || i == 6) {
      text += l + "\n";
      l.clear();
    }
  }
  ASSERT_EQ(read_file(7, text), std::nullopt);
  EXPECT_EQ(npts(), 6);
  EXPECT_EQ(kv::data().CONST_STEP(1), 0);
  EXPECT_FLOAT_EQ(kv::data().Tsample(1), 4.2f);
  EXPECT_FLOAT_EQ(var(3), 50.0f);  // half of sigma squared
  EXPECT_FLOAT_EQ(txv(6), 19.0f);
  EXPECT_FLOAT_EQ(kv::pat(1).Step, 0.75f);
  EXPECT_FLOAT_EQ(kv::pat(1).Thmax, 19.0f);
}

TEST_F(DataFormats, SigmaBlocks) {
  auto block = [](int32_t n, float v) {
    std::string s;
    for (int32_t i = 1; i <= n; ++i) s += fio::line("(f8.0)", v) + (i % 10 == 0 || i == n ? "\n" : "");
    return s;
  };
  const std::string head = "h1\nh2\n";
  ASSERT_EQ(read_file(8, head + "5 0.1 6.9\n" + block(20, 50) + block(20, 5)), std::nullopt);
  EXPECT_EQ(npts(), 20);
  EXPECT_FLOAT_EQ(var(20), 25.0f);
  EXPECT_FLOAT_EQ(kv::data().VAR_RATIO(1), 0.5f);
  // The end of the file inside a block: a file cut short, refused (its points would be taken
  // as zero counts).
  EXPECT_EQ(read_file(8, head + "5 0.1 6.9\n" + block(15, 50)), Bad_File);
  EXPECT_EQ(read_file(8, head + "5 0.1 6.9\n" + block(20, 50) + block(10, 5)), Bad_File);
  // 5, 0.1, 6.85 gives 19 points (the 1.005 rounding) and stops.
  EXPECT_EQ(read_file(8, head + "5 0.1 6.85\n" + block(20, 50)), Bad_File);
  EXPECT_EQ(read_file(8, head + "5 0.1 6.9\n" + block(10, 50) + "    abcd\n"),
            Bad_File);
}

TEST_F(DataFormats, CountingTimes) {
  const std::string head = "h1\nh2\nh3\nh4\n1 1 3\n";
  ASSERT_EQ(read_file(11, head + fio::line("(3(f6.0,f10.0))", 1.0f, 10.0f, 2.0f, 10.0f, 3.0f, 10.0f) + "\n"), std::nullopt);
  EXPECT_EQ(npts(), 3);
  EXPECT_FLOAT_EQ(y(1), 20.0f);
  EXPECT_FLOAT_EQ(y(2), 10.0f);
  EXPECT_NEAR(y(3), 6.6667f, 1e-4);
  EXPECT_FLOAT_EQ(var(3), y(3));
  EXPECT_FLOAT_EQ(kv::arrays().BK(1, 1), 0.0f);
  EXPECT_TRUE(has_line(listing(), " Normalizing Time:     2.0000"));
  EXPECT_EQ(rpa(), "");
  // -11 reads alike; a zero time stops.
  ASSERT_EQ(read_file(-11, head + fio::line("(3(f6.0,f10.0))", 1.0f, 10.0f, 2.0f, 10.0f, 3.0f, 10.0f) + "\n"), std::nullopt);
  EXPECT_FLOAT_EQ(y(1), 20.0f);
  EXPECT_EQ(read_file(11, head + fio::line("(3(f6.0,f10.0))", 1.0f, 10.0f, 0.0f, 10.0f, 3.0f, 10.0f) + "\n"),
            " Zero time in *.DAT");
}

TEST_F(DataFormats, AnnouncedCountsAboveThePointLimit) {
  const std::string big = "10 0.01 20\n";  // 1001 points
  const std::pair<int32_t, std::string> cases[] = {{1, big}, {4, big}, {8, "h\nh\n" + big}, {11, "h\nh\nh\nh\n" + big}};
  for (const auto& [ins, text] : cases) {
    SCOPED_TRACE(ins);
    EXPECT_EQ(read_file(ins, text, 500), " Too many points");
    EXPECT_TRUE(has_line(shown(), " => Program can handle  500 points,  1001 points were input"));
  }
}

// The card-image fields of these layouts read as gfortran reads them (blanks ignored, implied
// decimals, short records padded), from tools/gen_card_image_fields.py.
TEST(Card_Image_Fields, AsGfortranReadsThem) {
  const auto rows = murv_test::read_tsv_file(murv_test::data_path("formats/card_image_fields.tsv"));
  ASSERT_GT(rows.size(), 50u);
  for (const std::vector<std::string>& r : rows) {
    const std::string record = r[1].substr(1, r[1].size() - 2);  // the JSON string has no escapes
    SCOPED_TRACE(r[0] + " [" + record + "]");
    if (r[0][1] == 'i') {
      int32_t k = -99;
      ASSERT_TRUE(fio::read(std::string_view(record), r[0], k).ok());
      EXPECT_EQ(k, std::stoi(r[2]));
    } else {
      float x = -99;
      ASSERT_TRUE(fio::read(std::string_view(record), r[0], x).ok());
      EXPECT_EQ(x, std::stof(r[2]));
    }
  }
}

}  // namespace
