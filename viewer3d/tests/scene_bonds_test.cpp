// Bond rules: group order, the same-atom rules, range ends, label case, missing names,
// colours, the bond lists in the box, the new search after a change, and bond counts
// against gemmi's neighbour search.
#include <fstream>

#include "scene_test_support.h"

namespace {

using namespace kvs;
using kvs_test::Scene;

using Bonds = Scene;

// The couples of a rule as (i, j) read back from the group colours: atom i has red i/10 and
// atom j has green j/10.
std::vector<std::pair<int, int>> couples(const Scene_Bond& b) {
  std::vector<std::pair<int, int>> r;
  for (const Bond_Group& g : b.groups) r.emplace_back(
      int(std::lround(g.colour1[0] * 10)), int(std::lround(g.colour2[1] * 10)));
  return r;
}

void add_numbered(std::string_view species, int count, float x0) {
  for (int i = 1; i <= count; ++i)
    Add_Scene_Atom(std::string(species) + std::to_string(i), species, {x0 + 0.1f * float(i), 0.3f, 0.3f}, 1, false,
                   Rgba{float(i) / 10, float(i) / 10, 0, 1});
}

TEST_F(Bonds, GroupOrderOfConnectionRules) {
  Set_Scene_Cell({10, 10, 10}, {90, 90, 90});
  add_numbered("Fe", 2, 0.0f);
  add_numbered("O", 3, 0.5f);
  Add_Scene_Connection("Fe", "O", 0, 3, 1, false);
  Add_Scene_Connection("O ", "O ", 0, 3, 1, false);
  ASSERT_EQ(scene.bonds.size(), 2u);
  EXPECT_EQ(couples(scene.bonds[0]),
            (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}}));
  EXPECT_EQ(couples(scene.bonds[1]),
            (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {2, 2}, {3, 1}, {3, 2}, {3, 3}}));
  EXPECT_EQ(scene.bonds[0].name1, "Fe        ");
  EXPECT_TRUE(scene.bonds[0].by_species);
  EXPECT_FALSE(scene.bonds[0].colour_given);
  // Fe1 at x = 1 Å and O1 at 6 Å: 5 Å apart, nothing in range: one zero pair.
  ASSERT_EQ(scene.bonds[0].groups[0].pairs.size(), 1u);
  EXPECT_EQ(scene.bonds[0].groups[0].pairs[0], (std::array<float, 6>{}));
}

TEST_F(Bonds, AnAtomWithItselfNeverPairsACopyWithItself) {
  Set_Scene_Cell({2.5f, 2.5f, 2.5f}, {90, 90, 90});
  Add_Scene_Atom("O1", "O", {0.5f, 0.5f, 0.5f}, 1, false);
  Add_Scene_Bond("O1", "O1", 0, 3, 1, false);
  ASSERT_EQ(scene.bonds.size(), 1u);
  const auto& pairs = scene.bonds[0].groups[0].pairs;
  // The six neighbours at 2.5 Å, each found from t and -t (one copy, q = p): 6 pairs; the
  // t = 0 pair (length 0) is never a bond.
  EXPECT_EQ(pairs.size(), 6u);
  for (const auto& p : pairs) EXPECT_FALSE(p[0] == p[3] && p[1] == p[4] && p[2] == p[5]);
}

TEST_F(Bonds, RangeEndsLabelsAndColours) {
  Set_Scene_Cell({8, 8, 8}, {90, 90, 90});
  Add_Scene_Atom("Fe1", "Fe", {0.125f, 0.5f, 0.5f}, 1, false);
  Add_Scene_Atom("O1", "O", {0.375f, 0.5f, 0.5f}, 1, false);  // 2 Å from Fe1, exactly
  struct Case {
    std::string_view a, b;
    float dmin, dmax;
    std::size_t rules, pairs;
  };
  for (const Case& k : {Case{"Fe1", "O1", 2.0f, 2.5f, 1, 1}, Case{"Fe1", "O1", 1.5f, 2.0f, 1, 1},
                        Case{"Fe1", "O1", 2.01f, 2.5f, 1, 1}, Case{"fe1", "O1", 0, 3, 0, 0},
                        Case{"Fe1", "O2", 0, 3, 0, 0}, Case{"Fe1 ", "O1", 0, 3, 1, 1}}) {
    scene.bonds.clear();
    Add_Scene_Bond(k.a, k.b, k.dmin, k.dmax, 1, false);
    ASSERT_EQ(scene.bonds.size(), k.rules) << k.a << " " << k.b;
    if (!k.rules) continue;
    const auto& p = scene.bonds[0].groups[0].pairs;
    const bool zero = p.size() == 1 && p[0] == std::array<float, 6>{};
    EXPECT_EQ(zero ? 0u : p.size(), k.dmin > 2.0f ? 0u : k.pairs) << k.dmin << " " << k.dmax;
  }
  scene.bonds.clear();
  Add_Scene_Bond("Fe1", "O1", 0, 3, 1, false, Rgba{0, 1, 0, 1});
  EXPECT_EQ(scene.bonds[0].groups[0].colour1, (Rgba{0, 1, 0, 1}));
  EXPECT_EQ(scene.bonds[0].groups[0].colour2, (Rgba{0, 1, 0, 1}));
  Add_Scene_Bond("Fe1", "O1", 0, 3, 1, false);
  EXPECT_EQ(scene.bonds[1].groups[0].colour1, scene.atoms[0].colour);
  EXPECT_EQ(scene.bonds[1].groups[0].colour2, scene.atoms[1].colour);
}

TEST_F(Bonds, BondListDrawsHalvesInTheBoxOnly) {
  Set_Scene_Cell({8, 8, 8}, {90, 90, 90});
  Set_Scene_Box(0, 1, 0, 1, 0, 1);
  Add_Scene_Atom("Fe1", "Fe", {0.125f, 0.5f, 0.5f}, 1, false);
  Add_Scene_Atom("O1", "O", {0.375f, 0.5f, 0.5f}, 1, false);
  rec().clear();
  Add_Scene_Bond("Fe1", "O1", 1, 2.5f, 0.5f, false);
  const std::string body = list_body(rec().dump, scene.bonds[0].display_list);
  // One bond of the translations -1..1 lies inside the box: two halves along +x, each 1 Å.
  EXPECT_EQ(count(body, "CallList"), 2);
  EXPECT_NE(
      body.find(
          "Translatef 1 4 4\nRotatef 0 0 0 1\nRotatef 0 0 1 0\nMaterialfv FRONT_AND_BACK AMBIENT_AND_DIFFUSE 0.62 0.31 "
          "0.01 1\nScalef 1 0.5 0.5"), std::string::npos) << body;
  EXPECT_EQ(count(body, "Scalef 1 0.5 0.5"), 2);
  EXPECT_NE(
      body.find(
          "Translatef 2 4 4\nRotatef 0 0 0 1\nRotatef 0 0 1 0\nMaterialfv FRONT_AND_BACK AMBIENT_AND_DIFFUSE 0.8 0.1 "
          "0.1 1"), std::string::npos);
  // Moved so that the second end leaves the box in every translation: nothing drawn.
  Set_Scene_Box(0, 0.3f, 0, 1, 0, 1);
  frame.cell_changed = frame.symmetry_changed = false;
  rec().clear();
  Draw_Bonds();
  EXPECT_EQ(count(list_body(rec().dump, scene.bonds[0].display_list), "CallList"), 0);
}

TEST_F(Bonds, GroupsAreSearchedAgainAfterACellOrPositionChange) {
  Set_Scene_Cell({10, 10, 10}, {90, 90, 90});
  Add_Scene_Atom("Fe1", "Fe", {0.1f, 0.5f, 0.5f}, 1, false);
  Add_Scene_Atom("O1", "O", {0.3f, 0.5f, 0.5f}, 1, false);
  Add_Scene_Bond("Fe1", "O1", 1.5f, 2.5f, 1, false);
  EXPECT_EQ(scene.bonds[0].groups[0].pairs.size(), 1u);
  EXPECT_NE(scene.bonds[0].groups[0].pairs[0], (std::array<float, 6>{}));
  frame.cell_changed = frame.symmetry_changed = frame.box_changed = false;
  Set_Scene_Cell({20, 10, 10}, {90, 90, 90});  // now 4 Å apart
  Draw_Atoms();
  Draw_Bonds();
  EXPECT_EQ(scene.bonds[0].groups[0].pairs[0], (std::array<float, 6>{}));
  frame.cell_changed = false;
  Modify_Scene_Atom(2, [] { Atom_Changes c; c.position = Vec3{0.2f, 0.5f, 0.5f}; return c; }());  // 2 Å again
  Draw_Atoms();
  Draw_Bonds();
  EXPECT_NE(scene.bonds[0].groups[0].pairs[0], (std::array<float, 6>{}));
}

TEST_F(Bonds, BondCountsAgreeWithGemmiNeighbourSearch) {
  std::ifstream in(std::string(KV_TEST_DATA) + "/bond_counts.txt");
  ASSERT_TRUE(in);
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    SetUp();
    std::vector<std::string> f;
    for (std::size_t b = 0, e; (e = line.find('|', b)) != std::string::npos || b < line.size(); b = e + 1) {
      if (e == std::string::npos) e = line.size();
      f.push_back(line.substr(b, e - b));
    }
    ASSERT_EQ(f.size(), 5u) << line;
    std::istringstream cell(f[1]);
    Vec3 len, ang;
    cell >> len[0] >> len[1] >> len[2] >> ang[0] >> ang[1] >> ang[2];
    Set_Scene_Cell(len, ang);
    Set_Scene_Space_Group(f[0]);
    ASSERT_GT(frame.space_group.multiplicity, 1) << f[0];
    std::istringstream atoms(f[2]);
    for (std::string atom; std::getline(atoms, atom, ';');) {
      std::istringstream a(atom);
      std::string el;
      Vec3 x;
      a >> el >> x[0] >> x[1] >> x[2];
      Add_Scene_Atom(el + "1", el, x, 1, false);
    }
    std::istringstream rule(f[3]);
    std::string e1, e2;
    float dmin, dmax;
    rule >> e1 >> e2 >> dmin >> dmax;
    Add_Scene_Connection(e1, e2, dmin, dmax, 1, false);
    ASSERT_EQ(scene.bonds.size(), 1u);
    std::size_t n = 0;
    for (const Bond_Group& g : scene.bonds[0].groups)
      for (const auto& p : g.pairs) n += p != std::array<float, 6>{};
    EXPECT_EQ(int(n), std::stoi(f[4])) << line;
    ++rows;
  }
  EXPECT_EQ(rows, 6);
}

}  // namespace
