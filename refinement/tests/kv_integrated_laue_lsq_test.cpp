// The Laue intensity least squares: the normal equations of a two-phase pattern against numpy
// (harmonic groups, dropped and open groups, excluded rows, the scale factor a code selects,
// every weighting scheme, the Chi2 scaling and the pattern weight), the phase's own table
// column, phases without generated reflections; the domain form (domain fractions, treated
// phases, pattern weight) and the scale estimate.
#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"
#include "refinement/tests/kv_laue_lsq_support.h"
#include "runtime/errors.h"

namespace {

using kv_test::laue_records;
using kv_test::numbers;
using kv_test::stand_in;

constexpr int32_t NPAR = 5;  // B, scale 1, Ext1, c1, scale 3
constexpr int32_t N_B = 1, N_Scale1 = 2, N_Ext1 = 3, N_C1 = 4, N_Scale3 = 5;

class LaueLsq : public kv_test::LaueLsqTest {
 protected:
  void SetUp() override {
    LaueLsqTest::SetUp();
    laue_phase(1, "-P 2ybc", {5.2f, 7.9f, 9.3f}, {90.0f, 104.5f, 90.0f});
    laue_phase(2, "-P 2ybc", {5.2f, 7.9f, 9.3f}, {90.0f, 104.5f, 90.0f});
  }

  // The fixture of tools/gen_laue_lsq_fixtures.py in the state.
  void load_fixture() {
    const std::vector<double> par = numbers(laue_records("lsq.tsv", "PAR")[0][2]);
    const std::vector<double> range = numbers(laue_records("lsq.tsv", "PAR")[0][1]);
    lambda_range(1, float(range[0]), float(range[1]));
    kv::Pattern_Controls& c = kv::pat(1);
    c.Lambda_norm = float(range[2]);
    c.Inc_Spect = 1;
    c.Abs_Model = 0;
    c.Det_Eff = 0;
    stand_in().B = float(par[0]);
    stand_in().B_Number = N_B;
    for (int32_t k = 1; k <= 2; ++k) {
      kv::ph(k).Ext_Model = 1;
      refine_phase(k, kv::PS_Scale, float(par[1]), N_Scale1, 0.5f);
      refine_phase(k, 3, float(par[2]), N_Scale3, 1.0f);
      refine_phase(k, 13, float(par[3]), N_Ext1, 1.0f);
    }
    gv(41) = float(par[4]);
    gn(41) = N_C1;
    kv::params().Global_Codes(41, 1) = 1.0f;
    const auto gen = laue_records("lsq.tsv", "GEN");
    const auto obs = laue_records("lsq.tsv", "OBS");
    int32_t ngen[3] = {0, 0, 0}, nobs[3] = {0, 0, 0};
    for (const auto& g : gen) ++ngen[std::stoi(g[1])];
    for (const auto& o : obs) ++nobs[std::stoi(o[1])];
    laue_table(2, std::max(ngen[1], ngen[2]));
    kv::Integrated_State& s = kv::integrated();
    for (int32_t k = 1; k <= 2; ++k) {
      s.LAUE_NREF(k) = ngen[k];
      kv::NREF_Int(k, 1) = nobs[k];
    }
    for (const auto& g : gen) {
      const int32_t k = std::stoi(g[1]), a = std::stoi(g[2]);
      const std::vector<double> h = numbers(g[3]);
      for (int32_t q = 1; q <= 3; ++q) s.LAUE_HKL(q, a, k) = int32_t(h[std::size_t(q - 1)]);
      s.LAUE_STL(a, k) = std::stof(g[4]);
      stand_in().F0[{k, a}] = std::stof(g[5]);
      s.LAUE_USED(a, k) = uint8_t(std::stoi(g[6]));
    }
    for (const auto& o : obs) {
      const int32_t k = std::stoi(o[1]), r = block_row(k, std::stoi(o[2]));
      A().KR(r, 1) = std::stoi(o[3]);
      A().ICOD(r, 1) = std::stoi(o[4]);
      A().FOBS(r, 1) = std::stof(o[5]);
      A().SIGM(r, 1) = std::stof(o[6]);
      A().REFS(r, 3, 1) = std::stof(o[7]);
      A().REFS(r, 4, 1) = std::stof(o[8]);
      A().REFS(r, 5, 1) = std::stof(o[9]);
      A().BETI(r, 1) = std::stof(o[10]);
      A().FF(r, 1) = -7.0f;  // cleared by the call
    }
  }
  static void refine_phase(int32_t k, int32_t slot, float value, int32_t n, float m) {
    pv(k, slot) = value;
    pn(k, slot) = n;
    kv::params().Phase_Codes(k, slot, 1) = m;
  }
  static void apply_case(const std::vector<std::string>& c) {
    const std::vector<double> w = numbers(c[2]), v = numbers(c[3]);
    kv::pat(1).Iwg = int32_t(w[0]);
    kv::WeightingRecord& rec = A().WGHT(1);
    rec.a = float(w[1]), rec.b = float(w[2]), rec.c = float(w[3]);
    rec.d = float(w[4]), rec.e = float(w[5]), rec.f = float(w[6]);
    for (int32_t k = 1; k <= 2; ++k) {
      kv::php(k, 1).Rmua = float(v[0]);
      kv::php(k, 1).Rmub = float(v[1]);
      kv::php(k, 1).Rmuc = float(v[2]);
      kv::integrated().CHI2_PHASE(k, 1) = float(v[3]);
      kv::integrated().MEAN_VARIANCE(k, 1) = float(v[5]);
    }
    kv::pat(1).W_PAT = float(v[4]);
  }
};

// Every weighting case: VX and the upper triangle of RJAC equal numpy's sums built from central
// differences of the group totals, so D(i) of every group is dT/dp_i.
TEST_F(LaueLsq, NormalEquationsEqualNumpyForEveryWeightingScheme) {
  load_fixture();
  const auto cases = laue_records("lsq.tsv", "CASE");
  ASSERT_EQ(cases.size(), 8u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c[1]);
    apply_case(c);
    clear_normal_equations();
    kv::Laue_Intensities_Lsq(1, NPAR);
    std::vector<double> vx;
    std::vector<std::vector<double>> rj;
    for (const auto& v : laue_records("lsq.tsv", "VX"))
      if (v[1] == c[1]) vx = numbers(v[2]);
    for (const auto& v : laue_records("lsq.tsv", "RJAC"))
      if (v[1] == c[1]) rj.push_back(numbers(v[3]));
    ASSERT_EQ(rj.size(), 5u);
    for (int32_t i = 1; i <= NPAR; ++i) {
      // float32 sums of terms of both signs: the tolerance follows the size of the terms.
      const double scale_i = std::sqrt(rj[std::size_t(i - 1)][std::size_t(i - 1)]);
      EXPECT_NEAR(A().VX(i), vx[std::size_t(i - 1)], 2e-4 * std::fabs(vx[std::size_t(i - 1)]) + 1e-4 * scale_i * 100.0)
          << "VX " << i;
      for (int32_t j = 1; j <= NPAR; ++j) {
        const double ref = rj[std::size_t(i - 1)][std::size_t(j - 1)];
        const double sj = std::sqrt(rj[std::size_t(j - 1)][std::size_t(j - 1)]);
        if (j < i) EXPECT_EQ(A().RJAC(i, j), 0.0f) << "lower triangle " << i << "," << j;
        else EXPECT_NEAR(A().RJAC(i, j), ref, 3e-4 * scale_i * sj) << "RJAC " << i << "," << j;
      }
    }
  }
}

// F2 and CORR of every linked row, FF 0 and CORR 1 for ICOD 0; one kernel call per observed
// generated reflection; the records of the last phase with their wavelengths.
TEST_F(LaueLsq, RowsRecordsAndOneKernelCallPerGeneratedReflection) {
  load_fixture();
  apply_case(laue_records("lsq.tsv", "CASE")[0]);
  kv::Laue_Intensities_Lsq(1, NPAR);
  int32_t used = 0;
  for (const auto& g : laue_records("lsq.tsv", "GEN")) used += std::stoi(g[6]);
  EXPECT_EQ(stand_in().calls, used);
  for (const auto& w : laue_records("lsq.tsv", "ROW")) {
    const int32_t r = block_row(std::stoi(w[1]), std::stoi(w[2]));
    SCOPED_TRACE("phase " + w[1] + " row " + w[2]);
    EXPECT_NEAR(A().FF(r, 1), std::stod(w[3]), 2e-5 * std::stod(w[3]));
    EXPECT_NEAR(A().CORR(r, 1), std::stod(w[4]), 2e-5 * std::stod(w[4]));
  }
  // Rows passed over keep nothing: FF was cleared for the whole column at entry.
  for (const auto& o : laue_records("lsq.tsv", "OBS"))
    if (std::stoi(o[3]) == 0 || std::stoi(o[3]) > kv::integrated().LAUE_NREF(std::stoi(o[1]))) {
      EXPECT_EQ(A().FF(block_row(std::stoi(o[1]), std::stoi(o[2])), 1), 0.0f);
    }
  const kv::Integrated_State& s = kv::integrated();
  std::vector<float> lambdas;
  for (const auto& o : laue_records("lsq.tsv", "OBS"))
    if (o[1] == "2" && std::stoi(o[4]) != 0) lambdas.push_back(std::stof(o[9]));
  ASSERT_EQ(s.LAUE_NCOR, int32_t(lambdas.size()));
  for (std::size_t n = 0; n < lambdas.size(); ++n) EXPECT_EQ(s.COR_LAMBDA(int32_t(n + 1)), lambdas[n]);
}

// A phase that is not in the pattern, or has no generated reflections, adds nothing; a phase
// reads its own column of the tables even when an earlier column's phase is not in the pattern.
TEST_F(LaueLsq, PhasesReadTheirOwnColumnAndEmptyPhasesAddNothing) {
  laue_table(2, 3);
  kv::Integrated_State& s = kv::integrated();
  for (int32_t k = 1; k <= 2; ++k) {
    s.LAUE_NREF(k) = 3;
    kv::NREF_Int(k, 1) = 2;
    for (int32_t a = 1; a <= 3; ++a) {
      s.LAUE_USED(a, k) = 1;
      s.LAUE_STL(a, k) = 0.1f * float(a);
      stand_in().F0[{k, a}] = 100.0f * float(k) + float(a);
    }
  }
  kv::php(1, 1).Contrib = 0;  // phase 1 is only in another Laue pattern
  pv(2, kv::PS_Scale) = 1.0f;
  kv::php(2, 1).Rmub = 0.0f;
  for (int32_t j = 1; j <= 2; ++j) {
    const int32_t r = block_row(2, j);
    A().KR(r, 1) = j + 1;
    A().ICOD(r, 1) = 1;
    A().FOBS(r, 1) = 50.0f;
    A().SIGM(r, 1) = 1.0f;
    A().REFS(r, 5, 1) = 1.0f;
  }
  pn(2, kv::PS_Scale) = 1;
  kv::params().Phase_Codes(2, kv::PS_Scale, 1) = 1.0f;
  clear_normal_equations();
  kv::Laue_Intensities_Lsq(1, 2);
  EXPECT_FLOAT_EQ(A().FF(block_row(2, 1), 1), 202.0f * std::exp(-0.0f));
  EXPECT_FLOAT_EQ(A().FF(block_row(2, 2), 1), 203.0f);
  EXPECT_EQ(stand_in().calls, 3);  // phase 2's three reflections only
  EXPECT_NE(A().RJAC(1, 1), 0.0f);

  // No generated reflections: FF cleared, the normal equations untouched.
  s.LAUE_NREF(2) = 0;
  A().FF(block_row(2, 1), 1) = 5.0f;
  clear_normal_equations();
  kv::Laue_Intensities_Lsq(1, 2);
  EXPECT_EQ(A().FF(block_row(2, 1), 1), 0.0f);
  EXPECT_EQ(A().VX(1), 0.0f);
  EXPECT_EQ(A().RJAC(1, 1), 0.0f);
}

// The magnetic part is kept per generated reflection and written for each observed row linked
// to it, where the statistics read it (not at the generated reflection's number).
TEST_F(LaueLsq, MagneticPartKeptForTheObservedRows) {
  laue_table(1, 4);
  kv::Integrated_State& s = kv::integrated();
  s.LAUE_NREF(1) = 4;
  kv::NREF_Int(1, 1) = 3;
  kv::ph(1).Jbt = 1;
  kv::kernel_table().Sfac_Magnetic = &kv_test::stand_in_kernel;
  for (int32_t a = 1; a <= 4; ++a) {
    s.LAUE_USED(a, 1) = 1;
    stand_in().F0[{1, a}] = 10.0f * float(a);
  }
  const kv::Dimensions& d = kv::dims();
  auto tail = [&](int32_t r) -> float& { return A().BK(d.MaxPOINT - d.MaxREFLX + r, 1); };
  const int32_t links[] = {3, 1, 3};
  for (int32_t j = 1; j <= 3; ++j) {
    const int32_t r = block_row(1, j);
    A().KR(r, 1) = links[j - 1];
    A().ICOD(r, 1) = j == 2 ? 0 : 1;
    A().FOBS(r, 1) = 10.0f;
    tail(r) = -1.0f;
  }
  for (int32_t a = 1; a <= 4; ++a) tail(a) = -1.0f;
  kv::Laue_Intensities_Lsq(1, 0);
  EXPECT_EQ(s.LAUE_F2MAG(3, 1), 30.0f);
  EXPECT_EQ(tail(block_row(1, 1)), 30.0f);
  EXPECT_EQ(tail(block_row(1, 2)), 0.0f) << "an excluded row has none";
  EXPECT_EQ(tail(block_row(1, 3)), 30.0f);
  for (int32_t a = 1; a <= 4; ++a) EXPECT_EQ(tail(a), -1.0f) << "generated numbers are not rows";
}

// ---- the domain form and the scale estimate --------------------------------------------------

class LaueDom : public kv_test::LaueLsqTest {
 protected:
  void SetUp() override {
    LaueLsqTest::SetUp();
    laue_phase(1, "-P 2ybc", {5.2f, 7.9f, 9.3f}, {90.0f, 104.5f, 90.0f});
    built_in_extinction_ = bool(kv::laue_services().Extinction_Correction);
    // The stand-in extinction correction: CORR = c(r), no derivatives.
    kv::laue_services().Extinction_Correction = [](int32_t p, int32_t r, int32_t, const kv::HklReal3&, float,
                                                   float) { kv::arrays().CORR(r, p) = 0.5f + 0.01f * float(r % 7); };
    stand_in().B = 0.2f;
    stand_in().B_Number = 1;
  }
  // Rows of phase 1, file order: (hkl, ICOD, Iobs, sigma) with F0 by row.
  struct Row {
    std::array<int32_t, 3> hkl;
    int32_t icod;
    float Iobs, sigma, F0;
  };
  void rows(const std::vector<Row>& v, int32_t k = 1) {
    kv::NREF_Int(k, 1) = int32_t(v.size());
    for (std::size_t j = 0; j < v.size(); ++j) {
      const int32_t r = block_row(k, int32_t(j + 1));
      A().IREFS(r, 1) = kv::irefs_code(k, 1, v[j].hkl[0], v[j].hkl[1], v[j].hkl[2]);
      A().ICOD(r, 1) = v[j].icod;
      A().FOBS(r, 1) = v[j].Iobs;
      A().SIGM(r, 1) = v[j].sigma;
      A().REFS(r, 5, 1) = 1.2f;
      stand_in().F0[{k, r}] = v[j].F0;
    }
  }
  // Icalc of row r after the call, with w the scale times the domain fraction.
  static float icalc(int32_t r, float w) { return w * A().FF(r, 1) * A().CORR(r, 1); }
  bool built_in_extinction_ = false;
};

// Three domain fractions 0.6, 0.3 and the dependent 0.1: a code-3 row lowers both refined
// fractions' derivatives by scale F2, a code-2 row raises its own; the scale's derivative is
// pop F2; the single observation per row gives D = VX / (g (Iobs - T)).
TEST_F(LaueDom, DomainFractionsSelectedByTheCode) {
  kv::ph(1).N_Domains = 3;
  kv::php(1, 1).Irf = 4;
  kv::php(1, 1).Rmua = 1.0f;
  pv(1, kv::PS_Scale) = 2.0f;
  pn(1, kv::PS_Scale) = 2;
  kv::params().Phase_Codes(1, kv::PS_Scale, 1) = 1.0f;
  for (auto [slot, value, n] : {std::tuple{2, 0.6f, 3}, std::tuple{3, 0.3f, 4}}) {
    pv(1, slot) = value;
    pn(1, slot) = n;
    kv::params().Phase_Codes(1, slot, 1) = 1.0f;
  }
  kv::pat(1).W_PAT = 0.5f;  // applies as in the tables form
  for (int32_t icod : {3, 2}) {
    SCOPED_TRACE(icod);
    rows({{{1, 2, 3}, icod, 40.0f, 2.0f, 150.0f}});
    clear_normal_equations();
    kv::Laue_Intensities_Lsq_Dom(1, 4);
    const int32_t r = block_row(1, 1);
    const float pop = icod == 3 ? 0.1f : 0.3f;
    const float T = icalc(r, 2.0f * pop), F2 = A().FF(r, 1), c = A().CORR(r, 1);
    const float g = 0.5f / (2.0f * 2.0f);
    const float D_scale = c * pop * F2;
    const float D_pop1 = icod == 3 ? -c * 2.0f * F2 : 0.0f;
    const float D_pop2 = icod == 3 ? -c * 2.0f * F2 : c * 2.0f * F2;
    EXPECT_NEAR(A().VX(2), (40.0f - T) * g * D_scale, 1e-3f * std::fabs(A().VX(2)));
    EXPECT_NEAR(A().VX(3), (40.0f - T) * g * D_pop1, 1e-3f * std::fabs(A().VX(3)) + 1e-6f);
    EXPECT_NEAR(A().VX(4), (40.0f - T) * g * D_pop2, 1e-3f * std::fabs(A().VX(4)));
    EXPECT_NEAR(A().RJAC(2, 2), g * D_scale * D_scale, 1e-3f * A().RJAC(2, 2));
  }
}

// Phases treated: |Irf| 4 (also -4), Irf 0 only in a Cry 4 run; a phase without domain
// fractions takes the scale factor its code selects; a +-10 fundamental row keeps t = 0.
TEST_F(LaueDom, TreatedPhasesAndScaleWithoutFractions) {
  kv::php(1, 1).Rmua = 1.0f;
  pv(1, kv::PS_Scale) = 1.0f;
  pv(1, 3) = 4.0f;
  rows({{{1, 0, 0}, -3, 40.0f, 2.0f, 10.0f}});
  const int32_t r = block_row(1, 1);
  for (auto [irf, cry, treated] : {std::tuple{-4, 0, true}, std::tuple{4, 0, true}, std::tuple{0, 0, false},
                                   std::tuple{0, 4, true}}) {
    SCOPED_TRACE(std::to_string(irf) + " cry " + std::to_string(cry));
    kv::php(1, 1).Irf = irf;
    kv::runc().Cry = cry;
    stand_in().calls = 0;
    A().FF(r, 1) = -1.0f;
    kv::Laue_Intensities_Lsq_Dom(1, 1);
    EXPECT_EQ(stand_in().calls, treated ? 1 : 0);
    if (treated) {
      EXPECT_GT(A().FF(r, 1), 0.0f);
    }
  }
  // Without fractions the code's scale (slot 3 = 4.0) multiplies the structure derivative.
  kv::runc().Cry = 0;
  kv::php(1, 1).Irf = 4;
  clear_normal_equations();
  kv::Laue_Intensities_Lsq_Dom(1, 1);
  const float F2 = A().FF(r, 1), c = A().CORR(r, 1);
  const float stl2 = 0.25f * pv(1, kv::PS_Cell_A);
  const float D_B = c * 4.0f * (-2.0f * stl2 * F2);
  EXPECT_NEAR(A().RJAC(1, 1), D_B * D_B / 4.0f, 1e-3f * A().RJAC(1, 1));
}

TEST_F(LaueDom, DomainFormNeedsTheExtinctionCorrection) {
  EXPECT_TRUE(built_in_extinction_) << "the single-crystal correction is built in";
  kv::laue_services().Extinction_Correction = nullptr;
  kv::php(1, 1).Irf = 4;
  rows({{{1, 0, 0}, 1, 40.0f, 2.0f, 10.0f}});
  EXPECT_THROW(kv::Laue_Intensities_Lsq_Dom(1, 1), fio::ProgramStop);
  EXPECT_NE(stop_text().find("Extinction_Correction"), std::string::npos);
}

// The estimate: sum of the observed groups' Iobs over their calculated totals (members summed,
// dropped groups left out); phases not treated keep their entry.
TEST_F(LaueDom, ScaleEstimateOverObservedGroups) {
  kv::php(1, 1).Irf = 4;
  kv::php(1, 1).Rmub = 3.0f;
  pv(1, kv::PS_Scale) = 1.5f;
  pv(1, 2) = 0.5f;  // scale factor 2
  rows({{{1, 0, 0}, 1, 100.0f, 2.0f, 80.0f},   // observed
        {{2, 0, 0}, 1, -1.0f, 1.0f, 30.0f},    // member
        {{3, 0, 0}, 2, 60.0f, 2.0f, 20.0f},    // closes the group (scale factor 2)
        {{4, 0, 0}, 1, -1.0f, 1.0f, 50.0f},    // member of a dropped group
        {{1, 1, 0}, 1, 4.0f, 2.0f, 40.0f},     // below 3 sigma
        {{1, 2, 0}, 0, 30.0f, 2.0f, 99.0f}});  // excluded row, observed
  kv::runc().Nph = 2;
  std::vector<float> R{-1.0f, -9.0f};
  kv::Estimate_Phase_Scale(1, R);
  auto ic = [&](int32_t j, float scale) { return icalc(block_row(1, j), scale); };
  const float calc = ic(1, 1.5f) + ic(2, 1.5f) + ic(3, 0.5f);
  EXPECT_NEAR(R[0], (100.0f + 60.0f + 30.0f) / calc, 1e-5f * R[0]);
  EXPECT_EQ(R[1], -9.0f);
}

}  // namespace
