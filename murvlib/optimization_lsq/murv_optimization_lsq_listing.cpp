// Result listings of the fits: agreement factors, the final lambda, the correlations above
// the threshold, the final parameter list and the file LM_fit.xy.
#include <cmath>
#include <sstream>
#include <vector>

#include "murvlib/optimization_lsq/murv_optimization_lsq_detail.h"

namespace murv {

namespace lsq_detail {

namespace {

// Correlations in per cent of the leading block of correl, worked on a copy so that listing
// a fit twice prints the same values.
std::vector<float> correlations(int n) {
  std::vector<float> c(std::size_t(n) * std::size_t(n));
  auto at = [&](int i, int j) -> float& { return c[std::size_t(i - 1) + std::size_t(j - 1) * std::size_t(n)]; };
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) at(i, j) = correl(i, j);
  for (int i = 1; i <= n; ++i)
    for (int j = i; j <= n; ++j) {
      at(i, j) = at(i, j) / std::sqrt(curv_mat(i, i) * curv_mat(j, j));
      at(j, i) = at(i, j);
    }
  for (int i = 1; i <= n; ++i) {
    const float d = std::sqrt(at(i, i));
    for (int j = i; j <= n; ++j) {
      at(i, j) = 100.0f * at(i, j) / (d * std::sqrt(at(j, j)));
      at(j, i) = at(i, j);
    }
  }
  return c;
}

}  // namespace

void correlation_block(std::ostream& ipr, const Lsq_Conditions& c) {
  fio::write(ipr, "(/,a,/)", " => Correlation Matrix: ");
  const int n = std::min(c.npvar, max_free_par);
  const std::vector<float> cc = correlations(std::max(n, 0));
  int32_t count = 0;
  for (int i = 1; i <= n - 1; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const float r = cc[std::size_t(i - 1) + std::size_t(j - 1) * std::size_t(n)];
      if (!(r > float(c.corrmax))) continue;
      fio::write(ipr, "(a,i4,a,i2,a,a,a,a)", "    Correlation:", fio::nint(r), " > ", c.corrmax, "% for parameters:   ",
                 namfree[std::size_t(i - 1)], " & ", namfree[std::size_t(j - 1)]);
      ++count;
    }
  if (count > 0)
    fio::write(ipr, "(/,a,i3,a,i2,a)", " => There are ", count, " values of Correlation > ", c.corrmax, "%");
  else
    fio::write(ipr, "(/,a,i2,a)", " => There is no correlations greater than ", c.corrmax, "% ");
}

void final_list(std::ostream& ipr, const Lsq_State_Vector& vs) {
  fio::write(ipr, "(/,/,a,/,a,/)", "      FINAL LIST OF REFINED PARAMETERS AND STANDARD DEVIATIONS",
             "      --------------------------------------------------------");
  fio::write(ipr, "(/,a,/)",
             "    #   Parameter name                       No.(Model)         Final-Value   Standard Deviation");
  int32_t m = 0;
  for (int k = 1; k <= vs.np && k <= max_free_par; ++k) {
    const std::size_t s = std::size_t(k - 1);
    if (vs.code[s] == 0) continue;
    fio::write(ipr, "(i5,a,a,i6,2f20.5)", ++m, "    ", vs.nampar[s], k, vs.pv[s], vs.spv[s]);
  }
}

}  // namespace lsq_detail

using namespace lsq_detail;

namespace {

void agreement_factors(std::ostream& ipr, int32_t nobs, int32_t nfree, std::span<const float> y,
                       std::span<const float> yc, std::span<const float> w) {
  double s = 0.0, dsum = 0.0, q = 0.0;
  for (std::size_t i = 0; i < std::size_t(std::max(nobs, 0)); ++i) {
    const float d = y[i] - yc[i];
    s += double(y[i]);
    dsum += double(std::fabs(d));
    q += double(w[i] * (d * d));
  }
  const float rfact = float(100.0 * dsum / s);
  const float rwfact = float(100.0 * std::sqrt(q / s));
  const float rex = float(100.0 * std::sqrt(double(nobs - nfree) / s));
  fio::write(ipr, "(/,a,f8.3,a,f8.3,a,f8.3)", "  Rfact= ", rfact, "   Rwfact= ", rwfact, "   Rex= ", rex);
}

void write_xy_file(int32_t nobs, std::span<const float> x, std::span<const float> y, std::span<const float> yc,
                   std::span<const float> w) {
  std::ostringstream os;
  os << "!        X             Y-obs          Y-calc           Sigma\n";
  for (std::size_t i = 0; i < std::size_t(std::max(nobs, 0)); ++i)
    fio::write(os, "(4f16.4)", x[i], y[i], yc[i], std::sqrt(1.0f / w[i]));
  fio::Status st = fio::write_file_atomic("LM_fit.xy", os.str());
  if (!st.ok()) set_error(" => Cannot write the file LM_fit.xy");
}

}  // namespace

void info_lsq_output(float chi2, float f_lambda, int32_t nobs, std::span<const float> x, std::span<const float> y,
                     std::span<const float> yc, std::span<const float> w, std::ostream& ipr, const Lsq_Conditions& c,
                     const Lsq_State_Vector& vs, std::optional<bool> out_xy) {
  agreement_factors(ipr, nobs, c.npvar, y, yc, w);
  fio::write(ipr, "(/,a,f16.3)", "  Final value of Marquardt F-Lambda = ", f_lambda);
  correlation_block(ipr, c);
  final_list(ipr, vs);
  fio::write(ipr, "(/,a,f12.5)", " => Final value of Chi2: ", chi2);
  if (out_xy) write_xy_file(nobs, x, y, yc, w);
}

void info_lsq_lm(float chi2, std::ostream& ipr, const Lsq_Conditions& c, const Lsq_State_Vector& vs) {
  correlation_block(ipr, c);
  final_list(ipr, vs);
  fio::write(ipr, "(/,a,f10.5)", " => Final value of Chi2: ", chi2);
}

}  // namespace murv
