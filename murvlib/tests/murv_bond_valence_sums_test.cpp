// Bond-valence sums and the distortion report: rutile and hematite against sums formed with
// cctbx distances and numpy (tools/gen_bond_valence_fixtures.py) and against golden report
// and summary files; the bond rule, missing parameters and the summary file's name on a
// neighbour table built by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "bond_valence_test_support.h"
#include "murvlib/murv_geometry.h"
#include "test_support.h"
#include "murvlib/tests/test_support.h"

using namespace murv;

namespace {

// The tests open summary files by bare relative names such as rutile_sum.bvs, so the working
// directory must stay the one Calc_BVS writes to while a test runs.
class BondValenceSums : public murv_test::Bvs_Folder_Test {};

// The name is at once the job code that names the summary file, the key of the rows in
// bvs_reference.tsv and the middle of the golden file names, so a new structure needs fixtures
// under the same name.
struct Structure {
  const char* name;
  const char* hall;
  Vec3f len, ang;
  std::vector<murv_test::Bvs_Test_Atom> atoms;
};

// Occupancy is site multiplicity over general multiplicity: Ti 2/16 = 0.125 and O 4/16 = 0.25.
// Charges cancel over the cell, 2*4 - 4*2 = 0.
const Structure rutile{"rutile", "-P 4n 2n", {4.5937f, 4.5937f, 2.9587f}, {90, 90, 90},
                       {{"Ti", "Ti", 4.0f, 0.125f, 2, {0, 0, 0}},
                        {"O", "O", -2.0f, 0.25f, 4, {0.30478f, 0.30478f, 0}}}};
const Structure hematite{"hematite", "-R 3 2\"c", {5.0356f, 5.0356f, 13.7489f}, {90, 90, 120},
                         {{"Fe", "Fe", 3.0f, 12.0f / 36.0f, 12, {0, 0, 0.35530f}},
                          {"O", "O", -2.0f, 0.5f, 18, {0.3059f, 0, 0.25f}}}};

// The bond-valence job of the callers: distances, species, parameters, report.
std::string run_job(const Structure& s, std::string_view job) {
  // The order matters: distances need the cell and group, the parameter table needs the species,
  // and the sums need both. The distances reach Calc_BVS through shared library state, not through
  // an argument.
  Crystal_Cell cell;
  set_crystal_cell(s.len, s.ang, cell, "A");
  Space_Group group;
  Set_SpaceGroup(s.hall, group, std::nullopt, std::nullopt, "HAL");
  Bvs_Atom_List list = murv_test::make_bvs_list(s.atoms);
  Atom_Site_List atoms;
  Alloc_Atom_List(list.Num_Atoms, atoms);
  for (int32_t i = 1; i <= list.Num_Atoms; ++i) atoms.atom(i) = list.Atoms(i);
  Distances_Angles_Restraints(3.0f, 0.0f, cell, group, atoms);
  // EXPECT, not ASSERT: a fatal assertion returns without a value and does not compile in a
  // function that returns a string.
  EXPECT_FALSE(err_geom.failed) << err_geom.text();
  Set_Bvs_Species(list, &group.multiplicity);
  Fill_Table_d0(list);
  EXPECT_FALSE(err_bvs.failed) << err_bvs.text();
  std::ostringstream report;
  Calc_BVS(list, report, {}, false, job);
  EXPECT_FALSE(err_bvs.failed) << err_bvs.text();
  return report.str();
}

// Summary line F4: label, Ne, mean distance, distortion, valence, sum.
struct Summary_Atom {
  double ne, dav, distortion, q, bvs;
};
std::map<std::string, Summary_Atom> summary_atoms(const std::string& text, std::vector<double>& gii) {
  std::map<std::string, Summary_Atom> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // The value is taken by position, columns 80 to 86 counted from 0. A shorter line with this
    // mark makes substr or stod throw.
    if (line.rfind(" =>", 0) == 0) {
      gii.push_back(std::stod(line.substr(80, 7)));
      continue;
    }
    if (line.size() < 4 || line.rfind("    ", 0) != 0) continue;
    // Blanking the brackets lets a value with its deviation, such as "2.0000(  11)", be read as
    // two separate numbers.
    for (char& c : line)
      if (c == '(' || c == ')') c = ' ';
    std::istringstream f(line);
    std::string label;
    Summary_Atom a{};
    int sig = 0;
    // The deviation in sig is read just to reach the fields behind it; a repeated label would keep
    // its last line.
    f >> label >> a.ne >> a.dav >> sig >> a.distortion >> a.q >> a.bvs;
    out[label] = a;
  }
  return out;
}

TEST_F(BondValenceSums, RutileAndHematiteMatchIndependentSums) {
  const auto rows = murv_test::read_tsv_file(murv_test::data_path("bvs_reference.tsv"));
  // Without rows the loop below would compare nothing and the test would pass.
  ASSERT_FALSE(rows.empty());
  for (const Structure* s : {&rutile, &hematite}) {
    SCOPED_TRACE(s->name);
    const std::string report = run_job(*s, s->name);
    const std::string summary = murv_test::slurp(std::string(s->name) + "_sum.bvs");
    std::vector<double> gii;
    const auto atoms = summary_atoms(summary, gii);
    // Fatal, because the loop over k indexes gii up to 3.
    ASSERT_EQ(gii.size(), 4u);
    for (const auto& r : rows) {
      if (r[0] == "GII" && r[1] == s->name) {
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(gii[std::size_t(k)], std::stod(r[std::size_t(2 + k)]), 0.006) << k;
      } else if (r[0] == s->name) {
        ASSERT_TRUE(atoms.count(r[1])) << r[1];
        const Summary_Atom& a = atoms.at(r[1]);
        EXPECT_NEAR(a.ne, std::stod(r[2]), 1e-6);  // full occupancies: Ne = N
        // 6e-4 admits a value rounded to three decimals (error up to 0.0005), and 6e-5 one rounded
        // to four.
        EXPECT_NEAR(a.bvs, std::stod(r[3]), 6e-4);
        EXPECT_NEAR(a.dav, std::stod(r[4]), 6e-5);
        EXPECT_NEAR(a.distortion, std::stod(r[5]), 0.01);
        // Sums are positive for anions too, so the charge enters by magnitude: oxygen's -2 is
        // compared as 2.
        EXPECT_NEAR(a.bvs - std::fabs(a.q), std::stod(r[6]), 6e-4);
      }
    }
    EXPECT_EQ(report, murv_test::read_test_data(std::string("bvs_") + s->name + "_report.txt"));
    EXPECT_EQ(summary, murv_test::read_test_data(std::string("bvs_") + s->name + "_sum.bvs"));
    // Writing comes after the comparisons, so a run that renews the golden files still reports the
    // old differences. A fatal failure above leaves them untouched.
    if (std::getenv("KV_WRITE_BVS_GOLDEN")) {
      std::ofstream(std::filesystem::path(KV_TEST_DATA) / (std::string("bvs_") + s->name + "_report.txt")) << report;
      std::ofstream(std::filesystem::path(KV_TEST_DATA) / (std::string("bvs_") + s->name + "_sum.bvs")) << summary;
    }
  }
}

using murv_test::set_neighbours;

TEST_F(BondValenceSums, BondRuleOccupancyAndMissingParameter) {
  // FE+3 bonded to two oxygens (1.9 and 2.1 A, the second half occupied), a like cation at
  // 1.5 A and a bromide at 2.0 A whose pair has no parameter; the bromide has no bond.
  Bvs_Atom_List l = murv_test::make_bvs_list({{"Fe1", "Fe", 3.0f}, {"O1", "O", -2.0f}, {"O2", "O", -2.0f, 0.5f},
                                              {"Br1", "Br", -1.0f}, {"Fe2", "Fe", 3.0f}});
  Set_Bvs_Species(l);
  l.Tolerance = 0.0f;  // works as 20 %
  Fill_Table_d0(l);
  ASSERT_FALSE(err_bvs.failed) << err_bvs.text();
  // One inner list per atom in the order of l, holding neighbour number (from 1), distance and its
  // deviation. Only Fe1 gets neighbours, which leaves the other four without bonds.
  set_neighbours({{{2, 1.9f, 0.001f}, {5, 1.5f, 0.0f}, {3, 2.1f, 0.002f}, {4, 2.0f, 0.0f}}, {}, {}, {}, {}});
  std::ostringstream out;
  Calc_BVS(l, out);
  const std::string report = out.str();
  EXPECT_NE(report.find("   => Warning!! no bond-valence parameter for FE+3-BR-1: its bonds are left out of the sums"),
            std::string::npos);
  EXPECT_NE(report.find(" (Fe1 )-(Br1 ) :  2.0000  no bond-valence parameter: left out"), std::string::npos);
  // The effective number sums the occupancies of the bonded oxygens, 1 + 0.5; Fe2 and Br1 add
  // nothing.
  EXPECT_NE(report.find(" Coordination number:     2      Eff.Coor. number:  1.50  for atom: Fe1 "), std::string::npos);
  // The mean ignores occupancy: (1.9 + 2.1)/2 = 2.0. Its deviation is sqrt(0.001^2 + 0.002^2)/2 =
  // 0.0011, printed as 11 in the last decimals.
  const std::size_t at = report.find(" Average distance  :  2.0000(  11)  Distortion:  ");
  ASSERT_NE(at, std::string::npos);
  // Distortion is the mean squared relative deviation times 10^4: (0.1/2.0)^2 = 0.0025 for both
  // bonds, hence 25.
  EXPECT_NEAR(std::stod(report.substr(at + 50, 8)), 25.0, 0.002);  // 1.9 and 2.1 A
  EXPECT_NE(
      report.find(
          "  => Warning!! atom: Br1        is non-coordinated\n     Increase the tolerance factor for ionic radii\n"),
            std::string::npos);
  // With d0 = 1.759 and B = 0.37 the valences are about 0.683 and 0.5 * 0.398 = 0.199, a sum near
  // 0.882 against the charge 3.
  const double v1 = std::exp((1.759 - 1.9) / 0.37), v2 = 0.5 * std::exp((1.759 - 2.1) / 0.37);
  std::vector<double> gii;
  const auto atoms = summary_atoms(murv_test::slurp("summary.bvs"), gii);
  EXPECT_EQ(atoms.size(), 1u);  // only the bonded atom has a summary line
  EXPECT_NEAR(atoms.at("Fe1").bvs, v1 + v2, 6e-4);
  // Old GII over all five atoms; GII(a) over the bonded one, N_Atoms_UCell 4.5.
  EXPECT_NEAR(gii[0], std::sqrt(std::pow(v1 + v2 - 3.0, 2) / 5.0) * 100.0, 0.006);
  // The divisor is the sum of occupancies, 1 + 1 + 0.5 + 1 + 1 = 4.5, so the index is about
  // 211.8/4.5 = 47.07.
  EXPECT_NEAR(gii[1], std::fabs(v1 + v2 - 3.0) * 100.0 / 4.5, 0.006);
  EXPECT_TRUE(murv_test::slurp("summary.bvs").rfind("  Subroutine Calc_BVS (MKT-DMK, version: March-2005)\n"
                                             "  Title: Summary of Bond-Valence calculations \n", 0) == 0);
}

TEST_F(BondValenceSums, UserLinesReappliedAndJobCodeNamesTheSummary) {
  Bvs_Atom_List l = murv_test::make_bvs_list({{"Fe1", "Fe", 3.0f}, {"O1", "O", -2.0f}});
  Set_Bvs_Species(l);
  Fill_Table_d0(l);
  set_neighbours({{{2, 2.0f, 0.0f}}, {{1, 2.0f, 0.0f}}});
  std::ostringstream out;
  // The line gives cation, anion, d0 and B0; the report must show these two numbers instead of
  // tabulated ones.
  const std::vector<std::string> lines = {"FE+3 O-2 2.0 0.5"};
  Calc_BVS(l, out, lines, true, "abc");
  EXPECT_NE(out.str().find("   (read from external conditions)"), std::string::npos);
  EXPECT_NE(out.str().find("   Type  1: FE+3 with type  2: O-2  d0= 2.000    B0= 0.500   => Reference: Unknown\n"),
            std::string::npos);
  EXPECT_NE(out.str().find("   Cation (Eff. radius): FE+3("), std::string::npos);
  const std::string summary = murv_test::slurp("abc_sum.bvs");
  EXPECT_NE(summary.find("  Title: Summary of Bond-Valence calculations for file: abc.cfl\n"), std::string::npos);
  float s = 0, ss = 0;
  // At d = d0 the valence is exp(0) = 1, and its deviation is 1 * 0.01/0.5 = 0.02.
  Bond_Valence(2.0f, 0.5f, 2.0f, 0.01f, s, ss);
  EXPECT_FLOAT_EQ(s, 1.0f);
  EXPECT_FLOAT_EQ(ss, 0.02f);
}

}  // namespace
