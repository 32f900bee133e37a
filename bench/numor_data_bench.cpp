// Numor data: reading a 25-detector D1A numor of 2,000 scan steps from its file, and merging
// 50 D4 numors (9 banks of 64 cells each) onto one grid through cubic splines.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "murvlib/murv_numor_data.h"

using namespace murv;

namespace {

// Right-aligns both numbers in eight columns each, so ctrl(24, 0) gives 16 characters with 24
// ending in column 8.
std::string ctrl(int a, int b) {
  char s[32];
  std::snprintf(s, sizeof s, "%8d%8d", a, b);
  return s;
}

// Writes a D1A numor: R, two A blocks, I1 with the sizes, F1, S, and I2 with every frame.
std::string write_d1a(int frames, int cells) {
  const std::string path = (std::filesystem::temp_directory_path() / "numor_bench_d1a").string();
  std::ofstream o(path);
  o << "RRRRRRRRRR\n" << ctrl(1, 0) << "\nAAAAAAAAAA\n" << ctrl(20, 0) << "\nD1A bench header    \n";
  o << "AAAAAAAAAA\n" << ctrl(5, 0) << "\nbench\nIIIIIIIIII\n" << ctrl(24, 0) << "\n";
  int i1[24] = {};
  i1[4] = 1;
  i1[6] = frames;
  i1[23] = cells;
  char f[16];
  for (int i = 0; i < 24; ++i) {
    std::snprintf(f, sizeof f, "%8d", i1[i]);
    // Ten values go on a line, and the last value also ends its line: 24 values make lines of 10,
    // 10 and 4.
    o << f << ((i % 10 == 9 || i == 23) ? "\n" : "");
  }
  o << "FFFFFFFFFF\n" << ctrl(50, 0) << "\n";
  for (int i = 0; i < 50; ++i) o << "      1.00000000" << (i % 5 == 4 ? "\n" : "");
  // The count must match what the loops below write: three leading values and the cells for each
  // frame, so 2000 frames of 25 cells give 56,000.
  o << "SSSSSSSSSS\n" << ctrl(0, 0) << "\nIIIIIIIIII\n" << ctrl(frames * (cells + 3), 0) << "\n";
  int k = 0;
  for (int fr = 0; fr < frames; ++fr) {
    // The third value climbs by 50 a frame, from 10000 to 109950 over 2000 frames.
    const int rec[3] = {1000 + fr % 7, 2000, 10000 + 50 * fr};
    for (int v = 0; v < cells + 3; ++v) {
      std::snprintf(f, sizeof f, "%8d", v < 3 ? rec[v] : 100 + (fr * 7 + v) % 300);
      o << f;
      // The counter k runs on across frames, so a frame may start in the middle of a line: with 28
      // values, the second frame begins as the ninth value of the third line.
      if (++k % 10 == 0) o << "\n";
    }
  }
  if (k % 10 != 0) o << "\n";
  // The stream is closed as the function returns, so the caller finds the complete file on disk.
  return path;
}

void BM_ReadD1ANumor2000Steps(benchmark::State& state) {
  const std::string path = write_d1a(2000, 25);
  Powder_Numor n;
  for (auto _ : state) {
    Read_Powder_Numor(path, "D1A", n);
    if (numor_error.failed) state.SkipWithError(numor_error.text().data());
    benchmark::DoNotOptimize(n.counts.data());
  }
  // This is reached after a failed read too, because SkipWithError ends the timing loop without
  // leaving the function.
  std::filesystem::remove(path);
}
BENCHMARK(BM_ReadD1ANumor2000Steps)->Unit(benchmark::kMillisecond);

void BM_MergeFiftyD4Numors(benchmark::State& state) {
  std::vector<Powder_Numor> list(50);
  for (int k = 0; k < 50; ++k) {
    Powder_Numor& m = list[std::size_t(k)];
    m.instrument = "D4";
    m.monitor = 1e6f + float(k);
    m.n_pixels = 64;
    m.n_frames = 9;
    m.counts.allocate_extents({64, 9});
    m.frame_values.allocate_extents({12, 9});
    // The value cycles through 10, 10.0625, 10.125 and 10.1875, so the fifty numors share four
    // different settings.
    m.frame_values(3, 1) = 10.0f + 0.0625f * float(k % 4);
    for (int b = 1; b <= 9; ++b)
      for (int c = 1; c <= 64; ++c) m.counts(c, b) = 100.0f + 20.0f * std::sin(0.3f * float(c + k));
  }
  bool active[50];
  for (int k = 0; k < 50; ++k) active[k] = true;
  Diffraction_Pattern p;
  for (auto _ : state) {
    Merge_Numors_D4(list, 50, active, p);
    if (numor_error.failed) state.SkipWithError(numor_error.text().data());
    benchmark::DoNotOptimize(p.y.data());
  }
}
BENCHMARK(BM_MergeFiftyD4Numors)->Unit(benchmark::kMillisecond);

}  // namespace
