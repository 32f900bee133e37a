// The multi-column XYY reader: curves by the Y column their lines fill, deviation columns,
// names, the program's own files with their comment lines, the store rebuilt for 1000
// curves of 1000 points, and the files it refuses.
#include "classic_plot/pattern_io/readers.h"
#include "classic_plot/records/menu_module.h"
#include "classic_plot/shell/menus.h"
#include "classic_plot/tests/tavimore_pattern_test_support.h"

namespace {

using tvm_test::PatternLoading;
namespace it = kit::items;

class Xyy : public PatternLoading {
 protected:
  void SetUp() override {
    PatternLoading::SetUp();
    tvm::menu_definition();  // the error-bars item the reader ticks
  }
  bool read(const std::string& path, int boxes = 0) {
    std::string s;
    for (int i = 0; i < boxes; ++i) s += "answer 1\n";
    it::play_script(s);
    p.current_file_name = path;
    p.Num_file_format = -2;
    tvm::lecture_fichier_xyy();
    EXPECT_TRUE(it::script_finished());
    return p.Lecture_ok;
  }
  std::string last_box() const {
    const auto b = it::log().of("box");
    return b.empty() ? "" : b.back();
  }
  tvm::Tavimore_params& p = store();
};

TEST_F(Xyy, CurvesFollowTheColumnTheirLinesFill) {
  ASSERT_TRUE(read(file("a.xyy", "!2Theta\tYobs\tsig(Yobs)\n10.0\t120\t11\n10.1\t130\t12\n")));
  EXPECT_EQ(p.Npat, 1);
  EXPECT_EQ(p.nombre_de_points(1), 2);
  EXPECT_EQ(p.data_file(1).title.trim(), "Yobs");
  EXPECT_EQ(p.sigY(2, 1), 12.0f);
  EXPECT_TRUE(p.sigma(1) && p.trace_sigma);
  EXPECT_EQ(p.legend_X.text.trim(), "2Theta");
  EXPECT_TRUE(p.change_legende);
  EXPECT_EQ(p.MaxCourbes, 1000);
  EXPECT_EQ(p.MaxPoints, 1000);
  EXPECT_EQ(tvm::menu_item(213).options, 8);  // "&Error bars" ticked
  // Two runs, two curves; a line filling both columns belongs to the first.
  ASSERT_TRUE(read(file("b.xyy", "X\tA\tB\n1\t5\t\n2\t6\t\n1\t\t7\n2\t\t8\n3\t9\t10\n")));
  EXPECT_EQ(p.Npat, 3);
  EXPECT_EQ(p.data_file(2).title.trim(), "B");
  EXPECT_EQ(p.Y(2, 2), 8.0f);
  EXPECT_EQ(p.Y(1, 3), 9.0f);
  EXPECT_FALSE(p.sigma(1));
  // SIG(B) is a deviation column; a name is cut to 16 characters.
  ASSERT_TRUE(read(file("c.xyy", "X\tA_very_long_column_name\tB\tSIG(B)\n1\t\t4\t2\n")));
  EXPECT_EQ(p.data_file(1).title.trim(), "B");
  EXPECT_EQ(p.sigY(1, 1), 2.0f);
  ASSERT_TRUE(read(file("d.xyy", "X\tA_very_long_column_name\n1\t4\n")));
  EXPECT_EQ(p.data_file(1).title.trim(), "A_very_long_colu");
}

TEST_F(Xyy, TheProgramsOwnFilesReadBack) {
  // Two curves with error bars, in the writer's layout: a header record, the names line,
  // 16-character cells after tabs.
  ASSERT_TRUE(read(fixture("tavimore_written.xyy")));
  EXPECT_EQ(p.Npat, 2);
  EXPECT_EQ(p.data_file(1).title.trim(), "quartz.dat");
  EXPECT_EQ(p.data_file(2).title.trim(), "corundum");
  EXPECT_EQ(p.nombre_de_points(1), 3);
  EXPECT_EQ(p.nombre_de_points(2), 2);
  EXPECT_FLOAT_EQ(p.X(3, 1), 10.2f);
  EXPECT_FLOAT_EQ(p.Y(3, 1), 125.5f);
  EXPECT_FLOAT_EQ(p.sigY(2, 2), 8.0f);
  EXPECT_EQ(p.legend_X.text.trim(), "2Theta (deg.)");
  // The header of a single plotted curve: more comment lines before the names.
  const std::string single = "! XYY file created by Tavimore\n! initial file:   /data/q.dat\n! initial format:   1\n"
                             "! WAVE :    1.54060\n!" + std::string(80, '-') + "\n!  2Theta (deg.)\t     quartz.dat\n" +
                             "        10.00000\t      120.00000\n";
  ASSERT_TRUE(read(file("single.xyy", single)));
  EXPECT_EQ(p.Npat, 1);
  EXPECT_FLOAT_EQ(p.Y(1, 1), 120.0f);
}

TEST_F(Xyy, RefusalsAndLimits) {
  const struct {
    const char* what;
    std::string text;
    const char* box;
  } cases[] = {
      {"no tab in the names", "X Y\n1 2\n", "No Y column"},
      {"no data", "X\tA\n\t\n", "No data"},
      {"empty", "", "is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(read(file("r.xyy", c.text), 1));
    EXPECT_NE(last_box().find(c.box), std::string::npos) << last_box();
  }
  // Lines before a curve has started, or with fields that are no numbers, store nothing.
  ASSERT_TRUE(read(file("s.xyy", "X\tA\n5\t\nabc\t3\n1\t2\n")));
  EXPECT_EQ(p.nombre_de_points(1), 1);
  EXPECT_EQ(p.X(1, 1), 1.0f);
  // 1001 points in a curve are refused.
  std::string many = "X\tA\n";
  for (int i = 0; i < 1001; ++i) many += std::to_string(i) + "\t1\n";
  EXPECT_FALSE(read(file("m.xyy", many), 1));
  EXPECT_NE(last_box().find("More than 1000 points in a curve"), std::string::npos);
  EXPECT_FALSE(read(dir.path("missing.xyy"), 1));
  EXPECT_NE(last_box().find(" ERROR OPENING THE "), std::string::npos);
}

}  // namespace
