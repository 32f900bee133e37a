// The propagation-vector search program run in the test process: synthetic satellites of
// chosen cells and vectors (peaks and the vectors that reproduce them from cctbx, written by
// tools/gen_hoskarin_fixtures.py) are recovered; the job reader's conversions, defaults and
// edge cases; every input error ends with its message, no result file and status 1; the
// special vectors; the result file byte for byte at each output level.
#include "console_tools/hoskarin.h"
#include "runtime/clock.h"
#include "murvlib/tests/scratch_support.h"
#include "murvlib/tests/test_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace hoskarin;

using murv_test::data_path;

using murv_test::slurp;

// A scratch folder for one test's job and result files.
class Scratch : public murv_test::ScratchDir {
 public:
  Scratch() : ScratchDir("hoskarin") {}
  fs::path path(const std::string& name) const { return dir() / name; }
};

using murv_test::Outcome;

// The program with one argument and the console input given; the processor time stands still.
Outcome run_program(const std::string& arg, const std::string& input = "\n") {
  fio::FixedClock clock(fio::DateTime{2026, 12, 27, 2, 0, 0, 0, 0}, 1.5);
  const std::vector<std::string> args{arg};
  return murv_test::run_in_process(
      K_Vector_Search_Main, arg.empty() ? std::span<const std::string>() : std::span<const std::string>(args), input);
}

// The reader on a job text; the job, its status and the console.
struct ReadResult {
  int32_t status = -1;
  K_Vector_Job job;
  std::string console;
  std::string listing;
};

ReadResult read_job(const std::string& text) {
  Scratch dir;
  const std::string job_file = dir.file("job.cfl", text);
  std::ostringstream con, kup;
  std::istringstream in;
  hoskarin::Run run{con, in, kup, job_file, dir.path("job.kup").string()};
  ReadResult r;
  r.status = Read_K_Vector_Search_Input(run, r.job);
  if (r.status == 0) write_job_listing(run, r.job);
  r.console = con.str();
  r.listing = kup.str();
  return r;
}

// ---- synthetic satellites ----------------------------------------------------------------

struct SyntheticCase {
  std::vector<Vec3f> vectors;  // vectors that reproduce the peaks
  std::vector<std::pair<float, float>> peaks;  // d*, tolerance
};

std::map<std::string, SyntheticCase> synthetic_cases() {
  std::map<std::string, SyntheticCase> cases;
  std::ifstream f(data_path("hoskarin_expected.txt"));
  std::string line, current;
  while (std::getline(f, line)) {
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "case") {
      s >> current;
    } else if (tag == "k") {
      Vec3f k{};
      s >> k[0] >> k[1] >> k[2];
      cases[current].vectors.push_back(k);
    } else if (tag == "peak") {
      float d = 0, t = 0;
      s >> d >> t;
      cases[current].peaks.emplace_back(d, t);
    }
  }
  return cases;
}

bool listed(const std::vector<Vec3f>& vectors, const Vec3f& k) {
  for (const Vec3f& v : vectors)
    if (std::fabs(v[0] - k[0]) < 1e-4f && std::fabs(v[1] - k[1]) < 1e-4f && std::fabs(v[2] - k[2]) < 1e-4f)
      return true;
  return false;
}

// The line after the first line holding marker.
std::string line_after(const std::vector<std::string>& lines, std::string_view marker, std::size_t skip = 1) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(marker) != std::string::npos && i + skip < lines.size()) return lines[i + skip];
  return {};
}

TEST(HoskarinSearch, RecoversSyntheticSatellites) {
  const auto cases = synthetic_cases();
  ASSERT_EQ(cases.size(), 6u);
  for (const auto& [name, c] : cases) {
    SCOPED_TRACE(name);
    Scratch dir;
    const std::string job = dir.file("job.cfl", slurp(data_path("hoskarin_" + name + ".cfl")));
    const Outcome o = run_program(dir.path("job").string());
    ASSERT_EQ(o.status, 0) << o.console;
    const auto kup = murv_test::lines(slurp(dir.path("job.kup")));

    std::istringstream first(line_after(kup, "Kx          Ky          Kz         R-factor"));
    Vec3f k{};
    float r = -1;
    first >> k[0] >> k[1] >> k[2] >> r;
    EXPECT_GE(r, 0.0f);
    EXPECT_LT(r, 0.01f);
    EXPECT_TRUE(listed(c.vectors, k)) << k[0] << " " << k[1] << " " << k[2];

    // One satellite row per peak, each calculated d* within the peak's tolerance.
    std::size_t row = 0;
    for (std::size_t i = 0; i < kup.size(); ++i)
      if (kup[i].find("-----") != std::string::npos) row = i + 1;
    ASSERT_GT(row, 0u);
    for (std::size_t p = 0; p < c.peaks.size(); ++p) {
      std::istringstream s(kup[row + p]);
      int h = 0, kk = 0, l = 0, n = 0;
      float dcal = 0, dobs = 0;
      s >> h >> kk >> l >> n >> dcal >> dobs;
      EXPECT_NEAR(dobs, c.peaks[p].first, 1e-4f) << kup[row + p];
      EXPECT_LE(std::fabs(dcal - c.peaks[p].first), c.peaks[p].second + 1e-4f) << kup[row + p];
    }
    if (name == "ortho_special") {
      const std::string probable = line_after(kup, "probable solution", 0);
      ASSERT_FALSE(probable.empty());
      std::istringstream s(probable.substr(probable.find("=(") + 2));
      Vec3f ks{};
      s >> ks[0] >> ks[1] >> ks[2];
      EXPECT_TRUE(listed(c.vectors, ks));
    }
    if (name == "harmonic2") {
      EXPECT_NE(slurp(dir.path("job.kup")).find("and its harmonic of order  2"), std::string::npos);
    }
  }
}

// The shipped example: each peak's satellite row shows the closest indexing, within 0.005
// degrees of the observed angle (its peaks are exact satellites, written with 6 decimals).
TEST(HoskarinSearch, ShippedExampleListsTheClosestSatellites) {
  Scratch dir;
  dir.file("job.cfl", slurp(std::string(KV_SOURCE_DIR) + "/examples/hoskarin/job.cfl"));
  const Outcome o = run_program(dir.path("job").string());
  ASSERT_EQ(o.status, 0) << o.console;
  const auto kup = murv_test::lines(slurp(dir.path("job.kup")));
  std::size_t row = 0;
  for (std::size_t i = 0; i < kup.size(); ++i)
    if (kup[i].find("-----") != std::string::npos) row = i + 1;
  ASSERT_GT(row, 0u);
  int rows = 0;
  for (std::size_t i = row; i < kup.size() && !kup[i].empty(); ++i, ++rows) {
    std::istringstream s(kup[i]);
    int h = 0, k = 0, l = 0, n = 0;
    float dcal = 0, dobs = 0, tcal = 0, tobs = 0, diff = 9;
    s >> h >> k >> l >> n >> dcal >> dobs >> tcal >> tobs >> diff;
    EXPECT_LT(std::fabs(diff), 0.005f) << kup[i];
  }
  EXPECT_EQ(rows, 12);
}

// Result files written by tools/write_hoskarin_goldens.py from the layouts: LONG (5 grid
// points, NSOL 100 shown as asterisks), SHORT and NO output (251 matched grid points).
TEST(HoskarinResultFile, ByteExactAtEachOutputLevel) {
  struct Case {
    std::string level;
    std::size_t progress_lines;
  };
  for (const Case& c : std::vector<Case>{{"long", 5}, {"short", 2}, {"none", 0}}) {
    SCOPED_TRACE(c.level);
    Scratch dir;
    dir.file("job.cfl", slurp(data_path("hoskarin_golden_" + c.level + ".cfl")));
    const Outcome o = run_program(dir.path("job").string());
    ASSERT_EQ(o.status, 0) << o.console;
    EXPECT_EQ(slurp(dir.path("job.kup")), slurp(data_path("hoskarin_golden_" + c.level + ".kup")));
    std::size_t progress = 0;
    for (const std::string& l : murv_test::lines(o.console)) progress += l.find("%  S:") != std::string::npos ? 1 : 0;
    EXPECT_EQ(progress, c.progress_lines);
    // The processor-time block closes the console report as it closes the file.
    EXPECT_NE(o.console.find("             CPU-hours  :           0.00\n\n => Press <enter> to finish \n"),
              std::string::npos);
  }
}

// ---- job reader ----------------------------------------------------------------------------

const std::string cell_line = "CELL 5 6 7 90 90 90\n";
const std::string cw = "CWTOL 1.0\n";  // the wavelength every constant-wavelength job needs

TEST(HoskarinReader, ConversionsOfEachScale) {
  struct Case {
    std::string job;
    std::vector<float> dstar, tol, position;
  };
  const float pi180 = 0.017453292f, pi360 = 0.008726646f;
  auto cw_tol = [&](float lam, float tol, float ds) { return tol * pi360 * std::sqrt(4.0f - lam * ds * lam * ds) / lam; };
  const std::vector<Case> cases = {
      // 2theta: d* = 2 sin(theta)/lambda, tolerance cos(theta) tol pi/180 / lambda
      {"CWTOL 1.5 0.1\n2THETA_LIST 1\n30.0\n", {2.0f * std::sin(30.0f * pi360) / 1.5f},
       {std::cos(30.0f * pi360) * 0.1f * pi180 / 1.5f}, {30.0f}},
      {"CWTOL 1.5 0.1\nD*_LIST 1\n0.4\n", {0.4f}, {cw_tol(1.5f, 0.1f, 0.4f)},
       {2.0f * std::asin(1.5f * 0.4f / 2.0f) / pi180}},
      {"CWTOL 1.5 0.1\nQ_LIST 1\n2.5132742\n", {2.5132742f / 6.2831855f}, {cw_tol(1.5f, 0.1f, 2.5132742f / 6.2831855f)},
       {2.0f * std::asin(1.5f * (2.5132742f / 6.2831855f) / 2.0f) / pi180}},
      {"CWTOL 1.5 0.1\nD_LIST 1\n2.5\n", {1.0f / 2.5f}, {0.1f * pi360 * std::sqrt(4.0f - (1.5f / 2.5f) * (1.5f / 2.5f)) / 1.5f},
       {2.0f * std::asin(1.5f / 2.5f / 2.0f) / pi180}},
      {"TOFTOL 6000 5\nD*_LIST 1\n0.4\n", {0.4f}, {5.0f * 0.4f * 0.4f / 6000.0f}, {6000.0f / 0.4f}},
      {"TOFTOL 6000 5\nD_LIST 1\n2.5\n", {0.4f}, {5.0f / (6000.0f * 2.5f * 2.5f)}, {6000.0f * 2.5f}},
      {"TOFTOL 6000 5\nTOF_LIST 1\n15000\n", {6000.0f / 15000.0f}, {5.0f * 6000.0f / (15000.0f * 15000.0f)}, {15000.0f}},
      // Monotonic lists end in increasing d*; others keep their order.
      {cw + "D_LIST 3\n5.0\n4.0\n3.0\n", {0.2f, 0.25f, 1.0f / 3.0f}, {}, {}},
      {cw + "D_LIST 3\n3.0\n4.0\n5.0\n", {0.2f, 0.25f, 1.0f / 3.0f}, {}, {}},
      {cw + "2THETA_LIST 3\n30\n20\n40\n", {2.0f * std::sin(30.0f * pi360), 2.0f * std::sin(20.0f * pi360),
                                            2.0f * std::sin(40.0f * pi360)}, {}, {30, 20, 40}},
      {cw + "D*_LIST 2\n0.5\n0.3\n", {0.3f, 0.5f}, {}, {}},
      // Only the first number of a peak line counts.
      {cw + "2THETA_LIST 1\n12.345 1500. 80.\n", {2.0f * std::sin(12.345f * pi360)}, {}, {12.345f}},
      // The list is converted with the instrument lines in force at the end of the file.
      {"2THETA_LIST 1\n30.0\nCWTOL 2.0 0.2\n", {2.0f * std::sin(30.0f * pi360) / 2.0f},
       {std::cos(30.0f * pi360) * 0.2f * pi180 / 2.0f}, {30.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    const ReadResult r = read_job(cell_line + c.job);
    ASSERT_EQ(r.status, 0) << r.console;
    ASSERT_EQ(r.job.peaks.size(), c.dstar.size());
    for (std::size_t i = 0; i < c.dstar.size(); ++i) {
      EXPECT_FLOAT_EQ(r.job.peaks[i].dstar, c.dstar[i]);
      if (!c.tol.empty()) {
        EXPECT_FLOAT_EQ(r.job.peaks[i].dstar_tol, c.tol[i]);
      }
      if (!c.position.empty()) {
        EXPECT_NEAR(r.job.peaks[i].position, c.position[i], 2e-3f);
      }
    }
  }
}

TEST(HoskarinReader, ExpectedRFactorOfAnAngleList) {
  // For 2theta lists each term is cot(theta) tol pi/360: 0.4949 + 0.3257 + 0.2398.
  const ReadResult r = read_job(cell_line + "CWTOL 1.2 0.1\n2THETA_LIST 3\n20\n30\n40\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_NEAR(r.job.expected_r, 1.0604f, 1e-4f);
  EXPECT_NEAR(r.job.accept_r, 2.1207f, 1e-4f);
  EXPECT_NE(r.listing.find(" => The expected maximum R-factor for a solution is:     1.0604\n"), std::string::npos);
  EXPECT_NE(r.console.find(" => The expected maximum R-factor for a solution is:     1.0604\n"), std::string::npos);
}

TEST(HoskarinReader, KeywordsDefaultsAndCase) {
  const std::string peaks = cw + "D*_LIST 1\n0.3\n";
  {
    const ReadResult r = read_job("cell 5 6 7 90 95 90\n" + peaks);
    ASSERT_EQ(r.status, 0);
    EXPECT_FLOAT_EQ(r.job.cell[4], 95.0f);
    EXPECT_EQ(r.job.lattice, lattice_p);
    EXPECT_EQ(r.job.nsol, 10);
    EXPECT_EQ(r.job.output, OutputLevel::brief);
    EXPECT_FLOAT_EQ(r.job.lambda, 1.0f);
    EXPECT_FLOAT_EQ(r.job.tolerance, 0.3f);
    EXPECT_EQ(r.job.ndiv, (std::array<int32_t, 3>{200, 200, 200}));
  }
  EXPECT_EQ(std::string(read_job(cell_line + "TITLE   my job\n" + peaks).job.title.trimmed()), "  MY JOB");
  EXPECT_EQ(read_job(cell_line + "spgr i m m m\n" + peaks).job.lattice, lattice_i);
  EXPECT_EQ(read_job(cell_line + "SPGR I\nSPGR X 1\n" + peaks).job.lattice, lattice_i);
  {
    const ReadResult r = read_job(cell_line + "CWTOL 1.5406\nD*_LIST 1\n0.3\n");
    EXPECT_FLOAT_EQ(r.job.lambda, 1.5406f);
    EXPECT_FLOAT_EQ(r.job.tolerance, 0.3f);
  }
  {
    const ReadResult r = read_job(cell_line + "TOFTOL 6500\nD*_LIST 1\n0.3\n");
    EXPECT_FLOAT_EQ(r.job.dtt1, 6500.0f);
    EXPECT_FLOAT_EQ(r.job.tolerance, 20.0f);
    EXPECT_TRUE(r.job.time_of_flight);
    EXPECT_EQ(r.listing.find("Wavelength"), std::string::npos);
    EXPECT_NE(r.listing.find(" => TOF tolerance (micro-seconds):     20.0000\n"), std::string::npos);
    EXPECT_NE(r.listing.find("     TOF = dtt1 * d,  dtt1=    6500.000\n"), std::string::npos);
  }
  // Sizes a search can hold and count are read, however long they take: a grid of 8e9 trial
  // vectors, an axis of INT32_MAX steps, one cell edge of 800 or 20000 angstrom (its index box
  // grows along that axis only).
  for (const std::string& size :
       {std::string("K_DIV 2000 2000 2000\n"), std::string("K_RANGE 0 1 0 0 0 0\nK_DIV 2147483647 0 0\n"),
        std::string("CELL 800 6 7 90 90 90\n"), std::string("CELL 5 20000 7 90 90 90\n")}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(read_job(cell_line + size + "CWTOL 1.5406\n2THETA_LIST 1\n10.9\n").status, 0);
  }
  EXPECT_EQ(read_job(cell_line + "NSOL many\n" + peaks).job.nsol, 10);
  EXPECT_EQ(read_job(cell_line + "NSOL 6000\n" + peaks).job.nsol, 6000);
  EXPECT_EQ(read_job(cell_line + "NO-OUTPUT\n" + peaks).job.output, OutputLevel::none);
  EXPECT_EQ(read_job(cell_line + "LONG-OUTPUT ! all of it\n" + peaks).job.output, OutputLevel::full);
  {
    const ReadResult r = read_job(cell_line + "K_RANGE 0 0.5 0.1,0.2 0 0 ! comment\nK_DIV 10 20 0\n" + peaks);
    ASSERT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.job.kmax, (std::array<float, 3>{0.5f, 0.2f, 0.0f}));
    EXPECT_EQ(r.job.ndiv, (std::array<int32_t, 3>{10, 20, 0}));
  }
  // A later list replaces an earlier one; more than 80 peaks are kept.
  std::string many = "2THETA_LIST 100\n";
  for (int i = 1; i <= 100; ++i) many += std::to_string(10 + i * 0.5) + "\n";
  const ReadResult r = read_job(cell_line + peaks + many);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.job.peaks.size(), 100u);
}

// ---- input errors ----------------------------------------------------------------------------

TEST(HoskarinErrors, EveryInputErrorStopsWithoutResultFile) {
  struct Case {
    std::string job;  // empty: no job file at all
    std::vector<std::string> console;
  };
  const std::string peaks = cw + "D*_LIST 1\n0.3\n";
  const std::vector<Case> cases = {
      {"", {" => Warning! ... File not found! (@)"}},  // @: the job file's path
      {"! only comments\n\n", {" => No unit cell parameters have been provided!"}},
      {cell_line, {" => No list of satellite peak positions has been provided!"}},
      {"CELL 5 6 7 90 90\n" + peaks, {" => Error reading the cell parameters"}},
      {cell_line + "HARMONIC two\n" + peaks, {" => Error reading the HARMONIC value"}},
      {cell_line + "K_RANGE 0 1 0 1\n" + peaks, {" => Error reading the k-vectors range values"}},
      {cell_line + "K_DIV 10 10\n" + peaks, {" => Error reading number of divisions of k-vector ranges"}},
      {cell_line + "D_LIST many\n3.0\n", {" => Error reading the number of observation in D_LIST"}},
      {cell_line + "D_LIST 0\n", {" => The number of observations in D_LIST must be above 0",
                                  " => Please check your input file at line:      2 !"}},
      {cell_line + "Q_LIST 3\n1.0\n2.0\n", {" => Q_LIST announces 3 peaks but only 2 lines follow",
                                            " => Please check your input file at line:      2 !"}},
      {cell_line + "TOF_LIST 1\n9000\n", {" => A time-of-flight list needs a TOFTOL line with dtt1 above 0",
                                          " => Please check your input file at line:      2 !"}},
      {cell_line + "K_RANGE 0 1 0 0 0 0\nK_DIV 0 0 0\n" + peaks,
       {" => The number of divisions must be at least 1 on an axis of non-zero width",
        " => Please check your input file at line:      3 !"}},
      {cell_line + "2THETA_LIST 2\n20.0\nabc\n", {" => Error reading the peak position in 2THETA_LIST",
                                                 " => Please check your input file at line:      4 !"}},
      {cell_line + "CWTOL wave 0.1\n" + peaks, {" => Error reading the CWTOL values",
                                                " => Please check your input file at line:      2 !"}},
      {cell_line + "TOFTOL ?\n" + peaks, {" => Error reading the TOFTOL values"}},
      {"CELL 5 6 -7 90 90 90\n" + peaks, {" => The cell parameters describe no cell:    5.0000    6.0000   -7.0000   90.0000   90.0000   90.0000"}},
      {cell_line + "CWTOL 1.5\nD*_LIST 1\n2.0\n",
       {" => The peak 2.00000 gives no d* above 0 within reach of the instrument",
        " => Please check your input file at line:      3 !"}},
      {cell_line + cw + "D_LIST 1\n0.0\n", {" => The peak 0.00000 gives no d* above 0 within reach of the instrument"}},
      // A constant-wavelength job without its wavelength would take 1 angstrom silently.
      {cell_line + "D*_LIST 1\n0.3\n",
       {" => No CWTOL line: a constant-wavelength job needs its wavelength (CWTOL lambda [tolerance])",
        " => Please check your input file at line:      2 !"}},
      {cell_line + "TOFTOL 6000 5\n2THETA_LIST 1\n30\n",
       {" => No CWTOL line: a constant-wavelength job needs its wavelength (CWTOL lambda [tolerance])"}},
      {cell_line + "CWTOL 0 0.1\n" + peaks, {" => The CWTOL line needs a wavelength above 0",
                                             " => Please check your input file at line:      2 !"}},
      {cell_line + "TOFTOL -5\nTOF_LIST 1\n9000\n", {" => The TOFTOL line needs a flight constant dtt1 above 0"}},
      // Sizes beyond what a search can hold or run are refused with the size asked.
      {cell_line + "NSOL 100000000\n" + peaks,
       {" => NSOL 100000000 asks for more best solutions than a search keeps (at most 6000)",
        " => Please check your input file at line:      2 !"}},
      {cell_line + "K_DIV 2147483647 2147483647 2147483647\n" + peaks,
       {" => The k grid of 0.9904E+28 trial vectors is more than a search can count (below 0.9223E+19)",
        " => Please check your input file at line:      2 !"}},
      // 2^63 + 13 trial vectors, whose product in double precision rounds below 2^63.
      {cell_line + "K_DIV 11357978 1003783710 808\n" + peaks,
       {" => The k grid of 0.9223E+19 trial vectors is more than a search can count (below 0.9223E+19)",
        " => Please check your input file at line:      2 !"}},
      // An index box of 5003^3 triples; its parents could not be numbered.
      {cell_line + "TOFTOL 6000 5\nD*_LIST 1\n500\n",
       {" => The largest peak d* reaches more parent reflections than a search can hold"}},
      {"CELL 20000 20000 20000 90 90 90\n" + cw + "D*_LIST 1\n0.3\n",
       {" => The largest peak d* reaches more parent reflections than a search can hold"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    Scratch dir;
    if (!c.job.empty()) dir.file("job.cfl", c.job);
    const Outcome o = run_program(dir.path("job").string());
    EXPECT_EQ(o.status, 1);
    EXPECT_FALSE(fs::exists(dir.path("job.kup")));
    const std::string job = dir.path("job.cfl").string();
    for (std::string line : c.console) {
      if (const std::size_t at = line.find('@'); at != std::string::npos) line.replace(at, 1, job);
      EXPECT_NE(o.console.find(line + "\n"), std::string::npos) << o.console;
    }
    // Every refusal names the job file.
    if (!c.job.empty()) {
      EXPECT_NE(o.console.find(" => in the file: " + job + "\n"), std::string::npos) << o.console;
    }
    EXPECT_NE(o.console.find(" => Some error has been found \n\n => Press <enter> to finish \n"), std::string::npos);
  }
}

TEST(HoskarinErrors, EmptyFileAndFailedRunKeepEarlierResult) {
  Scratch dir;
  const std::string job = dir.file("job.cfl", "");
  dir.file("job.kup", "earlier result\n");
  const Outcome o = run_program(job);
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.console.find(" => The file " + job + " contains nothing\n"), std::string::npos);
  EXPECT_EQ(slurp(dir.path("job.kup")), "earlier result\n");

  // A result file that cannot be made is named; nothing is read.
  const Outcome lost = run_program(dir.path("no_such_folder/job").string());
  EXPECT_EQ(lost.status, 1);
  EXPECT_NE(lost.console.find(" => The result file " + dir.path("no_such_folder/job.kup").string() + " cannot be created"),
            std::string::npos);
  EXPECT_EQ(lost.console.find("File not found"), std::string::npos);
}

// ---- file names ------------------------------------------------------------------------------

TEST(HoskarinNames, ArgumentAndPrompts) {
  struct Case {
    std::string arg, job, result;
  };
  for (const Case& c : std::vector<Case>{{"job", "job.cfl", "job.kup"},
                                         {"job.sat", "job.sat", "job.kup"},
                                         {"../data/job", "../data/job.cfl", "../data/job.kup"},
                                         {"../data/job.v2.sat  ", "../data/job.v2.sat", "../data/job.kup"}}) {
    const FileNames n = names_from_argument(c.arg);
    EXPECT_EQ(n.job, c.job);
    EXPECT_EQ(n.result, c.result);
  }
  // No argument: two prompts; blank answers and end of input give the default names.
  const Outcome o = run_program("", "");
  EXPECT_NE(o.console.find(" => Name of the  input file:  => Name of the output file: "), std::string::npos);
  EXPECT_EQ(o.status, 1);  // hoskarin.cfl does not exist in the test's folder
  std::istringstream in("  \nout.kup\n");
  std::ostringstream con;
  hoskarin::Run run{con, in, con, {}, {}};
  const FileNames n = names_from_console(run);
  EXPECT_EQ(n.job, "hoskarin.cfl");
  EXPECT_EQ(n.result, "out.kup");
}

// ---- search ----------------------------------------------------------------------------------

TEST(HoskarinSearch, SpecialVectors) {
  int tried = 0;
  for (const Vec3f& k : special_vectors) tried += tried_for_primitive(k) ? 1 : 0;
  EXPECT_EQ(tried, 76);
  EXPECT_EQ(special_vectors[0], (Vec3f{0, 0, 0}));
  EXPECT_EQ(special_vectors[27], (Vec3f{1.5f, 0, 0}));
  EXPECT_EQ(special_vectors[33], (Vec3f{0.33333f, 0, 0}));
  EXPECT_EQ(special_vectors[40], (Vec3f{0.33333f, 0.66667f, 0}));
  EXPECT_EQ(special_vectors[47], (Vec3f{0.33333f, 0.66667f, 0.66667f}));
  EXPECT_EQ(special_vectors[48], (Vec3f{0.125f, 0, 0}));
  EXPECT_EQ(special_vectors[89], (Vec3f{0.5f, 0.33333f, 0.33333f}));
}

TEST(HoskarinSearch, ParentsAndIndexLimits) {
  // a = 5 and a largest d* of 0.5 reach 2.5 along each axis: rounded up, plus one, 4; a
  // largest d* of 0.1 reaches 0.5, so 2.
  const ReciprocalMetric cubic({5, 5, 5, 90, 90, 90});
  const std::vector<Satellite_Peak> peaks{{0, 0.5f, 0, 0}, {0, 0.2f, 0, 0}};
  const IndexLimits lim = index_limits(cubic, peaks);
  EXPECT_EQ(lim.h, 4);
  EXPECT_EQ(lim.l, 4);
  EXPECT_EQ(index_limits(cubic, std::vector<Satellite_Peak>{{0, 0.1f, 0, 0}}).k, 2);
  // With hmax = kmax = lmax = 1: 27 parents for P, 13 for I, (0,0,0) among them.
  EXPECT_EQ(parent_list({1, 1, 1}, lattice_p).size(), 27u);
  const auto i = parent_list({1, 1, 1}, lattice_i);
  EXPECT_EQ(i.size(), 13u);
  EXPECT_NE(std::find(i.begin(), i.end(), Vec3i{0, 0, 0}), i.end());
  EXPECT_EQ(parent_list({1, 1, 1}, lattice_r).size(), 9u);
  // With a metric only the parents up to the reach are kept, in generation order.
  const auto near = parent_list({1, 1, 1}, lattice_p, &cubic, 0.21f);
  EXPECT_EQ(near, (std::vector<Vec3i>{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}}));
  EXPECT_FLOAT_EQ(cubic.dstar(1, 0, 0), 0.2f);
}

}  // namespace
