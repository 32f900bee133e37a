// The Monte Carlo search on the P 21 21 21 structure of refinement/tests/data/search_sfac_cases.txt
// (observed |F(h)|^2 from cctbx) with the engine's own nuclear kernel: the kept solutions in
// order and installed, run mode -2 differing only in its title, a single configuration stored
// nowhere, no kept solution, the scale refit of slots 1-5 and 12, Num_Ref 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "refinement/search/kv_searches.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/state/kv_run.h"
#include "refinement/tests/kv_sfac_support.h"

namespace {

using kv_test::Sfac_Case;

class Search_Montecarlo : public kv_test::Sfac_Test {
  kv_test::Temp_Dir dir_;  // the current-phase files are written in the working directory
 protected:
  void load() {
    const auto cases = kv_test::read_sfac_cases("search_sfac_cases.txt");
    const Sfac_Case& c = cases.at(1);
    load_case(c);
    kv::Refinement_Arrays& ra = kv::arrays();
    const int32_t high = kv::dims().MaxREFLX;
    float total = 0;
    for (std::size_t k = 0; k < c.refl.size(); ++k) {
      const int32_t o = high - int32_t(k);
      const auto& r = c.refl[k];
      ra.IREFS(o, 1) = kv::Irefs_Code(1, 1, int32_t(r.h[0]), int32_t(r.h[1]), int32_t(r.h[2]));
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

TEST_F(Search_Montecarlo, KeepsTheBestInOrderAndInstallsTheFirst) {
  load();
  kv::Montecarlo_Search(1);
  const kv::Search_State& st = kv::search();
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
    return std::count_if(shown.begin(), shown.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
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

TEST_F(Search_Montecarlo, EdgeCases) {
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
  EXPECT_EQ(std::count_if(none.begin(), none.end(), [](const std::string& l) { return l.find("Sol#") != std::string::npos; }), 0);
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
                         [](const std::string& l) { return l.find("No configuration was drawn (Nconfg = 0)") != std::string::npos; }),
            drawn.end())
      << ::testing::PrintToString(drawn);
  EXPECT_EQ(positions(), start);
}

}  // namespace
