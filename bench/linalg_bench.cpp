// Timings of the dense linear algebra and the index sort at the sizes their callers use:
// ordering a reflection list, inverting a least-squares normal matrix, 3x3 tensors.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "murvlib/murv_math_general.h"

namespace {

// The generator has a fixed seed, so a given n sorts the same values in every run and timings can
// be compared.
void BM_sort_r(benchmark::State& st) {
  const int n = int(st.range(0));
  std::mt19937 gen(1);
  std::uniform_real_distribution<float> u(0.0f, 1.5f);
  std::vector<float> s(static_cast<std::size_t>(n));
  for (auto& x : s) x = u(gen);
  std::vector<int32_t> indx(static_cast<std::size_t>(n));
  for (auto _ : st) {
    murv::sort_r(s, n, indx);
    benchmark::DoNotOptimize(indx.data());
  }
  // Counting n items per pass reports elements per second, a rate that can be compared across the
  // four sizes.
  st.SetItemsProcessed(st.iterations() * n);
}
BENCHMARK(BM_sort_r)->Arg(1000)->Arg(5000)->Arg(20000)->Arg(80000);

// A symmetric positive definite matrix of order n.
std::vector<float> spd(int n) {
  std::mt19937 gen(2);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<float> b(static_cast<std::size_t>(n * n)), a(static_cast<std::size_t>(n * n), 0.0f);
  for (auto& x : b) x = u(gen);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // Storage is column-major: element (i, j) sits at i + j * n, so for n = 3 element (0, 1) is
      // at index 3. The sum is row i of b times row j of b.
      float s = 0.0f;
      for (int k = 0; k < n; ++k) s += b[std::size_t(i + k * n)] * b[std::size_t(j + k * n)];
      // The product of b with its transpose has no negative eigenvalues; adding n to the diagonal
      // lifts them to about n or more, so the matrix is clearly invertible.
      a[std::size_t(i + j * n)] = s + (i == j ? float(n) : 0.0f);
    }
  return a;
}

void BM_invert_matrix(benchmark::State& st) {
  const int n = int(st.range(0));
  auto a = spd(n);
  std::vector<float> b(a.size());
  bool singular = false;
  for (auto _ : st) {
    murv::invert_matrix(fio::MatrixView<const float>(a.data(), n, n), fio::MatrixView<float>(b.data(), n, n), singular);
    benchmark::DoNotOptimize(b.data());
  }
}
BENCHMARK(BM_invert_matrix)->Arg(3)->Arg(50)->Arg(200);

void BM_Diagonalize_SYMM(benchmark::State& st) {
  const int n = int(st.range(0));
  auto a = spd(n);
  std::vector<float> w(static_cast<std::size_t>(n)), v(a.size());
  for (auto _ : st) {
    // The input goes in through a const view, so the same matrix can serve each pass without a
    // fresh copy.
    murv::Diagonalize_SYMM(fio::MatrixView<const float>(a.data(), n, n), n, w, fio::MatrixView<float>(v.data(), n, n));
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_Diagonalize_SYMM)->Arg(3)->Arg(50);

void BM_SVDcmp_dp(benchmark::State& st) {
  const int n = int(st.range(0));
  auto af = spd(n);
  std::vector<double> a0(af.begin(), af.end()), a(a0.size()), w(static_cast<std::size_t>(n)), v(a0.size());
  for (auto _ : st) {
    // The decomposition gets a writable view of a, so each pass starts by restoring it from a0.
    // This copy of n * n doubles, 2,500 for n = 50, is included in the time.
    a = a0;
    murv::SVDcmp_dp(fio::MatrixView<double>(a.data(), n, n), w, fio::MatrixView<double>(v.data(), n, n));
    benchmark::DoNotOptimize(w.data());
  }
}
BENCHMARK(BM_SVDcmp_dp)->Arg(6)->Arg(50);

}  // namespace
