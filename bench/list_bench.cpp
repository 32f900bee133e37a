// Speed of list-directed ("free format") I/O on the shapes the programs use most: a data line
// of numbers read from a text, an atom line with a name, the same values read from a file's
// records (with a list that runs on over two lines), and a list-directed listing line.
#include <benchmark/benchmark.h>

#include <charconv>
#include <random>
#include <string>
#include <vector>

#include "runtime/fstr.h"
#include "runtime/line_reader.h"
#include "runtime/list.h"

namespace {

// h, k, l, a code and five reals, blanks and a comma as separators.
const std::string kDataLine = "   1  -2   3   1234.56     12.34, 2    1.25   -0.50  12.5  3.5e-2";

void BM_ListReadDataLine(benchmark::State& state) {
  int32_t h, k, l, code;
  float f, sf, a, b, c;
  for (auto _ : state) {
    fio::Status st = fio::read_list(kDataLine, h, k, l, f, sf, code, a, b, c);
    benchmark::DoNotOptimize(st.code);
    benchmark::DoNotOptimize(f);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("lines");
}
BENCHMARK(BM_ListReadDataLine);

// An atom line: a label, a type, coordinates, occupancy and B, a repeat and a null value.
void BM_ListReadAtomLine(benchmark::State& state) {
  const std::string line = "Fe1  'FE+3'  0.12345  0.25000  0.50000  2*1.0 , 0.0125";
  fio::FStr<10> label, type;
  float x, y, z, occ, mult, biso, extra = 0;
  for (auto _ : state) {
    fio::Status st = fio::read_list(line, label, type, x, y, z, occ, mult, extra, biso);
    benchmark::DoNotOptimize(st.code);
    benchmark::DoNotOptimize(x);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("lines");
}
BENCHMARK(BM_ListReadAtomLine);

// The data line as one record of a file among many, and a statement whose list continues on
// the next record: the reader's record handling included.
void BM_ListReadFromRecords(benchmark::State& state) {
  std::vector<std::string> recs;
  for (int i = 0; i < 1024; ++i) recs.push_back(kDataLine);
  fio::LineReader in(recs, "data.dat");
  int32_t h, k, l, code;
  float f, sf, a, b, c;
  int64_t n = 0;
  for (auto _ : state) {
    if (++n % 1024 == 0) in.rewind();
    fio::Status st = fio::read_list(in, h, k, l, f, sf, code, a, b, c);
    benchmark::DoNotOptimize(st.code);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("lines");
}
BENCHMARK(BM_ListReadFromRecords);

void BM_ListReadAcrossTwoRecords(benchmark::State& state) {
  fio::LineReader in(std::vector<std::string>{"  1  -2   3   1234.56", "  12.34  2  1.25  -0.50  12.5"});
  int32_t h, k, l, code;
  float f, sf, a, b, c;
  for (auto _ : state) {
    in.rewind();
    fio::Status st = fio::read_list(in, h, k, l, f, sf, code, a, b, c);
    benchmark::DoNotOptimize(st.code);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("statements");
}
BENCHMARK(BM_ListReadAcrossTwoRecords);

// A list-directed listing line: h, k, l, a text and reals of both kinds.
void BM_ListLine(benchmark::State& state) {
  float v[4] = {1.2345f, -0.5f, 123.456f, 3.5e-5f};
  double d = 0.1;
  int32_t h = 1;
  for (auto _ : state) {
    std::string s = fio::list_line(h, -2, 3, "F2obs", v[0], v[1], v[2], v[3], d);
    benchmark::DoNotOptimize(s);
    h = (h + 1) & 15;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("lines");
}
BENCHMARK(BM_ListLine);

// A million records of ten reals each (an instrument file), read list-directed one
// statement per record, against the bare conversion of the same numbers with
// std::from_chars: the cost of the reader's rules over the conversion itself.
const std::string& million_lines() {
  static const std::string text = [] {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> u(-1000.0f, 1000.0f);
    std::string t;
    t.reserve(1000000 * 100);
    char buf[32];
    for (int r = 0; r < 1000000; ++r) {
      for (int k = 0; k < 10; ++k) {
        const float x = k % 3 == 2 ? u(rng) * 1e-4f : u(rng);
        auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, k % 4 + 2);
        t += ' ';
        t.append(buf, res.ptr);
      }
      t += '\n';
    }
    return t;
  }();
  return text;
}

void BM_ListReadMillionLines(benchmark::State& state) {
  fio::LineReader in = fio::LineReader::from_text(million_lines());
  float v[10];
  for (auto _ : state) {
    in.rewind();
    for (int r = 0; r < 1000000; ++r) {
      fio::Status st = fio::read_list(in, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
      benchmark::DoNotOptimize(st.code);
    }
    benchmark::DoNotOptimize(v[9]);
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
  state.SetLabel("lines");
}
BENCHMARK(BM_ListReadMillionLines)->Unit(benchmark::kMillisecond);

// The baseline: the same records (already split, as the reader holds them), blanks
// skipped by hand and each number converted by std::from_chars.
void BM_FromCharsMillionLines(benchmark::State& state) {
  fio::LineReader in = fio::LineReader::from_text(million_lines());
  std::string_view rec;
  float v[10];
  for (auto _ : state) {
    in.rewind();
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
BENCHMARK(BM_FromCharsMillionLines)->Unit(benchmark::kMillisecond);

}  // namespace
