// Coordination polyhedra: ligands from CONN and BOND rules (order, names, the distance
// limit), the position and node lists, NODISPLAY and the master list, deletion.
#include <algorithm>
#include <fstream>

#include "scene_test_support.h"
#include "viewer3d/scene_polyhedra.h"

namespace {

using namespace kvs;
using kvs_test::Scene;

class Polyhedra : public Scene {
 public:
  void SetUp() override {
    Scene::SetUp();
    polyhedra.reset();
  }
  // A perovskite cell of 4 Å: Ti1 in the middle, O1 to O3 on the face centres, so every
  // oxygen is 2 Å from Ti1 and Ti1 has six, four of them one cell away.
  static void perovskite(bool all_oxygens = true) {
    Set_Scene_Cell({4, 4, 4}, {90, 90, 90});
    Set_Scene_Box(0, 1, 0, 1, 0, 1);
    Add_Scene_Atom("Ti1", "Ti", {0.5f, 0.5f, 0.5f}, 1, false, Rgba{0.3f, 0.3f, 0.3f, 1});
    Add_Scene_Atom("O1", "O", {0.5f, 0.5f, 0}, 1, false);
    Add_Scene_Atom("O2", "O", {0.5f, 0, 0.5f}, 1, false);
    if (all_oxygens) Add_Scene_Atom("O3", "O", {0, 0.5f, 0.5f}, 1, false);
  }
};

TEST_F(Polyhedra, OctahedronFromAConnRuleAcrossCellEdges) {
  perovskite();
  Add_Scene_Connection("Ti", "O", 1.5f, 2.1f, 1, false);
  rec().clear();
  Add_Scene_Polyhedron("Ti1", false, std::nullopt, true, {0, 0, 1}, 1.5f);
  ASSERT_EQ(polyhedra.nodes.size(), 1u);
  const Scene_Polyhedron& n = polyhedra.nodes[0];
  EXPECT_EQ(n.name, "Ti1       ");
  ASSERT_EQ(n.records.size(), 1u);
  const Centre_Polyhedra& r = n.records[0];
  EXPECT_EQ(r.ligand_count, 6);
  EXPECT_EQ(r.colour, (Rgba{0.3f, 0.3f, 0.3f, 1}));  // the atom's own colour
  // Ligands one cell away keep their translation: O1 below and above.
  int at_z0 = 0, at_z1 = 0;
  for (const Vec3& l : r.ligands[0]) {
    at_z0 += l == Vec3{0.5f, 0.5f, 0};
    at_z1 += l == Vec3{0.5f, 0.5f, 1};
  }
  EXPECT_EQ(at_z0 + at_z1, 2);
  const std::string pos = list_body(rec().dump, r.display_lists[0]);
  EXPECT_EQ(count(pos, "Begin 0x4"), 8);
  EXPECT_EQ(count(pos, "Begin LINES"), 12);
  EXPECT_NE(pos.find("LineWidth 1.5\nColor3f 0 0 1\n"), std::string::npos);
  EXPECT_NE(pos.find("Vertex3f 2 2 4\n"), std::string::npos);  // Cartesian ångström
  // Box 0..1: translations -1..1 on each axis, the centre inside only untranslated.
  const std::string node = list_body(rec().dump, n.display_list);
  EXPECT_EQ(node, "NewList " + std::to_string(n.display_list) + " COMPILE\nPushMatrix\nTranslatef 0 0 0\nCallList " +
                      std::to_string(r.display_lists[0]) + "\nPopMatrix\nEndList\n");
  ASSERT_TRUE(polyhedra.master);
  EXPECT_NE(list_body(rec().dump, *polyhedra.master).find("CallList " + std::to_string(n.display_list)),
            std::string::npos);
  // A wider box repeats the position's list by whole cells.
  Set_Scene_Box(0, 2, 0, 1, 0, 1);
  rec().clear();
  Draw_Polyhedra();
  EXPECT_EQ(count(list_body(rec().dump, n.display_list), "CallList"), 2);
  EXPECT_NE(rec().dump.find("Translatef 4 0 0\n"), std::string::npos);
  EXPECT_EQ(count(rec().dump, "Begin"), 0);  // the position lists are not recompiled
}

TEST_F(Polyhedra, RulesThatGiveNoPolyhedron) {
  struct Case {
    const char* name;
    void (*rules)();
    const char* label;
  };
  const Case cases[] = {
      {"POLY before any rule", [] {}, "Ti1"},
      {"the label second", [] { Add_Scene_Bond("O1", "Ti1", 1.5f, 2.1f, 1, false); }, "Ti1"},
      {"the label twice", [] { Add_Scene_Bond("Ti1", "Ti1", 1.5f, 4.1f, 1, false); }, "Ti1"},
      {"another case of the label", [] { Add_Scene_Connection("Ti", "O", 1.5f, 2.1f, 1, false); }, "ti1"},
      {"a BOND minimum not below 1.9 without CONN", [] { Add_Scene_Bond("Ti1", "O1", 2.0f, 2.2f, 1, false); },
       "Ti1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    perovskite();
    c.rules();
    Add_Scene_Polyhedron(c.label, false);
    EXPECT_TRUE(polyhedra.nodes.empty());
    EXPECT_FALSE(polyhedra.master);
  }
  // A CONN rule reaching past 2.0 Å (here between oxygens) lets the BOND rule count; its
  // two ligands make no hull, yet the node exists.
  SetUp();
  perovskite();
  Add_Scene_Connection("O", "O", 0, 2.9f, 1, false);
  Add_Scene_Bond("Ti1", "O1", 2.0f, 2.2f, 1, false);
  rec().clear();
  Add_Scene_Polyhedron("Ti1", false);
  ASSERT_EQ(polyhedra.nodes.size(), 1u);
  EXPECT_EQ(polyhedra.nodes[0].records[0].ligand_count, 2);
  const uint32_t pos = polyhedra.nodes[0].records[0].display_lists[0];
  EXPECT_EQ(list_body(rec().dump, pos), "NewList " + std::to_string(pos) + " COMPILE\nEndList\n");
}

TEST_F(Polyhedra, SquarePlanarOriginAtomsAndNoDisplay) {
  // Four coplanar ligands: an empty position list, the node kept.
  perovskite(false);
  Add_Scene_Connection("Ti", "O", 1.5f, 2.1f, 1, false);
  rec().clear();
  Add_Scene_Polyhedron("Ti1", false);
  ASSERT_EQ(polyhedra.nodes.size(), 1u);
  EXPECT_EQ(polyhedra.nodes[0].records[0].ligand_count, 4);
  EXPECT_EQ(count(rec().dump, "Begin"), 0);

  // An atom at the origin and a rule whose group holds no bond: no ligand, no node.
  SetUp();
  Set_Scene_Cell({10, 10, 10}, {90, 90, 90});
  Add_Scene_Atom("C1", "C", {0, 0, 0}, 1, false);
  Add_Scene_Atom("O1", "O", {0.5f, 0.5f, 0.5f}, 1, false);
  Add_Scene_Bond("C1", "O1", 1.0f, 1.5f, 1, false);
  Add_Scene_Polyhedron("C1", false);
  EXPECT_TRUE(polyhedra.nodes.empty());

  // NODISPLAY: built and kept, left out of the master list; two atoms of one label give two
  // records, each with its own colour and ligands.
  SetUp();
  perovskite();
  Add_Scene_Atom("Ti1", "Ti", {0, 0, 0.5f}, 1, false, Rgba{0.9f, 0, 0, 1});  // four O at 2 Å
  Add_Scene_Connection("Ti", "O", 1.5f, 2.1f, 1, false);
  Add_Scene_Polyhedron("Ti1", true);
  Add_Scene_Polyhedron("Ti1", false, Rgba{0, 1, 0, 0.5f});
  ASSERT_EQ(polyhedra.nodes.size(), 2u);
  ASSERT_EQ(polyhedra.nodes[0].records.size(), 2u);
  EXPECT_EQ(polyhedra.nodes[0].records[1].colour, (Rgba{0.9f, 0, 0, 1}));
  // Each atom's species rules are gathered once per atom, so a ligand can come twice (the
  // hull drops the repeat): the distinct ligands are the four oxygens around (0, 0, 0.5).
  auto distinct = [](std::vector<Vec3> l) {
    std::sort(l.begin(), l.end());
    return std::unique(l.begin(), l.end()) - l.begin();
  };
  EXPECT_EQ(distinct(polyhedra.nodes[0].records[0].ligands[0]), 6);
  EXPECT_EQ(distinct(polyhedra.nodes[0].records[1].ligands[0]), 4);
  EXPECT_EQ(polyhedra.nodes[1].records[0].colour, (Rgba{0, 1, 0, 0.5f}));
  rec().clear();
  Compile_Polyhedra_List();
  EXPECT_EQ(rec().dump, "NewList " + std::to_string(*polyhedra.master) + " COMPILE\nCallList " +
                            std::to_string(polyhedra.nodes[1].display_list) + "\nEndList\n");

  // Deleting a node releases its list and every position list; clearing drops the master.
  const std::vector<uint32_t> lists{polyhedra.nodes[0].display_list, polyhedra.nodes[0].records[0].display_lists[0],
                                    polyhedra.nodes[0].records[1].display_lists[0]};
  rec().clear();
  Delete_Scene_Polyhedron(3);
  EXPECT_EQ(rec().dump, "");
  Delete_Scene_Polyhedron(1);
  EXPECT_EQ(polyhedra.nodes.size(), 1u);
  for (uint32_t l : lists) EXPECT_NE(rec().dump.find("DeleteLists " + std::to_string(l) + " 1\n"), std::string::npos);
  const uint32_t master = *polyhedra.master;
  Clear_Scene_Polyhedra();
  EXPECT_TRUE(polyhedra.nodes.empty());
  EXPECT_FALSE(polyhedra.master);
  EXPECT_NE(rec().dump.find("DeleteLists " + std::to_string(master) + " 1\n"), std::string::npos);
}

// A triclinic cell with one Si and twelve O at random places: the ligands of Si against a
// plain numpy distance search over the neighbouring cells.
TEST_F(Polyhedra, LigandsAgreeWithAnIndependentDistanceSearch) {
  std::ifstream in(std::string(KV_TEST_DATA) + "/polyhedra_ligands.txt");
  ASSERT_TRUE(in);
  Vec3 len, ang;
  in >> len[0] >> len[1] >> len[2] >> ang[0] >> ang[1] >> ang[2];
  Set_Scene_Cell(len, ang);
  std::string word;
  int n = 0;
  while (in >> word && word != "ligands") {
    Vec3 x;
    in >> x[0] >> x[1] >> x[2];
    Add_Scene_Atom(word == "Si" ? "Si1" : "O" + std::to_string(++n), word, x, 1, false);
  }
  std::size_t nlig = 0;
  in >> nlig;
  std::vector<Vec3> want(nlig);
  for (Vec3& v : want) in >> v[0] >> v[1] >> v[2];
  Add_Scene_Connection("Si", "O", 1.2f, 3.1f, 1, false);
  Add_Scene_Polyhedron("Si1", false);
  ASSERT_EQ(polyhedra.nodes.size(), 1u);
  std::vector<Vec3> got = polyhedra.nodes[0].records[0].ligands[0];
  std::sort(got.begin(), got.end());
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[i][k], want[i][k], 1e-5) << i;
}

// Positions of one atom that find different numbers of ligands (a rule edited by hand): each
// is drawn with all of its own, none read past them or left out.
TEST_F(Polyhedra, EachPositionKeepsItsOwnLigands) {
  Set_Scene_Cell({10, 10, 10}, {90, 90, 90});
  Set_Scene_Space_Group("P -1");
  Add_Scene_Atom("Si1", "Si", {0.2f, 0.2f, 0.2f}, 1, false);
  ASSERT_EQ(scene.atoms[0].copies.size(), 2u);
  const Vec3 a = scene.atoms[0].copies[0], b = scene.atoms[0].copies[1];
  Scene_Bond& rule = scene.bonds.emplace_back();
  rule.name1 = pad("Si1", 10);
  rule.name2 = pad("O1", 10);
  rule.dmin = 1.0f;
  Bond_Group& g = rule.groups.emplace_back();
  const float t[4][3] = {{0.1f, 0.1f, 0.1f}, {0.1f, -0.1f, -0.1f}, {-0.1f, 0.1f, -0.1f}, {-0.1f, -0.1f, 0.1f}};
  for (const auto& d : t) g.pairs.push_back({a[0], a[1], a[2], a[0] + d[0], a[1] + d[1], a[2] + d[2]});
  const float o[6][3] = {{0.1f, 0, 0}, {-0.1f, 0, 0}, {0, 0.1f, 0}, {0, -0.1f, 0}, {0, 0, 0.1f}, {0, 0, -0.1f}};
  for (const auto& d : o) g.pairs.push_back({b[0], b[1], b[2], b[0] + d[0], b[1] + d[1], b[2] + d[2]});
  rec().clear();
  Add_Scene_Polyhedron("Si1", false);
  ASSERT_EQ(polyhedra.nodes.size(), 1u);
  const Centre_Polyhedra& r = polyhedra.nodes[0].records[0];
  EXPECT_EQ(r.ligand_count, 4);
  EXPECT_EQ(r.ligands[0].size(), 4u);
  EXPECT_EQ(r.ligands[1].size(), 6u);
  EXPECT_EQ(count(list_body(rec().dump, r.display_lists[0]), "Begin 0x4"), 4);
  EXPECT_EQ(count(list_body(rec().dump, r.display_lists[1]), "Begin 0x4"), 8);
}

}  // namespace
