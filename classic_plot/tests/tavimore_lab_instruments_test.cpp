// The multi-detector and laboratory readers through the loading dispatcher: detectors and
// their slots, angles, counts, deviations and the messages of files they cannot read.
#include <cmath>

#include "classic_plot/tests/tavimore_pattern_test_support.h"

namespace {

using tvm_test::PatternLoading;
namespace it = kit::items;

class Lab : public PatternLoading {
 protected:
  std::string last_box() const {
    const auto b = it::log().of("box");
    return b.empty() ? "" : b.back();
  }
  tvm::Tavimore_params& p = store();
};

TEST_F(Lab, EsrfAnalysers) {
  // 16 values a line: 10 analysers; "#" lines are skipped and do not count.
  std::string line1 = "10.0 1 2.5 3", line2 = "10.5 1 2.5 3";
  for (int j = 1; j <= 10; ++j) line1 += " " + std::to_string(100 + j), line2 += " " + std::to_string(200 + j);
  ASSERT_TRUE(load(file("a.dat", line1 + " 0 0\n# comment\n" + line2 + " 0 0\n"), 51));
  EXPECT_EQ(p.Npat, 10);
  EXPECT_EQ(p.nombre_de_points(10), 2);
  EXPECT_FLOAT_EQ(p.X(2, 7), 10.5f);
  EXPECT_FLOAT_EQ(p.Y(2, 7), 207.0f);
  EXPECT_EQ(p.data_file(3).title.trim(), "analyser_3");
  // More analysers than slots (the format's reset sizes the store from the settings): refused.
  std::string wide = "10.0 1 2.5 3";
  for (int j = 1; j <= 200; ++j) wide += " 1";
  EXPECT_FALSE(load(file("b.dat", wide + " 0 0\n"), 51, 1));
  EXPECT_NE(last_box().find("200 analysers but Max_Patterns = "), std::string::npos) << last_box();
}

std::string t3t2(int counters, int records) {
  std::string t = "3T2\nlambda : 1.2251\nx\neff\n";
  for (int j = 0; j < counters; ++j) t += " " + std::to_string(j / 10) + "." + std::to_string(j % 10);
  t += "\ndiv\nmon\nomega\ntemp\nowner\n----\n2theta\n";
  for (int r = 0; r < records; ++r) {
    t += std::to_string(10 + r);
    for (int j = 0; j < counters; ++j) t += " " + std::to_string(r + j);
    t += "\n";
  }
  return t;
}

TEST_F(Lab, ThreeT2Counters) {
  ASSERT_TRUE(load(file("a.3t2", t3t2(50, 100)), 52));
  EXPECT_EQ(p.Npat, 50);
  EXPECT_EQ(p.nombre_de_points(1), 100);  // every record that reads is a point
  EXPECT_FLOAT_EQ(p.X(1, 11), 10.0f - 1.0f);  // the angle minus the counter's shift
  EXPECT_FLOAT_EQ(p.Y(3, 5), 6.0f);
  EXPECT_FLOAT_EQ(p.alpha1, 1.2251f);
  EXPECT_FALSE(p.legend_filename.write);
  EXPECT_EQ(p.data_file(12).title.trim(), "counter_12");
  ASSERT_TRUE(load(file("b.3t2", t3t2(20, 3)), 52));
  EXPECT_EQ(p.Npat, 20);
  EXPECT_EQ(p.nombre_de_points(20), 3);
  // An unreadable record ends the data and is not counted.
  ASSERT_TRUE(load(file("c.3t2", t3t2(20, 2) + "12 x\n"), 52));
  EXPECT_EQ(p.nombre_de_points(1), 2);
}

std::string mpd_record(float a1) {
  std::string t = "1 2.0 " + std::to_string(a1);
  for (int b = 2; b <= 7; ++b) t += " " + std::to_string(a1 + 20 * (b - 1));
  t += "\n";
  for (int j = 1; j <= 70; ++j) t += std::to_string(j) + (j % 10 == 0 ? "\n" : " ");
  return t;
}

TEST_F(Lab, HrmpdCounters) {
  ASSERT_TRUE(load(file("a.mpd", "h\nh\nh\nh\nh\nh\nh\n" + mpd_record(20) + mpd_record(20.05f)), 53));
  EXPECT_EQ(p.Npat, 70);
  EXPECT_EQ(p.nombre_de_points(70), 2);
  EXPECT_FLOAT_EQ(p.X(1, 10), 38.0f);  // counters 2 degrees apart
  EXPECT_FLOAT_EQ(p.X(1, 11), 40.0f);  // the second bank's angle
  EXPECT_FLOAT_EQ(p.Y(1, 70), 70.0f);
  EXPECT_FALSE(load(file("b.mpd", "h\nh\nh\nh\nh\nh\nh\n" + mpd_record(361)), 53, 1));
  EXPECT_EQ(last_box().substr(0, 17), "Tavimore message:");
  EXPECT_NE(last_box().find("! Erroneous format: 2THETA > 360. !"), std::string::npos);
}

TEST_F(Lab, G41AndSixT1) {
  // 50 lines of eight counts: 400 points from (24257 + 343 - 22300) x 0.01 = 23.0 at 0.2.
  std::string g = "G4.1 quartz\nh2\nh3\nh4\nh5\nh6\n" + std::string(18, ' ') + "  24257\n";
  for (int l = 0; l < 50; ++l) {
    g += "  1";
    for (int j = 0; j < 8; ++j) g += "      " + std::to_string(100 + j);
    g += "\n";
  }
  ASSERT_TRUE(load(file("a.g41", g), 54));
  const int32_t k = p.Npat;
  EXPECT_EQ(p.nombre_de_points(k), 400);
  EXPECT_FLOAT_EQ(p.X(1, k), 23.0f);
  EXPECT_NEAR(p.X(2, k), 23.2f, 1e-5);
  EXPECT_FLOAT_EQ(p.Y(8, k), 107.0f);
  EXPECT_EQ(p.legend_main.text.trim(), "G4.1 quartz");
  // 6T1: an angle of 1234 is 12.34 degrees.
  ASSERT_TRUE(load(file("a.6t1", "junk\nFILE 1\nh\nh\nh\nh\nh\nh\n1234 0 0 0 50\n1244 0 0 0 0\n"), 55));
  EXPECT_FLOAT_EQ(p.X(1, p.Npat), 12.34f);
  EXPECT_NEAR(p.step, 0.1f, 1e-5);
  EXPECT_EQ(p.sigY(2, 1), 1.0f);
  EXPECT_FALSE(load(file("b.6t1", "no file line\n"), 55, 1));
  EXPECT_EQ(last_box(), "Tavimore message: 6T1 data | => Erroneous format ! | style 0");
}

TEST_F(Lab, DqlFiles) {
  ASSERT_TRUE(load(file("a.dql", "Alpha1=1.5406\n[Data]\nAngle,Counts,\n10.0,0,\n10.1,16,\n"), 9));
  const int32_t k = p.Npat;
  EXPECT_EQ(p.nombre_de_points(k), 2);
  EXPECT_FLOAT_EQ(p.longueur_d_onde(k), 1.5406f);
  EXPECT_EQ(p.sigY(1, 1), 1.0f);  // a zero count weighs 1
  EXPECT_EQ(p.sigY(2, 1), 4.0f);
  EXPECT_FALSE(load(file("b.dql", "Alpha1=1.5406\n"), 9, 1));
  EXPECT_FALSE(load(file("c.dql", "[Data]\ntitles\n10.0 5\n"), 9, 1));
}

}  // namespace
