// The magnetization density: each model's density on a fine grid transforms to its form
// factor (/ 0.2696) and integrates to its population; the map file's records, names, grid
// counts and symmetry expansion; the density terms' warnings and edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <string>
#include <vector>

#include "murvlib/fourier_bin.h"
#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_reflections_utilities.h"
#include "murvlib/murv_messages.h"
#include "refinement/kernels/kv_aspherical.h"
#include "refinement/tests/kv_sfac_support.h"

namespace kv_test {
namespace {

std::vector<std::string> split_records(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos + 4 <= bytes.size()) {
    int32_t n = 0;
    std::memcpy(&n, bytes.data() + pos, 4);
    if (n < 0 || pos + 8 + std::size_t(n) > bytes.size()) break;
    out.push_back(bytes.substr(pos + 4, std::size_t(n)));
    int32_t m = 0;
    std::memcpy(&m, bytes.data() + pos + 4 + std::size_t(n), 4);
    EXPECT_EQ(m, n);
    pos += 8 + std::size_t(n);
  }
  EXPECT_EQ(pos, bytes.size());
  return out;
}
int32_t i32(const std::string& r, std::size_t off) {
  int32_t v = 0;
  std::memcpy(&v, r.data() + off, 4);
  return v;
}
float f32(const std::string& r, std::size_t off) {
  float v = 0;
  std::memcpy(&v, r.data() + off, 4);
  return v;
}

class DensityMap : public SfacTest {
 protected:
  void SetUp() override {
    SfacTest::SetUp();
    messages_ = std::make_unique<murv::ScopedMessageBinding>(boxes_);
  }
  void TearDown() override {
    messages_.reset();
    SfacTest::TearDown();
  }
  static void model_atom(int32_t i, const std::string& code, const std::array<int32_t, 6>& e,
                         const std::vector<float>& p, const std::array<float, 3>& x, float site = 1.0f,
                         const std::array<float, 9>& M = {1, 0, 0, 0, 1, 0, 0, 0, 1}) {
    kv::atom(i).Typ = code;
    kv::atom(i).Atom_Label = code.substr(0, 2) + std::to_string(i);
    kv::atom(i).Spc = i;
    kv::Local_Frame_Record& r = kv::model().Local_Frames.at(std::size_t(i - 1));
    r = kv::Local_Frame_Record{};
    for (int32_t j = 1; j <= 6; ++j) r.Exponents(j) = e[std::size_t(j - 1)];
    for (int32_t a = 1; a <= 3; ++a)
      for (int32_t b = 1; b <= 3; ++b) r.Frame_Matrix(a, b) = M[std::size_t(3 * (a - 1) + b - 1)];
    auto& v = kv::params().Atom_Values;
    for (std::size_t k = 0; k < p.size(); ++k) v(i, 19 + int32_t(k)) = p[k];
    v(i, kv::AS_X) = x[0], v(i, kv::AS_Y) = x[1], v(i, kv::AS_Z) = x[2], v(i, kv::AS_Occ) = site;
  }
  static fio::Array<float, 3> grid(int32_t n1, int32_t n2, int32_t n3) {
    fio::Array<float, 3> g({fio::Bounds{1, n1}, fio::Bounds{1, n2}, fio::Bounds{1, n3}});
    g.fill(0.0f);
    return g;
  }
  static void add_density(int32_t i, fio::Array<float, 3>& g) {
    const kv::GridLimits lim{0, 1, 0, 1, 0, 1};
    const std::string t(kv::atom(i).Typ.view());
    if (t == "DIPO") kv::P_Orbital_Density(1, i, lim, g);
    else if (t == "QUAD") kv::D_Orbital_Density(1, i, lim, g);
    else if (t == "HXAP") kv::F_Orbital_Density(1, i, lim, g);
    else if (t == "DISP") kv::SP_Hybrid_Density(1, i, lim, g);
    else if (t == "MULT") kv::Multipole_Density(1, i, lim, g);
  }

  murv::RecordingMessages boxes_;
  std::unique_ptr<murv::ScopedMessageBinding> messages_;
};

// The models of the transform check: code, integers, parameters.
struct ModelCase {
  std::string code;
  std::array<int32_t, 6> e;
  std::vector<float> p;
};
const std::vector<ModelCase>& model_cases() {
  static const std::vector<ModelCase> c = {
      {"DIPO", {0, -2, 0, 0, 0, 0}, {0.9f, 0.6f, -0.4f, 35.0f, 0.7f, -120.0f, 3.2f}},
      {"QUAD", {0, 3, 0, 0, 0, 0}, {0.8f, 1.0f, 0.3f, 20.0f, 0.4f, 60.0f, 0.1f, -30.0f, -0.3f, 0.0f, 6.0f}},
      {"HXAP", {0, -4, 0, 0, 0, 0},
       {1.0f, 0.4f, -0.2f, 30.0f, 0.5f, 250.0f, 0.1f, 0.0f, -0.6f, 80.0f, 0.3f, -45.0f, 0.7f, 170.0f, 5.0f}},
      {"DISP", {2, 1, -1, 0, 0, 0}, {1.0f, 0.5f, -0.3f, 50.0f, 0.6f, 130.0f, 0.55f, -20.0f, 3.0f, 2.4f}},
      {"DISP", {2, 2, 2, 0, 0, 0}, {0.9f, 0.2f, 0.6f, 0.0f, -0.5f, 45.0f, 0.7f, 90.0f, 2.8f, 3.4f}},
      {"MULT", {2, 1, 2, 2, 4, 4},
       {0.8f, 3.0f, 0.2f, 1.8f, 0.1f, -0.2f, 0.15f, 2.6f, 0.05f, -0.1f, 0.3f, 0.12f, -0.25f, 2.9f, 0.02f, 0.04f,
        -0.06f, 0.08f, -0.1f, 0.12f, -0.03f, 3.3f, 0.01f, -0.02f, 0.03f, -0.04f, 0.2f, 0.05f, -0.06f, 0.07f, -0.08f,
        3.6f}},
  };
  return c;
}

TEST_F(DensityMap, DensityTransformsToTheFormFactor) {
  // One atom in a cubic P 1 cell of 7 A on a grid of 0.0875 A: the grid's Fourier coefficients
  // at reciprocal-lattice points are the transform of the density.
  const float a = 7.0f;
  set_phase(1, "P 1", {a, a, a, 90, 90, 90});
  const int32_t N = 81;
  const std::array<float, 9> M = {0.36f, 0.48f, -0.8f, -0.8f, 0.6f, 0.0f, 0.48f, 0.64f, 0.6f};
  const std::array<float, 3> hkls[] = {{1, 0, 0}, {2, -1, 1}, {0, 3, 2}, {-3, 2, 4}};
  for (const ModelCase& c : model_cases()) {
    model_atom(1, c.code, c.e, c.p, {0.5f, 0.5f, 0.5f}, 1.0f, M);
    fio::Array<float, 3> g = grid(N, N, N);
    add_density(1, g);
    const double dv = std::pow(double(a) / (N - 1), 3);
    double total = 0;
    for (int32_t i = 1; i < N; ++i)
      for (int32_t j = 1; j < N; ++j)
        for (int32_t k = 1; k < N; ++k) total += double(g(i, j, k)) * dv;
    // The population: Occ for the orbitals, A(00+) + B(00+) for the multipoles.
    const double pop = c.code == "MULT" ? double(c.p[0] + c.p[2]) : double(c.p[0]);
    // The hydrogen-like s function has a cusp at the nucleus, which the grid sum resolves less well.
    const bool cusp = c.code == "DISP" && c.e[2] >= 0;
    const double tol = cusp ? 1e-3 : 2e-4;
    EXPECT_NEAR(total, pop, tol) << c.code << " " << c.e[2];
    for (const auto& h : hkls) {
      // The phase factor of a point is the product of one factor per axis.
      std::vector<std::complex<double>> e[3];
      for (int32_t a = 0; a < 3; ++a)
        for (int32_t i = 1; i < N; ++i) e[a].push_back(
            std::polar(1.0, 2 * M_PI * double(h[std::size_t(a)]) * (i - 1) / (N - 1)));
      std::complex<double> F = 0;
      for (int32_t i = 1; i < N; ++i)
        for (int32_t j = 1; j < N; ++j) {
          std::complex<double> line = 0;
          for (int32_t k = 1; k < N; ++k) line += double(g(i, j, k)) * e[2][std::size_t(k - 1)];
          F += line * e[0][std::size_t(i - 1)] * e[1][std::size_t(j - 1)];
        }
      F *= dv * std::polar(1.0, -M_PI * double(h[0] + h[1] + h[2]));  // the atom at the origin
      const float s2 = (h[0] * h[0] + h[1] * h[1] + h[2] * h[2]) / (4 * a * a);
      const murv::Vec3f u = murv::unit_cart_hklr({h[0], h[1], h[2]}, kv::ph(1).Phase_Cell);
      std::array<float, 3> d{};
      for (int32_t r = 0; r < 3; ++r) d[std::size_t(r)] = M[std::size_t(3 * r)] * u[0] +
          M[std::size_t(3 * r + 1)] * u[1] + M[std::size_t(3 * r + 2)] * u[2];
      float re = 0, im = 0;
      kv::Multipole_Terms(1, 1, s2, d, re, im, nullptr, nullptr);
      const double ftol = cusp ? 1.5e-3 : 5e-4;
      EXPECT_NEAR(F.real(), re / kv::Magnetic_Amplitude, ftol) << c.code << " " << c.e[2] << " h " << h[0] << h[1] <<
          h[2];
      EXPECT_NEAR(F.imag(), im / kv::Magnetic_Amplitude, ftol) << c.code << " " << c.e[2] << " h " << h[0] << h[1] <<
          h[2];
    }
  }
}

TEST_F(DensityMap, DensityTermEdgeCases) {
  set_phase(1, "P 1", {6, 6, 6, 90, 90, 90});
  const float R1 = std::sqrt(32.0f / 24.0f) * std::exp(-1.0f);
  // A(11+) alone, Slater power 1, Zeff 1: R(1)^2 Y(1,1,+)^2 at 1 A along local x, 0 along y
  // and z. Points 1, 11, 21, .. of a 61-point grid lie 0.1 A apart from the origin.
  model_atom(1, "DIPO", {0, -1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 1}, {0, 0, 0});
  fio::Array<float, 3> g = grid(61, 61, 61);
  add_density(1, g);
  const float y11 = std::sqrt(3.0f / (4 * 3.1415927f));
  EXPECT_NEAR(g(11, 1, 1), R1 * R1 * y11 * y11, 1e-6f);
  EXPECT_NEAR(g(1, 11, 1), 0.0f, 1e-9f);
  EXPECT_NEAR(g(1, 1, 11), 0.0f, 1e-9f);
  EXPECT_EQ(g(1, 1, 1), 0.0f);  // r = 0: R(0) = 0 for power >= 1
  EXPECT_EQ(g(61, 1, 1), 0.0f);  // the last point of an axis is left out
  // A phase of 90 on A(11-) moves it into the imaginary part: density (c1 Y11+)^2 + (c2 Y11-)^2.
  model_atom(1, "DIPO", {0, -1, 0, 0, 0, 0}, {1, 1, 1, 90, 0, 0, 1}, {0, 0, 0});
  fio::Array<float, 3> g2 = grid(61, 61, 61);
  add_density(1, g2);
  EXPECT_NEAR(g2(11, 1, 1), 0.5f * R1 * R1 * y11 * y11, 1e-6f);
  EXPECT_NEAR(g2(1, 11, 1), 0.5f * R1 * R1 * y11 * y11, 1e-6f);
  // Radial models 0 and 1 (tabulated) and a zero norm add nothing, without a message.
  for (const std::vector<float>& p : {std::vector<float>{1, 1, 0, 0, 0, 0, 1}, std::vector<float>{1, 0, 0, 0, 0, 0, 1}})
    for (int32_t n : {0, 1, -1}) {
      if (p[1] != 0.0f && n == -1) continue;
      model_atom(1, "DIPO", {0, n, 0, 0, 0, 0}, p, {0, 0, 0});
      fio::Array<float, 3> z = grid(21, 21, 21);
      add_density(1, z);
      float s = 0;
      for (int32_t i = 1; i <= 21; ++i) s += std::abs(z(i, 2, 3)) + std::abs(z(2, i, 5));
      EXPECT_EQ(s, 0.0f) << n;
    }
  EXPECT_TRUE(boxes_.boxes.empty());
  // No occupation: the warning; DISP with Occ 0 and n = 1: both warnings, in order.
  model_atom(1, "DIPO", {0, -1, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 1}, {0, 0, 0});
  fio::Array<float, 3> w = grid(11, 11, 11);
  add_density(1, w);
  model_atom(1, "DISP", {2, 1, 1, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0, 2, 2}, {0, 0, 0});
  add_density(1, w);
  ASSERT_EQ(boxes_.boxes.size(), 3u);
  EXPECT_EQ(boxes_.boxes[0].message, "    P-orbital without occupacy");
  EXPECT_EQ(boxes_.boxes[1].message, "    S-P hybrid without occupacy");
  EXPECT_EQ(boxes_.boxes[2].message, "    Radial part taken from ITB not accounted in the density");
  // MULT: A(00+) alone, n 2, Zed(s1) 3 a0 (zeta = 3 / a0): a spherical density
  // d00 A zeta^5 / 4! r^2 exp(-zeta r), d00 = 1 / (4 pi); a power of 0 switches a term off; a
  // negative A(20+) gives a negative density along local z.
  std::vector<float> p(32, 0.0f);
  p[0] = 1.0f, p[1] = 3.0f;
  model_atom(1, "MULT", {2, 0, 0, 0, 0, 0}, p, {0, 0, 0});
  fio::Array<float, 3> m = grid(61, 61, 61);
  add_density(1, m);
  const float zeta = 3.0f / kv::Bohr_Radius;
  EXPECT_NEAR(m(11, 1, 1), std::pow(zeta, 5.0f) / 24.0f / (4 * 3.1415927f) * std::exp(-zeta), 1e-6f);
  EXPECT_NEAR(m(1, 1, 11), m(11, 1, 1), 1e-7f);
  model_atom(1, "MULT", {0, 0, 0, 0, 0, 0}, p, {0, 0, 0});
  fio::Array<float, 3> m0 = grid(21, 21, 21);
  add_density(1, m0);
  EXPECT_EQ(m0(3, 1, 1), 0.0f);
  p[0] = 0.0f;
  p[10] = -0.5f, p[13] = 3.0f;  // A(20+), Zed(2)
  model_atom(1, "MULT", {0, 0, 0, 2, 0, 0}, p, {0, 0, 0});
  fio::Array<float, 3> m2 = grid(61, 61, 61);
  add_density(1, m2);
  EXPECT_LT(m2(1, 1, 11), 0.0f);
  EXPECT_GT(m2(11, 1, 1), 0.0f);
  // The hydrogen-like function for n = 2, l = 1: sqrt(3! Z) 2Z/4 exp(-rho/2) rho / 6, times
  // a0^(-3/2), and normalised to 1.
  const float Z = 2.5f, r = 0.7f, rho = 2 * Z * r / (2 * kv::Bohr_Radius);
  EXPECT_NEAR(kv::Hydrogen_Radial(1, 2, Z, r),
              std::sqrt(6 * Z) * 2 * Z / 4 * std::exp(-rho / 2) * rho / 6 / std::pow(kv::Bohr_Radius, 1.5f), 1e-5f);
  for (const auto& ln : {std::array<int32_t, 2>{0, 1}, {1, 3}, {2, 4}, {3, 5}}) {
    double s = 0;
    for (int32_t q = 1; q <= 20000; ++q) {
      const double x = q * 1e-3;
      const double R = kv::Hydrogen_Radial(ln[0], ln[1], 3.0f, float(x));
      s += R * R * x * x * 1e-3;
    }
    EXPECT_NEAR(s, 1.0, 1e-4) << "l " << ln[0] << " n " << ln[1];
  }
}

TEST_F(DensityMap, MapFileRecordsNamesAndSymmetry) {
  Temp_Dir dir;
  kv::front().File_Code(0) = "abc";
  // Grid counts from the cell: 4.0, 13.0, 7.1 A give 32, 61, 35; a P 21 21 21 phase with a p
  // orbital, an MPOL atom (listed, no density) and a nuclear atom.
  set_phase(1, "P 21 21 21", {4.0f, 13.0f, 7.1f, 90, 90, 90});
  model_atom(1, "DIPO", {0, -2, 0, 0, 0, 0}, {0.9f, 0.6f, -0.4f, 35.0f, 0.7f, -120.0f, 3.2f}, {0.1f, 0.2f, 0.3f});
  model_atom(2, "MPOL", {0, 0, 0, 0, 0, 0}, {1, 0, 0, 0}, {0.4f, 0.1f, 0.7f});
  kv::atom(3).Typ = "O";
  set_phase(9, "P 21 21 21", {4.0f, 13.0f, 7.1f, 90, 90, 90});
  kv::Write_Density_Map(9, 0, 3);
  const std::vector<std::string> rec = split_records(read_text("abc_dens_9.bin"));
  ASSERT_EQ(rec.size(), 10u + 32u * 61u);
  std::vector<std::size_t> sizes, expected = {80, 5, 300, 68784, 4, 2 * 332, 652, 28, 56, 8};
  expected.insert(expected.end(), 32 * 61, 4 * 35);
  for (const std::string& r : rec) sizes.push_back(r.size());
  EXPECT_EQ(sizes, expected);
  EXPECT_EQ(rec[0], " Magnetization Density map" + std::string(54, ' '));
  EXPECT_EQ(rec[1], "03.20");
  const fio::Bytes cell_image = murv::crystal_cell_to_image(kv::ph(9).Phase_Cell).vector();
  EXPECT_EQ(rec[2], std::string(cell_image.begin(), cell_image.end()));
  EXPECT_EQ(rec[3].substr(0, 20), "P 21 21 21" + std::string(10, ' '));
  EXPECT_EQ(rec[3].substr(20), read_text(
      std::string(KV_SOURCE_DIR) + "/murvlib/tests/data/spacegroup_image_p212121.bin"));
  EXPECT_EQ(i32(rec[4], 0), 2);
  EXPECT_EQ(rec[5].substr(0, 10), "DI1       ");
  EXPECT_EQ(rec[5].substr(332, 10), "MP2       ");
  EXPECT_EQ(rec[6].substr(0, 600), std::string(600, ' '));
  EXPECT_EQ(f32(rec[6], 640), 2.0f);
  EXPECT_EQ(f32(rec[6], 648), 0.0f);
  EXPECT_EQ(i32(rec[7], 8), 1);
  EXPECT_EQ(f32(rec[7], 16), 1.0f);
  EXPECT_EQ(f32(rec[7], 20), 2.0f);
  EXPECT_EQ(i32(rec[8], 0), 32);
  EXPECT_EQ(i32(rec[8], 4), 61);
  EXPECT_EQ(i32(rec[8], 8), 35);
  EXPECT_EQ(f32(rec[8], 16), 5.0f);
  EXPECT_FLOAT_EQ(f32(rec[8], 48), 1.0f / 60.0f);
  EXPECT_EQ(f32(rec[9], 0), 5.0f);
  ASSERT_TRUE(fs::exists("abc_dens_9.vts"));
  const std::string vts = read_text("abc_dens_9.vts");
  EXPECT_NE(vts.find("Name=\"density\""), std::string::npos);
  EXPECT_NE(vts.find("WholeExtent=\"0 31 0 60 0 34\""), std::string::npos) << vts.substr(0, 400);

  // The map is read back as written: the closure planes repeat the first ones, the sum over the
  // four operators holds the atom's images, and the density integrates to 4 Occ (a 2D check).
  fourier::Fourier_Bin_Map back;
  ASSERT_TRUE(fourier::Read_Fourier_Bin_File("abc_dens_9.bin", back).ok());
  const fio::Array<float, 3>& m = back.rho;
  double total = 0, edge = 0;
  for (int32_t i = 1; i <= 32; ++i)
    for (int32_t j = 1; j <= 61; ++j) {
      edge += double(std::abs(m(i, j, 35) - m(i, j, 1)));
      for (int32_t k = 1; k < 35; ++k)
        if (i < 32 && j < 61) total += double(m(i, j, k));
    }
  for (int32_t k = 1; k <= 35; ++k) {
    for (int32_t j = 1; j <= 61; ++j) edge += double(std::abs(m(32, j, k) - m(1, j, k)));
    for (int32_t i = 1; i <= 32; ++i) edge += double(std::abs(m(i, 61, k) - m(i, 1, k)));
  }
  EXPECT_EQ(edge, 0.0);
  EXPECT_NEAR(total * double(kv::ph(9).Phase_Cell.Vol_cel) / (31.0 * 60.0 * 34.0), 4 * 0.9, 0.05);

  // Phase 10 and an empty phase: both files, no atoms, an empty record 6, every value 0.
  set_phase(10, "P -1", {6.0f, 6.0f, 6.0f, 90, 90, 90});
  kv::atom(4).Typ = "O";
  kv::Write_Density_Map(10, 3, 1);
  ASSERT_TRUE(fs::exists("abc_dens_10.vts"));
  const std::vector<std::string> e = split_records(read_text("abc_dens_10.bin"));
  ASSERT_EQ(e.size(), 10u + 32u * 32u);
  EXPECT_EQ(i32(e[4], 0), 0);
  EXPECT_EQ(e[5].size(), 0u);
  for (std::size_t r = 10; r < e.size(); ++r) EXPECT_EQ(e[r], std::string(4 * 32, '\0'));

  // A map that cannot be written is reported (message line, box) and leaves no file.
  kv::front().File_Code(0) = "no_such_dir/abc";
  sink_->events.clear();
  kv::Write_Density_Map(10, 3, 1);
  EXPECT_FALSE(fs::exists("no_such_dir"));
  bool line = false, box = false;
  for (const auto& ev : sink_->events) {
    line |= ev.kind == kv::RecordingSink::Kind::Line && ev.text.find("magnetization density map") != std::string::npos;
    box |= ev.kind == kv::RecordingSink::Kind::Stop_Box && ev.text.find("no_such_dir/abc_dens_10") != std::string::npos;
  }
  EXPECT_TRUE(line);
  EXPECT_TRUE(box);
}

TEST_F(DensityMap, MapEqualsTheAtomGridInP1AndIsCentrosymmetricWithACentre) {
  Temp_Dir dir;
  kv::front().File_Code(0) = "sym";
  const std::vector<float> p{0.9f, 0.6f, -0.4f, 35.0f, 0.7f, -120.0f, 3.2f};
  for (const std::string group : {"P 1", "P -1", "P 1 21/c 1"}) {
    set_phase(1, group, {6.4f, 6.4f, 6.4f, 90, 90, 90});
    model_atom(1, "DIPO", {0, -2, 0, 0, 0, 0}, p, {0.13f, 0.27f, 0.71f});
    // P 21/c on 33 points: its half translations fall on grid points, (12 * 32) div 24 = 16.
    const bool screw = group == "P 1 21/c 1";
    const int32_t N = screw ? 33 : 32, M = N - 1;
    if (screw) kv::Write_Density_Map(1, 0, 1, std::array<int32_t, 3>{N, N, N});
    else kv::Write_Density_Map(1, 0, 1);
    fourier::Fourier_Bin_Map back;
    ASSERT_TRUE(fourier::Read_Fourier_Bin_File("sym_dens_1.bin", back).ok());
    const fio::Array<float, 3>& m = back.rho;
    ASSERT_EQ(m.extent(1), N);
    if (group == "P 1") {
      fio::Array<float, 3> g = grid(N, N, N);
      add_density(1, g);
      for (int32_t i = 1; i < N; ++i)
        for (int32_t j = 1; j < N; ++j)
          for (int32_t k = 1; k < N; ++k) ASSERT_EQ(m(i, j, k), g(i, j, k)) << i << " " << j << " " << k;
    } else {
      // The inversion at the origin (P -1, P 21/c): m(i0, j0, k0) = m(-i0, -j0, -k0).
      for (int32_t i = 0; i < M; ++i)
        for (int32_t j = 0; j < M; ++j)
          for (int32_t k = 0; k < M; ++k)
            ASSERT_FLOAT_EQ(m(i + 1, j + 1, k + 1), m((M - i) % M + 1, (M - j) % M + 1, (M - k) % M + 1));
    }
    if (screw) {
      // The screw axis (-x, y + 1/2, -z + 1/2).
      for (int32_t i = 0; i < M; ++i)
        for (int32_t k = 0; k < M; ++k)
          ASSERT_FLOAT_EQ(m(i + 1, 3, k + 1), m((M - i) % M + 1, (2 + 16) % M + 1, (2 * M - k + 16) % M + 1));
    }
  }
}

}  // namespace
}  // namespace kv_test
