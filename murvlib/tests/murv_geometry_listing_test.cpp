// The distance listings: neighbours and angles against cctbx, golden listings, the restraints
// file and CIF loops, P1 distances, and the capacities and failures of the outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>

#include "geometry_test_support.h"
#include "murvlib/murv_geometry.h"
#include "murvlib/tests/test_support.h"

using namespace murv;

namespace {

const murv_test::Geometry_Structure& structure(const std::string& name) {
  static const auto all = murv_test::read_geometry_structures();
  return *std::find_if(all.begin(), all.end(), [&](auto& s) { return s.name == name; });
}

// Compares a produced text with a golden file; on a difference the text is left beside the
// test program (<name>.actual) for inspection.
::testing::AssertionResult matches_golden(const std::string& text, const std::string& name) {
  const std::string golden = murv_test::read_test_data(name);
  if (text == golden) return ::testing::AssertionSuccess();
  std::ofstream(name + ".actual", std::ios::binary) << text;
  std::istringstream a(text), b(golden);
  std::string la, lb;
  for (int n = 1;; ++n) {
    const bool ea = !std::getline(a, la), eb = !std::getline(b, lb);
    if (ea && eb) break;
    if (ea || eb || la != lb)
      return ::testing::AssertionFailure() << name << " line " << n << ":\n  got  [" << la << "]\n  want [" << lb <<
          "]";
  }
  return ::testing::AssertionFailure() << name << " differs in its line ends";
}

std::string strip(const std::string& t) { return fio::trim(fio::adjustl(t)); }

// A field of a listing line: the central atom's name and a value, or nothing when the line
// is not of that kind.
using Line_Field = std::optional<std::pair<std::string, double>>;

// Line D5: "  (" at column 14, the central atom at 17, the distance as F9.4 at 32.
Line_Field distance_field(const std::string& l) {
  if (l.size() < 41 || l.compare(13, 3, "  (") != 0 || l.compare(21, 3, ")-(") != 0 || l.compare(29, 2, "):") != 0)
    return std::nullopt;
  return std::make_pair(strip(l.substr(16, 5)), std::stod(l.substr(31, 9)));
}

// Line A5: the central atom second, at column 14, the angle after "):" at 27.
Line_Field angle_field(const std::string& l) {
  if (l.size() < 30 || l.compare(0, 5, "    (") != 0 || l.compare(26, 2, "):") != 0) return std::nullopt;
  return std::make_pair(strip(l.substr(13, 5)), std::stod(l.substr(28)));
}

// The values per central atom, sorted; with after, only lines that follow a line beginning
// with it.
template <class Field>
std::map<std::string, std::vector<double>> values_by_atom(const std::string& text, Field field,
                                                          std::string_view after = {}) {
  std::map<std::string, std::vector<double>> out;
  std::istringstream in(text);
  std::string line, previous;
  for (; std::getline(in, line); previous = line) {
    if (!after.empty() && !previous.starts_with(after)) continue;
    if (const Line_Field f = field(line)) out[f->first].push_back(f->second);
  }
  for (auto& [k, v] : out) std::sort(v.begin(), v.end());
  return out;
}

// The angles of the CIF angle loop per central atom (columns 6 to 9), sorted.
std::map<std::string, std::vector<double>> cif_angles_by_atom(const std::string& cif) {
  std::map<std::string, std::vector<double>> out;
  std::istringstream in(cif);
  std::string line;
  bool in_loop = false;
  while (std::getline(in, line)) {
    if (line == "   _geom_angle_publ_flag") {
      in_loop = true;
    } else if (in_loop && line.size() > 27) {
      const std::string value = strip(line.substr(15, 12));
      out[strip(line.substr(5, 4))].push_back(std::stod(value.substr(0, value.find('('))));
    }
  }
  for (auto& [k, v] : out) std::sort(v.begin(), v.end());
  return out;
}

::testing::AssertionResult same_values(const std::vector<double>& got, const std::vector<double>& ref, double tol) {
  if (got.size() != ref.size())
    return ::testing::AssertionFailure() << got.size() << " values, reference " << ref.size();
  for (std::size_t k = 0; k < got.size(); ++k)
    if (std::abs(got[k] - ref[k]) > tol) return ::testing::AssertionFailure() << got[k] << " vs " << ref[k];
  return ::testing::AssertionSuccess();
}

std::vector<double> reference_distances(const murv_test::Pair_Table& pairs, const std::string& name, int i) {
  std::vector<double> v;
  for (const auto& [j, d] : pairs.at(name).at(i)) v.insert(v.end(), d.begin(), d.end());
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

TEST(DistanceListings, DistancesAndAnglesAgreeWithCctbx) {
  const auto pairs = murv_test::read_pair_table();
  const auto angles = murv_test::read_angle_table();
  // Line A5 gives the angle at the central atom (second name); D5 the distance.
  for (const auto& s : murv_test::read_geometry_structures()) {
    SCOPED_TRACE(s.name);
    const Crystal_Cell cell = s.crystal_cell();
    const Space_Group group = s.group();
    const Atom_Site_List atoms = s.atom_list();
    std::ostringstream plain, sigma, cif;
    Print_Distances_Angles(s.dmax, s.dangl, cell, group, atoms, &plain);
    ASSERT_FALSE(err_geom.failed) << err_geom.text();
    Distances_Angles_Restraints(s.dmax, s.dangl, cell, group, atoms, &sigma, false, &cif);
    ASSERT_FALSE(err_geom.failed) << err_geom.text();
    const auto plain_angles = values_by_atom(plain.str(), angle_field, "     Atm-1");
    const auto plain_dist = values_by_atom(plain.str(), distance_field);
    const auto sigma_dist = values_by_atom(sigma.str(), distance_field);
    const auto cif_angles = cif_angles_by_atom(cif.str());
    for (int i = 1; i <= atoms.natoms; ++i) {
      const std::string label = atoms.atom(i).label.trim();
      SCOPED_TRACE(label);
      const std::vector<double> none;
      auto at = [&](const auto& m) { return m.count(label) ? m.at(label) : none; };
      const std::vector<double> ref_angles = angles.count(s.name) && angles.at(s.name).count(i)
          ? angles.at(s.name).at(i) : none;
      EXPECT_TRUE(same_values(at(plain_dist), reference_distances(pairs, s.name, i), 1e-4));
      EXPECT_TRUE(same_values(at(sigma_dist), reference_distances(pairs, s.name, i), 1e-4));
      EXPECT_TRUE(same_values(at(plain_angles), ref_angles, 1.5e-3));
      EXPECT_TRUE(same_values(at(cif_angles), ref_angles, 5e-4));
    }
  }
}

TEST(DistanceListings, GoldenListings) {
  const auto& s = structure("rutile");
  const Crystal_Cell cell = s.crystal_cell();
  const Space_Group group = s.group();
  const Atom_Site_List atoms = s.atom_list();
  std::ostringstream plain;
  Print_Distances_Angles(3.0f, 2.1f, cell, group, atoms, &plain);
  EXPECT_TRUE(matches_golden(plain.str(), "geom_rutile_distances.txt"));
  // Without a unit nothing is written and the table is the same.
  const Coord_Info printed = coord_info;
  Print_Distances_Angles(3.0f, 2.1f, cell, group, atoms);
  EXPECT_EQ(coord_info.Neigh_Dist.flat().size(), printed.Neigh_Dist.flat().size());
  EXPECT_TRUE(std::equal(printed.Neigh_Dist.flat().begin(), printed.Neigh_Dist.flat().end(),
                         coord_info.Neigh_Dist.flat().begin()));
  EXPECT_TRUE(std::equal(printed.Neigh_Trans.flat().begin(), printed.Neigh_Trans.flat().end(),
                         coord_info.Neigh_Trans.flat().begin()));

  std::ostringstream p1list;
  Print_Distances(p1list, 3.0f, cell, group, atoms);
  EXPECT_TRUE(matches_golden(p1list.str(), "geom_rutile_print_distances.txt"));
}

namespace {

// Rutile with standard deviations on the cell and the oxygen position.
struct Rutile_With_Sigmas {
  Crystal_Cell cell;
  Space_Group group;
  Atom_Site_List atoms;
  explicit Rutile_With_Sigmas(std::string_view frame = "A") {
    const auto& s = structure("rutile");
    set_crystal_cell({4.5937f, 4.5937f, 2.9587f}, {90, 90, 90}, cell, frame, Vec3f{0.0003f, 0.0003f, 0.0002f},
                     Vec3f{0, 0, 0});
    group = s.group();
    atoms = s.atom_list();
    atoms.atom(2).x_std = {0.00012f, 0.00012f, 0};
  }
};

}  // namespace

TEST(DistanceListings, StandardDeviationListingRestraintsAndCif) {
  Rutile_With_Sigmas r;
  const std::filesystem::path dir = murv_test::scratch_path("kv_geometry_restraints");
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "rutile.tpcr").string();
  std::filesystem::remove(file);
  std::ostringstream listing, cif;
  Distances_Angles_Restraints(3.0f, 2.1f, r.cell, r.group, r.atoms, &listing, true, &cif, file);
  ASSERT_FALSE(err_geom.failed) << err_geom.text();
  EXPECT_TRUE(matches_golden(listing.str(), "geom_rutile_sigma_listing.txt"));
  EXPECT_TRUE(matches_golden(cif.str(), "geom_rutile_geometry.cif"));
  std::string tpcr;
  ASSERT_TRUE(fio::read_file(file, tpcr).ok());
  EXPECT_TRUE(matches_golden(tpcr, "geom_rutile_restraints.tpcr"));

  // The table holds the deviations; they do not depend on the frame the cell was built in.
  std::vector<float> sigma_a(coord_info.Neigh_Sigma.flat().begin(), coord_info.Neigh_Sigma.flat().end());
  Rutile_With_Sigmas rc("C");
  Distances_Angles_Restraints(3.0f, 2.1f, rc.cell, rc.group, rc.atoms);
  const auto sigma_c = coord_info.Neigh_Sigma.flat();
  ASSERT_EQ(sigma_a.size(), sigma_c.size());
  for (std::size_t k = 0; k < sigma_a.size(); ++k) EXPECT_NEAR(sigma_a[k], sigma_c[k], 2e-7f) << k;
  EXPECT_GT(*std::max_element(sigma_a.begin(), sigma_a.end()), 1e-4f);

  // Without angles: no angle heading, no angle loop.
  std::ostringstream cif2;
  Distances_Angles_Restraints(3.0f, 0.0f, r.cell, r.group, r.atoms, nullptr, true, &cif2, file);
  ASSERT_TRUE(fio::read_file(file, tpcr).ok());
  EXPECT_EQ(tpcr.find("=> Help for possible angle"), std::string::npos);
  EXPECT_NE(tpcr.find("=> Total number of possible angle restraints:     0"), std::string::npos);
  EXPECT_EQ(cif2.str().find("_geom_angle"), std::string::npos);
  EXPECT_NE(cif2.str().find("_geom_bond_distance"), std::string::npos);

  // A file that cannot be created is reported by name, as far as the module's message keeps
  // it; the table is filled all the same.
  const std::string nowhere = (dir / "missing" / "x.tpcr").string();
  Distances_Angles_Restraints(3.0f, 2.1f, r.cell, r.group, r.atoms, nullptr, true, nullptr, nowhere);
  EXPECT_TRUE(err_geom.failed);
  const std::string named = " => Restraints file not written: Cannot open file '" + nowhere + "'";
  EXPECT_TRUE(std::string(err_geom.text()).starts_with(murv_test::module_message(named))) << err_geom.text();
  EXPECT_EQ(coord_info.Neigh_Count(1), 8);
  std::filesystem::remove_all(dir);
}

TEST(DistanceListings, TooManyDistancesStopsWithoutTouchingTheRestraintsFile) {
  Crystal_Cell cell;
  set_crystal_cell({0.5f, 0.5f, 0.5f}, {90, 90, 90}, cell, "A");
  Space_Group p1;
  Set_SpaceGroup("P 1", p1, std::nullopt, std::nullopt, "HAL");
  Atom_Site_List atoms;
  Alloc_Atom_List(2, atoms);
  atoms.atom(1).label = "O";
  atoms.atom(2).label = "O2";
  atoms.atom(2).x = {0.5f, 0.5f, 0.5f};
  const std::filesystem::path file = murv_test::scratch_path("kv_geometry_keep.tpcr");
  ASSERT_TRUE(fio::write_file_atomic(file.string(), "old content\n").ok());
  std::ostringstream cif;
  Distances_Angles_Restraints(2.0f, 1.0f, cell, p1, atoms, nullptr, true, &cif, file.string());
  EXPECT_TRUE(err_geom.failed);
  EXPECT_EQ(err_geom.text(), " => Too many distances around atom:   O");
  EXPECT_EQ(coord_info.Neigh_Count(1), coord_info.Neigh_Max);
  std::string kept;
  ASSERT_TRUE(fio::read_file(file.string(), kept).ok());
  EXPECT_EQ(kept, "old content\n");
  EXPECT_EQ(cif.str().find("loop_\n   _geom_bond"), std::string::npos);
  Print_Distances_Angles(2.0f, 1.0f, cell, p1, atoms);
  EXPECT_EQ(err_geom.text(), " => Too many distances around atom: O");
  std::filesystem::remove(file);
}

TEST(DistanceListings, FullRestraintAndCifStoresAreReported) {
  // 120 atoms scattered through a P1 cell give more distinct distances, bonds and angles
  // than the stores hold.
  Crystal_Cell cell;
  set_crystal_cell({15, 15, 15}, {90, 90, 90}, cell, "A");
  Space_Group p1;
  Set_SpaceGroup("P 1", p1, std::nullopt, std::nullopt, "HAL");
  Atom_Site_List atoms;
  Alloc_Atom_List(120, atoms);
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return float((seed >> 8) & 0xFFFF) / 65536.0f;
  };
  for (int i = 1; i <= 120; ++i) {
    atoms.atom(i).label = fio::line("(a,i3.3)", "A", i);
    atoms.atom(i).x = {next(), next(), next()};
  }
  const std::filesystem::path file = murv_test::scratch_path("kv_geometry_full.tpcr");
  std::ostringstream cif;
  Distances_Angles_Restraints(4.6f, 4.6f, cell, p1, atoms, nullptr, true, &cif, file.string());
  EXPECT_TRUE(err_geom.failed);
  EXPECT_NE(err_geom.text().find("Restraints file: the 500-line lists are full"), std::string_view::npos) <<
      err_geom.text();
  std::string tpcr;
  ASSERT_TRUE(fio::read_file(file.string(), tpcr).ok());
  EXPECT_NE(tpcr.find("=> Total number of independent distances:   500"), std::string::npos);
  EXPECT_NE(tpcr.find(" => Restraints file: the 500-line lists are full"), std::string::npos);
  const std::string c = cif.str();
  EXPECT_NE(c.find("bonds beyond 1500 and"), std::string::npos);
  EXPECT_NE(c.find("angles beyond 6000 are not listed"), std::string::npos);
  std::size_t bond_lines = 0, n = 0;
  for (std::size_t p = c.find(" ?\n"); p != std::string::npos; p = c.find(" ?\n", p + 1)) ++n;
  bond_lines = n;
  EXPECT_GE(bond_lines, 1500u);
  std::filesystem::remove(file);
}

TEST(P1Distances, NeighboursDistinctDistancesAndMatrix) {
  Crystal_Cell cell;
  set_crystal_cell({4, 4, 4}, {90, 90, 90}, cell, "A");
  Space_Group p1;
  Set_SpaceGroup("P 1", p1, std::nullopt, std::nullopt, "HAL");
  Atom_Neighbour_List list;
  Alloc_Atom_Neighbour_List(1, 1, 4.5f, list);
  list.labels(1) = "Fe_1";
  std::ostringstream out;
  P1_dist(4.5f, cell, p1, list, &out);
  ASSERT_FALSE(err_geom.failed) << err_geom.text();
  ASSERT_EQ(list.n_neighbours(1), 6);
  EXPECT_EQ(list.n_distances, 1);
  EXPECT_EQ(list.distance_pairs(1).view(), "Fe  Fe  ");
  const float first[3] = {-1, 0, 0}, last[3] = {1, 0, 0};
  for (int m = 1; m <= 3; ++m) {
    EXPECT_EQ(list.neighbour_translation(m, 1, 1), first[m - 1]);
    EXPECT_EQ(list.neighbour_translation(m, 1, 6), last[m - 1]);
  }
  EXPECT_TRUE(matches_golden(out.str(), "geom_p1_dist.txt"));

  // Without "_" no pair matches: every distance is new.
  list.labels(1) = "FE1";
  P1_dist(4.5f, cell, p1, list);
  EXPECT_EQ(list.n_distances, 6);
  // dmax 0.9 allows no connection at all.
  P1_dist(0.9f, cell, p1, list);
  EXPECT_FALSE(err_geom.failed);
  list.labels(1) = "Fe_1";
  Alloc_Atom_Neighbour_List(1, 1, 4.5f, list);
  set_crystal_cell({0.8f, 4, 4}, {90, 90, 90}, cell, "A");
  P1_dist(0.9f, cell, p1, list);
  EXPECT_EQ(err_geom.text(), "Too many connected atoms! in sub. P1_dist");
  // A list with less neighbour room than the search limit is reported, never overrun.
  set_crystal_cell({2, 2, 2}, {90, 90, 90}, cell, "A");
  Atom_Neighbour_List small;
  Alloc_Atom_Neighbour_List(1, 1, 1.0f, small);  // one slot
  small.labels(1) = "Fe_1";
  P1_dist(2.5f, cell, p1, small);
  EXPECT_TRUE(err_geom.failed);
  EXPECT_NE(err_geom.text().find("room for 1 neighbours"), std::string_view::npos) << err_geom.text();
}

TEST(DistanceListings, InversionBlockLayouts) {
  // Operators combined with the inversion, two per line: with one reduced operator the block
  // is a right half and a blank line; with 24 it fills its 12 lines and ends there.
  struct Case {
    const char* hall;
    int lines;
    const char* first;
  } cases[] = {
      {"-P 1", 2, "                                    => SYMM( 2): -x,-y,-z"},
      {"-P 4 2 3", 12, " => SYMM(25): -x,-y,-z              => SYMM(26): y,-x,-z"},
      {"-P 3", 3, "                                    => SYMM( 4): -x,-y,-z"},  // even numbers go right
  };
  Atom_Site_List none;
  Alloc_Atom_List(0, none);
  Crystal_Cell cell;
  set_crystal_cell({5, 5, 5}, {90, 90, 90}, cell, "A");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hall);
    Space_Group g;
    Set_SpaceGroup(c.hall, g, std::nullopt, std::nullopt, "HAL");
    std::ostringstream out;
    Print_Distances_Angles(3.0f, 2.0f, cell, g, none, &out);  // an empty list writes the block alone
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), std::size_t(2 + c.lines));
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], " => Symmetry operators combined with inversion centre:");
    EXPECT_EQ(fio::trim(lines[2]), c.first);
    EXPECT_EQ(lines[2].size(), 80u);
    const bool ends_blank = fio::len_trim(lines.back()) == 0;
    EXPECT_EQ(ends_blank, c.lines != 12);
  }
  Space_Group acentric;
  Set_SpaceGroup("P 4 2 3", acentric, std::nullopt, std::nullopt, "HAL");
  std::ostringstream out;
  Print_Distances_Angles(3.0f, 2.0f, cell, acentric, none, &out);
  EXPECT_EQ(out.str(), "");
}

TEST(DistanceListings, EquilateralTriangleAngleDeviations) {
  // Sides of 2 A whose ends have isotropic deviations giving 0.01 A on each side: three
  // angles of 60 degrees with 57.29578 * sqrt(3 * 0.005^2) = 0.496 degrees.
  Crystal_Cell cell;
  set_crystal_cell({10, 10, 10}, {90, 90, 90}, cell, "A");
  Space_Group p1;
  Set_SpaceGroup("P 1", p1, std::nullopt, std::nullopt, "HAL");
  Atom_Site_List atoms;
  Alloc_Atom_List(3, atoms);
  const Vec3f x[3] = {{0, 0, 0}, {0.2f, 0, 0}, {0.1f, 0.17320508f, 0}};
  const char* labels[3] = {"Si1", "O1", "O2"};
  for (int i = 1; i <= 3; ++i) {
    atoms.atom(i).label = labels[i - 1];
    atoms.atom(i).x = x[i - 1];
    atoms.atom(i).x_std = {0.000707107f, 0.000707107f, 0.000707107f};
  }
  const std::filesystem::path file = murv_test::scratch_path("kv_geometry_triangle.tpcr");
  std::ostringstream cif;
  Distances_Angles_Restraints(2.5f, 2.5f, cell, p1, atoms, nullptr, true, &cif, file.string());
  ASSERT_FALSE(err_geom.failed) << err_geom.text();
  EXPECT_NEAR(coord_info.Neigh_Sigma(1, 1), 0.01f, 1e-6f);
  EXPECT_NE(cif.str().find(" O1   Si1  O2   60.0(5)            .   .  ?"), std::string::npos) << cif.str();
  std::string tpcr;
  ASSERT_TRUE(fio::read_file(file.string(), tpcr).ok());
  EXPECT_NE(tpcr.find("AFIX    60.000    0.496  Si1  O1  O2"), std::string::npos) << tpcr;
  std::filesystem::remove(file);
}
