// The aspherical form factors: radial integrals against scipy quadrature, the Gaunt integrals
// of the orbitals against sympy, every model against the numerical 3-D Fourier transform of its
// density (refinement/tests/data/aspherical_cases.txt, tools/gen_aspherical_fixtures.py), the
// derivatives against central differences, and the models' edge cases.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_messages.h"
#include "murvlib/murv_spherical_functions.h"
#include "refinement/kernels/kv_aspherical.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/tests/kv_derivative_check.h"
#include "refinement/tests/kv_sfac_support.h"
#include "runtime/errors.h"

namespace kv_test {
namespace {

// One model to be tested: `code` becomes the atom's Typ, `e` the six exponents of its local-frame
// record and `p` its parameters from slot 19 on. Each Q holds a scattering vector, with a length
// stl whose square the kernel takes and a direction d, together with the expected real and
// imaginary part.
struct FfCase {
  std::string code;
  std::array<int32_t, 6> e{};
  std::vector<float> p;
  struct Q {
    float stl;
    std::array<float, 3> d;
    double re, im;
  };
  std::vector<Q> q;
};

// The reference numbers, kept as raw rows whose layout the tests know. A radial_h row is n, l, the
// effective charge, k, then l + 1 integrals and l + 1 derivatives; a radial_s row has no l and
// four of each. A cross row is n, two charges, k, the integral and its two derivatives; a gaunt
// row is l, i, j, L, M, t and the value.
struct Fixtures {
  std::vector<std::vector<double>> radial_h, radial_s, cross, gaunt;
  std::vector<FfCase> ff;
  std::vector<float> mpol;
  std::vector<std::array<double, 2>> mpol_values;
};

// Parses the file once, on first use, and shares the result between the tests. A file that cannot
// be opened gives empty lists rather than an error here, which is why tests assert the number of
// rows before they loop.
const Fixtures& fixtures() {
  static const Fixtures f = [] {
    Fixtures x;
    std::ifstream in(murv_test::data_path("aspherical_cases.txt"));
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream is(line);
      std::string key;
      is >> key;
      // Takes the remaining numbers of the line, stopping at its end or at the first text that is
      // not a number.
      auto rest = [&] {
        std::vector<double> v;
        double d;
        while (is >> d) v.push_back(d);
        return v;
      };
      if (key == "radial") {
        std::string kind;
        is >> kind;
        (kind == "H" ? x.radial_h : x.radial_s).push_back(rest());
      } else if (key == "cross") {
        x.cross.push_back(rest());
      } else if (key == "gaunt") {
        x.gaunt.push_back(rest());
      } else if (key == "ff") {
        FfCase c;
        int32_t n = 0;
        is >> c.code;
        for (int32_t& e : c.e) is >> e;
        is >> n;
        c.p.resize(std::size_t(n));
        for (float& v : c.p) is >> v;
        // The case is stored without points; the q lines that follow add theirs to the last case
        // stored. A q line must therefore come after its ff line.
        x.ff.push_back(c);
      } else if (key == "q") {
        FfCase::Q q;
        is >> q.stl >> q.d[0] >> q.d[1] >> q.d[2] >> q.re >> q.im;
        x.ff.back().q.push_back(q);
      } else if (key == "mpol") {
        // Appends, so the 32 numbers may be spread over several lines.
        for (double v : rest()) x.mpol.push_back(float(v));
      } else if (key == "m") {
        const std::vector<double> v = rest();
        x.mpol_values.push_back({v[0], v[1]});
      }
    }
    return x;
  }();
  return f;
}

// Fixture that gives an atom a form-factor model, evaluates it at one scattering vector, and
// records message boxes and stops so they can be counted and compared.
class AsphericalFf : public SfacTest {
 protected:
  void SetUp() override {
    SfacTest::SetUp();
    // The binding directs the message boxes into boxes_. It is made after the base class is set up
    // and released before that is torn down, hence the pointer instead of a plain member.
    messages_ = std::make_unique<murv::ScopedMessageBinding>(boxes_);
  }
  void TearDown() override {
    messages_.reset();
    SfacTest::TearDown();
  }

  // Atom i with a form-factor model: code, its local-frame record (identity frame) and its
  // parameters FF1 ...; every parameter refined, so that no derivative is cleared.
  static void model_atom(int32_t i, const std::string& code, const std::array<int32_t, 6>& e,
                         const std::vector<float>& p) {
    kv::atom(i).Typ = code;
    kv::atom(i).Spc = i;
    kv::atom(i).N_t = 4;
    // The record of atom i is element i - 1 and is reached through Spc, set to i above. It is
    // replaced as a whole, so no exponent or frame element of an earlier case survives.
    kv::Local_Frame_Record& r = kv::model().Local_Frames.at(std::size_t(i - 1));
    r = kv::Local_Frame_Record{};
    for (int32_t j = 1; j <= 6; ++j) r.Exponents(j) = e[std::size_t(j - 1)];
    for (int32_t a = 1; a <= 3; ++a) r.Frame_Matrix(a, a) = 1.0f;
    for (std::size_t k = 0; k < p.size(); ++k) {
      // FF1 lies in slot 19, so p[k] goes to slot 19 + k, and its derivative is found at index 18
      // + k of the zero-based arrays. Slots after the last parameter keep what an earlier model
      // wrote.
      kv::params().Atom_Values(i, 19 + int32_t(k)) = p[k];
      // A number of 0 would mean not refined and let the dispatcher clear the derivative, so each
      // parameter gets a number of its own, starting at 1.
      kv::params().Atom_Numbers(i, 19 + int32_t(k)) = 1 + int32_t(k);
    }
    kv::Atom_Species(i, 1) = -1;
  }
  static std::array<float, 2> terms(int32_t i, float s2, const std::array<float, 3>& d, float* dre = nullptr,
                                    float* dim = nullptr) {
    // Starts from zero because the kernel reads re and im for codes it does not know. The values
    // are divided by the amplitude to compare with the plain transform, but dre and dim are passed
    // through with the amplitude still in them.
    float re = 0, im = 0;
    kv::Multipole_Terms(1, i, s2, d, re, im, dre, dim);
    return {re / kv::Magnetic_Amplitude, im / kv::Magnetic_Amplitude};
  }
  std::size_t error_boxes() const {
    std::size_t n = 0;
    // Adds the comparison as 0 or 1, so boxes of other kinds are not counted.
    for (const auto& b : boxes_.boxes) n += b.kind == murv::BoxKind::Error;
    return n;
  }
  // The text of the first stop recorded, or an empty string if there was none. A test with several
  // stops clears the events before each.
  std::string stop_text() const {
    for (const auto& e : sink_->events)
      if (e.kind == kv::RecordingSink::Kind::Stop_Box) return e.text;
    return "";
  }

  murv::RecordingMessages boxes_;
  std::unique_ptr<murv::ScopedMessageBinding> messages_;
};

// Allowed difference: a fixed part, a part of the largest value in the same row and a part of the
// value itself. For v = 0.5 and scale = 1 it is 2e-6 + 1e-4 + 1e-4 = 2.02e-4. The scale keeps a
// fair margin for orders that are nearly 0 by cancellation.
double tol(double v, double scale) { return 2e-6 + 1e-4 * scale + 2e-4 * std::abs(v); }

TEST_F(AsphericalFf, RadialIntegralsAgreeWithQuadrature) {
  const Fixtures& f = fixtures();
  ASSERT_GE(f.radial_h.size(), 20u);
  for (const auto& v : f.radial_h) {
    const int32_t n = int32_t(v[0]), l = int32_t(v[1]);
    // The highest order asked for is 2l and only even orders are stored, which makes l + 1
    // elements: for l = 2 the orders 0, 2 and 4. Element q belongs to order 2q.
    const std::size_t m = std::size_t(l + 1);
    std::vector<float> J(m), dJ(m);
    kv::Hydrogen_Radial_Integrals(n, l, 2 * l, float(v[2]), float(v[3]), J, dJ);
    double sj = 0, sd = 0;
    // The comma joins both maxima into the single statement of the loop, so values and derivatives
    // each get their own scale. The derivatives start m places after the integrals.
    for (std::size_t q = 0; q < m; ++q) sj = std::max(sj, std::abs(v[4 + q])),
    sd = std::max(sd, std::abs(v[4 + m + q]));
    for (std::size_t q = 0; q < m; ++q) {
      EXPECT_NEAR(J[q], v[4 + q], tol(v[4 + q], sj)) << "H n " << n << " l " << l << " k " << v[3] << " L " << 2 * q;
      EXPECT_NEAR(dJ[q], v[4 + m + q], tol(v[4 + m + q], sd)) << "dH n " << n << " l " << l << " k " << v[3];
    }
  }
  for (const auto& v : f.radial_s) {
    const int32_t n = int32_t(v[0]);
    std::vector<float> J(4), dJ(4);
    kv::Slater_Radial_Integrals(n, 6, float(v[1]), float(v[2]), J, dJ);
    double sj = 0, sd = 0;
    for (std::size_t q = 0; q < 4; ++q) sj = std::max(sj, std::abs(v[3 + q])), sd = std::max(sd, std::abs(v[7 + q]));
    for (std::size_t q = 0; q < 4; ++q) {
      // The Slater form covers orders up to 2n + 1. For n = 1 that leaves orders 0 and 2, and the
      // elements for 4 and 6 must be exactly 0; for n = 2 only order 6 drops out.
      if (int32_t(2 * q) > 2 * n + 1) {  // beyond the closed form: 0
        EXPECT_EQ(J[q], 0.0f);
        EXPECT_EQ(dJ[q], 0.0f);
        continue;
      }
      EXPECT_NEAR(J[q], v[3 + q], tol(v[3 + q], sj)) << "S n " << n << " k " << v[2] << " L " << 2 * q;
      EXPECT_NEAR(dJ[q], v[7 + q], tol(v[7 + q], sd)) << "dS n " << n << " k " << v[2] << " L " << 2 * q;
    }
  }
  for (const auto& v : f.cross) {
    float J[1], dJ[2];
    kv::Hydrogen_Sp_Cross_Integrals(int32_t(v[0]), float(v[1]), float(v[2]), float(v[3]), J, dJ);
    // One scale for the integral and both derivatives, and at least 0.01, so that a row of very
    // small numbers does not get an impossibly tight tolerance.
    const double s = std::max({std::abs(v[4]), std::abs(v[5]), std::abs(v[6]), 0.01});
    EXPECT_NEAR(J[0], v[4], tol(v[4], s)) << "cross n " << v[0] << " k " << v[3];
    EXPECT_NEAR(dJ[0], v[5], tol(v[5], s)) << "cross dZp n " << v[0] << " k " << v[3];
    EXPECT_NEAR(dJ[1], v[6], tol(v[6], s)) << "cross dZs n " << v[0] << " k " << v[3];
  }
}

TEST_F(AsphericalFf, RadialIntegralEdgeCases) {
  // Orders above 2l are 0 (even where the integral is not); Lmax 0 writes J(0) alone; every
  // element is cleared first, and Lmax <= -2 writes nothing.
  std::vector<float> J(4, 7.0f), dJ(4, 7.0f);
  kv::Hydrogen_Radial_Integrals(3, 1, 6, 3.0f, 2.5f, J, dJ);
  EXPECT_NE(J[1], 0.0f);
  EXPECT_EQ(J[2], 0.0f);
  EXPECT_EQ(J[3], 0.0f);
  EXPECT_EQ(dJ[3], 0.0f);
  std::fill(J.begin(), J.end(), 7.0f);
  kv::Hydrogen_Radial_Integrals(4, 2, 0, 3.0f, 0.0f, J, dJ);
  // At k = 0 the integral of order 0 is the norm of the radial function, which has to be 1 for any
  // charge.
  EXPECT_NEAR(J[0], 1.0f, 2e-6f);
  EXPECT_EQ(J[1], 0.0f);
  std::fill(J.begin(), J.end(), 7.0f);
  kv::Slater_Radial_Integrals(2, -2, 3.0f, 1.0f, J, dJ);
  for (float v : J) EXPECT_EQ(v, 0.0f);
  // A single term for n - l = 1: u S_0 e^(2l+3) I(2l, 2m, e, k).
  kv::Hydrogen_Radial_Integrals(3, 2, 4, 4.0f, 3.0f, J, dJ);
  // The exponent of the squared radial function, 2 Z / (n a0), here with n = 3 and Z = 4.
  const float e = 2.0f * 4.0f / 3.0f / kv::Bohr_Radius;
  // The factors multiply to 20 / 14400 = 1/720 = 1/6!, just what normalizes r^6 exp(-e r) with
  // e^7. The expected value is thus built from the norm and one library integral, apart from the
  // code under test.
  const double u = 120.0 * 1.0 * 0.5 / 3.0, S0 = 1.0 / (120.0 * 120.0);
  EXPECT_NEAR(J[1], u * S0 * std::pow(double(e), 7) * double(murv::slater_bessel_integral(4, 2, e, 3.0f)), 1e-6);

  // The stops.
  struct AsphericalStopCase {
    // The calls hold J and dJ by reference, so the loop can refill them before each call and look
    // at them after the stop.
    std::function<void()> call;
    std::string text;
  };
  const AsphericalStopCase stops[] = {
      {[&] { kv::Hydrogen_Radial_Integrals(2, 2, 4, 3.0f, 1.0f, J, dJ); },
       " Invalid n in hydrogen-like radial function"},
      {[&] { kv::Hydrogen_Radial_Integrals(3, 1, 2, 0.0f, 1.0f, J, dJ); },
       "Zeff smaller or equal zero in hydrogen-like radial function"},
      {[&] { kv::Hydrogen_Sp_Cross_Integrals(1, 2.0f, 2.0f, 1.0f, J, dJ); },
       " Invalid n in hydrogen-like radial function"},  // the box shows the trimmed text
      {[&] { kv::Hydrogen_Sp_Cross_Integrals(2, 2.0f, -1.0f, 1.0f, J, dJ); },
       "Zeff smaller or equal zero in hydrogen-like radial function"},
  };
  for (const AsphericalStopCase& s : stops) {
    sink_->events.clear();
    std::fill(J.begin(), J.end(), 7.0f);
    EXPECT_THROW(s.call(), fio::ProgramStop);
    EXPECT_EQ(stop_text(), s.text);
    // The output has to be cleared before the arguments are tested, so a stop does not leave old
    // numbers behind.
    EXPECT_EQ(J[0], 0.0f) << "cleared before the test";
  }

  // Tabulated: s2 = 0 gives A + B + C + D of <j0> and 0 for the others; entries beyond the
  // fourth and every derivative 0; a record outside the table gives zeros.
  kv::SpeciesTable& sp = kv::model().Species;
  // Coefficient j is 0.1 j, so each one is recognizable in a result. An order takes seven of them:
  // 1 to 7 for order 0, 22 to 28 for order 6.
  for (int32_t j = 1; j <= 28; ++j) sp.Sp_Coef(j, 3, 1) = 0.1f * float(j);
  std::vector<float> T(6, 7.0f), dT(6, 7.0f);
  kv::Tabulated_Radial_Integrals(1, 3, 0.0f, T, dT);
  // With s2 = 0 the exponentials are 1 and the sum is 0.1 + 0.3 + 0.5 + 0.7 = 1.6. The higher
  // orders carry a factor s2 and vanish.
  EXPECT_NEAR(T[0], 0.1f + 0.3f + 0.5f + 0.7f, 1e-6f);
  for (std::size_t q = 1; q < 6; ++q) EXPECT_EQ(T[q], 0.0f);
  for (float v : dT) EXPECT_EQ(v, 0.0f);
  kv::Tabulated_Radial_Integrals(1, 3, 0.04f, T, dT);
  const float s2 = 0.04f;
  // Order 6 from coefficients 22 to 28: amplitudes 2.2, 2.4, 2.6, exponents 2.3, 2.5, 2.7 and the
  // constant 2.8, all multiplied by s2.
  EXPECT_NEAR(T[3], s2 * (2.2f * std::exp(-2.3f * s2) + 2.4f * std::exp(-2.5f * s2) + 2.6f * std::exp(-2.7f * s2) +
                          2.8f),
              1e-6f);
  EXPECT_EQ(T[4], 0.0f);
  kv::Tabulated_Radial_Integrals(1, 0, 0.04f, T, dT);
  EXPECT_EQ(T[0], 0.0f);
}

TEST_F(AsphericalFf, GauntIntegralsAgreeWithSympy) {
  const Fixtures& f = fixtures();
  ASSERT_GE(f.gaunt.size(), 100u);
  for (const auto& v : f.gaunt) {
    const int32_t l = int32_t(v[0]), i = int32_t(v[1]), j = int32_t(v[2]);
    const int32_t L = int32_t(v[3]), M = int32_t(v[4]), t = int32_t(v[5]);
    EXPECT_NEAR(kv::orbital_gaunt(l, i, j, L, M, t), v[6], 3e-7) << l << " " << i << " " << j << " " << L << M << t;
    // Exchanging the two orbitals must not change the integral; the models rely on this when they
    // take a pair once and double it.
    EXPECT_NEAR(kv::orbital_gaunt(l, j, i, L, M, t), v[6], 3e-7);
  }
  // The pair coefficients quoted for the orbitals (doubled for i != j): p table, d and f checks.
  EXPECT_NEAR(kv::orbital_gaunt(1, 2, 2, 2, 0, 1), 0.2523133f, 1e-7f);
  EXPECT_NEAR(2 * kv::orbital_gaunt(1, 0, 2, 2, 1, 1), 0.4370194f, 2e-7f);
  EXPECT_NEAR(2 * kv::orbital_gaunt(2, 0, 1, 4, 4, -1), 0.4768273f, 2e-7f);
  EXPECT_NEAR(kv::orbital_gaunt(2, 3, 3, 2, 0, 1), 0.09011188f, 1e-7f);
  EXPECT_NEAR(kv::orbital_gaunt(2, 0, 0, 2, 0, 1), -0.1802238f, 1e-7f);
  EXPECT_NEAR(kv::orbital_gaunt(3, 0, 0, 6, 6, 1), 0.2548006f, 1e-7f);
  EXPECT_NEAR(2 * kv::orbital_gaunt(3, 0, 1, 6, 6, -1), 0.5096012f, 2e-7f);
  EXPECT_NEAR(2 * kv::orbital_gaunt(3, 0, 6, 4, 3, 1), -0.4071014f, 2e-7f);
  EXPECT_NEAR(2 * kv::orbital_gaunt(3, 2, 4, 4, 3, 1), 0.1357005f, 2e-7f);
  EXPECT_NEAR(2 * kv::orbital_gaunt(3, 5, 3, 4, 3, 1), -0.1357005f, 2e-7f);
}

TEST_F(AsphericalFf, ModelsAgreeWithTheTransformOfTheirDensity) {
  const Fixtures& f = fixtures();
  ASSERT_EQ(f.ff.size(), 10u);
  for (const FfCase& c : f.ff) {
    model_atom(1, c.code, c.e, c.p);
    double scale = 0;
    // The largest part over all points of the case sets the tolerance, so an imaginary part that
    // is 0 by symmetry is judged against the size of the model rather than against itself.
    for (const auto& q : c.q) scale = std::max({scale, std::abs(q.re), std::abs(q.im)});
    for (const auto& q : c.q) {
      const std::array<float, 2> v = terms(1, q.stl * q.stl, q.d);
      EXPECT_NEAR(v[0], q.re, 2e-5 + 2e-4 * scale) << c.code << " e2 " << c.e[1] << " stl " << q.stl << " d " << q.d[0];
      EXPECT_NEAR(v[1], q.im, 2e-5 + 2e-4 * scale) << c.code << " e2 " << c.e[1] << " stl " << q.stl << " d " << q.d[0];
    }
  }
  // The <j_l> sum of a record and four weights.
  ASSERT_EQ(f.mpol.size(), 32u);
  kv::atom(2).Typ = "MPOL";
  for (int32_t k = 0; k < 4; ++k) kv::params().Atom_Values(2, 19 + k) = f.mpol[std::size_t(k)];
  // The weights take elements 0 to 3, so coefficient 1 is element 4.
  for (int32_t j = 1; j <= 28; ++j) kv::model().Species.Sp_Coef(j, 5, 1) = f.mpol[std::size_t(3 + j)];
  for (const auto& m : f.mpol_values) {
    // im starts at 1 to prove that the function sets it to 0 instead of leaving it alone.
    float v = 0, im = 1;
    kv::Expsum_Form_Factor(1, 5, 2, float(m[0] * m[0]), v, im, nullptr, nullptr);
    EXPECT_NEAR(v, m[1], 2e-6) << "stl " << m[0];
    EXPECT_EQ(im, 0.0f);
  }
}

TEST_F(AsphericalFf, DerivativesAgreeWithDifferences) {
  const Fixtures& f = fixtures();
  for (const FfCase& c : f.ff) {
    model_atom(1, c.code, c.e, c.p);
    // Three of the points are enough for the derivatives; each case must have at least eleven of
    // them.
    for (const std::size_t iq : {std::size_t(2), std::size_t(7), std::size_t(10)}) {
      const auto& q = c.q[iq];
      const float s2 = q.stl * q.stl;
      float dre[64], dim[64];
      terms(1, s2, q.d, dre, dim);
      for (std::size_t k = 0; k < c.p.size(); ++k) {
        const int32_t s = 19 + int32_t(k);
        float& x = kv::params().Atom_Values(1, s);
        const float x0 = x;
        // The step is 0.2 percent of the parameter but at least 0.002: 0.005 for a value of 2.5,
        // and 0.002 for a value of 0, where a relative step would vanish.
        const float h = std::max(2e-3f * std::abs(x0), 2e-3f);
        std::vector<double> fd = kv_test::central_difference_at([&](float d) {
          x = x0 + d;
          const std::array<float, 2> v = terms(1, s2, q.d);
          // Put back after the evaluation, which may itself store a reduced phase in this slot, so
          // that the next step starts from the same value.
          x = x0;
          return v;
        }, h);
        // terms() divides the values by the amplitude but not the derivatives; the differences get
        // the factor back before they are compared.
        for (double& v : fd) v *= double(kv::Magnetic_Amplitude);
        // Real and imaginary parts to 3e-3 of the larger plus 3e-4.
        const std::array<double, 2> an{dre[s - 1], dim[s - 1]};
        const kv_test::VectorCheck r = kv_test::compare_derivatives(an, fd, {.rel = 3e-3, .abs = 3e-4});
        for (const std::size_t i : r.bad)
          ADD_FAILURE() << (i == 0 ? "real " : "imaginary ") << an[i] << " against " << fd[i] << ": " << c.code
                        << " e2 " << c.e[1] << " slot " << s << " q " << iq;
      }
    }
  }
}

TEST_F(AsphericalFf, ModelEdgeCases) {
  const Fixtures& f = fixtures();
  float dre[64], dim[64];
  // Any other code: the caller's value times 0.2696, derivatives 0.
  kv::atom(1).Typ = "OCTU";
  float re = 2.0f, im = -1.0f;
  std::fill(dre, dre + 64, 9.0f);
  kv::Multipole_Terms(1, 1, 0.1f, {0, 0, 1}, re, im, dre, dim);
  EXPECT_FLOAT_EQ(re, 2.0f * 0.2696f);
  EXPECT_FLOAT_EQ(im, -0.2696f);
  for (float v : dre) EXPECT_EQ(v, 0.0f);

  // MULT: every Zed negative gives 0; monopoles alone give a real factor; unrefined slots
  // 19..32 are cleared by the dispatcher, those above keep their values.
  std::vector<float> p = f.ff[8].p;
  // Indices of the six Zed parameters in p, that is slots 20, 22, 26, 32, 40 and 50. A negative
  // value switches its term off.
  for (int32_t s : {1, 3, 7, 13, 21, 31}) p[std::size_t(s)] = -1.0f;
  model_atom(1, "MULT", f.ff[8].e, p);
  std::array<float, 2> v = terms(1, 0.05f, {0.3f, 0.4f, 0.5f}, dre, dim);
  EXPECT_EQ(v[0], 0.0f);
  EXPECT_EQ(v[1], 0.0f);
  p = f.ff[8].p;
  // Slots 20 and 22 stay positive, so just the two monopoles remain. They have no direction and no
  // odd order, hence no imaginary part.
  for (int32_t s : {7, 13, 21, 31}) p[std::size_t(s)] = -1.0f;
  model_atom(1, "MULT", f.ff[8].e, p);
  v = terms(1, 0.05f, {0.3f, 0.4f, 0.5f}, dre, dim);
  EXPECT_GT(v[0], 0.1f);
  EXPECT_EQ(v[1], 0.0f);
  p = f.ff[8].p;
  model_atom(1, "MULT", f.ff[8].e, p);
  kv::params().Atom_Numbers(1, 27) = 0;  // A(22-): cleared
  kv::params().Atom_Numbers(1, 43) = 0;  // A(42-): beyond the cleared range, kept
  terms(1, 0.05f, {0.3f, 0.4f, 0.5f}, dre, dim);
  // Slot s has its derivative at index s - 1: slot 27 is element 26 and slot 43 is element 42.
  EXPECT_EQ(dre[26], 0.0f);
  EXPECT_NE(dre[42], 0.0f);

  // Orbitals: phases reduced modulo 360 with their sign and stored; a zero norm warns once per
  // atom and cycle and gives 0.
  p = f.ff[0].p;
  // 725 - 720 = 5 and -366.5 + 360 = -6.5: whole turns are removed and the sign stays. The reduced
  // values are written back to the parameters, in slots 22 and 24.
  p[3] = 725.0f;
  p[5] = -366.5f;
  model_atom(1, "DIPO", f.ff[0].e, p);
  const std::array<float, 2> a = terms(1, 0.1f, {0.2f, 0.3f, 0.9f});
  EXPECT_FLOAT_EQ(kv::params().Atom_Values(1, 22), 5.0f);
  EXPECT_FLOAT_EQ(kv::params().Atom_Values(1, 24), -6.5f);
  kv::params().Atom_Values(1, 22) = 365.0f;
  EXPECT_FLOAT_EQ(terms(1, 0.1f, {0.2f, 0.3f, 0.9f})[0], a[0]);
  for (int32_t s : {20, 21, 23}) kv::params().Atom_Values(1, s) = 0.0f;
  // The limit itself: an only amplitude of 1.0e-5 still counts as a zero norm, while 1.0001e-5
  // below is calculated.
  kv::params().Atom_Values(1, 20) = 1.0e-5f;
  boxes_.clear();
  std::fill(dre, dre + 64, 9.0f);
  v = terms(1, 0.1f, {0, 0, 1}, dre, dim);
  // A second scattering vector in the same cycle must not add another box; the change of Icyc
  // further down lets the warning appear again.
  terms(1, 0.2f, {0, 0, 1});
  EXPECT_EQ(v[0], 0.0f);
  for (float x : dre) EXPECT_EQ(x, 0.0f);
  ASSERT_EQ(error_boxes(), 1u);
  EXPECT_EQ(boxes_.boxes[0].message, "Zero norm of an orbital, nothing is calculated");
  kv::cycle().Icyc = 2;
  terms(1, 0.1f, {0, 0, 1});
  EXPECT_EQ(error_boxes(), 2u);
  kv::params().Atom_Values(1, 20) = 1.0001e-5f;
  EXPECT_NE(terms(1, 0.1f, {0, 0, 1})[0], 0.0f);
  EXPECT_EQ(error_boxes(), 2u);

  // A(10+) alone along z: Occ (J0 - 2 J2); a null direction gives Occ J0.
  p = {0.8f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 2.5f};
  // Occupation 0.8, amplitude 1 in slot 23 and exponent 2.5; the -2 in the second place selects
  // the Slater function with n = 2, as the comparison shows.
  model_atom(1, "DIPO", {0, -2, 0, 0, 0, 0}, p);
  float J[2], dJ[2];
  // The kernel is given s2 = 0.16, whose root is 0.4; the radial functions take Q, which is 4 pi
  // times that.
  const float Q = 4.0f * 3.1415927f * 0.4f;
  kv::Slater_Radial_Integrals(2, 2, 2.5f, Q, J, dJ);
  EXPECT_NEAR(terms(1, 0.16f, {0, 0, 1})[0], 0.8f * (J[0] - 2.0f * J[1]), 2e-6f);
  EXPECT_NEAR(terms(1, 0.16f, {0, 0, 0})[0], 0.8f * J[0], 2e-6f);

  // Radial model 2: hydrogen-like for DIPO (n = 2), tabulated for QUAD (record -Magnetic_FF_Number);
  // the tabulated model has no Zeff derivative.
  kv::SpeciesTable& sp = kv::model().Species;
  for (int32_t j = 1; j <= 28; ++j) sp.Sp_Coef(j, 4, 1) = 0.0f;
  // Only order 0 has coefficients, so direction and orbital mixture drop out: 0.6 exp(-0.9) + 0.4
  // = 0.644, times the occupation 0.9.
  sp.Sp_Coef(1, 4, 1) = 0.6f, sp.Sp_Coef(2, 4, 1) = 10.0f, sp.Sp_Coef(7, 4, 1) = 0.4f;
  kv::Atom_Mag_Species(1, 1) = -4;
  model_atom(1, "QUAD", {0, 2, 0, 0, 0, 0}, {0.9f, 0.3f, 0.2f, 10.0f, 0.5f, 20.0f, 0.1f, 30.0f, 0.7f, 40.0f, 5.0f});
  kv::Atom_Mag_Species(1, 1) = -4;
  const float j0 = 0.6f * std::exp(-10.0f * 0.09f) + 0.4f;
  EXPECT_NEAR(terms(1, 0.09f, {0.3f, -0.2f, 0.7f}, dre, dim)[0], 0.9f * j0, 2e-6f);
  // Slot 29 holds the effective charge, 5 here. The tabulated curve does not depend on it, so its
  // derivative must be 0.
  EXPECT_EQ(dre[28], 0.0f);
  model_atom(1, "DIPO", {0, 2, 0, 0, 0, 0}, {0.9f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 2.0f});
  // The same code 2 in the record now has to give the hydrogen-like function with n = 2 and l = 1,
  // at the Q that belongs to a root of 0.3.
  kv::Hydrogen_Radial_Integrals(2, 1, 2, 2.0f, 4.0f * 3.1415927f * 0.3f, J, dJ);
  EXPECT_NEAR(terms(1, 0.09f, {0, 0, 1})[0], 0.9f * (J[0] - 2.0f * J[1]), 2e-6f);

  // sp hybrid: A(00+) = 0 gives a real factor and no Phi(00+) derivatives; scaling the four
  // amplitudes changes nothing and sum A df/dA = 0.
  p = f.ff[6].p;
  // Slot 25 is the amplitude of the s part. Without it the even and odd orbitals no longer mix, so
  // the imaginary part disappears, and the phase in slot 26 has no effect.
  p[6] = 0.0f;
  model_atom(1, "DISP", f.ff[6].e, p);
  v = terms(1, 0.1f, {0.3f, 0.4f, 0.5f}, dre, dim);
  EXPECT_EQ(v[1], 0.0f);
  EXPECT_EQ(dre[25], 0.0f);
  EXPECT_EQ(dim[25], 0.0f);
  p = f.ff[6].p;
  model_atom(1, "DISP", f.ff[6].e, p);
  const std::array<float, 2> base = terms(1, 0.1f, {0.3f, 0.4f, 0.5f}, dre, dim);
  double sr = 0, si = 0;
  // The result is divided by the norm, so a common factor on the amplitudes cancels and the sum of
  // A df/dA is 0. The sums must be formed before each amplitude is multiplied by 3, because dre
  // and dim belong to the old values.
  for (int32_t s : {20, 21, 23, 25}) {
    sr += double(kv::params().Atom_Values(1, s) * dre[s - 1]);
    si += double(kv::params().Atom_Values(1, s) * dim[s - 1]);
    kv::params().Atom_Values(1, s) *= 3.0f;
  }
  EXPECT_NEAR(sr, 0.0, 1e-6);
  EXPECT_NEAR(si, 0.0, 1e-6);
  const std::array<float, 2> scaled = terms(1, 0.1f, {0.3f, 0.4f, 0.5f});
  EXPECT_NEAR(scaled[0], base[0], 2e-6f);
  EXPECT_NEAR(scaled[1], base[1], 2e-6f);
  // Hydrogen-like with ns < 2 stops.
  model_atom(1, "DISP", {2, 1, 1, 0, 0, 0}, f.ff[7].p);
  EXPECT_THROW(terms(1, 0.1f, {0, 0, 1}), fio::ProgramStop);
}

}  // namespace
}  // namespace kv_test
