// The classic plot program's loading: a two-column file of 50,000 points and a GSAS file of
// 16 banks through the dispatcher, beside the library's reader of the same two-column file.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/drawing/drawing.h"
#include "classic_plot/records/redraw_hook.h"
#include "kit/front_items/front_items.h"
#include "murvlib/murv_pattern_files.h"

namespace {

// Both test files are written to the temporary folder on first use, and load() drives the
// program's dispatcher over either of them. start_store() has to run before a load, because it
// sizes and fills the global parameter record that lecture_fichier works on. The library's reader
// needs none of that state and takes the path directly.
std::string scratch(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("classic_plot_bench_" + name)).string();
}

const std::string& two_column_file() {
  // The static initialiser runs once per process, so later calls return the path without writing
  // the file again.
  static const std::string path = [] {
    const std::string p = scratch("xy50000.xy");
    std::FILE* f = std::fopen(p.c_str(), "w");
    for (int i = 0; i < 50000; ++i)
      std::fprintf(f, "%10.4f %12.3f\n", 5.0 + 0.002 * i, 1000.0 + 500.0 * std::sin(i * 0.01));
    std::fclose(f);
    return p;
  }();
  return path;
}

const std::string& gsas_file() {
  static const std::string path = [] {
    const std::string p = scratch("banks16.gsa");
    std::FILE* f = std::fopen(p.c_str(), "w");
    std::fprintf(f, "Sixteen banks\n");
    for (int b = 1; b <= 16; ++b) {
      const int n = 3000;
      // The header's start and step match the rows below: bank 2 starts at 2000 and advances by 10
      // for 3000 rows, one point to a row.
      std::fprintf(f, "BANK %d %d %d CONST %d 10 0 0 FXYE\n", b, n, n, 1000 * b);
      for (int i = 0; i < n; ++i)
        std::fprintf(f, "%12.2f %12.4f %10.4f\n", 1000.0 * b + 10.0 * i, 50.0 + std::fmod(i * 0.37, 20.0), 3.5);
    }
    std::fclose(f);
    return p;
  }();
  return path;
}

void start_store() {
  // The front items are started once per process, while the parameter record below is reset and
  // rebuilt for each call.
  static bool started = false;
  if (!started) {
    kit::items::start();
    started = true;
  }
  tvm::Tavimore_params& p = tvm::tavimore_params();
  tvm::reset_tavimore_params();
  tvm::set_redraw_hook(tvm::dessin);
  // The limits are set after the reset and before the allocation. They leave room for 16 banks and
  // for 50,000 points.
  p.MaxCourbes = 20;
  p.MaxPoints = 60000;
  p.MaxRefl = 6000;
  tvm::allocate_arrays();
  tvm::allocate_tmp_arrays();
  tvm::init_param();
  p.tavimore_file_setup = "";
  tvm::read_tavimore_set(0);
  tvm::definition_couleurs();
}

void load(benchmark::State& state, const std::string& path, int32_t format) {
  start_store();
  tvm::Tavimore_params& p = tvm::tavimore_params();
  for (auto _ : state) {
    // Clears the pattern counts left by the previous iteration, so each load begins with no
    // patterns.
    p.Npat = p.nb_pattern_to_plot = p.num_file_on_screen = 0;
    p.run_Tavimore_by_command_line = true;
    p.data_tof = false;
    p.current_file_name = path;
    p.Num_file_format = format;
    // A GSAS file asks once whether it holds constant-wavelength data: OK keeps that answer.
    if (format == 11) {
      // The answer has to be queued before lecture_fichier asks its question; queueing it is kept
      // out of the measured time.
      state.PauseTiming();
      kit::items::play_script("click 3\n");
      state.ResumeTiming();
    }
    tvm::lecture_fichier();
    if (!p.Lecture_ok) state.SkipWithError("the load failed");
    benchmark::DoNotOptimize(p.Y(1, 1));
  }
  state.counters["patterns"] = double(p.Npat);
  // Npat is the index of the last pattern, so this is the size of the last one loaded, not the
  // total over the banks.
  state.counters["points"] = double(p.nombre_de_points(p.Npat));
}

void BM_Tavimore_two_columns_50000(benchmark::State& state) { load(state, two_column_file(), 1); }
void BM_Tavimore_gsas_16_banks(benchmark::State& state) { load(state, gsas_file(), 11); }

// The peer: the library's reader of XY files, on the same file.
void BM_Murvlib_xysigma_50000(benchmark::State& state) {
  // The reader and the pattern are new in each iteration, so opening the file and filling an empty
  // pattern are part of the time.
  for (auto _ : state) {
    fio::LineReader in;
    in.open(two_column_file());
    murv::Diffraction_Pattern pat;
    murv::Read_Pattern_XYSigma(in, pat);
    if (murv::pattern_error.failed) state.SkipWithError("the library's read failed");
    benchmark::DoNotOptimize(pat.npts);
  }
}

}  // namespace

BENCHMARK(BM_Tavimore_two_columns_50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Murvlib_xysigma_50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tavimore_gsas_16_banks)->Unit(benchmark::kMillisecond);
