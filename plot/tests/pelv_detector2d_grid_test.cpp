// The detector viewer's reciprocal-space grid against a numpy transcription (a table of hkl
// per pixel, and a synthetic numor with a known UB matrix through the library's geometry),
// and the rules of its binning and gap filling on small hand-made grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_diffractometer_geometry.h"
#include "murvlib/murv_numor_data.h"
#include "murvlib/tests/scratch_support.h"
#include "plot/detector2d/pelv_detector2d.h"
#include "plot/state/pelv_detector2d_state.h"
#include "runtime/state_registry.h"

namespace {

using namespace pelv;

// A fixture file as its keyed lines: key -> the rest of each line with that key.
std::multimap<std::string, std::vector<double>> read_fixture(
    const std::string& name, std::vector<std::string>* raw = nullptr) {
  std::multimap<std::string, std::vector<double>> out;
  std::istringstream in(murv_test::slurp(std::string(KV_TEST_DATA) + "/detector2d/" + name));
  for (std::string line; std::getline(in, line);) {
    std::istringstream l(line);
    std::string key;
    l >> key;
    std::vector<double> v;
    for (std::string w; l >> w;) v.push_back(w == "none" ? std::nan("") : std::stod(w));
    out.emplace(key, v);
    if (raw) raw->push_back(line);
  }
  return out;
}
const std::vector<double>& one(const std::multimap<std::string, std::vector<double>>& f, const std::string& key) {
  return f.find(key)->second;
}

// The three values after the colon of the printed line that starts with `label`.
std::vector<double> printed(const std::string& text, const std::string& label) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.find(label);
    if (at == std::string::npos) continue;
    std::istringstream l(line.substr(at + label.size()));
    std::vector<double> v;
    for (double x; l >> x;) v.push_back(x);
    return v;
  }
  return {};
}

void expect_near3(const std::vector<double>& want, const std::array<float, 3>& got, double tol, const char* what) {
  for (std::size_t c = 0; c < 3; ++c)
    EXPECT_NEAR(got[c], want[c], tol * std::max(1.0, std::abs(want[c]))) << what << " component " << c;
}

class Grid_Test : public ::testing::Test {
 protected:
  void SetUp() override { fio::reset_states(fio::State_Scope::Program); fio::reset_states(fio::State_Scope::Library); }
  void TearDown() override { SetUp(); }
};

TEST_F(Grid_Test, TableOfHklAgreesWithNumpy) {
  const auto f = read_fixture("grid_table.txt");
  const std::vector<double>& dims = one(f, "dims");
  const int32_t nv = int32_t(dims[0]), nw = int32_t(dims[1]), nf = int32_t(dims[2]);
  std::map<std::array<int32_t, 3>, murv::Vec3f> table;
  for (auto [it, end] = f.equal_range("pixel"); it != end; ++it) {
    const std::vector<double>& p = it->second;
    if (!std::isnan(p[3])) table[{int32_t(p[0]), int32_t(p[1]), int32_t(p[2])}] =
        {float(p[3]), float(p[4]), float(p[5])};
  }
  fio::Array<float, 2> counts({fio::Bounds{1, nv * nw}, fio::Bounds{1, nf}});
  for (auto [it, end] = f.equal_range("counts"); it != end; ++it)
    for (int32_t k = 1; k <= nf; ++k) counts(int32_t(it->second[0]), k) = float(it->second[std::size_t(k)]);
  auto arr = [&](const char* key) {
    const std::vector<double>& v = one(f, key);
    return std::array<float, 3>{float(v[0]), float(v[1]), float(v[2])};
  };
  Grid_Input input{nv, nw, nf, arr("hmin"), arr("hmax"), counts,
                   [&](int32_t a, int32_t b, int32_t fr, murv::Vec3f& q) {
                     const auto it = table.find({a, b, fr});
                     if (it == table.end()) return false;
                     q = it->second;
                     return true;
                   }};
  std::ostringstream out;
  Build_Grid_From_Hkl(input, out);
  const Detector_Viewer_State& v = detector_viewer;
  expect_near3(one(f, "min"), v.grid_min, 1e-6, "min");
  expect_near3(one(f, "max"), v.grid_max, 1e-6, "max");
  expect_near3(one(f, "range"), v.grid_range, 1e-6, "range");
  expect_near3(one(f, "step"), v.grid_step, 1e-5, "step");
  EXPECT_EQ(printed(out.str(), "   Initial divisions : "), one(f, "initial"));
  const std::vector<double> steps0 = printed(out.str(), "     h-steps(r.l.u.) : ");
  ASSERT_EQ(steps0.size(), 3u);
  for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(steps0[c], one(f, "steps0")[c], 1e-6);
  const std::vector<double>& div = one(f, "divisions");
  ASSERT_EQ(v.grid_divisions, (std::array<int32_t, 3>{int32_t(div[0]), int32_t(div[1]), int32_t(div[2])}));
  ASSERT_EQ(v.grid_h.size(), std::size_t(div[0]));
  EXPECT_FLOAT_EQ(v.grid_h[1], v.grid_min[0] + v.grid_step[0]);
  int32_t cells = 0, zeros = 0, negative = 0;
  for (auto [it, end] = f.equal_range("cell"); it != end; ++it, ++cells) {
    const std::vector<double>& c = it->second;
    const float got = v.hkl_grid(int32_t(c[0]), int32_t(c[1]), int32_t(c[2]));
    EXPECT_NEAR(got, c[3], 1e-5 * std::max(1.0, std::abs(c[3]))) << "cell " << c[0] << " " << c[1] << " " << c[2];
    zeros += c[3] == 0;
    negative += c[3] < 0;
  }
  EXPECT_EQ(cells, div[0] * div[1] * div[2]);
  // The table reaches both rules: empty cells left 0 on the faces, negative means kept there.
  EXPECT_GT(zeros, 0);
  EXPECT_GT(negative, 0);
}

// A synthetic omega scan on a flat 32 x 32 detector with a known UB matrix: the grid's limits
// and steps come from the library's geometry and agree with the numpy transcription; the six
// lines are printed, the last in reciprocal angstrom through the lengths of a*, b*, c*.
TEST_F(Grid_Test, NumorWithKnownUBAgreesWithNumpyGeometry) {
  const auto f = read_fixture("grid_geometry.txt");
  const std::vector<double>& det = one(f, "detector");
  const int32_t n = int32_t(det[0]);
  const std::vector<double>& omegas = one(f, "omegas");
  const int32_t nf = int32_t(omegas.size());
  fio::Mat3f ub{};
  int32_t row = 1;
  for (auto [it, end] = f.equal_range("ub"); it != end; ++it, ++row)
    ub.set_row(row, {float(it->second[0]), float(it->second[1]), float(it->second[2])});
  murv::Set_UB_Matrix(float(one(f, "wave")[0]), ub);
  murv::Set_Frame_Codes(float(det[1]), float(det[2]), float(det[2]), n, n, 2);

  Detector_Viewer_State& v = detector_viewer;
  v.sxtal_numors.resize(1);
  murv::SXTAL_Numor& num = v.sxtal_numors[0];
  murv::Init_SXTAL_Numor(num, 4, n * n, nf);
  num.scan_type = "omega";
  const std::vector<double>& ang = one(f, "angles");
  num.angles = {float(ang[0]), float(ang[1]), 0.0f, float(ang[2]), 0.0f};
  for (int32_t k = 1; k <= nf; ++k) num.frame_values(4, k) = float(omegas[std::size_t(k - 1)]);
  for (std::size_t c = 0; c < 3; ++c)
    num.hkl_min[c] = float(one(f, "hmin")[c]), num.hkl_max[c] = float(one(f, "hmax")[c]);
  v.current_numor = 1;

  std::ostringstream out;
  Build_Reciprocal_Grid(out);
  expect_near3(one(f, "min"), v.grid_min, 2e-5, "min");
  expect_near3(one(f, "max"), v.grid_max, 2e-5, "max");
  expect_near3(one(f, "step"), v.grid_step, 1e-4, "step");
  EXPECT_EQ(printed(out.str(), "   Initial divisions : "), one(f, "initial"));
  const std::vector<double> steps0 = printed(out.str(), "     h-steps(r.l.u.) : ");
  const std::vector<double> inverse = printed(out.str(), "   h-steps(1/angstr) : ");
  ASSERT_EQ(inverse.size(), 3u);
  for (std::size_t c = 0; c < 3; ++c) {
    EXPECT_NEAR(steps0[c], one(f, "steps0")[c], 1e-4 * one(f, "steps0")[c]);
    EXPECT_NEAR(inverse[c], one(f, "steps0")[c] * one(f, "astar")[c], 1e-4 * inverse[c]);
  }
  EXPECT_EQ(printed(out.str(), "       h-min(r.l.u.) : ").size(), 3u);
  EXPECT_EQ(printed(out.str(), "       h-max(r.l.u.) : ").size(), 3u);
  EXPECT_EQ(printed(out.str(), "     h-range(r.l.u.) : ").size(), 3u);
  const std::string text = out.str();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
}

// One pixel a frame along l, on one h and k: the counts are truncated before they are summed
// (2.9 adds 2), and the components that never change get the minimum step instead of a
// division by zero.
TEST_F(Grid_Test, CountsAreTruncatedAndAFlatComponentKeepsAFiniteGrid) {
  const int32_t nf = 3;
  fio::Array<float, 2> counts({fio::Bounds{1, 1}, fio::Bounds{1, nf}});
  counts(1, 1) = 2.9f, counts(1, 2) = 7.99f, counts(1, 3) = -1.5f;
  // The limits start one minimum step below h and k, so that they bin into cell 1.
  Grid_Input input{1, 1, nf, {0.5f - 1e-6f, 0.25f - 1e-6f, 0.5f}, {0.5f, 0.25f, 0.5f}, counts,
                   [](int32_t, int32_t, int32_t fr, murv::Vec3f& q) {
                     q = {0.5f, 0.25f, 1.0f + 0.5f * float(fr - 1)};
                     return true;
                   }};
  std::ostringstream out;
  Build_Grid_From_Hkl(input, out);
  const Detector_Viewer_State& v = detector_viewer;
  EXPECT_FLOAT_EQ(v.grid_step[0], 1e-6f);
  EXPECT_FLOAT_EQ(v.grid_step[1], 1e-6f);
  ASSERT_EQ(v.grid_divisions, (std::array<int32_t, 3>{1, 1, 3}));
  EXPECT_EQ(std::vector<float>(v.hkl_grid.flat().begin(), v.hkl_grid.flat().end()),
            (std::vector<float>{2.0f, 7.0f, -1.0f}));
}

// Gap filling on a 4 x 3 x 3 grid: inner cells below 0.001 take the mean of their six
// neighbours read before any cell was filled; 0.001 itself and every face cell are kept.
TEST_F(Grid_Test, GapFillingTouchesOnlyInnerCellsBelowTheThreshold) {
  Detector_Viewer_State& v = detector_viewer;
  v.grid_divisions = {4, 3, 3};
  v.hkl_grid.allocate({fio::Bounds{1, 4}, fio::Bounds{1, 3}, fio::Bounds{1, 3}});
  for (int32_t l = 1; l <= 3; ++l)
    for (int32_t k = 1; k <= 3; ++k)
      for (int32_t h = 1; h <= 4; ++h) v.hkl_grid(h, k, l) = float(h + 10 * k + 100 * l);
  v.hkl_grid(2, 2, 2) = 0.001f;   // kept
  v.hkl_grid(3, 2, 2) = -4.0f;    // replaced, from neighbours that include the kept 0.001
  v.hkl_grid(1, 2, 2) = 0.0f;     // on a face: kept
  Fill_Grid_Gaps();
  EXPECT_FLOAT_EQ(v.hkl_grid(2, 2, 2), 0.001f);
  const float mean = (0.001f + 4 + 10 * 2 + 100 * 2 + 3 + 10 * 1 + 100 * 2 + 3 + 10 * 3 + 100 * 2 + 3 + 10 * 2 +
                      100 * 1 + 3 + 10 * 2 + 100 * 3) / 6.0f;
  EXPECT_NEAR(v.hkl_grid(3, 2, 2), mean, 1e-4);
  EXPECT_FLOAT_EQ(v.hkl_grid(1, 2, 2), 0.0f);
}

}  // namespace
