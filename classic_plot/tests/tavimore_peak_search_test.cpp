// The automatic peak and background search, headless: peaks of a synthetic pattern at their
// centres, the background rules (flat range, empty intervals, end points), the d-space
// order, the result curves and files, the profile-fitting state, the peak checks and
// doublets on hand-made lists, and the saved *.APS and *.PRN files against gfortran-written
// goldens.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "classic_plot/processing/cw_diffraction_pv.h"
#include "classic_plot/processing/tvm_peak.h"
#include "classic_plot/processing/tvm_fout.h"
#include "classic_plot/shell/commands.h"
#include "classic_plot/records/menu_module.h"
#include "classic_plot/shell/menus.h"
#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "classic_plot/drawing/drawing.h"
#include "murvlib/tests/scratch_support.h"

namespace {

using tvm_test::lines_of;
using tvm_test::slurp;
using tvm_test::Tavimore;
namespace it = kit::items;
using Lines = std::vector<std::string>;

std::string data(const std::string& name) { return slurp(KV_TEST_DATA + "/processing/" + name); }

struct Peak {
  float centre, height, sigma;
};

class PeakSearch : public Tavimore {
 protected:
  void SetUp() override {
    Tavimore::SetUp();
    tvm::set_redraw_hook(tvm::dessin);
    p.MaxCourbes = 6, p.MaxPoints = 2100, p.MaxRefl = 30;
    tvm::allocate_arrays();
    tvm::allocate_tmp_arrays();
    tvm::init_param();
    p.tavimore_file_setup = "";
    tvm::read_tavimore_set(0);
    tvm::menu_definition();
    tvm_test::record_redraws();
    tvm_test::clear_recorded_calls();
    tvm::cw_diffraction_pv().reset();
    p.peak_critere = 0.02f, p.shoulder_critere = 2.0f, p.background_critere = 0.05f, p.nb_iter = 3;
    p.peak_search_jobtyp = 1;
    before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path(""));
    it::play_script("");
  }
  void TearDown() override {
    std::filesystem::current_path(before);
    Tavimore::TearDown();
  }
  // Pattern 1: n points from x0 by step, a sloped background 100 + 2 (x - x0) and the peaks;
  // the whole of it plotted and searched.
  void pattern(float x0, float step, int32_t n, const std::vector<Peak>& peaks) {
    p.Npat = 1, p.num_file_on_screen = 1, p.nb_pattern_to_plot = 1, p.sup_file = true;
    p.nombre_de_points(1) = n;
    for (int32_t i = 1; i <= n; ++i) {
      const double x = double(x0) + double(step) * (i - 1);
      double y = 100.0 + 2.0 * (x - double(x0));
      for (const Peak& k : peaks) y += double(k.height) * std::exp(-0.5 * std::pow((x - double(k.centre)) / double(k.sigma), 2));
      p.X(i, 1) = static_cast<float>(x);
      p.Y(i, 1) = static_cast<float>(y);
    }
    p.trace_pattern(1) = true;
    p.data_file(1).title = "sample.dat";
    p.data_file(1).name = "/data/sample.dat";
    p.data_file(1).format = 1;
    p.borne_inf_x = std::min(p.X(1, 1), p.X(n, 1)), p.borne_sup_x = std::max(p.X(1, 1), p.X(n, 1));
  }
  std::vector<float> list(const tvm::Vec<float>& v, int32_t n) {
    std::vector<float> out;
    for (int32_t i = 1; i <= n; ++i) out.push_back(v(i));
    return out;
  }
  static void script(const std::string& s) { it::play_script(s); }
  static void done() { EXPECT_TRUE(it::script_finished()); }

  tvm::Tavimore_params& p = tvm::tavimore_params();
  murv_test::ScratchDir dir{"tvm_peak_search"};
  std::filesystem::path before;
};

const std::vector<Peak> three_peaks = {{25.0f, 1000.0f, 0.05f}, {31.3f, 500.0f, 0.06f}, {36.7f, 800.0f, 0.05f}};

// Three Gaussians on a sloped background: three peaks at their centres, the background
// points under the flat parts, the curve, the two files, the windows and the fitting state.
TEST_F(PeakSearch, FindsThePeaksOfASyntheticPattern) {
  pattern(20.0f, 0.02f, 1001, three_peaks);
  p.peak_search = true;
  script("answer 1\n");
  tvm::automatic_search();
  done();
  ASSERT_TRUE(p.peak_search);
  ASSERT_EQ(p.Npat, 2);
  const int32_t n = p.nombre_de_points(2);
  ASSERT_EQ(n, 3);
  for (int32_t i = 1; i <= 3; ++i) {
    EXPECT_NEAR(p.position_pic(i), three_peaks[static_cast<std::size_t>(i - 1)].centre, 0.005) << i;
    const float bg = 100.0f + 2.0f * (p.position_pic(i) - 20.0f);
    EXPECT_NEAR(p.intensite_pic(i), bg + three_peaks[static_cast<std::size_t>(i - 1)].height, 5.0f) << i;
    EXPECT_NEAR(p.background_pic(i), bg, 2.0f) << i;
  }
  EXPECT_EQ(p.data_file(2).title.trim(), "peaks.aps");
  EXPECT_EQ(p.set_pattern(2).color, 32768);
  EXPECT_EQ(p.set_pattern(2).style, 4);
  EXPECT_EQ(p.selected_points_number, 3);
  EXPECT_FALSE(p.background_X.allocated());
  EXPECT_EQ(boxes().back(), "Tavimore message: Automatic peaks search results: |   3 peaks have been found | style 0");
  // The peaks in their window; the background points have none while peaks are searched.
  EXPECT_FALSE(it::window_exists(p.background_window));
  const Lines listed = lines_of(it::text_window_contents(p.peaks_window));
  ASSERT_EQ(listed.size(), 5u);
  EXPECT_EQ(listed[1], "! peak    peak_position   peak_intensity   background");
  for (int32_t i = 1; i <= 3; ++i)
    EXPECT_EQ(listed[static_cast<std::size_t>(i + 1)].substr(0, 5), "    " + std::to_string(i));
  EXPECT_TRUE(tvm_test::recorded_calls().empty());

  const Lines bg = lines_of(dir.read("background.xy"));
  ASSERT_EQ(bg.size(), 3u + 31u);
  EXPECT_EQ(bg[0], "! Data file: /data/sample.dat");
  EXPECT_EQ(bg[1], "! Format:       1");
  EXPECT_EQ(bg[2], "! position      background_value");
  // The first and last points are never background points; every point lies on the
  // background line away from the peaks.
  for (std::size_t i = 3; i < bg.size(); ++i) {
    float x = 0, y = 0;
    std::istringstream(bg[i]) >> x >> y;
    EXPECT_GT(x, 20.0f);
    EXPECT_LT(x, 40.0f);
    EXPECT_NEAR(y, 100.0f + 2.0f * (x - 20.0f), 0.5f) << bg[i];
    EXPECT_EQ(bg[i].size(), 30u);
  }
  const Lines aps = lines_of(dir.read("peak.aps"));
  ASSERT_EQ(aps.size(), 5u);
  EXPECT_EQ(aps[0], "! sample.dat");
  EXPECT_EQ(aps[1], "! peak_position   peak_intensity   background");
  for (int32_t i = 1; i <= 3; ++i) {
    float x = 0;
    std::istringstream(aps[static_cast<std::size_t>(i) + 1]) >> x;
    EXPECT_NEAR(x, p.position_pic(i), 1e-5f);
    EXPECT_EQ(aps[static_cast<std::size_t>(i) + 1].size(), 45u);
  }

  // One wavelength: the fitting state from 31 background points (six groups of five),
  // the global values and four values a peak.
  const tvm::Cw_diffraction_pv& f = tvm::cw_diffraction_pv();
  EXPECT_EQ(f.jobtyp, 2);
  EXPECT_EQ(f.rla, 1.0f);
  EXPECT_EQ(f.n_ba, 6);
  EXPECT_FLOAT_EQ(f.ain, 20.0f);
  EXPECT_FLOAT_EQ(f.afin, 40.0f);
  EXPECT_FLOAT_EQ(f.vs.pv[3], 0.2f);
  EXPECT_FLOAT_EQ(f.vs.pv[4], -0.1f);
  const std::size_t b = static_cast<std::size_t>(f.n_ba + 10 - 1);
  EXPECT_FLOAT_EQ(f.vs.pv[b], p.position_pic(1));
  EXPECT_FLOAT_EQ(f.vs.pv[b + 1], p.intensite_pic(1) - p.background_pic(1));
  EXPECT_EQ(f.vs.code[b], 0);
  EXPECT_EQ(f.vs.code[b + 1], 1);
  EXPECT_EQ(p.npeak, 3);

  // A second search through the command replaces the result curve.
  script("click 15\nanswer 1\n");  // the thresholds accepted
  tvm::rw_control(401, 0, 0, 0);
  done();
  EXPECT_EQ(p.Npat, 2);
  EXPECT_EQ(p.nombre_de_points(2), 3);
}

// The background mode makes the green background curve and keeps the points.
TEST_F(PeakSearch, BackgroundModeMakesTheBackgroundCurve) {
  pattern(20.0f, 0.02f, 1001, three_peaks);
  p.background_search = true;
  tvm::automatic_search();
  ASSERT_EQ(p.Npat, 2);
  EXPECT_EQ(p.data_file(2).title.trim(), "background");
  EXPECT_EQ(p.nombre_de_points(2), 31);
  EXPECT_EQ(p.set_pattern(2).type, 5);
  EXPECT_FLOAT_EQ(p.set_pattern(2).size, 3.0f);
  EXPECT_TRUE(p.background_X.allocated());
  EXPECT_FALSE(dir.has("peak.aps"));
}

// A flat range: no slope difference is strictly below the threshold 0, so no point; fewer
// than four points give the same message.
TEST_F(PeakSearch, FlatOrTinyRangesGiveNotEnoughDataPoints) {
  for (int32_t n : {200, 3}) {
    SCOPED_TRACE(n);
    pattern(20.0f, 0.02f, n, {});
    for (int32_t i = 1; i <= n; ++i) p.Y(i, 1) = 50.0f;
    p.background_search = true;
    script("answer 1\n");
    tvm::automatic_search();
    done();
    EXPECT_FALSE(p.background_search);
    EXPECT_EQ(p.Npat, 1);
    EXPECT_NE(boxes().back().find("Not enough data points"), std::string::npos);
    EXPECT_NE(boxes().back().find("Background points search procedure"), std::string::npos);
  }
}

// The background rules on a small hand-made case: a slope that is flat everywhere, an
// interval without a point (the previous candidate accepted again), the ends never taken.
TEST_F(PeakSearch, BackgroundIntervalsReuseTheirCandidateAndSkipTheEnds) {
  // Points at 0, 1, 2, 3, 9, 10 in [0, 10] with 3 intervals ending at 3.33, 6.67, 10.
  const tvm::Vec1 x = {0, 0, 1, 2, 3, 9, 10}, y = {0, 1, 5, 4, 3, 8, 0};
  tvm::Vec1 d1(11, 0.0f);
  d1[1] = 1.0f;  // the scale; no candidate's slopes reach grid point 1
  p.background_X.allocate_extents({3});
  p.background_Y.allocate_extents({3});
  int32_t nbg = 3;
  tvm::recherche_du_bruit_de_fond(x, y, 6, d1, 10, nbg);
  // Interval 1 scans points 2-4 (the lowest is point 4, X 3); interval 2 meets X 9 at
  // once and keeps point 4; interval 3 scans point 5 (X 9), never the last point.
  ASSERT_EQ(nbg, 3);
  EXPECT_EQ(list(p.background_X, 3), (std::vector<float>{3, 3, 9}));
  EXPECT_FLOAT_EQ(p.background_Y(1), (4.0f + 3.0f + 8.0f) / 3.0f);
  EXPECT_FLOAT_EQ(p.background_Y(3), (3.0f + 8.0f + 0.0f) / 3.0f);
}

// In d space the points are sorted first and the peaks come in increasing d.
TEST_F(PeakSearch, DSpaceSearchRunsInIncreasingD) {
  pattern(20.0f, 0.02f, 1001, three_peaks);
  // The same pattern with X running downwards, as a 2theta pattern converted to d.
  for (int32_t i = 1; i <= 1001; ++i) p.X(i, 1) = 60.0f - p.X(i, 1);
  p.X_space = 3;
  p.peak_search = true;
  script("answer 1\n");
  tvm::automatic_search();
  done();
  ASSERT_EQ(p.nombre_de_points(2), 3);
  EXPECT_NEAR(p.position_pic(1), 60.0f - 36.7f, 0.005);
  EXPECT_NEAR(p.position_pic(3), 60.0f - 25.0f, 0.005);
  // Two points out of order go through the exchange sort: the same peaks.
  const std::vector<float> first = list(p.position_pic, 3);
  std::swap(p.X(500, 1), p.X(501, 1));
  std::swap(p.Y(500, 1), p.Y(501, 1));
  p.Npat = 1;
  script("answer 1\n");
  tvm::automatic_search();
  done();
  EXPECT_EQ(list(p.position_pic, 3), first);
}

// Peaks at or before the first background point have background -1 and are dropped; a
// neighbour exactly at (1 + peak_critere) x background drops the peak; the end windows use
// grid points n - 2 and 3.
TEST_F(PeakSearch, IntensityCheckAroundEachPeak) {
  tvm::Vec1 x(21), y(21, 200.0f);
  for (int32_t i = 1; i <= 20; ++i) x[static_cast<std::size_t>(i)] = static_cast<float>(i);
  p.peak_critere = 0.25f;
  y[11] = 125.0f;  // exactly the level of the third peak (background 100)
  y[1] = 10.0f;    // seen only by the window around grid point 3
  y[20] = 10.0f;   // seen only by the window around grid point n - 2 = 18
  const std::vector<float> pos = {0.5f, 2.0f, 9.5f, 19.5f, 15.0f}, bg = {-1.0f, 100.0f, 100.0f, 100.0f, 100.0f};
  p.position_pic.allocate_extents({5});
  p.intensite_pic.allocate_extents({5});
  p.background_pic.allocate_extents({5});
  for (int32_t i = 1; i <= 5; ++i)
    p.position_pic(i) = pos[static_cast<std::size_t>(i - 1)], p.intensite_pic(i) = 300.0f + static_cast<float>(i),
    p.background_pic(i) = bg[static_cast<std::size_t>(i - 1)];
  int32_t npeak = 5;
  tvm::verif_intensite(x, y, 20, npeak);
  ASSERT_EQ(npeak, 1);
  EXPECT_EQ(p.position_pic(1), 15.0f);
  EXPECT_EQ(p.intensite_pic(1), 305.0f);
  EXPECT_EQ(lines_of(it::text_window_contents(p.peaks_window)).back(),
            "  X=         0.50000 :   >> negative background value !");
}

// Doublets in 2theta whatever the X space: in the chain A, B, C with B the Ka2 partner of A
// and C that of B, both B and C go; a partner of the wrong intensity ratio stays.
TEST_F(PeakSearch, DoubletsDropTheKa2Partners) {
  const float r = 1.0025f;  // Cu
  auto partner = [&](float tth) { return 2.0f * std::asin(r * std::sin(tth * 0.00872664626f)) / 0.0174532925f; };
  const float a = 40.0f, b = partner(a), c = partner(b), d = 60.0f, e = partner(d);
  const std::vector<float> pos = {a, b, c, d, e}, inten = {1100, 600, 350, 500, 450};
  p.position_pic.allocate_extents({5});
  p.intensite_pic.allocate_extents({5});
  p.background_pic.allocate_extents({5});
  for (int32_t i = 1; i <= 5; ++i)
    p.position_pic(i) = pos[static_cast<std::size_t>(i - 1)], p.intensite_pic(i) = inten[static_cast<std::size_t>(i - 1)],
    p.background_pic(i) = 100.0f;
  p.peak_search_jobtyp = 2;
  p.X_space = 3;
  int32_t npeak = 5;
  tvm::search_doublets(npeak);
  ASSERT_EQ(npeak, 3);
  EXPECT_EQ(list(p.position_pic, 3), (std::vector<float>{a, d, e}));
}

// More than 100 background points are grouped by five (the rest unused, at most 100); ten
// or fewer give the two-point form; 100 peaks fill the state and doublets set the anode.
TEST_F(PeakSearch, FittingStateFromTheSearch) {
  struct Case {
    int32_t nbg, n_ba;
  } cases[] = {{11, 2}, {10, 2}, {600, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nbg);
    p.background_X.allocate_extents({c.nbg});
    p.background_Y.allocate_extents({c.nbg});
    for (int32_t i = 1; i <= c.nbg; ++i) p.background_X(i) = static_cast<float>(i), p.background_Y(i) = 50.0f - static_cast<float>(i % 5);
    p.position_pic.allocate_extents({100});
    p.intensite_pic.allocate_extents({100});
    p.background_pic.allocate_extents({100});
    for (int32_t i = 1; i <= 100; ++i) p.position_pic(i) = 10.0f + static_cast<float>(i), p.intensite_pic(i) = 500.0f, p.background_pic(i) = 40.0f;
    tvm::cw_diffraction_pv().reset();
    p.peak_search_jobtyp = c.nbg == 600 ? 3 : 1;
    tvm::fill_fitting_state(1.0f, 200.0f, 100, c.nbg);
    const tvm::Cw_diffraction_pv& f = tvm::cw_diffraction_pv();
    EXPECT_EQ(f.n_ba, c.nbg == 11 ? 2 : c.n_ba);
    if (c.nbg == 10) {
      EXPECT_EQ(f.bac_pos[1], 10.0f);
      EXPECT_EQ(f.vs.pv[10], 50.0f);
    }
    if (c.nbg == 11) {
      // Two groups of five: the lowest of points 1-5 is point 4 (Y 46), of 6-10 point 9.
      EXPECT_EQ(f.bac_pos[0], 4.0f);
      EXPECT_EQ(f.bac_pos[1], 9.0f);
    }
    const std::size_t last = static_cast<std::size_t>(f.n_ba + 10 + 4 * 99 - 1);
    EXPECT_EQ(f.vs.pv[last], 110.0f);
    EXPECT_EQ(f.vs.pv[last + 1], 460.0f);
    if (c.nbg == 600) {
      EXPECT_EQ(f.jobtyp, 1);
      EXPECT_FLOAT_EQ(f.vs.pv[0], 0.5f);
      EXPECT_FLOAT_EQ(f.rla, p.wave_mo_Ka.Ka2 / p.wave_mo_Ka.Ka1);
    }
  }
}

// 100 peaks fill the fitting state; 101 give the warning, grey the profile fitting and
// leave the state as it was.
TEST_F(PeakSearch, MoreThanAHundredPeaksAllowNoFit) {
  for (int32_t count : {100, 101}) {
    SCOPED_TRACE(count);
    std::vector<Peak> peaks;
    for (int32_t k = 0; k < count; ++k) peaks.push_back({20.4f + 0.38f * static_cast<float>(k), 500.0f, 0.05f});
    p.MaxPoints = 2100;
    pattern(20.0f, 0.02f, 2001, peaks);
    p.peak_search = true;
    tvm::cw_diffraction_pv().reset();
    p.selected_points_number = -7;
    script(count == 100 ? "answer 1\n" : "answer 1\nanswer 1\n");
    tvm::automatic_search();
    done();
    ASSERT_EQ(p.nombre_de_points(2), count);
    if (count == 100) {
      EXPECT_EQ(tvm::cw_diffraction_pv().vs.code[static_cast<std::size_t>(tvm::cw_diffraction_pv().n_ba + 10 + 4 * 99)], 1);
      EXPECT_EQ(p.selected_points_number, 100);
      continue;
    }
    EXPECT_EQ(boxes().back(),
              "Tavimore Warning ! | ! Number of peaks is greater than 100: automatic fit will not be allowed ! | style 0");
    EXPECT_EQ(tvm::menu_item(612).options & it::menu_flag::greyed, it::menu_flag::greyed);
    EXPECT_EQ(tvm::cw_diffraction_pv().n_ba, 0);
    EXPECT_EQ(p.selected_points_number, -7);
  }
}

// The background under a peak is the spline through the background points; at or before
// the first point it is -1.
TEST_F(PeakSearch, BackgroundUnderEachPeak) {
  p.background_X.allocate_extents({3});
  p.background_Y.allocate_extents({3});
  const float bx[3] = {2, 5, 8}, by[3] = {10, 16, 22};
  for (int32_t i = 1; i <= 3; ++i) p.background_X(i) = bx[i - 1], p.background_Y(i) = by[i - 1];
  p.position_pic.allocate_extents({4});
  p.background_pic.allocate_extents({4});
  const float pos[4] = {1.5f, 2.0f, 4.0f, 9.0f};
  for (int32_t i = 1; i <= 4; ++i) p.position_pic(i) = pos[i - 1];
  tvm::bruit_de_fond_pic(4, 3);
  EXPECT_EQ(list(p.background_pic, 2), (std::vector<float>{-1.0f, -1.0f}));
  EXPECT_NEAR(p.background_pic(3), 14.0f, 1e-4f);  // the points lie on a line
  EXPECT_NEAR(p.background_pic(4), 24.0f, 1e-4f);  // and beyond the last one
}

// Result files that cannot be written stop the search with their messages, the peak
// file's with its title as the program has always shown it.
TEST_F(PeakSearch, UnwritableResultFilesStopTheSearch) {
  pattern(20.0f, 0.02f, 1001, three_peaks);
  std::filesystem::create_directory(dir.path("peak.aps"));
  p.peak_search = true;
  script("answer 1\n");
  tvm::automatic_search();
  done();
  EXPECT_EQ(boxes().back(),
            "Tavimore messga: Automatic peaks search procedure: |  Problem opening the 'peak.aps' file: please check the "
            "file properties.\rThe file " + std::filesystem::absolute("peak.aps").string() +
                " could not be saved: Is a directory | style 0");
  EXPECT_FALSE(p.peak_search);
  EXPECT_EQ(p.Npat, 1);
  std::filesystem::remove(dir.path("background.xy"));  // written by the first search
  std::filesystem::create_directory(dir.path("background.xy"));
  p.background_search = true;
  script("answer 1\n");
  tvm::automatic_search();
  done();
  EXPECT_EQ(boxes().back(),
            "Tavimore message: Automatic peaks search procedure: |  Problem opening the 'background.xy' file: please "
            "check file properties.\rThe file " + std::filesystem::absolute("background.xy").string() +
                " could not be saved: Is a directory | style 0");
  EXPECT_FALSE(p.background_search);
  EXPECT_EQ(p.Npat, 1);
}

// The saved lists against gfortran: *.APS with its header, *.PRN the data lines only, as
// many lines as the peak list holds; ".aps" and ".prn" only for paths without a dot.
TEST_F(PeakSearch, SavedPeakListsMatchTheGoldens) {
  p.Npat = 2, p.num_file_on_screen = 1;
  p.data_file(1).title = "sample.dat";
  p.nombre_de_points(2) = 3;
  p.position_pic.allocate_extents({3});
  p.intensite_pic.allocate_extents({3});
  p.background_pic.allocate_extents({3});
  const float values[3][3] = {{25.00012f, 1105.5f, 105.25f}, {31.29876f, 12345.678f, 122.6f}, {-0.5f, 0.004f, 1234567.0f}};
  for (int32_t i = 1; i <= 3; ++i)
    p.position_pic(i) = values[i - 1][0], p.intensite_pic(i) = values[i - 1][1], p.background_pic(i) = values[i - 1][2];
  // A calculated curve added later does not lengthen the list.
  p.sup = true;
  p.nombre_de_points(3) = 50;
  script("answer 1 " + dir.path("peaks") + "\n");
  tvm::save_peak_search_results();
  done();
  EXPECT_EQ(dir.read("peaks.aps"), data("peaks_aps.golden"));
  p.save_as_PRN = true;
  script("answer 1 " + dir.path("v1.2/peaks") + "\n");
  std::filesystem::create_directory(dir.path("v1.2"));
  tvm::save_peak_search_results();
  done();
  // A dot in the folder is no extension: the list still gets its own.
  EXPECT_EQ(dir.read("v1.2/peaks.prn"), data("peaks_prn.golden"));
}

}  // namespace
