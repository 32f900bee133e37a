// Reading a text file of records: through the reader's window of the file against loading
// the file whole first, for a file of 100,000 and one of 1,000,000 records of ten reals
// (8 and 80 MB). Each run reports the memory the read adds to a process (peak_growth_KiB:
// the peak resident set of a child process that opens and reads the file, less that of one
// that does nothing), which stays the same for any file size through the window, and the
// time, which must not be worse than loading the file whole. Then the file's records read
// list-directed against std::from_chars over the same records.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "runtime/files.h"
#include "runtime/line_reader.h"
#include "runtime/list.h"

namespace {

namespace fs = std::filesystem;

// A file of n records of ten reals each (the list benchmark's instrument file), written once
// per size, without holding it in memory, and removed when the program ends.
class DataFile {
 public:
  explicit DataFile(int n) {
    path_ = (fs::temp_directory_path() / ("kv_file_read_bench_" + std::to_string(::getpid()) + "_" +
                                          std::to_string(n) + ".dat"))
                .string();
    std::ofstream out(path_, std::ios::binary);
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> u(-1000.0f, 1000.0f);
    std::string line;
    char buf[32];
    for (int r = 0; r < n; ++r) {
      line.clear();
      for (int k = 0; k < 10; ++k) {
        const float x = k % 3 == 2 ? u(rng) * 1e-4f : u(rng);
        auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, k % 4 + 2);
        line += ' ';
        line.append(buf, res.ptr);
      }
      line += '\n';
      out << line;
    }
  }
  ~DataFile() {
    std::error_code ec;
    fs::remove(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

const std::string& data_file(int n) {
  static std::map<int, DataFile> files;
  auto it = files.find(n);
  if (it == files.end()) it = files.try_emplace(n, n).first;
  return it->second.path();
}

// Every record of the reader; the bytes read.
std::size_t read_all(fio::LineReader& in) {
  std::string_view rec;
  std::size_t bytes = 0;
  while (in.next_view(rec)) bytes += rec.size() + 1;
  return bytes;
}

// The peak resident set of a child process that runs work, in KiB.
template <class Work>
long child_peak_kib(Work work) {
  const pid_t child = ::fork();
  if (child == 0) {
    work();
    ::_exit(0);
  }
  int status = 0;
  struct rusage usage {};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return -1;
  return usage.ru_maxrss;
}

// What opening and reading the file adds to a process's peak resident set: a child that
// reads it against one that does nothing (the peak of a process only grows, so the
// benchmark's own would mix the runs).
template <class Open>
long peak_growth_kib(const std::string& path, Open open) {
  const long reading = child_peak_kib([&] {
    fio::LineReader in = open(path);
    benchmark::DoNotOptimize(read_all(in));
  });
  return reading - child_peak_kib([] {});
}

template <class Open>
void read_records(benchmark::State& state, Open open) {
  const std::string& path = data_file(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    fio::LineReader in = open(path);
    bytes = read_all(in);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["peak_growth_KiB"] = static_cast<double>(peak_growth_kib(path, open));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FileRecordsWindowed(benchmark::State& state) {
  read_records(state, [](const std::string& path) {
    fio::LineReader in;
    if (!in.open(path)) std::abort();
    return in;
  });
}
BENCHMARK(BM_FileRecordsWindowed)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The file loaded whole and split into records before the first is read.
void BM_FileRecordsLoadedWhole(benchmark::State& state) {
  read_records(state, [](const std::string& path) {
    std::string text;
    if (!fio::read_file(path, text).ok()) std::abort();
    return fio::LineReader::from_text(text, path);
  });
}
BENCHMARK(BM_FileRecordsLoadedWhole)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The million records of the file read list-directed, one statement of ten reals per record.
void BM_FileListReadMillionLines(benchmark::State& state) {
  const std::string& path = data_file(1000000);
  float v[10];
  for (auto _ : state) {
    fio::LineReader in;
    if (!in.open(path)) std::abort();
    for (int r = 0; r < 1000000; ++r) {
      fio::Status st = fio::read_list(in, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
      benchmark::DoNotOptimize(st.code);
    }
    benchmark::DoNotOptimize(v[9]);
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
  state.SetLabel("lines");
}
BENCHMARK(BM_FileListReadMillionLines)->Unit(benchmark::kMillisecond);

// The baseline: the same records through the same reader, blanks skipped by hand and each
// number converted by std::from_chars.
void BM_FileFromCharsMillionLines(benchmark::State& state) {
  const std::string& path = data_file(1000000);
  float v[10];
  for (auto _ : state) {
    fio::LineReader in;
    if (!in.open(path)) std::abort();
    std::string_view rec;
    for (int r = 0; r < 1000000; ++r) {
      in.next_view(rec);
      const char* p = rec.data();
      const char* e = p + rec.size();
      for (float& x : v) {
        while (p < e && *p == ' ') ++p;
        p = std::from_chars(p, e, x).ptr;
      }
      benchmark::DoNotOptimize(v[0]);
    }
    benchmark::DoNotOptimize(v[9]);
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
  state.SetLabel("lines");
}
BENCHMARK(BM_FileFromCharsMillionLines)->Unit(benchmark::kMillisecond);

}  // namespace
