// The observed-pattern reader on a real free-format file (objcryst-fox's PbSO4 neutron
// pattern, committed with the test data) and on a 70000-point X,Y,sigma file read as it
// stands and resampled to a constant step; beside each, xylib (Debian's libxy) reading the
// same file as the peer: its DBWS reader for the free format, its text reader for the
// X,Y,sigma points (xylib neither checks each line's layout nor resamples). Also a one-record
// XRDML scan of 50000 counts (xylib's XRDML reader beside it) and a 4000-channel GSAS RALF
// bank (no peer reads GSAS).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "refinement/data/kv_pattern_data.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"
#include "runtime/errors.h"

#ifdef KV_HAVE_XYLIB
#include <xylib/xylib.h>
#endif

namespace {

namespace fs = std::filesystem;

// The PbSO4 round-robin neutron pattern, committed with the tests' data.
const char* const PbSO4 = KV_SOURCE_DIR "/refinement/tests/data/real_patterns/pbso4_neutron.dat";

// A temporary working directory with the benchmark's files, current while it lives.
class Bench_Dir {
 public:
  Bench_Dir() {
    std::string tmpl = (fs::temp_directory_path() / "kv_data_bench_XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return;
    path_ = tmpl;
    old_ = fs::current_path();
    fs::current_path(path_);
    std::error_code ec;
    has_pbso4_ = fs::copy_file(PbSO4, "pbso4.dat", fs::copy_options::overwrite_existing, ec);
    write_xy("xy_plain.dat", "XYDATA\nh\nh\nh\nh\nh\n");
    write_xy("xy_inter.dat", "XYDATA\nINTER 1.0 1.0 1 0.0021\nh\nh\nh\nh\n");
    write_xy("xy_text.dat", "");
    write_xrdml("scan.xrdml");
    write_ralf("ralf.gsa");
  }
  ~Bench_Dir() {
    if (path_.empty()) return;
    std::error_code ec;
    fs::current_path(old_, ec);
    fs::remove_all(path_, ec);
  }
  bool has_pbso4() const { return has_pbso4_; }

 private:
  // 70000 irregularly spaced points from 5 degrees, a background with peaks and sigma.
  static void write_xy(const std::string& name, const std::string& heading) {
    std::ofstream f(name);
    f << heading;
    double x = 5.0;
    char line[96];
    for (int i = 0; i < 70000; ++i) {
      const double y = 200 + 5000 * std::exp(-0.5 * std::pow(std::fmod(x, 7.0) - 3.5, 2) / 0.01);
      std::snprintf(line, sizeof line, "%10.5f %12.3f %9.3f\n", x, y, std::sqrt(y));
      f << line;
      x += 0.0015 + 0.001 * ((i * 7919) % 100) / 100.0;
    }
  }
  // One scan of 50000 counts on a single record, under the <intensities> tag both readers know.
  static void write_xrdml(const std::string& name) {
    std::ofstream f(name);
    f << "<?xml version=\"1.0\"?>\n<xrdMeasurements>\n<xrdMeasurement>\n<scan>\n<dataPoints>\n"
      << "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>5.0</startPosition>\n"
      << "<endPosition>105.0</endPosition>\n</positions>\n<intensities unit=\"counts\">";
    for (int i = 0; i < 50000; ++i) f << (i ? " " : "") << 200 + (i * 7919) % 5000;
    f << "</intensities>\n</dataPoints>\n</scan>\n</xrdMeasurement>\n</xrdMeasurements>\n";
  }
  // A GSAS RALF bank of 4000 channels: four (TOF, counts, sigma) triplets a record.
  static void write_ralf(const std::string& name) {
    std::ofstream f(name);
    std::string bank = "BANK 1 4000 1000 RALF 32000 320 0 0 ALT";
    bank.resize(80, ' ');
    f << "title\n" << bank << "\n";
    char field[32];
    double tof = 32000;
    for (int i = 0; i < 4000; ++i) {
      std::snprintf(field, sizeof field, "%8.0f%7.4f%5.3f", tof, 1.0 + (i % 97) / 100.0, 0.1);
      f << field << (i % 4 == 3 ? "\n" : "");
      tof *= 1.0005;
    }
  }
  std::string path_;
  fs::path old_;
  bool has_pbso4_ = false;
};

Bench_Dir& dir() {
  static Bench_Dir d;
  return d;
}

// A run of one pattern with the standard arrays, reading `code`.dat in format ins.
void start_run(const char* code, int32_t ins, const char* ext = ".dat") {
  kv::reset_program_state();
  kv::front().File_Code(0) = "bench";
  kv::Allocate_Refinement_Arrays();
  kv::front().File_Code(1) = code;
  kv::front().Data_File_Ext(1) = ext;
  kv::pat(1).Ins = ins;
}

void read_pattern(benchmark::State& state, const char* code, int32_t ins, const char* ext = ".dat") {
  start_run(code, ins, ext);
  for (auto _ : state) {
    kv::Read_Pattern_Data(1);
    benchmark::DoNotOptimize(kv::data().YMAX(1));
  }
  state.counters["points"] = double(kv::data().NPTS(1));
  kv::reset_program_state();
}

void BM_Read_PbSO4_Free_Format(benchmark::State& state) {
  if (!dir().has_pbso4()) return state.SkipWithError("the PbSO4 pattern is missing from the test data");
  read_pattern(state, "pbso4", 0);
}
BENCHMARK(BM_Read_PbSO4_Free_Format)->Unit(benchmark::kMicrosecond);

void BM_Read_XY_Sigma_70000(benchmark::State& state) {
  dir();
  read_pattern(state, "xy_plain", 10);
}
BENCHMARK(BM_Read_XY_Sigma_70000)->Unit(benchmark::kMillisecond);

void BM_Read_XY_Sigma_70000_Resampled(benchmark::State& state) {
  dir();
  read_pattern(state, "xy_inter", 10);
}
BENCHMARK(BM_Read_XY_Sigma_70000_Resampled)->Unit(benchmark::kMillisecond);

void BM_Read_Xrdml_50000_One_Record(benchmark::State& state) {
  dir();
  read_pattern(state, "scan", 13, ".xrdml");
}
BENCHMARK(BM_Read_Xrdml_50000_One_Record)->Unit(benchmark::kMillisecond);

void BM_Read_Gsas_Ralf_4000(benchmark::State& state) {
  dir();
  read_pattern(state, "ralf", 12, ".gsa");
}
BENCHMARK(BM_Read_Gsas_Ralf_4000)->Unit(benchmark::kMicrosecond);

#ifdef KV_HAVE_XYLIB
void xylib_read(benchmark::State& state, const char* file, const char* format) {
  int points = 0;
  for (auto _ : state) {
    std::unique_ptr<xylib::DataSet> ds(xylib::load_file(file, format));
    const xylib::Block* b = ds->get_block(0);
    points = b->get_point_count();
    double s = 0;
    for (int i = 0; i < points; ++i) s += b->get_column(2).get_value(i);
    benchmark::DoNotOptimize(s);
  }
  state.counters["points"] = points;
}

void BM_Xylib_PbSO4_Dbws(benchmark::State& state) {
  if (!dir().has_pbso4()) return state.SkipWithError("the PbSO4 pattern is missing from the test data");
  xylib_read(state, "pbso4.dat", "dbws");
}
BENCHMARK(BM_Xylib_PbSO4_Dbws)->Unit(benchmark::kMicrosecond);

void BM_Xylib_XY_Sigma_70000_Text(benchmark::State& state) {
  dir();
  xylib_read(state, "xy_text.dat", "text");
}
BENCHMARK(BM_Xylib_XY_Sigma_70000_Text)->Unit(benchmark::kMillisecond);

void BM_Xylib_Xrdml_50000_One_Record(benchmark::State& state) {
  dir();
  xylib_read(state, "scan.xrdml", "xrdml");
}
BENCHMARK(BM_Xylib_Xrdml_50000_One_Record)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
