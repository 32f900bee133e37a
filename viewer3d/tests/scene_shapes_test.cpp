// Shapes, cell edges and axes as recorded GL calls, the repeated cells, and the GL set-up.
#include "scene_test_support.h"

namespace {

using namespace kvs;
using kvs_test::Scene;

using Shapes = Scene;

// The recorder hands out list names in the order of the requests, so the four builds must run in
// this order to get the names 1 to 4.
TEST_F(Shapes, TheFourSharedLists) {
  Build_Sphere_List();
  Build_Bond_Cylinder_List();
  Build_Moment_Arrow_List();
  Build_Axis_Arrow_List();
  EXPECT_EQ(rec().dump,
            "GenLists 1 -> 1\nNewList 1 COMPILE\nSphere OUTSIDE 0.3 20 20\nEndList\n"
            "GenLists 1 -> 2\nNewList 2 COMPILE\nPushMatrix\nRotatef 90 0 1 0\nDisk INSIDE 0 0.05 20 1\n"
            "Cylinder OUTSIDE 0.05 0.05 1 20 1\nTranslatef 0 0 1\nDisk INSIDE 0 0.05 20 1\nPopMatrix\nEndList\n"
            "GenLists 1 -> 3\nNewList 3 COMPILE\nPushMatrix\nTranslatef -0.5 0 0\nPushMatrix\nRotatef 90 0 1 0\n"
            "Disk INSIDE 0 0.07 20 1\nCylinder OUTSIDE 0.07 0.07 0.7 20 1\nTranslatef 0 0 0.7\n"
            "Disk INSIDE 0 0.27 20 1\nCylinder OUTSIDE 0.27 0.005 0.3 20 1\nPopMatrix\nPopMatrix\nEndList\n"
            "GenLists 1 -> 4\nNewList 4 COMPILE\nPushMatrix\nTranslatef -0.5 0 0\nPushMatrix\nRotatef 90 0 1 0\n"
            "Disk INSIDE 0 0.05 15 1\nCylinder OUTSIDE 0.07 0.07 0.7 15 1\nTranslatef 0 0 0.7\n"
            "Disk INSIDE 0 0.27 15 1\nCylinder OUTSIDE 0.27 0.005 0.3 15 1\nPopMatrix\nPopMatrix\nEndList\n");
  // Rebuilt in place, under the same name; after ARROW_DISP the arrow starts at 0.
  rec().clear();
  // One slice count sets both numbers of the sphere call, which go from 20 20 to 8 8. The names
  // must stay, since lists compiled earlier, such as the axes, call the shared ones by number.
  shapes.sphere_slices = 8;
  shapes.arrow_offset = 0;
  Build_Sphere_List();
  Build_Moment_Arrow_List();
  EXPECT_EQ(count(rec().dump, "GenLists"), 0);
  EXPECT_NE(rec().dump.find("NewList 1 COMPILE\nSphere OUTSIDE 0.3 8 8\n"), std::string::npos);
  EXPECT_NE(rec().dump.find("NewList 3 COMPILE\nPushMatrix\nTranslatef 0 0 0\n"), std::string::npos);
}

TEST_F(Shapes, CellEdgesInTheirOrderAndTheAxes) {
  Set_Scene_Cell({2, 3, 4}, {90, 90, 90});
  const std::string edges = list_body(rec().dump, frame.cell->display_list);
  // Corners are sums of the edges a = (2, 0, 0), b = (0, 3, 0) and c = (0, 0, 4); the different
  // lengths make a swapped axis show up. The enum below indexes this array, so both must keep the
  // same order.
  const char* v[] = {"0 0 0", "2 0 0", "0 3 0", "0 0 4", "2 3 0", "2 0 4", "0 3 4", "2 3 4"};
  enum { O, A, B, C, AB, AC, BC, ABC };
  // Three edges leave the origin, six join a one-axis corner to a two-axis corner, three end at
  // ABC. The direction of each pair counts too, as the whole text is compared.
  const int order[12][2] = {{O, A}, {O, B}, {O, C}, {A, AB}, {A, AC}, {B, AB}, {B, BC}, {C, AC}, {C, BC},
                            {AB, ABC}, {AC, ABC}, {BC, ABC}};
  std::string want = "NewList " + std::to_string(frame.cell->display_list) + " COMPILE\nBegin LINES\n";
  for (const auto& p : order) want += std::string("Vertex3f ") + v[p[0]] + "\nVertex3f " + v[p[1]] + "\n";
  EXPECT_EQ(edges, want + "End\nEndList\n");

  const std::string axes = list_body(rec().dump, frame.axes->display_list);
  const std::string arrow = std::to_string(shapes.axis_arrow_list);
  // Read from the last transformation up: the shared arrow spans -0.5 to 0.5, Translatef 0.5 puts
  // its tail at the origin, and Scalef 2 stretches it to 0..2, so the label at 2 0 0 stands at the
  // tip. The length is 2 for a = 2, b = 3 and c = 4 alike.
  EXPECT_NE(axes.find("PushMatrix\nRotatef 0 0 0 1\nRotatef 0 0 1 0\nScalef 2 0.7 0.7\nTranslatef 0.5 0 0\n"
                      "Materialfv FRONT DIFFUSE 1 0 0 1\nCallList " + arrow + "\nPopMatrix\n"
                      "PushMatrix\nTranslatef 2 0 0\nColor3f 1 0 0\nRotatef 0 0 0 1\nRotatef 0 0 1 0\n"
                      "Scalef 1.5 1.5 1.5\nText a\nPopMatrix\n"),
            std::string::npos)
      << axes;
  EXPECT_NE(axes.find("Rotatef 90 0 0 1\nRotatef 0 0 1 0\nScalef 2 0.7 0.7\nTranslatef 0.5 0 0\n"
                      "Materialfv FRONT DIFFUSE 0 1 0 1"),
            std::string::npos);
  // The shared arrow lies along x; a turn of -90 about y takes it to +z.
  EXPECT_NE(axes.find("Rotatef -90 0 1 0\nScalef 2 0.7 0.7\nTranslatef 0.5 0 0\nMaterialfv FRONT DIFFUSE 0 0 1 1"),
            std::string::npos);
  EXPECT_NE(axes.find("Text b"), std::string::npos);
  EXPECT_NE(axes.find("Text c"), std::string::npos);
}

TEST_F(Shapes, HexagonalBArrowAndItsLabel) {
  Set_Scene_Cell({4, 4, 6}, {90, 90, 120});
  const std::string axes = list_body(rec().dump, frame.axes->display_list);
  // b along (-0.5, 0.866, 0)·2: azimuth 120, label at the tip.
  EXPECT_NE(axes.find("Rotatef 120 0 0 1\nRotatef 0 0 1 0\nScalef 2 0.7 0.7"), std::string::npos) << axes;
  EXPECT_NE(axes.find("Translatef -1 1.73205 0\nColor3f 0 1 0"), std::string::npos) << axes;
}

TEST_F(Shapes, RepeatedCells) {
  struct Case {
    float lo, hi;
    int cells;
  };
  Set_Scene_Cell({10, 10, 10}, {90, 90, 90});
  frame.cell->repeat_cells = true;
  // Only whole cells inside the box count: -1.5 to 2.5 holds those starting at -1, 0 and 1, -0.15
  // to 1.15 holds the one at 0, and 0 to 0.5 holds none. The other two axes have room for one cell
  // each.
  for (const Case& k : {Case{-0.15f, 1.15f, 1}, Case{-1.5f, 2.5f, 3}, Case{0, 0.5f, 0}}) {
    Set_Scene_Box(k.lo, k.hi, -0.15f, 1.15f, -0.15f, 1.15f);
    rec().clear();
    Draw_Unit_Cell();
    EXPECT_EQ(count(rec().dump, "CallList"), k.cells) << k.lo << ".." << k.hi;
    // rfind from position 0 tests for a prefix: the line state is set even when no cell fits.
    EXPECT_EQ(rec().dump.rfind("Disable LIGHTING\nLineWidth 1.45\nColor4fv 0.5 0.5 0.5 1\n", 0), 0u);
  }
  // The loop left the box at 0 to 0.5, where no cell is drawn. In the wide box the cell at -1 is
  // shifted by -1 * 10 = -10.
  Set_Scene_Box(-1.5f, 2.5f, -0.15f, 1.15f, -0.15f, 1.15f);
  rec().clear();
  Draw_Unit_Cell();
  EXPECT_NE(rec().dump.find("Translatef -10 0 0"), std::string::npos);
  // Without repeats the cell stands once at the origin; hidden, nothing.
  frame.cell->repeat_cells = false;
  rec().clear();
  Draw_Unit_Cell();
  EXPECT_EQ(count(rec().dump, "CallList"), 1);
  EXPECT_EQ(rec().dump.find("Translatef"), std::string::npos);
  frame.cell->hidden = true;
  frame.axes->hidden = true;
  rec().clear();
  Draw_Unit_Cell();
  Draw_Axes();
  EXPECT_EQ(rec().dump, "");
  frame.axes->hidden = false;
  Draw_Axes();
  EXPECT_EQ(rec().dump, "PushMatrix\nTranslatef -3 -3 -3\nCallList " + std::to_string(frame.axes->display_list) +
            "\nPopMatrix\n");
}

TEST_F(Shapes, GlSetUp) {
  // A value other than the expected zero, so the check below shows that the set-up itself resets
  // the rotation.
  frame.rotation[3] = 5;
  Init_GL_State();
  EXPECT_EQ(frame.rotation[3], 0.0f);
  EXPECT_EQ(rec().dump,
            "ReadBuffer BACK\nDrawBuffer BACK\nEnable LIGHTING\nEnable LIGHT0\nEnable DEPTH_TEST\nShadeModel SMOOTH\n"
            "Enable LIGHTING\nEnable LIGHT0\nEnable LINE_SMOOTH\nEnable BLEND\nEnable NORMALIZE\n"
            "BlendFunc SRC_ALPHA ONE_MINUS_SRC_ALPHA\nTextFont 102 0.1\n");
}

}  // namespace
