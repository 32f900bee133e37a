// The calculated-profile reader on files the refinement program's writers wrote (see
// data/prf/README.md): every layout read back field by field, the codes and labels of the
// tabbed layout against the codes the block layout carries, phase recovery from the Bragg
// column, time-of-flight headers, the integrated-intensity layout, and every failure text from
// a file broken in one line.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "murvlib/murv_math_general.h"
#include "plot/io/pelv_prf_reader.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_prf_reader_state.h"
#include "plot/state/pelv_profile_slots_state.h"

namespace {

using pelv::prf_reader;

std::string fixture(const std::string& name) { return std::string(KV_TEST_DATA) + "/prf/" + name; }

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

class PrfReader : public ::testing::Test {
 protected:
  void SetUp() override {
    fio::reset_states(fio::State_Scope::Program);
    pelv::startup.Path_Sep = "/";
    dir_ = std::filesystem::temp_directory_path() / ("pelv_prf_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    fio::reset_states(fio::State_Scope::Program);
  }
  // A copy of a fixture with its lines from `at` (1-based) replaced by `with` (`drop` lines
  // removed there first), or the given lines when the name is empty.
  std::string edited(const std::string& name, int at, std::vector<std::string> with, int drop = 1) {
    std::vector<std::string> l = name.empty() ? std::vector<std::string>{} : lines_of(fixture(name));
    if (at > 0) {
      l.erase(l.begin() + (at - 1), l.begin() + std::min<std::size_t>(l.size(), std::size_t(at - 1 + drop)));
      l.insert(l.begin() + (at - 1), with.begin(), with.end());
    }
    const std::string path = (dir_ / ("edited" + std::to_string(++count_) + ".prf")).string();
    std::ofstream out(path);
    for (const std::string& s : l) out << s << '\n';
    return path;
  }
  bool read(const std::string& path) {
    error_ = false;
    message_ = "untouched";
    pelv::PrfRead r = pelv::Read_PRF_File(path);
    pat_ = std::move(r.profile.pattern);
    info_ = std::move(r.profile.info);
    error_ = r.error;
    message_ = r.message;
    return !error_;
  }
  std::filesystem::path dir_;
  int count_ = 0;
  murv::Diffraction_Pattern pat_;
  pelv::Profile_Info info_;
  bool error_ = false;
  std::string message_;
};

// The refinement program's 2theta shift: the cos term with cos(theta), the sin term with
// sin(2theta).
float shift(float x, float zero, float c, float s) {
  return zero + c * murv::cosd_sp(0.5f * x) + s * murv::sind_sp(x);
}

// The two-phase constant-wavelength pattern as its three layouts give it.
const float Zero = 0.0125f, SyCos = -0.031f, SySin = 0.0207f;
const float Yobs[12] = {120, 194.5, 269, 157.25, 231.75, 1600, 194.5, 269, 157.25, 231.75, 120, 194.5};
const int32_t Codes[6] = {159481984, 176259456, 293634178, 159351169, 293699203, 159547520};
const char* const Labels[6] = {" (  1  0  0) ph: 1", " (  1  1  0) ph: 1", " (  0  0  2) ph: 2",
                               " ( -1  1  1) ph: 1", " (  1 -2  3) ph: 2, nvk[ 0.5000 0.0000 0.2500]",
                               " (  2  0  0) ph: 1"};

// The block layout carries the writer's codes; the column layouts build the same codes, the
// wavelength in bits 24 to 26 from their K column (reflection 2 is one of the second
// wavelength).
void expect_common_cw2(const murv::Diffraction_Pattern& p, const pelv::Profile_Info& info) {
  EXPECT_EQ(p.title.trim(), lines_of(fixture("cw2_b.prf"))[0]);
  EXPECT_EQ(p.scattering_variable.trim(), "2theta");
  EXPECT_FLOAT_EQ(p.lambda1, 1.5406f);
  EXPECT_FLOAT_EQ(p.lambda2, 1.5444f);
  ASSERT_EQ(p.npts, 12);
  for (int i = 1; i <= 12; ++i) {
    EXPECT_FLOAT_EQ(p.y(i), Yobs[i - 1]) << i;
    const float x = 10.0f + 0.5f * float(i - 1);
    EXPECT_NEAR(p.x(i), x - shift(x, Zero, SyCos, SySin), 2e-5) << i;
  }
  EXPECT_FLOAT_EQ(p.ycalc(6), 1489.38f);
  EXPECT_FLOAT_EQ(p.ymax, 1600.0f);
  EXPECT_EQ(info.kind.trim(), "PRF");
  EXPECT_EQ(info.file_dir.trim(), std::filesystem::path(fixture("cw2_b.prf")).parent_path().string());
  ASSERT_EQ(info.nphases, 2);
  EXPECT_EQ(info.nvk(1), 0);
  EXPECT_EQ(info.nvk(2), 1);
  EXPECT_FLOAT_EQ(info.pvk(1, 1, 2), 0.5f);
  EXPECT_FLOAT_EQ(info.pvk(3, 1, 2), 0.25f);
  ASSERT_EQ(info.nrefl, 6);
  const int32_t phases[6] = {1, 1, 2, 1, 2, 1};
  for (int j = 1; j <= 6; ++j) {
    EXPECT_EQ(info.ref_code(j), Codes[j - 1]) << j;
    EXPECT_EQ(info.ref_phase(j), phases[j - 1]) << j;
    EXPECT_EQ(info.ref_label(j).trim(), Labels[j - 1]) << j;
    EXPECT_EQ(info.ref_vk(j), j == 5 ? 1 : 0) << j;
  }
  ASSERT_EQ(info.nexcl, 2);
  EXPECT_NEAR(info.excl_min(1), 10.0f - shift(10.0f, Zero, SyCos, SySin), 1e-5);
  EXPECT_NEAR(info.excl_max(2), 15.0f - shift(15.0f, Zero, SyCos, SySin), 1e-5);
}

TEST_F(PrfReader, BlockLayoutFieldByField) {
  ASSERT_TRUE(read(fixture("cw2_b.prf"))) << message_;
  expect_common_cw2(pat_, info_);
  EXPECT_EQ(info_.file_name.trim(), "cw2_b.prf");
  // The header's range, not corrected; the background allocated and zero; positions as read.
  EXPECT_FLOAT_EQ(pat_.xmin, 10.0f);
  EXPECT_FLOAT_EQ(pat_.xmax, 15.5f);
  EXPECT_FLOAT_EQ(pat_.background(3), 0.0f);
  EXPECT_FLOAT_EQ(info_.ref_pos(1), 11.2f);
  EXPECT_FLOAT_EQ(pat_.ymin, 120.0f);
  EXPECT_TRUE(pat_.x_allocated && pat_.y_allocated && pat_.ycalc_allocated && pat_.background_allocated);
  EXPECT_FALSE(pat_.sigma_allocated);
}

TEST_F(PrfReader, ColumnLayoutsGiveTheBlockLayoutsCodesAndLabels) {
  for (const char* name : {"cw2_c.prf", "cw2_m.prf"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(read(fixture(name))) << message_;
    expect_common_cw2(pat_, info_);
    EXPECT_FLOAT_EQ(pat_.background(1), 75.0f);
    EXPECT_FLOAT_EQ(pat_.xmin, pat_.x(1));
    EXPECT_FLOAT_EQ(pat_.xmax, pat_.x(12));
    EXPECT_FLOAT_EQ(pat_.ymin, 5.0f);  // the smallest ycalc
    EXPECT_NEAR(info_.ref_pos(1), 11.1969f - shift(11.1969f, Zero, SyCos, SySin), 2e-5);
    EXPECT_TRUE(pat_.x_allocated && pat_.y_allocated && pat_.ycalc_allocated && pat_.background_allocated);
    EXPECT_EQ(prf_reader.last_phase, 1);
  }
  // A reflection line without its K column is one of the first wavelength.
  const std::pair<const char*, int> second_wave[] = {{"cw2_c.prf", 21}, {"cw2_m.prf", 9}};
  for (const auto& [name, at] : second_wave) {
    SCOPED_TRACE(name);
    std::string line = lines_of(fixture(name))[std::size_t(at - 1)];
    line.resize(line.size() - 3);
    ASSERT_TRUE(read(edited(name, at, {line}))) << message_;
    EXPECT_EQ(info_.ref_code(2), Codes[1] - 16777216);
  }
}

TEST_F(PrfReader, NinePhases) {
  ASSERT_TRUE(read(fixture("nine_b.prf"))) << message_;
  ASSERT_EQ(info_.nrefl, 9);
  EXPECT_EQ(info_.ref_phase(9), 9);
  // Phase 1 has one vector, phase 9 two: reflection 9 takes the first of phase 9.
  EXPECT_EQ(info_.ref_label(9).trim(), " (  4  1 -2) ph: 9, nvk[ 0.2500 0.2500 0.0000]");
  EXPECT_EQ(info_.ref_label(1).trim(), " ( -4  1 -2) ph: 1, nvk[ 0.0000 0.0000 0.5000]");
  EXPECT_FLOAT_EQ(info_.pvk(3, 2, 9), 0.3f);
  for (const char* name : {"nine_c.prf", "nine_m.prf"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(read(fixture(name))) << message_;
    ASSERT_EQ(info_.nrefl, 9);
    // Beyond phase 8 the phase field is 8 - phase: the code goes negative.
    EXPECT_EQ(info_.ref_phase(9), 9);
    EXPECT_EQ(info_.ref_code(9), pelv::Prf_Reflection_Code(4, 1, -2, -1));
    EXPECT_LT(info_.ref_code(9), 0);
    EXPECT_EQ(info_.ref_label(9).trim(), " (  4  1 -2) ph:-1, nvk[ 0.2500 0.2500 0.0000]");
    EXPECT_EQ(info_.ref_phase(8), 8);
    EXPECT_EQ(info_.ref_code(8), 1099137406);
  }
}

TEST_F(PrfReader, TenthPhaseAndUnmatchedHeights) {
  // Ten phases of one reflection each; the heights step by 1600 / 16 = 100.
  const auto point = [](float x,
                        float y) { return fio::line("(f12.4,4(a,f8.2))", x, "\t", y, "\t", y, "\t", 0.f, "\t", 0.f); };
  const auto refl = [](float x, int bragg, int h) {
    return fio::line("(f12.4,4(a,8x),a,i8,a,3i3,a,2i3)", x, "\t", "\t", "\t", "\t", "\t", bragg, "\t(", h, 0, 0, ")\t",
                     0, 1);
  };
  const std::string headings = " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK";
  const std::string ten =
      edited("", 1, {"ten", fio::line("(i3,i7,5f12.5,i5)", 10, 3, 1.5406f, 0.0f, 0.0f, 0.0f, 0.0f, 0),
                     "1 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0", "0 0 0 0 0", headings, point(10, 100), point(11, 1600),
                     point(12, 50), refl(10.5f, -900, 1), refl(11.5f, -37, 2), refl(12.5f, -100, 3)},
             0);
  prf_reader.last_phase = 4;  // what the previous file left
  ASSERT_TRUE(read(ten)) << message_;
  ASSERT_EQ(info_.nrefl, 3);
  EXPECT_EQ(info_.ref_phase(1), 10);
  EXPECT_EQ(info_.ref_label(1).trim(), " (  1  0  0) ph:-2");
  EXPECT_EQ(info_.ref_code(1), (128) + 256 * 128 + 65536 * 129 + 16777216 - 2 * 134217728);
  // A height of no phase: the phase before it labels it, its phase is not set.
  EXPECT_EQ(info_.ref_phase(2), 0);
  EXPECT_EQ(info_.ref_label(2).trim(), " (  2  0  0) ph:-2");
  EXPECT_EQ(info_.ref_phase(3), 2);
  EXPECT_EQ(prf_reader.last_phase, 2);
  // The first reflection unmatched: the phase the previous file left.
  prf_reader.last_phase = 4;
  ASSERT_TRUE(read(edited("", 1, {"ten", fio::line("(i3,i7,5f12.5,i5)", 1, 1, 1.5406f, 0.f, 0.f, 0.f, 0.f, 0), "1 0 0",
                                  headings, point(10, 160), refl(10.5f, -3, 1)},
                          0)))
      << message_;
  EXPECT_EQ(info_.ref_label(1).trim(), " (  1  0  0) ph: 4");
}

TEST_F(PrfReader, MoreReflectionsBesideThePointsThanPoints) {
  // Counts of 14 reflections in a file of 12 points: the 12 records give 12, kept as read.
  ASSERT_TRUE(read(edited("cw2_m.prf", 3, {"    8    6    0    1    2"}))) << message_;
  ASSERT_EQ(info_.nrefl, 12);
  EXPECT_EQ(info_.ref_label.ubound(1), 12);
  EXPECT_EQ(info_.ref_label(5).trim(), Labels[4]);
  EXPECT_EQ(pat_.npts, 12);
}

TEST_F(PrfReader, MaximumJustBelowSixteenHundred) {
  // The writer, holding 1599.996, writes 1600.00 and steps the heights by 99; the reader's step
  // from 1600.00 is 100, so the phase-2 ticks match no phase and keep the phase before them.
  const std::vector<std::string> l = lines_of(fixture("cw2_c.prf"));
  std::vector<std::string> refl(l.begin() + 19, l.begin() + 25);
  for (std::string& r : refl) {
    const std::size_t at = r.find("    -100");
    if (at != std::string::npos) r.replace(at, 8, "     -99");
  }
  ASSERT_TRUE(read(edited("cw2_c.prf", 20, refl, 6))) << message_;
  EXPECT_EQ(info_.ref_phase(3), 0);
  EXPECT_EQ(info_.ref_phase(5), 0);
  EXPECT_EQ(info_.ref_label(3).trim(), " (  0  0  2) ph: 1");
  EXPECT_EQ(info_.ref_code(5), pelv::Prf_Reflection_Code(1, -2, 3, 1));
}

TEST_F(PrfReader, TimeOfFlightHeaders) {
  // Ten points, four reflections beside the first four, eight columns with the flag 1.
  ASSERT_TRUE(read(fixture("tof10_m.prf"))) << message_;
  EXPECT_EQ(pat_.scattering_variable.trim(), "TOF");
  EXPECT_FLOAT_EQ(pat_.lambda1, 7450.5f);
  EXPECT_FLOAT_EQ(pat_.lambda2, -3.1f);
  ASSERT_EQ(pat_.npts, 10);
  ASSERT_EQ(info_.nrefl, 4);
  EXPECT_FLOAT_EQ(pat_.x(1), 3001.25f);  // only the zero is taken off
  EXPECT_FLOAT_EQ(pat_.x(10), 4081.25f);
  EXPECT_FLOAT_EQ(info_.ref_pos(4), 4151.5f);
  EXPECT_EQ(info_.ref_label(4).trim(), " (  4  0  0) ph: 1");
  EXPECT_FLOAT_EQ(pat_.background(2), 30.625f);
  // The region 3000..3240 corrected to 3001.25..3241.25: its bounds equal points 1 and 3,
  // which count for no maximum; point 5 (938) is the largest outside it.
  EXPECT_FLOAT_EQ(info_.excl_min(1), 3001.25f);
  EXPECT_FLOAT_EQ(pat_.ymax, 938.0f);

  struct Case {
    std::string line2, scat_var;
    float lambda1, lambda2;
    float x1 = 0.0f;  // the first point as read, where only the zero is taken off
  };
  const Case cases[] = {
      {"  1     10     0.00000     0.00000    -1.25000  7000.00000    -3.10000", "TOF", 7000.0f, -3.1f, 3001.25f},
      {"  1     10     1.54000     1.54400    -1.25000     0.00000     0.00000", "2theta", 1.54f, 1.544f},
      {"  1     10     1.54000     1.54400    -1.25000  7000.00000    -3.10000    0", "2theta", 1.54f, 1.544f},
      // Energy-dispersive data (flag 2) stay energies, less the zero; the two conversion
      // constants are no angular shifts.
      {"  1     10     1.54000     1.54400    -1.25000  7000.00000    -3.10000    2", "Energy", 1.54f, 1.544f,
       3001.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line2);
    ASSERT_TRUE(read(edited("tof10_m.prf", 2, {c.line2}))) << message_;
    EXPECT_EQ(pat_.scattering_variable.trim(), c.scat_var);
    EXPECT_FLOAT_EQ(pat_.lambda1, c.lambda1);
    EXPECT_FLOAT_EQ(pat_.lambda2, c.lambda2);
    if (c.x1 != 0.0f) {
      EXPECT_FLOAT_EQ(pat_.x(1), c.x1);
      EXPECT_FLOAT_EQ(info_.excl_min(1), 3001.25f);
    }
  }
  // A block-layout file whose first point lies above 180 is time of flight; its range is the
  // header's, uncorrected (the writer's own file overflows the step field, so it is given here).
  ASSERT_TRUE(read(edited("tof10_b.prf", 3,
                          {"4080.0003000.00060.00000       8       1",
                           "  1     10   0.00000   0.00000  -2.50000   0.00000   0.00000"},
                          2)))
      << message_;
  EXPECT_EQ(pat_.scattering_variable.trim(), "TOF");
  EXPECT_FLOAT_EQ(pat_.xmin, 3000.0f);
  EXPECT_FLOAT_EQ(pat_.xmax, 4080.0f);
  EXPECT_FLOAT_EQ(pat_.x(2), 3060.0f - shift(3060.0f, -2.5f, 0.0f, 0.0f));
}

TEST_F(PrfReader, IntegratedIntensities) {
  ASSERT_TRUE(read(fixture("mono_two.prf"))) << message_;
  EXPECT_EQ(pat_.title.trim(), " Listing test");
  EXPECT_EQ(info_.kind.trim(), "MONO");
  EXPECT_EQ(pat_.scattering_variable.trim(), "mono");
  ASSERT_EQ(pat_.npts, 2);
  EXPECT_FLOAT_EQ(pat_.x(2), 0.25f);
  EXPECT_FLOAT_EQ(pat_.y(2), 9.0f);
  EXPECT_FLOAT_EQ(pat_.ycalc(2), 4.0f);
  EXPECT_FLOAT_EQ(pat_.sigma(2), 0.5f);
  EXPECT_TRUE(pat_.x_allocated && pat_.y_allocated && pat_.ycalc_allocated && pat_.sigma_allocated);
  EXPECT_FALSE(pat_.background_allocated);
  EXPECT_FLOAT_EQ(pat_.xmin, 0.1f);
  EXPECT_FLOAT_EQ(pat_.xmax, 0.25f);
  EXPECT_FLOAT_EQ(pat_.ymin, 5.0f);
  EXPECT_FLOAT_EQ(pat_.ymax, 9.0f);
  ASSERT_EQ(info_.nrefl, 2);
  EXPECT_EQ(info_.nphases, 1);
  EXPECT_EQ(info_.ref_label(2).trim(), " (  1  2  3) ph: 1");
  EXPECT_EQ(info_.ref_code(2), pelv::Prf_Reflection_Code(1, 2, 3, 1));
  EXPECT_FLOAT_EQ(info_.ref_pos(1), 0.1f);
  EXPECT_EQ(prf_reader.last_phase, 1);

  prf_reader.last_phase = 5;
  ASSERT_TRUE(read(fixture("mono_empty.prf"))) << message_;
  EXPECT_EQ(pat_.npts, 0);
  EXPECT_EQ(info_.nrefl, 0);
  EXPECT_EQ(prf_reader.last_phase, 1);
}

TEST_F(PrfReader, EveryFailureText) {
  const std::string h47 = " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tKK";
  struct Case {
    std::string file;
    int at;
    std::vector<std::string> with;
    int drop;
    std::string message;
  };
  const std::vector<std::string> b = lines_of(fixture("cw2_b.prf"));
  const Case cases[] = {
      {"", 0, {}, 0, "ERROR: Reading line 1"},
      {"", 1, {"title only"}, 0, "ERROR: Reading line 2"},
      {"cw2_b.prf", 1, {"IGOR waves"}, 1, "ERROR: file type IGOR"},
      {"tof10_b.prf", 0, {}, 0, "ERROR: thmax,thmin,ste,ivers"},  // the writer's asterisks
      {"cw2_b.prf", 4, {"  2     1x   1.54060"}, 1, "ERROR: nphases,npts,lambda1,lambda2,glb1,glb8,glb9"},
      {"cw2_b.prf", 4, {"  2      0   1.54060"}, 1, "ERROR: npts <= 0"},
      {"cw2_b.prf", 4, {" 17     12   1.54060"}, 1, "ERROR: nphases > 16"},
      {"cw2_b.prf", 4, {"  29999999   1.54060"}, 1, "ERROR: nphases,npts,lambda1,lambda2,glb1,glb8,glb9"},
      {"cw2_b.prf", 5, {"    4    2    0   x1"}, 1, "ERROR: reading nphases <= 8"},
      {"nine_b.prf", 5, {"    1   x1"}, 1, "ERROR: reading nphases > 8 (Part 1)"},
      {"nine_b.prf", 6, {"    1   x2"}, 1, "ERROR: reading nphases > 8 (Part 2)"},
      {"cw2_b.prf", 6, {" 120.00  1x4.50"}, 1, "ERROR: reading Yobs values"},
      {"cw2_b.prf", 8, {"  23.12   9x.00"}, 1, "ERROR: reading Ycalc values"},
      {"cw2_b.prf", 10, {" 15948198x"}, 1, "ERROR: loading reflection codes"},
      {"cw2_b.prf", 11, {"  11.200  11.2x0"}, 1, "ERROR: loading angular positions of reflections"},
      {"cw2_b.prf", 12, {"       x"}, 1, "ERROR: reading number of excluded regions"},
      {"cw2_b.prf", 12, {"     101"}, 1, "ERROR: number of excluded regions > 100"},
      {"cw2_b.prf", 13, {"   10.0x   10.50"}, 1, "ERROR: reading excluded regions"},
      {"cw2_b.prf", 15, {"   0.5x000"}, 1, "ERROR: reading propagation vectors"},
      {"cw2_b.prf", 16, {"  0  0  x"}, 1, "ERROR: reading indices of propagation vectors"},
      {"cw2_c.prf", 2, {"  2     12     1.54060     1.54440     0.01250    -0.03100"}, 1, "Error in number of columns"},
      {"cw2_c.prf", 2, {"  2     1x     1.54060     1.54440     0.01250    -0.03100     0.02070"}, 1,
       "Error reading (col=7): nphases,npts,lambda1,lambda2, glb1, ..."},
      {"cw2_c.prf", 2, {"  2     1x     1.54060     1.54440     0.01250    -0.03100     0.02070    0"}, 1,
       "Error reading (col=8): nphases,npts,lambda1,lambda2, glb1, ..."},
      {"cw2_c.prf", 2, {"  2      0     1.54060     1.54440     0.01250    -0.03100     0.02070    0"}, 1,
       "ERROR Format Special: npts <= 0"},
      {"cw2_c.prf", 3, {"     4     2     0     x"}, 1, "Error reading: ic, nvk"},
      {"cw2_c.prf", 3, {"     4     2     0     1     101"}, 1, "ERROR: number of excluded regions > 100"},
      {"cw2_c.prf", 3, {"     4     2     0     -1     2"}, 1, "Error reading: ic, nvk"},
      {"cw2_c.prf", 3, {"     2000000000     2     0     1     2"}, 1, "Error reading: ic, nvk"},
      {"cw2_c.prf", 2, {"  29999999     1.54060     1.54440     0.01250    -0.03100     0.02070    0"}, 1,
       "Error reading (col=7): nphases,npts,lambda1,lambda2, glb1, ..."},
      {"cw2_c.prf", 4, {"   0.5x000"}, 1, "Error reading propagation vectors"},
      {"cw2_c.prf", 5, {"      10.0x000"}, 1, "Error reading excluded regions"},
      {"cw2_c.prf", 7, {}, 100, "Error reading headings of columns"},
      {"cw2_c.prf", 7, {h47}, 1, "Error! Prf is not => Prf=+3 or Prf=-3!\rLine read: " + h47},
      {"cw2_c.prf", 9, {"     10.5000\t  1x4.50"}, 1, "Error reading profile for Prf=+3"},
      {"cw2_c.prf", 21, {"     11.2270\t        \t        \t        \t        \t      x0"}, 1,
       "Error reading reflections for Prf=+3"},
      {"cw2_m.prf", 9, {"     10.5000\t  1x4.50"}, 1, "Error reading profile for Prf=-3"},
      {"cw2_m.prf", 15, {"     13.0000\t  1x4.50"}, 1, "Error reading profile for Prf=-3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message + " from " + c.file);
    const std::string path = c.at == 0 && !c.file.empty() ? fixture(c.file) : edited(c.file, c.at, c.with, c.drop);
    EXPECT_FALSE(read(path));
    EXPECT_TRUE(error_);
    EXPECT_EQ(message_, c.message);
  }
  EXPECT_EQ(h47.size(), 47u);
  // A failure keeps what was stored before it: the IGOR file has no title.
  read(edited("cw2_b.prf", 1, {"IGOR waves"}));
  EXPECT_TRUE(pat_.title.blank());
  EXPECT_FALSE(read((dir_ / "absent.prf").string()));
  EXPECT_EQ(message_, "ERROR 00: File not found");
  // A folder stands under the name: not missing, and its open says why.
  EXPECT_FALSE(read(dir_.string()));
  EXPECT_EQ(message_, "Error open file (is a folder)");
}

// A number no plot can draw (NaN, an infinity, or 1e40, beyond single precision) is refused
// in every layout, the line that holds it kept for the opener's box; the line of a value of
// a block of several to a line is the one it stands on.
TEST_F(PrfReader, UndrawableValuesNameTheirLine) {
  struct Case {
    std::string file;
    int at;
    std::string with;
  };
  const Case cases[] = {
      {"cw2_b.prf", 3, "  15.500     NaN 0.50000       8       0"},                     // the range
      {"cw2_b.prf", 7, " 157.25  231.75    1e40  194.50"},                              // Yobs 11, its second line
      {"cw2_b.prf", 9, "  42.12     Inf    5.00   74.88"},                              // Ycalc
      {"cw2_b.prf", 11, "  11.200  11.230  12.700  13.900    -Inf  15.400"},              // a reflection
      {"cw2_b.prf", 14, "   14.50     NaN"},                                             // an excluded region
      {"cw2_c.prf", 10, "     11.0000\t     NaN\t  162.88\t -293.88\t   78.00"},        // +3: Yobs
      {"cw2_c.prf", 21, "     1.0E+40\t        \t        \t        \t        \t       0\t(  1  1  0)\t  0  2"},
      {"cw2_m.prf",
       9, "     10.5000\t  194.50\t   93.00\t -400.00\t    1e40\t     11.2270\t       0\t(  1  1  0)\t  0  2"},
      {"mono_two.prf", 4, "     0.25000         NaN        4.00        0.50       10.00   1   2   3    0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " line " + std::to_string(c.at));
    EXPECT_FALSE(read(edited(c.file, c.at, {c.with})));
    EXPECT_EQ(message_, "a value that cannot be drawn (NaN, Inf or beyond 3.4E+38)");
    EXPECT_EQ(pelv::prf_reader.failure_line, c.at);
  }
  // A read failure stops at the line last read; a whole read leaves no line.
  EXPECT_FALSE(read(edited("cw2_c.prf", 13, {}, 100)));
  EXPECT_EQ(message_, "Error reading profile for Prf=+3");
  EXPECT_EQ(pelv::prf_reader.failure_line, 12);
  EXPECT_TRUE(read(fixture("cw2_c.prf")));
  EXPECT_EQ(pelv::prf_reader.failure_line, 0);
}

TEST_F(PrfReader, ColumnsAndNames) {
  const std::pair<const char*, int32_t> cases[] = {
      {"", 0}, {"   ", 0}, {"a", 1}, {"  1  2 3", 3}, {"1\t2", 1},
      {"  2     12     1.5   1.5   0.0   0.0   0.0    1", 8}};
  for (const auto& [text, n] : cases) EXPECT_EQ(pelv::Number_Of_Columns(text), n) << '"' << text << '"';
  // A path with no directory, or one at the root, keeps the whole path as the name.
  std::filesystem::copy_file(fixture("cw2_c.prf"), dir_ / "here.prf");
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  ASSERT_TRUE(read("here.prf"));
  std::filesystem::current_path(old);
  EXPECT_EQ(info_.file_name.trim(), "here.prf");
  EXPECT_TRUE(info_.file_dir.blank());
  EXPECT_FLOAT_EQ(pelv::Peak_Shift_Correction(60.0f, 0.1f, 0.2f, 0.3f, true), 0.1f);
  EXPECT_NEAR(pelv::Peak_Shift_Correction(60.0f, 0.1f, 0.2f, 0.3f),
              0.1 + 0.2 * std::cos(M_PI / 6) + 0.3 * std::sin(M_PI / 3),
              1e-6);
  // The sin term as the refinement program applies it: SySin 0.05 moves a peak at 160 degrees
  // by 0.0171 degrees (sin 160), where sin 80 would take 0.0492 off.
  EXPECT_NEAR(pelv::Peak_Shift_Correction(160.0f, 0.0f, 0.0f, 0.05f), 0.05 * std::sin(160.0 * M_PI / 180), 1e-6);
}

}  // namespace
