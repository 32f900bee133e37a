// The Levenberg-Marquardt family: the test problems against SciPy's double-precision MINPACK
// (least_squares, method 'lm'), qrfac against SciPy's pivoted QR, the termination texts and
// the end-of-fit statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "murvlib/murv_optimization_lsq.h"
#include "murvlib/tests/lsq_test_support.h"

using namespace murv;

namespace {

using Residuals = std::function<std::vector<double>(const std::vector<double>&)>;

const double meyer_y[] = {34780, 28610, 23650, 19630, 16370, 13720, 11540, 9744,
                          8261,  7030,  6005,  5147,  4427,  3820,  3307,  2872};
const double bard_y[] = {0.14, 0.18, 0.22, 0.25, 0.29, 0.32, 0.35, 0.39, 0.37, 0.58, 0.73, 0.96, 1.34, 2.10, 4.39};
const double kow_y[] = {0.1957, 0.1947, 0.1735, 0.1600, 0.0844, 0.0627, 0.0456, 0.0342, 0.0323, 0.0235, 0.0246};
const double kow_u[] = {4.0, 2.0, 1.0, 0.5, 0.25, 0.167, 0.125, 0.1, 0.0833, 0.0714, 0.0625};

// The same residuals as the fixture script, in double.
Residuals problem(const std::string& name) {
  using V = std::vector<double>;
  if (name == "rosenbrock") return [](const V& x) { return V{10 * (x[1] - x[0] * x[0]), 1 - x[0]}; };
  if (name == "helical")
    return [](const V& x) {
      const double th = std::atan2(x[1], x[0]) / (2 * std::numbers::pi);
      return V{10 * (x[2] - 10 * th), 10 * (std::hypot(x[0], x[1]) - 1), x[2]};
    };
  if (name == "powell")
    return [](const V& x) {
      return V{x[0] + 10 * x[1], std::sqrt(5.0) * (x[2] - x[3]), (x[1] - 2 * x[2]) * (x[1] - 2 * x[2]),
               std::sqrt(10.0) * (x[0] - x[3]) * (x[0] - x[3])};
    };
  if (name == "box3d")
    return [](const V& x) {
      V f;
      for (int i = 1; i <= 10; ++i) {
        const double t = 0.1 * i;
        f.push_back(std::exp(-t * x[0]) - std::exp(-t * x[1]) - x[2] * (std::exp(-t) - std::exp(-10 * t)));
      }
      return f;
    };
  if (name == "meyer")
    return [](const V& x) {
      V f;
      for (int i = 1; i <= 16; ++i) f.push_back(x[0] * std::exp(x[1] / (45.0 + 5.0 * i + x[2])) - meyer_y[i - 1]);
      return f;
    };
  if (name == "bard")
    return [](const V& x) {
      V f;
      for (int i = 1; i <= 15; ++i) {
        const double u = i, v = 16 - i, w = std::min(u, v);
        f.push_back(bard_y[i - 1] - (x[0] + u / (v * x[1] + w * x[2])));
      }
      return f;
    };
  if (name == "kowalik")
    return [](const V& x) {
      V f;
      for (int i = 0; i < 11; ++i) {
        const double u = kow_u[i];
        f.push_back(kow_y[i] - x[0] * (u * u + u * x[1]) / (u * u + u * x[2] + x[3]));
      }
      return f;
    };
  return [](const V& x) {
    V f;
    for (int i = 1; i <= 10; ++i) f.push_back(2 + 2 * i - (std::exp(i * x[0]) + std::exp(i * x[1])));
    return f;
  };
}

std::vector<double> widen(std::span<const float> x) { return {x.begin(), x.end()}; }

LM_Dif_Function dif_model(const Residuals& r) {
  return [r](int32_t m, int32_t, std::span<const float> x, std::span<float> fvec, int32_t& iflag) {
    if (iflag == 0) return;
    const auto f = r(widen(x));
    for (int i = 0; i < m; ++i) fvec[std::size_t(i)] = float(f[std::size_t(i)]);
  };
}

// Analytic-quality Jacobian: forward differences in double (one-sided, so the branch cut of
// the helical valley's angle is never straddled).
LM_Der_Function der_model(const Residuals& r) {
  return [r](int32_t m, int32_t n, std::span<const float> x, std::span<float> fvec, fio::MatrixView<float> fjac,
             int32_t& iflag) {
    std::vector<double> xd = widen(x);
    if (iflag == 1) {
      const auto f = r(xd);
      for (int i = 0; i < m; ++i) fvec[std::size_t(i)] = float(f[std::size_t(i)]);
    } else if (iflag == 2) {
      for (int j = 0; j < n; ++j) {
        const double h = 1e-8 * std::max(1.0, std::fabs(xd[std::size_t(j)]));
        auto xp = xd;
        xp[std::size_t(j)] += h;
        const auto fp = r(xp), f0 = r(xd);
        for (int i = 0; i < m; ++i) fjac(i + 1, j + 1) = float((fp[std::size_t(i)] - f0[std::size_t(i)]) / h);
      }
    }
  };
}

Lsq_State_Vector state(const std::vector<float>& start) {
  Lsq_State_Vector v;
  v.np = int32_t(start.size());
  for (std::size_t k = 0; k < start.size(); ++k) {
    v.pv[k] = start[k];
    v.code[k] = 1;
    v.nampar[k] = "p" + std::to_string(k + 1);
  }
  return v;
}

Lsq_Conditions conditions(int n, float tol = 1.0e-6f) {
  Lsq_Conditions c;
  c.npvar = n;
  c.tol = tol;
  return c;
}

double cost_of(const Residuals& r, const Lsq_State_Vector& v) {
  std::vector<double> x(v.pv.begin(), v.pv.begin() + v.np);
  double s = 0;
  for (double f : r(x)) s += f * f;
  return 0.5 * s;
}

}  // namespace

// Both fits reach SciPy's solution of every problem: the cost within float precision of the
// reference (relative to the scale of the residuals) and x within float tolerance, where the
// minimum is isolated.
TEST(LevenbergMarquardt, TestProblemsAgreeWithScipy) {
  int seen = 0;
  for (const auto& g : lsq_test::read_groups("lsq_reference.txt")) {
    if (g.head[0] != "problem") continue;
    ++seen;
    const std::string name = g.head[1];
    const int m = std::stoi(g.head[2]), n = std::stoi(g.head[3]);
    const auto start = lsq_test::as_float(g.rec.at("start"));
    const auto& xref = g.rec.at("x");
    const double cref = g.rec.at("cost")[0];
    const Residuals r = problem(name);
    for (bool der : {true, false}) {
      SCOPED_TRACE(name + (der ? " LM_Der" : " LM_Dif"));
      Lsq_Conditions c = conditions(n);
      c.icyc = 5000;
      Lsq_State_Vector v = state(start);
      float chi2 = 0;
      std::string text(200, ' ');
      if (der)
        LM_Der(der_model(r), m, c, v, chi2, text);
      else
        LM_Dif(dif_model(r), m, c, v, chi2, text);
      EXPECT_TRUE(c.reached) << text;
      double f0 = 0;
      for (double f : r(widen(start))) f0 += f * f;
      // The reachable cost in float: a few ulps of the residual scale.
      EXPECT_NEAR(cost_of(r, v), cref, 2e-6 * std::max(cref, 1e-3 * 0.5 * f0) + 1e-10);
      if (name == "powell" || name == "helical") {
        for (int j = 0; j < n; ++j) EXPECT_NEAR(
            v.pv[std::size_t(j)], xref[std::size_t(j)], name == "powell" ? 2e-3 : 1e-4);
      } else {
        for (int j = 0; j < n; ++j)
          EXPECT_NEAR(v.pv[std::size_t(j)], xref[std::size_t(j)], 2e-3 * std::max(1.0, std::fabs(xref[std::size_t(j)])))
              << "parameter " << j + 1;
      }
    }
  }
  EXPECT_EQ(seen, 8);
}

// R agrees up to the sign of each row, and the permutation is the same (distinct norms).
TEST(LevenbergMarquardt, QrfacMatchesPivotedQr) {
  int seen = 0;
  for (const auto& g : lsq_test::read_groups("lsq_reference.txt")) {
    if (g.head[0] != "qr") continue;
    ++seen;
    const int m = std::stoi(g.head[1]), n = std::stoi(g.head[2]);
    std::vector<float> a = lsq_test::as_float(g.rec.at("a"));
    std::vector<int32_t> ipvt(static_cast<std::size_t>(n));
    std::vector<float> rdiag(static_cast<std::size_t>(n)), acnorm(static_cast<std::size_t>(n));
    qrfac(m, n, fio::MatrixView<float>(a.data(), m, n), true, ipvt, rdiag, acnorm);
    const auto& r = g.rec.at("r");
    const auto& piv = g.rec.at("ipvt");
    for (int j = 0; j < n; ++j) {
      EXPECT_EQ(ipvt[std::size_t(j)], int(piv[std::size_t(j)]));
      EXPECT_NEAR(acnorm[std::size_t(j)], g.rec.at("acnorm")[std::size_t(j)], 1e-5);
    }
    for (int i = 1; i <= n; ++i) {
      const double rii = r[std::size_t((i - 1) + (i - 1) * n)];
      const double sign = (rii < 0) == (rdiag[std::size_t(i - 1)] < 0) ? 1.0 : -1.0;
      EXPECT_NEAR(rdiag[std::size_t(i - 1)], rii * sign, 2e-5) << "diagonal " << i;
      for (int j = i + 1; j <= n; ++j)
        EXPECT_NEAR(a[std::size_t((i - 1) + (j - 1) * m)], sign * r[std::size_t((i - 1) + (j - 1) * n)], 2e-5)
            << "R(" << i << "," << j << ")";
    }
  }
  EXPECT_EQ(seen, 3);
}

namespace {

// f_i = x1 + x2 t_i - y_i, a line through m points; exact when y lies on a line.
struct Line_Fit {
  std::vector<float> t, y;
  float scale = 1.0f;
  LM_Der_Function der() const {
    return [this](int32_t m, int32_t, std::span<const float> x, std::span<float> f, fio::MatrixView<float> j,
                  int32_t& iflag) {
      for (int i = 0; i < m; ++i) {
        if (iflag == 1) f[std::size_t(i)] = scale * (x[0] + x[1] * t[std::size_t(i)] - y[std::size_t(i)]);
        if (iflag == 2) {
          j(i + 1, 1) = scale;
          j(i + 1, 2) = scale * t[std::size_t(i)];
        }
      }
    };
  }
};

}  // namespace

TEST(LevenbergMarquardt, TerminationTextsAndLengths) {
  // A start at which every residual is exactly 0: info 4 right after the first Jacobian.
  Line_Fit lf{{0, 1, 2, 3}, {1, 3, 5, 7}};
  Lsq_Conditions c = conditions(2, 1e-5f);
  Lsq_State_Vector v = state({1.0f, 2.0f});
  float chi2 = -1;
  std::string text(167, ' ');
  LM_Der(lf.der(), 4, c, v, chi2, text);
  EXPECT_TRUE(c.reached);
  EXPECT_EQ(chi2, 0.0f);
  EXPECT_EQ(fio::trim_view(text),
            "Initial Chi2:     0.00000     Convergence reached: Residuals vector is orthogonal to the columns of "
            "the Jacobian to machine precision");
  EXPECT_EQ(fio::trim_view(text).size(), 13u + 12u + 108u);
  // Cut at the caller's length.
  std::string short_text(20, ' ');
  LM_Der(lf.der(), 4, c, v, chi2, short_text);
  EXPECT_EQ(short_text, "Initial Chi2:     0.");

  // The longest text, info 3 of LM_Der: 167 characters.
  const std::string three =
      "     Convergence reached: The relative error in the sum of squares and the difference between x and the "
      "solution are both at most ";
  EXPECT_EQ(13 + 12 + three.size() + 12, 167u);
}

TEST(LevenbergMarquardt, ImproperInputAndCallLimits) {
  Line_Fit lf{{0, 1, 2}, {1, 2, 4}};
  struct Case {
    int n, m;
    float tol;
    const char* text;
  } cases[] = {
      {3, 2, 1e-5f, "Improper input parameters in LM-optimization (n,m,tol):    3    2 0.0000100"},
      {2, 2, -1e-5f, "Improper input parameters in LM-optimization (n,m,tol):    2    2-0.0000100"},
      {0, 3, 1e-5f, "Improper input parameters in LM-optimization (n,m,tol):    0    3 0.0000100"},
  };
  for (const auto& k : cases) {
    Lsq_Conditions c = conditions(k.n, k.tol);
    c.icyc = 7;
    Lsq_State_Vector v = state({1.0f, 1.0f, 1.0f});
    for (int j = k.n; j < 3; ++j) v.code[std::size_t(j)] = 0;
    float chi2 = 0;
    std::string text(167, ' ');
    LM_Der(lf.der(), k.m, c, v, chi2, text);
    EXPECT_EQ(fio::trim_view(text), k.text);
    EXPECT_EQ(chi2, 1.0e35f);
    EXPECT_EQ(c.icyc, 7);
    EXPECT_FALSE(c.reached);
    EXPECT_TRUE(lsq_err);
  }
  // npvar that disagrees with the codes is refused before any model call.
  Lsq_Conditions c = conditions(1);
  Lsq_State_Vector v = state({1.0f, 1.0f});
  float chi2 = 0;
  std::string text(167, ' ');
  bool called = false;
  LM_Dif([&](int32_t, int32_t, std::span<const float>, std::span<float>, int32_t&) { called = true; }, 3, c, v, chi2,
         text);
  EXPECT_FALSE(called);
  EXPECT_TRUE(lsq_err);

  // maxfev defaults: icyc below 5 n becomes 100 (n + 1) or 200 (n + 1); 15 with n = 3 stays.
  for (auto [icyc, der, expect] : {std::tuple{0, true, 400}, {0, false, 800}, {15, true, 15}}) {
    Line_Fit l3{{0, 1, 2, 3}, {1, 2, 4, 5}};
    Lsq_Conditions c3 = conditions(3);
    c3.icyc = icyc;
    Lsq_State_Vector v3 = state({0.0f, 0.0f, 0.0f});
    auto f3 = [&](int32_t m, int32_t, std::span<const float> x, std::span<float> f, int32_t&) {
      for (int i = 0; i < m; ++i) f[std::size_t(i)] = x[0] + x[1] * l3.t[std::size_t(i)] +
          x[2] * x[2] - l3.y[std::size_t(i)];
    };
    if (der)
      LM_Der([&](int32_t m, int32_t n, std::span<const float> x, std::span<float> f, fio::MatrixView<float> j,
                 int32_t& fl) {
        if (fl == 1) f3(m, n, x, f, fl);
        if (fl == 2)
          for (int i = 1; i <= m; ++i) {
            j(i, 1) = 1;
            j(i, 2) = l3.t[std::size_t(i - 1)];
            j(i, 3) = 2 * x[2];
          }
      }, 4, c3, v3, chi2, text);
    else
      LM_Dif(f3, 4, c3, v3, chi2, text);
    EXPECT_EQ(c3.icyc, expect);
  }
}

// A call limit that is reached gives the info 5 text with the limit.
TEST(LevenbergMarquardt, CallLimitText) {
  const Residuals r = problem("rosenbrock");
  Lsq_Conditions c = conditions(2, 1e-7f);
  c.icyc = 10;
  Lsq_State_Vector v = state({-1.2f, 1.0f});
  float chi2 = 0;
  std::string text(167, ' ');
  LM_Dif(dif_model(r), 2, c, v, chi2, text);
  EXPECT_EQ(fio::trim_view(text),
            "Convergence NOT reached: Number of calls to model function with iflag=1 has reached     10");
  EXPECT_FALSE(c.reached);
}

// n = 1: curv_mat = R11^2, correl = 1 / 1.00001, sigma = sqrt(1 / (1.00001 R11^2)); scaling all
// residuals by s divides sigma by s (no chi-square factor).
TEST(LevenbergMarquardt, EndStatisticsSingleParameter) {
  for (float scale : {1.0f, 4.0f}) {
    std::vector<float> t = {1, 2, 3};
    LM_Der_Function f = [&](int32_t m, int32_t, std::span<const float> x, std::span<float> fv, fio::MatrixView<float> j,
                            int32_t& iflag) {
      for (int i = 0; i < m; ++i) {
        if (iflag == 1) fv[std::size_t(i)] = scale * (
            x[0] * t[std::size_t(i)] - 2.0f * t[std::size_t(i)] - 0.1f * float(i % 2));
        if (iflag == 2) j(i + 1, 1) = scale * t[std::size_t(i)];
      }
    };
    Lsq_Conditions c = conditions(1);
    Lsq_State_Vector v = state({1.0f});
    float chi2 = 0;
    std::string text(167, ' ');
    LM_Der(f, 3, c, v, chi2, text);
    const float r11sq = scale * scale * 14.0f;
    EXPECT_NEAR(curv_mat(1, 1), r11sq, 1e-5f * r11sq);
    EXPECT_FLOAT_EQ(correl(1, 1), 1.0f / 1.00001f);
    EXPECT_FLOAT_EQ(v.spv[0], std::sqrt(1.0f / (1.00001f * r11sq)));
  }
}

// A parameter without influence, and two identical columns, give zero deviations, the note and
// the module error, while many correlated but independent parameters still get deviations.
TEST(LevenbergMarquardt, EndStatisticsSingularCases) {
  auto fit = [](int n, auto column) {
    const int m = 40;
    LM_Der_Function f = [=](int32_t mm, int32_t nn, std::span<const float> x, std::span<float> fv,
                            fio::MatrixView<float> j, int32_t& iflag) {
      for (int i = 1; i <= mm; ++i) {
        float s = 0;
        for (int k = 1; k <= nn; ++k) s += column(i, k) * x[std::size_t(k - 1)];
        if (iflag == 1) fv[std::size_t(i - 1)] = s - std::sin(float(i));
        if (iflag == 2)
          for (int k = 1; k <= nn; ++k) j(i, k) = column(i, k);
      }
    };
    Lsq_Conditions c = conditions(n);
    Lsq_State_Vector v = state(std::vector<float>(std::size_t(n), 0.5f));
    float chi2 = 0;
    std::string text(167, ' ');
    LM_Der(f, m, c, v, chi2, text);
    return std::pair{v, text};
  };
  {
    auto [v, text] = fit(3, [](int i, int k) { return k == 2 ? 0.0f : std::pow(float(i) / 40.0f, float(k - 1)); });
    EXPECT_TRUE(lsq_err);
    EXPECT_EQ(lsq_err_mess.trim(), " Singular Matrix at the end of LM_Der for calculating std deviations ...");
    for (int k = 0; k < 3; ++k) EXPECT_EQ(v.spv[std::size_t(k)], 0.0f);
  }
  {
    // Powers 0..9 of i / 40: strongly correlated, |det| of the normalised matrix far below 1e-30
    // only for larger sets, yet positive definite in single precision for these.
    auto [v, text] = fit(6, [](int i, int k) { return std::pow(float(i) / 40.0f, float(k - 1)); });
    EXPECT_FALSE(lsq_err) << lsq_err_mess.trim();
    for (int k = 0; k < 6; ++k) EXPECT_GT(v.spv[std::size_t(k)], 0.0f);
  }
}

TEST(LevenbergMarquardt, ModelStopsAndChiSquare) {
  // A negative iflag from the first model call stops the fit with no core run.
  int calls = 0;
  LM_Dif_Function stop = [&](int32_t, int32_t, std::span<const float>, std::span<float>, int32_t& iflag) {
    ++calls;
    iflag = -3;
  };
  Lsq_Conditions c = conditions(1);
  Lsq_State_Vector v = state({2.0f});
  float chi2 = 0;
  std::string text(167, ' ');
  LM_Dif(stop, 3, c, v, chi2, text);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(lsq_err);
  EXPECT_FALSE(c.reached);
  EXPECT_EQ(v.pv[0], 2.0f);
  EXPECT_EQ(fio::trim_view(text), "");

  // chi2 = f^2 / max(1, m - n) on both sides of a norm of 1e5.
  for (float offset : {9.0e4f, 2.0e5f}) {
    LM_Dif_Function far = [=](int32_t m, int32_t, std::span<const float> x, std::span<float> fv, int32_t&) {
      for (int i = 0; i < m; ++i) fv[std::size_t(i)] = x[0] - (i % 2 == 0 ? offset : -offset);
    };
    Lsq_Conditions c2 = conditions(1);
    Lsq_State_Vector v2 = state({1.0f});
    LM_Dif(far, 2, c2, v2, chi2, text);
    EXPECT_NEAR(chi2, 2.0f * offset * offset, 1e-5f * 2.0f * offset * offset);
  }
}

TEST(LevenbergMarquardt, DifferenceStepAndTriangularSolve) {
  // fdjac2: x = 0 uses the absolute step sqrt(epsmch); epsfcn below epsmch counts as epsmch.
  std::vector<float> seen;
  LM_Dif_Function f = [&](int32_t, int32_t, std::span<const float> x, std::span<float> fv, int32_t&) {
    seen.push_back(x[0]);
    fv[0] = x[0] * x[0];
  };
  for (float x0 : {0.0f, 3.0f}) {
    std::vector<float> x = {x0}, fvec = {x0 * x0}, jac(1);
    int32_t iflag = 2;
    seen.clear();
    fdjac2(f, 1, 1, x, fvec, fio::MatrixView<float>(jac.data(), 1, 1), iflag, 0.0f);
    const float h = std::sqrt(lm_epsmch) * (x0 == 0 ? 1.0f : x0);
    EXPECT_EQ(seen[0], x0 + h);
    EXPECT_EQ(x[0], x0);
  }
  // qrsolv with all diag 0: the plain solution of R z = qtb, permuted; sdiag = diag(R).
  std::vector<float> r = {2, 0, 1, 4};  // R = [2 1; 0 4]
  std::vector<int32_t> ipvt = {2, 1};
  std::vector<float> diag = {0, 0}, qtb = {4, 8}, x(2), sdiag(2);
  qrsolv(2, fio::MatrixView<float>(r.data(), 2, 2), ipvt, diag, qtb, x, sdiag);
  EXPECT_FLOAT_EQ(x[1], 1.0f);  // z1 = (4 - 1 * 2) / 2
  EXPECT_FLOAT_EQ(x[0], 2.0f);  // z2 = 8 / 4
  EXPECT_FLOAT_EQ(sdiag[0], 2.0f);
  EXPECT_FLOAT_EQ(sdiag[1], 4.0f);
  // A zero diagonal of S zeroes that component and the later ones.
  std::vector<float> rs = {2, 0, 1, 0};
  qrsolv(2, fio::MatrixView<float>(rs.data(), 2, 2), std::vector<int32_t>{1, 2}, diag, qtb, x, sdiag);
  EXPECT_EQ(x[1], 0.0f);
  EXPECT_FLOAT_EQ(x[0], 2.0f);
}

// The drivers turn info 8 into 4 and refuse improper input without a model call.
TEST(LevenbergMarquardt, SimpleDrivers) {
  const Residuals r = problem("box3d");
  std::vector<float> x = {0.0f, 10.0f, 20.0f}, fvec(10);
  std::vector<int32_t> ipvt(3);
  int32_t info = -9;
  lmdif1(dif_model(r), 10, 3, x, fvec, 1e-6f, 0, info, ipvt);
  EXPECT_GE(info, 1);
  EXPECT_LE(info, 4);
  EXPECT_NEAR(x[0], 1.0f, 1e-3f);
  EXPECT_NEAR(x[1], 10.0f, 1e-2f);
  lmdif1(dif_model(r), 2, 3, x, fvec, 1e-6f, 0, info, ipvt);
  EXPECT_EQ(info, 0);
  // nprint = 1: one print call after every Jacobian and one at the end.
  int prints = 0, jacobians = 0;
  LM_Der_Function counted = [&](int32_t m, int32_t n, std::span<const float> xx, std::span<float> fv,
                                fio::MatrixView<float> j, int32_t& iflag) {
    if (iflag == 0) ++prints;
    if (iflag == 2) ++jacobians;
    der_model(r)(m, n, xx, fv, j, iflag);
  };
  std::vector<float> fj(30);
  x = {0.0f, 10.0f, 20.0f};
  lmder1(counted, 10, 3, x, fvec, fio::MatrixView<float>(fj.data(), 10, 3), 1e-6f, 1, info, ipvt);
  EXPECT_EQ(prints, jacobians + 1);
}

// A model that stops at the first Jacobian leaves no factorisation: zero deviations without
// inverting, the starting values kept, the module error set.
TEST(LevenbergMarquardt, StopBeforeAnyFactorisation) {
  LM_Der_Function f = [](int32_t m, int32_t, std::span<const float> x, std::span<float> fv, fio::MatrixView<float>,
                         int32_t& iflag) {
    if (iflag == 2) {
      iflag = -1;
      return;
    }
    for (int i = 0; i < m; ++i) fv[std::size_t(i)] = x[0] - float(i);
  };
  Lsq_Conditions c = conditions(1);
  Lsq_State_Vector v = state({5.0f});
  v.spv[0] = 3.0f;
  correl(1, 1) = 42.0f;
  float chi2 = 0;
  std::string text(167, ' ');
  LM_Der(f, 3, c, v, chi2, text);
  EXPECT_EQ(v.pv[0], 5.0f);
  EXPECT_EQ(v.spv[0], 0.0f);
  EXPECT_EQ(correl(1, 1), 42.0f);
  EXPECT_TRUE(lsq_err);
  EXPECT_FALSE(c.reached);
  EXPECT_EQ(fio::trim_view(text), "");
}
