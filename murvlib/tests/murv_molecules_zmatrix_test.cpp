// Connectivity from interatomic distances, the conversions to a Z-matrix, the Z-matrices of
// the Fenske-Hall examples against pyobjcryst, and the round trips through every coordinate
// kind, which must keep every interatomic distance.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "murvlib/tests/molecules_test_support.h"
#include "murvlib/tests/test_support.h"

namespace murv {
namespace {

using test::expect_near;
using test::make_molecule;

Vec3i partners(const Molecule_Record& m, int32_t i) {
  return {m.connectivity(1, i), m.connectivity(2, i), m.connectivity(3, i)};
}

// ---- Connectivity -------------------------------------------------------------------------

TEST(Connectivity, StarsChainsAndRenumbering) {
  Init_Err_Molec();
  // Atoms 2, 3, 4 bonded to atom 1 only.
  Molecule_Record star = make_molecule("C", {{{0, 0, 0}}, {{1.5f, 0, 0}}, {{0, 1.5f, 0}}, {{0, 0, 1.5f}}});
  star.set_coords(3, {-1.5f, 0, 0});  // 3.0 from atom 2: exactly at Dmax would bond; keep it apart
  star.set_coords(3, {0, -1.5f, 0});
  Connectivity(star, 0.6f, 2.0f);
  EXPECT_EQ(partners(star, 1), (Vec3i{0, 0, 0}));
  EXPECT_EQ(partners(star, 2), (Vec3i{1, 0, 0}));
  EXPECT_EQ(partners(star, 3), (Vec3i{1, 2, 0}));
  EXPECT_EQ(partners(star, 4), (Vec3i{1, 2, 3}));

  Molecule_Record chain = make_molecule("C", {{{0, 0, 0}}, {{1.5f, 0, 0}}, {{2.2f, 1.3f, 0}}, {{3.7f, 1.3f, 0.4f}}});
  Connectivity(chain, 0.6f, 1.6f);
  EXPECT_EQ(partners(chain, 3), (Vec3i{2, 1, 0}));
  EXPECT_EQ(partners(chain, 4), (Vec3i{3, 2, 1}));

  // Atoms 1 and 2 both bonded to atom 3 only: the order becomes 1, 3, 2.
  Molecule_Record v = make_molecule("C", {{{0, 0, 0}}, {{2.6f, 0, 0}}, {{1.3f, 0.75f, 0}}});
  Connectivity(v, 0.6f, 2.0f);
  EXPECT_EQ(v.atom_labels(2), "C3");
  EXPECT_EQ(v.atom_labels(3), "C2");
  EXPECT_EQ(partners(v, 2), (Vec3i{1, 0, 0}));
  EXPECT_EQ(partners(v, 3), (Vec3i{2, 1, 0}));
  EXPECT_FALSE(err_molec.failed);
}

TEST(Connectivity, FiveAtomRing) {
  // Bonds 1-5, 2-3, 3-4, 4-5 only: visiting order 1, 5, 3, 2, 4.
  Molecule_Record m = make_molecule(
      "C", {{{0, 0, 0}}, {{2.8f, 2.8f, 0}}, {{2.8f, 1.4f, 0}}, {{2.8f, 0, 0}}, {{1.4f, 0, 0}}});
  Connectivity(m, 0.6f, 1.5f);
  const char* order[] = {"C1", "C5", "C3", "C2", "C4"};
  for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(m.atom_labels(i), order[i - 1]);
  EXPECT_EQ(partners(m, 3), (Vec3i{1, 2, 0}));  // old atom 3 has no bonded atom before it
  EXPECT_EQ(partners(m, 4), (Vec3i{3, 1, 2}));
}

TEST(Connectivity, WindowHydrogenAndEdges) {
  // Distances at the window's ends bond; two hydrogens never do.
  Molecule_Record m = make_molecule(
      "C", {{{0, 0, 0}}, {{0.6f, 0, 0}}, {{0.6f, 3.0f, 0}, {}, "H"}, {{0.6f, 2.0f, 0}, {}, " H"}});
  Connectivity(m);
  EXPECT_EQ(partners(m, 2), (Vec3i{1, 0, 0}));
  EXPECT_EQ(partners(m, 3), (Vec3i{2, 1, 0}));
  // Atom 4, a hydrogen written with a leading blank, lies 1.0 from the hydrogen atom 3, which is
  // no bond: its nearest bonded atom is atom 2.
  EXPECT_EQ(partners(m, 4)[0], 2);

  // Equal distances to two earlier bonded atoms: the lower number.
  Molecule_Record eq = make_molecule("C", {{{0, 0, 0}}, {{2, 0, 0}}, {{1, 1, 0}}});
  Connectivity(eq);
  EXPECT_EQ(partners(eq, 3)[0], 1);

  // An atom bonded to nothing is moved to the end and still gets full partners.
  Molecule_Record lone = make_molecule("C", {{{0, 0, 0}}, {{9, 9, 9}}, {{1.4f, 0, 0}}, {{2, 1.2f, 0}}});
  Connectivity(lone);
  EXPECT_EQ(lone.atom_labels(4), "C2");
  EXPECT_EQ(partners(lone, 4), (Vec3i{1, 2, 3}));

  Molecule_Record one = make_molecule("C", {{{0, 0, 0}, {5, 5, 5}}});
  Connectivity(one);
  EXPECT_EQ(partners(one, 1), (Vec3i{0, 0, 0}));
  Molecule_Record empty;
  empty.coordinate_type = "C";
  Connectivity(empty);
  EXPECT_FALSE(err_molec.failed);
  Molecule_Record lower = make_molecule("c", {{{0, 0, 0}}});
  Connectivity(lower);
  EXPECT_EQ(err_molec.text(), "Error in Connectivity: the input molecule is not in Cartesian coordinates");
  Init_Err_Molec();
}

// ---- Cartesian to Z-matrix ----------------------------------------------------------------

Molecule_Record square(Vec3f x4, Vec3i p3 = {2, 1, 0}) {
  Molecule_Record m = make_molecule(
      "C", {{{0, 0, 0}}, {{1.5f, 0, 0}, {1, 0, 0}}, {{1.5f, 1.5f, 0}, p3}, {x4, {1, 2, 3}}});
  m.connectivity_ok = true;
  return m;
}

TEST(CartesianToZmatrix, InternalCoordinates) {
  Init_Err_Molec();
  Molecule_Record m = square({0, 0, 1.5f});
  Molecule_Record out;
  Cartesian_to_Zmatrix(m, &out);
  ASSERT_FALSE(err_molec.failed) << err_molec.text();
  EXPECT_EQ(out.coordinate_type, "Z");
  expect_near(out.coords(2), {1.5f, 0, 0});
  expect_near(out.coords(3), {1.5f, 90, 0}, 1e-4f);
  expect_near(out.coords(4), {1.5f, 90, -90}, 1e-4f);
  EXPECT_EQ(partners(out, 1), (Vec3i{0, 0, 0}));
  EXPECT_EQ(partners(out, 3), (Vec3i{2, 1, 0}));
  EXPECT_EQ(m.coordinate_type, "C");

  for (Vec3i p3 : {Vec3i{1, 2, 0}, Vec3i{1, 7, 7}}) {
    Molecule_Record a = square({0, 0, 1.5f}, p3);
    Cartesian_to_Zmatrix(a);
    expect_near(a.coords(3), {2.12132f, 45, 0}, 1e-4f);
    EXPECT_EQ(partners(a, 3), (Vec3i{1, 2, 0}));
  }
  for (Vec3i p3 : {Vec3i{4, 1, 0}, Vec3i{0, 0, 0}}) {
    Molecule_Record a = square({0, 0, 1.5f}, p3);
    Cartesian_to_Zmatrix(a);
    EXPECT_EQ(partners(a, 3), (Vec3i{2, 1, 0}));
  }
  const std::pair<Vec3f, float> torsions[] = {{{0, 0, -1.5f}, 90}, {{0, 1.5f, 0}, 0}, {{0, -1.5f, 0}, 180}};
  for (const auto& [x4, t] : torsions) {
    Molecule_Record a = square(x4);
    Cartesian_to_Zmatrix(a);
    EXPECT_NEAR(a.coords(4)[2], t, 1e-3f);
  }
}

TEST(CartesianToZmatrix, Refusals) {
  struct Case {
    Molecule_Record m;
    const char* message;
  };
  Molecule_Record none;
  none.coordinate_type = "C";
  Molecule_Record zero = square({0, 0, 1.5f});
  zero.connectivity(3, 4) = 0;
  Molecule_Record beyond = square({0, 0, 1.5f});
  beyond.connectivity(2, 4) = 9;
  Molecule_Record negative = square({0, 0, 1.5f});
  negative.connectivity(1, 4) = -2;
  Case cases[] = {
      {make_molecule("S", {{{0, 0, 0}}}),
       "Error in Cartesian_to_Zmatrix: the input molecule is not in Cartesian coordinates"},
      {none, "Error in Cartesian_to_Zmatrix: Not atoms are defined"},
      {make_molecule("C", {{{0, 0, 0}}, {{1, 0, 0}}}), "Error in Cartesian_to_Zmatrix: You need at least three atoms"},
      {zero, "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: C4    "},
      {beyond, "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: C4    "},
      {negative, "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: C4    "},
  };
  for (Case& c : cases) {
    Init_Err_Molec();
    Molecule_Record out = make_molecule("C", {{{1, 1, 1}}});
    Cartesian_to_Zmatrix(c.m, &out);
    EXPECT_EQ(err_molec.message.view(), fio::cut_pad(c.message, 150));
    EXPECT_EQ(out.atom_count, 0);
    EXPECT_FALSE(out.atom_coordinates.allocated());
    EXPECT_NE(c.m.coordinate_type, "Z");
  }
  // A flag left set makes the connectivity search count as failed.
  Molecule_Record m = square({0, 0, 1.5f});
  m.connectivity_ok = false;
  err_molec.set("earlier");
  Cartesian_to_Zmatrix(m);
  EXPECT_EQ(err_molec.text(), "Error in Cartesian_to_Zmatrix: the connectivity is wrong");
  EXPECT_FALSE(m.connectivity_ok);
  // With the connectivity given the conversion goes on and the flag stays.
  m.connectivity_ok = true;
  Cartesian_to_Zmatrix(m);
  EXPECT_EQ(m.coordinate_type, "Z");
  EXPECT_TRUE(err_molec.failed);
  Init_Err_Molec();
}

TEST(CartesianToZmatrix, ComputedConnectivityReachesTheInput) {
  Init_Err_Molec();
  Molecule_Record m = make_molecule("C", {{{0, 0, 0}}, {{2.6f, 0, 0}}, {{1.3f, 0.75f, 0}}});
  Molecule_Record out;
  Cartesian_to_Zmatrix(m, &out, nullptr, 0.6f, 2.0f);
  ASSERT_FALSE(err_molec.failed);
  EXPECT_TRUE(m.connectivity_ok);
  EXPECT_EQ(m.coordinate_type, "C");
  EXPECT_EQ(m.atom_labels(2), "C3");  // reordered in the input too
  EXPECT_TRUE(out.connectivity_ok);
}

TEST(CartesianToZmatrix, PlacedMoleculeFrame) {
  Init_Err_Molec();
  Molecule_Record m = make_molecule("C", {{{0, 0, 0}}, {{0, 1.5f, 0}, {1, 0, 0}}, {{-1.5f, 1.5f, 0}, {2, 1, 0}}});
  m.connectivity_ok = true;
  m.in_crystal = true;
  m.angle_type = "P";
  m.centre = {0.25f, 0.5f, 0.75f};
  Cartesian_to_Zmatrix(m);
  ASSERT_FALSE(err_molec.failed);
  const fio::Mat3f want = fio::Mat3f::from_rows({{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}});
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(m.euler_matrix.a[std::size_t(k)], want.a[std::size_t(k)], 1e-6f);
  EXPECT_TRUE(m.euler_matrix_set);
  expect_near(m.orientation, {0, 0, 90}, 1e-4f);
  EXPECT_EQ(m.centre, (Vec3f{0.25f, 0.5f, 0.75f}));

  // Without a cell the first atom must lie at the origin of the molecule's frame.
  for (const auto& [x, ok] : {std::pair{0.001f, true}, std::pair{0.002f, false}}) {
    Init_Err_Molec();
    Molecule_Record p = make_molecule("C", {{{x, x, x}}, {{1.5f, 0, 0}, {1, 0, 0}}, {{1.5f, 1.5f, 0}, {2, 1, 0}}});
    p.connectivity_ok = true;
    p.in_crystal = true;
    Cartesian_to_Zmatrix(p);
    EXPECT_EQ(err_molec.failed, !ok);
    if (!ok) {
      EXPECT_EQ(err_molec.message.view(),
                fio::cut_pad(
                    "Error in Cartesian_to_Zmatrix: First atom not at the origin => a cell has to be provided ", 150));
    }
  }
}

TEST(CartesianToZmatrix, CentreMovesToTheFirstAtom) {
  // E the unit matrix, atom 1 at (1, 0, 0) of the molecule's frame, a cubic cell of 10: atom 1
  // lies at centre + (0.1, 0, 0) in the crystal, and so does the new centre.
  Crystal_Cell cell;
  set_crystal_cell({10, 10, 10}, {90, 90, 90}, cell, "A");
  Init_Err_Molec();
  Molecule_Record m = make_molecule("C", {{{1, 0, 0}}, {{1, 1.5f, 0}, {1, 0, 0}}, {{-0.5f, 1.5f, 0}, {2, 1, 0}}});
  m.connectivity_ok = true;
  m.in_crystal = true;
  m.angle_type = "P";
  m.centre = {0.5f, 0.5f, 0.5f};
  Cartesian_to_Zmatrix(m, nullptr, &cell);
  ASSERT_FALSE(err_molec.failed);
  expect_near(m.centre, {0.6f, 0.5f, 0.5f});
}

// A placed molecule of general shape and orientation: the fractional positions of its atoms
// are the same whether computed from the Cartesian molecule or from its Z-matrix.
TEST(CartesianToZmatrix, PlacedZmatrixKeepsCrystalPositions) {
  Crystal_Cell cell;
  set_crystal_cell({7.1f, 8.3f, 9.7f}, {81, 97, 104}, cell, "A");
  for (const char* angles : {"P", "E"}) {
    Init_Err_Molec();
    Molecule_Record m = make_molecule("C", {{{0.4f, -0.3f, 0.2f}}, {{1.9f, -0.1f, 0.1f}}, {{2.4f, 1.3f, -0.2f}},
                                            {{1.5f, 2.4f, 0.3f}}, {{0.1f, 2.2f, 0.9f}}, {{-0.4f, 0.9f, 0.8f}}});
    m.in_crystal = true;
    m.angle_type = angles;
    m.orientation = {23, 61, -47};
    m.centre = {0.31f, 0.42f, 0.17f};
    Molecule_Record direct, viaz, frac;
    Cartesian_to_Fractional(m, cell, &direct);
    Cartesian_to_Zmatrix(m, &viaz, &cell);
    ASSERT_FALSE(err_molec.failed) << err_molec.text();
    // The new angles rebuild the new matrix in the molecule's own convention.
    fio::Mat3f e;
    Euler_Rotation_Matrix(viaz.angle_type.view(), viaz.orientation[0], viaz.orientation[1], viaz.orientation[2], e);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(e.a[std::size_t(k)], viaz.euler_matrix.a[std::size_t(k)], 2e-5f) << angles;
    Zmatrix_to_Fractional(viaz, cell, &frac);
    ASSERT_FALSE(err_molec.failed) << err_molec.text();
    for (int32_t i = 1; i <= m.atom_count; ++i) expect_near(frac.coords(i), direct.coords(i), 2e-5f);
    // The angles alone, without the stored matrix, give the same crystal positions.
    viaz.euler_matrix_set = false;
    Zmatrix_to_Fractional(viaz, cell, &frac);
    for (int32_t i = 1; i <= m.atom_count; ++i) expect_near(frac.coords(i), direct.coords(i), 5e-5f);
  }
}

TEST(SphericalToZmatrix, RoutesAndMessages) {
  Init_Err_Molec();
  Molecule_Record s = make_molecule("S", {{{0, 0, 0}}, {{1.5f, 90, 0}}, {{1.5f, 90, 90}}, {{1.5f, 0, 0}}});
  Molecule_Record out;
  Spherical_to_ZMatrix(s, &out);
  ASSERT_FALSE(err_molec.failed) << err_molec.text();
  EXPECT_EQ(out.coordinate_type, "Z");
  EXPECT_EQ(s.coordinate_type, "S");
  EXPECT_FALSE(s.connectivity_ok);  // nothing computed reaches the input
  struct Case {
    Molecule_Record m;
    const char* message;
  };
  Molecule_Record none;
  none.coordinate_type = "S";
  Case cases[] = {
      {make_molecule("S", {{{0, 0, 0}}, {{1.5f, 90, 0}}}),
       "Error in Spherical_to_Zmatrix: Intermediate procedure fail (II)!"},
      {make_molecule("C", {{{0, 0, 0}}}),
       "Error in Spherical_to_ZMatrix: the input molecule is not in Spherical coordinates"},
      {make_molecule("s", {{{0, 0, 0}}}),
       "Error in Spherical_to_ZMatrix: the input molecule is not in Spherical coordinates"},
      {none, "Error in Spherical_to_ZMatrix: No atoms are defined"},
  };
  for (Case& c : cases) {
    Init_Err_Molec();
    out = make_molecule("C", {{{1, 1, 1}}});
    Spherical_to_ZMatrix(c.m, &out);
    EXPECT_EQ(err_molec.text(), c.message);
    EXPECT_EQ(out.atom_count, 0);
  }
  err_molec.set("earlier");
  Spherical_to_ZMatrix(s);
  EXPECT_EQ(err_molec.text(), "Error in Spherical_to_Zmatrix: Intermediate procedure fail (I)!");
  EXPECT_EQ(s.coordinate_type, "S");
  Init_Err_Molec();
}

// ---- Fenske-Hall Z-matrices against pyobjcryst --------------------------------------------

// A Fenske-Hall Z-matrix (title, atom count, then per atom its symbol followed by up to three
// pairs (partner, value): distance, bond angle, torsion) rewritten as a MOLE block of type Z and
// read with the block reader. Its torsions follow IUPAC, as the library's do: they enter as
// written.
Molecule_Record read_fhz(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  const int32_t n = std::stoi(line);
  std::ostringstream block;
  block << "MOLE " << n << " fhz Z\n";
  for (int32_t i = 1; i <= n && std::getline(in, line); ++i) {
    std::istringstream words(line);
    std::string symbol;
    words >> symbol;
    std::array<int32_t, 3> partner{};
    std::array<float, 3> value{};
    for (std::size_t k = 0; k < 3; ++k) {
      int32_t p = 0;
      float v = 0;
      if (!(words >> p >> v)) break;  // the first atom carries a lone number: no pair
      partner[k] = p;
      value[k] = v;
    }
    block << symbol << i << " " << symbol << " " << value[0] << " " << value[1] << " " << value[2] << " "
          << partner[0] << " " << partner[1] << " " << partner[2] << "\n";
  }
  fio::LineReader reader = fio::LineReader::from_text(block.str());
  Molecule_Record m;
  read_molecule(reader, m);
  EXPECT_FALSE(err_molec.failed) << err_molec.text();
  return m;
}

std::map<std::string, std::vector<Vec3f>> fhz_reference() {
  std::ifstream in(murv_test::data_path("molecules/fhz_cartesian.txt"));
  std::map<std::string, std::vector<Vec3f>> out;
  std::string name;
  int n = 0;
  while (in >> name >> n) {
    auto& v = out[name];
    for (int i = 0; i < n; ++i) {
      std::string label;
      Vec3f x{};
      in >> label >> x[0] >> x[1] >> x[2];
      v.push_back(x);
    }
  }
  return out;
}

TEST(FenskeHall, ZmatricesAgreeWithPyobjcryst) {
  const auto reference = fhz_reference();
  ASSERT_EQ(reference.size(), 2u);
  for (const auto& [name, want] : reference) {
    Init_Err_Molec();
    Molecule_Record z = read_fhz(murv_test::data_path("molecules/") + name);
    ASSERT_EQ(z.atom_count, int32_t(want.size())) << name;
    Zmatrix_to_Cartesian(z);
    ASSERT_FALSE(err_molec.failed) << err_molec.text();
    // The out-of-plane component of a placed atom is the square root of a difference of squares
    // in single precision: an atom in the plane of its partners comes out up to 5e-4 from it,
    // and the atoms built on it inherit that, so that one bit more or less in a distance or
    // angle read from the file moves the last atoms of ylid.fhz by up to 3.1e-3.
    EXPECT_TRUE(test::same_up_to_rigid_motion(test::positions(z), want, 4e-3)) << name;
  }
}

TEST(FenskeHall, TorsionsOfPyobjcrystsPositionsAreTheFilesOwn) {
  // The other way: pyobjcryst's Cartesian positions, measured with the file's partners, give
  // back the torsions as the file writes them (IUPAC), sign included.
  for (const auto& [name, want] : fhz_reference()) {
    Init_Err_Molec();
    const Molecule_Record z = read_fhz(murv_test::data_path("molecules/") + name);
    Molecule_Record c = z;
    c.coordinate_type = "C";
    for (int32_t i = 1; i <= c.atom_count; ++i) c.set_coords(i, want[std::size_t(i - 1)] - want[0]);
    c.connectivity_ok = true;
    Cartesian_to_Zmatrix(c);
    ASSERT_FALSE(err_molec.failed) << err_molec.text();
    for (int32_t i = 4; i <= z.atom_count; ++i) {
      if (std::fabs(z.coords(i)[1] - 180.0f) < 0.01f) continue;  // on a line: no torsion to measure
      const float written = z.coords(i)[2], measured = c.coords(i)[2];
      // torsions of 180 may come back as -180 within the file's 0.1 degree
      float diff = std::fabs(measured - written);
      diff = std::min(diff, 360.0f - diff);
      EXPECT_LT(diff, 0.06f) << name << " atom " << i << ": " << measured << " vs " << written;
    }
  }
}

// ---- Round trips ---------------------------------------------------------------------------

// Fenske-Hall molecules, and a general one, through every conversion and back: distances stay.
std::vector<Molecule_Record> cartesian_molecules() {
  std::vector<Molecule_Record> out;
  for (const char* name : {"ylid.fhz", "cime.fhz"}) {
    Molecule_Record z = read_fhz(murv_test::data_path("molecules/") + name);
    Zmatrix_to_Cartesian(z);
    z.connectivity_ok = false;  // let the conversion to a Z-matrix find its own partners
    out.push_back(z);
  }
  return out;
}

TEST(RoundTrips, EveryConversionKeepsDistances) {
  Crystal_Cell cell;
  set_crystal_cell({11.3f, 12.9f, 8.4f}, {92, 103.5f, 88}, cell, "A");
  for (Molecule_Record c : cartesian_molecules()) {
    Init_Err_Molec();
    c.in_crystal = true;
    c.angle_type = "E";
    c.orientation = {12, 34, 56};
    c.centre = {0.2f, 0.3f, 0.4f};
    const std::vector<Vec3f> start = test::positions(c);
    Molecule_Record a, b, d;
    // Cartesian -> fractional -> Cartesian
    Cartesian_to_Fractional(c, cell, &a);
    Fractional_to_Cartesian(a, cell, &b);
    EXPECT_TRUE(test::same_distances(start, test::positions(b), 2e-4));
    // Cartesian -> spherical -> Cartesian
    Cartesian_to_Spherical(c, &a);
    Spherical_to_Cartesian(a, &b);
    EXPECT_TRUE(test::same_distances(start, test::positions(b), 2e-4));
    // Cartesian -> Z-matrix -> Cartesian (the connectivity may renumber the atoms of c)
    Cartesian_to_Zmatrix(c, &a, &cell);
    const std::vector<Vec3f> renumbered = test::positions(c);
    Zmatrix_to_Cartesian(a, &b);
    EXPECT_TRUE(test::same_distances(renumbered, test::positions(b), 5e-4));
    // ... and keeps the molecule's hand: a rigid motion, no mirror (which would move atoms by
    // angstroms; the frame of atoms 1 to 3 magnifies the rounding to a few 1e-3).
    EXPECT_TRUE(test::same_up_to_rigid_motion(renumbered, test::positions(b), 5e-3));
    // Z-matrix -> fractional -> Z-matrix -> spherical -> Z-matrix -> Cartesian
    Zmatrix_to_Fractional(a, cell, &b);
    Fractional_to_Zmatrix(b, cell, &d);
    Zmatrix_to_Spherical(d, &b);
    Spherical_to_ZMatrix(b, &d, &cell);
    Zmatrix_to_Cartesian(d, &b);
    ASSERT_FALSE(err_molec.failed) << err_molec.text();
    // Four conversions to and from Z-matrices, each good to a few 1e-4 angstrom.
    EXPECT_TRUE(test::same_distances(renumbered, test::positions(b), 3e-3));
    // Fractional -> spherical -> fractional keeps the crystal positions of the placed molecule.
    Cartesian_to_Fractional(c, cell, &a);
    Fractional_to_Spherical(a, cell, &b);
    Spherical_to_Fractional(b, cell, &d);
    ASSERT_FALSE(err_molec.failed) << err_molec.text();
    for (int32_t i = 1; i <= a.atom_count; ++i) expect_near(d.coords(i), a.coords(i), 2e-5f);
  }
}

TEST(RoundTrips, FreeMoleculeThroughItsOwnFrame) {
  Crystal_Cell cell;
  set_crystal_cell({11.3f, 12.9f, 8.4f}, {92, 103.5f, 88}, cell, "A");
  for (Molecule_Record c : cartesian_molecules()) {
    Init_Err_Molec();
    c.in_crystal = true;
    c.centre = {0.5f, 0.5f, 0.5f};
    c.angle_type = "P";
    Molecule_Record f, back;
    Cartesian_to_Fractional(c, cell, &f);
    f.in_crystal = false;  // absolute fractional positions of a free molecule
    Fractional_to_Cartesian(f, cell, &back);
    ASSERT_FALSE(err_molec.failed);
    EXPECT_TRUE(test::same_distances(test::positions(c), test::positions(back), 3e-4));
    expect_near(back.coords(1), {0, 0, 0});
    EXPECT_NEAR(back.coords(2)[1], 0.0f, 1e-5f);
    EXPECT_NEAR(back.coords(3)[2], 0.0f, 1e-5f);
  }
}

}  // namespace
}  // namespace murv
