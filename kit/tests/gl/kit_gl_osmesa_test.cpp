// The GL renderer drawn into OSMesa buffers (no server, no Qt): the surface of a series of
// profiles with its axis arrows and labels in every render method at 800 x 600, checked pixel
// by pixel (background, material and edge colours, cells, lighting against the core's) and
// against the committed pictures within one level. KV_UPDATE_GOLDEN=1 writes the pictures.
#include <GL/osmesa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "kit/core/model3d.h"
#include "kit/core/picture_compare.h"
#include "kit/core/writers.h"
#include "kit/gl/renderer.h"
#include "kit/tests/model3d_fixture.h"
#include "kit/tests/gl/osmesa_context.h"
#include "kit/tests/golden.h"

namespace {

using namespace kit;

constexpr int32_t W = 800, H = 600;

using test::OsMesa;

m3d::Model scene(int method) {
  m3d::Model m;
  test::surface_model(m, 10, 4);
  test::initial_view(m);
  m.set_line_colour(test::rgb(0, 0, 255));  // edges apart from the black axes and labels
  m.set_method(method);
  return m;
}

gfx::Rgba render(const m3d::Model& m) {
  static const test::BoxFont font;
  OsMesa ctx(W, H);
  EXPECT_TRUE(ctx.ok()) << "OSMesa context";
  gl::draw(m, W, H, &font);
  return gl::read_pixels(W, H);
}

int32_t pixel(const gfx::Rgba& p, int32_t x, int32_t y) {
  const uint8_t* q = p.pixels.data() + (static_cast<std::size_t>(y) * p.width + x) * 4;
  return q[0] | q[1] << 8 | q[2] << 16;
}

std::map<int32_t, int64_t> colours(const gfx::Rgba& p) {
  std::map<int32_t, int64_t> count;
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x) ++count[pixel(p, x, y)];
  return count;
}

// Where a point of the model lands in the picture (pixels, top row 0).
struct Spot {
  int32_t x, y;
};
Spot spot(const m3d::Model& m, m3d::Vec3 p) {
  double n = 0, f = 0, w = 0;
  m.depth_range(n, f);
  const m3d::Vec3 c = m3d::perspective(m.view.fov_y, double(W) / H, n, f).apply(m3d::look_at(m.view).apply(p), 1, &w);
  return {static_cast<int32_t>(std::floor((c.x / w + 1) / 2 * W)), static_cast<int32_t>(std::floor((1 - c.y / w) / 2 * H))};
}

m3d::Vec3 centre(const m3d::Model& m, const m3d::Facet& f) {
  m3d::Vec3 c;
  for (int32_t k : m.facet_vertices(f)) c = c + m.vertex(k);
  return (1.0 / f.count) * c;
}

using kit::test::read_file;

const int32_t grey = test::rgb(192, 192, 192), purple = test::rgb(160, 50, 192), blue = test::rgb(0, 0, 255);

TEST(GlOsmesa, EveryMethodAsCommittedAndRepeatable) {
  {
    OsMesa ctx(8, 8);
    ASSERT_TRUE(ctx.ok());
    RecordProperty("context", gl::context_description());
  }
  for (int method = 0; method <= 5; ++method) {
    const m3d::Model m = scene(method);
    const gfx::Rgba a = render(m), b = render(m);
    ASSERT_EQ(a.width, W);
    EXPECT_EQ(a.pixels, b.pixels) << "method " << method << ": two renders differ";
    EXPECT_EQ(pixel(a, 0, 0), grey) << method;
    EXPECT_EQ(pixel(a, W - 1, H - 1), grey) << method;
    const std::string golden = std::string(KV_TEST_DATA) + "/surface_method_" + std::to_string(method) + ".png";
    if (std::getenv("KV_UPDATE_GOLDEN")) {
      ASSERT_TRUE(gfx::save_file(golden, gfx::write_png(a)));
      continue;
    }
    const std::string bytes = read_file(golden);
    ASSERT_FALSE(bytes.empty()) << "missing " << golden;
    const gfx::PictureDiff d = gfx::compare_pictures(a, gfx::read_png(bytes), 1);
    EXPECT_TRUE(d.within(0)) << "method " << method << ": " << d.describe();
    gfx::save_file("surface_method_" + std::to_string(method) + ".png", gfx::write_png(a));
  }
}

TEST(GlOsmesa, UnlitSolidIsTheMaterialColour) {
  const gfx::Rgba p = render(scene(2));
  const auto count = colours(p);
  // No lighting, no smoothing: background, the surface's material and the black axes only.
  for (const auto& [c, n] : count) EXPECT_TRUE(c == grey || c == purple || c == 0) << std::hex << c << " x" << std::dec << n;
  EXPECT_GT(count.at(purple), 20000);
  EXPECT_GT(count.at(0), 300);  // arrows and labels
}

TEST(GlOsmesa, WireframeShowsEdgesAndTheBackgroundInsideCells) {
  const m3d::Model m = scene(0);
  const gfx::Rgba wire = render(m), hidden = render(scene(1));
  const auto count = colours(wire);
  EXPECT_GT(count.at(blue), 1500);
  int inside = 0;
  for (const m3d::Facet& f : m.facets()) {
    const Spot s = spot(m, centre(m, f));
    inside += pixel(wire, s.x, s.y) == grey;
  }
  EXPECT_GE(inside, m.facets_in_use() * 8 / 10) << inside << " of " << m.facets_in_use();
  // Hidden lines gone: fewer edge pixels.
  EXPECT_LT(colours(hidden).at(blue), count.at(blue));
  EXPECT_GT(colours(hidden).at(blue), 300);
}

TEST(GlOsmesa, LitMethodsFollowTheCoreLighting) {
  const gfx::Rgba flat = render(scene(3)), gouraud = render(scene(4)), phong = render(scene(5));
  EXPECT_GT(gfx::compare_pictures(flat, gouraud, 0).differing, 5000);
  // Phong has no GL 1.1 form: it is drawn as Gouraud.
  EXPECT_EQ(phong.pixels, gouraud.pixels);
  // At each facet's centre the flat picture shows the core's lit colour of that facet: the
  // two renderers light alike. A gentle surface seen from above hides no facet; a far light,
  // as good as one direction, takes away the difference between GL's lighting at a facet's
  // last vertex and the core's at its centre.
  m3d::Model flat_model;
  const int nx = 30, nz = 20;
  flat_model.start(nx * nz, nx * nz);
  for (int j = 0; j < nz; ++j)
    for (int i = 0; i < nx; ++i) {
      const double x = -1.5 + 3.0 * i / (nx - 1), z = -1 + 2.0 * j / (nz - 1);
      flat_model.add_vertex(x, 0.3 * std::sin(2 * x) * std::cos(2 * z), z);
    }
  for (int j = 0; j + 1 < nz; ++j)
    for (int i = 1; i < nx; ++i) {
      const int32_t v = j * nx + i, w = v + nx, quad[] = {v, v + 1, w + 1, w};
      flat_model.add_facet(quad, 1);
    }
  flat_model.set_material(1, purple);
  test::initial_view(flat_model);
  flat_model.view.observer = test::spherical(50, -30, 12);
  flat_model.light = test::spherical(45, 0, 1000);
  flat_model.set_method(3);
  const gfx::Rgba fine = render(flat_model);
  int agree = 0;
  for (const m3d::Facet& f : flat_model.facets()) {
    const m3d::Vec3 c = centre(flat_model, f);
    const int32_t want = m3d::lit_colour(flat_model.material(f.material).colour, flat_model.facet_normal(f), c,
                                         flat_model.light, flat_model.view.observer);
    const Spot s = spot(flat_model, c);
    const int32_t got = pixel(fine, s.x, s.y);
    bool near = true;
    for (int k = 0; k < 24; k += 8) near = near && std::abs(((got >> k) & 0xFF) - ((want >> k) & 0xFF)) <= 1;
    agree += near;
  }
  EXPECT_GE(agree, flat_model.facets_in_use()) << agree << " of " << flat_model.facets_in_use();
}

}  // namespace
