// The walk of integrated data on small cases: one companion counter over the pattern's phases
// for the least squares, the simulations and the statistics, the stop before the generated
// rows, groups of negative lines only for powder-like data, the flipping-ratio branch, the
// scale-estimate ratio with its companions, and the simulation's unscaled values and stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "refinement/integrated/kv_sxtal.h"
#include "refinement/state/kv_search.h"
#include "refinement/tests/kv_derivative_check.h"
#include "refinement/tests/kv_integrated_sxtal_support.h"
#include "runtime/errors.h"

namespace {

void rigid_sa_kernel(const kv::KernelCall& call, float& F2, const kv::SfacOptions&) {
  F2 = 3.0f + call.hkl[0] * call.hkl[0];
}
void flipping_ratio(const kv::KernelCall& call, float& F2, const kv::SfacOptions&) {
  const kv::HklReal3& h = call.hkl;
  F2 = 1.0f + 0.1f * h[1];
}

class WalkTest : public kv_test::SxtalTest {
 protected:
  // Phases 1..n of one atom each (atom p of phase p), rows[p - 1] reflections (h, k, l, IWW).
  void phases(const std::vector<std::vector<std::array<int32_t, 4>>>& rows, float xl2 = 0.1f) {
    kv::runc().Nph = int32_t(rows.size());
    kv::pat(1).W_PAT = 1.0f;
    kv::Refinement_Arrays& a = kv::arrays();
    kv::Param_State& p = kv::params();
    int32_t row = top();
    for (int32_t ph = 1; ph <= int32_t(rows.size()); ++ph) {
      kv::Phase_Controls& f = kv::ph(ph);
      f.Nat = 1, f.Jbt = 0, f.Nsym = 1, f.Cen = 1;
      kv::Phase_Pattern_Controls& pp = kv::php(ph, 1);
      pp.Contrib = 1, pp.Irf = 4, pp.iPow = 1, pp.Jtyp = 1, pp.Lambda = 1.0f, pp.Rmua = 1.0f, pp.Rmub = 0.0f;
      for (int32_t k = 0; k < 3; ++k) p.Phase_Values(ph, kv::PS_Cell_A + k, 1) = 0.04f;
      p.Phase_Values(ph, kv::PS_Scale, 1) = 1.5f;
      p.Phase_Numbers(ph, kv::PS_Scale, 1) = ph;
      p.Phase_Codes(ph, kv::PS_Scale, 1) = 1.0f;
      p.Phase_Values(ph, kv::PS_Half_Lambda, 1) = xl2;
      p.Atom_Values(ph, kv::AS_X) = 0.1f * float(ph), p.Atom_Values(ph, kv::AS_Y) = 0.2f;
      p.Atom_Values(ph, kv::AS_Z) = 0.3f, p.Atom_Values(ph, kv::AS_Occ) = 2.0f;
      kv::NREF_Int(ph, 1) = int32_t(rows[std::size_t(ph - 1)].size());
      for (const auto& r : rows[std::size_t(ph - 1)]) {
        a.IREFS(row, 1) = kv::irefs_code(ph, 1, r[0], r[1], r[2]);
        a.IHKL(row, 1) = 0, a.ICOD(row, 1) = 1, a.IWW(row, 1) = r[3];
        a.FOBS(row, 1) = 40.0f, a.SIGM(row, 1) = 1.0f;
        --row;
      }
    }
    kv::codes().Refined_Count = int32_t(rows.size());
  }
  // The stand-in's F2 of phase ph at h.
  static float f2(int32_t ph, const kv::HklReal3& h) {
    float v = 0;
    kv_test::standin_nuclear({1, 1, ph, 1, 1, ph - 1, 1, h, 0.01f * (h[0] * h[0] + h[1] * h[1] + h[2] * h[2])}, v, {});
    return v;
  }
};

TEST_F(WalkTest, OneCompanionCounterOverThePhases) {
  phases({{{1, 0, 0, 1}, {0, 1, 0, 0}, {1, 1, 0, 1}}, {{0, 0, 1, 1}, {1, 0, 1, 1}}});
  clear_normal_equations(2);
  kv::Sxtal_Intensities_Lsq(1, 2);
  const kv::Refinement_Arrays& a = kv::arrays();
  // S = 5 rows; companions at MaxREFLX - 5 - c in the order of the walk.
  const int32_t S = 5;
  const struct {
    int32_t c, ph;
    kv::HklReal3 h;
  } want[] = {{1, 1, {2, 0, 0}}, {2, 1, {2, 2, 0}}, {3, 2, {0, 0, 2}}, {4, 2, {2, 0, 2}}};
  for (const auto& w : want) EXPECT_FLOAT_EQ(a.FF(top() - S - w.c, 1), f2(w.ph, w.h)) << "companion " << w.c;
  // The statistics of phase 2 find its companions after phase 1's.
  std::vector<kv::SxtalWalkRow> seen;
  kv::sxtal_listing_links().Reflection_Line = [&](const kv::SxtalWalkRow& r) { seen.push_back(r); };
  kv::Sxtal_Statistics(1, 2, 1, 1);
  ASSERT_EQ(seen.size(), 2u);
  const float t = 1.5f;
  EXPECT_FLOAT_EQ(seen[0].calc, t * f2(2, {0, 0, 1}) + t * 0.1f * a.FF(top() - S - 3, 1));
  EXPECT_FLOAT_EQ(seen[1].calc, t * f2(2, {1, 0, 1}) + t * 0.1f * a.FF(top() - S - 4, 1));
  // The simulations write the companions at the same rows.
  std::array<float, 16> ratio{};
  kv::arrays().FF(top() - S - 4, 1) = -1.0f;
  kv::Simulate_Flipping_Ratios(1, ratio);
  EXPECT_FLOAT_EQ(a.FF(top() - S - 4, 1), f2(2, {2, 0, 2}));
  // The ratio of phase 1: observed over calculated sums, companions included.
  float calc = 0;
  for (int32_t r = top(); r > top() - 3; --r) calc += t * a.FF(r, 1);
  calc += t * 0.1f * (a.FF(top() - S - 1, 1) + a.FF(top() - S - 2, 1));
  EXPECT_NEAR(ratio[0], 120.0f / calc, 1e-6f * ratio[0]);
  EXPECT_EQ(ratio[2], 0.0f);
}

TEST_F(WalkTest, ACompanionReachingTheGeneratedRowsStops) {
  phases({{{1, 0, 0, 0}, {1, 1, 0, 1}}});
  kv::NREF(1, 1) = top() - 2 - 1;  // generated rows up to the first companion's
  EXPECT_THROW(kv::Sxtal_Intensities_Lsq(1, 1), fio::ProgramStop);
  bool stopped = false;
  for (const auto& e : sink_->events) stopped = stopped || (e.kind == kv::RecordingSink::Kind::Stop_Box &&
                                                            e.text.find("Too many reflections") != std::string::npos);
  EXPECT_TRUE(stopped);
  kv::NREF(1, 1) = top() - 2 - 2;
  EXPECT_NO_THROW(kv::Sxtal_Intensities_Lsq(1, 1));
}

TEST_F(WalkTest, NegativeLinesGroupOnlyPowderLikeData) {
  phases({{{1, 0, 0, 0}, {0, 1, 1, 0}}}, 0.0f);
  kv::Refinement_Arrays& a = kv::arrays();
  a.FOBS(top(), 1) = -1.0f;
  a.FOBS(top() - 1, 1) = 50.0f;
  for (int32_t ipow : {1, 0}) {
    kv::php(1, 1).iPow = ipow;
    clear_normal_equations(1);
    kv::Sxtal_Intensities_Lsq(1, 1);
    const float I1 = 1.5f * a.FF(top(), 1), I2 = 1.5f * a.FF(top() - 1, 1);
    // dI/dScale = FF: one observation of both lines, or the second line alone.
    const float acc = ipow ? a.FF(top(), 1) + a.FF(top() - 1, 1) : a.FF(top() - 1, 1);
    const float delta = ipow ? 50.0f - (I1 + I2) : 50.0f - I2;
    EXPECT_NEAR(a.VX(1), delta * acc, 1e-5f * std::abs(delta * acc)) << "iPow " << ipow;
    EXPECT_NEAR(a.RJAC(1, 1), acc * acc, 1e-5f * acc * acc) << "iPow " << ipow;
  }
}

TEST_F(WalkTest, FlippingRatiosHaveNoScale) {
  phases({{{1, 2, 0, 0}, {0, 3, 1, 0}}}, 0.0f);
  kv::ph(1).Jbt = -10;
  kv::php(1, 1).Itypdata = 2;
  kv::search_services().Aspherical_Sfac = flipping_ratio;
  kv::arrays().CORR(top(), 1) = 0.5f;
  clear_normal_equations(1);
  kv::Sxtal_Intensities_Lsq(1, 1);
  const kv::Refinement_Arrays& a = kv::arrays();
  EXPECT_FLOAT_EQ(a.FF(top(), 1), 1.2f);
  EXPECT_EQ(a.CORR(top(), 1), 1.0f);
  EXPECT_EQ(a.RJAC(1, 1), 0.0f) << "no scale derivative";
  // Simulated flipping ratios replace the observations.
  kv::runc().Cry = 4;
  std::array<float, 16> ratio{};
  kv::Simulate_Flipping_Ratios(1, ratio);
  EXPECT_FLOAT_EQ(a.FOBS(top() - 1, 1), 1.3f);
  EXPECT_FLOAT_EQ(ratio[0], 1.0f);
}

TEST_F(WalkTest, SimulationLeavesValuesUnscaledAndStopsWithoutAKernel) {
  phases({{{1, 0, 0, 0}, {2, 1, 0, 0}}}, 0.0f);
  kv::runc().Cry = 4;
  kv::ph(1).Jbt = 4;
  kv::search_services().Sfac_Rigid_Body_SA = rigid_sa_kernel;
  kv::Refinement_Arrays& a = kv::arrays();
  for (float scale : {1.0f, 2.0f}) {
    kv::params().Phase_Values(1, kv::PS_Scale, 1) = scale;
    a.CORR(top(), 1) = 0.0f;
    kv::Simulate_Sxtal_Intensities(1);
    EXPECT_EQ(a.FF(top(), 1), 4.0f);
    EXPECT_EQ(a.FF(top() - 1, 1), 7.0f);
    EXPECT_EQ(a.CORR(top(), 1), 1.0f);
  }
  for (int32_t job : {15, -15, 2}) {
    kv::ph(1).Jbt = job;
    EXPECT_THROW(kv::Simulate_Sxtal_Intensities(1), fio::ProgramStop) << job;
  }
}

}  // namespace

namespace {

// The engine's own calculated observations (the statistics' group sums) against its normal
// equations: J by central differences of those sums, for every parameter of the fixture's
// data set with three domains, unit weights (Iwg other: 1/sigma^2 times Rmua W_PAT).
class OwnDifferencesTest : public kv_test::SxtalTest {};

TEST_F(OwnDifferencesTest, NormalMatrixOfTheImplementedIntensities) {
  const kv_test::SxtalFixture f = kv_test::read_sxtal_fixture();
  kv_test::SxtalFixture::Case c = f.cases.back();  // the domain variant
  c.iwg = 0, c.rmuc = 0;
  load(f, c);
  // The observations: (row, group sum) of every closing line above the cut.
  auto observations = [&] {
    clear_normal_equations(f.npar);
    kv::Sxtal_Intensities_Lsq_Dom(1, f.npar);
    std::vector<std::pair<int32_t, double>> obs;
    kv::sxtal_listing_links().Reflection_Line = [&](const kv::SxtalWalkRow& r) {
      if (!r.member && kv::arrays().ICOD(r.row, 1) != 0 &&
          kv::arrays().FOBS(r.row, 1) >= f.rmub * kv::arrays().SIGM(r.row, 1))
        obs.emplace_back(r.row, double(r.group_calc));
    };
    kv::Sxtal_Statistics(1, 1, 1, 1);
    kv::sxtal_listing_links().Reflection_Line = nullptr;
    return obs;
  };
  // Parameter j's places: its atom slots and phase slots, moved by their multipliers.
  auto shift = [&](int32_t j, float d) {
    kv::Param_State& p = kv::params();
    for (int32_t a = 1; a <= 5; ++a)
      for (int32_t s = 1; s <= 5; ++s)
        if (p.Atom_Numbers(a, s) == j) p.Atom_Values(a, s) += p.Atom_Codes(a, s) * d;
    for (int32_t s = 1; s <= 40; ++s)
      if (p.Phase_Numbers(1, s, 1) == j) p.Phase_Values(1, s, 1) += p.Phase_Codes(1, s, 1) * d;
  };
  const auto base = observations();
  std::vector<double> rjac(std::size_t(f.npar * f.npar));
  std::vector<float> got(std::size_t(f.npar * f.npar));
  for (int32_t j = 1; j <= f.npar; ++j)
    for (int32_t k = 1; k <= f.npar; ++k) got[std::size_t((j - 1) * f.npar + k - 1)] = kv::arrays().RJAC(j, k);
  std::vector<std::vector<double>> J(base.size(), std::vector<double>(std::size_t(f.npar)));
  // Five-point differences (central at d and d/2, extrapolated): steps large against the
  // float rounding of the sums. Every move keeps the same observations above the cut.
  auto sums = [&] {
    const auto obs = observations();
    auto same_row = [](const auto& a, const auto& b) { return a.first == b.first; };
    EXPECT_TRUE(std::equal(obs.begin(), obs.end(), base.begin(), base.end(), same_row))
        << "a move changed the reflections above the cut";
    std::vector<double> v;
    for (const auto& o : obs) v.push_back(o.second);
    return v;
  };
  for (int32_t j = 1; j <= f.npar; ++j) {
    const std::vector<double> col = kv_test::richardson_difference([&](float d) { shift(j, d); }, sums, 4e-3f);
    for (std::size_t n = 0; n < base.size(); ++n) J[n][std::size_t(j - 1)] = col[n];
  }
  for (std::size_t n = 0; n < base.size(); ++n) {
    const float sig = kv::arrays().SIGM(base[n].first, 1);
    const double g = double(f.rmua) * double(f.wpat) / (double(sig) * double(sig));
    for (int32_t j = 0; j < f.npar; ++j)
      for (int32_t k = 0; k < f.npar; ++k)
        rjac[std::size_t(j * f.npar + k)] += g * J[n][std::size_t(j)] * J[n][std::size_t(k)];
  }
  for (int32_t j = 0; j < f.npar; ++j)
    for (int32_t k = j; k < f.npar; ++k) {
      const double scale = std::sqrt(rjac[std::size_t(j * f.npar + j)] * rjac[std::size_t(k * f.npar + k)]);
      EXPECT_NEAR(got[std::size_t(j * f.npar + k)], rjac[std::size_t(j * f.npar + k)], 2e-3 * scale + 1e-9)
          << "RJAC(" << j + 1 << ", " << k + 1 << ")";
    }
}

}  // namespace
