// The finder's two searches: commensurate supercells of a basic cell scored by an R-factor
// and a figure of merit, and propagation vectors on a grid of the Brillouin zone scored by
// the R-factor of their satellites. Both index every observed line by the closest of at most
// 24 candidates within its tolerance.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "murvlib/murv_math_general.h"
#include "runtime/edit.h"
#include "runtime/format.h"
#include "runtime/numeric.h"
#include "supercell_finder/lomerine_var.h"

namespace lomerine {

namespace {

constexpr float deg = 3.14159265f / 180.0f;

// The figure of merit 1/q in a field w wide with d decimals, as the runtime's F edit writes
// it: a perfect match (q = 0) has an infinite figure ("Infinity", or "Inf" in a field narrower
// than 8), and a figure too wide for its field fills it with asterisks.
std::string fom_field(float q, int w, int d) { return fio::edit_f(1.0f / q, w, d); }

void listing(Finder_Io& io, const std::string& line) { *io.listing << line << '\n'; }
// The window copy goes through mess, which trims the text and cuts it at 132 characters. The
// listing copy keeps the whole line.
void both(Finder_Io& io, const std::string& line) {
  mess(io, line);
  listing(io, line);
}

// The candidates of each observed line: positions in a list of d* values within the line's
// tolerance, the first 24 in list order.
struct Candidates {
  // Only the first count[o] entries of row o are valid. The arrays are reused from one trial to
  // the next without clearing, so entries past the count are left over from earlier fills.
  std::array<std::array<int32_t, max_candidates>, max_obs> at{};
  std::array<int32_t, max_obs> count{};
};

// Fills the candidates; false at the first line without one.
template <class Dstar>
bool index_lines(const Job& j, int32_t n, Dstar dstar, Candidates& c) {
  // Tolerances are inclusive on both sides: a line at 0.2500 with tolerance 0.0010 takes 0.2495
  // and rejects 0.2515. One line without a candidate rejects the whole trial, so the scan stops
  // there. The rows after it then still hold an earlier trial's data, and c must not be used after
  // a false return.
  for (int32_t i = 0; i < j.NOBS; ++i) {
    const auto o = static_cast<std::size_t>(i);
    int32_t found = 0;
    for (int32_t r = 0; r < n && found < max_candidates; ++r)
      if (std::fabs(dstar(r) - j.dstar[o]) <= j.tol[o]) c.at[o][static_cast<std::size_t>(found++)] = r;
    c.count[o] = found;
    if (found == 0) return false;
  }
  return true;
}

// The closest candidate of line i (the first one on ties) and its relative difference.
template <class Dstar>
std::pair<int32_t, float> closest(const Job& j, int32_t i, Dstar dstar, const Candidates& c) {
  const auto o = static_cast<std::size_t>(i);
  // Needs count of at least 1, which holds only after index_lines has returned true for the same
  // list of d* values.
  int32_t best = c.at[o][0];
  // Differences are relative to the observed d*, which input checking keeps above zero. With an
  // observed 0.2500 and candidates 0.2490 and 0.2505, the shares are 0.004 and 0.002, so the
  // second one wins. The sum of these shares over all lines is the R-factor of both searches.
  float diff = std::fabs(j.dstar[o] - dstar(best)) / j.dstar[o];
  for (int32_t m = 1; m < c.count[o]; ++m) {
    const int32_t r = c.at[o][static_cast<std::size_t>(m)];
    const float d = std::fabs(j.dstar[o] - dstar(r)) / j.dstar[o];
    // The strict comparison keeps the earlier candidate on a tie, so the result depends on the
    // order in which the reflections were generated.
    if (d < diff) {
      diff = d;
      best = r;
    }
  }
  return {best, diff};
}

// Bragg's law solved for 2theta in degrees, the inverse of the d* computed in derive_line: lambda
// 2 and d* 0.5 give asin(0.5) = 30 degrees, hence 60. The result is NaN when d* exceeds 2/lambda.
float two_theta_of(float lambda, float dstar) { return 2.0f * std::asin(lambda * dstar * 0.5f) / deg; }

// ---- the supercell search ----------------------------------------------------------------

struct Solution {
  // The multiples of the basic a, b and c that make the supercell, and the number of reflections
  // generated for it.
  int32_t ia = 0, ib = 0, ic = 0, ngen = 0;
  // R is the plain sum of relative differences. q is 0.01 * R * ngen, the reciprocal of the figure
  // of merit, so for both scores the smaller value is the better one.
  float R = 0, q = 0;
  // The basic cell has to be kept with each solution because cell_setup overwrites the job's cell
  // at every trial.
  std::array<float, 6> basic{};
};

// The best solution by one score with the closest reflection of each line.
struct Best {
  int32_t n = 0;  // solution number, from 1
  std::array<Reflection, max_obs> hit{};
};

// Copies the reflections themselves rather than their positions, because the next call of genh
// overwrites the shared list. It must therefore run while that list and c still belong to solution
// n.
void remember(Best& b, int32_t n, const Job& j, const Candidates& c) {
  const Lomerine_Var& v = lomerine_var();
  b.n = n;
  for (int32_t i = 0; i < j.NOBS; ++i)
    b.hit[static_cast<std::size_t>(i)] =
        v.refl[static_cast<std::size_t>(closest(j, i, [&](int32_t r) { return v.refl[static_cast<std::size_t>(r)].dstar; }, c).first)];
}

// Row o pairs observed line o with the reflection that remember saved for it. The last column is
// signed, observed minus calculated.
void best_rows(Finder_Io& io, const Job& j, const Best& b) {
  listing(io, " => The observed and calculated values are:");
  listing(io, "");
  listing(io, "   h   k   l   2theta(obs) 2theta(cal)    Sobs        Scal        Diff");
  for (int32_t i = 0; i < j.NOBS; ++i) {
    const auto o = static_cast<std::size_t>(i);
    const Reflection& r = b.hit[o];
    listing(io, fio::line("(3i4,2(2x,f10.4),3(2x,f10.5))", r.h, r.k, r.l, j.two_theta[o], two_theta_of(j.lambda, r.dstar),
                          j.dstar[o], r.dstar, j.dstar[o] - r.dstar));
  }
}

std::string cell_line(const Solution& s) {
  return fio::line("(a,i2,a,i2,a,i2,a)", " => The best cell is:", s.ia, "a x", s.ib, "b x", s.ic, "c");
}

void solution_table(Finder_Io& io, const Job& j, const std::vector<Solution>& store, const std::vector<int32_t>& index,
                    int32_t n) {
  // With a single trial every solution has the same basic cell, so its six columns are printed
  // only when there are several trials.
  const bool basic = j.NTRIALS >= 2;
  listing(io, basic ? "   N    Cell indices       R_factor   No.of Reflections   F.O.M.      Basic Cell"
                    : "   N    Cell indices       R_factor   No.of Reflections   F.O.M.");
  for (int32_t k = 1; k <= n; ++k) {
    // Two shifts meet here: index is used from 1, with element 0 as filler, and it holds solution
    // numbers that also start at 1, while store starts at 0. The caller keeps n within the size of
    // the store.
    const Solution& s = store[static_cast<std::size_t>(index[static_cast<std::size_t>(k)] - 1)];
    std::string row = fio::line("(i4,a,3i5,a,f8.4,5x,i10)", k, " (", s.ia, s.ib, s.ic, " )    ", s.R, s.ngen) +
                      fom_field(s.q, 14, 3);
    if (basic) row += fio::line("(6f10.4)", s.basic[0], s.basic[1], s.basic[2], s.basic[3], s.basic[4], s.basic[5]);
    listing(io, row);
  }
}

void ordering(Finder_Io& io, const Job& j, const std::vector<Solution>& store, int32_t n, const char* title,
              float Solution::*key) {
  listing(io, "");
  listing(io, title);
  listing(io, "");
  listing(io, fio::line("(a,i3,a)", " => The best ", n, " solutions are:"));
  listing(io, "");
  // Element 0 is a filler because sort reads its values from position 1. The whole store is
  // sorted, and only the first n ranks are printed.
  std::vector<float> values(store.size() + 1);
  for (std::size_t s = 0; s < store.size(); ++s) values[s + 1] = store[s].*key;
  std::vector<int32_t> index;
  sort(static_cast<int32_t>(store.size()), values, index, io);
  solution_table(io, j, store, index, n);
}

}  // namespace

// ---- metric and reflections of a trial cell ------------------------------------------------

void lomerine_recip() {
  // Works on v.cell, the enlarged trial cell, and leaves its result in v.metric. It must run after
  // v.cell is set and before qval or genh, which read only the metric.
  Lomerine_Var& v = lomerine_var();
  Metric& m = v.metric;
  const float A = v.cell[0], B = v.cell[1], C = v.cell[2];
  const float ca = std::cos(v.cell[3] * deg), cb = std::cos(v.cell[4] * deg), cg = std::cos(v.cell[5] * deg);
  const float sa = std::sin(v.cell[3] * deg), sb = std::sin(v.cell[4] * deg), sg = std::sin(v.cell[5] * deg);
  // The absolute value keeps the root real when rounding pushes the expression of a nearly flat
  // cell slightly below zero. For a right-angled cell with edges of 10 the volume is 1000 and each
  // reciprocal length is 0.1.
  m.V = A * B * C * std::sqrt(std::fabs(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg));
  m.as = B * C * sa / m.V;
  m.bs = C * A * sb / m.V;
  m.cs = A * B * sg / m.V;
  float cas = (cb * cg - ca) / (sb * sg);
  float cbs = (cg * ca - cb) / (sg * sa);
  float cgs = (ca * cb - cg) / (sa * sb);
  // The sines are taken before the cosines are clamped, so here too the absolute value guards
  // against a cosine that rounding has put just beyond 1.
  m.sin_al = std::sqrt(std::fabs(1.0f - cas * cas));
  m.sin_be = std::sqrt(std::fabs(1.0f - cbs * cbs));
  m.sin_ga = std::sqrt(std::fabs(1.0f - cgs * cgs));
  cas = std::clamp(cas, -1.0f, 1.0f);
  cbs = std::clamp(cbs, -1.0f, 1.0f);
  cgs = std::clamp(cgs, -1.0f, 1.0f);
  // The cross terms already contain their factor 2, so qval adds them as they are. Parent_Metric
  // further down stores its products without that factor.
  m.g_bc = 2.0f * m.bs * m.cs * cas;
  m.g_ca = 2.0f * m.cs * m.as * cbs;
  m.g_ab = 2.0f * m.as * m.bs * cgs;
}

// Returns d* = 1/d of a reflection, the root of the quadratic form and not its square. With right
// angles and a* = 0.1, b* = 0.2, reflection (1,1,0) gives sqrt(0.01 + 0.04), about 0.2236.
float qval(int32_t h, int32_t k, int32_t l) {
  const Metric& m = lomerine_var().metric;
  const float fh = static_cast<float>(h), fk = static_cast<float>(k), fl = static_cast<float>(l);
  const float q = (m.as * fh) * (m.as * fh) + (m.bs * fk) * (m.bs * fk) + (m.cs * fl) * (m.cs * fl) + m.g_bc * fk * fl +
                  m.g_ca * fl * fh + m.g_ab * fh * fk;
  return std::sqrt(q);
}

void genh(int32_t IND) {
  Lomerine_Var& v = lomerine_var();
  const Metric& m = v.metric;
  // The limit is the largest observed d* plus ten times its tolerance, as derive_positions set it.
  // The number of reflections below it enters every figure of merit, so changing this margin
  // changes those scores.
  const float s = v.job.s_max;
  v.NGEN = 0;
  // The list always has its full size, and only the first NGEN entries belong to the present cell.
  // Readers have to stop at NGEN, as the rest may be left from an earlier trial.
  v.refl.resize(max_reflections);
  // The cast drops the fraction and the 1 added makes up for it: with a limit of 0.52, a* = 0.1
  // and right angles, 5.2 becomes 5 and then 6. Indices that go too far cost only time, since each
  // d* is tested against the limit below.
  v.Hmax = std::max(static_cast<int32_t>(s / m.as * m.sin_ga), static_cast<int32_t>(s / m.as * m.sin_be)) + 1;
  v.Kmax = std::max(static_cast<int32_t>(s / m.bs * m.sin_al), static_cast<int32_t>(s / m.bs * m.sin_ga)) + 1;
  v.Lmax = std::max(static_cast<int32_t>(s / m.cs * m.sin_al), static_cast<int32_t>(s / m.cs * m.sin_be)) + 1;
  // IND narrows the index ranges: 3 takes k and l from 0 up, 2 takes only k from 0 up, and other
  // values let both run negative.
  const int32_t k0 = IND == 2 || IND == 3 ? 0 : -v.Kmax;
  const int32_t l0 = IND == 3 ? 0 : -v.Lmax;
  for (int32_t h = 0; h <= v.Hmax; ++h) {
    for (int32_t k = k0; k <= v.Kmax; ++k) {
      for (int32_t l = l0; l <= v.Lmax; ++l) {
        // Keeps one reflection of each pair hkl and -h-k-l, which have the same d*, and drops 000.
        // So (0,-1,1) stays while its opposite (0,1,-1) is skipped.
        if (!(h > 0 || (h == 0 && l > 0) || (h == 0 && l == 0 && k > 0))) continue;
        // A full list ends the generation without a message. The reflections kept are then those
        // with the lowest h, as h is the outermost loop.
        if (v.NGEN == max_reflections) return;
        const float d = qval(h, k, l);
        if (d <= s) v.refl[static_cast<std::size_t>(v.NGEN++)] = {h, k, l, d};
      }
    }
  }
}

// ---- the supercell search ------------------------------------------------------------------

void cell_setup() {
  Lomerine_Var& v = lomerine_var();
  Job& j = v.job;
  // With one trial the job's own cell is used unchanged.
  if (j.NTRIALS <= 1) return;
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  auto draw = [&](int32_t p) {
    const auto i = static_cast<std::size_t>(p);
    // A uniform draw between the limits: 4.9 and 5.1 with a random number of 0.25 give 4.95. The
    // limits were fixed around the cell read from the job, so overwriting j.cell here does not
    // make later trials drift.
    j.cell[i] = j.lower[i] + u(v.random) * (j.upper[i] - j.lower[i]);
  };
  auto angles = [&](float a, float b, float g) { j.cell[3] = a, j.cell[4] = b, j.cell[5] = g; };
  // Only the free parameters of the chosen system are drawn, and the others are copied or set
  // afterwards, so a copy such as b = a must follow its draw. Case 2 frees beta, case 5 has equal
  // edges and equal angles, case 6 fixes gamma at 120, and the default draws all six. The order of
  // the draws also decides which random number each parameter receives.
  switch (j.CSYSTEM) {
    case 2: draw(0), draw(1), draw(2), draw(4), j.cell[3] = j.cell[5] = 90.0f; break;
    case 3: draw(0), draw(1), draw(2), angles(90, 90, 90); break;
    case 4: draw(0), draw(2), j.cell[1] = j.cell[0], angles(90, 90, 90); break;
    case 5: draw(0), draw(3), j.cell[1] = j.cell[2] = j.cell[0], j.cell[4] = j.cell[5] = j.cell[3]; break;
    case 6: draw(0), draw(2), j.cell[1] = j.cell[0], angles(90, 90, 120); break;
    case 7: draw(0), j.cell[1] = j.cell[2] = j.cell[0], angles(90, 90, 90); break;
    default: for (int32_t p = 0; p < 6; ++p) draw(p); break;
  }
}

// Leaves values untouched and returns the ranking: index[1] is the number of the first-ranked
// value, counted from 1. Both vectors have a filler at position 0, so values must hold at least n
// + 1 elements.
void sort(int32_t n, const std::vector<float>& values, std::vector<int32_t>& index, Finder_Io& io) {
  index.assign(static_cast<std::size_t>(n) + 1, 0);
  std::vector<float> arr(values.begin() + 1, values.begin() + 1 + n);
  std::vector<int32_t> indx(static_cast<std::size_t>(n));
  murv::sort_r(arr, n, indx);
  if (murv::err_mathgen.failed) {
    mess(io, "NSTACK too small in indexx");
    // Waits for a line from the window, so the message can be read before the exception ends the
    // search.
    io.read_line();
    throw Finder_Stop{"NSTACK too small in indexx", true};
  }
  std::copy(indx.begin(), indx.end(), index.begin() + 1);
}

// For each trial cell and each multiple of its edges the order is fixed: enlarge the cell, compute
// the metric, generate reflections, index the lines, score. Each step reads what the one before
// left in the shared variables. Every cell that indexes all lines is stored, not only the
// improvements.
void superlattice(Finder_Io& io) {
  Lomerine_Var& v = lomerine_var();
  Job& j = v.job;
  std::vector<Solution> store;
  store.reserve(max_solutions);
  float best_R = 9999999.0f, best_q = 9999999.0f;
  Best by_R, by_q;
  Candidates c;
  auto dstar = [&](int32_t r) { return v.refl[static_cast<std::size_t>(r)].dstar; };
  bool full = false;
  for (int32_t trial = 1; trial <= j.NTRIALS && !full; ++trial) {
    cell_setup();
    for (int32_t ia = 1; ia <= j.IaMax && !full; ++ia) {
      for (int32_t ib = 1; ib <= j.IbMax && !full; ++ib) {
        for (int32_t ic = 1; ic <= j.IcMax; ++ic) {
          // Only the edges are multiplied and the angles stay: a = 5 with ia = 2 gives an edge of
          // 10, hence half the a* and a denser set of reflections.
          v.cell = {ia * j.cell[0], ib * j.cell[1], ic * j.cell[2], j.cell[3], j.cell[4], j.cell[5]};
          lomerine_recip();
          genh(j.IND);
          if (!index_lines(j, v.NGEN, dstar, c)) continue;
          // Tested only after a cell has indexed every line, so the message appears when one more
          // solution would not fit, not when the last place is taken. The break leaves the
          // innermost loop and the flag ends the other three.
          if (static_cast<int32_t>(store.size()) == max_solutions) {
            both(io, fio::line("(a,i5,a)", " => The store of", max_solutions, " solutions is full: the search stops here"));
            full = true;
            break;
          }
          float R = 0;
          for (int32_t i = 0; i < j.NOBS; ++i) R += closest(j, i, dstar, c).second;
          // Multiplying by the number of reflections penalises large cells, which match lines by
          // sheer density. R = 0.02 with 50 reflections gives q = 0.01, a figure of merit of 100;
          // the same R with 500 reflections gives only 10.
          const Solution s{ia, ib, ic, v.NGEN, R, 0.01f * R * static_cast<float>(v.NGEN), j.cell};
          store.push_back(s);
          const int32_t n = static_cast<int32_t>(store.size());
          // The two scores are followed independently, so one cell may lead both or each may have
          // its own. The strict comparisons keep the earlier solution on a tie.
          if (R < best_R) {
            best_R = R;
            remember(by_R, n, j, c);
            both(io, fio::line("(a,i5,a,3i3,a,f12.4)", " => SOLUTION No:", n, " (", ia, ib, ic, " )  R_factor:", R));
          }
          if (s.q < best_q) {
            best_q = s.q;
            remember(by_q, n, j, c);
            both(io, fio::line("(a,i5,a,3i3,a)", " => SOLUTION No:", n, " (", ia, ib, ic, " )  F.O.M.:") +
                         fom_field(s.q, 14, 4));
          }
        }
      }
    }
  }
  if (store.empty()) {
    both(io, " => There is no SOLUTION!");
  } else {
    // Solution numbers start at 1, hence the shift. The saved reflections in by_R belong to this
    // same entry.
    const Solution& r = store[static_cast<std::size_t>(by_R.n - 1)];
    listing(io, "");
    const std::string r_line = fio::line("(a,f8.4)", " => Best solution for  R_factor = ", best_R);
    listing(io, r_line);
    listing(io, fio::line("(a,6f10.4)", " => The basic cell is:", r.basic[0], r.basic[1], r.basic[2], r.basic[3],
                          r.basic[4], r.basic[5]));
    listing(io, cell_line(r) + "   (F.O.M. = " + fom_field(r.q, 8, 1) + " )");
    best_rows(io, j, by_R);
    mess(io, "");
    mess(io, r_line);
    mess(io, cell_line(r));

    const Solution& f = store[static_cast<std::size_t>(by_q.n - 1)];
    listing(io, "");
    const std::string f_line = " => Best solution for  F.O.M = " + fom_field(best_q, 8, 1);
    listing(io, f_line);
    listing(io, fio::line("(a,6f10.4)", " => The basic cell is:", f.basic[0], f.basic[1], f.basic[2], f.basic[3],
                          f.basic[4], f.basic[5]));
    listing(io, cell_line(f) + fio::line("(a,f8.4,a)", "  (R_factor = ", f.R, " )"));
    best_rows(io, j, by_q);
    mess(io, "");
    mess(io, f_line);
    mess(io, cell_line(f));
  }
  // NSOL may ask for more solutions than were found. A zero or negative result ends the search
  // through the exception below, so the tables are never written with no rows.
  const int32_t n = std::min(j.NSOL, static_cast<int32_t>(store.size()));
  if (n <= 0) {
    io.read_line();
    throw Finder_Stop{store.empty() ? "no solution" : "NSOL 0", true, 0};
  }
  ordering(io, j, store, n, " => ORDERING by R_factor", &Solution::R);
  // Ascending q is descending figure of merit, so the same sort puts the best solution first in
  // both tables.
  ordering(io, j, store, n, " => ORDERING by F.O.M.", &Solution::q);
}

// ---- the propagation-vector search ---------------------------------------------------------

namespace {

// The parent cell's reciprocal metric in double precision.
struct Parent_Metric {
  double as = 0, bs = 0, cs = 0, ab = 0, ac = 0, bc = 0;  // a*b* cos gamma*, a*c* cos beta*, b*c* cos alpha*
  double sin_al = 0, sin_be = 0, sin_ga = 0;
  // Returns d* squared, so callers take the root. The indices are real numbers because a
  // propagation vector is subtracted from the integer hkl first.
  double q(double x, double y, double z) const {
    return as * as * x * x + bs * bs * y * y + cs * cs * z * z + 2 * ab * x * y + 2 * ac * x * z + 2 * bc * y * z;
  }
};

// Same formulas as lomerine_recip, but computed from the job's basic cell and returned by value,
// leaving the shared metric untouched.
Parent_Metric parent_metric(const Job& j) {
  constexpr double rad = 3.141592653589793 / 180.0;
  const double a = j.cell[0], b = j.cell[1], c = j.cell[2];
  const double al = static_cast<double>(j.cell[3]) * rad, be = static_cast<double>(j.cell[4]) * rad,
               ga = static_cast<double>(j.cell[5]) * rad;
  const double ca = std::cos(al), cb = std::cos(be), cg = std::cos(ga);
  const double sa = std::sin(al), sb = std::sin(be), sg = std::sin(ga);
  const double V = a * b * c * std::sqrt(std::fabs(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg));
  Parent_Metric m;
  m.as = b * c * sa / V;
  m.bs = c * a * sb / V;
  m.cs = a * b * sg / V;
  const double cas = (cb * cg - ca) / (sb * sg), cbs = (cg * ca - cb) / (sg * sa), cgs = (ca * cb - cg) / (sa * sb);
  m.sin_al = std::sqrt(std::fabs(1 - cas * cas));
  m.sin_be = std::sqrt(std::fabs(1 - cbs * cbs));
  m.sin_ga = std::sqrt(std::fabs(1 - cgs * cgs));
  m.ab = m.as * m.bs * cgs;
  m.ac = m.as * m.cs * cbs;
  m.bc = m.bs * m.cs * cas;
  return m;
}

// Lattice condition on the parent indices. Negative sums are harmless because remainders are
// compared only with 0. For ILAT 3, (1,1,1) passes and (1,0,0) fails; for ILAT 2, (1,0,1) gives -1
// + 0 + 1 = 0 and passes. Other codes, 1 among them, let every reflection through.
bool centring_allows(int32_t ilat, int32_t h, int32_t k, int32_t l) {
  switch (ilat) {
    case 2: return fio::mod(-h + k + l, 3) == 0;
    case 3: return fio::mod(h + k, 2) == 0 && fio::mod(k + l, 2) == 0;
    case 4: return fio::mod(h + k + l, 2) == 0;
    case 5: return fio::mod(h + k, 2) == 0;
    default: return true;
  }
}

struct Grid {
  int32_t n_a = 0, n_b = 0, n_c = 0;  // divisions of the default box
  int32_t I = 0, J = 0, K = 0;        // last indices
  float t = 0;                        // step tolerance of the default box
};

// The divisions and last indices of the default box for the step tolerance.
void default_grid(const Job& j, const Parent_Metric& m, Grid& g) {
  const double t = static_cast<double>(g.t);
  // Rounding and adding 1 keeps each step shorter than the tolerance: a* = 0.1 with 0.003 gives 33
  // + 1 = 34 divisions, a step of about 0.00294. It also keeps the count at 1 or more, so it can
  // serve as a divisor.
  g.n_a = fio::nint(m.as / t) + 1;
  g.n_b = fio::nint(m.bs / t) + 1;
  g.n_c = fio::nint(m.cs / t) + 1;
  g.I = g.n_a, g.J = g.n_b, g.K = g.n_c;
  // For ILAT 1 the indices stop just past half of the zone: 34 divisions give a last index of 18,
  // and 18/34 is about 0.53. The divisions themselves stay whole, because they set the step.
  if (j.ILAT == 1) g.I = g.I / 2 + 1, g.J = g.J / 2 + 1, g.K = g.K / 2 + 1;
  // A last index of 0 leaves one point on that axis, component zero. These lines must follow the
  // halving above, which would turn a 0 back into 1.
  if (j.IAXE == 1) g.J = g.K = 0;
  if (j.IAXE == 2) g.I = g.K = 0;
  if (j.IAXE == 3) g.I = g.J = 0;
  if (j.IX0 == 1) g.I = 0;
  if (j.IY0 == 1) g.J = 0;
  if (j.IZ0 == 1) g.K = 0;
}

// (I+1)(J+1)(K+1), held to the largest count the listing's fields take.
int32_t points_of(const Grid& g) {
  // The first factor is widened so that the product is formed in 64 bits: 2000 points on each axis
  // make 8e9, beyond a 32-bit integer. The capped count serves messages and the progress
  // percentage only; the search loops do not depend on it.
  const int64_t p = int64_t(g.I + 1) * (g.J + 1) * (g.K + 1);
  return static_cast<int32_t>(std::min<int64_t>(p, std::numeric_limits<int32_t>::max()));
}

// Asks in the window whether to change the step tolerance until the answer is not yes.
void tolerance_question(Finder_Io& io, const Job& j, const Parent_Metric& m, Grid& g) {
  for (;;) {
    mess(io, fio::line("(a,i10,a,f6.4)", " => The number of points is ", points_of(g), " for tolerance ", g.t));
    mess(io, " => Do you want to chage the tolerance? (y/n):");
    const std::string answer = fio::adjustl(io.read_line());
    if (answer.empty() || (answer[0] != 'y' && answer[0] != 'Y')) return;
    for (;;) {
      mess(io, " => New tolerance in (1/Angstroms):");
      // Starting from 0 makes an answer that supplies no number fail the test for a positive
      // value, so the question is asked again.
      float t = 0;
      if (fio::read_list(io.read_line(), t).ok() && t > 0 && std::isfinite(t)) {
        g.t = t;
        break;
      }
      mess(io, " => The tolerance must be a positive number!");
    }
    // The grid must be rebuilt from the new tolerance before the outer loop shows the number of
    // points again.
    default_grid(j, m, g);
  }
}

struct Best_K {
  // R is in percent and starts at 30, the same value as best_R in the grid search. A solution
  // above 30 therefore never enters the list, and a place that is never filled is printed with
  // zeros and 30.
  float kx = 0, ky = 0, kz = 0, R = 30.0f;
};

// The parent reflections up to the last observed line's d*, as the centring allows them (at
// most max_reflections), with the listing of the indices' bounds.
std::vector<std::array<int32_t, 3>> parent_reflections(Finder_Io& io, const Job& j, const Parent_Metric& m) {
  const double s_last = j.dstar[static_cast<std::size_t>(j.NOBS - 1)];
  const int32_t H = std::max(static_cast<int32_t>(s_last / m.as * m.sin_ga), static_cast<int32_t>(s_last / m.as * m.sin_be));
  const int32_t K = std::max(static_cast<int32_t>(s_last / m.bs * m.sin_al), static_cast<int32_t>(s_last / m.bs * m.sin_ga));
  const int32_t L = std::max(static_cast<int32_t>(s_last / m.cs * m.sin_al), static_cast<int32_t>(s_last / m.cs * m.sin_be));
  listing(io, "");
  listing(io, fio::line("(a,3i3)", " => Calculated H,K,L(MAX) =", H, K, L));

  // Unlike genh this keeps both signs and 000. Once k is subtracted, hkl and -h-k-l lie at
  // different distances from the origin, and 000 gives the satellite at the length of k itself.
  std::vector<std::array<int32_t, 3>> parents;
  parents.reserve(max_reflections);
  for (int32_t h = -H; h <= H && parents.size() < max_reflections; ++h)
    for (int32_t k = -K; k <= K && parents.size() < max_reflections; ++k)
      for (int32_t l = -L; l <= L && parents.size() < max_reflections; ++l)
        if (centring_allows(j.ILAT, h, k, l)) parents.push_back({h, k, l});
  return parents;
}

// The best solutions on the screen and the listing, then the satellites of the best one
// with their d* and 2theta against the observed lines.
void list_best_solutions(Finder_Io& io, const Job& j, const std::vector<std::array<int32_t, 3>>& parents,
                         const std::vector<Best_K>& best, const std::vector<float>& best_sat, const Candidates& best_c,
                         float best_R) {
  const int32_t np = static_cast<int32_t>(parents.size());
  const bool harmonic = j.N_harmonic != 0;
  const std::string head = fio::line("(a,i2,a,i2,a)", " => List of the best ", j.NSOL, " solutions for ", j.NOBS, " satellites");
  mess(io, "");
  mess(io, head);
  listing(io, "");
  listing(io, head);
  const char* columns = "     Kx        Ky        Kz       R-factor";
  mess(io, columns);
  listing(io, "");
  listing(io, columns);
  for (const Best_K& b : best) both(io, fio::line("(3f10.4,f12.4)", b.kx, b.ky, b.kz, b.R));
  // Solutions may all have been above the starting 30 percent, or none may have been asked for.
  // There are then no saved satellites to list.
  if (best.empty() || best_sat.empty()) return;
  const Best_K& k1 = best[0];
  listing(io, "");
  listing(io, " => List of satellites (hkl)+(Kx,Ky,Kz) for the best solution:");
  listing(io, "");
  listing(io, fio::line("(5x,a,f6.4,5x,a,f6.4,5x,a,f6.4)", "       Kx=", k1.kx, "Ky=", k1.ky, "Kz=", k1.kz));
  listing(io, "");
  listing(io, "     H  K  L   n     D*(cal)     D*(obs)    2Th(cal)    2Th(obs)  2Th(obs-cal)");
  listing(io, "     -------------------------------------------------------------------------");
  for (int32_t o = 0; o < j.NOBS; ++o) {
    const auto ob = static_cast<std::size_t>(o);
    const int32_t r = best_c.at[ob][static_cast<std::size_t>(best_c.count[ob] - 1)];
    // Satellites are numbered with the first order at 0 to np - 1 and the harmonic at np to 2np -
    // 1, both in parent order. With 500 parents, satellite 620 is the harmonic of parent 120.
    const bool second_half = r >= np;
    const auto& hp = parents[static_cast<std::size_t>(second_half ? r - np : r)];
    const float d = best_sat[static_cast<std::size_t>(r)];
    const float tt = two_theta_of(j.lambda, d);
    listing(io, fio::line("(3x,3i3,i4,5(4x,f8.4))", hp[0], hp[1], hp[2], second_half ? j.N_harmonic : 1, d, j.dstar[ob], tt,
                          j.two_theta[ob], j.two_theta[ob] - tt));
  }
  listing(io, "");
  listing(io, fio::line("(a,f8.4,a)", " =>  Best R-factor:", best_R, " %  for propagation vector: "));
  listing(io, fio::line("(a,3f8.4,a)", "                                   k  = (", k1.kx, k1.ky, k1.kz, ") "));
  if (harmonic) {
    const float n = static_cast<float>(j.N_harmonic);
    listing(io, fio::line("(a,i2,a,3f8.4,a)", "     and its harmonic of order ", j.N_harmonic, ", kn = (", n * k1.kx, n * k1.ky,
                          n * k1.kz, ") "));
  }
}

}  // namespace

// Tries every k on the grid, computes all satellites of the parent reflections, and scores k by
// how well they index the observed lines. Job and parent metric are fixed throughout, and only the
// satellite and candidate buffers change from point to point.
void kvec_grid_search(Finder_Io& io) {
  const Job& j = lomerine_var().job;
  const Parent_Metric m = parent_metric(j);
  const std::vector<std::array<int32_t, 3>> parents = parent_reflections(io, j, m);
  const int32_t np = static_cast<int32_t>(parents.size());
  listing(io, fio::line("(a,i5)", " => Total number of generated parent reflections: ", np));

  const int32_t nsol = std::min(j.NSOL, max_solutions);
  if (j.NSOL > max_solutions)
    both(io, fio::line("(a,i5,a)", " => Only the best", max_solutions, " solutions can be listed"));
  // An NSOL of zero or less gives an empty list. The search still runs and writes its solutions to
  // the listing, but ranks none.
  std::vector<Best_K> best(static_cast<std::size_t>(std::max(nsol, 0)));
  float best_R = 30.0f;

  Grid g;
  float xmin = 0, xmax = 1, ymin = 0, ymax = 1, zmin = 0, zmax = 1;
  if (j.ICOND == 0) {
    // A large start value for the minimum: the default step follows the narrowest tolerance of all
    // observed lines, so that the grid does not step over a match.
    g.t = 1000.0f;
    for (int32_t i = 0; i < j.NOBS; ++i) g.t = std::min(g.t, j.tol[static_cast<std::size_t>(i)]);
    default_grid(j, m, g);
    tolerance_question(io, j, m, g);
    listing(io, "");
    listing(io, fio::line("(a,i8,a)", " => Brillouin Zone divided in ", g.n_a, " steps along a*"));
    listing(io, fio::line("(a,i8,a)", " => Brillouin Zone divided in ", g.n_b, " steps along b*"));
    listing(io, fio::line("(a,i8,a)", " => Brillouin Zone divided in ", g.n_c, " steps along c*"));
    listing(io, "");
  } else {
    xmin = j.Kx_min, xmax = j.Kx_max, ymin = j.Ky_min, ymax = j.Ky_max, zmin = j.Kz_min, zmax = j.Kz_max;
    // A range narrower than 0.000001 counts as a fixed component with a single point. Its number
    // of divisions is then unused, which is why reading the job accepts a zero there.
    g.I = xmax - xmin >= 0.000001f ? j.N_div_a : 0;
    g.J = ymax - ymin >= 0.000001f ? j.N_div_b : 0;
    g.K = zmax - zmin >= 0.000001f ? j.N_div_c : 0;
  }
  const int32_t P = points_of(g);
  const std::string total = fio::line("(a,i8)", " =>  Total number of points in the grid :", P);
  mess(io, total);
  listing(io, "");
  listing(io, total);
  listing(io, "");
  const float shown_xmax = j.ICOND == 0 ? 1.0f : xmax, shown_ymax = j.ICOND == 0 ? 1.0f : ymax,
              shown_zmax = j.ICOND == 0 ? 1.0f : zmax;
  listing(io, fio::line("(5x,a,i5,a,i5,a,2f8.4,a)", "I from", 0, " to", g.I, "  for (Kxmin, Kxmax) = (", xmin, shown_xmax, ")"));
  listing(io, fio::line("(5x,a,i5,a,i5,a,2f8.4,a)", "J from", 0, " to", g.J, "  for (Kymin, Kymax) = (", ymin, shown_ymax, ")"));
  listing(io, fio::line("(5x,a,i5,a,i5,a,2f8.4,a)", "K from", 0, " to", g.K, "  for (Kzmin, Kzmax) = (", zmin, shown_zmax, ")"));
  listing(io, "");

  auto component = [&](int32_t index, int32_t last, float lo, float hi, int32_t divisions, int32_t n_default) {
    // The default box divides by the full number of divisions, not by the last index, which may
    // have been halved: index 17 of 34 gives 0.5.
    if (j.ICOND == 0) return static_cast<float>(index) / static_cast<float>(n_default);
    // Returns the lower limit for a fixed component and must come before the division, since
    // divisions may be 0 in that case. Otherwise limits 0.1 and 0.3 with 4 divisions give 0.15 at
    // index 1 and 0.3 at index 4.
    if (last == 0) return lo;
    return lo + (hi - lo) * static_cast<float>(index) / static_cast<float>(divisions);
  };

  const bool harmonic = j.N_harmonic != 0;
  const int32_t nsat = harmonic ? 2 * np : np;
  std::vector<float> sat(static_cast<std::size_t>(nsat)), best_sat;
  Candidates c, best_c;
  auto dstar = [&](int32_t r) { return sat[static_cast<std::size_t>(r)]; };
  int64_t visited = 0;
  int32_t S = 0, found = 0;
  for (int32_t i = 0; i <= g.I; ++i) {
    for (int32_t jj = 0; jj <= g.J; ++jj) {
      for (int32_t l = 0; l <= g.K; ++l) {
        // Counted before the equality conditions skip a point, because the total used for the
        // percentage includes the skipped points as well.
        ++visited;
        if ((j.IXY == 1 && i != jj) || (j.IYZ == 1 && jj != l) || (j.IXZ == 1 && i != l)) continue;
        const float kx = component(i, g.I, xmin, xmax, j.N_div_a, g.n_a);
        const float ky = component(jj, g.J, ymin, ymax, j.N_div_b, g.n_b);
        const float kz = component(l, g.K, zmin, zmax, j.N_div_c, g.n_c);
        for (int32_t p = 0; p < np; ++p) {
          const auto& hp = parents[static_cast<std::size_t>(p)];
          sat[static_cast<std::size_t>(p)] = static_cast<float>(
              std::sqrt(m.q(hp[0] - static_cast<double>(kx), hp[1] - static_cast<double>(ky), hp[2] - static_cast<double>(kz))));
          if (harmonic) {
            const float n = static_cast<float>(j.N_harmonic);
            // The harmonic uses n times k with the same parent and goes into the second half of
            // the buffer. An observed line may thus be indexed by either order.
            sat[static_cast<std::size_t>(np + p)] = static_cast<float>(std::sqrt(m.q(
                hp[0] - static_cast<double>(n * kx), hp[1] - static_cast<double>(n * ky), hp[2] - static_cast<double>(n * kz))));
          }
        }
        if (!index_lines(j, nsat, dstar, c)) continue;
        float R = 0;
        for (int32_t o = 0; o < j.NOBS; ++o) R += closest(j, o, dstar, c).second;
        // In percent from here on, the unit of R_admis and of the starting best_R.
        R *= 100.0f;
        // S counts every k that indexes all lines, while found counts those also within R_admis.
        // Solution numbers in the listing can therefore have gaps.
        ++S;
        const float progress = 100.0f * static_cast<float>(visited) / static_cast<float>(P);
        mess(io, fio::line("(f7.2,a,i5,a,3f7.4,a,f8.4,a,f8.4)", progress, "%  S:", S, " k =(", kx, ky, kz, ")  R-F: ", R,
                           "   R-best:", best_R));
        if (R > j.R_admis) continue;
        listing(io, fio::line("(a,i5,a,3f7.4,a,f8.4)", "  Solution: ", S, "   k =(", kx, ky, kz, ")    R-Factor: ", R));
        ++found;
        if (best.empty()) continue;
        // An equal R replaces the leader, so on a tie the later grid point comes first.
        if (R <= best_R) {
          best_R = R;
          // The rotation brings the last entry to the front, where it is overwritten: R values 2,
          // 3, 5 with a new 1 become 5, 2, 3 and then 1, 2, 3. The list keeps its length and its
          // ascending order.
          std::rotate(best.rbegin(), best.rbegin() + 1, best.rend());
          best[0] = {kx, ky, kz, R};
          // Satellites and candidates are copied together with the new leader, because the next
          // grid point overwrites both buffers and the final table needs the set that belongs to
          // best[0].
          best_sat = sat;
          best_c = c;
        } else {
          for (std::size_t p = 1; p < best.size(); ++p) {
            if (best[p].R > R) {
              // Rotates only the part from p on, leaving better entries in place: 2, 3, 5 with a
              // new 2.5 becomes 2, 5, 3 and then 2, 2.5, 3. The search starts at 1 because this
              // branch is reached only when the leader is better.
              std::rotate(best.rbegin(), best.rbegin() + 1, best.rend() - static_cast<std::ptrdiff_t>(p));
              best[p] = {kx, ky, kz, R};
              break;
            }
          }
        }
      }
    }
  }
  if (found == 0) {
    both(io, fio::line("(a,f8.5)", " => No solution found within the given tolerance: Error <", j.TOL));
    return;
  }
  list_best_solutions(io, j, parents, best, best_sat, best_c, best_R);
}

}  // namespace lomerine
