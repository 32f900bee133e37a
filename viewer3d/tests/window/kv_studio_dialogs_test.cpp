// The option dialogs: the refresh of every dialog from the scene, the symmetry fill, the
// symmetry, box, cell and lamp OK buttons, and the controls that act while they move.
#include <gtest/gtest.h>

#include "viewer3d/tests/window/kv_studio_test_support.h"

namespace {

using kvs_test::Viewer;
using kvs_test::data_file;
namespace res = kit::res;

// Checks the option dialogs of a viewer started on one scene, in both directions: what the fields
// show after a fill, and what a control writes into kvs::frame and kvs::shapes. Field calls in res
// work on the selected dialog, so a dialog is selected before its fields are read. act plays
// script steps, and the shared state carries over from one to the next, so the steps of a test
// build on those before them.
class Dialogs : public Viewer {
 public:
  void SetUp() override {
    Viewer::SetUp();
    start({data_file("nacl.kvs")});
  }
  static double real(int32_t dialog, int32_t field) {
    res::select_dialog(dialog);
    return res::get_real(field);
  }
  static int32_t value(int32_t dialog, int32_t field) {
    res::select_dialog(dialog);
    return res::get_value(field);
  }
};

TEST_F(Dialogs, TheRefreshFillsEveryDialogFromTheScene) {
  struct Text {
    int32_t dialog, field;
    const char* text;
  } texts[] = {
      {101, 1006, ""}, {102, 1008, "F m -3 m"}, {102, 1061, "F m -3 m"}, {102, 1057, "-F 4 2 3"}, {102, 1059, "Cubic"},
      {109, 1080, "Cl1"}, {109, 1081, "Cl"}, {115, 1168, "Na"}, {115, 1169, "Cl"},
  };
  for (const Text& t : texts) {
    // Field 1006 shows the scene's path, which depends on where the test data lies, so its
    // expected text is built here and its table entry is not used.
    const std::string expected = t.field == 1006 ? data_file("nacl.kvs") : t.text;
    EXPECT_EQ(fio::trim(field_text(t.dialog, t.field)), expected) << t.dialog << "/" << t.field;
  }
  struct Real {
    int32_t dialog, field;
    double value;
  } reals[] = {
      {105, 1029, 5.64}, {105, 1031, 5.64}, {105, 1033, 5.64}, {105, 1035, 90}, {105, 1037, 90}, {105, 1039, 90},
      {103, 1015, -0.15}, {103, 1017, 1.15}, {103, 1019, -0.15}, {103, 1021, 1.15}, {103, 1023, -0.15},
      {103, 1025, 1.15}, {109, 1082, 0.5}, {114, 1103, 0.8}, {116, 1156, 0.1}, {115, 1150, 3.0},
      {118, 1189, 0}, {118, 1190, 0}, {118, 1191, 50},
  };
  // The tolerance lets a value kept in single precision, such as the cell's 5.64f, match the
  // double in the table.
  for (const Real& r : reals) EXPECT_NEAR(real(r.dialog, r.field), r.value, 1e-4) << r.dialog << "/" << r.field;
  struct Value {
    int32_t dialog, field, value;
  } values[] = {
      {117, 1171, 20}, {117, 1175, 80}, {117, 1181, 100}, {117, 1182, 100}, {117, 1183, 100},
      {118, 1196, 90}, {118, 1197, 90}, {118, 1198, 90},
      {120, 1203, 27}, {120, 1202, 30}, {120, 1207, 7},
      {114, 1124, 10}, {114, 1125, 80}, {114, 1126, 10}, {114, 1105, 100},
  };
  // Track bars hold whole numbers, many of them hundredths of the scene's value: 1203 at 27 is a
  // head radius of 0.27, and 1202 at 30 is the head's share of the arrow, which leaves a shaft of
  // 0.7.
  for (const Value& v : values) EXPECT_EQ(value(v.dialog, v.field), v.value) << v.dialog << "/" << v.field;
  res::select_dialog(102);
  // F m -3 m has 48 point operations times 4 lattice points, so 192 rows. Rows count from 1 and
  // their labels are padded to three places.
  EXPECT_EQ(res::grid_row_count(1012), 192);
  EXPECT_EQ(res::get_grid_row_label(1012, 7), "  7");
  EXPECT_EQ(res::get_cell_text(1012, 1, 1), "x,y,z");
  EXPECT_EQ(res::get_state(1012), kit::FieldState::ReadOnly);
  EXPECT_EQ(res::get_radio(1009), 1009);
  res::select_dialog(107);
  EXPECT_EQ(res::get_option(1069), 2);  // the last atom
  res::select_dialog(114);
  EXPECT_EQ(res::get_radio(1107), 1108);  // its colour is the file's
}

// The two cases differ: without a group the fill empties the grid and leaves the text fields as
// the last fill wrote them, while a group of multiplicity 0 overwrites the texts with placeholders
// and leaves one identity row.
TEST_F(Dialogs, TheSymmetryFillOfAMissingAndOfAnEmptyGroup) {
  kvs::frame.have_space_group = false;
  kvs::fill_symmetry_dialog();
  res::select_dialog(102);
  EXPECT_EQ(res::grid_row_count(1012), 0);
  EXPECT_EQ(res::get_text(1008), "F m -3 m");
  kvs::frame.have_space_group = true;
  kvs::frame.space_group.multiplicity = 0;
  kvs::fill_symmetry_dialog();
  res::select_dialog(102);
  EXPECT_EQ(res::get_text(1008), "--Non valid--");
  for (int32_t f : {1061, 1057, 1059}) EXPECT_EQ(res::get_text(f), "-NA-") << f;
  ASSERT_EQ(res::grid_row_count(1012), 1);
  EXPECT_EQ(res::get_cell_text(1012, 1, 1), "X,Y,Z");
}

TEST_F(Dialogs, SymmetryOkAppliesTheSymbolAndABlankOneChangesNothing) {
  ASSERT_TRUE(act("menu 40013\ntype 1008 \"  \"\nclick 1\n"));
  EXPECT_EQ(fio::trim(std::string(kvs::frame.space_group.hm_symbol.view())), "F m -3 m");
  ASSERT_TRUE(act("type 1008 \"P 21/c\"\nclick 1\n"));
  EXPECT_EQ(kvs::frame.space_group.multiplicity, 4);
  EXPECT_EQ(field_text(102, 1061), fio::trim(std::string(kvs::frame.space_group.hm_symbol.view())));
  res::select_dialog(102);
  EXPECT_EQ(res::grid_row_count(1012), 4);
  // A symbol that names no group falls back to P 1, with multiplicity 1, and the field is
  // rewritten to show it.
  ASSERT_TRUE(act("type 1008 \"no group\"\nclick 1\n"));
  EXPECT_EQ(kvs::frame.space_group.multiplicity, 1);
  EXPECT_EQ(field_text(102, 1008), "P 1");
  // The mode buttons move the input between the symbol and the generators.
  ASSERT_TRUE(act("click 1010\n"));
  res::select_dialog(102);
  EXPECT_EQ(res::get_state(1008), kit::FieldState::Disabled);
  EXPECT_EQ(res::get_state(1012), kit::FieldState::Enabled);
  ASSERT_TRUE(act("click 1009\n"));
  res::select_dialog(102);
  EXPECT_EQ(res::get_state(1008), kit::FieldState::Enabled);
  EXPECT_EQ(res::get_state(1011), kit::FieldState::Disabled);
}

TEST_F(Dialogs, GraphicQualityBetween6And60) {
  struct Case {
    int32_t position, slices;
  } cases[] = {{3, 20}, {6, 6}, {5, 6}, {60, 60}, {0, 60}};
  ASSERT_TRUE(act("menu 40029\n"));
  for (const Case& c : cases) {
    // The recorder is emptied before each step, so a sphere found in the dump below was built by
    // this step and not by an earlier one.
    rec().clear();
    ASSERT_TRUE(act("spin 1171 " + std::to_string(c.position) + "\n"));
    EXPECT_EQ(kvs::shapes.sphere_slices, c.slices) << c.position;
    EXPECT_EQ(kvs::shapes.bond_slices, c.slices) << c.position;
    EXPECT_EQ(kvs::shapes.arrow_slices, c.slices) << c.position;
    const std::string sphere = "Sphere OUTSIDE 0.3 " + std::to_string(c.slices) + " " + std::to_string(c.slices);
    // Only an accepted position may rebuild the lists. Position 5 leaves the slices at 6 from the
    // case before, so "Sphere OUTSIDE 0.3 6 6" must be absent from the dump.
    EXPECT_EQ(rec().dump.find(sphere) != std::string::npos, c.position == c.slices) << c.position;
  }
}

TEST_F(Dialogs, ArrowShapeLimits) {
  struct Case {
    const char* step;
    double shaft_length, head_radius, shaft_radius;
  } cases[] = {
      {"spin 1203 5", 0.7, 0.27, 0.07},    // a head narrower than the shaft: refused
      {"spin 1207 40", 0.7, 0.27, 0.40},   // a shaft wider than the head: taken
      {"spin 1203 30", 0.7, 0.27, 0.40},   // still below the shaft
      {"spin 1203 45", 0.7, 0.45, 0.40},
      {"spin 1207 4", 0.7, 0.45, 0.40},
      {"spin 1202 100", 0.7, 0.45, 0.40},
      {"spin 1202 95", 0.05, 0.45, 0.40},  // the shaft 5 %, the head 95 % of the arrow
      {"spin 1202 4", 0.05, 0.45, 0.40},
      {"spin 1202 5", 0.95, 0.45, 0.40},
  };
  ASSERT_TRUE(act("menu 40014\n"));
  // The cases run in order on one state, and each row gives all three sizes after its step, so a
  // refused step repeats the row above. The radius checks are one-sided: a head at 0.30 is refused
  // under a shaft of 0.40, but a shaft of 0.40 was taken over a head of 0.27.
  for (const Case& c : cases) {
    ASSERT_TRUE(act(std::string(c.step) + "\n"));
    EXPECT_NEAR(kvs::shapes.arrow_shaft_length, c.shaft_length, 1e-12) << c.step;
    EXPECT_NEAR(kvs::shapes.arrow_head_radius, c.head_radius, 1e-12) << c.step;
    EXPECT_NEAR(kvs::shapes.arrow_shaft_radius, c.shaft_radius, 1e-12) << c.step;
  }
  // A refused position stays on the track bar.
  EXPECT_EQ(value(120, 1202), 5);
}

TEST_F(Dialogs, BoxSpinnersTrackBarsAndTheOkButtons) {
  ASSERT_TRUE(act("menu 40025\nspin 1017 2.5\n"));
  EXPECT_FLOAT_EQ(kvs::frame.box->x_max, 2.5f);
  // Button 2 closes a dialog without taking back what its controls already did: the 0.5 from
  // position 50 is read after the click. Shininess is the position itself, not a hundredth of it.
  ASSERT_TRUE(act("click 2\nmenu 40029\nspin 1181 50\nspin 1175 100\nclick 2\n"));
  EXPECT_FLOAT_EQ(kvs::frame.specular[0], 0.5f);
  EXPECT_EQ(kvs::frame.shininess, 100);
  ASSERT_TRUE(act("menu 40026\nspin 1197 40\nspin 1190 7.5\n"));
  EXPECT_FLOAT_EQ(kvs::frame.lamp_diffuse[1], 0.4f);
  EXPECT_FLOAT_EQ(kvs::frame.lamp_position[1], 7.5f);
  ASSERT_TRUE(act("click 2\nmenu 40021\ntype 1029 \"6.0\"\ntype 1039 \"120\"\n"));
  EXPECT_FLOAT_EQ(kvs::frame.cell->a, 5.64f);  // cell fields act on OK only
  ASSERT_TRUE(act("click 1\n"));
  EXPECT_FLOAT_EQ(kvs::frame.cell->a, 6.0f);
  EXPECT_FLOAT_EQ(kvs::frame.cell->gamma, 120.0f);
}

TEST_F(Dialogs, TheAxesDialogOnlyOpensAndCloses) {
  const std::string before = scene_lines();
  ASSERT_TRUE(act("menu 40023\nspin 1041 3.0\ncheck 1064\nclick 1067\nclick 1068\nclick 1\nclick 2\n"));
  // Comparing the whole scene as saved text catches a change to any saved value, not just to the
  // axes.
  EXPECT_EQ(scene_lines(), before);
  EXPECT_EQ(kvs::frame.axes->origin, (kvs::Vec3{-0.3f, -0.3f, -0.3f}));
}

}  // namespace
