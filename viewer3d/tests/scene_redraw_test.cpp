// The redraw: viewport and projection from the frame, the order of the drawing, molecule
// mode, and the change flags seen by one redraw only.
#include "scene_test_support.h"
#include "viewer3d/scene_magnetic.h"
#include "viewer3d/scene_polyhedra.h"
#include "viewer3d/scene_redraw.h"

namespace {

using namespace kvs;
using kvs_test::Scene;

// Scene::SetUp starts frame, scene and shapes afresh but not polyhedra, a global of its own, so
// polyhedra left by an earlier test are dropped here as well.
class Redraw : public Scene {
 public:
  void SetUp() override {
    Scene::SetUp();
    polyhedra.reset();
  }
  // The swap callback writes its own line into the GL dump, so the place of the buffer swap among
  // the GL calls can be checked like that of a call.
  static void redraw() {
    Redraw_Scene([] { rec().dump += "SwapBuffers\n"; });
  }
  static std::string line_of(const std::string& dump, const std::string& start) {
    const auto b = dump.find(start);
    return b == std::string::npos ? "" : dump.substr(b, dump.find('\n', b) - b);
  }
};

TEST_F(Redraw, ViewportAndProjection) {
  Set_Scene_Cell({10, 10, 10}, {90, 90, 90});
  Set_Default_Box();
  Set_Scene_Cell({10, 10, 10}, {90, 90, 90});  // the measures of the default box in this cell
  // Landscape and portrait expect the same viewport: a square with the longer side, 800, and y at
  // half the difference of the sides, (600 - 800) / 2 = -100.
  for (auto size : {std::array<int32_t, 2>{800, 600}, std::array<int32_t, 2>{600, 800}}) {
    frame.area_size = size;
    rec().clear();
    redraw();
    EXPECT_EQ(line_of(rec().dump, "Viewport"), "Viewport 0 -100 800 800") << size[0] << "x" << size[1];
    EXPECT_EQ(line_of(rec().dump, "Ortho"), "Ortho -13 13 -13 13 -130 130");
  }
  frame.screen_shift = {5, 7};
  frame.zoom = 0.5f;
  rec().clear();
  redraw();
  // The shift is added to the viewport's corner, 0 + 5 and -100 + 7 = -93, and leaves its size
  // alone; zoom 0.5 halves all six Ortho limits, 13 to 6.5 and 130 to 65.
  EXPECT_EQ(line_of(rec().dump, "Viewport"), "Viewport 5 -93 800 800");
  EXPECT_EQ(line_of(rec().dump, "Ortho"), "Ortho -6.5 6.5 -6.5 6.5 -65 65");
}

TEST_F(Redraw, OrderMoleculeModeAndFlags) {
  Set_Scene_Cell({4, 4, 4}, {90, 90, 90});
  Set_Scene_Box(0, 1, 0, 1, 0, 1);
  frame.area_size = {400, 400};
  // Each O lies half an edge from the Ti, 0.5 * 4 = 2, inside the 1.5 to 2.1 of the connection
  // below.
  Add_Scene_Atom("Ti1", "Ti", {0.5f, 0.5f, 0.5f}, 1, false);
  Add_Scene_Atom("O1", "O", {0.5f, 0.5f, 0}, 1, false);
  Add_Scene_Atom("O2", "O", {0.5f, 0, 0.5f}, 1, false);
  Add_Scene_Atom("O3", "O", {0, 0.5f, 0.5f}, 1, false);
  Add_Scene_Connection("Ti", "O", 1.5f, 2.1f, 1, false);
  Add_Scene_Polyhedron("Ti1", false);
  scene.symmetry_texts = {"x,y,z"};
  scene.magnetic_texts = {{"u,v,w,0"}};
  scene.k_vectors.emplace(1, Vec3{0, 0, 0});
  Moment_Term t;
  t.coefficient = {2, 0, 0};
  Add_Magnetic_Atom("Ti1", "Ti", {0.5f, 0.5f, 0.5f}, {&t, 1}, 1, false, true);
  redraw();  // the flags of the set-up are used up
  rec().clear();
  redraw();
  const std::string& d = rec().dump;
  // The box is 4 by 4 by 4, so its middle is (2, 2, 2). GL applies the last transformation first:
  // the middle goes to the origin and the rotation acts there, which turns the scene about the
  // middle of the box.
  const std::vector<std::string> order{
      "ClearColor 0.9 0.9 0.9 1", "Materialfv FRONT SPECULAR 1 1 1 1", "Materiali FRONT SHININESS 80",
      "Viewport 0 0 400 400", "MatrixMode PROJECTION", "LoadIdentity", "Ortho -4 4 -4 4 -40 40",
      "MatrixMode MODELVIEW", "LoadIdentity", "Clear 0x4100", "Lightfv LIGHT0 AMBIENT", "Lightfv LIGHT0 DIFFUSE",
      "Lightfv LIGHT0 POSITION", "Translatef -2 -2 -2", "PushMatrix", "Translatef 2 2 2", "MultMatrixf 1 0 0 0 0 1",
      "Translatef -2 -2 -2", "Disable LIGHTING",  // the cell
      "CallList " + std::to_string(frame.cell->display_list), "CallList " + std::to_string(scene.atoms_master),
      "CallList " + std::to_string(scene.bonds_master), "CallList " + std::to_string(scene.moments_master),
      "CallList " + std::to_string(*polyhedra.master), "PopMatrix", "SwapBuffers"};
  // Each search starts behind the previous match, so the list fixes the order but lets other calls
  // stand between, and a repeated entry such as LoadIdentity needs a second occurrence.
  std::size_t at = 0;
  for (const std::string& s : order) {
    const auto f = d.find(s, at);
    ASSERT_NE(f, std::string::npos) << "missing after " << at << ": " << s << "\n" << d;
    at = f + s.size();
  }
  EXPECT_EQ(d.find("NewList"), std::string::npos);  // nothing recompiled without a change

  // A box change is seen by one redraw (the lists placed again) and not by the next.
  Set_Scene_Box(0, 2, 0, 1, 0, 1);
  rec().clear();
  redraw();
  EXPECT_NE(rec().dump.find("NewList " + std::to_string(polyhedra.nodes[0].display_list)), std::string::npos);
  EXPECT_NE(rec().dump.find("NewList " + std::to_string(scene.magnetic_atoms[0].display_list)), std::string::npos);
  rec().clear();
  redraw();
  EXPECT_EQ(rec().dump.find("NewList"), std::string::npos);

  // Molecule mode: no cell and no axes, the rest drawn.
  frame.molecule_mode = true;
  rec().clear();
  redraw();
  // The newline closes the number: without it list 1 would also be found in a call of list 12.
  EXPECT_EQ(rec().dump.find("CallList " + std::to_string(frame.cell->display_list) + "\n"), std::string::npos);
  EXPECT_EQ(rec().dump.find("CallList " + std::to_string(frame.axes->display_list) + "\n"), std::string::npos);
  EXPECT_NE(rec().dump.find("CallList " + std::to_string(*polyhedra.master)), std::string::npos);
}

}  // namespace
