// The viewer's axis letters through the kv_studio executable on an X server with GL, as a
// user runs it: started on a bare cell seen along [111], the screen photographed and the
// picture exported, the view turned by a drag, photographed and exported again, the scene
// saved with its view, Exit. In the drawing field on the screen and in each exported picture
// the letters "a", "b" and "c" stand just beyond their arrows' tips, where the frame's own
// projection of the file's view (and of the saved, turned view) puts the tips. Without an X
// server, or with one that has no GL, the test is skipped and says what it needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "kit/core/picture_compare.h"
#include "kit/core/writers.h"
#include "kit/gl/gl_api.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/tests/scratch_support.h"
#include "runtime/process.h"
#include "viewer3d/kv_studio.h"
#include "viewer3d/quaternions.h"
#include "viewer3d/scene_file.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/scene_lists.h"
#include "viewer3d/scene_polyhedra.h"
#include "viewer3d/tests/axis_letters.h"

namespace {

namespace fs = std::filesystem;
using kit::gfx::Rgba;

Rgba load(const std::string& path) { return kit::gfx::read_png(murv_test::slurp(path)); }

// The fixture's background, 1.0 0.95 0.8, as GL writes it.
constexpr int bg_r = 255, bg_g = 242, bg_b = 204;
bool background(const uint8_t* p) {
  return std::abs(p[0] - bg_r) <= 1 && std::abs(p[1] - bg_g) <= 1 && std::abs(p[2] - bg_b) <= 1;
}

// A picture of nothing but one colour: what the viewer exports where it has no GL.
bool uniform(const Rgba& p) {
  for (std::size_t i = 4; i < p.pixels.size(); i += 4)
    if (!std::equal(p.pixels.begin() + std::ptrdiff_t(i), p.pixels.begin() + std::ptrdiff_t(i) + 3, p.pixels.begin()))
      return false;
  return true;
}

// The drawing field on the screen: the box around every pixel of the scene's background (no
// other window shows that colour), cut out.
Rgba drawing_field(const Rgba& screen) {
  int32_t x0 = screen.width, y0 = screen.height, x1 = -1, y1 = -1;
  for (int32_t y = 0; y < screen.height; ++y)
    for (int32_t x = 0; x < screen.width; ++x)
      if (background(screen.pixels.data() + (std::size_t(y) * std::size_t(screen.width) + std::size_t(x)) * 4)) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  Rgba field;
  if (x1 < 0) return field;
  field.width = x1 - x0 + 1;
  field.height = y1 - y0 + 1;
  for (int32_t y = y0; y <= y1; ++y) {
    const auto row = screen.pixels.begin() +
        std::ptrdiff_t((std::size_t(y) * std::size_t(screen.width) + std::size_t(x0)) * 4);
    field.pixels.insert(field.pixels.end(), row, row + std::ptrdiff_t(field.width) * 4);
  }
  return field;
}

// The scene file read into this process's frame, with the view it holds.
void read_scene(const std::string& path) {
  kvs::frame.reset();
  kvs::scene.reset();
  kvs::shapes.reset();
  kvs::polyhedra = kvs::Scene_Polyhedra_State{};
  kvs::scene_reader.reset();
  murv::init_err_symm();
  kit::gl::bind_gl_api(nullptr);
  kvs::Quaternion view{1, 0, 0, 0};
  ASSERT_EQ(kvs::Read_Scene_File(path, &view), "") << path;
  kvs::frame.rotation = kvs::Quaternion_To_Matrix(view);
  ASSERT_TRUE(kvs::frame.cell && kvs::frame.axes) << path << " gives no cell";
}

// Each letter beside its tip in a picture of the frame's view, the picture being the whole
// drawing area.
void expect_letters(const Rgba& picture, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_GT(picture.width, 100);
  ASSERT_GT(picture.height, 100);
  kvs::frame.area_size = {picture.width, picture.height};
  const auto tips = kvs_test::axis_tips(picture.width, picture.height);
  for (int k = 0; k < 3; ++k) {
    const kvs_test::Axis_Tip& t = tips[std::size_t(k)];
    ASSERT_GT(t.shown, 0.5) << "axis " << k << " points too much along the line of sight for this check";
    // A letter is 1.5 Å high and starts at the tip: its ink comes within 0.3 Å of it.
    const kvs_test::Letter_Look l = kvs_test::look_beyond_tip(picture, t, k, 2.0 * t.pixels_per_unit);
    EXPECT_GE(l.pixels, 80) << "axis " << k << " at " << t.x << "," << t.y << ": " << l;
    EXPECT_LE(l.nearest, 0.3 * t.pixels_per_unit) << "axis " << k << " at " << t.x << "," << t.y << ": " << l;
    EXPECT_EQ(l.farther, 0) << "axis " << k << " at " << t.x << "," << t.y << ": " << l;
  }
}

TEST(Kv_Studio_Axis_Letters, BesideTheArrowTipsOnScreenAndInExportsBeforeAndAfterATurn) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display)
    GTEST_SKIP() << "needs an X server with OpenGL (DISPLAY is not set; CTest runs this under xvfb-run)";
  murv_test::ScratchDir dir("kv_studio_letters");
  const std::string scene = dir.file("axes.kvs", murv_test::slurp(fs::path(KV_TEST_DATA) / "axes_letters.kvs"));
  // Pictures of the screen go where the run keeps them for people, else into the scratch folder.
  const char* kept = std::getenv("KIT_SHOT_DIR");
  const fs::path shots = kept && *kept ? fs::path(kept) : dir.dir();
  dir.file("job.txt", "shot kv_studio_letters\n"
                      "menu 40028\nanswer 1 \"" + dir.path("letters.png") + "\"\n"
                      "press 1 240,160\nmove 270,170 left\nmove 300,180 left\nrelease 1 300,180\n"
                      "shot kv_studio_letters_turned\n"
                      "menu 40028\nanswer 1 \"" + dir.path("letters_turned.png") + "\"\n"
                      "toolbar 40120\nanswer 1 \"" + dir.path("turned.kvs") + "\"\n"
                      "menu 40007\n");
  setenv("KIT_SCRIPT", dir.path("job.txt").c_str(), 1);
  setenv("KIT_SHOT_DIR", shots.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  // The platform's libraries keep caches until the program ends: no leaks of its own (in a
  // sanitizer build).
  dir.file("lsan.supp", "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\n"
                        "leak:libglib-2.0.so\nleak:swrast_dri.so\nleak:libGLX_mesa.so\nleak:libLLVM\n"
                        "leak:libgallium\nleak:libEGL_mesa.so\nleak:libGLdispatch.so\nleak:libGLX.so\n");
  setenv("LSAN_OPTIONS", ("suppressions=" + dir.path("lsan.supp") + ":print_suppressions=0").c_str(), 1);
  fio::ProcessOptions o;
  o.stdout_path = dir.path("run.log");
  o.stderr_to_stdout = true;
  o.working_directory = dir.dir().string();
  o.empty_stdin = true;
  const fio::ProcessResult r = fio::start_process({KV_STUDIO_PATH, scene}, o);
  unsetenv("KIT_SCRIPT");
  if (!kept || !*kept) unsetenv("KIT_SHOT_DIR");
  ASSERT_TRUE(r.ok()) << r.status.message << " status " << r.exit_code << " signal " << r.signal << "\n"
                      << dir.read("run.log");
  if (kept && *kept)
    for (const char* name : {"letters.png", "letters_turned.png"})
      fs::copy_file(dir.path(name), shots / (std::string("kv_studio_export_") + name),
                    fs::copy_options::overwrite_existing);
  const Rgba exported = load(dir.path("letters.png"));
  if (uniform(exported))
    GTEST_SKIP() << "needs OpenGL on the X server: the exported picture holds only the background";

  ASSERT_NO_FATAL_FAILURE(read_scene(scene));
  expect_letters(exported, "exported, the file's view");
  expect_letters(drawing_field(load((shots / "kv_studio_letters.png").string())), "on the screen, the file's view");
  const auto file_view = kvs::frame.rotation;
  ASSERT_NO_FATAL_FAILURE(read_scene(dir.path("turned.kvs")));
  ASSERT_NE(kvs::frame.rotation, file_view) << "the drag did not turn the view:\n" << dir.read("turned.kvs");
  expect_letters(load(dir.path("letters_turned.png")), "exported, turned");
  expect_letters(drawing_field(load((shots / "kv_studio_letters_turned.png").string())), "on the screen, turned");
}

}  // namespace
