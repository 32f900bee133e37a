// The graphics state and its writers: the live-plot picture's drawing list and vector
// files against goldens, clipping that holds in every writer, and the raster files'
// byte layouts (decoded again with zlib for PNG).
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "kit/core/graphics.h"
#include "kit/core/pg.h"
#include "kit/core/writers.h"
#include "kit/tests/live_plot.h"

namespace {

using namespace kit::gfx;

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Compares with a committed golden file; KV_UPDATE_GOLDEN=1 writes it instead.
void expect_golden(const std::string& name, const std::string& got) {
  std::string path = std::string(KV_TEST_DATA) + "/" + name;
  if (std::getenv("KV_UPDATE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << got;
    return;
  }
  std::string want = read(path);
  ASSERT_FALSE(want.empty()) << "missing golden " << path;
  EXPECT_EQ(got, want) << name;
}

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
  EXPECT_NE(d.find("\"2Theta\""), std::string::npos);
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
  EXPECT_EQ(labels(10, 80, 5), (std::vector<std::string>{"20", "40", "60", "80"}));
  EXPECT_EQ(labels(-0.3, 1.1, 7), (std::vector<std::string>{"-0.2", "0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}));
  EXPECT_EQ(labels(0, 1e-3, 4), (std::vector<std::string>{"0.0000", "0.0005", "0.0010"}));
  EXPECT_TRUE(kit::pg::ticks(5, 5).empty());
  EXPECT_EQ(kit::pg::tick_label(0.4, 0.2), "0.4");
  EXPECT_EQ(kit::pg::tick_label(250, 50), "250");
  auto o = kit::pg::axis_options("NT");
  EXPECT_TRUE(o.ticks && o.numbers && !o.inside);
  EXPECT_THROW(kit::pg::axis_options("TX"), std::exception);
  EXPECT_EQ(kit::pg::marker_of_code(226), Marker::FilledCircle);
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

  std::string png = write_png(p);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(be32(png, 8), 13u);
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(be32(png, 16), 5u);
  EXPECT_EQ(be32(png, 20), 3u);
  // Every chunk's CRC holds, and the image data inflates to the rows with their filter bytes.
  std::string raw;
  for (std::size_t at = 8; at < png.size();) {
    uint32_t len = be32(png, at);
    std::string body = png.substr(at + 4, len + 4);
    EXPECT_EQ(be32(png, at + 8 + len),
              static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    if (body.substr(0, 4) == "IDAT") {
      std::string out(3 * (1 + 5 * 4), '\0');
      uLongf n = out.size();
      ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(body.data() + 4), len), Z_OK);
      raw = out.substr(0, n);
    }
    at += 12 + len;
  }
  ASSERT_EQ(raw.size(), 3u * 21u);
  for (int32_t y = 0; y < 3; ++y)
    EXPECT_EQ(raw.substr(static_cast<std::size_t>(y) * 21 + 1, 20),
              std::string(reinterpret_cast<const char*>(&p.pixels[static_cast<std::size_t>(y) * 20]), 20));
}

TEST(KitGraphics, CgmIsAFramedBinaryMetafile) {
  std::string cgm = write_cgm(live_plot_list());
  auto word = [&](std::size_t at) { return static_cast<uint16_t>(static_cast<uint8_t>(cgm[at]) << 8 | static_cast<uint8_t>(cgm[at + 1])); };
  EXPECT_EQ(word(0) >> 5, (0 << 7) | 1);                    // begin metafile
  EXPECT_EQ(word(cgm.size() - 2), (0 << 12) | (2 << 5));    // end metafile
  EXPECT_EQ(cgm.size() % 2, 0u);
  // Walking the elements by their lengths lands exactly on the end.
  std::size_t at = 0, count = 0;
  while (at < cgm.size()) {
    uint16_t h = word(at);
    std::size_t len = h & 31;
    at += 2;
    if (len == 31) {
      len = word(at) & 0x7FFF;
      at += 2;
    }
    at += len + (len % 2);
    ++count;
  }
  EXPECT_EQ(at, cgm.size());
  EXPECT_GT(count, 100u);
}

TEST(KitGraphics, SaveFileLeavesAGoodFileWhenItCannotWrite) {
  std::string dir = ::testing::TempDir();
  std::string path = dir + "/kit_save_test.txt";
  ASSERT_TRUE(save_file(path, "first"));
  EXPECT_FALSE(save_file(dir + "/no_such_dir/x.ps", "second"));
  EXPECT_EQ(read(path), "first");
}

}  // namespace
