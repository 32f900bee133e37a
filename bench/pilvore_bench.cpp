// The data-reduction program on 400,000 reflections of data kind 1 in P 21/c (every lattice
// point of a 20 x 24 x 28 A cell out to the reflection count, so most reflections have three
// equivalents among the others): reading, ordering, grouping and averaging and the intensity
// file, as one run of the program.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>
#include <vector>

#include "data_reduction/pilvore.h"

namespace {

namespace fs = std::filesystem;

// The reflection file: the lattice points nearest the origin (by d*), intensities from the
// indices so that equivalents agree, one observation each.
void write_reflections(const fs::path& file, int count) {
  const double a = 20.0, b = 24.0, c = 28.0;
  std::vector<std::tuple<double, int, int, int>> pts;
  const int hmax = 40, kmax = 48, lmax = 56;
  for (int h = -hmax; h <= hmax; ++h)
    for (int k = -kmax; k <= kmax; ++k)
      for (int l = -lmax; l <= lmax; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        pts.emplace_back(h * h / (a * a) + k * k / (b * b) + l * l / (c * c), h, k, l);
      }
  std::nth_element(pts.begin(), pts.begin() + count, pts.end());
  pts.resize(std::size_t(count));
  std::ofstream f(file);
  for (const auto& [d2, h, k, l] : pts) {
    const double i = 100.0 + 50.0 * std::abs(std::sin(0.7 * std::abs(h) + 1.3 * std::abs(k) + 0.4 * std::abs(l)));
    f << h << ' ' << k << ' ' << l << ' ' << i << ' ' << 0.05 * i << '\n';
  }
}

void BM_Reduce400000Kind1P21c(benchmark::State& state) {
  std::string tmpl = (fs::temp_directory_path() / "pilvore_bench_XXXXXX").string();
  const fs::path dir = mkdtemp(tmpl.data());
  write_reflections(dir / "big.hkl", pilvore::max_reflections);
  std::ofstream(dir / "job.red") << "TITLE benchmark\nINPFIL " << (dir / "big.hkl").string() << "\nOUTFIL "
                                 << (dir / "out").string()
                                 << "\nCELL 20 24 28 90 90 90\nWAVE 0.71\nSPGR P 21/c\nHKL_T 1\n";
  const std::vector<std::string> args{(dir / "job").string()};
  for (auto _ : state) {
    std::ostringstream con;
    std::istringstream in;
    if (pilvore::Data_Reduction_Main(args, con, in) != 0) state.SkipWithError("the run stopped");
  }
  state.counters["reflections"] = double(pilvore::max_reflections);
  fs::remove_all(dir);
}
BENCHMARK(BM_Reduce400000Kind1P21c)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
