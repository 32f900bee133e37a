// Multiplication tables of groups and the relations that site-symmetry operators impose on
// anisotropic displacement parameters; the relations of whole site symmetries against
// cctbx's adp_constraints.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/tests/test_support.h"
#include "murvlib/tests/symmetry_test_support.h"

using namespace murv;

namespace {

class Tables : public ::testing::Test {
 protected:
  void SetUp() override { crystallographic_symmetry_state.reset(); }
};

using murv_test::split;
using murv_test::built;

struct Relations {
  std::array<int32_t, 6> codes{};
  std::array<float, 6> mult{};
};

Relations relations_of(std::string_view xyz) {
  Relations r;
  sym_b_relations_st(xyz, r.codes, r.mult);
  return r;
}

// Linear equations on (b11 b22 b33 b12 b13 b23) that a result states.
void add_equations(const Relations& r, std::vector<std::array<double, 6>>& rows) {
  for (std::size_t k = 0; k < 6; ++k) {
    std::array<double, 6> e{};
    if (r.codes[k] == int32_t(k + 1)) {
      if (r.mult[k] != 0.0f) continue;  // free
      e[k] = 1.0;
    } else {
      e[k] = 1.0;
      e[std::size_t(r.codes[k] - 1)] -= double(r.mult[k]);
    }
    rows.push_back(e);
  }
}

int rank(std::vector<std::array<double, 6>> a) {
  int r = 0;
  for (std::size_t c = 0; c < 6 && std::size_t(r) < a.size(); ++c) {
    std::size_t p = std::size_t(r);
    for (std::size_t i = std::size_t(r); i < a.size(); ++i)
      if (std::fabs(a[i][c]) > std::fabs(a[p][c])) p = i;
    if (std::fabs(a[p][c]) < 1e-9) continue;
    std::swap(a[p], a[std::size_t(r)]);
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (i == std::size_t(r)) continue;
      const double f = a[i][c] / a[std::size_t(r)][c];
      for (std::size_t k = 0; k < 6; ++k) a[i][k] -= f * a[std::size_t(r)][k];
    }
    ++r;
  }
  return r;
}

// R·β·Rᵀ for the symmetric tensor of the six parameters.
std::array<double, 6> transformed(const fio::Mat3i& R, const std::array<double, 6>& b) {
  const double B[3][3] = {{b[0], b[3], b[4]}, {b[3], b[1], b[5]}, {b[4], b[5], b[2]}};
  double T[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int a = 0; a < 3; ++a)
        for (int c = 0; c < 3; ++c) T[i][j] += R(i + 1, a + 1) * B[a][c] * R(j + 1, c + 1);
  return {T[0][0], T[1][1], T[2][2], T[0][1], T[0][2], T[1][2]};
}

}  // namespace

TEST_F(Tables, MultiplicationTableOfSmallGroups) {
  Space_Group g = built("P 1");
  std::vector<int32_t> t(9, -5);
  set_spg_mult_table(g, fio::MatrixView<int32_t>(t.data(), 3, 3));
  EXPECT_EQ(t, (std::vector<int32_t>{1, 0, 0, 0, 0, 0, 0, 0, 0}));  // zeros outside the 1x1 block

  g = built("P -1");
  std::vector<int32_t> t2(4);
  set_spg_mult_table(g, fio::MatrixView<int32_t>(t2.data(), 2, 2));
  EXPECT_EQ(t2, (std::vector<int32_t>{1, 2, 2, 1}));

  g = built("P 1 21 1");
  set_spg_mult_table(g, fio::MatrixView<int32_t>(t2.data(), 2, 2));
  EXPECT_EQ(t2, (std::vector<int32_t>{1, 2, 2, 1}));  // the screw squared is a whole-cell shift

  g = built("C 1 2 1");
  ASSERT_EQ(g.multiplicity, 4);
  set_spg_mult_table(g, fio::MatrixView<int32_t>(t2.data(), 2, 2));
  EXPECT_EQ(t2, (std::vector<int32_t>{1, 2, 2, 1}));
  std::vector<int32_t> t4(16);
  set_spg_mult_table(g, fio::MatrixView<int32_t>(t4.data(), 4, 4), true);
  EXPECT_FALSE(symmetry_error.failed);
  // Two shifted copies multiply to an unshifted operator.
  EXPECT_EQ(t4[std::size_t(2 + 4 * 2)], 1);
  EXPECT_EQ(t4[std::size_t(3 + 4 * 2)], 2);

  // A list that does not close, and a table too small for the group.
  Space_Group bad = built("P 1");
  bad.reduced_op_count = 2;
  bad.multiplicity = 2;
  bad.ops[1] = Sym_Op{fio::Mat3i::identity(), {1.0f / 3.0f, 0.0f, 0.0f}};
  set_spg_mult_table(bad, fio::MatrixView<int32_t>(t2.data(), 2, 2));
  EXPECT_TRUE(symmetry_error.failed);
  EXPECT_EQ(symmetry_error.text(), " Problems constructing the multiplication Table of the space group: P 1");
  init_err_symm();
  g = built("P m m m");
  set_spg_mult_table(g, fio::MatrixView<int32_t>(t4.data(), 4, 4));
  EXPECT_TRUE(symmetry_error.failed);
}

// Every row and every column of the table of each of the 230 groups is a permutation, with
// and without the centring translations.
TEST_F(Tables, MultiplicationTablesClose) {
  for (int number = 1; number <= 230; ++number) {
    const Space_Group g = built(std::to_string(number));
    for (bool primitive : {false, true}) {
      const int n = primitive ? g.multiplicity : (g.centre_code == 1 ? 1 : 2) * g.reduced_op_count;
      std::vector<int32_t> t(std::size_t(n * n));
      set_spg_mult_table(g, fio::MatrixView<int32_t>(t.data(), n, n), primitive);
      ASSERT_FALSE(symmetry_error.failed) << number << symmetry_error.text();
      for (int i = 0; i < n; ++i) {
        std::vector<bool> row(std::size_t(n + 1)), col(std::size_t(n + 1));
        for (int j = 0; j < n; ++j) {
          const int32_t a = t[std::size_t(i + n * j)], b = t[std::size_t(j + n * i)];
          ASSERT_TRUE(a >= 1 && a <= n && b >= 1 && b <= n) << number;
          row[std::size_t(a)] = true;
          col[std::size_t(b)] = true;
        }
        for (int k = 1; k <= n; ++k) ASSERT_TRUE(row[std::size_t(k)] && col[std::size_t(k)]) << number << " row " << i;
      }
    }
  }
}

TEST_F(Tables, RelationsOfSingleOperators) {
  struct Case {
    std::vector<std::string_view> ops;
    std::array<int32_t, 6> codes;
    std::array<float, 6> mult;
  };
  const std::vector<Case> cases{
      {{"x,y,z", "-x,-y,-z"}, {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}},
      {{"-x,-y,z", "x,y,-z"}, {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 0, 0}},
      {{"-x,y,-z", "x,-y,z"}, {1, 2, 3, 4, 5, 6}, {1, 1, 1, 0, 1, 0}},
      {{"x,-y,-z", "-x,y,z"}, {1, 2, 3, 4, 5, 6}, {1, 1, 1, 0, 0, 1}},
      {{"-y,x,z"}, {1, 1, 3, 4, 5, 5}, {1, 1, 1, 0, 1, -1}},
      {{"y,-x,z"}, {1, 1, 3, 4, 5, 5}, {1, 1, 1, 0, 1, 1}},
      {{"y,x,-z"}, {1, 1, 3, 4, 5, 5}, {1, 1, 1, 1, 1, -1}},
      {{"y,x,z"}, {1, 1, 3, 4, 5, 5}, {1, 1, 1, 1, 1, 1}},
      {{"-y,-x,z"}, {1, 1, 3, 4, 5, 5}, {1, 1, 1, 1, 1, -1}},
      {{"z,x,y"}, {1, 1, 1, 4, 4, 5}, {1, 1, 1, 1, 1, 1}},
      {{"x,z,-y"}, {1, 2, 2, 4, 4, 6}, {1, 1, 1, 1, 1, 0}},
      // Hexagonal axes: from R·β·Rᵀ = β, so b11 = b22 = 2·b12 under the three-fold.
      {{"-y,x-y,z", "-y,x-y,z+1/3"}, {1, 1, 3, 2, 5, 5}, {1, 1, 1, 0.5f, 1, 0.5f}},
      {{"-x+y,-x,z"}, {2, 2, 3, 1, 5, 5}, {1, 1, 1, 0.5f, 1, -1}},
      {{"x-y,x,z"}, {2, 2, 3, 1, 6, 6}, {1, 1, 1, 0.5f, 1, 0}},
      {{"x-y,-y,-z"}, {1, 2, 3, 2, 6, 6}, {1, 1, 1, 0.5f, 0.5f, 1}},
      {{"-x+y,y,-z"}, {1, 2, 3, 2, 5, 6}, {1, 1, 1, 0.5f, 1, 0}},
  };
  for (const Case& c : cases)
    for (std::string_view op : c.ops) {
      const Relations r = relations_of(op);
      EXPECT_EQ(r.codes, c.codes) << op;
      EXPECT_EQ(r.mult, c.mult) << op;
      EXPECT_FALSE(symmetry_error.failed) << op;
    }

  // A text read_xsym rejects is not reported: the relations come from what it read.
  relations_of("x,y,q");
  EXPECT_EQ(symmetry_error.text().find("Invalid"), std::string_view::npos);

  // A rotation of zeros fixes every parameter at zero; an earlier error is cleared.
  symmetry_error.set("earlier");
  Relations r;
  sym_b_relations_op(fio::Mat3i{}, r.codes, r.mult);
  EXPECT_EQ(r.codes, (std::array<int32_t, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(r.mult, (std::array<float, 6>{}));
  EXPECT_FALSE(symmetry_error.failed);
}

// Every stated relation holds for every tensor the operator leaves invariant, for all the
// rotations of m-3m and 6/mmm.
TEST_F(Tables, RelationsHoldForInvariantTensors) {
  for (const fio::Mat3i& p : Reference_Rotations)
    for (int sign : {1, -1}) {
      fio::Mat3i R = p;
      for (auto& v : R.a) v *= sign;
      Relations r;
      sym_b_relations_op(R, r.codes, r.mult);
      ASSERT_FALSE(symmetry_error.failed);
      // Invariant tensors: the average of a generic tensor over the cyclic group of R.
      const std::array<double, 6> seed{1.3, 0.7, 2.1, 0.31, -0.23, 0.17};
      std::array<double, 6> avg{}, cur = seed;
      for (int k = 0; k < 12; ++k) {
        for (std::size_t i = 0; i < 6; ++i) avg[i] += cur[i];
        cur = transformed(R, cur);
      }
      for (std::size_t k = 0; k < 6; ++k) {
        const int32_t c = r.codes[k];
        if (c == int32_t(k + 1)) {
          if (r.mult[k] == 0.0f) {
            EXPECT_NEAR(avg[k], 0.0, 1e-9);
          }
        } else {
          EXPECT_NEAR(avg[k], double(r.mult[k]) * avg[std::size_t(c - 1)], 1e-9);
        }
      }
    }
}

// The relations of all the operators of a site's symmetry together leave exactly the
// displacement tensors that cctbx's adp_constraints allow.
TEST_F(Tables, SiteSymmetryConstraintsAgreeWithCctbx) {
  const auto rows = murv_test::read_tsv_file(murv_test::data_path("group_analysis_sites.txt"));
  ASSERT_FALSE(rows.empty()) << "missing fixture";
  std::string last_hall;
  Space_Group g;
  int checked = 0;
  for (const std::vector<std::string>& f : rows) {
    ASSERT_EQ(f.size(), 7u);
    if (f[0] != last_hall) {
      g = built(f[0]);
      last_hall = f[0];
    }
    std::stringstream xs(f[1]);
    Vec3f x{};
    xs >> x[0] >> x[1] >> x[2];
    std::vector<int32_t> ops(192);
    std::vector<Vec3f> shifts(192);
    int32_t order = 0;
    get_stabilizer(x, g, order, ops, shifts);
    std::vector<std::array<double, 6>> rows;
    for (int32_t k = 0; k < order; ++k) {
      Relations r;
      sym_b_relations_op(g.ops[std::size_t(ops[std::size_t(k)] - 1)].rotation, r.codes, r.mult);
      ASSERT_FALSE(symmetry_error.failed);
      add_equations(r, rows);
    }
    const std::vector<std::string> adp = split(f[6], ';');
    const int n_free = std::stoi(adp[0]);
    SCOPED_TRACE(f[0] + " at " + f[1]);
    EXPECT_EQ(6 - rank(rows), n_free);
    for (std::size_t v = 1; v < adp.size(); ++v) {
      std::stringstream vs(adp[v]);
      std::array<double, 6> b{};
      for (double& c : b) vs >> c;
      for (const auto& e : rows) {
        double s = 0.0;
        for (std::size_t k = 0; k < 6; ++k) s += e[k] * b[k];
        EXPECT_NEAR(s, 0.0, 1e-5);
      }
    }
    ++checked;
  }
  EXPECT_GT(checked, 3000);
}
