// The CPI, Rigaku and 6T2 readers through the loading dispatcher: the stored points,
// deviations, wavelengths, titles and limits, the short files (zeros and the count read in
// the log), the point-limit report at and beyond MaxPoints, and the refusals.
#include <cmath>

#include "classic_plot/tests/tavimore_pattern_test_support.h"

namespace {

using tvm_test::PatternLoading;
namespace it = kit::items;
using Lines = std::vector<std::string>;

class Readers : public PatternLoading {
 protected:
  void SetUp() override {
    PatternLoading::SetUp();
    p.log_file_name = dir.path("tavimore.log");  // the log, when a test turns it on
  }
  tvm::Tavimore_params& p = store();
  std::string last_box() const {
    const auto b = it::log().of("box");
    return b.empty() ? "" : b.back();
  }
  static std::string limit_box(int32_t n) {
    return "Tavimore message: | ! NPTS = " + std::to_string(n) + ". Please increase Max_Points in \"tavimore.set ! | style 0";
  }
};

std::string cpi(const std::string& first, const std::string& last, const std::string& step, int values) {
  std::string t = "COMMENT LINE\n" + first + "\n" + last + "\n" + step + "\nCu\n1.5406\nstuff\nSCANDATA\n";
  for (int i = 0; i < values; ++i) t += std::to_string(100 + i) + "\n";
  return t;
}

TEST_F(Readers, Cpi) {
  ASSERT_TRUE(load(file("a.cpi", cpi("10.0", "20.0", "0.02", 501)), 12));
  const int32_t k = p.Npat;
  EXPECT_EQ(p.nombre_de_points(k), 501);
  EXPECT_FLOAT_EQ(p.X(1, k), 10.0f);
  EXPECT_NEAR(p.X(501, k), 20.0f, 2e-5);
  EXPECT_FLOAT_EQ(p.Y(501, k), 600.0f);
  EXPECT_FLOAT_EQ(p.sigY(1, 1), 10.0f);
  EXPECT_FLOAT_EQ(p.longueur_d_onde(k), 1.5406f);
  // A short file: the missing points are 0, and the log gives the count read.
  p.log_file = true;
  ASSERT_TRUE(load(file("b.cpi", cpi("10.0", "20.0", "0.02", 3)), 12));
  EXPECT_EQ(p.nombre_de_points(p.Npat), 501);
  EXPECT_EQ(p.Y(4, p.Npat), 0.0f);
  EXPECT_EQ(p.sigY(4, 1), 1.0f);
  EXPECT_NE(it::text_window_contents(p.log_file_window).find("3 points read of the 501 announced"), std::string::npos);
}

TEST_F(Readers, CpiRefusals) {
  const struct {
    const char* what;
    std::string text;
    std::string box;
  } cases[] = {
      {"one point", cpi("10.0", "10.01", "0.5", 1),
       "Tavimore message:c1.cpi | ! Problem with THmin, step & THmax ! | style 0"},
      {"negative step", cpi("10.0", "20.0", "-0.5", 1),
       "Tavimore message:c2.cpi | ! Problem with THmin, step & THmax ! | style 0"},
      {"reversed range", cpi("20.0", "10.0", "0.5", 1), "Tavimore message: c3.cpi | ! THmin <= THmax ! | style 0"},
      {"no number", cpi("ten", "20.0", "0.5", 1),
       "Tavimore message: ERROR in file c4.cpi | : line 2 (2Theta_min) | style 0"},
      {"too many", cpi("0", "1000", "0.01", 1), ""},
      {"no SCANDATA", "c\n10\n20\n1\nCu\n1.54\n", "Tavimore message:c6.cpi | ! No SCANDATA line: no intensities ! | style 0"},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "c" + std::to_string(++i) + ".cpi";
    const std::string path = file(name, c.text);
    p.current_file_name = path;
    EXPECT_FALSE(load(path, 12, 1));
    const std::string expected = *c.box.c_str() ? c.box : limit_box(p.MaxPoints);
    std::string box = last_box();
    const std::size_t at = box.find(dir.path(""));
    if (at != std::string::npos) box.erase(at, dir.path("").size());
    EXPECT_EQ(box, expected);
  }
}

TEST_F(Readers, RigakuText) {
  const std::string header = "Sample\tquartz\nStart\t5\nStop\t6\nStep\t0.5\n";
  ASSERT_TRUE(load(file("a.txt", header + "! comment\n# more\nangle counts\n10.00,1234\n10.50 1300\n11.00\t1369\n"), 15));
  const int32_t k = p.Npat;
  EXPECT_EQ(p.nombre_de_points(k), 3);
  EXPECT_FLOAT_EQ(p.X(1, k), 10.0f);
  EXPECT_FLOAT_EQ(p.Y(1, k), 1234.0f);
  EXPECT_FLOAT_EQ(p.sigY(1, 1), std::sqrt(1234.0f));
  EXPECT_FLOAT_EQ(p.Y(2, k), 1300.0f);
  EXPECT_FLOAT_EQ(p.step, 0.5f);  // from the data, not the header
  EXPECT_EQ(p.legend_main.text.trim(), "quartz");
  // No Step line: the data from the first line; one point has step 0.
  ASSERT_TRUE(load(file("b.txt", "Sample\tx\n20.0 7\n"), 15));
  EXPECT_EQ(p.nombre_de_points(p.Npat), 1);
  EXPECT_EQ(p.step, 0.0f);
  // Exactly MaxPoints points load; one more is refused with the report of MaxPoints + 1.
  start_store(15, 4);
  ASSERT_TRUE(load(file("c.txt", "1 1\n2 2\n3 3\n4 4\n"), 15));
  EXPECT_EQ(store().nombre_de_points(store().Npat), 4);
  EXPECT_FALSE(load(file("d.txt", "1 1\n2 2\n3 3\n4 4\n5 5\n"), 15, 1));
  EXPECT_EQ(last_box(), limit_box(5));
}

TEST_F(Readers, RigakuAsc) {
  const std::string header = "*SAMPLE\t= corundum\n*WAVE_LENGTH1\t= 1.5406\n*WAVE_LENGTH2\t= 1.5444\n*START\t= 10\n"
                             "*STOP\t= 10.06\n*STEP\t= 0.02\n";
  ASSERT_TRUE(load(file("a.asc", header + "*COUNT\t= 4\n12, 15, 20\n30\n*END\n"), 15));
  const int32_t k = p.Npat;
  EXPECT_EQ(p.nombre_de_points(k), 4);
  const float expected[] = {12, 15, 20, 30};
  for (int i = 1; i <= 4; ++i) EXPECT_FLOAT_EQ(p.Y(i, k), expected[i - 1]);
  EXPECT_NEAR(p.X(4, k), 10.06f, 1e-5);
  EXPECT_FLOAT_EQ(p.longueur_d_onde(k), 1.5406f);
  EXPECT_FLOAT_EQ(p.alpha2, 1.5444f);
  EXPECT_EQ(p.legend_main.text.trim(), "corundum");
  // Fewer values than declared: zeros.
  ASSERT_TRUE(load(file("b.asc", header + "*COUNT\t= 4\n12, 15\n"), 15));
  EXPECT_EQ(p.Y(3, p.Npat), 0.0f);
  // A count equal to MaxPoints loads; above it, the report of the declared count.
  start_store(15, 4);
  ASSERT_TRUE(load(file("c.asc", header + "*COUNT\t= 4\n1 2 3 4 5 6\n"), 15));
  EXPECT_EQ(store().nombre_de_points(store().Npat), 4);
  EXPECT_FALSE(load(file("d.asc", header + "*COUNT\t= 5\n1 2 3 4 5\n"), 15, 1));
  EXPECT_EQ(last_box(), limit_box(5));
}

// A 6T2 scan: the FILE line, the header (n on S+2, the kind after ":" on S+4, the position
// after four values on S+7) and the data lines.
std::string scan(const std::string& name, int n, const std::string& kind, const std::string& position,
                 const Lines& data) {
  std::string t = "FILE " + name + "\nnothing\n" + std::to_string(n) + "\nnothing\nTYPE OF SCAN:" + kind +
                  "\nx\nx\n0 0 0 0 " + position + "\n";
  for (const std::string& d : data) t += d + "\n";
  return t;
}

Lines two_theta_lines(int n) {
  Lines l;
  for (int i = 0; i < n; ++i) l.push_back(std::to_string(2550 + 10 * i) + " 0 0 0 " + std::to_string(100 + i));
  return l;
}

TEST_F(Readers, SixT2ScansResizeTheStore) {
  const std::string text = scan("a", 101, " 1", "1 1 0", two_theta_lines(101)) +
                           scan("b", 51, " 2", "0 0 2", two_theta_lines(51)) +
                           scan("c", 151, " 1", "1 0 0", two_theta_lines(151));
  ASSERT_TRUE(load(file("m.6t2", text), 57));
  EXPECT_EQ(p.MaxCourbes, 6);
  EXPECT_EQ(p.MaxPoints, 302);
  EXPECT_EQ(p.Npat, 3);
  EXPECT_EQ(p.nombre_de_points(1), 101);
  EXPECT_EQ(p.nombre_de_points(3), 151);
  EXPECT_FLOAT_EQ(p.X(1, 1), 25.5f);
  EXPECT_FLOAT_EQ(p.X(1, 2), 0.0f);  // omega scan: the second integer
  EXPECT_EQ(p.data_file(1).title.trim(), "#1 (   1   1   0)");
  EXPECT_EQ(p.data_file(3).comment.trim(), "FILE c");
  EXPECT_TRUE(p.sigma_arrays);
  EXPECT_FLOAT_EQ(p.sigY(1, 3), 10.0f);
  EXPECT_EQ(p.num_file_on_screen, 1);
  // Two scans still leave five slots.
  ASSERT_TRUE(load(file("t.6t2", scan("a", 2, "1", "1 0 0", two_theta_lines(2)) + scan("b", 2, "1", "1 0 0", two_theta_lines(2))), 57));
  EXPECT_EQ(p.MaxCourbes, 5);
}

TEST_F(Readers, SixT2QScans) {
  // Along Qk, monitors 1000, 1000 and 2000: the counts scaled to the mean 1333.3.
  const Lines data = {"  2.000 -0.100  0.000   500   1000", "  2.000  0.000  0.000   600   1000",
                      "  2.000  0.100  0.000   800   2000"};
  ASSERT_TRUE(load(file("q.6t2", scan("q", 3, " 0", "2 0 0", data)), 57));
  const int32_t k = p.Npat;
  EXPECT_EQ(p.legend_X.text.trim(), " Qk (r.l.u.)");
  EXPECT_EQ(p.X_space, 7);
  EXPECT_FLOAT_EQ(p.X(1, k), -0.1f);
  const float mean = 4000.0f / 3.0f;
  EXPECT_FLOAT_EQ(p.Y(3, k), mean * 800.0f / 2000.0f);
  EXPECT_FLOAT_EQ(p.sigY(3, k), mean * std::sqrt(800.0f) / 2000.0f);
  // A short scan: the mean of the monitors read, zeros beyond.
  p.log_file = true;
  ASSERT_TRUE(load(file("s.6t2", scan("s", 3, "0", "2 0 0", {data[0], data[2]})), 57));
  EXPECT_FLOAT_EQ(p.Y(2, p.Npat), 1500.0f * 800.0f / 2000.0f);
  EXPECT_EQ(p.Y(3, p.Npat), 0.0f);
  EXPECT_EQ(p.nombre_de_points(p.Npat), 3);
}

TEST_F(Readers, SixT2OddScans) {
  // No number after ":" is a Q scan; kind 3 stores no points but keeps its count.
  ASSERT_TRUE(load(file("k.6t2", scan("k", 1, "", "2 0 0", {"  2.000  0.000  0.100   500   1000"})), 57));
  EXPECT_EQ(p.legend_X.text.trim(), " Ql (r.l.u.)");
  ASSERT_TRUE(load(file("k3.6t2", scan("k", 2, "3", "2 0 0", {})), 57));
  EXPECT_EQ(p.nombre_de_points(p.Npat), 2);
  // A file without a FILE line stores nothing and is not refused.
  const int32_t before = p.Npat;
  EXPECT_TRUE(load(file("none.6t2", "hello\nworld\n"), 57));
  EXPECT_EQ(p.Npat, before + 1);  // the slot the dispatcher claimed, empty
  EXPECT_EQ(p.nombre_de_points(p.Npat), 0);
  // Refusals: no ":" on the kind line; a Q scan whose first point is the position; a monitor
  // below 0.01.
  const struct {
    std::string text, box;
  } cases[] = {
      {"FILE a\nx\n1\nx\nno colon\nx\nx\n0 0 0 0 1 0 0\n", "Tavimore message: 6T2 data | => Erroneous format ! | style 0"},
      {scan("z", 1, "0", "2 0 0", {"  2.000  0.000  0.000   500   1000"}), "! Problem with Q scan"},
      {scan("m", 1, "0", "2 0 0", {"  2.000  0.100  0.000   500      0"}), "! Problem with monitor value !"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(load(file("bad.6t2", c.text), 57, 1));
    EXPECT_NE(last_box().find(c.box), std::string::npos) << last_box();
  }
}

}  // namespace
