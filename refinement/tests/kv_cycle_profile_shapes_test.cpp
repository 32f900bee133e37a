// The peak shapes of the constant-wavelength paths against fityk (height-normalised shapes
// divided by their scipy.integrate.quad areas), numpy (tripled pseudo-Voigt, numerical
// profile, a brute-force Finger-Cox-Jephcoat integration) and scipy's Voigt FWHM; the shape
// factor against central differences; the width functions' edge cases; the Pearson VII
// constants and the stops.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "refinement/tests/kv_derivative_check.h"
#include "refinement/tests/kv_profile_support.h"

namespace {

using kv_test::CycleCase;

const std::map<std::string, CycleCase>& cases() {
  static const auto m = kv_test::read_cases("profile_fixtures.txt");
  return m;
}

class ProfileShapesTest : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    kv::cycle().Peak.Iph = 1;
  }
  // The profile of one fixture case at distance delta, the peak block and shapes filled as a
  // profile path fills them.
  float value(const CycleCase& c, double delta) {
    kv::Cycle_State& cs = kv::cycle();
    kv::Peak_Block& b = cs.Peak;
    const int32_t npr = int32_t(c.num("npr"));
    const std::vector<double>& s = c.at("shape");
    b.Delta = float(delta);
    b.Hw = float(s[0]);
    float H = b.Hw;
    float xpeak = 0.0f;
    switch (npr) {
      case 5: cs.Shape_Now(1, 1) = float(s[1]); break;
      case 6:
        cs.Shape_Now(1, 1) = float(s[1]);
        kv::Pearson_VII(1);
        break;
      case 11:
        cs.Shape_Now(1, 1) = float(s[1]);
        b.Hw_R = float(s[2]);
        cs.Shape_Now_R(1, 1) = float(s[3]);
        if (delta > 0) H = b.Hw_R;
        break;
      case 4:
        cs.Shape_Now(1, 1) = float(s[1]);
        b.Dsplit = float(s[2]);
        b.Wx = float(s[3]);
        b.Wy = float(s[4]);
        break;
      case 7:
        cs.Shape_Now(1, 1) = float(s[1]);
        b.S_L = float(s[2]);
        b.D_L = float(s[3]);
        b.X_Peak = float(s[4]);
        b.X_Point = float(s[4] + delta);
        b.Use_Asym = true;
        break;
      case 8: xpeak = float(s[1]); break;
      default: break;
    }
    const float t = float(delta * delta) / (H * H);
    return kv::Profile_Function(1, npr, t, xpeak);
  }
  void load_numerical(const CycleCase& c) {
    kv::NumericalProfile& np = kv::runc().Shp_Profile;
    const auto& u = c.at("grid");
    np.NP = int32_t(u.size());
    np.NT = 2;
    np.Shape_Head(1) = float(c.at("angles")[0]);
    np.Shape_Head(2) = float(c.at("angles")[1]);
    for (int32_t i = 1; i <= np.NP; ++i) {
      np.X(i) = float(u[std::size_t(i - 1)]);
      np.Values(1, 1, i) = float(c.at("shape1")[std::size_t(i - 1)]);
      np.Values(1, 2, i) = float(c.at("shape2")[std::size_t(i - 1)]);
    }
  }
};

// Every shape on its grid against the oracle, relative to the peak value; its FWHM is H.
TEST_F(ProfileShapesTest, ShapesAgainstFitykAndNumpy) {
  int32_t checked = 0;
  for (const auto& [name, c] : cases()) {
    if (!c.rows.count("value") || name.rfind("fcj", 0) == 0) continue;
    if (name == "numerical") load_numerical(c);
    const auto& d = c.at("delta");
    const auto& y = c.at("value");
    double peak = 0;
    for (double v : y) peak = std::max(peak, v);
    for (std::size_t i = 0; i < d.size(); ++i)
      EXPECT_NEAR(value(c, d[i]), y[i], 2e-6 * peak) << name << " at " << d[i];
    ++checked;
    const int32_t npr = int32_t(c.num("npr"));
    if (npr == 4 || npr == 8) continue;
    // Half the maximum at half the FWHM (each side's own for the split pseudo-Voigt).
    const double hl = c.at("shape")[0], hr = npr == 11 ? c.at("shape")[2] : hl;
    const float top = value(c, 0.0);
    EXPECT_NEAR(value(c, -hl / 2), 0.5f * top, 2e-6 * double(top)) << name;
    EXPECT_NEAR(value(c, hr / 2), 0.5f * top, 2e-6 * double(top)) << name;
  }
  EXPECT_EQ(checked, 16);
}

// The axial-divergence profile (Npr 7 and 12 alike) against the brute-force integration of
// the Finger-Cox-Jephcoat weights; fityk's FCJAsymm differs from both by 3-4 per cent of
// the peak, so the numpy integration decides.
TEST_F(ProfileShapesTest, AxialDivergenceAgainstNumpy) {
  for (const char* name : {"fcj30", "fcj8"}) {
    const CycleCase& c = cases().at(name);
    const auto& d = c.at("delta");
    const auto& y = c.at("numpy");
    double peak = 0;
    for (double v : y) peak = std::max(peak, v);
    for (std::size_t i = 0; i < d.size(); ++i) {
      EXPECT_NEAR(value(c, d[i]), y[i], 1e-3 * peak) << name << " at " << d[i];
      EXPECT_EQ(kv::cycle().Peak.Dfac, 0.0f);
    }
  }
}

// Dfac is -(1/value) dvalue/dt for every shape that gives one.
TEST_F(ProfileShapesTest, ShapeFactorIsTheLogSlope) {
  for (const char* name : {"gauss", "lorentz", "modlor2", "modlor15", "pv_0.37", "pvii_0.7", "pvii_2.7",
                           "split_0.3_0.45", "tripled"}) {
    const CycleCase& c = cases().at(name);
    const double H = c.at("shape")[0];
    for (double u : {-1.3, -0.4, 0.25, 0.9, 1.7}) {
      const double d = u * H;
      const float v = value(c, d);
      const float dfac = kv::cycle().Peak.Dfac;
      // value(t) with t = (delta/H)^2: dv/dt by central differences in delta.
      const double dv =
          kv_test::central_difference_at<double, double>([&](double o) { return value(c, d + o); }, 1e-3 * H);
      double Hs = H;
      if (c.num("npr") == 11 && d > 0) Hs = c.at("shape")[2];
      const double dvdt = dv * Hs * Hs / (2 * d);
      if (c.num("npr") == 4) continue;  // the tripled shape's factor weighs three distances
      EXPECT_NEAR(dfac, -dvdt / double(v), 2e-3 * double(std::fabs(dfac)) + 1e-4) << name << " at u " << u;
    }
  }
  // Npr 0 always 4 ln 2; the tripled shape: the weighted slopes over the weighted values.
  value(cases().at("gauss"), 3.0);
  EXPECT_FLOAT_EQ(kv::cycle().Peak.Dfac, 2.7725887f);
}

// The Thompson-Cox-Hastings widths: the published values at the pure Gaussian and pure
// Lorentzian edges and the Voigt FWHM within 0.5 %.
TEST_F(ProfileShapesTest, WidthFunctions) {
  float H = 0, eta = 0;
  kv::Pv_Fwhm_Eta(0.7f, 0.0f, H, eta);
  EXPECT_FLOAT_EQ(H, 0.7f);
  EXPECT_FLOAT_EQ(eta, 1.0e-6f);
  kv::Pv_Fwhm_Eta(0.0f, 0.4f, H, eta);
  EXPECT_FLOAT_EQ(H, 0.4f);
  EXPECT_NEAR(eta, 1.0f, 2e-6);
  kv::Pv_Fwhm_Eta(1.0f, 1.0f, H, eta);
  EXPECT_NEAR(H, 1.634643f, 2e-6);
  EXPECT_NEAR(eta, 0.682539f, 2e-6);
  float gH = 0, lH = 0, gE = 0, lE = 0;
  kv::Pv_Fwhm_Eta_Deriv(0.7f, 0.0f, 0.7f, gH, lH, gE, lE);
  EXPECT_FLOAT_EQ(gH, 1.0f);
  // The derivatives against central differences of Pv_Fwhm_Eta (the cubic law above its floor).
  // H and eta of Pv_Fwhm_Eta.
  auto width = [](float g, float l) {
    std::array<float, 2> w{};
    kv::Pv_Fwhm_Eta(g, l, w[0], w[1]);
    return w;
  };
  for (const auto& [hg, hl] : {std::pair{0.3f, 0.1f}, {0.1f, 0.3f}, {0.2f, 0.2f}, {0.05f, 0.5f}}) {
    kv::Pv_Fwhm_Eta(hg, hl, H, eta);
    kv::Pv_Fwhm_Eta_Deriv(hg, hl, H, gH, lH, gE, lE);
    const float g0 = hg, l0 = hl;
    auto at_hg = [&](float o) { return width(g0 + o, l0); };
    auto at_hl = [&](float o) { return width(g0, l0 + o); };
    const std::vector<float> g = kv_test::central_difference_at<float>(at_hg, 1e-3f * hg);
    EXPECT_NEAR(gH, g[0], 2e-3 * double(std::fabs(gH)) + 1e-4);
    EXPECT_NEAR(gE, g[1], 2e-3 * double(std::fabs(gE)) + 2e-3);
    const std::vector<float> l = kv_test::central_difference_at<float>(at_hl, 1e-3f * hl);
    EXPECT_NEAR(lH, l[0], 2e-3 * double(std::fabs(lH)) + 1e-4);
    EXPECT_NEAR(lE, l[1], 2e-3 * double(std::fabs(lE)) + 2e-3);
  }
  for (const auto& row : cases().at("voigt_fwhm").all("row")) {
    kv::Pv_Fwhm_Eta(float(row[0]), float(row[1]), H, eta);
    EXPECT_NEAR(H, row[2], 5e-3 * row[2]) << "HL/HG " << row[1] / row[0];
  }
  // Voigt breadths: eta 0 and eta above 1.
  float hg = 0, hl = 0;
  kv::Pv_To_Voigt_Breadths(2.0f, 0.0f, hg, hl);
  EXPECT_NEAR(hg, 1.002777f * 2.0f, 2e-5);
  EXPECT_NEAR(hl, 0.001658f * 2.0f, 2e-5);
  kv::Pv_To_Voigt_Breadths(1.0f, 1.2f, hg, hl);
  const float phi = 2.0f * (1.2f / 3.1415927f - 0.2f / 2.1289341f);
  EXPECT_FLOAT_EQ(hg, 2.0f * (1.0f / phi) / 2.1289341f);
  EXPECT_EQ(hl, 0.0f);
  // The mode routine: what each mode reads and writes.
  float h = -1, q = -1, e2 = -1, d1 = -1, d2 = -1, dq = -1;
  kv::Pv_Width_Mode(0, 1.0f, 1.0f, h, q, &e2);
  EXPECT_NEAR(h, 1.634643f, 2e-6);
  EXPECT_NEAR(q, 0.61175f, 2e-5);
  EXPECT_NEAR(e2, 0.682539f, 2e-6);
  kv::Pv_Width_Mode(1, 1.0f, 1.0f, h, q, nullptr, &d1, nullptr);
  EXPECT_EQ(d1, -1.0f);  // one derivative output absent: nothing written
  kv::Pv_Width_Mode(1, 1.0f, 1.0f, h, q, nullptr, &d1, &d2);
  kv::Pv_Fwhm_Eta_Deriv(1.0f, 1.0f, h, gH, lH, gE, lE);
  EXPECT_EQ(d1, gH);
  EXPECT_EQ(d2, lH);
  kv::Pv_Width_Mode(2, 0, 0, h, q, nullptr, nullptr, nullptr, &dq);
  EXPECT_FLOAT_EQ(dq, 1.36603f - 0.95438f * q + 0.33348f * q * q);
  const float h0 = h, q0 = q;
  kv::Pv_Width_Mode(3, 5.0f, 5.0f, h, q, &e2, &d1, &d2, &dq);
  EXPECT_EQ(h, h0);
  EXPECT_EQ(q, q0);
  // Values at x = 0.
  EXPECT_FLOAT_EQ(kv::Pv_Profile_Value(0.3f, 0.0f), 0.93943727f * 0.7f + 0.63661975f * 0.3f);
  EXPECT_FLOAT_EQ(kv::Pv_Peak_Value(0.3f, 0.0f), 1.0f);
  EXPECT_FLOAT_EQ(kv::Pv_Peak_Eta_Deriv(0.0f), 0.0f);
}

// Pearson VII: C(m) = 2/pi at m = 1 (the gamma ratio 1/sqrt(pi)), d ln C / dm, the stops.
TEST_F(ProfileShapesTest, PearsonViiConstantsAndStops) {
  kv::pearson_vii_constants(1, 1, 1.0f);
  EXPECT_NEAR(kv::cycle().Pvii_Const(1, 1, 1), 1.0f, 1e-6);
  EXPECT_NEAR(kv::cycle().Pvii_Const(2, 1, 1), 4.0f, 1e-5);
  EXPECT_NEAR(kv::cycle().Pvii_Const(4, 1, 1), 0.63661975f, 1e-6);
  // d ln C / dm = psi(m) - psi(m - 1/2) - ln 2 2^(1/m) / (2 w^2 m^2) from scipy.special.digamma,
  // inside the table (0.75, 1.3) and through the recurrence (2.7, 10).
  for (auto [m, want] : {std::pair{0.75f, 2.1200704852790824}, {1.3f, 0.2995966976686214},
                         {2.7f, 0.04251811879751388}, {10.0f, 0.0022618274396299237}}) {
    kv::pearson_vii_constants(1, 1, m);
    EXPECT_NEAR(kv::cycle().Pvii_Const(5, 1, 1), want, 1e-3 * want) << m;  // the table is linear in 0.02
  }
  kv_test::Temp_Dir dir;
  auto& u = kv::front().Units;
  ASSERT_TRUE(u.open(kv::Unit_Listing, "listing.txt", fio::OpenMode::Replace).ok());
  EXPECT_THROW(kv::pearson_vii_constants(1, 1, 0.55f), fio::ProgramStop);
  u.close(kv::Unit_Listing);
  EXPECT_EQ(kv_test::read_text("listing.txt"),
            "\n\n => Unacceptable M value in calculating Pearson VII function  0.55\n\n\n");
  EXPECT_EQ(sink_->events.back().text, " Pearson VII M-value unacceptable!");
  for (int32_t npr : {-1, 14}) {
    EXPECT_THROW(kv::Profile_Function(1, npr, 0.1f, 0.0f), fio::ProgramStop);
    EXPECT_EQ(sink_->events.back().text, " Illegal profile function request");
  }
}

// The numerical profile: one shape ignores the peak position, beyond the last angle the last
// shape alone, outside the grid 0.
TEST_F(ProfileShapesTest, NumericalProfileEdges) {
  const CycleCase& c = cases().at("numerical");
  load_numerical(c);
  kv::Peak_Block& b = kv::cycle().Peak;
  b.Hw = 0.5f;
  b.Delta = 0.2f;
  const float t = 0.16f;
  const float at_last = kv::Profile_Function(1, 8, t, 60.0f);
  EXPECT_NEAR(at_last, 0.63661975f / (1 + 4 * 0.16f) / 0.5f, 1e-3);
  EXPECT_EQ(kv::Profile_Function(1, 8, t, 95.0f), at_last);
  kv::runc().Shp_Profile.NT = 1;
  EXPECT_EQ(kv::Profile_Function(1, 8, t, 10.0f), kv::Profile_Function(1, 8, t, 50.0f));
  b.Delta = 2.0f;  // u = 4: the last grid point is outside
  EXPECT_EQ(kv::Profile_Function(1, 8, 16.0f, 30.0f), 0.0f);
  EXPECT_EQ(b.Dfac, 0.0f);
  b.Delta = -2.1f;
  EXPECT_EQ(kv::Profile_Function(1, 8, 17.64f, 30.0f), 0.0f);
}

TEST_F(ProfileShapesTest, HermiteTerms) {
  const kv::HermiteAsymTerms h = kv::Asym_Hermite_Terms(0.5f);
  EXPECT_FLOAT_EQ(h.Fa, std::exp(-0.25f));
  EXPECT_FLOAT_EQ(h.Fb, std::exp(-0.25f) * (1.0f - 3.0f));
  EXPECT_EQ(kv::Asym_Hermite_Terms(0.0f).Fa, 0.0f);
}

}  // namespace
