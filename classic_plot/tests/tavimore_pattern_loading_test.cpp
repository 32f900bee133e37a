// PatternLoading pattern files by format number: every format's fixture into the store, the
// dispatcher's refusals and what each gives back, buffer files, comment lines, the saved
// copy of the last file, reflection lists and the shared deviation column.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "classic_plot/shell/menus.h"
#include "classic_plot/dialogs/dialogs.h"
#include "classic_plot/pattern_io/pattern_dialogs.h"
#include "classic_plot/tests/tavimore_pattern_test_support.h"
#include "classic_plot/utilities/output_files.h"
#include "runtime/files.h"
#include "runtime/loaded_files.h"

namespace {

using tvm_test::PatternLoading;
namespace it = kit::items;

// The intensities the fixtures were written with.
float inten(int i) { return float(100 + int(50 * std::sin(i * 0.3)) + (i % 7) * 3); }

struct Format_case {
  const char* file;
  int32_t format;
  int32_t npat, points;  // slot Npat and its points
  const char* title;
  int32_t kv_format;
  bool raw_sigma;
  float thmin, x_last, y1, sigma1;
  const char* legend_x;
};

TEST_F(PatternLoading, EveryFormatFixtureLoadsIntoTheStore) {
  const char* tth = "2 Theta (deg.)";
  const Format_case cases[] = {
      {"fmt1.xy", 1, 1, 40, "fmt1.xy", 10, false, 10.0f, 11.95f, 100, 10, tth},
      {"fmt2.dat", 2, 1, 1601, "fmt2.dat", 0, false, 10.0f, 90.0f, 100, 10, tth},
      {"fmt3.dat", 3, 1, 51, "fmt3.dat", 1, true, 10.0f, 15.0f, 100, 10, tth},
      {"fmt4.d1b", 4, 1, 1605, "fmt4.d1b", 3, true, 10.0f, 170.4f, 1000, std::sqrt(1000.0f), tth},
      {"fmt5.dat", 5, 1, 11, "fmt5.dat", 4, true, 5.0f, 6.0f, 100, 10, tth},
      {"fmt6.dat", 6, 1, 21, "fmt6.dat", 5, false, 20.0f, 24.0f, 100, 20, tth},
      {"fmt7.dat", 7, 1, 490, "fmt7.dat", 6, true, 5.0f, 29.45f, 100, 10, tth},
      {"fmt8.dat", 8, 1, 31, "fmt8.dat", 8, true, 4.0f, 7.0f, 100, 10, tth},
      {"fmt10.dat", 10, 1, 16, "fmt10.dat", 11, true, 30.0f, 37.5f, 150, std::sqrt(150.0f), tth},
      {"gsas3.gsa", 11, 3, 7, "gsas3.gsa", 12, true, 20.0f, 20.6f, 103, std::sqrt(103.0f), tth},
      {"isis3.dat", 14, 3, 5, "BANK_3", 14, true, 1100.0f, 1340.0f, 100, 10, "t.o.f. (microsec.)"},
      {"diffax.spc", 16, 1, 25, "diffax.spc", -99, false, 5.0f, 7.4f, 100, 10, tth},
  };
  for (const Format_case& c : cases) {
    SCOPED_TRACE(c.file);
    start_store(15, 15000);
    answer_format_questions(c.format);
    ASSERT_TRUE(load(fixture(c.file), c.format));
    const tvm::Tavimore_params& p = store();
    const int32_t k = p.Npat;
    EXPECT_EQ(k, c.npat);
    EXPECT_EQ(p.nb_pattern_to_plot, c.npat);
    EXPECT_EQ(p.num_file_on_screen, 1);
    EXPECT_EQ(p.nombre_de_points(k), c.points);
    EXPECT_EQ(p.data_file(k).title.trim(), c.title);
    EXPECT_EQ(p.data_file(k).format, c.format);
    EXPECT_EQ(p.KV_format(k), c.kv_format);
    EXPECT_TRUE(p.sigma(k));
    EXPECT_EQ(bool(p.raw_sigma(k)), c.raw_sigma);
    EXPECT_FLOAT_EQ(p.THmin, c.thmin);
    EXPECT_NEAR(p.X(c.points, k), c.x_last, 1e-3);
    EXPECT_FLOAT_EQ(p.Y(1, k), c.y1);
    EXPECT_NEAR(p.sigY(1, p.sigma_arrays ? k : 1), c.sigma1, 1e-4);
    EXPECT_EQ(p.legend_X.text.trim(), c.legend_x);
    EXPECT_EQ(p.legend_Y.text.trim(), "Intensity (arb. units)");
    EXPECT_FLOAT_EQ(p.longueur_d_onde(k), 1.5406f);  // the settings' wavelength
    EXPECT_EQ(p.file_type.PELVORA, c.format != 16);
    // The saved copy is the slot just loaded.
    EXPECT_EQ(p.tmp_npts, c.points);
    EXPECT_FLOAT_EQ(p.tmp_Y(1), c.y1);
  }
}

// Every point of every fixture against the numpy float32 reading of the same files
// (tools/gen_tavimore_loading_reference.py): abscissae, intensities and deviations.
TEST_F(PatternLoading, EveryPointMatchesTheNumpyReference) {
  std::ifstream in(KV_TEST_DATA + "/loading_reference.tsv");
  ASSERT_TRUE(in);
  std::string line, loaded;
  int32_t checked = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    std::string name;
    int32_t format = 0, slot = 0, i = 0;
    double x = 0, y = 0, s = 0;
    f >> name >> format >> slot >> i >> x >> y >> s;
    if (name != loaded) {
      start_store(15, 15000);
      store().run_Tavimore_by_command_line = true;  // format 10: raw counts
      answer_format_questions(format);
      ASSERT_TRUE(load(fixture(name), format)) << name;
      loaded = name;
    }
    const tvm::Tavimore_params& p = store();
    const auto near = [](double v) { return 2e-6 * std::max(1.0, std::fabs(v)); };
    ASSERT_NEAR(p.X(i, slot), x, near(x)) << name << " slot " << slot << " point " << i;
    ASSERT_NEAR(p.Y(i, slot), y, near(y)) << name << " slot " << slot << " point " << i;
    // One shared deviation column holds the last bank's.
    if (p.sigma_arrays || slot == p.Npat) {
      ASSERT_NEAR(p.sigY(i, p.sigma_arrays ? slot : 1), s, near(s)) << name << " slot " << slot << " point " << i;
    }
    ++checked;
  }
  EXPECT_EQ(checked, 3944);
}

TEST_F(PatternLoading, InstrumentHeadersGiveTheirTitlesAndEdgeValues) {
  ASSERT_TRUE(load(fixture("fmt2.dat"), 2));
  EXPECT_EQ(store().legend_main.text.trim(), "My sample");
  start_store(15, 15000);
  ASSERT_TRUE(load(fixture("fmt4.d1b"), 4));
  EXPECT_EQ(store().legend_main.text.trim(), "Nickel oxide at 300 K");
  // Format 5: a zero intensity takes the point before it, a zero deviation becomes 1.
  start_store(15, 15000);
  ASSERT_TRUE(load(fixture("fmt5.dat"), 5));
  EXPECT_FLOAT_EQ(store().Y(4, 1), inten(2));
  EXPECT_FLOAT_EQ(store().sigY(7, 1), 1.0f);
  EXPECT_FLOAT_EQ(store().sigY(4, 1), 1.0f);  // the zero's own deviation, 0.0 in the file
  // Format 7: the mean counter number.
  start_store(15, 15000);
  ASSERT_TRUE(load(fixture("fmt7.dat"), 7));
  EXPECT_FLOAT_EQ(store().nb_det_moy, 2.0f);
  EXPECT_EQ(store().legend_main.text.trim(), "D2B sample title");
  // Format 8: a zero deviation read becomes 1.
  start_store(15, 15000);
  ASSERT_TRUE(load(fixture("fmt8.dat"), 8));
  EXPECT_FLOAT_EQ(store().sigY(3, 1), 1.0f);
  // Format 14: three banks, x1000, in slots 1 to 3 with their own deviations.
  start_store(15, 15000);
  ASSERT_TRUE(load(fixture("isis3.dat"), 14));
  const tvm::Tavimore_params& p = store();
  EXPECT_TRUE(p.sigma_arrays);
  EXPECT_TRUE(p.data_tof);
  EXPECT_FALSE(p.data_2theta);
  EXPECT_EQ((std::vector<int32_t>{p.nombre_de_points(1), p.nombre_de_points(2), p.nombre_de_points(3)}),
            (std::vector<int32_t>{6, 8, 5}));
  EXPECT_EQ(p.data_file(1).title.trim(), "BANK_1");
  EXPECT_FLOAT_EQ(p.X(1, 2), 1200.0f);
  EXPECT_NEAR(p.Y(2, 2), double(1000.0f * 0.001f * inten(1)), 1e-3);
  EXPECT_NEAR(p.sigY(2, 2), 1000.0 * std::round(0.001 * std::sqrt(double(inten(1))) * 1e6) / 1e6, 1e-3);
}

struct Refusal_case {
  const char* what;
  int32_t format;
  const char* text;
  const char* box;  // after "<title> | "; the title is checked apart
  const char* title;
};

TEST_F(PatternLoading, InstrumentRefusalsShowTheirBoxAndGiveTheSlotBack) {
  const std::string fifteen = [] {
    std::string s;
    for (int i = 0; i < 15; ++i) s += "text line " + std::to_string(i) + "\n";
    return s + "10 0.1 20\n1 2 3\n";
  }();
  std::string zero_time = "1\n2\n3\n4\n30.0 0.5 31.0\n";
  zero_time += "   1.0     100.0   2.0     200.0   0.0     300.0\n";
  const Refusal_case cases[] = {
      {"format 3, empty range", 3, "10 0.1 10\n", "! THmin <= THmax !", "Tavimore message:"},
      {"format 3, one point", 3, "10 1 10.4\n", "! Problem with THmin, step & THmax !", "Tavimore message:"},
      {"format 2, no range line in 15", 2, fifteen.c_str(), " Error reading the \"2Theta_min step 2Theta_max\" line",
       "Tavimore message: ERROR in file "},
      {"format 10, zero time", 10, zero_time.c_str(), " ! Zero time at     3point !", ""},
      {"format 4, beyond 180", 4, "1\n2\n3\n 0 190.0 0 0 0 0 0 0.1\n   2\n 1     100 1     100\n",
       "! Erroneous format: THmin > 180.00 !", "Tavimore message:"},
      {"format 6, empty range", 6, "t\n2\n3\n    10 0 0 0 0 0\n20 0.2 20\n", "! THmin <= THmax !", "Tavimore message:"},
  };
  for (const Refusal_case& c : cases) {
    SCOPED_TRACE(c.what);
    start_store(15, 15000);
    ASSERT_TRUE(load(fixture("fmt1.xy"), 1));
    const std::string path = file("refused.dat", c.text);
    store().log_file = false;
    answer_format_questions(c.format);
    EXPECT_FALSE(load(path, c.format, 1));
    const std::string title = std::string(c.title) + (std::string(c.title).empty() ? "" : path);
    EXPECT_EQ(last_box(), title + " | " + c.box + " | style 0");
    EXPECT_EQ(store().Npat, 1);
    EXPECT_EQ(store().nb_pattern_to_plot, 1);
  }
}

TEST_F(PatternLoading, ShortFilesGetZerosAndALogLine) {
  // Format 2 promising 11 points with 4 in the file, after a load that left values behind.
  ASSERT_TRUE(load(fixture("fmt2.dat"), 2));
  store().Npat = 0;
  store().nb_pattern_to_plot = 0;
  store().log_file = true;
  store().log_file_name = dir.path("tavimore.log");
  ASSERT_TRUE(load(file("short.dat", "1.0 0.1 2.0\n5 6 7 8\n"), 2));
  const tvm::Tavimore_params& p = store();
  EXPECT_EQ(p.nombre_de_points(1), 11);
  EXPECT_FLOAT_EQ(p.Y(4, 1), 8.0f);
  for (int32_t i = 5; i <= 11; ++i) {
    EXPECT_FLOAT_EQ(p.Y(i, 1), 0.0f) << i;
    EXPECT_FLOAT_EQ(p.sigY(i, 1), 1.0f) << i;
  }
  EXPECT_NE(dir.read("tavimore.log").find(": 4 points read of the 11 announced; the others are set to 0"),
            std::string::npos);
}

TEST_F(PatternLoading, TooManyPointsIsReportedAndNothingIsWritten) {
  start_store(15, 100);
  std::string many;
  for (int i = 0; i < 101; ++i) many += std::to_string(i) + " 5\n";
  EXPECT_FALSE(load(file("range.dat", "1 1 200\n"), 2, 1));
  EXPECT_FALSE(load(file("many.xy", many), 1, 1));
  // One report a file, naming the count and the settings key.
  const auto b = it::log().of("box");
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0], "Tavimore message: | ! NPTS = 200. Please increase Max_Points in \"tavimore.set ! | style 0");
  EXPECT_EQ(b[1], "Tavimore message: | ! NPTS = 101. Please increase Max_Points in \"tavimore.set ! | style 0");
  EXPECT_EQ(store().Npat, 0);
}

// ---- the dispatcher ---------------------------------------------------------------------

TEST_F(PatternLoading, DispatcherFailuresSayWhyAndGiveTheSlotBack) {
  struct Case {
    const char* what;
    const char* name;
    const char* text;  // nullptr: no file
    int32_t format;
    const char* box;   // "title | text"
  };
  const Case cases[] = {
      {"a file that cannot be opened", "missing.dat", nullptr, 2, "Tavimore message: | ! ERROR OPENING THE @ FILE ! (No such file or directory)"},
      {"only comments", "comments.dat", "! one\n# two\nrem three\nREM four\n  Rem five\n\n", 2,
       "Tavimore message: | @ file contains no data !!!"},
      {"an empty file", "empty.dat", "", 1, "Tavimore message: | @ file contains no data !!!"},
      {"scan.TXT under 13: no reader for it", "scan.TXT", "1 2\n", 13,
       "Tavimore warning: | Extension and data file format not compatible"},
      {"data.csv under 9: no reader for it", "data.csv", "1 2\n", 9,
       "Tavimore warning: | Extension and data file format not compatible"},
      {"data.xyz under 9: refused", "data.xyz", "1 2\n", 9,
       "Tavimore warning: | Extension and data file format not compatible"},
      {"a number outside the ranges", "data.dat", "1 2\n", 30,
       "Tavimore warning: | Extension and data file format not compatible"},
      {"time of flight after angles", "tof.xy", "1000 5\n1010 6\n", 1,
       "Tavimore message: @ | ! Constant wavelength data cannot be mixed with time of flight data !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start_store(15, 15000);
    ASSERT_TRUE(load(fixture("fmt1.xy"), 1));
    const float y7 = store().Y(7, 2);
    const std::string path = c.text ? file(c.name, c.text) : dir.path(c.name);
    EXPECT_FALSE(load("   " + path, c.format, 1));
    std::string box = c.box;
    if (const std::size_t at = box.find('@'); at != std::string::npos) box.replace(at, 1, path);
    EXPECT_EQ(last_box(), box + " | style 0");
    EXPECT_EQ(store().Npat, 1);
    EXPECT_EQ(store().nb_pattern_to_plot, 1);
    EXPECT_FLOAT_EQ(store().Y(7, 2), y7);
  }
}

TEST_F(PatternLoading, AFullStoreRefusesBeforeClaimingASlot) {
  start_store(5, 15000);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(load(fixture("fmt1.xy"), 1));
  store().log_file = true;
  store().log_file_name = dir.path("tavimore.log");
  EXPECT_FALSE(load(fixture("fmt2.dat"), 2, 1));
  EXPECT_EQ(last_box(), "Tavimore Warning! | !! Max_Patterns = 5 in Tavimore.set !! | style 0");
  EXPECT_NE(dir.read("tavimore.log").find(" => WARNING: !! Max_Patterns = 5 in Tavimore.set !!"), std::string::npos);
  EXPECT_EQ(store().Npat, 5);
  EXPECT_EQ(store().nb_pattern_to_plot, 5);
  EXPECT_EQ(store().data_file(5).name.trim(), fixture("fmt1.xy"));
  // A buffer-file caller that places the slot itself beyond the store is refused the same way.
  store().fichier_tampon = true;
  store().Npat = 6;
  EXPECT_FALSE(load(fixture("fmt2.dat"), 2, 1));
  EXPECT_EQ(store().Npat, 6);
}

TEST_F(PatternLoading, MultiSlotReadersStopAtTheStoreLimit) {
  const auto three_loaded = [this] {
    start_store(5, 15000);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(load(fixture("fmt1.xy"), 1));
  };
  const std::string kept = "Tavimore Warning! | ! Only 2 banks of the file kept: Max_Patterns = 5 in Tavimore.set ! | style 0";
  // Format 14 after three patterns: its banks go to slots 4 and 5, the third is not stored.
  three_loaded();
  ASSERT_TRUE(load(fixture("isis3.dat"), 14, 1));
  EXPECT_EQ(last_box(), kept);
  EXPECT_EQ(store().Npat, 5);
  EXPECT_EQ(store().nb_pattern_to_plot, 5);
  EXPECT_EQ(store().data_file(3).title.trim(), "fmt1.xy");
  EXPECT_FLOAT_EQ(store().X(1, 3), 10.0f);
  EXPECT_EQ(store().data_file(4).title.trim(), "BANK_1");
  EXPECT_EQ(store().data_file(5).title.trim(), "BANK_2");
  EXPECT_EQ(store().nombre_de_points(4), 6);
  // GSAS banks from the claimed slot: two stored of three.
  three_loaded();
  answer_tof(false);
  ASSERT_TRUE(load(fixture("gsas3.gsa"), 11, 1));
  EXPECT_EQ(last_box(), kept);
  EXPECT_EQ(store().Npat, 5);
  EXPECT_EQ((std::vector<int32_t>{store().nombre_de_points(4), store().nombre_de_points(5)}),
            (std::vector<int32_t>{12, 15}));
  // Free-format columns beyond the store: the box, then the five columns kept all drawn.
  start_store(5, 15000);
  draw_columns(5);
  it::play_script("answer 1\n" + questions);
  questions.clear();
  store().current_file_name = file("wide.xy", "1 2 3 4 5 6 7 8\n2 3 4 5 6 7 8 9\n");
  store().Num_file_format = 1;
  tvm::lecture_fichier();
  ASSERT_TRUE(store().Lecture_ok);
  EXPECT_TRUE(it::script_finished());
  EXPECT_EQ(last_box(),
            "Tavimore Warning! | ! Only 5 columns of intensities of the file kept: Max_Patterns = 5 in Tavimore.set ! "
            "| style 0");
  EXPECT_EQ(store().Npat, 5);
  EXPECT_FLOAT_EQ(store().Y(2, 5), 7.0f);
}

TEST_F(PatternLoading, RedimensioningFormatKeepsNameAndFormat) {
  // Format 52 while the store has 15 slots: rebuilt with 80 slots of 5000 points first, then
  // a file of 50 counters and one record.
  std::string counters = "3T2\nlambda : 1.2251\nx\neff\n";
  for (int j = 0; j < 50; ++j) counters += " 0";
  counters += "\ndiv\nmon\nomega\ntemp\nowner\n----\n2theta\n10";
  for (int j = 0; j < 50; ++j) counters += " " + std::to_string(j);
  store().run_Tavimore_by_command_line = true;
  ASSERT_TRUE(load(file("counters.3t2", counters + "\n"), 52));
  const tvm::Tavimore_params& p = store();
  EXPECT_EQ(p.MaxCourbes, 80);
  EXPECT_EQ(p.MaxPoints, 5000);
  EXPECT_EQ(p.Num_file_format, 52);
  EXPECT_EQ(p.current_file_name.trim(), dir.path("counters.3t2"));
  EXPECT_TRUE(p.run_Tavimore_by_command_line);
  EXPECT_EQ(p.tmp_X.extent(1), 5000);
  EXPECT_EQ(p.Npat, 50);
  EXPECT_TRUE(p.file_type.D3T2);
  EXPECT_EQ(p.data_file(7).title.trim(), "counter_7");
  EXPECT_EQ(p.data_file(12).title.trim(), "counter_12");
  EXPECT_FLOAT_EQ(p.Y(1, 12), 11.0f);
}

TEST_F(PatternLoading, ReadersBehindTheirFormatsAndTheReadingBox) {
  // The DQL reader behind format 9 by its extension; the reading box of the second stage
  // waits for the redraw.
  start_store(15, 15000);
  ASSERT_TRUE(load(file("a.DQL", "Alpha1=1.5406\n[Data]\nAngle,Counts,\n10.0,0,\n10.1,16,\n"), 9));
  EXPECT_TRUE(store().file_type.DQL);
  EXPECT_EQ(store().nombre_de_points(1), 2);
  EXPECT_FLOAT_EQ(store().Y(2, 1), 16.0f);
  EXPECT_EQ(tvm::reading_box_items().at(0).label, "Processing data for plot. Please wait ...");
  EXPECT_TRUE(it::window_exists(store().reading_data_box));
  // The ESRF reader fills the slots from 1 after a reset; one that stores nothing fails the
  // load instead of presenting an empty slot.
  start_store(15, 15000);
  ASSERT_TRUE(load(fixture("fmt1.xy"), 1));
  // The reset empties the screen, status bar, menus and toolbar (without a menu tree here).
  EXPECT_FALSE(load(file("esrf.dat", "1 2\n"), 51, 1));
  EXPECT_EQ(store().Npat, 0);
  EXPECT_EQ(store().nb_pattern_to_plot, 0);
}

TEST_F(PatternLoading, GsasTitlesFollowTheSlot) {
  // A labelled bank in slot 12 is titled by the slot; an unlabelled one in slot 3 by the file.
  const std::string fxy = file("b7.gsa", "BANK 7 2 1 CONST 1000 5 0 0 FXY\n10 100 15 200\n");
  start_store(15, 15000);
  for (int i = 0; i < 11; ++i) ASSERT_TRUE(load(fixture("fmt1.xy"), 1));
  answer_tof(false);
  ASSERT_TRUE(load(fxy, 11));
  EXPECT_EQ(store().Npat, 12);
  EXPECT_EQ(store().data_file(12).title.trim(), "BANK_12");
  start_store(15, 15000);
  ASSERT_TRUE(load(fixture("fmt1.xy"), 1));
  ASSERT_TRUE(load(fixture("fmt1.xy"), 1));
  answer_tof(false);
  ASSERT_TRUE(load(fixture("gsas3.gsa"), 11));
  EXPECT_EQ(store().Npat, 5);
  for (int32_t k = 3; k <= 5; ++k) EXPECT_EQ(store().data_file(k).title.trim(), "gsas3.gsa") << k;
}

// ---- buffer files, comment lines, reflection lists, the saved copy ----------------------

TEST_F(PatternLoading, BufferFileNamesAreReadBesideTheBufferFile) {
  // Whatever the data folder: a relative name beside the buffer file, or in the current folder
  // when it stands only there; a full path as it is; a bare name keeps its slashes up to a
  // blank or comma; a blank line ends the list.
  store().data_directory = "c:\\";
  file("lot/", "");
  file("lot/a.dat", "1 2\n");
  file("here.dat", "1 2\n");
  const std::string lot = dir.path("lot") + "/";
  store().current_file_name = file("lot/list.buf", "a.dat\n  b.dat\nhere.dat\n/elsewhere/c.dat\ndeeper/e.dat, 1\n\nd.dat\n");
  tvm::lecture_fichier_tampon();
  const tvm::Tavimore_params& p = store();
  EXPECT_TRUE(p.Lecture_ok);
  EXPECT_TRUE(p.fichier_tampon);
  ASSERT_EQ(p.nb_pattern_to_plot, 5);
  const std::vector<std::string> names{lot + "a.dat", lot + "b.dat", "here.dat", "/elsewhere/c.dat",
                                       lot + "deeper/e.dat"};
  for (int32_t k = 1; k <= 5; ++k) EXPECT_EQ(p.data_file(k).name.trim(), names[std::size_t(k - 1)]) << k;
  EXPECT_TRUE(p.sup_file);
  // A relative buffer name gives relative names beside it.
  store().current_file_name = "lot/list.buf";
  tvm::lecture_fichier_tampon();
  EXPECT_EQ(p.data_file(1).name.trim(), "lot/a.dat");
  // The loads of a buffer file fill the slots their caller places.
  store().data_directory = dir.dir().string() + "/";
  file("a.dat", "10 0.1 11 first\n1 2 3 4 5 6 7 8 9 10 11\n");
  store().current_file_name = file("two.buf", "a.dat\n\"fmt1 copy.xy\"\n");
  file("fmt1 copy.xy", "1 5\n2 6\n");
  tvm::lecture_fichier_tampon();
  ASSERT_EQ(store().nb_pattern_to_plot, 2);
  for (int32_t k = 1; k <= 2; ++k) {
    store().Npat = k;
    ASSERT_TRUE(load(store().data_file(k).name.trim(), k == 1 ? 2 : 1));
  }
  EXPECT_EQ(store().nombre_de_points(1), 11);
  EXPECT_EQ(store().nombre_de_points(2), 2);
  EXPECT_EQ(store().data_file(2).title.trim(), "fmt1 copy.xy");
  // A buffer file that cannot be opened.
  store().current_file_name = dir.path("none.buf");
  it::play_script("answer 1\n");
  tvm::lecture_fichier_tampon();
  EXPECT_FALSE(store().Lecture_ok);
  EXPECT_EQ(last_box(),
            "Tavimore message: | ! ERROR OPENING THE " + dir.path("none.buf") + " FILE ! (No such file or directory) | style 0");
  // A listed name and a buffer file's own name of more than 256 characters, both whole.
  std::string deep = "run.dat";
  while (deep.size() < 300) deep = "a_folder_of_the_job/" + deep;
  store().current_file_name = file("deep.buf", "\"" + deep + "\"\n");
  tvm::lecture_fichier_tampon();
  EXPECT_EQ(store().data_file(1).name.trim(), dir.dir().string() + "/" + deep);
  store().current_file_name = dir.path(deep);
  it::play_script("answer 1\n");
  tvm::lecture_fichier_tampon();
  EXPECT_EQ(last_box(),
            "Tavimore message: | ! ERROR OPENING THE " + dir.path(deep) + " FILE ! (No such file or directory) | style 0");
}

TEST_F(PatternLoading, CommentSkipperLeavesTheUnitOnTheFirstDataLine) {
  const std::string path = file("c.dat", "\n! a\n#b\n  rEm c\nremark 1 2\n3 4\n");
  ASSERT_TRUE(tvm::open_unit1(path));
  tvm::lecture_lignes_commentaires(1, path);
  EXPECT_TRUE(store().Lecture_ok);
  std::string line;
  ASSERT_TRUE(tvm::unit1().next(line));
  EXPECT_EQ(line, "3 4");  // "remark" begins with "rem": a comment too
}

TEST_F(PatternLoading, ReflectionListGoesToTheSlotAfterThePlot) {
  ASSERT_TRUE(load(fixture("fmt1.xy"), 1));
  store().current_file_name = file("refl.txt", "! reflections\n12.345  (1 1 0)\n20.5 (2 0 0) strong\n");
  tvm::read_reflections_file();
  const tvm::Tavimore_params& p = store();
  EXPECT_TRUE(p.Lecture_ok);
  EXPECT_EQ(p.nombre_de_points(2), 2);
  EXPECT_FLOAT_EQ(p.X(1, 2), 12.345f);
  EXPECT_EQ(p.H_ref(1).hkl.trim(), "(1 1 0)");
  EXPECT_EQ(p.H_ref(2).hkl.trim(), "(2 0 0) strong");
  EXPECT_EQ(p.Npat, 1);
  EXPECT_EQ(p.nb_pattern_to_plot, 1);
  EXPECT_TRUE(p.reflexion_file);
  EXPECT_TRUE(p.indices_hkl.write);
  EXPECT_FALSE(p.write_position);
  // Through the file dialog, then the redraw (recorded here) and the menus refreshed.
  tvm_test::record_redraws();
  tvm_test::clear_recorded_calls();
  tvm::menu_definition();
  tvm_test::mark_menus_unrefreshed();
  it::play_script("answer 1 " + dir.path("refl.txt") + "\n");
  tvm::open_reflections_file();
  EXPECT_TRUE(it::script_finished());
  EXPECT_EQ(tvm_test::recorded_calls(), (std::vector<std::string>{"dessin()"}));
  EXPECT_TRUE(tvm_test::menus_refreshed());
  EXPECT_EQ(store().fichier_reduit.trim(), "refl.txt");
}

TEST_F(PatternLoading, SharedDeviationColumnHoldsTheLastFile) {
  ASSERT_TRUE(load(fixture("fmt3.dat"), 3));
  ASSERT_TRUE(load(fixture("fmt2.dat"), 2));
  EXPECT_FLOAT_EQ(store().sigY(2, 1), std::sqrt(inten(1)));  // the first file's are gone
  EXPECT_EQ(store().sigY.extent(2), 1);
  // With one column per slot, each keeps its own.
  start_store(15, 15000, true);
  ASSERT_TRUE(load(fixture("fmt3.dat"), 3));
  ASSERT_TRUE(load(fixture("fmt5.dat"), 5));
  EXPECT_NEAR(store().sigY(2, 1), std::sqrt(inten(1) / 2.0f), 1e-4);  // fmt3: two counters at point 2
  EXPECT_NEAR(store().sigY(2, 2), std::round(std::sqrt(inten(1)) * 10) / 10, 1e-4);
}

TEST_F(PatternLoading, SavedCopyComesBackAsTheOnlyPattern) {
  ASSERT_TRUE(load(fixture("fmt2.dat"), 2));
  ASSERT_TRUE(load(fixture("fmt3.dat"), 3));
  store().Npat = 4;
  store().Y(1, 1) = -5;
  store().legend_main.text = "changed";
  store().X_space = 3;
  tvm::get_data_file_features();
  const tvm::Tavimore_params& p = store();
  EXPECT_EQ(p.Npat, 1);
  EXPECT_EQ(p.nb_pattern_to_plot, 1);
  EXPECT_EQ(p.nombre_de_points(1), 51);
  EXPECT_FLOAT_EQ(p.Y(1, 1), 100.0f);
  EXPECT_FLOAT_EQ(p.X(51, 1), 15.0f);
  // The name is that of the pattern on screen (slot 1), the main title that of the last load.
  EXPECT_EQ(p.data_file(1).name.trim(), fixture("fmt2.dat"));
  EXPECT_EQ(p.data_file(1).title.trim(), "fmt2.dat");
  EXPECT_EQ(p.legend_main.text.trim(), "My sample");
  EXPECT_EQ(p.X_space, 1);
  EXPECT_EQ(p.legend_X.text.trim(), "2 Theta (deg.)");
}

TEST_F(PatternLoading, AxisTitlesFollowTheXSpaceFlags) {
  struct Case {
    bool tof, energy, xtal, stl, irf;
    float thmin;
    const char *x, *y;
  };
  const Case cases[] = {
      {false, false, false, false, false, 10, "2 Theta (deg.)", "Intensity (arb. units)"},
      {false, false, false, false, false, 200, "t.o.f. (microsec.)", "Intensity (arb. units)"},
      {false, true, false, false, false, 10, "Energy (Kev)", "Intensity (arb. units)"},
      {false, false, true, true, false, 10, "sinTheta / lambda (\xC5-1)", "Intensity (arb. units)"},
      {false, false, true, false, false, 10, "F2obs", "F2calc"},
      {true, false, false, false, true, 10, "t.o.f. (microsec.)", "FWHM (\xB0)"},
  };
  for (const Case& c : cases) {
    tvm::Tavimore_params& p = store();
    p.data_tof = c.tof, p.data_energy = c.energy, p.KV_Xtal = c.xtal, p.sintheta_plot = c.stl;
    p.caglioti_IRF = c.irf, p.THmin = c.thmin;
    tvm::definition_legendes();
    EXPECT_EQ(p.legend_X.text.trim(), c.x);
    EXPECT_EQ(p.legend_Y.text.trim(), c.y);
  }
  store().change_legende = true;
  store().legend_X.text = "kept";
  tvm::definition_legendes();
  EXPECT_EQ(store().legend_X.text.trim(), "kept");
}

// An output passes over a loaded pattern only while the file the run itself wrote stands
// there unchanged. A name that passed the check with nothing written there (a write given up
// after it, as when the second of the two reflection lists is refused), then loaded as a
// pattern, is refused; so is the run's own curve once another program wrote over it, while
// the curve as the run wrote it, loaded, is written anew (the resolution curve, a fit's).
TEST_F(PatternLoading, OutputsPassALoadedNameOnlyWhileTheRunsOwnFileStandsThere) {
  const std::string xy = "20.0 100\n20.1 120\n20.2 110\n";
  const std::string later = dir.path("later.xy"), curve = dir.path("curve.xy");
  auto refusal = [](const std::string& name) {
    return "Cannot open file '" + name + "': it would replace the input file '" + name +
           "' of this run, which is left as it was";
  };
  tvm::gate_writes_by_the_loaded_patterns();  // as the program starts
  EXPECT_TRUE(tvm::check_output_file(later).ok());
  file("later.xy", xy);
  ASSERT_TRUE(load(later, 1));
  EXPECT_EQ(tvm::check_output_file(later).message, refusal(later));

  {
    const fio::OwnOutputKind fit(tvm::fit_curve_kind);
    ASSERT_TRUE(fio::write_file_atomic(curve, xy).ok());
    ASSERT_TRUE(load(curve, 1));
    EXPECT_TRUE(tvm::check_output_file(curve).ok());
  }
  // Any other write (a page, a plot file, a picture) never replaces the loaded curve.
  EXPECT_EQ(tvm::check_output_file(curve).message, refusal(curve));
  {
    const fio::OwnOutputKind resolution(tvm::resolution_curve_kind);
    EXPECT_EQ(tvm::check_output_file(curve).message, refusal(curve));
  }
  const fio::OwnOutputKind fit(tvm::fit_curve_kind);
  std::ofstream(curve, std::ios::app) << "20.3 105\n";
  EXPECT_EQ(tvm::check_output_file(curve).message, refusal(curve));
  fio::loaded_files::set_source(nullptr);
  fio::loaded_files::set_refusal_shown(nullptr);
}

}  // namespace
