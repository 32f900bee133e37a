// The graphics state and its writers: the live-plot picture's drawing list and vector
// files against goldens, clipping that holds in every writer, and the raster files'
// byte layouts (decoded again with zlib for PNG).
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <fstream>
#include <sstream>

#include "kit/core/graphics.h"
#include "kit/core/pg.h"
#include "kit/core/text_out.h"
#include "kit/core/writers.h"
#include "kit/tests/live_plot.h"
#include "kit/tests/core/render_check.h"
#include "kit/tests/golden.h"

namespace {

using namespace kit::gfx;

using kit::test::expect_golden;
using kit::test::read_file;

DrawList live_plot_list() {
  Graphics g;
  g.select(TargetKind::Bitmap, 1, 800, 600);
  kit_test::live_plot(g);
  return g.current().list;
}

TEST(KitGraphics, LivePlotListIsTheSameEveryTimeAndMatchesItsGoldens) {
  DrawList a = live_plot_list(), b = live_plot_list();
  EXPECT_EQ(a.dump(), b.dump());
  expect_golden("live_plot.dump", a.dump());
  expect_golden("live_plot.ps", write_postscript(a, false));
  expect_golden("live_plot.eps", write_postscript(a, true));
  expect_golden("live_plot.svg", write_svg(a, 800, 600));
  expect_golden("live_plot.hpgl", write_hpgl(a));
  expect_golden("live_plot.dxf", write_dxf(a));
  // What the live plot holds: red markers, black and blue lines, green marks, a white fill.
  std::string d = a.dump();
  EXPECT_NE(d.find("marker c=0000FF m=1"), std::string::npos);
  EXPECT_NE(d.find("line c=FF0000"), std::string::npos);
  EXPECT_NE(d.find("line c=008000"), std::string::npos);
  EXPECT_NE(d.find("fill c=FFFFFF f=1/0/0"), std::string::npos);
  EXPECT_NE(d.find("\"2θ (Å)\""), std::string::npos);
  EXPECT_NE(d.find("r=90.0000 \"Intensity (arb. units)\""), std::string::npos);
}

TEST(KitGraphics, ClippingHoldsForLinesPolygonsAndMarkers) {
  Graphics g;
  g.area(0, 0, 1, 1);
  g.units(0, 0, 10, 10);
  g.clip_to({0.2, 0.2, 0.8, 0.8});
  g.line(0, 5, 10, 5);                 // crosses both sides
  g.line(0, 0, 1, 1);                  // wholly outside
  g.fill(FillKind::Solid);
  g.rectangle(5, 5, 15, 15);           // cut to the corner
  g.marker(1, 5, Marker::Plus, 0.01);  // outside: dropped
  g.marker(5, 5, Marker::Plus, 0.01);
  g.text(9, 9, "out");
  EXPECT_EQ(g.current().list.dump(),
            "line c=000000 lt=0 w=1.0000 0.2000,0.5000 0.8000,0.5000\n"
            "fill c=000000 f=1/0/0 0.5000,0.5000 0.8000,0.5000 0.8000,0.8000 0.5000,0.8000\n"
            "marker c=000000 m=1 s=0.0100 0.5000,0.5000\n");
  // A polyline leaving and entering the box gives two pieces.
  auto pieces = clip_polyline({{0.1, 0.5}, {0.5, 0.5}, {0.5, 0.9}, {0.6, 0.9}, {0.6, 0.5}}, {0.2, 0.2, 0.8, 0.8});
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].front(), (Pt{0.2, 0.5}));
  EXPECT_EQ(pieces[1].back(), (Pt{0.6, 0.5}));
  // HP-GL and DXF have no clip of their own: the live plot's excluded region stops at the plot edge.
  std::string hpgl = write_hpgl(live_plot_list());
  EXPECT_EQ(hpgl.find("PU9000"), std::string::npos);
}

// Polygons given together are recorded as polygon() records them one by one (the same
// dump and the same files), solid fills as one command: inside ones kept, crossing ones
// cut, outside ones and those of fewer than three points dropped. Outlines and hatching
// stay a command each. Given as buffers to take, the same.
TEST(KitGraphics, PolygonsTogetherAreThePolygonsOneByOne) {
  struct Case {
    std::vector<Pt> pts;
    std::vector<std::size_t> ends;
  };
  const Case mixed{{{1, 1}, {3, 1}, {2, 3},               // inside
                    {5, 5}, {15, 5}, {15, 15}, {5, 15},   // cut to the corner
                    {0, 0}, {0.5, 0}, {0.5, 0.5},         // outside
                    {4, 4}, {6, 6},                       // two points
                    {6, 2}, {7, 2}, {7, 3}, {6, 3}},      // inside
                   {3, 7, 10, 12, 16}};
  const Case inside{{{1, 1}, {3, 1}, {2, 3}, {6, 2}, {7, 2}, {7, 3}, {6, 3}}, {3, 7}};
  enum Way { OneByOne, Together, Taken };
  auto drawn = [](const Case& c, FillKind fill, Way way, std::size_t count) {
    Graphics g;
    g.area(0, 0, 1, 1);
    g.units(0, 0, 10, 10);
    g.clip_to({0.1, 0.1, 0.8, 0.8});
    g.fill(fill, 3, 45);
    g.colour_rgb(0x563412);
    if (way == Taken) {
      std::vector<Pt> pts = c.pts;
      std::vector<std::size_t> ends(c.ends.begin(), c.ends.begin() + std::ptrdiff_t(count));
      pts.resize(count ? ends.back() : 0);
      g.polygons(std::move(pts), std::move(ends));
    } else if (way == Together) {
      g.polygons(c.pts.data(), c.ends.data(), count);
    } else {
      for (std::size_t k = 0, from = 0; k < count; from = c.ends[k++]) g.polygon(c.pts.data() + from, c.ends[k] - from);
    }
    return g.current().list;
  };
  for (const Case* c : {&mixed, &inside})
    for (FillKind fill : {FillKind::Solid, FillKind::Outline, FillKind::Hatched}) {
      const DrawList one = drawn(*c, fill, OneByOne, c->ends.size());
      for (Way way : {Together, Taken}) {
        const DrawList all = drawn(*c, fill, way, c->ends.size());
        EXPECT_EQ(all.dump(), one.dump());
        EXPECT_EQ(write_postscript(all, false), write_postscript(one, false));
        EXPECT_EQ(write_svg(all, 400, 300), write_svg(one, 400, 300));
        EXPECT_EQ(write_hpgl(all), write_hpgl(one));
        EXPECT_EQ(all.commands.size(), fill == FillKind::Solid ? 1u : one.commands.size()) << int(fill);
      }
    }
  const DrawList solid = drawn(mixed, FillKind::Solid, Together, mixed.ends.size());
  EXPECT_EQ(solid.commands[0].ends, (std::vector<std::size_t>{3, 7, 11}));
  EXPECT_EQ(solid.dump(), "fill c=563412 f=1/3/45 0.1000,0.1000 0.3000,0.1000 0.2000,0.3000\n"
                          "fill c=563412 f=1/3/45 0.5000,0.5000 0.8000,0.5000 0.8000,0.8000 0.5000,0.8000\n"
                          "fill c=563412 f=1/3/45 0.6000,0.2000 0.7000,0.2000 0.7000,0.3000 0.6000,0.3000\n");
  // One polygon left is an ordinary command; none left, no command.
  for (Way way : {Together, Taken}) {
    EXPECT_TRUE(drawn(mixed, FillKind::Solid, way, 1).commands.at(0).ends.empty());
    EXPECT_TRUE(drawn(mixed, FillKind::Solid, way, 0).commands.empty());
  }
}

TEST(KitGraphics, PaletteColoursAndStateErrors) {
  Graphics g;
  g.colour_index(1);
  EXPECT_EQ(g.colour(), 0x0000FF);  // red in the low byte
  g.set_palette(200, 0x123456);
  g.colour_index(200);
  EXPECT_EQ(g.colour(), 0x123456);
  EXPECT_THROW(g.colour_index(256), std::exception);
  EXPECT_THROW(g.pop(), std::exception);
  g.push(TargetKind::Bitmap, 7, 100, 50);
  EXPECT_DOUBLE_EQ(g.current().list.aspect, 2.0);
  g.pop();
  EXPECT_EQ(g.current().kind, TargetKind::Window);
}

TEST(KitGraphics, TicksAndAxisCodes) {
  auto labels = [](double lo, double hi, int n) {
    std::vector<std::string> out;
    auto t = kit::pg::ticks(lo, hi, n);
    for (double v : t) out.push_back(kit::pg::tick_label(v, t[1] - t[0]));
    return out;
  };
  // The 1-2-5 step nearest to the wanted count: 5..120 gets six labelled ticks, not two.
  EXPECT_EQ(labels(5, 120, 5), (std::vector<std::string>{"20", "40", "60", "80", "100", "120"}));
  EXPECT_EQ(labels(10, 80, 5), (std::vector<std::string>{"10", "20", "30", "40", "50", "60", "70", "80"}));
  EXPECT_EQ(labels(-250, 1050, 5), (std::vector<std::string>{"-200", "0", "200", "400", "600", "800", "1000"}));
  EXPECT_EQ(labels(-0.3, 1.1, 7), (std::vector<std::string>{"-0.2", "0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}));
  EXPECT_EQ(labels(0, 1e-3, 4), (std::vector<std::string>{"0.0000", "0.0002", "0.0004", "0.0006", "0.0008", "0.0010"}));
  EXPECT_TRUE(kit::pg::ticks(5, 5).empty());
  // Minor ticks: a step of 20 in four, of 10 and 50 in five; the labelled ones not repeated.
  EXPECT_EQ(kit::pg::minor_ticks(5, 30, 20), (std::vector<double>{5, 10, 15, 25, 30}));
  EXPECT_EQ(kit::pg::minor_ticks(0, 10, 10).size(), 4u);
  EXPECT_EQ(kit::pg::minor_ticks(0, 100, 50), (std::vector<double>{10, 20, 30, 40, 60, 70, 80, 90}));
  // Logarithmic: decades labelled, 2..9 minor; within one decade 2 and 5 are labelled too.
  auto lt = kit::pg::log_ticks(0.5, 2000);
  EXPECT_EQ(lt.major, (std::vector<double>{1, 10, 100, 1000}));
  EXPECT_EQ(lt.minor.size(), 5u + 8u * 3u + 1u);  // 0.5..0.9, then 2..9 of three decades, 2000
  EXPECT_EQ(kit::pg::log_ticks(1.5, 8).major, (std::vector<double>{2, 5}));
  EXPECT_EQ(kit::pg::log_label(0.01), "0.01");
  EXPECT_EQ(kit::pg::log_label(1000), "1000");
  EXPECT_EQ(kit::pg::log_label(1e7), "1E7");
  EXPECT_EQ(kit::pg::tick_label(0.4, 0.2), "0.4");
  EXPECT_EQ(kit::pg::tick_label(250, 50), "250");
  auto o = kit::pg::axis_options("NTL");
  EXPECT_TRUE(o.ticks && o.numbers && !o.inside && o.logarithmic);
  EXPECT_THROW(kit::pg::axis_options("TX"), std::exception);
  EXPECT_EQ(kit::pg::marker_of_code(226), Marker::FilledCircle);
}

// Lengths in pixels of the axis ticks of a plot drawn on a w x h target.
std::vector<double> tick_lengths(const DrawList& list, int32_t w, int32_t h) {
  std::vector<double> out;
  for (const Command& c : list.commands)
    if (c.kind == CmdKind::Polyline && c.pts.size() == 2) {
      double dx = (c.pts[1].x - c.pts[0].x) * w, dy = (c.pts[1].y - c.pts[0].y) * h;
      double len = std::hypot(dx, dy);
      if (len > 0.5 && len < 20) out.push_back(std::round(len * 10) / 10);
    }
  return out;
}

TEST(KitGraphics, AxesTicksAreEqualAndTitlesStayInsideThePicture) {
  for (auto [w, h] : {std::pair{800, 600}, std::pair{300, 300}, std::pair{1200, 400}, std::pair{300, 600}}) {
    Graphics g;
    g.select(TargetKind::Bitmap, 1, w, h);
    kit::pg::Plot plot(g);
    plot.area(0.12, 0.12, 0.95, 0.95);
    plot.units(5, 0, 120, 10000);
    plot.char_size(0, 0.04);
    plot.x_axis(0, "TN", 0);
    plot.y_axis(5, "TN", 0);
    plot.x_title("2θ (Å)", "C", 0);
    plot.y_title("Intensity (counts)", "9", 0);
    std::set<double> lengths;
    for (double l : tick_lengths(g.current().list, w, h)) lengths.insert(l);
    // Two lengths: major and minor, the same on both axes.
    EXPECT_EQ(lengths.size(), 2u) << w << "x" << h;
    if (lengths.size() == 2) {
      EXPECT_NEAR(*lengths.rbegin(), 2 * *lengths.begin(), 0.11);
    }
    for (const Command& c : g.current().list.commands) {
      if (c.kind != CmdKind::Text) continue;
      // The glyph box, rotated for the y title: it must lie in the picture.
      const double a = static_cast<double>(w) / h, up = 0.76 * c.size, down = 0.24 * c.size;
      double x = c.pts[0].x, y = c.pts[0].y;
      if (c.rotation == 90) {
        EXPECT_GE(x - up / a, 0.0) << c.text << " at " << w << "x" << h;
        EXPECT_LE(x + down / a, 1.0) << c.text;
      } else {
        EXPECT_GE(y - down, 0.0) << c.text << " at " << w << "x" << h;
        EXPECT_LE(y + up, 1.0) << c.text;
      }
    }
  }
}

TEST(KitGraphics, LogarithmicAxesHatchingFontsAndWidths) {
  Graphics g;
  g.select(TargetKind::Bitmap, 1, 800, 600);
  kit::pg::Plot plot(g);
  plot.area(0.1, 0.1, 0.9, 0.9);
  plot.units(1, 1, 10, 1000);
  plot.logarithmic(false, true);
  plot.clip(false);
  plot.lines({1, 2, 3}, {1, 100, -5}, 0);  // -5 cannot be shown: the line stops before it
  const Command& l = g.current().list.commands.back();
  ASSERT_EQ(l.pts.size(), 2u);
  EXPECT_NEAR(l.pts[1].y, 0.1 + 0.8 * 2.0 / 3.0, 1e-12);  // 100 two thirds up 1..1000
  EXPECT_THROW(plot.units(1, 0, 10, 1000), std::exception);
  plot.units(1, 1, 10, 1000);
  plot.y_axis(1, "TNL", 0);
  std::string d = g.current().list.dump();
  for (const char* label : {"\"1\"", "\"10\"", "\"100\"", "\"1000\""}) EXPECT_NE(d.find(label), std::string::npos) << label;
  // A hatched square: strokes at 45 degrees, 0.1/density apart, inside the square.
  Command sq;
  sq.kind = CmdKind::Polygon;
  sq.fill = FillKind::Hatched;
  sq.fill_density = 5;
  sq.fill_angle = 45;
  sq.pts = {{0.2, 0.2}, {0.6, 0.2}, {0.6, 0.6}, {0.2, 0.6}};
  auto hatch = hatch_lines(sq, 1.0);
  EXPECT_NEAR(static_cast<double>(hatch.size()), 0.4 * std::sqrt(2.0) / 0.02, 1.5);
  for (const auto& seg : hatch) {
    ASSERT_EQ(seg.size(), 2u);
    EXPECT_NEAR(seg[1].y - seg[0].y, seg[1].x - seg[0].x, 1e-9);
    for (const Pt& p : seg) EXPECT_TRUE(p.x > 0.2 - 1e-9 && p.x < 0.6 + 1e-9 && p.y > 0.2 - 1e-9 && p.y < 0.6 + 1e-9);
  }
  // Every vector writer draws the hatching as strokes, not as a solid fill.
  DrawList list;
  list.aspect = 1;
  list.commands.push_back(sq);
  EXPECT_EQ(write_svg(list, 100, 100).find("<polygon"), std::string::npos);
  EXPECT_NE(write_svg(list, 100, 100).find("<polyline"), std::string::npos);
  // Families and character widths reach the writers.
  EXPECT_EQ(typeface_of(101), Typeface::Sans);
  EXPECT_EQ(typeface_of(2), Typeface::Serif);
  EXPECT_EQ(typeface_of(103), Typeface::Mono);
  Command t;
  t.kind = CmdKind::Text;
  t.pts = {{0.5, 0.5}};
  t.text = "Fe";
  t.size = 0.05;
  t.char_width = 0.015;  // half the nominal 0.6 of the height on a square target
  t.font_family = 2;
  DrawList tl;
  tl.aspect = 1;
  tl.commands = {t};
  EXPECT_DOUBLE_EQ(text_stretch(t, 1), 0.5);
  EXPECT_NE(write_postscript(tl, true).find(" 0 0 26.15 0 0] /Times-Roman-Kv kvfont"), std::string::npos);
  EXPECT_NE(write_postscript(tl, true).find("[13.0"), std::string::npos);  // half as wide
  EXPECT_NE(write_svg(tl, 100, 100).find("font-family=\"DejaVu Serif\""), std::string::npos);
  EXPECT_NE(write_svg(tl, 100, 100).find("scale(0.5000 1)"), std::string::npos);
  EXPECT_NE(write_dxf(tl).find("\n41\n0.5000\n"), std::string::npos);
}

TEST(KitGraphics, TargetHandlesNeverDangle) {
  Graphics g;
  TargetRef a = g.select(TargetKind::Bitmap, 1, 100, 100);
  Target& first = g.current();
  // Many more targets: the handle and the reference both still reach target 1.
  for (int i = 2; i < 50; ++i) g.select(TargetKind::Bitmap, i, 10, 10);
  a->list.commands.push_back(Command{});
  EXPECT_EQ(first.list.commands.size(), 1u);
  EXPECT_EQ(a->width, 100);
  g.drop_target(TargetKind::Bitmap, 1);
  EXPECT_FALSE(a.valid());
  try {
    (void)a->width;
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "a graphics target was used after it was dropped");
  }
}

Rgba checker(int32_t w, int32_t h) {
  Rgba p{w, h, {}};
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      bool on = (x + y) % 2 == 0;
      p.pixels.insert(p.pixels.end(), {static_cast<uint8_t>(on ? 255 : x), static_cast<uint8_t>(y * 10),
                                       static_cast<uint8_t>(on ? 0 : 200), 255});
    }
  return p;
}

uint32_t le32(const std::string& s, std::size_t at) {
  return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 | static_cast<uint8_t>(s[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}
uint32_t be32(const std::string& s, std::size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24 | static_cast<uint8_t>(s[at + 1]) << 16 |
         static_cast<uint8_t>(s[at + 2]) << 8 | static_cast<uint8_t>(s[at + 3]);
}

// A PNG decoder for the kit's own files: 8-bit greys never occur; RGB, palette and RGBA
// with the five row filters. Returns the picture as RGBA.
struct Png {
  int32_t width = 0, height = 0, colour_type = -1;
  std::vector<uint8_t> rgba;
};

Png decode_png(const std::string& png) {
  Png out;
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  std::string idat, plte;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    uint32_t len = be32(png, at);
    std::string body = png.substr(at + 4, len + 4);
    EXPECT_EQ(be32(png, at + 8 + len),
              static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    std::string type = body.substr(0, 4), data = body.substr(4);
    if (type == "IHDR") {
      out.width = static_cast<int32_t>(be32(data, 0));
      out.height = static_cast<int32_t>(be32(data, 4));
      EXPECT_EQ(data[8], 8);
      out.colour_type = data[9];
    }
    if (type == "PLTE") plte = data;
    if (type == "IDAT") idat += data;
    at += 12 + len;
  }
  const std::size_t bpp = out.colour_type == 3 ? 1 : out.colour_type == 2 ? 3 : 4;
  const std::size_t stride = static_cast<std::size_t>(out.width) * bpp;
  std::string raw(static_cast<std::size_t>(out.height) * (stride + 1), '\0');
  uLongf n = raw.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &n, reinterpret_cast<const Bytef*>(idat.data()), idat.size()),
            Z_OK);
  EXPECT_EQ(n, raw.size());
  std::vector<uint8_t> prev(stride, 0), row(stride);
  for (int32_t y = 0; y < out.height; ++y) {
    const auto* line = reinterpret_cast<const uint8_t*>(raw.data()) + static_cast<std::size_t>(y) * (stride + 1);
    int f = line[0];
    for (std::size_t i = 0; i < stride; ++i) {
      int a = i >= bpp ? row[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      int pred = f == 0 ? 0 : f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : (pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
      row[i] = static_cast<uint8_t>(line[1 + i] + pred);
    }
    for (int32_t x = 0; x < out.width; ++x) {
      const std::size_t k = static_cast<std::size_t>(x) * bpp;
      if (bpp == 1) {
        for (int ch = 0; ch < 3; ++ch) out.rgba.push_back(static_cast<uint8_t>(plte.at(row[k] * 3u + static_cast<std::size_t>(ch))));
        out.rgba.push_back(255);
      } else {
        out.rgba.insert(out.rgba.end(), &row[k], &row[k] + bpp);
        if (bpp == 3) out.rgba.push_back(255);
      }
    }
    prev = row;
  }
  return out;
}

TEST(KitGraphics, RasterFilesHaveTheirLayouts) {
  Rgba p = checker(5, 3);
  std::string bmp = write_bmp(p);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(le32(bmp, 2), bmp.size());
  EXPECT_EQ(le32(bmp, 10), 54u);
  EXPECT_EQ(le32(bmp, 18), 5u);
  EXPECT_EQ(le32(bmp, 22), 3u);
  EXPECT_EQ(bmp.size(), 54u + 16u * 3u);  // rows of 15 bytes padded to 16
  // The first stored row is the bottom one, blue first.
  EXPECT_EQ(static_cast<uint8_t>(bmp[54]), 0);    // (0,2): blue of an "on" pixel
  EXPECT_EQ(static_cast<uint8_t>(bmp[56]), 255);  // its red

  std::string pcx = write_pcx(p);
  EXPECT_EQ(pcx.substr(0, 4), std::string("\x0A\x05\x01\x08", 4));
  EXPECT_EQ(static_cast<uint8_t>(pcx[65]), 3);  // planes
  EXPECT_EQ(static_cast<uint8_t>(pcx[66]) | static_cast<uint8_t>(pcx[67]) << 8, 6);  // bytes a plane line, even
  EXPECT_EQ(pcx.size() > 128, true);

  // PNG: every chunk's CRC holds, and the filtered rows decode to the picture, as RGB when
  // it is opaque and with a palette when it has few colours.
  for (bool many : {true, false}) {
    Rgba q{20, 20, {}};
    for (int i = 0; i < 400; ++i) q.pixels.insert(q.pixels.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i / 2), 7, 255});
    if (!many) q = Rgba{6, 4, std::vector<uint8_t>(6 * 4 * 4, 255)};
    if (!many) q.pixels[4 * 7] = 0;  // one cyan pixel on white: two colours
    Png png = decode_png(write_png(q));
    EXPECT_EQ(png.colour_type, many ? 2 : 3);
    EXPECT_EQ(png.width, q.width);
    EXPECT_EQ(png.height, q.height);
    EXPECT_EQ(png.rgba, q.pixels);
  }
  Rgba translucent = p;
  translucent.pixels[3] = 10;
  Png t = decode_png(write_png(translucent));
  EXPECT_EQ(t.colour_type, 6);
  EXPECT_EQ(t.rgba, translucent.pixels);
  EXPECT_THROW(write_png(Rgba{4, 4, {}}), std::exception);  // a size without its pixels
}

// CGM decoded element by element (partitions joined), as a reader takes the file.
struct CgmElement {
  int cls = 0, id = 0;
  std::string params;
  int i16(std::size_t k) const {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint8_t>(params.at(2 * k)) << 8 |
                                                      static_cast<uint8_t>(params.at(2 * k + 1))));
  }
  int32_t rgb() const {
    return static_cast<uint8_t>(params.at(0)) | static_cast<uint8_t>(params.at(1)) << 8 |
           static_cast<uint8_t>(params.at(2)) << 16;
  }
};

std::vector<CgmElement> decode_cgm(const std::string& b) {
  auto word = [&](std::size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b.at(at)) << 8 | static_cast<uint8_t>(b.at(at + 1)));
  };
  std::vector<CgmElement> out;
  std::size_t at = 0;
  while (at < b.size()) {
    uint16_t h = word(at);
    at += 2;
    CgmElement e{h >> 12, (h >> 5) & 127, {}};
    std::size_t len = h & 31;
    if (len == 31) {
      for (bool more = true; more;) {
        uint16_t w = word(at);
        at += 2;
        more = (w & 0x8000) != 0;
        len = w & 0x7FFF;
        EXPECT_TRUE(!more || len % 2 == 0);
        e.params += b.substr(at, len);
        at += len;
      }
      at += len % 2;
    } else {
      e.params = b.substr(at, len);
      at += len + len % 2;
    }
    out.push_back(std::move(e));
  }
  EXPECT_EQ(at, b.size());
  return out;
}

TEST(KitGraphics, CgmHoldsEveryElementAReaderNeeds) {
  std::vector<CgmElement> els = decode_cgm(write_cgm(live_plot_list()));
  ASSERT_GT(els.size(), 100u);
  EXPECT_EQ(els.front().cls * 100 + els.front().id, 1);    // begin metafile
  EXPECT_EQ(els.back().cls * 100 + els.back().id, 2);      // end metafile
  // Attributes in force when each primitive comes: colours, line width and text alignment
  // are all written (edge colour, 5/29, never stands for text colour). Turned texts are
  // strokes: no character orientation is written.
  int32_t text_colour = -1, line_colour = -1, line_width = -1, align = -1;
  std::size_t texts = 0, lines = 0;
  for (const CgmElement& e : els) {
    EXPECT_FALSE(e.cls == 5 && e.id == 29);
    if (e.cls == 5 && e.id == 14) text_colour = e.rgb();
    if (e.cls == 5 && e.id == 4) line_colour = e.rgb();
    if (e.cls == 5 && e.id == 3) line_width = e.i16(0);
    if (e.cls == 5 && e.id == 18) align = e.i16(0) * 10 + e.i16(1);
    EXPECT_FALSE(e.cls == 5 && e.id == 16);
    if (e.cls == 4 && e.id == 1) {
      ++lines;
      EXPECT_GE(line_colour, 0);
      EXPECT_GT(line_width, 0);
    }
    if (e.cls == 4 && e.id == 4) {
      ++texts;
      EXPECT_EQ(text_colour, e.params.size() > 6 && e.params.find("Observed") != std::string::npos ? kit_test::red : text_colour);
      EXPECT_TRUE(align == 14 || align == 24 || align == 34) << align;  // left, centre, right; on the baseline
      EXPECT_EQ(e.params.find("Intensity"), std::string::npos);  // the turned y title
    }
  }
  EXPECT_GT(lines, 100u);
  EXPECT_GT(texts, 10u);
  // "Observed" is written in red, the legend's colour.
  bool red_observed = false;
  for (std::size_t i = 0; i < els.size(); ++i)
    if (els[i].cls == 4 && els[i].id == 4 && els[i].params.find("Observed") != std::string::npos)
      for (std::size_t j = i; j-- > 0;)
        if (els[j].cls == 5 && els[j].id == 14) {
          red_observed = els[j].rgb() == kit_test::red;
          break;
        }
  EXPECT_TRUE(red_observed);

  // A 10,000-point pattern: polylines of at most 8,000 points, each going on from the last
  // point of the one before; a long polygon is one element in partitions.
  DrawList big;
  big.aspect = 1;
  Command pl;
  pl.kind = CmdKind::Polyline;
  Command pg = pl;
  pg.kind = CmdKind::Polygon;
  for (int i = 0; i < 10000; ++i) {
    pl.pts.push_back({i / 10000.0, 0.5 + 0.4 * std::sin(i * 0.01)});
    pg.pts.push_back({0.5 + 0.4 * std::cos(i * 6.283e-4), 0.5 + 0.4 * std::sin(i * 6.283e-4)});
  }
  big.commands = {pl, pg};
  std::vector<Pt> got;
  std::size_t polygon_points = 0;
  for (const CgmElement& e : decode_cgm(write_cgm(big))) {
    if (e.cls == 4 && e.id == 1) {
      std::size_t n = e.params.size() / 4;
      EXPECT_LE(n, 8000u);
      for (std::size_t k = got.empty() ? 0 : 1; k < n; ++k) got.push_back({e.i16(2 * k) / 32767.0, e.i16(2 * k + 1) / 32767.0});
      if (!got.empty() && n > 0) {
        EXPECT_NEAR(e.i16(0) / 32767.0, got[got.size() - n].x, 1e-4);
      }
    }
    if (e.cls == 4 && e.id == 7) polygon_points = e.params.size() / 4;
  }
  ASSERT_EQ(got.size(), 10000u);
  for (std::size_t i = 0; i < got.size(); i += 997) EXPECT_NEAR(got[i].y, pl.pts[i].y, 1e-4) << i;
  EXPECT_EQ(polygon_points, 10000u);
}

// "2θ (Å)", "χ²" and "Δ" in every vector format, each in its own way.
TEST(KitGraphics, TextOutsideAsciiInEveryWriter) {
  EXPECT_EQ(utf8_decode("2\xCE\xB8 (\xC3\x85)"), std::u32string(U"2θ (Å)"));
  EXPECT_EQ(utf8_decode("a\xFF" "b\xCE"), std::u32string(U"a\uFFFDb\uFFFD"));  // broken bytes
  EXPECT_EQ(utf8_decode("\xC0\xAF"), std::u32string(U"\uFFFD\uFFFD"));      // an overlong form
  EXPECT_EQ(text_length("χ² Δ"), 4u);
  DrawList list;
  list.aspect = 1;
  for (const char* t : {"2θ (Å)", "χ²", "Δ"}) {
    Command c;
    c.kind = CmdKind::Text;
    c.pts = {{0.1, 0.5}};
    c.size = 0.05;
    c.text = t;
    list.commands.push_back(c);
  }
  // PostScript: Latin-1 through the kit's encoding vector, Greek through the Symbol font.
  std::string ps = write_postscript(list, true);
  EXPECT_NE(ps.find("/Helvetica-Kv /Helvetica kvreencode"), std::string::npos);
  EXPECT_NE(ps.find("(2) show"), std::string::npos);
  EXPECT_NE(ps.find("/Symbol kvfont (q) show"), std::string::npos);       // theta
  EXPECT_NE(ps.find("/Helvetica-Kv kvfont ( \\(\\305\\)) show"), std::string::npos);  // " (Å)"
  EXPECT_NE(ps.find("/Symbol kvfont (c) show"), std::string::npos);       // chi
  EXPECT_NE(ps.find("(\\262) show"), std::string::npos);                  // superscript two
  EXPECT_NE(ps.find("/Symbol kvfont (D) show"), std::string::npos);       // Delta
  for (char ch : ps) EXPECT_LT(static_cast<unsigned char>(ch), 0x80);    // 7-bit clean
  // DXF: \U+ escapes.
  std::string dxf = write_dxf(list);
  EXPECT_NE(dxf.find("\n2\\U+03B8 (\\U+00C5)\n"), std::string::npos);
  EXPECT_NE(dxf.find("\n\\U+03C7\\U+00B2\n"), std::string::npos);
  EXPECT_NE(dxf.find("\n\\U+0394\n"), std::string::npos);
  // SVG: the text as UTF-8.
  std::string svg = write_svg(list, 100, 100);
  EXPECT_NE(svg.find(">2θ (Å)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">χ²</text>"), std::string::npos);
  // HP-GL: no label, the strokes of the kit's font; an ASCII text stays a label.
  std::string hpgl = write_hpgl(list);
  EXPECT_EQ(hpgl.find("LB"), std::string::npos);
  EXPECT_GT(std::count(hpgl.begin(), hpgl.end(), '\n'), 10);
  list.commands[0].text = "2Theta";
  EXPECT_NE(write_hpgl(list).find("LB2Theta\x03"), std::string::npos);
  list.commands[0].text = "2θ (Å)";
  // CGM: a Latin-1 text as its bytes; Greek drawn as strokes.
  list.commands[2].text = "Å";
  std::size_t cgm_texts = 0;
  bool angstrom = false;
  for (const CgmElement& e : decode_cgm(write_cgm(list)))
    if (e.cls == 4 && e.id == 4) {
      ++cgm_texts;
      angstrom = angstrom || e.params.substr(6) == "\x01\xC5";  // length 1, then the byte
    }
  EXPECT_EQ(cgm_texts, 1u);
  EXPECT_TRUE(angstrom);
  // Strokes of a centred text sit around its anchor; a character without a glyph is a '?'.
  Command c = list.commands[1];
  c.justify = Justify::Centre;
  double lo = 1, hi = 0;
  for (const auto& l : stroke_text(c, 1))
    for (const Pt& p : l) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
  EXPECT_NEAR((lo + hi) / 2, 0.1, 0.01);
  EXPECT_TRUE(has_stroke_glyph(U'θ') && has_stroke_glyph(U'Å') && has_stroke_glyph(U'²'));
  c.text = "\xE2\x98\x83";  // a snowman
  Command q = c;
  q.text = "?";
  EXPECT_EQ(stroke_text(c, 1), stroke_text(q, 1));
}

// The two Windows metafiles of one small picture, read back by wmf2svg and emf2svg-conv:
// every line, fill and text where the list puts it, in its colour (the kit's colours and
// the metafiles' both keep red in the low byte), a dashed line dashed, and a Greek text as
// the 16-bit metafile's strokes but the enhanced metafile's own characters.
TEST(KitGraphics, MetafilesReadByTheirOutsideReaders) {
  for (const char* p : {"wmf2svg", "emf2svg-conv"})
    if (!kit::test::installed(p)) GTEST_SKIP() << p << " is not installed (scripts/install-deps installs it)";
  Graphics g;
  g.select(TargetKind::Bitmap, 1, 400, 200);
  g.clear(0x000000);
  g.units(0, 0, 4, 2);
  g.colour_rgb(0x0000FF);
  g.line(0, 0, 4, 2);
  g.colour_rgb(0x00FF00);
  g.fill(FillKind::Solid);
  g.polygon({1, 2, 1.5}, {0.5, 0.5, 1.5});
  g.colour_rgb(0xFF0000);
  g.line_type(LineType::Dashed);
  g.line(0, 2, 4, 0);
  g.colour_rgb(0xFFFFFF);
  g.char_size(0.02, 0.06);
  g.text(0.2, 1.8, "Label \xce\xb1");
  DrawList list = g.current().list;
  list.aspect = 2;
  const std::string wmf = write_wmf(list, 400, 200), emf = write_emf(list, 400, 200);
  // The placeable header's checksum: the exclusive-or of its first ten words.
  uint16_t sum = 0;
  for (std::size_t i = 0; i < 20; i += 2) sum ^= uint16_t(uint8_t(wmf[i]) | uint8_t(wmf[i + 1]) << 8);
  EXPECT_EQ(sum, uint16_t(uint8_t(wmf[20]) | uint8_t(wmf[21]) << 8));
  // The enhanced header's byte count is the file's size.
  EXPECT_EQ(uint32_t(uint8_t(emf[48]) | uint8_t(emf[49]) << 8 | uint8_t(emf[50]) << 16 | uint32_t(uint8_t(emf[51])) << 24),
            emf.size());
  ASSERT_TRUE(save_file("meta.wmf", wmf));
  ASSERT_TRUE(save_file("meta.emf", emf));
  ASSERT_EQ(kit::test::run_program({"/bin/sh", "-c", "wmf2svg meta.wmf > meta_wmf.svg"}), 0);
  ASSERT_EQ(kit::test::run_program({"emf2svg-conv", "-i", "meta.emf", "-o", "meta_emf.svg"}), 0);
  const std::string from_wmf = read_file("meta_wmf.svg"), from_emf = read_file("meta_emf.svg");
  // wmf2svg draws at its own size, 768 x 384 here: coordinates scaled by 1.92, drawn inside
  // a pixel's margin.
  EXPECT_NE(from_wmf.find("<svg width=\"768\" height=\"384\""), std::string::npos) << from_wmf;
  EXPECT_NE(from_wmf.find("1.910448,383.044769 \n\t766.089539,0.955224 \"\n\tstyle=\"stroke-width:1.910448; "
                          "stroke-linecap:round; stroke-linejoin:round; stroke-dasharray:none; stroke:red\""),
            std::string::npos);
  EXPECT_NE(from_wmf.find("192.955215,287.522369 \n\t383.999969,287.522369 288.477600,96.477608 "), std::string::npos);
  EXPECT_NE(from_wmf.find("fill:lime"), std::string::npos);
  EXPECT_NE(from_wmf.find("stroke-dasharray:19.104477 19.104477; stroke:blue"), std::string::npos);
  EXPECT_GT(std::count(from_wmf.begin(), from_wmf.end(), '<'), 12);  // the text's strokes
  EXPECT_NE(from_emf.find("<path d=\"M 0.0000,200.0000 L 400.0000,0.0000 \" stroke=\"#FF0000\""), std::string::npos)
      << from_emf;
  EXPECT_NE(from_emf.find("<path d=\"M 100.0000,150.0000 L 200.0000,150.0000 L 150.0000,50.0000 Z\" stroke-width=\"1px\" "
                          "stroke=\"#00FF00\"  fill=\"#00FF00\""),
            std::string::npos);
  EXPECT_NE(from_emf.find("stroke=\"#0000FF\" stroke-width=\"1.0000\" stroke-dasharray="), std::string::npos);
  EXPECT_NE(from_emf.find("fill=\"#FFFFFF\""), std::string::npos);
  EXPECT_NE(from_emf.find("x=\"20.0000\" y=\"20.0000\" font-size=\"12.0000\" ><![CDATA[Label α]]></text>"),
            std::string::npos);
}

TEST(KitGraphics, SaveFileLeavesAGoodFileWhenItCannotWrite) {
  // In the test program's working folder, its own scratch folder (cmake/kv_test_main.cpp).
  const std::string path = "kit_save_test.txt";
  ASSERT_TRUE(save_file(path, "first"));
  EXPECT_FALSE(save_file("no_such_dir/x.ps", "second"));
  EXPECT_EQ(read_file(path), "first");
}

}  // namespace
