// GL windows through the resource-style facade. Under the offscreen platform (no OpenGL) a GL
// window logs "gl unavailable" once, shows the model's projected picture and stays usable;
// on a real X server (Xvfb, the xcb platform) it draws through GL and its grab agrees with the
// OSMesa picture committed for the renderer's own tests. Hard copies of a model are written
// in every file kind.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <fstream>

#include "kit/core/picture_compare.h"
#include "kit/front_res/front_res.h"
#include "kit/qt/backend.h"
#include "kit/tests/golden.h"
#include "kit/tests/model3d_fixture.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n"
         "leak:libGLX_mesa.so\nleak:libgallium\nleak:swrast_dri.so\nleak:libLLVM\n";
}

namespace {

namespace res = kit::res;
namespace gfx = kit::gfx;
namespace m3d = kit::m3d;
namespace test = kit::test;

const kit::ResourceSet no_resources;

class KitGuiGl : public ::testing::Test {
 protected:
  void SetUp() override { res::start(no_resources); }
  void TearDown() override {
    kit::qt::Backend::instance().set_outline_font(nullptr);
    res::finish();
  }
};

bool offscreen() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

void build_scene(int method) {
  m3d::Model& m = res::model3d();
  test::surface_model(m, 10, 4);
  test::initial_view(m);
  m.set_line_colour(test::rgb(0, 0, 255));
  m.set_method(method);
}

int32_t pixel(const gfx::Rgba& p, int32_t x, int32_t y) {
  const uint8_t* q = p.pixels.data() + (static_cast<std::size_t>(y) * p.width + x) * 4;
  return q[0] | q[1] << 8 | q[2] << 16;
}

int64_t count_of(const gfx::Rgba& p, int32_t colour) {
  int64_t n = 0;
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x) n += pixel(p, x, y) == colour;
  return n;
}

TEST_F(KitGuiGl, WithoutGlTheWindowShowsTheProjectedPicture) {
  if (!offscreen()) GTEST_SKIP() << "runs on the offscreen platform";
  EXPECT_FALSE(res::gl_windows_draw_with_gl());
  build_scene(2);
  const int32_t a = res::open_gl_window("Model 3D", 400, 300), b = res::open_gl_window("Second", 200, 100);
  EXPECT_NE(a, b);
  EXPECT_EQ(res::log().of("gl"), std::vector<std::string>{"unavailable"});  // once
  res::select_gl_window(a);
  res::draw_model();
  res::swap_gl_buffers();
  // The model stays inspectable, the picture is the projection's.
  EXPECT_EQ(res::model3d().facets_in_use(), 27);
  auto [w, h] = res::gl_window_size(a);
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 300);
  const gfx::Rgba p = res::gl_window_picture(a);
  ASSERT_EQ(p.width, 400);
  EXPECT_EQ(pixel(p, 0, 0), test::rgb(192, 192, 192));
  EXPECT_GT(count_of(p, test::rgb(160, 50, 192)), 1000);
  // Messages of the window carry its handle; closing ends it.
  kit::Message m;
  bool exposed = false;
  while (res::poll_message(m)) exposed = exposed || (m.kind == kit::MsgKind::Expose && m.win == a);
  EXPECT_TRUE(exposed);
  res::close_gl_window(a);
  EXPECT_FALSE(res::gl_window_open(a));
  EXPECT_EQ(res::selected_gl_window(), 0);
  EXPECT_TRUE(res::gl_window_open(b));
}

// A scripted user turns the model with the mouse and moves the observer with the wheel in a
// GL window, and closes it; the program's loop works as the detector surface's does: turning
// by (old x - new x) and (new y - old y) times 180 / width degrees about axes 2 and 1.
TEST_F(KitGuiGl, MouseAndWheelInAGlWindowReachTheProgram) {
  build_scene(4);
  const int32_t h = res::open_gl_window("Surface", 220, 280);
  res::select_gl_window(h);
  const std::string w = " window " + std::to_string(h);
  res::play_script("press 1 \"100,100\"" + w + "\nmove \"140,90\" left" + w + "\nrelease 1 \"140,90\"" + w +
                   "\nwheel down \"10,10\"" + w + "\nwheel down \"10,10\"" + w + "\nwheel up \"10,10\"" + w +
                   "\nclose " + std::to_string(h) + "\n");
  const double r = 180.0 / res::gl_window_size(h).first;
  m3d::Mat4 rotation;
  double distance = 20;
  int32_t old_x = 0, old_y = 0;
  bool turning = false;
  for (bool open = true; open;) {
    const kit::Message m = res::wait_message();
    if (m.win != h) continue;
    switch (m.kind) {
      case kit::MsgKind::MouseButDown:
        if (m.value1 == kit::mouse::button_left) {
          res::enable_messages(kit::MsgKind::MouseMove, true);
          res::enable_messages(kit::MsgKind::MouseButUp, true);
          old_x = m.x, old_y = m.y, turning = true;
        }
        if (m.value1 == kit::mouse::wheel_up) distance = std::max(10.0, distance - 5);
        if (m.value1 == kit::mouse::wheel_down) distance = std::min(500.0, distance + 5);
        break;
      case kit::MsgKind::MouseButUp:
        res::enable_messages(kit::MsgKind::MouseButUp, false);
        turning = false;
        break;
      case kit::MsgKind::MouseMove:
        if (!turning) break;
        rotation.rotate(2, (old_x - m.x) * r);
        rotation.rotate(1, (m.y - old_y) * r);
        old_x = m.x, old_y = m.y;
        break;
      case kit::MsgKind::CloseRequest: open = false; break;
      default: break;
    }
    res::model3d().view.observer = distance * rotation.column(2);
    res::draw_model();
    res::swap_gl_buffers();
  }
  EXPECT_TRUE(res::script_finished());
  EXPECT_EQ(distance, 25);
  const m3d::Mat4 want = m3d::rotation(2, -40 * r) * m3d::rotation(1, -10 * r);
  for (std::size_t k = 0; k < 16; ++k) EXPECT_NEAR(rotation.m[k], want.m[k], 1e-12) << k;
  res::close_gl_window(h);
}

// The model drawn on a hard-copy target, with the program's own drawing over it.
TEST_F(KitGuiGl, HardCopyOfTheModel) {
  build_scene(4);
  gfx::Graphics& g = res::graphics();
  g.select(gfx::TargetKind::HardCopy, 1, 800, 600);
  res::draw_model_on_target();
  g.colour_rgb(0xFF0000);
  g.text(0.9, 0.02, "banner");
  const auto& cmds = g.current().list.commands;
  ASSERT_GT(cmds.size(), 20u);
  EXPECT_EQ(cmds.front().kind, gfx::CmdKind::Clear);
  EXPECT_EQ(cmds.back().text, "banner");
}

// On a real X server: the GL window's grab against the OSMesa picture of the same model.
TEST_F(KitGuiGl, XcbWindowDrawsAsOsmesa) {
  if (offscreen() || !res::gl_windows_draw_with_gl()) GTEST_SKIP() << "needs a GL-capable platform (xvfb-run, xcb)";
  static const test::BoxFont font;
  kit::qt::Backend::instance().set_outline_font(&font);
  build_scene(4);
  const int32_t h = res::open_gl_window("Model 3D", 800, 600);
  res::select_gl_window(h);
  res::draw_model();
  res::swap_gl_buffers();
  ASSERT_EQ(res::gl_window_size(h), (std::pair<int32_t, int32_t>{800, 600}));
  const gfx::Rgba grab = res::gl_window_picture(h);
  const std::string committed = test::read_file(std::string(KV_TEST_DATA) + "/surface_method_4.png");
  ASSERT_FALSE(committed.empty()) << "surface_method_4.png";
  gfx::save_file("xcb_surface_method_4.png", gfx::write_png(grab));
  const gfx::PictureDiff d = gfx::compare_pictures(grab, gfx::read_png(committed), 1);
  EXPECT_TRUE(d.within(0.001)) << d.describe();
  RecordProperty("difference", d.describe());
}

}  // namespace
