// One committed data file per instrument format (tools/gen_instrument_format_files.py writes
// them, their card images through gfortran, with what each pattern must hold): every file read
// by its format's reader, the same files through the library's pattern readers where those
// read the same layout, xyconv's reading of the layouts it knows, and the extension spellings
// of Ins 13.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kv_data_test_support.h"
#include "murvlib/murv_pattern_files.h"
#include "murvlib/tests/test_support.h"
#include "refinement/data/kv_pattern_formats.h"
#include "runtime/line_reader.h"

namespace {

namespace fs = std::filesystem;

std::string fixture(const std::string& name) { return murv_test::data_path("formats/files/" + name); }

// One pattern read from a fixture file: its row of format_files.tsv.
struct RunRow {
  std::string file;
  int32_t n = 1, ins = 0, job = 0;
  float tof_min = 0, tof_max = 0;
  std::string stop;
};

// A file read as one run, keyed by the file and the TOF range (one file may be read twice).
using RunKey = std::pair<std::string, std::string>;

std::map<RunKey, std::vector<RunRow>> runs() {
  std::map<RunKey, std::vector<RunRow>> out;
  for (const std::vector<std::string>& r : murv_test::read_tsv_file(fixture("format_files.tsv"))) {
    RunRow row{r[0], std::stoi(r[1]), std::stoi(r[2]), std::stoi(r[3]), std::stof(r[4]), std::stof(r[5]), r[6]};
    out[{r[0], r[4]}].push_back(row);
  }
  return out;
}

// Single-precision agreement: the reader's arithmetic may order its operations otherwise.
void expect_close(double got, double want, double rel, const std::string& what) {
  EXPECT_LE(std::fabs(got - want), rel * std::max(std::fabs(want), 1e-30)) << what << ": got " << got << ", want " << want;
}

class FormatFixtures : public kv_test::DataTest {
 protected:
  // Reads the patterns of one run of a fixture file; the box text of the pattern that stopped.
  std::optional<std::string> read_run(const std::vector<RunRow>& rows) {
    restart();
    int32_t npatt = 0;
    for (const RunRow& r : rows) npatt = std::max(npatt, r.n);
    start_run(npatt);
    const std::string& file = rows.front().file;
    const std::size_t dot = file.rfind('.');
    const std::string stem = file.substr(0, dot), ext = file.substr(dot);
    for (const RunRow& r : rows) {
      pattern(r.n, stem, ext, r.ins);
      kv::pat(r.n).Job = r.job;
      kv::data().Tof_Min(r.n) = r.tof_min;
      kv::data().Tof_Max(r.n) = r.tof_max;
    }
    fs::copy_file(fixture(file), file, fs::copy_options::overwrite_existing);
    for (const RunRow& r : rows)
      if (std::optional<std::string> box = read(r.n)) return box;
    return std::nullopt;
  }
  // Reads the run of file (untrimmed TOF range) and asserts that it completed.
  void read_file(const std::string& file) {
    const std::vector<RunRow> rows = runs().at({file, "0"});
    const std::optional<std::string> box = read_run(rows);
    ASSERT_EQ(box, std::nullopt) << file;
  }
};

TEST_F(FormatFixtures, EveryFileReadsAsWritten) {
  std::map<RunKey, std::vector<std::vector<std::string>>> values, points;
  for (std::vector<std::string>& r : murv_test::read_tsv_file(fixture("format_values.tsv"))) values[{r[0], r[2]}].push_back(r);
  for (std::vector<std::string>& r : murv_test::read_tsv_file(fixture("format_points.tsv"))) points[{r[0], r[2]}].push_back(r);
  const std::map<RunKey, std::vector<RunRow>> all = runs();
  ASSERT_EQ(all.size(), 22u);
  for (const auto& [key, rows] : all) {
    SCOPED_TRACE(key.first + " (Tof_Min " + key.second + ")");
    const std::optional<std::string> box = read_run(rows);
    if (rows.back().stop != "-") {
      EXPECT_EQ(box, rows.back().stop);
      continue;
    }
    ASSERT_EQ(box, std::nullopt);
    for (const std::vector<std::string>& v : values[key]) {
      const int32_t n = std::stoi(v[1]);
      const std::string& q = v[3];
      const double want = std::stod(v[4]);
      const std::string what = "pattern " + v[1] + " " + q;
      const std::map<std::string, double> got = {
          {"NPTS", npts(n)},
          {"CONST_STEP", kv::data().CONST_STEP(n)},
          {"Numor", kv::data().Numor(n)},
          {"THMIN", kv::pat(n).Thmin},
          {"STEP", kv::pat(n).Step},
          {"THMAX", kv::pat(n).Thmax},
          {"VAR_RATIO", kv::data().VAR_RATIO(n)},
          {"Tsample", kv::data().Tsample(n)},
      };
      ASSERT_TRUE(got.count(q)) << "unknown quantity " << q;
      // Counts and flags exactly; the step and the mean ratio are sums in single precision.
      expect_close(got.at(q), want, q == "STEP" ? 1e-6 : q == "VAR_RATIO" ? 1e-5 : 1e-7, what);
    }
    ASSERT_FALSE(points[key].empty());
    for (const std::vector<std::string>& p : points[key]) {
      const int32_t n = std::stoi(p[1]), i = std::stoi(p[3]);
      const std::string what = "pattern " + p[1] + " point " + p[3];
      expect_close(txv(i, n), std::stod(p[4]), 1e-6, what + " TXV");
      expect_close(y(i, n), std::stod(p[5]), 1e-5, what + " Y");
      expect_close(var(i, n), std::stod(p[6]), 1e-5, what + " VAR");
      EXPECT_EQ(iww(i, n), std::stoi(p[7])) << what << " IWW";
    }
  }
}

// The library's readers of the same layouts: equal abscissae, intensities and variances, on the
// points both keep. Where the two differ by design, the points compared say so:
// - format 1: the engine counts a negative counter number as one counter, the library's old
//   D1A reader refuses the file (point 20 would get a negative variance);
// - format 4: the library's NLS reader reads one pair of lines fewer than the full tens and
//   repairs the rest (points 1-10 compared);
// - format 6: the engine keeps the data line before the end line, the library's D1A/D2B reader
//   drops it (points 1-30 compared);
// - UXD: the library's Socabim reader is compared on the file's first block;
// - format 14: the library's ISIS reader bins every bank of a file whose first BANK line says
//   RALF, the engine only the banks whose own line says so (bank 2 of fmt14_ralf.dat left out).
// The library reads no <counts> element of XRDML files (fmt13_counts.xrdml left out).
TEST_F(FormatFixtures, LibraryReadersOfTheSameLayouts) {
  using Reader = std::function<void(fio::LineReader&, murv::Diffraction_Pattern&)>;
  const auto gsas = [](std::optional<std::string_view> tof) {
    return Reader([tof](fio::LineReader& in, murv::Diffraction_Pattern& p) { murv::Read_Pattern_GSAS(in, p, tof); });
  };
  const auto isis = [](int32_t bank) {
    return Reader([bank](fio::LineReader& in, murv::Diffraction_Pattern& p) {
      std::vector<murv::Diffraction_Pattern> banks(7);
      int32_t n = 7;
      murv::Read_Pattern_ISIS(in, banks, n);
      if (n >= bank) p = banks[std::size_t(bank - 1)];
    });
  };
  struct Case {
    const char* file;
    int32_t n;
    Reader read;
    int32_t first = 1, last = 0;  // last 0: every point
    std::string refused = {};  // the library's message, when it refuses the file
  };
  const Case cases[] = {
      {"fmt1.dat", 1, murv::Read_Pattern_D1A_Old, 1, 0, " Error in Intensity file, point 20 has a negative variance"},
      {"fmt3.dat", 1, murv::Read_Pattern_D1B_D20},
      {"fmt4.dat", 1, murv::Read_Pattern_NLS, 1, 10},
      {"fmt5.dat", 1, murv::Read_Pattern_G41},
      {"fmt5_monitors.dat", 1, murv::Read_Pattern_G41},
      {"fmt6.dat", 1, murv::Read_Pattern_D1A_D2B, 1, 30},
      {"fmt8.dat", 1, murv::Read_Pattern_DMC},
      {"fmt11.dat", 1, murv::Read_Pattern_Time_Variable},
      {"fmt9.uxd", 1, murv::Read_Pattern_Socabim},
      {"gsas_std.gsa", 1, gsas(std::nullopt)},
      {"gsas_std_tof.gsa", 1, gsas("TOF2")},
      {"gsas_esd.gsa", 1, gsas("TOF")},
      {"gsas_alt.gsa", 1, gsas("TOF1")},
      {"gsas_alt.gsa", 2, gsas("TOF2")},
      {"fmt13.jcp", 1, murv::Read_Pattern_JCP},
      {"fmt14.dat", 1, isis(1)},
      {"fmt14.dat", 2, isis(2)},
      {"fmt14_ralf.dat", 1, isis(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " pattern " + std::to_string(c.n));
    read_file(c.file);
    fio::LineReader in;
    ASSERT_TRUE(in.open(fixture(c.file)));
    murv::Clear_Pattern_Error();
    murv::Diffraction_Pattern p;
    c.read(in, p);
    if (!c.refused.empty()) {
      EXPECT_EQ(murv::pattern_error.text(), c.refused);
      continue;
    }
    ASSERT_FALSE(murv::pattern_error.failed) << murv::pattern_error.text();
    const int32_t last = c.last ? c.last : npts(c.n);
    if (!c.last) {
      EXPECT_EQ(p.npts, npts(c.n));
    }
    ASSERT_GE(p.npts, last);
    for (int32_t i = c.first; i <= last; ++i) {
      EXPECT_NEAR(txv(i, c.n), p.x(i), 1e-6 * std::fabs(double(p.x(i)))) << i;
      EXPECT_FLOAT_EQ(y(i, c.n), p.y(i)) << i;
      EXPECT_FLOAT_EQ(var(i, c.n), p.sigma(i)) << i;
    }
  }
}

// xyconv (libxy-bin) reads the DMC layout of format 8 and the UXD blocks; it takes CPS values
// as they stand, where the engine converts them with the block's step time.
TEST_F(FormatFixtures, AsXyconvReadsThem) {
  const std::map<std::pair<std::string, int32_t>, float> step_time = {{{"fmt9.uxd", 2}, 2.0f}};
  std::map<std::pair<std::string, int32_t>, int32_t> count;
  read_file("fmt8.dat");
  std::string current = "fmt8.dat";
  for (const std::vector<std::string>& r : murv_test::read_tsv_file(fixture("xyconv_format_points.tsv"))) {
    if (r[0] != current) read_file(current = r[0]);
    const int32_t n = std::stoi(r[1]), i = std::stoi(r[2]);
    const auto t = step_time.find({r[0], n});
    const float factor = t == step_time.end() ? 1.0f : t->second;
    SCOPED_TRACE(r[0] + " block " + r[1] + " point " + r[2]);
    EXPECT_NEAR(txv(i, n), std::stof(r[3]), 1e-5);
    EXPECT_FLOAT_EQ(y(i, n), std::stof(r[4]) * factor);
    ++count[{r[0], n}];
  }
  const std::pair<std::string, int32_t> dmc{"fmt8.dat", 1};
  EXPECT_EQ(count[dmc], 24);
  // DMC, and the UXD blocks xyconv reads (none separated by ";").
  EXPECT_EQ(count.size(), 4u);
}

// Every recognised spelling of the Ins 13 extensions reads its file; any other stops.
TEST_F(FormatFixtures, Ins13ExtensionSpellings) {
  const std::map<std::string, std::pair<std::string, int32_t>> files = {
      {".csv", {"formats/oracle.csv", 6}},
      {".udf", {"formats/oracle.udf", 17}},
      {".jcp", {"formats/files/fmt13.jcp", 12}},
      {".xrdml", {"formats/files/fmt13_counts.xrdml", 15}},
  };
  for (const kv::ExtensionFormat& f : kv::ins13_formats()) {
    const std::string ext(f.ext);
    std::string lower = ext;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    SCOPED_TRACE(ext);
    const auto& [from, count] = files.at(lower);
    restart();
    start_run(1);
    pattern(1, "spelled", ext, 13);
    fs::copy_file(murv_test::data_path(from), "spelled" + ext, fs::copy_options::overwrite_existing);
    ASSERT_EQ(read(1), std::nullopt);
    EXPECT_EQ(npts(), count);
  }
  for (const std::string ext : {".xrdmL", ".cSV", ".dat"}) {
    restart();
    start_run(1);
    pattern(1, "spelled", ext, 13);
    fs::copy_file(fixture("fmt13_counts.xrdml"), "spelled" + ext, fs::copy_options::overwrite_existing);
    EXPECT_EQ(read(1), " => Unknown extension for Ins=13 data file: " + ext);
  }
}

}  // namespace
