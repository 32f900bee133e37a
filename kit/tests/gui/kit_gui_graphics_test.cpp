// Graphics through the Qt backend: the live-plot picture in the main window and in a
// bitmap, exclusive-or drawing undone exactly, and every file writer's output read back by
// an outside program (Ghostscript, rsvg-convert, hp2xx, ezdxf, Pillow).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>

#include "kit/front_res/front_res.h"
#include "kit/qt/painter.h"
#include "kit/tests/live_plot.h"
#include "runtime/loaded_files.h"
#include "runtime/process.h"

const kit::ResourceSet& kit_gui_test_resources();

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace res = kit::res;
namespace gfx = kit::gfx;

class KitGuiGraphics : public ::testing::Test {
 protected:
  void SetUp() override { res::start(kit_gui_test_resources()); }
  void TearDown() override { res::finish(); }
};

bool has_colour(const gfx::Rgba& p, int r, int g, int b) {
  for (std::size_t i = 0; i + 3 < p.pixels.size(); i += 4)
    if (p.pixels[i] == r && p.pixels[i + 1] == g && p.pixels[i + 2] == b) return true;
  return false;
}

// Renderers that smooth edges give few exact pixels: a colour within 60 levels will do.
bool has_near_colour(const gfx::Rgba& p, int r, int g, int b) {
  for (std::size_t i = 0; i + 3 < p.pixels.size(); i += 4)
    if (std::abs(p.pixels[i] - r) < 60 && std::abs(p.pixels[i + 1] - g) < 60 && std::abs(p.pixels[i + 2] - b) < 60)
      return true;
  return false;
}

gfx::DrawList live_plot(int32_t w, int32_t h) {
  gfx::Graphics& g = res::graphics();
  g.select(gfx::TargetKind::Bitmap, 1, w, h);
  kit_test::live_plot(g);
  return g.current().list;
}

TEST_F(KitGuiGraphics, LivePlotInTheWindowIsTheBitmapsPicture) {
  res::open_main_window("Live plot", 0, 640, 480);
  auto [w, h] = res::window_drawing_size();
  gfx::DrawList list = live_plot(w, h);
  res::draw_on_window(list);
  gfx::Rgba shown = res::window_picture();
  EXPECT_EQ(shown.pixels, res::render_picture(list, w, h).pixels);
  EXPECT_TRUE(has_colour(shown, 255, 0, 0));    // observed markers
  EXPECT_TRUE(has_colour(shown, 0, 0, 255));    // difference curve
  EXPECT_TRUE(has_colour(shown, 0, 128, 0));    // reflection marks
  EXPECT_TRUE(has_colour(shown, 0, 0, 0));      // calculated line and axes
  // For people to look at.
  gfx::save_file("kit_live_plot_window.png", gfx::write_png(shown));
}

TEST_F(KitGuiGraphics, ExclusiveOrDrawnTwiceRestoresThePicture) {
  gfx::DrawList list = live_plot(400, 300);
  gfx::Rgba picture = res::render_picture(list, 400, 300);
  const gfx::Rgba before = picture;
  gfx::Graphics band;
  band.select(gfx::TargetKind::Bitmap, 2, 400, 300);
  band.mode(gfx::DrawMode::Xor);
  band.colour_rgb(0xFFFF00);  // cyan
  band.rectangle(0.2, 0.3, 0.7, 0.8);
  band.fill(gfx::FillKind::Solid);
  band.rectangle(0.25, 0.35, 0.4, 0.5);
  res::draw_onto(band.current().list, picture);
  EXPECT_NE(picture.pixels, before.pixels);
  res::draw_onto(band.current().list, picture);
  EXPECT_EQ(picture.pixels, before.pixels);
}

// Smoothing changes the pixels, never the drawing list; exclusive-or stays exact.
TEST_F(KitGuiGraphics, SmoothingIsAnOptionOfTheTarget) {
  gfx::DrawList smooth = live_plot(400, 300);
  gfx::Graphics& g = res::graphics();
  g.antialias(false);
  kit_test::live_plot(g);
  gfx::DrawList sharp = g.current().list;
  EXPECT_TRUE(smooth.antialias);
  EXPECT_FALSE(sharp.antialias);
  EXPECT_EQ(smooth.dump(), sharp.dump());
  auto colours = [](const gfx::Rgba& p) {
    std::set<uint32_t> c;
    for (std::size_t i = 0; i < p.pixels.size(); i += 4) c.insert(p.pixels[i] | p.pixels[i + 1] << 8 | p.pixels[i + 2] << 16);
    return c.size();
  };
  // Without smoothing only the drawn colours and the text's edges; with it, many blends.
  std::size_t n_sharp = colours(res::render_picture(sharp, 400, 300)), n_smooth = colours(res::render_picture(smooth, 400, 300));
  EXPECT_GT(n_smooth, n_sharp + 100) << n_sharp << " " << n_smooth;
}

// Long runs of fills are drawn in strips of the picture at once: the pixels are those of
// one painter, smoothed or not, for fills that share edges (a finely cut map whose cells
// are thinner than a pixel), cross the strips' edges or reach outside the picture, and for
// the lines and texts drawn between the runs.
TEST_F(KitGuiGraphics, FillsDrawnInStripsGiveTheSamePicture) {
  gfx::Graphics& g = res::graphics();
  g.select(gfx::TargetKind::Bitmap, 1, 301, 203);
  g.clear(0xFFFFFF);
  g.fill(gfx::FillKind::Solid);
  const int32_t colours[] = {0x0000FF, 0x00A000, 0xFF0000, 0x00FFFF, 0x303030};
  // Two triangles a cell over 400 x 30 cells, of the picture's width and a little beyond.
  g.units(0, 0, 380, 30);
  for (int j = 0; j < 30; ++j)
    for (int i = 0; i < 400; ++i) {
      const double x = i - 10, y = j;
      g.colour_rgb(colours[(i / 7 + j) % 5]);
      g.polygon({x, x + 1, x + 1}, {y, y, y + 1});
      g.colour_rgb(colours[(i / 5 + 2 * j) % 5]);
      g.polygon({x, x + 1, x}, {y, y + 1, y + 1});
    }
  g.colour_rgb(0);
  g.line(0, 3, 380, 27);
  g.text(100, 15, "strips");
  // Scattered quadrilaterals from a fraction of a pixel to a third of the picture.
  uint32_t r = 12345;
  auto next = [&] { return (r = r * 1103515245u + 12345u) / 4294967296.0; };
  for (int k = 0; k < 6000; ++k) {
    const double x = next() * 400 - 10, y = next() * 32 - 1, s = k % 100 == 0 ? 10 : 0.2 + 2 * next();
    g.colour_rgb(colours[k % 5]);
    g.polygon({x, x + s, x + s * next(), x - s * next()}, {y, y + s * next(), y + s, y + s * next()});
  }
  const gfx::DrawList smooth = g.current().list;
  g.antialias(false);
  const gfx::DrawList sharp = g.current().list;
  for (const gfx::DrawList* list : {&smooth, &sharp}) {
    gfx::Rgba one, several, machine;
    kit::qt::replay_in_strips(*list, one, 301, 203, 1);
    kit::qt::replay_in_strips(*list, several, 301, 203, 7);
    kit::qt::replay_in_strips(*list, machine, 301, 203, 0);
    EXPECT_TRUE(one.pixels == several.pixels) << list->antialias;
    EXPECT_TRUE(one.pixels == machine.pixels) << list->antialias;
  }
  // The window's own picture (Qt's 32-bit pixels) is drawn in strips too.
  res::open_main_window("Strips", 0, 320, 240);
  auto [w, h] = res::window_drawing_size();
  res::draw_on_window(smooth);
  gfx::Rgba one;
  kit::qt::replay_in_strips(smooth, one, w, h, 1);
  EXPECT_TRUE(res::window_picture().pixels == one.pixels);
}

TEST_F(KitGuiGraphics, DrawingOntoAPictureWithoutPixelsStopsWithAMessage) {
  gfx::DrawList list = live_plot(40, 30);
  gfx::Rgba empty;
  empty.width = 40;
  empty.height = 30;  // a size, but no pixels
  try {
    res::draw_onto(list, empty);
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "cannot draw onto a picture of 40 x 30 pixels holding 0 bytes: make it with render_picture first");
  }
  gfx::Rgba none;
  EXPECT_THROW(res::draw_onto(list, none), std::exception);
}

// Two targets drawn in turn through handles that outlive later selects (the sanitizer
// build reports any use of freed memory).
TEST_F(KitGuiGraphics, TwoTargetsDrawnInTurn) {
  gfx::Graphics& g = res::graphics();
  gfx::TargetRef window = g.select(gfx::TargetKind::Window, 0, 320, 240);
  kit_test::live_plot(g);
  gfx::TargetRef bitmap = g.select(gfx::TargetKind::Bitmap, 7, 160, 120);
  kit_test::live_plot(g);
  for (int i = 10; i < 40; ++i) g.select(gfx::TargetKind::Bitmap, i, 8, 8);
  EXPECT_EQ(window->list.dump().substr(0, 40), bitmap->list.dump().substr(0, 40));
  gfx::Rgba a = res::render_picture(window->list, window->width, window->height);
  gfx::Rgba b = res::render_picture(bitmap->list, bitmap->width, bitmap->height);
  EXPECT_EQ(a.width, 320);
  EXPECT_EQ(b.width, 160);
}

// The kit's PNG encoder writes files no larger than Qt's, smoothed or not.
TEST_F(KitGuiGraphics, PngFilesAreNoLargerThanQts) {
  for (bool smooth : {true, false}) {
    gfx::Graphics& g = res::graphics();
    g.select(gfx::TargetKind::Bitmap, smooth ? 1 : 2, 800, 600);
    g.antialias(smooth);
    kit_test::live_plot(g, 3000, 500);
    gfx::Rgba p = res::render_picture(g.current().list, 800, 600);
    std::string ours = gfx::write_png(p), qts = kit::qt::png_by_qt(p);
    EXPECT_LE(ours.size(), qts.size()) << (smooth ? "smoothed" : "sharp");
    std::cout << (smooth ? "smoothed" : "sharp") << " plot: kit PNG " << ours.size() << " bytes, Qt's " << qts.size()
              << "\n";
  }
}

// A picture that cannot be written says why, for every writer behind save_picture: the
// system's reason (a folder that does not stand), or the write gate's refusal of a file the
// program has loaded, which stays as it was. A picture written clears the reason.
TEST_F(KitGuiGraphics, APictureThatCannotBeWrittenSaysWhy) {
  const gfx::DrawList list = live_plot(64, 48);
  using F = res::PictureFile;
  for (F kind : {F::PostScript, F::Eps, F::Svg, F::Hpgl, F::Dxf, F::Cgm, F::Bmp, F::Pcx, F::Png, F::Pdf, F::Wmf,
                 F::Emf}) {
    SCOPED_TRACE(static_cast<int>(kind));
    EXPECT_FALSE(res::save_picture(list, kind, "none/picture", 64, 48));
    EXPECT_EQ(res::last_error(), res::save_failed);
    EXPECT_EQ(res::save_problem(), "No such file or directory");
  }
  std::ofstream("loaded.png") << "the loaded file\n";
  fio::loaded_files::set_source([] { return std::vector<std::string>{"loaded.png"}; });
  EXPECT_FALSE(res::save_picture(list, F::Png, "./loaded.png", 64, 48));
  fio::loaded_files::set_source({});
  EXPECT_EQ(res::save_problem(),
            "it would replace the input file 'loaded.png' of this run, which is left as it was");
  std::ifstream loaded("loaded.png");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(loaded), {}), "the loaded file\n");
  EXPECT_TRUE(res::save_picture(list, F::Png, "written.png", 64, 48));
  EXPECT_EQ(res::last_error(), res::no_error);
  EXPECT_EQ(res::save_problem(), "");
}

int run(const std::vector<std::string>& argv) {
  fio::ProcessOptions opt;
  opt.stdout_path = "kit_reader_output.txt";
  opt.stderr_to_stdout = true;
  fio::ProcessResult r = fio::start_process(argv, opt);
  if (!r.status.ok()) return -1;  // the reader is not installed
  return r.exit_code;
}

bool installed(const std::string& program) {
  struct stat st {};
  return stat(("/usr/bin/" + program).c_str(), &st) == 0;
}

TEST_F(KitGuiGraphics, OutsideReadersAcceptEveryFile) {
  for (const char* p : {"gs", "rsvg-convert", "hp2xx", "python3"})
    if (!installed(p)) GTEST_SKIP() << p << " is not installed (scripts/install-deps installs it)";
  const int32_t w = 320, h = 240;
  gfx::DrawList list = live_plot(w, h);
  using F = res::PictureFile;
  const std::pair<F, const char*> files[] = {{F::PostScript, "lp.ps"}, {F::Eps, "lp.eps"}, {F::Svg, "lp.svg"},
                                             {F::Hpgl, "lp.hpgl"},     {F::Dxf, "lp.dxf"}, {F::Cgm, "lp.cgm"},
                                             {F::Bmp, "lp.bmp"},       {F::Pcx, "lp.pcx"}, {F::Png, "lp.png"},
                                             {F::Pdf, "lp.pdf"}};
  for (auto& [kind, name] : files) ASSERT_TRUE(res::save_picture(list, kind, name, w, h)) << name;
  for (const char* f : {"lp.ps", "lp.eps", "lp.pdf"})
    EXPECT_EQ(run({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r30",
                   std::string("-sOutputFile=") + f + ".png", f}),
              0)
        << f;
  EXPECT_EQ(run({"rsvg-convert", "lp.svg", "-o", "lp.svg.png"}), 0);
  gfx::Rgba svg = res::load_picture("lp.svg");  // Qt's own SVG reader
  EXPECT_EQ(svg.width, w);
  EXPECT_EQ(svg.height, h);
  EXPECT_TRUE(has_near_colour(svg, 0, 0, 255));
  EXPECT_TRUE(has_near_colour(svg, 255, 0, 0));
  gfx::Rgba png = res::load_picture("lp.png");
  EXPECT_EQ(png.pixels, res::render_picture(list, w, h).pixels);
  EXPECT_EQ(run({"hp2xx", "-q", "-m", "png", "-f", "lp.hpgl.png", "lp.hpgl"}), 0);
  gfx::Rgba raster = res::render_picture(list, w, h);
  std::ofstream("lp.rgba", std::ios::binary)
      .write(reinterpret_cast<const char*>(raster.pixels.data()), static_cast<std::streamsize>(raster.pixels.size()));
  // Entities of the DXF file: a polyline per line piece and marker stroke, a text per text,
  // a solid per fill triangle pair.
  std::size_t entities = 0;
  for (const gfx::Command& c : list.commands) {
    if (c.kind == gfx::CmdKind::Polyline || c.kind == gfx::CmdKind::Text) ++entities;
    if (c.kind == gfx::CmdKind::Marker) entities += gfx::marker_shape(c, list.aspect).lines.size();
    if (c.kind == gfx::CmdKind::Polygon && c.style.colour != 0xFFFFFF) entities += (c.pts.size() - 1) / 2;
  }
  std::string wh[2] = {std::to_string(w), std::to_string(h)};
  int rc = run({"/usr/bin/python3", std::string(KV_TEST_DATA) + "/check_pictures.py", "lp.dxf", std::to_string(entities),
                "2θ (Å)", "lp.bmp", "lp.rgba", wh[0], wh[1], "lp.pcx", "lp.rgba", wh[0], wh[1], "lp.png", "lp.rgba", wh[0], wh[1]});
  if (rc == 77) GTEST_SKIP() << "python3-ezdxf or python3-pil is not installed";
  EXPECT_EQ(rc, 0);
}

}  // namespace
