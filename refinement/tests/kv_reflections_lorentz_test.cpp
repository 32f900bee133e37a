// The Lorentz, polarisation and absorption factor against an independent transcription
// (tools/gen_reflection_factor_fixtures.py) over every geometry code and correction.
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/tests/test_support.h"
#include "refinement/tests/kv_reflections_support.h"

namespace {

using kv_test::ReflectionTest;

// Reads named cases of key=value numbers from a fixture file, loads each into the controls of
// pattern 1 and compares the factor that Lorentz_Polar_Absorption returns with the stored L. Every
// value is kept as a list, so scalars and tables go through one parser. A second test needs no
// file: it checks the logarithmic derivative of the cylinder absorption against a central
// difference of the absorption itself.
struct FactorCase {
  std::string name;
  std::map<std::string, std::vector<double>> v;
  // A key left out of a line reads as dflt, so a case names only what differs from zero. A key
  // given with no value holds an empty list, and at(0) then throws.
  double get(const std::string& k, double dflt = 0.0) const {
    auto it = v.find(k);
    return it == v.end() ? dflt : it->second.at(0);
  }
  const std::vector<double>& list(const std::string& k) const { return v.at(k); }
};

std::vector<FactorCase> read_factor_cases() {
  std::ifstream in(murv_test::data_path("reflection_lorentz_factor.txt"));
  std::vector<FactorCase> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    std::string item;
    FactorCase c;
    while (w >> item) {
      const std::size_t eq = item.find('=');
      const std::string key = item.substr(0, eq), value = item.substr(eq + 1);
      if (key == "case") {
        c.name = value;
        continue;
      }
      std::vector<double> list;
      std::istringstream vs(value);
      std::string x;
      while (std::getline(vs, x, ',')) list.push_back(std::stod(x));
      c.v[key] = list;
    }
    out.push_back(c);
  }
  return out;
}

TEST_F(ReflectionTest, LorentzFactorAgreesWithTheIndependentTranscription) {
  const std::vector<FactorCase> cases = read_factor_cases();
  // An unreadable file yields an empty list, and the loop below would then pass without checking a
  // single factor.
  ASSERT_EQ(cases.size(), 29u);
  for (const FactorCase& c : cases) {
    SCOPED_TRACE(c.name);
    kv::Pattern_Controls& p = kv::pat(1);
    p = kv::Pattern_Controls{};
    p.Uni = int32_t(c.get("uni"));
    p.Ilo = int32_t(c.get("ilo"));
    p.Job = int32_t(c.get("job"));
    p.Ins = int32_t(c.get("ins"));
    p.Iabscor = int32_t(c.get("iabscor"));
    p.MuR_Pair(1) = float(c.get("mu1"));
    p.MuR_Pair(2) = float(c.get("mu2"));
    p.Sent0 = float(c.get("sent0"));
    p.PSD = float(c.get("psd"));
    p.Cthm = float(c.get("cthm"));
    p.Rpolarz = float(c.get("rpolarz"));
    p.Cor = int32_t(c.get("cor"));
    p.Corr_Table.Kind = int32_t(c.get("kind"));
    if (c.v.count("tx")) {
      const auto& x = c.list("tx");
      const auto& y = c.list("ty");
      p.Corr_Table.N = int32_t(x.size());
      for (std::size_t i = 0; i < x.size(); ++i) {
        p.Corr_Table.S(int32_t(i) + 1) = float(x[i]);
        p.Corr_Table.A(int32_t(i) + 1) = float(y[i]);
      }
    }
    if (c.v.count("coef")) {
      const auto& a = c.list("coef");
      p.Corr_Table.N = int32_t(a.size());
      for (std::size_t i = 0; i < a.size(); ++i) p.Corr_Table.A(int32_t(i) + 1) = float(a[i]);
    }
    if (c.v.count("rmua")) {
      const auto& r = c.list("rmua");
      for (std::size_t j = 0; j < r.size(); ++j) kv::php(int32_t(j) + 1, 1).Rmua = float(r[j]);
    }
    gv(kv::GS_Lambda) = float(c.get("twosb"));
    // The file gives 2theta in degrees: tth = 90 becomes th = 45, and sine and cosine are both
    // 0.7071.
    const float th = float(c.get("tth")) / 2.0f;
    const float sinth = std::sin(th * 0.017453292f), costh = std::cos(th * 0.017453292f);
    // Starts at an impossible value, so a call that leaves L unset cannot match a positive
    // expected factor.
    float L = -1.0f;
    kv::Lorentz_Polar_Absorption(int32_t(c.get("phase", 1)), 1, float(c.get("r")), sinth, costh,
                                 float(c.get("position")), L, int32_t(c.get("w", 1)));
    const double expect = c.get("L");
    EXPECT_TRUE(std::isfinite(L));
    // Relative tolerance with a floor: an expected 2 allows 6e-5, an expected 0 still allows 3e-8.
    EXPECT_NEAR(L, expect, 3e-5 * std::max(std::fabs(expect), 1e-3));
  }
}

TEST(Cylinder_Absorption, LogDerivativeIsTheSlopeInBothRanges) {
  for (float s : {0.2f, 0.5f, 0.9f}) {
    const kv::CylinderCoefficients c = kv::cylinder_coefficients(s);
    for (float mu : {0.5f, 2.0f, 4.0f, 8.0f}) {
      const float h = 1e-3f;
      const float slope = (std::log(kv::cylinder_absorption(c, mu + h)) - std::log(
          kv::cylinder_absorption(c, mu - h))) /
                          (2.0f * h);
      // The bound is 2e-3 absolute up to a slope of 1 and relative beyond it.
      EXPECT_NEAR(kv::cylinder_absorption_dlog(c, mu), slope, 2e-3f * std::max(1.0f, std::fabs(slope)))
          << s << " " << mu;
    }
  }
}

}  // namespace
