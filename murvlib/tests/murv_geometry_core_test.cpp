// Elementary geometry, rotation matrices and Euler-type angles, the neighbour table (against
// cctbx pair tables) and point lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "geometry_test_support.h"
#include "murvlib/murv_geometry.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/tests/test_support.h"

using namespace murv;

namespace {

::testing::AssertionResult matrices_near(const fio::Mat3f& a, const fio::Mat3f& b, float tol) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (std::abs(a(i, j) - b(i, j)) > tol)
        return ::testing::AssertionFailure() << "element (" << i << "," << j << "): " << a(i, j) << " vs " << b(i, j);
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(Torsion, SignAndDegenerateCases) {
  // IUPAC: seen along p2 -> p3 (+z), p4 turned clockwise from p1 gives a positive torsion, as
  // the triple product of the bond vectors is then positive; anti-periplanar is +180.
  const Vec3f p1{1, 0, 0}, p2{0, 0, 0}, p3{0, 0, 1};
  // With p1 on x, the middle bond on z and p4 at height 1, the torsion is the polar angle of p4 in
  // the xy plane: (0.5, 0.866) gives atan2(0.866, 0.5) = 60 degrees, and a negative y turns the
  // sign.
  struct Case {
    Vec3f p4;
    float expected;
  } cases[] = {{{0, 1, 1}, 90.0f}, {{0, -1, 1}, -90.0f}, {{-1, 0, 1}, 180.0f}, {{1, 0, 1}, 0.0f},
               {{0.5f, 0.8660254f, 1}, 60.0f}, {{0.5f, -0.8660254f, 1}, -60.0f}};
  for (const Case& c : cases) {
    EXPECT_NEAR(Dihedral_Angle_Points(p1, p2, p3, c.p4), c.expected, 1e-4f) << c.p4[0] << "," << c.p4[1];
    // The vector form takes the bonds p2-p1, p3-p2 and p4-p3, hence the z of p4 less 1. The
    // comparison is exact: both forms have to give the same float.
    EXPECT_EQ(Dihedral_Angle_Vectors({-1, 0, 0}, {0, 0, 1}, {c.p4[0], c.p4[1], c.p4[2] - 1}),
              Dihedral_Angle_Points(p1, p2, p3, c.p4));
  }
  EXPECT_EQ(Dihedral_Angle_Points({0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {1, 0, 2}), 0.0f);  // collinear
  EXPECT_EQ(Dihedral_Angle_Points(p1, p2, p2, {0, 1, 1}), 0.0f);                         // zero bond
}

TEST(Reductions, AnglesAndCoordinates) {
  // Whole turns are removed: 10 - 4 pi = -2.56637, and the float just above pi becomes -3.1415925.
  // The last row shows that large negative input need not end within -pi to pi: -25 + 6 pi =
  // -6.150444 is left as it is.
  struct { float a, expected; } angles[] = {
      {4.712389f, -1.5707964f}, {-1.5707964f, -1.5707964f}, {10.0f, -2.5663705f},
      {3.1415927f, -3.1415925f}, {-25.0f, -6.150444f}};
  for (auto c : angles) EXPECT_FLOAT_EQ(Angle_Mod_Pi(c.a), c.expected) << c.a;
  const float in[] = {4.712389f, 10.0f};
  EXPECT_EQ(Angle_Mod_Pi_Vec(in), (std::vector<float>{Angle_Mod_Pi(in[0]), Angle_Mod_Pi(in[1])}));

  // -0.25 moves up into the cell, while -10.25 loses ten cells and stays at -0.25. The last two
  // rows need a snap to zero: EXPECT_FLOAT_EQ against 0 leaves practically no slack, so 1e-8
  // returned unchanged would fail.
  struct { float x, expected; } coords[] = {{1.25f, 0.25f}, {-0.25f, 0.75f}, {-10.25f, -0.25f},
                                            {0.9999999f, 0.0f}, {1e-8f, 0.0f}};
  for (auto c : coords) EXPECT_FLOAT_EQ(Reduce_To_Cell(c.x), c.expected) << c.x;
}

TEST(VectorAngles, PlainAndUnderMetric) {
  const float u[] = {1, 0, 0}, v[] = {0, 1, 0}, zero[] = {0, 0, 0};
  const int32_t iu[] = {1, 0, 0}, iv[] = {0, 1, 0};
  // The metric of a cell with unit edges and gamma = 120: u.G.v = -0.5 with both lengths 1 gives
  // acos(-0.5) = 120 degrees, where the plain product 0 gives 90.
  const float hex[9] = {1, -0.5f, 0, -0.5f, 1, 0, 0, 0, 1};
  const fio::MatrixView<const float> g(hex, 3, 3);
  EXPECT_FLOAT_EQ(Vector_Angle_Real(u, v), 90.0f);
  EXPECT_FLOAT_EQ(Vector_Angle_Real(u, v, g), 120.0f);
  EXPECT_EQ(Vector_Angle_Real(u, zero), 0.0f);
  EXPECT_FLOAT_EQ(Vector_Angle_Int(iu, iv), 90.0f);
  EXPECT_FLOAT_EQ(Vector_Angle_Int(iu, iv, g), 120.0f);
}

TEST(Distances, FractionalSphericalAndCartesian) {
  Crystal_Cell cell;
  set_crystal_cell({4, 5, 6}, {90, 90, 90}, cell, "A");
  EXPECT_FLOAT_EQ(Distance_Fract({0, 0, 0}, {1, 1, 0}, cell), std::sqrt(41.0f));  // no lattice reduction
  // The same numbers are read in two ways: as spherical coordinates they are unit vectors at right
  // angles, sqrt(2) apart; as Cartesian ones they differ by 90 in the third component. Cartesian
  // is the default, and the unknown letter X gives 0.
  EXPECT_FLOAT_EQ(Distance_Sph_Cart({1, 90, 0}, {1, 90, 90}, "S"), std::sqrt(2.0f));
  EXPECT_FLOAT_EQ(Distance_Sph_Cart({1, 90, 0}, {1, 90, 90}, "c"), 90.0f);
  EXPECT_FLOAT_EQ(Distance_Sph_Cart({1, 90, 0}, {1, 90, 90}), 90.0f);
  EXPECT_EQ(Distance_Sph_Cart({1, 90, 0}, {1, 90, 90}, "X"), 0.0f);
}

TEST(Distances, StandardDeviationFromCellAndPositions) {
  Crystal_Cell cell;
  set_crystal_cell({4, 4, 4}, {90, 90, 90}, cell, "A", Vec3f{0.002f, 0, 0}, Vec3f{0, 0, 0});
  Deriv_Orth deriv;
  // The derivatives come from the finished cell, so this follows set_crystal_cell and uses the
  // same frame letter. The exact cell below has equal edges and angles and can therefore share
  // them.
  get_deriv_orth_cell(cell, deriv, "A");
  float d = 0, sd = 0;
  Distance_With_Sigma(cell, deriv, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, d, sd);
  EXPECT_FLOAT_EQ(d, 4.0f);
  EXPECT_FLOAT_EQ(sd, 0.002f);  // sigma_d = sigma_a along a
  Crystal_Cell exact;
  set_crystal_cell({4, 4, 4}, {90, 90, 90}, exact, "A");
  Distance_With_Sigma(exact, deriv, {0, 0, 0}, {1, 0, 0}, {0.001f, 0, 0}, {0, 0, 0}, d, sd);
  EXPECT_FLOAT_EQ(sd, 0.004f);  // a times the fractional sigma
  Distance_With_Sigma(exact, deriv, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, d, sd);
  EXPECT_EQ(sd, 0.0f);
  Distance_With_Sigma(cell, deriv, {0.3f, 0, 0}, {0.3f, 0, 0}, {0.01f, 0, 0}, {0, 0, 0}, d, sd);
  EXPECT_EQ(d, 0.0f);
  EXPECT_EQ(sd, 0.0f);  // coincident positions: defined, not a division by zero
}

TEST(Rotations, AxisMatricesAndEulerMatricesAgainstScipy) {
  const fio::Mat3f rz = Matrix_Rot_Z(90, "D");
  EXPECT_NEAR(rz(2, 1), 1.0f, 1e-7f);
  EXPECT_NEAR(rz(1, 1), 0.0f, 1e-7f);
  EXPECT_TRUE(matrices_near(Matrix_PhiTheChi(0.7f, 0, 0), Matrix_Rot_Z(0.7f), 1e-7f));
  EXPECT_TRUE(matrices_near(Matrix_PhiTheChi(0, 0.7f, 0), Matrix_Rot_Y(0.7f), 1e-7f));
  EXPECT_TRUE(matrices_near(Matrix_Rot_X(90, "d"), fio::Mat3f::from_rows({{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}}), 1e-7f));

  const auto rows = murv_test::read_tsv_file(murv_test::data_path("geom_euler.tsv"));
  ASSERT_EQ(rows.size(), 24u);
  for (const auto& r : rows) {
    const float phi = std::stof(r[1]), theta = std::stof(r[2]), chi = std::stof(r[3]);
    fio::Mat3f ref;
    // Columns 4 to 12 hold the reference matrix row by row: k = 5 goes to element (2,3).
    for (int k = 0; k < 9; ++k) ref(k / 3 + 1, k % 3 + 1) = std::stof(r[std::size_t(4 + k)]);
    SCOPED_TRACE(r[0] + " " + r[1] + " " + r[2] + " " + r[3]);
    // The Euler convention turns the first angle 90 degrees more and the third 90 less.
    const fio::Mat3f m = r[0] == "ZYZ" ? Matrix_PhiTheChi(phi, theta, chi, "D")
                                       : Matrix_PhiTheChi(phi + 90, theta, chi - 90, "D");
    EXPECT_TRUE(matrices_near(m, ref, 2e-6f));
    if (r[0] != "ZYZ") continue;
    float p = 0, t = 0, c = 0;
    Init_Err_Geom();
    Get_PhiTheChi(m, p, t, c, "D");
    EXPECT_FALSE(err_geom.failed);
    // The recovered angles are compared through their matrix, since different triples can describe
    // one rotation: at theta = 0 the matrix depends on phi + chi alone. The bound is wider because
    // the values pass through float angles a second time.
    EXPECT_TRUE(matrices_near(Matrix_PhiTheChi(p, t, c, "D"), ref, 5e-6f));
  }
}

TEST(Rotations, AxisAndAngleOfMatrices) {
  // The axes are not unit vectors. At 90 degrees about z the component is r(1,2) - r(2,1) = -1 - 1
  // = -2, a length of 2 sin(angle). That difference vanishes at 180 degrees, where the expected
  // sqrt(2) equals sqrt(1 + r) for the diagonal element r = 1. The identity has a zero axis, so a
  // caller that normalises must allow for it.
  struct Case {
    fio::Mat3f r;
    float angle;
    Vec3f axis;
  } cases[] = {
      {fio::Mat3f::identity(), 0, {0, 0, 0}},
      {Matrix_Rot_Z(90, "D"), 90, {0, 0, -2}},  // the axis points against the right-handed one
      {fio::Mat3f::from_rows({{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}), 180, {0, std::sqrt(2.0f), 0}},
      {fio::Mat3f::from_rows({{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}), 180, {std::sqrt(2.0f), 0, 0}},
  };
  for (const Case& c : cases) {
    Vec3f axis;
    float angle = -1;
    Rot_Axis_Angle(c.r, axis, angle);
    EXPECT_NEAR(angle, c.angle, 1e-4f);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(axis[k], c.axis[k], 1e-6f) << c.angle << " " << k;
  }
}

TEST(Rotations, EulerAnglesOfMatricesAndFailures) {
  float p = 1, t = 1, c = 1;
  Init_Err_Geom();
  // At theta = 0 phi and chi turn about the same axis and cannot be separated: phi is set to 0 and
  // chi takes the whole turn.
  Get_PhiTheChi(Matrix_Rot_Z(-30, "D"), p, t, c, "D");
  EXPECT_NEAR(p, 0, 1e-5f);
  EXPECT_NEAR(t, 0, 1e-5f);
  EXPECT_NEAR(c, 30, 1e-3f);  // the sense of a turn about z alone is lost
  Get_PhiTheChi(fio::Mat3f::from_rows({{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}), p, t, c, "D");
  EXPECT_NEAR(t, 180, 1e-4f);
  EXPECT_NEAR(c, 180, 1e-4f);

  fio::Mat3f scaled = Matrix_PhiTheChi(10, 20, 30, "D");
  // Scaling keeps the axes perpendicular but makes each squared length 1.0002, so the
  // orthogonality check has to resolve a deviation of 2e-4.
  for (float& v : scaled.a) v *= 1.0001f;
  p = t = c = 7;
  Get_PhiTheChi(scaled, p, t, c, "D");
  EXPECT_TRUE(err_geom.failed);
  EXPECT_EQ(err_geom.text(), " Error in Get_PhiTheChi ... the input matrix is not orthogonal!");
  EXPECT_EQ(err_geom.message.view().substr(0, 2), " E");
  EXPECT_EQ(p + t + c, 21.0f);
  Get_PhiTheChi(fio::Mat3f::identity(), p, t, c);
  EXPECT_TRUE(err_geom.failed);  // a later success does not clear it
}

TEST(Rotations, FrameOfThreePoints) {
  const fio::Mat3f id = fio::Mat3f::identity();
  fio::Mat3f frame;
  float p = 9, t = 9, c = 9;
  Init_Err_Geom();
  // The identity as orthogonalisation matrix makes fractional coordinates Cartesian. Column 3 is
  // then z, column 1 is x, the direction of the second point, and column 2 is their cross product
  // y.
  get_euler_from_fract({0, 0, 1}, {1, 0, 0}, {0, 0, 0}, id, p, t, c, &frame, "D");
  EXPECT_TRUE(matrices_near(frame, id, 1e-7f));
  EXPECT_NEAR(p + t + c, 0, 1e-5f);
  // Column 3 is now x, column 1 is y and column 2 is z, which is the product Rz(0) Ry(90) Rz(90).
  get_euler_from_fract({1, 0, 0}, {0, 1, 0}, {0, 0, 0}, id, p, t, c, &frame, "D");
  EXPECT_TRUE(matrices_near(frame, fio::Mat3f::from_rows({{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}), 1e-7f));
  EXPECT_NEAR(p, 0, 1e-4f);
  EXPECT_NEAR(t, 90, 1e-4f);
  EXPECT_NEAR(c, 90, 1e-4f);
  // In a cell: the frame is orthonormal and its third column points from x3 to x1.
  Crystal_Cell cell;
  set_crystal_cell({5, 6, 7}, {80, 95, 110}, cell, "A");
  get_euler_from_fract({0.1f, 0.2f, 0.3f}, {0.4f, 0.1f, 0.2f}, {0.3f, 0.3f, 0.1f}, cell.Cr_Orth_cel, p, t, c, &frame);
  EXPECT_FALSE(err_geom.failed);
  EXPECT_TRUE(matrices_near(Matrix_PhiTheChi(p, t, c), frame, 2e-6f));
  EXPECT_FALSE(err_geom.failed);
  // Collinear points have no frame: reported, angles untouched.
  p = t = c = 5;
  // The vectors from x3 to the other two points are parallel, so their cross product is zero. The
  // error flag was still clear just above, so the failure checked next comes from this call.
  get_euler_from_fract({0, 0, 1}, {0, 0, 2}, {0, 0, 0}, id, p, t, c, nullptr, "D");
  EXPECT_TRUE(err_geom.failed);
  EXPECT_EQ(p + t + c, 15.0f);
}

// ==== Neighbour table ======================================================================

namespace {

// The neighbour table rows as atom -> neighbour atom -> sorted distances.
std::map<int, std::map<int, std::vector<double>>> table_rows(int n) {
  // Reads the global coord_info, which must already be filled for n atoms. The result is a copy
  // and so outlives the next fill of the table.
  std::map<int, std::map<int, std::vector<double>>> rows;
  for (int a = 1; a <= n; ++a) {
    // Creates the row even for an atom without neighbours, because same_neighbours looks rows up
    // with at(), which throws on a missing key.
    rows[a];
    for (int s = 1; s <= coord_info.Neigh_Count(a); ++s)
      rows[a][coord_info.Neigh_Index(a, s)].push_back(coord_info.Neigh_Dist(a, s));
    for (auto& [j, d] : rows[a]) std::sort(d.begin(), d.end());
  }
  return rows;
}

::testing::AssertionResult same_neighbours(const std::map<int, std::map<int, std::vector<double>>>& got,
                                           const std::map<int, std::map<int, std::vector<double>>>& ref) {
  // The first pass demands, for each reference pair, the same number of images and the same
  // distances; it cannot see surplus neighbours, which the second pass finds. Both sides need
  // ascending distances, because the k-th is compared with the k-th.
  for (const auto& [a, by_j] : ref)
    for (const auto& [j, dist] : by_j) {
      const auto it = got.at(a).find(j);
      const std::size_t n = it == got.at(a).end() ? 0 : it->second.size();
      if (n != dist.size())
        return ::testing::AssertionFailure() << "atom " << a << ": " << n << " images of atom " << j << ", cctbx "
                                             << dist.size();
      for (std::size_t k = 0; k < n; ++k)
        if (std::abs(it->second[k] - dist[k]) > 2e-4)
          return ::testing::AssertionFailure() << "atom " << a << "-" << j << ": " << it->second[k] << " vs " <<
              dist[k];
    }
  for (const auto& [a, by_j] : got)
    for (const auto& [j, dist] : by_j)
      if (!ref.count(a) || !ref.at(a).count(j))
        return ::testing::AssertionFailure() << "atom " << a << ": images of atom " << j << " cctbx does not list";
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(NeighbourTable, AgreesWithCctbxPairTables) {
  const auto pairs = murv_test::read_pair_table();
  const auto structures = murv_test::read_geometry_structures();
  ASSERT_EQ(structures.size(), 7u);
  for (const auto& s : structures) {
    SCOPED_TRACE(s.name);
    const Crystal_Cell cell = s.crystal_cell();
    const Space_Group group = s.group();
    ASSERT_FALSE(symmetry_error.failed) << symmetry_error.text();
    const Atom_Site_List atoms = s.atom_list();
    int32_t max_nb = 0;
    Init_Err_Geom();
    // Allocation comes first: it sizes the global table from the atom count, multiplicity and dmax
    // and returns the slots per atom in max_nb, which the fill takes as its limit.
    Alloc_Coord_Info(atoms.natoms, group.multiplicity, s.dmax, max_nb);
    Set_Coord_Info(max_nb, s.dmax, cell, group, atoms);
    EXPECT_FALSE(err_geom.failed);
    EXPECT_TRUE(same_neighbours(table_rows(atoms.natoms), pairs.at(s.name)));
  }
}

TEST(NeighbourTable, SearchReachesImagesTwoCellsAway) {
  // The inversion image of x = 0.95 lies at -0.95; its neighbour copy at 1.05 is two cells up.
  Crystal_Cell cell;
  // The copy at -0.95 + 2 = 1.05 is 0.1 * 5 A = 0.5 A from the atom. dmax / a is just 0.6, so a
  // search range taken from that alone would stop short of the second cell. The image at 0.05 is
  // 4.5 A away, beyond dmax, which leaves one neighbour.
  set_crystal_cell({5, 10, 10}, {90, 90, 90}, cell, "A");
  Space_Group g;
  Set_SpaceGroup("-P 1", g, std::nullopt, std::nullopt, "HAL");
  Atom_Site_List atoms;
  Alloc_Atom_List(1, atoms);
  atoms.atom(1).x = {0.95f, 0.5f, 0.5f};
  int32_t max_nb = 0;
  Alloc_Coord_Info(1, g.multiplicity, 3.0f, max_nb);
  Set_Coord_Info(max_nb, 3.0f, cell, g, atoms);
  ASSERT_EQ(coord_info.Neigh_Count(1), 1);
  EXPECT_NEAR(coord_info.Neigh_Dist(1, 1), 0.5f, 1e-5f);
  EXPECT_EQ(coord_info.Neigh_Op(1, 1), 2);
  EXPECT_EQ(coord_info.Neigh_Trans(1, 1, 1), 2.0f);
  EXPECT_EQ(coord_info.Neigh_Trans(2, 1, 1), 1.0f);
}

TEST(NeighbourTable, SizesOrderAndCapacity) {
  int32_t m = 0;
  // The sizes agree with the larger of (dmax / 0.4)^3 and atoms times multiplicity: 8^3 = 512
  // beats 480, then 7.5^3 = 422 gives way to 480, and for a single atom 5^3 = 125 decides.
  Alloc_Coord_Info(10, 48, 3.2f, m);
  EXPECT_EQ(m, 512);
  Alloc_Coord_Info(10, 48, 3.0f, m);
  EXPECT_EQ(m, 480);
  Alloc_Coord_Info(1, 1, 2.0f, m);
  EXPECT_EQ(m, 125);
  EXPECT_EQ(coord_info.Neigh_Trans.extent(3), 125);

  // Cubic P, a = 4: the six images at 4 A in the order of the translations, i3 fastest; one
  // exactly at dmax is entered.
  Crystal_Cell cell;
  set_crystal_cell({4, 4, 4}, {90, 90, 90}, cell, "A");
  Space_Group p1;
  Set_SpaceGroup("P 1", p1, std::nullopt, std::nullopt, "HAL");
  Atom_Site_List atoms;
  Alloc_Atom_List(1, atoms);
  Alloc_Coord_Info(1, 1, 4.0f, m);
  Set_Coord_Info(m, 4.0f, cell, p1, atoms);
  ASSERT_EQ(coord_info.Neigh_Count(1), 6);
  const float expected[6][3] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
  for (int s = 1; s <= 6; ++s)
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(coord_info.Neigh_Trans(k, 1, s), expected[s - 1][k - 1]) << s;

  // A table too small for the list, or an atom with more neighbours than slots, is reported.
  Alloc_Atom_List(2, atoms);
  atoms.atom(2).x = {0.5f, 0.5f, 0.5f};
  Init_Err_Geom();
  Set_Coord_Info(m, 4.0f, cell, p1, atoms);
  EXPECT_TRUE(err_geom.failed);
  Alloc_Atom_List(1, atoms);
  atoms.atom(1).label = "Fe_1";
  // Here (0.4 / 0.4)^3 = 1, while the fill with dmax 4 meets six images; the count has to stop at
  // the capacity.
  Alloc_Coord_Info(1, 1, 0.4f, m);  // one slot
  Init_Err_Geom();
  Set_Coord_Info(m, 4.0f, cell, p1, atoms);
  EXPECT_EQ(err_geom.text(), " => Too many distances around atom: Fe_1");
  EXPECT_EQ(coord_info.Neigh_Count(1), 1);
  Free_Coord_Info();
  EXPECT_EQ(coord_info.Neigh_Max, 0);
  EXPECT_FALSE(coord_info.Neigh_Dist.allocated());
}

TEST(NeighbourTable, UpdateOfOneMovedAtomEqualsFullFill) {
  const auto structures = murv_test::read_geometry_structures();
  const auto& s = *std::find_if(structures.begin(), structures.end(), [](auto& x) { return x.name == "urea"; });
  const Crystal_Cell cell = s.crystal_cell();
  const Space_Group group = s.group();
  Atom_Site_List atoms = s.atom_list();
  int32_t m = 0;
  Alloc_Coord_Info(atoms.natoms, group.multiplicity, s.dmax, m);
  Set_Coord_Info(m, s.dmax, cell, group, atoms);
  atoms.atom(4).x = {0.40f, 0.70f, 0.30f};  // H1 moves away from N
  // The move changes the row of atom 4 and also its entries in the rows of other atoms; the
  // comparison over the whole table covers both. The updated rows are copied out before the full
  // fill overwrites the shared table.
  Set_Coord_Info_Atom(4, m, s.dmax, cell, group, atoms);
  const auto updated = table_rows(atoms.natoms);
  Set_Coord_Info(m, s.dmax, cell, group, atoms);
  EXPECT_TRUE(same_neighbours(updated, table_rows(atoms.natoms)));
}

// ==== Point lists ============================================================================

TEST(PointList, AllocationKeepsSizesAndClears) {
  Point_List list;
  int32_t status = -1;
  Alloc_Point_List(0, list, status);
  EXPECT_EQ(status, point_list_bad_request);
  EXPECT_FALSE(list.label.allocated());
  Alloc_Point_List(10, list, status);
  EXPECT_EQ(status, point_list_ok);
  // Marks the count, a label and the last tag so that the second allocation can be seen to clear
  // them. It asks for 20 points, but an allocated list keeps its room for 10.
  list.num_points = 3;
  list.label(2) = "X";
  list.tag(10) = 4;
  Alloc_Point_List(20, list, status);
  EXPECT_EQ(list.capacity(), 10);
  EXPECT_EQ(list.num_points, 0);
  EXPECT_TRUE(list.label(2).blank());
  EXPECT_EQ(list.tag(10), 0);
  list.num_points = 2;
  // The arrays go but the count stays, so num_points does not tell whether a list holds storage.
  Free_Point_List(list);
  EXPECT_FALSE(list.coord.allocated());
  EXPECT_EQ(list.num_points, 2);
}

namespace {

Point_List points(std::initializer_list<std::pair<const char*, Vec3f>> pts, int32_t room) {
  Point_List list;
  int32_t status = 0;
  Alloc_Point_List(room, list, status);
  for (const auto& [label, x] : pts) {
    ++list.num_points;
    list.label(list.num_points) = label;
    for (int k = 1; k <= 3; ++k) list.coord(k, list.num_points) = x[std::size_t(k - 1)];
  }
  return list;
}

Vec3f coord(const Point_List& l, int p) { return {l.coord(1, p), l.coord(2, p), l.coord(3, p)}; }

}  // namespace

TEST(PointList, PointsInNewCell) {
  Point_List out;
  int32_t status = 0;
  Alloc_Point_List(8, out, status);

  // O1 reduces to (0.25, 0.5, 0). The number appended to a label is the place in the new list.
  Point_List in = points({{"O1", {1.25f, -0.5f, 0}}, {"O2", {0.2f, 0.3f, 0.4f}}, {"O3", {1.2f, 0.3f, 0.4f}}}, 3);
  Points_In_New_Cell(fio::Mat3f::identity(), {0, 0, 0}, in, out, status);
  EXPECT_EQ(status, point_list_ok);
  ASSERT_EQ(out.num_points, 2);  // O3 is O2 one cell along a
  EXPECT_EQ(coord(out, 1), (Vec3f{0.25f, 0.5f, 0}));
  EXPECT_EQ(out.label(1), "O1_1");
  EXPECT_EQ(out.label(2), "O2_2");

  // A doubled a: two copies per point, numbered consecutively.
  in.num_points = 2;
  // The new x is (x + i) / 2 for i = 0 and 1, so O2 at 0.2 gives 0.1 and 0.6. O3 no longer takes
  // part, as the shortened count hides it.
  Points_In_New_Cell(fio::Mat3f::from_rows({{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}), {0, 0, 0}, in, out, status);
  ASSERT_EQ(out.num_points, 4);
  EXPECT_EQ(out.label(4), "O2_4");
  EXPECT_NEAR(out.coord(1, 3), 0.1f, 1e-6f);
  EXPECT_NEAR(out.coord(1, 4), 0.6f, 1e-6f);

  // A point at 0.999996 and one at 0 are one point.
  Point_List near = points({{"A", {0.999996f, 0.5f, 0.5f}}, {"B", {0.0f, 0.5f, 0.5f}}}, 2);
  Points_In_New_Cell(fio::Mat3f::identity(), {0, 0, 0}, near, out, status);
  EXPECT_EQ(out.num_points, 1);

  // A singular transformation leaves the new list untouched.
  out.num_points = 99;
  // Rows 1 and 2 are equal, so the determinant is 0 and there is no inverse. The 99 shows that the
  // count is not reset before the matrix is refused.
  Points_In_New_Cell(fio::Mat3f::from_rows({{{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}}), {0, 0, 0}, in, out, status);
  EXPECT_EQ(status, point_list_bad_request);
  EXPECT_EQ(out.num_points, 99);

  // A new list without room for every copy stops at its capacity and says so.
  Point_List small;
  Alloc_Point_List(3, small, status);
  Points_In_New_Cell(fio::Mat3f::from_rows({{{2, 0, 0}, {0, 2, 0}, {0, 0, 1}}}), {0, 0, 0}, in, small, status);
  EXPECT_EQ(status, point_list_full);
  EXPECT_EQ(small.num_points, 3);

  // Long labels keep their number whole.
  Point_List longl = points({{"Oxygen_site1", {0.1f, 0.1f, 0.1f}}}, 1);
  // The result has 12 characters, as many as the input: the name is cut to 10 so that "_1" fits
  // behind it.
  Points_In_New_Cell(fio::Mat3f::identity(), {0, 0, 0}, longl, out, status);
  EXPECT_EQ(out.label(1), "Oxygen_sit_1");
}

TEST(PointList, OrbitsUnderGroup) {
  Space_Group fcc;
  Set_SpaceGroup("F 2 2 2", fcc, std::nullopt, std::nullopt, "HAL");
  Point_List l = points({{"a", {0.1f, 0.2f, 0.3f}}, {"b", {0.1f, 0.7f, 0.8f}}, {"c", {-0.1f, -0.2f, 0.3f}},
                         {"d", {0.3f, 0.3f, 0.3f}}},
                        4);
  l.tag(4) = 9;
  // Tags number the orbits in the order of their first members, so d, the fourth point, gets 2,
  // replacing the stale 9. Here b = a + (0, 1/2, 1/2) and c = (-x, -y, z).
  Set_Orbits_Point_List(fcc, l);
  EXPECT_EQ(l.tag(1), 1);
  EXPECT_EQ(l.tag(2), 1);  // a centring vector away
  EXPECT_EQ(l.tag(3), 1);  // the two-fold about z
  EXPECT_EQ(l.tag(4), 2);
}
