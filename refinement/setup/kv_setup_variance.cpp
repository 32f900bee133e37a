// The variance-correction file of a pattern weighted with Iwg 3: a curve of sqrt(corr) against
// 2theta, time of flight, s = 1/d or Q, interpolated in its squares at every point; the
// variance kept is the one the listing announces, Var - fact * corr.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "refinement/setup/kv_setup_detail.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "runtime/files.h"
#include "runtime/list.h"

namespace kv {

using namespace setup_detail;

namespace {

constexpr std::size_t Line_Width = 120;
// The smallest variance a correction may leave; a point below it keeps its own.
constexpr float Smallest_Variance = 1e-5f;

bool exists(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(name, ec);
}

void not_used(std::string_view first_line) {
  out7("(/a)", first_line);
  out7("(a/)", " => WARNING: corrected variances are not used!");
}

// The curve as read: x, c^2, and n, which counts a last line that did not read.
struct Curve {
  std::vector<float> x, c2;
  int32_t n = 0;
};

Curve read_curve(fio::LineReader& in, int32_t npoints) {
  Curve k;
  std::string rec;
  for (int32_t i = 1; i <= npoints; ++i) {
    if (!in.next(rec)) break;
    ++k.n;
    float x = 0, c = 0;
    if (!fio::read_list(std::string_view(rec).substr(0, Line_Width), x, c).ok()) break;
    k.x.push_back(x);
    k.c2.push_back(c * c);
  }
  return k;
}

// The interval of v among x(1 .. m) by bisection (so a decreasing v along the pattern is
// found as well as an increasing one), and the value interpolated in it.
float interpolate(const Curve& k, int32_t m, float v) {
  int32_t lo = 0, hi = m - 1;  // 0-based: x[lo] <= v <= x[hi]
  while (hi - lo > 1) {
    const int32_t mid = (lo + hi) / 2;
    if (k.x[std::size_t(mid)] <= v) lo = mid;
    else hi = mid;
  }
  const float x0 = k.x[std::size_t(lo)], x1 = k.x[std::size_t(hi)];
  const float c0 = k.c2[std::size_t(lo)], c1 = k.c2[std::size_t(hi)];
  if (v == x1) return c1;
  if (!(x1 > x0)) return c0;
  return c0 + (v - x0) * (c1 - c0) / (x1 - x0);
}

// The scattering variable of point x by the pattern's Uni; false when Uni has none.
bool variable_at(int32_t p, float a, float b, float x, float& v) {
  const Pattern_Controls& c = pat(p);
  if (c.Uni == 0) {
    const float theta = (x - coeff(-12, p)) / 114.59156f;
    v = b * 2.0f * std::sin(theta) / c.Lambda_Pair(1) + (1.0f - a) * x;
    return true;
  }
  if (c.Uni == 1) {
    v = b * c.Dtt1_Total / x + (1.0f - a) * x;
    return true;
  }
  return false;
}

void write_files(int32_t p, int32_t n, float fact, const std::vector<float>& var0, const std::vector<float>& corr) {
  Refinement_Arrays& ar = arrays();
  fio::AtomicFile second("test_var2.xy"), first("test_var.xy");
  for (int32_t j = 1; j <= n; ++j) {
    const float cj = corr[std::size_t(j - 1)], vj = var0[std::size_t(j - 1)];
    if (cj > 0.0f) fio::write(second.stream(), "(3f20.5)", vj - fact * cj, ar.TXV(j, p), vj / (fact * cj));
  }
  for (int32_t j = 1; j <= n; ++j)
    fio::write(first.stream(), "(4f20.5)", ar.TXV(j, p), var0[std::size_t(j - 1)], corr[std::size_t(j - 1)],
               ar.VAR(j, p));
  second.commit();
  first.commit();
}

}  // namespace

void Read_Variance_Correction(int32_t p, int32_t n) {
  std::string name = std::string(front().File_Code(p).trimmed()) + ".wgt";
  if (!exists(name)) name = "corr_var.wgt";
  if (!exists(name)) {
    not_used(" => WARNING: File corr_var.wgt, for correcting variances, not found!");
    return;
  }
  fio::LineReader in;
  in.open(name);
  std::string header;
  in.next(header);
  header = std::string(fio::trim_view(std::string_view(header).substr(0, Line_Width)));
  int32_t itype = 0;
  float fact = 0;
  if (!fio::read_list(in, itype, fact).ok()) {
    not_used(" => WARNING: error reading file => " + name);
    return;
  }
  out7("(/a)", " => File for modifying variances => " + name);
  out7("(a)", " => Variances are modified according to Var= Var(statistics) - fact * corr ");
  out7("(a)", "    Where corr is interpolated between the SQUARES of the given values ");
  out7("(a)", " => Header: " + header);
  out7("(a,f10.4)", "    Multiplier factor: ", fact);
  float a = 0, b = 0;
  switch (itype) {
    case 0: out7("(a)", "    Scattering variable: 2Theta "); break;
    case 1: out7("(a)", "    Scattering variable: T.O.F. "); break;
    case 2: out7("(a)", "    Scattering variable: s=1/d "), a = 1, b = 1; break;
    case 3: out7("(a)", "    Scattering variable: Q= 2pi/d "), a = 1, b = 6.2831855f; break;
    default: break;
  }
  const Curve k = read_curve(in, n);
  const int32_t m = k.n - 1;  // the entries that take part
  if (m < 5) {
    not_used(" => WARNING: too small number of points in file => " + name);
    return;
  }
  Refinement_Arrays& ar = arrays();
  std::vector<float> corr(std::size_t(std::max(n, 0)), 0.0f), var0(corr.size());
  int32_t kept = 0;
  for (int32_t j = 1; j <= n; ++j) {
    const float x = ar.TXV(j, p);
    var0[std::size_t(j - 1)] = ar.VAR(j, p);
    float v = 0;
    if (!variable_at(p, a, b, x, v)) continue;
    if (!(v >= k.x.front() && v <= k.x[std::size_t(m - 1)])) continue;
    const float cj = interpolate(k, m, v);
    corr[std::size_t(j - 1)] = cj;
    if (!(cj > 0.0f)) continue;
    const float corrected = ar.VAR(j, p) - fact * cj;
    if (corrected > Smallest_Variance) ar.VAR(j, p) = corrected;
    else ++kept;
  }
  write_files(p, n, fact, var0, corr);
  if (kept > 0) out7("(a,i6,a)", " => WARNING: ", kept, " points keep Var(statistics): Var - fact*corr <= 0");
}

}  // namespace kv
