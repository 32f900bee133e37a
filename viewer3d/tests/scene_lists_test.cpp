// Scene lists: deleting (the master list recompiled at once), clearing, hiding, the dialog
// entries and field defaults, the propagation-vector table and the vector helpers.
#include <limits>

#include "scene_test_support.h"

namespace {

using namespace kvs;
using kvs_test::Scene;

using Lists = Scene;

// Edits the scene's lists through the numbered add, delete, hide and table calls, then checks both
// the stored nodes and the GL calls that the recorder wrote as text. Node numbers start at 1 while
// the vectors start at 0, so Delete_Scene_Atom(2) removes atoms[1]. Tests clear the recorder
// before a step when they need to see that step's calls alone, and list_body picks the compiled
// body of one list name out of the text. This helper cuts the stored labels at their first blank,
// because they are padded.
std::vector<std::string> labels() {
  std::vector<std::string> r;
  for (const Scene_Atom& a : scene.atoms) r.emplace_back(a.label.substr(0, a.label.find(' ')));
  return r;
}

TEST_F(Lists, DeletingNodes) {
  struct Case {
    std::vector<int32_t> deletes;
    std::vector<std::string> left;
  };
  // Numbers shift down after a deletion: {2, 2} removes B, then C which has moved into its place.
  // Zero, negative and too large numbers do nothing, and the fourth deletion in the last case
  // meets an empty list.
  for (const Case& k : {Case{{1}, {"B", "C"}}, Case{{3}, {"A", "B"}}, Case{{0}, {"A", "B", "C"}},
                        Case{{-1}, {"A", "B", "C"}}, Case{{4}, {"A", "B", "C"}}, Case{{2, 2}, {"A"}},
                        Case{{1, 1, 1, 1}, {}}}) {
    // Every case starts from a fresh scene; otherwise the atoms left by the case before would be
    // counted too.
    SetUp();
    for (const char* l : {"A", "B", "C"}) Add_Scene_Atom(l, "O", {0.1f, 0.1f, 0.1f}, 1, false);
    for (int32_t n : k.deletes) Delete_Scene_Atom(n);
    EXPECT_EQ(labels(), k.left);
  }
  // Deleting the last node, then adding: the new node follows its predecessor.
  Add_Scene_Atom("A", "O", {0.1f, 0.1f, 0.1f}, 1, false);
  Add_Scene_Atom("B", "O", {0.1f, 0.1f, 0.1f}, 1, false);
  // The name has to be read now, since the node that holds it is gone after the deletion.
  const uint32_t deleted = scene.atoms[1].display_list;
  rec().clear();
  Delete_Scene_Atom(2);
  EXPECT_NE(rec().dump.find("DeleteLists " + std::to_string(deleted) + " 1"), std::string::npos);
  // The master list no longer calls the deleted name.
  EXPECT_EQ(list_body(rec().dump, scene.atoms_master).find("CallList " + std::to_string(deleted)), std::string::npos);
  // Atom A must still be called, so a master list that had merely been emptied would not pass.
  EXPECT_NE(list_body(rec().dump, scene.atoms_master).find("CallList"), std::string::npos);
  Add_Scene_Atom("C", "O", {0.1f, 0.1f, 0.1f}, 1, false);
  EXPECT_EQ(labels(), (std::vector<std::string>{"A", "C"}));
  // Deleting the only node leaves an empty master list.
  Delete_Scene_Atom(1);
  Delete_Scene_Atom(1);
  EXPECT_EQ(list_body(rec().dump, scene.atoms_master),
            "NewList " + std::to_string(scene.atoms_master) + " COMPILE\nEndList\n");
}

TEST_F(Lists, ClearingAndHiding) {
  Add_Scene_Atom("H1", "H", {0.1f, 0.1f, 0.1f}, 1, false);
  Add_Scene_Atom("D1", "D", {0.2f, 0.1f, 0.1f}, 1, false);
  Add_Scene_Atom("Hg1", "Hg", {0.3f, 0.1f, 0.1f}, 1, false);
  Add_Scene_Atom("h1", "h", {0.4f, 0.1f, 0.1f}, 1, false);
  Add_Scene_Atom("He1", "He", {0.5f, 0.1f, 0.1f}, 1, false);
  Set_Hydrogens_Hidden(true);
  std::vector<bool> hidden;
  for (const Scene_Atom& a : scene.atoms) hidden.push_back(a.hidden);
  // H and D count as hydrogen. The match is on the whole species and on case, so Hg, He and h stay
  // visible and leave three calls in the master list.
  EXPECT_EQ(hidden, (std::vector<bool>{true, true, false, false, false}));
  EXPECT_EQ(count(list_body(rec().dump, scene.atoms_master), "CallList"), 3);
  Set_Atoms_Hidden(true);
  EXPECT_EQ(count(list_body(rec().dump, scene.atoms_master), "CallList"), 0);
  // Kept because clearing sets atoms_master to 0, and the freed name is looked for afterwards.
  const uint32_t master = scene.atoms_master;
  Clear_Scene_Atoms();
  EXPECT_TRUE(scene.atoms.empty());
  EXPECT_EQ(scene.atoms_master, 0u);
  EXPECT_NE(rec().dump.find("DeleteLists " + std::to_string(master) + " 1"), std::string::npos);
  Set_Atoms_Hidden(false);  // empty: nothing to compile
  EXPECT_EQ(scene.atoms_master, 0u);
  Clear_Scene_Bonds();
  Clear_Magnetic_Atoms();
  // Deleting number 1 from empty lists must simply return.
  Delete_Scene_Bond(1);
  Delete_Magnetic_Atom(1);
  // A magnetic atom frees its whole block of names.
  Scene_Magnetic_Atom m;
  // The block is one name for the node plus an envelope and an edge name per copy: 1 + 3 × 2 = 7,
  // counted from 40. The node is built by hand, so no list was compiled under these names.
  m.copies.resize(3);
  m.envelope = m.edges = true;
  m.display_list = 40;
  scene.magnetic_atoms.push_back(m);
  Delete_Magnetic_Atom(1);
  EXPECT_NE(rec().dump.find("DeleteLists 40 7"), std::string::npos);
}

TEST_F(Lists, DialogEntriesAndFieldDefaults) {
  EXPECT_EQ(List_Atom_Names(), (std::vector<std::string>{"-New atom-   "}));
  EXPECT_EQ(List_Bond_Names(), (std::vector<std::string>{"-New bond-            "}));
  Add_Scene_Atom("O1", "O", {0.1f, 0.1f, 0.1f}, 1, false);
  Add_Scene_Atom("Fe1", "Fe", {0.3f, 0.1f, 0.1f}, 1, false);
  Add_Scene_Connection("Fe", "O", 0, 3, 1, false);
  // Entries follow the list order, with the entry for a new node last. Atom entries are padded to
  // 13 characters: species, a blank, then the label in its field.
  EXPECT_EQ(List_Atom_Names(), (std::vector<std::string>{"O O1         ", "Fe Fe1       ", "-New atom-   "}));
  EXPECT_EQ(List_Bond_Names(), (std::vector<std::string>{"Fe--O                 ", "-New bond-            "}));
  // A label longer than its 10 characters is cut.
  Add_Scene_Atom("Oxygen12345", "O", {0.1f, 0.1f, 0.1f}, 1, false);
  EXPECT_EQ(List_Atom_Names()[2], "O Oxygen1234 ");
  // Only three atoms exist, so number 9 returns placeholder fields instead of failing; number 0
  // does the same for bonds below.
  const Atom_Fields none = Get_Scene_Atom(9);
  EXPECT_EQ(none.label, "???");
  EXPECT_EQ(none.species, "??");
  EXPECT_EQ(none.radius, 1.0f);
  EXPECT_EQ(none.colour, (Rgba{0, 0, 0, 0}));
  EXPECT_TRUE(none.colour_from_table);
  // A valid number returns the species without its padding.
  EXPECT_EQ(Get_Scene_Atom(2).species, "Fe");
  const Bond_Fields nb = Get_Scene_Bond(0);
  EXPECT_EQ(nb.name1, "???");
  EXPECT_EQ(nb.dmax, 2.0f);
  EXPECT_TRUE(nb.by_species);
  EXPECT_EQ(nb.colour, (Rgba{1, 1, 1, 1}));
  EXPECT_EQ(Get_Scene_Bond(1).colour, scene.atoms[1].colour);  // colour1 of the first group
}

TEST_F(Lists, PropagationVectorTable) {
  using Table = std::vector<Vec3>;
  Set_K_Vector(1, {1, 1, 1});  // no table: nothing
  Delete_K_Vector(1);
  EXPECT_FALSE(scene.k_vectors);
  Add_K_Vector({0.5f, 0, 0});
  Add_K_Vector({0, 0.5f, 0});
  Add_K_Vector({0, 0, 0.5f});
  // Numbers outside 1 to 3 leave the table as it is; setting does not extend it.
  Set_K_Vector(5, {9, 9, 9});
  Set_K_Vector(0, {9, 9, 9});
  EXPECT_EQ(*scene.k_vectors, (Table{{0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}}));
  Set_K_Vector(2, {0.25f, 0.25f, 0});
  // The vectors behind the deleted one move up, so the one just set as number 2 becomes number 1.
  Delete_K_Vector(1);
  EXPECT_EQ(*scene.k_vectors, (Table{{0.25f, 0.25f, 0}, {0, 0, 0.5f}}));
  // Deleting from the end keeps the remaining number valid. The emptied table stays present, which
  // differs from the state with no table tested at the start.
  Delete_K_Vector(2);
  Delete_K_Vector(1);
  ASSERT_TRUE(scene.k_vectors);
  EXPECT_TRUE(scene.k_vectors->empty());
  Add_K_Vector({0.1f, 0, 0});
  EXPECT_EQ(*scene.k_vectors, (Table{{0.1f, 0, 0}}));
}

TEST_F(Lists, VectorHelpers) {
  // 9 + 16 + 144 = 169, whose root is 13; the product below is 4 - 10 + 18 = 12.
  EXPECT_EQ(Vector_Norm({3, 4, 12}), 13.0f);
  EXPECT_EQ(Dot_Product({1, 2, 3}, {4, -5, 6}), 12.0f);
  EXPECT_EQ(Normalise_Vector({0, 0, -2}), (Vec3{0, 0, -1}));
  EXPECT_EQ(Normalise_Vector({0, 0, 0}), (Vec3{0, 0, 0}));  // no NaN
}

TEST_F(Lists, EmptyScenesAndRulesMatchingNothingDrawNothing) {
  Draw_Atoms();
  Draw_Bonds();
  EXPECT_EQ(rec().dump, "");
  // A rule that finds no atoms is not stored at all, unlike a rule whose atoms exist but lie out
  // of range.
  Add_Scene_Bond("X1", "Y1", 0, 3, 1, false);
  Add_Scene_Connection("", "", 0, 3, 1, false);
  EXPECT_TRUE(scene.bonds.empty());
  EXPECT_TRUE(Search_Bond_Pairs({}, {}, 0, 1, true).empty());
  // Atoms without a cell: fractional lengths; a box given backwards holds nothing.
  Add_Scene_Atom("O1", "O", {0.1f, 0.1f, 0.1f}, 1, false);
  Add_Scene_Atom("O2", "O", {0.3f, 0.1f, 0.1f}, 1, false);
  // The atoms are 0.2 apart in fractional units, inside 0.1 to 0.25; the lower limit also shuts
  // out zero length.
  Add_Scene_Connection("O", "O", 0.1f, 0.25f, 1, false);
  ASSERT_EQ(scene.bonds.size(), 1u);
  Set_Scene_Box(1, 0, 1, 0, 1, 0);
  Draw_Atoms();
  Draw_Bonds();
  EXPECT_EQ(count(list_body(rec().dump, scene.atoms[0].display_list), "CallList"), 0);
  // Box limits that are not finite or far out: whole cells truncated toward zero, held to
  // ±50, NaN as 0; a NaN box draws nothing and does not hang.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // Truncation, not floor: -1.5 gives -1 and -0.15 gives 0. Infinity is treated like NaN and gives
  // 0, while the finite 1e9 is held to 50.
  for (const auto& [limit, cell] : {std::pair{-1.5f, -1}, std::pair{2.9f, 2}, std::pair{-0.15f, 0}, std::pair{1e9f, 50},
                                    std::pair{-1e9f, -50}, std::pair{nan, 0}, std::pair{inf, 0}})
    EXPECT_EQ(box_cell(limit), cell) << limit;
  // Only the x limits are NaN; that is enough to leave the atom's list without a call.
  Set_Scene_Box(nan, nan, 0, 1, 0, 1);
  Draw_Atoms();
  Draw_Bonds();
  Draw_Unit_Cell();
  EXPECT_EQ(count(list_body(rec().dump, scene.atoms[0].display_list), "CallList"), 0);
}

}  // namespace
