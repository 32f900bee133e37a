// Formatted writes of whole files: 100,000 lines of ten reals, "(10f12.4)" and "(10e12.4)",
// written through a unit to a file as the programs write their listings (the file is
// committed at the close, which is timed), and the same statements written into a text of
// 120 characters. tools/bench_format_peers.py runs gfortran's formatted output on the same
// lines, values and layouts (to a file, and as internal writes): the peer of each case.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/format.h"
#include "runtime/units.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t Lines = 100000;

const char* format_of(int64_t kind) { return kind == 0 ? "(10f12.4)" : "(10e12.4)"; }

// The reals of line i, as the peer computes them: r(k) = (10 i + k) * 0.37 - 1000.
std::array<float, 10> line_values(int32_t i) {
  std::array<float, 10> v{};
  for (int32_t k = 1; k <= 10; ++k) v[std::size_t(k - 1)] = float(10 * i + k) * 0.37f - 1000.0f;
  return v;
}

// A temporary directory, current while it lives.
class Bench_Dir {
 public:
  Bench_Dir() {
    std::string tmpl = (fs::temp_directory_path() / "kv_format_file_bench_XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    path_ = tmpl;
    old_ = fs::current_path();
    fs::current_path(path_);
  }
  ~Bench_Dir() {
    std::error_code ec;
    fs::current_path(old_, ec);
    fs::remove_all(path_, ec);
  }

 private:
  fs::path path_, old_;
};

void BM_WriteFile(benchmark::State& state) {
  Bench_Dir dir;
  const char* fmt = format_of(state.range(0));
  fio::UnitTable units;
  for (auto _ : state) {
    if (!units.open(10, "lines.out", fio::OpenMode::Replace).ok()) std::abort();
    std::ostream& os = units.find(10)->out();
    for (int32_t i = 1; i <= Lines; ++i) {
      const std::array<float, 10> v = line_values(i);
      fio::write(os, fmt, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
    }
    units.close(10);
  }
  state.SetItemsProcessed(state.iterations() * Lines);
  state.SetLabel(state.range(0) == 0 ? "F lines" : "E lines");
}
BENCHMARK(BM_WriteFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WriteIntoText(benchmark::State& state) {
  const char* fmt = format_of(state.range(0));
  std::string text(120, ' ');
  for (auto _ : state) {
    for (int32_t i = 1; i <= Lines; ++i) {
      const std::array<float, 10> v = line_values(i);
      fio::Status st = fio::write_into(fio::CharSpan(text), fmt, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
      benchmark::DoNotOptimize(st.code);
    }
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * Lines);
  state.SetLabel(state.range(0) == 0 ? "F lines" : "E lines");
}
BENCHMARK(BM_WriteIntoText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
