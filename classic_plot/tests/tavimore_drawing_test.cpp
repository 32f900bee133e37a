// The classic plot program's drawing core: the redraw's extremes, margins, painting order and
// mouse procedure; the curves with their clipping, markers, excluded regions, hidden parts,
// tics and section lines; the graduations against a float32 transcription; the frame; the
// continuous line. Pictures are compared as the surface's call records, not as pixels.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "classic_plot/dialogs/dialogs.h"
#include "classic_plot/pattern_io/pattern_dialogs.h"
#include "classic_plot/processing/tvm_int.h"
#include "classic_plot/pattern_io/plot_files.h"
#include "classic_plot/utilities/mapping.h"
#include "classic_plot/utilities/readout.h"
#include "classic_plot/drawing/drawing.h"
#include "classic_plot/fitting/cwl_fit.h"
#include "classic_plot/records/fit_state.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/shell/menus.h"
#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/shell/start.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "kit/tests/golden.h"
#include "murvlib/tests/scratch_support.h"

namespace {

using tvm_test::lines_of;
namespace it = kit::items;

constexpr int32_t red = 0x0000FF, blue = 0xFF0000, white = 0xFFFFFF, grey = 0xC0C0C0;

struct Segment {
  double x1, y1, x2, y2;
};
// The segments of a record, each with the pen line in force before it.
struct Drawn {
  std::string pen;
  Segment s;
};

std::vector<Drawn> segments(const tvm::Surface& s) {
  std::vector<Drawn> out;
  std::string pen;
  for (const std::string& l : s.calls()) {
    if (l.rfind("pen ", 0) == 0) pen = l;
    Segment g{};
    if (std::sscanf(l.c_str(), "line %lf,%lf %lf,%lf", &g.x1, &g.y1, &g.x2, &g.y2) == 4) out.push_back({pen, g});
  }
  return out;
}
std::vector<std::string> texts(const tvm::Surface& s) {
  std::vector<std::string> out;
  for (const std::string& l : s.calls())
    if (l.rfind("text \"", 0) == 0) out.push_back(l.substr(6, l.find('"', 6) - 6));
  return out;
}
int32_t count_starting(const tvm::Surface& s, const std::string& start) {
  int32_t n = 0;
  for (const std::string& l : s.calls()) n += l.rfind(start, 0) == 0;
  return n;
}
bool draws_something(const tvm::Surface& s) {
  for (const char* k : {"line", "circle", "rectangle", "polygon", "polyline", "text"})
    if (count_starting(s, k) > 0) return true;
  return false;
}

class Drawing : public tvm_test::Tavimore {
 protected:
  void SetUp() override {
    Tavimore::SetUp();
    tvm::set_redraw_hook(tvm::dessin);
    ::setenv("TAVIMORE", dir.dir().c_str(), 1);
    tvm::read_dimensions();
    tvm::allocate_arrays();
    tvm::allocate_tmp_arrays();
    tvm::init_param();
    tvm::read_tavimore_set(0);
    tvm::definition_couleurs();
    p.Lecture_ok = true;
    p.back_plot_color = white;
    // The patterns keep the styles the tests give them, not the settings file's.
    p.modif_pattern_marker = p.modif_pattern_color = p.modif_pattern_style = p.modif_pattern_pen_width = true;
  }
  // The main window with its menus and toolbars, without the loop.
  void open_window() {
    p.run_Tavimore_by_command_line = true;
    tvm::rw_main();
  }
  void load(int32_t k, const std::vector<float>& xs, const std::vector<float>& ys, tvm::Pattern_features style = {red, 0, 0, 1, 1}) {
    for (std::size_t i = 0; i < xs.size(); ++i) {
      p.X(int32_t(i) + 1, k) = xs[i];
      p.Y(int32_t(i) + 1, k) = ys[i];
    }
    p.nombre_de_points(k) = int32_t(xs.size());
    p.trace_pattern(k) = true;
    p.pattern(k) = style;
    if (k <= p.PRF_pattern.ubound(1)) p.PRF_pattern(k) = style;  // the same style in a profile plot
    p.Npat = std::max(p.Npat, k);
  }
  // The frame and mapping of a redraw over the window x0..x1, y0..y1, without painting.
  void window(float x0, float x1, float y0, float y1) {
    p.cadre.largeur = 0.7f;
    p.cadre.gauche = 0.15f;
    p.cadre.droite = 0.85f;
    p.zoom_Xmin = x0;
    p.zoom_Xmax = x1;
    p.zoom_Ymin = y0;
    p.zoom_Ymax = y1;
    p.first_file = 1;
    p.last_file = p.Npat;
    p.step_file = 1;
    tvm::new_graduations();
  }
  double data_x(double px) const {
    return (px - double(p.cadre.gauche)) / double(p.coef_gr_X) + double(p.first_X);
  }

  murv_test::ScratchDir dir{"tvm_drawing"};
  tvm::Tavimore_params& p = tvm::tavimore_params();
  tvm::Surface rec{0, true};
};

// --- graduations and frame ---------------------------------------------------------------

TEST_F(Drawing, AutomaticGraduationsMatchTheFloat32Transcription) {
  std::ifstream in(KV_TEST_DATA + "/graduations_reference.tsv");
  int32_t rows = 0;
  for (std::string l; std::getline(in, l);) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream f(l);
    float lo = 0, hi = 0, step = 0, first = 0, last = 0;
    int32_t count = 0;
    f >> lo >> hi >> step >> count >> first >> last;
    float got_step = 0, got_first = 0, got_last = 0, a = lo, b = hi;
    int32_t got_count = 0;
    tvm::graduations_automatiques(a, b, got_step, got_count, got_first, got_last);
    SCOPED_TRACE(l);
    EXPECT_EQ(got_step, step);
    EXPECT_EQ(got_count, count);
    EXPECT_EQ(got_first, first);
    EXPECT_EQ(got_last, last);
    ++rows;
  }
  EXPECT_EQ(rows, 14);
  // A fixed first graduation: the count stops two steps short of the window's end.
  float lo = 0, hi = 100, step = 0, last = 0;
  int32_t count = 0;
  tvm::new_graduations_automatiques(lo, hi, step, count, 5, last);
  EXPECT_EQ(step, 10.0f);
  EXPECT_EQ(count, 8);
  EXPECT_EQ(last, 85.0f);
}

TEST_F(Drawing, AxisSpansAndLabelsShareTheirDecimals) {
  struct Case {
    float lo, hi, first, last;
    std::vector<std::string> labels;
  };
  const std::vector<Case> cases = {
      {0, 100, 0, 100, {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}},
      {3, 97, 3, 103, {"3", "13", "23", "33", "43", "53", "63", "73", "83", "93", "103"}},
      {0.25f, 0.75f, 0.25f, 0.75f, {"0.25", "0.30", "0.35", "0.40", "0.45", "0.50", "0.55", "0.60", "0.65", "0.70", "0.75"}},
      {-37, -3, -37, -1, {"-37", "-33", "-29", "-25", "-21", "-17", "-13", "-9", "-5", "-1"}},
      {0.12f, 0.57f, 0.11f, 0.61f, {"0.11", "0.16", "0.21", "0.26", "0.31", "0.36", "0.41", "0.46", "0.51", "0.56", "0.61"}},
      // Five decimals would be needed: every label gets four.
      {0.5f, 0.5001f, 0.5f, 0.50012f, {"0.5000", "0.5000", "0.5000", "0.5001", "0.5001", "0.5001", "0.5001"}},
  };
  p.grad_Y.write = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labels.front());
    window(c.lo, c.hi, 0, 1);
    EXPECT_FLOAT_EQ(p.first_X, c.first);
    EXPECT_FLOAT_EQ(p.last_X, c.last);
    rec.clear_record();
    tvm::new_trace_cadre(rec);
    EXPECT_EQ(texts(rec), c.labels);
  }
}

TEST_F(Drawing, NegativeLabelsMinorTicsGridAndFrameThickness) {
  const double bas = 0.85, gauche = 0.15;
  auto draw = [&] {
    window(0, 100, -37, -3);
    rec.clear_record();
    tvm::new_trace_cadre(rec);
  };
  auto y_tics = [&] {  // major tics of the left edge: 4 major-length units long
    int32_t n = 0;
    for (const Drawn& d : segments(rec)) n += std::fabs(d.s.x1 - gauche) < 1e-9 && std::fabs(d.s.x2 - (gauche + 0.01)) < 1e-6;
    return n;
  };
  p.write_neg_grad = false;
  draw();
  EXPECT_EQ(texts(rec).size(), 11u);  // the X labels only
  EXPECT_EQ(y_tics(), 10);            // the negative graduations keep their tics
  p.write_neg_grad = true;
  draw();
  EXPECT_EQ(texts(rec).size(), 21u);
  EXPECT_EQ(texts(rec)[11], "-37");
  EXPECT_NE(rec.dump().find("text \"-37\" 0.1000,0.8350"), std::string::npos);  // 0.01 a character
  p.impression = true;  // printed: right-aligned on the measured width
  draw();
  EXPECT_NE(rec.dump().find("text \"-37\" 0.1100,0.8350"), std::string::npos);
  p.impression = false;

  auto bottom_minor = [&] {  // minor tics up from the bottom edge, 3 units long
    int32_t n = 0;
    for (const Drawn& d : segments(rec))
      n += std::fabs(d.s.y1 - bas) < 1e-9 && std::fabs(d.s.y2 - (bas - 0.0075)) < 1e-6 && d.s.x1 == d.s.x2;
    return n;
  };
  p.X_tics_number = 5;
  draw();
  EXPECT_EQ(bottom_minor(), 40);  // four in each of the ten intervals
  p.X_tics_number = 1;
  draw();
  EXPECT_EQ(bottom_minor(), 0);

  p.grille_X = true;
  draw();
  int32_t full_height = 0;
  for (const Drawn& d : segments(rec)) full_height += std::fabs(d.s.y1 - bas) < 1e-9 && std::fabs(d.s.y2 - 0.15) < 1e-6 && d.s.x1 == d.s.x2;
  EXPECT_EQ(full_height, 11 + 1);  // the eleven grid lines, and the frame's left edge
  EXPECT_NE(rec.dump().find("pen 000000 s0 w0.0030"), std::string::npos);

  p.grille_X = false;
  p.frame_line_thickness = 0;
  draw();
  for (const Drawn& d : segments(rec)) EXPECT_FALSE(std::fabs(d.s.x2 - d.s.x1) > 0.5) << "a frame edge was drawn";
  EXPECT_EQ(y_tics(), 10);
}

TEST_F(Drawing, ManualAndFixedGraduations) {
  struct Case {
    bool automatic, auto_first, auto_last;
    float div, lower, upper, first, last;
    int32_t nb;
  };
  p.first_grad_X = 10;
  p.last_grad_X = 75;
  for (const Case& c : std::vector<Case>{{false, true, true, 25, 0, 100, 0, 100, 4},
                                         {false, false, true, 22.5f, 10, 100, 0, 100, 4},
                                         {false, true, false, 18.75f, 0, 75, 0, 100, 4},
                                         {false, false, false, 16.25f, 10, 75, 0, 100, 4},
                                         {true, false, true, 10, 10, 80, 0, 80, 7},  // two steps short of the end
                                         // an automatic first and a fixed last graduation
                                         {true, true, false, 10, 0, 70, 0, 100, 7}}) {
    SCOPED_TRACE(std::to_string(c.automatic) + std::to_string(c.auto_first) + std::to_string(c.auto_last));
    p.grad_auto_X = c.automatic;
    p.auto_first_grad_X = c.auto_first;
    p.auto_last_grad_X = c.auto_last;
    p.grad_X.nb = 4;
    window(0, 100, 0, 1);
    EXPECT_FLOAT_EQ(p.div_x, c.div);
    EXPECT_FLOAT_EQ(p.borne_inf_x, c.lower);
    EXPECT_FLOAT_EQ(p.borne_sup_x, c.upper);
    EXPECT_FLOAT_EQ(p.first_X, c.first);
    EXPECT_FLOAT_EQ(p.last_X, c.last);
    EXPECT_EQ(p.grad_X.nb, c.nb);
    EXPECT_FLOAT_EQ(p.coef_gr_X, 0.7f / (c.last - c.first));
  }
}

TEST_F(Drawing, AnEmptyWindowGetsTheFrameWithoutGraduations) {
  window(5, 5, 0, 1);
  EXPECT_FALSE(p.grad_X_shown);
  EXPECT_TRUE(p.grad_Y_shown);
  EXPECT_TRUE(std::isfinite(p.coef_gr_X));
  tvm::new_trace_cadre(rec);
  EXPECT_EQ(texts(rec).size(), 11u);  // Y labels 0.0 .. 1.0 only
  EXPECT_EQ(texts(rec).front(), "0.0");
}

// --- curves ------------------------------------------------------------------------------

TEST_F(Drawing, ClippingKeepsEdgesJoinsNeighboursAndCutsPeaksFlat) {
  // -10 and 130 lie outside the frame; 0 and 100 on its edges; 200 above the window.
  load(1, {-10, 0, 25, 130, 50, 100, 110}, {50, 0, 200, 50, 50, 100, 50});
  window(0, 100, 0, 100);
  tvm::trace_des_points(rec);
  const std::vector<Drawn> d = segments(rec);
  ASSERT_EQ(d.size(), 3u);
  auto near = [](const Segment& a, const Segment& b) {
    return std::fabs(a.x1 - b.x1) < 1e-4 && std::fabs(a.y1 - b.y1) < 1e-4 && std::fabs(a.x2 - b.x2) < 1e-4 &&
           std::fabs(a.y2 - b.y2) < 1e-4;
  };
  EXPECT_TRUE(near(d[0].s, {0.15, 0.85, 0.325, 0.15}));  // the peak cut at the top edge
  EXPECT_TRUE(near(d[1].s, {0.325, 0.15, 0.5, 0.5}));   // across the point outside
  EXPECT_TRUE(near(d[2].s, {0.5, 0.5, 0.85, 0.15}));    // to the right edge
  EXPECT_EQ(d[0].pen, "pen 0000FF s0 w1px");
}

TEST_F(Drawing, TheEightMarkerKindsAtThreeSizes) {
  p.pixel_X = 0.5f;
  p.pixel_Y = 0.4f;
  for (int32_t kind = 0; kind <= 9; ++kind)
    for (float size : {0.0f, 2.5f, 5.0f}) {
      rec.note("kind " + std::to_string(kind) + " size " + std::to_string(size).substr(0, 3));
      tvm::trace_symbole(rec, kind, size, blue);
    }
  kit::test::expect_golden("drawing/markers.dump", rec.dump());
}

TEST_F(Drawing, StylesAndMarkersThatDrawNothing) {
  struct Case {
    int32_t style, type;
    float size;
    bool draws;
  };
  for (const Case& c : std::vector<Case>{{0, 4, 0, false}, {6, 0, 0, false}, {0, 0, 2.5f, false}, {0, 9, 2.5f, false},
                                         {0, 4, 2.5f, true}, {6, 1, 1, true}}) {
    SCOPED_TRACE(std::to_string(c.style) + " " + std::to_string(c.type));
    load(1, {10, 20, 30}, {1, 2, 3}, {red, c.type, c.size, c.style, 1});
    window(0, 40, 0, 4);
    rec.clear_record();
    tvm::trace_des_points(rec);
    EXPECT_EQ(draws_something(rec), c.draws) << rec.dump();
  }
  // Open circles of half-size 0.005.
  EXPECT_EQ(count_starting(rec, "line"), 6);
  load(1, {10}, {1}, {red, 4, 2.5f, 0, 1});
  rec.clear_record();
  tvm::trace_des_points(rec);
  EXPECT_EQ(rec.calls().back(), "circle 0.3250,0.6750 r0.0050");
}

TEST_F(Drawing, ErrorBarsAndTheirCaps) {
  p.pixel_X = 0.5f;
  p.pixel_Y = 0.5f;
  tvm::plot_error_bar(rec, 0);
  EXPECT_EQ(rec.calls(), (std::vector<std::string>{"line 0.5000,0.5000 0.5000,0.5000", "line 0.4950,0.5000 0.5050,0.5000",
                                                   "line 0.4950,0.5000 0.5050,0.5000"}));
  // Through the curves: sigma 10 is a bar 10 data units each way.
  p.trace_sigma = true;
  p.sigma(1) = true;
  load(1, {50}, {50}, {blue, 0, 0, 0, 2});
  p.sigY(1, 1) = 10;
  window(0, 100, 0, 100);
  rec.clear_record();
  tvm::trace_des_points(rec);
  ASSERT_EQ(segments(rec).size(), 3u);
  EXPECT_EQ(segments(rec)[0].pen, "pen FF0000 s0 w2px");
  EXPECT_NEAR(segments(rec)[0].s.y2 - segments(rec)[0].s.y1, 0.14, 1e-6);
}

TEST_F(Drawing, ExcludedRegionsTakeTheirPen) {
  std::vector<float> xs, ys;
  for (int32_t i = 0; i <= 30; ++i) {
    xs.push_back(float(i));
    ys.push_back(float(i % 3));
  }
  p.nombre_de_regions_exclues = 1;
  p.ALOW(1) = 10;
  p.AHIGH(1) = 20;
  p.excluded_region_color = grey;
  // The pen colour of each segment by its starting abscissa.
  auto pens = [&](int32_t style) {
    load(1, xs, ys, {red, 0, 0, style, 1});
    window(0, 30, 0, 2);
    rec.clear_record();
    tvm::trace_des_points(rec);
    std::map<int32_t, std::string> by_x;
    for (const Drawn& d : segments(rec)) by_x[int32_t(std::lround(data_x(d.s.x1)))] = d.pen.substr(4, 9);
    return by_x;
  };
  struct Case {
    bool drawn, profile;
    std::string inside;
  };
  for (const Case& c : std::vector<Case>{{false, false, "FFFFFF s0"}, {true, false, "C0C0C0 s0"}, {true, true, "FFFFFF s0"}}) {
    SCOPED_TRACE(c.inside);
    p.plot_in_excluded_regions = c.drawn;
    p.prof_fit_type.Korvalin = c.profile;
    const auto by_x = pens(2);  // dashed, drawn solid while regions exist
    ASSERT_EQ(by_x.size(), 30u);
    for (const auto& [x, pen] : by_x) EXPECT_EQ(pen, x >= 9 && x <= 20 ? c.inside : "0000FF s0") << "segment from " << x;
  }
  p.prof_fit_type.Korvalin = false;
  p.nombre_de_regions_exclues = 0;
  EXPECT_EQ(pens(2).at(0), "0000FF s1");
  // The extremes leave the region's points out unless they are drawn.
  load(1, {0, 15, 5}, {1, 99, 2});
  p.nombre_de_regions_exclues = 1;
  p.plot_in_excluded_regions = false;
  p.first_file = p.last_file = 1;
  tvm::calcul_extrema();
  EXPECT_EQ(p.Ymaxi, 2.0f);
  p.plot_in_excluded_regions = true;
  tvm::calcul_extrema();
  EXPECT_EQ(p.Ymaxi, 99.0f);
}

TEST_F(Drawing, HiddenPartsPaintOverThePatternsBelow) {
  for (int32_t k = 1; k <= 3; ++k) load(k, {0, 50, 100}, {float(10 * k), float(60 + 10 * k), float(10 * k)}, {k * 40, 0, 0, 1, 1});
  window(0, 100, 0, 100);
  p.hidden_part = false;
  tvm::trace_des_points(rec);
  std::vector<std::string> steps;
  for (const std::string& l : rec.calls())
    if (l.rfind("polygon", 0) == 0 || l.rfind("pen", 0) == 0) steps.push_back(l.substr(0, l.find(' ', 8)));
  // Each pattern: a background-coloured polygon of its 3 points closed along the bottom
  // edge (6 vertices, filled with the brush in force), then its line.
  EXPECT_EQ(steps, (std::vector<std::string>{"pen FFFFFF", "polygon 6", "pen 000028", "pen FFFFFF", "polygon 6",
                                             "pen 000050", "pen FFFFFF", "polygon 6", "pen 000078"}));
  EXPECT_EQ(count_starting(rec, "brush"), 0);
  p.hidden_part = true;
  rec.clear_record();
  tvm::trace_des_points(rec);
  EXPECT_EQ(count_starting(rec, "polygon"), 0);
}

TEST_F(Drawing, ColouredTicsTakeTheirPhaseColour) {
  p.prof_fit_type.Korvalin = true;
  p.colored_tics = true;
  load(1, {}, {}, {red, 0, 0, 0, 1});
  load(2, {}, {}, {blue, 0, 0, 0, 1});
  load(3, {}, {}, {grey, 0, 0, 0, 1});
  load(4, {20, 30, 40}, {5, 5, 5}, {0x008000, 8, 2, 0, 3});
  p.H_ref(1).i_phase = 1;
  p.H_ref(2).i_phase = 2;
  p.H_ref(3).i_phase = 1;
  window(0, 100, 0, 100);
  tvm::trace_des_points(rec);
  std::vector<std::string> tic_pens;
  for (const Drawn& d : segments(rec)) tic_pens.push_back(d.pen);
  EXPECT_EQ(tic_pens, (std::vector<std::string>{"pen 0000FF s0 w1px", "pen FF0000 s0 w1px", "pen 0000FF s0 w1px"}));
  p.colored_tics = false;
  rec.clear_record();
  tvm::trace_des_points(rec);
  EXPECT_EQ(segments(rec).front().pen, "pen 008000 s0 w3px");
}

TEST_F(Drawing, SectionLinesWalkEachPatternOnlyToItsOwnPoints) {
  load(1, {0, 10, 20, 30, 40}, {1, 1, 1, 1, 1});
  load(2, {0, 10, 20}, {2, 2, 2});
  p.X(4, 2) = 30;  // values beyond pattern 2's count are not its data
  p.Y(4, 2) = 99;
  load(3, {0, 10, 20, 30, 40}, {3, 3, 3, 3, 3});
  for (int32_t k = 1; k <= 3; ++k) p.pattern(k).style = 0;
  p.lines_3d = true;
  p.lines3D_step = 2;
  p.common_color = blue;
  p.common_pen_width = 2;
  window(0, 40, 0, 4);
  tvm::trace_des_points(rec);
  std::vector<std::string> lines;
  for (const std::string& l : rec.calls())
    if (l.rfind("polyline", 0) == 0) lines.push_back(l.substr(0, 10));
  EXPECT_EQ(lines, (std::vector<std::string>{"polyline 3", "polyline 3", "polyline 2"}));
  EXPECT_NE(rec.dump().find("pen FF0000 s0 w2px"), std::string::npos);
}

// --- the redraw --------------------------------------------------------------------------

TEST_F(Drawing, ExtremesAndMarginsByKindOfPlot) {
  open_window();
  struct Case {
    const char* what;
    std::function<void()> set;
    float x0, x1, y0, y1;
  };
  const std::vector<Case> cases = {
      {"two patterns", [&] { load(1, {10, 50}, {1, 3}); load(2, {20, 80}, {2, 5}); }, 10, 80, 1, 5},
      {"sequential results", [&] { load(1, {0, 100}, {0, 1}); p.file_type.KVSEQ_SEQ = true; }, -10, 111, 0, 1},
      {"error bars",
       [&] {
         load(1, {0, 1}, {0, 100});
         p.trace_sigma = true;
         p.sigY(1, 1) = 10;
       },
       0, 1, -22, 123.2f},
      {"microstructure", [&] { load(1, {-5, 10}, {-3, 7}); p.file_type.MIC = true; }, 0, 10, 0, 7},
      {"no displayed point", [&] { load(1, {1, 2}, {1, 2}); p.trace_pattern(1) = false; }, -10, 130, 0, 1},
      {"F2calc against F2obs", [&] { load(1, {2, 9}, {1, 7}); p.KV_Xtal = p.F2calc_F2obs_plot = true; }, 1, 9, 1, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int32_t k = 1; k <= p.MaxCourbes; ++k) p.trace_pattern(k) = false;
    p.Npat = 0;
    p.file_type = {};
    p.trace_sigma = p.KV_Xtal = p.F2calc_F2obs_plot = false;
    p.X_range = p.Y_range = -1;
    c.set();
    tvm::dessin();
    EXPECT_FLOAT_EQ(p.zoom_Xmin, c.x0);
    EXPECT_FLOAT_EQ(p.zoom_Xmax, c.x1);
    EXPECT_FLOAT_EQ(p.zoom_Ymin, c.y0);
    EXPECT_FLOAT_EQ(p.zoom_Ymax, c.y1);
    EXPECT_FLOAT_EQ(p.cadre.gauche, 0.5f - 0.5f * p.cadre.largeur);
    EXPECT_FLOAT_EQ(p.X_range, c.x1 - c.x0);  // the first ranges are kept
  }
  EXPECT_FLOAT_EQ(p.cadre.largeur, 0.5f);
  // A zoom keeps its window; only the graduations are recomputed.
  p.zoom = true;
  p.zoom_Xmin = 3;
  p.zoom_Xmax = 4;
  tvm::dessin();
  EXPECT_FLOAT_EQ(p.zoom_Xmin, 3);
  EXPECT_FLOAT_EQ(p.first_X, 3);
  EXPECT_FLOAT_EQ(p.last_X, 4);
}

// The pens of the curves in a recorded picture, in painting order: each pen line followed
// by a line, from the background to the frame's first pen.
std::vector<std::string> curve_pens(const std::string& dump) {
  const std::vector<std::string> l = tvm_test::lines_of(dump);
  std::vector<std::string> pens;
  for (std::size_t i = 1; i + 1 < l.size(); ++i) {
    if (l[i].ends_with("w0.0030")) break;
    if (l[i].starts_with("pen ") && l[i + 1].starts_with("line ")) pens.push_back(l[i]);
  }
  return pens;
}

TEST_F(Drawing, PaintingOrderOfTheWholePicture) {
  open_window();
  p.prof_fit_type.Korvalin = true;
  p.file_type.RIETVELD = true;
  p.KV_Xtal = p.F2calc_F2obs_plot = p.plot_equiF2_line = true;
  p.modif_pattern_style = true;  // keep the lines of the single-crystal curves
  p.plot_zero_difference = p.draw_horiz_line = p.draw_vert_line = true;
  p.X_line_value = 4;
  p.Y_line_value = 6;
  p.decalage_difference = 2;
  p.write_position = true;
  p.X_tics_number = p.Y_tics_number = 1;
  load(1, {2, 5, 8}, {3, 9, 4}, {red, 0, 0, 1, 1});
  load(2, {2, 5, 8}, {4, 8, 3}, {0, 0, 0, 1, 1});
  load(3, {2, 5, 8}, {1, 3, 2}, {blue, 0, 0, 1, 1});
  p.PRF_pattern(3).color = blue;
  p.legend_main.text = "Three curves";  // the texts come last, over the curves and the frame
  p.premier_point = 7;  // left by an earlier picture
  tvm::dessin();
  tvm::plot_patterns(rec);
  kit::test::expect_golden("drawing/painting_order.dump", rec.dump());

  // The order reversed: the curves painted the other way round.
  const std::vector<std::string> forward = curve_pens(rec.dump());
  ASSERT_EQ(forward.size(), 3u);
  p.plot_in_positive_order = false;
  tvm::dessin();
  rec.clear_record();
  tvm::plot_patterns(rec);
  EXPECT_EQ(curve_pens(rec.dump()), (std::vector<std::string>{forward[2], forward[1], forward[0]}));
}

TEST_F(Drawing, ManyPatternsSwitchTheFileNamesOffForGood) {
  load(1, {1, 2}, {1, 2});
  window(1, 2, 1, 2);
  tvm::menu_definition();
  p.data_file(1).title = "one.xy";
  p.first_file = p.last_file = 1;
  // How many times the picture names the file.
  auto named = [&] {
    int32_t n = 0;
    for (const std::string& l : rec.calls()) n += l.rfind("text \"one.xy\"", 0) == 0;
    return n;
  };
  p.legend_filename.write = true;
  p.nb_pattern_to_plot = 18;
  tvm::plot_patterns(rec);
  EXPECT_FALSE(p.legend_filename.write);
  EXPECT_EQ(tvm::menu_item(819).options, 1);  // "(hkl) indices font" greyed without labels
  p.write_position = true;
  tvm::plot_patterns(rec);
  EXPECT_EQ(tvm::menu_item(819).options, 0);
  p.write_position = false;
  p.nb_pattern_to_plot = 3;
  tvm::plot_patterns(rec);
  EXPECT_EQ(named(), 0);
  p.legend_filename.write = true;
  tvm::plot_patterns(rec);
  EXPECT_EQ(named(), 1);
}

TEST_F(Drawing, TheRedrawClosesAReadingBoxLeftOpen) {
  load(1, {1, 2}, {1, 2});
  window(1, 2, 1, 2);
  p.current_file_name = "a.xy";
  tvm::create_reading_data_box("process");
  ASSERT_TRUE(it::window_exists(p.reading_data_box));
  const int32_t box = p.reading_data_box;
  tvm::plot_patterns(rec);
  EXPECT_FALSE(it::window_exists(box));
  EXPECT_EQ(p.reading_data_box, 0);
}

TEST_F(Drawing, TheZoomProcedureDragsClicksAndFollowsARewrittenProfile) {
  open_window();
  load(1, {10, 20, 30, 40}, {1, 5, 2, 8});
  window(10, 40, 0, 10);
  int32_t redraws = 0;
  tvm::set_redraw_hook([&] { ++redraws; });
  const int32_t w = p.fenetre_principale;
  p.Xmini = 10, p.Xmaxi = 40, p.Ymini = 0, p.Ymaxi = 10;  // the data extremes the window keeps to
  // A drag: the window between the rectangle's edges, in data units.
  it::MouseEvent drag;
  drag.code = 32768, drag.window = w;
  drag.left = 300, drag.top = 100, drag.right = 500, drag.bottom = 300;
  drag.x = 300, drag.y = 100, drag.end_x = 500, drag.end_y = 300;
  tvm::mouse_zoom(drag);
  const auto [x1, y1] = it::to_portions(w, 300, 100);
  const auto [x2, y2] = it::to_portions(w, 500, 300);
  EXPECT_TRUE(p.zoom);
  EXPECT_NEAR(p.zoom_Xmin, data_x(x1), 1e-3);
  EXPECT_NEAR(p.zoom_Xmax, data_x(x2), 1e-3);
  EXPECT_NEAR(p.zoom_Ymax, (double(p.cadre.bas) - y1) / double(p.coef_gr_Y) + double(p.first_y), 1e-3);
  EXPECT_EQ(redraws, 1);
  // F2calc against F2obs: a square window.
  p.KV_Xtal = p.F2calc_F2obs_plot = true;
  tvm::mouse_zoom(drag);
  EXPECT_FLOAT_EQ(p.zoom_Xmin, p.zoom_Ymin);
  EXPECT_FLOAT_EQ(p.zoom_Xmax, p.zoom_Ymax);
  p.KV_Xtal = p.F2calc_F2obs_plot = false;
  // A right click: the whole data.
  p.Xmini = 10, p.Xmaxi = 40, p.Ymini = 1, p.Ymaxi = 8;
  it::MouseEvent right;
  right.code = 2048, right.window = w;
  tvm::mouse_zoom(right);
  EXPECT_FALSE(p.zoom);
  EXPECT_FLOAT_EQ(p.zoom_Xmin, 10);
  EXPECT_FLOAT_EQ(p.zoom_Ymax, 8);
  EXPECT_EQ(redraws, 3);

  // A move over the frame: a profile whose write time changed is read, and drawn, once.
  window(10, 40, 0, 10);
  p.prof_fit_type.Korvalin = true;
  const std::string job = dir.file("job.prf", tvm_test::slurp(KV_TEST_DATA + "/../../../refinement/tests/data/prf/cw2_c.prf"));
  p.data_file(1).name = job;
  p.current_file_name = job;
  p.Num_file_format = 101;
  p.write_time = {};
  it::MouseEvent move;
  move.code = 4096, move.window = w, move.x = 400, move.y = 200;
  tvm::mouse_zoom(move);
  tvm::mouse_zoom(move);
  EXPECT_EQ(redraws, 4);
  EXPECT_EQ(p.Npat, 4);
  EXPECT_EQ(p.nombre_de_points(1), 12);
  EXPECT_GT(p.write_time[0], 2000);
}

TEST_F(Drawing, TicsUnderTheCursorAreHighlightedOutsideThePicture) {
  open_window();
  load(1, {10, 20, 30, 40}, {1, 5, 2, 8});
  load(4, {15, 25, 35}, {-1, -1, -2});
  p.Npat = 4;
  p.nb_pattern_to_plot = 4;
  p.prof_fit_type.Korvalin = true;
  p.sup_file = true;
  for (int32_t j = 1; j <= 3; ++j) p.H_ref(j).i_phase = j == 3 ? 2 : 1;
  window(10, 40, -3, 10);
  p.cadre.haut = 0.1f, p.cadre.bas = 0.9f;
  p.first_y = -3, p.coef_gr_Y = 0.8f / 13.0f;
  p.Critere_x = 0.0035f, p.critere_y = 0.008f;
  p.tmp_X(1) = 123.0f;  // the saved copy of the data is not scratch
  const std::size_t retained = it::window_list(p.fenetre_principale).commands.size();
  auto at = [&](float x, float y) {
    float px = 0, py = 0;
    tvm::get_coord_pixel("X", x, px);
    tvm::get_coord_pixel("Y", y, py);
    return tvm::affichage_hkl(px, py);
  };
  EXPECT_EQ(at(25, -1), 1);
  ASSERT_EQ(p.tic_highlight.size(), 1u);
  EXPECT_FLOAT_EQ(p.tic_highlight[0].first, 25.0f);
  EXPECT_FLOAT_EQ(p.X(1, 5), 25.0f);  // the selection pattern
  // Moving off the tics keeps the last highlight; new tics replace it.
  EXPECT_EQ(at(30, 5), 0);
  EXPECT_FLOAT_EQ(p.tic_highlight[0].first, 25.0f);
  EXPECT_EQ(at(35, -2), 1);
  EXPECT_FLOAT_EQ(p.tic_highlight[0].first, 35.0f);
  EXPECT_EQ(p.tic_highlight_phase, 2);
  EXPECT_FLOAT_EQ(p.tmp_X(1), 123.0f);
  EXPECT_EQ(it::window_list(p.fenetre_principale).commands.size(), retained);
}

// A left click lists what lies under the cursor in the information window, in the pop-up
// records and in the selection pattern.
class ClickLists : public Drawing {
 protected:
  void SetUp() override {
    Drawing::SetUp();
    open_window();
    tvm::set_redraw_hook([] {});
  }
  void frame() {
    window(10, 40, -3, 10);
    p.cadre.haut = 0.1f, p.cadre.bas = 0.9f;
    p.first_y = -3, p.coef_gr_Y = 0.8f / 13.0f;
    p.Critere_x = 0.0035f, p.critere_y = 0.008f;
  }
  // A click at data (x, y), through the pixels of the window; `popup` answers the list.
  void click(float x, float y, bool popup) {
    float px = 0, py = 0;
    tvm::get_coord_pixel("X", x, px);
    tvm::get_coord_pixel("Y", y, py);
    const auto [u, v] = it::to_portions(p.fenetre_principale, 1000, 1000);  // the client size
    const double w = 1000 / u, h = 1000 / v;
    it::MouseEvent e;
    e.code = 512, e.window = p.fenetre_principale;
    e.x = int32_t(std::lround(double(px) * w)), e.y = int32_t(std::lround(double(py) * h));
    it::play_script(popup ? "answer 0\n" : "");
    tvm::mouse_zoom(e);
    EXPECT_TRUE(it::script_finished());
  }
  // The lines of the reflection and fitted-peak information windows since the last forget.
  std::vector<std::string> lines() const {
    std::vector<std::string> all;
    for (int32_t w : {p.hkl_info_window, p.plv_info_window})
      if (w != 0 && it::window_exists(w))
        for (const std::string& l : lines_of(it::text_window_contents(w))) all.push_back(l);
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(forgotten, all.size())), all.end()};
  }
  void forget_lines() { forgotten += lines().size(); }
  std::size_t forgotten = 0;
};

TEST_F(ClickLists, CoincidentReflectionsOfAProfileGiveTwoLinesAndTwoItems) {
  load(1, {10, 20, 30, 40}, {1, 5, 2, 8});
  load(4, {25, 25, 35}, {-1, -1, -2});
  p.nb_pattern_to_plot = 4;
  p.prof_fit_type.Korvalin = true;
  p.sup_file = true;
  p.H_ref(1).hkl = "  1  0  0", p.H_ref(1).i_phase = 1, p.H_ref(1).i_wave = 1;
  p.H_ref(2).hkl = "  0  1  1", p.H_ref(2).i_phase = 2, p.H_ref(2).i_vk = 1, p.H_ref(2).i_wave = 2;
  p.vecteur_k(2, 1) = "k1 ( 0.5 0 0)";
  frame();
  click(25, -1, true);
  EXPECT_TRUE(p.click_on_tic);
  EXPECT_EQ(lines(), (std::vector<std::string>{"      1      25.0000     1  0  0  1      1",
                                               "      2      25.0000     0  1  1  2    k1 ( 0.5 0 0)  2"}));
  EXPECT_EQ(p.nb_listed, 2);
  EXPECT_EQ(p.selection_menu[1], "2      25.0000     0  1  1  2    k1 ( 0.5 0 0)  2");
  EXPECT_EQ(it::log().of("popup").size(), 1u);
  EXPECT_EQ(p.tmp_int(2), 2);
  // A right click releases the records.
  it::MouseEvent right;
  right.code = 2048, right.window = p.fenetre_principale;
  tvm::mouse_zoom(right);
  EXPECT_EQ(p.nb_listed, 0);
  EXPECT_TRUE(p.selection_menu.empty());
}

TEST_F(ClickLists, MicrostructureRelativesAndTheirMarks) {
  // (2 0 0) clicked, with (1 0 0) its fundamental and (4 0 0) a harmonic; a last point that
  // the fundamental's search does not examine.
  load(1, {15, 20, 25, 30, 38}, {1, 2, 3, 4, 5});
  const int hkl[5][3] = {{1, 0, 0}, {2, 0, 0}, {4, 0, 0}, {0, 1, 0}, {3, 0, 0}};
  const char* text[5] = {"1 0 0", "2 0 0", "4 0 0", "0 1 0", "3 0 0"};
  for (int j = 0; j < 5; ++j) {
    tvm::Reflection& r = p.H_ref(j + 1);
    r.h = hkl[j][0], r.k = hkl[j][1], r.l = hkl[j][2], r.hkl = text[j];
  }
  p.nb_pattern_to_plot = 1, p.num_file_on_screen = 1;
  p.file_type.MIC = p.hkl_indices = true;
  p.sup_file = true;
  frame();
  click(20, 2, true);
  const std::vector<std::string> expected = {
      "      2      20.0000       2.0000     2 0 0",
      "      3      25.0000       3.0000     4 0 0      << n = 2",
      "      3      25.0000       3.0000     4 0 0      << 1/n = 4",
      "      1      15.0000       1.0000     1 0 0      << 1/n = 2"};
  EXPECT_EQ(lines(), expected);
  EXPECT_EQ(p.nb_listed, 1);
  EXPECT_EQ(p.nombre_de_points(2), 4);
  EXPECT_FLOAT_EQ(p.X(4, 2), 15.0f);
  EXPECT_EQ(p.data_file(2).title.trim(), "selected_(hkl)");
  EXPECT_TRUE(p.hkl_buttons);  // the stepping buttons switched on
  // A click on nothing empties the selection and shows no pop-up.
  forget_lines();
  click(33, 9, false);
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(p.nb_listed, 0);
  EXPECT_EQ(p.nombre_de_points(2), 0);
}

TEST_F(ClickLists, FittedPeaksWithAndWithoutWidthsAndThePopUpLimit) {
  std::vector<float> xs, ys;
  for (int j = 0; j < 30; ++j) xs.push_back(20), ys.push_back(3);
  load(5, xs, ys);
  p.file_type.PLV = true;
  p.sup_file = true;
  auto& peaks = tvm::cwl_fit_state().Profile_parameter;
  peaks.assign(30, {1000, 0.2f, 0.5f});
  peaks[0] = {1234.5f, 0.1f, 1.2f};  // eta above 1: no widths
  frame();
  click(20, 3, true);
  ASSERT_EQ(lines().size(), 30u);
  EXPECT_EQ(lines()[0], "      1    20.0000      1234.50  0.1000  1.2000  ******  ******");
  // H = 0.2, eta = 0.5: HG, HL, betaG, betaL, beta as scipy's brentq finds them.
  EXPECT_EQ(lines()[1], "      2    20.0000      1000.00  0.2000  0.5000  0.1507  0.0844  0.1604  0.1326  0.2538");
  // One pop-up (its first 24 hits and a count of the rest); the records and selection take all 30.
  const auto popups = it::log().of("popup");
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(p.selection_menu.size(), 30u);
  EXPECT_EQ(p.nombre_de_points(6), 30);
  EXPECT_EQ(p.data_file(6).title.trim(), "selected_(hkl)");
}

TEST_F(ClickLists, TheLockedCursorMarksTheLastNearPointAndTheCursorShapes) {
  load(1, {20, 20.001f, 30}, {1, 4, 2});
  p.nb_pattern_to_plot = 1, p.num_file_on_screen = 1;
  p.locked_cursor = p.sup_file = true;
  frame();
  float px = 0;
  tvm::get_coord_pixel("X", 20, px);
  tvm::locked_cursor_routine(px);  // the first move records the mark without drawing it
  EXPECT_EQ(p.npts, 1);
  EXPECT_FLOAT_EQ(p.Y(1, 2), 4.0f);  // the higher index of the two near points
  EXPECT_EQ(p.pattern(2).type, 5);
  const std::size_t retained = it::window_list(p.fenetre_principale).commands.size();
  tvm::get_coord_pixel("X", 30, px);
  tvm::locked_cursor_routine(px);
  EXPECT_FLOAT_EQ(p.X(1, 2), 30.0f);
  ASSERT_EQ(p.tic_highlight.size(), 1u);
  EXPECT_FLOAT_EQ(p.tic_highlight[0].second, 2.0f);
  EXPECT_EQ(it::window_list(p.fenetre_principale).commands.size(), retained);  // drawn directly
  tvm::locked_cursor_routine(0.5f * (px + p.cadre.droite));  // nothing near: the mark stays
  EXPECT_EQ(p.npts, 0);
  EXPECT_FLOAT_EQ(p.X(1, 2), 30.0f);

  // The cursor shape near the frame's edges.
  const struct {
    float x, y;
    int32_t shape;
  } cases[] = {{p.cadre.gauche + 0.001f, 0.5f, 32644}, {0.5f, p.cadre.bas - 0.001f, 32645}, {0.5f, 0.5f, 32512}};
  for (const auto& c : cases) {
    tvm::modif_curseur_type(c.x, c.y);
    EXPECT_EQ(p.curseur, c.shape);
    EXPECT_EQ(p.modif_curseur, c.shape != 32512);
  }
}

TEST_F(Drawing, YExtremesInsideTheWindowAndOverTheLoadedPoints) {
  load(1, {0, 10, 20, 30}, {5, -2, 8, 50});
  p.Y(5, 1) = 1.0e6f;  // beyond the point count
  p.first_file = p.last_file = 1;
  p.zoom_Xmin = 0;
  p.zoom_Xmax = 30;
  tvm::calcul_yextrema_range();
  EXPECT_EQ(p.zoom_Ymin, -2.0f);  // 0 and 30 lie on the window's edges, not inside
  EXPECT_EQ(p.zoom_Ymax, 8.0f);
  p.zoom_Xmin = 11;
  p.zoom_Xmax = 19;
  tvm::calcul_yextrema_range();  // nothing inside: the window stays
  EXPECT_EQ(p.zoom_Ymin, -2.0f);
  EXPECT_EQ(p.zoom_Ymax, 8.0f);
  tvm::get_ymin_ymax();
  EXPECT_EQ(p.Ymini, -2.0f);
  EXPECT_EQ(p.Ymaxi, 50.0f);
  EXPECT_EQ(p.user_zoom_ymax, 50.0f);
}

TEST_F(Drawing, TheModeFlagsChooseTheMouseProcedure) {
  struct Case {
    bool tof_data;
    std::string flag, procedure;
    int32_t cursor, mask;
  };
  const std::vector<Case> cases = {
      {false, "create_Background", "mouse_background", 32515, 6656},
      {false, "select_points", "selected_points_proc", 32515, 6656},
      {false, "integration", "integration_proc", 32515, 6656},
      {false, "pelvora_calcul", "cwl_pelvora_proc", 32515, 6656},
      {true, "pelvora_calcul", "tof_pelvora_proc", 32515, 6656},
      {false, "add_peaks", "add_peaks_proc", 32515, 6656},
      {false, "remove_peaks", "remove_peaks_proc", 32515, 6656},
      {false, "", "mouse_zoom", 32512, 39424},
      {false, "modif_curseur", "mouse_zoom", 0, 39424},
  };
  const std::map<std::string, bool*> flags = {
      {"create_Background", &p.create_Background}, {"select_points", &p.select_points}, {"integration", &p.integration},
      {"pelvora_calcul", &p.pelvora_calcul},       {"add_peaks", &p.add_peaks},         {"remove_peaks", &p.remove_peaks},
      {"modif_curseur", &p.modif_curseur}};
  for (const Case& c : cases) {
    for (const auto& [name, flag] : flags) *flag = name == c.flag;
    p.data_2theta = !c.tof_data;
    const tvm::Mouse_choice m = tvm::mouse_procedure_choice();
    EXPECT_EQ(m.procedure, c.procedure) << c.flag;
    EXPECT_EQ(m.cursor, c.cursor) << c.flag;
    EXPECT_EQ(m.mask, c.mask) << c.flag;
  }
  // Flags of higher rank shadow the others.
  p.remove_peaks = p.create_Background = true;
  EXPECT_EQ(std::string(tvm::mouse_procedure_choice().procedure), "mouse_background");

  // The redraw arms it: the cursor is set, or kept while a sizing cursor is shown.
  open_window();
  load(1, {1, 2}, {1, 2});
  tvm::dessin();
  EXPECT_EQ(p.curseur, 32515);
  p.create_Background = p.remove_peaks = p.modif_curseur = false;
  tvm::dessin();
  EXPECT_EQ(p.curseur, 32512);
  p.modif_curseur = true;
  p.curseur = 32644;
  tvm::dessin();
  EXPECT_EQ(p.curseur, 32644);
}

TEST_F(Drawing, PatternNumberGuardAndAFailedReading) {
  p.current_file_name = "plot.pgf";
  it::play_script("answer 1\n");
  tvm::check_pat_number(0);
  EXPECT_FALSE(p.Lecture_ok);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("Tavimore message: plot.pgf"), std::string::npos);
  EXPECT_NE(boxes()[0].find("PATTERN NUMBER NOT DEFINED !"), std::string::npos);
  tvm::check_pat_number(2);
  EXPECT_TRUE(p.Lecture_ok);
  EXPECT_EQ(boxes().size(), 1u);

  // After a failed reading the redraw paints nothing and keeps the mouse procedure.
  open_window();
  load(1, {1, 2}, {1, 2});
  p.Lecture_ok = false;
  p.curseur = 5;
  p.coef_gr_X = 7;
  tvm::dessin();
  EXPECT_EQ(p.curseur, 5);
  EXPECT_EQ(p.coef_gr_X, 7.0f);
}

TEST_F(Drawing, ARedrawBeforeTheWindowOpensOnlyPreparesTheState) {
  load(1, {10, 50}, {1, 3});
  tvm::dessin();
  EXPECT_FLOAT_EQ(p.zoom_Xmax, 50);
  EXPECT_FLOAT_EQ(p.last_X, 50);
  EXPECT_EQ(p.curseur, 0);
}

TEST_F(Drawing, TheIntegrationAreaIsAddedToTheWindowsPicture) {
  open_window();
  load(1, {0, 10, 20, 30, 40}, {1, 5, 9, 5, 1});
  p.X(1, 2) = 10;  // the two clicked limits of the integration
  p.Y(1, 2) = 1;
  p.X(2, 2) = 30;
  p.Y(2, 2) = 1;
  tvm::dessin();
  const std::size_t before = it::window_list(p.fenetre_principale).commands.size();
  tvm::filled_polygone(1, 3, 2, 4);
  const kit::gfx::DrawList& list = it::window_list(p.fenetre_principale);
  ASSERT_GT(list.commands.size(), before);
  // The grey fill, then its outline with the pen in force.
  const kit::gfx::Command& area = list.commands[list.commands.size() - 2];
  EXPECT_EQ(area.kind, kit::gfx::CmdKind::Polygon);
  EXPECT_EQ(area.style.colour, grey);
  EXPECT_EQ(area.pts.size(), 6u);  // three points, the two limits, the first point again
  EXPECT_EQ(list.commands.back().kind, kit::gfx::CmdKind::Polyline);
}

// --- the continuous line -----------------------------------------------------------------

TEST_F(Drawing, ContinuousLineRunsAndClamping) {
  p.current_color = red;
  p.current_pen_width = 2;
  p.excluded_region_color = grey;
  load(1, {50}, {50});
  window(0, 100, 0, 100);
  tvm::plot_continuous_line(rec, 1);
  EXPECT_TRUE(rec.calls().empty());  // a single point draws nothing

  load(1, {0, 50, 100}, {150, -20, 50});
  tvm::plot_continuous_line(rec, 1);
  EXPECT_EQ(rec.calls(), (std::vector<std::string>{"polyline 3 0.1500,0.1500 0.5000,0.8500 0.8500,0.5000"}));

  std::vector<float> xs, ys;
  for (int32_t i = 0; i <= 10; ++i) {
    xs.push_back(float(10 * i));
    ys.push_back(50);
  }
  load(1, xs, ys);
  p.nombre_de_regions_exclues = 1;
  p.ALOW(1) = 35;
  p.AHIGH(1) = 65;
  rec.clear_record();
  tvm::plot_continuous_line(rec, 1);
  EXPECT_EQ(rec.calls(), (std::vector<std::string>{
                             "pen 0000FF s0 w2px", "polyline 4 0.1500,0.5000 0.2200,0.5000 0.2900,0.5000 0.3600,0.5000",
                             "pen 0000FF s0 w2px", "polyline 4 0.6400,0.5000 0.7100,0.5000 0.7800,0.5000 0.8500,0.5000"}));
  p.plot_in_excluded_regions = true;
  rec.clear_record();
  tvm::plot_continuous_line(rec, 1);
  ASSERT_EQ(rec.calls().size(), 6u);
  EXPECT_EQ(rec.calls()[2], "pen C0C0C0 s0 w1px");
  EXPECT_EQ(rec.calls()[3], "polyline 3 0.4300,0.5000 0.5000,0.5000 0.5700,0.5000");
}

}  // namespace
