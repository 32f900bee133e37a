// The control file that a search leaves: the best solution in the parameters' places, the
// reflection count the search used and the annealing's final steps are written, and the
// written file reads back to the same model and writes the same bytes again. One annealing
// (Cry 3, atom coordinates searched) and one Monte Carlo file (Cry 2, a scale searched).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kv_pcr_model_support.h"
#include "refinement/codes/kv_codewords.h"
#include "refinement/control_file/kv_phase_reader.h"
#include "refinement/search/kv_searches.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"

namespace {

using kv_test::WholeModel;

class SearchControlFile : public kv_test::PcrRoundTripTest {
 protected:
  void SetUp() override {
    PcrRoundTripTest::SetUp();
    kv::bind_phase_readers(kv::pcr_phase_readers());
    make_files({"cw.dat", "p1.dat", "p2.dat", "an.dat", "job.dat"});
  }
  // What a search leaves: parameter n of the limits block at its lower limit plus (j / 8) of
  // the range (a binary fraction the file's decimals hold exactly), its step j / 16.
  std::vector<float> leave_solution(int32_t num_ref) {
    kv::Run_Controls& run = kv::runc();
    kv::Refinement_Arrays& ra = kv::arrays();
    std::vector<float> values;
    for (int32_t j = 1; j <= run.Nre; ++j) {
      const int32_t n = ra.ILI(j);
      const float v = ra.VLIM1(n) + (ra.VLIM2(n) - ra.VLIM1(n)) * float(j) / 8.0f;
      values.push_back(v);
      int32_t iat0 = 0;
      for (int32_t k = 1; k <= run.Nph; ++k) {
        kv::Set_Parameter_Value(1, k, iat0, kv::ph(k).Nat, n, v);
        iat0 += kv::ph(k).Nat;
      }
      if (run.Cry == 3) ra.DVX(j) = float(j) / 16.0f;  // only the annealing has steps
    }
    run.Num_Ref = num_ref;
    return values;
  }
  std::vector<float> current_values() const {
    std::vector<float> v;
    const kv::Run_Controls& run = kv::runc();
    int32_t iat0 = 0;
    std::vector<float> found(std::size_t(kv::dims().MaxPARAM) + 1, 0.0f);
    for (int32_t k = 1; k <= run.Nph; ++k) {
      const std::vector<float> c = kv::Current_Parameter_Values(1, k, iat0, kv::ph(k).Nat);
      for (std::size_t n = 0; n < c.size() && n < found.size(); ++n)
        if (c[n] != 0.0f) found[n] = c[n];
      iat0 += kv::ph(k).Nat;
    }
    for (int32_t j = 1; j <= run.Nre; ++j) v.push_back(found[std::size_t(kv::arrays().ILI(j))]);
    return v;
  }
};

TEST_F(SearchControlFile, SolutionReferenceCountAndStepsReadBack) {
  for (const char* name : {"rt_anneal_basis.pcr", "rt_single_search.pcr"}) {
    SCOPED_TRACE(name);
    kv::reset_program_state();
    SetUp();
    std::string f0 = kv_test::fixture(name);
    // The annealing file's limits name the parameters its basis coefficients C1 and C2 carry.
    for (auto [from, to] : {std::pair{"   5     -0.5000", "   1     -0.5000"},
                            {"   6     -0.5000", "   2     -0.5000"}})
      if (const std::size_t at = f0.find(from); at != std::string::npos) f0.replace(at, std::string(from).size(), to);
    ASSERT_TRUE(read(f0)) << testing::PrintToString(kv_test::error_lines());
    kv::Set_Codewords();  // the parameter numbers of the places, as the run's set-up gives them
    ASSERT_GT(kv::runc().Nre, 0);
    // The searches visit the parameters 1 .. the largest number of a limit line: with none
    // they would keep and install no solution.
    int32_t largest = 0;
    for (int32_t j = 1; j <= kv::runc().Nre; ++j) largest = std::max(largest, kv::arrays().ILI(j));
    EXPECT_EQ(kv::runc().max_sa_param, largest);
    const std::vector<float> solution = leave_solution(37);
    EXPECT_EQ(current_values(), solution);
    const WholeModel m1 = WholeModel::take();
    const std::string f1 = write_text();
    EXPECT_NE(f1.find("      37"), std::string::npos) << f1;
    ASSERT_TRUE(read(f1)) << testing::PrintToString(kv_test::error_lines());
    kv::Set_Codewords();
    expect_same_whole_model(m1, WholeModel::take());
    EXPECT_EQ(current_values(), solution);
    EXPECT_EQ(kv::runc().Num_Ref, 37);
    if (kv::runc().Cry == 3) {
      for (int32_t j = 1; j <= kv::runc().Nre; ++j) EXPECT_EQ(kv::arrays().DVX(j), float(j) / 16.0f) << j;
    }
    kv_test::expect_same_lines(write_text(), f1, "F2 against F1");
  }
}

}  // namespace
