// Cost functions on neighbour tables built by hand, and the bond-valence map: file layout,
// storage order, the distance limit and the probe species.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bond_valence_test_support.h"
#include "murvlib/murv_geometry.h"

using namespace murv;

namespace {

using murv_test::set_neighbours;

class BondValenceCostMap : public murv_test::Bvs_Folder_Test {};

Bvs_Atom_List ready_list(const std::vector<murv_test::Bvs_Test_Atom>& atoms) {
  Bvs_Atom_List l = murv_test::make_bvs_list(atoms);
  Set_Bvs_Species(l);
  Fill_Table_d0(l);
  EXPECT_FALSE(err_bvs.failed) << err_bvs.text();
  return l;
}

TEST_F(BondValenceCostMap, LikePairsRepelInBothForms) {
  Bvs_Atom_List l = ready_list({{"Fe1", "Fe", 3.0f}, {"Fe2", "Fe", 3.0f}, {"O1", "O", -2.0f}});
  const float sum_r = l.Radius(1) + l.Radius(1);
  const float d = 0.8f * sum_r;
  set_neighbours({{{2, d}}, {{1, d}}, {}});
  float gii = 0, rep = 0, energy = 0;
  Cost_Bvs(l, gii, &rep);
  EXPECT_NEAR(rep, 2.0f, 1e-4f);  // 1 per entry, both sides
  Cost_Bvs_Coulomb_Rep(l, gii, energy);
  EXPECT_NEAR(energy, 2.0 * (std::pow(1.25, 18) + 9.0 / double(d)), 1e-2);
}

TEST_F(BondValenceCostMap, GiiFormsAndEffectiveCoordination) {
  // No bonds at all: |r1| = 3 for both atoms, weights adding up to N_Atoms_UCell.
  Bvs_Atom_List none = ready_list({{"Fe1", "Fe", 3.0f}, {"N1", "N", -3.0f}});
  none.Atoms(1).free_values[2] = 7.0f;
  set_neighbours({{}, {}});
  float mean = 0, rms = 0;
  Cost_Bvs(none, mean);
  Cost_Bvs(none, rms, nullptr, true);
  EXPECT_FLOAT_EQ(mean, 300.0f);
  EXPECT_FLOAT_EQ(rms, 300.0f);
  EXPECT_EQ(none.Atoms(1).free_values[2], 0.0f);

  // Every sum equal to the charge: MG+2 with two bonds of valence 1, O-2 likewise.
  Bvs_Atom_List l = ready_list({{"Mg1", "Mg", 2.0f}, {"O1", "O", -2.0f, 0.5f}});
  l.Atoms(2).free_values[0] = 1.0f;
  const float d0 = bond_valence_state.Table_d0(1, 2);
  set_neighbours({{{2, d0}, {2, d0}}, {{1, d0}, {1, d0}}});
  float gii = -1, energy = -1;
  Cost_Bvs(l, gii, nullptr, true);
  EXPECT_EQ(gii, 0.0f);
  Cost_Bvs_Coulomb_Rep(l, gii, energy);
  EXPECT_EQ(gii, 0.0f);
  EXPECT_EQ(energy, 0.0f);  // unlike pairs never enter the energy
  EXPECT_EQ(l.Atoms(1).free_values[2], 2.0f);
}

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string s; std::getline(in, s);) out.push_back(s);
  return out;
}

std::vector<double> map_values(const std::vector<std::string>& lines) {
  std::vector<double> v;
  for (std::size_t k = 4; k < lines.size(); ++k)
    for (std::size_t c = 0; c + 12 <= lines[k].size(); c += 12) v.push_back(std::stod(lines[k].substr(c, 12)));
  return v;
}

// A cubic cell of 4 A: CO+2 at (1/2, 0, 0), O-2 at (0, 0, 0.45), 2.0 and 1.8 A from the origin.
struct Map_Setup {
  Crystal_Cell cell;
  Space_Group group;
  Bvs_Atom_List list;
};
Map_Setup cobalt_oxide() {
  Map_Setup m;
  set_crystal_cell({4, 4, 4}, {90, 90, 90}, m.cell, "A");
  Set_SpaceGroup("P 1", m.group, std::nullopt, std::nullopt, "HAL");
  m.list = ready_list({{"Co1", "Co", 2.0f, 1.0f, 1, {0.5f, 0, 0}}, {"O1", "O", -2.0f, 1.0f, 1, {0, 0, 0.45f}}});
  return m;
}

TEST_F(BondValenceCostMap, ProbeSpeciesIsMatchedExactly) {
  Map_Setup m = cobalt_oxide();
  // Drmax = 2.0: both cobalt images at exactly 2.0 A count, the oxygen at 1.8 A has no
  // parameter with an O-2 probe. Taking CO+2 for O-2 would give exp((d0 - 1.8)/B0) instead.
  Bvs_Map(m.list, m.group, m.cell, "one", 1, 1, 1, "o-2 ", 2.0f);
  ASSERT_FALSE(err_bvs.failed) << err_bvs.text();
  const auto lines = lines_of("one.map");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[3], "     1     1     1     0     0     0     0     0     0");
  const double d0 = bond_valence_state.Table_d0(1, 2), b0 = bond_valence_state.Table_B0(1, 2);
  EXPECT_NEAR(map_values(lines)[0], 2.0 * std::exp((d0 - 2.0) / b0), 1e-4);

  Bvs_Map(m.list, m.group, m.cell, "small", 1, 1, 1, "O-2 ", 1.9f);  // nothing within reach
  EXPECT_EQ(lines_of("small.map")[4], " 0.00000E+00");

  Bvs_Map(m.list, m.group, m.cell, "none", 1, 1, 1, "LI+1", 2.0f);
  EXPECT_TRUE(err_bvs.failed);
  EXPECT_EQ(err_bvs.text(), "The point atom LI+1 is not in the Species Table");
  EXPECT_FALSE(std::filesystem::exists("none.map"));
}

TEST_F(BondValenceCostMap, MapLayoutAndStorageOrder) {
  Map_Setup m = cobalt_oxide();
  Bvs_Map(m.list, m.group, m.cell, "grid", 2, 3, 4, "O-2", 2.5f);
  Bvs_Map(m.list, m.group, m.cell, "column", 1, 1, 4, "O-2", 2.5f);
  ASSERT_FALSE(err_bvs.failed) << err_bvs.text();
  const auto lines = lines_of("grid.map");
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "BVS Calculations using Quendale Program");
  EXPECT_EQ(lines[1], " BVS ");
  EXPECT_EQ(lines[2], "      4.0000      4.0000      4.0000     90.000  90.000  90.000");
  EXPECT_EQ(lines[3], "     2     3     4     0     1     0     2     0     3");
  for (int k = 4; k < 7; ++k) EXPECT_EQ(lines[std::size_t(k)].size(), 96u);
  const auto grid = map_values(lines), column = map_values(lines_of("column.map"));
  ASSERT_EQ(grid.size(), 24u);
  // c runs fastest: the first four values are the points (0, 0, z) of the 1 x 1 x 4 map.
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(grid[k], column[k]) << k;
  EXPECT_NE(column[0], column[2]);
}

}  // namespace
