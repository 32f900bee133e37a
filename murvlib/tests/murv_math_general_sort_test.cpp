// Index sorts (order of ties included), counting sort, string sort, cubic splines against
// scipy.interpolate.CubicSpline (tools/gen_linalg_fixtures.py), smoothing, points on a
// segment, traces and exchanges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

#include "murvlib/murv_math_general.h"
#include "murvlib/tests/linalg_fixture_reader.h"

using namespace murv;
using namespace linalg_test;

namespace {

// Checks the general math routines on small hand-worked cases, large generated arrays and values
// stored in a fixture file. The fixture resets the module state before each test, so an error
// raised in one test cannot leak into the next. Refused calls are checked through err_mathgen and
// through output arrays that must keep their old contents. Positions are 1-based throughout, so
// the helpers subtract 1 before indexing a vector, and matrices are flat vectors read column by
// column through views.
class Sort : public ::testing::Test {
 protected:
  void SetUp() override { math_general_state.reset(); }
};

// Gives 1..n rather than 0..n-1, because the index arrays under test hold 1-based positions. It is
// both the expected result for input that must stay in order and the reference for a complete
// permutation.
std::vector<int32_t> iota(int n) {
  std::vector<int32_t> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v[std::size_t(i)] = i + 1;
  return v;
}

// Makes no demand on the order of ties, so it suits inputs with many equal values. Sorting a copy
// of indx and comparing it with 1..n proves that each position occurs exactly once; the neighbour
// comparison then proves the order. Both are needed, since an index array repeating one position
// would pass the second check alone.
template <class T>
void expect_sorted_permutation(const std::vector<T>& arr, const std::vector<int32_t>& indx) {
  std::vector<int32_t> seen(indx);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, iota(int(arr.size())));
  for (std::size_t k = 1; k < indx.size(); ++k)
    ASSERT_LE(arr[std::size_t(indx[k - 1] - 1)], arr[std::size_t(indx[k] - 1)]) << "position " << k;
}

TEST_F(Sort, IndexSortCases) {
  // The result lists positions, not ranks: in {3, 1, 2} the smallest value is at 2, the next at 3
  // and the largest at 1.
  std::vector<int32_t> indx(3);
  sort_r(std::vector<float>{3, 1, 2}, 3, indx);
  EXPECT_EQ(indx, (std::vector<int32_t>{2, 3, 1}));

  // Seven equal values: one insertion run, order kept.
  std::vector<int32_t> idx7(7);
  sort_i(std::vector<int32_t>(7, 4), 7, idx7);
  EXPECT_EQ(idx7, iota(7));

  // Ties across a partition: the order the median-of-three partition leaves them in.
  std::vector<int32_t> idx8(8);
  // The ones sit at 2, 4, 6, 8 and come out as 6, 4, 8, 2; the twos come out as 5, 3, 7, 1. The
  // sort is therefore not stable, and this exact order is pinned: a change of pivot or scan
  // direction would fail here even though the values are still sorted.
  sort_i(std::vector<int32_t>{2, 1, 2, 1, 2, 1, 2, 1}, 8, idx8);
  EXPECT_EQ(idx8, (std::vector<int32_t>{6, 4, 8, 2, 5, 3, 7, 1}));
  std::vector<int32_t> idx8r(8);
  // The real version must leave the ties exactly as the integer version does.
  sort_r(std::vector<float>{2, 1, 2, 1, 2, 1, 2, 1}, 8, idx8r);
  EXPECT_EQ(idx8r, idx8);

  // n = 0: indx untouched, error state cleared.
  err_mathgen.set("stale");
  std::vector<int32_t> keep{9, 9};
  sort_r(std::vector<float>{1, 2}, 0, keep);
  EXPECT_EQ(keep, (std::vector<int32_t>{9, 9}));
  EXPECT_FALSE(err_mathgen.failed);

  // A count beyond the arrays is refused.
  sort_i(std::vector<int32_t>{1, 2}, 3, keep);
  EXPECT_TRUE(err_mathgen.failed);
  EXPECT_EQ(err_mathgen.text(), " sort_i: Error in dimension of input arrays");
  EXPECT_EQ(keep, (std::vector<int32_t>{9, 9}));
}

TEST_F(Sort, IndexSortLargeArrays) {
  std::mt19937 gen(12345);
  std::vector<std::vector<float>> inputs;
  // Four shapes of input: ascending, descending, 5000 elements with only ten distinct values, and
  // 3000 scattered values from -100 to 100.
  std::vector<float> asc(1000), desc(1000), dup(5000), rnd(3000);
  for (int i = 0; i < 1000; ++i) {
    asc[std::size_t(i)] = float(i) * 0.5f;
    desc[std::size_t(i)] = 1000.0f - float(i);
  }
  for (auto& x : dup) x = float(gen() % 10);
  // The remainder is cast to int before the subtraction, since an unsigned 0 - 100000 would wrap.
  // A remainder of 0 gives -100 and 200000 gives 100.
  for (auto& x : rnd) x = float(int(gen() % 200001) - 100000) * 1e-3f;
  for (const auto& arr : {asc, desc, dup, rnd}) {
    std::vector<int32_t> indx(arr.size());
    sort_r(arr, int32_t(arr.size()), indx);
    EXPECT_FALSE(err_mathgen.failed);
    expect_sorted_permutation(arr, indx);
    std::vector<int32_t> iarr(arr.size()), iidx(arr.size());
    // Scaling by 1000 keeps the half steps of asc apart: 0.5 becomes 500, where a plain conversion
    // would merge it with 0. Truncation may still create ties, which the helper accepts.
    for (std::size_t k = 0; k < arr.size(); ++k) iarr[k] = int32_t(arr[k] * 1000.0f);
    sort_i(iarr, int32_t(iarr.size()), iidx);
    expect_sorted_permutation(iarr, iidx);
  }
  // A sub-count sorts only the leading elements.
  std::vector<int32_t> part(4, 0);
  // Only 4, 3, 2 take part, giving 3, 2, 1; the fourth entry keeps its initial 0.
  sort_r(std::vector<float>{4, 3, 2, 1, 0}, 3, part);
  EXPECT_EQ(part, (std::vector<int32_t>{3, 2, 1, 0}));
}

TEST_F(Sort, CountingSort) {
  std::vector<int32_t> q(4);
  // The two fives, at 1 and 3, stay in the order in which p lists them.
  in_sort(std::vector<int32_t>{5, 3, 5, 1}, 4, std::vector<int32_t>{1, 2, 3, 4}, q);
  EXPECT_EQ(q, (std::vector<int32_t>{4, 2, 1, 3}));
  // Values spread far apart: same stable order without a count per value.
  std::vector<int32_t> id{1000000000, -1000000000, 7, 1000000000, 7};
  std::vector<int32_t> q5(5);
  // Ties follow p, not the position in id: p visits 5 before 3, so the sevens come out as 5, 3,
  // and 4 before 1, so the large values come out as 4, 1.
  in_sort(id, 5, std::vector<int32_t>{5, 4, 3, 2, 1}, q5);
  EXPECT_EQ(q5, (std::vector<int32_t>{2, 5, 3, 4, 1}));
  // p referring outside id: refused, q untouched.
  std::vector<int32_t> q2{0, 0};
  in_sort(std::vector<int32_t>{1, 2}, 2, std::vector<int32_t>{1, 3}, q2);
  EXPECT_TRUE(err_mathgen.failed);
  EXPECT_EQ(q2, (std::vector<int32_t>{0, 0}));
}

TEST_F(Sort, StringSort) {
  std::vector<fio::FStr<1>> one{"b", "a", "c"};
  sort_strings(one);
  EXPECT_EQ(one[0].view(), "a");
  EXPECT_EQ(one[1].view(), "b");
  EXPECT_EQ(one[2].view(), "c");
  // The expected order is by character code, capitals before small letters, and view() includes
  // the padding, hence "ab " with its blank.
  std::vector<fio::FStr<3>> three{"abc", "ab", "Abc", "a c"};
  sort_strings(std::span<fio::FStr<3>>(three));
  EXPECT_EQ(three[0].view(), "Abc");
  EXPECT_EQ(three[1].view(), "a c");
  EXPECT_EQ(three[2].view(), "ab ");  // the blank sorts before the letters
  EXPECT_EQ(three[3].view(), "abc");

  // std::string texts compare as if padded; a larger random set matches std::sort on padded texts.
  std::mt19937 gen(7);
  std::vector<std::string> s;
  for (int i = 0; i < 500; ++i) {
    std::string t;
    // The bound is drawn anew on every pass, so short texts are more frequent. It never exceeds 4,
    // so a text has at most four letters and padding to 5 below cuts nothing off.
    for (unsigned k = 0; k < gen() % 5; ++k) t += char('a' + gen() % 3);
    s.push_back(t);
  }
  std::vector<std::string> ref(s);
  for (auto& t : ref) t.resize(5, ' ');
  std::sort(ref.begin(), ref.end());
  sort_strings(s);
  for (std::size_t k = 0; k < s.size(); ++k) {
    std::string t = s[k];
    t.resize(5, ' ');
    EXPECT_EQ(t, ref[k]);
  }
  // Already ordered input, the worst case of the first-element pivot.
  std::vector<fio::FStr<6>> ordered;
  // Every number from 100000 to 102999 has six digits, so text order equals numeric order and the
  // sorted copy must match the input.
  for (int i = 0; i < 3000; ++i) ordered.emplace_back(std::to_string(100000 + i));
  std::vector<fio::FStr<6>> copy(ordered);
  sort_strings(std::span<fio::FStr<6>>(copy));
  EXPECT_TRUE(std::equal(copy.begin(), copy.end(), ordered.begin(),
                         [](const auto& x, const auto& y) { return x.view() == y.view(); }));

  int32_t marker = 0;
  std::vector<fio::FStr<1>> p{"c", "a", "d", "b"};
  // The marker is 1-based and starts the right part: nothing before it may be greater than
  // anything from it on. The bounds 2..4 below mean that neither part is empty.
  partition(std::span<fio::FStr<1>>(p), marker);
  for (int32_t i = 1; i < marker; ++i)
    for (int32_t j = marker; j <= 4; ++j) EXPECT_LE(p[std::size_t(i - 1)].view(), p[std::size_t(j - 1)].view());
  EXPECT_GT(marker, 1);
  EXPECT_LE(marker, 4);
}

TEST_F(Sort, SplineOnALine) {
  // y2 starts at 9 so that an entry left unwritten would show up as a wrong second derivative.
  std::vector<float> x{0, 0.5f, 1.5f, 3, 4}, y(5), y2(5, 9.0f);
  for (std::size_t i = 0; i < 5; ++i) y[i] = 2 * x[i] + 1;
  // End slopes this large ask for natural ends, where the second derivative is set to exactly 0;
  // the inner values may carry rounding.
  spline(x, y, 5, 2e30f, 2e30f, y2);
  EXPECT_EQ(y2.front(), 0.0f);
  EXPECT_EQ(y2.back(), 0.0f);
  for (float v : y2) EXPECT_NEAR(v, 0.0f, 1e-5f);
  // The slope 2 is that of the line itself, so clamped ends add no curvature either.
  spline(x, y, 5, 2.0f, 2.0f, y2);
  for (float v : y2) EXPECT_NEAR(v, 0.0f, 1e-5f);
  second_derivative(x, y, 5, y2);
  for (float v : y2) EXPECT_NEAR(v, 0.0f, 1e-5f);
  // Exact zeros remove the rounding left by second_derivative, so splint reduces to linear
  // interpolation. The points -2 and 6.5 lie outside the table and continue the line of the end
  // interval: -2 gives -3.
  std::fill(y2.begin(), y2.end(), 0.0f);
  for (float t : {-2.0f, 0.0f, 0.7f, 3.0f, 6.5f}) {
    float v;
    splint(x, y, y2, 5, t, v);
    EXPECT_FLOAT_EQ(v, 2 * t + 1) << t;
  }
  std::vector<float> d1(5);
  first_derivative(x, y, 5, y2, d1);
  for (float v : d1) EXPECT_NEAR(v, 2.0f, 1e-5f);

  // Degenerate tables stay defined.
  float v = 5;
  splint(x, y, y2, 1, 3.0f, v);
  EXPECT_EQ(v, y[0]);
  std::vector<float> y2s(1, 7.0f);
  spline(x, y, 1, 0.0f, 0.0f, y2s);
  EXPECT_EQ(y2s[0], 0.0f);
  spline(x, y, 6, 0.0f, 0.0f, y2);  // n beyond the arrays
  EXPECT_TRUE(err_mathgen.failed);
}

TEST_F(Sort, SplineAgreesWithScipy) {
  auto groups = read_groups("linalg_spline.txt");
  ASSERT_GE(groups.size(), 4u);
  auto fl = [](const std::vector<double>& d) { return std::vector<float>(d.begin(), d.end()); };
  for (const auto& g : groups) {
    int n = std::stoi(g.head[1]);
    SCOPED_TRACE("spline " + g.head[1]);
    auto x = fl(g.rec.at("x")), y = fl(g.rec.at("y")), xs = fl(g.rec.at("xs"));
    float yp1 = float(g.rec.at("slopes")[0]), ypn = float(g.rec.at("slopes")[1]);
    std::vector<float> nat(static_cast<std::size_t>(n)), cla(static_cast<std::size_t>(n)),
    cho(static_cast<std::size_t>(n));
    // The same knots are solved with natural ends, with the fixture's slopes as clamped ends, and
    // with second_derivative choosing the ends. The last has no stored second derivatives and is
    // checked only through the values splint returns.
    spline(x, y, n, 1e31f, 1e31f, nat);
    spline(x, y, n, yp1, ypn, cla);
    second_derivative(x, y, n, cho);
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(nat[std::size_t(i)], g.rec.at("y2natural")[std::size_t(i)], 2e-4);
      EXPECT_NEAR(cla[std::size_t(i)], g.rec.at("y2clamped")[std::size_t(i)], 2e-4);
    }
    for (std::size_t k = 0; k < xs.size(); ++k) {
      float v;
      splint(x, y, nat, n, xs[k], v);
      EXPECT_NEAR(v, g.rec.at("natural")[k], 2e-5 * 10);
      splint(x, y, cla, n, xs[k], v);
      EXPECT_NEAR(v, g.rec.at("clamped")[k], 2e-5 * 10);
      splint(x, y, cho, n, xs[k], v);
      EXPECT_NEAR(v, g.rec.at("chords")[k], 2e-5 * 10);
    }
    // At a knot the spline returns the knot's ordinate.
    float v;
    splint(x, y, cla, n, x[1], v);
    EXPECT_NEAR(v, y[1], 2e-6f * (1 + std::fabs(y[1])));
  }
}

TEST_F(Sort, Smoothing) {
  std::vector<float> c(9, 3.5f);
  // A constant must survive every pass, which holds only if the weights are normalised at the ends
  // as well.
  smoothingvec(c, 9, 3);
  for (float v : c) EXPECT_FLOAT_EQ(v, 3.5f);

  std::vector<float> y{0, 0, 0, 32, 0, 0, 0, 0};
  // The spike of 32 at position 4 exposes the weights: 10, 5 and 1 at distances 1, 2 and 3, none
  // for the point itself, divided by the sum of those inside the array. Position 1 has only right
  // neighbours, so 32 * 1 / 16 = 2; position 2 gives 32 * 5 / 26; position 5 has all six
  // neighbours, so 32 * 10 / 32 = 10.
  std::vector<float> expected{2, 160.0f / 26, 320.0f / 31, 0, 10, 160.0f / 31, 32.0f / 26, 0};
  std::vector<float> ys(8);
  smoothingvec(std::span<const float>(y), 8, 1, ys);
  EXPECT_EQ(y, (std::vector<float>{0, 0, 0, 32, 0, 0, 0, 0}));  // unchanged with ys
  for (std::size_t i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(ys[i], expected[i]) << i;
  std::vector<float> in_place(y);
  smoothingvec(in_place, 8, 1);
  EXPECT_EQ(in_place, ys);

  // Several passes with ys build on one another, as they do in place.
  std::vector<float> twice(y), ys2(8);
  smoothingvec(twice, 8, 2);
  smoothingvec(std::span<const float>(y), 8, 2, ys2);
  EXPECT_EQ(ys2, twice);

  std::vector<float> few{1, 2, 3, 4, 5};
  smoothingvec(few, 5, 1);  // fewer than 6 points: unchanged
  EXPECT_EQ(few, (std::vector<float>{1, 2, 3, 4, 5}));
}

TEST_F(Sort, PointsOnASegment) {
  // n counts both end points, so the segment is cut into n - 1 steps: (0,0) to (3,4) with n = 6
  // advances by (0.6, 0.8). Coinciding ends or n = 1 give zeros, not the first point.
  struct Case {
    std::array<float, 2> a, b;
    int n;
    std::vector<float> xy;  // expected columns (x, y) ...
  };
  const std::vector<Case> cases{
      {{0, 0}, {3, 0}, 4, {0, 0, 1, 0, 2, 0, 3, 0}},
      {{3, 1}, {0, 1}, 4, {3, 1, 2, 1, 1, 1, 0, 1}},
      {{2, 5}, {2, -1}, 3, {2, 5, 2, 2, 2, -1}},
      {{0, 0}, {3, 4}, 6, {0, 0, 0.6f, 0.8f, 1.2f, 1.6f, 1.8f, 2.4f, 2.4f, 3.2f, 3, 4}},
      {{3, 4}, {0, 0}, 3, {3, 4, 1.5f, 2, 0, 0}},
      {{1, 1}, {1, 1}, 3, {0, 0, 0, 0, 0, 0}},
      {{1, 1}, {5, 5}, 1, {0, 0}},
      {{1, 2}, {5, 7}, 2, {1, 2, 5, 7}},
  };
  for (const auto& c : cases) {
    // The filler 99 shows that the zeros of the degenerate cases are really written.
    std::vector<float> xp(static_cast<std::size_t>(2 * c.n), 99.0f);
    points_in_line2d(c.a, c.b, c.n, fio::MatrixView<float>(xp.data(), 2, c.n));
    for (std::size_t k = 0; k < xp.size(); ++k) EXPECT_NEAR(xp[k], c.xy[k], 2e-6f) << "element " << k;
  }
}

TEST_F(Sort, TracesAndSwaps) {
  std::vector<float> m23{1, 2, 3, 4, 5, 6};  // 2 x 3: a(1,1) = 1, a(2,2) = 4
  EXPECT_EQ(trace_r(fio::MatrixView<const float>(m23.data(), 2, 3)), 5.0f);
  EXPECT_EQ(trace_r(fio::MatrixView<const float>(m23.data(), 0, 3)), 0.0f);
  EXPECT_EQ(trace_i(fio::Mat3i::from_rows({{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}})), -1);
  std::vector<std::complex<float>> cm{{1, 2}, {9, 9}, {9, 9}, {3, -1}};
  EXPECT_EQ(trace_c(fio::MatrixView<const std::complex<float>>(cm.data(), 2, 2)), std::complex<float>(4, 1));

  std::vector<float> a{1, 2}, b{3, 4};
  // A plain array, because std::vector<bool> packs its bits and cannot be viewed as a span of
  // bool.
  bool mask[2] = {true, false};
  masked_swap_rv(a, b, std::span<const bool>(mask, 2));
  EXPECT_EQ(a, (std::vector<float>{3, 2}));
  EXPECT_EQ(b, (std::vector<float>{1, 4}));
  float s = 1, t = 2;
  masked_swap_r(s, t, false);
  EXPECT_EQ(s, 1.0f);
  masked_swap_r(s, t, true);
  EXPECT_EQ(s, 2.0f);
  std::vector<int32_t> iv{1, 2, 3}, jv{7, 8};
  swap_iv(iv, jv);  // only the common part moves
  EXPECT_EQ(iv, (std::vector<int32_t>{7, 8, 3}));
  EXPECT_EQ(jv, (std::vector<int32_t>{1, 2}));
  std::vector<float> ma{1, 2, 3, 4}, mb{5, 6, 7, 8};
  bool mm[4] = {false, true, true, false};
  // Stored by columns, the mask selects elements (2,1) and (1,2), so 2 and 3 are exchanged with 6
  // and 7 while the diagonals stay.
  masked_swap_rm(fio::MatrixView<float>(ma.data(), 2, 2), fio::MatrixView<float>(mb.data(), 2, 2),
                 fio::MatrixView<const bool>(mm, 2, 2));
  EXPECT_EQ(ma, (std::vector<float>{1, 6, 7, 4}));
  // The full swap starts from the result of the masked one, so mb receives 1, 6, 7, 4.
  swap_rm(fio::MatrixView<float>(ma.data(), 2, 2), fio::MatrixView<float>(mb.data(), 2, 2));
  EXPECT_EQ(mb, (std::vector<float>{1, 6, 7, 4}));
  std::complex<float> z1(1, 1), z2(2, 2);
  swap_c(z1, z2);
  EXPECT_EQ(z1, std::complex<float>(2, 2));
}

}  // namespace
