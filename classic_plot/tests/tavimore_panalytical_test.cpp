// The PANalytical and old Philips readers of format 13 through the loading dispatcher: the
// header values, fixed-field and free-format data, implied decimals, point limits, short
// files and the messages of files they cannot read.
#include <cmath>
#include <fstream>
#include <map>

#include "classic_plot/tests/tavimore_pattern_test_support.h"

namespace {

using tvm_test::PatternLoading;
namespace it = kit::items;
using Lines = std::vector<std::string>;

class Panalytical : public PatternLoading {
 protected:
  void SetUp() override {
    PatternLoading::SetUp();
    p.log_file_name = dir.path("tavimore.log");
  }
  std::string last_box() const {
    const auto b = it::log().of("box");
    return b.empty() ? "" : b.back();
  }
  tvm::Tavimore_params& p = store();
};

// A UDF file of the range 10.00 to 10.00 + 0.02 (n - 1): eight 8-character fields a line.
std::string udf(int n) {
  std::string t = "SampleIdent,quartz ,/\nLabdaAlpha1, 1.54060 ,/\nLabdaAlpha2, 1.54443 ,/\nRatioAlpha21, 0.50000 ,/\n"
                  "DataAngleRange, 10.0000, " + std::to_string(10.0 + 0.02 * (n - 1)) + ",/\nScanStepSize, 0.020,/\nRawScan\n";
  for (int i = 0; i < n; ++i) {
    const std::string v = std::to_string(100 + i);
    t += std::string(8 - v.size(), ' ') + v + (i + 1 == n ? "/\n" : (i % 8 == 7 ? ",\n" : ","));
  }
  return t;
}

TEST_F(Panalytical, Udf) {
  for (int n : {20, 16}) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(load(file("a.udf", udf(n)), 13));
    const int32_t k = p.Npat;
    EXPECT_EQ(p.nombre_de_points(k), n);
    EXPECT_FLOAT_EQ(p.Y(n, k), float(100 + n - 1));
    EXPECT_FLOAT_EQ(p.Y(9, k), 108.0f);
    EXPECT_NEAR(p.X(n, k), 10.0f + 0.02f * float(n - 1), 1e-5);
    EXPECT_FLOAT_EQ(p.longueur_d_onde(k), 1.5406f);
    EXPECT_FLOAT_EQ(p.ratio_I, 0.5f);
  }
  EXPECT_EQ(p.npts, 0);
  // A wavelength line whose value ends before column 23: alpha1 unchanged, no message.
  p.alpha1 = 1.2f;
  std::string shorter = udf(8);
  shorter.replace(shorter.find("LabdaAlpha1, 1.54060 ,/"), 23, "LabdaAlpha1, 1.5406,/");
  ASSERT_TRUE(load(file("b.udf", shorter), 13));
  EXPECT_FLOAT_EQ(p.longueur_d_onde(p.Npat), 1.2f);
  // No RawScan line: the erroneous format.
  EXPECT_FALSE(load(file("c.udf", "SampleIdent,x,/\n"), 13, 1));
  EXPECT_NE(last_box().find("! Erroneous format !"), std::string::npos);
}

std::string jcp(int declared, const Lines& data, bool end = true) {
  std::string t = "## TITLE= corundum\n##$WAVELENGTH ALPHA1= 1.5406\n## FIRSTX= 10.000\n## LASTX= 10.2\n## DELTAX= 0.02\n"
                  "## NPOINTS= " + std::to_string(declared) + "\n## XYDATA= X++<Y..Y>\n";
  for (const std::string& d : data) t += d + "\n";
  return t + (end ? "## END=\n" : "");
}

TEST_F(Panalytical, Jcp) {
  // Implied decimals: "250" is 0.250; ten declared points give ten.
  const Lines data = {"    10000        250        500       1000       2000       4000",
                      "    10100       8000      16000      32000      64000     128000"};
  ASSERT_TRUE(load(file("a.jcp", jcp(10, data)), 13));
  const int32_t k = p.Npat;
  EXPECT_EQ(p.nombre_de_points(k), 10);
  EXPECT_FLOAT_EQ(p.Y(1, k), 0.25f);
  EXPECT_FLOAT_EQ(p.Y(10, k), 128.0f);
  EXPECT_FLOAT_EQ(p.X(1, k), 10.0f);
  EXPECT_NEAR(p.X(7, k), 10.12f, 1e-5);
  EXPECT_EQ(p.legend_main.text.trim(), " corundum");
  // Eleven declared, two lines read: the eleventh is 0 and the log says so.
  p.log_file = true;
  ASSERT_TRUE(load(file("b.jcp", jcp(11, data)), 13));
  EXPECT_EQ(p.nombre_de_points(p.Npat), 11);
  EXPECT_EQ(p.Y(11, p.Npat), 0.0f);
  EXPECT_EQ(p.sigY(11, 1), 1.0f);
  // Without "## END=" nothing loads.
  EXPECT_FALSE(load(file("c.jcp", jcp(10, data, false)), 13, 1));
  EXPECT_NE(last_box().find("! Erroneous format !"), std::string::npos);
}

TEST_F(Panalytical, Csv) {
  const std::string head = "Title 1,quartz\nK-Alpha1 wavelength,1.5406\nData angle range,10.0,10.04\nScan step size,0.02\n";
  ASSERT_TRUE(load(file("a.csv", head + "No. of points,3\n[Scan points]\nAngle,Intensity\n10.00,0\n10.02,-4\n10.04,9\n"), 13));
  const int32_t k = p.Npat;
  EXPECT_EQ(p.nombre_de_points(k), 3);
  EXPECT_FLOAT_EQ(p.X(2, k), 10.02f);
  EXPECT_EQ(p.sigY(1, 1), 1.0f);  // a zero intensity
  EXPECT_EQ(p.sigY(2, 1), 2.0f);  // and -4
  EXPECT_FLOAT_EQ(p.Y(3, k), 9.0f);
  // More points than MaxPoints: the report, then MaxPoints points.
  start_store(15, 2);
  ASSERT_TRUE(load(file("b.csv", head + "No. of points,3\n[Scan points]\nAngle,Intensity\n10.00,1\n10.02,4\n10.04,9\n"), 13, 1));
  EXPECT_EQ(store().nombre_de_points(store().Npat), 2);
  EXPECT_NE(last_box().find("! NPTS = 2."), std::string::npos);
  // The end right after "[Scan points]".
  EXPECT_FALSE(load(file("c.csv", head + "No. of points,3\n[Scan points]\n"), 13, 2));
  EXPECT_NE(last_box().find("! Erroneous format !"), std::string::npos);
}

TEST_F(Panalytical, Xrdml) {
  const std::string head = "<?xml version=\"1.0\"?>\n<dataPoints>\n<positions axis=\"2Theta\" unit=\"deg\">\n"
                           "<startPosition>10.0</startPosition>\n<endPosition>10.5</endPosition>\n</positions>\n";
  // A well-formed document whose intensities run over three lines, each but the last ended
  // by "!".
  ASSERT_TRUE(load(file("a.xrdml", head + "<intensities unit=\"counts\">1 2 3 !\n4 5 !\n6</intensities>\n</dataPoints>\n"),
                   13));
  const int32_t k = p.Npat;
  EXPECT_EQ(p.nombre_de_points(k), 6);
  EXPECT_FLOAT_EQ(p.Y(6, k), 6.0f);
  EXPECT_FLOAT_EQ(p.step, 0.1f);
  EXPECT_FLOAT_EQ(p.X(6, k), 10.5f);
  // One value: step 0.
  ASSERT_TRUE(load(file("b.xrdml", head + "<intensities unit=\"counts\">7</intensities>\n</dataPoints>\n"), 13));
  EXPECT_EQ(p.step, 0.0f);
  EXPECT_EQ(p.nombre_de_points(p.Npat), 1);
  const struct {
    std::string text, box;
  } bad[] = {
      {"<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>ten</startPosition>\n", "position is not a number"},
      {head + "<intensities unit=\"counts\">1 2 3\n", "! Erroneous format !"},
      {head, "\"<intensities unit=\"counts\">\" string has not been found"},
  };
  for (const auto& b : bad) {
    EXPECT_FALSE(load(file("c.xrdml", b.text), 13, 1));
    EXPECT_NE(last_box().find(b.box), std::string::npos) << last_box();
  }
}

std::string philips_scan(int number, const Lines& y) {
  std::string t = std::to_string(y.size() - 1) + "\n" + std::to_string(number) + "\n1000\n100\n" +
                  std::to_string(100 + y.size()) + "\n";
  for (const std::string& v : y) t += v + "\n";
  return t;
}

TEST_F(Panalytical, OldPhilips) {
  ASSERT_TRUE(load(file("philips", philips_scan(1, {"0", "-4", "9"})), 13));
  EXPECT_FALSE(p.file_type.Old_Philips_multi);
  const int32_t k = p.Npat;
  EXPECT_EQ(p.nombre_de_points(k), 3);
  EXPECT_FLOAT_EQ(p.THmin, 10.0f);
  EXPECT_FLOAT_EQ(p.step, (10.3f - 10.0f) / 1.5f);  // over npts - 1.5
  EXPECT_EQ(p.sigY(1, 1), 1.0f);
  EXPECT_EQ(p.sigY(2, 1), 2.0f);
  // Two and three scans fill consecutive slots and are titled "scan_#".
  start_store(15, 15000);
  ASSERT_TRUE(load(file("two", philips_scan(1, {"1", "2"}) + philips_scan(2, {"3", "4", "5"})), 13));
  EXPECT_EQ(store().Npat, 2);
  EXPECT_TRUE(store().file_type.Old_Philips_multi);
  EXPECT_EQ(store().data_file(2).title.trim(), "scan_#2");
  EXPECT_EQ(store().nombre_de_points(2), 3);
  start_store(15, 15000);
  ASSERT_TRUE(load(file("three", philips_scan(1, {"1"}) + philips_scan(2, {"3"}) + philips_scan(3, {"5", "6"})), 13));
  EXPECT_EQ(store().Npat, 3);
  // More scans than slots: those that fit are kept, with the message.
  start_store(5, 100);
  std::string six;
  for (int s = 1; s <= 6; ++s) six += philips_scan(s, {"1", "2"});
  ASSERT_TRUE(load(file("six", six), 13, 1));
  EXPECT_EQ(store().Npat, 5);
  EXPECT_NE(last_box().find("! Only 5 scans kept"), std::string::npos) << last_box();
}

}  // namespace

namespace {

// The CPI, UDF, XRDML and UXD fixtures give the X and Y that xyconv (libxy-bin) reads.
TEST_F(Panalytical, FixturesReadAsXyconvReadsThem) {
  std::map<std::string, std::vector<std::pair<float, float>>> expected;
  std::ifstream in(fixture("xyconv_readers.tsv"));
  for (std::string l; std::getline(in, l);) {
    if (l.empty() || l[0] == '#') continue;
    const std::size_t a = l.find('\t'), b = l.find('\t', a + 1);
    expected[l.substr(0, a)].emplace_back(std::stof(l.substr(a + 1, b - a - 1)), std::stof(l.substr(b + 1)));
  }
  ASSERT_EQ(expected.size(), 4u);
  const std::pair<const char*, int32_t> files[] = {
      {"quartz.cpi", 12}, {"quartz.udf", 13}, {"quartz.xrdml", 13}, {"quartz.uxd", 9}};
  p.uxd_type = true;  // counts shown, without the question
  for (const auto& [name, format] : files) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(load(fixture(name), format));
    const auto& points = expected[name];
    const int32_t k = p.Npat;
    ASSERT_EQ(p.nombre_de_points(k), static_cast<int32_t>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_NEAR(p.X(int32_t(i) + 1, k), points[i].first, 1e-4) << i;
      EXPECT_FLOAT_EQ(p.Y(int32_t(i) + 1, k), points[i].second) << i;
    }
  }
}

}  // namespace
