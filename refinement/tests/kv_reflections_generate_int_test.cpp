// Generation for integrated data (the simulation mode): rows parked at the top, in descending
// order of 2theta by row number with cctbx's angles, the satellite passes, the orientation factor, the preset
// statistics, two phases and phase 16, and the stop when the rows would not hold the block.
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "murvlib/murv_reflections_utilities.h"
#include "murvlib/tests/test_support.h"
#include "refinement/reflections/kv_reflection_lists.h"
#include "refinement/tests/kv_integrated_support.h"

namespace {

using kv_test::IntegratedTest;

class GenInt : public IntegratedTest {
 protected:
  void SetUp() override {
    IntegratedTest::SetUp();
    kv::pat(1).Thmin = 5.0f;
    kv::pat(1).Thmax = 60.0f;
    set_phase(1, "-P 2ybc", {5.4f, 6.1f, 7.3f}, {90.0f, 103.5f, 90.0f});
    kv::php(1, 1).Lambda = 1.5406f;
    kv::php(1, 1).Irf = 4;
  }
  // The rows of phase ph's parked block, from the top down.
  std::vector<int32_t> rows(int32_t first, int32_t n) const {
    std::vector<int32_t> r;
    for (int32_t u = 0; u < n; ++u) r.push_back(first - u);
    return r;
  }
};

TEST_F(GenInt, ParkedRowsWithCctbxAngles) {
  kv::Generate_Reflections_Int(top(), 1);
  const int32_t n = kv::NREF(1, 1);
  // The same unit as the library's generator between the limits.
  std::vector<murv::Hkl_Reflect> buf(static_cast<std::size_t>(top()));
  int32_t ngen = 0;
  const float smin = std::sin(5.0f * 0.008726646f) / 1.5406f, smax = std::sin(60.0f * 0.008726646f) / 1.5406f;
  murv::hkl_gen(kv::ph(1).Phase_Cell, kv::ph(1).Phase_SpaceGroup, true, smin, smax, ngen, buf);
  EXPECT_EQ(n, ngen) << "no vectors: one row per generated reflection";
  EXPECT_EQ(kv::NREF_Int(1, 1), n);
  EXPECT_EQ(kv::Nobserv(1, 1), n);
  EXPECT_FLOAT_EQ(kv::SumF2w(1, 1), 1.0f);
  std::set<std::tuple<int32_t, int32_t, int32_t>> gen;
  for (int32_t i = 0; i < ngen; ++i) gen.insert(
      {buf[std::size_t(i)].h[0], buf[std::size_t(i)].h[1], buf[std::size_t(i)].h[2]});
  float last = 0.0f;
  for (int32_t r : rows(top(), n)) {
    const auto hkl = kv::irefs_hkl(A().IREFS(r, 1));
    EXPECT_TRUE(gen.count({hkl[0], hkl[1], hkl[2]})) << "no negated index without vectors";
    EXPECT_EQ(A().ICOD(r, 1), 1);
    EXPECT_FLOAT_EQ(A().SIGM(r, 1), 0.1f);
    EXPECT_FLOAT_EQ(A().GAM(r, 1), 1.0f);
    EXPECT_GE(A().REFS(r, 2, 1), last) << "the top row holds the first position: descending in row order";
    last = A().REFS(r, 2, 1);
  }
  // Against cctbx: 2theta and sin(theta)/lambda of the fixture reflections of this cell.
  std::ifstream in(murv_test::data_path("integrated_factors.tsv"));
  int32_t checked = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.find("HKL\t5.4 6.1 7.3 90 103.5 90\t") != 0) continue;
    std::vector<std::string> f;
    std::istringstream w(line);
    for (std::string x; std::getline(w, x, '\t');) f.push_back(x);
    int32_t h, k, l;
    std::istringstream(f[3]) >> h >> k >> l;
    const double tth = std::stod(f[5]);
    if (tth < 5.0 || tth > 60.0) continue;
    for (int32_t r : rows(top(), n)) {
      const auto hkl = kv::irefs_hkl(A().IREFS(r, 1));
      const murv::Vec3i H{hkl[0], hkl[1], hkl[2]};
      if (!murv::hkl_equivi(H, {h, k, l}, kv::ph(1).Phase_SpaceGroup, true)) continue;
      EXPECT_NEAR(A().REFS(r, 2, 1), tth, 2e-3) << h << k << l;
      EXPECT_NEAR(A().REFS(r, 1, 1), std::stod(f[4]), 2e-6) << h << k << l;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 5);
  const std::string out = listing();
  EXPECT_NE(out.find(" => Laue symmetry 2/m   will be used to generate HKL for pattern#  1\n"), std::string::npos);
  EXPECT_NE(out.find(" => The final number of reflections is: " + fio::line("(i6)", n) + "\n"), std::string::npos);
  EXPECT_NE(out.find(" => The wavelength used for getting limits is:   1.5406\n"), std::string::npos);
}

// One vector in P 1: (1 0 2) gives itself, +k and -(1 0 2) + k; (1 1 2) only itself and +k;
// the satellites of the origin come first, without the range test.
TEST_F(GenInt, SatellitePasses) {
  set_phase(1, "P 1", {5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f});
  kv::ph(1).Nvk = 1;
  const float k[3] = {0.1f, 0.2f, 0.3f};
  for (int32_t j = 0; j < 3; ++j) kv::params().Kvec_Values(1, 1, j + 1) = k[j];
  kv::Generate_Reflections_Int(top(), 1);
  std::set<std::tuple<int32_t, int32_t, int32_t, int32_t>> got;
  for (int32_t r : rows(top(), kv::NREF(1, 1))) {
    const auto hkl = kv::irefs_hkl(A().IREFS(r, 1));
    got.insert({hkl[0], hkl[1], hkl[2], A().IHKL(r, 1)});
    if (hkl == std::array<int32_t, 3>{0, 0, 0}) {
      EXPECT_EQ(A().IHKL(r, 1), 1);
      EXPECT_EQ(A().MLT(r, 1), 2) << "a satellite of the origin";
    }
  }
  EXPECT_TRUE(got.count({0, 0, 0, 1}));
  // The unit holds one of +-H; that one is H.
  const int32_t a = got.count({1, 0, 2, 0}) ? 1 : -1, b = got.count({1, 1, 2, 0}) ? 1 : -1;
  EXPECT_TRUE(got.count({a, 0, 2 * a, 0}));
  EXPECT_TRUE(got.count({a, 0, 2 * a, 1}));
  EXPECT_TRUE(got.count({-a, 0, -2 * a, 1})) << "the -H pass of an H with a zero index";
  EXPECT_FALSE(got.count({-a, 0, -2 * a, 0}));
  EXPECT_TRUE(got.count({b, b, 2 * b, 0}));
  EXPECT_TRUE(got.count({b, b, 2 * b, 1}));
  EXPECT_FALSE(got.count({-b, -b, -2 * b, 1})) << "no -H pass for an H without a zero index";
  // Irf -1: satellites only.
  kv::reflections().reset();
  kv::integrated().reset();
  kv::php(1, 1).Irf = -1;
  kv::Generate_Reflections_Int(top(), 1);
  for (int32_t r : rows(top(), kv::NREF(1, 1))) EXPECT_EQ(A().IHKL(r, 1), 1);
}

// With the identity as orientation matrix q = 1 - v_z^2 / |v|^2 in reciprocal-lattice units.
TEST_F(GenInt, OrientationFactorFromTheMatrix) {
  const float ub[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  kv::Generate_Reflections_Int(top(), 1, ub);
  for (int32_t r : rows(top(), kv::NREF(1, 1))) {
    const auto h = kv::irefs_hkl(A().IREFS(r, 1));
    const float n2 = float(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    EXPECT_FLOAT_EQ(A().GAM(r, 1), 1.0f - float(h[2] * h[2]) / n2);
  }
  // Columns: a matrix with u = M v taking v_x into the z direction.
  kv::reflections().reset();
  kv::integrated().reset();
  const float swap[9] = {0, 0, 1, 0, 1, 0, 1, 0, 0};  // columns (0,0,1), (0,1,0), (1,0,0)
  kv::Generate_Reflections_Int(top(), 1, swap);
  for (int32_t r : rows(top(), kv::NREF(1, 1))) {
    const auto h = kv::irefs_hkl(A().IREFS(r, 1));
    const float n2 = float(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    EXPECT_FLOAT_EQ(A().GAM(r, 1), 1.0f - float(h[0] * h[0]) / n2);
  }
}

// A later phase is parked below the earlier one; phase 16 goes through the code word.
TEST_F(GenInt, SecondPhaseBelowTheFirstAndPhase16) {
  kv::Generate_Reflections_Int(top(), 1);
  const int32_t n1 = kv::NREF(1, 1);
  std::vector<int32_t> first;
  for (int32_t r : rows(top(), n1)) first.push_back(A().IREFS(r, 1));
  set_phase(16, "-P 2ybc", {5.4f, 6.1f, 7.3f}, {90.0f, 103.5f, 90.0f});
  kv::php(16, 1).Lambda = 1.5406f;
  kv::runc().Nph = 16;
  kv::Generate_Reflections_Int(top(), 16);
  const int32_t n16 = kv::NREF(16, 1);
  EXPECT_EQ(n16, n1);
  for (int32_t u = 0; u < n1; ++u) EXPECT_EQ(A().IREFS(top() - u, 1), first[std::size_t(u)]) << "phase 1 untouched";
  for (int32_t r : rows(top() - n1, n16)) {
    EXPECT_LT(A().IREFS(r, 1), 0);
    EXPECT_EQ(kv::irefs_phase(A().IREFS(r, 1)), 16);
  }
}

TEST_F(GenInt, MoreCandidatesThanRowsStop) {
  kv::pat(1).Thmax = 150.0f;
  kv::php(1, 1).Lambda = 0.5f;
  EXPECT_THROW(kv::Generate_Reflections_Int(top(), 1), fio::ProgramStop);
  EXPECT_EQ(stop_text(), " Too many reflections");
}

}  // namespace
