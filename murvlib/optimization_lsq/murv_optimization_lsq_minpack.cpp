// The Levenberg-Marquardt engine in single precision: pivoted Householder QR, the damped
// triangular solve, the trust-region parameter, the forward-difference Jacobian and the two
// minimisers with their simple drivers. Every step, test and constant is the published
// MINPACK-1 one, computed in float (the info codes and iteration counts depend on it).
#include <algorithm>
#include <cmath>
#include <vector>

#include "murvlib/murv_math_general.h"  // euclidean_norm
#include "murvlib/murv_optimization_lsq.h"

namespace murv {

namespace {

// p0001 is the least gain ratio for accepting a step, p25 and p75 steer the step bound, and p05
// decides when a column norm is recomputed.
constexpr float p1 = 0.1f, p5 = 0.5f, p25 = 0.25f, p75 = 0.75f, p0001 = 1.0e-4f, p001 = 0.001f, p05 = 0.05f;

// Norm of the elements lo..hi (1-based) of column j.
float column_norm(fio::MatrixView<float> a, int lo, int hi, int j) {
  // An empty range must return before the address of a(lo, j) is formed, since lo may be one past
  // the last row, as when qrfac recomputes a norm below row m.
  if (hi < lo) return 0.0f;
  // Treats the column as one contiguous run, so the view must be stored column by column.
  return euclidean_norm(hi - lo + 1, std::span<const float>(&a(lo, j), std::size_t(hi - lo + 1)));
}

float norm_of(std::span<const float> v, int n) { return euclidean_norm(n, v.first(std::size_t(n))); }

}  // namespace

// On return the part of a above the diagonal holds R without its diagonal, which is in rdiag; the
// diagonal and below hold the Householder vectors. acnorm keeps the column norms of the input in
// their original order, and ipvt[j-1] tells which original column ended up in place j.
void qrfac(int32_t m, int32_t n, fio::MatrixView<float> a, bool pivot, std::span<int32_t> ipvt,
           std::span<float> rdiag, std::span<float> acnorm) {
  std::vector<float> wa(std::size_t(std::max(n, 0)));
  for (int j = 1; j <= n; ++j) {
    acnorm[j - 1] = column_norm(a, 1, m, j);
    rdiag[j - 1] = acnorm[j - 1];
    // wa remembers each norm as last computed in full, the reference for judging how far the
    // downdated one has shrunk.
    wa[j - 1] = rdiag[j - 1];
    if (pivot) ipvt[j - 1] = j;
  }
  const int minmn = std::min(m, n);
  for (int j = 1; j <= minmn; ++j) {
    if (pivot) {
      int kmax = j;
      // Brings forward the column with the largest remaining norm; on a tie the earlier one stays
      // because the comparison is strict.
      for (int k = j; k <= n; ++k)
        if (rdiag[k - 1] > rdiag[kmax - 1]) kmax = k;
      if (kmax != j) {
        // Whole columns are swapped, including the rows above j, because those already belong to
        // R.
        for (int i = 1; i <= m; ++i) std::swap(a(i, j), a(i, kmax));
        // A one-way copy is enough: the entry for j is not read again before the end of this step
        // overwrites it.
        rdiag[kmax - 1] = rdiag[j - 1];
        wa[kmax - 1] = wa[j - 1];
        std::swap(ipvt[j - 1], ipvt[kmax - 1]);
      }
    }
    // Householder vector of column j that zeroes its part below the diagonal.
    float ajnorm = column_norm(a, j, m, j);
    if (ajnorm != 0.0f) {
      // Giving the norm the sign of the diagonal makes the scaled diagonal nonnegative, so adding
      // 1 cannot cancel. A column (3, 4) has norm 5, becomes (0.6, 0.8), then (1.6, 0.8), and
      // rdiag receives -5.
      if (a(j, j) < 0.0f) ajnorm = -ajnorm;
      for (int i = j; i <= m; ++i) a(i, j) = a(i, j) / ajnorm;
      a(j, j) = a(j, j) + 1.0f;
      for (int k = j + 1; k <= n; ++k) {
        float sum = 0.0f;
        for (int i = j; i <= m; ++i) sum = sum + a(i, j) * a(i, k);
        // Dividing by the diagonal of the vector is all the scaling the reflection needs, as that
        // element is 1 plus its scaled value.
        const float temp = sum / a(j, j);
        for (int i = j; i <= m; ++i) a(i, k) = a(i, k) - temp * a(i, j);
        if (!pivot || rdiag[k - 1] == 0.0f) continue;
        // Downdate the remaining column norm; recompute it when cancellation looms.
        const float t = a(j, k) / rdiag[k - 1];
        // Removes row j from the norm without a new sum: a norm of 5 with 3 in row j leaves 4. The
        // max guards the root against a slightly negative argument from rounding.
        rdiag[k - 1] = rdiag[k - 1] * std::sqrt(std::max(0.0f, 1.0f - t * t));
        const float ratio = rdiag[k - 1] / wa[k - 1];
        if (p05 * (ratio * ratio) <= lm_epsmch) {
          rdiag[k - 1] = column_norm(a, j + 1, m, k);
          wa[k - 1] = rdiag[k - 1];
        }
      }
    }
    // The diagonal of R has the opposite sign to the pivot element. A zero column stores a zero
    // here, which the later singularity tests look for.
    rdiag[j - 1] = -ajnorm;
  }
}

namespace {

// Givens rotation eliminating sdiag(k) against r(k, k): returns (cos, sin).
std::pair<float, float> givens(float rkk, float sk) {
  // Dividing by the larger of the two keeps the quotient at 1 or below in magnitude. For 3 and 4
  // the cotangent is 0.75, giving sine 0.8 and cosine 0.6. The caller skips a zero sk, so the
  // other branch does not meet two zeros.
  if (std::fabs(rkk) < std::fabs(sk)) {
    const float cotan = rkk / sk;
    const float sn = p5 / std::sqrt(p25 + p25 * cotan * cotan);
    return {sn * cotan, sn};
  }
  const float tn = sk / rkk;
  const float cs = p5 / std::sqrt(p25 + p25 * tn * tn);
  return {cs, cs * tn};
}

// Eliminates the diagonal row D(l) from the transposed factor held in the lower triangle.
void eliminate_diag_row(int n, int j, float dl, fio::MatrixView<float> r, std::span<float> wa,
                        std::span<float> sdiag) {
  // From j on, sdiag serves as the row being eliminated. Earlier entries already hold finished
  // diagonal elements and must stay.
  for (int k = j; k <= n; ++k) sdiag[k - 1] = 0.0f;
  sdiag[j - 1] = dl;
  // The added rows ask for D x = 0, so their right-hand side starts at zero and fills up through
  // the rotations.
  float qtbpj = 0.0f;
  for (int k = j; k <= n; ++k) {
    if (sdiag[k - 1] == 0.0f) continue;
    const auto [cs, sn] = givens(r(k, k), sdiag[k - 1]);
    r(k, k) = cs * r(k, k) + sn * sdiag[k - 1];
    const float temp = cs * wa[k - 1] + sn * qtbpj;
    qtbpj = -sn * wa[k - 1] + cs * qtbpj;
    wa[k - 1] = temp;
    // Each rotation spreads nonzeros into the rest of the row, and the following turns of k remove
    // them in order.
    for (int i = k + 1; i <= n; ++i) {
      const float t = cs * r(i, k) + sn * sdiag[i - 1];
      sdiag[i - 1] = -sn * r(i, k) + cs * sdiag[i - 1];
      r(i, k) = t;
    }
  }
}

}  // namespace

// Solves the least-squares problem of R extended by the rows of diag, without a new factorisation.
// The upper triangle of r comes back unchanged; the strict lower triangle receives the damped
// factor transposed, with its diagonal in sdiag.
void qrsolv(int32_t n, fio::MatrixView<float> r, std::span<const int32_t> ipvt, std::span<const float> diag,
            std::span<const float> qtb, std::span<float> x, std::span<float> sdiag) {
  std::vector<float> wa(std::size_t(std::max(n, 0)));
  for (int j = 1; j <= n; ++j) {
    for (int i = j; i <= n; ++i) r(i, j) = r(j, i);
    // The elimination overwrites the diagonal, so x holds it until it is put back below; lmpar
    // relies on that when it calls again with the same r.
    x[j - 1] = r(j, j);
    wa[j - 1] = qtb[j - 1];
  }
  for (int j = 1; j <= n; ++j) {
    // diag is in the original column order while r is in pivoted order, hence the lookup.
    const int l = ipvt[j - 1];
    if (diag[l - 1] != 0.0f) eliminate_diag_row(n, j, diag[l - 1], r, wa, sdiag);
    sdiag[j - 1] = r(j, j);
    r(j, j) = x[j - 1];
  }
  // Singular S: the components from the first zero diagonal element on are set to 0.
  int nsing = n;
  for (int j = 1; j <= n; ++j) {
    // With sdiag = (2, 0, 3) nsing becomes 1, and components 2 and 3 are zeroed although the third
    // diagonal is nonzero.
    if (sdiag[j - 1] == 0.0f && nsing == n) nsing = j - 1;
    if (nsing < n) wa[j - 1] = 0.0f;
  }
  for (int j = nsing; j >= 1; --j) {
    float sum = 0.0f;
    // Row j of the upper factor is read from column j below the diagonal, where the transposed
    // factor lies.
    for (int i = j + 1; i <= nsing; ++i) sum = sum + r(i, j) * wa[i - 1];
    wa[j - 1] = (wa[j - 1] - sum) / sdiag[j - 1];
  }
  // Undoes the pivoting: with ipvt = (2, 1) the first solved component goes to x[1].
  for (int j = 1; j <= n; ++j) x[ipvt[j - 1] - 1] = wa[j - 1];
}

namespace {

// Gauss-Newton direction of R z = qtb (with the rank-deficient tail set to 0), into x.
void gauss_newton(int n, fio::MatrixView<float> r, std::span<const int32_t> ipvt, std::span<const float> qtb,
                  std::span<float> x, std::span<float> wa1, int& nsing) {
  nsing = n;
  for (int j = 1; j <= n; ++j) {
    wa1[j - 1] = qtb[j - 1];
    // Only an exact zero counts as rank deficient. The count goes back to lmpar, which needs it to
    // decide whether a lower bound can be computed.
    if (r(j, j) == 0.0f && nsing == n) nsing = j - 1;
    if (nsing < n) wa1[j - 1] = 0.0f;
  }
  for (int j = nsing; j >= 1; --j) {
    wa1[j - 1] = wa1[j - 1] / r(j, j);
    const float temp = wa1[j - 1];
    for (int i = 1; i <= j - 1; ++i) wa1[i - 1] = wa1[i - 1] - r(i, j) * temp;
  }
  for (int j = 1; j <= n; ++j) x[ipvt[j - 1] - 1] = wa1[j - 1];
}

// wa1 = R^-T applied to the scaled direction (diag * wa2 / dxnorm, permuted): its norm gives
// the Newton correction of the parameter. Uses the diagonal sdiag of the damped factor when
// given (lower triangle of r), else R itself (upper triangle).
float newton_norm(int n, fio::MatrixView<float> r, std::span<const int32_t> ipvt, std::span<const float> diag,
                  std::span<const float> wa2, float dxnorm, std::span<float> wa1, const float* sdiag) {
  for (int j = 1; j <= n; ++j) {
    const int l = ipvt[j - 1];
    // Dividing by dxnorm first makes the scaled direction a unit vector. lmpar gets here only with
    // dxnorm above delta, so it is not zero for a positive bound.
    wa1[j - 1] = diag[l - 1] * (wa2[l - 1] / dxnorm);
  }
  // This branch divides by the diagonal of R, so it may be used only when R has full rank.
  if (sdiag == nullptr) {
    for (int j = 1; j <= n; ++j) {
      float sum = 0.0f;
      for (int i = 1; i <= j - 1; ++i) sum = sum + r(i, j) * wa1[i - 1];
      wa1[j - 1] = (wa1[j - 1] - sum) / r(j, j);
    }
  } else {
    for (int j = 1; j <= n; ++j) {
      wa1[j - 1] = wa1[j - 1] / sdiag[j - 1];
      const float temp = wa1[j - 1];
      for (int i = j + 1; i <= n; ++i) wa1[i - 1] = wa1[i - 1] - r(i, j) * temp;
    }
  }
  return norm_of(wa1, n);
}

float scaled_norm(int n, std::span<const float> diag, std::span<const float> x, std::span<float> wa2) {
  // The scaled vector stays in wa2 after the call, and lmpar passes it on to newton_norm.
  for (int j = 0; j < n; ++j) wa2[std::size_t(j)] = diag[std::size_t(j)] * x[std::size_t(j)];
  return norm_of(wa2, n);
}

}  // namespace

// Looks for the damping par that brings the scaled length of x to within 10 percent of delta. The
// incoming par is the first guess, so the value from the previous call shortens the search.
void lmpar(int32_t n, fio::MatrixView<float> r, std::span<const int32_t> ipvt, std::span<const float> diag,
           std::span<const float> qtb, float delta, float& par, std::span<float> x, std::span<float> sdiag) {
  std::vector<float> wa1(std::size_t(std::max(n, 0))), wa2(wa1.size());
  int nsing = n;
  gauss_newton(n, r, ipvt, qtb, x, wa1, nsing);
  int iter = 0;
  float dxnorm = scaled_norm(n, diag, x, wa2);
  float fp = dxnorm - delta;
  // The undamped step is good enough if it exceeds the bound by at most a tenth: with delta = 2 a
  // length of 2.15 is accepted and par is 0. sdiag is not set in this case.
  if (fp <= p1 * delta) {
    par = 0.0f;
    return;
  }
  // Lower bound parl (zero when the Jacobian is rank deficient) and upper bound paru.
  float parl = 0.0f;
  if (nsing >= n) {
    const float temp = newton_norm(n, r, ipvt, diag, wa2, dxnorm, wa1, nullptr);
    // Dividing by the norm twice avoids forming its square, which could underflow in float.
    parl = ((fp / delta) / temp) / temp;
  }
  for (int j = 1; j <= n; ++j) {
    float sum = 0.0f;
    for (int i = 1; i <= j; ++i) sum = sum + r(i, j) * qtb[i - 1];
    wa1[j - 1] = sum / diag[ipvt[j - 1] - 1];
  }
  const float gnorm = norm_of(wa1, n);
  float paru = gnorm / delta;
  // A zero gradient would leave an empty search interval, so a tiny positive upper bound takes its
  // place.
  if (paru == 0.0f) paru = lm_dwarf / std::min(delta, p1);
  par = std::max(par, parl);
  par = std::min(par, paru);
  if (par == 0.0f) par = gnorm / dxnorm;
  for (;;) {
    ++iter;
    if (par == 0.0f) par = std::max(lm_dwarf, p001 * paru);
    const float temp = std::sqrt(par);
    // The damped equations contain par times the square of diag, so the rows added by qrsolv carry
    // the square root of par.
    for (int j = 0; j < n; ++j) wa1[std::size_t(j)] = temp * diag[std::size_t(j)];
    qrsolv(n, r, ipvt, wa1, qtb, x, sdiag);
    dxnorm = scaled_norm(n, diag, x, wa2);
    const float fp_old = fp;
    fp = dxnorm - delta;
    // Stops when the length fits, when a rank-deficient problem is already below the bound and
    // getting shorter, or after ten rounds with whatever par has been reached.
    if (std::fabs(fp) <= p1 * delta || (parl == 0.0f && fp <= fp_old && fp_old < 0.0f) || iter == 10) break;
    const float t = newton_norm(n, r, ipvt, diag, wa2, dxnorm, wa1, sdiag.data());
    const float parc = ((fp / delta) / t) / t;
    // A positive fp means the step is still too long, so par is too small and becomes the new
    // lower bound; a negative one lowers the upper bound.
    if (fp > 0.0f) parl = std::max(parl, par);
    if (fp < 0.0f) paru = std::min(paru, par);
    par = std::max(parl, par + parc);
  }
}

void fdjac2(const LM_Dif_Function& fcn, int32_t m, int32_t n, std::span<float> x, std::span<const float> fvec,
            fio::MatrixView<float> fjac, int32_t& iflag, float epsfcn) {
  // The larger of the two is used, so epsfcn = 0 falls back to the machine precision.
  const float eps = std::sqrt(std::max(epsfcn, lm_epsmch));
  std::vector<float> wa(std::size_t(std::max(m, 0)));
  for (int j = 1; j <= n; ++j) {
    const float temp = x[j - 1];
    float h = eps * std::fabs(temp);
    // A zero parameter has no scale of its own, so the relative step is used as an absolute one;
    // otherwise the quotient below would divide by zero.
    if (h == 0.0f) h = eps;
    x[j - 1] = temp + h;
    fcn(m, n, x.first(std::size_t(n)), wa, iflag);
    if (iflag < 0) return;
    // Restored from the saved value, not by subtracting h, so no rounding error creeps into x
    // before the next column.
    x[j - 1] = temp;
    for (int i = 1; i <= m; ++i) fjac(i, j) = (wa[i - 1] - fvec[i - 1]) / h;
  }
}

namespace {

// The shared body of lmder and lmdif: the Jacobian comes from `jacobian`, which returns
// false when the model stopped the run.
struct Lm_Core {
  // The spans are views of the caller's arrays, so accepted points and residuals appear there
  // directly. jacobian and residuals must be set before run, and print as well when nprint is
  // positive.
  Lm_Core(int m_, int n_, std::span<float> x_, std::span<float> fvec_, fio::MatrixView<float> fjac_, float ftol_,
          float xtol_, float gtol_, int maxfev_, float factor_, std::span<int32_t> ipvt_)
      : m(m_), n(n_), x(x_), fvec(fvec_), fjac(fjac_), ftol(ftol_), xtol(xtol_), gtol(gtol_), maxfev(maxfev_),
        factor(factor_), ipvt(ipvt_) {}
  int m, n;
  std::span<float> x, fvec;
  fio::MatrixView<float> fjac;
  float ftol, xtol, gtol;
  int maxfev;
  float factor;
  std::span<int32_t> ipvt;
  std::function<bool(int32_t&)> jacobian;                 // fills fjac at x
  std::function<void(std::span<const float>, std::span<float>, int32_t&)> residuals;
  std::function<void(int32_t&)> print;                    // iflag = 0 call
  int info = 0, nfev = 0, njev = 0;

  std::vector<float> diag, qtf, wa1, wa2, wa3, wa4;
  // delta and par persist between outer iterations; each one starts from the step bound and
  // damping that the last left behind.
  float fnorm = 0, xnorm = 0, delta = 0, par = 0, gnorm = 0;

  void run(int nprint);
  int outer_iteration(int iter, int32_t& iflag);
  void qtf_and_gradient();
};

void Lm_Core::qtf_and_gradient() {
  for (int j = 0; j < m; ++j) wa4[std::size_t(j)] = fvec[std::size_t(j)];
  for (int j = 1; j <= n; ++j) {
    // Applies the stored reflections to the residuals one by one. A zero diagonal marks a column
    // for which qrfac made none.
    if (fjac(j, j) != 0.0f) {
      float sum = 0.0f;
      for (int i = j; i <= m; ++i) sum = sum + fjac(i, j) * wa4[i - 1];
      const float temp = -sum / fjac(j, j);
      for (int i = j; i <= m; ++i) wa4[i - 1] = wa4[i - 1] + fjac(i, j) * temp;
    }
    // Now that the reflection has been used, its diagonal can give way to that of R, which
    // completes the upper triangle for lmpar.
    fjac(j, j) = wa1[j - 1];
    qtf[j - 1] = wa4[j - 1];
  }
  gnorm = 0.0f;
  // With zero residuals gnorm stays 0, which passes the gradient test for any permitted gtol and
  // ends the run before a division by fnorm.
  if (fnorm == 0.0f) return;
  for (int j = 1; j <= n; ++j) {
    const int l = ipvt[j - 1];
    if (wa2[l - 1] == 0.0f) continue;
    float sum = 0.0f;
    for (int i = 1; i <= j; ++i) sum = sum + fjac(i, j) * (qtf[i - 1] / fnorm);
    // The quotient is the cosine of the angle between the residuals and one Jacobian column; the
    // largest of them measures how far the point is from a stationary one.
    gnorm = std::max(gnorm, std::fabs(sum / wa2[l - 1]));
  }
}

// One outer iteration (Jacobian, factorisation, inner trial loop). Returns the iteration
// count after it; info != 0 ends the run.
int Lm_Core::outer_iteration(int iter, int32_t& iflag) {
  qrfac(m, n, fjac, true, ipvt, wa1, wa2);
  if (iter == 1) {
    // The first scaling comes from the column norms, with 1 for a column of zeros so that later
    // divisions by diag work.
    for (int j = 0; j < n; ++j) diag[std::size_t(j)] = wa2[std::size_t(j)] == 0.0f ? 1.0f : wa2[std::size_t(j)];
    xnorm = scaled_norm(n, diag, x, wa3);
    delta = factor * xnorm;
    // Starting from x = 0 would give a zero step bound, so factor itself is used.
    if (delta == 0.0f) delta = factor;
  }
  qtf_and_gradient();
  if (gnorm <= gtol) info = 4;
  if (info != 0) return iter;
  // The scale factors can only grow. This has to precede the loop, because lmpar overwrites the
  // column norms held in wa2.
  for (int j = 0; j < n; ++j) diag[std::size_t(j)] = std::max(diag[std::size_t(j)], wa2[std::size_t(j)]);
  for (;;) {
    lmpar(n, fjac, ipvt, diag, qtf, delta, par, wa1, wa2);
    for (int j = 0; j < n; ++j) {
      const std::size_t s = std::size_t(j);
      // lmpar solves for the residuals themselves, so the step that reduces them is the negative
      // of its result.
      wa1[s] = -wa1[s];
      wa2[s] = x[s] + wa1[s];
      wa3[s] = diag[s] * wa1[s];
    }
    const float pnorm = norm_of(wa3, n);
    // Replaces the rough initial bound by the length of the first step if that is shorter.
    if (iter == 1) delta = std::min(delta, pnorm);
    iflag = 1;
    residuals(std::span<const float>(wa2).first(std::size_t(n)), wa4, iflag);
    ++nfev;
    // x and fvec still hold the last accepted point when the model stops here.
    if (iflag < 0) return iter;
    const float fnorm1 = norm_of(wa4, m);
    float actred = -1.0f;
    // A norm that grew tenfold or more keeps the value -1, so the square of a huge quotient is not
    // formed. A drop from 10 to 8 gives 0.36.
    if (p1 * fnorm1 < fnorm) actred = 1.0f - (fnorm1 / fnorm) * (fnorm1 / fnorm);
    for (int j = 1; j <= n; ++j) {
      wa3[j - 1] = 0.0f;
      const float temp = wa1[ipvt[j - 1] - 1];
      for (int i = 1; i <= j; ++i) wa3[i - 1] = wa3[i - 1] + fjac(i, j) * temp;
    }
    const float temp1 = norm_of(wa3, n) / fnorm;
    const float temp2 = (std::sqrt(par) * pnorm) / fnorm;
    // The reduction the linear model promises, to be compared with the actual one. The damping
    // part counts twice because it is divided by 0.5.
    const float prered = temp1 * temp1 + temp2 * temp2 / p5;
    const float dirder = -(temp1 * temp1 + temp2 * temp2);
    float ratio = 0.0f;
    if (prered != 0.0f) ratio = actred / prered;
    // Update of the step bound.
    if (ratio <= p25) {
      // A step that did not raise the norm halves the bound; a worse one shrinks it by a fitted
      // factor, at least 0.1. With dirder = -0.5 and actred = -1 the factor is 0.25.
      float temp = actred >= 0.0f ? p5 : p5 * dirder / (dirder + p5 * actred);
      if (p1 * fnorm1 >= fnorm || temp < p1) temp = p1;
      delta = temp * std::min(delta, pnorm / p1);
      par = par / temp;
    } else if (par == 0.0f || ratio >= p75) {
      // The model predicted well, so the bound becomes twice the step just taken and the damping
      // is halved. A ratio between 0.25 and 0.75 with nonzero par leaves both alone.
      delta = pnorm / p5;
      par = p5 * par;
    }
    if (ratio >= p0001) {  // successful step
      for (int j = 0; j < n; ++j) x[std::size_t(j)] = wa2[std::size_t(j)];
      // Reuses wa2 as work space, so the trial point must have been copied to x first.
      xnorm = scaled_norm(n, diag, x, wa2);
      for (int i = 0; i < m; ++i) fvec[std::size_t(i)] = wa4[std::size_t(i)];
      fnorm = fnorm1;
      ++iter;
    }
    const bool f_conv = std::fabs(actred) <= ftol && prered <= ftol && p5 * ratio <= 1.0f;
    if (f_conv) info = 1;
    if (delta <= xtol * xnorm) info = 2;
    if (f_conv && info == 2) info = 3;
    if (info != 0) return iter;
    // These tests run only if no convergence was found. Later ones override earlier ones, so 8
    // wins over 5.
    if (nfev >= maxfev) info = 5;
    if (std::fabs(actred) <= lm_epsmch && prered <= lm_epsmch && p5 * ratio <= 1.0f) info = 6;
    if (delta <= lm_epsmch * xnorm) info = 7;
    if (gnorm <= lm_epsmch) info = 8;
    if (info != 0) return iter;
    // An accepted step needs a new Jacobian. After a rejected one the loop tries again with the
    // smaller bound and the same factorisation.
    if (ratio >= p0001) return iter;
  }
}

void Lm_Core::run(int nprint) {
  info = 0;
  nfev = 0;
  njev = 0;
  int32_t iflag = 0;
  const std::size_t sn = std::size_t(std::max(n, 0));
  diag.assign(sn, 0.0f);
  qtf.assign(sn, 0.0f);
  wa1.assign(sn, 0.0f);
  wa2.assign(sn, 0.0f);
  wa3.assign(sn, 0.0f);
  wa4.assign(std::size_t(std::max(m, 0)), 0.0f);
  // Unusable sizes or tolerances end the run with info = 0 before the model is called.
  if (n <= 0 || m < n || ftol < 0.0f || xtol < 0.0f || gtol < 0.0f || maxfev <= 0 || factor <= 0.0f) return;
  iflag = 1;
  residuals(x, fvec, iflag);
  nfev = 1;
  if (iflag >= 0) {
    fnorm = norm_of(fvec, m);
    par = 0.0f;
    int iter = 1;
    for (;;) {
      if (!jacobian(iflag)) break;
      if (nprint > 0) {
        iflag = 0;
        // With nprint = 3 the call comes at iterations 1, 4, 7 and so on; a negative flag from it
        // stops the run.
        if ((iter - 1) % nprint == 0) print(iflag);
        if (iflag < 0) break;
      }
      iter = outer_iteration(iter, iflag);
      if (iflag < 0 || info != 0) break;
    }
  }
  // A stop asked for by the model is reported as its own negative flag. The closing print call
  // still follows, and its flag is ignored.
  if (iflag < 0) info = iflag;
  iflag = 0;
  if (nprint > 0) print(iflag);
}

}  // namespace

void lmder(const LM_Der_Function& fcn, int32_t m, int32_t n, std::span<float> x, std::span<float> fvec,
           fio::MatrixView<float> fjac, float ftol, float xtol, float gtol, int32_t maxfev, int32_t mode,
           float factor, int32_t nprint, int32_t& info, int32_t& nfev, int32_t& njev, std::span<int32_t> ipvt) {
  // Only mode 1, in which the scale factors are derived from the Jacobian, is carried out; other
  // values return info = 0 and zero counts.
  if (mode != 1) {
    info = 0;
    nfev = njev = 0;
    return;
  }
  Lm_Core core(m, n, x, fvec, fjac, ftol, xtol, gtol, maxfev, factor, ipvt);
  core.jacobian = [&](int32_t& iflag) {
    iflag = 2;
    fcn(m, n, x, fvec, fjac, iflag);
    ++core.njev;
    return iflag >= 0;
  };
  // The model also gets fjac here, but must leave it alone when iflag is 1: during the trial loop
  // it holds the factor that the next lmpar call needs.
  core.residuals = [&](std::span<const float> xv, std::span<float> fv, int32_t& iflag) { fcn(m, n, xv, fv, fjac, iflag); };
  core.print = [&](int32_t& iflag) { fcn(m, n, x, fvec, fjac, iflag); };
  core.run(nprint);
  info = core.info;
  nfev = core.nfev;
  njev = core.njev;
}

void lmdif(const LM_Dif_Function& fcn, int32_t m, int32_t n, std::span<float> x, std::span<float> fvec,
           float ftol, float xtol, float gtol, int32_t maxfev, float epsfcn, int32_t mode, float factor,
           int32_t nprint, int32_t& info, int32_t& nfev, fio::MatrixView<float> fjac, std::span<int32_t> ipvt) {
  if (mode != 1) {
    info = 0;
    nfev = 0;
    return;
  }
  Lm_Core core(m, n, x, fvec, fjac, ftol, xtol, gtol, maxfev, factor, ipvt);
  core.jacobian = [&](int32_t& iflag) {
    iflag = 2;
    fdjac2(fcn, m, n, x, fvec, fjac, iflag, epsfcn);
    // Each difference Jacobian costs n model calls, and they count towards maxfev.
    core.nfev += n;
    return iflag >= 0;
  };
  core.residuals = [&](std::span<const float> xv, std::span<float> fv, int32_t& iflag) { fcn(m, n, xv, fv, iflag); };
  core.print = [&](int32_t& iflag) { fcn(m, n, x, fvec, iflag); };
  core.run(nprint);
  info = core.info;
  nfev = core.nfev;
}

void lmder1(const LM_Der_Function& fcn, int32_t m, int32_t n, std::span<float> x, std::span<float> fvec,
            fio::MatrixView<float> fjac, float tol, int32_t nprint, int32_t& info, std::span<int32_t> ipvt) {
  info = 0;
  if (n <= 0 || m < n || tol < 0.0f) return;
  int32_t nfev = 0, njev = 0;
  // One tolerance serves both the residual and the step test, while the gradient test needs an
  // exact zero. For n = 4 the limit is 500 residual evaluations.
  lmder(fcn, m, n, x, fvec, fjac, tol, tol, 0.0f, 100 * (n + 1), 1, 100.0f, nprint, info, nfev, njev, ipvt);
  if (info == 8) info = 4;
}

void lmdif1(const LM_Dif_Function& fcn, int32_t m, int32_t n, std::span<float> x, std::span<float> fvec,
            float tol, int32_t nprint, int32_t& info, std::span<int32_t> ipvt) {
  info = 0;
  if (n <= 0 || m < n || tol < 0.0f) return;
  // The Jacobian lives only for this call; the caller gets the solution, the residuals and the
  // pivot order.
  std::vector<float> fjac(std::size_t(m) * std::size_t(n));
  int32_t nfev = 0;
  // The limit is twice that of lmder1, 1000 evaluations for n = 4, and here the Jacobian
  // evaluations use it up as well.
  lmdif(fcn, m, n, x, fvec, tol, tol, 0.0f, 200 * (n + 1), 0.0f, 1, 100.0f, nprint, info, nfev,
        fio::MatrixView<float>(fjac.data(), m, n), ipvt);
  // Both codes mean that the gradient test was met, so callers see a single one.
  if (info == 8) info = 4;
}

}  // namespace murv
