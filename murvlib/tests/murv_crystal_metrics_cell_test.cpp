// The cell record, its calculators, Cartesian vectors, rotations and displacement-parameter
// conversions, against cctbx (uctbx, adptbx) references in tests/data/cell_*_cctbx.txt.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_math_3d.h"
#include "murvlib/tests/test_support.h"

using namespace murv;

namespace {

// Non-comment lines of a fixture, as numbers.
std::vector<std::vector<double>> fixture(const std::string& name) {
  std::ifstream in(murv_test::data_path(name));
  std::vector<std::vector<double>> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ss(line);
    std::vector<double> v;
    double x;
    while (ss >> x) v.push_back(x);
    out.push_back(v);
  }
  return out;
}

Vec3f v3(const std::vector<double>& v,
         std::size_t at = 0) { return {float(v[at]), float(v[at + 1]), float(v[at + 2])}; }

// Agreement to single precision: relative to the largest magnitude of the quantity compared.
void expect_close(float got, double want, double scale, double rel, const std::string& what) {
  EXPECT_LE(std::fabs(double(got) - want), rel * scale) << what << ": got " << got << ", want " << want;
}

void expect_matrix(const fio::Mat3f& m, const std::vector<double>& rows, double rel, const std::string& what) {
  double scale = 0;
  for (double x : rows) scale = std::max(scale, std::fabs(x));
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      expect_close(m(i, j), rows[std::size_t(3 * (i - 1) + (j - 1))], scale, rel,
                   what + "(" + std::to_string(i) + "," + std::to_string(j) + ")");
}

// sym_mat3 order 11 22 33 12 13 23 as rows of the full matrix.
std::vector<double> sym_rows(const std::vector<double>& s) {
  return {s[0], s[3], s[4], s[3], s[1], s[5], s[4], s[5], s[2]};
}

class CellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    crystal_metrics_state.reset();
    math_3d_state.reset();
  }
};

}  // namespace

TEST_F(CellTest, RecordAgreesWithCctbxForRandomCells) {
  const auto rows = fixture("cell_metrics_cctbx.txt");
  ASSERT_EQ(rows.size() % 9, 0u);
  ASSERT_GE(rows.size(), 9u * 20);
  for (std::size_t k = 0; k < rows.size(); k += 9) {
    const auto& p = rows[k];
    const auto& sig = rows[k + 1];
    const auto& rec = rows[k + 2];
    const std::string tag = "case " + std::to_string(k / 9);
    for (const char* frame : {"C", "A"}) {
      Crystal_Cell cell;
      set_crystal_cell(v3(p), v3(p, 3), cell, frame, v3(sig), v3(sig, 3));
      ASSERT_FALSE(crys_error.failed) << tag;
      EXPECT_EQ(cell.Cart_Frame, frame[0]);
      for (int i = 0; i < 3; ++i) {
        expect_close(cell.rec_len[i], rec[i], rec[i], 2e-6, tag + " rec_len");
        expect_close(cell.rec_ang[i], rec[3 + i], 180, 2e-6, tag + " rec_ang");
        EXPECT_EQ(cell.cell_len_std[i], float(sig[i]));
        EXPECT_EQ(cell.cell_ang_std[i], float(sig[3 + i]));
      }
      expect_close(cell.Vol_cel, rec[6], rec[6], 2e-6, tag + " volume");
      expect_close(cell.RVol_cel, 1.0 / rec[6], 1.0 / rec[6], 2e-6, tag + " reciprocal volume");
      expect_matrix(cell.GD, sym_rows(rows[k + 3]), 2e-6, tag + " GD");
      expect_matrix(cell.GR, sym_rows(rows[k + 4]), 1e-5, tag + " GR");
      expect_matrix(cell.Cr_Orth_cel, frame[0] == 'A' ? rows[k + 5] : rows[k + 6], 2e-6, tag + " Cr_Orth_cel");
      // The Busing-Levy matrix is the same whatever the record's frame.
      expect_matrix(cell.BL_M, rows[k + 7], 1e-5, tag + " BL_M");
      const fio::Mat3f prod = [&] {
        fio::Mat3f r;
        for (int i = 1; i <= 3; ++i)
          for (int j = 1; j <= 3; ++j) {
            double s = 0;
            for (int m = 1; m <= 3; ++m) s += double(cell.Cr_Orth_cel(i, m)) * double(cell.Orth_Cr_cel(m, j));
            r(i, j) = float(s);
          }
        return r;
      }();
      expect_matrix(prod, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-5, tag + " Cr_Orth_cel.Orth_Cr_cel");
      float vol = 0, vsig = 0;
      volume_sigma_from_cell(v3(p), v3(p, 3), v3(sig), v3(sig, 3), vol, vsig);
      expect_close(vol, rec[6], rec[6], 2e-6, tag + " volume_sigma_from_cell volume");
      expect_close(vsig, rows[k + 8][0], rows[k + 8][0], 2e-4, tag + " volume standard deviation");
      expect_close(cell_volume_sigma(cell), rows[k + 8][0], rows[k + 8][0], 2e-4, tag + " cell_volume_sigma");
    }
  }
}

TEST_F(CellTest, CubicCellOfEdgeFive) {
  Crystal_Cell cell;
  set_crystal_cell({5, 5, 5}, {90, 90, 90}, cell);
  EXPECT_FALSE(crys_error.failed);
  EXPECT_EQ(crys_error.message.str(), std::string(150, ' '));
  EXPECT_EQ(cell.Cart_Frame, 'C');
  EXPECT_NEAR(cell.Vol_cel, 125.0f, 1e-4);
  EXPECT_NEAR(cell.RVol_cel, 0.008f, 1e-9);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(cell.rec_len[i], 0.2f, 1e-7);
    EXPECT_NEAR(cell.rec_ang[i], 90.0f, 1e-5);
  }
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      const float d = i == j ? 1.0f : 0.0f;
      EXPECT_NEAR(cell.Cr_Orth_cel(i, j), 5 * d, 1e-6);
      EXPECT_NEAR(cell.Orth_Cr_cel(i, j), 0.2f * d, 1e-6);
      EXPECT_NEAR(cell.BL_M(i, j), 0.2f * d, 1e-6);
      EXPECT_NEAR(cell.GD(i, j), 25 * d, 1e-6);
      EXPECT_NEAR(cell.GR(i, j), 0.04f * d, 1e-6);
    }
}

TEST_F(CellTest, AnglesFramesAndStandardDeviations) {
  Crystal_Cell ref, cell;
  set_crystal_cell({4, 5, 6}, {90, 90, 90}, ref);
  // Angles below 1e-5 (zero and negative ones too) are taken as 90; 1e-5 itself stays.
  set_crystal_cell({4, 5, 6}, {0, -30, 0}, cell);
  EXPECT_EQ(cell.cell_ang, (Vec3f{90, 90, 90}));
  EXPECT_EQ(cell.GD, ref.GD);
  EXPECT_EQ(cell.Cr_Orth_cel, ref.Cr_Orth_cel);
  set_crystal_cell({4, 5, 6}, {1.0e-5f, 90, 90}, cell);
  EXPECT_EQ(cell.cell_ang[0], 1.0e-5f);

  // Frames: "A"/"a" upper triangular with (1,1) = a; any other letter frame C, but only an
  // exact "C" takes the Busing-Levy matrices by transposition.
  set_crystal_cell({4, 5, 6}, {80, 95, 110}, ref);
  for (const char* f : {"A", "a", "Axis"}) {
    set_crystal_cell({4, 5, 6}, {80, 95, 110}, cell, f);
    EXPECT_EQ(cell.Cart_Frame, f[0]);
    EXPECT_EQ(cell.Cr_Orth_cel(1, 1), 4.0f);
    EXPECT_EQ(cell.Cr_Orth_cel(2, 1), 0.0f);
    EXPECT_EQ(cell.Cr_Orth_cel(3, 1), 0.0f);
    EXPECT_EQ(cell.Cr_Orth_cel(3, 2), 0.0f);
  }
  for (const char* f : {"x", "c"}) {
    set_crystal_cell({4, 5, 6}, {80, 95, 110}, cell, f);
    EXPECT_EQ(cell.Cart_Frame, f[0]);
    EXPECT_EQ(cell.Cr_Orth_cel, ref.Cr_Orth_cel);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        EXPECT_NEAR(cell.BL_M(i, j), ref.BL_M(i, j), 1e-6);
        EXPECT_NEAR(cell.BL_Minv(i, j), ref.BL_Minv(i, j), 1e-5);
      }
  }
  // One of the two standard-deviation vectors alone counts as neither.
  set_crystal_cell({4, 5, 6}, {80, 95, 110}, cell, "C", Vec3f{0.1f, 0.1f, 0.1f});
  EXPECT_EQ(cell.cell_len_std, (Vec3f{0, 0, 0}));
  EXPECT_EQ(cell.cell_ang_std, (Vec3f{0, 0, 0}));
  EXPECT_EQ(cell_volume_sigma(cell), 0.0f);
}

TEST_F(CellTest, BadCellsAreReported) {
  Crystal_Cell cell;
  set_crystal_cell({5, 0, 5}, {90, 90, 90}, cell);
  EXPECT_TRUE(crys_error.failed);
  EXPECT_EQ(crys_error.text(), " Bad cell parameters");
  EXPECT_EQ(crys_error.message.str().substr(0, 21), " Bad cell parameters ");
  // Over a built record, the failed call stores what it derived up to the inversion and
  // leaves the tensors and Busing-Levy matrices of the earlier cell.
  Crystal_Cell earlier;
  set_crystal_cell({4, 5, 6}, {80, 95, 110}, earlier, "A");
  Crystal_Cell over = earlier;
  set_crystal_cell({3, 0, 7}, {90, 90, 90}, over, "x");
  EXPECT_TRUE(crys_error.failed);
  EXPECT_EQ(over.cell_len, (Vec3f{3, 0, 7}));
  EXPECT_EQ(over.Cart_Frame, 'x');
  EXPECT_EQ(over.Cr_Orth_cel(2, 2), 0.0f);
  EXPECT_EQ(over.GD, earlier.GD);
  EXPECT_EQ(over.GR, earlier.GR);
  EXPECT_EQ(over.BL_M, earlier.BL_M);
  EXPECT_EQ(over.BL_Minv, earlier.BL_Minv);
  // A later good call clears the error.
  set_crystal_cell({5, 5, 5}, {90, 90, 90}, cell);
  EXPECT_FALSE(crys_error.failed);
  EXPECT_TRUE(crys_error.message.blank());

  // Angles that cannot close a cell, and parameters that are not numbers, are refused
  // rather than giving a volume that is not one.
  struct Case {
    Vec3f len, ang;
  };
  for (const Case& c : {Case{{5, 5, 5}, {30, 30, 120}}, Case{{5, 5, 5}, {90, 90, 180}},
                        Case{{5, 5, 5}, {170, 170, 170}}, Case{{5, NAN, 5}, {90, 90, 90}},
                        Case{{5, 5, 5}, {90, INFINITY, 90}}}) {
    Crystal_Cell bad;
    set_crystal_cell(c.len, c.ang, bad);
    EXPECT_TRUE(crys_error.failed) << c.ang[0] << " " << c.ang[1] << " " << c.ang[2];
    EXPECT_FALSE(std::isnan(bad.Vol_cel));
  }
  set_crystal_cell({5, 5, 5}, {30, 30, 120}, cell);
  EXPECT_EQ(crys_error.text(), " The provided angles cannot set a unit cell!");
  float vol = -1, vsig = -1;
  crys_error.clear();
  volume_sigma_from_cell({5, 5, 5}, {30, 30, 120}, {0.1f, 0, 0}, {0, 0, 0}, vol, vsig);
  EXPECT_EQ(vol, 0.0f);
  EXPECT_EQ(vsig, 0.0f);
  EXPECT_TRUE(crys_error.failed);
  // Without standard deviations the volume comes with a zero standard deviation.
  volume_sigma_from_cell({4, 5, 6}, {90, 90, 90}, {0, 0, 0}, {0, 0, 0}, vol, vsig);
  EXPECT_NEAR(vol, 120.0f, 1e-4);
  EXPECT_EQ(vsig, 0.0f);
}

// Finite parameters whose volume, metric or reciprocal cell single precision cannot hold are
// refused in both frames, with every derived number finite or the call refused; long edges
// that it can hold are kept.
TEST_F(CellTest, CellsBeyondSinglePrecisionAreRefused) {
  struct Case {
    Vec3f len;
    bool sound;
  };
  for (const Case& c : {Case{{1e38f, 9.1f, 10.4f}, false},   // the volume overflows
                        Case{{1e20f, 9.1f, 10.4f}, false},   // a*a overflows, the volume does not
                        Case{{1e-20f, 1e10f, 1e10f}, false},  // 1/a^2 overflows, the volume is 1
                        Case{{20000, 20000, 20000}, true}, Case{{1e15f, 9.1f, 10.4f}, true}}) {
    for (const char* frame : {"C", "A"}) {
      Crystal_Cell cell;
      set_crystal_cell(c.len, {90, 104.5f, 90}, cell, frame);
      EXPECT_EQ(crys_error.failed, !c.sound) << c.len[0] << " frame " << frame;
      EXPECT_EQ(crystal_cell_is_sound(cell), c.sound) << c.len[0] << " frame " << frame;
      if (!c.sound) {
        EXPECT_EQ(crys_error.text(), " Bad cell parameters");
      }
    }
  }
  // A record that no call has built is not a cell.
  EXPECT_FALSE(crystal_cell_is_sound(Crystal_Cell{}));
}

TEST_F(CellTest, OrthogonalCellVolumeSigmaFromLengthsOnly) {
  Crystal_Cell cell;
  set_crystal_cell({4, 5, 8}, {90, 90, 90}, cell, "C", Vec3f{0.004f, 0.01f, 0.02f}, Vec3f{0, 0, 0});
  const double want = 160.0 * std::sqrt(1e-6 + 4e-6 + 6.25e-6);
  EXPECT_NEAR(cell_volume_sigma(cell), want, want * 1e-5);
}

TEST_F(CellTest, CartesianVectors) {
  Crystal_Cell cell;
  set_crystal_cell({5, 5, 5}, {90, 90, 90}, cell);
  struct Case {
    const char* mode;
    Vec3f v, want;
  };
  for (const Case& c : {Case{"D", {1, 0, 0}, {5, 0, 0}}, Case{"d", {0, 2, 0}, {0, 10, 0}},
                        Case{"r", {1, 0, 0}, {0.2f, 0, 0}}, Case{"R", {0, 0, 1}, {0, 0, 0.2f}},
                        Case{"BL", {1, 1, 1}, {0.2f, 0.2f, 0.2f}}, Case{"bl", {1, 0, 0}, {0.2f, 0, 0}},
                        Case{"BLD", {1, 0, 0}, {5, 0, 0}}, Case{"bld", {0, 1, 0}, {0, 5, 0}},
                        Case{"D   ", {1, 0, 0}, {5, 0, 0}}}) {
    const Vec3f r = cart_vector(c.mode, c.v, cell);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[i], c.want[i], 1e-6) << c.mode;
    EXPECT_FALSE(crys_error.failed) << c.mode;
  }
  // Modes are case-sensitive spellings; anything else gives zero and an error.
  for (const char* bad : {" D", "Bl", "bLd", "X", ""}) {
    crys_error.clear();
    EXPECT_EQ(cart_vector(bad, {1, 1, 1}, cell), (Vec3f{0, 0, 0})) << bad;
    EXPECT_TRUE(crys_error.failed) << bad;
    crys_error.clear();
    EXPECT_EQ(cart_u_vector(bad, {1, 1, 1}, cell), (Vec3f{0, 0, 0})) << bad;
    EXPECT_TRUE(crys_error.failed) << bad;
  }
  crys_error.clear();
  EXPECT_EQ(cart_u_vector("D", {0, 0, 0}, cell), (Vec3f{0, 0, 0}));
  const Vec3f u = cart_u_vector("D", {2, 0, 0}, cell);
  EXPECT_NEAR(u[0], 1.0f, 1e-7);
  EXPECT_NEAR(u[1], 0.0f, 1e-7);

  // In a triclinic cell, "BL" and "BLD" are Busing-Levy components whatever the frame, and
  // the two direct forms agree in length.
  Crystal_Cell ta, tc;
  set_crystal_cell({4, 5, 6}, {70, 100, 115}, ta, "A");
  set_crystal_cell({4, 5, 6}, {70, 100, 115}, tc, "C");
  const Vec3f h{1, -2, 3};
  const Vec3f bla = cart_vector("BL", h, ta), blc = cart_vector("BL", h, tc);
  const Vec3f blda = cart_vector("BLD", h, ta), dc = cart_vector("D", h, tc), da = cart_vector("D", h, ta);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(bla[i], blc[i], 1e-5);
    EXPECT_NEAR(blda[i], dc[i], 1e-4);
  }
  auto len = [](const Vec3f& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); };
  EXPECT_NEAR(len(da), len(dc), 1e-4);
}

TEST_F(CellTest, RotationMatrix) {
  const fio::Mat3f r = rot_matrix({0, 0, 1}, 90);
  const float want[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(r(i, j), want[i - 1][j - 1], 1e-7);
  // A zero axis turns about z.
  EXPECT_EQ(rot_matrix({0, 0, 0}, 90), r);
  // With a cell the axis is crystal: [001] of a frame-C cell is Cartesian z.
  Crystal_Cell cell;
  set_crystal_cell({4, 5, 6}, {70, 100, 115}, cell);
  const fio::Mat3f rc = rot_matrix({0, 0, 2}, 90, &cell);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(rc.a[i], r.a[i], 1e-6);
  // About [111] of a cube by 120 degrees: x -> y -> z.
  const fio::Mat3f r3 = rot_matrix({1, 1, 1}, 120);
  EXPECT_NEAR(r3(2, 1), 1.0f, 1e-6);
  EXPECT_NEAR(r3(3, 2), 1.0f, 1e-6);
  EXPECT_NEAR(r3(1, 3), 1.0f, 1e-6);
}

TEST_F(CellTest, DisplacementConversionsAgreeWithAdptbx) {
  const auto rows = fixture("cell_adp_cctbx.txt");
  ASSERT_EQ(rows.size() % 4, 0u);
  ASSERT_GE(rows.size(), 4u * 20);
  for (std::size_t k = 0; k < rows.size(); k += 4) {
    Crystal_Cell cell;
    set_crystal_cell(v3(rows[k]), v3(rows[k], 3), cell);
    Adp6 u, beta_ref, b_ref;
    for (int i = 0; i < 6; ++i) {
      u[i] = float(rows[k + 1][i]);
      beta_ref[i] = float(rows[k + 2][i]);
      b_ref[i] = float(rows[k + 3][i]);
    }
    const double ueq = rows[k + 3][6];
    const std::string tag = "case " + std::to_string(k / 4);
    const Adp6 beta = convert_u_betas(u, cell), b = convert_u_b(u);
    const Adp6 beta_b = convert_b_betas(b_ref, cell), b_beta = convert_betas_b(beta_ref, cell);
    const Adp6 u_beta = convert_betas_u(beta_ref, cell), u_b = convert_b_u(b_ref);
    double sb = 0, sbeta = 0, su = 0;
    for (int i = 0; i < 6; ++i) {
      sb = std::max(sb, std::fabs(double(b_ref[i])));
      sbeta = std::max(sbeta, std::fabs(double(beta_ref[i])));
      su = std::max(su, std::fabs(double(u[i])));
    }
    for (int i = 0; i < 6; ++i) {
      expect_close(beta[i], beta_ref[i], sbeta, 1e-5, tag + " beta");
      expect_close(beta_b[i], beta_ref[i], sbeta, 1e-5, tag + " beta from B");
      expect_close(b[i], b_ref[i], sb, 1e-6, tag + " B");
      expect_close(b_beta[i], b_ref[i], sb, 1e-5, tag + " B from beta");
      expect_close(u_beta[i], u[i], su, 1e-5, tag + " U from beta");
      expect_close(u_b[i], u[i], su, 1e-6, tag + " U from B");
    }
    expect_close(u_equiv(cell, u), ueq, ueq, 1e-5, tag + " U_eq");
  }
  // The conversion constants are 8 pi^2 and 2 pi^2 as singles.
  const Adp6 one = convert_b_u({78.95683f, 0, 0, 0, 0, 0});
  EXPECT_NEAR(one[0], 1.0f, 1e-7);
  Crystal_Cell ortho;
  set_crystal_cell({4, 5, 6}, {90, 90, 90}, ortho);
  EXPECT_NEAR(u_equiv(ortho, {0.01f, 0.02f, 0.03f, 0, 0, 0}), 0.02f, 1e-8);
}

TEST_F(CellTest, DerivativesOfTheOrthogonalisationMatrix) {
  // Against central differences of get_cryst_orthog_matrix (angles in radians), in both frames.
  const Vec3f len{4.5f, 6.0f, 7.5f};
  const Vec3f ang{75.0f, 98.0f, 112.0f};
  Crystal_Cell cell;
  set_crystal_cell(len, ang, cell);
  for (const char* frame : {"A", "C"}) {
    Deriv_Orth de;
    get_deriv_orth_cell(cell, de, frame);
    for (int k = 0; k < 6; ++k) {
      const float h = k < 3 ? 1e-2f : 0.05f;  // angstrom, degrees
      Vec3f l1 = len, l2 = len, a1 = ang, a2 = ang;
      if (k < 3) {
        l1[k] += h;
        l2[k] -= h;
      } else {
        a1[k - 3] += h;
        a2[k - 3] -= h;
      }
      fio::Mat3f m1, m2;
      get_cryst_orthog_matrix(l1, a1, m1, frame);
      get_cryst_orthog_matrix(l2, a2, m2, frame);
      const double step = k < 3 ? 2.0 * double(h) : 2.0 * double(h) * 0.017453292519943295;
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
          EXPECT_NEAR(de[k](i, j), (double(m1(i, j)) - double(m2(i, j))) / step, 2e-3)
              << frame << " k=" << k + 1 << " (" << i << "," << j << ")";
    }
  }
  // A right-angled cell: frame A d(1,2)/d(gamma) = -b and d(2,2)/db = 1; frame C d(1,1)/da = 1
  // and d(3,3)/dc = 1.
  Crystal_Cell ortho;
  set_crystal_cell({3, 4, 5}, {90, 90, 90}, ortho);
  Deriv_Orth da, dc;
  get_deriv_orth_cell(ortho, da, "a");
  get_deriv_orth_cell(ortho, dc);
  EXPECT_NEAR(da[5](1, 2), -4.0f, 1e-6);
  EXPECT_NEAR(da[1](2, 2), 1.0f, 1e-6);
  EXPECT_NEAR(dc[0](1, 1), 1.0f, 1e-6);
  EXPECT_NEAR(dc[2](3, 3), 1.0f, 1e-6);
}
