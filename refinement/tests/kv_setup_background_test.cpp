// The background at set-up: BK of every kind against numpy and scipy, the interpolation end
// rules, the background file, additional profiles, the model and parameter listings, the codes
// fixed in excluded regions and the Fourier-filtering size limit.
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "kv_setup_test_support.h"

namespace kv_test {
namespace {

using kv::pat;

// One reference case of the numpy and scipy file. Both coef and points end up in the same
// coefficient slots: load writes coef first and then the point heights from slot 1 on, so a case
// that gives both keeps only the coefficients beyond its last point. bk holds the expected
// background, one value for each x.
struct BkCase {
  std::string name;
  std::map<std::string, double> param;
  std::vector<float> coef, x;
  std::vector<std::pair<float, float>> points;
  std::vector<double> bk;
};

// Takes the stream by reference, so it goes on behind the key word that read_cases has already
// consumed. Reading stops at the first token that is not a number and drops the rest of the line;
// a line with no numbers gives an empty vector.
std::vector<float> floats(std::istringstream& in) {
  std::vector<float> v;
  float f;
  while (in >> f) v.push_back(f);
  return v;
}

// Reads a file of lines that begin with a key word. A "case" line opens a new record and the other
// keys fill cases.back(), so "case" has to come before them. Unknown keys and blank lines are
// passed over. A file that cannot be opened gives an empty vector, which the size assertion in the
// numpy test turns into a failure.
std::vector<BkCase> read_cases() {
  std::ifstream in(murv_test::data_path("setup_background_numpy.txt"));
  std::vector<BkCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    // The comma fixes the order: the record is appended first, and only then does cases.back()
    // name it and receive the name.
    if (key == "case") cases.emplace_back(), s >> cases.back().name;
    else if (key == "param") {
      std::string k;
      double v;
      s >> k >> v;
      cases.back().param[k] = v;
    } else if (key == "coef") cases.back().coef = floats(s);
    else if (key == "points") {
      // The key line carries just the number of pairs; the pairs follow on lines of their own. The
      // inner getline reuses the variable line, which does no harm because s holds its own copy of
      // the text.
      int n;
      s >> n;
      // The count is tested before getline runs, so the line after the last pair is left for the
      // outer loop. With n = 2, exactly two lines are taken here and the next key line is still
      // unread.
      for (int i = 0; i < n && std::getline(in, line); ++i) {
        std::istringstream ps(line);
        float a, b;
        ps >> a >> b;
        cases.back().points.emplace_back(a, b);
      }
    } else if (key == "x") cases.back().x = floats(s);
    else if (key == "bk") {
      double d;
      while (s >> d) cases.back().bk.push_back(d);
    }
  }
  return cases;
}

// Adds a loader for the reference cases to the set-up fixture. The tests with hand-made data fill
// the pattern controls themselves and use only what the base class offers.
class BackgroundTest : public SetupTest {
 protected:
  // A pattern of points x (constant step) with the case's kind, limits and coefficients.
  void load(const BkCase& c) {
    // The numpy test loads its cases one after another, so the state is restarted for each;
    // coefficients of a case with many terms would otherwise still stand behind those of a shorter
    // one.
    restart();
    start(1);
    kv::Pattern_Controls& pc = pat(1);
    // at() throws when the case has no such parameter, so an incomplete record fails loudly
    // instead of running with a zero.
    const auto p = [&](const char* k) { return c.param.at(k); };
    // The kind of background is split in two: Nba holds the magnitude and Bkg_Sign the sign. Kind
    // -5, for example, is Nba = 5 with Bkg_Sign = -1.
    pc.Nba = int32_t(p("nba")), pc.Bkg_Sign = int32_t(p("sign"));
    pc.Bkpos = float(p("bkpos")), pc.Lambda_Pair(1) = float(p("lambda"));
    pc.Thmin = float(p("thmin")), pc.Thmax = float(p("thmax")), pc.Step = float(p("step"));
    pc.Uni = int32_t(p("uni"));
    for (std::size_t j = 0; j < c.coef.size(); ++j) coeff(int32_t(j) + 1) = c.coef[j];
    // Positions go to the pattern controls while the heights share the coefficient array. The
    // vectors count from 0 and the program's arrays from 1, hence the j + 1 on both.
    for (std::size_t j = 0; j < c.points.size(); ++j) {
      pc.Bkg_Position(int32_t(j) + 1) = c.points[j].first;
      coeff(int32_t(j) + 1) = c.points[j].second;
    }
    kv::data().NPTS(1) = int32_t(c.x.size());
    kv::data().CONST_STEP(1) = 1;
    for (std::size_t i = 0; i < c.x.size(); ++i) kv::arrays().TXV(int32_t(i) + 1, 1) = c.x[i];
  }
};

TEST_F(BackgroundTest, EveryKindAgreesWithNumpyAndScipy) {
  const std::vector<BkCase> cases = read_cases();
  // Without this fixed count, a missing or shortened data file would leave the loop with little or
  // nothing to compare and the test would still pass.
  ASSERT_EQ(cases.size(), 8u);
  for (const BkCase& c : cases) {
    load(c);
    kv::set_background_values(1);
    double worst = 0;
    for (std::size_t i = 0; i < c.x.size(); ++i) {
      // The vector bk is indexed with the positions of x, so a case must give at least as many
      // expected values as points.
      const double got = kv::arrays().BK(int32_t(i) + 1, 1), want = c.bk[i];
      // The error is relative for expected values above 1 in size and absolute below. An error of
      // 0.002 on 200 counts as 1e-5, and so does an error of 0.00001 on 0.5, which keeps values
      // near zero from blowing up the ratio.
      worst = std::max(worst, std::fabs(got - want) / std::max(1.0, std::fabs(want)));
    }
    EXPECT_LT(worst, c.name == "chebychev" ? 1e-4 : 2e-5) << c.name;  // 24 terms of float cosines
  }
}

TEST_F(BackgroundTest, InterpolationEndRules) {
  // Linear: a first point at Thmin still fills BK(1..i1), a last point at Thmax is duplicated;
  // points closer than 1e-4 give a flat segment at the first height.
  restart();
  start(1);
  kv::Pattern_Controls& pc = pat(1);
  // The limits give (20 - 10) / 1 + 1 = 11 points, and the loop below puts point i at 9 + i, so
  // the grid runs from 10 to 20.
  pc.Thmin = 10.0f, pc.Step = 1.0f, pc.Thmax = 20.0f, pc.Nba = 3, pc.Bkg_Sign = 1;
  kv::data().NPTS(1) = 11, kv::data().CONST_STEP(1) = 1;
  for (int32_t i = 1; i <= 11; ++i) kv::arrays().TXV(i, 1) = 9.0f + float(i);
  pc.Bkg_Position(1) = 10.0f, coeff(1) = 50.0f;
  pc.Bkg_Position(2) = 15.0f, coeff(2) = 60.0f;
  // Only 0.00005 beyond the second point, below the 1e-4 limit, yet still a distinct float: near
  // 15 neighbouring floats are about 1e-6 apart. The height 10 must therefore show up only after x
  // = 15.
  pc.Bkg_Position(3) = 15.00005f, coeff(3) = 10.0f;
  kv::arrays().BK(16, 1) = -1.0f;
  kv::set_background_values(1);
  EXPECT_FLOAT_EQ(kv::arrays().BK(1, 1), 50.0f);
  // Point 3 lies at x = 12, two fifths of the way from 10 to 15: 50 + (60 - 50) * 2 / 5 = 54.
  EXPECT_FLOAT_EQ(kv::arrays().BK(3, 1), 54.0f);
  EXPECT_FLOAT_EQ(kv::arrays().BK(6, 1), 60.0f);   // x = 15: the flat segment's first height
  EXPECT_FLOAT_EQ(kv::arrays().BK(11, 1), 10.0f);  // held to Thmax by the appended point
  // Spline: x1 = Thmin fills nothing before the spline; the last point at Thmax is not doubled.
  pc.Nba = 6, pc.Bkg_Sign = -1;
  const float xs[6] = {10, 12, 14, 16, 18, 20}, hs[6] = {5, 7, 6, 8, 7, 9};
  for (int32_t j = 1; j <= 6; ++j) pc.Bkg_Position(j) = xs[j - 1], coeff(j) = hs[j - 1];
  kv::set_background_values(1);
  // Knots stand 2 apart on a grid of step 1, so knot j falls on point 1 + 2 * j: knot 3 at x = 16
  // is point 7 and must give 8. A spline passes through its knots, which is why the given heights
  // can serve as expected values.
  for (int32_t j = 0; j < 6; ++j) EXPECT_NEAR(kv::arrays().BK(1 + 2 * j, 1), hs[j], 1e-5f) << xs[j];
}

// Kind 1 with a positive sign takes the background from a file. CONST_STEP selects the layout: a
// plain run of values when it is 1, one (x, y) pair on each line when it is 0.
TEST_F(BackgroundTest, BackgroundFileByStepOrByLines) {
  restart();
  start(1);
  pat(1).Nba = 1, pat(1).Bkg_Sign = 1;
  kv::data().NPTS(1) = 4;
  kv::data().CONST_STEP(1) = 1;
  // Four values over two lines after the title. BK(4) = 4 shows that reading runs on across the
  // line end until NPTS values are there.
  write_text("pat1.bac", "title\n1 2\n3 4\n");
  kv::set_background_values(1);
  EXPECT_FLOAT_EQ(kv::arrays().BK(4, 1), 4.0f);
  // Lines of (x, y): comments skipped, at most NPTS values, the missing ones 0.
  kv::data().CONST_STEP(1) = 0;
  // A value planted beforehand, so that the 0 expected at point 4 has to be written by the call
  // and cannot be a leftover.
  kv::arrays().BK(4, 1) = 99.0f;
  // The comment marks come once after blanks and once in the first column. Three pairs remain for
  // four points, so the fourth is the missing one.
  write_text("pat1.bac", "title\n  ! comment\n 10 1.5\n11 2.5\n!x\n12 3.5\n");
  kv::set_background_values(1);
  EXPECT_FLOAT_EQ(kv::arrays().BK(1, 1), 1.5f);
  EXPECT_FLOAT_EQ(kv::arrays().BK(3, 1), 3.5f);
  EXPECT_FLOAT_EQ(kv::arrays().BK(4, 1), 0.0f);
  // A short constant-step file stops.
  kv::data().CONST_STEP(1) = 1;
  // Two values where NPTS asks for four. Unlike the (x, y) layout, which fills up with zeros, this
  // layout treats a short file as fatal.
  write_text("pat1.bac", "title\n1 2\n");
  EXPECT_EQ(stop_text([] { kv::set_background_values(1); }), " End of file *.BAC");  // the box shows the text trimmed
  EXPECT_TRUE(contains(lines(), kv::message_line_text(
      " => Background file pat1.bac at line 2: the file ends or cannot be read",
                                                      kv::MessageForm::Window_Area)));
  // A value that is not a finite number stops at its line, in either layout.
  const struct NotFinite {
    int32_t const_step;
    const char* text;
    const char* what;
  } not_finite[] = {
      {1, "title\n1 2\n3 NaN\n",
       " => Background file pat1.bac at line 2: value 4 of the list read from this line on is not a finite number"},
      {0, "title\n10 1.5\n! c\n11 Infinity\n",
       " => Background file pat1.bac at line 4: a background value that is not a finite number"}};
  for (const NotFinite& c : not_finite) {
    SCOPED_TRACE(c.text);
    kv::data().CONST_STEP(1) = c.const_step;
    write_text("pat1.bac", c.text);
    EXPECT_EQ(stop_text([] { kv::set_background_values(1); }), " Background value not a finite number");
    EXPECT_TRUE(contains(lines(), kv::message_line_text(c.what, kv::MessageForm::Window_Area)));
  }
  kv::data().CONST_STEP(1) = 1;
  // The file left by the previous block has to go first, or the call would open it. The message
  // names both places tried, the run's own name and the pattern's.
  EXPECT_EQ(stop_text([] { std::remove("pat1.bac"); kv::set_background_values(1); }),
            " => Error opening a BAC-file: job.bac   - or - pat1.bac");
}

// Covers the path of the extra profiles: read_extra_background_files stores and lists them, then
// set_background_values adds them, weighted, to the ordinary background. The order matters, since
// the second call uses what the first has stored.
TEST_F(BackgroundTest, AdditionalProfilesAreReadListedAndAdded) {
  start(1);
  kv::Pattern_Controls& pc = pat(1);
  pc.MORE = 2, pc.Extra_Bkg_Count = 2, pc.Nba = 0, pc.Bkg_Sign = 1, pc.Bkpos = 10.0f, pc.Ins = 0;
  // Only the first profile is given a code and is read from extra.bac. The second has none and
  // falls back to the pattern's code with the profile number, pat1_2.bac.
  pc.Extra_Bkg_Code(1) = "extra";
  kv::data().NPTS(1) = 3;
  for (int32_t i = 1; i <= 3; ++i) kv::arrays().TXV(i, 1) = float(i);
  // With Nba = 0 and only the first coefficient set, the polynomial is a constant 1, so what
  // exceeds 1 in BK comes from the profiles.
  coeff(1) = 1.0f;
  // Slots 278 and 279 hold the factors of profiles 1 and 2 in the linear combination. The code of
  // the second is not set and is listed as 0.0000.
  coeff(278) = 2.0f, coeff(279) = 10.0f, code(278) = 31.0f;
  write_text("extra.bac", "title\n1 2 3\n");
  write_text("pat1_2.bac", "title\n0.5\n0.5 0.5\n");
  kv::read_extra_background_files(1);
  kv::set_background_values(1);
  // At point 3 the parts are 1 from the polynomial, 2 * 3 from the first profile and 10 * 0.5 from
  // the second, 12 in total.
  EXPECT_FLOAT_EQ(kv::arrays().BK(3, 1), 1.0f + 2.0f * 3.0f + 10.0f * 0.5f);
  EXPECT_FLOAT_EQ(kv::extra_background_value(2, 1, 1), 2.0f);  // what the cycles read
  // Point 4 lies beyond the three points of the pattern, and the lookup answers 0 there.
  EXPECT_FLOAT_EQ(kv::extra_background_value(4, 1, 1), 0.0f);
  const std::vector<std::string> out = listing();
  EXPECT_EQ(out, (std::vector<std::string>{"", " => Additional background profiles read :  2",
                                           "    Coefficients of the linear combination and codes : ",
                                           "      2.0000     10.0000", "     31.0000      0.0000",
                                           "    Background profile #1 read from file: extra.bac",
                                           "    Background profile #2 read from file: pat1_2.bac", " "}));
}

// With Ins = 10 the profile comes as (x, y) lines and a bad line costs only its own point; in the
// plain layout of the second half an unreadable value stops the run.
TEST_F(BackgroundTest, AdditionalProfilesOfXyFilesAndTheirFailures) {
  start(1);
  kv::Pattern_Controls& pc = pat(1);
  pc.MORE = 3, pc.Extra_Bkg_Count = 1, pc.Ins = 10;
  kv::data().NPTS(1) = 4;
  // The first six lines are passed over, so "10 7" belongs to point 1, "bad" to point 2 and "12 9"
  // to point 3. The file then ends, leaving point 4 without a value.
  write_text("pat1_1.bac", "1\n2\n3\n4\n5\n6\n10 7\nbad\n12 9\n");
  kv::read_extra_background_files(1);
  const fio::Array<float, 3>& e = kv::setup().Extra_Bkg_Profile;
  EXPECT_FLOAT_EQ(e(1, 1, 1), 7.0f);
  EXPECT_FLOAT_EQ(e(2, 1, 1), 0.0f);
  EXPECT_FLOAT_EQ(e(3, 1, 1), 9.0f);
  // Two points are reported, each for its own reason: point 2 could not be read and point 4 lies
  // past the end of the file.
  const std::vector<std::string> shown = lines();
  EXPECT_TRUE(contains(shown, kv::message_line_text(" Read background has been nullified at point:      2",
                                                    kv::MessageForm::Window_Area)));
  EXPECT_TRUE(contains(shown, kv::message_line_text(" Read background has been nullified at point:      4",
                                                    kv::MessageForm::Window_Area)));
  restart();
  // The first half of the test has written this very file, and the opening error can only appear
  // once it is gone.
  std::remove("pat1_1.bac");
  start(1);
  pat(1).MORE = 2, pat(1).Extra_Bkg_Count = 1;
  kv::data().NPTS(1) = 4;
  EXPECT_EQ(stop_text([] { kv::read_extra_background_files(1); }),
            " Error opening additional background file: pat1_1.bac");
  // The third of four values is not a number, which differs from the previous step: the file
  // opens, and the reading fails.
  write_text("pat1_1.bac", "title\n1 2 x\n");
  EXPECT_EQ(stop_text([] { kv::read_extra_background_files(1); }),
            " Error reading background profile in the file: pat1_1.bac");
}

// Magnitude and sign together choose the text: 1 is a file and -1 the Debye-like function, while
// from larger magnitudes such as 12 and 7 the sign decides between spline and straight lines.
TEST_F(BackgroundTest, ModelLineByKind) {
  struct Case {
    int32_t nba, sign;
    std::string line;
  };
  const Case cases[] = {
      {0, 1, " => Background refined by polynomial function"},
      {1, 1, " => Background read from file"},
      {1, -1, " => Background refined by Debye-like and Polynomial functions"},
      {2, -1, " => Background adjusted by Fourier filtering "},
      {3, -1, " => Background adjusted by 12-terms polynomial function "},
      {4, -1, " => Background adjusted by 12/18-terms cosine Fourier series "},
      {5, -1, " => Background adjusted by 24-terms Chebychev polynomials "},
      {12, -1, " => Background interpolated by cubic splines between the   12 points given"},
      {7, 1, " => Background linearly interpolated between the    7 points given"},
  };
  for (const Case& c : cases) {
    restart();
    start(1);
    // Ppl starts at 0 so that the change made for Fourier filtering, kind -2, can be seen. The
    // value 2 it then gets is the one for which the output options list the generated background
    // file.
    pat(1).Nba = c.nba, pat(1).Bkg_Sign = c.sign, pat(1).Ppl = 0;
    kv::write_background_kind(1);
    EXPECT_EQ(listing(), std::vector<std::string>{c.line});
    EXPECT_EQ(pat(1).Ppl, c.nba == 2 && c.sign == -1 ? 2 : 0);
  }
}

TEST_F(BackgroundTest, ParameterListingByKind) {
  struct Case {
    int32_t nba, sign;
    std::vector<std::string> want;
  };
  const std::string six_codes = "        0.00        0.00        0.00        0.00        0.00        0.00";
  const Case cases[] = {
      {0, 1, {" => Background parameters and codes ==>", " => Origin of polynomial at 2theta/TOF/E(KeV):   40.000  ",
              "  1.0000      2.0000      3.0000      4.0000      5.0000      6.0000    ",
              "       11.00        0.00        0.00        0.00        0.00        0.00"}},
      {1, 1, {"", " => Background read from file and transformed according to:",
              "    Back(2q) = a * BackRead[ (1+c)*2q+d ] + b", "",
              " => Background coefficients a,b,c,d and codes ==>", "",
              "              1.000000    2.000000    3.000000    4.000000",
              "                 11.00        0.00        0.00        0.00"}},
      {2, -1, {" => Window for Fourier filtering :   20.40"}},
      {6, 1, {}},
  };
  for (const Case& c : cases) {
    restart();
    start(1);
    pat(1).Nba = c.nba, pat(1).Bkg_Sign = c.sign, pat(1).Bkpos = 40.0f, pat(1).Fourier_Window = 20.4f;
    // Each coefficient equals its own index, so a printed number tells which slot it came from.
    // Only code(1) differs from zero, which shows where the row of codes begins.
    for (int32_t j = 1; j <= 24; ++j) coeff(j) = float(j);
    code(1) = 11.0f;
    kv::write_background_parameters(1);
    EXPECT_EQ(listing(), c.want) << c.nba;
  }
  // For these kinds only the length of the listing is compared, so a change of wording passes here
  // while an added or dropped line does not.
  for (int32_t nba : {1, 3, 4, 5}) {  // -1, -3, -4, -5: the number of lines
    restart();
    start(1);
    pat(1).Nba = nba, pat(1).Bkg_Sign = -1;
    kv::write_background_parameters(1);
    const std::size_t want = nba == 1 ? 12u : nba == 3 ? 6u : nba == 4 ? 7u : 9u;
    EXPECT_EQ(listing().size(), want) << -nba;
  }
}

// Checks that a point inside an excluded region loses its refinement code, with both region limits
// counted as inside.
TEST_F(BackgroundTest, PointsListedAndCodesFixedInExcludedRegions) {
  start(1);
  kv::Pattern_Controls& pc = pat(1);
  pc.Nba = 6, pc.Bkg_Sign = 1, pc.Nex = 2, pc.Bkg_Refined_Flag = true;
  pc.Excl_Low(1) = 0.0f, pc.Excl_High(1) = 12.0f, pc.Excl_Low(2) = 50.0f, pc.Excl_High(2) = 60.0f;
  // Points 5 and 12 fall in the region 0 to 12, points 50 and 55 in the region 50 to 60; 30 and
  // 100 are outside. The values 12 and 50 sit exactly on a limit.
  const float xs[6] = {5, 12, 30, 50, 55, 100};
  // The loop has no braces: commas join position, height and code into one statement that runs
  // over the line end, so the code on the next line is still set for each j. The codes become 11,
  // 21, up to 61.
  for (int32_t j = 1; j <= 6; ++j) pc.Bkg_Position(j) = xs[j - 1], coeff(j) = 100.0f + float(j),
  code(j) = 10.0f * float(j) + 1.0f;
  kv::write_background_points(1);
  for (int32_t j : {1, 2, 4, 5}) EXPECT_FLOAT_EQ(code(j), 0.0f) << j;
  EXPECT_FLOAT_EQ(code(3), 31.0f);
  const std::vector<std::string> out = listing();
  // Two heading lines, six points, two separating lines and four messages for the fixed points
  // make 14.
  ASSERT_EQ(out.size(), 14u);
  EXPECT_EQ(out[0], " => Background ==> ");
  EXPECT_EQ(out[1], "    Position   Intensity");
  // The code is listed as 11.00 although it ends up as 0: the table is written before the codes
  // are cleared.
  EXPECT_EQ(out[2], "        5.00      101.00       11.00");
  EXPECT_EQ(out[8], "");
  EXPECT_EQ(out[9], " ");
  EXPECT_EQ(out[10], " => Background height fixed to      101.00 at point (in excluded region):         5.00");
  EXPECT_EQ(out[13], " => Background height fixed to      105.00 at point (in excluded region):        55.00");
  // A spline background (Nba negative) keeps its codes; a file background lists no points.
  restart();
  start(1);
  pat(1).Nba = 6, pat(1).Bkg_Sign = -1, pat(1).Nex = 1, pat(1).Bkg_Refined_Flag = true, pat(1).Bkg_File_Flag = true;
  pat(1).Excl_High(1) = 100.0f;
  code(1) = 11.0f;
  kv::write_background_points(1);
  EXPECT_FLOAT_EQ(code(1), 11.0f);
  EXPECT_TRUE(listing().empty());
}

// The size needed is a power of two not below 2 * (3000 + 20.4) = 6040.8. As 4096 is too small,
// that is 8192. A limit of 8000 stops the run, while a limit of exactly 8192 is accepted.
TEST_F(BackgroundTest, FourierFilteringNeedsAPowerOfTwoWithinMaxPoint) {
  for (int32_t max_point : {8000, 8192}) {
    restart();
    start(1, max_point);
    pat(1).Fourier_Window = 20.4f;
    kv::data().NPTS(1) = 3000;
    // stop_text gives back the text of the stop, or nullopt when the call returns normally, so one
    // call serves both outcomes.
    const std::optional<std::string> s = stop_text([] { kv::check_fourier_limit(1); });
    if (max_point == 8192) {
      EXPECT_EQ(s, std::nullopt);
      continue;
    }
    EXPECT_EQ(s, " You should diminish your maximum 2Theta/TOF/En !");
    const std::vector<std::string> shown = lines();
    EXPECT_TRUE(contains(shown, kv::message_value_text(" Power of 2 higher than 2*(NPTS+FWINDOW)-> M(2^k)= ", 8192,
                                                       0.0f, 1, kv::MessageForm::Window_Area)));
  }
}

}  // namespace
}  // namespace kv_test
