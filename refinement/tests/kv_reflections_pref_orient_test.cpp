// Preferred orientation and intensity corrections: the models' special values, every
// derivative against central differences of the implemented factor, and the stops.
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/tests/test_support.h"

#include "refinement/state/kv_cycle.h"
#include "refinement/tests/kv_derivative_check.h"
#include "refinement/tests/kv_reflections_support.h"

namespace {

using kv_test::ReflectionTest;

// Evaluates the preferred orientation and correction factor of one reflection for three kinds of
// pattern and compares it with closed forms, a fixture file and its own numerical derivatives. The
// helper factor sends each Kind to its own routine and always works on row 1. Parameter numbers
// tie the parts together: number_all writes them into the code tables, DERIV is indexed by them,
// and param turns one back into the stored value. The tests change the shared pattern, phase and
// global state in place, so the cases of a loop must set again whatever an earlier one altered.
enum class Kind { Cw, Tof, Ed };

// Parameter numbers of the derivative tests.
constexpr int32_t N_Bov = 1, N_Pref1 = 2, N_Pref2 = 3, N_Md1 = 4, N_Fr1 = 5, N_Md2 = 6, N_P0 = 7, N_Cp = 8,
                  N_Tau = 9, N_Ratio = 10, N_Abs1 = 11, N_Abs2 = 12, N_Ext = 13, N_Count = 13;

// All thirteen numbered parameters start from nonzero values, so no derivative is taken at the
// zero of its own parameter. A test that wants a special value overwrites it after SetUp.
class PrefOrientTest : public ReflectionTest {
 protected:
  void SetUp() override {
    ReflectionTest::SetUp();
    set_phase(1, "-P 4 2", {5.0f, 5.0f, 7.0f}, {90.0f, 90.0f, 90.0f});
    kv::Phase_Pattern_Controls& c = kv::php(1, 1);
    c.Pref_Dir(1, 1) = 0.0f;
    c.Pref_Dir(2, 1) = 1.0f;
    c.Pref_Dir(3, 1) = 1.0f;
    // Element 4 holds the squared length of the direction, here 1/25 + 1/49 = 0.0604 for (0, 1,
    // 1). It must be rewritten whenever the components or the cell change, and only after
    // set_phase, since length2 reads the metric of phase 1.
    c.Pref_Dir(4, 1) = length2(c.Pref_Dir(1, 1), c.Pref_Dir(2, 1), c.Pref_Dir(3, 1));
    const float axes[2][3] = {{0, 0, 1}, {1, 1, 0}};
    for (int32_t j = 1; j <= 2; ++j) {
      for (int32_t k = 1; k <= 3; ++k) c.PO_Axes(k, j) = axes[j - 1][k - 1];
      c.PO_Axes(4, j) = length2(c.PO_Axes(1, j), c.PO_Axes(2, j), c.PO_Axes(3, j));
    }
    c.naxes = 2;
    c.N_Int_steps = 12;
    pv(1, 2) = 0.7f;                    // Bov
    pv(1, 12) = 0.8f;                   // Pref1
    pv(1, 13) = 0.3f;                   // Pref2
    pv(1, 85) = 0.75f, pv(1, 86) = 0.6f;  // MD-r and fraction of axis 1
    pv(1, 87) = 1.3f;                   // MD-r of axis 2
    pv(1, 41) = 0.04f, pv(1, 42) = 0.02f;  // ABSCOR1, ABSCOR2
    pv(1, 17) = 900.0f;                 // Extinc
    kv::pat(1).Lambda_Weight(2) = 0.5f;
    gv(kv::GS_P0) = 0.05f, gv(kv::GS_Cp) = 0.3f, gv(kv::GS_Tau) = 0.4f;
    // For the 145 degree bank this is 2 sin(72.5 deg) = 1.907; by Bragg's law, d times this value
    // is the wavelength at which a reflection is seen.
    gv(kv::GS_Lambda) = 2.0f * std::sin(0.5f * 145.0f * 0.017453292f);  // 2 sin(theta_B)
  }
  // The off-diagonal elements are counted once, so the metric has to carry the factor 2 of the
  // cross terms itself. In the right-angled cells used here those terms vanish to rounding.
  float length2(float x, float y, float z) const {
    const fio::Mat3f M = kv::phase_metric(1, 1);
    return M(1, 1) * x * x + M(2, 2) * y * y + M(3, 3) * z * z + M(1, 2) * x * y + M(1, 3) * x * z + M(2, 3) * y * z;
  }
  // The slots named here and those returned by param must stay in step; otherwise an analytic
  // derivative would be compared with the difference of another parameter.
  void number_all() {
    kv::codes().Refined_Count = N_Count;
    pn(1, 2) = N_Bov, pn(1, 12) = N_Pref1, pn(1, 13) = N_Pref2, pn(1, 85) = N_Md1, pn(1, 86) = N_Fr1,
    pn(1, 87) = N_Md2;
    gn(kv::GS_P0) = N_P0, gn(kv::GS_Cp) = N_Cp, gn(kv::GS_Tau) = N_Tau, gn(kv::GS_Ratio) = N_Ratio;
    pn(1, 41) = N_Abs1, pn(1, 42) = N_Abs2, pn(1, 17) = N_Ext;
  }
  // The factor of H = (1, 2, 3) in row 1 (with Y = 1, the derivatives added to a cleared DERIV).
  float factor(Kind kind, int32_t w = 1, int32_t want = 0, murv::Vec3f H = {1.0f, 2.0f, 3.0f}) {
    const fio::Mat3f M = kv::phase_metric(1, 1);
    const float rd2 = length2(H[0], H[1], H[2]);
    const float s2 = rd2 / 4.0f, lambda = kv::pat(1).Lambda_Pair(w);
    // Column 4 takes the d-spacing: for (1, 2, 3), rd2 = 0.04 + 0.16 + 0.1837 = 0.3837 and d =
    // 1.614.
    A().REFS(1, 4, 1) = 1.0f / std::sqrt(rd2);
    A().FF(1, 1) = 40.0f;
    A().DERIV.fill(0.0f);
    float y = 1.0f;
    // Only this kind needs the wavelength: the argument s2 lambda^2 is sin^2(theta), 0.216 for the
    // default reflection at a wavelength of 1.5.
    if (kind == Kind::Cw) kv::Pref_Orient_Cw(1, w, 1, 1, rd2, s2, H, M, s2 * lambda * lambda, y, want);
    if (kind == Kind::Tof) kv::Pref_Orient_Tof(1, 1, 1, rd2, s2, H, M, y, want);
    if (kind == Kind::Ed) kv::Pref_Orient_Ed(1, 1, 1, rd2, s2, H, M, y, want);
    // Y went in as 1, so after multiplication it must equal the stored factor exactly.
    EXPECT_EQ(A().CORR(1, 1), y);
    return y;
  }
  // The value a parameter number stands for.
  float& param(int32_t n) {
    switch (n) {
      case N_Bov: return pv(1, 2);
      case N_Pref1: return pv(1, 12);
      case N_Pref2: return pv(1, 13);
      case N_Md1: return pv(1, 85);
      case N_Fr1: return pv(1, 86);
      case N_Md2: return pv(1, 87);
      case N_P0: return gv(kv::GS_P0);
      case N_Cp: return gv(kv::GS_Cp);
      case N_Tau: return gv(kv::GS_Tau);
      case N_Ratio: return kv::pat(1).Lambda_Weight(2);
      case N_Abs1: return pv(1, 41);
      case N_Abs2: return pv(1, 42);
      // Number 13 lands here, and so would any number without a case of its own.
      default: return pv(1, 17);
    }
  }
};

TEST_F(PrefOrientTest, SpecialValuesOfTheModels) {
  // The displacement factor exp(-2 B s^2) with B = 0.7 and s^2 = 0.3837 / 4 = 0.0959 is 0.874.
  const float bov = std::exp(-2.0f * 0.7f * length2(1, 2, 3) / 4.0f);
  // Pref1 = Pref2 = 0 and fixed: only the displacement factor.
  pv(1, 12) = pv(1, 13) = 0.0f;
  for (int32_t nori : {0, 1}) {
    kv::pat(1).Nor = nori;
    EXPECT_FLOAT_EQ(factor(Kind::Cw), bov);
  }
  // G2 = 1 gives PO = 1 whatever G1.
  pv(1, 12) = 0.4f, pv(1, 13) = 1.0f;
  // The texture factor is G2 + (1 - G2) f, so with G2 = 1 the part that depends on G1 drops out in
  // both models.
  for (int32_t nori : {0, 1}) {
    kv::pat(1).Nor = nori;
    EXPECT_FLOAT_EQ(factor(Kind::Cw), bov);
  }
  // A reflection perpendicular to the direction: alpha^2 = (pi/2)^2.
  kv::Phase_Pattern_Controls& c = kv::php(1, 1);
  // The squared length changes along with the direction: (0, 0, 1) has 1/49 = 0.0204 in place of
  // 0.0604.
  c.Pref_Dir(1, 1) = 0, c.Pref_Dir(2, 1) = 0, c.Pref_Dir(3, 1) = 1, c.Pref_Dir(4, 1) = length2(0, 0, 1);
  pv(1, 12) = 0.8f, pv(1, 13) = 0.3f;
  kv::pat(1).Nor = 0;
  // With G1 = 0.8 this is exp(1.974) = 7.199. The texture factor is then 0.3 + 0.7 * 7.199 =
  // 5.339, and the displacement factor exp(-0.014) brings the expected result to 5.265.
  const float o = std::exp(0.8f * 2.4674013f);
  EXPECT_FLOAT_EQ(factor(Kind::Cw, 1, 0, {1.0f, 0.0f, 0.0f}), std::exp(-2.0f * 0.7f * length2(1, 0, 0) / 4.0f) *
                                                                  (0.3f + 0.7f * o));
}

// The factor against an independent transcription (tools/gen_reflection_po_fixtures.py).
TEST_F(PrefOrientTest, FactorsAgreeWithTheIndependentTranscription) {
  std::ifstream in(murv_test::data_path("reflection_pref_orient.txt"));
  std::string line;
  int32_t count = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::map<std::string, std::string> m;
    std::istringstream w(line);
    std::string item;
    while (w >> item) m[item.substr(0, item.find('='))] = item.substr(item.find('=') + 1);
    // Uses at, so a line that lacks a key throws instead of running with a silent zero.
    const auto num = [&](const char* k) { return std::stof(m.at(k)); };
    const auto vec = [&](const char* k) {
      std::istringstream vs(m.at(k));
      std::string x;
      std::vector<float> v;
      while (std::getline(vs, x, ',')) v.push_back(std::stof(x));
      return v;
    };
    SCOPED_TRACE(m.at("case"));
    std::string hall = m.at("hall");
    // Items are split at blanks, so the file writes the symbol with underscores: "-P_4_2" becomes
    // "-P 4 2".
    for (char& ch : hall) ch = ch == '_' ? ' ' : ch;
    // Has to come before the length2 calls below, which use the metric of this cell and not that
    // of the previous case.
    set_phase(1, hall, {num("a"), num("a"), num("c")}, {90.0f, 90.0f, 90.0f});
    kv::Phase_Pattern_Controls& c = kv::php(1, 1);
    const std::vector<float> d1 = vec("dir1"), a1 = vec("axis1"), a2 = vec("axis2"), H = vec("H");
    for (int32_t k = 1; k <= 3; ++k) c.Pref_Dir(k, 1) = d1[std::size_t(k - 1)];
    c.Pref_Dir(4, 1) = length2(d1[0], d1[1], d1[2]);
    for (int32_t k = 1; k <= 3; ++k) c.PO_Axes(k, 1) = a1[std::size_t(k - 1)], c.PO_Axes(k, 2) = a2[std::size_t(k - 1)];
    c.PO_Axes(4, 1) = length2(a1[0], a1[1], a1[2]);
    c.PO_Axes(4, 2) = length2(a2[0], a2[1], a2[2]);
    c.naxes = int32_t(num("naxes"));
    c.N_Int_steps = int32_t(num("steps"));
    pv(1, 2) = num("bov"), pv(1, 12) = num("pref1"), pv(1, 13) = num("pref2");
    pv(1, 85) = num("md1"), pv(1, 86) = num("fr1"), pv(1, 87) = num("md2");
    pv(1, 41) = num("abscor1"), pv(1, 42) = num("abscor2"), pv(1, 17) = num("extinc");
    kv::Pattern_Controls& p = kv::pat(1);
    p.Nor = int32_t(num("nori")), p.MORE = int32_t(num("more")), p.Ilo = int32_t(num("ilo"));
    p.Job = int32_t(num("job")), p.Iabscor = int32_t(num("iabscor"));
    p.Lambda_Pair(1) = num("lam1"), p.Lambda_Pair(2) = 1.5444f, p.Lambda_Weight(2) = num("ratio");
    gv(kv::GS_P0) = num("p0"), gv(kv::GS_Cp) = num("cp"), gv(kv::GS_Tau) = num("tau");
    gv(kv::GS_Lambda) = 2.0f * std::sin(0.5f * num("tth_bank") * 0.017453292f);
    A().FF(1, 1) = num("ff");
    const std::string kind = m.at("kind");
    const Kind k = kind == "cw" ? Kind::Cw : kind == "tof" ? Kind::Tof : Kind::Ed;
    const float K = factor(k, int32_t(num("w")), 0, {H[0], H[1], H[2]});
    const double expect = std::stod(m.at("K"));
    EXPECT_NEAR(K, expect, 2e-5 * expect);
    ++count;
  }
  // Checked after the loop because a file that cannot be opened gives no lines and therefore no
  // failure inside it.
  EXPECT_EQ(count, 13);
}

TEST_F(PrefOrientTest, OneAxisOfTheMultiAxialModelIsTheMarchDollaseModel) {
  kv::Phase_Pattern_Controls& c = kv::php(1, 1);
  // Copies the squared length in element 4 as well, so both models see the same direction.
  for (int32_t k = 1; k <= 4; ++k) c.PO_Axes(k, 1) = c.Pref_Dir(k, 1);
  c.naxes = 1;
  // Equal to the Pref1 of SetUp, while Pref2 = 0 below removes the untextured part of the
  // single-axis model. The fraction of axis 1 stays at 0.6, so agreement also requires that a lone
  // axis takes the full weight.
  pv(1, 85) = 0.8f;
  pv(1, 13) = 0.0f;
  kv::pat(1).Nor = 2;
  const float multi = factor(Kind::Cw);
  kv::pat(1).Nor = 1;
  EXPECT_FLOAT_EQ(factor(Kind::Cw), multi);
  // No axis at all: no texture, not a zero intensity.
  c.naxes = 0;
  kv::pat(1).Nor = 2;
  EXPECT_FLOAT_EQ(factor(Kind::Cw), std::exp(-2.0f * 0.7f * length2(1, 2, 3) / 4.0f));
}

// params lists the numbers compared for a case; all thirteen are numbered in every case, whether
// compared or not.
struct DerivativeCase {
  const char* name;
  Kind kind;
  int32_t nori, w, iabscor, more;
  std::vector<int32_t> params;
};

TEST_F(PrefOrientTest, EveryDerivativeMatchesCentralDifferences) {
  const DerivativeCase cases[] = {
      {"cw exponential, second wavelength, roughness", Kind::Cw, 0, 2, 0, 1,
       {N_Bov, N_Pref1, N_Pref2, N_Ratio, N_P0, N_Cp, N_Tau}},
      {"cw March-Dollase", Kind::Cw, 1, 1, 0, 0, {N_Bov, N_Pref1, N_Pref2}},
      {"cw two axes", Kind::Cw, 2, 1, 0, 3, {N_Md1, N_Fr1, N_Md2, N_Tau}},
      {"cw two axes, azimuthal", Kind::Cw, 3, 1, 0, 0, {N_Md1, N_Fr1, N_Md2}},
      {"tof exponential, slab", Kind::Tof, 0, 1, 1, 0, {N_Bov, N_Pref1, N_Pref2, N_Abs1, N_Abs2, N_Ext}},
      {"tof March-Dollase, model 2", Kind::Tof, 1, 1, 2, 0, {N_Pref1, N_Abs1, N_Ext}},
      {"tof two axes, model 3", Kind::Tof, 2, 1, 3, 0, {N_Md1, N_Fr1, N_Md2, N_Abs1}},
      {"tof cylinder", Kind::Tof, 0, 1, 4, 0, {N_Abs1, N_Ext}},
      {"ed exponential", Kind::Ed, 0, 1, 0, 0, {N_Bov, N_Pref1, N_Pref2}},
      {"ed March-Dollase", Kind::Ed, 1, 1, 0, 0, {N_Pref1, N_Pref2}},
  };
  // Needed by the first case, which runs with w = 2.
  kv::pat(1).Lambda_Pair(2) = 1.5444f;
  for (const DerivativeCase& dc : cases) {
    SCOPED_TRACE(dc.name);
    kv::pat(1).Nor = dc.nori;
    kv::pat(1).Iabscor = dc.iabscor;
    kv::pat(1).MORE = dc.more;
    kv::codes().Refined_Count = 0;
    number_all();
    factor(dc.kind, dc.w, 1);
    std::vector<float> analytic(N_Count + 1);
    // Copied out now because each later call of factor clears DERIV.
    for (int32_t n = 1; n <= N_Count; ++n) analytic[std::size_t(n)] = A().DERIV(n);
    for (int32_t n : dc.params) {
      float& x = param(n);
      // The step follows the size of the parameter: 1.8 for the extinction value 900, but 2e-4 for
      // ABSCOR2 = 0.02, where the floor of 0.1 applies.
      const float x0 = x, h = std::max(std::fabs(x0), 0.1f) * 2e-3f;
      const float numeric = kv_test::central_difference_at<float>([&](float d) {
        x = x0 + d;
        const float f = factor(dc.kind, dc.w);
        // Restores the parameter after each evaluation, so the next difference starts from the
        // same model.
        x = x0;
        return f;
      }, h);
      // The floor of 0.05 keeps the bound at 1e-4 or more, so a derivative near zero is not judged
      // by relative error.
      EXPECT_NEAR(analytic[std::size_t(n)], numeric, 2e-3f * std::max(std::fabs(numeric), 0.05f)) << "parameter " << n;
    }
  }
}

TEST_F(PrefOrientTest, DerivativesScaleTheIncomingVectorByTheFactor) {
  number_all();
  kv::pat(1).Nor = 1;
  const fio::Mat3f M = kv::phase_metric(1, 1);
  const float rd2 = length2(1, 2, 3);
  A().DERIV.fill(0.0f);
  A().DERIV(20) = 3.0f;  // a derivative of another parameter, handed in
  // Must follow number_all, which sets the count to 13 and would leave slot 20 outside the refined
  // range.
  kv::codes().Refined_Count = 20;
  float y = 2.0f;
  kv::Pref_Orient_Cw(1, 1, 1, 1, rd2, rd2 / 4, {1, 2, 3}, M, 0.3f, y, 1);
  // Both incoming values are multiplied by the same factor, and CORR holds that factor without the
  // incoming Y of 2.
  EXPECT_FLOAT_EQ(A().DERIV(20), 3.0f * A().CORR(1, 1));
  EXPECT_FLOAT_EQ(y, 2.0f * A().CORR(1, 1));
  // Without derivatives only CORR and Y change.
  A().DERIV.fill(0.0f);
  y = 0.0f;
  kv::Pref_Orient_Cw(1, 1, 1, 1, rd2, rd2 / 4, {1, 2, 3}, M, 0.3f, y, 0);
  for (int32_t n = 1; n <= 20; ++n) EXPECT_EQ(A().DERIV(n), 0.0f);
}

// The closed form loses digits to cancellation near x = 0.001 in single precision, so the two
// sides agree to 1e-4.
TEST_F(PrefOrientTest, SlabAbsorptionIsContinuousWhereItSwitchesToItsSeries) {
  kv::pat(1).Iabscor = 1;
  float below = 0, above = 0;
  // One value on each side of the switch at 0.001. With ABSCOR1 = 0 the wavelength does not enter
  // x, so the two calls differ only by these 2e-6.
  for (float x : {0.001f - 1e-6f, 0.001f + 1e-6f}) {
    pv(1, 41) = 0.0f;
    pv(1, 42) = x;  // x = ABSCOR1 lambda + ABSCOR2
    (x < 0.001f ? below : above) = factor(Kind::Tof);
  }
  EXPECT_NEAR(below, above, 1e-4f * above);
}

TEST_F(PrefOrientTest, SmallMarchDollaseParameterWarnsOncePerCycle) {
  kv::pat(1).Nor = 1;
  pv(1, 12) = 0.0f;
  pn(1, 12) = 2;  // refined, so the model is evaluated
  // A reference, so the assignments below move the program's own cycle number.
  int32_t& cycle = kv::cycle().Icyc;
  cycle = 1;
  const float a = factor(Kind::Cw);
  factor(Kind::Cw);
  EXPECT_TRUE(std::isfinite(a));
  // The model copes with the zero value during evaluation without writing a replacement into the
  // refined parameter.
  EXPECT_EQ(pv(1, 12), 0.0f);
  // Two evaluations in cycle 1 give one line; the first evaluation in cycle 2 adds the second.
  EXPECT_EQ(lines().size(), 1u);
  cycle = 2;
  factor(Kind::Cw);
  ASSERT_EQ(lines().size(), 2u);
  EXPECT_NE(lines()[0].find("March-Dollase"), std::string::npos);
}

// The limits differ by kind: the derivative cases run NORI = 2 for Cw and Tof and 3 for Cw alone,
// while Ed stops at 2 with a message different from the one for 3.
TEST_F(PrefOrientTest, ModelsAKindDoesNotHaveStopTheRun) {
  struct AsphericalStopCase {
    Kind kind;
    int32_t nori;
    const char* text;
  };
  const AsphericalStopCase cases[] = {{Kind::Ed, 2, " P.Orient. Model not available"},
                             {Kind::Tof, 3, " Illegal value of NORI for TOF"},
                             {Kind::Cw, 4, " Illegal value of NORI"},
                             {Kind::Ed, 3, " Illegal value of NORI"}};
  for (const AsphericalStopCase& c : cases) {
    kv::pat(1).Nor = c.nori;
    // Emptied for each case so that the last event read below cannot be the message of an earlier
    // stop.
    sink_->events.clear();
    EXPECT_THROW(factor(c.kind), fio::ProgramStop);
    ASSERT_FALSE(sink_->events.empty());
    EXPECT_EQ(sink_->events.back().text, c.text);
  }
}

}  // namespace
