// The normal equations of a cycle: the accumulation of one observation (single precision,
// upper triangle), the matrix listings, the completion and the diagonal check, the inversion
// by Gauss-Jordan elimination in double precision with row scaling and partial pivoting, the
// covariance scaling, the damping of oscillating shifts and the convergence ratio.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "refinement/cycle/kv_cycles.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/run/kv_listing_line.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"
#include "runtime/registered_record.h"

namespace kv {

namespace {

constexpr float Zero_Diagonal = 1.0e-30f;

// The loops below give every element its own sums in a fixed order, so their results are the
// same at any vector width: they are also built for the wider vector unit, used where the
// processor has it.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KV_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define KV_WIDE_VECTORS
#endif

// Row q less f times the pivot row r.
KV_WIDE_VECTORS void subtract_row(double* __restrict q, const double* __restrict r, double f, std::size_t n) {
  for (std::size_t j = 0; j < n; ++j) q[j] = q[j] - r[j] * f;
}

// Column k of the upper triangle gets DERIV(k) g over its rows 1..k, for non-zero DERIV(k).
KV_WIDE_VECTORS void add_outer_product(int32_t n, const float* __restrict d, const float* __restrict g,
                                       float* __restrict rjac, std::size_t ld) {
  for (int32_t k = 0; k < n; ++k) {
    const float dk = d[k];
    if (dk == 0.0f) continue;
    float* __restrict col = rjac + std::size_t(k) * ld;
    for (int32_t m = 0; m <= k; ++m) col[m] += dk * g[m];
  }
}
// The matrix terms of observations that wait in a batch (rows of n values, one per
// observation, in point order): each column k of the upper triangle takes the terms of every
// waiting observation while it is in the cache. An element gets its products in point order,
// as one observation at a time adds them, so the sums are the same to the bit.
KV_WIDE_VECTORS void add_outer_products(int32_t n, int32_t count, const float* __restrict d,
                                        const float* __restrict g, float* __restrict rjac, std::size_t ld) {
  const std::size_t N = std::size_t(n);
  for (int32_t k = 0; k < n; ++k) {
    float* __restrict col = rjac + std::size_t(k) * ld;
    for (int32_t b = 0; b < count; ++b) {
      const float dk = d[std::size_t(b) * N + std::size_t(k)];
      if (dk == 0.0f) continue;
      const float* __restrict gb = g + std::size_t(b) * N;
      for (int32_t m = 0; m <= k; ++m) col[m] += dk * gb[m];
    }
  }
}

// The observations of an open batch whose matrix terms are not added yet. One matrix pass
// per observation streams the whole triangle through the cache (6 MB at 1,200 parameters);
// a batch of 16 makes one pass for 16.
struct Pending_Observations {
  static constexpr int32_t Capacity = 16;
  int32_t depth = 0;  // batches open
  int32_t n = 0;      // parameters of the waiting observations
  int32_t count = 0;  // observations waiting
  std::vector<float> d, g;
};
thread_local Pending_Observations pending;

void add_pending() {
  Pending_Observations& q = pending;
  if (q.count == 0) return;
  Refinement_Arrays& a = arrays();
  // A run that stopped inside the point loop may have released the arrays already.
  if (!a.RJAC.allocated() || a.RJAC.extent(1) < q.n || a.RJAC.extent(2) < q.n) {
    q.count = 0;
    return;
  }
  add_outer_products(q.n, q.count, q.d.data(), q.g.data(), &a.RJAC(1, 1), std::size_t(a.RJAC.extent(1)));
  q.count = 0;
}

// The smallest pivot: the single-precision constant widened, as the elimination compares it.
const double Smallest_Pivot = double(1.0e-37f);

// Digits of n: the run-time formats take NPAR in as many columns as it needs.
std::string count_text(int32_t n) { return std::to_string(std::max(n, 1)); }

void list_rows(int32_t npar) {
  Refinement_Arrays& a = arrays();
  const std::string fmt = "(" + count_text(npar) + "g10.3,g14.3)";
  fio::OutItems items;
  for (int32_t j = 1; j <= npar; ++j) {
    items.clear();
    for (int32_t k = 1; k <= npar; ++k) fio::add_item(items, a.RJAC(j, k));
    fio::add_item(items, a.VX(j));
    listing_line(fio::line_items(fio::format(fmt), items));
  }
}

void list_diagonal(int32_t npar) {
  Refinement_Arrays& a = arrays();
  const int32_t width = std::max<int32_t>(3, int32_t(count_text(npar).size()));
  const std::string entry = "(i" + std::to_string(width) + ",':',g10.3)";
  std::string line;
  for (int32_t j = 1; j <= npar; ++j) {
    line += fio::line(entry, j, a.RJAC(j, j));
    if (j % 8 == 0 || j == npar) {
      listing_line(line);
      line.clear();
    }
  }
}

// A real in G12.4 without the blanks around it.
std::string value_text(float v) {
  const std::string s = fio::line("(g12.4)", v);
  const std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// A name for parameter j where the name table leaves it blank (a column the profile function
// does not use, as Shape1 beside Npr 7, or a slot without a name of its own): the phase or
// global slot that carries the number, so that the user finds the code to fix.
std::string unnamed_parameter(int32_t j) {
  const Param_State& a = params();
  const auto& pn = a.Phase_Numbers;
  for (int32_t n = pn.lbound(3); n <= pn.ubound(3); ++n)
    for (int32_t s = pn.lbound(2); s <= pn.ubound(2); ++s)
      for (int32_t ph = pn.lbound(1); ph <= pn.ubound(1); ++ph)
        if (pn(ph, s, n) == j) {
          const std::string where = "_ph" + std::to_string(ph) + "_pat" + std::to_string(n);
          if (s == PS_Shape1) return "Shape1" + where + " (not used by the profile function of the phase)";
          return "Slot" + std::to_string(s) + where + " (a slot the phase does not use)";
        }
  const auto& gn = a.Global_Numbers;
  for (int32_t n = gn.lbound(2); n <= gn.ubound(2); ++n)
    for (int32_t s = gn.lbound(1); s <= gn.ubound(1); ++s)
      if (gn(s, n) == j) return "global slot " + std::to_string(s) + " of pattern " + std::to_string(n);
  return "parameter";
}

// The parameter j (from 1) of a vanished diagonal or pivot, named in the listing and the
// messages.
void name_singular_parameter(int32_t j) {
  const auto& names = arrays().NAMPAR;
  std::string name = names.allocated() && j <= names.ubound(1) ? std::string(names(j).trimmed()) : std::string();
  if (name.empty()) name = unnamed_parameter(j);
  listing_line(fio::line("(a,i4,a,a)", " ==> Singular matrix!!, problem with parameter no.:", j, " ->", name));
  Write_Message_Line(fio::line("(a,i4)", " ==> Singular matrix!!, problem with " + name + " no.:", j));
}

// A pivot that vanished in column j: the parameter j depends on those before it.
[[noreturn]] void singular_pivot(int32_t j) {
  listing_line(" ==> Singular matrix!!, fix some parameters!");
  Write_Message_Line(" Singular matrix!!, fix some parameters!");
  name_singular_parameter(j);
  Stop_Warning_Box(" Singular Matrix!! ", 1);
  throw fio::ProgramStop("", 1);  // not reached: the box stops
}

}  // namespace

const fio::Registered_Record<CycleLinks> cycle_links_record{"kv::cycle_links", fio::State_Scope::Program};

CycleLinks& cycle_links() { return cycle_links_record(); }

// g_m = DERIV(m) w W once per parameter; each column k of the upper triangle is then updated
// over its rows 1..k, which lie together in memory, and only for non-zero DERIV(k): adding
// DERIV(k) g = +-0 to a sum changes nothing, so skipping it keeps every result bit for bit.
void accumulate_observation(int32_t n, float w, float W, float yo_minus_yc) {
  if (n <= 0) return;
  accumulate_observation(n, &arrays().DERIV(1), w, W, yo_minus_yc);
}

void accumulate_observation(int32_t n, const float* d, float w, float W, float yo_minus_yc) {
  if (n <= 0) return;
  Refinement_Arrays& a = arrays();
  float* vx = &a.VX(1);
  Pending_Observations& q = pending;
  if (q.count > 0 && (q.n != n || q.depth == 0)) add_pending();
  if (q.depth > 0) {
    // VX now, the matrix terms when the batch fills or closes.
    const std::size_t N = std::size_t(n), row = std::size_t(q.count) * N;
    if (q.count == 0) {
      q.n = n;
      q.d.resize(N * Pending_Observations::Capacity);
      q.g.resize(N * Pending_Observations::Capacity);
    }
    float* gq = q.g.data() + row;
    std::copy_n(d, N, q.d.data() + row);
    for (int32_t m = 0; m < n; ++m) {
      gq[m] = d[m] * w * W;
      vx[m] += yo_minus_yc * gq[m];
    }
    if (++q.count == Pending_Observations::Capacity) add_pending();
    return;
  }
  float* rjac = &a.RJAC(1, 1);
  const std::size_t ld = std::size_t(a.RJAC.extent(1));
  thread_local std::vector<float> g;
  g.resize(std::size_t(n));
  for (int32_t m = 0; m < n; ++m) {
    g[std::size_t(m)] = d[m] * w * W;
    vx[m] += yo_minus_yc * g[std::size_t(m)];
  }
  add_outer_product(n, d, g.data(), rjac, ld);
}

Observation_Batch::Observation_Batch() { ++pending.depth; }

Observation_Batch::~Observation_Batch() {
  if (--pending.depth == 0) add_pending();
}

void list_normal_matrix(int32_t cycle_no, int32_t npar, bool before_restraints) {
  const int32_t mat = runc().Mat;
  if (before_restraints) {
    if (mat != 3) return;
    listing_line(fio::line("(a,i4)", " => LSQ matrix and vector before applying restraints and inversion at cycle:", cycle_no));
    list_rows(npar);
    return;
  }
  if (mat == 2) {
    listing_line(fio::line("(a,i4)", " => Diagonal of LSQ matrix before inversion at cycle:", cycle_no));
    list_diagonal(npar);
  } else if (mat == 3) {
    listing_line(fio::line("(a,i4)", " => LSQ matrix and vector before inversion at cycle:", cycle_no));
    list_rows(npar);
  }
}

bool complete_normal_matrix(int32_t npar) {
  Refinement_Arrays& a = arrays();
  for (int32_t j = 1; j <= npar; ++j)
    for (int32_t i = j + 1; i <= npar; ++i) a.RJAC(i, j) = a.RJAC(j, i);
  for (int32_t j = 1; j <= npar; ++j) {
    if (a.RJAC(j, j) >= Zero_Diagonal) continue;  // a NaN diagonal also stops here
    name_singular_parameter(j);
    Stop_Warning_Box(" Singular Matrix!! ", 0);
    return false;
  }
  return true;
}

// Gauss-Jordan elimination on a row-major double copy: logical row m is the stored row
// p[m]; the exchanges only reorder rows not yet used as pivots, so the stored block ends as
// the inverse of the scaled matrix with its rows in index order, which the unscrambling undoes.
void Invert_Normal_Matrix(float* matrix, int32_t ld, float* vector, int32_t n, float& cond) {
  if (n <= 0) {
    cond = 1.0f;
    return;
  }
  if (n == 1) {
    const float old = matrix[0];
    matrix[0] = 1.0f / old;
    vector[0] = vector[0] * matrix[0];
    cond = 1.0f;
    return;
  }
  const std::size_t N = std::size_t(n), LD = std::size_t(ld);
  std::vector<double> A(N * N), b(N), s(N);
  std::vector<std::size_t> p(N);
  double norm = 0;
  for (std::size_t i = 0; i < N; ++i) {
    double big = 0, sum = 0;
    for (std::size_t j = 0; j < N; ++j) {
      const double v = double(matrix[i + j * LD]);
      A[i * N + j] = v;
      big = std::max(big, std::fabs(v));
      sum += std::fabs(v);
    }
    s[i] = big;
    norm = std::max(norm, sum);
    p[i] = i;
    b[i] = double(vector[i]) / big;
    for (std::size_t j = 0; j < N; ++j) A[i * N + j] /= big;
  }
  for (std::size_t k = 0; k < N; ++k) {
    if (k + 1 < N) {
      std::size_t best = k;
      double top = std::fabs(A[p[k] * N + k]);
      for (std::size_t m = k + 1; m < N; ++m) {
        const double v = std::fabs(A[p[m] * N + k]);
        if (v > top) {
          top = v;
          best = m;
        }
      }
      std::swap(p[k], p[best]);
    }
    const std::size_t r = p[k];
    double* pr = &A[r * N];
    if (!(std::fabs(pr[k]) >= Smallest_Pivot)) singular_pivot(int32_t(k) + 1);
    pr[k] = 1.0 / pr[k];
    const double piv = pr[k];
    b[r] = b[r] * piv;
    for (std::size_t j = 0; j < N; ++j)
      if (j != k) pr[j] = pr[j] * piv;
    for (std::size_t m = 0; m < N; ++m) {
      if (m == k) continue;
      const std::size_t q = p[m];
      double* pq = &A[q * N];
      const double f = pq[k];
      subtract_row(pq, pr, f, N);
      pq[k] = -pr[k] * f;
      b[q] = b[q] - b[r] * f;
    }
  }
  double inv_norm = 0;
  for (std::size_t i = 0; i < N; ++i) {
    vector[i] = float(b[p[i]]);
    for (std::size_t j = 0; j < N; ++j) matrix[i + p[j] * LD] = float(A[p[i] * N + j] / s[p[j]]);
  }
  for (std::size_t i = 0; i < N; ++i) {
    double sum = 0;
    for (std::size_t j = 0; j < N; ++j) sum += std::fabs(double(matrix[i + j * LD]));
    inv_norm = std::max(inv_norm, sum);
  }
  cond = float(norm * inv_norm);
}

void solve_normal_equations(int32_t n) {
  Refinement_Arrays& a = arrays();
  float cond = 1.0f;
  Invert_Normal_Matrix(&a.RJAC(1, 1), a.RJAC.extent(1), &a.VX(1), n, cond);
  cycle().Condition_Estimate = cond;
}

void scale_covariance(int32_t n, float chi2) {
  Refinement_Arrays& a = arrays();
  const float f = std::max(1.0f, chi2);
  for (int32_t k = 1; k <= n; ++k)
    for (int32_t i = 1; i <= n; ++i) a.RJAC(i, k) *= f;
}

void damp_shifts(int32_t n, std::vector<float>& prev) {
  Refinement_Arrays& a = arrays();
  if (prev.size() < std::size_t(std::max(n, 0))) prev.resize(std::size_t(n), 0.0f);
  for (int32_t i = 1; i <= n; ++i) {
    const float v = a.VX(i);
    float& u = prev[std::size_t(i - 1)];
    const bool same_sign = (v < 0.0f) == (u < 0.0f);  // 0 counts as positive
    // A previous shift of 0 is no previous shift: the first shift of a parameter is kept.
    if (u == 0.0f || same_sign || std::fabs(v) < 0.75f * std::fabs(u)) {
      u = v;
    } else {
      a.VX(i) = 0.5f * v;
    }
  }
}

ConvergenceRatio shift_convergence_ratio(int32_t n, float eps) {
  Refinement_Arrays& a = arrays();
  ConvergenceRatio best;
  for (int32_t i = 1; i <= n; ++i) {
    const float t = a.VX(i) / std::max(std::sqrt(std::fabs(a.RJAC(i, i))) * eps, 1.0e-7f);
    if (best.param == 0 || std::fabs(t) > std::fabs(best.ratio)) {
      best.ratio = t;
      best.param = i;
    }
  }
  return best;
}

std::string convergence_message(const ConvergenceRatio& c) {
  const std::string name = c.param > 0 ? std::string(arrays().NAMPAR(c.param).trimmed()) : std::string();
  return " Conv. not yet reached -> [Max] Shift(" + name + ")/(eps*Sigma)=" +
         value_text(c.ratio) + " abs> 1";
}

}  // namespace kv
