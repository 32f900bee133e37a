// nelvin's section geometry and picture without a window: the samplers against scipy's
// periodic interpolation, the contour lines against contourpy, the rotations and the colour
// ramp, and the picture's drawing list (levels, area, oblique frame and mask, legend, status).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "density_maps/nelvin_section.h"
#include "kit/core/pg_contour.h"
#include "murvlib/murv_crystal_metrics.h"

namespace {

namespace fs = std::filesystem;
using namespace nelvin;

// A file that cannot be opened gives a stream in the failed state, so the word read next stays
// empty and the ASSERT_EQ on it stops the oblique test.
std::ifstream data_stream(const std::string& name) {
  return std::ifstream(fs::path(KV_SOURCE_DIR) / "density_maps/tests/data" / name);
}

// The analytic density of the fixtures' generator at the nodes of an n grid.
float density(int32_t i, int32_t j, int32_t k, const std::array<int32_t, 3>& n) {
  // Node 1 sits at fraction 0 and node n + 1 would sit at 1: with n = 8, node 3 is 0.25. The waves
  // complete whole periods over the cell, so node n + 1 repeats node 1.
  const double x = double(i - 1) / n[0], y = double(j - 1) / n[1], z = double(k - 1) / n[2];
  const double tau = 2 * std::numbers::pi;
  return float(std::cos(tau * x) + 0.5 * std::sin(tau * y) + 0.3 * std::cos(tau * z) + 0.25 * std::sin(tau * (x + 2 * y)));
}

// A map over the whole cell with the analytic density and its working grid.
Fourier_Map_Data make_map(murv::Vec3f len, murv::Vec3f ang, std::array<int32_t, 3> n, std::string_view frame = "A") {
  Fourier_Map_Data map;
  murv::set_crystal_cell(len, ang, map.header.cell, frame);
  map.header.title = "Analytic map";
  map.header.ngrid = n;
  map.header.limits = {0, 1, 0, 1, 0, 1};
  map.header.steps = {1.0f / float(n[0]), 1.0f / float(n[1]), 1.0f / float(n[2])};
  // The density holds n nodes per axis without the closing one; the working grid carries it, so
  // with n[2] = 6 a test may read work(i, j, 7) but not rho(i, j, 7).
  map.rho.allocate({fio::Bounds{1, n[0]}, fio::Bounds{1, n[1]}, fio::Bounds{1, n[2]}});
  for (int32_t k = 1; k <= n[2]; ++k)
    for (int32_t j = 1; j <= n[1]; ++j)
      for (int32_t i = 1; i <= n[0]; ++i) map.rho(i, j, k) = density(i, j, k, n);
  // Comes last because the working grid is built from the header and the density; a test that
  // changes either afterwards has to build it again.
  Build_Fourier_Work_Grid(map);
  return map;
}

// A graphics target of a window's size.
struct Picture {
  // Declared before t, whose initialiser takes it: members are constructed in the order of
  // declaration.
  gfx::Graphics g;
  SectionTarget t{g, 800, 600, "Analytic map", {}};
  Fourier_Gui_Settings st;
  Section_Grid grid;
  Picture() {
    g.select(gfx::TargetKind::Bitmap, 1, 800, 600);
    start_fourier_gui_settings(st);
    // Entry k becomes the grey (k, k, k), so no two entries share a colour and a command's colour
    // tells which entry drew it. The mask test finds entry 0 this way.
    for (int32_t k = 0; k <= 216; ++k) g.set_palette(k, 0x010101 * k);
  }
  // The settings, grid and target outlive the call, so a test can read the section and the command
  // list of the latest picture after it.
  std::optional<std::string> draw(const Fourier_Map_Data& map, Fourier_Plot_State& ps) {
    return Draw_Fourier_Section(map, ps, st, grid, t);
  }
  const gfx::DrawList& list() { return g.current().list; }
  std::vector<std::string> texts() {
    // Kept in drawing order, which the surface test relies on when it compares the positions of
    // two axis titles.
    std::vector<std::string> out;
    for (const auto& c : list().commands)
      if (c.kind == gfx::CmdKind::Text) out.push_back(c.text);
    return out;
  }
};

// Matches the whole string, padding included: " 0.0" is not found as "0.0".
bool has_text(const std::vector<std::string>& texts, const std::string& s) {
  return std::find(texts.begin(), texts.end(), s) != texts.end();
}

TEST(Nelvin_Geometry, ConversionsSnapAndRotations) {
  const Fourier_Map_Data cubic = make_map({10, 10, 10}, {90, 90, 90}, {4, 4, 4});
  const Point3 c = Frac_To_Cart(cubic, {1, 0, 0});
  EXPECT_EQ(c[0], 10.0f);
  EXPECT_EQ(c[1], 0.0f);
  EXPECT_EQ(c[2], 0.0f);
  // The z of 0.00005 on an edge of 10 is the fraction 0.000005, below the snapping limit, hence
  // the exact comparison with zero.
  const Point3 f = Cart_To_Frac(cubic, {5, 2.5f, 0.00005f});
  EXPECT_FLOAT_EQ(f[0], 0.5f);
  EXPECT_FLOAT_EQ(f[1], 0.25f);
  EXPECT_EQ(f[2], 0.0f);
  EXPECT_EQ(snap(-1e-4f), 0.0f);
  EXPECT_EQ(snap(2e-4f), 2e-4f);

  Fourier_Plot_State ps;
  const Point3 p{1, 2, 3};
  // The three declarators are evaluated left to right, so the rotation about z is the last to
  // store its matrix in ps.
  const Point3 x = Rotate_About_X(ps, 90, p), y = Rotate_About_Y(ps, 90, p), z = Rotate_About_Z(ps, 90, p);
  // A positive angle turns the axes, not the point: about z by 90 degrees, (x, y) becomes (y, -x).
  // Three different components make a swapped axis or a wrong sign visible.
  const Point3 want_x{1, 3, -2}, want_y{-3, 2, 1}, want_z{2, -1, 3};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(x[i], want_x[i], 1e-5);
    EXPECT_NEAR(y[i], want_y[i], 1e-5);
    EXPECT_NEAR(z[i], want_z[i], 1e-5);
  }
  // The stored matrix is the last rotation's.
  EXPECT_NEAR(ps.axis_rotation(1, 2), 1.0f, 1e-6);
  ps.plane_frame.u = 30;
  ps.plane_frame.v = 50;
  const Point3 in = Rotate_Into_Plane(ps, p), back = Rotate_From_Plane(ps, in);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(back[i], p[i], 1e-5);
  // After the way back the matrix held is that of Rotate_From_Plane, the transpose of the way in.
  // Its element (1, 2) is -sin v = -0.766, where the way in has cos u sin v = 0.663.
  EXPECT_NEAR(ps.plane_rotation(1, 2), -std::sin(50 * std::numbers::pi / 180), 1e-6);
  // Into the plane: about z by v, then about y by u.
  Fourier_Plot_State q;
  // The inner call runs first, giving z before y. A state of its own keeps these rotations out of
  // ps.
  const Point3 step = Rotate_About_Y(q, 30, Rotate_About_Z(q, 50, p));
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(in[i], step[i], 1e-5);

  // The rows multiply a column vector: (1, 0, 0) picks out the first column, (0, 1, 0). The
  // transposed matrix would give (0, -1, 0).
  ps.view_rotation = fio::Mat3f::from_rows({{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}});
  std::vector<Point3> pts{{1, 0, 0}};
  Rotate_View_Objects(ps, pts);
  EXPECT_EQ(pts[0], (Point3{0, 1, 0}));
}

TEST(Nelvin_Geometry, DepthColourRamp) {
  struct Case {
    float w, lo, hi;
    int32_t want;
  };
  // The index is 95 - 12 (w - lo) / (hi - lo): 5 in 0..10 gives 89. Below lo it stays at 95, while
  // beyond hi it goes on falling, 20 giving 95 - 24 = 71. Equal bounds give 95 instead of a
  // division by zero.
  for (const Case& c : {Case{0, 0, 10, 95}, Case{10, 0, 10, 83}, Case{5, 0, 10, 89}, Case{-5, 0, 10, 95},
                        Case{20, 0, 10, 71}, Case{3, 2, 2, 95}})
    EXPECT_EQ(Depth_Colour_Index(c.w, c.lo, c.hi), c.want) << c.w << " " << c.lo << " " << c.hi;
}

TEST(Nelvin_Geometry, ObliqueLayerMatchesPeriodicInterpolation) {
  const Fourier_Map_Data map = make_map({5, 5, 6}, {90, 90, 120}, {6, 6, 4});
  ASSERT_TRUE(map.oblique[0]);
  std::ifstream in = data_stream("nelvin_sections.txt");
  std::string word, line;
  std::getline(in, line);
  int32_t ci = 0, cj = 0;
  in >> word >> ci >> cj;
  ASSERT_EQ(word, "oblique");
  Fourier_Plot_State ps;
  ps.layer[2] = 2;
  // Has to precede the allocation, since n_h and n_v come from the frame, and has to be repeated
  // when the layer changes.
  fourier_section_frame(map, ps);
  ASSERT_TRUE(ps.frame.oblique);
  Section_Grid grid;
  // Sampling at half steps: 6 intervals have 7 nodes with the closing one, and 2 * 7 - 1 = 13
  // samples.
  grid.allocate(2 * ps.frame.n_h - 1, 2 * ps.frame.n_v - 1);
  ASSERT_EQ(grid.n1, ci);
  EXPECT_EQ(Resample_Oblique_Section(map, ps, grid, 2), cj);
  for (int32_t j = 1; j <= cj; ++j)
    for (int32_t i = 1; i <= ci; ++i) {
      double want = 0;
      in >> want;
      ASSERT_NEAR(grid(i, j), want, 1e-5) << i << " " << j;
    }
  // Layer n + 1 is layer 1 of the density (the closed grid repeats it); the sign filter keeps
  // what it does not take untouched.
  Section_Grid top, first, positive;
  for (Section_Grid* g : {&top, &first, &positive}) g->allocate(ci, cj);
  // The layer is the argument's, 5 = 4 + 1, although ps still selects layer 2.
  Resample_Oblique_Section(map, ps, top, 5);
  ps.layer[2] = 1;
  fourier_section_frame(map, ps);
  Resample_Oblique_Section(map, ps, first, 1);
  ps.sign = SignFilter::SumPositive;
  // Starting from 7 shows that resampling adds to what the grid holds: a density of 1.2 gives 8.2,
  // and one of -0.4 leaves the 7.
  positive.v.assign(positive.v.size(), 7.0f);
  Resample_Oblique_Section(map, ps, positive, 1);
  for (std::size_t k = 0; k < first.v.size(); ++k) {
    EXPECT_NEAR(top.v[k], first.v[k], 1e-5);
    EXPECT_FLOAT_EQ(positive.v[k], first.v[k] >= 0 ? 7.0f + first.v[k] : 7.0f);
  }
}

TEST(Nelvin_Geometry, PlaneSectionSlicesAndValues) {
  const Fourier_Map_Data map = make_map({4, 5, 6}, {90, 90, 90}, {8, 10, 6});
  std::ifstream in = data_stream("nelvin_sections.txt");
  std::string word, line;
  while (in >> word && word != "plane") std::getline(in, line);
  int32_t n1 = 0, n2 = 0;
  float height = 0;
  in >> n1 >> n2 >> height;
  Fourier_Plot_State ps;
  ps.plane = true;
  ps.plane_height = height;
  // The plane spans 4 by 5 angstrom; 50 samples leave 49 intervals, so sample i lies at (i - 1) *
  // 4 / 49 along the first direction.
  ps.plane_frame.p1 = 4;
  ps.plane_frame.q1 = 5;
  Section_Grid one;
  one.allocate(50, 50);
  Sample_Plane_Section(map, ps, one);
  for (int32_t k = 1; k <= n2; ++k)
    for (int32_t j = 1; j <= n1; ++j) {
      double want = 0;
      in >> want;
      ASSERT_NEAR(one(j, k), want, 1e-5) << j << " " << k;
    }
  // The value at a node of the grid is the node's; between nodes the bilinear mean.
  fourier_section_frame(map, ps);
  const float s = 4.0f / 49.0f, t = 5.0f / 49.0f;
  // Samples count from 1, so three steps from the origin is sample 4 and seven steps is sample 8.
  EXPECT_NEAR(Section_Value_At(ps, one, 3 * s, 7 * t), one(4, 8), 1e-5);
  EXPECT_NEAR(Section_Value_At(ps, one, 3.5f * s, 7 * t), (one(4, 8) + one(5, 8)) / 2, 1e-5);
  EXPECT_NEAR(Section_Value_At(ps, one, 3.5f * s, 7.5f * t), (one(4, 8) + one(5, 8) + one(4, 9) + one(5, 9)) / 4,
              1e-5);

  // Summing adds eleven slices from height - |from| to height + |to|, the last one too.
  ps.summing = true;
  ps.sum_from = -0.5f;
  ps.sum_to = 0.5f;
  Section_Grid sum, slice;
  sum.allocate(50, 50);
  Sample_Plane_Section(map, ps, sum);
  double want = 0;
  // With summing left on, each slice below would itself be a sum of eleven.
  ps.summing = false;
  for (int s11 = 0; s11 < 11; ++s11) {
    slice.allocate(50, 50);
    // Steps of 0.1 run from height - 0.5 at s11 = 0 to height + 0.5 at s11 = 10, both ends
    // included.
    ps.plane_height = height - 0.5f + 0.1f * float(s11);
    Sample_Plane_Section(map, ps, slice);
    want += double(slice(10, 20));
  }
  // The tolerance is ten times that of a single slice, as the rounding of eleven float values adds
  // up.
  EXPECT_NEAR(sum(10, 20), want, 1e-4);
}

TEST(Nelvin_Section, ContourLinesMatchContourpy) {
  std::ifstream in = data_stream("nelvin_contours.txt");
  std::string word, line;
  std::getline(in, line);
  int32_t nx = 0, ny = 0;
  double sx = 0, sy = 0;
  in >> word >> nx >> ny >> sx >> sy;
  // The section as the picture hands it to the kit: a map whose z layer 1 is the section.
  Fourier_Map_Data map;
  murv::set_crystal_cell({12, 10, 5}, {90, 90, 90}, map.header.cell);
  map.header.ngrid = {nx - 1, ny - 1, 1};
  map.header.limits = {0, 1.2f, 0, 1.0f, 0, 1};
  map.header.steps = {0.1f, 0.1f, 1};
  map.rho.allocate({fio::Bounds{1, nx}, fio::Bounds{1, ny}, fio::Bounds{1, 1}});
  // With one z interval the closed grid has two layers, the second repeating the first. It is
  // filled by hand here, and the density as well, because the contour levels are taken from the
  // density's extremes.
  map.work.allocate({fio::Bounds{1, nx}, fio::Bounds{1, ny}, fio::Bounds{1, 2}});
  for (int32_t j = 1; j <= ny; ++j)
    for (int32_t i = 1; i <= nx; ++i) {
      float v = 0;
      in >> v;
      map.rho(i, j, 1) = v;
      map.work(i, j, 1) = map.work(i, j, 2) = v;
    }
  Fourier_Plot_State ps;
  ps.nlevels = 5;
  Picture pic;
  // Drawing fills ps.level_values and pic.grid, which the loop below reads.
  ASSERT_TRUE(pic.draw(map, ps));
  for (int32_t k = 0; k < 5; ++k) {
    float level = 0;
    int32_t count = 0;
    in >> word >> level >> count;
    ASSERT_EQ(word, "level");
    EXPECT_NEAR(ps.level_values[std::size_t(k)], level, 1e-5);
    std::vector<gfx::Pt> want(static_cast<std::size_t>(count));
    for (gfx::Pt& p : want) in >> p.x >> p.y;
    kit::pg::Grid g;
    for (int32_t i = 0; i < nx; ++i) g.x.push_back(double(float(i) * 0.1f));
    for (int32_t j = 0; j < ny; ++j) g.y.push_back(double(float(j) * 0.1f));
    // Takes the section the picture used rather than the file's numbers, so the sampling is
    // checked along with the contouring.
    g.z.assign(pic.grid.v.begin(), pic.grid.v.end());
    std::size_t got_points = 0;
    for (const auto& l : kit::pg::contour_lines(g, ps.level_values[std::size_t(k)]))
      for (const gfx::Pt& p : l) {
        ++got_points;
        // Vertices are matched by nearest distance, not by index, since two contouring programs
        // may start a line elsewhere or run it the other way.
        double best = 1e9;
        for (const gfx::Pt& q : want) best = std::min(best, std::hypot(p.x - q.x, p.y - q.y));
        EXPECT_LT(best, 1e-4) << "level " << k + 1 << " at " << p.x << " " << p.y;
      }
    // The reverse search finds vertices that the kit left out; the first one alone would pass with
    // part of a line missing.
    for (const gfx::Pt& q : want) {
      double best = 1e9;
      for (const auto& l : kit::pg::contour_lines(g, ps.level_values[std::size_t(k)]))
        for (const gfx::Pt& p : l) best = std::min(best, std::hypot(p.x - q.x, p.y - q.y));
      EXPECT_LT(best, 1e-4) << "contourpy vertex of level " << k + 1 << " missing";
    }
    // Without any line the first search would have nothing to compare and would pass.
    EXPECT_GT(got_points, 0u);
  }
}

TEST(Nelvin_Section, LevelValuesAndSummingLayers) {
  // Level k is lo + k (hi - lo) / (n + 1), so the levels stay inside the extremes: one level over
  // 0..10 is 5.
  EXPECT_EQ(fourier_level_values(0, 10, 1), std::vector<float>{5.0f});
  // A request for 25 is cut to 20 levels; with a range of 21 they are one apart, from 0 to 19.
  const std::vector<float> twenty = fourier_level_values(-1, 20, 25);
  ASSERT_EQ(twenty.size(), 20u);
  EXPECT_FLOAT_EQ(twenty.front(), -1 + 21.0f / 21);
  EXPECT_FLOAT_EQ(twenty.back(), -1 + 20 * 21.0f / 21);
  EXPECT_EQ(fourier_level_values(3, 3, 4), std::vector<float>(4, 3.0f));
  // A bound selects the layer at its coordinate, within 1..Nd.
  EXPECT_EQ(summing_layer(0.0f, 0.0f, 0.125f, 8), 1);
  // (0.25 - 0) / 0.125 = 2 steps from the start is layer 3. A bound of 1.0 would be layer 9 and is
  // held at 8.
  EXPECT_EQ(summing_layer(0.25f, 0.0f, 0.125f, 8), 3);
  EXPECT_EQ(summing_layer(1.0f, 0.0f, 0.125f, 8), 8);
  EXPECT_EQ(summing_layer(-0.5f, 0.0f, 0.125f, 8), 1);
  EXPECT_EQ(summing_layer(0.3f, 0.25f, 0.05f, 4), 2);
  // Ten characters for the number and five blanks after it; 1e9 with three decimals needs
  // fourteen, so the field fills with asterisks as in Fortran.
  EXPECT_EQ(fourier_key_label(-12.3456f), "   -12.346     ");
  EXPECT_EQ(fourier_key_label(1e9f), "**********     ");
}

TEST(Nelvin_Section, PictureOfAnOrthogonalLayer) {
  const Fourier_Map_Data map = make_map({4, 8, 6}, {90, 90, 90}, {8, 8, 6});
  Fourier_Plot_State ps;
  ps.nlevels = 3;
  // Six intervals along z make layer 7 the closing one, at z = 1.
  ps.layer[2] = 7;
  Picture pic;
  const auto status = pic.draw(map, ps);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, " Layer Z:   7/  7           Z:  1.0000");
  // The grid is layer 7 of the working grid; levels from the map's extremes.
  EXPECT_EQ(pic.grid.n1, 9);
  EXPECT_EQ(pic.grid.n2, 9);
  EXPECT_FLOAT_EQ(pic.grid(3, 4), map.work(3, 4, 7));
  const auto [lo, hi] = std::minmax_element(map.rho.data(), map.rho.data() + map.rho.size());
  EXPECT_FLOAT_EQ(ps.level_values[1], *lo + 2 * (*hi - *lo) / 4);
  // True proportions: 4 by 8 angstrom in 0.75 x 0.68 of 800 x 600, centred at 0.5.
  const double s = std::min(600.0 / 4, 408.0 / 8);
  EXPECT_NEAR(ps.frame.area[0], 0.5 - 4 * s / 1600, 1e-9);
  EXPECT_NEAR(ps.frame.area[3], 0.5 + 8 * s / 1200, 1e-9);
  const auto texts = pic.texts();
  EXPECT_TRUE(has_text(texts, "x/a"));
  EXPECT_TRUE(has_text(texts, "y/b"));
  // The legend narrows the picture and centres it at 0.45, with F10.3 labels in the key.
  ps.legend = true;
  pic.draw(map, ps);
  // The width allowed falls to 0.68 of 800 = 544 pixels, but the height still decides, so the
  // scale remains 51.
  const double s2 = std::min(544.0 / 4, 408.0 / 8);
  EXPECT_NEAR((ps.frame.area[0] + ps.frame.area[2]) / 2, 0.45, 1e-9);
  EXPECT_NEAR(ps.frame.area[2] - ps.frame.area[0], 4 * s2 / 800, 1e-9);
  EXPECT_EQ(ps.key_labels[0], fourier_key_label(ps.level_values[0]));
  EXPECT_TRUE(has_text(pic.texts(), ps.key_labels[2]));
  EXPECT_TRUE(has_text(pic.texts(), "Analytic map"));
  bool key_box = false;
  for (const auto& c : pic.list().commands)
    for (const gfx::Pt& p : c.pts)
      if (std::abs(p.x - 0.85) < 1e-9 && std::abs(p.y - 0.1) < 1e-9) key_box = true;
  EXPECT_TRUE(key_box);

  // View 2 in mode 3: the surface's titles in reverse order, the status along x.
  ps.legend = false;
  ps.view = 2;
  ps.mode = draw_mode::surface;
  const auto status3 = pic.draw(map, ps);
  EXPECT_EQ(*status3, " Layer X:   1/  9           X:  0.0000");
  const auto t3 = pic.texts();
  EXPECT_TRUE(has_text(t3, "Density"));
  const auto iz = std::find(t3.begin(), t3.end(), "z/c"), iy = std::find(t3.begin(), t3.end(), "y/b");
  ASSERT_TRUE(iz != t3.end() && iy != t3.end());
  EXPECT_LT(iz - t3.begin(), iy - t3.begin());
}

TEST(Nelvin_Section, SummingSignFilterAndFlatMaps) {
  const Fourier_Map_Data map = make_map({4, 4, 4}, {90, 90, 90}, {4, 4, 8});
  Fourier_Plot_State ps;
  ps.summing = true;
  ps.sum_from = 0.25f;
  ps.sum_to = 0.5f;
  ps.ranges[0] = {0.25f, 0.5f};
  ps.sign = SignFilter::SumPositive;
  Picture pic;
  const auto status = pic.draw(map, ps);
  EXPECT_EQ(*status, " Add Layers Z            0.2500 <-> 0.5000");
  // Layers 3, 4 and 5 (z = 0.25, 0.375, 0.5), their positive values only.
  float want = 0;
  // Negative values count as 0 at each layer before adding, which differs from summing first and
  // cutting the total afterwards.
  for (int32_t L = 3; L <= 5; ++L) want += std::max(map.work(2, 3, L), 0.0f);
  EXPECT_FLOAT_EQ(pic.grid(2, 3), want);
  // When summing, the levels span the extremes of the summed section, not those of the map; the
  // default 20 levels divide that range by 21.
  const auto [lo, hi] = std::minmax_element(pic.grid.v.begin(), pic.grid.v.end());
  EXPECT_FLOAT_EQ(ps.level_values[0], *lo + (*hi - *lo) / 21);
  // A single layer keeps the filter: only negative values after "Sum Negative".
  ps.summing = false;
  ps.sign = SignFilter::SumNegative;
  pic.draw(map, ps);
  // Places with positive density are left at 0, so the bound includes zero.
  for (float v : pic.grid.v) EXPECT_LE(v, 0.0f);

  // A flat map: equal levels, the frame without contours, never a division by zero.
  Fourier_Map_Data flat = make_map({4, 4, 4}, {90, 90, 90}, {4, 4, 4});
  std::fill(flat.rho.data(), flat.rho.data() + flat.rho.size(), 2.5f);
  // Needed after the fill, as the working grid still holds the analytic density.
  Build_Fourier_Work_Grid(flat);
  Fourier_Plot_State fs;
  ASSERT_TRUE(pic.draw(flat, fs));
  for (int32_t k = 0; k < 20; ++k) EXPECT_EQ(fs.level_values[std::size_t(k)], 2.5f);
  // Equal limits along a view's axis: units 0..1 and no contours.
  Fourier_Map_Data thin = make_map({4, 4, 4}, {90, 90, 90}, {4, 4, 4});
  thin.header.limits = {0.5f, 0.5f, 0, 1, 0, 1};
  Build_Fourier_Work_Grid(thin);
  Fourier_Plot_State ts;
  ASSERT_TRUE(pic.draw(thin, ts));
  EXPECT_EQ(ts.frame.units[0], 0.0);
  EXPECT_EQ(ts.frame.units[2], 1.0);
}

TEST(Nelvin_Section, HexagonalLayerIsAMaskedParallelogram) {
  const Fourier_Map_Data map = make_map({5, 5, 6}, {90, 90, 120}, {6, 6, 4});
  Fourier_Plot_State ps;
  Picture pic;
  ASSERT_TRUE(pic.draw(map, ps));
  const auto& c = ps.frame.corners;
  // Leaning left: P2 lies left of P1, the bottom edge horizontal (alignment code 2).
  EXPECT_NEAR(c[0].x, 0, 1e-5);
  // The b edge of 5 at 120 degrees ends at 5 cos 120 = -2.5 and 5 sin 120 = 4.33.
  EXPECT_NEAR(c[1].x, -2.5, 1e-5);
  EXPECT_NEAR(c[1].y, 5 * std::sqrt(3.0) / 2, 1e-5);
  EXPECT_NEAR(c[3].x, 5, 1e-5);
  EXPECT_EQ(ps.frame.align, 2);
  EXPECT_EQ(pic.grid.n1, 13);
  EXPECT_EQ(pic.grid.n2, 13);
  const auto texts = pic.texts();
  for (const char* s : {" 0.0", " 1.0", "x/a", "y/b"}) EXPECT_TRUE(has_text(texts, s)) << s;
  // Two triangles in the background: left of the left edge and right of the right edge.
  int32_t triangles = 0, ticks = 0;
  const gfx::Pt p1 = {ps.frame.area[0] + (c[0].x - ps.frame.units[0]) / (ps.frame.units[2] - ps.frame.units[0]) *
                                             (ps.frame.area[2] - ps.frame.area[0]),
                      ps.frame.area[1]};
  for (const auto& cmd : pic.list().commands) {
    if (cmd.kind == gfx::CmdKind::Polygon && cmd.pts.size() >= 3 && cmd.fill == gfx::FillKind::Solid &&
        cmd.style.colour == pic.g.palette(0) && cmd.pts.size() <= 4)
      ++triangles;
    // Left-edge ticks run 4 pixels left from points between P1 and P2.
    if (cmd.kind == gfx::CmdKind::Polyline && cmd.pts.size() == 2 && std::abs(cmd.pts[0].y - cmd.pts[1].y) < 1e-9 &&
        std::abs(cmd.pts[0].x - cmd.pts[1].x - 4.0 / 800) < 1e-6)
      ++ticks;
  }
  EXPECT_EQ(triangles, 2);
  // One tick per tenth from 0.0 to 1.0, both ends included.
  EXPECT_EQ(ticks, 11);
  (void)p1;

  // The atoms come over the contours and under the mask, in modes 1 and 2 only.
  std::vector<std::size_t> atoms_at;
  // The list's length at the call is the index the next command will get, which places the atoms
  // in the drawing order.
  pic.t.draw_atoms = [&](SectionTarget& t) { atoms_at.push_back(t.g.current().list.commands.size()); };
  ps.atoms = true;
  for (int32_t mode : {draw_mode::contour, draw_mode::filled, draw_mode::surface}) {
    ps.mode = mode;
    pic.draw(map, ps);
  }
  ASSERT_EQ(atoms_at.size(), 2u);
  std::size_t first_mask = 0;
  // A reference, so after the redraw below it shows the commands of the new picture.
  const auto& cmds = pic.list().commands;
  ps.mode = draw_mode::filled;
  // The loop ended on a surface, so the filled picture is drawn again; this calls the hook a third
  // time and makes atoms_at.back() belong to it.
  pic.draw(map, ps);
  for (std::size_t k = 0; k < cmds.size() && first_mask == 0; ++k)
    if (cmds[k].kind == gfx::CmdKind::Polygon && cmds[k].style.colour == pic.g.palette(0) && cmds[k].pts.size() == 3)
      first_mask = k;
  // Equality means that the first command after the atoms is the first mask triangle.
  EXPECT_EQ(atoms_at.back(), first_mask);
}

TEST(Nelvin_Section, PlaneStatusEquation) {
  const Fourier_Map_Data map = make_map({4, 4, 4}, {90, 90, 90}, {4, 4, 4});
  Fourier_Plot_State ps;
  ps.plane = true;
  // The normal has length 3 and is printed unscaled, so the constant is -1.5 * 3 = -4.5. A plus
  // sign is written only before a coefficient that is not negative.
  ps.plane_frame.normal = {1, -2, 2};
  ps.plane_height = 1.5f;
  EXPECT_EQ(Show_Fourier_Status(map, ps), "Plane     1.000X    -2.000Y+      2.000Z      -4.500 = 0");
  ps.plane_frame.normal = {0, 0, 1};
  ps.plane_height = -2;
  EXPECT_EQ(Show_Fourier_Status(map, ps), "Plane     0.000X+      0.000Y+      1.000Z+        2.000 = 0");
  // A summed plane has no single equation, and the status is empty.
  ps.summing = true;
  EXPECT_EQ(Show_Fourier_Status(map, ps), "");
}

}  // namespace
