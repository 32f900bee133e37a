// The simulated-annealing driver as a property test: the atoms of two structures (P 21/c and
// P 21 21 21, observed |F(h)|^2 from cctbx in refinement/tests/data/search_sfac_cases.txt)
// are found again from a random start within +-0.05 of the truth; the same seed repeats the
// search bit for bit, another does not. Then the driver's guards and edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "refinement/search/kv_searches.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "refinement/tests/kv_sfac_support.h"

namespace {

using kv_test::SfacCase;

int32_t headers_written = 0;
int32_t temperatures_ended = 0;

class SearchAnneal : public kv_test::SfacTest {
 protected:
  void SetUp() override {
    SfacTest::SetUp();
    headers_written = temperatures_ended = 0;
    kv::anneal_outputs().Phase_Headers = [](const kv::AnnealProgress&) { ++headers_written; };
    kv::anneal_outputs().Temperature_End = [](const kv::AnnealProgress&) { ++temperatures_ended; };
  }
  // The case as phase 1 with its |F(h)|^2 as the observed intensities; the positions of its
  // first three atoms searched within +-0.05 of the truth (parameters 1..9).
  void load(const SfacCase& c) {
    load_case(c);
    headers_written = temperatures_ended = 0;
    truth_.clear();
    kv::Refinement_Arrays& ra = kv::arrays();
    const int32_t high = kv::dims().MaxREFLX;
    float total = 0;
    for (std::size_t k = 0; k < c.refl.size(); ++k) {
      const int32_t o = high - int32_t(k);
      const auto& r = c.refl[k];
      ra.IREFS(o, 1) = kv::irefs_code(1, 1, int32_t(r.h[0]), int32_t(r.h[1]), int32_t(r.h[2]));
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
  kv_test::Temp_Dir dir_;  // the run files are written in the working directory
};

TEST_F(SearchAnneal, FindsTheStructureAgainAndRepeatsWithItsSeed) {
  const auto cases = kv_test::read_sfac_cases("search_sfac_cases.txt");
  for (const SfacCase& c : cases) {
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

TEST_F(SearchAnneal, GuardsAndEdgeCases) {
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

// What the driver does with a trial value, a cold temperature and a switch list, seen through
// the outputs table: every cycle's configuration and cost, every temperature's figures.
std::vector<kv::AnnealProgress> cycles_seen, temperatures_seen;

TEST_F(SearchAnneal, LimitsTemperatureAndSwitches) {
  const auto cases = kv_test::read_sfac_cases("search_sfac_cases.txt");
  kv::anneal_outputs().Cycle_Output = [](const kv::AnnealProgress& p) { cycles_seen.push_back(p); };
  kv::anneal_outputs().Temperature_End = [](const kv::AnnealProgress& p) { temperatures_seen.push_back(p); };
  auto run = [&](int32_t periodic, float t_ini) {
    load(cases.at(1));
    cycles_seen.clear(), temperatures_seen.clear();
    for (int32_t j = 1; j <= 9; ++j) kv::arrays().JPOUT(j) = periodic;
    kv::runc().T_ini = t_ini;
    kv::runc().NumTemps = 4;
    kv::Simulated_Annealing(1, 9);
  };
  // Trial values outside the limits re-enter from the other side (periodic) or stop at the
  // limit (clamped): every configuration stays inside, and only clamping lands on a limit.
  for (int32_t periodic : {1, 0}) {
    SCOPED_TRACE(periodic);
    run(periodic, 2.0f);
    int32_t on_limit = 0;
    for (const kv::AnnealProgress& p : cycles_seen)
      for (int32_t j = 1; j <= 9; ++j) {
        const float x = p.x[std::size_t(j - 1)], lo = kv::arrays().VLIM1(j), hi = kv::arrays().VLIM2(j);
        EXPECT_TRUE(x >= lo && x <= hi) << j << " " << x;
        on_limit += x == lo || x == hi;
      }
    if (periodic != 0) EXPECT_EQ(on_limit, 0);
    else EXPECT_GT(on_limit, 0);
  }
  // A cold search (every worse move has Delta / T far above 88.7228): p = 0, so the cost
  // never rises from one cycle to the next, and the figures stay finite.
  run(0, 1e-12f);
  ASSERT_FALSE(cycles_seen.empty());
  for (std::size_t k = 1; k < cycles_seen.size(); ++k) EXPECT_LE(cycles_seen[k].cost, cycles_seen[k - 1].cost) << k;
  for (const kv::AnnealProgress& t : temperatures_seen) EXPECT_TRUE(std::isfinite(t.cp) && std::isfinite(t.mean_cost));
  // No accepted move in a temperature (a cold start at the structure itself): the mean cost
  // is the current cost and Cp is 0.
  load(cases.at(1));
  temperatures_seen.clear();
  kv::Run_Controls& rc = kv::runc();
  rc.InitConf = 1, rc.T_ini = 1e-12f, rc.NumTemps = 1, rc.Nconfg = 3, rc.NumThCyc = 0;
  kv::Simulated_Annealing(1, 9);
  ASSERT_EQ(temperatures_seen.size(), 1u);
  EXPECT_EQ(temperatures_seen[0].accepted_percent, 0.0f);
  EXPECT_EQ(temperatures_seen[0].mean_cost, temperatures_seen[0].cost);
  EXPECT_EQ(temperatures_seen[0].cp, 0.0f);
  // The real-or-imaginary switch of a basis-function coefficient: with a stand-in kernel
  // whose intensities match the observed ones only when coefficient 2 is imaginary, the
  // search leaves it imaginary and the coefficient not listed untouched.
  load(cases.at(1));
  kv::Phase_Controls& f = kv::ph(1);
  f.Jbt = 1, f.Isy = -2;
  f.Ci_Indicator(1) = 0, f.Ci_Indicator(2) = 0;
  kv::search_services().Sfac_Magnetic_Basis_Opt = [](const kv::KernelCall&, float& F2, const kv::SfacOptions&) {
    F2 = kv::ph(1).Ci_Indicator(2) == 1 ? 100.0f : 60.0f;
  };
  for (int32_t o = 1; o <= kv::dims().MaxREFLX; ++o) kv::arrays().FOBS(o, 1) = 100.0f;
  rc.Var_Real_Imag = 1, rc.Real_Imag_Switch(1) = 2;
  rc.T_ini = 1e-3f, rc.NumTemps = 3;
  kv::Simulated_Annealing(1, 9);
  EXPECT_EQ(f.Ci_Indicator(2), 1);
  EXPECT_EQ(f.Ci_Indicator(1), 0);
  EXPECT_LT(kv::php(1, 1).R_BRAGG_PHASE, 1e-3f);
}

// The switches stop for the rest of the search after a temperature in which less than 5 % of
// the counted cycles' trials (switch acceptances over cycles times Nre) took a switch. A
// stand-in basis kernel that ignores positions (every move accepted) and rewards the
// imaginary choice of coefficient 2, which the search starts from: a single listed switch is
// taken back whenever it draws the real choice (about one acceptance in two cycles, below
// 5 % of the 15 parameters' trials), twelve listed switches keep far above it. Evaluations of
// the second temperature show which.
TEST_F(SearchAnneal, SwitchesStopBelowFivePercent) {
  const auto cases = kv_test::read_sfac_cases("search_sfac_cases.txt");
  auto evaluations = [&](int32_t switches, int32_t temps) {
    load(cases.at(1));
    kv::Phase_Controls& f = kv::ph(1);
    f.Jbt = 1, f.Isy = -2;
    f.Ci_Indicator(2) = 1;
    kv::search_services().Sfac_Magnetic_Basis_Opt = [](const kv::KernelCall&, float& F2, const kv::SfacOptions&) {
      F2 = kv::ph(1).Ci_Indicator(2) == 1 ? 100.0f : 60.0f;
    };
    for (int32_t o = 1; o <= kv::dims().MaxREFLX; ++o) kv::arrays().FOBS(o, 1) = 100.0f;
    // Biso and Occ of the three atoms searched too: 15 parameters.
    kv::Refinement_Arrays& ra = kv::arrays();
    for (int32_t i = 1; i <= 3; ++i)
      for (int32_t s = 4; s <= 5; ++s) {
        const int32_t n = 9 + 2 * (i - 1) + (s - 3);
        kv::params().Atom_Numbers(i, s) = n, kv::params().Atom_Codes(i, s) = 1.0f;
        ra.ILI(n) = n, ra.NUMPAR(n) = 1;
        ra.VLIM1(n) = 0.1f, ra.VLIM2(n) = 1.0f;
      }
    kv::Run_Controls& rc = kv::runc();
    rc.Nre = 15, rc.max_sa_param = 15;
    rc.Var_Real_Imag = switches;
    for (int32_t k = 1; k <= switches; ++k) rc.Real_Imag_Switch(k) = 2;
    rc.T_ini = 1e-3f, rc.NumTemps = temps, rc.Nconfg = 40, rc.NumThCyc = 0;
    kv::Simulated_Annealing(1, 15);
    return kv::cycle().Icyc;
  };
  EXPECT_EQ(evaluations(1, 2) - evaluations(1, 1), 40 * 15);
  EXPECT_EQ(evaluations(12, 2) - evaluations(12, 1), 40 * (15 + 12));
}

// The run files and listings of a short search: layouts of the .anl and .cfg tables, the
// screen and listing texts with their parameter blocks (nine parameters: two groups), and the
// same files again from the same seed.
TEST_F(SearchAnneal, RunFilesAndListings) {
  kv::anneal_outputs() = kv::built_in_anneal_outputs();
  const auto cases = kv_test::read_sfac_cases("search_sfac_cases.txt");
  auto run_once = [&](int32_t s) {
    load(cases.at(1));
    kv::front().File_Code(0) = "job";
    kv::ph(1).Phase_Name = "Fe bromide sulfate, a name longer than thirty characters";
    for (int32_t n = 1; n <= 9; ++n) kv::arrays().NAMPAR(n) = "Coord_" + std::to_string(n) + "_of_atom";
    kv::Run_Controls& run = kv::runc();
    run.NumTemps = 2, run.Nconfg = 3, run.NumThCyc = 1, run.Nsolu = 2;
    seed(s);
    kv::Open_Run_File(2, 1, 0);
    kv::Simulated_Annealing(1, 9);
    kv::close_run_units();
    return std::vector<std::string>{kv_test::read_text("job.anl"), kv_test::read_text("job.cfg"),
                                    kv_test::read_text("job.out"), kv_test::read_text("job.sum")};
  };
  const std::vector<std::string> first = run_once(4711);
  const auto anl = kv_test::split_lines(first[0]);
  const auto cfg = kv_test::split_lines(first[1]);
  std::string names;
  for (int32_t n = 1; n <= 9; ++n) names += "  Coord_" + std::to_string(n) + "_";
  ASSERT_EQ(anl.size(), 5u);
  EXPECT_EQ(anl[0], "! Simulated Anneling Run from Korvalin 2000");
  EXPECT_EQ(anl[1], "! Fe bromide sulfate, a name lon");
  EXPECT_EQ(anl[2], "! NT    Temp  <R-Factor>   %Accpt     <Step>     Cp   " + names);
  for (int32_t t = 1; t <= 2; ++t) {
    EXPECT_EQ(anl[std::size_t(2 + t)].size(), 4u + 14 * 10) << anl[std::size_t(2 + t)];
    EXPECT_EQ(anl[std::size_t(2 + t)].substr(0, 4), "   " + std::to_string(t));
  }
  EXPECT_EQ(anl[3].substr(4, 10), "    2.0000");  // the first temperature is T_ini
  ASSERT_EQ(cfg.size(), 2u + 6);
  EXPECT_EQ(cfg[0], anl[0]);
  EXPECT_EQ(cfg[1], "! NT    Temp   R-optimum" + names);
  for (std::size_t k = 2; k < cfg.size(); ++k) EXPECT_EQ(cfg[k].size(), 4u + 11 * 10) << cfg[k];
  // Screen: the banner, the start cost and two groups of parameters.
  const auto sc = lines();
  const auto at = std::find(sc.begin(), sc.end(),
                            " => **** SIMULATED ANNEALING SEARCH FOR STARTING CONFIGURATION ****");
  ASSERT_NE(at, sc.end());
  EXPECT_EQ(at[2].substr(0, 31), " => Initial configuration cost:");
  EXPECT_EQ(at[3], " => Initial configuration state vector:");
  std::string group1 = "  ";
  for (int32_t n = 1; n <= 8; ++n) group1 += " Coord_" + std::to_string(n) + "_";
  EXPECT_EQ(at[4], " =>" + group1);
  EXPECT_EQ(at[5], " =>          1        2        3        4        5        6        7        8");
  EXPECT_EQ(at[7], " =>   Coord_9_");
  EXPECT_EQ(at[8], " =>          9");
  // The listings: per temperature the summary line, the averages, sigmas and steps; at the end
  // every kept solution.
  const std::string& out = first[2];
  EXPECT_NE(out.find(" => NT:  1 Temp:  2.00 (%Acc):"), std::string::npos);
  EXPECT_NE(out.find("  <R-factor(F2)> :"), std::string::npos);
  EXPECT_NE(out.find(" => Average value of parameters, sigmas and steps:"), std::string::npos);
  EXPECT_NE(out.find("     BEST CONFIGURATIONS FOUND BY Simulated Annealing FOR PHASE:  1"), std::string::npos);
  EXPECT_NE(out.find(" -> Configuration parameters (    60 reflections):"), std::string::npos);
  EXPECT_NE(out.find(" Sol#: 2 <R-factor(F2)>: "), std::string::npos);
  EXPECT_EQ(first[3], out);  // the summary holds the same texts here
  // The same seed writes the same files; another seed does not.
  EXPECT_EQ(run_once(4711), first);
  EXPECT_NE(run_once(5), first);
}

}  // namespace
