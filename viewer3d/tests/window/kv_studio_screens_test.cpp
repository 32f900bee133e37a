// The viewer as a person sees it, on a real X server (Xvfb, the xcb platform, GL): started
// on the rock-salt scene, dragged, the picture exported, every dialog opened and
// photographed ("shot" steps go to KIT_SHOT_DIR), then Exit. The exported picture must hold
// the scene: the purple sodium and green chlorine spheres on the white background.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kit/qt/painter.h"
#include "viewer3d/tests/window/kv_studio_test_support.h"

namespace {

namespace fs = std::filesystem;
using kvs_test::Viewer;
using kvs_test::data_file;
namespace res = kit::res;

// KIT_SHOT_DIR for one test: the run's own folder where it gives one, else the test's
// scratch folder, given back at the end (that folder goes with the test, and a later test
// must not write its pictures into a folder that is gone).
class ShotFolder {
 public:
  explicit ShotFolder(const murv_test::ScratchDir& scratch) : own_(!std::getenv("KIT_SHOT_DIR")) {
    if (own_) setenv("KIT_SHOT_DIR", scratch.dir().c_str(), 1);
  }
  ~ShotFolder() {
    if (own_) unsetenv("KIT_SHOT_DIR");
  }
  ShotFolder(const ShotFolder&) = delete;
  ShotFolder& operator=(const ShotFolder&) = delete;

 private:
  bool own_;
};

// Pixels near a colour (each channel within 60 of it, after lighting).
int near_colour(const kit::gfx::Rgba& p, int r, int g, int b) {
  int n = 0;
  for (std::size_t i = 0; i + 3 < p.pixels.size(); i += 4)
    if (std::abs(p.pixels[i] - r) < 60 && std::abs(p.pixels[i + 1] - g) < 60 && std::abs(p.pixels[i + 2] - b) < 60) ++n;
  return n;
}

TEST_F(Viewer, ScreensOfTheWindowAndEveryDialog) {
  murv_test::ScratchDir scratch("kv_studio_screens");
  const ShotFolder shots(scratch);
  const std::string picture = scratch.path("nacl.png");
  std::string script = "shot kv_studio_main\n"
                       "press 1 300,200\nmove 340,220 left\nmove 380,260 left\nrelease 1 380,260\n"
                       "shot kv_studio_dragged\n"
                       "menu 40028\nanswer 1 \"" + picture + "\"\n";
  const std::pair<int, const char*> dialogs[] = {
      {40013, "symmetry"}, {40025, "box"},      {40021, "cell"},     {40023, "axes"},
      {40015, "atoms"},    {40016, "bonds"},    {40012, "magnetic"}, {40019, "operators"},
      {40029, "graphics"}, {40026, "lamp"},     {40014, "moment"},   {40009, "about"},
  };
  for (const auto& [command, name] : dialogs)
    script += "menu " + std::to_string(command) + "\nshot kv_studio_" + name + "\nclick " +
              (command == 40009 ? "1" : "2") + "\n";
  script += "menu 40007\n";
  res::play_script(script);
  EXPECT_EQ(kvs::Structure_Viewer_Main({data_file("nacl.kvs")}), 0);
  EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
  EXPECT_EQ(res::log().of("shot").size(), 14u);
  const kit::gfx::Rgba exported = kit::qt::load_picture(picture);
  ASSERT_EQ(exported.width, 600);
  ASSERT_EQ(exported.height, 480);
  if (res::gl_windows_draw_with_gl()) {
    EXPECT_GT(near_colour(exported, 255, 255, 255), 10000);  // the background
    EXPECT_GT(near_colour(exported, 0, 200, 0), 500);        // chlorine, lit green
    EXPECT_GT(near_colour(exported, 150, 50, 220), 200);     // sodium, lit purple
  }
  if (const char* dir = std::getenv("KIT_SHOT_DIR")) fs::copy_file(picture, fs::path(dir) / "kv_studio_export.png",
                                                                   fs::copy_options::overwrite_existing);
}

// The splash picture, which a script passes at once, shown on its own for its picture.
TEST_F(Viewer, ScreenOfTheSplash) {
  murv_test::ScratchDir scratch("kv_studio_splash");
  const ShotFolder shots(scratch);
  start();
  res::select_dialog(kvs::ctl::splash);
  res::show_dialog(res::Show::SemiModeless);
  ASSERT_TRUE(act("shot kv_studio_splash\nmenu 40002\n"));  // New: a message that does nothing
  EXPECT_EQ(res::log().of("shot").size(), 1u);
}

}  // namespace
