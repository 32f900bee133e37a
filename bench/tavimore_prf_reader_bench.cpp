// The plot program's calculated-profile reader on a 50,000-point pattern with 20,000
// reflections of two phases, in the column layout with the reflections after the points, the
// size of the writers' benchmark and in the widths the writer uses. The peer reads the same
// file with std::from_chars, field by field at the same columns, into plain vectors: the
// fastest plain way to take those numbers in.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plot/io/pelv_prf_reader.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_profile_slots_state.h"

namespace {

// A generated profile file is parsed two ways, by Read_PRF_File and by a bare column reader, so
// that their times can be set side by side. Both benchmarks take the path from prf_file, which
// writes the file at its first call, outside the timed loops. The column offsets in the peer
// follow the print formats in prf_file, so a change to one needs the matching change in the other.
constexpr int32_t Points = 50000, Refls = 20000;

const std::string& prf_file() {
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / "tavimore_prf_reader_bench.prf").string();
    std::ofstream out(p);
    char buf[200];
    out << "Benchmark pattern\n";
    std::snprintf(buf, sizeof buf, "%3d%7d%12.5f%12.5f%12.5f%12.5f%12.5f%5d\n", 2, Points, 1.5406, 1.5444, 0.0, 0.0,
                  0.0, 0);
    out << buf;
    out << Refls / 2 << ' ' << Refls / 2 << " 0 0 1\n";
    out << "       5.00000       6.00000\n";
    out << " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
    for (int32_t i = 1; i <= Points; ++i) {
      const float x = 5.0f + 0.0025f * float(i - 1), bk = 200.0f + 0.001f * float(i);
      // The decay restarts at each multiple of 400, one degree apart at this step: there y is the
      // background plus 5000, and 50 points later the 5000 has shrunk by exp(-1) to about 1839.
      const float y = bk + 5000.0f * std::exp(-float(i % 400) * 0.02f), yc = 0.98f * y;
      std::snprintf(buf, sizeof buf, "%12.4f\t%8.2f\t%8.2f\t%8.2f\t%8.2f\n", double(x), double(y), double(yc),
                    double(y - yc - 1325.0f), double(bk - 50.0f));
      out << buf;
    }
    for (int32_t j = 1; j <= Refls; ++j) {
      const int32_t ph = j % 2 + 1;
      // Four blank fields stand in for the point columns, which puts the Bragg field at column 49
      // and the indices at 59, 62 and 65. An index of -10 fills its width and leaves no blank
      // before it: j = 1 gives ( -9-10-10).
      std::snprintf(buf, sizeof buf, "%12.4f\t        \t        \t        \t        \t%8d\t(%3d%3d%3d)\t%3d%3d\n",
                    double(5.0f + 125.0f * float(j) / Refls), -(ph - 1) * 331, j % 20 - 10, (j / 20) % 20 - 10,
                    (j / 400) % 20 - 10, 0, 1);
      out << buf;
    }
    // The stream is closed as the lambda returns, so its buffer is written out before a caller can
    // open the path.
    return p;
  }();
  return path;
}

void BM_Read_PRF_File(benchmark::State& state) {
  const std::string& path = prf_file();
  pelv::startup.Path_Sep = "/";
  for (auto _ : state) {
    const pelv::PrfRead r = pelv::Read_PRF_File(path);
    if (r.error || r.profile.pattern.npts != Points || r.profile.info.nrefl != Refls)
      state.SkipWithError(r.message.c_str());
    benchmark::DoNotOptimize(r.profile.pattern.ymax);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * (Points + Refls));
}
BENCHMARK(BM_Read_PRF_File)->Unit(benchmark::kMillisecond);

// Blanks are skipped by hand because std::from_chars accepts no leading white space. A field of
// blanks alone leaves v at 0, and a field that runs past the end of the line is cut there.
float field(const std::string& s, std::size_t at, std::size_t width) {
  float v = 0.0f;
  std::size_t b = at, e = std::min(s.size(), at + width);
  while (b < e && s[b] == ' ') ++b;
  std::from_chars(s.data() + b, s.data() + e, v);
  return v;
}

void BM_From_Chars_Peer(benchmark::State& state) {
  const std::string& path = prf_file();
  std::vector<float> x(Points), y(Points), yc(Points), bk(Points), pos(Refls);
  std::vector<int> bragg(Refls), hkl(3 * Refls);
  for (auto _ : state) {
    std::ifstream in(path);
    std::string line;
    // Passes over the five header lines that prf_file writes before the first point.
    for (int k = 0; k < 5; ++k) std::getline(in, line);
    for (int32_t i = 0; i < Points; ++i) {
      std::getline(in, line);
      x[i] = field(line, 0, 12), y[i] = field(line, 13, 8), yc[i] = field(line, 22, 8), bk[i] = field(line, 40, 8);
    }
    for (int32_t j = 0; j < Refls; ++j) {
      std::getline(in, line);
      pos[j] = field(line, 0, 12);
      bragg[j] = int(field(line, 49, 8));
      for (int c = 0; c < 3; ++c) hkl[3 * j + c] = int(field(line, 59 + 3 * c, 3));
    }
    benchmark::DoNotOptimize(x.data());
    benchmark::DoNotOptimize(hkl.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * (Points + Refls));
}
BENCHMARK(BM_From_Chars_Peer)->Unit(benchmark::kMillisecond);

}  // namespace
