// The time-of-flight fit from its input file: a whole job on a synthetic pattern against
// scipy, the refined input file read back, the refused files and counts, two chained jobs,
// and the profile and plot files of the output stage.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "classic_plot/pattern_io/profiles.h"
#include "classic_plot/processing/cw_diffraction_pv.h"
#include "classic_plot/records/fit_state.h"
#include "classic_plot/fitting/fit_common.h"
#include "classic_plot/fitting/tof_diffraction.h"
#include "classic_plot/tests/tavimore_pattern_test_support.h"

namespace tvm_test {
namespace {

namespace tof = tvm::tof_diffraction;
using Lines = std::vector<std::string>;

// A time-of-flight job of the input file.
struct Tof_job {
  float tof_init = 13000, tof_fin = 28000;
  int32_t inst = 10, jobt = 2, cont = 0, ncyc = 60;
  std::vector<std::string> background{"13000 45 1", "28000 35 1"};
  std::vector<std::string> peaks{"15010 180000 0 0 0 0 1 1 0 0 0 0", "20010 140000 0 0 0 0 1 1 0 0 0 0",
                                 "26010 90000 0 0 0 0 1 1 0 0 0 0"};
  std::vector<std::string> globals{"0.04 1", "0.025 1", "0 0", "250 1", "20 0", "0 0"};
  std::string text(const std::string& title = "three peaks") const {
    std::ostringstream o;
    o << "! a comment\n" << title << "\n";
    o << tof_init << " " << tof_fin << " " << background.size() << " " << peaks.size() << " " << ncyc << " " << inst
      << " " << jobt << " " << cont << " 0 50 0 5.0\n";
    o << "10000.0   <= dtt1\n";
    for (const auto& g : globals) o << g << "\n";
    for (const auto& b : background) o << b << "\n";
    for (const auto& p : peaks) o << p << "\n";
    return o.str();
  }
};

class TofFit : public PatternLoading {
 protected:
  void SetUp() override {
    PatternLoading::SetUp();
    tof::state().reset();
    tvm::tof_fit_params().reset();
    tvm::cwl_fit_state().reset();
    store().run_tavimore_by_command_file = true;  // no convergence box
    store().fit_from_pik = true;
    data = dir.path("tof_three_peaks.dat");
    std::filesystem::copy_file(KV_TEST_DATA + "/fitting/tof_three_peaks.dat", data);
  }
  int32_t run(const std::string& input, bool asks_data = true, const std::string& more = "") {
    std::string script = "answer 1 \"" + input + "\"\n";
    if (asks_data) script += "answer 1 \"" + data + "\"\n";
    it::play_script(script + more);
    int32_t failure = 0;
    tof::tof_profile_fitting_start(failure);
    EXPECT_TRUE(it::script_finished()) << "answers left";
    return failure;
  }
  static float pv(int32_t k) { return tof::state().tof_state.pv[static_cast<std::size_t>(k - 1)]; }
  static std::map<std::string, double> reference(const std::string& name = "tof_three_peaks_reference.txt") {
    std::map<std::string, double> ref;
    std::ifstream r(KV_TEST_DATA + "/fitting/" + name);
    for (std::string l; std::getline(r, l);) {
      if (l.empty() || l[0] == '#') continue;
      std::istringstream f(l);
      std::string name;
      double v = 0;
      f >> name >> v;
      ref[name] = v;
    }
    return ref;
  }
  void expect_reference() {
    const auto ref = reference();
    const struct {
      const char* name;
      float value;
      double tolerance;
    } checks[] = {{"alpha", pv(1), 2e-4},       {"beta", pv(2), 2e-5},         {"sig1", pv(4), 0.5},
                  {"position_1", pv(9), 0.05},  {"intensity_1", pv(10), 20},   {"position_2", pv(15), 0.05},
                  {"intensity_2", pv(16), 20},  {"position_3", pv(21), 0.05},  {"intensity_3", pv(22), 20},
                  {"background_13000", pv(7), 0.05}};
    for (const auto& c : checks) EXPECT_NEAR(c.value, ref.at(c.name), c.tolerance) << c.name;
  }
  std::string data;
};

TEST_F(TofFit, AJobRefinesToTheAnswerOfScipyAndItsNewFileReadsBack) {
  const std::string input = dir.file("tof.pik", Tof_job{}.text());
  EXPECT_EQ(run(input), 0);
  expect_reference();
  const tof::Tof_diffraction& s = tof::state();
  EXPECT_EQ(s.tof_n_points, 3001);
  EXPECT_NEAR(s.tof_chi2, reference().at("reduced_chi2"), 2e-3);
  for (const char* f : {"tof_three_peaks_PF.new", "tof_three_peaks_TOF.prf", "tof_three_peaks_PF.REF",
                        "tof_three_peaks_PF.OUT"})
    EXPECT_TRUE(dir.has(f)) << f;
  const Lines out = lines_of(dir.read("tof_three_peaks_PF.OUT"));
  EXPECT_EQ(out[3], "                  --- PROGRAM: TOF-Pelvora ---");
  const Lines report = lines_of(it::text_window_contents(store().pelvora_text_window));
  EXPECT_NE(std::find(report.begin(), report.end(), "!     Rp(%)    Rwp(%)     Rexp(%)       Chi2 "), report.end());

  // The refined input file, read back (its .PIK copy) and refined again, keeps the answer;
  // its Inst selects the pattern's own format again.
  const Lines fresh = lines_of(dir.read("tof_three_peaks_PF.new"));
  ASSERT_GE(fresh.size(), 3u);
  EXPECT_EQ(fresh[2].substr(48, 6), "    10") << fresh[2];
  EXPECT_EQ(run(dir.path("tof_three_peaks_PF.new")), 0);
  EXPECT_TRUE(dir.has("tof_three_peaks_PF.PIK"));
  expect_reference();
}

// Two peaks with a Lorentzian part, eta refined, against scipy on the same model with the
// Lorentzian convolution done numerically.
TEST_F(TofFit, AJobWithALorentzianPartRefinesToTheAnswerOfScipy) {
  std::filesystem::copy_file(KV_TEST_DATA + "/fitting/tof_eta_peaks.dat", dir.path("tof_eta_peaks.dat"));
  data = dir.path("tof_eta_peaks.dat");
  Tof_job j;
  j.tof_init = 14000, j.tof_fin = 18000;
  j.globals = {"0.04 1", "0.025 1", "0 0", "250 1", "20 0", "0.2 1"};
  j.background = {"14000 45 1", "18000 45 1"};
  j.peaks = {"15010 180000 0 0 0 0 1 1 0 0 0 0", "17010 110000 0 0 0 0 1 1 0 0 0 0"};
  EXPECT_EQ(run(dir.file("eta.pik", j.text("eta peaks"))), 0);
  const auto ref = reference("tof_eta_peaks_reference.txt");
  const struct {
    const char* name;
    float value;
    double tolerance;
  } checks[] = {{"alpha", pv(1), 1e-6},      {"beta", pv(2), 1e-6},
                {"sig1", pv(4), 0.05},       {"eta", pv(6), 1e-4},
                {"background_14000", pv(7), 1e-3}, {"background_18000", pv(8), 1e-3},
                {"position_1", pv(9), 0.01}, {"intensity_1", pv(10), 2},
                {"position_2", pv(15), 0.01}, {"intensity_2", pv(16), 2}};
  for (const auto& c : checks) EXPECT_NEAR(c.value, ref.at(c.name), c.tolerance) << c.name;
  EXPECT_NEAR(tof::state().tof_chi2, ref.at("reduced_chi2"), 2e-3);
}

TEST_F(TofFit, CountsRecordsAndJobs) {
  // The jobs asking no data write their results under the pattern's stem, relative to the
  // working folder: work in a scratch one.
  murv_test::ScratchDir work("tvm_tof_jobs", true);
  ASSERT_TRUE(load(data, 1));
  store().num_file_on_screen = 1;
  // 61 background points: refused before anything is stored; 60 are read.
  for (int32_t n : {61, 60}) {
    SCOPED_TRACE(n);
    tof::state().reset();
    Tof_job j;
    j.jobt = 3, j.ncyc = 1;
    j.background.clear();
    for (int32_t b = 0; b < n; ++b) j.background.push_back(std::to_string(13000 + 250 * b) + " 40 0");
    const std::string input = dir.file("many.pik", j.text());
    run(input, false, n == 61 ? "answer 1\n" : "answer 1\n");
    EXPECT_EQ(tof::state().Nbac, n == 61 ? 0 : 60);
  }
  // A background record without its flag.
  Tof_job bad;
  bad.background[1] = "28000 35";
  run(dir.file("bad.pik", bad.text()), true, "answer 1\n");
  EXPECT_EQ(last_box(), "Tavimore message:  |  ! Wrong PIK file format ! | style 0");
  EXPECT_FALSE(store().click_on_ok);
  // Two jobs, Cont 1 then 0, asking no data: two refinements on the pattern already read.
  tof::state().reset();
  Tof_job first, second;
  first.jobt = second.jobt = 0, first.cont = 1, first.ncyc = second.ncyc = 2;
  const std::string two = first.text("job one") + second.text("job two");
  const int32_t titles_before = [&] {
    int32_t n = 0;
    for (const auto& l : lines_of(it::text_window_contents(store().pelvora_chi2_window))) n += l.rfind(" TITLE:", 0) == 0;
    return n;
  }();
  run(dir.file("two.pik", two), false, "answer 7\nanswer 7\n");
  int32_t titles = 0;
  for (const auto& l : lines_of(it::text_window_contents(store().pelvora_chi2_window))) titles += l.rfind(" TITLE:", 0) == 0;
  EXPECT_EQ(titles - titles_before, 2);
  // An unknown data code and an early end of the file.
  Tof_job odd;
  odd.inst = 7;
  run(dir.file("odd.pik", odd.text()), false, "answer 1\nanswer 1\n");
  EXPECT_FALSE(store().click_on_ok);
  run(dir.file("short.pik", "title\n13000 28000 2 1 5 10 0 0 0 50 0 5\n10000\n0.04 1\n"), false, "answer 1\n");
  EXPECT_FALSE(store().click_on_ok);
}

// The output files against goldens that gfortran writes from the same single-precision
// states with the same edit descriptors (tools/gen_tavimore_tof_output_goldens.py).
std::string output_golden(const std::string& name) {
  return murv_test::slurp(KV_TEST_DATA + "/fitting/tof_outputs/" + name);
}

TEST_F(TofFit, ProfileFilesMatchTheirGoldens) {
  const std::pair<float, int32_t> decimals[] = {{99.9f, 4}, {100.0f, 3}, {99999.0f, 1}, {100000.0f, 0}};
  for (const auto& [y, d] : decimals) EXPECT_EQ(tof::profile_decimals(y), d) << y;
  murv_test::ScratchDir work("tvm_tof_out", true);
  tof::Tof_diffraction& s = tof::state();
  tvm::tof_fit_params().tof_dtt1 = 10000;
  s.Nbac = 2, s.tof_bkg_pos[0] = 100, s.tof_bkg_pos[1] = 400;
  s.tof_state.pv[6] = 5, s.tof_state.pv[7] = 11;
  const float positions[] = {150.25f, 210.5f, 299.75f, 350.125f};
  for (int32_t k = 0; k < 4; ++k) s.tof_state.pv[static_cast<std::size_t>(8 + 6 * k)] = positions[k];
  s.tof_file_code = "job";
  store().fit_file_name = "job.dat";
  store().fichier_reduit = "job.dat";
  const struct {
    const char* golden;
    int32_t peaks;
    std::vector<float> x, yo, yc;
  } cases[] = {
      // The largest observed intensity sets the decimals of the intensity columns.
      {"prf_ymax_99.9.prf", 1, {1000.5f, 1001.25f}, {12.34f, 99.9f}, {12.0f, 99.2f}},
      {"prf_ymax_100.0.prf", 1, {1000.5f, 1001.25f}, {12.34f, 100.0f}, {12.0f, 99.3f}},
      {"prf_ymax_99999.0.prf", 1, {1000.5f, 1001.25f}, {12.34f, 99999.0f}, {12.0f, 99998.3f}},
      {"prf_ymax_100000.0.prf", 1, {1000.5f, 1001.25f}, {12.34f, 100000.0f}, {12.0f, 99999.3f}},
      // More peaks than points: a long row a point; the tick -12.7 is written -12.
      {"prf_more_peaks.prf", 4, {100, 200, 300}, {0, 127, 50}, {1, 120, 50}},
      // One point more than peaks: the last point keeps its short row.
      {"prf_one_more_point.prf", 2, {100, 200, 300}, {0, 127, 50}, {1, 120, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    s.Npeak = c.peaks;
    tof::tof_output_files(static_cast<int32_t>(c.x.size()), c.x, c.yo, c.yc);
    EXPECT_EQ(work.read("job_TOF.prf"), output_golden(c.golden));
  }
}

// The profile file reads back through the refinement-profile reader in its form of a point
// and a reflection a line: a 52-character column header, eight words on line 2 with the
// time-of-flight space code, the peaks as reflections and the remaining point's short row.
TEST_F(TofFit, ProfileFileLoadsAsTheTabSeparatedFormWithReflections) {
  murv_test::ScratchDir work("tvm_tof_prf", true);
  tof::Tof_diffraction& s = tof::state();
  tvm::tof_fit_params().tof_dtt1 = 10000;
  s.Nbac = 2, s.tof_bkg_pos[0] = 100, s.tof_bkg_pos[1] = 400;
  s.tof_state.pv[6] = 5, s.tof_state.pv[7] = 11;
  s.tof_state.pv[8] = 150.25f, s.tof_state.pv[14] = 210.5f;
  s.Npeak = 2;
  s.tof_file_code = "job";
  store().fit_file_name = "job.dat";
  store().fichier_reduit = "job.dat";
  const std::vector<float> x = {100, 200, 300}, yo = {0, 127, 50}, yc = {1, 120, 50};
  tof::tof_output_files(3, x, yo, yc);
  const Lines prf = lines_of(work.read("job_TOF.prf"));
  ASSERT_EQ(prf.size(), 7u);
  EXPECT_EQ(prf[3].size(), 52u) << prf[3];
  std::istringstream second(prf[1]);
  Lines words{std::istream_iterator<std::string>(second), std::istream_iterator<std::string>()};
  ASSERT_EQ(words.size(), 8u) << prf[1];
  EXPECT_EQ(words.back(), "1") << "the time-of-flight space code";

  tvm::Tavimore_params& p = store();
  // As the fitting procedure loads it.
  p.current_file_name = work.path("job_TOF.prf");
  p.Num_file_format = 101;
  p.Npat = 0, p.nb_pattern_to_plot = 0;
  p.prof_fit_type.Korvalin = true;
  tvm::lecture_rietveld_file();
  ASSERT_TRUE(p.Lecture_ok) << last_box();
  EXPECT_TRUE(p.data_tof);
  EXPECT_FALSE(p.data_2theta);
  EXPECT_EQ(p.nombre_de_points(1), 3);
  EXPECT_EQ(p.nombre_de_points(4), 2) << "one reflection a peak";
  for (int32_t i = 1; i <= 3; ++i) {
    EXPECT_FLOAT_EQ(p.X(i, 1), x[i - 1]) << i;
    EXPECT_FLOAT_EQ(p.Y(i, 1), yo[i - 1]) << i;
    EXPECT_FLOAT_EQ(p.Y(i, 2), yc[i - 1]) << i;
  }
  EXPECT_FLOAT_EQ(p.X(1, 4), 150.25f);
  EXPECT_FLOAT_EQ(p.X(2, 4), 210.5f);
  // The tic row is laid out under the curves drawn inside the x range (only the middle point
  // lies strictly inside it): the lowest of them, 120, less their span over the tic shift.
  EXPECT_FLOAT_EQ(p.Y(1, 4), 120.0f - 7.0f / p.tics_space.shift) << "the tick row";
}

TEST_F(TofFit, RefinedInputFileMatchesItsGolden) {
  murv_test::ScratchDir work("tvm_tof_new", true);
  tof::Tof_diffraction& s = tof::state();
  tvm::Tavimore_params& p = store();
  tvm::tof_fit_params().tof_dtt1 = 10000.123f;
  s.TOF_init = 13000.5f, s.TOF_fin = 28000.25f, s.Nbac = 2, s.Npeak = 2, s.Cont = 1;
  s.tof_conditions.icyc = 40, s.tof_conditions.iw = 0, s.tof_conditions.corrmax = 50;
  s.tof_conditions.percent = 5.5f;  // rounds to 6
  p.Npat = 1, p.KV_format(1) = 10;
  const float values[] = {0.0412345f, 0.0251f, -1.5f,    312.678f, 20.0f, 0.125f,  45.678f,  35.1f,
                          15010.37f,  181234.56f, 0.0f, 0.001f, -0.002f, 0.0f,
                          20009.8f,   99999.99f,  1.5f, 0.0f,   0.0f,    -0.05f};
  const int32_t flags[] = {1, 1, 0, 1, 0, 1, 1, 0, 1, 1, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1};
  for (std::size_t k = 0; k < std::size(values); ++k) s.tof_state.pv[k] = values[k], s.tof_state.code[k] = flags[k];
  s.tof_bkg_pos[0] = 13000.5f, s.tof_bkg_pos[1] = 28000.25f;
  s.tof_file_code = "job";
  p.fit_file_name = "job.dat";
  p.fichier_reduit = "job.dat";
  const std::vector<float> x = {13000.5f, 20000, 28000.25f}, y = {40, 50, 30};
  tof::tof_output_files(3, x, y, y);
  EXPECT_EQ(work.read("job_PF.new"), output_golden("job_PF.new"));
}

TEST_F(TofFit, FinalPlotNamesItsPeaks) {
  murv_test::ScratchDir work("tvm_tof_plot", true);
  tvm::Tavimore_params& p = store();
  p.data_file(1).title = "tof";
  p.num_file_on_screen = 1;
  p.data_directory = dir.dir().string() + "/";
  tof::Tof_diffraction& s = tof::state();
  s.Nbac = 2, s.TOF_init = 100, s.TOF_fin = 300;
  s.tof_state.pv[8] = 150, s.tof_state.pv[14] = 300;  // the second at TOF_fin: not marked
  const std::vector<float> x = {100, 200, 300}, yo = {10, 60, 10}, yc = {11, 58, 10};
  for (int32_t n : {1, 2}) {
    s.Npeak = n;
    p.data_file(1).title = "tof";  // the first plot titled slot 1 "Yobs"
    tof::tof_fit_final_plot(x, yo, yc, 3, 0);
    EXPECT_EQ(dir.read("tvm_fit.cal"), output_golden(n == 1 ? "cal_1_peak.cal" : "cal_2_peaks.cal")) << n;
  }
  EXPECT_EQ(dir.read("obs_calc.xy"), output_golden("obs_calc.xy"));
  EXPECT_EQ(dir.read("peaks.xy"), output_golden("peaks.xy"));
  EXPECT_EQ(p.Npat, 4);
  EXPECT_EQ(lines_of(dir.read("peaks.xy")).size(), 3u);
  EXPECT_TRUE(work.has("tvm_fit.dom"));
  tof::tof_fit_final_plot(x, yo, yc, 3, 1);
  EXPECT_EQ(p.Npat, 2) << "a failed fit: observed data and peak marks";
}

// A fit in progress: the four slots filled from the vectors, the peaks found after the
// background in the compressed vector, the range widened over the cycles, one redraw a cycle
// and no file.
TEST_F(TofFit, AFitInProgressFillsFourSlotsAndRedraws) {
  murv_test::ScratchDir work("tvm_tof_cycle", true);
  tvm::Tavimore_params& p = store();
  tof::Tof_diffraction& s = tof::state();
  s.Nbac = 3, s.TOF_init = 100, s.TOF_fin = 500, s.Npeak = 2;
  s.tof_state.pv[9] = 250, s.tof_state.pv[15] = 500;  // the second at TOF_fin: not marked
  p.X(2, 4) = -7.0f;
  int32_t redraws = 0;
  tvm::set_redraw_hook([&] { ++redraws; });
  const std::vector<float> x = {100, 200, 300, 400, 500}, yobs = {100, 350, 600, 350, 100},
                           ycalc = {100, 340, 610, 350, 100};
  tof::tof_plot_fit(1, 5, x, yobs, ycalc);
  EXPECT_EQ(p.Npat, 4);
  EXPECT_EQ(p.nb_pattern_to_plot, 4);
  const char* titles[4] = {"Yobs", "Ycalc", "Yobs-Ycalc", "peaks positions"};
  for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(p.data_file(k).title.trim(), titles[k - 1]);
  EXPECT_EQ(p.nombre_de_points(3), 5);
  EXPECT_EQ(p.nombre_de_points(4), 2);
  EXPECT_FLOAT_EQ(p.X(3, 3), 300.0f);
  EXPECT_FLOAT_EQ(p.Y(3, 3), -10.0f) << "600 - 610 + 100 - 0.2 x 500";
  EXPECT_FLOAT_EQ(p.X(1, 4), 250.0f);
  EXPECT_FLOAT_EQ(p.Y(1, 4), 50.0f);
  EXPECT_FLOAT_EQ(p.X(2, 4), -7.0f);
  EXPECT_EQ(p.tmp_file_name.trim(), "Profile fitting: cycle # 1");
  EXPECT_EQ(redraws, 1);
  // A later cycle keeps the abscissae and titles and widens the observed range.
  p.data_file(2).title = "kept";
  const std::vector<float> lower = {0, 300, 600, 300, 0}, later = {0, 0, 0, 0, 0};
  tof::tof_plot_fit(12, 5, later, lower, ycalc);
  EXPECT_FLOAT_EQ(p.X(3, 2), 300.0f);
  EXPECT_EQ(p.data_file(2).title.trim(), "kept");
  EXPECT_FLOAT_EQ(p.Y(1, 4), -60.0f) << "0 - 0.1 x 600";
  EXPECT_FLOAT_EQ(p.Y(3, 3), -130.0f) << "600 - 610 + 0 - 0.2 x 600";
  EXPECT_EQ(p.tmp_file_name.trim(), "Profile fitting: cycle #12");
  EXPECT_EQ(redraws, 2);
  EXPECT_TRUE(std::filesystem::is_empty(work.dir()));
}

// The data file a fit profile names, as its writer puts it after a colon and a blank: the
// name alone and the format of the next line become the fit's; a file too short for them
// changes nothing.
TEST_F(TofFit, AFitProfileGivesItsDataFileAndFormat) {
  tvm::Tavimore_params& p = store();
  const std::string plv = dir.path("job_PF.PLV"), short_plv = dir.path("short_PF.PLV");
  std::ofstream(plv) << " => TITLE: three peaks\n => Data file name: " << data << "\n => Instrm        :   10\n";
  std::ofstream(short_plv) << " => TITLE: three peaks\n";
  p.Num_file_format = 1;
  tvm::take_plv_data_file(plv);
  EXPECT_EQ(p.current_file_name.trim(), data);
  EXPECT_EQ(p.fit_file_name.trim(), data);
  EXPECT_EQ(p.fit_file_format, 10);
  p.fit_file_format = 3;
  tvm::take_plv_data_file(short_plv);
  EXPECT_EQ(p.fit_file_format, 3);
  EXPECT_EQ(p.fit_file_name.trim(), data);
}

}  // namespace
}  // namespace tvm_test
