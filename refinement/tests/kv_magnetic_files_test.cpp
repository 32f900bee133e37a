// The end-of-run files of magnetic phases: the phase's reflection file (merging, ordering,
// excluded rows, RF2) and the .mstf file, whose interaction vectors are checked against the
// numpy references of the magnetic kernels; the moments' Fourier-coefficient listing.
#include <gtest/gtest.h>

#include <filesystem>

#include "refinement/state/kv_data.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "refinement/tests/kv_sfac_magnetic_support.h"

namespace {

namespace fs = std::filesystem;
using kv_test::MagCase;

class MagneticFiles : public kv_test::MagTest {
 protected:
  void SetUp() override {
    MagTest::SetUp();
    kv::front().File_Code(0) = "job";
  }
  // Reflection r of pattern p: phase, indices, vector, position, F2 calc and obs, multiplicity.
  static void refl(int32_t p, int32_t r, int32_t ph, std::array<int32_t, 3> h, int32_t k, float pos, float ff,
                   float obs, int32_t mult) {
    kv::Refinement_Arrays& ra = kv::arrays();
    ra.IREFS(r, p) = kv::irefs_code(ph, 1, h[0], h[1], h[2]);
    ra.IHKL(r, p) = k;
    ra.REFS(r, 2, p) = pos;
    ra.REFS(r, 4, p) = 2.0f + 0.1f * float(r);
    ra.FF(r, p) = ff;
    ra.BSFA(r, p) = obs;
    ra.MLT(r, p) = mult;
  }
  // Seven reflections of pattern p: a group of three at one position (F2 5, 9, 5: rows 9 and
  // 5 + 5), one of phase 2, one below F2 0.001, one at Thmax and one (at a lower position,
  // after it) in an excluded region.
  static void seven(int32_t p) {
    refl(p, 1, 1, {1, 0, 0}, 1, 10.0f, 5.0f, 4.8f, 2);
    refl(p, 2, 1, {0, 1, 0}, 1, 10.0005f, 9.0f, 9.5f, 2);
    refl(p, 3, 1, {0, 0, 1}, 1, 10.0008f, 5.0f, 5.1f, 2);
    refl(p, 4, 2, {1, 0, 1}, 0, 12.0f, 7.0f, 7.0f, 4);
    refl(p, 5, 1, {1, 1, 0}, 1, 20.0f, 0.0005f, 1.0f, 4);
    refl(p, 6, 1, {1, 1, 1}, 0, 30.0f, 3.0f, 2.5f, 8);
    refl(p, 7, 1, {2, 0, 0}, 1, 25.0f, 4.0f, 4.4f, 2);
    kv::Pattern_Controls& pc = kv::pat(p);
    pc.Thmin = 5.0f, pc.Thmax = 30.0f, pc.Nex = 1;
    pc.Excl_Low(1) = 24.9f, pc.Excl_High(1) = 25.1f;
    kv::data().Numor(p) = 1234;
    kv::data().Tsample(p) = 4.5f;
  }
  kv_test::Temp_Dir dir_;
};

TEST_F(MagneticFiles, ReflectionFileMergesOrdersAndMarks) {
  kv::Phase_Controls& f = kv::ph(1);
  f.Phase_Name = "Magnetic phase of a test run with a long name";
  murv::set_crystal_cell({5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 90.0f}, f.Phase_Cell);
  f.Nvk = 1;
  kv::params().Kvec_Values(1, 1, 3) = 0.5f;
  seven(1);
  kv::Write_Mstf_File(1, 7, 1);
  EXPECT_FALSE(fs::exists("job_ph1.mstf"));  // not asked for
  EXPECT_EQ(kv_test::read_text("job1.hkl"),
            "! Phase No:   1 Magnetic phase of a test run w\n"
            "       4    1234    4.50 RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} =   3.09\n"
            " Number of propagation vectors:  1\n"
            "          Kx        Ky        Kz \n"
            "  1     0.00000   0.00000   0.50000\n"
            "   h   k   l   n  Mult      F2(obs)       F2(calc)      Qx     Qy      Qz     d-spacing\n"
            "   0   1   0   1    2         9.500         9.000    0.0000  1.0000  0.5000     "
            "2.20000                    \n"
            "   0   0   1   1    4         9.900        10.000    0.0000  0.0000  1.5000     "
            "2.30000                    \n"
            "   1   1   1   0    8         2.500         3.000    1.0000  1.0000  1.0000     2.60000   Excluded from "
            "RF2\n"
            "   2   0   0   1    2         4.400         4.000    2.0000  0.0000  0.5000     2.70000   Excluded from "
            "RF2\n");

  // Without propagation vectors; nothing of F2 >= 0.001: a count of 0 and RF2 0.
  f.Nvk = 0;
  for (int32_t r = 1; r <= 7; ++r) kv::arrays().FF(r, 1) = 0.0f;
  kv::Write_Mstf_File(1, 7, 1);
  EXPECT_EQ(kv_test::read_text("job1.hkl"),
            "! Phase No:   1 Magnetic phase of a test run w\n"
            "       0    1234    4.50 RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} =   0.00\n"
            "   h   k   k  Mult       F2(obs)      F2(calc)     d-spacing\n");
}

TEST_F(MagneticFiles, MstfFileHoldsTheInteractionVectors) {
  const MagCase c = [] {
    for (const MagCase& m : kv_test::read_mag_cases())
      if (m.name == "complex_moment_p1") return m;
    return MagCase{};
  }();
  ASSERT_FALSE(c.refl.empty());
  load(c);
  kv::ph(1).SAVE_MAG_STRF = true;
  const int32_t n = 12;  // the reflections of vectors 1 and 2 without options
  for (int32_t j = 1; j <= n; ++j) {
    const MagCase::Refl& r = c.refl[std::size_t(j - 1)];
    const std::array<float, 3> k = c.kvec.at(r.k).first;
    std::array<int32_t, 3> H{};
    for (int q = 0; q < 3; ++q) H[std::size_t(q)] = int32_t(std::lround(r.h[std::size_t(q)] - k[std::size_t(q)]));
    refl(1, j, 1, H, r.k, float(j), call(c, r, j), 1.0f, 1);
    kv::arrays().REFS(j, 4, 1) = 0.5f / std::sqrt(r.s2);
  }
  kv::Write_Mstf_File(1, n, 1);
  const std::vector<std::string> lines = kv_test::split_lines(kv_test::read_text("job_ph1.mstf"));
  ASSERT_EQ(lines.size(), std::size_t(5 + n));
  EXPECT_EQ(lines[0], "   Magnetic structure factor and Magnetic Interaction vector from Korvalin  ");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3].size(), 191u);
  EXPECT_EQ(lines[4].size(), 205u);
  EXPECT_EQ(lines[4].substr(lines[4].size() - 29), "        MpIz        d-spacing");
  const murv::Crystal_Cell& cell = kv::ph(1).Phase_Cell;
  const float G12 = std::cos(c.cell[5] * 0.017453292f), G13 = std::cos(c.cell[4] * 0.017453292f),
              G23 = std::cos(c.cell[3] * 0.017453292f);
  for (int32_t j = 1; j <= n; ++j) {
    std::istringstream is(lines[std::size_t(4 + j)]);
    int32_t h, k, l, nu;
    float q[3], m[6], mp[6], d;
    is >> h >> k >> l >> nu >> q[0] >> q[1] >> q[2];
    for (float& v : m) is >> v;
    for (float& v : mp) is >> v;
    is >> d;
    const MagCase::Refl& r = c.refl[std::size_t(j - 1)];
    EXPECT_EQ(nu, r.k);
    EXPECT_NEAR(q[0], r.h[0], 1e-4f);
    // |M_perp|^2 in the metric of the unit axis vectors is the reference F2 (NlatCen 1), and
    // M_perp is normal to the scattering vector.
    auto norm2 = [&](const float* v) {
      return v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + 2 * (G12 * v[0] * v[1] + G13 * v[0] * v[2] + G23 * v[1] * v[2]);
    };
    EXPECT_NEAR(norm2(mp) + norm2(mp + 3), r.f2, 2e-4 * (1.0 + r.f2)) << "row " << j;
    for (int part = 0; part < 2; ++part) {
      const float* v = mp + 3 * part;
      const float proj = q[0] * v[0] / cell.cell_len[0] + q[1] * v[1] / cell.cell_len[1] +
          q[2] * v[2] / cell.cell_len[2];
      EXPECT_NEAR(proj, 0.0f, 2e-4f) << "row " << j;
    }
  }
  // Pattern 2 never writes it; a file that cannot be opened leaves a message and the
  // reflection file still comes.
  fs::remove("job_ph1.mstf");
  kv::Write_Mstf_File(2, 0, 1);
  EXPECT_FALSE(fs::exists("job_ph1.mstf"));
  fs::create_directory("job_ph1.mstf");
  fs::remove("job1.hkl");
  kv::Write_Mstf_File(1, n, 1);
  EXPECT_TRUE(fs::exists("job1.hkl"));
  const std::vector<std::string> shown = this->lines();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), " => Error opening the magnetic structure-factor file: job_ph1.mstf");
  // A code with a blank keeps it: the name is the trimmed code, "_ph", the phase, ".mstf".
  kv::front().File_Code(0) = "my job";
  kv::Write_Mstf_File(1, n, 1);
  EXPECT_TRUE(fs::exists("my job_ph1.mstf"));
}

TEST_F(MagneticFiles, MomentFourierCoefficientsInCellComponents) {
  ASSERT_TRUE(kv::front().Units.open(kv::Unit_Listing, "job.out", fio::OpenMode::Replace).ok());
  auto& val = kv::params().Atom_Values;
  // An orthogonal cell and an oblique one; the lengths scale the orthonormal components
  // before U.
  kv::runc().Nph = 2;
  const std::array<float, 6> cells[2] = {{5.0f, 6.0f, 7.0f, 90.0f, 90.0f, 90.0f},
                                         {5.0f, 6.0f, 7.0f, 90.0f, 110.0f, 90.0f}};
  for (int32_t ph = 1; ph <= 2; ++ph) {
    const auto& c = cells[ph - 1];
    murv::set_crystal_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, kv::ph(ph).Phase_Cell);
    for (int32_t q = 1; q <= 6; ++q) kv::php(ph, 1).Cell_Patt(q) = c[std::size_t(q - 1)];
    kv::ph(ph).Nat = 1;
    const int32_t i = ph;
    kv::atom(i).Atom_Label = ph == 1 ? "Fe1" : "Mn_ab";
    const float s[7] = {2.0f, 30.0f, 0.0f, 1.5f, 120.0f, 60.0f, 1.25f};
    for (int32_t q = 0; q < 7; ++q) val(i, 6 + q) = s[q];
  }
  kv::ph(3).Nat = 0;
  kv::Write_Moment_Fourier_Coeffs(1, 1, 0);
  kv::Write_Moment_Fourier_Coeffs(1, 2, 1);
  kv::Write_Moment_Fourier_Coeffs(1, 3, 2);
  kv::front().Units.close(kv::Unit_Listing);
  const std::string head =
      "\n => Crystallographic components of Fourier Coefficients of Magnetic Moments\n\n"
      "    Atom        Rx        Ry        Rz        Ix        Iy        Iz    Phase(mod 2pi)\n\n";
  EXPECT_EQ(kv_test::read_text("job.out"),
            head + "     Fe1       0.0000    0.0000    2.0000   -0.6495    1.1250    0.7500    1.2500\n" + head +
                "     Mn_ab     0.0000    0.0000    2.0000   -0.6912    1.1250    0.5811    1.2500\n" + head);
}

}  // namespace
