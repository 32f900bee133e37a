// The structure-factor dispatch of the Laue intensities: the kernel each phase job reaches,
// the magnetic part and where it is kept, magnetic domains and chiral partners with their
// population derivatives, the chiral fraction, the weights on the structural derivatives
// (all against central differences), the options the kernels receive and the domain record.
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "refinement/integrated/kv_laue.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/tests/kv_derivative_check.h"
#include "refinement/tests/kv_laue_support.h"
#include "runtime/units.h"

namespace {

// The stand-in kernels: a value per kernel, and a magnetic kernel whose value depends on a
// refined parameter x (number 1), on the domain matrix and on the chirality.
struct Kernels {
  float x = 1.3f;
  std::vector<char> options;  // option character of every magnetic call ('-' absent)
  std::vector<int32_t> modes;
};
Kernels& K() {
  static Kernels k;
  return k;
}
float domain_factor(const kv::SfacOptions& o) {
  float f = 1.0f;
  if (o.D)
    for (int32_t i = 0; i < 3; ++i) f += 0.1f * float(i + 1) * float((*o.D)[std::size_t(i)][std::size_t(i)]);
  if (o.t) f += (*o.t)[0];
  return o.Chirality ? 0.6f * f : f;
}
// value = c x^2 f(options); DERIV(1) += c 2x f (the kernels add unweighted derivatives).
template <int C>
void magnetic_kernel(const kv::KernelCall&, float& F2, const kv::SfacOptions& o) {
  K().options.push_back(o.Option ? *o.Option : '-');
  K().modes.push_back(o.Mode ? *o.Mode : -1);
  const float f = domain_factor(o);
  F2 = float(C) * K().x * K().x * f;
  kv::arrays().DERIV(1) += float(C) * 2.0f * K().x * f;
}
template <int C>
void constant_kernel(const kv::KernelCall&, float& F2, const kv::SfacOptions&) {
  F2 = float(C);
}

class LaueDispatch : public kv_test::LaueTest {
 protected:
  void SetUp() override {
    LaueTest::SetUp();
    K() = Kernels{};
    kv::KernelTable& t = kv::kernel_table();
    t.Sfac_Nuclear = &constant_kernel<1>;
    t.Sfac_Magnetic = &magnetic_kernel<10>;
    t.Sfac_Magnetic_Basis = &magnetic_kernel<20>;
    t.Sfac_Magnetic_Helix = &magnetic_kernel<30>;
    t.Sfac_Rigid_Body = &constant_kernel<40>;
    t.Sfac_Magnetic_Job5 = &constant_kernel<50>;
    t.Sfac_Job6 = &constant_kernel<60>;
    kv::ph(1).Nat = 1;
  }
  static float& tail(int32_t r) {
    const kv::Dimensions& d = kv::dims();
    return A().BK(d.MaxPOINT - d.MaxREFLX + r, 1);
  }
  // F2 of reflection 5 with satellite number t; DERIV cleared first.
  static float dispatch(int32_t t = 1, float* magnetic = nullptr) {
    A().DERIV.fill(0.0f);
    float F2 = -5.0f;
    kv::Sfac_Dispatch_Int({1, 5, 1, 4, 1, 0, 1, {1.0f, 2.0f, 3.0f}, 0.1f}, {1, 2, 3}, F2, t, magnetic);
    return F2;
  }
  // A domain set of n domains (matrices diag(+-1)), populations pop and, when chiral, cpop.
  static kv::Magnetic_Domain_Set& domains(const std::vector<float>& pop, const std::vector<float>& cpop = {}) {
    kv::ph(1).Mag_Dom_Set = 1;
    kv::Magnetic_Domain_Set& s = kv::model().Domain_Sets(1);
    s = kv::Magnetic_Domain_Set{};
    s.Num_Dom = int32_t(pop.size());
    s.Chiral_Dom = !cpop.empty();
    for (int32_t j = 1; j <= s.Num_Dom; ++j) {
      for (int32_t i = 1; i <= 3; ++i) s.Dom_Matrix(i, i, j) = ((j + i) % 2) ? -1 : 1;
      s.Dom_Pop(1, j) = pop[std::size_t(j - 1)];
      s.Dom_Par(1, j) = 1 + j;
      s.Dom_Code(1, j) = j == 1 ? 0.5f : 1.0f;  // the derivative carries the multiplier
      if (s.Chiral_Dom) {
        s.Dom_Pop(2, j) = cpop[std::size_t(j - 1)];
        s.Dom_Par(2, j) = 11 + j;
        s.Dom_Code(2, j) = 1.0f;
      }
    }
    return s;
  }
  // Central difference of the dispatched F2 along a direction of the values.
  static float central(const std::function<void(float)>& move, float h = 1e-3f) {
    return kv_test::central_difference<float>(move, [] { return dispatch(); }, h);
  }
};

// The kernel of every job, the magnetic part and whether it is stored (BK of the reflection,
// or the caller's variable).
TEST_F(LaueDispatch, KernelChosenByTheJob) {
  struct Case {
    int32_t jbt, hel, isy, magmat, nvk, magsym, t;
    float F2, mag;  // -5: F2 untouched; mag -9: not stored
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, 0, 1, -9},         {4, 0, 0, 0, 0, 0, 0, 40, -9},
      {-4, 0, 0, 0, 0, 0, 0, -5, -9},       {6, 0, 0, 0, 0, 0, 0, 60, -9},
      {-6, 0, 0, 0, 0, 0, 0, 60, -9},       {5, 0, 0, 0, 0, 0, 1, 50, 50},
      {-5, 0, 0, 0, 0, 0, 1, 50, 50},       {1, 0, 0, 0, 0, 0, 1, 16.9f, 16.9f},
      {-1, 0, -2, 0, 0, 0, 1, 33.8f, 33.8f}, {1, 2, -2, 0, 0, 0, 1, 50.7f, 50.7f},
      {10, 2, 0, 0, 1, 0, 1, 50.7f, 50.7f}, {-10, 0, 0, 0, 1, 0, 1, 16.9f, 16.9f},
      {10, 0, 0, 0, 0, 0, 0, 1, -9},        {10, 0, 0, 2, 1, 0, 0, 1, -9},
      {10, 2, 0, 2, 0, 0, 0, 17.9f, 16.9f}, {-10, 2, -2, 0, 1, 1, 0, 34.8f, 33.8f},
      {15, 0, 0, 0, 0, 0, 0, -5, -9},       {-15, 0, 0, 0, 0, 0, 1, -5, -9},
      {2, 0, 0, 0, 0, 0, 0, -5, -9},        {-3, 0, 0, 0, 0, 0, 0, -5, -9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("Jbt " + std::to_string(c.jbt) + " Hel " + std::to_string(c.hel) + " Isy " + std::to_string(c.isy) +
                 " t " + std::to_string(c.t));
    kv::Phase_Controls& f = kv::ph(1);
    f.Jbt = c.jbt, f.Hel = c.hel, f.Isy = c.isy, f.MagMat = c.magmat, f.Nvk = c.nvk, f.MAG_SYMMETRY_FLAG = c.magsym;
    tail(5) = -9.0f;
    EXPECT_NEAR(dispatch(c.t), c.F2, 1e-4f);
    EXPECT_NEAR(tail(5), c.mag, 1e-4f);
    float mag = -7.0f;
    dispatch(c.t, &mag);
    EXPECT_NEAR(mag, c.mag == -9.0f ? 0.0f : c.mag, 1e-4f) << "the caller's variable";
  }
}

// Domains 0.5, 0.3, 0.2: F2 = sum pop_j F_j; the derivatives of the first two populations
// (the last is dependent) against central differences that move the last one oppositely; the
// structural derivative is the population-weighted sum of the kernels' derivatives.
TEST_F(LaueDispatch, DomainsWithTheirPopulationDerivatives) {
  kv::ph(1).Jbt = 1;
  kv::Magnetic_Domain_Set& s = domains({0.5f, 0.3f, 0.2f});
  const float F2 = dispatch();
  const kv::LaueDomainValues& v = kv::laue_domain_values();
  ASSERT_EQ(v.n, 3);
  EXPECT_NEAR(F2, 0.5f * v.F[0] + 0.3f * v.F[1] + 0.2f * v.F[2], 1e-5f);
  for (int32_t j = 1; j <= 2; ++j) {
    const float d = A().DERIV(1 + j);
    const float fd = central([&](float h) { s.Dom_Pop(1, j) += h, s.Dom_Pop(1, 3) -= h; });
    dispatch();
    EXPECT_NEAR(d, s.Dom_Code(1, j) * fd, 2e-3f * std::fabs(fd)) << "population " << j;
  }
  dispatch();
  EXPECT_EQ(A().DERIV(4), 0.0f) << "the dependent population";
  const float d = A().DERIV(1);
  EXPECT_NEAR(d, central([](float h) { K().x += h; }), 1e-3f * std::fabs(d));
  // One-domain calls with 'N'; a twin set passes 'T'.
  for (char c : K().options) EXPECT_EQ(c, 'N');
  for (int32_t m : K().modes) EXPECT_EQ(m, 1);
  s.Twin_Dom = true;
  K().options.clear();
  dispatch();
  for (char c : K().options) EXPECT_EQ(c, 'T');
  // The option character is set anew at every call.
  kv::ph(1).Mag_Dom_Set = 0;
  K().options.clear();
  dispatch();
  ASSERT_EQ(K().options.size(), 1u);
  EXPECT_EQ(K().options[0], 'N');
}

// Chiral domains: every population and chiral population derivative against differences in
// which the last chiral population takes up the change.
TEST_F(LaueDispatch, ChiralDomainsLastChiralPopulationDependent) {
  kv::ph(1).Jbt = -10;  // a satellite of a +-10 phase takes the same path
  kv::Magnetic_Domain_Set& s = domains({0.3f, 0.2f}, {0.35f, 0.15f});
  const float F2 = dispatch();
  const kv::LaueDomainValues& v = kv::laue_domain_values();
  ASSERT_TRUE(v.chiral);
  EXPECT_NEAR(F2, 0.3f * v.F[0] + 0.2f * v.F[1] + 0.35f * v.F_chiral[0] + 0.15f * v.F_chiral[1], 1e-5f);
  struct Pop {
    int32_t member, j, number;
  };
  for (const Pop& p : {Pop{1, 1, 2}, Pop{1, 2, 3}, Pop{2, 1, 12}}) {
    const float d = A().DERIV(p.number);
    const float fd = central([&](float h) { s.Dom_Pop(p.member, p.j) += h, s.Dom_Pop(2, 2) -= h; });
    dispatch();
    EXPECT_NEAR(d, s.Dom_Code(p.member, p.j) * fd, 2e-3f * std::fabs(fd) + 1e-5f) << p.member << "," << p.j;
  }
  EXPECT_EQ(A().DERIV(13), 0.0f) << "the last chiral population is the dependent one";
  const float d = A().DERIV(1);
  EXPECT_NEAR(d, central([](float h) { K().x += h; }), 1e-3f * std::fabs(d));
}

// Chiral fraction 0.25 without domains: F2 = 0.75 F+ + 0.25 F-, its derivative and the
// structural one against central differences.
TEST_F(LaueDispatch, ChiralFraction) {
  kv::ph(1).Jbt = 1;
  kv::ph(1).CHIRAL_FLAG = true;
  float& f = kv::params().Phase_Values(1, kv::PS_Shift2, 1);
  f = 0.25f;
  kv::params().Phase_Numbers(1, kv::PS_Shift2, 1) = 7;
  kv::params().Phase_Codes(1, kv::PS_Shift2, 1) = -1.0f;
  const float F2 = dispatch();
  const float plus = 10.0f * K().x * K().x, minus = 0.6f * plus;
  EXPECT_NEAR(F2, 0.75f * plus + 0.25f * minus, 1e-4f);
  const float df = A().DERIV(7), dx = A().DERIV(1);
  EXPECT_NEAR(df, -1.0f * central([&](float h) { f += h; }), 1e-3f * std::fabs(df));
  EXPECT_NEAR(dx, central([](float h) { K().x += h; }), 1e-3f * std::fabs(dx));
  // The magnetic part on a +-10 nuclear position has no chiral mixing.
  kv::ph(1).Jbt = 10;
  kv::ph(1).MAG_SYMMETRY_FLAG = 1;
  EXPECT_NEAR(dispatch(0), 1.0f + plus, 1e-4f);
}

// The domain record: in the first cycle with Hkl 10, H in 3F7.2 then F2 and the domains'
// values in F10.4, 48 to a line; nothing in later cycles.
TEST_F(LaueDispatch, DomainRecordInTheFirstCycle) {
  kv::ph(1).Jbt = 1;
  domains({0.5f, 0.5f}, {0.0f, 0.0f});
  kv::pat(1).Hkl = 10;
  ASSERT_TRUE(kv::front().Units.open(30, "job_mdom.hkl", fio::OpenMode::Replace).ok());
  kv::cycle().Icyc = 1;
  const float F2 = dispatch();
  kv::cycle().Icyc = 2;
  dispatch();
  kv::front().Units.close(30);
  const kv::LaueDomainValues& v = kv::laue_domain_values();
  const std::string want = fio::line("(3f7.2,5f10.4)", 1.0f, 2.0f, 3.0f, F2, v.F[0], v.F[1], v.F_chiral[0],
                                     v.F_chiral[1]);
  EXPECT_EQ(kv_test::read_text("job_mdom.hkl"), want + "\n");
}

}  // namespace
