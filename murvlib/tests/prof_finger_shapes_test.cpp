// Gaussian, Lorentzian and pseudo-Voigt: derivatives against central differences, the
// normalisation and the marked values, and the 6-width cut-off of the Gaussian.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "murvlib/prof_finger.h"

namespace {

using Shape = void (*)(float, float, float, float&, float&, float&);

// Results of one Gaussian or Lorentzian call: the derivatives by peak position and by width, then
// the value.
struct Out {
  float dx0, dh, value;
};
Out call(Shape f, float x, float x0, float h) {
  Out o{};
  f(x, x0, h, o.dx0, o.dh, o.value);
  return o;
}
struct VOut {
  float dx0, dh, deta, value;
};
VOut voigt(float x, float x0, float eta, float h) {
  VOut o{};
  murv::psvoigtian(x, x0, eta, h, o.dx0, o.dh, o.deta, o.value);
  return o;
}

TEST(ProfShapes, DerivativesAgreeWithCentralDifferences) {
  struct Case {
    float x0, h, eta;
  };
  for (const Case c : {Case{10.0f, 0.1f, 0.3f}, Case{45.5f, 0.25f, 0.8f}, Case{120.0f, 1.5f, 0.05f}}) {
    // The offsets run from -4 H to about 3.77 H, inside the Gaussian's cut-off at 6 H, where a
    // difference would straddle a jump. None falls on the peak itself; the nearest is 0.07 H away.
    for (float k = -4.0f; k <= 4.0f; k += 0.37f) {
      const float x = c.x0 + k * c.h;
      SCOPED_TRACE(::testing::Message() << "x0 " << c.x0 << " H " << c.h << " offset " << k << " H");
      for (Shape f : {Shape(murv::gaussian), Shape(murv::lorentzian)}) {
        const Out o = call(f, x, c.x0, c.h);
        // steps as represented next to x0 and H
        const float xu = c.x0 + 1e-3f * c.h, xd = c.x0 - 1e-3f * c.h;
        // Dividing by the spacing really represented matters: floats near 45.5 lie about 4e-6
        // apart, which is over one per cent of the 2.5e-4 step used there.
        const float hu = c.h * 1.001f, hd = c.h * 0.999f;
        const double fx = (double(call(f, x, xu, c.h).value) - double(call(f, x, xd, c.h).value)) / double(xu - xd);
        const double fh = (double(call(f, x, c.x0, hu).value) - double(call(f, x, c.x0, hd).value)) / double(hu - hd);
        // Values go as 1 / H and both derivatives as 1 / H^2, so one relative tolerance serves all
        // widths: H = 0.1 gives a scale of 100 and allows 0.3.
        const double scale = 1.0 / double(c.h * c.h);  // magnitude of both derivatives
        EXPECT_NEAR(double(o.dx0), fx, 3e-3 * scale);
        EXPECT_NEAR(double(o.dh), fh, 3e-3 * scale);
      }
      const VOut v = voigt(x, c.x0, c.eta, c.h);
      const float eu = c.eta + 1e-3f, ed = c.eta - 1e-3f;
      const double fe =
          (double(voigt(x, c.x0, eu, c.h).value) - double(voigt(x, c.x0, ed, c.h).value)) / double(eu - ed);
      EXPECT_NEAR(double(v.deta), fe, 2e-3 / double(c.h));
    }
  }
}

TEST(ProfShapes, AreaIsOne) {
  for (Shape f : {Shape(murv::gaussian), Shape(murv::lorentzian)}) {
    double sum = 0;
    const float h = 0.2f, step = 0.002f;
    // The step is H / 100 and the range +-400. For H = 0.2 the lost Lorentzian tail is 0.4 / (pi
    // 800), about 1.6e-4, which just fits the tolerance of 2e-4; a shorter range would fail.
    for (int i = -200000; i <= 200000; ++i) sum += double(call(f, float(i) * step, 0.0f, h).value) * double(step);
    // the Lorentzian tail beyond +-400 loses 2 H / (pi 800)
    EXPECT_NEAR(sum, 1.0, 2e-4);
  }
}

TEST(ProfShapes, PeakAndHalfMaximum) {
  const float h = 0.3f;
  const Out g = call(murv::gaussian, 5.0f, 5.0f, h), l = call(murv::lorentzian, 5.0f, 5.0f, h);
  EXPECT_FLOAT_EQ(g.value, 0.93943727f / h);
  // At the peak the value is a constant over H, so its derivative by H is -value / H.
  EXPECT_FLOAT_EQ(g.dh, -g.value / h);
  EXPECT_EQ(g.dx0, 0.0f);
  EXPECT_FLOAT_EQ(l.value, 0.63661975f / h);
  EXPECT_FLOAT_EQ(l.dh, -0.63661975f / (h * h));
  EXPECT_EQ(l.dx0, 0.0f);
  // Half the maximum at H / 2 from the centre fixes H as the full width at half maximum, not the
  // half width.
  EXPECT_NEAR(call(murv::gaussian, 5.0f + h / 2, 5.0f, h).value, g.value / 2, 1e-5f * g.value);
  EXPECT_NEAR(call(murv::lorentzian, 5.0f - h / 2, 5.0f, h).value, l.value / 2, 1e-5f * l.value);
  // the derivative is with respect to the position: negative below the peak
  EXPECT_LT(call(murv::gaussian, 4.9f, 5.0f, h).dx0, 0.0f);
  EXPECT_LT(call(murv::lorentzian, 4.9f, 5.0f, h).dx0, 0.0f);
  EXPECT_GT(call(murv::gaussian, 5.1f, 5.0f, h).dx0, 0.0f);
}

TEST(ProfShapes, GaussianCutOffAtSixWidthsKeepsSubnormals) {
  // |d| = 6 H exactly: exp(-99.8) is a subnormal single, kept
  const Out at = call(murv::gaussian, 6.0f, 0.0f, 1.0f);
  // Fails if the arithmetic flushes subnormals to zero.
  EXPECT_GT(at.value, 0.0f);
  EXPECT_LT(at.value, std::numeric_limits<float>::min());
  // Subnormal singles lie about 1.4e-45 apart, so the tolerance allows roughly two steps.
  EXPECT_NEAR(double(at.value), 4.5e-44 * 0.93943727, 0.3e-44);
  const Out beyond = call(murv::gaussian, 6.0001f, 0.0f, 1.0f);
  EXPECT_EQ(beyond.value, 0.0f);
  EXPECT_EQ(beyond.dx0, 0.0f);
  EXPECT_EQ(beyond.dh, 0.0f);
  // the pseudo-Voigt keeps its Lorentzian tail there
  const VOut v = voigt(6.0001f, 0.0f, 0.4f, 1.0f);
  const Out l = call(murv::lorentzian, 6.0001f, 0.0f, 1.0f);
  // With the Gaussian at 0, only eta times the Lorentzian is left, and the derivative by eta,
  // Lorentzian minus Gaussian, is the Lorentzian alone.
  EXPECT_FLOAT_EQ(v.value, 0.4f * l.value);
  EXPECT_FLOAT_EQ(v.deta, l.value);
}

TEST(ProfShapes, PseudoVoigtEndsAreItsComponents) {
  for (float x : {-0.4f, 0.05f, 0.31f}) {
    const Out g = call(murv::gaussian, x, 0.0f, 0.2f), l = call(murv::lorentzian, x, 0.0f, 0.2f);
    const VOut v0 = voigt(x, 0.0f, 0.0f, 0.2f), v1 = voigt(x, 0.0f, 1.0f, 0.2f);
    // Exact equality holds because the weights are exactly 0 and 1 at the two ends.
    EXPECT_EQ(v0.value, g.value);
    EXPECT_EQ(v0.dx0, g.dx0);
    EXPECT_EQ(v0.dh, g.dh);
    EXPECT_EQ(v1.value, l.value);
    EXPECT_EQ(v1.dx0, l.dx0);
    EXPECT_EQ(v1.dh, l.dh);
  }
  // eta is not clamped
  const VOut v = voigt(0.1f, 0.0f, 1.5f, 0.2f);
  const Out g = call(murv::gaussian, 0.1f, 0.0f, 0.2f), l = call(murv::lorentzian, 0.1f, 0.0f, 0.2f);
  // At H / 2 the parts are about 2.349 and 1.592, which gives 1.213; an eta clamped to 1 would
  // give 1.592.
  EXPECT_FLOAT_EQ(v.value, -0.5f * g.value + 1.5f * l.value);
}

}  // namespace
