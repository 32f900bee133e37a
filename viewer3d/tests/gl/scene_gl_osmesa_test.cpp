// The scene drawn by the real GL into an OSMesa buffer: a rock-salt cell with its Na-Cl
// bonds, looked at down c. Atoms show their own hue where they stand, bonds between them,
// the background elsewhere, and a list rebuilt in place changes what the master list draws.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kit/core/model3d.h"
#include "kit/core/writers.h"
#include "kit/gl/gl_api.h"
#include "kit/gl/renderer.h"
#include "kit/tests/gl/osmesa_context.h"
#include "kit/tests/model3d_fixture.h"
#include "viewer3d/tests/axis_letters.h"
#include "viewer3d/scene_file.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/scene_lists.h"
#include "viewer3d/scene_magnetic.h"
#include "viewer3d/scene_polyhedra.h"
#include "viewer3d/scene_redraw.h"

namespace {

using namespace kvs;

constexpr int32_t W = 200, H = 200;

struct Picture {
  std::vector<uint8_t> rgba = std::vector<uint8_t>(std::size_t(W) * H * 4);
  // The pixel where the Cartesian point (x, y) lands (orthographic view of 0..6 Å).
  std::array<int, 3> at(float x, float y) const {
    const int px = int(x / 6.0f * W), py = int(y / 6.0f * H);
    const uint8_t* p = rgba.data() + (std::size_t(py) * W + px) * 4;
    return {p[0], p[1], p[2]};
  }
};

Picture draw_scene() {
  Picture pic;
  glViewport(0, 0, W, H);
  glClearColor(0.9f, 0.9f, 0.9f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 6, 0, 6, -20, 20);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const float lamp[] = {0, 0, 50, 0}, white[] = {1, 1, 1, 1};
  glLightfv(GL_LIGHT0, GL_POSITION, lamp);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  Draw_Atoms();
  Draw_Bonds();
  glFinish();
  glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pic.rgba.data());
  return pic;
}

TEST(Scene_Gl, RockSaltAtomsAndBondsInTheirColours) {
  kit::test::OsMesa ctx(W, H);
  ASSERT_TRUE(ctx.ok());
  kit::gl::bind_gl_api(&kit::gl::real_gl_api());
  frame.reset();
  scene.reset();
  shapes.reset();
  Init_GL_State();
  Set_Scene_Cell({5.64f, 5.64f, 5.64f}, {90, 90, 90});
  Set_Scene_Box(0, 1, 0, 1, 0, 0.3f);
  Set_Scene_Space_Group("F m -3 m");
  Add_Scene_Atom("Na1", "Na", {0, 0, 0}, 1.5f, false, Rgba{1, 0, 0, 1});
  Add_Scene_Atom("Cl1", "Cl", {0.5f, 0.5f, 0.5f}, 1.5f, false, Rgba{0, 0, 1, 1});
  Add_Scene_Connection("Na", "Cl", 2, 3, 1.5f, false, Rgba{0, 1, 0, 1});
  const Picture pic = draw_scene();
  // KV_SCENE_PICTURE=file.png keeps the picture to look at (top row first).
  if (const char* out = std::getenv("KV_SCENE_PICTURE")) {
    kit::gfx::Rgba img{W, H, {}};
    for (int32_t y = H - 1; y >= 0; --y)
      img.pixels.insert(img.pixels.end(), pic.rgba.begin() + std::ptrdiff_t(y) * W * 4,
                        pic.rgba.begin() + std::ptrdiff_t(y + 1) * W * 4);
    std::ofstream(out, std::ios::binary) << kit::gfx::write_png(img);
  }
  const auto red = pic.at(0.1f, 0.1f), blue = pic.at(2.82f, 0.1f), na_face = pic.at(2.82f, 2.82f);
  EXPECT_GT(red[0], 100);
  EXPECT_LT(red[2], 40);
  EXPECT_GT(blue[2], 100);
  EXPECT_LT(blue[0], 40);
  EXPECT_GT(na_face[0], 100);  // face centre of the cell: Na
  // Between Na at the corner and Cl half way along a: the green bond, seen from above.
  const auto bond = pic.at(1.41f, 0.05f);
  EXPECT_GT(bond[1], 100);
  EXPECT_LT(bond[0], 60);
  // Background away from the atoms and bonds.
  EXPECT_EQ(pic.at(1.41f, 1.41f), (std::array<int, 3>{230, 230, 230}));

  // The sphere list rebuilt twice as large: the master lists draw the new shape as it is.
  shapes.sphere_radius = 0.6;
  Build_Sphere_List();
  frame.cell_changed = frame.box_changed = frame.symmetry_changed = false;
  const auto grown = draw_scene().at(0.75f, 0.1f);
  EXPECT_GT(grown[0], 100);
  kit::gl::bind_gl_api(nullptr);
}

// A whole redraw read back; KV_SCENE_PICTURE_DIR keeps it as <dir>/<name>.png to look at.
std::vector<uint8_t> redraw_picture(const char* name, int32_t w = W, int32_t h = H) {
  std::vector<uint8_t> rgba(std::size_t(w) * h * 4);
  Redraw_Scene();
  glFinish();
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  if (const char* dir = std::getenv("KV_SCENE_PICTURE_DIR")) {
    kit::gfx::Rgba img{w, h, {}};
    for (int32_t y = h - 1; y >= 0; --y)
      img.pixels.insert(img.pixels.end(), rgba.begin() + std::ptrdiff_t(y) * w * 4,
                        rgba.begin() + std::ptrdiff_t(y + 1) * w * 4);
    std::ofstream(std::string(dir) + "/" + name + ".png", std::ios::binary) << kit::gfx::write_png(img);
  }
  return rgba;
}

// Pixels that differ from the background.
int drawn(const std::vector<uint8_t>& rgba) {
  int n = 0;
  for (std::size_t i = 0; i < rgba.size(); i += 4) n += !(rgba[i] == 230 && rgba[i + 1] == 230 && rgba[i + 2] == 230);
  return n;
}

void fresh_scene() {
  frame.reset();
  scene.reset();
  shapes.reset();
  polyhedra.reset();
  Init_GL_State();
  frame.area_size = {W, H};
}

TEST(Scene_Gl, PolyhedraAndHelixScenesRedrawTheSameTwice) {
  kit::test::OsMesa ctx(W, H);
  ASSERT_TRUE(ctx.ok());
  kit::gl::bind_gl_api(&kit::gl::real_gl_api());

  // Rock salt with Na-Cl octahedra (translucent green) around every Na position.
  fresh_scene();
  Set_Scene_Cell({5.64f, 5.64f, 5.64f}, {90, 90, 90});
  Set_Scene_Space_Group("F m -3 m");
  Set_Scene_Box(0, 1, 0, 1, 0, 1);
  Add_Scene_Atom("Na1", "Na", {0, 0, 0}, 0.8f, false, Rgba{1, 0, 0, 1});
  Add_Scene_Atom("Cl1", "Cl", {0.5f, 0.5f, 0.5f}, 0.8f, false, Rgba{0, 0, 1, 1});
  Add_Scene_Connection("Na", "Cl", 2, 3, 0.5f, false);
  Add_Scene_Polyhedron("Na1", false, Rgba{0, 0.8f, 0, 0.5f}, true, {0, 0, 0}, 1.5f);
  ASSERT_EQ(polyhedra.nodes.size(), 1u);
  EXPECT_EQ(polyhedra.nodes[0].records[0].ligand_count, 6);
  // The first redraw uses up the change flags of the set-up; the pictures after it agree.
  EXPECT_GT(drawn(redraw_picture("rock_salt_polyhedra_first")), W * H / 4);
  const auto salt = redraw_picture("rock_salt_polyhedra");
  EXPECT_GT(drawn(salt), W * H / 4);
  EXPECT_EQ(redraw_picture("rock_salt_polyhedra"), salt);

  // A helix along c: k = (0, 0, 1/4), the moment turning 90° per cell, with envelopes.
  fresh_scene();
  Set_Scene_Cell({4, 4, 4}, {90, 90, 90});
  Set_Scene_Box(0, 1, 0, 1, 0, 3);
  scene.symmetry_texts = {"x,y,z"};
  scene.magnetic_texts = {{"u,v,w,0"}};
  scene.k_vectors.emplace(1, Vec3{0, 0, 0.25f});
  Moment_Term t;
  t.coefficient = {1, std::complex<float>(0, 1), 0};
  t.colour = {1, 0, 0, 1};
  Envelope_Options env;
  env.envelope = true;
  env.edges = true;
  Add_Magnetic_Atom("Fe1", "Fe", {0.5f, 0.5f, 0.5f}, {&t, 1}, 2, false, true, env);
  EXPECT_GT(drawn(redraw_picture("helix_moments_first")), 200);
  const auto helix = redraw_picture("helix_moments");
  EXPECT_GT(drawn(helix), 200);
  EXPECT_EQ(redraw_picture("helix_moments"), helix);
  kit::gl::bind_gl_api(nullptr);
}

// The viewer's exported picture: the rock-salt scene file read and redrawn whole at 600 x 480,
// as Export bitmap draws it, holds the white background, the purple sodium and green chlorine
// spheres, with the cell in the middle of the picture.
TEST(Scene_Gl, ASceneFileRedrawnAt600By480ForExport) {
  constexpr int32_t EW = 600, EH = 480;
  kit::test::OsMesa ctx(EW, EH);
  ASSERT_TRUE(ctx.ok());
  kit::gl::bind_gl_api(&kit::gl::real_gl_api());
  fresh_scene();
  scene_reader.reset();
  Read_Scene_File(std::string(KV_SOURCE_DIR) + "/viewer3d/tests/window/data/nacl.kvs");
  ASSERT_EQ(scene.atoms.size(), 2u);
  frame.area_size = {EW, EH};
  Redraw_Scene();
  glFinish();
  std::vector<uint8_t> rgba(std::size_t(EW) * EH * 4);
  glReadPixels(0, 0, EW, EH, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  int white = 0, green = 0, purple = 0;
  long long gx = 0, gy = 0;
  for (int32_t y = 0; y < EH; ++y)
    for (int32_t x = 0; x < EW; ++x) {
      const uint8_t* p = &rgba[(std::size_t(y) * EW + x) * 4];
      if (p[0] > 240 && p[1] > 240 && p[2] > 240) ++white;
      if (p[1] > 120 && p[0] < 90 && p[2] < 90) ++green, gx += x, gy += y;
      if (p[0] > 90 && p[2] > 140 && p[1] < 90) ++purple;
    }
  EXPECT_GT(white, EW * EH / 2);
  EXPECT_GT(green, 1000);
  EXPECT_GT(purple, 300);
  ASSERT_GT(green, 0);
  EXPECT_NEAR(double(gx) / green, EW / 2.0, EW / 8.0);
  EXPECT_NEAR(double(gy) / green, EH / 2.0, EH / 8.0);
  kit::gl::bind_gl_api(nullptr);
}

// The axis letters "a", "b", "c" drawn by the real table's text into the axes list: each
// stands just beyond its arrow's tip in the axis colour whatever the view, since it is part
// of the compiled list; the picture's own projection of the tips says where. With the
// backend's outlines (a box font here) the letters are lit solids, without them strokes. A
// face square to the lamp keeps its colour (no highlight washes it out), as unturned.
TEST(Scene_Gl, AxisLettersStandAtTheirArrowTipsInEveryView) {
  constexpr int32_t LW = 480, LH = 400;
  kit::test::OsMesa ctx(LW, LH);
  ASSERT_TRUE(ctx.ok());
  kit::gl::bind_gl_api(&kit::gl::real_gl_api());
  const kit::test::BoxFont box_font;
  struct View {
    const char* name;
    float turn_x, turn_y;  // degrees, about the screen's x after y
    float zoom;
    std::array<int32_t, 2> shift;
    bool outlines;
    int least;  // letter pixels at least
    int axes;   // the first this many axes checked (c points at the viewer unturned)
  };
  const View views[] = {
      {"axis_letters_unturned", 0, 0, 1.0f, {0, 0}, true, 60, 2},
      {"axis_letters_along_111", 35.26f, -45, 1.0f, {0, 0}, true, 60, 3},
      {"axis_letters_from_behind", -35.26f, 135, 1.0f, {0, 0}, true, 60, 3},
      {"axis_letters_zoomed_moved", 20, -60, 0.8f, {25, -15}, true, 50, 3},
      {"axis_letters_strokes", 50, -30, 1.0f, {0, 0}, false, 12, 3},
  };
  for (const View& v : views) {
    SCOPED_TRACE(v.name);
    kit::gl::bind_text_outlines(
        v.outlines ? kit::gl::Text_Outlines([&](int32_t) { return &box_font; }) : kit::gl::Text_Outlines());
    fresh_scene();
    frame.area_size = {LW, LH};
    Set_Scene_Cell({5, 6, 7}, {90, 90, 90});
    Set_Scene_Box(-0.15f, 1.15f, -0.15f, 1.15f, -0.15f, 1.15f);
    frame.zoom = v.zoom;
    frame.screen_shift = v.shift;
    kit::m3d::Mat4 r = kit::m3d::rotation(1, v.turn_x) * kit::m3d::rotation(2, v.turn_y);
    for (std::size_t i = 0; i < 16; ++i) frame.rotation[i] = float(r.m[i]);
    redraw_picture(v.name, LW, LH);
    const kit::gfx::Rgba pic = kit::gl::read_pixels(LW, LH);
    const auto tips = kvs_test::axis_tips(LW, LH);
    for (int k = 0; k < v.axes; ++k) {
      const kvs_test::Axis_Tip& t = tips[std::size_t(k)];
      ASSERT_GT(t.shown, 0.5) << "axis " << k << " points too much along the line of sight for this check";
      // The letter is 1.5 Å high; the box glyph's corner and a stroke letter's foot sit
      // within 0.3 Å of the origin.
      const kvs_test::Letter_Look l = kvs_test::look_beyond_tip(pic, t, k, 2.0 * t.pixels_per_unit);
      EXPECT_GE(l.pixels, v.least) << "axis " << k << ": " << l;
      EXPECT_LE(l.nearest, 0.3 * t.pixels_per_unit) << "axis " << k << ": " << l;
      EXPECT_EQ(l.farther, 0) << "axis " << k << ": " << l;
    }
  }
  kit::gl::bind_text_outlines({});
  kit::gl::bind_gl_api(nullptr);
}

}  // namespace
