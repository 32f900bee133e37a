// X-space conversion and the moves of curves, headless: every router pair against the
// numpy Bragg relations, the singular ends, regions, ranges, hidden curves, the questions
// for wavelengths and p1 (asked before anything changes), the wavelength command against a
// gfortran-written file, the X1 to X2 dialog, and the shifts, offsets and profile layout.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "classic_plot/processing/tvm_X_space.h"
#include "classic_plot/processing/tvm_calc.h"
#include "classic_plot/utilities/pattern_formulas.h"
#include "classic_plot/shell/commands.h"
#include "classic_plot/shell/menus.h"
#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "classic_plot/drawing/drawing.h"
#include "runtime/edit.h"
#include "murvlib/tests/scratch_support.h"

namespace {

using tvm_test::lines_of;
using tvm_test::slurp;
using tvm_test::Tavimore;
namespace it = kit::items;
using Lines = std::vector<std::string>;

std::string data(const std::string& name) { return slurp(KV_TEST_DATA + "/processing/" + name); }
std::vector<std::vector<double>> table(const std::string& name) {
  std::vector<std::vector<double>> rows;
  for (const std::string& l : lines_of(data(name))) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream in(l);
    std::vector<double> r;
    for (double v; in >> v;) r.push_back(v);
    rows.push_back(r);
  }
  return rows;
}

class XSpace : public Tavimore {
 protected:
  void SetUp() override {
    Tavimore::SetUp();
    tvm::set_redraw_hook(tvm::dessin);
    p.MaxCourbes = 6, p.MaxPoints = 64, p.MaxRefl = 30;
    tvm::allocate_arrays();
    tvm::allocate_tmp_arrays();
    tvm::init_param();
    p.tavimore_file_setup = "";
    tvm::read_tavimore_set(0);
    tvm_test::record_redraws();
    tvm_test::clear_recorded_calls();
    before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path(""));
    it::play_script("");
  }
  void TearDown() override {
    std::filesystem::current_path(before);
    Tavimore::TearDown();
  }
  // Curve n with these X values (Y = 10 * point number), plotted, at wavelength lambda.
  void curve(int32_t n, const std::vector<float>& x, float lambda = 1.5406f, bool shown = true) {
    p.Npat = std::max(p.Npat, n);
    p.nombre_de_points(n) = static_cast<int32_t>(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
      p.X(static_cast<int32_t>(i) + 1, n) = x[i];
      p.Y(static_cast<int32_t>(i) + 1, n) = 10.0f * static_cast<float>(i + 1);
    }
    p.trace_pattern(n) = shown;
    p.longueur_d_onde(n) = lambda;
  }
  std::vector<float> xs(int32_t n) {
    std::vector<float> v;
    for (int32_t i = 1; i <= p.nombre_de_points(n); ++i) v.push_back(p.X(i, n));
    return v;
  }
  static void script(const std::string& s) { it::play_script(s); }
  static void done() { EXPECT_TRUE(it::script_finished()); }
  static void near_rel(double got, double want, double rel, const std::string& what) {
    EXPECT_NEAR(got, want, rel * std::max(1.0, std::abs(want))) << what;
  }

  tvm::Tavimore_params& p = tvm::tavimore_params();
  murv_test::ScratchDir dir{"tvm_x_space"};
  std::filesystem::path before;
};

// Columns of the reference: lambda, 2theta, Q, d, stl, s, energy, tof.
TEST_F(XSpace, EveryRouterPairFollowsTheBraggRelationsAndComesBack) {
  const auto ref = table("x_space_reference.tsv");
  ASSERT_EQ(ref.size(), 20u);
  struct Kind {
    const char* code;
    int column;  // the natural X of the reference
    bool *flag;
  };
  for (const Kind& k : {Kind{"2theta", 1, &p.data_2theta}, Kind{"energy", 6, &p.data_energy},
                        Kind{"tof", 7, &p.data_tof}}) {
    SCOPED_TRACE(k.code);
    p.data_2theta = p.data_energy = p.data_tof = false;
    *k.flag = true;
    p.coef_p1 = true;
    p.Npat = 0;
    // Energy and t.o.f. share one constant, so only the first wavelength's rows are used.
    for (int32_t n = 1; n <= 2; ++n) {
      std::vector<float> x;
      for (std::size_t r = 0; r < 10; ++r) x.push_back(static_cast<float>(ref[(n - 1) * 10 * (k.column == 1) + r][k.column]));
      curve(n, x, static_cast<float>(ref[(n - 1) * 10 * (k.column == 1)][0]));
      p.p1(n) = k.column == 6 ? 6.19926f : 5000.0f;
    }
    const std::vector<float> start = xs(1);
    const struct {
      const char* from;
      const char* to;
      int column;
    } path[] = {{k.code, "q", 2}, {"q", "d", 3}, {"d", "stl", 4}, {"stl", "1sd", 5}, {"1sd", "q", 2},
                {"q", "stl", 4},  {"stl", "d", 3}, {"d", "1sd", 5}, {"1sd", "d", 3}, {"d", "q", 2},
                {"q", k.code, k.column}, {k.code, "d", 3}, {"d", k.code, k.column}, {k.code, "stl", 4},
                {"stl", k.code, k.column}, {k.code, "1sd", 5}, {"1sd", k.code, k.column}};
    for (const auto& step : path) {
      tvm::transf_x_space(step.from, step.to);
      for (int32_t n = 1; n <= 2; ++n)
        for (int32_t i = 1; i <= 10; ++i) {
          const std::size_t r = (n - 1) * 10 * (k.column == 1) + i - 1;
          const double tol = step.column == 1 && ref[r][1] > 170 ? 2e-4 : 2e-5;  // 2theta near 180 is ill-conditioned
          near_rel(p.X(i, n), ref[r][step.column], tol, std::string(step.from) + " -> " + step.to);
        }
    }
    for (std::size_t i = 0; i < start.size(); ++i) near_rel(xs(1)[i], start[i], 2e-4, "round trip");
  }
}

TEST_F(XSpace, SingularEndsGetTheirFixedValues) {
  p.data_2theta = true;
  struct Case {
    const char* from;
    const char* to;
    float x, want;
  } cases[] = {
      {"2theta", "q", 0.0f, 0.0f},   {"2theta", "d", 0.0f, 99.0f},   {"q", "d", 0.0f, 99.0f},
      {"q", "2theta", 9.0f, 180.0f}, {"d", "2theta", 0.5f, 180.0f},  {"d", "2theta", 0.0f, 180.0f},
      {"stl", "d", 0.0f, 99.0f},
  };
  for (const Case& c : cases) {
    curve(1, {c.x});
    tvm::transf_x_space(c.from, c.to);
    EXPECT_FLOAT_EQ(p.X(1, 1), c.want) << c.from << " -> " << c.to << " of " << c.x;
  }
  curve(1, {0.0f});
  tvm::transf_x_space("q", "d");
  tvm::transf_x_space("d", "q");
  EXPECT_FLOAT_EQ(p.X(1, 1), 6.28318530717959f / 99.0f);
}

TEST_F(XSpace, RegionsRangeHiddenCurvesAndTheWavelengthOfTheRange) {
  p.data_2theta = true;
  curve(1, {20.0f, 40.0f});
  curve(2, {20.0f, 40.0f}, 1.5406f, false);
  curve(3, {20.0f, 40.0f}, 0.7093f);
  p.nombre_de_regions_exclues = 1;
  p.ALOW(1) = 20.0f, p.AHIGH(1) = 40.0f;
  p.zoom_Xmin = 20.0f, p.zoom_Xmax = 40.0f;
  tvm::transf_x_space("2theta", "d");
  const float lo = 1.5406f / (2.0f * std::sin(40.0f * 0.00872664625997165f));
  const float hi = 1.5406f / (2.0f * std::sin(20.0f * 0.00872664625997165f));
  EXPECT_FLOAT_EQ(p.ALOW(1), lo);
  EXPECT_FLOAT_EQ(p.AHIGH(1), hi);
  EXPECT_FLOAT_EQ(p.zoom_Xmin, lo);
  EXPECT_FLOAT_EQ(p.zoom_Xmax, hi);
  EXPECT_FLOAT_EQ(p.Xmini, lo);
  EXPECT_GT(p.X(1, 1), p.X(2, 1));  // a 2theta pattern runs downwards in d
  EXPECT_EQ(xs(2), (std::vector<float>{20.0f, 40.0f}));
  EXPECT_EQ(p.legend_X.text.trim(), "d (\xC5)");
  // Q -> 2theta: the range with the smallest wavelength (curve 3's).
  tvm::transf_x_space("d", "q");
  const float q_lo = p.zoom_Xmin;
  tvm::transf_x_space("q", "2theta");
  float want = 0;
  tvm::bragg_get_2theta(0.7093f * q_lo * 0.0795774715459477f, want);
  EXPECT_FLOAT_EQ(p.zoom_Xmin, want);
  EXPECT_NEAR(p.X(1, 3), 20.0f, 1e-3f);
  EXPECT_EQ(p.legend_X.text.trim(), "2 Theta (deg.)");
}

TEST_F(XSpace, HalvingOneOverDAndTheEnergyQuestionAskedOnce) {
  p.data_2theta = true;
  curve(1, {0.2f, 0.5f});
  tvm::transf_x_space("1sd", "stl");
  EXPECT_EQ(xs(1), (std::vector<float>{0.1f, 0.25f}));
  EXPECT_EQ(p.legend_X.text.trim(), "sinTheta / lambda (\xC5-1)");

  p.data_2theta = false, p.data_energy = true;
  curve(1, {10.0f, 20.0f}, 0.0f);
  curve(2, {10.0f, 20.0f}, 0.0f);
  p.p1(1) = 0.0f, p.p1(2) = 6.19926f;
  script("type 2 \"6.19926\"\nclick 3\n");  // p1 of the first curve, asked once
  tvm::transf_x_space("energy", "d");
  tvm::transf_x_space("d", "energy");
  tvm::transf_x_space("energy", "q");
  done();
  EXPECT_EQ(it::log().of("dialog"), (Lines{"open Enter p1 coefficient: energy (KeV) = p1 / d(\xC3\x85):",
                                           "close Enter p1 coefficient: energy (KeV) = p1 / d(\xC3\x85): | 1"}));
  EXPECT_TRUE(p.coef_p1);
  EXPECT_FLOAT_EQ(p.p1(1), 6.19926f);
  EXPECT_NEAR(p.X(1, 2), 2.0f * 3.14159265f * 10.0f / 6.19926f, 1e-4f);
}

// A chain that cannot be done changes nothing: curves, regions, range, title, X space.
TEST_F(XSpace, RefusedChainLeavesEverythingAsItWas) {
  p.data_2theta = true;
  curve(1, {20.0f, 40.0f});
  curve(2, {20.0f, 40.0f}, 0.0f);  // no wavelength: asked, and refused
  p.nombre_de_regions_exclues = 1;
  p.ALOW(1) = 20.0f, p.AHIGH(1) = 40.0f;
  p.zoom_Xmin = 20.0f, p.zoom_Xmax = 40.0f;
  p.X_space = 1;
  p.wl = true;  // known from an earlier conversion
  p.legend_X.text = p.legend_2theta;
  script("click 4\nanswer 1\n");  // the wavelength dialog cancelled, then the message
  tvm::rw_control(503, 0, 0, 0);
  done();
  EXPECT_EQ(xs(1), (std::vector<float>{20.0f, 40.0f}));
  EXPECT_EQ(p.ALOW(1), 20.0f);
  EXPECT_EQ(p.zoom_Xmax, 40.0f);
  EXPECT_EQ(p.X_space, 1);
  EXPECT_EQ(p.legend_X.text.trim(), "2 Theta (deg.)");
  ASSERT_FALSE(boxes().empty());
  EXPECT_NE(boxes().back().find("Wavelength unknown"), std::string::npos);

  // Energy: a plotted curve whose p1 is still 0 after the one question refuses the chain.
  p.data_2theta = false, p.data_energy = true, p.coef_p1 = true;
  curve(2, {20.0f, 40.0f});
  p.p1(1) = 6.2f, p.p1(2) = 0.0f;
  script("answer 1\n");
  tvm::transf_x_space("energy", "d");
  done();
  EXPECT_EQ(xs(1), (std::vector<float>{20.0f, 40.0f}));
}

// The way back to 2theta refused the same way keeps the recorded space with the curves
// (they were not converted: recording 2theta would label d values as angles).
TEST_F(XSpace, RefusedReturnToTwoThetaKeepsTheSpace) {
  p.data_2theta = true;
  curve(1, {3.0f, 2.0f});
  curve(2, {3.0f, 2.0f}, 0.0f);  // no wavelength: asked, and refused
  p.X_space = 3;
  p.wl = true;
  script("click 4\nanswer 1\n");  // the wavelength dialog cancelled, then the message
  tvm::rw_control(502, 0, 0, 0);
  done();
  EXPECT_EQ(xs(1), (std::vector<float>{3.0f, 2.0f}));
  EXPECT_EQ(p.X_space, 3);

  // A single-crystal profile in sin(theta)/lambda whose wavelength is refused stays there,
  // and the other spaces are then reached from it.
  p.KV_Xtal = p.prof_fit_type.Korvalin = true;
  p.wl = false;
  curve(1, {0.1f, 0.25f}, 0.0f);
  curve(2, {0.1f, 0.25f}, 0.0f);
  p.X_space = 4;
  script("click 4\nanswer 1\n");
  tvm::rw_control(502, 0, 0, 0);
  done();
  EXPECT_EQ(xs(1), (std::vector<float>{0.1f, 0.25f}));
  EXPECT_EQ(p.X_space, 4);
  tvm::menu_definition();
  script("");
  tvm::rw_control(504, 0, 0, 0);
  done();
  EXPECT_EQ(p.X_space, 3);
  ASSERT_EQ(xs(1).size(), 2u);
  EXPECT_FLOAT_EQ(xs(1)[0], 5.0f);
  EXPECT_FLOAT_EQ(xs(1)[1], 2.0f);
}

TEST_F(XSpace, TimeOfFlightRootsAndShiftHelpers) {
  for (const auto& r : table("tof_roots.tsv")) {
    p.GLB1 = static_cast<float>(r[0]), p.GLB8 = static_cast<float>(r[1]), p.GLB9 = static_cast<float>(r[2]);
    float t = 0, d = 0;
    EXPECT_EQ(tvm::solve_tof(static_cast<float>(r[3]), t, d), r[4] > 0) << r[3];
    near_rel(d, r[4], 1e-5, "tof " + std::to_string(r[3]));
  }
  float t = 1, d = 1;
  // DTT2 / DTT1^2 at or below 1e-4: the linear relation.
  p.GLB1 = 5.0f, p.GLB8 = 7000.0f, p.GLB9 = -3.0f;
  tvm::calcul_tof(1500.0f, t, d);
  EXPECT_FLOAT_EQ(d, 1495.0f / 7000.0f);
  tvm::calcul_tof(0.05f, t, d);
  EXPECT_EQ(d, 0.0f);
  p.GLB1 = 0.1f, p.GLB8 = 0.2f, p.GLB9 = 0.3f;
  float shift = 0;
  tvm::decalage_angulaire(60.0f, shift);
  EXPECT_NEAR(shift, 0.1 + 0.2 * std::cos(30.0 * M_PI / 180) + 0.3 * std::sin(60.0 * M_PI / 180), 1e-6);
  float tth = 0;
  tvm::bragg_get_2theta(1.0f, tth);
  EXPECT_EQ(tth, 180.0f);
  tvm::bragg_get_2theta(std::sin(0.25f), tth);
  EXPECT_NEAR(tth, 0.5 * 180 / M_PI, 1e-4);  // 2 * 0.25 rad
}

// Time of flight to Q by the quadratic relation: each point to 2 pi / d of its root, the
// regions and the range by the linear p1 and swapped; a point without a root refuses it.
TEST_F(XSpace, QuadraticTimeOfFlightToQ) {
  p.data_tof = true;
  p.GLB1 = 5.0f, p.GLB8 = 7000.0f, p.GLB9 = 1.0e4f;  // DTT2 / DTT1^2 above 1e-4: the quadratic
  curve(1, {3000.0f, 9000.0f}, 0.0f);
  p.p1(1) = 7000.0f, p.coef_p1 = true;
  p.nombre_de_regions_exclues = 1;
  p.ALOW(1) = 3000.0f, p.AHIGH(1) = 9000.0f;
  p.zoom_Xmin = 3000.0f, p.zoom_Xmax = 9000.0f;
  std::vector<float> want;
  for (float x : {3000.0f, 9000.0f}) {
    float t = 0, d = 0;
    ASSERT_TRUE(tvm::solve_tof(x, t, d));
    want.push_back(2.0f * 3.14159265f / d);
  }
  tvm::passage_q_tof_tof_q();
  ASSERT_EQ(xs(1).size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) near_rel(xs(1)[i], want[i], 1e-6, "point " + std::to_string(i + 1));
  near_rel(p.ALOW(1), 2 * M_PI / (9000.0 / 7000.0), 1e-6, "lower region end");
  near_rel(p.AHIGH(1), 2 * M_PI / (3000.0 / 7000.0), 1e-6, "upper region end");
  near_rel(p.zoom_Xmin, 2 * M_PI / (9000.0 / 7000.0), 1e-6, "lower range end");
  near_rel(p.zoom_Xmax, 2 * M_PI / (3000.0 / 7000.0), 1e-6, "upper range end");
  EXPECT_TRUE(boxes().empty());

  // No root for the second time of flight (1 - 4ac < 0): a box, and nothing changed.
  p.GLB9 = -1.0e4f;
  curve(1, {3000.0f, 90000.0f}, 0.0f);
  p.ALOW(1) = 3000.0f, p.AHIGH(1) = 9000.0f;
  script("answer 1\n");
  tvm::passage_q_tof_tof_q();
  done();
  EXPECT_EQ(xs(1), (std::vector<float>{3000.0f, 90000.0f}));
  EXPECT_EQ(p.AHIGH(1), 9000.0f);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("No d value for a time of flight"), std::string::npos);
}

TEST_F(XSpace, NewWavelengthFileMatchesTheGoldenAndCancelChangesNothing) {
  curve(1, {10.0f, 35.5f, 60.0f, 100.0f, 120.0f, 150.0f});
  const float y[] = {100.0f, 2500.25f, 13.5f, 0.0f, 7.75f, 42.0f};
  for (int32_t i = 1; i <= 6; ++i) p.Y(i, 1) = y[i - 1];
  p.data_file(1).name = "sample.dat";
  p.num_file_on_screen = 1;
  script("click 4\n");  // the new wavelength cancelled
  tvm::rw_control(512, 0, 0, 0);
  done();
  EXPECT_EQ(p.Npat, 1);
  EXPECT_FALSE(std::filesystem::exists("sample.NWL"));

  script("type 2 \"2.0\"\nclick 3\nanswer 1\n");
  tvm::rw_control(512, 0, 0, 0);
  done();
  EXPECT_EQ(slurp("sample.NWL"), data("change_wavelength.NWL.golden"));
  EXPECT_EQ(p.Npat, 2);
  EXPECT_EQ(p.nombre_de_points(2), 4);
  EXPECT_EQ(p.data_file(2).title.trim(), "new_wave_length");
  EXPECT_EQ(boxes().back(), "Tavimore message:  | sample.NWL has been created  | style 0");

  p.Npat = p.MaxCourbes;  // no slot left
  script("answer 1\n");
  tvm::rw_control(512, 0, 0, 0);
  done();
  EXPECT_EQ(p.Npat, p.MaxCourbes);
}

// The file of the new wavelength takes the pattern's own name, its extension replaced (a dot of
// a folder is no extension); written as a new file, it leaves a pattern it is a hard link of
// as it was.
TEST_F(XSpace, NewWavelengthFileTakesThePatternsOwnNameAndLeavesAHardLinkAsItWas) {
  std::filesystem::create_directory("run.d");
  struct Case {
    std::string pattern, written;
  };
  for (const Case& c : {Case{"run.d/sample", "run.d/sample.NWL"}, Case{"run.d/linked.dat", "run.d/linked.NWL"}}) {
    SCOPED_TRACE(c.pattern);
    std::ofstream(c.pattern) << "the pattern's bytes\n";
    if (c.pattern == "run.d/linked.dat") std::filesystem::create_hard_link(c.pattern, c.written);
    p.Npat = 0;
    curve(1, {10.0f, 35.5f, 60.0f});
    p.data_file(1).name = c.pattern;
    p.num_file_on_screen = 1;
    script("type 2 \"2.0\"\nclick 3\nanswer 1\n");
    tvm::rw_control(512, 0, 0, 0);
    done();
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back(), "Tavimore message:  | " + c.written + " has been created  | style 0");
    EXPECT_EQ(slurp(c.written).rfind("! Powder Diffraction Pattern calculated from : " + c.pattern + "\n", 0), 0u);
    EXPECT_EQ(slurp(c.pattern), "the pattern's bytes\n");
  }
  EXPECT_FALSE(std::filesystem::exists("run.NWL"));
}

TEST_F(XSpace, SpaceToSpaceDialogConvertsWithoutChangingTheXSpace) {
  p.data_2theta = true;
  curve(1, {20.0f});
  p.X_space = 1;
  script("click 8\nclick 13\n");  // final space = initial space
  tvm::rw_control(507, 0, 0, 0);
  done();
  EXPECT_EQ(p.X(1, 1), 20.0f);
  script("click 10\nclick 13\n");  // to d
  tvm::rw_control(507, 0, 0, 0);
  done();
  EXPECT_FLOAT_EQ(p.X(1, 1), 1.5406f / (2.0f * std::sin(20.0f * 0.00872664625997165f)));
  EXPECT_EQ(p.X_space, 1);
}

TEST_F(XSpace, ShiftsAndOffsets) {
  for (int32_t n = 1; n <= 4; ++n) curve(n, {1.0f, 2.0f}, 1.5406f, n != 3);
  tvm::shift_calc("Y", 100.0f);
  EXPECT_EQ(p.Y(1, 1), 10.0f);
  EXPECT_EQ(p.Y(1, 2), 110.0f);
  EXPECT_EQ(p.Y(1, 3), 10.0f);   // hidden
  EXPECT_EQ(p.Y(2, 4), 320.0f);  // still three steps
  tvm::offset_calc("X", 0.05f, 2);
  EXPECT_EQ(p.X(1, 2), 1.05f);
  EXPECT_EQ(p.X(1, 1), 1.0f);
  EXPECT_EQ(p.Y(1, 2), 110.0f);
  tvm::shift_calc("Z", 5.0f);
  tvm::offset_calc("y", 5.0f, 1);
  EXPECT_EQ(p.Y(1, 2), 110.0f);
  EXPECT_EQ(p.Y(1, 1), 10.0f);
  // No curve named: every plotted curve.
  tvm::offset_calc("Y", 1.0f, 0);
  EXPECT_EQ(p.Y(1, 1), 11.0f);
  EXPECT_EQ(p.Y(1, 3), 10.0f);
}

TEST_F(XSpace, ProfileLayoutPlacesDifferenceAndTicRows) {
  curve(1, {1.0f, 2.0f, 3.0f, 4.0f});  // observed Y 10..40
  curve(2, {1.0f, 2.0f, 3.0f, 4.0f});
  curve(3, {1.0f, 2.0f, 3.0f, 4.0f});
  curve(4, {1.5f, 2.5f});
  p.Y(4, 1) = 1000.0f;  // outside the drawn range: no effect
  p.zoom_Xmin = 0.5f, p.zoom_Xmax = 3.5f;
  p.H_ref(1).i_phase = 1, p.H_ref(2).i_phase = 2;
  p.tics_space.shift = 20.0f, p.tics_space.interval = 2.0f;
  p.prf_diff_shift = 0.1875f, p.NPHASE = 1;
  tvm::position_y3y4();
  EXPECT_FLOAT_EQ(p.decalage_difference, 10.0f - 1.1875f * 20.0f * 0.2f);
  EXPECT_FLOAT_EQ(p.Y(2, 3), p.decalage_difference);
  EXPECT_FLOAT_EQ(p.Y(1, 4), 10.0f - 0.05f * 20.0f);
  EXPECT_FLOAT_EQ(p.Y(2, 4), 10.0f - 0.20f * 20.0f);
  for (bool crystal : {true, false}) {
    p.KV_Xtal = crystal, p.prof_fit_type.Zadero = !crystal;
    p.Y(1, 4) = p.Y(2, 4) = 7.0f;
    tvm::position_y3y4();
    EXPECT_EQ(p.Y(1, 4), 7.0f);
    EXPECT_EQ(p.Y(2, 4), 7.0f);
  }
}

// The Fourier filter against the numpy filter: zeros to L points, gain
// max(0, 1 - (W f / 2L)^2), the highest frequency removed, the mean kept.
TEST_F(XSpace, FourierFilterMatchesTheNumpyOracle) {
  const std::string text = data("fourier_filter.tsv");
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);  // the heading
  p.MaxPoints = 400;
  tvm::allocate_arrays();
  p.log_file = false;
  for (int32_t n, w, l; in >> n >> w >> l;) {
    SCOPED_TRACE(n);
    std::vector<float> y(static_cast<std::size_t>(n));
    std::vector<double> want(static_cast<std::size_t>(n));
    float height = 0;
    for (int32_t i = 0; i < n; ++i) in >> y[static_cast<std::size_t>(i)] >> want[static_cast<std::size_t>(i)];
    curve(1, std::vector<float>(y.size(), 1.0f));
    for (int32_t i = 1; i <= n; ++i) p.Y(i, 1) = y[static_cast<std::size_t>(i - 1)], height = std::max(height, y[static_cast<std::size_t>(i - 1)]);
    p.Npat = 1, p.sup = false, p.num_file_on_screen = 1, p.nb_pattern_to_plot = 1, p.sup_file = true;
    p.data_file(1).title = "a.dat";
    script("type 2 \"" + std::to_string(w) + "\"\nclick 3\n");
    tvm::calcul_fourier_filtering();
    done();
    ASSERT_TRUE(p.sup);
    ASSERT_EQ(p.nombre_de_points(2), n);
    for (int32_t i = 1; i <= n; ++i)
      EXPECT_NEAR(p.Y(i, 2), want[static_cast<std::size_t>(i - 1)], 1e-5 * static_cast<double>(height)) << i;
    EXPECT_EQ(p.data_file(2).title.trim(), "Fourier_smoothed_curve");
    EXPECT_EQ(p.sup_comment.trim(), "! a.dat smoothed_curve with a window of " + fio::edit_i(w, 2) + " points");
  }
  // A window of 100 or more prints as two asterisks.
  p.sup = false;
  script("type 2 \"100\"\nclick 3\n");
  tvm::calcul_fourier_filtering();
  done();
  EXPECT_EQ(p.sup_comment.trim(), "! a.dat smoothed_curve with a window of ** points");
  // Too wide for the data (5000 taken as 1000): the message, and no curve.
  p.sup = false;
  p.nombre_de_points(1) = 20;
  script("type 2 \"5000\"\nclick 3\nanswer 1\n");
  tvm::calcul_fourier_filtering();
  done();
  EXPECT_FALSE(p.sup);
  EXPECT_EQ(boxes().back(), "Tavimore message:  |  M is too big! ....m =   2048  Maximun:     80 | style 0");
}

// Each maximum becomes the rate; an empty field means 1; a curve whose maximum is not
// positive stays, with a message.
TEST_F(XSpace, NormalizationMapsEachMaximumToTheRate) {
  curve(1, {1, 2, 3});  // Y 10, 20, 30
  curve(2, {1, 2, 3});
  p.Y(3, 2) = 60.0f;
  curve(3, {1, 2});
  p.Y(1, 3) = -5.0f, p.Y(2, 3) = 0.0f;
  script("click 3\nanswer 1\n");
  tvm::data_normalization();
  done();
  EXPECT_TRUE(p.click_on_ok);
  EXPECT_FLOAT_EQ(p.Y(3, 1), 100.0f);
  EXPECT_FLOAT_EQ(p.Y(1, 1), 100.0f / 3.0f);
  EXPECT_FLOAT_EQ(p.Y(3, 2), 100.0f);
  EXPECT_EQ(p.Y(1, 3), -5.0f);
  EXPECT_NE(boxes().back().find("not normalized"), std::string::npos);
  script("type 2 \"\"\nclick 3\nanswer 1\n");
  tvm::data_normalization();
  done();
  EXPECT_FLOAT_EQ(p.Y(3, 1), 1.0f);
}

// The derivative of a parabola has N - 1 points near 2x; the smoothing makes no curve
// for 0 iterations and takes 250 as 100.
TEST_F(XSpace, DerivativeAndSmoothingOfThePatternOnScreen) {
  std::vector<float> x;
  for (int i = 0; i < 21; ++i) x.push_back(0.5f * static_cast<float>(i));
  curve(1, x);
  for (int32_t i = 1; i <= 21; ++i) p.Y(i, 1) = p.X(i, 1) * p.X(i, 1);
  p.num_file_on_screen = 1;
  p.data_file(1).title = "a.dat";
  tvm::calcul_derivative();
  ASSERT_TRUE(p.sup);
  EXPECT_EQ(p.nombre_de_points(2), 20);
  EXPECT_NEAR(p.Y(10, 2), 2.0f * p.X(10, 1), 0.02f);

  p.sup = false;
  script("type 2 \"0\"\nclick 3\n");
  tvm::calcul_smoothing();
  done();
  EXPECT_FALSE(p.sup);
  script("type 2 \"250\"\nclick 3\n");
  tvm::calcul_smoothing();
  done();
  EXPECT_TRUE(p.sup);
  EXPECT_EQ(p.nb_iter, 100);
  EXPECT_EQ(p.sup_comment.trim(), "! a.dat smoothed_curve with ** iterations:");
  EXPECT_EQ(p.nombre_de_points(2), 21);
}

}  // namespace
