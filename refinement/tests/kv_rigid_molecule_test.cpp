// The refinement molecule record: reset and allocation, the listing, Cartesian to fractional,
// and the Z-matrix conversions against Open Babel and a numpy NeRF placement
// (tools/gen_rigid_fixtures.py), with the round trip Cartesian -> Z-matrix -> Cartesian.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_geometry.h"
#include "murvlib/tests/test_support.h"
#include "refinement/kernels/kv_rigid_bodies.h"
#include "refinement/tests/kv_test_support.h"

namespace {

using kv::Prog_Molecule_Record;
using V3 = fio::Vec3<float>;

// One fixture molecule. The references n1, n2 and n3 are atom numbers counted from 1, while z, ob
// and nerf are vectors indexed from 0, so atom k sits at index k - 1. d is the distance to n1, and
// a and t are the angle and torsion in degrees.
struct ZmCase {
  struct Row {
    std::string sym;
    int n1, n2, n3;
    float d, a, t;
  };
  std::vector<Row> z;
  std::vector<std::array<double, 3>> ob, nerf;
};

// Reads keyword lines into cases. The z, ob and nerf lines go to the case opened last, so a
// molecule line has to come before them: back() on an empty vector is undefined. A file that does
// not open gives an empty list, which the size check in ZmatrixAgainstOpenBabelAndNerf turns into
// a failure.
std::vector<ZmCase> read_cases() {
  std::ifstream in(murv_test::data_path("rigid_zmatrix_cases.txt"));
  std::vector<ZmCase> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream is(line);
    // Declared inside the loop, so a blank line leaves the key empty and matches no branch instead
    // of repeating the previous keyword.
    std::string key;
    is >> key;
    if (key == "molecule") out.emplace_back();
    if (key == "z") {
      // The file alternates reference and value (n1 d n2 a n3 t), which is not the member order of
      // Row, so the extraction order below must not be tidied to match the struct.
      ZmCase::Row r;
      is >> r.sym >> r.n1 >> r.d >> r.n2 >> r.a >> r.n3 >> r.t;
      out.back().z.push_back(r);
    }
    if (key == "ob" || key == "nerf") {
      std::array<double, 3> x{};
      is >> x[0] >> x[1] >> x[2];
      (key == "ob" ? out.back().ob : out.back().nerf).push_back(x);
    }
  }
  return out;
}

// Turns the rows of a case into a record that Prog_Zmatrix_to_Cartesian can take.
// Prog_Init_Molecule has to run first because it sizes the arrays that the loop indexes.
Prog_Molecule_Record zmatrix(const ZmCase& c) {
  Prog_Molecule_Record m;
  kv::Prog_Init_Molecule(m, int32_t(c.z.size()));
  m.name = "TEST";
  m.coordinate_type = "Z";
  for (std::size_t i = 0; i < c.z.size(); ++i) {
    const auto& r = c.z[i];
    m.labels[i] = r.sym + std::to_string(i + 1);
    m.symbols[i] = r.sym;
    // In a record of type Z the coords slots hold distance, angle and torsion, not a position. The
    // conversions overwrite these same slots in place, which is why the tests copy a record or its
    // coords before converting.
    m.coords[i] = {r.d, r.a, r.t};
    m.connectivity[i] = {r.n1, r.n2, r.n3};
  }
  return m;
}

// Distances do not change under rotation or shift, so coordinate sets in different frames can be
// compared. They do not change under a mirror either, so the hand needs a separate torsion check.
double dist(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}
std::array<double, 3> d3(const V3& v) { return {v[0], v[1], v[2]}; }
// Narrows the points to float before taking the dihedral, so the result, in degrees, carries
// single-precision rounding; the 0.02 degree tolerances of the callers leave room for it.
float torsion(const std::array<double, 3>& a, const std::array<double, 3>& b, const std::array<double, 3>& c,
              const std::array<double, 3>& d) {
  auto f = [](const std::array<double, 3>& x) { return V3{float(x[0]), float(x[1]), float(x[2])}; };
  return murv::Dihedral_Angle_Points(f(a), f(b), f(c), f(d));
}

class RigidMolecule : public kv_test::EngineTest {};

TEST_F(RigidMolecule, ResetAndAllocation) {
  Prog_Molecule_Record m;
  kv::Prog_Init_Molecule(m, 0);
  EXPECT_EQ(m.atom_count, 0);
  EXPECT_TRUE(m.coords.empty());
  kv::Prog_Allocate_Molecule(m, 0);
  EXPECT_EQ(m.atom_count, 0);
  EXPECT_TRUE(m.labels.empty());
  kv::Prog_Init_Molecule(m, 3);
  // Dirties the second atom, whose index still exists after the shrink from 3 atoms to 2. The zero
  // and empty checks that follow therefore show that allocation clears the slots it keeps as well
  // as resizing the arrays.
  m.coords[1] = {1, 2, 3};
  m.labels[1] = "C2";
  kv::Prog_Allocate_Molecule(m, 2);
  ASSERT_EQ(m.coords.size(), 2u);
  EXPECT_EQ(m.atom_count, 2);
  EXPECT_EQ(m.coords[1], (V3{0, 0, 0}));
  EXPECT_EQ(m.labels[1], "");
  EXPECT_EQ(m.connectivity[1], (std::array<int32_t, 3>{0, 0, 0}));
}

// The listing in its three forms: a Cartesian molecule with a "ZE" marker among four atoms and
// TLS tensors, and a lower-case Z-matrix type, which lists no centre.
TEST_F(RigidMolecule, ListingGolden) {
  Prog_Molecule_Record m;
  kv::Prog_Init_Molecule(m, 4);
  m.name = "RGB_C";
  m.coordinate_type = "C";
  m.thermal_type = "TLS";
  m.centre = {0.5f, 0.25f, 0.125f};
  // Degrees in the record; the listing repeats them in radians, so 90, 45 and -30 must also print
  // as 1.57080, 0.78540 and -0.52360.
  m.orientation = {90.0f, 45.0f, -30.0f};
  m.t_tensor = {0.01f, 0.02f, 0.03f, 0.001f, 0.002f, 0.003f};
  m.l_tensor = {1, 2, 3, 0.1f, 0.2f, 0.3f};
  m.s_tensor = fio::Mat3f::from_rows({{{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, {0.7f, 0.8f, 0.9f}}});
  // The Euler matrix and the S-tensor are both unsymmetric, so a listing that swapped rows and
  // columns would not match the expected text.
  m.euler_matrix = fio::Mat3f::from_rows({{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}});
  // The marker is left out of the geometrical centre. Over C, O and N the x mean is (0 + 2 + 3) /
  // 3 = 1.66667 and the y mean is (0 + 4 + 6) / 3 = 3.33333; counting ZE as a fourth atom would
  // give 1.5 and 3.0.
  const char* sym[4] = {"C", "ZE", "O", "N"};
  for (int i = 0; i < 4; ++i) {
    m.labels[std::size_t(i)] = std::string(sym[i]) + std::to_string(i + 1);
    m.symbols[std::size_t(i)] = sym[i];
    m.coords[std::size_t(i)] = {float(i), 2.0f * float(i), -1.0f};
    m.biso[std::size_t(i)] = 1.5f;
    m.occ[std::size_t(i)] = 1.0f;
    m.connectivity[std::size_t(i)] = {i, i > 1 ? 1 : 0, 0};
  }
  std::ostringstream out;
  kv::Prog_Print_Molecule(m, out);
  const std::string pad(28, ' ');
  const std::string expected =
      "\n\n =>  MOLECULE of name :  RGB_C\n"
      "            Type of Molecular description: CARTESIAN COORDINATES\n"
      "                          Number of atoms:   4\n"
      "         Fractional coordinates of centre:     0.50000    0.25000    0.12500\n"
      "   Orientation POLAR angles (PHI,THE,CHI):    90.00000   45.00000  -30.00000 (radians:  1.57080  0.78540 "
      "-0.52360)\n"
      "       T-tensor (T11,T22,T33,T12,T13,T23):     0.01000    0.02000    0.03000    0.00100    0.00200    0.00300\n"
      "       L-tensor (L11,L22,L33,L12,L13,L23):     1.00000    2.00000    3.00000    0.10000    0.20000    0.30000\n"
      "       S-tensor             (S11,S12,S13):     0.10000    0.20000    0.30000\n"
      "     + Refinement codes     (S21,S22,S23):     0.40000    0.50000    0.60000\n"
      "                            (S31,S32,S33):     0.70000    0.80000    0.90000\n" +
      pad + "Atom    Type        XC          YC          ZC    N1  N2  N3      Biso        Occ \n" + pad +
      "C1      C        0.00000     0.00000    -1.00000   0   0   0     1.50000     1.00000\n" + pad +
      "ZE2     ZE       1.00000     2.00000    -1.00000   1   0   0     1.50000     1.00000\n" + pad +
      "O3      O        2.00000     4.00000    -1.00000   2   1   0     1.50000     1.00000\n" + pad +
      "N4      N        3.00000     6.00000    -1.00000   3   1   0     1.50000     1.00000\n"
      "\n\n  => Geometrical centre of molecule ( RGB_C ):   1.66667   3.33333  -1.00000\n"
      "\n  => Euler Matrix of molecule ( RGB_C ):\n" +
      pad + "   0.00000  -1.00000   0.00000\n" + pad + "   1.00000   0.00000   0.00000\n" + pad +
      "   0.00000   0.00000   1.00000\n";
  EXPECT_EQ(out.str(), expected);

  // The same record is listed again with two type fields changed. The tensors are still filled in,
  // so their absence from the output must come from the thermal type.
  m.coordinate_type = "z";
  m.thermal_type = "ISO";
  std::ostringstream z;
  kv::Prog_Print_Molecule(m, z);
  const std::vector<std::string> lines = kv_test::split_lines(z.str());
  EXPECT_EQ(lines[3], "            Type of Molecular description: Z-MATRIX");
  EXPECT_EQ(lines[7], pad + "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ ");
  EXPECT_EQ(z.str().find("Geometrical centre"), std::string::npos);
  EXPECT_EQ(z.str().find("T-tensor"), std::string::npos);
  EXPECT_NE(z.str().find("  => Euler Matrix of molecule ( RGB_C ):"), std::string::npos);

  // Only markers: no centre line.
  for (auto& s : m.symbols) s = "ZE";
  // The type must not be Z here: a Z-matrix listing has no centre line anyway, so the check would
  // prove nothing about the markers.
  m.coordinate_type = "F";
  std::ostringstream f;
  kv::Prog_Print_Molecule(m, f);
  EXPECT_EQ(f.str().find("Geometrical centre"), std::string::npos);
  EXPECT_NE(f.str().find("Type of Molecular description: FRACTIONAL COORDINATES"), std::string::npos);
}

TEST_F(RigidMolecule, ZmatrixAgainstOpenBabelAndNerf) {
  const std::vector<ZmCase> cases = read_cases();
  ASSERT_EQ(cases.size(), 4u);
  for (const ZmCase& c : cases) {
    Prog_Molecule_Record m = zmatrix(c);
    kv::Prog_Zmatrix_to_Cartesian(m);
    ASSERT_FALSE(kv::rigid().Prog_Molecule_Error.flag) << kv::rigid().Prog_Molecule_Error.message.trimmed();
    EXPECT_EQ(m.coordinate_type, "C");
    const std::size_t n = c.z.size();
    // Both references are held to the same checks and neither needs to share a frame with the
    // converted molecule, because the quantities compared are internal ones.
    for (const auto* ref : {&c.ob, &c.nerf}) {
      ASSERT_EQ(ref->size(), n);
      for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
          EXPECT_NEAR(dist(d3(m.coords[i]), d3(m.coords[j])), dist((*ref)[i], (*ref)[j]), 2e-4)
              << "atoms " << i + 1 << "-" << j + 1;
      // Torsions of the Z-matrix (the hand of the molecule).
      for (std::size_t i = 3; i < n; ++i) {
        const auto& r = c.z[i];
        // x and y take atom numbers counted from 1, as the Z-matrix gives them, and subtract 1
        // themselves; that is why the loop index is passed as i + 1.
        auto x = [&](int k) { return d3(m.coords[std::size_t(k - 1)]); };
        auto y = [&](int k) { return (*ref)[std::size_t(k - 1)]; };
        const float mine = torsion(x(int(i + 1)), x(r.n1), x(r.n2), x(r.n3));
        const float theirs = torsion(y(int(i + 1)), y(r.n1), y(r.n2), y(r.n3));
        // The remainder folds the difference into -180 to 180. Torsions of 179.995 and -179.995
        // differ by 359.99 as plain numbers but by -0.01 after folding, which is within the
        // tolerance.
        EXPECT_NEAR(std::remainder(mine - theirs, 360.0f), 0.0f, 0.02f) << "atom " << i + 1;
        // Checks against the input torsion too, which ties the sign convention of the dihedral
        // function to that of the Z-matrix.
        EXPECT_NEAR(std::remainder(mine - r.t, 360.0f), 0.0f, 0.02f) << "atom " << i + 1;
      }
    }
  }
}

// Cartesian -> Z-matrix -> Cartesian keeps every atom, and the record keeps its place in the
// cell through the new centre and Euler matrix.
TEST_F(RigidMolecule, RoundTripKeepsPositions) {
  murv::Crystal_Cell cell;
  // None of the cell angles is 90 degrees, so an error in the off-diagonal terms of the cell
  // matrices would move the atoms and show up below.
  murv::set_crystal_cell({7.5f, 8.25f, 9.5f}, {82.0f, 97.0f, 104.0f}, cell);
  for (const ZmCase& c : read_cases()) {
    Prog_Molecule_Record m = zmatrix(c);
    kv::Prog_Zmatrix_to_Cartesian(m);
    // Move the molecule off its frame: rotate and shift, then give it an orientation.
    const fio::Mat3f rot = murv::Matrix_PhiTheChi(0.7f, 1.1f, -0.4f);
    // After this the first atom is no longer at the origin and the second no longer on the x axis,
    // so the new centre and Euler matrix have real work to do.
    for (auto& x : m.coords) x = rot * x + V3{0.3f, -1.2f, 2.0f};
    m.euler_matrix = murv::Matrix_PhiTheChi(-0.2f, 0.5f, 0.9f);
    m.has_euler_matrix = true;
    m.centre = {0.25f, 0.5f, 0.75f};
    // Withdraws the references that zmatrix() filled in. The conversion has to raise the flag
    // again itself, which is checked after the call.
    m.has_connectivity = false;
    const std::vector<V3> cart = m.coords;
    // Taken before the Z-matrix conversion, which changes the centre and Euler matrix of m. This
    // copy holds the fractional positions that the old placement gives.
    Prog_Molecule_Record frac = m;
    kv::Prog_Cartesian_to_Fractional(frac, cell);

    kv::Prog_Cartesian_to_Zmatrix(m, cell);
    ASSERT_FALSE(kv::rigid().Prog_Molecule_Error.flag) << kv::rigid().Prog_Molecule_Error.message.trimmed();
    EXPECT_EQ(m.coordinate_type, "Z");
    EXPECT_TRUE(m.has_connectivity);
    Prog_Molecule_Record back = m;
    kv::Prog_Zmatrix_to_Cartesian(back);
    ASSERT_FALSE(kv::rigid().Prog_Molecule_Error.flag);
    // The same geometry ...
    for (std::size_t i = 0; i < cart.size(); ++i)
      for (std::size_t j = i + 1; j < cart.size(); ++j)
        EXPECT_NEAR(dist(d3(back.coords[i]), d3(back.coords[j])), dist(d3(cart[i]), d3(cart[j])), 1e-4);
    // ... at the same places in the cell.
    kv::Prog_Cartesian_to_Fractional(back, cell);
    for (std::size_t i = 0; i < cart.size(); ++i) {
      // Turns the fractional difference into a Cartesian one, so the limit is a length and not a
      // share of a cell edge. A difference of 1e-5 along the 7.5 axis counts as 7.5e-5.
      const V3 dx = cell.Cr_Orth_cel * (back.coords[i] - frac.coords[i]);
      EXPECT_LT(std::sqrt(dot(dx, dx)), 1e-4f) << "atom " << i + 1;
    }
    // The orientation angles are those of the new Euler matrix.
    const fio::Mat3f e = murv::Matrix_PhiTheChi(m.orientation[0], m.orientation[1], m.orientation[2], "D");
    // Compares matrices and not angles, since different angle triples can describe the same
    // rotation.
    for (std::size_t k = 0; k < 9; ++k) EXPECT_NEAR(e.a[k], m.euler_matrix.a[k], 1e-4f);
  }
}

TEST_F(RigidMolecule, ThirdAtomAndMirrorTorsion) {
  Prog_Molecule_Record m;
  kv::Prog_Init_Molecule(m, 4);
  m.coords = {{0, 0, 0}, {1.5f, 0, 0}, {1.2f, 90.0f, 0}, {1.1f, 109.5f, 60.0f}};
  // Atom 3 is placed from atom 1 with its angle towards atom 2. At 1.2 and 90 degrees it lands on
  // (0, 1.2, 0).
  m.connectivity = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {3, 1, 2}};
  Prog_Molecule_Record n = m;
  kv::Prog_Zmatrix_to_Cartesian(m);
  EXPECT_NEAR(m.coords[2][0], 0.0f, 1e-6f);
  EXPECT_NEAR(m.coords[2][1], 1.2f, 1e-6f);
  EXPECT_EQ(m.connectivity[2], (std::array<int32_t, 3>{1, 2, 0}));
  // Swapping the two references hangs atom 3 on atom 2 at (1.5, 0, 0), so the same distance and
  // angle now give (1.5, 1.2, 0).
  n.connectivity[2] = {2, 1, 0};
  n.coords[3] = {1.1f, 109.5f, -60.0f};
  // Copied before n is converted, because the conversion replaces the internal coordinates. From
  // here p and n differ in the sign of the last torsion alone.
  Prog_Molecule_Record p = n;
  kv::Prog_Zmatrix_to_Cartesian(n);
  EXPECT_NEAR(n.coords[2][0], 1.5f, 1e-6f);
  EXPECT_NEAR(n.coords[2][1], 1.2f, 1e-6f);
  p.coords[3][2] = 60.0f;
  kv::Prog_Zmatrix_to_Cartesian(p);
  // +60 and -60 mirror through the plane of atoms 1, 2, 3 (z = 0).
  EXPECT_NEAR(n.coords[3][2], -p.coords[3][2], 1e-6f);
  EXPECT_NEAR(n.coords[3][0], p.coords[3][0], 1e-6f);
  // Guards the mirror check, which would also pass if both heights were zero. The expected height
  // is 1.1 * sin(109.5) * sin(60), about 0.90.
  EXPECT_GT(std::abs(p.coords[3][2]), 0.5f);
}

// Bad references name the molecule and atom and leave that atom alone; molecules of one and
// two atoms convert; the error state is cleared by the next operation.
TEST_F(RigidMolecule, BadConnectivityAndSmallMolecules) {
  // c4 holds the three references of atom 4, and n1_3 is the first reference of atom 3.
  struct Case {
    std::array<int32_t, 3> c4;
    int32_t n1_3;
  };
  // In order: a zero reference where atom 4 needs a real atom, atom 4 referring to itself, atom 3
  // named twice, and atom 3 referring to atom 5 of a four-atom molecule. In the last case the
  // references of atom 4 are good, so the error must name atom 3.
  for (const Case& c : {Case{{0, 1, 2}, 1}, Case{{3, 4, 1}, 1}, Case{{3, 3, 1}, 1}, Case{{3, 1, 2}, 5}}) {
    Prog_Molecule_Record m;
    kv::Prog_Init_Molecule(m, 4);
    m.name = "RGB_BAD";
    for (int i = 0; i < 4; ++i) m.labels[std::size_t(i)] = "C" + std::to_string(i + 1);
    m.coords = {{0, 0, 0}, {1.5f, 0, 0}, {1.2f, 100, 0}, {1.1f, 109.5f, 60}};
    m.connectivity = {{0, 0, 0}, {1, 0, 0}, {c.n1_3, 2, 0}, c.c4};
    kv::Prog_Zmatrix_to_Cartesian(m);
    const auto& e = kv::rigid().Prog_Molecule_Error;
    ASSERT_TRUE(e.flag);
    const int atom = c.n1_3 == 5 ? 3 : 4;
    EXPECT_EQ(e.message.trimmed(), "Error in Zmatrix_to_Cartesian: bad connectivity in molecule RGB_BAD, atom  " +
                                       std::to_string(atom) + " (C" + std::to_string(atom) + ")");
    if (atom == 4) {
      // The slots still hold distance, angle and torsion as entered, so after a failure coords can
      // mix Cartesian and internal values.
      EXPECT_EQ(m.coords[3], (V3{1.1f, 109.5f, 60}));
    }
  }
  for (int32_t n : {1, 2}) {
    Prog_Molecule_Record m;
    kv::Prog_Init_Molecule(m, n);
    // With two atoms the 1.25 is the distance, and 7 and 8 sit in slots that have no meaning for
    // atom 2. With one atom all three are meaningless, and the atom must go to the origin.
    m.coords[std::size_t(n - 1)] = {1.25f, 7, 8};
    kv::Prog_Zmatrix_to_Cartesian(m);
    EXPECT_FALSE(kv::rigid().Prog_Molecule_Error.flag);
    EXPECT_EQ(m.coords.back(), (n == 1 ? V3{0, 0, 0} : V3{1.25f, 0, 0}));
    murv::Crystal_Cell cell;
    murv::set_crystal_cell({5, 5, 5}, {90, 90, 90}, cell);
    m.coords.back() = n == 1 ? V3{0.5f, 0.5f, 0.5f} : V3{0.3f, 1.0f, -0.4f};
    m.has_connectivity = false;
    const std::vector<V3> before = m.coords;
    kv::Prog_Cartesian_to_Zmatrix(m, cell);
    ASSERT_FALSE(kv::rigid().Prog_Molecule_Error.flag) << kv::rigid().Prog_Molecule_Error.message.trimmed();
    kv::Prog_Zmatrix_to_Cartesian(m);
    kv::Prog_Cartesian_to_Fractional(m, cell);
    // A fresh record takes the original Cartesian positions straight to fractional. m reaches the
    // same values by way of the Z-matrix, so agreement shows that its new centre and Euler matrix
    // carry the position one or two atoms had.
    Prog_Molecule_Record ref;
    kv::Prog_Init_Molecule(ref, n);
    ref.coords = before;
    kv::Prog_Cartesian_to_Fractional(ref, cell);
    for (std::size_t i = 0; i < before.size(); ++i)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(m.coords[i][std::size_t(k)], ref.coords[i][std::size_t(k)], 1e-5f);
  }
}

TEST_F(RigidMolecule, ConnectivitySearch) {
  Prog_Molecule_Record m;
  kv::Prog_Init_Molecule(m, 5);
  m.labels = {"C1", "H", "H", "O4", "N5"};
  // H-H at 1.0 are never bonded; the window is inclusive (O4 at 3.0 from C1); N5 is 3.01
  // from C1 and 4 from the others: unbonded, so N1 = 1.
  m.coords = {{0, 0, 0}, {1.0f, 0, 0}, {1.0f, 1.0f, 0}, {0, 3.0f, 0}, {0, 0, -3.01f}};
  kv::Prog_Connectivity(m);
  EXPECT_EQ(m.connectivity[1], (std::array<int32_t, 3>{1, 0, 0}));
  EXPECT_EQ(m.connectivity[2][0], 1);  // H-H is no bond: C1 (1.41) is its nearest bonded atom
  EXPECT_EQ(m.connectivity[3][0], 3);  // O4: 2.24 from H3, 3.0 from C1
  EXPECT_EQ(m.connectivity[4][0], 1);
  EXPECT_FALSE(kv::rigid().Prog_Molecule_Error.flag);
  // The labels change while the coordinates stay, so the exclusion depends on the label. The
  // nearest bonded atom of H3 moves from C1 at 1.41 to H2 at 1.0.
  m.labels[1] = "H2";
  m.labels[2] = "H3";
  kv::Prog_Connectivity(m);
  EXPECT_EQ(m.connectivity[2][0], 2);  // H2-H3 at 1.0 now bond
  // With the window 0.6..2.99 O4 loses C1 but keeps H3.
  kv::Prog_Connectivity(m, 0.6f, 2.99f);
  EXPECT_EQ(m.connectivity[3][0], 3);

  std::array<float, 3> r{};
  // The four points form a chain with unit legs and right angles, giving distance 1, angle 90 and
  // a torsion of size 90. The sign of that torsion is left open.
  kv::Prog_Point_To_Zmatrix_Coords(r, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0.0f, 1.0f, 1.0f});
  EXPECT_FLOAT_EQ(r[0], 1.0f);
  EXPECT_FLOAT_EQ(r[1], 90.0f);
  EXPECT_NEAR(std::abs(r[2]), 90.0f, 1e-4f);
  const float t = -179.9995f * 0.017453292f;
  kv::Prog_Point_To_Zmatrix_Coords(r, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {std::cos(t), 1.0f, std::sin(t)});
  // A torsion within a hair of the half turn must come back at the positive end: 180 or 179.9995
  // passes, while -179.9995 is almost 360 away and fails.
  EXPECT_TRUE(r[2] == 180.0f || std::abs(r[2] - 180.0f) < 1e-3f) << r[2];
}

}  // namespace
