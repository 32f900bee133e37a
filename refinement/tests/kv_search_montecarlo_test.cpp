// The Monte Carlo search on the P 21 21 21 structure of refinement/tests/data/search_sfac_cases.txt
// (observed |F(h)|^2 from cctbx) with the engine's own nuclear kernel: the kept solutions in
// order and installed, run mode -2 differing only in its title, a single configuration stored
// nowhere, no kept solution, the scale refit of slots 1-5 and 12, Num_Ref 0. Then the rating
// itself with a stand-in kernel, by hand, and the order of ties.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <cmath>
#include <vector>

#include "refinement/run/kv_array_allocation.h"
#include "refinement/search/kv_searches.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_sfac.h"
#include "refinement/state/kv_search.h"
#include "refinement/tests/kv_sfac_support.h"

namespace {

using kv_test::SfacCase;

class SearchMontecarlo : public kv_test::SfacTest {
  kv_test::Temp_Dir dir_;  // the current-phase files are written in the working directory
 protected:
  void load() {
    const auto cases = kv_test::read_sfac_cases("search_sfac_cases.txt");
    const SfacCase& c = cases.at(1);
    load_case(c);
    kv::Refinement_Arrays& ra = kv::arrays();
    const int32_t high = kv::dims().MaxREFLX;
    float total = 0;
    for (std::size_t k = 0; k < c.refl.size(); ++k) {
      const int32_t o = high - int32_t(k);
      const auto& r = c.refl[k];
      ra.IREFS(o, 1) = kv::irefs_code(1, 1, int32_t(r.h[0]), int32_t(r.h[1]), int32_t(r.h[2]));
      ra.FOBS(o, 1) = float(std::norm(r.fp));
      ra.SIGM(o, 1) = 0.01f * ra.FOBS(o, 1) + 0.1f;
      ra.ICOD(o, 1) = 1;
      total += ra.FOBS(o, 1);
    }
    n_ = int32_t(c.refl.size());
    kv::NREF_Int(1, 1) = n_;
    kv::SumF2(1, 1) = total;
    kv::php(1, 1).Irf = 4;
    kv::php(1, 1).iPow = 0;
    // The metric of slots 6..11 from the cell (1/d^2 = A h^2 + ... + F h k).
    const fio::Mat3f& g = kv::ph(1).Phase_Cell.GR;
    auto& pv = kv::params().Phase_Values;
    pv(1, 6, 1) = g(1, 1), pv(1, 7, 1) = g(2, 2), pv(1, 8, 1) = g(3, 3);
    pv(1, 9, 1) = 2 * g(2, 3), pv(1, 10, 1) = 2 * g(1, 3), pv(1, 11, 1) = 2 * g(1, 2);
    pv(1, kv::PS_Scale, 1) = 1.0f;
    kv::Run_Controls& run = kv::runc();
    run.Cry = 2, run.Nre = 9, run.max_sa_param = 9;
    kv::codes().Refined_Count = 9;
    for (int32_t i = 1; i <= 3; ++i)
      for (int32_t s = 1; s <= 3; ++s) {
        const int32_t n = 3 * (i - 1) + s;
        kv::params().Atom_Numbers(i, s) = n;
        kv::params().Atom_Codes(i, s) = 1.0f;
        const float t = kv::params().Atom_Values(i, s);
        ra.ILI(n) = n, ra.NUMPAR(n) = 1;
        ra.VLIM1(n) = t - 0.03f, ra.VLIM2(n) = t + 0.03f;
      }
    run.Nconfg = 60, run.Nsolu = 3, run.Num_Ref = 40, run.Nscalef = 0;
    for (int32_t i = 1; i <= 8; ++i) run.Seed_Random(i) = 321;
  }
  std::vector<float> positions() const {
    std::vector<float> v;
    for (int32_t i = 1; i <= 3; ++i)
      for (int32_t s = 1; s <= 3; ++s) v.push_back(kv::params().Atom_Values(i, s));
    return v;
  }
  int32_t n_ = 0;
};

TEST_F(SearchMontecarlo, KeepsTheBestInOrderAndInstallsTheFirst) {
  load();
  kv::Montecarlo_Search(1);
  const kv::SearchState& st = kv::search();
  EXPECT_LE(st.SOLRF(1), st.SOLRF(2));
  EXPECT_LE(st.SOLRF(2), st.SOLRF(3));
  EXPECT_LT(st.SOLRF(3), 1.0e25f);
  std::vector<float> best;
  for (int32_t n = 1; n <= 9; ++n) best.push_back(kv::arrays().SOLUC(n, 1));
  EXPECT_EQ(positions(), best);
  const std::vector<std::string> shown = lines();
  const std::string last = *std::find_if(shown.rbegin(), shown.rend(), [](const std::string& l) {
    return l.find("(all reflections)") != std::string::npos;
  });
  // The title before every fourth improvement.
  auto count = [&](const char* text) {
    return std::count_if(shown.begin(), shown.end(),
                         [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  const auto improvements = count("th solution: ");
  EXPECT_GT(improvements, 3);
  EXPECT_EQ(count("MONTECARLO SEARCH FOR STARTING CONFIGURATION"), (improvements + 3) / 4);
  EXPECT_NE(last.find(" => RF2-Factor for the best solution (all reflections): "), std::string::npos) << last;
  // Run mode -2 draws and rates the same way; only its title differs.
  sink_->events.clear();
  load();
  kv::runc().Cry = -2;
  kv::Montecarlo_Search(1);
  EXPECT_EQ(kv::search().SOLRF(1), st.SOLRF(1));
  EXPECT_EQ(positions(), best);
  std::vector<std::string> grid = lines();
  for (std::string& l : grid) {
    const auto p = l.find("GRID SEARCH");
    if (p != std::string::npos) l.replace(p, 11, "MONTECARLO SEARCH");
  }
  EXPECT_EQ(grid, shown);
}

TEST_F(SearchMontecarlo, EdgeCases) {
  load();
  const std::vector<float> start = positions();
  kv::Run_Controls& run = kv::runc();
  // One configuration: shown with the all-reflections text, stored nowhere; the model keeps
  // its values.
  run.Nconfg = 1;
  kv::Montecarlo_Search(1);
  EXPECT_EQ(kv::search().SOLRF(1), 1.0e25f);
  EXPECT_EQ(positions(), start);
  // No kept solution: the listing shows only its two header lines.
  load();
  run.Nsolu = 0;
  sink_->events.clear();
  kv::Montecarlo_Search(1);
  const std::vector<std::string> none = lines();
  EXPECT_EQ(std::count_if(none.begin(), none.end(),
                          [](const std::string& l) { return l.find("Sol#") != std::string::npos; }), 0);
  // Num_Ref 0 takes the phase's count; the refit rescales slots 1-5 and 12 only.
  load();
  run.Num_Ref = 0, run.Nscalef = 1;
  auto& pv = kv::params().Phase_Values;
  pv(1, 2, 1) = 2.0f, pv(1, 12, 1) = 3.0f, pv(1, 20, 1) = 4.0f;
  kv::Montecarlo_Search(1);
  EXPECT_EQ(run.Num_Ref, n_);
  EXPECT_NE(pv(1, 1, 1), 1.0f);
  EXPECT_FLOAT_EQ(pv(1, 2, 1) / pv(1, 1, 1), 2.0f);
  EXPECT_FLOAT_EQ(pv(1, 12, 1) / pv(1, 1, 1), 3.0f);
  EXPECT_EQ(pv(1, 20, 1), 4.0f);
  // No configuration drawn: a line says so.
  load();
  run.Nconfg = 0;
  sink_->events.clear();
  kv::Montecarlo_Search(1);
  const std::vector<std::string> drawn = lines();
  EXPECT_NE(std::find_if(drawn.begin(), drawn.end(),
                         [](const std::string& l) { return l.find(
                             "No configuration was drawn (Nconfg = 0)") != std::string::npos; }),
            drawn.end())
      << ::testing::PrintToString(drawn);
  EXPECT_EQ(positions(), start);
}

// The rating of a configuration with a stand-in kernel whose intensities are set per
// reflection: RF2 = 100 sum |Fo - (calculated since the last observed reflection)| / T_obs
// over the drawn range, by hand for each case; and the order of ties in the solution table.
std::array<float, 4> calc_of_slot{};

class SearchMontecarloRating : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    kv::Dimensions& d = kv::dims();
    d.MaxREFLX = 10, d.MaxPOINT = 100, d.MaxPARAM = 10, d.MaxOVERL = 8, d.npatt = 1;
    kv::Allocate_Refinement_Arrays();
    kv::runc().Nph = 1, kv::runc().Cry = 2;
    kv::php(1, 1).Irf = 4;
    kv::php(1, 1).Rmub = 1.0f;
    kv::params().Phase_Values(1, kv::PS_Scale, 1) = 1.0f;
    kv::search_services().Extinction_Correction = nullptr;
    kv::kernel_table().Sfac_Nuclear = [](const kv::KernelCall& call, float& F2, const kv::SfacOptions&) {
      const int32_t o = call.row;
      F2 = calc_of_slot[std::size_t(kv::dims().MaxREFLX - o)];
    };
    kv::NREF_Int(1, 1) = 4;
    for (int32_t k = 0; k < 4; ++k) {
      const int32_t o = 10 - k;
      kv::arrays().IREFS(o, 1) = kv::irefs_code(1, 1, 1, 0, k);
      kv::arrays().ICOD(o, 1) = 1;
      kv::arrays().SIGM(o, 1) = 1.0f;
    }
    kv::runc().Nconfg = 1;
  }
  // The RF2 shown for the single drawn configuration and the one over all reflections.
  std::pair<std::string, std::string> rate(std::array<float, 4> obs, std::array<float, 4> calc) {
    calc_of_slot = calc;
    float total = 0;
    for (int32_t k = 0; k < 4; ++k) {
      kv::arrays().FOBS(10 - k, 1) = obs[std::size_t(k)];
      total += obs[std::size_t(k)];
    }
    kv::SumF2(1, 1) = total;
    sink_->events.clear();
    kv::Montecarlo_Search(1);
    std::vector<std::string> shown;
    for (const std::string& l : lines())
      if (l.find("RF2-Factor for the best solution (all reflections):") != std::string::npos) shown.push_back(
          l.substr(l.size() - 8));
    if (kv::runc().Nconfg != 1) return {};
    EXPECT_EQ(shown.size(), 2u);
    return shown.size() == 2 ? std::pair{shown[0], shown[1]} : std::pair<std::string, std::string>{};
  }
  kv_test::Temp_Dir dir_;
};

TEST_F(SearchMontecarloRating, Rf2ByHand) {
  const std::array<float, 4> obs{100, 50, 20, 10}, calc{90, 55, 30, 5};
  kv::runc().Num_Ref = 4;
  // Every reflection observed: (10 + 5 + 10 + 5) / 180.
  EXPECT_EQ(rate(obs, calc), (std::pair<std::string, std::string>{"  16.667", "  16.667"}));
  // The second below Rmub sigma: its intensity joins the third's, and T_obs leaves it out:
  // (10 + |20 - 85| + 5) / 130.
  kv::arrays().SIGM(9, 1) = 60.0f;
  EXPECT_EQ(rate(obs, calc).first, "  61.538");
  kv::arrays().SIGM(9, 1) = 1.0f;
  // ICOD 0 leaves the third out of the sums (its observation still counts in T_obs):
  // (10 + 5 + 5) / 180.
  kv::arrays().ICOD(8, 1) = 0;
  EXPECT_EQ(rate(obs, calc).first, "  11.111");
  kv::arrays().ICOD(8, 1) = 1;
  // Nscalef: twice the intensities are scaled back to the observed total.
  kv::runc().Nscalef = 1;
  EXPECT_EQ(rate(obs, {180, 110, 60, 10}).first, "  16.667");
  EXPECT_EQ(kv::params().Phase_Values(1, kv::PS_Scale, 1), 0.5f);  // and the scale follows
  kv::runc().Nscalef = 0;
  kv::params().Phase_Values(1, kv::PS_Scale, 1) = 1.0f;
  // Num_Ref 2: the draw rates the first two reflections, (10 + 5) / 150; the final rating
  // takes all four.
  kv::runc().Num_Ref = 2;
  EXPECT_EQ(rate(obs, calc), (std::pair<std::string, std::string>{"  10.000", "  16.667"}));
}

TEST_F(SearchMontecarloRating, TiesGoAfterTheKeptOneAndWorseAreShownNowhere) {
  // One drawn parameter in slot 2 (not a scale the reflections use): every configuration
  // rates the same, so each tie goes after the configurations kept before it.
  kv::params().Phase_Numbers(1, 2, 1) = 1, kv::params().Phase_Codes(1, 2, 1) = 1.0f;
  kv::arrays().ILI(1) = 1, kv::arrays().NUMPAR(1) = 1;
  kv::arrays().VLIM1(1) = 0.0f, kv::arrays().VLIM2(1) = 1.0f;
  kv::codes().Refined_Count = 1;
  kv::runc().Nre = 1, kv::runc().max_sa_param = 1;
  kv::runc().Nconfg = 3, kv::runc().Nsolu = 3, kv::runc().Num_Ref = 4;
  for (int32_t i = 1; i <= 8; ++i) kv::runc().Seed_Random(i) = 77;
  rate({100, 50, 20, 10}, {90, 55, 30, 5});
  for (int32_t s = 1; s <= 3; ++s) EXPECT_EQ(kv::search().SOLRF(s), kv::search().SOLRF(1)) << s;
  const float first = kv::arrays().SOLUC(1, 1), second = kv::arrays().SOLUC(1, 2), third = kv::arrays().SOLUC(1, 3);
  EXPECT_TRUE(first != second && second != third);
  // The same draw with one kept solution: configurations 2 and 3 tie with it and are shown
  // nowhere; the kept one is the first drawn.
  kv::runc().Nsolu = 1;
  rate({100, 50, 20, 10}, {90, 55, 30, 5});
  EXPECT_EQ(kv::arrays().SOLUC(1, 1), first);
  const auto l = lines();
  EXPECT_EQ(std::count_if(l.begin(), l.end(),
                          [](const std::string& t) { return t.find("th solution: ") != std::string::npos; }), 1);
}

// The kept solutions in Nre/8 + 1 groups: eight parameters fill one group and leave an empty
// one (two empty lines, as the runtime writes a layout with no item); nine put the ninth in
// the second.
TEST_F(SearchMontecarloRating, BlocksOfEight) {
  for (int32_t nre : {8, 9}) {
    SCOPED_TRACE(nre);
    for (int32_t j = 1; j <= nre; ++j) {
      kv::params().Phase_Numbers(1, 12 + j, 1) = j, kv::params().Phase_Codes(1, 12 + j, 1) = 1.0f;
      kv::arrays().ILI(j) = j, kv::arrays().NUMPAR(j) = 1;
      kv::arrays().VLIM1(j) = 0.0f, kv::arrays().VLIM2(j) = 1.0f;
    }
    kv::codes().Refined_Count = nre;
    kv::runc().Nre = nre, kv::runc().max_sa_param = nre;
    kv::runc().Nconfg = 2, kv::runc().Nsolu = 1, kv::runc().Num_Ref = 4;
    rate({100, 50, 20, 10}, {90, 55, 30, 5});
    const auto l = lines();
    const auto at = std::find_if(l.begin(), l.end(),
                                 [](const std::string& t) { return t.find(" Sol#: 1 RF2=") != std::string::npos; });
    ASSERT_NE(at, l.end());
    ASSERT_GE(l.end() - at, 5);
    EXPECT_EQ(at[1], " =>          1        2        3        4        5        6        7        8");
    EXPECT_EQ(at[2].size(), 3u + 2 + 8 * 9);
    if (nre == 8) {
      EXPECT_EQ(at[3], "");  // an empty message line carries no prefix
      EXPECT_EQ(at[4], "");
    } else {
      EXPECT_EQ(at[3], " =>          9");
      EXPECT_EQ(at[4].size(), 3u + 2 + 9);
    }
  }
}

}  // namespace
