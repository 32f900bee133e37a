// The simulated-annealing driver as a property test: the atoms of two structures (P 21/c and
// P 21 21 21, observed |F(h)|^2 from cctbx in refinement/tests/data/search_sfac_cases.txt)
// are found again from a random start within +-0.05 of the truth; the same seed repeats the
// search bit for bit, another does not. Then the driver's guards and edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "refinement/search/kv_searches.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/state/kv_run.h"
#include "refinement/tests/kv_sfac_support.h"

namespace {

using kv_test::Sfac_Case;

int32_t headers_written = 0;
int32_t temperatures_ended = 0;

class Search_Anneal : public kv_test::Sfac_Test {
 protected:
  void SetUp() override {
    Sfac_Test::SetUp();
    headers_written = temperatures_ended = 0;
    kv::anneal_outputs().Phase_Headers = [](const kv::Anneal_Progress&) { ++headers_written; };
    kv::anneal_outputs().Temperature_End = [](const kv::Anneal_Progress&) { ++temperatures_ended; };
  }
  // The case as phase 1 with its |F(h)|^2 as the observed intensities; the positions of its
  // first three atoms searched within +-0.05 of the truth (parameters 1..9).
  void load(const Sfac_Case& c) {
    load_case(c);
    headers_written = temperatures_ended = 0;
    truth_.clear();
    kv::Refinement_Arrays& ra = kv::arrays();
    const int32_t high = kv::dims().MaxREFLX;
    float total = 0;
    for (std::size_t k = 0; k < c.refl.size(); ++k) {
      const int32_t o = high - int32_t(k);
      const auto& r = c.refl[k];
      ra.IREFS(o, 1) = kv::Irefs_Code(1, 1, int32_t(r.h[0]), int32_t(r.h[1]), int32_t(r.h[2]));
      ra.REFS(o, 4, 1) = std::sqrt(r.stl2);
      ra.FOBS(o, 1) = float(std::norm(r.fp));
      ra.SIGM(o, 1) = 0.01f * ra.FOBS(o, 1) + 0.1f;
      ra.ICOD(o, 1) = 1;
      total += ra.FOBS(o, 1);
    }
    kv::NREF_Int(1, 1) = int32_t(c.refl.size());
    kv::SumF2(1, 1) = total;
    kv::php(1, 1).Irf = 4;
    kv::php(1, 1).iPow = 0;
    kv::params().Phase_Values(1, kv::PS_Scale, 1) = 1.0f;
    kv::Run_Controls& run = kv::runc();
    run.Nre = 9;
    run.max_sa_param = 9;
    for (int32_t i = 1; i <= 3; ++i)
      for (int32_t s = 1; s <= 3; ++s) {
        const int32_t n = 3 * (i - 1) + s;
        kv::params().Atom_Numbers(i, s) = n;
        kv::params().Atom_Codes(i, s) = 1.0f;
        const float t = kv::params().Atom_Values(i, s);
        truth_.push_back(t);
        ra.ILI(n) = n, ra.NUMPAR(n) = 1;
        ra.VLIM1(n) = t - 0.05f, ra.VLIM2(n) = t + 0.05f;
        ra.DVX(n) = 0.01f;
      }
    run.T_ini = 2.0f, run.Anneal = 0.85f, run.Accept = 1e-4f;
    run.NumTemps = 60, run.NumThCyc = 2, run.Nconfg = 12, run.InitConf = 0;
    run.Nsolu = 3, run.Num_Ref = 60, run.NAlgor = 0;
    seed(4711);
  }
  static void seed(int32_t s) {
    for (int32_t i = 1; i <= 8; ++i) kv::runc().Seed_Random(i) = s;
  }
  std::vector<float> positions() const {
    std::vector<float> v;
    for (int32_t i = 1; i <= 3; ++i)
      for (int32_t s = 1; s <= 3; ++s) v.push_back(kv::params().Atom_Values(i, s));
    return v;
  }
  std::vector<float> truth_;
};

TEST_F(Search_Anneal, FindsTheStructureAgainAndRepeatsWithItsSeed) {
  const auto cases = kv_test::read_sfac_cases("search_sfac_cases.txt");
  for (const Sfac_Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c);
    kv::Simulated_Annealing(1, 9);
    EXPECT_EQ(headers_written, 1);
    EXPECT_LT(kv::php(1, 1).R_BRAGG_PHASE, 1.0f);
    const std::vector<float> found = positions();
    for (std::size_t k = 0; k < found.size(); ++k) EXPECT_NEAR(found[k], truth_[k], 0.005) << k;
    const float r = kv::php(1, 1).R_BRAGG_PHASE;
    const int32_t evaluations = kv::cycle().Icyc;
    // The same seed: the same search, bit for bit.
    load(c);
    kv::Simulated_Annealing(1, 9);
    EXPECT_EQ(positions(), found);
    EXPECT_EQ(kv::php(1, 1).R_BRAGG_PHASE, r);
    EXPECT_EQ(kv::cycle().Icyc, evaluations);
    // Another seed takes another path.
    load(c);
    seed(99);
    kv::runc().NumTemps = 3;
    kv::Simulated_Annealing(1, 9);
    EXPECT_NE(positions(), found);
  }
}

TEST_F(Search_Anneal, GuardsAndEdgeCases) {
  const auto cases = kv_test::read_sfac_cases("search_sfac_cases.txt");
  load(cases.at(1));
  kv::Run_Controls& run = kv::runc();
  // No counted cycle per temperature: no search, a message naming both values.
  run.Nconfg = 2, run.NumThCyc = 2;
  const std::vector<float> start = positions();
  kv::Simulated_Annealing(1, 9);
  EXPECT_EQ(headers_written, 0);
  EXPECT_EQ(positions(), start);
  ASSERT_FALSE(lines().empty());
  EXPECT_NE(lines().back().find("NCyclM = 2"), std::string::npos) << lines().back();
  EXPECT_NE(lines().back().find("NumThCyc = 2"), std::string::npos);
  // A phase whose data are not integrated intensities is not searched: no headers.
  run.Nconfg = 12;
  kv::php(1, 1).Irf = 0;
  kv::Simulated_Annealing(1, 9);
  EXPECT_EQ(headers_written, 0);
  kv::php(1, 1).Irf = 4;
  // Nsolu above 10 is cut to 10.
  run.Nsolu = 12;
  // InitConf 1 with no temperature: the start configuration is installed again, unchanged.
  // Num_Ref 0 means every reflection and is written back as their count.
  run.InitConf = 1, run.NumTemps = 0, run.Num_Ref = 0;
  kv::Simulated_Annealing(1, 9);
  EXPECT_EQ(run.Nsolu, 10);
  EXPECT_EQ(run.Num_Ref, int32_t(cases.at(1).refl.size()));
  EXPECT_EQ(headers_written, 1);
  EXPECT_EQ(temperatures_ended, 0);
  EXPECT_EQ(positions(), start);
  EXPECT_EQ(kv::cycle().Icyc, 2);  // the start and the final evaluation
  // The final steps become the new steps: with NAlgor 0 the first step is the whole interval.
  EXPECT_FLOAT_EQ(kv::arrays().DVX(1), 0.1f);
  // NAlgor 2: the steps never change.
  for (int32_t j = 1; j <= 9; ++j) kv::arrays().DVX(j) = 0.01f;
  run.InitConf = 0, run.NumTemps = 3, run.NAlgor = 2;
  kv::Simulated_Annealing(1, 9);
  for (int32_t j = 1; j <= 9; ++j) EXPECT_EQ(kv::arrays().DVX(j), 0.01f) << j;
  // A phase with no positive observation is not searched, with a message naming it.
  for (int32_t o = 1; o <= kv::dims().MaxREFLX; ++o) kv::arrays().FOBS(o, 1) = 0;
  headers_written = 0;
  kv::Simulated_Annealing(1, 9);
  EXPECT_NE(lines().back().find("phase 1 is not annealed"), std::string::npos) << lines().back();
}

}  // namespace
