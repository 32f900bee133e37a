// Changes of setting, the matrix search, primitive cells, zone bases, two-fold axes,
// conventional cells and crystal families.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"

using namespace murv;

namespace {

// Builds a cell in the default frame. A failed build marks the test as failed but still returns
// the record, because the helper has to return a value.
Crystal_Cell make(Vec3f l, Vec3f a) {
  Crystal_Cell c;
  set_crystal_cell(l, a, c);
  EXPECT_FALSE(crys_error.failed);
  return c;
}

fio::Mat3f rows(std::array<std::array<float, 3>, 3> r) { return fio::Mat3f::from_rows(r); }

// Copies the storage element by element without going through (i, j), which relies on both matrix
// types keeping their nine elements in the same order.
fio::Mat3f to_float(const fio::Mat3i& m) {
  fio::Mat3f f;
  for (int k = 0; k < 9; ++k) f.a[std::size_t(k)] = float(m.a[std::size_t(k)]);
  return f;
}

// Expansion along the first column. Integer arithmetic keeps the result exact, so callers can
// compare it with == and read it as the ratio of cell volumes.
int det3(const fio::Mat3i& t) {
  return t(1, 1) * (t(2, 2) * t(3, 3) - t(3, 2) * t(2, 3)) + t(2, 1) * (t(3, 2) * t(1, 3) - t(3, 3) * t(1, 2)) +
         t(3, 1) * (t(2, 3) * t(1, 2) - t(2, 2) * t(1, 3));
}

// M.G.M^T (row form) or M^T.G.M (column form) in double.
double metric_elem(const fio::Mat3f& m, const fio::Mat3f& g, int i, int j, bool column) {
  // In the row form, row i of m holds the components of new vector i, and in the column form
  // column i does. The element is the dot product of new vectors i and j, summed in double so that
  // the reference adds little rounding of its own.
  double s = 0;
  for (int k = 1; k <= 3; ++k)
    for (int l = 1; l <= 3; ++l)
      s += column ? double(m(k, i)) * double(g(k, l)) * double(m(l, j))
                    : double(m(i, k)) * double(g(k, l)) * double(m(j, l));
  return s;
}

// The search done cell by cell through change_setting_cell, as the matrix search is defined.
bool slow_search(const Crystal_Cell& from, const Crystal_Cell& to, float tol, fio::Mat3f& trans) {
  // Nine elements from -2 to 2 give 5^9 = 1953125 candidates, with t[0] changing slowest. The
  // nesting order is part of the check: another order could meet a different matching matrix
  // first.
  int t[9];
  for (t[0] = -2; t[0] <= 2; ++t[0])
    for (t[1] = -2; t[1] <= 2; ++t[1])
      for (t[2] = -2; t[2] <= 2; ++t[2])
        for (t[3] = -2; t[3] <= 2; ++t[3])
          for (t[4] = -2; t[4] <= 2; ++t[4])
            for (t[5] = -2; t[5] <= 2; ++t[5])
              for (t[6] = -2; t[6] <= 2; ++t[6])
                for (t[7] = -2; t[7] <= 2; ++t[7])
                  for (t[8] = -2; t[8] <= 2; ++t[8]) {
                    fio::Mat3i m;
                    for (int k = 0; k < 9; ++k) m.a[std::size_t(k)] = t[k];
                    // Determinant 1 keeps the volume and the handedness of the axes. It also skips
                    // the costly cell construction for the other candidates.
                    if (det3(m) != 1) continue;
                    // Stored before the cell is tested, so that after a search without a match
                    // trans holds the last candidate of determinant 1, which the matrix search
                    // test compares too.
                    trans = to_float(m);
                    Crystal_Cell c;
                    change_setting_cell(from, trans, c);
                    // Differences in lengths and in degrees are added into one number, so tol
                    // limits their total and not each parameter: 0.1 in a length and 0.1 in two
                    // angles already make 0.3.
                    float s = 0;
                    for (int i = 0; i < 3; ++i) s += std::fabs(c.cell_len[i] - to.cell_len[i]);
                    for (int i = 0; i < 3; ++i) s += std::fabs(c.cell_ang[i] - to.cell_ang[i]);
                    if (s < tol) return true;
                  }
  return false;
}

// A two-fold record holding the given directions of a cell, as get_twofold_axes stores them,
// for arrangements of axes that no real lattice has.
Twofold_Axes fabricated(const Crystal_Cell& cell, const std::vector<Vec3i>& dirs, float tol) {
  // The columns of the orthogonalisation matrix are the Cartesian a, b and c. A direction [uvw] is
  // therefore u*a + v*b + w*c, and its length follows from that. The deviations and index products
  // keep their initial values, and dirs must fit into the record's fixed arrays.
  Twofold_Axes tw;
  const fio::Mat3f& m = cell.Cr_Orth_cel;
  tw.cart_a = {m(1, 1), m(2, 1), m(3, 1)};
  tw.cart_b = {m(1, 2), m(2, 2), m(3, 2)};
  tw.cart_c = {m(1, 3), m(2, 3), m(3, 3)};
  tw.n_axes = int32_t(dirs.size());
  tw.tol = tol;
  for (std::size_t i = 0; i < dirs.size(); ++i) {
    tw.direct_axes[i] = dirs[i];
    tw.cart_axes[i] = float(dirs[i][0]) * tw.cart_a + float(dirs[i][1]) * tw.cart_b + float(dirs[i][2]) * tw.cart_c;
    const Vec3f& v = tw.cart_axes[i];
    tw.axis_length[i] = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  }
  return tw;
}

// The library keeps its error in shared state; the reset before each test stops one test's failure
// from showing up in the next.
class LatticeTest : public ::testing::Test {
 protected:
  void SetUp() override { crystal_metrics_state.reset(); }
};

}  // namespace

TEST_F(LatticeTest, ChangeOfSetting) {
  const Crystal_Cell tri = make({4, 5, 6}, {75, 95, 105});
  Crystal_Cell out;
  change_setting_cell(tri, fio::Mat3f::identity(), out);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(out.cell_len[i], tri.cell_len[i], 1e-5);
    EXPECT_NEAR(out.cell_ang[i], tri.cell_ang[i], 1e-3);
  }
  const Crystal_Cell ortho = make({3, 4, 5}, {90, 90, 90});
  // Swaps a and b and reverses c, which keeps the determinant at 1. The lengths 3, 4, 5 become 4,
  // 3, 5 and the right angles stay.
  change_setting_cell(ortho, rows({{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}), out);
  EXPECT_NEAR(out.cell_len[0], 4.0f, 1e-6);
  EXPECT_NEAR(out.cell_len[1], 3.0f, 1e-6);
  for (float a : out.cell_ang) EXPECT_NEAR(a, 90.0f, 1e-4);

  // A non-symmetric matrix: rows are new vectors unless the kind starts with "it" or "IT".
  const fio::Mat3f m = rows({{{1, 1, 0}, {0, 1, 0}, {0, 2, 1}}});
  struct Case {
    const char* kind;
    bool column;
  };
  // For i = j = 1 the two readings differ clearly: as a row (1,1,0) gives |a+b|^2 = 16 + 25 +
  // 2*20*cos 105 = 30.65, as a column (1,0,0) gives |a|^2 = 16. "It" and "iT" show that mixed case
  // does not select the column form.
  for (const Case& c : {Case{"", false}, Case{"it", true}, Case{"IT", true}, Case{"It", false}, Case{"iT", false},
                        Case{"i", false}, Case{"itx", true}}) {
    change_setting_cell(tri, m, out, c.kind);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        const double want = metric_elem(m, tri.GD, i, j, c.column);
        EXPECT_NEAR(out.GD(i, j), want, 2e-5 * 100) << c.kind << " " << i << j;
      }
  }
}

TEST_F(LatticeTest, MatrixSearchTakesTheFirstMatchOfTheEnumeration) {
  const Crystal_Cell ortho = make({3, 4, 5}, {90, 90, 90});
  fio::Mat3f trans;
  bool ok = false;
  // The identity also maps the cell onto itself, but the enumeration runs upwards from -2 and
  // meets this matrix with two -1 elements earlier.
  get_transfm_matrix(ortho, ortho, trans, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(trans, rows({{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}));
  get_transfm_matrix(ortho, ortho, trans, ok, 0.0f);  // the test is strict
  EXPECT_FALSE(ok);

  // The same first match (and, without one, the same last matrix) as a search that builds
  // every candidate cell.
  const Crystal_Cell tri = make({4.1f, 5.3f, 6.2f}, {78, 96, 104});
  Crystal_Cell to;
  // The target comes from a matrix of determinant 1 with elements between -2 and 2, so it lies
  // inside the range that the search covers.
  change_setting_cell(tri, rows({{{1, 1, 0}, {0, 1, 0}, {0, -1, 1}}}), to);
  struct Case {
    const Crystal_Cell* to;
    float tol;
  };
  const Crystal_Cell far = make({7, 9, 13}, {60, 70, 80});
  // The cell named far has a much larger volume, which no matrix of determinant 1 can reach, so
  // that case compares the matrices left behind by a failed search. The looser tolerance of 2.0
  // allows a match that is not exact.
  for (const Case& c : {Case{&to, 0.3f}, Case{&to, 0.001f}, Case{&tri, 2.0f}, Case{&far, 0.3f}}) {
    fio::Mat3f fast, slow;
    const bool ok_slow = slow_search(tri, *c.to, c.tol, slow);
    get_transfm_matrix(tri, *c.to, fast, ok, c.tol);
    EXPECT_EQ(ok, ok_slow) << c.tol;
    EXPECT_EQ(fast, slow) << c.tol;
  }
}

TEST_F(LatticeTest, PrimitiveCells) {
  const Crystal_Cell cubic = make({4, 4, 4}, {90, 90, 90});
  Crystal_Cell prim;
  fio::Mat3f t;
  get_primitive_cell("F", cubic, prim, t);
  // The rows are halves of face diagonals: length sqrt(2^2 + 2^2) = 2.828, with 60 degrees between
  // them. Four lattice points per cube leave a volume of 64/4 = 16.
  EXPECT_EQ(t, rows({{{0.5f, 0, 0.5f}, {0.5f, 0.5f, 0}, {0, 0.5f, 0.5f}}}));
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(prim.cell_len[i], 2.8284271f, 1e-5);
    EXPECT_NEAR(prim.cell_ang[i], 60.0f, 1e-4);
  }
  EXPECT_NEAR(prim.Vol_cel, 16.0f, 1e-4);
  // A leading blank and a lower-case letter are accepted. Body centring halves the volume, 64/2 =
  // 32.
  get_primitive_cell(" i", cubic, prim, t);
  EXPECT_EQ(t, rows({{{1, 0, 0}, {0, 1, 0}, {0.5f, 0.5f, 0.5f}}}));
  EXPECT_NEAR(prim.Vol_cel, 32.0f, 1e-4);
  get_primitive_cell("c", make({3, 4, 5}, {90, 90, 90}), prim, t);
  // C centring replaces a by half the a-b diagonal, sqrt(9 + 16)/2 = 2.5, and halves the volume
  // from 60 to 30.
  EXPECT_NEAR(prim.cell_len[0], 2.5f, 1e-6);
  EXPECT_NEAR(prim.Vol_cel, 30.0f, 1e-4);
  // R: the obverse hexagonal cell to the rhombohedral one.
  get_primitive_cell("R", make({5, 5, 12}, {90, 90, 120}), prim, t);
  EXPECT_EQ(t(1, 1), 2.0f / 3.0f);
  EXPECT_EQ(t(1, 2), 1.0f / 3.0f);
  EXPECT_NEAR(prim.cell_len[1], prim.cell_len[0], 1e-5);
  EXPECT_NEAR(prim.cell_len[2], prim.cell_len[0], 1e-5);
  EXPECT_NEAR(prim.cell_ang[1], prim.cell_ang[0], 1e-3);
  EXPECT_NEAR(prim.cell_ang[2], prim.cell_ang[0], 1e-3);
  // The hexagonal cell holds three lattice points, so three primitive volumes make up a*a*c*sin
  // 120, about 259.8.
  EXPECT_NEAR(prim.Vol_cel * 3, 5 * 5 * 12 * std::sqrt(3.0f) / 2, 1e-2);
  // Letters without a centring matrix, blank and empty text included, keep the cell. The metric is
  // compared exactly because the identity must not alter it.
  for (const char* other : {"P", " ", "", "Q"}) {
    get_primitive_cell(other, cubic, prim, t);
    EXPECT_EQ(t, fio::Mat3f::identity());
    EXPECT_EQ(prim.GD, cubic.GD);
  }
}

TEST_F(LatticeTest, ZoneBases) {
  const Crystal_Cell cubic = make({4, 4, 4}, {90, 90, 90});
  struct Case {
    Vec3i uvw;
    Vec3i b1, b2;
  };
  // Both basis vectors must satisfy hu + kv + lw = 0 with the axis: for [-2 1 0], (0,0,1) gives 0
  // and (1,2,0) gives -2 + 2 = 0.
  for (const Case& c : {Case{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, Case{{1, 1, 1}, {-1, 1, 0}, {0, 1, -1}},
                        Case{{-2, 1, 0}, {0, 0, 1}, {1, 2, 0}}}) {
    Zone_Basis z;
    // A stale count shows that the call sets it back to 0 and does not leave the old value.
    z.count = 5;
    bool ok = false;
    get_basis_from_uvw(1.0f, c.uvw, cubic, z, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(z.count, 0);
    EXPECT_EQ(z.axis, c.uvw);
    EXPECT_EQ(z.basis_1, c.b1) << c.uvw[0] << c.uvw[1] << c.uvw[2];
    EXPECT_EQ(z.basis_2, c.b2) << c.uvw[0] << c.uvw[1] << c.uvw[2];
  }
  // Direct space: lattice vectors perpendicular to [001] of the cube, shorter than 5 A.
  Zone_Basis z;
  bool ok = false;
  // With "direct" the first argument is an upper limit on vector length: 5 admits the cube edges
  // of 4, while the limit of 3 used next admits none.
  get_basis_from_uvw(5.0f, {0, 0, 1}, cubic, z, ok, "direct");
  EXPECT_TRUE(ok);
  EXPECT_EQ(z.basis_1, (Vec3i{1, 0, 0}));
  EXPECT_EQ(z.basis_2, (Vec3i{0, 1, 0}));
  // Too small a limit: the starting vectors are stored and ok is false.
  get_basis_from_uvw(3.0f, {0, 0, 1}, cubic, z, ok, "direct");
  EXPECT_FALSE(ok);
  EXPECT_EQ(z.basis_1, (Vec3i{71, 121, 113}));
  EXPECT_EQ(z.basis_2, (Vec3i{117, 91, -111}));
  // A huge axis with a tiny limit is refused at once instead of scanning a huge box.
  get_basis_from_uvw(1.0e-6f, {2000000000, 1, 1}, cubic, z, ok);
  EXPECT_FALSE(ok);
  // No axis, or no positive limit: no zone, and no division by zero.
  for (float dmin : {1.0f, 0.0f, -1.0f, NAN}) {
    // The value 1.0 is paired with the zero axis, and the other limits with a good axis, so each
    // pass has a single reason to be refused. NAN == 1.0f is false and therefore takes the good
    // axis.
    const Vec3i axis = dmin == 1.0f ? Vec3i{0, 0, 0} : Vec3i{0, 0, 1};
    get_basis_from_uvw(dmin, axis, cubic, z, ok);
    EXPECT_FALSE(ok) << dmin;
  }
}

TEST_F(LatticeTest, TwofoldAxesAndConventionalCells) {
  // det is the expected volume ratio of the conventional to the input cell, which equals the
  // number of lattice points: 4 for F, 2 for I, 3 for the hexagonal cell of a rhombohedral
  // lattice. A null message means that the exact text is checked separately.
  struct Case {
    const char* name;
    Vec3f len, ang;
    int n_axes;
    const char* message;
    int det;
    Vec3f conv_len;  // 0: not checked
  };
  // Half a face diagonal of a cube of edge 4, that is 4/sqrt(2). Three such vectors at 60 degrees
  // must lead back to the edge 4.
  const float f = 2.8284271f;
  const std::vector<Case> cases = {
      {"cubic P", {4, 4, 4}, {90, 90, 90}, 9, "Cubic, Primitive cell", 1, {4, 4, 4}},
      {"cubic F primitive", {f, f, f}, {60, 60, 60}, 9, "Cubic, F-centred cell", 4, {4, 4, 4}},
      {"cubic I primitive", {3.4641016f, 3.4641016f, 3.4641016f}, {109.47122f, 109.47122f, 109.47122f}, 9,
       "Cubic, I-centred cell", 2, {4, 4, 4}},
      {"orthorhombic", {5, 3, 4}, {90, 90, 90}, 3, "Orthorhombic, Primitive cell", 1, {3, 4, 5}},
      {"tetragonal P", {4, 4, 6}, {90, 90, 90}, 5, "Tetragonal, Primitive cell", 1, {4, 4, 6}},
      {"hexagonal P", {3, 3, 5}, {90, 90, 120}, 7, "Hexagonal, Primitive cell", 1, {3, 3, 5}},
      {"monoclinic P", {4, 5, 6}, {90, 105, 90}, 1, "Monoclinic, primitive cell", 1, {0, 0, 0}},
      {"rhombohedral", {5, 5, 5}, {75, 75, 75}, 3, nullptr, 3, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    crystal_metrics_state.reset();
    const Crystal_Cell in = make(c.len, c.ang);
    Twofold_Axes tw;
    get_twofold_axes(in, 3.0f, tw);
    // Fatal, since the count sets the limits of the loops below.
    ASSERT_EQ(tw.n_axes, c.n_axes) << c.name;
    EXPECT_EQ(tw.tol, 3.0f);
    // The axes come ordered by length, and entries past the count hold zero length. Code that
    // looks for the shortest axes can rely on this order.
    for (int i = 1; i < tw.n_axes; ++i) EXPECT_LE(tw.axis_length[i - 1], tw.axis_length[i]) << c.name;
    for (int i = tw.n_axes; i < 12; ++i) EXPECT_EQ(tw.axis_length[i], 0.0f);
    for (int i = 0; i < tw.n_axes; ++i) {
      EXPECT_LE(tw.deviation[i], 3.0f);
      EXPECT_TRUE(tw.index_dot[i] == 1 || tw.index_dot[i] == 2);
    }
    Crystal_Cell conv;
    fio::Mat3i tr;
    fio::FStr<80> msg;
    bool ok = false;
    get_conventional_cell(tw, conv, tr, msg, ok);
    EXPECT_TRUE(ok) << c.name << ": " << msg.trim();
    if (c.message) {
      EXPECT_EQ(msg.trim(), c.message) << c.name;
    }
    EXPECT_EQ(det3(tr), c.det) << c.name;
    // The tolerance is relative, 0.1 % of the volume. For the F case the primitive volume of 16
    // times 4 gives 64.
    EXPECT_NEAR(conv.Vol_cel, float(c.det) * in.Vol_cel, 1e-3f * conv.Vol_cel) << c.name;
    if (c.conv_len[0] > 0) {
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(conv.cell_len[i], c.conv_len[i], 1e-3) << c.name;
    }
    // The matrix takes the input basis to the conventional one.
    Crystal_Cell again;
    // Applying tr to the input with rows as new vectors must give the same cell, which ties the
    // returned matrix to the returned parameters.
    change_setting_cell(in, to_float(tr), again);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(again.cell_len[i], conv.cell_len[i], 1e-4) << c.name;
      EXPECT_NEAR(again.cell_ang[i], conv.cell_ang[i], 1e-2) << c.name;
    }
    const std::string name = c.name;
    if (name == "cubic P") {
      // The nine axes of a cube are three edges of length 4 and six face diagonals of length
      // 5.657; the ordering puts the edges first.
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(tw.axis_length[i], 4.0f, 1e-6);
    }
    if (name == "monoclinic P") {
      // The setting is chosen with an obtuse beta.
      EXPECT_GT(conv.cell_ang[1], 90.0f);
    }
    if (name == "rhombohedral") {
      EXPECT_TRUE(msg.trim() == "Rhombohedral, obverse setting cell" ||
                  msg.trim() == "Rhombohedral, reverse setting cell")
          << msg.trim();
    }
  }
}

TEST_F(LatticeTest, ConventionalCellsOfCentredLattices) {
  // The primitive cell of a centred lattice gives back the centred cell and its centring.
  struct Case {
    const char* lattice;
    Vec3f len, ang;
    int n_axes;
    const char* message;
  };
  for (const Case& c : {Case{"C", {3, 4, 5}, {90, 90, 90}, 3, "Orthorhombic, C-centred cell"},
                        Case{"A", {3, 4, 5}, {90, 90, 90}, 3, "Orthorhombic, A-centred cell"},
                        Case{"I", {3, 4, 5}, {90, 90, 90}, 3, "Orthorhombic, I-centred cell"},
                        Case{"F", {3, 4, 5}, {90, 90, 90}, 3, "Orthorhombic, F-centred cell"},
                        Case{"I", {4, 4, 6}, {90, 90, 90}, 5, "Tetragonal, I-centred cell"},
                        Case{"C", {4, 5, 6}, {90, 105, 90}, 1, "Monoclinic, C-centred cell"},
                        Case{"R", {5, 5, 15}, {90, 90, 120}, 3, nullptr}}) {
    // The test goes round in a circle: centred cell to primitive cell to two-fold axes to
    // conventional cell. The orthorhombic inputs already have a < b < c, so the ordering by length
    // does not rename the axes or change the centring letter.
    const Crystal_Cell centred = make(c.len, c.ang);
    Crystal_Cell prim, conv;
    fio::Mat3f t;
    get_primitive_cell(c.lattice, centred, prim, t);
    Twofold_Axes tw;
    get_twofold_axes(prim, 3.0f, tw);
    ASSERT_EQ(tw.n_axes, c.n_axes) << c.lattice << " " << c.message;
    fio::Mat3i tr;
    fio::FStr<60> msg;
    bool ok = false;
    get_conventional_cell(tw, conv, tr, msg, ok);
    EXPECT_TRUE(ok);
    if (c.message) {
      EXPECT_EQ(msg.trim(), c.message);
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(conv.cell_len[i], c.len[i], 1e-4) << c.message;
        EXPECT_NEAR(conv.cell_ang[i], c.ang[i], 1e-2) << c.message;
      }
    } else {
      // get_primitive_cell uses the obverse matrix for R, so the way back must name that setting;
      // the tripled cell explains the determinant 3.
      EXPECT_EQ(msg.trim(), "Rhombohedral, obverse setting cell");
      EXPECT_EQ(det3(tr), 3);
      EXPECT_NEAR(conv.cell_len[0], 5.0f, 1e-4);
      EXPECT_NEAR(conv.cell_len[2], 15.0f, 1e-3);
      EXPECT_NEAR(conv.cell_ang[2], 120.0f, 1e-2);
    }
  }
}

TEST_F(LatticeTest, ConventionalCellFailuresSayWhy) {
  Crystal_Cell conv;
  // No real volume is negative, so an unchanged -5 later proves that the failed calls did not
  // touch the output cell.
  conv.Vol_cel = -5;
  fio::Mat3i tr;
  fio::FStr<60> msg;
  bool ok = true;
  // Counts without a lattice: the count in three characters.
  Twofold_Axes tw;
  get_twofold_axes(make({4, 5, 6}, {70, 100, 115}), 3.0f, tw);
  EXPECT_EQ(tw.n_axes, 0);
  get_conventional_cell(tw, conv, tr, msg, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(msg.trim(), "Wrong number of two-fold axes!   0");
  // The record keeps its empty axis entries and just the count changes. The valid lattices tested
  // above have 1, 3, 5, 7 or 9 axes.
  for (int n : {2, 4, 6, 8, 10, 12}) {
    tw.n_axes = n;
    get_conventional_cell(tw, conv, tr, msg, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(msg.trim(), "Wrong number of two-fold axes! " + fio::edit_i(n, 3));
  }
  EXPECT_EQ(conv.Vol_cel, -5.0f);

  // Seven axes of an orthorhombic cell: no pair at 120 degrees, which is now said.
  const Crystal_Cell ortho = make({3, 4, 5}, {90, 90, 90});
  // The real record supplies the Cartesian cell vectors and the tolerance; afterwards the count,
  // directions and lengths are overwritten, and the lengths are recomputed to agree with the new
  // directions.
  get_twofold_axes(ortho, 3.0f, tw);
  ASSERT_EQ(tw.n_axes, 3);
  const Vec3i dirs[7] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, -1, 0}, {1, 0, 1}, {0, 1, 1}};
  tw.n_axes = 7;
  for (int i = 0; i < 7; ++i) {
    tw.direct_axes[i] = dirs[i];
    tw.cart_axes[i] = float(dirs[i][0]) * tw.cart_a + float(dirs[i][1]) * tw.cart_b + float(dirs[i][2]) * tw.cart_c;
    const Vec3f& v = tw.cart_axes[i];
    tw.axis_length[i] = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  }
  // Cleared so that the text checked below must come from this call and not from the loop above.
  msg = "";
  get_conventional_cell(tw, conv, tr, msg, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(msg.trim(), "Hexagonal basis vectors a-b at 120 degrees not found!");
  // One axis in a direction that no pair of short lattice vectors is perpendicular to.
  Twofold_Axes odd = tw;
  odd.n_axes = 1;
  odd.tol = 0.05f;
  odd.direct_axes[0] = {1, 0, 0};
  // Not the Cartesian form of [100], which would be (3, 0, 0) here. Together with the narrow
  // tolerance of 0.05 it keeps nearly perpendicular vectors from being accepted.
  odd.cart_axes[0] = {1.0f, 0.37f, 0.61f};
  get_conventional_cell(odd, conv, tr, msg, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(msg.trim(), "Monoclinic basis vectors a-c not found!");
  // Nine axes that hold no cube within the length tolerance.
  tw.n_axes = 9;
  get_conventional_cell(tw, conv, tr, msg, ok, 0.01f);
  EXPECT_FALSE(ok);
  EXPECT_EQ(msg.trim(), "Pseudo-cubic but tolerance too small ...");
}

TEST_F(LatticeTest, CrystalFamilies) {
  struct Case {
    Vec3f len, ang;
    const char *family, *symbol, *system;
  };
  // The pair 4.00005 and 4.0002 brackets the length tolerance: a difference of 5e-5 still counts
  // as equal, 2e-4 does not. Equal angles other than 90 with equal edges give the trigonal system
  // within the hexagonal family.
  const std::vector<Case> cases = {
      {{4, 4, 4}, {60, 60, 60}, "Hexagonal", "h", "Trigonal"},
      {{3, 3, 5}, {90, 90, 120}, "Hexagonal", "h", "Hexagonal"},
      {{4, 4, 4}, {90, 90, 90}, "Cubic", "c", "Cubic"},
      {{4, 4.00005f, 4}, {90, 90, 90}, "Cubic", "c", "Cubic"},
      {{4, 4.0002f, 4}, {90, 90, 90}, "Orthorhombic", "o", "Orthorhombic"},
      {{4, 4, 6}, {90, 90, 90}, "Tetragonal", "t", "Tetragonal"},
      {{4, 6, 4}, {90, 90, 90}, "Orthorhombic", "o", "Orthorhombic"},   // a = c: not the tetragonal setting
      {{6, 4, 4}, {90, 90, 90}, "Orthorhombic", "o", "Orthorhombic"},
      {{3, 4, 5}, {90, 90, 90}, "Orthorhombic", "o", "Orthorhombic"},
      {{3, 4, 5}, {90, 100, 90}, "Monoclinic", "m", "Monoclinic"},      // unique axis b
      {{3, 4, 5}, {90, 90, 100}, "Monoclinic", "m", "Monoclinic"},      // unique axis c
      {{3, 4, 5}, {100, 90, 90}, "Monoclinic", "m", "Monoclinic"},      // unique axis a
      {{3, 4, 5}, {90, 90, 120}, "Monoclinic", "m", "Monoclinic"},      // 120 but a != b
      {{3, 3, 5}, {100, 100, 120}, "Triclinic", "a", "Triclinic"},
      {{3, 4, 5}, {80, 80, 100}, "Triclinic", "a", "Triclinic"},        // alpha = beta != 90
      {{4, 4, 5}, {80, 95, 100}, "Triclinic", "a", "Triclinic"},        // a = b, angles all different
      {{4, 5, 6}, {70, 70, 70}, "Triclinic", "a", "Triclinic"},
      {{4, 5, 6}, {70, 80, 100}, "Triclinic", "a", "Triclinic"},
  };
  for (const Case& c : cases) {
    crystal_metrics_state.reset();
    Crystal_Cell cell;
    // Lengths and angles are filled in directly, without set_crystal_cell, because the
    // classification works from these six numbers and needs no derived matrix.
    cell.cell_len = c.len;
    cell.cell_ang = c.ang;
    // The texts start with a letter, so an output that the call fails to write would be noticed.
    fio::FStr<12> family = "x", system = "y";
    fio::FStr<1> symbol = "z";
    get_cryst_family(cell, family, symbol, system);
    EXPECT_FALSE(crys_error.failed);
    EXPECT_EQ(family.trim(), c.family) << c.len[0] << " " << c.len[1] << " " << c.ang[0] << " " << c.ang[2];
    EXPECT_EQ(symbol.trim(), c.symbol);
    EXPECT_EQ(system.trim(), c.system) << c.len[0] << " " << c.len[1] << " " << c.ang[0] << " " << c.ang[2];
  }
  // Parameters that are no cell: the error, and blank texts.
  Crystal_Cell bad;
  bad.cell_len = {0, 4, 4};
  bad.cell_ang = {90, 90, 90};
  fio::FStr<12> family = "x", system = "y";
  fio::FStr<4> symbol = "z";
  get_cryst_family(bad, family, symbol, system);
  EXPECT_EQ(crys_error.message.trimmed(), " Error obtaining Crystal Familiy");
  // The 32 characters include the leading blank, which belongs to the stored message.
  EXPECT_EQ(crys_error.message.len_trim(), 32u);
  EXPECT_TRUE(family.blank());
  EXPECT_TRUE(symbol.blank());
  // Texts shorter than the names are cut.
  fio::FStr<5> shortf;
  crystal_metrics_state.reset();
  get_cryst_family(make({3, 4, 5}, {90, 90, 90}), shortf, symbol, system);
  EXPECT_EQ(shortf.str(), "Ortho");
}

TEST_F(LatticeTest, ConventionalCellFailuresOfTheTrigonalTetragonalAndHexagonalBranches) {
  // Three host cells for invented axes. In skew, a and b are equal and 120 degrees apart, but the
  // angles of 80 and 70 tilt c away from the normal of their plane.
  const Crystal_Cell cubic = make({4, 4, 4}, {90, 90, 90});
  const Crystal_Cell hex = make({3, 3, 5}, {90, 90, 120});
  const Crystal_Cell skew = make({3, 3, 5}, {80, 70, 120});
  struct Case {
    const char* name;
    const Crystal_Cell* cell;
    std::vector<Vec3i> dirs;
    float tol;
    const char* message;
  };
  const char* trigonal = "Trigonal/Rhombohedral test failed! Supply only one two-fold axis";
  // The number of directions selects the branch: three for trigonal, five for tetragonal, seven
  // for hexagonal. Any three coplanar directions have determinant 0, so they cannot span a cell.
  const std::vector<Case> cases = {
      {"three axes, no pair at 120 or 60", &cubic, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}}, 3.0f, trigonal},
      {"a pair at 120, no lattice vector normal to it", &skew, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1.0f, trigonal},
      {"five axes, no pair at 45 or 135", &cubic, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {1, -1, 1}}, 3.0f,
       "Basis vectors a-b not found!"},
      {"five axes, all at 45 to another", &cubic, {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, -1, 0}, {1, 0, 1}}, 3.0f,
       "The c-axis of a tetragonal cell was not found!"},
      {"five coplanar axes", &cubic, {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, -1, 0}, {2, 1, 0}}, 3.0f,
       "Error in tetragonal cell"},
      {"seven axes in one plane", &hex,
       {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, -1, 0}, {2, 1, 0}, {1, 2, 0}, {2, -1, 0}}, 3.0f,
       "The c-axis of a hexagonal cell was not found!"},
  };
  for (const Case& c : cases) {
    Crystal_Cell conv;
    // Again a volume that no cell can have, here to show that these failures return before a cell
    // is built.
    conv.Vol_cel = -5;
    fio::Mat3i tr;
    fio::FStr<80> msg;
    bool ok = true;
    get_conventional_cell(fabricated(*c.cell, c.dirs, c.tol), conv, tr, msg, ok);
    EXPECT_FALSE(ok) << c.name;
    EXPECT_EQ(msg.trim(), c.message) << c.name;
    EXPECT_EQ(conv.Vol_cel, -5.0f) << c.name;  // no cell is built
  }
  // A monoclinic basis three times the input cell: the error, but the cell is still built.
  Crystal_Cell conv;
  fio::Mat3i tr;
  fio::FStr<80> msg;
  bool ok = true;
  // The direction [003] is three edges long, 12 instead of 4, so the basis has determinant 3 and
  // the volume is 3*64 = 192. Callers must test ok, because in this case a filled cell does not
  // mean success.
  get_conventional_cell(fabricated(cubic, {{0, 0, 3}}, 3.0f), conv, tr, msg, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(msg.trim(), "Error in monoclinic cell");
  EXPECT_EQ(det3(tr), 3);
  EXPECT_NEAR(conv.Vol_cel, 3 * 64.0f, 1e-3);
}
