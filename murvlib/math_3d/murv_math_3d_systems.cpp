// Solvers of small integer linear systems W.x = t that return the whole solution set, each
// variable as a fixed part plus a multiple of one free parameter. The rank-deficient cases
// are handed down from 3x3 to 2x3, 2x2, 1x3 and 1x2 as the coefficient pattern suggests;
// the 2x2, 2x3 and 3x3 entry points then check the result against every equation and, when
// rows were dropped or merged on the way, settle the case by rank and consistency.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "murvlib/murv_math_3d.h"

namespace murv {

namespace {

using F2 = std::array<float, 2>;
using I2 = std::array<int32_t, 2>;

void start2(F2& ts, F2& x, I2& ix) {
  ts = {0.0f, 0.0f};
  x = {1.0f, 1.0f};
  ix = {0, 0};
}
void start3(Vec3f& ts, Vec3f& x, Vec3i& ix) {
  ts = {0.0f, 0.0f, 0.0f};
  x = {1.0f, 1.0f, 1.0f};
  ix = {0, 0, 0};
}

// Puts the solution of a two-variable system into variables u and v (from 1) of a
// three-variable one, its parameter numbers 1 and 2 renamed to u and v.
void place_pair(int u, int v, const F2& ts2, const F2& x2, const I2& ix2, Vec3f& ts, Vec3f& x, Vec3i& ix) {
  const int num[3] = {0, u, v};
  ts[std::size_t(u - 1)] = ts2[0];
  x[std::size_t(u - 1)] = x2[0];
  ix[std::size_t(u - 1)] = num[ix2[0]];
  ts[std::size_t(v - 1)] = ts2[1];
  x[std::size_t(v - 1)] = x2[1];
  ix[std::size_t(v - 1)] = num[ix2[1]];
}

// ---- the solvers as the coefficient patterns hand the cases down ----------------------

void sist_1x2(const I2& w, float t, F2& ts, F2& x, I2& ix) {
  start2(ts, x, ix);
  math_3d_state.error.clear();
  const int32_t a = w[0], b = w[1];
  if (a != 0 && b != 0) {
    ix = {1, 1};
    ts[1] = t / float(b);
    x[1] = -float(a) / float(b);
  } else if (a == 0 && b != 0) {
    ix = {1, 0};
    ts[1] = t / float(b);
    x[1] = 0.0f;
  } else if (a != 0 && b == 0) {
    ts[0] = t / float(a);
    x[0] = 0.0f;
    ix = {0, 2};
  } else {
    if (std::abs(t) < math_3d_state.eps3d) {
      ix = {1, 2};
    } else {
      math_3d_state.error.set("Inconsistent solution (1x2)");
    }
  }
}

void sist_1x3(const Vec3i& w, float t, Vec3f& ts, Vec3f& x, Vec3i& ix) {
  start3(ts, x, ix);
  math_3d_state.error.clear();
  int zeros = 0;
  for (int32_t c : w) zeros += (c == 0) ? 1 : 0;
  switch (zeros) {
    case 3:
      if (std::abs(t) < math_3d_state.eps3d) {
        ix = {1, 2, 3};
      } else {
        math_3d_state.error.set("Inconsistent solution (1 x 3)");
      }
      break;
    case 2:
      for (int k = 0; k < 3; ++k) {
        if (w[std::size_t(k)] != 0) {
          ts[std::size_t(k)] = t / float(w[std::size_t(k)]);
          x[std::size_t(k)] = 0.0f;
        } else {
          ix[std::size_t(k)] = k + 1;
        }
      }
      break;
    case 1: {
      // The zero-coefficient variable is free; the other two follow the 1x2 rules with
      // the 1x2 parameter numbers 1 and 2 renamed to their variables.
      int kz = w[0] == 0 ? 0 : (w[1] == 0 ? 1 : 2);
      int v1 = kz == 0 ? 1 : 0, v2 = kz == 2 ? 1 : 2;
      ix[std::size_t(kz)] = kz + 1;
      F2 ts2, x2;
      I2 ix2;
      sist_1x2({w[std::size_t(v1)], w[std::size_t(v2)]}, t, ts2, x2, ix2);
      place_pair(v1 + 1, v2 + 1, ts2, x2, ix2, ts, x, ix);
      break;
    }
    default:
      math_3d_state.error.set("Inconsistent case ax+by+cz=t (1x3)");
      break;
  }
}

void sist_2x2(const Mat2i& w, const F2& t, F2& ts, F2& x, I2& ix) {
  start2(ts, x, ix);
  math_3d_state.error.clear();
  const int64_t det = int64_t(w(1, 1)) * w(2, 2) - int64_t(w(1, 2)) * w(2, 1);
  if (det != 0) {
    ts[0] = (float(w(2, 2)) * t[0] - float(w(1, 2)) * t[1]) / float(det);
    ts[1] = (float(w(1, 1)) * t[1] - float(w(2, 1)) * t[0]) / float(det);
    x = {0.0f, 0.0f};
    return;
  }
  const bool row1 = w(1, 1) == 0 && w(1, 2) == 0, row2 = w(2, 1) == 0 && w(2, 2) == 0;
  if (row1 && row2) {
    if (std::abs(t[0]) <= math_3d_state.eps3d && std::abs(t[1]) <= math_3d_state.eps3d) {
      ix = {1, 2};
    } else {
      math_3d_state.error.set("Inconsistent solution (2x2)");
    }
    return;
  }
  if (row1 || row2) {
    const int r = row1 ? 2 : 1;
    sist_1x2({w(r, 1), w(r, 2)}, t[std::size_t(r - 1)], ts, x, ix);
    return;
  }
  const bool col1 = w(1, 1) == 0 && w(2, 1) == 0, col2 = w(1, 2) == 0 && w(2, 2) == 0;
  if (col1 != col2) {
    const int j = col1 ? 2 : 1, other = col1 ? 1 : 2;
    ts[std::size_t(j - 1)] = w(1, j) != 0 ? t[0] / float(w(1, j)) : t[1] / float(w(2, j));
    x[std::size_t(j - 1)] = 0.0f;
    ix[std::size_t(other - 1)] = other;
    return;
  }
  sist_1x2({w(1, 1), w(1, 2)}, t[0], ts, x, ix);
}

void sist_2x3(const Mat23i& w, const F2& t, Vec3f& ts, Vec3f& x, Vec3i& ix) {
  start3(ts, x, ix);
  math_3d_state.error.clear();
  bool zcol[3];
  int l = 0;
  for (int j = 1; j <= 3; ++j) {
    zcol[j - 1] = w(1, j) == 0 && w(2, j) == 0;
    l += zcol[j - 1] ? 1 : 0;
  }
  if (l == 3) {
    if (std::abs(t[0]) <= math_3d_state.eps3d && std::abs(t[1]) <= math_3d_state.eps3d) {
      ix = {1, 2, 3};
    } else {
      math_3d_state.error.set("Inconsistent solution in (2x3)");
    }
    return;
  }
  if (l == 2) {
    for (int j = 1; j <= 3; ++j) {
      if (!zcol[j - 1]) {
        ts[std::size_t(j - 1)] = w(1, j) != 0 ? t[0] / float(w(1, j)) : t[1] / float(w(2, j));
        x[std::size_t(j - 1)] = 0.0f;
      } else {
        ix[std::size_t(j - 1)] = j;
      }
    }
    return;
  }
  if (l == 1) {
    const int k = zcol[0] ? 1 : (zcol[1] ? 2 : 3);
    const int v1 = k == 1 ? 2 : 1, v2 = k == 3 ? 2 : 3;
    Mat2i w2 = Mat2i::from_rows({{{w(1, v1), w(1, v2)}, {w(2, v1), w(2, v2)}}});
    F2 ts2, x2;
    I2 ix2;
    sist_2x2(w2, t, ts2, x2, ix2);
    ix[std::size_t(k - 1)] = k;
    place_pair(v1, v2, ts2, x2, ix2, ts, x, ix);
    return;
  }
  const bool zrow1 = w(1, 1) == 0 && w(1, 2) == 0 && w(1, 3) == 0;
  const bool zrow2 = w(2, 1) == 0 && w(2, 2) == 0 && w(2, 3) == 0;
  if (zrow1 != zrow2) {
    const int r = zrow1 ? 2 : 1;
    sist_1x3({w(r, 1), w(r, 2), w(r, 3)}, t[std::size_t(r - 1)], ts, x, ix);
    return;
  }
  // No zero column and no zero row: order the rows so that the first has at least as many
  // zero coefficients as the second.
  auto zeros = [&](int r) { return int(w(r, 1) == 0) + int(w(r, 2) == 0) + int(w(r, 3) == 0); };
  const int r1 = zeros(2) > zeros(1) ? 2 : 1, r2 = 3 - r1;
  auto wp = [&](int i, int j) { return w(i == 1 ? r1 : r2, j); };
  const float T1 = t[std::size_t(r1 - 1)], T2 = t[std::size_t(r2 - 1)];
  const int z1 = zeros(r1);
  if (z1 == 0) {
    sist_1x3({wp(1, 1), wp(1, 2), wp(1, 3)}, T1, ts, x, ix);
    return;
  }
  if (z1 == 2) {
    const int j = wp(1, 1) != 0 ? 1 : (wp(1, 2) != 0 ? 2 : 3);
    const int u = j == 1 ? 2 : 1, v = j == 3 ? 2 : 3;
    ts[std::size_t(j - 1)] = T1 / float(wp(1, j));
    x[std::size_t(j - 1)] = 0.0f;
    F2 ts2, x2;
    I2 ix2;
    sist_1x2({wp(2, u), wp(2, v)}, T2 - float(wp(2, j)) * ts[std::size_t(j - 1)], ts2, x2, ix2);
    place_pair(u, v, ts2, x2, ix2, ts, x, ix);
    return;
  }
  // z1 = 1: X1 is the parameter, X2 and X3 from the 2x2 system of columns 2 and 3.
  const float minor = float(wp(1, 2)) * float(wp(2, 3)) - float(wp(1, 3)) * float(wp(2, 2));
  if (minor == 0.0f) {
    const float a13 = float(wp(1, 3));
    ts[0] = (T2 - (float(wp(2, 3)) / a13) * T1) / float(wp(2, 1));
    x[0] = 0.0f;
    ix[0] = 0;
    ix[1] = 2;
    ts[2] = T1 / a13;
    x[2] = -(float(wp(1, 2)) / a13);
    ix[2] = 2;
    return;
  }
  ix = {1, 1, 1};
  // Right-hand side T - p(1) * column 1, solved by Cramer's rule for the constant and the
  // multiplier of p(1) separately.
  const float b1 = float(wp(1, 2)), c1 = float(wp(1, 3)), b2 = float(wp(2, 2)), c2 = float(wp(2, 3));
  const float a1 = float(wp(1, 1)), a2 = float(wp(2, 1));
  ts[1] = (T1 * c2 - c1 * T2) / minor;
  ts[2] = (b1 * T2 - T1 * b2) / minor;
  x[1] = (-a1 * c2 + c1 * a2) / minor;
  x[2] = (-b1 * a2 + a1 * b2) / minor;
}

void sist_3x3(const fio::Mat3i& w, const Vec3f& t, Vec3f& ts, Vec3f& x, Vec3i& ix) {
  start3(ts, x, ix);
  math_3d_state.error.clear();
  const int32_t det = determ_a_i(w);
  if (det != 0) {
    fio::Mat3f wf;
    for (std::size_t k = 0; k < 9; ++k) wf.a[k] = float(w.a[k]);
    for (int k = 1; k <= 3; ++k) {
      fio::Mat3f m = wf;
      m.set_column(k, t);
      ts[std::size_t(k - 1)] = determ_a_r(m) / float(det);
    }
    x = {0.0f, 0.0f, 0.0f};
    return;
  }
  bool zrow[3];
  int nz = 0;
  for (int i = 1; i <= 3; ++i) {
    zrow[i - 1] = w(i, 1) == 0 && w(i, 2) == 0 && w(i, 3) == 0;
    nz += zrow[i - 1] ? 1 : 0;
  }
  if (nz == 3) {
    if (std::abs(t[0]) < math_3d_state.eps3d && std::abs(t[1]) < math_3d_state.eps3d && std::abs(t[2]) < math_3d_state.eps3d) {
      ix = {1, 2, 3};
    } else {
      math_3d_state.error.set("Inconsistent system (3 x 3)");
    }
    return;
  }
  auto row = [](const fio::Mat3i& m, int i) { return Vec3i{m(i, 1), m(i, 2), m(i, 3)}; };
  auto two = [](const Vec3i& a, const Vec3i& b) {
    return Mat23i::from_rows({{{a[0], a[1], a[2]}, {b[0], b[1], b[2]}}});
  };
  if (nz == 2) {
    const int r = !zrow[0] ? 1 : (!zrow[1] ? 2 : 3);
    sist_1x3(row(w, r), t[std::size_t(r - 1)], ts, x, ix);
    return;
  }
  if (nz == 1) {
    int r[2], n = 0;
    for (int i = 1; i <= 3; ++i)
      if (!zrow[i - 1]) r[n++] = i;
    sist_2x3(two(row(w, r[0]), row(w, r[1])), {t[std::size_t(r[0] - 1)], t[std::size_t(r[1] - 1)]}, ts, x, ix);
    return;
  }
  // Merge rows that are whole multiples of one another: the larger is replaced by the
  // smaller, with its right-hand side.
  fio::Mat3i m = w;
  Vec3f tm = t;
  static constexpr int kPairs[3][2] = {{1, 2}, {1, 3}, {2, 3}};
  for (const auto& pr : kPairs) {
    const int a = pr[0], b = pr[1];
    for (int c = 1; c <= 3; ++c) {
      const int32_t wa = m(a, c), wb = m(b, c);
      if (std::abs(int64_t(wa)) > std::abs(int64_t(wb))) {
        if (wb == 0) continue;
        const int64_t f = int64_t(wa) / wb;
        if (f == 0 || f * m(b, 1) != m(a, 1) || f * m(b, 2) != m(a, 2) || f * m(b, 3) != m(a, 3)) continue;
        m.set_row(a, m.row(b));
        tm[std::size_t(a - 1)] = tm[std::size_t(b - 1)];
        break;
      } else {
        if (wa == 0) continue;
        const int64_t f = int64_t(wb) / wa;
        if (f == 0 || f * m(a, 1) != m(b, 1) || f * m(a, 2) != m(b, 2) || f * m(a, 3) != m(b, 3)) continue;
        m.set_row(b, m.row(a));
        tm[std::size_t(b - 1)] = tm[std::size_t(a - 1)];
        break;
      }
    }
  }
  const Vec3i R1 = row(m, 1), R2 = row(m, 2), R3 = row(m, 3);
  if (R1 == R2 && R2 == R3) {
    sist_1x3(R1, tm[0], ts, x, ix);
  } else if (R1 == R2) {
    sist_2x3(two(R2, R3), {tm[1], tm[2]}, ts, x, ix);
  } else {
    sist_2x3(two(R1, R2), {tm[0], tm[1]}, ts, x, ix);
  }
}

// ---- check of a solution set against the whole system ----------------------------------

// The rows of a system, up to 3 equations in up to 3 unknowns.
struct System {
  int rows = 0, cols = 0;
  int32_t w[3][3] = {};
  float t[3] = {};
};

// The system of the rows x cols coefficients w (read from 1) and right-hand sides t.
template <class Coefficients, class Sides>
System system_of(int rows, int cols, const Coefficients& w, const Sides& t) {
  System s;
  s.rows = rows;
  s.cols = cols;
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) s.w[i][j] = w(i + 1, j + 1);
    s.t[i] = t[std::size_t(i)];
  }
  return s;
}

// Rank of the integer coefficients from their minors, exactly (128-bit products).
__extension__ typedef __int128 I;
int rank_of(const System& s) {
  if (s.rows == 3 && s.cols == 3) {
    const auto& w = s.w;
    const I det = I(w[0][0]) * (I(w[1][1]) * w[2][2] - I(w[2][1]) * w[1][2]) +
                  I(w[1][0]) * (I(w[2][1]) * w[0][2] - I(w[2][2]) * w[0][1]) +
                  I(w[2][0]) * (I(w[1][2]) * w[0][1] - I(w[1][1]) * w[0][2]);
    if (det != 0) return 3;
  }
  for (int r1 = 0; r1 < s.rows; ++r1)
    for (int r2 = r1 + 1; r2 < s.rows; ++r2)
      for (int c1 = 0; c1 < s.cols; ++c1)
        for (int c2 = c1 + 1; c2 < s.cols; ++c2)
          if (I(s.w[r1][c1]) * s.w[r2][c2] - I(s.w[r1][c2]) * s.w[r2][c1] != 0) return 2;
  for (int i = 0; i < s.rows; ++i)
    for (int j = 0; j < s.cols; ++j)
      if (s.w[i][j] != 0) return 1;
  return 0;
}

// True when the parametric set (ts, x, ix) lies in the solution set of every equation, its
// parameters are proper free variables, and their count is the dimension of the solution set.
bool solves(const System& s, const float* ts, const float* x, const int32_t* ix) {
  const float eps = math_3d_state.eps3d;
  bool used[4] = {false, false, false, false};
  for (int k = 0; k < s.cols; ++k) {
    if (ix[k] < 0 || ix[k] > s.cols) return false;
    if (ix[k] > 0) used[ix[k]] = true;
  }
  int nfree = 0;
  for (int p = 1; p <= s.cols; ++p) {
    if (!used[p]) continue;
    ++nfree;
    if (ix[p - 1] != p || x[p - 1] != 1.0f || ts[p - 1] != 0.0f) return false;
  }
  if (nfree != s.cols - rank_of(s)) return false;
  for (int i = 0; i < s.rows; ++i) {
    double c = 0.0, scale = std::abs(double(s.t[i]));
    for (int k = 0; k < s.cols; ++k) {
      c += double(s.w[i][k]) * double(ts[k]);
      scale += std::abs(double(s.w[i][k]) * double(ts[k]));
    }
    if (std::abs(c - double(s.t[i])) > double(eps) * std::max(1.0, scale)) return false;
    for (int p = 1; p <= s.cols; ++p) {
      if (!used[p]) continue;
      double q = 0.0, qs = 0.0;
      for (int k = 0; k < s.cols; ++k)
        if (ix[k] == p) {
          q += double(s.w[i][k]) * double(x[k]);
          qs += std::abs(double(s.w[i][k]) * double(x[k]));
        }
      if (std::abs(q) > double(eps) * std::max(1.0, qs)) return false;
    }
  }
  return true;
}

enum class Outcome { Solved, Inconsistent, NotExpressible };

// The solution set by rank: a unique point, a line with the lowest-numbered variable that can
// be free as parameter, or a plane when its equation leaves it expressible by the one-equation
// rules; every equation is then checked.
Outcome solve_by_rank(const System& s, float* ts, float* x, int32_t* ix) {
  const int n = s.cols;
  for (int k = 0; k < n; ++k) {
    ts[k] = 0.0f;
    x[k] = 1.0f;
    ix[k] = 0;
  }
  const int rank = rank_of(s);
  if (rank == 0) {
    for (int k = 0; k < n; ++k) ix[k] = k + 1;
  } else if (rank == n) {
    if (n == 3) {  // a unique point (the pattern solvers always find it first)
      fio::Mat3f m;
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) m(i, j) = float(s.w[i - 1][j - 1]);
      const float det = determ_a_r(m);
      for (int k = 1; k <= 3; ++k) {
        fio::Mat3f mk = m;
        for (int i = 1; i <= 3; ++i) mk(i, k) = s.t[i - 1];
        ts[k - 1] = determ_a_r(mk) / det;
        x[k - 1] = 0.0f;
      }
      return solves(s, ts, x, ix) ? Outcome::Solved : Outcome::Inconsistent;
    }
    // Two unknowns of full rank: the 2x2 system, with its two rows.
    const I d = I(s.w[0][0]) * s.w[1][1] - I(s.w[0][1]) * s.w[1][0];
    ts[0] = (float(s.w[1][1]) * s.t[0] - float(s.w[0][1]) * s.t[1]) / float(d);
    ts[1] = (float(s.w[0][0]) * s.t[1] - float(s.w[1][0]) * s.t[0]) / float(d);
    x[0] = x[1] = 0.0f;
  } else if (rank == 1) {
    int r = 0;
    while (s.w[r][0] == 0 && s.w[r][1] == 0 && (n < 3 || s.w[r][2] == 0)) ++r;
    if (n == 2) {
      F2 ts2, x2;
      I2 ix2;
      sist_1x2({s.w[r][0], s.w[r][1]}, s.t[r], ts2, x2, ix2);
      for (int k = 0; k < 2; ++k) {
        ts[k] = ts2[std::size_t(k)];
        x[k] = x2[std::size_t(k)];
        ix[k] = ix2[std::size_t(k)];
      }
    } else {
      if (s.w[r][0] != 0 && s.w[r][1] != 0 && s.w[r][2] != 0) {
        // A plane whose normal has no zero component needs two parameters in one variable,
        // which the one-parameter form cannot hold; its equations must still agree (every
        // row is a multiple of row r), or there is no solution at all to report.
        const double eps = double(math_3d_state.eps3d);
        for (int i = 0; i < s.rows; ++i) {
          const double f = double(s.w[i][0]) / double(s.w[r][0]);
          const double ft = f * double(s.t[r]);
          if (std::abs(double(s.t[i]) - ft) > eps * std::max(1.0, std::abs(double(s.t[i])) + std::abs(ft)))
            return Outcome::Inconsistent;
        }
        return Outcome::NotExpressible;
      }
      Vec3f ts3, x3;
      Vec3i ix3;
      sist_1x3({s.w[r][0], s.w[r][1], s.w[r][2]}, s.t[r], ts3, x3, ix3);
      for (int k = 0; k < 3; ++k) {
        ts[k] = ts3[std::size_t(k)];
        x[k] = x3[std::size_t(k)];
        ix[k] = ix3[std::size_t(k)];
      }
    }
    math_3d_state.error.clear();
  } else {
    // n = 3, rank 2: a line. The parameter is the first variable f whose removal leaves two
    // rows with a non-zero minor on the other two columns.
    bool done = false;
    for (int f = 0; f < 3 && !done; ++f) {
      const int u = f == 0 ? 1 : 0, v = f == 2 ? 1 : 2;
      for (int r1 = 0; r1 < s.rows && !done; ++r1)
        for (int r2 = r1 + 1; r2 < s.rows && !done; ++r2) {
          const I d = I(s.w[r1][u]) * s.w[r2][v] - I(s.w[r1][v]) * s.w[r2][u];
          if (d == 0) continue;
          const float fd = float(d);
          const float bu1 = float(s.w[r1][u]), bv1 = float(s.w[r1][v]);
          const float bu2 = float(s.w[r2][u]), bv2 = float(s.w[r2][v]);
          const float a1 = float(s.w[r1][f]), a2 = float(s.w[r2][f]);
          ts[f] = 0.0f;
          x[f] = 1.0f;
          ix[f] = f + 1;
          ts[u] = (s.t[r1] * bv2 - bv1 * s.t[r2]) / fd;
          ts[v] = (bu1 * s.t[r2] - s.t[r1] * bu2) / fd;
          x[u] = (-a1 * bv2 + bv1 * a2) / fd;
          x[v] = (-bu1 * a2 + a1 * bu2) / fd;
          ix[u] = x[u] != 0.0f ? f + 1 : 0;
          ix[v] = x[v] != 0.0f ? f + 1 : 0;
          done = true;
        }
    }
  }
  return solves(s, ts, x, ix) ? Outcome::Solved : Outcome::Inconsistent;
}

// Checks the pattern solvers' answer and replaces it when rows were dropped or merged
// without comparing their right-hand sides, or when a solvable case was left unsolved.
void settle(const System& s, float* ts, float* x, int32_t* ix, const char* inconsistent) {
  const bool unsolved = math_3d_state.error.failed && math_3d_state.error.text() == "Inconsistent case ax+by+cz=t (1x3)";
  if (math_3d_state.error.failed && !unsolved) return;  // a zero row met a non-zero right-hand side
  if (!math_3d_state.error.failed && solves(s, ts, x, ix)) return;
  float ts2[3], x2[3];
  int32_t ix2[3];
  const Outcome o = solve_by_rank(s, ts2, x2, ix2);
  if (o == Outcome::NotExpressible) {
    math_3d_state.error.set("Inconsistent case ax+by+cz=t (1x3)");
    return;
  }
  if (o == Outcome::Inconsistent) {
    math_3d_state.error.set(inconsistent);
    return;
  }
  math_3d_state.error.clear();
  for (int k = 0; k < s.cols; ++k) {
    ts[k] = ts2[k];
    x[k] = x2[k];
    ix[k] = ix2[k];
  }
}

}  // namespace

void resolv_sist_1x2(const std::array<int32_t, 2>& w, float t, std::array<float, 2>& ts, std::array<float, 2>& x,
                     std::array<int32_t, 2>& ix) {
  sist_1x2(w, t, ts, x, ix);
}

void resolv_sist_1x3(const std::array<int32_t, 3>& w, float t, Vec3f& ts, Vec3f& x, Vec3i& ix) {
  sist_1x3(w, t, ts, x, ix);
}

void resolv_sist_2x2(const Mat2i& w, const std::array<float, 2>& t, std::array<float, 2>& ts,
                     std::array<float, 2>& x, std::array<int32_t, 2>& ix) {
  sist_2x2(w, t, ts, x, ix);
  settle(system_of(2, 2, w, t), ts.data(), x.data(), ix.data(), "Inconsistent solution (2x2)");
}

void resolv_sist_2x3(const Mat23i& w, const std::array<float, 2>& t, Vec3f& ts, Vec3f& x, Vec3i& ix) {
  sist_2x3(w, t, ts, x, ix);
  settle(system_of(2, 3, w, t), ts.data(), x.data(), ix.data(), "Inconsistent solution in (2x3)");
}

void resolv_sist_3x3(const fio::Mat3i& w, const Vec3f& t, Vec3f& ts, Vec3f& x, Vec3i& ix) {
  sist_3x3(w, t, ts, x, ix);
  settle(system_of(3, 3, w, t), ts.data(), x.data(), ix.data(), "Inconsistent system (3 x 3)");
}

}  // namespace murv
