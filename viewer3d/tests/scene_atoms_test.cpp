// Scene atoms: storing and expanding positions, drawn copies in the box, changes, and the
// copy counts of special positions against cctbx's multiplicities.
#include <fstream>

#include "scene_test_support.h"

namespace {

using namespace kvs;
using kvs_test::Scene;

using Atoms = Scene;

// Each drawn copy is one CallList inside the atom's own list. The count comes from the recorder's
// dump, so the compilation of that list must still be in it.
int spheres_of(const Scene_Atom& a) {
  return Scene::count(Scene::list_body(kit::gl::gl_recorder().dump, a.display_list), "CallList");
}

void expect_vec(const Vec3& got, const Vec3& want, float tol = 1e-6f) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << "component " << i;
}

// The single copy is drawn with translations 0 and 1 on each axis, 2 × 2 × 2 = 8 spheres. The copy
// is raised to 0.0001 on each axis while the stored position stays exactly 0.
TEST_F(Atoms, FirstAtomSetsP1AndTheOriginIsFlooredAndDrawnAtEightCorners) {
  Add_Scene_Atom("Fe1", "Fe", {0, 0, 0}, 0.75f, false);
  EXPECT_EQ(frame.space_group.multiplicity, 1);
  EXPECT_TRUE(frame.symmetry_changed);
  const Scene_Atom& a = scene.atoms[0];
  EXPECT_EQ(a.label, "Fe1       ");
  EXPECT_EQ(a.position, (Vec3{0, 0, 0}));
  // Guards the read of the first copy below.
  ASSERT_EQ(a.copy_count, 1);
  EXPECT_EQ(a.copies[0], (Vec3{1e-4f, 1e-4f, 1e-4f}));
  EXPECT_TRUE(a.colour_from_table);
  EXPECT_EQ(a.colour, (Rgba{0.62f, 0.31f, 0.01f, 1}));
  EXPECT_EQ(spheres_of(a), 8);
  EXPECT_NE(rec().dump.find("Translatef 0.0001 0.0001 1.0001"), std::string::npos);
  // The sphere list was made with the first atom and the master list calls the atom.
  EXPECT_NE(shapes.sphere_list, 0u);
  EXPECT_NE(list_body(rec().dump, scene.atoms_master).find("CallList " + std::to_string(a.display_list)),
            std::string::npos);
}

TEST_F(Atoms, PositionsStoredAndDrawnCopies) {
  // With x = 0.5 only one translation along x falls in the box, but y and z still have two each: 1
  // × 2 × 2 = 4 spheres.
  Add_Scene_Atom("A", "O", {0.5f, 0, 0}, 1, false);
  EXPECT_EQ(spheres_of(scene.atoms[0]), 4);
  // Adding an atom brings the stored position into the cell: 1.0 becomes 0 and −0.25 becomes 0.75.
  Add_Scene_Atom("B", "O", {1.0f, 0.5f, -0.25f}, 1, false);
  expect_vec(scene.atoms[1].position, {0, 0.5f, 0.75f});
  // (0, 0.5, 0.5): its first copy keeps the 0 (the sum is above the floor).
  Add_Scene_Atom("C", "O", {0, 0.5f, 0.5f}, 1, false);
  EXPECT_EQ(scene.atoms[2].copies[0], (Vec3{0, 0.5f, 0.5f}));
}

TEST_F(Atoms, MoleculeModeKeepsThePositionAndDrawsOnceOutsideTheBox) {
  // Set before the atom is added, as the mode governs how it is stored: no wrapping into the cell,
  // and no images from the F m -3 m group set next.
  frame.molecule_mode = true;
  Set_Scene_Space_Group("F m -3 m");
  Add_Scene_Atom("C1", "C", {2.3f, -1.1f, 0.4f}, 1, false);
  const Scene_Atom& a = scene.atoms[0];
  EXPECT_EQ(a.position, (Vec3{2.3f, -1.1f, 0.4f}));
  EXPECT_EQ(a.copy_count, 1);
  EXPECT_EQ(spheres_of(a), 1);
}

TEST_F(Atoms, CentrosymmetricCopiesAndTheRepeatTolerance) {
  Set_Scene_Space_Group("P -1");
  // The inversion takes 0.5 to −0.5, which is 0.5 again after a cell translation, so the image
  // repeats the first copy and is dropped.
  Add_Scene_Atom("A", "O", {0.5f, 0.5f, 0.5f}, 1, false);
  EXPECT_EQ(scene.atoms[0].copy_count, 1);
  Add_Scene_Atom("B", "O", {0.1f, 0.2f, 0.3f}, 1, false);
  ASSERT_EQ(scene.atoms[1].copy_count, 2);
  expect_vec(scene.atoms[1].copies[1], {0.9f, 0.8f, 0.7f}, 1e-6f);
  // Images of x = 0.5 ± d/2 under -1 differ by d in x only.
  for (const auto& [d, copies] : {std::pair{0.00015f, 1}, std::pair{0.0003f, 2}}) {
    // A bare record is enough here: expansion needs only a position and the space group, no scene
    // atom or display list.
    Scene_Atom_Record r;
    r.position = {0.5f + d / 2, 0.5f, 0.5f};
    Expand_Atom_Positions(r, frame.space_group);
    // A gap of 0.00015 merges the two images and 0.0003 keeps them apart, so the repeat tolerance
    // lies between these values.
    EXPECT_EQ(r.copy_count, copies) << d;
  }
}

TEST_F(Atoms, ChangesRecompileOnlyWhenTheGeometryOrColourChanges) {
  Add_Scene_Atom("O1", "O", {0.1f, 0.1f, 0.1f}, 1, false);
  // Adding the first atom raises this flag; it is lowered so that the counts below reflect the
  // changes alone.
  frame.symmetry_changed = false;
  const uint32_t list = scene.atoms[0].display_list;
  // The text recorded when this atom's list is compiled. The list keeps its number through the
  // changes, so counting this text counts the recompilations.
  const std::string head = "NewList " + std::to_string(list) + " COMPILE";
  rec().clear();
  // A change carries just the fields that are set; the others leave the atom as it is.
  Modify_Scene_Atom(1, [] { Atom_Changes c; c.label = std::string("O2"); c.species = std::string("S"); return c; }());
  EXPECT_EQ(count(rec().dump, head), 0);
  EXPECT_EQ(scene.atoms[0].label, "O2        ");
  EXPECT_EQ(scene.atoms[0].colour, (Rgba{0.8f, 0.1f, 0.1f, 1}));  // the colour does not follow the species
  Modify_Scene_Atom(1, [] { Atom_Changes c; c.radius = 2.0f; return c; }());
  // The dump was last cleared before the label change, so 1 is the total for both changes.
  EXPECT_EQ(count(rec().dump, head), 1);
  Modify_Scene_Atom(1, [] { Atom_Changes c; c.position = Vec3{1.2f, 0, 0}; return c; }());
  // Unlike adding, a change stores the position unwrapped; only the expanded copy is brought into
  // the cell, 1.2 becoming 0.2.
  EXPECT_EQ(scene.atoms[0].position[0], 1.2f);
  EXPECT_NEAR(scene.atoms[0].copies[0][0], 0.2f, 1e-6f);
  // When both are given, the table colour wins over the explicit blue.
  Modify_Scene_Atom(1, [] { Atom_Changes c; c.colour = Rgba{0, 0, 1, 1}; c.use_table_colour = true; return c; }());
  EXPECT_EQ(scene.atoms[0].colour, (Rgba{0.9f, 0.9f, 0.05f, 1}));  // the table colour of the new species
  EXPECT_TRUE(scene.atoms[0].colour_from_table);
  Modify_Scene_Atom(1, [] { Atom_Changes c; c.colour = Rgba{0, 0, 1, 1}; return c; }());
  EXPECT_FALSE(scene.atoms[0].colour_from_table);
  rec().clear();
  // Hiding leaves the atom's own list alone and rebuilds the master list without its call.
  Modify_Scene_Atom(1, [] { Atom_Changes c; c.hidden = true; return c; }());
  EXPECT_EQ(count(rec().dump, head), 0);
  EXPECT_EQ(list_body(rec().dump, scene.atoms_master).find("CallList"), std::string::npos);
  Modify_Scene_Atom(2, [] { Atom_Changes c; c.radius = 3.0f; return c; }());  // no second atom: nothing
  // Atoms are numbered from 1, so 0 is out of range as well, and the radius keeps the 2 set
  // earlier.
  Modify_Scene_Atom(0, [] { Atom_Changes c; c.radius = 3.0f; return c; }());
  EXPECT_EQ(scene.atoms[0].radius, 2.0f);
}

TEST_F(Atoms, CopyCountsAreCctbxSiteMultiplicities) {
  std::ifstream in(std::string(KV_TEST_DATA) + "/site_multiplicities.txt");
  ASSERT_TRUE(in);
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    // A row is the symbol, the position and the expected count, parted by two bars; the first and
    // last bar are searched for.
    const auto bar1 = line.find('|'), bar2 = line.rfind('|');
    const std::string hall = line.substr(0, bar1);
    std::istringstream xyz(line.substr(bar1 + 1, bar2 - bar1 - 1));
    Scene_Atom_Record r;
    xyz >> r.position[0] >> r.position[1] >> r.position[2];
    murv::init_err_symm();
    Set_Scene_Space_Group(hall);
    // A P 1 row would stop the test here too, its multiplicity being 1, so the data can hold none.
    ASSERT_NE(frame.space_group.multiplicity, 1) << hall;  // the symbol was understood
    Expand_Atom_Positions(r, frame.space_group);
    // On a special position several operators give the same point, so the count falls below the
    // group's multiplicity.
    EXPECT_EQ(r.copy_count, std::stoi(line.substr(bar2 + 1))) << line;
    ++rows;
  }
  EXPECT_EQ(rows, 24);
}

TEST_F(Atoms, ANewSymmetryReExpandsAtTheNextDraw) {
  Add_Scene_Atom("O1", "O", {0.1f, 0.2f, 0.3f}, 1, false);
  // Lowered so that the re-expansion at the draw is owed to the new space group and not to the
  // first atom.
  frame.symmetry_changed = false;
  Set_Scene_Space_Group("P -1");
  Draw_Atoms();
  // The inversion adds (0.9, 0.8, 0.7) to (0.1, 0.2, 0.3), giving two copies without the atom
  // being added again.
  EXPECT_EQ(scene.atoms[0].copy_count, 2);
  EXPECT_NE(rec().dump.rfind("CallList " + std::to_string(scene.atoms_master)), std::string::npos);
}

}  // namespace
