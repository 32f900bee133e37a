// The pattern writers against files gfortran wrote from the records' format lists
// (tools/gen_tavimore_writer_goldens.py, tests/data/writers/), their name rules and refusals,
// and the files read back by the program's own readers.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "classic_plot/pattern_io/writers.h"
#include "classic_plot/shell/commands.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/pattern_io/closing.h"
#include "classic_plot/shell/menus.h"
#include "classic_plot/tests/tavimore_pattern_test_support.h"

namespace {

using tvm_test::PatternLoading;
using Lines = std::vector<std::string>;
namespace it = kit::items;

// Reads an expected file whole, so a comparison with it covers every byte: blanks, line ends and
// the number of lines, as well as the numbers.
std::string golden(const std::string& name) { return murv_test::slurp(KV_TEST_DATA + "/writers/" + name); }

// Fixture for the writers. A test puts patterns straight into the store, plays the dialog answers,
// calls the writer and then compares the file left in the scratch directory, the boxes shown and
// the store's state. Messages, names and counters are part of what is tested.
class Writers : public PatternLoading {
 protected:
  void SetUp() override {
    PatternLoading::SetUp();
    p.log_file = false;
  }
  // Pattern k with its points (and deviations when given).
  void pattern(int32_t k, const std::vector<float>& x, const std::vector<float>& y, const std::string& name = "",
               int32_t format = 1, const std::vector<float>& sig = {}) {
    // The loop runs over x and indexes y and sig with the same i, so y must have at least as many
    // values as x, and so must sig unless it is empty.
    p.nombre_de_points(k) = static_cast<int32_t>(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
      p.X(static_cast<int32_t>(i + 1), k) = x[i];
      p.Y(static_cast<int32_t>(i + 1), k) = y[i];
      // The deviations have a column per pattern only when sigma_arrays is set. Otherwise column 1
      // serves every pattern, and the last one given with deviations overwrites the others.
      if (!sig.empty()) p.sigY(static_cast<int32_t>(i + 1), p.sigma_arrays ? k : 1) = sig[i];
    }
    // Name and format are overwritten even when left at their defaults, so a second call for the
    // same k clears the name. Titles, temperatures and wavelengths are left alone and must be set
    // by the test.
    p.data_file(k).name = name;
    p.data_file(k).format = format;
  }
  // Runs f with the script; every step of it must be taken.
  void run(const std::string& script, const std::function<void()>& f) {
    // A step left over means that a dialog or box the test expects did not appear, so the check
    // after f() also tests how many questions a writer asks. A successful silent command-file
    // export is therefore run with an empty script.
    it::play_script(script);
    f();
    EXPECT_TRUE(it::script_finished()) << "steps left in: " << script;
  }
  std::string in_dir(const std::string& name) const { return work.path(name); }
  std::string written(const std::string& name) const { return work.read(name); }
  // The answer 1 accepts the file dialog with this path, and an answer of 0 cancels it. The quotes
  // keep a path containing blanks in one piece.
  static std::string save_as(const std::string& path) { return "answer 1 \"" + path + "\"\n"; }
  // The answers of a columns dialog: the boxes of the patterns ticked as x and y say (no x
  // for the Y-only dialog), then OK.
  static std::string columns(const std::vector<int32_t>& x, const std::vector<int32_t>& y) {
    // An empty x selects the dialog with one box per pattern. Item numbers start at 3 and step by
    // boxes + 1, with OK at (boxes + 1) * n + 2. Two patterns with x and y use boxes 3, 4, 6 and 7
    // and OK 8; three patterns with y alone use 3, 5 and 7, and OK is again 8.
    const std::size_t boxes = x.empty() ? 1 : 2, n = y.size();
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t c = 0; c < boxes; ++c)
        s += "check " + std::to_string((boxes + 1) * i + 3 + c) + " " +
             std::to_string(c == 0 && boxes == 2 ? x[i] : y[i]) + "\n";
    return s + "click " + std::to_string((boxes + 1) * n + 2) + "\n";
  }

  // The tests go on using p after calling start_store, so this works only while start_store sets
  // up the same object again instead of replacing it.
  tvm::Tavimore_params& p = store();
  murv_test::ScratchDir work{"tvm_writers", true};
};

TEST_F(Writers, BackgroundPointsAppendOneCompleteBlockPerSave) {
  p.num_file_on_screen = 1;
  pattern(1, {1, 2}, {3, 4}, "/data/quartz.dat", 1);
  // Picked points live in the slot after the loaded pattern. Npat has to count that slot, and it
  // must be set again before each pick because a save or a refusal takes it back to 1.
  auto pick = [&](const std::vector<float>& x, const std::vector<float>& y) {
    p.Npat = 2;
    pattern(2, x, y);
    p.BG_num = static_cast<int32_t>(x.size());
    p.click_on_background_point = true;
  };
  pick({10.5f, 20.125f, 35.0f}, {120.25f, 98.5f, 1234567.0f});
  // The steps are: 6 to save, the file dialog, 1 to close the message, and 7 to the question that
  // follows it. Because of that last question the message is looked up by its index below and not
  // with back().
  run("answer 6\n" + save_as(in_dir("background")) + "answer 1\nanswer 7\n", tvm::save_background_points);
  EXPECT_EQ(p.BG_num, 0);
  EXPECT_EQ(p.Npat, 1);
  EXPECT_FALSE(p.click_on_background_point);
  EXPECT_EQ(p.fichier_reduit.trim(), "background.BGR");
  EXPECT_EQ(boxes()[1], "Tavimore message: |  The background.BGR has been created: it contains     3 background "
                        "points | style 0");
  // A second save into the same file (offered again) follows the first block.
  p.data_file(1).name = "/data/run2.dat";
  p.data_file(1).format = 2;
  pick({40.0f}, {-5.5f});
  // The path is the one the program remembered from the first save, already ending in .BGR. One
  // comparison of the whole file then shows that the second block was appended, the first kept and
  // the extension not doubled.
  run("answer 6\n" + save_as(p.scroll_name.background.trim()) + "answer 1\nanswer 7\n", tvm::save_background_points);
  EXPECT_EQ(written("background.BGR"), golden("background.BGR"));
  // Declined: the slot goes, nothing is written; a cancelled dialog keeps the points.
  pick({1.0f}, {2.0f});
  // The answer 2 does not decline: the file dialog still opens, and its 0 cancels it, so the
  // points, their slot and the click mode stay. The answer 7 in the next run is what drops them.
  run("answer 2\nanswer 0\n", tvm::save_background_points);
  EXPECT_EQ(p.BG_num, 1);
  EXPECT_EQ(p.Npat, 2);
  EXPECT_TRUE(p.click_on_background_point);
  run("answer 7\n", tvm::save_background_points);
  EXPECT_EQ(p.Npat, 1);
  EXPECT_FALSE(p.click_on_background_point);
  EXPECT_EQ(written("background.BGR"), golden("background.BGR"));
}

// The point-file cases of the golden, in its order: X space, data kind, wavelength, p1, points.
struct PointCase {
  // Number of the X space the points are picked in. In space 1 the values are those of the data
  // kind itself; in space 4, for example, x = 0.25 means d = 1/(2 * 0.25) = 2.
  int32_t space;
  char kind;  // 'T' 2theta, 'F' time of flight, 'E' energy
  // Both are copied into pattern 1 for every case, zeros included, so nothing carries over from
  // the case before.
  float lambda, p1;
  std::vector<float> x, y;
};
const std::vector<PointCase> point_cases = {
    {1, 'T', 1.5406f, 0, {20, 45.5f}, {100, 250.75f}},
    {1, 'T', 0, 0, {20}, {100}},  // no wavelength: no wave record, two columns
    {1, 'F', 0, 5000, {10000}, {50}},
    {1, 'F', 0, 0, {10000}, {50}},
    {1, 'E', 0, 6.2f, {30}, {40}},
    {1, 'E', 0, 0, {30}, {40}},
    {2, 'T', 1.5406f, 0, {2, 0, 3}, {10, 20, 30}},  // Q = 0 repeats the point before
    {2, 'F', 0, 5000, {2, 0}, {10, 20}},
    {2, 'E', 0, 0, {2}, {10}},
    {3, 'T', 1.5406f, 0, {2.5f, 0}, {10, 20}},
    {3, 'F', 0, 0, {2.5f}, {10}},
    {3, 'E', 0, 6.2f, {2.5f}, {10}},
    {4, 'T', 1.5406f, 0, {0.25f, 0}, {10, 20}},  // d = 1/(2x) has no divisor at 0
    {4, 'F', 0, 5000, {0.25f}, {10}},
    {5, 'T', 1.5406f, 0, {0.5f}, {10}},
    {5, 'E', 0, 6.2f, {0.5f}, {10}},
};

TEST_F(Writers, SelectedPointsInEveryXSpaceAndDataKind) {
  // Every case saves into this one file and its block is appended, so the comparison after the
  // loop covers all sixteen at once. Adding, removing or moving a case changes the expected file
  // too.
  const std::string file = in_dir("points.PIC");
  for (const PointCase& c : point_cases) {
    // Each save removes the slot with the points, so Npat must return to 2 on every round. The
    // points are in pattern 2, while the wavelength and p1 belong to pattern 1, the one on screen.
    p.Npat = 2;
    p.nb_pattern_to_plot = 1;
    p.num_file_on_screen = 1;
    p.longueur_d_onde(1) = c.lambda;
    p.p1(1) = c.p1;
    p.X_space = c.space;
    // Exactly one of the three flags is true in each case, since all three are set from the same
    // letter.
    p.data_2theta = c.kind == 'T';
    p.data_tof = c.kind == 'F';
    p.data_energy = c.kind == 'E';
    pattern(2, c.x, c.y);
    p.selected_points_number = static_cast<int32_t>(c.x.size());
    p.click_on_point = true;
    run("answer 6\n" + save_as(file), tvm::save_selected_points);
    ASSERT_EQ(p.Npat, 1);
    EXPECT_EQ(p.selected_points_number, 0);
    EXPECT_FALSE(p.click_on_point);
  }
  EXPECT_EQ(written("points.PIC"), golden("points.PIC"));
  // A cancelled dialog drops the points unwritten.
  p.Npat = 2;
  p.selected_points_number = 1;
  // Here a cancelled file dialog costs the points, whereas cancelling the background save leaves
  // them in place.
  run("answer 6\nanswer 0\n", tvm::save_selected_points);
  EXPECT_EQ(p.Npat, 1);
  EXPECT_EQ(p.selected_points_number, 0);
  EXPECT_EQ(written("points.PIC"), golden("points.PIC"));
}

TEST_F(Writers, PointNumbersBeyondThreeDigitsPrintAsterisks) {
  // The second size is the number of points a pattern can hold, and this test needs 1000 of them.
  start_store(15, 1200);
  p.Npat = 2;
  p.nb_pattern_to_plot = 1;
  p.num_file_on_screen = 1;
  p.X_space = 1;
  p.data_2theta = true;
  std::vector<float> x(1000), y(1000, 1.0f);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = 10.0f + 0.01f * static_cast<float>(i);
  pattern(2, x, y);
  p.selected_points_number = 1000;
  run("answer 6\n" + save_as(in_dir("many")), tvm::save_selected_points);
  const Lines l = tvm_test::lines_of(written("many.PIC"));
  // Two lines come before the points, so point n is at index n + 1. Point 999 still fits the
  // three-character number field; 1000 does not, and the field is filled with asterisks as Fortran
  // does.
  ASSERT_EQ(l.size(), 1002u);
  EXPECT_EQ(l[1000].substr(0, 5), " 999 ");
  EXPECT_EQ(l[1001].substr(0, 5), " *** ");
}

TEST_F(Writers, ExtraPatternFileWithAndWithoutPoints) {
  p.sup_comment = "Sum of 2 patterns";
  pattern(3, {10, 10.5f}, {5.25f, -1.0e11f});
  pattern(4, {}, {});
  const std::string dir = work.dir().string() + "/";
  // The file contains the path of the scratch directory, which the expected file cannot know. Its
  // first occurrence is replaced by OUT/ before comparing.
  auto same = [&](const std::string& name) {
    std::string got = written(name);
    const std::size_t at = got.find(dir);
    if (at != std::string::npos) got.replace(at, dir.size(), "OUT/");
    EXPECT_EQ(got, golden(name)) << name;
  };
  run(save_as(in_dir("sup")) + "answer 1\n", [] { tvm::save_as_sup_file(3); });
  same("sup.XY");
  EXPECT_EQ(boxes().back(), "Tavimore message: | The sup.XY has been created | style 0");
  // This name already has its extension and must keep it single, while "sup" above is given .XY by
  // the writer.
  run(save_as(in_dir("empty.XY")) + "answer 1\n", [] { tvm::save_as_sup_file(4); });
  same("empty.XY");
  EXPECT_EQ(tvm_test::lines_of(written("empty.XY")).size(), 6u);
}

TEST_F(Writers, XyExportFromTheMenuAndFromACommandFile) {
  p.Npat = 1;
  p.num_file_on_screen = 1;
  p.data_2theta = true;
  p.longueur_d_onde(1) = 1.5406f;
  p.legend_X.text = "2Theta (deg.)";
  p.legend_Y.text = "Intensity (arb. units)";
  // The range 10 to 20 includes both ends: 9.5 and 20.5 fall outside, and 10, 15.5 and 20 make the
  // 3 points of the message.
  pattern(1, {9.5f, 10, 15.5f, 20, 20.5f}, {1, 1234.4f, 2.5f, 99999999999.0f, 1}, "/data/quartz.dat", 1);
  p.Xmini = 0, p.Xmaxi = 100;  // the plot's range, which the range asked must lie in
  p.Theta_ini = 10;
  p.Theta_fin = 20;
  // The range dialog shows the last range; OK with the header ticked.
  run("click 6\nanswer 1\n", [] { tvm::save_as_xy_file(""); });
  EXPECT_EQ(written("quartz_dat.XY"), golden("quartz_dat.XY"));
  EXPECT_EQ(p.data_directory.trim(), "/data/");
  EXPECT_EQ(boxes().back(), "Tavimore message: |  The quartz_dat.XY has been created: it contains     3 points | style 0");
  // A range without a point: the header and 0 points.
  run("type 3 \"30\"\ntype 4 \"40\"\nclick 6\nanswer 1\n", [] { tvm::save_as_xy_file(""); });
  EXPECT_FLOAT_EQ(p.Theta_ini, 30.0f);
  // The six lines are the header alone. The first export left nine, so this also shows that an
  // existing file is replaced and not appended to.
  EXPECT_EQ(tvm_test::lines_of(written("quartz_dat.XY")).size(), 6u);
  EXPECT_EQ(boxes().back(), "Tavimore message: |  The quartz_dat.XY has been created: it contains     0 points | style 0");
  // A command file: named after the data file loaded, directory kept, no box.
  p.current_file_name = in_dir("run.xy");
  p.Theta_ini = 10;
  p.Theta_fin = 20;
  const std::size_t shown = boxes().size();
  run("", [] { tvm::save_as_xy_file("CMD"); });
  // The contents equal those of the menu export although the file name differs: current_file_name
  // decides only where the file goes, and the header still describes pattern 1.
  EXPECT_EQ(written("run_xy.XY"), golden("quartz_dat.XY"));
  EXPECT_EQ(boxes().size(), shown);
  // Read back as a free-format file (without the point that overflows its field).
  p.Theta_fin = 19;
  // With the end at 19 the points 10 and 15.5 remain. They load into slot 2 behind the pattern
  // already there, and 1234.4 comes back as 1234 because the export writes whole counts.
  run("", [] { tvm::save_as_xy_file("CMD"); });
  ASSERT_TRUE(load(in_dir("run_xy.XY"), 1));
  ASSERT_EQ(p.Npat, 2);
  EXPECT_EQ(p.nombre_de_points(2), 2);
  EXPECT_FLOAT_EQ(p.X(2, 2), 15.5f);
  EXPECT_FLOAT_EQ(p.Y(1, 2), 1234.0f);
}

TEST_F(Writers, OutputNamesKeepTheDirectory) {
  using tvm::writers::name_with_suffix;
  using tvm::writers::xy_output_name;
  // The last dot of the file name becomes an underscore before .XY is added. A name without a dot
  // gets a leading underscore instead, and a dot in a directory, as in /d.v/, does not count.
  EXPECT_EQ(xy_output_name("C:\\data\\run.xy"), "C:\\data\\run_xy.XY");
  EXPECT_EQ(xy_output_name("quartz.dat"), "quartz_dat.XY");
  EXPECT_EQ(xy_output_name("run"), "_run.XY");
  EXPECT_EQ(xy_output_name("/d.v/run"), "/d.v/_run.XY");
  EXPECT_EQ(name_with_suffix("/d.v/run.uxd", "_INSTRM0.dat"), "/d.v/run_INSTRM0.dat");
  EXPECT_EQ(name_with_suffix("/d.v/run", "_INSTRM0.dat"), "/d.v/_INSTRM0.dat");
}

TEST_F(Writers, CountsRoundHalvesUpward) {
  // Halves go towards plus infinity, as in floor(v + 0.5): -2.5 gives floor(-2.0) = -2, where
  // std::lround would give -3. Values beyond int32_t stop at its limits, since converting such a
  // float directly is undefined in C++. The lowest value is written as a difference because
  // 2147483648 does not fit an int.
  const std::vector<std::pair<float, int32_t>> cases = {{2.5f, 3}, {-2.5f, -2}, {2.4999f, 2}, {-2.6f, -3}, {0.0f, 0},
                                                              {1.0e10f, 2147483647}, {-1.0e10f, -2147483647 - 1}};
  for (const auto& [v, n] : cases) EXPECT_EQ(tvm::writers::rounded_count(v), n) << v;
}

TEST_F(Writers, Instrm0ExportResamplesAtAConstantStep) {
  // The range dialog offers the plot's range at the pattern's step; the step typed is finer.
  const std::string step = "type 6 \"0.02\"\n";
  // The data is the straight line y = 100 + 10x from 10 to 20, so values interpolated at the finer
  // step can be worked out by hand. A step of 0.02 gives 10 / 0.02 + 1 = 501 points, which fill 51
  // rows, the last one with a single value.
  std::vector<float> x(101), y(101);
  for (std::size_t i = 0; i < x.size(); ++i) {
    x[i] = 10.0f + 0.1f * static_cast<float>(i);
    y[i] = 100.0f + 10.0f * x[i];
  }
  p.Npat = 1;
  p.num_file_on_screen = 1;
  pattern(1, x, y, "/data/line.dat", 3);
  p.fichier_reduit = "line.dat";
  p.legend_main.text = "Straight line";
  p.tavimore_data_file(3).type = "INSTRM=3 test data";
  p.Xmini = 10, p.Xmaxi = 20;
  run(step + "click 9\nanswer 1\n", [] { tvm::save_as_instrm_0_file(""); });
  EXPECT_FLOAT_EQ(p.Theta_fin, 20.0f);
  EXPECT_EQ(p.npts, 501);
  EXPECT_EQ(written("line_INSTRM0.dat"), golden("line_INSTRM0.dat"));
  EXPECT_EQ(tvm_test::lines_of(golden("line_INSTRM0.dat")).size(), 8u + 51u);
  // The other layout: four empty lines instead of the header.
  run(step + "check 8 1\nclick 9\nanswer 1\n", [] { tvm::save_as_instrm_0_file(""); });
  const Lines l = tvm_test::lines_of(written("line_INSTRM0.dat"));
  // Index 7 is the last of the eight lines before the counts. It is common to both layouts and
  // moves up to index 4 when the seven lines above it give way to four empty ones.
  EXPECT_EQ(Lines(l.begin(), l.begin() + 5), (Lines{"", "", "", "", tvm_test::lines_of(golden("line_INSTRM0.dat"))[7]}));
  // A command file: the whole range in n - 11 steps; 12 points give 2, 11 are refused.
  p.current_file_name = in_dir("twelve.dat");
  // Twelve points give 12 - 11 = 1 step, so the step is (12 - 1) / 1 = 11 and the file has two
  // values. Eleven points would give no step to divide by.
  pattern(1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, std::vector<float>(12, 5.0f));
  run("", [] { tvm::save_as_instrm_0_file("CMD"); });
  EXPECT_EQ(p.npts, 2);
  EXPECT_FLOAT_EQ(p.Theta_step, 11.0f);
  EXPECT_EQ(tvm_test::lines_of(written("twelve_INSTRM0.dat")).back(), "       5       5");
  p.current_file_name = in_dir("eleven.dat");
  p.nombre_de_points(1) = 11;
  // Unlike a successful command-file export, the refusal shows a box, so the script needs an
  // answer.
  run("answer 1\n", [] { tvm::save_as_instrm_0_file("CMD"); });
  EXPECT_FALSE(work.has("eleven_INSTRM0.dat"));
  EXPECT_EQ(boxes().back(), "Tavimore message:  | ! Too few points (11) for an INSTRM_0 file: 12 at least ! | style 0");
}

TEST_F(Writers, SingleScansAndTheirBufferFile) {
  p.Npat = 3;
  pattern(1, {10, 10.5f}, {100, 121}, "/data/scans.uxd");
  pattern(2, {11, 11.5f}, {-4, 0});
  pattern(3, {12, 12.5f}, {2.25f, 1.0e6f});
  p.temperature(1) = 300;
  p.temperature(2) = 0.01f;
  p.temperature(3) = 12.5f;
  p.longueur_d_onde(1) = 1.5406f;
  p.scroll_name.raw = "/data/scans.uxd";
  p.experiment_date = "05-Mar-2026";
  p.legend_main.text = "Sample A";
  run("answer 1\n", tvm::save_as_single_scans);
  for (const char* name : {"scans_s1.dat", "scans_s2.dat", "scans_s3.dat", "scans_scans.buf"})
    EXPECT_EQ(written(name), golden(name)) << name;
  EXPECT_EQ(boxes().back(), "Tavimore message: |    3 individual scan files have been created (INSTRM10 format). | style 0");
  // The files come back through their buffer file, relative to the data folder.
  p.current_file_name = in_dir("scans_scans.buf");
  // The buffer file lists bare file names, so the reader can find the scans only if the data
  // directory points to where they were written.
  p.data_directory = work.dir().string() + "/";
  tvm::lecture_fichier_tampon();
  ASSERT_EQ(p.nb_pattern_to_plot, 3);
  for (int32_t k = 1; k <= 3; ++k) {
    p.Npat = k;
    ASSERT_TRUE(load(p.data_file(k).name.trim(), 1)) << k;
    EXPECT_EQ(p.nombre_de_points(k), 2);
  }
  EXPECT_FLOAT_EQ(p.Y(1, 2), -4.0f);
  EXPECT_FLOAT_EQ(p.Y(2, 3), 1.0e6f);
  // Twelve scans are numbered in two digits, nine in one.
  for (const int32_t n : {12, 9}) {
    p.Npat = n;
    for (int32_t k = 1; k <= n; ++k) {
      // Only pattern 1 has a file name. The output names start with B, although scroll_name.raw
      // still holds the earlier name, so they come from pattern 1.
      pattern(k, {1}, {1}, k == 1 ? "/data/B.uxd" : "");
      p.temperature(k) = 0;
    }
    run("answer 1\n", tvm::save_as_single_scans);
  }
  // Both runs write this same list, and the run of nine comes last, so the twelve entries must
  // have been replaced. The scan files of both runs exist side by side because their numbers
  // differ in width.
  const Lines buf = tvm_test::lines_of(written("B_scans.buf"));
  EXPECT_EQ(buf.front(), "B_s1.dat");
  EXPECT_EQ(buf.back(), "B_s9.dat");
  EXPECT_TRUE(work.has("B_s01.dat") && work.has("B_s07.dat") && work.has("B_s12.dat"));
  // Scans of a file named with a blank are listed in quotes and read back whole.
  p.Npat = 2;
  pattern(1, {1}, {1}, "/data/my run.uxd");
  pattern(2, {1}, {1});
  p.temperature(1) = 300;
  p.temperature(2) = 0;
  run("answer 1\n", tvm::save_as_single_scans);
  // A temperature of 0 leaves the column out, so the second line is the quoted name alone.
  EXPECT_EQ(tvm_test::lines_of(written("my run_scans.buf")), (Lines{"\"my run_s1.dat\"      300.00", "\"my run_s2.dat\""}));
  p.current_file_name = in_dir("my run_scans.buf");
  p.data_directory = work.dir().string() + "/";
  tvm::lecture_fichier_tampon();
  ASSERT_EQ(p.nb_pattern_to_plot, 2);
  EXPECT_EQ(p.data_file(1).name.trim(), work.dir().string() + "/my run_s1.dat");
  EXPECT_EQ(p.data_file(2).name.trim(), work.dir().string() + "/my run_s2.dat");
}

TEST_F(Writers, XynColumnsSideBySide) {
  std::vector<int32_t> xs, ys;
  start_store(15, 10, true);
  p.Npat = 2;
  p.nb_pattern_to_plot = 1;
  p.num_file_on_screen = 1;
  p.trace_sigma = true;
  p.data_2theta = true;
  p.longueur_d_onde(1) = 1.5406f;
  p.legend_X.text = "2Theta (deg.)";
  p.legend_Y.text = "Intensity (arb. units)";
  // The range leaves out the point of pattern 2 at 10.45. The one at 10.35 lies exactly on the
  // upper bound, written with the same float constant.
  p.first_X = 10.0f;
  p.last_X = 10.35f;
  pattern(1, {10.0f, 10.1f, 10.2f}, {1, 2, 3}, "/data/quartz.dat", 1, {0.5f, 0.25f, 0.125f});
  pattern(2, {10.05f, 10.15f, 10.25f, 10.35f, 10.45f}, {11, 12, 13, 14, 15}, "", 1, {1.5f, 1.25f, 1.125f, 1, 0.75f});
  p.data_file(1).title = "quartz";
  p.data_file(2).title = "a_title_of_twenty_ch";
  xs = ys = {1, 1};
  run(columns(xs, ys) + save_as(in_dir("two")) + "answer 1\n", tvm::save_as_multi_file);
  EXPECT_EQ(written("two.XYN"), golden("two.XYN"));
  // The count is one more than the number of the OK item: 3 * 2 + 2 = 8 for two patterns here, and
  // 2 * 3 + 2 = 8 for the three of the Y-only dialog.
  EXPECT_EQ(p.nb_item, 9);
  EXPECT_EQ(boxes().back(), "Tavimore message: |  The multicolumns two.XYN file has been created | style 0");
  // A hundred patterns, two drawn: the one-record header and the labels from X_10 on.
  start_store(101, 2);
  p.Npat = 100;
  p.nb_pattern_to_plot = 2;
  p.first_X = 0;
  p.last_X = 1000;
  for (int32_t k = 1; k <= 100; ++k) pattern(k, {static_cast<float>(k)}, {10.0f * static_cast<float>(k)});
  p.data_file(100).title = "p100";
  xs.assign(100, 0);
  ys.assign(100, 0);
  // Indices count from 0, so X is ticked for patterns 9, 10, 99 and 100, on either side of each
  // change in the number of digits, and Y for pattern 100 alone.
  xs[8] = xs[9] = xs[98] = xs[99] = ys[99] = 1;
  run(columns(xs, ys) + save_as(in_dir("hundred.XYN")) + "answer 1\n", tvm::save_as_multi_file);
  EXPECT_EQ(written("hundred.XYN"), golden("hundred.XYN"));
  // Every X column: the title and the row stop at 1024 characters.
  xs.assign(100, 1);
  run(columns(xs, ys) + save_as(in_dir("wide.XYN")) + "answer 1\n", tvm::save_as_multi_file);
  const Lines l = tvm_test::lines_of(written("wide.XYN"));
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[1].size(), 1024u);
  EXPECT_EQ(l[2].size(), 1024u);
  // Columns are 16 characters wide, so 1024 characters hold 64 of them. The last starts at 63 * 16
  // = 1008 and contains the X of pattern 64, which is 64.
  EXPECT_EQ(l[2].substr(1008), "        64.00000");
}

TEST_F(Writers, XyyOneValueColumnPerRow) {
  std::vector<int32_t> ys = {1, 1, 1};
  p.Npat = 3;
  p.nb_pattern_to_plot = 3;
  p.legend_X.text = "2Theta (deg.)";
  p.first_X = 10.0f;
  // This leaves out the fourth point of pattern 1. The three patterns have different abscissae, so
  // the rows are not simply the same points side by side.
  p.last_X = 10.2f;
  pattern(1, {10.0f, 10.1f, 10.2f, 10.3f}, {1, 2, 3, 4}, "/data/quartz.dat");
  pattern(2, {10.0f, 10.2f}, {5.5f, 6.5f});
  pattern(3, {10.1f}, {-7.25f});
  p.data_file(1).title = "quartz";
  p.data_file(2).title = "a much longer title name";
  p.data_file(3).title = "s";
  run(columns({}, ys) + save_as(in_dir("three")) + "answer 1\n", tvm::save_as_xyy_file);
  EXPECT_EQ(written("three.XYY"), golden("three.XYY"));
  EXPECT_EQ(p.nb_item, 9);
  // With deviations, read back by the XYY reader.
  start_store(15, 10, true);
  p.Npat = 2;
  p.nb_pattern_to_plot = 2;
  p.trace_sigma = true;
  p.legend_X.text = "2Theta (deg.)";
  p.first_X = 0;
  p.last_X = 100;
  pattern(1, {10, 11}, {120, 130}, "/data/a.dat", 1, {11, 12});
  pattern(2, {10}, {50}, "/data/b.dat", 1, {7});
  p.data_file(1).title = "quartz";
  p.data_file(2).title = "corundum";
  ys = {1, 1};
  run(columns({}, ys) + save_as(in_dir("back.xyy")) + "answer 1\n", tvm::save_as_xyy_file);
  tvm::menu_definition();
  p.current_file_name = in_dir("back.xyy");
  p.Num_file_format = -2;
  run("", tvm::lecture_fichier_xyy);
  ASSERT_TRUE(p.Lecture_ok);
  EXPECT_EQ(p.Npat, 2);
  EXPECT_EQ(p.data_file(2).title.trim(), "corundum");
  EXPECT_FLOAT_EQ(p.Y(2, 1), 130.0f);
  // The deviation 7 belongs to pattern 2 and can be read back from column 2 only because the store
  // was started with a deviation column per pattern.
  EXPECT_FLOAT_EQ(p.sigY(1, 2), 7.0f);
}

TEST_F(Writers, TheMenuAndTheResetReachTheWriters) {
  p.Npat = 2;
  p.nb_pattern_to_plot = 1;
  p.num_file_on_screen = 1;
  pattern(1, {10, 11}, {5, 6}, "/data/menu.dat");
  p.Theta_ini = 0;
  p.Theta_fin = 100;
  p.Xmini = 0, p.Xmaxi = 100;
  run("click 6\nanswer 1\n", [] { tvm::rw_control(121, 0, 0, 0); });
  // Six header lines and the two points, which shows that command 121 reaches the same range
  // dialog and export as the direct call.
  EXPECT_EQ(tvm_test::lines_of(written("menu_dat.XY")).size(), 8u);
  // The reset asks for the picked background points first.
  pattern(2, {10.5f}, {7});
  p.BG_num = 1;
  // The answers are those of a direct background save, the closing 7 included. The file must be
  // written before the reset empties the store.
  run("answer 6\n" + save_as(in_dir("reset")) + "answer 1\nanswer 7\n", [] { tvm::rw_control(127, 0, 0, 0); });
  EXPECT_EQ(tvm_test::lines_of(written("reset.BGR")).back(), "      10.50000       7.00000");
  EXPECT_EQ(p.Npat, 0);  // then the store is reset
  EXPECT_EQ(p.BG_num, 0);
  // The shutdown saves the selected points before the program ends.
  pattern(2, {10.5f}, {7});
  p.Npat = 2;
  p.X_space = 1;
  p.data_2theta = true;
  p.selected_points_number = 1;
  p.tavimore_path_name = work.dir().string();
  it::play_script("answer 6\nanswer 6\n" + save_as(in_dir("quit")));  // quit, then save the points
  // The shutdown ends the program, so the call is wrapped to catch its exit status and the script
  // is checked by hand afterwards instead of through run().
  EXPECT_EQ(exit_status_of([] { tvm::shutdown_check(0); }), 0);
  EXPECT_TRUE(it::script_finished());
  EXPECT_EQ(tvm_test::lines_of(written("quit.PIC")).back(), "   1     10.50000      7.00000");
}

}  // namespace
