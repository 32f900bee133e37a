// Numors to one pattern: the D1B/D20 sum and its conversion with the monitor scaling, the
// refusals of mismatched lists, the D4 and D1A merges against scipy CubicSpline references
// (end-secant clamped ends, averaged over the detectors covering each grid point), and the
// four calibration layouts.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "murvlib/murv_numor_data.h"
#include "murvlib/tests/test_support.h"

using namespace murv;

namespace {

// Feeds fixture numors from the numor_data folder to Numors_To_Pattern and the merge routines, and
// compares the patterns with hand arithmetic or with stored reference tables. Tests load records
// through read, alter single fields to set up a case, and judge the outcome by the pattern and by
// numor_error. That error object is shared by the module's calls, so its text has to be checked
// before the next call replaces it. Several tests reuse one pattern or calibration, so a call must
// also overwrite what the previous one left there.
std::string data(const std::string& name) { return murv_test::data_path("numor_data/") + name; }

// The check is an EXPECT because ASSERT needs a function returning void. After a failed read the
// test therefore goes on with whatever the record holds.
Powder_Numor read(const std::string& numor, const char* instr) {
  Powder_Numor n;
  Read_Powder_Numor(data(numor), instr, n);
  EXPECT_FALSE(numor_error.failed) << numor_error.text();
  return n;
}

// One grid point of a reference table, in the column order of the file; nd is compared with the
// pattern's contribution count.
struct Merge_Row {
  double x, y, sigma;
  int nd;
};
// Reading ends at the first field that is not a number, and a file that cannot be opened gives an
// empty table. Either one surfaces in expect_merge as a size mismatch when the pattern has more
// points.
std::vector<Merge_Row> merge_reference(const std::string& name) {
  std::vector<Merge_Row> rows;
  std::ifstream in(data(name));
  Merge_Row r{};
  while (in >> r.x >> r.y >> r.sigma >> r.nd) rows.push_back(r);
  return rows;
}

// A wrong point count ends this helper but not the calling test. The loop stops after five bad
// points, so a shifted curve does not flood the log.
void expect_merge(const Diffraction_Pattern& p, const std::string& name) {
  const auto ref = merge_reference(name);
  ASSERT_EQ(p.npts, int32_t(ref.size())) << name;
  int bad = 0;
  for (int32_t i = 1; i <= p.npts && bad < 5; ++i) {
    const Merge_Row& r = ref[std::size_t(i - 1)];
    // Relative above 1 and absolute below it: y = 500 allows 0.1, while y = 0.3 allows 2e-4, so
    // points near zero do not demand an exact match.
    const double tol = 2e-4 * std::max(1.0, std::fabs(r.y));
    const double x = p.x(i), y = p.y(i), sg = p.sigma(i);
    // Phrased as conditions that must hold, so a NaN in the pattern fails its comparison and
    // counts as a mismatch.
    bool ok = std::fabs(x - r.x) < 1e-4 && p.contributions(i) == r.nd && std::fabs(y - r.y) < tol &&
              std::fabs(sg - r.sigma) < 2e-4 * std::max(1.0, std::fabs(r.sigma));
    if (!ok) {
      ++bad;
      ADD_FAILURE() << name << " point " << i << ": x " << p.x(i) << " y " << p.y(i) << " sigma " << p.sigma(i)
                    << " nd " << p.contributions(i) << " expected " << r.x << " " << r.y << " " << r.sigma << " "
                    << r.nd;
    }
  }
}

TEST(NumorsToPattern, SumOfTwoD1BNumorsAndMonitorScaling) {
  // The same file three times: with two copies active, each sum must be exactly twice the single
  // numor.
  std::vector<Powder_Numor> list{read("102577", "D1B"), read("102577", "D1B"), read("102577", "D1B")};
  list[2].counts(1, 1) = 1e6f;  // inactive: never added
  list[1].title = "second";
  bool active[3] = {true, true, false};
  Diffraction_Pattern p;
  Numors_To_Pattern(list, 3, active, p);
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  ASSERT_EQ(p.npts, 400);
  EXPECT_FLOAT_EQ(p.monitor, 100000.0f);
  EXPECT_FLOAT_EQ(p.count_time, 120.0f);
  EXPECT_FLOAT_EQ(p.norm_monitor, 100000.0f);
  EXPECT_FLOAT_EQ(p.x(1), 10.0f);
  EXPECT_FLOAT_EQ(p.x(400), 10.0f + 399 * 0.1f);
  EXPECT_FLOAT_EQ(p.xmax, p.x(400));
  // Cell i of the fixture holds 5 * i counts, so cell 7 gives 35 per numor and 70 in the sum. The
  // sigma column holds the variance, which for raw counts equals y. Adding numors cell by cell
  // leaves the contribution count at 1.
  for (int32_t i : {1, 7, 400}) {
    EXPECT_FLOAT_EQ(p.y(i), 2.0f * 5.0f * float(i));
    EXPECT_FLOAT_EQ(p.sigma(i), p.y(i));
    EXPECT_EQ(p.contributions(i), 1);
  }
  EXPECT_EQ(p.title.trim(), "Nickel oxide, Instr: D1B, Header:user01       27-Dec-26 10:11:12");
  EXPECT_EQ(p.data_kind, "neutrons_cw");
  EXPECT_FLOAT_EQ(p.lambda1, 2.52f);
  EXPECT_FLOAT_EQ(p.tsample, 1.7f);
  EXPECT_FLOAT_EQ(p.ymax, 4000.0f);

  Numors_To_Pattern(list, 3, active, p, 200000.0f);  // f = 2: y doubles, sigma quadruples
  EXPECT_FLOAT_EQ(p.norm_monitor, 200000.0f);
  EXPECT_FLOAT_EQ(p.y(7), 140.0f);
  // The factor is 200000 / 100000 = 2. A variance takes its square, so 70 becomes 280, while y
  // takes it once and becomes 140.
  EXPECT_FLOAT_EQ(p.sigma(7), 4.0f * 70.0f);
  EXPECT_FLOAT_EQ(p.ymax, 8000.0f);

  Detector_Calibration cal;
  // The efficiency is indexed by cell, then detector; here the 400 points are 400 detectors of one
  // cell each.
  cal.n_detectors = 400;
  cal.n_cells = 1;
  cal.efficiency.allocate_extents({1, 400});
  cal.efficiency.fill(2.0f);
  cal.active.allocate_extents({1, 400});
  cal.active.fill(true);
  cal.efficiency(1, 3) = 0.0f;  // skipped, never divided by
  // Without a monitor argument the sum is unscaled again, so the 70 counts of point 7 over an
  // efficiency of 2 give 35. Point 3 held 30 counts and must come out as 0, not as the uncorrected
  // sum.
  Numors_To_Pattern(list, 3, active, p, std::nullopt, std::nullopt, &cal);
  EXPECT_FLOAT_EQ(p.y(7), 35.0f);
  EXPECT_FLOAT_EQ(p.sigma(7), 35.0f);
  EXPECT_FLOAT_EQ(p.y(3), 0.0f);
}

TEST(NumorsToPattern, Refusals) {
  const Powder_Numor d1b = read("102577", "D1B");
  const Powder_Numor d20 = read("054321", "D20");
  const Powder_Numor d2b = read("200001", "D2B");
  struct Case {
    const char* what;
    std::vector<Powder_Numor> list;
    std::vector<int> active;
    std::optional<float> mon;
    std::string message;
  };
  // Each copy departs from the good D1B record in one field, so the message can be traced to that
  // field alone.
  Powder_Numor blank = d1b, far = d1b, wave = d1b, wave_ok = d1b, fewer = d1b, zero_mon = d1b, step = d1b;
  // Four leading blanks are enough for the name to count as empty, although D1B follows them.
  blank.instrument = "    D1B";
  far.scan[0] += 0.2f;
  wave.wavelength += 0.2f;
  // Together with the 0.2 above, this brackets the wavelength tolerance: a difference of 0.05 is
  // accepted at the end of the test, 0.2 is refused.
  wave_ok.wavelength += 0.05f;
  fewer.counts.allocate_extents({10, 1});
  // The monitor is the divisor of the scaling factor, which is why this case also passes a monitor
  // to normalise to.
  zero_mon.monitor = 0.0f;
  step.scan[1] = 0.2f;
  const std::vector<Case> cases = {
      {"no numors", {}, {}, {}, " Number of Numors in the List was zero!"},
      {"none active", {d1b, d1b}, {0, 0}, {}, " Number of active Numors in the List was zero!"},
      {"blank instrument", {blank}, {1}, {}, " The Instrument name for the first active numor was empty!"},
      {"mixed", {d1b, d20}, {1, 1}, {}, " The active numors belong to different instruments: D1B and D20"},
      {"D2B", {d2b}, {1}, {}, " Numors of the instrument D2B cannot be turned into a pattern"},
      {"wavelength", {d1b, wave}, {1, 1}, {},
       "Impossible to add the numors selected. Not all Numors have the same Wavelength!"},
      {"angle", {d1b, far}, {1, 1}, {},
       "Impossible to add the numors selected. Not all Numors have the same initial Angle!"},
      {"fewer cells", {d1b, fewer}, {1, 1}, {},
       " Impossible to add the numors selected. Numor 102577 has fewer cells than the first one, or no counts"},
      {"steps", {d1b, step}, {1, 1}, {}, " Impossible to add the numors selected. Not all Numors have the same step"},
      {"zero monitor", {zero_mon}, {1}, 5.0f, " The numor's monitor is zero: it cannot be normalised"},
  };
  for (const Case& c : cases) {
    std::vector<char> act(c.active.begin(), c.active.end());
    // std::vector<bool> packs its flags and cannot back a span of bool, so they are copied into a
    // plain array. The span's length is act.size(), so the empty list still passes no flags.
    std::unique_ptr<bool[]> a(new bool[std::max<std::size_t>(1, act.size())]);
    for (std::size_t i = 0; i < act.size(); ++i) a[i] = act[i] != 0;
    Diffraction_Pattern p;
    Numors_To_Pattern(c.list, int32_t(c.list.size()), std::span<const bool>(a.get(), act.size()), p, c.mon);
    EXPECT_TRUE(numor_error.failed) << c.what;
    EXPECT_EQ(numor_error.text(), c.message) << c.what;
    EXPECT_EQ(p.npts, 0) << c.what;
  }
  std::vector<Powder_Numor> ok{d1b, wave_ok};
  bool both[2] = {true, true};
  Diffraction_Pattern p;
  // The last refusal left numor_error set, so this also checks that a successful call clears it.
  Numors_To_Pattern(ok, 2, both, p);
  EXPECT_FALSE(numor_error.failed) << numor_error.text();
}

TEST(NumorMerges, D4OneAndTwoNumorsAgainstCubicSplines) {
  std::vector<Powder_Numor> list{read("400001", "D4"), read("400002", "D4")};
  bool one[2] = {true, false}, both[2] = {true, true};
  Diffraction_Pattern p;
  Numors_To_Pattern(list, 2, one, p);
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  // A step of 0.125 from 10 over 1023 intervals ends at 10 + 127.875 = 137.875.
  EXPECT_EQ(p.npts, 1024);
  EXPECT_FLOAT_EQ(p.xmin, 10.0f);
  EXPECT_FLOAT_EQ(p.xmax, 137.875f);
  EXPECT_EQ(p.instrument, "D4");
  // This is point 1 + 10 / 0.125 = 81. A point no bank reaches gets y 0 and sigma 1; its
  // contribution count of 0 is what tells it from a measured zero.
  const int32_t gap = 1 + int32_t((20.0 - 10.0) / 0.125);  // 20 lies between banks 1 and 2
  EXPECT_EQ(p.contributions(gap), 0);
  EXPECT_FLOAT_EQ(p.y(gap), 0.0f);
  EXPECT_FLOAT_EQ(p.sigma(gap), 1.0f);
  expect_merge(p, "d4_one.merge");

  Merge_Numors_D4(list, 2, both, p);
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  EXPECT_EQ(p.contributions(1), 1);
  EXPECT_EQ(p.contributions(2), 2);
  expect_merge(p, "d4_two.merge");

  // The last argument limits the merge to one bank. Points outside bank 3 must lose the
  // contributions that the previous merge left in the same pattern.
  Merge_Numors_D4(list, 2, both, p, std::nullopt, 3);
  int32_t covered = 0;
  for (int32_t i = 1; i <= p.npts; ++i)
    if (p.contributions(i) > 0) {
      ++covered;
      EXPECT_GE(p.x(i), 40.0f);
      EXPECT_LE(p.x(i), 48.0f);
    }
  // Without this, a pattern with no covered point at all would pass the range checks in the loop.
  EXPECT_GT(covered, 0);
  Merge_Numors_D4(list, 2, both, p, std::nullopt, 12);
  EXPECT_EQ(numor_error.text(), " The D4 bank must lie between 1 and 9");
}

TEST(NumorMerges, D4WithACalibration) {
  std::vector<Powder_Numor> list{read("400001", "D4")};
  bool one[1] = {true};
  Detector_Calibration cal;
  Read_Calibration_File(data("d4.cal"), "d4", cal);
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  EXPECT_FALSE(cal.active(10, 2));
  Diffraction_Pattern p;
  Merge_Numors_D4(list, 1, one, p, std::nullopt, std::nullopt, &cal);
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  // cell 10 of bank 2 lies at 10 + 15 + 0.02 + 9 * 0.125; the grid point just above has no bank-2 value
  const float x10 = 10.0f + 15.0f + 0.02f + 9 * 0.125f;
  // x10 is 26.145, so the window up to 26.27 holds a single grid point, 26.25. Banks 1 and 3 do
  // not reach it, so with cell 10 switched off its count must drop to 0.
  for (int32_t i = 1; i <= p.npts; ++i)
    if (p.x(i) > x10 && p.x(i) < x10 + 0.125f) {
      EXPECT_EQ(p.contributions(i), 0) << p.x(i);
    }
}

TEST(NumorMerges, D1AWithAndWithoutCalibration) {
  std::vector<Powder_Numor> list{read("001234", "D1A")};
  bool one[1] = {true};
  Diffraction_Pattern p;
  // The D1A merge prints its counts to standard output. The first capture checks that text to the
  // blank; the later ones just keep it out of the test log.
  testing::internal::CaptureStdout();
  Numors_To_Pattern(list, 1, one, p);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  EXPECT_EQ(out, "  Number of    numors:            1\n  Number of detectors:           25\n");
  EXPECT_FLOAT_EQ(p.monitor, 1010.0f);
  expect_merge(p, "d1a_raw.merge");

  Detector_Calibration cal;
  Read_Calibration_File(data("d1a.cal"), "D1A", cal);
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  testing::internal::CaptureStdout();
  Numors_To_Pattern(list, 1, one, p, std::nullopt, std::nullopt, &cal);
  testing::internal::GetCapturedStdout();
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  expect_merge(p, "d1a_calib.merge");

  // every angle negative: the range still ends at the largest angle
  Powder_Numor neg = list[0];
  // Row 3 holds the frame angle. The largest angle moves from 150.1 to -149.9, so a maximum search
  // that started from 0 would wrongly end the range at 0.
  for (int32_t f = 1; f <= neg.n_frames; ++f) neg.frame_values(3, f) -= 300.0f;
  std::vector<Powder_Numor> nl{neg};
  testing::internal::CaptureStdout();
  Merge_Numors_D1A(nl, 1, one, p);
  testing::internal::GetCapturedStdout();
  EXPECT_FLOAT_EQ(p.xmax, 150.1f - 300.0f);
}

TEST(CalibrationFiles, FourLayoutsAndTheirFaults) {
  Detector_Calibration c;
  Read_Calibration_File(data("d2b.cal"), "d2b", c);
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  EXPECT_TRUE(numor_data_state.calibration_loaded);
  EXPECT_FLOAT_EQ(c.positions(128), 0.5f + 1.25f * 127);
  EXPECT_TRUE(c.active(1, 1) && c.active(128, 2));
  EXPECT_TRUE(c.active(2, 3));
  EXPECT_FALSE(c.active(1, 3));
  // Even detectors run backwards, so the cell is written as 257 - k: position 250 falls on cell 7
  // and position 139 on cell 118.
  EXPECT_TRUE(c.active(257 - 250, 4));
  EXPECT_FALSE(c.active(257 - 139, 4));
  EXPECT_FLOAT_EQ(c.efficiency(1, 1), 1.0011f);
  EXPECT_FLOAT_EQ(c.efficiency(128, 2), 1.0021f);  // even detectors reversed
  EXPECT_FALSE(c.active(10, 5));                  // negative efficiency

  Read_Calibration_File(data("d20.cal"), "D20", c);
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  EXPECT_EQ(numor_data_state.calibration_title.trim(), "D20 calibration of the test");
  EXPECT_NEAR(c.positions(1600), 159.9f, 1e-4f);
  EXPECT_NEAR(c.efficiency(1, 1600), 1.1599f, 1e-5f);

  Read_Calibration_File(data("d1a.cal"), "D1A", c);
  EXPECT_FLOAT_EQ(c.positions(1), 0.5f);

  struct Case {
    const char* file;
    const char* instrument;
    const char* message;
    // Whether the efficiency array is still allocated after the failed read; this differs between
    // instruments.
    bool arrays_kept;
  };
  const std::vector<Case> cases = {
      {"d1a_short.cal", "D1A", " Problems reading Efficiency values for Detectors of D1A Instrument", true},
      {"d4_bad_cell.cal", "D4", " Problems reading Efficiencies values for Detectors in D4 Instrument", false},
      {"d1a.cal", "D4", " Problems reading Angles positions for Detectors in D4 Instrument", false},
      {"d1a.cal", "D2B", " Problems reading Angles positions for Detectors in D2B Instrument", false},
      {"d1a.cal", "D20", " Problem reading cell positions of D20 detector", true},
      {"missing.cal", "D1A", " Problems reading Calibration File for D1A Instrument", true},
      {"d1a.cal", "D2BX", " Problems reading Calibration File for D2BX Instrument", false},
  };
  for (const Case& k : cases) {
    // c is not reset between cases, so their order matters. The D20 case follows one that left the
    // arrays released, and so has to allocate them itself before it fails.
    Read_Calibration_File(data(k.file), k.instrument, c);
    EXPECT_EQ(numor_error.text(), k.message) << k.file << " " << k.instrument;
    EXPECT_FALSE(numor_data_state.calibration_loaded) << k.file;
    EXPECT_EQ(c.efficiency.allocated(), k.arrays_kept) << k.file << " " << k.instrument;
  }
  // A short D1A file is an error, yet the arrays stay readable: detector 2 has an efficiency of 1.
  Read_Calibration_File(data("d1a_short.cal"), "D1A", c);
  EXPECT_FLOAT_EQ(c.positions(2), 0.05f);
  EXPECT_FLOAT_EQ(c.efficiency(1, 2), 1.0f);
}

}  // namespace
