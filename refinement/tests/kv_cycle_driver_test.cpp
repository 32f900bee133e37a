// The cycle driver on a small constant-wavelength pattern with stand-ins for the profile
// path and the results listing: a background-only refinement reaches numpy's linear
// least-squares answer, and every exit of the driver (converged, last cycle, finish request,
// pattern calculation, divergence, zero diagonal, Dum 2, singular pivot, no parameter) ends
// as it must, its lines checked through the recording sink.
#include <cmath>
#include <string>
#include <vector>

#include "refinement/state/kv_sfac.h"
#include "refinement/tests/kv_cycle_support.h"

namespace {

using kv_test::cycle_case;
using kv_test::near_scaled;

// A sink whose status check asks for the finish after the given cycle.
class FinishSink : public kv::RecordingSink {
 public:
  int32_t finish_after = 0;
  void check_stop_request(int32_t& cycle) override {
    RecordingSink::check_stop_request(cycle);
    if (cycle == finish_after) cycle = kv::runc().NCY + 1;
  }
};

class CycleDriverTest : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    finish_ = std::make_shared<FinishSink>();
    sink_ = finish_;
    kv::bind_sink(finish_);
    kv::cycle_links() = kv::CycleLinks{};
    kv_test::allocate_small_arrays(2000, 20, 20, 4);
    kv::runc().NCY = 10;
    kv::runc().Eps = 0.1f;
    kv::runc().Nph = 1;
    kv::runc().Current_Global_Chi2 = 1.0e8f;
    kv::setup().Shift_Conv_Test = true;
    kv::setup().Cal_Mode_Patt(1) = 0;
    kv::front().File_Code(0) = "job";
    kv::front().File_Code(1) = "job";
    bind_stand_ins();
  }
  void TearDown() override {
    kv::cycle_links() = kv::CycleLinks{};
    EngineTest::TearDown();
  }

  // One reflection of zero intensity whose window covers the whole pattern, a Chebyshev
  // background of six refined coefficients (parameters 1-6) and the observed counts.
  void background_pattern(const kv_test::CycleCase& c) {
    const int32_t npts = int32_t(c.num("range", 2));
    kv_test::make_pattern(1, float(c.num("range", 0)), float(c.num("range", 1)), npts);
    kv::Pattern_Controls& pc = kv::pat(1);
    pc.Nba = 5;
    pc.Bkg_Sign = -1;
    for (int32_t i = 1; i <= npts; ++i) {
      kv::arrays().Y(i, 1) = float(c.at("yobs")[std::size_t(i - 1)]);
      kv::arrays().VAR(i, 1) = float(c.at("var")[std::size_t(i - 1)]);
    }
    for (int32_t k = 0; k < 6; ++k) {
      kv::params().Global_Values(14 + k, 1) = float(c.at("start")[std::size_t(k)]);
      kv::params().Global_Numbers(14 + k, 1) = k + 1;
      kv::arrays().NAMPAR(k + 1) = "Bck_" + std::to_string(k);
    }
    npar_ = 6;
    kv::codes().Refined_Count = npar_;
    kv::NREF(1, 1) = 1;
    kv::arrays().IREFS(1, 1) = kv::irefs_code(1, 1, 1, 0, 0);
    kv::arrays().REFS(1, 1, 1) = 1000.0f;
    kv::arrays().REFS(1, 2, 1) = pc.Thmin + 0.5f * (pc.Thmax - pc.Thmin);
    kv::php(1, 1).Contrib = 1;
  }

  void bind_stand_ins() {
    kv::CycleLinks& l = kv::cycle_links();
    l.Reflection_Params_Cw = [this](int32_t, int32_t, bool& neg_g, bool&) {
      ++reflection_calls_;
      if (negative_gauss_) neg_g = true;
    };
    // The profile: the reflection adds nothing; parameters beyond the background's act as
    // the test sets them (extra_deriv_ for each).
    l.Calc_Profile_Cw = [this](int32_t& i, int32_t p, float x) {
      for (int32_t k = 1; k <= npar_; ++k) kv::arrays().DERIV(k) = 0.0f;
      for (std::size_t k = 0; k < extra_deriv_.size(); ++k) kv::arrays().DERIV(7 + int32_t(k)) = extra_deriv_[k];
      kv::point_background_and_lsq(i, p, x, extra_yc_);
    };
    l.Write_Refinement_Results = [this](int32_t cycle, int32_t marker) {
      results_.push_back({cycle, marker});
      for (int32_t k = 1; k <= std::min(npar_, 6); ++k) {
        kv::params().Global_Values(13 + k, 1) += apply_shifts_ * kv::arrays().VX(k);
        sigma_[std::size_t(k - 1)] = std::sqrt(kv::arrays().RJAC(k, k));
      }
      if (after_results_) after_results_(cycle);
    };
  }

  int32_t run(int32_t& ierr) {
    ierr = -1;
    kv::Refinement_Cycles(ierr, npar_);
    return ierr;
  }
  // The lines from the first one equal to `from` on.
  std::vector<std::string> lines_from(const std::string& from) const {
    std::vector<std::string> all = lines(), out;
    bool on = false;
    for (const std::string& s : all) {
      if (s == from) on = true;
      if (on) out.push_back(s);
    }
    return out;
  }
  bool has_line(const std::string& s) const {
    for (const std::string& l : lines())
      if (l == s) return true;
    return false;
  }

  std::shared_ptr<FinishSink> finish_;
  int32_t npar_ = 0;
  int32_t reflection_calls_ = 0;
  bool negative_gauss_ = false;
  float apply_shifts_ = 1.0f;
  float extra_yc_ = 0.0f;
  std::vector<float> extra_deriv_;
  std::vector<std::pair<int32_t, int32_t>> results_;
  std::vector<float> sigma_ = std::vector<float>(6);
  std::function<void(int32_t)> after_results_;
};

TEST_F(CycleDriverTest, BackgroundOnlyPatternReachesNumpyLeastSquares) {
  const kv_test::CycleCase& c = cycle_case("background_refinement");
  background_pattern(c);
  int32_t ierr = 0;
  run(ierr);
  EXPECT_EQ(ierr, 0);
  ASSERT_GE(results_.size(), 2u);
  EXPECT_EQ(results_.back().second, 123);  // converged: the final pass
  for (int32_t k = 0; k < 6; ++k) {
    const double want = c.at("solution")[std::size_t(k)], sig = c.at("sigma")[std::size_t(k)];
    EXPECT_TRUE(near_scaled(kv::params().Global_Values(14 + k, 1), want, 1e-3, sig,
                            "coefficient " + std::to_string(k)));
    EXPECT_TRUE(near_scaled(sigma_[std::size_t(k)], sig, 1e-3, sig, "sigma " + std::to_string(k)));
  }
  EXPECT_TRUE(near_scaled(kv::cycle().Chi2_Global, c.num("chi2"), 1e-4, c.num("chi2"), "Chi2"));
  EXPECT_EQ(kv::cycle().Nc(1), int32_t(c.num("range", 2)));
  EXPECT_EQ(reflection_calls_, int32_t(results_.size()) - 1);  // once per cycle; the final pass computes none
}

// NCY 1: one cycle, listed, ierr 0 without a final pass. Every line of the call.
TEST_F(CycleDriverTest, SingleCycleLinesAreExact) {
  background_pattern(cycle_case("background_refinement"));
  kv::runc().NCY = 1;
  int32_t ierr = 0;
  run(ierr);
  EXPECT_EQ(ierr, 0);
  ASSERT_EQ(results_.size(), 1u);
  EXPECT_EQ(results_[0], std::make_pair(1, 0));
  std::vector<std::string> got = lines();
  ASSERT_GE(got.size(), 12u);
  const std::vector<std::string> want = {
      "",
      "    ===================>>> CYCLE:       1",
      "",
      " => Control file *.pcr: job.pcr",
      " => Pattern: 1 job.dat",
      " => Ordering reflections contributing to each point for pattern:       1",
      " => Calculation of Yi for all points + Normal Matrix & Vector...",
      " => Calculation for pattern:       1",
      " => Solving L.S. equations...",
      " => Writing results for cycle       1",
  };
  got.resize(std::min(got.size(), want.size() + 1));
  const std::string last = got.back();
  got.pop_back();
  EXPECT_EQ(got, want);
  EXPECT_EQ(last.rfind(" => Conv. not yet reached -> [Max] Shift(Bck_", 0), 0u) << last;
  EXPECT_EQ(lines().back(), " => Normal end, final calculations and writing...");
}

TEST_F(CycleDriverTest, NoRefinedParameterConvergesAtOnce) {
  background_pattern(cycle_case("background_refinement"));
  npar_ = 0;
  kv::codes().Refined_Count = 0;
  int32_t ierr = 0;
  run(ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_FALSE(has_line(" => Solving L.S. equations..."));
  EXPECT_EQ(results_, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {1, 123}}));
}

// Without the shift test the first cycle never converges; two equal Chi2 end the run.
TEST_F(CycleDriverTest, ChiSquareChangeTestRunsAtLeastTwoCycles) {
  background_pattern(cycle_case("background_refinement"));
  kv::setup().Shift_Conv_Test = false;
  apply_shifts_ = 0.0f;
  int32_t ierr = 0;
  run(ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(results_, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {2, 0}, {2, 123}}));
}

TEST_F(CycleDriverTest, FinishRequestMakesTheCycleTheLast) {
  background_pattern(cycle_case("background_refinement"));
  kv::pat(1).Ls2 = -4;
  finish_->finish_after = 1;
  int32_t ierr = 0;
  run(ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(results_.size(), 1u);
  const std::vector<std::string> tail = lines_from(" => Termination forced by user at cycle      11");
  EXPECT_EQ(tail, (std::vector<std::string>{" => Termination forced by user at cycle      11",
                                             " => The program proceeds with final calculations",
                                             " => Normal end, final calculations and writing..."}));
}

// Job 2 on pattern 1: one profile pass, no Chi2, no solution, the calculated pattern copied
// into the observed one for the plot.
TEST_F(CycleDriverTest, PatternCalculationRunsOneProfilePass) {
  background_pattern(cycle_case("background_refinement"));
  kv::pat(1).Job = 2;
  kv::pat(1).Ls2 = 4;
  int32_t ierr = 0;
  run(ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_TRUE(results_.empty());
  EXPECT_FALSE(has_line(" => Solving L.S. equations..."));
  EXPECT_EQ(kv::arrays().Y(5, 1), kv::arrays().YC(5, 1) + kv::arrays().BK(5, 1));
  EXPECT_EQ(sink_->events.back().kind, kv::RecordingSink::Kind::Line);
  EXPECT_EQ(lines().back(), " => Normal end, final calculations and writing...");
}

TEST_F(CycleDriverTest, DivergenceComparesWithTheFirstCycle) {
  background_pattern(cycle_case("background_refinement"));
  after_results_ = [](int32_t cycle) {
    if (cycle == 1) kv::params().Global_Values(14, 1) *= 100.0f;
  };
  int32_t ierr = 0;
  run(ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(results_.size(), 1u);
  const std::vector<std::string> tail = lines_from("   ==> Strong DIVERGENCE!!, at cycle no.:       2");
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "   ==> Strong DIVERGENCE!!, at cycle no.:       2",
                      "==> Please, fix some parameters in order to determine the origin of divergence",
                      "==> Check wrong box constraints, 0-initial values, etc",
                      " => WARNING: Abnormal end, final calculations and writing...",
                  }));
  EXPECT_FALSE(has_line(" => Normal end, final calculations and writing..."));
}

TEST_F(CycleDriverTest, ZeroDiagonalEndsWithTheErrorFlag) {
  background_pattern(cycle_case("background_refinement"));
  npar_ = 7;  // parameter 7 acts on nothing
  kv::codes().Refined_Count = 7;
  kv::arrays().NAMPAR(7) = "Nothing";
  int32_t ierr = 0;
  run(ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_TRUE(results_.empty());
  EXPECT_TRUE(has_line(" ==> Singular matrix!!, problem with Nothing no.:   7"));
}

TEST_F(CycleDriverTest, SingularPivotStopsTheProgram) {
  background_pattern(cycle_case("background_refinement"));
  npar_ = 7;  // parameter 7 repeats the constant
  kv::codes().Refined_Count = 7;
  extra_deriv_ = {1.0f};
  int32_t ierr = 0;
  EXPECT_THROW(run(ierr), fio::ProgramStop);
  EXPECT_TRUE(has_line(" => Singular matrix!!, fix some parameters!"));
}

// Dum 2 wants a strict decrease: an unchanged Chi2 in cycle 2 stops the program.
TEST_F(CycleDriverTest, DumTwoStopsOnAnUnchangedChiSquare) {
  background_pattern(cycle_case("background_refinement"));
  kv::runc().Dum = 2;
  apply_shifts_ = 0.0f;
  int32_t ierr = 0;
  EXPECT_THROW(run(ierr), fio::ProgramStop);
  EXPECT_EQ(results_.size(), 2u);
  EXPECT_EQ(lines_from(" => STOP at cycle       2"),
            (std::vector<std::string>{" => STOP at cycle       2", " => because of divergence"}));
  EXPECT_EQ(sink_->events.back().text, " STOP because of divergence");
}

// Negative widths: the per-pattern warning each cycle and the three closing lines.
TEST_F(CycleDriverTest, NegativeWidthsAreWarnedAndClosed) {
  background_pattern(cycle_case("background_refinement"));
  kv::runc().NCY = 1;
  negative_gauss_ = true;
  int32_t ierr = 0;
  run(ierr);
  EXPECT_TRUE(has_line(" => W A R N I N G: negative GAUSSIAN FWHM somewhere in pattern:       1"));
  EXPECT_TRUE(has_line(" => The program continue ... but check FWHM parameters next run!"));
  EXPECT_EQ(lines_from(" => Negative GAUSSIAN and/or LORENTZIAN FWHM detected ...").size(), 4u);
}

// A path this build does not have stops the run with its name.
TEST_F(CycleDriverTest, MissingProfilePathStopsWithItsName) {
  background_pattern(cycle_case("background_refinement"));
  kv::pat(1).Uni = 1;
  int32_t ierr = 0;
  EXPECT_THROW(run(ierr), fio::ProgramStop);
  EXPECT_EQ(sink_->events.back().text, " => This build of the program has no stage Reflection_Params_Tof");
}

}  // namespace

namespace {

// Scene files with Ls2 5: a magnetic phase goes into the file of the phase whose name holds
// its key ("magph" and its number, a blank below 10); without one it gets its own file.
TEST_F(CycleDriverTest, SceneFilesOfACycle) {
  kv_test::Temp_Dir dir;
  background_pattern(cycle_case("background_refinement"));
  kv::runc().NCY = 1;
  kv::runc().Nph = 3;
  kv::pat(1).Ls2 = 5;
  kv::ph(1).Phase_Name = "PbSO4 nuclear magph2 ";
  kv::ph(1).Nat = 5;
  kv::ph(2).Jbt = -1;
  kv::ph(2).Nat = 2;
  kv::ph(3).Jbt = 5;
  std::vector<std::string> calls;
  kv::cycle_links().Write_Studio_File = [&](int32_t phase, int32_t offset, std::ostream& out, int32_t mark) {
    calls.push_back(std::to_string(phase) + " " + std::to_string(offset) + " " + std::to_string(mark));
    out << "phase " << phase << '\n';
  };
  int32_t ierr = 0;
  run(ierr);
  EXPECT_EQ(calls, (std::vector<std::string>{"1 0 0", "2 5 1", "3 7 -1"}));
  EXPECT_EQ(kv_test::read_text("job1.kvs"), "phase 1\nphase 2\n");
  EXPECT_FALSE(kv_test::fs::exists("job2.kvs"));
  EXPECT_EQ(kv_test::read_text("job3.kvs"), "phase 3\n");
}

// The matrix listings of Mat 2 and Mat 3 on the listing.
TEST_F(CycleDriverTest, MatrixListings) {
  kv_test::Temp_Dir dir;
  fio::UnitTable& u = kv::front().Units;
  ASSERT_TRUE(u.open(kv::Unit_Listing, "listing.txt", fio::OpenMode::Replace).ok());
  kv::Refinement_Arrays& a = kv::arrays();
  a.RJAC(1, 1) = 2.0f;
  a.RJAC(1, 2) = 0.5f;
  a.RJAC(2, 2) = 1.25e-4f;
  a.VX(1) = 1.0f;
  a.VX(2) = -3.5f;
  kv::runc().Mat = 3;
  kv::list_normal_matrix(4, 2, true);
  kv::runc().Mat = 2;
  kv::list_normal_matrix(4, 2, false);
  u.close(kv::Unit_Listing);
  EXPECT_EQ(kv_test::read_text("listing.txt"),
            " => LSQ matrix and vector before applying restraints and inversion at cycle:   4\n"
            "  2.00     0.500          1.00    \n"
            "  0.00     0.125E-03     -3.50    \n"
            " => Diagonal of LSQ matrix before inversion at cycle:   4\n"
            "  1:  2.00      2: 0.125E-03\n");
}

}  // namespace

namespace {

// A single-crystal pattern: its routine fills the equations, the stored Chi2 of its |Irf| 4
// phase makes the global Chi2; a simulation calls the routine of its data kind. The
// kernels' prepared marks are cleared at the start of each cycle.
TEST_F(CycleDriverTest, IntegratedDataAndPreparedMarks) {
  kv_test::make_pattern(1, 10.0f, 0.1f, 3);
  kv::pat(1).Integrated_Flag = true;
  kv::runc().Cry = 1;
  kv::runc().Integrated_Data_Present = true;
  kv::runc().NCY = 1;
  kv::php(1, 1).Contrib = 1;
  kv::php(1, 1).Irf = 4;
  kv::pat(1).W_PAT = 0.5f;
  npar_ = 1;
  kv::codes().Refined_Count = 1;
  std::vector<std::string> calls;
  kv::CycleLinks& l = kv::cycle_links();
  l.Sxtal_Intensities_Lsq = [&](int32_t p, int32_t n) {
    calls.push_back("sxtal " + std::to_string(p) + " " + std::to_string(n));
    EXPECT_EQ(kv::Mag_Setup_Done(3), 0);
    EXPECT_EQ(kv::sfac().Mode_Pos_Ready(3), 0);
    kv::arrays().RJAC(1, 1) = 4.0f;
    kv::arrays().VX(1) = 2.0f;
  };
  l.Sxtal_Statistics = [&](int32_t p, int32_t ph, int32_t mode, int32_t aux) {
    calls.push_back("stats " + std::to_string(p) + " " + std::to_string(ph) + " " + std::to_string(mode) + " " +
                    std::to_string(aux));
  };
  l.Chi2_Integrated = [](int32_t, int32_t) { return 6.0f; };
  kv::Mag_Setup_Done(3) = 1;
  kv::sfac().Mode_Pos_Ready(3) = 1;
  int32_t ierr = 0;
  run(ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"sxtal 1 1", "stats 1 1 2 1"}));
  EXPECT_EQ(kv::cycle().Chi2_Global, 3.0f);
  EXPECT_EQ(kv::arrays().RJAC(1, 1), 0.25f * 3.0f);  // the inverse scaled by Chi2
  EXPECT_EQ(kv::arrays().VX(1), 0.5f);

  kv::runc().Cry = 4;
  calls.clear();
  l.Sxtal_Data_Kind = [](int32_t) { return 2; };
  l.Simulate_Flipping_Ratios = [&](int32_t p) { calls.push_back("flipping " + std::to_string(p)); };
  run(ierr);
  EXPECT_EQ(calls, (std::vector<std::string>{"flipping 1", "stats 1 1 2 1"}));
  EXPECT_TRUE(has_line(" => Simulation of flipping ratios"));
}

}  // namespace
