// The Marquardt step of both model forms: curvature matrix and gradient of the weighted
// chi-square from one derivative pass, then damped trials with the lambda raised tenfold
// until the chi-square does not grow. Also the module state.
#include <cmath>
#include <vector>

#include "murvlib/murv_math_general.h"  // invert_matrix
#include "murvlib/optimization_lsq/murv_optimization_lsq_detail.h"

namespace murv {

void Optimization_Lsq_State::reset() {
  lsq_err = false;
  lsq_err_mess = "";
  correl.allocate_extents({max_free_par, max_free_par});
  curv_mat.allocate_extents({max_free_par, max_free_par});
  namfree.fill(fio::FStr<25>());
  pv_new.fill(0.0f);
  pv_shift.fill(0.0f);
  vs_work = Lsq_State_Vector{};
}

namespace lsq_detail {

fio::MatrixView<float> block(fio::Array<float, 2>& m, int n) { return {m.data(), n, n, max_free_par}; }

void set_error(std::string_view message) {
  lsq_err = true;
  lsq_err_mess = message;
}

}  // namespace lsq_detail

using namespace lsq_detail;

float fchisq(int32_t nfree, int32_t n, std::span<const float> y, std::span<const float> w,
             std::span<const float> yc) {
  if (n <= 0) return 0.0f;
  float chisq = 0.0f;
  for (std::size_t i = 0; i < std::size_t(n); ++i) {
    const float d = y[i] - yc[i];
    chisq = chisq + w[i] * (d * d);
  }
  return chisq / float(nfree);
}

namespace {

constexpr float diag_tiny = 1.0e-30f;
constexpr float lambda_floor = 1.0e-20f;
constexpr float lambda_ceiling = 1.0e20f;
constexpr int32_t trials_small = 40, trials_large = 20, small_data = 2000;

// The derivative pass's contribution of one point to the gradient and the lower triangle
// of the curvature matrix.
void accumulate_point(int nfree, float r, float wi, std::span<const float> deriv, std::span<float> beta) {
  float* cm = curv_mat.data();
  for (int j = 0; j < nfree; ++j) {
    const float dj = deriv[std::size_t(j)];
    beta[std::size_t(j)] = beta[std::size_t(j)] + r * dj;
    const float djw = dj * wi;
    float* row = cm + j;
    for (int k = 0; k <= j; ++k) row[std::size_t(k) * max_free_par] += djw * deriv[std::size_t(k)];
  }
}

// Weight 1 / calculated value where that is positive; the caller's weight elsewhere.
void reweight(int32_t iw, float yci, float& wi) {
  if (iw == 1 && yci > 0.0f) wi = 1.0f / yci;
}

// Diagonal test and symmetric fill; returns the first parameter with a vanishing diagonal (0: none).
int finish_curvature(int nfree) {
  auto cm = block(curv_mat, nfree);
  for (int j = 1; j <= nfree; ++j)
    if (cm(j, j) < diag_tiny) return j;
  for (int j = 1; j <= nfree; ++j)
    for (int k = 1; k < j; ++k) cm(k, j) = cm(j, k);
  return 0;
}

void singular_message(int j) {
  std::string m = fio::line("(a,i5,a)", " => Singular matrix!!, problem with parameter no.:", j, " -> ");
  if (j >= 1 && j <= max_free_par) m += namfree[std::size_t(j - 1)].trim();
  set_error(m);
}

// Normalised damped matrix into correl and its inverse in place; false (with the error set,
// naming the parameter whose pivot failed) when it is singular.
bool invert_damped(int nfree, float f_lambda) {
  if (nfree == 0) return true;
  auto cm = block(curv_mat, nfree);
  auto co = block(correl, nfree);
  for (int j = 1; j <= nfree; ++j)
    for (int k = 1; k <= nfree; ++k)
      co(j, k) = j == k ? 1.0f + f_lambda : cm(j, k) / std::sqrt(cm(j, j) * cm(k, k));
  bool singular = false;
  invert_matrix(co, co, singular);
  if (!singular) return true;
  // The diagonal holds the pivots of U (column j belongs to parameter j): name the first that
  // vanished, else the smallest one, which made the determinant vanish.
  int bad = 1;
  for (int j = 1; j <= nfree; ++j) {
    if (std::fabs(co(j, j)) <= lambda_floor) {
      bad = j;
      break;
    }
    if (std::fabs(co(j, j)) < std::fabs(co(bad, bad))) bad = j;
  }
  singular_message(bad);
  return false;
}

// Trial increment b = a + scaled inverse . beta.
void trial_vector(int nfree, std::span<const float> a, std::span<const float> beta, std::span<float> b) {
  auto cm = block(curv_mat, nfree);
  auto co = block(correl, nfree);
  for (int j = 1; j <= nfree; ++j) {
    float s = a[std::size_t(j - 1)];
    for (int k = 1; k <= nfree; ++k) s = s + co(j, k) * beta[std::size_t(k - 1)] / std::sqrt(cm(j, j) * cm(k, k));
    b[std::size_t(j - 1)] = s;
  }
}

void standard_deviations(int nfree, std::span<float> sa) {
  auto cm = block(curv_mat, nfree);
  auto co = block(correl, nfree);
  for (int j = 1; j <= nfree; ++j) sa[std::size_t(j - 1)] = std::sqrt(std::fabs(co(j, j) / cm(j, j)));
}

}  // namespace

namespace lsq_detail {

// The trial loop shared by both forms. evaluate(b) runs the model over all points with the
// trial values; restore() is called before a rejected trial raises lambda.
Trial_Result run_trials(int nfree, int32_t nobs, std::span<const float> a, std::span<const float> beta,
                        std::span<float> b, float& f_lambda, const std::function<float(std::span<const float>)>& evaluate,
                        const std::function<void()>& restore, float chisq1, float& chi2) {
  Trial_Result r;
  const int32_t ntmax = nobs <= small_data ? trials_small : trials_large;
  for (int nt = 1;; ++nt) {
    r.ntrials = nt;
    if (!invert_damped(nfree, f_lambda)) {
      r.ifail = ifail_singular;
      return r;
    }
    if (f_lambda < lambda_floor) {
      chi2 = chisq1;
      return r;
    }
    trial_vector(nfree, a, beta, b);
    chi2 = evaluate(b);
    if (nt == ntmax || f_lambda > lambda_ceiling) {
      r.ifail = ifail_no_acceptance;
      return r;
    }
    if (chi2 <= chisq1) {
      r.accepted = true;
      return r;
    }
    f_lambda = 10.0f * f_lambda;
    restore();
  }
}

}  // namespace lsq_detail

void curfit_v1(const Point_Model_V1& model, std::span<const float> x, std::span<const float> y,
               std::span<float> w, int32_t nobs, const Lsq_Conditions& c, std::span<float> a,
               std::span<float> sa, float& f_lambda, std::span<float> yc, float& chi2, int32_t& ifail,
               int32_t& ntrials) {
  const int nfree = c.npvar;
  ifail = ifail_done;
  ntrials = 0;
  std::vector<float> beta(std::size_t(nfree), 0.0f), b(std::size_t(nfree), 0.0f), deriv(std::size_t(nfree), 0.0f);
  curv_mat.fill(0.0f);
  for (int32_t i = 1; i <= nobs; ++i) {
    const std::size_t s = std::size_t(i - 1);
    model(i, x[s], yc[s], a, std::span<float>(deriv));
    reweight(c.iw, yc[s], w[s]);
    accumulate_point(nfree, (y[s] - yc[s]) * w[s], w[s], deriv, beta);
  }
  if (int bad = finish_curvature(nfree); bad != 0) {
    singular_message(bad);
    ifail = ifail_singular;
    return;
  }
  const float chisq1 = fchisq(nobs - nfree, nobs, y, w, yc);
  auto evaluate = [&](std::span<const float> bv) {
    for (int32_t i = 1; i <= nobs; ++i) model(i, x[std::size_t(i - 1)], yc[std::size_t(i - 1)], bv, std::nullopt);
    return fchisq(nobs - nfree, nobs, y, w, yc);
  };
  const float lambda_in = f_lambda;
  Trial_Result r = run_trials(nfree, nobs, a, beta, b, f_lambda, evaluate, [] {}, chisq1, chi2);
  ntrials = r.ntrials;
  ifail = r.ifail;
  if (ifail == ifail_singular) {
    f_lambda = lambda_in;
    return;
  }
  standard_deviations(nfree, sa);
  if (r.accepted)
    for (int j = 0; j < nfree; ++j) a[std::size_t(j)] = b[std::size_t(j)];
  f_lambda = f_lambda / 10.0f;
}

namespace {

// Free-parameter numbers k (1-based) in free-parameter order.
std::vector<int> free_list(const Lsq_State_Vector& vs) {
  std::vector<int> ks;
  for (int k = 1; k <= vs.np && k <= max_free_par; ++k)
    if (vs.code[std::size_t(k - 1)] != 0) ks.push_back(k);
  return ks;
}

}  // namespace

void curfit_v2(const Point_Model_V2& model, Lsq_Data& d, const Lsq_Conditions& c, Lsq_State_Vector& vs,
               float& f_lambda, float& chi2, int32_t& ifail, int32_t& ntrials) {
  const int nfree = c.npvar;
  const int32_t nobs = d.nobs;
  ifail = ifail_done;
  ntrials = 0;
  Lsq_State_Vector& work = optimization_lsq_state.vs_work;
  work = vs;
  const std::vector<int> ks = free_list(vs);
  std::vector<float> beta(std::size_t(nfree), 0.0f), b(std::size_t(nfree), 0.0f), deriv(std::size_t(nfree), 0.0f),
      a(std::size_t(nfree), 0.0f), sa(std::size_t(nfree), 0.0f);
  curv_mat.fill(0.0f);
  for (int32_t i = 1; i <= nobs; ++i) {
    const std::size_t s = std::size_t(i - 1);
    model(i, d.x[s], d.yc[s], work, true);
    for (int j = 0; j < nfree; ++j) deriv[std::size_t(j)] = work.dpv[std::size_t(ks[std::size_t(j)] - 1)];
    reweight(c.iw, d.yc[s], d.w[s]);
    accumulate_point(nfree, (d.y[s] - d.yc[s]) * d.w[s], d.w[s], deriv, beta);
  }
  if (int bad = finish_curvature(nfree); bad != 0) {
    singular_message(bad);
    ifail = ifail_singular;
    return;
  }
  const float chisq1 = fchisq(nobs - nfree, nobs, d.y, d.w, d.yc);
  for (int j = 0; j < nfree; ++j) a[std::size_t(j)] = work.pv[std::size_t(ks[std::size_t(j)] - 1)];
  auto evaluate = [&](std::span<const float> bv) {
    for (int j = 0; j < nfree; ++j) work.pv[std::size_t(ks[std::size_t(j)] - 1)] = bv[std::size_t(j)];
    for (int32_t i = 1; i <= nobs; ++i) model(i, d.x[std::size_t(i - 1)], d.yc[std::size_t(i - 1)], work, std::nullopt);
    return fchisq(nobs - nfree, nobs, d.y, d.w, d.yc);
  };
  // Before the no-trial exit b holds the current values, so pv_new = pv.
  for (int j = 0; j < nfree; ++j) b[std::size_t(j)] = a[std::size_t(j)];
  const float lambda_in = f_lambda;
  Trial_Result r = run_trials(nfree, nobs, a, beta, b, f_lambda, evaluate, [&] { work = vs; }, chisq1, chi2);
  ntrials = r.ntrials;
  ifail = r.ifail;
  if (ifail == ifail_singular) {
    f_lambda = lambda_in;
    return;
  }
  standard_deviations(nfree, sa);
  f_lambda = f_lambda / 10.0f;
  std::size_t j = 0;
  for (int k = 1; k <= vs.np && k <= max_free_par; ++k) {
    const std::size_t s = std::size_t(k - 1);
    if (vs.code[s] == 0) {
      vs.spv[s] = 0.0f;
      pv_new[s] = work.pv[s];
      pv_shift[s] = 0.0f;
      continue;
    }
    pv_new[s] = b[j];
    pv_shift[s] = b[j] - vs.pv[s];
    if (r.accepted) vs.spv[s] = sa[j];
    ++j;
  }
}

}  // namespace murv
