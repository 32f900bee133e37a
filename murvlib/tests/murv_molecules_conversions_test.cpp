// Conversions between Cartesian, fractional, spherical and Z-matrix coordinates, the routes
// through Cartesian coordinates, and the frame of three reference atoms.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "murvlib/tests/molecules_test_support.h"

namespace murv {
namespace {

using test::expect_near;
using test::make_molecule;

// A cube with edge 10 and right angles, so the expected values can be worked out by hand: a
// fractional step of 0.1 is a Cartesian length of 1 along the same axis.
Crystal_Cell cubic10() {
  Crystal_Cell cell;
  set_crystal_cell({10, 10, 10}, {90, 90, 90}, cell, "A");
  return cell;
}

// Builds a molecule that has a place in the crystal. With in_crystal set, the conversions use the
// centre and the angles; without it they have to fix a frame from three atoms, which is a
// different path with its own refusals.
Molecule_Record placed(std::string_view type, std::initializer_list<test::Atom_Spec> atoms, Vec3f centre,
                       Vec3f angles, std::string_view angle_type = "P") {
  Molecule_Record m = make_molecule(type, atoms);
  m.in_crystal = true;
  m.centre = centre;
  m.orientation = angles;
  m.angle_type = angle_type;
  return m;
}

// ---- Spherical to Cartesian and back -------------------------------------------------------

TEST(SphericalCartesian, PointsAndMessages) {
  Init_Err_Molec();
  // A spherical triple is r, theta, phi in degrees, with theta measured from z. (2, 90, 90)
  // therefore lies on y at (0, 2, 0), and in (2, 0, 77) the phi has no effect because the point is
  // on the z axis.
  Molecule_Record m = make_molecule("S", {{{2, 90, 0}}, {{2, 90, 90}}, {{2, 0, 77}}});
  Molecule_Record out = make_molecule("C", {{{9, 9, 9}}});
  Spherical_to_Cartesian(m, &out);
  ASSERT_FALSE(err_molec.failed);
  EXPECT_EQ(m.coordinate_type, "S");
  EXPECT_EQ(out.coordinate_type, "C");
  expect_near(out.coords(1), {2, 0, 0});
  expect_near(out.coords(2), {0, 2, 0});
  expect_near(out.coords(3), {0, 0, 2});
  EXPECT_NE(out.coords(1)[2], 0.0f);  // cos 90 in single precision is about 6e-17 times r
  EXPECT_EQ(out.atom_labels(2), m.atom_labels(2));

  struct Case {
    const char* type;
    int32_t n;
    const char* message;
  };
  // The type letter is compared with its case, so "s" is refused just like "C" or a blank. The
  // atom count is looked at only for a record of the right type.
  const Case bad[] = {{"s", 1, "Error in Spherical_to_Cartesian: the input molecule is not in Spherical coordinates"},
                      {"C", 1, "Error in Spherical_to_Cartesian: the input molecule is not in Spherical coordinates"},
                      {" ", 1, "Error in Spherical_to_Cartesian: the input molecule is not in Spherical coordinates"},
                      {"S", 0, "Error in Spherical_to_Cartesian: No atoms are defined"}};
  for (const Case& c : bad) {
    Init_Err_Molec();
    Molecule_Record x;
    Init_Molecule(x, c.n);
    x.coordinate_type = c.type;
    // The output is filled again for each row, so that the checks below prove that a refused call
    // empties it and frees its arrays, and does not merely leave an empty record alone.
    out = make_molecule("C", {{{9, 9, 9}}});
    Spherical_to_Cartesian(x, &out);
    EXPECT_EQ(err_molec.text(), c.message);
    EXPECT_EQ(out.atom_count, 0);
    EXPECT_FALSE(out.atom_coordinates.allocated());
    EXPECT_EQ(x.coordinate_type.view(), std::string_view(c.type));
  }
}

TEST(SphericalCartesian, CartesianToSpherical) {
  Init_Err_Molec();
  Molecule_Record m = make_molecule("C", {{{0, 0, 0}}, {{0, 0, 2}}, {{0, 0, -2}}, {{1, 0, 0}}, {{0, 1, 0}},
                                          {{-1, 0, 0}}, {{0, -1, 0}}, {{3, 4, 0}}, {{0, 3, 4}}, {{0, 0.001f, 1000}}});
  // The flag is set beforehand to show two things: the routine does not clear it, and a flag from
  // an earlier failure does not keep the conversion from being done.
  err_molec.set("left from before");
  Cartesian_to_Spherical(m);
  EXPECT_TRUE(err_molec.failed);  // never cleared
  EXPECT_EQ(m.coordinate_type, "S");
  // Phi runs from -180 to 180, so (0, -1, 0) gives -90. (3, 4, 0) has r = 5 and phi = atan(4/3) =
  // 53.13; (0, 3, 4) has theta = acos(4/5) = 36.87. The origin gives three zeros, and points on
  // the z axis get phi 0. The last point is only almost on the axis: y = 0.001 against z = 1000 is
  // treated as on it, so phi is 0 and not 90.
  const Vec3f want[] = {{0, 0, 0},   {2, 0, 0},  {2, 180, 0},       {1, 90, 0},  {1, 90, 90},
                        {1, 90, 180}, {1, 90, -90}, {5, 90, 53.1301f}, {5, 36.8699f, 90}, {1000, 0, 0}};
  for (int32_t i = 1; i <= m.atom_count; ++i) expect_near(m.coords(i), want[i - 1], 2e-4f);
  Spherical_to_Cartesian(m);
  // The small y of 0.001 was dropped on the way to spherical coordinates, so the way back ends
  // exactly on the axis.
  expect_near(m.coords(10), {0, 0, 1000});
  expect_near(m.coords(8), {3, 4, 0});

  Init_Err_Molec();
  Molecule_Record c = make_molecule("c", {{{1, 0, 0}}});
  Cartesian_to_Spherical(c);
  EXPECT_EQ(err_molec.text(), "Error in Cartesian_to_Spherical: the input molecule is not in Cartesian coordinates");
  // The reset takes away the type as well as the atoms, so the type is set again. Without it the
  // type check would answer first and the count check would not be reached.
  Init_Molecule(c);
  c.coordinate_type = "C";
  Cartesian_to_Spherical(c);
  EXPECT_EQ(err_molec.text(), "Error in Cartesian_to_Spherical: No atoms are defined");
  // One record as both molecule and output is reset before it is read.
  Molecule_Record same = make_molecule("C", {{{1, 0, 0}}});
  Cartesian_to_Spherical(same, &same);
  EXPECT_EQ(err_molec.text(), "Error in Cartesian_to_Spherical: the input molecule is not in Cartesian coordinates");
  EXPECT_EQ(same.atom_count, 0);
}

// ---- Z-matrix to Cartesian ---------------------------------------------------------------

TEST(ZmatrixToCartesian, FirstAtomsAndTorsions) {
  // Each pair is a torsion and the expected place of atom 4. Atoms 1 to 3 lie at (0, 0, 0), (1.5,
  // 0, 0) and (1.5, 1.5, 0), and atom 4 is bonded to atom 3 at a right angle. Torsion 0 puts it on
  // the side of atom 1, at (0, 1.5, 0); torsion 180 puts it opposite, at (3, 1.5, 0).
  const std::pair<float, Vec3f> cases[] = {
      {0, {0, 1.5f, 0}}, {180, {3, 1.5f, 0}}, {90, {1.5f, 1.5f, 1.5f}}, {-90, {1.5f, 1.5f, -1.5f}},
      {270, {1.5f, 1.5f, 1.5f}}};
  for (const auto& [t, want] : cases) {
    Init_Err_Molec();
    // The first three atoms carry values that have no meaning in a Z-matrix: the whole triple of
    // atom 1, the angles of atom 2, the torsion of atom 3 and several partners. The conversion
    // must ignore them.
    Molecule_Record z = make_molecule(
        "Z", {{{7, 8, 9}, {2, 3, 4}}, {{1.5f, 33, 44}, {3, 1, 4}}, {{1.5f, 90, 12}, {2, 1, 9}},
              {{1.5f, 90, t}, {3, 2, 1}}});
    Molecule_Record out;
    Zmatrix_to_Cartesian(z, &out);
    ASSERT_FALSE(err_molec.failed) << err_molec.text();
    expect_near(out.coords(1), {0, 0, 0});
    expect_near(out.coords(2), {1.5f, 0, 0});
    expect_near(out.coords(3), {1.5f, 1.5f, 0});
    expect_near(out.coords(4), want);
    // Connectivity is read as (slot, atom). The output gets the partners really used: none for
    // atom 1, atom 1 for atom 2, and no third partner for atom 3. Those of atom 4 are kept.
    EXPECT_EQ(out.connectivity(1, 1), 0);
    EXPECT_EQ(out.connectivity(2, 1), 0);
    EXPECT_EQ(out.connectivity(1, 2), 1);
    EXPECT_EQ(out.connectivity(2, 2), 0);
    EXPECT_EQ(out.connectivity(3, 3), 0);
    EXPECT_EQ(out.connectivity(1, 4), 3);
    // The input keeps its triples and partners.
    EXPECT_EQ(z.coordinate_type, "Z");
    // With a separate output the input is not touched, so even the meaningless triple of atom 1
    // and the wrong partner of atom 2 are still there.
    EXPECT_EQ(z.coords(1), (Vec3f{7, 8, 9}));
    EXPECT_EQ(z.connectivity(1, 2), 3);
  }
}

TEST(ZmatrixToCartesian, ThirdAtomAndUnconvertedAtoms) {
  // Atom 3 can be bonded to atom 1 or to atom 2. Only a first partner of 1 selects atom 1; the
  // values 2, 3 and 0 all lead to atom 2.
  for (int32_t partner : {1, 2, 3, 0}) {
    Init_Err_Molec();
    Molecule_Record z = make_molecule("Z", {{{0, 0, 0}}, {{1.5f, 0, 0}}, {{1.2f, 120, 0}, {partner, 7, 7}},
                                            {{1.2f, 109.5f, 60}, {3, 0, 0}}});
    Zmatrix_to_Cartesian(z);
    ASSERT_FALSE(err_molec.failed);
    EXPECT_EQ(z.coordinate_type, "C");
    if (partner == 1) {
      // Bonded to atom 1 the place is (1.2 cos 120, 1.2 sin 120) = (-0.6, 1.039). Bonded to atom 2
      // the angle opens back towards atom 1, so x = 1.5 - 1.2 cos 120 = 2.1 with the same y.
      expect_near(z.coords(3), {-0.6f, 1.03923f, 0});
      // The second partner was given as 7, which is no atom here. It is replaced by the other one
      // of the first two atoms, and the third is set to zero.
      EXPECT_EQ((Vec3i{z.connectivity(1, 3), z.connectivity(2, 3), z.connectivity(3, 3)}), (Vec3i{1, 2, 0}));
    } else {
      expect_near(z.coords(3), {2.1f, 1.03923f, 0});
      EXPECT_EQ((Vec3i{z.connectivity(1, 3), z.connectivity(2, 3), z.connectivity(3, 3)}), (Vec3i{2, 1, 0}));
    }
    // A zero partner leaves the atom's triple as it was.
    EXPECT_EQ(z.coords(4), (Vec3f{1.2f, 109.5f, 60}));
    EXPECT_EQ(z.connectivity(1, 4), 3);
  }
}

TEST(ZmatrixToCartesian, Refusals) {
  struct Case {
    Molecule_Record m;
    const char* message;
  };
  Molecule_Record none;
  none.coordinate_type = "Z";
  // The last two rows give atom 4 a partner above the atom count (5 of 4) and a negative one. Both
  // are errors that name the atom by its label, whereas a zero partner, tested above, is accepted
  // and leaves the atom unconverted.
  Case cases[] = {
      {make_molecule("z", {{{0, 0, 0}}}), "Error in Zmatrix_to_Cartesian: the input molecule is not a Z-matrix"},
      {make_molecule("F", {{{0, 0, 0}}}), "Error in Zmatrix_to_Cartesian: the input molecule is not a Z-matrix"},
      {none, "Error in Zmatrix_to_Cartesian: Not atoms are defined"},
      {make_molecule("Z", {{{0, 0, 0}}, {{1.5f, 0, 0}}}),
       "Error in Zmatrix_to_Cartesian: You need at least three atoms"},
      {make_molecule("Z", {{{0, 0, 0}}, {{1.5f, 0, 0}}, {{1, 90, 0}}, {{1, 90, 0}, {3, 2, 5}}}),
       "Error in Zmatrix_to_Cartesian: the connectivity is wrong for atom: C4"},
      {make_molecule("Z", {{{0, 0, 0}}, {{1.5f, 0, 0}}, {{1, 90, 0}}, {{1, 90, 0}, {-1, 2, 1}}}),
       "Error in Zmatrix_to_Cartesian: the connectivity is wrong for atom: C4"},
  };
  for (Case& c : cases) {
    Init_Err_Molec();
    const Molecule_Record before = c.m;
    Molecule_Record out = make_molecule("C", {{{1, 1, 1}}});
    Zmatrix_to_Cartesian(c.m, &out);
    EXPECT_EQ(err_molec.text(), c.message);
    EXPECT_EQ(out.atom_count, 0);
    // The type letter changes only on success, so after a refusal the caller can still tell what
    // the coordinates mean.
    EXPECT_EQ(c.m.coordinate_type, before.coordinate_type);
  }
  // A flag left set stays set through a successful conversion.
  err_molec.set("earlier");
  Molecule_Record z = make_molecule("Z", {{{0, 0, 0}}, {{1.5f, 0, 0}}, {{1, 90, 0}, {1, 2, 0}}});
  Zmatrix_to_Cartesian(z);
  EXPECT_TRUE(err_molec.failed);
  EXPECT_EQ(z.coordinate_type, "C");
}

// ---- Reference atoms and the frame of three atoms ----------------------------------------

TEST(FixReference, OrdersAndConnectivity) {
  Init_Err_Molec();
  // The x coordinate of each atom equals its old number, so the new order can be read straight
  // from the coordinates.
  Molecule_Record m = make_molecule("C", {{{1, 0, 0}, {3, 1, 2}}, {{2, 0, 0}, {4, 5, 0}}, {{3, 0, 0}, {0, 0, 0}},
                                          {{4, 0, 0}, {1, 2, 3}}, {{5, 0, 0}, {5, 4, 3}}});
  m.connectivity_ok = true;
  Molecule_Record out;
  // The three numbers are the atoms for the origin, the x axis and the XY plane; they move to
  // places 1, 2 and 3, and the rest follow in their old order. Old to new this is 3 to 1, 5 to 2,
  // 1 to 3, 2 to 4 and 4 to 5.
  Fix_Reference(m, &out, 3, 5, 1);
  ASSERT_FALSE(err_molec.failed);
  // C, E, A, B, D
  const float order[] = {3, 5, 1, 2, 4};
  for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(out.coords(i)[0], order[i - 1]);
  // Old entries (3, 1, 2) of atom A (now 3) become (1, 3, 4); 4 -> 5 and 5 -> 2 everywhere.
  EXPECT_EQ((Vec3i{out.connectivity(1, 3), out.connectivity(2, 3), out.connectivity(3, 3)}), (Vec3i{1, 3, 4}));
  // Old atom 2 had partners (4, 5, 0). They are renumbered to (5, 2, 0): a zero means no partner
  // and stays zero.
  EXPECT_EQ((Vec3i{out.connectivity(1, 4), out.connectivity(2, 4), out.connectivity(3, 4)}), (Vec3i{5, 2, 0}));
  EXPECT_EQ((Vec3i{out.connectivity(1, 2), out.connectivity(2, 2), out.connectivity(3, 2)}), (Vec3i{2, 5, 1}));
  EXPECT_EQ(out.atom_labels(1), "C3");
  // Without connectivity_ok the entries travel unchanged.
  m.connectivity_ok = false;
  Fix_Reference(m, &out, 3, 5, 1);
  EXPECT_EQ((Vec3i{out.connectivity(1, 3), out.connectivity(2, 3), out.connectivity(3, 3)}), (Vec3i{3, 1, 2}));
  // Four atoms with 4, 1, 2: D, A, B, C; defaults change nothing.
  Molecule_Record f = make_molecule("Z", {{{1, 0, 0}}, {{2, 0, 0}}, {{3, 0, 0}}, {{4, 0, 0}}});
  Fix_Reference(f, nullptr, 4, 1, 2);
  // Atom 4 comes first and the others shift down one place, so place i holds old atom i - 1.
  for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(f.coords(i)[0], float(i == 1 ? 4 : i - 1));
  EXPECT_EQ(f.coordinate_type, "Z");
  const Molecule_Record copy = f;
  Fix_Reference(f);
  EXPECT_EQ(f.coords(1), copy.coords(1));
  EXPECT_EQ(f.atom_labels(4), copy.atom_labels(4));
}

TEST(FixReference, Refusals) {
  Molecule_Record m = make_molecule("C", {{{1, 0, 0}}, {{2, 0, 0}}, {{3, 0, 0}}});
  struct Case {
    std::optional<int32_t> n1, n2, n3;
    const char* message;
  };
  // Omitted numbers default to 1, 2 and 3, which is why giving only 2 for the origin clashes with
  // the default x axis atom. The origin and x axis pair is tested first, so (2, 2, 2) reports that
  // clash and not the one of the plane.
  const Case cases[] = {
      {2, 2, 2, "The atom defining origin and X axis is the same"},
      {2, std::nullopt, std::nullopt, "The atom defining origin and X axis is the same"},
      {1, 3, 3, "The atom defining the Plane XY is equal to the origin or that define the X axis"},
      {3, 2, 3, "The atom defining the Plane XY is equal to the origin or that define the X axis"},
      {4, 2, 3, "Error in Fix_Reference: a reference atom number lies outside the molecule"},
      {0, 2, 3, "Error in Fix_Reference: a reference atom number lies outside the molecule"},
      {1, 2, -3, "Error in Fix_Reference: a reference atom number lies outside the molecule"},
  };
  for (const Case& c : cases) {
    // The output starts as a full copy of the molecule, so a count of zero afterwards shows that
    // the refusal emptied it.
    Molecule_Record out = m;
    Fix_Reference(m, &out, c.n1, c.n2, c.n3);
    EXPECT_EQ(err_molec.text(), c.message);
    EXPECT_EQ(out.atom_count, 0);
    EXPECT_EQ(m.coords(1)[0], 1.0f);
  }
  Molecule_Record empty;
  Molecule_Record out;
  // An empty molecule is an error only when an output was asked for. The same call without one
  // just clears the state and returns.
  Fix_Reference(empty, &out);
  EXPECT_EQ(err_molec.text(), "Error in Fix_Reference: The optional variable was not dimensioned!");
  Fix_Reference(empty);
  EXPECT_FALSE(err_molec.failed);  // cleared on entry, no failure without an output
  // Defaults are safe for molecules of fewer atoms.
  Molecule_Record two = make_molecule("C", {{{1, 0, 0}}, {{2, 0, 0}}});
  // The default plane atom is 3, beyond the two atoms present. Unlike an explicit number out of
  // range, this is not an error.
  Fix_Reference(two);
  EXPECT_FALSE(err_molec.failed);
}

TEST(FixOrientCartesian, Frames) {
  Init_Err_Molec();
  // Atoms 2 and 3 lie one unit from atom 1 along x and y, so fixing the frame is a pure shift by
  // (-1, -1, -1). Atom 4 goes from (1, 1, 3) to (0, 0, 2) and the axes are the identity matrix.
  Molecule_Record m = make_molecule("C", {{{1, 1, 1}}, {{2, 1, 1}}, {{1, 2, 1}}, {{1, 1, 3}}});
  fio::Mat3f axes;
  err_molec.set("earlier");
  // The omitted numbers select atoms 1, 2 and 3. The flag set just before is gone after this call,
  // unlike in the conversions above, which leave it standing.
  Fix_Orient_Cartesian(m, nullptr, std::nullopt, std::nullopt, std::nullopt, &axes);
  EXPECT_FALSE(err_molec.failed);
  expect_near(m.coords(1), {0, 0, 0});
  expect_near(m.coords(2), {1, 0, 0});
  expect_near(m.coords(3), {0, 1, 0});
  expect_near(m.coords(4), {0, 0, 2});
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(axes.a[std::size_t(k)], fio::Mat3f::identity().a[std::size_t(k)], 1e-6f);

  // Here the x axis atom lies along old y and the plane atom along old z. The new z is the cross
  // product of the two, which is old x.
  Molecule_Record p = make_molecule("F", {{{0, 0, 0}}, {{0, 2, 0}}, {{0, 0, 3}}});
  Molecule_Record out;
  Fix_Orient_Cartesian(p, &out, std::nullopt, std::nullopt, std::nullopt, &axes);
  expect_near(out.coords(2), {2, 0, 0});
  expect_near(out.coords(3), {0, 3, 0});
  EXPECT_EQ(out.coordinate_type, "F");  // not tested, not changed
  // The columns are the new axes written in old coordinates: the first is old y (0, 1, 0), the
  // second old z (0, 0, 1) and the third old x (1, 0, 0). Exchanging rows and columns would give
  // the inverse rotation.
  const fio::Mat3f want = fio::Mat3f::from_rows({{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}});
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(axes.a[std::size_t(k)], want.a[std::size_t(k)], 1e-6f);

  // Former atom 4 becomes the origin, former atoms 1 and 2 fix x and the plane.
  Molecule_Record q = make_molecule("C", {{{1, 0, 0}}, {{0, 1, 0}}, {{5, 5, 5}}, {{0, 0, 0}}});
  // The atoms are reordered first, so the coordinates checked below are counted in the new order,
  // and the labels travel with them: place 1 now holds C4.
  Fix_Orient_Cartesian(q, nullptr, 4, 1, 2);
  expect_near(q.coords(1), {0, 0, 0});
  expect_near(q.coords(2), {1, 0, 0});
  expect_near(q.coords(3), {0, 1, 0});
  EXPECT_EQ(q.atom_labels(1), "C4");

  // The x axis atom equals the origin atom. The text comes without the routine's own prefix: it is
  // the same message that Fix_Reference gives for this clash.
  Fix_Orient_Cartesian(q, &out, 1, 1);
  EXPECT_EQ(err_molec.text(), "The atom defining origin and X axis is the same");
  Molecule_Record two = make_molecule("C", {{{1, 0, 0}}, {{0, 1, 0}}});
  Fix_Orient_Cartesian(two);
  EXPECT_EQ(err_molec.text(), "Error in Fix_Orient_Cartesian: You need at least three atoms");
  // The two-atom molecule is refused before anything moves, so atom 1 is not shifted to the
  // origin.
  expect_near(two.coords(1), {1, 0, 0});
}

// ---- Fractional and Cartesian ------------------------------------------------------------

TEST(FractionalCartesian, PlacedMolecules) {
  const Crystal_Cell cell = cubic10();
  Init_Err_Molec();
  // The centre is subtracted before the change to lengths: (0.6 - 0.5) * 10 = 1, so atom 1 lands
  // at (1, 0, 0), and atom 2, which lies on the centre, at the origin.
  Molecule_Record m = placed("F", {{{0.6f, 0.5f, 0.5f}}, {{0.5f, 0.5f, 0.5f}}}, {0.5f, 0.5f, 0.5f}, {0, 0, 0});
  Molecule_Record out;
  Fractional_to_Cartesian(m, cell, &out);
  ASSERT_FALSE(err_molec.failed);
  expect_near(out.coords(1), {1, 0, 0});
  expect_near(out.coords(2), {0, 0, 0});
  EXPECT_TRUE(out.euler_matrix_set);
  // The matrix is worked out for the result only. Were it stored in the input too, the new angles
  // set below would have no effect, because a stored matrix takes precedence over the angles.
  EXPECT_FALSE(m.euler_matrix_set);  // the input keeps its flag
  EXPECT_EQ(out.centre, m.centre);
  m.orientation = {90, 0, 0};
  Fractional_to_Cartesian(m, cell);
  // Going to Cartesian takes the orientation out again, so the turn is applied backwards: the
  // offset (1, 0, 0) becomes (0, -1, 0) for a first angle of 90.
  expect_near(m.coords(1), {0, -1, 0});
  EXPECT_TRUE(m.euler_matrix_set);
  // A stored matrix is used even when it does not belong to the angles.
  Molecule_Record s = placed("F", {{{0.6f, 0.5f, 0.5f}}}, {0.5f, 0.5f, 0.5f}, {90, 0, 0}, "E");
  s.euler_matrix = fio::Mat3f::identity();
  // The identity matrix contradicts the 90 degree angle on purpose. The result (1, 0, 0) shows the
  // matrix was used; the angle would have given another direction.
  s.euler_matrix_set = true;
  Fractional_to_Cartesian(s, cell);
  expect_near(s.coords(1), {1, 0, 0});
  // The way back.
  Cartesian_to_Fractional(m, cell);
  expect_near(m.coords(1), {0.6f, 0.5f, 0.5f});
  EXPECT_EQ(m.coordinate_type, "F");
}

TEST(FractionalCartesian, CartesianToFractionalExamples) {
  const Crystal_Cell cell = cubic10();
  struct Case {
    Vec3f angles;
    const char* type;
    Vec3f atom;
    Vec3f want;
  };
  // Each row turns the atom by the angles, divides by the edge 10 and adds the centre. A first
  // angle of 90 takes x to y, giving 0.5 + 0.1 = 0.6 in the second coordinate. A second angle of
  // 90 takes x to minus z for type "P", giving 0.5 - 0.1 = 0.4 in the third. For type "E" it is y
  // that goes to minus z, so the same three angles mean different turns in the two types.
  const Case cases[] = {{{0, 0, 0}, "P", {1, 0, 0}, {0.6f, 0.5f, 0.5f}},
                        {{90, 0, 0}, "P", {1, 0, 0}, {0.5f, 0.6f, 0.5f}},
                        {{0, 90, 0}, "P", {1, 0, 0}, {0.5f, 0.5f, 0.4f}},
                        {{0, 0, 0}, "E", {1, 0, 0}, {0.6f, 0.5f, 0.5f}},
                        {{0, 90, 0}, "E", {0, 1, 0}, {0.5f, 0.5f, 0.4f}}};
  for (const Case& c : cases) {
    Init_Err_Molec();
    Molecule_Record m = placed("C", {{c.atom}}, {0.5f, 0.5f, 0.5f}, c.angles, c.type);
    Molecule_Record out;
    Cartesian_to_Fractional(m, cell, &out);
    ASSERT_FALSE(err_molec.failed);
    expect_near(out.coords(1), c.want);
    EXPECT_FALSE(m.euler_matrix_set);
    EXPECT_TRUE(out.euler_matrix_set);
  }
}

TEST(FractionalCartesian, FreeMoleculesAndRefusals) {
  const Crystal_Cell cell = cubic10();
  Init_Err_Molec();
  // This molecule has no place in the crystal, so its first three atoms define the frame. Atom 2
  // is 0.1 along b from atom 1, a length of 1, and becomes (1, 0, 0); atom 3 is 0.1 along c and
  // becomes (0, 1, 0).
  Molecule_Record m = make_molecule("F", {{{0.5f, 0.5f, 0.5f}}, {{0.5f, 0.6f, 0.5f}}, {{0.5f, 0.5f, 0.6f}}});
  err_molec.set("earlier");
  Fractional_to_Cartesian(m, cell);
  EXPECT_FALSE(err_molec.failed);  // the frame fixing clears the state on its way
  expect_near(m.coords(2), {1, 0, 0});
  expect_near(m.coords(3), {0, 1, 0});
  EXPECT_FALSE(m.in_crystal);

  struct Case {
    Molecule_Record m;
    bool to_fractional;
    const char* message;
  };
  Molecule_Record c0;
  c0.coordinate_type = "C";
  Molecule_Record f0;
  f0.coordinate_type = "F";
  // The order of the checks shows here: c0 has both the wrong type and no atoms, and the type is
  // reported. A free molecule of two atoms fails because its frame needs three, and
  // Cartesian_to_Fractional refuses a free molecule altogether, since it has no centre to put it
  // at.
  Case cases[] = {
      {make_molecule("f", {{{0, 0, 0}}}), false,
       "Error in Fractional_to_Cartesian: the input molecule is not in fractional coordinates"},
      {c0, false, "Error in Fractional_to_Cartesian: the input molecule is not in fractional coordinates"},
      {f0, false, "Error in Fractional_to_Cartesian: No atoms are defined"},
      {make_molecule("F", {{{0, 0, 0}}, {{0.1f, 0, 0}}}), false,
       "Error in Fractional_to_Cartesian: You need at least three atoms"},
      {f0, true, "Error in Cartesian_to_Fractional: the input molecule is not in Cartesian coordinates"},
      {c0, true, "Error in Cartesian_to_Fractional: No atoms are defined on molecule variable"},
      {make_molecule("C", {{{0, 0, 0}}}), true,
       "Error in Cartesian_to_Fractional: the input molecule haven't crystal information"},
  };
  for (Case& c : cases) {
    Init_Err_Molec();
    // Kept because the call works on the record itself; the copy lets the type be compared after
    // the refusal.
    const Molecule_Record before = c.m;
    Molecule_Record out = make_molecule("C", {{{1, 1, 1}}});
    if (c.to_fractional) Cartesian_to_Fractional(c.m, cell, &out);
    else Fractional_to_Cartesian(c.m, cell, &out);
    EXPECT_EQ(err_molec.text(), c.message);
    EXPECT_EQ(out.atom_count, 0);
    EXPECT_EQ(c.m.coordinate_type, before.coordinate_type);
  }
}

// ---- Routes through Cartesian coordinates ------------------------------------------------

TEST(Routes, MessagesAndDelivery) {
  const Crystal_Cell cell = cubic10();
  // These are functions and not records because a successful call without an output converts its
  // molecule in place, so each use needs a new one.
  auto zmol = [] { return make_molecule("Z", {{{0, 0, 0}}, {{1.5f, 0, 0}}, {{1.4f, 110, 0}, {2, 1, 0}}}); };
  auto fmol = [] { return make_molecule("F", {{{0, 0, 0}}, {{0.15f, 0, 0}}, {{0.1f, 0.1f, 0}}}); };
  auto smol = [] { return make_molecule("S", {{{0, 0, 0}}, {{1.5f, 90, 0}}, {{1.4f, 90, 70}}}); };
  using Call = std::function<void(Molecule_Record&, Molecule_Record*)>;
  // The wrappers give all routes one signature, so a single table can drive them. Those that need
  // a cell capture it by reference, which holds because cell lives to the end of the test.
  const Call z2s = [](Molecule_Record& m, Molecule_Record* o) { Zmatrix_to_Spherical(m, o); };
  const Call z2f = [&](Molecule_Record& m, Molecule_Record* o) { Zmatrix_to_Fractional(m, cell, o); };
  const Call s2f = [&](Molecule_Record& m, Molecule_Record* o) { Spherical_to_Fractional(m, cell, o); };
  const Call f2s = [&](Molecule_Record& m, Molecule_Record* o) { Fractional_to_Spherical(m, cell, o); };
  const Call f2z = [&](Molecule_Record& m, Molecule_Record* o) { Fractional_to_Zmatrix(m, cell, o); };
  // Two atoms with a place in the crystal pass the step to Cartesian coordinates, which then needs
  // no frame, and fail only in the second step (II). The same two atoms without a place already
  // fail in the first step (I).
  Molecule_Record two_placed = make_molecule("F", {{{0, 0, 0}}, {{0.15f, 0, 0}}});
  two_placed.in_crystal = true;
  Molecule_Record z0;
  z0.coordinate_type = "Z";
  struct Case {
    Call call;
    Molecule_Record m;
    bool preset;  // err_molec set before the call
    const char* message;
  };
  // A route reads the shared error flag after its steps. In the preset row the molecule is good,
  // but the Z-matrix step does not clear the old flag, so the route reports a failure of step I.
  // On the missing crystal place the two routes to fractional differ: Zmatrix_to_Fractional leaves
  // the text of Cartesian_to_Fractional standing, while Spherical_to_Fractional puts its own over
  // it.
  Case cases[] = {
      {z2s, make_molecule("C", {{{0, 0, 0}}}), false,
       "Error in Zmatrix_to_Spherical: the input molecule is not in Zmatrix coordinates"},
      {z2s, make_molecule("z", {{{0, 0, 0}}}), false,
       "Error in Zmatrix_to_Spherical: the input molecule is not in Zmatrix coordinates"},
      {z2s, z0, false, "Error in Zmatrix_to_Spherical: No atoms found"},
      {z2s, zmol(), true, "Error in Zmatrix_to_Spherical: Intermediate procedure fail (I)!"},
      {z2f, zmol(), false, "Error in Cartesian_to_Fractional: the input molecule haven't crystal information"},
      {z2f, make_molecule("F", {{{0, 0, 0}}}), false,
       "Error in Zmatrix_to_Fractional: the input molecule is not in Zmatrix coordinates"},
      {z2f, z0, false, "Error in Zmatrix_to_Fractional: No atoms found"},
      {s2f, smol(), false, "Error in Spherical_to_Fractional: Intermediate procedure fail (II)!"},
      {s2f, zmol(), false, "Error in Spherical_to_Fractional: the input molecule is not in Spherical coordinates"},
      {f2s, smol(), false, "Error in Fractional_to_Spherical: the input molecule is not in Fractional coordinates"},
      {f2z, zmol(), false, "Error in Fractional_to_Zmatrix: the input molecule is not in Fractional coordinates"},
      {f2z, two_placed, false, "Error in Fractional_to_Zmatrix: Intermediate procedure fail (II)!"},
      {f2z, make_molecule("F", {{{0, 0, 0}}, {{0.15f, 0, 0}}}), false,
       "Error in Fractional_to_Zmatrix: Intermediate procedure fail (I)!"},
  };
  for (Case& c : cases) {
    Init_Err_Molec();
    if (c.preset) err_molec.set("earlier");
    const Molecule_Record before = c.m;
    Molecule_Record out = make_molecule("C", {{{1, 1, 1}}});
    c.call(c.m, &out);
    EXPECT_TRUE(err_molec.failed) << c.message;
    EXPECT_EQ(err_molec.text(), c.message);
    EXPECT_EQ(out.atom_count, 0);
    // Even when the second step fails, the input must not be left half converted: its type and
    // atom count are those from before the call, not those of the Cartesian stage.
    EXPECT_EQ(c.m.coordinate_type, before.coordinate_type);
    EXPECT_EQ(c.m.atom_count, before.atom_count);
  }
  // Successes carry the letter of the result.
  const std::pair<Call, std::function<Molecule_Record()>> ok[] = {{z2s, zmol}, {f2s, fmol}, {f2z, fmol}};
  const char* letters[] = {"S", "S", "Z"};
  for (std::size_t k = 0; k < 3; ++k) {
    Init_Err_Molec();
    Molecule_Record m = ok[k].second();
    // With no output given the result replaces the molecule, so the letter is read from the input
    // record.
    ok[k].first(m, nullptr);
    ASSERT_FALSE(err_molec.failed) << err_molec.text();
    EXPECT_EQ(m.coordinate_type, letters[k]);
  }
  // A free molecule: the frame fixing clears a flag left set, so the route goes on.
  Molecule_Record f = fmol();
  err_molec.set("earlier");
  Fractional_to_Spherical(f, cell);
  EXPECT_FALSE(err_molec.failed);
  EXPECT_EQ(f.coordinate_type, "S");
}

}  // namespace
}  // namespace murv

namespace murv {
namespace {

// A record whose atom count was raised beyond its arrays is refused by every routine that
// reads the atoms, instead of being read past its end.
TEST(AtomCount, BeyondTheArraysIsRefused) {
  const Crystal_Cell cell = cubic10();
  // Builds arrays for three atoms and then raises only the count to 40. The record is marked as
  // placed in the crystal so that Cartesian_to_Fractional cannot refuse it for lacking a place,
  // which would hide the check under test.
  auto grown = [](std::string_view type) {
    Molecule_Record m = test::make_molecule(type, {{{0, 0, 0}}, {{1.5f, 0, 0}}, {{1.5f, 1.5f, 0}}});
    m.in_crystal = true;
    m.atom_count = 40;
    return m;
  };
  using Call = std::function<void(Molecule_Record&)>;
  // Each routine is paired with the type letter it accepts; with another letter the type check
  // would answer first. Fix_Reference is given atom 40, which is within the raised count, so it is
  // the size of the arrays that must stop it and not the range test on the numbers.
  const std::pair<const char*, Call> calls[] = {
      {"S", [](Molecule_Record& m) { Spherical_to_Cartesian(m); }},
      {"Z", [](Molecule_Record& m) { Zmatrix_to_Cartesian(m); }},
      {"F", [&](Molecule_Record& m) { Fractional_to_Cartesian(m, cell); }},
      {"C", [&](Molecule_Record& m) { Cartesian_to_Fractional(m, cell); }},
      {"C", [](Molecule_Record& m) { Cartesian_to_Spherical(m); }},
      {"C", [](Molecule_Record& m) { Cartesian_to_Zmatrix(m); }},
      {"C", [](Molecule_Record& m) { Connectivity(m); }},
      {"C", [](Molecule_Record& m) { Fix_Reference(m, nullptr, 40, 1, 2); }},
      {"Z", [&](Molecule_Record& m) { Zmatrix_to_Fractional(m, cell); }},
      {"S", [](Molecule_Record& m) { Spherical_to_ZMatrix(m); }},
  };
  for (const auto& [type, call] : calls) {
    Init_Err_Molec();
    Molecule_Record m = grown(type);
    call(m);
    EXPECT_TRUE(err_molec.failed) << type;
    // Only the common part of the text is searched for, so the row does not depend on which
    // routine's name stands in front of it.
    EXPECT_NE(err_molec.text().find("the atom arrays hold fewer atoms than the atom count"), std::string_view::npos)
        << err_molec.text();
    // The refusal comes before any change of the record, so the letter is still the one it was
    // built with.
    EXPECT_EQ(m.coordinate_type, type);
  }
  Init_Err_Molec();
  Atom_Site_List list;
  Molecule_To_Atom_List(grown("C"), list, "C");
  EXPECT_TRUE(err_molec.failed);
  // The list stays empty: the three atoms that do exist are not copied as a partial result.
  EXPECT_EQ(list.natoms, 0);
  std::ostringstream out;
  Print_Molecule(grown("C"), out);  // the header tells the count, no atom line is read
  // C1 is the label of the first atom, so its absence shows that printing leaves out even the
  // atoms that are within the arrays.
  EXPECT_EQ(out.str().find("C1  "), std::string::npos);
  fio::FStr<10> formula;
  Get_Formula_Molecule(grown("C"), formula);
  // The formula comes back blank and is not counted from the three atoms present.
  EXPECT_TRUE(formula.blank());
  // The error state is global, so it is cleared here for the tests that run later in the same
  // program.
  Init_Err_Molec();
}

}  // namespace
}  // namespace murv
