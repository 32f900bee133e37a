// The UXD reader and the constant-time normalisation through the loading dispatcher and
// command 609: the layouts (counts, cps, 2theta columns, separators), the unit question and
// its conversions, the single-scan stop, the scans' titles, the common time, the joined
// points and the INSTRM=10 file loaded back.
#include <cmath>
#include <filesystem>

#include "classic_plot/shell/commands.h"
#include "classic_plot/tests/tavimore_pattern_test_support.h"

namespace {

using tvm_test::PatternLoading;
namespace it = kit::items;
using Lines = std::vector<std::string>;

std::string scan(const std::string& keyword, float start, float step, float time, const Lines& data) {
  std::string t = "_DRIVE = 'COUPLED'\n_START = " + std::to_string(start) + "\n_STEPSIZE = " + std::to_string(step) +
                  "\n_STEPTIME = " + std::to_string(time) + "\n_WL1 = 1.5406\n" + keyword + "\n";
  for (const std::string& d : data) t += d + "\n";
  return t;
}

class Uxd : public PatternLoading {
 protected:
  void SetUp() override {
    PatternLoading::SetUp();
    p.log_file_name = dir.path("tavimore.log");
    tvm_test::record_redraws();
  }
  // Loads with the unit question answered: 1 "Countings", 2 "Counts per second" (0: not asked).
  bool load_uxd(const std::string& path, int32_t format, int unit, int boxes = 0) {
    std::string s = unit ? "check " + std::to_string(unit) + " 1\nclick 3\n" : "";
    for (int i = 0; i < boxes; ++i) s += "answer 1\n";
    it::play_script(s);
    p.current_file_name = path;
    p.Num_file_format = format;
    tvm::lecture_fichier();
    EXPECT_TRUE(it::script_finished()) << path;
    return p.Lecture_ok;
  }
  tvm::Tavimore_params& p = store();
};

TEST_F(Uxd, LayoutsAndUnits) {
  struct Case {
    const char* what;
    std::string keyword;
    Lines data;
    std::vector<float> y, sigma;
  } cases[] = {
      {"2theta and one count a line", "_2THETACOUNTS", {"10.0 400", "10.1 100"}, {400, 100}, {20, 10}},
      {"eight counts a line", "_COUNTS", {"1 4 9 16 25 36 49 64"}, {1, 4, 9, 16, 25, 36, 49, 64}, {1, 2, 3, 4}},
      {"commas: the angle and two fields", "_2THETACOUNTS", {"10.0,4,9", "10.2,16,25"}, {4, 9, 16, 25}, {2, 3, 4, 5}},
      {"commas without angle: three fields", "_COUNTS", {"4,9,16"}, {4, 9, 16}, {2, 3, 4}},
      {"tabs", "_COUNTS", {"4\t9"}, {4, 9}, {2, 3}},
      {"counts per second shown in counts", "_CPS", {"200"}, {400}, {20}},
  };
  bool asked = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(load_uxd(file("a.uxd", scan(c.keyword, 10, 0.1f, 2, c.data)), 9, asked ? 0 : 1));
    asked = true;  // once per run
    const int32_t k = p.Npat;
    ASSERT_EQ(p.nombre_de_points(k), static_cast<int32_t>(c.y.size()));
    for (std::size_t i = 0; i < c.y.size(); ++i) EXPECT_FLOAT_EQ(p.Y(int32_t(i) + 1, k), c.y[i]) << i;
    for (std::size_t i = 0; i < c.sigma.size(); ++i) EXPECT_FLOAT_EQ(p.sigY(int32_t(i) + 1, 1), c.sigma[i]) << i;
    if (c.y.size() > 1) {
      EXPECT_NEAR(p.X(2, k), 10.1f, 1e-5);  // from _START and _STEPSIZE, not the file's angles
    }
  }
  // Counts per second shown: 400 counts at 2 s are 200 +- 10; 200 cps stay 200 +- 10.
  start_store(15, 15000);
  ASSERT_TRUE(load_uxd(file("b.uxd", scan("_COUNTS", 10, 0.1f, 2, {"400"})), 9, 2));
  EXPECT_FLOAT_EQ(p.Y(1, p.Npat), 200.0f);
  EXPECT_FLOAT_EQ(p.sigY(1, 1), 10.0f);
  ASSERT_TRUE(load_uxd(file("c.uxd", scan("_CPS", 10, 0.1f, 2, {"200"})), 9, 0));
  EXPECT_FLOAT_EQ(p.Y(1, p.Npat), 200.0f);
  EXPECT_FLOAT_EQ(p.sigY(1, 1), 10.0f);
  // Counts per second without a step time: refused.
  ASSERT_FALSE(load_uxd(file("d.uxd", "_START = 10\n_STEPSIZE = 0.1\n_COUNTS\n400\n"), 9, 0, 1));
  EXPECT_EQ(it::log().of("box").back(), "Tavimore message:  |  \"STEP_TIME\" item not defined in the .UXD file ! | style 0");
}

TEST_F(Uxd, SingleStopAndMultiScanTitles) {
  const std::string two = scan("_COUNTS", 10, 1, 1, {"1 2 3", "; end of scan 1"}) + scan("_COUNTS", 20, 1, 1, {"4 5"});
  ASSERT_TRUE(load_uxd(file("two.uxd", two), 9, 1, 1));
  EXPECT_EQ(p.nombre_de_points(p.Npat), 3);
  EXPECT_NE(it::log().of("box").back().find("Only the first scan of this multiple scan file"), std::string::npos);
  start_store(15, 15000);
  ASSERT_TRUE(load_uxd(file("two.uxd", two), 56, 1));
  EXPECT_EQ(p.Npat, 2);
  EXPECT_EQ(p.nb_pattern_to_plot, 2);
  EXPECT_EQ(p.data_file(1).title.trim(), "scan_#1");
  EXPECT_EQ(p.data_file(2).title.trim(), "scan_#2");
  EXPECT_FLOAT_EQ(p.X(2, 2), 21.0f);
  // More scans than slots: the warning, and the scans read stay.
  start_store(5, 100);
  std::string five;
  for (int i = 0; i < 5; ++i) five += scan("_COUNTS", 30, 1, 1, {"6", ";"});
  ASSERT_TRUE(load_uxd(file("five.uxd", five), 56, 1, 1));
  EXPECT_EQ(p.Npat, 4);
  EXPECT_EQ(it::log().of("box").back(), "Tavimore warning: | !! Max_Patterns =   5 in Tavimore.set !! | style 0");
}

TEST_F(Uxd, ConstantTimeNormalisation) {
  // Two scans of 100 points at 10 s and 20 s sharing the angle 30.000.
  Lines a, b;
  for (int i = 0; i < 100; ++i) a.push_back("100"), b.push_back("300");
  const std::string text = scan("_COUNTS", 20.1f, 0.1f, 10, a) + ";\n" + scan("_COUNTS", 30.0f, 0.1f, 20, b);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path(""));
  ASSERT_TRUE(load_uxd(file("sample.uxd", text), 56, 1));
  ASSERT_EQ(p.Npat, 2);
  it::play_script("answer 1\n");
  tvm::rw_control(609, 0, 0, 0);
  EXPECT_TRUE(it::script_finished());
  const Lines out = tvm_test::lines_of(dir.read("sample_INSTRM10.dat"));
  std::filesystem::current_path(before);
  ASSERT_GT(out.size(), 20u);
  EXPECT_EQ(out[0], "! file created from: sample.uxd");
  EXPECT_EQ(out[5], "! WAVE (A):             1.54060");
  EXPECT_EQ(out[8], "!     #  1              20.10000         30.00000          0.10000         10.00000     100               17.");
  EXPECT_EQ(out[11], "! data are normalised to a constant acquisition time:    15.00 sec.");
  EXPECT_EQ(out[12], "! total number of points     :      200");
  // T0 = 15 s: x1.5 and x0.75; the shared 30.000 is one point, the mean of both.
  const auto row = [&](const std::string& angle) {
    for (const std::string& l : out)
      if (l.substr(0, 16) == angle) return l;
    return std::string();
  };
  EXPECT_EQ(row("        20.10000"), "        20.10000       150.00000        15.00000");
  EXPECT_EQ(row("        30.10000"), "        30.10000       225.00000        12.99038");
  EXPECT_EQ(row("        30.00000").substr(16, 16), "       187.50000");
  EXPECT_EQ(out.size(), 16u + 199u);
  // Loaded back by its full path as the only pattern.
  EXPECT_EQ(p.Npat, 1);
  EXPECT_EQ(p.nombre_de_points(1), 199);
  EXPECT_EQ(p.data_file(1).name.trim(), (std::filesystem::path(dir.path("")) / "sample_INSTRM10.dat").string());
  // Not a multi-scan UXD file: its message only.
  p.Num_file_format = 9;
  it::play_script("answer 1\n");
  tvm::constant_time_normalization("");
  EXPECT_EQ(it::log().of("box").back(), "Tavimore message: constant time normalization | This routine is adapted for UXD "
                                         "files containing several scans | style 0");
}

}  // namespace
