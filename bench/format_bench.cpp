// Speed of the edit-descriptor interpreter on the shapes the programs use most: a listing
// line of reflections, and a data line read with a format taken from the file.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "runtime/format.h"

namespace {

constexpr const char* kListing = "(3i4,i6,8f12.4,a,2f14.5)";

void BM_ListingLine(benchmark::State& state) {
  float v[10] = {1.2345f, -0.5f, 123.456f, 0.0f, 9.99995f, -1001.25f, 3.5e-5f, 42.0f, 1234.5678f, -0.125f};
  int32_t h = 1;
  for (auto _ : state) {
    std::string s = fio::line(kListing, h, -2, 3, 12, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], " *", v[8], v[9]);
    benchmark::DoNotOptimize(s);
    h = (h + 1) & 15;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("lines");
}
BENCHMARK(BM_ListingLine);

void BM_ListingLineToStream(benchmark::State& state) {
  float v[10] = {1.2345f, -0.5f, 123.456f, 0.0f, 9.99995f, -1001.25f, 3.5e-5f, 42.0f, 1234.5678f, -0.125f};
  std::ostringstream os;
  int64_t n = 0;
  for (auto _ : state) {
    fio::write(os, kListing, 1, -2, 3, 12, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], " *", v[8], v[9]);
    if (++n % 4096 == 0) os.str({});
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ListingLineToStream);

// An integrated-intensity line read with the format given on the file's first line.
void BM_ReadDataLine(benchmark::State& state) {
  const std::string fmt = "(3i4,2f10.2,i4,3f8.2)";
  const std::string line = "   1  -2   3   1234.56     12.34   2    1.25   -0.50  12.5  ";
  int32_t h, k, l, code;
  float f, sf, a, b, c;
  for (auto _ : state) {
    fio::Status st = fio::read(line, fmt, h, k, l, f, sf, code, a, b, c);
    benchmark::DoNotOptimize(st.code);
    benchmark::DoNotOptimize(f);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadDataLine);

void BM_SingleFieldF(benchmark::State& state) {
  float x = 1234.5678f;
  std::string out;
  for (auto _ : state) {
    out.clear();
    fio::append_f(out, x, 12, 4);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SingleFieldF);


// A file of one line holding 50,000 records ended by lone carriage returns (an instrument
// file written with old line ends), read one record per statement: each record costs its
// own length, not the rest of the line.
void BM_ReadCarriageReturnRecords(benchmark::State& state) {
  std::string text;
  for (int r = 0; r < 50000; ++r) text += "  12  3.25\r";
  text += '\n';
  fio::LineReader in = fio::LineReader::from_text(text);
  int32_t n = 0;
  float x = 0.0f;
  for (auto _ : state) {
    in.rewind();
    for (int r = 0; r < 50000; ++r) {
      fio::Status st = fio::read(in, "(i4,f6.2)", n, x);
      benchmark::DoNotOptimize(st.code);
    }
    benchmark::DoNotOptimize(x);
  }
  state.SetItemsProcessed(state.iterations() * 50000);
  state.SetLabel("records");
}
BENCHMARK(BM_ReadCarriageReturnRecords)->Unit(benchmark::kMillisecond);

}  // namespace
