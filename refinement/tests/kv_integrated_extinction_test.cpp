// The extinction correction of integrated reflections: the five models and the starting factor
// against the numpy transcription of tools/gen_extinction_fixtures.py, every derivative (the
// extinction parameters and the kernel's derivatives of F2) against central differences of
// F2 CORR, the warning text, and the limits (|sin theta| >= 1, E1 = 0, E2 = 0, negative E1).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/tests/test_support.h"
#include "refinement/integrated/kv_sxtal.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_search.h"
#include "refinement/tests/kv_derivative_check.h"
#include "refinement/tests/kv_test_support.h"

namespace {

struct ExtCase {
  int model = 0, jtyp = 0, ipow = 0, nvk = 0, eff = 0, ihkl = 0;
  float refs6 = 0, R1 = 0, A = 0, B = 0;
  kv::HklReal3 h{};
  float s2 = 0, lambda = 0, F2 = 0;
  float E[6]{};
  double corr = 0;
};

std::vector<ExtCase> read_cases() {
  std::ifstream in(murv_test::data_path("integrated_extinction.txt"));
  std::vector<ExtCase> v;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    ExtCase c;
    s >> c.model >> c.jtyp >> c.ipow >> c.nvk >> c.eff >> c.ihkl >> c.refs6 >> c.R1 >> c.A >> c.B >> c.h[0] >> c.h[1] >>
        c.h[2] >> c.s2 >> c.lambda >> c.F2;
    for (float& e : c.E) s >> e;
    s >> c.corr;
    v.push_back(c);
  }
  return v;
}

constexpr int32_t R = 5;  // the reflection row of every case
constexpr int32_t Npar = 8;

class ExtinctionTest : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    kv::Dimensions& d = kv::dims();
    d.MaxREFLX = 20, d.MaxPOINT = 60, d.MaxPARAM = 20, d.MaxOVERL = 4, d.npatt = 1;
    kv::Allocate_Refinement_Arrays();
    kv::runc().Nph = 1;
  }
  // Loads a case as phase 1, reflection R of pattern 1; Ext1..Ext6 refined as parameters 1..6.
  static void load(const ExtCase& c, bool refined = true) {
    kv::Phase_Controls& f = kv::ph(1);
    f.Ext_Model = c.model;
    f.Nvk = c.nvk;
    f.Minus_K_Added = c.eff ? "Y" : "N";
    f.Eff_Moment = c.eff != 0;
    kv::Phase_Pattern_Controls& pp = kv::php(1, 1);
    pp.Jtyp = c.jtyp;
    pp.iPow = c.ipow;
    kv::Refinement_Arrays& a = kv::arrays();
    a.IHKL(R, 1) = c.ihkl;
    a.REFS(R, 1, 1) = c.R1, a.REFS(R, 2, 1) = c.A, a.REFS(R, 3, 1) = c.B, a.REFS(R, 6, 1) = c.refs6;
    a.FF(R, 1) = c.F2;
    kv::Param_State& p = kv::params();
    for (int32_t j = 0; j < 6; ++j) {
      p.Phase_Values(1, kv::PS_Ext1 + j, 1) = c.E[j];
      p.Phase_Numbers(1, kv::PS_Ext1 + j, 1) = refined ? j + 1 : 0;
      p.Phase_Codes(1, kv::PS_Ext1 + j, 1) = refined ? 1.0f : 0.0f;
    }
    kv::codes().Refined_Count = Npar;
  }
  static float corr(const ExtCase& c) {
    for (int32_t j = 1; j <= Npar; ++j) kv::arrays().DERIV(j) = 0.0f;
    kv::Extinction_Correction(1, R, 1, c.h, c.s2, c.lambda);
    return kv::arrays().CORR(R, 1);
  }
};

TEST_F(ExtinctionTest, ModelsAgreeWithTheNumpyTranscription) {
  const std::vector<ExtCase> cases = read_cases();
  ASSERT_GE(cases.size(), 60u);
  for (const ExtCase& c : cases) {
    load(c);
    EXPECT_NEAR(corr(c), c.corr, 2e-6 * std::abs(c.corr) + 1e-7)
        << "model " << c.model << " jtyp " << c.jtyp << " ipow " << c.ipow << " hkl " << c.h[0] << c.h[1] << c.h[2];
    EXPECT_FALSE(kv::run().Extinction_Warning_Set);
  }
}

// F2 CORR as the cycle forms it: DERIV(N) CORR is its derivative with respect to extinction
// parameter N, and DERIV(7) CORR (DERIV(7) = 1 before the call: a kernel's dF2/dp of 1) its
// derivative with respect to F2.
TEST_F(ExtinctionTest, DerivativesAreThoseOfF2TimesCorr) {
  int checked = 0;
  for (const ExtCase& c0 : read_cases()) {
    if (c0.model == 0 || std::abs(c0.ipow) > 1 || (c0.h[0] == 0 && c0.h[1] == 0 && c0.h[2] == 0)) continue;
    ExtCase c = c0;
    load(c);
    for (int32_t j = 1; j <= Npar; ++j) kv::arrays().DERIV(j) = 0.0f;
    kv::arrays().DERIV(7) = 1.0f;
    kv::Extinction_Correction(1, R, 1, c.h, c.s2, c.lambda);
    std::vector<double> an(Npar + 1);
    for (int32_t j = 1; j <= Npar; ++j) an[std::size_t(j)] = double(kv::arrays().DERIV(j)) * double(
        kv::arrays().CORR(R, 1));
    auto value = [&](const ExtCase& x) {
      load(x, false);
      return double(x.F2) * double(corr(x));
    };
    const int used = c.model == 1 ? 1 : c.model == 4 ? 6 : 2;
    for (int j = 0; j <= used; ++j) {
      // j < used: parameter j + 1; j == used: F2 itself.
      const bool f2 = j == used;
      float& v = f2 ? c.F2 : c.E[j];
      const float v0 = v, step = 1e-2f * std::max(std::abs(v0), 0.1f);
      const double fd = kv_test::richardson_difference_at([&](float d) {
        v = v0 + d;
        const double x = value(c);
        v = v0;
        return x;
      }, step);
      const double a = an[std::size_t(f2 ? 7 : j + 1)];
      // The float rounding of F2 CORR over the step bounds the differences' own error.
      EXPECT_NEAR(a, fd, 2e-3 * std::abs(fd) + 1e-5 * std::abs(value(c)) / double(step) + 1e-6)
          << "model " << c.model << " jtyp " << c.jtyp << (f2 ? " F2" : " E") << j + 1;
      ++checked;
    }
  }
  EXPECT_GT(checked, 100);
}

TEST_F(ExtinctionTest, CorrectionAtTheLimits) {
  ExtCase c = read_cases().front();  // model 1
  // A reflection beyond, and exactly on, the limiting sphere: y0, no derivative, the warning.
  for (float v : {1.0001f, 1.0f}) {
    for (int model : {1, 2, 3, 4}) {
      c.model = model;
      c.h = {1.0f, -2.0f, 3.5f};
      c.s2 = (v / c.lambda) * (v / c.lambda);
      if (std::sqrt(c.s2) * c.lambda < v) c.s2 = std::nextafter(c.s2, 1e9f);
      load(c);
      kv::run().Extinction_Warning_Set = false;
      EXPECT_EQ(corr(c), 1.0f) << model << " " << v;
      for (int32_t j = 1; j <= Npar; ++j) EXPECT_EQ(kv::arrays().DERIV(j), 0.0f);
      EXPECT_TRUE(kv::run().Extinction_Warning_Set);
      EXPECT_EQ(std::string(kv::run().Extinction_Warning.trimmed()),
                " ----> WARNING!: Extinction correction fixed to 1.0 for reflection:     1.00   -2.00    3.50  Check "
                "cell parameters !!!");
    }
  }
  // The derivatives stay finite with E1 = 0 and with E2 = 0 in the Becker-Coppens models.
  c = read_cases().front();
  kv::run().Extinction_Warning_Set = false;
  for (int model : {2, 3}) {
    for (int which : {0, 1}) {
      c.model = model;
      c.E[0] = which == 0 ? 0.0f : 0.7f;
      c.E[1] = which == 1 ? 0.0f : 0.4f;
      c.R1 = 1e-3f, c.A = 0.2f, c.B = 0.1f;
      load(c);
      const float y = corr(c);
      EXPECT_TRUE(std::isfinite(y) && y > 0.0f && y <= 1.0f) << model << " " << which;
      EXPECT_TRUE(std::isfinite(kv::arrays().DERIV(1)) && std::isfinite(kv::arrays().DERIV(2))) << model << " " <<
          which;
      EXPECT_FALSE(kv::run().Extinction_Warning_Set);
    }
  }
}

TEST_F(ExtinctionTest, NegativeExt1IsReplacedWithOneWarningPerRun) {
  ExtCase c = read_cases().front();
  c.E[0] = -0.2f;
  load(c);
  const float y = corr(c);
  EXPECT_EQ(kv::params().Phase_Values(1, kv::PS_Ext1, 1), 1.0e-5f);
  ExtCase d = c;
  d.E[0] = 1.0e-5f;
  load(d);
  EXPECT_EQ(corr(d), y);
  c.E[0] = -0.5f;
  load(c);
  corr(c);
  int warnings = 0;
  for (const std::string& l : lines()) warnings += l.find("negative Ext1") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

TEST_F(ExtinctionTest, TheSearchesUseItByDefault) {
  EXPECT_EQ(kv::search_services().Extinction_Correction, &kv::Extinction_Correction);
}

}  // namespace
