// Helpers shared by the sources of the least-squares module.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "murvlib/murv_optimization_lsq.h"

namespace murv::lsq_detail {

// The leading n x n block of a module matrix.
fio::MatrixView<float> block(fio::Array<float, 2>& m, int n);
// Sets the module's error state.
void set_error(std::string_view message);

struct Trial_Result {
  int32_t ifail = 0;
  int32_t ntrials = 0;
  bool accepted = false;
};
Trial_Result run_trials(int nfree, int32_t nobs, std::span<const float> a, std::span<const float> beta,
                        std::span<float> b, float& f_lambda, const std::function<float(std::span<const float>)>& evaluate,
                        const std::function<void()>& restore, float chisq1, float& chi2);

// The correlation block and the final list of both listings.
void correlation_block(std::ostream& ipr, const Lsq_Conditions& c);
void final_list(std::ostream& ipr, const Lsq_State_Vector& vs);

}  // namespace murv::lsq_detail
