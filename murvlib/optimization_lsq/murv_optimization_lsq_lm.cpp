// The Levenberg-Marquardt fits LM_Der and LM_Dif on the state vector: gather the free
// parameters, run the core, turn the factored Jacobian into the normal matrix, its scaled
// inverse and the standard deviations, write back and compose the termination text.
#include <cmath>
#include <vector>

#include "murvlib/murv_math_general.h"  // euclidean_norm, invert_matrix
#include "murvlib/optimization_lsq/murv_optimization_lsq_detail.h"

namespace murv {

using namespace lsq_detail;

namespace {

constexpr float chi2_unset = 1.0e35f;
constexpr float diag_normalised = 1.00001f;

// f^2 / max(1, m - n) for a residual norm f.
float reduced_chi2(float f, int32_t m, int32_t n) { return f * f / std::max(1.0f, float(m - n)); }

enum class Fit_Kind { der, dif };

// Input checks; false after writing the improper-input text (and the module error).
bool check_lm_input(int32_t m, const Lsq_Conditions& c, const Lsq_State_Vector& v, fio::CharSpan info_text) {
  const int32_t n = c.npvar;
  if (n <= 0 || n > m || c.tol < 0.0f) {
    const std::string t = fio::line("(a,2i5,f10.7)", "Improper input parameters in LM-optimization (n,m,tol):", n, m, c.tol);
    info_text = t;
    set_error(" " + t);
    return false;
  }
  int32_t nfree = 0;
  for (int k = 0; k < v.np && k < max_free_par; ++k)
    if (v.code[std::size_t(k)] != 0) ++nfree;
  if (v.np < 0 || v.np > max_free_par || n > max_free_par || nfree != n) {
    const std::string t = fio::line("(a,i6,a,i6)", "Improper parameter count in LM-optimization: npvar", n,
                                    ", free codes", nfree);
    info_text = t;
    set_error(" " + t);
    return false;
  }
  return true;
}

std::vector<float> gather(const Lsq_State_Vector& v, int n) {
  std::vector<float> x(std::size_t(n), 0.0f);
  std::size_t j = 0;
  for (int k = 0; k < v.np; ++k)
    if (v.code[std::size_t(k)] != 0) {
      x[j] = v.pv[std::size_t(k)];
      namfree[j++] = v.nampar[std::size_t(k)];
    }
  return x;
}

void write_back(Lsq_State_Vector& v, std::span<const float> x, std::span<const float> sx) {
  std::size_t j = 0;
  for (int k = 0; k < v.np; ++k) {
    const std::size_t s = std::size_t(k);
    if (v.code[s] == 0) {
      v.spv[s] = 0.0f;
      continue;
    }
    v.pv[s] = x[j];
    v.spv[s] = sx[j++];
  }
}

// Normal matrix J'J in free-parameter order from R (upper triangle of fjac) and ipvt.
void normal_matrix(int n, fio::MatrixView<float> fjac, std::span<const int32_t> ipvt) {
  std::vector<float> rt(std::size_t(n) * std::size_t(n), 0.0f);
  auto t = [&](int i, int j) -> float& { return rt[std::size_t(i - 1) + std::size_t(j - 1) * std::size_t(n)]; };
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) {
      float s = 0.0f;
      for (int k = 1; k <= std::min(i, j); ++k) s = s + fjac(k, i) * fjac(k, j);
      t(i, j) = s;
    }
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) curv_mat(ipvt[std::size_t(i - 1)], ipvt[std::size_t(j - 1)]) = t(i, j);
}

// Cholesky factor (double) of the normalised matrix; returns the first parameter whose pivot
// is not above n * epsmch (0: positive definite). l receives the lower factor.
int cholesky(int n, fio::MatrixView<const float> a, std::vector<double>& l) {
  l.assign(std::size_t(n) * std::size_t(n), 0.0);
  auto at = [&](int i, int j) -> double& { return l[std::size_t(i - 1) + std::size_t(j - 1) * std::size_t(n)]; };
  const double limit = double(n) * double(lm_epsmch);
  for (int j = 1; j <= n; ++j) {
    double d = double(a(j, j));
    for (int k = 1; k < j; ++k) d -= at(j, k) * at(j, k);
    if (!(d > limit)) return j;
    at(j, j) = std::sqrt(d);
    for (int i = j + 1; i <= n; ++i) {
      double s = double(a(i, j));
      for (int k = 1; k < j; ++k) s -= at(i, k) * at(j, k);
      at(i, j) = s / at(j, j);
    }
  }
  return 0;
}

// Inverse from the Cholesky factor, for a positive definite matrix whose LU determinant
// falls below the inversion routine's threshold.
void cholesky_inverse(int n, const std::vector<double>& l, fio::MatrixView<float> out) {
  auto at = [&](int i, int j) { return l[std::size_t(i - 1) + std::size_t(j - 1) * std::size_t(n)]; };
  std::vector<double> col(static_cast<std::size_t>(n));
  for (int c = 1; c <= n; ++c) {
    for (int i = 1; i <= n; ++i) {
      double s = i == c ? 1.0 : 0.0;
      for (int k = 1; k < i; ++k) s -= at(i, k) * col[std::size_t(k - 1)];
      col[std::size_t(i - 1)] = s / at(i, i);
    }
    for (int i = n; i >= 1; --i) {
      double s = col[std::size_t(i - 1)];
      for (int k = i + 1; k <= n; ++k) s -= at(k, i) * col[std::size_t(k - 1)];
      col[std::size_t(i - 1)] = s / at(i, i);
    }
    for (int i = 1; i <= n; ++i) out(i, c) = float(col[std::size_t(i - 1)]);
  }
}

// The statistics at the end of a fit. Singularity is judged on the normalised matrix by its
// Cholesky pivots, and a parameter without influence (zero diagonal) makes it singular.
void end_statistics(int n, fio::MatrixView<float> fjac, std::span<const int32_t> ipvt, std::span<float> sx,
                    fio::CharSpan info_text) {
  std::fill(sx.begin(), sx.end(), 0.0f);
  normal_matrix(n, fjac, ipvt);
  std::vector<float> d(static_cast<std::size_t>(n));
  int no_influence = 0;
  for (int i = 1; i <= n; ++i) {
    d[std::size_t(i - 1)] = curv_mat(i, i) > 0.0f ? curv_mat(i, i) : 1.0f;
    if (!(curv_mat(i, i) > 0.0f) && no_influence == 0) no_influence = i;
  }
  auto co = block(correl, n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i)
      co(i, j) = i == j ? diag_normalised : curv_mat(i, j) / std::sqrt(d[std::size_t(i - 1)] * d[std::size_t(j - 1)]);
  std::vector<double> l;
  int bad = no_influence != 0 ? no_influence : cholesky(n, co, l);
  bool singular = false;
  if (bad == 0) {
    invert_matrix(co, co, singular);
    if (singular) cholesky_inverse(n, l, co);
  } else {
    invert_matrix(co, co, singular);
    info_text = fio::line("(a,i3)", "Final Singular Matrix!, problem with parameter #", bad);
    set_error(" Singular Matrix at the end of LM_Der for calculating std deviations ...");
    return;
  }
  for (int i = 1; i <= n; ++i) sx[std::size_t(i - 1)] = std::sqrt(std::fabs(co(i, i) / d[std::size_t(i - 1)]));
}

std::string termination_text(int32_t info, float chi2_initial, float tol, int32_t maxfev, Fit_Kind kind) {
  const char* lead = kind == Fit_Kind::der ? "     " : "    ";
  switch (info) {
    case 1:
      return fio::line("(a,f12.5,a,e12.5)", "Initial Chi2:", chi2_initial,
                       "     Convergence reached: The relative error in the sum of squares is at most ", tol);
    case 2:
      return fio::line("(a,f12.5,a,e12.5)", "Initial Chi2:", chi2_initial,
                       "     Convergence reached: The relative error between x and the solution is at most ", tol);
    case 3:
      return fio::line("(a,f12.5,a,e12.5)", "Initial Chi2:", chi2_initial,
                       std::string(lead) +
                           "Convergence reached: The relative error in the sum of squares and the difference "
                           "between x and the solution are both at most ",
                       tol);
    case 4:
    case 8:
      return fio::line("(a,f12.5,a)", "Initial Chi2:", chi2_initial,
                       std::string(lead) +
                           "Convergence reached: Residuals vector is orthogonal to the columns of the Jacobian to "
                           "machine precision");
    case 5:
      return fio::line("(a,i6)", "Convergence NOT reached: Number of calls to model function with iflag=1 has reached ",
                       maxfev);
    case 6:
      return fio::line("(a,e12.5,a)", "Convergence NOT reached: Provided tolerance ", tol,
                       " is too small! No further reduction in the sum of squares is possible");
    case 7:
      return fio::line("(a,e12.5,a)", "Convergence NOT reached: Provided tolerance ", tol,
                       " is too small! No further improvement in the approximate solution x is possible");
    default:
      return {};
  }
}

// The steps common to both fits; run_core(x, fvec, fjac, ipvt, maxfev, info) runs lmder or
// lmdif and returns whether the last Jacobian was factored.
template <class First, class Core>
void lm_fit(Fit_Kind kind, int32_t m, Lsq_Conditions& c, Lsq_State_Vector& v, float& chi2, fio::CharSpan info_text,
            std::optional<std::span<float>> residuals, First first_call, Core run_core) {
  lsq_err = false;
  lsq_err_mess = "";
  c.reached = false;
  chi2 = chi2_unset;
  info_text = "";
  if (!check_lm_input(m, c, v, info_text)) return;
  const int32_t n = c.npvar;
  std::vector<float> x = gather(v, n), fvec(std::size_t(m), 0.0f), fjac(std::size_t(m) * std::size_t(n), 0.0f);
  std::vector<int32_t> ipvt(std::size_t(n), 0);
  fio::MatrixView<float> jac(fjac.data(), m, n);
  int32_t iflag = 1;
  first_call(x, fvec, jac, iflag);
  if (iflag < 0) {
    set_error(fio::line("(a,i6)", " The model routine stopped the fit at its first call, iflag =", iflag));
    return;
  }
  const float f0 = euclidean_norm(m, fvec);
  const float chi2_initial = reduced_chi2(f0, m, n);
  int32_t maxfev = c.icyc;
  if (c.icyc < 5 * n) {
    maxfev = (kind == Fit_Kind::der ? 100 : 200) * (n + 1);
    c.icyc = maxfev;
  }
  int32_t info = 0;
  const bool factored = run_core(x, fvec, jac, ipvt, maxfev, info);
  chi2 = reduced_chi2(euclidean_norm(m, fvec), m, n);
  std::vector<float> sx(std::size_t(n), 0.0f);
  if (factored) end_statistics(n, jac, ipvt, sx, info_text);
  write_back(v, x, sx);
  if (info >= 1 && info <= 8) {
    info_text = termination_text(info, chi2_initial, c.tol, maxfev, kind);
    c.reached = info <= 4 || info == 8;
  } else if (info < 0) {
    set_error(fio::line("(a,i6)", " The model routine stopped the fit, iflag =", info));
  }
  if (residuals && m >= 1)
    for (std::size_t i = 0; i < std::size_t(m) && i < residuals->size(); ++i) (*residuals)[i] = fvec[i];
}

// Tracks whether the Jacobian in fjac was factored by the core: trial evaluations (iflag 1
// after the first call) happen only after a factorisation, and a new Jacobian pass replaces it.
struct Factor_Watch {
  int calls = 0;
  bool trial_seen = false, jacobian_pending = false;
  void note(int32_t iflag) {
    if (iflag == 1 && ++calls > 1) {
      trial_seen = true;
      jacobian_pending = false;
    } else if (iflag == 2) {
      jacobian_pending = true;
    }
  }
  bool factored(int32_t info) const { return info > 0 || (trial_seen && !jacobian_pending); }
};

}  // namespace

void LM_Der(const LM_Der_Function& fcn, int32_t m, Lsq_Conditions& c, Lsq_State_Vector& v, float& chi2,
            fio::CharSpan info_text, std::optional<std::span<float>> residuals) {
  auto first = [&](std::vector<float>& x, std::vector<float>& fvec, fio::MatrixView<float> jac, int32_t& iflag) {
    fcn(m, c.npvar, x, fvec, jac, iflag);
  };
  auto core = [&](std::vector<float>& x, std::vector<float>& fvec, fio::MatrixView<float> jac,
                  std::vector<int32_t>& ipvt, int32_t maxfev, int32_t& info) {
    Factor_Watch watch;
    LM_Der_Function watched = [&](int32_t mm, int32_t nn, std::span<const float> xx, std::span<float> fv,
                                  fio::MatrixView<float> fj, int32_t& iflag) {
      const int32_t asked = iflag;
      fcn(mm, nn, xx, fv, fj, iflag);
      watch.note(asked);
    };
    int32_t nfev = 0, njev = 0;
    lmder(watched, m, c.npvar, x, fvec, jac, c.tol, c.tol, 0.0f, maxfev, 1, 100.0f, c.nprint, info, nfev, njev, ipvt);
    return watch.factored(info);
  };
  lm_fit(Fit_Kind::der, m, c, v, chi2, info_text, residuals, first, core);
}

void LM_Dif(const LM_Dif_Function& fcn, int32_t m, Lsq_Conditions& c, Lsq_State_Vector& v, float& chi2,
            fio::CharSpan info_text, std::optional<std::span<float>> residuals) {
  auto first = [&](std::vector<float>& x, std::vector<float>& fvec, fio::MatrixView<float>, int32_t& iflag) {
    fcn(m, c.npvar, x, fvec, iflag);
  };
  auto core = [&](std::vector<float>& x, std::vector<float>& fvec, fio::MatrixView<float> jac,
                  std::vector<int32_t>& ipvt, int32_t maxfev, int32_t& info) {
    Factor_Watch watch;
    LM_Dif_Function watched = [&](int32_t mm, int32_t nn, std::span<const float> xx, std::span<float> fv,
                                  int32_t& iflag) {
      const int32_t asked = iflag;
      fcn(mm, nn, xx, fv, iflag);
      watch.note(asked);
    };
    int32_t nfev = 0;
    lmdif(watched, m, c.npvar, x, fvec, c.tol, c.tol, 0.0f, maxfev, 0.0f, 1, 100.0f, c.nprint, info, nfev, jac, ipvt);
    return watch.factored(info);
  };
  lm_fit(Fit_Kind::dif, m, c, v, chi2, info_text, residuals, first, core);
}

}  // namespace murv
