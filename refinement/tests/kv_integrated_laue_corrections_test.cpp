// The corrections of a Laue reflection over its models (every logarithmic derivative against
// central differences of ln CORR, the extinction factor against numpy), the mosaic extinction
// factor and the cylinder coefficients against numpy, and the wavelength-model helpers (the
// Chebychev terms against numpy.polynomial.chebyshev).
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "refinement/kernels/kv_extinction_cylinder.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"
#include "refinement/tests/kv_derivative_check.h"
#include "refinement/tests/kv_laue_support.h"
#include "runtime/units.h"

namespace {

using kv_test::laue_records;
using kv_test::numbers;

constexpr int32_t R = 7;         // the observed reflection's row
constexpr int32_t Record = 3;    // its correction record
constexpr int32_t PS_Ext1 = 13;  // Ext1 .. Ext6
constexpr int32_t Flux_Slot0 = 40;

class LaueCorr : public kv_test::LaueTest {
 protected:
  void SetUp() override {
    LaueTest::SetUp();
    laue_phase(1, "-P 2ybc", {5.2f, 7.9f, 9.3f}, {90.0f, 104.5f, 90.0f});
    lambda_range(1, 0.8f, 3.2f);
    kv::pat(1).Lambda_norm = 1.6f;
    A().REFS(R, 3, 1) = 2.5f;  // the Lorentz factor the reader stored
    A().BETI(R, 1) = 35.0f;
    kv::Integrated_State& s = kv::integrated();
    for (fio::Array<float, 1>* a : {&s.COR_LAMBDA, &s.COR_FLUX, &s.COR_ABS, &s.COR_EFF, &s.COR_EXT}) {
      a->allocate_extents({5});
      a->fill(-1.0f);
    }
    s.COR_HKL.allocate_extents({3, 5});
  }
  // Parameter number n (multiplier m) for phase slot `slot` / global slot `slot`.
  static void refine_phase(int32_t slot, int32_t n, float m = 1.0f) {
    kv::params().Phase_Numbers(1, slot, 1) = n;
    kv::params().Phase_Codes(1, slot, 1) = m;
  }
  static void refine_global(int32_t slot, int32_t n, float m = 1.0f) {
    kv::params().Global_Numbers(slot, 1) = n;
    kv::params().Global_Codes(slot, 1) = m;
  }
  static float& phase_value(int32_t slot) { return kv::params().Phase_Values(1, slot, 1); }
  static float& global_value(int32_t slot) { return kv::params().Global_Values(slot, 1); }

  struct Reflection {
    murv::Vec3f H{2.0f, 1.0f, -3.0f};
    float s = 0.3f, lambda = 1.3f, F2 = 4000.0f;
  } refl;
  float corr() {
    kv::Laue_Corrections(1, R, 1, refl.H, refl.s, refl.lambda, refl.F2, Record);
    return A().CORR(R, 1);
  }
  // Every refined parameter: DERIV / multiplier against the central difference of ln CORR in
  // its value (the parameter set back afterwards).
  void check_derivatives(const std::string& what) {
    struct P {
      float* value;
      int32_t number;
      float mult;
    };
    std::vector<P> refined;
    auto& prm = kv::params();
    for (int32_t slot = PS_Ext1; slot < PS_Ext1 + 6; ++slot)
      if (prm.Phase_Numbers(1, slot, 1) > 0)
        refined.push_back({&prm.Phase_Values(1, slot, 1), prm.Phase_Numbers(1, slot, 1), prm.Phase_Codes(1, slot, 1)});
    for (int32_t slot = 1; slot <= 100; ++slot)
      if (prm.Global_Numbers(slot, 1) > 0)
        refined.push_back({&prm.Global_Values(slot, 1), prm.Global_Numbers(slot, 1), prm.Global_Codes(slot, 1)});
    A().DERIV.fill(0.0f);
    corr();
    std::vector<float> analytic;
    for (const P& p : refined) analytic.push_back(A().DERIV(p.number) / p.mult);
    for (std::size_t i = 0; i < refined.size(); ++i) {
      float& v = *refined[i].value;
      const float v0 = v, h = std::max(1e-3f, 1e-3f * std::fabs(v0));
      const double fd = kv_test::central_difference_at([&](float d) {
        v = v0 + d;
        const double ln_corr = std::log(double(corr()));
        v = v0;
        return ln_corr;
      }, h);
      EXPECT_NEAR(double(analytic[i]), fd, 2e-3 * std::max(1.0, std::fabs(fd)))
          << what << ": parameter " << refined[i].number;
    }
    corr();
  }
  static void clear_refinement() {
    kv::params().Phase_Numbers.fill(0);
    kv::params().Global_Numbers.fill(0);
  }
};

// The models one at a time and together: the factor and each derivative.
TEST_F(LaueCorr, ModelsAndDerivatives) {
  kv::Pattern_Controls& c = kv::pat(1);
  kv::Phase_Controls& f = kv::ph(1);
  // Chebychev flux (three coefficients) and efficiency (twelve), isotropic extinction.
  struct Case {
    const char* what;
    int32_t inc, abs, eff, ext;
  } cases[] = {
      {"flux 1, efficiency 1, isotropic", 1, 0, 1, 1}, {"flux 1, anisotropic", 1, 0, 0, 4},
      {"flux 5 (table), efficiency 1", 5, 0, 1, 4},    {"flux 2 (histogram), efficiency 0", 2, 0, 0, 1},
      {"absorption only", 0, 1, 0, 1},                 {"efficiency 1 only, no extinction", 0, 0, 1, 0},
      {"models off, anisotropic", 0, 0, 0, 4},         {"models off, extinction 3", 0, 0, 0, 3},
  };
  // Spectrum table and histogram.
  const float table[5] = {0.8f, 1.2f, 1.7f, 2.5f, 3.2f};
  for (int32_t i = 1; i <= 5; ++i) c.Bkg_Position(i) = table[i - 1];
  kv::setup().HIST_LAMBDA.allocate_extents({4, 1});
  const float hl[4] = {0.8f, 1.0f, 2.0f, 3.2f}, hf[4] = {1.0f, 3.0f, 5.0f, 2.0f};
  for (int32_t i = 1; i <= 4; ++i) {
    kv::setup().HIST_LAMBDA(i, 1) = hl[i - 1];
    A().BK(i, 1) = hf[i - 1];
  }
  c.HIST_NPTS = 4;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    clear_refinement();
    for (fio::Array<float, 1>* a : {&kv::integrated().COR_FLUX, &kv::integrated().COR_EFF}) a->fill(-1.0f);
    c.Inc_Spect = k.inc;
    c.Abs_Model = k.abs;
    c.Det_Eff = k.eff;
    f.Ext_Model = k.ext;
    const float ext[6] = {0.6f, 0.4f, 0.9f, 0.05f, -0.02f, 0.1f};
    for (int32_t j = 0; j < 6; ++j) {
      phase_value(PS_Ext1 + j) = ext[j];
      refine_phase(PS_Ext1 + j, 1 + j, j == 2 ? 0.5f : 1.0f);
    }
    if (k.inc == 1) {
      const float cheb[3] = {0.3f, -0.2f, 0.05f};
      for (int32_t i = 1; i <= 3; ++i) {
        global_value(Flux_Slot0 + i) = cheb[i - 1];
        refine_global(Flux_Slot0 + i, 10 + i);
      }
    } else if (k.inc == 5) {
      const float flux[5] = {2.0f, 3.5f, 4.0f, 2.5f, 1.5f};
      for (int32_t i = 1; i <= 5; ++i) {
        global_value(Flux_Slot0 + i) = flux[i - 1];
        refine_global(Flux_Slot0 + i, 10 + i, i == 2 ? -1.0f : 1.0f);
      }
    }
    for (int32_t i = 1; i <= 12; ++i) {
      global_value(i) = 0.01f * float(i) * (i % 2 ? 1.0f : -1.0f);
      if (k.eff == 1) refine_global(i, 20 + i);
    }
    check_derivatives(k.what);
    const float cb = std::cos(35.0f * 0.017453292f);
    const bool on = k.inc != 0 || k.abs != 0 || k.eff != 0;
    const kv::Integrated_State& s = kv::integrated();
    const float y = k.ext == 1 || k.ext == 4 ? s.COR_EXT(Record) : 1.0f;
    if (!on) {
      EXPECT_FLOAT_EQ(A().CORR(R, 1), y);  // L = 1 and no record beyond extinction
      EXPECT_EQ(s.COR_FLUX(Record), -1.0f);
      continue;
    }
    EXPECT_FLOAT_EQ(A().CORR(R, 1), 2.5f * y * s.COR_FLUX(Record) * s.COR_EFF(Record));
    if (k.eff == 0) {
      EXPECT_FLOAT_EQ(s.COR_EFF(Record), 1.0f / cb);
    }
    if (k.inc == 0) {
      EXPECT_EQ(s.COR_FLUX(Record), 1.0f);
    } else if (k.inc == 2) {
      EXPECT_FLOAT_EQ(s.COR_FLUX(Record), 3.0f + 0.3f * 2.0f);
    } else if (k.inc == 5) {
      EXPECT_FLOAT_EQ(s.COR_FLUX(Record), 3.5f + 0.2f * 0.5f);
    }
    EXPECT_EQ(s.COR_HKL(1, Record), 2);
    EXPECT_EQ(s.COR_HKL(3, Record), -3);
  }
}

// The edge cases of the corrections.
TEST_F(LaueCorr, EdgeCases) {
  kv::Pattern_Controls& c = kv::pat(1);
  kv::Phase_Controls& f = kv::ph(1);
  const kv::Integrated_State& s = kv::integrated();
  // H = 0: the Lorentz factor alone, no record.
  c.Det_Eff = 1;
  f.Ext_Model = 1;
  refl.H = {0.0f, 0.0f, 0.0f};
  EXPECT_EQ(corr(), 2.5f);
  EXPECT_EQ(s.COR_EFF(Record), -1.0f);
  refl.H = {2.0f, 1.0f, -3.0f};
  // beta 60 with Det_Eff 0: epsilon = 2.
  c.Det_Eff = 0;
  c.Inc_Spect = 1;
  f.Ext_Model = 0;
  A().BETI(R, 1) = 60.0f;
  corr();
  EXPECT_FLOAT_EQ(s.COR_EFF(Record), 2.0f);
  // Chebychev flux with c1 = 0: Phi = 1 whatever follows; at Lambda_norm Phi = 1 and the
  // derivatives 0.
  global_value(Flux_Slot0 + 2) = 0.7f;
  refine_global(Flux_Slot0 + 2, 5);
  A().DERIV(5) = 9.0f;
  corr();
  EXPECT_EQ(s.COR_FLUX(Record), 1.0f);
  EXPECT_EQ(A().DERIV(5), 0.0f);
  global_value(Flux_Slot0 + 1) = 0.4f;
  refine_global(Flux_Slot0 + 1, 4);
  refl.lambda = 1.6f;
  corr();
  EXPECT_FLOAT_EQ(s.COR_FLUX(Record), 1.0f);
  EXPECT_NEAR(A().DERIV(4), 0.0f, 1e-6f);
  EXPECT_NEAR(A().DERIV(5), 0.0f, 1e-6f);
  EXPECT_EQ(kv::integrated().Laue_Cheb_Count, 2);
  // Isotropic extinction with Ext1 = -0.3: Ext1 becomes 1e-5 in the parameters, y near 1.
  f.Ext_Model = 1;
  phase_value(PS_Ext1) = -0.3f;
  corr();
  EXPECT_EQ(phase_value(PS_Ext1), 1.0e-5f);
  EXPECT_NEAR(s.COR_EXT(Record), 1.0f, 1e-3f);
  // Anisotropic with only Ext1 and H = (0, k, 0): y = 1 and a zero Ext1 derivative.
  f.Ext_Model = 4;
  phase_value(PS_Ext1) = 0.8f;
  refine_phase(PS_Ext1, 7);
  refl.H = {0.0f, 3.0f, 0.0f};
  A().DERIV(7) = 9.0f;
  corr();
  EXPECT_EQ(s.COR_EXT(Record), 1.0f);
  EXPECT_EQ(A().DERIV(7), 0.0f);
  EXPECT_FALSE(kv::run().Extinction_Warning_Set);
  // lambda s beyond 1: extinction fixed to 1 with the warning, the other factors applied.
  refl.H = {2.0f, 1.0f, -3.0f};
  refl.lambda = 3.0f;
  refl.s = 0.4f;
  A().DERIV(7) = 9.0f;
  corr();
  EXPECT_EQ(s.COR_EXT(Record), 1.0f);
  EXPECT_EQ(A().DERIV(7), 0.0f);
  EXPECT_TRUE(kv::run().Extinction_Warning_Set);
  EXPECT_EQ(kv::run().Extinction_Warning.trimmed(),
            " ----> WARNING!: Extinction correction fixed to 1.0 for reflection:     2.00    1.00   -3.00  Check cell "
            "parameters !!!");
  EXPECT_FLOAT_EQ(A().CORR(R, 1), 2.5f * s.COR_FLUX(Record) * 2.0f);
  // Satellites of a phase given with negative Nvk and EFF_MOMENT: L times Nvk.
  f.Ext_Model = 0;
  c.Inc_Spect = 0;
  c.Abs_Model = 1;  // a model on: L is the stored Lorentz factor
  f.Minus_K_Added = "Y";
  f.Eff_Moment = true;
  f.Nvk = 2;
  A().IHKL(R, 1) = 1;
  EXPECT_FLOAT_EQ(corr(), 2.5f * 2.0f * 2.0f);
  A().IHKL(R, 1) = 0;
  EXPECT_FLOAT_EQ(corr(), 2.5f * 2.0f);
}

// The flux table out of its range (Phi 1 and the console line), the histogram at and past its
// last point (the last flux), a negative Inc_Spect (Phi 1), the Chebychev argument clamped.
TEST_F(LaueCorr, FluxEnds) {
  kv::Pattern_Controls& c = kv::pat(1);
  const kv::Integrated_State& s = kv::integrated();
  c.Inc_Spect = 3;
  for (int32_t i = 1; i <= 3; ++i) {
    c.Bkg_Position(i) = 1.0f + float(i);
    global_value(Flux_Slot0 + i) = 10.0f * float(i);
    refine_global(Flux_Slot0 + i, i);
  }
  std::ostringstream out;
  fio::set_console(out.rdbuf());
  refl.lambda = 1.5f;
  corr();
  fio::set_console(nullptr);
  EXPECT_EQ(out.str(), "  Error in Incident_Spectrum_Interpolate\n");
  EXPECT_EQ(s.COR_FLUX(Record), 1.0f);
  refl.lambda = 4.0f;  // the last point: its value, d ln Phi = 1 / Phi there
  corr();
  EXPECT_EQ(s.COR_FLUX(Record), 30.0f);
  EXPECT_FLOAT_EQ(A().DERIV(3), 1.0f / 30.0f);
  EXPECT_EQ(A().DERIV(2), 0.0f);
  c.Inc_Spect = 2;
  c.HIST_NPTS = 3;
  kv::setup().HIST_LAMBDA.allocate_extents({3, 1});
  for (int32_t i = 1; i <= 3; ++i) {
    kv::setup().HIST_LAMBDA(i, 1) = float(i);
    A().BK(i, 1) = 5.0f * float(i);
  }
  for (float l : {3.0f, 3.5f}) {
    refl.lambda = l;
    corr();
    EXPECT_EQ(s.COR_FLUX(Record), 15.0f) << l;
  }
  c.Inc_Spect = -2;
  corr();
  EXPECT_EQ(s.COR_FLUX(Record), 1.0f);
  c.Inc_Spect = 1;  // a wavelength past Lambda_max takes the end value of the model
  global_value(Flux_Slot0 + 1) = 0.5f;
  refl.lambda = 3.2f;
  corr();
  const float at_end = s.COR_FLUX(Record);
  refl.lambda = 5.0f;
  corr();
  EXPECT_EQ(s.COR_FLUX(Record), at_end);
  EXPECT_TRUE(std::isfinite(at_end));
}

// The extinction factor of both models against numpy (all pattern models off: CORR = y).
TEST_F(LaueCorr, ExtinctionAgainstNumpy) {
  const auto rows = laue_records("numeric.tsv", "LEXT");
  ASSERT_EQ(rows.size(), 5u);
  for (const auto& f : rows) {
    const std::vector<double> v = numbers(f[1]);
    kv::ph(1).Ext_Model = int32_t(v[0]);
    kv::php(1, 1).Jtyp = int32_t(v[1]);
    refl.lambda = float(v[2]);
    refl.s = float(v[3]);
    refl.F2 = float(v[4]);
    for (int32_t j = 0; j < 6; ++j) phase_value(PS_Ext1 + j) = float(v[5 + std::size_t(j)]);
    refl.H = {float(v[11]), float(v[12]), float(v[13])};
    const double y = std::stod(f[2]);
    EXPECT_NEAR(corr(), y, 2e-6 * y + 1e-7) << f[1];
  }
}

// ---- mosaic extinction and cylinder coefficients ---------------------------------------------

TEST(Laue_Mosaic, AgainstNumpyAndEdges) {
  const auto rows = laue_records("numeric.tsv", "MOSAIC");
  ASSERT_EQ(rows.size(), 7u);
  for (const auto& f : rows) {
    const std::vector<double> a = numbers(f[1]), r = numbers(f[2]);
    float y = 0, dr = 7, dg = 7;
    kv::Extinction_Mosaic(float(a[0]), {float(a[1]), float(a[2]), float(a[3]), float(a[4])}, float(a[5]),
                          float(a[6]), int32_t(a[7]), y, &dr, &dg);
    EXPECT_NEAR(y, r[0], 2e-6) << f[1];
    EXPECT_NEAR(dr, r[1], 2e-5 * std::max(1.0, std::fabs(r[1]))) << f[1];
    EXPECT_NEAR(dg, r[2], 2e-5 * std::max(1.0, std::fabs(r[2]))) << f[1];
  }
  // The published example's derivatives to their printed digits.
  const std::array<float, 4> P{1.2f, 0.8f, 0.6f, 0.4f};
  float y, dr, dg;
  kv::Extinction_Mosaic(0.3f, P, 0.7f, 0.5f, kv::Mosaic_Gaussian, y, &dr, &dg);
  EXPECT_NEAR(dr, -0.03460f, 5e-6f);
  EXPECT_NEAR(dg, -0.16688f, 5e-6f);
  kv::Extinction_Mosaic(0.3f, P, 0.7f, 0.5f, kv::Mosaic_Lorentzian, y, &dr, &dg);
  EXPECT_NEAR(dr, -0.04605f, 5e-6f);
  EXPECT_NEAR(dg, -0.11283f, 5e-6f);
  // Only the derivative asked for is written.
  dg = 42.0f;
  kv::Extinction_Mosaic(0.3f, P, 0.7f, 0.5f, kv::Mosaic_Gaussian, y, &dr);
  EXPECT_EQ(dg, 42.0f);
  // A = B = 0: y = (1 + 2x)^(-1/2), dy/dx = -(1 + 2x)^(-3/2); x = P1 T rho h / P2.
  kv::Extinction_Mosaic(0.5f, {1.0f, 1.0f, 0.0f, 0.0f}, 1.0f, 1.0e6f, kv::Mosaic_Lorentzian, y, &dr, &dg);
  const float x = 0.5f / (1.0f + 1.5f / 1.5e6f);
  EXPECT_FLOAT_EQ(y, 1.0f / std::sqrt(1.0f + 2.0f * x));
  // rho -> 0: y -> 1 and dy/drho -> -P1 T / P2 (its limit, not 0/0).
  kv::Extinction_Mosaic(0.3f, P, 0.0f, 0.5f, kv::Mosaic_Gaussian, y, &dr, &dg);
  EXPECT_EQ(y, 1.0f);
  EXPECT_FLOAT_EQ(dr, -1.2f * 0.3f / 0.8f);
  EXPECT_EQ(dg, 0.0f);
  float y_small;
  kv::Extinction_Mosaic(0.3f, P, 1e-4f, 0.5f, kv::Mosaic_Gaussian, y_small);
  EXPECT_NEAR((y_small - 1.0f) / 1e-4f, dr, 1e-3f);
  // Undefined arguments: y = 1 and zero derivatives, never a NaN.
  struct Bad {
    std::array<float, 4> P;
    float rho, g;
    int32_t kind;
  } bad[] = {{{1.2f, 0.0f, 0.6f, 0.4f}, 0.7f, 0.5f, 1}, {{1.2f, -1.0f, 0.6f, 0.4f}, 0.7f, 0.5f, 2},
             {{1.2f, 0.8f, 0.6f, 0.4f}, 0.7f, 0.0f, 1}, {{1.2f, 0.8f, 0.6f, 0.4f}, 0.7f, -0.1f, 2},
             {{1.2f, 0.8f, 0.6f, -10.0f}, 0.7f, 0.5f, 1}, {{1.2f, 0.8f, 0.6f, 0.4f}, -0.6f, 0.5f, 2},
             {{1.2f, 0.8f, 0.6f, 0.4f}, 0.7f, 0.5f, 0}};
  for (const Bad& b : bad) {
    dr = dg = 5.0f;
    kv::Extinction_Mosaic(0.3f, b.P, b.rho, b.g, b.kind, y, &dr, &dg);
    EXPECT_EQ(y, 1.0f);
    EXPECT_EQ(dr, 0.0f);
    EXPECT_EQ(dg, 0.0f);
  }
}

TEST(Laue_Cylinder, AgainstNumpyFloat32) {
  kv::data().reset();
  const auto rows = laue_records("numeric.tsv", "CYL");
  ASSERT_EQ(rows.size(), 5u);
  for (const auto& f : rows) {
    const float x = std::stof(f[1]);
    const std::vector<double> c = numbers(f[2]);
    kv::Cyl_Absorption_Coeffs(x);
    const std::array<float, 10> got = kv::cyl_absorption_values();
    // c3 is a difference of terms near 26, whose rounding in single precision (1.9e-6 a unit)
    // the two evaluations need not share.
    for (std::size_t i = 0; i < 10; ++i)
      EXPECT_NEAR(got[i], c[i], (i == 3 ? 8e-6 : 2e-6) * std::max(1.0, std::fabs(c[i]))) << "x " << x << " c" << i;
  }
  // The published coefficients at 0 to their printed digits (c0 = 1.7133: the coefficient of
  // the profile's Hewat correction).
  kv::Cyl_Absorption_Coeffs(0.0f);
  const std::array<float, 10> c = kv::cyl_absorption_values();
  EXPECT_FLOAT_EQ(c[0], 1.7133f);
  EXPECT_FLOAT_EQ(c[1], -0.0927f);
  EXPECT_NEAR(c[3], -0.04582f, 1e-6f);
  EXPECT_FLOAT_EQ(c[5], 0.003045f);
  EXPECT_FLOAT_EQ(c[6], 0.01433902f);
  EXPECT_NEAR(c[7], 0.351763f, 1e-6f);
  EXPECT_NEAR(c[8], 3.096631f, 1e-6f);
  EXPECT_NEAR(c[9], -0.00381535f, 1e-8f);
  // Finite for every bank (the argument is sin theta_B): 2theta from 0 to 180 degrees.
  for (int32_t tth = 0; tth <= 180; tth += 5) {
    kv::Cyl_Absorption_Coeffs(std::sin(float(tth) * 0.5f * 0.017453292f));
    for (float v : kv::cyl_absorption_values()) EXPECT_TRUE(std::isfinite(v)) << tth;
  }
}

// ---- wavelength-model helpers ----------------------------------------------------------------

TEST_F(LaueCorr, ChebychevAgainstNumpy) {
  const auto rows = laue_records("numeric.tsv", "CHEB");
  ASSERT_EQ(rows.size(), 7u);
  kv::Pattern_Controls& c = kv::pat(1);
  for (const auto& f : rows) {
    const std::vector<double> a = numbers(f[1]), r = numbers(f[2]);
    c.Lambda_min = float(a[0]);
    c.Lambda_max = float(a[1]);
    c.Lambda_norm = float(a[2]);
    const float lambda = float(a[3]);
    const int32_t n = int32_t(a[4]);
    // The coefficients every other element of an array (a strided row).
    const std::size_t un = static_cast<std::size_t>(n);
    std::vector<float> coef(2 * un, 99.0f), d(un), t(un);
    for (int32_t i = 0; i < n; ++i) coef[std::size_t(2 * i)] = float(a[5 + std::size_t(i)]);
    float Phi = 0, S = 0;
    kv::Laue_Chebychev_Absorption(1, lambda, n, kv::Strided<const float>(coef.data(), 2), Phi,
                                  kv::Strided<float>(std::span<float>(d)));
    EXPECT_NEAR(Phi, r[0], 2e-5 * r[0]) << f[1];
    EXPECT_EQ(kv::integrated().Laue_Cheb_Count, n);
    kv::Laue_Chebychev_Sum(1, lambda, n, kv::Strided<const float>(coef.data(), 2), S,
                           kv::Strided<float>(std::span<float>(t)));
    double sum = 0;
    for (int32_t i = 0; i < n; ++i) {
      const double Ti = r[1 + std::size_t(i)];
      sum += a[5 + std::size_t(i)] * Ti;
      EXPECT_NEAR(t[std::size_t(i)], Ti, 2e-5) << f[1] << " T" << i + 1;
      EXPECT_NEAR(d[std::size_t(i)], -r[0] * Ti, 2e-5 * std::max(1.0, r[0])) << f[1] << " dPhi" << i + 1;
    }
    EXPECT_NEAR(S, sum, 2e-5) << f[1];
  }
  float S = 5.0f;
  kv::Laue_Chebychev_Sum(1, 1.0f, 0, kv::Strided<const float>(), S);
  EXPECT_EQ(S, 0.0f);
}

TEST_F(LaueCorr, SpectrumHelpers) {
  kv::Pattern_Controls& c = kv::pat(1);
  c.Inc_Spect = 4;
  const float w[4] = {1.0f, 1.5f, 2.0f, 3.0f}, v[4] = {4.0f, 6.0f, 5.0f, 2.0f};
  for (int32_t i = 1; i <= 4; ++i) {
    c.Bkg_Position(i) = w[i - 1];
    global_value(Flux_Slot0 + i) = v[i - 1];
    if (i != 3) refine_global(Flux_Slot0 + i, 10 + i);
  }
  struct Case {
    float lambda;
    float Phi;
    int32_t k1;
    float w1;
    int32_t k2;
    float w2;
    bool ok;
  } cases[] = {
      {1.0f, 4.0f, 11, 1.0f, 12, 0.0f, true},   // the first point: F1, w1 = 1, w2 = 0
      {1.25f, 5.0f, 11, 0.5f, 12, 0.5f, true},
      {1.75f, 5.5f, 12, 0.5f, 0, 0.0f, true},   // point 3 not refined: k2 = 0, w2 = 0
      {2.5f, 3.5f, 0, 0.0f, 14, 0.5f, true},
      {3.0f, 2.0f, 14, 1.0f, 0, 0.0f, true},    // the last point: Fm (t = 0)
      {0.9f, 1.0f, 0, 0.0f, 0, 0.0f, false},    // outside
      {3.1f, 1.0f, 0, 0.0f, 0, 0.0f, false},
  };
  for (const Case& k : cases) {
    float Phi, w1, w2;
    int32_t k1, k2;
    bool ok;
    kv::Incident_Spectrum_Interpolate(1, k.lambda, Phi, k1, w1, k2, w2, ok);
    EXPECT_FLOAT_EQ(Phi, k.Phi) << k.lambda;
    EXPECT_EQ(k1, k.k1) << k.lambda;
    EXPECT_FLOAT_EQ(w1, k.w1) << k.lambda;
    EXPECT_EQ(k2, k.k2) << k.lambda;
    EXPECT_FLOAT_EQ(w2, k.w2) << k.lambda;
    EXPECT_EQ(ok, k.ok) << k.lambda;
  }
  // The second table: interpolated (Cor 1) with the first interval below it and the last value
  // past it, or a power series; the Lorentz factor on it.
  c.Intensity_Table_Mode1 = 3;
  const float mu[3] = {1.0f, 2.0f, 4.0f}, S[3] = {2.0f, 4.0f, 3.0f};
  for (int32_t i = 1; i <= 3; ++i) {
    c.Intensity_Table1(i) = mu[i - 1];
    c.Intensity_Table2(i) = S[i - 1];
  }
  c.Cor = 1;
  float value;
  for (auto [l, e] : {std::pair{0.5f, 1.0f}, {1.5f, 3.0f}, {3.0f, 3.5f}, {4.0f, 3.0f}, {9.0f, 3.0f}}) {
    kv::Incident_Spectrum_Value(1, l, value);
    EXPECT_FLOAT_EQ(value, e) << l;
  }
  global_value(kv::GS_Lambda) = 0.8f;
  float Rf;
  kv::Spectrum_Lorentz_Factor(1, 2.0f, 1.5f, Rf);
  EXPECT_FLOAT_EQ(Rf, 0.5f * 16.0f * 0.8f * 3.0f);
  c.Cor = 0;
  kv::Incident_Spectrum_Value(1, 2.0f, value);
  EXPECT_FLOAT_EQ(value, 2.0f + 4.0f * 2.0f + 3.0f * 4.0f);
  c.Intensity_Table_Mode2 = 1;
  kv::Spectrum_Lorentz_Factor(1, 2.0f, 2.0f, Rf);
  EXPECT_FLOAT_EQ(Rf, 0.5f * 16.0f * 0.8f * 22.0f);
  c.Intensity_Table_Mode2 = 0;
  kv::Spectrum_Lorentz_Factor(1, 2.0f, 2.0f, Rf);
  EXPECT_FLOAT_EQ(Rf, 0.5f * 16.0f * 0.8f);
  c.Intensity_Table_Mode1 = 1;
  kv::Incident_Spectrum_Value(1, 3.0f, value);
  EXPECT_FLOAT_EQ(value, 2.0f);
}

}  // namespace
