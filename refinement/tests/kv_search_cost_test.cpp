// The search cost on small configurations with stand-in kernels: the reflection form (groups,
// scale selectors, the weighting schemes of the chi-square, the scale refit, the plot arrays),
// the profile-point form (coefficients paired in reverse), the kernel choice by job with the
// magnetic store, domains and chirality, and the configurations that cannot be rated.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "refinement/control_file/kv_spr_file.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/search/kv_searches.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/state/kv_setup.h"
#include "refinement/tests/kv_test_support.h"

namespace {

// The stand-in kernels return a value per reflection; the magnetic ones note their options.
std::map<int32_t, float> nuclear_f2, magnetic_f2;
struct Call {
  bool chirality;
  int32_t d11;
  bool translation;
  char option;
  bool cache;
};
std::vector<Call> magnetic_calls;

void rigid_stand_in(const kv::KernelCall& call, float& f2, const kv::SfacOptions&) {
  const int32_t r = call.row;
  f2 = nuclear_f2[r];
}
void magnetic_stand_in(const kv::KernelCall& call, float& f2, const kv::SfacOptions& o) {
  const int32_t r = call.row;
  magnetic_calls.push_back({o.Chirality, o.D ? (*o.D)[0][0] : 0, o.t.has_value(), o.Option.value_or('-'),
                            o.First_Reflection.has_value()});
  f2 = magnetic_f2[r] * (o.Chirality ? 2.0f : 1.0f) * (o.D ? float((*o.D)[0][0]) : 1.0f);
}

constexpr float unrated = 9.9999e34f;

class SearchCost : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    kv::Dimensions& d = kv::dims();
    d.MaxREFLX = 20, d.MaxPOINT = 100, d.MaxPARAM = 20, d.MaxOVERL = 8, d.npatt = 1;
    kv::Allocate_Refinement_Arrays();
    kv::runc().Nph = 1;
    kv::ph(1).Jbt = 4;
    kv::ph(1).Nat = 1;
    kv::search_services().Sfac_Rigid_Body_SA = rigid_stand_in;
    kv::search_services().Sfac_Magnetic_Opt = magnetic_stand_in;
    kv::search_services().Sfac_Magnetic_Basis_Opt = magnetic_stand_in;
    nuclear_f2.clear(), magnetic_f2.clear(), magnetic_calls.clear();
  }
  // Reflection o of pattern 1: calculated value, observation (negative: shared with the next),
  // sigma, selector, correction.
  void refl(int32_t o, float f2, float fobs, float sig = 1.0f, int32_t icod = 1, float corr = 1.0f) {
    kv::Refinement_Arrays& ra = kv::arrays();
    nuclear_f2[o] = f2;
    ra.FOBS(o, 1) = fobs, ra.SIGM(o, 1) = sig, ra.ICOD(o, 1) = icod, ra.CORR(o, 1) = corr;
    ra.IREFS(o, 1) = kv::irefs_code(1, 1, o, 0, 0);
    ra.REFS(o, 4, 1) = 0.05f * float(o);
  }
  float scale(int32_t slot) { return kv::params().Phase_Values(1, slot, 1); }
  float cost(int32_t high, int32_t low, float total, bool plot = false) {
    float c = -1;
    if (plot) {
      kv::Anneal_Cost(1, 1, 0, high, low, total, c, "plot");
    } else {
      kv::Anneal_Cost(1, 1, 0, high, low, total, c);
    }
    return c;
  }
};

TEST_F(SearchCost, ReflectionFormGroupsAndScales) {
  kv::params().Phase_Values(1, 1, 1) = 2.0f;   // selector 1
  kv::params().Phase_Values(1, 12, 1) = 3.0f;  // selector 6
  kv::params().Phase_Values(1, 20, 1) = 0.5f;  // selector 7
  kv::params().Phase_Values(1, 38, 1) = 4.0f;  // selector 24
  // Slot 10 alone; 9 and 8 share the observation that 8 closes; 7 is left out by its selector
  // 0 (its observation ignored); 6 with selector 6 and a correction; 5 with selector 7;
  // 4 with selector 24; 3 and 2 form an open run at the low end.
  refl(10, 5.0f, 12.0f);
  refl(9, 1.0f, -1.0f);
  refl(8, 2.0f, 5.0f);
  refl(7, 100.0f, 1.0f, 1.0f, 0);
  refl(6, 1.0f, 4.0f, 1.0f, 6, 0.5f);
  refl(5, 4.0f, 2.5f, 1.0f, 7);
  refl(4, 1.0f, 3.0f, 1.0f, 24);
  refl(3, 1.0f, -1.0f);
  refl(2, 1.0f, -1.0f);
  // Groups: 10 -> 10 vs 12; 9+8 -> 6 vs 5; 6 -> 1.5 vs 4; 5 -> 2 vs 2.5; 4 -> 4 vs 3.
  const float total = 26.5f;
  const float r = cost(10, 2, total, true);
  EXPECT_FLOAT_EQ(r, 100.0f * (2 + 1 + 2.5f + 0.5f + 1) / total);
  EXPECT_EQ(kv::arrays().FF(7, 1), 100.0f);  // computed, but not in the cost
  EXPECT_EQ(kv::data().NPTS(1), 5);
  const kv::Refinement_Arrays& ra = kv::arrays();
  EXPECT_EQ((std::vector<float>{ra.Y(1, 1), ra.Y(2, 1), ra.Y(3, 1), ra.Y(4, 1), ra.Y(5, 1)}),
            (std::vector<float>{12, 5, 4, 2.5f, 3}));
  EXPECT_EQ((std::vector<float>{ra.YC(1, 1), ra.YC(2, 1), ra.YC(3, 1), ra.YC(4, 1), ra.YC(5, 1)}),
            (std::vector<float>{10, 6, 1.5f, 2, 4}));
  EXPECT_EQ(ra.TXV(2, 1), ra.REFS(8, 4, 1));
  // An empty range costs 0 and plots nothing.
  EXPECT_EQ(cost(1, 2, total, true), 0.0f);
  EXPECT_EQ(kv::data().NPTS(1), 0);

  // The scale refit: every scale slot times observed / calculated total; a second call with
  // the same configuration gives the same cost.
  kv::runc().Nscalef = 1;
  const float before = scale(1);
  const float first = cost(10, 2, total);
  const float calc = 10 + 6 + 1.5f + 2 + 4 + 2 + 2;  // the open run counts in the total
  EXPECT_FLOAT_EQ(scale(1), before * total / calc);
  EXPECT_FLOAT_EQ(scale(38), 4.0f * total / calc);
  EXPECT_FLOAT_EQ(cost(10, 2, total), first);
  // A zero calculated total keeps the scales.
  for (int32_t o = 2; o <= 10; ++o) nuclear_f2[o] = 0;
  const float kept = scale(1);
  cost(10, 2, total);
  EXPECT_EQ(scale(1), kept);
}

TEST_F(SearchCost, ChiSquareByWeightingScheme) {
  kv::runc().use_chi2 = true;
  kv::params().Phase_Values(1, 1, 1) = 1.0f;
  refl(5, 10.0f, 12.0f, 2.0f);
  refl(4, 6.0f, 5.0f, 0.5f);
  kv::Nobserv(1, 1) = 5;
  kv::setup().NPAR_PHASE(1) = 3;
  kv::MeanVariance(1, 1) = 4.0f;
  kv::Refinement_Arrays& ra = kv::arrays();
  ra.WGHT(1) = {true, 0.1f, 0.2f, 0.0f, 0.3f, 0.4f, 0.6f};
  const double s5 = ra.REFS(5, 4, 1), s4 = ra.REFS(4, 4, 1);
  auto w3 = [&](double fo, double fc, double sig, double s) {
    const double p = 0.6 * fo + 0.4 * fc;
    return 0.4 * s + 0.3 + (0.1 * p) * (0.1 * p) + 0.2 * p + sig * sig;
  };
  const struct {
    int32_t iwg;
    float c;
    double want;
  } rows[] = {
      {0, 0, (4.0 / 4 + 1.0 / 0.25) / 2},
      {1, 0, (4.0 / 4 + 1.0 / 4) / 2},
      {2, 0, (4.0 / (4 + 0.04 * std::pow((12 + 20) / 3.0, 2)) + 1.0 / (0.25 + 0.04 * std::pow((5 + 12) / 3.0, 2))) / 2},
      {3, 0, (4.0 / w3(12, 10, 2, s5) + 1.0 / w3(5, 6, 0.5, s4)) / 2},
      {3, 0.5f, (std::exp(0.5 * s5 * s5) * 4.0 / w3(12, 10, 2, s5) + std::exp(0.5 * s4 * s4) / w3(5, 6, 0.5, s4)) / 2},
      {3, -0.5f,
       ((1 - std::exp(-0.5 * s5 * s5)) * 4.0 / w3(12, 10, 2, s5) + (1 - std::exp(-0.5 * s4 * s4)) / w3(5, 6, 0.5, s4)) /
           2},
      {3, 5e-5f, (4.0 / w3(12, 10, 2, s5) + 1.0 / w3(5, 6, 0.5, s4)) / 2},  // |c| <= 1e-4: q = 1
  };
  for (const auto& r : rows) {
    SCOPED_TRACE("Iwg " + std::to_string(r.iwg) + " c " + std::to_string(r.c));
    kv::pat(1).Iwg = r.iwg;
    ra.WGHT(1).c = r.c;
    EXPECT_NEAR(cost(5, 4, 17), r.want, 1e-5 * r.want);
  }
  // No degrees of freedom, or a zero variance: the configuration cannot be rated.
  kv::pat(1).Iwg = 0;
  kv::setup().NPAR_PHASE(1) = 5;
  EXPECT_EQ(cost(5, 4, 17), unrated);
  kv::setup().NPAR_PHASE(1) = 3;
  ra.SIGM(4, 1) = 0;
  EXPECT_EQ(cost(5, 4, 17), unrated);
  kv::runc().use_chi2 = false;
  EXPECT_EQ(cost(5, 4, 0), unrated);  // the R factor with no observed total
}

TEST_F(SearchCost, ProfilePointsPairCoefficientsInReverse) {
  kv::pat(1).Ipr = -1;
  kv::params().Phase_Values(1, 1, 1) = 2.0f;
  refl(20, 3.0f, 0);
  refl(19, 5.0f, 0);
  refl(18, 7.0f, 0);
  kv::SprState& sp = kv::spr();
  sp.Spr_Points.resize(2);
  // Point 1: slots 19, 20 with c = (1, 0): y = S (c2 FF(19) + c1 FF(20)) = 2 * 3.
  // Point 2: slots 18, 19 with c = (0.25, 0.5): y = 2 (0.5 * 7 + 0.25 * 5).
  sp.Spr_Points[0] = {10.0f, 0, 0, 4.0f, 1.5f, 2, 19, 20, {1.0f, 0.0f}};
  sp.Spr_Points[1] = {8.0f, 0, 0, 1.0f, 2.5f, 2, 18, 19, {0.25f, 0.5f}};
  sp.Spr_Npoi = 2;
  sp.Spr_Sum_Yobs = 18.0f;
  sp.Spr_Mean_Sigma2 = 2.5f;
  const float y1 = 6.0f, y2 = 9.5f;
  EXPECT_FLOAT_EQ(cost(20, 18, 0, true), 100.0f * (4.0f + 1.5f) / 18.0f);
  EXPECT_EQ(sp.Spr_Points[0].ycal, y1);
  EXPECT_EQ(sp.Spr_Points[1].ycal, y2);
  const kv::Refinement_Arrays& ra = kv::arrays();
  EXPECT_EQ(ra.Y(2, 1), 8.0f);
  EXPECT_EQ(ra.YC(2, 1), y2);
  EXPECT_EQ(ra.TXV(2, 1), 2.5f);
  EXPECT_EQ(kv::data().NPTS(1), 2);
  // Chi-square over points minus searched parameters; the point variance (scheme 0) or the
  // mean variance (scheme 1).
  kv::runc().use_chi2 = true;
  kv::runc().Nre = 1;
  EXPECT_FLOAT_EQ(cost(20, 18, 0), 16.0f / 4.0f + 2.25f / 1.0f);
  kv::pat(1).Iwg = 1;
  EXPECT_FLOAT_EQ(cost(20, 18, 0), (16.0f + 2.25f) / 2.5f);
  kv::runc().Nre = 2;
  EXPECT_EQ(cost(20, 18, 0), unrated);
  // The refit: S times the observed sum over the calculated one.
  kv::runc().use_chi2 = false;
  kv::runc().Nscalef = 1;
  cost(20, 18, 0);
  EXPECT_FLOAT_EQ(scale(1), 2.0f * 18.0f / (y1 + y2));
}

TEST_F(SearchCost, KernelChoiceByJob) {
  kv::Phase_Controls& f = kv::ph(1);
  kv::Refinement_Arrays& ra = kv::arrays();
  kv::params().Phase_Values(1, 1, 1) = 1.0f;
  refl(20, 3.0f, 1.0f);
  refl(19, 3.0f, 1.0f);
  magnetic_f2[20] = 10.0f, magnetic_f2[19] = 20.0f;
  ra.IHKL(19, 1) = 1;  // a satellite
  kv::stored_magnetic_part(20, 1) = -1, kv::stored_magnetic_part(19, 1) = -1;
  // A job without a kernel stores 0.
  f.Jbt = 2;
  cost(20, 19, 1);
  EXPECT_EQ(ra.FF(20, 1), 0.0f);
  // +-1: the magnetic value, also in the store; the moment kernel reads the cache.
  f.Jbt = -1;
  cost(20, 19, 1);
  EXPECT_EQ(ra.FF(20, 1), 10.0f);
  EXPECT_EQ(kv::stored_magnetic_part(19, 1), 20.0f);
  ASSERT_FALSE(magnetic_calls.empty());
  EXPECT_TRUE(magnetic_calls.back().cache);
  // The chiral fraction mixes the two chiralities.
  f.CHIRAL_FLAG = true;
  kv::params().Phase_Values(1, kv::PS_Shift2, 1) = 0.25f;
  cost(20, 19, 1);
  EXPECT_FLOAT_EQ(ra.FF(20, 1), 0.75f * 10.0f + 0.25f * 20.0f);
  f.CHIRAL_FLAG = false;
  // +-10: the magnetic value for the satellite, the nuclear one at k = 0 unless the phase has
  // a magnetic part there (MagMat > 0 with Nvk 0, or its magnetic-symmetry mark), then N + M0.
  f.Jbt = 10;
  kv::stored_magnetic_part(20, 1) = -1;
  kv::search_services().Sfac_Rigid_Body_SA = nullptr;
  nuclear_f2.clear();
  cost(20, 19, 1);
  EXPECT_EQ(ra.FF(19, 1), 20.0f);
  EXPECT_EQ(ra.FF(20, 1), 0.0f);       // the plain nuclear kernel: no atoms cached here
  EXPECT_EQ(kv::stored_magnetic_part(20, 1), -1.0f);  // left as it was
  f.MagMat = 1, f.Nvk = 0;
  cost(20, 19, 1);
  EXPECT_EQ(ra.FF(20, 1), 0.0f + 10.0f);
  EXPECT_EQ(kv::stored_magnetic_part(20, 1), 10.0f);
  // A domain set: each domain's value times its population, the second chirality with the
  // second population; its option flag turns the option letter to T.
  f.MagMat = 0;
  f.MAG_SYMMETRY_FLAG = 1;
  f.Mag_Dom_Set = 1;
  kv::Magnetic_Domain_Set& d = kv::model().Domain_Sets(1);
  d.Num_Dom = 2;
  d.Chiral_Dom = true;
  d.Trans_Dom = true;
  d.Twin_Dom = true;
  for (int32_t k = 1; k <= 2; ++k) d.Dom_Matrix(1, 1, k) = k, d.Dom_Pop(1, k) = 0.1f * float(k), d.Dom_Pop(2, k) = 0.5f;
  magnetic_calls.clear();
  cost(20, 20, 1);
  // M0 (k = 0): no chirality calls. M for a satellite: both.
  EXPECT_FLOAT_EQ(ra.FF(20, 1), 10.0f * (1 * 0.1f + 2 * 0.2f));
  ASSERT_EQ(magnetic_calls.size(), 2u);
  EXPECT_EQ(magnetic_calls[0].option, 'T');
  EXPECT_TRUE(magnetic_calls[0].translation);
  EXPECT_EQ(magnetic_calls[1].d11, 2);
  cost(19, 19, 1);
  EXPECT_FLOAT_EQ(ra.FF(19, 1), 20.0f * (1 * 0.1f + 2 * 1 * 0.5f + 2 * 0.2f + 2 * 2 * 0.5f));
  // No domain: Nd = 0 gives 0.
  d.Num_Dom = 0;
  cost(19, 19, 1);
  EXPECT_EQ(ra.FF(19, 1), 0.0f);
}

}  // namespace
