// The free-format and GSAS readers through the loading dispatcher: headers, column
// layouts, repeated abscissae, deviations, the time-of-flight rule, the engine's XYDATA
// files, GSAS banks and kinds with every message.
#include <cmath>

#include "classic_plot/tests/tavimore_pattern_test_support.h"

namespace {

using tvm_test::PatternLoading;
namespace it = kit::items;

// ---- free format ------------------------------------------------------------------------

struct Free_case {
  // Goes into SCOPED_TRACE, so a failed expectation names the row it came from.
  const char* what;
  const char* name;
  const char* text;
  int32_t format;
  int32_t npat, points;
  // When the file gives no deviations, sigma holds the square root of the intensity, as in 9
  // giving 3. A row may list fewer points here than in points, because the loop runs over the
  // length of x.
  std::vector<float> x, y, sigma;  // the first points of slot Npat
  // True in the rows whose third column is taken as deviations, false where sigma is worked out
  // from the intensity.
  bool raw_sigma;
  // The table expects 10 for plain two- and three-column text, GENERAL and XYDATA, and -99 for
  // one-column, .CHI, IGOR and three-column DIFFAX files.
  int32_t kv_format;
};

TEST_F(PatternLoading, FreeFormatLayouts) {
  const Free_case cases[] = {
      {"a dashes line keeps the header", "dash.xy", "Header: 12 34\n----------\n1.0 10\n2.0 20\n", 1, 1, 2, {1, 2},
       {10, 20}, {std::sqrt(10.0f), std::sqrt(20.0f)}, false, 10},
      {"a repeated abscissa is dropped", "dup.xy", "10.0 5\n10.0 7\n10.02 6\n", 1, 1, 2, {10.0f, 10.02f}, {5, 6},
       {std::sqrt(5.0f), std::sqrt(6.0f)}, false, 10},
      {"a blank last line", "blank.xy", "1 4\n2 9\n\n", 1, 1, 2, {1, 2}, {4, 9}, {2, 3}, false, 10},
      {"tabs and commas", "tabs.xy", "1\t4\n2,9\n", 1, 1, 2, {1, 2}, {4, 9}, {2, 3}, false, 10},
      {"three columns: the third is sigma, 0 becomes 1", "three.xy", "1 4 0.5\n2 9 0\n3 0 0.00001\n", 1, 1, 3,
       {1, 2, 3}, {4, 9, 0}, {0.5f, 1, 1}, true, 10},
      {"DIFFAX: x, (ignored), y, sigma from y", "d.spc", "1 100 -4\n2 100 9\n", 16, 1, 2, {1, 2}, {-4, 9}, {2, 3},
       false, -99},
      {"DIFFAX with two columns", "d2.spc", "1 4\n2 9\n", 16, 1, 2, {1, 2}, {4, 9}, {2, 3}, false, 10},
      {"one column: x = 1, 2, 3", "one.dat", "4\n\n9\n16\n", 1, 1, 3, {1, 2, 3}, {4, 9, 16}, {2, 3, 4}, false, -99},
      {"\"10.0,5\" is one column", "comma.dat", "10.0,5\n20.0,6\n", 1, 1, 2, {1, 2}, {10, 20},
       {std::sqrt(10.0f), std::sqrt(20.0f)}, false, -99},
      {"a .CHI file", "pattern.CHI", "title\nheader 1\nheader 2\n3\n1.0 4\n1.5 9\n2.0 16\n", 1, 1, 3, {1.0f, 1.5f, 2.0f},
       {4, 9, 16}, {2, 3, 4}, false, -99},
      {"a folder's .CHI is no extension of its file", "set.CHI/plain", "1 4\n2 9\n", 1, 1, 2, {1, 2}, {4, 9}, {2, 3},
       false, 10},
      {"an IGOR text file", "w.int", "IGOR\nWAVES x y\nBEGIN\n1 4\n2 9\nEND\nX SetScale\n", 1, 1, 2, {1, 2}, {4, 9},
       {2, 3}, false, -99},
      {"a GENERAL file", "g.int", "GENERAL\n2 points\n1 4\n2 9\n", 1, 1, 2, {1, 2}, {4, 9}, {2, 3}, false, 10},
      {"XYDATA with ! lines", "x.xy",
       "XYDATA\nMy title\nINTER 1 1 0\nTEMP 0\nhead\n----\n! more\n! and more\n1 4 0.2\n2 9 0.3\n", 1, 1, 2, {1, 2},
       {4, 9}, {0.2f, 0.3f}, true, 10},
  };
  // Has to come before the loop, because one row writes its file as set.CHI/plain. That row shows
  // that .CHI counts as an extension only at the end of the file's own name.
  file("set.CHI/", "");
  for (const Free_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting afresh for each row is what lets npat be 1 throughout; otherwise patterns from
    // earlier rows could still be counted.
    start_store(15, 15000);
    ASSERT_TRUE(load(file(c.name, c.text), c.format));
    const tvm::Tavimore_params& p = store();
    const int32_t k = p.Npat;
    ASSERT_EQ(k, c.npat);
    // A fatal check, since the loop below reads points by number and a short pattern would make
    // those reads meaningless.
    ASSERT_EQ(p.nombre_de_points(k), c.points);
    for (std::size_t i = 0; i < c.x.size(); ++i) {
      // Points are numbered from 1 in the store, while the expected vectors start at 0.
      const int32_t n = int32_t(i) + 1;
      EXPECT_FLOAT_EQ(p.X(n, k), c.x[i]) << n;
      EXPECT_FLOAT_EQ(p.Y(n, k), c.y[i]) << n;
      EXPECT_FLOAT_EQ(p.sigY(n, 1), c.sigma[i]) << n;
    }
    EXPECT_EQ(bool(p.raw_sigma(k)), c.raw_sigma);
    EXPECT_EQ(p.KV_format(k), c.kv_format);
  }
  // Reads what the last row left in the store, so the XYDATA row with its "My title" line must
  // stay at the end of the table.
  EXPECT_EQ(store().legend_main.text.trim(), "My title");
}

// The first column is the shared x and the other four become patterns 1 to 4. The second line
// starting with 2 repeats an abscissa, so its 99s are dropped in every column and three points
// remain of four lines.
TEST_F(PatternLoading, FiveColumnsFillFourSlots) {
  ASSERT_TRUE(load(fixture("fmt1.xy"), 1));
  draw_columns(4);
  ASSERT_TRUE(load(file("five.xy", "1 10 20 30 40\n2 11 21 31 41\n2 99 99 99 99\n3 12 22 32 42\n"), 1));
  const tvm::Tavimore_params& p = store();
  EXPECT_TRUE(p.file_type.multicolonnes);
  // Four and not five: the pattern loaded beforehand is no longer counted, so a multi-column file
  // starts again at slot 1 instead of being appended.
  EXPECT_EQ(p.Npat, 4);
  for (int32_t j = 1; j <= 4; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(p.nombre_de_points(j), 3);
    // Titles count the columns of the file, x included, so slot 1 is column 2 and slot 4 is column
    // 5.
    EXPECT_EQ(p.data_file(j).title.trim(), "column  " + std::to_string(j + 1));
    EXPECT_FLOAT_EQ(p.X(3, j), 3.0f);
    // The second line is 2 11 21 31 41, so slot 3 expects 1 + 10 * 3 = 31. Columns swapped or
    // shifted by one would fail here.
    EXPECT_FLOAT_EQ(p.Y(2, j), float(1 + 10 * j));
  }
  EXPECT_FALSE(p.sigma(4));
  EXPECT_EQ(p.nb_item, 10);
  // The columns to draw asked once, all four drawn.
  const std::vector<std::string> dialogs = it::log().of("dialog");
  EXPECT_EQ(std::count(dialogs.begin(), dialogs.end(), "open Select columns to plot -"), 1);
  EXPECT_EQ(p.nb_pattern_to_plot, 4);
}

// The two kinds of file differ just in their abscissae, around 1000 against around 10, with the
// same intensities. The kind is therefore decided from the x values, and the test tries both
// orders of loading.
TEST_F(PatternLoading, TimeOfFlightAndAnglesNeverShareAPlot) {
  store().log_file = true;
  store().log_file_name = dir.path("tavimore.log");
  const std::string box = " | ! Constant wavelength data cannot be mixed with time of flight data ! | style 0";
  // Time of flight first: the plot switches; angle data after it are refused.
  ASSERT_TRUE(load(file("tof.xy", "1000 5\n1010 6\n"), 1));
  EXPECT_TRUE(store().data_tof);
  EXPECT_FALSE(store().data_2theta);
  EXPECT_EQ(store().legend_X.text.trim(), "t.o.f. (microsec.)");
  const std::string angles = file("angles.xy", "10 5\n11 6\n");
  // Throughout these tests the third argument is given for loads that are refused with a message
  // box.
  EXPECT_FALSE(load(angles, 1, 1));
  EXPECT_EQ(last_box(), "Tavimore message: " + angles + box);
  // The refused file takes no slot, so the pattern already on the plot stays the only one.
  EXPECT_EQ(store().Npat, 1);
  // A second time-of-flight file is welcome.
  ASSERT_TRUE(load(file("tof2.xy", "2000 5\n2010 6\n"), 1));
  EXPECT_EQ(store().Npat, 2);
  // Angles first: time-of-flight data are refused.
  start_store(15, 15000);
  ASSERT_TRUE(load(angles, 1));
  // Uses the file written in the first half of the test, which is still on disk after the store is
  // started again.
  const std::string tof = dir.path("tof.xy");
  EXPECT_FALSE(load(tof, 1, 1));
  EXPECT_EQ(last_box(), "Tavimore message: " + tof + box);
  EXPECT_NE(dir.read("tavimore.log").find(" => ! Problem: constant wavelength data cannot be mixed with time of flight data !"),
            std::string::npos);
}

TEST_F(PatternLoading, FreeFormatFailuresAreReportedWithTheirMessages) {
  struct Case {
    const char* name;
    const char* text;
    // An @ stands for the full path, which is known only once the file has been written. The
    // closing " | style 0" is common to all rows and is added in the loop.
    const char* box;
  };
  // In same.chi the equal abscissae 1.0 and 1.0 make the load fail, whereas the .xy reader in the
  // layout table silently drops the repeat. In count.chi the fourth line should hold the number of
  // points and holds a word.
  const Case cases[] = {
      {"bad.xy", "1 2\n3 x\n", "Tavimore message: ERROR in file @ | Error reading X and Y data"},
      {"bad1.dat", "4\nabc\n", "Tavimore message: ERROR in file @ | Error reading Y data"},
      {"bad3.xy", "1 2 3\n4 5 z\n", "Tavimore message: ERROR in file @ | Error reading X, Y and sigmas data"},
      {"bad.spc", "1 2 q\n", "Tavimore message: ERROR in file @ | Error reading .spc DIFFAX data"},
      {"same.chi", "t\nh\nh\n3\n1.0 2\n1.0 3\n2 4\n", "Tavimore message: | !! Continuous points have same X =      1.00000 values !!"},
      {"count.chi", "t\nh\nh\nmany\n", "Tavimore message: ERROR in file @ |  ! Error reading the number of points (line 4) !"},
      {"nan.xy", "1 -NaN\n", "Tavimore WARNING: |  ==> Error reading: string  2 is -NaN !!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start_store(15, 15000);
    const std::string path = file(c.name, c.text);
    EXPECT_FALSE(load(path, std::string(c.name).ends_with(".spc") ? 16 : 1, 1));
    std::string box = c.box;
    // Rows without an @ keep their text unchanged.
    if (const std::size_t at = box.find('@'); at != std::string::npos) box.replace(at, 1, path);
    EXPECT_EQ(last_box(), box + " | style 0");
    EXPECT_EQ(store().Npat, 0);
  }
}

TEST_F(PatternLoading, EngineXyDataFileLoadsAsFormatOne) {
  // The refinement program's difference-plus-background file of the PbSO4 example.
  ASSERT_TRUE(load(fixture("pbso4.bac"), 1));
  const tvm::Tavimore_params& p = store();
  EXPECT_EQ(p.nombre_de_points(1), 2920);
  EXPECT_EQ(p.legend_main.text.trim(), "Zero-corrected difference pattern + background of:pbso4n");
  EXPECT_FLOAT_EQ(p.X(1, 1), 10.1294f);
  EXPECT_FLOAT_EQ(p.Y(1, 1), 220.0f);
  // The square root of 220 is about 14.832, so 14.83 can match only if the deviation was taken
  // from the file's third column.
  EXPECT_FLOAT_EQ(p.sigY(1, 1), 14.83f);
  // The first and last abscissae lie 145.95 apart, which over 2919 intervals is a step of 0.05.
  // Checking both ends and the count shows that header lines were not taken as data and that the
  // tail was read.
  EXPECT_FLOAT_EQ(p.X(2920, 1), 156.0794f);
  EXPECT_FLOAT_EQ(p.Y(2920, 1), 150.60f);
  EXPECT_TRUE(p.raw_sigma(1));
  EXPECT_EQ(p.KV_format(1), 10);
  EXPECT_FLOAT_EQ(p.THmin, 10.1294f);
  EXPECT_EQ(p.legend_X.text.trim(), "2 Theta (deg.)");
}

// ---- GSAS -------------------------------------------------------------------------------

TEST_F(PatternLoading, GsasStandardBanksFillConsecutiveSlots) {
  // Occupies slot 1 with time-of-flight data, so the three banks must go to slots 2 to 4 and have
  // a kind to agree with.
  ASSERT_TRUE(load(file("tof.xy", "1000 5\n1010 6\n"), 1));
  // The answer to the kind question is prepared before the load, because the question comes up
  // while the file is being read.
  answer_tof(true);
  ASSERT_TRUE(load(fixture("gsas3.gsa"), 11));
  // A reference, so the checks after the later loads see the store as those loads left it.
  const tvm::Tavimore_params& p = store();
  EXPECT_EQ(p.Npat, 4);
  EXPECT_EQ(p.nb_pattern_to_plot, 4);
  EXPECT_EQ(p.gsas_type, -1);
  EXPECT_FALSE(p.file_type.PELVORA);
  // Divisor 1 for every bank of the file.
  const float thmin[] = {500, 1000, 2000}, step[] = {2, 5, 10};
  const int32_t points[] = {12, 15, 7};
  for (int32_t b = 0; b < 3; ++b) {
    const int32_t k = b + 2;
    SCOPED_TRACE(k);
    EXPECT_EQ(p.nombre_de_points(k), points[b]);
    EXPECT_FLOAT_EQ(p.X(1, k), thmin[b]);
    // The second point checks the step separately from the start, for example 500 + 2 = 502 in the
    // first bank.
    EXPECT_FLOAT_EQ(p.X(2, k), thmin[b] + step[b]);
    EXPECT_TRUE(p.raw_sigma(k));
    EXPECT_EQ(p.KV_format(k), 12);
    EXPECT_EQ(p.data_file(k).name.trim(), fixture("gsas3.gsa"));
  }
  EXPECT_TRUE(p.data_tof);
  // Constant wavelength now would mix the kinds on the plot: the file is not read.
  answer_tof(false);
  EXPECT_FALSE(load(fixture("gsas3.gsa"), 11, 1));
  EXPECT_EQ(last_box(), "Tavimore message:  | ! Constant wavelength data can not be midex with time of flight data ! | "
                        "style 0");
  EXPECT_EQ(p.Npat, 4);
  // gsas_type stays until a reset: the next file takes the divisor of the first.
  answer_tof(true);
  ASSERT_TRUE(load(fixture("gsas3.gsa"), 11));
  EXPECT_EQ(p.gsas_type, -1);
  EXPECT_FLOAT_EQ(p.X(1, 5), 500.0f);
}

struct Gsas_case {
  const char* what;
  const char* text;
  int32_t points;
  // x1 and thmin are separate because they can have different sources. For FXY, x comes from the
  // data line as 1000 while thmin is the header's 1000 / 100 = 10; for ALT CONST, x is 3200 / 32 =
  // 100 while thmin stays 160.
  float x1, y1, sigma1, thmin, step;
  const char* title;  // of the slot, after the dispatcher
  bool tof;
  bool asked = true;  // the kind question (never for ALT banks)
};

// In the first row the counter 2 before intensity 100 gives sigma sqrt(100 / 2) = sqrt(50). Zero
// intensities in STD and FXY become 1, and a zero deviation in ESD and FXYE becomes 1. In the RALF
// row 32000 / 32 = 1000 and 32320 / 32 = 1010, a width of 10, so intensity 2 is scaled by 1000 /
// 10 to 200 and sigma 0.5 to 50.
TEST_F(PatternLoading, GsasKindsAndEdgeValues) {
  const Gsas_case cases[] = {
      {"eight words read as STD", "BANK 1 3 1 CONST 500 2 0 0\n 2   100 1     0\n", 3, 5.0f, 100, std::sqrt(50.0f), 5.0f,
       0.02f, "g.gsa", false},
      {"STD zero intensity and blank counter", "BANK 1 2 1 CONST 500 2 0 0 STD\n  0   0   81\n", 2, 5.0f, 1, 1, 5.0f,
       0.02f, "g.gsa", false},
      {"ESD", "BANK 1 2 1 CONST 1000 10 0 0 ESD\n     100       0     400      20\n", 2, 10.0f, 100, 1, 10.0f, 0.1f,
       "g.gsa", false},
      {"FXY zero intensity", "BANK 7 2 1 CONST 1000 5 0 0 FXY\n1000 0\n1005 16\n", 2, 1000.0f, 1, 1, 10.0f, 0.05f,
       "BANK_1", false},
      {"FXYE", "BANK 12 2 1 CONST 1000 5 0 0 FXYE\n1000 25 0\n1005 16 2\n", 2, 1000.0f, 25, 1, 10.0f, 0.05f, "BANK_1",
       false},
      {"FXY bank 100 has no label", "BANK 100 1 1 CONST 1000 5 0 0 FXY\n1000 4\n", 1, 1000.0f, 4, 2, 10.0f, 0.05f,
       "g.gsa", false},
      {"ALT RALF: x/32, 1000/width, the last by the last width",
       "BANK 1 2 1 RALF 32000 320 0 0 ALT\n   32000  2.0000.500   32320  4.0000.000\n", 2, 1000.0f, 200, 50,
       1000.0f, 10.0f, "g.gsa", true, false},
      {"ALT CONST", "BANK 1 2 1 CONST 160 32 0 0 ALT\n    3200  2.0000.500    3232  4.0000.000\n", 2, 100.0f, 2, 0.5f,
       160.0f, 32.0f, "g.gsa", false, false},
      {"a first angle beyond 180 is time of flight", "BANK 1 2 1 CONST 20000 100 0 0 STD\n 1   100 1   100\n", 2,
       200.0f, 100, 10, 200.0f, 1.0f, "g.gsa", true},
  };
  for (const Gsas_case& c : cases) {
    SCOPED_TRACE(c.what);
    start_store(15, 15000);
    if (c.asked) answer_tof(false);  // constant wavelength answered: the file's values decide the rest
    ASSERT_TRUE(load(file("g.gsa", std::string("a title line\n") + c.text), 11));
    const tvm::Tavimore_params& p = store();
    ASSERT_EQ(p.Npat, 1);
    EXPECT_EQ(p.nombre_de_points(1), c.points);
    EXPECT_FLOAT_EQ(p.X(1, 1), c.x1);
    EXPECT_FLOAT_EQ(p.Y(1, 1), c.y1);
    EXPECT_FLOAT_EQ(p.sigY(1, 1), c.sigma1);
    EXPECT_FLOAT_EQ(p.THmin, c.thmin);
    EXPECT_FLOAT_EQ(p.step, c.step);
    // After the dispatcher, banks 7 and 12 both show BANK_1, so this title does not carry the bank
    // number. Bank 100 gets no label and shows the file name instead.
    EXPECT_EQ(p.data_file(1).title.trim(), c.title);
    // In the last row 20000 / 100 = 200 exceeds 180, so the data count as time of flight although
    // constant wavelength was answered. The division by 100 is kept.
    EXPECT_EQ(p.data_tof, c.tof);
  }
  // The reader's own labels: one digit below 10, two from 10, none from 100.
  for (const auto& [bank, label] : {std::pair{7, "BANK_7"}, {12, "BANK_12"}, {100, ""}}) {
    start_store(15, 15000);
    // read_gsas is called directly here to see its label before the dispatcher changes it. It
    // takes no arguments, so the open file, the slot number, the status flag and the file name are
    // all set up by hand first.
    ASSERT_TRUE(tvm::open_unit1(file("l.gsa", "BANK " + std::to_string(bank) + " 1 1 CONST 1000 5 0 0 FXY\n1000 4\n")));
    store().Npat = 1;
    store().Lecture_ok = true;
    store().current_file_name = dir.path("l.gsa");
    it::play_script("check 1 1\nclick 3\n");  // constant wavelength
    tvm::read_gsas();
    // Confirms that the whole script was used, meaning that the reader did ask for the kind.
    EXPECT_TRUE(it::script_finished());
    EXPECT_EQ(store().data_file(1).title.trim(), label) << bank;
  }
  // The last ALT RALF point: 1000 / the last width, in Y and sigma.
  start_store(15, 15000);
  // The abscissae become 1000, 1010 and 1030, giving widths of 10 and 20. The third point has no
  // successor and reuses 20, so its intensity 6 becomes 300 and its sigma 0.25 becomes 12.5.
  ASSERT_TRUE(load(file("r.gsa", "BANK 1 3 1 RALF 32000 320 0 0 ALT\n   32000  2.0000.500   32320  4.0000.000   32960  "
                                  "6.0000.250\n"),
                   11));
  EXPECT_FLOAT_EQ(store().Y(2, 1), 4.0f * 1000.0f / 20.0f);
  EXPECT_FLOAT_EQ(store().Y(3, 1), 6.0f * 1000.0f / 20.0f);
  EXPECT_FLOAT_EQ(store().sigY(3, 1), 0.25f * 1000.0f / 20.0f);
}

TEST_F(PatternLoading, GsasRefusalsAndTheirTitles) {
  struct Case {
    const char* what;
    const char* text;
    const char* box;  // "title | text"
    // Kept apart from box because the two wordings differ in places, in capitals, leading spaces
    // or an added "Problem:". Both are compared letter for letter.
    const char* log;
  };
  // The table stores a pointer into this string, so it must be declared before the cases and
  // outlive them.
  const std::string lower = "title\nbank 1 2 1 CONST 500 2 0 0 STD\n 1 100\n\n\n\n\n\n";
  const Case cases[] = {
      {"lower-case bank", lower.c_str(), "Tavimore message: GSAS data | => Error in the input GSAS-file: BANK not found!",
       "=> Problem: Error in the input GSAS-file: BANK not found!"},
      {"STD with RALF", "BANK 1 2 1 RALF 500 2 0 0 STD\n",
       "Tavimore message: GSAS data |  => Only BINTYP=CONST is allowed for standard data",
       " => Problem: Only BINTYP=CONST is allowed for standard data"},
      {"FXYE with RALF", "BANK 1 2 1 RALF 500 2 0 0 FXYE\n",
       "Tavimore message: GSAS data |  => Only BINTYP=CONST is allowed for standard data",
       " => Problem: Only BINTYP=CONST is allowed for standard data"},
      {"ESD with RALF", "BANK 1 2 1 RALF 500 2 0 0 ESD\n",
       "Tavimroe message: GSAS data | => Only BINTYP=CONST is allowed for ESD data",
       "=> Problem: only BINTYP=CONST is allowed for ESD data"},
      {"ALT with LOG6", "BANK 1 2 1 LOG6 500 2 0 0 ALT\n",
       "Tavimore message: GSAS data |  => Only BINTYP=RALF or CONST is allowed for ALT data",
       " => Problem: only BINTYP=RALF or CONST is allowed for ALT data"},
      {"an unknown kind", "BANK 1 2 1 CONST 500 2 0 0 XYZ\n",
       "Tavimore message: GSAS data |  !! XYZ keyword not recognized by Tavimore !!",
       " !! XYZ keyword not recognized by Tavimore !!"},
      {"no BANK line before the end", "title\nline\n",
       "Tavimore message: GSAS data | => Error in the input GSAS-file: BANK not found!",
       "=> Problem: Error in the input GSAS-file: BANK not found!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start_store(15, 15000);
    store().log_file = true;
    store().log_file_name = dir.path("tavimore.log");
    (void)kit::items::delete_file(dir.path("tavimore.log"));
    EXPECT_FALSE(load(file("bad.gsa", c.text), 11, 1));
    EXPECT_EQ(last_box(), std::string(c.box) + " | style 0");
    // The log is deleted before each load, so a line left by an earlier row cannot satisfy this
    // search; two rows expect the same text. On failure the whole log is printed.
    EXPECT_NE(dir.read("tavimore.log").find(c.log), std::string::npos) << dir.read("tavimore.log");
    EXPECT_EQ(store().Npat, 0);
  }
  // More channels than the store's points: nothing of the bank is stored.
  start_store(15, 100);
  EXPECT_FALSE(load(file("big.gsa", "BANK 1 101 11 CONST 500 2 0 0 STD\n"), 11, 1));
  EXPECT_EQ(last_box(), "Tavimore message: | ! NPTS = 100. Please increase Max_Points in \"tavimore.set ! | style 0");
  EXPECT_EQ(store().nombre_de_points(1), 0);
  // A refused second bank gives back the whole load.
  start_store(15, 15000);
  ASSERT_TRUE(load(fixture("fmt1.xy"), 1));
  answer_tof(false);
  // The first bank is well formed and the second has an unknown kind, so the failure comes after
  // one bank has been accepted.
  EXPECT_FALSE(
      load(file("two.gsa", "BANK 1 1 1 CONST 500 2 0 0 STD\n 1 100\nBANK 2 1 1 CONST 500 2 0 0 XYZ\n"), 11, 1));
  // Back to the one pattern loaded before, not 2: a file's banks are kept all together or not at
  // all, and the number of patterns to plot goes back as well.
  EXPECT_EQ(store().Npat, 1);
  EXPECT_EQ(store().nb_pattern_to_plot, 1);
}

}  // namespace
